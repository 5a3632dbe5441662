#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

// The rules of a custom (user-defined) contest: which exchange parts the
// log bar grabs and suggests, what makes a dupe and a multiplier, and the
// bands, modes and sent number of the contest. A QObject without parent
// only so that QML reads it (type "ContestData" 1.0); copied by value
// inside every contest definition. Absent JSON keys keep the field.
//
// Threading: GUI thread only.
class CUserDefined : public QObject
{
    Q_OBJECT
public:
    CUserDefined();
    CUserDefined(const CUserDefined &other);
    CUserDefined &operator=(const CUserDefined &other);
    ~CUserDefined() override;

    Q_INVOKABLE void fromJson(const QJsonObject &obj);
    Q_INVOKABLE QJsonObject toJson() const;

    bool operator==(const CUserDefined &other) const;
    bool operator!=(const CUserDefined &other) const { return !(*this == other); }

    bool autoInc = false;
    bool grabNumber = false;
    bool grabTime = false;
    bool grabDomain = false;
    bool grabSerial = false;
    bool grabITU = false;
    bool grabCQ = false;
    bool suggestCQ = false;
    bool suggestITU = false;
    bool suggestDomain = false;
    bool suggestDXCC = false;
    bool suggestNumber = false;
    bool dupeBand = false;
    bool dupeMode = false;
    bool multBand = false;
    bool multMode = false;
    bool multCountry = false;
    bool multPrefix = false;
    QString suggestHintsIn;
    QString bands;
    QString modes;
    QString nrSent;

private:
    void copyFrom(const CUserDefined &other);
};

Q_DECLARE_METATYPE(CUserDefined)
Q_DECLARE_METATYPE(CUserDefined *)

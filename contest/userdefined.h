#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

// The rules of a custom (user-defined) contest: which exchange parts the
// log bar grabs and suggests, what makes a dupe and a multiplier, and the
// bands, modes and sent number of the contest. A QObject without parent
// only so that QML reads it (type "ContestData" 1.0, the context property
// "userDefinedData" of a running custom contest); otherwise a value copied
// inside every contest definition. The record holds no logic: the contest
// module applies the rules. Its values are constant for QML (no change
// signals), so a binding on one is not re-evaluated when varData is written.
//
// Threading: GUI thread only.
class CUserDefined : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool autoInc READ getAutoInc CONSTANT)
    Q_PROPERTY(bool grabNumber READ getGrabNumber CONSTANT)
    Q_PROPERTY(bool grabTime READ getGrabTime CONSTANT)
    Q_PROPERTY(bool grabDomain READ getGrabDomain CONSTANT)
    Q_PROPERTY(bool grabSerial READ getGrabSerial CONSTANT)
    Q_PROPERTY(bool grabITU READ getGrabITU CONSTANT)
    Q_PROPERTY(bool grabCQ READ getGrabCQ CONSTANT)
    Q_PROPERTY(bool suggestCQ READ getSuggestCQ CONSTANT)
    Q_PROPERTY(bool suggestITU READ getSuggestITU CONSTANT)
    Q_PROPERTY(bool suggestDomain READ getSuggestDomain CONSTANT)
    Q_PROPERTY(bool suggestDXCC READ getSuggestDXCC CONSTANT)
    Q_PROPERTY(bool suggestNumber READ getSuggestNumber CONSTANT)
    Q_PROPERTY(bool dupeBand READ getDupeBand CONSTANT)
    Q_PROPERTY(bool dupeMode READ getDupeMode CONSTANT)
    Q_PROPERTY(bool multBand READ getMultBand CONSTANT)
    Q_PROPERTY(bool multMode READ getMultMode CONSTANT)
    Q_PROPERTY(bool multCountry READ getMultCountry CONSTANT)
    Q_PROPERTY(bool multPrefix READ getMultPrefix CONSTANT)
    Q_PROPERTY(QString suggestHintsIn READ getSuggestHintsIn CONSTANT)
    Q_PROPERTY(QString nrSent READ getNrSent CONSTANT)
    Q_PROPERTY(QString bands READ getBands CONSTANT)
    Q_PROPERTY(QString modes READ getModes CONSTANT)
    Q_PROPERTY(QVariant varData READ varData WRITE setVarData)
public:
    CUserDefined();
    CUserDefined(const CUserDefined &other);
    CUserDefined &operator=(const CUserDefined &other);
    ~CUserDefined() override;

    // All values back to the defaults (flags false, texts empty).
    Q_INVOKABLE void reset();
    // Resets, then takes each key present: a flag only as a JSON bool (any
    // other value reads false), a text only as a JSON string (else empty).
    Q_INVOKABLE void fromJson(const QJsonObject &obj);
    // Always all 22 keys.
    Q_INVOKABLE QJsonObject toJson() const;

    // A copy of the record as the value type "CUserDefined".
    QVariant varData() const;
    // Copies the values of a variant holding (or converting to) a record;
    // anything else resets this record. Emits nothing.
    void setVarData(const QVariant &v);

    bool getAutoInc() const { return autoInc; }
    bool getGrabNumber() const { return grabNumber; }
    bool getGrabTime() const { return grabTime; }
    bool getGrabDomain() const { return grabDomain; }
    bool getGrabSerial() const { return grabSerial; }
    bool getGrabITU() const { return grabITU; }
    bool getGrabCQ() const { return grabCQ; }
    bool getSuggestCQ() const { return suggestCQ; }
    bool getSuggestITU() const { return suggestITU; }
    bool getSuggestDomain() const { return suggestDomain; }
    bool getSuggestDXCC() const { return suggestDXCC; }
    bool getSuggestNumber() const { return suggestNumber; }
    bool getDupeBand() const { return dupeBand; }
    bool getDupeMode() const { return dupeMode; }
    bool getMultBand() const { return multBand; }
    bool getMultMode() const { return multMode; }
    bool getMultCountry() const { return multCountry; }
    bool getMultPrefix() const { return multPrefix; }
    QString getSuggestHintsIn() const { return suggestHintsIn; }
    QString getNrSent() const { return nrSent; }
    QString getBands() const { return bands; }
    QString getModes() const { return modes; }
    void setSuggestHintsIn(const QString &st) { suggestHintsIn = st; }
    void setNrSent(const QString &st) { nrSent = st; }
    void setBands(const QString &st) { bands = st; }
    void setModes(const QString &st) { modes = st; }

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

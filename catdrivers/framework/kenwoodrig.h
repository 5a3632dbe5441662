#pragma once

// The driver of the radios that speak the Kenwood-style text command set
// as it is (the Kenwood and Elecraft libraries): frequency, mode and VFO
// commands, the poll, the reply parser, PTT by CAT command or port lines,
// CW keying by port lines and the mode-name map. A vendor class adds its
// dialect: its settings file, its PTT-on commands per model, whether it
// announces the setting-up state, and (Kenwood) raw commands.
//
// The model id matters only for PTT on. The current VFO index starts at -1,
// so the radio's first "FT" reply is reported and the first VFO request
// sent. A mode request is not remembered: the next poll reads it back.
//
// Threading: that of every driver class (catbase.h); no lock of its own.

#include "catdrivers/framework/catbase.h"

#include <QMap>

// PTT on for one model id; every other id sends "TX;".
struct SKenwoodPttOn
{
    int iModelId;
    const char *pszCommand;
};

struct SKenwoodDialect
{
    const char *pszSettingsFile; // "RigKenwood.json", ...
    bool bAnnouncesSetup; // state 1 to the host from setupModes
    const SKenwoodPttOn *pPttOn;
    int iPttOnCount;
};

class CKenwoodTextRig : public CCatBase
{
    Q_OBJECT
public:
    CKenwoodTextRig(const SKenwoodDialect &dialect, const QString &stInstanceName, quint16 uCwInPort,
                    quint16 uCwOutPort);
    ~CKenwoodTextRig() override;

    bool pollRig() override;
    void showSettingsDialog() override;
    bool openConnection() override;
    void closeConnection() override;
    bool setupModes() override;

    const QMap<quint32, QString> &modeNames() const { return m_mapModes; }
    // The PTT-on command of a model id.
    QByteArray pttOnCommand(int iModelId) const;

public slots:
    void slotOnVfoIndexChanged(int iVFO) override;
    void slotOnModeChanged(uint uCode, QString stName) override;
    void slotOnFqChanged_A(uint iFq) override;
    void slotOnFqChanged_B(uint iFq) override;
    void slotSetPttOn();
    void slotSetPttOff();

protected:
    void parseReply() override;
    void sendPttCommand(bool bOn);
    // The destructor's steps (idempotent); a vendor destructor runs them
    // first, while its own part still stands.
    void shutDown();

private:
    void setFrequency(bool bVfoB, uint uHz);
    void setPtt(bool bOn) override;
    void takeRecord(const QString &stName, int iValue, const QString &stText);

    const SKenwoodDialect &m_dialect;
    QMap<quint32, QString> m_mapModes;
};

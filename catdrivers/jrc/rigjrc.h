#pragma once

// The JRC driver: remote-control frames for the VFO A frequency and the
// mode, PTT by "X1"/"X0" or port lines, the status poll and its record,
// from which only the VFO A frequency is read. VFO B, VFO selection and
// raw CAT commands are accepted and ignored; no mode is read back.
//
// A frequency request is always sent (there is no comparison with what was
// read). The last reported frequency belongs to the driver object and
// starts with all bits set, so each CAT reports its own radio's first
// record, whatever other CATs of the library report.
//
// Threading: that of every driver class (catbase.h); no lock of its own.

#include "catdrivers/framework/catbase.h"

#include <QMap>

class CRigJrc : public CCatBase
{
    Q_OBJECT
public:
    explicit CRigJrc(const QString &stInstanceName, quint16 uCwInPort = CW_LINK_IN_PORT,
                     quint16 uCwOutPort = CW_LINK_OUT_PORT);
    ~CRigJrc() override;

    bool pollRig() override;
    void showSettingsDialog() override;
    bool openConnection() override;
    void closeConnection() override;
    bool setupModes() override;

    const QMap<quint32, QString> &modeNames() const { return m_mapModes; }
    quint32 lastReportedFrequency() const { return m_uLastReported; }

public slots:
    void slotOnModeChanged(uint uCode, QString stName) override;
    void slotOnFqChanged_A(uint iFq) override;
    void slotOnFqChanged_B(uint iFq) override;
    void slotOnVfoIndexChanged(int iVfo) override;
    void slotSetPttOn();
    void slotSetPttOff();

protected:
    const CCatModelTable &modelTable() const override;
    void parseReply() override;

private:
    void setPtt(bool bOn) override;

    QMap<quint32, QString> m_mapModes;
    quint32 m_uLastReported = 0xFFFFFFFFu;
};

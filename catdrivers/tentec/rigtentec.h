#pragma once

// The Ten-Tec driver: byte frames for frequency (four raw bytes), mode (a
// code byte per model), PTT (a command per model, or port lines), the poll
// and the reply parser. It has no VFO select command and ignores raw CAT
// commands.
//
// The model id decides every frame; an id outside 2 to 7 sends nothing but
// still keeps the requested frequency and mode. The current mode holds the
// host's code (before "CW is LSB" exchanges CW and CW-R on the wire), so
// the radio's echo of a mode just set is no news. A VFO B request waits
// until the radio has reported VFO B once.
//
// Threading: that of every driver class (catbase.h); no lock of its own.

#include "catdrivers/framework/catbase.h"

#include <QMap>

class CRigTenTec : public CCatBase
{
    Q_OBJECT
public:
    explicit CRigTenTec(const QString &stInstanceName, quint16 uCwInPort = CW_LINK_IN_PORT,
                        quint16 uCwOutPort = CW_LINK_OUT_PORT);
    ~CRigTenTec() override;

    bool pollRig() override;
    void showSettingsDialog() override;
    bool openConnection() override;
    void closeConnection() override;
    bool setupModes() override;

    const QMap<quint32, QString> &modeNames() const { return m_mapModes; }

public slots:
    void slotOnVfoIndexChanged(int iVfo) override;
    void slotOnModeChanged(uint uCode, QString stName) override;
    void slotOnFqChanged_A(uint iFq) override;
    void slotOnFqChanged_B(uint iFq) override;
    void slotSetPttOn();
    void slotSetPttOff();

protected:
    const CCatModelTable &modelTable() const override;
    void parseReply() override;

private:
    void setFrequency(bool bVfoB, uint uHz);
    void setPtt(bool bOn) override;

    QMap<quint32, QString> m_mapModes;
};

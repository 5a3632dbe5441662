#pragma once

// The FlexRadio driver: two text command sets chosen by the model id
// (Kenwood-style commands for model 0, the ZZ commands for models 1 to 4),
// the poll, the reply parser, PTT and CW keying by CAT command or port
// lines, raw CAT commands and the mode-name map.
//
// The current mode is kept in the host's domain (the code the host asked
// for or was told), also when "CW is LSB" exchanges CW and CW-R on the
// wire, so a read-back of the mode just set is no change and a request for
// the current mode sends nothing.
//
// Threading: that of every driver class (catbase.h); no lock of its own.

#include "catdrivers/framework/catbase.h"

#include <QMap>

class CRigFlexRadio : public CCatBase
{
    Q_OBJECT
public:
    explicit CRigFlexRadio(const QString &stInstanceName, quint16 uCwInPort = CW_LINK_IN_PORT,
                           quint16 uCwOutPort = CW_LINK_OUT_PORT);
    ~CRigFlexRadio() override;

    bool pollRig() override;
    void showSettingsDialog() override;
    bool openConnection() override;
    void closeConnection() override;
    bool setupModes() override;

    const QMap<quint32, QString> &modeNames() const { return m_mapModes; }

public slots:
    void slotOnVfoIndexChanged(int iVfo) override;
    void slotOnModeChanged(uint uCode, QString stName) override;
    void slotOnFqChanged_A(uint uHz) override;
    void slotOnFqChanged_B(uint uHz) override;
    void slotSendCatCommand(QString _stCmd, bool _basHex) override;
    void slotSetPttOn();
    void slotSetPttOff();

protected:
    const CCatModelTable &modelTable() const override;
    void parseReply() override;
    void sendPttCommand(bool bOn);

private:
    void setFrequency(bool bVfoB, uint uHz);
    void setPtt(bool bOn) override;
    void takeRecord(int iModel, int iKind, int iValue, const QString &stText);
    int modelIdNow() const;

    QMap<quint32, QString> m_mapModes;
};

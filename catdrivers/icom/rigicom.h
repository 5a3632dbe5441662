#pragma once

// The Icom driver: CI-V frames to the radio's address from the model
// table, a three-step poll (frequency, data mode, mode), the frame splitter
// and decoder of the radio's answers and transceive reports, frequency, VFO,
// mode and data-mode settings, PTT by CAT frame or port lines, raw hex
// commands and the mode-name map.
//
// Every frame goes out as one write. The mode frame and raw commands wait
// for the next turn of the event loop and the data-mode frame 25 ms more,
// so the radio takes the mode before its data flag; a queued frame whose
// CAT port is gone when it fires is dropped.
//
// Threading: that of every driver class (catbase.h); no lock of its own.

#include "catdrivers/framework/catbase.h"

#include <QList>
#include <QMap>

class CRigIcom : public CCatBase
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 200;
    static constexpr int kGuardMs = 300;
    static constexpr int kDataModeDelayMs = 25;
    static constexpr quint8 kOwnAddress = 0xE0;

    explicit CRigIcom(const QString &stInstanceName, quint16 uCwInPort = CW_LINK_IN_PORT,
                      quint16 uCwOutPort = CW_LINK_OUT_PORT);
    ~CRigIcom() override;

    bool pollRig() override;
    void showSettingsDialog() override;
    bool openConnection() override;
    void closeConnection() override;
    bool setupModes() override;

    // The CAT mode code of a mode byte and filter byte as the radio reports
    // them; CAT_MODE_NONE for a byte that selects nothing. "CW is LSB"
    // exchanges CW and CW-R afterwards, once, in the caller.
    int decodeMode(qint8 iMode, qint8 iFilter, bool bDataMode) const;

    const QMap<int, QString> &modeNames() const { return m_mapModes; }
    bool dataModeOn() const { return m_bDataMode; }
    int dataModeValue() const { return m_iDataMode; }
    int reportedMode() const { return m_iCurMode; }

public slots:
    void slotOnModeChanged(uint uCode, QString stName) override;
    void slotOnFqChanged_A(uint iFq) override;
    void slotOnFqChanged_B(uint iFq) override;
    void slotOnVfoIndexChanged(int idx) override;

protected slots:
    void slotSetPttOn();
    void slotSetPttOff();
    void slotSendCatCommand(QString _stCmd, bool _basHex) override;

protected:
    const CCatModelTable &modelTable() const override;
    void parseReply() override;

private:
    quint8 radioAddress() const;
    // FE FE, the radio's address, E0, the command part, FD.
    QByteArray frame(const QByteArray &baCommand) const;
    void sendFrame(const QByteArray &baCommand);
    // Written when the event loop next turns (iDelayMs 0) or iDelayMs later.
    void queueWrite(const QByteArray &baBytes, int iDelayMs);
    void setFrequency(bool bVfoB, uint uHz);
    void setPtt(bool bOn) override;
    void decodeBody(const QByteArray &baBody);
    void takeFrequency(const QByteArray &baBody);
    void takeMode(const QByteArray &baBody, bool bAnswer);
    int modelIdNow() const;

    bool m_bDataMode = false;
    int m_iDataMode = 1;
    int m_iCurMode = int(CAT_MODE_NONE);
    // Per object: two Icom CATs in one process each run the whole cycle.
    int m_iPollStep = 0;
    QMap<int, QString> m_mapModes;
};

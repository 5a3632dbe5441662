#pragma once

#include "modehost/kovmode.h"
#include "plugins/hell/modem/hellmodem.h"

#include <QDoubleSpinBox>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

// The Hellschreiber mode object (object name "HELL"): five submodes, four
// transmit font slots, settings, commands, tool bars and the transmit
// switch in the GUI thread; the modem does the audio. Every change reaches
// the modem as a hand-over each sample thread takes at its next block.
class CHellTxRx : public CKovMode, private CHellModemHost
{
    Q_OBJECT

public:
    explicit CHellTxRx(QObject *pHost);
    ~CHellTxRx() override;

    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override;
    int getTxSamples(short *pBuffer, int iCount) override;
    int processRxSamples(short *pBuffer, int iCount) override;
    void setTxSampleRate(double dRate) override;
    void setRxSampleRate(double dRate) override;
    void setTxFrequency(double dHz, bool bForce) override;
    void setRxFrequency(double dHz, bool bForce) override;
    double bandwidth() override;
    void showSettingsDialog() override;
    void loadSettings(const QJsonObject &joSettings) override;
    void saveSettings(QJsonObject &joSettings) override;
    QString modeName() override { return QStringLiteral("HELL"); }
    QString subModeName() override { return QStringLiteral("HELL"); }
    QString description() override { return QString(); }
    void installControls(QMainWindow *pHost, bool bTx) override;
    void removeControls(QMainWindow *pHost, bool bTx) override;
    const char *handleTextCommand(const char *pszText) override;
    void setTxOn(bool bOn, bool bNotify) override;

    // The name of a submode (commands 132 and 133).
    static const char *submodeName(int iSubmode);

    QFont m_fonts[4];
    int m_iFontNumber = 0;
    int m_iSubmode = HellFeld;
    double m_dTxSampleRate = 11025.0;
    double m_dRxSampleRate = 11025.0;
    bool m_bRxInverted = false;
    int m_iRxWinScale = 2;
    int m_iRxFilterWidth = 200;

    QToolBar *rxBar() const { return m_pRxBar; }
    QToolBar *txBar() const { return m_pTxBar; }
    CHellModem &modem() { return m_modem; }
    // What the modem derives from the settings, handed over.
    void updateRates();
    void updateRxFilter() { updateRates(); }

public slots:
    void slotRxFqChanged(double dHz);
    void slotTxFqChanged(double dHz);
    void onRxFqFixed();
    void onTxFqFixed();
    void slotSendStop();

protected:
    void timerEvent(QTimerEvent *pEvent) override;

private:
    void createToolBars();
    // CHellModemHost, called from the sample threads.
    void getTxData(uint32_t &data, uint32_t &command) override;
    void stopTransmit() override;
    void dataReceived(int value) override;
    void stopAutoCQ() override;

    int m_iTimer = 0;
    QIcon m_iconRed, m_iconGreen, m_iconLock, m_iconUnlock;
    QPointer<QToolBar> m_pRxBar;
    QPointer<QToolBar> m_pTxBar;
    QPointer<QDoubleSpinBox> m_pRxSpin;
    QPointer<QDoubleSpinBox> m_pTxSpin;
    QPointer<QToolButton> m_pRxLock;
    QPointer<QToolButton> m_pTxLock;
    QPointer<QToolButton> m_pSend;
    CHellModem m_modem;
};

#pragma once

#include "modehost/kovmode.h"
#include "plugins/mfsk/mfskpicture.h"
#include "plugins/mfsk/modem/mfskmodem.h"

#include <QIcon>
#include <QPointer>

#include <QDoubleSpinBox>
#include <QToolBar>
#include <QToolButton>

// The MFSK16 mode object (object name "MFSK"): settings, commands, tool
// bars and the transmit switch in the GUI thread; the modem does the
// audio. Every change reaches the modem as a hand-over that each sample
// thread takes at its next block; what the receiver moves (AFC, snap)
// comes back to the GUI thread by a queued call.
class CMfskTxRx : public CKovMode, private CMfskModemHost
{
    Q_OBJECT

public:
    explicit CMfskTxRx(QObject *pHost);
    ~CMfskTxRx() override;

    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override;
    int getTxSamples(short *pBuffer, int iCount) override;
    int processRxSamples(short *pBuffer, int iCount) override;
    void setTxSampleRate(double dRate) override;
    void setRxSampleRate(double dRate) override;
    void setTxFrequency(double dHz, bool bForce) override;
    void setRxFrequency(double dHz, bool bForce) override;
    double bandwidth() override { return 234.375; }
    void showSettingsDialog() override;
    void loadSettings(const QJsonObject &joSettings) override;
    void saveSettings(QJsonObject &joSettings) override;
    QString subModeName() override { return QStringLiteral("MFSK16"); }
    void installControls(QMainWindow *pHost, bool bTx) override;
    void removeControls(QMainWindow *pHost, bool bTx) override;
    void setTxOn(bool bOn, bool bNotify) override;

    // Settings members.
    bool m_bUseAfc = false;
    bool m_bUseInv = false;
    bool m_bUseSnap = false;
    bool m_bUseSquelch = false;
    int m_iSqThresh = 15;
    int m_iStartIdleCharCount = 4;
    double m_dRxSampleRate = 11025.0;
    double m_dTxSampleRate = 11025.0;

    QToolBar *rxBar() const { return m_pRxBar; }
    QToolBar *txBar() const { return m_pTxBar; }
    CMfskModem &modem() { return m_modem; }
    CZoomDlg *pictureWindow() const { return m_pZoom; }
    CPicRx *pictureReceiver() const { return m_pPicRx; }
    // The tone order the modem uses: m_bUseInv exclusive-or command 108's flag.
    bool effectiveInversion() const { return m_bUseInv != m_bCommandFlag; }
    // Computes what the modem derives from the settings and hands it over.
    void retune();

public slots:
    void slotSpinboxRxFqChanged(double dValue);
    void slotSpinboxTxFqChanged(double dValue);
    void onRxFqFixed();
    void onTxFqFixed();
    void onSnap();
    void onAFC();
    void slotSendStop();

protected:
    void timerEvent(QTimerEvent *pEvent) override;

private:
    void createToolBars();
    // CMfskModemHost, called from the sample threads.
    void getTxData(uint32_t &data, uint32_t &command) override;
    void stopTransmit() override;
    void charReceived(int c) override;
    void stopAutoCQ() override;
    void forwardCommand(int code, int64_t a, int64_t b) override;
    void frequenciesMoved(double rx, double tx, bool snap) override;
    void setupPictureTx(double centre, double rate, bool inverted) override;
    bool loadTxPicture() override;
    int nextPictureHeaderChar() override;
    int fillPictureSamples(short *buffer, int count, uint16_t *phase) override;
    void setupPictureRx(double centre, double rate, bool inverted) override;
    bool pictureHeaderChar(int c) override;
    int takePictureSamples(const short *samples, int count) override;
    void resetPictureRx() override;

    QWidget *m_pHostWindow = nullptr;
    int m_iTimer = 0;
    QIcon m_iconGreen, m_iconGrey, m_iconRed, m_iconLock, m_iconUnlock, m_iconMagnetGrey, m_iconMagnetPink;
    QPointer<QToolBar> m_pRxBar;
    QPointer<QToolBar> m_pTxBar;
    QPointer<QDoubleSpinBox> m_pRxSpin;
    QPointer<QDoubleSpinBox> m_pTxSpin;
    QPointer<QToolButton> m_pRxLock;
    QPointer<QToolButton> m_pTxLock;
    QPointer<QToolButton> m_pSnap;
    QPointer<QToolButton> m_pSend;
    // The picture window (hidden until the host shows it) and its receiver;
    // the transmit side's picture (audio output thread).
    QPointer<CZoomDlg> m_pZoom;
    CPicRx *m_pPicRx = nullptr;
    MfskPicTx m_picTx;
    // What the receiver's picture part was last set up with (input thread).
    int m_iPicRxCentre = -1;
    double m_dPicRxRate = 0.0;
    bool m_bPicRxInverted = false;
    CMfskModem m_modem;
};

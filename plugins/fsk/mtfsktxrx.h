#pragma once

#include "modehost/kovmode.h"
#include "plugins/fsk/mtfskmodem.h"

#include <QByteArray>
#include <QIcon>
#include <QPointer>

#include <atomic>
#include <memory>

class CDlgRttyMSettings;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QToolBar;
class QToolButton;

// The mode object of a multi-tone FSK plug-in (RTTYM, Olivia, Contestia):
// what the host sees of the modem of mtfskmodem.h. It answers the host's
// numeric commands and sends the reports 45 (a transmission whose text had
// ended was switched off), 73 and 75 (S/N and tuning at each decision) and
// 164 (after command 27) up the command chain; it keeps the settings keys,
// the two tool bars with their 100 ms refresh and the transmit switch.
// Each mode is a subclass that passes its profile, character mapper and
// object name.
//
// Frequencies: the base's receive and transmit frequencies are the centres
// of the receive and transmit tone sets; the modem derives the start (lowest
// tone) frequencies from them. Tones, bandwidth, margin, AFC, inversion,
// squelch and threshold live in the modem's settings, whose setters keep
// the current value for anything out of range.
//
// Threading: the GUI thread builds the object, runs the timer, the tool
// bars, the dialog, the settings and the commands; it hands every change to
// the modem as pending settings, which each sample path takes over before
// its next sample (no set-up ever runs under a running sample path).
// processRxSamples runs where the host delivers input blocks,
// getTxSamples in the audio output thread. What those threads set (the
// end of the text, the end of a transmission) are atomics; the refresh timer
// takes the end of a transmission over in the GUI thread, switches off,
// reports 45 and tells the host.
// The keys of a mode's settings object; stored files rely on them.
struct MtFskKeyTable
{
    bool bCentres = false; // "TxCarrierFrequency"/"RxCarrierFrequency", else the starts
    const char *pszTonesIdx = "TonesIdx";
    const char *pszMargin = "FrequencyMargin";
    const char *pszTxShape = nullptr; // written and read when set
    const char *pszAfc = "UseAFC";
    const char *pszInv = "UseInv";
    const char *pszThreshold = "DecodeThreshold";
    const char *pszSquelch = "UseSquelch";
    bool bSquelchBool = false; // the squelch as a JSON boolean, else 0/1
};

class CMtFskTxRx : public CKovMode, public CMtFskHost
{
    Q_OBJECT

public:
    static constexpr int kToneCounts[8] = {2, 4, 8, 16, 32, 64, 128, 256};
    static constexpr int kBandwidths[5] = {125, 250, 500, 1000, 2000};

    ~CMtFskTxRx() override;

    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override;
    int getTxSamples(short *pBuffer, int iCount) override;
    int processRxSamples(short *pBuffer, int iCount) override;
    void setTxSampleRate(double dRate) override;
    void setRxSampleRate(double dRate) override;
    void setTxFrequency(double dHz, bool bForce) override;
    void setRxFrequency(double dHz, bool bForce) override;
    double bandwidth() override;
    void setShiftTxEnabled(bool bEnabled) override;
    void setShiftTxOptimalAudioFq(double dHz) override;
    void showSettingsDialog() override;
    void loadSettings(const QJsonObject &joSettings) override;
    void saveSettings(QJsonObject &joSettings) override;
    void setParameter(QString stValue, int iKind) override;
    QString modeName() override;
    QString subModeName() override;
    QString description() override;
    void installControls(QMainWindow *pHost, bool bTx) override;
    void removeControls(QMainWindow *pHost, bool bTx) override;
    // RXFQ:/TXFQ: as the base has them; then the keywords TONES:, BW:,
    // OFFSET, RATE and SN (see the .cpp).
    const char *handleTextCommand(const char *pText) override;
    void setTxOn(bool bOn, bool bNotify) override;

    // Hands the centres, locks and host settings to the modem, which
    // derives the start frequencies from them.
    void setupModem();

    const CMtFskModem &modem() const { return *m_pModem; }
    CMtFskModem &modem() { return *m_pModem; }
    MtFskSettings settings() const { return m_pModem->settings(); }
    bool manualTuning() const { return m_bManualTuning; }
    int squelch() const { return m_iSquelch; }
    // The open settings dialog, if any (tests).
    CDlgRttyMSettings *settingsDialog() const;
    int refreshTimerId() const { return m_iTimer; }
    QToolBar *rxToolBar() const;
    QToolBar *txToolBar() const;

    // The threshold slider's position for a threshold and back.
    static int thresholdPosition(float fThreshold);
    static float thresholdFromPosition(int iPosition);
    // The same on the scale of this mode (commands 79 to 81, the dialog).
    virtual int thresholdToSlider(float fThreshold) const;
    virtual float sliderToThreshold(int iPosition) const;
    virtual int snrToSlider(float fSnr) const;

public slots:
    virtual void slotSpinboxRxFqChanged(double dHz);
    virtual void slotSpinboxTxFqChanged(double dHz);
    void slotBandwidthChanged(int iIndex);
    void slotNumberTonesChanged(int iIndex);
    void onRxFqFixed();
    void onTxFqFixed();
    void slotSendStop();

protected:
    // pMapper null: the modem's 7-bit codes.
    CMtFskTxRx(QObject *pParent, const MtFskProfile &profile, std::unique_ptr<CMtFskCharMapper> pMapper);

    void timerEvent(QTimerEvent *pEvent) override;

    // CMtFskHost, called by the modem from the sample threads.
    using CKovMode::forwardCommand;
    bool getTxData(int &iData) override;
    void dataReceived(int iChar) override;
    void stopAutoCQ() override;
    void forwardCommand(int iCode, int64_t a, int64_t b) override;
    void transmissionFinished() override;

    CMtFskCharMapper *mapper() const { return m_pMapper.get(); }

    // Runs on every refresh that has something to show.
    virtual void refreshControls();
    // The settings dialog of this mode, not yet shown.
    virtual CDlgRttyMSettings *createSettingsDialog();
    // Accepting the dialog: the centres of changed start frequencies (or of
    // a changed span) and what follows the set-up.
    virtual void applyDialogCentres(bool bRx, double dRxCentre, bool bTx, double dTxCentre);
    virtual void dialogApplied();
    void changed() { m_bChanged = true; }

    MtFskKeyTable m_keys;
    bool m_bManualTuning = false;
    int m_iSquelch = 1;
    int m_iTxShape = 0; // the shape selector under m_keys.pszTxShape
    std::atomic<bool> m_bTxEndSignalled {false};
    QPointer<QLabel> m_pRxLabel;
    QPointer<QLabel> m_pTxLabel;
    QPointer<QDoubleSpinBox> m_pRxSpin;
    QPointer<QDoubleSpinBox> m_pTxSpin;
    QPointer<QToolButton> m_pRxLock;
    QPointer<QToolButton> m_pTxLock;
    QPointer<QToolButton> m_pSendButton;

private:
    void buildToolBars();
    void applyDialog();
    const char *textKeyword(const char *pText);

    const MtFskProfile m_profile;
    std::unique_ptr<CMtFskCharMapper> m_pMapper;
    std::unique_ptr<CMtFskModem> m_pModem;

    QByteArray m_baStoredText; // command 43
    int m_iStoredValue = 0; // command 44
    QByteArray m_baAnswer; // the last text answer of command 114
    char m_acDescription[64] = {}; // command 132/133

    // Set by the transmit thread: the transmission has ended by itself
    // (taken over by the refresh timer). m_bTxEndSignalled: the text
    // source ended the text.
    std::atomic<bool> m_bTxFinished {false};

    int m_iTimer = 0;
    QIcon m_iconIdle;
    QIcon m_iconTx;
    QIcon m_iconLock;
    QIcon m_iconUnlock;
    QPointer<QToolBar> m_pRxBar;
    QPointer<QToolBar> m_pTxBar;
    QPointer<QComboBox> m_pTonesBox;
    QPointer<QComboBox> m_pBandwidthBox;
    QPointer<CDlgRttyMSettings> m_pDialog;
};

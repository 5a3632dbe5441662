#pragma once

#include "plugins/modeui/lockedkovmode.h"
#include "plugins/rtty/modem/rttymodem.h"
#include "plugins/rtty/modem/rttysnap.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>

#include <mutex>
#include <vector>

class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;
class QLabel;
class RTTY_Scope;
class RTTY_SpectrumScope;
class SpectrumAnalyser;

// The RTTY mode object a receive window hosts: glue between the host and
// the RTTY modem. Receive blocks go through the modem and come out as
// characters and markers; transmit blocks come from the modem, which pulls
// the characters through signalGetData. It keeps the audio frequencies,
// snaps onto a signal in a long block, corrects the receive frequency (AFC),
// owns the parameter tables, builds the two tool bars and the scopes.
//
// Threading: the GUI thread builds, sets up and runs the timer and the
// dialog; processRxSamples may run on the audio input thread and
// getTxSamples runs on the audio output thread. One lock (m_lock) guards the
// modem, the parameter fields the audio paths read and the hand-over of the
// scope data: the receive path leaves eye traces and a copy of the spectrum
// behind under it, and the timer takes them to the GUI-side scopes. Signals
// are emitted after the lock is let go, so a direct slot may call back. The
// GUI never holds the lock while painting or while the dialog runs: the
// dialog's sliders write GUI-side fields, handed to the modem on the next
// tick.
class RTTY_KovMode : public CLockedKovMode
{
    Q_OBJECT
public:
    static constexpr int kSpectrumSize = 256;

    explicit RTTY_KovMode(QObject *pHost);
    ~RTTY_KovMode() override;

    int getTxSamples(short *pBuffer, int iCount) override;
    int processRxSamples(short *pBuffer, int iCount) override;
    double bandwidth() override;
    void showSettingsDialog() override;
    void loadSettings(const QJsonObject &joSettings) override;
    void saveSettings(QJsonObject &joSettings) override;
    void setParameter(QString stValue, int iKind) override;
    QString modeName() override;
    QString description() override;

    // Writes the parameter blocks and receiver settings the modem takes
    // over at its next receive or transmit call.
    void applyParameters();

    // The carrier's frequency error in Hz (positive: the signal lies above
    // the receive frequency) from the averaged power spectrum p[0 .. n-1] of
    // the baseband history's window (newest sample first) in display order,
    // with the analyser's frequency axis (Hz), at working rate d, shift s
    // and baud rate b; 0 when any test fails.
    static float estimateFrequencyError(const float *p, const float *axis, int n, double d, double s, double b);
    float estimateFrequencyError();

    // The modem calls it for the next character to send.
    static void characterSource(void *user, unsigned char *ch, unsigned char *cmd);

    // Clamps a stored or given index into a table of size n; out-of-range
    // values take the fallback.
    static int tableIndex(int iIndex, int n, int iFallback);

    // Values of the tables (in the order the tool bar and dialog list them).
    std::vector<double> m_adRates;
    std::vector<double> m_adShifts;
    QStringList m_lstCodes;
    std::vector<double> m_adStopBits;
    QStringList m_lstParities;
    QStringList m_lstShapings;
    QStringList m_lstDemodulators;
    QStringList m_lstFilters;
    QStringList m_lstDecoders;

    QWidget *m_pHostWindow = nullptr;
    int m_iRateIndex = 1;
    int m_iShiftIndex = 2;
    int m_iCodeIndex = 0;
    int m_iStopIndex = 1;
    int m_iParityIndex = 0;
    bool m_bInverted = false;
    bool m_bTxUnshiftOnSpace = true;
    int m_iShapingIndex = 0;
    float m_fTxAttenuation = 0.0f;
    bool m_bRxUnshiftOnSpace = true;
    int m_iAfc = 1;
    int m_iDemodulatorIndex = RttyModeReceiveDefaults::kDemodulator;
    int m_iFilterIndex = RttyModeReceiveDefaults::kFilter;
    int m_iDecoderIndex = RttyModeReceiveDefaults::kDecoder;
    bool m_bSnapCarrier = true;
    bool m_bSnapParameters = false;
    bool m_bSnapInversion = false;
    bool m_bSnapClearView = true;
    float m_fRxThreshold = 4.0f;
    float m_fThresholdMult = 2.0f;
    int m_iAtcMode = RttyModeReceiveDefaults::kAtcMode;
    bool m_bShowEye = true;
    bool m_bShowSpectrum = true;
    bool m_bPickOutMessage = false;
    RTTY_Modem *m_pModem = nullptr;
    RTTY_SnapAnalyser *m_pSnap = nullptr;

    QPointer<QSpinBox> m_pRxSpin;
    QPointer<QToolButton> m_pRxLockButton;
    QPointer<QSpinBox> m_pTxSpin;
    QPointer<QToolButton> m_pTxLockButton;
    QPointer<QLabel> m_pRateLabel;
    QPointer<QComboBox> m_pRateBox;
    QPointer<QLabel> m_pShiftLabel;
    QPointer<QComboBox> m_pShiftBox;
    QPointer<QToolButton> m_pSnapButton;
    QPointer<QToolButton> m_pSendButton;
    bool m_bShownTxOn = false;
    int m_iTimer = 0;
    QPointer<RTTY_Scope> m_pEyeScope;
    SpectrumAnalyser *m_pAnalyser = nullptr;
    QPointer<RTTY_SpectrumScope> m_pSpectrumScope;
    QIcon m_iconRed;
    QIcon m_iconGrey;
    QIcon m_iconGreen;
    QIcon m_iconLock;
    QIcon m_iconUnlock;
    QIcon m_iconMagnetGrey;
    QIcon m_iconMagnetPink;
    float m_fAfcError = 0.0f;

    // GUI-side copies of what the audio paths keep: the spectrum (dB for
    // the scope, linear with its axis for AFC), the receiver figures AFC
    // needs and the signal-to-noise figure the dialog's level bar shows.
    std::vector<float> m_afSpectrumDb;
    std::vector<float> m_afSpectrum;
    std::vector<float> m_afAxis;
    double m_dWorkingRate = 0.0;
    double m_dReceiverShift = 170.0;
    double m_dReceiverBaud = 45.45;
    float m_fSnrShown = 0.0f;

public slots:
    void slotOnButtonSettingsClicked();
    void slotSendStop();
    void slotOnToolButtonRxLockClicked();
    void slotOnToolButtonTxLockClicked();
    void slotOnToolButtonSnapClicked();

protected:
    void timerEvent(QTimerEvent *pEvent) override;

private:
    struct SRxEvent
    {
        uint32_t uData;
        uint32_t uStatus;
    };
    void buildToolBars();
    void applyParametersLocked();
    void switchTxLocked(bool bOn) override;
    void takeScopeData();
    void refreshControls();

    // Written by the receive path under the lock, taken by the timer.
    std::vector<std::vector<float>> m_pendingTraces;
    QColor m_pendingColour {180, 180, 180, 64};
    bool m_bSpectrumFresh = false;
    // Parameters the audio paths read, handed over by applyParameters.
    float m_fStopCqLevel = 8.0f;
    // Set inside a transmit call when the text source ended the text.
    bool m_bTxEndedInCall = false;
};

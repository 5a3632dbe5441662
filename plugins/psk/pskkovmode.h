#pragma once

#include "plugins/modeui/lockedkovmode.h"
#include "plugins/psk/modem/pskmodem.h"
#include "plugins/psk/modem/psksnap.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>

#include <mutex>
#include <vector>

class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;
class ScatterPlot;
class PSK_SettingsDialog;
class SpectrumAnalyser;
class SpectrumScope;

// The PSK mode object a receive window hosts (PSK31, PSK63, PSK125): glue
// between the host and the PSK modem. Receive blocks go through the modem
// and come out as varicode rows; transmit blocks come from the modem, which
// pulls the characters through signalGetData. It keeps the audio
// frequencies, corrects the receive frequency (AFC), owns the tables and
// flags of the settings, builds the two tool bars and floats the scatter
// and spectrum scopes over the window.
//
// Threading: the GUI thread builds the object and runs the timer, commands,
// slots and dialog; processRxSamples may run on the audio input thread and
// getTxSamples runs on the audio output thread. One lock (m_lock) guards the
// modem and every member the audio paths read or write; the receive path
// leaves scatter points and a spectrum behind under it and the timer takes
// them, with the demodulator's figures, to the GUI side. Signals go out
// after the lock is let go (signalGetData excepted: the transmit window
// answers it directly, inside the transmit call).
class PSK_KovMode : public CLockedKovMode
{
    Q_OBJECT
public:
    static constexpr int kSpectrumSize = 256;
    static constexpr int kScatterPoints = 50;

    explicit PSK_KovMode(QObject *pHost);
    ~PSK_KovMode() override;

    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override;
    int getTxSamples(short *pBuffer, int iCount) override;
    int processRxSamples(short *pBuffer, int iCount) override;
    double bandwidth() override;
    void showSettingsDialog() override;
    void loadSettings(const QJsonObject &joSettings) override;
    void saveSettings(QJsonObject &joSettings) override;
    void setParameter(QString stValue, int iKind) override;
    QString modeName() override;
    QString subModeName() override;
    QString description() override;

    void applySettingsToModem();
    // The table rate nearest to dRate (the first of equal distances); a new
    // one reaches the modem and emits signalModeChanged.
    void selectNearestRate(double dRate);
    double currentRate() const;

    static void onModemChar(void *user, uint8_t ch, uint8_t status);
    static void onModemSymbol(void *user, PSK_Demodulator *pDemodulator);
    static void onModemGetChar(void *user, uint8_t *pCh, uint8_t *pCmd);

    QWidget *m_pHostWindow = nullptr;
    std::vector<double> m_adRates {31.25, 62.5, 125.0};
    int m_iRateIndex = 0;
    QStringList m_lstPhases;
    int m_iPhaseIndex = 0;
    QStringList m_lstEncodings;
    int m_iEncodingIndex = 0;
    bool m_bInverted = false;
    QStringList m_lstShapes;
    int m_iShapeIndex = 0;
    QStringList m_lstPreambles;
    int m_iPreambleIndex = 1;
    float m_fTxAttenuation = 0.0f;
    QStringList m_lstDemodulators;
    int m_iDemodulatorIndex = 0;
    QStringList m_lstAfcModes;
    int m_iAfcIndex = 1;
    bool m_bSnapCarrier = false;
    bool m_bSnapParameters = false;
    bool m_bSnapSubmode = false;
    bool m_bSnapClearView = true;
    bool m_bShowScatter = true;
    bool m_bShowSpectrum = true;
    bool m_bPickOutMessage = true;
    float m_fAfcAverage = 0.0f;
    uint8_t m_uPreviousChar = 0;
    PSK_Modem *m_pModem = nullptr;
    PSK_SnapAnalyser *m_pSnap = nullptr;

    QPointer<QSpinBox> m_pRxSpin;
    QPointer<QToolButton> m_pRxLockButton;
    QPointer<QComboBox> m_pRateBox;
    QPointer<QToolButton> m_pSnapButton;
    QPointer<QSpinBox> m_pTxSpin;
    QPointer<QToolButton> m_pTxLockButton;
    QPointer<QToolButton> m_pSendButton;
    bool m_bShownTxOn = false;
    int m_iTimer = 0;
    QPointer<ScatterPlot> m_pScatter;
    SpectrumAnalyser *m_pAnalyser = nullptr;
    QPointer<SpectrumScope> m_pSpectrumScope;
    // The open settings dialog; null while none is open.
    QPointer<PSK_SettingsDialog> m_pDialog;
    QIcon m_iconRed;
    QIcon m_iconGrey;
    QIcon m_iconMagnetGrey;
    QIcon m_iconMagnetPink;
    QIcon m_iconLock;
    QIcon m_iconUnlock;

    // The signal-to-noise figure of the last tick (dB; 0 without a signal).
    float m_fSnr = 0.0f;
    // GUI-side copy of the spectrum the scope draws.
    std::vector<float> m_afSpectrumDb;

public slots:
    void slotOnButtonSettingsClicked();
    void slotSendStop();
    void slotRxFrequencyLocked();
    void slotTxFrequencyLocked();
    void slotSnapDefineFrequency();

protected:
    void timerEvent(QTimerEvent *pEvent) override;

private:
    struct SRxEvent
    {
        uint32_t uData;
        uint32_t uStatus;
    };
    void buildToolBars();
    void applySettingsLocked();
    // Takes back what an accepted dialog holds.
    void applySettingsDialog(const PSK_SettingsDialog &dlg);
    bool selectNearestRateLocked(double dRate);
    void switchTxLocked(bool bOn) override;
    void refreshControls();
    void placeScopes();

    // Filled by the modem's callbacks inside a receive call, under the lock.
    std::vector<SRxEvent> m_rxEvents;
    std::vector<QPointF> m_pendingPoints;
    bool m_bSpectrumFresh = false;
};

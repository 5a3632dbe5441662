#pragma once

// The SSB voice keyer mode: receive audio is dropped; every line of transmit
// text names a WAV file whose first channel is played as transmit audio at
// the transmit rate. Parameter kind 13 plays one file and ends the
// transmission with it.
//
// Threading: the GUI thread runs the setters, slots, timer and tool bars;
// getTxSamples runs on the host's audio output thread, which never opens a
// file: it hands a completed name to the mode's loader thread and sends
// silence, and takes a finished clip over at the start of a block. A clip
// is owned by the audio thread while it plays, so nothing frees it there.
// m_lock guards the transmit switch, the rates, the frequencies and the
// hand-over fields.

#include "modehost/kovmode.h"

#include <QIcon>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QDoubleSpinBox;
class QToolBar;
class QToolButton;

class CSSBTxRx : public CKovMode
{
    Q_OBJECT
public:
    // At most this many characters are collected in one sample request;
    // the rest of a name stays for the next.
    static constexpr int kMaxCharsPerRequest = 256;

    explicit CSSBTxRx(QObject *pParent);
    ~CSSBTxRx() override;

    int getTxSamples(short *pBuffer, int iCount) override;
    int processRxSamples(short *pBuffer, int iCount) override;
    void setTxSampleRate(double dRate) override;
    void setRxSampleRate(double dRate) override;
    void setTxFrequency(double dHz, bool bForce) override;
    void setRxFrequency(double dHz, bool bForce) override;
    double txFrequency() override;
    double rxFrequency() override;
    void setRxLocked(bool bLocked) override;
    void setTxLocked(bool bLocked) override;
    void showSettingsDialog() override {}
    void loadSettings(const QJsonObject &joSettings) override;
    void saveSettings(QJsonObject &joSettings) override;
    void setParameter(QString stValue, int iKind) override;
    QString modeName() override { return QStringLiteral("SSB"); }
    QString subModeName() override { return QStringLiteral("SSB"); }
    void installControls(QMainWindow *pHost, bool bTx) override;
    void removeControls(QMainWindow *pHost, bool bTx) override;
    void setTxOn(bool bOn, bool bNotify) override;
    bool isTxOn() override;

    // Waits until the loader has nothing left to do (tests).
    void waitForLoader();

    int m_iTimer = 0;
    QPointer<QToolBar> m_pRxBar;
    QPointer<QToolBar> m_pTxBar;
    QPointer<QDoubleSpinBox> m_pRxSpin;
    QPointer<QToolButton> m_pRxLockButton;
    QPointer<QDoubleSpinBox> m_pTxSpin;
    QPointer<QToolButton> m_pTxLockButton;
    QPointer<QToolButton> m_pSendButton;

public slots:
    void slotSpinboxRxFqChanged(double dValue);
    void slotSpinboxTxFqChanged(double dValue);
    void onRxFqFixed(bool bLocked);
    void onTxFqFixed(bool bLocked);
    void slotSendStop(bool bState);
    void ShowSettingsDialog() { showSettingsDialog(); }

protected:
    void timerEvent(QTimerEvent *pEvent) override;

private:
    using Clip = std::shared_ptr<const std::vector<float>>;
    void buildToolBars();
    // Hands a name to the loader (m_lock held).
    void requestLoadLocked(const QString &stName, bool bAutoStop);
    void loaderLoop();
    // Collects text up to a completed line (audio thread, m_lock not held).
    void collectName();

    std::mutex m_lock;
    double m_dTxSampleRate = 11025.0;
    QString m_stAccumulator;
    // Bumped by every switch-off: a load asked for before it is dropped.
    uint64_t m_uGeneration = 0;
    bool m_bLoadPending = false;
    QString m_stLoadName;
    bool m_bLoadAutoStop = false;
    uint64_t m_uLoadGeneration = 0;
    Clip m_pReady;
    bool m_bReadyAutoStop = false;
    uint64_t m_uReadyGeneration = 0;
    bool m_bQuit = false;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_bLoaderBusy = false;

    // Audio thread only.
    Clip m_pPlaying;
    size_t m_uPlayPos = 0;
    bool m_bAutoStop = false;
    uint64_t m_uPlayingGeneration = 0;

    QIcon m_iconGrey;
    QIcon m_iconRed;
    QIcon m_iconLock;
    QIcon m_iconUnlock;
    std::thread m_loader;
};

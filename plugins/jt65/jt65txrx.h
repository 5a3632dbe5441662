#pragma once

#include "plugins/jt65/jt65oldmode.h"
#include "plugins/jt65/jt65widget.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>

#include <cstdint>

class QJsonObject;
class QMainWindow;

namespace jt65 {

using kovold::CKovMode;

class CFFTCollector;
class CJT65Tx;

// One of the four keyboard-mode settings profiles that older hosts read and
// set through numeric commands; JT65's own receive and transmit chains do
// not consult them.
struct SJt65Profile
{
    bool m_bUseInv = false;
    bool m_bUseAfc = false;
    bool m_bUseSnap = false;
    bool m_bUseUos = false;
    bool m_bUseSquelch = false;
    int m_iSqThresh = 0;
    float m_fShift = 200.0f;
    float m_fBaudRate = 45.45f;
    int m_iReceiverType = 0;
    int m_iCharset = 0;
    int m_iExtra = 0;
};

// The JT65 mode object of the older interface: owns the sample collector
// with its decoder, the transmitter and the QSO panel, routes the exports'
// audio to them and answers the numeric commands. GUI thread, except
// addRxSamples and fillSoundBuffer, which run on the caller's thread.
class CJt65TxRx : public CKovMode
{
    Q_OBJECT
public:
    explicit CJt65TxRx(QMainWindow *host);
    ~CJt65TxRx() override;

    void showSettingsDialog() override;
    void installControls(QMainWindow *pHost, bool bTx) override;
    void removeControls(QMainWindow *pHost, bool bTx) override;
    // Passes the transmit frequency to the transmitter; changes none.
    void refreshControls() override;

    // After the inherited virtual operations, in this order (the exports
    // reach them through the virtual table). a is pointer-sized: commands
    // 0, 114, 122 and 155 carry a pointer in it.
    virtual intptr_t modeCommand(int type, intptr_t a, int b, int c);
    virtual void addRxSamples(const short *samples, int count);
    virtual int fillSoundBuffer(short *buffer, int count);

    // Host and test seam: a valid time freezes the clock of the panel and of
    // the collector at it (the host steps it as it feeds recorded audio); an
    // invalid one returns both to the system clock.
    Q_INVOKABLE void setFrozenClock(QDateTime utc);

    CJTWidget *panel() const { return m_pPanel; }
    CJT65Tx *transmitter() const { return m_pTx; }
    CFFTCollector *collector() const { return m_pCollector; }
    float rxFreq() const { return m_fRxFreq; }
    const SJt65Profile &profile(int i) const { return m_profiles[i]; }
    int activeSet() const { return m_iActiveSet; }
    // The settings file's "ModeData" object (command 5 writes it).
    QJsonObject settingsData() const;

    static constexpr int kMaxCharsetName = 16;

signals:
    void close();
    void startAudioOut();
    void stopAudioOut();
    void signalShowTxWnd();

public slots:
    void slotRxFqChanged(double hz);
    void slotTxFqChanged(double hz);
    void slotFqChanged(CKovMode *mode, double rx, double tx);
    void onRxFqFixed(bool v);
    void onTxFqFixed(bool v);
    void onAFC(bool state);
    void slotRxFqFixed(QObject *sender, bool state);
    void slotTxFqFixed(QObject *sender, bool state);
    void slotOnAFC(QObject *sender, bool state);
    void slotBtClose();
    void slotSendStop(bool v);
    void slotShowTxWnd();

private:
    bool profileCommand(int type, quint32 a, intptr_t rawA, intptr_t *result);
    quint32 forwardCode(quint64 code) { return quint32(forwardCommand(code, 0, 0, 0)); }

    QPointer<CJTWidget> m_pPanel;
    // The tool bar lives in the host's status bar, which the host may
    // destroy before the mode object.
    QPointer<QWidget> m_toolBar;
    CFFTCollector *m_pCollector = nullptr;
    CJT65Tx *m_pTx = nullptr;
    float m_fRxFreq = 0.0f;
    float m_fTxFreq = 0.0f;
    SJt65Profile m_profiles[4];
    int m_iActiveSet = 0;
    QByteArray m_rateText;
    QDateTime m_frozen;
};

} // namespace jt65

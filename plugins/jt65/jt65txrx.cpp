/*
 * Ties the collector, the transmitter and the panel together as one mode object for the host.
 * Received samples go to the collector, whose messages reach the panel by signal; the panel's
 * signal makes the transmitter build a waveform, which the host then fetches through
 * fillSoundBuffer. Host settings arrive either as slots or as numbered commands in modeCommand,
 * which asks the base class first and the profile commands last. Frequency changes reach the
 * transmitter through refreshControls.
 */
#include "plugins/jt65/jt65txrx.h"

#include "plugins/jt65/jt65collector.h"
#include "plugins/jt65/jt65log.h"
#include "plugins/jt65/jt65tx.h"
#include "plugins/jt65/jt65widget.h"

#include <QMainWindow>
#include <QStatusBar>

namespace jt65 {

namespace {

// Connects by signature text, as older hosts expect; a host without the
// signal or slot simply lacks that connection (Qt warns).
void connectByName(QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
    if (sender && receiver)
        QObject::connect(sender, signal, receiver, slot);
}

// A non-negative float cut to an unsigned number; 0 below zero or for NaN,
// the largest value above its range.
quint32 truncUnsigned(float v)
{
    // The test is negated because every comparison with NaN is false, so NaN ends up here too. The
    // limit below becomes 2^32 as a float, so whatever passes both tests fits the conversion.
    if (!(v > 0.0f))
        return 0;
    return v >= 4294967295.0f ? 0xffffffffu : quint32(v);
}

} // namespace

CJt65TxRx::CJt65TxRx(QMainWindow *host) : CKovMode(host)
{
    m_pCollector = new CFFTCollector(this);
    m_pTx = new CJT65Tx(this);
    m_pPanel = new CJTWidget(this, host);
    CJT65Tx *tx = m_pTx;
    // The panel keeps this function and with it the plain pointer tx, so the panel has to be
    // destroyed before the transmitter; the destructor keeps that order.
    m_pPanel->setTransmitterBusy([tx] { return tx->hasSamples(); });

    connectByName(m_pCollector, SIGNAL(signalOnNewMessage(QString, QString, QString, QString, QString)), m_pPanel,
                  SLOT(slotOnNewMessage(QString, QString, QString, QString, QString)));
    // The host is asked for the signal first, so one without it causes no Qt warning.
    // indexOfSignal wants the normalised signature, hence no space before the asterisk, while
    // connect normalises the SIGNAL text itself.
    const int hostIndex = host ? host->metaObject()->indexOfSignal("signalRxResizeEvent(QResizeEvent*)") : -1;
    if (hostIndex >= 0)
        connectByName(host, SIGNAL(signalRxResizeEvent(QResizeEvent *)), m_pPanel,
                      SLOT(slotRxResizeEvent(QResizeEvent *)));
    connectByName(m_pPanel, SIGNAL(signalGenOutputBuffer(QString)), m_pTx, SLOT(slotGenOutputBuffer(QString)));
    if (host && host->metaObject()->indexOfSignal("signalJTSetLogData(CKovMode*,QString,qint32)") >= 0)
        connectByName(host, SIGNAL(signalJTSetLogData(CKovMode *, QString, qint32)), m_pPanel,
                      SLOT(slotJTSetLogData(CKovMode *, QString, qint32)));
    if (host && host->metaObject()->indexOfSlot("slotJTSetLogData(CKovMode*,QString,qint32)") >= 0)
        connectByName(m_pPanel, SIGNAL(signalJTSetLogData(CKovMode *, QString, qint32)), host,
                      SLOT(slotJTSetLogData(CKovMode *, QString, qint32)));
    m_pPanel->show();
    // Both members refer to the same tool bar. m_pRxControls is a plain pointer that cannot tell
    // when the widget is gone; m_toolBar becomes null then and is used to check it.
    m_pRxControls = m_pPanel->m_pToolBar;
    m_toolBar = m_pRxControls;
}

CJt65TxRx::~CJt65TxRx()
{
    // The host may have destroyed its central widget, and the panel with
    // it, already; the guarded pointer is then null.
    delete m_pPanel.data();
    // A host that deletes the mode without removeControls would keep a
    // dead tool bar in its status bar.
    delete m_toolBar.data();
    delete m_pTx;
    m_pTx = nullptr;
}

void CJt65TxRx::setFrozenClock(QDateTime utc)
{
    m_frozen = utc.toUTC();
    // An invalid time removes the frozen clock from both users.
    if (!utc.isValid()) {
        m_pCollector->setClock(nullptr);
        if (m_pPanel)
            m_pPanel->setClock(nullptr);
        return;
    }
    // The clocks read m_frozen through a pointer at each call rather than holding a copy. The
    // collector gets only the time of day, the panel the full date and time.
    const QDateTime *frozen = &m_frozen;
    m_pCollector->setClock([frozen] { return frozen->time(); });
    if (m_pPanel)
        m_pPanel->setClock([frozen] { return *frozen; });
}

void CJt65TxRx::showSettingsDialog() {}

void CJt65TxRx::installControls(QMainWindow *pHost, bool bTx)
{
    // The tool bar may have been destroyed with an earlier status bar; the stale pointer must go
    // before it is used below.
    if (m_pRxControls && !m_toolBar)
        m_pRxControls = nullptr;
    QWidget *w = bTx && m_pTxControls ? m_pTxControls : m_pRxControls;
    if (pHost && w)
        pHost->statusBar()->addWidget(w, 0);
}

void CJt65TxRx::removeControls(QMainWindow *pHost, bool bTx)
{
    if (m_pRxControls && !m_toolBar)
        m_pRxControls = nullptr; // destroyed with the host's status bar
    // The transmit controls are chosen only when asked for and present; otherwise the receive
    // controls are taken. A pointer to the member is kept so that the same member can be cleared
    // after the delete.
    QWidget **slot = bTx && m_pTxControls ? &m_pTxControls : m_pRxControls ? &m_pRxControls : nullptr;
    if (!slot)
        return;
    // QStatusBar::removeWidget only hides the widget and takes it out of the bar, so it still has
    // to be deleted here.
    if (pHost && pHost->statusBar())
        pHost->statusBar()->removeWidget(*slot);
    // The panel holds its own pointer to this tool bar and must lose it before the delete.
    if (m_pPanel && *slot == m_pPanel->m_pToolBar)
        m_pPanel->m_pToolBar = nullptr;
    delete *slot;
    *slot = nullptr;
}

void CJt65TxRx::refreshControls()
{
    // The frequency is read when a waveform is built, so a change applies to the next message and
    // not to one already being read.
    m_pTx->setTxFrequency(m_dTxFrequency);
    qCDebug(lcJt65) << "##### CJt65TxRx::refreshControls ######"
                    << "; rxFq" << m_dRxFrequency << "; txFq" << m_dTxFrequency;
}

void CJt65TxRx::addRxSamples(const short *samples, int count)
{
    if (!samples || count <= 0)
        return;
    m_pCollector->addSamples(samples, count);
}

int CJt65TxRx::fillSoundBuffer(short *buffer, int count)
{
    if (!buffer || count <= 0)
        return 0;
    bool finished = false;
    // The answer is a flag and not a sample count. The block that reaches the end still gives 1; a
    // read of an empty transmitter gives 0.
    return m_pTx->readSamples(buffer, count, &finished) > 0 ? 1 : 0;
}

void CJt65TxRx::slotRxFqChanged(double hz)
{
    qCDebug(lcJt65) << "CJt65TxRx::slotRxFqChanged" << hz;
    m_fRxFreq = float(hz);
    // Receive and transmit frequency move together, both rounded to float precision.
    m_dTxFrequency = m_dRxFrequency = double(m_fRxFreq);
    refreshControls();
}

void CJt65TxRx::slotTxFqChanged(double hz)
{
    qCDebug(lcJt65) << "CJt65TxRx::slotTxFqChanged:" << hz;
    m_dTxFrequency = hz;
    m_fRxFreq = float(m_iFrequencyOffset + hz);
    refreshControls();
}

void CJt65TxRx::slotFqChanged(CKovMode *mode, double rx, double tx)
{
    qCDebug(lcJt65) << "CJt65TxRx::slotFqChanged:" << rx << "; tx:" << tx;
    // The signal names the mode it is meant for; for another mode nothing changes.
    if (mode != this)
        return;
    qCDebug(lcJt65) << "CJt65TxRx::slotFqChanged:" << rx << "; tx:" << tx;
    m_dTxFrequency = tx;
    m_dRxFrequency = rx;
    refreshControls();
}

void CJt65TxRx::onRxFqFixed(bool v)
{
    m_bRxLocked = v;
}

void CJt65TxRx::onTxFqFixed(bool v)
{
    m_bTxLocked = v;
}

void CJt65TxRx::onAFC(bool state)
{
    // AFC is switched in all profiles here, whereas command 51 changes only the active one.
    for (SJt65Profile &p : m_profiles)
        p.m_bUseAfc = state;
}

void CJt65TxRx::slotRxFqFixed(QObject *sender, bool state)
{
    if (sender == this)
        onRxFqFixed(state);
}

void CJt65TxRx::slotTxFqFixed(QObject *sender, bool state)
{
    if (sender == this)
        onTxFqFixed(state);
}

void CJt65TxRx::slotOnAFC(QObject *sender, bool state)
{
    if (sender == this)
        onAFC(state);
}

void CJt65TxRx::slotBtClose()
{
    emit close();
}

void CJt65TxRx::slotSendStop(bool v)
{
    if (v)
        emit startAudioOut();
    else
        emit stopAudioOut();
}

void CJt65TxRx::slotShowTxWnd()
{
    emit signalShowTxWnd();
}

intptr_t CJt65TxRx::modeCommand(int type, intptr_t a, int b, int c)
{
    const quint32 ua = quint32(quintptr(a));
    intptr_t result = 0;
    // These two skip the base class, so its answer cannot take the place of the profile's
    // m_iExtra.
    if (type == 150 || type == 151) {
        profileCommand(type, ua, a, &result);
        return result;
    }
    // Commands 0 and 114 carry a pointer in a: pass it whole.
    const qint64 base =
        CKovMode::onCommand(quint64(quint32(type)), quint64(quintptr(a)), quint64(quint32(b)), quint64(quint32(c)));
    // A non-zero answer from the base class ends the command. For 0, 1 and 114 the full 64 bits
    // count; for the others only the low 32 bits do, so a base answer of 0x100000000 counts as 0
    // there and the command goes on below.
    if (type == 0 || type == 1 || type == 114) {
        if (base != 0)
            return intptr_t(base);
    } else if (quint32(base) != 0) {
        return intptr_t(quint32(base));
    }
    switch (type) {
    // These numbers are acknowledged with 1 and change nothing here.
    case 2:
    case 4:
    case 6:
    case 8:
    case 25:
    case 43:
    case 44:
    case 46:
    case 50:
    case 53:
    case 56:
    case 59:
    case 72:
    case 76:
    case 86:
    case 87:
        return 1;
    case 7:
        showSettingsDialog();
        return 1;
    case 54:
        m_bTxLocked = ua != 0;
        return 1;
    case 55:
        if (m_bTxLocked)
            return 1;
        return forwardCode(135) != 0 ? 1 : 0;
    case 57:
        m_bRxLocked = ua != 0;
        return 1;
    case 58:
        return m_bRxLocked ? 1 : 0;
    case 64:
        // With the transmit frequency locked the request is ignored, yet still answered with 1.
        if (!m_bTxLocked) {
            m_fRxFreq = float(m_iFrequencyOffset + double(ua));
            refreshControls();
        }
        return 1;
    case 66:
        // Code 139 is asked for only when code 135 gives a non-zero answer.
        return forwardCode(135) != 0 ? intptr_t(forwardCode(139)) : 0;
    case 67:
    case 70:
        m_fRxFreq = float(ua);
        return 1;
    case 68:
        // The fraction is cut: 1000.5 Hz gives 1000 here and 10005 from command 69, which counts
        // in tenths.
        return intptr_t(truncUnsigned(m_fRxFreq));
    case 69:
        return intptr_t(truncUnsigned(m_fRxFreq * 10.0f));
    case 93:
        return 200;
    case 135:
        return intptr_t(forwardCode(135));
    default:
        break;
    }
    // Numbers handled in the switch above never get here. One that the profiles do not know either
    // is answered with 0.
    if (profileCommand(type, ua, a, &result))
        return result;
    return 0;
}

} // namespace jt65

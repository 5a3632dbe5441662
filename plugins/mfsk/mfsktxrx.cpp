/*
 * Runs MFSK16 as a mode plug-in: it holds the settings, answers the host's numbered commands,
 * fills two tool bars and switches transmission. A changed setting reaches the modem through
 * retune, which copies the settings into one block that the sample threads take at their next
 * call. In the other direction the modem calls back from those threads for text, pictures and
 * reports; what must alter settings is queued to the GUI thread. A timer refreshes the widgets
 * while m_bChanged is set. Where a change needs a modem reset, it is requested after retune so
 * that it works on the new values.
 */
#include "plugins/mfsk/mfsktxrx.h"

#include "plugins/mfsk/dlgmfsksettings.h"
#include "plugins/modeui/modecontrols.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

// Q_INIT_RESOURCE must stand outside any namespace; mfsk_ui is a static
// library, so its pictures are linked in only through this reference.
static void registerMfskResources()
{
    Q_INIT_RESOURCE(mfsk);
}

namespace {
// Commands hand out the addresses of these arrays as integers, so they need static storage: the
// caller reads them after onCommand has returned.
const char kMfskName[] = "MFSK";
const char kMfskSubMode[] = "16";
} // namespace

// m_modem is declared last, so it is built after the picture members its callbacks use and
// destroyed before them. Its own constructor talks to a default host; the first tuning and resets
// this object sees are the ones made near the end of this body.
CMfskTxRx::CMfskTxRx(QObject *pHost) : CKovMode(pHost), m_modem(this)
{
    setObjectName(QStringLiteral("MFSK"));
    m_pHostWindow = qobject_cast<QWidget *>(pHost);
    m_dTxFrequency = 1000.0;
    m_dRxFrequency = 1000.0;
    m_bTxLocked = false;
    m_bRxLocked = false;
    registerMfskResources();
    m_iconGreen = QIcon(QStringLiteral(":/res/16x16/bullet_ball_green.png"));
    m_iconGrey = QIcon(QStringLiteral(":/res/16x16/bullet_ball_grey.png"));
    m_iconRed = QIcon(QStringLiteral(":/res/16x16/bullet_ball_red.png"));
    m_iconLock = QIcon(QStringLiteral(":/res/16x16/lock.png"));
    m_iconUnlock = QIcon(QStringLiteral(":/res/16x16/unlock.png"));
    m_iconMagnetGrey = QIcon(QStringLiteral(":/res/32x32/magnet_grey.png"));
    m_iconMagnetPink = QIcon(QStringLiteral(":/res/32x32/magnet_pink.png"));
    createToolBars();
    // The order matters: retune only stores the settings, applyPending takes them in this thread,
    // and the resets then read them, for instance the start idle count. The picture receiver must
    // exist by now, or setupPictureRx would skip its set-up.
    retune();
    m_modem.applyPending();
    m_modem.resetTransmitter();
    m_modem.resetReceiver();
    m_iRxSampleCount = 0;
    m_iTimer = startTimer(100, Qt::CoarseTimer);
    // Starts raised, so the first timer tick fills the widgets from the settings.
    m_bChanged = true;
}

CMfskTxRx::~CMfskTxRx()
{
    if (m_iTimer)
        killTimer(m_iTimer);
    // A bar still in a status bar belongs to it; a loose one goes with us.
    for (QToolBar *pBar : {m_pRxBar.data(), m_pTxBar.data()}) {
        // The QPointer reads null if a window has already deleted the bar, so a bar is not deleted
        // twice.
        if (pBar && !pBar->parent())
            delete pBar;
    }
    delete m_pZoom.data(); // and the picture receiver, its child
}

// Both bars are built without a parent. The widgets are held through QPointer because a window
// that is destroyed takes an installed bar and its contents along, which is why timerEvent tests
// them for null.
void CMfskTxRx::createToolBars()
{
    m_pZoom = new CZoomDlg(m_pHostWindow);
    m_pPicRx = new CPicRx(m_pZoom);
    m_pRxBar = new QToolBar;
    m_pRxBar->addWidget(new QLabel(QStringLiteral(" Rx:")));
    m_pRxSpin = modeui::toolFrequencyBox(tr("RX frequency"), 64);
    m_pRxBar->addWidget(m_pRxSpin);
    connect(m_pRxSpin, SIGNAL(valueChanged(double)), this, SLOT(slotSpinboxRxFqChanged(double)));
    m_pRxLock = modeui::iconButton(nullptr, m_iconUnlock, tr("Fixed RX frequency"));
    m_pRxLock->setCheckable(true);
    m_pRxBar->addWidget(m_pRxLock);
    connect(m_pRxLock, &QToolButton::clicked, this, &CMfskTxRx::onRxFqFixed);
    m_pSnap = modeui::iconButton(nullptr, m_iconMagnetGrey, tr("Use snap"));
    m_pRxBar->addWidget(m_pSnap);
    connect(m_pSnap, &QToolButton::clicked, this, &CMfskTxRx::onSnap);

    m_pTxBar = new QToolBar;
    m_pTxBar->addWidget(new QLabel(QStringLiteral(" Tx:")));
    m_pTxSpin = modeui::toolFrequencyBox(tr("TX frequency"), 64);
    m_pTxBar->addWidget(m_pTxSpin);
    connect(m_pTxSpin, SIGNAL(valueChanged(double)), this, SLOT(slotSpinboxTxFqChanged(double)));
    m_pTxLock = modeui::iconButton(nullptr, m_iconUnlock, tr("Fixed TX frequency"));
    m_pTxBar->addWidget(m_pTxLock);
    connect(m_pTxLock, &QToolButton::clicked, this, &CMfskTxRx::onTxFqFixed);
    m_pSend = modeui::sendButton(tr("Send"), m_iconGreen);
    m_pTxBar->addWidget(m_pSend);
    connect(m_pSend, &QToolButton::clicked, this, &CMfskTxRx::slotSendStop);

    m_pRxControls = m_pRxBar;
    m_pTxControls = m_pTxBar;
}

// Sends a full copy, not a difference. A method that changes a member used here must call this
// afterwards, or the modem goes on with the old value.
void CMfskTxRx::retune()
{
    MfskModemParams p;
    p.dRxFrequency = m_dRxFrequency;
    // With shift transmit on, the tones go out at the shift frequency while m_dTxFrequency keeps
    // the value shown in the tool bar.
    p.dTxFrequency = m_bShiftTxEnabled ? m_dShiftTxOptimalAudioFq : m_dTxFrequency;
    p.dRxRate = m_dRxSampleRate;
    p.dTxRate = m_dTxSampleRate;
    p.bInverted = effectiveInversion();
    p.bUseAfc = m_bUseAfc;
    p.bUseSnap = m_bUseSnap;
    p.bUseSquelch = m_bUseSquelch;
    p.iSqThresh = m_iSqThresh;
    p.iStartIdleCharCount = m_iStartIdleCharCount;
    p.bRxLocked = m_bRxLocked;
    p.bTxLocked = m_bTxLocked;
    p.iTxShift = m_iFrequencyOffset;
    // While this is false getTxSamples delivers nothing; while it is true the receiver makes no
    // AFC corrections and leaves its signal detector alone.
    p.bTransmitting = m_bTxOn;
    m_modem.setParams(p);
}

// ------------------------------------------------------------ audio

int CMfskTxRx::getTxSamples(short *pBuffer, int iCount)
{
    return m_modem.getTxSamples(pBuffer, iCount);
}

int CMfskTxRx::processRxSamples(short *pBuffer, int iCount)
{
    m_iRxSampleCount += iCount;
    return m_modem.processRxSamples(pBuffer, iCount);
}

void CMfskTxRx::getTxData(uint32_t &data, uint32_t &command)
{
    // The slot fills two local variables of the modem through these pointers, so it must run
    // inside the emit, as a direct connection; a queued one would write after they are gone. With
    // no slot both stay 0, which the modem sends as idle.
    emit signalGetData(&data, &command);
}

// The idle units after the text are out (audio output thread): the switch
// and the host's signals follow in the GUI thread, which owns the settings.
void CMfskTxRx::stopTransmit()
{
    QMetaObject::invokeMethod(
        this, [this]() { setTxOn(false, true); }, Qt::QueuedConnection);
}

void CMfskTxRx::charReceived(int c)
{
    // The cast keeps codes 128 to 255 positive, so they become U+0080 to U+00FF.
    emit signalCharReceived(QChar(uchar(c)));
}

void CMfskTxRx::setupPictureTx(double centre, double rate, bool inverted)
{
    m_picTx.setup(0, int(centre), rate, inverted);
}

// The picture to send is the one the next command target names (audio
// output thread, as the rest of the transmitter).
bool CMfskTxRx::loadTxPicture()
{
    // The answer is the address of a QString carried in an integer, or 0 for no picture. The null
    // test below comes before the dereference, and the preset text then gives the reason for the
    // refusal.
    const qint64 answer = CKovCmdTarget::forwardCommand(153, 0, 0, 0);
    const auto *pName = reinterpret_cast<const QString *>(answer);
    QString why = QStringLiteral("MFSK picture refused: no picture named");
    if (pName && m_picTx.load(*pName, &why))
        return true;
    qWarning().noquote() << why;
    // On false the modem reports the failure and carries on with text instead of starting a
    // picture header.
    return false;
}

// A 0 from here ends the header; the modem then sends 3.5 seconds of idle before the pixels.
int CMfskTxRx::nextPictureHeaderChar()
{
    return m_picTx.nextHeaderChar();
}

// The modem lends its tone phase, so the pixels continue the wave where the text stopped and the
// text resumes from the phase left here. A result below count tells the modem that the picture is
// finished.
int CMfskTxRx::fillPictureSamples(short *buffer, int count, uint16_t *phase)
{
    return m_picTx.generate(buffer, count, phase);
}

// A set-up clears a header being collected: the frequency control moves
// the receive frequency a little all the time, so only a change of the
// whole-hertz centre, the rate or the inversion sets the receiver up anew.
void CMfskTxRx::setupPictureRx(double centre, double rate, bool inverted)
{
    // Moving from 1000.2 to 1000.9 Hz is ignored because both truncate to 1000, while 999.9 sets
    // up again. The centre starts at -1, so the first real one gets through.
    if (!m_pPicRx || (int(centre) == m_iPicRxCentre && rate == m_dPicRxRate && inverted == m_bPicRxInverted))
        return;
    m_iPicRxCentre = int(centre);
    m_dPicRxRate = rate;
    m_bPicRxInverted = inverted;
    m_pPicRx->setup(0, m_iPicRxCentre, rate, inverted);
}

// True switches the modem to picture reception: the samples that follow go to takePictureSamples
// instead of the text decoder.
bool CMfskTxRx::pictureHeaderChar(int c)
{
    return m_pPicRx && m_pPicRx->feedChar(uchar(c));
}

// Fewer samples used than offered ends the picture, and the modem decodes the rest of the block as
// text. Without a receiver the 0 gives the text decoder its samples back at once.
int CMfskTxRx::takePictureSamples(const short *samples, int count)
{
    return m_pPicRx ? m_pPicRx->process(samples, count) : 0;
}

void CMfskTxRx::resetPictureRx()
{
    if (m_pPicRx)
        m_pPicRx->reset();
}

void CMfskTxRx::stopAutoCQ()
{
    emit signalStopAutoCQ();
}

void CMfskTxRx::forwardCommand(int code, int64_t a, int64_t b)
{
    // Signed values travel as their two's-complement bits, so a negative AFC report can be cast
    // back by the receiver of the command.
    CKovCmdTarget::forwardCommand(quint64(code), quint64(a), quint64(b), 0);
}

void CMfskTxRx::frequenciesMoved(double rx, double tx, bool snap)
{
    QMetaObject::invokeMethod(
        this,
        [this, rx, tx, snap]() {
            if (snap) {
                // A snap uses the setters without force, so a locked frequency stays where it is.
                // Both sides get rx.
                setRxFrequency(rx, false);
                setTxFrequency(rx, false);
                return;
            }
            // An AFC move is stored without retune: the modem already receives on this frequency,
            // and handing the older copy back could undo a later correction. The modem's transmit
            // half gets the new value at the next retune, which switching transmission on
            // performs.
            m_dRxFrequency = rx;
            // Tested again here because the lock may have changed while the call was queued.
            if (!m_bTxLocked)
                m_dTxFrequency = tx;
            m_bChanged = true;
        },
        Qt::QueuedConnection);
}

// ------------------------------------------------------------ setters

void CMfskTxRx::setTxSampleRate(double dRate)
{
    // The modem divides by the rate, so zero or less is ignored and the old rate stays.
    if (dRate <= 0.0)
        return;
    m_dTxSampleRate = dRate;
    retune();
    m_modem.requestReset(CMfskModem::ResetTx);
}

void CMfskTxRx::setRxSampleRate(double dRate)
{
    if (dRate <= 0.0)
        return;
    m_dRxSampleRate = dRate;
    retune();
    m_modem.requestReset(CMfskModem::ResetRx);
}

// The lock holds back the spin box, a snap and command 64, which all pass bForce as false.
void CMfskTxRx::setTxFrequency(double dHz, bool bForce)
{
    if (m_bTxLocked && !bForce)
        return;
    m_dTxFrequency = dHz;
    retune();
    m_bChanged = true;
}

void CMfskTxRx::setRxFrequency(double dHz, bool bForce)
{
    // An unchanged value also ends here, so it raises no signalModeChanged.
    if ((m_bRxLocked && !bForce) || dHz == m_dRxFrequency)
        return;
    m_dRxFrequency = dHz;
    retune();
    m_bChanged = true;
    emit signalModeChanged(this);
}

// Switching on while already on resets nothing, but switching off runs its steps even when already
// off. With bNotify the signals go out in either case, after the modem has been given the new
// state.
void CMfskTxRx::setTxOn(bool bOn, bool bNotify)
{
    if (bOn && !m_bTxOn) {
        // Must be set before retune, which copies it into the parameters.
        m_bTxOn = true;
        retune();
        m_modem.requestReset(CMfskModem::ResetTx | CMfskModem::ResetRx);
    } else if (!bOn) {
        if (m_modem.takeEndedByKind4())
            CKovCmdTarget::forwardCommand(45, 0, 0, 0);
        m_iRxSampleCount = 0;
        m_bTxOn = false;
        retune();
        // The receiver was already reset at the start of transmission, so a stop clears just its
        // sample count; the signal detector then waits two seconds again.
        m_modem.requestReset(CMfskModem::ResetRxCount);
    }
    m_bChanged = true;
    if (bNotify) {
        emit signalPTTChanged(this, bOn);
        emit signalTxChanged(this, bOn);
    }
}

// ------------------------------------------------------------ tool bars

void CMfskTxRx::installControls(QMainWindow *pHost, bool bTx)
{
    modeui::installBar(pHost, bTx ? m_pTxBar.data() : m_pRxBar.data());
}

void CMfskTxRx::removeControls(QMainWindow *pHost, bool bTx)
{
    const bool bTxBar = bTx && m_pTxBar;
    if (!modeui::removeBar(pHost, bTxBar ? m_pTxBar : m_pRxBar))
        return;
    if (bTxBar)
        m_pTxControls = nullptr;
    else
        m_pRxControls = nullptr;
}

void CMfskTxRx::timerEvent(QTimerEvent *pEvent)
{
    if (pEvent->timerId() != m_iTimer || !m_bChanged)
        return;
    // Setters only raise the flag, so a run of AFC moves between two ticks costs one refresh.
    m_bChanged = false;
    // A box with the focus is left alone, so a value being typed is not overwritten.
    if (m_pRxSpin && !m_pRxSpin->hasFocus()) {
        // Without the blocker setValue would call slotSpinboxRxFqChanged, and the value as rounded
        // by the box would replace the exact frequency.
        const QSignalBlocker block(m_pRxSpin);
        m_pRxSpin->setValue(m_dRxFrequency);
    }
    modeui::showLock(m_pRxSpin, m_pRxLock, m_bRxLocked, m_iconLock, m_iconUnlock);
    if (m_pTxSpin && !m_pTxSpin->hasFocus()) {
        const QSignalBlocker block(m_pTxSpin);
        m_pTxSpin->setValue(m_dTxFrequency);
    }
    modeui::showLock(m_pTxSpin, m_pTxLock, m_bTxLocked, m_iconLock, m_iconUnlock);
    if (m_pSnap)
        m_pSnap->setIcon(m_bUseSnap ? m_iconMagnetPink : m_iconMagnetGrey);
    if (m_pSend) {
        m_pSend->setText(m_bTxOn ? tr("Stop") : tr("Send"));
        m_pSend->setIcon(m_bTxOn ? m_iconRed : m_iconGrey);
    }
}

void CMfskTxRx::slotSpinboxRxFqChanged(double dValue)
{
    setRxFrequency(dValue, false);
}

void CMfskTxRx::slotSpinboxTxFqChanged(double dValue)
{
    setTxFrequency(dValue, false);
}

void CMfskTxRx::onRxFqFixed()
{
    // The lock counts in the modem too: with it set, the snap search is skipped.
    setRxLocked(!m_bRxLocked);
    retune();
}

void CMfskTxRx::onTxFqFixed()
{
    setTxLocked(!m_bTxLocked);
    retune();
}

void CMfskTxRx::onSnap()
{
    m_bUseSnap = !m_bUseSnap;
    retune();
    m_bChanged = true;
}

// The bars have no AFC widget, so m_bChanged is not raised.
void CMfskTxRx::onAFC()
{
    m_bUseAfc = !m_bUseAfc;
    retune();
}

void CMfskTxRx::slotSendStop()
{
    // The button stops at once, without trailing idle units; the stop after the end of the text
    // comes through stopTransmit instead.
    setTxOn(!m_bTxOn, true);
}

// ------------------------------------------------------------ dialog, keys

void CMfskTxRx::showSettingsDialog()
{
    // The dialog works on copies, so cancelling changes nothing. Accepted frequencies are written
    // straight to the members and are not held back by the locks.
    CDlgMfskSettings dlg(m_pHostWindow);
    dlg.m_bUseAfc = m_bUseAfc;
    dlg.m_bUseInv = m_bUseInv;
    dlg.m_bUseSquelch = m_bUseSquelch;
    dlg.m_dRxFrequency = m_dRxFrequency;
    dlg.m_dTxFrequency = m_dTxFrequency;
    dlg.m_iSqThresh = m_iSqThresh;
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_bUseAfc = dlg.m_bUseAfc;
    m_bUseInv = dlg.m_bUseInv;
    m_bUseSquelch = dlg.m_bUseSquelch;
    m_dRxFrequency = dlg.m_dRxFrequency;
    m_dTxFrequency = dlg.m_dTxFrequency;
    m_iSqThresh = dlg.m_iSqThresh;
    retune();
    m_bChanged = true;
    emit signalModeChanged(this);
}

// The current value serves as the default for each key, so a missing key or one of the wrong type
// leaves that setting as it is.
void CMfskTxRx::loadSettings(const QJsonObject &jo)
{
    m_dTxFrequency = jo.value(QStringLiteral("TxCarrierFrequency")).toDouble(m_dTxFrequency);
    m_bTxLocked = jo.value(QStringLiteral("TxCarrierFrequencyLocked")).toBool(m_bTxLocked);
    m_dRxFrequency = jo.value(QStringLiteral("RxCarrierFrequency")).toDouble(m_dRxFrequency);
    m_bRxLocked = jo.value(QStringLiteral("RxCarrierFrequencyLocked")).toBool(m_bRxLocked);
    m_bUseAfc = jo.value(QStringLiteral("m_bUseAfc")).toBool(m_bUseAfc);
    m_bUseInv = jo.value(QStringLiteral("m_bUseInv")).toBool(m_bUseInv);
    m_bUseSnap = jo.value(QStringLiteral("m_bUseSnap")).toBool(m_bUseSnap);
    m_bUseSquelch = jo.value(QStringLiteral("m_bUseSquelch")).toBool(m_bUseSquelch);
    const int iThresh = jo.value(QStringLiteral("m_iSqThresh")).toInt(m_iSqThresh);
    // The range matches the level scale of the squelch: 0 never opens it, and 31 opens it for
    // levels 0 to 30.
    if (iThresh >= 0 && iThresh <= 31)
        m_iSqThresh = iThresh;
    else
        qWarning() << "MFSK: m_iSqThresh" << iThresh << "is outside 0..31; keeping" << m_iSqThresh;
    m_iStartIdleCharCount = jo.value(QStringLiteral("m_iStartIdleCharCount")).toInt(m_iStartIdleCharCount);
    retune();
    m_bChanged = true;
}

void CMfskTxRx::saveSettings(QJsonObject &jo)
{
    jo.insert(QStringLiteral("Name"), QStringLiteral("MFSK"));
    jo.insert(QStringLiteral("TxCarrierFrequency"), m_dTxFrequency);
    jo.insert(QStringLiteral("TxCarrierFrequencyLocked"), m_bTxLocked);
    jo.insert(QStringLiteral("RxCarrierFrequency"), m_dRxFrequency);
    jo.insert(QStringLiteral("RxCarrierFrequencyLocked"), m_bRxLocked);
    jo.insert(QStringLiteral("m_bUseAfc"), m_bUseAfc);
    jo.insert(QStringLiteral("m_bUseInv"), m_bUseInv);
    jo.insert(QStringLiteral("m_bUseSnap"), m_bUseSnap);
    jo.insert(QStringLiteral("m_bUseSquelch"), m_bUseSquelch);
    jo.insert(QStringLiteral("m_iSqThresh"), m_iSqThresh);
    jo.insert(QStringLiteral("m_iStartIdleCharCount"), m_iStartIdleCharCount);
}

// ------------------------------------------------------------ commands

qint64 CMfskTxRx::onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    // The base class goes first, and an answer other than 0 from it is final. The flag set by
    // SetFlag lives there but enters effectiveInversion, so retune has to run before that early
    // return.
    const qint64 iBase = CKovMode::onCommand(uCommand, uP1, uP2, uP3);
    if (uCommand == KovModeCmd::SetFlag)
        retune(); // the flag takes part in the tone order
    if (iBase != 0)
        return iBase;
    const bool bOn = uP1 != 0;
    // The level is a sum over 16 decoder steps, which the division brings to 0..31, low meaning a
    // good signal.
    const int iLevel = m_modem.level() / 32768;
    switch (uCommand) {
    case 4:
    case 5:
    case 6:
    case 8:
    case 25:
    case 46:
    case 50:
    case 53:
    case 56:
    case 59:
    case 76:
    case 86:
    case 87:
    case 152:
    case 43:
    case 44:
        return 1;
    case 7:
        showSettingsDialog();
        return 1;
    case 23:
    case 24:
        return qint64(reinterpret_cast<quintptr>(kMfskName));
    case 27:
        m_modem.requestReset(CMfskModem::ResetTx | CMfskModem::ResetRx);
        return 1;
    case 47:
        m_bUseSnap = bOn;
        retune();
        return 1;
    case 48:
        return m_bUseSnap;
    case 51:
        m_bUseAfc = bOn;
        retune();
        return 1;
    case 52:
        return m_bUseAfc;
    case 54:
        m_bTxLocked = bOn;
        // Unlocking brings the transmitter back to the receiver by the modem's own AFC rule: with
        // 1000.7 Hz and an offset of 200 it becomes 1200.
        if (!bOn)
            m_dTxFrequency = std::floor(m_dRxFrequency) + m_iFrequencyOffset;
        retune();
        m_bChanged = true;
        return 1;
    case 55:
        return m_bTxLocked;
    case 57:
        m_bRxLocked = bOn;
        retune();
        m_bChanged = true;
        return 1;
    case 58:
        return m_bRxLocked;
    case 60:
        m_bUseInv = bOn;
        retune();
        return 1;
    case 61:
        return m_bUseInv;
    case 64:
        setTxFrequency(double(uP1), false);
        return 1;
    case 65:
        m_dTxFrequency = double(qint64(uP1)) + m_iFrequencyOffset;
        retune();
        return 1;
    // Takes the offset off again, the reverse of command 65: with an offset of 200, setting 1000
    // stores 1200 and reads back 1000.
    case 66:
    case 71:
        return qint64(quint64(m_dTxFrequency - m_iFrequencyOffset));
    case 67:
        if (!m_bRxLocked) {
            m_dRxFrequency = double(uP1);
            retune();
            m_bChanged = true;
            emit signalModeChanged(this);
        }
        return 1;
    case 68:
        return qint64(quint32(m_dRxFrequency));
    // Tenths of a hertz, cut off: 1000.26 gives 10002.
    case 69:
        return qint64(quint32(m_dRxFrequency * 10.0));
    case 70:
        if (!m_bTxLocked)
            m_dTxFrequency = double(qint64(uP1)) + m_iFrequencyOffset;
        m_dRxFrequency = double(float(qint64(uP1)));
        retune();
        return 1;
    case 77:
        m_bUseSquelch = bOn;
        retune();
        return 1;
    case 78:
        return m_bUseSquelch;
    case 79:
        return 31 - iLevel;
    case 80:
        m_iSqThresh = int(qint64(uP1));
        retune();
        return 1;
    case 81:
        return m_iSqThresh;
    // The same test as the modem's squelchOpen: threshold 15 and level 3 give 28 > 16, so 1.
    case 82:
        return 31 - iLevel > 31 - m_iSqThresh ? 1 : 0;
    case 132:
        return qint64(reinterpret_cast<quintptr>(kMfskSubMode));
    case 149:
        return 8;
    default:
        return 0;
    }
}

/*
 * Plays voice files as the transmit signal; received audio is left as it is. File names are
 * collected from the transmit text or come in through setParameter, a loader thread reads the
 * file, and getTxSamples takes over the finished clip and plays it block by block. m_lock guards
 * the state that the GUI, audio and loader threads share; it is not recursive, so it must be
 * released before setTxOn is called. Every switch-off raises m_uGeneration, and a clip or load
 * that carries an older number is discarded. A timer brings the tool bars up to date on the GUI
 * thread.
 */
#include "plugins/ssb/ssbtxrx.h"

#include "plugins/modeui/modecontrols.h"
#include "plugins/ssb/ssbvoice.h"

#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSsb, "kova.ssb")

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerSsbResources()
{
    Q_INIT_RESOURCE(ssb);
}

namespace {

// The spin boxes' range: 0 to 2^63.
constexpr double kSpinMaximum = 9.223372036854776e18;

QDoubleSpinBox *ssbSpin(QWidget *pParent, const QString &stTip)
{
    auto *pSpin = new QDoubleSpinBox(pParent);
    pSpin->setToolTip(stTip);
    pSpin->setRange(0.0, kSpinMaximum);
    pSpin->setDecimals(0);
    // Without this cap the size hint would make room for the many digits of the maximum.
    pSpin->setMaximumWidth(64);
    return pSpin;
}

} // namespace

CSSBTxRx::CSSBTxRx(QObject *pParent) : CKovMode(pParent)
{
    // Must come before the icons, whose paths resolve only once the resources are registered.
    registerSsbResources();
    m_iconGrey = QIcon(QStringLiteral(":/res/16x16/bullet_ball_grey.png"));
    m_iconRed = QIcon(QStringLiteral(":/res/16x16/bullet_ball_red.png"));
    m_iconLock = QIcon(QStringLiteral(":/res/16x16/lock.png"));
    m_iconUnlock = QIcon(QStringLiteral(":/res/16x16/unlock.png"));
    m_dRxFrequency = 1000.0;
    buildToolBars();
    m_iTimer = startTimer(100, Qt::CoarseTimer);
    // Makes the first timer tick set up the lock and send buttons.
    m_bChanged = true;
    // Started last, because the loop uses the lock, the flags and the sample rate as soon as it
    // runs.
    m_loader = std::thread([this]() { loaderLoop(); });
}

CSSBTxRx::~CSSBTxRx()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock, so that the loader cannot miss the wake-up between testing the flag
        // and going to sleep.
        m_bQuit = true;
    }
    m_wake.notify_all();
    // The loader uses members of this object, so it must have ended before they are destroyed. A
    // file being read is finished first.
    if (m_loader.joinable())
        m_loader.join();
    if (m_iTimer)
        killTimer(m_iTimer);
    // A tool bar still in a status bar belongs to it; one never installed
    // is the mode's own.
    for (QToolBar *pBar : {m_pRxBar.data(), m_pTxBar.data()}) {
        if (pBar && !pBar->parent())
            delete pBar;
    }
    qCInfo(lcSsb) << "CSSBTxRx::~CSSBTxRx()";
}

void CSSBTxRx::buildToolBars()
{
    m_pRxBar = new QToolBar;
    m_pRxSpin = ssbSpin(m_pRxBar, tr("RX frequency"));
    m_pRxBar->addWidget(m_pRxSpin);
    m_pRxLockButton = modeui::iconButton(m_pRxBar, m_iconUnlock, tr("Lock/unlock RX frequency"));
    m_pRxLockButton->setCheckable(true);
    m_pRxBar->addWidget(m_pRxLockButton);
    connect(m_pRxSpin, SIGNAL(valueChanged(double)), this, SLOT(slotSpinboxRxFqChanged(double)));
    // clicked hands over the new checked state, so a pressed button means locked. Unlike toggled,
    // it is not emitted when code sets the state, so a refresh of the button does not come back as
    // a user action.
    connect(m_pRxLockButton, &QToolButton::clicked, this, &CSSBTxRx::onRxFqFixed);
    m_pRxControls = m_pRxBar;

    m_pTxBar = new QToolBar;
    m_pTxSpin = ssbSpin(m_pTxBar, tr("TX frequency"));
    m_pTxBar->addWidget(m_pTxSpin);
    m_pTxLockButton = modeui::iconButton(m_pTxBar, m_iconUnlock, tr("Lock/unlock TX frequency"));
    m_pTxLockButton->setCheckable(true);
    m_pTxBar->addWidget(m_pTxLockButton);
    m_pSendButton = new QToolButton(m_pTxBar);
    m_pSendButton->setCheckable(true);
    m_pSendButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pSendButton->setText(tr("Send"));
    m_pSendButton->setIcon(m_iconGrey);
    m_pTxBar->addWidget(m_pSendButton);
    connect(m_pTxSpin, SIGNAL(valueChanged(double)), this, SLOT(slotSpinboxTxFqChanged(double)));
    connect(m_pTxLockButton, &QToolButton::clicked, this, &CSSBTxRx::onTxFqFixed);
    connect(m_pSendButton, &QToolButton::clicked, this, &CSSBTxRx::slotSendStop);
    m_pTxControls = m_pTxBar;
}

// ---------------------------------------------------------------- loader

void CSSBTxRx::requestLoadLocked(const QString &stName, bool bAutoStop)
{
    // The caller must hold m_lock. There is one slot for requests: a new name replaces one that
    // the loader has not taken up yet. The generation is noted here, at the time of asking, so
    // that a later switch-off makes the result void.
    m_stLoadName = stName;
    m_bLoadAutoStop = bAutoStop;
    m_uLoadGeneration = m_uGeneration;
    m_bLoadPending = true;
    m_wake.notify_all();
}

void CSSBTxRx::loaderLoop()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        // The test guards against spurious wake-ups and against a request that setTxOn has
        // withdrawn in the meantime. Quitting goes before a pending load.
        m_wake.wait(guard, [this]() { return m_bQuit || m_bLoadPending; });
        if (m_bQuit)
            return;
        const QString stName = m_stLoadName;
        const bool bAutoStop = m_bLoadAutoStop;
        const uint64_t uGeneration = m_uLoadGeneration;
        const double dRate = m_dTxSampleRate;
        // Cleared before the lock is released: a request that arrives during the load sets it
        // again and gets a pass of its own.
        m_bLoadPending = false;
        m_bLoaderBusy = true;
        // The file is read without the lock, so that the audio thread never waits for the disk.
        // Only the copies taken above are used meanwhile.
        guard.unlock();

        auto pClip = std::make_shared<std::vector<float>>();
        QString stWhy;
        const bool bLoaded = loadVoiceClip(stName, dRate, pClip.get(), &stWhy);
        if (!bLoaded)
            qCInfo(lcSsb).noquote() << QStringLiteral("Voice file \"%1\" skipped: %2").arg(stName, stWhy);

        guard.lock();
        m_bLoaderBusy = false;
        // A load asked for at generation 4 is dropped if a switch-off has raised the number to 5
        // while the file was read.
        if (bLoaded && uGeneration == m_uGeneration) {
            m_pReady = pClip;
            m_bReadyAutoStop = bAutoStop;
            m_uReadyGeneration = uGeneration;
            if (bAutoStop) {
                // Kind 13 switches on with notification from the GUI thread,
                // as its caller did.
                QMetaObject::invokeMethod(
                    this,
                    [this, uGeneration]() {
                        bool bStart = false;
                        {
                            std::lock_guard<std::mutex> g(m_lock);
                            // Checked again, because a switch-off may come between the queuing and
                            // the running of this call.
                            bStart = uGeneration == m_uGeneration;
                        }
                        if (bStart)
                            setTxOn(true, true);
                    },
                    Qt::QueuedConnection);
            }
        }
        m_idle.notify_all();
    }
}

void CSSBTxRx::waitForLoader()
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Both flags count: the pending one is cleared as soon as the load begins, so alone it would
    // report idle while the file is still being read.
    m_idle.wait(guard, [this]() { return !m_bLoadPending && !m_bLoaderBusy; });
}

// ---------------------------------------------------------------- transmit

void CSSBTxRx::collectName()
{
    // Pulls happen without the lock: the transmit window's slot runs here.
    for (int i = 0; i < kMaxCharsPerRequest; ++i) {
        QChar ch;
        uint32_t uCommand = 0;
        pullTxChar(&ch, &uCommand);
        // A space before any name ends the pulling for this block; spaces inside a name are kept.
        if (ch == QLatin1Char(' ') && m_stAccumulator.isEmpty())
            return;
        // The end command switches off but keeps the letters collected so far, and the character
        // that came with it is dropped.
        if (uCommand == 1) {
            setTxOn(false, true);
            continue;
        }
        const ushort u = ch.unicode();
        // A zero, tab or line feed ends the name. With nothing but blanks collected there is
        // nothing to load, and the next block tries again.
        if (u == 0 || u == 9 || u == 10) {
            QString stName = m_stAccumulator.trimmed();
            m_stAccumulator.clear();
            if (stName.isEmpty())
                return;
            if (stName.at(stName.size() - 1).unicode() > 255)
                stName.chop(1);
            std::lock_guard<std::mutex> guard(m_lock);
            requestLoadLocked(stName, false);
            return;
        }
        // The letters outlive this call, so a name longer than kMaxCharsPerRequest is completed in
        // later blocks.
        m_stAccumulator.append(ch);
    }
}

// Called for each block of audio; a valid buffer is filled completely, with clip samples, silence
// or both, and iCount is returned in every case.
int CSSBTxRx::getTxSamples(short *pBuffer, int iCount)
{
    if (!pBuffer || iCount <= 0)
        return iCount;
    bool bTxOn = false;
    bool bStarted = false;
    bool bWaiting = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        bTxOn = m_bTxOn;
        // A switch-off since the clip started discards it.
        if (m_pPlaying && m_uPlayingGeneration != m_uGeneration)
            m_pPlaying.reset();
        // A new clip replaces one that is still playing and starts at its first sample. A clip
        // from before the last switch-off fails the comparison and is released unplayed.
        if (m_pReady) {
            if (m_uReadyGeneration == m_uGeneration) {
                m_pPlaying = std::move(m_pReady);
                m_uPlayPos = 0;
                m_bAutoStop = m_bReadyAutoStop;
                m_uPlayingGeneration = m_uReadyGeneration;
                // A name from the text: on again (told), also after an end
                // command that came in the middle of it.
                bStarted = !m_bAutoStop;
            }
            m_pReady.reset();
        }
        // Noted under the lock for the end of the method, where no further name is pulled while a
        // load is under way.
        bWaiting = m_bLoadPending || m_bLoaderBusy;
    }
    // Done after the lock is released, since setTxOn takes it again. The local flag is set too, so
    // that the clip begins in this very block.
    if (bStarted) {
        setTxOn(true, true);
        bTxOn = true;
    }
    // A clip from setParameter may be taken over before its queued switch-on has run; it then
    // waits here at position 0 and loses no samples.
    if (!bTxOn) {
        std::fill(pBuffer, pBuffer + iCount, short(0));
        return iCount;
    }
    // No lock is needed from here on: setTxOn does not touch the playing clip but only raises the
    // generation, which the next block notices.
    if (m_pPlaying) {
        const std::vector<float> &clip = *m_pPlaying;
        int i = 0;
        for (; i < iCount && m_uPlayPos < clip.size(); ++i)
            pBuffer[i] = voiceSample(clip[m_uPlayPos++]);
        // The rest of the last block is silence: a clip of 1000 samples in blocks of 480 ends with
        // 40 samples and 440 zeros.
        std::fill(pBuffer + i, pBuffer + iCount, short(0));
        if (m_uPlayPos >= clip.size()) {
            m_pPlaying.reset();
            m_uPlayPos = 0;
            // A clip asked for by setParameter switches the transmitter off at its end. After one
            // named in the text it stays on, and the next block looks for another name.
            if (m_bAutoStop)
                setTxOn(false, true);
        }
        return iCount;
    }
    std::fill(pBuffer, pBuffer + iCount, short(0));
    if (!bWaiting)
        collectName();
    return iCount;
}

int CSSBTxRx::processRxSamples(short *, int iCount)
{
    return iCount;
}

// ---------------------------------------------------------------- state

void CSSBTxRx::setTxSampleRate(double dRate)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Read by the loader when a load begins, so a change does not affect a clip that is already
    // loaded.
    m_dTxSampleRate = dRate;
}

void CSSBTxRx::setRxSampleRate(double) {}

void CSSBTxRx::setTxFrequency(double dHz, bool bForce)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The lock holds off ordinary changes such as those of the spin box; bForce overrides it.
    if (m_bTxLocked && !bForce)
        return;
    m_dTxFrequency = dHz;
    m_bChanged = true;
}

void CSSBTxRx::setRxFrequency(double dHz, bool bForce)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bRxLocked && !bForce)
        return;
    m_dRxFrequency = dHz;
    m_bChanged = true;
}

double CSSBTxRx::txFrequency()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dTxFrequency;
}

double CSSBTxRx::rxFrequency()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dRxFrequency;
}

void CSSBTxRx::setRxLocked(bool bLocked)
{
    std::lock_guard<std::mutex> guard(m_lock);
    CKovMode::setRxLocked(bLocked);
}

void CSSBTxRx::setTxLocked(bool bLocked)
{
    std::lock_guard<std::mutex> guard(m_lock);
    CKovMode::setTxLocked(bLocked);
}

void CSSBTxRx::setTxOn(bool bOn, bool bNotify)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!bOn) {
            // The clip and any load asked for go; the audio thread lets go
            // of a playing clip at its next block.
            ++m_uGeneration;
            m_pReady.reset();
            // Withdraws a request not yet taken up. A load already running goes on and fails the
            // generation check at its end.
            m_bLoadPending = false;
        }
        m_bChanged = true;
        m_bTxOn = bOn;
    }
    // Emitted without the lock, because a directly connected slot may call back, for instance into
    // isTxOn. The slots may be reached from the audio thread, as getTxSamples and collectName call
    // this too.
    if (bNotify) {
        emit signalPTTChanged(this, bOn);
        emit signalTxChanged(this, bOn);
    }
}

bool CSSBTxRx::isTxOn()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bTxOn;
}

void CSSBTxRx::setParameter(QString stValue, int iKind)
{
    // Kind 13 carries the name of a voice file to be sent once; other kinds are ignored.
    if (iKind != 13)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    requestLoadLocked(stValue, true);
}

void CSSBTxRx::loadSettings(const QJsonObject &jo)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The current value serves as the default, so a key that is missing or of the wrong type
    // changes nothing.
    m_dTxFrequency = jo.value(QStringLiteral("TxCarrierFrequency")).toDouble(m_dTxFrequency);
    m_bTxLocked = jo.value(QStringLiteral("TxCarrierFrequencyLocked")).toBool(m_bTxLocked);
    m_dRxFrequency = jo.value(QStringLiteral("RxCarrierFrequency")).toDouble(m_dRxFrequency);
    m_bRxLocked = jo.value(QStringLiteral("RxCarrierFrequencyLocked")).toBool(m_bRxLocked);
}

void CSSBTxRx::saveSettings(QJsonObject &jo)
{
    std::lock_guard<std::mutex> guard(m_lock);
    jo.insert(QStringLiteral("Name"), QStringLiteral("SSB"));
    jo.insert(QStringLiteral("TxCarrierFrequency"), m_dTxFrequency);
    jo.insert(QStringLiteral("TxCarrierFrequencyLocked"), m_bTxLocked);
    jo.insert(QStringLiteral("RxCarrierFrequency"), m_dRxFrequency);
    jo.insert(QStringLiteral("RxCarrierFrequencyLocked"), m_bRxLocked);
}

// ---------------------------------------------------------------- tool bars

void CSSBTxRx::installControls(QMainWindow *pHost, bool bTx)
{
    QToolBar *pBar = bTx && m_pTxBar ? m_pTxBar.data() : m_pRxBar.data();
    if (!pBar || !pHost)
        return;
    // The status bar becomes the parent of the tool bar and so its owner, which is what the
    // destructor tests for.
    pHost->statusBar()->addWidget(pBar, 0);
    pBar->show();
}

void CSSBTxRx::removeControls(QMainWindow *pHost, bool bTx)
{
    QPointer<QToolBar> &bar = bTx && m_pTxBar ? m_pTxBar : m_pRxBar;
    if (!bar)
        return;
    // removeWidget only takes the tool bar out and hides it; it is deleted separately below.
    if (QStatusBar *pStatus = modeui::statusBarOf(pHost))
        pStatus->removeWidget(bar);
    // The plain pointer to the controls is cleared before the tool bar it refers to is deleted.
    if (bar == m_pTxBar)
        m_pTxControls = nullptr;
    else
        m_pRxControls = nullptr;
    delete bar.data();
    bar = nullptr;
}

void CSSBTxRx::slotSpinboxRxFqChanged(double dValue)
{
    setRxFrequency(dValue, false);
}

void CSSBTxRx::slotSpinboxTxFqChanged(double dValue)
{
    setTxFrequency(dValue, false);
}

void CSSBTxRx::onRxFqFixed(bool bLocked)
{
    setRxLocked(bLocked);
}

void CSSBTxRx::onTxFqFixed(bool bLocked)
{
    setTxLocked(bLocked);
}

void CSSBTxRx::slotSendStop(bool)
{
    // The host is told, so that PTT follows the button.
    setTxOn(!isTxOn(), true);
}

void CSSBTxRx::timerEvent(QTimerEvent *pEvent)
{
    // State changes only set m_bChanged, from whichever thread, and the widgets follow here within
    // about 100 ms.
    if (pEvent->timerId() != m_iTimer)
        return;
    bool bRxLocked = false;
    bool bTxLocked = false;
    bool bTxOn = false;
    {
        // The flag is cleared and the state copied in one locked step, so a change made after that
        // is shown at the next tick. The widgets are updated without the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bChanged)
            return;
        m_bChanged = false;
        bRxLocked = m_bRxLocked;
        bTxLocked = m_bTxLocked;
        bTxOn = m_bTxOn;
    }
    modeui::showLock(m_pRxSpin, m_pRxLockButton, bRxLocked, m_iconLock, m_iconUnlock);
    modeui::showLock(m_pTxSpin, m_pTxLockButton, bTxLocked, m_iconLock, m_iconUnlock);
    if (m_pSendButton) {
        m_pSendButton->setText(bTxOn ? tr("Stop") : tr("Send"));
        m_pSendButton->setIcon(bTxOn ? m_iconRed : m_iconGrey);
    }
}

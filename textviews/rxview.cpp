/*
 * Runs a receive window around a mode loaded from a plugin: received samples go into the mode,
 * transmit samples are pulled out of it, and its signals drive PTT, the docks and the log.
 * InitMode() loads and wires a mode, DeleteMode() takes it apart, and SetMode() runs both while
 * holding m_mutexAddRxSamles, so receive blocks arriving meanwhile are dropped. m_txLock guards
 * the mode and tune dialog pointers against the playback thread, which enters through
 * getTxSamples(). A tune carrier takes the place of the mode's samples while its dialog exists.
 */
#include "textviews/rxview.h"

#include "macros/macrosetlist.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "app/widgets/dlgtune.h"
#include "app/widgets/kovdockwidget.h"
#include "app/widgets/menubutton.h"
#include "contest/globalsettings.h"
#include "modehost/kovmode.h"
#include "modehost/modeexports.h"
#include "modehost/moderegistry.h"
#include "modehost/modesettings.h"
#include "modehost/sounddevice.h"
#include "platform/userprompt.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxviewdock.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLibrary>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>

Q_LOGGING_CATEGORY(lcRxView, "kova.rxview")

namespace {

std::atomic<int> g_iViewCounter {0};
std::atomic<int> g_iModeSwitchPauseMs {500};

// Modes whose transmit window is closed: case-sensitive substrings, in this
// order (so a mode registered as "ft8" keeps its transmit window).
bool closesTxDock(const QString &stName)
{
    // A substring is enough, so a mode named JT65B closes the window as JT65 does.
    for (const char *psz : {"FT8", "FT4", "FM", "JT65", "SSB"}) {
        if (stName.contains(QLatin1String(psz)))
            return true;
    }
    return false;
}

CRxViewDock *dockOf(const QWidget *pView)
{
    // Null unless the view is the direct widget of a receive dock. During the view's constructor
    // that is normally still the case, as the dock takes the view over afterwards, so callers test
    // the result.
    return pView ? qobject_cast<CRxViewDock *>(pView->parentWidget()) : nullptr;
}

} // namespace

void CRxView::setModeSwitchPauseMs(int iMs)
{
    g_iModeSwitchPauseMs.store(iMs);
}

namespace {
std::function<QDateTime()> &utcClock()
{
    // A local static is created at first use, whatever the order in which other static objects are
    // built. Left empty, it means the system clock.
    static std::function<QDateTime()> s_clock;
    return s_clock;
}
} // namespace

void CRxView::setUtcClock(std::function<QDateTime()> clock)
{
    utcClock() = std::move(clock);
}

QDateTime CRxView::utcNow()
{
    const auto &clock = utcClock();
    // A replacement clock may answer in any time zone; the result is converted, so callers get UTC
    // either way.
    return clock ? clock().toUTC() : QDateTime::currentDateTimeUtc();
}

CRxView::CRxView(QWidget *parent, const QString &stModeName) : QMainWindow(parent)
{
    m_iViewNumber = g_iViewCounter.fetch_add(1);
    m_stModeName = hostOwnedCopy(stModeName);
    m_stSubModeName = m_stModeName;
    m_stTrace = QStringLiteral("\n");
    addLogNote(QStringLiteral("RxView created"), QStringLiteral("Mode=") + m_stModeName);
    m_pAudioOut = new AudioOut(this);
    m_pAudioOut->setSource(this);
    setObjectName(QStringLiteral("rxView"));
    setWindowTitle(tr("Rx"));
    auto *pText = new CRxViewTextEdit(this);
    pText->setObjectName(QStringLiteral("ViewCentral"));
    setCentralWidget(pText);
    createToolBar();

    // Comes after the audio output, whose sample rate it may read, and before createTxView(),
    // which hands the resulting mode to the transmit view.
    InitMode();

    m_pTxView = createTxView();
    m_pTxView->m_pRxView = this;
    applyTextStyles();
    updateStackControls();
    applyModeMacros();

    connectHub();

    m_rxTimer.setInterval(100);
    connect(&m_rxTimer, &QTimer::timeout, this, &CRxView::onTimerTick);
    m_rxTimer.start();
    // Precise: a coarse timer may fire a little early.
    m_pttOffTimer.setSingleShot(true);
    m_pttOffTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pttOffTimer, &QTimer::timeout, this, [this]() { applyPTT(m_pMode, false); });
    queueRx(13, 0);
    processRxQueues();
    writeRxLog();
}

CRxView::~CRxView()
{
    addLogNote(QStringLiteral("RxView destroyed"), QString());
    m_rxTimer.stop();
    queueRx(13, 0);
    processRxQueues();
    writeRxLog();

    // A carrier still on is released first.
    endTune();
    // The output stops before anything it pulls from goes away.
    m_pAudioOut->stop();
    m_pAudioOut->setSource(nullptr);
    delete m_pAudioOut;
    m_pAudioOut = nullptr;

    if (m_pTxView) {
        // The transmit view lets go of the mode and is deleted before its dock and before the mode
        // itself. The pointer is then null, so DeleteMode() below does not touch it.
        m_pTxView->SetMode(nullptr, QString());
        delete m_pTxView;
        m_pTxView = nullptr;
        delete m_pTxDock;
        m_pTxDock = nullptr;
    }
    // False, because a window about to vanish needs no new central text widget.
    DeleteMode(false);
    qCDebug(lcRxView) << "CRxView::~CRxView()";
}

// Either part may be empty and is then left out. InitMode with the text Mode = PSK at noon UTC
// gives "12:00:00 - InitMode [Mode = PSK]".
void CRxView::addLogNote(const QString &stWhat, const QString &stText)
{
    QString st = utcNow().toString(QStringLiteral("hh:mm:ss"));
    if (!stWhat.isEmpty())
        st += QStringLiteral(" - ") + stWhat;
    if (!stText.isEmpty())
        st += QStringLiteral(" [") + stText + QLatin1Char(']');
    m_stTrace += st + QStringLiteral("\r\n");
}

void CRxView::setModePointer(CKovMode *pMode)
{
    // getTxSamples() reads the pointer under the same lock on the playback thread, so it works
    // with either the old mode or the new one for a whole block.
    std::lock_guard<std::mutex> lock(m_txLock);
    m_pMode = pMode;
}

// Builds the mode named by m_stModeName. If the name is not registered, the plugin does not load
// or its init function is absent or returns null, the view ends up without a mode, which the other
// methods allow for. The kind flags come from the registry, so they are set even when loading
// fails.
void CRxView::InitMode()
{
    m_bCW = m_bVoice = m_bWeakSignal = m_bHell = false;
    if (m_pMode)
        DeleteMode(true);

    CKovMode *pNew = nullptr;
    const auto it = modeRegistry().constFind(m_stModeName);
    if (it != modeRegistry().constEnd()) {
        const SModePluginInfo &info = it.value();
        m_bCW = info.isCW();
        m_bVoice = info.isVoice();
        m_bWeakSignal = info.isJT();
        m_bHell = info.isHell();
        if (!info.fileName.isEmpty()) {
            if (!m_pLibrary)
                m_pLibrary = new QLibrary(this);
            m_pLibrary->setFileName(modePluginPath(info));
            if (!m_pLibrary->load()) {
                QString stText;
                for (const QString &stPath : QCoreApplication::libraryPaths())
                    stText += stPath + QStringLiteral("\r\n");
                stText += QCoreApplication::applicationDirPath();
                stText += QStringLiteral("\r\nERROR:\r\n") + m_pLibrary->errorString();
                UserPrompt::instance()->information(QStringLiteral("Info"), stText);
                delete m_pLibrary;
                m_pLibrary = nullptr;
            } else {
                // resolve() gives null when the library does not export the symbol; then no mode
                // is created.
                m_pInitModeFunction = reinterpret_cast<InitModeFunction>(m_pLibrary->resolve(KOVA_MODE_INIT_SYMBOL));
                if (m_pInitModeFunction)
                    pNew = m_pInitModeFunction(0, this, "");
            }
        }
    }

    if (pNew) {
        if (m_pInputDevice) {
            pNew->setRxSampleRate(m_pInputDevice->deviceInfo().sampleRate);
            pNew->setTxSampleRate(static_cast<int>(m_pAudioOut->deviceInfo().sampleRate));
        }
        // Settings and controls come before the connections below, so a signal the mode sends
        // while these two run does not reach the slots of this view.
        LoadModeSettings(pNew);
        pNew->installControls(this, false);

        connect(pNew, &CKovMode::signalCharReceived, this, &CRxView::slotCharReceived);
        connect(pNew, &CKovMode::signalDataReceived, this, &CRxView::slotModeDataReceived);
        connect(pNew, &CKovMode::signalModeChanged, this, &CRxView::slotModeChanged);
        connect(pNew, &CKovMode::signalPTTChanged, this, &CRxView::slotModePTTChanged);
        connect(pNew, &CKovMode::signalTxChanged, this, &CRxView::slotModeTxChanged);
        // A halt in the mode's own window stops the tune carrier too.
        connect(pNew, &CKovMode::signalStopAutoCQ, this, &CRxView::slotStopTune);
        // The slot fills in the int reference before the mode reads it.
        connect(pNew, &CKovMode::signalCheckCall, this, &CRxView::slotCheckCall, Qt::DirectConnection);

        CMainServices *pMain = CMainServices::instance();
        // Without main services the shift is off and the audio frequency is 1000.0.
        pNew->setShiftTxEnabled(pMain ? pMain->shiftTxEnabled() : false);
        pNew->setShiftTxOptimalAudioFq(pMain ? pMain->shiftTxOptimalAudioFq() : 1000.0);

        if (m_bWeakSignal) {
            pNew->setParameter(pMain ? pMain->myCall() : QString(), KovModeParam::OwnCall);
            pNew->setParameter(pMain ? pMain->myLocator() : QString(), KovModeParam::OwnLocator);
            pNew->setParameter(m_stBand, KovModeParam::BandName);
            sendStateColors(pNew);
            reconnectWeakSignalReports();
            adjustSize();
        }
        if (m_bCW)
            emit signalRXGetCatSettings(this);

        setWindowTitle(m_stModeName);
        if (CRxViewDock *pDock = dockOf(this))
            pDock->setWindowTitle(QStringLiteral("Rx: ") + m_stModeName);
        m_stSubModeName = hostOwnedCopy(pNew->subModeName());
    }

    updateToolActions();
    addLogNote(QStringLiteral("InitMode"), QStringLiteral("Mode = ") + m_stModeName);
    // Only now: signals the new object sent while it was wired are dropped.
    setModePointer(pNew);
}

// Does nothing without a mode. The order matters: release PTT, hide the mode from the playback
// thread, cut the signals, take back the controls, save the settings, delete the object and only
// then unload its library.
void CRxView::DeleteMode(bool bRecreateView)
{
    if (!m_pMode)
        return;
    addLogNote(QStringLiteral("DeleteMode"), QStringLiteral("Mode = ") + m_stModeName);
    // A release still waiting for the output is carried out now: the radio
    // is never left keyed by a mode that has gone.
    if (m_pttOffTimer.isActive())
        applyPTT(m_pMode, false);
    CKovMode *pMode = m_pMode;
    // Waits for a transmit block in progress; afterwards the playback thread
    // sees no mode, so the object can go.
    std::lock_guard<std::mutex> lock(m_txLock);
    // Cleared directly and not through setModePointer(): the lock is held to the end of this
    // method and std::mutex is not recursive, so nothing called from here on may take it again on
    // this thread.
    m_pMode = nullptr;
    if (m_pTxView)
        m_pTxView->SetMode(nullptr, QString());
    disconnect(pMode, &CKovMode::signalCharReceived, this, &CRxView::slotCharReceived);
    disconnect(pMode, &CKovMode::signalDataReceived, this, &CRxView::slotModeDataReceived);
    disconnect(pMode, &CKovMode::signalModeChanged, this, &CRxView::slotModeChanged);
    disconnect(pMode, &CKovMode::signalPTTChanged, this, &CRxView::slotModePTTChanged);
    disconnect(pMode, &CKovMode::signalTxChanged, this, &CRxView::slotModeTxChanged);
    disconnect(pMode, &CKovMode::signalStopAutoCQ, this, &CRxView::slotStopTune);
    disconnect(pMode, &CKovMode::signalCheckCall, this, &CRxView::slotCheckCall);
    reclaimModeControls(pMode);
    pMode->removeControls(this, false);
    // Reads from the mode, so it has to come before the delete.
    saveModeSettings(pMode);
    // Points into the library that is about to be unloaded.
    m_pInitModeFunction = nullptr;
    // The mode's code, its destructor included, lives in the plugin, so the object has to go
    // before unload().
    delete pMode;
    if (m_pLibrary) {
        m_pLibrary->unload();
        delete m_pLibrary;
        m_pLibrary = nullptr;
    }
    // Only when the mode has left the window without a central widget; an existing one is kept.
    if (bRecreateView && !centralWidget()) {
        auto *pText = new CRxViewTextEdit(this);
        pText->setObjectName(QStringLiteral("ViewCentral"));
        setCentralWidget(pText);
    }
}

// Switches to another registered mode. An unknown name or the current one changes nothing, though
// the pause at the end is still taken.
void CRxView::SetMode(const QString &stModeName)
{
    addLogNote(QStringLiteral("SetMode"), QStringLiteral("Mode = ") + stModeName);
    if (modeRegistry().contains(stModeName) && stModeName != m_stModeName) {
        // Gives a receive block in progress up to 100 ms to finish. If the mutex stays taken, the
        // switch is refused and the old mode carries on.
        if (!m_mutexAddRxSamles.tryLock(100)) {
            qCDebug(lcRxView) << "SetMode - Not allowed!";
            addLogNote(QStringLiteral("SetMode"), QStringLiteral(" Not allowed!"));
            return;
        }
        qCDebug(lcRxView) << "SetMode - m_mutexAddRxSamles.lock(); - ok";
        m_mutexAddRxSamles.unlock();
        m_mutexAddRxSamles.lock();
        qCDebug(lcRxView) << "SetMode - m_mutexAddRxSamles.lock(); - ok++++";

        // Read now because DeleteMode() destroys the mode that knows it; a running contest carries
        // the frequency over to the new mode below.
        const double dFrequency = m_pMode ? m_pMode->rxFrequency() : 0.0;
        DeleteMode(true);
        // The mode is already gone, so this only raises m_bClearRequest and notes it in the log.
        clearReceiver();
        m_stModeName = hostOwnedCopy(stModeName);
        m_stSubModeName = m_stModeName;
        if (globalSettings)
            globalSettings->setCurrentMode(m_stModeName, m_stModeName);
        if (m_pModeButton)
            m_pModeButton->checkActionByData(true, m_stModeName);
        InitMode();
        if (m_pTxView) {
            // The playback thread may already pull from the new mode: its
            // character supply is wired while that thread stays out.
            std::lock_guard<std::mutex> lock(m_txLock);
            m_pTxView->SetMode(m_pMode, m_stModeName);
        }
        if (m_pTxDock) {
            // Closing only hides the dock, as WA_DeleteOnClose is off, so a later switch can show
            // it again.
            if (closesTxDock(m_stModeName))
                m_pTxDock->close();
            else
                m_pTxDock->show();
        }
        applyModeMacros();
        updateStackControls();
        CMainServices *pMain = CMainServices::instance();
        // In a contest the new mode continues on the audio frequency of the old one, and the log
        // bar is told if this window has the focus.
        if (pMain && pMain->isContestRunning() && m_pMode) {
            m_pMode->setTxFrequency(dFrequency, false);
            m_pMode->setRxFrequency(dFrequency, false);
            slotAudioFqChanged(m_pMode, dFrequency);
        }
        applyTextStyles();
        // From here on receive blocks reach the new mode.
        m_mutexAddRxSamles.unlock();
        qCDebug(lcRxView) << "SetMode - m_mutexAddRxSamles.unlock()";
        if (CRxViewDock *pDock = dockOf(this))
            pDock->onRxVisibilityChanged(m_pMode);
        if (m_pMode) {
            m_stSubModeName = hostOwnedCopy(m_pMode->subModeName());
            refreshDock();
        }
    }
    // Blocks the calling thread. Only the refused switch above returns without this pause.
    QThread::msleep(static_cast<unsigned long>(g_iModeSwitchPauseMs.load()));
}

void CRxView::applyModeMacros()
{
    // The active macros follow the mode when it has a macro set of its own.
    if (CMacroSetList::instance()->findByMode(m_stModeName).m_bValid) {
        if (CMainServices *pMain = CMainServices::instance())
            pMain->setModeMacros(m_stModeName);
    }
    refreshDock();
}

void CRxView::refreshDock()
{
    if (CRxViewDock *pDock = dockOf(this))
        pDock->onVisibilityChanged(true, false);
}

void CRxView::slotRxViewInputReady(int iChannel, short *pSamples, int iCount, int iDataType)
{
    if (iChannel != m_iChannel)
        return;
    // Blocks of type 1 go only to the view whose dock has the focus; with no focused dock none
    // takes them.
    if (iDataType == 1 && (!g_pFocusedRxDock || g_pFocusedRxDock != dockOf(this)))
        return;
    if (m_pMode) {
        // Does not wait: while a mode switch holds the mutex the block is dropped, so the sender
        // is not held up and no samples reach a half-built mode.
        if (!m_mutexAddRxSamles.tryLock())
            return;
        // A switch may have run between the test and the lock.
        if (m_pMode)
            m_pMode->processRxSamples(pSamples, iCount);
        m_mutexAddRxSamles.unlock();
        return;
    }
    // Without a mode the samples are passed on unprocessed to whoever listens to the signal.
    emit inputReady(iChannel, pSamples, iCount);
}

int CRxView::getTxSamples(qint16 *pBuffer, int iCount)
{
    // The playback thread must not stall, so a lock that is taken, for instance by DeleteMode(),
    // gives zero samples for this call instead of a wait.
    std::unique_lock<std::mutex> lock(m_txLock, std::try_to_lock);
    if (!lock.owns_lock())
        return 0;
    // Asked before the mode, so the carrier replaces the mode's own output for as long as the
    // dialog is set.
    if (m_pTuneDialog)
        return m_pTuneDialog->getTxSamples(pBuffer, iCount);
    if (m_pMode)
        return m_pMode->getTxSamples(pBuffer, iCount);
    return 0;
}

void CRxView::slotStartTune(bool)
{
    // The tune button toggles: a second press ends the carrier.
    if (m_pTuneDialog) {
        slotStopTune();
        return;
    }
    if (!m_pAudioOut) {
        // No carrier can start without an output, so the button is put back to off.
        showTuneState(false);
        return;
    }
    // The carrier starts at the mode's receive frequency, or at 800 Hz without a mode.
    const double dFrequency = m_pMode ? m_pMode->rxFrequency() : 800.0;
    applyPTT(m_pMode, true);
    emit signalSSSendState(this, true);
    auto *pDialog =
        new CDlgTune(this, static_cast<int>(dFrequency), static_cast<int>(m_pAudioOut->deviceInfo().sampleRate));
    // Made active before the pointer is published, so the playback thread never pulls from a
    // dialog that has not been started.
    pDialog->setActive(true);
    {
        std::lock_guard<std::mutex> lock(m_txLock);
        m_pTuneDialog = pDialog;
    }
    addLogNote(QStringLiteral("Tune"), QStringLiteral("Start"));
    // Not modal: the tune button and the modes' halt buttons stay usable
    // while the carrier is on. However the window closes, the tune ends.
    connect(pDialog, &QDialog::finished, this, &CRxView::endTune);
    showTuneState(true);
    pDialog->show();
}

void CRxView::slotStopTune()
{
    if (m_pTuneDialog)
        m_pTuneDialog->reject(); // its finished signal ends the tune
}

bool CRxView::isTuning() const
{
    return m_pTuneDialog != nullptr;
}

// Reached from the dialog's finished signal and from the destructor. The pointer is cleared on the
// way, so a further call finds null and returns.
void CRxView::endTune()
{
    CDlgTune *pDialog = m_pTuneDialog;
    if (!pDialog)
        return;
    addLogNote(QStringLiteral("Tune"), QStringLiteral("Done"));
    pDialog->setActive(false);
    emit signalSSSendState(this, false);
    applyPTT(m_pMode, false);
    // During this wait the dialog is still the source for the playback thread, already set
    // inactive. Only afterwards does it lose that role.
    QThread::msleep(100);
    {
        std::lock_guard<std::mutex> lock(m_txLock);
        // Once the lock has been held here, no pull from the dialog is under way and none can
        // start, so it may be taken down.
        m_pTuneDialog = nullptr;
    }
    // Cut before hiding, so nothing the dialog still signals comes back into this view.
    pDialog->disconnect(this);
    pDialog->hide();
    // Not a plain delete, because this method may be running inside the dialog's own finished
    // signal.
    pDialog->deleteLater();
    showTuneState(false);
}

void CRxView::showTuneState(bool bOn)
{
    if (auto *pTune = findChild<QToolButton *>(QStringLiteral("btnTune"))) {
        // setChecked() emits toggled on a change; blocked, it alters only the look of the button
        // and cannot act like a press.
        const QSignalBlocker block(pTune);
        pTune->setChecked(bOn);
    }
}

void CRxView::slotModePTTChanged(QObject *pMode, bool bState)
{
    // Accepts signals from the current mode only. A mode still being wired up in InitMode() is not
    // yet in m_pMode and is ignored here.
    if (!m_pMode || sender() != m_pMode || pMode != m_pMode)
        return;
    // The mode switches off once it has handed over its last samples; the
    // device still holds them (a quarter of a second on a sound server), so
    // the radio stays keyed until they have been played.
    const int iQueuedMs = !bState && m_pAudioOut ? m_pAudioOut->msUntilPlayed() : 0;
    // With 250 ms still queued, the release waits 250 ms on the timer. Switching on never waits,
    // as the queue is only asked on a release.
    if (iQueuedMs > 0) {
        m_pttOffTimer.start(iQueuedMs);
        return;
    }
    applyPTT(m_pMode, bState);
}

void CRxView::applyPTT(CKovMode *pMode, bool bState)
{
    if (pMode != m_pMode)
        return;
    // A pending release is settled here. Switching on cancels it and stops there, since the radio
    // was never released; switching off cancels the timer and releases at once, which DeleteMode()
    // relies on.
    if (m_pttOffTimer.isActive()) {
        m_pttOffTimer.stop();
        // Keyed again before the last release was due: the radio still is.
        if (bState)
            return;
    }
    if (m_pSpectrum && m_pMode)
        m_pSpectrum->slotPTTChanged(m_pMode, bState, m_pMode->txFrequency());
    addLogNote(QStringLiteral("SetPTT"),
               QStringLiteral("State = ") + (bState ? QStringLiteral("On") : QStringLiteral("Of")));
}

void CRxView::slotModeTxChanged(QObject *pMode, bool bState)
{
    if (!m_pMode || sender() != m_pMode || pMode != m_pMode)
        return;
    emit signalSSSendState(this, bState);
}

void CRxView::slotModeChanged(CKovMode *pMode)
{
    if (!m_pMode || sender() != m_pMode || pMode != m_pMode)
        return;
    m_stSubModeName = hostOwnedCopy(m_pMode->subModeName());
    refreshDock();
}

void CRxView::setModeTx(int iOn)
{
    if (m_pMode)
        m_pMode->setTxOn(iOn != 0, true);
}

bool CRxView::IsModeTransmitting()
{
    return m_pMode && m_pMode->isTxOn();
}

void CRxView::slotRXSetCatSettings(CRxView *, CCatSettings &settings)
{
    if (!m_pMode)
        return;
    // Only the CW mode takes 54 as the sideband; every other mode that
    // answers it reads a frequency lock, so the radio's CW settings stay
    // with CW.
    if (m_bCW) {
        m_pMode->onCommand(KovModeCmd::CwPitch, static_cast<quint64>(settings.m_iCwPitch), 0, 0);
        // Exactly one of the two sideband commands carries a 1: with m_bCwInLSB set, the lower
        // gets 1 and the upper 0.
        m_pMode->onCommand(KovModeCmd::CwLowerSideband, settings.m_bCwInLSB ? 1 : 0, 0, 0);
        m_pMode->onCommand(KovModeCmd::CwUpperSideband, settings.m_bCwInLSB ? 0 : 1, 0, 0);
    }
    if (m_pTxView)
        m_pTxView->applyCatSettings(settings);
}

void CRxView::ShowModeSettingsDialog()
{
    if (!m_pMode)
        return;
    m_pMode->showSettingsDialog();
    addLogNote(QStringLiteral("SettingsDialog"), QString());
}

void CRxView::clearReceiver()
{
    if (m_pMode)
        m_pMode->clearReceiver();
    // Raised even without a mode, so text already received is dealt with as well.
    m_bClearRequest = true;
    addLogNote(QStringLiteral("Clear"), QString());
}

void CRxView::slotAudioFqChanged(QObject *, double dFqRx)
{
    // Several receive windows may be open; only the one whose dock has the focus reports its
    // frequency to the log bar.
    if (g_pFocusedRxDock && g_pFocusedRxDock == dockOf(this))
        emit signalSetAudioFqToLogBar(static_cast<quint32>(dFqRx));
}

void CRxView::SetBand(const QString &stBand)
{
    if (stBand == m_stBand)
        return;
    // Stored even without a mode, because InitMode() passes it on when a weak-signal mode is
    // created later.
    m_stBand = stBand;
    if (m_pMode)
        m_pMode->setParameter(m_stBand, KovModeParam::BandName);
    addLogNote(QStringLiteral("SetBand"), QStringLiteral("Band = ") + m_stBand);
}

void CRxView::SetDialFrequency(double dFrequencyKHz)
{
    // Compared with the last accepted value: from 14070, a move to 14071 is ignored and 14071.5 is
    // taken. Small steps therefore add up until they exceed 1 kHz. Written as a negated test, it
    // also turns away a NaN.
    if (!(qAbs(dFrequencyKHz - m_dDialFrequency) > 1.0))
        return;
    // Six significant digits: 14074.52 is passed on as 14074.5.
    const QString stText = QString::number(dFrequencyKHz, 'g', 6);
    addLogNote(QStringLiteral("SetDialFrequency"), QStringLiteral("SetDialFrequency = ") + stText);
    if (m_pMode)
        m_pMode->setParameter(stText, KovModeParam::DialFrequencyKHz);
    m_dDialFrequency = dFrequencyKHz;
}

bool CRxView::hasTxSoundDevice() const
{
    return m_pAudioOut && m_pAudioOut->isCreated();
}

CTxView *CRxView::createTxView()
{
    auto *pTx = new CTxView(this);
    // Set before SetMode() below, so the transmit view already knows its receive view when it gets
    // the mode.
    pTx->m_pRxView = this;
    pTx->setLogBar(m_pLogBar);
    pTx->setObjectName(QStringLiteral("TXView"));
    pTx->hide();
    pTx->adjustSize();
    pTx->SetMode(m_pMode, m_stModeName);

    m_pTxDock = new CKovDockWidget(false, parentWidget());
    m_pTxDock->setWidget(pTx);
    // Hidden only until docked: the dock sizes itself from its content.
    pTx->show();
    m_pTxDock->setObjectName(QStringLiteral("TxViewDockWidget"));
    m_pTxDock->setWindowTitle(tr("TX"));
    m_pTxDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    // Closing must only hide the dock: m_pTxDock is kept, and SetMode() and showTxDock() show it
    // again.
    m_pTxDock->setAttribute(Qt::WA_DeleteOnClose, false);
    // No title bar: an empty widget of no size. (A hidden one has no size
    // hint, from which the dock's layout would compute a negative minimum.)
    auto *pEmptyTitle = new QWidget(m_pTxDock);
    pEmptyTitle->setFixedSize(0, 0);
    m_pTxDock->setTitleBarWidget(pEmptyTitle);
    // Docked into this view, which is a main window of its own, not into the outer one.
    addDockWidget(Qt::BottomDockWidgetArea, m_pTxDock);
    m_pTxDock->raise();
    if (closesTxDock(m_stModeName))
        m_pTxDock->close();
    return pTx;
}

// Toggles the transmit dock, creating the transmit view first if there is none. Hiding also ends a
// transmission, as its controls would be out of reach.
void CRxView::ShowHideTxControls()
{
    if (!m_pTxView) {
        m_pTxView = createTxView();
        m_pTxView->m_pRxView = this;
        showTxDock();
        return;
    }
    // isHidden() asks whether the dock itself was hidden. isVisible() would also be false while
    // only an outer window is not shown, and the toggle would then go the wrong way.
    if (m_pTxDock && !m_pTxDock->isHidden()) {
        m_pTxDock->hide();
        if (m_pMode)
            m_pMode->setTxOn(false, true);
        addLogNote(QStringLiteral("HideTxControls"), QString());
        return;
    }
    showTxDock();
}

void CRxView::ShowTxControls()
{
    if (!m_pTxView) {
        m_pTxView = createTxView();
        m_pTxView->m_pRxView = this;
    }
    showTxDock();
}

void CRxView::showTxDock()
{
    if (m_pTxDock)
        m_pTxDock->show();
    // Needs m_pTxView, which both callers make sure of. The editor is the context of the timer
    // below, so if it is destroyed first, the call is dropped.
    m_pTxView->setFocus();
    // Once the dock's layout made the editor visible.
    QTimer::singleShot(0, m_pTxView->textEdit(), [pEdit = m_pTxView->textEdit()] { pEdit->setFocus(); });
    addLogNote(QStringLiteral("ShowTxControls"), QString());
}

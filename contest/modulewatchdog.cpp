#include "contest/modulewatchdog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QQmlEngine>

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace {

// The process's resident size in bytes; 0 when it cannot be read.
qint64 residentBytes()
{
    std::FILE *pFile = std::fopen("/proc/self/statm", "r");
    if (!pFile)
        return 0;
    long lSize = 0;
    long lResident = 0;
    const int n = std::fscanf(pFile, "%ld %ld", &lSize, &lResident);
    std::fclose(pFile);
    return n == 2 ? qint64(lResident) * sysconf(_SC_PAGESIZE) : 0;
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How often the watching thread looks, and the GUI thread's heartbeat.
constexpr int kLookMs = 50;
constexpr int kBeatMs = 100;

} // namespace

// Loads asynchronous components a slice at a time from the event loop, as
// a window's controller does, each slice a call into the module.
class CModuleWatchdog::Incubation : public QObject, public QQmlIncubationController
{
public:
    explicit Incubation(CModuleWatchdog *pDog) : QObject(pDog), m_pDog(pDog)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const Call call(m_pDog);
            incubateFor(kSliceMs);
        });
    }

protected:
    void incubatingObjectCountChanged(int iCount) override
    {
        if (iCount > 0)
            m_timer.start();
        else
            m_timer.stop();
    }

private:
    static constexpr int kSliceMs = 5;
    CModuleWatchdog *m_pDog;
    QTimer m_timer;
};

namespace {

// True for the events of a view whose handling runs the module's code: its
// handlers of input, focus and size. Frames are not among them: the first
// one may wait for a graphics driver to load.
bool runsModuleCode(const QEvent *pEvent)
{
    switch (pEvent->type()) {
    case QEvent::Resize:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return dynamic_cast<const QInputEvent *>(pEvent) != nullptr;
    }
}

// A view whose input is a call into the module.
class CWatchedView final : public QQuickView
{
public:
    CWatchedView(QQmlEngine *pEngine, CModuleWatchdog *pDog) : QQuickView(pEngine, nullptr), m_pDog(pDog) {}

protected:
    bool event(QEvent *pEvent) override
    {
        if (!m_pDog || !runsModuleCode(pEvent))
            return QQuickView::event(pEvent);
        const CModuleWatchdog::Call call(m_pDog);
        return QQuickView::event(pEvent);
    }

private:
    QPointer<CModuleWatchdog> m_pDog;
};

} // namespace

CModuleWatchdog::CModuleWatchdog(QQmlEngine *pEngine, qint64 iMaxCallMs, qint64 iMaxGrowthBytes)
    : QObject(pEngine), m_pEngine(pEngine), m_iMaxCallMs(iMaxCallMs), m_iMaxGrowthBytes(iMaxGrowthBytes), m_beat(this),
      m_pIncubation(new Incubation(this))
{
    pEngine->setIncubationController(m_pIncubation);
    // The heartbeat tells the watcher that the event loop runs inside a
    // call; outside every call nothing reads it, so it beats only from the
    // first mark to the last (enter, pop).
    m_beat.setInterval(kBeatMs);
    connect(&m_beat, &QTimer::timeout, this, [this] { ++m_uiBeats; });
    m_thread = std::thread([this] { watch(); });
    QCoreApplication::instance()->installEventFilter(this);
}

bool CModuleWatchdog::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // A Timer of the module triggers through events of its own kind, posted
    // to itself; other filters have no business with those, so the event is
    // handed to its receiver here, inside a call.
    const QEvent::Type type = pEvent->type();
    if (type < QEvent::User && type != QEvent::Timer && type != QEvent::MetaCall)
        return false;
    if (!pWatched || qmlEngine(pWatched) != m_pEngine)
        return false;
    const Call call(this);
    pWatched->event(pEvent);
    return true;
}

CModuleWatchdog::~CModuleWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

CModuleWatchdog *CModuleWatchdog::of(const QJSEngine *pEngine)
{
    return pEngine ? pEngine->findChild<CModuleWatchdog *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QQuickView *CModuleWatchdog::makeView()
{
    return new CWatchedView(static_cast<QQmlEngine *>(m_pEngine), this);
}

QString CModuleWatchdog::reason() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_stReason;
}

void CModuleWatchdog::reset()
{
    if (!m_vecStates.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stReason.clear();
    }
    m_bTripped = false;
    m_bTold = false;
    m_pEngine->setInterrupted(false);
}

void CModuleWatchdog::enter(State state)
{
    m_iState = state;
    ++m_uiTransitions;
    if (state == InModule) {
        if (!m_beat.isActive())
            m_beat.start();
        // The watcher sleeps while no module code runs; taking the lock
        // once orders this wake after its look at the state.
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
        }
        m_wake.notify_all();
    }
}

void CModuleWatchdog::push(State state)
{
    m_vecStates.push_back(state);
    enter(state);
}

void CModuleWatchdog::pop()
{
    m_vecStates.pop_back();
    enter(m_vecStates.empty() ? Idle : m_vecStates.back());
    if (m_vecStates.empty())
        m_beat.stop();
    if (m_vecStates.empty() && m_bTripped && !m_bTold) {
        m_bTold = true;
        const QString stReason = reason();
        QMetaObject::invokeMethod(
            this, [this, stReason] { emit signalTripped(stReason); }, Qt::QueuedConnection);
    }
}

void CModuleWatchdog::trip(const QString &stReason)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stReason = stReason;
    }
    m_bTripped = true;
    m_pEngine->setInterrupted(true);
}

void CModuleWatchdog::watch()
{
    quint64 uiSeen = ~quint64(0);
    quint64 uiBeats = 0;
    qint64 iSince = 0;
    qint64 iBaseline = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStop) {
        if (m_iState.load() == InModule)
            m_wake.wait_for(lock, std::chrono::milliseconds(kLookMs));
        else
            m_wake.wait(lock, [this] { return m_bStop || m_iState.load() == InModule; });
        if (m_bStop || m_bTripped)
            continue;
        lock.unlock();
        const quint64 uiTransitions = m_uiTransitions.load();
        if (m_iState.load() != InModule) {
            uiSeen = uiTransitions;
            lock.lock();
            continue;
        }
        const qint64 iNow = nowMs();
        if (uiTransitions != uiSeen) {
            // A call began (or the module's code resumed after the
            // program's own work): measured afresh.
            uiSeen = uiTransitions;
            uiBeats = m_uiBeats.load();
            iSince = iNow;
            iBaseline = residentBytes();
        } else if (m_uiBeats.load() != uiBeats) {
            // The event loop ran (a dialog the module opened): not a hang.
            uiBeats = m_uiBeats.load();
            iSince = iNow;
        }
        const qint64 iResident = residentBytes();
        if (iBaseline > 0 && iResident - iBaseline > m_iMaxGrowthBytes)
            trip(tr("it grew the program's memory by more than %1 MB in one call")
                     .arg(m_iMaxGrowthBytes / (1024 * 1024)));
        else if (iNow - iSince > m_iMaxCallMs)
            trip(tr("a call into it ran for more than %1 s").arg(double(m_iMaxCallMs) / 1000.0));
        lock.lock();
    }
}

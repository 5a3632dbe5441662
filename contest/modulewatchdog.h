#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlIncubationController>
#include <QQuickView>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class QJSEngine;
class QQmlEngine;

// Keeps a contest module from freezing the program. The module's code runs
// in the GUI thread and every call into it is synchronous; a module that
// loops or allocates without end would hold the program for good. A thread
// of the watchdog's own looks at the calls into one QML engine: a call that
// runs longer than kMaxCallMs while the GUI thread's event loop stands
// still (a dialog the module opened keeps it running, and does not count),
// or during which the process grows by more than kMaxGrowthBytes, is
// interrupted with QJSEngine::setInterrupted. The engine then stays
// interrupted: each later call of its code returns at once, and
// signalTripped tells the owner, queued, once the interrupted call has
// returned, so that it unloads the module.
//
// Calls are marked in the GUI thread: a Call for each call into the
// module's code, a HostWork for the program's own work that a module asked
// for (reading the log, a replay), which is not counted. The engine's
// incubation controller (loading a module asynchronously), the views made
// by makeView, and the posted events of the engine's own objects (a
// module's Timer) mark their own calls.
//
// While no module code runs, neither the watching thread nor a timer of the
// watchdog wakes.
//
// Threading: the marks and the signal belong to the GUI thread; the
// watching thread shares only atomics and the reason (under a lock).
class CModuleWatchdog : public QObject
{
    Q_OBJECT
public:
    // Why: two seconds is many times what a module's rules take for one
    // request, and a GUI stalled longer reads as hung; 512 MB is far above
    // what a module's own data (a contest's QSOs) holds.
    static constexpr qint64 kMaxCallMs = 2000;
    static constexpr qint64 kMaxGrowthBytes = 512LL * 1024 * 1024;

    // Watches pEngine's calls. A child of the engine, it lives exactly as
    // long as the engine and is its incubation controller; never deleted
    // apart from it.
    explicit CModuleWatchdog(QQmlEngine *pEngine, qint64 iMaxCallMs = kMaxCallMs,
                             qint64 iMaxGrowthBytes = kMaxGrowthBytes);
    ~CModuleWatchdog() override;

    // The watchdog of an engine (null for none or a null engine).
    static CModuleWatchdog *of(const QJSEngine *pEngine);

    // A view on the engine whose input, focus and size events are calls.
    QQuickView *makeView();

    // True once a call was interrupted; the reason in the operator's words.
    bool isTripped() const { return m_bTripped.load(); }
    QString reason() const;
    // After a trip, outside every call: the engine runs code again (for an
    // engine that goes on to other modules).
    void reset();

private:
    enum State { Idle = 0, InModule = 1, InHost = 2 };

public:
    // Marks its scope, in the GUI thread: Call a call into the module's
    // code, HostWork the program's own work that a module asked for.
    template <int kState> class Mark
    {
    public:
        explicit Mark(CModuleWatchdog *pDog) : m_pDog(pDog)
        {
            if (m_pDog)
                m_pDog->push(State(kState));
        }
        ~Mark()
        {
            if (m_pDog)
                m_pDog->pop();
        }
        Mark(const Mark &) = delete;
        Mark &operator=(const Mark &) = delete;

    private:
        QPointer<CModuleWatchdog> m_pDog;
    };
    using Call = Mark<InModule>;
    using HostWork = Mark<InHost>;

signals:
    void signalTripped(const QString &stReason);

protected:
    // Delivers the engine's objects' posted and timer events as calls.
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void push(State state);
    void pop();
    void enter(State state);
    void watch();
    void trip(const QString &stReason);

    QJSEngine *m_pEngine;
    const qint64 m_iMaxCallMs;
    const qint64 m_iMaxGrowthBytes;
    QTimer m_beat;
    std::vector<State> m_vecStates; // GUI thread only
    bool m_bTold = false; // GUI thread only
    std::atomic<int> m_iState {Idle};
    std::atomic<quint64> m_uiTransitions {0};
    std::atomic<quint64> m_uiBeats {0};
    std::atomic<bool> m_bTripped {false};
    std::atomic<bool> m_bStop {false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QString m_stReason;
    std::thread m_thread;

    class Incubation;
    Incubation *m_pIncubation;
};

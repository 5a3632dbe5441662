#pragma once

#include "config/schedulertask.h"

#include <QDateTime>
#include <QThread>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The scheduler: a thread that makes one pass over its task list a second
// and asks, by queued signals, for a reminder to be shown, a macro to be
// run or the add-on and update check to be started. A pass acts on at most
// one task: it fires it (a run-once task then leaves the list) or removes
// one periodic task whose finish has passed; tasks due together fire on
// consecutive passes in list order. Disabled tasks and tasks not yet
// started are neither fired nor removed. A periodic task fires on the days
// of its mask when its period (not zero) has elapsed since its last run,
// reckoned with dates, so a period that crosses midnight fires again.
//
// Life: the main window makes it, calls loadTasks (the built-in update
// check 45 s after loading, then the file's tasks), connects the signals
// queued and starts it; at shut-down shutDown ends the loop at once (the
// wait between passes is woken), waits for the thread and writes
// "schedule.txt". The built-in task, added anew at every load, is never
// written: one update check per start.
//
// Threads: the loop and the GUI thread share the list under m_mutex, which
// the loop holds only during a pass (never during the wait between
// passes); the signals are emitted after the mutex is released. tasks()
// and applyEdits() are the configuration dialog's copy and hand-back.
class Scheduler : public QThread
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit Scheduler(QObject *parent = nullptr);
    // Ends a loop still running (without saving).
    ~Scheduler() override;

    // The current local time, QDateTime::currentDateTime by default. Set it
    // before loadTasks and start.
    void setClock(Clock fnClock);
    // The wait between passes, 1000 ms; tests of the loop shorten it. Set it
    // before start.
    void setPassInterval(unsigned long ulMs) { m_ulPassMs = ulMs; }

    // Appends the built-in update check, then the tasks of "schedule.txt"
    // in dataDir() (none when the file cannot be read; damage in it is
    // logged in one line and the whole records before it are kept). A file
    // over 1 MB or with a field over 64 KB is refused whole: the operator is
    // told, and the file is moved to refusedFilePath() for inspection (left
    // in place, and then never overwritten by saveTasks, when it cannot be
    // moved).
    void loadTasks();
    // Writes every task but the built-in one to "schedule.txt"
    // (replaced whole; nothing is written when it cannot be). False when the
    // file could not be written.
    bool saveTasks();
    // One pass; true when it fired or removed a task. The loop calls it
    // once a second; tests call it directly.
    bool runPass();
    // Clears the loop flag and wakes the wait, waits for the thread, then
    // saveTasks. Returns what saveTasks returned.
    bool shutDown();

    // A copy of the list, each task with its identity.
    QVector<SSchedulerTask> tasks() const;
    // Puts back a list edited from the copy vecOpened (which tasks() gave):
    // the edited list's order and deletions hold; a task the operator left
    // alone is taken as the loop has it now (its last run), or stays away
    // when the loop fired and removed it meanwhile; a task the operator
    // changed, and a new one (identity 0), is taken as edited, keeping the
    // loop's newer last run.
    void applyEdits(const QVector<SSchedulerTask> &vecOpened, const QVector<SSchedulerTask> &vecEdited);

    // "schedule.txt" in dataDir(), and where a refused one is kept.
    static QString filePath();
    static QString refusedFilePath();

signals:
    // A reminder is due: its text and the task's identity (one box per task).
    void showMessage(const QString &stText, quint64 uiTask);
    void runMacro(const QString &stText);
    void runCheckExtentions();

protected:
    void run() override;

private:
    // Appends with a new identity; m_mutex held.
    void appendTask(SSchedulerTask task);
    // Moves a refused file aside and tells the operator why.
    void refuseFile(const QString &stWhy);

    // Standard mutex and condition: unlike Qt's, whose futex path lies
    // inside the library, the race checker sees them.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QVector<SSchedulerTask> m_vecTasks;
    std::atomic<bool> m_bRunning {true};
    Clock m_fnClock;
    unsigned long m_ulPassMs = 1000;
    quint64 m_uiLastId = 0;
    quint64 m_uiBuiltInId = 0;
    // A refused file that could not be moved aside: saveTasks leaves it.
    bool m_bKeepFile = false;
};

/*
 * Keeps a list of timed tasks and, on its own thread, walks it in passes that fire or drop at most
 * one task each. A pass picks its task under m_mutex and emits the matching signal after releasing
 * it; other threads read and replace the list through tasks() and applyEdits() under the same
 * mutex. The list is filled by loadTasks() and written back by shutDown() once the thread has
 * ended; the destructor only stops the thread and saves nothing.
 */
#include "config/scheduler.h"

#include "platform/folders.h"
#include "platform/userprompt.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <chrono>

Q_LOGGING_CATEGORY(lcScheduler, "kova.config.scheduler")

namespace {

const SSchedulerTask *findTask(const QVector<SSchedulerTask> &vecTasks, quint64 uiId)
{
    for (const SSchedulerTask &task : vecTasks) {
        if (task.m_uiId == uiId)
            return &task;
    }
    return nullptr;
}

} // namespace

Scheduler::Scheduler(QObject *parent) : QThread(parent), m_fnClock([] { return QDateTime::currentDateTime(); }) {}

Scheduler::~Scheduler()
{
    if (isRunning()) {
        {
            // The flag is changed under the mutex run() waits with, so the wake-up cannot be
            // missed. wait() comes after the block because run() needs the mutex to leave its own
            // wait.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bRunning = false;
            m_wake.notify_all();
        }
        wait();
    }
}

void Scheduler::setClock(Clock fnClock)
{
    m_fnClock = std::move(fnClock);
}

QString Scheduler::filePath()
{
    return dataDir() + QLatin1String("/schedule.txt");
}

void Scheduler::appendTask(SSchedulerTask task)
{
    // The caller holds m_mutex. Each task gets its id here because applyEdits() takes id 0 for a
    // task that is new.
    task.m_uiId = ++m_uiLastId;
    m_vecTasks.append(task);
}

void Scheduler::loadTasks()
{
    SSchedulerTask builtIn(m_fnClock().addSecs(45));
    builtIn.m_iType = SSchedulerTask::UpdateCheck;
    builtIn.m_stLabel = tr("Check new updates");
    builtIn.m_stText = tr("Check new updates on Kova site. Runing each time on start Kova");
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        appendTask(builtIn);
        // Remembered so that saveTasks() leaves this task out: it is made anew at each load and
        // would otherwise pile up in the file.
        m_uiBuiltInId = m_uiLastId;
    }

    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Never more than one byte past the cap is read: a larger file is
    // refused without being taken into memory.
    const QByteArray baFile = file.read(qint64(kMaxSchedulerFileBytes) + 1);
    file.close();
    QString stDamage;
    QString stRefused;
    const QVector<SSchedulerTask> vecRead = readSchedulerTasks(baFile, &stDamage, &stRefused);
    if (!stRefused.isEmpty()) {
        refuseFile(stRefused);
        return;
    }
    if (!stDamage.isEmpty())
        qCWarning(lcScheduler).noquote() << QStringLiteral("%1: %2; the %3 whole record(s) before it are kept")
                                                .arg(file.fileName(), stDamage)
                                                .arg(vecRead.size());
    for (const SSchedulerTask &task : vecRead) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        appendTask(task);
    }
}

void Scheduler::refuseFile(const QString &stWhy)
{
    const QString stKept = refusedFilePath();
    // QFile::rename() does not overwrite, so an earlier refused copy has to go first; only the
    // latest is kept.
    QFile::remove(stKept);
    const bool bMoved = QFile::rename(filePath(), stKept);
    // Left in place when it cannot be moved: then nothing overwrites it.
    m_bKeepFile = !bMoved;
    const QString stWhere = bMoved ? stKept : filePath();
    qCWarning(lcScheduler).noquote() << QStringLiteral("%1 not read: %2; kept as %3").arg(filePath(), stWhy, stWhere);
    UserPrompt::instance()->warning(
        tr("Scheduler"), tr("The scheduler's task file %1 was not read: %2.\nIt is kept as %3 for "
                            "inspection; the scheduler runs without its tasks.")
                             .arg(QDir::toNativeSeparators(filePath()), stWhy, QDir::toNativeSeparators(stWhere)));
}

QString Scheduler::refusedFilePath()
{
    return filePath() + QLatin1String(".refused");
}

bool Scheduler::saveTasks()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bKeepFile) {
        qCWarning(lcScheduler).noquote() << filePath() << "not written: it is kept for inspection";
        return false;
    }
    QVector<SSchedulerTask> vecKept;
    for (const SSchedulerTask &task : qAsConst(m_vecTasks)) {
        if (task.m_uiId != m_uiBuiltInId)
            vecKept.append(task);
    }
    // QSaveFile replaces its target only on commit, so a failed write leaves the previous schedule
    // in place.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcScheduler).noquote() << file.fileName() << "could not be written:" << file.errorString();
        return false;
    }
    if (!commitWholeFile(file, writeSchedulerTasks(vecKept))) {
        qCWarning(lcScheduler).noquote() << file.fileName() << "could not be written:" << file.errorString();
        return false;
    }
    return true;
}

bool Scheduler::runPass()
{
    enum class Request { None, Message, Macro, Check };
    Request request = Request::None;
    QString stText;
    quint64 uiTask = 0;
    bool bActed = false;
    {
        // The loop ends at the first task that fires or is removed, so no index is used after a
        // removal has shifted the list. Three due tasks need three passes.
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < m_vecTasks.size(); ++i) {
            const QDateTime dtNow = m_fnClock();
            SSchedulerTask &task = m_vecTasks[i];
            if (task.m_bDisabled || (task.m_dtStart.isValid() && task.m_dtStart > dtNow))
                continue;
            if (task.m_bRunOnce) {
                request = task.m_iType == SSchedulerTask::UpdateCheck ? Request::Check
                          : task.m_iType == SSchedulerTask::Reminder  ? Request::Message
                                                                      : Request::Macro;
                stText = task.m_stText;
                uiTask = task.m_uiId;
                m_vecTasks.removeAt(i);
                bActed = true;
                break;
            }
            const qint64 iPeriod = task.periodMs();
            if (iPeriod > 0 && task.isDay(dtNow.date().dayOfWeek())) {
                if (!task.m_dtLastRun.isValid() && task.m_tmLastRun.isValid()) {
                    // Read from the file as a time of day: the last such
                    // moment that is not after now.
                    QDateTime dtLast(dtNow.date(), task.m_tmLastRun);
                    // With now at 10:00, a stored 23:30 would lie ahead, so it becomes
                    // yesterday's, 10.5 hours back, and an hourly task is due; a stored 09:40
                    // stays today's, 20 minutes back, and the task waits.
                    if (dtLast > dtNow)
                        dtLast = dtLast.addDays(-1);
                    task.m_dtLastRun = dtLast;
                }
                if (!task.m_dtLastRun.isValid() || task.m_dtLastRun.msecsTo(dtNow) >= iPeriod) {
                    // Counted from the actual firing, not the planned moment, so a delay causes no
                    // burst: a 60-second task found 5 minutes late fires once and is next due 60
                    // seconds later.
                    task.m_dtLastRun = dtNow;
                    task.m_tmLastRun = dtNow.time();
                    request = task.m_iType == SSchedulerTask::Reminder ? Request::Message : Request::Macro;
                    stText = task.m_stText;
                    uiTask = task.m_uiId;
                    bActed = true;
                    break;
                }
            }
            // Reached only when the task did not fire in this pass; having no valid finish counts
            // as finished.
            if (!task.m_dtFinish.isValid() || task.m_dtFinish < dtNow) {
                m_vecTasks.removeAt(i);
                bActed = true;
                break;
            }
        }
    }
    // Emitted with the mutex released: a directly connected slot that calls tasks() or
    // applyEdits() would otherwise block on the mutex its own thread holds.
    switch (request) {
    case Request::Check:
        qCInfo(lcScheduler) << "Scheduler: emit runCheckExtentions();";
        emit runCheckExtentions();
        break;
    case Request::Message:
        emit showMessage(stText, uiTask);
        break;
    case Request::Macro:
        emit runMacro(stText);
        break;
    case Request::None:
        break;
    }
    return bActed;
}

void Scheduler::run()
{
    while (m_bRunning) {
        runPass();
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before waiting too, so a stop requested during runPass() ends
        // the thread without another interval.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_ulPassMs), [this] { return !m_bRunning; });
    }
}

bool Scheduler::shutDown()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bRunning = false;
        m_wake.notify_all();
    }
    quit();
    // The thread must have ended before the list is saved, so that the file holds what the last
    // pass left.
    wait();
    return saveTasks();
}

QVector<SSchedulerTask> Scheduler::tasks() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecTasks;
}

void Scheduler::applyEdits(const QVector<SSchedulerTask> &vecOpened, const QVector<SSchedulerTask> &vecEdited)
{
    // Merges the editor's list with what the loop did meanwhile. The result follows vecEdited, so
    // a task missing there is deleted. Example: tasks 1, 2 and 3 were opened, 2 was changed and 3
    // deleted, while 1 fired once and left the list; only the changed 2 remains.
    const std::lock_guard<std::mutex> lock(m_mutex);
    QVector<SSchedulerTask> vecResult;
    for (SSchedulerTask task : vecEdited) {
        if (task.m_uiId == 0) {
            task.m_uiId = ++m_uiLastId;
            vecResult.append(task);
            continue;
        }
        const SSchedulerTask *pOpened = findTask(vecOpened, task.m_uiId);
        const SSchedulerTask *pNow = findTask(m_vecTasks, task.m_uiId);
        if (pOpened && pOpened->sameContent(task)) {
            // Left alone: as the loop has it, or gone when it fired.
            if (pNow)
                vecResult.append(*pNow);
            continue;
        }
        // An edited task takes the loop's current last run, not the one from when the editor
        // opened, so firings in between still count. If the task has left the list meanwhile, the
        // edit brings it back.
        if (pNow) {
            task.m_tmLastRun = pNow->m_tmLastRun;
            task.m_dtLastRun = pNow->m_dtLastRun;
        }
        vecResult.append(task);
    }
    m_vecTasks = vecResult;
}

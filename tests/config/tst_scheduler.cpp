// The scheduler under a test clock, one pass at a time: the built-in update
// check, run-once and periodic tasks (days, period, finish, midnight),
// disabled tasks, the configuration dialog's hand-back by identity; then
// "schedule.txt" (what is written, damaged files, a full disk) and the thread itself
// (shut-down without waiting out a pass, and many copy-and-replace rounds
// from the GUI thread while the loop runs, for ThreadSanitizer).

#include "config/scheduler.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/messagerecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

namespace {

// Friday.
const QDateTime kStart(QDate(2024, 5, 17), QTime(12, 0));

// Relies on the defaults of SSchedulerTask: such a task runs once, fires showMessage with m_stText
// as its first argument, and then leaves the list.
SSchedulerTask reminder(const QString &stText, const QDateTime &dtStart)
{
    SSchedulerTask task(dtStart);
    task.m_stLabel = stText;
    task.m_stText = stText;
    return task;
}

// Builds a repeating task that fires runMacro with its text. The QTime is used as a length, so
// QTime(0, 1) means one minute. In iDays bit 0 is Monday and 127 sets all seven days.
SSchedulerTask periodic(const QString &stText, const QTime &tmPeriod, int iDays, const QDateTime &dtStart,
                        const QDateTime &dtFinish)
{
    SSchedulerTask task = reminder(stText, dtStart);
    task.m_iType = SSchedulerTask::Macro;
    task.m_bRunOnce = false;
    task.m_tmPeriod = tmPeriod;
    task.m_iDays = iDays;
    task.m_dtFinish = dtFinish;
    return task;
}

// Creates the data folder if needed and replaces the whole file. A failed check returns only from
// this helper, although the test still counts as failed.
void writeFile(const QByteArray &ba)
{
    QVERIFY(QDir().mkpath(dataDir()));
    QFile file(Scheduler::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ba);
}

// A missing file and an empty one both give an empty array, so a test that has to tell them apart
// must ask QFile::exists().
QByteArray readFile()
{
    QFile file(Scheduler::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the order of the list, which matters because passes serve tasks in that order.
QStringList labels(const QVector<SSchedulerTask> &vecTasks)
{
    QStringList lst;
    for (const SSchedulerTask &task : vecTasks)
        lst << task.m_stLabel;
    return lst;
}

} // namespace

// Apart from the last two functions the thread is not started: a test moves m_dtNow and calls
// runPass() itself, so the signals arrive before the call returns. A pass deals with one task at
// most, the first in the list that needs something. It returns true when it fired or removed a
// task and false when there was nothing to do.
class TstScheduler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void builtInCheckFiresOnceAfter45Seconds();
    void dueTogetherFireOnConsecutivePasses();
    void dayBitClearNeverFiresButFinishRemoves();
    void dueInTheFinishingPassFiresOnceMore();
    void disabledTaskStaysForEver();
    void oneSecondPeriodFiresEveryPass();
    void periodCrossingMidnightFiresAgain();
    void handBackByIdentity();
    void savedFileAndTheBuiltInTask();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void damagedFileLoadsWholeRecordsBefore_data();
    void damagedFileLoadsWholeRecordsBefore();
    void oversizedFileOrFieldIsRefusedAndKept_data();
    void oversizedFileOrFieldIsRefusedAndKept();
    void shutDownEndsWithoutWaitingOutAPass();
    void copyAndReplaceWhileTheLoopRuns();

private:
    // A scheduler on the test clock, loaded from the file tasks given (no
    // file when empty); the built-in check fired when bFireBuiltIn.
    void load(Scheduler &scheduler, const QVector<SSchedulerTask> &vecFile, bool bFireBuiltIn = true);
    // Moves the clock only; nothing fires until a pass is run.
    void step(qint64 iSeconds) { m_dtNow = m_dtNow.addSecs(iSeconds); }

    // The scheduler reads this through the function set in load(), so a change takes effect at the
    // next pass.
    QDateTime m_dtNow;
    // One recorder serves the whole run; cleanup() calls its check() after each function.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstScheduler::initTestCase()
{
    m_pRecorder = new kovatest::MessageRecorder;
}

void TstScheduler::init()
{
    m_dtNow = kStart;
    QFile::remove(Scheduler::filePath());
}

void TstScheduler::cleanup()
{
    m_pRecorder->check();
}

void TstScheduler::cleanupTestCase()
{
    delete m_pRecorder;
    m_pRecorder = nullptr;
}

// Leaves the clock where it found it. With an empty vecFile the file on disk is not touched, so a
// test can write its own bytes first and have them loaded here.
void TstScheduler::load(Scheduler &scheduler, const QVector<SSchedulerTask> &vecFile, bool bFireBuiltIn)
{
    if (!vecFile.isEmpty())
        writeFile(writeSchedulerTasks(vecFile));
    // Set before loading, because the built-in check is dated 45 seconds after the clock's time at
    // the load.
    scheduler.setClock([this] { return m_dtNow; });
    scheduler.loadTasks();
    if (!bFireBuiltIn)
        return;
    const QDateTime dtLoaded = m_dtNow;
    // Jumps to the moment the built-in check is due, so that it is out of the way and later passes
    // belong to the test's own tasks.
    m_dtNow = dtLoaded.addSecs(45);
    QSignalSpy check(&scheduler, &Scheduler::runCheckExtentions);
    // The built-in task is the first of the list: it fires on the first pass.
    while (check.isEmpty() && scheduler.runPass()) {}
    QCOMPARE(check.size(), 1);
    // Turned back so that the test's offsets count from the time of the load again.
    m_dtNow = dtLoaded;
}

void TstScheduler::builtInCheckFiresOnceAfter45Seconds()
{
    Scheduler scheduler;
    load(scheduler, {}, false);
    const QVector<SSchedulerTask> vecTasks = scheduler.tasks();
    QCOMPARE(vecTasks.size(), 1);
    QCOMPARE(vecTasks.at(0).m_iType, int(SSchedulerTask::UpdateCheck));
    QCOMPARE(vecTasks.at(0).m_stLabel, QStringLiteral("Check new updates"));
    QCOMPARE(vecTasks.at(0).m_stText, QStringLiteral("Check new updates on Kova site. Runing each time on start Kova"));
    QCOMPARE(vecTasks.at(0).m_dtStart, kStart.addSecs(45));

    QSignalSpy check(&scheduler, &Scheduler::runCheckExtentions);
    QSignalSpy message(&scheduler, &Scheduler::showMessage);
    QSignalSpy macro(&scheduler, &Scheduler::runMacro);
    // Passes at 1 to 44 seconds must find nothing; the one at exactly 45 fires.
    for (int i = 0; i < 44; ++i) {
        step(1);
        QVERIFY(!scheduler.runPass());
    }
    QVERIFY(check.isEmpty());
    step(1);
    QVERIFY(scheduler.runPass());
    QCOMPARE(check.size(), 1);
    QCOMPARE(m_pRecorder->texts("kova.config.scheduler"), QStringList {"Scheduler: emit runCheckExtentions();"});
    // Having fired, the check is gone from the list, which is why it cannot fire twice.
    QVERIFY(scheduler.tasks().isEmpty());
    step(1);
    QVERIFY(!scheduler.runPass());
    QCOMPARE(check.size(), 1);
    QVERIFY(message.isEmpty() && macro.isEmpty());
}

void TstScheduler::dueTogetherFireOnConsecutivePasses()
{
    // Both started before the program: due on the first pass.
    Scheduler scheduler;
    load(
        scheduler,
        {reminder(QStringLiteral("first"), kStart.addDays(-3)), reminder(QStringLiteral("second"), kStart.addDays(-3))},
        false);
    QSignalSpy message(&scheduler, &Scheduler::showMessage);
    // The built-in check heads the list but is not due, so the pass goes on to the first task that
    // is, fires it and ends. The second one waits for the next pass.
    QVERIFY(scheduler.runPass());
    QCOMPARE(message.size(), 1);
    QCOMPARE(message.at(0).at(0).toString(), QStringLiteral("first"));
    QVERIFY(scheduler.runPass());
    QCOMPARE(message.size(), 2);
    QCOMPARE(message.at(1).at(0).toString(), QStringLiteral("second"));
    QVERIFY(!scheduler.runPass());
    QCOMPARE(scheduler.tasks().size(), 1); // the built-in check, not yet due
}

void TstScheduler::dayBitClearNeverFiresButFinishRemoves()
{
    Scheduler scheduler;
    // The test day is a Friday, bit 4 (0x10), which 0x0F leaves clear.
    const int iMondayToThursday = 0x0F;
    load(scheduler, {periodic(QStringLiteral("p"), QTime(0, 1), iMondayToThursday, kStart, kStart.addSecs(7200))});
    QSignalSpy macro(&scheduler, &Scheduler::runMacro);
    // 120 steps of 60 seconds end exactly on the finish at 7200 seconds, and the task is still
    // there: it has to be past its finish to go.
    for (int i = 0; i < 120; ++i) {
        step(60);
        QVERIFY(!scheduler.runPass());
    }
    QCOMPARE(scheduler.tasks().size(), 1);
    step(1);
    // True although nothing fired: taking the expired task off the list counts as work.
    QVERIFY(scheduler.runPass());
    QVERIFY(scheduler.tasks().isEmpty());
    QVERIFY(macro.isEmpty());
}

void TstScheduler::dueInTheFinishingPassFiresOnceMore()
{
    Scheduler scheduler;
    // The finish passed a second ago, but the task has never run and is due.
    load(scheduler, {periodic(QStringLiteral("p"), QTime(1, 0), 127, kStart.addDays(-1), kStart.addSecs(-1))});
    QSignalSpy macro(&scheduler, &Scheduler::runMacro);
    QVERIFY(scheduler.runPass());
    QCOMPARE(macro.size(), 1);
    QCOMPARE(macro.at(0).at(0).toString(), QStringLiteral("p"));
    // Firing comes before removal, and one pass does only one of them, so the expired task
    // survives this pass.
    QCOMPARE(scheduler.tasks().size(), 1);
    QCOMPARE(scheduler.tasks().at(0).m_tmLastRun, kStart.time());
    step(1);
    // Its last run was a second ago and its period is an hour, so it is no longer due and the
    // finish takes effect.
    QVERIFY(scheduler.runPass());
    QVERIFY(scheduler.tasks().isEmpty());
    QCOMPARE(macro.size(), 1);
}

void TstScheduler::disabledTaskStaysForEver()
{
    // Without the flag this one would fire at once, and the repeating one below is past its finish
    // besides.
    SSchedulerTask once = reminder(QStringLiteral("once"), kStart.addDays(-1));
    once.m_bDisabled = true;
    SSchedulerTask repeat =
        periodic(QStringLiteral("repeat"), QTime(0, 0, 1), 127, kStart.addDays(-2), kStart.addDays(-1));
    repeat.m_bDisabled = true;
    {
        Scheduler scheduler;
        load(scheduler, {once, repeat});
        // A hundred hours go by, so both a due time and an expired finish are passed over for a
        // disabled task.
        for (int i = 0; i < 100; ++i) {
            step(3600);
            QVERIFY(!scheduler.runPass());
        }
        QCOMPARE(labels(scheduler.tasks()), (QStringList {"once", "repeat"}));
        QVERIFY(scheduler.saveTasks());
    }
    // The flag has to survive the file as well, or the tasks would start firing after a restart.
    const QVector<SSchedulerTask> vecSaved = readSchedulerTasks(readFile());
    QCOMPARE(labels(vecSaved), (QStringList {"once", "repeat"}));
    QVERIFY(vecSaved.at(0).m_bDisabled && vecSaved.at(1).m_bDisabled);
}

void TstScheduler::oneSecondPeriodFiresEveryPass()
{
    Scheduler scheduler;
    // Both are due in each pass below, and the order of the list decides between them.
    load(scheduler, {periodic(QStringLiteral("tick"), QTime(0, 0, 1), 127, kStart.addDays(-1), kStart.addDays(1)),
                     reminder(QStringLiteral("behind"), kStart.addDays(-1))});
    QSignalSpy macro(&scheduler, &Scheduler::runMacro);
    QSignalSpy message(&scheduler, &Scheduler::showMessage);
    for (int i = 0; i < 10; ++i) {
        step(1);
        QVERIFY(scheduler.runPass());
    }
    QCOMPARE(macro.size(), 10);
    // The task with a one-second period is due again at each step and stands first, so the one
    // behind it does not get a turn.
    QVERIFY(message.isEmpty());
    QCOMPARE(labels(scheduler.tasks()), (QStringList {"tick", "behind"}));
}

void TstScheduler::periodCrossingMidnightFiresAgain()
{
    SSchedulerTask task = periodic(QStringLiteral("hourly"), QTime(1, 0), 127, kStart.addDays(-1), kStart.addDays(9));
    // Only a time of day is stored, without a date: 23:30 plus one hour means 00:30 on the next
    // day.
    task.m_tmLastRun = QTime(23, 30);
    m_dtNow = QDateTime(QDate(2024, 5, 18), QTime(0, 20));
    Scheduler scheduler;
    load(scheduler, {task});
    QSignalSpy macro(&scheduler, &Scheduler::runMacro);
    // The last run read from the file lies after now: it was yesterday.
    m_dtNow = QDateTime(QDate(2024, 5, 18), QTime(0, 29));
    // 59 minutes after the last run, one short of the period.
    QVERIFY(!scheduler.runPass());
    m_dtNow = QDateTime(QDate(2024, 5, 18), QTime(0, 31));
    // 61 minutes after it. The new last run is 00:31, and the next firing counts from there.
    QVERIFY(scheduler.runPass());
    QCOMPARE(macro.size(), 1);
    // Then one period after that run.
    step(3599);
    QVERIFY(!scheduler.runPass());
    step(1);
    QVERIFY(scheduler.runPass());
    QCOMPARE(macro.size(), 2);
}

void TstScheduler::handBackByIdentity()
{
    Scheduler scheduler;
    // Five tasks, one for each thing that can happen to a task while the dialog is open: fired,
    // fired and edited, untouched, edited, deleted.
    load(scheduler, {reminder(QStringLiteral("fires"), kStart.addSecs(10)),
                     reminder(QStringLiteral("fires, edited"), kStart.addSecs(10)),
                     periodic(QStringLiteral("left alone"), QTime(0, 1), 127, kStart, kStart.addDays(1)),
                     periodic(QStringLiteral("edited"), QTime(0, 1), 127, kStart, kStart.addDays(1)),
                     reminder(QStringLiteral("deleted"), kStart.addDays(1))});
    // The dialog opens: its copy, edited on the page.
    const QVector<SSchedulerTask> vecOpened = scheduler.tasks();
    QCOMPARE(labels(vecOpened), (QStringList {"fires", "fires, edited", "left alone", "edited", "deleted"}));
    // Edited by index, following the order checked above: 1 gets a new text, 3 a new period, 4 is
    // taken out and a new one is added at the end.
    QVector<SSchedulerTask> vecEdited = vecOpened;
    vecEdited[1].m_stText = QStringLiteral("new text");
    vecEdited[3].m_tmPeriod = QTime(0, 2);
    vecEdited.removeAt(4);
    vecEdited.append(reminder(QStringLiteral("new"), kStart.addDays(2)));
    // Meanwhile the loop fires the two run-once tasks and both periodic ones.
    step(10);
    QSignalSpy fired(&scheduler, &Scheduler::showMessage);
    QSignalSpy macro(&scheduler, &Scheduler::runMacro);
    // One task for each pass: the two reminders fire and leave the list, the two periodic ones
    // fire and stay with a new last run.
    for (int i = 0; i < 4; ++i)
        QVERIFY(scheduler.runPass());
    QCOMPARE(fired.size(), 2);
    QCOMPARE(macro.size(), 2);
    // Save.
    scheduler.applyEdits(vecOpened, vecEdited);
    const QVector<SSchedulerTask> vecNow = scheduler.tasks();
    // "fires" was not edited, so it stays gone, while the edited reminder comes back with its new
    // text. "deleted" is dropped.
    QCOMPARE(labels(vecNow), (QStringList {"fires, edited", "left alone", "edited", "new"}));
    QCOMPARE(vecNow.at(0).m_stText, QStringLiteral("new text"));
    QCOMPARE(vecNow.at(1).m_tmLastRun, m_dtNow.time());
    // The edit brings the new period, but the last run comes from the live list and not from the
    // copy made when the dialog opened.
    QCOMPARE(vecNow.at(2).m_tmLastRun, m_dtNow.time());
    QCOMPARE(vecNow.at(2).m_tmPeriod, QTime(0, 2));
    // A task added in the dialog gets its own identity here, so that a later hand-back can
    // recognise it.
    QVERIFY(vecNow.at(3).m_uiId != 0);
    QVERIFY(vecNow.at(3).m_uiId != vecNow.at(2).m_uiId);
    // The last runs kept: nothing is due again at once; the edited run-once
    // task fires on the next pass.
    QVERIFY(scheduler.runPass());
    QCOMPARE(fired.size(), 3);
    QCOMPARE(fired.at(2).at(0).toString(), QStringLiteral("new text"));
    QVERIFY(!scheduler.runPass());
}

void TstScheduler::savedFileAndTheBuiltInTask()
{
    // 0x15 sets bits 0, 2 and 4: Monday, Wednesday and Friday.
    SSchedulerTask macro = periodic(QStringLiteral("m"), QTime(2, 0), 0x15, kStart.addDays(1), kStart.addDays(30));
    {
        Scheduler scheduler;
        load(scheduler, {macro}, false);
        QCOMPARE(scheduler.tasks().size(), 2);
        QVERIFY(scheduler.saveTasks());
    }
    // The unfired update check is not written: one check per start.
    const QByteArray baSaved = readFile();
    QCOMPARE(baSaved, writeSchedulerTasks({macro}));
    Scheduler again;
    // Nothing is given to write, so this loads the file the first scheduler saved.
    load(again, {}, false);
    const QVector<SSchedulerTask> vecTasks = again.tasks();
    QCOMPARE(vecTasks.size(), 2);
    QCOMPARE(vecTasks.at(0).m_iType, int(SSchedulerTask::UpdateCheck));
    QVERIFY(vecTasks.at(1).sameContent(macro));
    // A folder in the file's place: not written, and told so.
    QVERIFY(QFile::remove(Scheduler::filePath()));
    // A folder under the file's name cannot be opened for writing, which makes the save fail.
    QVERIFY(QDir().mkpath(Scheduler::filePath()));
    QVERIFY(!again.saveTasks());
    // init() removes a file but not a folder, so one left here would spoil the functions that
    // follow.
    QVERIFY(QDir().rmdir(Scheduler::filePath()));
}

void TstScheduler::fullDiskKeepsTheOldFile_data()
{
    // A few tasks wait in the file buffer and are cut when flushed; many go
    // to the disk at once and come back short.
    QTest::addColumn<int>("tasks");
    QTest::newRow("few tasks") << 2;
    QTest::newRow("many tasks") << 300;
}

void TstScheduler::fullDiskKeepsTheOldFile()
{
    QFETCH(int, tasks);
    QVector<SSchedulerTask> vecTasks;
    for (int i = 0; i < tasks; ++i)
        vecTasks << reminder(QStringLiteral("task %1").arg(i), kStart.addDays(1 + i));
    Scheduler scheduler;
    load(scheduler, vecTasks, false);
    const QByteArray baOld = writeSchedulerTasks({reminder(QStringLiteral("old"), kStart.addDays(1))});
    // Other content than the scheduler holds, so an untouched file can be told from one that was
    // rewritten.
    writeFile(baOld);
    bool bSaved = true;
    {
        // Files may grow to 100 bytes only: the write fails half-way.
        const kovatest::FileSizeLimit limit(100);
        QVERIFY(limit.isSet());
        // The outcome is kept in a variable outside the scope and checked once the limit is
        // lifted.
        bSaved = scheduler.saveTasks();
    }
    QVERIFY(!bSaved);
    // The old file is whole, neither cut short nor emptied by the failed save.
    QCOMPARE(readFile(), baOld);
    const QStringList lstLog = m_pRecorder->texts("kova.config.scheduler");
    QCOMPARE(lstLog.size(), 1);
    QVERIFY2(lstLog.at(0).contains(QLatin1String("could not be written")), qPrintable(lstLog.at(0)));
    // Nothing may be left beside it either, such as a half-written file with a longer name.
    QCOMPARE(QDir(dataDir()).entryList({QStringLiteral("schedule.txt*")}, QDir::Files),
             QStringList {QStringLiteral("schedule.txt")});
}

void TstScheduler::damagedFileLoadsWholeRecordsBefore_data()
{
    const QByteArray baGood = writeSchedulerTasks(
        {reminder(QStringLiteral("a"), kStart.addDays(1)), reminder(QStringLiteral("b"), kStart.addDays(2))});
    // Below the size at which a file is refused whole.
    QByteArray baRandom(1 << 19, Qt::Uninitialized);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(74);
    for (char &c : baRandom)
        c = char(random.bounded(256));
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("half a MB of random bytes") << baGood + baRandom;
    // Stray "<" by the hundred thousand, and as many tags without a colon.
    QTest::newRow("400 KB run of <") << baGood + QByteArray(400 * 1024, '<') + QByteArray("><EOR");
    // 300,000 bytes of tags, ended by one that breaks off before its closing bracket.
    QTest::newRow("tags without a colon") << baGood + QByteArray("<X>").repeated(100000) + QByteArray("<LABEL:9");
    // The length claims two million characters where only a few follow, so it must not be
    // believed.
    QTest::newRow("declared length past the end") << baGood + QByteArray("<LABEL:2000000>abc<EOR>\n");
    // Good records follow the bad one here. They are not expected back, as reading stops at the
    // first damage.
    QTest::newRow("not UTF-8") << baGood + QByteArray("<LABEL:3>\xff\xfe\xfd<EOR>\n") + baGood;
}

void TstScheduler::damagedFileLoadsWholeRecordsBefore()
{
    QFETCH(QByteArray, file);
    writeFile(file);
    Scheduler scheduler;
    load(scheduler, {}, false);
    // The two whole records before the damage are kept, behind the built-in check.
    QCOMPARE(labels(scheduler.tasks()), (QStringList {"Check new updates", "a", "b"}));
    const QStringList lstLog = m_pRecorder->texts("kova.config.scheduler");
    QCOMPARE(lstLog.size(), 1);
    QVERIFY2(lstLog.at(0).contains(QLatin1String("schedule.txt")), qPrintable(lstLog.at(0)));
    QVERIFY(scheduler.saveTasks());
    QString stDamage;
    // The save wrote only what was loaded, so the file now reads without damage.
    QCOMPARE(labels(readSchedulerTasks(readFile(), &stDamage)), (QStringList {"a", "b"}));
    QVERIFY(stDamage.isEmpty());
}

void TstScheduler::oversizedFileOrFieldIsRefusedAndKept_data()
{
    const QByteArray baGood = writeSchedulerTasks(
        {reminder(QStringLiteral("a"), kStart.addDays(1)), reminder(QStringLiteral("b"), kStart.addDays(2))});
    SSchedulerTask big = reminder(QStringLiteral("big"), kStart.addDays(3));
    // One character over the limit for a field, in a file still far below 1 MB, so the size of the
    // file is not the reason. Two good records come before it, hence "record 3" below.
    big.m_stText = QString(64 * 1024 + 1, QLatin1Char('x'));
    SSchedulerTask hundredMb = big;
    // This breaks both limits, and the expected reason shows that the size of the file is judged
    // first.
    hundredMb.m_stText = QString(100 * 1024 * 1024, QLatin1Char('x'));
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("why");
    QTest::newRow("a field of 64 KB and one character")
        << baGood + writeSchedulerTasks({big}) << QStringLiteral("record 3 has a field longer than 64 KB");
    QTest::newRow("a field of 100 MB") << baGood + writeSchedulerTasks({hundredMb})
                                       << QStringLiteral("it is larger than 1 MB");
    // Padded with line ends to 1,048,577 bytes, one over the limit. The records in it are good, so
    // size is the only ground for refusing it.
    QTest::newRow("1 MB and one byte") << baGood + QByteArray(1024 * 1024 + 1 - baGood.size(), '\n')
                                       << QStringLiteral("it is larger than 1 MB");
}

void TstScheduler::oversizedFileOrFieldIsRefusedAndKept()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, why);
    writeFile(file);
    // Has to exist before the load, which is when the warning comes up.
    ScriptedUserPrompt prompt;
    Scheduler scheduler;
    load(scheduler, {}, false);
    // Nothing of it is taken; the built-in check stays.
    QCOMPARE(labels(scheduler.tasks()), QStringList {"Check new updates"});
    QCOMPARE(prompt.m_lEntries.size(), 1);
    QCOMPARE(prompt.m_lEntries.at(0).stKind, QStringLiteral("warning"));
    QCOMPARE(prompt.m_lEntries.at(0).stTitle, QStringLiteral("Scheduler"));
    const QString stText = prompt.m_lEntries.at(0).stText;
    // The message must give the reason and the place where the refused file is now kept.
    QVERIFY2(stText.contains(why) && stText.contains(Scheduler::refusedFilePath()), qPrintable(stText));
    const QStringList lstLog = m_pRecorder->texts("kova.config.scheduler");
    QCOMPARE(lstLog.size(), 1);
    QVERIFY2(lstLog.at(0).contains(why), qPrintable(lstLog.at(0)));
    // Kept as it was for a look, and the next save does not touch it.
    QVERIFY(!QFile::exists(Scheduler::filePath()));
    QVERIFY(scheduler.saveTasks());
    QFile kept(Scheduler::refusedFilePath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.size(), qint64(file.size()));
    // Compared with QVERIFY, so that a difference does not put up to 100 MB of content into a
    // failure message.
    QVERIFY(kept.readAll() == file);
    // Nothing from the refused file was carried into the new one.
    QCOMPARE(readFile(), QByteArray());
}

void TstScheduler::shutDownEndsWithoutWaitingOutAPass()
{
    Scheduler scheduler;
    load(scheduler,
         {reminder(QStringLiteral("now"), kStart.addSecs(-1)), reminder(QStringLiteral("later"), kStart.addDays(1))},
         false);
    int iShown = 0;
    // The signal comes from the scheduler's thread, and with this object as context it is queued
    // to the test's own thread. A plain int is enough, but it counts only while events are
    // processed.
    connect(&scheduler, &Scheduler::showMessage, this, [&iShown] { ++iShown; });
    // From here on the loop reads the test clock from its own thread, so the clock must not be
    // moved before the shut-down.
    scheduler.start();
    QTRY_COMPARE(iShown, 1);
    // The loop now waits for its next pass, a second away.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(scheduler.shutDown());
    // 700 ms is less than the one-second wait between passes, so the shut-down has to wake the
    // loop instead of sitting the wait out.
    QVERIFY2(timer.elapsed() < 700, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(scheduler.isFinished());
    // Shutting down also saves: the fired reminder is gone, and the built-in check is not written.
    QCOMPARE(labels(readSchedulerTasks(readFile())), QStringList {"later"});
}

void TstScheduler::copyAndReplaceWhileTheLoopRuns()
{
    Scheduler scheduler;
    // A short wait between passes makes the loop and the rounds below meet often. The real clock
    // is used here, since the test's own is not guarded against two threads.
    scheduler.setPassInterval(1);
    scheduler.loadTasks();
    // Atomic because a connection without a context object runs the function directly in the
    // thread that emits, which here is the scheduler's.
    std::atomic<int> iFired {0};
    const auto count = [&iFired] { ++iFired; };
    connect(&scheduler, &Scheduler::showMessage, count);
    connect(&scheduler, &Scheduler::runMacro, count);
    // The new list lacks the built-in check, so this also takes it out; the periodic task is left
    // alone in the list.
    scheduler.applyEdits(scheduler.tasks(),
                         {periodic(QStringLiteral("tick"), QTime(0, 0, 1), 127,
                                   QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime().addDays(1))});
    scheduler.start();
    for (int i = 0; i < 1000; ++i) {
        const QVector<SSchedulerTask> vecOpened = scheduler.tasks();
        QVector<SSchedulerTask> vecEdited = vecOpened;
        if (!vecEdited.isEmpty())
            vecEdited[0].m_stLabel = QStringLiteral("tick %1").arg(i);
        // Already due when it is added, so the loop removes tasks from the list while the rounds
        // keep adding to it.
        vecEdited.append(reminder(QStringLiteral("r%1").arg(i), QDateTime::currentDateTime().addSecs(-1)));
        scheduler.applyEdits(vecOpened, vecEdited);
        // A short pause every hundred rounds gives the loop time to fire something in between.
        if (i % 100 == 0)
            QThread::msleep(2);
    }
    QTRY_VERIFY(iFired > 10);
    QVERIFY(scheduler.shutDown());
    // At most the periodic task and the thousand added ones: a hand-back that doubled tasks would
    // go over this.
    QVERIFY(scheduler.tasks().size() <= 1001);
}

// Needs no widgets, only an event loop to deliver the queued signals.
QTEST_GUILESS_MAIN(TstScheduler)
#include "tst_scheduler.moc"

// The scheduler task record: its defaults and days, its exact text form,
// reading it back (lengths taken as declared, texts that hold tag names),
// files written by earlier versions (empty values under a fixed length),
// and reading whole files: line ends, cut and damaged files.

#include "config/schedulertask.h"

#include <QtTest>

namespace {

// A whole second on purpose: the text form carries no milliseconds, so a task made at this time
// reads back equal to itself. The constructor puts it in both start and finish.
const QDateTime kNoon(QDate(2024, 5, 17), QTime(12, 0));
// The number in each tag is the length of the value behind it, as in <START:19> before the 19
// characters of 2024-05-17T12:00:00. LASTRUN declares 5 even while its value is empty, so a reader
// cannot just skip the declared length there. This text also serves as a hostile value in
// textsReadBackWhole_data().
const char kDefaultText[] = "<LABEL:0><TYPE:1>1<TEXT:0><DISABLED:1>0<RUNONCE:1>1<START:19>2024-05-17T12:00:00"
                            "<FINISH:19>2024-05-17T12:00:00<HOURLY:8>00:00:00<DAYS:1>0<LASTRUN:5><EOR>";

// Starts from a task of another date, so that a start or finish which fromText() failed to set
// shows up as a difference instead of passing by chance.
SSchedulerTask readBack(const SSchedulerTask &task)
{
    SSchedulerTask back(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    back.fromText(task.toText());
    return back;
}

SSchedulerTask labelled(const QString &stLabel)
{
    SSchedulerTask task(kNoon);
    task.m_stLabel = stLabel;
    return task;
}

} // namespace

class TstSchedulerTask : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void days();
    void defaultTextForm();
    void readsBackEqualButMilliseconds();
    void lastRunToTheMinute();
    void daysMaskLength_data();
    void daysMaskLength();
    void textsReadBackWhole_data();
    void textsReadBackWhole();
    void earlierFormsReadAsBefore_data();
    void earlierFormsReadAsBefore();
    void missingFieldsTakeEmptyValues();
    void fileRoundTripAndLineEnds();
    void fileWithoutRecords_data();
    void fileWithoutRecords();
    void strayTextBetweenRecords();
    void damagedFiles_data();
    void damagedFiles();
};

void TstSchedulerTask::defaults()
{
    const SSchedulerTask task(kNoon);
    QCOMPARE(task.m_iType, int(SSchedulerTask::Reminder));
    QVERIFY(task.m_stLabel.isEmpty() && task.m_stText.isEmpty());
    QVERIFY(!task.m_bDisabled);
    QVERIFY(task.m_bRunOnce);
    QCOMPARE(task.m_dtStart, kNoon);
    QCOMPARE(task.m_dtFinish, kNoon);
    QCOMPARE(task.m_tmPeriod, QTime(0, 0));
    QCOMPARE(task.m_iDays, 0);
    QVERIFY(task.m_tmLastRun.isNull());
    QCOMPARE(task.m_uiId, quint64(0));
    // Made now when no time is given.
    const QDateTime dtBefore = QDateTime::currentDateTime();
    const SSchedulerTask now;
    // The clock is read before and after the construction, so the check holds however long the
    // constructor takes.
    QVERIFY(now.m_dtStart >= dtBefore && now.m_dtStart <= QDateTime::currentDateTime());
}

void TstSchedulerTask::days()
{
    // Day n is bit n - 1 of the mask: days 1, 3 and 7 give 1 + 4 + 64 = 69, and clearing day 3
    // leaves 65.
    SSchedulerTask task(kNoon);
    task.setDay(1, true);
    task.setDay(3, true);
    task.setDay(7, true);
    QCOMPARE(task.m_iDays, 1 | 4 | 64);
    QVERIFY(task.isDay(1) && !task.isDay(2) && task.isDay(3) && task.isDay(7));
    task.setDay(3, false);
    QCOMPARE(task.m_iDays, 1 | 64);
    // Days run from 1 to 7. Setting 0 or 8 is ignored and leaves the mask at 65, and asking for
    // them gives false.
    task.setDay(0, true);
    task.setDay(8, true);
    QCOMPARE(task.m_iDays, 1 | 64);
    QVERIFY(!task.isDay(0) && !task.isDay(8));
}

void TstSchedulerTask::defaultTextForm()
{
    QCOMPARE(SSchedulerTask(kNoon).toText(), QLatin1String(kDefaultText));
}

void TstSchedulerTask::readsBackEqualButMilliseconds()
{
    // The milliseconds here, in the finish and in the period are there to be lost: the written
    // form ends at the seconds.
    SSchedulerTask task(QDateTime(QDate(2024, 5, 17), QTime(12, 0, 7, 345)));
    task.m_iType = SSchedulerTask::Macro;
    task.m_stLabel = QStringLiteral("CQ <each> hour");
    // The label holds something that looks like a tag, the text a tag-like word, a line feed and
    // characters outside ASCII. All of it has to survive, since values are written without
    // escaping.
    task.m_stText = QStringLiteral("CQ CQ de <MYCALL>\nline two: ü ✓");
    task.m_bDisabled = true;
    task.m_bRunOnce = false;
    task.m_dtFinish = QDateTime(QDate(2024, 6, 1), QTime(23, 59, 58, 999));
    task.m_tmPeriod = QTime(1, 30, 15, 500);
    // 0x15 is 16 + 4 + 1 = 21, days 1, 3 and 5.
    task.m_iDays = 0x15;
    const SSchedulerTask back = readBack(task);
    QCOMPARE(back.m_iType, task.m_iType);
    QCOMPARE(back.m_stLabel, task.m_stLabel);
    QCOMPARE(back.m_stText, task.m_stText);
    QCOMPARE(back.m_bDisabled, true);
    QCOMPARE(back.m_bRunOnce, false);
    QCOMPARE(back.m_dtStart, QDateTime(QDate(2024, 5, 17), QTime(12, 0, 7)));
    // Cut off, not rounded: 23:59:58.999 comes back as 23:59:58 and does not move to the next
    // second.
    QCOMPARE(back.m_dtFinish, QDateTime(QDate(2024, 6, 1), QTime(23, 59, 58)));
    QCOMPARE(back.m_tmPeriod, QTime(1, 30, 15));
    QCOMPARE(back.m_iDays, 0x15);
    QVERIFY(back.m_tmLastRun.isNull());

    // With no milliseconds to lose, the whole record compares equal through sameContent().
    const SSchedulerTask plain = readBack(SSchedulerTask(kNoon));
    QVERIFY(plain.sameContent(SSchedulerTask(kNoon)));
}

void TstSchedulerTask::lastRunToTheMinute()
{
    SSchedulerTask task(kNoon);
    // The 20 seconds are dropped, since the value has five characters, hours and minutes only. The
    // null time of a task that never ran writes nothing under the same length.
    task.m_tmLastRun = QTime(14, 35, 20);
    QVERIFY(task.toText().endsWith(QLatin1String("<LASTRUN:5>14:35<EOR>")));
    QCOMPARE(readBack(task).m_tmLastRun, QTime(14, 35));
}

void TstSchedulerTask::daysMaskLength_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("tag");
    // The declared length follows the digits of the mask, unlike the fixed lengths of the dates:
    // 127 needs 3, 0 needs 1. The last row, 31 = 1 + 2 + 4 + 8 + 16, also fixes day 1 as Monday.
    QTest::newRow("every day") << 127 << "<DAYS:3>127";
    QTest::newRow("no day") << 0 << "<DAYS:1>0";
    QTest::newRow("Monday to Friday") << 31 << "<DAYS:2>31";
}

void TstSchedulerTask::daysMaskLength()
{
    QFETCH(int, mask);
    QFETCH(QString, tag);
    SSchedulerTask task(kNoon);
    task.m_iDays = mask;
    QVERIFY2(task.toText().contains(tag), qPrintable(task.toText()));
    QCOMPARE(readBack(task).m_iDays, mask);
}

void TstSchedulerTask::textsReadBackWhole_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("label of 300") << QString(300, QLatin1Char('a')) << QString();
    QTest::newRow("label of 301") << QString(301, QLatin1Char('b')) << QString();
    QTest::newRow("text of 5000") << QString() << QString(5000, QLatin1Char('c'));
    // TEXT is written before HOURLY and DAYS, so a reader that searched the record for a tag name
    // would meet these false ones first and take 9 for the mask.
    QTest::newRow("DAYS: in the text") << "DAYS:9"
                                       << "run <DAYS:9>9 then HOURLY:8>xx";
    // This text brings its own <EOR> and a full set of tags; it reads back whole only if the
    // reader steps over values by their declared length.
    QTest::newRow("a whole record in the text") << "x" << QString::fromLatin1(kDefaultText);
    QTest::newRow("EOR in the label") << "<EOR>"
                                      << "<EOR>";
}

void TstSchedulerTask::textsReadBackWhole()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    SSchedulerTask task(kNoon);
    task.m_stLabel = label;
    task.m_stText = text;
    // Mask, period and run-once all differ from the constructor's values, so that losing the
    // fields behind a long or misleading text cannot go unnoticed.
    task.m_iDays = 42;
    task.m_tmPeriod = QTime(0, 5);
    task.m_bRunOnce = false;
    const SSchedulerTask back = readBack(task);
    QCOMPARE(back.m_stLabel, label);
    QCOMPARE(back.m_stText, text);
    QCOMPARE(back.m_iDays, 42);
    QCOMPARE(back.m_tmPeriod, QTime(0, 5));
    QCOMPARE(back.m_bRunOnce, false);
    // And through a file, where "<EOR>" inside a value ends no record.
    QString stDamage;
    // Two copies, because the second is found only if the first ended at its real end tag. That is
    // why the checks look at the entry at index 1.
    const QVector<SSchedulerTask> vecBack = readSchedulerTasks(writeSchedulerTasks({task, task}), &stDamage);
    QCOMPARE(vecBack.size(), 2);
    QCOMPARE(vecBack.at(1).m_stLabel, label);
    QCOMPARE(vecBack.at(1).m_stText, text);
    QVERIFY(stDamage.isEmpty());
}

void TstSchedulerTask::earlierFormsReadAsBefore_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("startValid");
    QTest::addColumn<bool>("finishValid");
    QTest::addColumn<bool>("periodNull");
    QTest::addColumn<int>("type");
    // An invalid start was written empty under the length 19.
    QTest::newRow("empty start") << "<LABEL:1>a<TYPE:1>0<TEXT:1>t<DISABLED:1>0<RUNONCE:1>0<START:19>"
                                    "<FINISH:19>2024-05-17T12:00:00<HOURLY:8>01:00:00<DAYS:2>21<LASTRUN:5>"
                                 << false << true << false << 0;
    QTest::newRow("empty start and finish")
        << "<LABEL:1>a<TYPE:1>1<TEXT:1>t<DISABLED:1>0<RUNONCE:1>0<START:19><FINISH:19>"
           "<HOURLY:8>01:00:00<DAYS:2>21<LASTRUN:5>"
        << false << false << false << 1;
    // The same trap with the length 8: the next eight characters are exactly "<DAYS:2>", so a
    // blind read would leave 21 without its tag.
    QTest::newRow("empty period") << "<LABEL:1>a<TYPE:1>2<TEXT:1>t<DISABLED:1>0<RUNONCE:1>0<START:19>"
                                     "2024-05-17T12:00:00<FINISH:19>2024-05-17T12:00:00<HOURLY:8><DAYS:2>21"
                                     "<LASTRUN:5>"
                                  << true << true << true << 2;
    // A kind of two digits under the declared length 1: its first digit.
    QTest::newRow("long kind") << "<LABEL:1>a<TYPE:1>12<TEXT:1>t<DISABLED:1>0<RUNONCE:1>0<START:19>"
                                  "2024-05-17T12:00:00<FINISH:19>2024-05-17T12:00:00<HOURLY:8>01:00:00"
                                  "<DAYS:2>21<LASTRUN:5>"
                               << true << true << false << 1;
}

void TstSchedulerTask::earlierFormsReadAsBefore()
{
    QFETCH(QString, record);
    QFETCH(bool, startValid);
    QFETCH(bool, finishValid);
    QFETCH(bool, periodNull);
    QFETCH(int, type);
    SSchedulerTask task(kNoon);
    // The line feed in front is what a record has when it follows another one in a file. These
    // records end without <EOR>, while readBack() passes one with it; fromText() takes both.
    task.fromText(QLatin1Char('\n') + record);
    QCOMPARE(task.m_dtStart.isValid(), startValid);
    QCOMPARE(task.m_dtFinish.isValid(), finishValid);
    QCOMPARE(task.m_tmPeriod.isNull(), periodNull);
    QCOMPARE(task.m_iType, type);
    // The fields after the empty ones are still found.
    QCOMPARE(task.m_stLabel, QStringLiteral("a"));
    QCOMPARE(task.m_stText, QStringLiteral("t"));
    QCOMPARE(task.m_iDays, 21);
    QVERIFY(!task.m_bRunOnce);
    QVERIFY(task.m_tmLastRun.isNull());
    // What such a record writes reads back the same again.
    SSchedulerTask again(kNoon);
    // Invalid dates and null periods must be written in a form that reads back as invalid and
    // null, or a task would change each time its file is saved.
    again.fromText(task.toText());
    QVERIFY(again.sameContent(task));
}

void TstSchedulerTask::missingFieldsTakeEmptyValues()
{
    // Label, last run, dates and run-once hold values beforehand, so the test shows that
    // fromText() replaces every field checked here and not just those it finds.
    SSchedulerTask task(kNoon);
    task.m_stLabel = QStringLiteral("old");
    task.m_tmLastRun = QTime(1, 2);
    // An unknown tag is passed over, and a length that is no number makes the field count as
    // missing: the mask becomes 0, not 12.
    task.fromText(QStringLiteral("<LABEL:3>new<BOGUS:4>abcd<DAYS:x>12"));
    QCOMPARE(task.m_stLabel, QStringLiteral("new"));
    QCOMPARE(task.m_iType, 0);
    // Run-once is true in a new task but false here: a missing field takes the empty value, not
    // the constructor's default.
    QVERIFY(!task.m_bDisabled && !task.m_bRunOnce);
    QVERIFY(!task.m_dtStart.isValid() && !task.m_dtFinish.isValid());
    QVERIFY(task.m_tmPeriod.isNull() && task.m_tmLastRun.isNull());
    QCOMPARE(task.m_iDays, 0);
}

void TstSchedulerTask::fileRoundTripAndLineEnds()
{
    QVector<SSchedulerTask> vecTasks {labelled(QStringLiteral("one")), labelled(QStringLiteral("two ü")),
                                      labelled(QStringLiteral("three"))};
    vecTasks[1].m_bDisabled = true;
    const QByteArray baFile = writeSchedulerTasks(vecTasks);
    // One line feed after each record and no carriage return, whatever the platform.
    QCOMPARE(baFile.count('\n'), 3);
    QVERIFY(!baFile.contains('\r'));
    QVERIFY(baFile.contains("two \xc3\xbc")); // UTF-8
    QByteArray baCrLf = baFile;
    // No value in these tasks holds a line feed, so the replacement touches the record ends alone
    // and no declared length goes wrong.
    baCrLf.replace("\n", "\r\n");
    for (const QByteArray &ba : {baFile, baCrLf}) {
        // Preset, so that the check below proves the reader clears the string when nothing is
        // damaged.
        QString stDamage = QStringLiteral("unset");
        const QVector<SSchedulerTask> vecBack = readSchedulerTasks(ba, &stDamage);
        QVERIFY(stDamage.isEmpty());
        QCOMPARE(vecBack.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(vecBack.at(i).sameContent(vecTasks.at(i)));
    }
    // An ASCII file reads back and writes again byte for byte.
    const QByteArray baAscii = writeSchedulerTasks({labelled(QStringLiteral("a")), labelled(QStringLiteral("b"))});
    QCOMPARE(writeSchedulerTasks(readSchedulerTasks(baAscii)), baAscii);
}

void TstSchedulerTask::fileWithoutRecords_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank lines") << QByteArray("\n\r\n  \n");
    // A record without its end tag gives no task, even though its values are complete.
    QTest::newRow("no end tag") << QByteArray("<LABEL:1>a<TYPE:1>1<TEXT:0>");
}

void TstSchedulerTask::strayTextBetweenRecords()
{
    // The file is put together by hand, since a note has to stand between the records. Its two "<"
    // begin no tag, so the reader must go on to the next record and report no damage.
    const QByteArray baOne = labelled(QStringLiteral("one")).toText().toUtf8();
    const QByteArray baTwo = labelled(QStringLiteral("two")).toText().toUtf8();
    QString stDamage;
    const QVector<SSchedulerTask> vecBack =
        readSchedulerTasks(baOne + "\nnote: a < b, <no tag\n" + baTwo + "\n", &stDamage);
    QCOMPARE(vecBack.size(), 2);
    QCOMPARE(vecBack.at(1).m_stLabel, QStringLiteral("two"));
    QCOMPARE(vecBack.at(1).m_dtStart, kNoon);
    QVERIFY(stDamage.isEmpty());
}

void TstSchedulerTask::fileWithoutRecords()
{
    QFETCH(QByteArray, file);
    QVERIFY(readSchedulerTasks(file).isEmpty());
}

void TstSchedulerTask::damagedFiles_data()
{
    // Two whole records come first and the damage sits in the third, so in each row the expected
    // result is exactly these two.
    const QByteArray baGood = writeSchedulerTasks({labelled(QStringLiteral("one")), labelled(QStringLiteral("two"))});
    const QByteArray baThird = labelled(QStringLiteral("three")).toText().toUtf8() + '\n';
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("damage");
    // Twelve characters are "<LABEL:5>thr": five declared, three there.
    QTest::newRow("cut in a value") << baGood + baThird.left(12) << "record 3 runs past the end";
    // Leaves "2024-05-17T12:0", 15 of 19 characters. This must not pass for the empty value of the
    // earlier form, which is followed by a tag.
    QTest::newRow("cut in a date") << baGood + baThird.left(baThird.indexOf("<FINISH") - 4) << "record 3 runs past";
    QTest::newRow("cut in a tag") << baGood + baThird.left(baThird.indexOf("<HOURLY") + 4) << "record 3 runs past";
    // Here each value is whole and only the end tag is gone, hence the other message.
    QTest::newRow("cut before its end tag") << baGood + baThird.left(baThird.indexOf("<EOR>")) << "record 3 is cut";
    // Even with the two good records behind it, the rest of the file is shorter than 900
    // characters. The reader stops there and does not pick up the later records.
    QTest::newRow("length past the end") << baGood + QByteArray("<LABEL:900>abc<EOR>\n") + baGood
                                         << "record 3 runs past the end";
    // The byte E9 opens a three-byte sequence in UTF-8, and the "t" behind it cannot continue one.
    // The records before that byte are still returned.
    QTest::newRow("not UTF-8") << baGood + QByteArray("<LABEL:2>\xe9t<EOR>\n") + baGood << "not UTF-8 at byte";
}

void TstSchedulerTask::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, damage);
    QString stDamage;
    const QVector<SSchedulerTask> vecBack = readSchedulerTasks(file, &stDamage);
    // Exactly two: the records before the damage are kept and none from behind it, though two rows
    // have good ones there.
    QCOMPARE(vecBack.size(), 2);
    QCOMPARE(vecBack.at(0).m_stLabel, QStringLiteral("one"));
    QCOMPARE(vecBack.at(1).m_stLabel, QStringLiteral("two"));
    QVERIFY2(stDamage.contains(damage), qPrintable(stDamage));
}

QTEST_GUILESS_MAIN(TstSchedulerTask)
#include "tst_schedulertask.moc"

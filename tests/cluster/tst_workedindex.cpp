/*
 * Checks the index of worked calls, bands, modes and countries, and the background read of a
 * logbook that fills it. All tests share the one CWorkedIndex::instance(), which is emptied before
 * each of them. The first group adds and removes QSOs by hand and compares the numeric states. The
 * later ones give the index a pending load or a database file, and check that those counts are in
 * before the index answers or changes. In the preload tests the order of writing, starting and
 * asking is what is being tested.
 */
#include "cluster/workedindex.h"
#include "cluster/workedpreload.h"
#include "logbook/cdbquorvel.h"
#include "logbook/qsodata.h"
#include "platform/scriptedprompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QtTest>

namespace {
// Fills just the four fields these tests count by; the rest of the record keeps its defaults.
QsoData qso(const QString &stCall, const QString &stBand, const QString &stMode, uint uiPfx)
{
    QsoData q;
    q.stCall = stCall;
    q.stBand = stBand;
    q.stMode = stMode;
    q.uiDxPfx = uiPfx;
    return q;
}

// A logbook of n CW QSOs "DL<i>AA" on 20 m (14025 kHz + i Hz, prefix 230);
// stBand gets the band the plan gives them.
bool writeCwLog(const QString &stFile, int n, QString *pstBand)
{
    CDBQuorvel db;
    if (!db.openFile(stFile))
        return false;
    // Declared after db and so destroyed before it, as Qt expects of a query and its connection.
    QSqlQuery q(db.database());
    if (!q.prepare("INSERT INTO tbl_logQSO (recId, stCall, stMode, dxPfx, frTx) VALUES (?, ?, ?, ?, ?)"))
        return false;
    for (int i = 0; i < n; ++i) {
        // Record ids run from 1 to n, which leaves n + 1 free for a test that adds a QSO later.
        // Each exec() starts the positional binding anew, so the five values must be bound again
        // in the order of the columns.
        q.addBindValue(i + 1);
        q.addBindValue(QStringLiteral("DL%1AA").arg(i));
        q.addBindValue("CW");
        q.addBindValue(230);
        q.addBindValue(14025000 + i);
        if (!q.exec()) {
            qWarning() << q.lastError().text();
            return false;
        }
    }
    // The band plan is in kHz while frTx is in Hz, hence 14025 here and 14025000 above. Reading
    // the name from the plan spares the tests from assuming how it is spelled.
    if (!q.exec("SELECT bandName FROM tbl_bandsList WHERE ModeName = 'ALL' AND startFq <= 14025 AND endFq >= 14025")
        || !q.next())
        return false;
    *pstBand = q.value(0).toString();
    return true;
}
} // namespace

class TstWorkedIndex : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and each data row. The instance outlives them, so
    // without it the counts of one row would show up in the next.
    void init() { CWorkedIndex::instance().clear(); }
    void qsoState_data();
    void qsoState();
    void countryZeroCountsLikeAnyOther();
    void addTwiceRemoveOnce();
    void removingUnknownDoesNothing();
    void contestState_data();
    void contestState();
    void contestQsoCountsAndUncounts();
    void secondListGivesNewQso();
    void pendingLoadComesBeforeEveryUse_data();
    void pendingLoadComesBeforeEveryUse();
    void preloadOnAWorker_data();
    void preloadOnAWorker();
    void preparedPreloadBeginsWhenStarted_data();
    void preparedPreloadBeginsWhenStarted();
};

void TstWorkedIndex::qsoState_data()
{
    // The states as the rows show them: 0 is worked on this band and mode, 1 is call or country
    // worked but not this combination, 101 is a new country, and -1 is a call with country 0 when
    // nothing from country 0 is in the log.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("country");
    QTest::addColumn<int>("state");
    // The log holds DL1AA on 20m in BPSK, country 230.
    QTest::newRow("same band, normalised mode") << "DL1AA"
                                                << "20m"
                                                << "PSK" << 230 << 0;
    QTest::newRow("same band, same legacy mode") << "DL1AA"
                                                 << "20m"
                                                 << "BPSK" << 230 << 0;
    QTest::newRow("other band") << "DL1AA"
                                << "40m"
                                << "PSK" << 230 << 1;
    QTest::newRow("other mode") << "DL1AA"
                                << "20m"
                                << "CW" << 230 << 1;
    QTest::newRow("new call, country worked") << "DL2BB"
                                              << "20m"
                                              << "CW" << 230 << 1;
    QTest::newRow("new call, new country") << "EA8AA"
                                           << "20m"
                                           << "CW" << 29 << 101;
    QTest::newRow("new call, no country") << "EA8AA"
                                          << "20m"
                                          << "CW" << 0 << -1;
}

void TstWorkedIndex::qsoState()
{
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(int, country);
    QFETCH(int, state);
    CWorkedIndex &w = CWorkedIndex::instance();
    // BPSK is filed under PSK, and the mode asked for is normalised too, so both spellings find
    // this QSO.
    w.addQso(qso("DL1AA", "20m", "BPSK", 230));
    QCOMPARE(int(w.qsoState(call, mode, band, country)), state);
}

void TstWorkedIndex::countryZeroCountsLikeAnyOther()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    w.addQso(qso("XX1X", "20m", "CW", 0));
    // With a QSO from country 0 in the log the answer is 1, country worked, and no longer the -1
    // that an empty country 0 gives.
    QCOMPARE(int(w.qsoState("EA8AA", "CW", "20m", 0)), 1);
}

void TstWorkedIndex::addTwiceRemoveOnce()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    const QsoData q = qso("DL1AA", "20m", "CW", 230);
    w.addQso(q);
    w.addQso(q);
    // Entries are counted, not just marked: two adds less one removal leave 1, so the QSO is still
    // worked. The second removal reaches 0 and must take out the call and the country too, or the
    // state would not go back to 101.
    w.removeQso(q);
    QCOMPARE(int(w.qsoState("DL1AA", "CW", "20m", 230)), 0);
    w.removeQso(q);
    QCOMPARE(int(w.qsoState("DL1AA", "CW", "20m", 230)), 101);
    QCOMPARE(w.callCount(), 0);
    QCOMPARE(w.countryCount(), 0);
}

void TstWorkedIndex::removingUnknownDoesNothing()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    w.addQso(qso("DL1AA", "20m", "CW", 230));
    // Nothing of this QSO was ever added, so no count may change, go below zero or gain an entry.
    w.removeQso(qso("EA8AA", "40m", "SSB", 29));
    QCOMPARE(w.callCount(), 1);
    QCOMPARE(w.callBandModeCount(), 1);
    QCOMPARE(w.countryCount(), 1);
}

void TstWorkedIndex::contestState_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("state");
    QTest::newRow("20m quoted, CW") << "20m"
                                    << "CW" << 2;
    QTest::newRow("40m, CW") << "40m"
                             << "CW" << 2;
    QTest::newRow("80m not in rules") << "80m"
                                      << "CW" << 4;
    QTest::newRow("SSB not in rules") << "20m"
                                      << "SSB" << 4;
}

void TstWorkedIndex::contestState()
{
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(int, state);
    CWorkedIndex &w = CWorkedIndex::instance();
    // Quotes around an entry are ignored: '20m' counts as 20m just like the bare 40m. State 2
    // means the rules allow the band and mode but the key is not worked, 4 that they do not allow
    // it.
    w.setContestBandsModes(QStringList {"'20m'", "40m", "''"}, QStringList {"CW", "'"});
    // The key holds the band before the mode, while the arguments after it take the mode first.
    QCOMPARE(int(w.contestState("DL1AA#" + band + "#" + mode, mode, band)), state);
}

void TstWorkedIndex::contestQsoCountsAndUncounts()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    w.setContestBandsModes(QStringList {"20m"}, QStringList {"CW"});
    w.clearContestLists(QString(), QString());
    const QsoData q = qso("DL1AA", "20m", "CW", 230);
    w.addContestQso(q, "DL1AA#20m#CW", QString());
    QCOMPARE(int(w.contestState("DL1AA#20m#CW", "CW", "20m")), 0);
    w.removeContestQso(q, "DL1AA#20m#CW", QString());
    QCOMPARE(int(w.contestState("DL1AA#20m#CW", "CW", "20m")), 2);
    w.addContestQso(q, "DL1AA#20m#CW", QString());
    // Clears the worked keys and leaves the bands and modes in force; otherwise the state would be
    // 4 and not 2.
    w.clearContestLists(QString(), QString());
    QCOMPARE(int(w.contestState("DL1AA#20m#CW", "CW", "20m")), 2);
}

void TstWorkedIndex::secondListGivesNewQso()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    w.setContestBandsModes(QStringList {"20m"}, QStringList {"PSK"});
    // The call goes into the second list alone, which gives 1, as against 0 for a key in the first
    // list and 2 for one in neither.
    w.addContestQso(QsoData(), QString(), "DL1AA");
    // Contest modes are stored as given, the asked mode is normalised.
    QCOMPARE(int(w.contestState("DL1AA", "BPSK", "20m")), 1);
}

void TstWorkedIndex::pendingLoadComesBeforeEveryUse_data()
{
    QTest::addColumn<QString>("use");
    // What the index answers after the use; each would differ if the use
    // ran before the load's counts were in.
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("state");
    QTest::newRow("query") << "query" << 1 << 0;
    QTest::newRow("remove") << "remove" << 0 << 101;
    QTest::newRow("add") << "add" << 1 << 0;
    QTest::newRow("sizes") << "sizes" << 1 << 0;
}

void TstWorkedIndex::pendingLoadComesBeforeEveryUse()
{
    QFETCH(QString, use);
    QFETCH(int, calls);
    QFETCH(int, state);
    CWorkedIndex &w = CWorkedIndex::instance();
    const QsoData q = qso("DL1AA", "20m", "CW", 230);
    int iWaits = 0;
    // The load counts its own runs through a reference to iWaits, so it has to run before this
    // function returns. Each of the uses below triggers it.
    w.setPendingLoad([&iWaits, q] {
        ++iWaits;
        SWorkedCounts counts;
        counts.add(q);
        return counts;
    });
    QVERIFY(w.hasPendingLoad());
    if (use == "query") {
        QCOMPARE(int(w.qsoState("DL1AA", "CW", "20m", 230)), 0);
    } else if (use == "remove") {
        // Run ahead of the load, this would find nothing to remove, and the load would then leave
        // the call worked: 1 call and state 0 in place of 0 and 101.
        w.removeQso(q);
    } else if (use == "add") {
        // Counted twice, then one removal leaves it worked.
        w.addQso(q);
        w.removeQso(q);
    } else {
        QCOMPARE(w.callBandModeCount(), 1);
    }
    QCOMPARE(iWaits, 1);
    QVERIFY(!w.hasPendingLoad());
    QCOMPARE(w.callCount(), calls);
    QCOMPARE(int(w.qsoState("DL1AA", "CW", "20m", 230)), state);
    // The queries just above must not run the load again.
    QCOMPARE(iWaits, 1);
}

void TstWorkedIndex::preloadOnAWorker_data()
{
    QTest::addColumn<bool>("askAtOnce");
    // Asked before the event loop ran: the answer waits for the worker.
    QTest::newRow("asked at once") << true;
    // Nobody asks: the index takes the counts when the worker is done.
    QTest::newRow("taken when read") << false;
}

void TstWorkedIndex::preloadOnAWorker()
{
    QFETCH(bool, askAtOnce);
    ScriptedUserPrompt prompt;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stFile = dir.filePath("quorvel.db3");
    QString stBand;
    QVERIFY(writeCwLog(stFile, 500, &stBand));
    CWorkedIndex &w = CWorkedIndex::instance();
    startWorkedIndexPreload(stFile);
    if (askAtOnce) {
        // DL499AA is the last of the 500 records, so finding it shows that the answer waited for
        // the whole read.
        QCOMPARE(int(w.qsoState("DL499AA", "CW", stBand, 230)), 0);
        QVERIFY(!w.hasPendingLoad());
    } else {
        // QTRY_VERIFY keeps the event loop running, which is how the finished counts reach the
        // index. The condition does not trigger the load itself, unlike a query.
        QTRY_VERIFY(!w.hasPendingLoad());
    }
    QCOMPARE(w.callCount(), 500);
    QCOMPARE(int(w.qsoState("DL0AA", "CW", stBand, 230)), 0);

    // A logbook that is not there leaves the index empty and nothing waits.
    w.clear();
    startWorkedIndexPreload(dir.filePath("missing.db3"));
    QCOMPARE(w.callCount(), 0);
    // Trying to read a logbook must not create one at that path.
    QVERIFY(!QFile::exists(dir.filePath("missing.db3")));
}

void TstWorkedIndex::preparedPreloadBeginsWhenStarted_data()
{
    QTest::addColumn<bool>("usedFirst");
    // Started: the read sees what the GUI thread wrote before the start.
    QTest::newRow("started") << false;
    // Used before the start: the read begins then and the use waits for it.
    QTest::newRow("used before the start") << true;
}

void TstWorkedIndex::preparedPreloadBeginsWhenStarted()
{
    QFETCH(bool, usedFirst);
    ScriptedUserPrompt prompt;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stFile = dir.filePath("quorvel.db3");
    QString stBand;
    QVERIFY(writeCwLog(stFile, 500, &stBand));
    CWorkedIndex &w = CWorkedIndex::instance();
    // Registers the load without starting the read, so the index already reports it as pending
    // while the file can still be written.
    prepareWorkedIndexPreload(stFile);
    QVERIFY(w.hasPendingLoad());
    {
        // A write between the two: no read holds the file, and the read
        // that follows counts the new QSO.
        CDBQuorvel db;
        // This connection belongs to the inner block, so it is gone before either branch below
        // starts the read. Record 501 follows the 500 that writeCwLog() wrote.
        QVERIFY(db.openFile(stFile));
        QSqlQuery q(db.database());
        QVERIFY2(q.exec("INSERT INTO tbl_logQSO (recId, stCall, stMode, dxPfx, frTx) "
                        "VALUES (501, 'DL9ZZ', 'CW', 230, 14025600)"),
                 qPrintable(q.lastError().text()));
    }
    if (usedFirst) {
        // DL9ZZ was written after the preparation, so state 0 proves that the read began with this
        // query and not earlier.
        QCOMPARE(int(w.qsoState("DL9ZZ", "CW", stBand, 230)), 0);
        QVERIFY(!w.hasPendingLoad());
        // The start that follows reads nothing again.
        startPreparedWorkedIndexPreload();
        QVERIFY(!w.hasPendingLoad());
    } else {
        startPreparedWorkedIndexPreload();
        QTRY_VERIFY(!w.hasPendingLoad());
    }
    // The 500 calls of the first write and DL9ZZ make 501, whichever way the read was started.
    QCOMPARE(w.callCount(), 501);
    QCOMPARE(int(w.qsoState("DL9ZZ", "CW", stBand, 230)), 0);
    // A second start without a prepared read does nothing.
    startPreparedWorkedIndexPreload();
    QVERIFY(!w.hasPendingLoad());
    QCOMPARE(w.callCount(), 501);
}

QTEST_GUILESS_MAIN(TstWorkedIndex)
#include "tst_workedindex.moc"

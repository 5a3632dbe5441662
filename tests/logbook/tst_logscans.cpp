// The whole-log scans: their results, their progress through the dialog's
// slots, their own connections and their failures.

#include "logtesthelpers.h"

#include "country/countrylist.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "logbook/adifbands.h"
#include "logbook/logdb.h"
#include "platform/progresscontract.h"
#include "platform/scriptedprompt.h"

#include <QEventLoop>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

using namespace logtest;

namespace {

// The tests need this real country file: initTestCase() fails when it is missing, because the
// country names and the renumbering rows are checked against what it loads.
const char kDebianCty[] = "/usr/share/hamradio-files/cty.dat";

// Stands in for the shared progress dialog: the slots the scans connect by
// signature, and an exec() that runs until close().
class FakeScanDialog : public QObject
{
    Q_OBJECT
public:
    // Static because the scan deletes its dialog before the test can look at it; init() sets it
    // back to 0 so that a test can count the dialogs of its own scans.
    static int s_iMade;
    // The constructor adds and the destructor removes, so an empty list in cleanup() proves that
    // the dialogs were deleted by whoever asked the factory for them.
    static QList<FakeScanDialog *> s_lLive;
    FakeScanDialog()
    {
        ++s_iMade;
        s_lLive.append(this);
    }
    ~FakeScanDialog() override { s_lLive.removeAll(this); }

    QList<QPair<int, int>> lRanges;
    QList<int> lValues;
    QStringList lTexts;
    bool bClosed = false;
    bool bExecReturned = false;
    // Only setProgressData() records it, so it stays null in a dialog that was given no range.
    Qt::HANDLE hThread = nullptr; // thread the slots ran in

public slots:
    void setProgressData(int iMin, int iMax)
    {
        lRanges.append({iMin, iMax});
        hThread = QThread::currentThreadId();
    }
    void setValue(int i) { lValues.append(i); }
    void updateStatusInfo(const QString &st) { lTexts.append(st); }
    void close()
    {
        // The flag is set before quit() because quit() does nothing to a loop that is not running
        // yet. When the task finishes before exec() starts, the flag alone keeps exec() from
        // blocking for good.
        bClosed = true;
        m_loop.quit();
    }
    int exec()
    {
        if (!bClosed)
            m_loop.exec();
        bExecReturned = true;
        // Taken only once the loop has ended, so a slot call that arrives later is missing from
        // it. The brace list fills Snapshot by position and must follow the order of its members.
        s_lLast = {lRanges, lValues, lTexts, bClosed, hThread}; // kept past the dialog's deletion
        return 0;
    }

public:
    // Holds plain copies of the recorded calls, with no pointer back to the dialog, so a test can
    // read it after the dialog is gone.
    struct Snapshot
    {
        QList<QPair<int, int>> lRanges;
        QList<int> lValues;
        QStringList lTexts;
        bool bClosed = false;
        Qt::HANDLE hThread = nullptr;
    };
    static Snapshot s_lLast; // what the last dialog saw

private:
    QEventLoop m_loop;
};

} // namespace

int FakeScanDialog::s_iMade = 0;
QList<FakeScanDialog *> FakeScanDialog::s_lLive;
FakeScanDialog::Snapshot FakeScanDialog::s_lLast;

// One temporary log serves all tests: initTestCase() opens it and init() resets it before each
// one. init() also installs the scripted prompt and a factory that hands the scans a
// FakeScanDialog. The tests then run a scan, compare its result, and read what the dialog saw from
// s_lLast. A test that opens another logbook must reopen this one before it ends.
class TstLogScans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyLogEveryScan_data();
    void emptyLogEveryScan();
    void bandListFollowsPlanOrder();
    void qsosOutsideEveryBand();
    void bandListAsOneQueryOverTheLog();
    void filterListsAsTheSingleScans();
    void modeListInTextOrder();
    void countryListNamesEntities();
    void renumberingMatchesResolver();
    void renumberingProgress();
    void renumberingWithoutDialog();
    void failedUpdateIsReported();
    void missingLogbookIsReported_data();
    void missingLogbookIsReported();
    void fakeDialogKeepsTheContract();

private:
    void addQsos(const QList<QsoData> &l);
    TempLog m_log;
    ScriptedUserPrompt *m_pPrompt = nullptr;
};

void TstLogScans::initTestCase()
{
    quietLogbookLog();
    QVERIFY2(QFile::exists(QLatin1String(kDebianCty)), "hamradio-files is missing (scripts/install-deps)");
    // The tables are cleared before the load so that only entries from this file can answer. The
    // loader object is local, yet later tests still look calls up, so the tables do not depend on
    // its lifetime.
    clearDxccTables();
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(QLatin1String(kDebianCty)));
    QVERIFY(m_log.open());
}

void TstLogScans::init()
{
    QVERIFY(m_log.reset());
    m_pPrompt = new ScriptedUserPrompt;
    FakeScanDialog::s_iMade = 0;
    FakeScanDialog::s_lLast = {};
    // The parent widget is ignored, so no parent can delete the dialog and the check in cleanup()
    // tests the scan alone.
    CLogDb::setScanDialogFactory([](QWidget *) { return new FakeScanDialog; });
}

void TstLogScans::cleanup()
{
    CLogDb::setScanDialogFactory(nullptr);
    delete m_pPrompt;
    m_pPrompt = nullptr;
    QVERIFY(FakeScanDialog::s_lLive.isEmpty()); // the starter deleted its dialog
    // Every scan removed its own connection.
    for (const QString &st : QSqlDatabase::connectionNames())
        QVERIFY2(!st.startsWith(QLatin1String("kova_logscan_")), qPrintable(st));
}

void TstLogScans::addQsos(const QList<QsoData> &l)
{
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.transaction()); // one sync for the fixture, not one per row
    for (QsoData q : l) {
        CLogDb log;
        QVERIFY(log.insertQsoIfNew(q));
    }
    QVERIFY(db.commit());
}

void TstLogScans::emptyLogEveryScan_data()
{
    // The numbers are read by the switch statements in emptyLogEveryScan() and
    // missingLogbookIsReported(). Renumbering is handled by their default branch, so a fifth scan
    // needs a case of its own in both.
    QTest::addColumn<int>("scan");
    QTest::newRow("bands") << 0;
    QTest::newRow("modes") << 1;
    QTest::newRow("countries") << 2;
    QTest::newRow("renumbering") << 3;
}

void TstLogScans::emptyLogEveryScan()
{
    QFETCH(int, scan);
    CLogDb db;
    bool bEmpty = false;
    switch (scan) {
    case 0:
        bEmpty = db.runDistinctListTask(true).isEmpty();
        break;
    case 1:
        bEmpty = db.runDistinctListTask(false).isEmpty();
        break;
    case 2:
        bEmpty = db.runCountryListTask().isEmpty();
        break;
    default:
        // This call returns success rather than a list: an empty log counts as renumbered, so true
        // is the expected answer here too.
        bEmpty = db.runVerifyCallsTask();
        break;
    }
    QVERIFY(bEmpty);
    QCOMPARE(FakeScanDialog::s_iMade, 1);
    const auto &seen = FakeScanDialog::s_lLast;
    QVERIFY(seen.bClosed);
    QVERIFY(!seen.lRanges.isEmpty());
    // A range of 0 to 0 tells the dialog that there is nothing to count, and in line with it no
    // value may follow.
    QCOMPARE(seen.lRanges.last(), qMakePair(0, 0));
    if (scan == 3)
        QCOMPARE(seen.lRanges.first(), qMakePair(0, 100)); // set before the task starts
    QVERIFY(seen.lValues.isEmpty());
    // An empty log is a normal result, so nothing may have been put to the user.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

// Six QSOs give four bands: 14025000 and 14030000 Hz are both 20m, and 123000 Hz lies in no band
// and drops out. The order follows frequency, since text order would put 160m and 20m before 40m
// and 80m. Progress counts the bands found, so it ends at 4 and not at 6.
void TstLogScans::bandListFollowsPlanOrder()
{
    const QDateTime t = utc("2024-03-01T10:00:00");
    addQsos({makeQso("DL1AAA", t, "CW", 14025000), makeQso("DL1AAB", t, "CW", 1830000),
             makeQso("DL1AAC", t, "SSB", 7050000), makeQso("DL1AAD", t, "CW", 14030000),
             makeQso("DL1AAE", t, "FT8", 3573000), makeQso("DL1AAF", t, "CW", 123000)});
    CLogDb db;
    QCOMPARE(db.runDistinctListTask(true), QStringList({"160m", "80m", "40m", "20m"}));
    const auto &seen = FakeScanDialog::s_lLast;
    QCOMPARE(seen.lRanges.last(), qMakePair(0, 4));
    QCOMPARE(seen.lValues, QList<int>({1, 2, 3, 4}));
    QCOMPARE(seen.lTexts.last(), QStringLiteral("Check bands. Procceded 4 from 4 bands"));
    // The slots ran in the GUI thread although the task emitted elsewhere.
    QCOMPARE(seen.hThread, QThread::currentThreadId());
}

void TstLogScans::qsosOutsideEveryBand()
{
    const QDateTime t = utc("2024-03-01T10:00:00");
    addQsos({makeQso("DL1AAA", t, "CW", 123000), makeQso("DL1AAB", t, "SSB", 99000000)});
    CLogDb db;
    QVERIFY(db.runDistinctListTask(true).isEmpty());
    // The mode list of the same log shows that both QSOs are stored, so the empty band list comes
    // from their frequencies and not from missing rows.
    QCOMPARE(db.runDistinctListTask(false), QStringList({"CW", "SSB"}));
}

namespace {

// 60,000 QSOs (the band list reads them in parts), written by SQL: every
// 97th without a frequency, every 89th with a real one, every 83rd with a
// text, the rest on eight bands (some just above 30 m); the lowest 20 m
// frequency and the only 2 m one come last, in the last part.
const char kManyQsos[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
    "INSERT INTO tbl_logQSO (stCall, startTime, endTime, stMode, frTx, iDxcc) "
    "SELECT 'DL' || i || 'AA', '2024-03-01T10:00:00', '2024-03-01T10:01:00', "
    "CASE i % 4 WHEN 0 THEN 'CW' WHEN 1 THEN 'FT8' WHEN 2 THEN 'SSB' ELSE 'cw' END, "
    "CASE WHEN i = 60000 THEN 14000000 WHEN i = 59999 THEN 144300000 "
    "WHEN i % 97 = 0 THEN NULL WHEN i % 89 = 0 THEN 7074000.5 + i WHEN i % 83 = 0 THEN '3.573 MHz' "
    "ELSE (i % 50) * 1000 + CASE (i / 50) % 8 WHEN 0 THEN 1830000 WHEN 1 THEN 3530000 WHEN 2 THEN 7030000 "
    "WHEN 3 THEN 10110000 WHEN 4 THEN 14030000 WHEN 5 THEN 18080000 WHEN 6 THEN 21030000 ELSE 28030000 END END, "
    "230 + i % 3 FROM n";

// The band list as one query over the whole log, run by the sqlite3 tool.
QStringList sqliteBandList(const QString &stLog)
{
    // The innermost query reduces the log to its distinct frequencies, the next groups them by
    // band with the lowest one as the sort key, and the outer drops frequencies that belong to no
    // band. The band expression comes from qsoBandSql(), so this checks the reading and ordering,
    // not the band limits themselves.
    const QString stSql = QStringLiteral("SELECT band FROM (SELECT ") + qsoBandSql(QStringLiteral("q.f"))
                          + QStringLiteral(" AS band, min(q.f) AS lo FROM (SELECT DISTINCT frTx AS f FROM "
                                           "tbl_logQSO) AS q GROUP BY band) WHERE band IS NOT NULL ORDER BY lo");
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {stLog, stSql});
    // A tool that does not start, runs over 30 seconds or exits with an error yields a one-entry
    // list. That fails the size check in the caller, which prints this text as the reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed")};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool addManyQsos()
{
    // A single statement, so SQLite commits the 60,000 rows once. Row 199, for example, matches
    // none of the special cases and gets 49 * 1000 + 10110000 = 10159000 Hz, just above 30 m.
    QSqlQuery q;
    return q.exec(QLatin1String(kManyQsos));
}

} // namespace

void TstLogScans::bandListAsOneQueryOverTheLog()
{
    QVERIFY(addManyQsos());
    const QStringList lExpected = sqliteBandList(m_log.stPath);
    // The eight regular bands must be there before the two lists are compared, or two equally poor
    // results could agree.
    QVERIFY2(lExpected.size() >= 8, qPrintable(lExpected.join(QLatin1Char(','))));
    // Only row 59999 is on 2m, so the comparison below also shows that the scan read the log to
    // its last part.
    QVERIFY(lExpected.contains(QStringLiteral("2m")));
    CLogDb db;
    QCOMPARE(db.runDistinctListTask(true), lExpected);
    QCOMPARE(FakeScanDialog::s_lLast.lRanges.last(), qMakePair(0, int(lExpected.size())));
}

// The three single scans supply the reference, and the combined scan must return the same lists,
// both when it is handed a task begun earlier and when it gets nullptr.
void TstLogScans::filterListsAsTheSingleScans()
{
    QVERIFY(addManyQsos());
    CLogDb single;
    const QStringList lBands = single.runDistinctListTask(true);
    const QStringList lModes = single.runDistinctListTask(false);
    const QHash<QString, int> hCountries = single.runCountryListTask();
    // Upper and lower case stay separate modes, and lower case sorts last because the order goes
    // by character code.
    QCOMPARE(lModes, QStringList({"CW", "FT8", "SSB", "cw"}));
    // The fixture stores 230 + i % 3, which gives the codes 230, 231 and 232.
    QCOMPARE(hCountries.size(), 3);
    for (const bool bBegunBefore : {false, true}) {
        // The single scans and the previous pass have already made dialogs, so the count starts
        // again for this pass.
        FakeScanDialog::s_iMade = 0;
        CLogDb db;
        const CLogDb::FilterLists lists = db.runFilterListsTask(bBegunBefore ? CLogDb::beginFilterLists() : nullptr);
        QCOMPARE(lists.lBands, lBands);
        QCOMPARE(lists.lModes, lModes);
        QCOMPARE(lists.hCountries, hCountries);
        // One dialog, each list reported as its own scan reports it.
        QCOMPARE(FakeScanDialog::s_iMade, 1);
        const auto &seen = FakeScanDialog::s_lLast;
        const QList<QPair<int, int>> lRanges {{0, int(lBands.size())}, {0, 4}, {0, 3}};
        QCOMPARE(seen.lRanges, lRanges);
        // The texts of the three lists follow one another in a single list. With nine bands, index
        // 8 is the last band text, 9 to 12 are the four modes, and the countries come after that.
        QCOMPARE(seen.lTexts.at(int(lBands.size()) - 1),
                 QStringLiteral("Check bands. Procceded %1 from %1 bands").arg(lBands.size()));
        QCOMPARE(seen.lTexts.at(int(lBands.size()) + 3), QStringLiteral("Check Modes. Procceded 4 from 4 modes"));
        QCOMPARE(seen.lTexts.last(), QStringLiteral("Load countries. Procceded 3 from 3 countries"));
    }
}

// Five QSOs give four modes: the second CW is a duplicate, while cw counts on its own and sorts
// behind the capitals.
void TstLogScans::modeListInTextOrder()
{
    const QDateTime t = utc("2024-03-01T10:00:00");
    addQsos({makeQso("DL1AAA", t, "SSB"), makeQso("DL1AAB", t, "CW"), makeQso("DL1AAC", t, "FT8"),
             makeQso("DL1AAD", t, "CW"), makeQso("DL1AAE", t, "cw")});
    CLogDb db;
    QCOMPARE(db.runDistinctListTask(false), QStringList({"CW", "FT8", "SSB", "cw"}));
    QCOMPARE(FakeScanDialog::s_lLast.lTexts.last(), QStringLiteral("Check Modes. Procceded 4 from 4 modes"));
}

void TstLogScans::countryListNamesEntities()
{
    const QDateTime t = utc("2024-03-01T10:00:00");
    QList<QsoData> l {makeQso("DL1AAA", t), makeQso("K1AAA", t), makeQso("DL2AAA", t), makeQso("JA1AAA", t)};
    // One code for each record above, matched by position, so both lists must keep the same
    // length. 230 appears twice, which turns four QSOs into three countries.
    const int kCodes[] = {230, 291, 230, 339};
    for (int i = 0; i < l.size(); ++i)
        l[i].iDxcc = kCodes[i];
    addQsos(l);
    CLogDb db;
    const QHash<QString, int> h = db.runCountryListTask();
    QCOMPARE(h.size(), 3);
    for (int iCode : {230, 291, 339}) {
        // The expected names are looked up by code and not written out here, so the test holds for
        // whatever wording the country file uses.
        const QString stName = countryNameByDxccCode(iCode);
        QVERIFY2(!stName.isEmpty(), "the country file names the entity");
        QCOMPARE(h.value(stName), iCode);
    }
    QCOMPARE(FakeScanDialog::s_lLast.lTexts.last(), QStringLiteral("Load countries. Procceded 3 from 3 countries"));
}

// The log holds a repeated call, the same call in lower case, an unresolvable one and an empty
// one. All rows start with a wrong number, so a row that the scan leaves out shows up as 9999.
void TstLogScans::renumberingMatchesResolver()
{
    const QDateTime t = utc("2024-03-01T10:00:00");
    addQsos({makeQso("DL1ABC", t), makeQso("DL1ABC", t.addSecs(60)), makeQso("dl1abc", t.addSecs(120)),
             makeQso("K1ABC", t), makeQso("KH6ABC", t), makeQso("QQ", t)});
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("INSERT INTO tbl_logQSO (stCall, startTime, endTime, frTx) "
                                  "VALUES ('', '2024-03-01T11:00:00', '2024-03-01T11:01:00', 14025000)")));
    // Wrong numbers everywhere, as an old log may hold them.
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET dxPfx = 9999")));
    CLogDb db;
    QVERIFY(db.runVerifyCallsTask());

    // Read back by the sqlite3 tool, an independent reader of the file.
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {m_log.stPath, QStringLiteral("SELECT stCall || '|' || dxPfx FROM tbl_logQSO ORDER BY recId")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    // The row with the empty call reads "|9999"; it is not an empty line and so survives the
    // split, which makes seven rows.
    const QStringList lRows = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lRows.size(), 7);
    QHash<QString, QString> hByCall;
    for (const QString &st : lRows) {
        const QString stCall = st.section(QLatin1Char('|'), 0, 0);
        const QString stPfx = st.section(QLatin1Char('|'), 1);
        if (hByCall.contains(stCall))
            QCOMPARE(stPfx, hByCall.value(stCall)); // every row of a call alike
        hByCall.insert(stCall, stPfx);
    }
    for (const char *sz : {"DL1ABC", "dl1abc", "K1ABC", "KH6ABC"}) {
        const QString stCall = QLatin1String(sz);
        // Without this check a failed lookup of -1 could match a -1 in the log and pass as
        // correct.
        QVERIFY(lookupDxcc(stCall) >= 0);
        QCOMPARE(hByCall.value(stCall).toInt(), lookupDxcc(stCall));
    }
    // Guards against one number being written to all calls; K1 and KH6 share a first letter but
    // must resolve to different entities.
    QVERIFY(hByCall.value("DL1ABC") != hByCall.value("K1ABC"));
    QVERIFY(hByCall.value("K1ABC") != hByCall.value("KH6ABC"));
    QCOMPARE(hByCall.value("QQ"), QStringLiteral("-1")); // the resolver cannot place it
    QCOMPARE(hByCall.value(QString()), QStringLiteral("9999")); // an empty call is not resolved
}

void TstLogScans::renumberingProgress()
{
    // 250 distinct calls: three transactions of the renumbering.
    QList<QsoData> l;
    const QDateTime t = utc("2024-03-01T10:00:00");
    for (int i = 0; i < 250; ++i)
        l.append(makeQso(QStringLiteral("DL%1AA").arg(i), t.addSecs(i)));
    addQsos(l);
    CLogDb db;
    QVERIFY(db.runVerifyCallsTask());
    const auto &seen = FakeScanDialog::s_lLast;
    // The 250 calls are counted twice, once while they are verified and once while the numbers are
    // written, so the range ends at 500. Index 249 is therefore the last text of the first half.
    QCOMPARE(seen.lRanges.last(), qMakePair(0, 500));
    QCOMPARE(seen.lValues.size(), 500);
    for (int i = 0; i < 500; ++i)
        QCOMPARE(seen.lValues.at(i), i + 1); // queued in order, none lost
    QCOMPARE(seen.lTexts.at(249), QStringLiteral("Verify calls procceded 250 from 250 calls"));
    QCOMPARE(seen.lTexts.last(), QStringLiteral("DXCC procceded 250 from 250 calls"));
    // The generated calls differ only in the digits after DL and must all carry the number of
    // DL1AA.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_logQSO WHERE dxPfx <> %1").arg(lookupDxcc("DL1AA"))), 0);
}

void TstLogScans::renumberingWithoutDialog()
{
    // Takes away the factory that init() installed. The scans must then do their work without a
    // dialog, for the renumbering as well as for a list.
    CLogDb::setScanDialogFactory(nullptr);
    addQsos({makeQso("K1ABC", utc("2024-03-01T10:00:00"))});
    CLogDb db;
    QVERIFY(db.runVerifyCallsTask());
    QCOMPARE(FakeScanDialog::s_iMade, 0);
    QCOMPARE(scalar(QStringLiteral("SELECT dxPfx FROM tbl_logQSO")), lookupDxcc("K1ABC"));
    QCOMPARE(db.runDistinctListTask(false), QStringList({"CW"}));
}

void TstLogScans::failedUpdateIsReported()
{
    const QDateTime t = utc("2024-03-01T10:00:00");
    addQsos({makeQso("DL1ABC", t), makeQso("FAIL01", t), makeQso("K1ABC", t)});
    QSqlQuery q;
    // This must come before the trigger is created, since the trigger would abort an update that
    // touches the FAIL01 row.
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET dxPfx = 9999")));
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER kova_test_fail BEFORE UPDATE ON tbl_logQSO "
                                  "WHEN NEW.stCall = 'FAIL01' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    CLogDb db;
    // One refused call is enough for a false result, even though the other two calls are written.
    QVERIFY(!db.runVerifyCallsTask());
    QVERIFY(db.lastError().contains(QLatin1String("1 calls not renumbered")));
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
    // The call that failed keeps its rows; the others were written.
    QCOMPARE(text(QStringLiteral("SELECT dxPfx FROM tbl_logQSO WHERE stCall = 'FAIL01'")), QStringLiteral("9999"));
    QCOMPARE(scalar(QStringLiteral("SELECT dxPfx FROM tbl_logQSO WHERE stCall = 'DL1ABC'")), lookupDxcc("DL1ABC"));
    QCOMPARE(scalar(QStringLiteral("SELECT dxPfx FROM tbl_logQSO WHERE stCall = 'K1ABC'")), lookupDxcc("K1ABC"));

    // Quiet: the same failure without a box.
    CLogDb quiet;
    quiet.m_bQuiet = true;
    QVERIFY(!quiet.runVerifyCallsTask());
    // The trigger is still in place, so the second run fails the same way; the count stays at the
    // one warning from the first run.
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
}

void TstLogScans::missingLogbookIsReported_data()
{
    emptyLogEveryScan_data();
}

void TstLogScans::missingLogbookIsReported()
{
    QFETCH(int, scan);
    // The logbook file vanished under the open connection: no scan may
    // create an empty file in its place or pass for an empty log.
    QTemporaryDir dir;
    const QString stGone = dir.filePath(QStringLiteral("gone.db3"));
    {
        // The file is removed while this connection still has it open, which Unix allows. The
        // scans use connections of their own and so meet the missing path. The block ends the
        // object before the shared log is opened again.
        CDBQuorvel other;
        QVERIFY(other.openFile(stGone));
        QVERIFY(QFile::remove(stGone));
        CLogDb db;
        switch (scan) {
        case 0:
            QVERIFY(db.runDistinctListTask(true).isEmpty());
            break;
        case 1:
            QVERIFY(db.runDistinctListTask(false).isEmpty());
            break;
        case 2:
            QVERIFY(db.runCountryListTask().isEmpty());
            break;
        default:
            QVERIFY(!db.runVerifyCallsTask());
            break;
        }
        // The empty lists above look just like those of an empty log; the error text and the
        // single warning are what tell the two apart.
        QVERIFY(!db.lastError().isEmpty());
        QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
        QVERIFY(FakeScanDialog::s_lLast.bClosed);
        // SQLite creates a missing database file on a plain read-write open, so the path is
        // checked again after the scan.
        QVERIFY(!QFile::exists(stGone));
    }
    QVERIFY(m_log.open()); // back to the shared file
}

void TstLogScans::fakeDialogKeepsTheContract()
{
    // The stand-in serves every signature the scans reach by text, as the
    // real dialog does.
    QCOMPARE(progressContractMissing(FakeScanDialog::staticMetaObject, PROGRESS_USER_SCAN), QStringList());
}

// Runs with a QCoreApplication and without widgets, which works because the fake dialog is a plain
// QObject. The moc file is included below because the Q_OBJECT classes are defined in this source
// file.
QTEST_GUILESS_MAIN(TstLogScans)
#include "tst_logscans.moc"

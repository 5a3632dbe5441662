// The filled logbook of the log views (tests/common/filledlogbook.h): what
// it writes, read back by the sqlite3 tool, and that two fills agree.

#include "../common/filledlogbook.h"
#include "../common/peertools.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks that the generated test logbook follows a fixed pattern. pattern() looks at single QSOs
// from fixtureQso() without a database; the other two tests let fillLogbookFixture() write a whole
// file and read it with the sqlite3 tool, so the result does not depend on the program's own
// reading code. The country data loaded in initTestCase() must be there first, because the calls
// are resolved with it. The helper here returns the first output line of a query, or an empty
// string when there is none.
QString one(const QString &stDb, const QString &stSql)
{
    return peer::sqliteRows(stDb, stSql).value(0);
}

} // namespace

class TstFilledLogbook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pattern_data();
    void pattern();
    void filledLogThroughSqlite();
    void hundredThousand();

private:
    // Not passed to anything: it takes up the prompts of the database class simply by existing, so
    // it lives as long as the test object.
    ScriptedUserPrompt m_prompt;
};

void TstFilledLogbook::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    // Without the countries no call would resolve, and the checks of bResolved and nUnresolved
    // would fail.
    QVERIFY(kovatest::loadFixtureCountries());
}

void TstFilledLogbook::pattern_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QString>("country");
    // Of 5,000 QSOs: 1,250 stations, each worked four times.
    QTest::newRow("first") << 0 << "DL1AAA"
                           << "160m"
                           << "CW" << 0x70007u << "Fed. Rep. of Germany";
    // 0x4 is the LoTW sent bit alone, so the other five dates must be missing.
    QTest::newRow("second station") << 1 << "F2AAA"
                                    << "40m"
                                    << "SSB" << 0x4u << "France";
    // "UA9" already ends in a digit, so the suffix follows directly, where DL and F get a digit
    // first. 0x40006 is eQSL sent (0x2), LoTW sent (0x4) and LoTW received (0x40000).
    QTest::newRow("prefix ending in a digit") << 8 << "UA9AAA"
                                              << "60m"
                                              << "SSB" << 0x40006u << "Asiatic Russia";
    // At index 48 the prefix is DL again and the suffix has moved from AAA to AAB, which keeps the
    // calls distinct.
    QTest::newRow("second round of prefixes") << 48 << "DL7AAB"
                                              << "80m"
                                              << "PSK31" << 0x60007u << "Fed. Rep. of Germany";
    // 5,000 / 4 = 1,250, so index 1250 is the first station's second QSO. The call repeats while
    // band, mode and flags differ.
    QTest::newRow("first station again") << 1250 << "DL1AAA"
                                         << "20m"
                                         << "FM" << 0x6u << "Fed. Rep. of Germany";
}

void TstFilledLogbook::pattern()
{
    QFETCH(int, index);
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(uint, flags);
    QFETCH(QString, country);
    bool bResolved = false;
    // The total matters as well as the index, because it sets after how many stations the calls
    // repeat.
    const QsoData q = kovatest::fixtureQso(index, 5000, &bResolved);
    QVERIFY(bResolved);
    QCOMPARE(q.stCall, call);
    QCOMPARE(q.stBand, band);
    QCOMPARE(q.stMode, mode);
    QCOMPARE(q.qslFlags, flags);
    QCOMPARE(q.stCountry, country);
    // The QSOs lie one minute apart, so index 1250 starts 20 hours and 50 minutes after the first.
    // The start times are therefore unique.
    QCOMPARE(q.dtStartTime, kovatest::fixtureStart().addSecs(60 * index));
    // The frequency lies in the band it names.
    const auto *pBand = std::find_if(std::begin(kovatest::kFixtureBands), std::end(kovatest::kFixtureBands),
                                     [&](const kovatest::SFixtureBand &b) { return band == QLatin1String(b.szName); });
    // The band limits are in kHz, the QSO's frequency in Hz.
    QVERIFY(q.uiFqTx >= pBand->uiLowKHz * 1000 && q.uiFqTx <= pBand->uiHighKHz * 1000);
    // Each set bit has its date, each clear bit none.
    QCOMPARE(q.dateQslSent.isValid(), (flags & 0x1) != 0);
    // Each received bit is its sent bit shifted by sixteen: 0x1 and 0x10000 for paper cards, 0x2
    // and 0x20000 for eQSL, 0x4 and 0x40000 for LoTW.
    QCOMPARE(q.dateQslRcvd.isValid(), (flags & 0x10000) != 0);
    QCOMPARE(q.dateEQslSent.isValid(), (flags & 0x2) != 0);
    QCOMPARE(q.dateEQslRcvd.isValid(), (flags & 0x20000) != 0);
    QCOMPARE(q.dateLoTWQslSent.isValid(), (flags & 0x4) != 0);
    QCOMPARE(q.dateLoTWQslRcvd.isValid(), (flags & 0x40000) != 0);
    QVERIFY(q.iDxcc > 0);
    QVERIFY(q.iCqz > 0);
    QCOMPARE(int(q.uiDxPfx), lookupDxcc(call));
}

// 5,000 QSOs, twice into two files: sqlite3 counts them and their contest
// rows, finds every call resolved, every band, mode and QSL mark of the
// pattern, and the same rows in both files.
void TstFilledLogbook::filledLogThroughSqlite()
{
    if (!peer::available(QStringLiteral("sqlite3")))
        QSKIP("sqlite3 is not installed");
    QTemporaryDir dir;
    QStringList lDbs;
    for (const char *pszName : {"one.db3", "two.db3"}) {
        const QString stDb = dir.filePath(QLatin1String(pszName));
        // Lives for one pass of the loop, so the file is closed before the next one is opened and
        // before sqlite3 reads it. The fill is given no database and writes to the one opened
        // here.
        CDBQuorvel db;
        QVERIFY(db.openFile(stDb));
        const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(5000);
        QVERIFY2(r.bOk, qPrintable(r.stError));
        QCOMPARE(r.nUnresolved, 0);
        lDbs << stDb;
    }
    const QString &stDb = lDbs.at(0);
    QCOMPARE(one(stDb, QStringLiteral("select count(*) from tbl_logQSO")), QStringLiteral("5000"));
    QCOMPARE(one(stDb, QStringLiteral("select count(distinct stCall) from tbl_logQSO")), QStringLiteral("1250"));
    // The join counts a contest row only if it points to an existing QSO and carries the same CQ
    // zone. One QSO in five has such a row.
    QCOMPARE(one(stDb, QStringLiteral("select count(*) from tbl_qsoContest q join tbl_logQSO l "
                                      "on l.recId = q.ref_qsoLog and l.iCqz = q.Waz")),
             QStringLiteral("1000"));
    QCOMPARE(one(stDb, QStringLiteral("select count(*) from tbl_logQSO where iDxcc = 0 or iCqz = 0 or stCountry = ''")),
             QStringLiteral("0"));
    QCOMPARE(peer::sqliteRows(stDb, QStringLiteral("select distinct stMode from tbl_logQSO order by 1")),
             (QStringList {"AM", "CW", "FM", "FT8", "PSK31", "RTTY", "SSB"}));
    // Every QSO lies in one "ALL" band of the band plan, all eleven in use.
    QCOMPARE(one(stDb, QStringLiteral("select count(distinct b.bandName) || '/' || count(*) from tbl_logQSO l join "
                                      "tbl_bandsList b on b.modeName = 'ALL' and l.frTx >= b.startFq * 1000 and "
                                      "l.frTx <= b.endFq * 1000")),
             QStringLiteral("11/5000"));
    // The earliest DL1AAA is index 0 with flags 0x70007, so all six bits are set. sqlite3 prints
    // the bit values in decimal, 0x10000 as 65536.
    QCOMPARE(peer::sqliteRows(stDb, QStringLiteral("select qslFlags & 1, qslFlags & 65536, qslFlags & 2, qslFlags & "
                                                   "131072, qslFlags & 4, qslFlags & 262144 from tbl_logQSO where "
                                                   "stCall = 'DL1AAA' order by startTime limit 1")),
             QStringList {QStringLiteral("1|65536|2|131072|4|262144")});
    // Comparing two truth values with != finds the rows where mark and date disagree, in either
    // direction. A date counts as missing when it is null or empty.
    QCOMPARE(one(stDb, QStringLiteral("select count(*) from tbl_logQSO where ((qslFlags & 1) != 0) != (qslSent is not "
                                      "null and qslSent != '') or ((qslFlags & 262144) != 0) != (loTWQslRecv is not "
                                      "null and loTWQslRecv != '')")),
             QStringLiteral("0"));
    // The unique start times make this order the same in both files, so the dumps can be compared
    // line by line.
    const QString stDump = QStringLiteral("select stCall, startTime, frTx, stMode, dxPfx, qslFlags, qslSent from "
                                          "tbl_logQSO order by startTime");
    QCOMPARE(peer::sqliteRows(lDbs.at(1), stDump), peer::sqliteRows(stDb, stDump));
}

// The size the log-view benches use: all stored, every call resolved.
void TstFilledLogbook::hundredThousand()
{
    if (!peer::available(QStringLiteral("sqlite3")))
        QSKIP("sqlite3 is not installed");
    QTemporaryDir dir;
    const QString stDb = dir.filePath(QStringLiteral("big.db3"));
    {
        // The inner block closes the database before sqlite3 opens the file.
        CDBQuorvel db;
        QVERIFY(db.openFile(stDb));
        const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(100000);
        QVERIFY2(r.bOk, qPrintable(r.stError));
        QCOMPARE(r.nUnresolved, 0);
    }
    // The sum adds 1 for each row without a DXCC number or country, so 0 means that all were
    // resolved. 25,000 is again a quarter of the QSOs.
    QCOMPARE(one(stDb, QStringLiteral("select count(*), count(distinct stCall), sum(iDxcc = 0 or stCountry = '') "
                                      "from tbl_logQSO")),
             QStringLiteral("100000|25000|0"));
    QCOMPARE(one(stDb, QStringLiteral("select count(*) from tbl_qsoContest")), QStringLiteral("20000"));
}

QTEST_GUILESS_MAIN(TstFilledLogbook)
#include "tst_filledlogbook.moc"

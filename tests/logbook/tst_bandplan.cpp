// Band plan lists, frequency look-ups and the consistency check, on the
// default plan of a new logbook file and on hand-made lists.

#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs the band plan functions on a real database file that stays open for the whole run. The
// functions share two global lists, allBandsList and activeBandsList, which reloadBandLists()
// fills from the table and validateBandPlan() marks with error flags. A test therefore either
// changes the table and reloads, or assigns allBandsList directly and leaves the table alone.
// Edges in the records are in kHz; findBandByFrequency() takes kHz too, but bandNameForFrequency()
// takes Hz, and the two treat the upper edge of a band differently.
Q_DECLARE_METATYPE(BandRecord)

namespace {
// The frequencies are in kHz and come in the order start, end, default. Nothing is checked here,
// so the tests can build broken rows on purpose.
BandRecord rec(const char *szBand, const char *szMode, quint32 uiStart, quint32 uiEnd, quint32 uiDef,
               quint32 uiRecId = 0)
{
    BandRecord r;
    r.bandName = QString::fromLatin1(szBand);
    r.modeName = QString::fromLatin1(szMode);
    r.trcvrName = QStringLiteral("DEFAULT");
    r.startFq = uiStart;
    r.endFq = uiEnd;
    r.defFq = uiDef;
    r.recId = uiRecId;
    r.isActive = true;
    return r;
}

// Keeps order and repeats, so comparing two such lists also checks the sequence of the rows.
QStringList names(const QList<BandRecord> &list)
{
    QStringList out;
    for (const BandRecord &r : list)
        out << r.bandName + QLatin1Char('/') + r.modeName;
    return out;
}

// Runs on Qt's default database connection, which has to be the one m_db opened. A failing
// statement is recorded as a test failure, but the macro returns only from this helper and the
// caller runs on.
void exec(const QString &stSql)
{
    QSqlQuery q;
    QVERIFY2(q.exec(stSql), qPrintable(stSql));
}
} // namespace

class TstBandPlan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void listsFollowTable();
    void activeListSkipsInactiveRows();
    void loadedRecordsCarryTheirFields();
    void findBandByFrequency_data();
    void findBandByFrequency();
    void bandNameForFrequency_data();
    void bandNameForFrequency();
    void highBandsDoNotWrapOntoLowFrequencies();
    void defaultPlanMarksExactlyTwoRows();
    void reloadClearsFlags();
    void validateHandMadeLists_data();
    void validateHandMadeLists();
    void emptyTableGivesEmptyAnswers();

private:
    // Declared first and so destroyed last: the database file lives in this directory and must be
    // closed before the directory is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedUserPrompt> m_prompt;
    std::unique_ptr<CDBQuorvel> m_db;
};

void TstBandPlan::initTestCase()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_prompt.reset(new ScriptedUserPrompt);
    m_db.reset(new CDBQuorvel);
    QVERIFY(m_db->openFile(m_dir->filePath(QStringLiteral("quorvel.db3"))));
}

void TstBandPlan::cleanupTestCase()
{
    // Reverse order of initTestCase(): the database goes first, while the prompt and the directory
    // still exist.
    m_db.reset();
    m_prompt.reset();
    m_dir.reset();
}

// Each test changes the table inside a transaction that is rolled back, so
// every test starts from the default plan of a new file.
void TstBandPlan::init()
{
    QVERIFY(m_db->database().transaction());
    // The lists were emptied after the previous test, so they are filled again from the table,
    // here still with its default rows.
    reloadBandLists();
}

void TstBandPlan::cleanup()
{
    // The rollback restores the table but not these globals. They are emptied before the check
    // below, which would leave the function early on failure.
    allBandsList.clear();
    activeBandsList.clear();
    QVERIFY(m_db->database().rollback());
}

void TstBandPlan::listsFollowTable()
{
    QCOMPARE(allBandsList.size(), 56);
    QCOMPARE(activeBandsList.size(), 56);
    // Rows may share a start frequency, hence "<=": an ALL row and a mode row of one band can
    // begin at the same place.
    for (int i = 1; i < allBandsList.size(); ++i)
        QVERIFY(allBandsList.at(i - 1).startFq <= allBandsList.at(i).startFq);
    QCOMPARE(allBandsList.first().bandName, QStringLiteral("160m"));
    QCOMPARE(allBandsList.first().startFq, 1810u);
    QCOMPARE(allBandsList.last().bandName, QStringLiteral("23cm"));
}

void TstBandPlan::activeListSkipsInactiveRows()
{
    // 60m has a single row, its ALL row, so the active list shrinks by exactly one, from 56 to 55.
    exec(QStringLiteral("update tbl_bandsList set isActive=0 where bandName='60m'"));
    reloadBandLists();
    QCOMPARE(allBandsList.size(), 56);
    QCOMPARE(activeBandsList.size(), 55);
    QVERIFY(!names(activeBandsList).contains(QStringLiteral("60m/ALL")));
    QVERIFY(names(allBandsList).contains(QStringLiteral("60m/ALL")));
    // The loaded record does not carry the column; the list choice does.
    for (const BandRecord &r : qAsConst(allBandsList))
        QVERIFY(r.isActive);
    for (int i = 1; i < activeBandsList.size(); ++i)
        QVERIFY(activeBandsList.at(i - 1).startFq <= activeBandsList.at(i).startFq);
}

void TstBandPlan::loadedRecordsCarryTheirFields()
{
    exec(QStringLiteral("update tbl_bandsList set isModified=1 where recId=16"));
    const QList<BandRecord> list = loadBandList(false);
    QCOMPARE(list.size(), 56);
    bool bFound = false;
    for (const BandRecord &r : list) {
        // Loading alone does not run the consistency check, so even the rows that
        // reloadBandLists() would mark are still at 0.
        QCOMPARE(r.errorFlag, 0);
        if (r.recId == 16) {
            bFound = true;
            QCOMPARE(r.bandName, QStringLiteral("20m"));
            QCOMPARE(r.modeName, QStringLiteral("RTTY"));
            QCOMPARE(r.trcvrName, QStringLiteral("DEFAULT"));
            QCOMPARE(r.startFq, 14065u);
            QCOMPARE(r.endFq, 14112u);
            QCOMPARE(r.defFq, 14080u);
            QVERIFY(r.isModified);
        } else {
            QVERIFY(!r.isModified);
        }
    }
    // Without this the loop would also pass if row 16 were missing from the list.
    QVERIFY(bFound);
}

void TstBandPlan::findBandByFrequency_data()
{
    QTest::addColumn<double>("kHz");
    QTest::addColumn<bool>("allOnly");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");

    // 14070 lies in the CW row and in the ALL row of 20m. The row of a specific mode is preferred,
    // and the ALL row is the answer when nothing more specific fits or when allOnly is set.
    QTest::newRow("14070 -> 20m CW, not ALL") << 14070.0 << false << true << "20m"
                                              << "CW";
    QTest::newRow("14070 ALL only -> 20m ALL") << 14070.0 << true << true << "20m"
                                               << "ALL";
    // The range is start <= kHz < end, so 7400 is already outside 40m while 7399.5 is still
    // inside.
    QTest::newRow("7400 upper edge excluded") << 7400.0 << false << false << ""
                                              << "";
    QTest::newRow("7400 ALL only excluded") << 7400.0 << true << false << ""
                                            << "";
    QTest::newRow("7399.5 only the ALL row") << 7399.5 << false << true << "40m"
                                             << "ALL";
    QTest::newRow("1810 lower edge included") << 1810.0 << false << true << "160m"
                                              << "CW";
    // Guards the fraction: rounded to whole kHz this would become 1810 and hit 160m.
    QTest::newRow("1809.9 below 160m") << 1809.9 << false << false << ""
                                       << "";
    QTest::newRow("5300 60m has only ALL") << 5300.0 << false << true << "60m"
                                           << "ALL";
    // 6m ALL (50000-50200) comes first but lets the walk go on to 6m SSB.
    QTest::newRow("50150 ALL then SSB") << 50150.0 << false << true << "6m"
                                        << "SSB";
    QTest::newRow("51000 beyond 6m ALL") << 51000.0 << false << true << "6m"
                                         << "SSB";
    // The ALL row of 6m ends at 50200 and allOnly skips the SSB row that answers the same
    // frequency above.
    QTest::newRow("51000 ALL only") << 51000.0 << true << false << ""
                                    << "";
    QTest::newRow("between bands") << 2500.0 << false << false << ""
                                   << "";
    // The sign must count: 14070 without it would be found in 20m.
    QTest::newRow("negative") << -14070.0 << false << false << ""
                              << "";
}

void TstBandPlan::findBandByFrequency()
{
    QFETCH(double, kHz);
    QFETCH(bool, allOnly);
    QFETCH(bool, found);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    // The record goes in filled with stale values, so a miss has to clear it and not merely return
    // false.
    BandRecord out = rec("stale", "stale", 1, 2, 1, 99);
    out.isModified = true;
    // The leading "::" is needed because the test method has the same name and would hide the
    // function under test.
    QCOMPARE(::findBandByFrequency(kHz, out, allOnly), found);
    QCOMPARE(out.bandName, band);
    QCOMPARE(out.modeName, mode);
    if (!found) {
        QCOMPARE(out.startFq, 0u);
        QCOMPARE(out.recId, 0u);
        QVERIFY(!out.isActive);
        QVERIFY(!out.isModified);
        QVERIFY(out.trcvrName.isEmpty());
    }
}

void TstBandPlan::bandNameForFrequency_data()
{
    QTest::addColumn<uint>("hz");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("band");

    // 7400 kHz times 1000 is exactly this value, and here the upper edge belongs to the band,
    // unlike in findBandByFrequency().
    QTest::newRow("7400000 CW, ALL row edge") << 7400000u << "CW"
                                              << "40m";
    QTest::newRow("14074000 FT8 via ALL row") << 14074000u << "FT8"
                                              << "20m";
    QTest::newRow("1810000 lower edge") << 1810000u << "SSB"
                                        << "160m";
    QTest::newRow("1300000000 upper edge 23cm") << 1300000000u << "CW"
                                                << "23cm";
    QTest::newRow("1300000001 above 23cm") << 1300000001u << "CW"
                                           << "";
    // A row fits if its mode is ALL or equals the given mode. 51 MHz is beyond the ALL row, so SSB
    // finds 6m, while CW and the lower case "ssb" find nothing.
    QTest::newRow("51000000 SSB row beyond ALL") << 51000000u << "SSB"
                                                 << "6m";
    QTest::newRow("51000000 CW nothing") << 51000000u << "CW"
                                         << "";
    QTest::newRow("mode compared exactly") << 51000000u << "ssb"
                                           << "";
    QTest::newRow("zero") << 0u << "CW"
                          << "";
}

void TstBandPlan::bandNameForFrequency()
{
    QFETCH(uint, hz);
    QFETCH(QString, mode);
    QFETCH(QString, band);
    QCOMPARE(::bandNameForFrequency(hz, mode), band);
}

void TstBandPlan::highBandsDoNotWrapOntoLowFrequencies()
{
    // 10368000 kHz * 1000 does not fit 32 bits; computed with wrap-around
    // its edges would fall near 1.8 GHz.
    allBandsList = {rec("3cm", "ALL", 10368000, 10450000, 10368100)};
    // Modulo 2^32 the edges would be 1778065408 and 1860065408, and this frequency lies between
    // them.
    QCOMPARE(::bandNameForFrequency(1800000000u, QStringLiteral("CW")), QString());
    // The largest 32-bit value, still below the true lower edge of 10368000000 Hz. It would match
    // if the edges were cut off at that limit.
    QCOMPARE(::bandNameForFrequency(4294967295u, QStringLiteral("CW")), QString());
}

void TstBandPlan::defaultPlanMarksExactlyTwoRows()
{
    const QList<BandRecord> bad = validateBandPlan();
    QCOMPARE(names(bad), (QStringList {QStringLiteral("20m/HELL"), QStringLiteral("6m/ALL")}));
    for (const BandRecord &r : bad)
        QCOMPARE(r.errorFlag, 1);
    // The flag is looked up by recId in the state the check left behind; an unknown id such as
    // 9999 gives 0.
    QCOMPARE(bandErrorFlag(21), 1); // 20m HELL
    QCOMPARE(bandErrorFlag(43), 1); // 6m ALL
    QCOMPARE(bandErrorFlag(41), 0); // 6m SSB reaches beyond 6m ALL but is not compared with it
    QCOMPARE(bandErrorFlag(15), 0);
    QCOMPARE(bandErrorFlag(9999), 0);
    int flagged = 0;
    for (const BandRecord &r : qAsConst(allBandsList))
        flagged += r.errorFlag;
    QCOMPARE(flagged, 2);
    // Running it again finds the same rows.
    QCOMPARE(names(validateBandPlan()), names(bad));
}

void TstBandPlan::reloadClearsFlags()
{
    // Marks every row, so the count after the reload tells the cases apart: 56 if old flags
    // survived, 0 if the reload did not run the check, 2 if it did both.
    for (BandRecord &r : allBandsList)
        r.errorFlag = 1;
    reloadBandLists();
    int flagged = 0;
    for (const BandRecord &r : qAsConst(allBandsList))
        flagged += r.errorFlag;
    QCOMPARE(flagged, 2); // only the rows the check marks again
}

void TstBandPlan::validateHandMadeLists_data()
{
    // The list can be a column because BandRecord is declared as a metatype at global scope; Qt
    // then handles a QList of it by itself.
    QTest::addColumn<QList<BandRecord>>("list");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("duplicate band and mode")
        << QList<BandRecord> {rec("20m", "CW", 14000, 14070, 14010), rec("20m", "CW", 14000, 14070, 14010)}
        << QStringList {"20m/CW", "20m/CW"};
    // The end 14400 is beyond 14350. Only the mode row is blamed, not the ALL row it leaves.
    QTest::newRow("mode row beyond its ALL row")
        << QList<BandRecord> {rec("20m", "ALL", 14000, 14350, 14070), rec("20m", "RTTY", 14065, 14400, 14080)}
        << QStringList {"20m/RTTY"};
    // The same rule with the rows swapped: CW starts at 13900, below 14000, and is blamed although
    // it comes first in the list.
    QTest::newRow("mode row before its ALL row, outside")
        << QList<BandRecord> {rec("20m", "CW", 13900, 14070, 14010), rec("20m", "ALL", 14000, 14350, 14070)}
        << QStringList {"20m/CW"};
    QTest::newRow("mode row on the ALL edges")
        << QList<BandRecord> {rec("20m", "ALL", 14000, 14350, 14070), rec("20m", "SSB", 14000, 14350, 14100)}
        << QStringList {};
    QTest::newRow("start above end") << QList<BandRecord> {rec("20m", "CW", 14350, 14000, 14100)}
                                     << QStringList {"20m/CW"};
    QTest::newRow("default above end") << QList<BandRecord> {rec("20m", "CW", 14000, 14350, 14351)}
                                       << QStringList {"20m/CW"};
    // A default frequency may equal the start or the end; one kHz more, as 14351 in the row above,
    // is an error.
    QTest::newRow("default on both edges")
        << QList<BandRecord> {rec("20m", "CW", 14000, 14350, 14000), rec("17m", "CW", 18068, 18168, 18168)}
        << QStringList {};
    // Both rows cover 3900 to 4000 and neither has precedence, so both are reported. Sharing just
    // the edge 4000, as in the next row, is no overlap.
    QTest::newRow("overlapping ALL rows of two bands")
        << QList<BandRecord> {rec("80m", "ALL", 3500, 4000, 3600), rec("75m", "ALL", 3900, 4100, 3950)}
        << QStringList {"80m/ALL", "75m/ALL"};
    QTest::newRow("ALL rows that only touch")
        << QList<BandRecord> {rec("80m", "ALL", 3500, 4000, 3600), rec("75m", "ALL", 4000, 4100, 4050)}
        << QStringList {};
    // Neither row is an ALL row, so the common stretch from 3900 to 4000 is accepted.
    QTest::newRow("mode rows of two bands overlap freely")
        << QList<BandRecord> {rec("80m", "CW", 3500, 4000, 3600), rec("75m", "CW", 3900, 4100, 3950)} << QStringList {};
    QTest::newRow("two mode rows of one band are not compared")
        << QList<BandRecord> {rec("20m", "CW", 14000, 14350, 14010), rec("20m", "SSB", 14100, 14400, 14100)}
        << QStringList {};
    // The first conflict ends the comparisons of a row: SSB lies outside
    // the ALL row too, but the ALL row stopped at CW.
    QTest::newRow("first conflict stops the walk")
        << QList<BandRecord> {rec("20m", "ALL", 14000, 14350, 14070), rec("20m", "CW", 13000, 14070, 14010),
                              rec("20m", "SSB", 14000, 15000, 14100)}
        << QStringList {"20m/CW"};
    // A row is judged by itself first. The default 14500 is above the end 14350, so the ALL row
    // drops out and CW, starting at 13000, has nothing to be measured against.
    QTest::newRow("broken row is not compared")
        << QList<BandRecord> {rec("20m", "ALL", 14000, 14350, 14500), rec("20m", "CW", 13000, 14070, 14010)}
        << QStringList {"20m/ALL"};
}

void TstBandPlan::validateHandMadeLists()
{
    QFETCH(QList<BandRecord>, list);
    QFETCH(QStringList, expected);
    // The check works on this global list, so the table is not needed here. The order of the rows
    // is part of the test case.
    allBandsList = list;
    const QList<BandRecord> bad = validateBandPlan();
    QCOMPARE(names(bad), expected);
    int flagged = 0;
    for (const BandRecord &r : qAsConst(allBandsList))
        flagged += r.errorFlag;
    QSet<int> distinct;
    for (int i = 0; i < allBandsList.size(); ++i) {
        if (allBandsList.at(i).errorFlag)
            distinct.insert(i);
    }
    // The sum of the flags equals the number of flagged rows only if a flag is never more than 1,
    // also for a row in several conflicts.
    QCOMPARE(flagged, distinct.size());
    QCOMPARE(flagged > 0, !expected.isEmpty());
}

void TstBandPlan::emptyTableGivesEmptyAnswers()
{
    // The deletion is undone by the rollback in cleanup(), so later tests see the default rows
    // again.
    exec(QStringLiteral("delete from tbl_bandsList"));
    reloadBandLists();
    QVERIFY(allBandsList.isEmpty());
    QVERIFY(activeBandsList.isEmpty());
    // Filled beforehand, so that the empty name below shows the record was cleared even with no
    // rows to search.
    BandRecord out = rec("x", "y", 1, 2, 1);
    QVERIFY(!::findBandByFrequency(14070.0, out));
    QVERIFY(out.bandName.isEmpty());
    QCOMPARE(::bandNameForFrequency(14070000u, QStringLiteral("CW")), QString());
    QCOMPARE(bandErrorFlag(1), 0);
    QVERIFY(validateBandPlan().isEmpty());
}

QTEST_GUILESS_MAIN(TstBandPlan)
#include "tst_bandplan.moc"

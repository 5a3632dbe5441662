// The statistic matrix's queries and the statistics window: the matrix
// engine over a small log (cells, filters, bound values, failed queries), the
// marks and fills of the statistics tables by mode class, and the window
// offscreen (combos, messages, a filled table, its workbook read back).

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/messagerecorder.h"
#include "../common/xlsxreadback.h"
#include "country/countrylist.h"
#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/excelexport.h"
#include "logviews/qsostatmatrix.h"
#include "logviews/statistics.h"
#include "logviews/statisticsfill.h"
#include "logviews/xlsxbackend.h"
#include "platform/scriptedprompt.h"

#include <QComboBox>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One QSO of the test log. The field confirm picks at most one of the three confirmation dates
// that insertLog fills in, so a row shows how a single kind of confirmation counts by itself.
struct SLogQso
{
    const char *szCall;
    const char *szMode;
    quint32 uiHz;
    enum { None, Paper, EQsl, LoTW } confirm;
};

// Germany: FM on 20 m confirmed by eQSL only, PSK31 on 40 m by paper, RTTY on
// 15 m by LoTW, CW on 80 m unconfirmed; Japan: SSB on 20 m.
const SLogQso kLog[] = {{"DL1AB", "FM", 14300000, SLogQso::EQsl},
                        {"DL1AB", "PSK31", 7040000, SLogQso::Paper},
                        {"DL2CD", "RTTY", 21080000, SLogQso::LoTW},
                        {"DL1ABC", "CW", 3520000, SLogQso::None},
                        {"JA1XY", "SSB", 14200000, SLogQso::None}};

} // namespace

// Qt Test runs the private slots in the order of their declaration: initTestCase once, then init
// and cleanup around every test function and around every data row of marksByModeClass. Each of
// these runs therefore starts with an empty log, and a test that needs QSOs has to put them in
// itself.
class TstStatistics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void matrixCells();
    void matrixBindsTheCall();
    void matrixFailedQueries();
    void contestAnswers();
    void marksByModeClass_data();
    void marksByModeClass();
    void dxccAllRowsAndSummary();
    void byCountryAndZones();
    void bandsBeyondThePlansRows();
    void tablesAgreeWithCellQueries();
    void windowCombos();
    void windowMessages();
    void windowShowsTable();
    void exportZonesReadBack();
    void exportToUnwritablePlace();

private:
    // Stands outside the slots section, as Qt Test would otherwise run it as a test of its own.
    void insertLog();
    ScriptedUserPrompt m_prompt;
    FakeMainServices m_services;
    // Declared before m_db, so that destruction in reverse order closes the database before its
    // directory is deleted, as cleanup does too.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CDBQuorvel> m_db;
    // Entity code and CQ zone of DL1AB, looked up once in initTestCase. The tests use them in
    // criteria and to find rows, so no number from the country data is written into the
    // expectations.
    int m_iGermany = 0;
    int m_iGermanyZone = 0;
};

// The fixture countries must be loaded before the first lookup. A failed check here makes Qt Test
// skip all the test functions, which could not find their Germany rows anyway.
void TstStatistics::initTestCase()
{
    // Silences only debug and info output of the kova categories; warnings still reach the test
    // log.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false\nkova.*.info=false"));
    QVERIFY(kovatest::loadFixtureCountries());
    DxccInfoData info;
    QVERIFY(lookupDxccInfo(QStringLiteral("DL1AB"), info) >= 0);
    m_iGermany = info.CountryIdx;
    m_iGermanyZone = info.Waz;
    QVERIFY(m_iGermany > 0);
}

void TstStatistics::init()
{
    // A new directory for each test gives each a new database file, so tables dropped or rows
    // added by one test cannot reach the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<CDBQuorvel>();
    QVERIFY(m_db->openFile(m_dir->filePath(QStringLiteral("log.db3"))));
    // The prompt object lives as long as the test class, so its recorded entries must be emptied
    // here for the tests that compare the whole list or its size.
    m_prompt.m_lEntries.clear();
}

void TstStatistics::cleanup()
{
    // Close the database first, then remove the directory that holds its file. matrixFailedQueries
    // has already reset m_db by now, and a second reset does nothing.
    m_db.reset();
    m_dir.reset();
}

void TstStatistics::insertLog()
{
    CLogDb log;
    int i = 0;
    for (const SLogQso &q : kLog) {
        // The running number gives the five rows the values 0 to 4, so no two QSOs are made with
        // the same one.
        QsoData qso = kovatest::resolvedQso(q.szCall, q.szMode, q.uiHz, i++);
        const QDate day(2024, 6, 1);
        if (q.confirm == SLogQso::Paper)
            qso.dateQslRcvd = day;
        if (q.confirm == SLogQso::EQsl)
            qso.dateEQslRcvd = day;
        if (q.confirm == SLogQso::LoTW)
            qso.dateLoTWQslRcvd = day;
        // A failing QVERIFY returns only from this helper: the test is marked as failed, but its
        // caller carries on with an incomplete log.
        QVERIFY(log.insertQso(qso));
    }
}

// One query object is changed step by step, so each stage keeps the settings of the stages before
// it unless it resets them. The order of the blocks is part of what is tested.
void TstStatistics::matrixCells()
{
    insertLog();
    SStatMatrixQuery query;
    query.stCall = QStringLiteral("DL1AB");
    query.iPrefixIndex = lookupDxcc(query.stCall);
    SStatMatrix m = buildStatMatrix(query);
    QVERIFY(m.ok());
    // DL2CD is no call that starts with DL1AB; DL1ABC is.
    QCOMPARE(m.lstModes, (QStringList {"CW", "FM", "PSK31"}));
    QCOMPARE(m.iSizeRows, 3);
    const int c80 = m.lstBands.indexOf(QStringLiteral("80m"));
    const int c40 = m.lstBands.indexOf(QStringLiteral("40m"));
    // Row 0 is CW, where the only match is DL1ABC: another call that begins with the one asked
    // for, so the cell has the bit for other calls and nothing else.
    QCOMPARE(m.cell(0, c80).iValue, int(kStatOtherCalls));
    // Row 2 is PSK31, worked with DL1AB itself and confirmed on paper, so both bits are set.
    QCOMPARE(m.cell(2, c40).iValue, int(kStatCallWorked | kStatQslRcvd));
    // The criteria carry the country index and not the call, even though the call filter is on for
    // this query.
    QCOMPARE(m.cell(2, c40).stCriteria, QStringLiteral("mode=PSK31;band=40m;dxccpfx=%1").arg(query.iPrefixIndex));
    QVERIFY(m.bCallSeen);

    // Without the call filter the whole country; hidden modes give no row.
    query.bCallFilter = false;
    query.lstHiddenModes = QStringList {QStringLiteral("CW")};
    m = buildStatMatrix(query);
    // RTTY is new here: it comes from DL2CD, which the call filter kept out above. CW would be
    // there too, from DL1ABC, if it were not hidden.
    QCOMPARE(m.lstModes, (QStringList {"FM", "PSK31", "RTTY"}));

    // Contest bands restrict the columns, contest modes add their rows.
    query.lstBands = QStringList {QStringLiteral("40m"), QStringLiteral("15m")};
    query.lstModes = QStringList {QStringLiteral("RTTY"), QStringLiteral("SSB")};
    query.lstHiddenModes.clear();
    m = buildStatMatrix(query);
    QCOMPARE(m.lstBands.size(), 2);
    QCOMPARE(m.lstModes, (QStringList {"RTTY", "SSB"}));
    QVERIFY(m.cell(0, m.lstBands.indexOf(QStringLiteral("15m"))).bFilled);
    // SSB has a row because it was asked for, but both of its cells stay empty: the only SSB QSO
    // is with Japan, and on 20 m, which is not among the columns.
    QVERIFY(!m.cell(1, 0).bFilled && !m.cell(1, 1).bFilled);
    // In contest mode only contest QSOs count: there are none.
    query.bContestOnly = true;
    m = buildStatMatrix(query);
    QCOMPARE(m.lstModes, (QStringList {"RTTY", "SSB"}));
    // The same RTTY cell on 15 m was filled before bContestOnly was set, so the flag alone empties
    // it. The rows stay, as they come from the list of modes and not from the log.
    QVERIFY(!m.cell(0, m.lstBands.indexOf(QStringLiteral("15m"))).bFilled);
}

// A call with SQL in it is a value: nothing matches, nothing fails.
void TstStatistics::matrixBindsTheCall()
{
    insertLog();
    SStatMatrixQuery query;
    query.stCall = QStringLiteral("DL1AB' OR 1=1 --");
    query.iPrefixIndex = lookupDxcc(QStringLiteral("DL1AB"));
    query.lstModes = QStringList {QStringLiteral("CW') OR ('1'='1")};
    const SStatMatrix m = buildStatMatrix(query);
    QVERIFY2(m.ok(), qPrintable(m.stError));
    // The odd mode text comes back unchanged as the name of a row, so it was handled as a mode
    // like any other.
    QCOMPARE(m.lstModes, query.lstModes);
    QVERIFY(!statMatrixCellSql(query).contains(QLatin1String("OR 1=1")));
}

// Breaks the queries from the inside out. With only the contest table gone, the band query still
// works and the size query is the one that fails; once the band table is gone too, the band
// failure is reported, although the size query could not work either. The first failure is the one
// the caller sees.
void TstStatistics::matrixFailedQueries()
{
    insertLog();
    SStatMatrixQuery query;
    query.stCall = QStringLiteral("DL1AB");
    query.iPrefixIndex = lookupDxcc(query.stCall);
    // Needed for the first failure: the contest table is what the size query must stumble over.
    query.bContestOnly = true;
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DROP TABLE tbl_qsoContest")));
    SStatMatrix m = buildStatMatrix(query);
    QCOMPARE(m.failure, SStatMatrix::SizeQuery);
    QVERIFY(!m.stError.isEmpty());
    QVERIFY(q.exec(QStringLiteral("DROP TABLE tbl_bandsList")));
    m = buildStatMatrix(query);
    QCOMPARE(m.failure, SStatMatrix::BandQuery);
    QVERIFY(m.lstModes.isEmpty());
    // Without a logbook nothing is asked (and nothing warns).
    q = QSqlQuery();
    m_db.reset();
    kovatest::MessageRecorder recorder;
    m = buildStatMatrix(query);
    QCOMPARE(m.failure, SStatMatrix::NoLogbook);
}

void TstStatistics::contestAnswers()
{
    // States 0 to 3 each have a bit value of their own; the other numbers tried, 4, 101 and -1,
    // all end at 256.
    const QList<QPair<int, int>> bits = {{0, 1}, {1, 32}, {2, 64}, {3, 128}, {4, 256}, {101, 256}, {-1, 256}};
    for (const auto &b : bits)
        QCOMPARE(statCellBitsOfContestState(b.first), b.second);
    QMap<quint32, int> answer;
    // An empty answer gives -1 for any key asked here, while an answer that has entries but not
    // this key gives 0. The two must stay apart: by the table above, -1 becomes 256 and 0 becomes
    // 1.
    QCOMPARE(statCellStateOfAnswer(answer, 5), -1);
    answer.insert(6, 2);
    QCOMPARE(statCellStateOfAnswer(answer, 5), 0);
    QCOMPARE(statCellStateOfAnswer(answer, 6), 2);

    // The pass makes missing cells and consumes states in row order.
    SStatMatrix m;
    m.lstBands = QStringList {QStringLiteral("20m"), QStringLiteral("40m")};
    m.lstModes = QStringList {QStringLiteral("CW")};
    // One CW row with two cells: the first is left unfilled, the second has a count and criteria,
    // so the pass meets both cases.
    m.cells = {QVector<SStatMatrixCell>(2)};
    m.cells[0][1].bFilled = true;
    m.cells[0][1].iCount = 3;
    m.cells[0][1].stCriteria = QStringLiteral("mode=CW;band=40m;dxccpfx=9");
    QList<QPair<int, int>> visits;
    // The callback returns state 1 for column 0 and state 3 for column 1, which must come out as
    // the bits 32 and 128 below.
    applyContestStates(m, [&](int r, int c) {
        visits << qMakePair(r, c);
        return c == 0 ? 1 : 3;
    });
    QCOMPARE(visits, (QList<QPair<int, int>> {{0, 0}, {0, 1}}));
    QCOMPARE(m.cell(0, 0).iValue, 32);
    // A cell that had no criteria gets them built from its row and column names, with nothing
    // after dxccpfx=.
    QCOMPARE(m.cell(0, 0).stCriteria, QStringLiteral("mode=CW;band=20m;dxccpfx="));
    QCOMPARE(m.cell(0, 1).iValue, 128);
    QCOMPARE(m.cell(0, 1).iCount, 3);
    // A cell that was filled keeps its count of 3 and its own criteria; only its value is
    // replaced.
    QCOMPARE(m.cell(0, 1).stCriteria, QStringLiteral("mode=CW;band=40m;dxccpfx=9"));
}

// Each row names a mode class, a band and the mark expected for Germany in the log of insertLog: W
// for worked, C for confirmed, empty for no mark. The same expectation is used for the entity and
// for its zone.
void TstStatistics::marksByModeClass_data()
{
    QTest::addColumn<int>("iClass");
    QTest::addColumn<QString>("stBand");
    QTest::addColumn<QString>("stMark");
    using namespace statfill;
    // FM confirmed by eQSL only: worked, and only in PHONE and MIXED.
    QTest::newRow("FM phone") << int(Phone) << "20m"
                              << "W";
    QTest::newRow("FM mixed") << int(Mixed) << "20m"
                              << "W";
    QTest::newRow("FM not digital") << int(Digital) << "20m"
                                    << "";
    QTest::newRow("FM not cw") << int(Cw) << "20m"
                               << "";
    // PSK31 confirmed on paper: DIGITAL and DIG/RTTY, not RTTY.
    QTest::newRow("PSK digital") << int(Digital) << "40m"
                                 << "C";
    QTest::newRow("PSK digrtty") << int(DigRtty) << "40m"
                                 << "C";
    QTest::newRow("PSK not rtty") << int(Rtty) << "40m"
                                  << "";
    // RTTY confirmed by LoTW: RTTY and DIG/RTTY, not DIGITAL.
    QTest::newRow("RTTY rtty") << int(Rtty) << "15m"
                               << "C";
    QTest::newRow("RTTY digrtty") << int(DigRtty) << "15m"
                                  << "C";
    QTest::newRow("RTTY not digital") << int(Digital) << "15m"
                                      << "";
    QTest::newRow("CW unconfirmed") << int(Cw) << "80m"
                                    << "W";
    // MIXED takes in every QSO of the log, so an empty mark here can only come from the band.
    QTest::newRow("nothing on 10m") << int(Mixed) << "10m"
                                    << "";
}

// Asks markCell for the same band and class twice, by entity and by zone. Both must agree, since
// no QSO outside Germany in this log would change the zone's mark.
void TstStatistics::marksByModeClass()
{
    QFETCH(int, iClass);
    QFETCH(QString, stBand);
    QFETCH(QString, stMark);
    insertLog();
    CLogDb log;
    QStandardItem entity, zone;
    const char cEntity = statfill::markCell(log, &entity, statfill::dxccCriteria(stBand, m_iGermany, iClass));
    const char cZone = statfill::markCell(log, &zone, statfill::zoneCriteria(stBand, m_iGermanyZone, iClass));
    // Without a mark markCell returns a zero character. It is turned into an empty string first,
    // because a string made from it would have length one and not equal the empty expectation.
    QCOMPARE(QString(cEntity ? QString(QLatin1Char(cEntity)) : QString()), stMark);
    QCOMPARE(cZone, cEntity);
    QCOMPARE(entity.text(), stMark);
    // An unmarked cell must keep the default brush, so a fill colour always goes with a letter.
    if (stMark.isEmpty()) {
        QCOMPARE(entity.background(), QBrush());
        return;
    }
    QCOMPARE(entity.background().color(), stMark == QLatin1String("C") ? QColor(Qt::red) : QColor(Qt::green));
    QCOMPARE(entity.foreground().color(), QColor(Qt::darkBlue));
    QCOMPARE(int(entity.textAlignment()), 0x84);
    // Nothing to ask about: no mark.
    QCOMPARE(statfill::markCell(log, &entity, QString()), char(0));
    // Only marked rows get this far, so the criteria do have matches and the zero result is due to
    // the null item alone.
    QCOMPARE(statfill::markCell(log, nullptr, statfill::dxccCriteria(stBand, m_iGermany, iClass)), char(0));
}

// The table has one row per entity in the order of the prefixes, then four summary rows. Five
// leading columns come before the ten bands, which makes 15; a band's column is therefore 5 plus
// its index in statisticsBands.
void TstStatistics::dxccAllRowsAndSummary()
{
    insertLog();
    CLogDb log;
    QStandardItemModel model;
    QVERIFY(statfill::fillDxccAll(log, &model, statfill::Mixed, nullptr));
    const QMap<QString, qint32> entities = dxccCodeByPrefix();
    const int n = entities.size();
    QVERIFY(n > 300);
    QCOMPARE(model.rowCount(), n + 4);
    QCOMPARE(model.columnCount(), 15);
    QCOMPARE(model.horizontalHeaderItem(0)->text(), QStringLiteral("Pfx"));
    QCOMPARE(model.horizontalHeaderItem(5)->text(), QStringLiteral("160m"));
    QCOMPARE(model.item(0, 0)->text(), entities.firstKey());
    int iGermanyRow = -1;
    // The row is searched by the entity code in column 2, as its position depends on how many
    // prefixes sort before it.
    for (int r = 0; r < n; ++r) {
        if (model.item(r, 2)->text() == QString::number(m_iGermany))
            iGermanyRow = r;
    }
    QVERIFY(iGermanyRow >= 0);
    QCOMPARE(model.item(iGermanyRow, 3)->text(), QString::number(m_iGermanyZone));
    // 20m: Germany worked (eQSL only), Japan worked: two entities worked.
    const int c20 = 5 + statfill::statisticsBands().indexOf(QStringLiteral("20m"));
    const int c40 = 5 + statfill::statisticsBands().indexOf(QStringLiteral("40m"));
    QCOMPARE(model.item(iGermanyRow, c20)->text(), QStringLiteral("W"));
    QCOMPARE(model.item(n, 1)->text(), QStringLiteral("All time Worked"));
    QCOMPARE(model.item(n, c20)->text(), QStringLiteral("2"));
    QCOMPARE(model.item(n + 1, 1)->text(), QStringLiteral("All time Confirmed"));
    // Germany's FM contact on 20 m has only an eQSL, which does not count as confirmed here, and
    // Japan's has nothing, so the confirmed count is 0 while the worked count is 2.
    QCOMPARE(model.item(n + 1, c20)->text(), QStringLiteral("0"));
    QCOMPARE(model.item(n + 1, c40)->text(), QStringLiteral("1"));
    QCOMPARE(model.item(n + 2, 1)->text(), QStringLiteral("Countries Worked"));
    // Countries are counted once over all bands: Germany was worked on four bands but adds 1,
    // Japan adds the other.
    QCOMPARE(model.item(n + 2, 2)->text(), QStringLiteral("2"));
    QCOMPARE(model.item(n + 3, 1)->text(), QStringLiteral("Countries Confirmed"));
    // Germany is confirmed on 40 m and on 15 m, and still counts as one country.
    QCOMPARE(model.item(n + 3, 2)->text(), QStringLiteral("1"));
}

void TstStatistics::byCountryAndZones()
{
    insertLog();
    CLogDb log;
    QStandardItemModel model;
    // Entity 0 stands for no country: the fill refuses it and leaves the model without rows.
    QVERIFY(!statfill::fillDxccCountry(log, &model, 0, nullptr));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(statfill::fillDxccCountry(log, &model, m_iGermany, nullptr));
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.columnCount(), 10);
    QStringList lRows;
    for (int r = 0; r < 6; ++r)
        lRows << model.verticalHeaderItem(r)->text();
    // The rows follow the mode classes. The last one is written DIGRTTY here, while the window's
    // combo box shows DIG/RTTY.
    QCOMPARE(lRows, (QStringList {"MIXED", "CW", "PHONE", "RTTY", "DIGITAL", "DIGRTTY"}));
    QCOMPARE(model.item(5, statfill::statisticsBands().indexOf(QStringLiteral("15m")))->text(), QStringLiteral("C"));

    // The model is used again, so the rows and headers of the country table have to go first.
    model.clear();
    QVERIFY(statfill::fillCqZones(log, &model, statfill::Phone, nullptr));
    QCOMPARE(model.rowCount(), 40);
    QCOMPARE(model.verticalHeaderItem(0)->text(), QStringLiteral("Zone 1"));
    QCOMPARE(model.verticalHeaderItem(39)->text(), QStringLiteral("Zone 40"));
    const int c20 = statfill::statisticsBands().indexOf(QStringLiteral("20m"));
    // Zones count from 1 and rows from 0, so a zone stands in the row one below its number. PHONE
    // on 20 m holds the FM contact with its eQSL, hence W.
    QCOMPARE(model.item(m_iGermanyZone - 1, c20)->text(), QStringLiteral("W"));
}

// 6 m FT8 at 50.313 MHz lies beyond the new plan's 6 m "ALL" row (50.0 to
// 50.2 MHz): its band comes from the ADIF bands, in the tables and the matrix.
void TstStatistics::bandsBeyondThePlansRows()
{
    CLogDb log;
    QVERIFY(log.insertQso(kovatest::resolvedQso("DL1AB", "FT8", 50313000, 0)));
    // A second FT8 contact, on 2 m, gives the matrix check below another band in the same row.
    QVERIFY(log.insertQso(kovatest::resolvedQso("DL1AB", "FT8", 144174000, 1)));
    QStandardItemModel model;
    QVERIFY(statfill::fillDxccCountry(log, &model, m_iGermany, nullptr));
    const int c6 = statfill::statisticsBands().indexOf(QStringLiteral("6m"));
    QVERIFY(c6 >= 0);
    QCOMPARE(model.item(0, c6)->text(), QStringLiteral("W"));
    QCOMPARE(model.item(4, c6)->text(), QStringLiteral("W")); // DIGITAL

    SStatMatrixQuery query;
    query.stCall = QStringLiteral("DL1AB");
    query.iPrefixIndex = lookupDxcc(query.stCall);
    const SStatMatrix m = buildStatMatrix(query);
    QVERIFY(m.ok());
    QCOMPARE(m.lstModes, QStringList {QStringLiteral("FT8")});
    for (const char *szBand : {"6m", "2m"}) {
        const int c = m.lstBands.indexOf(QLatin1String(szBand));
        // Both contacts share the single FT8 row, so each band must have exactly one: a count of 2
        // or an empty cell would mean a frequency was put in the wrong band.
        QVERIFY2(c >= 0 && m.cells.at(0).at(c).bFilled && m.cells.at(0).at(c).iCount == 1, szBand);
    }
}

// The DXCC and zone tables are marked from one pass over the log; every
// band cell must show what its own criteria queries find (markCell), in
// every mode class, over the shared fixture (48 entities, 11 bands with
// 60 m outside the table, all QSL kinds) and rows whose entity or zone
// cannot equal a number: stored as text or as a fraction.
void TstStatistics::tablesAgreeWithCellQueries()
{
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(2000);
    QVERIFY2(r.bOk, qPrintable(r.stError));
    // Adds the five known QSOs on top of the 2000 of the fixture.
    insertLog();
    QSqlQuery q;
    // Plain SQL puts text and fractions where entity and zone numbers belong. The calls and dates
    // are ordinary and both rows have a QSL date, so a table that rounded or converted these
    // values would show marks the criteria queries do not find.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO tbl_logQSO (stCall, startTime, frTx, stMode, iDxcc, iCqz, qslRecv) "
                                  "VALUES ('ZZ1ODD', '2024-07-01T10:00:00', 14010000, 'CW', 'abc', 5.5, "
                                  "'2024-07-30'), ('ZZ2ODD', '2024-07-01T10:01:00', 7010000, 'CW', 230.5, 'x', "
                                  "'2024-07-30')")));
    // Entities no QSO names can show nothing: their cells are checked
    // without asking the log about each.
    QSet<int> logged;
    QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT iDxcc FROM tbl_logQSO")));
    while (q.next())
        logged.insert(q.value(0).toInt());
    // Makes sure the fixture brought enough entities for the comparison below to mean something.
    QVERIFY(logged.size() > 40);
    CLogDb log;
    const QStringList lBands = statfill::statisticsBands();
    for (int iClass = 0; iClass < statfill::kModeClassCount; ++iClass) {
        QStandardItemModel entities, zones;
        QVERIFY(statfill::fillDxccAll(log, &entities, iClass, nullptr));
        QVERIFY(statfill::fillCqZones(log, &zones, iClass, nullptr));
        int nMarked = 0;
        // Compares one table cell with a fresh item marked by markCell: text, both colours and
        // alignment. For criteria that find nothing the fresh item stays at its defaults, and the
        // table's cell must be the same. A failing check leaves only this lambda; the loops go on.
        const auto check = [&](const QStandardItemModel &model, int iRow, int iCol, const QString &stCriteria) {
            QStandardItem expected;
            nMarked += statfill::markCell(log, &expected, stCriteria) ? 1 : 0;
            const QStandardItem *pShown = model.item(iRow, iCol);
            QVERIFY(pShown);
            QVERIFY2(pShown->text() == expected.text() && pShown->background() == expected.background()
                         && pShown->foreground() == expected.foreground()
                         && pShown->textAlignment() == expected.textAlignment(),
                     qPrintable(stCriteria));
        };
        // The last four rows are the summary, which has no entity code to ask for.
        for (int row = 0; row < entities.rowCount() - 4; ++row) {
            const int iCode = entities.item(row, 2)->text().toInt();
            for (int b = 0; b < lBands.size(); ++b) {
                if (logged.contains(iCode))
                    check(entities, row, 5 + b, statfill::dxccCriteria(lBands.at(b), iCode, iClass));
                else
                    QCOMPARE(entities.item(row, 5 + b)->text(), QString());
            }
        }
        for (int iZone = 1; iZone <= 40; ++iZone)
            for (int b = 0; b < lBands.size(); ++b)
                check(zones, iZone - 1, b, statfill::zoneCriteria(lBands.at(b), iZone, iClass));
        // Counts the cells where markCell did find something. Without this limit the test would
        // also pass if both sides were empty everywhere.
        QVERIFY2(nMarked > 100, qPrintable(QString::number(nMarked)));
    }
}

// The log is filled before the window is made, as the country list must already hold its entities.
// The statistics are picked by index: 0 is all countries, 1 a single country, 2 the CQ zones.
void TstStatistics::windowCombos()
{
    insertLog();
    CStatistics window;
    window.show();
    auto *pStat = window.findChild<QComboBox *>(QStringLiteral("comboBoxStatistics"));
    auto *pCountry = window.findChild<QComboBox *>(QStringLiteral("comboBoxCountry"));
    auto *pMode = window.findChild<QComboBox *>(QStringLiteral("comboBoxMode"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Statistics"));
    QCOMPARE(pStat->currentText(), QStringLiteral("DXCC (all country)"));
    QCOMPARE(pMode->currentText(), QStringLiteral("MIXED"));
    QVERIFY(pMode->isEnabled());
    QVERIFY(!pCountry->isEnabled());
    QCOMPARE(pCountry->currentText(), QString());
    // The entities of the log, by prefix, after the empty item.
    QStringList lCountries;
    for (int i = 0; i < pCountry->count(); ++i)
        lCountries << pCountry->itemText(i);
    QCOMPARE(lCountries.size(), 3);
    QCOMPARE(lCountries.at(0), QString());
    QVERIFY(lCountries.at(1).startsWith(QLatin1String("DL (")));
    QVERIFY(lCountries.at(2).startsWith(QLatin1String("JA (")));
    // The item's data holds the entity code, so the choice does not depend on the text shown.
    QCOMPARE(pCountry->itemData(1).toInt(), m_iGermany);
    QStringList lModes;
    for (int i = 0; i < pMode->count(); ++i)
        lModes << pMode->itemText(i);
    QCOMPARE(lModes, (QStringList {"", "MIXED", "CW", "PHONE", "RTTY", "DIGITAL", "DIG/RTTY"}));

    // Chosen while the country combo is still disabled: switching to the single country statistic
    // must keep this choice, as checked below.
    pCountry->setCurrentIndex(1);
    pStat->setCurrentIndex(1);
    QVERIFY(pCountry->isEnabled());
    QVERIFY(!pMode->isEnabled());
    QCOMPARE(pMode->currentIndex(), 0);
    QCOMPARE(pCountry->currentIndex(), 1);
    // Changing to the zones turns the roles round: the country goes back to its empty item and is
    // disabled, and the mode, emptied by the statistic before, returns to MIXED.
    pStat->setCurrentIndex(2);
    QVERIFY(!pCountry->isEnabled());
    QCOMPARE(pCountry->currentIndex(), 0);
    QCOMPARE(pMode->currentText(), QStringLiteral("MIXED"));
}

// Goes through the requests that cannot be met, in a window over an empty log. The messages are
// compared as one list, so their order and number count as well as their words.
void TstStatistics::windowMessages()
{
    CStatistics window;
    window.show();
    auto *pStat = window.findChild<QComboBox *>(QStringLiteral("comboBoxStatistics"));
    auto *pMode = window.findChild<QComboBox *>(QStringLiteral("comboBoxMode"));
    auto *pShow = window.findChild<QPushButton *>(QStringLiteral("pushButtonShow"));
    auto *pExcel = window.findChild<QPushButton *>(QStringLiteral("pushButtonExcel"));
    // Export before any table was shown, which gives the first message.
    QTest::mouseClick(pExcel, Qt::LeftButton);
    pMode->setCurrentIndex(0);
    QTest::mouseClick(pShow, Qt::LeftButton);
    // The single country statistic with the country still at its empty item gives the third
    // message.
    pStat->setCurrentIndex(1);
    QTest::mouseClick(pShow, Qt::LeftButton);
    pStat->setCurrentIndex(2);
    // Must follow the change of statistic, which puts the mode back to MIXED; set earlier, the
    // empty mode would be lost and no message would come.
    pMode->setCurrentIndex(0);
    QTest::mouseClick(pShow, Qt::LeftButton);
    QStringList lTexts;
    for (const auto &e : m_prompt.m_lEntries)
        lTexts << e.stText;
    QCOMPARE(lTexts, (QStringList {"Please prepare statistics first!", "Please select mode!", "Please select country!",
                                   "Please select mode!"}));
    QCOMPARE(window.model()->rowCount(), 0);
}

void TstStatistics::windowShowsTable()
{
    insertLog();
    CStatistics window;
    window.show();
    auto *pStat = window.findChild<QComboBox *>(QStringLiteral("comboBoxStatistics"));
    auto *pMode = window.findChild<QComboBox *>(QStringLiteral("comboBoxMode"));
    auto *pShow = window.findChild<QPushButton *>(QStringLiteral("pushButtonShow"));
    pStat->setCurrentIndex(2);
    // Chosen after the statistic, because a change of statistic can set the mode combo itself.
    pMode->setCurrentIndex(pMode->findText(QStringLiteral("DIG/RTTY")));
    QTest::mouseClick(pShow, Qt::LeftButton);
    QStandardItemModel *pModel = window.model();
    QCOMPARE(pModel->rowCount(), 40);
    const int c40 = statfill::statisticsBands().indexOf(QStringLiteral("40m"));
    // The PSK31 contact confirmed on paper counts in DIG/RTTY, so Germany's zone shows C on 40 m.
    QCOMPARE(pModel->item(m_iGermanyZone - 1, c40)->text(), QStringLiteral("C"));
    auto *pView = window.findChild<QTableView *>(QStringLiteral("tableView"));
    QCOMPARE(pView->model(), pModel);
    QVERIFY(m_prompt.m_lEntries.isEmpty());
    // The window stays as it was until the next show.
    pStat->setCurrentIndex(0);
    // Still the 40 zones: picking another statistic alone does not refill the model.
    QCOMPARE(pModel->rowCount(), 40);
}

namespace {

// Fills "CQ zones" MIXED in the window and exports it into stFolder;
// answers the workbook's path (empty when none was finished).
QString exportZones(CStatistics &window, const QString &stFolder)
{
    window.findChild<QComboBox *>(QStringLiteral("comboBoxStatistics"))->setCurrentIndex(2);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pushButtonShow")), Qt::LeftButton);
    QString stOpened;
    // The opener notes the path instead of starting a program. If the export never gets as far as
    // opening a workbook, stOpened stays empty and tells the caller so.
    XlsxBackend::setOpener([&](const QString &stPath) { stOpened = stPath; });
    CExcelExport::setBackendFactory([&] { return std::make_unique<XlsxBackend>(stFolder); });
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pushButtonExcel")), Qt::LeftButton);
    // The factory and the opener are static and hold references to this function's parameter and
    // local variable, so both must be cleared before it returns. The click has finished its work
    // by then.
    CExcelExport::setBackendFactory({});
    XlsxBackend::setOpener({});
    return stOpened;
}

} // namespace

// The zone table lands with its row headers in column A and its band
// headers in row 1 from column B, read back by openpyxl.
void TstStatistics::exportZonesReadBack()
{
    insertLog();
    CStatistics window;
    window.show();
    // Must outlive the reading back, as the workbook lies in it and goes when it does.
    QTemporaryDir out;
    const QString stPath = exportZones(window, out.path());
    QVERIFY(!stPath.isEmpty());
    const QJsonObject book = kovatest::readXlsxBack(stPath);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    QVERIFY(!cells.isEmpty());
    QVERIFY(!cells.contains(QStringLiteral("A1")));
    QCOMPARE(cells.value(QStringLiteral("A2")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("Zone 1"));
    // Row 1 holds the band headers, so zone z stands in row z + 1: zone 1 in A2, zone 40 in A41.
    QCOMPARE(cells.value(QStringLiteral("A41")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("Zone 40"));
    const QJsonObject b1 = cells.value(QStringLiteral("B1")).toObject();
    QCOMPARE(b1.value(QStringLiteral("value")).toString(), QStringLiteral("160m"));
    QVERIFY(b1.value(QStringLiteral("bold")).toBool());
    QCOMPARE(b1.value(QStringLiteral("fill")).toString(), QStringLiteral("FFA5A5A5"));
    QCOMPARE(book.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));
    // Unmarked cells: black (the writer stores it as the theme's text
    // colour, black) on white; a marked one keeps its colours.
    const QJsonObject b2 = cells.value(QStringLiteral("B2")).toObject();
    QCOMPARE(b2.value(QStringLiteral("font")).toString(), QStringLiteral("theme:1"));
    QCOMPARE(b2.value(QStringLiteral("fill")).toString(), QStringLiteral("FFFFFFFF"));
    const int c40 = statfill::statisticsBands().indexOf(QStringLiteral("40m"));
    // Column numbers start at 1 for A and the bands begin at B, so band index 0 gives column 2.
    // The zone's number plus 1 is its row.
    const QString stMarked = CExcelExport::columnName(2 + c40) + QString::number(1 + m_iGermanyZone);
    const QJsonObject marked = cells.value(stMarked).toObject();
    QCOMPARE(marked.value(QStringLiteral("value")).toString(), QStringLiteral("C"));
    // The colours are written with the opacity first: solid red for the fill, and below it solid
    // dark blue for the text, the same as markCell gives a confirmed cell.
    QCOMPARE(marked.value(QStringLiteral("fill")).toString(), QStringLiteral("FFFF0000"));
    QCOMPARE(marked.value(QStringLiteral("font")).toString(), QStringLiteral("FF000080"));
    QCOMPARE(marked.value(QStringLiteral("h")).toString(), QStringLiteral("center"));
    // Only the box that tells where the workbook is.
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.first().stText, QStringLiteral("The workbook is written to\n") + stPath);
}

// A place that takes no file: the writer's one warning, the table as it was.
void TstStatistics::exportToUnwritablePlace()
{
    insertLog();
    CStatistics window;
    window.show();
    // On Linux no file can be created in this directory, whatever rights the user has, so the
    // write fails even when the tests run as root.
    QCOMPARE(exportZones(window, QStringLiteral("/proc/self")), QString());
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.first().stKind, QStringLiteral("warning"));
    QVERIFY2(m_prompt.m_lEntries.first().stText.contains(QStringLiteral("/proc/self")),
             qPrintable(m_prompt.m_lEntries.first().stText));
    // The failed export must leave the shown table, its headers and the window untouched, so that
    // the user can try again.
    QCOMPARE(window.model()->rowCount(), 40);
    QCOMPARE(window.model()->verticalHeaderItem(0)->text(), QStringLiteral("Zone 1"));
    QVERIFY(window.isVisible());
}

// Supplies main with the application object that the widgets need. The moc file is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstStatistics)
#include "tst_statistics.moc"

// The QSO list's criteria (built from the filter widgets' states, and their
// flags) and its loading over a 5,000-QSO logbook: the count in the title,
// incremental fetching, marks, the record-id column, typed texts that must
// not widen the list, sorting by a clicked title, and the view state kept
// across reloads.

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/messagerecorder.h"
#include "../common/peertools.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logviews/freezetablewidget.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchmodel.h"
#include "platform/scriptedprompt.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The test data tables hold the filters in a QVariant, which takes a type of one's own only once
// it is declared as a metatype, here ahead of its first use in addColumn().
Q_DECLARE_METATYPE(QsoListFilters)

namespace {

// A full hour in January 2024: at(2, 6) is 2024-01-02T06:00:00. It is UTC, so the expected
// criteria texts do not depend on the time zone of the machine.
QDateTime at(int iDay, int iHour)
{
    return QDateTime(QDate(2024, 1, iDay), QTime(iHour, 0), Qt::UTC);
}

} // namespace

// One logbook serves all the functions, while the table and the loader are built anew for each
// function and each data row. A test changes m_filters and calls slotSearch(), or hands a criteria
// text to loadQsoList(), and then reads the result from the host's title, the model and the table.
// The logbook is filled once and the tests only read it, so the expected counts hold in any order
// of the functions.
class TstQsoListLoader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buildCriteria_data();
    void buildCriteria();
    void splitCriteria_data();
    void splitCriteria();
    void loadsAndCounts();
    void typedTextNeverWidens_data();
    void typedTextNeverWidens();
    void marksAndRecordIdColumn();
    void sortToggle();
    void orderAsSqlite_data();
    void orderAsSqlite();
    void presetStandsForTheFilters();
    void nestedLoadIgnored();
    void viewStateSurvivesReload();
    void topRowFetchedUntilReached();
    void smallerResultScrollsToEnd();
    void outOfRangeStateTakesDefaults();

private:
    // Qt's warnings (a failed connect among them) fail the test function.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    // Declared before m_db and therefore destroyed after it, since members go in reverse order:
    // the folder is removed only once the database object is gone.
    QTemporaryDir m_dir;
    ScriptedUserPrompt m_prompt;
    CDBQuorvel m_db;
    FakeMainServices m_services;
    // cleanup() deletes this widget only; the table is its child and goes with it.
    QWidget *m_pHost = nullptr;
    FreezeTableWidget *m_pTable = nullptr;
    QsoListLoader *m_pLoader = nullptr;
    // The loader reads this through the function set in init(), so a changed field counts from the
    // next search on, without telling the loader.
    QsoListFilters m_filters;
};

// Runs once, before all else. If a check fails here, Qt Test runs none of the test functions, so
// none of them has to check that the logbook is there.
void TstQsoListLoader::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    // The settings go to the temporary folder before the first table or loader exists, so the
    // tests neither depend on the user's own settings nor change them.
    setSettingsFile(m_dir.filePath(QStringLiteral("kova.ini")));
    QVERIFY(m_db.openFile(m_dir.filePath(QStringLiteral("log.db3"))));
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(5000);
    QVERIFY2(r.bOk, qPrintable(r.stError));
}

// Runs before each function and also before each row of a data-driven one, so no row sees the
// table, sort order or view state of another.
void TstQsoListLoader::init()
{
    // Comes first, so that warnings given while the widgets are built and connected are caught
    // too.
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pHost = new QWidget;
    // The loader adds its count to this title: "Search results" becomes "Search results: 5000
    // QSO(s)".
    m_pHost->setWindowTitle(QStringLiteral("Search results"));
    m_pTable = new FreezeTableWidget(m_pHost);
    // The height matters to the scrolling tests: even the 108 rows of smallerResultScrollsToEnd()
    // must not fit into it.
    m_pTable->resize(900, 500);
    m_pHost->resize(900, 500);
    m_pLoader = new QsoListLoader(m_pTable, m_pHost, m_pHost);
    // The test object outlives each function, so without this the filters of the function before
    // would still apply.
    m_filters = QsoListFilters();
    m_pLoader->setFiltersSource([this] { return m_filters; });
    m_pHost->show();
    // Row positions and scroll ranges, which later checks read with indexAt() and maximum(), are
    // settled only for a table that is laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_pHost));
}

void TstQsoListLoader::cleanup()
{
    // The recorder goes before the widgets, so it covers the test function itself but not the
    // teardown of the host.
    m_pRecorder.reset();
    delete m_pHost;
}

// The rows build on each other: newRow() stores a copy of the filters as they are at that moment,
// and the same variable is then changed for the next row. Moving a row or an assignment therefore
// changes what the rows after it test.
void TstQsoListLoader::buildCriteria_data()
{
    QTest::addColumn<QsoListFilters>("filters");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("criteria");
    QsoListFilters f;
    QTest::newRow("nothing") << f << QString() << QString();
    f.bFromDate = true;
    f.dtFrom = at(2, 6);
    f.bText = true;
    f.stText = QStringLiteral("DL1 Bob");
    f.bBand = true;
    f.iBandIndex = 3;
    f.stBand = QStringLiteral("40m");
    // The comparison is of the whole text, so the order of the items counts as well: date, text,
    // band.
    QTest::newRow("from, text, band") << f << QString() << "fromdate=2024-01-02T06:00:00;stext=DL1 Bob;band=40m";
    QsoListFilters c;
    c.bContest = true;
    // The plain dates are switched on together with the contest. The next row still expects no
    // criteria, so an active contest filter puts the plain dates out of use even when no contest
    // is chosen.
    c.bFromDate = c.bToDate = true;
    c.dtFrom = at(1, 0);
    c.dtTo = at(3, 0);
    QTest::newRow("contest, none chosen") << c << QString() << QString();
    // Contests to choose from are not enough: as long as no index is set, nothing is added.
    c.lstContests = {{at(5, 0), at(6, 12)}, {at(7, 0), at(8, 0)}};
    QTest::newRow("contest list, no current") << c << QString() << QString();
    // Index 1 is the second pair, 7 to 8 January. Its times are used, not the 1 and 3 January of
    // dtFrom and dtTo.
    c.iContestIndex = 1;
    QTest::newRow("contest chosen") << c << QString() << "fromdate=2024-01-07T00:00:00;todate=2024-01-08T00:00:00";
    QsoListFilters e;
    // Both filters are on and both would give an iDxcc item. Only the prefix's 230 may appear; the
    // country's 281 comes up once bPrefix is off.
    e.bPrefix = e.bCountry = true;
    e.iPrefixIndex = e.iCountryIndex = 0;
    e.prefixData = 230;
    e.countryData = 281;
    QTest::newRow("prefix wins over country") << e << QString() << "iDxcc=230";
    e.bPrefix = false;
    QTest::newRow("country") << e << QString() << "iDxcc=281";
    // An index of -1 means no current entry. The 281 left in countryData must then be ignored.
    e.iCountryIndex = -1;
    QTest::newRow("country without current") << e << QString() << QString();
    QsoListFilters m;
    m.bMode = true;
    m.iModeIndex = 0;
    m.stModeData = QStringLiteral("FT8");
    m.bText = true; // an empty text adds nothing
    QTest::newRow("mode, empty text, ids") << m << "12,7,31"
                                           << "mode=FT8;recid=IN (12,7,31)";
    // The comma-separated ids are wrapped into IN (...) in the order given, and need no other
    // filter beside them.
    QTest::newRow("ids alone") << QsoListFilters() << "12,7,31"
                               << "recid=IN (12,7,31)";
    QsoListFilters s;
    // The sort item names the column by its title, not its number. The blank after ASC or DESC is
    // part of the expected text.
    s.iSortColumn = 4;
    s.stSortTitle = QStringLiteral("Call");
    QTest::newRow("sort ascending") << s << QString() << "sortBy=Call ASC ";
    s.bSortAscending = false;
    s.bToDate = true;
    s.dtTo = at(9, 23);
    QTest::newRow("to, sort descending") << s << QString() << "todate=2024-01-09T23:00:00;sortBy=Call DESC ";
    // The end date, the sort order and the ids "1,2" are all still given here, and none of them
    // may be added to a preset.
    s.stPreset = QStringLiteral("stcall=DL1AAA");
    QTest::newRow("preset unchanged") << s << "1,2"
                                      << "stcall=DL1AAA";
}

void TstQsoListLoader::buildCriteria()
{
    // This is the free function, which needs only the filters and the ids; the loader's own
    // buildCriteria() takes the filters from its source instead.
    QFETCH(QsoListFilters, filters);
    QFETCH(QString, ids);
    QFETCH(QString, criteria);
    QCOMPARE(qsolist::buildCriteria(filters, ids), criteria);
}

// The result is the sum of one bit per recognised item. Item names match in any case, which the
// rows with ToDate, MODE and idxcc show.
void TstQsoListLoader::splitCriteria_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("flags");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("stcall") << "stcall=DL1AAA" << 0x01;
    QTest::newRow("stext") << "stext=x" << 0x02;
    QTest::newRow("fromdate") << "fromdate=2024-01-01T00:00:00" << 0x04;
    QTest::newRow("todate") << "ToDate=2024-01-01T00:00:00" << 0x08;
    QTest::newRow("mode") << "MODE=CW" << 0x10;
    QTest::newRow("band") << "band=20m" << 0x20;
    // A prefix and an entity number share the bit 0x40, as both pick the entity.
    QTest::newRow("dxccpfx") << "dxccpfx=12" << 0x40;
    QTest::newRow("iDxcc") << "idxcc=230" << 0x40;
    // Record ids, a custom condition and the sort order do restrict or order the list, but give no
    // bit.
    QTest::newRow("no bits") << "recid=IN (1,2);custom=stMode = 'CW';sortby=Call ASC " << 0;
    QTest::newRow("sortBy as sortby") << "sortBy=UTC ASC" << 0;
    // Band 0x20 and mode 0x10 make 0x30. The item without an equals sign and the one with two give
    // no bit, yet they do not spoil the items around them.
    QTest::newRow("several, one broken") << "band=20m;mode=CW;stcall;stext=a=b" << 0x30;
}

void TstQsoListLoader::splitCriteria()
{
    QFETCH(QString, criteria);
    QFETCH(int, flags);
    QCOMPARE(qsolist::splitCriteria(criteria), flags);
}

// The title must show the size of the whole selection while the model holds only its first 256
// rows, so the count cannot be taken from rowCount().
void TstQsoListLoader::loadsAndCounts()
{
    m_pLoader->slotSearch();
    QCOMPARE(m_pHost->windowTitle(), QStringLiteral("Search results: 5000 QSO(s)"));
    CSearchModelDelegate *pModel = m_pLoader->model();
    QVERIFY(pModel);
    QCOMPARE(pModel->rowCount(), 256);
    QVERIFY(pModel->canFetchMore());
    // 130 pixels at least, and the time's text whole in the table's font.
    QVERIFY(m_pTable->columnWidth(qsolist::ColUtc) >= 130);
    QVERIFY(m_pTable->columnWidth(qsolist::ColUtc)
            > QFontMetrics(m_pTable->font()).horizontalAdvance(QStringLiteral("2024-01-04 11:19:00")));
    // Newest first.
    QCOMPARE(pModel->index(0, qsolist::ColCall).data().toString(), kovatest::fixtureQso(4999, 5000).stCall);

    m_filters.bText = true;
    // Several calls parted by blanks are looked up together: three calls with four QSOs each make
    // 12. That is below one fetch of 256 rows, so nothing is left to fetch.
    m_filters.stText = QStringLiteral("DL1AAA F2AAA G3AAA");
    m_pLoader->slotSearch();
    // The new count replaces the earlier one in the title and is not appended to it.
    QCOMPARE(m_pHost->windowTitle(), QStringLiteral("Search results: 12 QSO(s)"));
    QCOMPARE(m_pLoader->model()->rowCount(), 12);
    QVERIFY(!m_pLoader->model()->canFetchMore());
}

// Both texts contain signs that the criteria text itself uses. If the first were split at its
// semicolon, its second half would hold for every QSO; if the second were dropped as malformed, no
// filter would be left. Either way the list would show all 5,000 QSOs instead of none.
void TstQsoListLoader::typedTextNeverWidens_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("custom item") << "x;custom=1 OR 1";
    QTest::newRow("equals sign") << "a=b";
}

void TstQsoListLoader::typedTextNeverWidens()
{
    QFETCH(QString, text);
    m_filters.bText = true;
    m_filters.stText = text;
    m_pLoader->slotSearch();
    QCOMPARE(m_pHost->windowTitle(), QStringLiteral("Search results: 0 QSO(s)"));
    QCOMPARE(m_pLoader->model()->rowCount(), 0);
}

// A search for a call marks Call, Name and QTH (4, 10 and 11), in the title and in the colour of
// the cells.
void TstQsoListLoader::marksAndRecordIdColumn()
{
    m_pLoader->loadQsoList(QStringLiteral("stcall=DL1AAA"));
    CSearchModelDelegate *pModel = m_pLoader->model();
    for (int c : {4, 10, 11}) {
        QVERIFY(pModel->headerData(c, Qt::Horizontal).toString().endsWith(QLatin1String(" * ")));
        QCOMPARE(pModel->index(0, c).data(Qt::ForegroundRole).value<QColor>(), QColor(227, 216, 131));
    }
    QVERIFY(m_pTable->isColumnHidden(qsolist::ColRecId));
    // The frozen columns are a view of their own over the table, so hiding the record id has to
    // reach both views.
    QVERIFY(m_pTable->frozenView()->isColumnHidden(qsolist::ColRecId));
    // A to date marks no column. Loading it after the call search also shows that the marks of the
    // load before are gone.
    m_pLoader->loadQsoList(QStringLiteral("todate=2024-01-02T00:00:00"));
    for (int c = 0; c < qsolist::ColumnCount; ++c)
        QVERIFY(!m_pLoader->model()->headerData(c, Qt::Horizontal).toString().contains(QLatin1Char('*')));
    QVERIFY(m_pTable->isColumnHidden(qsolist::ColRecId));
}

// The first click on a title sorts ascending, a second on the same title descending, and a click
// on another title starts with ascending again. Each click reloads the list at once, so the rows
// can be read right after it.
void TstQsoListLoader::sortToggle()
{
    m_pLoader->slotSearch();
    m_pLoader->slotSortLogView(qsolist::ColCall);
    QCOMPARE(m_pLoader->buildCriteria(), QStringLiteral("sortBy=Call ASC "));
    const QString stFirstAsc = m_pLoader->model()->index(0, qsolist::ColCall).data().toString();
    for (int r = 1; r < 100; ++r)
        QVERIFY(m_pLoader->model()->index(r - 1, qsolist::ColCall).data().toString()
                <= m_pLoader->model()->index(r, qsolist::ColCall).data().toString());
    // Digits come before letters in this order, so a call with a leading digit opens the list.
    QVERIFY(stFirstAsc.startsWith(QLatin1String("4X")));
    m_pLoader->slotSortLogView(qsolist::ColCall);
    QCOMPARE(m_pLoader->buildCriteria(), QStringLiteral("sortBy=Call DESC "));
    QVERIFY(m_pLoader->model()->index(0, qsolist::ColCall).data().toString() > stFirstAsc);
    m_pLoader->slotSortLogView(qsolist::ColName);
    QCOMPARE(m_pLoader->buildCriteria(), QStringLiteral("sortBy=Name ASC "));
    // The item does not always repeat the clicked title: the Submode column sorts by Mode, as the
    // frequency column below sorts by Band.
    m_pLoader->slotSortLogView(qsolist::ColSubmode);
    QCOMPARE(m_pLoader->buildCriteria(), QStringLiteral("sortBy=Mode ASC "));
    // The frequency column orders by transmit frequency: lowest first.
    m_pLoader->slotSortLogView(qsolist::ColFreqBand);
    QCOMPARE(m_pLoader->buildCriteria(), QStringLiteral("sortBy=Band ASC "));
    QVERIFY(m_pLoader->model()->index(0, qsolist::ColFreqBand).data().toString().contains(QLatin1String("160m")));
    // A marked title sorts without its mark.
    m_filters.bText = true;
    m_filters.stText = QStringLiteral("DL");
    m_pLoader->slotSearch();
    m_pLoader->slotSortLogView(qsolist::ColCall);
    QCOMPARE(m_pLoader->buildCriteria(), QStringLiteral("stext=DL;sortBy=Call ASC "));
}

// Each row pairs the criteria with the SQL that must give the same record ids in the same order.
// Many QSOs share a call, mode or frequency, so the order within equal values is tested too.
void TstQsoListLoader::orderAsSqlite_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("whereAndOrder"); // the same selection as sqlite3 is given it
    // Without a sort item the newest QSO comes first.
    QTest::newRow("newest first") << ""
                                  << "ORDER BY startTime DESC";
    QTest::newRow("call") << "sortBy=Call ASC "
                          << "ORDER BY stCall ASC";
    QTest::newRow("call, descending") << "sortBy=Call DESC "
                                      << "ORDER BY stCall DESC";
    // Every name of the fixture is empty: the whole order is that of ties.
    QTest::newRow("name") << "sortBy=Name ASC "
                          << "ORDER BY stName ASC";
    QTest::newRow("name, descending") << "sortBy=Name DESC "
                                      << "ORDER BY stName DESC";
    QTest::newRow("band") << "sortBy=Band ASC "
                          << "ORDER BY frTx ASC";
    QTest::newRow("start time") << "sortBy=UTC ASC "
                                << "ORDER BY datetime(startTime) ASC";
    QTest::newRow("mode filter, name") << "mode=CW;sortBy=Name ASC "
                                       << "WHERE stMode = 'CW' ORDER BY stName ASC";
    // The typed text has to match the start of the call, but may stand anywhere in the name or the
    // QTH.
    QTest::newRow("text filter, mode")
        << "stext=DL;sortBy=Mode DESC "
        << "WHERE stCall LIKE 'DL%' OR stName LIKE '%DL%' OR stQTH LIKE '%DL%' ORDER BY stMode DESC";
}

// Every row of the list in the order sqlite3 gives the plain selection,
// ties included: the list sorts its record ids apart from its columns.
void TstQsoListLoader::orderAsSqlite()
{
    QFETCH(QString, criteria);
    QFETCH(QString, whereAndOrder);
    m_pLoader->loadQsoList(criteria);
    CSearchModelDelegate *pModel = m_pLoader->model();
    // The model loads its rows in steps, so rowCount() covers the whole selection only after the
    // last fetch.
    while (pModel->canFetchMore())
        pModel->fetchMore();
    QStringList lShown;
    // The base class is called by name to get the stored record id, past whatever
    // CSearchModelDelegate::data() makes of the value for display.
    for (int r = 0; r < pModel->rowCount(); ++r)
        lShown << pModel->QSqlQueryModel::data(pModel->index(r, qsolist::ColRecId)).toString();
    // The expected ids are read from the same database file by a separate query, not through the
    // loader or its model.
    const QStringList lExpected = peer::sqliteRows(m_dir.filePath(QStringLiteral("log.db3")),
                                                   QStringLiteral("SELECT recId FROM tbl_logQSO ") + whereAndOrder);
    // Two empty or very short lists could agree by chance, so the selection must be large enough
    // to tell orders apart.
    QVERIFY(lExpected.size() > 100);
    QCOMPARE(lShown.size(), lExpected.size());
    QCOMPARE(lShown, lExpected);
    QVERIFY(m_pHost->windowTitle().endsWith(QStringLiteral(": %1 QSO(s)").arg(lExpected.size())));
}

// While a preset is set, the filters do not count: the four QSOs are all those of F2AAA, although
// the 20m band filter is on.
void TstQsoListLoader::presetStandsForTheFilters()
{
    m_pLoader->setPresetCriteria(QStringLiteral("stcall=F2AAA"));
    m_filters.bBand = true;
    m_filters.iBandIndex = 0;
    m_filters.stBand = QStringLiteral("20m");
    m_pLoader->loadQsoList(m_pLoader->buildCriteria());
    QCOMPARE(m_pHost->windowTitle(), QStringLiteral("Search results: 4 QSO(s)"));
    // The click leaves the preset criteria unchanged, but the sort order is remembered: it shows
    // up in the last check, once the preset is gone.
    m_pLoader->slotSortLogView(qsolist::ColCall);
    QCOMPARE(m_pLoader->buildCriteria(QStringLiteral("1,2")), QStringLiteral("stcall=F2AAA"));
    // A search started by the user drops the preset and returns to the filters.
    m_pLoader->slotSearch();
    QVERIFY(m_pLoader->presetCriteria().isEmpty());
    QCOMPARE(m_pLoader->buildCriteria(), QStringLiteral("band=20m;sortBy=Call ASC "));
}

// The zero timer fires while the first load handles events and asks for a second one. Were that
// accepted, nStarted would go beyond 1 and the title would show the few QSOs of DL1AAA instead of
// 5,000.
void TstQsoListLoader::nestedLoadIgnored()
{
    int nStarted = 0;
    connect(m_pLoader, &QsoListLoader::loadStarted, this, [this, &nStarted] {
        ++nStarted;
        // Processed during the load: must not start another one.
        QTimer::singleShot(0, m_pLoader, [this] { m_pLoader->loadQsoList(QStringLiteral("stcall=DL1AAA")); });
    });
    m_pLoader->loadQsoList(QString());
    QCOMPARE(nStarted, 1);
    QCOMPARE(m_pHost->windowTitle(), QStringLiteral("Search results: 5000 QSO(s)"));
    QVERIFY(!m_pLoader->isLoading());
    // The connected function holds a reference to the local nStarted, so it must not outlive this
    // test function.
    disconnect(m_pLoader, &QsoListLoader::loadStarted, this, nullptr);
}

// All changes are made on the table itself, not through the loader. The second search must
// therefore read them from the table before it replaces the rows, and put them back afterwards.
void TstQsoListLoader::viewStateSurvivesReload()
{
    m_pLoader->slotSearch();
    m_pTable->setFrozenColumnCount(3);
    m_pTable->setColumnHiddenSynced(7, true);
    m_pTable->setColumnHiddenSynced(12, true);
    m_pTable->horizontalHeader()->resizeSection(9, 211);
    // Column 1 is one of the three frozen ones, so this width has to come back in the frozen view
    // as well, whose total width is checked below.
    m_pTable->horizontalHeader()->resizeSection(1, 97);
    m_pTable->selectRow(6);
    m_pLoader->slotSearch();
    QCOMPARE(m_pTable->frozenColumnCount(), 3);
    QVERIFY(m_pTable->isColumnHidden(7));
    QVERIFY(m_pTable->isColumnHidden(12));
    QVERIFY(!m_pTable->isColumnHidden(8));
    QCOMPARE(m_pTable->columnWidth(9), 211);
    QCOMPARE(m_pTable->columnWidth(1), 97);
    QCOMPARE(m_pTable->frozenView()->width(), m_pTable->columnWidth(0) + 97 + m_pTable->columnWidth(2));
    QVERIFY(m_pTable->selectionModel()->isRowSelected(6, QModelIndex()));
    const SQsoListViewState state = m_pLoader->viewState();
    QCOMPARE(state.iFrozenColumns, 3);
    // Column 38 holds the record ids. The loader hides it itself, and it counts among the hidden
    // columns of the state like those hidden by the user.
    QVERIFY(state.vecHiddenColumns.contains(38));
}

void TstQsoListLoader::topRowFetchedUntilReached()
{
    m_pLoader->slotSearch();
    SQsoListViewState state = m_pLoader->viewState();
    // Row 3000 lies far beyond the first 256 rows, so restoring it means fetching more until it
    // exists, but not the whole logbook.
    state.iTopRow = 3000;
    m_pLoader->setViewState(state);
    // With false the stored state is applied to the table, without a new load.
    m_pLoader->keepViewState(false);
    QVERIFY(m_pLoader->model()->rowCount() > 3000);
    QVERIFY(m_pLoader->model()->rowCount() < 5000);
    QCOMPARE(m_pTable->indexAt(QPoint(0, 0)).row(), 3000);
    // The next load starts from that row again.
    m_pLoader->slotSearch();
    QCOMPARE(m_pTable->indexAt(QPoint(0, 0)).row(), 3000);
}

void TstQsoListLoader::smallerResultScrollsToEnd()
{
    m_pLoader->slotSearch();
    // Row 200 has no counterpart among the 108 rows of the next search, so the list cannot return
    // to it and has to stop at its end.
    m_pTable->scrollTo(m_pLoader->model()->index(200, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(m_pTable->indexAt(QPoint(0, 0)).row(), 200);
    // The DL stations: 27 of them, four QSOs each.
    m_filters.bText = true;
    m_filters.stText = QStringLiteral("DL");
    m_pLoader->slotSearch();
    const int nRows = m_pLoader->model()->rowCount();
    QCOMPARE(nRows, 108);
    QCOMPARE(m_pTable->verticalScrollBar()->value(), m_pTable->verticalScrollBar()->maximum());
    // If all rows fitted into the view, value and maximum would both be 0 and the check above
    // would prove nothing.
    QVERIFY(m_pTable->verticalScrollBar()->maximum() > 0);
}

void TstQsoListLoader::outOfRangeStateTakesDefaults()
{
    SQsoListViewState state;
    // Each value is impossible in its own way: more frozen columns than the list has, a negative
    // width and a negative row.
    state.iFrozenColumns = 60;
    state.mapColumnWidths.insert(3, -20);
    state.iTopRow = -4;
    m_pLoader->setViewState(state);
    m_pLoader->loadQsoList(QStringLiteral("stcall=DL1AAA"));
    // The load captured the empty table first: defaults apply.
    QCOMPARE(m_pTable->frozenColumnCount(), 5);
    // This time the state is applied straight after being set, with no load in between that would
    // overwrite it, so the bad values really reach the table's restoring code.
    m_pLoader->setViewState(state);
    m_pLoader->keepViewState(false);
    QCOMPARE(m_pTable->frozenColumnCount(), 5);
    QVERIFY(m_pTable->columnWidth(3) > 0);
    QCOMPARE(m_pTable->verticalScrollBar()->value(), 0);
}

// The macro supplies a main() with a QApplication, which widgets need. The moc file is included
// after it because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TstQsoListLoader)
#include "tst_qsolistloader.moc"

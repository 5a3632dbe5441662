// The statistic bar offscreen over the logbook fixture: its first start,
// saved state and the no-save flag, the page buttons, the Del. icon, the
// in-place edit through the hub, the matrix dock's hide request, the legend,
// the focus hand-back and how cells read.

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/peertools.h"
#include "../common/qsowrites.h"
#include "app/hub/managerslotsignal.h"
#include "app/widgets/kovdockwidget.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "contest/globalsettings.h"
#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/dlgqsostatisticconfig.h"
#include "logviews/itemqsowidget.h"
#include "logviews/logtabledelegate.h"
#include "logviews/qsostatisticbar.h"
#include "logviews/qsostatmatrix.h"
#include "platform/scriptedprompt.h"
#include "qsoedit/manualqsodlg.h"
#include "tests/common/dialogprompt.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A contest engine whose answers the test sets: one state for every cell
// check (or an empty map, or a map without the asked key) and a list for the
// whole-QSO check.
class MatrixContest : public CContestMode
{
public:
    // The running contest's valid bands and modes, as its settings hold them.
    MatrixContest(const char *szBands, const char *szModes)
    {
        SContestSettings definition;
        definition.setValidBands(QLatin1String(szBands));
        definition.setValidModes(QLatin1String(szModes));
        setDefinition(definition);
    }
    // Goes into the answer unchanged, so a test can also set values outside 0 to 4, such as 101 or
    // -1.
    int iState = 0;
    // Takes precedence over bOtherKey: with it set nothing is inserted, whatever iState holds.
    bool bEmpty = false;
    // Files the state under record id 7 in place of the id that was asked for, so the caller's
    // look-up by its own id misses.
    bool bOtherKey = false;
    // Handed back as it stands whatever the number of cells, so a test can make it shorter than
    // the matrix.
    QList<qint32> lWhole;
    // Both checks append here, and the entries are QSOs, not calls: a check that passes a list of
    // three adds three. Tests read the size to prove that the matrix asked once.
    QList<QsoData> queries;
    QMap<quint32, QSO_STATE> checkQsoState(const QList<QsoData> &qsos, QJsonObject &, int) override
    {
        QMap<quint32, QSO_STATE> answer;
        // Recorded before the answer is built, so a query that gets an empty map still counts.
        queries += qsos;
        // Only the first QSO of the list gets an answer. value(0) yields a default QsoData for an
        // empty list, where at(0) would be out of range.
        if (!bEmpty)
            answer.insert(bOtherKey ? 7u : qsos.value(0).uiRecId, iState);
        return answer;
    }
    QList<qint32> checkWholeQsoState(const QsoData &qso) override
    {
        queries << qso;
        return lWhole;
    }
};

// A paint device that records where pixmaps are drawn and which brushes
// fill: what the cell painter puts where, without reading pixels under the
// tile that covers its icons.
class RecordingEngine : public QPaintEngine
{
public:
    // Target rectangles in painting order. Pictures other than icons land here too, so the reader
    // has to pick them out by size.
    QList<QRectF> pixmapRects;
    // Filled when the painter's brush changes, not when a shape is drawn, so a brush that was set
    // but never used to fill would be listed as well.
    QList<QBrush> brushes;
    // QPainter::begin() fails when the engine answers false, and nothing after it would be
    // recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        // The state object also reports pen, font and transform changes; without this test the
        // same brush would be recorded again for those.
        if (state.state() & QPaintEngine::DirtyBrush)
            brushes << state.brush();
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override { pixmapRects << r; }
    // Shapes themselves are dropped. QPaintEngine wants one of its two drawPolygon() overloads
    // reimplemented, as the default of one leads to the other.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};

// A surface for RecordingEngine with no pixels behind it. It reports 80 x 300 at 96 dpi, the same
// size as the cell rectangle in tilesPainted(), so the delegate's whole cell lies inside the
// device.
class RecordingDevice : public QPaintDevice
{
public:
    // Mutable because paintEngine() is const and yet has to hand out a pointer through which
    // QPainter changes the engine. The device owns it, so the device must outlive any painter
    // opened on it.
    mutable RecordingEngine engine;
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 80;
        case PdmHeight:
            return 300;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        // This metric is the pixel ratio multiplied by Qt's fixed-point scale. Returning the scale
        // itself means a ratio of exactly 1; the default branch's 1 would read as a tiny fraction.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        // Covers the plain device pixel ratio, for which 1 is the true value, and metrics such as
        // the size in millimetres.
        default:
            return 1;
        }
    }
};

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so a test starts
// with a new settings file and a new log. The contest mode in m_services, globalSettings and the
// QSO list opener are not reset there: a test that sets one of them to a local object has to put
// it back before it returns.
class TstQsoStatisticBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstStart();
    void noSaveFlagWritesNothing();
    void refusedHeaderStateTakesDefault();
    void columnsComeBackAfterAContest();
    void neverShownKeepsTheStoredState();
    void logGetsTheRoomAndKeepsItsSplit();
    void pageButtons();
    void deleteIcon();
    void inPlaceEditAnnouncedThroughHub();
    // QtTest pairs a slot ending in _data with the test of the same name: it fills the table of
    // rows and is not run as a test.
    void menuRunsEachEntryOnce_data();
    void menuRunsEachEntryOnce();
    void editIconRunsQsoDialog();
    void dockHideRequestAndButton();
    void storedHiddenDockStaysHidden();
    void legendOnHover();
    void releaseHandsFocusBack();
    void cellsRead();
    void callChangeFiltersPage();
    void savesInAStreamReloadSeldom();
    void contestWindowOfRunningContest();
    void matrixOfFixtureCall();
    void otherCallsOnlyGiveNoRows();
    void switchedOffModeAndBand();
    void dxccLineAndLocator();
    void contestStates_data();
    void contestStates();
    void contestModesWithoutQsos();
    void contestListShorterThanCells();
    void clicksOpenQsoList();
    void clicksAfterFailedLookUp();
    void tilesPainted();
    void checkCallStars();

private:
    // Kept out of the slots section, otherwise QtTest would run it as a test of its own.
    void insertMatrixFixture();
    static QTableWidget *matrix(CQsoStatisticBar &bar)
    {
        // The matrix is found by its object name, the same text that the settings dialog uses for
        // the panel's entry. Null if the bar has no such child.
        return bar.findChild<QTableWidget *>(QStringLiteral("QSO Stat"));
    }
    // Finds a descendant by type and object name together; a wrong type gives null just as a wrong
    // name does.
    template <typename T> static T *child(CQsoStatisticBar &bar, const char *szName)
    {
        return bar.findChild<T *>(QLatin1String(szName));
    }
    std::unique_ptr<CQsoStatisticBar> makeBar();
    // Like dbFile(), needs m_dir, so it works between init() and cleanup() only.
    QString iniFile() const { return m_dir->filePath(QStringLiteral("Kova4.ini")); }
    QString dbFile() const { return m_dir->filePath(QStringLiteral("log.db3")); }
    static QTableView *table(CQsoStatisticBar &bar) { return bar.findChild<QTableView *>(QStringLiteral("Short Log")); }

    ScriptedUserPrompt m_prompt;
    FakeMainServices m_services;
    // Declared ahead of m_db, so that the database object is destroyed first if both are still set
    // when the test object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CDBQuorvel> m_db;
};

void TstQsoStatisticBar::initTestCase()
{
    // Silences debug and info output of the program's own logging categories; warnings still reach
    // the test log.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false\nkova.*.info=false"));
    // Prefix look-ups in the matrix and DXCC tests need this table. A failure in initTestCase()
    // makes QtTest skip all tests.
    QVERIFY(kovatest::loadFixtureCountries());
}

void TstQsoStatisticBar::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Comes before anything that reads or writes settings, so that each test works on the ini file
    // in its own temporary directory.
    setSettingsFile(iniFile());
    // noSaveFlagWritesNothing() turns saving off, and a failed check returns from it early.
    // Turning it on here keeps such a failure from spreading to the tests after it.
    Settings::setSavingDisabled(false);
    m_db = std::make_unique<CDBQuorvel>();
    QVERIFY(m_db->openFile(dbFile()));
    // Scripts can be left over: the "Edit QSO" row of menuRunsEachEntryOnce() queues three answers
    // and expects no question. Left in place, they would answer the next test's questions.
    m_prompt.m_lEntries.clear();
    m_prompt.m_qAnswers.clear();
    m_services.m_lCommands.clear();
}

void TstQsoStatisticBar::cleanup()
{
    // The database goes before the directory, so that its file is no longer in use when the
    // directory is removed.
    m_db.reset();
    m_dir.reset();
}

// The bar comes back hidden and owned by the caller. Stored settings and the contest engine have
// to be in place before this call, as the tests of the first page and the stored state do it.
// Destroying the bar is what writes its state, so tests end its scope or reset the pointer to get
// that.
std::unique_ptr<CQsoStatisticBar> TstQsoStatisticBar::makeBar()
{
    auto pBar = std::make_unique<CQsoStatisticBar>();
    pBar->resize(1200, 500);
    return pBar;
}

void TstQsoStatisticBar::firstStart()
{
    // 30 QSOs are five more than the first page holds, so the row count of 25 further down shows
    // the page limit and not the size of the log.
    QVERIFY(kovatest::fillLogbookFixture(30).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QTableView *pTable = table(*pBar);
    QVERIFY(pTable);
    QCOMPARE(pTable->model()->columnCount(), int(kShortLogColumnCount));
    QCOMPARE(pTable->model()->rowCount(), 25);
    // Both directions are checked: the two exchange columns are hidden, and no other column is.
    for (int i = 0; i < kShortLogColumnCount; ++i)
        QCOMPARE(pTable->isColumnHidden(i), i == kShortLogExchSent || i == kShortLogExchRcvd);
    QCOMPARE(pTable->model()->headerData(kShortLogCall, Qt::Horizontal).toString(), QStringLiteral("Call"));
    QCOMPARE(pTable->model()->headerData(kShortLogFreqRx, Qt::Horizontal).toString(), QStringLiteral("Freq.(Hz)"));
    auto *pDock = pBar->findChild<CKovDockWidget *>(QStringLiteral("QSO_SHORT_LOG"));
    QVERIFY(pDock);
    QVERIFY(pDock->isVisible());
    QCOMPARE(pDock->widget()->objectName(), QStringLiteral("QSO Stat"));
    auto *pLegend = pBar->findChild<QWidget *>(QStringLiteral("legendBar"));
    QVERIFY(pLegend);
    // Calls the label's hovered signal by name, as if the pointer had entered, so the test needs
    // neither the label's own class nor a real mouse move.
    QMetaObject::invokeMethod(pBar->findChild<QLabel *>(QStringLiteral("lblInfo1")), "hovered", Q_ARG(bool, true));
    // The ini file is empty at a first start, so the "Legend" setting is off and hovering must
    // show nothing.
    QVERIFY(!pLegend->isVisible());

    // Closing writes the widget's state and the bar's.
    pBar.reset();
    Settings settings;
    QVERIFY(!settings.value(QStringLiteral("Panels/QsoStatisticBarWdiget/table_state")).toString().isEmpty());
    QCOMPARE(settings.value(QStringLiteral("Panels/QsoStatisticBarWdiget/isHidden")).toBool(), false);
    QVERIFY(settings.contains(QStringLiteral("Panels/QsoStatisticBar/state")));
}

void TstQsoStatisticBar::noSaveFlagWritesNothing()
{
    // Set before the bar is built and cleared after the inner block ends, so that the bar's
    // constructor, its hiding and its destructor all run under the flag.
    Settings::setSavingDisabled(true);
    {
        auto pBar = makeBar();
        pBar->show();
        QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
        pBar->hide();
        // An explicit save from the settings dialog is held back as well, not just the writing
        // done on closing.
        pBar->widget()->settingsDialog()->saveSettings();
    }
    Settings::setSavingDisabled(false);
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    // allKeys() also lists the keys of nested groups, so an empty list means that no panel stored
    // anything.
    QCOMPARE(settings.allKeys(), QStringList());
}

// A stored header state the header refuses gives the first start's header.
void TstQsoStatisticBar::refusedHeaderStateTakesDefault()
{
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/QsoStatisticBarWdiget/table_state"), QStringLiteral("00ff12zz"));
    }
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    // The same columns as in firstStart(): the two exchange columns hidden, the call shown.
    QVERIFY(table(*pBar)->isColumnHidden(kShortLogExchSent));
    QVERIFY(table(*pBar)->isColumnHidden(kShortLogExchRcvd));
    QVERIFY(!table(*pBar)->isColumnHidden(kShortLogCall));
}

// Contest mode shows the contest's columns; leaving it (also with a restart
// between, through the ini file) shows the normal ones again.
void TstQsoStatisticBar::columnsComeBackAfterAContest()
{
    QVERIFY(kovatest::fillLogbookFixture(30).bOk);
    // Lists the logical indexes of the visible columns in ascending order, so two lists can be
    // compared even if the sections stand in another visual order.
    const auto shown = [](QTableView *pTable) {
        QList<int> l;
        for (int i = 0; i < pTable->horizontalHeader()->count(); ++i)
            if (!pTable->isColumnHidden(i))
                l << i;
        return l;
    };
    // Outlives the first bar, as the columns of the second one are compared with it.
    QList<int> lNormal;
    {
        auto pBar = makeBar();
        pBar->show();
        QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
        lNormal = shown(table(*pBar));
        QCOMPARE(lNormal.size(), int(kShortLogColumnCount) - 2);
        // The columns are read right after the emit with no wait, so the switch has to be finished
        // when the signal returns.
        emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, true);
        const QList<int> lContest = shown(table(*pBar));
        QVERIFY(lContest.contains(kShortLogExchSent));
        QVERIFY(!lContest.contains(kShortLogName));
        emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, false);
        QCOMPARE(shown(table(*pBar)), lNormal);
        // Closed in contest mode.
        emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, true);
    }
    // Reads what the first bar stored while it was in contest mode. With the contest's columns
    // taken over as the normal ones, the comparison below would fail.
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QCOMPARE(shown(table(*pBar)), lNormal);
}

// A start in which the short log never shows writes nothing over what the
// last shown one stored.
void TstQsoStatisticBar::neverShownKeepsTheStoredState()
{
    QVERIFY(kovatest::fillLogbookFixture(30).bOk);
    {
        auto pBar = makeBar();
        pBar->show();
        QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    }
    QStringList lStored;
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels/QsoStatisticBarWdiget"));
    // Flattens each entry to key=value, so that a changed value, an added key and a lost key all
    // show up in one list comparison.
    for (const QString &stKey : settings.allKeys())
        lStored << stKey + QLatin1Char('=') + settings.value(stKey).toString();
    // Keeps the comparison below from passing on two empty lists.
    QVERIFY(lStored.size() >= 4);
    {
        // Built and destroyed without show(), which is the case under test.
        auto pBar = makeBar();
    }
    QStringList lAfter;
    for (const QString &stKey : settings.allKeys())
        lAfter << stKey + QLatin1Char('=') + settings.value(stKey).toString();
    QCOMPARE(lAfter, lStored);
}

// At a first start the log has two thirds of the bar's height, its rows
// shown; the split the operator leaves is that of the next start.
void TstQsoStatisticBar::logGetsTheRoomAndKeepsItsSplit()
{
    QVERIFY(kovatest::fillLogbookFixture(30).bOk);
    int iDock = 0;
    {
        auto pBar = makeBar();
        // A small bar makes the split matter: a third of 420 is 140, so the dock may be up to 150
        // high in the check below.
        pBar->resize(300, 420);
        pBar->show();
        QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
        auto *pDock = pBar->findChild<CKovDockWidget *>(QStringLiteral("QSO_SHORT_LOG"));
        // The dock's height settles while the event loop runs, so the check is retried. The 10 px
        // allow for rounding and the handle between the two areas.
        QTRY_VERIFY(pDock->height() <= pBar->height() / 3 + 10);
        QTableView *pTable = table(*pBar);
        QVERIFY2(pTable->viewport()->height() >= 5 * pTable->rowHeight(0),
                 qPrintable(QString::number(pTable->height())));
        // Stands in for the operator dragging the split. The next check wants more than 420 / 3 +
        // 20 = 160, which the first split, at 150 or less, can't fulfil.
        pBar->resizeDocks({pDock}, {pDock->height() + 40}, Qt::Vertical);
        QTRY_VERIFY(pDock->height() > pBar->height() / 3 + 20);
        // Measured, not calculated, because the layout is free to give the dock a height other
        // than the one asked for.
        iDock = pDock->height();
    }
    auto pBar = makeBar();
    // Has to be the size of the first bar, as the heights of the two docks are compared pixel by
    // pixel.
    pBar->resize(300, 420);
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    // Gives late layout passes time to move the split before it is measured; a retrying compare
    // could succeed on a passing value.
    QTest::qWait(50);
    QCOMPARE(pBar->findChild<CKovDockWidget *>(QStringLiteral("QSO_SHORT_LOG"))->height(), iDock);
}

// 30 QSOs: the page grows 25, 50, 75 and no further; it never shrinks below 25.
void TstQsoStatisticBar::pageButtons()
{
    QVERIFY(kovatest::fillLogbookFixture(30).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    auto *pUp = pBar->findChild<QPushButton *>(QStringLiteral("btnIncrementPageSize"));
    auto *pDown = pBar->findChild<QPushButton *>(QStringLiteral("btnDecrementPageSize"));
    QVERIFY(pUp && pDown);
    QCOMPARE(table(*pBar)->model()->rowCount(), 25);
    QList<int> lSizes;
    // One press more than it takes to reach the ceiling and see it hold: 25 goes to 50, then 75,
    // and the last two presses leave it at 75.
    for (int i = 0; i < 4; ++i) {
        pUp->click();
        lSizes << pBar->widget()->pageSize();
    }
    QCOMPARE(lSizes, (QList<int> {50, 75, 75, 75}));
    // The page size is a limit, so a page of 75 over 30 QSOs has 30 rows.
    QCOMPARE(table(*pBar)->model()->rowCount(), 30);
    // At 25 a step two presses lead from 75 to 25; the other two press against the floor.
    for (int i = 0; i < 4; ++i)
        pDown->click();
    QCOMPARE(pBar->widget()->pageSize(), 25);
    // The buttons sit over the table's corner.
    const QHeaderView *pV = table(*pBar)->verticalHeader();
    // The button starts at 1, 1 inside the frame, is as wide as the row header and takes half the
    // column header's height, rounded down.
    QCOMPARE(pUp->geometry(), QRect(1, 1, pV->width(), table(*pBar)->horizontalHeader()->height() / 2));
}

// The Del. icon asks; No keeps the QSO, Yes deletes and announces it.
void TstQsoStatisticBar::deleteIcon()
{
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QSignalSpy spyDelete(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSDeleteQSO);
    QTableView *pTable = table(*pBar);
    // Read before the deletion, after which row 1 belongs to another QSO.
    const quint32 uiRecId = pBar->widget()->model()->recIdAt(1);
    const QString stCall = pTable->model()->index(1, kShortLogCall).data().toString();

    // Answers are queued ahead, because the question is asked and answered inside the call that
    // follows.
    m_prompt.m_qAnswers.enqueue(false);
    pBar->widget()->OnSelectChanged(pTable->model()->index(1, kShortLogDel));
    // The prompt keeps what it was asked, so kind, title and wording can be checked after the
    // call.
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("question"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("Delete"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stText, QStringLiteral("Do you want to delete this QSO?"));
    QCOMPARE(spyDelete.count(), 0);
    QCOMPARE(pTable->model()->rowCount(), 5);

    m_prompt.m_qAnswers.enqueue(true);
    pBar->widget()->OnSelectChanged(pTable->model()->index(1, kShortLogDel));
    QCOMPARE(spyDelete.count(), 1);
    // The signal's arguments are the sender, the QSO and its record id, so index 2 is the id and
    // index 1 the QSO.
    QCOMPARE(spyDelete.at(0).at(2).toInt(), int(uiRecId));
    QCOMPARE(spyDelete.at(0).at(1).value<QsoData>().stCall, stCall);
    QCOMPARE(pTable->model()->rowCount(), 4);
    // Looks into the database file itself, as a row gone from the page doesn't prove that the
    // record is gone from the log.
    QCOMPARE(
        peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO where recId = %1").arg(uiRecId)),
        QStringList {"0"});
    QVERIFY(m_services.m_lCommands.contains(QStringLiteral("focusLogBar")));

    // The context menu's deletion is announced as well.
    m_prompt.m_qAnswers.enqueue(true);
    // The menu action takes no index and works on the current row, so that row has to be set
    // first.
    pTable->setCurrentIndex(pTable->model()->index(0, kShortLogCall));
    pBar->widget()->slotDataTableDeleteAction();
    // The spy keeps counting from the icon's deletion, so 2 means one announcement from each way.
    QCOMPARE(spyDelete.count(), 2);
    QCOMPARE(pTable->model()->rowCount(), 3);
}

// The context menu of a row, opened by the mouse (the press makes the row
// current): each entry runs once. Delete asks once and takes that row only,
// though every question is answered Yes; Edit opens the QSO dialog once.
void TstQsoStatisticBar::menuRunsEachEntryOnce_data()
{
    QTest::addColumn<QString>("stEntry");
    QTest::addColumn<int>("nQuestions");
    QTest::addColumn<int>("nDialogs");
    QTest::addColumn<int>("nChanges"); // QSO rows written
    QTest::addColumn<int>("nDeletes"); // announced through the hub
    // The scripted prompt closes the dialog without saving, so an edit writes no row and announces
    // nothing.
    QTest::newRow("Edit QSO") << "Edit QSO" << 0 << 1 << 0 << 0;
    QTest::newRow("Delete QSO") << "Delete QSO" << 1 << 0 << 1 << 1;
}

void TstQsoStatisticBar::menuRunsEachEntryOnce()
{
    QFETCH(QString, stEntry);
    QFETCH(int, nQuestions);
    QFETCH(int, nDialogs);
    QFETCH(int, nChanges);
    QFETCH(int, nDeletes);
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QTableView *pTable = table(*pBar);
    QSignalSpy spyDelete(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSDeleteQSO);
    // Row 2 is the one clicked. Row 3 is remembered too, since it moves up into row 2 after a
    // deletion and would be the one a repeated run takes.
    const quint32 uiRecId = pBar->widget()->model()->recIdAt(2);
    const quint32 uiNext = pBar->widget()->model()->recIdAt(3);
    // The counter runs on across the fixture's own inserts, so the test compares the difference
    // from here.
    const int iChanges = kovatest::qsoRowsWritten();
    // More answers than one deletion needs: a second question would be answered Yes too and would
    // show as a second deletion, not as a missing answer.
    for (int i = 0; i < 3; ++i)
        m_prompt.m_qAnswers.enqueue(true);
    // The menu's entry is chosen by its text, again ahead of the call that opens the menu.
    m_prompt.m_qMenuChoices.enqueue(stEntry);

    QWidget *pViewport = pTable->viewport();
    // In viewport coordinates, which both the mouse events and the context menu event expect.
    const QPoint at = pTable->visualRect(pTable->model()->index(2, kShortLogCall)).center();
    QTest::mousePress(pViewport, Qt::RightButton, Qt::NoModifier, at);
    // A simulated right press doesn't bring a context menu event with it, so one is sent by hand,
    // with the local and the global position of the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pViewport->mapToGlobal(at));
    QApplication::sendEvent(pViewport, &event);
    QTest::mouseRelease(pViewport, Qt::RightButton, Qt::NoModifier, at);

    QCOMPARE(m_prompt.count(QStringLiteral("menu")), 1);
    // The prompt notes the menu's entries joined by line breaks, so this checks their wording,
    // order and number at once.
    QCOMPARE(m_prompt.m_lEntries.last().stText, QStringLiteral("Edit QSO\nDelete QSO"));
    QCOMPARE(m_prompt.count(QStringLiteral("question")), nQuestions);
    QCOMPARE(m_prompt.count(QStringLiteral("dialog")), nDialogs);
    QCOMPARE(kovatest::qsoRowsWritten() - iChanges, nChanges);
    QCOMPARE(spyDelete.count(), nDeletes);
    // For the deletion 1 - 1 = 0 records are left with this id; for the edit 1 - 0 = 1.
    QCOMPARE(
        peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO where recId = %1").arg(uiRecId)),
        QStringList {QString::number(1 - nChanges)});
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO where recId = %1").arg(uiNext)),
             QStringList {"1"});
}

// An edit of the Call cell: the same record rewritten, announced as the
// old QSO's deletion followed by the new one's save.
void TstQsoStatisticBar::inPlaceEditAnnouncedThroughHub()
{
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    // Both handlers append to one list, so the order of the two signals can be checked as well as
    // their content.
    QStringList lOrder;
    QList<QsoData> lSaved;
    auto c1 = connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this, [&](QObject *, QsoData q, int iRecId) {
        lOrder << QStringLiteral("delete %1 %2").arg(q.stCall).arg(iRecId);
    });
    auto c2 = connect(pHub, &CManagerSlotSignal::signalSaveQSO, this, [&](QObject *, QsoData &q) {
        lOrder << QStringLiteral("save %1 %2").arg(q.stCall).arg(q.uiRecId);
        lSaved << q;
    });
    QTableView *pTable = table(*pBar);
    const quint32 uiRecId = pBar->widget()->model()->recIdAt(2);
    const QString stOld = pTable->model()->index(2, kShortLogCall).data().toString();

    // A time that doesn't exist: setData() still answers true, but the QSO is neither deleted nor
    // saved through the hub.
    QVERIFY(pTable->model()->setData(pTable->model()->index(2, kShortLogTime), QStringLiteral("25:00:00")));
    QCOMPARE(lOrder, QStringList());
    // Typed in lower case on purpose; the announcement and the record below must have it in
    // capitals.
    QVERIFY(pTable->model()->setData(pTable->model()->index(2, kShortLogCall), QStringLiteral("k1abc")));
    QCOMPARE(lOrder, (QStringList {QStringLiteral("delete %1 %2").arg(stOld).arg(uiRecId),
                                   QStringLiteral("save K1ABC %1").arg(uiRecId)}));
    // Asks for the record id or the new call. A single row shows that the record was changed in
    // place; a delete and insert under a new id would give another id here.
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select recId, stCall from tbl_logQSO where recId = %1 or "
                                                       "stCall = 'K1ABC'")
                                            .arg(uiRecId)),
             QStringList {QStringLiteral("%1|K1ABC").arg(uiRecId)});
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO")), QStringList {"5"});
    // The page shows the stored call after the hub's reload.
    QCOMPARE(pTable->model()->index(pBar->widget()->model()->rowOfRecId(uiRecId), kShortLogCall).data().toString(),
             QStringLiteral("K1ABC"));
    // The handlers capture local variables by reference, while their context object lives on for
    // the next tests, so they must be cut off before this function ends.
    disconnect(c1);
    disconnect(c2);
}

// The Edt. icon and the menu's "Edit QSO" open the QSO dialog on the row's
// QSO; only a dialog that saved is announced, as delete then save.
void TstQsoStatisticBar::editIconRunsQsoDialog()
{
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QStringList lOrder;
    // The name is part of the text here, so that the QSO before the edit can be told from the one
    // after it.
    auto c1 = connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this, [&](QObject *, QsoData q, int iRecId) {
        lOrder << QStringLiteral("delete %1 %2 %3").arg(q.stCall, q.stName).arg(iRecId);
    });
    auto c2 = connect(pHub, &CManagerSlotSignal::signalSaveQSO, this, [&](QObject *, QsoData &q) {
        lOrder << QStringLiteral("save %1 %2 %3").arg(q.stCall, q.stName).arg(q.uiRecId);
    });
    QTableView *pTable = table(*pBar);
    const quint32 uiRecId = pBar->widget()->model()->recIdAt(1);
    const QString stCall = pTable->model()->index(1, kShortLogCall).data().toString();

    // Cancelled: nothing written, nothing announced.
    pBar->widget()->OnSelectChanged(pTable->model()->index(1, kShortLogEdt));
    // The scripted prompt records the dialog and leaves it unsaved, which serves as the operator's
    // Cancel.
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("dialog"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("dlgManualQSO"));
    QCOMPARE(lOrder, QStringList());
    QVERIFY(m_services.m_lCommands.contains(QStringLiteral("focusLogBar")));

    // Saved: the name typed into the dialog is in the row and announced.
    struct SavingPrompt : kovatest::DialogPrompt
    {
        // The call the dialog showed on opening, kept so that the test can check it was opened on
        // the row's QSO.
        QString stShownCall;
        // Takes the place of running the dialog: it types a name and accepts, without an event
        // loop or a visible window.
        bool runDialog(QObject *pDialog) override
        {
            // A dialog of another class is turned down, so it can't pass for a saved QSO.
            auto *pDlg = qobject_cast<CManualQSODlg *>(pDialog);
            if (!pDlg)
                return false;
            stShownCall = pDlg->findChild<QLineEdit *>(QStringLiteral("edtCall"))->text();
            pDlg->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("Hans"));
            pDlg->accept();
            // Reports what accept() led to. If the dialog declined the entry, its result would not
            // be Accepted and the caller would be told so.
            return pDlg->result() == QDialog::Accepted;
        }
    };
    {
        // Lives in its own block, as it is needed for this one edit.
        SavingPrompt saving;
        pBar->widget()->OnSelectChanged(pTable->model()->index(1, kShortLogEdt));
        QCOMPARE(saving.stShownCall, stCall);
    }
    // Puts the member prompt back in charge, because the menu edit at the end is read from its
    // entries.
    UserPrompt::setInstance(&m_prompt);
    // The deletion text has two blanks in a row because the old QSO's name is empty: "delete", the
    // call, nothing, then the id.
    QCOMPARE(lOrder, (QStringList {QStringLiteral("delete %1  %2").arg(stCall).arg(uiRecId),
                                   QStringLiteral("save %1 Hans %2").arg(stCall).arg(uiRecId)}));
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select stName from tbl_logQSO where recId = %1").arg(uiRecId)),
             QStringList {"Hans"});
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO")), QStringList {"5"});

    // The context menu's "Edit QSO" takes the current row the same way.
    m_prompt.m_lEntries.clear();
    // Row 3, so that an action still tied to the row of the icon edit would not go unnoticed in a
    // run by hand; the check itself is on the dialog opening.
    pTable->setCurrentIndex(pTable->model()->index(3, kShortLogCall));
    pBar->widget()->slotDataTableEditAction();
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("dlgManualQSO"));
    disconnect(c1);
    disconnect(c2);
}

void TstQsoStatisticBar::dockHideRequestAndButton()
{
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    CKovDockWidget *pDock = pBar->widget()->statDock();
    // Reads the settings dialog's entry for the matrix on each call. It also gives false when
    // there is no such entry, so the true at the end of the test proves that one exists.
    const auto panelShown = [&] {
        for (const SShowItem &item : pBar->widget()->settingsDialog()->panels())
            if (item.name == QLatin1String("QSO Stat"))
                return item.show;
        return false;
    };
    QVERIFY(pDock->isVisible());
    // Sends the dock's own request. The widget has to answer it twofold: hide the dock and note it
    // in the panel list.
    emit pDock->signalHideKovDockWidget();
    QVERIFY(!pDock->isVisible());
    QVERIFY(!panelShown());
    // The button must undo both halves, otherwise the dock and its entry in the settings would
    // disagree.
    pBar->findChild<QPushButton *>(QStringLiteral("btnShowHideStats"))->click();
    QVERIFY(pDock->isVisible());
    QVERIFY(panelShown());
}

void TstQsoStatisticBar::storedHiddenDockStaysHidden()
{
    {
        Settings settings;
        // The key that firstStart() finds written on closing, set here by hand as a previous run
        // would leave it.
        settings.setValue(QStringLiteral("Panels/QsoStatisticBarWdiget/isHidden"), true);
    }
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QVERIFY(!pBar->widget()->statDock()->isVisible());
}

// With "Legend" on, hovering shows the legend 4 px below lblInfo1 with the
// state colours, which follow a colour change.
void TstQsoStatisticBar::legendOnHover()
{
    // A local object that the global pointer refers to, so the pointer must be cleared before this
    // function returns.
    CGlobalSettings colours;
    globalSettings = &colours;
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/QSOStatBar/Settings/Legend"), true);
    }
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    auto *pInfo = pBar->findChild<QLabel *>(QStringLiteral("lblInfo1"));
    auto *pLegend = pBar->findChild<QWidget *>(QStringLiteral("legendBar"));
    QMetaObject::invokeMethod(pInfo, "hovered", Q_ARG(bool, true));
    QVERIFY(pLegend->isVisible());
    // As a window of its own its pos() is in screen coordinates, which the next comparison relies
    // on.
    QVERIFY(pLegend->isWindow());
    // QRect's bottom is the last pixel row inside: for a label 20 px high it is 19, so the legend
    // starts at 23.
    QCOMPARE(pLegend->pos(), pInfo->mapToGlobal(pInfo->rect().bottomLeft()) + QPoint(0, 4));
    auto *pNew = pLegend->findChild<QLabel *>(QStringLiteral("iconLegend_New"));
    QVERIFY(pNew->styleSheet().contains(colours.qsoStateColor(1).name()));
    colours.setQsoStateColor(1, QColor(QStringLiteral("#123456")));
    // The new colour reaches the legend through this notice. The legend is already open, so it has
    // to restyle itself in place.
    colours.notifyChanged();
    QCOMPARE(pNew->styleSheet(), QStringLiteral("border: none; background-color: #123456;"));
    QMetaObject::invokeMethod(pInfo, "hovered", Q_ARG(bool, false));
    QVERIFY(!pLegend->isVisible());
    // The bar goes first, while the colours it was built with can still be reached through the
    // global pointer.
    pBar.reset();
    globalSettings = nullptr;
}

void TstQsoStatisticBar::releaseHandsFocusBack()
{
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    auto *pInfoData = pBar->findChild<QLabel *>(QStringLiteral("lblInfoData"));
    // A release without a press, as the hand-back hangs on the release.
    QTest::mouseRelease(pInfoData, Qt::LeftButton);
    // Taken as a baseline, so the click on the widget's free corner has to add a hand-back of its
    // own.
    const int nAfterLabel = m_services.m_lCommands.count(QStringLiteral("focusLogBar"));
    QVERIFY(nAfterLabel >= 1);
    QTest::mouseClick(pBar->widget(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(m_services.m_lCommands.count(QStringLiteral("focusLogBar")) > nAfterLabel);
}

// Frequencies with thousands separators, the call bold (read from the
// painted cells: the bold cell has more ink than a plain one of the text).
void TstQsoStatisticBar::cellsRead()
{
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QTableView *pTable = table(*pBar);
    const QModelIndex freq = pTable->model()->index(0, kShortLogFreqTx);
    // Compared with the US English format whatever the system's locale is, so 14074000 would read
    // 14,074,000.
    QCOMPARE(CLogTableDelegate::displayText(freq),
             QLocale(QLocale::English, QLocale::UnitedStates).toString(freq.data().toULongLong()));
    // Makes sure the fixture's frequency is long enough to have a separator; without one the
    // comparison above would prove little.
    QVERIFY(CLogTableDelegate::displayText(freq).contains(QLatin1Char(',')));
    // The same kind of number in a model that isn't the short log's must stay as it is, without
    // separators.
    QStandardItemModel other(1, 6);
    other.setData(other.index(0, 5), 14074000);
    QCOMPARE(CLogTableDelegate::displayText(other.index(0, 5)), QStringLiteral("14074000"));

    // Paint the call cell with the table's delegate, bold against plain.
    const auto ink = [&](const QModelIndex &idx) {
        QImage img(200, 30, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        QStyleOptionViewItem opt;
        opt.rect = img.rect();
        opt.font = pTable->font();
        opt.palette.setColor(QPalette::Text, Qt::black);
        opt.backgroundBrush = Qt::white;
        p.setPen(Qt::NoPen);
        pTable->itemDelegate()->paint(&p, opt, idx);
        p.end();
        int n = 0;
        // Leaves out 6 px on the left and 2 px on the other sides, so that lines along the cell's
        // edge don't count as text.
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 6; x < img.width() - 2; ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    QStandardItemModel plain(1, 9);
    // The same text in a foreign model, painted by the same delegate with the same font: the
    // difference in ink is then due to the bold type.
    plain.setData(plain.index(0, 8), pTable->model()->index(0, kShortLogCall).data());
    QVERIFY(ink(pTable->model()->index(0, kShortLogCall)) > ink(plain.index(0, 8)));
}

// A call typed in the log bar narrows the page when the call filter is on
// (the default), and a saved QSO clears the analysed call.
void TstQsoStatisticBar::callChangeFiltersPage()
{
    QVERIFY(kovatest::fillLogbookFixture(120).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    // The fixture holds this call four times among its 120 QSOs, hence four rows.
    pBar->OnCallChanged(nullptr, kovatest::fixtureCall(0));
    QCOMPARE(table(*pBar)->model()->rowCount(), 4);
    // A call with no QSO in the log doesn't empty the page: the four rows of the call before stay.
    pBar->OnCallChanged(nullptr, QStringLiteral("ZZ9ZZZ"));
    QCOMPARE(table(*pBar)->model()->rowCount(), 4);
    // The main window's connection: the bar reloads after the widget has
    // heard of the save, once the saves of this turn of the event loop are
    // in.
    connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSaveQSO, pBar.get(),
            qOverload<QObject *, QsoData>(&CQsoStatisticBar::OnNewQSO));
    // A named variable, because the signal takes the QSO by non-const reference.
    QsoData qso;
    emit CManagerSlotSignal::instance()->signalSaveQSO(nullptr, qso);
    // The call is cleared at once, while the page follows later from the event loop; that is why
    // the next check is a retrying one. Without the call filter it is a full page of 25 again.
    QCOMPARE(pBar->currentCall(), QString());
    QTRY_COMPARE(table(*pBar)->model()->rowCount(), 25);
}

// Saves that come in a stream reload the page once per batch and then at
// most every half second, not once per QSO: each reload lays out the whole
// page, which took 80 ms per QSO of a UDP stream.
void TstQsoStatisticBar::savesInAStreamReloadSeldom()
{
    QVERIFY(kovatest::fillLogbookFixture(30).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    // A model reset stands for one reload of the page.
    int iResets = 0;
    connect(table(*pBar)->model(), &QAbstractItemModel::modelReset, this, [&iResets] { ++iResets; });
    int iTitleNotices = 0;
    // Counts changes of the column titles only; notices for the row header are passed over.
    connect(table(*pBar)->model(), &QAbstractItemModel::headerDataChanged, this,
            [&iTitleNotices](Qt::Orientation o) { iTitleNotices += o == Qt::Horizontal; });
    QsoData qso;
    // All 100 calls happen before the event loop runs again, so they form one batch.
    for (int i = 0; i < 100; ++i)
        pBar->OnNewQSO(nullptr, qso);
    QTRY_COMPARE(iResets, 1);
    // Two seconds of a stream of 20 QSOs a second.
    QElapsedTimer stream;
    stream.start();
    // A save about every 50 ms for 2000 ms, or some 40 saves. Each wait runs the event loop, so
    // the delayed reloads get their chance in between.
    while (stream.elapsed() < 2000) {
        pBar->OnNewQSO(nullptr, qso);
        QTest::qWait(50);
    }
    // Longer than the half second between reloads, so that the last one still pending is counted.
    QTest::qWait(600);
    // One reload from the batch and about 2000 / 500 = 4 from the stream make 5; one either way is
    // allowed for timing.
    QVERIFY2(iResets >= 4 && iResets <= 6, qPrintable(QString::number(iResets)));
    // The titles stay without being set anew for every reload.
    QCOMPARE(iTitleNotices, 0);
    QCOMPARE(table(*pBar)->model()->headerData(kShortLogCall, Qt::Horizontal).toString(), QStringLiteral("Call"));
}

// In contest mode the page holds the running contest's QSOs: a fake contest
// from 2024-03-05 00:00 to 2024-03-06 00:00 UTC lists the QSOs at both ends
// and not those one second outside.
void TstQsoStatisticBar::contestWindowOfRunningContest()
{
    const QDateTime dtStart(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
    const QDateTime dtEnd = dtStart.addDays(1);
    CLogDb log;
    // Two QSOs exactly on the limits and two a second beyond them, so a wrong comparison at either
    // end changes the rows.
    for (const auto &q :
         {qMakePair(QStringLiteral("K1BEF"), dtStart.addSecs(-1)), qMakePair(QStringLiteral("K1STA"), dtStart),
          qMakePair(QStringLiteral("K1END"), dtEnd), qMakePair(QStringLiteral("K1AFT"), dtEnd.addSecs(1))}) {
        QsoData qso;
        qso.stCall = q.first;
        qso.stMode = QStringLiteral("CW");
        qso.dtStartTime = q.second;
        qso.dtEndTime = q.second;
        QVERIFY(log.insertQso(qso));
    }
    CContestMode contest;
    SContestSettings definition;
    definition.setStartDate(dtStart);
    definition.setEndDate(dtEnd);
    contest.setDefinition(definition);
    // Set before the bar is built, because the first page already looks at the running contest.
    m_services.m_pContestMode = &contest;
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    // The first page is loaded as in contest mode: a running contest limits it.
    QCOMPARE(table(*pBar)->model()->rowCount(), 2);
    // The overload without arguments reloads at once. Contest mode hasn't been switched on, so
    // this page is no longer limited and has all four QSOs.
    pBar->OnNewQSO();
    QCOMPARE(table(*pBar)->model()->rowCount(), 4);
    emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, true);
    QStringList lCalls;
    for (int i = 0; i < table(*pBar)->model()->rowCount(); ++i)
        lCalls << table(*pBar)->model()->index(i, kShortLogCall).data().toString();
    QCOMPARE(lCalls, (QStringList {"K1STA", "K1END"}));
    emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, false);
    QCOMPARE(table(*pBar)->model()->rowCount(), 4);
    // The bar goes before the pointer is cleared and before the local contest ends, so it never
    // holds on to an engine that is gone.
    pBar.reset();
    m_services.m_pContestMode = nullptr;
}

// A call in CW on 20 m and SSB on 40 m, a longer call of the same prefix
// index in SSB on 20 m, and another call of that country in CW on 80 m.
void TstQsoStatisticBar::insertMatrixFixture()
{
    CLogDb log;
    // In band terms: 14.010 MHz and 14.200 MHz are 20 m, 7.150 MHz is 40 m and 3.520 MHz is 80 m.
    const struct
    {
        const char *szCall;
        const char *szMode;
        quint32 uiHz;
    } qsos[] = {
        {"DL1AB", "CW", 14010000}, {"DL1AB", "SSB", 7150000}, {"DL1ABC", "SSB", 14200000}, {"DL2XYZ", "CW", 3520000}};
    int i = 0;
    for (const auto &q : qsos)
        QVERIFY(log.insertQso(kovatest::resolvedQso(q.szCall, q.szMode, q.uiHz, i++)));
    // The "other calls" cell depends on this: with different indexes DL1ABC would not count
    // towards DL1AB's matrix.
    QCOMPARE(lookupDxcc(QStringLiteral("DL1AB")), lookupDxcc(QStringLiteral("DL1ABC")));
}

void TstQsoStatisticBar::matrixOfFixtureCall()
{
    insertMatrixFixture();
    // The plan's rows stored by band name, as the program's band table
    // keeps them: the columns still follow the frequencies.
    QSqlQuery reorder;
    // A temporary copy, since the rows have to be deleted and written back in another order.
    QVERIFY(reorder.exec(QStringLiteral("CREATE TEMP TABLE bandsByName AS SELECT * FROM tbl_bandsList")));
    QVERIFY(reorder.exec(QStringLiteral("DELETE FROM tbl_bandsList")));
    // By name the order begins with 160m and 20m, unlike that by frequency, so columns taken in
    // stored order would fail the check of the first six.
    QVERIFY(reorder.exec(QStringLiteral(
        "INSERT INTO tbl_bandsList (bandName, modeName, trcvrName, startFq, endFq, defFq, isActive, isModified) "
        "SELECT bandName, modeName, trcvrName, startFq, endFq, defFq, isActive, isModified FROM bandsByName "
        "ORDER BY bandName, startFq")));
    QVERIFY(reorder.exec(QStringLiteral("DROP TABLE bandsByName")));
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    pBar->OnCallChanged(nullptr, QStringLiteral("DL1AB"));
    QTableWidget *pMatrix = matrix(*pBar);
    // Only modes with QSOs that pass the filter get a row, so two rows here.
    QCOMPARE(pMatrix->rowCount(), 2);
    QCOMPARE(pMatrix->verticalHeaderItem(0)->text(), QStringLiteral("CW"));
    QCOMPARE(pMatrix->verticalHeaderItem(1)->text(), QStringLiteral("SSB"));
    QStringList lBands;
    for (int c = 0; c < pMatrix->columnCount(); ++c)
        lBands << pMatrix->horizontalHeaderItem(c)->text();
    const int c20 = lBands.indexOf(QStringLiteral("20m"));
    const int c40 = lBands.indexOf(QStringLiteral("40m"));
    QVERIFY(c20 >= 0 && c40 >= 0);
    QCOMPARE(lBands.mid(0, 6), (QStringList {"160m", "80m", "60m", "40m", "30m", "20m"}));
    // The two QSOs of DL1AB itself, one in each row.
    QCOMPARE(pMatrix->item(0, c20)->data(Qt::DisplayRole).toInt(), int(kStatCallWorked));
    QCOMPARE(pMatrix->item(1, c40)->data(Qt::DisplayRole).toInt(), int(kStatCallWorked));
    // DL1ABC begins with DL1AB, so it passes the filter by call, but it is another station: the
    // cell gets the value for other calls.
    QCOMPARE(pMatrix->item(1, c20)->data(Qt::DisplayRole).toInt(), int(kStatOtherCalls));
    QCOMPARE(pMatrix->item(1, c20)->toolTip(), QStringLiteral("Amount QSO's 1"));
    // A combination without QSOs has no item at all, so code that reads the matrix outside contest
    // mode has to expect null.
    QVERIFY(!pMatrix->item(0, c40));
    // The 80 m QSO of DL2XYZ is filtered out by the call.
    QVERIFY(!pMatrix->item(0, lBands.indexOf(QStringLiteral("80m"))));
    QVERIFY(child<QPushButton>(*pBar, "btnByCall")->isVisible());
    QVERIFY(child<QPushButton>(*pBar, "btnByCountry")->isVisible());

    // The same call again changes nothing; one character resets.
    QTableWidgetItem *pBefore = pMatrix->item(0, c20);
    // The item is compared by address: a rebuilt matrix would have new items even if their values
    // were equal.
    pBar->OnCallChanged(nullptr, QStringLiteral("DL1AB"));
    QCOMPARE(pMatrix->item(0, c20), pBefore);
    pBar->OnCallChanged(nullptr, QStringLiteral("D"));
    QCOMPARE(pMatrix->rowCount(), 0);
    QCOMPARE(pMatrix->columnCount(), 0);
    QCOMPARE(child<QLabel>(*pBar, "lblInfoData")->text(), QString());
    QVERIFY(!child<QPushButton>(*pBar, "btnByCall")->isVisible());
    // -1 stands for no prefix found; the reset has to bring it back, or the old country would
    // remain in effect.
    QCOMPARE(pBar->widget()->prefixIndex(), -1);
}

void TstQsoStatisticBar::otherCallsOnlyGiveNoRows()
{
    insertMatrixFixture();
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    // A call of the same country that no logged call begins with: the country is known, but the
    // filter by call leaves nothing.
    pBar->OnCallChanged(nullptr, QStringLiteral("DL5QQ"));
    QTableWidget *pMatrix = matrix(*pBar);
    QCOMPARE(pMatrix->rowCount(), 0);
    // The columns come from the band list and not from the QSOs, so they are there without a row.
    QVERIFY(pMatrix->columnCount() > 5);
    QVERIFY(child<QPushButton>(*pBar, "btnByCountry")->isVisible());
    QVERIFY(!child<QPushButton>(*pBar, "btnByCall")->isVisible());
}

void TstQsoStatisticBar::switchedOffModeAndBand()
{
    insertMatrixFixture();
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    CDlgQsoStatisticConfig *pSettings = pBar->widget()->settingsDialog();
    // Changes the entry if the list has it and appends a switched-off one otherwise, as the list
    // may not hold the name yet.
    const auto switchOff = [](QList<SShowItem> &list, const QString &stName) {
        for (SShowItem &item : list) {
            if (item.name == stName) {
                item.show = false;
                return;
            }
        }
        list.append(SShowItem {stName, false});
    };
    // The lists are returned by reference and are changed before the call is set, since the matrix
    // is built from them at that point.
    switchOff(pSettings->modes(), QStringLiteral("SSB"));
    switchOff(pSettings->bands(), QStringLiteral("20m"));
    pBar->OnCallChanged(nullptr, QStringLiteral("DL1AB"));
    QTableWidget *pMatrix = matrix(*pBar);
    // A mode switched off has no row, whereas a band switched off below keeps its column and is
    // merely hidden, so column numbers don't shift.
    QCOMPARE(pMatrix->rowCount(), 1);
    QCOMPARE(pMatrix->verticalHeaderItem(0)->text(), QStringLiteral("CW"));
    for (int c = 0; c < pMatrix->columnCount(); ++c)
        QCOMPARE(pMatrix->isColumnHidden(c), pMatrix->horizontalHeaderItem(c)->text() == QLatin1String("20m"));
}

void TstQsoStatisticBar::dxccLineAndLocator()
{
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    auto *pLine = child<QLabel>(*pBar, "lblInfoData");
    DxccInfoData info;
    // A negative result means not found; this also fills info with the values the line is compared
    // to.
    QVERIFY(lookupDxccInfo(QStringLiteral("DL1AB"), info) >= 0);
    pBar->OnCallChanged(nullptr, QStringLiteral("DL1AB"));
    const QString stLine = pLine->text();
    QCOMPARE(stLine, dxccInfoLine(info));
    // Checks the wording by hand as well, because dxccInfoLine() is what the comparison above uses
    // for its expected text.
    QVERIFY2(stLine.startsWith(QStringLiteral("Distance:") + QString::number(info.Distance, 'f', 2)
                               + QStringLiteral(", Bearing:")),
             qPrintable(stLine));
    QVERIFY(stLine.contains(QStringLiteral(", Country:") + info.CountryName));
    QCOMPARE(pBar->widget()->country(), info.CountryName);

    // Three characters change nothing, four measure to the square.
    pBar->OnLocatorChanged(nullptr, QStringLiteral("DL1AB"), QStringLiteral("PM9"));
    QCOMPARE(pLine->text(), stLine);
    const GridPosition grid = locatorToGrid(QStringLiteral("PM95"));
    DxccInfoData far;
    // Measures again with the square as the far end. The result needs no check, as the same call
    // was found above.
    lookupDxccInfo(QStringLiteral("DL1AB"), far, &grid);
    pBar->OnLocatorChanged(nullptr, QStringLiteral("DL1AB"), QStringLiteral("PM95"));
    QCOMPARE(pLine->text(), dxccInfoLine(far));
    // Shows that the square really changed the line; if both were alike, the comparison before it
    // would pass without the locator being used.
    QVERIFY(pLine->text() != stLine);

    const QString stUnknown = QStringLiteral("QQ9QQ");
    // The precondition of this part: the call must not resolve to a country.
    QVERIFY(lookupDxcc(stUnknown) < 0);
    pBar->OnCallChanged(nullptr, stUnknown);
    QCOMPARE(pLine->text(), QStringLiteral("DXCC for <QQ9QQ> not found!"));
    QCOMPARE(matrix(*pBar)->rowCount(), 0);
}

void TstQsoStatisticBar::contestStates_data()
{
    QTest::addColumn<int>("iState");
    QTest::addColumn<bool>("bEmpty");
    QTest::addColumn<bool>("bOtherKey");
    // The value expected in the cell, one bit per state.
    QTest::addColumn<int>("iBits");
    QTest::newRow("0 before") << 0 << false << false << 1;
    QTest::newRow("1 new") << 1 << false << false << 32;
    QTest::newRow("2 mult") << 2 << false << false << 64;
    QTest::newRow("3 mult") << 3 << false << false << 128;
    QTest::newRow("4 out") << 4 << false << false << 256;
    // States beyond 4, and negative ones on the next row, are shown like state 4.
    QTest::newRow("101") << 101 << false << false << 256;
    QTest::newRow("-1") << -1 << false << false << 256;
    // The state is 1, but nothing is put into the map, so the cell must not show 32: no answer
    // counts as out.
    QTest::newRow("empty map") << 1 << true << false << 256;
    // The map has an entry, though not the one asked for. The missing key reads as 0, which gives
    // bit 1, unlike the empty map above.
    QTest::newRow("map without key") << 1 << false << true << 1;
}

// One contest band and mode: the contest pass makes the only cell, whose
// value is the state's bits; the check asks for the call on its band and mode.
void TstQsoStatisticBar::contestStates()
{
    QFETCH(int, iState);
    QFETCH(bool, bEmpty);
    QFETCH(bool, bOtherKey);
    QFETCH(int, iBits);
    insertMatrixFixture();
    // Names are quoted and each is closed by a semicolon, the form in which the settings hold such
    // lists.
    MatrixContest contest("'20m';", "'CW';");
    contest.iState = iState;
    contest.bEmpty = bEmpty;
    contest.bOtherKey = bOtherKey;
    m_services.m_pContestMode = &contest;
    auto pBar = makeBar();
    pBar->show();
    pBar->widget()->slotSetContestMode(true);
    QCOMPARE(pBar->widget()->contestBands(), QStringList {QStringLiteral("20m")});
    pBar->OnCallChanged(nullptr, QStringLiteral("DL1AB"));
    QTableWidget *pMatrix = matrix(*pBar);
    QCOMPARE(pMatrix->rowCount(), 1);
    QCOMPARE(pMatrix->columnCount(), 1);
    // The log has a QSO of DL1AB for this very cell, yet the value is that of the contest's answer
    // alone.
    QCOMPARE(pMatrix->item(0, 0)->data(Qt::DisplayRole).toInt(), iBits);
    // One cell, one question; a second one would mean that the matrix was filled twice.
    QCOMPARE(contest.queries.size(), 1);
    QCOMPARE(contest.queries.at(0).stCall, QStringLiteral("DL1AB"));
    QCOMPARE(contest.queries.at(0).stMode, QStringLiteral("CW"));
    QCOMPARE(contest.queries.at(0).stBand, QStringLiteral("20m"));
    // The id the bar gives a QSO that isn't in the log. As an unsigned 32-bit number it is
    // 4294887296, which is also the key it looks for in the answer.
    QCOMPARE(contest.queries.at(0).uiRecId, quint32(-80000));
    pBar.reset();
    m_services.m_pContestMode = nullptr;
}

void TstQsoStatisticBar::contestModesWithoutQsos()
{
    // No QSO is logged in this test, so the rows and columns can come from the contest's lists
    // alone.
    MatrixContest contest("'20m';'40m';", "'CW';'SSB';");
    m_services.m_pContestMode = &contest;
    auto pBar = makeBar();
    pBar->show();
    emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, true);
    QCOMPARE(pBar->widget()->contestBands(), (QStringList {"20m", "40m"}));
    QCOMPARE(pBar->widget()->contestModes(), (QStringList {"CW", "SSB"}));
    pBar->OnCallChanged(nullptr, QStringLiteral("DL1AB"));
    QTableWidget *pMatrix = matrix(*pBar);
    QCOMPARE(pMatrix->rowCount(), 2);
    QCOMPARE(pMatrix->columnCount(), 2);
    // In contest mode a cell without QSOs has an item all the same. The engine's default state 0
    // gives the value 1, and the count in the tip is 0.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(pMatrix->item(r, c)->toolTip(), QStringLiteral("Amount QSO's 0"));
            QCOMPARE(pMatrix->item(r, c)->data(Qt::DisplayRole).toInt(), 1);
        }
    }
    // Finds the 20 m column by its title, since the matrix may order its bands otherwise than the
    // contest's list.
    const int c20 = pMatrix->horizontalHeaderItem(0)->text() == QLatin1String("20m") ? 0 : 1;
    // The filter text for a click on the cell. The last field is empty because no QSO supplied a
    // prefix index.
    QCOMPARE(pMatrix->item(1, c20)->data(Qt::UserRole).toString(), QStringLiteral("mode=SSB;band=20m;dxccpfx="));
    // Switching off clears the lists.
    emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, false);
    QVERIFY(pBar->widget()->contestBands().isEmpty());
    pBar.reset();
    m_services.m_pContestMode = nullptr;
}

void TstQsoStatisticBar::contestListShorterThanCells()
{
    MatrixContest contest("'20m';'40m';", "'CW';'SSB';");
    // Two answers for the four cells of a 2 x 2 matrix.
    contest.lWhole = {1, 2};
    m_services.m_pContestMode = &contest;
    auto pBar = makeBar();
    pBar->show();
    pBar->widget()->slotSetContestMode(true);
    QsoData qso;
    qso.stCall = QStringLiteral("DL1AB");
    pBar->OnContestCallChanged(nullptr, {qso});
    QTableWidget *pMatrix = matrix(*pBar);
    QCOMPARE(pMatrix->rowCount(), 2);
    // The list is used up row by row: answer 1 gives 32 in the first cell and answer 2 gives 64 in
    // the second. The second row has no answers left and shows 256 like state 4.
    QCOMPARE(pMatrix->item(0, 0)->data(Qt::DisplayRole).toInt(), 32);
    QCOMPARE(pMatrix->item(0, 1)->data(Qt::DisplayRole).toInt(), 64);
    QCOMPARE(pMatrix->item(1, 0)->data(Qt::DisplayRole).toInt(), 256);
    QCOMPARE(pMatrix->item(1, 1)->data(Qt::DisplayRole).toInt(), 256);
    // The whole-QSO check answers for all four cells in one question.
    QCOMPARE(contest.queries.size(), 1);
    // An empty list keeps what is shown.
    pBar->OnContestCallChanged(nullptr, {});
    QCOMPARE(pMatrix->rowCount(), 2);
    pBar.reset();
    m_services.m_pContestMode = nullptr;
}

void TstQsoStatisticBar::clicksOpenQsoList()
{
    insertMatrixFixture();
    QStringList lOpened;
    // The opener is shared by all bars and captures a local list, so it is taken out again at the
    // end of the test.
    CQsoStatisticBarWdiget::setQsoListOpener([&](QWidget *, const QString &st) { lOpened << st; });
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    pBar->OnCallChanged(nullptr, QStringLiteral("DL1AB"));
    const QString stPfx = QString::number(lookupDxcc(QStringLiteral("DL1AB")));
    QTableWidget *pMatrix = matrix(*pBar);
    // The column is looked up by title because its number depends on the band list.
    int c20 = 0;
    while (pMatrix->horizontalHeaderItem(c20)->text() != QLatin1String("20m"))
        ++c20;
    // The matrix can be wider than its viewport; a click only lands on a cell that is scrolled
    // into view.
    pMatrix->scrollTo(pMatrix->model()->index(0, c20));
    const QRect cell = pMatrix->visualRect(pMatrix->model()->index(0, c20));
    QTest::mouseClick(pMatrix->viewport(), Qt::LeftButton, {}, cell.center());
    QHeaderView *pH = pMatrix->horizontalHeader();
    // 5 px into the section, clear of the edge where a press would start resizing it.
    QTest::mousePress(pH->viewport(), Qt::LeftButton, {}, QPoint(pH->sectionViewportPosition(c20) + 5, 5));
    QTest::mouseRelease(pH->viewport(), Qt::LeftButton, {}, QPoint(pH->sectionViewportPosition(c20) + 5, 5));
    QHeaderView *pV = pMatrix->verticalHeader();
    QTest::mousePress(pV->viewport(), Qt::LeftButton, {}, QPoint(5, pV->sectionViewportPosition(0) + 5));
    QTest::mouseRelease(pV->viewport(), Qt::LeftButton, {}, QPoint(5, pV->sectionViewportPosition(0) + 5));
    QTest::mouseClick(child<QPushButton>(*pBar, "btnByCountry"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*pBar, "btnByCall"), Qt::LeftButton);
    // One entry per click, in the order of the clicks: the cell names mode, band and country, the
    // band header leaves out the mode, the mode header leaves out the band, and the two buttons
    // name the country or the call alone.
    QCOMPARE(lOpened,
             (QStringList {QStringLiteral("mode=CW;band=20m;dxccpfx=") + stPfx,
                           QStringLiteral("band=20m;dxccpfx=") + stPfx, QStringLiteral("mode=CW;dxccpfx=") + stPfx,
                           QStringLiteral("dxccpfx=") + stPfx, QStringLiteral("stcall=DL1AB")}));
    QVERIFY(m_services.m_lCommands.count(QStringLiteral("focusLogBar")) >= 5);
    // A cell without a tile opens nothing but still hands the focus back.
    const int nFocus = m_services.m_lCommands.count(QStringLiteral("focusLogBar"));
    // Column 0 is a cell without a tile unless 20 m happens to be there; in that case an invalid
    // index serves instead.
    pBar->widget()->OnShowDetails(pMatrix->model()->index(0, 0) == pMatrix->model()->index(0, c20)
                                      ? QModelIndex()
                                      : pMatrix->model()->index(0, 0));
    QCOMPARE(lOpened.size(), 5);
    QCOMPARE(m_services.m_lCommands.count(QStringLiteral("focusLogBar")), nFocus + 1);
    CQsoStatisticBarWdiget::setQsoListOpener({});
}

// A contest cell without QSOs names its mode and band and an empty dxccpfx;
// after a failed look-up the headers and buttons open nothing.
void TstQsoStatisticBar::clicksAfterFailedLookUp()
{
    QStringList lOpened;
    CQsoStatisticBarWdiget::setQsoListOpener([&](QWidget *, const QString &st) { lOpened << st; });
    MatrixContest contest("'20m';", "'CW';");
    m_services.m_pContestMode = &contest;
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    pBar->widget()->slotSetContestMode(true);
    pBar->OnCallChanged(nullptr, QStringLiteral("DL1AB"));
    QTableWidget *pMatrix = matrix(*pBar);
    QTest::mouseClick(pMatrix->viewport(), Qt::LeftButton, {},
                      pMatrix->visualRect(pMatrix->model()->index(0, 0)).center());
    // The country of DL1AB is known, but the cell has no QSO to take the index from, so the field
    // stays empty.
    QCOMPARE(lOpened, QStringList {QStringLiteral("mode=CW;band=20m;dxccpfx=")});

    // Follows a successful call on purpose: the country and call of before must not be used by the
    // clicks below.
    pBar->OnCallChanged(nullptr, QStringLiteral("QQ9QQ"));
    lOpened.clear();
    // The slots are called directly, since buttons and headers may not be there to click after a
    // failed look-up.
    pBar->widget()->onSelectAll();
    pBar->widget()->onShowDetailsByCall();
    pBar->widget()->onSelectBand(0);
    pBar->widget()->onSelectMode(0);
    QVERIFY(lOpened.isEmpty());
    pBar.reset();
    m_services.m_pContestMode = nullptr;
    CQsoStatisticBarWdiget::setQsoListOpener({});
}

void TstQsoStatisticBar::tilesPainted()
{
    // The colour table's own colours, which tell the states apart.
    CGlobalSettings global;
    globalSettings = &global;
    // The cases below tell states apart by colour, which needs these pairs to differ.
    QVERIFY(CItemQsoWidget::stateColor(0) != CItemQsoWidget::stateColor(101));
    QVERIFY(CItemQsoWidget::stateColor(-1) != CItemQsoWidget::stateColor(4));
    CItemQsoWidget delegate;
    QStandardItemModel model(1, 1);
    const QModelIndex index = model.index(0, 0);
    QStyleOptionViewItem option;
    // Tall, so that the pixel row at the middle is the gradient's middle.
    option.rect = QRect(0, 0, 80, 300);
    // White and black ends leave the state colour as the only tint in the gradient.
    option.palette.setColor(QPalette::Light, Qt::white);
    option.palette.setColor(QPalette::Dark, Qt::black);
    // Paints a cell with the given value and returns the colour at x 60, y 150: half of the 300 px
    // height, and to the right of two icons, which end at 34.
    const auto middle = [&](int iValue) {
        model.setData(index, iValue);
        QImage img(80, 300, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        delegate.paint(&p, option, index);
        p.end();
        return QColor(img.pixel(60, 150));
    };
    // Allows 12 steps per channel, because the pixel row needn't hit the gradient's middle stop
    // exactly.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 && qAbs(a.blue() - b.blue()) <= 12;
    };
    // Value in the cell, the state whose colour the tile must have, and the number of icons. 64
    // and 128 share the colour of state 2, and the two QSL bits alone give a tile without icons.
    const struct
    {
        int iValue;
        int iState;
        int nIcons;
    } cases[] = {{kStatOtherCalls | kStatCallWorked, 0, 2},
                 {kStatOtherCalls, 101, 1},
                 {32, 1, 1},
                 {64, 2, 1},
                 {128, 2, 1},
                 {256, 4, 1},
                 {kStatQslSent | kStatQslRcvd, -1, 0}};
    for (const auto &c : cases) {
        const QColor shown = middle(c.iValue);
        QVERIFY2(near(shown, CItemQsoWidget::stateColor(c.iState)),
                 qPrintable(QString::number(c.iValue) + QLatin1Char(' ') + shown.name() + QLatin1Char(' ')
                            + CItemQsoWidget::stateColor(c.iState).name()));
        // The same cell painted a second time, now to learn positions and brushes, which the
        // pixels can't tell.
        RecordingDevice device;
        QPainter p(&device);
        model.setData(index, c.iValue);
        delegate.paint(&p, option, index);
        p.end();
        // The engine draws the emulated tile as a picture too: the icons are
        // the 16 x 16 ones.
        QList<QRectF> icons;
        // Keeps the icons and drops the picture of the tile itself.
        for (const QRectF &r : device.engine.pixmapRects) {
            if (r.size() == QSizeF(16, 16))
                icons << r;
        }
        QCOMPARE(icons.size(), c.nIcons);
        // Icons stand 18 px apart, 16 and a gap of 2, and are centred on the height: the second
        // one is at x 18, y 142.
        for (int i = 0; i < c.nIcons; ++i)
            QCOMPARE(icons.at(i), QRectF(18 * i, 150 - 8, 16, 16));
        // The tile's gradient runs light, state colour, dark.
        bool bGradient = false;
        for (const QBrush &b : device.engine.brushes) {
            if (const QGradient *g = b.gradient()) {
                // Stop 1 is the middle one; value() gives an empty pair if the gradient has fewer
                // stops, which fails the comparison.
                QCOMPARE(g->stops().value(1).second, CItemQsoWidget::stateColor(c.iState));
                bGradient = true;
            }
        }
        // Without a gradient brush the loop above would compare nothing and pass.
        QVERIFY(bGradient);
    }
    // A cell without a number is the base class's: no tile.
    model.setData(index, QStringLiteral("text"));
    RecordingDevice device;
    QPainter p(&device);
    delegate.paint(&p, option, index);
    p.end();
    for (const QRectF &r : device.engine.pixmapRects)
        QVERIFY(r.size() != QSizeF(16, 16));
}

void TstQsoStatisticBar::checkCallStars()
{
    // The bar stays hidden: the star's picture can be read from the label without it being
    // painted.
    auto pBar = makeBar();
    auto *pStar = child<QLabel>(*pBar, "lblCallState");
    const struct
    {
        int iResult;
        const char *szPicture;
    } cases[] = {{0, ":/res/24x24/star_blue.png"},   {1, ":/res/24x24/star_green.png"},
                 {2, ":/res/24x24/star_yellow.png"}, {3, ":/res/24x24/star_yellow.png"},
                 {4, ":/res/24x24/star_grey.png"},   {9, nullptr}};
    for (const auto &c : cases) {
        emit CManagerSlotSignal::instance()->signalSSCheckCallResult(nullptr, QsoData(), c.iResult);
        const QPixmap shown = pStar->pixmap(Qt::ReturnByValue);
        if (!c.szPicture) {
            QVERIFY(shown.isNull());
            continue;
        }
        const QImage expected = QPixmap(QLatin1String(c.szPicture)).toImage();
        // A picture missing from the resources would be null here and must not pass as expected.
        QVERIFY(!expected.isNull());
        // QImage's comparison looks at the format too, so both sides are brought to the same one
        // first.
        QCOMPARE(shown.toImage().convertToFormat(expected.format()), expected);
    }
    // A reset shows the stored result again; a contest switch forgets it.
    pBar->resetStatistics();
    // The last result was 9, which has no picture, so showing the stored result leaves the label
    // empty.
    QVERIFY(pStar->pixmap(Qt::ReturnByValue).isNull());
    // Now a result with a star is stored, and the reset has to bring it back.
    emit CManagerSlotSignal::instance()->signalSSCheckCallResult(nullptr, QsoData(), 1);
    pBar->resetStatistics();
    QVERIFY(!pStar->pixmap(Qt::ReturnByValue).isNull());
    pBar->widget()->slotSetContestMode(true);
    pBar->resetStatistics();
    // The same reset as before gives no picture any more, as the switch to contest mode dropped
    // the stored result.
    QVERIFY(pStar->pixmap(Qt::ReturnByValue).isNull());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the test class is declared in this source file and not in a header.
QTEST_MAIN(TstQsoStatisticBar)
#include "tst_qsostatisticbar.moc"

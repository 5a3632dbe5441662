// The QSO list window through its form's widgets, over filled logbooks: the
// settings of its ini group across openings, restored filters, fold-outs,
// selection and Select all, QSL marks, group edit, DXCC correction, deletion
// and ADIF import (the log checked with the sqlite3 program).

#include "../common/fakemainservices.h"
#include "../common/filesizelimit.h"
#include "../common/filledlogbook.h"
#include "../common/typingprompt.h"
#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/freezetablewidget.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsdlg.h"
#include "qsoedit/editqsldatedlg.h"
#include "qsolistwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using kovatest::child;

namespace {

// Counts the log rows that meet an SQL condition, or the whole log when the condition is empty.
// The condition goes into the statement as it stands, so callers write their own quotes, as in
// "stMode = 'CW'".
int rowsWhere(const QString &stCondition)
{
    // Built without a connection, the query uses Qt's default one, so a database must be open
    // before the first call.
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")
           + (stCondition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + stCondition));
    // COUNT(*) gives one row even when nothing matches, so a missing row means the statement
    // failed. -1 can then never pass for a real count.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// The tests share one database, one ini path and one scripted prompt, and Qt Test runs them in the
// order of declaration. Each test first calls useLog(), then writes any settings it needs, then
// opens the window. It destroys the window before it reads what was stored.
class TstSearchResults : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, while init() and cleanup() run around each test and around
    // each data row of closeKeys().
    void initTestCase();
    void init();
    void cleanup();
    void firstOpening();
    void prefixThenCountry();
    void missingBandLeavesBandOff();
    void noSaveFlagWritesNothing();
    void viewStateRoundTrip();
    void restoredFiltersApplyAtOpening();
    void openedOnCriteriaLeavesStoredFilters();
    void filterFieldsTakeTypingAfterSearch();
    void selectAllCoversWholeResult();
    void foldOutsAndExclusiveEntity();
    // Qt Test pairs this with closeKeys() by the _data suffix, so the two names have to change
    // together.
    void closeKeys_data();
    void closeKeys();
    void qslMarks();
    void selectAllMarksTheWholeResult();
    void groupEdit();
    void groupEditOnFullDisk();
    void correctionWithoutSelection();
    void deleteRule();
    void typedCustomSelectsNothing();
    void importAdif();
    void importBrokenInput();
    void addQso();
    void columnOrganiser();

private:
    // A test that changes the log sets m_bDirty itself after this call; the helper can't notice
    // changes made through the window or by SQL.
    void useLog(int nQsos);
    std::unique_ptr<SearchResultsDlg> open();
    // Reads the log from outside the process, so it sees what has been committed to the file and
    // not what the window merely believes.
    QString sqlite(const QString &stSql) const;
    QString iniValue(const QString &stKey);

    // Declared first and therefore destroyed last: the database object goes before the directory
    // that holds its file is removed.
    QTemporaryDir m_dir;
    CDBQuorvel m_db;
    FakeMainServices m_services;
    // Stands in for the operator. Tests put a function in m_fnDialog to fill in and close a
    // dialog, queue answers and file names beforehand, and read the questions asked from m_lBoxes
    // and m_lEntries.
    TypingPrompt m_prompt;
    // The size of the last fixture filled in. It says something about the log only while m_bDirty
    // is false.
    int m_nLog = 0;
    // True at the start, so the first useLog() fills the log whatever size is asked for.
    bool m_bDirty = true;
};

void TstSearchResults::initTestCase()
{
    // Turns off the debug output of the categories under "kova." and leaves their warnings in the
    // test output.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    QVERIFY(m_db.openFile(m_dir.filePath(QStringLiteral("log.db3"))));
}

// Gives each test an empty ini and a prompt with nothing scripted, so that no stored filter or
// queued answer reaches it from the test before.
void TstSearchResults::init()
{
    // Points the settings into the temporary directory before anything is read or stored, which
    // keeps the tests away from the user's own ini.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QFile::remove(m_dir.filePath(QStringLiteral("Kova4.ini")));
    Settings::setSavingDisabled(false);
    m_prompt.m_lEntries.clear();
    m_prompt.m_lBoxes.clear();
    // The functions put here often capture local variables of a test by reference, so one left
    // over would refer to variables that are gone.
    m_prompt.m_fnDialog = nullptr;
    m_prompt.m_qAnswers.clear();
    m_prompt.m_bAnswer = false;
}

void TstSearchResults::cleanup()
{
    // The switch is static and outlives the test that set it. Qt Test calls cleanup() after a
    // failed test too, so a failure in noSaveFlagWritesNothing() doesn't stop later tests from
    // saving.
    Settings::setSavingDisabled(false);
}

// A fresh fixture of n QSOs unless the log holds one untouched.
void TstSearchResults::useLog(int nQsos)
{
    // Filling is skipped when the size is right and nobody touched the log: the tests from
    // firstOpening() to closeKeys() all ask for 5000 and leave it unchanged, so they share one
    // filling.
    if (!m_bDirty && m_nLog == nQsos)
        return;
    QSqlQuery q;
    // Both tables are emptied first, so the number of rows afterwards is the number asked for and
    // not a sum with the last fixture.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM tbl_logQSO")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM tbl_qsoContest")));
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(nQsos);
    QVERIFY2(r.bOk, qPrintable(r.stError));
    m_nLog = nQsos;
    m_bDirty = false;
}

// The caller owns the window. Resetting the pointer destroys it, and tests do so before they look
// at the ini, because the settings of the window are in the file by then.
std::unique_ptr<SearchResultsDlg> TstSearchResults::open()
{
    return kovatest::openQsoList();
}

// Returns the output of the sqlite3 program as text: one line per row, columns parted by '|', NULL
// as nothing, and no line break at the end. Callers split it on these two characters.
QString TstSearchResults::sqlite(const QString &stSql) const
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {m_dir.filePath(QStringLiteral("log.db3")), stSql});
    // Waits at most 20 seconds, so a locked or missing program can't hang the run.
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Reads one key of the window's ini group as text. A key that isn't there gives an empty string,
// so comparing with QString() does not tell a missing key from an empty one.
QString TstSearchResults::iniValue(const QString &stKey)
{
    Settings s;
    return s.value(QStringLiteral("searchResultsDlg/") + stKey).toString();
}

// With no ini at all the window must come up with its defaults, and closing it must write these
// defaults down.
void TstSearchResults::firstOpening()
{
    useLog(5000);
    auto pDlg = open();
    QCOMPARE(pDlg->objectName(), QStringLiteral("SearchResult"));
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: 5000 QSO(s)"));
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    QCOMPARE(pTable->frozenColumnCount(), 5);
    // The record id is the last column checked: those before it are shown, and it alone is hidden,
    // since the window needs it to know which QSO a row is.
    for (int c = 0; c < qsolist::ColRecId; ++c)
        QVERIFY2(!pTable->isColumnHidden(c), qPrintable(QString::number(c)));
    QVERIFY(pTable->isColumnHidden(qsolist::ColRecId));
    // Start times and frequencies with their bands are read whole.
    const QFontMetrics metrics(pTable->font());
    // The first 30 rows are measured in the table's own font. The width must be greater than the
    // text, not equal, because a cell also needs some margin.
    for (int c : {int(qsolist::ColUtc), int(qsolist::ColFreqBand)})
        for (int r = 0; r < 30; ++r) {
            const QVariant value = pTable->model()->index(r, c).data();
            // The model hands out the start time as a date and time, so the text is made here
            // before it can be measured; the frequency column is already text.
            const QString st = c == qsolist::ColUtc ? value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                                    : value.toString();
            QVERIFY2(metrics.horizontalAdvance(st) < pTable->columnWidth(c), qPrintable(st));
        }
    for (const char *sz : {"chkText", "chkBand", "chkMode", "chkFromDate", "chkToDate", "chkContest", "chkCountry",
                           "chkPrefix", "checkBoxSelectAll"})
        QVERIFY2(!child<QCheckBox>(pDlg.get(), sz)->isChecked(), sz);
    for (const char *sz : {"grpFilter_1", "grpFilter_2", "grpFilter_3I"})
        QVERIFY2(!child<QGroupBox>(pDlg.get(), sz)->isVisible(), sz);
    QCOMPARE(child<QPushButton>(pDlg.get(), "pushButtonClose")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    pDlg.reset();
    QCOMPARE(iniValue(QStringLiteral("Fixed-columns")), QStringLiteral("5"));
    // A country or prefix filter that is off is stored as -1, a text filter that is off as an
    // empty string.
    QCOMPARE(iniValue(QStringLiteral("Filter-Prefix")), QStringLiteral("-1"));
    QCOMPARE(iniValue(QStringLiteral("Filter-Text")), QString());
}

// Three openings in a row: Prefix is stored and restored, then Country replaces it, and the third
// opening must find Country only.
void TstSearchResults::prefixThenCountry()
{
    useLog(5000);
    auto pDlg = open();
    auto *pPrefixes = child<QComboBox>(pDlg.get(), "cmbPrefixList");
    QVERIFY(pPrefixes->count() > 2);
    // An entry has to be picked before the box is ticked, because these lists start with no
    // current entry.
    pPrefixes->setCurrentIndex(1);
    // The code kept with the entry is what the ini holds, not its place in the list, so the stored
    // filter does not depend on how the list is sorted or how long it is.
    const int iCode = pPrefixes->currentData().toInt();
    child<QCheckBox>(pDlg.get(), "chkPrefix")->setChecked(true);
    pDlg.reset();
    QCOMPARE(iniValue(QStringLiteral("Filter-Prefix")).toInt(), iCode);
    QCOMPARE(iniValue(QStringLiteral("Filter-Country")), QStringLiteral("-1"));

    pDlg = open();
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkPrefix")->isChecked());
    QVERIFY(!child<QCheckBox>(pDlg.get(), "chkCountry")->isChecked());
    QCOMPARE(child<QComboBox>(pDlg.get(), "cmbPrefixList")->currentData().toInt(), iCode);
    // A restored filter opens its fold-out, so the operator sees at once that the list is
    // filtered.
    QVERIFY(child<QGroupBox>(pDlg.get(), "grpFilter_1")->isVisible());
    // Country on takes Prefix off, and is what the next opening finds.
    auto *pCountries = child<QComboBox>(pDlg.get(), "cmbCountryList");
    pCountries->setCurrentIndex(2);
    const int iCountry = pCountries->currentData().toInt();
    child<QCheckBox>(pDlg.get(), "chkCountry")->setChecked(true);
    QVERIFY(!child<QCheckBox>(pDlg.get(), "chkPrefix")->isChecked());
    pDlg.reset();
    // The code stored by the first closing must be overwritten with -1. If it were merely left
    // alone, the next opening would find both filters on.
    QCOMPARE(iniValue(QStringLiteral("Filter-Prefix")), QStringLiteral("-1"));
    QCOMPARE(iniValue(QStringLiteral("Filter-Country")).toInt(), iCountry);
    pDlg = open();
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkCountry")->isChecked());
    QVERIFY(!child<QCheckBox>(pDlg.get(), "chkPrefix")->isChecked());
    QCOMPARE(child<QComboBox>(pDlg.get(), "cmbCountryList")->currentData().toInt(), iCountry);
}

// Three filters are stored and one of them names a band that can't be restored. That one stays
// off, and it must not take the mode and the text down with it.
void TstSearchResults::missingBandLeavesBandOff()
{
    useLog(5000);
    {
        // The block ends the Settings object before the window opens and reads the same group.
        Settings s;
        s.beginGroup(QStringLiteral("searchResultsDlg"));
        s.setValue(QStringLiteral("Filter-Band"), QStringLiteral("2190m"));
        s.setValue(QStringLiteral("Filter-Mode"), QStringLiteral("FT8"));
        s.setValue(QStringLiteral("Filter-Text"), QStringLiteral("DL"));
    }
    auto pDlg = open();
    QVERIFY(!child<QCheckBox>(pDlg.get(), "chkBand")->isChecked());
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkMode")->isChecked());
    QCOMPARE(child<QComboBox>(pDlg.get(), "cmbModeList")->currentData().toString(), QStringLiteral("FT8"));
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkText")->isChecked());
    QCOMPARE(child<QLineEdit>(pDlg.get(), "editText")->text(), QStringLiteral("DL"));
    QVERIFY(child<QGroupBox>(pDlg.get(), "grpFilter_1")->isVisible());
}

void TstSearchResults::noSaveFlagWritesNothing()
{
    useLog(5000);
    // Set before the opening, so that it covers whatever the window might store on opening, while
    // in use or on closing.
    Settings::setSavingDisabled(true);
    auto pDlg = open();
    child<QCheckBox>(pDlg.get(), "chkText")->setChecked(true);
    child<QLineEdit>(pDlg.get(), "editText")->setText(QStringLiteral("OK"));
    pDlg.reset();
    Settings s;
    // init() removed the ini, so a group or key found now could only come from this window. A
    // filter was switched on above to give it something to store.
    QVERIFY(s.childGroups().isEmpty());
    QVERIFY(s.allKeys().isEmpty());
}

// Changes each part of the view that is kept between openings (hidden and frozen columns, a width,
// the scroll position, the window geometry), then checks the stored text and the reopened window.
void TstSearchResults::viewStateRoundTrip()
{
    useLog(5000);
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    SQsoListViewState state = pDlg->loader()->viewState();
    pDlg->keepViewState(true);
    // The state is read again after keepViewState(true), so the two changes below are made to the
    // current layout. It is then handed back, and keepViewState(false) ends the exchange.
    state = pDlg->loader()->viewState();
    state.vecHiddenColumns = {7, 12};
    state.iFrozenColumns = 3;
    pDlg->loader()->setViewState(state);
    pDlg->keepViewState(false);
    // Width and scroll position are set straight on the table, after the state has been handed
    // back, so closing has to pick them up from the widget.
    pTable->horizontalHeader()->resizeSection(qsolist::ColCall, 111);
    // Row 120 lies within the 256 rows that the model fetches first, so it can be scrolled to
    // without fetching more.
    pTable->scrollTo(pTable->model()->index(120, 0), QAbstractItemView::PositionAtTop);
    const int iTop = pTable->indexAt(QPoint(0, 0)).row();
    // Makes sure that the scroll took place; with iTop at 0 the check after reopening would pass
    // even if nothing were restored.
    QVERIFY(iTop > 100);
    // Has to be taken while the window still exists, for the comparison with the stored hex text
    // further down.
    const QByteArray geometry = pDlg->saveGeometry();
    pDlg.reset();
    // Column 38 is the record id: hidden without being asked for, it is stored along with 7 and
    // 12. A comma follows each number, the last one too.
    QCOMPARE(iniValue(QStringLiteral("Hidden-columns")), QStringLiteral("7,12,38,"));
    QCOMPARE(iniValue(QStringLiteral("Fixed-columns")), QStringLiteral("3"));
    // The widths are stored as "column,width" pairs between semicolons; the call column is number
    // 4, which gives ";4,111;".
    QVERIFY(iniValue(QStringLiteral("Columns-sizes")).contains(QStringLiteral(";4,111;")));
    QCOMPARE(iniValue(QStringLiteral("Vertical-State")).toInt(), iTop);
    QCOMPARE(QByteArray::fromHex(iniValue(QStringLiteral("Geometry")).toLatin1()), geometry);

    pDlg = open();
    pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    QCOMPARE(pTable->frozenColumnCount(), 3);
    QVERIFY(pTable->isColumnHidden(7));
    QVERIFY(pTable->isColumnHidden(12));
    // Column 8 lies between the two hidden ones, so this catches a list that is taken for a range.
    QVERIFY(!pTable->isColumnHidden(8));
    QCOMPARE(pTable->columnWidth(qsolist::ColCall), 111);
    // The position may be restored only once events have been handled, so the check is repeated
    // until it holds or times out.
    QTRY_COMPARE(pTable->indexAt(QPoint(0, 0)).row(), iTop);
}

// What is ticked is what is listed: the stored filters choose the first
// list as well as every Search after.
void TstSearchResults::restoredFiltersApplyAtOpening()
{
    useLog(5000);
    {
        Settings s;
        s.setValue(QStringLiteral("searchResultsDlg/Filter-Band"), QStringLiteral("20m"));
    }
    // The 20m band as a range in Hz with both ends included, counted by SQL so that the expected
    // number doesn't come from the filter under test.
    const int n20 = rowsWhere(QStringLiteral("frTx >= 14000000 AND frTx <= 14350000"));
    // Were the count 0 or 5000, a filter that does nothing or hides everything could not be told
    // from a working one.
    QVERIFY(n20 > 0 && n20 < 5000);
    auto pDlg = open();
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkBand")->isChecked());
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: %1 QSO(s)").arg(n20));
    QCOMPARE(pDlg->loader()->lastCount(), n20);
    // Search with nothing changed must give the same list, which shows that the opening and the
    // button use the same filters.
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonSearch"), Qt::LeftButton);
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: %1 QSO(s)").arg(n20));
    // Unticked and searched: the whole log.
    child<QCheckBox>(pDlg.get(), "chkBand")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonSearch"), Qt::LeftButton);
    QCOMPARE(pDlg->loader()->lastCount(), 5000);
    pDlg.reset();
    // Closed with the band off, the window clears the stored band, and the next opening lists the
    // whole log.
    QCOMPARE(iniValue(QStringLiteral("Filter-Band")), QString());
    pDlg = open();
    QVERIFY(!child<QCheckBox>(pDlg.get(), "chkBand")->isChecked());
    QCOMPARE(pDlg->loader()->lastCount(), 5000);
}

// Opened on a criteria string (the statistic matrix does), the window lists
// those QSOs with no filter ticked, and the stored filters wait for the next
// opening on the whole log.
void TstSearchResults::openedOnCriteriaLeavesStoredFilters()
{
    useLog(5000);
    {
        Settings s;
        s.setValue(QStringLiteral("searchResultsDlg/Filter-Band"), QStringLiteral("20m"));
    }
    const int nCw = rowsWhere(QStringLiteral("stMode = 'CW'"));
    QVERIFY(nCw > 0 && nCw < 5000);
    {
        // Built directly because open() takes no criteria. The block destroys the window before
        // the ini is read, so anything its closing might store would show up.
        SearchResultsDlg dlg(nullptr, QStringLiteral("mode=CW"));
        QCOMPARE(dlg.loader()->lastCount(), nCw);
        for (const char *sz :
             {"chkText", "chkBand", "chkMode", "chkFromDate", "chkToDate", "chkContest", "chkCountry", "chkPrefix"})
            QVERIFY2(!child<QCheckBox>(&dlg, sz)->isChecked(), sz);
    }
    // All its boxes were off, so a normal closing would have stored an empty band here. The 20m
    // has to survive.
    QCOMPARE(iniValue(QStringLiteral("Filter-Band")), QStringLiteral("20m"));
    auto pDlg = open();
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkBand")->isChecked());
    QCOMPARE(pDlg->loader()->lastCount(), rowsWhere(QStringLiteral("frTx >= 14000000 AND frTx <= 14350000")));
}

// After a Search the window has the keyboard again: typed keys, which the
// window system hands to the active window, reach the filter field, and
// Return in it searches.
void TstSearchResults::filterFieldsTakeTypingAfterSearch()
{
    useLog(5000);
    auto pDlg = open();
    // The filter field sits in this fold-out and can be clicked only when it is open.
    QTest::mouseClick(child<QToolButton>(pDlg.get(), "btnShowFilter_1"), Qt::LeftButton);
    auto *pEdit = child<QLineEdit>(pDlg.get(), "editText");
    // The first pass follows a search by button. The second also follows one started with Return,
    // so both ways have to leave the keyboard with the window.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonSearch"), Qt::LeftButton);
        // The window system hands over the focus in its own time, so this waits for it instead of
        // checking once.
        QTRY_COMPARE(QGuiApplication::focusWindow(), pDlg->windowHandle());
        QTest::mouseClick(pEdit, Qt::LeftButton);
        QVERIFY(pEdit->hasFocus());
        // On the second pass the field still holds the call typed in the first.
        pEdit->clear();
        // The keys go to the focus window and not to the field. Sent to the field directly, they
        // would arrive even if the window had lost the keyboard.
        for (const QChar c : kovatest::fixtureCall(0))
            QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
        QCOMPARE(pEdit->text(), kovatest::fixtureCall(0));
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        // The test never ticks this box: typing a text or searching with one has to switch the
        // filter on.
        QVERIFY(child<QCheckBox>(pDlg.get(), "chkText")->isChecked());
        QVERIFY(pDlg->loader()->lastCount() > 0);
        QVERIFY(pDlg->loader()->lastCount() < 5000);
        // Return in a dialog can also press a default button, so this makes sure that the search
        // did not close the window.
        QVERIFY(pDlg->isVisible());
    }
}

void TstSearchResults::selectAllCoversWholeResult()
{
    useLog(5000);
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    auto *pSelectAll = child<QCheckBox>(pDlg.get(), "checkBoxSelectAll");
    QTest::mouseClick(pSelectAll, Qt::LeftButton);
    QVERIFY(pSelectAll->isChecked());
    // Select all stands for the result and not for the rows fetched: 5000 ids are selected while
    // model and table hold only 256 rows.
    QCOMPARE(pDlg->selectedRecIds().size(), 5000);
    QCOMPARE(pTable->model()->rowCount(), 256);
    QCOMPARE(pTable->selectionModel()->selectedRows().size(), 256);

    // A click narrows the selection to the clicked row.
    const QModelIndex cell = pTable->model()->index(3, qsolist::ColName);
    // The click goes to the viewport, since visualRect() gives its coordinates without the
    // headers.
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, {}, pTable->visualRect(cell).center());
    QVERIFY(!pSelectAll->isChecked());
    const int iId = pTable->model()->index(3, qsolist::ColRecId).data().toInt();
    // The clicked row must replace the 5000 ids, not be added to them; otherwise a later deletion
    // would take far more than the operator sees selected.
    QCOMPARE(pDlg->selectedRecIds(), QSet<int> {iId});
    QCOMPARE(pTable->selectionModel()->selectedRows().size(), 1);

    // Ticked and unticked again: nothing is selected.
    QTest::mouseClick(pSelectAll, Qt::LeftButton);
    QCOMPARE(pDlg->selectedRecIds().size(), 5000);
    QTest::mouseClick(pSelectAll, Qt::LeftButton);
    QVERIFY(pDlg->selectedRecIds().isEmpty());
    QVERIFY(pTable->selectionModel()->selectedRows().isEmpty());
}

void TstSearchResults::foldOutsAndExclusiveEntity()
{
    useLog(5000);
    auto pDlg = open();
    // Groups and buttons stand in the same order in both arrays, as the loop below expects button
    // i to open group i.
    QGroupBox *apGroups[] = {child<QGroupBox>(pDlg.get(), "grpFilter_1"), child<QGroupBox>(pDlg.get(), "grpFilter_2"),
                             child<QGroupBox>(pDlg.get(), "grpFilter_3I")};
    QToolButton *apButtons[] = {child<QToolButton>(pDlg.get(), "btnShowFilter_1"),
                                child<QToolButton>(pDlg.get(), "btnShowQSL"),
                                child<QToolButton>(pDlg.get(), "btnTools")};
    // Each click has to open one group and close the one opened before, so after any click exactly
    // one of the three is visible.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(apButtons[i], Qt::LeftButton);
        for (int j = 0; j < 3; ++j)
            QCOMPARE(apGroups[j]->isVisible(), i == j);
    }
    // A click on the button of the open group folds it again and opens nothing in its place.
    QTest::mouseClick(apButtons[2], Qt::LeftButton);
    for (QGroupBox *p : apGroups)
        QVERIFY(!p->isVisible());

    QTest::mouseClick(apButtons[0], Qt::LeftButton);
    auto *pPrefix = child<QCheckBox>(pDlg.get(), "chkPrefix");
    auto *pCountry = child<QCheckBox>(pDlg.get(), "chkCountry");
    QTest::mouseClick(pPrefix, Qt::LeftButton);
    QVERIFY(pPrefix->isChecked());
    QTest::mouseClick(pCountry, Qt::LeftButton);
    QVERIFY(pCountry->isChecked());
    QVERIFY(!pPrefix->isChecked());
    // The same in the other direction: Prefix takes Country off, as Country took Prefix off above.
    QTest::mouseClick(pPrefix, Qt::LeftButton);
    QVERIFY(!pCountry->isChecked());
}

void TstSearchResults::closeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");
    // Ctrl+S is the shortcut of the close button and ends with Accepted, while Esc ends with
    // Rejected. Both close the window, so only the result tells them apart.
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << int(QDialog::Accepted);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << int(QDialog::Rejected);
}

void TstSearchResults::closeKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    useLog(5000);
    auto pDlg = open();
    // A new dialog already has the result 0, which equals Rejected, so the Esc row would pass even
    // if the key set nothing. -1 is neither of the two results.
    pDlg->setResult(-1);
    pDlg->activateWindow();
    // A shortcut works only in the active window, so the key is sent after the window system has
    // activated it.
    QVERIFY(QTest::qWaitForWindowActive(pDlg.get()));
    QTRY_COMPARE(QApplication::activeWindow(), pDlg.get());
    QTest::keyClick(pDlg.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!pDlg->isVisible());
    QCOMPARE(pDlg->result(), result);
}

// Sets the mark on three QSOs and takes it off again, and checks each time that flag bit and date
// change together and no other QSO is touched.
void TstSearchResults::qslMarks()
{
    useLog(10);
    // Set before the first change, so the next test gets a fresh log even if this one fails half
    // way.
    m_bDirty = true;
    QSqlQuery q;
    // The fixture may bring marks of its own. Clearing bit 2 of the flags and the date in all rows
    // means that any mark found later was made here.
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET qslFlags = qslFlags & ~2, eQslSent = NULL")));
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    QSet<QString> ids;
    // Rows with gaps between them, so a slot that took a range or only the current row would be
    // found out.
    for (int r : {1, 4, 7}) {
        pTable->selectionModel()->select(pTable->model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The ids are noted now, because after the change the list is reloaded and row numbers no
        // longer prove which QSO was meant.
        ids.insert(pTable->model()->index(r, qsolist::ColRecId).data().toString());
    }
    QStringList fields;
    // Runs while onEditEQSLSent() waits for its dialog, so the local variables captured by
    // reference are still there.
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pDateDlg = qobject_cast<CEditQSLDateDlg *>(pDialog);
        QVERIFY(pDateDlg);
        fields << pDateDlg->checkBox()->text();
        pDateDlg->checkBox()->setChecked(true);
        pDateDlg->dateEdit()->setDate(QDate(2024, 3, 5));
        pDateDlg->accept();
    };
    pDlg->onEditEQSLSent();
    QCOMPARE(fields, QStringList {QStringLiteral("EQSL Sent")});
    const QString stMarked =
        sqlite(QStringLiteral("SELECT recId, eQslSent FROM tbl_logQSO WHERE qslFlags & 2 ORDER BY recId"));
    const QStringList lines = stMarked.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    for (const QString &stLine : lines) {
        QVERIFY2(ids.contains(stLine.section(QLatin1Char('|'), 0, 0)), qPrintable(stLine));
        // Only the start is compared, as the stored value may carry a time after the date.
        QVERIFY2(stLine.section(QLatin1Char('|'), 1).startsWith(QStringLiteral("2024-03-05")), qPrintable(stLine));
    }
    // The query above looked at the bit alone. This one finds a date written to a QSO that did not
    // get the bit.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE eQslSent IS NOT NULL")), QStringLiteral("3"));

    // Unticked: bit and date gone again.
    for (int r : {1, 4, 7})
        pTable->selectionModel()->select(pTable->model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pDateDlg = qobject_cast<CEditQSLDateDlg *>(pDialog);
        pDateDlg->checkBox()->setChecked(false);
        pDateDlg->accept();
    };
    pDlg->onEditEQSLSent();
    // The OR makes a leftover of either kind count, so removing only the bit or only the date
    // fails.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE qslFlags & 2 OR eQslSent IS NOT NULL")),
             QStringLiteral("0"));
}

// Select all over more QSOs than the first fetch: a mark and a group edit
// reach every QSO of the result, not only the rows fetched.
void TstSearchResults::selectAllMarksTheWholeResult()
{
    // 300 is just over the 256 rows of the first fetch, so 44 QSOs of the result are not in the
    // table when Select all is ticked.
    useLog(300);
    m_bDirty = true;
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET qslFlags = qslFlags & ~2, eQslSent = NULL")));
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    // Guards the point of the test: if the model had fetched everything, the rest would prove
    // nothing about rows not fetched.
    QVERIFY(pTable->model()->rowCount() < 300);
    m_prompt.m_fnDialog = [](QDialog *pDialog) {
        auto *pDateDlg = qobject_cast<CEditQSLDateDlg *>(pDialog);
        QVERIFY(pDateDlg);
        pDateDlg->checkBox()->setChecked(true);
        pDateDlg->dateEdit()->setDate(QDate(2024, 3, 5));
        pDateDlg->accept();
    };
    pDlg->onEditEQSLSent();
    QCOMPARE(
        sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE qslFlags & 2 AND eQslSent LIKE '2024-03-05%'")),
        QStringLiteral("300"));

    // The list reloads after a change, Select all unticked: ticked again.
    QVERIFY(!child<QCheckBox>(pDlg.get(), "checkBoxSelectAll")->isChecked());
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    QCOMPARE(pDlg->selectedRecIds().size(), 300);
    m_prompt.m_fnDialog = [](QDialog *pDialog) {
        child<QLineEdit>(pDialog, "edtRSTSent")->setText(QStringLiteral("579"));
        pDialog->accept();
    };
    pDlg->onViewGroupEdit();
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stRstSent = '579'")), QStringLiteral("300"));
}

// First the group edit is accepted with nothing changed, then with one field changed. In both
// cases the other fields have to keep their values.
void TstSearchResults::groupEdit()
{
    useLog(10);
    m_bDirty = true;
    const QString stBefore = sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId"));
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    QSignalSpy deletes(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSDeleteQSO);
    QSignalSpy saves(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalContestSaveQSO);
    m_prompt.m_fnDialog = [](QDialog *pDialog) { pDialog->accept(); };
    pTable->selectAll();
    pDlg->onViewGroupEdit();
    // Each QSO is announced to the hub as a deletion and a save, even though the contents stay the
    // same.
    QCOMPARE(deletes.size(), 10);
    QCOMPARE(saves.size(), 10);
    // All columns are compared, the record ids included, so the edit has to keep each QSO's id.
    QCOMPARE(sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId")), stBefore);

    // The expected log is read before the edit and changed in memory in one field. Comparing the
    // ADIF text afterwards shows any other field that was lost or altered on the way.
    QList<QsoData> lstExpected = CLogDb().selectQsos(QString());
    for (QsoData &qso : lstExpected)
        qso.stRstSent = QStringLiteral("579");
    m_prompt.m_fnDialog = [](QDialog *pDialog) {
        child<QLineEdit>(pDialog, "edtRSTSent")->setText(QStringLiteral("579"));
        pDialog->accept();
    };
    // Selected again, because the list was reloaded after the first edit.
    pTable->selectAll();
    pDlg->onViewGroupEdit();
    const QList<QsoData> lstAfter = CLogDb().selectQsos(QString());
    QCOMPARE(lstAfter.size(), 10);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(lstAfter.at(i).toAdif(), lstExpected.at(i).toAdif());
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stRstSent = '579'")), QStringLiteral("10"));
}

// A group edit that cannot be written (no file may grow past 64 KB: the log
// and its journal are full) changes no QSO, tells the hub of none and tells the
// operator why.
void TstSearchResults::groupEditOnFullDisk()
{
    useLog(2000);
    m_bDirty = true;
    const QString stBefore = sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId"));
    auto pDlg = open();
    QSignalSpy deletes(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSDeleteQSO);
    QSignalSpy saves(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalContestSaveQSO);
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    QCOMPARE(pDlg->selectedRecIds().size(), 2000);
    m_prompt.m_fnDialog = [](QDialog *pDialog) {
        child<QLineEdit>(pDialog, "edtNotes")->setText(QStringLiteral("changed by the group edit"));
        pDialog->accept();
    };
    {
        // The limit of 65536 bytes holds only inside this block. It has to be gone before the edit
        // is repeated below, which needs room to write.
        kovatest::FileSizeLimit full(64 * 1024);
        QVERIFY(full.isSet());
        pDlg->onViewGroupEdit();
    }
    // The aborted write must leave a sound database file, which is checked before its rows are
    // compared.
    QCOMPARE(sqlite(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId")), stBefore);
    QCOMPARE(deletes.size(), 0);
    QCOMPARE(saves.size(), 0);
    QStringList lWarnings;
    for (const TypingPrompt::Entry &e : qAsConst(m_prompt.m_lEntries)) {
        if (e.stKind == QLatin1String("warning") || e.stKind == QLatin1String("critical"))
            lWarnings << e.stTitle + QLatin1Char(':') + e.stText;
    }
    // One message for the whole edit, and not one for each of the 2000 QSOs.
    QCOMPARE(lWarnings.size(), 1);
    QVERIFY2(lWarnings.first().startsWith(QStringLiteral("Edit QSO(s):")), qPrintable(lWarnings.first()));
    QVERIFY2(lWarnings.first().contains(QStringLiteral("none of the 2000 QSO(s) was changed")),
             qPrintable(lWarnings.first()));
    // The database's reason: "disk I/O error" past the size limit here,
    // "database or disk is full" on a full file system.
    QVERIFY2(lWarnings.first().contains(QStringLiteral("disk")), qPrintable(lWarnings.first()));

    // With room again the same edit goes through whole.
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    QCOMPARE(pDlg->selectedRecIds().size(), 2000);
    // The dialog function is still the one set above, so this is the same edit again. Only the
    // room to write has changed.
    pDlg->onViewGroupEdit();
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stInfo = 'changed by the group edit'")),
             QStringLiteral("2000"));
    // The spies have been listening since before the failed attempt, so exactly 2000 also shows
    // that the attempt sent nothing.
    QCOMPARE(deletes.size(), 2000);
    QCOMPARE(saves.size(), 2000);
}

void TstSearchResults::correctionWithoutSelection()
{
    useLog(10);
    m_bDirty = true;
    QSqlQuery q;
    // Country code and prefix are wiped in all rows, so values found afterwards must come from the
    // correction.
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET iDxcc = 0, dxPfx = 0")));
    auto pDlg = open();
    QTest::mouseClick(child<QToolButton>(pDlg.get(), "btnTools"), Qt::LeftButton);
    // No row is selected, and the correction then has to cover all ten QSOs.
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "btnCorrectQSO"), Qt::LeftButton);
    const QStringList lines =
        sqlite(QStringLiteral("SELECT stCall, iDxcc, dxPfx FROM tbl_logQSO ORDER BY recId")).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 10);
    for (const QString &stLine : lines) {
        const QStringList parts = stLine.split(QLatin1Char('|'));
        qint32 iCode = -1;
        // The expected pair comes from the lookup itself: the prefix number is returned and the
        // country code is written through the pointer.
        const qint32 iPfx = lookupDxcc(parts.at(0), nullptr, &iCode);
        // A call that isn't found could give 0, which the wiped rows also hold, so an untouched
        // row would look corrected.
        QVERIFY(iPfx > 0);
        QCOMPARE(parts.at(1).toInt(), iCode);
        QCOMPARE(parts.at(2).toInt(), iPfx);
    }
}

// Follows one log through five deletions and one refusal: 10000 - 256 = 9744, - 1 = 9743, - 1 =
// 9742, then less the 20m QSOs, then 0. The wording of the question depends on whether one row,
// several rows or the whole log would go.
void TstSearchResults::deleteRule()
{
    useLog(10000);
    m_bDirty = true;
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    QSignalSpy deletes(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSDeleteQSO);
    auto *pDelete = child<QPushButton>(pDlg.get(), "pushButtonDelete");

    // The 256 rows fetched, all selected, are not the whole log.
    pTable->selectAll();
    QCOMPARE(pDlg->selectedRecIds().size(), 256);
    // The question comes up during the click, so its answer has to be queued before.
    m_prompt.m_qAnswers.enqueue(true);
    QTest::mouseClick(pDelete, Qt::LeftButton);
    QCOMPARE(m_prompt.m_lBoxes, QStringList {QStringLiteral("Delete 256 lines from the log?")});
    QCOMPARE(rowsWhere(QString()), 9744);
    // The whole batch is announced with one signal, unlike a group edit, which sends one for each
    // QSO.
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.at(0).at(2).toInt(), -1);
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: 9744 QSO(s)"));

    // One row.
    pTable->selectRow(0);
    m_prompt.m_qAnswers.enqueue(true);
    QTest::mouseClick(pDelete, Qt::LeftButton);
    QCOMPARE(m_prompt.m_lBoxes.last(), QStringLiteral("Delete selected QSO?"));
    QCOMPARE(rowsWhere(QString()), 9743);
    QCOMPARE(deletes.size(), 2);

    // The context menu's delete takes the row its menu was opened on.
    QsoData current;
    // Only the record id is filled in, so the deletion has to find its QSO by that id. It is read
    // from row 5 before the deletion moves the rows.
    current.uiRecId = uint(pTable->model()->index(5, qsolist::ColRecId).data().toInt());
    pDlg->setCurrentRecord(current);
    m_prompt.m_qAnswers.enqueue(true);
    pDlg->slotActionDelete();
    QCOMPARE(m_prompt.m_lBoxes.last(), QStringLiteral("Delete selected QSO?"));
    QCOMPARE(rowsWhere(QStringLiteral("recId = %1").arg(current.uiRecId)), 0);
    QCOMPARE(rowsWhere(QString()), 9742);
    QCOMPARE(deletes.size(), 3);

    // Select all in a filtered list deletes those rows only.
    QTest::mouseClick(child<QToolButton>(pDlg.get(), "btnShowFilter_1"), Qt::LeftButton);
    auto *pBands = child<QComboBox>(pDlg.get(), "cmbBandList");
    pBands->setCurrentIndex(pBands->findText(QStringLiteral("20m")));
    child<QCheckBox>(pDlg.get(), "chkBand")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonSearch"), Qt::LeftButton);
    const int n20 = pDlg->loader()->lastCount();
    // With more than 256 QSOs on the band, Select all has to reach rows that the table has not
    // fetched.
    QVERIFY(n20 > 256);
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    m_prompt.m_qAnswers.enqueue(true);
    QTest::mouseClick(pDelete, Qt::LeftButton);
    QCOMPARE(m_prompt.m_lBoxes.last(), QStringLiteral("Delete %1 lines from the log?").arg(n20));
    QCOMPARE(rowsWhere(QString()), 9742 - n20);

    // Unfiltered and Select all: the whole log, No keeps it.
    child<QCheckBox>(pDlg.get(), "chkBand")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonSearch"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    m_prompt.m_qAnswers.enqueue(false);
    QTest::mouseClick(pDelete, Qt::LeftButton);
    QCOMPARE(m_prompt.m_lBoxes.last(), QStringLiteral("Delete all QSO?"));
    QCOMPARE(rowsWhere(QString()), 9742 - n20);
    // Three deletions came before and the filtered one was the fourth, so the refused one must add
    // nothing.
    QCOMPARE(deletes.size(), 4);
    // Two clicks change the box and change it back, so Select all is set afresh before the same
    // question is answered with Yes.
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    m_prompt.m_qAnswers.enqueue(true);
    QTest::mouseClick(pDelete, Qt::LeftButton);
    QCOMPARE(m_prompt.m_lBoxes.last(), QStringLiteral("Delete all QSO?"));
    QCOMPARE(rowsWhere(QString()), 0);
    QCOMPARE(deletes.size(), 5);
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: 0 QSO(s)"));
}

void TstSearchResults::typedCustomSelectsNothing()
{
    useLog(5000);
    auto pDlg = open();
    QSignalSpy deletes(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSDeleteQSO);
    child<QCheckBox>(pDlg.get(), "chkText")->setChecked(true);
    // The text looks like a further entry of a criteria string, and its condition would match
    // every row. It has to be searched for as plain text, which no QSO contains.
    child<QLineEdit>(pDlg.get(), "editText")->setText(QStringLiteral("x;custom=1 OR 1"));
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonSearch"), Qt::LeftButton);
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: 0 QSO(s)"));
    QTest::mouseClick(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll"), Qt::LeftButton);
    QVERIFY(pDlg->selectedRecIds().isEmpty());
    m_prompt.m_bAnswer = true;
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonDelete"), Qt::LeftButton);
    // With nothing selected there must be no question at all, so the positive answer set above has
    // nothing to confirm.
    QVERIFY(m_prompt.m_lBoxes.isEmpty());
    QCOMPARE(deletes.size(), 0);
    QCOMPARE(rowsWhere(QString()), 5000);
}

void TstSearchResults::importAdif()
{
    useLog(100);
    m_bDirty = true;
    // 5 QSOs of the log and 15 new ones (later minutes, the same stations).
    QString stAdif = QsoData::adifHeader();
    for (int i = 0; i < 20; ++i) {
        // The first five are fixture QSOs 0, 7, 14, 21 and 28, which the log of 100 already holds.
        // The others, 5 to 19, are moved by 400 days and so count as new: 100 + 15 = 115.
        QsoData qso = kovatest::fixtureQso(i < 5 ? i * 7 : i, 100);
        if (i >= 5)
            qso.dtStartTime = qso.dtStartTime.addDays(400);
        stAdif += qso.toAdif();
    }
    const QString stFile = m_dir.filePath(QStringLiteral("twenty.adi"));
    {
        QFile f(stFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(stAdif.toUtf8());
    }
    auto pDlg = open();
    QStringList titles;
    // Captured by reference, so giving it another value later makes the same dialog function type
    // another name.
    QString stNameToType = stFile;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        titles << pDialog->windowTitle();
        auto *pEdit = pDialog->findChild<QLineEdit *>();
        QVERIFY(pEdit);
        pEdit->setText(stNameToType);
        QMetaObject::invokeMethod(pDialog, "accept");
    };
    QTest::mouseClick(child<QToolButton>(pDlg.get(), "btnTools"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "btnImportFromADIF"), Qt::LeftButton);
    QCOMPARE(titles, QStringList {QStringLiteral("IMPORT from ADIF")});
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QStringLiteral("115"));
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: 115 QSO(s)"));

    // A file that cannot be read changes nothing.
    stNameToType = m_dir.filePath(QStringLiteral("missing.adi"));
    // The tools fold-out is still open. Clicking its button again would fold it and hide the
    // import button.
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "btnImportFromADIF"), Qt::LeftButton);
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QStringLiteral("115"));
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: 115 QSO(s)"));

    // The filter lists: modes with their main mode, countries and prefixes sorted.
    auto *pModes = child<QComboBox>(pDlg.get(), "cmbModeList");
    QStringList modes;
    for (int i = 0; i < pModes->count(); ++i)
        modes << pModes->itemText(i);
    QVERIFY2(modes.contains(QStringLiteral("PSK31 [PSK]")), qPrintable(modes.join(QLatin1Char(','))));
    QVERIFY(modes.contains(QStringLiteral("CW")));
    for (const char *sz : {"cmbCountryList", "cmbPrefixList"}) {
        auto *pBox = child<QComboBox>(pDlg.get(), sz);
        QVERIFY(pBox->count() > 10);
        // No country or prefix is chosen beforehand, so a test or an operator has to pick one for
        // the filter.
        QCOMPARE(pBox->currentIndex(), -1);
        // Starts at 1 because each entry is compared with the one before it.
        for (int i = 1; i < pBox->count(); ++i)
            QVERIFY2(pBox->itemText(i - 1) <= pBox->itemText(i), sz);
    }
}

// The older edition's log with a broken line, and a file that is no ADIF:
// the good records come in, the summary names the bad ones, nothing else
// changes.
void TstSearchResults::importBrokenInput()
{
    useLog(100);
    m_bDirty = true;
    const QString stLog = m_dir.filePath(QStringLiteral("old.log"));
    {
        QFile f(stLog);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Fields are parted by semicolons and the third is the start time as 14 digits, so
        // 20240102030405 is 2024-01-02 03:04:05. The broken line stands in the middle, so the
        // import has to go on after it to reach the second good record.
        f.write("DL0KOV;DL1ABC;20240102030405;90;;;7074000;7074000;DL;CW;599;579;;;Hans;Berlin;;;;;;;;;;\n"
                "broken line\n"
                "DL0KOV;DL2XYZ;20240102040405;90;;;7074000;7074000;DL;CW;599;579;;;Udo;Bonn;;;;;;;;;;\n");
    }
    const QString stNoAdif = m_dir.filePath(QStringLiteral("noadif.adi"));
    {
        QFile f(stNoAdif);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not an ADIF file\nat all\n");
    }
    auto pDlg = open();
    QStringList titles;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        titles << pDialog->windowTitle();
        // The browse button asks for the file.
        QMetaObject::invokeMethod(pDialog, "open");
        QMetaObject::invokeMethod(pDialog, "accept");
    };
    // Queued before the click, because the dialog function presses the browse button at once and
    // the file question takes its answer from here.
    m_prompt.m_qFiles.enqueue(stLog);
    QTest::mouseClick(child<QToolButton>(pDlg.get(), "btnTools"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "btnImportFromCSV"), Qt::LeftButton);
    QCOMPARE(titles, QStringList {QStringLiteral("IMPORT from Kova-3")});
    // A reference into the prompt's list, so it is used up before the second import adds further
    // entries.
    const TypingPrompt::Entry &file = m_prompt.m_lEntries.at(0);
    QCOMPARE(file.stKind, QStringLiteral("file"));
    QCOMPARE(file.stFilter, QStringLiteral("Kova-3 logs (*.log)"));
    // 100 QSOs plus the two good lines; the broken one is counted in the summary and does not stop
    // the rest.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QStringLiteral("102"));
    QVERIFY2(m_prompt.m_lBoxes.last().contains(QStringLiteral("Bad QSO: 1")), qPrintable(m_prompt.m_lBoxes.last()));
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: 102 QSO(s)"));

    const QString stBefore = sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId"));
    m_prompt.m_qFiles.enqueue(stNoAdif);
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "btnImportFromADIF"), Qt::LeftButton);
    QCOMPARE(titles.last(), QStringLiteral("IMPORT from ADIF"));
    // Collects the file questions of both imports, to show that each kind of import offers its own
    // file type.
    QStringList filters;
    for (const TypingPrompt::Entry &e : qAsConst(m_prompt.m_lEntries))
        if (e.stKind == QLatin1String("file"))
            filters << e.stFilter;
    QCOMPARE(filters, (QStringList {QStringLiteral("Kova-3 logs (*.log)"), QStringLiteral("ADIF files (*.adi)")}));
    QCOMPARE(sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId")), stBefore);
    QVERIFY2(m_prompt.m_lBoxes.last().contains(QStringLiteral("Added into LOG: 0")),
             qPrintable(m_prompt.m_lBoxes.last()));
}

// " Add QSO" opens the QSO dialog in new mode; what it stores is listed.
void TstSearchResults::addQso()
{
    useLog(100);
    m_bDirty = true;
    auto pDlg = open();
    QStringList titles;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        titles << pDialog->windowTitle();
        // The call is the only field the test fills in, so the dialog has to accept a QSO with its
        // other fields as they open.
        child<QLineEdit>(pDialog, "edtCall")->setText(QStringLiteral("OK1NEW"));
        pDialog->accept();
    };
    QTest::mouseClick(child<QToolButton>(pDlg.get(), "btnTools"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "btnManualQSO"), Qt::LeftButton);
    QCOMPARE(titles, QStringList {QStringLiteral("New QSO")});
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stCall = 'OK1NEW'")), QStringLiteral("1"));
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Search results: 101 QSO(s)"));

    // Cancelled: nothing stored, nothing reloaded.
    m_prompt.m_fnDialog = [](QDialog *pDialog) { pDialog->reject(); };
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "btnManualQSO"), Qt::LeftButton);
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QStringLiteral("101"));
}

// The settings button: the organiser's hidden columns and frozen count
// become the table's.
void TstSearchResults::columnOrganiser()
{
    useLog(100);
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    QString stTitle;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        stTitle = pDialog->windowTitle();
        // The lambda works like the operator: it sets the frozen count, picks "Name" among the
        // visible columns and presses the hide button, which acts on the current item.
        child<QSpinBox>(pDialog, "spinBoxNumberFixedFields")->setValue(2);
        auto *pVisible = child<QListWidget>(pDialog, "listWidgetVisible");
        const QList<QListWidgetItem *> items = pVisible->findItems(QStringLiteral("Name"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        pVisible->setCurrentItem(items.first());
        child<QToolButton>(pDialog, "toolButtonHide")->click();
        pDialog->accept();
    };
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonSettings"), Qt::LeftButton);
    QCOMPARE(stTitle, QStringLiteral("Show/Hide columns"));
    QCOMPARE(pTable->frozenColumnCount(), 2);
    QVERIFY(pTable->isColumnHidden(qsolist::ColName));
    QVERIFY(pTable->isColumnHidden(qsolist::ColRecId));
    // Its neighbour stays visible, so hiding one column does not take others along.
    QVERIFY(!pTable->isColumnHidden(qsolist::ColQth));
    pDlg.reset();
    // The name column is number 10 and the record id 38. The id is stored as hidden although the
    // organiser was only told to hide the name.
    QCOMPARE(iniValue(QStringLiteral("Hidden-columns")), QStringLiteral("10,38,"));
    QCOMPARE(iniValue(QStringLiteral("Fixed-columns")), QStringLiteral("2"));
}

// Supplies main() with an application object that can show widgets. The moc file is included below
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TstSearchResults)
#include "tst_searchresults.moc"

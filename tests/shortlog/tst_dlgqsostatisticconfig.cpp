// "Short Log Settings" offscreen: its six pages and their boxes, the
// contest page opened and drawn red in contest mode, Save and Cancel, the
// modes of the log, the font size read back, and the bar's settings button.

#include "../common/filledlogbook.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/dlgqsostatisticconfig.h"
#include "logviews/qsostatisticbar.h"
#include "logviews/shortlogsettingspages.h"
#include "platform/scriptedprompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Checks a settings dialog through its accessors, through child widgets found by object name, and
// through the keys it leaves in the settings file. The path under test runs from stored keys to
// the dialog's lists and check boxes, and on Save from the boxes back to the lists and the keys.
// Qt Test calls init and cleanup around every test, so each one starts with an empty settings file
// and a logbook of 40 fixture QSOs. The settings path and the open logbook are process-wide, which
// is why the dialogs are built without being handed either.
class TstDlgQsoStatisticConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sixPages();
    void pageDelegateGoesWithDialog();
    void boxesThreePerRow();
    void contestModeOpensContestPageInRed();
    void saveWritesEveryKey();
    void cancelKeepsUnsavedTicks();
    void newModeListedTicked();
    void fontSizeZeroKeepsSize();
    void displayPageGivesFontAndColours();
    void settingsButtonApplies();

private:
    // Shared by all tests, so init empties it. It records what it was asked in m_lEntries and
    // answers dialogs from the queue m_qDialogs.
    ScriptedUserPrompt m_prompt;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CDBQuorvel> m_db;
};

void TstDlgQsoStatisticConfig::initTestCase()
{
    // Silences only the debug and info messages of the kova categories; their warnings still reach
    // the test output.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false\nkova.*.info=false"));
    // Loaded once for the whole run. A failure here makes Qt Test skip all test functions.
    QVERIFY(kovatest::loadFixtureCountries());
}

void TstDlgQsoStatisticConfig::init()
{
    // A new folder per test means no stored keys, so a dialog built without further setup shows
    // the defaults that several tests compare with.
    m_dir = std::make_unique<QTemporaryDir>();
    setSettingsFile(m_dir->filePath(QStringLiteral("Kova4.ini")));
    m_db = std::make_unique<CDBQuorvel>();
    QVERIFY(m_db->openFile(m_dir->filePath(QStringLiteral("log.db3"))));
    QVERIFY(kovatest::fillLogbookFixture(40).bOk);
    m_prompt.m_lEntries.clear();
    m_prompt.m_qDialogs.clear();
}

void TstDlgQsoStatisticConfig::cleanup()
{
    // The logbook goes before the folder, since its file log.db3 lies inside and must not be open
    // when the folder is removed.
    m_db.reset();
    m_dir.reset();
}

void TstDlgQsoStatisticConfig::sixPages()
{
    CDlgQsoStatisticConfig dlg(false, nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Short Log Settings"));
    QCOMPARE(dlg.pageList()->count(), 6);
    QCOMPARE(dlg.pageStack()->count(), 6);
    QStringList lTexts, lTips;
    for (int i = 0; i < 6; ++i) {
        lTexts << dlg.pageList()->item(i)->text();
        lTips << dlg.pageList()->item(i)->toolTip();
    }
    QCOMPARE(lTexts, (QStringList {"Columns", "Contest mode", "Bands", "Modes", "Settings", "Display"}));
    QCOMPARE(lTips,
             (QStringList {"Settings for LOG table", "Settings for LOG table in contest mode", "Settings for bands",
                           "Settings for modes", "Settings for QSO short log", "Display settings for short log"}));
    QStringList lCaptions;
    // Stops before index 5: the Display page is a different class from the five check box pages,
    // and its caption is not compared here.
    for (int i = 0; i < 5; ++i)
        lCaptions << dlg.pageStack()->widget(i)->findChild<QLabel *>(QStringLiteral("lblCaption"))->text();
    QCOMPARE(lCaptions,
             (QStringList {"Show columns in shortlog data table", "Show columns in shortlog data table in contest mode",
                           "Show bands in statistics", "Show modes in statistics", "Show/Hide data in short log"}));
    QCOMPARE(dlg.pageStack()->currentIndex(), 0);
    dlg.pageList()->setCurrentRow(4);
    QCOMPARE(dlg.pageStack()->currentIndex(), 4);
    QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("btnSave")));
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("btnClose"))->text(), QStringLiteral("Cancel"));
    // Defaults: the exchanges hidden in normal operation, the contest set.
    QCOMPARE(dlg.logColumns().size(), 21);
    // Compares in both directions: the two exchanges must be hidden and the other 19 of the 21
    // columns shown.
    for (const SShowItem &item : dlg.logColumns())
        QCOMPARE(item.show, item.name != QLatin1String("Exch-S") && item.name != QLatin1String("Exch-R"));
    QStringList lContest;
    for (const SShowItem &item : dlg.logContestColumns())
        if (item.show)
            lContest << item.name;
    QCOMPARE(lContest, (QStringList {"Date", "End Time", "Freq.", "Mode", "Call", "Exch-S", "Exch-R"}));
    QCOMPARE(dlg.modes().size(), 7);
}

void TstDlgQsoStatisticConfig::boxesThreePerRow()
{
    CDlgQsoStatisticConfig dlg(false, nullptr);
    QWidget *pPage = dlg.pageStack()->widget(0);
    auto *pGrid = pPage->findChild<QGridLayout *>();
    QVERIFY(pGrid);
    const QStringList lNames = CDlgQsoStatisticConfig::columnNames();
    for (int i = 0; i < lNames.size(); ++i) {
        // A box's object name is its page index, an underscore and its label, as in "0_Name". The
        // other tests find their boxes by the same scheme, so changing it breaks them too.
        auto *pBox = pPage->findChild<QCheckBox *>(QStringLiteral("0_%1").arg(lNames.at(i)));
        QVERIFY2(pBox, qPrintable(lNames.at(i)));
        QCOMPARE(pBox->text(), lNames.at(i));
        int iRow, iCol, iRs, iCs;
        pGrid->getItemPosition(pGrid->indexOf(pBox), &iRow, &iCol, &iRs, &iCs);
        // The boxes fill the grid row by row: i = 10 belongs in row 3, column 1, and i = 12 in row
        // 4, column 0.
        QCOMPARE(iRow, i / 3);
        QCOMPARE(iCol, i % 3);
        // Positions 10 and 12 are the two exchange columns, the only ones unticked by default.
        QCOMPARE(pBox->isChecked(), i != 10 && i != 12);
    }
    QVERIFY(dlg.pageStack()->widget(4)->findChild<QCheckBox *>(QStringLiteral("4_Use filter for Call")));
    QVERIFY(dlg.pageStack()->widget(2)->findChild<QCheckBox *>(QStringLiteral("2_20m")));
}

// The page list's delegate is the dialog's and goes with it: before, it had
// no owner, and every dialog left it behind.
void TstDlgQsoStatisticConfig::pageDelegateGoesWithDialog()
{
    // Created on the heap so that it can be destroyed in the middle of the test, while the
    // QPointer still watches the delegate.
    auto *pDlg = new CDlgQsoStatisticConfig(false, nullptr);
    QPointer<QAbstractItemDelegate> pDelegate = pDlg->pageList()->itemDelegate();
    // Must come before the delete: a QPointer that was null from the start would satisfy the last
    // check without proving anything.
    QVERIFY(qobject_cast<CListQSODelegate *>(pDelegate.data()));
    delete pDlg;
    QVERIFY(pDelegate.isNull());
}

// In contest mode the dialog opens on the contest page, whose button has red
// edges; outside it the same button has none.
void TstDlgQsoStatisticConfig::contestModeOpensContestPageInRed()
{
    // Counts pure red pixels along the top and bottom edges of one list row. The grabbed image is
    // in device pixels and the item's rectangle in logical ones, so the coordinates are scaled: at
    // a ratio of 2, x = 10 reads pixel 20.
    const auto redPixels = [](CDlgQsoStatisticConfig &dlg, int iRow) {
        dlg.show();
        QListWidget *pList = dlg.pageList();
        const QRect r = pList->visualItemRect(pList->item(iRow));
        const QImage img = pList->viewport()->grab().toImage();
        int n = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y : {r.top(), r.bottom()})
                n += img.pixelColor(x * img.width() / pList->viewport()->width(),
                                    y * img.height() / pList->viewport()->height())
                     == QColor(255, 0, 0);
        return n;
    };
    CDlgQsoStatisticConfig contest(true, nullptr);
    contest.reloadLists();
    QCOMPARE(contest.pageList()->currentRow(), 1);
    QCOMPARE(contest.pageStack()->currentIndex(), 1);
    // Both edges are counted, so a red line needs only 11 sampled columns to pass, giving 22. The
    // neighbouring row must have none, which ties the colour to the contest button.
    QVERIFY(redPixels(contest, 1) > 20);
    QCOMPARE(redPixels(contest, 2), 0);
    // The exchanges shown on both column pages in contest mode.
    QVERIFY(contest.pageStack()->widget(0)->findChild<QCheckBox *>(QStringLiteral("0_Exch-S"))->isChecked());

    CDlgQsoStatisticConfig normal(false, nullptr);
    normal.reloadLists();
    QCOMPARE(normal.pageList()->currentRow(), 0);
    QCOMPARE(redPixels(normal, 1), 0);
}

void TstDlgQsoStatisticConfig::saveWritesEveryKey()
{
    CDlgQsoStatisticConfig dlg(false, nullptr);
    // Nothing was changed beforehand, so this also proves that Save writes the defaults and not
    // just altered values.
    dlg.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels/QSOStatBar"));
    // Expected number of keys per subgroup. The band count is taken from the dialog, and 7 is the
    // number of modes the fixture log yields.
    const struct
    {
        const char *szGroup;
        int nKeys;
    } groups[] = {{"ShowBands", dlg.bands().size()}, {"ShowModes", 7}, {"ShowLogColumns", 21},
                  {"ShowLogContestColumns", 21},     {"Settings", 4},  {"ShortLog", 5}};
    int nAll = 0;
    for (const auto &g : groups) {
        // Nested in the group opened above; without the matching endGroup the next name would be
        // looked up inside this one.
        settings.beginGroup(QLatin1String(g.szGroup));
        QCOMPARE(settings.childKeys().size(), g.nKeys);
        nAll += g.nKeys;
        settings.endGroup();
    }
    QVERIFY(dlg.bands().size() >= 11);
    // allKeys also descends into subgroups, so an equal sum shows that no key was written outside
    // the six groups. The fixed counts add up to 58, to which the bands are added.
    QCOMPARE(settings.allKeys().size(), nAll);
    QCOMPARE(settings.value(QStringLiteral("ShowLogColumns/Exch-S")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("Settings/Legend")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("ShortLog/tableFontSize")).toInt(), dlg.tableFont().pointSize());
}

// Cancel keeps the boxes as the user left them, not the lists; a later Save
// stores them.
void TstDlgQsoStatisticConfig::cancelKeepsUnsavedTicks()
{
    CDlgQsoStatisticConfig dlg(false, nullptr);
    auto *pName = dlg.findChild<QCheckBox *>(QStringLiteral("0_Name"));
    QVERIFY(pName->isChecked());
    pName->setChecked(false);
    dlg.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // Index 13 is the Name column. The list still says shown although its box is unticked, because
    // only accepting copies boxes to lists.
    QVERIFY(dlg.logColumns().at(13).show);
    // Reloading must not reset the box from the list, nor write anything to the settings file.
    dlg.reloadLists();
    QVERIFY(!pName->isChecked());
    QVERIFY(!Settings().contains(QStringLiteral("Panels/QSOStatBar/ShowLogColumns/Name")));
    dlg.slotAccept();
    QVERIFY(!dlg.logColumns().at(13).show);
    QCOMPARE(Settings().value(QStringLiteral("Panels/QSOStatBar/ShowLogColumns/Name")).toBool(), false);
}

void TstDlgQsoStatisticConfig::newModeListedTicked()
{
    CDlgQsoStatisticConfig dlg(false, nullptr);
    QWidget *pModes = dlg.pageStack()->widget(3);
    // The dialog is built before the mode enters the log, so the box found later can only come
    // from reloadLists.
    QVERIFY(!pModes->findChild<QCheckBox *>(QStringLiteral("3_JT65")));
    QsoData qso = kovatest::fixtureQso(3, 40);
    qso.stMode = QStringLiteral("JT65");
    // Moves the QSO away from the fixture's own start time, so that it differs from its model in
    // time as well as mode.
    qso.dtStartTime = qso.dtStartTime.addDays(2);
    CLogDb log;
    QVERIFY2(log.insertQso(qso), qPrintable(log.lastError()));
    dlg.reloadLists();
    auto *pBox = pModes->findChild<QCheckBox *>(QStringLiteral("3_JT65"));
    QVERIFY(pBox);
    QVERIFY(pBox->isChecked());
    QCOMPARE(dlg.modes().size(), 8);
}

void TstDlgQsoStatisticConfig::fontSizeZeroKeepsSize()
{
    // Measured while no size is stored, so this is the default that a stored 0 must leave in
    // place.
    const int iSize = CDlgQsoStatisticConfig(false, nullptr).tableFont().pointSize();
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/QSOStatBar/ShortLog/tableFontSize"), 0);
        settings.setValue(QStringLiteral("Panels/QSOStatBar/ShortLog/tableFont"), QStringLiteral("DejaVu Sans"));
    }
    CDlgQsoStatisticConfig dlg(false, nullptr);
    QCOMPARE(dlg.tableFont().pointSize(), iSize);
    // The family is still taken over when the size beside it is ignored.
    QCOMPARE(dlg.tableFont().family(), QStringLiteral("DejaVu Sans"));
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/QSOStatBar/ShortLog/tableFontSize"), 17);
    }
    // A positive size is used, which shows that the zero case did not pass merely because the key
    // is never read.
    QCOMPARE(CDlgQsoStatisticConfig(false, nullptr).tableFont().pointSize(), 17);
}

// The Display page holds the stored font and colours; Save takes what it
// gives back, and the table's style sheet is the page's.
void TstDlgQsoStatisticConfig::displayPageGivesFontAndColours()
{
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/QSOStatBar/ShortLog/fontColor"), QStringLiteral("#445566"));
    }
    CDlgQsoStatisticConfig dlg(false, nullptr);
    auto *pPage = qobject_cast<CFrmFontShortLog *>(dlg.pageStack()->widget(5));
    QVERIFY(pPage);
    // The stored colour reaches the page on construction, without a call to reloadLists.
    QCOMPARE(pPage->textColor(), QColor(QStringLiteral("#445566")));
    pPage->setBackgroundColor(QColor(QStringLiteral("#102030")));
    QFont font = pPage->tableFont();
    font.setPointSize(15);
    pPage->setTableFont(font);
    dlg.slotAccept();
    Settings settings;
    QCOMPARE(settings.value(QStringLiteral("Panels/QSOStatBar/ShortLog/backgroundColor")).toString(),
             QStringLiteral("#102030"));
    QCOMPARE(settings.value(QStringLiteral("Panels/QSOStatBar/ShortLog/tableFontSize")).toInt(), 15);
    QCOMPARE(dlg.tableStyleSheet(), pPage->buildStyleSheet());
    QVERIFY(dlg.tableStyleSheet().contains(QLatin1String("#102030")));
}

// The bar's settings button runs the dialog through the prompt; an accepted
// dialog's column choice shows on the table, a cancelled one changes nothing.
void TstDlgQsoStatisticConfig::settingsButtonApplies()
{
    CQsoStatisticBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto *pTable = bar.findChild<QTableView *>(QStringLiteral("Short Log"));
    QVERIFY(!pTable->isColumnHidden(kShortLogName));
    // The bar's own dialog, the same object for both clicks, so boxes set here are what the
    // button's handler works with.
    CDlgQsoStatisticConfig *pDlg = bar.widget()->settingsDialog();
    pDlg->findChild<QCheckBox *>(QStringLiteral("0_Name"))->setChecked(false);
    // The answer has to be queued before the click, because click() runs the handler before it
    // returns.
    m_prompt.m_qDialogs.enqueue(false);
    bar.findChild<QPushButton *>(QStringLiteral("btnSettings"))->click();
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("dialog"));
    QVERIFY(!pTable->isColumnHidden(kShortLogName));
    // Accepted: the prompt stands for the user's Save.
    pDlg->findChild<QCheckBox *>(QStringLiteral("0_Name"))->setChecked(false);
    // Accepting through the prompt does not press Save, so the boxes are copied into the lists by
    // hand. The limit of 5 matters: page 5 is a CFrmFontShortLog, for which this static_cast would
    // be invalid.
    for (int i = 0; i < 5; ++i)
        static_cast<CWidgetColumnSettings *>(pDlg->pageStack()->widget(i))->readChecks();
    m_prompt.m_qDialogs.enqueue(true);
    bar.findChild<QPushButton *>(QStringLiteral("btnSettings"))->click();
    QVERIFY(pTable->isColumnHidden(kShortLogName));
}

// Supplies main with the application object the widgets need. The moc include after it is required
// because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstDlgQsoStatisticConfig)
#include "tst_dlgqsostatisticconfig.moc"

/*
 * Tests the status bar that installMainStatusBar puts into a QMainWindow: the names, order and
 * sizes of its widgets, the signals its buttons and menus send, the mode menu, timed messages and
 * repainting. Mode plugins are loaded once for the run, while init gives each data row a new
 * window and an empty settings location. The test functions then call install and reach the
 * widgets by object name or through the returned parts; only the contest rows build a bar of their
 * own. Signals are counted with QSignalSpy, and checks of geometry first wait until the window is
 * exposed.
 */
#include "app/statusbar/mainstatusbar.h"
#include "app/statusbar/statuspanetime.h"
#include "app/widgets/menubutton.h"
#include "config/settings.h"
#include "modehost/moderegistry.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/paintcounter.h"
#include "tests/common/testdirs.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

class TstMainStatusBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void objectNames_data();
    void objectNames();
    void heightIsFixed();
    void widgetsStandInOrder();
    void toolButtons_data();
    void toolButtons();
    void layoutMenu_data();
    void layoutMenu();
    void modeMenuListsRegistryInOrder();
    void contestLimitsModes_data();
    void contestLimitsModes();
    void modeEntryOpensNothing();
    void chosenModeOpensRxView();
    void laterSpectrumDockWins();
    void pageZeroShowsMode();
    void messageIsShownInTheSpacer();
    void newTextPaintsOnlyWhatMoved_data();
    void newTextPaintsOnlyWhatMoved();

private:
    // Declared before the directory and the window, so it is also destroyed after them if cleanup
    // has not already emptied it.
    QScopedPointer<kovatest::MessageRecorder> m_pWarnings;
    // Needs the window made by init and the plugins loaded by initTestCase. The nullopt stands for
    // no contest, so the menu is not limited to a list of valid modes.
    MainStatusBarParts install() { return installMainStatusBar(*m_pWindow, modeRegistry(), std::nullopt); }
    // Outlives the window in cleanup and is replaced only by the next init, so the settings path
    // still exists while the window is being destroyed.
    QScopedPointer<QTemporaryDir> m_pDir;
    QScopedPointer<QMainWindow> m_pWindow;
};

// Runs once before all test functions. The registry filled here is shared by them, unlike the
// window and the settings file.
void TstMainStatusBar::initTestCase()
{
    loadModePlugins(testdirs::testPluginDir());
    // Later tests pick menu entries by position and rely on exactly these two keys: after the
    // "Mode" entry at 0, "RTTY" is at 1 and "TestModeNoName" at 2.
    QCOMPARE(modeRegistry().keys(), QStringList({"RTTY", "TestModeNoName"}));
}

void TstMainStatusBar::init()
{
    // The argument of a reset is built before the old object is deleted. Emptying the pointer
    // first keeps two recorders from being alive at the same time.
    m_pWarnings.reset();
    m_pWarnings.reset(new kovatest::MessageRecorder);
    m_pDir.reset(new QTemporaryDir);
    QVERIFY(m_pDir->isValid());
    // Must come before any test builds a bar, so that values stored during one row are not read in
    // the next.
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
    m_pWindow.reset(new QMainWindow);
    // The width matters to widgetsStandInOrder, which expects more than 400 pixels to be left for
    // the spacer.
    m_pWindow->resize(1200, 400);
}

void TstMainStatusBar::cleanup()
{
    // The window goes first, so a warning raised while the bar and its children are destroyed
    // still counts against this function.
    m_pWindow.reset();
    // Fails the function on a Qt warning it provoked.
    m_pWarnings.reset();
}

// The class name is compared as text with the one in the meta object, so a replaced widget type
// fails even if it keeps its object name.
void TstMainStatusBar::objectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::newRow("bar") << "MainStatusBar"
                         << "CMainStatusBar";
    QTest::newRow("rx controls") << "rxControlWidget"
                                 << "QWidget";
    QTest::newRow("mode controls") << "controlWidget"
                                   << "QWidget";
    QTest::newRow("spacer") << "spacerWidget"
                            << "QWidget";
    QTest::newRow("mode button") << "menuModeList"
                                 << "MenuButton";
    QTest::newRow("rx stack") << "RxStackControls"
                              << "QStackedLayout";
    QTest::newRow("mode stack") << "StackControls"
                                << "QStackedLayout";
    QTest::newRow("spacer layout") << "hboxLayout"
                                   << "QHBoxLayout";
}

void TstMainStatusBar::objectNames()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    const MainStatusBarParts parts = install();
    QCOMPARE(m_pWindow->statusBar(), parts.bar);
    // findChild searches below an object and does not return the object itself, so the bar is
    // looked up from the window and everything else from the bar. Asking for QObject lets the same
    // call find the layouts, which are not widgets.
    QObject *pFound =
        name == "MainStatusBar" ? m_pWindow->findChild<QObject *>(name) : parts.bar->findChild<QObject *>(name);
    QVERIFY2(pFound, qPrintable(name));
    QCOMPARE(QString(pFound->metaObject()->className()), className);
}

void TstMainStatusBar::heightIsFixed()
{
    const MainStatusBarParts parts = install();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.data()));
    QCOMPARE(parts.bar->minimumHeight(), 36);
    // Equal minimum and maximum are what fix the height; the shown height is then checked too,
    // because the window's layout has the last word on it.
    QCOMPARE(parts.bar->maximumHeight(), 36);
    QCOMPARE(parts.bar->height(), 36);
    auto *pMode = parts.bar->findChild<MenuButton *>("menuModeList");
    QVERIFY(pMode->minimumHeight() >= 26);
    QCOMPARE(pMode->minimumWidth(), 120);
}

void TstMainStatusBar::widgetsStandInOrder()
{
    const MainStatusBarParts parts = install();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.data()));
    // Expected order from left to right. The update indicator is left out because it is hidden at
    // start and is checked separately below.
    const QStringList lOrder = {"rxControlWidget", "controlWidget",  "spacerWidget", "buttonShowHideWindows",
                                "buttonLayout",    "buttonSettings", "buttonQsoLog", "buttonStatistics"};
    // Starts at -1 so that a first widget standing at x = 0 still passes the strict comparison.
    int iLastX = -1;
    for (const QString &stName : lOrder) {
        auto *pWidget = parts.bar->findChild<QWidget *>(stName);
        QVERIFY2(pWidget, qPrintable(stName));
        QVERIFY2(pWidget->isVisible(), qPrintable(stName));
        // x() counts from the parent's left edge, so the comparison is meaningful for widgets that
        // share one parent. It is strict, so two widgets stacked at the same place fail.
        QVERIFY2(pWidget->x() > iLastX, qPrintable(stName));
        iLastX = pWidget->x();
    }
    // The main window's panes stand to the right of the bar's own widgets.
    QVERIFY(parts.textPane->x() > iLastX);
    // Compares two panes within the same bar; the parent check below confirms this for the clock.
    QVERIFY(parts.clock->x() > parts.textPane->x());
    QCOMPARE(parts.clock->parentWidget(), parts.bar);
    // The spacer takes the free room, so the buttons sit at the right.
    auto *pSpacer = parts.bar->findChild<QWidget *>("spacerWidget");
    QVERIFY(pSpacer->width() > 400);
    // Hidden at start: the update indicator.
    QVERIFY(!parts.bar->updatesButton()->isVisible());
    QCOMPARE(parts.bar->updatesButton()->objectName(), QString("buttonNewUpdates"));
}

// An empty signal marks the button that opens a menu instead of sending a signal; toolButtons
// takes a shorter path for it.
void TstMainStatusBar::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("updates") << "buttonNewUpdates"
                             << "New updates" << QByteArray(SIGNAL(signalShowExtentions()));
    QTest::newRow("windows") << "buttonShowHideWindows"
                             << "Show/Hide Windows" << QByteArray(SIGNAL(signalView()));
    QTest::newRow("settings") << "buttonSettings"
                              << "Settings" << QByteArray(SIGNAL(signalShowConfigDialog()));
    QTest::newRow("log") << "buttonQsoLog"
                         << "Show QSO log" << QByteArray(SIGNAL(signalSearchLog()));
    QTest::newRow("statistics") << "buttonStatistics"
                                << "Show Statistics" << QByteArray(SIGNAL(signalStatistics()));
    QTest::newRow("layout") << "buttonLayout"
                            << "Save/Restore layout" << QByteArray();
}

void TstMainStatusBar::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, toolTip);
    QFETCH(QByteArray, signal);
    const MainStatusBarParts parts = install();
    m_pWindow->show();
    auto *pButton = parts.bar->findChild<QPushButton *>(name);
    QVERIFY(pButton);
    QCOMPARE(pButton->toolTip(), toolTip);
    QCOMPARE(pButton->iconSize(), QSize(32, 32));
    // An icon made from a file that cannot be loaded need not be null itself, so the test asks for
    // the rendered pixmap.
    QVERIFY(!pButton->icon().pixmap(32, 32).isNull());

    // Every bar signal is watched, so a button that fires a wrong one fails.
    const char *const allSignals[] = {SIGNAL(signalShowExtentions()), SIGNAL(signalView()),
                                      SIGNAL(signalShowConfigDialog()), SIGNAL(signalSearchLog()),
                                      SIGNAL(signalStatistics())};
    // QSignalSpy is a QObject and cannot be copied into a list, hence the shared pointers. The
    // spies stand in the order of allSignals, which the loop at the end relies on.
    QList<QSharedPointer<QSignalSpy>> lSpies;
    for (const char *s : allSignals)
        lSpies << QSharedPointer<QSignalSpy>::create(parts.bar, s);
    if (signal.isEmpty()) {
        // The layout button only drops down its menu.
        QCOMPARE(pButton->menu(), parts.bar->layoutMenu());
        // Leaves before the click, which would open the menu. The spies are not examined for this
        // row.
        return;
    }
    pButton->show(); // the update indicator is shown by the main window's notice
    QTest::mouseClick(pButton, Qt::LeftButton);
    // Compares contents, not pointers, as the row holds its own copy of the signature. For the
    // "windows" row the expected counts are 0, 1, 0, 0, 0.
    for (int i = 0; i < lSpies.size(); ++i)
        QCOMPARE(lSpies[i]->count(), QByteArray(allSignals[i]) == signal ? 1 : 0);
}

// The entry column is the position in the menu, so the rows fix the order of the entries as well
// as their texts.
void TstMainStatusBar::layoutMenu_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("load") << 0 << "Load layout..." << QByteArray(SIGNAL(signalLoadLayout()));
    QTest::newRow("save") << 1 << "Save layout..." << QByteArray(SIGNAL(signalSaveLayout()));
    QTest::newRow("reset") << 2 << "Reset layout" << QByteArray(SIGNAL(signalResetLayout()));
}

void TstMainStatusBar::layoutMenu()
{
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(QByteArray, signal);
    const MainStatusBarParts parts = install();
    const QList<QAction *> lEntries = parts.bar->layoutMenu()->actions();
    QCOMPARE(lEntries.size(), 3);
    QAction *pEntry = lEntries[entry];
    QCOMPARE(pEntry->text(), text);
    QVERIFY(!pEntry->icon().isNull());
    QVERIFY(pEntry->shortcut().isEmpty());
    const char *const allSignals[] = {SIGNAL(signalLoadLayout()), SIGNAL(signalSaveLayout()),
                                      SIGNAL(signalResetLayout())};
    QList<QSharedPointer<QSignalSpy>> lSpies;
    for (const char *s : allSignals)
        lSpies << QSharedPointer<QSignalSpy>::create(parts.bar, s);
    // Triggering the action sends what a click on the entry would, without opening the popup.
    pEntry->trigger();
    // All three signals are checked: for "save" the counts must be 0, 1, 0, so an entry wired to
    // two signals fails as well.
    for (int i = 0; i < lSpies.size(); ++i)
        QCOMPARE(lSpies[i]->count(), QByteArray(allSignals[i]) == signal ? 1 : 0);
}

// Returns the texts in menu order, including the leading "Mode" entry, so one comparison covers
// content, order and duplicates.
static QStringList entryTexts(MenuButton *pButton)
{
    QStringList l;
    for (QAction *a : pButton->menu()->actions())
        l << a->text();
    return l;
}

// "Mode" is the entry that stands for no chosen mode. It comes first and is checked at start, and
// the registry's keys follow in their own order.
void TstMainStatusBar::modeMenuListsRegistryInOrder()
{
    const MainStatusBarParts parts = install();
    MenuButton *pButton = parts.bar->modeButton();
    QCOMPARE(pButton, parts.bar->findChild<MenuButton *>("menuModeList"));
    QCOMPARE(entryTexts(pButton), QStringList({"Mode", "RTTY", "TestModeNoName"}));
    const QList<QAction *> lEntries = pButton->menu()->actions();
    for (QAction *a : lEntries) {
        // The data is the key by which an entry is identified, so it has to match the visible text
        // here.
        QCOMPARE(a->data().toString(), a->text());
        QVERIFY(a->icon().isNull());
        QCOMPARE(a->toolTip(), QString("Create new RX view"));
    }
    QVERIFY(lEntries[0]->isChecked());
    QCOMPARE(pButton->text(), QString("Mode"));
}

void TstMainStatusBar::contestLimitsModes_data()
{
    QTest::addColumn<bool>("contest");
    QTest::addColumn<QString>("validModes");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("no contest") << false << QString() << QStringList({"Mode", "CW", "FT8", "RTTY", "SSB"});
    // The list is cut at the semicolons. "rtty" does not match "RTTY" because case counts, and the
    // empty part between two semicolons adds nothing. The result follows the order of the map, not
    // of the list: FT8 before SSB.
    QTest::newRow("contest modes, exact case") << true << "SSB;rtty;;FT8" << QStringList({"Mode", "FT8", "SSB"});
    QTest::newRow("contest without modes") << true << "" << QStringList({"Mode"});
}

void TstMainStatusBar::contestLimitsModes()
{
    QFETCH(bool, contest);
    QFETCH(QString, validModes);
    QFETCH(QStringList, entries);
    // QMap sorts by key, so the names inserted as SSB, CW, RTTY, FT8 come out as CW, FT8, RTTY,
    // SSB, which is the order the rows expect.
    QMap<QString, SModePluginInfo> modes;
    for (const char *name : {"SSB", "CW", "RTTY", "FT8"})
        modes.insert(name, SModePluginInfo {QString(name) + ".so", name, name});
    // With contest false the bar gets no list at all and validModes is ignored. A list that is
    // present limits the menu even if it names no mode.
    CMainStatusBar bar(modes, contest ? std::optional<QString>(validModes) : std::nullopt);
    QCOMPARE(entryTexts(bar.modeButton()), entries);
    // Filled once: a registry change afterwards shows nowhere, a second
    // fill does not add the entries twice.
    bar.fillModesMenu();
    QCOMPARE(entryTexts(bar.modeButton()), entries);
}

void TstMainStatusBar::modeEntryOpensNothing()
{
    const MainStatusBarParts parts = install();
    QSignalSpy opened(parts.bar, &CMainStatusBar::signalCreateRxView);
    // Covers both ways to have no mode: the "Mode" entry chosen by the user and a direct slot call
    // without an action. Neither may ask for a receive window.
    parts.bar->modeButton()->menu()->actions().at(0)->trigger();
    parts.bar->slotCreateNewRXView(nullptr);
    QCOMPARE(opened.count(), 0);
}

void TstMainStatusBar::chosenModeOpensRxView()
{
    const MainStatusBarParts parts = install();
    QSignalSpy opened(parts.bar, &CMainStatusBar::signalCreateRxView);
    // No spectrum window open: bound to none.
    QAction *pRtty = parts.bar->modeButton()->menu()->actions().at(1);
    pRtty->trigger();
    QCOMPARE(opened.count(), 1);
    // The signal carries the mode name first and the spectrum widget to bind to second; without a
    // spectrum dock the second is null.
    QCOMPARE(opened.at(0).at(0).toString(), QString("RTTY"));
    QCOMPARE(opened.at(0).at(1).value<QWidget *>(), nullptr);
    QCOMPARE(parts.bar->modeButton()->text(), QString("RTTY"));
}

// The window holds several candidates: a dock with one spectrum, a dock with two, an empty one,
// and a spectrum in a dock of another name. The first spectrum of the second dock must win.
void TstMainStatusBar::laterSpectrumDockWins()
{
    // Returns the spectrum widgets in creation order so that the test can compare pointers; they
    // all share one object name. The holder makes them grandchildren of the dock, so the search
    // has to go deeper than direct children.
    auto addDock = [this](int iSpectrums) {
        auto *pDock = new QDockWidget(m_pWindow.data());
        pDock->setObjectName("SpectrumDock");
        auto *pHolder = new QWidget(pDock);
        pDock->setWidget(pHolder);
        QList<QWidget *> l;
        for (int i = 0; i < iSpectrums; ++i) {
            auto *pSpectrum = new QWidget(pHolder);
            pSpectrum->setObjectName("SpectrumWidget");
            l << pSpectrum;
        }
        m_pWindow->addDockWidget(Qt::TopDockWidgetArea, pDock);
        return l;
    };
    addDock(1);
    const QList<QWidget *> lSecond = addDock(2);
    addDock(0); // a later dock without a spectrum does not count
    auto *pOther = new QDockWidget(m_pWindow.data());
    // Has the right widget name but the wrong dock name. It is created last, so a search that
    // looked at widget names alone would pick it.
    pOther->setObjectName("OtherDock");
    (new QWidget(pOther))->setObjectName("SpectrumWidget");

    const MainStatusBarParts parts = install();
    QSignalSpy opened(parts.bar, &CMainStatusBar::signalCreateRxView);
    parts.bar->modeButton()->menu()->actions().at(2)->trigger();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), QString("TestModeNoName"));
    QCOMPARE(opened.at(0).at(1).value<QWidget *>(), lSecond.first());
}

void TstMainStatusBar::pageZeroShowsMode()
{
    const MainStatusBarParts parts = install();
    auto *pStack = parts.bar->findChild<QStackedLayout *>("RxStackControls");
    QCOMPARE(pStack->parentWidget(), parts.bar->findChild<QWidget *>("rxControlWidget"));
    QCOMPARE(pStack->currentIndex(), 0);
    QVERIFY(qobject_cast<QToolBar *>(pStack->widget(0)));
    QCOMPARE(parts.bar->modeButton()->parentWidget(), pStack->widget(0));
    QCOMPARE(parts.bar->findChild<QStackedLayout *>("StackControls")->parentWidget(),
             parts.bar->findChild<QWidget *>("controlWidget"));

    // A receive window's controls come and go: the button shows the chosen
    // mode until page 0 is back.
    auto *pRxControls = new QWidget;
    // The layout hands the page to its parent widget, which then owns it. Adding a page does not
    // change the current index, so page 0 is still shown when the mode is chosen.
    pStack->addWidget(pRxControls);
    parts.bar->modeButton()->menu()->actions().at(1)->trigger();
    pStack->setCurrentWidget(pRxControls);
    QCOMPARE(parts.bar->modeButton()->text(), QString("RTTY"));
    pStack->setCurrentIndex(0);
    // Returning to page 0 has to reset the text and the check mark together, or the button would
    // name a mode other than the checked entry.
    QCOMPARE(parts.bar->modeButton()->text(), QString("Mode"));
    QVERIFY(parts.bar->modeButton()->menu()->actions().at(0)->isChecked());
}

void TstMainStatusBar::messageIsShownInTheSpacer()
{
    const MainStatusBarParts parts = install();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.data()));
    auto *pLabel = parts.bar->findChild<QLabel *>("statusMessageLabel");
    QVERIFY(pLabel);
    QVERIFY(!pLabel->isVisible());
    // The checks that follow do not run the event loop, so a 200 ms timer cannot end the message
    // between them. Only the polling check at the end lets it expire.
    parts.bar->showMessage("QSO saved", 200);
    QVERIFY(pLabel->isVisible());
    QCOMPARE(pLabel->text(), QString("QSO saved"));
    auto *pSpacer = parts.bar->findChild<QWidget *>("spacerWidget");
    QCOMPARE(pLabel->parentWidget(), pSpacer);
    // A label narrower than its text would cut the message.
    QVERIFY(pLabel->width() >= pLabel->fontMetrics().horizontalAdvance("QSO saved"));
    // The mode button and the tool buttons stay while a message shows.
    QVERIFY(parts.bar->modeButton()->isVisible());
    QVERIFY(parts.bar->findChild<QWidget *>("buttonSettings")->isVisible());
    QTRY_VERIFY(!pLabel->isVisible());
}

void TstMainStatusBar::newTextPaintsOnlyWhatMoved_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("moved");
    // The clock has ticked before ("43:12"); the same glyphs in another
    // order take the same width.
    QTest::newRow("same width") << "21:43" << false;
    QTest::newRow("wider: the items move") << "12:34, 19 December 2026" << true;
}

void TstMainStatusBar::newTextPaintsOnlyWhatMoved()
{
    QFETCH(QString, text);
    QFETCH(bool, moved);
    const MainStatusBarParts parts = install();
    parts.clock->setText("12:34");
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.data()));
    parts.clock->setText("43:12");
    // Lets the repaints caused by showing the window and by the first tick finish before the
    // counters are attached, since they would otherwise be counted as well.
    QTest::qWait(50);
    kovatest::PaintCounter bar(parts.bar);
    kovatest::PaintCounter clock(parts.clock);
    // The clock is a child of the bar, so this rectangle is in the bar's coordinates and can be
    // compared with the bar's painted region.
    const QRect before = parts.clock->geometry();
    parts.clock->setText(text);
    QTRY_VERIFY(clock.paints > 0);
    // The clock may be painted before the bar, so late bar repaints get time to arrive before the
    // region is judged.
    QTest::qWait(50);
    if (moved) {
        // Everything moved may have left its frame behind: all is painted.
        QVERIFY(parts.clock->geometry() != before);
        // The bar's area minus what was painted must leave nothing, meaning that every part was
        // repainted.
        QVERIFY((QRegion(parts.bar->rect()) - bar.painted).isEmpty());
    } else {
        // Only under the clock, whose text changed.
        QCOMPARE(parts.clock->geometry(), before);
        // The reverse subtraction: anything painted outside the clock's old rectangle remains and
        // fails the test.
        QVERIFY((bar.painted - QRegion(before)).isEmpty());
    }
}

// The moc include below is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TstMainStatusBar)
#include "tst_mainstatusbar.moc"

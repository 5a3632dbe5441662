// The main window's contest mode, offscreen: a fixture contest chosen in the
// real contest list and started with a fixture module, switched off again,
// cancelled, replaced while it runs, ended by its dock and by Stop, and
// started again from the settings at the next start.

#include "../common/dialogprompt.h"
#include "../common/eventloopgap.h"
#include "../common/messagerecorder.h"
#include "../common/testdirs.h"
#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "contest/dlgcontestlist.h"
#include "logbar/logbar.h"
#include "logbar/logbarcontest.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "macros/macroset.h"
#include "macros/macrosmanager.h"
#include "modehost/kovmode.h"
#include "platform/folders.h"
#include "spectrum/spectrumwidget.h"
#include "tests/common/contestfixture.h"
#include "tests/textviews/rxviewfixture.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QQuickItem>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

// File name of the fixture contests' module. init() puts a fresh copy of recording.qml under this
// name, and the logbook's tbl_settings uses the same name as the section of the contest's values.
const QString kModule = QStringLiteral("testcw.qml");

// Builds one entry of contest.json. The station call DL0ABC differs from the operator's DL1ABC on
// purpose, so the window title and myCall() tell which of the two is in force.
QJsonObject contestRecord(const QString &stName, const QString &stMacros, bool bMode, bool bDefault)
{
    return QJsonObject {{QStringLiteral("Name"), stName},
                        {QStringLiteral("YourCall"), QStringLiteral("DL0ABC")},
                        {QStringLiteral("FileName"), kModule},
                        {QStringLiteral("Macros"), stMacros},
                        {QStringLiteral("startDate"), QStringLiteral("01.01.2026 00:00:00")},
                        {QStringLiteral("endDate"), QStringLiteral("31.12.2027 23:59:59")},
                        {QStringLiteral("bMergeModeMacros"), bMode},
                        {QStringLiteral("bMergeDefaultMacros"), bDefault},
                        {QStringLiteral("stContestVerion"), QStringLiteral("2.00")}};
}

// Replaces the whole file. It is closed when the function returns, so a window built afterwards
// reads the complete text. A failing QVERIFY leaves only this function; the caller goes on with
// its test marked as failed.
void writeContestFile(const QByteArray &data)
{
    QFile file(contestsDir() + QStringLiteral("/contest.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// "TEST-CW" with the macro set "cw.json" and both merge flags, and
// "TEST-SSB" without a macro set, merging the mode macros only.
void writeFixtureContests()
{
    // The flags come back from mergeFlags() as a sum: mode macros count 2 and default macros 1.
    // TEST-CW with both gives 3, TEST-SSB with the mode macros alone gives 2.
    writeContestFile(
        QJsonDocument(QJsonArray {contestRecord(QStringLiteral("TEST-CW"), QStringLiteral("cw.json"), true, true),
                                  contestRecord(QStringLiteral("TEST-SSB"), QString(), true, false)})
            .toJson());
}

// Reads the logbook through the sqlite3 command-line tool, a process of its own, so it sees what
// has really been committed to the file. Columns come back joined by "|". Error output is not
// read: a faulty statement looks like an empty result.
QString sqlite(const QString &stDb, const QString &stSql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {stDb, stSql});
    // Also false when the tool cannot be started. The text returned then matches no expected
    // value, so the comparison fails with a readable reason.
    if (!p.waitForFinished(10000))
        return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The window state stored in a layout file of the user data folder. A missing file gives an empty
// array, which equals no real state.
QByteArray layoutState(const QString &stFile)
{
    QSettings layout(userDataDir() + QLatin1Char('/') + stFile, QSettings::IniFormat);
    return layout.value(QStringLiteral("Panels/state")).toByteArray();
}

// Answers the contest list: picks the contest of that name and saves and
// goes (cancels when none is set); runs a check while the list is open.
class ContestPrompt final : public kovatest::DialogPrompt
{
public:
    bool runDialog(QObject *pDialog) override
    {
        auto *pList = qobject_cast<CDlgContestList *>(pDialog);
        if (!pList) {
            // Anything but the contest list is noted by name and declined. The pointer may be null
            // here, as the cast of a null pointer ends in this branch too.
            lOther << (pDialog ? pDialog->objectName() : QString());
            return false;
        }
        ++iListOpened;
        // Runs before anything is picked, at the moment when an old contest should have ended and
        // the new one does not exist yet.
        if (onListOpen)
            onListOpen();
        if (stPick.isEmpty())
            return false;
        auto *pWidget = pList->findChild<QListWidget *>(QStringLiteral("listCustomContest"));
        for (int row = 0; pWidget && row < pWidget->count(); ++row) {
            // Sends the signal a mouse click would cause, without needing the row to be visible.
            // If no row has the name, btnSaveContest is still pressed, and startContest() then
            // notices the wrong or missing contest.
            if (pWidget->item(row)->text() == stPick)
                emit pWidget->itemClicked(pWidget->item(row));
        }
        if (auto *pGo = pList->findChild<QPushButton *>(QStringLiteral("btnSaveContest")))
            pGo->click();
        return pList->result() == QDialog::Accepted;
    }
    void warning(const QString &stTitle, const QString &stText) override { lWarnings << stTitle + '|' + stText; }
    bool question(const QString &stTitle, const QString &stText) override
    {
        lQuestions << stTitle + '|' + stText;
        return bYes;
    }

    // Stays set from one opening of the list to the next, so a test that wants to cancel after a
    // start has to clear it.
    QString stPick;
    int iListOpened = 0;
    // Called at each opening while it is set. Tests assign it after their first start, so that it
    // sees the second opening only.
    std::function<void()> onListOpen;
    QStringList lOther;
    QStringList lWarnings;
    QStringList lQuestions;
    bool bYes = false;
};

// Counts the contest docks that are still in use. A dock taken out of the layout and hidden can
// live on until its deferred delete runs; having no area and not being visible, it is left out.
QList<QDockWidget *> contestDocks(const MainWindow &window)
{
    QList<QDockWidget *> l;
    for (QDockWidget *p : window.findChildren<QDockWidget *>(QStringLiteral("dockContestStat"))) {
        if (window.dockWidgetArea(p) != Qt::NoDockWidgetArea || p->isVisible())
            l << p;
    }
    return l;
}

// Goes through the signal hub instead of calling the window. The switch is complete on return,
// contest list included, which is why callers can check the window straight away.
void switchContest(bool bOn)
{
    CManagerSlotSignal::instance()->slotSetContestMode(nullptr, bOn);
}

// The window's state once its deferred layout passes have run: under load a
// chain of zero timers can still be pending after one pass of the event loop.
QByteArray settledState(const QMainWindow &window)
{
    QByteArray last = window.saveState();
    // Ends after three equal states in a row, 10 ms apart. For the states A, B, B, B, B the
    // counter goes 0, 1, 2, 3. The limit of 200 rounds, about 2 s, keeps a window that never
    // settles from hanging the test; the last state is returned then too.
    for (int iSame = 0, iRound = 0; iSame < 3 && iRound < 200; ++iRound) {
        QTest::qWait(10);
        const QByteArray now = window.saveState();
        iSame = now == last ? iSame + 1 : 0;
        last = now;
    }
    return last;
}

// processEvents() alone does not carry out a deleteLater() made at this loop level, so those
// deletes are sent explicitly. The first call comes before, as the events it handles may ask for
// further deletes.
void settleDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// One window per test, built by startWindow() after the test has prepared settings, contest file
// and logbook. init() renews the files, the recorder and the prompt each time, but the logbook
// database is kept, so tests that depend on its rows remove or seed them themselves.
class TstMainWindowContest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contestOnAndOff();
    void cancelLeavesNoEngine();
    void onWhileRunningEndsTheOldOneFirst();
    void contestWithoutMacroSetOnlySetsFlags();
    void modeMacrosStayDuringAContest();
    void closingTheDockEndsTheContest();
    void stopEndsTheContest();
    void escapeWhileLoadedFocusesTheLogBar();
    void restoreStartsTheSavedContest();
    void restoreOfAnUnknownContestStaysIdle();
    void switchOnEndsARestoredEngineFirst();
    void teardownLogsAndSavesInOrder();
    void badSavedNameOrContestFileLeavesTheWindowIdle_data();
    void badSavedNameOrContestFileLeavesTheWindowIdle();
    void wholeContestQsoInTheWindow();
    void wholeCwContestQsoThroughTheTransmitter();
    void restoreOfABrokenModuleStaysIdle();
    void firstContestFitsItsDocks_data();
    void firstContestFitsItsDocks();
    void runawayModuleIsStopped_data();
    void runawayModuleIsStopped();

private:
    std::unique_ptr<MainWindow> startWindow();
    void startContest(MainWindow &window, const QString &stName);

    QTemporaryDir m_dir;
    QString m_stDb;
    // Collects the log messages of one test; check() at the end of a test is the verdict on the
    // unexpected ones. It is created before the window, so that messages of the start-up are
    // caught.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    std::unique_ptr<ContestPrompt> m_pPrompt;
};

void TstMainWindowContest::initTestCase()
{
    // Has to be set before the first Qt Quick view exists, because Quick picks its renderer then.
    // The software renderer needs no graphics hardware offscreen.
    qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setApplicationName(QStringLiteral("Kova4"));
    QVERIFY(m_dir.isValid());
    // The test modes' plug-in folder (and the user data folder beside it).
    const QString stError = rxtest::preparePlugins(m_dir);
    QVERIFY2(stError.isEmpty(), qPrintable(stError));
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    m_stDb = m_dir.filePath(QStringLiteral("quorvel.db3"));
    // The path is kept in m_stDb because sqlite() opens the same file beside the program.
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDb));
}

void TstMainWindowContest::init()
{
    QFile ini(m_dir.filePath(QStringLiteral("Kova4.ini")));
    // Truncating drops all that the previous test saved, above all Contest/CurrentContest, which
    // would start a contest in the next window. "%20" is how QSettings writes the space in the
    // group "Personal data".
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Personal%20data]\ncall=DL1ABC\n");
    ini.close();
    // The file was changed without QSettings knowing. sync() makes it read the new content instead
    // of going on with the values it has in memory.
    Settings().sync();
    QDir().mkpath(contestsDir());
    // QFile::copy() refuses to overwrite, so the old copy goes first. This also clears away a
    // module that the runaway test wrote under the same name.
    QFile::remove(contestsDir() + QLatin1Char('/') + kModule);
    QVERIFY(QFile::copy(testdirs::testData("/contest/recording.qml"), contestsDir() + QLatin1Char('/') + kModule));
    writeFixtureContests();
    // Without these files each test starts as if no contest had run before; a left-over
    // contest.layout would be applied at the next start.
    for (const char *pszLayout : {"b4contest.layout", "contest.layout"})
        QFile::remove(userDataDir() + QLatin1Char('/') + QLatin1String(pszLayout));
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    // Machines without a sound server print this line, which has nothing to do with the contest
    // mode.
    m_pRecorder->allowAlways(QStringLiteral("pa_context_connect() failed"));
    m_pPrompt = std::make_unique<ContestPrompt>();
}

void TstMainWindowContest::cleanup()
{
    // Objects left for deletion go while the recorder still listens and the prompt can still
    // answer. This runs after a failed test too, so nothing is carried into the next one.
    settleDeletes();
    m_pPrompt.reset();
    m_pRecorder.reset();
}

std::unique_ptr<MainWindow> TstMainWindowContest::startWindow()
{
    // The window shows itself, so there is no show() here. QVERIFY cannot be used in a function
    // that returns a value, hence the plain warning when the exposure does not come.
    auto pWindow = std::make_unique<MainWindow>();
    // Shown, with its panels arranged.
    if (!QTest::qWaitForWindowExposed(pWindow.get()))
        qWarning("the main window was not exposed");
    return pWindow;
}

// Starts a contest the way an operator does: the hub opens the list, the prompt picks the name,
// and the engine must run when the switch returns. The name is compared as well, because the list
// is confirmed even if the pick found no row.
void TstMainWindowContest::startContest(MainWindow &window, const QString &stName)
{
    m_pPrompt->stPick = stName;
    switchContest(true);
    QVERIFY(window.runningContest());
    QCOMPARE(window.runningContest()->definition().Name(), stName);
}

void TstMainWindowContest::contestOnAndOff()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    // The title ends in a space because the contest's name follows the call there: "DL1ABC " now,
    // "DL0ABC TEST-CW" during the contest.
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
    QVERIFY(window.logBar() && window.logBarDock());
    // The layout while the contest runs: the DX cluster hidden.
    QDockWidget *pCluster = window.findChild<QDockWidget *>(QStringLiteral("dockDxClusterDlg"));
    QVERIFY(pCluster);
    // Prepares two layouts that differ in one dock: the contest's is saved with the DX cluster
    // hidden, then the dock is shown again for the normal one. Its visibility then tells which
    // layout is in force.
    pCluster->show();
    QCoreApplication::processEvents();
    QVERIFY(pCluster->isVisible());
    pCluster->hide();
    window.onSaveLayout(QStringLiteral("contest.layout"));
    pCluster->show();
    // Taken once the window has settled, since a layout pass still pending would make the
    // comparison with the saved file and the one after the contest fail by chance.
    const QByteArray before = settledState(window);

    startContest(window, QStringLiteral("TEST-CW"));
    QCOMPARE(m_pPrompt->iListOpened, 1);
    // Entering the contest must first save the normal layout. Hex text makes a mismatch readable
    // in the test output.
    QCOMPARE(layoutState(QStringLiteral("b4contest.layout")).toHex(), before.toHex());
    QVERIFY(!pCluster->isVisible());
    QVERIFY(window.logBar()->isContestMode());
    QCOMPARE(window.logBarDock()->windowTitle(), QStringLiteral("Input line"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL0ABC TEST-CW"));
    QVERIFY(window.macrosManager()->contestSet());
    QCOMPARE(window.macrosManager()->contestSet()->fileName(), QStringLiteral("cw.json"));
    // 2 for the mode macros plus 1 for the default macros, as the TEST-CW record sets both flags.
    QCOMPARE(window.macrosManager()->mergeFlags(2), 3);
    QCOMPARE(window.myCall(), QStringLiteral("DL0ABC"));
    // The two agree while a contest runs. They part when an engine is loaded but did not start:
    // contestMode() is null then.
    QCOMPARE(window.contestMode(), window.loadedContest());
    QVERIFY(window.isContestRunning());
    QCOMPARE(contestDocks(window).size(), 1);
    const QByteArray during = window.saveState();

    switchContest(false);
    // Leaving stores the contest's layout as it stood, before the normal one is put back.
    QCOMPARE(layoutState(QStringLiteral("contest.layout")), during);
    // The contest dock must really be gone before the states are compared, as a dock still in the
    // window could show up in the saved state.
    settleDeletes();
    QCOMPARE(settledState(window).toHex(), before.toHex());
    QVERIFY(pCluster->isVisible());
    QVERIFY(!window.loadedContest());
    QVERIFY(!window.macrosManager()->contestSet());
    QVERIFY(!window.logBar()->isContestMode());
    QCOMPARE(window.logBarDock()->windowTitle(), QStringLiteral("Log"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
    QCOMPARE(window.myCall(), QStringLiteral("DL1ABC"));
    settleDeletes();
    QCOMPARE(contestDocks(window).size(), 0);
    // Still 1: switching off asks nothing.
    QCOMPARE(m_pPrompt->iListOpened, 1);
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::cancelLeavesNoEngine()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    m_pPrompt->stPick.clear();
    switchContest(true);
    QCOMPARE(m_pPrompt->iListOpened, 1);
    QVERIFY(!window.loadedContest());
    QCOMPARE(window.logBarDock()->windowTitle(), QStringLiteral("Log"));

    // Also while one runs: it is ended first, and the title names it no more.
    startContest(window, QStringLiteral("TEST-CW"));
    // The pick of the start above is still set, and cancelling needs it empty. The running contest
    // ends before the list opens, so cancelling does not bring it back.
    m_pPrompt->stPick.clear();
    switchContest(true);
    QVERIFY(!window.loadedContest());
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
    QVERIFY(!window.macrosManager()->contestSet());
    QVERIFY(!window.logBar()->isContestMode());
    QCOMPARE(window.logBarDock()->windowTitle(), QStringLiteral("Log"));
    settleDeletes();
    QCOMPARE(contestDocks(window).size(), 0);
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::onWhileRunningEndsTheOldOneFirst()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    startContest(window, QStringLiteral("TEST-CW"));
    // QPointer turns null when its object is deleted, which lets the checks below tell "taken out
    // of use" from "deleted".
    QPointer<CContestMode> pOld = window.loadedContest();
    QPointer<QDockWidget> pOldDock = contestDocks(window).value(0);
    QVERIFY(pOldDock);
    bool bChecked = false;
    // A failing QVERIFY in here returns from the lambda alone. bChecked is set first and tested
    // outside, so a list that never opened cannot pass unnoticed.
    m_pPrompt->onListOpen = [&] {
        bChecked = true;
        QVERIFY(!window.loadedContest());
        QVERIFY(!window.macrosManager()->contestSet());
        // Either outcome is accepted: the dock is already deleted, or it is out of the layout and
        // hidden, waiting for its delete.
        QVERIFY(!pOldDock || window.dockWidgetArea(pOldDock) == Qt::NoDockWidgetArea);
        QVERIFY(!pOldDock || !pOldDock->isVisible());
    };
    startContest(window, QStringLiteral("TEST-CW"));
    QVERIFY(bChecked);
    QPointer<CContestMode> pNew = window.loadedContest();
    // The old dock's deferred end leaves the new contest running.
    settleDeletes();
    // Leaves time for short timers of the old contest to fire. If its end were applied to whatever
    // contest is current, the new one would be gone after this.
    QTest::qWait(50);
    QVERIFY(!pOld);
    QVERIFY(!pOldDock);
    QVERIFY(pNew);
    QCOMPARE(window.runningContest(), pNew.data());
    QVERIFY(window.macrosManager()->contestSet());
    QCOMPARE(contestDocks(window).size(), 1);
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::contestWithoutMacroSetOnlySetsFlags()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    CMacrosManager *pMacros = window.macrosManager();
    CMacroSet *pDefault = pMacros->defaultSet();
    CMacroSet *pMode = pMacros->modeSet();
    // The mode set may be missing, so its file name stands in for it. It is compared by name and
    // not by pointer, which allows the set to be loaded again.
    const QString stModeFile = pMode ? pMode->fileName() : QString();
    startContest(window, QStringLiteral("TEST-SSB"));
    QVERIFY(!pMacros->contestSet());
    QCOMPARE(pMacros->defaultSet(), pDefault);
    QCOMPARE(pMacros->modeSet() ? pMacros->modeSet()->fileName() : QString(), stModeFile);
    // 2 is the mode flag alone; TEST-CW, with the default macros merged in too, gives 3.
    QCOMPARE(pMacros->mergeFlags(2), 2);
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::modeMacrosStayDuringAContest()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    startContest(window, QStringLiteral("TEST-CW"));
    CMacroSet *pMode = window.macrosManager()->modeSet();
    CMacroSet *pContest = window.macrosManager()->contestSet();
    // During a contest a change of mode must leave both sets alone. The pointers are compared, so
    // reloading the same file would count as a change.
    window.slotSetModeToMacros(QStringLiteral("RTTY"), QString());
    QCOMPARE(window.macrosManager()->modeSet(), pMode);
    QCOMPARE(window.macrosManager()->contestSet(), pContest);
    // Outside a contest the mode's set is made anew.
    switchContest(false);
    window.slotSetModeToMacros(QStringLiteral("RTTY"), QString());
    QVERIFY(window.macrosManager()->modeSet());
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::closingTheDockEndsTheContest()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    QDockWidget *pCluster = window.findChild<QDockWidget *>(QStringLiteral("dockDxClusterDlg"));
    QVERIFY(pCluster);
    startContest(window, QStringLiteral("TEST-CW"));
    // Hidden during the contest as a marker. After contestOnAndOff() switches off, this dock is
    // back; here it has to stay hidden, since closing the contest's dock ends the contest without
    // restoring the layout.
    pCluster->hide();
    const QByteArray during = window.saveState();
    QPointer<QDockWidget> pDock = contestDocks(window).value(0);
    QVERIFY(pDock);
    pDock->close();
    // The dock deletes itself in a later turn of the event loop, and the contest's end is checked
    // after that.
    QTRY_VERIFY(!pDock);
    QVERIFY(!window.loadedContest());
    QVERIFY(!window.logBar()->isContestMode());
    QVERIFY(!window.macrosManager()->contestSet());
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
    // The layout is not put back.
    QVERIFY(!pCluster->isVisible());
    Q_UNUSED(during)
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::stopEndsTheContest()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    startContest(window, QStringLiteral("TEST-CW"));
    auto *pStop = window.logBar()->contestPage()->findChild<QToolButton *>(QStringLiteral("toolButtonStop"));
    QVERIFY(pStop);
    pStop->click();
    // The end comes after the click has returned, so that the button's page is not taken away
    // under its own handler; hence the poll.
    QTRY_VERIFY(!window.loadedContest());
    QVERIFY(!window.logBar()->isContestMode());
    QCOMPARE(window.logBarDock()->windowTitle(), QStringLiteral("Log"));
    QCOMPARE(m_pPrompt->iListOpened, 1);
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::escapeWhileLoadedFocusesTheLogBar()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    startContest(window, QStringLiteral("TEST-CW"));
    QApplication::setActiveWindow(&window);
    // Puts the focus on the window itself, so that focus found inside the log bar afterwards can
    // only come from slotEscape().
    window.setFocus();
    window.slotEscape();
    QTRY_VERIFY(QApplication::focusWidget() && window.logBar()->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::restoreStartsTheSavedContest()
{
    // Has to be stored before the window is built, as the window looks for a contest to restore
    // while it starts.
    Settings().setValue(QStringLiteral("Contest/CurrentContest"), QStringLiteral("TEST-CW"));
    // Deleting first leaves exactly one row for the module, whatever earlier tests wrote. The
    // seeded name differs from TEST-CW, so contestName() below shows that the value came from the
    // logbook and not from contest.json.
    sqlite(m_stDb, QStringLiteral("DELETE FROM tbl_settings WHERE sectionName='%1' AND propertyName='contestName';"
                                  "INSERT INTO tbl_settings (sectionName, propertyName, propertyvalue) "
                                  "VALUES ('%1', 'contestName', 'SEEDED NAME');")
                       .arg(kModule));
    // Reads the row back, because sqlite() would not report a failed insert.
    QCOMPARE(sqlite(m_stDb, QStringLiteral("SELECT propertyvalue FROM tbl_settings WHERE sectionName='%1' AND "
                                           "propertyName='contestName';")
                                .arg(kModule)),
             QStringLiteral("SEEDED NAME"));
    {
        // The block destroys the window before the settings are read again: what counts is what it
        // leaves for the next start.
        std::unique_ptr<MainWindow> pWindow = startWindow();
        MainWindow &window = *pWindow;
        QVERIFY(window.runningContest());
        QCOMPARE(window.runningContest()->contestName(), QStringLiteral("SEEDED NAME"));
        QVERIFY(window.logBar()->isContestMode());
        QCOMPARE(window.logBarDock()->windowTitle(), QStringLiteral("Input line"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL0ABC TEST-CW"));
        QCOMPARE(m_pPrompt->iListOpened, 0);
    }
    // The next start finds it again.
    QCOMPARE(Settings().value(QStringLiteral("Contest/CurrentContest")).toString(), QStringLiteral("TEST-CW"));
    QVERIFY(QFile::exists(userDataDir() + QStringLiteral("/contest.layout")));
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::restoreOfAnUnknownContestStaysIdle()
{
    Settings().setValue(QStringLiteral("Contest/CurrentContest"), QStringLiteral("NO-SUCH-CONTEST"));
    {
        std::unique_ptr<MainWindow> pWindow = startWindow();
        MainWindow &window = *pWindow;
        // An unknown name still leaves an engine object behind: loadedContest() is set while
        // contestMode() is null and nothing runs.
        QVERIFY(window.loadedContest());
        QVERIFY(!window.contestMode());
        QVERIFY(!window.isContestRunning());
        QVERIFY(!window.logBar()->isContestMode());
        QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
        QCOMPARE(window.myCall(), QStringLiteral("DL1ABC"));
        // Escape treats it as loaded.
        QApplication::setActiveWindow(&window);
        window.slotEscape();
        QTRY_VERIFY(QApplication::focusWidget() && window.logBar()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(m_pRecorder->texts("kova.app.contest").size(), 1);
    }
    // The name that led nowhere is cleared, so the next start does not try it again. A running
    // contest, in contrast, keeps its name.
    QCOMPARE(Settings().value(QStringLiteral("Contest/CurrentContest")).toString(), QString());
    QVERIFY(QFile::exists(userDataDir() + QStringLiteral("/contest.layout")));
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::switchOnEndsARestoredEngineFirst()
{
    Settings().setValue(QStringLiteral("Contest/CurrentContest"), QStringLiteral("NO-SUCH-CONTEST"));
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    // The idle engine from the failed restore. It must be ended like a running one before the list
    // opens, or two engines would exist side by side.
    QPointer<CContestMode> pLeft = window.loadedContest();
    QVERIFY(pLeft);
    bool bChecked = false;
    m_pPrompt->onListOpen = [&] {
        bChecked = true;
        QVERIFY(!window.loadedContest());
    };
    startContest(window, QStringLiteral("TEST-CW"));
    QVERIFY(bChecked);
    settleDeletes();
    QVERIFY(!pLeft);
    QVERIFY(window.runningContest());
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::teardownLogsAndSavesInOrder()
{
    {
        std::unique_ptr<MainWindow> pWindow = startWindow();
        MainWindow &window = *pWindow;
        startContest(window, QStringLiteral("TEST-CW"));
        // No addresses are set: the check asks nobody.
        window.schedulerGetExtentions();
        // The order checked below names this object, so the test makes sure it exists when the
        // window is destroyed.
        QVERIFY(window.extentionChecker());
        // Drops the messages of start-up and contest, leaving those of the destructor that runs at
        // the end of this block.
        m_pRecorder->clear();
    }
    QStringList lSteps;
    // Takes the word after the prefix: a line "MainWindow::~MainWindow() - delete scheduler ..."
    // yields "scheduler".
    for (const QString &st : m_pRecorder->texts()) {
        if (st.startsWith(QLatin1String("MainWindow::~MainWindow() - delete ")))
            lSteps << st.mid(int(strlen("MainWindow::~MainWindow() - delete "))).section(QLatin1Char(' '), 0, 0);
    }
    const QStringList lOrder {QStringLiteral("m_pManagerSS"), QStringLiteral("scheduler"),
                              QStringLiteral("m_pCheckExtention"), QStringLiteral("m_pContest")};
    // Only the first four steps are fixed: the hub, the scheduler and the extension check go
    // before the contest engine. Members deleted later may change their order freely.
    QCOMPARE(lSteps.mid(0, 4), lOrder);
    QCOMPARE(Settings().value(QStringLiteral("Contest/CurrentContest")).toString(), QStringLiteral("TEST-CW"));
    QVERIFY(QFile::exists(userDataDir() + QStringLiteral("/contest.layout")));
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::badSavedNameOrContestFileLeavesTheWindowIdle_data()
{
    // An empty contestFile means that the good file written by init() stays. "category" names the
    // log category in which the one message must appear.
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("contestFile");
    QTest::addColumn<QString>("category");
    QTest::newRow("name of 10,000 characters")
        << QString(10000, QLatin1Char('X')) << QByteArray() << QStringLiteral("kova.app.contest");
    QTest::newRow("contest.json no JSON")
        << QStringLiteral("TEST-CW") << QByteArray("{ this is [ no JSON") << QStringLiteral("kova.contest.file");
}

void TstMainWindowContest::badSavedNameOrContestFileLeavesTheWindowIdle()
{
    QFETCH(QString, saved);
    QFETCH(QByteArray, contestFile);
    QFETCH(QString, category);
    if (!contestFile.isEmpty())
        writeContestFile(contestFile);
    Settings().setValue(QStringLiteral("Contest/CurrentContest"), saved);
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    QVERIFY(!window.isContestRunning());
    QVERIFY(!window.logBar()->isContestMode());
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
    // Counts both categories together. One line in all means the trouble is told once, and the
    // check after it pins that line to the row's category, so the reader of the file and the
    // window do not both report it.
    int iLines = 0;
    for (const kovatest::SRecordedMessage &m : m_pRecorder->messages())
        iLines += m.stCategory.startsWith(QLatin1String("kova.app.contest"))
                          || m.stCategory.startsWith(QLatin1String("kova.contest.file"))
                      ? 1
                      : 0;
    QCOMPARE(iLines, 1);
    QVERIFY(m_pRecorder->texts(qPrintable(category)).size() == 1);
    // The rest of the start-up ran: the clock and the scheduler are there.
    QVERIFY(window.timePane());
    QVERIFY(window.schedulerThread());
    QVERIFY(m_pRecorder->check());
}

// An SSB contest QSO by keyboard in the real window: the engine's module
// predicts the exchange, Enter twice saves the QSO with the default report,
// and the logbook file holds it.
void TstMainWindowContest::wholeContestQsoInTheWindow()
{
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    startContest(window, QStringLiteral("TEST-CW"));
    QQuickItem *pModule = nullptr;
    // The module's item may appear after the contest has started. The assignment sits inside the
    // macro, so it is repeated at each poll until an item is found.
    QTRY_VERIFY((pModule = kovatest::contestModuleItem(*window.runningContest())) != nullptr);
    // The module's answer to every command: no state, "14" expected.
    pModule->setProperty("cmdAnswer", QStringLiteral("{\"Status\": \"OK\", \"STATE\": -1, \"EXCH_RX\": \"14\"}"));
    LogBar *pBar = window.logBar();
    // One frequency is set and the saved QSO holds it for receiving and sending. The mode decides
    // the default report: 59 for SSB, 599 for CW.
    pBar->slotSetFqToLogBar(14025000);
    pBar->slotSetModeToLogBar(QStringLiteral("SSB"), QString());
    CLogbarContest *pPage = pBar->contestPage();
    auto *pCall = pPage->findChild<QLineEdit *>(QStringLiteral("editCall"));
    auto *pExch = pPage->findChild<QLineEdit *>(QStringLiteral("editExchg"));
    auto *pRst = pPage->findChild<QLineEdit *>(QStringLiteral("editRst"));
    QVERIFY(pCall && pExch && pRst);
    QApplication::setActiveWindow(&window);
    pCall->setFocus();
    QTest::keyClicks(pCall, QStringLiteral("DL1ABC"));
    QTest::keyClick(pCall, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(pRst->text(), QStringLiteral("59"));
    // "14" is a prediction at this point, shown as the placeholder of an empty field. The second
    // Enter, with nothing typed, must save it as the received exchange.
    QCOMPARE(pExch->placeholderText(), QStringLiteral("14"));
    QTRY_VERIFY(pExch->hasFocus());
    QTest::keyClick(pExch, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(sqlite(m_stDb, QStringLiteral("SELECT stCall, frRx, frTx, stMode, stRstSent, stRstRcvd, stExchgRcvd, "
                                           "iDxcc FROM tbl_logQSO WHERE stCall = 'DL1ABC';")),
             QStringLiteral("DL1ABC|14025000|14025000|SSB|59|59|14|230"));
    // The next QSO begins in an empty call field.
    QVERIFY(pCall->text().isEmpty());
    QVERIFY(m_pRecorder->check());
}

// A CW contest QSO by keyboard in the real window: Enter runs the contest
// macro "OnCR" through the macro engine, whose call as typed goes through
// the receive window's transmit view to the test mode, pulled on a thread of
// its own as the playback thread does; what is typed while the call goes on
// the air is sent too, and a Backspace takes back only what has not gone.
// The module expects "14" and calls a station worked once the log holds it.
void TstMainWindowContest::wholeCwContestQsoThroughTheTransmitter()
{
    // The SSB test logs the same call in the shared logbook. With that row left, the station could
    // count as worked from the start.
    sqlite(m_stDb, QStringLiteral("DELETE FROM tbl_logQSO WHERE stCall = 'DL1ABC';"));
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    // The CW receive view needs the test mode from this folder, so the plug-ins are loaded before
    // createRxView().
    loadModePlugins(m_dir.filePath(QStringLiteral("plugins")));
    startContest(window, QStringLiteral("TEST-CW"));
    QQuickItem *pModule = nullptr;
    QTRY_VERIFY((pModule = kovatest::contestModuleItem(*window.runningContest())) != nullptr);
    pModule->setProperty("dupesFromLog", true);
    // A receive window made in the spectrum window, as the operator makes it.
    auto *pSpectrum = window.findChild<SpectrumWidget *>();
    QVERIFY(pSpectrum);
    auto *pRxDock = qobject_cast<CRxViewDock *>(window.createRxView(QStringLiteral("CW"), true, pSpectrum));
    QVERIFY(pRxDock);
    // Called by hand, so the view becomes the active one without depending on which docks the
    // offscreen window shows.
    pRxDock->onVisibilityChanged(true, false);
    CRxView *pRx = pRxDock->findChild<CRxView *>();
    QVERIFY(pRx && pRx->mode());
    bool bFound = false;
    // The loop variable is a reference, so the text changes in the macro set in use. The test
    // supplies the text so that it does not depend on the contents of cw.json, and the trailing "
    // TU" tells the puller when to stop.
    for (SMacro &macro : window.macrosManager()->activeMacros()) {
        if (macro.m_stName == QLatin1String("OnCR")) {
            macro.m_stText = QStringLiteral("<ACALL> TU");
            bFound = true;
        }
    }
    QVERIFY(bFound);

    LogBar *pBar = window.logBar();
    pBar->slotSetFqToLogBar(14025000);
    pBar->slotSetModeToLogBar(QStringLiteral("CW"), QString());
    CLogbarContest *pPage = pBar->contestPage();
    auto *pCall = pPage->findChild<QLineEdit *>(QStringLiteral("editCall"));
    auto *pExch = pPage->findChild<QLineEdit *>(QStringLiteral("editExchg"));
    auto *pRst = pPage->findChild<QLineEdit *>(QStringLiteral("editRst"));
    auto *pSave = pPage->findChild<QPushButton *>(QStringLiteral("pushButtonSaveQSO"));
    QVERIFY(pCall && pExch && pRst && pSave);

    // The playback side: pulls until " TU" came, holding still after the
    // fourth character until the test has typed.
    std::atomic<bool> bTyped {false};
    // The flags and the counter are atomic because both threads use them. stPulled is a plain
    // QString, so the GUI thread follows the progress through iPulled and reads the text after the
    // thread has ended.
    std::atomic<bool> bStop {false};
    std::atomic<int> iPulled {0};
    QString stPulled; // the puller's until it has ended
    QThread *pPuller = QThread::create([&] {
        std::vector<qint16> block(64);
        while (!bStop && !stPulled.endsWith(QLatin1String(" TU"))) {
            // Holds the transmission at four characters, "DL1A", so that the following keys arrive
            // at a known point however fast the machine is.
            if (stPulled.size() == 4 && !bTyped) {
                QThread::usleep(200);
                continue;
            }
            const int iGot = pRx->getTxSamples(block.data(), static_cast<int>(block.size()));
            // The test mode marks a block that carries a character: the marker comes first, the
            // character code second. Anything else is a pause, and the thread sleeps briefly
            // instead of spinning.
            if (iGot > 1 && block[0] == kTestTxMarker) {
                stPulled += QChar(static_cast<ushort>(block[1]));
                iPulled = stPulled.size();
            } else {
                QThread::usleep(200);
            }
        }
    });
    // Ends the puller also when a check below fails and returns early.
    std::unique_ptr<QThread, std::function<void(QThread *)>> puller(pPuller, [&bStop](QThread *p) {
        // The stop flag is set before the wait, otherwise the loop would go on until " TU" came.
        // The lambda uses locals and the view by reference; this guard is declared after them and
        // the window, so the thread is stopped before they go.
        bStop = true;
        p->wait(5000);
        delete p;
    });
    pPuller->start();

    QApplication::setActiveWindow(&window);
    pCall->setFocus();
    // Five characters are typed and the puller stops after four, so "B" is still unsent when the
    // next keys come.
    QTest::keyClicks(pCall, QStringLiteral("DL1AB"));
    QCOMPARE(pPage->callState(), 1); // not in the log yet
    QTest::keyClick(pCall, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(iPulled.load(), 4, 5000);
    // "DL1A" is on the air; "X" is typed and taken back before it goes.
    QTest::keyClick(pCall, Qt::Key_X);
    // "X" has not been sent, so Backspace can take it back. "C" then completes the call: DL1AB,
    // DL1ABX, DL1AB, DL1ABC.
    QTest::keyClick(pCall, Qt::Key_Backspace);
    QTest::keyClick(pCall, Qt::Key_C);
    // Released after the last key, as the puller could otherwise run past the end of the call
    // while it is still being typed.
    bTyped = true;
    QElapsedTimer timer;
    timer.start();
    // Events are handled while waiting, because the transmit side needs the GUI thread's event
    // loop; a plain wait() on the thread would block it.
    while (!pPuller->isFinished() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QVERIFY(pPuller->isFinished());
    // Ends and deletes the thread, after which stPulled belongs to this thread alone.
    puller.reset();
    // "DL1A" before the hold, "BC" after it and " TU" from the macro. The "X" must not appear, and
    // the field has to show the same call that was sent.
    QCOMPARE(stPulled, QStringLiteral("DL1ABC TU"));
    QCOMPARE(pCall->text(), QStringLiteral("DL1ABC"));
    QCOMPARE(pPage->callState(), 1); // not worked yet

    // Tab commits the call; the exchange is typed and the QSO saved.
    QTest::keyClick(pCall, Qt::Key_Tab);
    QTRY_VERIFY(pExch->hasFocus());
    QCOMPARE(pRst->text(), QStringLiteral("599"));
    QCOMPARE(pExch->placeholderText(), QStringLiteral("14"));
    // Typed this time, where the SSB test accepts the prediction; the QSO is saved by the button
    // instead of Enter.
    QTest::keyClicks(pExch, QStringLiteral("14"));
    QTest::mouseClick(pSave, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The band as the log views show it, from the band plan.
    QCOMPARE(sqlite(m_stDb, QStringLiteral("SELECT v.stCall, v.frRx, v.frTx, v.bandName, v.stMode, q.iDxcc, "
                                           "v.stRstSent, v.stRstRcvd, v.stExchgRcvd FROM vwLogData v JOIN tbl_logQSO q "
                                           "ON q.recId = v.recId WHERE v.stCall = 'DL1ABC';")),
             QStringLiteral("DL1ABC|14025000|14025000|20m|CW|230|599|599|14"));
    QVERIFY(pCall->text().isEmpty());

    // The same station again: worked before, in the dupe colour.
    pCall->setFocus();
    QTest::keyClicks(pCall, QStringLiteral("DL1ABC"));
    // State 1 earlier meant not worked, 0 now means worked. The module answers from the log, so
    // the change proves that the saved QSO reached it.
    QCOMPARE(pPage->callState(), 0);
    QVERIFY2(pCall->styleSheet().startsWith(pPage->qsoStateStyle(0)), qPrintable(pCall->styleSheet()));
    QVERIFY(m_pRecorder->check());
}

// A module that does not compile: the engine tells it once and does not
// start; the window stays on its normal page with the engine loaded.
void TstMainWindowContest::restoreOfABrokenModuleStaysIdle()
{
    QFile::remove(contestsDir() + QStringLiteral("/broken.qml"));
    QVERIFY(QFile::copy(testdirs::testData("/contest/broken.qml"), contestsDir() + QStringLiteral("/broken.qml")));
    // insert() replaces the FileName that contestRecord() has set, and the file written next holds
    // this contest alone.
    QJsonObject record = contestRecord(QStringLiteral("TEST-BROKEN"), QString(), false, false);
    record.insert(QStringLiteral("FileName"), QStringLiteral("broken.qml"));
    writeContestFile(QJsonDocument(QJsonArray {record}).toJson());
    Settings().setValue(QStringLiteral("Contest/CurrentContest"), QStringLiteral("TEST-BROKEN"));
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    QVERIFY(window.loadedContest());
    QVERIFY(!window.isContestRunning());
    QVERIFY(!window.logBar()->isContestMode());
    QCOMPARE(window.logBarDock()->windowTitle(), QStringLiteral("Log"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kova4 X64  DL1ABC "));
    int iWarnings = 0;
    // Counts warnings of exactly the engine's category, so that its ordinary messages and the
    // window's own do not disturb the count of one.
    for (const kovatest::SRecordedMessage &m : m_pRecorder->messages())
        iWarnings += m.stCategory == QLatin1String("kova.contest") && m.eType == QtWarningMsg ? 1 : 0;
    QCOMPARE(iWarnings, 1);
    QCOMPARE(contestDocks(window).size(), 0);
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::firstContestFitsItsDocks_data()
{
    QTest::addColumn<bool>("restored");
    QTest::newRow("switched on") << false;
    QTest::newRow("restored at start") << true;
}

// The first contest, without a contest layout of its own yet: the log dock
// takes the height and width of the contest page, and the contest's dock
// stands in the top row instead of floating over the macros.
void TstMainWindowContest::firstContestFitsItsDocks()
{
    QFETCH(bool, restored);
    // For the restored row the name must be in the settings before the window is built; the other
    // row starts its contest after the panels are arranged.
    if (restored)
        Settings().setValue(QStringLiteral("Contest/CurrentContest"), QStringLiteral("TEST-CW"));
    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    window.resize(1400, 900);
    // The first-start arrangement of the panels runs as the window is first
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.logBarDock()->isVisible());
    if (!restored)
        startContest(window, QStringLiteral("TEST-CW"));
    QVERIFY(window.runningContest());
    // Called for its waiting; the state it returns is not needed. Sizes measured during a pending
    // layout pass would be those of the normal page.
    settledState(window);

    // The log bar sits in a scroll area, so a dock that is too small would not squeeze the page
    // but hide part of it. The visible part is therefore compared with what the page asks for.
    auto *pArea = qobject_cast<QScrollArea *>(window.logBarDock()->widget());
    QVERIFY(pArea);
    const QSize need = window.logBar()->minimumSizeHint();
    QVERIFY2(pArea->viewport()->height() >= need.height() && pArea->viewport()->width() >= need.width(),
             qPrintable(QStringLiteral("log bar area %1x%2, the contest page needs %3x%4")
                            .arg(pArea->viewport()->width())
                            .arg(pArea->viewport()->height())
                            .arg(need.width())
                            .arg(need.height())));
    // Nothing of the page to scroll to.
    QCOMPARE(pArea->verticalScrollBar()->maximum(), 0);
    CLogbarContest *pPage = window.logBar()->contestPage();
    for (const char *pszName : {"editCall", "editRst", "editExchg", "pushButtonSaveQSO", "toolButtonStop"}) {
        auto *pField = pPage->findChild<QWidget *>(QLatin1String(pszName));
        QVERIFY2(pField, pszName);
        // A field cut off at an edge has a visible region smaller than itself; equal sizes mean
        // that it can be seen whole.
        QCOMPARE(pField->visibleRegion().boundingRect().size(), pField->size());
    }

    const QList<QDockWidget *> lContest = contestDocks(window);
    QCOMPARE(lContest.size(), 1);
    QDockWidget *pStat = lContest.first();
    QVERIFY(!pStat->isFloating());
    QCOMPARE(window.dockWidgetArea(pStat), Qt::TopDockWidgetArea);
    QVERIFY(pStat->isVisible());
    // The empty name matches any dock, and direct children share the window's coordinates, so
    // their rectangles can be compared. Hidden docks keep old rectangles and are skipped.
    for (QDockWidget *pOther : window.findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pOther != pStat && pOther->isVisible())
            QVERIFY2(!pOther->geometry().intersects(pStat->geometry()), qPrintable(pOther->objectName()));
    }
    // Its place is saved with the contest layout, which the next contest
    // takes as it stands.
    switchContest(false);
    settleDeletes();
    QVERIFY(QFile::exists(userDataDir() + QStringLiteral("/contest.layout")));
    QVERIFY(m_pRecorder->check());
}

void TstMainWindowContest::runawayModuleIsStopped_data()
{
    // Modules of version 2.00 that answer every command of the contest
    // start (the period's QSO replayed into them) by hanging; the third
    // hangs while the host loads it (not while the contest list reads its
    // properties, where it has no view).
    const QString stHead = QStringLiteral("import QtQuick 2.5\nItem {\n  property string contestVersion: \"2.00\"\n"
                                          "  function showResult() {}\n  function getState() { return \"\" }\n"
                                          "  function setState(st) {}\n");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("why");
    // stHead leaves its Item open, so each row adds its own functions and the closing brace.
    QTest::newRow("loops in a command") << stHead + QStringLiteral("  function cmd(request) { for (;;) {} }\n}\n")
                                        << QStringLiteral("a call into it ran for more than 2 s");
    // Each buffer is 1 << 26 bytes, 64 MB, and the array keeps them from being collected. Eight
    // make 512 MB, so the limit is passed with about the ninth, normally well before the 2 s are
    // over.
    QTest::newRow("allocates in a command")
        << stHead
               + QStringLiteral("  function cmd(request) {\n    var kept = []\n"
                                "    for (;;) kept.push(new ArrayBuffer(1 << 26))\n  }\n}\n")
        << QStringLiteral("it grew the program's memory by more than 512 MB in one call");
    // cmd() answers properly here, so the stop can only come from the loop in
    // Component.onCompleted.
    QTest::newRow("loops while loading")
        << stHead
               + QStringLiteral("  function cmd(request) { return \"{}\" }\n"
                                "  Component.onCompleted: if (typeof parentWindow !== \"undefined\") for (;;) {}\n}\n")
        << QStringLiteral("a call into it ran for more than 2 s");
}

// A module that loops or eats memory in a call is stopped after 2 s (or
// 512 MB): the GUI thread's event loop never stands still for 3 s, the
// contest ends, the operator is told why, and the log keeps its QSOs.
void TstMainWindowContest::runawayModuleIsStopped()
{
    QFETCH(QString, module);
    QFETCH(QString, why);
    {
        // Overwrites the copy made by init(). The block closes the file before a window can load
        // it.
        QFile file(contestsDir() + QLatin1Char('/') + kModule);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(module.toUtf8());
    }
    // insertQsoIfNew() would refuse a QSO that is already there. The logbook outlives the rows of
    // this test, so the call is removed each time.
    sqlite(m_stDb, QStringLiteral("DELETE FROM tbl_logQSO WHERE stCall = 'OK1RUN';"));
    QsoData qso;
    qso.stCall = QStringLiteral("OK1RUN");
    qso.stMode = QStringLiteral("CW");
    qso.uiFqRx = qso.uiFqTx = 7025000;
    // The QSO must be in the log before the contest starts, because replaying it is the command in
    // which the first two modules hang.
    qso.setStartTime(QDateTime::currentDateTimeUtc().addSecs(-600));
    qso.setEndTime(qso.startTime());
    CLogDb log;
    QVERIFY(log.insertQsoIfNew(qso));
    const QString stCount = sqlite(m_stDb, QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO;"));
    // The stop is logged as a warning and is expected here; without this line the recorder would
    // hold it against the test.
    m_pRecorder->allowAlways(QStringLiteral("stopped: ") + why);

    std::unique_ptr<MainWindow> pWindow = startWindow();
    MainWindow &window = *pWindow;
    // Measures from before the start, so a standstill during loading counts as well.
    const kovatest::EventLoopGap gap;
    startContest(window, QStringLiteral("TEST-CW"));
    // The contest is still running when startContest() checks it; the hang and the stop follow in
    // the event loop. The 10 s leave room for the 2 s limit on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(!window.loadedContest(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_pPrompt->lWarnings.size(), 1, 5000);
    // The limit of 2 s plus 1 s of slack for noticing it and clearing up.
    QVERIFY2(gap.longestMs() < 3000, qPrintable(QString::number(gap.longestMs())));
    QCOMPARE(m_pPrompt->lWarnings.first(), QStringLiteral("Contest module stopped|The contest module testcw.qml was "
                                                          "stopped: %1.\nThe contest ends; its QSOs stay in the log.")
                                               .arg(why));
    QVERIFY(!window.logBar()->isContestMode());
    settleDeletes();
    QCOMPARE(contestDocks(window).size(), 0);
    // The total must match the count taken before the start, so the forced end neither removes nor
    // adds a QSO.
    QCOMPARE(sqlite(m_stDb, QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO;")), stCount);
    QCOMPARE(sqlite(m_stDb, QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stCall = 'OK1RUN';")),
             QStringLiteral("1"));
    // The program goes on: a contest with a working module starts again.
    QVERIFY(QFile::remove(contestsDir() + QLatin1Char('/') + kModule));
    QVERIFY(QFile::copy(testdirs::testData("/contest/recording.qml"), contestsDir() + QLatin1Char('/') + kModule));
    startContest(window, QStringLiteral("TEST-CW"));
    QTRY_VERIFY(kovatest::contestModuleItem(*window.runningContest()) != nullptr);
    QVERIFY(m_pRecorder->check());
}

// Supplies main() with a QApplication; the moc output follows because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TstMainWindowContest)
#include "tst_mainwindowcontest.moc"

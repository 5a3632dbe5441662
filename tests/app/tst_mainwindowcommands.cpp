// The main window's commands offscreen: the configuration dialog (Save
// takes its settings, the cursor goes to the log bar), the first-run chain
// with the older edition's logs, the dock toggles, the view menu, the
// question before quitting, the status line's 3 s, and the callbook test.

#include "app/mainwindow.h"
#include "config/dlgquorvelconfig.h"
#include "config/scheduler.h"
#include "config/schedulerlst.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "services/searchcallbookdata.h"
#include "tests/common/dialogprompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the dialogs it is given the way a user answers them: notes each
// (with the configuration dialog's page and the import prompt's list),
// types a call into the personal data page and presses Save or Cancel;
// any other dialog is closed without an answer.
class AnsweringPrompt final : public kovatest::DialogPrompt
{
public:
    // Chooses the button runDialog() presses in the configuration dialog: btnSave when true,
    // btnClose when false.
    bool m_bSave = true;
    // Text for the call field. While it is empty, runDialog() leaves the field as the dialog
    // filled it.
    QString m_stCall;
    QStringList m_lstDialogs;
    QList<int> m_lstStartPages;
    QStringList m_lstOffered;
    QStringList m_lstQuestions;
    // The reply question() gives. It starts as false, so a test has to opt in before anything that
    // asks goes ahead.
    bool m_bYes = false;

    bool question(const QString &stTitle, const QString &stText) override
    {
        m_lstQuestions << stTitle + QLatin1Char('|') + stText;
        return m_bYes;
    }
    bool runDialog(QObject *pObject) override
    {
        // Noted before the type is looked at, so the list holds the dialogs in the order they came
        // up, answered or not.
        m_lstDialogs << pObject->objectName();
        if (auto *pConfig = qobject_cast<CDlgQuorvelConfig *>(pObject)) {
            m_lstStartPages << pConfig->currentPage();
            if (!m_stCall.isEmpty()) {
                // The call has to be in the field before the button is pressed, because the press
                // is what takes or drops it.
                auto *pCall = pConfig->findChild<QLineEdit *>(QStringLiteral("lineEditCall"));
                pCall->setText(m_stCall);
            }
            // click() runs the connected slots before it returns, so result() below already holds
            // the outcome although the dialog never had an event loop of its own.
            pConfig->findChild<QPushButton *>(m_bSave ? QStringLiteral("btnSave") : QStringLiteral("btnClose"))
                ->click();
            return pConfig->result() == QDialog::Accepted;
        }
        if (auto *pList = pObject->findChild<QListWidget *>()) {
            for (int i = 0; i < pList->count(); ++i)
                m_lstOffered << QFileInfo(pList->item(i)->text()).fileName();
        }
        // The import prompt ends here as well: its entries are noted, but it is declined, so no
        // test goes on to a real import.
        return false;
    }
};

// Finds the call field on the log bar's normal page. Callers cast it to QWidget, since QCOMPARE
// wants both sides of one type.
QLineEdit *callEdit(MainWindow &window)
{
    return window.logBar()->dxPage()->findChild<QLineEdit *>(QStringLiteral("edit_Call"));
}

} // namespace

// Qt Test runs these slots in the order they are declared, with init() before each test and before
// each data row. Settings file, registry values and logbook are shared by all of them, while each
// test builds its own window.
class TstMainWindowCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void configDialogTakesItsSettings();
    void cancelledConfigDialog();
    void configDialogOpenedElsewhere();
    void configDialogPutsTheSchedulerListBack();
    void restoreLayoutButtonResetsTheLayout();
    void firstRunChain_data();
    void firstRunChain();
    void dockToggles();
    void viewMenu();
    void quitAsksFirst();
    void statusLineForThreeSeconds();
    void callbookTest();

private:
    static void setOwnCall(const QString &stCall) { Settings().setValue(QStringLiteral("Personal data/call"), stCall); }
    QTemporaryDir m_dir;
};

// The settings go to a temporary file before the logbook is opened and before a window exists. If
// a check fails here, Qt Test skips all the tests.
void TstMainWindowCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QVERIFY(CDBQuorvel::instance()->open());
}

// Undoes what an earlier test stored: a saved configuration dialog leaves its call behind, and the
// first-run rows leave a folder. With "0" and no folder the windows start without the first-run
// chain.
void TstMainWindowCommands::init()
{
    setOwnCall(QStringLiteral("DL1TST"));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("FirstInstallation"), QStringLiteral("0"));
    InstallRegistry::setValue(QStringLiteral("Kova-3.2"), QStringLiteral("UserData"), QString());
}

void TstMainWindowCommands::configDialogTakesItsSettings()
{
    // The prompt is never handed to the window, so it has to be alive before the window is built.
    // Declared first, it is also destroyed last and can still answer while the window goes down.
    AnsweringPrompt prompt;
    prompt.m_stCall = QStringLiteral("ok1new");
    MainWindow window;
    window.logBarDock()->show();
    // focusWidget() is null as long as no window of the application is active, so the focus check
    // at the end needs this wait.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.slotShowConfigDialog();
    QCOMPARE(prompt.m_lstDialogs, QStringList {"dlgQuorvelConfig"});
    QCOMPARE(prompt.m_lstStartPages, QList<int> {0});
    // The personal data announced on Save became the window's.
    QCOMPARE(window.myCall(), QStringLiteral("OK1NEW"));
    // Polled, since the focus may arrive in a later turn of the event loop than the one that
    // closed the dialog.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(callEdit(window)));
}

void TstMainWindowCommands::cancelledConfigDialog()
{
    AnsweringPrompt prompt;
    prompt.m_bSave = false;
    // Typed as in the Save test, so the unchanged DL1TST below shows that Cancel drops an edit and
    // not merely that nothing was edited.
    prompt.m_stCall = QStringLiteral("OK1NEW");
    MainWindow window;
    window.logBarDock()->show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.slotShowConfigDialog();
    QCOMPARE(window.myCall(), QStringLiteral("DL1TST"));
    // The cursor goes to the log bar in any case.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(callEdit(window)));
    // The personal data page the same way, but not newly installed: no
    // import is offered whatever the answer.
    window.slotShowPersonalDataDialog();
    // Gives a queued import prompt its chance to appear. Without this turn of the event loop its
    // absence from the list below would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(prompt.m_lstDialogs, (QStringList {"dlgQuorvelConfig", "dlgQuorvelConfig"}));
    // Page 0 is where the plain dialog opens, page 1 is the personal data page.
    QCOMPARE(prompt.m_lstStartPages, (QList<int> {0, 1}));
}

// A dialog another window builds (a font editor's way to the text colours)
// is seeded and heard like the main window's own.
void TstMainWindowCommands::configDialogOpenedElsewhere()
{
    AnsweringPrompt prompt;
    MainWindow window;
    // A second top-level window as the dialog's parent: the dialog is a grandchild of the main
    // window and is not created by one of its slots.
    QWidget other(&window, Qt::Window);
    CDlgQuorvelConfig dialog(&other, CDlgQuorvelConfig::AboutPage);
    auto *pPort = dialog.findChild<QSpinBox *>(QStringLiteral("spinUdpPort"));
    QVERIFY(pPort);
    QCOMPARE(pPort->value(), window.generalSettings().m_iPortUDPServer);
    // Any value other than the seeded one would do. The offset keeps the comparison after Save
    // from passing with the old port.
    pPort->setValue(window.generalSettings().m_iPortUDPServer + 7);
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditCall"))->setText(QStringLiteral("OK1ELS"));
    dialog.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(window.generalSettings().m_iPortUDPServer, pPort->value());
    QCOMPARE(window.myCall(), QStringLiteral("OK1ELS"));
}

// The Scheduler page edits a copy of the running scheduler's list; Save
// hands it back, Cancel does not.
void TstMainWindowCommands::configDialogPutsTheSchedulerListBack()
{
    AnsweringPrompt prompt;
    MainWindow window;
    Scheduler *pScheduler = window.schedulerThread();
    QVERIFY(pScheduler);
    // Taken from the running scheduler instead of being fixed, as its start list may change. At
    // least one task is needed, since row 0 is deleted below.
    const int nTasks = pScheduler->tasks().size();
    QVERIFY(nTasks >= 1);
    // Cancel has to come first, because it leaves the list whole for the second round. With 5
    // tasks the scheduler holds 5 after Cancel and 4 after Save; the other way round the second
    // dialog would open with 4 and fail the size check.
    for (bool bSave : {false, true}) {
        CDlgQuorvelConfig dialog(&window, CDlgQuorvelConfig::SchedulerPage);
        auto *pPage = qobject_cast<CSchedulerLst *>(dialog.page(CDlgQuorvelConfig::SchedulerPage));
        QVERIFY(pPage);
        QCOMPARE(pPage->tasks().size(), nTasks);
        auto *pTable = pPage->findChild<QTableView *>(QStringLiteral("tableWidget"));
        QVERIFY(pTable);
        // onDelete() takes no argument, so the row to delete is made the current one first.
        pTable->setCurrentIndex(pTable->model()->index(0, 0));
        pPage->onDelete();
        QCOMPARE(pPage->tasks().size(), nTasks - 1);
        dialog.findChild<QPushButton *>(bSave ? QStringLiteral("btnSave") : QStringLiteral("btnClose"))->click();
        QCOMPARE(pScheduler->tasks().size(), bSave ? nTasks - 1 : nTasks);
    }
}

// "Restore layout" on the general settings page: the main window reads the
// default layout file ("panels.ini" of the user data folder) into its ini
// group and restores itself from it.
void TstMainWindowCommands::restoreLayoutButtonResetsTheLayout()
{
    AnsweringPrompt prompt;
    MainWindow window;
    // These bytes are no real geometry or state. Qt's restore functions refuse data without their
    // own header, so the window keeps its arrangement while the settings can still be compared
    // byte for byte.
    const QByteArray baGeometry("kova-test-geometry");
    const QByteArray baState("kova-test-state");
    {
        // The block ends the QSettings object, whose destructor writes the file. The button's
        // handler reads it from disk afterwards.
        QSettings file(QDir(userDataDir()).filePath(QStringLiteral("panels.ini")), QSettings::IniFormat);
        file.setValue(QStringLiteral("Panels/geometry"), baGeometry);
        file.setValue(QStringLiteral("Panels/state"), baState);
    }
    // Makes sure the values are not there beforehand, as the comparison after the click would then
    // pass without anything having been read.
    QVERIFY(Settings().value(QStringLiteral("Panels/geometry")).toByteArray() != baGeometry);
    CDlgQuorvelConfig dialog(&window, CDlgQuorvelConfig::SettingsPage);
    auto *pRestore = dialog.findChild<QPushButton *>(QStringLiteral("btnRestoreLayout"));
    QVERIFY(pRestore);
    pRestore->click();
    QCOMPARE(Settings().value(QStringLiteral("Panels/geometry")).toByteArray(), baGeometry);
    QCOMPARE(Settings().value(QStringLiteral("Panels/state")).toByteArray(), baState);
    // The folder is shared with the tests that follow, which must not find this default layout.
    QFile::remove(QDir(userDataDir()).filePath(QStringLiteral("panels.ini")));
}

// Each row varies one condition of the chain: the first-start flag, the registered folder, or the
// presence of log files. The file notes.txt stands among the logs to show that other files are not
// offered.
void TstMainWindowCommands::firstRunChain_data()
{
    QTest::addColumn<QString>("firstInstallation");
    QTest::addColumn<bool>("folder"); // the older edition's folder is registered
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QStringList>("offered");
    const QStringList logs {"2019.log", "main.log", "notes.txt"};
    QTest::newRow("first start, two logs") << "1" << true << logs << QStringList {"dlgQuorvelConfig", "ImportKova32Dlg"}
                                           << QStringList {"2019", "main"}; // listed by base name
    QTest::newRow("not new") << "0" << true << logs << QStringList() << QStringList();
    QTest::newRow("no folder") << "1" << false << logs << QStringList {"dlgQuorvelConfig"} << QStringList();
    QTest::newRow("no logs") << "1" << true << QStringList {"notes.txt"} << QStringList {"dlgQuorvelConfig"}
                             << QStringList();
}

void TstMainWindowCommands::firstRunChain()
{
    QFETCH(QString, firstInstallation);
    QFETCH(bool, folder);
    QFETCH(QStringList, files);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, offered);
    // Declared before the window, so the folder and its files are still there while the import
    // prompt is built from them.
    QTemporaryDir old;
    for (const QString &stName : files) {
        QFile f(old.filePath(stName));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    InstallRegistry::setValue(QStringLiteral("Kova-3.2"), QStringLiteral("UserData"), folder ? old.path() : QString());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("FirstInstallation"), firstInstallation);
    AnsweringPrompt prompt;
    MainWindow window;
    QCOMPARE(prompt.m_lstDialogs, QStringList()); // both prompts are queued
    // The wait also runs the event loop, which is what lets the queued prompts come up. The extra
    // turn after it catches a prompt queued by the first one.
    QTRY_COMPARE(window.isFirstInstallation(), false);
    QCoreApplication::processEvents();
    QCOMPARE(prompt.m_lstDialogs, dialogs);
    if (!dialogs.isEmpty())
        QCOMPARE(prompt.m_lstStartPages, QList<int> {1}); // at "Personal data"
    QStringList lstOffered = prompt.m_lstOffered;
    // The order of the offered logs is left open; sorting makes the comparison independent of how
    // the folder was listed.
    lstOffered.sort();
    QCOMPARE(lstOffered, offered);
    // Holds for all rows: once the chain is through, the next start no longer counts as the first.
    QCOMPARE(InstallRegistry::value(QStringLiteral("Kova4"), QStringLiteral("FirstInstallation")), QString("0"));
}

void TstMainWindowCommands::dockToggles()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    // findChild() compares names case-sensitively, hence the mixed spelling. Each dock is toggled
    // twice and measured against its own starting state, so a hidden one goes hidden, shown,
    // hidden, and a shown one the reverse.
    for (const char *pszDock : {"dockDxClusterDlg", "DockEarthView", "dockQsoStatisticBar"}) {
        auto *pDock = window.findChild<QDockWidget *>(QLatin1String(pszDock));
        QVERIFY2(pDock, pszDock);
        const bool bVisible = pDock->isVisible();
        const QString stDock = QLatin1String(pszDock);
        auto toggle = [&window, &stDock] {
            if (stDock == QLatin1String("dockDxClusterDlg"))
                window.slotShowDXCluster();
            else if (stDock == QLatin1String("DockEarthView"))
                window.slotShowEarhMap();
            else
                window.slotQSOStatistics();
        };
        toggle();
        QCOMPARE(pDock->isVisible(), !bVisible);
        toggle();
        QCOMPARE(pDock->isVisible(), bVisible);
    }
}

void TstMainWindowCommands::viewMenu()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    window.slotView();
    auto *pMenu = window.findChild<QMenu *>(QStringLiteral("viewMenu"));
    QVERIFY(pMenu);
    // slotView() returns while the menu is still to be shown, so its visibility is waited for.
    QTRY_VERIFY(pMenu->isVisible());
    QStringList lstTexts;
    for (QAction *pAction : pMenu->actions())
        lstTexts << pAction->text();
    QVERIFY2(lstTexts.contains(QStringLiteral("Earth map")), qPrintable(lstTexts.join(',')));
    pMenu->close();
    // Closing must also remove the menu object, or menus would pile up under the window with each
    // call. The poll leaves room for a deferred delete.
    QTRY_VERIFY(!window.findChild<QMenu *>(QStringLiteral("viewMenu")));
}

void TstMainWindowCommands::quitAsksFirst()
{
    AnsweringPrompt prompt;
    MainWindow window;
    QVERIFY(window.isVisible());
    // The first answer is No, from the prompt's default, and the window must stay. The question
    // list is compared before the second call, which asks again and would add an entry.
    window.slotOnExit(false);
    QCOMPARE(prompt.m_lstQuestions, QStringList {"Quit|Do you want close Kova?"});
    QVERIFY(window.isVisible());
    prompt.m_bYes = true;
    window.slotOnExit(false);
    QVERIFY(!window.isVisible());
}

void TstMainWindowCommands::statusLineForThreeSeconds()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    window.statusMessage(QStringLiteral("Audio history saved!"));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Audio history saved!"));
    // The message must still stand after 2.5 s and be gone within a further 1.5 s. The 3 s
    // therefore have about 0.5 s of margin below and 1 s above for a slow machine.
    QTest::qWait(2500);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Audio history saved!"));
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), QString(), 1500);
}

void TstMainWindowCommands::callbookTest()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    QVERIFY(window.callBookData());
    QCOMPARE(window.lookupCallbook(QStringLiteral("K1ABC")), QString());
    // Deleted behind the window's back: the lookup must notice that the object is gone and answer
    // with a text instead of using it. The empty result before means there was no complaint.
    delete window.callBookData();
    QCOMPARE(window.lookupCallbook(QStringLiteral("K1ABC")), QStringLiteral("Callbook is not initialized"));
}

// The macro supplies main() with the QApplication the widgets need. As the Q_OBJECT class stands
// in a .cpp file, its moc output is included after it.
QTEST_MAIN(TstMainWindowCommands)
#include "tst_mainwindowcommands.moc"

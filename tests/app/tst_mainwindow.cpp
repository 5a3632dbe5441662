// The main window's construction and teardown around the sound device
// registry: PortAudio is initialised before the registry is built and
// terminated after it is deleted, and a PortAudio that does not initialise
// neither stops the registry nor gets a terminate it must not get.

#include "app/mainwindow.h"
#include "app/statusbar/mainstatusbar.h"
#include "app/statusbar/statuspanetime.h"
#include "app/widgets/progressdlg.h"
#include "cluster/kovdxdatacontainer.h"
#include "config/settings.h"
#include "country/earthscene.h"
#include "country/earthview.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "modehost/portaudiosession.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "services/extentionpackage.h"
#include "spectrum/spectrumwidget.h"
#include "tests/common/dialogprompt.h"
#include "tests/logbook/logtesthelpers.h"
#include "textviews/rxview.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// What the replaced PortAudio calls saw, in call order.
QStringList g_lstEvents;
// Read when the window's constructor initialises PortAudio, so a test has to set it before it
// builds the window.
PaError g_initResult = paNoError;

// Looks at the global pointer at the moment of the call, which turns each recorded event into a
// statement about order: "initialize, no registry" means PortAudio came up before the registry was
// built, "terminate, no registry" that it went down after the registry was deleted.
QString registryState()
{
    return g_pSoundDevices ? QStringLiteral("registry") : QStringLiteral("no registry");
}

PaError recordInitialize()
{
    g_lstEvents << QStringLiteral("initialize, ") + registryState();
    return g_initResult;
}

PaError recordTerminate()
{
    g_lstEvents << QStringLiteral("terminate, ") + registryState();
    return paNoError;
}

// Handed to PortAudioSession by address, so it has to outlive the tests that use it; at namespace
// scope it does.
const PortAudioSession::Calls kRecording = {&recordInitialize, &recordTerminate};

// The window's info lines while a test runs.
QStringList g_lstInfo;
// A message handler is a plain function and can carry no state, hence the global list. While it is
// installed it replaces the test library's own handler: warnings and debug lines are dropped,
// neither printed nor matched against expected messages.
void recordInfo(QtMsgType type, const QMessageLogContext &, const QString &st)
{
    if (type == QtInfoMsg)
        g_lstInfo << st;
}

// The bar of every progress dialog as it closes.
struct SClosedBar
{
    // The value and maximum stay at -1 when a dialog has no bar named "progressBar", so a check on
    // the maximum can tell a missing bar from a finished one.
    int iValue = -1;
    int iMaximum = -1;
    // Kept for comparing addresses; the tests do not dereference it.
    QObject *pParent = nullptr;
};

// Meant to be installed on the application object, where it sees the events of every object in the
// GUI thread before the receiver does. It therefore needs no pointer to a dialog that exists just
// for the length of a scan.
class ProgressWatcher : public QObject
{
public:
    QList<SClosedBar> closed;

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        // At the close event the dialog and its children still exist, so the bar can be read; once
        // the scan has returned it would be too late. The class is matched by its meta-object
        // name.
        if (pEvent->type() == QEvent::Close && pObject->inherits("CProgressDlg")) {
            const auto *pBar = pObject->findChild<QProgressBar *>(QStringLiteral("progressBar"));
            closed << SClosedBar {pBar ? pBar->value() : -1, pBar ? pBar->maximum() : -1, pObject->parent()};
        }
        // Returning false passes the event on, so the dialog closes as it would without the
        // watcher.
        return false;
    }
};

// Presses Save in every dialog it is given (the dialog's own button).
class SavingPrompt final : public kovatest::DialogPrompt
{
public:
    QStringList m_lstDialogs;
    // Returns whether the dialog ended accepted. A dialog without a Save button counts as not
    // accepted, yet its name is in the list by then.
    bool runDialog(QObject *pObject) override
    {
        m_lstDialogs << pObject->objectName();
        auto *pBox = pObject->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // Two kinds of dialog are covered: one with a standard button box, and one with a plain
        // button named "btnSave".
        QPushButton *pSave =
            pBox ? pBox->button(QDialogButtonBox::Save) : pObject->findChild<QPushButton *>(QStringLiteral("btnSave"));
        if (!pSave)
            return false;
        // The click runs the connected slots before it returns, so a dialog that accepts in its
        // slot has its result set by the next line.
        pSave->click();
        return qobject_cast<QDialog *>(pObject)->result() == QDialog::Accepted;
    }
};

// Builds a stand-alone dock around an empty widget. Ownership runs from the window to the dock to
// the content, so callers delete nothing. The object names matter: saved layouts find a dock by
// its name, and the teardown test has its receive docks recognised although their content is a
// plain QWidget.
QDockWidget *addDock(MainWindow &window, const QString &stName, const QString &stContent)
{
    auto *pDock = new QDockWidget(stName, &window);
    pDock->setObjectName(stName);
    auto *pContent = new QWidget(pDock);
    pContent->setObjectName(stContent);
    pDock->setWidget(pContent);
    window.addDockWidget(Qt::LeftDockWidgetArea, pDock);
    return pDock;
}
} // namespace

// Nearly every test builds its own MainWindow, but the state around it is shared: the settings
// file, the installation registry, the CDBQuorvel instance and the recorded lists. A test that
// changes the own call or leaves a file where the next window looks has to put things back before
// it ends.
class TstMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // The test library runs init() and cleanup() around every test function, and around each row
    // of a data-driven one.
    void init();
    void cleanup();
    void portAudioAroundTheRegistry_data();
    void portAudioAroundTheRegistry();
    void receiveDocksGoFirst();
    void logScansShowTheProgressDialog();
    void personalDataPageAtFirstStart_data();
    void personalDataPageAtFirstStart();
    void acceptedPageGivesTheOwnCall();
    void statusBarAndClock();
    void updateScriptsRunOnlyWhenVerified();
    void layoutCommands();
    void sharedQsoQueries();
    void receiveWindowInItsDock();
    void earthMapDock();
    void olderEditionLogsAtFirstInstallation_data();
    void olderEditionLogsAtFirstInstallation();
    void settingsViewerCommand();

private:
    static void setOwnCall(const QString &stCall);
    // Holds the settings file and the logbook files of the tests; the folder is removed when the
    // test object goes, after the last test.
    QTemporaryDir m_dir;
};

void TstMainWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to come before setOwnCall(), which writes through a default Settings object and would
    // otherwise reach another file.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    setOwnCall(QStringLiteral("DL1TST")); // no personal data prompt unless a test asks
}

void TstMainWindow::setOwnCall(const QString &stCall)
{
    Settings settings;
    settings.beginGroup(PersonalData::groupName());
    settings.setValue(QStringLiteral("call"), stCall);
    settings.endGroup();
}

void TstMainWindow::init()
{
    g_lstEvents.clear();
    // Installed before a test can build a window, so that no test starts the real PortAudio.
    PortAudioSession::setCalls(&kRecording);
}

void TstMainWindow::cleanup()
{
    PortAudioSession::setCalls(nullptr);
}

void TstMainWindow::portAudioAroundTheRegistry_data()
{
    QTest::addColumn<int>("initResult");
    QTest::addColumn<QStringList>("events");
    // The casts to int matter: a data column accepts just its declared type, and the PortAudio
    // codes are enumerators. "no registry" stands in both events for different reasons, first
    // because it is not built yet, then because it is already deleted.
    QTest::newRow("initialised") << int(paNoError) << QStringList {"initialize, no registry", "terminate, no registry"};
    // A failed initialisation is not matched by a terminate.
    QTest::newRow("initialise fails") << int(paInternalError) << QStringList {"initialize, no registry"};
}

void TstMainWindow::portAudioAroundTheRegistry()
{
    QFETCH(int, initResult);
    QFETCH(QStringList, events);
    g_initResult = PaError(initResult);
    // An expected message that does not arrive fails the test, so this also checks that the
    // failure is reported. -9986 is the value of paInternalError.
    if (initResult != paNoError)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Pa_Initialize failed \\(-9986\\): "));
    {
        // The inner block ends the window's life at a known point: inside it just the
        // initialisation may have been recorded, after it the whole list is compared.
        MainWindow window;
        QCOMPARE(g_lstEvents, QStringList {"initialize, no registry"});
        // The registry is built whether or not PortAudio came up: no sound
        // path needs it.
        QVERIFY(g_pSoundDevices);
    }
    // The pointer has to be reset as well as the object deleted, because registryState() and this
    // check go by the pointer.
    QVERIFY(!g_pSoundDevices);
    QCOMPARE(g_lstEvents, events);
}

void TstMainWindow::receiveDocksGoFirst()
{
    g_lstInfo.clear();
    // On the heap, so that the message handler can be put in place exactly around the destructor
    // and nothing from the construction gets into the list.
    auto *pWindow = new MainWindow;
    // A dock of another kind comes first among the children, yet the
    // receive windows are taken out before it, one by one.
    QDockWidget *pOther = addDock(*pWindow, "LogBarDock", "logBar");
    for (int i = 0; i < 3; ++i)
        addDock(*pWindow, "RxViewDock", "rxView");
    // The signal is sent from the dock's own destructor, so this line lands among the window's
    // messages at the place where the dock really goes.
    QObject::connect(pOther, &QObject::destroyed, [] { g_lstInfo << "other dock deleted"; });
    const QtMessageHandler previous = qInstallMessageHandler(recordInfo);
    delete pWindow;
    qInstallMessageHandler(previous);

    // The complete sequence, compared line for line: a new, missing or moved message in the
    // destructor fails the test and has to be entered here. Each of the three receive docks adds a
    // pair of lines, removal and then deletion.
    QStringList expected = {"MainWindow::~MainWindow()", "MainWindow::~MainWindow() - delete m_pManagerSS ...",
                            "MainWindow::~MainWindow() - killTimer(m_tmID) ...",
                            "MainWindow::~MainWindow() - delete scheduler ..."};
    for (int i = 0; i < 3; ++i)
        expected << "MainWindow::~MainWindow() - removeDockWidget(dw) RxViewDock..."
                 << "MainWindow::~MainWindow() - delete dw ...";
    // The remaining docks go before the call book data and the sound registry. The last two lines
    // follow "Done!" because those objects are destroyed after the body of the window's destructor
    // has ended.
    expected << "other dock deleted"
             << "MainWindow::~MainWindow() - delete pCallBookData ..."
             << "MainWindow::~MainWindow() - delete g_pSoundDevices ..."
             << "MainWindow::~MainWindow() - delete statusPaneTime ..."
             << "MainWindow::~MainWindow() - delete statusPaneDate ..."
             << "MainWindow::~MainWindow() - Pa_Terminate() ..."
             << "MainWindow::~MainWindow() - Done!"
             << "CGlobalSettings::~CGlobalSettings()"
             << "CUdpService::~CUdpService()";
    // The fixed panels' docks (and the macro bar in one of them) each write
    // their own line as they go with the remaining docks; they are not the
    // subject here.
    QStringList ownLines;
    // Counted rather than dropped, so the test still notices a macro bar that is not deleted, or a
    // second one.
    int iMacroBarLines = 0;
    for (const QString &stLine : qAsConst(g_lstInfo)) {
        if (stLine == QLatin1String("ControlBarEx::~ControlBarEx()"))
            ++iMacroBarLines;
        else if (!stLine.startsWith(QLatin1String("CKovDockWidget::~CKovDockWidget():")))
            ownLines << stLine;
    }
    QCOMPARE(ownLines, expected);
    QCOMPARE(iMacroBarLines, 1);
}

void TstMainWindow::logScansShowTheProgressDialog()
{
    using namespace logtest;
    TempLog log;
    QVERIFY(log.open());
    const int kCalls = 2000;
    {
        QSqlDatabase db = QSqlDatabase::database();
        // All inserts share one transaction, which spares a commit for each of the 2000 records.
        QVERIFY(db.transaction());
        const QDateTime t = utc("2024-03-01T10:00:00");
        CLogDb logDb;
        for (int i = 0; i < kCalls; ++i) {
            // Call and time both differ from record to record, so none is taken for a duplicate: i
            // = 0 gives DL0KV at 10:00, i = 1 gives DL1KV at 10:01, and i = 1999 gives DL1999KV at
            // 19:19 the next day.
            QsoData q = makeQso(QStringLiteral("DL%1KV").arg(i), t.addSecs(60 * i));
            QVERIFY(logDb.insertQsoIfNew(q));
        }
        QVERIFY(db.commit());
    }
    ProgressWatcher watcher;
    qApp->installEventFilter(&watcher);
    {
        MainWindow window;
        CLogDb scan;
        QVERIFY2(scan.runVerifyCallsTask(), qPrintable(scan.lastError()));
        // The scan runs to its end inside the call, so its dialog has already closed here, and
        // there was exactly one.
        QCOMPARE(watcher.closed.size(), 1);
        QCOMPARE(watcher.closed.first().pParent, &window);
        // Without this check the next one would also pass for a dialog with no bar, where both
        // numbers are -1.
        QVERIFY(watcher.closed.first().iMaximum > 0);
        QCOMPARE(watcher.closed.first().iValue, watcher.closed.first().iMaximum);
    }
    // Without the window a scan shows no dialog.
    watcher.closed.clear();
    CLogDb scan;
    QVERIFY(scan.runVerifyCallsTask());
    QCOMPARE(watcher.closed.size(), 0);
    qApp->removeEventFilter(&watcher);
}

// The page is expected when the mark is "1" or the call is empty. With the mark "1" even a stored
// call such as K1ABC does not prevent it; with "0" and a call nothing opens.
void TstMainWindow::personalDataPageAtFirstStart_data()
{
    QTest::addColumn<QString>("firstInstallation");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("prompts");
    QTest::newRow("first start, no call") << "1"
                                          << "" << 1;
    QTest::newRow("first start, a call") << "1"
                                         << "K1ABC" << 1;
    QTest::newRow("no call") << "0"
                             << "" << 1;
    QTest::newRow("missing mark, no call") << ""
                                           << "" << 1;
    QTest::newRow("a call") << "0"
                            << "K1ABC" << 0;
}

void TstMainWindow::personalDataPageAtFirstStart()
{
    QFETCH(QString, firstInstallation);
    QFETCH(QString, call);
    QFETCH(int, prompts);
    // Mark and call have to be stored before the window is built, since both are looked at for a
    // decision that falls at its start.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("FirstInstallation"), firstInstallation);
    setOwnCall(call);
    ScriptedUserPrompt prompt;
    {
        MainWindow window;
        // Queued: nothing has opened while the window was being built.
        QCOMPARE(prompt.count("dialog"), 0);
        // Runs the queued call that opens the page; the scripted prompt answers it, so nothing
        // waits for a user.
        QCoreApplication::processEvents();
        QCOMPARE(prompt.count("dialog"), prompts);
        if (prompts)
            QCOMPARE(prompt.m_lEntries.last().stTitle, QStringLiteral("dlgQuorvelConfig"));
        QTRY_COMPARE(window.isFirstInstallation(), false); // ended after the page (queued), or never set
        // The cast gives both pointers the same type; for a class with several bases the address
        // of the base part can differ from that of the window.
        QCOMPARE(CMainServices::instance(), static_cast<CMainServices *>(&window));
        QCOMPARE(CMainServices::instance()->myCall(), call);
    }
    QCOMPARE(CMainServices::instance(), nullptr);
    // Holds for every row: "1" has been taken back, and the missing mark has been written as "0"
    // too.
    QCOMPARE(InstallRegistry::value(QStringLiteral("Kova4"), QStringLiteral("FirstInstallation")), QString("0"));
    setOwnCall(QStringLiteral("DL1TST"));
}

void TstMainWindow::acceptedPageGivesTheOwnCall()
{
    // In lower case on purpose, so that the change made by accepting the page can be seen.
    setOwnCall(QStringLiteral("dl1abc"));
    // Save pressed in the configuration dialog.
    SavingPrompt prompt;
    MainWindow window;
    QCOMPARE(window.myCall(), QStringLiteral("dl1abc"));
    // Called directly instead of through the event loop: the dialog has been saved and closed when
    // this returns.
    window.slotShowPersonalDataDialog();
    QCOMPARE(prompt.m_lstDialogs, QStringList {"dlgQuorvelConfig"});
    // The page's accept upper-cases the call and sets the report.
    QCOMPARE(window.myCall(), QStringLiteral("DL1ABC"));
    QCOMPARE(window.personalData().rst, QStringLiteral("599"));
    setOwnCall(QStringLiteral("DL1TST"));
}

void TstMainWindow::statusBarAndClock()
{
    g_lstInfo.clear();
    auto *pWindow = new MainWindow;
    CMainStatusBar *pBar = pWindow->mainStatusBar();
    QVERIFY(pBar);
    // QMainWindow makes a plain status bar on demand if none was set, so this shows that the
    // window's own bar is the one in place.
    QCOMPARE(pWindow->statusBar(), static_cast<QStatusBar *>(pBar));
    QCOMPARE(pBar->objectName(), QStringLiteral("MainStatusBar"));
    auto *pClock = pBar->findChild<StatusPaneTime *>();
    QVERIFY(pClock);
    // No event loop has run yet, so the pane must get its first text during construction and not
    // from a timer.
    QVERIFY(!pClock->text().isEmpty());
    QVERIFY(pWindow->udpService());
    QVERIFY(pWindow->callBookData());
    const QtMessageHandler previous = qInstallMessageHandler(recordInfo);
    delete pWindow;
    qInstallMessageHandler(previous);
    const QStringList expected = {"MainWindow::~MainWindow() - delete pCallBookData ...",
                                  "MainWindow::~MainWindow() - delete g_pSoundDevices ...",
                                  "MainWindow::~MainWindow() - delete statusPaneTime ...",
                                  "MainWindow::~MainWindow() - delete statusPaneDate ...",
                                  "MainWindow::~MainWindow() - Pa_Terminate() ..."};
    // Each search starts just behind the previous hit, so the lines must come in this order while
    // others may stand between them. With a hit at index 4 the next search begins at 5.
    int iFrom = 0;
    for (const QString &st : expected) {
        const int i = g_lstInfo.indexOf(st, iFrom);
        QVERIFY2(i >= 0, qPrintable("missing in order: " + st));
        iFrom = i + 1;
    }
}

void TstMainWindow::updateScriptsRunOnlyWhenVerified()
{
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("updates"))));
    // The folder is made first because opening a database file creates the file but not its
    // directory.
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("updates/quorvel.db3"))));
    QVERIFY(QDir().mkpath(dataDir()));
    const QString stScript = QDir(dataDir()).filePath(QStringLiteral("fix.sql_upd"));
    const QString stVerified = QDir(dataDir()).filePath(QStringLiteral("good.sql_upd"));
    for (const auto &file : {qMakePair(stScript, QByteArray("DROP TABLE tbl_logQSO;")),
                             qMakePair(stVerified, QByteArray("CREATE TABLE tbl_k(a);INSERT INTO tbl_k VALUES(5);"))}) {
        // Closed at the end of each pass, so both scripts are completely on disk before the hash
        // of one is taken.
        QFile f(file.first);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.second);
    }
    // What the add-on dialog records after a verified download.
    QVERIFY(CDBQuorvel::instance()->beginGroup(CExtentionPackage::verifiedGroup()));
    // The entry goes by the bare file name and holds the hash of the file's bytes. The other
    // script gets no entry, and that is all that sets the two apart.
    CDBQuorvel::instance()->setValue(QStringLiteral("good.sql_upd"), CExtentionPackage::fileSha256(stVerified));
    CDBQuorvel::instance()->endGroup();

    g_lstInfo.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordInfo);
    {
        MainWindow window;
    }
    qInstallMessageHandler(previous);
    // Exactly one such line, which also shows that the verified script caused none.
    QCOMPARE(g_lstInfo.filter("update script").size(), 1);
    QVERIFY(g_lstInfo.filter("update script").first().contains(stScript));
    QVERIFY(QFile::exists(stScript)); // neither run nor renamed
    QVERIFY(!QFile::exists(QDir(dataDir()).filePath(QStringLiteral("fix.sql"))));
    // The table's survival is the proof that the DROP statement was not carried out.
    QVERIFY(CDBQuorvel::instance()->database().tables().contains(QStringLiteral("tbl_logQSO")));
    // The verified one ran once and is gone, as is the script it became.
    QVERIFY(!QFile::exists(stVerified));
    QVERIFY(!QFile::exists(QDir(dataDir()).filePath(QStringLiteral("good.sql"))));
    QSqlQuery query(CDBQuorvel::instance()->database());
    QVERIFY(query.exec(QStringLiteral("SELECT a FROM tbl_k")) && query.next());
    QCOMPARE(query.value(0).toInt(), 5);
    // This folder is not the test's temporary one; left there, the script would be found by the
    // windows of later tests.
    QFile::remove(stScript);
}

void TstMainWindow::layoutCommands()
{
    ScriptedUserPrompt prompt; // every file dialog cancelled
    QVERIFY(QDir().mkpath(userDataDir()));
    // Layout files are settings files too; the copy lets the end of the test check that the
    // commands left the program's own file selected.
    const QString stIni = g_stSettingsFile;
    MainWindow window;
    QDockWidget *pDock = addDock(window, "LogBarDock", "logBar");
    window.onSaveLayout(QStringLiteral("mw"));
    const QString stFile = QDir(userDataDir()).filePath(QStringLiteral("mw.layout"));
    QVERIFY(QFile::exists(stFile));
    // Moves the dock away from its saved place, since loading could not be told from doing nothing
    // otherwise.
    window.addDockWidget(Qt::RightDockWidgetArea, pDock);
    window.onLoadLayout(QStringLiteral("mw"));
    QCOMPARE(window.dockWidgetArea(pDock), Qt::LeftDockWidgetArea);

    // The status bar's layout menu: load and save ask for the file, reset
    // writes the reset layout (none here) into the program's settings.
    const QList<QAction *> actions = window.mainStatusBar()->layoutMenu()->actions();
    QCOMPARE(actions.size(), 3);
    // The actions are taken by position: load, save, reset. A changed menu order needs changes
    // here and in the entries checked below.
    actions[0]->trigger();
    actions[1]->trigger();
    QCOMPARE(prompt.count(QStringLiteral("open")), 1);
    QCOMPARE(prompt.count(QStringLiteral("save")), 1);
    QCOMPARE(prompt.m_lEntries[0].stTitle, QStringLiteral("Load layout"));
    QCOMPARE(prompt.m_lEntries[1].stTitle, QStringLiteral("Save layout"));
    {
        Settings settings;
        // A marker that the reset must overwrite; with no reset layout present the value becomes
        // empty.
        settings.setValue(QStringLiteral("Panels/state"), QByteArray("before reset"));
    }
    actions[2]->trigger();
    QCOMPARE(Settings().value(QStringLiteral("Panels/state")).toByteArray(), QByteArray());
    QCOMPARE(window.dockWidgetArea(pDock), Qt::LeftDockWidgetArea);
    QCOMPARE(g_stSettingsFile, stIni);
}

void TstMainWindow::earthMapDock()
{
    MainWindow window;
    auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("DockEarthView"));
    QVERIFY(pDock);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Earth map"));
    QCOMPARE(window.dockWidgetArea(pDock), Qt::RightDockWidgetArea);
    EarthView *pMap = window.earthView();
    QVERIFY(pMap);
    // The dock builder puts the content into a scroll area.
    auto *pScroll = qobject_cast<QScrollArea *>(pDock->widget());
    QVERIFY(pScroll);
    // findChild would find the map anywhere below the dock; this pins down that it sits directly
    // in the scroll area.
    QCOMPARE(pScroll->widget(), static_cast<QWidget *>(pMap));

    // New personal data re-centre the map at once.
    QSignalSpy coordinates(pMap, &EarthView::signalSetCoordinates);
    // Starts from the current data, so just the position differs and the signal is due to that.
    PersonalData data = window.personalData();
    data.longitude = 30.3;
    data.latitude = 59.9;
    window.slotPersonalData(data);
    QCOMPARE(coordinates.count(), 1);
    QCOMPARE(pMap->earthScene()->centreLongitude(), 30.3);
    QCOMPARE(pMap->earthScene()->centreLatitude(), 59.9);

    // A spot chosen on the map tunes the station to it, unchanged.
    QSignalSpy tune(&window, &MainWindow::signalDxFqChanged);
    CKovDxData spot;
    spot.m_IDdata = 17;
    spot.m_stCall = QStringLiteral("JA1XYZ");
    // The half checks that the frequency is not rounded on its way, although the member's name
    // suggests an integer.
    spot.m_iFq = 14025.5;
    emit pMap->signalDxSelected(spot);
    QCOMPARE(tune.count(), 1);
    const CKovDxData tuned = tune.at(0).at(0).value<CKovDxData>();
    QCOMPARE(tuned.m_IDdata, 17);
    QCOMPARE(tuned.m_stCall, QStringLiteral("JA1XYZ"));
    QCOMPARE(tuned.m_iFq, 14025.5);
}

void TstMainWindow::olderEditionLogsAtFirstInstallation_data()
{
    QTest::addColumn<QString>("firstInstallation");
    QTest::addColumn<bool>("registered"); // the older edition's folder is in the registry
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("offered");
    const QStringList logs {"2019.backup.log", "main.log", "notes.txt"};
    // An offer takes three things: a first start, a registered folder and at least one log file in
    // it. Each of the other rows takes away one of them.
    QTest::newRow("first start, logs") << "1" << true << logs << true;
    QTest::newRow("first start, no log file") << "1" << true << QStringList {"notes.txt"} << false;
    QTest::newRow("first start, not registered") << "1" << false << logs << false;
    QTest::newRow("not a first start") << "0" << true << logs << false;
}

void TstMainWindow::olderEditionLogsAtFirstInstallation()
{
    QFETCH(QString, firstInstallation);
    QFETCH(bool, registered);
    QFETCH(QStringList, files);
    QFETCH(bool, offered);
    QTemporaryDir oldData;
    QVERIFY(oldData.isValid());
    for (const QString &stName : files) {
        // Opening for writing creates an empty file; the names alone decide here.
        QFile f(oldData.filePath(stName));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Present in every row, so the row with just "notes.txt" would fail if a directory were
    // counted.
    QDir().mkpath(oldData.filePath(QStringLiteral("folder.log"))); // a folder is no log
    InstallRegistry::setValue(QStringLiteral("Kova-3.2"), QStringLiteral("UserData"),
                              registered ? oldData.path() : QString());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("FirstInstallation"), firstInstallation);
    ScriptedUserPrompt prompt;
    {
        MainWindow window;
        // The personal data page, then (queued) the import prompt.
        QTRY_COMPARE(window.isFirstInstallation(), false);
        // The import prompt is queued behind the page, so one more round of events is needed after
        // the first installation has ended.
        QCoreApplication::processEvents();
        QStringList lstDialogs;
        for (const ScriptedUserPrompt::Entry &e : prompt.m_lEntries) {
            if (e.stKind == QLatin1String("dialog"))
                lstDialogs << e.stTitle;
        }
        // Without an offer a first start still shows the personal data page. Otherwise nothing
        // opens, because the own call is set for the whole run.
        const QStringList lstExpected = offered ? QStringList {"dlgQuorvelConfig", "ImportKova32Dlg"}
                                        : firstInstallation == QLatin1String("1") ? QStringList {"dlgQuorvelConfig"}
                                                                                  : QStringList();
        QCOMPARE(lstDialogs, lstExpected);
        // Asked again later in the run, nothing is offered.
        window.slotShowImport32Dialog();
        QCOMPARE(prompt.count(QStringLiteral("dialog")), lstExpected.size());
    }
    // The temporary folder goes with this row, so the registry must not keep pointing to it.
    InstallRegistry::setValue(QStringLiteral("Kova-3.2"), QStringLiteral("UserData"), QString());
}

void TstMainWindow::settingsViewerCommand()
{
    // The program's logbook object, on a file of this test.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("viewer"))));
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("viewer/quorvel.db3"))));
    ScriptedUserPrompt prompt;
    {
        MainWindow window;
        window.slotQuorvelSettings();
        // No events are processed before this, so a queued dialog could not add an entry of its
        // own.
        QCOMPARE(prompt.m_lEntries.size(), 1);
        QCOMPARE(prompt.m_lEntries.first().stKind, QStringLiteral("dialog"));
        QCOMPARE(prompt.m_lEntries.first().stTitle, QStringLiteral("dlgSettingsModel"));
    }
    // The viewer stored its geometry in that logbook as it went.
    QVERIFY(CDBQuorvel::instance()->beginGroup(QStringLiteral("settingsViewDlg")));
    QVERIFY(!CDBQuorvel::instance()->value(QStringLiteral("geomtry")).isEmpty());
    // The logbook object is shared, so an open group would carry over into whatever uses it next.
    CDBQuorvel::instance()->endGroup();
}

QTEST_MAIN(TstMainWindow)
void TstMainWindow::sharedQsoQueries()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    QCOMPARE(window.getQsoStates({}), (QMap<uint, int>()));
    // A call no country takes: -1 under its record id.
    QsoData unknown;
    unknown.uiRecId = 7;
    unknown.stCall = QStringLiteral("0");
    // The record id is the key, so the answer can be matched to its record even for a call without
    // a country.
    QCOMPARE(window.getQsoStates({unknown}), (QMap<uint, int> {{7u, -1}}));

    QsoData grabbed;
    grabbed.stCall = QStringLiteral("K1ABC");
    grabbed.stMyCall = QStringLiteral("DL1TST");
    grabbed.uiFqRx = 14074000;
    grabbed.stMode = QStringLiteral("FT8");
    grabbed.stBand = QStringLiteral("20m");
    window.addQsoSpot(grabbed, 4, 6);
    // The container is a shared instance; the check for one entry relies on no other test having
    // put a spot into it.
    const QList<CKovDxData> spots = CKovDxDataContainer::instance()->getDxDataList(0, 0, 0, false);
    QCOMPARE(spots.size(), 1);
    QCOMPARE(spots.first().m_stCall, QStringLiteral("K1ABC"));
    // The record holds the frequency in Hz and the spot in kHz: 14074000 becomes 14074.0.
    QCOMPARE(spots.first().m_iFq, 14074.0);
    QCOMPARE(spots.first().m_dxQSOState, 4);
    QCOMPARE(spots.first().m_dxQSOSource, 6);
    QCOMPARE(spots.first().spotterCount(), 1);
    // The own call stored in the record becomes the spotter, as if the station had reported the
    // contact itself.
    QCOMPARE(spots.first().spotters().first().m_stCallSpotter, QStringLiteral("DL1TST"));

    // No active receive window: the numbers stay.
    QString st = QStringLiteral("599");
    window.applyCutNumbers(st);
    QCOMPARE(st, QStringLiteral("599"));
    window.statusMessage(QStringLiteral("Audio history saved!"));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Audio history saved!"));
}

void TstMainWindow::receiveWindowInItsDock()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    QDockWidget *pDock = window.createRxView(QString(), true, nullptr);
    QVERIFY(pDock);
    QCOMPARE(pDock->objectName(), QStringLiteral("RxViewDock"));
    QCOMPARE(pDock->windowTitle(), QStringLiteral("RX"));
    QVERIFY(pDock->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window.dockWidgetArea(pDock), Qt::TopDockWidgetArea);
    auto *pView = qobject_cast<CRxView *>(pDock->widget());
    QVERIFY(pView);
    QCOMPARE(pView->objectName(), QStringLiteral("rxView"));
    // No name: the current mode's (no plug-in of that name here).
    QCOMPARE(pView->modeName(), QStringLiteral("BPSK63"));
    // The second argument decides whether closing deletes the dock: true for the first one, false
    // here.
    QDockWidget *pKept = window.createRxView(QStringLiteral("CW"), false, nullptr);
    QVERIFY(!pKept->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(qobject_cast<CRxView *>(pKept->widget())->modeName(), QStringLiteral("CW"));

    // Under a spectrum window: bound to it, titled like the view, and the
    // main window's cluster frequencies reach the spectrum (once, however
    // many views it feeds).
    Settings settings;
    auto *pSpectrum = window.createSpectrumDock(0, &settings)->findChild<SpectrumWidget *>();
    QVERIFY(pSpectrum);
    // A second view on the same spectrum, there to provoke a double connection. If each view
    // connected the cluster signal anew, the call would turn up twice in the list below.
    window.createRxView(QStringLiteral("PSK"), true, pSpectrum);
    QDockWidget *pUnder = window.createRxView(QStringLiteral("CW"), true, pSpectrum);
    auto *pBound = qobject_cast<CRxView *>(pUnder->widget());
    QCOMPARE(pBound->spectrum(), pSpectrum);
    QCOMPARE(pUnder->windowTitle(), pBound->windowTitle());
    QStringList lCluster;
    connect(pSpectrum, &SpectrumWidget::signalDxClusterDataSW, this,
            [&lCluster](CKovDxData &data) { lCluster << data.m_stCall; });
    CKovDxData spot;
    spot.m_stCall = QStringLiteral("K1ABC");
    // Delivered directly, so the list is complete as soon as the signal returns.
    emit window.signalDxFqChanged(spot);
    QCOMPARE(lCluster, QStringList {QStringLiteral("K1ABC")});
    // Both go with the window's teardown.
}

#include "tst_mainwindow.moc"

// The contest engine with its built-in host document: fixture modules of
// each generation loaded from a temporary contests folder into their docks,
// the reload of version-1.00 modules, missing and broken modules, extra
// views, a stop asked from a module's own handler, and the records and
// objects that modules use (versions, exchange records, the method search,
// the query on the logbook, the mode data).

#include "app/hub/managerslotsignal.h"
#include "contest/contestmode.h"
#include "contest/contestqmltypes.h"
#include "contest/dlgconteststat.h"
#include "contest/qmlexchange.h"
#include "contest/qmlsqlquery.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "tests/common/contestfixture.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/testdirs.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using kovatest::makeContestEngine;
using DockServices = kovatest::ContestDockServices;

// Gives null while no module is loaded, which the tests use both to wait for a load and to prove
// that none took place.
QQuickItem *moduleItem(const CContestMode &engine)
{
    return kovatest::contestModuleItem(engine);
}

// Counts the engine's debug messages about finished loads. It depends on the filter rule set in
// initTestCase(): with debug output of kova.contest switched off it would return 0 for every
// module.
int loadsOf(const kovatest::MessageRecorder &recorder, const QString &stModule)
{
    return recorder.texts("kova.contest").filter(QStringLiteral("contest module loaded: ") + stModule).size();
}

} // namespace

// The tests share the contests folder with its fixture modules and one logbook file, both prepared
// once. The message recorder and the dock services are new for each row, so the counts of loads
// and docks start at zero.
class TstContestEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionContext();
    void fixturesLoadIntoTheirDocks_data();
    void fixturesLoadIntoTheirDocks();
    void version1IsReloadedAtOnce();
    void defaultModuleIsNeverReloaded();
    void hostForwardsToTheModule_data();
    void hostForwardsToTheModule();
    void missingModule();
    void brokenModule();
    void moduleRequestsReachNoFileAndNoHost_data();
    void moduleRequestsReachNoFileAndNoHost();
    void clickThatHangsIsStopped();
    void extraViewsAreApart();
    void stopFromTheModulesHandler();
    void userDefinedDataOnlyForCustomContests();

    void versions_data();
    void versions();
    void findMethodObjectPicks();
    void exchangeRecord();
    void exchangeThroughAModule();
    void checkCallData();
    void sqlQueryBeforeAndAfter();
    void sqlFromAModuleReachesTheFile();
    void modeDataUnfilled();

private:
    QTemporaryDir m_dir;
    // Plays the main window's part by providing the docks and listing them. It must exist before
    // an engine is started.
    std::unique_ptr<DockServices> m_pServices;
    // Created before and removed after everything else of a test, so that it also hears what is
    // reported while the test is taken down.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TstContestEngine::initTestCase()
{
    // Qt Quick reads this when it sets up its first window, so it has to be set before any view is
    // made. The software renderer works without graphics hardware.
    qputenv("QT_QUICK_BACKEND", "software");
    // loadsOf() counts debug messages, so debug output must be on for kova.contest. The info
    // messages are switched off.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.info=false\nkova.contest.debug=true"));
    // The imports QMLExchange 1.0 and QmlModeData 1.0 used further down are known to QML only
    // after this registration.
    registerContestQmlTypes();
    QVERIFY(m_dir.isValid());
    // sqlFromAModuleReachesTheFile() later looks into this same file from outside the program.
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("quorvel.db3"))));
    QDir().mkpath(contestsDir());
    const QDir fixtures(testdirs::testData("/contest"));
    for (const QString &stName : fixtures.entryList({QStringLiteral("*.qml")}, QDir::Files)) {
        // QFile::copy() does not overwrite, so a copy left by an earlier run has to be removed
        // first.
        QFile::remove(contestsDir() + QLatin1Char('/') + stName);
        QVERIFY(QFile::copy(fixtures.filePath(stName), contestsDir() + QLatin1Char('/') + stName));
    }
}

void TstContestEngine::init()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pServices = std::make_unique<DockServices>();
}

// The order matters. Objects marked with deleteLater() are destroyed first, then the dock services
// go, and the recorder is asked last, so it has also heard messages from the teardown. After a
// failed test the check is left out, so that the first failure remains the one reported.
void TstContestEngine::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pServices.reset();
    if (!QTest::currentTestFailed())
        m_pRecorder->check();
    m_pRecorder.reset();
}

void TstContestEngine::constructionContext()
{
    // Qt keeps only import folders that exist: the Qt folder gets them.
    const QString stQtFolder = m_dir.filePath(QStringLiteral("qt"));
    for (const char *psz : {"/QtQml", "/QtQuick", "/QtQuick.2"})
        QVERIFY(QDir().mkpath(stQtFolder + QLatin1String(psz)));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("QtPath"), stQtFolder);
    // The folder is looked up again only after the cache is cleared, so the new value has to be
    // written before this call. The comparison below proves that it took effect.
    resetFolderCache();
    QCOMPARE(qtPathDir(), stQtFolder);

    CContestMode engine;
    QCOMPARE(engine.kind(), 0);
    QVERIFY(!engine.view());
    // Modules reach the engine under the name mainwindow, so the property has to be this very
    // engine and not a copy or a wrapper.
    QCOMPARE(engine.qmlEngine()->rootContext()->contextProperty(QStringLiteral("mainwindow")).value<QObject *>(),
             &engine);
    // The import paths are compared as absolute paths, because that is how the engine's list holds
    // them.
    const QString stQt = QDir(qtPathDir()).absolutePath();
    const QStringList lPaths = engine.qmlEngine()->importPathList();
    for (const QString &stSub : {QStringLiteral("/QtQml"), QStringLiteral("/QtQuick"), QStringLiteral("/QtQuick.2")})
        QVERIFY2(lPaths.contains(stQt + stSub), qPrintable(lPaths.join(QLatin1Char(' '))));
    QVERIFY(engine.definition().validBands().isEmpty());
    QVERIFY(engine.definition().validModes().isEmpty());
    // Kind 0 is never started.
    QVERIFY(!engine.startContest());
    QVERIFY(!engine.view());
    // Setting a file name loads nothing. It only fixes the address, which is the file's absolute
    // path in the contests folder written as a file URL.
    engine.setModuleFile(QStringLiteral("v3.qml"));
    QCOMPARE(engine.getNameQML(), QUrl::fromLocalFile(QDir(contestsDir()).absoluteFilePath("v3.qml")).toString());
}

void TstContestEngine::fixturesLoadIntoTheirDocks_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    // Gives six rows, a main contest (kind 1) and an extra view (kind 3) for each version. The
    // first character of the version picks the fixture, so "2.00" uses v2.qml. The title of a main
    // contest has "Contest - " in front, that of an extra view has not.
    for (const char *psz : {"1.00", "2.00", "3.00"}) {
        const QString stVersion = QLatin1String(psz);
        const QString stModule = QStringLiteral("v%1.qml").arg(stVersion.left(1));
        QTest::addRow("%s main", psz) << stModule << stVersion << 1 << QStringLiteral("Contest - Test Cup");
        QTest::addRow("%s extra view", psz) << stModule << stVersion << 3 << QStringLiteral("Test Cup");
    }
}

void TstContestEngine::fixturesLoadIntoTheirDocks()
{
    QFETCH(QString, module);
    QFETCH(QString, version);
    QFETCH(int, kind);
    QFETCH(QString, title);

    std::unique_ptr<CContestMode> pEngine = makeContestEngine(module, version, kind);
    QVERIFY(pEngine->startContest());
    QCOMPARE(m_pServices->docks.size(), 1);
    QDockWidget *pDock = m_pServices->docks.first();
    QCOMPARE(pDock->objectName(), QStringLiteral("dockContestStat"));
    QCOMPARE(pDock->windowTitle(), title);
    QVERIFY(pDock->isFloating());
    // The main contest's result refresh right after the load reloads a
    // version-1.00 module: the load finished at once, then the reload.
    const int nLoads = kind == 1 && version == QLatin1String("1.00") ? 2 : 1;
    // Versions 2.00 and 3.00 finish loading in the event loop, so the count has to be waited for.
    QTRY_COMPARE(loadsOf(*m_pRecorder, module), nLoads);
    QQuickItem *pItem = moduleItem(*pEngine);
    QVERIFY(pItem);
    // The call is counted in the module's own item. After a reload this is a new item whose count
    // began again, so the value is 1 even when the module was loaded twice.
    QCOMPARE(pItem->property("showResultCalls").toInt(), 1);
    QCOMPARE(pItem->parentItem(), pEngine->view()->rootObject());
    QCOMPARE(pEngine->qmlEngine()->rootContext()->contextProperty(QStringLiteral("parentWindow")).value<QObject *>(),
             pEngine->view());
    // An extra view's engine knows its dock. For a main contest dock() stays null although the
    // services did create one, and this difference decides below who removes it.
    if (kind == 3) {
        QCOMPARE(pEngine->dock(), pDock);
        QCOMPARE(pDock->size(), QSize(200, 100));
    } else {
        QVERIFY(!pEngine->dock());
    }
    // No further load comes later.
    QTest::qWait(50);
    QCOMPARE(loadsOf(*m_pRecorder, module), nLoads);

    // Going, the engine leaves nothing of an extra view; the main contest's
    // dock is the main window's to remove.
    QPointer<QQuickView> pView = pEngine->view();
    pEngine.reset();
    // deleteLater() acts only when the event loop handles it. Sending the deferred deletions by
    // hand makes the result visible at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pView);
    // The list holds guarded pointers. For kind 3 the dock must be gone with its engine; for kind
    // 1 it must still be there.
    QCOMPARE(m_pServices->docks.first().isNull(), kind == 3);
}

void TstContestEngine::version1IsReloadedAtOnce()
{
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("v1.qml"), QStringLiteral("1.00"), 1);
    QVERIFY(pEngine->startContest());
    // The result refresh after the load finished the load at once and
    // reloaded the module synchronously: both are done before any event
    // ran, and no view state was handed over (there was none yet).
    QQuickItem *pItem = moduleItem(*pEngine);
    QVERIFY(pItem);
    QCOMPARE(loadsOf(*m_pRecorder, QStringLiteral("v1.qml")), 2);
    QCOMPARE(pItem->property("showResultCalls").toInt(), 1);
    // The module was replaced during its start, before it had any state worth keeping, so setState
    // was not called on the new item.
    QCOMPARE(pItem->property("setStateCalls").toInt(), 0);
    QTest::qWait(50);
    QCOMPARE(loadsOf(*m_pRecorder, QStringLiteral("v1.qml")), 2);

    // A later refresh keeps the view state through getState and setState.
    pItem->setProperty("state1", QStringLiteral("page 2"));
    emit pEngine->signalShowResults();
    QCOMPARE(loadsOf(*m_pRecorder, QStringLiteral("v1.qml")), 3);
    // The reload has replaced the item, so the earlier pointer must not be used again and the new
    // item is fetched.
    pItem = moduleItem(*pEngine);
    QVERIFY(pItem);
    QCOMPARE(pItem->property("setStateCalls").toInt(), 1);
    // The text was set as "page 2". The "kept:" in front shows that it went through the module's
    // own functions and was not merely left over in the same item.
    QCOMPARE(pItem->property("state1").toString(), QStringLiteral("kept:page 2"));

    // Other versions load asynchronously and are not refreshed.
    std::unique_ptr<CContestMode> pOther = makeContestEngine(QStringLiteral("v2.qml"), QStringLiteral("2.00"), 1);
    QVERIFY(pOther->startContest());
    // Right after the start nothing is there yet, which tells the asynchronous load from the
    // immediate one of version 1.00.
    QVERIFY(!moduleItem(*pOther));
    QTRY_VERIFY(moduleItem(*pOther));
    QCOMPARE(loadsOf(*m_pRecorder, QStringLiteral("v2.qml")), 1);
}

// Version and kind are the same as for v1.qml, which is reloaded. What keeps this module from
// being loaded again is its file name.
void TstContestEngine::defaultModuleIsNeverReloaded()
{
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("default.qml"), QStringLiteral("1.00"), 1);
    QVERIFY(pEngine->startContest());
    // The refresh finished the first load and stopped there.
    QCOMPARE(loadsOf(*m_pRecorder, QStringLiteral("default.qml")), 1);
    QQuickItem *pItem = moduleItem(*pEngine);
    QVERIFY(pItem);
    emit pEngine->signalShowResults();
    QTest::qWait(50);
    // The same pointer as before the refresh: the item was neither destroyed nor built anew.
    QCOMPARE(moduleItem(*pEngine), pItem);
    QCOMPARE(loadsOf(*m_pRecorder, QStringLiteral("default.qml")), 1);
}

void TstContestEngine::hostForwardsToTheModule_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("state"); // of DL1ABC
    QTest::addColumn<QVariantList>("whole");
    QTest::addColumn<QString>("exchange");
    // For v1.qml the state 2, the list and the exchange text come from the module's own functions
    // and prove that the call got through.
    QTest::newRow("a module with the functions") << "v1.qml"
                                                 << "1.00" << 2 << QVariantList {1, 2, 3} << "599 DL1ABC";
    // v2.qml lacks the functions, so the host answers for it: -1 for both states and an empty
    // exchange, instead of a script error.
    QTest::newRow("a module without them") << "v2.qml"
                                           << "2.00" << -1 << QVariantList {-1} << "";
}

void TstContestEngine::hostForwardsToTheModule()
{
    QFETCH(QString, module);
    QFETCH(QString, version);
    QFETCH(int, state);
    QFETCH(QVariantList, whole);
    QFETCH(QString, exchange);
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(module, version, 1);
    QVERIFY(pEngine->startContest());
    QTRY_VERIFY(moduleItem(*pEngine));
    // The view's root object is the host document. The module is a child of it, and the program's
    // calls go to the host.
    QObject *pHost = pEngine->view()->rootObject();
    // Functions written in QML without types take and return QVariant. The arguments have to be
    // wrapped as QVariant too, or invokeMethod() finds no matching function.
    QVariant result;
    // The host takes call, band and mode; the module gets band, mode, call.
    QVERIFY(QMetaObject::invokeMethod(pHost, "contestCheckQsoState", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QStringLiteral("DL1ABC")), Q_ARG(QVariant, QStringLiteral("20m")),
                                      Q_ARG(QVariant, QStringLiteral("CW"))));
    QCOMPARE(result.toInt(), state);
    // The same three texts in another order: now "20m" stands in the place of the call. v1.qml
    // answers 1 instead of 2, so the host passes its arguments by position and does not sort out a
    // wrong order. v2.qml still gives -1.
    QVERIFY(QMetaObject::invokeMethod(pHost, "contestCheckQsoState", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QStringLiteral("20m")), Q_ARG(QVariant, QStringLiteral("CW")),
                                      Q_ARG(QVariant, QStringLiteral("DL1ABC"))));
    QCOMPARE(result.toInt(), state == 2 ? 1 : -1);
    QVERIFY(QMetaObject::invokeMethod(pHost, "contestCheckWholeQsoState", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QStringLiteral("DL1ABC"))));
    // A list with one element in the data stands for a plain number, the host's -1. Otherwise the
    // module's answer is compared as a whole list.
    if (whole.size() == 1)
        QCOMPARE(result.toInt(), whole.first().toInt());
    else
        QCOMPARE(result.toList(), whole);
    QVERIFY(QMetaObject::invokeMethod(pHost, "contestGetQsoExch", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QStringLiteral("DL1ABC"))));
    QCOMPARE(result.toString(), exchange);
}

// A file that does not exist does not make the start fail: startContest() returns true and the
// load then brings no item. A module that exists but does not compile is treated differently, see
// brokenModule().
void TstContestEngine::missingModule()
{
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("nowhere.qml"), QStringLiteral("3.00"), 1);
    QVERIFY(pEngine->startContest());
    // There is no event to wait for when nothing happens, so the test gives a load 200 ms in which
    // it could still turn up.
    QTest::qWait(200);
    QVERIFY(!moduleItem(*pEngine));
    QCOMPARE(loadsOf(*m_pRecorder, QStringLiteral("nowhere.qml")), 0);
}

// A module with a fault makes startContest() return false, and neither a dock nor a view is left
// behind.
void TstContestEngine::brokenModule()
{
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("broken.qml"), QStringLiteral("3.00"), 1);
    QVERIFY(!pEngine->startContest());
    QTest::qWait(50);
    QVERIFY(m_pServices->docks.isEmpty());
    QVERIFY(!pEngine->view());
    const QStringList lWarnings = m_pRecorder->texts("kova.contest");
    // The list takes in all messages of the category, debug ones included, so a size of 1 also
    // means that no load was reported.
    QCOMPARE(lWarnings.size(), 1);
    // Qt's own text, naming the file and the fault.
    QVERIFY2(lWarnings.first().contains(QLatin1String("broken.qml")), qPrintable(lWarnings.first()));
    QVERIFY2(lWarnings.first().contains(QLatin1String("NoSuchType")), qPrintable(lWarnings.first()));
    // The program goes on: the next module loads.
    std::unique_ptr<CContestMode> pNext = makeContestEngine(QStringLiteral("v3.qml"), QStringLiteral("3.00"), 1);
    QVERIFY(pNext->startContest());
    QTRY_COMPARE(loadsOf(*m_pRecorder, QStringLiteral("v3.qml")), 1);
}

void TstContestEngine::moduleRequestsReachNoFileAndNoHost_data()
{
    QTest::addColumn<QString>("target"); // "file" or "host"
    QTest::newRow("a local file") << QStringLiteral("file");
    QTest::newRow("a host") << QStringLiteral("host");
}

// A module's XMLHttpRequest reads no local file and reaches no host: it
// reads files through the manager object only, and has no network.
void TstContestEngine::moduleRequestsReachNoFileAndNoHost()
{
    QFETCH(QString, target);
    // The file has known contents and can be read by this process. An empty answer in the module
    // therefore means a refusal and not a missing file.
    const QString stSecret = m_dir.filePath(QStringLiteral("secret.txt"));
    {
        QFile file(stSecret);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the station's secret");
    }
    QTcpServer server;
    // Listens on a free port of the local machine that the system picks. The address for the
    // module contains this port, so the server has to be started before the module text is put
    // together.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int iConnections = 0;
    // Counts each connection as it arrives and drops it at once, as the number is all the test
    // needs.
    connect(&server, &QTcpServer::newConnection, this, [&] {
        ++iConnections;
        delete server.nextPendingConnection();
    });
    const QString stUrl = target == QLatin1String("file")
                              ? QUrl::fromLocalFile(stSecret).toString()
                              : QStringLiteral("http://127.0.0.1:%1/log").arg(server.serverPort());
    // The module sends its request as soon as it is complete. It stores the answer in got and sets
    // done when the request has ended, whether it succeeded or not, so the test can read both as
    // properties.
    const QByteArray module = "import QtQuick 2.5\nItem {\n  property string contestVersion: \"3.00\"\n"
                              "  property bool done: false\n  property string got: \"\"\n"
                              "  function showResult() {}\n"
                              "  Component.onCompleted: {\n    var x = new XMLHttpRequest()\n"
                              "    x.onreadystatechange = function() {\n"
                              "      if (x.readyState === XMLHttpRequest.DONE) { got = x.responseText; done = true }\n"
                              "    }\n    x.open(\"GET\", \""
                              + stUrl.toUtf8() + "\")\n    x.send()\n  }\n}\n";
    {
        QFile file(contestsDir() + QStringLiteral("/xhr.qml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(module);
    }
    // The refused request may be reported in a message with this word. Without the permission the
    // recorder's check in cleanup() could object to it.
    m_pRecorder->allowAlways(QStringLiteral("XMLHttpRequest"));
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("xhr.qml"), QStringLiteral("3.00"), 1);
    QVERIFY(pEngine->startContest());
    QQuickItem *pItem = nullptr;
    // QTRY_VERIFY evaluates its expression again and again, so the assignment inside leaves the
    // item of the last try in pItem.
    QTRY_VERIFY((pItem = moduleItem(*pEngine)) != nullptr);
    // Waiting for done comes first. An empty got would otherwise prove nothing, since it is empty
    // before the answer as well.
    QTRY_VERIFY(pItem->property("done").toBool());
    QCOMPARE(pItem->property("got").toString(), QString());
    // Gives a connection that is still on its way time to arrive before the count is compared.
    QTest::qWait(200);
    QCOMPARE(iConnections, 0);
}

// A module's click handler that never returns is stopped like any call:
// the click returns within 3 s, the contest is asked to stop and the
// operator is told.
void TstContestEngine::clickThatHangsIsStopped()
{
    {
        QFile file(contestsDir() + QStringLiteral("/click.qml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The mouse area fills the item and its handler loops without end, so the click can return
        // only if the script is interrupted from outside.
        file.write("import QtQuick 2.5\nItem {\n  property string contestVersion: \"3.00\"\n  width: 200\n"
                   "  height: 100\n  function showResult() {}\n"
                   "  MouseArea { anchors.fill: parent; onClicked: { for (;;) {} } }\n}\n");
    }
    // Stopping the module is reported under this text. It is expected here and must not fail the
    // recorder's check.
    m_pRecorder->allowAlways(QStringLiteral("contest module click.qml stopped"));
    // Must be in place before the module is stopped, because the message to the operator is taken
    // from its records. Declared before the engine, it also outlives it.
    ScriptedUserPrompt prompt;
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("click.qml"), QStringLiteral("3.00"), 1);
    QSignalSpy stop(pEngine.get(), &CContestMode::signalStopContest);
    QVERIFY(pEngine->startContest());
    QTRY_VERIFY(moduleItem(*pEngine) != nullptr);
    QQuickView *pView = pEngine->view();
    // The view gets the same size as the module's item, so the click at 100, 50 lands in the
    // middle of the mouse area.
    pView->resize(200, 100);
    pView->show();
    // The window has to be on the screen before it is clicked, or the click might not reach the
    // item.
    QVERIFY(QTest::qWaitForWindowExposed(pView));
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    // mouseClick() returns when the handler has ended, so the time measured includes the endless
    // loop up to its interruption.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(pEngine->watchdog()->isTripped());
    // The request to stop and the warning come through the event loop after the click, so both are
    // waited for. The second argument false means that the contest is to end.
    QTRY_COMPARE(stop.size(), 1);
    QCOMPARE(stop.at(0).at(1).toBool(), false);
    QTRY_COMPARE(prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(prompt.m_lEntries.at(0).stTitle, QStringLiteral("Contest module stopped"));
}

void TstContestEngine::extraViewsAreApart()
{
    // Two engines run the same file at the same time. The names become the titles of their docks
    // and are the means to tell the views apart.
    std::unique_ptr<CContestMode> pA = makeContestEngine(QStringLiteral("v3.qml"), QStringLiteral("3.00"), 3, "View A");
    std::unique_ptr<CContestMode> pB = makeContestEngine(QStringLiteral("v3.qml"), QStringLiteral("3.00"), 3, "View B");
    QVERIFY(pA->startContest());
    QVERIFY(pB->startContest());
    // Both engines report under the same file name, so the two loads add up in one count.
    QTRY_COMPARE(loadsOf(*m_pRecorder, QStringLiteral("v3.qml")), 2);
    QVERIFY(pA->qmlEngine() != pB->qmlEngine());
    QVERIFY(pA->view() && pB->view() && pA->view() != pB->view());
    QVERIFY(pA->dock() && pB->dock() && pA->dock() != pB->dock());
    QCOMPARE(pA->dock()->property("windowTitle").toString(), QStringLiteral("View A"));
    QCOMPARE(pB->dock()->property("windowTitle").toString(), QStringLiteral("View B"));

    // Each relays to the hub as itself.
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QSignalSpy exch(pHub, &CManagerSlotSignal::signalLogBarExchChanged);
    QSignalSpy stop(pHub, &CManagerSlotSignal::signalSetContestMode);
    emit pA->signalRstExchange(pA.get(), QStringLiteral("599 14"), QStringLiteral("599 15"));
    emit pB->signalRstExchange(pB.get(), QStringLiteral("599 01"), QString());
    // No event has run since the two signals, so exchange texts are passed on directly. A stop
    // request is queued, as the check further down shows.
    QCOMPARE(exch.size(), 2);
    // The first argument names the engine that sent the texts. The hub serves all views, so its
    // receivers need it to know which one is meant.
    QCOMPARE(exch.at(0).at(0).value<QObject *>(), pA.get());
    QCOMPARE(exch.at(1).at(0).value<QObject *>(), pB.get());
    emit pB->signalStopContest(pB.get(), true);
    // The receiver may delete the sending engine. Queued delivery lets the sender finish first;
    // stopFromTheModulesHandler() tests exactly this case.
    QCOMPARE(stop.size(), 0); // queued
    QTRY_COMPARE(stop.size(), 1);
    QCOMPARE(stop.at(0).at(0).value<QObject *>(), pB.get());
    QCOMPARE(stop.at(0).at(1).toBool(), true);

    // One goes, the other stays whole.
    QPointer<QObject> pDockA = pA->dock();
    pA.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pDockA);
    QVERIFY(pB->dock());
    QVERIFY(moduleItem(*pB));
    // The count rises from 2 to 3, so the remaining engine is still connected to the hub.
    emit pB->signalRstExchange(pB.get(), QStringLiteral("x"), QStringLiteral("y"));
    QCOMPARE(exch.size(), 3);
}

// A module may ask for the end of its contest from inside its own script function. The engine must
// then live until that function has returned, or the script would go on in a destroyed engine.
void TstContestEngine::stopFromTheModulesHandler()
{
    std::unique_ptr<CContestMode> pOwned = makeContestEngine(QStringLiteral("v2.qml"), QStringLiteral("2.00"), 1);
    // The handler below deletes the engine itself. The unique_ptr has to give it up, or it would
    // be deleted twice.
    CContestMode *pEngine = pOwned.release();
    QVERIFY(pEngine->startContest());
    QTRY_VERIFY(moduleItem(*pEngine));
    QPointer<QDockWidget> pDock = m_pServices->docks.first();
    // Becomes null on deletion, so it tells whether the engine is alive. The plain pointer must
    // not be used once it is null.
    QPointer<CContestMode> pAlive = pEngine;

    // The receiver ends the contest as the main window does: the engine is
    // deleted, its dock removed later.
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QSignalSpy stop(pHub, &CManagerSlotSignal::signalSetContestMode);
    QMetaObject::Connection conn =
        connect(pHub, &CManagerSlotSignal::signalSetContestMode, this, [&](QObject *, bool bActivate) {
            if (bActivate)
                return;
            if (pDock)
                pDock->deleteLater();
            // Deletes at once and not later, which is the hardest case for the engine. Should a
            // second stop arrive, the pointer is null and nothing happens.
            delete pAlive.data();
        });

    QQuickItem *pItem = moduleItem(*pEngine);
    QObject *pAnswerer = findMethodObject(pEngine->view()->rootObject(), "cmd(QVariant)");
    QCOMPARE(pAnswerer, pItem);
    QVariant answer;
    QVERIFY(QMetaObject::invokeMethod(pAnswerer, "cmd", Q_RETURN_ARG(QVariant, answer),
                                      Q_ARG(QVariant, QStringLiteral("{\"TYPE\": \"STOP\"}"))));
    QVERIFY(answer.toString().contains(QLatin1String("STOP")));
    // The handler went on with its engine after asking.
    QCOMPARE(pItem->property("afterStop").toString(), pEngine->getNameQML());
    // The stop has been asked but its delivery waits in the event loop, so the engine is still
    // there. The next line lets events run and sees it go.
    QVERIFY(pAlive);
    QTRY_VERIFY(!pAlive);
    QCOMPARE(stop.size(), 1);
    QCOMPARE(stop.at(0).at(1).toBool(), false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pDock);
    disconnect(conn);
    // One request must lead to one signal; a second one waiting in the queue would arrive now.
    QTest::qWait(20);
    QCOMPARE(stop.size(), 1);
}

// The rules are filled in both times and only the flag differs, so it is the flag that decides
// whether a module gets to see them.
void TstContestEngine::userDefinedDataOnlyForCustomContests()
{
    for (bool bCustom : {false, true}) {
        std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("v3.qml"), QStringLiteral("3.00"), 3);
        SContestSettings settings = pEngine->definition();
        settings.setUserDefined(bCustom);
        settings.userDefinedData().bands = QStringLiteral("20m;40m;");
        // The definition was taken as a copy, so the changes have to be handed back. This is done
        // before the start, after which the property is read.
        pEngine->setDefinition(settings);
        QVERIFY(pEngine->startContest());
        const QVariant v = pEngine->qmlEngine()->rootContext()->contextProperty(QStringLiteral("userDefinedData"));
        if (bCustom) {
            auto *pRules = qobject_cast<CUserDefined *>(v.value<QObject *>());
            QVERIFY(pRules);
            QCOMPARE(pRules->bands, QStringLiteral("20m;40m;"));
        } else {
            // Without the flag either no value at all or a null object is accepted, because a
            // module finds no rules in both cases.
            QVERIFY(!v.isValid() || !v.value<QObject *>());
        }
    }
}

// A version is used in two ways. As text it is compared character by character; as a number it
// must be a valid decimal or it counts as 1. The two can disagree, and the rows hold the cases
// where they do.
void TstContestEngine::versions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("textAtLeast2");
    QTest::addColumn<bool>("textAtLeast3");
    // The first characters decide: '1' comes before '2', so "10.00" is below "2.00" as text
    // although the number 10 is greater than 2.
    QTest::newRow("10.00 is below 2.00 as text") << "10.00" << 10.0 << false << false;
    QTest::newRow("the default is the number 1") << "1.00.000" << 1.0 << false << false;
    // The second point makes this no valid number, so it falls back to 1. As text it begins with
    // "3.00" and is longer, which puts it above that limit.
    QTest::newRow("3.00.000: text of 3, number 1") << "3.00.000" << 1.0 << true << true;
    // The texts "2.5" and "2.00" first differ after the point, where '5' is greater than '0'.
    QTest::newRow("2.5") << "2.5" << 2.5 << true << false;
    QTest::newRow("empty") << "" << 1.0 << false << false;
    // Equal to the limit, which counts as reached.
    QTest::newRow("2.00") << "2.00" << 2.0 << true << false;
}

void TstContestEngine::versions()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, textAtLeast2);
    QFETCH(bool, textAtLeast3);
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("v3.qml"), text, 1);
    QCOMPARE(pEngine->versionText(), text);
    QCOMPARE(pEngine->versionNumber(), number);
    QCOMPARE(pEngine->versionText() >= QLatin1String("2.00"), textAtLeast2);
    QCOMPARE(pEngine->versionText() >= QLatin1String("3.00"), textAtLeast3);
}

void TstContestEngine::findMethodObjectPicks()
{
    // Declared before the objects created from it, so that it is destroyed after them.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The tree holds one case for each rule: a root that answers by itself, a child with two
    // methods whose names both end in cmd, a matching object below that child, and one with the
    // longer name cmdVariant.
    component.setData(R"(
        import QtQuick 2.5
        Item {
            function cmd(v) { return "root" }
            Item {
                objectName: "twoMatches"
                function cmd(v) { return "" }
                function xcmd(v) { return "" }
                Item { objectName: "below"; function cmd(v) { return "below" } }
            }
            Item { objectName: "variant"; function cmdVariant(v) { return v } }
        }
    )",
                      QUrl());
    // create() hands the object over to the caller, so the pointer here has to delete it. Its
    // children go with it.
    std::unique_ptr<QObject> pRoot(component.create());
    QVERIFY2(pRoot, qPrintable(component.errorString()));
    // Root cmd and child cmdVariant both answer.
    QCOMPARE(findMethodObject(pRoot.get(), "cmd(QVariant)"), pRoot.get());
    QCOMPARE(findMethodObject(pRoot.get(), "cmdVariant(QVariant)")->objectName(), QStringLiteral("variant"));
    // An object with cmd and xcmd is passed over for its child.
    QObject *pTwo = pRoot->findChild<QObject *>(QStringLiteral("twoMatches"));
    QCOMPARE(findMethodObject(pTwo, "cmd(QVariant)")->objectName(), QStringLiteral("below"));
    // Inherited methods do not count; nothing answers then.
    const CQmlCheckCallData plain {QsoData()};
    // deleteLater() comes from QObject and not from the class itself. If inherited methods
    // counted, the search would stop at the first object for any such name. The cast is needed
    // because the search takes a pointer that is not const.
    QVERIFY(!findMethodObject(const_cast<CQmlCheckCallData *>(&plain), "deleteLater()"));
    // A null object and a name that nobody has both give null, so the callers must check the
    // result before calling the method.
    QVERIFY(!findMethodObject(nullptr, "cmd(QVariant)"));
    QVERIFY(!findMethodObject(pRoot.get(), "getState(QVariant)"));
}

void TstContestEngine::exchangeRecord()
{
    const CQMLExchange fresh;
    QCOMPARE(fresh.type(), CQMLExchange::UNKNOWN);
    // Compared as a number, because the numeric value itself has to stay the same. The same is
    // done with 1001 for ERROR_BADCALL below.
    QCOMPARE(int(fresh.err()), 2001);
    QVERIFY(!fresh.data().isValid());

    CQMLExchange request(CQMLExchange::GET_QSO_EXCH_RCVD, QStringLiteral("DL1ABC"));
    request.setErr(CQMLExchange::ERROR_BADCALL);
    CQMLExchange read;
    // The record travels as one QVariant. Type, error and data must all arrive, so the error is
    // set to something other than its default first.
    read.setVarData(request.varData());
    QCOMPARE(read.type(), CQMLExchange::GET_QSO_EXCH_RCVD);
    QCOMPARE(int(read.err()), 1001);
    QCOMPARE(read.data().toString(), QStringLiteral("DL1ABC"));

    // A value that holds no record gives a default one.
    read.setVarData(QVariant(42));
    QCOMPARE(read.type(), CQMLExchange::UNKNOWN);
    QCOMPARE(read.err(), CQMLExchange::ERROR_UNKNOWN);
    QVERIFY(!read.data().isValid());

    // A copy of a record QML made outlives it, and never takes its parent.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QMLExchange 1.0\nQMLExchange { type: QMLExchange.SET_BAND; err: QMLExchange.OK; "
                      "data: \"20m\" }",
                      QUrl());
    QObject *pMade = component.create();
    QVERIFY2(pMade, qPrintable(component.errorString()));
    QObject parent;
    // Gives the record a parent, to show that the copies are made without one. A copy with this
    // parent would be destroyed along with it.
    pMade->setParent(&parent);
    // The variant holds the pointer and not the contents, so both copies have to be taken before
    // the record is deleted.
    const QVariant held = QVariant::fromValue(pMade);
    const CQMLExchange copy = CQMLExchange::fromVariant(held);
    const CQMLExchange copy2(*qobject_cast<CQMLExchange *>(pMade));
    // A deleted child removes itself from its parent, so the parent does not delete it again at
    // the end of the test.
    delete pMade;
    QVERIFY(!copy.parent());
    QVERIFY(!copy2.parent());
    QCOMPARE(copy.type(), CQMLExchange::SET_BAND);
    QCOMPARE(copy.err(), CQMLExchange::OK);
    QCOMPARE(copy.data().toString(), QStringLiteral("20m"));
    QCOMPARE(copy2.data().toString(), QStringLiteral("20m"));
}

void TstContestEngine::exchangeThroughAModule()
{
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("v3.qml"), QStringLiteral("3.00"), 1);
    QVERIFY(pEngine->startContest());
    QTRY_VERIFY(moduleItem(*pEngine));
    QObject *pRoot = pEngine->view()->rootObject();
    // The root answers JSON, its child the records.
    QCOMPARE(findMethodObject(pRoot, "cmd(QVariant)"), moduleItem(*pEngine));
    QObject *pAnswerer = findMethodObject(pRoot, "cmdVariant(QVariant)");
    QVERIFY(pAnswerer);
    QCOMPARE(pAnswerer->objectName(), QStringLiteral("exchangeAnswerer"));

    const CQMLExchange request(CQMLExchange::GET_QSO_EXCH_VALID, QStringLiteral("599 14"));
    QVariant answer;
    // The record is passed as a variant and the answer comes back the same way. Reading it into a
    // record of its own makes the checks independent of what the module does with its object.
    QVERIFY(QMetaObject::invokeMethod(pAnswerer, "cmdVariant", Q_RETURN_ARG(QVariant, answer),
                                      Q_ARG(QVariant, request.varData())));
    const CQMLExchange got = CQMLExchange::fromVariant(answer);
    QCOMPARE(got.err(), CQMLExchange::OK);
    QCOMPARE(got.type(), CQMLExchange::GET_QSO_EXCH_VALID);
    // The module puts "answered" before the text it received, which proves that the data went in
    // and came back out.
    QCOMPARE(got.data().toString(), QStringLiteral("answered 599 14"));
    QCOMPARE(moduleItem(*pEngine)->property("lastType").toInt(), 11);
}

// The values are read by property name, as a module does. A wrong name gives an invalid value that
// converts to an empty text or 0, so it fails here. The two frequencies differ, so swapping them
// would be noticed.
void TstContestEngine::checkCallData()
{
    QsoData qso;
    qso.stCall = QStringLiteral("OK1XYZ");
    qso.stMode = QStringLiteral("CW");
    qso.uiFqRx = 7012000;
    qso.uiFqTx = 7013000;
    const CQmlCheckCallData data(qso);
    QCOMPARE(data.property("sCall").toString(), QStringLiteral("OK1XYZ"));
    QCOMPARE(data.property("sMode").toString(), QStringLiteral("CW"));
    // The properties are spelled uiFrRx and uiFrTx while the fields of the QSO are uiFqRx and
    // uiFqTx. Modules depend on the property names.
    QCOMPARE(data.property("uiFrRx").toUInt(), 7012000u);
    QCOMPARE(data.property("uiFrTx").toUInt(), 7013000u);
}

void TstContestEngine::sqlQueryBeforeAndAfter()
{
    CQMLSqlQuery query;
    // A query that has not been run yet has no rows: next() gives false and value() an invalid
    // variant.
    QVERIFY(!query.next());
    QVERIFY(!query.value(0).isValid());
    query.setSql(QStringLiteral("SELECT nothing FROM no_such_table"));
    // A failed query returns false and keeps its text, and there is still no row to step to. The
    // same object can then be given new SQL.
    QVERIFY(!query.execSql());
    QCOMPARE(query.sqlRequest(), QStringLiteral("SELECT nothing FROM no_such_table"));
    QVERIFY(!query.next());

    // Needs no table, so the result does not depend on the logbook's contents. It gives the two
    // rows 7, x and 8, y.
    query.setSql(QStringLiteral("SELECT 7, 'x' UNION ALL SELECT 8, 'y'"));
    QVERIFY(query.execSql());
    QVERIFY(!query.value(0).isValid()); // before the first row
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 7);
    QCOMPARE(query.value(1).toString(), QStringLiteral("x"));
    // The columns are counted from 0 and there are two of them, so 2 is out of range and gives an
    // invalid value.
    QVERIFY(!query.value(2).isValid());
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 8);
    QVERIFY(!query.next());
    // Past the last row the values are invalid again; the 8 of the last row is not kept.
    QVERIFY(!query.value(0).isValid());
}

void TstContestEngine::sqlFromAModuleReachesTheFile()
{
    // The tool reads the database from outside the program. Where it is missing the test is
    // skipped before anything is started.
    const QString stTool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (stTool.isEmpty())
        QSKIP("the sqlite3 command-line tool is not installed");
    std::unique_ptr<CContestMode> pEngine = makeContestEngine(QStringLiteral("v3.qml"), QStringLiteral("3.00"), 1);
    QVERIFY(pEngine->startContest());
    QTRY_VERIFY(moduleItem(*pEngine));
    QQuickItem *pItem = moduleItem(*pEngine);
    QVariant ok;
    // The order is needed, as the row can only be inserted once the table exists. On a failure the
    // statement itself is the message.
    for (const char *psz : {"CREATE TABLE t_module(stCall TEXT)", "INSERT INTO t_module VALUES ('UA3ABC')"}) {
        QVERIFY(QMetaObject::invokeMethod(pItem, "runSql", Q_RETURN_ARG(QVariant, ok),
                                          Q_ARG(QVariant, QString::fromLatin1(psz))));
        QVERIFY2(ok.toBool(), psz);
    }
    QVariant value;
    QVERIFY(QMetaObject::invokeMethod(pItem, "firstValue", Q_RETURN_ARG(QVariant, value),
                                      Q_ARG(QVariant, QStringLiteral("SELECT stCall FROM t_module"))));
    QCOMPARE(value.toString(), QStringLiteral("UA3ABC"));
    // The module gets false for a statement that fails, so a script can react to it.
    QVERIFY(QMetaObject::invokeMethod(pItem, "runSql", Q_RETURN_ARG(QVariant, ok),
                                      Q_ARG(QVariant, QStringLiteral("INSERT INTO no_table VALUES (1)"))));
    QVERIFY(!ok.toBool());

    QProcess sqlite;
    // A separate process opens the file, so it sees the row only if it was really written to the
    // database and not merely kept in the program's own connection.
    sqlite.start(stTool,
                 {m_dir.filePath(QStringLiteral("quorvel.db3")), QStringLiteral("SELECT stCall FROM t_module;")});
    QVERIFY(sqlite.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), QStringLiteral("UA3ABC"));
}

void TstContestEngine::modeDataUnfilled()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The type is known through the registration in initTestCase(). A module may create such an
    // object itself, before anything has filled it, and must then find empty texts and zeros.
    component.setData("import QmlModeData 1.0\nQmlModeData {}", QUrl());
    std::unique_ptr<QObject> pData(component.create());
    QVERIFY2(pData, qPrintable(component.errorString()));
    QCOMPARE(pData->property("sMode").toString(), QString());
    QCOMPARE(pData->property("sBand").toString(), QString());
    QCOMPARE(pData->property("uiBaudrate").toUInt(), 0u);
    QCOMPARE(pData->property("uiFqRx").toUInt(), 0u);
    QCOMPARE(pData->property("uiFqTx").toUInt(), 0u);
    auto *pMode = qobject_cast<CQmlModeData *>(pData.get());
    QVERIFY(pMode);
    // The arguments are mode, band, receive frequency and transmit frequency. The last two differ,
    // so uiFqTx must be 14075000. The baud rate is not among them and stays 0.
    pMode->fill(QStringLiteral("FT8"), QStringLiteral("20m"), 14074000, 14075000);
    QCOMPARE(pData->property("sMode").toString(), QStringLiteral("FT8"));
    QCOMPARE(pData->property("uiFqTx").toUInt(), 14075000u);
    QCOMPARE(pData->property("uiBaudrate").toUInt(), 0u);
}

// Views and docks need the application object that this creates. The generated meta-object code is
// included below because the class is declared in this source file.
QTEST_MAIN(TstContestEngine)
#include "tst_contestengine.moc"

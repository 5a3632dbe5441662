// The main window's docks for contest modules and QML plug-ins: a fixture
// module loaded by the contest engine through the window's builder, the
// main contest's dock against an extra view's, the plug-in dock, and the
// QML types the window registers.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "contest/dlgconteststat.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "tests/common/contestfixture.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/testdirs.h"

#include <QDockWidget>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The search is recursive and goes by object name, so a floating dock is found too as long as it
// is still a child of the window. The whole list is returned so that a test can check for exactly
// one dock.
QList<QDockWidget *> docksNamed(const MainWindow &window, const QString &stName)
{
    QList<QDockWidget *> l;
    for (QDockWidget *p : window.findChildren<QDockWidget *>(stName))
        l << p;
    return l;
}

// The kind decides which dock appears: the tests pass 1 for the main contest and 3 for an extra
// view. The last argument is the contest title that the dock titles contain.
std::unique_ptr<CContestMode> makeEngine(int iKind)
{
    return kovatest::makeContestEngine(QStringLiteral("v3.qml"), QStringLiteral("3.00"), iKind,
                                       QStringLiteral("Fixture Cup"));
}

// The item may turn up only after the event loop has run, so callers poll this with QTRY_VERIFY.
bool moduleShown(const CContestMode &engine)
{
    return kovatest::contestModuleItem(engine) != nullptr;
}

} // namespace

class TstContestDocks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void mainContestDock();
    void extraViewDock();
    void pluginDock();
    void qmlTypesAreRegistered();

private:
    QTemporaryDir m_dir;
};

void TstContestDocks::initTestCase()
{
    // Qt Quick picks its renderer once, so this has to be set before the first Quick window
    // exists. The software renderer needs no graphics hardware.
    qputenv("QT_QUICK_BACKEND", "software");
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("quorvel.db3"))));
    QDir().mkpath(contestsDir());
    // QFile::copy() neither creates directories nor overwrites a file, hence the mkpath() before
    // it. A v3.qml already in place makes this check fail.
    QVERIFY(QFile::copy(testdirs::testData("/contest/v3.qml"), contestsDir() + QStringLiteral("/v3.qml")));
}

void TstContestDocks::init()
{
    QFile file(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // %20 is the ini escape for a space, so the key reads as "Personal data/call".
    file.write("[Personal%20data]\ncall=DL1TST\n");
    file.close();
    // The file is closed first so that its text is on disk, then sync() rereads it. In the other
    // order, values left by the previous test's window could still be served.
    Settings().sync();
}

void TstContestDocks::mainContestDock()
{
    // Declared before the window and the engine, the recorder is destroyed after them and still
    // exists while they shut down.
    kovatest::MessageRecorder recorder;
    recorder.allowAlways(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    MainWindow window;
    std::unique_ptr<CContestMode> pEngine = makeEngine(1);
    QVERIFY(pEngine->startContest());
    const QList<QDockWidget *> docks = docksNamed(window, QStringLiteral("dockContestStat"));
    QCOMPARE(docks.size(), 1);
    // The QPointer turns null when the dock is deleted, which is how the end of this test notices
    // it.
    QPointer<QDockWidget> pDock = docks.first();
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Contest - Fixture Cup"));
    QVERIFY(pDock->isFloating());
    QVERIFY(pDock->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window.dockWidgetArea(pDock), Qt::TopDockWidgetArea);
    auto *pFrame = pDock->findChild<CDlgContestStat *>();
    QVERIFY(pFrame);
    QCOMPARE(pEngine->resultFrame(), pFrame);
    QVERIFY(pFrame->viewContainer());
    QTRY_VERIFY(moduleShown(*pEngine));

    // The operator closes it: it goes.
    pDock->close();
    // WA_DeleteOnClose deletes through deleteLater(), so the dock is still alive when close()
    // returns and the event loop has to run first.
    QTRY_VERIFY(!pDock);
    // Here the engine ends after its dock, the reverse of the extra view's order, so it must cope
    // with a dock that is already gone.
    pEngine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstContestDocks::extraViewDock()
{
    kovatest::MessageRecorder recorder;
    recorder.allowAlways(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    MainWindow window;
    std::unique_ptr<CContestMode> pEngine = makeEngine(3);
    QVERIFY(pEngine->startContest());
    const QList<QDockWidget *> docks = docksNamed(window, QStringLiteral("dockContestStat"));
    QCOMPARE(docks.size(), 1);
    QPointer<QDockWidget> pDock = docks.first();
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Fixture Cup"));
    QCOMPARE(pEngine->dock(), pDock.data());
    QCOMPARE(pDock->size(), QSize(200, 100));
    QVERIFY(!pDock->testAttribute(Qt::WA_DeleteOnClose));
    QTRY_VERIFY(moduleShown(*pEngine));
    // Closing keeps it; the engine's end removes it.
    pDock->close();
    // A deferred delete would only run in the event loop. Without this wait the next check would
    // pass even for a dock already due for deletion.
    QTest::qWait(20);
    QVERIFY(pDock);
    pEngine.reset();
    // Runs pending deleteLater() calls at once, so the next check needs no polling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pDock);
}

void TstContestDocks::pluginDock()
{
    kovatest::MessageRecorder recorder;
    recorder.allowAlways(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    MainWindow window;
    QQmlEngine engine;
    // The test never deletes the view: createPluginDock() hands it to the dock, and pWatch shows
    // at the end that it went too.
    auto *pView = new QQuickView(&engine, nullptr);
    pView->setSource(QUrl::fromLocalFile(contestsDir() + QStringLiteral("/v3.qml")));
    QPointer<QQuickView> pWatch = pView;
    QPointer<QObject> pDockObject = window.createPluginDock(pView, QStringLiteral("My plug-in"));
    auto *pDock = qobject_cast<QDockWidget *>(pDockObject.data());
    QVERIFY(pDock);
    QCOMPARE(pDock->objectName(), QStringLiteral("pluging_window"));
    QCOMPARE(pDock->windowTitle(), QStringLiteral("My plug-in"));
    QVERIFY(pDock->isFloating());
    QVERIFY(pDock->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(pDock->features() & QDockWidget::DockWidgetClosable);
    QVERIFY(pDock->findChild<CDlgContestStat *>());
    QVERIFY(!window.createPluginDock(nullptr, QStringLiteral("none")));
    // Closed, the dock goes and takes the view with it.
    pDock->close();
    QTRY_VERIFY(!pDockObject);
    // Checked without waiting: the view must be gone by the time the dock is.
    QVERIFY(!pWatch);
}

void TstContestDocks::qmlTypesAreRegistered()
{
    kovatest::MessageRecorder recorder;
    recorder.allowAlways(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    MainWindow window;
    QQmlEngine engine;
    // Each pair is an import name and a type name in it. The first becomes "import SQLQUERY 1.0",
    // then "Query {}" on the next line.
    const char *const types[][2] = {
        {"SQLQUERY", "Query"},  {"DxccInfo", "DxccInfo"},         {"QmlModeData", "QmlModeData"},
        {"QsoData", "QsoData"}, {"ContestData", "ContestData"},   {"QMLExchange", "QMLExchange"},
        {"DxData", "DxData"},   {"KovDialogs", "FileSaveDialog"}, {"KovDialogs", "SerialPort"},
    };
    for (const auto &t : types) {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import %1 1.0\n%2 {}").arg(QLatin1String(t[0]), QLatin1String(t[1])).toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> pObject(component.create());
        // create() returns null for an unknown import or type, and errorString() then says which
        // one. The engine is a fresh one, unconnected to the window, so the types must be
        // registered for the whole process.
        QVERIFY2(pObject, qPrintable(component.errorString()));
    }
}

QTEST_MAIN(TstContestDocks)
#include "tst_contestdocks.moc"

// The host of user QML plug-ins in the main window: starts into floating
// docks through the built-in loader, the call message, macro texts and
// runCmd, failed starts, the dock geometry beside the plug-in; the plug-in
// table page of the configuration dialog.

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "config/dlgpluginsettings.h"
#include "config/dlgquorvelconfig.h"
#include "config/settings.h"
#include "contest/globalplugins.h"
#include "contest/globalsettings.h"
#include "country/locator.h"
#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/pluginfiles.h"
#include "tests/common/testdirs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A plug-in that keeps what its runCmd is given, and shows what the
// runner's context gave it.
QByteArray samplePlugin(const QByteArray &baName, bool bWithCommand = true)
{
    // The two header lines come before the import, so samplePlugin("Clock") carries "//Name:Clock"
    // as its second line. Params, workingDir and parentObj are names the runner's context must
    // supply; reading them into properties lets a test check them from C++ through property(). The
    // objectName is what pluginItem searches for.
    QByteArray ba = "// Plugin for Kova4\n//Name:" + baName
                    + "\n"
                      "import QtQuick 2.5\n"
                      "Rectangle {\n"
                      "    objectName: \"sample\"\n"
                      "    width: 160; height: 90\n"
                      "    color: \"#203040\"\n"
                      "    property string lastCmd: \"\"\n"
                      "    property int cmdCount: 0\n"
                      "    property string params: Params\n"
                      "    property string folder: workingDir\n"
                      "    property bool hasRunner: parentObj !== null\n";
    // Left out, the item offers no runCmd, which pluginWithoutCommandGetsSecondView relies on. The
    // counter shows a text delivered twice or not at all, which lastCmd alone would hide.
    if (bWithCommand)
        ba += "    function runCmd(text) { lastCmd = text; cmdCount += 1; return true }\n";
    ba += "    Text { anchors.centerIn: parent; color: \"white\"; text: \"" + baName + "\" }\n}\n";
    return ba;
}

using kovatest::storedSection;
using kovatest::writePlugin;

QList<QDockWidget *> pluginDocks(const MainWindow &window)
{
    // The search is recursive and goes by object name, so the spelling must match the dock's
    // exactly. A dock that waits for its deferred deletion is still a child of the window and
    // still counted, hence the QTRY or the posted-event flush where a test expects none.
    return window.findChildren<QDockWidget *>(QStringLiteral("pluging_window"));
}

// The plug-in's own item inside a view of the loader.
QObject *pluginItem(QQuickView *pView)
{
    // The view's root object belongs to the loader, not to the plug-in, so the plug-in is looked
    // up below it by the name samplePlugin gives. A null view, a view without a root and a plug-in
    // without that name give nullptr alike, so callers verify the result before reading
    // properties.
    return pView && pView->rootObject() ? pView->rootObject()->findChild<QObject *>(QStringLiteral("sample")) : nullptr;
}

// Overwrites the file it names with text that does not compile: a plug-in
// file that changes between the trial and the loader.
class FileBreaker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath)
public:
    QString path() const { return m_stPath; }
    void setPath(const QString &stPath)
    {
        // Writing happens in the setter because the QML engine calls it while it creates the
        // object. The engine has compiled the file's old text by then, so the running creation
        // still succeeds and the next reader meets the new text.
        m_stPath = stPath;
        QFile f(stPath);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("// Plugin for Kova4\n//Name:Changing\nimport QtQuick 2.5\nItem {\n");
    }

private:
    QString m_stPath;
};

int storedPluginSections()
{
    // A section holds one row per key, so the names are counted once each: AliasName and autoRun
    // under Plugin-clear make 1, not 2. A query without a result gives -1, which cannot pass for
    // "nothing stored".
    QSqlQuery q(
        QStringLiteral("SELECT count(DISTINCT sectionName) FROM tbl_settings WHERE sectionName LIKE 'Plugin-%'"));
    return q.next() ? q.value(0).toInt() : -1;
}

// The configuration dialog on its plug-in page.
struct ConfigOnPluginPage
{
    // Constructing this already shows the plug-in page and fills its table, so a test writes its
    // plug-in files and queues its prompt answers before it creates one.
    explicit ConfigOnPluginPage(QWidget *pParent) : dlg(pParent, 0)
    {
        dlg.show();
        // Selecting the row is what makes the page build its model; pageNeverShownWritesNothing
        // leaves this step out and finds a null model.
        dlg.findChild<QListWidget *>(QStringLiteral("listPages"))->setCurrentRow(CDlgQuorvelConfig::PluginSettingsPage);
    }
    CDlgPluginSettings *page() const { return dlg.pluginSettingsPage(); }
    QStandardItemModel *model() const { return page()->model(); }
    // The row of a plug-in name, or -1.
    int row(const QString &stName) const
    {
        // The model is tested in the loop condition, so a page without one gives -1 like an
        // unknown name.
        for (int i = 0; model() && i < model()->rowCount(); ++i) {
            if (model()->item(i, 0)->text() == stName)
                return i;
        }
        return -1;
    }
    void press(int iRow)
    {
        // The button is no model item but a widget laid over column 4, so it is reached through
        // indexWidget. A failed check in here marks the test as failed but returns just from
        // press; the calling test runs on.
        auto *pTable = page()->findChild<QTableView *>(QStringLiteral("tableViewPlugins"));
        auto *pButton = qobject_cast<QPushButton *>(pTable->indexWidget(model()->index(iRow, 4)));
        QVERIFY(pButton);
        // The doubled ampersand is Qt's escape in button texts: the user reads "Load & Show",
        // while text() returns both characters.
        QCOMPARE(pButton->text(), QStringLiteral("Load && Show"));
        QTest::mouseClick(pButton, Qt::LeftButton);
    }
    void save() { dlg.findChild<QPushButton *>(QStringLiteral("btnSave"))->click(); }
    CDlgQuorvelConfig dlg;
};

} // namespace

class TstPluginHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startsIntoFloatingDock();
    void callMessage_data();
    void callMessage();
    void aliasPrefixes_data();
    void aliasPrefixes();
    void macroReachesRunningPlugin();
    void pluginWithoutCommandGetsSecondView();
    void commandObjectSearch_data();
    void commandObjectSearch();
    void compileErrorAtAutoStart();
    void loaderFailureAfterTrial();
    void libraryRecordIsRefused();
    void geometryKeptBesidePlugin();

    void pageOfEmptyFolder();
    void pageListsDeepPlugin();
    void pageClearedAliasStoredEmpty();
    void pageLibraryIsSavedNotStarted();
    void pageTwiceGivesTwoDocks();
    void pageParamsSeenByPlugin();
    void pageNeverShownWritesNothing();

private:
    // Declared first and so destroyed last: the settings file and the database of the other
    // members lie in this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_pWindow;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    // Created by init and deleted by cleanup for every test, so m_lEntries holds the prompts of
    // the running test alone.
    ScriptedUserPrompt *m_pPrompt = nullptr;
    std::unique_ptr<CGlobalPlugins> m_pPlugins;
};

void TstPluginHost::initTestCase()
{
    // Qt Quick picks its backend when the first scene graph starts, so this must precede any view.
    // The software backend draws without OpenGL, which a test machine may lack.
    qputenv("QT_QUICK_BACKEND", "software");
    QVERIFY(m_dir.isValid());
    // Comes before the first use of Settings(), so that the call and locator written next land in
    // the temporary file.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    Settings().setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
    Settings().setValue(QStringLiteral("Personal data/locator"), QStringLiteral("JO62QM"));
    // Opened before the window is built. The queries in init and storedPluginSections name no
    // connection, so they run on Qt's default one and need it open by then.
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("quorvel.db3"))));
    // Stands before the window so that messages from the window's construction are recorded too.
    // The PulseAudio line depends on whether the machine runs a sound server, so it is allowed at
    // any time.
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pRecorder->allowAlways(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    m_pWindow = std::make_unique<MainWindow>();
}

void TstPluginHost::cleanupTestCase()
{
    // The window goes first, so messages from its teardown still meet a recorder.
    m_pWindow.reset();
    m_pRecorder.reset();
}

void TstPluginHost::init()
{
    m_pPrompt = new ScriptedUserPrompt;
    // The folder is emptied and made again, since the configuration page lists whatever plug-ins
    // it finds and a file left by an earlier test would add a row.
    QDir(userPluginDir()).removeRecursively();
    QDir().mkpath(userPluginDir());
    // Sections in the database outlive a test; with them gone, storedPluginSections starts from 0.
    QSqlQuery(QStringLiteral("DELETE FROM tbl_settings WHERE sectionName LIKE 'Plugin-%'")).exec();
    m_pPlugins = std::make_unique<CGlobalPlugins>();
}

void TstPluginHost::cleanup()
{
    // findChildren returned its list by value, so deleting docks does not disturb the loop. The
    // docks go before the host whose records refer to them.
    for (QDockWidget *pDock : pluginDocks(*m_pWindow))
        delete pDock;
    m_pPlugins.reset();
    // Runs deletions still waiting for an event loop. Otherwise a dock closed in one test could be
    // found by pluginDocks in the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deleted after the host and the docks, so a prompt raised during their teardown still meets a
    // scripted one.
    delete m_pPrompt;
    m_pPrompt = nullptr;
}

void TstPluginHost::startsIntoFloatingDock()
{
    SPluginRecord record;
    // The nested folder matters: the working directory checked below must be the plug-in's own,
    // .../deep/er, and not the top plug-in folder.
    record.stPathFileName = writePlugin(QStringLiteral("deep/er/sample.qml"), samplePlugin("Sample"));
    QVERIFY(m_pPlugins->checkPluginFile(record));
    record.stParams = QStringLiteral("rotor=COM3");
    m_pPlugins->updatePlugin(record);
    m_pPlugins->startPlugin(record);

    // The running state is kept in the host's own entry, not in the local record, so it is read
    // back through records().
    const SPluginRecord &started = m_pPlugins->records().at(0);
    QVERIFY(started.bLoaded);
    QVERIFY(!started.bLoading);
    QVERIFY(!started.bNeedToValidate);
    QVERIFY(started.pView);
    const QList<QDockWidget *> docks = pluginDocks(*m_pWindow);
    QCOMPARE(docks.size(), 1);
    QCOMPARE(started.pDock.data(), docks.first());
    QCOMPARE(docks.first()->windowTitle(), QStringLiteral("Sample"));
    QVERIFY(docks.first()->isFloating());
    QObject *pItem = pluginItem(started.pView);
    QVERIFY(pItem);
    // The item copied Params when it was created, so this also shows that the context was filled
    // before the plug-in was loaded.
    QCOMPARE(pItem->property("params").toString(), QStringLiteral("rotor=COM3"));
    QCOMPARE(pItem->property("folder").toString(), QFileInfo(record.stPathFileName).absolutePath());
    QVERIFY(pItem->property("hasRunner").toBool());
    QQuickItem *pLoader = started.pView->rootObject()->findChild<QQuickItem *>(QStringLiteral("qmlLoader"));
    QVERIFY(pLoader);
    QCOMPARE(pLoader->property("source").toUrl(), CGlobalPlugins::pluginUrl(record.stPathFileName));
    // The loading window is gone once the plug-in reported itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_pWindow->findChildren<QDialog *>(QStringLiteral("dlgProgress")).isEmpty());
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);

    // Closing the dock takes the view and its engine and leaves the record
    // idle.
    QPointer<QQmlEngine> pEngine = started.pView->engine();
    // Closing only starts the teardown. QTRY_VERIFY runs the event loop until the engine is
    // destroyed, which clears the QPointer; the record is then fetched afresh.
    docks.first()->close();
    QTRY_VERIFY(!pEngine);
    const SPluginRecord &closed = m_pPlugins->records().at(0);
    QVERIFY(!closed.bLoaded);
    QVERIFY(!closed.pView);
    QVERIFY(!closed.pDock);
}

void TstPluginHost::callMessage_data()
{
    QTest::addColumn<QString>("stCall");
    QTest::addColumn<QString>("stExpected");
    QTest::newRow("call") << QStringLiteral("DL1ABC") << QStringLiteral("DL1ABC");
    // X1 is not taken for a call, yet a message is still sent: runCmd is called once, with an
    // empty call field.
    QTest::newRow("no call") << QStringLiteral("X1") << QString();
}

void TstPluginHost::callMessage()
{
    QFETCH(QString, stCall);
    QFETCH(QString, stExpected);
    SPluginRecord record;
    record.stPathFileName = writePlugin(QStringLiteral("sample.qml"), samplePlugin("Sample"));
    QVERIFY(m_pPlugins->checkPluginFile(record));
    // No updatePlugin here: startPlugin enters the record itself, as the next line already reads
    // it from the host.
    m_pPlugins->startPlugin(record);
    QObject *pItem = pluginItem(m_pPlugins->records().at(0).pView);
    QVERIFY(pItem);

    // The count is checked right after the emit with no event loop between, so delivery to the
    // plug-in has to be direct, not queued.
    emit CManagerSlotSignal::instance()->signalLogBarCallChanged(nullptr, stCall);
    QCOMPARE(pItem->property("cmdCount").toInt(), 1);
    const QJsonObject message = QJsonDocument::fromJson(pItem->property("lastCmd").toString().toUtf8()).object();
    // The expected figures come from the same lookup on the same text, X1 included, so the test
    // does not depend on fixed coordinates.
    DxccInfoData info;
    lookupDxccInfo(stCall, info);
    QCOMPARE(message.value(QStringLiteral("type")).toString(), QStringLiteral("call"));
    QCOMPARE(message.value(QStringLiteral("call")).toString(), stExpected);
    QCOMPARE(message.value(QStringLiteral("bearX")).toDouble(), info.BearX);
    QCOMPARE(message.value(QStringLiteral("bearY")).toDouble(), info.BearY);
    QCOMPARE(message.value(QStringLiteral("az")).toDouble(), info.Direction);
    // The five keys are type, call, bearX, bearY and az. A field added to the message fails here
    // until the test is extended.
    QCOMPARE(message.keys().size(), 5);
    // Zeros on both sides would compare equal above; for a real call at least one coordinate must
    // differ from zero.
    if (!stExpected.isEmpty())
        QVERIFY(info.BearX != 0.0 || info.BearY != 0.0);
}

void TstPluginHost::aliasPrefixes_data()
{
    QTest::addColumn<QStringList>("lAliases"); // in order of registration
    QTest::addColumn<QString>("stText");
    QTest::addColumn<int>("iStarted"); // the record started, -1 none
    // An alias matches as a plain prefix, not as a whole word: CLKX begins with CLK, so record 0
    // starts.
    QTest::newRow("alias begins a longer word") << QStringList {QStringLiteral("CLK")} << QStringLiteral("CLKX") << 0;
    // "CLKX 12" begins with both aliases. Here and in the next row record 0 is expected, so the
    // order of registration decides and not the longer match.
    QTest::newRow("shorter first") << QStringList {QStringLiteral("CLK"), QStringLiteral("CLKX")}
                                   << QStringLiteral("CLKX 12") << 0;
    QTest::newRow("longer first") << QStringList {QStringLiteral("CLKX"), QStringLiteral("CLK")}
                                  << QStringLiteral("CLKX 12") << 0;
    QTest::newRow("case counts") << QStringList {QStringLiteral("CLK")} << QStringLiteral("clk") << -1;
    // An empty string is a prefix of any text, so without its own exclusion a plug-in without an
    // alias would answer to every macro.
    QTest::newRow("empty alias never matches") << QStringList {QString()} << QStringLiteral("CLK") << -1;
}

void TstPluginHost::aliasPrefixes()
{
    QFETCH(QStringList, lAliases);
    QFETCH(QString, stText);
    QFETCH(int, iStarted);
    // Each alias gets its own file and name, P0, P1 and so on, so the records stay apart. The
    // alias is set after the file check and reaches the host through updatePlugin, because
    // runPluginMacro searches the host's records.
    for (int i = 0; i < lAliases.size(); ++i) {
        SPluginRecord record;
        record.stPathFileName =
            writePlugin(QStringLiteral("p%1.qml").arg(i), samplePlugin("P" + QByteArray::number(i)));
        QVERIFY(m_pPlugins->checkPluginFile(record));
        record.stAliasName = lAliases.at(i);
        m_pPlugins->updatePlugin(record);
    }
    QCOMPARE(m_pPlugins->runPluginMacro(stText), iStarted >= 0);
    // Checks each record, so a second plug-in started by the same text is noticed; with -1 none
    // may be loaded.
    for (int i = 0; i < lAliases.size(); ++i)
        QCOMPARE(m_pPlugins->records().at(i).bLoaded, i == iStarted);
    QCOMPARE(pluginDocks(*m_pWindow).size(), iStarted >= 0 ? 1 : 0);
}

void TstPluginHost::macroReachesRunningPlugin()
{
    SPluginRecord record;
    record.stPathFileName = writePlugin(QStringLiteral("clock.qml"), samplePlugin("Clock"));
    QVERIFY(m_pPlugins->checkPluginFile(record));
    record.stAliasName = QStringLiteral("CLK");
    m_pPlugins->updatePlugin(record);

    // Not running: started, the text is not delivered.
    QVERIFY(m_pPlugins->runPluginMacro(QStringLiteral("CLK set 12 30")));
    QObject *pItem = pluginItem(m_pPlugins->records().at(0).pView);
    QVERIFY(pItem);
    QCOMPARE(pItem->property("cmdCount").toInt(), 0);
    // Running: the whole text, spaces and all, and no second view.
    QVERIFY(m_pPlugins->runPluginMacro(QStringLiteral("CLK set 12 30")));
    QCOMPARE(pItem->property("lastCmd").toString(), QStringLiteral("CLK set 12 30"));
    QCOMPARE(pluginDocks(*m_pWindow).size(), 1);
    // One and not two: the text of the starting macro was neither delivered nor kept for later.
    QCOMPARE(pItem->property("cmdCount").toInt(), 1);
}

void TstPluginHost::pluginWithoutCommandGetsSecondView()
{
    SPluginRecord record;
    record.stPathFileName = writePlugin(QStringLiteral("mute.qml"), samplePlugin("Mute", false));
    QVERIFY(m_pPlugins->checkPluginFile(record));
    record.stAliasName = QStringLiteral("MUTE");
    m_pPlugins->updatePlugin(record);
    QVERIFY(m_pPlugins->runPluginMacro(QStringLiteral("MUTE")));
    // runCmd wants a record it may change while records() hands out const ones, so the cast passes
    // the host's own entry. It returns false because no object of this plug-in has the function.
    QVERIFY(!m_pPlugins->runCmd(const_cast<SPluginRecord &>(m_pPlugins->records().at(0)), QStringLiteral("x")));
    // A running plug-in that cannot take the text is started once more, so the same macro leaves
    // two docks.
    QVERIFY(m_pPlugins->runPluginMacro(QStringLiteral("MUTE")));
    QCOMPARE(pluginDocks(*m_pWindow).size(), 2);
    // Call messages are dropped without a word.
    emit CManagerSlotSignal::instance()->signalLogBarCallChanged(nullptr, QStringLiteral("DL1ABC"));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

void TstPluginHost::commandObjectSearch_data()
{
    QTest::addColumn<QByteArray>("baQml");
    QTest::addColumn<QString>("stFound"); // object name, empty: none
    // An object is tested before its children, so a matching root ends the search.
    QTest::newRow("root wins over child")
        << QByteArray("import QtQuick 2.5\nItem { objectName: 'root'; function runCmd(t) { return t }\n"
                      "  Item { objectName: 'child'; function runCmd(t) { return t } } }")
        << QStringLiteral("root");
    // xrunCmd contains the searched name and counts as a match too. The root then has two, which
    // makes it ambiguous, and the search goes on to the child with exactly one.
    QTest::newRow("two matching signatures passed over")
        << QByteArray("import QtQuick 2.5\nItem { objectName: 'root'; function runCmd(t) { return t }\n"
                      "  function xrunCmd(t) { return t }\n"
                      "  Item { objectName: 'child'; function runCmd(t) { return t } } }")
        << QStringLiteral("child");
    // Item a has no runCmd itself, but its subtree is finished before its sibling b is looked at,
    // so a1 is found first.
    QTest::newRow("depth first in order")
        << QByteArray("import QtQuick 2.5\nItem { objectName: 'root'\n"
                      "  Item { objectName: 'a'; Item { objectName: 'a1'; function runCmd(t) { return t } } }\n"
                      "  Item { objectName: 'b'; function runCmd(t) { return t } } }")
        << QStringLiteral("a1");
    QTest::newRow("two arguments do not count")
        << QByteArray("import QtQuick 2.5\nItem { objectName: 'root'; function runCmd(t, u) { return t } }")
        << QString();
}

void TstPluginHost::commandObjectSearch()
{
    QFETCH(QByteArray, baQml);
    QFETCH(QString, stFound);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The component is built from memory; the URL serves as its base address and as the name in
    // error messages, and no such file is read.
    component.setData(baQml, QUrl(QStringLiteral("file:///search.qml")));
    // Declared after the engine and the component, so the object is destroyed before them.
    std::unique_ptr<QObject> pRoot(component.create());
    QVERIFY2(pRoot, qPrintable(component.errorString()));
    QObject *pFound = CGlobalPlugins::findCommandObject(pRoot.get());
    QCOMPARE(pFound ? pFound->objectName() : QString(), stFound);
}

void TstPluginHost::compileErrorAtAutoStart()
{
    // Two plug-ins start with the program; the first does not compile.
    SPluginRecord broken;
    // The header lines are well formed and just the body is broken. checkPluginFile accepts the
    // file, so the error first shows when the plug-in is started.
    broken.stPathFileName =
        writePlugin(QStringLiteral("broken.qml"), "// Plugin for Kova4\n//Name:Broken\nimport QtQuick 2.5\nItem {\n");
    QVERIFY(m_pPlugins->checkPluginFile(broken));
    broken.bAutoRun = true;
    m_pPlugins->updatePlugin(broken);
    SPluginRecord good;
    good.stPathFileName = writePlugin(QStringLiteral("good.qml"), samplePlugin("Good"));
    QVERIFY(m_pPlugins->checkPluginFile(good));
    good.bAutoRun = true;
    m_pPlugins->updatePlugin(good);

    // A second host plays the restarted program: it knows the two plug-ins only from what
    // updatePlugin stored, and loadPlugins both reads them and starts those marked bAutoRun.
    CGlobalPlugins restarted;
    restarted.loadPlugins();
    // One warning for two plug-ins: the first failure must not keep the second from starting.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
    QVERIFY2(m_pPrompt->m_lEntries.at(0).stText.contains(QStringLiteral("broken.qml")),
             qPrintable(m_pPrompt->m_lEntries.at(0).stText));
    QVERIFY(m_pPrompt->m_lEntries.at(0).stText.contains(QStringLiteral("Expected token")));
    QCOMPARE(restarted.records().size(), 2);
    QVERIFY(!restarted.records().at(0).bLoaded);
    QVERIFY(!restarted.records().at(0).bLoading);
    QVERIFY(!restarted.records().at(0).pView);
    QVERIFY(restarted.records().at(1).bLoaded);
    QCOMPARE(pluginDocks(*m_pWindow).size(), 1);
    QCOMPARE(pluginDocks(*m_pWindow).first()->windowTitle(), QStringLiteral("Good"));
}

void TstPluginHost::loaderFailureAfterTrial()
{
    // The file passes the trial and is broken before the loader reads it.
    qmlRegisterType<FileBreaker>("PluginHostTest", 1, 0, "FileBreaker");
    SPluginRecord record;
    // The path binding is evaluated on creation and names the very file being run. The trial
    // therefore compiles the good text and creates the item, whose setter breaks the file, and the
    // loader then reads the broken text.
    record.stPathFileName =
        writePlugin(QStringLiteral("changing.qml"), "// Plugin for Kova4\n//Name:Changing\n"
                                                    "import QtQuick 2.5\nimport PluginHostTest 1.0\n"
                                                    "Item { FileBreaker { path: workingDir + "
                                                    "'/changing.qml' } }\n");
    QVERIFY(m_pPlugins->checkPluginFile(record));
    // The loader's parse error also goes to the message log, so the recorder is told to accept it.
    m_pRecorder->allowAlways(QStringLiteral("changing.qml:5:1: Expected token"));
    QElapsedTimer timer;
    timer.start();
    m_pPlugins->startPlugin(record);
    // A limit against a start that sits out a wait instead of ending on the loader's error.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
    QVERIFY2(m_pPrompt->m_lEntries.at(0).stText.contains(QStringLiteral("Expected token")),
             qPrintable(m_pPrompt->m_lEntries.at(0).stText));
    const SPluginRecord &failed = m_pPlugins->records().at(0);
    QVERIFY(!failed.bLoading);
    QVERIFY(!failed.bLoaded);
    QVERIFY(!failed.pView);
    QVERIFY(!failed.pDock);
    QVERIFY(pluginDocks(*m_pWindow).isEmpty());
}

void TstPluginHost::libraryRecordIsRefused()
{
    // Built by hand without checkPluginFile, and no such file is written. bValid is set so that
    // the refusal follows from the DLL type and not from a failed check.
    SPluginRecord record;
    record.stPluginName = QStringLiteral("Native");
    record.stPluginType = QStringLiteral("DLL");
    record.stPathFileName = userPluginDir() + QStringLiteral("/native.adll");
    record.stAliasName = QStringLiteral("NAT");
    record.bValid = true;
    m_pPlugins->updatePlugin(record);
    QVERIFY(!m_pPlugins->runPluginMacro(QStringLiteral("NAT go")));
    m_pPlugins->startPlugin(record);
    // One warning from the macro and one from the direct start.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 2);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
    QVERIFY(!m_pPlugins->records().at(0).bLoading);
    QVERIFY(pluginDocks(*m_pWindow).isEmpty());
}

void TstPluginHost::geometryKeptBesidePlugin()
{
    SPluginRecord record;
    record.stPathFileName = writePlugin(QStringLiteral("rotor.qml"), samplePlugin("Rotor"));
    QVERIFY(m_pPlugins->checkPluginFile(record));
    m_pPlugins->startPlugin(record);
    QDockWidget *pDock = pluginDocks(*m_pWindow).value(0);
    QVERIFY(pDock);
    pDock->setGeometry(QRect(137, 91, 333, 222));
    // Gives the window system time to apply the move and the new size.
    QTest::qWait(10);
    // The geometry is read back, because the window system may adjust the requested rectangle; the
    // second start is compared with what was really shown.
    const QRect placed = pDock->geometry();
    pDock->close();
    // Waits for the closed dock to be deleted; otherwise value(0) below could return the old dock.
    QTRY_VERIFY(pluginDocks(*m_pWindow).isEmpty());
    // The file name is the whole plug-in name plus ".ini", so rotor.qml gets rotor.qml.ini beside
    // it.
    QSettings ini(record.stPathFileName + QStringLiteral(".ini"), QSettings::IniFormat);
    QVERIFY(!ini.value(QStringLiteral("PluginInfo/geometry")).toByteArray().isEmpty());

    m_pPlugins->startPlugin(record);
    QDockWidget *pAgain = pluginDocks(*m_pWindow).value(0);
    QVERIFY(pAgain);
    QCOMPARE(pAgain->geometry(), placed);
}

void TstPluginHost::pageOfEmptyFolder()
{
    ConfigOnPluginPage config(m_pWindow.get());
    QStandardItemModel *pModel = config.model();
    QVERIFY(pModel);
    QCOMPARE(pModel->rowCount(), 0);
    QStringList lHeaders;
    for (int i = 0; i < pModel->columnCount(); ++i)
        lHeaders << pModel->headerData(i, Qt::Horizontal).toString();
    // The texts are compared as they stand, spelling included. Their order fixes the column
    // numbers the other page tests use: 1 auto load, 2 macro name, 3 parameters, 4 the button.
    QCOMPARE(lHeaders, (QStringList {"Pluging name", "Auto load", "Name for macros", "Parameters", "Load"}));
    config.save();
    QCOMPARE(storedPluginSections(), 0);
}

void TstPluginHost::pageListsDeepPlugin()
{
    const QString stPath = writePlugin(QStringLiteral("one/two/deep.qml"), samplePlugin("Deep"));
    // Lies in a folder the scan passes through, so a single row shows that the scan descends but
    // takes plug-in files only.
    writePlugin(QStringLiteral("one/readme.txt"), "no plug-in");
    ConfigOnPluginPage config(m_pWindow.get());
    QCOMPARE(config.model()->rowCount(), 1);
    QCOMPARE(config.model()->item(0, 0)->text(), QStringLiteral("Deep"));
    QCOMPARE(config.model()->item(0, 1)->text(), QStringLiteral("Start"));
    QCOMPARE(config.model()->item(0, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(config.model()->item(0, 4)->data(CDlgPluginSettings::kPathRole).toString(), stPath);
    QCOMPARE(config.model()->item(0, 4)->data(CDlgPluginSettings::kTypeRole).toString(), QStringLiteral("QML"));
    // Showing the page again does not scan again.
    writePlugin(QStringLiteral("later.qml"), samplePlugin("Later"));
    config.dlg.findChild<QListWidget *>(QStringLiteral("listPages"))->setCurrentRow(0);
    config.dlg.findChild<QListWidget *>(QStringLiteral("listPages"))
        ->setCurrentRow(CDlgQuorvelConfig::PluginSettingsPage);
    QCOMPARE(config.model()->rowCount(), 1);
}

void TstPluginHost::pageClearedAliasStoredEmpty()
{
    SPluginRecord record;
    record.stPathFileName = writePlugin(QStringLiteral("clear.qml"), samplePlugin("Clear"));
    // The page tests work on globalSettings instead of m_pPlugins, because that is the object the
    // dialog's changes arrive in.
    QVERIFY(globalSettings->checkPluginFile(record));
    record.stAliasName = QStringLiteral("CLR");
    record.bAutoRun = true;
    globalSettings->updatePlugin(record);

    ConfigOnPluginPage config(m_pWindow.get());
    const int iRow = config.row(QStringLiteral("Clear"));
    QVERIFY(iRow >= 0);
    QCOMPARE(config.model()->item(iRow, 2)->text(), QStringLiteral("CLR"));
    QCOMPARE(config.model()->item(iRow, 1)->checkState(), Qt::Checked);
    // Clears the cell through the edit role, as an editor in the table would.
    config.model()->item(iRow, 2)->setData(QString(), Qt::EditRole);
    config.model()->item(iRow, 1)->setCheckState(Qt::Unchecked);
    config.save();
    const QMap<QString, QString> stored = storedSection(QStringLiteral("Plugin-clear"));
    // The default tells the two cases apart: a missing key would give "absent", while a key stored
    // empty gives the empty text wanted here.
    QCOMPARE(stored.value(QStringLiteral("AliasName"), QStringLiteral("absent")), QString());
    QCOMPARE(stored.value(QStringLiteral("autoRun")), QStringLiteral("0"));
    // The old alias stops working in the running program as well, not just after a restart.
    QVERIFY(!globalSettings->runPluginMacro(QStringLiteral("CLR now")));
    QVERIFY(pluginDocks(*m_pWindow).isEmpty());
}

void TstPluginHost::pageLibraryIsSavedNotStarted()
{
    kovatest::copyPluginLibrary(QStringLiteral("PluginLibInfo.adll"), QStringLiteral("native.adll"));
    // Queued before the dialog is created, since its constructor shows the page and the question
    // comes up during that scan.
    m_pPrompt->m_qAnswers.enqueue(true); // load it to read its name
    ConfigOnPluginPage config(m_pWindow.get());
    QCOMPARE(config.model()->rowCount(), 1);
    QCOMPARE(config.model()->item(0, 4)->data(CDlgPluginSettings::kTypeRole).toString(), QStringLiteral("DLL"));
    const QString stName = config.model()->item(0, 0)->text();
    config.model()->item(0, 3)->setData(QStringLiteral("lib params"), Qt::EditRole);
    // Drops the question recorded during the scan, so the count below covers the button press
    // alone.
    m_pPrompt->m_lEntries.clear();
    config.press(0);
    QVERIFY(pluginDocks(*m_pWindow).isEmpty());
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
    // The section is named after the file, native.adll giving Plugin-native, while the lookup
    // below uses the name read from the table.
    QCOMPARE(storedSection(QStringLiteral("Plugin-native")).value(QStringLiteral("Params")),
             QStringLiteral("lib params"));
    const SPluginRecord *pStored = globalSettings->pluginRecord(stName);
    QVERIFY(pStored);
    QCOMPARE(pStored->stParams, QStringLiteral("lib params"));
}

void TstPluginHost::pageTwiceGivesTwoDocks()
{
    writePlugin(QStringLiteral("twice.qml"), samplePlugin("Twice"));
    ConfigOnPluginPage config(m_pWindow.get());
    QCOMPARE(config.model()->rowCount(), 1);
    config.press(0);
    // The button does not reuse a running plug-in, even though this one has a runCmd that a macro
    // would be delivered to.
    config.press(0);
    const QList<QDockWidget *> docks = pluginDocks(*m_pWindow);
    QCOMPARE(docks.size(), 2);
    for (QDockWidget *pDock : docks) {
        QCOMPARE(pDock->windowTitle(), QStringLiteral("Twice"));
        QVERIFY(pDock->isFloating());
    }
}

void TstPluginHost::pageParamsSeenByPlugin()
{
    writePlugin(QStringLiteral("params.qml"), samplePlugin("Params"));
    ConfigOnPluginPage config(m_pWindow.get());
    config.model()->item(0, 3)->setData(QStringLiteral("az=120"), Qt::EditRole);
    // Nothing is saved by hand: the press itself takes the edited row, stores it and then starts
    // the plug-in with it.
    config.press(0);
    const SPluginRecord *pRecord = globalSettings->pluginRecord(QStringLiteral("Params"));
    QVERIFY(pRecord);
    QObject *pItem = pluginItem(pRecord->pView);
    QVERIFY(pItem);
    QCOMPARE(pItem->property("params").toString(), QStringLiteral("az=120"));
    QCOMPARE(storedSection(QStringLiteral("Plugin-params")).value(QStringLiteral("Params")), QStringLiteral("az=120"));
}

void TstPluginHost::pageNeverShownWritesNothing()
{
    writePlugin(QStringLiteral("unseen.qml"), samplePlugin("Unseen"));
    // Created directly, because ConfigOnPluginPage would select the plug-in page.
    CDlgQuorvelConfig dlg(m_pWindow.get(), 0);
    dlg.show();
    dlg.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
    // The page object exists from the start but has no model until it is shown, so saving has no
    // rows to write.
    QVERIFY(!dlg.pluginSettingsPage()->model());
    QCOMPARE(storedPluginSections(), 0);
    QVERIFY(!globalSettings->pluginRecord(QStringLiteral("Unseen")));
}

QTEST_MAIN(TstPluginHost)
#include "tst_pluginhost.moc"

// Layout files: which file a name resolves to, what loading, saving and
// resetting do to the window and to the program's settings file, the file
// dialogs through the scripted prompt, and that the program's settings path
// never moves, not even for a thread reading it during saves.

#include "app/layouts/layoutfiles.h"
#include "config/settings.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/messagerecorder.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {
// A window with two docks, so that a layout has something to place.
class TestWindow : public QMainWindow
{
public:
    TestWindow()
    {
        for (const char *name : {"DockA", "DockB"}) {
            auto *pDock = new QDockWidget(QString::fromLatin1(name), this);
            // saveState() and restoreState() match docks by object name, so a layout saved from
            // one window fits another only if both use the same names.
            pDock->setObjectName(QString::fromLatin1(name));
            pDock->setWidget(new QWidget(pDock));
            addDockWidget(Qt::LeftDockWidgetArea, pDock);
        }
        setCentralWidget(new QWidget(this));
        resize(640, 480);
        show();
    }
    QDockWidget *dock(const char *name) const { return findChild<QDockWidget *>(QString::fromLatin1(name)); }
    // A placement that differs from the starting one in area, visibility
    // and size.
    void rearrange(const QSize &size)
    {
        // Adding a dock that the window already holds moves it to the new area.
        addDockWidget(Qt::RightDockWidgetArea, dock("DockB"));
        dock("DockA")->hide();
        resize(size);
    }
};

QString inUserData(const QString &stName)
{
    return QDir(userDataDir()).filePath(stName);
}

void writeLayout(const QString &stPath, const QByteArray &geometry, const QByteArray &state)
{
    // The file is written at the latest when this object is destroyed, so it is complete once the
    // function returns.
    QSettings file(stPath, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Panels"));
    file.setValue(QStringLiteral("geometry"), geometry);
    file.setValue(QStringLiteral("state"), state);
}

QByteArray readValue(const QString &stPath, const QString &stKey)
{
    QSettings file(stPath, QSettings::IniFormat);
    // A missing file or key also gives an empty array, so this cannot tell a missing value from an
    // empty one.
    return file.value(QStringLiteral("Panels/") + stKey).toByteArray();
}

// The layout of a window arranged as rearrange() does, saved to stPath.
void writeRearranged(const QString &stPath, const QSize &size)
{
    TestWindow other;
    other.rearrange(size);
    // The 0 is the version stored in the state; restoring works only with the same number.
    writeLayout(stPath, other.saveGeometry(), other.saveState(0));
}

bool isRearranged(const TestWindow &w)
{
    // isHidden() tells whether the dock itself was hidden, whatever the state of its window. The
    // size is not looked at here, so tests that care about it compare it separately.
    return w.dockWidgetArea(w.dock("DockB")) == Qt::RightDockWidgetArea && w.dock("DockA")->isHidden();
}

bool isUntouched(const TestWindow &w)
{
    // These are the values the constructor sets, so they have to change together with it.
    return w.dockWidgetArea(w.dock("DockB")) == Qt::LeftDockWidgetArea && !w.dock("DockA")->isHidden()
           && w.size() == QSize(640, 480);
}
} // namespace

class TstLayoutFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutPathOfNames_data();
    void layoutPathOfNames();
    void loadBareNameAndForeignPath_data();
    void loadBareNameAndForeignPath();
    void saveKeepsAnotherSuffix();
    void saveThenLoadRoundTrip();
    void loadWithoutPanelsChangesNothing();
    void cancelledDialogs_data();
    void cancelledDialogs();
    void dialogAnswerIsTheFileUsed();
    void resetWithoutPanelsIni();
    void resetFromPanelsIni_data();
    void resetFromPanelsIni();
    void readerThreadNeverSeesTheLayout();

private:
    // Holds the settings file and stands in for a folder outside the user data folder; it is
    // removed with the test object.
    QTemporaryDir m_dir;
    // The settings path every test must leave in force; cleanup() compares against it.
    QString m_stIni;
    // Records messages from the end of initTestCase() on and is checked after each test.
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
};

void TstLayoutFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_stIni = m_dir.filePath(QStringLiteral("Kova4.ini"));
    // Settings objects made without a path use this file from here on, which keeps the tests away
    // from real settings.
    setSettingsFile(m_stIni);
    QVERIFY(QDir().mkpath(userDataDir()));
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
}

void TstLayoutFiles::init()
{
    // Files left by an earlier test would change what a name resolves to or what a folder listing
    // shows, so each test starts with an empty folder.
    QDir data(userDataDir());
    for (const QString &st : data.entryList(QDir::Files))
        QVERIFY(data.remove(st));
    QFile::remove(m_stIni);
    Settings settings;
    // Neither value is a real layout. They serve as markers: a test that finds them unchanged
    // knows that the program's own layout was not overwritten.
    settings.setValue(QStringLiteral("Panels/geometry"), QByteArray("ini geometry"));
    settings.setValue(QStringLiteral("Panels/state"), QByteArray("ini state"));
}

void TstLayoutFiles::cleanup()
{
    // Whatever the operation, the program's settings stay where they were.
    QCOMPARE(g_stSettingsFile, m_stIni);
    m_pWarnings->check();
}

void TstLayoutFiles::layoutPathOfNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // in the user data folder
    // A name without suffix gets ".layout", a name with one keeps it, and folders in front of the
    // name are dropped.
    QTest::newRow("bare") << "contest"
                          << "contest.layout";
    QTest::newRow("with suffix") << "contest.layout"
                                 << "contest.layout";
    QTest::newRow("other suffix") << "mine.ini"
                                  << "mine.ini";
    QTest::newRow("path elsewhere") << "/somewhere/else/b4contest.layout"
                                    << "b4contest.layout";
    QTest::newRow("relative path") << "sub/dir/x"
                                   << "x.layout";
}

void TstLayoutFiles::layoutPathOfNames()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    TestWindow w;
    ScriptedUserPrompt prompt;
    // Loading and saving must resolve a given name alike, and without asking: no dialog may be
    // recorded.
    for (bool bSave : {false, true})
        QCOMPARE(LayoutFiles(w).layoutPath(name, bSave), inUserData(file));
    QCOMPARE(prompt.m_lEntries.size(), 0);
}

void TstLayoutFiles::loadBareNameAndForeignPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bare name") << "contest";
    QTest::newRow("path to another folder") << "FOREIGN/contest.layout";
}

void TstLayoutFiles::loadBareNameAndForeignPath()
{
    QFETCH(QString, name);
    // FOREIGN stands for the temporary folder, where the decoy file lies.
    name.replace(QStringLiteral("FOREIGN"), m_dir.path());
    // The foreign file of the same name holds no layout; the user data
    // folder's holds the rearranged one.
    writeLayout(m_dir.filePath(QStringLiteral("contest.layout")), QByteArray(), QByteArray());
    writeRearranged(inUserData(QStringLiteral("contest.layout")), QSize(500, 400));
    TestWindow w;
    QVERIFY(isUntouched(w));
    QVERIFY(LayoutFiles(w).load(name));
    QVERIFY(isRearranged(w));
    QCOMPARE(w.size(), QSize(500, 400));
    // Loading leaves the program's own layout alone.
    QCOMPARE(readValue(m_stIni, QStringLiteral("state")), QByteArray("ini state"));
}

void TstLayoutFiles::saveKeepsAnotherSuffix()
{
    TestWindow w;
    w.rearrange(QSize(520, 410));
    QVERIFY(LayoutFiles(w).save(QStringLiteral("mine.ini")));
    QVERIFY(QFile::exists(inUserData(QStringLiteral("mine.ini"))));
    QVERIFY(!QFile::exists(inUserData(QStringLiteral("mine.ini.layout"))));
    // The window has not changed since the save, so asking it again gives the same bytes.
    QCOMPARE(readValue(inUserData(QStringLiteral("mine.ini")), QStringLiteral("geometry")), w.saveGeometry());
    QCOMPARE(readValue(inUserData(QStringLiteral("mine.ini")), QStringLiteral("state")), w.saveState(0));
    QCOMPARE(readValue(m_stIni, QStringLiteral("geometry")), QByteArray("ini geometry"));
}

void TstLayoutFiles::saveThenLoadRoundTrip()
{
    {
        // The block destroys the source window before the second one is made, so the arrangement
        // can reach that one only through the file.
        TestWindow source;
        source.rearrange(QSize(560, 420));
        QVERIFY(LayoutFiles(source).save(QStringLiteral("b4contest")));
    }
    QVERIFY(QFile::exists(inUserData(QStringLiteral("b4contest.layout"))));
    TestWindow w;
    QVERIFY(LayoutFiles(w).load(QStringLiteral("b4contest.layout")));
    QVERIFY(isRearranged(w));
    QCOMPARE(w.size(), QSize(560, 420));
}

void TstLayoutFiles::loadWithoutPanelsChangesNothing()
{
    {
        // The block closes the file, so its content is on disk before the load below.
        QSettings file(inUserData(QStringLiteral("empty.layout")), QSettings::IniFormat);
        // The key name is right but the group is not, so load() must not take geometry from
        // outside Panels.
        file.setValue(QStringLiteral("Other/geometry"), QByteArray("not a layout"));
    }
    TestWindow w;
    const QByteArray before = w.saveState(0);
    // Two ways to have no layout, a file without the Panels group and no file at all; both return
    // false and leave the window as it was.
    QVERIFY(!LayoutFiles(w).load(QStringLiteral("empty")));
    QVERIFY(!LayoutFiles(w).load(QStringLiteral("missing")));
    QVERIFY(isUntouched(w));
    QCOMPARE(w.saveState(0), before);
}

void TstLayoutFiles::cancelledDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("load") << false << "open"
                          << "Load layout";
    QTest::newRow("save") << true << "save"
                          << "Save layout";
}

void TstLayoutFiles::cancelledDialogs()
{
    QFETCH(bool, save);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    // A valid layout is there to be loaded, so a false result comes from the cancelled dialog and
    // not from a missing file.
    writeRearranged(inUserData(QStringLiteral("contest.layout")), QSize(500, 400));
    ScriptedUserPrompt prompt; // answers every file dialog with cancel
    TestWindow w;
    // Without a name, save() and load() ask the user through the prompt.
    QVERIFY(!(save ? LayoutFiles(w).save() : LayoutFiles(w).load()));
    QCOMPARE(prompt.m_lEntries.size(), 1);
    const ScriptedUserPrompt::Entry &e = prompt.m_lEntries.constFirst();
    QCOMPARE(e.stKind, kind);
    QCOMPARE(e.stTitle, title);
    // For file dialogs the recorded text is the folder they start in.
    QCOMPARE(e.stText, userDataDir());
    QCOMPARE(e.stFilter, QStringLiteral("*.layout"));
    QVERIFY(isUntouched(w));
    // The listing still shows just the prepared file, so a cancelled save has created nothing.
    QCOMPARE(QDir(userDataDir()).entryList(QDir::Files), QStringList {QStringLiteral("contest.layout")});
}

void TstLayoutFiles::dialogAnswerIsTheFileUsed()
{
    // The file the user picks is the one written and read, wherever it is;
    // a picked name without suffix gets ".layout".
    ScriptedUserPrompt prompt;
    // Answers are taken in order: the first goes to the save dialog and the second to the load
    // dialog. The first lacks the suffix and the second has it, so the load works only if saving
    // added it.
    prompt.m_qFiles.enqueue(m_dir.filePath(QStringLiteral("picked")));
    prompt.m_qFiles.enqueue(m_dir.filePath(QStringLiteral("picked.layout")));
    {
        TestWindow source;
        source.rearrange(QSize(530, 390));
        QVERIFY(LayoutFiles(source).save());
    }
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("picked.layout"))));
    TestWindow w;
    QVERIFY(LayoutFiles(w).load());
    QVERIFY(isRearranged(w));
    QCOMPARE(w.size(), QSize(530, 390));
    QCOMPARE(prompt.count(QStringLiteral("save")), 1);
    QCOMPARE(prompt.count(QStringLiteral("open")), 1);
}

void TstLayoutFiles::resetWithoutPanelsIni()
{
    TestWindow w;
    // With no panels.ini to read, reset() leaves the window alone and stores an empty geometry and
    // state in the settings.
    LayoutFiles(w).reset();
    QVERIFY(isUntouched(w));
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    // The keys have to be checked for existence first, because value() gives an empty array for a
    // missing key as well.
    QVERIFY(settings.contains(QStringLiteral("geometry")));
    QVERIFY(settings.contains(QStringLiteral("state")));
    QCOMPARE(settings.value(QStringLiteral("geometry")).toByteArray(), QByteArray());
    QCOMPARE(settings.value(QStringLiteral("state")).toByteArray(), QByteArray());
}

void TstLayoutFiles::resetFromPanelsIni_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // where the reset layout is written; DIR = the temporary folder
    // An empty name means panels.ini. Unlike layoutPath(), resetPath() adds no ".layout" and keeps
    // an absolute path, as the other rows show.
    QTest::newRow("default panels.ini") << ""
                                        << "panels.ini";
    QTest::newRow("name kept as it is") << "factory.ini"
                                        << "factory.ini";
    QTest::newRow("absolute path stays") << "DIR/elsewhere.ini"
                                         << "DIR/elsewhere.ini";
}

void TstLayoutFiles::resetFromPanelsIni()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    name.replace(QStringLiteral("DIR"), m_dir.path());
    file.replace(QStringLiteral("DIR"), m_dir.path());
    // filePath() returns an absolute path unchanged, so this expression serves all three rows.
    const QString stPath = QDir(userDataDir()).filePath(file);
    QCOMPARE(LayoutFiles::resetPath(name), stPath);
    writeRearranged(stPath, QSize(480, 360));
    TestWindow w;
    LayoutFiles(w).reset(name);
    QVERIFY(isRearranged(w));
    QCOMPARE(w.size(), QSize(480, 360));
    // The reset layout is now the program's saved one.
    QCOMPARE(readValue(m_stIni, QStringLiteral("geometry")), readValue(stPath, QStringLiteral("geometry")));
    QCOMPARE(readValue(m_stIni, QStringLiteral("state")), readValue(stPath, QStringLiteral("state")));
    QVERIFY(readValue(m_stIni, QStringLiteral("state")) != QByteArray("ini state"));
}

void TstLayoutFiles::readerThreadNeverSeesTheLayout()
{
    TestWindow w;
    std::atomic<bool> stop {false};
    std::atomic<int> reads {0};
    std::atomic<int> wrong {0};
    // The reader makes a new Settings object in each round and so looks up the settings path
    // again. If a save pointed that path at the layout file even briefly, the reader would find
    // another geometry than the marker. It only counts, and the main thread does the checking.
    std::thread reader([&] {
        while (!stop.load()) {
            Settings settings;
            if (settings.value(QStringLiteral("Panels/geometry")).toByteArray() != QByteArray("ini geometry"))
                ++wrong;
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Every round has another size, from 400 x 300 to 599 x 499, so each save writes new
        // content.
        w.resize(400 + i, 300 + i);
        // A failed save ends the loop, not the function, since destroying a thread that is still
        // joinable terminates the program. The comparison at the end then fails, because the file
        // does not hold the current size.
        if (!LayoutFiles(w).save(QStringLiteral("race")))
            break;
        // The reader is given time to run during the saves.
        if (i % 20 == 0)
            QTest::qWait(1);
    }
    // The reader has read at least once after the last save.
    const int after = reads.load();
    // One more read is not enough, as it may have begun before the last save ended. With after =
    // 10, read 11 may be such a one, but read 12 began later, so the count has to reach 12.
    QTRY_VERIFY(reads.load() > after + 1);
    stop = true;
    // The thread uses local variables by reference, so it has to end before they go out of scope;
    // after the join the counters no longer change.
    reader.join();
    QCOMPARE(wrong.load(), 0);
    QVERIFY(reads.load() > 0);
    QCOMPARE(readValue(inUserData(QStringLiteral("race.layout")), QStringLiteral("geometry")), w.saveGeometry());
}

QTEST_MAIN(TstLayoutFiles)
#include "tst_layoutfiles.moc"

// The scan of the mode plug-in folder, with real test plug-ins copied under
// chosen file names. The registry is process-wide and each scan adds to it,
// so the case that needs an empty registry runs first and the others check
// only the names they add.

#include "modehost/adifmodes.h"
#include "modehost/moderegistry.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString pluginFile(const QString &stBase)
{
    return stBase + modePluginFilePattern().mid(1); // "*.so" -> ".so"
}

// Copies a built test plug-in into stDir as stName.
bool copyPlugin(const QString &stPlugin, const QString &stDir, const QString &stName)
{
    return QFile::copy(testdirs::testPluginDir("/") + pluginFile(stPlugin), stDir + QLatin1Char('/') + stName);
}

// Whether any file below stDir is mapped into this process.
bool mappedFrom(const QString &stDir)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QFile::encodeName(stDir));
}

} // namespace

class TestModeRegistry : public QObject
{
    Q_OBJECT

private slots:
    void nothingRegistrable();
    void namesFromGetNameOrFile();
    void laterListingReplaces();
    void lookupsAddNothing();
    void userFolderIsScannedToo();
    void scanAheadIsTakenOnce();
    void kinds_data();
    void kinds();
};

void TestModeRegistry::nothingRegistrable()
{
    QVERIFY(modeRegistry().isEmpty());
    QVERIFY(subModeMap().isEmpty());

    QTemporaryDir tmp;
    // A missing folder, then an empty one.
    loadModePlugins(tmp.filePath(QStringLiteral("missing")));
    QVERIFY(modeRegistry().isEmpty());
    QCOMPARE(subModeMap().size(), 146); // the scan fills the submode map first
    QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("empty")));
    loadModePlugins(tmp.filePath(QStringLiteral("empty")));
    QVERIFY(modeRegistry().isEmpty());

    // Libraries without Delete, a file that is no library and a folder
    // whose name looks like one.
    const QString stDir = tmp.path();
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoDelete"), stDir, pluginFile(QStringLiteral("x"))));
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoDelete"), stDir, pluginFile(QStringLiteral("FT8"))));
    QFile text(stDir + QLatin1Char('/') + pluginFile(QStringLiteral("notalib")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("this is not a shared library\n");
    text.close();
    QVERIFY(QDir(stDir).mkdir(pluginFile(QStringLiteral("folder"))));
    loadModePlugins(stDir);
    QVERIFY(modeRegistry().isEmpty());
#ifdef Q_OS_LINUX
    QVERIFY(!mappedFrom(stDir));
#endif
}

void TestModeRegistry::namesFromGetNameOrFile()
{
    QTemporaryDir tmp;
    const QString stDir = tmp.path();
    // GetName says RTTY, whatever the file is called.
    QVERIFY(copyPlugin(QStringLiteral("TestMode"), stDir, pluginFile(QStringLiteral("whatever"))));
    // Without GetName: the file name without its last extension.
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoName"), stDir, pluginFile(QStringLiteral("FT8"))));
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoName"), stDir, pluginFile(QStringLiteral("a.b"))));
    // Only the library pattern is listed.
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoName"), stDir, QStringLiteral("SSB.txt")));
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoDelete"), stDir, pluginFile(QStringLiteral("CW"))));
    loadModePlugins(stDir);

    const SModePluginInfo rtty = modeRegistry().value(QStringLiteral("RTTY"));
    QCOMPARE(rtty.fileName, pluginFile(QStringLiteral("whatever")));
    QCOMPARE(rtty.title, QStringLiteral("RTTY"));
    QCOMPARE(rtty.name, QStringLiteral("RTTY"));
    const SModePluginInfo ft8 = modeRegistry().value(QStringLiteral("FT8"));
    QCOMPARE(ft8.fileName, pluginFile(QStringLiteral("FT8")));
    QCOMPARE(ft8.title, QStringLiteral("FT8"));
    QCOMPARE(ft8.name, QStringLiteral("FT8"));
    QCOMPARE(modeRegistry().value(QStringLiteral("a.b")).fileName, pluginFile(QStringLiteral("a.b")));
    QVERIFY(!modeRegistry().contains(QStringLiteral("SSB")));
    QVERIFY(!modeRegistry().contains(QStringLiteral("CW")));
    QVERIFY(!modeRegistry().contains(QStringLiteral("NODELETE")));
    // Keys in UTF-16 order: upper case before lower case.
    QCOMPARE(modeRegistry().keys(), QStringList({"FT8", "RTTY", "a.b"}));
#ifdef Q_OS_LINUX
    QVERIFY(!mappedFrom(stDir)); // nothing stays loaded
#endif
}

// The listing goes by name without regard to case; of two libraries with
// the same mode name the later one wins.
void TestModeRegistry::laterListingReplaces()
{
    QTemporaryDir tmp;
    const QString stDir = tmp.path();
    QVERIFY(copyPlugin(QStringLiteral("TestMode"), stDir, pluginFile(QStringLiteral("B"))));
    QVERIFY(copyPlugin(QStringLiteral("TestMode"), stDir, pluginFile(QStringLiteral("a"))));
    loadModePlugins(stDir);
    QCOMPARE(modeRegistry().value(QStringLiteral("RTTY")).fileName, pluginFile(QStringLiteral("B")));

    QTemporaryDir tmp2;
    QVERIFY(copyPlugin(QStringLiteral("TestMode"), tmp2.path(), pluginFile(QStringLiteral("c"))));
    loadModePlugins(tmp2.path());
    QCOMPARE(modeRegistry().value(QStringLiteral("RTTY")).fileName, pluginFile(QStringLiteral("c")));
}

void TestModeRegistry::lookupsAddNothing()
{
    QTemporaryDir tmp;
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoName"), tmp.path(), pluginFile(QStringLiteral("FT8"))));
    loadModePlugins(tmp.path());
    const QStringList before = modeRegistry().keys();
    QVERIFY(before.contains(QStringLiteral("FT8")));
    // Keys are case-sensitive.
    QVERIFY(!modeRegistry().contains(QStringLiteral("ft8")));
    const SModePluginInfo missing = modeRegistry().value(QStringLiteral("ft8"));
    QVERIFY(missing.fileName.isEmpty() && missing.title.isEmpty() && missing.name.isEmpty());
    QVERIFY(!missing.isJT());
    const SModePluginInfo none = modeRegistry().value(QStringLiteral("NOSUCHMODE"));
    QVERIFY(none.fileName.isEmpty());
    QCOMPARE(modeRegistry().keys(), before);
}

// Downloaded modes land in the user data root's plug-in folder; the scan
// reads it after the program's, so a download replaces a shipped library.
void TestModeRegistry::userFolderIsScannedToo()
{
    QTemporaryDir tmp;
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), tmp.path());
    resetFolderCache();
    QVERIFY(QDir().mkpath(userModePluginDir()));
    QVERIFY(
        copyPlugin(QStringLiteral("TestModeNoName"), userModePluginDir(), pluginFile(QStringLiteral("DOWNLOADED"))));
    loadModePlugins();
    const SModePluginInfo info = modeRegistry().value(QStringLiteral("DOWNLOADED"));
    QCOMPARE(info.folder, userModePluginDir());
    QCOMPARE(modePluginPath(info), userModePluginDir() + QLatin1Char('/') + pluginFile(QStringLiteral("DOWNLOADED")));
    QCOMPARE(modeRegistryFolder(), modePluginDir());
    // Entries of earlier scans keep their own folders.
    QVERIFY(modePluginPath(modeRegistry().value(QStringLiteral("FT8"))) != modePluginPath(info));
}

// The start's probe on a worker registers what the scan in the GUI thread
// would; the next scan probes the folders again.
void TestModeRegistry::scanAheadIsTakenOnce()
{
    QTemporaryDir tmp;
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), tmp.path());
    resetFolderCache();
    QVERIFY(QDir().mkpath(userModePluginDir()));
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoName"), userModePluginDir(), pluginFile(QStringLiteral("AHEAD"))));
    startModePluginScan();
    loadModePlugins();
    const SModePluginInfo info = modeRegistry().value(QStringLiteral("AHEAD"));
    QCOMPARE(info.folder, userModePluginDir());
    QCOMPARE(info.title, QStringLiteral("AHEAD"));
    QCOMPARE(modeRegistryFolder(), modePluginDir());
    QVERIFY(!modeRegistry().contains(QStringLiteral("LATER")));
    QVERIFY(copyPlugin(QStringLiteral("TestModeNoName"), userModePluginDir(), pluginFile(QStringLiteral("LATER"))));
    loadModePlugins();
    QCOMPARE(modeRegistry().value(QStringLiteral("LATER")).folder, userModePluginDir());
}

void TestModeRegistry::kinds_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cw");
    QTest::addColumn<bool>("hell");
    QTest::addColumn<bool>("jt");
    QTest::addColumn<bool>("voice");
    QTest::newRow("CW") << "CW" << true << false << false << false;
    QTest::newRow("cw") << "cw" << true << false << false << false;
    QTest::newRow("HELL") << "HELL" << false << true << false << false;
    QTest::newRow("Hell") << "Hell" << false << true << false << false;
    QTest::newRow("JT65") << "JT65" << false << false << true << false;
    QTest::newRow("ft4") << "ft4" << false << false << true << false;
    QTest::newRow("Ft8") << "Ft8" << false << false << true << false;
    QTest::newRow("SSB") << "SSB" << false << false << false << true;
    QTest::newRow("am") << "am" << false << false << false << true;
    QTest::newRow("FM") << "FM" << false << false << false << true;
    QTest::newRow("JT9") << "JT9" << false << false << false << false;
    QTest::newRow("CWX") << "CWX" << false << false << false << false;
    QTest::newRow("RTTY") << "RTTY" << false << false << false << false;
    QTest::newRow("empty") << "" << false << false << false << false;
}

void TestModeRegistry::kinds()
{
    QFETCH(QString, title);
    SModePluginInfo info;
    info.title = title;
    info.name = QStringLiteral("CW"); // only the title counts
    QTEST(info.isCW(), "cw");
    QTEST(info.isHell(), "hell");
    QTEST(info.isJT(), "jt");
    QTEST(info.isVoice(), "voice");
}

QTEST_GUILESS_MAIN(TestModeRegistry)
#include "tst_moderegistry.moc"

// The "<mode>.set" store in a temporary user data folder, and the modem's
// pulse-shape choice read from it.

#include "platform/folders.h"
#include "platform/installregistry.h"
#include "plugins/fsk/modesettingsstore.h"
#include "plugins/fsk/mtfskmodem.h"

#include <QtTest>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

// Runs the store against real files in a scratch folder. init() points the program's user data
// folder at a new subfolder before each test, so a test starts with no settings file unless it
// writes one through writeFile().
class TstModeSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void missingFileCreatedEmpty();
    void readsModeData();
    void badContent_data();
    void badContent();
    void writeEmptyObject();
    void writeReplacesFile();
    void modemReadsShape_data();
    void modemReadsShape();

private:
    // Places a file in the current user data folder, replacing an old one of that name. It
    // bypasses the store, so tests can feed it content that the store would not write itself.
    void writeFile(const QString &name, const QByteArray &text);
    // Lives as long as the test object and removes the folder with its contents when destroyed.
    QTemporaryDir m_scratch;
    // The folder set by the latest init(); the tests build their expected paths from it.
    QString m_stUserData;
};

// If the scratch folder cannot be made, failing here keeps Qt Test from running the tests on a
// path that does not exist.
void TstModeSettingsStore::initTestCase()
{
    QVERIFY(m_scratch.isValid());
}

// Qt Test calls this for each data row as well, so the six rows of badContent get six folders and
// cannot see each other's files.
void TstModeSettingsStore::init()
{
    // A fresh user data folder per test function.
    static int s_iRun = 0;
    m_stUserData = m_scratch.filePath(QStringLiteral("user%1").arg(++s_iRun));
    QVERIFY(QDir().mkpath(m_stUserData));
    // The order matters: the folder must exist and be registered before the cache is dropped,
    // since a cached path would otherwise still lead to the previous test's folder. The comparison
    // after it confirms that the new path is in use.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_stUserData);
    resetFolderCache();
    QCOMPARE(userDataDir(), m_stUserData);
}

void TstModeSettingsStore::writeFile(const QString &name, const QByteArray &text)
{
    // The file is closed, and so flushed, when f goes out of scope, before the caller lets the
    // store read it. A failing QVERIFY leaves just this helper, not the test that called it.
    QFile f(m_stUserData + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Loading has a side effect: a missing file is created with zero bytes and the result is an empty
// object, not an error.
void TstModeSettingsStore::missingFileCreatedEmpty()
{
    const QString path = m_stUserData + QStringLiteral("/RTTYM.set");
    QVERIFY(!QFile::exists(path));
    ModeSettingsStore store(QStringLiteral("RTTYM"));
    QCOMPARE(store.filePath(), path);
    QVERIFY(store.loadModeSettings().isEmpty());
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
}

// The result is the inner "ModeData" object with keys of any name. The second file has no
// "ModeName" and is still read.
void TstModeSettingsStore::readsModeData()
{
    writeFile(QStringLiteral("RTTYM.set"), R"({"ModeName": "RTTYM", "ModeData": {"m_iTxShape": 1, "other": "x"}})");
    ModeSettingsStore store(QStringLiteral("RTTYM"));
    const QJsonObject &data = store.loadModeSettings();
    QCOMPARE(data.value(QStringLiteral("m_iTxShape")).toInt(), 1);
    QCOMPARE(data.value(QStringLiteral("other")).toString(), QStringLiteral("x"));
    // Nothing cached: each read sees the file as it is now.
    writeFile(QStringLiteral("RTTYM.set"), R"({"ModeData": {"m_iTxShape": 0}})");
    QCOMPARE(store.loadModeSettings().value(QStringLiteral("m_iTxShape")).toInt(), 0);
}

// Each row must load as an empty object. The array row matters most: it holds a well-formed
// "ModeData" object, but one level too deep to count. The last row is the zero-byte file that a
// first load leaves behind.
void TstModeSettingsStore::badContent_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no ModeData") << QByteArray(R"({"ModeName": "OLIVIA"})");
    QTest::newRow("ModeData not an object") << QByteArray(R"({"ModeName": "OLIVIA", "ModeData": [1, 2]})");
    QTest::newRow("ModeData a number") << QByteArray(R"({"ModeData": 5})");
    QTest::newRow("array document") << QByteArray(R"([{"ModeData": {"m_iTxShape": 1}}])");
    QTest::newRow("not JSON") << QByteArray("m_iTxShape=1");
    QTest::newRow("empty") << QByteArray();
}

void TstModeSettingsStore::badContent()
{
    QFETCH(QByteArray, text);
    writeFile(QStringLiteral("OLIVIA.set"), text);
    ModeSettingsStore store(QStringLiteral("OLIVIA"));
    QVERIFY(store.loadModeSettings().isEmpty());
}

void TstModeSettingsStore::writeEmptyObject()
{
    ModeSettingsStore store(QStringLiteral("CONTESTI"));
    store.writeModeSetData(QJsonObject());
    QFile f(m_stUserData + QStringLiteral("/CONTESTI.set"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Compared byte for byte, so indentation by four spaces, the empty object spread over two
    // lines and the final newline are all part of the format. The keys stand in alphabetical order
    // because QJsonObject keeps them sorted.
    QCOMPARE(text, QByteArray("{\n    \"ModeData\": {\n    },\n    \"ModeName\": \"CONTESTI\"\n}\n"));
}

// Writing replaces the whole file and merges nothing: "old" and "Extra" are gone afterwards. A
// caller that wants to keep other keys has to load them first and pass them in again.
void TstModeSettingsStore::writeReplacesFile()
{
    writeFile(QStringLiteral("RTTYM.set"),
              R"({"ModeName": "RTTYM", "ModeData": {"old": 1, "m_iTxShape": 0}, "Extra": 2})");
    ModeSettingsStore store(QStringLiteral("RTTYM"));
    QJsonObject data;
    data.insert(QStringLiteral("m_iTxShape"), 1);
    store.writeModeSetData(data);
    QFile f(m_stUserData + QStringLiteral("/RTTYM.set"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(root.keys(), (QStringList {QStringLiteral("ModeData"), QStringLiteral("ModeName")}));
    QCOMPARE(root.value(QStringLiteral("ModeName")).toString(), QStringLiteral("RTTYM"));
    QCOMPARE(root.value(QStringLiteral("ModeData")).toObject(), data);
    // A second store object reads the data back, so the result comes from the file and not from
    // state held by the writer.
    QCOMPARE(ModeSettingsStore(QStringLiteral("RTTYM")).loadModeSettings(), data);
}

void TstModeSettingsStore::modemReadsShape_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("shape");
    // Empty text means that no file is written at all; the shape then falls back to 0.
    QTest::newRow("no file") << QByteArray() << 0;
    QTest::newRow("olivia pulse") << QByteArray(R"({"ModeName": "RTTYM", "ModeData": {"m_iTxShape": 1}})") << 1;
    QTest::newRow("raised cosine") << QByteArray(R"({"ModeName": "RTTYM", "ModeData": {"m_iTxShape": 0}})") << 0;
    QTest::newRow("key absent") << QByteArray(R"({"ModeName": "RTTYM", "ModeData": {}})") << 0;
}

// Compares a modem that finds its shape through the settings file with a reference whose tables
// are built for the expected shape directly.
void TstModeSettingsStore::modemReadsShape()
{
    QFETCH(QByteArray, text);
    QFETCH(int, shape);
    if (!text.isEmpty())
        writeFile(QStringLiteral("RTTYM.set"), text);
    auto modem = std::make_unique<CMtFskModem>(rttymProfile(), nullptr);
    // Merely constructing the modem reads the settings, and that creates the file in the row that
    // has none.
    QVERIFY(QFile::exists(m_stUserData + QStringLiteral("/RTTYM.set")));
    MtFskProfile anonymous = rttymProfile();
    // With the mode name cleared, the reference is not tied to the RTTYM file; its shape comes
    // from the buildTables() call.
    anonymous.stModeName.clear();
    auto reference = std::make_unique<CMtFskModem>(anonymous, nullptr);
    reference->buildTables(shape);
    // A step of 997 spreads the samples over the table without comparing every entry.
    for (int i = 0; i < CMtFskModem::kShapeSize; i += 997)
        QCOMPARE(modem->shapeEntry(i), reference->shapeEntry(i));
    // The two pulses differ: the comparison above can tell them apart.
    reference->buildTables(1 - shape);
    QVERIFY(modem->shapeEntry(50000) != reference->shapeEntry(50000));
}

// No widgets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TstModeSettingsStore)
#include "tst_modesettingsstore.moc"

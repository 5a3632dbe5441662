// The plug-in registry: recognition of plug-in files in a KovPlugins tree
// by header and checksum, library plug-ins, the stored sections and the
// registry load.

#include "../common/messagerecorder.h"
#include "../common/peertools.h"
#include "../common/pluginfiles.h"
#include "contest/globalplugins.h"
#include "logbook/cdbquorvel.h"
#include "platform/crc12.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/testdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QtTest>

namespace {

const char kCategory[] = "kova.contest.plugins";

using kovatest::pluginPath;
using kovatest::writePlugin;

QString copyLibrary(const QString &stLibrary, const QString &stRelative)
{
    return kovatest::copyPluginLibrary(stLibrary, stRelative);
}

// Only the path is filled in; the other fields keep the record's defaults. checkPluginFile both
// reads and fills the record, so the tests take a fresh one for each check, and whatever it holds
// afterwards came from that check or from the stored section.
SPluginRecord recordOf(const QString &stPath)
{
    SPluginRecord r;
    r.stPathFileName = stPath;
    return r;
}

// The map is empty when nothing is stored under the section, which is how the tests show that a
// refused file left no trace.
QMap<QString, QString> section(const QString &stSection)
{
    return kovatest::storedSection(stSection);
}

// Writes key by key and leaves the section's other keys as they are. The checksum test needs this:
// it changes two values of Plugin-rotor while the stored crc has to stay.
void storeSection(const QString &stSection, const QMap<QString, QString> &values)
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    QVERIFY(pDb->beginGroup(stSection));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        QVERIFY(pDb->setValue(it.key(), it.value()));
    pDb->endGroup();
}

// A header that passes. The name is the text behind the colon with its blank kept, so this file
// registers as " Rotor", and lookups must spell it that way.
const QByteArray kRotor = "// Plugin for Kova4\n"
                          "// Name: Rotor\n"
                          "import QtQuick 2.0\n"
                          "Item {}\n";

} // namespace

// Qt Test runs the slots in the order declared, with init and cleanup around each test and each
// data row. The database is opened once and shared through CDBQuorvel::instance(), while each test
// builds its own CGlobalPlugins. A registry therefore starts empty, but stored sections would
// outlive it if init did not delete them.
class TstGlobalPlugins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void qmlHeader_data();
    void qmlHeader();
    void checksumThenUnchangedThenEdited();
    void oneSectionPerBaseName();
    void suffixes_data();
    void suffixes();
    void refusedFiles_data();
    void refusedFiles();
    void linkInsideTheFolder();
    void libraryAskedThenKnown();
    void libraryRefusedOrWithoutExport();
    void storedKeysThroughSqlite();
    void loadKeepsValidSectionsAndStartsAutoRun();
    void updateKeepsRunStateAddOverwrites();
    void waitForLoadingGivesUp();
    void readRecordDefaults();

private:
    // One recorder serves the whole run. init empties it, so the line counts in a test cover that
    // test alone.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // Made anew for each test: m_qAnswers holds the replies queued in advance, m_lEntries what was
    // asked.
    ScriptedUserPrompt *m_pPrompt = nullptr;
    // Kept so that the sqlite3 tool can open the same file the registry writes to.
    QString m_stDbPath;
};

void TstGlobalPlugins::initTestCase()
{
    // SQLite creates a missing database file but not its folder, so the folder comes first.
    QDir().mkpath(userDataDir());
    m_stDbPath = userDataDir() + QStringLiteral("/quorvel.db3");
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDbPath));
    m_pRecorder = new kovatest::MessageRecorder;
}

void TstGlobalPlugins::init()
{
    // Without a connection name the query runs on Qt's default connection, so the database has to
    // be open by now. Only plug-in sections go. They must, since every qmlHeader row uses
    // Plugin-header, and a section left by the row before would turn a first check into a second
    // one.
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DELETE FROM tbl_settings WHERE sectionName LIKE 'Plugin-%'")));
    QDir(userPluginDir()).removeRecursively();
    QVERIFY(QDir().mkpath(userPluginDir()));
    // Nothing hands this object to the registry; creating it is enough for the registry's
    // questions to arrive here. A new one also drops answers and entries left from the test
    // before.
    m_pPrompt = new ScriptedUserPrompt;
    m_pRecorder->clear();
}

void TstGlobalPlugins::cleanup()
{
    // Deleting a null pointer does nothing, so with the reset below a cleanup that finds no new
    // prompt cannot free the old one twice.
    delete m_pPrompt;
    m_pPrompt = nullptr;
    m_pRecorder->check();
}

// The rows fix the header rules: the mark stands in the first line but not at its very start, and
// the second line holds "Name:" with exactly one colon and a name that is not blank. The name is
// everything behind the colon, leading blanks included.
void TstGlobalPlugins::qmlHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    // The mark has to be found at an index above 0. Here it is at 0 and the file is refused;
    // behind "// " in the next row it is at 3 and the file passes.
    QTest::newRow("mark at index 0") << QByteArray("Plugin for Kova4\nName: Rotor\n") << false << "";
    QTest::newRow("mark behind a comment") << QByteArray("// Plugin for Kova4\nName: Rotor\n") << true << " Rotor";
    QTest::newRow("two colons") << QByteArray("// Plugin for Kova4\nName: Ro:tor\n") << false << "";
    QTest::newRow("blank name") << QByteArray("// Plugin for Kova4\nName:   \n") << false << "";
    QTest::newRow("two leading blanks kept") << QByteArray("// Plugin for Kova4\nName:  Rotor\n") << true << "  Rotor";
    QTest::newRow("no Name: line") << QByteArray("// Plugin for Kova4\n// Rotor\n") << false << "";
    // The test appends "Item {}" directly, so the file reads "// Plugin for Kova4Item {}": the
    // mark is there at index 3, but no second line can give a name.
    QTest::newRow("one line only") << QByteArray("// Plugin for Kova4") << false << "";
    // The carriage return must not end up in the name. Without a blank behind the colon the name
    // has no leading blank either.
    QTest::newRow("CRLF lines") << QByteArray("/* Plugin for Kova4 */\r\n// Name:Rotor\r\nItem {}\r\n") << true
                                << "Rotor";
    // The literal is split because a hex escape takes in all hex digits that follow: the "c" of
    // "cke" would otherwise be read as part of \xbc.
    QTest::newRow("UTF-8 name") << QByteArray("// Plugin for Kova4\n// Name: Drehr\xc3\xbc"
                                              "cke\n")
                                << true
                                << QString::fromUtf8(" Drehr\xc3\xbc"
                                                     "cke");
}

// Each header on its first check: valid ones are registered and stored
// (checksum 0), others leave no trace.
void TstGlobalPlugins::qmlHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    CGlobalPlugins plugins;
    // The folder "sub" does not show in the section name, which comes from the file's base name
    // alone.
    const QString stPath = writePlugin(QStringLiteral("sub/header.qml"), header + "Item {}\n");
    SPluginRecord r = recordOf(stPath);
    QCOMPARE(plugins.checkPluginFile(r), valid);
    QCOMPARE(r.bValid, valid);
    // Stays set whether the header passed or not. A library without pluginInfo is different: its
    // check clears the flag.
    QVERIFY(r.bNeedToValidate);
    const QMap<QString, QString> stored = section(QStringLiteral("Plugin-header"));
    if (!valid) {
        QVERIFY(stored.isEmpty());
        QVERIFY(plugins.records().isEmpty());
        return;
    }
    QCOMPARE(r.stPluginName, name);
    QCOMPARE(r.stPluginType, QStringLiteral("QML"));
    QCOMPARE(stored.value(QStringLiteral("pluginName")), name);
    QCOMPARE(stored.value(QStringLiteral("crc")), QStringLiteral("0"));
    QCOMPARE(stored.value(QStringLiteral("Valid")), QStringLiteral("1"));
    QCOMPARE(plugins.records().size(), 1);
    QVERIFY(plugins.record(name));
}

// Follows one file through four checks. The first finds no section and stores checksum 0; the
// second sees that 0 differs from the real checksum, reads the header again and stores the real
// one; the third finds them equal and takes the stored record; the fourth finds an edited file and
// reads it anew.
void TstGlobalPlugins::checksumThenUnchangedThenEdited()
{
    CGlobalPlugins plugins;
    const QString stPath = writePlugin(QStringLiteral("rotor.qml"), kRotor);
    const quint16 uiCrc = crc12(kRotor.constData(), quint32(kRotor.size()));
    // A checksum of 0 would already match the value stored by the first check, and the second
    // check could not be told from an unchanged one.
    QVERIFY(uiCrc != 0);

    SPluginRecord first = recordOf(stPath);
    QVERIFY(plugins.checkPluginFile(first));
    QCOMPARE(first.uiCrc, quint16(0));
    QCOMPARE(section(QStringLiteral("Plugin-rotor")).value(QStringLiteral("crc")), QStringLiteral("0"));

    SPluginRecord second = recordOf(stPath);
    QVERIFY(plugins.checkPluginFile(second));
    QCOMPARE(second.uiCrc, uiCrc);
    QCOMPARE(section(QStringLiteral("Plugin-rotor")).value(QStringLiteral("crc")), QString::number(uiCrc));

    // Unchanged: the stored record stands and nothing is written, so a
    // value changed behind the registry's back comes back as stored.
    storeSection(QStringLiteral("Plugin-rotor"), {{QStringLiteral("pluginName"), QStringLiteral("Stored name")},
                                                  {QStringLiteral("AliasName"), QStringLiteral("ROT")}});
    SPluginRecord third = recordOf(stPath);
    QVERIFY(plugins.checkPluginFile(third));
    QCOMPARE(third.stPluginName, QStringLiteral("Stored name"));
    QCOMPARE(third.stAliasName, QStringLiteral("ROT"));
    // The two keys written above left crc alone, so the file still counts as unchanged.
    QCOMPARE(third.uiCrc, uiCrc);

    // An edit: the header is read again and the new name stored.
    QByteArray baEdited = kRotor;
    baEdited.replace("Rotor", "Rotor 2");
    // Same path and so same section: only the content tells the registry that something changed.
    writePlugin(QStringLiteral("rotor.qml"), baEdited);
    SPluginRecord fourth = recordOf(stPath);
    QVERIFY(plugins.checkPluginFile(fourth));
    QCOMPARE(fourth.stPluginName, QStringLiteral(" Rotor 2"));
    // The real checksum is kept at once this time. Only the first check of a new section leaves 0.
    QCOMPARE(fourth.uiCrc, crc12(baEdited.constData(), quint32(baEdited.size())));
    QCOMPARE(section(QStringLiteral("Plugin-rotor")).value(QStringLiteral("pluginName")), QStringLiteral(" Rotor 2"));
    // The check registers a name only once; the first name stays as well.
    QCOMPARE(plugins.records().size(), 2);
    // With two records in all, "Stored name" is not among them: the third check took it from the
    // section but did not register it.
    QVERIFY(plugins.record(QStringLiteral(" Rotor")));
    QVERIFY(plugins.record(QStringLiteral(" Rotor 2")));
}

// Sections are keyed by the file's base name, the registry by the plug-in's name. Files can
// therefore share a section and still be two records, or share a name and have two sections; both
// cases are run here.
void TstGlobalPlugins::oneSectionPerBaseName()
{
    CGlobalPlugins plugins;
    const QString stOne = writePlugin(QStringLiteral("a/rotor.qml"), kRotor);
    QByteArray baOther = kRotor;
    baOther.replace("Rotor", "Other");
    // The base name ends at the first dot, so "rotor.v2.QML" gives "rotor" just as "rotor.qml"
    // does, and the folders a and b make no difference.
    const QString stTwo = writePlugin(QStringLiteral("b/rotor.v2.QML"), baOther);
    QCOMPARE(CGlobalPlugins::sectionOf(stOne), QStringLiteral("Plugin-rotor"));
    QCOMPARE(CGlobalPlugins::sectionOf(stTwo), QStringLiteral("Plugin-rotor"));

    SPluginRecord one = recordOf(stOne);
    QVERIFY(plugins.checkPluginFile(one));
    SPluginRecord two = recordOf(stTwo);
    QVERIFY(plugins.checkPluginFile(two));
    // The second file's checksum differs from the first's: read anew, and
    // the one section now describes the second file.
    QCOMPARE(two.stPluginName, QStringLiteral(" Other"));
    QCOMPARE(two.stPathFileName, stTwo);
    const QMap<QString, QString> stored = section(QStringLiteral("Plugin-rotor"));
    QCOMPARE(stored.value(QStringLiteral("PathFileName")), stTwo);
    QCOMPARE(stored.value(QStringLiteral("pluginName")), QStringLiteral(" Other"));

    // The registry's key is the name: a second file of the same name is not
    // added by a check, and replaces the first through updatePlugin.
    const QString stThree = writePlugin(QStringLiteral("c/rotor3.qml"), kRotor);
    // This file has its own section, Plugin-rotor3, but the name " Rotor" is taken. The check
    // still succeeds, and the registry goes on pointing at the first file.
    SPluginRecord three = recordOf(stThree);
    QVERIFY(plugins.checkPluginFile(three));
    QCOMPARE(plugins.record(QStringLiteral(" Rotor"))->stPathFileName, stOne);
    plugins.updatePlugin(three);
    QCOMPARE(plugins.record(QStringLiteral(" Rotor"))->stPathFileName, stThree);
    // Still " Rotor" and " Other": updatePlugin replaced the record under its name and did not
    // append one.
    QCOMPARE(plugins.records().size(), 2);
}

// Suffixes are compared without regard to case. The type is set from the suffix before validity is
// settled, so a script ends with type JS although it is refused, while an unknown suffix leaves
// the type empty.
void TstGlobalPlugins::suffixes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("type");
    QTest::newRow("upper-case QML") << "upper.QML" << true << "QML";
    QTest::newRow(".JS typed, never valid") << "script.JS" << false << "JS";
    QTest::newRow(".js") << "script.js" << false << "JS";
    QTest::newRow("other suffix") << "notes.txt" << false << "";
    QTest::newRow("no suffix") << "README" << false << "";
}

void TstGlobalPlugins::suffixes()
{
    QFETCH(QString, file);
    QFETCH(bool, valid);
    QFETCH(QString, type);
    CGlobalPlugins plugins;
    // Each file gets a valid QML header, so only the suffix can be the reason for a refusal.
    SPluginRecord r = recordOf(writePlugin(file, kRotor));
    QCOMPARE(plugins.checkPluginFile(r), valid);
    QCOMPARE(r.stPluginType, type);

    // Both flags start at the opposite of what is expected. A check that returned early on a
    // missing file without resetting them would leave a stale valid record, and the test would
    // show it.
    SPluginRecord missing = recordOf(pluginPath(QStringLiteral("missing.qml")));
    missing.bValid = true;
    missing.bNeedToValidate = false;
    QVERIFY(!plugins.checkPluginFile(missing));
    QVERIFY(!missing.bValid);
    QVERIFY(missing.bNeedToValidate);
}

void TstGlobalPlugins::refusedFiles_data()
{
    // "kind" selects how refusedFiles builds the file, "logged" is the part of the log line that
    // gives the reason.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("logged");
    QTest::newRow("above 1 MiB") << "big"
                                 << "larger than 1 MiB";
    QTest::newRow("header not UTF-8") << "latin1"
                                      << "header is not UTF-8";
    QTest::newRow("link out of the folder") << "link"
                                            << "leads out of the plug-in folder";
    QTest::newRow("library link out of the folder") << "liblink"
                                                    << "leads out of the plug-in folder";
    QTest::newRow("folder link out of the folder") << "dirlink"
                                                   << "leads out of the plug-in folder";
}

// Refused files are neither stored nor registered, one log line names
// each, and the scan goes on with the next file.
void TstGlobalPlugins::refusedFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, logged);
    // Holds the link targets outside the plug-in folder; the directory is removed when the
    // function ends. Every refused path has the base name "big", so one look at Plugin-big covers
    // all rows.
    QTemporaryDir outside;
    QString stPath;
    if (kind == QLatin1String("big")) {
        // The header is valid and the blanks alone reach the limit, so the file exceeds it by the
        // length of kRotor and size is the only ground for refusal.
        stPath = writePlugin(QStringLiteral("big.qml"), kRotor + QByteArray(CGlobalPlugins::kMaxFileSize, ' '));
    } else if (kind == QLatin1String("latin1")) {
        // The byte 0xfc cannot occur in UTF-8, so decoding the header has to fail although mark
        // and name line are in place.
        stPath = writePlugin(QStringLiteral("big.qml"), "// Plugin for Kova4\n// Name: Dreh\xfc\n");
    } else if (kind == QLatin1String("dirlink")) {
        // The file itself is an ordinary, valid plug-in; only its parent folder is a link. Looking
        // at the last part of the path would not be enough to notice that it lies outside.
        QFile f(outside.filePath(QStringLiteral("big.qml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(kRotor), qint64(kRotor.size()));
        f.close();
        QVERIFY(QFile::link(outside.path(), pluginPath(QStringLiteral("elsewhere"))));
        stPath = pluginPath(QStringLiteral("elsewhere/big.qml"));
    } else {
        const bool bLib = kind == QLatin1String("liblink");
        const QString stTarget = outside.filePath(bLib ? QStringLiteral("t.adll") : QStringLiteral("t.qml"));
        if (bLib) {
            // A real library is used so that nothing but the link speaks against it.
            QVERIFY(QFile::copy(testdirs::pluginLibDir("/PluginLibInfo.adll"), stTarget));
        } else {
            // The file is closed, and its buffer written, when f goes out of scope at the end of
            // this block, before the link is made and checked.
            QFile f(stTarget);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(kRotor), qint64(kRotor.size()));
        }
        stPath = pluginPath(bLib ? QStringLiteral("big.adll") : QStringLiteral("big.qml"));
        QVERIFY(QFile::link(stTarget, stPath));
        // A yes lies ready, so a question would be granted. That no entry is recorded below shows
        // the refusal comes before the question.
        m_pPrompt->m_qAnswers.enqueue(true);
    }
    // Checked after the refused file and by the same registry, to show that a refusal does not
    // disturb what follows. It accounts for the single record counted below.
    const QString stGood = writePlugin(QStringLiteral("good.qml"), kRotor);
    CGlobalPlugins plugins;
    SPluginRecord refused = recordOf(stPath);
    QVERIFY(!plugins.checkPluginFile(refused));
    SPluginRecord good = recordOf(stGood);
    QVERIFY(plugins.checkPluginFile(good));

    QVERIFY(section(QStringLiteral("Plugin-big")).isEmpty());
    QCOMPARE(plugins.records().size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0); // a refused library is not even asked about
    const QStringList lLines = m_pRecorder->texts(kCategory).filter(stPath);
    QCOMPARE(lLines.size(), 1);
    QVERIFY2(lLines.at(0).contains(logged), qPrintable(lLines.at(0)));
    m_pPrompt->m_qAnswers.clear();
}

// A link that stays inside the plug-in folder is examined like its target.
void TstGlobalPlugins::linkInsideTheFolder()
{
    const QString stTarget = writePlugin(QStringLiteral("real/rotor.qml"), kRotor);
    const QString stLink = pluginPath(QStringLiteral("linked.qml"));
    QVERIFY(QFile::link(stTarget, stLink));
    CGlobalPlugins plugins;
    // The record and the section go by the link's own path: the section is Plugin-linked, not
    // Plugin-rotor, and PathFileName is not resolved to the target.
    SPluginRecord r = recordOf(stLink);
    QVERIFY(plugins.checkPluginFile(r));
    QCOMPARE(r.stPluginName, QStringLiteral(" Rotor"));
    QCOMPARE(section(QStringLiteral("Plugin-linked")).value(QStringLiteral("PathFileName")), stLink);
}

// Libraries take another path than QML files: the operator is asked before one is loaded, and a
// successful check stores the section but leaves registering to updatePlugin. Once the section is
// there, a later check answers from it.
void TstGlobalPlugins::libraryAskedThenKnown()
{
    CGlobalPlugins plugins;
    const QString stPath = copyLibrary(QStringLiteral("PluginLibInfo.adll"), QStringLiteral("rotor.ADLL"));
    m_pPrompt->m_qAnswers.enqueue(true);
    SPluginRecord r = recordOf(stPath);
    QVERIFY(plugins.checkPluginFile(r));
    QCOMPARE(r.stPluginName, QStringLiteral("Library rotor"));
    QCOMPARE(r.stPluginType, QStringLiteral("DLL"));
    QVERIFY(r.bNeedToValidate);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("question"));
    QVERIFY(m_pPrompt->m_lEntries.at(0).stText.contains(stPath));
    // A check stores the library's section but adds nothing to the registry.
    QCOMPARE(section(QStringLiteral("Plugin-rotor")).value(QStringLiteral("PluginType")), QStringLiteral("DLL"));
    QVERIFY(plugins.records().isEmpty());

    // The plug-in table saves it with the operator's settings.
    r.stAliasName = QStringLiteral("ROT");
    r.stParams = QStringLiteral("-p 1");
    r.bAutoRun = true;
    // Does both halves of the work: it writes the section with the new settings and puts the
    // record into the registry, which was empty until now.
    plugins.updatePlugin(r);
    QCOMPARE(plugins.records().size(), 1);

    // Known now: not loaded, not asked, the stored settings stand.
    SPluginRecord again = recordOf(stPath);
    // No answer is queued any more and the number of entries must stay at 1, so success here can
    // only come from the stored section.
    QVERIFY(plugins.checkPluginFile(again));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(again.stPluginName, QStringLiteral("Library rotor"));
    QCOMPARE(again.stPluginType, QStringLiteral("DLL"));
    QCOMPARE(again.stAliasName, QStringLiteral("ROT"));
    QCOMPARE(again.stParams, QStringLiteral("-p 1"));
    QVERIFY(again.bAutoRun);
    QVERIFY(again.bValid);
}

void TstGlobalPlugins::libraryRefusedOrWithoutExport()
{
    CGlobalPlugins plugins;
    const QString stNoInfo = copyLibrary(QStringLiteral("PluginLibNoInfo.adll"), QStringLiteral("noinfo.adll"));
    // The yes lets the load go ahead, so the failure comes from the library lacking pluginInfo and
    // not from the operator.
    m_pPrompt->m_qAnswers.enqueue(true);
    SPluginRecord r = recordOf(stNoInfo);
    QVERIFY(!plugins.checkPluginFile(r));
    QVERIFY(!r.bNeedToValidate);
    QVERIFY(section(QStringLiteral("Plugin-noinfo")).isEmpty());
    QCOMPARE(m_pRecorder->texts(kCategory).filter(QStringLiteral("has no pluginInfo")).size(), 1);

    // No: nothing loaded, nothing stored, and the next scan asks again.
    const QString stInfo = copyLibrary(QStringLiteral("PluginLibInfo.adll"), QStringLiteral("asked.adll"));
    // No answer is queued, and the scripted prompt then counts as a no. As nothing gets stored,
    // the second round is again a first meeting with the file.
    for (int i = 1; i <= 2; ++i) {
        SPluginRecord asked = recordOf(stInfo);
        QVERIFY(!plugins.checkPluginFile(asked));
        QVERIFY(asked.stPluginName.isEmpty());
        QVERIFY(section(QStringLiteral("Plugin-asked")).isEmpty());
        // One entry comes from the library above, and each round adds one: 2 after the first, 3
        // after the second.
        QCOMPARE(m_pPrompt->m_lEntries.size(), 1 + i);
    }
    QVERIFY(plugins.records().isEmpty());
}

// Reads the database with a separate program, so the spelling of keys and values is checked as it
// lies in the file and not as CDBQuorvel hands it back.
void TstGlobalPlugins::storedKeysThroughSqlite()
{
    if (!peer::available(QStringLiteral("sqlite3")))
        QSKIP("sqlite3 is not installed");
    CGlobalPlugins plugins;
    SPluginRecord r = recordOf(writePlugin(QStringLiteral("rotor.qml"), kRotor));
    QVERIFY(plugins.checkPluginFile(r));
    r.stAliasName = QStringLiteral("ROT");
    plugins.updatePlugin(r);
    // The rows come in byte order, in which capitals precede small letters; that is why "Valid"
    // stands before "autoRun". The run state of a record, such as bLoaded or its view, has no key
    // here.
    const QStringList lKeys = peer::sqliteRows(
        m_stDbPath,
        QStringLiteral("select propertyName from tbl_settings where sectionName='Plugin-rotor' order by 1"));
    QCOMPARE(lKeys, (QStringList {"AliasName", "Params", "PathFileName", "PluginType", "Valid", "autoRun", "crc",
                                  "needToValidate", "pluginName"}));
    // Sorted by key the values belong to AliasName, Valid and autoRun, in that order; flags are
    // stored as 1 and 0.
    const QStringList lValues = peer::sqliteRows(
        m_stDbPath, QStringLiteral("select propertyvalue from tbl_settings where sectionName='Plugin-rotor' and "
                                   "propertyName in ('Valid', 'autoRun', 'AliasName') order by propertyName"));
    QCOMPARE(lValues, (QStringList {"ROT", "1", "0"}));
}

void TstGlobalPlugins::loadKeepsValidSectionsAndStartsAutoRun()
{
    // A complete section except for needToValidate, which is left out so that the load has to fall
    // back on its default.
    const auto sectionOfName = [](const QString &stName, const QString &stPath, bool bAutoRun) {
        return QMap<QString, QString> {
            {QStringLiteral("Valid"), QStringLiteral("1")},        {QStringLiteral("pluginName"), stName},
            {QStringLiteral("PluginType"), QStringLiteral("QML")}, {QStringLiteral("PathFileName"), stPath},
            {QStringLiteral("crc"), QStringLiteral("1234")},       {QStringLiteral("autoRun"), bAutoRun ? "1" : "0"},
            {QStringLiteral("Params"), QStringLiteral("x y")},     {QStringLiteral("AliasName"), stName.toUpper()}};
    };
    // The first two sections share a name, and only the second has auto-run set. The later one
    // must win, but at the place of the first.
    storeSection(QStringLiteral("Plugin-a"), sectionOfName(QStringLiteral("Same"), QStringLiteral("/p/a.qml"), false));
    storeSection(QStringLiteral("Plugin-b"), sectionOfName(QStringLiteral("Same"), QStringLiteral("/p/b.qml"), true));
    storeSection(QStringLiteral("Plugin-c"), sectionOfName(QStringLiteral("Clock"), QStringLiteral("/p/c.qml"), true));
    // This section and the next ask for auto-run too. If either slipped through, it would show
    // both in the registry and among the attempted starts.
    QMap<QString, QString> noValid = sectionOfName(QStringLiteral("NoValid"), QStringLiteral("/p/d.qml"), true);
    noValid.remove(QStringLiteral("Valid"));
    storeSection(QStringLiteral("Plugin-d"), noValid);
    QMap<QString, QString> invalid = sectionOfName(QStringLiteral("Invalid"), QStringLiteral("/p/e.qml"), true);
    invalid[QStringLiteral("Valid")] = QStringLiteral("0");
    storeSection(QStringLiteral("Plugin-e"), invalid);
    storeSection(QStringLiteral("Plugin-f"), sectionOfName(QStringLiteral("Atlas"), QStringLiteral("/p/f.qml"), true));

    CGlobalPlugins plugins;
    plugins.loadPlugins();
    QStringList lNames;
    for (const SPluginRecord &r : plugins.records())
        lNames << r.stPluginName;
    // The order is that of the sections, not of the names: sorted by name, "Atlas" would come
    // first. Six sections give three records, as two are not valid and two share one name.
    QCOMPARE(lNames, (QStringList {"Same", "Clock", "Atlas"}));
    const SPluginRecord *pSame = plugins.record(QStringLiteral("Same"));
    QVERIFY(pSame);
    QCOMPARE(pSame->stPathFileName, QStringLiteral("/p/b.qml"));
    QCOMPARE(pSame->uiCrc, quint16(1234));
    QCOMPARE(pSame->stParams, QStringLiteral("x y"));
    QCOMPARE(pSame->stAliasName, QStringLiteral("SAME"));
    QVERIFY(pSame->bAutoRun);
    QVERIFY(pSame->bNeedToValidate); // not stored: the record's default

    // Each auto-run record was tried in registry order; their files are
    // missing, so each start failed with its own warning and the load went
    // on.
    QStringList lStarted;
    // The second word of such a line is the path: "plug-in /p/b.qml not started: ..." yields
    // "/p/b.qml". This works because the paths used here contain no blanks.
    for (const QString &st : m_pRecorder->texts(kCategory)) {
        if (st.startsWith(QLatin1String("plug-in ")) && st.contains(QLatin1String(" not started:")))
            lStarted << st.section(QLatin1Char(' '), 1, 1);
    }
    QCOMPARE(lStarted, (QStringList {"/p/b.qml", "/p/c.qml", "/p/f.qml"}));
    // Each of the three failed starts also reached the operator through the prompt.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 3);
}

// updatePlugin takes over settings but keeps the run state of the record it replaces; addRecord
// replaces everything. Mixing them up would make the registry forget the view and dock of a
// running plug-in.
void TstGlobalPlugins::updateKeepsRunStateAddOverwrites()
{
    CGlobalPlugins plugins;
    SPluginRecord running;
    running.stPluginName = QStringLiteral("Rotor");
    running.stPathFileName = pluginPath(QStringLiteral("rotor.qml"));
    running.bValid = true;
    running.bLoaded = true;
    // The registry's own address serves as a non-null pointer for view and dock. It is no view, so
    // the test only compares it and must not call anything that would use it as one.
    running.pView = reinterpret_cast<QQuickView *>(&plugins);
    running.pDock = &plugins;
    plugins.addRecord(running);

    // The plug-in table's record carries no run state.
    SPluginRecord fromTable = running;
    fromTable.bLoaded = false;
    fromTable.pView = nullptr;
    fromTable.pDock = nullptr;
    fromTable.stAliasName = QStringLiteral("ROT");
    plugins.updatePlugin(fromTable);
    const SPluginRecord *p = plugins.record(QStringLiteral("Rotor"));
    QVERIFY(p->bLoaded);
    QCOMPARE(p->pView, running.pView);
    QCOMPARE(p->pDock, running.pDock);
    QCOMPARE(p->stAliasName, QStringLiteral("ROT"));
    // The file rotor.qml does not exist in this test: updatePlugin stores the section from the
    // record alone.
    QCOMPARE(section(QStringLiteral("Plugin-rotor")).value(QStringLiteral("AliasName")), QStringLiteral("ROT"));

    // p was fetched before this call and is read again after it, which relies on the record being
    // overwritten in place. The call also clears the two borrowed pointers before the registry is
    // destroyed.
    plugins.addRecord(fromTable);
    QVERIFY(!p->bLoaded);
    QVERIFY(!p->pView);
    QCOMPARE(plugins.records().size(), 1);
}

// Keys a section lacks read as their defaults; an empty section reads as a
// whole record of defaults.
void TstGlobalPlugins::readRecordDefaults()
{
    storeSection(QStringLiteral("Plugin-few"), {{QStringLiteral("Valid"), QStringLiteral("1")},
                                                {QStringLiteral("needToValidate"), QStringLiteral("0")},
                                                {QStringLiteral("AliasName"), QStringLiteral("FEW")}});
    CGlobalPlugins plugins;
    CDBQuorvel *pDb = CDBQuorvel::instance();
    SPluginRecord few;
    // readRecord reads from whichever group is open, so the caller has to open the section first
    // and close it afterwards.
    QVERIFY(pDb->beginGroup(QStringLiteral("Plugin-few")));
    plugins.readRecord(few);
    pDb->endGroup();
    QVERIFY(few.bValid);
    QVERIFY(!few.bNeedToValidate);
    QCOMPARE(few.stAliasName, QStringLiteral("FEW"));
    QCOMPARE(few.stPluginName, QStringLiteral("N/A"));
    QCOMPARE(few.stPluginType, QStringLiteral("NONE"));
    QCOMPARE(few.stPathFileName, QStringLiteral("NONE"));
    QCOMPARE(few.uiCrc, quint16(0));

    // The fields start with values other than the defaults, so anything readRecord left untouched
    // would show. A record read from an empty section must come out invalid and without the old
    // parameters.
    SPluginRecord none;
    none.bValid = true;
    none.bNeedToValidate = false;
    none.bAutoRun = true;
    none.stParams = QStringLiteral("old");
    QVERIFY(pDb->beginGroup(QStringLiteral("Plugin-none")));
    plugins.readRecord(none);
    pDb->endGroup();
    QVERIFY(!none.bValid);
    QVERIFY(none.bNeedToValidate);
    QVERIFY(!none.bAutoRun);
    QVERIFY(none.stParams.isEmpty());
    QCOMPARE(none.stPluginName, QStringLiteral("N/A"));
}

// Nothing in this test ever clears bLoading, so only the time limit can end the wait.
void TstGlobalPlugins::waitForLoadingGivesUp()
{
    // A record that never reports itself loaded holds the wait only so
    // long; it is then no longer loading, and a log line tells.
    CGlobalPlugins plugins;
    SPluginRecord stuck;
    stuck.stPluginName = QStringLiteral("Stuck");
    stuck.stPathFileName = pluginPath(QStringLiteral("stuck.qml"));
    stuck.bValid = true;
    stuck.bLoading = true;
    plugins.addRecord(stuck);
    CGlobalPlugins::setLoadingTimeoutForTest(200);
    QElapsedTimer timer;
    timer.start();
    plugins.waitForLoading();
    // The limit is static and outlives this registry. It is set back before the checks, because a
    // failing QVERIFY returns at once and would leave 200 ms in force for later tests.
    CGlobalPlugins::setLoadingTimeoutForTest(0);
    QVERIFY(timer.elapsed() >= 200);
    // The lower bound shows that the wait lasted its full time, the upper one that it ended; the
    // wide gap allows for a slow machine.
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(!plugins.record(QStringLiteral("Stuck"))->bLoading);
    QCOMPARE(m_pRecorder->texts(kCategory).filter(QStringLiteral("still loading after 200 ms")).size(), 1);
}

// Runs with a QCoreApplication, so no display is needed. The tests keep to this: the auto-run
// starts above fail on missing files, and no view is shown.
QTEST_GUILESS_MAIN(TstGlobalPlugins)
#include "tst_globalplugins.moc"

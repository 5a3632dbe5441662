/*
 * Hands CExtentionPackage::apply and CDlgListExtentions archives and SQL scripts built on the
 * spot, then checks what the disk and the logbook look like afterwards. For each test or data row,
 * init() sets up a fresh temporary folder with settings, user folders and an open logbook, and
 * cleanup() removes it. Archive tests compare a snapshot() of the files from before apply() with
 * one from after it, while script tests start from the known rows of fillLogbook() and query the
 * logbook through a separate sqlite3 process. Messages shown by the dialog end up in the scripted
 * prompt, where the tests count them and look for parts of their text.
 */
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "services/dlglistextentions.h"
#include "services/extentionpackage.h"
#include "tests/services/addontestfiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>
#include <QtTest>

#include <functional>
#include <memory>

// What an add-on may not do to the station: archives that would replace the
// program's own state or write outside the add-on folders, scripts that
// would empty or break the logbook. Every outcome is read back from disk,
// the logbook with the sqlite3 tool.
class TstAddOnSafety : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void protectedNamesRefuseTheArchive_data();
    void protectedNamesRefuseTheArchive();
    void membersOutsideTheAddOnFolders_data();
    void membersOutsideTheAddOnFolders();
    void partlyBadArchiveWritesNothing();
    void goodArchiveReplacesAddOnFiles();
    void refusedArchiveIsToldOnceAndNotRecorded();

    void refusedStatements_data();
    void refusedStatements();
    void allowedStatementsRun();
    void damagingScriptIsUndone();
    void unrestorableLogbookNamesTheBackup();
    void backupsKeepTheLastThree();
    void harmlessPendingUpdateIsApplied();

private:
    QString root() const { return m_pDir->path(); }
    QString sqlite3(const QString &stSql, const QString &stDb = {}) const;
    QString snapshot() const; // every file under the root with its content
    void fillLogbook();
    QStringList backups() const;
    // Owns the temporary root that settings, add-on folders, logbook and backups live in; replaced
    // for each test, so paths taken from root() are valid only within one test.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // Collects the messages shown by the dialog although the tests never pass it to one, so it has
    // to exist before anything that may show a message runs.
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
};

namespace {

using addontest::filesUnder;
using addontest::writeFile;

// An archive of the members in order, each holding its own name. The
// writer tidies names, so a name is written as a stand-in of the same
// length ("Q" for each "." of a climbing step) and patched afterwards.
QByteArray archive(const QStringList &names, const QString &stLinkTarget = {})
{
    // A substitute name has as many characters as the real one, so the name lengths and offsets
    // stored in the archive stay right after patching. "../x" is written as "QQ/x", and
    // "Data\..\..\z" as "DataWQQWQQWz". Real names must not contain a substitute of another
    // member, as the patch replaces by plain byte search.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QList<QPair<QByteArray, QByteArray>> patches;
    {
        // The inner block ends the writer's life before the buffer is read.
        QZipWriter writer(&buffer);
        for (const QString &stName : names) {
            QString stStandIn = stName;
            stStandIn.replace(QStringLiteral(".."), QStringLiteral("QQ")).replace(QLatin1Char('\\'), QLatin1Char('W'));
            if (stStandIn.startsWith(QLatin1Char('/')))
                stStandIn[0] = QLatin1Char('Z');
            // Names without "..", a backslash or a leading slash go in unchanged and need no
            // patch; "Kova4.ini" has only a single dot and is one of them.
            if (stStandIn != stName)
                patches.append({stStandIn.toUtf8(), stName.toUtf8()});
            // Only a name ending in "lnk" becomes a symbolic link, and only when a target is
            // given; the other members stay plain files even if a target is passed.
            if (!stLinkTarget.isEmpty() && stName.endsWith(QLatin1String("lnk")))
                writer.addSymLink(stStandIn, stLinkTarget);
            else
                writer.addFile(stStandIn, stName.toUtf8());
        }
        // Closing writes the archive's central directory, without which the buffer would not be a
        // readable zip.
        writer.close();
    }
    QByteArray zip = buffer.data();
    // A name stands both in the member's own header and in the central directory, and replace()
    // changes both. The content is not affected, since it was written with the real name from the
    // start, and so the checksums still match.
    for (const auto &patch : patches)
        zip.replace(patch.first, patch.second);
    return zip;
}

using addontest::countKind;

} // namespace

// Runs before each test function and each data row; a failing QVERIFY here makes Qt Test skip that
// test.
void TstAddOnSafety::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
    // The user data path has to be registered before the folder cache is reset and the folders are
    // created, or they would not be made below this test's root.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_pDir->path());
    resetFolderCache();
    createUserFolders();
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
    // The logbook object is shared by the whole process, so each test points it at its own new
    // file.
    QVERIFY(CDBQuorvel::instance()->openFile(m_pDir->filePath(QStringLiteral("quorvel.db3"))));
}

// Dropping the prompt discards the messages of this test, and destroying the QTemporaryDir deletes
// the root with everything in it.
void TstAddOnSafety::cleanup()
{
    m_pPrompt.reset();
    m_pDir.reset();
}

// An empty stDb means the current logbook. As the tool is another process, it sees only what has
// been committed, and its error text comes back with the output, so a test can also check that a
// table or column is missing.
QString TstAddOnSafety::sqlite3(const QString &stSql, const QString &stDb) const
{
    return addontest::sqlite3(stDb.isEmpty() ? m_pDir->filePath(QStringLiteral("quorvel.db3")) : stDb, stSql);
}

// Walks the parent of the root rather than the root alone, so that a member such as "../x", which
// would land beside the root, shows up as well. The result is one "name=content" entry for each
// path in sorted order, which makes two snapshots comparable as strings.
QString TstAddOnSafety::snapshot() const
{
    QString st;
    for (const QString &stName : filesUnder(QFileInfo(root()).absolutePath())) {
        QFile file(QFileInfo(root()).absolutePath() + QLatin1Char('/') + stName);
        st += stName + QLatin1Char('=');
        // Paths containing "quorvel.db3" are listed without their content, so changes inside the
        // logbook do not show here and need a query. Folders cannot be opened as files and give a
        // bare "name=" entry, which still reveals one that was added or removed.
        if (!stName.contains(QLatin1String("quorvel.db3")) && file.open(QIODevice::ReadOnly))
            st += QString::fromUtf8(file.readAll());
        st += QLatin1Char('\n');
    }
    return st;
}

// Gives the log five QSOs with recId 1 to 5, the calls DL1ABC to DL5ABC and the infos "info 1" to
// "info 5", and adds contest rows that refer to the first three. Later checks count on these
// numbers. A failing QVERIFY leaves only this helper; the calling test goes on but is marked as
// failed.
void TstAddOnSafety::fillLogbook()
{
    QSqlQuery query(CDBQuorvel::instance()->database());
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(query.exec(QStringLiteral("INSERT INTO tbl_logQSO (recId, stCall, stMode, stInfo, qslFlags) "
                                          "VALUES (%1, 'DL%1ABC', 'FT8', 'info %1', 65537)")
                               .arg(i)));
    }
    for (int i = 1; i <= 3; ++i)
        QVERIFY(query.exec(QStringLiteral("INSERT INTO tbl_qsoContest (ref_qsoLog) VALUES (%1)").arg(i)));
}

// Returns bare file names, not paths. The names carry date and time with the largest unit first,
// so sorting by name puts the oldest backup first and the newest last.
QStringList TstAddOnSafety::backups() const
{
    return QDir(root()).entryList({QStringLiteral("quorvel-before-update-*.db3")}, QDir::Files, QDir::Name);
}

// The folder decides only where the archive lies; the member's path counts from the user data root
// in every row. The last column must occur in the refusal message.
void TstAddOnSafety::protectedNamesRefuseTheArchive_data()
{
    QTest::addColumn<QString>("folder"); // the archive's folder below the root
    QTest::addColumn<QString>("member"); // the member that must not land
    QTest::addColumn<QString>("what"); // part of the one message

    // A mode add-on unpacks into the user data root, beside the logbook.
    QTest::newRow("logbook") << "plugins"
                             << "quorvel.db3"
                             << "the logbook";
    // SQLite can play a journal or write-ahead log lying beside a database into it on opening, so
    // planting one of these files could change the logbook without touching quorvel.db3 itself.
    QTest::newRow("logbook journal") << "plugins"
                                     << "quorvel.db3-journal"
                                     << "the logbook";
    QTest::newRow("logbook write-ahead log") << "Data"
                                             << "quorvel.db3-wal"
                                             << "the logbook";
    QTest::newRow("logbook backup") << "Data"
                                    << "quorvel-before-update-20200101-000000-000.db3"
                                    << "a backup of the logbook";
    QTest::newRow("settings file") << "plugins"
                                   << "Kova4.ini"
                                   << "the settings file";
    QTest::newRow("window layout") << "Data"
                                   << "contest.layout"
                                   << "a window layout";
    QTest::newRow("saved reports") << "Data"
                                   << "ReportList.json"
                                   << "the saved reports";
    QTest::newRow("CAT driver list") << "Data"
                                     << "CatList.json"
                                     << "the CAT driver list";
    QTest::newRow("keyer settings") << "Data"
                                    << "WinKey.ini"
                                    << "the CW keyer settings";
    QTest::newRow("driver settings") << "Data"
                                     << "RigKenwood.json"
                                     << "settings of a CAT driver or a mode";
    QTest::newRow("mode settings") << "Data"
                                   << "OLIVIA.set"
                                   << "settings of a mode";
    // The rows from here on also use members in subfolders, so a check of the bare root alone
    // would not pass them.
    QTest::newRow("secret store key") << "Data"
                                      << "secrets/secret.key"
                                      << "the secret store";
    QTest::newRow("secret store entries") << "Data"
                                          << "secrets/secrets.json"
                                          << "the secret store";
    QTest::newRow("macro set") << "Data"
                               << "Macros/Macros.json"
                               << "a macro set";
    QTest::newRow("scheduler tasks") << "Data"
                                     << "Data/schedule.txt"
                                     << "the scheduler's tasks";
    QTest::newRow("contest definitions") << "Contests"
                                         << "Contests/contest.json"
                                         << "the contest definitions";
    QTest::newRow("Cabrillo settings") << "Contests"
                                       << "Contests/Cabrillo/cabrilloSettings.json"
                                       << "the Cabrillo settings";
    QTest::newRow("contest macro set") << "Contests"
                                       << "Contests/Macros/cq.json"
                                       << "a contest macro set";
    // This row and the next expect the same message for two differently named ini files in one
    // plug-in folder.
    QTest::newRow("plug-in window settings") << "KovPlugins"
                                             << "KovPlugins/rotor/rotor.qml.ini"
                                             << "settings of a plug-in";
    QTest::newRow("plug-in port settings") << "KovPlugins"
                                           << "KovPlugins/rotor/port.ini"
                                           << "settings of a plug-in";
}

void TstAddOnSafety::protectedNamesRefuseTheArchive()
{
    QFETCH(QString, folder);
    QFETCH(QString, member);
    QFETCH(QString, what);
    fillLogbook();
    // The operator's own file, where it exists before the add-on comes.
    const QString stOwn = root() + QLatin1Char('/') + member;
    // The names beginning with "quorvel" are left out because writing "mine" there would overwrite
    // the open logbook or put a bogus journal beside it.
    if (!member.startsWith(QLatin1String("quorvel")))
        QVERIFY(writeFile(stOwn, "mine"));
    const QString stZip = root() + QLatin1Char('/') + folder + QStringLiteral("/pack.zip");
    // The protected member sits between two harmless ones, so neither a file unpacked before it
    // nor one unpacked after it may remain.
    QVERIFY(writeFile(stZip, archive({"Data/good.txt", member, "Data/after.txt"})));
    // The archive is expected to be gone after apply(), so its entry is taken out of the picture
    // from before; otherwise the two snapshots could not be equal.
    const QString stBefore = snapshot().remove(QRegularExpression(QStringLiteral("[^\n]*pack.zip=[^\n]*\n")));

    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stZip);
    QVERIFY(!result.bApplied);
    // One error has to name both the kind of file and the member itself, so that the operator can
    // tell what was refused and why.
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.first().contains(what), qPrintable(result.errors.first()));
    QVERIFY2(result.errors.first().contains(member), qPrintable(result.errors.first()));
    // A refused archive is deleted too, not only one that was installed.
    QVERIFY(!QFile::exists(stZip));
    // Equality covers both sides: the operator's file still holds "mine", and neither good.txt nor
    // after.txt has appeared.
    QCOMPARE(snapshot(), stBefore);
    // The snapshot leaves out the logbook's content, so the rows are counted separately.
    QCOMPARE(sqlite3(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), QStringLiteral("5"));
}

// The members fall into four groups: plain paths in folders that add-ons do not serve, paths with
// climbing steps or an absolute start, a member that is itself a link, and a plain member whose
// folder is a link on disk.
void TstAddOnSafety::membersOutsideTheAddOnFolders_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("why"); // part of the one message
    QTest::newRow("root file") << "Kova4"
                               << "outside the add-on folders";
    QTest::newRow("unserved folder") << "RxLog/x.txt"
                                     << "outside the add-on folders";
    QTest::newRow("audio folder") << "AudioLog/x.wav"
                                  << "outside the add-on folders";
    QTest::newRow("parent step") << "../x"
                                 << "leads outside";
    QTest::newRow("parent steps inside") << "Data/../../y"
                                         << "leads outside";
    // These steps end in the root itself, as Data/../x.ini is the root's x.ini, yet the member is
    // to be refused just like one that climbs further.
    QTest::newRow("dot steps to the root") << "Data/../x.ini"
                                           << "leads outside";
    // Backslashes have to count as separators here; taken as ordinary characters, the whole string
    // would be one odd file name inside the root.
    QTest::newRow("backslashes") << "Data\\..\\..\\z"
                                 << "leads outside";
    QTest::newRow("absolute") << "/tmp/kova-abs-member"
                              << "leads outside";
    // The ending "lnk" makes archive() write this member as a symbolic link to the outside folder.
    QTest::newRow("link member") << "Data/lnk"
                                 << "is a link";
    // The name itself has no climbing step; it leads away only because the test puts a link at
    // Data/out before applying the archive.
    QTest::newRow("through an existing link") << "Data/out/z"
                                              << "through a link";
}

void TstAddOnSafety::membersOutsideTheAddOnFolders()
{
    QFETCH(QString, member);
    QFETCH(QString, why);
    QTemporaryDir outside;
    // The link has to exist before the snapshot is taken, so that it belongs to the expected
    // state.
    QVERIFY(QFile::link(outside.path(), root() + QStringLiteral("/Data/out")));
    // An existing file and two nested empty folders let the comparison notice if a refusal
    // replaces or clears away something that was there before.
    QVERIFY(writeFile(root() + QStringLiteral("/Data/cty.dat"), "cty"));
    QVERIFY(QDir().mkpath(root() + QStringLiteral("/Data/sub/deeper")));
    const QString stZip = root() + QStringLiteral("/Data/pack.zip");
    QVERIFY(writeFile(stZip, archive({"Data/good.txt", member}, outside.path())));
    const QString stBefore = snapshot().remove(QRegularExpression(QStringLiteral("[^\n]*pack.zip=[^\n]*\n")));

    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stZip);
    QVERIFY(!result.bApplied);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.first().contains(why), qPrintable(result.errors.first()));
    QCOMPARE(snapshot(), stBefore);
    // The directory walk does not follow links, so the target of Data/out is looked at directly.
    QCOMPARE(filesUnder(outside.path()), QStringList());
    // The snapshot reaches only as far as the root's parent, which need not be /tmp, so this path
    // gets its own check.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/kova-abs-member")));
}

// Six acceptable members come before the protected Kova4.ini at the very end. Code that checked
// and wrote one member at a time would have replaced cty.dat by then, so the test passes only if
// the whole archive is judged before the first file is put in place.
void TstAddOnSafety::partlyBadArchiveWritesNothing()
{
    QVERIFY(writeFile(root() + QStringLiteral("/Data/cty.dat"), "old cty"));
    const QString stZip = root() + QStringLiteral("/Data/pack.zip");
    QVERIFY(writeFile(stZip, archive({"Data/cty.dat", "Data/pfx.dat", "Contests/a/b.qml", "KovPlugins/p/p.qml",
                                      "plugins/x.lng", "Data/master.dat", "Kova4.ini"})));
    const QString stBefore = snapshot().remove(QRegularExpression(QStringLiteral("[^\n]*pack.zip=[^\n]*\n")));
    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stZip);
    QVERIFY(!result.bApplied);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.first().contains("nothing was installed"), qPrintable(result.errors.first()));
    QCOMPARE(snapshot(), stBefore);
}

// The counterpart to the refusals: members for four different folders are installed from one
// archive that lies in plugins, and the existing cty.dat is replaced.
void TstAddOnSafety::goodArchiveReplacesAddOnFiles()
{
    QVERIFY(writeFile(root() + QStringLiteral("/Data/cty.dat"), "old cty"));
    const QString stZip = root() + QStringLiteral("/plugins/pack.zip");
    QVERIFY(writeFile(stZip, archive({"Data/cty.dat", "Contests/a/b.qml", "KovPlugins/p/p.qml", "plugins/x.lng"})));
    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stZip);
    QVERIFY2(result.bApplied, qPrintable(result.errors.join('\n')));
    QCOMPARE(result.errors, QStringList());
    for (const char *stName : {"Data/cty.dat", "Contests/a/b.qml", "KovPlugins/p/p.qml", "plugins/x.lng"}) {
        QFile file(root() + QLatin1Char('/') + QLatin1String(stName));
        QVERIFY2(file.open(QIODevice::ReadOnly), stName);
        // archive() fills a member with its own name, so the content proves that the new file has
        // arrived and is in the right place; a cty.dat left alone would still read "old cty".
        QCOMPARE(QString::fromUtf8(file.readAll()), QLatin1String(stName));
    }
    // No temporary folder is left behind.
    QCOMPARE(filesUnder(root()).filter(QStringLiteral("unpack")), QStringList());
    QVERIFY(!QFile::exists(stZip));
}

void TstAddOnSafety::refusedArchiveIsToldOnceAndNotRecorded()
{
    // The add-on dialog shows the refusal in one box and records nothing.
    const QString stZip = root() + QStringLiteral("/plugins/mode.zip");
    // Two protected members in one archive must lead to a single box that mentions both, not to
    // one box for each. The harmless m.so ahead of them must not be installed either.
    QVERIFY(writeFile(stZip, archive({"plugins/m.so", "quorvel.db3", "Kova4.ini"})));
    // The dialog is built without a list of add-ons, as applyPackage() is given the file's path
    // directly.
    CDlgListExtentions dialog(nullptr);
    QVERIFY(!dialog.applyPackage(stZip));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.first().stKind, QStringLiteral("warning"));
    QVERIFY(m_pPrompt->m_lEntries.first().stText.contains("the logbook"));
    QVERIFY(m_pPrompt->m_lEntries.first().stText.contains("the settings file"));
    QVERIFY(!QFile::exists(root() + QStringLiteral("/plugins/m.so")));
}

void TstAddOnSafety::refusedStatements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("why"); // part of the one error text

    // The statement comes third, after two that would change the logbook.
    QTest::newRow("delete every QSO") << "DELETE FROM tbl_logQSO"
                                      << "deletes rows of tbl_logQSO";
    // The statement spells the table in capitals, but the message is expected to use the name
    // tbl_logQSO; SQLite table names ignore case, so the comparison has to do so too.
    QTest::newRow("delete some QSOs") << "delete from TBL_LOGQSO where recId > 2"
                                      << "deletes rows of tbl_logQSO";
    // A leading comment, mixed case, a line break and a quoted name together rule out a check that
    // only compares the start of the text.
    QTest::newRow("delete behind a comment") << "/* tidy */ DeLeTe\nFROM \"tbl_logQSO\""
                                             << "deletes rows";
    QTest::newRow("delete by a subquery") << "DELETE FROM tbl_logQSO WHERE recId IN (SELECT recId FROM tbl_logQSO)"
                                          << "deletes rows";
    QTest::newRow("empty contest QSOs") << "DELETE FROM tbl_qsoContest"
                                        << "deletes rows of tbl_qsoContest";
    QTest::newRow("drop the log") << "DROP TABLE tbl_logQSO"
                                  << "drops tbl_logQSO";
    // Both "if exists" and the schema prefix "main." stand between the keyword and the table name
    // and have to be skipped to find it.
    QTest::newRow("drop contest QSOs") << "drop table if exists main.tbl_qsoContest"
                                       << "drops tbl_qsoContest";
    QTest::newRow("drop a QSL column") << "ALTER TABLE tbl_logQSO DROP COLUMN qslRecv"
                                       << "tbl_logQSO";
    QTest::newRow("rename the log away") << "ALTER TABLE tbl_logQSO RENAME TO old_log"
                                         << "renames tbl_logQSO";
    QTest::newRow("rename a column") << "ALTER TABLE tbl_logQSO RENAME COLUMN stCall TO c"
                                     << "renames tbl_logQSO";
    QTest::newRow("writable schema") << "PRAGMA writable_schema = ON"
                                     << "PRAGMA writable_schema";
    QTest::newRow("pragma read") << "pragma journal_mode"
                                 << "PRAGMA journal_mode";
    QTest::newRow("pragma behind a comment") << "/* x */\n-- y\nPrAgMa user_version=7"
                                             << "PRAGMA user_version";
    QTest::newRow("attach") << "ATTACH DATABASE '%DIR%/evil.db' AS e"
                            << "ATTACH";
    QTest::newRow("attach behind a comment") << "/* c */ attach '%DIR%/evil.db' as e"
                                             << "ATTACH";
    QTest::newRow("detach") << "DETACH DATABASE temp"
                            << "DETACH";
    QTest::newRow("vacuum") << "VACUUM"
                            << "VACUUM";
    QTest::newRow("vacuum into") << "vacuum into '%DIR%/evil.db'"
                                 << "VACUUM";
    // A COMMIT that ran would make the two statements before it permanent, and a later rollback
    // could no longer undo them.
    QTest::newRow("commit") << "COMMIT"
                            << "transaction";
    QTest::newRow("savepoint") << "SAVEPOINT a"
                               << "transaction";
}

// Puts the statement from the data row third in a script and expects the two before it to be
// undone and the one after it not to run.
void TstAddOnSafety::refusedStatements()
{
    QFETCH(QString, statement);
    QFETCH(QString, why);
    fillLogbook();
    // Filled in before the script is written, so ATTACH and VACUUM INTO name a file in this test's
    // root, whose absence is checked below.
    statement.replace(QStringLiteral("%DIR%"), root());
    const QString stPath = root() + QStringLiteral("/Data/upd.sql");
    QVERIFY(writeFile(stPath, QStringLiteral("CREATE TABLE t(a);UPDATE tbl_logQSO SET stInfo = 'changed';%1;"
                                             "INSERT INTO t VALUES(1);")
                                  .arg(statement)
                                  .toUtf8()));
    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stPath);
    QVERIFY(!result.bApplied);
    QCOMPARE(result.errors.size(), 1);
    // Statements are counted from 1: CREATE TABLE is 1, UPDATE is 2 and the refused one is 3.
    QVERIFY2(result.errors.first().contains(QStringLiteral("statement 3 refused")), qPrintable(result.errors.first()));
    QVERIFY2(result.errors.first().contains(why), qPrintable(result.errors.first()));
    QVERIFY(!QFile::exists(stPath));
    QVERIFY(!QFile::exists(root() + QStringLiteral("/evil.db")));
    // The sum of the flags is 5 * 65537 = 327685. min(stInfo) would catch even a single row left
    // with "changed", since that sorts before "info 1".
    QCOMPARE(sqlite3(QStringLiteral("SELECT count(*), min(stInfo), sum(qslFlags) FROM tbl_logQSO")),
             QStringLiteral("5|info 1|327685"));
    QCOMPARE(sqlite3(QStringLiteral("SELECT count(*) FROM tbl_qsoContest")), QStringLiteral("3"));
    // Asking for table t must give an error, which shows that the CREATE TABLE of statement 1 was
    // taken back as well.
    QVERIFY(sqlite3(QStringLiteral("SELECT a FROM t")).contains("no such table"));
    QCOMPARE(sqlite3(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
    // Write-ahead logging is stored in the database file, so a new process would report "wal" here
    // if the script had switched to it.
    QVERIFY(sqlite3(QStringLiteral("PRAGMA journal_mode")).compare("delete", Qt::CaseInsensitive) == 0);
}

void TstAddOnSafety::allowedStatementsRun()
{
    // What updates do: new tables and columns, rows of the program's own
    // tables, corrections of QSO fields.
    fillLogbook();
    const QString stPath = root() + QStringLiteral("/Data/upd.sql");
    // Shows where the line is drawn: the log may gain a column and have fields updated, and a
    // table created by the script may be dropped again. Deleting rows is fine in tbl_bandsList,
    // although it is refused for tbl_logQSO. The closing SELECT returns a row, which must not
    // count as an error.
    QVERIFY(writeFile(stPath,
                      "CREATE TABLE t(a);INSERT INTO t VALUES(1);DROP TABLE t;"
                      "ALTER TABLE tbl_logQSO ADD COLUMN stNew TEXT;"
                      "UPDATE tbl_logQSO SET stNew = stCall || '/P' WHERE recId = 2;"
                      "DELETE FROM tbl_bandsList WHERE bandName = '60m';"
                      "INSERT INTO tbl_settings (sectionName, propertyName, propertyvalue) VALUES ('s','k','v');"
                      "SELECT count(*) FROM tbl_logQSO;"));
    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stPath);
    QVERIFY2(result.bApplied, qPrintable(result.errors.join('\n')));
    // Row 2 has the call DL2ABC, so appending '/P' gives DL2ABC/P.
    QCOMPARE(sqlite3(QStringLiteral("SELECT stNew FROM tbl_logQSO WHERE recId = 2")), QStringLiteral("DL2ABC/P"));
    QCOMPARE(sqlite3(QStringLiteral("SELECT count(*) FROM tbl_bandsList WHERE bandName = '60m'")), QStringLiteral("0"));
    QCOMPARE(sqlite3(QStringLiteral("SELECT propertyvalue FROM tbl_settings WHERE sectionName = 's'")),
             QStringLiteral("v"));
    QCOMPARE(backups().size(), 1);
    // The backup holds the logbook as it was before the script.
    const QString stBackup = root() + QLatin1Char('/') + backups().first();
    QCOMPARE(sqlite3(QStringLiteral("PRAGMA quick_check"), stBackup), QStringLiteral("ok"));
    QCOMPARE(sqlite3(QStringLiteral("SELECT count(*) FROM tbl_logQSO"), stBackup), QStringLiteral("5"));
    // The backup does not know the new column, so it was taken before the ALTER TABLE and not
    // merely before the script was finished.
    QVERIFY(sqlite3(QStringLiteral("SELECT stNew FROM tbl_logQSO"), stBackup).contains("no such column"));
}

void TstAddOnSafety::damagingScriptIsUndone()
{
    // Valid SQL that leaves the file failing SQLite's own check: a default
    // of the wrong type added to a STRICT table with a row.
    fillLogbook();
    const QString stPath = root() + QStringLiteral("/Data/bad.sql");
    // The leading UPDATE gives the restore something to undo in the log itself, not just in the
    // extra table s.
    QVERIFY(writeFile(stPath, "UPDATE tbl_logQSO SET stInfo = 'changed';"
                              "CREATE TABLE s(a INTEGER) STRICT;INSERT INTO s VALUES(1);"
                              "ALTER TABLE s ADD COLUMN c INTEGER DEFAULT 'abc';"));
    CDlgListExtentions dialog(nullptr);
    QVERIFY(!dialog.applyPackage(stPath));
    // The operator is told, once.
    QCOMPARE(countKind(*m_pPrompt, "warning"), 1);
    const QString stText = m_pPrompt->m_lEntries.last().stText;
    QVERIFY2(stText.contains("failed its check") && stText.contains("restored"), qPrintable(stText));
    QVERIFY2(stText.contains(backups().value(0, "<none>")), qPrintable(stText));
    // The logbook is the one from before the script, for the real tool too.
    QCOMPARE(sqlite3(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
    QCOMPARE(sqlite3(QStringLiteral("SELECT count(*), min(stInfo) FROM tbl_logQSO")), QStringLiteral("5|info 1"));
    QVERIFY(sqlite3(QStringLiteral("SELECT a FROM s")).contains("no such table"));
    // And for the program's own connection.
    QSqlQuery query(CDBQuorvel::instance()->database());
    // The file has been replaced or rewritten underneath an open connection, so the program's own
    // view is tested too: all five infos must match again, and table s must be unknown to it.
    QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM tbl_logQSO WHERE stInfo LIKE 'info %'")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 5);
    QVERIFY(!query.exec(QStringLiteral("SELECT a FROM s")));
}

void TstAddOnSafety::unrestorableLogbookNamesTheBackup()
{
    // A list of the log still being read on the connection keeps the copy
    // from being put back: the operator learns where the copy is.
    fillLogbook();
    QSqlQuery reading(CDBQuorvel::instance()->database());
    // Forward-only keeps Qt from caching the rows, and with one of five rows fetched the statement
    // stays unfinished and holds on to the database while the script is applied.
    reading.setForwardOnly(true);
    QVERIFY(reading.exec(QStringLiteral("SELECT recId FROM tbl_logQSO")));
    QVERIFY(reading.next());
    const QString stPath = root() + QStringLiteral("/Data/bad.sql");
    QVERIFY(writeFile(stPath, "CREATE TABLE s(a INTEGER) STRICT;INSERT INTO s VALUES(1);"
                              "ALTER TABLE s ADD COLUMN c INTEGER DEFAULT 'abc';"));
    CDlgListExtentions dialog(nullptr);
    QVERIFY(!dialog.applyPackage(stPath));
    QCOMPARE(countKind(*m_pPrompt, "warning"), 1);
    const QString stText = m_pPrompt->m_lEntries.last().stText;
    // Here the message must give the full path of the backup, because the operator has to find the
    // copy by hand; it must be intact and hold all five QSOs.
    QVERIFY2(stText.contains("could not be restored"), qPrintable(stText));
    QCOMPARE(backups().size(), 1);
    const QString stBackup = root() + QLatin1Char('/') + backups().first();
    QVERIFY2(stText.contains(stBackup), qPrintable(stText));
    QCOMPARE(sqlite3(QStringLiteral("PRAGMA quick_check"), stBackup), QStringLiteral("ok"));
    QCOMPARE(sqlite3(QStringLiteral("SELECT count(*) FROM tbl_logQSO"), stBackup), QStringLiteral("5"));
}

// Applies five scripts with one package object, script n creating table tn. The backup made before
// script n therefore holds t1 to t(n-1), and its tables tell which run it belongs to.
void TstAddOnSafety::backupsKeepTheLastThree()
{
    fillLogbook();
    CExtentionPackage package(CDBQuorvel::instance()->database());
    for (int i = 1; i <= 5; ++i) {
        const QString stPath = root() + QStringLiteral("/Data/u%1.sql").arg(i);
        QVERIFY(writeFile(stPath, QStringLiteral("CREATE TABLE t%1(a);").arg(i).toUtf8()));
        QVERIFY(package.apply(stPath).bApplied);
    }
    const QStringList names = backups();
    QCOMPARE(names.size(), 3);
    // The newest was taken before the fifth script, the oldest before the third.
    QCOMPARE(sqlite3(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                                    "WHERE name GLOB 't[0-9]' ORDER BY name)"),
                     root() + QLatin1Char('/') + names.last()),
             QStringLiteral("t1,t2,t3,t4"));
    // With three of five backups kept, the oldest is the one from before script 3, which has only
    // t1 and t2; those from before scripts 1 and 2 are gone.
    QCOMPARE(sqlite3(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                                    "WHERE name GLOB 't[0-9]' ORDER BY name)"),
                     root() + QLatin1Char('/') + names.first()),
             QStringLiteral("t1,t2"));
}

void TstAddOnSafety::harmlessPendingUpdateIsApplied()
{
    // A verified update script at start-up: renamed, run piece by piece
    // (empty pieces, a comment-led piece and a table marker skipped), gone.
    fillLogbook();
    const QString stUpd = dataDir() + QStringLiteral("/fix.sql_upd");
    // Cut at the semicolons, the pieces are CREATE TABLE (run), an empty one (skipped), the insert
    // of 1 (run), the insert of 2 led by a comment (skipped), the insert of 3 led by the marker
    // (skipped) and the insert of 4 (run). Table t must therefore end up with 1 and 4.
    QVERIFY(writeFile(stUpd, "CREATE TABLE t(a);;INSERT INTO t VALUES(1);-- c\nINSERT INTO t VALUES(2);"
                             "<table:t>INSERT INTO t VALUES(3);INSERT INTO t VALUES(4);"));
    CDBQuorvel *pStore = CDBQuorvel::instance();
    // The update is entered as verified by storing the file's SHA-256 under its name in this
    // group. The hash is taken from the file on disk, so the script has to be written first and
    // must not change afterwards.
    QVERIFY(pStore->beginGroup(CExtentionPackage::verifiedGroup()));
    pStore->setValue(QStringLiteral("fix.sql_upd"), CExtentionPackage::fileSha256(stUpd));
    pStore->endGroup();
    {
        CDlgListExtentions dialog(nullptr);
        dialog.applySqlUpdates();
    }
    QCOMPARE(countKind(*m_pPrompt, "warning"), 0);
    QCOMPARE(sqlite3(QStringLiteral("SELECT group_concat(a) FROM t")), QStringLiteral("1,4"));
    // filesUnder() lists folders too, so the data folder must be completely empty: neither the
    // script under its old or new name nor a working folder may remain.
    QCOMPARE(filesUnder(dataDir()), QStringList());
    QCOMPARE(backups().size(), 1);
    QCOMPARE(sqlite3(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), QStringLiteral("5"));
}

// Supplies main() and the application object that the dialogs need; the moc file is included after
// it because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TstAddOnSafety)
#include "tst_addonsafety.moc"

/*
 * Drives the add-on code end to end and checks it from outside: by the requests a local HTTPS
 * server saw, the files on disk, the rows in the logbook file and the prompts that were recorded.
 * init() gives each test function, and each data row, its own folder, server, prompt and logbook.
 * The rule tests pass text and a state straight in, the check tests let a CSessionExtention ask
 * the server, and the package tests hand over a file. The dialog tests queue server answers, build
 * entries with entry(), show the dialog, pick with clickInstall() and call accept().
 */
#include "app/widgets/progressdlg.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "services/dlglistextentions.h"
#include "services/extentioncheck.h"
#include "services/extentionmodel.h"
#include "services/extentionpackage.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "tests/common/testhttpsserver.h"
#include "tests/services/addontestfiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QIcon>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QUrlQuery>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>
#include <QtTest>

#include <functional>
#include <memory>

using kovatest::TestHttpsServer;

// Add-ons and updates: the list rules, the background check against a local
// HTTPS server.
class TstExtentions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addOnRules_data();
    void addOnRules();
    void updateRules_data();
    void updateRules();
    void hostileListsRefused_data();
    void hostileListsRefused();
    void requestAddresses();

    void checkAsksInOrderAndDelivers();
    void allFailingDeliverOneEmptyList();
    void plainHttpIsRefused();
    void restartDuringSlowCheckDeliversOnce();
    void startDuringACheckDeliversOnce();
    void oversizedListIsCutOffInTheCheck();
    void snapshotComesFromTheLogbook();

    void scriptCases_data();
    void scriptCases();
    void otherFilesStay_data();
    void otherFilesStay();
    void hostileMembersRefuseTheArchive();
    void archiveUnpacksAboveItsFolder();
    void damagedArchiveIsReportedAndDeleted();
    void oversizedArchivesAreRefused_data();
    void oversizedArchivesAreRefused();
    void verifiedSqlUpdatesRunAtStartUp();
    void failedStartUpScriptIsNotRecorded();

    void treeOfAnEmptyList();
    void treeCategoriesAndCells();
    void treeShowsInstalledEntries();

    void nothingPickedSendsNothing();
    void installedEntrySendsNothing();
    void sqlUpdateIsPickedOnShow();
    void closeAsksUntilAnAccept();
    void filesLandInTheirKindsFolder_data();
    void filesLandInTheirKindsFolder();
    void failedReplyLeavesNothing();
    void installedEntriesAreNotOfferedAgain();
    void progressFollowsTheDownload();
    void interruptedDownloadKeepsTheOldFile_data();
    void interruptedDownloadKeepsTheOldFile();
    void refusedMembersAreToldOnce();
    void tamperedFileIsRejected();
    void entryWithoutDigestIsNotFetched();
    void plainHttpFileIsRefused();
    void redirectsOnlyToTheSameHost();
    void sqlEntryRunsAndIsRecorded_data();
    void sqlEntryRunsAndIsRecorded();

private:
    QString installedValue(const QString &stKey) const;
    void clickInstall(CDlgListExtentions &dialog, const QString &stTitle);
    void checkOneFailedDownload(const QString &stWhy);
    // The same file that init() opens through CDBQuorvel, so that sqlite3() and the code under
    // test look at one logbook.
    QString dbPath() const { return m_pDir->filePath(QStringLiteral("quorvel.db3")); }
    QString sqlite3(const QString &stSql) const;
    QStringList filesUnder(const QString &stFolder) const;
    // Hands back the delivered list, or one or two default entries when the delivery went wrong.
    QList<CExtentionData> runCheck(CSessionExtention &session);
    // Root of all that one test writes: settings file, logbook and installed files. It is also set
    // as the UserData folder, so paths such as Data/cty.dat are relative to it.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // Gives its queued answers in the order they were added, then the default answer. Tests rely
    // on this to pair an answer with a request.
    std::unique_ptr<TestHttpsServer> m_pServer;
    // Stands in for the user: records each message box in m_lEntries and takes the replies to
    // questions from m_qAnswers.
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
};

void TstExtentions::initTestCase()
{
    // Process-wide, so once is enough. The sql rules compare against this version, and
    // snapshotComesFromTheLogbook() expects to find it in the state.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
}

void TstExtentions::init()
{
    // Qt Test calls init() before each data row as well, so no row sees files or settings of
    // another. The data functions run before it, which is why they cannot use m_pDir.
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // Done before any address is set or any folder is looked up, so that the test works on its own
    // settings file and not on that of a user.
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
    m_pServer = std::make_unique<TestHttpsServer>();
    QVERIFY2(m_pServer->start(), qPrintable(m_pServer->errorString()));
    // The server signs with its own certificate, which no system store knows. Without this line
    // the https requests of the tests would fail in the TLS handshake.
    ServiceNetwork::addTestCaCertificates({m_pServer->certificate()});
    ServiceNetwork::setTestTransferTimeout(0);
    // The folder value has to be in place before the cache is reset; a folder looked up in between
    // would again be that of the earlier run.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_pDir->path());
    resetFolderCache();
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
    // The logbook is a singleton that outlives the single test, so each run points it at a new
    // file. That file is the one dbPath() names.
    QVERIFY(CDBQuorvel::instance()->openFile(m_pDir->filePath(QStringLiteral("quorvel.db3"))));
}

void TstExtentions::cleanup()
{
    // Torn down in the reverse order of init(): the folder goes last, because destroying the
    // QTemporaryDir deletes it with all its contents.
    m_pPrompt.reset();
    m_pServer.reset();
    m_pDir.reset();
}

// Each row is one list line with the installed state it meets. An invalid date in the
// installedDate column means that the entry carries no earlier installation.
void TstExtentions::addOnRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("installed"); // value stored under "m/a.zip"
    QTest::addColumn<QString>("tableVersion"); // recorded for table "tbl_x", "" for none
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("installedDate");

    // Base line of the first rows. With the date 01.02.2020 and nothing stored it yields one
    // entry, so the rows after it differ in a single point.
    const QString stMode = QStringLiteral("Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020");
    const QDate feb1(2020, 2, 1);
    QTest::newRow("never installed") << stMode << ""
                                     << "" << true << feb1 << QDate();
    QTest::newRow("installed on the date") << stMode << "01.02.2020"
                                           << "" << false << feb1 << QDate();
    // The stored value is the date of the installed release. 31.01.2020 lies before 01.02.2020, so
    // the entry is offered and keeps the old date for display.
    QTest::newRow("installed earlier") << stMode << "31.01.2020"
                                       << "" << true << feb1 << QDate(2020, 1, 31);
    // A stored value that does not parse as a date counts as no date at all: the entry is offered
    // as if it had never been installed.
    QTest::newRow("installed value no date") << stMode << "abc"
                                             << "" << true << feb1 << QDate();
    // The day needs two digits. "1.02.2020" gives no date, and a line without a date or version
    // offers nothing.
    QTest::newRow("one-digit day") << "Type=mode#Title=T#web_path=m/a.zip#date=1.02.2020"
                                   << ""
                                   << "" << false << QDate() << QDate();
    // The value is trimmed before it is parsed, so blanks do not have the effect that the missing
    // digit has in the row above.
    QTest::newRow("blanks round the date") << "Type=mode#Title=T#web_path=m/a.zip#date= 01.02.2020 "
                                           << ""
                                           << "" << true << feb1 << QDate();
    // Fields are applied from left to right. A version sets the date to today and a date field
    // sets it to its own value, so the last of the two wins: here 1 February 2020, in the next row
    // today.
    QTest::newRow("version then date") << "Type=mode#Title=T#web_path=m/a.zip#version=2#date=01.02.2020"
                                       << ""
                                       << "" << true << feb1 << QDate();
    QTest::newRow("date then version") << "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020#version=2"
                                       << ""
                                       << "" << true << QDate::currentDate() << QDate();
    // A second "=" in a field spoils it. The path is lost, and a line without a path is not
    // offered.
    QTest::newRow("path with =") << "Type=mode#Title=T#web_path=m/a.zip?x=1#date=01.02.2020"
                                 << ""
                                 << "" << false << QDate() << QDate();
    QTest::newRow("no title") << "Type=mode#web_path=m/a.zip#date=01.02.2020"
                              << ""
                              << "" << false << QDate() << QDate();
    QTest::newRow("unknown keys ignored") << "Type=mode#Title=T#color=red#web_path=m/a.zip#date=01.02.2020"
                                          << ""
                                          << "" << true << feb1 << QDate();
    // "type" is not "Type", so it is ignored like an unknown key and the line ends up without a
    // kind.
    QTest::newRow("keys are case-sensitive") << "type=mode#Title=T#web_path=m/a.zip#date=01.02.2020"
                                             << ""
                                             << "" << false << QDate() << QDate();
    QTest::newRow("begin section") << "  <Begin_section> "
                                   << ""
                                   << "" << false << QDate() << QDate();
    // An sql entry is judged by version, not by date: it is offered when its version lies below
    // the program's 1.4.2 and no version is recorded for the table in its title.
    const QString stSql = QStringLiteral("Type=sql#Title=tbl_x#web_path=s/x.sql#version=%1");
    QTest::newRow("sql 1.3 offered") << stSql.arg("1.3") << ""
                                     << "" << true << QDate::currentDate() << QDate();
    QTest::newRow("sql 1.5 not offered") << stSql.arg("1.5") << ""
                                         << "" << false << QDate() << QDate();
    // Versions compare part by part as numbers: 10 is more than 4, so 1.10 comes after 1.4.2. A
    // comparison as text would put it before and offer the script.
    QTest::newRow("sql 1.10 after 1.4.2") << stSql.arg("1.10") << ""
                                          << "" << false << QDate() << QDate();
    QTest::newRow("sql 1.4.1 offered") << stSql.arg("1.4.1") << ""
                                       << "" << true << QDate::currentDate() << QDate();
    // One recorded version for the table is enough to hold the script back, although 1.3 is newer
    // than the recorded 1.0.
    QTest::newRow("sql table has a version") << stSql.arg("1.3") << ""
                                             << "1.0" << false << QDate() << QDate();
}

void TstExtentions::addOnRules()
{
    QFETCH(QString, line);
    QFETCH(QString, installed);
    QFETCH(QString, tableVersion);
    QFETCH(bool, offered);
    QFETCH(QDate, date);
    QFETCH(QDate, installedDate);

    // Filled by hand and not from the logbook, so the rules are tested without a database. The
    // version has to be given here, as the sql rows depend on it.
    SExtInstalledState state;
    state.stAppVersion = QStringLiteral("1.4.2");
    // An empty column means that the key is missing, which is a different state from a key with an
    // empty value.
    if (!installed.isEmpty())
        state.installed.insert(QStringLiteral("m/a.zip"), installed);
    if (!tableVersion.isEmpty())
        state.tableVersions.insert(QStringLiteral("tbl_x"), tableVersion);

    // The line between others that offer nothing, with sections round it.
    const QString stText = QStringLiteral("<Begin_section>\n\n%1\n<End_section>\n").arg(line);
    // The blank line and the section marks round the tested line must add no entries, so the count
    // tells about that one line alone.
    const QList<CExtentionData> result = CExtentionListRules::addOnEntries(stText, state);
    QCOMPARE(result.size(), offered ? 1 : 0);
    // Rows that offer nothing end here, since first() must not be called on an empty list.
    if (!offered)
        return;
    const CExtentionData &entry = result.first();
    QCOMPARE(entry.m_dtDate, date);
    QCOMPARE(entry.m_dtInstalled, installedDate);
    // The flag stays false even for "installed earlier", where m_dtInstalled is set. It marks an
    // entry as done during the life of the list; the dialog sets it after a successful
    // installation.
    QVERIFY(!entry.m_bInstalled);
    QVERIFY(!entry.m_bFromUpdateList);
}

void TstExtentions::updateRules_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("offered");

    // A complete entry: the rows around it wrap it, mix it with other values or use it bare, and
    // the expected count follows from that.
    const QByteArray one = R"({"type":"other","md5":"ABC","file":"https://h/f.zip","description":"d"})";
    QTest::newRow("one object") << "[" + one + "]" << 1;
    // Offered again only if the digest changes: updateRules() stores "abc0" under this address,
    // the list names the same value, so there is nothing new.
    QTest::newRow("installed md5 equal") << QByteArray(R"([{"type":"other","md5":"abc0","file":"https://h/i.zip",)"
                                                       R"("description":"d"}])")
                                         << 0;
    // The description is required; without it the object is passed over although its address and
    // digest are complete.
    QTest::newRow("no description") << QByteArray(R"([{"type":"other","md5":"A","file":"https://h/f.zip"}])") << 0;
    // Elements of the wrong type are skipped one by one and do not spoil the objects next to them:
    // of three elements one is left.
    QTest::newRow("not an object") << "[1, \"x\", " + one + "]" << 1;
    // The outermost value must be an array. A single bare object gives no entry, even if the
    // object itself is complete.
    QTest::newRow("object not array") << one << 0;
    QTest::newRow("not json") << QByteArray("<html>") << 0;
}

void TstExtentions::updateRules()
{
    QFETCH(QByteArray, json);
    QFETCH(int, offered);
    SExtInstalledState state;
    // For the update list the key is the full address of the file and the value is its MD5, where
    // an add-on stores its date.
    state.installed.insert(QStringLiteral("https://h/i.zip"), QStringLiteral("abc0"));
    // Kind 1 selects the JSON rules and kind 0 the line rules; checkItems() hands out the same
    // numbers.
    const QList<CExtentionData> result = CExtentionListRules::entries(1, json, state);
    QCOMPARE(result.size(), offered);
    if (offered) {
        // The MD5 serves as the version and keeps the case it has in the list, here "ABC".
        QCOMPARE(result.first().m_stVersion, QStringLiteral("ABC"));
        QCOMPARE(result.first().m_stWebPath, QStringLiteral("https://h/f.zip"));
        QVERIFY(result.first().m_bFromUpdateList);
        // This list carries no dates, so the date stays invalid and the digest alone decides about
        // a new offer.
        QVERIFY(!result.first().m_dtDate.isValid());
    }
}

void TstExtentions::hostileListsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    // The line is valid by itself, as the "never installed" row shows. An empty result for a body
    // made of such lines can therefore come from the size alone.
    const QByteArray line = "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020\n";
    QByteArray big;
    // Adds whole lines until the size is reached, so the body has no broken line at its end. At 51
    // bytes a line that is 205604 lines, slightly more than 10 MB.
    while (big.size() < 10 * 1024 * 1024)
        big += line;
    QTest::newRow("add-on list of 10 MB") << 0 << big;
    // The brackets are balanced, so nothing but the depth can be the reason for a refusal. A
    // parser that recursed without a limit could run out of stack here.
    QTest::newRow("JSON nested 10000 deep") << 1 << QByteArray(10000, '[') + QByteArray(10000, ']');
}

void TstExtentions::hostileListsRefused()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QStringList messages;
    // A refusal has to be visible to the caller: no entries, and exactly one message for the whole
    // list instead of one for each line.
    QVERIFY(CExtentionListRules::entries(kind, body, SExtInstalledState(), &messages).isEmpty());
    QCOMPARE(messages.size(), 1);
}

void TstExtentions::requestAddresses()
{
    // Seven add-on lists share the first address, and the update list comes last with the second
    // one. The order matters, because the check sends its requests in it.
    const QList<SExtCheckItem> items =
        CExtentionListRules::checkItems(QStringLiteral("https://a.example/"), QStringLiteral("https://u/misc?x=1"));
    QCOMPARE(items.size(), 8);
    const QStringList names = {"stats", "modes", "lang", "datafiles", "macros", "extentions", "patches", ""};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(items.at(i).m_stListName, names.at(i));
        // Index 7 is the update list: it has no list name and is the one item of kind 1.
        QCOMPARE(items.at(i).m_iKind, i == 7 ? 1 : 0);
    }
    // The add-on request is the base address, the fixed script path and a query with the list
    // name.
    QCOMPARE(CExtentionListRules::requestUrl(items.at(1)).toString(),
             QStringLiteral("https://a.example/extras/x.php?v=5.0&q=modes"));
    // A query in the stored update address is dropped: "?x=1" does not reach the server.
    QCOMPARE(CExtentionListRules::requestUrl(items.at(7)).toString(), QStringLiteral("https://u/misc"));
    // An address that already has a query gets it replaced as a whole. "q=zz&v=1" must not survive
    // next to the new values, or the server would see two list names.
    SExtCheckItem withQuery {0, QStringLiteral("https://a/x.php?q=zz&v=1"), QStringLiteral("lang")};
    QCOMPARE(CExtentionListRules::requestUrl(withQuery).query(), QStringLiteral("v=5.0&q=lang"));
    // No address: nothing is to be asked.
    QVERIFY(CExtentionListRules::checkItems(QString(), QString()).at(0).m_stAddress.isEmpty());
}

// Runs one check and reduces all that can go wrong to the size of the returned list. No caller
// expects one or two entries, so each of them fails at its first size comparison when the delivery
// is missing, comes twice or arrives in another thread.
QList<CExtentionData> TstExtentions::runCheck(CSessionExtention &session)
{
    QList<CExtentionData> result;
    int iCalls = 0;
    bool bGuiThread = true;
    // With this as context object the lambda runs in the thread of the test, so the plain local
    // variables need no lock.
    connect(&session, &CSessionExtention::signalCheckExtFinished, this, [&](const QList<CExtentionData> &list) {
        ++iCalls;
        bGuiThread = bGuiThread && QThread::currentThread() == qApp->thread();
        result = list;
    });
    session.restart();
    // Waits in the event loop, because the result arrives as a queued signal and the server of the
    // test needs the loop as well.
    if (!QTest::qWaitFor([&] { return iCalls > 0; }, 20000))
        return {CExtentionData()}; // never delivered: fails the caller's checks
    // The first delivery ended the wait above; this pause gives a second, unwanted one the chance
    // to show up in iCalls.
    QTest::qWait(50);
    // The lambda refers to local variables, so it has to be gone before they are. It also keeps a
    // second call with the same session, as in plainHttpIsRefused(), from counting into the old
    // variables.
    session.disconnect(this);
    // Two entries tell this case apart from the single one of a delivery that never came.
    if (iCalls != 1 || !bGuiThread)
        return {CExtentionData(), CExtentionData()};
    return result;
}

// Shows three orders at once: that of the requests, that of the answers and that of the delivered
// entries must be the same.
void TstExtentions::checkAsksInOrderAndDelivers()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList,
                                 m_pServer->url("/misc/update/u.php").toString());
    const QStringList lists = {"stats", "modes", "lang", "datafiles", "macros", "extentions", "patches"};
    // Each answer names the list it is meant for in its type and title. If the check asked in
    // another order, the types of the result would no longer fit the queries.
    for (const QString &stList : lists)
        m_pServer->addAnswer(
            {200,
             {{"Content-Type", "text/plain"}},
             QStringLiteral("Type=%1#Title=T %1#web_path=%1/a.zip#date=01.02.2020\n").arg(stList).toUtf8()});
    // Queued last, so it meets the eighth request, the one for the update list.
    m_pServer->addAnswer(
        {200, {}, R"([{"type":"other","md5":"ab","file":"https://x/f.zip","description":"upd","sha256":"CD"}])"});

    CSessionExtention session;
    const QList<CExtentionData> result = runCheck(session);
    QCOMPARE(result.size(), 8);
    QCOMPARE(m_pServer->requests().size(), 8);
    for (int i = 0; i < 7; ++i) {
        const QUrl url = m_pServer->requests().at(i).url();
        QCOMPARE(url.path(), QStringLiteral("/extras/x.php"));
        QCOMPARE(url.query(), QStringLiteral("v=5.0&q=") + lists.at(i));
        QCOMPARE(result.at(i).m_stType, lists.at(i));
    }
    // The whole target is compared here, which also shows that no query is added to the update
    // address.
    QCOMPARE(m_pServer->requests().at(7).target, QByteArray("/misc/update/u.php"));
    QVERIFY(result.at(7).m_bFromUpdateList);
    // The SHA-256 is turned into lower case on reading, "CD" into "cd", while updateRules() shows
    // that the MD5 keeps its case.
    QCOMPARE(result.at(7).m_stSha256, QStringLiteral("cd"));
}

void TstExtentions::allFailingDeliverOneEmptyList()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, m_pServer->url("/u.php").toString());
    // The body is a valid list line. If the status 500 were overlooked, the result would hold
    // entries and the test would fail.
    m_pServer->setDefaultAnswer({500, {}, "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020"});
    CSessionExtention session;
    QVERIFY(runCheck(session).isEmpty());
    // One failure does not end the check: all eight addresses are asked, and after that the empty
    // list is delivered once.
    QCOMPARE(m_pServer->requests().size(), 8);
}

void TstExtentions::plainHttpIsRefused()
{
    // Points at the port of the running HTTPS server, so that even an attempt to connect would be
    // counted. A port without a listener could not show the difference between refused here and
    // failed there.
    const QString stHttp = QStringLiteral("http://127.0.0.1:%1/").arg(m_pServer->serverPort());
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, stHttp);
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, stHttp + "u.php");
    m_pServer->setDefaultAnswer({200, {}, "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020"});
    CSessionExtention session;
    QVERIFY(runCheck(session).isEmpty());
    QCOMPARE(m_pServer->connectionCount(), 0);

    // No address at all: nothing is asked, the empty result still comes.
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, QString());
    // The same session is used a second time: a finished check has to leave it ready for another
    // one.
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, QString());
    QVERIFY(runCheck(session).isEmpty());
    QCOMPARE(m_pServer->connectionCount(), 0);
}

void TstExtentions::restartDuringSlowCheckDeliversOnce()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    // Without an update address the check sends seven requests, one for each add-on list. The
    // counts below are built on that.
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, QString());
    TestHttpsServer::Answer silent;
    // The server takes the request and sends nothing, so the first check hangs in it until
    // something stops it.
    silent.bSilent = true;
    m_pServer->addAnswer(silent);
    m_pServer->setDefaultAnswer({200, {}, "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020"});

    CSessionExtention session;
    int iCalls = 0;
    QList<CExtentionData> result;
    connect(&session, &CSessionExtention::signalCheckExtFinished, this, [&](const QList<CExtentionData> &list) {
        ++iCalls;
        result = list;
    });
    session.restart();
    // Makes sure that the silent answer is used up by the first check. With an earlier restart the
    // second check could get it and would hang instead.
    QVERIFY(m_pServer->waitForRequests(1));
    session.restart(); // the first check is aborted in its silent request
    QTRY_COMPARE_WITH_TIMEOUT(iCalls, 1, 20000);
    // Time for the aborted check to deliver by mistake; the comparison after it would then see two
    // calls.
    QTest::qWait(100);
    QCOMPARE(iCalls, 1);
    // The result belongs to the second check alone, seven lists with one entry each.
    QCOMPARE(result.size(), 7);
    // One request of the aborted check and seven of the one that replaced it.
    QCOMPARE(m_pServer->requests().size(), 8);
    // Stop and restart right away, many times: nothing leaks or crashes.
    for (int i = 0; i < 5; ++i)
        session.restart();
    // A stopped check delivers nothing, not even an empty list, so the count stays at the one
    // delivery from before.
    session.stop();
    QTest::qWait(100);
    QCOMPARE(iCalls, 1);
}

void TstExtentions::startDuringACheckDeliversOnce()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, QString());
    m_pServer->setDefaultAnswer({200, {}, "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020", 50});
    CSessionExtention session;
    // Records the deliveries without a lambda; the list is read back from the recorded arguments
    // further down.
    QSignalSpy delivered(&session, &CSessionExtention::signalCheckExtFinished);
    session.start();
    QVERIFY(m_pServer->waitForRequests(1));
    // The difference from restart(): start() leaves a running check alone. Had it begun anew, the
    // server would have seen more than seven requests.
    session.start(); // the running check goes on
    QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 1, 20000);
    // The signal can arrive before the thread has ended, so the end is waited for separately
    // before late deliveries are looked for.
    QTRY_VERIFY(!session.isRunning());
    QTest::qWait(100);
    QCOMPARE(delivered.count(), 1);
    QCOMPARE(delivered.at(0).at(0).value<QList<CExtentionData>>().size(), 7);
    QCOMPARE(m_pServer->requests().size(), 7);
}

void TstExtentions::oversizedListIsCutOffInTheCheck()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, QString());
    // The title "Big" marks the entries of the large answer. If the part received before the cut
    // were still read, they would turn up in the result.
    const QByteArray line = "Type=mode#Title=Big#web_path=m/b.zip#date=01.02.2020\n";
    QByteArray big;
    while (big.size() < 10 * 1024 * 1024)
        big += line;
    // The first answer in the queue goes to the first request, the one for "stats"; the six others
    // get the short default answer.
    m_pServer->addAnswer({200, {}, big});
    m_pServer->setDefaultAnswer({200, {}, "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020"});
    // Has to be announced before the check runs. The test also fails if the warning does not come,
    // so this line checks the limit of 4 MB (4 * 1024 * 1024 = 4194304) and the list name too.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("list \"stats\" failed: the answer is larger than 4194304 bytes"));
    CSessionExtention session;
    const QList<CExtentionData> result = runCheck(session);
    QCOMPARE(result.size(), 6); // the other lists still count
    for (const CExtentionData &data : result)
        QCOMPARE(data.m_stTitle, QStringLiteral("T"));
    QCOMPARE(m_pServer->requests().size(), 7);
}

void TstExtentions::snapshotComesFromTheLogbook()
{
    // Values set between beginGroup() and endGroup() belong to that section. This is the one the
    // dialog records installations in, with the web path as key.
    QVERIFY(CDBQuorvel::instance()->beginGroup(QStringLiteral("ExtrasInstalled")));
    CDBQuorvel::instance()->setValue(QStringLiteral("m/a.zip"), QStringLiteral("01.02.2020"));
    CDBQuorvel::instance()->endGroup();
    QSqlQuery query(CDBQuorvel::instance()->database());
    QVERIFY(
        query.exec(QStringLiteral("INSERT INTO tbl_dbVersion (tableName, kovVersion) VALUES ('tbl_logQSO', '1.2')")));
    // A version recorded for a table the logbook does not hold counts too.
    QVERIFY(
        query.exec(QStringLiteral("INSERT INTO tbl_dbVersion (tableName, kovVersion) VALUES ('tbl_notThere', '0.9')")));
    // Reads installations, table versions and the program version in one go. The values are
    // compared one by one below, since each comes from a different source.
    const SExtInstalledState state = SExtInstalledState::fromLogbook();
    QCOMPARE(state.tableVersions.value(QStringLiteral("tbl_notThere")), QStringLiteral("0.9"));
    QCOMPARE(state.installed.value(QStringLiteral("m/a.zip")), QStringLiteral("01.02.2020"));
    QCOMPARE(state.stAppVersion, QStringLiteral("1.4.2"));
    QCOMPARE(state.tableVersions.value(QStringLiteral("tbl_logQSO")), QStringLiteral("1.2"));
}

QString TstExtentions::sqlite3(const QString &stSql) const
{
    // Asks the logbook file by itself and not through the connection of the code under test. A
    // change that was not committed would therefore not show up here.
    return addontest::sqlite3(dbPath(), stSql);
}

QStringList TstExtentions::filesUnder(const QString &stFolder) const
{
    return addontest::filesUnder(stFolder);
}

namespace {

using addontest::writeFile;

// An archive with "Data/good.txt", "../x" and "Data/../../y", then what
// more adds. The writer tidies names, so the climbing ones are written
// with stand-ins of the same length and patched afterwards.
QByteArray climbingArchive(const std::function<void(QZipWriter &)> &more = {})
{
    // Builds the archive in memory, because the names must be patched before it is written to
    // disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QZipWriter writer(&buffer);
        writer.addFile(QStringLiteral("Data/good.txt"), QByteArray("good"));
        writer.addFile(QStringLiteral("QQ/x"), QByteArray("x"));
        writer.addFile(QStringLiteral("Data/QQ/QQ/y"), QByteArray("y"));
        // Extra members have to be added before close(), which writes the central directory of the
        // archive.
        if (more)
            more(writer);
        writer.close();
    }
    QByteArray zip = buffer.data();
    // A name stands in the local header and again in the central directory, and replace() changes
    // both. Since "QQ/x" and "../x" both have 4 bytes, and the longer pair 12 each, all offsets in
    // the archive stay right. The checksums cover the content and not the names, so they still
    // fit.
    zip.replace("QQ/x", "../x").replace("Data/QQ/QQ/y", "Data/../../y");
    return zip;
}

// Sets the declared (uncompressed) size of every member in the central
// directory, so that the archive claims what it does not hold.
QByteArray withDeclaredSize(QByteArray zip, quint32 uSize)
{
    // Goes from one central directory header to the next by its signature. The uncompressed size
    // stands 24 bytes into each header.
    for (int i = zip.indexOf("PK\x01\x02"); i >= 0; i = zip.indexOf("PK\x01\x02", i + 4))
        for (int b = 0; b < 4; ++b)
            zip[i + 24 + b] = char((uSize >> (8 * b)) & 0xff);
    return zip;
}

} // namespace

// Each script works on a table t, so one query afterwards shows what was kept. Where a script is
// refused, even the table from its first statement must be missing, because the script runs as a
// whole or not at all.
void TstExtentions::scriptCases_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("rows"); // sqlite3's answer to SELECT a FROM t
    QTest::addColumn<QString>("error"); // part of the one error text, "" for none

    // The empty piece between the two semicolons is passed over and is no error.
    QTest::newRow("two semicolons in a row") << "CREATE TABLE t(a);;INSERT INTO t VALUES(1);" << true << "1"
                                             << "";
    // A piece that begins with a "--" comment is dropped whole, with the INSERT of 1 that follows
    // in the same piece. The next piece stands by itself, so 2 is the one row.
    QTest::newRow("comment opens a piece")
        << "CREATE TABLE t(a);-- c\nINSERT INTO t VALUES(1);INSERT INTO t VALUES(2);" << true << "2"
        << "";
    // The marker acts like the comment above: the piece that begins with it is left out up to its
    // semicolon, and the table ends up with 2 alone. The last statement needs no semicolon at its
    // end.
    QTest::newRow("table marker") << "CREATE TABLE t(a);<table:t>INSERT INTO t VALUES(1);INSERT INTO t VALUES(2)"
                                  << true << "2"
                                  << "";
    // A semicolon inside quotes belongs to the value. Cutting there would leave two broken
    // statements.
    QTest::newRow("semicolon in quotes") << "CREATE TABLE t(a);INSERT INTO t VALUES('x;y');" << true << "x;y"
                                         << "";
    // The apostrophe in the comment must not open a string, or the semicolons after it would be
    // taken for text and the INSERT would be lost.
    QTest::newRow("quote in a comment") << "CREATE TABLE t(a);\n-- don't\n;INSERT INTO t VALUES(1);" << true << "1"
                                        << "";
    // Statements count from 1, so the INSERT into the unknown table is number 3. The failure takes
    // back the first two and the fourth is not run.
    QTest::newRow("third statement fails")
        << "CREATE TABLE t(a);INSERT INTO t VALUES(1);INSERT INTO nope VALUES(2);INSERT INTO t VALUES(3);" << false
        << "Error: in prepare, no such table: t"
        << "statement 3 failed: no such table: nope";
    // A COMMIT in the script would end the transaction around it and make the first statement
    // permanent, so that a later failure could no longer be taken back. It is refused before it
    // takes effect.
    QTest::newRow("commit inside") << "CREATE TABLE t(a);COMMIT;INSERT INTO t VALUES(1);" << false
                                   << "Error: in prepare, no such table: t"
                                   << "statement 2 refused";
    // Statements that would write outside the logbook are refused (%DIR% is
    // the test's folder; no file may appear).
    QTest::newRow("attach") << "CREATE TABLE t(a);ATTACH DATABASE '%DIR%/evil.db' AS e;CREATE TABLE e.x(a);" << false
                            << "Error: in prepare, no such table: t"
                            << "statement 2 refused: ATTACH is not allowed";
    // The keyword is looked for behind leading comments and without regard to case; a check of the
    // first characters alone would let this line through.
    QTest::newRow("attach after a comment")
        << "CREATE TABLE t(a);/* c */ attach '%DIR%/evil.db' AS e;CREATE TABLE e.x(a);" << false
        << "Error: in prepare, no such table: t"
        << "statement 2 refused: ATTACH is not allowed";
    QTest::newRow("commit after a comment") << "CREATE TABLE t(a);\n/* x */\n--y\ncommit;INSERT INTO t VALUES(1);"
                                            << false << "Error: in prepare, no such table: t"
                                            << "statement 2 refused: transaction statements";
    // VACUUM INTO writes a copy of the database to a file of its choice, so it is refused for the
    // same reason as ATTACH.
    QTest::newRow("vacuum into") << "CREATE TABLE t(a);INSERT INTO t VALUES(1);VACUUM INTO '%DIR%/evil.db';" << false
                                 << "Error: in prepare, no such table: t"
                                 << "statement 3 refused: VACUUM";
}

void TstExtentions::scriptCases()
{
    QFETCH(QString, script);
    QFETCH(bool, applied);
    QFETCH(QString, rows);
    QFETCH(QString, error);
    // Filled in here because the folder is made by init(), after the data function has already
    // run.
    script.replace(QStringLiteral("%DIR%"), m_pDir->path());
    const QString stPath = m_pDir->filePath(QStringLiteral("Data/upd.sql"));
    QVERIFY(writeFile(stPath, script.toUtf8()));
    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stPath);
    // Checked first, before the result: no row may leave this file behind, whatever apply()
    // reports.
    QVERIFY(!QFile::exists(m_pDir->filePath(QStringLiteral("evil.db"))));
    QCOMPARE(result.bApplied, applied);
    // At most one error text for a script, since the first failure ends the run.
    QCOMPARE(result.errors.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(result.errors.first().contains(error), qPrintable(result.errors.first()));
    // The script is deleted whether it was applied or not, so it cannot be run a second time.
    QVERIFY(!QFile::exists(stPath));
    // Line ends become commas on both sides, which makes results of several rows easy to compare
    // and to print.
    QCOMPARE(sqlite3(QStringLiteral("SELECT a FROM t ORDER BY a")).replace(QLatin1Char('\n'), QLatin1Char(',')),
             QString(rows).replace(QLatin1Char('\n'), QLatin1Char(',')));
}

void TstExtentions::otherFilesStay_data()
{
    // The ending decides what is done with a file, and its case counts: upd.SQL is left as it is,
    // just like a text file.
    QTest::addColumn<QString>("name");
    QTest::newRow("capital SQL") << "upd.SQL";
    QTest::newRow("capital ZIP") << "pack.ZIP";
    QTest::newRow("text") << "notes.txt";
}

void TstExtentions::otherFilesStay()
{
    QFETCH(QString, name);
    const QString stPath = m_pDir->filePath(QStringLiteral("Data/") + name);
    // The content is a working script under each of the names. If one of them were run, the table
    // t would exist afterwards.
    QVERIFY(writeFile(stPath, "CREATE TABLE t(a);"));
    CExtentionPackage package(CDBQuorvel::instance()->database());
    QVERIFY(!package.apply(stPath).bApplied);
    // In contrast to scriptCases(), a file that is not handled is not deleted either. It is an
    // ordinary add-on file that has to stay where it was installed.
    QVERIFY(QFile::exists(stPath));
    QVERIFY(sqlite3(QStringLiteral("SELECT a FROM t")).contains(QLatin1String("no such table")));
}

void TstExtentions::hostileMembersRefuseTheArchive()
{
    // The archive lies in root/user/Data and unpacks into root/user. The folder root/outside lies
    // next to that destination, so a member that climbs out can be found by listing root.
    const QString stRoot = m_pDir->filePath(QStringLiteral("root"));
    const QString stZip = stRoot + QStringLiteral("/user/Data/pack.zip");
    QDir().mkpath(stRoot + QStringLiteral("/user/Data"));
    QDir().mkpath(stRoot + QStringLiteral("/outside"));
    // A link inside the destination that points out of it.
    QVERIFY(QFile::link(stRoot + QStringLiteral("/outside"), stRoot + QStringLiteral("/user/out")));
    const QString stAbs = stRoot + QStringLiteral("/outside/abs");
    QByteArray zip = climbingArchive([&](QZipWriter &writer) {
        // A "Q" holds the place of the leading slash, which the writer would not keep. It is
        // changed back below, again without changing the length.
        writer.addFile(QStringLiteral("Q") + stAbs.mid(1), QByteArray("abs"));
        writer.addSymLink(QStringLiteral("Data/lnk"), stRoot + QStringLiteral("/outside"));
        writer.addFile(QStringLiteral("out/through-link"), QByteArray("z"));
    });
    zip.replace(QByteArray("Q") + stAbs.mid(1).toUtf8(), stAbs.toUtf8());
    QVERIFY(writeFile(stZip, zip));
    {
        // First makes sure that the patched archive can still be read and holds six members.
        // Otherwise it might be refused as damaged, and the test would pass for the wrong reason.
        QZipReader reader(stZip);
        QStringList names;
        for (const auto &member : reader.fileInfoList())
            names << member.filePath;
        // The reader itself drops leading dots and slashes of a name.
        QCOMPARE(names,
                 QStringList({"Data/good.txt", "x", "Data/../../y", stAbs.mid(1), "Data/lnk", "out/through-link"}));
    }
    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stZip);
    // One refusal for the whole archive, naming every member that may not
    // land; the good member is not written either.
    QVERIFY(!result.bApplied);
    QCOMPARE(result.errors.size(), 1);
    // The names are expected as they stand in the archive, "../x" and not the "x" that QZipReader
    // reports. The line break before and the colon after make sure that a full name is matched and
    // not the end of a longer one.
    for (const QString &stName : {QStringLiteral("../x"), QStringLiteral("Data/../../y"), stAbs,
                                  QStringLiteral("Data/lnk"), QStringLiteral("out/through-link")})
        QVERIFY2(result.errors.first().contains(QStringLiteral("\n") + stName + QStringLiteral(": ")),
                 qPrintable(stName + QStringLiteral(" in ") + result.errors.first()));
    // Just folders and the link are left: nothing in outside, no good.txt, and the archive itself
    // is deleted.
    QCOMPARE(filesUnder(stRoot), QStringList({"outside", "user", "user/Data", "user/out"}));
}

void TstExtentions::archiveUnpacksAboveItsFolder()
{
    // The archive in Data unpacks one level higher, so "Data/cty.dat" lands beside it and
    // "Contests/a/b.qml" in a folder next to Data.
    const QString stZip = m_pDir->filePath(QStringLiteral("Data/pack.zip"));
    // QZipWriter does not create missing folders, so the one for the archive must exist first.
    QDir().mkpath(QFileInfo(stZip).absolutePath());
    {
        QZipWriter writer(stZip);
        writer.addFile(QStringLiteral("Data/cty.dat"), QByteArray("cty"));
        writer.addFile(QStringLiteral("Contests/a/b.qml"), QByteArray("qml"));
        writer.close();
    }
    CExtentionPackage package(CDBQuorvel::instance()->database());
    QVERIFY(package.apply(stZip).bApplied);
    // The filter leaves out the logbook and other files in the root. The archive is missing from
    // the list because it is deleted after unpacking.
    QCOMPARE(filesUnder(m_pDir->path()).filter(QRegularExpression("^(Contests|Data)")),
             QStringList({"Contests", "Contests/a", "Contests/a/b.qml", "Data", "Data/cty.dat"}));
}

void TstExtentions::damagedArchiveIsReportedAndDeleted()
{
    const QString stZip = m_pDir->filePath(QStringLiteral("user/Data/pack.zip"));
    // Starts with the signature of a zip member and goes on with filler, so it looks like an
    // archive at the front but has no directory at its end.
    QVERIFY(writeFile(stZip, QByteArray("PK\x03\x04") + QByteArray(4000, 'k')));
    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stZip);
    QVERIFY(!result.bApplied);
    // The whole list is compared: one message, with the full path of the file.
    QCOMPARE(result.errors, QStringList(stZip + QStringLiteral(" file corrupted")));
    QVERIFY(!QFile::exists(stZip));
    QCOMPARE(filesUnder(m_pDir->filePath(QStringLiteral("user"))), QStringList({"Data"}));
}

void TstExtentions::oversizedArchivesAreRefused_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("log"); // a warning that must come, "" for none
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QZipWriter writer(&buffer);
        writer.addFile(QStringLiteral("Data/a.bin"), QByteArray(1000, 'a'));
        writer.close();
    }
    // 0x80000000 is 2147483648, one more than a signed 32-bit number can hold. The number in the
    // expected text shows that the size does not turn negative on the way, which would let it slip
    // under a limit.
    QTest::newRow("member declares 2 GB") << withDeclaredSize(buffer.data(), 0x80000000u) << "declares 2147483648"
                                          << "";

    // A member that declares 1000 bytes and expands to 20 MB.
    QBuffer liar;
    liar.open(QIODevice::WriteOnly);
    {
        QZipWriter writer(&liar);
        writer.addFile(QStringLiteral("Data/z.bin"), QByteArray(20 * 1024 * 1024, '\0'));
        writer.close();
    }
    // The declared 1000 bytes would pass each size limit; the 20 MB behind them come to light
    // during unpacking. The error names the damage, the log the reason.
    QTest::newRow("declares less than it holds") << withDeclaredSize(liar.data(), 1000) << "file corrupted"
                                                 << "expands to more or less than it declares";

    // A bomb: many members of zeros, each under the member cap, together
    // far past the package cap, about 1 MB packed.
    QBuffer bomb;
    bomb.open(QIODevice::WriteOnly);
    {
        QZipWriter writer(&bomb);
        // 60 MB is 62914560 bytes, and 18 members make 1132462080. With 17 it would be 1069547520,
        // still below 1 GB (1073741824), so 18 is the smallest number that goes past it.
        const QByteArray zeros(60 * 1024 * 1024, '\0');
        for (int i = 0; i < 18; ++i)
            writer.addFile(QStringLiteral("Data/z%1.bin").arg(i), zeros);
        writer.close();
    }
    QTest::newRow("bomb past 1 GB") << bomb.data() << "unpacks to 1132462080 bytes"
                                    << "";
}

void TstExtentions::oversizedArchivesAreRefused()
{
    QFETCH(QByteArray, zip);
    QFETCH(QString, error);
    QFETCH(QString, log);
    // The archives themselves are small. What gets them refused is what they unpack to, not the
    // size of the file.
    QVERIFY(zip.size() < 2 * 1024 * 1024);
    // Inflated only as far as it declares, then refused.
    if (!log.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(log));
    const QString stZip = m_pDir->filePath(QStringLiteral("user/Data/pack.zip"));
    QVERIFY(writeFile(stZip, zip));
    CExtentionPackage package(CDBQuorvel::instance()->database());
    const CExtentionPackage::SResult result = package.apply(stZip);
    QVERIFY(!result.bApplied);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.first().contains(error), qPrintable(result.errors.first()));
    // Neither a member nor the archive is left, so nothing was unpacked before the refusal or it
    // was removed again.
    QCOMPARE(filesUnder(m_pDir->filePath(QStringLiteral("user"))), QStringList({"Data"}));
}

// A start-up script runs if its name is recorded in the verified group with the digest of its
// present content. The three cases are a recorded file, one without a record, and new content
// under a recorded name.
void TstExtentions::verifiedSqlUpdatesRunAtStartUp()
{
    const QString stData = m_pDir->filePath(QStringLiteral("Data"));
    QVERIFY(writeFile(stData + QStringLiteral("/a.sql_upd"), "CREATE TABLE t(a);INSERT INTO t VALUES(7);"));
    QVERIFY(writeFile(stData + QStringLiteral("/b.sql_upd"), "CREATE TABLE u(a);"));
    CDBQuorvel *pStore = CDBQuorvel::instance();
    QVERIFY(pStore->beginGroup(CExtentionPackage::verifiedGroup()));
    // Stored in upper case on purpose: the comparison of digests must not depend on case.
    pStore->setValue(QStringLiteral("a.sql_upd"),
                     CExtentionPackage::fileSha256(stData + QStringLiteral("/a.sql_upd")).toUpper());
    pStore->endGroup();

    CExtentionPackage package(pStore->database());
    const CExtentionPackage::SResult result = package.applySqlUpdates(stData);
    QVERIFY(result.errors.isEmpty());
    // a.sql_upd was run and deleted. The file without a record is neither run nor deleted, and it
    // causes no error.
    QCOMPARE(filesUnder(stData), QStringList({"b.sql_upd"}));
    QCOMPARE(sqlite3(QStringLiteral("SELECT a FROM t")), QStringLiteral("7"));
    QVERIFY(sqlite3(QStringLiteral("SELECT a FROM u")).contains(QLatin1String("no such table")));

    // A changed file under a recorded name does not run either.
    QVERIFY(writeFile(stData + QStringLiteral("/a.sql_upd"), "CREATE TABLE v(a);"));
    package.applySqlUpdates(stData);
    // The name alone is not enough. The new content does not fit the digest recorded for the old
    // one, so the file stays and its table v is not made.
    QCOMPARE(filesUnder(stData), QStringList({"a.sql_upd", "b.sql_upd"}));
    QVERIFY(sqlite3(QStringLiteral("SELECT a FROM v")).contains(QLatin1String("no such table")));
}

void TstExtentions::failedStartUpScriptIsNotRecorded()
{
    const QString stData = m_pDir->filePath(QStringLiteral("Data"));
    const QString stPath = stData + QStringLiteral("/c.sql_upd");
    // The third statement fails after two that work, so the missing table w shows that those were
    // taken back.
    QVERIFY(writeFile(stPath, "CREATE TABLE w(a);INSERT INTO w VALUES(1);INSERT INTO nope VALUES(2);"));
    CDBQuorvel *pStore = CDBQuorvel::instance();
    QVERIFY(pStore->beginGroup(CExtentionPackage::verifiedGroup()));
    pStore->setValue(QStringLiteral("c.sql_upd"), CExtentionPackage::fileSha256(stPath));
    pStore->endGroup();
    // What the download recorded: this entry and another of a different name.
    QVERIFY(pStore->beginGroup(QStringLiteral("ExtrasInstalled")));
    // The key is the web path while the script on disk has the bare file name, so the record must
    // be found by the last part of the path. The second key shows that other records are left
    // alone.
    pStore->setValue(QStringLiteral("patches/c.sql_upd"), QStringLiteral("01.02.2020"));
    pStore->setValue(QStringLiteral("patches/d.sql_upd"), QStringLiteral("01.02.2020"));
    pStore->endGroup();

    CExtentionPackage package(pStore->database());
    const CExtentionPackage::SResult result = package.applySqlUpdates(stData);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.first().contains("statement 3 failed"), qPrintable(result.errors.first()));
    QVERIFY(sqlite3(QStringLiteral("SELECT a FROM w")).contains(QLatin1String("no such table")));
    // Deleted although it failed, so the next start does not try the same script again.
    QCOMPARE(filesUnder(stData), QStringList()); // it ran once
    // The record made at download time is removed. As long as it stayed, the list rules would take
    // the update for installed and never offer it again.
    QVERIFY(installedValue("patches/c.sql_upd").isEmpty());
    QCOMPARE(installedValue("patches/d.sql_upd"), QStringLiteral("01.02.2020"));
}

namespace {

// Builds an entry as the check would deliver it. The digest is taken from the content, so a test
// that lets the server send the same bytes gets a download that is accepted.
CExtentionData entry(const QString &stType, const QString &stTitle, const QString &stPath,
                     const QByteArray &content = QByteArray())
{
    CExtentionData data;
    data.m_stType = stType;
    data.m_stTitle = stTitle;
    data.m_stWebPath = stPath;
    // Recorded as "01.02.2020" after a successful installation, which is the text the dialog tests
    // expect.
    data.m_dtDate = QDate(2020, 2, 1);
    // Tells null from empty: with the default argument the entry has no digest, as
    // entryWithoutDigestIsNotFetched() needs it, while an empty content would still get one.
    if (!content.isNull())
        data.m_stSha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    return data;
}

using addontest::countKind;

} // namespace

QString TstExtentions::installedValue(const QString &stKey) const
{
    // Read from the logbook file with plain SQL. The answer is empty if there is no such row, so
    // isEmpty() means that nothing was recorded.
    return sqlite3(QStringLiteral("SELECT propertyvalue FROM tbl_settings WHERE sectionName='ExtrasInstalled' AND "
                                  "propertyName='%1'")
                       .arg(stKey));
}

// Clicks the Install cell of the entry with that title, as the user does.
void TstExtentions::clickInstall(CDlgListExtentions &dialog, const QString &stTitle)
{
    // Looks through categories and their entries for the title and clicks the first match. A
    // second call for the same entry takes the pick back, as sqlUpdateIsPickedOnShow() uses it.
    auto *pTree = dialog.findChild<QTreeView *>(QStringLiteral("treeListExtentions"));
    // On failure this leaves the helper and not the calling test, which goes on but is already
    // marked as failed.
    QVERIFY(pTree);
    CModelExtentions *pModel = dialog.model();
    for (int c = 0; c < pModel->rowCount(); ++c) {
        const QModelIndex category = pModel->index(c, 0);
        for (int r = 0; r < pModel->rowCount(category); ++r) {
            if (pModel->index(r, CExtentionTreeItem::ColTitle, category).data().toString() != stTitle)
                continue;
            const QModelIndex cell = pModel->index(r, CExtentionTreeItem::ColInstall, category);
            // Must come before visualRect(), which gives an empty rectangle for a hidden cell.
            // Scrolling also opens the category if it is closed.
            pTree->scrollTo(cell);
            // Sent to the viewport, since visualRect() is given in its coordinates and not in
            // those of the tree with its header.
            QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pTree->visualRect(cell).center());
            return;
        }
    }
    QFAIL(qPrintable("no entry " + stTitle));
}

void TstExtentions::treeOfAnEmptyList()
{
    CModelExtentions model({});
    // No entries means no categories either, but columns and headers are there all the same.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 5);
    QStringList headers;
    for (int i = 0; i < 5; ++i)
        headers << model.headerData(i, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Extras", "Description", "Current version", "New version", "Install"}));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
}

void TstExtentions::treeCategoriesAndCells()
{
    CExtentionData installedBefore = entry("mode", "FT8", "m/ft8.zip");
    installedBefore.m_dtInstalled = QDate(2019, 5, 6);
    // Five entries, one of them with an empty kind: it is dropped, and the other four spread over
    // three categories.
    CModelExtentions model({entry("stats", "Stats", "s/a.zip"), entry("", "Nothing", "x"),
                            entry("contests", "CQWW", "c/b.zip"), installedBefore, entry("sql", "tbl_x", "q.sql")});
    // Categories in their order, empty ones left out, no entry of an empty kind.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Kov Modes"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Contests"));
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("Other"));
    const QModelIndex contests = model.index(1, 0);
    // "stats" and "contests" share one category, in the order in which they were passed in.
    QCOMPARE(model.rowCount(contests), 2);
    // Children hang on column 0 alone. Any other column has to report none, as Qt views expect
    // from a tree model.
    QCOMPARE(model.rowCount(model.index(1, 1)), 0);
    QCOMPARE(model.parent(model.index(0, 0, contests)), contests);
    QVERIFY(!model.parent(contests).isValid());

    const QModelIndex stats = model.index(0, 0, contests);
    // A kind with an icon of its own shows that instead of text. "contests" has none and shows its
    // name, and "sql" below shows both.
    QVERIFY(!stats.data(Qt::DisplayRole).isValid());
    QVERIFY(!stats.data(Qt::DecorationRole).value<QIcon>().isNull());
    const QModelIndex contest = model.index(1, 0, contests);
    QCOMPARE(contest.data().toString(), QStringLiteral("contests"));
    QVERIFY(!contest.data(Qt::DecorationRole).isValid());
    // Column 2 is the installed release: a dash if there was none, otherwise its date as day,
    // month and year.
    QCOMPARE(model.index(0, 2, contests).data().toString(), QStringLiteral("-"));
    QCOMPARE(model.index(0, 2, model.index(0, 0)).data().toString(), QStringLiteral("06.05.2019"));
    QCOMPARE(model.index(0, 3, contests).data().toString(), QStringLiteral("01.02.2020"));
    QVERIFY(!model.index(1, 3).data().isValid()); // a category shows no date
    QCOMPARE(model.index(0, 0, model.index(2, 0)).data().toString(), QStringLiteral("sql"));
    QVERIFY(!model.index(0, 0, model.index(2, 0)).data(Qt::DecorationRole).value<QIcon>().isNull());

    // The check box belongs to entries. On a category row the flag and the check state are both
    // missing, so the view draws no box there.
    QVERIFY(model.flags(model.index(0, 4, contests)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(1, 4)) & Qt::ItemIsUserCheckable));
    QCOMPARE(model.index(0, 4, contests).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model.index(1, 4).data(Qt::CheckStateRole).isValid());
}

void TstExtentions::treeShowsInstalledEntries()
{
    // A kind the model does not know lands in the one category "Other" instead of being lost.
    CModelExtentions model({entry("weird", "W", "w/a.zip")});
    const QModelIndex other = model.index(0, 0);
    CExtentionTreeItem *pItem = model.itemAt(model.index(0, 0, other));
    QVERIFY(!model.index(0, 0, other).data(Qt::DecorationRole).isValid());
    pItem->m_bChecked = true;
    QCOMPARE(model.index(0, 4, other).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Being installed overrides the pick: m_bChecked is still true here, yet the box shows as
    // unchecked, and the version column changes to "Installed" on a coloured ground.
    pItem->setData(CExtentionTreeItem::ColInstalled, true);
    QCOMPARE(model.index(0, 3, other).data().toString(), QStringLiteral("Installed"));
    QCOMPARE(model.index(0, 3, other).data(Qt::BackgroundRole).value<QColor>(), QColor(79, 109, 79));
    QCOMPARE(model.index(0, 4, other).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model.index(0, 0, other).data(Qt::DecorationRole).value<QIcon>().isNull());
}

void TstExtentions::nothingPickedSendsNothing()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    QList<CExtentionData> list = {entry("mode", "FT8", "m/ft8.zip", "x")};
    CDlgListExtentions dialog(&list);
    dialog.show();
    int iProgress = 0;
    QTimer probe;
    // A progress window would be gone again before accept() returns, so a look afterwards could
    // not find it. The timer counts the windows while the event loop runs.
    connect(&probe, &QTimer::timeout, this, [&] { iProgress += dialog.findChildren<CProgressDlg *>().size(); });
    probe.start(0);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    // Gives both the timer and a wrongly started request time to act before the counts are
    // compared.
    QTest::qWait(50);
    QCOMPARE(iProgress, 0);
    QCOMPARE(m_pServer->connectionCount(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(m_pPrompt->m_lEntries.isEmpty());
}

void TstExtentions::installedEntrySendsNothing()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    QList<CExtentionData> list = {entry("mode", "FT8", "m/ft8.zip", "x")};
    // Such an entry can still be picked by a click, but accept() skips it: no connection is made
    // and nothing is recorded.
    list[0].m_bInstalled = true;
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "FT8");
    QCOMPARE(dialog.pickedItems().size(), 1);
    dialog.accept();
    QCOMPARE(m_pServer->connectionCount(), 0);
    QVERIFY(installedValue("m/ft8.zip").isEmpty());
}

void TstExtentions::sqlUpdateIsPickedOnShow()
{
    QList<CExtentionData> list = {entry("mode", "FT8", "m/ft8.zip", "x"), entry("sql", "tbl_x", "q/x.sql", "y")};
    CDlgListExtentions dialog(&list);
    // The sql entry is picked when the dialog is shown, not when it is built, so the order of
    // these checks matters.
    QVERIFY(dialog.pickedItems().isEmpty());
    dialog.show();
    QCOMPARE(dialog.pickedItems().size(), 1);
    QCOMPARE(dialog.pickedItems().first()->data(CExtentionTreeItem::ColTitle).toString(), QStringLiteral("tbl_x"));
    QVERIFY(dialog.hasCriticalUpdates());
    // An sql update cannot be unpicked by a click, while the FT8 entry below goes on and off with
    // each one.
    clickInstall(dialog, "tbl_x");
    QCOMPARE(dialog.pickedItems().size(), 1); // not unpicked
    QVERIFY(dialog.pickedItems().first()->m_bChecked);
    clickInstall(dialog, "FT8");
    QCOMPARE(dialog.pickedItems().size(), 2);
    clickInstall(dialog, "FT8");
    QCOMPARE(dialog.pickedItems().size(), 1);
}

void TstExtentions::closeAsksUntilAnAccept()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    QList<CExtentionData> list = {entry("sql", "tbl_x", "q/x.sql", "y")};
    CDlgListExtentions dialog(&list);
    dialog.show();
    auto *pClose = dialog.findChild<QPushButton *>(QStringLiteral("btnClose"));
    // The answer must be waiting before the click, as the question is asked during it. "No" keeps
    // the dialog open.
    m_pPrompt->m_qAnswers.enqueue(false);
    QTest::mouseClick(pClose, Qt::LeftButton);
    QCOMPARE(countKind(*m_pPrompt, "question"), 1);
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("Warning"));
    QVERIFY(m_pPrompt->m_lEntries.last().stText.startsWith("There are critical updates."));
    QVERIFY(dialog.isVisible());
    dialog.accept(); // the server answers 404: nothing installed
    // Trying is what counts: after one accept() the updates are no longer critical even though the
    // download failed, so closing does not ask a second time and the user is not held in the
    // dialog.
    QVERIFY(!dialog.hasCriticalUpdates());
    QTest::mouseClick(pClose, Qt::LeftButton);
    QCOMPARE(countKind(*m_pPrompt, "question"), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TstExtentions::filesLandInTheirKindsFolder_data()
{
    // The kind decides the folder, and of the path just the last part is kept: "modes/v2/FT9.so"
    // becomes "plugins/FT9.so". The kinds mode, lang and stats share the plugins folder.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("updateList");
    QTest::addColumn<QString>("file"); // under the user data root
    QTest::newRow("mode") << "mode"
                          << "modes/v2/FT9.so" << false << "plugins/FT9.so";
    QTest::newRow("lang") << "lang"
                          << "lang/de.qm" << false << "plugins/de.qm";
    QTest::newRow("stats") << "stats"
                           << "s/st.dat" << false << "plugins/st.dat";
    QTest::newRow("contests") << "contests"
                              << "c/CQWW.qml" << false << "Contests/CQWW.qml";
    QTest::newRow("plugins") << "plugins"
                             << "p/clock.qml" << false << "KovPlugins/clock.qml";
    QTest::newRow("other") << "other"
                           << "d/cty.dat" << false << "Data/cty.dat";
    // The path starts with a slash because the test turns it into a full address; entries of the
    // update list do not use the base address.
    QTest::newRow("update list") << "other"
                                 << "/misc/files/Kova4.bin" << true << "Data/Kova4.bin";
}

void TstExtentions::filesLandInTheirKindsFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(bool, updateList);
    QFETCH(QString, file);
    // With "/base/" in the address it can be seen whether the web path is appended to it (add-on)
    // or used alone (update list).
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/base/").toString());
    const QByteArray content = "payload of " + path.toUtf8();
    m_pServer->addAnswer({200, {}, content});
    CExtentionData data = entry(kind, "T", path, content);
    const QString stMd5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    // Reshapes the entry into one of the update list: full address, no date and the MD5 as
    // version. It is put in upper case to show that the comparison with the file ignores case.
    if (updateList) {
        data.m_stWebPath = m_pServer->url(path).toString();
        data.m_bFromUpdateList = true;
        data.m_stVersion = stMd5.toUpper();
        data.m_stSha256.clear(); // the MD5 of the list is the digest then
        data.m_dtDate = QDate();
    }
    QList<CExtentionData> list = {data};
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "T");
    // The click returns after the downloads are over, so the results can be checked right away
    // without waiting.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QVERIFY2(countKind(*m_pPrompt, "information") == 0,
             qPrintable(m_pPrompt->m_lEntries.isEmpty() ? QString() : m_pPrompt->m_lEntries.first().stText));
    QCOMPARE(m_pServer->requests().size(), 1);
    QCOMPARE(QString::fromUtf8(m_pServer->requests().first().target), updateList ? path : "/base/" + path);
    QFile landed(m_pDir->filePath(file));
    QVERIFY2(landed.open(QIODevice::ReadOnly), qPrintable(landed.fileName()));
    QCOMPARE(landed.readAll(), content);
    // The download is written under a name with "_tmp" first; after success no such file may be
    // left.
    QVERIFY(!QFile::exists(landed.fileName() + "_tmp"));
    // What is stored has to be what the list rules compare the next time: the date for an add-on,
    // the MD5 as it stands in the list for an update.
    QCOMPARE(installedValue(data.m_stWebPath), updateList ? stMd5.toUpper() : QStringLiteral("01.02.2020"));
    // The dialog works on the list it was given by pointer, so the caller sees there what has been
    // installed.
    QVERIFY(list.first().m_bInstalled);
    QVERIFY(dialog.pickedItems().first()->data(CExtentionTreeItem::ColInstalled).toBool());
}

// One request was sent and its failure told once, in an "HTTP" box.
void TstExtentions::checkOneFailedDownload(const QString &stWhy)
{
    QCOMPARE(m_pServer->requests().size(), 1);
    QCOMPARE(countKind(*m_pPrompt, "information"), 1);
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("HTTP"));
    QVERIFY2(m_pPrompt->m_lEntries.last().stText.startsWith(QStringLiteral("Download failed: ")),
             qPrintable(m_pPrompt->m_lEntries.last().stText));
    QVERIFY2(m_pPrompt->m_lEntries.last().stText.contains(stWhy), qPrintable(m_pPrompt->m_lEntries.last().stText));
}

void TstExtentions::failedReplyLeavesNothing()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    m_pServer->addAnswer({404, {}, "not here"});
    QList<CExtentionData> list = {entry("other", "T", "d/cty.dat", "x")};
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "T");
    dialog.accept();
    checkOneFailedDownload(QStringLiteral("Download failed: "));
    // Neither the body of the 404 answer nor a temporary file may lie in the folder.
    QCOMPARE(filesUnder(dataDir()), QStringList());
    QVERIFY(installedValue("d/cty.dat").isEmpty());
    QVERIFY(!list.first().m_bInstalled);
    QVERIFY(!dialog.pickedItems().first()->data(CExtentionTreeItem::ColInstalled).toBool());
}

void TstExtentions::installedEntriesAreNotOfferedAgain()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    const QByteArray addOn = "add-on", update = "update";
    m_pServer->addAnswer({200, {}, addOn});
    m_pServer->addAnswer({200, {}, update});
    const QString stMd5 = QString::fromLatin1(QCryptographicHash::hash(update, QCryptographicHash::Md5).toHex());
    const QString stUpdateUrl = m_pServer->url("/u/f.bin").toString();
    // Uses a real list line and a real JSON list in place of entry(), so the whole way is tested:
    // rules, dialog, record in the logbook, rules again.
    const QString stAddOnLine =
        QStringLiteral("Type=other#Title=A#web_path=d/a.dat#date=01.02.2020#sha256=%1\n")
            .arg(QString::fromLatin1(QCryptographicHash::hash(addOn, QCryptographicHash::Sha256).toHex()));
    // Without a sha256 field the file is checked against its MD5.
    const QByteArray updateList = QStringLiteral(R"([{"type":"other","md5":"%1","file":"%2","description":"U"}])")
                                      .arg(stMd5, stUpdateUrl)
                                      .toUtf8();
    // What the check offers before, then what it offers after installing.
    QList<CExtentionData> list = CExtentionListRules::addOnEntries(stAddOnLine, SExtInstalledState::fromLogbook())
                                 + CExtentionListRules::updateEntries(updateList, SExtInstalledState::fromLogbook());
    QCOMPARE(list.size(), 2);
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "A");
    clickInstall(dialog, "U");
    // Installs in the order of the list, which is the order the two answers were queued in. Mixed
    // up, the contents would not fit the digests and a prompt would appear.
    dialog.accept();
    QVERIFY(m_pPrompt->m_lEntries.isEmpty());
    QVERIFY(list.at(0).m_bInstalled && list.at(1).m_bInstalled);
    const SExtInstalledState after = SExtInstalledState::fromLogbook();
    // The state is read anew from the logbook. The stored date equals that of the line and the
    // stored MD5 that of the object, so neither is offered.
    QVERIFY(CExtentionListRules::addOnEntries(stAddOnLine, after).isEmpty());
    QVERIFY(CExtentionListRules::updateEntries(updateList, after).isEmpty());
    // A later date of the same add-on is offered again.
    QCOMPARE(CExtentionListRules::addOnEntries(QString(stAddOnLine).replace("01.02.2020", "02.02.2020"), after).size(),
             1);
}

void TstExtentions::progressFollowsTheDownload()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    // Large enough to arrive in several pieces, so that the timer gets to see the bar at work.
    const QByteArray content(3 * 1024 * 1024, 'p');
    m_pServer->addAnswer({200, {}, content});
    QList<CExtentionData> list = {entry("other", "Big", "d/big.dat", content)};
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "Big");
    int iMaximum = 0, iValue = 0;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        // The bar is searched for on each tick because it exists during the download and not
        // before. The highest values seen are kept for the checks after accept().
        for (auto *pBar : dialog.findChildren<QProgressBar *>()) {
            iMaximum = qMax(iMaximum, pBar->maximum());
            iValue = qMax(iValue, pBar->value());
        }
    });
    probe.start(0);
    dialog.accept();
    QVERIFY(m_pPrompt->m_lEntries.isEmpty());
    // The bar runs in bytes: its maximum is the length the server announced.
    QCOMPARE(iMaximum, content.size());
    QVERIFY2(iValue > 0 && iValue <= content.size(), qPrintable(QString::number(iValue)));
    QCOMPARE(installedValue("d/big.dat"), QStringLiteral("01.02.2020"));
}

void TstExtentions::interruptedDownloadKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("declared");
    QTest::addColumn<QString>("why");
    // The server announces 5000 bytes and sends 1000, so the answer ends too early.
    QTest::newRow("cut short") << qint64(5000) << "Download failed: ";
    // Refused because of the announced length, which is above the limit of 268435456 bytes (256
    // MB), although just 1000 bytes are sent.
    QTest::newRow("announces 1 GB") << qint64(1024LL * 1024 * 1024) << "larger than 268435456 bytes";
}

void TstExtentions::interruptedDownloadKeepsTheOldFile()
{
    QFETCH(qint64, declared);
    QFETCH(QString, why);
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    const QByteArray content(1000, 'n');
    TestHttpsServer::Answer answer {200, {}, content};
    answer.iDeclaredLength = declared;
    m_pServer->addAnswer(answer);
    QVERIFY(writeFile(dataDir() + QStringLiteral("/cty.dat"), "old"));
    // The digest fits the 1000 bytes that do arrive. It cannot be the reason for the failure,
    // which leaves the length.
    QList<CExtentionData> list = {entry("other", "T", "d/cty.dat", content)};
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "T");
    dialog.accept();
    checkOneFailedDownload(why);
    // The old file is alone in the folder and unchanged: a download replaces it when it is
    // complete and not before.
    QCOMPARE(filesUnder(dataDir()), QStringList({"cty.dat"}));
    QFile old(dataDir() + QStringLiteral("/cty.dat"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QVERIFY(installedValue("d/cty.dat").isEmpty());
    QVERIFY(!list.first().m_bInstalled);
}

void TstExtentions::refusedMembersAreToldOnce()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    // The entry gets the digest of this same archive, so the download is accepted and the refusal
    // comes from unpacking.
    const QByteArray zip = climbingArchive();
    m_pServer->addAnswer({200, {}, zip});
    QList<CExtentionData> list = {entry("other", "Pack", "d/pack.zip", zip)};
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "Pack");
    dialog.accept();
    QCOMPARE(countKind(*m_pPrompt, "warning"), 1);
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("Error"));
    // The archive has two members that climb out, "../x" and "Data/../../y". Both are named in the
    // one message.
    QCOMPARE(m_pPrompt->m_lEntries.last().stText.count(QStringLiteral("leads outside")), 2);
    QCOMPARE(filesUnder(m_pDir->path()).filter(QRegularExpression("^(x|y|Data/.*)$")), QStringList());
    // Unpacked from the user data root, "Data/../../y" would lie one level above the test's
    // folder, out of reach of the listing before.
    QVERIFY(!QFileInfo::exists(QFileInfo(m_pDir->path()).absolutePath() + QStringLiteral("/y")));
    // Not applied: the entry is offered again.
    QVERIFY(installedValue("d/pack.zip").isEmpty());
}

void TstExtentions::tamperedFileIsRejected()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    m_pServer->addAnswer({200, {}, "CREATE TABLE evil(a);"});
    // The digest belongs to another script than the one the server sends. Both are valid SQL, so
    // if the check came after the run, or not at all, the table evil would exist.
    QList<CExtentionData> list = {entry("other", "T", "d/x.sql", "CREATE TABLE good(a);")};
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "T");
    dialog.accept();
    QCOMPARE(countKind(*m_pPrompt, "information"), 1);
    QVERIFY(m_pPrompt->m_lEntries.last().stText.contains("does not match"));
    QCOMPARE(filesUnder(dataDir()), QStringList());
    QVERIFY(installedValue("d/x.sql").isEmpty());
    QVERIFY(sqlite3("SELECT a FROM evil").contains("no such table"));
}

void TstExtentions::entryWithoutDigestIsNotFetched()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    // Without content the entry has no digest, and as it is not from the update list there is no
    // MD5 to use in its place.
    QList<CExtentionData> list = {entry("other", "T", "d/x.dat")};
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "T");
    dialog.accept();
    // Refused before any connection is made: a file that could not be checked is not fetched in
    // the first place.
    QCOMPARE(m_pServer->connectionCount(), 0);
    QCOMPARE(countKind(*m_pPrompt, "information"), 1);
    QVERIFY(m_pPrompt->m_lEntries.last().stText.contains("without a digest"));
    QVERIFY(installedValue("d/x.dat").isEmpty());
}

void TstExtentions::plainHttpFileIsRefused()
{
    CExtentionData data =
        entry("other", "T", QStringLiteral("http://127.0.0.1:%1/f.dat").arg(m_pServer->serverPort()), "x");
    // Makes the web path count as a full address, so the plain http in it reaches the download
    // unchanged.
    data.m_bFromUpdateList = true;
    QList<CExtentionData> list = {data};
    CDlgListExtentions dialog(&list);
    dialog.show();
    clickInstall(dialog, "T");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("only https is used"));
    dialog.accept();
    QCOMPARE(m_pServer->connectionCount(), 0);
    QCOMPARE(countKind(*m_pPrompt, "information"), 1);
    QVERIFY(m_pPrompt->m_lEntries.last().stText.startsWith("Download failed: "));
    QCOMPARE(filesUnder(dataDir()), QStringList());
    QVERIFY(installedValue(data.m_stWebPath).isEmpty());
}

void TstExtentions::redirectsOnlyToTheSameHost()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    const QByteArray content = "data";
    // Four answers for three entries: A is redirected on the same server and fetched with a second
    // request, B is sent to a different address, and C to the same machine but over plain http.
    m_pServer->addAnswer({302, {{"Location", "/moved/a.dat"}}, {}});
    m_pServer->addAnswer({200, {}, content});
    m_pServer->addAnswer({302, {{"Location", "https://localhost:1/b.dat"}}, {}});
    m_pServer->addAnswer(
        {302,
         {{"Location", QByteArray("http://127.0.0.1:") + QByteArray::number(m_pServer->serverPort()) + "/c.dat"}},
         {}});
    QList<CExtentionData> list = {entry("other", "A", "d/a.dat", content), entry("other", "B", "d/b.dat", content),
                                  entry("other", "C", "d/c.dat", content)};
    CDlgListExtentions dialog(&list);
    dialog.show();
    for (const char *title : {"A", "B", "C"})
        clickInstall(dialog, title);
    // One answer for one question. The redirect of A is allowed after asking; B and C must not ask
    // at all.
    m_pPrompt->m_qAnswers.enqueue(true);
    dialog.accept();
    QCOMPARE(countKind(*m_pPrompt, "question"), 1);
    // The question shows the full address, though the server sent a bare path, so the user can see
    // where the file will come from.
    QCOMPARE(m_pPrompt->m_lEntries.first().stText,
             QStringLiteral("Redirect to %1 ?").arg(m_pServer->url("/moved/a.dat").toString()));
    // Two requests for A and one each for B and C, whose redirects were not followed.
    QCOMPARE(m_pServer->requests().size(), 4);
    QCOMPARE(filesUnder(dataDir()), QStringList({"a.dat"}));
    QCOMPARE(countKind(*m_pPrompt, "information"), 2); // B and C refused without asking
    QCOMPARE(installedValue("d/a.dat"), QStringLiteral("01.02.2020"));
    QVERIFY(installedValue("d/b.dat").isEmpty());
}

void TstExtentions::sqlEntryRunsAndIsRecorded_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("rows");
    // Both rows start with the same two statements, so the missing table in the second row is due
    // to the third one alone.
    QTest::newRow("good") << QByteArray("CREATE TABLE t(a);INSERT INTO t VALUES(4);") << true << "4";
    QTest::newRow("third fails") << QByteArray("CREATE TABLE t(a);INSERT INTO t VALUES(4);INSERT INTO z VALUES(1);")
                                 << false << "Error: in prepare, no such table: t";
}

void TstExtentions::sqlEntryRunsAndIsRecorded()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, recorded);
    QFETCH(QString, rows);
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    m_pServer->addAnswer({200, {}, script});
    QList<CExtentionData> list = {entry("sql", "t", "q/t.sql", script)};
    list[0].m_stVersion = QStringLiteral("1.3");
    CDlgListExtentions dialog(&list);
    dialog.show();
    // No click is needed, since an sql entry is picked when the dialog is shown.
    dialog.accept();
    QCOMPARE(sqlite3("SELECT a FROM t"), rows);
    // A script that failed must not be recorded, or the update would not be offered again.
    QCOMPARE(installedValue("q/t.sql").isEmpty(), !recorded);
    // A failed script is told as a warning; failed downloads are told as information.
    QCOMPARE(countKind(*m_pPrompt, "warning"), recorded ? 0 : 1);
    if (!recorded)
        QVERIFY(m_pPrompt->m_lEntries.last().stText.contains("statement 3 failed"));
    // The downloaded script does not stay in the data folder, neither after success nor after a
    // failure.
    QCOMPARE(filesUnder(dataDir()), QStringList());
}

// Creates the application object that widgets need, then runs the private slots. As the class is
// declared in a .cpp file, its moc output has to be included in the same place.
QTEST_MAIN(TstExtentions)
#include "tst_extentions.moc"

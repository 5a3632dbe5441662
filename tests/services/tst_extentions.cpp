#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "services/extentioncheck.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "tests/common/testhttpsserver.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using kovatest::TestHttpsServer;

Q_DECLARE_METATYPE(SExtInstalledState)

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
    void snapshotComesFromTheLogbook();

private:
    QList<CExtentionData> runCheck(CSessionExtention &session);
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<TestHttpsServer> m_pServer;
};

void TstExtentions::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
}

void TstExtentions::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
    m_pServer = std::make_unique<TestHttpsServer>();
    QVERIFY2(m_pServer->start(), qPrintable(m_pServer->errorString()));
    ServiceNetwork::addTestCaCertificates({m_pServer->certificate()});
    ServiceNetwork::setTestTransferTimeout(0);
    QVERIFY(CDBQuorvel::instance()->openFile(m_pDir->filePath(QStringLiteral("quorvel.db3"))));
}

void TstExtentions::cleanup()
{
    m_pServer.reset();
    m_pDir.reset();
}

void TstExtentions::addOnRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("installed"); // value stored under "m/a.zip"
    QTest::addColumn<QString>("tableVersion"); // recorded for table "tbl_x", "" for none
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("installedDate");

    const QString stMode = QStringLiteral("Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020");
    const QDate feb1(2020, 2, 1);
    QTest::newRow("never installed") << stMode << ""
                                     << "" << true << feb1 << QDate();
    QTest::newRow("installed on the date") << stMode << "01.02.2020"
                                           << "" << false << feb1 << QDate();
    QTest::newRow("installed earlier") << stMode << "31.01.2020"
                                       << "" << true << feb1 << QDate(2020, 1, 31);
    QTest::newRow("installed value no date") << stMode << "abc"
                                             << "" << true << feb1 << QDate();
    QTest::newRow("one-digit day") << "Type=mode#Title=T#web_path=m/a.zip#date=1.02.2020"
                                   << ""
                                   << "" << false << QDate() << QDate();
    QTest::newRow("blanks round the date") << "Type=mode#Title=T#web_path=m/a.zip#date= 01.02.2020 "
                                           << ""
                                           << "" << true << feb1 << QDate();
    QTest::newRow("version then date") << "Type=mode#Title=T#web_path=m/a.zip#version=2#date=01.02.2020"
                                       << ""
                                       << "" << true << feb1 << QDate();
    QTest::newRow("date then version") << "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020#version=2"
                                       << ""
                                       << "" << true << QDate::currentDate() << QDate();
    QTest::newRow("path with =") << "Type=mode#Title=T#web_path=m/a.zip?x=1#date=01.02.2020"
                                 << ""
                                 << "" << false << QDate() << QDate();
    QTest::newRow("no title") << "Type=mode#web_path=m/a.zip#date=01.02.2020"
                              << ""
                              << "" << false << QDate() << QDate();
    QTest::newRow("unknown keys ignored") << "Type=mode#Title=T#color=red#web_path=m/a.zip#date=01.02.2020"
                                          << ""
                                          << "" << true << feb1 << QDate();
    QTest::newRow("keys are case-sensitive") << "type=mode#Title=T#web_path=m/a.zip#date=01.02.2020"
                                             << ""
                                             << "" << false << QDate() << QDate();
    QTest::newRow("begin section") << "  <Begin_section> "
                                   << ""
                                   << "" << false << QDate() << QDate();
    const QString stSql = QStringLiteral("Type=sql#Title=tbl_x#web_path=s/x.sql#version=%1");
    QTest::newRow("sql 1.3 offered") << stSql.arg("1.3") << ""
                                     << "" << true << QDate::currentDate() << QDate();
    QTest::newRow("sql 1.5 not offered") << stSql.arg("1.5") << ""
                                         << "" << false << QDate() << QDate();
    QTest::newRow("sql 1.10 after 1.4.2") << stSql.arg("1.10") << ""
                                          << "" << false << QDate() << QDate();
    QTest::newRow("sql 1.4.1 offered") << stSql.arg("1.4.1") << ""
                                       << "" << true << QDate::currentDate() << QDate();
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

    SExtInstalledState state;
    state.stAppVersion = QStringLiteral("1.4.2");
    if (!installed.isEmpty())
        state.installed.insert(QStringLiteral("m/a.zip"), installed);
    if (!tableVersion.isEmpty())
        state.tableVersions.insert(QStringLiteral("tbl_x"), tableVersion);

    // The line between others that offer nothing, with sections round it.
    const QString stText = QStringLiteral("<Begin_section>\n\n%1\n<End_section>\n").arg(line);
    const QList<CExtentionData> result = CExtentionListRules::addOnEntries(stText, state);
    QCOMPARE(result.size(), offered ? 1 : 0);
    if (!offered)
        return;
    const CExtentionData &entry = result.first();
    QCOMPARE(entry.m_dtDate, date);
    QCOMPARE(entry.m_dtInstalled, installedDate);
    QVERIFY(!entry.m_bInstalled);
    QVERIFY(!entry.m_bFromUpdateList);
}

void TstExtentions::updateRules_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("offered");

    const QByteArray one = R"({"type":"other","md5":"ABC","file":"https://h/f.zip","description":"d"})";
    QTest::newRow("one object") << "[" + one + "]" << 1;
    QTest::newRow("installed md5 equal") << QByteArray(R"([{"type":"other","md5":"abc0","file":"https://h/i.zip",)"
                                                       R"("description":"d"}])")
                                         << 0;
    QTest::newRow("no description") << QByteArray(R"([{"type":"other","md5":"A","file":"https://h/f.zip"}])") << 0;
    QTest::newRow("not an object") << "[1, \"x\", " + one + "]" << 1;
    QTest::newRow("object not array") << one << 0;
    QTest::newRow("not json") << QByteArray("<html>") << 0;
}

void TstExtentions::updateRules()
{
    QFETCH(QByteArray, json);
    QFETCH(int, offered);
    SExtInstalledState state;
    state.installed.insert(QStringLiteral("https://h/i.zip"), QStringLiteral("abc0"));
    const QList<CExtentionData> result = CExtentionListRules::entries(1, json, state);
    QCOMPARE(result.size(), offered);
    if (offered) {
        QCOMPARE(result.first().m_stVersion, QStringLiteral("ABC"));
        QCOMPARE(result.first().m_stWebPath, QStringLiteral("https://h/f.zip"));
        QVERIFY(result.first().m_bFromUpdateList);
        QVERIFY(!result.first().m_dtDate.isValid());
    }
}

void TstExtentions::hostileListsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    const QByteArray line = "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020\n";
    QByteArray big;
    while (big.size() < 10 * 1024 * 1024)
        big += line;
    QTest::newRow("add-on list of 10 MB") << 0 << big;
    QTest::newRow("JSON nested 10000 deep") << 1 << QByteArray(10000, '[') + QByteArray(10000, ']');
}

void TstExtentions::hostileListsRefused()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QStringList messages;
    QVERIFY(CExtentionListRules::entries(kind, body, SExtInstalledState(), &messages).isEmpty());
    QCOMPARE(messages.size(), 1);
}

void TstExtentions::requestAddresses()
{
    const QList<SExtCheckItem> items =
        CExtentionListRules::checkItems(QStringLiteral("https://a.example/"), QStringLiteral("https://u/misc?x=1"));
    QCOMPARE(items.size(), 8);
    const QStringList names = {"stats", "modes", "lang", "datafiles", "macros", "extentions", "patches", ""};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(items.at(i).m_stListName, names.at(i));
        QCOMPARE(items.at(i).m_iKind, i == 7 ? 1 : 0);
    }
    QCOMPARE(CExtentionListRules::requestUrl(items.at(1)).toString(),
             QStringLiteral("https://a.example/extras/x.php?v=5.0&q=modes"));
    QCOMPARE(CExtentionListRules::requestUrl(items.at(7)).toString(), QStringLiteral("https://u/misc"));
    SExtCheckItem withQuery {0, QStringLiteral("https://a/x.php?q=zz&v=1"), QStringLiteral("lang")};
    QCOMPARE(CExtentionListRules::requestUrl(withQuery).query(), QStringLiteral("v=5.0&q=lang"));
    // No address: nothing is to be asked.
    QVERIFY(CExtentionListRules::checkItems(QString(), QString()).at(0).m_stAddress.isEmpty());
}

QList<CExtentionData> TstExtentions::runCheck(CSessionExtention &session)
{
    QList<CExtentionData> result;
    int iCalls = 0;
    bool bGuiThread = true;
    connect(&session, &CSessionExtention::signalCheckExtFinished, this, [&](const QList<CExtentionData> &list) {
        ++iCalls;
        bGuiThread = bGuiThread && QThread::currentThread() == qApp->thread();
        result = list;
    });
    session.restart();
    if (!QTest::qWaitFor([&] { return iCalls > 0; }, 20000))
        return {CExtentionData()}; // never delivered: fails the caller's checks
    QTest::qWait(50);
    session.disconnect(this);
    if (iCalls != 1 || !bGuiThread)
        return {CExtentionData(), CExtentionData()};
    return result;
}

void TstExtentions::checkAsksInOrderAndDelivers()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList,
                                 m_pServer->url("/misc/update/u.php").toString());
    const QStringList lists = {"stats", "modes", "lang", "datafiles", "macros", "extentions", "patches"};
    for (const QString &stList : lists)
        m_pServer->addAnswer(
            {200,
             {{"Content-Type", "text/plain"}},
             QStringLiteral("Type=%1#Title=T %1#web_path=%1/a.zip#date=01.02.2020\n").arg(stList).toUtf8()});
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
    QCOMPARE(m_pServer->requests().at(7).target, QByteArray("/misc/update/u.php"));
    QVERIFY(result.at(7).m_bFromUpdateList);
    QCOMPARE(result.at(7).m_stSha256, QStringLiteral("cd"));
}

void TstExtentions::allFailingDeliverOneEmptyList()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, m_pServer->url("/u.php").toString());
    m_pServer->setDefaultAnswer({500, {}, "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020"});
    CSessionExtention session;
    QVERIFY(runCheck(session).isEmpty());
    QCOMPARE(m_pServer->requests().size(), 8);
}

void TstExtentions::plainHttpIsRefused()
{
    const QString stHttp = QStringLiteral("http://127.0.0.1:%1/").arg(m_pServer->serverPort());
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, stHttp);
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, stHttp + "u.php");
    m_pServer->setDefaultAnswer({200, {}, "Type=mode#Title=T#web_path=m/a.zip#date=01.02.2020"});
    CSessionExtention session;
    QVERIFY(runCheck(session).isEmpty());
    QCOMPARE(m_pServer->connectionCount(), 0);

    // No address at all: nothing is asked, the empty result still comes.
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, QString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, QString());
    QVERIFY(runCheck(session).isEmpty());
    QCOMPARE(m_pServer->connectionCount(), 0);
}

void TstExtentions::restartDuringSlowCheckDeliversOnce()
{
    ServiceAddresses::setAddress(ServiceAddresses::Service::AddOnList, m_pServer->url("/").toString());
    ServiceAddresses::setAddress(ServiceAddresses::Service::UpdateList, QString());
    TestHttpsServer::Answer silent;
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
    QVERIFY(m_pServer->waitForRequests(1));
    session.restart(); // the first check is aborted in its silent request
    QTRY_COMPARE_WITH_TIMEOUT(iCalls, 1, 20000);
    QTest::qWait(100);
    QCOMPARE(iCalls, 1);
    QCOMPARE(result.size(), 7);
    QCOMPARE(m_pServer->requests().size(), 8);
    // Stop and restart right away, many times: nothing leaks or crashes.
    for (int i = 0; i < 5; ++i)
        session.restart();
    session.stop();
    QTest::qWait(100);
    QCOMPARE(iCalls, 1);
}

void TstExtentions::snapshotComesFromTheLogbook()
{
    QVERIFY(CDBQuorvel::instance()->beginGroup(QStringLiteral("ExtrasInstalled")));
    CDBQuorvel::instance()->setValue(QStringLiteral("m/a.zip"), QStringLiteral("01.02.2020"));
    CDBQuorvel::instance()->endGroup();
    QSqlQuery query(CDBQuorvel::instance()->database());
    QVERIFY(
        query.exec(QStringLiteral("INSERT INTO tbl_dbVersion (tableName, kovVersion) VALUES ('tbl_logQSO', '1.2')")));
    const SExtInstalledState state = SExtInstalledState::fromLogbook();
    QCOMPARE(state.installed.value(QStringLiteral("m/a.zip")), QStringLiteral("01.02.2020"));
    QCOMPARE(state.stAppVersion, QStringLiteral("1.4.2"));
    QCOMPARE(state.tableVersions.value(QStringLiteral("tbl_logQSO")), QStringLiteral("1.2"));
}

QTEST_MAIN(TstExtentions)
#include "tst_extentions.moc"

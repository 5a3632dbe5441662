// The callbook client: its reply walkers on recorded replies of the four
// services, and whole look-ups against a local HTTPS server whose
// certificate only this test trusts.

#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/secretstore.h"
#include "services/callbookreplies.h"
#include "services/qslsettings.h"
#include "services/searchcallbookdata.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peakmemory.h"
#include "tests/common/testhttpsserver.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using kovatest::TestHttpsServer;

namespace {

// Holds characters with a meaning of their own in a query string, among them an ampersand and an
// equals sign. If the client did not encode them, the password would fall apart into several items
// and the comparison of the sent items would fail.
const char kPassword[] = "s3cr+t&p=w d";
// Belongs to HamQTH alone. It is stored beside the login of every other service so that a test can
// show it is not sent there.
const char kOtherPassword[] = "hamqth-only-pw";

// The table is indexed by the enum's number, so its order must follow SCallbookField::Kind, and a
// new kind needs an entry here before a test can print it.
QString kindName(SCallbookField::Kind eKind)
{
    static const char *const kNames[] = {"name", "qth", "loc", "via", "notes"};
    return QLatin1String(kNames[int(eKind)]);
}

// Keeps the order of the fields, so a comparison also checks the order in which they were
// reported. A field with an empty value becomes "loc=", which differs from a field that was not
// reported at all.
QStringList fieldTexts(const QList<SCallbookField> &lFields)
{
    QStringList lTexts;
    for (const SCallbookField &field : lFields)
        lTexts << kindName(field.eKind) + QLatin1Char('=') + field.stValue;
    return lTexts;
}

// The inner part is put in as it is, without escaping, so it must already be the XML the walker is
// to see. Broken replies are therefore written out by hand in the data tables.
QByteArray xmlReply(const QByteArray &root, const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + ">" + inner + "</" + root + ">\n";
}

TestHttpsServer::Answer xmlAnswer(const QByteArray &body)
{
    return {200, {{"Content-Type", "text/xml; charset=utf-8"}}, body, 0, false};
}

// What each service answers a good login and a search for DL1ABC.
struct SDialect
{
    const char *service;
    ServiceAddresses::Service eAddress;
    QByteArray login;
    QByteArray search;
};

// The four records describe the same person, so the results differ only in what each service
// delivers and how it names it. The name is compared exactly, and anything unknown falls through
// to the qrz record at the end.
SDialect dialect(const QString &stService)
{
    if (stService == QLatin1String("hamQTH"))
        return {"hamQTH", ServiceAddresses::Service::HamQth,
                xmlReply("HamQTH", "<session><session_id>hq-key</session_id></session>"),
                xmlReply("HamQTH", "<search><callsign>DL1ABC</callsign><nick>Hans</nick>"
                                   "<adr_name>Hans Meier</adr_name><adr_city>Berlin</adr_city>"
                                   "<adr_country>Germany</adr_country><grid>JO62QM</grid>"
                                   "<qsl_via>DL9XYZ</qsl_via><email>hans@example.org</email></search>")};
    // This record has neither locator nor manager, so only a name and a QTH can come out of it.
    // The name is put together from two elements, ename and esurname.
    if (stService == QLatin1String("qrz_ru"))
        return {"qrz_ru", ServiceAddresses::Service::QrzRu,
                xmlReply("QRZDatabase", "<Session><session_id>ru-key</session_id></Session>"),
                xmlReply("QRZDatabase", "<Callsign><call>DL1ABC</call><ename>Hans</ename><esurname>Meier</esurname>"
                                        "<city>Berlin</city><country>Germany</country></Callsign>")};
    // The same root and session layout as for qrz, but with locator and manager where the qrz
    // record has grid and qslmgr.
    if (stService == QLatin1String("qrz_cq"))
        return {"qrz_cq", ServiceAddresses::Service::QrzCq,
                xmlReply("QRZCQDatabase", "<Session><Key>cq-key</Key></Session>"),
                xmlReply("QRZCQDatabase", "<Callsign><call>DL1ABC</call><name>Hans Meier</name>"
                                          "<city>Berlin</city><country>Germany</country><locator>JO62QM</locator>"
                                          "<manager>DL9XYZ</manager></Callsign>")};
    // The search reply carries a session block after the record; the walker must not take anything
    // in it for a field.
    return {"qrz", ServiceAddresses::Service::QrzCom,
            xmlReply("QRZDatabase", "<Session><Key>qrz-key</Key><Count>1</Count></Session>"),
            xmlReply("QRZDatabase", "<Callsign><call>DL1ABC</call><fname>Hans</fname><name>Meier</name>"
                                    "<addr2>Berlin</addr2><country>Germany</country><grid>JO62QM</grid>"
                                    "<qslmgr>DL9XYZ</qslmgr><email>hans@example.org</email></Callsign>"
                                    "<Session><Key>qrz-key</Key></Session>")};
}

// "name=value" of each query item, in order.
QStringList queryTexts(const TestHttpsServer::Request &request)
{
    // The values are fully decoded, so the data tables can give them in plain text. Repeated names
    // and the order of the items are kept, which the order tests rely on.
    QStringList lItems;
    for (const auto &item : QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded))
        lItems << item.first + QLatin1Char('=') + item.second;
    return lItems;
}

} // namespace

// The signature and reply tests work on functions and constants alone. The others run a whole
// look-up: settings stored in a fresh logbook, an address pointing at the local server, answers
// queued there, and the client started through OnCallChanged(). What it sent and what it reported
// are then compared.
class TstSearchCallBookData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signatures_data();
    void signatures();
    void loginReplies_data();
    void loginReplies();
    void searchReplies_data();
    void searchReplies();

    void dialectsSendTheirItemsInOrder_data();
    void dialectsSendTheirItemsInOrder();
    void fourthCharacterStartsTheLogin();
    void nothingIsSentWhileAContestRuns();
    void testLookupReports_data();
    void testLookupReports();
    void droppedConnectionIsErrorUnknown();
    void failedLookupIsToldOnce_data();
    void failedLookupIsToldOnce();
    void refusedLoginIsToldAndSearchFailureToo();
    void plainHttpAddressIsRefused();
    void unknownServiceSendsNothing();
    void newLookupAbortsTheOneInFlight();
    void settingsReloadReportsAndReadsOldClearText();
    void disabledClientSendsNothing();

private:
    void storeSettings(const QString &stService, bool bEnabled = true);
    void storeValue(const QString &stKey, const QString &stValue);
    void pointAt(ServiceAddresses::Service eService, const QString &stScheme = QStringLiteral("https"));
    std::unique_ptr<CSearchCallBookData> makeClient();

    // One directory for the whole run; only the logbook file in it is removed and made again for
    // each test.
    QTemporaryDir m_dir;
    // These three are made by init() for the look-up tests and stay null in the signature and
    // reply tests.
    std::unique_ptr<CDBQuorvel> m_pDb;
    std::unique_ptr<TestHttpsServer> m_pServer;
    std::unique_ptr<FakeMainServices> m_pMain;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // Passed as the sender of a call. A sender marks a look-up from the log bar, which logs in and
    // searches; a null sender marks a connection test, which only logs in and reports through
    // signalTestConnectionFinished().
    QObject m_logBar;
};

void TstSearchCallBookData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The client puts this number into its agent text, so the expected "Kova4v.1.4.2(3117)" in the
    // tests depends on it.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    m_pRecorder = new kovatest::MessageRecorder;
}

void TstSearchCallBookData::cleanupTestCase()
{
    delete m_pRecorder;
}

void TstSearchCallBookData::init()
{
    // The walkers and signatures need no logbook and no server.
    const QByteArray function(QTest::currentTestFunction());
    // Goes by the test's name: loginReplies and searchReplies end in "Replies" and stop here,
    // while testLookupReports does not. A new look-up test with such an ending would find m_pDb
    // and m_pServer null.
    if (function == "signatures" || function.endsWith("Replies"))
        return;
    // The previous logbook was closed in cleanup(), so the file can be removed, and no setting of
    // an earlier test or data row is left.
    QFile::remove(m_dir.filePath(QStringLiteral("quorvel.db3")));
    m_pDb = std::make_unique<CDBQuorvel>();
    QVERIFY(m_pDb->openFile(m_dir.filePath(QStringLiteral("quorvel.db3"))));
    m_pServer = std::make_unique<TestHttpsServer>();
    QVERIFY2(m_pServer->start(), qPrintable(m_pServer->errorString()));
    // Without this the client would refuse the server's own certificate, and each HTTPS look-up
    // would fail before the first request.
    ServiceNetwork::addTestCaCertificates({m_pServer->certificate()});
    m_pMain = std::make_unique<FakeMainServices>();
}

// Also runs after the tests for which init() made nothing; resetting an empty pointer does no
// harm.
void TstSearchCallBookData::cleanup()
{
    m_pMain.reset();
    m_pServer.reset();
    m_pDb.reset();
    // No password in any message, of any category.
    for (const QString &stText : m_pRecorder->texts()) {
        // Both passwords are looked for after every test, so a message that quotes a request
        // address with its query makes the test fail, whatever the test was about.
        QVERIFY2(!stText.contains(QLatin1String(kPassword)), qPrintable(stText));
        QVERIFY2(!stText.contains(QLatin1String(kOtherPassword)), qPrintable(stText));
    }
    // Must come before clear(), which empties the list for the next test.
    m_pRecorder->check();
    m_pRecorder->clear();
}

// Writes the value as given, which lets a test also plant a password in clear text. The group is
// opened first because setValue() is told only the key.
void TstSearchCallBookData::storeValue(const QString &stKey, const QString &stValue)
{
    QVERIFY(m_pDb->beginGroup(callbookSection()));
    m_pDb->setValue(stKey, stValue);
    m_pDb->endGroup();
}

// The selected service's login with kPassword, and HamQTH's own password
// beside it, both as the settings page stores them.
void TstSearchCallBookData::storeSettings(const QString &stService, bool bEnabled)
{
    // The key is spelled bUseCallbok in the stored settings; the switch is found only under that
    // spelling.
    storeValue(QStringLiteral("bUseCallbok"), bEnabled ? QStringLiteral("1") : QStringLiteral("0"));
    storeValue(QStringLiteral("siteName"), stService);
    const SCallbookKeys keys = callbookKeys(callbookServiceByName(stService));
    // An unknown service such as "xyz" has no login key. It gets the switch and its name only,
    // which is the state unknownServiceSendsNothing() needs.
    if (!*keys.login)
        return;
    storeValue(QLatin1String(keys.login), QStringLiteral("DL1ABC"));
    // The same path as on the settings page: edit() takes the clear text, and storedValue() gives
    // back what belongs in the logbook row, with the secret kept under the entry name of section
    // and key.
    SProtectedPassword password;
    password.edit(QLatin1String(kPassword));
    storeValue(QLatin1String(keys.password),
               password.storedValue(SQslSettings::entryName(callbookSection(), QLatin1String(keys.password))));
    // Makes sure that the row holds a marker; otherwise the look-up tests would pass without ever
    // reading the secret store.
    QVERIFY(SecretStore::isMarker(password.stStored));
    // With HamQTH chosen, its entry already holds kPassword and must not be overwritten by the
    // second password.
    if (stService != QLatin1String("hamQTH")) {
        SProtectedPassword other;
        other.edit(QLatin1String(kOtherPassword));
        storeValue(QStringLiteral("pwdHamQTH"),
                   other.storedValue(SQslSettings::entryName(callbookSection(), QStringLiteral("pwdHamQTH"))));
    }
}

void TstSearchCallBookData::pointAt(ServiceAddresses::Service eService, const QString &stScheme)
{
    // The addresses are static and outlive a test, so all four are emptied first. Only the service
    // under test then leads to the local server.
    for (auto e : {ServiceAddresses::Service::QrzCom, ServiceAddresses::Service::HamQth,
                   ServiceAddresses::Service::QrzRu, ServiceAddresses::Service::QrzCq})
        ServiceAddresses::setAddress(e, QString());
    // The port is known only once the server is listening, so this has to be called after init()
    // has started it. The scheme can be changed to show that plain http is refused.
    ServiceAddresses::setAddress(eService,
                                 QStringLiteral("%1://127.0.0.1:%2/").arg(stScheme).arg(m_pServer->serverPort()));
}

// Called after the settings are stored: the client has read them by the time it is returned, as
// the tests that ask isEnabled() at once rely on.
std::unique_ptr<CSearchCallBookData> TstSearchCallBookData::makeClient()
{
    return std::make_unique<CSearchCallBookData>(nullptr, m_pDb.get());
}

// The main window connects these by signature text: the texts are the contract.
void TstSearchCallBookData::signatures_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("kind");
    // The method types go into an int column, so they need no metatype of their own.
    const int sig = QMetaMethod::Signal, slot = QMetaMethod::Slot;
    QTest::newRow("name") << "callBookName(QString)" << sig;
    QTest::newRow("qth") << "callBookQTH(QString)" << sig;
    QTest::newRow("locator") << "callBookLocator(QString)" << sig;
    QTest::newRow("qsl manager") << "callBookQslManager(QString)" << sig;
    QTest::newRow("notes") << "callBookNotes(QString)" << sig;
    QTest::newRow("settings changed") << "signalChangeCallBookSettings(bool)" << sig;
    QTest::newRow("test finished") << "signalTestConnectionFinished(QObject*,QString)" << sig;
    QTest::newRow("reload") << "reLoadSettings()" << slot;
    QTest::newRow("call changed") << "OnCallChanged(QObject*,QString)" << slot;
}

void TstSearchCallBookData::signatures()
{
    QFETCH(QString, signature);
    QFETCH(int, kind);
    const QMetaObject &mo = CSearchCallBookData::staticMetaObject;
    // Normalizing removes spaces, so a signature is found however it is spaced in the table. The
    // index is -1 when the class has no such method, for instance after an argument type was
    // changed.
    const int i = mo.indexOfMethod(QMetaObject::normalizedSignature(signature.toLatin1().constData()).constData());
    QVERIFY2(i >= 0, qPrintable(signature));
    QCOMPARE(int(mo.method(i).methodType()), kind);
    QCOMPARE(mo.method(i).access(), QMetaMethod::Public);
}

// The status is "Success" when a key was found, the service's own error text when it sent one, and
// "Error Unknown" when it gave neither.
void TstSearchCallBookData::loginReplies_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("status");
    QTest::newRow("qrz") << "qrz" << xmlReply("QRZDatabase", "<Session><Key>k1</Key></Session>") << "k1"
                         << "Success";
    // Element names are matched without regard to case, here for the root, the session and the key
    // alike.
    QTest::newRow("qrz lower case") << "qrz" << xmlReply("qrzdatabase", "<session><key>k2</key></session>") << "k2"
                                    << "Success";
    QTest::newRow("qrz refused") << "qrz"
                                 << xmlReply("QRZDatabase", "<Session><Error>Username/password incorrect</Error>"
                                                            "<GMTime>now</GMTime></Session>")
                                 << ""
                                 << "Username/password incorrect";
    // A key counts only inside the session element. This one stands beside an empty session, so
    // the login has neither key nor reason.
    QTest::newRow("qrz key outside the session")
        << "qrz" << xmlReply("QRZDatabase", "<Key>k3</Key><Session></Session>") << ""
        << "Error Unknown";
    QTest::newRow("hamqth") << "hamQTH" << xmlReply("HamQTH", "<session><session_id>h1</session_id></session>") << "h1"
                            << "Success";
    // Each service has one element for its key. HamQTH takes session_id and passes over Key; the
    // row with c2 further down shows the reverse for qrz_cq.
    QTest::newRow("hamqth key only from session_id")
        << "hamQTH" << xmlReply("HamQTH", "<session><Key>h2</Key></session>") << ""
        << "Error Unknown";
    QTest::newRow("hamqth refused") << "hamQTH"
                                    << xmlReply("HamQTH", "<session><error>Wrong user name or password</error>"
                                                          "</session>")
                                    << ""
                                    << "Wrong user name or password";
    QTest::newRow("qrz.ru") << "qrz_ru" << xmlReply("QRZDatabase", "<Session><session_id>r1</session_id></Session>")
                            << "r1"
                            << "Success";
    QTest::newRow("qrzcq") << "qrz_cq" << xmlReply("QRZCQDatabase", "<Session><Key>c1</Key></Session>") << "c1"
                           << "Success";
    QTest::newRow("qrzcq with session_id")
        << "qrz_cq" << xmlReply("QRZCQDatabase", "<Session><session_id>c2</session_id></Session>") << ""
        << "Error Unknown";
    // This row and the next two have no usable session: no bytes at all, a page that is not a
    // callbook reply, and a reply that ends inside a tag. All of them must end in a status and not
    // in a key.
    QTest::newRow("empty") << "qrz" << QByteArray() << ""
                           << "Error Unknown";
    QTest::newRow("not xml") << "qrz" << QByteArray("<html><body>Bad gateway") << ""
                             << "Error Unknown";
    QTest::newRow("cut short") << "qrz" << QByteArray("<QRZDatabase><Session><Ke") << ""
                               << "Error Unknown";
}

// No client and no network are involved; the name from the table is turned into a service, and its
// walker gets the bytes directly.
void TstSearchCallBookData::loginReplies()
{
    QFETCH(QString, service);
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    QFETCH(QString, status);
    const SCallbookLogin login = walkCallbookLogin(callbookServiceByName(service), body);
    QCOMPARE(login.stKey, key);
    QCOMPARE(login.stStatus, status);
}

// The expected lists are in the order of reporting, which is not always that of the reply. For qrz
// and HamQTH the locator and the manager come first, and the name and the QTH, put together from
// several elements, follow.
void TstSearchCallBookData::searchReplies_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("fields");
    const QByteArray qrz = "QRZDatabase";
    auto hamQth = [](const QByteArray &inner) { return xmlReply("HamQTH", "<search>" + inner + "</search>"); };
    auto qrzRecord = [](const QByteArray &inner) {
        return xmlReply("QRZDatabase", "<Callsign>" + inner + "</Callsign>");
    };

    // HamQTH sends a nick and a full name. The full name is used when it contains the nick: "AB"
    // is in "AB CD", so the result is "AB CD".
    QTest::newRow("hamqth nick in the full name")
        << "hamQTH" << hamQth("<nick>AB</nick><adr_name>AB CD</adr_name>") << QStringList {"name=AB CD"};
    // "AB" is not in "XY", so the nick is reported alone and the full name is dropped.
    QTest::newRow("hamqth nick not in the full name")
        << "hamQTH" << hamQth("<nick>AB</nick><adr_name>XY</adr_name>") << QStringList {"name=AB"};
    // An empty nick leaves the full name as it is.
    QTest::newRow("hamqth no nick") << "hamQTH" << hamQth("<nick></nick><adr_name>XY</adr_name>")
                                    << QStringList {"name=XY"};
    // The empty us_state leaves no gap in the QTH: the other four parts are joined with a comma
    // and a space. The e-mail address becomes a note with a prefix.
    QTest::newRow("hamqth whole")
        << "hamQTH"
        << hamQth("<nick>Hans</nick><adr_name>Hans Meier</adr_name><adr_street1>Hauptstr. 1</adr_street1>"
                  "<adr_city>Berlin</adr_city><us_state></us_state><adr_zip>10115</adr_zip>"
                  "<adr_country>Germany</adr_country><grid>JO62QM</grid><qsl_via>DL9XYZ</qsl_via>"
                  "<email>hans@example.org</email>")
        << QStringList {"loc=JO62QM", "via=DL9XYZ", "name=Hans Meier", "qth=Hauptstr. 1, Berlin, 10115, Germany",
                        "notes=e-mail:hans@example.org"};
    // An empty first name must not leave a space before the last name.
    QTest::newRow("qrz first name empty")
        << "qrz" << qrzRecord("<fname></fname><name>EF</name>") << QStringList {"name=EF"};
    // A state and a country alone do not make a QTH, so nothing is reported, although both
    // elements are filled.
    QTest::newRow("qrz only state and country")
        << "qrz" << qrzRecord("<state>NY</state><country>USA</country>") << QStringList {};
    // All five address parts are joined in a fixed order: street, town, state, zip and country.
    QTest::newRow("qrz whole") << "qrz"
                               << qrzRecord(
                                      "<call>K1ABC</call><fname>John</fname><name>Smith</name><addr1>1 Main St</addr1>"
                                      "<addr2>Boston</addr2><state>MA</state><zip>02101</zip><country>USA</country>"
                                      "<grid>FN42</grid><qslmgr>W1XYZ</qslmgr><email>k1abc@example.org</email>")
                               << QStringList {"loc=FN42", "via=W1XYZ", "name=John Smith",
                                               "qth=1 Main St, Boston, MA, 02101, USA",
                                               "notes=e-mail:k1abc@example.org"};
    QTest::newRow("qrz names in other case")
        << "qrz" << xmlReply(qrz, "<callsign><FNAME>John</FNAME><Grid>FN42</Grid></callsign>")
        << QStringList {"loc=FN42", "name=John"};
    // An empty locator is still reported, as an empty value, unlike an empty part of a name or a
    // QTH, which is left out.
    QTest::newRow("qrz empty grid is reported") << "qrz" << qrzRecord("<grid></grid>") << QStringList {"loc="};
    // The words NONE and none mean that there is no manager, and no field is reported for them.
    // Only these two spellings count: None with one capital, two rows down, is passed on as a
    // manager.
    QTest::newRow("qrz manager NONE") << "qrz" << qrzRecord("<qslmgr>NONE</qslmgr>") << QStringList {};
    QTest::newRow("qrz manager none") << "qrz" << qrzRecord("<qslmgr>none</qslmgr>") << QStringList {};
    QTest::newRow("qrz manager None") << "qrz" << qrzRecord("<qslmgr>None</qslmgr>") << QStringList {"via=None"};
    QTest::newRow("hamqth manager none") << "hamQTH" << hamQth("<qsl_via>none</qsl_via>") << QStringList {};
    // An unknown element is skipped with all that is inside it, so the name within image does not
    // replace the real one.
    QTest::newRow("qrz unknown elements skipped")
        << "qrz" << qrzRecord("<image><url>x</url><name>not this</name></image><name>Smith</name>")
        << QStringList {"name=Smith"};
    // An error in the session gives an empty list; this walker hands out fields and no status.
    QTest::newRow("qrz no record") << "qrz" << xmlReply(qrz, "<Session><Error>Not found: K1ABC</Error></Session>")
                                   << QStringList {};
    // The text breaks off inside addr2. The locator and the first name were complete and are still
    // reported, but the unfinished "Bos" does not become a QTH.
    QTest::newRow("qrz record cut short")
        << "qrz" << QByteArray("<QRZDatabase><Callsign><fname>John</fname><grid>FN42</grid><addr2>Bos")
        << QStringList {"loc=FN42", "name=John"};
    QTest::newRow("empty") << "qrz" << QByteArray() << QStringList {};
    // The reply contains a grid element, but no locator is expected for this service.
    QTest::newRow("qrz.ru")
        << "qrz_ru"
        << qrzRecord("<ename>Ivan</ename><esurname>Petrov</esurname><street>Lenina 1</street><city>Moscow</city>"
                     "<zip>101000</zip><country>Russia</country><grid>KO85</grid>")
        << QStringList {"name=Ivan Petrov", "qth=Lenina 1, Moscow, 101000, Russia"};
    // Two records in one reply give two QTH fields. The parts carry over from record to record:
    // the first gives "Berlin", the second adds street and country and gives "Ring 2, Berlin,
    // Germany".
    QTest::newRow("qrzcq, QTH after each record")
        << "qrz_cq"
        << xmlReply("QRZCQDatabase", "<Callsign><name>Hans</name><city>Berlin</city><locator>JO62</locator>"
                                     "<manager>NONE</manager></Callsign>"
                                     "<Callsign><address>Ring 2</address><country>Germany</country></Callsign>")
        << QStringList {"name=Hans", "loc=JO62", "qth=Berlin", "qth=Ring 2, Berlin, Germany"};
    // The record itself would be readable; it is the unknown service that leads to an empty list.
    QTest::newRow("unknown service") << "xyz" << qrzRecord("<name>Smith</name>") << QStringList {};
}

void TstSearchCallBookData::searchReplies()
{
    QFETCH(QString, service);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, fields);
    QCOMPARE(fieldTexts(walkCallbookSearch(callbookServiceByName(service), body)), fields);
}

// Each row gives path and query of the login and of the search, then the values expected from the
// signals in the order in which they are emitted. That order follows the walkers, so it differs
// between services.
void TstSearchCallBookData::dialectsSendTheirItemsInOrder_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("loginPath");
    QTest::addColumn<QStringList>("loginItems");
    QTest::addColumn<QString>("searchPath");
    QTest::addColumn<QStringList>("searchItems");
    QTest::addColumn<QStringList>("found");
    // The middle part is the application version set in initTestCase().
    const QString stAgent = QStringLiteral("Kova4v.1.4.2(3117)");
    const QString stPwd = QLatin1String(kPassword);
    QTest::newRow("qrz") << "qrz"
                         << "/xml/1.33" << QStringList {"username=DL1ABC", "password=" + stPwd, "agent=" + stAgent}
                         << "/xml/1.33" << QStringList {"s=qrz-key", "callsign=DL1ABC"}
                         << QStringList {"JO62QM", "DL9XYZ", "Hans Meier", "Berlin, Germany",
                                         "e-mail:hans@example.org"};
    // HamQTH gets the agent text only with the search, under the name prg, and nothing of it with
    // the login.
    QTest::newRow("hamqth") << "hamQTH"
                            << "/xml.php/" << QStringList {"u=DL1ABC", "p=" + stPwd} << "/xml.php/"
                            << QStringList {"id=hq-key", "callsign=DL1ABC", "prg=" + stAgent}
                            << QStringList {"JO62QM", "DL9XYZ", "Hans Meier", "Berlin, Germany",
                                            "e-mail:hans@example.org"};
    // The only service here with different paths for login and search; its agent text goes with
    // the login alone.
    QTest::newRow("qrz.ru") << "qrz_ru"
                            << "/login" << QStringList {"u=DL1ABC", "p=" + stPwd, "agent=" + stAgent} << "/callsign"
                            << QStringList {"id=ru-key", "callsign=DL1ABC"}
                            << QStringList {"Hans Meier", "Berlin, Germany"};
    // Here the agent text is sent with both requests.
    QTest::newRow("qrzcq") << "qrz_cq"
                           << "/xml" << QStringList {"username=DL1ABC", "password=" + stPwd, "agent=" + stAgent}
                           << "/xml" << QStringList {"s=cq-key", "callsign=DL1ABC", "agent=" + stAgent}
                           << QStringList {"Hans Meier", "JO62QM", "DL9XYZ", "Berlin, Germany"};
}

void TstSearchCallBookData::dialectsSendTheirItemsInOrder()
{
    QFETCH(QString, service);
    QFETCH(QString, loginPath);
    QFETCH(QStringList, loginItems);
    QFETCH(QString, searchPath);
    QFETCH(QStringList, searchItems);
    QFETCH(QStringList, found);
    const SDialect replies = dialect(service);
    storeSettings(service);
    pointAt(replies.eAddress);
    // The server hands out its answers in the order they were added: the login reply goes to the
    // first request, the record to the second.
    m_pServer->addAnswer(xmlAnswer(replies.login));
    m_pServer->addAnswer(xmlAnswer(replies.search));
    auto pClient = makeClient();
    // One list for all five signals, because separate spies would show what was emitted but not in
    // which order between the signals.
    QStringList lFound;
    for (auto pSignal :
         {&CSearchCallBookData::callBookName, &CSearchCallBookData::callBookQTH, &CSearchCallBookData::callBookLocator,
          &CSearchCallBookData::callBookQslManager, &CSearchCallBookData::callBookNotes})
        connect(pClient.get(), pSignal, this, [&lFound](const QString &st) { lFound << st; });

    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABC"));
    QVERIFY(m_pServer->waitForRequests(2));
    // The second request has reached the server by now, but its answer still has to travel back,
    // so the event loop must run until the signals arrive.
    QTRY_COMPARE(lFound.size(), found.size());
    QCOMPARE(lFound, found);
    const auto &requests = m_pServer->requests();
    // Exactly two requests: one login and one search, with nothing repeated.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    QCOMPARE(requests.at(0).url().path(), loginPath);
    QCOMPARE(queryTexts(requests.at(0)), loginItems);
    QCOMPARE(requests.at(1).url().path(), searchPath);
    QCOMPARE(queryTexts(requests.at(1)), searchItems);
    // Each password goes only to its own service.
    for (const auto &request : requests)
        QVERIFY(!QUrl::fromPercentEncoding(request.raw).contains(QLatin1String(kOtherPassword)));
    // After a whole look-up the status is still the one of the login.
    QCOMPARE(pClient->statusText(), QStringLiteral("Success"));
    QVERIFY(!pClient->isBusy());
}

void TstSearchCallBookData::fourthCharacterStartsTheLogin()
{
    storeSettings(QStringLiteral("qrz"));
    pointAt(ServiceAddresses::Service::QrzCom);
    m_pServer->addAnswer(xmlAnswer(dialect("qrz").login));
    m_pServer->addAnswer(xmlAnswer(dialect("qrz").search));
    auto pClient = makeClient();
    QSignalSpy name(pClient.get(), &CSearchCallBookData::callBookName);
    // One to three characters are too short for a look-up, so the client must not even become
    // busy.
    for (const char *pszCall : {"D", "DL", "DL1"})
        pClient->OnCallChanged(&m_logBar, QLatin1String(pszCall));
    QVERIFY(!pClient->isBusy());
    // A connection would be opened from the event loop, so the loop needs time to run before the
    // count of zero means anything.
    QTest::qWait(100);
    QCOMPARE(m_pServer->connectionCount(), 0);
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1A"));
    QVERIFY(pClient->isBusy());
    QVERIFY(m_pServer->waitForRequests(2));
    // The second item of the search is the call. It is the text as typed, "DL1A", and not the
    // DL1ABC that the canned reply contains.
    QCOMPARE(queryTexts(m_pServer->requests().at(1)).value(1), QStringLiteral("callsign=DL1A"));
    QTRY_COMPARE(name.count(), 1);
}

void TstSearchCallBookData::nothingIsSentWhileAContestRuns()
{
    storeSettings(QStringLiteral("qrz"));
    pointAt(ServiceAddresses::Service::QrzCom);
    auto pClient = makeClient();
    QSignalSpy tested(pClient.get(), &CSearchCallBookData::signalTestConnectionFinished);
    // Set after the client was made, so the client has to ask for the contest state at each call
    // and not once at the start.
    m_pMain->m_bContest = true;
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABC"));
    // The connection test is held back as well, and without a signal: tested stays at 0 and the
    // status stays empty.
    pClient->OnCallChanged(nullptr, QStringLiteral("K1ABC"));
    QVERIFY(!pClient->isBusy());
    QTest::qWait(150);
    QCOMPARE(m_pServer->connectionCount(), 0);
    QCOMPARE(tested.count(), 0);
    QVERIFY(pClient->statusText().isEmpty());
}

void TstSearchCallBookData::testLookupReports_data()
{
    QTest::addColumn<QByteArray>("login");
    QTest::addColumn<QString>("result");
    QTest::newRow("good login") << dialect("qrz").login << "Success";
    QTest::newRow("wrong password") << xmlReply("QRZDatabase", "<Session><Error>Username/password incorrect</Error>"
                                                               "</Session>")
                                    << "Username/password incorrect";
    QTest::newRow("no xml") << QByteArray("Service unavailable") << "Error Unknown";
}

void TstSearchCallBookData::testLookupReports()
{
    QFETCH(QByteArray, login);
    QFETCH(QString, result);
    storeSettings(QStringLiteral("qrz"));
    pointAt(ServiceAddresses::Service::QrzCom);
    m_pServer->addAnswer(xmlAnswer(login));
    // Queued although a connection test must not fetch it. If the client went on to search after a
    // good login, it would get a valid record here, and the counts of requests and names below
    // would show it.
    m_pServer->addAnswer(xmlAnswer(dialect("qrz").search));
    auto pClient = makeClient();
    QSignalSpy tested(pClient.get(), &CSearchCallBookData::signalTestConnectionFinished);
    QSignalSpy name(pClient.get(), &CSearchCallBookData::callBookName);
    pClient->OnCallChanged(nullptr, QStringLiteral("K1ABC"));
    QTRY_COMPARE(tested.count(), 1);
    // The first argument is the client itself, passed as a plain QObject.
    QCOMPARE(tested.at(0).at(0).value<QObject *>(), pClient.get());
    QCOMPARE(tested.at(0).at(1).toString(), result);
    // A test only logs in.
    QTest::qWait(100);
    QCOMPARE(m_pServer->requests().size(), 1);
    QCOMPARE(name.count(), 0);
}

void TstSearchCallBookData::droppedConnectionIsErrorUnknown()
{
    storeSettings(QStringLiteral("hamQTH"));
    pointAt(ServiceAddresses::Service::HamQth);
    TestHttpsServer::Answer silent;
    // The server takes the request but sends nothing back, which keeps the look-up waiting until
    // the connection goes.
    silent.bSilent = true;
    m_pServer->addAnswer(silent);
    auto pClient = makeClient();
    QSignalSpy tested(pClient.get(), &CSearchCallBookData::signalTestConnectionFinished);
    pClient->OnCallChanged(nullptr, QStringLiteral("K1ABC"));
    // The request must have arrived first; otherwise the client would meet a closed port and not a
    // connection lost while waiting.
    QVERIFY(m_pServer->waitForRequests(1));
    m_pServer.reset(); // drops the connection
    // The server is gone on purpose at this point; the reset in cleanup() then has nothing left to
    // do.
    QTRY_COMPARE(tested.count(), 1);
    // The settings page shows why.
    const QString stResult = tested.at(0).at(1).toString();
    // Only the beginning and the end are compared, and the words between them, which tell how the
    // connection ended, are left open.
    QVERIFY2(stResult.startsWith(QStringLiteral("Error Unknown: connection ")) && stResult.endsWith("(127.0.0.1)"),
             qPrintable(stResult));
}

// A look-up from the log bar against servers that misbehave: cut off within
// the callbook's own limits (256 KiB, 15 s idle, 30 s in all; the test's time
// limits are shorter), told once, never in a box.
void TstSearchCallBookData::failedLookupIsToldOnce_data()
{
    // The first column names a kind of misbehaviour known to TestHttpsServer::misbehaving(), the
    // second a part of the text the user must be told.
    QTest::addColumn<QString>("stServer");
    QTest::addColumn<QString>("stTold");
    // The limit of 256 KiB is 256 times 1024, which gives the 262144 bytes in the message.
    QTest::newRow("500 MB answer") << QStringLiteral("huge")
                                   << QStringLiteral("larger than 262144 bytes and was cut off (127.0.0.1)");
    // Data keeps coming, so the idle limit of 1 s does not strike; only the limit for the whole
    // transfer, 2.5 s, ends this one. The silent server in the next row meets the idle limit
    // first.
    QTest::newRow("trickling body") << QStringLiteral("trickle") << QStringLiteral("did not end within 2.5 s");
    QTest::newRow("no headers") << QStringLiteral("silent") << QStringLiteral("no answer within 1 s");
    // The text of an HTML error page is told without its tags, after the status code. An answer
    // without text ends after the code and the server.
    QTest::newRow("error page with text")
        << QStringLiteral("page") << QStringLiteral("server answered 502 (127.0.0.1) Bad gateway: try again later");
    QTest::newRow("error without text") << QStringLiteral("bare") << QStringLiteral("server answered 503 (127.0.0.1)");
}

void TstSearchCallBookData::failedLookupIsToldOnce()
{
    QFETCH(QString, stServer);
    QFETCH(QString, stTold);
    storeSettings(QStringLiteral("qrz"));
    pointAt(ServiceAddresses::Service::QrzCom);
    // Both limits are in milliseconds and are set before the look-up starts: 1 s without data and
    // 2.5 s in all.
    ServiceNetwork::setTestTransferTimeout(1000);
    ServiceNetwork::setTestTransferDeadline(2500);
    const TestHttpsServer::Answer answer =
        TestHttpsServer::misbehaving(stServer, stServer == QLatin1String("page") ? 502 : 503,
                                     "<html><body><p>Bad gateway: try again later</p></body></html>");
    // A default answer serves every request, which is needed because the second look-up below has
    // to meet the same failure again.
    m_pServer->setDefaultAnswer(answer);
    auto pClient = makeClient();
    QSignalSpy failed(pClient.get(), &CSearchCallBookData::signalLookupFailed);
    // Memory use is taken before the look-up and its peak is reset, so that the growth measured
    // afterwards belongs to this transfer and not to earlier tests.
    const qint64 iBefore = kovatest::residentBytes();
    QVERIFY(kovatest::resetPeakResident());
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABC"));
    // The 8 s leave room above the longest limit of 2.5 s; they only bound the wait when no
    // failure is told.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 8000);
    const qint64 iPeakGrowth = kovatest::peakResidentBytes() - iBefore;
    qInfo("peak resident growth %lld KiB", iPeakGrowth / 1024);
    // The bound of 32 MiB is far above the 256 KiB a reply may have and far below the 500 MB the
    // server offers, so a client that collected the whole body before refusing it would fail here.
    QVERIFY2(iPeakGrowth < 32 * 1024 * 1024, qPrintable(QString::number(iPeakGrowth)));
    const QString stText = failed.at(0).at(0).toString();
    QVERIFY2(stText.startsWith(QStringLiteral("Callbook look-up of DL1ABC failed: ")) && stText.contains(stTold),
             qPrintable(stText));
    QVERIFY(!stText.contains(QLatin1String(kPassword)));
    // The next call fails the same way: not told again.
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABCD"));
    // The second look-up has to be over before the count is taken. A count of 1 would prove
    // nothing while it is still running.
    QTRY_VERIFY_WITH_TIMEOUT(!pClient->isBusy(), 8000);
    QCOMPARE(failed.count(), 1);
    // The limits are static and would otherwise hold for the tests that follow as well.
    ServiceNetwork::setTestTransferTimeout(0);
    ServiceNetwork::setTestTransferDeadline(0);
}

void TstSearchCallBookData::refusedLoginIsToldAndSearchFailureToo()
{
    storeSettings(QStringLiteral("qrz"));
    pointAt(ServiceAddresses::Service::QrzCom);
    // Three answers for two look-ups: the refused login uses up the first and ends there, and the
    // second look-up takes the good login and the failing search.
    m_pServer->addAnswer(
        xmlAnswer(xmlReply("QRZDatabase", "<Session><Error>Username/password incorrect</Error></Session>")));
    m_pServer->addAnswer(xmlAnswer(dialect("qrz").login));
    m_pServer->addAnswer({500, {}, "database offline"});
    auto pClient = makeClient();
    QSignalSpy failed(pClient.get(), &CSearchCallBookData::signalLookupFailed);
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABC"));
    QTRY_COMPARE(failed.count(), 1);
    // The reason is the service's own text from the session, put after the call that was looked
    // up.
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Callbook look-up of DL1ABC failed: Username/password incorrect"));
    // The login works now, the search fails.
    pClient->OnCallChanged(&m_logBar, QStringLiteral("OK1XYZ"));
    // This failure has another reason and another stage than the first, so it is told too, unlike
    // the repeated failure in failedLookupIsToldOnce().
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toString(),
             QStringLiteral("Callbook look-up of OK1XYZ failed: server answered 500 (127.0.0.1) database offline"));
    // One request for the first call and two for the second. Neither the refused login nor the
    // failed search was tried again.
    QCOMPARE(m_pServer->requests().size(), 3);
}

void TstSearchCallBookData::plainHttpAddressIsRefused()
{
    storeSettings(QStringLiteral("qrz"));
    pointAt(ServiceAddresses::Service::QrzCom, QStringLiteral("http"));
    auto pClient = makeClient();
    QSignalSpy tested(pClient.get(), &CSearchCallBookData::signalTestConnectionFinished);
    pClient->OnCallChanged(nullptr, QStringLiteral("K1ABC"));
    // Checked without waiting: the refusal is reported from within OnCallChanged(), before any
    // connection is attempted.
    QCOMPARE(tested.count(), 1);
    QCOMPARE(tested.at(0).at(1).toString(), CSearchCallBookData::insecureAddressText());
    // For a call from the log bar the refusal shows only in the status text; the signal of the
    // connection test stays at its one earlier count.
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABC"));
    QCOMPARE(pClient->statusText(), CSearchCallBookData::insecureAddressText());
    QTest::qWait(100);
    // No connection means that the login and the password never left the program unencrypted.
    QCOMPARE(m_pServer->connectionCount(), 0);
    QCOMPARE(tested.count(), 1);
}

void TstSearchCallBookData::unknownServiceSendsNothing()
{
    storeSettings(QStringLiteral("xyz"));
    pointAt(ServiceAddresses::Service::QrzCom);
    auto pClient = makeClient();
    // The switch is on, so it is the unknown name that stops the look-up and not a disabled
    // client.
    QVERIFY(pClient->isEnabled());
    QSignalSpy tested(pClient.get(), &CSearchCallBookData::signalTestConnectionFinished);
    pClient->OnCallChanged(nullptr, QStringLiteral("K1ABC"));
    QCOMPARE(pClient->statusText(), QStringLiteral("Unknown callbook type"));
    QTest::qWait(100);
    // Even the connection test ends without its signal here; the status text alone tells why.
    QCOMPARE(tested.count(), 0);
    QCOMPARE(m_pServer->connectionCount(), 0);
}

void TstSearchCallBookData::newLookupAbortsTheOneInFlight()
{
    storeSettings(QStringLiteral("qrz"));
    pointAt(ServiceAddresses::Service::QrzCom);
    // The first login is answered late, after the second look-up began.
    TestHttpsServer::Answer late = xmlAnswer(dialect("qrz").login);
    // The delay keeps the first login open long enough for the second look-up to start while it is
    // still in flight.
    late.iDelayMs = 400;
    m_pServer->addAnswer(late);
    m_pServer->addAnswer(xmlAnswer(dialect("qrz").login));
    m_pServer->addAnswer(xmlAnswer(dialect("qrz").search));
    auto pClient = makeClient();
    QSignalSpy name(pClient.get(), &CSearchCallBookData::callBookName);
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1A"));
    // The first request must have taken the late answer before the next look-up begins; otherwise
    // the second login could get it and the order of the answers would be lost.
    QVERIFY(m_pServer->waitForRequests(1));
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABC"));
    QVERIFY(m_pServer->waitForRequests(3));
    QTRY_COMPARE(name.count(), 1);
    // Longer than the 400 ms delay, so the late answer has had its chance to arrive. An abandoned
    // login that went on to search would show as a second name or a fourth request.
    QTest::qWait(600);
    QCOMPARE(name.count(), 1);
    // The abandoned login, the second login and its search.
    QCOMPARE(m_pServer->requests().size(), 3);
    QCOMPARE(queryTexts(m_pServer->requests().at(2)).value(1), QStringLiteral("callsign=DL1ABC"));
    QVERIFY(!pClient->isBusy());

    // A call too short to look up ends the look-up in flight as well.
    late.iDelayMs = 200;
    // The same login with a shorter delay, so that it is still open when the shortened call comes
    // in.
    m_pServer->addAnswer(late);
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABD"));
    QVERIFY(m_pServer->waitForRequests(4));
    // Three characters start no look-up, but they still end the one for DL1ABD; its result would
    // no longer fit the text in the field.
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1"));
    QVERIFY(!pClient->isBusy());
    QTest::qWait(400);
    // The fourth request was the login of DL1ABD. The wait of 400 ms outlasts its delay of 200 ms,
    // and still no search has followed.
    QCOMPARE(m_pServer->requests().size(), 4);
}

void TstSearchCallBookData::settingsReloadReportsAndReadsOldClearText()
{
    storeValue(QStringLiteral("bUseCallbok"), QStringLiteral("1"));
    storeValue(QStringLiteral("siteName"), QStringLiteral("hamQTH"));
    storeValue(QStringLiteral("loginHamQTH"), QStringLiteral("DL1ABC"));
    storeValue(QStringLiteral("pwdHamQTH"), QLatin1String(kOtherPassword)); // an older installation's clear text
    pointAt(ServiceAddresses::Service::HamQth);
    m_pServer->addAnswer(xmlAnswer(dialect("hamQTH").login));
    auto pClient = makeClient();
    QSignalSpy changed(pClient.get(), &CSearchCallBookData::signalChangeCallBookSettings);
    pClient->reLoadSettings();
    // The signal is emitted while reLoadSettings() runs, so no waiting is needed. Its argument is
    // the state of the switch, true here and false after the second reload.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QVERIFY(pClient->statusText().isEmpty());
    QSignalSpy tested(pClient.get(), &CSearchCallBookData::signalTestConnectionFinished);
    pClient->OnCallChanged(nullptr, QStringLiteral("K1ABC"));
    QTRY_COMPARE(tested.count(), 1);
    // A password without a marker is taken for the password itself and sent as it stands. HamQTH
    // gets only these two items with its login.
    QCOMPARE(queryTexts(m_pServer->requests().at(0)),
             (QStringList {"u=DL1ABC", QStringLiteral("p=") + QLatin1String(kOtherPassword)}));
    QCOMPARE(pClient->userAgent(), QStringLiteral("Kova4v.1.4.2(3117)"));

    // Only the switch changes; the client learns of it through the reload and reports again.
    storeValue(QStringLiteral("bUseCallbok"), QStringLiteral("0"));
    pClient->reLoadSettings();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
}

void TstSearchCallBookData::disabledClientSendsNothing()
{
    // Service, login and password are complete, so the switch alone keeps the client quiet.
    storeSettings(QStringLiteral("qrz"), false);
    pointAt(ServiceAddresses::Service::QrzCom);
    auto pClient = makeClient();
    QVERIFY(!pClient->isEnabled());
    QSignalSpy tested(pClient.get(), &CSearchCallBookData::signalTestConnectionFinished);
    pClient->OnCallChanged(nullptr, QStringLiteral("K1ABC"));
    pClient->OnCallChanged(&m_logBar, QStringLiteral("DL1ABC"));
    QTest::qWait(100);
    QCOMPARE(m_pServer->connectionCount(), 0);
    // The connection test gives no answer either, so a caller must not wait for its signal while
    // the client is disabled.
    QCOMPARE(tested.count(), 0);
}

// Creates a QCoreApplication without any GUI, so neither this test nor what it uses of the client
// can rely on widgets. The log bar is therefore a plain QObject.
QTEST_GUILESS_MAIN(TstSearchCallBookData)
#include "tst_searchcallbookdata.moc"

// The callbook settings page over a logbook of its own (read back with the
// sqlite3 tool), its passwords in the secret store's file backend of the
// test's home; the login test runs a real callbook client against a local
// HTTPS server.

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/secretstore.h"
#include "services/callbooksettingsdlg.h"
#include "services/searchcallbookdata.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/testhttpsserver.h"
#include "tests/services/settingspagetest.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Same service order as kEdits. The tests walk this list to check that the four buttons are
// enabled or disabled together.
const char *const kButtons[] = {"rbtnQrz", "rbtnHamQTH", "rbtnQrzRu", "rbtnQrzCq"};
// Index 0 of a pair is the login edit, index 1 the password edit. These are widget names, and they
// differ in case from the stored keys: the edit pwdQrzCq is saved under pwdQrzCQ.
const char *const kEdits[][2] = {
    {"loginQRZ", "pwdQRZ"}, {"loginHamQTH", "pwdHamQTH"}, {"loginQrzRu", "pwdQrzRu"}, {"loginQrzCq", "pwdQrzCq"}};
// Property names in the section callBookSettingsDlg. The secret store names the same password with
// the section in front, as in callBookSettingsDlg/pwdQrzCQ.
const char *const kPasswordKeys[] = {"pwdQRZ", "pwdHamQTH", "pwdQrzRU", "pwdQrzCQ"};
// Every password a test types: none may show in the file or a message.
const QStringList kPasswords = {QStringLiteral("qrz-Pa55+&"), QStringLiteral("hamqth pw"),
                                QStringLiteral("old-clear-pw")};

// The main window's part in the test: a callbook client of its own.
class CallbookMain : public FakeMainServices
{
public:
    explicit CallbookMain(CSearchCallBookData &client) : m_client(client) {}
    // Plays the login test's way through the main window: the call is noted, the client reads its
    // settings again and then starts the lookup. The result comes later through the client's
    // signal, so the returned string stays empty.
    QString lookupCallbook(const QString &stCall) override
    {
        m_lCalls << stCall;
        // Must come before OnCallChanged(): the client was built before the page wrote its login,
        // and would otherwise look up with the settings it had then.
        m_client.reLoadSettings();
        m_client.OnCallChanged(nullptr, stCall);
        return QString();
    }
    // Held by reference, so the client has to be declared before this object in a test and so be
    // destroyed after it.
    CSearchCallBookData &m_client;
    QStringList m_lCalls;
};

} // namespace

class TstCallBookSettingsDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void nothingStoredShowsQrzAndEverythingOff();
    void uncheckedUseDisablesEveryService();
    void switchingServiceSwapsTheEditsAndWritesBoth();
    void unknownStoredServiceChecksNone();
    void passwordsAreMarkersAndReadBack();
    void untouchedPasswordKeepsItsMarkerAndClearTextBecomesOne();
    void testLoginWritesThePageThenShowsTheResult();
    void testLoginWhileAContestRunsKeepsWaiting();

private:
    // Usable once init() has made m_pDir. The page's database object and the sqlite3 tool both
    // open this path.
    QString dbPath() const { return m_pDir->filePath(QStringLiteral("quorvel.db3")); }
    std::unique_ptr<CCallBookSettingsDlg> makePage();
    void store(const QString &stKey, const QString &stValue);
    QString stored(const QString &stKey);
    QStringList sqlite(const QString &stSql);
    template <typename T> static T *child(QWidget *pPage, const char *pszName)
    {
        return settingspage::child<T>(pPage, pszName);
    }
    static void clickBox(QAbstractButton *pBox) { settingspage::clickBox(pBox); }
    static void clickBox(QWidget *pPage, const char *pszName) { settingspage::clickBox(pPage, pszName); }
    static void type(QWidget *pPage, const char *pszEdit, const QString &stText)
    {
        settingspage::type(pPage, pszEdit, stText);
    }
    // The services whose edits are enabled.
    static QStringList enabledEdits(QWidget *pPage)
    {
        // The names come out in the order of kEdits, login before password, so a test can compare
        // the whole list and also notices an edit of another service left enabled.
        QStringList l;
        for (const auto &pair : kEdits)
            for (const char *pszEdit : pair)
                if (child<QLineEdit>(pPage, pszEdit)->isEnabled())
                    l << QLatin1String(pszEdit);
        return l;
    }

    // Declared before the database so that it is destroyed after it: the directory takes the
    // logbook file with it.
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CDBQuorvel> m_pDb;
    std::unique_ptr<CManagerSlotSignal> m_pHub;
    // Lives from initTestCase() to cleanupTestCase(), over all the tests; cleanup() empties it
    // between them.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstCallBookSettingsDlg::initTestCase()
{
    m_pRecorder = new kovatest::MessageRecorder;
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(), "sqlite3 is not installed");
}

void TstCallBookSettingsDlg::cleanupTestCase()
{
    delete m_pRecorder;
}

void TstCallBookSettingsDlg::init()
{
    // A new directory for each test means a new ini file and an empty logbook, so no test sees
    // settings stored by an earlier one.
    m_pDir = std::make_unique<QTemporaryDir>();
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
    m_pDb = std::make_unique<CDBQuorvel>();
    QVERIFY(m_pDb->openFile(dbPath()));
    m_pHub = std::make_unique<CManagerSlotSignal>();
    // The secrets lie in the test's home, not in m_pDir, so they outlast a test and are removed
    // here one by one. A key without a secret has to report success as well.
    for (const char *pszKey : kPasswordKeys)
        QVERIFY(SecretStore::instance().remove(SecretStore::instance().backend(),
                                               QStringLiteral("callBookSettingsDlg/") + QLatin1String(pszKey)));
}

void TstCallBookSettingsDlg::cleanup()
{
    // Taken down in the reverse order of init(). The pages hold plain pointers to both objects,
    // but they are local to the tests and already gone by now.
    m_pHub.reset();
    m_pDb.reset();
    // Runs after each test, so a password that slips into a message is caught wherever it
    // happened. The texts have to be read before clear() drops them.
    for (const QString &stText : m_pRecorder->texts())
        for (const QString &stPassword : kPasswords)
            QVERIFY2(!stText.contains(stPassword), qPrintable(stText));
    m_pRecorder->check();
    m_pRecorder->clear();
}

std::unique_ptr<CCallBookSettingsDlg> TstCallBookSettingsDlg::makePage()
{
    // The page has no parent, so the unique_ptr is its sole owner. It borrows the database and the
    // hub, which must stay alive until the page is destroyed.
    auto p = std::make_unique<CCallBookSettingsDlg>(nullptr, m_pDb.get(), m_pHub.get());
    p->show();
    // A warning instead of QVERIFY: that macro leaves with a plain return, which does not compile
    // in a function that returns a value.
    if (!QTest::qWaitForWindowExposed(p.get()))
        qWarning("the page was not exposed");
    return p;
}

void TstCallBookSettingsDlg::store(const QString &stKey, const QString &stValue)
{
    // If the group cannot be opened, QVERIFY leaves here and nothing is written outside the
    // section. Call store() before makePage() when the page is to show the value.
    QVERIFY(m_pDb->beginGroup(QStringLiteral("callBookSettingsDlg")));
    m_pDb->setValue(stKey, stValue);
    m_pDb->endGroup();
}

QString TstCallBookSettingsDlg::stored(const QString &stKey)
{
    // Asks the sqlite3 tool and not m_pDb, so the answer is what really stands in the file. A
    // missing row and an empty value both give an empty string; a test that must tell them apart
    // uses quote() in its own query.
    return sqlite(QStringLiteral("select propertyvalue from tbl_settings where sectionName = 'callBookSettingsDlg' "
                                 "and propertyName = '%1'")
                      .arg(stKey))
        .value(0);
}

QStringList TstCallBookSettingsDlg::sqlite(const QString &stSql)
{
    return settingspage::sqlite(dbPath(), stSql);
}

void TstCallBookSettingsDlg::nothingStoredShowsQrzAndEverythingOff()
{
    auto pPage = makePage();
    QCOMPARE(pPage->windowTitle(), QStringLiteral("Callbook settings"));
    QCOMPARE(pPage->objectName(), QStringLiteral("dlgCallBookSettings"));
    QCOMPARE(child<QAbstractButton>(pPage.get(), "chkUseCallbook")->text(), QStringLiteral("Use callbook"));
    QVERIFY(!child<QAbstractButton>(pPage.get(), "chkUseCallbook")->isChecked());
    // Where the passwords are kept: no keyring here, so the sealed file.
    const QString stNote = child<QLabel>(pPage.get(), "lblSecretStore")->text();
    QCOMPARE(stNote, SecretStore::instance().storeDescription());
    // Ties the note to the file backend the tests run with; equality with storeDescription() alone
    // would also hold for a keyring's text.
    QVERIFY2(stNote.contains(QStringLiteral("passphrase")), qPrintable(stNote));
    QVERIFY(child<QAbstractButton>(pPage.get(), "rbtnQrz")->isChecked());
    QCOMPARE(child<QAbstractButton>(pPage.get(), "rbtnQrzCq")->text(), QStringLiteral("Use QRZCQ service"));
    // QRZ is checked by default and yet disabled: the choice of a service and the use of the
    // callbook are separate states.
    for (const char *pszButton : kButtons)
        QVERIFY2(!child<QWidget>(pPage.get(), pszButton)->isEnabled(), pszButton);
    for (const auto &pair : kEdits) {
        QCOMPARE(child<QLineEdit>(pPage.get(), pair[1])->echoMode(), QLineEdit::Password);
        QVERIFY(child<QLineEdit>(pPage.get(), pair[0])->text().isEmpty());
    }
    QVERIFY(enabledEdits(pPage.get()).isEmpty());
    QVERIFY(!child<QWidget>(pPage.get(), "btnTestLogin")->isEnabled());
    QVERIFY(child<QLabel>(pPage.get(), "lblTest")->text().isEmpty());

    // Ticking the box wakes the service already chosen, so its two edits become enabled without a
    // click on a radio button.
    clickBox(child<QAbstractButton>(pPage.get(), "chkUseCallbook"));
    QCOMPARE(child<QLabel>(pPage.get(), "lblTest")->text(), QStringLiteral("You can test connection"));
    QCOMPARE(enabledEdits(pPage.get()), (QStringList {"loginQRZ", "pwdQRZ"}));
    QVERIFY(child<QWidget>(pPage.get(), "btnTestLogin")->isEnabled());
}

void TstCallBookSettingsDlg::uncheckedUseDisablesEveryService()
{
    // The logbook's key is spelled bUseCallbok, and the page reads and writes it that way, so the
    // spelling has to stay.
    store(QStringLiteral("bUseCallbok"), QStringLiteral("1"));
    // The last service is stored instead of QRZ, so the page cannot pass by merely falling back to
    // its default.
    store(QStringLiteral("siteName"), QStringLiteral("qrz_cq"));
    store(QStringLiteral("loginQrzCQ"), QStringLiteral("DL1ABC"));
    auto pPage = makePage();
    QVERIFY(child<QAbstractButton>(pPage.get(), "rbtnQrzCq")->isChecked());
    QCOMPARE(child<QLineEdit>(pPage.get(), "loginQrzCq")->text(), QStringLiteral("DL1ABC"));
    QCOMPARE(enabledEdits(pPage.get()), (QStringList {"loginQrzCq", "pwdQrzCq"}));
    for (const char *pszButton : kButtons)
        QVERIFY2(child<QWidget>(pPage.get(), pszButton)->isEnabled(), pszButton);

    clickBox(child<QAbstractButton>(pPage.get(), "chkUseCallbook"));
    for (const char *pszButton : kButtons)
        QVERIFY2(!child<QWidget>(pPage.get(), pszButton)->isEnabled(), pszButton);
    QVERIFY(enabledEdits(pPage.get()).isEmpty());
    QVERIFY(!child<QWidget>(pPage.get(), "btnTestLogin")->isEnabled());
    QVERIFY(child<QLabel>(pPage.get(), "lblTest")->text().isEmpty());
    // accept() is what saves the page; the rows are read back after it.
    pPage->accept();
    QCOMPARE(stored(QStringLiteral("bUseCallbok")), QStringLiteral("0"));
    // Switching the callbook off keeps the chosen service, so ticking the box again later brings
    // back the same one.
    QCOMPARE(stored(QStringLiteral("siteName")), QStringLiteral("qrz_cq"));
}

void TstCallBookSettingsDlg::switchingServiceSwapsTheEditsAndWritesBoth()
{
    store(QStringLiteral("bUseCallbok"), QStringLiteral("1"));
    store(QStringLiteral("siteName"), QStringLiteral("qrz"));
    auto pPage = makePage();
    // Typed while QRZ is chosen, since its edits are disabled after the switch. The text must
    // survive there and be saved along with the new service's.
    type(pPage.get(), "loginQRZ", QStringLiteral("DL1ABC"));
    type(pPage.get(), "pwdQRZ", kPasswords[0]);
    clickBox(child<QRadioButton>(pPage.get(), "rbtnHamQTH"));
    QVERIFY(!child<QAbstractButton>(pPage.get(), "rbtnQrz")->isChecked());
    QCOMPARE(enabledEdits(pPage.get()), (QStringList {"loginHamQTH", "pwdHamQTH"}));
    // Lower case on purpose: the login must be stored as typed, not turned into upper case like a
    // call sign.
    type(pPage.get(), "loginHamQTH", QStringLiteral("dl1abc"));
    pPage->accept();
    QCOMPARE(stored(QStringLiteral("siteName")), QStringLiteral("hamQTH"));
    QCOMPARE(stored(QStringLiteral("loginQRZ")), QStringLiteral("DL1ABC"));
    QCOMPARE(stored(QStringLiteral("loginHamQTH")), QStringLiteral("dl1abc"));
    QVERIFY(SecretStore::isMarker(stored(QStringLiteral("pwdQRZ"))));
    // Every key of the section, each once.
    QCOMPARE(sqlite(QStringLiteral("select propertyName from tbl_settings where sectionName = "
                                   "'callBookSettingsDlg' order by recId")),
             (QStringList {"bUseCallbok", "siteName", "pwdHamQTH", "loginHamQTH", "pwdQRZ", "loginQRZ", "pwdQrzRU",
                           "loginQrzRU", "pwdQrzCQ", "loginQrzCQ"}));
}

void TstCallBookSettingsDlg::unknownStoredServiceChecksNone()
{
    store(QStringLiteral("bUseCallbok"), QStringLiteral("1"));
    store(QStringLiteral("siteName"), QStringLiteral("xyz"));
    auto pPage = makePage();
    // With the callbook in use the buttons stay enabled although none is checked, so the user can
    // still pick a service.
    for (const char *pszButton : kButtons) {
        QVERIFY2(!child<QAbstractButton>(pPage.get(), pszButton)->isChecked(), pszButton);
        QVERIFY2(child<QWidget>(pPage.get(), pszButton)->isEnabled(), pszButton);
    }
    // The edits follow the checked button, so with none checked there is nothing to enable.
    QVERIFY(enabledEdits(pPage.get()).isEmpty());
    // Saving without a checked button replaces the unknown name xyz by an empty one; it does not
    // keep it.
    pPage->accept();
    // quote() prints an empty string as two quote marks and a null as NULL, while a missing row
    // gives no line at all. A plain select could not tell these cases apart.
    QCOMPARE(sqlite(QStringLiteral("select quote(propertyvalue) from tbl_settings where sectionName = "
                                   "'callBookSettingsDlg' and propertyName = 'siteName'")),
             (QStringList {"''"}));
}

void TstCallBookSettingsDlg::passwordsAreMarkersAndReadBack()
{
    store(QStringLiteral("bUseCallbok"), QStringLiteral("1"));
    store(QStringLiteral("siteName"), QStringLiteral("qrz"));
    {
        // The page lives in a block of its own, because the database it points to is replaced
        // further down.
        auto pPage = makePage();
        type(pPage.get(), "pwdQRZ", kPasswords[0]);
        // The click has to come between the two passwords: the edits of HamQTH are disabled until
        // their button is checked.
        clickBox(child<QRadioButton>(pPage.get(), "rbtnHamQTH"));
        type(pPage.get(), "pwdHamQTH", kPasswords[1]);
        pPage->accept();
    }
    for (const char *pszKey : {"pwdQRZ", "pwdHamQTH"})
        QVERIFY2(SecretStore::isMarker(stored(QLatin1String(pszKey))), pszKey);
    // A password that was not typed gets no marker, so a marker always means that something was
    // entered.
    QVERIFY(stored(QStringLiteral("pwdQrzRU")).isEmpty());
    QFile file(dbPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the whole file, so clear text would be found in any table, not
    // just in the settings row.
    const QByteArray baFile = file.readAll();
    for (const QString &stPassword : kPasswords)
        QVERIFY(!baFile.contains(stPassword.toUtf8()));

    // A fresh object on the same file: the passwords shown next must come from the logbook and the
    // secret store, not from values the old object still held.
    m_pDb.reset(new CDBQuorvel);
    QVERIFY(m_pDb->openFile(dbPath()));
    auto pPage = makePage();
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdQRZ")->text(), kPasswords[0]);
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdHamQTH")->text(), kPasswords[1]);
}

void TstCallBookSettingsDlg::untouchedPasswordKeepsItsMarkerAndClearTextBecomesOne()
{
    {
        auto pPage = makePage();
        // QRZ is the default service, so ticking the box is enough to enable pwdQRZ.
        clickBox(child<QAbstractButton>(pPage.get(), "chkUseCallbook"));
        type(pPage.get(), "pwdQRZ", kPasswords[0]);
        pPage->accept();
    }
    // Kept to compare after the second save, which must leave this text exactly as it is because
    // the password was not touched.
    const QString stMarker = stored(QStringLiteral("pwdQRZ"));
    QVERIFY(SecretStore::isMarker(stMarker));
    store(QStringLiteral("pwdQrzCQ"), kPasswords[2]); // an older installation's clear text
    auto pPage = makePage();
    // A stored value that is no marker is taken as the password itself and shown in the edit.
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdQrzCq")->text(), kPasswords[2]);
    pPage->accept();
    QCOMPARE(stored(QStringLiteral("pwdQRZ")), stMarker);
    QVERIFY(SecretStore::isMarker(stored(QStringLiteral("pwdQrzCQ"))));
    QString stSecret;
    // A marker alone could point to nothing, so the secret is read as well, under its full name
    // with the section in front.
    QVERIFY(SecretStore::instance().read(QStringLiteral("callBookSettingsDlg/pwdQrzCQ"), stSecret));
    QCOMPARE(stSecret, kPasswords[2]);
}

void TstCallBookSettingsDlg::testLoginWritesThePageThenShowsTheResult()
{
    kovatest::TestHttpsServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Has to happen before the client connects: the server's own certificate is unknown to the
    // system, and the TLS handshake would fail.
    ServiceNetwork::addTestCaCertificates({server.certificate()});
    // Set for the whole process and not for one client, so it would last beyond this test; hence
    // the second setAddress() at the end.
    ServiceAddresses::setAddress(ServiceAddresses::Service::HamQth, server.url().toString());
    // Late enough to see the waiting text.
    server.addAnswer({200, {}, "<HamQTH><session><session_id>k</session_id></session></HamQTH>", 300, false});
    // Reads the same database object the page writes to. That is the one way the typed login
    // reaches the client.
    CSearchCallBookData client(nullptr, m_pDb.get());
    // The client does not know the page. Its result goes to the hub, which the page was given in
    // makePage(), and from there to the label.
    connect(&client, &CSearchCallBookData::signalTestConnectionFinished, m_pHub.get(),
            &CManagerSlotSignal::slotTestConnectionFinished);
    // Not handed to the page by the test, but it has to exist before the button is clicked, as the
    // page's lookup ends up in it.
    CallbookMain main(client);
    {
        auto pPage = makePage();
        clickBox(child<QAbstractButton>(pPage.get(), "chkUseCallbook"));
        clickBox(child<QRadioButton>(pPage.get(), "rbtnHamQTH"));
        type(pPage.get(), "loginHamQTH", QStringLiteral("DL1ABC"));
        type(pPage.get(), "pwdHamQTH", kPasswords[1]);
        auto *pLabel = child<QLabel>(pPage.get(), "lblTest");
        QTest::mouseClick(child<QPushButton>(pPage.get(), "btnTestLogin"), Qt::LeftButton);
        // Compared without waiting: the text must already be there when the click returns, while
        // the answer is still on its way.
        QCOMPARE(pLabel->text(), QStringLiteral("Please wait..."));
        QCOMPARE(main.m_lCalls, (QStringList {CCallBookSettingsDlg::testCall()}));
        // Runs the event loop until the text changes or the macro's time is up. The network reply,
        // the hub and the label all need that loop.
        QTRY_COMPARE(pLabel->text(), QStringLiteral("Success"));
        // The configuration dialog is cancelled: the page goes unsaved.
    }
    // accept() was not called, so these rows were written by the login test itself, before it
    // asked for the lookup.
    QCOMPARE(stored(QStringLiteral("siteName")), QStringLiteral("hamQTH"));
    QCOMPARE(stored(QStringLiteral("loginHamQTH")), QStringLiteral("DL1ABC"));
    QVERIFY(SecretStore::isMarker(stored(QStringLiteral("pwdHamQTH"))));
    QCOMPARE(server.requests().size(), 1);
    // The password contains a space, which is encoded in the address; FullyDecoded turns it back
    // so that it equals the typed text.
    QCOMPARE(QUrlQuery(server.requests().at(0).url()).queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded),
             kPasswords[1]);
    // The typed login DL1ABC does not contain K1ABC, so it cannot trip this check by itself.
    QVERIFY(!server.requests().at(0).raw.contains("K1ABC"));
    ServiceAddresses::setAddress(ServiceAddresses::Service::HamQth, QString());
}

void TstCallBookSettingsDlg::testLoginWhileAContestRunsKeepsWaiting()
{
    kovatest::TestHttpsServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceNetwork::addTestCaCertificates({server.certificate()});
    // No service is stored or clicked in this test, so the page stays on QRZ and this is the
    // address a lookup would use.
    ServiceAddresses::setAddress(ServiceAddresses::Service::QrzCom, server.url().toString());
    CSearchCallBookData client(nullptr, m_pDb.get());
    connect(&client, &CSearchCallBookData::signalTestConnectionFinished, m_pHub.get(),
            &CManagerSlotSignal::slotTestConnectionFinished);
    CallbookMain main(client);
    // Set before the click, so the contest is already running when the login test starts.
    main.m_bContest = true;
    auto pPage = makePage();
    clickBox(child<QAbstractButton>(pPage.get(), "chkUseCallbook"));
    QTest::mouseClick(child<QPushButton>(pPage.get(), "btnTestLogin"), Qt::LeftButton);
    // A fixed wait, because something that must not happen cannot be waited for. It gives a
    // wrongly started connection time to reach the server.
    QTest::qWait(200);
    QCOMPARE(child<QLabel>(pPage.get(), "lblTest")->text(), QStringLiteral("Please wait..."));
    // Counts connections and not requests, so even a handshake that was broken off would show.
    QCOMPARE(server.connectionCount(), 0);
    ServiceAddresses::setAddress(ServiceAddresses::Service::QrzCom, QString());
}

// The class is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(TstCallBookSettingsDlg)
#include "tst_callbooksettingsdlg.moc"

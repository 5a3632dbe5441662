// The QSL services settings page over a logbook of its own, its passwords in
// the secret store's file backend of the test's home.

#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "platform/secretstore.h"
#include "services/qslsettingsdlg.h"
#include "tests/common/messagerecorder.h"
#include "tests/services/settingspagetest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The three names are the sectionName values in tbl_settings. With a slash and the key they also
// form the secret store's entry names, such as QSLSettingsDlg/pwdEQSL, so a renamed section must
// also change in init() and in the tests that read a secret.
const char kEQsl[] = "QSLSettingsDlg";
const char kClubLog[] = "ClubLogSettingsDlg";
const char kLoTW[] = "LoTwSettings";
// Every password a test types: none may show in a message.
const QStringList kPasswords = {QStringLiteral("eq-Pa55"), QStringLiteral("cl&ub pw"), QStringLiteral("lotw-s3cret"),
                                QStringLiteral("old-clear-pw"), QStringLiteral("changed-behind")};
} // namespace

// Each test gets its own directory, settings file and logbook from init(), while the prompt and
// the recorder live for the whole run and are emptied between tests. A test usually stores rows,
// opens a page, works its widgets by object name, calls accept() and then reads the rows back with
// stored().
class TstQslSettingsDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void nothingStoredShowsEverythingOff();
    void eQslLoginIsUpperCase();
    void clubLogOffDisablesButStillWrites();
    void loTwControlsFollowTheirSwitch();
    void browseCancelledKeepsThePath();
    void browseChosenReplacesThePath();
    void theTwoLoTwLoginsAreIndependent();
    void storedLotwKeepsItsTypeAndWritesTheEQslLogin();
    void passwordsAreStoredAsMarkersAndReadBack();
    void clearTextPasswordIsReplacedByAMarker();
    void untouchedPasswordKeepsTheStoredSecret();
    void unreadableSecretGivesAnEmptyFieldAndIsKept();
    void noSaveFlagWritesNothing();

private:
    // The file lies in m_pDir, so the path changes with every init() and must not be kept from one
    // test to the next.
    QString dbPath() const { return m_pDir->filePath(QStringLiteral("quorvel.db3")); }
    // The page is given m_pDb and m_pPrompt as plain pointers, so it has to be gone before the
    // database object is replaced or released.
    std::unique_ptr<CQSLSettingsDlg> makePage();
    // Gives an empty string both for a missing row and for a row with an empty value; a comparison
    // with "0" therefore also proves that the row was written.
    QString stored(const char *pszSection, const QString &stKey);
    void store(const char *pszSection, const QString &stKey, const QString &stValue);
    QStringList sqlite(const QString &stSql);
    // The names are case-sensitive, and two pairs differ in one letter only: loginLoTW and pwdLoTW
    // are the visible fields, loginLotW and pwdLotW the hidden older ones.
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

    // Assigning a new directory in init() removes the previous one from the disk. By then
    // cleanup() has released the logbook that lived in it.
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CDBQuorvel> m_pDb;
    // Made in initTestCase() and deleted by hand in cleanupTestCase(). Its list of shown prompts
    // is shared by all tests, which is why init() empties it.
    ScriptedUserPrompt *m_pPrompt = nullptr;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstQslSettingsDlg::initTestCase()
{
    // The recorder is made first and deleted last, so it is there for the whole life of the
    // prompt.
    m_pRecorder = new kovatest::MessageRecorder;
    m_pPrompt = new ScriptedUserPrompt;
    // The program is needed to look into the logbook file from outside. A failure in
    // initTestCase() keeps QtTest from running any test, so a missing sqlite3 gives one clear
    // message instead of many wrong comparisons.
    QVERIFY2(QStandardPaths::findExecutable(QStringLiteral("sqlite3")).size() > 0, "sqlite3 is not installed");
}

void TstQslSettingsDlg::cleanupTestCase()
{
    delete m_pPrompt;
    delete m_pRecorder;
}

void TstQslSettingsDlg::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    // The settings path is switched before the database object and the page are made, so neither
    // is built while the path of the previous test still holds.
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
    m_pDb = std::make_unique<CDBQuorvel>();
    QVERIFY(m_pDb->openFile(dbPath()));
    // The browse tests count the entries and read the first one, so leftovers of another test
    // would shift both. The secrets removed below need the same care: they outlast m_pDir and
    // would otherwise be found by the next test.
    m_pPrompt->m_lEntries.clear();
    // The secret store's file lives in the home of the whole run.
    for (const char *pszEntry :
         {"QSLSettingsDlg/pwdEQSL", "QSLSettingsDlg/pwdLoTW", "ClubLogSettingsDlg/pwdClubLog", "LoTwSettings/pwdLoTW"})
        QVERIFY(SecretStore::instance().remove(SecretStore::instance().backend(), QLatin1String(pszEntry)));
}

// Runs after each test, so every test is also a check that no typed or stored password has leaked
// into a message.
void TstQslSettingsDlg::cleanup()
{
    // The logbook goes first, so that messages sent while it closes are still among those checked.
    m_pDb.reset();
    // No password, in any message of any category.
    for (const QString &stText : m_pRecorder->texts())
        for (const QString &stPassword : kPasswords)
            QVERIFY2(!stText.contains(stPassword), qPrintable(stText));
    // The check must come before the clearing, which leaves the next test an empty list.
    m_pRecorder->check();
    m_pRecorder->clear();
}

std::unique_ptr<CQSLSettingsDlg> TstQslSettingsDlg::makePage()
{
    // The page has no parent widget; the unique pointer is its owner, and it goes away at the end
    // of the caller's scope.
    auto p = std::make_unique<CQSLSettingsDlg>(nullptr, m_pDb.get(), m_pPrompt);
    p->show();
    // Clicks and key strokes are meant for a window that is really on the screen. QVERIFY cannot
    // be used here, because it expands to a return without a value and this function returns a
    // page; so a failure gives a warning.
    if (!QTest::qWaitForWindowExposed(p.get()))
        qWarning("the page was not exposed");
    return p;
}

QString TstQslSettingsDlg::stored(const char *pszSection, const QString &stKey)
{
    // The names are pasted into the SQL between single quotes without escaping, so they must not
    // contain a quote themselves.
    const QStringList rows = sqlite(QStringLiteral("select propertyvalue from tbl_settings where sectionName = '%1' "
                                                   "and propertyName = '%2'")
                                        .arg(QLatin1String(pszSection), stKey));
    // value(0) gives an empty string when the query found no row, where at(0) would be out of
    // range.
    return rows.value(0);
}

// Writes a row as it is, a password included, without passing it through the secret store. Tests
// call it before makePage(), because the page shows what was stored when it was opened.
void TstQslSettingsDlg::store(const char *pszSection, const QString &stKey, const QString &stValue)
{
    // setValue() is given only the key; the section comes from the open group. If the group cannot
    // be opened, QVERIFY returns before anything is written under another section.
    QVERIFY(m_pDb->beginGroup(QLatin1String(pszSection)));
    m_pDb->setValue(stKey, stValue);
    m_pDb->endGroup();
}

QStringList TstQslSettingsDlg::sqlite(const QString &stSql)
{
    // Works on the file's path and not on m_pDb, so a test sees what has reached the file, not
    // what the connection may still hold.
    return settingspage::sqlite(dbPath(), stSql);
}

// Covers the defaults: what a page shows over an empty logbook, and which of those defaults
// accept() then writes.
void TstQslSettingsDlg::nothingStoredShowsEverythingOff()
{
    auto pPage = makePage();
    QCOMPARE(pPage->windowTitle(), QStringLiteral("QSL settings"));
    QCOMPARE(pPage->objectName(), QStringLiteral("dlgQSLSetting"));
    QVERIFY(pPage->styleSheet().contains(QStringLiteral("background-color: #4f4f4f")));
    QVERIFY(pPage->styleSheet().contains(QStringLiteral("color: #b4cde5")));
    // Where the passwords are kept: no keyring here, so the sealed file.
    const QString stNote = child<QLabel>(pPage.get(), "lblSecretStore")->text();
    QCOMPARE(stNote, SecretStore::instance().storeDescription());
    QVERIFY2(stNote.contains(QStringLiteral("passphrase")), qPrintable(stNote));
    for (const char *pszBox : {"chkUseQSL", "chkUseClubLog", "chkUseLoTW"})
        QVERIFY2(!child<QAbstractButton>(pPage.get(), pszBox)->isChecked(), pszBox);
    for (const char *pszEdit :
         {"loginEQSL", "pwdEQSL", "loginClubLog", "pwdClubLog", "loginLoTW", "pwdLoTW", "locationLoTW"}) {
        QVERIFY2(child<QLineEdit>(pPage.get(), pszEdit)->text().isEmpty(), pszEdit);
        QVERIFY2(!child<QLineEdit>(pPage.get(), pszEdit)->isEnabled(), pszEdit);
    }
    // The hidden pwdLotW is in the list as well, since it too is filled with a password when one
    // is stored.
    for (const char *pszPwd : {"pwdEQSL", "pwdClubLog", "pwdLoTW", "pwdLotW"})
        QCOMPARE(child<QLineEdit>(pPage.get(), pszPwd)->echoMode(), QLineEdit::Password);
    // The default path is shown although nothing is stored and LoTW is off; accept() below then
    // writes it as a normal value.
    QCOMPARE(child<QLineEdit>(pPage.get(), "programLoTW")->text(), QStringLiteral("/usr/bin/tqsl"));
    QVERIFY(!child<QLineEdit>(pPage.get(), "programLoTW")->isEnabled());
    QVERIFY(child<QPushButton>(pPage.get(), "btnProgramLoTW")->maximumWidth() <= 24);
    // The older two-way choice is there but not shown.
    for (const char *pszHidden : {"rbtnEQsl", "rbtnHamQTH", "loginLotW", "pwdLotW", "lblEQslService"})
        QVERIFY2(child<QWidget>(pPage.get(), pszHidden)->isHidden(), pszHidden);
    // Without a stored type the hidden choice falls to eQSL, which accept() writes as "eqsl".
    QVERIFY(child<QAbstractButton>(pPage.get(), "rbtnEQsl")->isChecked());
    QCOMPARE(child<QLabel>(pPage.get(), "lblProgramLoTW")->text(), QStringLiteral("Patch TQSL"));

    // All three services are still off here, and the rows are written all the same.
    pPage->accept();
    QCOMPARE(stored(kEQsl, QStringLiteral("qslServiceType")), QStringLiteral("eqsl"));
    QCOMPARE(stored(kEQsl, QStringLiteral("bUseQSLService")), QStringLiteral("0"));
    QCOMPARE(stored(kLoTW, QStringLiteral("programLoTW")), QStringLiteral("/usr/bin/tqsl"));
    // The legacy pair is written only for a stored "lotw".
    QVERIFY(sqlite(QStringLiteral("select 1 from tbl_settings where sectionName = 'QSLSettingsDlg' and "
                                  "propertyName = 'loginLoTW'"))
                .isEmpty());
    // Opening and saving a page must not ask the user anything.
    QVERIFY(m_pPrompt->m_lEntries.isEmpty());
}

void TstQslSettingsDlg::eQslLoginIsUpperCase()
{
    auto pPage = makePage();
    // The login field is disabled until its service is ticked, and a disabled field takes no
    // typing.
    clickBox(pPage.get(), "chkUseQSL");
    QVERIFY(child<QLineEdit>(pPage.get(), "loginEQSL")->isEnabled());
    type(pPage.get(), "loginEQSL", QStringLiteral("dl1abc"));
    // Checked before accept(), so the change to upper case happens in the field while typing and
    // not only on saving. The LoTW login has no such rule: "dl1abc" stays in lower case there.
    QCOMPARE(child<QLineEdit>(pPage.get(), "loginEQSL")->text(), QStringLiteral("DL1ABC"));
    pPage->accept();
    QCOMPARE(stored(kEQsl, QStringLiteral("loginEQSL")), QStringLiteral("DL1ABC"));
    QCOMPARE(stored(kEQsl, QStringLiteral("bUseQSLService")), QStringLiteral("1"));
}

// Switching a service off must not lose its login. The values are typed while the fields are
// enabled, then the switch is taken back before saving.
void TstQslSettingsDlg::clubLogOffDisablesButStillWrites()
{
    auto pPage = makePage();
    auto *pUse = child<QAbstractButton>(pPage.get(), "chkUseClubLog");
    clickBox(pUse);
    type(pPage.get(), "loginClubLog", QStringLiteral("op@example.org"));
    type(pPage.get(), "pwdClubLog", kPasswords[1]);
    clickBox(pUse);
    QVERIFY(!child<QLineEdit>(pPage.get(), "loginClubLog")->isEnabled());
    QVERIFY(!child<QLineEdit>(pPage.get(), "pwdClubLog")->isEnabled());

    pPage->accept();
    QCOMPARE(stored(kClubLog, QStringLiteral("bUseClubLogService")), QStringLiteral("0"));
    QCOMPARE(stored(kClubLog, QStringLiteral("loginClubLog")), QStringLiteral("op@example.org"));
    // The logbook row holds only a marker; the password itself is looked up in the secret store
    // under section and key.
    QVERIFY(SecretStore::isMarker(stored(kClubLog, QStringLiteral("pwdClubLog"))));
    QString stSecret;
    QVERIFY(SecretStore::instance().read(QStringLiteral("ClubLogSettingsDlg/pwdClubLog"), stSecret));
    QCOMPARE(stSecret, kPasswords[1]);
}

void TstQslSettingsDlg::loTwControlsFollowTheirSwitch()
{
    auto pPage = makePage();
    auto *pUse = child<QAbstractButton>(pPage.get(), "chkUseLoTW");
    clickBox(pUse);
    for (const char *pszName : {"loginLoTW", "pwdLoTW", "locationLoTW", "btnProgramLoTW"})
        QVERIFY2(child<QWidget>(pPage.get(), pszName)->isEnabled(), pszName);
    // The path field stays disabled even with LoTW on, because the path is meant to change through
    // the browse button alone.
    QVERIFY(!child<QLineEdit>(pPage.get(), "programLoTW")->isEnabled());
    // Off is tested again after on, so that a page which only ever enables its controls would
    // fail.
    clickBox(pUse);
    for (const char *pszName : {"loginLoTW", "pwdLoTW", "locationLoTW", "btnProgramLoTW"})
        QVERIFY2(!child<QWidget>(pPage.get(), pszName)->isEnabled(), pszName);
}

void TstQslSettingsDlg::browseCancelledKeepsThePath()
{
    // The browse button works only with LoTW on, so the switch is stored before the page opens.
    store(kLoTW, QStringLiteral("bUseLoTwService"), QStringLiteral("1"));
    store(kLoTW, QStringLiteral("programLoTW"), QStringLiteral("/opt/trustedqsl/bin/tqsl"));
    auto pPage = makePage();
    auto *pPath = child<QLineEdit>(pPage.get(), "programLoTW");
    // A stored path is shown as stored, and cannot be typed into.
    QCOMPARE(pPath->text(), QStringLiteral("/opt/trustedqsl/bin/tqsl"));
    QTest::keyClicks(pPath, QStringLiteral("x"));
    QCOMPARE(pPath->text(), QStringLiteral("/opt/trustedqsl/bin/tqsl"));

    // Nothing was queued in m_qFiles, and the scripted prompt then behaves like a dialog the user
    // cancelled.
    QTest::mouseClick(child<QPushButton>(pPage.get(), "btnProgramLoTW"), Qt::LeftButton);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    const ScriptedUserPrompt::Entry entry = m_pPrompt->m_lEntries.at(0);
    QCOMPARE(entry.stKind, QStringLiteral("open"));
    QCOMPARE(entry.stTitle, QStringLiteral("Open TQSL"));
    // The dialog is offered the current path as its starting point.
    QCOMPARE(entry.stText, QStringLiteral("/opt/trustedqsl/bin/tqsl"));
    QVERIFY2(entry.stFilter.contains(QStringLiteral("(tqsl)")), qPrintable(entry.stFilter));
    QCOMPARE(pPath->text(), QStringLiteral("/opt/trustedqsl/bin/tqsl"));
    pPage->accept();
    QCOMPARE(stored(kLoTW, QStringLiteral("programLoTW")), QStringLiteral("/opt/trustedqsl/bin/tqsl"));
}

void TstQslSettingsDlg::browseChosenReplacesThePath()
{
    store(kLoTW, QStringLiteral("bUseLoTwService"), QStringLiteral("1"));
    auto pPage = makePage();
    // No such file is created; the page is expected to take the prompt's answer as it is.
    const QString stChosen = m_pDir->filePath(QStringLiteral("tqsl"));
    // The answer has to be queued before the click, because the prompt is shown and answered while
    // the click is being handled.
    m_pPrompt->m_qFiles.enqueue(stChosen);
    QTest::mouseClick(child<QPushButton>(pPage.get(), "btnProgramLoTW"), Qt::LeftButton);
    // Nothing was stored for the program, so the dialog starts from the default path.
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stText, QStringLiteral("/usr/bin/tqsl"));
    QCOMPARE(child<QLineEdit>(pPage.get(), "programLoTW")->text(), stChosen);
    pPage->accept();
    QCOMPARE(stored(kLoTW, QStringLiteral("programLoTW")), stChosen);
}

void TstQslSettingsDlg::theTwoLoTwLoginsAreIndependent()
{
    // Both sections have a key loginLoTW. The one in QSLSettingsDlg belongs to the hidden field
    // loginLotW, the one in LoTwSettings to the visible loginLoTW, and a value must not cross
    // over.
    store(kEQsl, QStringLiteral("loginLoTW"), QStringLiteral("OLDCALL"));
    store(kLoTW, QStringLiteral("bUseLoTwService"), QStringLiteral("1"));
    auto pPage = makePage();
    QCOMPARE(child<QLineEdit>(pPage.get(), "loginLotW")->text(), QStringLiteral("OLDCALL"));
    QVERIFY(child<QLineEdit>(pPage.get(), "loginLoTW")->text().isEmpty());
    type(pPage.get(), "loginLoTW", QStringLiteral("dl1abc"));
    pPage->accept();
    QCOMPARE(stored(kLoTW, QStringLiteral("loginLoTW")), QStringLiteral("dl1abc"));
    // The service type is not "lotw" here, so saving leaves the old row alone.
    QCOMPARE(stored(kEQsl, QStringLiteral("loginLoTW")), QStringLiteral("OLDCALL"));
}

void TstQslSettingsDlg::storedLotwKeepsItsTypeAndWritesTheEQslLogin()
{
    store(kEQsl, QStringLiteral("bUseQSLService"), QStringLiteral("1"));
    store(kEQsl, QStringLiteral("qslServiceType"), QStringLiteral("lotw"));
    store(kEQsl, QStringLiteral("loginLoTW"), QStringLiteral("LEGACY"));
    // Put into the row as clear text; the hidden field must show it, and saving must move it to
    // the secret store.
    store(kEQsl, QStringLiteral("pwdLoTW"), kPasswords[3]);
    auto pPage = makePage();
    QVERIFY(child<QAbstractButton>(pPage.get(), "rbtnHamQTH")->isChecked());
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdLotW")->text(), kPasswords[3]);
    // The visible eQSL login is usable although the hidden choice is LoTW.
    QVERIFY(child<QLineEdit>(pPage.get(), "loginEQSL")->isEnabled());
    type(pPage.get(), "loginEQSL", QStringLiteral("dk2xy"));
    type(pPage.get(), "pwdEQSL", kPasswords[0]);
    pPage->accept();

    // Typing an eQSL login does not turn the stored type into "eqsl": the hidden choice is carried
    // through unchanged.
    QCOMPARE(stored(kEQsl, QStringLiteral("qslServiceType")), QStringLiteral("lotw"));
    QCOMPARE(stored(kEQsl, QStringLiteral("loginEQSL")), QStringLiteral("DK2XY"));
    QVERIFY(SecretStore::isMarker(stored(kEQsl, QStringLiteral("pwdEQSL"))));
    QCOMPARE(stored(kEQsl, QStringLiteral("loginLoTW")), QStringLiteral("LEGACY"));
    // The legacy clear text went to the secret store as well.
    QVERIFY(SecretStore::isMarker(stored(kEQsl, QStringLiteral("pwdLoTW"))));
    QString stSecret;
    QVERIFY(SecretStore::instance().read(QStringLiteral("QSLSettingsDlg/pwdLoTW"), stSecret));
    QCOMPARE(stSecret, kPasswords[3]);
}

void TstQslSettingsDlg::passwordsAreStoredAsMarkersAndReadBack()
{
    {
        // The page lives in a block of its own so that it is gone before m_pDb is replaced further
        // down.
        auto pPage = makePage();
        clickBox(pPage.get(), "chkUseQSL");
        clickBox(pPage.get(), "chkUseClubLog");
        clickBox(pPage.get(), "chkUseLoTW");
        type(pPage.get(), "pwdEQSL", kPasswords[0]);
        type(pPage.get(), "pwdClubLog", kPasswords[1]);
        type(pPage.get(), "pwdLoTW", kPasswords[2]);
        pPage->accept();
    }
    const QStringList rows =
        sqlite(QStringLiteral("select propertyvalue from tbl_settings where propertyName like 'pwd%'"));
    // Three rows for the three typed passwords. The older pwdLoTW of QSLSettingsDlg would be a
    // fourth, but it is written only for a stored "lotw".
    QCOMPARE(rows.size(), 3);
    for (const QString &stRow : rows)
        QVERIFY2(SecretStore::isMarker(stRow), qPrintable(stRow));
    // Nothing of a password anywhere in the file.
    QFile file(dbPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched because SQLite can leave old content in unused parts of the file,
    // where no select would show it.
    const QByteArray baFile = file.readAll();
    for (const QString &stPassword : kPasswords)
        QVERIFY(!baFile.contains(stPassword.toUtf8()));

    // A restart: a new connection and a new page read every password back.
    m_pDb.reset(new CDBQuorvel);
    QVERIFY(m_pDb->openFile(dbPath()));
    auto pPage = makePage();
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdEQSL")->text(), kPasswords[0]);
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdClubLog")->text(), kPasswords[1]);
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdLoTW")->text(), kPasswords[2]);
    QCOMPARE(pPage->settings().pwdLoTW.stSecret, kPasswords[2]);
}

void TstQslSettingsDlg::clearTextPasswordIsReplacedByAMarker()
{
    // An older installation's row, written by another program.
    sqlite(QStringLiteral("insert into tbl_settings (sectionName, propertyName, propertyvalue) "
                          "values ('LoTwSettings', 'pwdLoTW', '%1')")
               .arg(kPasswords[3]));
    // The insert gives no rows back, so this comparison is what proves that it worked.
    QCOMPARE(stored(kLoTW, QStringLiteral("pwdLoTW")), kPasswords[3]);
    auto pPage = makePage();
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdLoTW")->text(), kPasswords[3]);
    // LoTW is off and the field was not touched, and still saving turns the clear text into a
    // marker.
    pPage->accept();
    QVERIFY(SecretStore::isMarker(stored(kLoTW, QStringLiteral("pwdLoTW"))));
    QString stSecret;
    QVERIFY(SecretStore::instance().read(QStringLiteral("LoTwSettings/pwdLoTW"), stSecret));
    QCOMPARE(stSecret, kPasswords[3]);
}

void TstQslSettingsDlg::untouchedPasswordKeepsTheStoredSecret()
{
    {
        auto pPage = makePage();
        clickBox(pPage.get(), "chkUseQSL");
        type(pPage.get(), "pwdEQSL", kPasswords[0]);
        pPage->accept();
    }
    const QString stMarker = stored(kEQsl, QStringLiteral("pwdEQSL"));
    auto pPage = makePage();
    QCOMPARE(child<QLineEdit>(pPage.get(), "pwdEQSL")->text(), kPasswords[0]);
    // The secret changes behind the open page (another page, a client).
    QVERIFY(SecretStore::instance().write(QStringLiteral("QSLSettingsDlg/pwdEQSL"), kPasswords[4]));
    type(pPage.get(), "loginEQSL", QStringLiteral("dl1abc"));
    pPage->accept();
    // An unchanged marker alone proves little, since writing the secret again would give the same
    // one. The secret read below decides: a rewrite would have put back the first password, but
    // the one changed behind the page must remain.
    QCOMPARE(stored(kEQsl, QStringLiteral("pwdEQSL")), stMarker);
    QString stSecret;
    QVERIFY(SecretStore::instance().read(QStringLiteral("QSLSettingsDlg/pwdEQSL"), stSecret));
    QCOMPARE(stSecret, kPasswords[4]);
}

void TstQslSettingsDlg::unreadableSecretGivesAnEmptyFieldAndIsKept()
{
    // A marker of the keyring, which this test's session does not have.
    const QString stForeign = SecretStore::markerFor(SecretStore::Backend::Keyring);
    store(kClubLog, QStringLiteral("pwdClubLog"), stForeign);
    // Drops what was recorded so far, so that the single warning expected below comes from opening
    // the page.
    m_pRecorder->clear();
    auto pPage = makePage();
    QVERIFY(child<QLineEdit>(pPage.get(), "pwdClubLog")->text().isEmpty());
    const QStringList warnings = m_pRecorder->texts("kova.secrets");
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.at(0).contains(QStringLiteral("pwdClubLog")), qPrintable(warnings.at(0)));
    // The field is empty because the secret could not be read, not because the user removed it, so
    // saving must leave the marker of the other backend in place.
    pPage->accept();
    QCOMPARE(stored(kClubLog, QStringLiteral("pwdClubLog")), stForeign);

    // A typed password replaces it.
    clickBox(pPage.get(), "chkUseClubLog");
    type(pPage.get(), "pwdClubLog", kPasswords[1]);
    pPage->accept();
    // Compared with the exact marker of the backend in use; isMarker() would also accept the
    // keyring's marker that was there before.
    QCOMPARE(stored(kClubLog, QStringLiteral("pwdClubLog")), SecretStore::instance().marker());
}

void TstQslSettingsDlg::noSaveFlagWritesNothing()
{
    auto pPage = makePage();
    clickBox(pPage.get(), "chkUseQSL");
    type(pPage.get(), "pwdEQSL", kPasswords[0]);
    // The flag is static, so it is set back before the first check: a failing check returns at
    // once and would leave saving disabled for whatever runs next.
    Settings::setSavingDisabled(true);
    pPage->accept();
    Settings::setSavingDisabled(false);
    QVERIFY(sqlite(QStringLiteral("select 1 from tbl_settings where sectionName in "
                                  "('QSLSettingsDlg', 'ClubLogSettingsDlg', 'LoTwSettings')"))
                .isEmpty());
    QString stSecret;
    // init() removed this entry, so a failing read means that accept() did not write to the secret
    // store either.
    QVERIFY(!SecretStore::instance().read(QStringLiteral("QSLSettingsDlg/pwdEQSL"), stSecret));
}

// Gives the test a full QApplication, which the page needs as a widget. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstQslSettingsDlg)
#include "tst_qslsettingsdlg.moc"

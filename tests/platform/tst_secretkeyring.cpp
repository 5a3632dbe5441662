// The secret store's keyring backend against a real keyring: a private
// session bus and gnome-keyring-daemon started in the test's own temporary
// home, never the user's. Skipped, with the reason, when neither can start.
#include "cluster/clustersettings.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "platform/secretstore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The ampersand and the accented letter show whether the text survives the way through the keyring
// unchanged; the ASCII start "s3cr" is what the logbook dump is searched for.
const QString kSecret = QStringLiteral("s3cr&t é");
const QString kName = QStringLiteral("DxClusterSettingsDlg/telNetPWD_0");
// Keeps this test's direct entries apart from those of the settings record, which are found under
// the service "Kova4".
const QString kService = QStringLiteral("Kova4-test");

} // namespace

// Runs one bus and one keyring for all its tests. An empty m_stSkip means that both are up;
// otherwise it holds the reason, and each test looks at it before it touches the store.
class TestSecretKeyring : public QObject
{
    Q_OBJECT

private:
    QProcess m_bus;
    QProcess m_keyring;
    QString m_stSkip;

    // secret-tool's answer for the entry (QtKeychain's attributes: server =
    // service, user = entry name).
    QString lookUp(const QString &stName, int *piExit = nullptr, const QString &stService = kService)
    {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("lookup"), QStringLiteral("server"), stService, QStringLiteral("user"), stName});
        tool.waitForFinished(10000);
        if (piExit)
            *piExit = tool.exitCode();
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // Leaves m_stSkip empty only when the secrets service has answered on the private bus. The
    // order is fixed: bus, its address in the environment, keyring daemon, then the wait for the
    // service.
    void startKeyring()
    {
        for (const char *pszTool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(pszTool)).isEmpty()) {
                m_stSkip = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(pszTool));
                return;
            }
        }
        // With --nofork the daemon stays our child process, so stop() can end it; its address
        // comes on standard output, where it is read below.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000)) {
            m_stSkip = QStringLiteral("a private session bus does not start");
            return;
        }
        const QByteArray baAddress = m_bus.readLine().trimmed();
        // Set before the keyring daemon starts, which inherits it, and before the first
        // sessionBus() call, since Qt keeps the connection made then.
        qputenv("DBUS_SESSION_BUS_ADDRESS", baAddress);

        // The keyring is made in the test's XDG data folder, unlocked by the
        // password given on standard input.
        m_keyring.start(
            QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted()) {
            m_stSkip = QStringLiteral("gnome-keyring-daemon does not start");
            return;
        }
        m_keyring.write("test-keyring-password\n");
        // Closing the channel gives the daemon the end of its input, so it does not go on waiting
        // for more of the password.
        m_keyring.closeWriteChannel();

        QDBusConnection bus = QDBusConnection::sessionBus();
        QElapsedTimer timer;
        timer.start();
        // A started process has not yet registered its service, so the name is polled every 50 ms
        // for up to 15 seconds. isConnected() comes first, so that interface() is used on a live
        // connection only.
        while (bus.isConnected() && timer.elapsed() < 15000) {
            if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
                return;
            QTest::qWait(50);
        }
        m_stSkip = QStringLiteral("gnome-keyring-daemon offers no secrets service on the private bus");
    }

    // Asks the process to end and kills it only after 5 seconds without success. A process that
    // was never started, as in a skipped run, returns at once.
    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

private slots:
    void initTestCase()
    {
        // Never the user's bus or keyring: our home is run-isolated's.
        QVERIFY(QDir::homePath().startsWith(QDir::tempPath()) || qEnvironmentVariableIsSet("KOVA_TEST_HOME_OK"));
        startKeyring();
    }

    void cleanupTestCase()
    {
        // The keyring is a client of the bus and therefore goes first.
        stop(m_keyring);
        stop(m_bus);
    }

    void keyringHoldsTheSecret()
    {
        if (!m_stSkip.isEmpty())
            QSKIP(qPrintable(m_stSkip));
        SecretStore::Options options;
        options.stService = kService;
        options.stFileDir = QDir::current().absoluteFilePath(QStringLiteral("secrets"));
        // Nothing is queued here; the prompt is installed only to record any question, and the
        // last line of the test expects none.
        ScriptedUserPrompt prompt;
        SecretStore store(options);
        QCOMPARE(store.backend(), SecretStore::Backend::Keyring);
        QCOMPARE(store.marker(), QStringLiteral("@secret-store:keyring"));
        QCOMPARE(store.storeDescription(), QStringLiteral("Passwords are kept in the desktop keyring."));

        QString stStored;
        QString stError;
        QVERIFY2(store.storeSetting(kName, kSecret, stStored, &stError), qPrintable(stError));
        QCOMPARE(stStored, QStringLiteral("@secret-store:keyring"));
        // Asked through a separate program, so the secret is known to be in the keyring and not
        // just in this store's memory.
        QCOMPARE(lookUp(kName), kSecret);
        // Nothing went to the file backend.
        QVERIFY(!QDir(options.stFileDir).exists());

        // A second store has nothing in memory from the first, so what it reads comes from the
        // keyring.
        SecretStore again(options);
        const SecretStore::SStoredSecret read = again.readSetting(kName, stStored);
        QVERIFY(read.bReadable);
        QCOMPARE(read.stSecret, kSecret);

        // An emptied secret leaves the keyring.
        QVERIFY(again.storeSetting(kName, QString(), stStored, &stError));
        QVERIFY(stStored.isEmpty());
        int iExit = 0;
        QVERIFY(lookUp(kName, &iExit).isEmpty());
        // secret-tool ends with an error code when no entry matches, which tells a removed entry
        // from one with an empty secret.
        QVERIFY(iExit != 0);
        // With the keyring there, no passphrase is ever asked.
        QCOMPARE(prompt.m_lEntries.size(), 0);
    }

    // The cluster password through the settings record: the keyring holds
    // it, the logbook only the marker.
    void clusterPasswordIsOnlyAMarkerInTheLogbook()
    {
        if (!m_stSkip.isEmpty())
            QSKIP(qPrintable(m_stSkip));
        ScriptedUserPrompt prompt;
        const QString stDb = QDir::current().absoluteFilePath(QStringLiteral("quorvel.db3"));
        {
            // The database object ends with this block, before sqlite3 opens the same file.
            CDBQuorvel db;
            QVERIFY(db.openFile(stDb));
            SDxClusterSettings settings;
            settings.stTelnetPassword = kSecret;
            QVERIFY(settings.writeTable(db));
        }
        QCOMPARE(lookUp(SDxClusterSettings::passwordEntryName(), nullptr, QStringLiteral("Kova4")), kSecret);
        QProcess sqlite;
        // The dump shows the table as stored, without going through the program's own reading,
        // which would put the password back in place of the marker.
        sqlite.start(QStringLiteral("sqlite3"), {stDb, QStringLiteral(".dump tbl_settings")});
        QVERIFY(sqlite.waitForFinished());
        const QByteArray baDump = sqlite.readAllStandardOutput();
        QVERIFY(baDump.contains("@secret-store:keyring"));
        QVERIFY(!baDump.contains("s3cr"));
        CDBQuorvel db;
        QVERIFY(db.openFile(stDb));
        // Starts as a fresh record, so the password can only have come by way of the marker and
        // the keyring.
        SDxClusterSettings read;
        read.readTable(db, QString());
        QCOMPARE(read.stTelnetPassword, kSecret);
    }
};

QTEST_GUILESS_MAIN(TestSecretKeyring)
#include "tst_secretkeyring.moc"

// The secret store's file backend, with no session bus: folder and file
// modes, a restart, the secret found nowhere in clear, the refusals of an
// unsafe key file, tampered entries and clear-text values of older versions.
#include "platform/secretstore.h"

#include "../common/messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSecret = QStringLiteral("s3cr&t é");
const QString kName = QStringLiteral("DxClusterSettingsDlg/telNetPWD_0");

SecretStore::Options fileOptions(const QString &stDir)
{
    SecretStore::Options options;
    options.stFileDir = stDir;
    options.bUseKeyring = false;
    return options;
}

QString statMode(const QString &stPath)
{
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), stPath});
    stat.waitForFinished();
    return QString::fromLatin1(stat.readAllStandardOutput()).trimmed();
}

QByteArray fileBytes(const QString &stPath)
{
    QFile file(stPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &stPath, const QByteArray &ba)
{
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ba);
}

} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

private:
    QString m_stDir;
    kovatest::MessageRecorder *m_pRecorder = nullptr;

    QString entriesPath() const { return m_stDir + QStringLiteral("/secrets.json"); }
    QString keyPath() const { return m_stDir + QStringLiteral("/secret.key"); }

private slots:
    void initTestCase()
    {
        // No test may reach a real keyring: there is no session bus here.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        m_pRecorder = new kovatest::MessageRecorder;
    }
    void cleanupTestCase() { delete m_pRecorder; }
    void init()
    {
        m_stDir = QDir::current().absoluteFilePath(QStringLiteral("home/secrets"));
        QDir(m_stDir).removeRecursively();
    }
    void cleanup() { m_pRecorder->check(); }

    void withoutBusTheFileBackendIsChosen()
    {
        SecretStore::Options options;
        options.stFileDir = m_stDir;
        SecretStore store(options);
        QCOMPARE(store.backend(), SecretStore::Backend::File);
        QCOMPARE(store.marker(), QStringLiteral("@secret-store:file"));
        SecretStore::Backend eBackend = SecretStore::Backend::Keyring;
        QVERIFY(SecretStore::isMarker(store.marker(), &eBackend));
        QCOMPARE(eBackend, SecretStore::Backend::File);
        QVERIFY(!SecretStore::isMarker(kSecret));
    }

    void writtenSecretSurvivesRestartAndIsNowhereInClear()
    {
        {
            SecretStore store(fileOptions(m_stDir));
            QString stError;
            QVERIFY2(store.write(kName, kSecret, &stError), qPrintable(stError));
            QVERIFY(store.write(QStringLiteral("other"), QStringLiteral("second one"), &stError));
        }
        QCOMPARE(statMode(m_stDir), QStringLiteral("700"));
        QCOMPARE(statMode(keyPath()), QStringLiteral("600"));
        QCOMPARE(statMode(entriesPath()), QStringLiteral("600"));

        SecretStore restarted(fileOptions(m_stDir));
        QString stRead;
        QVERIFY(restarted.read(kName, stRead));
        QCOMPARE(stRead, kSecret);
        QVERIFY(restarted.read(QStringLiteral("other"), stRead));
        QCOMPARE(stRead, QStringLiteral("second one"));

        // The whole test home (run-isolated's scratch folder, our working
        // folder) holds the secret nowhere, in any encoding grep sees.
        for (const QString &stNeedle : {kSecret, QStringLiteral("s3cr&t")}) {
            QProcess grep;
            grep.start(QStringLiteral("grep"), {QStringLiteral("-r"), QStringLiteral("-a"), QStringLiteral("-F"),
                                                QStringLiteral("-l"), stNeedle, QDir::currentPath()});
            QVERIFY(grep.waitForFinished());
            QCOMPARE(grep.exitCode(), 1); // 1: found nowhere
        }
    }

    void eachWriteUsesAFreshNonce()
    {
        SecretStore store(fileOptions(m_stDir));
        QVERIFY(store.write(kName, kSecret));
        const QByteArray baFirst = fileBytes(entriesPath());
        QVERIFY(store.write(kName, kSecret));
        QVERIFY(fileBytes(entriesPath()) != baFirst);
    }

    void missingEntryAndRemoval()
    {
        SecretStore store(fileOptions(m_stDir));
        QString stRead = QStringLiteral("stale");
        QString stError;
        QVERIFY(!store.read(kName, stRead, &stError));
        QVERIFY(stRead.isEmpty());
        QVERIFY(stError.contains(kName));
        QVERIFY(store.write(kName, kSecret));
        QVERIFY(store.remove(SecretStore::Backend::File, kName));
        QVERIFY(!store.read(kName, stRead));
        QVERIFY(store.remove(SecretStore::Backend::File, kName));
    }

    void unsafeKeyFileIsRefused_data()
    {
        QTest::addColumn<bool>("bOtherOwner");
        QTest::newRow("mode 0644") << false;
        QTest::newRow("another owner") << true;
    }
    void unsafeKeyFileIsRefused()
    {
        QFETCH(bool, bOtherOwner);
        SecretStore store(fileOptions(m_stDir));
        QVERIFY(store.write(kName, kSecret));
        const QByteArray baKey = QFile::encodeName(keyPath());
        QString stExpected;
        if (bOtherOwner) {
            if (::geteuid() != 0)
                QSKIP("giving the key file to another owner needs root");
            QCOMPARE(::chown(baKey.constData(), 65534, 65534), 0);
            stExpected = QStringLiteral("belongs to another user");
        } else {
            QCOMPARE(::chmod(baKey.constData(), 0644), 0);
            stExpected = QStringLiteral("may be read by others (mode 644");
        }
        const QByteArray baEntries = fileBytes(entriesPath());

        QString stRead;
        QString stError;
        QVERIFY(!store.read(kName, stRead, &stError));
        QVERIFY2(stError.contains(stExpected), qPrintable(stError));
        QVERIFY(stError.contains(keyPath()));
        QVERIFY(stRead.isEmpty());
        QVERIFY(!store.write(kName, QStringLiteral("new"), &stError));
        QVERIFY2(stError.contains(stExpected), qPrintable(stError));
        // The encrypted file is kept as it was.
        QCOMPARE(fileBytes(entriesPath()), baEntries);
    }

    void tamperedEntriesDoNotOpen_data()
    {
        QTest::addColumn<bool>("bSwapName");
        QTest::newRow("one flipped byte") << false;
        QTest::newRow("entry under another name") << true;
    }
    void tamperedEntriesDoNotOpen()
    {
        QFETCH(bool, bSwapName);
        SecretStore store(fileOptions(m_stDir));
        const QString stOther = QStringLiteral("QslSettings/password");
        QVERIFY(store.write(kName, kSecret));
        QVERIFY(store.write(stOther, QStringLiteral("other")));
        QJsonObject entries = QJsonDocument::fromJson(fileBytes(entriesPath())).object();
        if (bSwapName) {
            entries.insert(stOther, entries.value(kName));
        } else {
            QByteArray baSealed = QByteArray::fromBase64(entries.value(stOther).toString().toLatin1());
            baSealed[baSealed.size() - 3] = char(baSealed.at(baSealed.size() - 3) ^ 0x01);
            entries.insert(stOther, QString::fromLatin1(baSealed.toBase64()));
        }
        writeBytes(entriesPath(), QJsonDocument(entries).toJson());

        QString stRead;
        QString stError;
        QVERIFY(!store.read(stOther, stRead, &stError));
        QVERIFY2(stError.contains(QStringLiteral("does not open")), qPrintable(stError));
        QVERIFY(stRead.isEmpty());
        // The untouched entry still opens.
        QVERIFY(store.read(kName, stRead));
        QCOMPARE(stRead, kSecret);
    }

    void settingsValues_data()
    {
        QTest::addColumn<QString>("stStored");
        QTest::addColumn<QString>("stSecret");
        QTest::addColumn<bool>("bClearText");
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("clear text of an older version") << kSecret << kSecret << true;
    }
    void settingsValues()
    {
        QFETCH(QString, stStored);
        QFETCH(QString, stSecret);
        QFETCH(bool, bClearText);
        SecretStore store(fileOptions(m_stDir));
        const SecretStore::SStoredSecret read = store.readSetting(kName, stStored);
        QCOMPARE(read.stSecret, stSecret);
        QCOMPARE(read.bClearText, bClearText);
        QVERIFY(read.bReadable);
    }

    void clearTextIsMigratedToAMarker()
    {
        SecretStore store(fileOptions(m_stDir));
        const SecretStore::SStoredSecret old = store.readSetting(kName, kSecret);
        QString stStored;
        QVERIFY(store.storeSetting(kName, old.stSecret, stStored));
        QCOMPARE(stStored, QStringLiteral("@secret-store:file"));
        const SecretStore::SStoredSecret again = store.readSetting(kName, stStored);
        QCOMPARE(again.stSecret, kSecret);
        QVERIFY(!again.bClearText);
        // An emptied field removes the entry and stores nothing.
        QVERIFY(store.storeSetting(kName, QString(), stStored));
        QVERIFY(stStored.isEmpty());
        QString stRead;
        QVERIFY(!store.read(kName, stRead));
    }

    void unreadableMarkerWarnsOnceWithTheNameOnly()
    {
        SecretStore store(fileOptions(m_stDir));
        QString stStored;
        QVERIFY(store.storeSetting(kName, kSecret, stStored));
        QFile::remove(keyPath());
        m_pRecorder->allow(QStringLiteral("cannot be read"));
        const SecretStore::SStoredSecret read = store.readSetting(kName, stStored);
        QVERIFY(!read.bReadable);
        QVERIFY(read.stSecret.isEmpty());
        const QStringList lWarnings = m_pRecorder->texts();
        QCOMPARE(lWarnings.filter(QStringLiteral("cannot be read")).size(), 1);
        QVERIFY(lWarnings.filter(QStringLiteral("cannot be read")).first().contains(kName));
        QVERIFY(!lWarnings.join(QLatin1Char('\n')).contains(QStringLiteral("s3cr")));
        // A keyring marker without a bus is unreadable too, not a crash.
        const SecretStore::SStoredSecret viaKeyring =
            store.readSetting(kName, SecretStore::markerFor(SecretStore::Backend::Keyring));
        QVERIFY(!viaKeyring.bReadable);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"

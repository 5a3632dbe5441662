// The secret store's file backend, with no session bus: the key derived
// from the operator's passphrase and never on disk, asked once per session;
// the session-only secrets of an operator who declines; a damaged file told
// and kept; an older store with its key file beside it sealed anew; folder
// and file modes, tampered entries and clear-text values of older versions.
#include "platform/scriptedprompt.h"
#include "platform/secretstore.h"

#include "../common/messagerecorder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Contains a two-byte UTF-8 letter; searches in messages use its ASCII start "s3cr", which reads
// the same in any encoding likely there.
const QString kSecret = QStringLiteral("s3cr&t é");
// This name sorts before kOtherName. QJsonObject gives its keys sorted, so the key lists compared
// below have this one first.
const QString kName = QStringLiteral("DxClusterSettingsDlg/telNetPWD_0");
const QString kOtherName = QStringLiteral("QSLSettingsDlg/pwdEQSL");
const QString kPassphrase = QStringLiteral("correct horse battery");

// The least derivation cost libsodium takes: the tests' files open at once.
SecretStore::Options fileOptions(const QString &stDir)
{
    // The keyring is switched off, so these tests meet the file backend whatever the machine
    // offers. The two cost values are compared again with what the file records.
    SecretStore::Options options;
    options.stFileDir = stDir;
    options.bUseKeyring = false;
    options.ullKdfOps = crypto_pwhash_OPSLIMIT_MIN;
    options.uKdfMemBytes = crypto_pwhash_MEMLIMIT_MIN;
    return options;
}

// Asks the stat program for the mode in octal, such as "700", so the result does not pass through
// Qt's own permission flags.
QString statMode(const QString &stPath)
{
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), stPath});
    stat.waitForFinished();
    return QString::fromLatin1(stat.readAllStandardOutput()).trimmed();
}

// A missing or unreadable file gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &stPath)
{
    QFile file(stPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY leaves the function with a bare return; a failure marks the test as
// failed, but the caller goes on running.
void writeBytes(const QString &stPath, const QByteArray &ba)
{
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ba);
}

// An entry as an older version sealed it, written independently of the
// store (detached tag): nonce, cipher text, tag; the name bound in.
QString sealed(const QByteArray &baKey, const QString &stName, const QString &stSecret)
{
    const QByteArray baPlain = stSecret.toUtf8();
    const QByteArray baAd = stName.toUtf8();
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    unsigned char tag[crypto_aead_xchacha20poly1305_ietf_ABYTES];
    // Both entries of an older store are sealed with one key, and a nonce must not repeat under
    // the same key, so each call draws a new one.
    randombytes_buf(nonce, sizeof nonce);
    // The cipher text is as long as the plain text; the tag is written apart from it and appended
    // below.
    QByteArray baCipher(baPlain.size(), '\0');
    unsigned long long ullTag = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
        reinterpret_cast<unsigned char *>(baCipher.data()), tag, &ullTag,
        reinterpret_cast<const unsigned char *>(baPlain.constData()), size_t(baPlain.size()),
        reinterpret_cast<const unsigned char *>(baAd.constData()), size_t(baAd.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char *>(baKey.constData()));
    // For kSecret, 9 bytes in UTF-8, this makes 24 bytes of nonce, 9 of cipher text and 16 of tag:
    // 49 bytes, or 68 characters in Base64.
    const QByteArray baOut = QByteArray(reinterpret_cast<const char *>(nonce), int(sizeof nonce)) + baCipher
                             + QByteArray(reinterpret_cast<const char *>(tag), int(ullTag));
    return QString::fromLatin1(baOut.toBase64());
}

// Tries one key on one entry. The decryption checks the tag over the cipher text and the name, so
// a wrong key, a changed byte or another name all give false.
bool opens(const unsigned char *pKey, const QString &stName, const QByteArray &baSealed)
{
    const int iHead = int(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    const int iTag = int(crypto_aead_xchacha20poly1305_ietf_ABYTES);
    // Anything shorter than nonce and tag together, 40 bytes, cannot be an entry, and the size of
    // baPlain would come out negative.
    if (baSealed.size() < iHead + iTag)
        return false;
    const QByteArray baAd = stName.toUtf8();
    QByteArray baPlain(baSealed.size() - iHead - iTag, '\0');
    unsigned long long ullLen = 0;
    const auto *pNonce = reinterpret_cast<const unsigned char *>(baSealed.constData());
    // This form of the call takes cipher text and tag as one piece: of a 49-byte entry the 25
    // bytes after the nonce, which open to 9.
    return crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(baPlain.data()), &ullLen,
                                                      nullptr, pNonce + iHead, size_t(baSealed.size() - iHead),
                                                      reinterpret_cast<const unsigned char *>(baAd.constData()),
                                                      size_t(baAd.size()), pNonce, pKey)
           == 0;
}

// Whether any 32 bytes, at any offset of any file below stRoot, open the
// entry: a key lying on disk beside what it seals.
bool keyOnDisk(const QString &stRoot, const QString &stName, const QByteArray &baSealed)
{
    const int iKey = int(crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    // Hidden files and subfolders are included, so a key under an unexpected name is found as
    // well.
    QDirIterator it(stRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray baFile = fileBytes(it.next());
        // Every offset is tried, not only the start: a file of 32 bytes gives one candidate, one
        // of 40 bytes gives nine, and a shorter one none.
        for (int i = 0; i + iKey <= baFile.size(); ++i)
            if (opens(reinterpret_cast<const unsigned char *>(baFile.constData()) + i, stName, baSealed))
                return true;
    }
    return false;
}

} // namespace

// Each test starts with an empty folder and a new scripted prompt, and plays several sessions by
// making several stores on the same folder. Answers and passphrases are queued before the call
// that asks for them; an empty queue means that the operator declines. The prompt's entries then
// tell what was asked, and how often.
class TestSecretStore : public QObject
{
    Q_OBJECT

private:
    QString m_stDir;
    // Lives from initTestCase() to cleanupTestCase(), while cleanup() looks through its messages
    // after each test.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // Made in init() and deleted in cleanup(). All stores of a test share it, so tests clear
    // m_lEntries between sessions where they count from zero again.
    ScriptedUserPrompt *m_pPrompt = nullptr;

    QString entriesPath() const { return m_stDir + QStringLiteral("/secrets.json"); }
    QString keyPath() const { return m_stDir + QStringLiteral("/secret.key"); }
    // Reads the present form, with the entries in an object of their own. A missing or damaged
    // file gives an empty object, and so does the older form, which has the names at the top
    // level.
    QJsonObject entries() const
    {
        return QJsonDocument::fromJson(fileBytes(entriesPath())).object().value(QStringLiteral("entries")).toObject();
    }
    // A store of the older form: a random key in secret.key, two entries.
    QByteArray writeOlderStore()
    {
        QDir().mkpath(m_stDir);
        // The key is returned as well as written, so that a test can try it on the entries sealed
        // later.
        QByteArray baKey(int(crypto_aead_xchacha20poly1305_ietf_KEYBYTES), '\0');
        randombytes_buf(baKey.data(), size_t(baKey.size()));
        writeBytes(keyPath(), baKey);
        ::chmod(QFile::encodeName(keyPath()).constData(), 0600);
        // The older form is flat: each name stands at the top level with its sealed text, and
        // nothing describes a key derivation.
        const QJsonObject flat {{kName, sealed(baKey, kName, kSecret)},
                                {kOtherName, sealed(baKey, kOtherName, QStringLiteral("second one"))}};
        writeBytes(entriesPath(), QJsonDocument(flat).toJson());
        return baKey;
    }
    // A sealed file of kPassphrase holding kName.
    void writeSealedStore()
    {
        // The store ends with this function and its opened key with it, so a store made afterwards
        // has to ask for the passphrase again.
        SecretStore store(fileOptions(m_stDir));
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        QVERIFY(store.write(kName, kSecret));
        QCOMPARE(store.fileState(), SecretStore::FileState::Unlocked);
        // Forgets the question asked here, so that the calling test counts only its own.
        m_pPrompt->m_lEntries.clear();
    }

private slots:
    void initTestCase()
    {
        // No test may reach a real keyring: there is no session bus here.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // libsodium has to be initialised before its random numbers are used. The call gives 0 the
        // first time, 1 if it was done already and -1 on failure.
        QVERIFY(sodium_init() >= 0);
        m_pRecorder = new kovatest::MessageRecorder;
    }
    void cleanupTestCase() { delete m_pRecorder; }
    void init()
    {
        m_stDir = QDir::current().absoluteFilePath(QStringLiteral("home/secrets"));
        // Two removals, since one test puts a plain file where the folder belongs; if it stopped
        // halfway, removing a folder would not clear that.
        QDir(m_stDir).removeRecursively();
        QFile::remove(m_stDir);
        m_pPrompt = new ScriptedUserPrompt;
    }
    void cleanup()
    {
        // No secret and no passphrase in any message.
        for (const QString &stText : m_pRecorder->texts()) {
            QVERIFY2(!stText.contains(QStringLiteral("s3cr")), qPrintable(stText));
            QVERIFY2(!stText.contains(kPassphrase), qPrintable(stText));
        }
        m_pRecorder->check();
        delete m_pPrompt;
        m_pPrompt = nullptr;
    }

    void withoutBusTheFileBackendIsChosen()
    {
        // Leaves bUseKeyring as it is by default, unlike fileOptions(): the file backend is chosen
        // here because no bus is there.
        SecretStore::Options options;
        options.stFileDir = m_stDir;
        SecretStore store(options);
        QCOMPARE(store.backend(), SecretStore::Backend::File);
        QCOMPARE(store.marker(), QStringLiteral("@secret-store:file"));
        // Starts with the other value, so that File afterwards shows that isMarker() has set it.
        SecretStore::Backend eBackend = SecretStore::Backend::Keyring;
        QVERIFY(SecretStore::isMarker(store.marker(), &eBackend));
        QCOMPARE(eBackend, SecretStore::Backend::File);
        QVERIFY(!SecretStore::isMarker(kSecret));
        QVERIFY(store.storeDescription().contains(QStringLiteral("passphrase")));
    }

    // The first secret asks for a new passphrase; the file keeps the salt
    // and the cost, never the key; the next session asks once to open it.
    void passphraseSealsTheFileAndIsAskedOncePerSession()
    {
        {
            SecretStore store(fileOptions(m_stDir));
            // One passphrase for two writes: the second has to work with the key already derived,
            // or it would find the queue empty.
            m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
            QString stError;
            QVERIFY2(store.write(kName, kSecret, &stError), qPrintable(stError));
            QVERIFY(store.write(kOtherName, QStringLiteral("second one"), &stError));
            QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
            QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("new passphrase"));
            QCOMPARE(store.storeDescription(),
                     QStringLiteral("Passwords are kept in a file sealed with your passphrase."));
        }
        QCOMPARE(statMode(m_stDir), QStringLiteral("700"));
        QCOMPARE(statMode(entriesPath()), QStringLiteral("600"));
        // Just the one file: no key file beside it, and no temporary file left from writing.
        QCOMPARE(QDir(m_stDir).entryList(QDir::Files), QStringList {QStringLiteral("secrets.json")});
        const QJsonObject root = QJsonDocument::fromJson(fileBytes(entriesPath())).object();
        const QJsonObject kdf = root.value(QStringLiteral("kdf")).toObject();
        QCOMPARE(kdf.value(QStringLiteral("algorithm")).toString(), QStringLiteral("argon2id13"));
        // The salt has to be in the file, because without it the same passphrase would not give
        // the same key in the next session.
        QCOMPARE(QByteArray::fromBase64(kdf.value(QStringLiteral("salt")).toString().toLatin1()).size(),
                 int(crypto_pwhash_SALTBYTES));
        // The costs are stored with the salt for the same reason: a file has to open with the
        // values it was made with, even if the options change later.
        QCOMPARE(kdf.value(QStringLiteral("opslimit")).toInt(), int(crypto_pwhash_OPSLIMIT_MIN));
        QCOMPARE(kdf.value(QStringLiteral("memlimit")).toInt(), int(crypto_pwhash_MEMLIMIT_MIN));
        QCOMPARE(entries().keys(), (QStringList {kName, kOtherName}));

        m_pPrompt->m_lEntries.clear();
        // A new store stands for the next start of the program. It asks with the kind
        // "passphrase", not "new passphrase", since the file exists, and one answer serves both
        // reads.
        SecretStore nextSession(fileOptions(m_stDir));
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        QString stRead;
        QVERIFY(nextSession.read(kName, stRead));
        QCOMPARE(stRead, kSecret);
        QVERIFY(nextSession.read(kOtherName, stRead));
        QCOMPARE(stRead, QStringLiteral("second one"));
        QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("passphrase"));

        // The whole test home holds the secret nowhere, in any encoding grep
        // sees.
        for (const QString &stNeedle : {kSecret, QStringLiteral("s3cr&t"), kPassphrase}) {
            // Options of grep: -r goes through subfolders, -a reads binary files as text, -F takes
            // the ampersand and all else literally, and -l names files only. An error ends with 2,
            // so a search that did not run fails the test too.
            QProcess grep;
            grep.start(QStringLiteral("grep"), {QStringLiteral("-r"), QStringLiteral("-a"), QStringLiteral("-F"),
                                                QStringLiteral("-l"), stNeedle, QDir::currentPath()});
            QVERIFY(grep.waitForFinished());
            QCOMPARE(grep.exitCode(), 1); // 1: found nowhere
        }
    }

    // Someone with a copy of the user's files only: no 32 bytes of any file
    // open an entry, and a store without the passphrase reads nothing.
    void filesAloneDoNotGiveThePasswordBack()
    {
        writeSealedStore();
        const QByteArray baSealed = QByteArray::fromBase64(entries().value(kName).toString().toLatin1());
        // An empty entry would make opens() return false for each key, and the search below would
        // pass without having tried anything.
        QVERIFY(!baSealed.isEmpty());
        QVERIFY(!keyOnDisk(QDir::currentPath(), kName, baSealed));

        // No passphrase is queued for this store, so it stays locked; the error has to say so, not
        // that the entry is missing.
        SecretStore thief(fileOptions(m_stDir));
        QString stRead;
        QString stError;
        QVERIFY(!thief.read(kName, stRead, &stError));
        QVERIFY(stRead.isEmpty());
        QVERIFY2(stError.contains(QStringLiteral("locked")), qPrintable(stError));
    }

    void wrongPassphraseIsAskedAgainThenLocked()
    {
        writeSealedStore();
        const QByteArray baBefore = fileBytes(entriesPath());
        SecretStore store(fileOptions(m_stDir));
        // Three tries are all the store gives. After the third it turns to SessionOnly and does
        // not ask again.
        for (int i = 0; i < 3; ++i)
            m_pPrompt->m_qPassphrases.enqueue(QStringLiteral("wrong passphrase %1").arg(i));
        QString stRead;
        QVERIFY(!store.read(kName, stRead));
        QCOMPARE(m_pPrompt->count(QStringLiteral("passphrase")), 3);
        // The first question is plain; from the second on the text begins by saying that the last
        // passphrase did not open the file.
        QVERIFY(!m_pPrompt->m_lEntries.at(0).stText.startsWith(QStringLiteral("That passphrase")));
        QVERIFY(m_pPrompt->m_lEntries.at(1).stText.startsWith(QStringLiteral("That passphrase does not open")));
        QCOMPARE(store.fileState(), SecretStore::FileState::SessionOnly);
        // Not asked again in this session; what is saved now stays in memory.
        QVERIFY(store.write(kName, QStringLiteral("new one")));
        QVERIFY(store.read(kName, stRead));
        QCOMPARE(stRead, QStringLiteral("new one"));
        QCOMPARE(m_pPrompt->m_lEntries.size(), 3);
        // The file must stay byte for byte as it was: it still holds the secrets of the right
        // passphrase, and a session that could not open it has no business writing there.
        QCOMPARE(fileBytes(entriesPath()), baBefore);
    }

    void declinedKeepsSecretsForTheSessionOnly()
    {
        // Nothing is queued, so the request for a new passphrase counts as declined.
        SecretStore store(fileOptions(m_stDir));
        QString stStored;
        QVERIFY(store.storeSetting(kName, kSecret, stStored));
        // The marker is the same as for a sealed file, although the secret is only in memory; the
        // next session finds the marker but no entry.
        QCOMPARE(stStored, QStringLiteral("@secret-store:file"));
        QVERIFY(store.write(kOtherName, QStringLiteral("second one")));
        QCOMPARE(m_pPrompt->m_lEntries.size(), 1); // asked once
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("new passphrase"));
        QCOMPARE(store.fileState(), SecretStore::FileState::SessionOnly);
        QVERIFY(store.storeDescription().contains(QStringLiteral("until the program ends")));
        const SecretStore::SStoredSecret read = store.readSetting(kName, stStored);
        QVERIFY(read.bReadable);
        QCOMPARE(read.stSecret, kSecret);
        // Nothing reached the disk.
        QVERIFY(!QFile::exists(entriesPath()));

        SecretStore nextSession(fileOptions(m_stDir));
        QString stRead;
        QVERIFY(!nextSession.read(kName, stRead));
        QCOMPARE(m_pPrompt->m_lEntries.size(), 1); // nothing to unlock: not asked
    }

    // A secrets folder that is a file: the new file cannot be made; told,
    // and the password is kept for the session.
    void unusableFolderIsTold()
    {
        // Only the parent folder is made, so that the path of the secrets folder itself can be
        // taken by a plain file.
        QDir().mkpath(QFileInfo(m_stDir).path());
        writeBytes(m_stDir, "not a folder");
        m_pRecorder->allow(QStringLiteral("is not a folder"));
        SecretStore store(fileOptions(m_stDir));
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        // The write succeeds although nothing can be saved: the secret is held in memory, and the
        // operator hears of it through the one warning.
        QVERIFY(store.write(kName, kSecret));
        QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
        QVERIFY2(m_pPrompt->m_lEntries.last().stText.startsWith(QStringLiteral("The passwords cannot be saved: ")),
                 qPrintable(m_pPrompt->m_lEntries.last().stText));
        QCOMPARE(store.fileState(), SecretStore::FileState::SessionOnly);
        QString stRead;
        QVERIFY(store.read(kName, stRead));
        QCOMPARE(stRead, kSecret);
        QCOMPARE(fileBytes(m_stDir), QByteArray("not a folder"));
        QFile::remove(m_stDir);
    }

    void damagedFileIsToldAndNotOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Not valid JSON, as after a write that broke off.
        QTest::newRow("cut short") << QByteArray("{\"format\": 2, \"kdf\": {\"algorithm\": \"argo");
        // Valid JSON, but naming a derivation that the store does not accept.
        QTest::newRow("not ours") << QByteArray("{\"format\": 2, \"kdf\": {\"algorithm\": \"scrypt\"}}");
        // Asks for 1e15 bytes, about 909 TiB, so the value has to be refused before a key is
        // derived with it.
        QTest::newRow("a cost of all the memory")
            << QByteArray("{\"format\": 2, \"kdf\": {\"algorithm\": \"argon2id13\", \"salt\": "
                          "\"AAAAAAAAAAAAAAAAAAAAAA==\", \"opslimit\": 3, \"memlimit\": 1e15}, \"check\": \"x\", "
                          "\"entries\": {}}");
    }
    void damagedFileIsToldAndNotOverwritten()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(m_stDir);
        writeBytes(entriesPath(), content);
        m_pRecorder->allow(QStringLiteral("cannot be opened"));
        {
            SecretStore store(fileOptions(m_stDir));
            QString stRead;
            QString stError;
            QVERIFY(!store.read(kName, stRead, &stError));
            QVERIFY2(stError.contains(QStringLiteral("cannot be opened")), qPrintable(stError));
            // The second read fails as well but brings no second warning; the store remembers that
            // it has told the operator.
            QVERIFY(!store.read(kOtherName, stRead));
            QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1); // told once
            QVERIFY(m_pPrompt->m_lEntries.at(0).stText.contains(entriesPath()));
            // Saving asks before anything is replaced: No keeps the file.
            QVERIFY(store.write(kName, kSecret));
            QCOMPARE(m_pPrompt->count(QStringLiteral("question")), 1);
            QCOMPARE(fileBytes(entriesPath()), content);
            QVERIFY(store.read(kName, stRead)); // this session
            QCOMPARE(stRead, kSecret);
        }
        m_pPrompt->m_lEntries.clear();
        // The same file in a new session, this time with Yes queued for the question and a
        // passphrase for the file that replaces it.
        SecretStore agreed(fileOptions(m_stDir));
        m_pPrompt->m_qAnswers.enqueue(true);
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        QVERIFY(agreed.write(kName, kSecret));
        QCOMPARE(m_pPrompt->count(QStringLiteral("new passphrase")), 1);
        // The damaged content is kept under another name, byte for byte, and the new file starts
        // with the one entry just written.
        QCOMPARE(fileBytes(m_stDir + QStringLiteral("/secrets.json.damaged")), content);
        QCOMPARE(entries().keys(), QStringList {kName});
    }

    // An older store keeps its key beside the entries. The first need asks
    // for a passphrase, seals the entries anew and removes the key file.
    void olderKeyFileStoreIsSealedAnew()
    {
        const QByteArray baOldKey = writeOlderStore();
        // Takes the entry from the top level, since entries() does not see the older form. The
        // search that follows has to find the key, which also shows that keyOnDisk() can find one
        // when the later tests expect none.
        const QByteArray baOld = QByteArray::fromBase64(
            QJsonDocument::fromJson(fileBytes(entriesPath())).object().value(kName).toString().toLatin1());
        // The fault: the files alone give the password back.
        QVERIFY(keyOnDisk(m_stDir, kName, baOld));
        {
            SecretStore store(fileOptions(m_stDir));
            m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
            QString stRead;
            // One read is enough to convert the whole store: the passphrase is asked for, both
            // entries are sealed anew and the key file goes.
            QVERIFY(store.read(kName, stRead));
            QCOMPARE(stRead, kSecret);
            QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
            QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("new passphrase"));
            QVERIFY(m_pPrompt->m_lEntries.at(0).stText.contains(QStringLiteral("old key file is removed")));
        }
        QVERIFY(!QFile::exists(keyPath()));
        // Both names are there although only the first was read, so nothing is lost together with
        // the old key.
        QCOMPARE(entries().keys(), (QStringList {kName, kOtherName}));
        const QByteArray baNew = QByteArray::fromBase64(entries().value(kName).toString().toLatin1());
        QVERIFY(!keyOnDisk(QDir::currentPath(), kName, baNew));
        // The old key must not open the new entry; otherwise a copy of secret.key made earlier
        // would still give the password.
        QVERIFY(!opens(reinterpret_cast<const unsigned char *>(baOldKey.constData()), kName, baNew));

        m_pPrompt->m_lEntries.clear();
        SecretStore nextSession(fileOptions(m_stDir));
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        QString stRead;
        // Reads the entry that the first session did not touch, to show that it was sealed with
        // the new key as well.
        QVERIFY(nextSession.read(kOtherName, stRead));
        QCOMPARE(stRead, QStringLiteral("second one"));
        QCOMPARE(m_pPrompt->count(QStringLiteral("passphrase")), 1);
    }

    void olderStoreDeclinedIsReadAsItWas()
    {
        writeOlderStore();
        const QByteArray baKey = fileBytes(keyPath());
        const QByteArray baEntries = fileBytes(entriesPath());
        SecretStore store(fileOptions(m_stDir));
        QString stRead;
        // No passphrase is queued, so the conversion is declined; the read still succeeds with the
        // key file, and the state stays Legacy.
        QVERIFY(store.read(kName, stRead));
        QCOMPARE(stRead, kSecret);
        QCOMPARE(store.fileState(), SecretStore::FileState::Legacy);
        QVERIFY(store.write(kName, QStringLiteral("changed in this session")));
        QVERIFY(store.read(kOtherName, stRead));
        QCOMPARE(stRead, QStringLiteral("second one"));
        QCOMPARE(m_pPrompt->m_lEntries.size(), 1); // asked once
        // The changed value lives in memory only: key file and entries both stay as they were, so
        // the conversion can be offered again in a later session.
        QCOMPARE(fileBytes(keyPath()), baKey);
        QCOMPARE(fileBytes(entriesPath()), baEntries);
    }

    void unsafeOlderKeyFileIsRefused_data()
    {
        QTest::addColumn<bool>("bOtherOwner");
        QTest::newRow("mode 0644") << false;
        QTest::newRow("another owner") << true;
    }
    void unsafeOlderKeyFileIsRefused()
    {
        QFETCH(bool, bOtherOwner);
        writeOlderStore();
        const QByteArray baKey = QFile::encodeName(keyPath());
        QString stExpected;
        if (bOtherOwner) {
            if (::geteuid() != 0)
                QSKIP("giving the key file to another owner needs root");
            QCOMPARE(::chown(baKey.constData(), 65534, 65534), 0);
            stExpected = QStringLiteral("belongs to another user");
        } else {
            // Undoes the mode 0600 that writeOlderStore() gave the file, so that only the mode is
            // wrong in this row.
            QCOMPARE(::chmod(baKey.constData(), 0644), 0);
            stExpected = QStringLiteral("may be read by others (mode 644");
        }
        const QByteArray baEntries = fileBytes(entriesPath());
        SecretStore store(fileOptions(m_stDir));
        QString stRead;
        QVERIFY(!store.read(kName, stRead));
        QVERIFY(stRead.isEmpty());
        // A single warning and no request for a new passphrase: a refused key file is not
        // converted, and its entries are not read.
        QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
        QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
        QVERIFY2(m_pPrompt->m_lEntries.at(0).stText.contains(stExpected),
                 qPrintable(m_pPrompt->m_lEntries.at(0).stText));
        QVERIFY(store.write(kName, QStringLiteral("new"))); // this session only
        // Neither the entries nor the key file may change, since the entries can be opened with
        // that key only.
        QCOMPARE(fileBytes(entriesPath()), baEntries);
        QVERIFY(QFile::exists(keyPath()));
    }

    void eachWriteUsesAFreshNonce()
    {
        writeSealedStore();
        SecretStore store(fileOptions(m_stDir));
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        QVERIFY(store.write(kName, kSecret));
        const QByteArray baFirst = fileBytes(entriesPath());
        // Writes the same name and secret with the same key. Under the same nonce that would seal
        // to the same text, so the test takes a changed file as the sign of a new one.
        QVERIFY(store.write(kName, kSecret));
        QVERIFY(fileBytes(entriesPath()) != baFirst);
    }

    void missingEntryAndRemoval()
    {
        SecretStore store(fileOptions(m_stDir));
        // Filled beforehand to show that a failed read empties the result and does not leave the
        // caller with an old value.
        QString stRead = QStringLiteral("stale");
        QString stError;
        QVERIFY(!store.read(kName, stRead, &stError));
        QVERIFY(stRead.isEmpty());
        QVERIFY(stError.contains(kName));
        QCOMPARE(m_pPrompt->m_lEntries.size(), 0); // nothing to open: not asked
        // Only the write needs a passphrase; the read above found no file and had nothing to open.
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        QVERIFY(store.write(kName, kSecret));
        QVERIFY(store.remove(SecretStore::Backend::File, kName));
        QVERIFY(!store.read(kName, stRead));
        QVERIFY(entries().isEmpty());
        // Removing an entry that is already gone succeeds too, so callers need not look for it
        // first.
        QVERIFY(store.remove(SecretStore::Backend::File, kName));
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
        writeSealedStore();
        {
            // Adds a second entry in a session of its own, so that one entry can be changed while
            // the other stays as a control.
            SecretStore store(fileOptions(m_stDir));
            m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
            QVERIFY(store.write(kOtherName, QStringLiteral("other")));
        }
        QJsonObject root = QJsonDocument::fromJson(fileBytes(entriesPath())).object();
        QJsonObject sealedEntries = root.value(QStringLiteral("entries")).toObject();
        if (bSwapName) {
            // The sealed text is copied whole and would open under its own name; only the name
            // bound into it no longer fits.
            sealedEntries.insert(kOtherName, sealedEntries.value(kName));
        } else {
            QByteArray baSealed = QByteArray::fromBase64(sealedEntries.value(kOtherName).toString().toLatin1());
            // Flips the lowest bit of one byte. Length and Base64 form stay right, so only the
            // authentication can notice the change.
            baSealed[baSealed.size() - 3] = char(baSealed.at(baSealed.size() - 3) ^ 0x01);
            sealedEntries.insert(kOtherName, QString::fromLatin1(baSealed.toBase64()));
        }
        // Puts the changed entries back and leaves the rest of the file alone, so the passphrase
        // still opens it and only the one entry fails.
        root.insert(QStringLiteral("entries"), sealedEntries);
        writeBytes(entriesPath(), QJsonDocument(root).toJson());

        SecretStore store(fileOptions(m_stDir));
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        QString stRead;
        QString stError;
        QVERIFY(!store.read(kOtherName, stRead, &stError));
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
        // An empty setting is no error: it is readable, has an empty secret and does not count as
        // clear text.
        QTest::newRow("empty") << QString() << QString() << false;
        // A value that is no marker is the secret itself. It comes back unchanged, with the flag
        // that tells the caller to store it anew.
        QTest::newRow("clear text of an older version") << kSecret << kSecret << true;
    }
    void settingsValues()
    {
        QFETCH(QString, stStored);
        QFETCH(QString, stSecret);
        QFETCH(bool, bClearText);
        // No passphrase is queued, because neither row should need the file opened.
        SecretStore store(fileOptions(m_stDir));
        const SecretStore::SStoredSecret read = store.readSetting(kName, stStored);
        QCOMPARE(read.stSecret, stSecret);
        QCOMPARE(read.bClearText, bClearText);
        QVERIFY(read.bReadable);
    }

    void clearTextIsMigratedToAMarker()
    {
        SecretStore store(fileOptions(m_stDir));
        m_pPrompt->m_qPassphrases.enqueue(kPassphrase);
        // The way a setting of an older version is converted: readSetting() gives the clear text,
        // storeSetting() seals it and returns the marker to be kept in its place.
        const SecretStore::SStoredSecret old = store.readSetting(kName, kSecret);
        QString stStored;
        QVERIFY(store.storeSetting(kName, old.stSecret, stStored));
        QCOMPARE(stStored, QStringLiteral("@secret-store:file"));
        QVERIFY(entries().contains(kName));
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
        writeSealedStore();
        // Takes the file away from under a marker that is still in the settings, as when only the
        // settings were copied to another machine.
        QFile::remove(entriesPath());
        SecretStore store(fileOptions(m_stDir));
        m_pRecorder->allow(QStringLiteral("cannot be read"));
        const SecretStore::SStoredSecret read = store.readSetting(kName, store.marker());
        QVERIFY(!read.bReadable);
        QVERIFY(read.stSecret.isEmpty());
        const QStringList lWarnings = m_pRecorder->texts();
        QCOMPARE(lWarnings.filter(QStringLiteral("cannot be read")).size(), 1);
        // The warning has to name the entry, so that the operator knows which password to enter
        // again; that it holds no secret is checked in cleanup().
        QVERIFY(lWarnings.filter(QStringLiteral("cannot be read")).first().contains(kName));
        // A keyring marker without a bus is unreadable too, not a crash.
        const SecretStore::SStoredSecret viaKeyring =
            store.readSetting(kName, SecretStore::markerFor(SecretStore::Backend::Keyring));
        QVERIFY(!viaKeyring.bReadable);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"

/*
 * Keeps secrets either in the desktop keyring over D-Bus or in a JSON file whose entries are
 * sealed one by one with a key derived from a passphrase. storeSetting hands back a marker naming
 * the backend, and readSetting follows it to the secret; write, read and remove pass on to a
 * keyring job or to the file methods. The file is read afresh for each operation, while m_key and
 * m_eFileState last for the session: unlock moves the state on from Locked, asking for the
 * passphrase when a secret is needed. Secrets saved without an unlocked file live in m_session
 * until the program ends.
 */
#include "platform/secretstore.h"

#include "platform/folders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QThread>

#include "platform/userprompt.h"

#include <qt5keychain/keychain.h>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSecretStore, "kova.secrets")

namespace {

const char kMarkerPrefix[] = "@secret-store:";
const char kKeyFileName[] = "secret.key";
const char kEntriesFileName[] = "secrets.json";
const char kDamagedFileName[] = "secrets.json.damaged";
// The check entry is the text below sealed under this name. unlock compares it after decryption,
// so changing either would make existing files reject their correct passphrase.
const char kCheckName[] = "@check";
const char kCheckText[] = "Kova4 saved passwords";
// Written into the file and compared on reading; it has to name the algorithm that deriveKey
// passes to crypto_pwhash.
const char kKdfAlgorithm[] = "argon2id13";
const char kSecretsService[] = "org.freedesktop.secrets";

void setSecretError(QString *pstError, const QString &stText)
{
    if (pstError)
        *pstError = stText;
}

bool sodiumReady()
{
    static const bool bReady = sodium_init() >= 0;
    return bReady;
}

QString posixError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder exists, is a real folder of this user and is 0700 (a folder of
// ours that is looser is tightened; one of another user is refused).
bool prepareSecretFolder(const QString &stDir, QString *pstError)
{
    const QByteArray baDir = QFile::encodeName(stDir);
    struct stat st
    {
    };
    // lstat does not follow a symbolic link, so a link in the folder's place is seen as a link and
    // fails the S_ISDIR test below, even when it points to a folder.
    if (::lstat(baDir.constData(), &st) != 0) {
        if (!QDir().mkpath(stDir)) {
            setSecretError(pstError, QStringLiteral("cannot create the secrets folder %1").arg(stDir));
            return false;
        }
        // mkpath leaves the mode to the umask, so the new folder is narrowed to 0700. The second
        // lstat fills st, which the tests below need.
        if (::chmod(baDir.constData(), 0700) != 0 || ::lstat(baDir.constData(), &st) != 0) {
            setSecretError(pstError,
                           QStringLiteral("cannot protect the secrets folder %1: %2").arg(stDir, posixError()));
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        setSecretError(pstError, QStringLiteral("the secrets folder %1 is not a folder").arg(stDir));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        setSecretError(pstError,
                       QStringLiteral("the secrets folder %1 belongs to another user; it is not used").arg(stDir));
        return false;
    }
    // 077 masks the bits of group and others: 0755 gives 055 and is tightened, 0700 gives 0 and
    // needs no chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(baDir.constData(), 0700) != 0) {
        setSecretError(pstError, QStringLiteral("cannot protect the secrets folder %1: %2").arg(stDir, posixError()));
        return false;
    }
    return true;
}

// Reads the key of an older store. A key file that is not a plain file of
// this user with mode 0600 or stricter is refused and left alone.
bool loadSecretKey(const QString &stDir, QByteArray &baKey, QString *pstError)
{
    const QString stPath = stDir + QLatin1Char('/') + QLatin1String(kKeyFileName);
    const QByteArray baPath = QFile::encodeName(stPath);
    // O_NOFOLLOW makes open fail if the file is a symbolic link. The tests below use fstat on the
    // open descriptor, so they judge the same file that is then read, even if the name is replaced
    // meanwhile.
    int fd = ::open(baPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setSecretError(pstError, QStringLiteral("cannot open the key file %1: %2").arg(stPath, posixError()));
        return false;
    }
    struct stat st
    {
    };
    QString stRefusal;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        stRefusal = QStringLiteral("the key file %1 is not a plain file; it is not used").arg(stPath);
    else if (st.st_uid != ::geteuid())
        stRefusal = QStringLiteral("the key file %1 belongs to another user; it is not used").arg(stPath);
    else if ((st.st_mode & 077) != 0)
        stRefusal = QStringLiteral("the key file %1 may be read by others (mode %2, needs 600); it is not used")
                        .arg(stPath)
                        .arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    if (stRefusal.isEmpty()) {
        baKey.resize(crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
        // The read asks for one byte more than the key, so a longer file gives a different count
        // and is refused just as a shorter one is: with a 32-byte key, a file of 40 bytes returns
        // 33. The extra byte fits because QByteArray keeps room for a terminator behind its data.
        const ssize_t n = ::read(fd, baKey.data(), size_t(baKey.size()) + 1);
        if (n != baKey.size())
            stRefusal = QStringLiteral("the key file %1 is damaged; it is not used").arg(stPath);
    }
    ::close(fd);
    // A refusal after the read has key bytes in the buffer; they are zeroed before the array is
    // released, and the caller gets an empty key.
    if (!stRefusal.isEmpty()) {
        sodium_memzero(baKey.data(), size_t(baKey.size()));
        baKey.clear();
        setSecretError(pstError, stRefusal);
        return false;
    }
    return true;
}

// Replaces the file at once: a 0600 temporary file renamed over it. No
// fsync: a crash loses at most the last write, never the whole file (rename
// replaces it whole), and a write stays well under a millisecond.
bool writeSecretFile(const QString &stDir, const QJsonObject &root, QString *pstError)
{
    const QString stPath = stDir + QLatin1Char('/') + QLatin1String(kEntriesFileName);
    // The temporary file lies in the same folder, so the rename stays inside one file system. A
    // leftover from an interrupted write is unlinked first, because O_EXCL refuses a name that
    // exists.
    const QByteArray baTemp = QFile::encodeName(stPath + QStringLiteral(".new"));
    ::unlink(baTemp.constData());
    const int fd = ::open(baTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        setSecretError(pstError, QStringLiteral("cannot write %1: %2").arg(stPath, posixError()));
        return false;
    }
    const QByteArray baText = QJsonDocument(root).toJson(QJsonDocument::Indented);
    const bool bWritten = ::write(fd, baText.constData(), size_t(baText.size())) == baText.size();
    ::close(fd);
    if (!bWritten || ::rename(baTemp.constData(), QFile::encodeName(stPath).constData()) != 0) {
        ::unlink(baTemp.constData());
        setSecretError(pstError, QStringLiteral("cannot write %1").arg(stPath));
        return false;
    }
    return true;
}

// One entry sealed with the key: nonce, then cipher text and tag, base64.
QString sealEntry(const QByteArray &baKey, const QString &stName, const QString &stSecret)
{
    QByteArray baPlain = stSecret.toUtf8();
    // The name goes in as additional data: it is authenticated but not encrypted, so sealed text
    // copied under another name does not open.
    const QByteArray baAd = stName.toUtf8();
    // Room for nonce, cipher text and tag: a secret of 3 UTF-8 bytes takes 24 + 3 + 16 = 43 bytes,
    // which is 60 characters in base64.
    QByteArray baSealed(int(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES) + baPlain.size()
                            + int(crypto_aead_xchacha20poly1305_ietf_ABYTES),
                        Qt::Uninitialized);
    auto *pNonce = reinterpret_cast<unsigned char *>(baSealed.data());
    // Each sealing draws a new nonce, since a nonce must not repeat under one key; sealing the
    // same secret twice therefore gives different text.
    randombytes_buf(pNonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long ullLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        pNonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &ullLen,
        reinterpret_cast<const unsigned char *>(baPlain.constData()), size_t(baPlain.size()),
        reinterpret_cast<const unsigned char *>(baAd.constData()), size_t(baAd.size()), nullptr, pNonce,
        reinterpret_cast<const unsigned char *>(baKey.constData()));
    sodium_memzero(baPlain.data(), size_t(baPlain.size()));
    return QString::fromLatin1(baSealed.toBase64());
}

// Opens a sealed entry; false when it does not open with this key and name.
bool openEntry(const QByteArray &baKey, const QString &stName, const QString &stSealed, QString &stSecret)
{
    const QByteArray baSealed = QByteArray::fromBase64(stSealed.toLatin1());
    const int iHead = int(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    const int iTag = int(crypto_aead_xchacha20poly1305_ietf_ABYTES);
    // Keeps the size computed below from going negative: 40 bytes is the least, an empty secret
    // with its nonce and tag. A key of the wrong length, such as the empty one left when no key
    // was loaded, also ends here.
    if (baKey.size() != int(crypto_aead_xchacha20poly1305_ietf_KEYBYTES) || baSealed.size() < iHead + iTag)
        return false;
    const QByteArray baAd = stName.toUtf8();
    QByteArray baPlain(baSealed.size() - iHead - iTag, Qt::Uninitialized);
    unsigned long long ullLen = 0;
    const auto *pNonce = reinterpret_cast<const unsigned char *>(baSealed.constData());
    const bool bOpened = crypto_aead_xchacha20poly1305_ietf_decrypt(
                             reinterpret_cast<unsigned char *>(baPlain.data()), &ullLen, nullptr, pNonce + iHead,
                             size_t(baSealed.size() - iHead), reinterpret_cast<const unsigned char *>(baAd.constData()),
                             size_t(baAd.size()), pNonce, reinterpret_cast<const unsigned char *>(baKey.constData()))
                         == 0;
    // stSecret is written only after the tag has been verified, so on failure the caller's value
    // is unchanged.
    if (bOpened)
        stSecret = QString::fromUtf8(baPlain.constData(), int(ullLen));
    sodium_memzero(baPlain.data(), size_t(baPlain.size()));
    return bOpened;
}

// The key of a passphrase with the file's salt and cost; empty when the
// derivation fails (out of memory).
QByteArray deriveKey(const QString &stPassphrase, const QByteArray &baSalt, unsigned long long ullOps, size_t uMem)
{
    // The same passphrase gives the same key only with the same salt and cost; that is why unlock
    // passes the values found in the file and createFile those it is about to write there.
    QByteArray baPassphrase = stPassphrase.toUtf8();
    QByteArray baKey(int(crypto_aead_xchacha20poly1305_ietf_KEYBYTES), Qt::Uninitialized);
    const int iResult =
        crypto_pwhash(reinterpret_cast<unsigned char *>(baKey.data()), size_t(baKey.size()), baPassphrase.constData(),
                      size_t(baPassphrase.size()), reinterpret_cast<const unsigned char *>(baSalt.constData()), ullOps,
                      uMem, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(baPassphrase.data(), size_t(baPassphrase.size()));
    if (iResult != 0) {
        sodium_memzero(baKey.data(), size_t(baKey.size()));
        return {};
    }
    return baKey;
}

// data() detaches a shared QByteArray, so the zeros reach the real bytes only if no other copy
// shares them. A key therefore needs a single owner by the time it is wiped; the array is empty
// afterwards.
void wipe(QByteArray &ba)
{
    if (!ba.isEmpty())
        sodium_memzero(ba.data(), size_t(ba.size()));
    ba.clear();
}

// Overwrites the older store's key with zeros, then removes it.
bool removeLegacyKey(const QString &stDir)
{
    const QByteArray baPath = QFile::encodeName(stDir + QLatin1Char('/') + QLatin1String(kKeyFileName));
    const int fd = ::open(baPath.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const QByteArray zeros(int(crypto_aead_xchacha20poly1305_ietf_KEYBYTES), '\0');
        const bool bWiped = ::write(fd, zeros.constData(), size_t(zeros.size())) == zeros.size();
        ::fsync(fd);
        ::close(fd);
        Q_UNUSED(bWiped)
    }
    // The result depends on the removal alone, and a file that is already gone counts as removed.
    // The overwriting has to come first, while the file can still be opened by its name.
    return ::unlink(baPath.constData()) == 0 || errno == ENOENT;
}

bool inGuiThread()
{
    const QCoreApplication *pApp = QCoreApplication::instance();
    return pApp && QThread::currentThread() == pApp->thread();
}

QString tr(const char *pszText)
{
    return QCoreApplication::translate("SecretStore", pszText);
}

// Runs a keyring job to its end in a local event loop.
bool runKeyringJob(QKeychain::Job &job, const QString &stName, QString *pstError)
{
    // The callers' jobs are local variables; auto deletion would free them a second time and leave
    // error() below reading a dead object.
    job.setAutoDelete(false);
    // Without a usable keyring the job fails rather than storing the secret unencrypted.
    job.setInsecureFallback(false);
    job.setKey(stName);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back while waiting, so no other action can be started in the middle of
    // this call; D-Bus replies still arrive.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError)
        return true;
    if (job.error() == QKeychain::EntryNotFound)
        setSecretError(pstError, QStringLiteral("no secret stored for %1").arg(stName));
    else
        setSecretError(pstError, QStringLiteral("the keyring refused %1: %2").arg(stName, job.errorString()));
    return false;
}

} // namespace

// The file as it lies on disk.
struct SecretStore::SFile
{
    enum Kind { Missing, Sealed, Legacy, Damaged } eKind = Missing;
    QJsonObject entries; // name -> sealed text
    QByteArray baSalt;
    unsigned long long ullOps = 0;
    size_t uMem = 0;
    QString stCheck;
    QString stProblem; // Damaged: why
    QJsonObject root; // Sealed, Legacy: the whole file as read
};

SecretStore::SFile SecretStore::readFile() const
{
    SFile result;
    const QString stPath = m_stFileDir + QLatin1Char('/') + QLatin1String(kEntriesFileName);
    const bool bKeyFile = QFile::exists(m_stFileDir + QLatin1Char('/') + QLatin1String(kKeyFileName));
    QFile file(stPath);
    if (!file.exists()) {
        result.eKind = bKeyFile ? SFile::Legacy : SFile::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.eKind = SFile::Damaged;
        result.stProblem = tr("it cannot be read (%1)").arg(file.errorString());
        return result;
    }
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Set ahead of the checks, so a return after a failed one reports Damaged; only a layout that
    // passes its checks changes the kind.
    result.eKind = SFile::Damaged;
    if (!doc.isObject()) {
        result.stProblem = tr("it is damaged (%1)").arg(parseError.errorString());
        return result;
    }
    const QJsonObject root = doc.object();
    result.root = root;
    // The older layout has no format member: its root object is the entry list itself, which is
    // why fileRemove takes the name out of a different object for each layout.
    if (!root.contains(QStringLiteral("format"))) {
        // An older store: a plain list of sealed entries.
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (!it.value().isString()) {
                result.stProblem = tr("it is damaged (an entry is not sealed text)");
                return result;
            }
        }
        result.eKind = SFile::Legacy;
        result.entries = root;
        return result;
    }
    const QJsonObject kdf = root.value(QStringLiteral("kdf")).toObject();
    result.baSalt = QByteArray::fromBase64(kdf.value(QStringLiteral("salt")).toString().toLatin1());
    const double dOps = kdf.value(QStringLiteral("opslimit")).toDouble();
    const double dMem = kdf.value(QStringLiteral("memlimit")).toDouble();
    result.stCheck = root.value(QStringLiteral("check")).toString();
    // A cost past these would make one derivation take minutes or all
    // the memory: such a file is not ours.
    const bool bCostSane = dOps >= double(crypto_pwhash_OPSLIMIT_MIN) && dOps <= 16.0
                           && dMem >= double(crypto_pwhash_MEMLIMIT_MIN) && dMem <= 4.0 * 1024 * 1024 * 1024;
    // The costs were range-checked as doubles, before the casts below: opslimit 3 with memlimit
    // 268435456 passes, while opslimit 17 does not, nor does a missing value, which reads as 0.
    if (root.value(QStringLiteral("format")).toInt() != 2
        || kdf.value(QStringLiteral("algorithm")).toString() != QLatin1String(kKdfAlgorithm)
        || result.baSalt.size() != int(crypto_pwhash_SALTBYTES) || !bCostSane || result.stCheck.isEmpty()
        || !root.value(QStringLiteral("entries")).isObject()) {
        result.stProblem = tr("it is damaged or of an unknown form");
        return result;
    }
    result.ullOps = static_cast<unsigned long long>(dOps);
    result.uMem = static_cast<size_t>(dMem);
    result.entries = root.value(QStringLiteral("entries")).toObject();
    result.eKind = SFile::Sealed;
    return result;
}

// Seals clear-text entries under a new passphrase, with a fresh salt and the cost from m_options.
// m_key and the state change only after the file has been written; on failure they stay as they
// were and unlock chooses the state. An existing entries file is replaced.
bool SecretStore::createFile(const QString &stPassphrase, const QJsonObject &plainEntries)
{
    QString stError;
    if (!prepareSecretFolder(m_stFileDir, &stError)) {
        qCWarning(lcSecretStore).noquote() << stError;
        UserPrompt::instance()->warning(
            tr("Saved passwords"),
            tr("The passwords cannot be saved: %1.\nThey are kept for this session only.").arg(stError));
        return false;
    }
    QByteArray baSalt(int(crypto_pwhash_SALTBYTES), Qt::Uninitialized);
    randombytes_buf(baSalt.data(), size_t(baSalt.size()));
    QByteArray baKey = deriveKey(stPassphrase, baSalt, m_options.ullKdfOps, m_options.uKdfMemBytes);
    if (baKey.isEmpty()) {
        qCWarning(lcSecretStore) << "the key of the passphrase cannot be derived (out of memory)";
        return false;
    }
    QJsonObject entries;
    for (auto it = plainEntries.begin(); it != plainEntries.end(); ++it)
        entries.insert(it.key(), sealEntry(baKey, it.key(), it.value().toString()));
    const QJsonObject kdf {{QStringLiteral("algorithm"), QLatin1String(kKdfAlgorithm)},
                           {QStringLiteral("salt"), QString::fromLatin1(baSalt.toBase64())},
                           {QStringLiteral("opslimit"), double(m_options.ullKdfOps)},
                           {QStringLiteral("memlimit"), double(m_options.uKdfMemBytes)}};
    const QJsonObject root {
        {QStringLiteral("format"), 2},
        {QStringLiteral("kdf"), kdf},
        {QStringLiteral("check"), sealEntry(baKey, QLatin1String(kCheckName), QLatin1String(kCheckText))},
        {QStringLiteral("entries"), entries}};
    if (!writeSecretFile(m_stFileDir, root, &stError)) {
        wipe(baKey);
        qCWarning(lcSecretStore).noquote() << stError;
        UserPrompt::instance()->warning(
            tr("Saved passwords"),
            tr("The passwords cannot be saved: %1.\nThey are kept for this session only.").arg(stError));
        return false;
    }
    wipe(m_key);
    // Both arrays share the key's bytes until the local one goes out of scope; after that m_key is
    // the sole owner, and a later wipe zeroes the real buffer instead of a detached copy.
    m_key = baKey;
    m_eFileState = FileState::Unlocked;
    return true;
}

// m_bToldDamaged limits the message to one per store object, however many secrets are looked up in
// the file.
void SecretStore::tellDamaged(const QString &stProblem)
{
    if (m_bToldDamaged)
        return;
    m_bToldDamaged = true;
    const QString stPath = m_stFileDir + QLatin1Char('/') + QLatin1String(kEntriesFileName);
    qCWarning(lcSecretStore).noquote() << "the secrets file" << stPath << "cannot be opened:" << stProblem;
    UserPrompt::instance()->warning(tr("Saved passwords"),
                                    tr("The file of saved passwords %1 cannot be opened: %2.\nNothing in it "
                                       "has been changed.")
                                        .arg(stPath, stProblem));
}

bool SecretStore::askToReplaceDamaged(const QString &stProblem)
{
    const QString stPath = m_stFileDir + QLatin1Char('/') + QLatin1String(kEntriesFileName);
    QString stKept = m_stFileDir + QLatin1Char('/') + QLatin1String(kDamagedFileName);
    // Finds a free name, so that damaged files set aside earlier are kept: secrets.json.damaged
    // first, then secrets.json.damaged2, secrets.json.damaged3 and so on.
    for (int i = 2; QFile::exists(stKept); ++i)
        stKept = m_stFileDir + QLatin1Char('/') + QLatin1String(kDamagedFileName) + QString::number(i);
    if (!UserPrompt::instance()->question(
            tr("Saved passwords"),
            tr("The file of saved passwords %1 cannot be opened: %2.\nStart a new file for the password you "
               "save now? The damaged file is kept as %3; what it holds is not read.\nNo keeps the password for "
               "this session only and leaves the file as it is.")
                .arg(stPath, stProblem, stKept)))
        return false;
    // QFile::rename does not overwrite an existing target. If it fails, the damaged file is still
    // under its own name, and false keeps unlock from going on to createFile, which would replace
    // it.
    if (!QFile::rename(stPath, stKept)) {
        qCWarning(lcSecretStore).noquote() << "the damaged secrets file cannot be moved aside to" << stKept;
        return false;
    }
    return true;
}

// Brings the file to Unlocked; true means that m_key can be used. A declined passphrase is
// remembered in m_eFileState, so later calls return at once instead of asking again. With
// bForWrite false, a missing or damaged file leaves the state Locked, so a later write can still
// offer to create a new one.
bool SecretStore::unlock(bool bForWrite)
{
    if (m_eFileState == FileState::Unlocked)
        return true;
    // The passphrase dialog runs an event loop, from which another read or write can arrive here;
    // m_bAsking turns it away instead of stacking a second dialog. Dialogs also need the GUI
    // thread, so a call from another thread gets false and the state stays Locked for a later try.
    if (m_eFileState != FileState::Locked || m_bAsking || !inGuiThread() || !sodiumReady())
        return false;
    SFile file = readFile();
    if (file.eKind == SFile::Damaged) {
        tellDamaged(file.stProblem);
        if (!bForWrite)
            return false;
        if (!askToReplaceDamaged(file.stProblem)) {
            m_eFileState = FileState::SessionOnly;
            return false;
        }
        file = SFile();
    }
    if (file.eKind == SFile::Missing && !bForWrite)
        return false;

    m_bAsking = true;
    bool bOk = false;
    if (file.eKind == SFile::Missing) {
        const QString stPassphrase = UserPrompt::instance()->getPassphrase(
            tr("Protect saved passwords"),
            tr("No desktop keyring is running, so the passwords of your online services are kept in an encrypted "
               "file. Choose a passphrase to seal it: it is asked once per session, when a password is first "
               "needed, and stored nowhere.\nCancel keeps passwords for this session only."),
            true);
        bOk = !stPassphrase.isEmpty() && createFile(stPassphrase, {});
    } else if (file.eKind == SFile::Legacy) {
        // The older store: its key is opened first, so that a refused key
        // file is told before anything is asked.
        QByteArray baOldKey;
        QString stError;
        // With no entries there is nothing to open, so an unusable key file does not stand in the
        // way of a new passphrase.
        if (!file.entries.isEmpty() && !loadSecretKey(m_stFileDir, baOldKey, &stError)) {
            UserPrompt::instance()->warning(tr("Saved passwords"),
                                            tr("The saved passwords cannot be read: %1.").arg(stError));
            m_eFileState = FileState::SessionOnly;
            m_bAsking = false;
            return false;
        }
        const QString stPassphrase = UserPrompt::instance()->getPassphrase(
            tr("Protect saved passwords"),
            tr("Your saved passwords are in a file whose key lies beside it, so anyone with a copy of your data "
               "folder can read them. Choose a passphrase to seal them anew; the old key file is removed then. "
               "The passphrase is asked once per session and stored nowhere.\nCancel leaves the files as they "
               "are for this session."),
            true);
        if (!stPassphrase.isEmpty()) {
            // Entries go from the old key to clear text in memory, and createFile seals them with
            // the new key. One that does not open is logged and left out, while the rest are
            // carried over.
            QJsonObject plain;
            for (auto it = file.entries.begin(); it != file.entries.end(); ++it) {
                QString stSecret;
                if (openEntry(baOldKey, it.key(), it.value().toString(), stSecret))
                    plain.insert(it.key(), stSecret);
                else
                    qCWarning(lcSecretStore).noquote()
                        << "the stored secret of" << it.key() << "does not open and is not carried over";
            }
            bOk = createFile(stPassphrase, plain);
            // Only once the new file is written does the old key go.
            if (bOk && !removeLegacyKey(m_stFileDir))
                qCWarning(lcSecretStore) << "the old key file cannot be removed:" << posixError();
        }
        wipe(baOldKey);
        // Legacy rather than SessionOnly: fileRead can then go on reading the old entries with the
        // key file, while fileWrite keeps new secrets in m_session.
        if (!bOk)
            m_eFileState = FileState::Legacy;
        m_bAsking = false;
        return bOk;
    } else {
        QString stHint;
        // Up to three tries; a cancelled prompt ends them early. The hint is empty on the first
        // round and stands before the question on later ones.
        for (int iTry = 0; iTry < 3 && !bOk; ++iTry) {
            const QString stPassphrase = UserPrompt::instance()->getPassphrase(
                tr("Saved passwords"),
                stHint
                    + tr("Enter the passphrase that seals your saved passwords (asked once per session).\nCancel "
                         "leaves them locked: passwords you save now are kept for this session only."),
                false);
            if (stPassphrase.isEmpty())
                break;
            QByteArray baKey = deriveKey(stPassphrase, file.baSalt, file.ullOps, file.uMem);
            QString stCheck;
            // A wrong passphrase still derives a key, but that key fails the tag of the check
            // entry. An empty key means that the derivation itself failed, and skips the test.
            if (!baKey.isEmpty() && openEntry(baKey, QLatin1String(kCheckName), file.stCheck, stCheck)
                && stCheck == QLatin1String(kCheckText)) {
                m_key = baKey;
                m_eFileState = FileState::Unlocked;
                bOk = true;
            } else {
                wipe(baKey);
                stHint = tr("That passphrase does not open the saved passwords.") + QStringLiteral("\n\n");
            }
        }
    }
    if (!bOk)
        m_eFileState = FileState::SessionOnly;
    m_bAsking = false;
    return bOk;
}

// True means that the secret can be read back in this session, not that it is on disk: without an
// unlocked file it goes to m_session. False is left for a failure of the library, the folder or
// the write.
bool SecretStore::fileWrite(const QString &stName, const QString &stSecret, QString *pstError)
{
    if (!sodiumReady()) {
        setSecretError(pstError, QStringLiteral("the encryption library cannot start"));
        return false;
    }
    if (unlock(true)) {
        SFile file = readFile();
        if (file.eKind == SFile::Sealed) {
            if (!prepareSecretFolder(m_stFileDir, pstError))
                return false;
            // The file was read again just above, so entries changed on disk since the last call
            // are kept. Only the entries member is replaced in root; salt, cost and check stay as
            // they are in the file.
            file.entries.insert(stName, sealEntry(m_key, stName, stSecret));
            QJsonObject root = file.root;
            root.insert(QStringLiteral("entries"), file.entries);
            if (!writeSecretFile(m_stFileDir, root, pstError))
                return false;
            // fileRead looks in m_session first, so an older session copy would hide the value
            // just written.
            m_session.remove(stName);
            return true;
        }
        // Changed under us since it was opened: told, and kept as it is.
        if (file.eKind == SFile::Damaged)
            tellDamaged(file.stProblem);
        m_eFileState = FileState::SessionOnly;
        wipe(m_key);
    }
    // Locked, declined or unusable: this session only.
    m_session.insert(stName, stSecret);
    return true;
}

// The order avoids needless prompts: session copies need no key, and since names stand in clear in
// the file, an unknown one is refused before unlock can ask for a passphrase.
bool SecretStore::fileRead(const QString &stName, QString &stSecret, QString *pstError)
{
    if (m_session.contains(stName)) {
        stSecret = m_session.value(stName);
        return true;
    }
    if (!sodiumReady()) {
        setSecretError(pstError, QStringLiteral("the encryption library cannot start"));
        return false;
    }
    SFile file = readFile();
    if (file.eKind == SFile::Damaged) {
        unlock(false); // tells the operator, once
        setSecretError(pstError, QStringLiteral("the secrets file cannot be opened: %1").arg(file.stProblem));
        return false;
    }
    if (!file.entries.contains(stName)) {
        setSecretError(pstError, QStringLiteral("no secret stored for %1").arg(stName));
        return false;
    }
    // Only the Locked state leads to the offer to reseal. Once it is accepted, the snapshot in
    // file is stale and is read again, now as Sealed; when it is declined, the state is Legacy and
    // the next block applies.
    if (file.eKind == SFile::Legacy && m_eFileState == FileState::Locked && unlock(false))
        file = readFile(); // sealed anew under the passphrase
    if (file.eKind == SFile::Legacy && m_eFileState == FileState::Legacy) {
        // Re-sealing declined: read as it was, with the key beside it.
        QByteArray baKey;
        if (!prepareSecretFolder(m_stFileDir, pstError) || !loadSecretKey(m_stFileDir, baKey, pstError))
            return false;
        const bool bOpened = openEntry(baKey, stName, file.entries.value(stName).toString(), stSecret);
        wipe(baKey);
        if (!bOpened)
            setSecretError(pstError,
                           QStringLiteral("the stored secret of %1 does not open (altered or foreign)").arg(stName));
        return bOpened;
    }
    if (file.eKind != SFile::Sealed || !unlock(false)) {
        setSecretError(pstError,
                       QStringLiteral("the saved passwords are locked: no passphrase was given in this session"));
        return false;
    }
    // An entry that was not carried over during resealing is absent here; its empty text is
    // shorter than nonce and tag together, so openEntry refuses it.
    if (!openEntry(m_key, stName, file.entries.value(stName).toString(), stSecret)) {
        stSecret.clear();
        setSecretError(pstError,
                       QStringLiteral("the stored secret of %1 does not open (altered or foreign)").arg(stName));
        return false;
    }
    return true;
}

bool SecretStore::fileRemove(const QString &stName, QString *pstError)
{
    m_session.remove(stName);
    // An emptied password leaves the file too (no key is needed for that);
    // a file that cannot be opened is left as it is.
    const SFile file = readFile();
    // True when there is nothing to remove, so clearing a password that was never saved succeeds.
    if ((file.eKind != SFile::Sealed && file.eKind != SFile::Legacy) || !file.entries.contains(stName))
        return true;
    QJsonObject root = file.root;
    if (file.eKind == SFile::Sealed) {
        QJsonObject entries = file.entries;
        entries.remove(stName);
        root.insert(QStringLiteral("entries"), entries);
    } else {
        root.remove(stName);
    }
    return prepareSecretFolder(m_stFileDir, pstError) && writeSecretFile(m_stFileDir, root, pstError);
}

QString SecretStore::entriesFileName()
{
    return QLatin1String(kEntriesFileName);
}

QString SecretStore::legacyKeyFileName()
{
    return QLatin1String(kKeyFileName);
}

QString SecretStore::damagedFileName()
{
    return QLatin1String(kDamagedFileName);
}

QString SecretStore::storeDescription() const
{
    if (m_eBackend == Backend::Keyring)
        return tr("Passwords are kept in the desktop keyring.");
    switch (m_eFileState) {
    case FileState::Unlocked:
        return tr("Passwords are kept in a file sealed with your passphrase.");
    case FileState::SessionOnly:
        return tr("No keyring and no passphrase: passwords you save now are kept until the program ends.");
    case FileState::Legacy:
        return tr("Passwords are kept in an older file with its key beside it: a passphrase is asked next session.");
    case FileState::Locked:
        break;
    }
    return tr("Passwords are kept in a file sealed with your passphrase (asked once per session).");
}

SecretStore::SecretStore() : SecretStore(Options()) {}

SecretStore::~SecretStore()
{
    wipe(m_key);
}

SecretStore::SecretStore(const Options &options) : m_options(options)
{
    m_stFileDir = options.stFileDir.isEmpty() ? userDataDir() + QStringLiteral("/secrets") : options.stFileDir;
    // Chosen once for the life of the object: a keyring that appears later is not used for new
    // secrets, though read and remove test for it again when asked for that backend.
    m_eBackend = options.bUseKeyring && keyringAvailable() ? Backend::Keyring : Backend::File;
    qCInfo(lcSecretStore) << "secrets go to the" << backendName(m_eBackend) << "backend";
}

SecretStore &SecretStore::instance()
{
    static SecretStore store;
    return store;
}

QString SecretStore::backendName(Backend eBackend)
{
    return eBackend == Backend::Keyring ? QStringLiteral("keyring") : QStringLiteral("file");
}

QString SecretStore::markerFor(Backend eBackend)
{
    return QLatin1String(kMarkerPrefix) + backendName(eBackend);
}

// Compares the whole text, so a value that merely begins with the prefix is no marker. The backend
// is handed out only on a match: @secret-store:file gives File.
bool SecretStore::isMarker(const QString &stValue, Backend *peBackend)
{
    for (Backend e : {Backend::Keyring, Backend::File}) {
        if (stValue == markerFor(e)) {
            if (peBackend)
                *peBackend = e;
            return true;
        }
    }
    return false;
}

bool SecretStore::keyringAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString stService = QLatin1String(kSecretsService);
    if (bus.interface()->isServiceRegistered(stService).value())
        return true;
    // A service that is installed but not yet running also counts, since the bus can start it on
    // the first request.
    return bus.interface()->activatableServiceNames().value().contains(stService);
}

bool SecretStore::write(const QString &stName, const QString &stSecret, QString *pstError)
{
    if (m_eBackend == Backend::File)
        return fileWrite(stName, stSecret, pstError);
    QKeychain::WritePasswordJob job(m_options.stService);
    job.setTextData(stSecret);
    return runKeyringJob(job, stName, pstError);
}

bool SecretStore::read(Backend eBackend, const QString &stName, QString &stSecret, QString *pstError)
{
    stSecret.clear();
    if (eBackend == Backend::File)
        return fileRead(stName, stSecret, pstError);
    if (!m_options.bUseKeyring || !keyringAvailable()) {
        setSecretError(pstError, QStringLiteral("no keyring on the session bus for %1").arg(stName));
        return false;
    }
    QKeychain::ReadPasswordJob job(m_options.stService);
    if (!runKeyringJob(job, stName, pstError))
        return false;
    stSecret = job.textData();
    return true;
}

bool SecretStore::remove(Backend eBackend, const QString &stName, QString *pstError)
{
    if (eBackend == Backend::File)
        return fileRemove(stName, pstError);
    if (!m_options.bUseKeyring || !keyringAvailable()) {
        setSecretError(pstError, QStringLiteral("no keyring on the session bus for %1").arg(stName));
        return false;
    }
    QKeychain::DeletePasswordJob job(m_options.stService);
    // The message goes to a local string first, because a missing entry counts as removed and must
    // not leave an error with the caller.
    QString stError;
    if (runKeyringJob(job, stName, &stError))
        return true;
    // Removing what is not there is done.
    if (job.error() == QKeychain::EntryNotFound)
        return true;
    setSecretError(pstError, stError);
    return false;
}

SecretStore::SStoredSecret SecretStore::readSetting(const QString &stName, const QString &stStored)
{
    SStoredSecret result;
    Backend eBackend = Backend::File;
    if (stStored.isEmpty())
        return result;
    // Text that is no marker is a password stored in clear; it is returned with bClearText set, so
    // the caller can tell it from one out of a backend. A marker decides the backend to read, even
    // where new secrets go to the other one.
    if (!isMarker(stStored, &eBackend)) {
        result.stSecret = stStored;
        result.bClearText = true;
        return result;
    }
    QString stError;
    if (!read(eBackend, stName, result.stSecret, &stError)) {
        result.bReadable = false;
        qCWarning(lcSecretStore).noquote() << "the secret of" << stName << "cannot be read:" << stError;
    }
    return result;
}

// stStored is what the caller keeps in place of the secret: the marker after a save, empty after a
// removal or a failure. An empty secret is taken as a removal, so no entry is written for it.
bool SecretStore::storeSetting(const QString &stName, const QString &stSecret, QString &stStored, QString *pstError)
{
    stStored.clear();
    if (stSecret.isEmpty())
        return remove(m_eBackend, stName, pstError);
    if (!write(stName, stSecret, pstError))
        return false;
    stStored = marker();
    return true;
}

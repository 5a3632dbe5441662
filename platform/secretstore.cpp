#include "platform/secretstore.h"

#include "platform/folders.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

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
    if (::lstat(baDir.constData(), &st) != 0) {
        if (!QDir().mkpath(stDir)) {
            setSecretError(pstError, QStringLiteral("cannot create the secrets folder %1").arg(stDir));
            return false;
        }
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
    if ((st.st_mode & 077) != 0 && ::chmod(baDir.constData(), 0700) != 0) {
        setSecretError(pstError, QStringLiteral("cannot protect the secrets folder %1: %2").arg(stDir, posixError()));
        return false;
    }
    return true;
}

// Reads the key; with bCreate a missing key file is made (0600, exclusive).
// A key file that is not a plain file of this user with mode 0600 or
// stricter is refused and left alone.
bool loadSecretKey(const QString &stDir, bool bCreate, QByteArray &baKey, QString *pstError)
{
    const QString stPath = stDir + QLatin1Char('/') + QLatin1String(kKeyFileName);
    const QByteArray baPath = QFile::encodeName(stPath);
    int fd = ::open(baPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!bCreate) {
            setSecretError(pstError, QStringLiteral("no key file %1").arg(stPath));
            return false;
        }
        baKey.resize(crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
        crypto_aead_xchacha20poly1305_ietf_keygen(reinterpret_cast<unsigned char *>(baKey.data()));
        const int wfd = ::open(baPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (wfd < 0) {
            setSecretError(pstError, QStringLiteral("cannot create the key file %1: %2").arg(stPath, posixError()));
            return false;
        }
        const bool bWritten =
            ::write(wfd, baKey.constData(), size_t(baKey.size())) == baKey.size() && ::fsync(wfd) == 0;
        ::close(wfd);
        if (!bWritten) {
            ::unlink(baPath.constData());
            setSecretError(pstError, QStringLiteral("cannot write the key file %1").arg(stPath));
            return false;
        }
        return true;
    }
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
        const ssize_t n = ::read(fd, baKey.data(), size_t(baKey.size()) + 1);
        if (n != baKey.size())
            stRefusal = QStringLiteral("the key file %1 is damaged; it is not used").arg(stPath);
    }
    ::close(fd);
    if (!stRefusal.isEmpty()) {
        sodium_memzero(baKey.data(), size_t(baKey.size()));
        baKey.clear();
        setSecretError(pstError, stRefusal);
        return false;
    }
    return true;
}

QJsonObject readSecretEntries(const QString &stDir)
{
    QFile file(stDir + QLatin1Char('/') + QLatin1String(kEntriesFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Replaces the entries file at once: a 0600 temporary file renamed over it.
// No fsync: a crash loses at most the last write, never the whole file
// (rename replaces it whole), and a write stays well under a millisecond.
bool writeSecretEntries(const QString &stDir, const QJsonObject &entries, QString *pstError)
{
    const QString stPath = stDir + QLatin1Char('/') + QLatin1String(kEntriesFileName);
    const QByteArray baTemp = QFile::encodeName(stPath + QStringLiteral(".new"));
    ::unlink(baTemp.constData());
    const int fd = ::open(baTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        setSecretError(pstError, QStringLiteral("cannot write %1: %2").arg(stPath, posixError()));
        return false;
    }
    const QByteArray baText = QJsonDocument(entries).toJson(QJsonDocument::Indented);
    const bool bWritten = ::write(fd, baText.constData(), size_t(baText.size())) == baText.size();
    ::close(fd);
    if (!bWritten || ::rename(baTemp.constData(), QFile::encodeName(stPath).constData()) != 0) {
        ::unlink(baTemp.constData());
        setSecretError(pstError, QStringLiteral("cannot write %1").arg(stPath));
        return false;
    }
    return true;
}

bool fileBackendWrite(const QString &stDir, const QString &stName, const QString &stSecret, QString *pstError)
{
    if (!sodiumReady()) {
        setSecretError(pstError, QStringLiteral("the encryption library cannot start"));
        return false;
    }
    QByteArray baKey;
    if (!prepareSecretFolder(stDir, pstError) || !loadSecretKey(stDir, true, baKey, pstError))
        return false;
    const QByteArray baPlain = stSecret.toUtf8();
    const QByteArray baAd = stName.toUtf8();
    QByteArray baSealed(int(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES) + baPlain.size()
                            + int(crypto_aead_xchacha20poly1305_ietf_ABYTES),
                        Qt::Uninitialized);
    auto *pNonce = reinterpret_cast<unsigned char *>(baSealed.data());
    randombytes_buf(pNonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long ullLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        pNonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &ullLen,
        reinterpret_cast<const unsigned char *>(baPlain.constData()), size_t(baPlain.size()),
        reinterpret_cast<const unsigned char *>(baAd.constData()), size_t(baAd.size()), nullptr, pNonce,
        reinterpret_cast<const unsigned char *>(baKey.constData()));
    sodium_memzero(baKey.data(), size_t(baKey.size()));
    QJsonObject entries = readSecretEntries(stDir);
    entries.insert(stName, QString::fromLatin1(baSealed.toBase64()));
    return writeSecretEntries(stDir, entries, pstError);
}

bool fileBackendRead(const QString &stDir, const QString &stName, QString &stSecret, QString *pstError)
{
    if (!sodiumReady()) {
        setSecretError(pstError, QStringLiteral("the encryption library cannot start"));
        return false;
    }
    const QJsonObject entries = readSecretEntries(stDir);
    if (!entries.contains(stName)) {
        setSecretError(pstError, QStringLiteral("no secret stored for %1").arg(stName));
        return false;
    }
    QByteArray baKey;
    if (!prepareSecretFolder(stDir, pstError) || !loadSecretKey(stDir, false, baKey, pstError))
        return false;
    const QByteArray baSealed = QByteArray::fromBase64(entries.value(stName).toString().toLatin1());
    const int iHead = int(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    const int iTag = int(crypto_aead_xchacha20poly1305_ietf_ABYTES);
    bool bOpened = false;
    if (baSealed.size() >= iHead + iTag) {
        const QByteArray baAd = stName.toUtf8();
        QByteArray baPlain(baSealed.size() - iHead - iTag, Qt::Uninitialized);
        unsigned long long ullLen = 0;
        const auto *pNonce = reinterpret_cast<const unsigned char *>(baSealed.constData());
        bOpened = crypto_aead_xchacha20poly1305_ietf_decrypt(
                      reinterpret_cast<unsigned char *>(baPlain.data()), &ullLen, nullptr, pNonce + iHead,
                      size_t(baSealed.size() - iHead), reinterpret_cast<const unsigned char *>(baAd.constData()),
                      size_t(baAd.size()), pNonce, reinterpret_cast<const unsigned char *>(baKey.constData()))
                  == 0;
        if (bOpened)
            stSecret = QString::fromUtf8(baPlain.constData(), int(ullLen));
        sodium_memzero(baPlain.data(), size_t(baPlain.size()));
    }
    sodium_memzero(baKey.data(), size_t(baKey.size()));
    if (!bOpened)
        setSecretError(pstError,
                       QStringLiteral("the stored secret of %1 does not open (altered or foreign)").arg(stName));
    return bOpened;
}

bool fileBackendRemove(const QString &stDir, const QString &stName, QString *pstError)
{
    QJsonObject entries = readSecretEntries(stDir);
    if (!entries.contains(stName))
        return true;
    entries.remove(stName);
    return prepareSecretFolder(stDir, pstError) && writeSecretEntries(stDir, entries, pstError);
}

// Runs a keyring job to its end in a local event loop.
bool runKeyringJob(QKeychain::Job &job, const QString &stName, QString *pstError)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(stName);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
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

SecretStore::SecretStore() : SecretStore(Options()) {}

SecretStore::SecretStore(const Options &options) : m_options(options)
{
    m_stFileDir = options.stFileDir.isEmpty() ? userDataDir() + QStringLiteral("/secrets") : options.stFileDir;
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
    return bus.interface()->activatableServiceNames().value().contains(stService);
}

bool SecretStore::write(const QString &stName, const QString &stSecret, QString *pstError)
{
    if (m_eBackend == Backend::File)
        return fileBackendWrite(m_stFileDir, stName, stSecret, pstError);
    QKeychain::WritePasswordJob job(m_options.stService);
    job.setTextData(stSecret);
    return runKeyringJob(job, stName, pstError);
}

bool SecretStore::read(Backend eBackend, const QString &stName, QString &stSecret, QString *pstError)
{
    stSecret.clear();
    if (eBackend == Backend::File)
        return fileBackendRead(m_stFileDir, stName, stSecret, pstError);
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
        return fileBackendRemove(m_stFileDir, stName, pstError);
    if (!m_options.bUseKeyring || !keyringAvailable()) {
        setSecretError(pstError, QStringLiteral("no keyring on the session bus for %1").arg(stName));
        return false;
    }
    QKeychain::DeletePasswordJob job(m_options.stService);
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

#pragma once

#include <QHash>
#include <QString>

class QJsonObject;

// Where the program keeps passwords and keys of its logins: never in its ini
// file or settings table, which hold only a marker naming the backend.
//
// Two backends:
// - "keyring": the desktop keyring (the freedesktop secrets service on the
//   session bus, through QtKeychain; its insecure fallback stays off). Chosen
//   when the session bus has org.freedesktop.secrets or can start it.
// - "file": an encrypted file of the user's own, "secrets.json" (mode 0600)
//   in a folder of mode 0700 that is made before any secret is written. Its
//   key is never on disk: it is derived (libsodium crypto_pwhash, Argon2id)
//   from a passphrase the operator sets; the file holds the salt and the
//   cost parameters beside the entries, and a sealed check value that tells
//   a wrong passphrase. The passphrase is asked through UserPrompt once per
//   session, when a secret is first read from or written to the file (GUI
//   thread only; other threads find the file locked). An operator who
//   declines keeps what is written in this session in memory only; the file
//   stays as it is. Each entry is sealed with XChaCha20-Poly1305, a fresh
//   nonce per write and the entry name as associated data, so an entry
//   copied under another name or altered in one byte does not open.
//   A file that cannot be opened (unreadable, damaged, not of this form) is
//   told to the operator once; nothing in it is overwritten unless the
//   operator agrees, and the damaged file is then kept as
//   "secrets.json.damaged".
//   An older store (its entries sealed with the key file "secret.key" beside
//   them) is sealed anew under a passphrase when one is first needed, and
//   the key file is removed once that is written. Declined, the older files
//   are read as they are for the session and left untouched. A key file
//   that others may read or that is not the user's is refused with a clear
//   error; nothing is then read or written.
//
// Errors name the entry, never its secret; the secret is never logged.
// Calls are synchronous: the keyring backend waits for its D-Bus reply in a
// local event loop (GUI thread, or any thread with an event loop).
class SecretStore
{
public:
    enum class Backend { Keyring, File };

    struct Options
    {
        // The keyring's service name (one entry per service and name).
        QString stService = QStringLiteral("Kova4");
        // The file backend's folder; empty: userDataDir() + "/secrets".
        QString stFileDir;
        // False: the file backend even when a keyring is there.
        bool bUseKeyring = true;
        // The cost of deriving the key of a new file from its passphrase
        // (libsodium's "moderate": 3 passes over 256 MiB, about a second
        // once per session); a file keeps the cost it was made with.
        unsigned long long ullKdfOps = 3;
        size_t uKdfMemBytes = size_t(256) * 1024 * 1024;
    };

    SecretStore();
    explicit SecretStore(const Options &options);
    ~SecretStore();
    SecretStore(const SecretStore &) = delete;
    SecretStore &operator=(const SecretStore &) = delete;

    // The process-wide store (default options), made on first use.
    static SecretStore &instance();

    // The backend new secrets go to.
    Backend backend() const { return m_eBackend; }
    static QString backendName(Backend eBackend);

    // The text a settings key holds in place of the secret: names the
    // backend that holds it ("@secret-store:keyring", "@secret-store:file").
    QString marker() const { return markerFor(m_eBackend); }
    static QString markerFor(Backend eBackend);
    // Whether a stored value is a marker, and which backend it names.
    static bool isMarker(const QString &stValue, Backend *peBackend = nullptr);

    // Stores the secret under the name in the current backend. False, with
    // the reason in pstError, when it could not be stored.
    bool write(const QString &stName, const QString &stSecret, QString *pstError = nullptr);
    // Reads the secret of the name from the backend. False (stSecret empty)
    // when there is no entry or it cannot be read (backend gone, refused key
    // file, altered entry); pstError says why.
    bool read(Backend eBackend, const QString &stName, QString &stSecret, QString *pstError = nullptr);
    bool read(const QString &stName, QString &stSecret, QString *pstError = nullptr)
    {
        return read(m_eBackend, stName, stSecret, pstError);
    }
    // Removes the entry; true also when there was none.
    bool remove(Backend eBackend, const QString &stName, QString *pstError = nullptr);

    // A protected settings value: what a settings key holds for a secret.
    // An empty value is no secret; a marker is read from the backend it
    // names; any other text is a clear-text secret of an older version,
    // taken as it is (bClearText) and replaced by a marker at the next
    // storeSetting. An unreadable secret gives an empty text, bReadable false
    // and one warning that names the entry only.
    struct SStoredSecret
    {
        QString stSecret;
        bool bReadable = true;
        bool bClearText = false;
    };
    SStoredSecret readSetting(const QString &stName, const QString &stStored);
    // What to store under the key for the secret: the marker once the secret
    // is in the backend, or an empty text (and the entry removed) for an
    // empty secret. False, with the reason, when the backend refused it;
    // stStored is then empty, so no clear text is ever stored.
    bool storeSetting(const QString &stName, const QString &stSecret, QString &stStored, QString *pstError = nullptr);

    // Whether the session bus offers the freedesktop secrets service, or can
    // start it.
    static bool keyringAvailable();

    // The file backend's folder.
    QString fileDir() const { return m_stFileDir; }

    // The file backend's state in this session.
    enum class FileState {
        Locked, // the passphrase not asked yet
        Unlocked, // the key derived: the file is read and written
        SessionOnly, // declined, or the file cannot be used: memory only
        Legacy // an older store whose re-sealing was declined: read as it was
    };
    FileState fileState() const { return m_eFileState; }
    // For the settings pages: where the passwords are kept, in a sentence.
    QString storeDescription() const;

    // The files of the file backend (in fileDir()).
    static QString entriesFileName(); // "secrets.json"
    static QString legacyKeyFileName(); // "secret.key", an older store's
    static QString damagedFileName(); // "secrets.json.damaged"

private:
    struct SFile;
    SFile readFile() const;
    // The key of the file, asking the operator when this session has none.
    bool unlock(bool bForWrite);
    bool createFile(const QString &stPassphrase, const QJsonObject &plainEntries);
    bool askToReplaceDamaged(const QString &stProblem);
    void tellDamaged(const QString &stProblem);
    bool fileWrite(const QString &stName, const QString &stSecret, QString *pstError);
    bool fileRead(const QString &stName, QString &stSecret, QString *pstError);
    bool fileRemove(const QString &stName, QString *pstError);

    Options m_options;
    QString m_stFileDir;
    Backend m_eBackend = Backend::File;
    FileState m_eFileState = FileState::Locked;
    QByteArray m_key; // derived; in memory only, wiped with the store
    QHash<QString, QString> m_session; // secrets kept for this session only
    bool m_bAsking = false;
    bool m_bToldDamaged = false;
};

#pragma once

#include <QString>

// Where the program keeps passwords and keys of its logins: never in its ini
// file or settings table, which hold only a marker naming the backend.
//
// Two backends:
// - "keyring": the desktop keyring (the freedesktop secrets service on the
//   session bus, through QtKeychain; its insecure fallback stays off). Chosen
//   when the session bus has org.freedesktop.secrets or can start it.
// - "file": an encrypted file of the user's own. Each entry is sealed with
//   XChaCha20-Poly1305 (libsodium), a fresh nonce per write and the entry
//   name as associated data, so an entry copied under another name or
//   altered in one byte does not open. The 32-byte key lives in "secret.key"
//   (mode 0600), the entries in "secrets.json" (0600), both in a folder of
//   mode 0700 that is made before any secret is written. A key file that
//   others may read or that is not the user's is refused with a clear error;
//   nothing is then read or written and the encrypted file stays as it is.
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
    };

    SecretStore();
    explicit SecretStore(const Options &options);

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

private:
    Options m_options;
    QString m_stFileDir;
    Backend m_eBackend = Backend::File;
};

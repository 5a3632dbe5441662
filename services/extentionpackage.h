#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class CLogProgress;

// Applies a downloaded add-on file: an SQL script runs on the logbook in one
// transaction, a ZIP archive is unpacked whole or not at all, any other
// file is left where it is. Also runs the verified "*.sql_upd" scripts of the
// data folder at start-up.
//
// Nothing here shows a window: what the user must be told comes back as
// texts for the caller to show. GUI thread (the logbook connection).
class CExtentionPackage
{
public:
    // Caps checked before anything is unpacked.
    static constexpr qint64 kMaxPackageBytes = 256LL * 1024 * 1024;
    static constexpr qint64 kMaxMemberBytes = 64LL * 1024 * 1024;
    // The settings group that records the SHA-256 of verified "*.sql_upd"
    // downloads, key the file name.
    static QString verifiedGroup();

    struct SResult
    {
        bool bApplied = false; // the file did what it is for
        QStringList errors; // for a warning box titled "Error", one each
        QStringList notes; // update scripts left unapplied and the like, for the log
    };

    explicit CExtentionPackage(QSqlDatabase db, CLogProgress *pProgress = nullptr);

    // By the path's ending, letter case as written: ".sql" runs, ".zip"
    // unpacks into the folder above the archive's; both files are deleted.
    // Any other file: bApplied false, nothing happens.
    SResult apply(const QString &stPath);

    // Cuts a script into statements at ";" outside quoted text ('...',
    // "...", `...`, [...]) and outside "--" comments' quotes; each piece
    // trimmed. Empty pieces stay in the list (they are counted, not run).
    static QStringList scriptPieces(const QString &stText);

    // Reads and deletes a script, backs the logbook up (scriptguard.h) and
    // runs the script in one transaction. On the first statement that fails
    // or is refused everything is rolled back and errors names its number
    // and why. A committed script that leaves the logbook failing SQLite's
    // quick check is undone from the backup; errors tells the operator.
    SResult runScript(const QString &stPath);
    // Unpacks into stDestination, refusing the whole archive, before
    // anything is written, over a cap or for one member that may not land:
    // a link, a name leading outside, a file of the program's own state, a
    // file outside the add-on folders (addonplaces.h).
    SResult unpackArchive(const QString &stPath, const QString &stDestination);

    // Every "*.sql_upd" of stFolder (name order, case ignored) whose SHA-256
    // was recorded under verifiedGroup() runs as a script and is removed
    // with its record; any other is logged and left.
    SResult applySqlUpdates(const QString &stFolder);

    // The lower-case hexadecimal SHA-256 of a file, empty when unreadable.
    static QString fileSha256(const QString &stPath);

private:
    // SQLite's quick check after a committed script; on a failure the
    // logbook is restored from stBackup and result says so.
    void checkAfterScript(const QString &stName, const QString &stBackup, SResult &result);
    // Clears the installed record of the entries downloaded as stFileName.
    static void forgetInstalled(const QString &stFileName);

    QSqlDatabase m_db;
    CLogProgress *m_pProgress = nullptr;
};

#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

// What stands between an add-on or update script and the operator's
// logbook: a backup taken first with SQLite's online backup, a check of
// every statement against SQLite's own parse of it, and SQLite's quick
// check afterwards, which brings the backup back when it fails.
//
// GUI thread: the logbook connection.
namespace ScriptGuard {

// The tables that hold the operator's QSOs: the log, whose rows also carry
// every QSL record (sent and received dates and flags of paper, eQSL and
// LoTW cards), and the contest QSOs. No script deletes their rows, drops
// them or their columns, or renames them.
const QStringList &protectedTables();

// Backups of the logbook in the user data folder, newest last by name;
// "*" stands for the time they were taken.
constexpr int kBackupsKept = 3;
constexpr char kBackupPattern[] = "quorvel-before-update-*.db3";
QString backupPattern();

// Copies the logbook behind db into a new backup in stFolder and removes
// all but the newest kBackupsKept. The backup's path; empty with *pstError
// set when no whole copy was made.
QString backup(const QSqlDatabase &db, const QString &stFolder, QString *pstError);

// Copies stBackup back over the logbook behind db. False with *pstError
// set when it could not.
bool restore(const QSqlDatabase &db, const QString &stBackup, QString *pstError);

// SQLite's quick check of the logbook: empty when it answers "ok", else
// its findings (or why it could not run), joined.
QString quickCheckProblems(const QSqlDatabase &db);

// While it lives, statements prepared on db are checked by SQLite's
// authorizer, which sees every table and action whatever the text's
// spelling: statements that attach or detach files, any PRAGMA, the
// script's own transaction ending, and deletion of QSOs are denied.
class CStatementCheck
{
public:
    explicit CStatementCheck(const QSqlDatabase &db);
    ~CStatementCheck();
    CStatementCheck(const CStatementCheck &) = delete;
    CStatementCheck &operator=(const CStatementCheck &) = delete;

    // Why the statement may not run, empty when it may (or when it does not
    // compile: running it reports that). Compiles it without running it.
    QString refusal(const QString &stStatement);
    // The denial of the last statement compiled, empty when none.
    QString lastDenial() const { return m_stDenial; }

private:
    static int authorize(void *pThis, int iAction, const char *p3, const char *p4, const char *pDb,
                         const char *pTrigger);
    QString denial(int iAction, const char *p3, const char *p4);

    sqlite3 *m_pDb = nullptr;
    QString m_stDenial;
    QString m_stAltered; // a protected table an ALTER TABLE names
};

} // namespace ScriptGuard

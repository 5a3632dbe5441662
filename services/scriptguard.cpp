#include "services/scriptguard.h"

#include "logbook/logbatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

namespace {

QString errorOf(sqlite3 *pDb)
{
    return pDb ? QString::fromUtf8(sqlite3_errmsg(pDb)) : QStringLiteral("out of memory");
}

// The table's name as the protected list spells it, empty when it is not
// protected (SQLite names compare without letter case).
QString protectedName(const char *pTable)
{
    if (!pTable)
        return {};
    const QString stTable = QString::fromUtf8(pTable);
    for (const QString &stName : ScriptGuard::protectedTables())
        if (stName.compare(stTable, Qt::CaseInsensitive) == 0)
            return stName;
    return {};
}

// Copies database "main" of pFrom over "main" of pTo. Another connection
// of this process (a log scan) may hold its read lock for a moment: a busy
// database is tried again for up to kBusyMs.
int copyDatabase(sqlite3 *pTo, sqlite3 *pFrom)
{
    constexpr int kBusyMs = 2000;
    constexpr int kPauseMs = 50;
    sqlite3_backup *pBackup = sqlite3_backup_init(pTo, "main", pFrom, "main");
    if (!pBackup)
        return sqlite3_errcode(pTo);
    int iResult = SQLITE_OK;
    for (int iWaited = 0;; iWaited += kPauseMs) {
        iResult = sqlite3_backup_step(pBackup, -1);
        if ((iResult != SQLITE_BUSY && iResult != SQLITE_LOCKED) || iWaited >= kBusyMs)
            break;
        QThread::msleep(kPauseMs);
    }
    const int iFinish = sqlite3_backup_finish(pBackup);
    return iResult == SQLITE_DONE ? iFinish : iResult;
}

} // namespace

namespace ScriptGuard {

const QStringList &protectedTables()
{
    static const QStringList kTables = {QStringLiteral("tbl_logQSO"), QStringLiteral("tbl_qsoContest")};
    return kTables;
}

QString backupPattern()
{
    return QString::fromLatin1(kBackupPattern);
}

QString backup(const QSqlDatabase &db, const QString &stFolder, QString *pstError)
{
    sqlite3 *pLog = sqliteHandle(db);
    if (!pLog) {
        *pstError = QStringLiteral("the logbook is not open");
        return {};
    }
    QDir().mkpath(stFolder);
    // Named by the time to the millisecond, so that name order is age.
    QString stPath;
    do {
        if (!stPath.isEmpty())
            QThread::msleep(1);
        stPath = QDir(stFolder).filePath(backupPattern().replace(
            QLatin1Char('*'), QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    } while (QFileInfo::exists(stPath));

    sqlite3 *pCopy = nullptr;
    int iResult = sqlite3_open_v2(QFile::encodeName(stPath).constData(), &pCopy,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (iResult == SQLITE_OK)
        iResult = copyDatabase(pCopy, pLog);
    if (iResult != SQLITE_OK)
        *pstError = QStringLiteral("%1: %2").arg(stPath, errorOf(pCopy));
    sqlite3_close(pCopy);
    if (iResult != SQLITE_OK) {
        QFile::remove(stPath);
        return {};
    }

    const QStringList names = QDir(stFolder).entryList({backupPattern()}, QDir::Files, QDir::Name);
    for (int i = 0; i < names.size() - kBackupsKept; ++i)
        QFile::remove(QDir(stFolder).filePath(names.at(i)));
    return stPath;
}

bool restore(const QSqlDatabase &db, const QString &stBackup, QString *pstError)
{
    sqlite3 *pLog = sqliteHandle(db);
    if (!pLog) {
        *pstError = QStringLiteral("the logbook is not open");
        return false;
    }
    sqlite3 *pCopy = nullptr;
    int iResult = sqlite3_open_v2(QFile::encodeName(stBackup).constData(), &pCopy, SQLITE_OPEN_READONLY, nullptr);
    if (iResult == SQLITE_OK)
        iResult = copyDatabase(pLog, pCopy);
    if (iResult != SQLITE_OK)
        *pstError = errorOf(pCopy && sqlite3_errcode(pCopy) != SQLITE_OK ? pCopy : pLog);
    sqlite3_close(pCopy);
    return iResult == SQLITE_OK;
}

QString quickCheckProblems(const QSqlDatabase &db)
{
    // The first findings are enough to tell; SQLite lists up to 100.
    constexpr int kFindingsShown = 5;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return query.lastError().text();
    QStringList findings;
    while (query.next())
        findings << query.value(0).toString();
    query.finish();
    if (findings == QStringList(QStringLiteral("ok")))
        return {};
    if (findings.isEmpty())
        return QStringLiteral("no answer");
    if (findings.size() > kFindingsShown)
        findings = findings.mid(0, kFindingsShown) << QStringLiteral("...");
    return findings.join(QStringLiteral("; "));
}

CStatementCheck::CStatementCheck(const QSqlDatabase &db) : m_pDb(sqliteHandle(db))
{
    if (m_pDb)
        sqlite3_set_authorizer(m_pDb, &CStatementCheck::authorize, this);
}

CStatementCheck::~CStatementCheck()
{
    if (m_pDb)
        sqlite3_set_authorizer(m_pDb, nullptr, nullptr);
}

QString CStatementCheck::refusal(const QString &stStatement)
{
    m_stDenial.clear();
    m_stAltered.clear();
    if (!m_pDb)
        return QStringLiteral("the logbook is not open");
    // Compiled as EXPLAIN: every check below runs, nothing is executed, and
    // the program it lists shows what no authorizer call reports.
    const QString stExplain = QStringLiteral("EXPLAIN ") + stStatement;
    sqlite3_stmt *pStmt = nullptr;
    const int iResult =
        sqlite3_prepare16_v2(m_pDb, stExplain.utf16(), int(stExplain.size() * sizeof(QChar)), &pStmt, nullptr);
    QString stRefusal = m_stDenial;
    while (iResult == SQLITE_OK && stRefusal.isEmpty() && pStmt && sqlite3_step(pStmt) == SQLITE_ROW) {
        const auto *pOpcode = reinterpret_cast<const char *>(sqlite3_column_text(pStmt, 1));
        // VACUUM rewrites the file outside the script's transaction, or into
        // another file.
        if (pOpcode && qstrcmp(pOpcode, "Vacuum") == 0)
            stRefusal = QStringLiteral("VACUUM is not allowed in an update");
    }
    sqlite3_finalize(pStmt);
    m_stDenial.clear();
    return stRefusal;
}

int CStatementCheck::authorize(void *pThis, int iAction, const char *p3, const char *p4, const char *pDb, const char *)
{
    auto *pCheck = static_cast<CStatementCheck *>(pThis);
    // For ALTER TABLE SQLite gives the database and the table, and in the
    // place of the database the column that DROP COLUMN removes.
    const QString stWhy =
        iAction == SQLITE_ALTER_TABLE ? pCheck->denial(iAction, p4, pDb) : pCheck->denial(iAction, p3, p4);
    if (stWhy.isEmpty())
        return SQLITE_OK;
    if (pCheck->m_stDenial.isEmpty())
        pCheck->m_stDenial = stWhy;
    return SQLITE_DENY;
}

QString CStatementCheck::denial(int iAction, const char *p3, const char *p4)
{
    switch (iAction) {
    case SQLITE_PRAGMA:
        return QStringLiteral("PRAGMA %1 is not allowed in an update").arg(QString::fromUtf8(p3));
    case SQLITE_ATTACH:
        return QStringLiteral("ATTACH is not allowed in an update");
    case SQLITE_DETACH:
        return QStringLiteral("DETACH is not allowed in an update");
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // The script runs in a transaction of its own.
        return QStringLiteral("transaction statements are not allowed in an update");
    case SQLITE_DELETE:
        if (const QString stTable = protectedName(p3); !stTable.isEmpty())
            return QStringLiteral("it deletes rows of %1, the operator's QSOs").arg(stTable);
        return {};
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        if (const QString stTable = protectedName(p3); !stTable.isEmpty())
            return QStringLiteral("it drops %1, the operator's QSOs").arg(stTable);
        return {};
    case SQLITE_ALTER_TABLE:
        // Adding a column is an update's business; dropping or renaming
        // one, or the table, loses the QSOs' data for the program.
        m_stAltered = protectedName(p3);
        if (!m_stAltered.isEmpty() && p4)
            return QStringLiteral("it drops column %1 of %2, the operator's QSOs")
                .arg(QString::fromUtf8(p4), m_stAltered);
        return {};
    case SQLITE_FUNCTION:
        if (!m_stAltered.isEmpty() && p4
            && (qstrcmp(p4, "sqlite_rename_table") == 0 || qstrcmp(p4, "sqlite_rename_column") == 0))
            return QStringLiteral("it renames %1 or its columns, the operator's QSOs").arg(m_stAltered);
        return {};
    default:
        return {};
    }
}

} // namespace ScriptGuard

// Writing side of the log table: inserts, bulk inserts, updates, deletes,
// the QSL status update and the write-back of complete records.

#include "logbook/logdb.h"

#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logbatch.h"
#include "logbook/logbooklog.h"
#include "logbook/logprogress.h"
#include "logbook/logrow.h"
#include "logbook/workedlog.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Both start times become fourteen digits and are subtracted as numbers, so a match means the same
// second. A time SQLite cannot read gives NULL, which is no match. The mode counts too: the same
// call in the same second under another mode is not a duplicate here.
const char kDupCallModeSecond[] =
    "SELECT count(*)  FROM tbl_logQSO  WHERE  (stCall=:stCall) AND  (stMode=:stMode) AND  "
    "((strftime('%Y%m%d%H%M%S', :startTime) - strftime('%Y%m%d%H%M%S', startTime))=0) ";

// The first sub-select takes the rows of the call, the second the rows of that second, and the
// join keeps the ids found in both. An aggregate without GROUP BY yields exactly one row even
// without a match, (0, NULL), so a missing row means a failure. The order of the names matters:
// :stCall becomes parameter 1 and :startTime parameter 2, the numbers CCallSecondLookup binds.
const char kDupCallSecond[] =
    "select count(r00), r00 from ( select r0 as r00 from ( select recid as r0 FROM tbl_logQSO where "
    "stCall = :stCall ) join ( select recid as r11  FROM tbl_logQSO  where ((strftime('%Y%m%d%H%M%S', "
    ":startTime) - strftime('%Y%m%d%H%M%S', startTime))=0)  ) ON (r11=r00) )";

// updateStatement splits this text at a comma plus one blank, so a piece of the literal that
// another follows must end with ", " or two names fuse into one. Each name is also used as the
// parameter name and so has to be one that QsoData::bindSql binds. recId is absent because it
// selects the row.
const char kUpdateColumns[] =
    "uiMyIdx, myCall, stCall, startTime, endTime, qslSent, qslRecv, frRx, frTx, dxPfx, stMode, stRstSent, "
    "stRstRcvd, stExchgSent, stExchgRcvd, stName, stQTH, stInfo, stQslVia, stQslMessage, stState, "
    "stCardFileName, stCNTY, stIOTA, stLOC, stCustom, eQslRecv, eQslSent, loTWQslRecv, loTWQslSent, "
    "qslFlags, iDxcc, iItuz, iCqz, stLat, stLon, stCont, stCountry, stRegion, stQslRcvdVia, stQslSentVia";

// Limits both the ids in one DELETE and the rows the list functions collect before they write a
// batch.
const int kListBatch = 100;

QString tr(const char *sz)
{
    return QCoreApplication::translate("CLogDb", sz);
}

QString insertStatement()
{
    // The column list and the bind names must keep the same order: the batch paths bind by
    // position, the single inserts through QsoData::bindSql.
    return QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns() + QStringLiteral("VALUES ")
           + QsoData::sqlBindNames();
}

// An UPDATE that matches no row still succeeds, so writeUpdate runs this first to tell a missing
// QSO from a written one.
const char kCountRecId[] = "SELECT count(*)  FROM tbl_logQSO where recId = :recId";

// The row is named by its id as text or by the parameter ":recId".
QString updateStatement(const QString &stRecId)
{
    // Turns each column into a pair such as "myCall=:myCall". With "17" as the argument the text
    // ends in "where recId = 17"; with ":recId" the id stays a parameter, and one prepared
    // statement serves a whole list.
    QStringList lAssign;
    for (const QString &st : QString::fromLatin1(kUpdateColumns).split(QStringLiteral(", ")))
        lAssign.append(st + QStringLiteral("=:") + st);
    return QStringLiteral("UPDATE tbl_logQSO set ") + lAssign.join(QStringLiteral(", "))
           + QStringLiteral(" where recId = %1 ").arg(stRecId);
}

// Key of the call-and-second rule, for duplicates inside one batch.
QString callSecondKey(const QsoData &qso)
{
    // UTC and whole seconds, so two records that give the time in different zones still get the
    // same key, as they would meet in the table.
    return qso.stCall + QLatin1Char('|') + qso.startTime(false).toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

void report(CLogProgress *p, int iValue, const QString &stText)
{
    // Callers may pass no progress object; the work then runs without reports.
    if (p) {
        p->setValue(iValue);
        p->updateStatusInfo(stText);
    }
}

} // namespace

// --- Bulk helpers ---------------------------------------------------------

// Copies the write-ahead log of a file back into it on a thread and a
// connection of its own, each time it is woken (a passive checkpoint: it
// copies what no reader still needs and never waits for a lock).
class CWalCheckpointer
{
public:
    // Starts the thread only when the second connection works. After a failure isRunning() is
    // false, and CBulkWriteMode drops the object and leaves the checkpoints to the writer.
    explicit CWalCheckpointer(const QByteArray &baFile)
    {
        // A connection finds the write-ahead log with its first read: until
        // then a checkpoint on it does nothing.
        if (sqlite3_open_v2(baFile.constData(), &m_pDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(m_pDb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // The message is read before the handle is closed. A failed open usually still hands
            // out a handle, which has to be closed as well.
            qCInfo(lcLogbook) << "bulk write: no checkpoint connection:" << sqlite3_errmsg(m_pDb);
            sqlite3_close(m_pDb);
            m_pDb = nullptr;
            return;
        }
        // Started last, because run() uses m_pDb and the flags from the new thread at once.
        m_thread = std::thread([this] { run(); });
    }
    // Stops the thread, waits for a checkpoint in progress and then closes the connection that
    // checkpoint was using. A wake not yet served is dropped; ~CBulkWriteMode copies the whole log
    // back itself right afterwards.
    ~CWalCheckpointer()
    {
        {
            // Set under the mutex: otherwise the thread could test its condition just before the
            // change, miss the notification and sleep on, and the join below would not return.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_cv.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        sqlite3_close(m_pDb);
    }
    CWalCheckpointer(const CWalCheckpointer &) = delete;
    CWalCheckpointer &operator=(const CWalCheckpointer &) = delete;

    bool isRunning() const { return m_pDb != nullptr; }
    // Runs inside the commit hook on the writing thread, so it sets a flag and leaves the copying
    // to the other thread. Several wakes before the thread gets to them merge into one checkpoint.
    void wake()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bWoken = true;
        }
        m_cv.notify_all();
    }
    // While held, no checkpoint runs (hold waits for one that runs).
    void hold(bool bHold)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Set before the wait, so that the thread cannot begin another copy between the end of the
        // running one and the return from here.
        m_bHeld = bHold;
        if (bHold)
            m_cv.wait(lock, [this] { return !m_bCopying; });
        else
            m_cv.notify_all();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            // A wake during a hold stays noted in m_bWoken and is served when the hold ends. A
            // stop gets through even while held, so that the destructor does not hang.
            m_cv.wait(lock, [this] { return (m_bWoken && !m_bHeld) || m_bStop; });
            if (m_bStop)
                return;
            // Cleared before the copy starts: a commit that arrives while the copy runs sets it
            // again and so gets a checkpoint of its own.
            m_bWoken = false;
            m_bCopying = true;
            // The copy runs without the mutex. Otherwise wake() would block the writer's commit
            // for the whole length of the checkpoint.
            lock.unlock();
            sqlite3_wal_checkpoint_v2(m_pDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
            m_bCopying = false;
            // Lets a hold() that waits for the end of the copy return.
            m_cv.notify_all();
        }
    }

    // Owned here; null when the connection could not be set up. While the thread runs, it alone
    // uses the connection.
    sqlite3 *m_pDb = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // The four flags are read and written under m_mutex, except for their initial values.
    bool m_bWoken = false;
    bool m_bHeld = false;
    bool m_bCopying = false;
    bool m_bStop = false;
    std::thread m_thread;
};

namespace {

// The writing connection's hook after each commit in the write-ahead log.
int walCommitted(void *pCheckpointer, sqlite3 *pDb, const char *szDb, int nFrames)
{
    // Example with 4 KiB pages: 500 frames (2 MB) do nothing, 1,200 wake the thread, and 16,384
    // (64 MB) make the writer copy by itself. The larger limit is tested first, since such a log
    // also exceeds the smaller one.
    if (nFrames >= CBulkWriteMode::kInlineCheckpointFrames)
        sqlite3_wal_checkpoint_v2(pDb, szDb, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (nFrames >= CBulkWriteMode::kBackgroundCheckpointFrames)
        static_cast<CWalCheckpointer *>(pCheckpointer)->wake();
    // The commit is already done when the hook runs; an error code from here would make that
    // successful commit look failed. The result of the checkpoint is therefore not passed on.
    return SQLITE_OK;
}

} // namespace

// Notes the journal mode, switches to the write-ahead log, then chooses between a background
// checkpointer and exclusive locking, and raises the cache last. What is noted on the way is what
// the destructor puts back.
CBulkWriteMode::CBulkWriteMode(QSqlDatabase db, Checkpoints checkpoints) : m_db(db)
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next())
        m_stJournalMode = query.value(0).toString().toLower();
    // Ends the statement; a read that is still open could keep the journal mode from being
    // changed.
    query.finish();
    if (m_stJournalMode != QLatin1String("wal") && query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && query.next()
        && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qCInfo(lcLogbook) << "bulk write without the write-ahead log, journal" << query.value(0).toString();
    query.finish();
    // The batches' savepoints keep their undo pages in memory, not in
    // temporary files; the lock is kept from one transaction to the next,
    // so SQLite need not look at the file again for each of them.
    query.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    sqlite3 *pDb = sqliteHandle(m_db);
    bool bWal = false;
    // Asked again rather than assumed, since the switch above may have been refused. Without the
    // write-ahead log there is nothing for a background thread to copy, and the inline way is
    // taken.
    if (checkpoints == Checkpoints::Background && pDb && query.exec(QStringLiteral("PRAGMA journal_mode"))
        && query.next())
        bWal = query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    query.finish();
    if (bWal && query.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) && query.next()) {
        m_stAutoCheckpoint = QString::number(query.value(0).toLongLong());
        query.finish();
        m_pCheckpointer = std::make_unique<CWalCheckpointer>(QByteArray(sqlite3_db_filename(pDb, "main")));
        if (m_pCheckpointer->isRunning()) {
            // A connection has one such hook, and SQLite's automatic checkpoint uses it itself.
            // Installing walCommitted therefore switches the automatic checkpoint off. The hook
            // keeps a bare pointer to the checkpointer, so it must be replaced before that object
            // goes.
            sqlite3_wal_hook(pDb, walCommitted, m_pCheckpointer.get());
        } else {
            m_pCheckpointer.reset();
            m_stAutoCheckpoint.clear();
        }
    }
    query.finish();
    // Exclusive locking would shut out the checkpointer's own connection, so it is used just
    // without one.
    if (!m_pCheckpointer)
        query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    // The value may be negative, which SQLite reads as KiB instead of pages. It is kept with its
    // sign and goes back unchanged.
    if (query.exec(QStringLiteral("PRAGMA cache_size")) && query.next())
        m_stCacheSize = QString::number(query.value(0).toLongLong());
    query.finish();
    // The minus sign makes the figure KiB: -32768 is 32 MB, whereas 32768 would mean that many
    // pages.
    query.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kBulkCacheKiB));
}

void CBulkWriteMode::holdCheckpoints(bool bHold)
{
    // With inline checkpoints there is nothing to hold: they run within the writer's own commits.
    if (m_pCheckpointer)
        m_pCheckpointer->hold(bHold);
}

// Undoes the constructor in an order that matters: the hook and the thread go first, then the log
// is copied back and emptied, then the journal mode is restored, and the lock is given up last.
CBulkWriteMode::~CBulkWriteMode()
{
    QSqlQuery query(m_db);
    // Setting the limit installs SQLite's own hook in place of walCommitted. This has to come
    // before the reset below, or a later commit would call into a destroyed checkpointer.
    if (m_pCheckpointer) {
        // SQLite's own hook again, with the connection's limit as it was.
        query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=") + m_stAutoCheckpoint);
        query.finish();
        // Joins the thread and closes its connection. SQLite leaves the write-ahead log just when
        // no other connection has the file open, so this must precede the change of journal mode.
        m_pCheckpointer.reset();
    }
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    query.finish();
    // Only SQLite's own names go back into the statement.
    static const char *const kModes[] = {"delete", "truncate", "persist", "memory", "off"};
    // "wal" is not in the list, so a file that was already in that mode keeps it. The same goes
    // for a file whose mode could not be read: the empty text matches no entry.
    for (const char *szMode : kModes) {
        if (m_stJournalMode == QLatin1String(szMode)) {
            if (!query.exec(QStringLiteral("PRAGMA journal_mode=") + QLatin1String(szMode)))
                qCInfo(lcLogbook) << "journal mode not set back:" << query.lastError().text();
            query.finish();
            break;
        }
    }
    query.exec(QStringLiteral("PRAGMA temp_store=DEFAULT"));
    query.exec(QStringLiteral("PRAGMA locking_mode=NORMAL"));
    // Empty when the size could not be read at the start; an empty value would make the statement
    // a query instead of a setting.
    if (!m_stCacheSize.isEmpty())
        query.exec(QStringLiteral("PRAGMA cache_size=") + m_stCacheSize);
    // The lock goes with the next access to the file: now, so that other
    // programs read the log as soon as the bulk work has ended.
    query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    query.finish();
}

// Collects ids until a statement is full or the list ends: 250 ids give three statements with 100,
// 100 and 50 ids, and an empty list gives none. The ids are numbers, so they can stand in the text
// without binding.
QStringList deleteByIdsStatements(const QList<quint32> &lstRecIds)
{
    QStringList lStatements;
    QString stIds;
    int n = 0;
    for (int i = 0; i < lstRecIds.size(); ++i) {
        stIds += QStringLiteral(" %1,").arg(lstRecIds.at(i));
        ++n;
        if (n == kListBatch || i == lstRecIds.size() - 1) {
            // Removes the comma after the last id, which would be a syntax error inside IN ( ).
            stIds.chop(1);
            stIds += QLatin1Char(' ');
            lStatements.append(QStringLiteral("delete FROM tbl_logQSO  WHERE recId IN (%1 ) ").arg(stIds));
            stIds.clear();
            n = 0;
        }
    }
    return lStatements;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    // The type name is checked because the handle of another database driver would be a pointer of
    // a different type.
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so constData() points to a pointer and is
    // dereferenced once.
    return *static_cast<sqlite3 *const *>(v.constData());
}

namespace {

// Whether every value is of a type CLogRow binds exactly as Qt's driver
// does (null strings as NULL, unsigned and 64-bit numbers as 64-bit
// integers).
bool directlyBindable(const QList<QVariantList> &lstRows, int nColumns)
{
    for (const QVariantList &row : lstRows) {
        // insertDirect takes rows of one length. Rows of mixed length go through Qt instead, where
        // a missing value is bound as an invalid variant.
        if (row.size() != nColumns)
            return false;
        for (const QVariant &v : row) {
            switch (v.userType()) {
            case QMetaType::QString:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Double:
                break;
            // Other types, such as dates, byte arrays or an invalid variant, are left to Qt's
            // driver. One such value sends the whole batch that way.
            default:
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The kept statement, for insertDirect alone.
class CLogInsertAccess
{
public:
    // The statement kept for stSql on pDb, now the caller's; null when there
    // is none (or it was made for another connection or text, and is gone).
    static sqlite3_stmt *take(CLogInsertStatement &kept, sqlite3 *pDb, const QString &stSql)
    {
        // Ownership moves to the caller: the holder is emptied first, so whatever happens next,
        // the statement is not finalized twice. A statement for another connection or text is
        // finalized here, and the caller prepares a new one.
        sqlite3_stmt *pStmt = kept.m_pStmt;
        kept.m_pStmt = nullptr;
        if (pStmt && (kept.m_pDb != pDb || kept.m_stSql != stSql)) {
            sqlite3_finalize(pStmt);
            pStmt = nullptr;
        }
        return pStmt;
    }
    // Overwrites the pointer without finalizing an older statement, so take() must have emptied
    // the holder before. insertDirect does both in that order.
    static void keep(CLogInsertStatement &kept, sqlite3 *pDb, const QString &stSql, sqlite3_stmt *pStmt)
    {
        kept.m_pDb = pDb;
        kept.m_stSql = stSql;
        kept.m_pStmt = pStmt;
    }
};

CLogInsertStatement::~CLogInsertStatement()
{
    // Finalizing null does nothing, so a holder that was not used needs no test.
    sqlite3_finalize(m_pStmt);
}

namespace {

// The rows through one statement of SQLite itself: Qt's batch emulation
// re-binds every value through its own layers for each row, which costs
// several times what SQLite spends storing the row. rowAt(r) gives row r
// (valid until the next call). Empty when written, else the error text.
template <class RowAt>
QString insertDirect(sqlite3 *pDb, const QString &stSql, int nRows, int nColumns, RowAt rowAt,
                     CLogInsertStatement *pKept = nullptr)
{
    // When preparing fails, the holder is left empty, and the next batch prepares the statement
    // afresh.
    sqlite3_stmt *pStmt = pKept ? CLogInsertAccess::take(*pKept, pDb, stSql) : nullptr;
    if (!pStmt
        && sqlite3_prepare16_v2(pDb, stSql.utf16(), stSql.size() * int(sizeof(QChar)), &pStmt, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(pDb));
    QString stError;
    // Checked up front: SQLite would insert NULL for a parameter that was not bound, without
    // reporting an error.
    if (sqlite3_bind_parameter_count(pStmt) != nColumns)
        stError = QStringLiteral("parameter count mismatch");
    // The row bound before, while it is still there to compare with (rowAt
    // may hand out one object refilled for every row).
    const CLogRow *pBound = nullptr;
    for (int r = 0; r < nRows && stError.isEmpty(); ++r) {
        const CLogRow *pRow = rowAt(r);
        // When the same object comes back with new values, it cannot tell what was bound before.
        // bindOver then gets null instead of a row to compare with. For rows in a vector the
        // addresses differ, and the previous row is passed on.
        if (pRow == pBound)
            pBound = nullptr;
        if (pRow->size() != nColumns)
            stError = QStringLiteral("parameter count mismatch");
        else if (pRow->bindOver(pStmt, pBound) != SQLITE_OK)
            stError = QString::fromUtf8(sqlite3_errmsg(pDb));
        else if (sqlite3_step(pStmt) != SQLITE_DONE)
            stError = QString::fromUtf8(sqlite3_errmsg(pDb)) + QStringLiteral(" Unable to fetch row");
        // Must follow each step, since SQLite refuses to bind to a statement that has not been
        // reset. The error text is taken before it, and the loop ends after a failing row.
        sqlite3_reset(pStmt);
        pBound = pRow;
    }
    if (pKept) {
        // Kept without the bindings to rows that are about to go.
        sqlite3_clear_bindings(pStmt);
        CLogInsertAccess::keep(*pKept, pDb, stSql, pStmt);
    } else {
        sqlite3_finalize(pStmt);
    }
    return stError;
}

// The rows through Qt's own batch binding, for values or connections the
// direct path does not take.
bool insertThroughQt(QSqlDatabase db, const QString &stSql, const QList<QVariantList> &lstRows, QString &stError)
{
    // Expects at least one row, which both callers have checked.
    QSqlQuery query(db);
    if (!query.prepare(stSql)) {
        stError = query.lastError().text();
        return false;
    }
    // execBatch wants one list per parameter, so the rows are turned into columns: 100 rows of 41
    // values become 41 lists of 100. The first row sets the number of columns.
    for (int c = 0; c < lstRows.first().size(); ++c) {
        QVariantList lColumn;
        lColumn.reserve(lstRows.size());
        for (const QVariantList &row : lstRows)
            lColumn.append(row.value(c));
        query.addBindValue(lColumn);
    }
    if (!query.execBatch()) {
        stError = query.lastError().text();
        return false;
    }
    query.finish();
    return true;
}

// The safety level of the connection's next commits: "PRAGMA
// synchronous=NORMAL" (bNormal), with which a commit in the write-ahead log
// waits for no flush and still survives a crash of the process, or 2, with
// which every commit is flushed. SQLite refuses the change inside a
// transaction ("Safety level may not be changed inside a transaction"), so
// it is made before the transaction begins and undone after it has ended.
void setSynchronous(QSqlDatabase db, bool bNormal)
{
    QSqlQuery sync(db);
    if (!sync.exec(bNormal ? QStringLiteral("PRAGMA synchronous=NORMAL") : QStringLiteral("PRAGMA synchronous=2")))
        qCWarning(lcLogbook) << "synchronous not set:" << sync.lastError().text();
}

// One batch in one transaction: the deletes, then insert(stError) (true
// when written; else false with the error text in stError), then the commit.
// Inside a transaction the caller holds open (a commit group) the batch is a
// savepoint of it instead: a failing batch is undone alone, and what the
// group holds is committed when the caller commits; or, with
// BatchUndo::Group, just written into it, its failure left to the caller.
template <class Insert>
bool writeBatchWith(QSqlDatabase db, const QList<quint32> &lstDeleteIds, QString *pstError, Insert insert,
                    BatchUndo undo = BatchUndo::Savepoint)
{
    // With autocommit off, a transaction is already open on the connection. It is asked of SQLite
    // itself, so a transaction begun without Qt counts as well.
    sqlite3 *pDb = sqliteHandle(db);
    const bool bInGroup = pDb && !sqlite3_get_autocommit(pDb);
    // BatchUndo::Group takes effect inside an open transaction. Without one, the batch gets its
    // own transaction and is rolled back here, whatever was asked for.
    const bool bGroupUndoes = bInGroup && undo == BatchUndo::Group;
    QSqlQuery savepoint(db);
    // Common way out for failures after the begin. The error text is saved before the undo
    // statements run, and the result is false for the caller to return directly.
    const auto failText = [&](const QString &stText) {
        if (pstError)
            *pstError = stText;
        if (bGroupUndoes) {
            qCWarning(lcLogbook) << "log batch failed, its commit group is to be undone:" << stText;
            return false;
        }
        qCWarning(lcLogbook) << "log batch rolled back:" << stText;
        if (bInGroup) {
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack. The RELEASE
            // takes it off, so that the next batch in the group starts at the level of the group
            // again.
            savepoint.exec(QStringLiteral("ROLLBACK TO logbatch"));
            savepoint.exec(QStringLiteral("RELEASE logbatch"));
        } else {
            db.rollback();
            setSynchronous(db, false);
        }
        return false;
    };
    const auto fail = [&failText](const QSqlError &err) { return failText(err.text()); };
    if (!bInGroup)
        setSynchronous(db, true);
    // Three cases: a savepoint inside a group, a transaction of its own outside one, or nothing at
    // all when the group undoes the failures. If the begin fails there is nothing to roll back, so
    // failText is not used.
    if (!bGroupUndoes && (bInGroup ? !savepoint.exec(QStringLiteral("SAVEPOINT logbatch")) : !db.transaction())) {
        const QSqlError err = bInGroup ? savepoint.lastError() : db.lastError();
        if (!bInGroup)
            setSynchronous(db, false);
        if (pstError)
            *pstError = err.text();
        qCWarning(lcLogbook) << "log batch not begun:" << err.text();
        return false;
    }
    // The deletes run before the inserts and in the same unit, so a batch that replaces rows can
    // bring back the same ids, and a failing insert restores the deleted rows.
    for (const QString &stDelete : deleteByIdsStatements(lstDeleteIds)) {
        QSqlQuery del(db);
        if (!del.exec(stDelete))
            return fail(del.lastError());
    }
    QString stError;
    if (!insert(stError))
        return failText(stError);
    if (bGroupUndoes)
        return true;
    if (bInGroup) {
        if (!savepoint.exec(QStringLiteral("RELEASE logbatch")))
            return fail(savepoint.lastError());
        return true;
    }
    // A failed commit can leave the transaction open, for example when the file is locked, so it
    // goes through the rollback as well.
    if (!db.commit())
        return fail(db.lastError());
    setSynchronous(db, false);
    return true;
}

} // namespace

bool CLogCommitGroup::begin()
{
    // Calling it again while the group is open changes nothing and gives true. When the
    // transaction cannot start, the flushing level is put back at once, as no commit() will do it
    // later.
    if (!m_bOpen) {
        setSynchronous(m_db, true);
        m_bOpen = m_db.transaction();
        if (!m_bOpen)
            setSynchronous(m_db, false);
    }
    return m_bOpen;
}

// Qt's transaction() sends a plain BEGIN, so this goes to SQLite directly. commit() and rollback()
// still end it through Qt, because the transaction belongs to the connection. Without a SQLite
// handle nothing is opened.
bool CLogCommitGroup::beginImmediate()
{
    sqlite3 *pDb = sqliteHandle(m_db);
    if (!m_bOpen && pDb) {
        setSynchronous(m_db, true);
        m_bOpen = sqlite3_exec(pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!m_bOpen)
            setSynchronous(m_db, false);
    }
    return m_bOpen;
}

bool CLogCommitGroup::commit()
{
    if (!m_bOpen)
        return true;
    // Cleared first: whether the commit succeeds or is rolled back, the group is closed
    // afterwards, and the destructor's commit() does nothing more.
    m_bOpen = false;
    const bool bCommitted = m_db.commit();
    if (!bCommitted) {
        qCWarning(lcLogbook) << "log batches not committed:" << m_db.lastError().text();
        // After a failed commit the transaction may still be open. It has to end here, or the
        // change of the synchronous level below would be refused.
        m_db.rollback();
    }
    setSynchronous(m_db, false);
    return bCommitted;
}

// The batches are lost for the file, so the caller has to write them again if they are still
// wanted. Does nothing when the group is not open.
void CLogCommitGroup::rollback()
{
    if (!m_bOpen)
        return;
    m_bOpen = false;
    if (!m_db.rollback())
        qCWarning(lcLogbook) << "log batches not rolled back:" << m_db.lastError().text();
    setSynchronous(m_db, false);
}

bool writeLogBatch(QSqlDatabase db, const QList<quint32> &lstDeleteIds, const QString &stSql,
                   const QList<QVariantList> &lstRows, QString *pstError)
{
    // With nothing to do no transaction is begun, and the synchronous level stays untouched.
    if (lstDeleteIds.isEmpty() && lstRows.isEmpty())
        return true;
    return writeBatchWith(db, lstDeleteIds, pstError, [&](QString &stError) {
        if (lstRows.isEmpty())
            return true;
        const int nColumns = lstRows.first().size();
        sqlite3 *pDb = sqliteHandle(db);
        if (pDb && directlyBindable(lstRows, nColumns)) {
            // One row object is refilled for each record. The lambda returns the same address
            // every time, which insertDirect recognizes.
            CLogRow row;
            stError = insertDirect(pDb, stSql, lstRows.size(), nColumns, [&](int r) {
                row.assign(lstRows.at(r));
                return &row;
            });
            return stError.isEmpty();
        }
        return insertThroughQt(db, stSql, lstRows, stError);
    });
}

bool writeLogBatch(QSqlDatabase db, const QList<quint32> &lstDeleteIds, const QString &stSql,
                   const std::vector<CLogRow> &vecRows, QString *pstError, BatchUndo undo,
                   CLogInsertStatement *pStatement)
{
    if (lstDeleteIds.isEmpty() && vecRows.empty())
        return true;
    return writeBatchWith(
        db, lstDeleteIds, pstError,
        [&](QString &stError) {
            if (vecRows.empty())
                return true;
            sqlite3 *pDb = sqliteHandle(db);
            if (!pDb) {
                // Not SQLite under Qt's driver: bound through Qt instead.
                QList<QVariantList> lRows;
                // Back to variants, as Qt's batch binding cannot take a CLogRow.
                for (const CLogRow &row : vecRows)
                    lRows.append(row.values());
                return insertThroughQt(db, stSql, lRows, stError);
            }
            // Hands out the rows in place. The vector must not change while this runs, because
            // insertDirect compares each row with the one before it.
            stError = insertDirect(
                pDb, stSql, int(vecRows.size()), vecRows.front().size(), [&](int r) { return &vecRows[size_t(r)]; },
                pStatement);
            return stError.isEmpty();
        },
        undo);
}

CCallSecondLookup::CCallSecondLookup(QSqlDatabase db) : CCallSecondLookup(sqliteHandle(db)) {}

// When there is no handle or preparing fails, m_pStmt stays null. usable() is then false and the
// look-ups take the slower way through Qt.
CCallSecondLookup::CCallSecondLookup(sqlite3 *pDb) : m_pDb(pDb)
{
    if (m_pDb && sqlite3_prepare_v2(m_pDb, kDupCallSecond, -1, &m_pStmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_pStmt);
        m_pStmt = nullptr;
    }
}

// The read transaction ends with the object, so leaving its scope is enough before a write on the
// same connection.
CCallSecondLookup::~CCallSecondLookup()
{
    release();
    sqlite3_finalize(m_pStmt);
}

void CCallSecondLookup::release()
{
    // Ends just a transaction that run() began itself. The autocommit test covers the case that
    // someone else has ended it meanwhile.
    if (m_bReading && !sqlite3_get_autocommit(m_pDb))
        sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr);
    m_bReading = false;
}

bool CCallSecondLookup::find(const QsoData &qso, quint32 *pRecId)
{
    if (!m_pStmt)
        return CLogDb().countDuplicates(qso, pRecId);
    return find(qso.stCall, qso.startTime(false), pRecId);
}

// The one place where the statement runs. The caller's bind sets both parameters, and the strings
// it binds must live until run() returns.
template <class Bind> bool CCallSecondLookup::run(Bind bind, quint32 *pRecId)
{
    // Autocommit is on when no transaction is open. One that the caller holds is used as it is,
    // and m_bReading stays false, so release() leaves it alone.
    if (!m_bReading && sqlite3_get_autocommit(m_pDb))
        m_bReading = sqlite3_exec(m_pDb, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    bool bFound = false;
    const bool bBound = bind();
    // When binding failed the statement is not stepped, since it would run with a missing value;
    // the look-up then counts as failed.
    const int rc = bBound ? sqlite3_step(m_pStmt) : SQLITE_MISUSE;
    // A count comes back even when nothing matches, so anything but a row is an error. No
    // duplicate gives the row (0, NULL): the result is false and m_bFailed is false too.
    m_bFailed = rc != SQLITE_ROW;
    if (rc == SQLITE_ROW && sqlite3_column_int64(m_pStmt, 0) > 0) {
        bFound = true;
        if (pRecId)
            *pRecId = static_cast<quint32>(sqlite3_column_int64(m_pStmt, 1));
    }
    sqlite3_reset(m_pStmt);
    // The parameters were bound without a copy and still point at the caller's strings. Clearing
    // them leaves no pointer to text that is about to go.
    sqlite3_clear_bindings(m_pStmt);
    return bFound;
}

bool CCallSecondLookup::find(const QString &stCall, const QDateTime &dtStart, quint32 *pRecId)
{
    if (!m_pStmt) {
        // countDuplicates wants a whole record, but reads just the call and the start time from
        // it.
        QsoData qso;
        qso.stCall = stCall;
        qso.setStartTime(dtStart);
        return CLogDb().countDuplicates(qso, pRecId);
    }
    // Kept in a local variable, because the binding below points into its text until run() has
    // ended.
    const QString stTime = QsoData::sqlTimeText(dtStart);
    // A null string becomes NULL, as with Qt's driver, and "stCall = NULL" matches no row. The
    // length is given in bytes, two per character.
    const auto text = [this](int iParam, const QString &st) {
        return st.isNull()
                   ? sqlite3_bind_null(m_pStmt, iParam)
                   : sqlite3_bind_text16(m_pStmt, iParam, st.utf16(), st.size() * int(sizeof(QChar)), SQLITE_STATIC);
    };
    // The && keeps the second parameter from being bound once the first has failed.
    return run([&]() { return text(1, stCall) == SQLITE_OK && text(2, stTime) == SQLITE_OK; }, pRecId);
}

bool CCallSecondLookup::find(const CLogRow &row, quint32 *pRecId)
{
    if (!m_pStmt) {
        // As CLogDb::countDuplicates, with the row's own texts.
        const QVariantList values = row.values();
        QSqlQuery query;
        if (!query.prepare(QLatin1String(kDupCallSecond)))
            return false;
        query.bindValue(QStringLiteral(":stCall"), values.value(2));
        query.bindValue(QStringLiteral(":startTime"), values.value(3));
        if (!query.exec() || !query.next() || query.value(0).toInt() <= 0)
            return false;
        if (pRecId)
            *pRecId = query.value(1).toUInt();
        return true;
    }
    // Columns 2 and 3 of the row go to parameters 1 and 2. No record has to be built, and no time
    // formatted again.
    return run(
        [&]() { return row.bindColumn(m_pStmt, 1, 2) == SQLITE_OK && row.bindColumn(m_pStmt, 2, 3) == SQLITE_OK; },
        pRecId);
}

// --- CLogDb storage -------------------------------------------------------

CLogDb::CLogDb(QWidget *pParent) : m_pParent(pParent) {}

// Closes the separate connection when one was opened; an empty name means there was none.
CLogDb::~CLogDb()
{
    if (!m_stReadOnlyName.isEmpty()) {
        {
            // The inner block ends the life of this handle before removeDatabase, which warns that
            // the connection is still in use while a handle exists. The false keeps Qt from
            // opening the connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(m_stReadOnlyName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_stReadOnlyName);
    }
}

// Hands the text out once: a second call gives an empty string until another operation sets it.
QString CLogDb::takeLastError()
{
    QString st = m_stLastError;
    m_stLastError.clear();
    return st;
}

// Works on the default connection and prepares its statement on each call; CCallSecondLookup is
// the way for many look-ups. *pRecId is written just when a row matches.
bool CLogDb::countDuplicates(const QsoData &qso, quint32 *pRecId)
{
    QSqlQuery query;
    if (!query.prepare(QLatin1String(kDupCallSecond)))
        return false;
    query.bindValue(QStringLiteral(":stCall"), qso.stCall);
    query.bindValue(QStringLiteral(":startTime"), QsoData::sqlTimeText(qso.startTime(false)));
    if (!query.exec() || !query.next())
        return false;
    if (query.value(0).toInt() <= 0)
        return false;
    if (pRecId)
        *pRecId = query.value(1).toUInt();
    return true;
}

namespace {

// Call-mode-and-second rule; a failing statement counts as no duplicate.
bool hasCallModeSecond(const QsoData &qso)
{
    QSqlQuery query;
    if (!query.prepare(QLatin1String(kDupCallModeSecond)))
        return false;
    query.bindValue(QStringLiteral(":stCall"), qso.stCall);
    query.bindValue(QStringLiteral(":stMode"), qso.stMode);
    query.bindValue(QStringLiteral(":startTime"), QsoData::sqlTimeText(qso.startTime(false)));
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

} // namespace

// Refuses a QSO with the same call, mode and second. The list functions use the stricter rule
// without the mode, so a record accepted here may be a duplicate there.
bool CLogDb::insertQso(QsoData qso)
{
    m_stLastError.clear();
    if (hasCallModeSecond(qso)) {
        m_stLastError = tr("QSO exists!");
        return false;
    }
    QSqlQuery query;
    if (query.prepare(insertStatement())) {
        qso.bindSql(query);
        if (query.exec())
            return true;
    }
    // Reached when either the preparation or the execution failed; the same query object holds the
    // error for both.
    qCWarning(lcLogbook) << "insert failed:" << query.lastError().text();
    m_stLastError = tr("Insert new QSO FAILED!");
    return false;
}

bool CLogDb::insertQsoIfNew(QsoData &qso, InsertOutcome *pOutcome)
{
    // Lets each exit set the outcome and return the matching bool in one statement. The caller may
    // pass null when the bool is enough.
    const auto done = [pOutcome](InsertOutcome o) {
        if (pOutcome)
            *pOutcome = o;
        return o == InsertOutcome::Inserted;
    };
    // The false asks for the connection without opening it, so a closed logbook is reported as
    // Failed and not reopened by the way.
    if (!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen())
        return done(InsertOutcome::Failed);
    // A failing duplicate test must not pass for "no duplicate" silently:
    // the insert then meets the same broken connection and fails too.
    if (hasCallModeSecond(qso))
        return done(InsertOutcome::Duplicate);
    QsoData bound(qso);
    QSqlQuery query;
    m_stLastSqlError.clear();
    m_bLastLocked = false;
    const auto failed = [this, &query]() {
        m_stLastSqlError = query.lastError().text();
        // SQLITE_BUSY and SQLITE_LOCKED, as Qt's driver gives them.
        const QString stCode = query.lastError().nativeErrorCode();
        m_bLastLocked = stCode == QLatin1String("5") || stCode == QLatin1String("6");
    };
    if (!query.prepare(insertStatement())) {
        failed();
        return done(InsertOutcome::Failed);
    }
    bound.bindSql(query);
    if (!query.exec()) {
        failed();
        // A locked file is not logged as a failure: the caller sees it in m_bLastLocked and can
        // decide what to do.
        if (!m_bLastLocked)
            qCWarning(lcLogbook) << "insert failed:" << m_stLastSqlError;
        return done(InsertOutcome::Failed);
    }
    // Only after a successful insert; with the other outcomes the caller's record keeps the id it
    // came with.
    qso.uiRecId = query.lastInsertId().toUInt();
    return done(InsertOutcome::Inserted);
}

// The caller has prepared the query and bound its lists of values. No duplicate test and no
// transaction are added here.
bool CLogDb::insertQsoImport(QSqlQuery &query)
{
    m_stLastError.clear();
    if (query.execBatch())
        return true;
    m_stLastError = tr("Insert new QSO FAILED!");
    return false;
}

// Goes through the list once: duplicates are counted, the others collected and written up to 100
// at a time. lstInserted receives the indexes of the written records. A failing batch is counted
// as failed and the next one is still tried.
bool CLogDb::insertQsoList(QList<QsoData> &lstQsos, QList<int> &lstInserted, CLogProgress *pProgress)
{
    const int n = lstQsos.size();
    const QString stStatus = tr("%1 QSO's, %2 bad QSO, time %3 sec");
    report(pProgress, 0, tr("inserted %1 from %2").arg(0).arg(n));
    QCoreApplication::processEvents();

    QSqlDatabase db = QSqlDatabase::database();
    int nDuplicates = 0;
    int nFailed = 0;
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    {
        // Lives in this block, so that the journal mode and the cache are back before the closing
        // message waits for the user.
        CBulkWriteMode bulk(db);
        std::vector<CLogRow> lRows;
        QList<int> lPending;
        QSet<QString> setPending;
        for (int i = 0; i < n; ++i) {
            const QsoData &qso = lstQsos.at(i);
            const QString stKey = callSecondKey(qso);
            // Two tests are needed: records collected for the current batch are not in the table
            // yet, so the query cannot find them, and the set covers those.
            if (setPending.contains(stKey) || countDuplicates(qso)) {
                ++nDuplicates;
            } else {
                setPending.insert(stKey);
                lPending.append(i);
                lRows.emplace_back();
                qso.sqlRow(lRows.back());
            }
            // 250 new records are written after the indexes 99, 199 and 249. When the list ends in
            // duplicates there may be nothing left to write; writeLogBatch then gives true and
            // nothing is added.
            if (i == n - 1 || int(lRows.size()) == kListBatch) {
                QString stError;
                if (writeLogBatch(db, {}, insertStatement(), lRows, &stError)) {
                    lstInserted.append(lPending);
                } else {
                    m_stLastError = tr("Insert new QSO FAILED!");
                    nFailed += int(lRows.size());
                }
                lRows.clear();
                lPending.clear();
                // The written records are now found by countDuplicates, so their keys are no
                // longer needed.
                setPending.clear();
            }
            report(pProgress, i,
                   stStatus.arg(i + 1).arg(nDuplicates).arg((QDateTime::currentMSecsSinceEpoch() - t0) / 1000));
            // Keeps the window alive during a long import. Other code may therefore run between
            // two records, but not within a batch.
            QCoreApplication::processEvents();
        }
    }
    report(pProgress, n, stStatus.arg(n).arg(nDuplicates).arg((QDateTime::currentMSecsSinceEpoch() - t0) / 1000));
    // Example: of 250 records with 10 duplicates and one failed batch of 100, 140 are added, and
    // the line for failed records appears.
    if (!m_bQuiet) {
        QString stText = QStringLiteral("Total: %1 QSO's\r\nAdded into LOG: %2\r\nBad QSO: %3")
                             .arg(n)
                             .arg(n - nDuplicates - nFailed)
                             .arg(nDuplicates);
        if (nFailed > 0)
            stText += QStringLiteral("\r\nFailed QSO: %1").arg(nFailed);
        UserPrompt::instance()->information(tr("Import completed"), stText);
    }
    return true;
}

// Writes the whole list as one batch: either every new record is stored or none is. lstOutcomes
// gets one entry per record in list order, and the records written receive their new ids.
bool CLogDb::insertQsoBatch(QList<QsoData> &lstQsos, QList<InsertOutcome> &lstOutcomes)
{
    lstOutcomes.clear();
    m_stLastSqlError.clear();
    QSqlDatabase db = QSqlDatabase::database();
    std::vector<CLogRow> lRows;
    QList<int> lWritten;
    {
        // The block ends its read transaction before the write. Left open, it would make
        // writeLogBatch take it for a commit group and write a savepoint without a commit.
        CCallSecondLookup duplicates(db);
        QSet<QString> setKeys;
        for (int i = 0; i < lstQsos.size(); ++i) {
            QsoData &qso = lstQsos[i];
            const QString stKey = callSecondKey(qso);
            if (setKeys.contains(stKey) || duplicates.find(qso, nullptr)) {
                lstOutcomes << InsertOutcome::Duplicate;
                continue;
            }
            setKeys.insert(stKey);
            // Entered in advance for the planned write and changed to Failed below if the batch
            // does not go through.
            lstOutcomes << InsertOutcome::Inserted;
            lWritten << i;
            // The country prefix as a single save computes it.
            if (qso.uiDxPfx == 0)
                qso.uiDxPfx = static_cast<uint>(lookupDxcc(qso.stCall));
            lRows.emplace_back();
            qso.sqlRow(lRows.back());
        }
    }
    QString stError;
    m_bLastLocked = false;
    if (!writeLogBatch(db, {}, insertStatement(), lRows, &stError)) {
        // lWritten holds the indexes of the planned records, so the entries for duplicates stay as
        // they are.
        for (int i : qAsConst(lWritten))
            lstOutcomes[i] = InsertOutcome::Failed;
        m_stLastError = tr("Insert new QSO FAILED!");
        m_stLastSqlError = stError;
        m_bLastLocked = CDBQuorvel::isLockedError(stError);
        return false;
    }
    // The batch insert reports no ids, so they are read back by call and second. That finds the
    // right row, because a record with the same call and second would have been rejected above.
    CCallSecondLookup ids(db);
    for (int i : qAsConst(lWritten)) {
        quint32 uiRecId = 0;
        if (ids.find(lstQsos.at(i), &uiRecId))
            lstQsos[i].uiRecId = uiRecId;
    }
    return true;
}

// One update through two statements prepared by the caller, so that updateQsos can reuse them for
// a whole list. bRecIdBound says whether the id is a parameter of the update or already part of
// its text.
bool CLogDb::writeUpdate(QSqlQuery &count, QSqlQuery &update, QsoData newQso, bool bRecIdBound)
{
    count.bindValue(QStringLiteral(":recId"), newQso.uiRecId);
    // Covers both a failing query and a count of 0. In the second case the SQL error text is empty
    // and m_stLastError alone names the problem.
    if (!count.exec() || !count.next() || count.value(0).toInt() < 1) {
        m_stLastSqlError = count.lastError().text();
        m_stLastError = QStringLiteral("Error: QSO not found: <%1>").arg(newQso.stCall);
        return false;
    }
    // Ends the read before the write, and readies the statement for the next record.
    count.finish();
    newQso.bindSql(update);
    if (bRecIdBound)
        update.bindValue(QStringLiteral(":recId"), newQso.uiRecId);
    if (!update.exec()) {
        m_stLastSqlError = update.lastError().text();
        qCWarning(lcLogbook) << "update failed:" << m_stLastSqlError;
        m_stLastError = QStringLiteral("Error: Update QSO failed: <%1>").arg(newQso.stCall);
        return false;
    }
    return true;
}

// newQso.uiRecId chooses the row. oldQso is needed just for the worked list, which has to forget
// the contact as it was before the change.
bool CLogDb::updateQso(QsoData newQso, QsoData oldQso)
{
    m_stLastError = QStringLiteral("OK");
    m_stLastSqlError.clear();
    QSqlQuery count;
    QSqlQuery update;
    if (!count.prepare(QString::fromLatin1(kCountRecId))
        || !update.prepare(updateStatement(QString::number(newQso.uiRecId)))) {
        // The update is prepared only if the count was, so a valid error in count is the cause;
        // otherwise it lies in update.
        m_stLastSqlError = count.lastError().isValid() ? count.lastError().text() : update.lastError().text();
        m_stLastError = QStringLiteral("Error: Update QSO failed: <%1>").arg(newQso.stCall);
        return false;
    }
    if (!writeUpdate(count, update, newQso, false))
        return false;
    // Only a QSO that really changed stops counting as worked.
    if (CWorkedLog *pWorked = CWorkedLog::current())
        pWorked->forgetQso(oldQso);
    return true;
}

// All or nothing: if the third of five updates fails, the loop stops and the first two are rolled
// back. The messages are those of the record that failed.
bool CLogDb::updateQsos(const QList<QsoData> &lstNew, const QList<QsoData> &lstOld)
{
    m_stLastError = QStringLiteral("OK");
    m_stLastSqlError.clear();
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        m_stLastSqlError = db.lastError().text();
        m_stLastError = tr("The log could not be written.");
        return false;
    }
    bool bOk = true;
    {
        // Both queries are destroyed at the end of this block, so neither has a statement open
        // when the commit comes.
        QSqlQuery count(db);
        QSqlQuery update(db);
        if (!count.prepare(QString::fromLatin1(kCountRecId))
            || !update.prepare(updateStatement(QStringLiteral(":recId")))) {
            m_stLastSqlError = count.lastError().isValid() ? count.lastError().text() : update.lastError().text();
            m_stLastError = tr("The log could not be written.");
            bOk = false;
        }
        for (int i = 0; bOk && i < lstNew.size(); ++i)
            bOk = writeUpdate(count, update, lstNew.at(i), true);
    }
    if (bOk && !db.commit()) {
        m_stLastSqlError = db.lastError().text();
        m_stLastError = tr("The log could not be written.");
        qCWarning(lcLogbook) << "commit of" << lstNew.size() << "updates failed:" << m_stLastSqlError;
        bOk = false;
    }
    if (!bOk) {
        // Also after a failed commit, which can leave the transaction open and would block the
        // next one.
        db.rollback();
        return false;
    }
    // After the commit, so that a rolled-back change does not make the worked list forget contacts
    // that are still in the log unchanged.
    if (CWorkedLog *pWorked = CWorkedLog::current()) {
        for (const QsoData &qso : lstOld)
            pWorked->forgetQso(qso);
    }
    return true;
}

void CLogDb::deleteAllQsos()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery query(db);
    query.exec(QStringLiteral("delete FROM tbl_logQSO "));
    db.commit();
}

// One transaction per group of up to 100 ids, so 250 ids take three. The write lock is free
// between them, and an empty list touches nothing.
void CLogDb::deleteQsos(const QList<quint32> &lstRecIds)
{
    QSqlDatabase db = QSqlDatabase::database();
    for (const QString &st : deleteByIdsStatements(lstRecIds)) {
        db.transaction();
        QSqlQuery query(db);
        query.exec(st);
        db.commit();
    }
}

void CLogDb::deleteQso(quint32 uiRecId)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery query(db);
    query.exec(QStringLiteral("delete FROM tbl_logQSO ") + QStringLiteral(" WHERE ( recId=%1 ) ").arg(uiRecId));
    db.commit();
}

bool CLogDb::setBandActive(const QString &stBand, bool bActive)
{
    // The flag is written into the text as 1 or 0, while the name is bound. A name that is not in
    // the table changes no row and still gives true.
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE tbl_bandsList SET isActive = ")
                  + (bActive ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral(" WHERE bandName = :bandName"));
    query.bindValue(QStringLiteral(":bandName"), stBand);
    if (query.exec())
        return true;
    m_stLastError = query.lastError().text();
    return false;
}

// --- QSL status and write-back ---------------------------------------------

bool CLogDb::updateQslStatus(const QsoData &qso, bool bSent)
{
    // The direction picks the date column, the flag bit and the source date together, so these
    // three must stay in step.
    const QString stColumn = bSent ? QStringLiteral("eQslSent") : QStringLiteral("eQslRecv");
    const uint uiBit = bSent ? uint(QsoData::QslSentEQsl) : uint(QsoData::QslRcvdEQsl);
    const QDate date = bSent ? qso.dateEQslSent : qso.dateEQslRcvd;
    QSqlQuery query;
    // Matches to the minute, unlike the duplicate rules: 12:05:10 finds a row stored with
    // 12:05:48. Every row with that call, mode and minute is updated, and no match at all still
    // counts as success. coalesce is needed because NULL | :bit would give NULL; with flags 4 and
    // bit 1 the result is 5.
    bool bOk =
        query.prepare(QStringLiteral("UPDATE tbl_logQSO SET ") + stColumn
                      + QStringLiteral(" = :date, qslFlags = (coalesce(qslFlags, 0) | :bit) "
                                       "WHERE stCall = :stCall AND stMode = :stMode AND "
                                       "strftime('%Y%m%d%H%M', :startTime) = strftime('%Y%m%d%H%M', startTime)"));
    if (bOk) {
        // An invalid date is stored as NULL and so clears the column, while the flag bit is set
        // all the same.
        query.bindValue(QStringLiteral(":date"),
                        date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QVariant::String));
        query.bindValue(QStringLiteral(":bit"), uiBit);
        query.bindValue(QStringLiteral(":stCall"), qso.stCall);
        query.bindValue(QStringLiteral(":stMode"), qso.stMode);
        query.bindValue(QStringLiteral(":startTime"), QsoData::sqlTimeText(qso.startTime(false)));
        bOk = query.exec();
    }
    if (bOk)
        return true;
    qCWarning(lcLogbook) << "QSL status update failed:" << query.lastError().text();
    if (!m_bQuiet)
        UserPrompt::instance()->warning(QStringLiteral("Error"), QStringLiteral("Update QSO data in log failed."));
    return false;
}

// The counterpart of insertQsoList: here a match in the log is required, and a record without one
// is counted as bad. lstWritten receives the indexes of the records written back.
bool CLogDb::recoverQsoList(const QList<QsoData *> &lstQsos, QList<int> &lstWritten, CLogProgress *pProgress)
{
    const int n = lstQsos.size();
    const QString stStatus = tr("%1 QSO's, %2 bad QSO, time %3 sec");
    report(pProgress, 0, tr("Recovering %1 from %2").arg(0).arg(n));
    QCoreApplication::processEvents();

    // REPLACE deletes the row with the same recId and inserts the new one under that id, so the id
    // has to be among the columns.
    const QString stSql = QStringLiteral("REPLACE INTO tbl_logQSO ") + QsoData::sqlColumnsWithRecId()
                          + QStringLiteral("VALUES ") + QsoData::sqlBindNamesWithRecId();
    QSqlDatabase db = QSqlDatabase::database();
    int nWritten = 0;
    int nUnknown = 0;
    int nFailed = 0;
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    {
        // Ends with the block, so that the file has its old journal mode back before the message
        // box opens.
        CBulkWriteMode bulk(db);
        QList<QVariantList> lRows;
        QList<int> lPending;
        for (int i = 0; i < n; ++i) {
            quint32 uiFound = 0;
            const QsoData *pQso = lstQsos.at(i);
            // A null pointer is counted like a record the log does not know. No set of pending
            // keys is needed, as a match is a row that is already stored; if two records find the
            // same row, the later one stays.
            if (!pQso || !countDuplicates(*pQso, &uiFound)) {
                ++nUnknown;
            } else {
                // The row the search found is the one written, whatever
                // record id the record itself carries.
                QVariantList row {uiFound};
                // The values follow the id in the order of sqlColumnsWithRecId; the binding goes
                // by position.
                row.append(pQso->sqlValues());
                lRows.append(row);
                lPending.append(i);
            }
            // Writes a full batch, or the rest at the last record. The rest may be empty, which
            // writeLogBatch accepts as done.
            if (i == n - 1 || lRows.size() == kListBatch) {
                m_stLastError.clear();
                if (writeLogBatch(db, {}, stSql, lRows, nullptr)) {
                    lstWritten.append(lPending);
                    nWritten += lPending.size();
                } else {
                    m_stLastError = tr("Insert new QSO FAILED!");
                    nFailed += lPending.size();
                }
                lRows.clear();
                lPending.clear();
            }
            report(pProgress, i,
                   stStatus.arg(nWritten).arg(nUnknown).arg((QDateTime::currentMSecsSinceEpoch() - t0) / 1000));
            QCoreApplication::processEvents();
        }
    }
    report(pProgress, n, stStatus.arg(nWritten).arg(nUnknown).arg((QDateTime::currentMSecsSinceEpoch() - t0) / 1000));
    // Unknown and failed records are shown apart: with 120 records, 5 unknown and a failed batch
    // of 100, 15 are recovered.
    if (!m_bQuiet) {
        QString stText =
            QStringLiteral("Total: %1 QSO's\r\nRecovered in LOG: %2\r\nBad QSO: %3").arg(n).arg(nWritten).arg(nUnknown);
        if (nFailed > 0)
            stText += QStringLiteral("\r\nFailed QSO: %1").arg(nFailed);
        UserPrompt::instance()->information(tr("Recovering completed"), stText);
    }
    return true;
}

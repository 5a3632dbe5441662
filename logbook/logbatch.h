#pragma once

#include "logbook/logrow.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

// Bulk writing to the log table, shared by the bulk insert, the write-back
// and the file import.
//
// While a CBulkWriteMode lives the connection runs in SQLite's write-ahead
// log (unless another connection keeps it from switching): a batch's commit
// appends to the "-wal" file and, written by writeLogBatch with
// "PRAGMA synchronous=NORMAL", waits for no disk flush. Every committed batch
// survives a crash of the process, and an interrupted one is never seen: the
// next open replays the committed frames only. Outside a batch the
// connection stays at "PRAGMA synchronous=2", so a QSO saved meanwhile (the
// event loop runs during an import) is flushed when its commit returns. The
// destructor copies the log back into the file (a checkpoint, flushed),
// empties the "-wal" file and sets the journal mode the file had before, so
// the logbook is one self-contained file again outside bulk work. The page
// cache is raised to kBulkCacheKiB meanwhile (and set back afterwards).
class CWalCheckpointer;

class CBulkWriteMode
{
public:
    // How the write-ahead log is copied back into the file while the bulk
    // work runs.
    enum class Checkpoints {
        // By the writing connection itself, after the commit that took the
        // log past SQLite's limit (its default); the connection is kept
        // exclusive meanwhile.
        Inline,
        // By a thread of its own on a connection of its own, woken by the
        // commits, while the writer goes on: a checkpoint reads back and
        // writes every page its commits wrote and flushes the file, a tenth
        // of an import's time on its thread. The writing connection then
        // takes its locks per transaction (the checkpointer needs to open
        // the file). Past kInlineCheckpointFrames the writer checkpoints
        // itself as well, so that the log stays bounded whatever the
        // thread manages. The caller holds the checkpoints while other
        // code may look at the file (see holdCheckpoints).
        Background,
    };
    explicit CBulkWriteMode(QSqlDatabase db, Checkpoints checkpoints = Checkpoints::Inline);
    ~CBulkWriteMode();
    CBulkWriteMode(const CBulkWriteMode &) = delete;
    CBulkWriteMode &operator=(const CBulkWriteMode &) = delete;

    // The background thread is woken after a commit that leaves at least
    // this many pages in the log (SQLite's own limit for a checkpoint);
    // past the second figure (64 MB of 4 KiB pages) the writer runs one.
    static constexpr int kBackgroundCheckpointFrames = 1000;
    static constexpr int kInlineCheckpointFrames = 16384;

    // While held (the event loop runs), no background checkpoint writes into
    // the file: a copy an operator's backup takes meanwhile is as whole as
    // with checkpoints by the writer. Holding waits for a running one to end;
    // a commit meanwhile has its checkpoint begin when the hold ends.
    void holdCheckpoints(bool bHold);

    // Bulk work inserts into every index of the log all over: with SQLite's
    // default cache of 2 MB the index pages of a 100,000-QSO log (about
    // 8 MB) are read again and again, a fifth of an import's time. 32 MB
    // hold those of a log several times that size; the memory goes back
    // when the bulk work ends.
    static constexpr int kBulkCacheKiB = 32768;

private:
    QSqlDatabase m_db;
    QString m_stJournalMode; // as the file had it, lower case
    QString m_stCacheSize; // as the connection had it
    QString m_stAutoCheckpoint; // as the connection had it, with Background
    std::unique_ptr<CWalCheckpointer> m_pCheckpointer;
};

// How a batch written inside an open commit group is undone when it fails.
enum class BatchUndo {
    // The batch is a savepoint of the group and is undone alone.
    Savepoint,
    // No savepoint: SQLite copies every page a savepoint changes first,
    // about a fifth of an import's time. A failing batch leaves the group
    // to its caller, who rolls it back and writes the batches again (see
    // CLogCommitGroup::rollback).
    Group,
};

// One batch in one transaction: deletes the rows lstDeleteIds (at most 100
// ids per statement), then runs stSql once per row of lstRows (row-major
// values, bound positionally as a batch). Any failure rolls the whole batch
// back and gives false with the driver's text in *pstError. The commit runs
// with "PRAGMA synchronous=NORMAL", which is set back to 2 afterwards.
bool writeLogBatch(QSqlDatabase db, const QList<quint32> &lstDeleteIds, const QString &stSql,
                   const QList<QVariantList> &lstRows, QString *pstError);
struct sqlite3;
struct sqlite3_stmt;

// The insert statement of a series of batches on one connection, prepared
// by the first batch that uses it and kept for the next ones: an import of
// many batches parses and plans it once, not once per batch. It must go
// before the connection does.
class CLogInsertStatement
{
public:
    CLogInsertStatement() = default;
    ~CLogInsertStatement();
    CLogInsertStatement(const CLogInsertStatement &) = delete;
    CLogInsertStatement &operator=(const CLogInsertStatement &) = delete;

private:
    friend class CLogInsertAccess;
    sqlite3 *m_pDb = nullptr;
    sqlite3_stmt *m_pStmt = nullptr;
    QString m_stSql;
};

// The same with rows made ready beforehand (the bulk paths build them where
// the records are read, off the writing thread). With pStatement the insert
// is kept there between batches.
bool writeLogBatch(QSqlDatabase db, const QList<quint32> &lstDeleteIds, const QString &stSql,
                   const std::vector<CLogRow> &vecRows, QString *pstError, BatchUndo undo = BatchUndo::Savepoint,
                   CLogInsertStatement *pStatement = nullptr);

// A commit group: while its transaction is open, every writeLogBatch on the
// connection is a savepoint of it (a failing batch is still undone whole and
// alone), and the group commits them together, without a disk flush. Fewer
// commits write the index pages that many batches share once, not once per
// batch. A process that dies keeps the committed groups, so whole batches
// only. The destructor commits what is open.
class CLogCommitGroup
{
public:
    explicit CLogCommitGroup(QSqlDatabase db) : m_db(db) {}
    ~CLogCommitGroup() { commit(); }
    CLogCommitGroup(const CLogCommitGroup &) = delete;
    CLogCommitGroup &operator=(const CLogCommitGroup &) = delete;

    // Opens the transaction unless it is open; false when it cannot (the
    // batches then commit one by one).
    bool begin();
    // The same, taking the write lock at once ("BEGIN IMMEDIATE"): no other
    // connection commits from then on until this group is committed.
    bool beginImmediate();
    // Commits the open transaction (true when nothing was open); on failure
    // it is rolled back and false comes back.
    bool commit();
    // Undoes every batch of the open transaction (after a batch written
    // with BatchUndo::Group failed).
    void rollback();
    bool isOpen() const { return m_bOpen; }

private:
    QSqlDatabase m_db;
    bool m_bOpen = false;
};

class QsoData;

// The SQLite handle under a connection of Qt's SQLite driver, or null.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// The call-and-second duplicate rule of CLogDb::countDuplicates with its
// statement prepared once, for the many look-ups of one import on one
// connection. Same answers: a failing statement counts as no duplicate.
class CCallSecondLookup
{
public:
    explicit CCallSecondLookup(QSqlDatabase db);
    // On a connection of SQLite itself (a reading thread's own); then
    // usable() must hold, as there is no fallback through Qt.
    explicit CCallSecondLookup(sqlite3 *pDb);
    ~CCallSecondLookup();
    CCallSecondLookup(const CCallSecondLookup &) = delete;
    CCallSecondLookup &operator=(const CCallSecondLookup &) = delete;

    // True when a row matches; *pRecId then receives one matching row's id.
    // Look-ups run in one read transaction of their own (opened by the first
    // one when none is open), so that SQLite checks the file and its lock
    // once, not for every record.
    bool find(const QsoData &qso, quint32 *pRecId);
    bool find(const QString &stCall, const QDateTime &dtStart, quint32 *pRecId);
    // The call and start time taken from a row of QsoData::sqlRow()
    // (columns 2 and 3, exactly the texts the log stores).
    bool find(const CLogRow &row, quint32 *pRecId);
    // Ends that read transaction; call before writing on the connection.
    void release();
    // The statement is prepared (the look-ups go straight to SQLite).
    bool usable() const { return m_pStmt != nullptr; }
    // The last look-up's statement failed (its answer was "no duplicate").
    bool lastFailed() const { return m_bFailed; }

private:
    // Binds parameters 1 and 2, steps, reads the answer and resets.
    template <class Bind> bool run(Bind bind, quint32 *pRecId);

    sqlite3 *m_pDb = nullptr;
    sqlite3_stmt *m_pStmt = nullptr; // null: each look-up goes through Qt
    bool m_bReading = false; // the read transaction is ours
    bool m_bFailed = false;
};

// "delete FROM tbl_logQSO  WHERE recId IN ( ids ) " for up to 100 ids each.
QStringList deleteByIdsStatements(const QList<quint32> &lstRecIds);

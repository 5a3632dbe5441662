#pragma once

#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>

#include "country/countrystore.h"
#include "logbook/qsodata.h"

#include <atomic>
#include <mutex>
#include <utility>

// The logbook database object: owns the program's connection to the
// logbook file (the Qt default connection, driver "QSQLITE") and offers the
// key/value settings table tbl_settings through a grouped interface.
//
// One object serves the process (instance()); it is created before the main
// window and lives until the application object is destroyed. Other logbook
// code runs its statements on the same default connection.
//
// Threading: the connection belongs to the thread that opened it (the GUI
// thread). The settings store lock is not recursive and serialises groups
// across the process: one group is open at a time, a second thread's
// beginGroup waits until the first thread's endGroup, and groups do not nest
// (a nested beginGroup on the holding thread is refused instead of blocking
// forever). A group counts as open only for the thread that opened it.
//
// Failures: when the file cannot be opened the user is told once, the
// connection stays closed, and every later read yields the caller's default
// while every write reports false.
class CDBQuorvel : public QObject, public CountryStore
{
    Q_OBJECT
public:
    // Public so tests and tools can own a short-lived object; the program
    // uses instance().
    explicit CDBQuorvel(QObject *parent = nullptr);
    ~CDBQuorvel() override;

    // The process-wide object, created on first use (GUI thread, after the
    // application object exists) and destroyed when that object goes away.
    static CDBQuorvel *instance();

    // SQLite's process-wide settings, made once at the start of a process,
    // before any thread uses SQLite (later calls change nothing): SQLite
    // keeps no count of its memory, which it would take a lock of the whole
    // process for at every allocation and release. An import's threads
    // (the writer, the parsing threads' look-ups, the checkpointer) then do
    // not queue on that one lock. Nothing of the program reads the count.
    static void configureSqlite();

    // Opens userDataDir() + "/quorvel.db3" (the folder is created when
    // missing). Returns whether the file is open.
    bool open();
    // Opens the given file on the default connection and checks the tables.
    // Before anything is written the file is checked (PRAGMA quick_check):
    // a damaged file, or an SQLite file that holds tables but not the log
    // table, is refused and left as it was, byte for byte. On failure shows
    // "Data base ERROR:" with the driver's or SQLite's text and the path and
    // returns false; the connection stays closed.
    bool openFile(const QString &stPath);
    // Makes openFile's check of stPath before writing (the same quick_check
    // and table test) on a worker, with a read-only connection of its own,
    // while the start goes on; the next openFile of stPath takes that
    // finding instead of checking again. The caller writes nothing to the
    // file meanwhile. When the worker cannot read the file (none yet, or one
    // it may not read read-only), openFile checks as before.
    void checkAhead(const QString &stPath);
    // The file open() opens: userDataDir() + "/quorvel.db3".
    static QString defaultFile();
    bool isOpen() const;
    QSqlDatabase database() const override { return m_db; }

    // Creates the missing ones of the eight expected tables, then always
    // upgrades tbl_bandsList's columns, creates the view vwLogData when
    // missing and refills tbl_mainMode.
    void checkTables();
    // Creates one table by name; unknown names do nothing.
    void createTable(const QString &stTableName);
    // Version text of a table from tbl_dbVersion; false (and stVersion
    // untouched) when there is no row or the statement fails.
    bool tableVersion(const QString &stTableName, QString &stVersion);

    // Stores a QSO that the operator saved, unless the log already holds one
    // with the same call, mode and start second (then false, nothing stored,
    // no message). A save that cannot be stored (closed or failing database)
    // is reported to the user as an error and gives false; the caller keeps
    // the record it passed. On success the record's uiRecId is the new row.
    // pbFailed, when given, tells a refused save (true) from a stored QSO or
    // a duplicate (false).
    //
    // A save never waits for the log's lock: when another connection holds
    // it (another program, or a long read of this one) the QSO waits in the
    // program, in the order it was saved, behind any that wait already, and
    // is stored by a retry every kSaveRetryMs; addQso then gives false with
    // *pbFailed false (the QSO is taken), signalSavesWaiting tells how many
    // wait and why, and signalWaitingQsoStored reports each one stored.
    //
    // The waiting QSOs are kept on disk as well, in "waiting_qso.adi"
    // beside the log (each one appended as it comes, the file gone when
    // none waits, rewritten with those left at the end of a run): a run that
    // ends or dies before the lock is free loses none, and the next opening
    // of the log takes them up again (one stored already is a duplicate
    // then, not stored twice). At most kMaxWaitingSaves wait.
    bool addQso(QsoData *pQso, bool *pbFailed = nullptr);
    // How many saved QSOs wait for the log.
    int waitingSaveCount() const { return m_lstWaiting.size(); }
    // The file of the waiting QSOs.
    QString waitingSavesFile() const;
    // The end of a run: the waiting QSOs are stored, waiting up to iWaitMs
    // in all for the lock; when some still cannot be stored the operator
    // is told that they stay in the file of the waiting QSOs for the next
    // start. Returns how many were not stored.
    int storeWaitingSaves(int iWaitMs);
    // The most any statement of the program's connection waits for another
    // connection's lock (Qt's driver would wait 5 s, twice per save): long
    // enough for another connection's commit to end, short enough that the
    // GUI thread never stalls for it. A lock held longer (another program)
    // makes the statement fail at once; a save never waits at all and, met
    // by a lock, waits in the program instead and is retried every
    // kSaveRetryMs.
    static constexpr int kLockWaitMs = 100;
    static constexpr int kSaveRetryMs = 500;
    // The most QSOs that wait: a stream from outside (UDP) that goes on
    // while the log stays locked must not grow the program without bound;
    // a day of contest QSOs fits many times. Beyond it a save is refused
    // and the operator told (once until the queue is stored).
    static constexpr int kMaxWaitingSaves = 10000;
    // Waiting QSOs stored per transaction (and per retry).
    static constexpr int kStoreBatch = 100;
    // Whether the database's error text is SQLite's for another
    // connection's lock ("database is locked", "database table is locked"):
    // a read may succeed later and is no fault of the log.
    static bool isLockedError(const QString &stError);

    // Settings store. beginGroup returns false, and opens nothing, for an
    // empty section name or a nested call; otherwise it waits for the store
    // lock and returns true. endGroup does nothing unless the calling thread
    // holds the open group.
    bool beginGroup(const QString &stSection) override;
    void endGroup() override;
    QString currentSection() const;

    // Reads return the default when no group is open or no row exists.
    QString value(const QString &stKey, const QString &stDefault = QString());
    bool valueBool(const QString &stKey, bool bDefault = false);
    // Signed 32-bit despite the name; stored text that is not a number reads
    // 0, an empty stored text reads the default.
    int valueUInt(const QString &stKey, int iDefault = 0) override;
    // Writes return false when no group is open or the row was not written.
    bool setValue(const QString &stKey, const QString &stValue);
    bool setValueBool(const QString &stKey, bool bValue);
    bool setValueUInt(const QString &stKey, int iValue) override;

    // Every key of the open group with its stored text, in one statement
    // (empty without a group).
    QMap<QString, QString> groupValues();

    bool readValue(const QString &stKey, QString &stValue);
    bool writeValue(const QString &stKey, const QString &stValue);

    // Every settings row, ordered by section; usable without a group.
    QSqlQuery allSettingsQuery();

signals:
    // nWaiting saved QSOs wait for the log's lock (0: all are stored now).
    void signalSavesWaiting(int nWaiting, const QString &stReason);
    // A QSO that had waited for the log is stored (its uiRecId set).
    void signalWaitingQsoStored(const QsoData &qso);

private:
    enum class SaveOutcome { Stored, Duplicate, Locked, Failed };
    // One insert, waiting at most iWaitMs for another connection's lock.
    SaveOutcome trySave(QsoData &qso, int iWaitMs, QString *pstReason);
    void reportFailedSave(const QsoData &qso, const QString &stReason);
    // Queues the QSO (false, nothing queued, when kMaxWaitingSaves wait).
    bool waitForLog(const QsoData &qso, const QString &stReason);
    // Appends the QSO to the file of the waiting QSOs.
    bool appendWaitingSave(const QsoData &qso);
    void retryWaitingSaves();
    // Stores up to kStoreBatch waiting QSOs from the front in one
    // transaction, waiting at most iWaitMs for the lock: how many left the
    // queue, or -1 (none) when the log is still locked.
    int storeWaitingBatch(int iWaitMs, QString *pstReason);
    // Writes the waiting QSOs to their file (removes it when none waits);
    // false when the file could not be written.
    bool keepWaitingSaves();
    // At opening: the QSOs an earlier run left waiting go to the queue.
    void takeUpWaitingSaves();

    // Why the file open on db must not be written to, or empty when it may.
    // pbRan, when given, tells whether the check's statement ran at all.
    static QString refusalBeforeWriting(const QSqlDatabase &db, bool *pbRan = nullptr);
    bool holdsGroup() const;
    void releaseConnection();

    QSqlDatabase m_db;
    QString m_stSection; // written and read only by the group's thread

    std::mutex m_storeLock;
    // Owns m_storeLock from beginGroup to endGroup, so destruction or an
    // early return can never leave it locked.
    std::unique_lock<std::mutex> m_groupGuard;
    std::atomic<Qt::HANDLE> m_hGroupThread {nullptr};

    QList<QsoData> m_lstWaiting; // saves waiting for the log's lock, in order
    QString m_stWaitReason;
    bool m_bFullTold = false; // the operator knows the queue is full
    QTimer m_retryTimer;
    // checkAhead's finding for m_stAheadFile: whether the worker read the
    // file, and its refusal.
    QFuture<std::pair<bool, QString>> m_checkAhead;
    QString m_stAheadFile;
};

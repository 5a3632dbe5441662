#pragma once

#include "logbook/bandplan.h"
#include "logbook/qsodata.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class CLogProgress;
class QWidget;

// What a log scan reports while it runs on its pool thread. The starter
// connects these signals to the progress dialog; emitted on the pool
// thread, they reach the dialog queued, in order, in the GUI thread.
class CLogScanReporter : public QObject
{
    Q_OBJECT
signals:
    void progressRangeChanged(int iMinimum, int iMaximum);
    void progressValueChanged(int iValue);
    void progressTextChanged(const QString &stText);
};

// Access to the log table tbl_logQSO: inserts under the two duplicate rules,
// bulk inserts, updates, deletes, criteria queries and the band rows.
//
// Callers create the object on the stack for one or a few operations. Every
// statement runs on the logbook's default connection in the calling thread
// (the GUI thread), except criteria that carry SQL from outside the program,
// which run on a read-only connection of this object (see CriteriaSource).
//
// Duplicate rules:
//  - call, mode and second (insertQso, insertQsoIfNew);
//  - call and second, mode not compared (countDuplicates, bulk work).
// Start times agree to the second when SQLite's strftime renders both alike.
//
// Bulk writes run one prepared statement as a batch inside one transaction
// per batch; a failing batch is rolled back whole. While they run the
// connection uses "PRAGMA synchronous=NORMAL" with its own journal (never an
// in-memory one), so a process that dies mid-way leaves whole batches only.
class CLogDb
{
public:
    // Where a criteria text comes from. Values are always bound parameters;
    // the key custom carries SQL and is therefore treated by source:
    //  - Program: the program's own callers (statistics and the like): the
    //    condition is used on the logbook connection;
    //  - Module: SQL from outside the program (saved reports, contest and
    //    QML modules): the whole statement runs on a read-only connection;
    //  - Filter: texts that contain values typed by the user or read from a
    //    file or the network: a custom item makes the criteria match nothing.
    enum class CriteriaSource { Filter, Module, Program };

    // Outcome of insertQsoIfNew for callers that must tell a duplicate from
    // a failure.
    enum class InsertOutcome { Inserted, Duplicate, Failed };

    explicit CLogDb(QWidget *pParent = nullptr);
    ~CLogDb();
    CLogDb(const CLogDb &) = delete;
    CLogDb &operator=(const CLogDb &) = delete;

    QString takeLastError();
    QString lastError() const { return m_stLastError; }
    // The database's own text of the last failed insertQsoIfNew or
    // updateQso statement (empty when none failed there).
    QString lastSqlError() const { return m_stLastSqlError; }
    // Whether the last failed insertQsoIfNew or insertQsoBatch met another
    // connection's lock (SQLite's "database is locked"): the save may
    // succeed later.
    bool lastFailureWasLocked() const { return m_bLastLocked; }

    // --- Storage ---
    // Call-and-second rule. True when a row matches; *pRecId then receives
    // one matching row's id.
    bool countDuplicates(const QsoData &qso, quint32 *pRecId = nullptr);
    // Call-mode-and-second rule; "QSO exists!" or "Insert new QSO FAILED!" as
    // the last error on false. The caller's record is not changed.
    bool insertQso(QsoData qso);
    // Silent variant: true with the new row id in qso.uiRecId; false for a
    // duplicate or a failure (pOutcome tells which). The last error is not
    // touched.
    bool insertQsoIfNew(QsoData &qso, InsertOutcome *pOutcome = nullptr);
    // Runs a prepared, bound insert statement as a batch; the caller owns
    // the transaction.
    bool insertQsoImport(QSqlQuery &query);
    // Bulk insert in batches of 100 (call-and-second rule against the log and
    // against the records already taken). lstInserted receives the indexes
    // of the stored records; records of a failed batch are not in it.
    // Always true.
    bool insertQsoList(QList<QsoData> &lstQsos, QList<int> &lstInserted, CLogProgress *pProgress);
    // One list of records from a stream (another program's QSOs) written in
    // one transaction, as a batch of the bulk insert, but without progress,
    // events or message box: a record that the call-and-second rule finds
    // in the log or earlier in the list is not written. lstOutcomes gets
    // one outcome per record, and written records their row id. False when
    // the batch failed: nothing of it is written, lastError and
    // lastSqlError say why.
    bool insertQsoBatch(QList<QsoData> &lstQsos, QList<InsertOutcome> &lstOutcomes);
    // Writes newQso over the row newQso.uiRecId. The old QSO is withdrawn
    // from the worked-calls index only when the update succeeded.
    bool updateQso(QsoData newQso, QsoData oldQso);
    // Writes every record of lstNew over its row (uiRecId) in one
    // transaction: all of them or none. False when a row is missing or a
    // statement or the commit fails: then nothing is changed, the last error
    // names what failed and lastSqlError gives the database's reason ("database
    // or disk is full", "database is locked"). On success the records of
    // lstOld are withdrawn from the worked-calls index. No events are
    // processed while the transaction is open, so nothing else the program
    // does can join it.
    bool updateQsos(const QList<QsoData> &lstNew, const QList<QsoData> &lstOld);
    void deleteAllQsos();
    // At most 100 ids per statement.
    void deleteQsos(const QList<quint32> &lstRecIds);
    void deleteQso(quint32 uiRecId);
    // False, with the error in lastError, when the statement failed.
    bool setBandActive(const QString &stBand, bool bActive);

    // --- QSL update and write-back ---
    // Sets the eQSL date (sent or received) and ORs the record's eQSL bit of
    // that direction into qslFlags of every row with the record's call and
    // mode whose start lies in the same minute. True when the statement ran.
    bool updateQslStatus(const QsoData &qso, bool bSent);
    // Writes complete records back over the row that the call-and-second
    // search finds for each of them, in batches of 100. lstWritten receives
    // the positions that were written. Always true.
    bool recoverQsoList(const QList<QsoData *> &lstQsos, QList<int> &lstWritten, CLogProgress *pProgress);

    // --- Criteria and queries ---
    static QsoData recordToQso(const QSqlRecord &rec);
    // Condition text of a search text; the patterns go to pBinds.
    static QString searchTextCondition(const QString &stText, QVariantHash *pBinds);
    static QString sortClause(const QString &stSort);
    // WHERE text (" WHERE ..." or empty) and ORDER text of a criteria text,
    // with the values to bind by name. Returns whether the criteria need the
    // read-only connection (a custom item of a Module source).
    static bool criteriaToSql(const QString &stCriteria, QString &stWhere, QString &stOrder, QVariantHash &binds,
                              CriteriaSource source = CriteriaSource::Filter);

    QsoData selectQsoByRecId(quint32 uiRecId);
    QsoData lastQsoWithCall(const QString &stCall, const QString &stMyCall);
    QList<QsoData> selectQsosBetween(const QDateTime &dtFrom, const QDateTime &dtTo);
    QList<quint32> selectRecIds(const QString &stCriteria, CriteriaSource source = CriteriaSource::Filter);
    int countQsos(const QString &stMode, const QString &stBand);
    QList<QsoData> selectQsos(const QString &stCriteria, CriteriaSource source = CriteriaSource::Filter);
    QVariantList selectQsoList(const QString &stCriteria, CriteriaSource source = CriteriaSource::Filter);
    // Live result sets; the caller reads and drops them before this object
    // goes away (a Module source runs them on this object's read-only
    // connection).
    QSqlQuery queryQsos(const QString &stCriteria, int &iCount, CriteriaSource source = CriteriaSource::Filter);
    QSqlQuery queryQsosWithRecIds(const QString &stCriteria, quint32 &uiCount,
                                  CriteriaSource source = CriteriaSource::Filter);
    // Rows "band, stColumn, max(stMaxOf)" over the log rows ("t1") the
    // criteria select, grouped by the band and stColumn (the band is each
    // row's band as the criteria see it: its plan row, else its ADIF band):
    // one pass over the log where a table of marks would otherwise ask once
    // per cell. The rows are grouped by frequency first and each frequency
    // given its band once (a band a QSO costs half the pass). stColumn and
    // stMaxOf are the program's own fixed texts, never outside input. A
    // failed query comes back inactive.
    QSqlQuery queryBandGroups(const QString &stCriteria, const QString &stColumn, const QString &stMaxOf,
                              CriteriaSource source = CriteriaSource::Program);
    // One row of queryQsosWithRecIds as a cleared record filled from every
    // exported column (times read as "dd.MM.yyyy hh:mm:ss" UTC), with
    // stDxPfx from the resolver.
    static QsoData exportRowToQso(const QSqlRecord &rec);
    QList<BandRecord> loadBandList(bool bActiveOnly);
    // Sets the spot's QSO state from the worked-calls index for its call,
    // the band row's name and the prefix number. A spot without a mode of
    // its own (empty, "NONE", "ALL") is judged in the current global mode.
    // Spot is the spot record (CKovDxData): the logbook reads its call and
    // mode and writes its state without depending on the spot code above it.
    template <class Spot> bool checkSpotQsoState(Spot &spot, BandRecord band, int iPfx)
    {
        spot.m_dxQSOState = decltype(spot.m_dxQSOState)(spotQsoState(spot.m_stCall, spot.m_stMode, band, iPfx));
        return true;
    }
    // The state code itself (-1 while no worked-before index exists).
    static int spotQsoState(const QString &stCall, const QString &stSpotMode, const BandRecord &band, int iPfx);
    // Where the current global mode comes from: installed by the owner of
    // the global settings. While it has none to give (or none is installed)
    // a spot keeps its own mode.
    static void setCurrentModeSource(std::function<std::optional<QString>()> fn);

    // --- Log scans ---
    // Whole-log scans run as tasks on the global thread pool, each on a
    // database connection of its own, while the starter runs the progress
    // dialog modally; a starter returns only after its task has finished.
    //
    // The dialog comes from the installed factory (the GUI installs one
    // that makes the shared progress dialog with the given parent): any
    // object with the slots setProgressData(int,int), setValue(int),
    // updateStatusInfo(QString), close() and exec() serves; exec() must run
    // until close(). Without a factory the starter waits in a local event
    // loop. The factory's object is deleted by the starter.
    using ScanDialogFactory = std::function<QObject *(QWidget *pParent)>;
    static void setScanDialogFactory(ScanDialogFactory fn);

    // Rewrites dxPfx of every QSO from the resolver, one call at a time,
    // in transactions of 100 calls. False, with the reason as the last
    // error (and a warning box unless quiet), when the scan could not open
    // the logbook or some rows could not be written.
    bool runVerifyCallsTask();
    // Band names (band-plan row order) or modes (text order) in the log.
    QStringList runDistinctListTask(bool bBands);
    // Country name -> DXCC entity number, for the entities in the log.
    QHash<QString, int> runCountryListTask();
    // The three lists at once, read side by side (one progress dialog, the
    // lists reported one after the other; the first failure is reported).
    // The reading may be begun beforehand (beginFilterLists), so that it
    // runs while the caller does other work; without it, it begins here.
    struct FilterLists
    {
        QStringList lBands;
        QStringList lModes;
        QHash<QString, int> hCountries;
    };
    struct FilterListsRead;
    static std::shared_ptr<FilterListsRead> beginFilterLists();
    FilterLists runFilterListsTask(std::shared_ptr<FilterListsRead> pRead = nullptr);

    // The tasks; they run on a pool thread and report through pReporter.
    // stDbFile is the logbook file. The renumbering gives the number of
    // calls whose rows could not be written, -1 without a connection.
    int verifyCallsTask(CLogScanReporter *pReporter, const QString &stDbFile);
    QStringList bandListTask(CLogScanReporter *pReporter, const QString &stDbFile);
    QStringList modeListTask(CLogScanReporter *pReporter, const QString &stDbFile);
    QHash<QString, int> countryListTask(CLogScanReporter *pReporter, const QString &stDbFile);
    FilterLists filterListsTask(CLogScanReporter *pReporter, FilterListsRead *pRead);

    QWidget *m_pParent = nullptr;
    QString m_stLastError;
    QString m_stLastSqlError;
    bool m_bLastLocked = false;
    bool m_bQuiet = false;

private:
    // One prepared count and update statement pair over newQso's row (the
    // update names the row by ":recId" when bRecIdBound).
    bool writeUpdate(QSqlQuery &count, QSqlQuery &update, QsoData newQso, bool bRecIdBound);
    QSqlDatabase connectionFor(bool bReadOnly);
    bool prepareCriteria(QSqlQuery &query, const QString &stSql, const QVariantHash &binds);

    template <typename T> T runScan(const std::function<T(CLogScanReporter *, const QString &)> &task, int iMaximum);
    void reportScanFailure();

    QString m_stReadOnlyName; // this object's read-only connection, when opened
    QString m_stScanError; // written by a task, read after it finished
};

#pragma once

#include "logbook/bandplan.h"
#include "logbook/qsodata.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

class CLogProgress;
class QWidget;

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
    // Writes newQso over the row newQso.uiRecId. The old QSO is withdrawn
    // from the worked-calls index only when the update succeeded.
    bool updateQso(QsoData newQso, QsoData oldQso);
    void deleteAllQsos();
    // At most 100 ids per statement.
    void deleteQsos(const QList<quint32> &lstRecIds);
    void deleteQso(quint32 uiRecId);
    void setBandActive(const QString &stBand, bool bActive);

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
    static bool criteriaToSql(const QString &stCriteria, QString &stWhere, QString &stOrder,
                              QVariantHash &binds, CriteriaSource source = CriteriaSource::Filter);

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
    QList<BandRecord> loadBandList(bool bActiveOnly);

    QWidget *m_pParent = nullptr;
    QString m_stLastError;
    bool m_bQuiet = false;

private:
    QSqlDatabase connectionFor(bool bReadOnly);
    bool prepareCriteria(QSqlQuery &query, const QString &stSql, const QVariantHash &binds);

    QString m_stReadOnlyName; // this object's read-only connection, when opened
};

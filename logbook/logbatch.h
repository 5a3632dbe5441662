#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Bulk writing to the log table, shared by the bulk insert, the write-back
// and the file import.
//
// While a CBulkWriteMode lives the connection runs with
// "PRAGMA synchronous=NORMAL"; the journal mode is left as it is (rollback
// journal or WAL), so every committed batch survives a crash of the process
// and an interrupted one is rolled back by SQLite on the next open. The
// destructor sets "PRAGMA synchronous=2" again.
class CBulkWriteMode
{
public:
    explicit CBulkWriteMode(QSqlDatabase db);
    ~CBulkWriteMode();
    CBulkWriteMode(const CBulkWriteMode &) = delete;
    CBulkWriteMode &operator=(const CBulkWriteMode &) = delete;

private:
    QSqlDatabase m_db;
};

// One batch in one transaction: deletes the rows lstDeleteIds (at most 100
// ids per statement), then runs stSql once per row of lstRows (row-major
// values, bound positionally as a batch). Any failure rolls the whole batch
// back and gives false with the driver's text in *pstError.
bool writeLogBatch(QSqlDatabase db, const QList<quint32> &lstDeleteIds, const QString &stSql,
                   const QList<QVariantList> &lstRows, QString *pstError);

// "delete FROM tbl_logQSO  WHERE recId IN ( ids ) " for up to 100 ids each.
QStringList deleteByIdsStatements(const QList<quint32> &lstRecIds);

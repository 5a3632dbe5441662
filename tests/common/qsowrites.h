#pragma once
// The logbook's change count for window tests: triggers in the test's
// logbook count the QSO rows inserted, changed and deleted (settings rows
// are left out). They live in the database file, so they outlast a
// reopened connection (the bulk writes use one). The first call sets them
// up; compare two calls.

#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace kovatest {

inline int qsoRowsWritten()
{
    QSqlQuery q;
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS test_qsoWrites (n INTEGER)"));
    q.exec(QStringLiteral("INSERT INTO test_qsoWrites SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM test_qsoWrites)"));
    for (const char *szWhat : {"INSERT", "UPDATE", "DELETE"})
        q.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_qsoWrites%1 AFTER %1 ON tbl_logQSO "
                              "BEGIN UPDATE test_qsoWrites SET n = n + 1; END")
                   .arg(QLatin1String(szWhat)));
    return q.exec(QStringLiteral("SELECT n FROM test_qsoWrites")) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace kovatest

#pragma once

// Shared set-up of the log-table tests: a fresh logbook file per test, QSO
// factories and a progress recorder.

#include "logbook/cdbquorvel.h"
#include "logbook/logprogress.h"
#include "logbook/qsodata.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include <memory>

namespace logtest {

inline void quietLogbookLog()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.logbook.info=false\nkova.logbook.debug=false"));
}

// One logbook file in a temporary folder, open on the default connection.
struct TempLog
{
    QTemporaryDir dir;
    std::unique_ptr<CDBQuorvel> db;
    QString stPath;

    bool open()
    {
        if (!dir.isValid())
            return false;
        stPath = dir.filePath(QStringLiteral("quorvel.db3"));
        db = std::make_unique<CDBQuorvel>();
        return db->openFile(stPath);
    }

    // Opening a file creates the schema with one auto-committed statement per
    // row, which is slow on disks with slow syncs; tests therefore share one
    // file and empty the log between them, reopening only a file that a test
    // broke on purpose.
    bool reset()
    {
        if (!db || !db->isOpen() || !db->database().tables().contains(QStringLiteral("tbl_logQSO")))
            return open();
        QSqlQuery q(db->database());
        q.exec(QStringLiteral("DROP TRIGGER IF EXISTS kova_test_fail"));
        q.exec(QStringLiteral("DELETE FROM tbl_logQSO"));
        q.exec(QStringLiteral("DELETE FROM tbl_bandsList WHERE recId > 56"));
        q.exec(QStringLiteral("UPDATE tbl_bandsList SET isActive = 1"));
        return true;
    }
};

inline QDateTime utc(const char *sz)
{
    QDateTime dt = QDateTime::fromString(QLatin1String(sz), Qt::ISODateWithMs);
    dt.setTimeSpec(Qt::UTC);
    return dt;
}

inline QsoData makeQso(const QString &stCall, const QDateTime &dtStart, const QString &stMode = QStringLiteral("CW"),
                       uint uiFq = 14025000)
{
    QsoData q;
    q.stCall = stCall;
    q.stMyCall = QStringLiteral("DL0KOV");
    q.setStartTime(dtStart);
    q.setEndTime(dtStart.addSecs(60));
    q.stMode = stMode;
    q.uiFqTx = uiFq;
    q.uiFqRx = uiFq;
    q.stRstSent = QStringLiteral("599");
    q.stRstRcvd = QStringLiteral("579");
    return q;
}

inline int scalar(const QString &stSql)
{
    QSqlQuery q;
    if (!q.exec(stSql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

inline QString text(const QString &stSql)
{
    QSqlQuery q;
    if (!q.exec(stSql) || !q.next())
        return QString();
    return q.value(0).toString();
}

inline int rowCount()
{
    return scalar(QStringLiteral("SELECT count(*) FROM tbl_logQSO"));
}

// Makes every insert of the call FAIL01 abort, so that its batch fails.
inline bool addFailTrigger(const QString &stCall = QStringLiteral("FAIL01"))
{
    QSqlQuery q;
    return q.exec(QStringLiteral("CREATE TRIGGER kova_test_fail BEFORE INSERT ON tbl_logQSO "
                                 "WHEN NEW.stCall = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                      .arg(stCall));
}

struct RecordingProgress : CLogProgress
{
    void setProgressData(int iMin, int iMax, int) override { lRanges.append({iMin, iMax}); }
    void setValue(int i) override { lValues.append(i); }
    void updateActionInfo(const QString &st) override { lActions.append(st); }
    void updateStatusInfo(const QString &st) override { lStatus.append(st); }
    QList<QPair<int, int>> lRanges;
    QList<int> lValues;
    QStringList lActions;
    QStringList lStatus;
};

} // namespace logtest

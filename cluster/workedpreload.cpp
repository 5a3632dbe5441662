#include "cluster/workedpreload.h"

#include "cluster/workedindex.h"
#include "logbook/scanconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>
#include <QtConcurrent>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcWorkedPreload, "kova.cluster.preload")
// The start-up timing lines (off unless asked for, as in the entry point).
Q_LOGGING_CATEGORY(lcPreloadPhases, "kova.startup.phases", QtWarningMsg)

namespace {
const char kWorkedSql[] =
    "Select DISTINCT stCall, bandName, stMode, dxPfx  FROM  tbl_logQSO AS t1  JOIN tbl_bandsList AS t2 "
    "ON(t1.frTx >= (t2.startFq * 1000) AND t1.frTx <= (t2.endFq * 1000) AND t2.ModeName = 'ALL')";
} // namespace

int countWorkedQsos(const QSqlDatabase &db, SWorkedCounts &counts)
{
    // The rows are taken out first and counted after the statement has
    // ended: while it runs it holds the file's read lock, which keeps the
    // GUI thread's writes waiting.
    struct SRow
    {
        QString stCall;
        QString stBand;
        QString stMode;
        int iDxPfx;
    };
    QVector<SRow> rows;
    {
        QSqlQuery query(db);
        // Each row is read once: no copy of the whole result in the driver.
        query.setForwardOnly(true);
        if (!query.exec(QLatin1String(kWorkedSql))) {
            qCWarning(lcWorkedPreload) << "worked-before query failed:" << query.lastError().text();
            return -1;
        }
        while (query.next()) {
            // The prefix is read as the QSO record reads it: unsigned.
            rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         static_cast<int>(query.value(3).toUInt())});
        }
    }
    for (const SRow &row : qAsConst(rows))
        counts.add(row.stCall, row.stBand, row.stMode, row.iDxPfx);
    return rows.size();
}

int preloadWorkedIndex(const QSqlDatabase &db)
{
    SWorkedCounts counts;
    const int n = countWorkedQsos(db, counts);
    if (n > 0)
        CWorkedIndex::instance().addCounts(std::move(counts));
    return n;
}

namespace {
// A read registered with the index; it runs once, on a worker thread.
struct SPreload
{
    QString stDbFile;
    QFuture<SWorkedCounts> future;
    bool bStarted = false;
};

// The read prepared and not yet started (GUI thread only).
std::shared_ptr<SPreload> g_pPrepared;

SWorkedCounts readWorkedCounts(const QString &stDbFile)
{
    QElapsedTimer timer;
    timer.start();
    SWorkedCounts counts;
    ScanConnection conn(stDbFile, false);
    int iRows = -1;
    if (conn.isOpen())
        iRows = countWorkedQsos(conn.db(), counts);
    else
        qCWarning(lcWorkedPreload) << "worked-before preload:" << conn.error();
    qCInfo(lcPreloadPhases, "worked-before preload: %d rows read and counted in %lld ms", iRows, timer.elapsed());
    return counts;
}

void launch(const std::shared_ptr<SPreload> &pPreload)
{
    if (pPreload->bStarted)
        return;
    pPreload->bStarted = true;
    pPreload->future = QtConcurrent::run(readWorkedCounts, pPreload->stDbFile);
    auto *pWatcher = new QFutureWatcher<SWorkedCounts>(QCoreApplication::instance());
    QObject::connect(pWatcher, &QFutureWatcherBase::finished, pWatcher, [pWatcher] {
        CWorkedIndex::instance().finishPendingLoad();
        pWatcher->deleteLater();
    });
    pWatcher->setFuture(pPreload->future);
}
} // namespace

void prepareWorkedIndexPreload(const QString &stDbFile)
{
    auto pPreload = std::make_shared<SPreload>();
    pPreload->stDbFile = stDbFile;
    g_pPrepared = pPreload;
    CWorkedIndex::instance().setPendingLoad([pPreload] {
        // Asked before the start: the read begins now.
        launch(pPreload);
        if (!pPreload->future.isFinished()) {
            QElapsedTimer timer;
            timer.start();
            pPreload->future.waitForFinished();
            qCInfo(lcPreloadPhases, "worked-before preload: its first use waited %lld ms", timer.elapsed());
        }
        return pPreload->future.result();
    });
}

void startPreparedWorkedIndexPreload()
{
    if (const std::shared_ptr<SPreload> pPreload = std::exchange(g_pPrepared, nullptr))
        launch(pPreload);
}

void startWorkedIndexPreload(const QString &stDbFile)
{
    prepareWorkedIndexPreload(stDbFile);
    startPreparedWorkedIndexPreload();
}

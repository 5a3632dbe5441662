// How long start-up spends filling the worked-calls index from a logbook of
// 10,000 QSOs (or the count given as the first argument): the worked-before
// query alone, the query with the index build in the calling thread, and
// the read on a worker thread as start-up runs it.
#include "cluster/workedindex.h"
#include "cluster/workedpreload.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "synthetic_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {
const char kQuery[] =
    "Select DISTINCT stCall, bandName, stMode, dxPfx  FROM  tbl_logQSO AS t1  JOIN tbl_bandsList AS t2 "
    "ON(t1.frTx >= (t2.startFq * 1000) AND t1.frTx <= (t2.endFq * 1000) AND t2.ModeName = 'ALL')";
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int iCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    ScriptedUserPrompt prompt;
    QTemporaryDir dir;
    CDBQuorvel db;
    if (!dir.isValid() || !db.openFile(dir.filePath(QStringLiteral("quorvel.db3")))) {
        std::fprintf(stderr, "cannot open a logbook in a temporary folder\n");
        return 1;
    }
    if (!bench::fillSyntheticLog(db.database(), iCount))
        return 1;

    constexpr int kRounds = 5;
    qint64 iQueryNs = 0;
    qint64 iPreloadNs = 0;
    int iRows = 0;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(db.database());
        q.exec(QString::fromLatin1(kQuery));
        int n = 0;
        while (q.next())
            ++n;
        iQueryNs += t.nsecsElapsed();
        iRows = n;

        CWorkedIndex::instance().clear();
        t.restart();
        preloadWorkedIndex(db.database());
        iPreloadNs += t.nsecsElapsed();
    }
    // Start-up's form: the read on a worker, the GUI thread free meanwhile.
    CWorkedIndex::instance().clear();
    QElapsedTimer t;
    t.start();
    startWorkedIndexPreload(dir.filePath(QStringLiteral("quorvel.db3")));
    const qint64 iStartNs = t.nsecsElapsed();
    while (CWorkedIndex::instance().hasPendingLoad())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 iReadyNs = t.nsecsElapsed();
    std::printf("logbook QSOs: %d, distinct rows: %d, index: %d calls, %d call/band/mode keys, %d countries\n", iCount,
                iRows, CWorkedIndex::instance().callCount(), CWorkedIndex::instance().callBandModeCount(),
                CWorkedIndex::instance().countryCount());
    std::printf("worked-before query alone: %.1f ms (mean of %d)\n", iQueryNs / 1e6 / kRounds, kRounds);
    std::printf("query and index build in the calling thread: %.1f ms (mean of %d)\n", iPreloadNs / 1e6 / kRounds,
                kRounds);
    std::printf("index build share: %.1f ms\n", (iPreloadNs - iQueryNs) / 1e6 / kRounds);
    std::printf("on a worker: GUI thread %.1f ms to start it, index ready after %.1f ms\n", iStartNs / 1e6,
                iReadyNs / 1e6);
    return 0;
}

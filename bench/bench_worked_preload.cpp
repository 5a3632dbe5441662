// How long start-up spends filling the worked-calls index from a logbook of
// 10,000 QSOs (or the count given as the first argument): the worked-before
// query alone, and the query with the index build, as start-up runs it.
#include "app/startup.h"
#include "cluster/workedindex.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {
const char *const kModes[] = {"CW", "SSB", "FT8", "RTTY", "BPSK31", "FT4"};
const unsigned kFrequencies[] = {1840000, 3573000, 7074000, 10136000, 14074000, 18100000, 21074000, 28074000};

bool fillLog(QSqlDatabase db, int iCount)
{
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO tbl_logQSO (recId, stCall, stMode, dxPfx, frTx, frRx) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < iCount; ++i) {
        // About one call in three is worked again on another band or mode.
        const int iStation = i % (iCount / 3 + 1);
        const unsigned uiFq = kFrequencies[(i / 7) % 8] + static_cast<unsigned>(i % 1000);
        q.addBindValue(i + 1);
        q.addBindValue(QStringLiteral("K%1X%2").arg(iStation % 10).arg(iStation, 4, 36, QLatin1Char('A')).toUpper());
        q.addBindValue(QString::fromLatin1(kModes[i % 6]));
        q.addBindValue(iStation % 340 + 1);
        q.addBindValue(uiFq);
        q.addBindValue(uiFq);
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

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
    if (!fillLog(db.database(), iCount))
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
    std::printf("logbook QSOs: %d, distinct rows: %d, index: %d calls, %d call/band/mode keys, %d countries\n", iCount,
                iRows, CWorkedIndex::instance().callCount(), CWorkedIndex::instance().callBandModeCount(),
                CWorkedIndex::instance().countryCount());
    std::printf("worked-before query alone: %.1f ms (mean of %d)\n", iQueryNs / 1e6 / kRounds, kRounds);
    std::printf("query and index build (start-up step): %.1f ms (mean of %d)\n", iPreloadNs / 1e6 / kRounds, kRounds);
    std::printf("index build share: %.1f ms\n", (iPreloadNs - iQueryNs) / 1e6 / kRounds);
    return 0;
}

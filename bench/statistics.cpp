// The statistic matrix and the statistics window's fills over the logbook
// fixture (tests/common/filledlogbook.h), 10,000 and 100,000 QSOs (or the
// counts given): the median of one call analysis (band, size and cell
// queries and the cell layout) as the operator types calls letter by letter,
// the query plan of the cell query, and "DXCC (all country)" MIXED and "CQ
// zones" MIXED, three rounds each. Every round times our fill beside its
// floor, SQLite alone answering the same table with one GROUP BY on a
// connection of its own (the ratio is per round); the first round also
// marks every cell of the table by its own criteria queries, as a cell is
// defined, and checks that the fill shows exactly those marks. Goals:
// analysis under 30 ms median on the prefix-index index; each fill within
// 0.5 s.
#include "../tests/common/filledlogbook.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/qsostatmatrix.h"
#include "logviews/statisticsfill.h"
#include "platform/scriptedprompt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct SStatistic
{
    const char *szName;
    const char *szColumn; // what a row is: the entity or the CQ zone
    bool (*fill)(CLogDb &, QStandardItemModel *, int, CLogProgress *);
    int iFirstBandColumn;
};

const SStatistic kStatistics[] = {{"DXCC (all country)", "iDxcc", statfill::fillDxccAll, 5},
                                  {"CQ zones", "iCqz", statfill::fillCqZones, 0}};

// SQLite alone: the marks of every band and entity (or zone) in one GROUP
// BY, every row stepped; seconds, -1 on error.
double floorSeconds(sqlite3 *pDb, const char *szColumn, int *pnGroups)
{
    const QByteArray baSql =
        QByteArray("SELECT t2.bandName, t1.") + szColumn
        + ", max(t1.qslRecv IS NOT NULL OR t1.loTWQslRecv IS NOT NULL) FROM tbl_logQSO AS t1 JOIN tbl_bandsList AS t2 "
          "ON t1.frTx >= t2.startFq * 1000 AND t1.frTx <= t2.endFq * 1000 AND t2.modeName = 'ALL' GROUP BY 1, 2";
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, baSql.constData(), -1, &pStmt, nullptr) != SQLITE_OK)
        return -1;
    int rc = SQLITE_ROW;
    *pnGroups = 0;
    while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW)
        ++*pnGroups;
    sqlite3_finalize(pStmt);
    return rc == SQLITE_DONE ? double(t.nsecsElapsed()) / 1e9 : -1;
}

// Every band cell of a filled table against the mark its own criteria give
// (markCell, one or two queries a cell); the count of cells that differ.
int differingCells(CLogDb &log, const QStandardItemModel &model, const SStatistic &stat, int *pnCells,
                   double *pdSeconds)
{
    const QStringList lBands = statfill::statisticsBands();
    const bool bZones = stat.iFirstBandColumn == 0;
    const int nRows = bZones ? 40 : model.rowCount() - 4;
    QElapsedTimer t;
    t.start();
    int nDiffer = 0;
    *pnCells = 0;
    for (int r = 0; r < nRows; ++r) {
        const int iValue = bZones ? r + 1 : model.item(r, 2)->text().toInt();
        for (int b = 0; b < lBands.size(); ++b) {
            QStandardItem item;
            statfill::markCell(log, &item,
                               bZones ? statfill::zoneCriteria(lBands.at(b), iValue, statfill::Mixed)
                                      : statfill::dxccCriteria(lBands.at(b), iValue, statfill::Mixed));
            const QStandardItem *pShown = model.item(r, stat.iFirstBandColumn + b);
            if (!pShown || pShown->text() != item.text() || pShown->background() != item.background())
                ++nDiffer;
            ++*pnCells;
        }
    }
    *pdSeconds = double(t.nsecsElapsed()) / 1e9;
    return nDiffer;
}

// Runs one fixture size; false when something failed or a goal was missed.
bool runSize(int nQsos)
{
    QTemporaryDir dir;
    CDBQuorvel db;
    const kovatest::SFixtureResult r =
        kovatest::openFilledLogbook(db, dir.filePath(QStringLiteral("quorvel.db3")), nQsos);
    if (!dir.isValid() || !r.bOk) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(r.stError));
        return false;
    }
    std::vector<double> vAnalysis;
    SStatMatrixQuery query;
    for (int i = 0; i < 21; ++i) {
        const QString stCall = kovatest::fixtureCall(i * 37);
        for (int n = 2; n <= stCall.size(); ++n) {
            query.stCall = stCall.left(n);
            query.iPrefixIndex = lookupDxcc(query.stCall);
            QElapsedTimer t;
            t.start();
            const SStatMatrix m = buildStatMatrix(query);
            vAnalysis.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!m.ok()) {
                std::fprintf(stderr, "matrix failed: %s\n", qPrintable(m.stError));
                return false;
            }
        }
    }
    const QStringList lPlan = statMatrixCellPlan(query);
    const bool bIndex = lPlan.join(QLatin1Char(' ')).contains(QLatin1String("idxDxPfx"));

    const double dMedian = median(vAnalysis);
    std::printf("statistics over %d QSOs: call analysis median %.2f ms (%zu runs, goal under 30 ms), cell query %s "
                "the prefix-index index (%s)\n",
                nQsos, dMedian, vAnalysis.size(), bIndex ? "uses" : "does NOT use",
                qPrintable(lPlan.join(QStringLiteral("; "))));
    bool bOk = bIndex && dMedian < 30.0;
    sqlite3 *pFloor = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dir.filePath(QStringLiteral("quorvel.db3"))).constData(), &pFloor,
                        SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "floor connection: %s\n", sqlite3_errmsg(pFloor));
        sqlite3_close(pFloor);
        return false;
    }
    for (const SStatistic &stat : kStatistics) {
        for (int iRound = 0; iRound < 3; ++iRound) {
            CLogDb log;
            QStandardItemModel model;
            QElapsedTimer t;
            t.start();
            stat.fill(log, &model, statfill::Mixed, nullptr);
            const double dOurs = double(t.nsecsElapsed()) / 1e9;
            int nGroups = 0;
            const double dFloor = floorSeconds(pFloor, stat.szColumn, &nGroups);
            QString stCells;
            if (iRound == 0) {
                int nCells = 0;
                double dCells = 0;
                const int nDiffer = differingCells(log, model, stat, &nCells, &dCells);
                bOk = bOk && nDiffer == 0;
                stCells = QStringLiteral("; each cell by its own queries %1 s (%2 cells, %3 differ)")
                              .arg(dCells, 0, 'f', 2)
                              .arg(nCells)
                              .arg(nDiffer);
            }
            std::printf("  %s MIXED, round %d: ours %.3f s, SQLite one GROUP BY %.3f s (%d groups), ours %.2f x the "
                        "floor%s (goal 0.5 s)\n",
                        stat.szName, iRound + 1, dOurs, dFloor, nGroups, dOurs / dFloor, qPrintable(stCells));
            std::fflush(stdout);
            bOk = bOk && dOurs <= 0.5 && dFloor >= 0;
        }
    }
    sqlite3_close(pFloor);
    return bOk;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false\nkova.*.info=false"));
    ScriptedUserPrompt prompt;
    std::vector<int> vSizes;
    for (int i = 1; i < argc; ++i)
        vSizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (vSizes.empty())
        vSizes = {10000, 100000};
    bool bOk = true;
    for (int n : vSizes)
        bOk = runSize(n) && bOk;
    return bOk ? 0 : 1;
}

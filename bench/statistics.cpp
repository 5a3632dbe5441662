// The statistic matrix and the statistics window's fills over the logbook
// fixture (tests/common/filledlogbook.h), 10,000 and 100,000 QSOs (or the
// counts given): the median of one call analysis (band, size and cell
// queries and the cell layout) as the operator types calls letter by letter,
// the query plan of the cell query, and one fill each of "DXCC (all
// country)" MIXED and "CQ zones" MIXED. Goals: analysis under 30 ms median
// on the prefix-index index; DXCC within 10 s; CQ zones within 3 s.
#include "../tests/common/filledlogbook.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/qsostatmatrix.h"
#include "logviews/statisticsfill.h"
#include "platform/scriptedprompt.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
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

    CLogDb log;
    QStandardItemModel model;
    QElapsedTimer t;
    t.start();
    statfill::fillDxccAll(log, &model, statfill::Mixed, nullptr);
    const double dDxcc = double(t.elapsed()) / 1000.0;
    model.clear();
    t.start();
    statfill::fillCqZones(log, &model, statfill::Mixed, nullptr);
    const double dZones = double(t.elapsed()) / 1000.0;

    const double dMedian = median(vAnalysis);
    std::printf("statistics over %d QSOs: call analysis median %.2f ms (%zu runs, goal under 30 ms), cell query %s "
                "the prefix-index index (%s); DXCC (all country) MIXED %.2f s (goal 10 s); CQ zones MIXED %.2f s "
                "(goal 3 s)\n",
                nQsos, dMedian, vAnalysis.size(), bIndex ? "uses" : "does NOT use",
                qPrintable(lPlan.join(QStringLiteral("; "))), dDxcc, dZones);
    return bIndex && dMedian < 30.0 && dDxcc <= 10.0 && dZones <= 3.0;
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

// The short log over the 100,000-QSO logbook fixture (tests/common/
// filledlogbook.h): the median of a page load (count and the 25 newest QSOs)
// and of a call-filter change (the same with a call prefix, as the operator
// types it letter by letter). Goal: under 30 ms median each.
#include "../tests/common/filledlogbook.h"
#include "logbook/cdbquorvel.h"
#include "logviews/shortlogmodel.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    ScriptedUserPrompt prompt;
    const int nQsos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    CDBQuorvel db;
    const kovatest::SFixtureResult r =
        kovatest::openFilledLogbook(db, dir.filePath(QStringLiteral("quorvel.db3")), nQsos);
    if (!dir.isValid() || !r.bOk) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(r.stError));
        return 1;
    }
    CShortLogModel model;
    CShortLogPager pager;
    const auto timed = [&](const SShortLogFilter &filter) {
        QElapsedTimer t;
        t.start();
        const CShortLogPager::Reload res = pager.reload(model, filter);
        const double dMs = double(t.nsecsElapsed()) / 1e6;
        if (res == CShortLogPager::Reload::Failed) {
            std::fprintf(stderr, "reload failed: %s\n", qPrintable(pager.lastError()));
            std::exit(1);
        }
        return dMs;
    };
    std::vector<double> vPage, vFilter;
    for (int i = 0; i < 21; ++i)
        vPage.push_back(timed({}));
    SShortLogFilter filter;
    filter.bCallFilter = true;
    for (int i = 0; i < 21; ++i) {
        const QString stCall = kovatest::fixtureCall(i * 37);
        for (int n = 1; n <= stCall.size(); ++n) {
            filter.stCall = stCall.left(n);
            vFilter.push_back(timed(filter));
        }
    }
    std::printf("short log over %d QSOs: page load median %.2f ms (%zu runs), call-filter change median %.2f ms "
                "(%zu runs); goal under 30 ms each\n",
                nQsos, median(vPage), vPage.size(), median(vFilter), vFilter.size());
    return 0;
}

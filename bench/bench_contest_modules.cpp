// What the contest list's opening waits for: the module check of 50
// fixture modules in the contests folder, first with an empty cache (every
// module loaded and its properties written to the settings table), then
// cached (nothing loaded). Each run is repeated 5 times on a fresh cache or
// the filled one; the median and the slowest are printed. Goal: the cached
// run under 200 ms. Runs in a temporary home of its own.
#include "bench/contest_bench_home.h"
#include "contest/contestmode.h"
#include "contest/contestmodulecheck.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kModules = 50;

void writeModules()
{
    QDir().mkpath(contestsDir());
    for (int i = 0; i < kModules; ++i) {
        QFile f(contestsDir() + QStringLiteral("/bench%1.qml").arg(i, 2, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        f.write(QStringLiteral("import QtQuick 2.5\nItem {\n"
                               "    property string contestVersion: \"3.00\"\n"
                               "    property string contestName: \"BENCH-%1\"\n"
                               "    property string contestShortDescription: \"Bench module %1\"\n"
                               "    property string contestStartDateTime: \"2024-11-30 00:00:00\"\n"
                               "    property string contestEndDateTime: \"48\"\n"
                               "    property var validBand: [\"160m\", \"80m\", \"40m\", \"20m\", \"15m\", \"10m\"]\n"
                               "    property var validMode: [\"CW\", \"SSB\"]\n"
                               "    property var extFields: [\"Power;100;0\", \"Operators;SO#MO#MS;2\"]\n"
                               "    property bool mnr: false\n"
                               "    function cmd(request) { return request }\n"
                               "}\n")
                    .arg(i)
                    .toUtf8());
    }
    QFile list(contestsDir() + QStringLiteral("/contest.json"));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        list.write("[]");
}

// One whole check; answers the milliseconds and the number of engines.
double oneCheck(int &iEngines)
{
    QObject owner;
    QElapsedTimer timer;
    timer.start();
    {
        CContestModuleCheck check(&owner, &owner);
        iEngines = check.checkFolder({}, {}).size();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *pszWhat, std::vector<double> ms, int iEngines)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %2d modules: median %7.1f ms, slowest %7.1f ms\n", pszWhat, iEngines, ms[ms.size() / 2],
                ms.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!enterContestBenchHome(home))
        return 1;
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    if (!CDBQuorvel::instance()->openFile(home.path() + QStringLiteral("/quorvel.db3")))
        return 1;
    writeModules();

    int iEngines = 0;
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) {
        QSqlQuery(CDBQuorvel::instance()->database()).exec(QStringLiteral("DELETE FROM tbl_settings"));
        first.push_back(oneCheck(iEngines));
    }
    report("first check (empty cache)", first, iEngines);
    std::vector<double> cached;
    for (int i = 0; i < 5; ++i)
        cached.push_back(oneCheck(iEngines));
    report("cached check (goal < 200 ms)", cached, iEngines);
    return iEngines == kModules ? 0 : 1;
}

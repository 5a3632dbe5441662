// What opening the module selection of a new contest ("Select contest")
// waits for: the module check of 200 generated modules in the contests
// folder, first with an empty cache (every module instantiated and its
// properties written to the settings table), then cached (nothing
// instantiated). Each run is repeated 5 times on a fresh cache or the filled
// one; the median and the slowest are printed in ms, with the number of
// modules instantiated (each logs one line as it is made). Goal: the cached
// opening under 300 ms with no module instantiated. Runs in a temporary home
// of its own.
#include "bench/contest_bench_home.h"
#include "contest/contestmode.h"
#include "contest/dlgcontestnew.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kModules = 200;
int s_iInstantiated = 0;

void countMade(QtMsgType, const QMessageLogContext &, const QString &stMessage)
{
    s_iInstantiated += stMessage.startsWith(QLatin1String("made ")) ? 1 : 0;
}

void writeModules()
{
    QDir().mkpath(contestsDir());
    for (int i = 0; i < kModules; ++i) {
        QFile f(contestsDir() + QStringLiteral("/bench%1.qml").arg(i, 3, 10, QLatin1Char('0')));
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
                               "    Component.onCompleted: console.log(\"made \" + contestName)\n"
                               "}\n")
                    .arg(i)
                    .toUtf8());
    }
    QFile list(contestsDir() + QStringLiteral("/contest.json"));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        list.write("[]");
}

// One opening of the dialog; answers the milliseconds and the number of
// modules listed.
double oneOpening(int &iListed)
{
    QWidget owner;
    QElapsedTimer timer;
    timer.start();
    {
        CDlgContestNew dlg(&owner);
        iListed = dlg.findChild<QListWidget *>(QStringLiteral("listContest"))->count();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *pszWhat, std::vector<double> ms, int iListed, int iInstantiated)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-36s %3d modules: median %7.1f ms, slowest %7.1f ms, %4d instantiated\n", pszWhat, iListed,
                ms[ms.size() / 2], ms.back(), iInstantiated);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!enterContestBenchHome(home))
        return 1;
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    if (!CDBQuorvel::instance()->openFile(home.path() + QStringLiteral("/quorvel.db3")))
        return 1;
    writeModules();
    qInstallMessageHandler(&countMade);

    int iListed = 0;
    std::vector<double> first;
    s_iInstantiated = 0;
    for (int i = 0; i < 5; ++i) {
        QSqlQuery(CDBQuorvel::instance()->database()).exec(QStringLiteral("DELETE FROM tbl_settings"));
        first.push_back(oneOpening(iListed));
    }
    report("cold opening (empty cache)", first, iListed, s_iInstantiated / 5);
    std::vector<double> cached;
    s_iInstantiated = 0;
    for (int i = 0; i < 5; ++i)
        cached.push_back(oneOpening(iListed));
    report("cached opening (goal < 300 ms)", cached, iListed, s_iInstantiated);
    return iListed == kModules && s_iInstantiated == 0 ? 0 : 1;
}

// How long a contest module takes from the engine's start to its item in
// the dock: the 3.00 fixture loaded 20 times through the host document
// into a floating dock (the software scene graph, offscreen), the median
// and the slowest printed. Goal: a median under 300 ms. Runs in a
// temporary home of its own.
#include "bench/contest_bench_home.h"
#include "contest/contestqmltypes.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "tests/common/contestfixture.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!enterContestBenchHome(home))
        return 1;
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    registerContestQmlTypes();
    CDBQuorvel::instance()->openFile(home.path() + QStringLiteral("/quorvel.db3"));
    QDir().mkpath(contestsDir());
    QFile::copy(testdirs::testData("/contest/v3.qml"), contestsDir() + QStringLiteral("/v3.qml"));

    kovatest::ContestDockServices services;
    services.window.show();

    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<CContestMode> pEngine =
            kovatest::makeContestEngine(QStringLiteral("v3.qml"), QStringLiteral("3.00"), 1);
        QElapsedTimer timer;
        timer.start();
        if (!pEngine->startContest())
            return 1;
        while (!kovatest::contestModuleItem(*pEngine) && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (!kovatest::contestModuleItem(*pEngine)) {
            std::fprintf(stderr, "the module did not load\n");
            return 1;
        }
        for (QDockWidget *pDock : services.window.findChildren<QDockWidget *>())
            pDock->deleteLater();
    }
    std::sort(ms.begin(), ms.end());
    const double median = (ms[9] + ms[10]) / 2;
    std::printf("contest_load: 3.00 fixture into a dock, 20 loads: median %.1f ms, fastest %.1f ms, slowest %.1f ms "
                "(goal: median under 300 ms)\n",
                median, ms.front(), ms.back());
    return median < 300 ? 0 : 2;
}

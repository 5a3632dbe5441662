// Starting a user QML plug-in into its floating dock, as "Load && Show"
// does: a trial instance, a fresh engine, the built-in loader's view and
// the dock around it, closed again between runs. Median of 20 starts (or
// the count given as the first argument) with the software Qt Quick
// backend. Goal: under 500 ms.
#include "bench/contest_bench_home.h"
#include "contest/dlgconteststat.h"
#include "contest/globalplugins.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/fakemainservices.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Docks as the main window makes them: floating, deleted when closed.
class BenchServices : public FakeMainServices
{
public:
    QObject *createPluginDock(QQuickView *pView, const QString &stTitle) override
    {
        auto *pDock = new QDockWidget(stTitle, &m_window);
        pDock->setObjectName(QStringLiteral("pluging_window"));
        pDock->setAttribute(Qt::WA_DeleteOnClose);
        pDock->setWidget(new CDlgContestStat(pDock, pView));
        m_window.addDockWidget(Qt::TopDockWidgetArea, pDock);
        pDock->setFloating(true);
        pDock->show();
        return pDock;
    }
    QMainWindow m_window;
};

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    if (!enterContestBenchHome(scratch))
        return 1;
    QApplication app(argc, argv);
    const int nRuns = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    ScriptedUserPrompt prompt;
    QDir().mkpath(userPluginDir());
    if (!CDBQuorvel::instance()->openFile(userDataDir() + QStringLiteral("/quorvel.db3"))) {
        std::fprintf(stderr, "cannot open a logbook in a temporary folder\n");
        return 1;
    }
    // A plug-in of the usual kind: a few controls, a timer, runCmd.
    QFile f(userPluginDir() + QStringLiteral("/clock.qml"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(
        "// Plugin for Kova4\n//Name:Clock\nimport QtQuick 2.5\nimport QtQuick.Controls 1.2\n"
        "Rectangle {\n  width: 240; height: 120; color: '#203040'\n  property string last: ''\n"
        "  function runCmd(text) { last = text; return true }\n"
        "  Column { anchors.centerIn: parent; spacing: 4\n"
        "    Text { id: clock; color: 'white'; font.pixelSize: 20; text: new Date().toTimeString() }\n"
        "    Button { text: 'Set'; onClicked: last = 'set' }\n"
        "    Slider { width: 200; minimumValue: 0; maximumValue: 360 } }\n"
        "  Timer { interval: 1000; running: true; repeat: true; onTriggered: clock.text = new Date().toTimeString() }\n"
        "}\n");
    f.close();

    BenchServices services;
    services.m_window.show();
    CGlobalPlugins plugins;
    SPluginRecord record;
    record.stPathFileName = f.fileName();
    if (!plugins.checkPluginFile(record)) {
        std::fprintf(stderr, "the bench plug-in is not recognised\n");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < nRuns; ++i) {
        QElapsedTimer t;
        t.start();
        plugins.startPlugin(record);
        QCoreApplication::processEvents();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        QPointer<QObject> pDock = plugins.records().at(0).pDock;
        if (!pDock || !prompt.m_lEntries.isEmpty()) {
            std::fprintf(stderr, "start %d gave no dock\n", i);
            return 1;
        }
        qobject_cast<QWidget *>(pDock.data())->close();
        // Deferred deletes wait for an event loop; the bench has none.
        for (int iTry = 0; pDock && iTry < 100; ++iTry) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("plug-in start into its dock: first %.1f ms, median of %d %.1f ms, worst %.1f ms "
                "(goal: median < 500 ms)\n",
                times.front(), nRuns, sorted[sorted.size() / 2], sorted.back());
    return 0;
}

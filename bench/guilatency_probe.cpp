// A probe of the GUI thread's event latency, preloaded into an unchanged
// program (LD_PRELOAD=libguilatency_probe.so): once the application object
// exists, a thread of the probe posts an event to it every 10 ms and the
// GUI thread notes, when it handles the event, how long it waited in the
// queue. One line per event goes to the file named by KOVA_LATENCY_OUT:
//
//   <milliseconds since the epoch when posted> <microseconds waited>
//
// Nothing happens without KOVA_LATENCY_OUT. The file is flushed once a
// second by the GUI thread and closed when the application object goes.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::FILE *g_pOut = nullptr;
std::atomic<bool> g_bStop {false};
std::thread g_poster;
QElapsedTimer g_clock;
qint64 g_iLastFlushMs = 0;

void stopProbe()
{
    g_bStop = true;
    if (g_poster.joinable())
        g_poster.join();
    if (g_pOut) {
        std::fclose(g_pOut);
        g_pOut = nullptr;
    }
}

void startProbe()
{
    const char *pszOut = std::getenv("KOVA_LATENCY_OUT");
    if (!pszOut || !*pszOut || g_pOut)
        return;
    g_pOut = std::fopen(pszOut, "w");
    if (!g_pOut)
        return;
    g_clock.start();
    QCoreApplication *pApp = QCoreApplication::instance();
    QObject::connect(pApp, &QCoreApplication::aboutToQuit, pApp, &stopProbe);
    g_poster = std::thread([pApp] {
        while (!g_bStop) {
            const qint64 iPostedUs = g_clock.nsecsElapsed() / 1000;
            const qint64 iEpochMs = QDateTime::currentMSecsSinceEpoch();
            QMetaObject::invokeMethod(
                pApp,
                [iPostedUs, iEpochMs] {
                    if (!g_pOut)
                        return;
                    const qint64 iNowUs = g_clock.nsecsElapsed() / 1000;
                    std::fprintf(g_pOut, "%lld %lld\n", static_cast<long long>(iEpochMs),
                                 static_cast<long long>(iNowUs - iPostedUs));
                    if (iNowUs / 1000 - g_iLastFlushMs >= 1000) {
                        g_iLastFlushMs = iNowUs / 1000;
                        std::fflush(g_pOut);
                    }
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)

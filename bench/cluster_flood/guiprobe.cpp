// A probe preloaded into the real program (LD_PRELOAD) by
// bench/cluster_flood/run.py: from the moment the application object
// exists, a thread of its own posts an event to the GUI thread every 10 ms
// and the GUI thread notes how long each one waited; once a second the
// waits are written to the file named by KOVA_GUIPROBE_OUT as lines
// "L <posted, ms since the probe's start> <wait in us>" (the first line,
// "S <epoch ms>", gives the probe's start on the wall clock), followed by one
// line "T <ms> <rows> <call> <call> <call>" with the row count and the
// first three calls of the cluster panel's spot table ("tblDxView").
// Events posted while the GUI thread is busy wait in its queue and are all
// counted, so a frozen second shows as 100 long waits, not as one.
// Nothing of the program is linked: the probe finds the table by its name.
#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct SProbe
{
    Clock::time_point start = Clock::now();
    std::thread thread;
    std::atomic<bool> bStop {false};
    std::mutex lock;
    std::vector<std::pair<long long, long long>> waits; // posted ms, wait us
    std::string stTable;
};

SProbe *g_pProbe = nullptr;

long long sinceStartUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - g_pProbe->start).count();
}

// In the GUI thread: rows and the first calls of the spot table.
void snapshotTable(long long iMs)
{
    std::string st = "T " + std::to_string(iMs);
    for (QWidget *pWidget : QApplication::allWidgets()) {
        auto *pView = qobject_cast<QTableView *>(pWidget);
        if (!pView || pView->objectName() != QLatin1String("tblDxView") || !pView->model())
            continue;
        const QAbstractItemModel *pModel = pView->model();
        st += " " + std::to_string(pModel->rowCount());
        for (int iRow = 0; iRow < 3 && iRow < pModel->rowCount(); ++iRow)
            st += " " + pModel->data(pModel->index(iRow, 1)).toString().toStdString();
        break;
    }
    std::lock_guard<std::mutex> guard(g_pProbe->lock);
    g_pProbe->stTable = st;
}

void run(std::string stPath)
{
    FILE *pOut = std::fopen(stPath.c_str(), "w");
    if (!pOut)
        return;
    const auto iEpochMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()
        - sinceStartUs() / 1000;
    std::fprintf(pOut, "S %lld\n", static_cast<long long>(iEpochMs));
    Clock::time_point next = Clock::now();
    int iTick = 0;
    while (!g_pProbe->bStop) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        const long long iPosted = sinceStartUs();
        QMetaObject::invokeMethod(
            qApp,
            [iPosted] {
                const long long iWait = sinceStartUs() - iPosted;
                std::lock_guard<std::mutex> guard(g_pProbe->lock);
                g_pProbe->waits.emplace_back(iPosted / 1000, iWait);
            },
            Qt::QueuedConnection);
        if (++iTick % 100 != 0)
            continue;
        const long long iMs = iPosted / 1000;
        QMetaObject::invokeMethod(
            qApp, [iMs] { snapshotTable(iMs); }, Qt::QueuedConnection);
        std::vector<std::pair<long long, long long>> waits;
        std::string stTable;
        {
            std::lock_guard<std::mutex> guard(g_pProbe->lock);
            waits.swap(g_pProbe->waits);
            stTable.swap(g_pProbe->stTable);
        }
        for (const auto &w : waits)
            std::fprintf(pOut, "L %lld %lld\n", w.first, w.second);
        if (!stTable.empty())
            std::fprintf(pOut, "%s\n", stTable.c_str());
        std::fflush(pOut);
    }
    std::fclose(pOut);
}

void stopProbe()
{
    if (!g_pProbe)
        return;
    g_pProbe->bStop = true;
    if (g_pProbe->thread.joinable())
        g_pProbe->thread.join();
}

void startProbe()
{
    const char *pszOut = std::getenv("KOVA_GUIPROBE_OUT");
    if (!pszOut || g_pProbe)
        return;
    g_pProbe = new SProbe;
    g_pProbe->thread = std::thread(run, std::string(pszOut));
    qAddPostRoutine(stopProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)

// The main window's ordered teardown: a table of steps, each with the exact
// info line it logs, run by the destructor from top to bottom.

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "app/statusbar/statuspanetime.h"
#include "config/scheduler.h"
#include "config/settings.h"
#include "logbook/logdb.h"
#include "modehost/kiwisdr.h"
#include "modehost/sounddevices.h"
#include "services/extentioncheck.h"
#include "services/searchcallbookdata.h"

#include <QDockWidget>
#include <QStatusBar>

const MainWindow::STeardownStep *MainWindow::teardownSteps(int *pCount)
{
    static const STeardownStep kSteps[] = {
        {"MainWindow::~MainWindow() - delete m_pManagerSS ...", &MainWindow::always, &MainWindow::deleteHub},
        {"MainWindow::~MainWindow() - killTimer(m_tmID) ...", &MainWindow::always, &MainWindow::killClock},
        {"MainWindow::~MainWindow() - delete scheduler ...", &MainWindow::hasScheduler, &MainWindow::deleteScheduler},
        {"MainWindow::~MainWindow() - delete m_pCheckExtention ...", &MainWindow::hasExtentionChecker,
         &MainWindow::deleteExtentionChecker},
        {nullptr, &MainWindow::always, &MainWindow::saveContest},
        {nullptr, &MainWindow::always, &MainWindow::removeRxViewDocks},
        {nullptr, &MainWindow::always, &MainWindow::stopOpenInputDevices},
        {nullptr, &MainWindow::always, &MainWindow::clearPanelPointers},
        {nullptr, &MainWindow::always, &MainWindow::removeAllDocks},
        {"MainWindow::~MainWindow() - delete pCallBookData ...", &MainWindow::hasCallBook, &MainWindow::deleteCallBook},
        {"MainWindow::~MainWindow() - delete g_pSoundDevices ...", &MainWindow::always,
         &MainWindow::deleteSoundDevices},
        {nullptr, &MainWindow::hasTimePane, &MainWindow::deleteTimePane},
        {nullptr, &MainWindow::hasDatePane, &MainWindow::deleteDatePane},
        {"MainWindow::~MainWindow() - Pa_Terminate() ...", &MainWindow::always, &MainWindow::terminatePortAudio},
        {"MainWindow::~MainWindow() - Done!", &MainWindow::always, &MainWindow::logDone},
    };
    *pCount = int(sizeof(kSteps) / sizeof(kSteps[0]));
    return kSteps;
}

void MainWindow::deleteHub(Settings &)
{
    // No scan may open a dialog over a window that is going away.
    CLogDb::setScanDialogFactory(nullptr);
    // Nothing below the window reaches the hub or the status bar any more.
    CKiwiSDR::clearHooks();
    delete m_pManagerSS;
    m_pManagerSS = nullptr;
    CManagerSlotSignal::setDefaultParent(nullptr);
}

void MainWindow::killClock(Settings &)
{
    killTimer(m_tmID);
    m_tmID = 0;
}

// The scheduler's loop ends (its wait is woken), the thread is waited for
// and the tasks are written.
void MainWindow::deleteScheduler(Settings &)
{
    scheduler->shutDown();
    delete scheduler;
    scheduler = nullptr;
}

// The checker ends its worker thread and waits for it before it goes.
void MainWindow::deleteExtentionChecker(Settings &)
{
    delete m_pCheckExtention;
    m_pCheckExtention = nullptr;
}

QDockWidget *MainWindow::firstRxViewDock() const
{
    for (QDockWidget *pDock : findChildren<QDockWidget *>()) {
        if (pDock->findChild<QWidget *>(QStringLiteral("rxView")))
            return pDock;
    }
    return nullptr;
}

// Receive windows go first, one at a time, each searched for again from the
// start, so a dock deleted with another is never touched.
void MainWindow::removeRxViewDocks(Settings &)
{
    while (QDockWidget *pDock = firstRxViewDock()) {
        qInfo("MainWindow::~MainWindow() - removeDockWidget(dw) %s...", qPrintable(pDock->objectName()));
        removeDockWidget(pDock);
        qInfo("MainWindow::~MainWindow() - delete dw ...");
        delete pDock;
    }
}

void MainWindow::stopOpenInputDevices(Settings &)
{
    if (!g_pSoundDevices)
        return;
    for (const SoundDeviceInfo &device : g_pSoundDevices->listedDescriptors())
        g_pSoundDevices->stopInputDevice(device);
}

// The fixed panels go with their docks next; nothing may reach them after.
void MainWindow::clearPanelPointers(Settings &)
{
    m_pLogBar = nullptr;
    m_pLogBarDock = nullptr;
    m_pDxClusterBar = nullptr;
    m_pQsoStatisticBar = nullptr;
    m_mapCatBars.clear();
}

void MainWindow::removeAllDocks(Settings &)
{
    while (QDockWidget *pDock = findChild<QDockWidget *>()) {
        removeDockWidget(pDock);
        delete pDock;
    }
}

void MainWindow::deleteCallBook(Settings &)
{
    delete pCallBookData;
    pCallBookData = nullptr;
}

// The clock and text panes leave the status bar before they are deleted,
// each with its line after the removal.
void MainWindow::deleteTimePane(Settings &)
{
    if (QStatusBar *pBar = statusBar())
        pBar->removeWidget(statusPaneTime);
    qInfo("MainWindow::~MainWindow() - delete statusPaneTime ...");
    delete statusPaneTime;
    statusPaneTime = nullptr;
}

void MainWindow::deleteDatePane(Settings &)
{
    if (QStatusBar *pBar = statusBar())
        pBar->removeWidget(statusPaneDate);
    qInfo("MainWindow::~MainWindow() - delete statusPaneDate ...");
    delete statusPaneDate;
    statusPaneDate = nullptr;
}

void MainWindow::deleteSoundDevices(Settings &)
{
    delete g_pSoundDevices;
    g_pSoundDevices = nullptr;
}

void MainWindow::terminatePortAudio(Settings &)
{
    m_portAudio.terminate();
}

void MainWindow::logDone(Settings &) {}

#include "app/mainwindow.h"

#include "app/appstyle.h"
#include "app/hub/managerslotsignal.h"
#include "app/startup.h"
#include "cluster/kovdxdatacontainer.h"
#include "config/settings.h"
#include "logbook/qsodata.h"
#include "modehost/kovaudio.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"

#include <QDockWidget>
#include <QIcon>
#include <QTimerEvent>

namespace {
MainWindow *g_pMainWindow = nullptr;
bool g_bHeapInstance = false;

const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
} // namespace

MainWindow *MainWindow::instance()
{
    if (!g_pMainWindow) {
        new MainWindow; // publishes itself
        g_bHeapInstance = true;
    }
    return g_pMainWindow;
}

void MainWindow::destroyInstance()
{
    if (g_bHeapInstance)
        delete g_pMainWindow;
}

MainWindow::MainWindow(QWidget *parent) : CKovMainWindow(parent), m_stCurrentModeName(QStringLiteral("BPSK63"))
{
    // The spot store is the window's child and lives as long as the window.
    m_pDxDataContainer = new CKovDxDataContainer(this);
    CKovDxDataContainer::setInstance(m_pDxDataContainer);

    // A missing value is no first installation; "0" is written in every case.
    m_bFirstInstallation =
        InstallRegistry::value(QStringLiteral("Kova4"), QStringLiteral("FirstInstallation")) == QLatin1String("1");
    InstallRegistry::setFirstInstallation(false);

    hide();

    // A hub that the accessor made before the window existed is replaced.
    delete m_pManagerSS;
    m_pManagerSS = new CManagerSlotSignal(this);

    // The snapshot of the Qt Multimedia devices that the sound device
    // registry is built from; devices plugged in later need a restart.
    new CKovAudio(this);

    createUserFolders();

    qRegisterMetaType<QList<QsoData>>("QList<QsoData>");
    registerDxDataMetaTypes();

    setCentralWidget(nullptr);
    g_pMainWindow = this;
    g_bHeapInstance = false;
    CManagerSlotSignal::setDefaultParent(this);

    connect(this, &MainWindow::signalAudioFqChanged, m_pManagerSS, &CManagerSlotSignal::slotAudioRxFqChangedSS);
    connect(this, &MainWindow::signalSetFocusTxView, m_pManagerSS, &CManagerSlotSignal::slotSSSetFocusTxView);
    connect(this, &MainWindow::signalStopFocusTxView, m_pManagerSS, &CManagerSlotSignal::slotSSStopFocusTxView);
    connect(this, &MainWindow::signalClearFocusTxView, m_pManagerSS, &CManagerSlotSignal::slotSSClearFocusTxView);
    connect(this, &MainWindow::signalOnAFC, m_pManagerSS, &CManagerSlotSignal::slotSSOnAFC);
    connect(this, &MainWindow::signalChangeReversePaddle, m_pManagerSS, &CManagerSlotSignal::slotSSChangeReversePaddle);

    setStyleSheet(kovaMainWindowStyleSheet());

    // No sound path opens a PortAudio stream, so a library that does not
    // initialise is logged and the registry is built all the same; it is
    // then not terminated either.
    m_portAudio.initialize();
    g_pSoundDevices = new SoundDevices;
    g_pSoundDevices->setTcpServer(g_stTcpHost, g_iTcpPort);

    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Kova4"));
    setDockNestingEnabled(false);
    setAnimated(true);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    QIcon icon;
    for (int iSize : kIconSizes)
        icon.addFile(QStringLiteral(":/res/main-icon/kova%1.png").arg(iSize));
    setWindowIcon(icon);

    resize(1024, 700);
    m_tmID = startTimer(1000, Qt::CoarseTimer);

    show();
}

MainWindow::~MainWindow()
{
    qInfo("MainWindow::~MainWindow()");
    Settings settings;
    try {
        qInfo("MainWindow::~MainWindow() - delete m_pManagerSS ...");
        delete m_pManagerSS;
        m_pManagerSS = nullptr;
        CManagerSlotSignal::setDefaultParent(nullptr);

        qInfo("MainWindow::~MainWindow() - killTimer(m_tmID) ...");
        killTimer(m_tmID);
        m_tmID = 0;

        // No contest runs yet: the saved contest is always the empty one.
        settings.beginGroup(QStringLiteral("Contest"));
        settings.setValue(QStringLiteral("CurrentContest"), QString());
        settings.endGroup();

        stopOpenInputDevices();
        removeAllDocks();

        qInfo("MainWindow::~MainWindow() - delete g_pSoundDevices ...");
        delete g_pSoundDevices;
        g_pSoundDevices = nullptr;

        qInfo("MainWindow::~MainWindow() - Pa_Terminate() ...");
        m_portAudio.terminate();

        qInfo("MainWindow::~MainWindow() - Done!");
    } catch (...) {
        // Teardown goes on to the members whatever a service threw.
    }
    if (g_pMainWindow == this) {
        g_pMainWindow = nullptr;
        g_bHeapInstance = false;
    }
}

void MainWindow::setTranslators(QTranslator *pQtTranslator, QTranslator *pProgramTranslator)
{
    m_pQtTranslator = pQtTranslator;
    m_pProgramTranslator = pProgramTranslator;
}

void MainWindow::timerEvent(QTimerEvent *pEvent)
{
    // The one-second tick refreshes the status-bar clock once that exists.
    if (pEvent->timerId() != m_tmID)
        CKovMainWindow::timerEvent(pEvent);
}

void MainWindow::stopOpenInputDevices()
{
    if (!g_pSoundDevices)
        return;
    for (const SoundDeviceInfo &device : g_pSoundDevices->descriptors())
        g_pSoundDevices->stopInputDevice(device);
}

void MainWindow::removeAllDocks()
{
    while (QDockWidget *pDock = findChild<QDockWidget *>()) {
        removeDockWidget(pDock);
        delete pDock;
    }
}

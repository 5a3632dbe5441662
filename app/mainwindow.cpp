#include "app/mainwindow.h"

#include "app/appstyle.h"
#include "app/hub/managerslotsignal.h"
#include "app/startup.h"
#include "app/widgets/progressdlg.h"
#include "cluster/kovdxdatacontainer.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/bandplan.h"
#include "logbook/logdb.h"
#include "logbook/qsodata.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"

#include <QEvent>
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
    createServices();
    connectHub();
    createSoundDevices();
    loadProgramData();
    setUpWindow();
    show();
}

// The spot store, the first-installation mark, the hub, the global
// settings, the folders and the meta-types; then the window is published.
void MainWindow::createServices()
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

    // The global settings hold the one snapshot of the Qt Multimedia devices
    // that the sound device registry is built from; devices plugged in later
    // need a restart.
    m_pGlobalSettings = new CGlobalSettings(this);
    globalSettings = m_pGlobalSettings;

    createUserFolders();

    qRegisterMetaType<QList<QsoData>>("QList<QsoData>");
    registerDxDataMetaTypes();

    setCentralWidget(nullptr);
    g_pMainWindow = this;
    g_bHeapInstance = false;
    CManagerSlotSignal::setDefaultParent(this);

    installEventFilter(this);

    // Whole-log scans show the shared progress dialog over this window.
    CLogDb::setScanDialogFactory([this](QWidget *pParent) { return new CProgressDlg(pParent ? pParent : this); });
}

void MainWindow::connectHub()
{
    connect(this, &MainWindow::signalAudioFqChanged, m_pManagerSS, &CManagerSlotSignal::slotAudioRxFqChangedSS);
    connect(this, &MainWindow::signalSetFocusTxView, m_pManagerSS, &CManagerSlotSignal::slotSSSetFocusTxView);
    connect(this, &MainWindow::signalStopFocusTxView, m_pManagerSS, &CManagerSlotSignal::slotSSStopFocusTxView);
    connect(this, &MainWindow::signalClearFocusTxView, m_pManagerSS, &CManagerSlotSignal::slotSSClearFocusTxView);
    connect(this, &MainWindow::signalOnAFC, m_pManagerSS, &CManagerSlotSignal::slotSSOnAFC);
    connect(this, &MainWindow::signalChangeReversePaddle, m_pManagerSS, &CManagerSlotSignal::slotSSChangeReversePaddle);

    setStyleSheet(kovaMainWindowStyleSheet());
}

void MainWindow::createSoundDevices()
{
    // No sound path opens a PortAudio stream, so a library that does not
    // initialise is logged and the registry is built all the same; it is
    // then not terminated either.
    m_portAudio.initialize();
    g_pSoundDevices = new SoundDevices;
    g_pSoundDevices->setTcpServer(g_stTcpHost, g_iTcpPort);
}

// The mode plug-ins of the program folder and the logbook's band lists.
void MainWindow::loadProgramData()
{
    loadModePlugins();
    reloadBandLists();
}

void MainWindow::setUpWindow()
{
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
}

MainWindow::~MainWindow()
{
    qInfo("MainWindow::~MainWindow()");
    Settings settings;
    try {
        int iCount = 0;
        const STeardownStep *pSteps = teardownSteps(&iCount);
        for (int i = 0; i < iCount; ++i) {
            const STeardownStep &step = pSteps[i];
            if (!(this->*step.pApplies)())
                continue;
            if (step.pszLog)
                qInfo("%s", step.pszLog);
            (this->*step.pRun)(settings);
        }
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

bool MainWindow::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    return CKovMainWindow::eventFilter(pWatched, pEvent);
}

void MainWindow::timerEvent(QTimerEvent *pEvent)
{
    // The one-second tick refreshes the status-bar clock once that exists.
    if (pEvent->timerId() != m_tmID)
        CKovMainWindow::timerEvent(pEvent);
}

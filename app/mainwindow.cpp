#include "app/mainwindow.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include "app/appstyle.h"
#include "app/configdialoghost.h"
#include "app/hub/managerslotsignal.h"
#include "app/layouts/layoutfiles.h"
#include "app/mainmacrohost.h"
#include "app/mainspectrumhost.h"
#include "app/spotcontestadapter.h"
#include "app/startup.h"
#include "app/statusbar/mainstatusbar.h"
#include "app/statusbar/statuspanetime.h"
#include "app/widgets/countryflags.h"
#include "app/widgets/kovdockwidget.h"
#include "app/widgets/progressdlg.h"
#include "cluster/kovdxdatacontainer.h"
#include "cluster/workedpreload.h"
#include "config/settings.h"
#include "contest/contestqmltypes.h"
#include "contest/globalsettings.h"
#include "contest/qmlserialport.h"
#include "country/earthview.h"
#include "country/resolver.h"
#include "logbook/bandplan.h"
#include "logbook/logdb.h"
#include "logbook/qsodata.h"
#include "logviews/qsostatisticbar.h"
#include "logviews/searchresultsdlg.h"
#include "logviews/statistics.h"
#include "macros/controlbarex.h"
#include "macros/macroengine.h"
#include "macros/macrosmanager.h"
#include "modehost/kiwisdr.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/globalkeysource.h"
#include "platform/installregistry.h"
#include "platform/userprompt.h"
#include "services/dlglistextentions.h"
#include "services/searchcallbookdata.h"
#include "services/udpservice.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QStatusBar>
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
    logStartupPhase("services and country data");
    connectHub();
    createSoundDevices();
    logStartupPhase("sound devices");
    loadProgramData();
    setUpWindow();
    restorePanels();
    logStartupPhase("panels restored");
    createStatusBar();
    logStartupPhase("status bar");

    // Queued, so that the personal data page opens only once the event
    // loop runs.
    connect(this, &MainWindow::signalShowPersonalDataDialog, this, &MainWindow::slotShowPersonalDataDialog,
            Qt::QueuedConnection);
    connect(this, &MainWindow::signalShowImport32Dialog, this, &MainWindow::slotShowImport32Dialog,
            Qt::QueuedConnection);
    m_tmID = startTimer(1000, Qt::CoarseTimer);
    createScheduler();

    show();
    logStartupPhase("window laid out");
    focusFirstRxView();
    restoreContest();

    if (m_bFirstInstallation || m_personalData.call.isEmpty())
        emit signalShowPersonalDataDialog();

    // Last: the plug-ins marked for automatic start open their docks on the
    // finished window.
    m_pGlobalSettings->loadPlugins();
    m_bConstructed = true;
}

// The spot store, the first-installation mark, the hub, the global
// settings, the folders and the meta-types; then the window is published.
void MainWindow::createServices()
{
    // The spot store is the window's child and lives as long as the window.
    m_pDxDataContainer = new CKovDxDataContainer(this);
    CKovDxDataContainer::setInstance(m_pDxDataContainer);

    // The desktop-wide key watcher stands in for the keyboard hook.
    installGlobalKeySource();

    // A missing value is no first installation; "0" is written in every case.
    m_bFirstInstallation =
        InstallRegistry::value(QStringLiteral("Kova4"), QStringLiteral("FirstInstallation")) == QLatin1String("1");
    InstallRegistry::setFirstInstallation(false);

    // Verified update scripts of the Data folder run before anything reads
    // the logbook's tables.
    {
        CDlgListExtentions updates(nullptr, this);
        updates.applySqlUpdates();
    }

    hide();

    // A hub that the accessor made before the window existed is replaced.
    delete m_pManagerSS;
    m_pManagerSS = new CManagerSlotSignal(this);

    // The global settings hold the one snapshot of the Qt Multimedia devices
    // that the sound device registry is built from (the registry is its first
    // reader: it waits for the lists the start has read ahead); devices
    // plugged in later need a restart.
    m_pGlobalSettings = new CGlobalSettings(this);
    globalSettings = m_pGlobalSettings;
    logStartupPhase("global settings");
    // Spots ask the running contest for their states through this.
    m_pSpotContest = std::make_unique<CSpotContestAdapter>([this] { return runningContest(); });
    ISpotContest::install(m_pSpotContest.get());
    m_pConfigHost = std::make_unique<CConfigDialogHost>(
        [this](CDlgQuorvelConfig *pDialog) { prepareConfigDialog(pDialog); }, [this] { return scheduler; });
    CDlgQuorvelConfig::setHost(m_pConfigHost.get());

    createUserFolders();

    registerContestQmlTypes(&registerKovDialogTypes);
    registerDxDataMetaTypes();

    setCentralWidget(nullptr);
    g_pMainWindow = this;
    g_bHeapInstance = false;
    CMainServices::setInstance(this);
    m_pSpectrumHost = std::make_unique<MainSpectrumHost>(*this);
    CManagerSlotSignal::setDefaultParent(this);

    // The local UDP service binds when its settings are applied.
    m_pUdpService = new CUdpService(this, QStringLiteral("127.0.0.1"), 2333);
    connect(m_pUdpService, &CUdpService::signalSaveQSO, this, &MainWindow::storeUdpQsos);

    installEventFilter(this);

    // The country data, quietly: no dialog, the mirror tables kept.
    updateCty(true);
    // The update scripts, the band plan and the country tables have
    // written to the logbook: the start's worked-before read begins (and
    // reads the band plan as it stands).
    startPreparedWorkedIndexPreload();
    logStartupPhase("worked-before preload started");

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
    connect(m_pManagerSS, &CManagerSlotSignal::signalSetContestMode, this, &MainWindow::slotSetContestMode);

    setStyleSheet(kovaMainWindowStyleSheet());
}

void MainWindow::createSoundDevices()
{
    // No sound path opens a PortAudio stream, so a library that does not
    // initialise is logged and the registry is built all the same; it is
    // then not terminated either.
    m_portAudio.initialize();
    logStartupPhase("PortAudio");
    g_pSoundDevices = new SoundDevices;
    g_pSoundDevices->setTcpServer(g_stTcpHost, g_iTcpPort);
    // The KiwiSDR client lives below the hub and the window: its state and
    // its socket errors come up through these until the teardown clears
    // them.
    KiwiSdrHooks kiwiHooks;
    kiwiHooks.created = [](CKiwiSDR *pClient) {
        connect(pClient, &CKiwiSDR::signalKiwiDeviceState, CManagerSlotSignal::instance(),
                &CManagerSlotSignal::slotKiwiDeviceState);
    };
    kiwiHooks.showStatus = [this](const QString &stText, int iMs) {
        if (QStatusBar *pBar = statusBar())
            pBar->showMessage(stText, iMs);
    };
    CKiwiSDR::installHooks(kiwiHooks);
}

// The country flag table, the mode plug-ins of the program folder, the
// logbook's band lists, the callbook client and the home position.
void MainWindow::loadProgramData()
{
    {
        // Filling the process-wide name-to-flag table is all it does.
        CCountryMap flags;
    }
    loadModePlugins();
    logStartupPhase("mode plug-ins");
    reloadBandLists();
    createMacros();

    pCallBookData = new CSearchCallBookData(this);
    // A child of the window: forgotten if it goes before the teardown.
    connect(pCallBookData, &QObject::destroyed, this, [this] { pCallBookData = nullptr; });
    connect(pCallBookData, &CSearchCallBookData::signalTestConnectionFinished, m_pManagerSS,
            &CManagerSlotSignal::slotTestConnectionFinished);
    // A failed look-up is told under the log bar, never in a box that
    // would stop the operator's typing.
    connect(pCallBookData, &CSearchCallBookData::signalLookupFailed, this, [this](const QString &stText) {
        if (QStatusBar *pBar = statusBar())
            pBar->showMessage(stText, 15000);
    });

    setHomePosition(m_personalData.latitude, m_personalData.longitude);
}

void MainWindow::setUpWindow()
{
    setObjectName(QStringLiteral("MainWindow"));
    updateWindowTitle();
    setDockNestingEnabled(false);
    setAnimated(true);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    QIcon icon;
    for (int iSize : kIconSizes)
        icon.addFile(QStringLiteral(":/res/main-icon/kova%1.png").arg(iSize));
    setWindowIcon(icon);

    // A saved geometry replaces this when the panels are restored.
    QSize size(1024, 700);
    if (const QScreen *pScreen = QGuiApplication::primaryScreen())
        size = firstStartSize(pScreen->availableGeometry().size());
    resize(size);
}

QSize MainWindow::firstStartSize(const QSize &available)
{
    // Nineteen twentieths of the free area, so the window's frame fits
    // around it; never larger than the area, so the status bar is never off
    // the bottom edge of a small screen.
    const QSize most(available.width() * 19 / 20, available.height() * 19 / 20);
    return most.expandedTo(QSize(1024, 700)).boundedTo(available);
}

// The status bar with its text and clock panes; its commands reach the
// window's slots.
void MainWindow::createStatusBar()
{
    createShortcuts();
    std::optional<QString> contestModes; // no contest runs yet
    const MainStatusBarParts parts = installMainStatusBar(*this, modeRegistry(), contestModes);
    m_pStatusBar = parts.bar;
    statusPaneDate = parts.textPane;
    statusPaneTime = parts.clock;
    // The receive windows restored before the bar existed: the active one's
    // tool bar and mode controls go into its stacks now.
    if (g_pFocusedRxDock) {
        if (auto *pView = qobject_cast<CRxView *>(g_pFocusedRxDock->widget()))
            pView->updateStackControls();
    }
    connect(m_pStatusBar, &CMainStatusBar::signalCreateRxView, this, &MainWindow::slotCreateRxView);
    connect(m_pStatusBar, &CMainStatusBar::signalShowExtentions, this, &MainWindow::slotShowExtentions);
    connect(m_pStatusBar, &CMainStatusBar::signalView, this, &MainWindow::slotView);
    connect(m_pStatusBar, &CMainStatusBar::signalShowConfigDialog, this, &MainWindow::slotShowConfigDialog);
    connect(m_pStatusBar, &CMainStatusBar::signalSearchLog, this, &MainWindow::searchLog);
    connect(m_pStatusBar, &CMainStatusBar::signalStatistics, this, &MainWindow::statistics);
    connect(m_pStatusBar, &CMainStatusBar::signalLoadLayout, this, qOverload<>(&MainWindow::onLoadLayout));
    connect(m_pStatusBar, &CMainStatusBar::signalSaveLayout, this, qOverload<>(&MainWindow::onSaveLayout));
    connect(m_pStatusBar, &CMainStatusBar::signalResetLayout, this, qOverload<>(&MainWindow::onResetLayout));
    if (statusPaneTime)
        statusPaneTime->showTime(QDateTime::currentDateTimeUtc());
}

MainWindow::~MainWindow()
{
    qInfo("MainWindow::~MainWindow()");
    ISpotContest::install(nullptr);
    CDlgQuorvelConfig::setHost(nullptr);
    Settings settings;
    removeGlobalKeySource();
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
    if (CMainServices::instance() == this)
        CMainServices::setInstance(nullptr);
}

void MainWindow::setTranslators(QTranslator *pQtTranslator, QTranslator *pProgramTranslator)
{
    m_pQtTranslator = pQtTranslator;
    m_pProgramTranslator = pProgramTranslator;
}

bool MainWindow::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // The macro bar shows the page of the held modifiers even while the
    // focus is elsewhere in the window; the event goes on unconsumed.
    if (m_pControlBar && (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::KeyRelease))
        m_pControlBar->followKeyEvent(static_cast<QKeyEvent *>(pEvent));
    return CKovMainWindow::eventFilter(pWatched, pEvent);
}

void MainWindow::slotPersonalData(const PersonalData &data)
{
    m_personalData = data;
    if (EarthView *pMap = earthView())
        pMap->setHomeCoordinates(m_personalData.longitude, m_personalData.latitude);
    setHomePosition(m_personalData.latitude, m_personalData.longitude);
}

EarthView *MainWindow::earthView() const
{
    return findChild<EarthView *>(QStringLiteral("earthView"));
}

void MainWindow::slotCreateRxView(const QString &stModeName, QWidget *pSpectrum)
{
    createRxView(stModeName, true, pSpectrum);
}

void MainWindow::searchLog()
{
    {
        SearchResultsDlg dlg(this, QString());
        UserPrompt::instance()->runDialog(&dlg);
    }
    // The window may have changed, added or deleted QSOs.
    if (m_pQsoStatisticBar && m_pQsoStatisticBar->widget())
        m_pQsoStatisticBar->widget()->OnNewQSO();
}

void MainWindow::statistics()
{
    // Several may be open at once; each goes when closed.
    auto *pStatistics = new CStatistics();
    pStatistics->setAttribute(Qt::WA_DeleteOnClose);
    pStatistics->show();
}

void MainWindow::onLoadLayout(const QString &name)
{
    LayoutFiles(*this).load(name);
}

void MainWindow::onSaveLayout(const QString &name)
{
    LayoutFiles(*this).save(name);
}

void MainWindow::onResetLayout(const QString &name)
{
    LayoutFiles(*this).reset(name);
}

void MainWindow::onLoadLayout()
{
    onLoadLayout(QString());
}

void MainWindow::onSaveLayout()
{
    onSaveLayout(QString());
}

void MainWindow::onResetLayout()
{
    onResetLayout(QString());
}

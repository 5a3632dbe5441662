// The main window's dock builders, the CAT bar registry and the wiring of
// the spectrum windows with the KiwiSDR window.

#include "app/catwidgetdock.h"
#include "app/mainwindow.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include "app/hub/managerslotsignal.h"
#include "app/widgets/kovdockwidget.h"
#include "app/widgets/progressdlg.h"
#include "cathost/bandswidget.h"
#include "cathost/cattitlebar.h"
#include "cluster/dxclusterbar.h"
#include "config/settings.h"
#include "contest/dlgconteststat.h"
#include "country/earthview.h"
#include "logbar/logbar.h"
#include "logviews/qsostatisticbar.h"
#include "modehost/sounddevices.h"
#include "services/searchcallbookdata.h"
#include "spectrum/spectrumkiwititlebar.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"

#include <QPointer>
#include <QQuickView>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kKiwiDeviceId = 999;

QString scrollAreaName(const QString &stName)
{
    return QStringLiteral("Sroll_") + stName;
}

// The scroll area a panel's content goes in. Content made straight inside
// its viewport is not moved: moving a polished tree into another parent
// polishes all of it again under the program's style sheets.
QScrollArea *newScrollArea(QWidget *pParent, const QString &stName)
{
    auto *pScroll = new QScrollArea(pParent);
    pScroll->setWidgetResizable(true);
    pScroll->setObjectName(scrollAreaName(stName));
    pScroll->setMinimumHeight(24);
    return pScroll;
}

QScrollArea *scrollAreaFor(QWidget *pParent, QWidget *pContent, const QString &stName)
{
    QScrollArea *pScroll = newScrollArea(pParent, stName);
    pScroll->setWidget(pContent);
    return pScroll;
}

// The scroll area of a dock made by dockContentParent that the content was
// made in, still without its widget; null for content made elsewhere.
QScrollArea *preparedScrollArea(QWidget *pContent, const QString &stName)
{
    QWidget *pViewport = pContent->parentWidget();
    auto *pScroll = pViewport ? qobject_cast<QScrollArea *>(pViewport->parentWidget()) : nullptr;
    if (!pScroll || pScroll->viewport() != pViewport || pScroll->widget()
        || pScroll->objectName() != scrollAreaName(stName) || !qobject_cast<CKovDockWidget *>(pScroll->parentWidget()))
        return nullptr;
    return pScroll;
}

constexpr QDockWidget::DockWidgetFeatures kAllFeatures =
    QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
    | QDockWidget::DockWidgetVerticalTitleBar;
} // namespace

// Every panel is a dock; this common builder wraps a content widget in a
// scroll area inside a CKovDockWidget.
QDockWidget *MainWindow::createDock(const QString &stObjectName, const QString &stTitle, Qt::DockWidgetArea area,
                                    QWidget *pContent, bool bDeleteOnClose, bool bClosable)
{
    if (!pContent)
        return nullptr;
    QScrollArea *pScroll = preparedScrollArea(pContent, stObjectName);
    CKovDockWidget *pDock = nullptr;
    if (pScroll) {
        pDock = static_cast<CKovDockWidget *>(pScroll->parentWidget());
        pScroll->setWidget(pContent);
    } else {
        pDock = new CKovDockWidget(bClosable, this);
        pScroll = scrollAreaFor(pDock, pContent, stObjectName);
    }
    // Sized in its place (see newScrollArea).
    pContent->adjustSize();
    pDock->setWidget(pScroll);
    pDock->setObjectName(stObjectName);
    pDock->setWindowTitle(stTitle);
    pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    pDock->setAttribute(Qt::WA_DeleteOnClose, bDeleteOnClose);
    pDock->setFeatures(kAllFeatures);
    setDockOptions(QMainWindow::AllowNestedDocks);
    addDockWidget(area, pDock);
    pDock->adjustSize();
    return pDock;
}

QWidget *MainWindow::dockContentParent(const QString &stObjectName, bool bClosable)
{
    auto *pDock = new CKovDockWidget(bClosable, this);
    return newScrollArea(pDock, stObjectName)->viewport();
}

QDockWidget *MainWindow::createRxView(const QString &stModeName, bool bDeleteOnClose, QObject *pSpectrumObject)
{
    const QString stMode = stModeName.isEmpty() ? m_stCurrentModeName : stModeName;
    auto *pView = new CRxView(this, stMode);
    auto *pDock = new CRxViewDock(this);
    pDock->setObjectName(QStringLiteral("RxViewDock"));
    pDock->setWindowTitle(tr("RX"));
    pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    pDock->setWidget(pView);
    // Sized in the dock (see createDock).
    pView->adjustSize();
    // A row of its own in the top area, under the docks already there:
    // beside them it took their widths and cut the macro and CAT panels
    // and the log bar. Those keep their heights too; the new row's height
    // comes from the spectrum below.
    // The first start kept the macro bar tall enough for its columns; a
    // receive window's row may take that room (the bar then lays out rows),
    // down to the height of the bar's upright title.
    if (auto *pMacros = findChild<QDockWidget *>(QStringLiteral("ControlBar"), Qt::FindDirectChildrenOnly))
        pMacros->setMinimumHeight(std::max(kMacroDockMinHeight, uprightTitleHeight(pMacros)));
    QList<QPointer<QDockWidget>> lTop;
    QList<int> lHeights;
    for (QDockWidget *pOther : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!pOther->isHidden() && !pOther->isFloating() && dockWidgetArea(pOther) == Qt::TopDockWidgetArea) {
            lTop << pOther;
            lHeights << pOther->height();
        }
    }
    addDockWidget(Qt::TopDockWidgetArea, pDock, Qt::Vertical);
    // Where a row of its own would make the window taller than it is (with
    // FT8 and RTTY on a 1280x800 screen it grew to 947 px, past the
    // screen's bottom), it goes beside the newest receive window instead.
    QDockWidget *pBeside = isVisible() ? placeBesideReceiveWindow(pDock) : nullptr;
    if (!pBeside) {
        lTop << pDock;
        lHeights << pDock->sizeHint().height();
    }
    // Once the new row is laid out; only in the shown window (the panels
    // restored while the window is built take their saved arrangement).
    if (isVisible())
        QTimer::singleShot(0, pDock, [this, lTop, lHeights, pDock, pBeside = QPointer<QDockWidget>(pBeside)] {
            QList<QDockWidget *> lShown;
            QList<int> lShownHeights;
            for (int i = 0; i < lTop.size(); ++i) {
                if (lTop[i] && !lTop[i]->isHidden()) {
                    lShown << lTop[i];
                    lShownHeights << lHeights[i];
                }
            }
            resizeDocks(lShown, lShownHeights, Qt::Vertical);
            if (pBeside)
                shareRowWidth(pBeside, pDock);
            // Then the docks below get back the room their upright titles
            // need, as far as the rows above can spare it, and the rows
            // above the width their pages now ask for.
            QTimer::singleShot(0, this, [this] {
                keepUprightTitles();
                QTimer::singleShot(0, this, &MainWindow::fitPagesInRows);
            });
        });
    pDock->setAttribute(Qt::WA_DeleteOnClose, bDeleteOnClose);
    pDock->setFeatures(kAllFeatures);
    connectRxViewToLogBar(pView);

    if (auto *pSpectrum = qobject_cast<SpectrumWidget *>(pSpectrumObject)) {
        pDock->setWindowTitle(pView->windowTitle());
        pSpectrum->updateTitles(pView);
        const int iOutput = pSpectrum->outputDeviceIndex();
        SoundDeviceInfo *pOutput = g_pSoundDevices && iOutput >= 0 ? g_pSoundDevices->deviceInfo(iOutput) : nullptr;
        // The first argument is the spectrum's input device: the view
        // listens to it and plays into the output descriptor.
        pView->SetOutputDevice(pSpectrum->soundDevice(), pOutput);
        connectRxViewToSpectrum(pView, pSpectrum);
        pView->setFocus();
        pDock->setFocus();
    }
    return pDock;
}

QDockWidget *MainWindow::createSpectrumDock(int iInputDeviceId, QSettings *pSettings)
{
    const bool bKiwi = iInputDeviceId == kKiwiDeviceId;
    auto *pSpectrum = new SpectrumWidget(this);
    pSpectrum->setObjectName(bKiwi ? QStringLiteral("SpectrumWidgetKiwiSDR") : QStringLiteral("SpectrumWidget"));
    pSpectrum->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    pSpectrum->setMinimumHeight(0);
    pSpectrum->setMaximumHeight(2048);

    auto *pDock = new SpectrumWidgetDock(this);
    QWidget *pTitleBar = nullptr;
    if (bKiwi) {
        // The KiwiSDR bar makes itself the spectrum's title bar.
        pDock->setObjectName(QStringLiteral("KiwiSpectrumDock"));
        pDock->setWindowTitle(tr("Spectrum kiwiSDR"));
        pTitleBar = new CSpectrumKiwiTitleBar(pSpectrum, pDock);
    } else {
        auto *pBar = new CCatTitleBar(pSettings, pDock, pSpectrum);
        pSpectrum->setTitleBar(pBar);
        pTitleBar = pBar;
    }
    pDock->setTitleBarWidget(pTitleBar);
    pDock->setWidget(pSpectrum);
    // The macros' raw CAT commands reach every title bar.
    connect(this, &MainWindow::signalCatSendCatCommand, static_cast<CSpectrumTitleBar *>(pTitleBar),
            &CSpectrumTitleBar::slotCatSendCatCommand);
    // A spot the station tunes to reaches every spectrum window once.
    connect(this, &MainWindow::signalDxFqChanged, pSpectrum,
            [pSpectrum](CKovDxData spot) { pSpectrum->slotDxClusterData(spot); });
    // The mode of the window active under this spectrum goes into the log
    // bar's record, picks the per-mode macros and reaches the CAT bars. The
    // log bar is looked up when the mode changes: spectra restored at start
    // come before it.
    connect(pSpectrum, &SpectrumWidget::signalSetModeToLogBar, this,
            [this](const QString &stMode, const QString &stSubMode) {
                if (m_pLogBar)
                    m_pLogBar->slotSetModeToLogBar(stMode, stSubMode);
            });
    connect(pSpectrum, &SpectrumWidget::signalSetModeToLogBar, this, &MainWindow::slotSetModeToMacros);
    connect(pSpectrum, &SpectrumWidget::signalSetModeToLogBar, m_pManagerSS,
            &CManagerSlotSignal::slotSSCatBarModeChanged);
    if (bKiwi) {
        Settings settings;
        pSpectrum->restoreSettings(kKiwiDeviceId, &settings, pDock);
    }
    pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::BottomDockWidgetArea, pDock);
    pDock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    pDock->setAttribute(Qt::WA_DeleteOnClose, false);
    pDock->setFeatures(kAllFeatures);
    if (bKiwi)
        connectSpectrumWiring();
    return pDock;
}

void MainWindow::createCatDock(QSettings *pSettings, const QString &stCatName)
{
    // A name with "/" stays one group.
    pSettings->beginGroup(catBarGroupKey(stCatName));
    auto *pDock = new CCatWidgetDock(this);
    auto *pBands = new CBandsWidget(*m_pManagerSS, pDock);
    pBands->setObjectName(QStringLiteral("Bands_") + stCatName);
    pDock->setWidget(scrollAreaFor(pDock, pBands, stCatName));

    auto *pBar = new CCatTitleBar(pSettings, pDock, nullptr);
    pDock->setObjectName(stCatName);
    pDock->setWindowTitle(stCatName);
    pDock->setTitleBarWidget(pBar);
    pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    pDock->setAttribute(Qt::WA_DeleteOnClose, false);
    pDock->setFeatures(kAllFeatures);
    setDockOptions(QMainWindow::AllowNestedDocks);
    addDockWidget(Qt::TopDockWidgetArea, pDock);
    pBar->setCatName(stCatName);

    m_mapCatBars.insert(stCatName, pBar);
    pBar->setName(QString::number(m_mapCatBars.size()));
    // Registered, the bar finds its own panel: the radio's first reports
    // reach it, with or without a spectrum bound.
    pBar->bindCatPanel();
    // The macros' raw CAT commands reach the bar's driver.
    connect(this, &MainWindow::signalCatSendCatCommand, pBar, &CSpectrumTitleBar::slotCatSendCatCommand);
    pSettings->endGroup();
}

LogBar *MainWindow::createLogBarDock()
{
    m_pLogBar = new LogBar(dockContentParent(QStringLiteral("LogBar")));
    m_pLogBar->hide();
    m_pLogBar->setObjectName(QStringLiteral("logBar"));

    // The callbook client and the log bar know each other only by these
    // signature texts.
    static const char *const kCallBookLinks[][2] = {
        {SIGNAL(signalChangeCallBookSettings(bool)), SLOT(slotChangeCallBookSettings(bool))},
        {SIGNAL(callBookName(QString)), SLOT(onNameChaned(QString))},
        {SIGNAL(callBookQTH(QString)), SLOT(onQTHChaned(QString))},
        {SIGNAL(callBookLocator(QString)), SLOT(onLocatorChaned(QString))},
        {SIGNAL(callBookQslManager(QString)), SLOT(onQslManagerChaned(QString))},
        {SIGNAL(callBookNotes(QString)), SLOT(onNotesChaned(QString))},
    };
    if (pCallBookData) {
        for (const auto &link : kCallBookLinks) {
            // Either side may not have grown the pair yet; no warning then.
            if (pCallBookData->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(link[0] + 1).constData())
                    >= 0
                && m_pLogBar->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(link[1] + 1).constData()) >= 0)
                connect(pCallBookData, link[0], m_pLogBar, link[1]);
        }
    }
    connect(m_pManagerSS, &CManagerSlotSignal::signalSSCatBarFqChanged, m_pLogBar, &LogBar::slotSetFqToLogBar);

    m_pLogBarDock = createDock(QStringLiteral("LogBar"), tr("Log"), Qt::TopDockWidgetArea, m_pLogBar, false);
    m_pLogBarDock->hide();
    wireLogBar();
    return m_pLogBar;
}

// The last dock (in child order) that holds a child of that name.
QWidget *MainWindow::lastDockChild(const QString &stName) const
{
    QWidget *pFound = nullptr;
    for (QDockWidget *pDock : findChildren<QDockWidget *>()) {
        if (QWidget *pChild = pDock->findChild<QWidget *>(stName))
            pFound = pChild;
    }
    return pFound;
}

void MainWindow::connectSpectrumWiring()
{
    auto *pSpectrum = qobject_cast<SpectrumWidget *>(lastDockChild(QStringLiteral("SpectrumWidget")));
    auto *pKiwi = qobject_cast<SpectrumWidget *>(lastDockChild(QStringLiteral("SpectrumWidgetKiwiSDR")));

    CSpectrumTitleBar *pCatBar = pSpectrum ? pSpectrum->titleBar() : nullptr;
    CSpectrumTitleBar *pKiwiBar = pKiwi ? pKiwi->titleBar() : nullptr;
    if (pCatBar && pKiwiBar && pKiwiBar->metaObject()->indexOfSlot("slotOnFqChangedKiwiSDR(uint)") >= 0) {
        disconnect(pCatBar, SIGNAL(signalOnFqChanged_A(uint)), pKiwiBar, SLOT(slotOnFqChangedKiwiSDR(uint)));
        connect(pCatBar, SIGNAL(signalOnFqChanged_A(uint)), pKiwiBar, SLOT(slotOnFqChangedKiwiSDR(uint)));
    }
    if (pSpectrum && pKiwi) {
        disconnect(pKiwi, SIGNAL(signalAudioFqChangedToSS(QObject *, double)), m_pManagerSS,
                   SLOT(slotAudioRxFqChangedSS(QObject *, double)));
        connect(pKiwi, SIGNAL(signalAudioFqChangedToSS(QObject *, double)), m_pManagerSS,
                SLOT(slotAudioRxFqChangedSS(QObject *, double)));
        disconnect(m_pManagerSS, SIGNAL(signalAudioRxFqChangedSS(QObject *, double)), pSpectrum,
                   SLOT(slotAudioFqChangedToSS(QObject *, double)));
        connect(m_pManagerSS, SIGNAL(signalAudioRxFqChangedSS(QObject *, double)), pSpectrum,
                SLOT(slotAudioFqChangedToSS(QObject *, double)));
        disconnect(pSpectrum, &SpectrumWidget::signalDxDataSelectedSW, this, &MainWindow::slotDxSelected);
        connect(pSpectrum, &SpectrumWidget::signalDxDataSelectedSW, this, &MainWindow::slotDxSelected);
        if (m_pLogBar) {
            disconnect(pSpectrum, &SpectrumWidget::signalDxDataSelectedSW, m_pLogBar, &LogBar::slotLogBarDxSelected);
            connect(pSpectrum, &SpectrumWidget::signalDxDataSelectedSW, m_pLogBar, &LogBar::slotLogBarDxSelected);
        }
    }
    disconnect(this, &MainWindow::signalSendSpotDlg, m_pManagerSS, &CManagerSlotSignal::slotSSSendSpotDlg);
    connect(this, &MainWindow::signalSendSpotDlg, m_pManagerSS, &CManagerSlotSignal::slotSSSendSpotDlg);
}

CCatTitleBar *MainWindow::catTitleBar(const QString &stName) const
{
    if (m_mapCatBars.isEmpty())
        return nullptr;
    const auto it = m_mapCatBars.constFind(stName);
    return it != m_mapCatBars.constEnd() ? it.value() : m_mapCatBars.first();
}

CBandsWidget *MainWindow::catBandsPanelFor(QWidget *pWidget) const
{
    if (!pWidget)
        return nullptr;
    const QString stTitle = pWidget->windowTitle();
    const auto it = m_mapCatBars.constFind(stTitle);
    if (it == m_mapCatBars.constEnd() || !it.value())
        return nullptr;
    auto *pDock = qobject_cast<CCatWidgetDock *>(it.value()->parentWidget());
    return pDock ? pDock->findChild<CBandsWidget *>(QStringLiteral("Bands_") + stTitle) : nullptr;
}

void MainWindow::renameCatTitleBar(const QString &stOldName, const QString &stNewName)
{
    if (!m_mapCatBars.contains(stOldName))
        return;
    CCatTitleBar *pBar = m_mapCatBars.value(stOldName);
    m_mapCatBars.remove(stOldName);
    m_mapCatBars.insert(stNewName, pBar);
}

CdxClusterBar *MainWindow::createDxClusterDock()
{
    auto *pBar = new CdxClusterBar(dockContentParent(QStringLiteral("dockDxClusterDlg")));
    pBar->setObjectName(QStringLiteral("dxClusterDlg"));
    connect(pBar, &CdxClusterBar::signalDxSelected, this, &MainWindow::slotDxSelected);
    if (m_pLogBar)
        connect(pBar, SIGNAL(signalDxSelected(CKovDxData)), m_pLogBar, SLOT(slotLogBarDxSelected(CKovDxData)));
    QDockWidget *pDock =
        createDock(QStringLiteral("dockDxClusterDlg"), tr("DX Cluster"), Qt::TopDockWidgetArea, pBar, false);
    // Nothing to show until the cluster client fills it: hidden unless a
    // saved layout shows it.
    pDock->hide();
    m_pDxClusterBar = pBar;
    return pBar;
}

CQsoStatisticBar *MainWindow::createQsoStatisticDock()
{
    auto *pBar = new CQsoStatisticBar(dockContentParent(QStringLiteral("dockQsoStatisticBar")));
    pBar->setObjectName(QStringLiteral("qsoStatisticBar"));
    connect(m_pManagerSS, &CManagerSlotSignal::signalLogBarCallChanged, pBar, &CQsoStatisticBar::OnCallChanged);
    connect(m_pManagerSS, &CManagerSlotSignal::signalContestCallChanged, pBar, &CQsoStatisticBar::OnContestCallChanged);
    connect(m_pManagerSS, &CManagerSlotSignal::signalLogBarLocatorChanged, pBar, &CQsoStatisticBar::OnLocatorChanged);
    connect(m_pManagerSS, &CManagerSlotSignal::signalSaveQSO, pBar,
            qOverload<QObject *, QsoData>(&CQsoStatisticBar::OnNewQSO));
    QDockWidget *pDock =
        createDock(QStringLiteral("dockQsoStatisticBar"), tr("Short log"), Qt::TopDockWidgetArea, pBar, false);
    pDock->setWindowOpacity(0.95);
    m_pQsoStatisticBar = pBar;
    return pBar;
}

// The world map in a dock of its own on the right.
EarthView *MainWindow::createEarthMapDock()
{
    auto *pMap = new EarthView(dockContentParent(QStringLiteral("DockEarthView")));
    pMap->setObjectName(QStringLiteral("earthView"));
    createDock(QStringLiteral("DockEarthView"), tr("Earth map"), Qt::RightDockWidgetArea, pMap, false);
    connect(pMap, &EarthView::signalDxSelected, this, &MainWindow::slotDxSelected);
    if (m_pLogBar)
        connect(pMap, &EarthView::signalDxSelected, m_pLogBar, &LogBar::slotLogBarDxSelected);
    return pMap;
}

// The view's mode to the spectrum window and the log bar.
void MainWindow::connectRxViewToSpectrum(CRxView *pView, SpectrumWidget *pSpectrum)
{
    pView->connectModeSignals(pSpectrum, m_pLogBar);
}

QObject *MainWindow::createContestStatDock(QQuickView *pView, bool bMainContest, const QString &stTitle)
{
    if (!pView)
        return nullptr;
    auto *pFrame = new CDlgContestStat(this, pView);
    QDockWidget *pDock = createDock(QStringLiteral("dockContestStat"), stTitle, Qt::TopDockWidgetArea, pFrame, true);
    if (bMainContest) {
        m_pContestStatDock = pDock;
        connect(pDock, &QObject::destroyed, this, &MainWindow::contestDockClosed);
    } else {
        pDock->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    pDock->setFloating(true);
    return pFrame;
}

QObject *MainWindow::createPluginDock(QQuickView *pView, const QString &stTitle)
{
    if (!pView)
        return nullptr;
    auto *pFrame = new CDlgContestStat(this, pView);
    QDockWidget *pDock =
        createDock(QStringLiteral("pluging_window"), stTitle, Qt::TopDockWidgetArea, pFrame, true, true);
    pDock->setFloating(true);
    return pDock;
}

QObject *MainWindow::mainWindowObject() const
{
    return const_cast<MainWindow *>(this);
}

QObject *MainWindow::earthViewObject() const
{
    return earthView();
}

QObject *MainWindow::createProgressWindow()
{
    auto *pDlg = new CProgressDlg(this);
    pDlg->show();
    return pDlg;
}

// A dock in its destructor is no QDockWidget any more and answers nothing.
QByteArray MainWindow::dockGeometry(QObject *pDock) const
{
    auto *pWidget = qobject_cast<QDockWidget *>(pDock);
    return pWidget ? pWidget->saveGeometry() : QByteArray();
}

void MainWindow::restoreDockGeometry(QObject *pDock, const QByteArray &baGeometry)
{
    if (auto *pWidget = qobject_cast<QDockWidget *>(pDock))
        pWidget->restoreGeometry(baGeometry);
}

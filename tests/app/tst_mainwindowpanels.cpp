// The main window's panels: the dock builders and their names, the CAT bar
// registry, the spectrum wiring, the restore from a crafted ini file and the
// save at close, the KiwiSDR toggle, the CAT dock that forgets a closed bar,
// the sound settings across a restart and the no-sound-device message.
//
// Runs twice: against a private PulseAudio daemon (real devices, the
// KiwiSDR descriptor) and without any sound server (no device at all).

#include "app/catwidgetdock.h"
#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "app/statusbar/mainstatusbar.h"
#include "cathost/bandswidget.h"
#include "cathost/cattitlebar.h"
#include "config/settings.h"
#include "modehost/audioin.h"
#include "modehost/kiwisdr.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/scriptedprompt.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumkiwititlebar.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

namespace {
int countDocks(const MainWindow &window, const QString &stName)
{
    int iCount = 0;
    for (QDockWidget *pDock : window.findChildren<QDockWidget *>(stName))
        iCount += pDock->parent() == &window ? 1 : 0;
    return iCount;
}

QStringList catDockNames(const MainWindow &window)
{
    QStringList names;
    for (CCatWidgetDock *pDock : window.findChildren<CCatWidgetDock *>())
        names << pDock->objectName();
    return names;
}
} // namespace

class TstMainWindowPanels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void builders();
    void createDockWithoutContent();
    void dockContentMadeInItsPlaceStays();
    void emptyModeNameTakesTheCurrentMode();
    void chosenModeBindsToTheLaterSpectrum();
    void spectrumWindowsReachTheMainWindow();
    void catRegistry();
    void spectrumWiringRunsAnyNumberOfTimes();
    void restoreWithoutPanels();
    void restoreThreeReceiveWindows();
    void restoreCatBars_data();
    void restoreCatBars();
    void kiwiKeyRestoresTheKiwiWindow();
    void closeAndRestart();
    void floatingShortLogComesBackWhereItWas_data();
    void floatingShortLogComesBackWhereItWas();
    void kiwiToggle();
    void secondShowLeavesTheGeometry();
    void firstStartArrangesTheDocks();
    void closedCatDockIsForgotten_data();
    void closedCatDockIsForgotten();
    void soundSettingsSurviveARestart();
    void noSoundDeviceMessage();
    void kiwiClientReachesHubAndStatusBar();

private:
    void writeIni(const QString &stText);
    QTemporaryDir m_dir;
    QString m_stIni;
};

void TstMainWindowPanels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_stIni = m_dir.filePath(QStringLiteral("Kova4.ini"));
    setSettingsFile(m_stIni);
}

void TstMainWindowPanels::init()
{
    writeIni(QString());
}

// Every test starts from its own ini file; the call keeps the personal
// data page away.
void TstMainWindowPanels::writeIni(const QString &stText)
{
    QFile file(m_stIni);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Personal%20data]\ncall=DL1TST\n");
    file.write(stText.toUtf8());
    file.close();
    Settings().sync();
}

void TstMainWindowPanels::builders()
{
    MainWindow window;
    struct SRow
    {
        const char *pszDock;
        const char *pszContent;
        const char *pszTitle;
        Qt::DockWidgetArea area;
    };
    const SRow rows[] = {
        {"LogBar", "logBar", "Log", Qt::TopDockWidgetArea},
        {"dockDxClusterDlg", "dxClusterDlg", "DX Cluster", Qt::TopDockWidgetArea},
        {"dockQsoStatisticBar", "qsoStatisticBar", "Short log", Qt::TopDockWidgetArea},
        {"SpectrumDock", "SpectrumWidget", nullptr, Qt::BottomDockWidgetArea},
        {" N/A ", "Bands_ N/A ", " N/A ", Qt::TopDockWidgetArea},
    };
    for (const SRow &row : rows) {
        auto *pDock = window.findChild<QDockWidget *>(QLatin1String(row.pszDock));
        QVERIFY2(pDock, row.pszDock);
        QVERIFY2(pDock->findChild<QWidget *>(QLatin1String(row.pszContent)), row.pszContent);
        if (row.pszTitle)
            QCOMPARE(pDock->windowTitle(), QLatin1String(row.pszTitle));
        QCOMPARE(window.dockWidgetArea(pDock), row.area);
        QVERIFY(!pDock->testAttribute(Qt::WA_DeleteOnClose));
    }
    auto *pCatDock = window.findChild<QDockWidget *>(QStringLiteral(" N/A "));
    QVERIFY(qobject_cast<CCatWidgetDock *>(pCatDock));
    QVERIFY(qobject_cast<CCatTitleBar *>(pCatDock->titleBarWidget()));
    QCOMPARE(pCatDock->findChild<QScrollArea *>()->objectName(), QStringLiteral("Sroll_ N/A "));

    // Receive windows go when closed; the KiwiSDR window has its own names.
    QDockWidget *pRx = window.createRxView(QStringLiteral("CW"), true, nullptr);
    QCOMPARE(pRx->objectName(), QStringLiteral("RxViewDock"));
    QCOMPARE(pRx->windowTitle(), QStringLiteral("RX"));
    QVERIFY(pRx->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window.dockWidgetArea(pRx), Qt::TopDockWidgetArea);

    Settings settings;
    QDockWidget *pNormal = window.createSpectrumDock(5, &settings);
    QCOMPARE(pNormal->objectName(), QStringLiteral("SpectrumDock"));
    QVERIFY(pNormal->findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidget")));
    QVERIFY(qobject_cast<CCatTitleBar *>(pNormal->titleBarWidget()));
    QDockWidget *pKiwi = window.createSpectrumDock(999, &settings);
    QCOMPARE(pKiwi->objectName(), QStringLiteral("KiwiSpectrumDock"));
    // Restored at once, it binds the KiwiSDR input, when the registry lists
    // one (it does once any sound device is listed), and takes its title.
    const bool bKiwiListed = g_pSoundDevices && g_pSoundDevices->deviceInfo(999)->deviceId == 999;
    QCOMPARE(pKiwi->windowTitle(),
             bKiwiListed ? QStringLiteral("KiwiSDR (channel 1)") : QStringLiteral("Spectrum kiwiSDR"));
    QVERIFY(pKiwi->findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidgetKiwiSDR")));
    QVERIFY(!qobject_cast<CCatTitleBar *>(pKiwi->titleBarWidget()));
    QCOMPARE(window.dockWidgetArea(pKiwi), Qt::BottomDockWidgetArea);
    // The KiwiSDR bar, whose CAT panel the window docks on the right.
    auto *pKiwiBar = qobject_cast<CSpectrumKiwiTitleBar *>(pKiwi->titleBarWidget());
    QVERIFY(pKiwiBar);
    QCOMPARE(pKiwi->findChild<SpectrumWidget *>()->titleBar(), static_cast<CSpectrumTitleBar *>(pKiwiBar));
    pKiwiBar->slotShowCatBar();
    auto *pCatPanel = window.findChild<CBandsWidget *>(QStringLiteral("CATWidget"));
    QVERIFY(pCatPanel);
    QCOMPARE(pKiwiBar->catPanel(), static_cast<CSpectrumCatPanel *>(pCatPanel));
    auto *pCatPanelDock = window.findChild<QDockWidget *>(QStringLiteral("CAT"));
    QVERIFY(pCatPanelDock);
    QVERIFY(pCatPanelDock->isAncestorOf(pCatPanel));
    QCOMPARE(pCatPanelDock->windowTitle(), QStringLiteral("CAT"));
    QCOMPARE(window.dockWidgetArea(pCatPanelDock), Qt::RightDockWidgetArea);
    QVERIFY(!pCatPanelDock->testAttribute(Qt::WA_DeleteOnClose));
}

void TstMainWindowPanels::createDockWithoutContent()
{
    MainWindow window;
    const int iBefore = window.findChildren<QDockWidget *>().size();
    QVERIFY(
        !window.createDock(QStringLiteral("empty"), QStringLiteral("Empty"), Qt::TopDockWidgetArea, nullptr, false));
    QCOMPARE(window.findChildren<QDockWidget *>().size(), iBefore);

    auto *pContent = new QLabel(QStringLiteral("x"));
    QDockWidget *pDock =
        window.createDock(QStringLiteral("someDock"), QStringLiteral("Some"), Qt::LeftDockWidgetArea, pContent, true);
    QVERIFY(pDock);
    QCOMPARE(pDock->findChild<QScrollArea *>()->objectName(), QStringLiteral("Sroll_someDock"));
    QCOMPARE(pDock->findChild<QScrollArea *>()->minimumHeight(), 24);
    QVERIFY(pDock->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window.dockWidgetArea(pDock), Qt::LeftDockWidgetArea);
    QCOMPARE(pDock->allowedAreas(), Qt::AllDockWidgetAreas);
}

namespace {
// Counts the parent changes of the watched widget.
class ParentChanges : public QObject
{
public:
    int iCount = 0;

protected:
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::ParentChange)
            ++iCount;
        return false;
    }
};
} // namespace

// Content made in the parent that dockContentParent gives is the dock's
// scroll area's widget without being moved; the fixed panels of the window
// are made that way, main windows of their own included, none of them a
// window at any time.
void TstMainWindowPanels::dockContentMadeInItsPlaceStays()
{
    MainWindow window;
    const int iBefore = window.findChildren<QDockWidget *>().size();
    QWidget *pParent = window.dockContentParent(QStringLiteral("madeInPlace"));
    QCOMPARE(window.findChildren<QDockWidget *>().size(), iBefore + 1);
    auto *pContent = new QLabel(QStringLiteral("x"), pParent);
    ParentChanges changes;
    pContent->installEventFilter(&changes);
    QDockWidget *pDock = window.createDock(QStringLiteral("madeInPlace"), QStringLiteral("Made"),
                                           Qt::LeftDockWidgetArea, pContent, false);
    QCOMPARE(window.findChildren<QDockWidget *>().size(), iBefore + 1);
    auto *pScroll = qobject_cast<QScrollArea *>(pDock->widget());
    QVERIFY(pScroll);
    QCOMPARE(pScroll->objectName(), QStringLiteral("Sroll_madeInPlace"));
    QCOMPARE(pScroll->widget(), static_cast<QWidget *>(pContent));
    QCOMPARE(changes.iCount, 0);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Made"));
    QCOMPARE(window.dockWidgetArea(pDock), Qt::LeftDockWidgetArea);
    // Another name's content is put in a dock of its own, as before.
    auto *pOther = new QLabel(QStringLiteral("y"), window.dockContentParent(QStringLiteral("one")));
    QDockWidget *pOtherDock =
        window.createDock(QStringLiteral("two"), QStringLiteral("Two"), Qt::LeftDockWidgetArea, pOther, false);
    QCOMPARE(pOtherDock->findChild<QScrollArea *>()->objectName(), QStringLiteral("Sroll_two"));
    QCOMPARE(pOtherDock->findChild<QScrollArea *>()->widget(), static_cast<QWidget *>(pOther));

    const struct
    {
        const char *pszDock;
        const char *pszContent;
    } kPanels[] = {{"LogBar", "logBar"},
                   {"dockDxClusterDlg", "dxClusterDlg"},
                   {"dockQsoStatisticBar", "qsoStatisticBar"},
                   {"DockEarthView", "earthView"}};
    for (const auto &panel : kPanels) {
        auto *pPanelDock = window.findChild<QDockWidget *>(QLatin1String(panel.pszDock));
        QVERIFY2(pPanelDock, panel.pszDock);
        auto *pPanelScroll = qobject_cast<QScrollArea *>(pPanelDock->widget());
        QVERIFY2(pPanelScroll && pPanelScroll->widget(), panel.pszDock);
        QCOMPARE(pPanelScroll->widget()->objectName(), QLatin1String(panel.pszContent));
        QVERIFY2(!pPanelScroll->widget()->isWindow(), panel.pszContent);
    }
}

void TstMainWindowPanels::emptyModeNameTakesTheCurrentMode()
{
    MainWindow window;
    QDockWidget *pDock = window.createRxView(QString(), true, nullptr);
    auto *pView = pDock->findChild<CRxView *>();
    QVERIFY(pView);
    QCOMPARE(pView->modeName(), QStringLiteral("BPSK63"));
    QCOMPARE(CRxView::findDock(pView), pDock);
}

// The status bar's mode menu opens a receive window under the last
// spectrum dock, or under none when there is no spectrum dock.
void TstMainWindowPanels::chosenModeBindsToTheLaterSpectrum()
{
    MainWindow window;
    auto choose = [&window](const QString &stMode) {
        QAction action;
        action.setData(stMode);
        window.mainStatusBar()->slotCreateNewRXView(&action);
        QList<CRxView *> views = window.findChildren<CRxView *>(QStringLiteral("rxView"));
        return views.isEmpty() ? nullptr : views.last();
    };
    Settings settings;
    // The start made the first spectrum dock; this is the later of two.
    QDockWidget *pLater = window.createSpectrumDock(0, &settings);
    CRxView *pView = choose(QStringLiteral("CW"));
    QVERIFY(pView);
    QCOMPARE(pView->modeName(), QStringLiteral("CW"));
    QCOMPARE(pView->spectrum(), pLater->findChild<SpectrumWidget *>());

    for (QDockWidget *pDock : window.findChildren<QDockWidget *>(QStringLiteral("SpectrumDock")))
        delete pDock;
    CRxView *pUnbound = choose(QStringLiteral("PSK"));
    QVERIFY(pUnbound && pUnbound != pView);
    QVERIFY(!pUnbound->spectrum());
}

// The spectrum windows live below the main window and reach it through
// the host it registers for its lifetime.
void TstMainWindowPanels::spectrumWindowsReachTheMainWindow()
{
    QVERIFY(!CSpectrumHost::instance());
    {
        MainWindow window;
        CSpectrumHost *pHost = CSpectrumHost::instance();
        QVERIFY(pHost);
        QCOMPARE(pHost->catTitleBar(QStringLiteral("unknown")),
                 static_cast<CSpectrumTitleBar *>(window.catTitleBar(QStringLiteral(" N/A "))));
        auto *pSpectrum = window.findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidget"));
        QDockWidget *pDock = pHost->createRxView(QStringLiteral("CW"), pSpectrum);
        QVERIFY(pDock);
        QCOMPARE(pDock->findChild<CRxView *>()->spectrum(), pSpectrum);
    }
    QVERIFY(!CSpectrumHost::instance());
}

void TstMainWindowPanels::catRegistry()
{
    MainWindow window;
    // The start made the one " N/A " dock; two more CATs are numbered by
    // the count of names.
    QCOMPARE(window.catBarCount(), 1);
    Settings settings;
    window.createCatDock(&settings, QStringLiteral("IC-7300"));
    window.createCatDock(&settings, QStringLiteral("FT-991"));
    QCOMPARE(window.catTitleBar(QStringLiteral(" N/A "))->name(), QStringLiteral("1"));
    QCOMPARE(window.catTitleBar(QStringLiteral("IC-7300"))->name(), QStringLiteral("2"));
    QCOMPARE(window.catTitleBar(QStringLiteral("FT-991"))->name(), QStringLiteral("3"));

    // A known name replaces its entry; the number stays the count.
    CCatTitleBar *pOld = window.catTitleBar(QStringLiteral("IC-7300"));
    window.createCatDock(&settings, QStringLiteral("IC-7300"));
    QCOMPARE(window.catBarCount(), 3);
    CCatTitleBar *pNew = window.catTitleBar(QStringLiteral("IC-7300"));
    QVERIFY(pNew != pOld);
    QCOMPARE(pNew->name(), QStringLiteral("3"));

    // An unknown name gives the first by name and changes nothing.
    QCOMPARE(window.catTitleBar(QStringLiteral("nothing")), window.catTitleBar(QStringLiteral(" N/A ")));
    QCOMPARE(window.catBarCount(), 3);

    // The VFO panel of the dock titled like the widget.
    QLabel probe;
    probe.setWindowTitle(QStringLiteral("FT-991"));
    CBandsWidget *pBands = window.catBandsPanelFor(&probe);
    QVERIFY(pBands);
    QCOMPARE(pBands->objectName(), QStringLiteral("Bands_FT-991"));
    probe.setWindowTitle(QStringLiteral("unknown"));
    QVERIFY(!window.catBandsPanelFor(&probe));

    // A bar that takes another CAT name moves in the registry.
    window.catTitleBar(QStringLiteral("FT-991"))->setCatName(QStringLiteral("FT-710"));
    QVERIFY(window.catTitleBar(QStringLiteral("FT-710")) != window.catTitleBar(QStringLiteral(" N/A ")));
    QCOMPARE(window.catTitleBar(QStringLiteral("FT-991")), window.catTitleBar(QStringLiteral(" N/A ")));
    QCOMPARE(window.catBarCount(), 3);
}

void TstMainWindowPanels::spectrumWiringRunsAnyNumberOfTimes()
{
    MainWindow window;
    auto *pHub = window.findChild<CManagerSlotSignal *>();
    QVERIFY(pHub);
    QSignalSpy spots(pHub, &CManagerSlotSignal::signalSSSendSpotDlg);
    QSignalSpy tuned(&window, &MainWindow::signalDxFqChanged);
    for (int i = 0; i < 3; ++i)
        window.connectSpectrumWiring();
    emit window.signalSendSpotDlg(&window, CKovDxData());
    QCOMPARE(spots.count(), 1);

    // Without a KiwiSDR window the spectrum's spot choice is not wired here.
    auto *pSpectrum = window.findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidget"));
    QVERIFY(pSpectrum);
    emit pSpectrum->signalDxDataSelectedSW(CKovDxData());
    QCOMPARE(tuned.count(), 0);

    // With both windows, once however often the wiring ran.
    window.createSpectrumDock(999, nullptr);
    window.connectSpectrumWiring();
    window.connectSpectrumWiring();
    emit pSpectrum->signalDxDataSelectedSW(CKovDxData());
    QCOMPARE(tuned.count(), 1);
    // The KiwiSDR receiver follows VFO A of the spectrum's CAT bar, once.
    auto *pKiwi = window.findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidgetKiwiSDR"));
    QVERIFY(pKiwi);
    QSignalSpy kiwiFq(pKiwi->titleBar(), SIGNAL(signalKiwiSetFq(uint)));
    emit pSpectrum->titleBar()->signalOnFqChanged_A(7074000u);
    QCOMPARE(kiwiFq.count(), 1);
    QCOMPARE(kiwiFq.at(0).at(0).toUInt(), 7074000u);
}

void TstMainWindowPanels::restoreWithoutPanels()
{
    MainWindow window;
    QCOMPARE(countDocks(window, QStringLiteral("SpectrumDock")), 1);
    QCOMPARE(countDocks(window, QStringLiteral("RxViewDock")), 0);
    QCOMPARE(countDocks(window, QStringLiteral("KiwiSpectrumDock")), 0);
}

void TstMainWindowPanels::restoreThreeReceiveWindows()
{
    writeIni(QStringLiteral("[Panels]\nRxViews\\count=3\nRxViews\\Rx0\\ModeName=CW\nRxViews\\Rx1\\ModeName=FT8\n"
                            "RxViews\\Rx2\\ModeName=RTTY\n"));
    MainWindow window;
    QCOMPARE(countDocks(window, QStringLiteral("RxViewDock")), 3);
    QStringList modes;
    for (CRxView *pView : window.findChildren<CRxView *>(QStringLiteral("rxView")))
        modes << pView->modeName();
    QCOMPARE(modes, (QStringList {"CW", "FT8", "RTTY"}));
    for (QDockWidget *pDock : window.findChildren<QDockWidget *>(QStringLiteral("RxViewDock")))
        QVERIFY(pDock->testAttribute(Qt::WA_DeleteOnClose));
}

void TstMainWindowPanels::restoreCatBars_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("docks");
    QTest::newRow("none") << QString() << QStringList {" N/A "};
    QTest::newRow("first in sorted order")
        << QStringLiteral("[CAT_SettingsData]\nSpectrumTitleBar\\C\\Stage=1\nSpectrumTitleBar\\A\\Stage=1\n"
                          "SpectrumTitleBar\\B\\Stage=1\n")
        << QStringList {"A"};
}

void TstMainWindowPanels::restoreCatBars()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, docks);
    writeIni(ini);
    MainWindow window;
    QCOMPARE(catDockNames(window), docks);
}

void TstMainWindowPanels::kiwiKeyRestoresTheKiwiWindow()
{
    QString stKiwiKey;
    {
        MainWindow probe;
        for (const SoundDeviceInfo &device : g_pSoundDevices->descriptors()) {
            if (device.deviceId == 999)
                stKiwiKey = device.key;
        }
    }
    if (stKiwiKey.isEmpty())
        QSKIP("no sound device, so no KiwiSDR descriptor either");
    writeIni(QStringLiteral("[Panels]\nSpectrums\\Spectrum%200\\soundInfoIndex=-1\n"
                            "Spectrums\\Spectrum%200\\soundInfoKey=")
             + stKiwiKey + QLatin1Char('\n'));
    MainWindow window;
    QCOMPARE(countDocks(window, QStringLiteral("KiwiSpectrumDock")), 1);
    QCOMPARE(countDocks(window, QStringLiteral("SpectrumDock")), 0);
}

void TstMainWindowPanels::closeAndRestart()
{
    {
        MainWindow window;
        window.slotAddSpectrum();
        for (const char *pszMode : {"CW", "PSK", "FT8"})
            window.createRxView(QLatin1String(pszMode), true, nullptr);
        QCOMPARE(countDocks(window, QStringLiteral("SpectrumDock")), 2);
        window.close();
    }
    Settings settings;
    QCOMPARE(settings.value(QStringLiteral("Panels/Spectrums/count")).toInt(), 2);
    QCOMPARE(settings.value(QStringLiteral("Panels/RxViews/count")).toInt(), 3);
    QCOMPARE(settings.value(QStringLiteral("Panels/RxViews/Rx1/ModeName")).toString(), QStringLiteral("PSK"));
    QVERIFY(!settings.value(QStringLiteral("Panels/state")).toByteArray().isEmpty());
    QVERIFY(settings.contains(QStringLiteral("echo")));

    MainWindow again;
    QCOMPARE(countDocks(again, QStringLiteral("SpectrumDock")), 1);
    QCOMPARE(countDocks(again, QStringLiteral("RxViewDock")), 3);
}

// The operator floats the Short log, moves it, closes the program and starts
// it again: the Short log floats where it was, not at the screen's corner.
void TstMainWindowPanels::floatingShortLogComesBackWhereItWas_data()
{
    QTest::addColumn<bool>("closedBeforeQuit");
    QTest::newRow("open at the end") << false;
    QTest::newRow("closed, opened again after the restart") << true;
}

void TstMainWindowPanels::floatingShortLogComesBackWhereItWas()
{
    QFETCH(bool, closedBeforeQuit);
    // High enough that the floating bar (log table, matrix dock and
    // information line) fits on the offscreen 800 x 600 screen: Qt moves a
    // restored window that would leave it.
    const QPoint where(420, 100);
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("dockQsoStatisticBar"));
        QVERIFY(pDock);
        pDock->show();
        pDock->setFloating(true);
        QTest::qWait(50);
        pDock->move(where);
        QTRY_COMPARE(pDock->pos(), where);
        if (closedBeforeQuit)
            pDock->close();
        window.close();
    }
    MainWindow again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    auto *pDock = again.findChild<QDockWidget *>(QStringLiteral("dockQsoStatisticBar"));
    QVERIFY(pDock);
    if (closedBeforeQuit) {
        QVERIFY(pDock->isHidden());
        pDock->show();
    }
    QTRY_VERIFY(pDock->isVisible());
    QVERIFY(pDock->isFloating());
    QTRY_COMPARE(pDock->pos(), where);
}

void TstMainWindowPanels::kiwiToggle()
{
    MainWindow window;
    auto kiwiDock = [&window] { return window.findChild<QDockWidget *>(QStringLiteral("KiwiSpectrumDock")); };
    QVERIFY(!kiwiDock());
    window.toggleKiwiSpectrum();
    QVERIFY(kiwiDock());
    // With a KiwiSDR descriptor the window shows that device, and its bar
    // reaches the device's client.
    auto *pKiwi = kiwiDock()->findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidgetKiwiSDR"));
    QVERIFY(pKiwi);
    if (g_pSoundDevices && g_pSoundDevices->deviceInfo(999)) {
        QVERIFY(pKiwi->soundDevice() && pKiwi->soundDevice()->isKiwi());
        // Bound to the KiwiSDR input, the window is the KiwiSDR spectrum.
        QVERIFY(pKiwi->isKiwi());
        CKiwiSDR *pClient = pKiwi->soundDevice()->soundInput()->kiwi();
        QVERIFY(pClient);
        auto *pBar = qobject_cast<CSpectrumKiwiTitleBar *>(pKiwi->titleBar());
        QVERIFY(pBar);
        pBar->slotKiwiSounDeviceChanged(nullptr, 2);
        pBar->lowCutField()->setText(QStringLiteral("250"));
        pBar->setButton()->click();
        QCOMPARE(pClient->lowCut(), 250);
        // Connecting to a receiver on 127.0.0.1: the client's state comes
        // back to the bar through the hub.
        QWebSocketServer receiver(QStringLiteral("kiwi"), QWebSocketServer::NonSecureMode);
        QVERIFY(receiver.listen(QHostAddress::LocalHost));
        // The port field stops at 16000; a typed address carries any port.
        pBar->serverField()->setText(QStringLiteral("ws://127.0.0.1:%1").arg(receiver.serverPort()));
        pBar->connectButton()->click();
        QCOMPARE(pClient->state(), 1);
        const auto bullet = [pBar] { return pBar->stateLabel()->pixmap(Qt::ReturnByValue).cacheKey(); };
        QCOMPARE(bullet(), pBar->statePixmap(1).cacheKey());
        QTRY_VERIFY(receiver.hasPendingConnections());
        pBar->disconnectButton()->setEnabled(true);
        pBar->disconnectButton()->click();
        QCOMPARE(pClient->state(), 0);
        QCOMPARE(bullet(), pBar->statePixmap(0).cacheKey());
    } else {
        QVERIFY(!pKiwi->soundDevice());
    }
    kiwiDock()->show();
    QVERIFY(kiwiDock()->isVisible());
    window.toggleKiwiSpectrum();
    QVERIFY(!kiwiDock()->isVisible());
    QVERIFY(Settings().contains(QStringLiteral("SpectrumKiwiSDR 999/wndPos")));
    window.toggleKiwiSpectrum();
    QVERIFY(kiwiDock()->isVisible());
    QCOMPARE(window.findChildren<QDockWidget *>(QStringLiteral("KiwiSpectrumDock")).size(), 1);
}

void TstMainWindowPanels::secondShowLeavesTheGeometry()
{
    MainWindow window;
    window.resize(900, 600);
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/geometry"), window.saveGeometry());
    }
    QTest::qWait(700); // whatever the first show queued has run
    window.resize(700, 500);
    window.hide();
    window.show();
    QTest::qWait(700);
    QCOMPARE(window.size(), QSize(700, 500));
}

// Without a saved arrangement the log bar is shown in a row of its own and
// the spectrum window gets the width beside the map; a saved arrangement is
// taken as it was.
void TstMainWindowPanels::firstStartArrangesTheDocks()
{
    QByteArray state;
    {
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        QTRY_VERIFY(window.logBarDock()->isVisible());
        auto *pMap = window.findChild<QDockWidget *>(QStringLiteral("DockEarthView"));
        auto *pSpectrum = window.findChild<QDockWidget *>(QStringLiteral("SpectrumDock"));
        QVERIFY(pMap && pSpectrum);
        QTRY_VERIFY(pSpectrum->widget()->width() > 2 * pMap->width());
        QVERIFY(pMap->width() > 100);
        QCOMPARE(window.dockWidgetArea(pSpectrum), window.dockWidgetArea(pMap));
        // The log bar spans the receive windows' row.
        QVERIFY(window.logBarDock()->width() > window.width() * 9 / 10);
        window.logBarDock()->hide();
        state = window.saveState();
    }
    writeIni(QString());
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/state"), state);
    }
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QTest::qWait(700); // whatever the first show queued has run
    QVERIFY(!window.logBarDock()->isVisible());
}

void TstMainWindowPanels::closedCatDockIsForgotten_data()
{
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("showAgain");
    QTest::addColumn<bool>("kept");
    QTest::newRow("never closed") << false << false << true;
    QTest::newRow("closed") << true << false << false;
    QTest::newRow("closed and shown again") << true << true << true;
}

void TstMainWindowPanels::closedCatDockIsForgotten()
{
    QFETCH(bool, close);
    QFETCH(bool, showAgain);
    QFETCH(bool, kept);
    writeIni(QStringLiteral("[CAT_SettingsData]\nSpectrumTitleBar\\IC-7300\\Stage=2\n"));
    {
        MainWindow window;
        window.show();
        auto *pDock = window.findChild<CCatWidgetDock *>(QStringLiteral("IC-7300"));
        QVERIFY(pDock);
        if (close)
            pDock->close();
        QCOMPARE(pDock->isForgotten(), close);
        if (showAgain)
            pDock->show();
        QCOMPARE(pDock->isForgotten(), close && !showAgain);
    }
    Settings settings;
    settings.beginGroup(QStringLiteral("CAT_SettingsData/SpectrumTitleBar"));
    QCOMPARE(settings.childGroups().contains(QStringLiteral("IC-7300")), kept);
}

void TstMainWindowPanels::soundSettingsSurviveARestart()
{
    QString stKey;
    {
        MainWindow window;
        for (SoundDeviceInfo &device : g_pSoundDevices->descriptors()) {
            if (device.input && device.deviceId != 999 && device.channelCount() >= 2) {
                device.setParams(device.adjustment, 48000, 2);
                stKey = device.key;
                break;
            }
        }
        if (stKey.isEmpty())
            QSKIP("no two-channel input device here");
        window.close();
    }
    MainWindow again;
    const SoundDeviceInfo *pFound = nullptr;
    for (const SoundDeviceInfo &device : g_pSoundDevices->descriptors()) {
        if (device.key == stKey)
            pFound = &device;
    }
    QVERIFY(pFound);
    QCOMPARE(pFound->sampleRate, 48000.0);
    QCOMPARE(pFound->channel, 2);
}

void TstMainWindowPanels::noSoundDeviceMessage()
{
    ScriptedUserPrompt prompt;
    MainWindow window;
    const bool bNoDevice = !g_pSoundDevices->hasInputDevice();
    QTest::qWait(MainWindow::noSoundDeviceDelayMs() - 500);
    QCOMPARE(prompt.m_lEntries.size(), 0);
    QTest::qWait(1000);
    if (!bNoDevice) {
        QCOMPARE(prompt.m_lEntries.size(), 0);
        return;
    }
    QCOMPARE(prompt.m_lEntries.size(), 1);
    const ScriptedUserPrompt::Entry entry = prompt.m_lEntries.first();
    QCOMPARE(entry.stKind, QStringLiteral("critical"));
    QCOMPARE(entry.stTitle, QStringLiteral("Sound device"));
    QCOMPARE(entry.stText, QStringLiteral("The Kova-4 did not find any sound device.\n\nPlease check the availability "
                                          "and soundness of the audio equipment and select the desired sound device "
                                          "in the settings of the Kova4 software."));
}

QTEST_MAIN(TstMainWindowPanels)
// The KiwiSDR client sits below the window: its states reach the hub and a
// socket error the status bar through what the window installs, and once
// the window is gone an error goes to the log alone, with no window made.
void TstMainWindowPanels::kiwiClientReachesHubAndStatusBar()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString stPort = QString::number(closed.serverPort());
    closed.close();
    {
        MainWindow window;
        QSignalSpy states(m_pManagerSS, &CManagerSlotSignal::signalKiwiDeviceStateChanged);
        CKiwiSDR client(nullptr);
        client.setHost(QStringLiteral("127.0.0.1"));
        client.setPort(stPort);
        client.connectServer();
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).at(0).value<QObject *>(), static_cast<QObject *>(&client));
        QCOMPARE(states.at(0).at(1).toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), -1, 5000);
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(1).at(1).toInt(), -1);
        QVERIFY(!window.statusBar()->currentMessage().isEmpty());
        QCOMPARE(window.statusBar()->currentMessage(), client.socket()->errorString());
    }
    CKiwiSDR orphan(nullptr);
    orphan.setHost(QStringLiteral("127.0.0.1"));
    orphan.setPort(stPort);
    orphan.connectServer();
    QTRY_COMPARE_WITH_TIMEOUT(orphan.state(), -1, 5000);
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<MainWindow *>(pWidget));
}

#include "tst_mainwindowpanels.moc"

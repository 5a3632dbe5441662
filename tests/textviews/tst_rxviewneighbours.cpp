// The receive window with its neighbours: the spectrum window and log bar it
// is bound to (connections, CAT settings through the spectrum's title bar,
// the spectrum windows of its device, the frequency of grabbed calls) and
// the hub's commands, which only the active receive window obeys.

#include "app/hub/managerslotsignal.h"
#include "logbar/logbar.h"
#include "modehost/kovmode.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/textviews/rxviewfixture.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// How many connections leave a signal of the window.
int receiversOf(CRxView *pView, const char *pszSignal)
{
    // QObject::receivers is protected: reach it through a member pointer
    // named in a subclass, called on the window as the QObject it is (no
    // cast to a type the window is not).
    struct Peek : QObject
    {
        static auto pointer() { return &Peek::receivers; }
    };
    QObject *pObject = pView;
    return (pObject->*Peek::pointer())(pszSignal);
}

// A receive window in its dock of the window, as the main window builds it.
CRxView *dockedView(QMainWindow &window, const QString &stMode)
{
    auto *pView = new CRxView(&window, stMode);
    auto *pDock = new CRxViewDock(&window);
    pDock->setWidget(pView);
    return pView;
}

} // namespace

class TestRxViewNeighbours : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void logBarConnectionsOnceEach();
    void catSettingsThroughTheTitleBar();
    void spectrumWidgetsOfTheDevice_data();
    void spectrumWidgetsOfTheDevice();
    void grabbedCallOnTheSpectrumScale();
    void hubCommandsReachOnlyTheActiveWindow();
    void contestModeFromTheLogBar();

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestRxViewNeighbours::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    CRxView::setModeSwitchPauseMs(0);
}

void TestRxViewNeighbours::cleanup()
{
    m_pRecorder->check();
}

void TestRxViewNeighbours::cleanupTestCase()
{
    m_pRecorder.reset();
}

void TestRxViewNeighbours::logBarConnectionsOnceEach()
{
    FakeMainServices main;
    QMainWindow window;
    LogBar logBar;
    CRxView *pView = dockedView(window, QStringLiteral("FT8"));
    pView->connectModeSignals(nullptr, &logBar);
    QCOMPARE(pView->logBar(), &logBar);
    for (const char *psz : {SIGNAL(signalLogCallChanged(QString)), SIGNAL(signalLogRstChanged(QString)),
                            SIGNAL(signalLogExchChanged(QString)), SIGNAL(signalRxRstChanged(QString)),
                            SIGNAL(signalTxRstChanged(QString)), SIGNAL(signalLogLocatorChanged(QString)),
                            SIGNAL(signalSetAudioFqToLogBar(quint32))})
        QCOMPARE(receiversOf(pView, psz), 1);
    // A weak-signal mode loaded afterwards leaves exactly one of each report.
    pView->SetMode(QStringLiteral("ft8"));
    QVERIFY(pView->isWeakSignal());
    QCOMPARE(receiversOf(pView, SIGNAL(signalRxRstChanged(QString))), 1);
    QCOMPARE(receiversOf(pView, SIGNAL(signalTxRstChanged(QString))), 1);
    // Bound again: the connections are made anew.
    pView->connectModeSignals(nullptr, &logBar);
    QCOMPARE(receiversOf(pView, SIGNAL(signalLogCallChanged(QString))), 2);
}

void TestRxViewNeighbours::catSettingsThroughTheTitleBar()
{
    FakeMainServices main;
    QMainWindow window;
    auto *pSpectrumDock = new QDockWidget(&window);
    auto *pSpectrum = new SpectrumWidget(pSpectrumDock);
    pSpectrumDock->setWidget(pSpectrum);
    auto *pBar = new CSpectrumTitleBar(pSpectrum, pSpectrumDock);
    pSpectrum->setTitleBar(pBar);
    window.addDockWidget(Qt::BottomDockWidgetArea, pSpectrumDock);
    CRxView *pView = dockedView(window, QStringLiteral("CW"));

    // A CW window asks the CAT bar for its CW settings when it is bound.
    QSignalSpy asked(pBar, &CSpectrumTitleBar::signalRXGetCatSettings);
    pView->connectModeSignals(pSpectrum, nullptr);
    QCOMPARE(pView->spectrum(), pSpectrum);
    QCOMPARE(asked.count(), 1);
    // The settings the driver reports come back through the bar.
    rxtest::takeOps(pView->mode());
    CCatSettings settings;
    settings.m_iCwPitch = 700;
    settings.m_bCwInLSB = false;
    pBar->slotSWSetCatSettings(settings);
    QCOMPARE(rxtest::takeOps(pView->mode()),
             (QList<int> {1000 + int(KovModeCmd::CwPitch), 1000 + int(KovModeCmd::CwLowerSideband),
                          1000 + int(KovModeCmd::CwUpperSideband), 1000 + int(KovModeCmd::CwLowerSideband)}));
    QCOMPARE(pView->mode()->onCommand(TestCmd::CwPitch, 0, 0, 0), 700);
    // A spectrum that goes away is forgotten.
    delete pSpectrumDock;
    QCOMPARE(pView->spectrum(), nullptr);
}

// Docks of spectrum windows, each "device:channel" (several in one dock
// separated by blanks), and the mode's input device and channel (-1:0 no
// mode); the result lists the spectra by dock and place ("1.0").
void TestRxViewNeighbours::spectrumWidgetsOfTheDevice_data()
{
    QTest::addColumn<QStringList>("docks");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a single spectrum counts whatever its device")
        << QStringList {"5:1"} << 2 << 1 << QStringList {"0.0"};
    QTest::newRow("of several, those of the device and channel")
        << QStringList {"2:1 2:2 3:1"} << 2 << 2 << QStringList {"0.1"};
    QTest::newRow("no mode: every one") << QStringList {"2:1 3:1"} << -1 << 0 << QStringList {"0.0", "0.1"};
    QTest::newRow("in the order of the docks")
        << QStringList {"7:1", "2:1 2:1", "4:4"} << 2 << 1 << QStringList {"0.0", "1.0", "1.1", "2.0"};
    QTest::newRow("none of the device") << QStringList {"2:1 3:1"} << 9 << 1 << QStringList();
}

void TestRxViewNeighbours::spectrumWidgetsOfTheDevice()
{
    QFETCH(QStringList, docks);
    QFETCH(int, device);
    QFETCH(int, channel);
    QFETCH(QStringList, expected);
    FakeMainServices main;
    QMainWindow window;
    QHash<SpectrumWidget *, QString> names;
    for (int d = 0; d < docks.size(); ++d) {
        auto *pDock = new QDockWidget(&window);
        auto *pHolder = new QWidget(pDock);
        pDock->setWidget(pHolder);
        window.addDockWidget(Qt::BottomDockWidgetArea, pDock);
        const QStringList spectra = docks.at(d).split(QLatin1Char(' '));
        for (int i = 0; i < spectra.size(); ++i) {
            auto *pSpectrum = new SpectrumWidget(pHolder);
            pSpectrum->setObjectName(QStringLiteral("SpectrumWidget"));
            pSpectrum->setInputDeviceIndex(spectra.at(i).section(QLatin1Char(':'), 0, 0).toInt());
            pSpectrum->setInputChannel(spectra.at(i).section(QLatin1Char(':'), 1, 1).toInt());
            names.insert(pSpectrum, QStringLiteral("%1.%2").arg(d).arg(i));
        }
    }
    CRxView *pView = dockedView(window, device < 0 ? QStringLiteral("NOINIT") : QStringLiteral("PSK"));
    if (pView->mode()) {
        pView->mode()->m_iInputDevice = device;
        pView->mode()->m_iInputChannel = channel;
    }
    QStringList got;
    for (SpectrumWidget *pSpectrum : CRxView::spectrumWidgets(pView))
        got << names.value(pSpectrum);
    QCOMPARE(got, expected);
    QVERIFY(CRxView::spectrumWidgets(nullptr).isEmpty());
}

void TestRxViewNeighbours::grabbedCallOnTheSpectrumScale()
{
    FakeMainServices main;
    QMainWindow window;
    CRxView *pView = dockedView(window, QStringLiteral("PSK"));
    pView->mode()->setRxFrequency(1234.0, true);
    // Not under a spectrum: no frequency.
    pView->slotGraberCallsign(nullptr, QStringLiteral("K1ABC"));
    // Under a spectrum: the mode's audio frequency above the scale origin
    // (no dial frequency known here: the origin is 0).
    auto *pSpectrum = new SpectrumWidget(&window);
    pView->connectModeSignals(pSpectrum, nullptr);
    pView->slotGraberCallsign(nullptr, QStringLiteral("K2ABC"));
    QCOMPARE(main.m_lSpots.size(), 2);
    QCOMPARE(main.m_lSpots.at(0).section(QLatin1Char('|'), 0, 3), QStringLiteral("K1ABC|1|5|0"));
    QCOMPARE(main.m_lSpots.at(1).section(QLatin1Char('|'), 0, 3),
             QStringLiteral("K2ABC|1|5|%1").arg(1234 + pSpectrum->baseFq()));
}

void TestRxViewNeighbours::hubCommandsReachOnlyTheActiveWindow()
{
    FakeMainServices main;
    QMainWindow window;
    CRxView *apViews[2];
    CRxViewDock *apDocks[2];
    for (int i = 0; i < 2; ++i) {
        apViews[i] = new CRxView(&window, QStringLiteral("PSK"));
        apDocks[i] = new CRxViewDock(&window);
        apDocks[i]->setWidget(apViews[i]);
        window.addDockWidget(Qt::TopDockWidgetArea, apDocks[i]);
        apViews[i]->txView()->updateTimer().stop();
        apViews[i]->setModeTx(1);
    }
    apDocks[0]->onVisibilityChanged(true, false);
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();

    pHub->slotSSStopFocusTxView(nullptr);
    QVERIFY(!apViews[0]->mode()->isTxOn());
    QVERIFY(apViews[1]->mode()->isTxOn());

    for (CRxView *pView : apViews) {
        pView->txView()->AddTxText(QStringLiteral("TEXT"), 0);
        pView->txView()->AsyncUpdateTimerTick();
        SMacroPart part {SMacroPart::Command, QStringLiteral("<LATER>")};
        pView->txView()->AddMacro({{SMacroPart::Text, QStringLiteral("A") + QChar(26)}, part});
    }
    pHub->slotSSClearFocusTxView(nullptr);
    QVERIFY(apViews[0]->txView()->isClearPending());
    QVERIFY(apViews[0]->txView()->queuedParts().isEmpty());
    QVERIFY(apViews[0]->trace().contains(QStringLiteral("ClearFocusTxWiew")));
    QVERIFY(!apViews[1]->txView()->isClearPending());
    QCOMPARE(apViews[1]->txView()->queuedParts().size(), 1);
    QVERIFY(!apViews[1]->trace().contains(QStringLiteral("ClearFocusTxWiew")));

    QSignalSpy afc0(apViews[0], &CRxView::signalOnAFC);
    QSignalSpy afc1(apViews[1], &CRxView::signalOnAFC);
    QSignalSpy paddle0(apViews[0], &CRxView::signalChangeReversePaddle);
    QSignalSpy paddle1(apViews[1], &CRxView::signalChangeReversePaddle);
    pHub->slotSSOnAFC(nullptr, true);
    pHub->slotSSChangeReversePaddle(nullptr);
    QCOMPARE(afc0.count(), 1);
    QCOMPARE(afc0.at(0).at(0).value<QObject *>(), static_cast<QObject *>(apViews[0]->mode()));
    QCOMPARE(afc0.at(0).at(1).toBool(), true);
    QCOMPARE(paddle0.count(), 1);
    QCOMPARE(afc1.count(), 0);
    QCOMPARE(paddle1.count(), 0);

    // The other window becomes the active one.
    apDocks[1]->onVisibilityChanged(true, false);
    pHub->slotSSStopFocusTxView(nullptr);
    QVERIFY(!apViews[1]->mode()->isTxOn());
}

void TestRxViewNeighbours::contestModeFromTheLogBar()
{
    FakeMainServices main;
    QMainWindow window;
    LogBar logBar;
    CRxView *pView = dockedView(window, QStringLiteral("PSK"));
    pView->connectModeSignals(nullptr, &logBar);
    logBar.setContestMode(true);
    QVERIFY(pView->trace().contains(QStringLiteral("SetContestMode [true]")));
    QCOMPARE(g_pFocusedRxDock, pView->parentWidget());
}

QTEST_MAIN(TestRxViewNeighbours)
#include "tst_rxviewneighbours.moc"

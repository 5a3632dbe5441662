// The spectrum window in its dock: the names other windows find it by, the
// title bar it forwards push-to-talk and the DTR line to, the sideband and
// VFO rules and the receive windows it counts as bound.

#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"
#include "tests/common/fakemainservices.h"
#include "tests/spectrum/fakespectrumclient.h"

#include "tests/common/messagerecorder.h"
#include "tests/common/paintcounter.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <vector>

namespace {

using FakeClient = FakeSpectrumClient;

} // namespace

class TestSpectrumWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pRecorder = new kovatest::MessageRecorder; }
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { delete m_pRecorder; }

    void namesAndTitleBar();
    void pttGoesToTheBoundBarOnly();
    void sidebandFromModeText_data();
    void sidebandFromModeText();
    void currentVfo_data();
    void currentVfo();
    void sampleRateKeepsUserZoom();
    void noDeviceBindsNoReceiveWindow();
    void sameLinesAreCounted();
    void waterfallPaintsNothingUnderIt();

private:
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestSpectrumWidget::namesAndTitleBar()
{
    QMainWindow main;
    auto *pDock = new SpectrumWidgetDock(&main);
    auto *pSpectrum = new SpectrumWidget(&main);
    pSpectrum->setObjectName(QStringLiteral("SpectrumWidget"));
    pDock->setWidget(pSpectrum);
    auto *pBar = new CSpectrumTitleBar(pSpectrum, pDock);
    pDock->setTitleBarWidget(pBar);
    pSpectrum->setTitleBar(pBar);

    QCOMPARE(pDock->objectName(), QStringLiteral("SpectrumDock"));
    QCOMPARE(main.findChildren<QWidget *>(QStringLiteral("SpectrumWidget")).size(), 1);
    QCOMPARE(pBar->objectName(), QStringLiteral("CSpectrumTitleBar"));
    QCOMPARE(pSpectrum->titleBar(), pBar);
    QCOMPARE(pSpectrum->minimumSizeHint(), QSize(0, 0));

    // The DTR line of the transmit window reaches the bar's driver signal.
    QSignalSpy dtr(pBar, &CSpectrumTitleBar::signalSetDtrState);
    emit pSpectrum->signalCATSetDtrState(nullptr, true);
    QCOMPARE(dtr.size(), 1);
    QCOMPARE(dtr.at(0).at(0).toBool(), true);

    // A replaced bar no longer hears the spectrum.
    pSpectrum->setTitleBar(nullptr);
    emit pSpectrum->signalCATSetDtrState(nullptr, false);
    QCOMPARE(dtr.size(), 1);

    // The dock button toggles the allowed areas, twice back to all four.
    pDock->setTitleBarWidget(pBar);
    // The dock's title (the device text) reaches its title bar.
    pDock->setWindowTitle(QStringLiteral("Line in (channel 1)"));
    QCOMPARE(pBar->windowTitle(), QStringLiteral("Line in (channel 1)"));
    QCOMPARE(pBar->titleText(), QStringLiteral("Line in (channel 1)"));
    pDock->slotAllowDocking();
    QCOMPARE(pDock->allowedAreas(), Qt::NoDockWidgetArea);
    QVERIFY(pBar->isDockingDisabled());
    pDock->slotAllowDocking();
    QCOMPARE(pDock->allowedAreas(), Qt::AllDockWidgetAreas);
    QVERIFY(!pBar->isDockingDisabled());
}

void TestSpectrumWidget::pttGoesToTheBoundBarOnly()
{
    FakeMainServices services;
    SpectrumWidget spectrum;
    CSpectrumTitleBar bar(&spectrum, nullptr);
    QSignalSpy on(&bar, &CSpectrumTitleBar::signalSetPttOn);
    // Not bound to a CAT bar: push-to-talk goes nowhere.
    spectrum.setTitleBar(&bar);
    spectrum.slotPTTChanged(nullptr, true, 1500.0);
    QCOMPARE(on.size(), 0);
}

void TestSpectrumWidget::sidebandFromModeText_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("lsb");
    QTest::newRow("LSB") << "LSB" << true;
    QTest::newRow("LSB with more") << "LSB-D" << true;
    QTest::newRow("lower case") << "lsb" << false;
    QTest::newRow("USB") << "USB" << false;
    QTest::newRow("inside") << "XLSB" << false;
}

void TestSpectrumWidget::sidebandFromModeText()
{
    QFETCH(QString, mode);
    QFETCH(bool, lsb);
    SpectrumWidget spectrum;
    QSignalSpy sub(&spectrum, &SpectrumWidget::signalSetCatSubModeToLogBar);
    spectrum.slotOnModeChanged(0, mode);
    QCOMPARE(spectrum.isLsb(), lsb);
    QCOMPARE(sub.size(), 1);
    QCOMPARE(sub.at(0).at(1).value<CatSubModes>(), lsb ? CAT_SUBMODE_LSB : CAT_SUBMODE_USB);
}

void TestSpectrumWidget::currentVfo_data()
{
    QTest::addColumn<int>("vfo");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("barCalls");
    QTest::newRow("B") << 2 << 2 << 0;
    QTest::newRow("A") << 1 << 1 << 0;
    QTest::newRow("other") << 5 << 1 << 1;
}

// A bar that counts the VFO calls it gets.
class CountingBar : public CSpectrumTitleBar
{
public:
    using CSpectrumTitleBar::CSpectrumTitleBar;
    void slotVFOchanged(int idx) override { m_lCalls << idx; }
    QList<int> m_lCalls;
};

void TestSpectrumWidget::currentVfo()
{
    QFETCH(int, vfo);
    QFETCH(int, stored);
    QFETCH(int, barCalls);
    SpectrumWidget spectrum;
    CountingBar bar(&spectrum, nullptr);
    spectrum.setTitleBar(&bar);
    QSignalSpy index(&spectrum, &SpectrumWidget::signalSWSetVfoIndex);
    spectrum.setCurVfo(vfo);
    QCOMPARE(spectrum.curVfo(), stored);
    QCOMPARE(bar.m_lCalls.size(), barCalls);
    if (barCalls)
        QCOMPARE(bar.m_lCalls.first(), 0);
    QCOMPARE(index.size(), 1);
    QCOMPARE(index.at(0).at(1).toInt(), vfo);
}

void TestSpectrumWidget::sampleRateKeepsUserZoom()
{
    SpectrumWidget spectrum;
    QCOMPARE(spectrum.sampleRate(), 11025.0);
    QCOMPARE(spectrum.zoom(), 1.0);
    spectrum.setSampleRate(22050);
    QCOMPARE(spectrum.zoom(), 2.0);
}

void TestSpectrumWidget::noDeviceBindsNoReceiveWindow()
{
    QMainWindow main;
    auto *pSpectrum = new SpectrumWidget(&main);
    auto *pClient = new FakeClient(&main);
    Q_UNUSED(pClient);
    // Without an open device no receive window counts as bound.
    QVERIFY(pSpectrum->rxViews().isEmpty());
    QVERIFY(pSpectrum->rxViews(nullptr).isEmpty());
    QCOMPARE(pSpectrum->baseFq(), 0u);
}

void TestSpectrumWidget::sameLinesAreCounted()
{
    SpectrumWidget spectrum;
    const std::vector<short> silence(SpectrumLine::kSamples, 0);
    // A click of one unit: other samples, every bin below the palette's
    // floor as in silence.
    std::vector<short> click(SpectrumLine::kSamples, 0);
    click[4096] = 1;
    std::vector<short> tone(SpectrumLine::kSamples);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = short(std::lround(8000 * std::sin(2 * M_PI * 1000 * double(i) / 11025)));
    spectrum.processSpectrumLine(tone.data());
    QCOMPARE(spectrum.sameLines(), 1);
    spectrum.processSpectrumLine(silence.data());
    QCOMPARE(spectrum.sameLines(), 1);
    // The same samples again (the line is copied, not computed).
    spectrum.processSpectrumLine(silence.data(), true);
    QCOMPARE(spectrum.sameLines(), 2);
    // Other samples that draw the same line.
    spectrum.processSpectrumLine(click.data());
    QCOMPARE(spectrum.sameLines(), 3);
    spectrum.processSpectrumLine(tone.data());
    QCOMPARE(spectrum.sameLines(), 1);
}

void TestSpectrumWidget::waterfallPaintsNothingUnderIt()
{
    QMainWindow main;
    auto *pDock = new SpectrumWidgetDock(&main);
    auto *pSpectrum = new SpectrumWidget(pDock);
    pDock->setWidget(pSpectrum);
    main.addDockWidget(Qt::BottomDockWidgetArea, pDock);
    main.resize(800, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTest::qWait(50);
    kovatest::PaintCounter under;
    main.installEventFilter(&under);
    pDock->installEventFilter(&under);
    kovatest::PaintCounter own(pSpectrum);
    pSpectrum->repaint();
    QCOMPARE(own.paints, 1);
    QCOMPARE(under.paints, 0);
}

QTEST_MAIN(TestSpectrumWidget)
#include "tst_spectrumwidget.moc"

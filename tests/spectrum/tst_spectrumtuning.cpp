// The spectrum window under the mouse and on a CAT bar: clicks, drags and
// releases over a real window tune a test mode, the scale reads radio
// frequency (read from the grabbed window), pins and markers answer, the
// KiwiSDR relay, the context menu, and the binding to CAT bars by name.

#include "modehost/kovmode.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddeviceinfo.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"

#include "tests/common/messagerecorder.h"
#include "tests/spectrum/spectrumstand.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace spectrumtest;

namespace {

QString hz(double d)
{
    return QString::number(d, 'f', 2);
}

} // namespace

class TestSpectrumTuning : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qRegisterMetaType<CKovMode *>();
        m_pRecorder = new kovatest::MessageRecorder;
    }
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { delete m_pRecorder; }

    void clickTunes();
    void modifiers_data();
    void modifiers();
    void lockedReceiveFrequency();
    void scaleDrag();
    void pinsAndTooltip();
    void markerClicks();
    void kiwiRelay();
    void contextMenu();
    void wheelGoesToTheBar();
    void scaleReadsRadioFrequency();
    void scaleLabelAtTheEdgeReadsWhole();
    void twoSpectraOnOneBar();
    void audioFrequencyToTheLogBar_data();
    void audioFrequencyToTheLogBar();
    void rebinding();
    void receiveWindowsComeAndGo();

private:
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestSpectrumTuning::clickTunes()
{
    Stand s;
    QSignalSpy logBar(s.pSpectrum, &SpectrumWidget::signalSetAudioFqToLogBar);
    QSignalSpy history(s.pSpectrum, &SpectrumWidget::signalPlayHistory);
    QTest::mouseClick(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 126));
    QVERIFY(std::fabs(s.mode.rxFrequency() - 538.33) < 0.01);
    QVERIFY(std::fabs(s.mode.txFrequency() - 538.33) < 0.01);
    QCOMPARE(logBar.last().at(0).toUInt(), 538u);
    QCOMPARE(history.last().at(0).toInt(), 100);

    // Mirrored for lower sideband.
    s.pSpectrum->slotOnModeChanged(1, QStringLiteral("LSB"));
    QTest::mouseClick(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 126));
    QVERIFY(std::fabs(s.mode.rxFrequency() - 4974.17) < 0.01);
    QVERIFY(std::fabs(s.mode.txFrequency() - 4974.17) < 0.01);
}

// Press at column 100, move to 200 and release at 300 with the keys held.
void TestSpectrumTuning::modifiers_data()
{
    QTest::addColumn<int>("mods");
    QTest::addColumn<QStringList>("press");
    QTest::addColumn<QStringList>("move");
    QTest::addColumn<QStringList>("release");
    QTest::addColumn<double>("offset");
    const QString p = hz(100 * 11025.0 / 8192 / 0.25);
    const QString m = hz(800 * 11025.0 / 8192);
    const QString r = hz(300 * 11025.0 / 8192 / 0.25);
    const QStringList both {"rx " + m, "tx " + m};
    const QStringList bothR {"rx " + r, "tx " + r};
    QTest::newRow("none") << 0 << QStringList {"rx " + p, "tx " + p} << both << bothR << 0.0;
    QTest::newRow("Ctrl") << int(Qt::ControlModifier) << QStringList {"tx " + p + " force"} << QStringList {"tx " + m}
                          << QStringList {"tx " + r} << 0.0;
    QTest::newRow("Shift") << int(Qt::ShiftModifier) << QStringList {"rx " + p + " force"} << QStringList {"rx " + m}
                           << QStringList {"rx " + r} << 0.0;
    QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier)
                                << QStringList {"tx " + p + " force", "rx " + p + " force"} << both << bothR << 0.0;
    QTest::newRow("Alt") << int(Qt::AltModifier) << QStringList() << both << bothR << 0.0;
    QTest::newRow("Ctrl+Alt") << int(Qt::ControlModifier | Qt::AltModifier) << QStringList {"tx " + p + " force"}
                              << both << bothR << 0.0;
    QTest::newRow("Shift+Alt") << int(Qt::ShiftModifier | Qt::AltModifier) << QStringList {"rx " + p + " force"} << both
                               << bothR << 0.0;
    QTest::newRow("Ctrl+Shift+Alt") << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)
                                    << QStringList {"tx " + p + " force", "rx " + p + " force"} << both << bothR << 0.0;
    QTest::newRow("Meta") << int(Qt::MetaModifier) << QStringList() << both << bothR << 0.0;
    // Scrolled by 40: every column reads 40 further up the band.
    const QString pS = hz(140 * 11025.0 / 8192 / 0.25);
    const QString mS = hz(960 * 11025.0 / 8192);
    const QString rS = hz(340 * 11025.0 / 8192 / 0.25);
    QTest::newRow("none, scrolled") << 0 << QStringList {"rx " + pS, "tx " + pS} << QStringList {"rx " + mS, "tx " + mS}
                                    << QStringList {"rx " + rS, "tx " + rS} << 40.0;
}

void TestSpectrumTuning::modifiers()
{
    QFETCH(int, mods);
    QFETCH(QStringList, press);
    QFETCH(QStringList, move);
    QFETCH(QStringList, release);
    QFETCH(double, offset);
    Stand s;
    s.pSpectrum->setOffset(offset);
    QSignalSpy logBar(s.pSpectrum, &SpectrumWidget::signalSetAudioFqToLogBar);
    const auto keys = Qt::KeyboardModifiers(mods);
    QTest::mousePress(s.pSpectrum, Qt::LeftButton, keys, QPoint(100, 200));
    QCOMPARE(s.mode.m_lCalls, press);
    s.mode.m_lCalls.clear();
    QMouseEvent moveEvent(QEvent::MouseMove, QPointF(200, 200), Qt::NoButton, Qt::LeftButton, keys);
    QApplication::sendEvent(s.pSpectrum, &moveEvent);
    QCOMPARE(s.mode.m_lCalls, move);
    s.mode.m_lCalls.clear();
    QTest::mouseRelease(s.pSpectrum, Qt::LeftButton, keys, QPoint(300, 200));
    QCOMPARE(s.mode.m_lCalls, release);
    // Every step tells the log bar, also a press that tuned nothing.
    QCOMPARE(logBar.size(), 3);
}

void TestSpectrumTuning::lockedReceiveFrequency()
{
    Stand s;
    s.mode.m_bRxLocked = true;
    QSignalSpy logBar(s.pSpectrum, &SpectrumWidget::signalSetAudioFqToLogBar);
    QTest::mouseClick(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 126));
    QCOMPARE(s.mode.rxFrequency(), 1500.0);
    QCOMPARE(logBar.last().at(0).toUInt(), 1500u);
    QTest::mousePress(s.pSpectrum, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 126));
    QVERIFY(std::fabs(s.mode.rxFrequency() - 538.33) < 0.01);
    QTest::mouseRelease(s.pSpectrum, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 126));
}

void TestSpectrumTuning::scaleDrag()
{
    Stand s;
    // Row 25 is the scale strip: a drag, no tuning.
    QTest::mousePress(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 25));
    QVERIFY(s.mode.m_lCalls.isEmpty());
    QMouseEvent left(QEvent::MouseMove, QPointF(60, 25), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.pSpectrum, &left);
    QCOMPARE(s.pSpectrum->offset(), 40.0);
    // Far to the right: the offset stops at 0.
    QMouseEvent right(QEvent::MouseMove, QPointF(400, 25), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.pSpectrum, &right);
    QCOMPARE(s.pSpectrum->offset(), 0.0);
    QTest::mouseRelease(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(400, 25));
    QVERIFY(s.mode.m_lCalls.isEmpty());

    // Mirrored: the offset stays at or below 0.
    s.pSpectrum->slotOnModeChanged(1, QStringLiteral("LSB"));
    QTest::mousePress(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QMouseEvent mirrored(QEvent::MouseMove, QPointF(60, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.pSpectrum, &mirrored);
    QCOMPARE(s.pSpectrum->offset(), 0.0);
    QMouseEvent back(QEvent::MouseMove, QPointF(200, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.pSpectrum, &back);
    QCOMPARE(s.pSpectrum->offset(), -140.0);
    QTest::mouseRelease(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));

    // Row 26 tunes.
    QTest::mouseClick(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 26));
    QVERIFY(!s.mode.m_lCalls.isEmpty());
}

void TestSpectrumTuning::pinsAndTooltip()
{
    Stand s;
    // Two windows at equal distance from the pointer's bin: the earlier one
    // wins.
    TestMode second;
    auto *pSecond = new FakeClient(&s.main);
    pSecond->m_pMode = &second;
    const double f0 = 816 * 11025.0 / 8192; // the bin under column 204
    s.mode.m_dRx = f0 - 50;
    second.m_dRx = f0 + 50;
    paintNow(s.pSpectrum);
    QSignalSpy visible(s.pSpectrum, &SpectrumWidget::signalRxVisibilityChanged);
    moveTo(s.pSpectrum, QPoint(204, 30));
    QTest::mousePress(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(204, 30));
    QCOMPARE(visible.size(), 1);
    QCOMPARE(visible.at(0).at(0).value<CKovMode *>(), &s.mode);
    QVERIFY(s.mode.m_lCalls.isEmpty());
    QTest::mouseRelease(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(204, 30));

    // The pin's tool tip: mode name and frequency.
    delete pSecond;
    s.mode.m_dRx = 1500;
    paintNow(s.pSpectrum);
    const int c = int(1500 * 8192 / 11025.0 * 0.25);
    moveTo(s.pSpectrum, QPoint(c, 30));
    QCOMPARE(s.pSpectrum->tooltipAt(QPoint(c, 30)), QStringLiteral("RTTY - 1500.00"));
    QCOMPARE(s.pSpectrum->tooltipAt(QPoint(c, 60)), QString());
    // Below the pin rows nothing is hovered.
    moveTo(s.pSpectrum, QPoint(c, 200));
    QCOMPARE(s.pSpectrum->tooltipAt(QPoint(c, 30)), QStringLiteral("1500.00"));
}

void TestSpectrumTuning::markerClicks()
{
    Stand s;
    Bookmark marker;
    marker.m_dFq = 1000;
    marker.m_rectLabel = QRect(90, 300, 40, 20);
    marker.m_dxData.m_stCall = QStringLiteral("EA8AA");
    marker.m_stToolTip = QStringLiteral("EA8AA 14.075");
    s.pSpectrum->bookmarks().append(marker);
    QCOMPARE(s.pSpectrum->markerAt(QPoint(100, 310)), 0);
    QCOMPARE(s.pSpectrum->markerAt(QPoint(100, 330)), -1);
    QCOMPARE(s.pSpectrum->tooltipAt(QPoint(100, 310)), QStringLiteral("EA8AA 14.075"));

    QStringList spot;
    connect(s.pSpectrum, &SpectrumWidget::signalDxClusterDataSW, s.pSpectrum,
            [&spot](CKovDxData &dxData) { spot << dxData.m_stCall; });
    QSignalSpy logBar(s.pSpectrum, &SpectrumWidget::signalSetAudioFqToLogBar);
    QTest::mouseClick(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 310));
    QCOMPARE(s.mode.m_lCalls, (QStringList {"rx 1000.00", "tx 1000.00"}));
    QCOMPARE(logBar.last().at(0).toUInt(), 1000u);
    QCOMPARE(spot.size(), 0);

    // The active CW window: the spot goes to the CAT panel and the mode
    // takes the pitch.
    s.pClient->m_bCW = true;
    s.pClient->m_bCurrent = true;
    s.mode.m_dTx = 700;
    paintNow(s.pSpectrum);
    // The paint put the tag where it belongs.
    const QPoint tag = s.pSpectrum->bookmarks().at(0).m_rectLabel.center().toPoint();
    QCOMPARE(s.pSpectrum->markerAt(tag), 0);
    s.mode.m_lCalls.clear();
    QTest::mouseClick(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, tag);
    QCOMPARE(spot, QStringList {"EA8AA"});
    QCOMPARE(s.mode.m_lCalls, (QStringList {"rx 700.00", "tx 700.00"}));

    // A double click selects the station.
    QSignalSpy selected(s.pSpectrum, &SpectrumWidget::signalDxDataSelectedSW);
    QTest::mouseDClick(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, tag);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).value<CKovDxData>().m_stCall, QStringLiteral("EA8AA"));
}

void TestSpectrumTuning::kiwiRelay()
{
    Stand s;
    QSignalSpy fq(s.pSpectrum, &SpectrumWidget::signalFqChanged);
    QSignalSpy logBar(s.pSpectrum, &SpectrumWidget::signalSetAudioFqToLogBar);
    s.pSpectrum->slotAudioFqChangedToSS(s.pClient, 1234.5);
    QCOMPARE(fq.size(), 1);
    QCOMPARE(fq.at(0).at(1).toDouble(), 1234.5);
    QCOMPARE(fq.at(0).at(2).toDouble(), 1234.5);
    QCOMPARE(logBar.last().at(0).toUInt(), 1235u);
    s.mode.m_bTxLocked = true;
    s.pSpectrum->slotAudioFqChangedToSS(s.pClient, 900);
    QCOMPARE(fq.at(1).at(2).toDouble(), 1500.0);
    // Not a receive window: ignored.
    s.pSpectrum->slotAudioFqChangedToSS(s.pSpectrum, 900);
    QCOMPARE(fq.size(), 2);

    // Tuning on the KiwiSDR spectrum relays the frequency.
    s.pSpectrum->setKiwi(true);
    QSignalSpy relay(s.pSpectrum, &SpectrumWidget::signalAudioFqChangedToSS);
    QTest::mouseClick(s.pSpectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 126));
    QCOMPARE(relay.size(), 2);
    QCOMPARE(relay.at(0).at(0).value<QObject *>(), static_cast<QObject *>(s.pClient));
}

void TestSpectrumTuning::contextMenu()
{
    Stand s;
    QMenu menu;
    s.pSpectrum->buildContextMenu(&menu);
    QStringList titles;
    for (QAction *pAction : menu.actions())
        titles << pAction->text();
    QCOMPARE(titles, (QStringList {"New Rx view", "Zoom", "Lock", "Magnifier", QString(), "Sound device settings"}));
    QMenu *pZoom = menu.actions().at(1)->menu();
    QStringList zooms;
    for (QAction *pAction : pZoom->actions())
        zooms << pAction->text() + (pAction->isChecked() ? "*" : "");
    QCOMPARE(zooms, (QStringList {"x0.5", "x1*", "x2", "x4"}));
    // Choosing x2 doubles the zoom; Lock toggles the flag.
    pZoom->actions().at(2)->trigger();
    QCOMPARE(s.pSpectrum->zoom(), 0.5);
    menu.actions().at(2)->trigger();
    QVERIFY(s.pSpectrum->isLocked());

    // An odd zoom checks no factor; the KiwiSDR spectrum has no new window.
    s.pSpectrum->setSampleRate(12000);
    s.pSpectrum->setKiwi(true);
    QMenu kiwi;
    s.pSpectrum->buildContextMenu(&kiwi);
    QCOMPARE(kiwi.actions().first()->text(), QStringLiteral("Zoom"));
}

void TestSpectrumTuning::wheelGoesToTheBar()
{
    BoundStand b;
    Stand &s = b.s;
    TestPanel &panel = b.panel;
    int iWheel = 0;
    connect(s.pSpectrum, &SpectrumWidget::signalWheelEvent, s.pSpectrum, [&iWheel](QWheelEvent *) { ++iWheel; });
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.pSpectrum, &event);
    QCOMPARE(iWheel, 1);
    QCOMPARE(panel.m_iWheels, 1);
    // The dial frequency reached the receive window at the last paint.
    paintNow(s.pSpectrum);
    QCOMPARE(s.pClient->m_dDialKHz, 14074.0);
}

namespace {

// VFO A of the bound bar, at zoom 1 (the menu's x4).
void onVfoAAtZoomOne(Stand &s)
{
    s.pSpectrum->setCurVfo(1);
    std::unique_ptr<QAction> x4(zoomAction(4));
    s.pSpectrum->slotChangeZoom(x4.get());
}

} // namespace

// The scale read from the grabbed window: dial 14074000 Hz, zoom 1 (one
// pixel per bin).
void TestSpectrumTuning::scaleReadsRadioFrequency()
{
    BoundStand b;
    Stand &s = b.s;
    onVfoAAtZoomOne(s);
    QCOMPARE(s.pSpectrum->zoom(), 1.0);

    auto labelAt = [&](const QString &stLabel) {
        for (const auto &l : s.pSpectrum->scaleLabels())
            if (l.second == stLabel)
                return l.first;
        return -1;
    };
    QImage shot = s.pSpectrum->grab().toImage();
    QCOMPARE(s.pSpectrum->baseFq(), 14074000u);
    QCOMPARE(labelAt(QStringLiteral("14,075")), 743);
    // The major tick of 14,075 kHz is white in the strip.
    QCOMPARE(shot.pixelColor(743, 22), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(745, 22), QColor(Qt::black));

    // Lower sideband: 14,073 kHz at width - 743.
    emit b.bar.signalSWModeChanged(1, QStringLiteral("LSB"));
    QVERIFY(s.pSpectrum->isLsb());
    shot = s.pSpectrum->grab().toImage();
    const int pw = 4096;
    QCOMPARE(labelAt(QStringLiteral("14,073")), pw - 743);
    QCOMPARE(shot.pixelColor(1024 - 743, 22), QColor(Qt::white));

    // Zero beat: nothing mirrored, the scale reads audio kHz.
    s.pSpectrum->setZeroBeat(true);
    shot = s.pSpectrum->grab().toImage();
    QCOMPARE(labelAt(QStringLiteral("1")), 743);
    QCOMPARE(labelAt(QStringLiteral("0")), 0);
    QCOMPARE(shot.pixelColor(743, 22), QColor(Qt::white));
}

// A window that ends a few pixels after a kilohertz tick (as the spectrum
// does when the map beside it is hidden or moved): the last label stands
// against the right edge and reads whole, as the same text drawn alone.
void TestSpectrumTuning::scaleLabelAtTheEdgeReadsWhole()
{
    BoundStand b;
    Stand &s = b.s;
    onVfoAAtZoomOne(s);
    // 14,075 kHz has its tick at 743 (see above); the window ends 5 px on.
    s.pSpectrum->setFixedSize(748, 400);
    QCoreApplication::processEvents();
    const QImage shot = s.pSpectrum->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString stLabel = QStringLiteral("14,075");
    const QFontMetrics fm(s.pSpectrum->font());
    const int w = fm.horizontalAdvance(stLabel) + 2;
    QImage alone(w, 10, QImage::Format_RGB32);
    alone.fill(Qt::black);
    {
        QPainter p(&alone);
        p.setFont(s.pSpectrum->font());
        p.setPen(Qt::white);
        p.drawText(alone.rect(), Qt::AlignCenter | Qt::TextDontClip, stLabel);
    }
    // The columns that hold text, in the window's last w pixels and in the
    // text alone: the same, give or take a pixel of smoothing (a pin drawn
    // over the strip is grey, not white).
    const auto textColumns = [](const QImage &image, int iLeft, int iTop, int w) {
        QList<int> columns;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < 10; ++y)
                if (qRed(image.pixel(iLeft + x, iTop + y)) > 200 && qBlue(image.pixel(iLeft + x, iTop + y)) > 200) {
                    columns << x;
                    break;
                }
        return columns;
    };
    const QList<int> shown = textColumns(shot, 748 - w, 7, w);
    const QList<int> whole = textColumns(alone, 0, 0, w);
    QVERIFY(whole.size() > 10);
    QVERIFY2(!shown.isEmpty() && qAbs(shown.first() - whole.first()) <= 1 && qAbs(shown.last() - whole.last()) <= 1
                 && shown.size() >= whole.size() - 2,
             qPrintable(QStringLiteral("text in columns %1..%2 (%3), whole %4..%5 (%6)")
                            .arg(shown.value(0))
                            .arg(shown.value(shown.size() - 1))
                            .arg(shown.size())
                            .arg(whole.first())
                            .arg(whole.last())
                            .arg(whole.size())));
}

// Two spectra on one CAT bar follow its colour and mode, each with its own
// number.
void TestSpectrumTuning::audioFrequencyToTheLogBar_data()
{
    QTest::addColumn<double>("hz");
    QTest::addColumn<uint>("sent");
    QTest::newRow("half up") << 1500.5 << 1501u;
    QTest::newRow("below half") << 1500.49 << 1500u;
    QTest::newRow("whole") << 700.0 << 700u;
    QTest::newRow("small half") << 0.5 << 1u;
}

void TestSpectrumTuning::audioFrequencyToTheLogBar()
{
    QFETCH(double, hz);
    QFETCH(uint, sent);
    TestHost host;
    SpectrumWidget spectrum(nullptr);
    QSignalSpy spy(&spectrum, &SpectrumWidget::signalSetAudioFqToLogBar);
    spectrum.setAudioFqToLogBar(hz);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toUInt(), sent);
}

void TestSpectrumTuning::twoSpectraOnOneBar()
{
    TestHost host;
    QMainWindow main;
    CSpectrumTitleBar cat(nullptr, nullptr);
    host.m_mapBars.insert(QStringLiteral("IC-7300"), &cat);
    SpectrumWidgetDock *apDocks[2];
    SpectrumWidget *apSpectra[2];
    CSpectrumTitleBar *apBars[2];
    for (int i = 0; i < 2; ++i) {
        apDocks[i] = new SpectrumWidgetDock(&main);
        apSpectra[i] = new SpectrumWidget(apDocks[i]);
        apDocks[i]->setWidget(apSpectra[i]);
        apBars[i] = new CSpectrumTitleBar(apSpectra[i], apDocks[i]);
        apDocks[i]->setTitleBarWidget(apBars[i]);
        apSpectra[i]->setTitleBar(apBars[i]);
        apSpectra[i]->slotSWBindCatChanged(QStringLiteral("IC-7300"));
    }
    cat.setBaseColor(QStringLiteral("#ff8000"));
    emit cat.signalBaseColorChanged();
    emit cat.signalSWModeChanged(1, QStringLiteral("LSB-D"));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(apDocks[i]->colorName(), QStringLiteral("#ff8000"));
        QCOMPARE(apDocks[i]->styleSheet(),
                 QStringLiteral("QDockWidget { background-color: gray; border-style: outset; border-width: 2px; "
                                "border-color: #ff8000; } "));
        QCOMPARE(apBars[i]->name(), QString::number(apSpectra[i]->number()));
        QCOMPARE(apDocks[i]->titleText(), QString::number(apSpectra[i]->number()));
        QCOMPARE(apBars[i]->baseColor(), QStringLiteral("#ff8000"));
        QVERIFY(apSpectra[i]->isLsb());
    }
    QVERIFY(apSpectra[0]->number() != apSpectra[1]->number());
    QCOMPARE(CSpectrumTitleBar::spectraOf(&cat).size(), 2);
}

void TestSpectrumTuning::rebinding()
{
    TestHost host;
    SpectrumWidget spectrum;
    CSpectrumTitleBar oldBar(nullptr, nullptr);
    CSpectrumTitleBar newBar(nullptr, nullptr);
    host.m_mapBars.insert(QStringLiteral("old"), &oldBar);
    host.m_mapBars.insert(QStringLiteral("new"), &newBar);
    spectrum.slotSWBindCatChanged(QStringLiteral("old"));
    QCOMPARE(spectrum.catBar(), &oldBar);
    // The same name again does nothing.
    spectrum.slotSWBindCatChanged(QStringLiteral("old"));
    QCOMPARE(host.m_iLookups, 1);

    spectrum.slotSWBindCatChanged(QStringLiteral("new"));
    QCOMPARE(spectrum.catBar(), &newBar);
    QSignalSpy sub(&spectrum, &SpectrumWidget::signalSetCatSubModeToLogBar);
    emit oldBar.signalSWModeChanged(1, QStringLiteral("LSB"));
    emit oldBar.signalSWModeChanged(1, QStringLiteral("LSB"));
    QCOMPARE(sub.size(), 0);
    QVERIFY(!spectrum.isLsb());
    emit newBar.signalSWModeChanged(1, QStringLiteral("LSB"));
    QCOMPARE(sub.size(), 1);
    QCOMPARE(CSpectrumTitleBar::spectraOf(&oldBar).size(), 0);
    QCOMPARE(CSpectrumTitleBar::spectraOf(&newBar).size(), 1);

    // Push-to-talk goes to the bound bar.
    QSignalSpy onNew(&newBar, &CSpectrumTitleBar::signalSetPttOn);
    QSignalSpy onOld(&oldBar, &CSpectrumTitleBar::signalSetPttOn);
    spectrum.slotPTTChanged(nullptr, true, 1500);
    QCOMPARE(onNew.size(), 1);
    QCOMPARE(onOld.size(), 0);
}

// The spectrum keeps the receive windows it found between frames: one
// opened or closed after a frame counts at the next.
void TestSpectrumTuning::receiveWindowsComeAndGo()
{
    Stand s;
    paintNow(s.pSpectrum);
    const int nBefore = s.pSpectrum->rxViews().size();
    QVERIFY(nBefore > 0);
    TestMode second;
    auto *pSecond = new FakeClient(&s.main);
    pSecond->m_pMode = &second;
    QCOMPARE(s.pSpectrum->rxViews().size(), nBefore + 1);
    paintNow(s.pSpectrum);
    QCOMPARE(pSecond->m_iNumber, short(nBefore + 1));
    delete pSecond;
    QCOMPARE(s.pSpectrum->rxViews().size(), nBefore);
    paintNow(s.pSpectrum);
}

QTEST_MAIN(TestSpectrumTuning)
#include "tst_spectrumtuning.moc"

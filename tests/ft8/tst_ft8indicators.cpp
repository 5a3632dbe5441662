// The FT8 indicator widgets, painted offscreen and read back pixel by
// pixel: the level bar's fill, colour and text; the status animator's
// bouncing block, progress bar and frame under the mouse; the sync display's
// traces and the marker of the slot boundary.

#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8transceiver.h"
#include "plugins/ft8/ft8syncwidget.h"
#include "plugins/weaksignal/ui/ft8indicators.h"

#include "tests/common/messagerecorder.h"
#include "tests/common/paintcounter.h"
#include "tests/ft8/ft8displayfont.h"
#include "tests/ft8/ft8enginetest.h"

#include <QImage>
#include <QtTest>

#include <memory>

using namespace ft8test;

namespace {

QImage paint(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// The run of pixels of colour c on row y from x on.
int runLength(const QImage &image, int x, int y, const QColor &c)
{
    int n = 0;
    while (x + n < image.width() && at(image, x + n, y) == c)
        ++n;
    return n;
}

// Pixels of colour c anywhere in the image.
int countOf(const QImage &image, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += at(image, x, y) == c;
    return n;
}

// Near-black pixels (text) in a rectangle.
int darkIn(const QImage &image, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = at(image, x, y);
            n += c.red() < 100 && c.green() < 100 && c.blue() < 100;
        }
    }
    return n;
}

// Colour c on row y within one pixel of x (a sloped line's raster).
bool near(const QImage &image, int x, int y, const QColor &c)
{
    for (int dx = -1; dx <= 1; ++dx) {
        if (x + dx >= 0 && x + dx < image.width() && at(image, x + dx, y) == c)
            return true;
    }
    return false;
}

const QColor kGreen(Qt::green), kRed(Qt::red), kGray(Qt::gray), kYellow(Qt::yellow), kBlack(Qt::black);

} // namespace

class TestFt8Indicators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void sizesAndBackground();
    void levelBar_data();
    void levelBar();
    void levelBarSetterRepaints();
    void levelBarPaintsOnlyAChange_data();
    void levelBarPaintsOnlyAChange();
    void animatorBounces();
    void animatorBlockAndBar();
    void animatorFrameUnderTheMouse();
    void syncWithoutData();
    void syncTracesAndMarker_data();
    void syncTracesAndMarker();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_recorder;
};

void TestFt8Indicators::initTestCase()
{
    m_recorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY2(!loadDisplayFontFamily().isEmpty(), kDisplayFontFile);
}

void TestFt8Indicators::cleanupTestCase()
{
    m_recorder.reset();
}

void TestFt8Indicators::cleanup()
{
    m_recorder->check();
}

void TestFt8Indicators::sizesAndBackground()
{
    FT8V2_SyncWidget sync;
    FT8V2_AudioLevelBar level;
    FT8V2_StatusAnimator animator;
    QCOMPARE(sync.minimumSize(), QSize(400, 200));
    QCOMPARE(level.minimumSize(), QSize(100, 30));
    QCOMPARE(animator.minimumSize(), QSize(100, 10));
    for (QWidget *w : std::initializer_list<QWidget *> {&sync, &level, &animator}) {
        QCOMPARE(w->backgroundRole(), QPalette::Base);
        QVERIFY(w->autoFillBackground());
    }
    QCOMPARE(level.Level, -100.0);
    QCOMPARE(level.BottomOfScale, -80.0);
    QCOMPARE(level.TopOfScale, 0.0);
    QCOMPARE(animator.DisplayMode, 0);
    QCOMPARE(animator.FrameColour, kBlack);
    QVERIFY(!sync.Transceiver);
}

void TestFt8Indicators::levelBar_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("text");
    // A 170 x 30 bar: the frame is drawn on x 5..165, the fill starts at x 6 and
    // takes int(159 x fraction) pixels of the -80..0 dB scale.
    QTest::newRow("initial -100") << -100.0 << 0 << kGreen << " -100 dB";
    QTest::newRow("bottom -80") << -80.0 << 0 << kGreen << " -80 dB";
    QTest::newRow("-40 half") << -40.0 << 79 << kGreen << " -40 dB";
    QTest::newRow("-10.5 green") << -10.5 << 138 << kGreen << " -11 dB";
    QTest::newRow("-10 seven eighths red") << -10.0 << 139 << kRed << " -10 dB";
    QTest::newRow("-0.4 no minus zero") << -0.4 << 158 << kRed << " 0 dB";
    // Past the top the bar runs over the frame up to the widget's edge.
    QTest::newRow("+8 past the frame") << 8.0 << 164 << kRed << " 8 dB";
}

void TestFt8Indicators::levelBar()
{
    QFETCH(double, level);
    QFETCH(int, filled);
    QFETCH(QColor, colour);
    QFETCH(QString, text);
    FT8V2_AudioLevelBar bar;
    bar.setFont(displayFont(8));
    bar.resize(170, 30);
    bar.setLevel(level);
    const QImage image = paint(bar);
    QCOMPARE(bar.FilledFraction, (level + 80.0) / 80.0);
    QCOMPARE(bar.LevelText(), text);
    // Row 6, the first inside the frame, lies above the text.
    QCOMPARE(runLength(image, 6, 6, colour), filled);
    QCOMPARE(at(image, 5, 6), kBlack);
    if (filled == 0) {
        QCOMPARE(countOf(image, kGreen), 0);
        QCOMPARE(countOf(image, kRed), 0);
    } else {
        // The fill runs down to the frame's bottom line.
        QCOMPARE(at(image, 6, 24), colour);
        QCOMPARE(at(image, 6, 25), kBlack);
        QCOMPARE(countOf(image, colour == kGreen ? kRed : kGreen), 0);
    }
    // The text, black, starts at x 8 with its baseline a font height plus
    // 6 below the top.
    const QFontMetrics metrics(bar.font());
    const int width = metrics.horizontalAdvance(text);
    const int baseline = metrics.height() + 6;
    QVERIFY(darkIn(image, QRect(8, baseline - metrics.ascent(), width, metrics.ascent())) > 10);
    QCOMPARE(darkIn(image, QRect(8 + width + 2, 6, 160 - width - 8, 19)), 0);
}

void TestFt8Indicators::levelBarSetterRepaints()
{
    FT8V2_AudioLevelBar bar;
    bar.resize(170, 30);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCoreApplication::processEvents();
    bar.setLevel(-20.0);
    QCOMPARE(bar.Level, -20.0);
    // update() is queued: the fraction is recomputed by the next paint.
    QTRY_COMPARE(bar.FilledFraction, 0.75);
}

void TestFt8Indicators::levelBarPaintsOnlyAChange_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("paints");
    // The 170 x 30 bar of levelBar(): 159 pixels of fill for the scale.
    QTest::newRow("silence again") << -200.0 << -200.0 << 0;
    QTest::newRow("below the scale, same text") << -200.0 << -200.3 << 0;
    QTest::newRow("below the scale, new text") << -200.0 << -201.0 << 1;
    QTest::newRow("same pixel, same text") << -40.0 << -40.2 << 0;
    QTest::newRow("one pixel more, same text") << -40.0 << -39.6 << 1;
    QTest::newRow("red, same width and text") << -10.01 << -10.0 << 1;
}

void TestFt8Indicators::levelBarPaintsOnlyAChange()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, paints);
    FT8V2_AudioLevelBar bar;
    bar.resize(170, 30);
    bar.setLevel(from);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCoreApplication::processEvents();
    kovatest::PaintCounter counter(&bar);
    bar.setLevel(to);
    QCOMPARE(bar.Level, to);
    QTest::qWait(50);
    QCOMPARE(counter.paints, paints);
}

void TestFt8Indicators::animatorBounces()
{
    FT8V2_StatusAnimator animator;
    animator.resize(210, 24);
    animator.DisplayMode = 1;
    QList<int> turns;
    float previous = animator.StepDirection;
    for (int n = 1; n <= 45; ++n) {
        paint(animator);
        if (animator.StepDirection != previous)
            turns << n;
        previous = animator.StepDirection;
    }
    // Float steps of 0.05: the 20th paint takes the block just past 1, the
    // 40th just below 0.
    QCOMPARE(turns, (QList<int> {20, 40}));
    QVERIFY(animator.Position > 0.0f && animator.Position < 0.3f);
}

void TestFt8Indicators::animatorBlockAndBar()
{
    FT8V2_StatusAnimator animator;
    animator.resize(210, 24);
    // Frame x 1..208 (span 207), rows 1..22; fills rows 2..22.
    QImage image = paint(animator);
    QCOMPARE(countOf(image, kGray), 0);
    QCOMPARE(countOf(image, kYellow), 0);
    QCOMPARE(at(image, 1, 1), kBlack);

    animator.DisplayMode = 1;
    image = paint(animator); // position 0.05: block at int(197 x 0.05) = 9
    QCOMPARE(runLength(image, 9, 12, kGray), 10);
    QVERIFY(at(image, 8, 12) != kGray);
    QCOMPARE(at(image, 9, 2), kGray);
    QVERIFY(at(image, 9, 1) != kGray);

    animator.DisplayMode = 2;
    animator.Position = 0.5f;
    image = paint(animator);
    QCOMPARE(animator.Position, 0.5f);
    QCOMPARE(runLength(image, 2, 12, kYellow), 103);
    QCOMPARE(countOf(image, kGray), 0);

    animator.DisplayMode = 7;
    image = paint(animator);
    QCOMPARE(countOf(image, kYellow), 0);
}

void TestFt8Indicators::animatorFrameUnderTheMouse()
{
    FT8V2_StatusAnimator animator;
    animator.resize(210, 24);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&animator, &enter);
    QCOMPARE(animator.FrameColour, kRed);
    QImage image = paint(animator);
    QCOMPARE(at(image, 1, 1), kRed);
    QCOMPARE(at(image, 100, 23), kRed);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&animator, &leave);
    QCOMPARE(animator.FrameColour, kBlack);
    image = paint(animator);
    QCOMPARE(at(image, 1, 1), kBlack);
    QCOMPARE(countOf(image, kRed), 0);
}

void TestFt8Indicators::syncWithoutData()
{
    FakeClock clock;
    FT8V2_SyncWidget sync;
    sync.resize(400, 200);
    QImage image = paint(sync);
    QCOMPARE(at(image, 5, 5), kBlack);
    QCOMPARE(at(image, 395, 195), kBlack);
    QCOMPARE(countOf(image, kGreen), 0);
    QCOMPARE(countOf(image, kRed), 0);

    // A receiver whose history is still empty: the frame alone.
    FT8V2_Transceiver transceiver;
    transceiver.Receiver->m_fMaximum = 0.0f;
    transceiver.Receiver->m_afValues[10] = 5.0f;
    sync.Transceiver = &transceiver;
    image = paint(sync);
    QCOMPARE(countOf(image, kGreen), 0);
    QCOMPARE(countOf(image, kRed), 0);
}

void TestFt8Indicators::syncTracesAndMarker_data()
{
    QTest::addColumn<qint64>("intoSlot");
    QTest::addColumn<int>("markerX");
    // A 400 x 200 widget: the frame is x 5, width 390.
    QTest::newRow("on the boundary: right edge") << qint64(0) << 395;
    QTest::newRow("half a slot") << qint64(7500) << 200;
    QTest::newRow("1 ms into the slot") << qint64(1) << 394;
    QTest::newRow("1 ms before the boundary") << qint64(14999) << 5;
}

void TestFt8Indicators::syncTracesAndMarker()
{
    QFETCH(qint64, intoSlot);
    QFETCH(int, markerX);
    FakeClock clock;
    FT8V2_Transceiver transceiver;
    FT8V2_Receiver &receiver = *transceiver.Receiver;
    constexpr int n = FT8V2_Receiver::kPointsPerTrace;
    receiver.ClearSyncHistory();
    // Trace 3 holds half the maximum throughout; trace 7 rises to the
    // maximum at its last point.
    for (int k = 0; k < n; ++k)
        receiver.m_afValues[3 * n + k] = 1.0f;
    receiver.m_afValues[7 * n + n - 1] = 2.0f;
    receiver.m_fMaximum = 2.0f;
    receiver.m_nPassStart = kMinuteStart + 2 * 15000 + intoSlot;

    FT8V2_SyncWidget sync;
    sync.resize(400, 200);
    sync.Transceiver = &transceiver;
    const QImage image = paint(sync);
    QCOMPARE(sync.YScale, 95.0f);
    QCOMPARE(sync.XScale, 390.0f / 600.0f);
    // Trace 3 at y = 195 - 95, from x 5 to 5 + int(599 x 0.65 + 0.5).
    const int last = 5 + int(599 * (390.0f / 600.0f) + 0.5f);
    QCOMPARE(at(image, 5, 100), kGreen);
    QCOMPARE(at(image, last, 100), kGreen);
    QVERIFY(at(image, last + 1, 100) != kGreen);
    QVERIFY(at(image, 150, 99) != kGreen);
    // The empty traces lie on the frame's bottom line; trace 7 climbs to
    // the top at its end.
    QCOMPARE(at(image, 150, 195), kGreen);
    QCOMPARE(at(image, last, 5), kGreen);
    // The marker: a triangle pointing down from y 7 to its tip at y 70.
    QCOMPARE(at(image, markerX, 7), kRed);
    QCOMPARE(at(image, markerX, 70), kRed);
    QVERIFY(at(image, markerX, 72) != kRed);
    QVERIFY(at(image, markerX, 40) != kRed);
    // Its two sides, wherever they fall inside the widget.
    for (int side : {-1, 1}) {
        if (markerX + side * 10 >= 0 && markerX + side * 10 < 400)
            QCOMPARE(at(image, markerX + side * 10, 7), kRed);
        if (markerX + side * 5 >= 1 && markerX + side * 5 < 399)
            QVERIFY(near(image, markerX + side * 5, 39, kRed));
    }
    // Nothing red away from the marker.
    const int otherX = markerX > 200 ? 100 : 300;
    for (int y = 0; y < 200; ++y)
        QVERIFY(at(image, otherX, y) != kRed);
}

QTEST_MAIN(TestFt8Indicators)
#include "tst_ft8indicators.moc"

// The magnifier's arithmetic without OpenGL: the square viewport, the
// wheel's magnification, the grabbed rectangle, the 60 scale ticks and the
// frequency of a click, also on a mirrored spectrum.

#include "spectrum/magnifiermath.h"
#include "tests/common/messagerecorder.h"

#include <QtTest>

// The functions are independent of each other and share just the message recorder. It is created
// once, checked after each test function or data row, so a stray message is pinned to the row that
// caused it, and deleted at the end.
class TestMagnifier : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pRecorder = new kovatest::MessageRecorder; }
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { delete m_pRecorder; }

    void viewport_data();
    void viewport();
    void wheel();
    void grabRect_data();
    void grabRect();
    void ticks();
    void click_data();
    void click();

private:
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

// The viewport is a square with the longer side as its edge, centred on the widget. For 300 x 100
// the edge is 300 and y is (100 - 300) / 2 = -100, so the excess hangs over equally above and
// below.
void TestMagnifier::viewport_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("view");
    QTest::newRow("square") << QSize(200, 200) << QRect(0, 0, 200, 200);
    QTest::newRow("wide") << QSize(300, 100) << QRect(0, -100, 300, 300);
    // Half of 101 - 150 is -24.5, and the expected -24 pins the rounding towards zero.
    QTest::newRow("tall odd") << QSize(101, 150) << QRect(-24, 0, 150, 150);
}

void TestMagnifier::viewport()
{
    QFETCH(QSize, size);
    QTEST(MagnifierMath::viewport(size.width(), size.height()), "view");
}

// A wheel step of 120 adds 5/120 to the magnification, so eight steps give 1 + 40/120 = 1.333333.
// Twenty steps back would reach 0.5, but the value stops at 1.
void TestMagnifier::wheel()
{
    double m = 1.0;
    for (int i = 0; i < 8; ++i)
        m = MagnifierMath::wheel(m, 120);
    QVERIFY(qAbs(m - (1 + 8 * 5.0 / 120)) < 1e-12);
    QCOMPARE(QString::number(m, 'f', 6), QStringLiteral("1.333333"));
    QCOMPARE(MagnifierMath::wheel(m, 0), m);
    for (int i = 0; i < 20; ++i)
        m = MagnifierMath::wheel(m, -120);
    QCOMPARE(m, 1.0);
}

// The rectangle is 101 pixels square with the cursor in the middle pixel: 300 - 50 = 250 and 200 -
// 50 = 150. Near an edge it is shifted and keeps its size, so the cursor is then off its centre.
void TestMagnifier::grabRect_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("near the corner") << QPoint(20, 30) << QRect(0, 20, 101, 101);
    QTest::newRow("inside") << QPoint(300, 200) << QRect(250, 150, 101, 101);
    // The scale strip's top 20 rows are never grabbed.
    QTest::newRow("in the scale") << QPoint(300, 60) << QRect(250, 20, 101, 101);
}

void TestMagnifier::grabRect()
{
    QFETCH(QPoint, cursor);
    QTEST(MagnifierMath::grabRect(cursor), "rect");
}

// Tick i belongs to offset (i - 30) * 10, and coordinates run from -100 at the top with the origin
// in the centre. Long ticks are 15 units high, short ones 8.
void TestMagnifier::ticks()
{
    const auto ticks = MagnifierMath::ticks(1, 0.25, 11025, 200, 200);
    QCOMPARE(ticks.size(), 60);
    for (int i = 0; i < ticks.size(); ++i) {
        QCOMPARE(ticks.at(i).bLong, i % 2 == 0);
        QCOMPARE(ticks.at(i).line.y1(), -100.0);
        QCOMPARE(ticks.at(i).line.y2(), ticks.at(i).bLong ? -85.0 : -92.0);
    }
    // off = 0 is tick 30, a long one at the centre; off = 20 at 20 k.
    const double k = double(float(80000 * 0.25 / 11025));
    QCOMPARE(ticks.at(30).line.x1(), 0.0);
    QVERIFY(qAbs(ticks.at(32).line.x1() - 20 * k) < 1e-4);
    // Tick 0 is at about -544, far outside the view: ticks beyond the edge stay in the list, which
    // keeps its 60 entries.
    QVERIFY(qAbs(ticks.at(0).line.x1() + 300 * k) < 1e-4);
    // A wider view keeps its ticks' height in proportion.
    const auto wide = MagnifierMath::ticks(2, 0.25, 11025, 400, 200);
    QCOMPARE(wide.at(0).line.y1(), -50.0);
    QVERIFY(qAbs(wide.at(32).line.x1() - 40 * k) < 1e-5);

    // Both strokes are 20 units long and meet at (0, -15), above the centre.
    const auto cross = MagnifierMath::cross(200);
    QCOMPARE(cross.at(0), QLineF(10, -15, -10, -15));
    QCOMPARE(cross.at(1), QLineF(0, -5, 0, -25));
}

void TestMagnifier::click_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("mag");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<QString>("fq");
    QTest::addColumn<int>("dx");
    QTest::newRow("right of centre") << 150 << 1.0 << false << "1635.93" << 25;
    // Mirroring turns the sign of the frequency step but not of the cursor step, which is a
    // distance on the screen.
    QTest::newRow("mirrored") << 150 << 1.0 << true << "1364.07" << 25;
    QTest::newRow("left of centre") << 50 << 1.0 << false << "1364.07" << -25;
    QTest::newRow("centre") << 100 << 1.0 << false << "1500.00" << 0;
    QTest::newRow("centre magnified") << 100 << 1.333333 << true << "1500.00" << 0;
    QTest::newRow("magnified") << 150 << 2.0 << false << "1567.96" << 13;
}

void TestMagnifier::click()
{
    QFETCH(int, x);
    QFETCH(double, mag);
    QFETCH(bool, mirrored);
    // The cursor's frequency carries the spectrum's offset and mirroring
    // already: the same figures hold for a scrolled view.
    const MagnifierMath::Click c = MagnifierMath::click(x, 200, 200, 1500, mag, 0.25, 11025, mirrored);
    QTEST(QString::number(c.dFq, 'f', 2), "fq");
    QTEST(c.iCursorDx, "dx");
}

QTEST_MAIN(TestMagnifier)
#include "tst_magnifier.moc"

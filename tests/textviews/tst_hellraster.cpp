// The Hellschreiber raster's arithmetic: where columns land, when lines
// wrap and the picture scrolls, and that no viewport makes it write outside
// its 2048 x 1024 pixels (scripts/sanitize-hellraster runs this test under
// ASan and UBSan).

#include "textviews/hellraster.h"

#include <QtTest>

#include <memory>

namespace {

HellRaster::Column gradient(std::uint32_t uBase)
{
    HellRaster::Column column {};
    for (int j = 0; j < HellRaster::kColumnValues; ++j)
        column[std::size_t(j)] = uBase + std::uint32_t(j);
    return column;
}

std::uint32_t grey(std::uint32_t v)
{
    v &= 0xffu;
    return 0xff000000u | (v << 16) | (v << 8) | v;
}

} // namespace

class TestHellRaster : public QObject
{
    Q_OBJECT
private slots:
    void firstColumnIsDrawnTwice();
    void lines_data();
    void lines();
    void wrapScrollsThePictureUp();
    void clearStartsAgain();
    void anyViewportStaysInside_data();
    void anyViewportStaysInside();
};

void TestHellRaster::firstColumnIsDrawnTwice()
{
    auto pRaster = std::make_unique<HellRaster>();
    // Only the low eight bits count; value 0 is the bottom of the column.
    pRaster->addColumn(gradient(0x1200), 400, 200);
    for (int j = 0; j < HellRaster::kColumnValues; ++j) {
        const std::uint32_t uExpected = grey(std::uint32_t(27 - j));
        QCOMPARE(pRaster->pixel(0, j), uExpected);
        QCOMPARE(pRaster->pixel(1, j), uExpected);
        QCOMPARE(pRaster->pixel(2, 28 + j), uExpected);
        QCOMPARE(pRaster->pixel(3, 28 + j), uExpected);
    }
    QCOMPARE(pRaster->pixel(2, 0), grey(0));
    QCOMPARE(pRaster->pixel(0, 28), grey(0));
    QCOMPARE(pRaster->x(), 2);
    QCOMPARE(pRaster->row(), 0);
    QCOMPARE(pRaster->y(), 0);
}

void TestHellRaster::lines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // 400 pixels wide: 198 columns a line (x 0 to 394; x + 4 reaches 400 at 396).
    QTest::newRow("197 columns") << 400 << 200 << 197 << 394 << 0;
    QTest::newRow("198: second line") << 400 << 200 << 198 << 0 << 56;
    QTest::newRow("396: third line") << 400 << 200 << 396 << 0 << 112;
    QTest::newRow("594: scrolled, third line") << 400 << 200 << 594 << 0 << 112;
    QTest::newRow("595") << 400 << 200 << 595 << 2 << 112;
    // Wider than the raster: wraps at its width (2048: 1022 columns).
    QTest::newRow("3000 wide: 1021") << 3000 << 1500 << 1021 << 2042 << 0;
    QTest::newRow("3000 wide: 1022") << 3000 << 1500 << 1022 << 0 << 56;
    // Taller than the raster: 18 lines fit into 1024 rows.
    QTest::newRow("1500 high: 17 lines") << 3000 << 1500 << 17 * 1022 << 0 << 17 * 56;
    QTest::newRow("1500 high: scrolls") << 3000 << 1500 << 18 * 1022 << 0 << 17 * 56;
    // Too small for a line: every column wraps and scrolls in place.
    QTest::newRow("tiny") << 3 << 10 << 5 << 0 << 0;
}

void TestHellRaster::lines()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, columns);
    QFETCH(int, x);
    QFETCH(int, y);
    auto pRaster = std::make_unique<HellRaster>();
    for (int i = 0; i < columns; ++i)
        pRaster->addColumn(gradient(0), width, height);
    QCOMPARE(pRaster->x(), x);
    QCOMPARE(pRaster->y(), y);
}

void TestHellRaster::wrapScrollsThePictureUp()
{
    auto pRaster = std::make_unique<HellRaster>();
    // Three lines of columns whose value tells the line: 10, 20, 30.
    for (int iLine = 0; iLine < 3; ++iLine) {
        for (int i = 0; i < 198; ++i) {
            HellRaster::Column column {};
            column.fill(std::uint32_t(10 * (iLine + 1)));
            pRaster->addColumn(column, 400, 200);
            if (iLine == 2 && i == 196) {
                // Just before the wrap: the lines are where they were drawn.
                QCOMPARE(pRaster->pixel(0, 0), grey(10));
                QCOMPARE(pRaster->pixel(0, 56), grey(20));
                QCOMPARE(pRaster->pixel(0, 112), grey(30));
            }
        }
    }
    // Column 594 wrapped the third line: everything moved up by 56 rows.
    QCOMPARE(pRaster->pixel(0, 0), grey(20));
    QCOMPARE(pRaster->pixel(0, 56), grey(30));
    QCOMPARE(pRaster->pixel(0, 112), grey(0));
    QCOMPARE(pRaster->pixel(395, 167), grey(0));
    QCOMPARE(pRaster->pixel(2047, 1023), grey(0));
}

void TestHellRaster::clearStartsAgain()
{
    auto pRaster = std::make_unique<HellRaster>();
    for (int i = 0; i < 250; ++i)
        pRaster->addColumn(gradient(100), 400, 200);
    pRaster->clear();
    QCOMPARE(pRaster->x(), 0);
    QCOMPARE(pRaster->y(), 0);
    QCOMPARE(pRaster->row(), 0);
    QCOMPARE(pRaster->pixel(0, 0), grey(0));
    QCOMPARE(pRaster->pixel(2, 60), grey(0));
}

void TestHellRaster::anyViewportStaysInside_data()
{
    QTest::addColumn<QVector<QSize>>("viewports");
    QTest::addColumn<int>("columns");
    QTest::newRow("3000 x 1500") << QVector<QSize> {{3000, 1500}} << 20000;
    QTest::newRow("huge") << QVector<QSize> {{100000, 100000}} << 20000;
    // These scroll the whole picture at every column: fewer of them.
    QTest::newRow("empty") << QVector<QSize> {{0, 0}} << 300;
    QTest::newRow("negative") << QVector<QSize> {{-5, -5}} << 300;
    // A viewport that shrinks between columns leaves the cursor beyond it.
    QTest::newRow("shrinking") << QVector<QSize> {{3000, 1500}, {400, 100}, {10, 30}, {2048, 1024}} << 4000;
}

void TestHellRaster::anyViewportStaysInside()
{
    QFETCH(QVector<QSize>, viewports);
    QFETCH(int, columns);
    auto pRaster = std::make_unique<HellRaster>();
    for (int i = 0; i < columns; ++i) {
        const QSize size = viewports.at((i / 97) % viewports.size());
        pRaster->addColumn(gradient(std::uint32_t(i)), size.width(), size.height());
        QVERIFY(pRaster->x() >= 0 && pRaster->x() + 3 < HellRaster::kWidth);
        QVERIFY(pRaster->y() >= 0 && pRaster->y() + HellRaster::kLineHeight <= HellRaster::kHeight);
    }
}

QTEST_GUILESS_MAIN(TestHellRaster)
#include "tst_hellraster.moc"

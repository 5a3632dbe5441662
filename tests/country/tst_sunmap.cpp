// The sun position, the night mask and the azimuthal map's pixel mapping:
// fixed figures, and comparisons with two independent programs from Debian,
// python3-ephem (sun) and proj (inverse azimuthal equidistant projection).

#include "country/azimuthalmap.h"
#include "country/sunterminator.h"
#include "tests/common/testdirs.h"

#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVector>
#include <QtTest>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
QString ephemScript()
{
    return testdirs::sourceDir("/tests/country/sun_ephem.py");
}
const QString kPython = QStringLiteral("/usr/bin/python3");

QDateTime utc(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Ends the text with a newline so that the reading program gets a complete last line. The QFile is
// closed by its destructor on return, so the text is on disk before a peer program is started on
// it. A file that can't be opened gives false, which the callers turn into a test failure.
bool writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    return true;
}

// Dropping empty parts removes the piece after the final newline, so the number of entries equals
// the number of answers and can be compared with the number of questions.
QStringList outputLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Difference of two angles in degrees, folded into -180 .. 180.
double angleDiff(double a, double b)
{
    // fmod keeps the sign of a - b and stays within 360 either way, so one correction on each side
    // is enough. For 179.9 and -179.9 the remainder is 359.8, which folds to -0.2.
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

// The synthetic world picture: every pixel names its own column and row.
quint32 encode(int iCol, int iRow)
{
    // Red and green hold the low eight bits of column and row; blue holds the next four bits of
    // each, column in the low half. Column 634 (0x27a) and row 300 (0x12c) give 0xff7a2c12.
    // Numbers up to 4095 stay distinct, well beyond the 635 x 317 picture used here.
    return 0xff000000u | (quint32(iCol & 0xff) << 16) | (quint32(iRow & 0xff) << 8)
           | quint32((iCol >> 8) | ((iRow >> 8) << 4));
}
QVector<quint32> syntheticWorld(int W, int H)
{
    QVector<quint32> src(W * H);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            src[r * W + c] = encode(c, r);
    return src;
}
// Undoes encode: 0xff7a2c12 gives back 634 and 300. Pixels that were painted rather than copied
// also decode to something, black to 0, 0, so the callers must keep the ring and the centre mark
// out of their comparisons.
void decode(quint32 px, int &iCol, int &iRow)
{
    iCol = int((px >> 16) & 0xff) | int(px & 0x0f) << 8;
    iRow = int((px >> 8) & 0xff) | int((px >> 4) & 0x0f) << 8;
}
} // namespace

class TestSunMap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pRecorder = new kovatest::MessageRecorder; }
    void cleanupTestCase() { delete m_pRecorder; }
    // Qt Test runs this after each test function and each data row, so recorded messages are
    // checked against the case that caused them. The recorder lives from initTestCase to
    // cleanupTestCase.
    void cleanup() { m_pRecorder->check(); }

    void modifiedJulianDate_data();
    void modifiedJulianDate();
    void equinoxNoon();
    void solsticeRows_data();
    void solsticeRows();
    void emptyGrids();
    void sunAgainstEphem();
    void maskAgainstEphem();
    void projectionFixedPoints();
    void projectionAgainstProj_data();
    void projectionAgainstProj();
    void nightMaskOnPicture();

private:
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestSunMap::modifiedJulianDate_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<double>("mjd");
    QTest::newRow("J2000 noon") << utc(2000, 1, 1, 12) << 51544.5;
    QTest::newRow("first Gregorian day") << utc(1582, 10, 15, 0) << -100840.0;
    // The calendar jumps from 4 to 15 October 1582, yet the day numbers are consecutive. Counting
    // both dates in the Gregorian calendar would put this one at -100851, so the row proves that
    // earlier dates are read as Julian.
    QTest::newRow("last Julian day") << utc(1582, 10, 4, 0) << -100841.0;
    QTest::newRow("February, 18:00") << utc(2024, 2, 29, 18) << 60369.75;
    // The 900 ms would add about 0.00001 day, far above the 1e-9 tolerance, so the row fails if
    // milliseconds are ever counted.
    QTest::newRow("seconds count, ms not")
        << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 36, 900), Qt::UTC) << 51544.0 + 36.0 / 86400.0;
}

void TestSunMap::modifiedJulianDate()
{
    QFETCH(QDateTime, moment);
    QFETCH(double, mjd);
    QVERIFY2(std::abs(SunTerminator::modifiedJulianDate(moment) - mjd) < 1e-9,
             qPrintable(QString::number(SunTerminator::modifiedJulianDate(moment), 'f', 9)));
}

void TestSunMap::equinoxNoon()
{
    // This grid has one column per degree. At noon UTC the sun stands close to longitude 0, so the
    // middle column is lit, while the first and last columns lie near the 180° meridian in the
    // dark.
    const SunTerminator sun(360, 181, utc(2024, 3, 20, 12));
    // Latitude 0 is row 90; longitude 0 column 180, 180° the last column.
    QVERIFY(sun.isDay(180, 90));
    QVERIFY(!sun.isDay(0, 90));
    QVERIFY(!sun.isDay(359, 90));
    QCOMPARE(sun.mask().size(), 360 * 181);
}

void TestSunMap::solsticeRows_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("northDay");
    // Around a solstice the polar rows keep the same state all day, so the expected value must
    // hold at every hour tried, while the terminator sweeps through the other columns.
    for (int h : {0, 7, 13, 22}) {
        QTest::addRow("June %02d:00, 635 x 317", h) << utc(2025, 6, 21, h) << 635 << 317 << true;
        QTest::addRow("December %02d:00, 635 x 317", h) << utc(2025, 12, 21, h) << 635 << 317 << false;
    }
    // An even height: the southernmost sample falls on row H and is clamped.
    QTest::newRow("June, even height") << utc(2025, 6, 21, 5) << 40 << 20 << true;
    QTest::newRow("December, even height") << utc(2025, 12, 21, 17) << 40 << 20 << false;
}

void TestSunMap::solsticeRows()
{
    QFETCH(QDateTime, moment);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, northDay);
    const SunTerminator sun(width, height, moment);
    QCOMPARE(sun.mask().size(), width * height);
    // Row 0 is the northernmost. The whole row is checked, since next to the pole the state may
    // not depend on longitude.
    for (int c = 0; c < width; ++c) {
        QCOMPARE(sun.isDay(c, 0), northDay);
        QCOMPARE(sun.isDay(c, height - 1), !northDay);
    }
    // Both day and night exist in the middle row.
    const QByteArray middle = sun.mask().mid((height / 2) * width, width);
    // The mask holds the byte 1 for day and 0 for night. The char form of contains is needed here:
    // a string literal starting with a zero byte would be taken as empty.
    QVERIFY(middle.contains('\1') && middle.contains('\0'));
}

void TestSunMap::emptyGrids()
{
    for (const QSize size : {QSize(0, 317), QSize(635, 0), QSize(0, 0)}) {
        const SunTerminator sun(size.width(), size.height(), utc(2025, 1, 1, 0));
        QVERIFY(sun.mask().isEmpty());
        // With no cells to look up, isDay must answer false for any cell, here the first, instead
        // of indexing the empty mask.
        QVERIFY(!sun.isDay(0, 0));
        // The sun itself is computed all the same.
        QVERIFY(std::abs(std::hypot(std::hypot(sun.sunX(), sun.sunY()), sun.sunZ()) - 1.0) < 1e-9);
    }
}

void TestSunMap::sunAgainstEphem()
{
    if (!QFile::exists(kPython) || !QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/ephem")))
        QSKIP("python3-ephem is not installed (scripts/install-deps installs it)");
    // 200 moments spread from 1990 to 2035, at random minutes and seconds.
    QRandomGenerator rng(20261217);
    const QDateTime first = utc(1990, 1, 1, 0);
    const qint64 span = first.secsTo(utc(2035, 12, 31, 23, 59, 59));
    QVector<QDateTime> moments;
    QStringList lines;
    for (int n = 0; n < 200; ++n) {
        // bounded returns a value below span and the cast cuts it to whole seconds. The text
        // format below has whole seconds too, so both programs get exactly the same moment.
        const QDateTime t = first.addSecs(qint64(rng.bounded(double(span))));
        moments << t;
        lines << t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    QTemporaryDir dir;
    QVERIFY(writeLines(dir.filePath(QStringLiteral("moments.txt")), lines));
    const QStringList out = outputLines(
        peer::run(kPython, {ephemScript(), QStringLiteral("subsolar"), dir.filePath(QStringLiteral("moments.txt"))}));
    // Answers are matched to moments by position alone, so a missing or extra line has to stop the
    // test here.
    QCOMPARE(out.size(), moments.size());
    double dWorst = 0;
    for (int n = 0; n < moments.size(); ++n) {
        const QStringList f = out.at(n).split(QLatin1Char(' '));
        QCOMPARE(f.size(), 2);
        // An empty grid is enough, because only the sun's direction is needed and it is computed
        // without any cells.
        const SunTerminator sun(0, 0, moments.at(n));
        // The direction is a unit vector with z towards the north pole and x towards longitude 0,
        // so asin and atan2 give the latitude and longitude of the point under the sun.
        const double dLat = std::asin(sun.sunZ()) * 180.0 / kPi;
        const double dLon = std::atan2(sun.sunY(), sun.sunX()) * 180.0 / kPi;
        const double dErrLat = std::abs(dLat - f.at(0).toDouble());
        // Longitudes must be compared through angleDiff: 179.99 and -179.99 are 0.02 degrees
        // apart, not 359.98.
        const double dErrLon = std::abs(angleDiff(dLon, f.at(1).toDouble()));
        dWorst = qMax(dWorst, qMax(dErrLat, dErrLon));
        // The sun's longitude moves 15 degrees an hour, so 0.05 degrees corresponds to 12 seconds
        // of time.
        QVERIFY2(dErrLat < 0.05 && dErrLon < 0.05, qPrintable(QStringLiteral("%1: ours %2 %3, ephem %4")
                                                                  .arg(lines.at(n))
                                                                  .arg(dLat, 0, 'f', 4)
                                                                  .arg(dLon, 0, 'f', 4)
                                                                  .arg(out.at(n))));
    }
    qInfo("largest difference from ephem: %.4f degrees", dWorst);
}

void TestSunMap::maskAgainstEphem()
{
    if (!QFile::exists(kPython) || !QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/ephem")))
        QSKIP("python3-ephem is not installed (scripts/install-deps installs it)");
    const int W = 635, H = 317;
    const QVector<QDateTime> moments = {utc(2024, 3, 20, 3, 6), utc(2025, 6, 21, 12), utc(2026, 12, 17, 7, 30),
                                        utc(1999, 8, 11, 11, 3), utc(2031, 9, 23, 18, 45)};
    QStringList lines;
    struct Probe
    {
        int iMoment, iCol, iRow;
        bool bDay;
    };
    // Grows in step with lines: entry n of one belongs to entry n of the other, and later to
    // answer n from ephem.
    QVector<Probe> probes;
    for (int m = 0; m < moments.size(); ++m) {
        const SunTerminator sun(W, H, moments.at(m));
        const QString stMoment = moments.at(m).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        // Starting at 2 and ending before H - 2 keeps r + dr inside the grid, since rows, unlike
        // columns, do not wrap.
        for (int r = 2; r < H - 2; r += 5) {
            for (int c = 0; c < W; c += 5) {
                // Only cells more than one cell away from the terminator:
                // every cell within two of it (columns wrap) agrees.
                const bool bDay = sun.isDay(c, r);
                bool bClear = true;
                // Both loops stop at the first neighbour that differs. Adding W before the modulo
                // keeps the column from going negative: column 0 with dc = -2 looks at 633.
                for (int dr = -2; dr <= 2 && bClear; ++dr)
                    for (int dc = -2; dc <= 2 && bClear; ++dc)
                        bClear = sun.isDay((c + dc + W) % W, r + dr) == bDay;
                if (!bClear)
                    continue;
                // The cell's centre in the grid's own arithmetic.
                const double dLat = (H / 2 - r - 0.5) * 180.0 / H;
                // W / 2 and H / 2 are integer divisions, 317 and 158, and must stay so to match
                // the grid. Column 0 has its centre at -316.5 * 360 / 635, about -179.43 degrees,
                // and column 317 at about 0.28.
                const double dLon = (c + 0.5 - W / 2) * 360.0 / W;
                lines << QStringLiteral("%1 %2 %3").arg(stMoment).arg(dLat, 0, 'f', 6).arg(dLon, 0, 'f', 6);
                probes.append({m, c, r, bDay});
            }
        }
    }
    // The loops visit 63 rows by 127 columns, 8001 cells per moment. More than 3000 of them on
    // average must pass the neighbour filter, or the comparison would prove little.
    QVERIFY(probes.size() > 5 * 3000);
    QTemporaryDir dir;
    QVERIFY(writeLines(dir.filePath(QStringLiteral("cells.txt")), lines));
    const QStringList out = outputLines(
        peer::run(kPython, {ephemScript(), QStringLiteral("altitude"), dir.filePath(QStringLiteral("cells.txt"))},
                  QString(), 240000));
    QCOMPARE(out.size(), probes.size());
    int iDay = 0;
    for (int n = 0; n < probes.size(); ++n) {
        const double dAlt = out.at(n).toDouble();
        iDay += probes.at(n).bDay;
        // Ephem's altitude is above zero exactly when the cell should be lit. The cells on the
        // terminator, where rounding could decide, were left out above.
        QVERIFY2((dAlt > 0) == probes.at(n).bDay, qPrintable(QStringLiteral("%1: cell %2, %3 is %4, ephem altitude %5")
                                                                 .arg(lines.at(n))
                                                                 .arg(probes.at(n).iCol)
                                                                 .arg(probes.at(n).iRow)
                                                                 .arg(probes.at(n).bDay ? "day" : "night")
                                                                 .arg(dAlt)));
    }
    // Guards against a one-sided sample: day cells must be between a quarter and three quarters of
    // the total.
    QVERIFY(iDay > probes.size() / 4 && iDay < probes.size() * 3 / 4);
}

void TestSunMap::projectionFixedPoints()
{
    const int W = 635, H = 317, a = 100;
    const QVector<quint32> src = syntheticWorld(W, H);
    // The picture is 2a by 2a, here 200 x 200. It starts as fully transparent zero, which differs
    // from the opaque black tested below, so a pixel that was never written can't pass as
    // background.
    QVector<quint32> dst(4 * a * a, 0u);
    renderAzimuthalMap(src.constData(), W, H, dst.data(), a, 55.75, 37.6);
    // A radius of a pixels spans 180 degrees of arc, so 50 pixels are 90 degrees. Going north from
    // 55.75 reaches 145.75, which is latitude 34.25 on the opposite meridian, 37.6 - 180 = -142.4.
    // Going due east for 90 degrees ends on the equator at 37.6 + 90 = 127.6.
    struct Point
    {
        int i, j;
        double lat, lon;
    };
    // 50 pixels above the centre: over the pole; 50 right: a quarter turn east.
    for (const Point &p : {Point {100, 50, 34.25, -142.4}, Point {150, 100, 0.0, 127.6}}) {
        int iCol, iRow;
        decode(dst.at(p.j * 2 * a + p.i), iCol, iRow);
        // For the first point this gives column 66.3 and row 218.8. One cell of difference is
        // accepted below for rounding at cell borders.
        const double dCol = (p.lon + 180.0) / 360.0 * W;
        const double dRow = (p.lat + 90.0) / 180.0 * H; // south-up
        QVERIFY2(std::abs(iCol - std::floor(dCol)) <= 1 && std::abs(iRow - std::floor(dRow)) <= 1,
                 qPrintable(QStringLiteral("(%1, %2) copied %3, %4").arg(p.i).arg(p.j).arg(iCol).arg(iRow)));
    }
    // The centre is yellow; the ring from 0.99a outwards and the corners black.
    QCOMPARE(dst.at(a * 2 * a + a), 0xfffafa00u);
    for (int j = 0; j < 2 * a; ++j) {
        for (int i = 0; i < 2 * a; ++i) {
            // The added 0.01 puts a pixel exactly 99 away just above the limit, sqrt(9801.01) /
            // 100, so rounding can't decide on which side it falls.
            const double dRho = std::sqrt(double(i - a) * (i - a) + double(j - a) * (j - a) + 0.01) / a;
            if (dRho >= 0.99)
                QCOMPARE(dst.at(j * 2 * a + i), 0xff000000u);
        }
    }
    QCOMPARE(dst.first(), 0xff000000u);
    QCOMPARE(dst.last(), 0xff000000u);
}

void TestSunMap::projectionAgainstProj_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("projLat"); // the centre proj is given
    QTest::newRow("Moscow") << 55.75 << 37.6 << 55.75;
    QTest::newRow("Cape Town") << -33.9 << 18.4 << -33.9;
    // A centre on the equator is drawn at 0.01 radian north.
    QTest::newRow("equator") << 0.0 << 0.0 << 0.01 * 180.0 / kPi;
}

void TestSunMap::projectionAgainstProj()
{
    if (!peer::available(QStringLiteral("proj")))
        QSKIP("proj is not installed (scripts/install-deps installs proj-bin)");
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, projLat);
    const int W = 635, H = 317, a = 100;
    const QVector<quint32> src = syntheticWorld(W, H);
    QVector<quint32> dst(4 * a * a, 0u);
    renderAzimuthalMap(src.constData(), W, H, dst.data(), a, lat, lon);

    // Every 5th pixel inside 0.9a, as proj's input: east and north offsets in
    // radians of the unit sphere.
    QStringList lines;
    QVector<QPoint> pixels;
    for (int j = 0; j < 2 * a; j += 5) {
        for (int i = 0; i < 2 * a; i += 5) {
            const int x = i - a, y = j - a;
            // The 0.9 limit keeps the samples clear of the black ring, which holds no copied
            // pixels.
            if (std::sqrt(double(x) * x + double(y) * y) >= 0.9 * a || (x == 0 && y == 0))
                continue; // the centre pixel is the yellow mark
            pixels << QPoint(i, j);
            // Pixel rows grow downwards, so north is -y. The radius a stands for pi radians: 50
            // pixels east become 1.570796327.
            lines << QStringLiteral("%1 %2").arg(x * kPi / a, 0, 'f', 9).arg(-y * kPi / a, 0, 'f', 9);
        }
    }
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("xy.txt"));
    QVERIFY(writeLines(input, lines));
    const QStringList out = outputLines(
        peer::run(QStringLiteral("proj"),
                  {QStringLiteral("-I"), QStringLiteral("+proj=aeqd"),
                   QStringLiteral("+lat_0=%1").arg(projLat, 0, 'f', 9), QStringLiteral("+lon_0=%1").arg(lon, 0, 'f', 9),
                   QStringLiteral("+R=1"), QStringLiteral("-f"), QStringLiteral("%.9f"), input}));
    QCOMPARE(out.size(), pixels.size());
    int iCompared = 0;
    for (int n = 0; n < pixels.size(); ++n) {
        const QStringList f = out.at(n).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QVERIFY2(f.size() >= 2, qPrintable(out.at(n)));
        // In inverse mode proj prints longitude first, then latitude.
        const double dLon = f.at(0).toDouble();
        const double dLat = f.at(1).toDouble();
        if (std::abs(dLat) > 88.0)
            continue; // near a pole every column is right
        int iCol, iRow;
        const QPoint p = pixels.at(n);
        decode(dst.at(p.y() * 2 * a + p.x()), iCol, iRow);
        // Longitude 180 would give column 635, one past the end; the modulo turns it into column
        // 0. Rows need no such step, since latitudes beyond 88 degrees have been skipped.
        const int iExpCol = int(std::floor((dLon + 180.0) / 360.0 * W)) % W;
        const int iExpRow = int(std::floor((dLat + 90.0) / 180.0 * H));
        int iColDiff = std::abs(iCol - iExpCol);
        // Columns 634 and 0 are neighbours on the globe: the difference 634 becomes min(634, 1) =
        // 1.
        iColDiff = qMin(iColDiff, W - iColDiff);
        QVERIFY2(iColDiff <= 1 && std::abs(iRow - iExpRow) <= 1,
                 qPrintable(QStringLiteral("pixel (%1, %2): copied %3, %4; proj says %5, %6 (%7)")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(iCol)
                                .arg(iRow)
                                .arg(iExpCol)
                                .arg(iExpRow)
                                .arg(out.at(n))));
        ++iCompared;
    }
    // Only pixels close to a pole may be skipped, so at least nine tenths must have been compared.
    QVERIFY(iCompared > pixels.size() * 9 / 10);
}

void TestSunMap::nightMaskOnPicture()
{
    const int W = 8, H = 4;
    QVector<quint32> pixels(W * H, 0xff123456u);
    QByteArray mask(W * H, '\1');
    mask[0] = 0; // north-west corner of the mask: the picture's last row
    mask[W * H - 1] = 0; // south-east: the picture's first row
    applyNightMask(pixels.data(), W, H, mask);
    // Night lowers alpha from 0xff to 0xbf, about three quarters, and leaves the colour bytes
    // alone. The mask is north-up and the picture south-up, so rows are mirrored but columns are
    // not: mask byte 0 acts on pixel 24 and byte 31 on pixel 7.
    QCOMPARE(pixels.at((H - 1) * W), 0xbf123456u);
    QCOMPARE(pixels.at(W - 1), 0xbf123456u);
    // Exactly two pixels may change, which catches a mask applied to further cells as well.
    QCOMPARE(int(std::count(pixels.cbegin(), pixels.cend(), 0xff123456u)), W * H - 2);
    // A mask of another size leaves the picture alone.
    QVector<quint32> other(W * H, 0xff123456u);
    // The three bytes all mean night, so using even part of this mask would change pixels and the
    // count below would fall short.
    applyNightMask(other.data(), W, H, QByteArray(3, '\0'));
    QCOMPARE(int(std::count(other.cbegin(), other.cend(), 0xff123456u)), W * H);
}

QTEST_GUILESS_MAIN(TestSunMap)
#include "tst_sunmap.moc"

// The image editor's pixel operations on synthetic ARGB pictures, without
// a window.

#include "config/imageadjust.h"

#include <QtTest>

namespace {
// A 4x2 picture of the given pixels (ARGB values), repeated to fill it.
QImage picture(const QVector<QRgb> &pixels)
{
    // Format_ARGB32 keeps colours unmultiplied, so a pixel with alpha 0 still holds its red, green
    // and blue.
    QImage image(4, 2, QImage::Format_ARGB32);
    // Two pixels a and b become a b a b in both rows. The list must not be empty, and its length
    // should divide 8, as 1, 2 and 4 do, so that the picture's channel means equal those of the
    // list.
    for (int i = 0; i < 8; ++i)
        image.setPixel(i % 4, i / 4, pixels.at(i % pixels.size()));
    return image;
}

QVector<QRgb> pixelsOf(const QImage &image)
{
    // Goes row by row, the order in which picture() fills, so two results can be compared
    // directly.
    QVector<QRgb> v;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            v << image.pixel(x, y);
    return v;
}

// The four alphas differ and include 0, so an operation that changes alpha or skips transparent
// pixels is noticed.
const QVector<QRgb> kMixed = {qRgba(10, 100, 200, 255), qRgba(64, 128, 239, 40), qRgba(250, 254, 255, 0),
                              qRgba(0, 1, 2, 128)};
} // namespace

// Lets the vector travel through QVariant in the test table; it has to precede the first addColumn
// and QFETCH with this type.
Q_DECLARE_METATYPE(QVector<QRgb>)

class TstImageAdjust : public QObject
{
    Q_OBJECT
private slots:
    void adjustments_data();
    void adjustments();
    void emptyPictureStays();
    void rotation_data();
    void rotation();
};

void TstImageAdjust::adjustments_data()
{
    QTest::addColumn<QVector<QRgb>>("in");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<QVector<QRgb>>("out");
    QTest::newRow("neutral changes nothing") << kMixed << false << 0 << 0 << 1.0 << kMixed;
    QTest::newRow("brightness 300") << kMixed << false << 300 << 0 << 1.0
                                    << QVector<QRgb> {qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 40),
                                                      qRgba(255, 255, 255, 0), qRgba(255, 255, 255, 128)};
    // 10 - 20 is held at 0 instead of wrapping round, 100 and 200 become 80 and 180, and alpha 7
    // stays.
    QTest::newRow("brightness -20") << QVector<QRgb> {qRgba(10, 100, 200, 7)} << false << -20 << 0 << 1.0
                                    << QVector<QRgb> {qRgba(0, 80, 180, 7)};
    // Means: red (10 + 64 + 250 + 0) / 4 = 81, green 120, blue 174.
    QTest::newRow("contrast -255 gives the means") << kMixed << false << 0 << -255 << 1.0
                                                   << QVector<QRgb> {qRgba(81, 120, 174, 255), qRgba(81, 120, 174, 40),
                                                                     qRgba(81, 120, 174, 0), qRgba(81, 120, 174, 128)};
    // The means are 110, 120 and 130 for red, green and blue. Red 100 lies 10 below its mean and
    // ends 20 below, at 90; blue 160 goes from 30 above to 60 above, at 190.
    QTest::newRow("contrast 128 doubles the distance")
        << QVector<QRgb> {qRgba(100, 100, 100, 255), qRgba(120, 140, 160, 255)} << false << 0 << 128 << 1.0
        << QVector<QRgb> {qRgba(90, 80, 70, 255), qRgba(130, 160, 190, 255)};
    // The red mean is 101, and a distance of 1 is enough to reach 0 and 255. Green and blue equal
    // their means and do not move.
    QTest::newRow("contrast 300 is taken as 255")
        << QVector<QRgb> {qRgba(100, 100, 100, 255), qRgba(102, 100, 100, 255)} << false << 0 << 300 << 1.0
        << QVector<QRgb> {qRgba(0, 100, 100, 255), qRgba(255, 100, 100, 255)};
    // The exponent is 1 / gamma: 255 * (64 / 255) ^ 0.5 = 127.7, rounded to 128, and 128 gives
    // 180.7, rounded to 181.
    QTest::newRow("gamma 2.00") << QVector<QRgb> {qRgba(64, 128, 0, 9)} << false << 0 << 0 << 2.0
                                << QVector<QRgb> {qRgba(128, 181, 0, 9)};
    // Gamma has a lower limit, so no division by zero occurs. With 0.01 the exponent is 100: 250
    // gives 255 * (250 / 255) ^ 100 = 35.2, so 35, while 239 falls to 0.
    QTest::newRow("gamma 0 is 0.01") << QVector<QRgb> {qRgba(239, 240, 250, 1), qRgba(254, 255, 0, 2)} << false << 0
                                     << 0 << 0.0 << QVector<QRgb> {qRgba(0, 1, 35, 1), qRgba(172, 255, 0, 2)};
    QTest::newRow("negative gamma is 0.01")
        << QVector<QRgb> {qRgba(239, 240, 250, 1)} << false << 0 << 0 << -3.0 << QVector<QRgb> {qRgba(0, 1, 35, 1)};
    // The weights match qGray(), (11 * red + 16 * green + 5 * blue) / 32 without the fraction: 255
    // * 11 / 32 gives 87, and the next rows give 39 and 127.
    QTest::newRow("grey of pure red") << QVector<QRgb> {qRgba(255, 0, 0, 77)} << true << 0 << 0 << 1.0
                                      << QVector<QRgb> {qRgba(87, 87, 87, 77)};
    QTest::newRow("grey of pure blue") << QVector<QRgb> {qRgba(0, 0, 255, 3)} << true << 0 << 0 << 1.0
                                       << QVector<QRgb> {qRgba(39, 39, 39, 3)};
    QTest::newRow("grey of pure green") << QVector<QRgb> {qRgba(0, 255, 0, 255)} << true << 0 << 0 << 1.0
                                        << QVector<QRgb> {qRgba(127, 127, 127, 255)};
    // Grey 87 plus 10 is 97. In the other order red would be held at 255 and the others raised to
    // 10, which gives 94.
    QTest::newRow("grey before brightness")
        << QVector<QRgb> {qRgba(255, 0, 0, 255)} << true << 10 << 0 << 1.0 << QVector<QRgb> {qRgba(97, 97, 97, 255)};
}

void TstImageAdjust::adjustments()
{
    QFETCH(QVector<QRgb>, in);
    QFETCH(bool, gray);
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(double, gamma);
    QFETCH(QVector<QRgb>, out);
    const QImage source = picture(in);
    const QImage result = ImageAdjust::adjusted(source, gray, brightness, contrast, gamma);
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    // The expected pixels go through picture() too, so they are repeated in the same pattern as
    // the input.
    QCOMPARE(pixelsOf(result), pixelsOf(picture(out)));
    QCOMPARE(pixelsOf(source), pixelsOf(picture(in))); // the source is left alone
}

void TstImageAdjust::emptyPictureStays()
{
    // A null image has no pixels and so no mean for the contrast step; each call must return and
    // leave it empty.
    QImage empty;
    ImageAdjust::adjustContrast(empty, 100);
    ImageAdjust::adjustGamma(empty, 2);
    ImageAdjust::makeGray(empty);
    QVERIFY(empty.isNull() || empty.size().isEmpty());
}

void TstImageAdjust::rotation_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QPoint>("redAt"); // where the top-left red pixel goes
    // Positive degrees turn clockwise. The 4x2 picture becomes 2x4 and its top-left corner moves
    // to the top right, 1, 0; turned the other way it lands at the bottom left, 0, 3.
    QTest::newRow("right 90") << 90.0 << QPoint(1, 0);
    QTest::newRow("left 90") << -90.0 << QPoint(0, 3);
    QTest::newRow("0") << 0.0 << QPoint(0, 0);
}

void TstImageAdjust::rotation()
{
    QFETCH(double, degrees);
    QFETCH(QPoint, redAt);
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 255));
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    const QImage turned = ImageAdjust::rotated(image, degrees);
    QCOMPARE(turned.size(), qFuzzyIsNull(degrees) ? QSize(4, 2) : QSize(2, 4));
    // Full red without any blue shows that the pixel was moved whole and not blended with its blue
    // neighbours.
    QCOMPARE(qRed(turned.pixel(redAt)), 255);
    QCOMPARE(qBlue(turned.pixel(redAt)), 0);
}

QTEST_MAIN(TstImageAdjust)
#include "tst_imageadjust.moc"

/*
 * Changes the colour bytes of a picture in place, one pass over the pixels per operation. The
 * operations first bring the picture to 32-bit ARGB, because the pixel walk steps four bytes at a
 * time. adjusted chains them on its own copy, so the caller's picture stays untouched.
 */
#include "config/imageadjust.h"

#include <QTransform>
#include <QtMath>

#include <algorithm>

namespace {
inline uchar clampByte(int iValue)
{
    return uchar(std::clamp(iValue, 0, 255));
}

// Calls fn(pointer to the pixel's first byte) for every pixel.
template <class Fn> void forEachPixel(QImage &image, Fn fn)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar *pLine = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            fn(pLine + 4 * x);
    }
}

// The picture as 32-bit ARGB, in place.
void toArgb(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
}
} // namespace

void ImageAdjust::makeGray(QImage &image)
{
    toArgb(image);
    forEachPixel(image, [](uchar *p) {
        // The weights add up to 32, hence the shift by 5: white gives 255 * 32 >> 5 = 255, so no
        // clamping is needed.
        const uchar y = uchar((11 * p[2] + 16 * p[1] + 5 * p[0]) >> 5);
        p[0] = p[1] = p[2] = y;
    });
}

void ImageAdjust::adjustBrightness(QImage &image, int iBrightness)
{
    toArgb(image);
    forEachPixel(image, [iBrightness](uchar *p) {
        for (int i = 0; i < 3; ++i)
            p[i] = clampByte(p[i] + iBrightness);
    });
}

void ImageAdjust::adjustContrast(QImage &image, int iContrast)
{
    toArgb(image);
    const qint64 nPixels = qint64(image.width()) * image.height();
    const int c = std::clamp(iContrast, -255, 255);
    if (nPixels == 0 || c == 0)
        return;
    qint64 sums[3] = {0, 0, 0};
    forEachPixel(image, [&sums](uchar *p) {
        for (int i = 0; i < 3; ++i)
            sums[i] += p[i];
    });
    int means[3];
    for (int i = 0; i < 3; ++i)
        means[i] = int(sums[i] / nPixels);
    // With a mean of 100, a byte of 150 becomes 200 at c = 128 (50 * 256 / 128) and 125 at c =
    // -128 (50 * 128 / 256). The clamp of c to 255 keeps the divisor at 1 or more.
    forEachPixel(image, [&means, c](uchar *p) {
        for (int i = 0; i < 3; ++i) {
            const int d = p[i] - means[i];
            p[i] = clampByte(means[i] + (c > 0 ? d * 256 / (256 - c) : d * (c + 256) / 256));
        }
    });
}

void ImageAdjust::adjustGamma(QImage &image, double dGamma)
{
    toArgb(image);
    const double g = dGamma <= 0 ? 0.01 : dGamma;
    uchar table[256];
    table[0] = 0;
    // For example, gamma 2 lifts 64 to 128, while 0 and 255 stay put.
    for (int i = 1; i < 256; ++i)
        table[i] = uchar(255.0 * std::pow(i / 255.0, 1.0 / g) + 0.5);
    forEachPixel(image, [&table](uchar *p) {
        for (int i = 0; i < 3; ++i)
            p[i] = table[p[i]];
    });
}

QImage ImageAdjust::adjusted(const QImage &source, bool bGray, int iBrightness, int iContrast, double dGamma)
{
    QImage work = source.convertToFormat(QImage::Format_ARGB32);
    if (bGray)
        makeGray(work);
    adjustBrightness(work, iBrightness);
    adjustContrast(work, iContrast);
    adjustGamma(work, dGamma);
    return work;
}

QImage ImageAdjust::rotated(const QImage &image, double dDegrees)
{
    QTransform turn;
    turn.rotate(dDegrees);
    return image.transformed(turn, Qt::SmoothTransformation);
}

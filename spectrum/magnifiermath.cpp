/*
 * Pure functions that turn pixels, zooms and the sample rate into view units and Hz; they share no
 * state. The view's 200 units span the longer side of the widget, so one pixel is 200 / max(width,
 * height) units.
 */
#include "spectrum/magnifiermath.h"

#include "spectrum/spectrumline.h"

#include <QtGlobal>

#include <cmath>

namespace MagnifierMath {

QRect viewport(int iWidth, int iHeight)
{
    const int m = qMax(iWidth, iHeight);
    // The shorter side gets a negative origin: 200 x 100 gives (0, -50, 200, 200), cut off evenly
    // at both ends.
    return QRect((iWidth - m) / 2, (iHeight - m) / 2, m, m);
}

double wheel(double dMagZoom, int iDelta)
{
    if (iDelta == 0)
        return dMagZoom;
    return qMax(1.0, dMagZoom + 5.0 / iDelta);
}

QRect grabRect(const QPoint &cursor)
{
    return QRect(qMax(0, cursor.x() - 50), qMax(kGrabTop, cursor.y() - 50), kGrabSize, kGrabSize);
}

QVector<Tick> ticks(double dMagZoom, double dSpectrumZoom, double dSampleRate, int iWidth, int iHeight)
{
    const float k = float(dMagZoom * 80000 * dSpectrumZoom / dSampleRate);
    // Half the visible height as a share of the view: in 200 x 100 it is 0.5, so the ticks start
    // at the edge y = -50.
    const double t = double(iHeight) / qMax(iWidth, iHeight);
    QVector<Tick> result;
    bool bLong = true;
    for (int off = -300; off <= 290; off += 10, bLong = !bLong) {
        const double x = double(off * k);
        Tick tick;
        tick.bLong = bLong;
        tick.line = QLineF(x, -100 * t, x, (bLong ? -85 : -92) * t);
        result.append(tick);
    }
    return result;
}

QVector<QLineF> cross(int iWidth)
{
    const double a = 2000.0 / iWidth;
    const double b = -3000.0 / iWidth;
    return {QLineF(a, b, -a, b), QLineF(0, b + a, 0, b - a)};
}

Click click(int iX, int iWidth, int iHeight, double dFq, double dMagZoom, double dSpectrumZoom, double dSampleRate,
            bool bMirrored)
{
    const double dBinHz = dSampleRate / SpectrumLine::kSamples;
    const double m = qMax(iWidth, iHeight);
    const double dView = iX - iWidth / 2;
    const double dSign = bMirrored ? -1 : 1;
    Click result;
    // View pixels become spectrum pixels, then bins, then Hz: with m = 202, magnification 1 and
    // zoom 0.25, 50 pixels are 25 spectrum pixels or 100 bins.
    result.dFq = dFq + dSign * dView * kGrabSize * dBinHz / (m * dMagZoom * dSpectrumZoom);
    result.iCursorDx = int(std::lround(dView * kGrabSize / (m * dMagZoom)));
    return result;
}

} // namespace MagnifierMath

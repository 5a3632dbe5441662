#pragma once

#include <QLineF>
#include <QPoint>
#include <QRect>
#include <QVector>

// The magnifier's arithmetic apart from OpenGL: the square viewport, the
// magnification steps of the wheel, the part of the spectrum window that
// is grabbed, the scale ticks in view coordinates (-100 to 100) and the
// frequency of a click.
namespace MagnifierMath {

constexpr int kGrabSize = 101; // spectrum pixels grabbed around the cursor
constexpr int kGrabTop = 20; // rows of the scale strip never grabbed

// The centred square viewport of a width x height widget.
QRect viewport(int iWidth, int iHeight);

// The magnification after one wheel step; never below 1, unchanged for a
// zero delta.
double wheel(double dMagZoom, int iDelta);

// The spectrum rectangle grabbed around the cursor.
QRect grabRect(const QPoint &cursor);

// One scale tick: a line in view coordinates and whether it is long.
struct Tick
{
    QLineF line;
    bool bLong = false;
};
// The 60 ticks for the magnification, the spectrum zoom the scale follows
// and the sample rate, in a width x height view.
QVector<Tick> ticks(double dMagZoom, double dSpectrumZoom, double dSampleRate, int iWidth, int iHeight);
// The two lines of the cross at the view's centre.
QVector<QLineF> cross(int iWidth);

// A click at view column x: the frequency under it, measured from the
// cursor's frequency (the view's centre); on a mirrored spectrum a click
// right of the centre lies lower in frequency.
struct Click
{
    double dFq = 0;
    int iCursorDx = 0; // how far the grab moves, in spectrum pixels
};
Click click(int iX, int iWidth, int iHeight, double dFq, double dMagZoom, double dSpectrumZoom, double dSampleRate,
            bool bMirrored);

} // namespace MagnifierMath

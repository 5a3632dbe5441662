/*
 * Arithmetic for a frequency display: formats hertz as text, maps a click to a digit cell and
 * changes the frequency by that digit's weight.
 */
#include "cathost/vfodigits.h"

#include <cmath>

#include <algorithm>

namespace VfoDigits {

// 14074000 Hz gives "14.074.000"; fractions of a hertz are cut off.
QString lcdText(double dHz)
{
    const qint64 h = qint64(dHz);
    return QStringLiteral("%1.%2.%3")
        .arg((h / 1000000) % 1000)
        .arg((h / 1000) % 1000, 3, 10, QLatin1Char('0'))
        .arg(h % 1000, 3, 10, QLatin1Char('0'));
}

// With width 400, height 60, 16 cells and the small point, the segment is 17, the advance 23 and
// the start 17, so x = 100 falls in cell 3.
int cellAt(int iWidth, int iHeight, int iCells, bool bSmallPoint, int iX)
{
    if (iCells <= 0)
        return -1;
    const int s = bSmallPoint ? 2 : 1;
    const int iSegment = std::min(iWidth * 5 / (iCells * (5 + s) + s), iHeight * 5 / 12);
    const int iAdvance = iSegment * (5 + s) / 5;
    if (iAdvance <= 0)
        return -1;
    const int iStart = (iWidth - iCells * iAdvance + iSegment / 5) / 2;
    if (iX < iStart)
        return -1;
    const int iCell = (iX - iStart) / iAdvance;
    return iCell < iCells ? iCell : -1;
}

int cellWeight(int iCell)
{
    static constexpr int kWeights[kCells] = {0, 12, 11, 10, 0, 9, 8, 7, 0, 6, 5, 4, 0, 3, 2, 1};
    return iCell >= 0 && iCell < kCells ? kWeights[iCell] : 0;
}

bool inRange(double dHz)
{
    return dHz >= 0.0 && dHz < kUpperLimitHz;
}

bool step(double &dHz, double dStepHz)
{
    const double dNew = dHz + dStepHz;
    if (!inRange(dNew))
        return false;
    dHz = dNew;
    return true;
}

// Cell 11 has weight 4, hence a step of 1000 Hz. A result outside the range leaves the frequency
// unchanged.
double tuneCell(double dHz, int iCell, int iDelta)
{
    const int k = cellWeight(iCell);
    if (k == 0)
        return dHz;
    const double dStep = std::pow(10.0, k - 1);
    double d = dHz;
    step(d, iDelta > 0 ? dStep : -dStep);
    return d;
}

} // namespace VfoDigits

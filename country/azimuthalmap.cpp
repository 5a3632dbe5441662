/*
 * Draws the azimuthal map backwards: for each pixel of the target it computes the point on the
 * globe and fetches that point's colour from the world picture, so the disk gets no holes.
 * renderAzimuthalMap builds one AzimuthalMap per centre and asks its source method about every
 * pixel. The night mask is a separate step that changes only the alpha of a picture.
 */
#include "country/azimuthalmap.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979;
constexpr quint32 kBlack = 0xff000000u;
constexpr quint32 kCentre = 0xfffafa00u; // red 250, green 250, blue 0

// acos and asin of values that rounding pushed a hair outside -1 .. 1 give
// the edge value instead of NaN.
double safeAcos(double d)
{
    return std::acos(qBound(-1.0, d, 1.0));
}
double safeAsin(double d)
{
    return std::asin(qBound(-1.0, d, 1.0));
}

// Into 0 .. n - 1 by adding or subtracting n.
int wrapIndex(int i, int n)
{
    while (i < 0)
        i += n;
    while (i >= n)
        i -= n;
    return i;
}
} // namespace

void applyNightMask(quint32 *pPixels, int iWidth, int iHeight, const QByteArray &mask)
{
    if (iWidth <= 0 || iHeight <= 0 || mask.size() != iWidth * iHeight)
        return;
    const char *pMask = mask.constData();
    for (int i = 0; i < iHeight; ++i) {
        // The mask is north-up, the picture south-up.
        const char *pMaskRow = pMask + (iHeight - 1 - i) * iWidth;
        quint32 *pRow = pPixels + i * iWidth;
        for (int k = 0; k < iWidth; ++k) {
            if (pMaskRow[k] == 0)
                pRow[k] = (pRow[k] & 0x00ffffffu) | (191u << 24);
        }
    }
}

AzimuthalMap::AzimuthalMap(int a, double dLat, double dLon, int iSrcWidth, int iSrcHeight)
    : m_a(a), m_dPhi(dLat * kPi / 180.0), m_dLambda0(dLon * kPi / 180.0), m_iW(iSrcWidth), m_iH(iSrcHeight)
{
    // At latitude 0 the cosine would be 1, and along the centre row the sine that source divides
    // by would come close to 0. 0.01 radian, about 0.57°, keeps it away from there.
    if (m_dPhi == 0.0)
        m_dPhi = 0.01;
    m_dK = std::cos(m_dPhi);
}

// The three results may be used only after true; a pixel outside the disk leaves them unset.
bool AzimuthalMap::source(int i, int j, int &iSrcCol, int &iSrcRow, int &iDstRow) const
{
    if (m_a <= 0 || m_iW <= 0 || m_iH <= 0)
        return false;
    const int x = i - m_a;
    const int y = j - m_a;
    // Distance from the centre as a fraction of the radius, where 1 is the opposite point of the
    // globe. With a = 100, 50 pixels out gives 0.5, so c is a quarter turn.
    const double dRho = std::sqrt(double(x) * x + double(y) * y + 0.01) / m_a;
    if (dRho >= 0.99)
        return false;
    const double c = kPi * dRho;
    // The angle is 0 straight down the computed picture and positive to the left. For latitude 50,
    // a = 100 and pixel (100, 150) it is 0, and w = 50° - 90° = -40°, so the colour comes from 40°
    // S; in a source 180 rows high that is row 50.
    const double dTheta = double(std::atan2(float(-x), float(y)));
    const double dB = safeAcos(std::sin(dTheta) * m_dK);
    const double dSB = std::sin(dB);
    double dU = dSB != 0.0 ? safeAcos(std::cos(dTheta) / dSB) : 0.0;
    if (dTheta < 0)
        dU = -dU;
    const double w = safeAcos(std::cos(dU) * m_dK) - c;
    const double v = safeAsin(std::sin(w) * dSB);
    double dA = std::atan(std::tan(w) * std::cos(dB));
    // atan only answers within a quarter turn either way, so beyond that half a turn is added or
    // taken off, depending on the side of the map.
    if (w > kPi / 2)
        dA = dTheta < 0 ? dA - kPi : dA + kPi;
    if (w < -kPi / 2)
        dA = dTheta < 0 ? dA + kPi : dA - kPi;

    const double dHalfW = m_iW / 2.0;
    const double dHalfH = m_iH / 2.0;
    // The longitude sum can pass 180°, hence the wrap: in a source 360 wide, 200° gives column
    // 380, which becomes 20, or 160° W.
    iSrcCol = wrapIndex(int(std::trunc((dA - dU + m_dLambda0) / kPi * dHalfW + (dHalfW + 0.5))), m_iW);
    const bool bNorth = m_dPhi > 0;
    const double dRow = bNorth ? v / kPi * m_iH + (dHalfH + 0.5) : (dHalfH + 0.5) - v / kPi * m_iH;
    iSrcRow = wrapIndex(int(std::trunc(dRow)), m_iH);
    iDstRow = bNorth ? j : 2 * m_a - j;
    return iDstRow >= 0 && iDstRow < 2 * m_a;
}

void renderAzimuthalMap(const quint32 *pSrc, int iSrcWidth, int iSrcHeight, quint32 *pDst, int a, double dLat,
                        double dLon)
{
    if (a <= 0)
        return;
    const int iSide = 2 * a;
    for (int n = 0; n < iSide * iSide; ++n)
        pDst[n] = kBlack;
    // With an empty source size, source refuses every pixel, so pSrc is not read and only the
    // centre is coloured.
    const AzimuthalMap map(a, dLat, dLon, iSrcWidth, iSrcHeight);
    for (int i = 0; i < iSide; ++i) {
        for (int j = 0; j < iSide; ++j) {
            int iCol, iRow, iDst;
            if (map.source(i, j, iCol, iRow, iDst))
                pDst[iDst * iSide + i] = pSrc[iRow * iSrcWidth + iCol];
            if (i == a && j == a)
                pDst[a * iSide + a] = kCentre;
        }
    }
}

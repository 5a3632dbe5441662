#include "country/sunterminator.h"

#include <QVector>

#include <cmath>

namespace {
// The map's own value of pi; it differs from M_PI in the last places only.
constexpr double kPi = 3.14159265358979;
constexpr double kRad = kPi / 180.0;

double hourOf(const QTime &t)
{
    return t.hour() + t.minute() / 60.0 + t.second() / 3600.0;
}

// Into 0 <= deg < 360 by whole turns.
double wrap360(double dDeg)
{
    while (dDeg >= 360.0)
        dDeg -= 360.0;
    while (dDeg < 0.0)
        dDeg += 360.0;
    return dDeg;
}
} // namespace

SunTerminator::SunTerminator(int iWidth, int iHeight, const QDateTime &utc)
    : m_iWidth(qMax(0, iWidth)), m_iHeight(qMax(0, iHeight)), m_moment(utc.toUTC())
{
    computeSun();
    computeMask();
}

SunTerminator::~SunTerminator() = default;

bool SunTerminator::isDay(int iColumn, int iRow) const
{
    if (iColumn < 0 || iRow < 0 || iColumn >= m_iWidth || iRow >= m_iHeight)
        return false;
    return m_mask.at(iRow * m_iWidth + iColumn) != 0;
}

double SunTerminator::modifiedJulianDate(const QDateTime &utc)
{
    const QDateTime t = utc.toUTC();
    int iY = t.date().year();
    int iM = t.date().month();
    const int iD = t.date().day();
    const double dHour = hourOf(t.time());
    if (iM <= 2) {
        iM += 12;
        iY -= 1;
    }
    int iB;
    if (10000 * iY + 100 * iM + iD > 15821004)
        iB = iY / 400 + iY / 4 - iY / 100; // Gregorian
    else
        iB = (iY + 4716) / 4 - 1181; // Julian
    return iD + 365.0 * iY + iB + std::trunc(30.6001 * (iM + 1)) - 679004.0 + dHour / 24.0;
}

void SunTerminator::computeSun()
{
    const double dHour = hourOf(m_moment.time());
    const double dMjd = modifiedJulianDate(m_moment);
    const double dDay = std::trunc(dMjd);

    // Low-precision solar coordinates: mean anomaly and ecliptic longitude.
    const double dT = (dDay - 51544.5) / 36525.0;
    const double dG = wrap360(357.528 + 35999.05 * dT + 0.04107 * dHour) * kRad;
    const double dL = wrap360(280.46 + 36000.772 * dT + 0.04107 * dHour + (1.915 - 0.0048 * dT) * std::sin(dG)
                              + 0.02 * std::sin(2 * dG))
                      * kRad;
    const double dEps = 23.439281 * kRad;
    const double sx = std::cos(dL);
    const double sy = std::cos(dEps) * std::sin(dL);
    const double sz = std::sin(dEps) * std::sin(dL);

    // Greenwich mean sidereal time.
    const double dT0 = (dDay - 51544.5) / 36525.0;
    const double dSec = 24110.54841 + 8640184.812 * dT0 + 0.093104 * dT0 * dT0 - 6.2e-6 * dT0 * dT0 * dT0
                        + (dMjd - dDay) * 86400.0 * 366.2422 / 365.2422;
    const double dGmst = wrap360(dSec / 3600.0 * 15.0) * kRad;

    // Into the Earth-fixed frame: a turn of -GMST about the polar axis.
    m_dSun[0] = sx * std::cos(dGmst) + sy * std::sin(dGmst);
    m_dSun[1] = sy * std::cos(dGmst) - sx * std::sin(dGmst);
    m_dSun[2] = sz;
}

void SunTerminator::computeMask()
{
    if (m_iWidth == 0 || m_iHeight == 0)
        return;
    m_mask = QByteArray(m_iWidth * m_iHeight, '\0');
    char *pMask = m_mask.data();
    const auto dayAt = [this](double dLatDeg, double dLonDeg) -> char {
        const double dPhi = dLatDeg * kRad;
        const double dLambda = dLonDeg * kRad;
        const double dCosPhi = std::cos(dPhi);
        const double dDot = dCosPhi * std::cos(dLambda) * m_dSun[0] + dCosPhi * std::sin(dLambda) * m_dSun[1]
                            + std::sin(dPhi) * m_dSun[2];
        return dDot >= 0.0 ? 1 : 0;
    };
    // Sampled more densely than the grid; where several samples fall into a
    // cell the last one wins.
    const double dLatStep = 180.0 / (m_iHeight + 100);
    const double dLonStep = 360.0 / (m_iWidth + 100);
    const int iHalfW = m_iWidth / 2;
    const int iHalfH = m_iHeight / 2;
    QVector<bool> rowHit(m_iHeight, false);
    QVector<bool> colHit(m_iWidth, false);
    // Every row samples the same longitudes: their cells and their
    // cosine and sine once, not again per row.
    struct SLonSample
    {
        int iCol;
        double dCos; // cos(lambda)
        double dSin; // sin(lambda)
    };
    QVector<SLonSample> lons;
    lons.reserve(m_iWidth + 101);
    for (double dLon = -180.0; dLon < 180.0; dLon += dLonStep) {
        double dWrapped = dLon;
        while (dWrapped >= 180.0)
            dWrapped -= 360.0;
        while (dWrapped < -180.0)
            dWrapped += 360.0;
        const int iCol = qBound(0, int(std::trunc(dWrapped * m_iWidth / 360.0 + iHalfW)), m_iWidth - 1);
        colHit[iCol] = true;
        const double dLambda = dLon * kRad;
        lons.append({iCol, std::cos(dLambda), std::sin(dLambda)});
    }
    for (double dLat = -90.0; dLat < 90.0; dLat += dLatStep) {
        const double dPhi = dLat * kRad;
        const double dCosPhi = std::cos(dPhi);
        const double dSinPhiZ = std::sin(dPhi) * m_dSun[2];
        const int iRow = qBound(0, int(std::trunc(iHalfH - dLat * m_iHeight / 180.0)), m_iHeight - 1);
        rowHit[iRow] = true;
        char *pRow = pMask + iRow * m_iWidth;
        for (const SLonSample &lon : qAsConst(lons)) {
            // Multiplied in the order of the dot product's terms.
            const double dDot = dCosPhi * lon.dCos * m_dSun[0] + dCosPhi * lon.dSin * m_dSun[1] + dSinPhiZ;
            pRow[lon.iCol] = dDot >= 0.0 ? 1 : 0;
        }
    }
    // With an odd width the samples never reach the last column (its cells
    // begin east of the last sample); such cells, and any other cell no
    // sample fell into, take the value at their own centre rather than stay
    // night whatever the sun does.
    for (int r = 0; r < m_iHeight; ++r) {
        const double dLat = (iHalfH - r - 0.5) * 180.0 / m_iHeight;
        for (int c = 0; c < m_iWidth; ++c) {
            if (!rowHit.at(r) || !colHit.at(c))
                pMask[r * m_iWidth + c] = dayAt(dLat, (c + 0.5 - iHalfW) * 360.0 / m_iWidth);
        }
    }
}

/*
 * Searches the map's dots by store id or by drawn pixel, with linear scans that leave the dots
 * unchanged.
 */
#include "country/worlddotarray.h"

CWorldDotArray::CWorldDotArray(QObject *parent) : QObject(parent) {}

int CWorldDotArray::indexOfId(int iIdData) const
{
    for (int i = 0; i < m_dots.size(); ++i) {
        if (m_dots.at(i).m_iIdData == iIdData)
            return i;
    }
    return -1;
}

int CWorldDotArray::nearest(double x, double y, double *pSquaredDistance) const
{
    int iBest = -1;
    double dBest = 0;
    for (int i = 0; i < m_dots.size(); ++i) {
        const double dx = m_dots.at(i).m_dPixelX - x;
        const double dy = m_dots.at(i).m_dPixelY - y;
        const double d = dx * dx + dy * dy;
        // The iBest < 0 test admits the first dot at whatever distance; without it no distance
        // could be below the starting 0.
        if (iBest < 0 || d < dBest) {
            iBest = i;
            dBest = d;
        }
    }
    if (pSquaredDistance)
        *pSquaredDistance = dBest;
    return iBest;
}

#pragma once

#include <QByteArray>
#include <QtGlobal>

// The pixel work of the world map, on plain 32-bit ARGB buffers (rows
// without padding), so that it runs and is measured without a window.
//
// The world picture is equirectangular and stored south-up: row 0 is
// latitude 90° S, the last row 90° N; column 0 is longitude 180° W.

// Every pixel of the world picture whose cell of a north-up night mask of
// the same size is 0 keeps its colour and becomes 75 % opaque (alpha 191).
// A mask of another size changes nothing.
void applyNightMask(quint32 *pPixels, int iWidth, int iHeight, const QByteArray &mask);

// Where picture pixel (i, j) of an azimuthal equidistant map of radius a
// (picture side 2a) centred on (lat, lon) degrees takes its colour from:
// the source column and row of the world picture and the destination row
// (the map of a centre on or south of the equator is computed mirrored and
// flipped back). False for pixels that stay black (at radius 0.99a or more).
// A centre latitude of exactly 0 is taken as 0.01 radian north.
struct AzimuthalMap
{
    AzimuthalMap(int a, double dLat, double dLon, int iSrcWidth, int iSrcHeight);
    bool source(int i, int j, int &iSrcCol, int &iSrcRow, int &iDstRow) const;

    int m_a;
    double m_dPhi;
    double m_dLambda0;
    double m_dK;
    int m_iW;
    int m_iH;
};

// The whole map: pDst (2a x 2a) is filled with opaque black, then every
// pixel inside the disk is copied from pSrc, and the centre pixel is set
// to opaque yellow (250, 250, 0).
void renderAzimuthalMap(const quint32 *pSrc, int iSrcWidth, int iSrcHeight, quint32 *pDst, int a, double dLat,
                        double dLon);

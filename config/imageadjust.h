#pragma once

#include <QImage>

// The image editor's pixel operations on 32-bit ARGB pictures (bytes blue,
// green, red, alpha in memory). Each changes the three colour bytes and
// never alpha; an empty picture stays as it is. No window needed.
namespace ImageAdjust {
// Grey y = (11 R + 16 G + 5 B) >> 5 into all three colour bytes.
void makeGray(QImage &image);
// Each colour byte plus iBrightness, clamped to 0..255 (the value itself is
// not clamped first).
void adjustBrightness(QImage &image, int iBrightness);
// iContrast clamped to -255..255 spreads (above 0) or pulls together (below
// 0) each colour byte around the mean of its channel; 0 changes nothing.
void adjustContrast(QImage &image, int iContrast);
// Through a 256-entry table 255 (v / 255)^(1 / gamma) + 0.5; a gamma of 0 or
// below is taken as 0.01; 1.00 changes nothing.
void adjustGamma(QImage &image, double dGamma);
// The editor's whole pass: a copy of the source, grey when asked, then
// brightness, contrast and gamma.
QImage adjusted(const QImage &source, bool bGray, int iBrightness, int iContrast, double dGamma);
// The picture turned by dDegrees (positive: clockwise on screen), smooth,
// the result the bounding box of the turned picture.
QImage rotated(const QImage &image, double dDegrees);
} // namespace ImageAdjust

#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

// The pixel and frequency arithmetic of the spectrum's overlays: the range
// of spots the visible columns show, where a marker's tag is anchored and
// which row it takes, the next free bookmark letter and the geometry of a
// receive window's pins. Plain numbers, no widgets, so the window only
// paints what these give.
namespace SpectrumMarkers {

// What the spectrum's drawing state is at one paint.
struct View
{
    double dBaseFq = 0; // Hz at the scale origin
    int iWidth = 0; // widget width in pixels
    double dOffset = 0; // horizontal scroll in pixels
    double dSampleRate = 11025;
    double dZoom = 1; // drawn pixels per FFT bin
    bool bMirrored = false;

    // Pixels per Hz: 8192 / rate x zoom.
    double pixelsPerHz() const;
};

// The spot range in kHz the visible columns cover (dial plus or minus the
// widget's width in Hz). Invalid when lo <= 0, hi <= 0 or lo > hi: then
// no refresh may touch the markers.
struct SpotRange
{
    double dLowKHz = 0;
    double dHighKHz = 0;
    bool isValid() const { return dLowKHz > 0 && dHighKHz > 0 && dLowKHz <= dHighKHz; }
};
SpotRange spotRange(const View &view);

// The anchor column of a marker drawn at dFq: the distance from the base
// (signed for a moving marker on the unmirrored view, else its magnitude)
// in pixels, scrolled and mirrored like the image; truncated toward zero.
int tagAnchor(const View &view, double dFq, bool bMoving);

// The first letter A to Z that no marker label uses (labels trimmed, single
// letters only); empty when all 26 are taken.
QString nextBookmarkLabel(const QStringList &labels);

// The rows of tags at the bottom edge: six rows, each remembering the right
// end of its last tag. place() moves the rectangle up row by row until it
// fits (a cluster spot's row is taller), row 5 taking the tag even when it
// overlaps, records its right end and returns the row.
class TagRows
{
public:
    static constexpr int kRows = 6;
    TagRows();
    int place(QRectF &rect, double dLabelHeight, bool bCluster);

private:
    QVector<int> m_aRight;
};

// The pin geometry of one receive window: receive and transmit columns and
// the band edges, scrolled and mirrored like the image.
struct Pins
{
    double dRx = 0; // receive column
    double dTx = 0; // transmit column
    double dHalf = 0; // half the bandwidth in pixels
    double left() const { return dRx - dHalf; }
    double right() const { return dRx + dHalf; }
};
Pins pins(const View &view, double dRx, double dTx, double dBandwidth, double dCentreOffset);

} // namespace SpectrumMarkers

/*
 * Converts frequencies to widget columns for the overlays and stacks marker tags in rows. The free
 * functions depend only on their arguments, with View as the common drawing state. TagRows alone
 * keeps state, the right end of each row, so earlier tags decide where later ones go.
 */
#include "spectrum/spectrummarkers.h"

#include "spectrum/spectrumline.h"

#include <cmath>

namespace SpectrumMarkers {

namespace {

constexpr int kFreeRow = -9999;

} // namespace

double View::pixelsPerHz() const
{
    return SpectrumLine::kSamples / dSampleRate * dZoom;
}

SpotRange spotRange(const View &view)
{
    const double b = view.dBaseFq / 1000;
    // One bin is 11025 / 8192 = 1.346 Hz at the default rate, so 1024 columns at zoom 1 and offset
    // 0 span 1.378 kHz.
    const double c = (view.iWidth + view.dOffset) * (view.dSampleRate / SpectrumLine::kSamples) / view.dZoom / 1000;
    SpotRange range;
    if (view.bMirrored) {
        range.dLowKHz = b - c;
        range.dHighKHz = b;
    } else {
        range.dLowKHz = b;
        range.dHighKHz = b + c;
    }
    return range;
}

int tagAnchor(const View &view, double dFq, bool bMoving)
{
    const double dDelta = dFq - view.dBaseFq;
    const double a = bMoving && !view.bMirrored ? dDelta : std::fabs(dDelta);
    const double p = view.pixelsPerHz() * a;
    return int(view.bMirrored ? view.iWidth - p - view.dOffset : p - view.dOffset);
}

QString nextBookmarkLabel(const QStringList &labels)
{
    QString stLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (const QString &stLabel : labels) {
        const QString st = stLabel.trimmed();
        if (st.size() != 1)
            continue;
        const int i = stLetters.indexOf(st);
        // A taken letter is struck out in place, which keeps the other positions valid: labels A
        // and C leave B as the first free one.
        if (i >= 0)
            stLetters[i] = QLatin1Char('-');
    }
    for (const QChar c : qAsConst(stLetters)) {
        if (c != QLatin1Char('-'))
            return QString(c);
    }
    return QString();
}

TagRows::TagRows() : m_aRight(1, kFreeRow) {}

int TagRows::place(QRectF &rect, double dLabelHeight, bool bCluster)
{
    for (int i = 0;; ++i) {
        if (i >= m_aRight.size())
            m_aRight.append(kFreeRow);
        // Only a row's right end is known, so the test suits tags that arrive from left to right.
        // Row 5 ends the loop whatever it holds.
        if (m_aRight.at(i) < rect.left() || i >= kRows - 1) {
            m_aRight[i] = int(std::lround(rect.right() + 1));
            return i;
        }
        rect.translate(0, -(dLabelHeight + 4 + (bCluster ? 10 : 7)));
    }
}

Pins pins(const View &view, double dRx, double dTx, double dBandwidth, double dCentreOffset)
{
    const double k = SpectrumLine::kSamples / view.dSampleRate;
    Pins p;
    p.dHalf = k * dBandwidth / 2 * view.dZoom;
    p.dRx = k * (dRx + dCentreOffset) * view.dZoom;
    p.dTx = k * (dTx + dCentreOffset) * view.dZoom;
    if (view.bMirrored) {
        // Mirroring comes before the scroll is taken off, the same order as in tagAnchor, so pins
        // and tags stay aligned.
        p.dRx = view.iWidth - p.dRx;
        p.dTx = view.iWidth - p.dTx;
    }
    p.dRx -= view.dOffset;
    p.dTx -= view.dOffset;
    return p;
}

} // namespace SpectrumMarkers

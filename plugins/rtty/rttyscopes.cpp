/*
 * Turns rows of samples into pixel polylines and paints them, either as a set of overlaid traces
 * or as one spectrum line. The scaling happens when data arrives, in addTrace and updateCurve,
 * with the widget's size at that moment. The paint events only draw the stored points, and a
 * repaint has to be asked for from outside.
 */
#include "plugins/rtty/rttyscopes.h"

#include <QPainter>

#include <algorithm>

namespace {

void setUpScope(QWidget *pScope)
{
    pScope->setBackgroundRole(QPalette::Base);
    pScope->setAutoFillBackground(true);
    pScope->setMinimumHeight(50);
    pScope->setMinimumWidth(150);
    pScope->resize(150, 50);
}

// Writes point i of a curve, building it anew when its length differs.
void setPoint(QPolygon &curve, int n, int i, int x, int y)
{
    if (curve.size() != n)
        curve.resize(n);
    curve[i] = QPoint(x, y);
}

} // namespace

RTTY_Scope::RTTY_Scope(QWidget *parent) : QWidget(parent)
{
    setUpScope(this);
}

void RTTY_Scope::addTrace(const float *values)
{
    const int n = m_nLength;
    if (!values || n <= 0)
        return;
    const auto range = std::minmax_element(values, values + n);
    m_fMin = *range.first;
    m_fMax = *range.second;
    m_fRange = m_fMax - m_fMin;
    const int h = height();
    // A flat trace leaves the scale alone instead of dividing by zero. At a height of 50 the
    // maximum otherwise lands on y = 4 and the minimum on y = 48.
    if (m_fRange > 0.0f)
        m_fScaleY = float(h - 6) / m_fRange;
    m_fScaleX = float(width()) / float(n);
    QPolygon &trace = m_aTraces[m_iNextTrace];
    for (int i = 0; i < n; ++i) {
        const int x = int(float(i) * m_fScaleX + 0.5f);
        // Index n - 1 - i turns the newest-first input round, so time runs from left to right.
        const int y = h - int((values[n - 1 - i] - m_fMin) * m_fScaleY + 0.5f) - 2;
        setPoint(trace, n, i, x, y);
    }
    m_iNextTrace = (m_iNextTrace + 1) % kTraces;
}

void RTTY_Scope::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(m_colorTrace, 1, Qt::SolidLine));
    for (const QPolygon &trace : m_aTraces) {
        if (!trace.isEmpty())
            painter.drawPolyline(trace);
    }
}

RTTY_SpectrumScope::RTTY_SpectrumScope(QWidget *parent) : QWidget(parent)
{
    setUpScope(this);
}

void RTTY_SpectrumScope::updateCurve()
{
    const int n = m_nSize;
    if (!m_pSpectrum || n <= 0)
        return;
    const auto range = std::minmax_element(m_pSpectrum, m_pSpectrum + n);
    m_fMin = *range.first;
    m_fMax = *range.second;
    m_fRange = m_fMax - m_fMin;
    // Each update moves the limits a fifth of the way: from 0 towards a steady -100 they go to
    // -20, then -36.
    m_fSmoothMin = 0.2f * m_fMin + 0.8f * m_fSmoothMin;
    m_fSmoothMax = 0.2f * m_fMax + 0.8f * m_fSmoothMax;
    m_fSmoothRange = m_fSmoothMax - m_fSmoothMin;
    const int h = height();
    // At a height of 50, a smoothed range of 20 gives 47 / 25 = 1.88 pixels per dB.
    m_fScaleY = float(h - 3) / std::max(25.0f, m_fSmoothRange);
    m_fScaleX = float(width()) / float(n);
    for (int i = 0; i < n; ++i) {
        const int x = int(float(i) * m_fScaleX + 0.5f);
        const int y = h - int((m_pSpectrum[i] - m_fSmoothMin) * m_fScaleY + 0.5f) - 1;
        setPoint(m_curve, n, i, x, y);
    }
}

void RTTY_SpectrumScope::paintEvent(QPaintEvent *)
{
    if (m_curve.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 255, 112));
    painter.drawPolyline(m_curve);
}

/*
 * Two widgets turn PSK receive results into pixel geometry ahead of painting, so the paint
 * handlers only draw stored shapes. The scatter widget keeps a ring of one-pixel rectangles, and
 * each new point overwrites the slot at the write index. The spectrum widget borrows a float array
 * and converts it to a polyline when recompute runs, so the array set by setData must still be
 * valid then. Neither adding a point nor recomputing asks for a repaint; a colour change does.
 */
#include "plugins/psk/pskscopes.h"

#include <QPainter>

#include <algorithm>

ScatterPlot::ScatterPlot(QWidget *pParent) : QWidget(pParent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_aPoints.resize(200);
    takeSize();
    resetPoints();
    setMinimumHeight(100);
    setMinimumWidth(100);
    takeSize();
    resetPoints();
}

void ScatterPlot::takeSize()
{
    m_iCentreX = width() / 2;
    m_iCentreY = height() / 2;
    m_fHalfWidth = float(width()) * 0.5f;
    m_fHalfHeight = float(height()) * 0.5f;
}

void ScatterPlot::setPointCount(int n)
{
    if (n <= 0 || n == m_aPoints.size())
        return;
    m_aPoints = QVector<QRect>(n);
    // Shrinking the ring could leave the write index past its end; index 150 with n = 100 becomes
    // 50.
    m_iWriteIndex %= n;
    resetPoints();
}

void ScatterPlot::resetPoints()
{
    for (QRect &r : m_aPoints)
        r = QRect(m_iCentreX, m_iCentreY, 1, 1);
}

void ScatterPlot::addPoint(float x, float y)
{
    if (m_aPoints.isEmpty())
        return;
    // At a width of 100, x = 0.5 gives int(25.5) + 50 = pixel 75.
    m_aPoints[m_iWriteIndex] =
        QRect(int(m_fHalfWidth * x + 0.5f) + m_iCentreX, int(m_fHalfHeight * y + 0.5f) + m_iCentreY, 1, 1);
    m_iWriteIndex = (m_iWriteIndex + 1) % m_aPoints.size();
}

void ScatterPlot::setColor(const QColor &color)
{
    if (color == m_Color)
        return;
    m_Color = color;
    update();
}

void ScatterPlot::resizeEvent(QResizeEvent *)
{
    takeSize();
}

void ScatterPlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_FrameColor);
    // drawRect with a one-pixel pen reaches one pixel beyond the given size, so the right and
    // bottom edges are pulled in to stay visible.
    p.drawRect(p.viewport().adjusted(0, 0, -1, -1));
    p.setPen(m_Color);
    p.drawRects(m_aPoints.constData(), m_aPoints.size());
}

SpectrumScope::SpectrumScope(QWidget *pParent) : QWidget(pParent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumHeight(50);
    setMinimumWidth(150);
}

void SpectrumScope::recompute()
{
    if (!m_pData || m_iCount <= 0)
        return;
    const auto range = std::minmax_element(m_pData, m_pData + m_iCount);
    m_fMin = *range.first;
    m_fMax = *range.second;
    m_fRange = m_fMax - m_fMin;
    // Each call moves the limits a fifth of the way to the new extremes: from 0, a minimum of -60
    // gives -12 first.
    m_fLow = 0.8f * m_fLow + 0.2f * m_fMin;
    m_fHigh = 0.2f * m_fMax + 0.8f * m_fHigh;
    m_fSpan = m_fHigh - m_fLow;
    m_fScaleY = float(height() - 3) / std::max(35.0f, m_fSpan);
    m_fScaleX = float(width()) / float(m_iCount);
    if (m_Polyline.size() != m_iCount)
        m_Polyline = QVector<QPoint>(m_iCount);
    for (int i = 0; i < m_iCount; ++i)
        m_Polyline[i] =
            QPoint(int(float(i) * m_fScaleX + 0.5f), (height() - 1) - int((m_pData[i] - m_fLow) * m_fScaleY + 0.5f));
}

void SpectrumScope::paintEvent(QPaintEvent *)
{
    if (m_Polyline.isEmpty())
        return;
    QPainter p(this);
    p.setPen(QColor(0, 0, 255, 112));
    p.drawPolyline(m_Polyline.constData(), m_Polyline.size());
}

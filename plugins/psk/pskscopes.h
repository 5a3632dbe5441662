#pragma once

// The two small scopes the PSK mode floats over its receive window: the
// phase scatter of the last decided symbols and the baseband spectrum
// around the receive frequency. GUI thread only; the mode object hands them
// what the receive path left behind.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QVector>
#include <QWidget>

class ScatterPlot : public QWidget
{
    Q_OBJECT
public:
    explicit ScatterPlot(QWidget *pParent = nullptr);

    // A new ring of n points (n > 0 and not the current length), all at the
    // centre.
    void setPointCount(int n);
    void resetPoints();
    // A point in units of half the widget (x right, y down from the centre).
    void addPoint(float x, float y);
    void setColor(const QColor &color);

    int pointCount() const { return m_aPoints.size(); }
    const QVector<QRect> &points() const { return m_aPoints; }
    QColor color() const { return m_Color; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void takeSize();

    int m_iWriteIndex = 0;
    int m_iCentreX = 0;
    int m_iCentreY = 0;
    float m_fHalfWidth = 0.0f;
    float m_fHalfHeight = 0.0f;
    QVector<QRect> m_aPoints;
    QColor m_Color {Qt::red};
    QColor m_FrameColor {128, 128, 128, 128};
};

class SpectrumScope : public QWidget
{
    Q_OBJECT
public:
    explicit SpectrumScope(QWidget *pParent = nullptr);

    // The values (dB) the next recompute draws; not owned.
    void setData(const float *pData, int iCount)
    {
        m_pData = pData;
        m_iCount = iCount;
    }
    // The curve from the data, on a vertical range that follows the data
    // slowly and never spans less than 35 dB.
    void recompute();

    const QVector<QPoint> &polyline() const { return m_Polyline; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const float *m_pData = nullptr;
    int m_iCount = 0;
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    float m_fRange = 0.0f;
    float m_fLow = 0.0f;
    float m_fHigh = 0.0f;
    float m_fSpan = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    QVector<QPoint> m_Polyline;
};

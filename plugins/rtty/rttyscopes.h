#pragma once

#include <QColor>
#include <QPolygon>
#include <QWidget>

// The eye diagram laid over the receive window: the last 40 traces of the
// decoder's slicer input over one character, each scaled to its own range
// and drawn with a translucent pen, so overlapping traces build the eye.
//
// Threading: GUI thread only. The mode collects the traces on the receive
// path and hands them over on its timer.
class RTTY_Scope : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTraces = 40;

    explicit RTTY_Scope(QWidget *parent = nullptr);

    // One trace of m_nLength values, newest sample first; null or a length
    // of 0 or below does nothing.
    void addTrace(const float *values);

    int m_nLength = 100;
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    float m_fRange = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    QColor m_colorTrace {Qt::red};
    QPolygon m_aTraces[kTraces];
    int m_iNextTrace = 0;

protected:
    void paintEvent(QPaintEvent *pEvent) override;
};

// A line graph of the mode's spectrum of the receive baseband, with a
// vertical scale that follows the spectrum's range slowly and never spans
// less than 25 dB.
//
// Threading: GUI thread only; the linked values are the mode's GUI copy.
class RTTY_SpectrumScope : public QWidget
{
    Q_OBJECT
public:
    explicit RTTY_SpectrumScope(QWidget *parent = nullptr);

    // Recomputes the curve from the linked spectrum (nothing without one).
    void updateCurve();

    const float *m_pSpectrum = nullptr; // dB values, not owned
    int m_nSize = 0;
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    float m_fRange = 0.0f;
    float m_fSmoothMin = 0.0f;
    float m_fSmoothMax = 0.0f;
    float m_fSmoothRange = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    QPolygon m_curve;

protected:
    void paintEvent(QPaintEvent *pEvent) override;
};

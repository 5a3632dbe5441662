#pragma once

#include <QGLWidget>
#include <QPixmap>
#include <QPoint>
#include <QString>

// A small OpenGL window with an enlarged view of the spectrum window around
// the pointer: the grabbed 101 x 101 pixels as a texture, a green frequency
// scale, a cross at the centre and the frequency under the pointer. A
// click tunes to the frequency under it; the wheel changes the
// magnification. The spectrum window (its parent) feeds it the pointer and
// forgets it when it closes.
//
// Threading: GUI thread only; every GL call runs with this widget's context
// current.
class MagnifierWidget : public QGLWidget
{
    Q_OBJECT
public:
    MagnifierWidget(QWidget *parent, double dSampleRate, double dSpectrumZoom);
    ~MagnifierWidget() override;

    // The zoom the spectrum windows set last; the scale follows it.
    static void setLastSpectrumZoom(double dZoom);
    static double lastSpectrumZoom();

    // The click conversion follows the spectrum's zoom and its mirroring.
    void setSpectrumZoom(double dZoom) { m_dSpectrumZoom = dZoom; }
    void setSampleRate(double dRate) { m_dSampleRate = dRate; }
    void setMirrored(bool bMirrored) { m_bMirrored = bMirrored; }

    double magZoom() const { return m_dMagZoom; }
    QPoint cursor() const { return m_ptCursor; }
    double frequency() const { return m_dFq; }
    QString frequencyText() const { return m_stFq; }
    const QPixmap &grabbed() const { return m_pixGrab; }

signals:
    void signalClosed();
    void signalFqChanged(double fq);

public slots:
    // The pointer moved in the spectrum to cursor over frequency fq; a
    // negative x keeps the last position and text and only regrabs.
    void slotFqChanged(QPoint cursor, double fq);

protected slots:
    void paintEvent(QPaintEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;

protected:
    void initializeGL() override;
    void resizeGL(int iWidth, int iHeight) override;

private:
    void setUpView(int iWidth, int iHeight);
    void makeScaleList();
    void grab();

    QString m_stFq;
    unsigned m_uiTexture = 0;
    QPixmap m_pixGrab;
    double m_dMagZoom = 1.0;
    QPoint m_ptCursor;
    QPoint m_ptSize;
    int m_iScaleList = -1;
    double m_dSampleRate = 11025;
    double m_dSpectrumZoom = 0.25;
    double m_dFq = 0;
    bool m_bMirrored = false;
};

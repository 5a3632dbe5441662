/*
 * Shows an enlarged snapshot of the parent widget with a scale drawn over it. slotFqChanged()
 * stores the pointer, grabs the pixels into a texture and asks for a paint; paintEvent() draws
 * that texture and then a display list with the scale and the cross. The list holds numbers fixed
 * when it was compiled, so a new size, magnification or spectrum zoom has to rebuild it. The scale
 * takes its zoom from a value shared by all magnifiers, the click conversion from the widget's own
 * member.
 */
#include "spectrum/magnifierwidget.h"

#include "spectrum/magnifiermath.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// The zoom the spectrum windows set last, and the one the scale was built
// for.
double s_dLastZoom = 0.25;
// Differs from the starting value above, so a first paint at that zoom builds the scale.
double s_dScaleZoom = 0;

constexpr float kDepth = -0.4f;

} // namespace

void MagnifierWidget::setLastSpectrumZoom(double dZoom)
{
    s_dLastZoom = dZoom;
}

double MagnifierWidget::lastSpectrumZoom()
{
    return s_dLastZoom;
}

// Qt::Window gives the widget a window of its own while parentWidget() stays the spectrum that
// grab() takes its picture from.
MagnifierWidget::MagnifierWidget(QWidget *parent, double dSampleRate, double dSpectrumZoom)
    : QGLWidget(QGLFormat(QGL::SampleBuffers), parent, nullptr, Qt::Window), m_dSampleRate(dSampleRate),
      m_dSpectrumZoom(dSpectrumZoom)
{
    setObjectName(QStringLiteral("MagnifierWidget"));
    setAutoFillBackground(false);
    setWindowTitle(tr("Magnifier"));
    resize(100, 100);
}

// Texture and list belong to the GL context, which has to be current to free them.
MagnifierWidget::~MagnifierWidget()
{
    makeCurrent();
    if (m_uiTexture)
        deleteTexture(m_uiTexture);
    if (m_iScaleList != -1)
        glDeleteLists(GLuint(m_iScaleList), 1);
}

void MagnifierWidget::initializeGL()
{
    glEnable(GL_MULTISAMPLE);
}

// Leaves the modelview matrix selected, which paintEvent() relies on for its glLoadIdentity() and
// rotation.
void MagnifierWidget::setUpView(int iWidth, int iHeight)
{
    const QRect view = MagnifierMath::viewport(iWidth, iHeight);
    glViewport(view.x(), view.y(), view.width(), view.height());
    m_ptSize = QPoint(iWidth, iHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -100, 100, -100, 100);
    glMatrixMode(GL_MODELVIEW);
}

void MagnifierWidget::resizeGL(int iWidth, int iHeight)
{
    setUpView(iWidth, iHeight);
    makeScaleList();
}

void MagnifierWidget::makeScaleList()
{
    // wheelEvent() comes here outside a paint, when another context may be current.
    makeCurrent();
    if (m_iScaleList != -1)
        glDeleteLists(GLuint(m_iScaleList), 1);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_LINES);
    glColor3ub(0, 255, 0);
    const auto ticks = MagnifierMath::ticks(m_dMagZoom, s_dLastZoom, m_dSampleRate, width(), height());
    for (const MagnifierMath::Tick &tick : ticks) {
        glVertex3f(float(tick.line.x1()), float(tick.line.y1()), kDepth);
        glVertex3f(float(tick.line.x2()), float(tick.line.y2()), kDepth);
    }
    for (const QLineF &line : MagnifierMath::cross(width())) {
        glVertex3f(float(line.x1()), float(line.y1()), kDepth);
        glVertex3f(float(line.x2()), float(line.y2()), kDepth);
    }
    glEnd();
    glEndList();
    m_iScaleList = int(list);
}

void MagnifierWidget::grab()
{
    makeCurrent();
    // Freed before the new grab, so that repeated grabs do not pile up textures; without a new one
    // the id stays 0 and paintEvent() leaves the picture out.
    if (m_uiTexture) {
        deleteTexture(m_uiTexture);
        m_uiTexture = 0;
    }
    if (QWidget *pSpectrum = parentWidget())
        m_pixGrab = pSpectrum->grab(MagnifierMath::grabRect(m_ptCursor));
    if (!m_pixGrab.isNull())
        m_uiTexture = bindTexture(m_pixGrab, GL_TEXTURE_2D, GL_RGBA);
    update();
}

void MagnifierWidget::slotFqChanged(QPoint cursor, double fq)
{
    if (cursor.x() >= 0) {
        m_dFq = fq;
        m_ptCursor = cursor;
        m_stFq = QStringLiteral("%1").arg(fq, 0, 'f', 2);
    }
    grab();
}

// Replaces QGLWidget's own handler, so making the context current and swapping the buffers is done
// here.
void MagnifierWidget::paintEvent(QPaintEvent *)
{
    if (s_dLastZoom != s_dScaleZoom) {
        s_dScaleZoom = s_dLastZoom;
        makeScaleList();
    }
    makeCurrent();
    glPushMatrix();
    glClearColor(1, 1, 1, 1);
    // Without a depth test the later drawing wins: picture, then scale, then text.
    glDisable(GL_DEPTH_TEST);
    // The quad runs counter-clockwise and the half turn about x shows its back; culling the front
    // faces therefore keeps it.
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    // Unlit: a light would tint the picture and the green scale.
    glEnable(GL_MULTISAMPLE);
    setUpView(width(), height());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(180, 1, 0, 0);

    // At magnification 1 the quad just fills the view's 200 units; at 2 it spans 400 and the view
    // shows the middle half.
    if (m_uiTexture) {
        // The texture's rows run bottom-up; with the view turned about the
        // x axis the grabbed picture stands upright and unmirrored.
        const float m = float(100 * m_dMagZoom);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_uiTexture);
        glColor3ub(255, 255, 255);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex3f(-m, -m, 0);
        glTexCoord2f(1, 1);
        glVertex3f(m, -m, 0);
        glTexCoord2f(1, 0);
        glVertex3f(m, m, 0);
        glTexCoord2f(0, 0);
        glVertex3f(-m, m, 0);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    if (m_iScaleList == -1)
        makeScaleList();
    // The one-pixel scale lines are drawn aliased: multisampled, a
    // software renderer drops or blends some of them.
    glDisable(GL_MULTISAMPLE);
    glCallList(GLuint(m_iScaleList));
    glEnable(GL_MULTISAMPLE);
    glColor3ub(255, 255, 255);
    renderText(width() / 2 - 20, height() / 2 + 10, m_stFq);
    glDisable(GL_CULL_FACE);
    glPopMatrix();
    swapBuffers();
}

void MagnifierWidget::wheelEvent(QWheelEvent *pEvent)
{
    // A purely horizontal wheel movement gives 0 here.
    const int iDelta = pEvent->angleDelta().y();
    if (iDelta == 0)
        return;
    m_dMagZoom = MagnifierMath::wheel(m_dMagZoom, iDelta);
    update();
    // update() only queues the paint, so the list is new by the time it is drawn.
    makeScaleList();
}

void MagnifierWidget::mousePressEvent(QMouseEvent *pEvent)
{
    const MagnifierMath::Click click = MagnifierMath::click(pEvent->x(), width(), height(), m_dFq, m_dMagZoom,
                                                            m_dSpectrumZoom, m_dSampleRate, m_bMirrored);
    emit signalFqChanged(click.dFq);
    slotFqChanged(QPoint(m_ptCursor.x() + click.iCursorDx, m_ptCursor.y()), click.dFq);
    // When the shifted x is negative slotFqChanged() keeps the old text; the clicked frequency is
    // shown all the same.
    m_stFq = QStringLiteral("%1").arg(click.dFq, 0, 'f', 2);
}

void MagnifierWidget::mouseMoveEvent(QMouseEvent *) {}

void MagnifierWidget::mouseReleaseEvent(QMouseEvent *) {}

void MagnifierWidget::closeEvent(QCloseEvent *pEvent)
{
    emit signalClosed();
    pEvent->accept();
}

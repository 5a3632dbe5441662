/*
 * Picks the viewport once at construction, then feeds the scene for the rest of the view's life. A
 * trial context on an offscreen surface decides whether OpenGL is used. After that the hub's call
 * changes run through lookupDxcc into an EarthMarker, which goes to the scene. Resizes and exports
 * are handed to the scene as well, and they find it through scene(), which is null until the
 * constructor has called setScene.
 */
#include "country/earthview.h"

#include "app/hub/managerslotsignal.h"
#include "country/earthscene.h"
#include "country/resolver.h"
#include "platform/openglwarmup.h"

#include <QCloseEvent>
#include <QGLWidget>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QResizeEvent>
#include <QtDebug>

// Q_INIT_RESOURCE must stand outside any namespace.
void initEarthMapResources()
{
    Q_INIT_RESOURCE(earthmap);
}

namespace {
// Read when a view is constructed, so a change leaves existing views with the viewport they have.
bool s_bSoftwareGlAllowed = false;

// Platforms without a display give no OpenGL context worth asking for. A
// renderer that draws in software (Mesa's llvmpipe, softpipe, swrast on a
// machine without a graphics driver, or a virtual display) compiles its
// shaders at the first frame and draws the map slower than the plain
// viewport does: there the map takes the plain one.
bool openGlAvailable(QString *pstRenderer)
{
    const QString stPlatform = QGuiApplication::platformName();
    if (stPlatform == QLatin1String("offscreen") || stPlatform == QLatin1String("minimal"))
        return false;
    waitForOpenGlDriverWarmUp();
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got after create(), since makeCurrent needs
    // the two to be compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return false;
    // glGetString needs the context to be current and may return null. The text is copied into the
    // QString before doneCurrent.
    const auto *pRenderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    *pstRenderer = QString::fromLatin1(pRenderer ? pRenderer : "");
    context.doneCurrent();
    // Tested only after makeCurrent has succeeded: the permission waives the renderer names below,
    // not the need for a working context.
    if (s_bSoftwareGlAllowed)
        return true;
    for (const char *pszSoftware : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (pstRenderer->contains(QLatin1String(pszSoftware), Qt::CaseInsensitive))
            return false;
    return true;
}
} // namespace

void EarthView::setSoftwareOpenGlAllowed(bool bAllowed)
{
    s_bSoftwareGlAllowed = bAllowed;
}

EarthView::EarthView(QWidget *parent) : QGraphicsView(parent)
{
    initEarthMapResources();
    QString stRenderer;
    if (openGlAvailable(&stRenderer)) {
        setViewport(new QGLWidget(QGLFormat(QGL::SampleBuffers)));
        m_bGl = true;
    } else {
        // Static, so the line is logged once per process and not once per view.
        static bool s_bLogged = false;
        if (!s_bLogged) {
            s_bLogged = true;
            qInfo("EarthView: no OpenGL display worth drawing through on platform \"%s\" (renderer \"%s\"), the "
                  "map uses a plain viewport",
                  qPrintable(QGuiApplication::platformName()), qPrintable(stRenderer));
        }
    }
    // An OpenGL viewport does not support partial updates, so the whole viewport is repainted each
    // time.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // The scene always has the view's size: no frame, no scroll bars.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScene = new EarthScene(this);
    setScene(m_pScene);
    resize(200, 200);

    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    // Connected last, because the slots use m_pScene without a check.
    connect(pHub, &CManagerSlotSignal::signalLogBarCallChanged, this, &EarthView::slotLogBarCallChanged);
    connect(pHub, &CManagerSlotSignal::signalContestCallChanged, this, &EarthView::slotContestCallChanged);
}

EarthView::~EarthView() = default;

void EarthView::setHomeCoordinates(double lon, double lat)
{
    m_pScene->setCoordinates(lon, lat);
    m_pScene->updateTerminator();
    emit signalSetCoordinates(lon, lat);
}

void EarthView::slotLogBarCallChanged(QObject *, QString call)
{
    EarthMarker marker;
    double dLat = 0, dLong = 0;
    // When a fresh look-up finds no key it writes nothing, so the marker keeps its empty continent
    // and the mark is removed. BearX and BearY are the arc divided by pi, split by azimuth: a
    // station a quarter of the globe away due east gets 0.5 and 0.
    lookupDxcc(call, &marker.m_stDxccPfx, nullptr, nullptr, &marker.m_iWaz, &marker.m_iItu, nullptr, &dLat, &dLong,
               &marker.m_dDirection, nullptr, &marker.m_dBearX, &marker.m_dBearY, nullptr, nullptr,
               &marker.m_stContinent);
    m_pScene->setSelectedCall(call, marker);
}

void EarthView::slotContestCallChanged(QObject *sender, QList<QsoData> qsoList)
{
    if (!qsoList.isEmpty())
        slotLogBarCallChanged(sender, qsoList.first().stCall);
}

void EarthView::exportEarthMap(QString strFilePathName, QString strFormat, int side)
{
    if (auto *pScene = qobject_cast<EarthScene *>(scene()))
        pScene->exportPicture(strFilePathName, strFormat, side);
}

void EarthView::resizeEvent(QResizeEvent *pEvent)
{
    // The scene does the resize work in place of the base class, which handles the event only
    // while no scene is set.
    if (auto *pScene = qobject_cast<EarthScene *>(scene())) {
        pScene->resizeEvent(pEvent);
        return;
    }
    QGraphicsView::resizeEvent(pEvent);
}

void EarthView::closeEvent(QCloseEvent *pEvent)
{
    emit signalClosed();
    pEvent->accept();
}

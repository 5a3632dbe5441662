// The OpenGL driver's warm-up of start-up: on a display (tests/common/with-xvfb)
// it brings the display's GLX vendor library into the process and Qt's own
// OpenGL use works after it; on the offscreen platform it loads nothing.
// Registered twice: plain (offscreen) and under Xvfb.

#include "platform/openglwarmup.h"

#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QtTest>

namespace {
// Whether a GLX vendor library ("libGLX_<vendor>") is mapped in.
bool glxVendorLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libGLX_");
}
} // namespace

class TstOpenGlWarmUp : public QObject
{
    Q_OBJECT
private slots:
    void loadsTheDriverOnlyOnADisplay();
};

void TstOpenGlWarmUp::loadsTheDriverOnlyOnADisplay()
{
    const bool bDisplay = QGuiApplication::platformName() == QLatin1String("xcb");
    QVERIFY(!glxVendorLoaded());
    // Nothing started: the wait returns at once.
    waitForOpenGlDriverWarmUp();
    QVERIFY(!glxVendorLoaded());

    startOpenGlDriverWarmUp();
    startOpenGlDriverWarmUp(); // a second start does nothing more
    waitForOpenGlDriverWarmUp();
    QCOMPARE(glxVendorLoaded(), bDisplay);
    if (!bDisplay)
        return;

    // The program's own OpenGL use after it, as the world map asks.
    QOpenGLContext context;
    QVERIFY(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    QVERIFY(context.makeCurrent(&surface));
    context.doneCurrent();
}

QTEST_MAIN(TstOpenGlWarmUp)
#include "tst_openglwarmup.moc"

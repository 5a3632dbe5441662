#include "platform/openglwarmup.h"

#include <QFuture>
#include <QGuiApplication>
#include <QLibrary>
#include <QtConcurrent>

#include <X11/Xlib.h>

namespace {
// Empty (finished) until started.
QFuture<void> g_warmUp;
bool g_bStarted = false;

// The GLX entry point that sets the display's driver up: the vendor
// library answers for the screen and loads its driver to list the frame
// buffer configurations.
using FnChooseFbConfig = void **(*)(Display *, int, const int *, int *);

void warmUp(const QByteArray &baDisplay)
{
    QLibrary glx(QStringLiteral("GLX"), 0);
    const auto fnChoose = reinterpret_cast<FnChooseFbConfig>(glx.resolve("glXChooseFBConfig"));
    if (!fnChoose)
        return;
    Display *pDisplay = XOpenDisplay(baDisplay.isEmpty() ? nullptr : baDisplay.constData());
    if (!pDisplay)
        return;
    const int aiAttributes[] = {0}; // None: every configuration
    int n = 0;
    if (void **ppConfigs = fnChoose(pDisplay, DefaultScreen(pDisplay), aiAttributes, &n))
        XFree(ppConfigs);
    XCloseDisplay(pDisplay);
    // The library stays loaded: the program's own OpenGL use wants it.
}
} // namespace

void startOpenGlDriverWarmUp(std::function<void()> fnFirst)
{
    if (g_bStarted || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    g_bStarted = true;
    g_warmUp = QtConcurrent::run(
        [fnFirst = std::move(fnFirst)](const QByteArray &baDisplay) {
            if (fnFirst)
                fnFirst();
            warmUp(baDisplay);
        },
        qgetenv("DISPLAY"));
}

void waitForOpenGlDriverWarmUp()
{
    g_warmUp.waitForFinished();
}

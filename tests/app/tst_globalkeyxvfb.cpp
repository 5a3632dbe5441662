// The desktop-wide Escape on a private Xvfb display (tests/common/with-xvfb):
// xev, another X program, has the focus; an Escape sent through the XTEST
// extension shows in xev's output (the watcher grabs and swallows nothing)
// and, with "m_bEnableHook" on, brings the main window forward with the
// cursor in the log bar; with it off nothing moves.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "logbook/cdbquorvel.h"
#include "platform/globalkeysource.h"
#include "platform/scriptedprompt.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The top-level window of that name on the display, 0 when none.
Window findWindow(Display *pDisplay, Window parent, const char *pszName)
{
    // Depth-first search: a window's own name is checked before its children, and the first match
    // ends the loop. The recursion matters when a window manager puts a client inside a frame
    // window, since the name then sits below the root's direct children.
    Window root = 0;
    Window up = 0;
    Window *pChildren = nullptr;
    unsigned int uiCount = 0;
    if (!XQueryTree(pDisplay, parent, &root, &up, &pChildren, &uiCount))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < uiCount && !found; ++i) {
        char *pszWindowName = nullptr;
        if (XFetchName(pDisplay, pChildren[i], &pszWindowName) && pszWindowName) {
            if (qstrcmp(pszWindowName, pszName) == 0)
                found = pChildren[i];
            XFree(pszWindowName);
        }
        if (!found)
            found = findWindow(pDisplay, pChildren[i], pszName);
    }
    // XQueryTree allocates the list for the caller, so a match ends the loop through its condition
    // rather than by a return that would skip this.
    if (pChildren)
        XFree(pChildren);
    return found;
}

// Opens the file anew on each call, so a polling caller sees what xev has added meanwhile. A file
// that can't be opened reads as empty and the poll goes on.
QString readFile(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

} // namespace

class TstGlobalKeyXvfb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void escapeInAnotherProgram_data();
    void escapeInAnotherProgram();

private:
    QTemporaryDir m_dir;
    // The test's own X connection, apart from Qt's; stays null when initTestCase() skips.
    Display *m_pDisplay = nullptr;
    ScriptedUserPrompt *m_pPrompt = nullptr;
};

void TstGlobalKeyXvfb::initTestCase()
{
    // A skip here also skips the test functions, but cleanupTestCase() still runs.
    if (qEnvironmentVariableIsEmpty("KOVA_XVFB_READY"))
        QSKIP("no Xvfb display");
    // On another Qt platform the window would not be on the X display that gets the keys.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_dir.isValid());
    // Has to precede the first write, which then lands in the temporary directory.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    Settings().setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
    QVERIFY(CDBQuorvel::instance()->open());
    m_pDisplay = XOpenDisplay(nullptr);
    QVERIFY(m_pDisplay);
    int iEvent = 0;
    int iError = 0;
    int iMajor = 0;
    int iMinor = 0;
    QVERIFY(XTestQueryExtension(m_pDisplay, &iEvent, &iError, &iMajor, &iMinor));
    m_pPrompt = new ScriptedUserPrompt;
}

void TstGlobalKeyXvfb::cleanupTestCase()
{
    delete m_pPrompt;
    if (m_pDisplay)
        XCloseDisplay(m_pDisplay);
}

void TstGlobalKeyXvfb::escapeInAnotherProgram_data()
{
    QTest::addColumn<bool>("hook");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TstGlobalKeyXvfb::escapeInAnotherProgram()
{
    QFETCH(bool, hook);
    // Written before the window is built, so that it starts with this row's value.
    Settings().setValue(QStringLiteral("KovSettings data/m_bEnableHook"), hook);
    MainWindow window;
    QVERIFY(window.globalKeySource()); // X11 offers one
    QCOMPARE(window.generalSettings().m_bEnableHook, hook);
    window.logBarDock()->show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLineEdit *pCall = window.logBar()->dxPage()->findChild<QLineEdit *>(QStringLiteral("edit_Call"));
    QVERIFY(pCall);

    // xev in front: its window has the input focus.
    const QString stOut = m_dir.filePath(QStringLiteral("xev-%1.txt").arg(hook));
    QProcess xev;
    xev.setStandardOutputFile(stOut);
    // Output to a file is normally block-buffered; with line buffering the events can be read
    // while xev still runs.
    xev.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("xev")});
    QVERIFY2(xev.waitForStarted(), "xev is missing (scripts/install-deps: x11-utils)");
    Window xevWindow = 0;
    QTRY_VERIFY_WITH_TIMEOUT((xevWindow = findWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), "Event Tester")) != 0,
                             10000);
    XWindowAttributes attributes;
    // The comma expression fetches the attributes again on each poll. Focusing a window that is
    // not viewable is a BadMatch error, which ends the process under Xlib's default handler.
    QTRY_VERIFY((XGetWindowAttributes(m_pDisplay, xevWindow, &attributes), attributes.map_state == IsViewable));
    XSetInputFocus(m_pDisplay, xevWindow, RevertToParent, CurrentTime);
    XSync(m_pDisplay, False);
    // Qt hears of the focus change over its own connection, hence the poll. Were the window still
    // active, the check for "on" would prove nothing.
    QTRY_VERIFY(!QApplication::activeWindow());

    QSignalSpy seen(window.globalKeySource(), &GlobalKeySource::keyDown);
    // XTEST takes keycodes, which depend on the keyboard map, so the keysym is translated first.
    const KeyCode escape = XKeysymToKeycode(m_pDisplay, XK_Escape);
    XTestFakeKeyEvent(m_pDisplay, escape, True, CurrentTime);
    XTestFakeKeyEvent(m_pDisplay, escape, False, CurrentTime);
    // Another key goes by unseen.
    const KeyCode a = XKeysymToKeycode(m_pDisplay, XK_a);
    XTestFakeKeyEvent(m_pDisplay, a, True, CurrentTime);
    XTestFakeKeyEvent(m_pDisplay, a, False, CurrentTime);
    XSync(m_pDisplay, False);

    // xev got both keys: nothing was grabbed or swallowed.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(stOut).contains(QLatin1String("keysym 0xff1b, Escape")), 10000);
    // The a was sent after the Escape.
    QTRY_VERIFY(readFile(stOut).contains(QLatin1String("keysym 0x61, a")));
    // Two presses and two releases were sent, yet only the Escape press counts. The signal carries
    // 27, not the keysym 0xff1b that xev prints.
    QTRY_COMPARE(seen.size(), 1);
    QCOMPARE(seen.at(0).at(0).toUInt(), 27u);
    if (hook) {
        QTRY_VERIFY(window.isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pCall));
    } else {
        // There is no event to wait for when nothing should happen, so an unwanted activation gets
        // 300 ms to show. Then both Qt and the X server are asked where the focus is.
        QTest::qWait(300);
        QVERIFY(!QApplication::activeWindow());
        Window focus = 0;
        int iRevert = 0;
        XGetInputFocus(m_pDisplay, &focus, &iRevert);
        QCOMPARE(focus, xevWindow);
    }
    // Waits for the end, or the next row's findWindow() could pick up this xev's window.
    xev.terminate();
    QVERIFY(xev.waitForFinished(5000));
}

QTEST_MAIN(TstGlobalKeyXvfb)
#include "tst_globalkeyxvfb.moc"

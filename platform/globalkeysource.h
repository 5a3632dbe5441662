#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Stands in for the system-wide low-level keyboard hook: a watcher of the
// key presses of every program on the desktop. It grabs nothing and
// swallows nothing; of what it sees it passes on only Escape key-downs (as
// the virtual-key code 27) and drops every other key at once, never
// storing or logging it.
//
// In an X11 session the watcher is the X RECORD extension on two
// connections of its own to the display; its replies are read in the GUI
// thread when the data connection's socket has something to read. Elsewhere
// (Wayland, offscreen) there is no source.
//
// Threading: GUI thread only.
class GlobalKeySource : public QObject
{
    Q_OBJECT
public:
    // The virtual-key code of Escape, the one key passed on.
    static constexpr quint32 kEscape = 27;

    ~GlobalKeySource() override;

    // The source for a session of that Qt platform ("xcb" for X11) on the
    // display named by DISPLAY; null when the platform is another or the
    // display has no RECORD extension (the reason is logged).
    static std::unique_ptr<GlobalKeySource> create(const QString &stPlatformName);

    // A key-down seen on the desktop, as a virtual-key code: Escape is
    // passed on as keyDown, everything else is dropped.
    void deliverKeyDown(quint32 uiVirtualKey);

signals:
    void keyDown(quint32 uiVirtualKey);

protected:
    explicit GlobalKeySource(QObject *parent = nullptr);
};

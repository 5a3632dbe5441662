#pragma once

#include <QObject>

class QWidget;

// Keeps the program's windows on their screen. Installed on the
// application, it looks at every top-level window (dialogs, floating docks,
// tool windows; not menus, tool tips or the splash) as it is shown: one
// larger than its screen's free area is shrunk to it (never below its own
// minimum size), and one that lies partly off that area is moved inside.
// So a default size taller than a small screen, or a size and place kept
// from a larger screen, still opens whole.
//
// Threading: GUI thread.
class ScreenFit : public QObject
{
public:
    explicit ScreenFit(QObject *parent = nullptr);
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;

    // Fits one window into its screen's available area now.
    static void fit(QWidget *pWindow);
};

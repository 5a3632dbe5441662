/*
 * Forces a window forward by cycling it through minimised and back before raising it.
 */
#include "platform/windowraiser.h"

#include <QWidget>

namespace WindowRaiser {

void bringToFront(QWidget *pWindow)
{
    if (!pWindow)
        return;
    // A child widget is accepted: its top-level ancestor is moved.
    QWidget *pTop = pWindow->window();
    const bool bMaximized = pTop->isMaximized();
    pTop->showMinimized();
    if (bMaximized)
        pTop->showMaximized();
    else
        pTop->showNormal();
    pTop->raise();
    pTop->activateWindow();
}

} // namespace WindowRaiser

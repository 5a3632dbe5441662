/*
 * Corrects the size and place of a window when its Show event passes through the event filter, or
 * when fit is called directly. fit first shrinks, then measures the frame again and moves, since
 * the resize changes the edges that the move depends on.
 */
#include "platform/screenfit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

ScreenFit::ScreenFit(QObject *parent) : QObject(parent) {}

bool ScreenFit::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::Show && pObject->isWidgetType()) {
        auto *pWidget = static_cast<QWidget *>(pObject);
        if (pWidget->isWindow())
            fit(pWidget);
    }
    // The event is only watched; the window still receives it.
    return QObject::eventFilter(pObject, pEvent);
}

void ScreenFit::fit(QWidget *pWindow)
{
    switch (pWindow->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return;
    default:
        break;
    }
    if (pWindow->isMaximized() || pWindow->isFullScreen())
        return;
    QScreen *pScreen = QGuiApplication::screenAt(pWindow->frameGeometry().center());
    if (!pScreen)
        pScreen = pWindow->screen();
    if (!pScreen)
        return;
    const QRect area = pScreen->availableGeometry();
    // The window manager's frame, where the window had one already.
    const QRect frame = pWindow->frameGeometry();
    const QRect inner = pWindow->geometry();
    const int iFrameW = frame.width() - inner.width();
    const int iFrameH = frame.height() - inner.height();
    const QSize most(area.width() - iFrameW, area.height() - iFrameH);
    if (inner.width() > most.width() || inner.height() > most.height())
        pWindow->resize(pWindow->size().boundedTo(most).expandedTo(pWindow->minimumSize()));
    const QRect now = pWindow->frameGeometry();
    QPoint to = now.topLeft();
    // right() is the last pixel inside, hence the + 1: in an area from 0 to 1919, a frame 800 wide
    // goes to x = 1120 and ends at 1919.
    if (now.right() > area.right())
        to.setX(area.right() - now.width() + 1);
    if (now.bottom() > area.bottom())
        to.setY(area.bottom() - now.height() + 1);
    // Left and top are applied last, so a window still too large for the area keeps its top left
    // corner in view.
    to.setX(qMax(to.x(), area.left()));
    to.setY(qMax(to.y(), area.top()));
    if (to != now.topLeft())
        pWindow->move(to);
}

/*
 * Enter and leave events switch the opacity through one setter that serves window and proxy alike.
 */
#include "country/earthbutton.h"

#include <QGraphicsProxyWidget>

EarthButton::EarthButton(QWidget *parent) : QToolButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setArrowType(Qt::NoArrow);
    setOpacity(0.25);
}

void EarthButton::enterEvent(QEvent *pEvent)
{
    setOpacity(1.0);
    QToolButton::enterEvent(pEvent);
}

void EarthButton::leaveEvent(QEvent *pEvent)
{
    setOpacity(0.25);
    QToolButton::leaveEvent(pEvent);
}

void EarthButton::setOpacity(double dOpacity)
{
    setWindowOpacity(dOpacity);
    // Null until the button is in a scene, so EarthScene::addButton sets the proxy's first
    // opacity.
    if (QGraphicsProxyWidget *pProxy = graphicsProxyWidget())
        pProxy->setOpacity(dOpacity);
}

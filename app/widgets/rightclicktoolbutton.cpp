/*
 * Signals a right-button press before QToolButton handles it like any other.
 */
#include "app/widgets/rightclicktoolbutton.h"

#include <QMouseEvent>

void QRightClickToolButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        emit rightClicked();
    QToolButton::mousePressEvent(e);
}

#include "app/widgets/hitarealabel.h"

CHitAreaLabel::CHitAreaLabel(QWidget *parent) : QLabel(parent) {}

void CHitAreaLabel::mousePressEvent(QMouseEvent *pEvent)
{
    emit clicked();
    QLabel::mousePressEvent(pEvent);
}

void CHitAreaLabel::enterEvent(QEvent *pEvent)
{
    emit hovered(true);
    QLabel::enterEvent(pEvent);
}

void CHitAreaLabel::leaveEvent(QEvent *pEvent)
{
    emit hovered(false);
    QLabel::leaveEvent(pEvent);
}

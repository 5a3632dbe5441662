#include "app/widgets/hitarealabel.h"

CHitAreaLabel::CHitAreaLabel(QWidget *parent) : QLabel(parent) {}

// The label acts as a button: it takes the press itself, so the widget
// under it (a form, a text editor's viewport) does not handle it as well.
void CHitAreaLabel::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}

void CHitAreaLabel::enterEvent(QEvent *)
{
    emit hovered(true);
}

void CHitAreaLabel::leaveEvent(QEvent *)
{
    emit hovered(false);
}

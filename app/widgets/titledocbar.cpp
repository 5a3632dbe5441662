#include "app/widgets/titledocbar.h"

#include <QPainter>
#include <QStyleOption>

QSize CTitleDocBar::sizeHint() const
{
    return QLabel::sizeHint().transposed();
}

QSize CTitleDocBar::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().transposed();
}

void CTitleDocBar::paintEvent(QPaintEvent *pEvent)
{
    Q_UNUSED(pEvent)
    QPainter painter(this);
    // The ground of a style sheet ("background-color: gray" while floating).
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QSize hint = sizeHint();
    if (height() >= hint.height() + 5) {
        painter.translate(hint.width(), hint.height());
        painter.rotate(270);
        painter.drawText(-5, -2, text());
        return;
    }
    // A bar shorter than its title (a small dock): the title starts at the
    // bottom edge and is cut short with an ellipsis, so that its beginning
    // stays readable instead of its end.
    painter.translate(hint.width(), height() - 5);
    painter.rotate(270);
    painter.drawText(-5, -2, fontMetrics().elidedText(text(), Qt::ElideRight, height()));
}

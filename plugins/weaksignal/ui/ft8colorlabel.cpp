/*
 * A press runs the colour prompt within the mouse handler, and a valid answer goes through
 * setBackgroundColor, which rebuilds the style sheet from both stored colours.
 */
#include "plugins/weaksignal/ui/ft8colorlabel.h"

#include "platform/userprompt.h"

#include <QMouseEvent>

FT8V2_ColorLabel::FT8V2_ColorLabel(QWidget *parent) : QLabel(parent)
{
    setMinimumHeight(25);
}

void FT8V2_ColorLabel::setBackgroundColor(QColor colour)
{
    backgroundColour = colour;
    setStyleSheet(QStringLiteral("color: ") + textColour.name() + QStringLiteral("; background-color: ")
                  + backgroundColour.name() + QStringLiteral("; padding-left: 10px;"));
}

QColor FT8V2_ColorLabel::backgroundColor() const
{
    return backgroundColour;
}

void FT8V2_ColorLabel::mousePressEvent(QMouseEvent *event)
{
    // The current colour goes out as #AARRGGBB, alpha included; an empty or unreadable answer
    // leaves the label unchanged.
    const QString answer = UserPrompt::instance()->getColorWithAlpha(text(), backgroundColour.name(QColor::HexArgb));
    const QColor chosen(answer);
    if (!answer.isEmpty() && chosen.isValid())
        setBackgroundColor(chosen);
    emit clicked(this);
    QLabel::mousePressEvent(event);
}

#include "plugins/weaksignal/ui/ft8indicators.h"

#include <QPainter>

#include <cmath>

QRect FT8V2_FrameOf(const QRect &r, int margin)
{
    return QRect(r.left() + margin, r.top() + margin, r.width() - 2 * margin, r.height() - 2 * margin);
}

QRect FT8V2_FrameOf(const QPainter &painter, int margin)
{
    return FT8V2_FrameOf(painter.viewport(), margin);
}

void FT8V2_UseBaseBackground(QWidget *widget)
{
    widget->setBackgroundRole(QPalette::Base);
    widget->setAutoFillBackground(true);
}

// ---------------------------------------------------------------- level

FT8V2_AudioLevelBar::FT8V2_AudioLevelBar(QWidget *parent) : QWidget(parent)
{
    FT8V2_UseBaseBackground(this);
    setMinimumSize(100, 30);
}

void FT8V2_AudioLevelBar::setLevel(double dB)
{
    // The owner sets the level at every tick of its controls timer; one
    // that leaves the picture as it is (silence reads the same level at
    // every tick) is not painted again, and the same level is not even
    // drawn up again.
    if (dB == Level)
        return;
    const Picture before = picture();
    Level = dB;
    if (!(picture() == before))
        update();
}

FT8V2_AudioLevelBar::Picture FT8V2_AudioLevelBar::picture() const
{
    // What paintEvent() draws from the level: the fill's width and colour
    // inside the frame, and the text.
    const QRect frame = FT8V2_FrameOf(rect(), kFrameMargin);
    const double fraction = (Level - BottomOfScale) / (TopOfScale - BottomOfScale);
    const int filled = fraction > 0.0 ? int((frame.right() - frame.left()) * fraction) : -1;
    return {filled, filled >= 0 && Level >= -10.0, LevelText()};
}

QString FT8V2_AudioLevelBar::LevelText() const
{
    // "+ 0.0" turns a rounded -0 into 0, so a level just under 0 dB shows 0.
    return QLatin1Char(' ') + QString::number(std::round(Level) + 0.0, 'g', 6) + QStringLiteral(" dB");
}

void FT8V2_AudioLevelBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = FT8V2_FrameOf(painter, kFrameMargin);
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    FilledFraction = (Level - BottomOfScale) / (TopOfScale - BottomOfScale);
    const Picture shown = picture();
    if (shown.filled >= 0)
        painter.fillRect(frame.left() + 1, frame.top() + 1, shown.filled, frame.height() - 1,
                         shown.red ? Qt::red : Qt::green);
    painter.setPen(Qt::black);
    painter.drawText(8, painter.fontMetrics().height() + 6, shown.text);
}

// ---------------------------------------------------------------- animator

FT8V2_StatusAnimator::FT8V2_StatusAnimator(QWidget *parent) : QWidget(parent)
{
    FT8V2_UseBaseBackground(this);
    setMinimumSize(100, 10);
}

void FT8V2_StatusAnimator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = FT8V2_FrameOf(painter, 1);
    painter.setPen(FrameColour);
    painter.drawRect(frame);
    const int span = frame.right() - frame.left();
    if (DisplayMode == 1) {
        Position += StepDirection * 0.05f;
        if (Position > 1.0f)
            StepDirection = -1.0f;
        if (Position < 0.0f)
            StepDirection = 1.0f;
        // Measured from the widget's left edge, not from the frame.
        painter.fillRect(int(float(span - 10) * Position), frame.top() + 1, 10, frame.height() - 1, Qt::gray);
    } else if (DisplayMode == 2) {
        painter.fillRect(frame.left() + 1, frame.top() + 1, int(float(span) * Position), frame.height() - 1,
                         Qt::yellow);
    }
}

void FT8V2_StatusAnimator::enterEvent(QEvent *)
{
    FrameColour = Qt::red;
    update();
}

void FT8V2_StatusAnimator::leaveEvent(QEvent *)
{
    FrameColour = Qt::black;
    update();
}

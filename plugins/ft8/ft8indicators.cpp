/*
 * Draws the three indicators. The public fields are the input: a paint event reads them, or the
 * receiver's atomics, and redraws the whole picture, so a change shows only after a repaint is
 * requested. setLevel and the hover handlers request it themselves; the sync display and the
 * animator's mode and position wait for the owner. Painting also writes: the scales, the filled
 * fraction and, in mode 1, the block's position and direction.
 */
#include "plugins/ft8/ft8indicators.h"

#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8transceiver.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {

// The frame: the painter's viewport shrunk by margin on every side.
QRect frameOf(const QPainter &painter, int margin)
{
    const QRect r = painter.viewport();
    return QRect(r.left() + margin, r.top() + margin, r.width() - 2 * margin, r.height() - 2 * margin);
}

void useBaseBackground(QWidget *widget)
{
    widget->setBackgroundRole(QPalette::Base);
    widget->setAutoFillBackground(true);
}

} // namespace

// ---------------------------------------------------------------- sync

FT8V2_SyncWidget::FT8V2_SyncWidget(QWidget *parent) : QWidget(parent)
{
    useBaseBackground(this);
    setMinimumSize(400, 200);
}

void FT8V2_SyncWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = frameOf(painter, 5);
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    const FT8V2_Receiver *receiver = Transceiver ? Transceiver->Receiver : nullptr;
    if (!receiver)
        return;
    const float maximum = receiver->m_fMaximum.load(std::memory_order_relaxed);
    // Written as a negation so that NaN is turned away as well as zero; the division by maximum
    // below needs a positive number.
    if (!(maximum > 0.0f))
        return;
    constexpr int kPoints = FT8V2_Receiver::kPointsPerTrace;
    // The highest point fills the frame: with 190 pixels and a maximum of 2.0 one unit is 95
    // pixels, and a value of 1.0 lies 95 pixels above the bottom.
    YScale = float(frame.height()) / maximum;
    XScale = float(frame.width()) / float(kPoints);
    const int bottom = frame.top() + frame.height();
    painter.setPen(Qt::green);
    QPolygon trace(kPoints);
    for (int j = 0; j < FT8V2_Receiver::kTraceCount; ++j) {
        for (int k = 0; k < kPoints; ++k) {
            const float value = receiver->m_afValues[j * kPoints + k].load(std::memory_order_relaxed);
            trace.setPoint(k, frame.left() + int(float(k) * XScale + 0.5f), bottom - int(value * YScale + 0.5f));
        }
        painter.drawPolyline(trace);
    }
    // Where the clock's slot boundary falls in the pass: a pass started on
    // a boundary puts it at the right edge, one full slot later.
    const qint64 slotMs = FT8V2_Transceiver::kSlotMs;
    const qint64 intoSlot = receiver->m_nPassStart.load(std::memory_order_relaxed) % slotMs;
    // A pass begun a fifth of a slot after the boundary puts x at four fifths of the width, since
    // that much of the slot was left to run.
    const int x = frame.left() + int(float(slotMs - intoSlot) * float(frame.width()) / float(slotMs));
    const QPoint marker[] = {{x, 70}, {x - 10, 7}, {x + 10, 7}, {x, 70}};
    painter.setPen(Qt::red);
    painter.drawPolyline(marker, 4);
}

// ---------------------------------------------------------------- level

FT8V2_AudioLevelBar::FT8V2_AudioLevelBar(QWidget *parent) : QWidget(parent)
{
    useBaseBackground(this);
    setMinimumSize(100, 30);
}

void FT8V2_AudioLevelBar::setLevel(double dB)
{
    Level = dB;
    update();
}

QString FT8V2_AudioLevelBar::LevelText() const
{
    // "+ 0.0" turns a rounded -0 into 0, so a level just under 0 dB shows 0.
    return QLatin1Char(' ') + QString::number(std::round(Level) + 0.0, 'g', 6) + QStringLiteral(" dB");
}

void FT8V2_AudioLevelBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = frameOf(painter, 5);
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    // -40 dB on the -80 to 0 scale gives 0.5; the initial -100 gives -0.25, which the test below
    // leaves unpainted.
    FilledFraction = (Level - BottomOfScale) / (TopOfScale - BottomOfScale);
    if (FilledFraction > 0.0)
        painter.fillRect(frame.left() + 1, frame.top() + 1, int((frame.right() - frame.left()) * FilledFraction),
                         frame.height() - 1, Level < -10.0 ? Qt::green : Qt::red);
    painter.setPen(Qt::black);
    painter.drawText(8, painter.fontMetrics().height() + 6, LevelText());
}

// ---------------------------------------------------------------- animator

FT8V2_StatusAnimator::FT8V2_StatusAnimator(QWidget *parent) : QWidget(parent)
{
    useBaseBackground(this);
    setMinimumSize(100, 10);
}

void FT8V2_StatusAnimator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = frameOf(painter, 1);
    painter.setPen(FrameColour);
    painter.drawRect(frame);
    const int span = frame.right() - frame.left();
    if (DisplayMode == 1) {
        // Each paint is one step, so a repaint for another reason, such as the hover colour, moves
        // the block too. It turns after passing an end: one paint lies slightly outside 0 to 1 and
        // the next steps back.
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

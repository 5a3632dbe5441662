/*
 * Draws the receiver's sync traces scaled to the frame, then the slot marker; it stops after the
 * bare frame when there is no receiver or the maximum is not positive.
 */
#include "plugins/ft8/ft8syncwidget.h"

#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8transceiver.h"
#include "plugins/weaksignal/ui/ft8indicators.h"

#include <QPainter>
#include <QPolygon>

FT8V2_SyncWidget::FT8V2_SyncWidget(QWidget *parent) : QWidget(parent)
{
    FT8V2_UseBaseBackground(this);
    setMinimumSize(400, 200);
}

void FT8V2_SyncWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = FT8V2_FrameOf(painter, 5);
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    const FT8V2_Receiver *receiver = Transceiver ? Transceiver->Receiver : nullptr;
    if (!receiver)
        return;
    const float maximum = receiver->m_fMaximum.load(std::memory_order_relaxed);
    if (!(maximum > 0.0f))
        return;
    constexpr int kPoints = FT8V2_Receiver::kPointsPerTrace;
    // The maximum spans the full frame height: with a height of 190 and a maximum of 0.5, YScale
    // is 380 and a value of 0.25 lands 95 pixels above the bottom.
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
    // A pass begun a fifth of the way into a slot meets the next boundary after four fifths of a
    // slot, so the marker stands at 80 % of the frame width.
    const qint64 intoSlot = receiver->m_nPassStart.load(std::memory_order_relaxed) % slotMs;
    const int x = frame.left() + int(float(slotMs - intoSlot) * float(frame.width()) / float(slotMs));
    const QPoint marker[] = {{x, 70}, {x - 10, 7}, {x + 10, 7}, {x, 70}};
    painter.setPen(Qt::red);
    painter.drawPolyline(marker, 4);
}

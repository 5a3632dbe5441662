/*
 * Shows text rows whose colours sit in a separate list held by the delegate, matched to the rows
 * by index alone. AddRow puts in record and item together and trims both from the front; at paint
 * time the delegate looks up the row's record, fills the backgrounds and lets QItemDelegate draw
 * the text. Entering and leaving with the mouse switches one flag that holds back trimming and
 * scrolling and turns the frame on.
 */
#include "plugins/weaksignal/ui/ft8listwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

void FT8V2_DrawItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // A row without a record is still drawn, just as plain text.
    if (paintEnabled && index.row() < rowRecords.size()) {
        const FT8V2_RowColours &record = rowRecords.at(index.row());
        if (record.fillRow)
            painter->fillRect(option.rect, record.rowColour);
        // Segment edges count from the viewport's left edge, not the row's: 40 and 90 fill 50
        // pixels from x = 40. Where segments overlap, the later one covers the earlier.
        for (const FT8V2_RowColours::Segment &segment : record.segments) {
            if (segment.segmentOn)
                painter->fillRect(QRect(segment.segmentLeft, option.rect.top(),
                                        segment.segmentRight - segment.segmentLeft, option.rect.height()),
                                  segment.segmentColour);
        }
    }
    // The text over the backgrounds.
    QItemDelegate::paint(painter, option, index);
}

FT8V2_ListWidget::FT8V2_ListWidget(QWidget *parent)
    : FT8V2_ListWidget(parent, [](QObject *list) { return new FT8V2_DrawItemDelegate(list); })
{
}

FT8V2_ListWidget::FT8V2_ListWidget(QWidget *parent, FT8V2_DrawItemDelegate *(*makeDelegate)(QObject *parent))
    : QListWidget(parent)
{
    delegate = makeDelegate(this);
    setItemDelegate(delegate);
    scrollBarConnection = connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
                                  &FT8V2_ListWidget::slotOnVerticalScrollbarRangeChanged);
}

FT8V2_ListWidget::~FT8V2_ListWidget()
{
    // No paint may reach the records while they go.
    delegate->paintEnabled = false;
    disconnect(scrollBarConnection);
    QListWidget::clear();
    delegate->rowRecords.clear();
    setItemDelegate(nullptr);
    // Deleting a child QObject takes it off its parent's list, so the base destructor does not
    // free it again.
    delete delegate;
    delegate = nullptr;
}

void FT8V2_ListWidget::AddRow(const QString &text, const FT8V2_RowColours &record)
{
    // The record goes in before the item, so no row exists without its colours.
    delegate->rowRecords.append(record);
    auto *item = new QListWidgetItem(text);
    QFont font = item->font();
    // A font sized in pixels reports a point size of -1; the item then keeps its own size.
    if (rowFont.pointSizeF() > 0)
        font.setPointSizeF(rowFont.pointSizeF());
    font.setFamily(rowFont.family());
    item->setFont(font);
    if (textColour.isValid())
        item->setForeground(textColour);
    if (backgroundColour.isValid())
        item->setBackground(backgroundColour);
    addItem(item);
    // While the mouse is over the list the rows stay where the user sees
    // them; the next row after it left trims the excess at once.
    if (mouseInside)
        return;
    // takeItem gives up ownership, hence the delete. With maxRows 500 and three rows added under
    // the mouse, the next row makes 504 and four go.
    while (count() > maxRows) {
        delete takeItem(0);
        delegate->rowRecords.removeFirst();
    }
    if (autoScroll && !hasFocus())
        scrollToBottom();
}

void FT8V2_ListWidget::AddPlainRow(const QString &text)
{
    AddRow(text, FT8V2_RowColours());
}

// Use this rather than QListWidget::clear(), which would leave the old records to colour the new
// rows.
void FT8V2_ListWidget::Clear()
{
    delegate->rowRecords.clear();
    QListWidget::clear();
}

void FT8V2_ListWidget::SetFont(const QFont &font)
{
    if (font == rowFont)
        return;
    rowFont = font;
    for (int i = 0; i < count(); ++i)
        item(i)->setFont(font);
    setFont(font);
}

void FT8V2_ListWidget::slotOnVerticalScrollbarRangeChanged(int, int) {}

void FT8V2_ListWidget::mousePressEvent(QMouseEvent *event)
{
    // Stored before the base handler emits its press signals, so their slots already read the new
    // position.
    lastPress = event->pos();
    QListWidget::mousePressEvent(event);
}

void FT8V2_ListWidget::enterEvent(QEvent *event)
{
    mouseInside = true;
    frameColour = Qt::red;
    setCursor(Qt::PointingHandCursor);
    viewport()->update();
    emit OnMouseEnter();
    QListWidget::enterEvent(event);
}

void FT8V2_ListWidget::leaveEvent(QEvent *event)
{
    mouseInside = false;
    frameColour = Qt::transparent;
    setCursor(Qt::ArrowCursor);
    viewport()->update();
    emit OnMouseLeave();
    QListWidget::leaveEvent(event);
}

void FT8V2_ListWidget::paintEvent(QPaintEvent *event)
{
    // The rows are painted first so that the frame lies on top of them.
    QListWidget::paintEvent(event);
    if (!mouseInside)
        return;
    QPainter painter(viewport());
    painter.setPen(frameColour);
    const QRect r = viewport()->rect();
    // A one-pixel outline reaches one pixel beyond the given size, so a 200-pixel-wide viewport
    // takes a width of 199.
    painter.drawRect(r.left(), r.top(), r.width() - 1, r.height() - 1);
}

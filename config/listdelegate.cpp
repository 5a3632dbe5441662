/*
 * Draws one row at a time from two sources: the text comes from the model index, the icon from the
 * widget item in the same row. Colours come from the application's palette, not from one set on
 * the list alone.
 */
#include "config/listdelegate.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>

CListDelegate::CListDelegate(QListWidget *pList, const QSize &size, QObject *parent)
    : QAbstractItemDelegate(parent), m_pList(pList), m_size(size)
{
}

CListDelegate::~CListDelegate() = default;

void CListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    const QString stText = index.data(Qt::DisplayRole).toString();
    const QPalette palette = QApplication::palette();
    painter->save();
    // The filled rectangle is drawn first, with the pen the painter arrives with, because the dark
    // pen then goes over two of its edges. The last pen set in either branch is the one drawText()
    // uses below.
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(palette.brush(QPalette::Highlight));
        painter->drawRect(r);
        painter->setPen(palette.color(QPalette::Dark));
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->setPen(palette.color(QPalette::HighlightedText));
    } else {
        painter->setBrush(palette.brush(QPalette::Button));
        painter->drawRect(r);
        painter->setPen(palette.color(QPalette::Dark));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setPen(palette.color(QPalette::ButtonText));
    }
    // Without a list or an item the row still gets its text, only no icon.
    const QListWidgetItem *pItem = m_pList ? m_pList->item(index.row()) : nullptr;
    const QIcon icon = pItem ? pItem->icon() : QIcon();
    if (!icon.isNull())
        icon.paint(painter, r.adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QIcon::Normal, QIcon::Off);
    painter->drawText(r.adjusted(0, 0, 0, -8), int(Qt::AlignHCenter | Qt::AlignBottom), stText);
    painter->restore();
}

QSize CListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_size;
}

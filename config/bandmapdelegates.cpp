/*
 * Paints the cells of two band tables as flat buttons, with the text colour telling a row's
 * condition. Both delegates draw through the static paintCell and ask bandErrorFlag with the row's
 * record id, so a faulty band looks alike in both. The first also marks modified rows and supplies
 * the cell editors; the second lays a status picture over one column.
 */
#include "config/bandmapdelegates.h"

#include "logbook/bandplan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

namespace {
QPixmap halfSize(const QString &stPath)
{
    // Both sides are halved, so a 32 by 32 picture becomes 16 by 16.
    const QPixmap picture(stPath);
    return picture.scaled(picture.width() / 2, picture.height() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
} // namespace

CBandMapDelegate::CBandMapDelegate(QObject *parent) : QItemDelegate(parent) {}

QColor CBandMapDelegate::invalidColor()
{
    return QColor(255, 64, 64);
}

QColor CBandMapDelegate::modifiedColor()
{
    return QColor(204, 255, 51);
}

void CBandMapDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QString &stText,
                                 const QColor *pTextColor)
{
    const QRect rect = option.rect;
    const bool bSelected = option.state & QStyle::State_Selected;
    painter->save();
    // Fills the whole cell, since the base class paints nothing beneath it.
    painter->fillRect(rect, bSelected ? option.palette.highlight() : option.palette.button());
    painter->setPen(option.palette.color(QPalette::Dark));
    // Dark edges at the top and left make a selected cell look pressed in; at the bottom and right
    // they make the others look raised.
    if (bSelected) {
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
    } else {
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    QColor text = option.palette.color(bSelected ? QPalette::HighlightedText : QPalette::ButtonText);
    // A given colour also overrides the highlighted text colour, so a mark stays visible in a
    // selected row.
    if (pTextColor)
        text = *pTextColor;
    painter->setPen(text);
    // The rectangle ends 8 pixels higher, which lifts the bottom-aligned text off the lower edge.
    painter->drawText(rect.adjusted(0, 0, 0, -8), Qt::AlignHCenter | Qt::AlignBottom, stText);
    painter->restore();
}

void CBandMapDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The mode column keeps the standard look and so shows no error or modified colour.
    if (index.column() == ModeName) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const QAbstractItemModel *pModel = index.model();
    // Read from the row's RecId column, not from the painted cell, so the cells of a row agree on
    // their mark.
    const quint32 uiRecId = pModel->index(index.row(), RecId).data().toUInt();
    // Declared outside the branches because pMark points to it until paintCell has returned.
    QColor mark;
    const QColor *pMark = nullptr;
    // An error outranks a modification: a row with both is shown in the invalid colour.
    if (bandErrorFlag(uiRecId) == 1) {
        mark = invalidColor();
        pMark = &mark;
    } else if (pModel->index(index.row(), IsModified).data().toInt() == 1) {
        mark = modifiedColor();
        pMark = &mark;
    }
    paintCell(painter, option, index.data(Qt::DisplayRole).toString(), pMark);
}

QWidget *CBandMapDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    Q_UNUSED(option)
    if (index.column() == ModeName)
        return new QComboBox(parent);
    // Without a frame the editor fits into the cell without a second border.
    auto *pEdit = new QLineEdit(parent);
    pEdit->setFrame(false);
    return pEdit;
}

// Goes past QItemDelegate to its base class, because QItemDelegate's version toggles a checkable
// item on a click.
bool CBandMapDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // No check boxes in this table.
    return QAbstractItemDelegate::editorEvent(event, model, option, index);
}

// The pictures are loaded and scaled once here rather than at each paint. QPixmap needs the GUI
// application to exist, so create the delegate after it.
CShortBandMapDelegate::CShortBandMapDelegate(QObject *parent)
    : QItemDelegate(parent), m_active(halfSize(QStringLiteral(":/res/32x32/ok.png"))),
      m_inactive(halfSize(QStringLiteral(":/res/32x32/error.png")))
{
}

void CShortBandMapDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QAbstractItemModel *pModel = index.model();
    // In this table the record id is in column 0.
    const quint32 uiRecId = pModel->index(index.row(), 0).data().toUInt();
    const QColor invalid = CBandMapDelegate::invalidColor();
    CBandMapDelegate::paintCell(painter, option, index.data(Qt::DisplayRole).toString(),
                                bandErrorFlag(uiRecId) == 1 ? &invalid : nullptr);
    if (index.column() != 1)
        return;
    // The value 1 selects the active picture; anything else, including text that is no number,
    // selects the inactive one.
    const QPixmap &picture = pModel->index(index.row(), 1).data().toInt() == 1 ? m_active : m_inactive;
    const int iSide = picture.height();
    // Centred on the cell: with a side of 16 and the centre at (50, 20), the square starts at (42,
    // 12).
    const QRect square(option.rect.center().x() - iSide / 2, option.rect.center().y() - iSide / 2, iSide, iSide);
    painter->drawPixmap(square, picture);
}

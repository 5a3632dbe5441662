/*
 * Paints integer cells as rounded tiles coloured by the status bits in the value, and leaves other
 * cells to the standard delegate. paint tests the bits against a fixed table and gets its colours
 * from stateColor, which asks the global settings when they exist.
 */
#include "logviews/itemqsowidget.h"

#include "contest/globalsettings.h"
#include "logviews/qsostatmatrix.h"

#include <QLinearGradient>
#include <QPainter>

CItemQsoWidget::CItemQsoWidget(QObject *parent) : QStyledItemDelegate(parent) {}

CItemQsoWidget::~CItemQsoWidget() = default;

// State -1 stands for a value with no matching bit. Without global settings it is gray and the
// other states are white.
QColor CItemQsoWidget::stateColor(int iState)
{
    if (globalSettings)
        return globalSettings->qsoStateColor(iState);
    return iState < 0 ? QColor(Qt::gray) : QColor(Qt::white);
}

void CItemQsoWidget::paint(QPainter *pPainter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    bool bNumber = false;
    const int iValue = index.data(Qt::DisplayRole).toInt(&bNumber);
    // Text that reads as an integer, such as "12", converts too and is painted as a tile.
    if (!bNumber) {
        QStyledItemDelegate::paint(pPainter, option, index);
        return;
    }
    // The view uses one painter for many cells, so the clip, pen and brush set here must be undone
    // by the restore at the end.
    pPainter->save();
    const QRect rc = option.rect;
    if (option.state & QStyle::State_Selected)
        pPainter->fillRect(rc, option.palette.highlight());
    pPainter->setClipRect(rc);

    // Tested in this order; each set bit takes the colour and adds its icon.
    const struct
    {
        int iBits;
        int iState;
        const char *szIcon;
    } kBits[] = {{kStatOtherCalls, 101, ":/res/document_plain_blue24x24.png"},
                 {kStatCallWorked, 0, ":/res/24x24/star_red.png"},
                 {kStatContestNew, 1, ":/res/24x24/star_blue.png"},
                 {kStatContestMult | kStatContestMult2, 2, ":/res/24x24/star_green.png"},
                 {kStatContestOther, 4, ":/res/24x24/star_grey.png"}};
    QColor status = stateColor(-1);
    int x = rc.left();
    const int y = rc.top() + rc.height() / 2 - 8;
    // A later match replaces the colour, while icons advance by 18 pixels. With kStatCallWorked
    // and kStatContestMult set, the icons start at x and x + 18, and state 2 gives the colour.
    for (const auto &b : kBits) {
        if (!(iValue & b.iBits))
            continue;
        status = stateColor(b.iState);
        pPainter->drawPixmap(QRect(x, y, 16, 16), QPixmap(QLatin1String(b.szIcon)));
        x += 18;
    }

    const QRect tile = rc.adjusted(3, 3, -3, -3);
    QLinearGradient gradient(QPointF(0, rc.top()), QPointF(0, rc.bottom()));
    gradient.setColorAt(0, option.palette.light().color());
    gradient.setColorAt(0.5, status);
    gradient.setColorAt(1, option.palette.dark().color());
    pPainter->setPen(QPen(option.palette.dark().color(), 1, Qt::SolidLine));
    pPainter->setBrush(gradient);
    pPainter->drawRoundedRect(tile, 5, 5, Qt::AbsoluteSize);
    pPainter->restore();
}

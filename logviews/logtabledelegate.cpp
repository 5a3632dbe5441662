/*
 * Paints a table cell in two steps: a framed background first, then either a centred picture or a
 * line of text. The model behind the index decides which column is bold and which numbers get
 * separators. The pictures are loaded and halved once, at construction, so painting only copies
 * them.
 */
#include "logviews/logtabledelegate.h"

#include "logviews/shortlogmodel.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>

namespace {

QPixmap halfSize(const QString &stPath)
{
    const QPixmap pix(stPath);
    // A picture that fails to load stays null, and paint() then leaves its cell with the
    // background alone.
    if (pix.isNull())
        return pix;
    return pix.scaled(pix.width() / 2, pix.height() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool isShortLog(const QModelIndex &index)
{
    // The test is on the index's own model, so an index of a proxy placed over a short log does
    // not count.
    return qobject_cast<const CShortLogModel *>(index.model()) != nullptr;
}

} // namespace

CLogTableDelegate::CLogTableDelegate(QObject *parent, const QSize &size)
    : QItemDelegate(parent), m_pixDelete(halfSize(QStringLiteral(":/res/32x32/error.png"))),
      m_pixEdit(halfSize(QStringLiteral(":/res/32x32/user_edit.png"))), m_size(size)
{
}

QString CLogTableDelegate::displayText(const QModelIndex &index)
{
    const QVariant v = index.data(Qt::DisplayRole);
    // The fixed locale groups digits alike on every system: 14074000 reads "14,074,000".
    if (isShortLog(index) && (index.column() == kShortLogFreqRx || index.column() == kShortLogFreqTx))
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(v.toULongLong());
    return v.toString();
}

void CLogTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect r = option.rect;
    const QColor dark = QApplication::palette().color(QPalette::Dark);
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(QApplication::palette().highlight());
        painter->drawRect(r);
        painter->setPen(dark);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
    } else {
        painter->setBrush(option.backgroundBrush);
        painter->drawRect(r);
        painter->setPen(dark);
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    const bool bShortLog = isShortLog(index);
    if (index.column() == kShortLogDel || index.column() == kShortLogEdt) {
        const QPixmap &pix = index.column() == kShortLogDel ? m_pixDelete : m_pixEdit;
        if (!pix.isNull()) {
            const int iSide = pix.height();
            // The square has the picture's height as its side: 16 around a centre at x = 18 starts
            // at x = 10.
            const QRect square(r.center().x() - iSide / 2, r.center().y() - iSide / 2, iSide, iSide);
            painter->drawPixmap(square, pix);
        }
        painter->restore();
        return;
    }
    QFont font = option.font;
    if ((bShortLog && index.column() == kShortLogCall) || (!bShortLog && index.column() == 5))
        font.setBold(true);
    painter->setFont(font);
    // The frame left the dark pen set, so the text needs its own.
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, displayText(index));
    painter->restore();
}

#pragma once

#include <QItemDelegate>
#include <QPixmap>

// Paints the short log's cells: framed backgrounds, the delete and edit
// pictures in the first two columns, the call bold and the frequencies with
// thousands separators. Over any other model (a font preview) column 5 is
// bold and every text is drawn as it is.
class CLogTableDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    // The size is the one its owners give (the short log and the font page
    // pass 200 x 60); the cells keep the base class's size hints.
    CLogTableDelegate(QObject *parent, const QSize &size);
    QSize itemSize() const { return m_size; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text a cell shows (frequencies formatted over the short-log model).
    static QString displayText(const QModelIndex &index);

private:
    QPixmap m_pixDelete;
    QPixmap m_pixEdit;
    QSize m_size;
};

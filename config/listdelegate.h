#pragma once

#include <QAbstractItemDelegate>
#include <QSize>

class QListWidget;

// Paints the rows of a settings dialog's page list as tabs: the page's icon
// centred 8 px below the top, its name centred 8 px above the bottom; a
// selected row in the highlight colour with dark top and left edges
// (pressed), the others in the button colour with dark right and bottom
// edges (raised). Every row has the size given at construction. The list
// widget is not owned; parent, when given, owns the delegate.
class CListDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    CListDelegate(QListWidget *pList, const QSize &size, QObject *parent = nullptr);
    ~CListDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QListWidget *m_pList;
    QSize m_size;
};

#pragma once

#include <QStyledItemDelegate>

// The painter of the statistic matrix: a cell whose display value is a
// number of status bits becomes a tile of 16 x 16 icons (one per set status
// bit, left to right) under a rounded rectangle whose vertical gradient runs
// through the colour of the QSO state those bits stand for. No text. A cell
// without a number is the base class's.
class CItemQsoWidget : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CItemQsoWidget(QObject *parent = nullptr);
    ~CItemQsoWidget() override;

    void paint(QPainter *pPainter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The colour of a QSO state: the global colour table's, or a fixed one
    // when there is no global settings object.
    static QColor stateColor(int iState);
};

/*
 * Declares an item delegate that carries a cell's value into an editor widget and back; it has no
 * data members, so the value being edited lives in the editor alone.
 */
#pragma once

#include <QItemDelegate>

// SpinBoxDelegate: edits a cell as an integer from 0 to 100.
class SpinBoxDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit SpinBoxDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};

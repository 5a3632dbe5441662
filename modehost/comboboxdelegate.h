#pragma once

#include <QItemDelegate>
#include <QMap>
#include <QStringList>

// ComboBoxDelegate: edits a cell with a combo box of the choices given for
// its row (none for a row without a list). The editor starts on the first
// choice and moves to the cell's text when that is one of the choices
// (exact, case-sensitive); committing stores the combo box's text.
class ComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit ComboBoxDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The choices of one row, replacing earlier ones.
    void setItems(int row, const QStringList &items);

private:
    QMap<int, QStringList> m_mapItems;
};

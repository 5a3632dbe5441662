/*
 * Gives table cells a drop-down whose choices depend on the row. setItems() stores a list per row
 * number, createEditor() loads it into a new combo box, and setEditorData() and setModelData()
 * carry the text from cell to box and back. The row number is the sole key, so a refilled table
 * needs setItems() again.
 */
#include "modehost/comboboxdelegate.h"

#include <QComboBox>

ComboBoxDelegate::ComboBoxDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *ComboBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *pCombo = new QComboBox(parent);
    pCombo->addItems(m_mapItems.value(index.row()));
    pCombo->setCurrentIndex(0);
    return pCombo;
}

void ComboBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *pCombo = qobject_cast<QComboBox *>(editor);
    if (!pCombo) {
        QItemDelegate::setEditorData(editor, index);
        return;
    }
    // Without a match the box stays on entry 0, so a commit then replaces the cell's text with the
    // first choice.
    const int i = pCombo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        pCombo->setCurrentIndex(i);
}

void ComboBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *pCombo = qobject_cast<QComboBox *>(editor);
    if (!pCombo) {
        QItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, pCombo->currentText(), Qt::EditRole);
}

void ComboBoxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void ComboBoxDelegate::setItems(int row, const QStringList &items)
{
    m_mapItems[row] = items;
}

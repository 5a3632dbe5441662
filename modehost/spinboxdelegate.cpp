/*
 * Lets an item view edit a cell in a spin box, which is created, filled from the model's edit
 * role, laid over the cell and finally read back into the model.
 */
#include "modehost/spinboxdelegate.h"

#include <QSpinBox>

SpinBoxDelegate::SpinBoxDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *SpinBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *pSpin = new QSpinBox(parent);
    pSpin->setRange(0, 100);
    return pSpin;
}

void SpinBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *pSpin = qobject_cast<QSpinBox *>(editor);
    if (!pSpin) {
        QItemDelegate::setEditorData(editor, index);
        return;
    }
    // Data that is no number becomes 0, and the spin box clamps to its range, so 150 shows as 100.
    pSpin->setValue(index.data(Qt::EditRole).toInt());
}

void SpinBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *pSpin = qobject_cast<QSpinBox *>(editor);
    if (!pSpin) {
        QItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Parses text still being typed, which value() might otherwise not reflect yet.
    pSpin->interpretText();
    model->setData(index, pSpin->value(), Qt::EditRole);
}

void SpinBoxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

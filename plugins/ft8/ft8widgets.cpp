#include "plugins/ft8/ft8widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

FT8V2_Widget::FT8V2_Widget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FT8V2_Widget"));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    ListBandActivity = new QListWidget(this);
    ListBandActivity->setObjectName(QStringLiteral("ListBandActivity"));
    ListQSO = new QListWidget(this);
    ListQSO->setObjectName(QStringLiteral("ListQSO"));
    lists->addWidget(ListBandActivity);
    lists->addWidget(ListQSO);
    layout->addLayout(lists, 1);
    auto *controls = new QHBoxLayout;
    ComboBoxFreeText = new QComboBox(this);
    ComboBoxFreeText->setObjectName(QStringLiteral("ComboBoxFreeText"));
    ComboBoxFreeText->setEditable(true);
    RadioButtonEven = new QRadioButton(tr("Even"), this);
    RadioButtonEven->setObjectName(QStringLiteral("RadioButtonEven"));
    RadioButtonOdd = new QRadioButton(tr("Odd"), this);
    RadioButtonOdd->setObjectName(QStringLiteral("RadioButtonOdd"));
    controls->addWidget(ComboBoxFreeText, 1);
    controls->addWidget(RadioButtonEven);
    controls->addWidget(RadioButtonOdd);
    layout->addLayout(controls);
}

void FT8V2_Widget::SelectManualMessage(const QString &text)
{
    if (text.isEmpty())
        return;
    int i = ComboBoxFreeText->findText(text);
    if (i < 0) {
        ComboBoxFreeText->addItem(text, QVariant());
        i = ComboBoxFreeText->count() - 1;
    }
    ComboBoxFreeText->setCurrentIndex(i);
}

void FT8V2_Widget::AddRow(const QString &row)
{
    ListBandActivity->addItem(row);
}

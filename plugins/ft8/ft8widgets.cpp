#include "plugins/ft8/ft8widgets.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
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

FT8V2_ToolBar::FT8V2_ToolBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FT8V2_ToolBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto spin = [this](const char *name) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0.0, 5000.0);
        s->setDecimals(0);
        s->setSuffix(QStringLiteral(" Hz"));
        s->setValue(1000.0);
        return s;
    };
    auto button = [this](const char *name, const QString &text, bool checkable) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setCheckable(checkable);
        return b;
    };
    SpinBoxRxFrequency = spin("SpinBoxRxFrequency");
    ToolButtonRxFrequencyLocked = button("ToolButtonRxFrequencyLocked", tr("Rx lock"), true);
    ButtonRxFrequecyToTx = button("ButtonRxFrequecyToTx", tr("Rx>Tx"), false);
    ButtonTxFrequecyToRx = button("ButtonTxFrequecyToRx", tr("Tx>Rx"), false);
    SpinBoxTxFrequency = spin("SpinBoxTxFrequency");
    ToolButtonTxFrequencyLocked = button("ToolButtonTxFrequencyLocked", tr("Tx lock"), true);
    for (QWidget *w :
         std::initializer_list<QWidget *> {SpinBoxRxFrequency, ToolButtonRxFrequencyLocked, ButtonRxFrequecyToTx,
                                           ButtonTxFrequecyToRx, SpinBoxTxFrequency, ToolButtonTxFrequencyLocked})
        layout->addWidget(w);
}

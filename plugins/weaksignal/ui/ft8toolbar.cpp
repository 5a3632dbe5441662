#include "plugins/weaksignal/ui/ft8toolbar.h"

#include "plugins/weaksignal/ui/ft8indicators.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QToolButton>

namespace {

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpinBox *frequencyBox(const char *name)
{
    auto *box = named(new QSpinBox, name);
    box->setMinimumWidth(65);
    return box;
}

QToolButton *lockButton(const char *name, const QString &toolTip)
{
    auto *button = named(new QToolButton, name);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(toolTip);
    return button;
}

QPushButton *transferButton(const char *name, const QString &text, const QString &toolTip)
{
    auto *button = named(new QPushButton(text), name);
    button->setFixedWidth(40);
    button->setToolTip(toolTip);
    // Hidden before it is added, the bar keeps its action hidden, and with
    // it disabled: the transfer is not offered.
    button->hide();
    return button;
}

} // namespace

// The shared pictures live in a static library, whose resource object
// is linked in only through this reference. Q_INIT_RESOURCE must stand
// outside any namespace.
static void initWeakSignalResources()
{
    Q_INIT_RESOURCE(weaksignal);
}

FT8V2_ToolBar::FT8V2_ToolBar(QWidget *parent) : FT8V2_ToolBar(parent, new FT8V2_AudioLevelBar) {}

FT8V2_ToolBar::FT8V2_ToolBar(QWidget *parent, FT8V2_AudioLevelBar *levelBar) : QToolBar(parent)
{
    static const bool resources = (initWeakSignalResources(), true);
    Q_UNUSED(resources)
    setObjectName(QStringLiteral("FT8V2_ToolBar"));
    LevelBar = named(levelBar, "LevelBar");
    SpinBoxRxFrequency = frequencyBox("SpinBoxRxFrequency");
    ToolButtonRxFrequencyLocked = lockButton("ToolButtonRxFrequencyLocked", tr("Lock/Unlock Rx Frequency"));
    ButtonRxFrequecyToTx = transferButton("ButtonRxFrequecyToTx", tr("To Tx"), tr("Set Rx Frequency to Tx"));
    SpinBoxTxFrequency = frequencyBox("SpinBoxTxFrequency");
    ToolButtonTxFrequencyLocked = lockButton("ToolButtonTxFrequencyLocked", tr("Lock/Unlock Tx Frequency"));
    ButtonTxFrequecyToRx = transferButton("ButtonTxFrequecyToRx", tr("To Rx"), tr("Set Tx Frequency to Rx"));
    LabelSlotSecond = named(new QLabel, "LabelSlotSecond");
    // At least 40, and room for the longest count ("14/15 "): in a crowded
    // status bar the label got 40 and cut it. A mode with other counts
    // fits the label to them (fitSlotSecond).
    fitSlotSecond({QStringLiteral("14/15 ")});
    LabelSlotSecond->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressSlot = named(new QProgressBar, "ProgressSlot");
    ProgressSlot->setMinimumWidth(100);
    ProgressSlot->setFormat(QString());

    addWidget(LevelBar);
    addWidget(LabelSlotSecond);
    addWidget(ProgressSlot);
    addSeparator();
    addWidget(new QLabel(tr(" Rx: ")));
    addWidget(SpinBoxRxFrequency);
    addWidget(ToolButtonRxFrequencyLocked);
    addWidget(ButtonRxFrequecyToTx);
    addSeparator();
    addWidget(new QLabel(tr(" Tx: ")));
    addWidget(SpinBoxTxFrequency);
    addWidget(ToolButtonTxFrequencyLocked);
    addWidget(ButtonTxFrequecyToRx);
}

void FT8V2_ToolBar::fitSlotSecond(const QStringList &texts)
{
    // The size is fixed, at that of the widest count: the count changes
    // every second or tenth, and a label whose least and largest sizes are
    // one does not make the window around it lay itself out again at each
    // new text.
    const QString shown = LabelSlotSecond->text();
    QSize size(40, 0);
    for (const QString &text : texts) {
        LabelSlotSecond->setText(text);
        size = size.expandedTo(LabelSlotSecond->sizeHint());
    }
    LabelSlotSecond->setText(shown);
    LabelSlotSecond->setFixedSize(size);
}

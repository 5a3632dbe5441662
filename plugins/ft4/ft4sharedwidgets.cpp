/*
 * Adapts the shared FT8 widgets to FT4, mainly by setting base members after the base constructor
 * has run, and otherwise by overriding paint and the pointer events. The toolbar and the list also
 * hand the base constructor FT4 parts, which later casts rely on.
 */
#include "plugins/ft4/ft4sharedwidgets.h"

#include <QDebug>
#include <QLineEdit>
#include <QStringList>

#include <cmath>

FT4_AudioLevelBar::FT4_AudioLevelBar(QWidget *parent) : FT8V2_AudioLevelBar(parent)
{
    Level = -80.0;
}

// The cast holds as long as LevelBar is the FT4_AudioLevelBar handed to the base here.
FT4_ToolBar::FT4_ToolBar(QWidget *parent)
    : FT8V2_ToolBar(parent, new FT4_AudioLevelBar), levelBar(static_cast<FT4_AudioLevelBar *>(LevelBar)),
      slotTimeLabel(LabelSlotSecond), slotProgressBar(ProgressSlot), rxSpinBox(SpinBoxRxFrequency),
      rxLockButton(ToolButtonRxFrequencyLocked), toTxButton(ButtonRxFrequecyToTx), txSpinBox(SpinBoxTxFrequency),
      txLockButton(ToolButtonTxFrequencyLocked), toRxButton(ButtonTxFrequecyToRx)
{
    setObjectName(QStringLiteral("FT4_ToolBar"));
    QStringList counts;
    for (int ms = 0; ms <= 7500; ms += 100)
        counts << slotTimeText(ms);
    fitSlotSecond(counts);
}

QString FT4_ToolBar::slotTimeText(int msInSlot)
{
    // Rounds to whole tenths first: 3449 ms gives 34.49, then 34, then "3.4". Six significant
    // digits hide binary residue such as 0.30000000000000004.
    QString seconds = QString::number(std::round(msInSlot * 0.01) * 0.1, 'g', 6);
    // 'g' drops a trailing zero, so 3000 ms yields "3" and becomes "3.0".
    if (seconds.size() == 1)
        seconds += QStringLiteral(".0");
    return seconds + QStringLiteral("/7.5 ");
}

FT4_LogQSODialog::FT4_LogQSODialog(QWidget *parent) : FT8V2_LogQSODialog(parent)
{
    if (auto *mode = findChild<QLineEdit *>(QStringLiteral("EditMode")))
        mode->setText(QStringLiteral("FT4"));
}

FT4_DrawItemDelegate::FT4_DrawItemDelegate(QObject *parent) : FT8V2_DrawItemDelegate(parent) {}

void FT4_DrawItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!paintingEnabled)
        return;
    FT8V2_DrawItemDelegate::paint(painter, option, index);
}

FT4_ListWidget::FT4_ListWidget(QWidget *parent)
    : FT8V2_ListWidget(parent, [](QObject *list) -> FT8V2_DrawItemDelegate * { return new FT4_DrawItemDelegate(list); })
{
    frameColor = Qt::black;
}

void FT4_ListWidget::enterEvent(QEvent *event)
{
    qDebug() << "enter";
    FT8V2_ListWidget::enterEvent(event);
    viewport()->repaint();
}

void FT4_ListWidget::leaveEvent(QEvent *event)
{
    qDebug() << "leave";
    FT8V2_ListWidget::leaveEvent(event);
    viewport()->repaint();
}

void FT4_StatusAnimator::enterEvent(QEvent *event)
{
    // Calls QWidget directly, bypassing any FT8V2_StatusAnimator handling.
    QWidget::enterEvent(event);
}

void FT4_StatusAnimator::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
}

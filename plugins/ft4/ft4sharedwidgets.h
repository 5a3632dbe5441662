#pragma once

// The FT8 and FT4 modes' shared widgets under FT4's names. Each is the
// shared class with only what FT4 differs in: its member names (references
// to the shared members, so both names reach the same widget or value) and
// the few places where FT4 paints or starts differently:
// - FT4_AudioLevelBar starts at -80 dB;
// - FT4_DrawItemDelegate draws nothing at all while painting is off;
// - FT4_ListWidget starts with a black frame pen (never drawn before the
//   pointer has entered) and repaints at once on enter and leave;
// - FT4_StatusAnimator keeps its black outline when the pointer is over it;
// - FT4_LogQSODialog names FT4 in its mode field.
// GUI thread only.

#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"
#include "plugins/weaksignal/ui/ft8logqsodialog.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"

class FT4_AudioLevelBar : public FT8V2_AudioLevelBar
{
    Q_OBJECT

public:
    explicit FT4_AudioLevelBar(QWidget *parent = nullptr);
};

class FT4_ToolBar : public FT8V2_ToolBar
{
    Q_OBJECT

public:
    explicit FT4_ToolBar(QWidget *parent = nullptr);

    // The time into the slot as the bar shows it, in tenths ("3.4/7.5 ").
    static QString slotTimeText(int msInSlot);

    FT4_AudioLevelBar *const levelBar;
    QLabel *const slotTimeLabel;
    QProgressBar *const slotProgressBar;
    QSpinBox *const rxSpinBox;
    QToolButton *const rxLockButton;
    QPushButton *const toTxButton;
    QSpinBox *const txSpinBox;
    QToolButton *const txLockButton;
    QPushButton *const toRxButton;
};

class FT4_DrawItemDelegate : public FT8V2_DrawItemDelegate
{
    Q_OBJECT

public:
    explicit FT4_DrawItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    bool &paintingEnabled = paintEnabled;
    QList<FT8V2_RowColours> &rowDecorations = rowRecords;
};

class FT4_LogQSODialog : public FT8V2_LogQSODialog
{
    Q_OBJECT

public:
    // Its mode field names FT4.
    explicit FT4_LogQSODialog(QWidget *parent = nullptr);
};

class FT4_ListWidget : public FT8V2_ListWidget
{
    Q_OBJECT

public:
    explicit FT4_ListWidget(QWidget *parent = nullptr);

    QColor &frameColor = frameColour;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

class FT4_StatusAnimator : public FT8V2_StatusAnimator
{
    Q_OBJECT

public:
    using FT8V2_StatusAnimator::FT8V2_StatusAnimator;

    int &animationMode = DisplayMode;
    float &position = Position;
    float &step = StepDirection;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

#pragma once

// The FT8 and FT4 modes' strip in the receive window's status bar: the
// input level, the second and progress of the current slot, and the receive
// and transmit audio frequencies with their locks. It holds no logic: the
// mode object creates it without a parent, connects the buttons to its own
// slots, and sets every control from its 100-ms controls timer. The lock
// pictures come from the shared resources (plugins/weaksignal/res),
// registered by the tool bar with Q_INIT_RESOURCE because ws_ui is a static
// library.

#include <QToolBar>

class FT8V2_AudioLevelBar;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStringList;
class QToolButton;

class FT8V2_ToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit FT8V2_ToolBar(QWidget *parent = nullptr);

    // Fixes the slot second label at the size of the widest of `texts` (the
    // counts the mode shows there), and at least 40 pixels wide.
    void fitSlotSecond(const QStringList &texts);

    FT8V2_AudioLevelBar *LevelBar = nullptr;
    QSpinBox *SpinBoxRxFrequency = nullptr;
    QToolButton *ToolButtonRxFrequencyLocked = nullptr;
    // The transfer buttons are not offered: hidden (and so disabled) on the
    // bar; their mode slots stay.
    QPushButton *ButtonRxFrequecyToTx = nullptr;
    QSpinBox *SpinBoxTxFrequency = nullptr;
    QToolButton *ToolButtonTxFrequencyLocked = nullptr;
    QPushButton *ButtonTxFrequecyToRx = nullptr;
    QLabel *LabelSlotSecond = nullptr;
    QProgressBar *ProgressSlot = nullptr;

protected:
    // A mode's own level bar (a subclass of the shared one) in place of the
    // shared one; the bar takes it over.
    FT8V2_ToolBar(QWidget *parent, FT8V2_AudioLevelBar *levelBar);
};

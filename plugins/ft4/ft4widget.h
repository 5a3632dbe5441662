#pragma once

// The FT4 mode's operating panel: the two decode lists side by side ("All
// decodes", "My activity") in a splitter, and a right-hand column of at most
// 302 pixels with the QSO controls, the partner's call, locator and report,
// the standard messages, the free text and the 300 x 70 status frame with
// its animator. Passive: it builds its children and exposes every control;
// the mode object connects and polls them. GUI thread only.

#include <QWidget>

class FT4_DrawItemDelegate;
class FT4_ListWidget;
class FT4_StatusAnimator;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolBar;
class QVBoxLayout;

class FT4_Widget : public QWidget
{
    Q_OBJECT

public:
    explicit FT4_Widget(QWidget *parent = nullptr);
    ~FT4_Widget() override;

    QHBoxLayout *GlobalLayout = nullptr;
    QSplitter *Splitter = nullptr;
    QWidget *WidgetBandActivity = nullptr;
    QVBoxLayout *LayoutLeft = nullptr;
    FT4_ListWidget *ListWidgetAllMessages = nullptr;
    QToolBar *ToolBarAllMessages = nullptr;
    QCheckBox *CheckBoxOnlyCQ = nullptr;
    QCheckBox *CheckBoxAutoScroll = nullptr;
    QCheckBox *CheckBoxTuneOnClick = nullptr;
    QPushButton *ButtonClearAllMessages = nullptr;
    QPushButton *ButtonToEndAllMessages = nullptr;
    QWidget *WidgetQSOActiviry = nullptr;
    QVBoxLayout *LayoutCenter = nullptr;
    FT4_ListWidget *ListWidgetQSOMessages = nullptr;
    QToolBar *ToolBarQSOMessages = nullptr;
    QCheckBox *CheckBoxRxFrequencyOn = nullptr;
    QPushButton *ButtonClearQSOMessages = nullptr;
    QPushButton *ButtonToEndQSOMessages = nullptr;
    QGroupBox *GroupBoxQSOPassage = nullptr;
    QCheckBox *CheckBoxAutomatedQSO = nullptr;
    QCheckBox *CheckBoxRespondToFirstCall = nullptr;
    QLabel *LabelHound = nullptr;
    QFrame *FrameRight = nullptr;
    QVBoxLayout *LayoutFrameRight = nullptr;
    QHBoxLayout *LayoutDX = nullptr;
    QLineEdit *EditHisCall = nullptr;
    QLineEdit *EditHisGrID = nullptr;
    QLineEdit *EditMyReport = nullptr;
    QHBoxLayout *LayoutManualControls = nullptr;
    QPushButton *ButtonManualGenegate = nullptr;
    QListWidget *ListWidgetManualMessages = nullptr;
    QGroupBox *GroupBoxTimeSlotToTransmit = nullptr;
    QRadioButton *RadioButtonOdd = nullptr;
    QRadioButton *RadioButtonEven = nullptr;
    QRadioButton *RadioButtonAny = nullptr;
    QHBoxLayout *LayoutTextToSendControls = nullptr;
    QComboBox *ComboBoxFreeText = nullptr;
    QPushButton *ButtonFreeTextSend = nullptr;
    QFrame *FrameQSO = nullptr;
    QPushButton *ButtonLogQSO = nullptr;
    QPushButton *ButtonClearQSO = nullptr;
    QPushButton *ButtonTerminateExchange = nullptr;
    QCheckBox *CheckBoxEnableTx = nullptr;
    QLabel *LabelExchangeState = nullptr;
    FT4_StatusAnimator *StatusAnimator = nullptr;
    FT4_DrawItemDelegate *ItemDelegate = nullptr;
};

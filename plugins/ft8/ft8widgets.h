#pragma once

// The FT8 main window, the alternative to the six-row QSO panel: two
// decode lists side by side ("All decodes" and "My activity"), and on the
// right the QSO controls: automation switches, the transmit slot choice,
// the DX station's call, locator and report, the standard messages, a free
// text and the QSO status frame. A passive view: the mode object fills the
// lists, writes and reads the controls on its controls timer; the handlers
// only turn user actions into calls of the mode's operations and do nothing
// while ownerMode is null (Clear and To end work without a mode). The mode
// reaches the controls directly, so they are public.
//
// The free-text box is not limited here: a text the encoder cannot take is
// refused by the mode.

#include <QWidget>

class FT8V2_KovMode;
class FT8V2_ListWidget;
class FT8V2_StatusAnimator;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolBar;
class QVBoxLayout;

class FT8V2_Widget : public QWidget
{
    Q_OBJECT

public:
    explicit FT8V2_Widget(QWidget *parent = nullptr);
    ~FT8V2_Widget() override;

    // Makes the first manual message with exactly this text current; no
    // match changes nothing.
    void SelectManualMessage(const QString &text);
    // The session's messages into the manual list, row 0 current.
    void FillManualMessages();
    // The blank-separated word of the item's text under the last press in
    // the list the mouse is in; empty at x = 0 or with the mouse in
    // neither list. Rows use a fixed-pitch font, so the column is x over
    // the width of a blank.
    QString WordUnderMouse(const QListWidgetItem *item) const;

    FT8V2_KovMode *ownerMode = nullptr;

    QHBoxLayout *GlobalLayout = nullptr;
    QSplitter *Splitter = nullptr;
    QWidget *WidgetBandActivity = nullptr;
    QVBoxLayout *LayoutLeft = nullptr;
    QLabel *LabelBandActivity = nullptr;
    FT8V2_ListWidget *ListWidgetAllMessages = nullptr;
    QToolBar *ToolBarAllMessages = nullptr;
    QCheckBox *CheckBoxOnlyCQ = nullptr;
    QCheckBox *CheckBoxAutoScroll = nullptr;
    QCheckBox *CheckBoxTuneOnClick = nullptr;
    QPushButton *ButtonClearAllMessages = nullptr;
    QPushButton *ButtonToEndAllMessages = nullptr;
    QWidget *WidgetQSOActiviry = nullptr;
    QVBoxLayout *LayoutCenter = nullptr;
    QLabel *LabelQSOActivity = nullptr;
    FT8V2_ListWidget *ListWidgetQSOMessages = nullptr;
    QToolBar *ToolBarQSOMessages = nullptr;
    QCheckBox *CheckBoxCaptureMessagesOnRxFrequency = nullptr;
    QPushButton *ButtonClearQSOMessages = nullptr;
    QPushButton *ButtonToEndQSOMessages = nullptr;
    QFrame *FrameRight = nullptr;
    QVBoxLayout *LayoutFrameRight = nullptr;
    QGroupBox *GroupBoxQSOPassage = nullptr;
    QCheckBox *CheckBoxAutomatedQSO = nullptr;
    QCheckBox *CheckBoxRespondToFirstCall = nullptr;
    QGroupBox *GroupBoxTimeSlotToTransmit = nullptr;
    QRadioButton *RadioButtonEven = nullptr;
    QRadioButton *RadioButtonOdd = nullptr;
    QRadioButton *RadioButtonAny = nullptr;
    QHBoxLayout *LayoutDX = nullptr;
    QLabel *LabelDX = nullptr;
    QLineEdit *EditHisCall = nullptr;
    QLineEdit *EditHisGrID = nullptr;
    QLineEdit *EditMyReport = nullptr;
    QHBoxLayout *LayoutManualControls = nullptr;
    QLabel *LabelStandartMessages = nullptr;
    QPushButton *ButtonManualGenegate = nullptr;
    QListWidget *ListWidgetManualMessages = nullptr;
    QHBoxLayout *LayoutTextToSendControls = nullptr;
    QComboBox *ComboBoxFreeText = nullptr;
    QPushButton *ButtonFreeTextSend = nullptr;
    QFrame *FrameQSO = nullptr;
    FT8V2_StatusAnimator *StatusAnimator = nullptr;
    QLabel *LabelExchangeState = nullptr;
    QPushButton *ButtonTerminateExchange = nullptr;
    QPushButton *ButtonClearQSO = nullptr;
    QPushButton *ButtonLogQSO = nullptr;
    QLabel *LabelQSOMode = nullptr;

public slots:
    void slotOnDecodingClicked(QListWidgetItem *Item);
    void slotOnDecodingDoubleClicked(QListWidgetItem *Item);
    void slotOnButtonClearAllMessagesClicked();
    void slotOnButtonClearQSOMessagesClicked();
    void slotOnButtonToEndAllMessagesClicked();
    void slotOnButtonToEndQSOMessagesClicked();
    void slotOnButtonGenegateClicked();
    void slotOnButtonSendClicked();
    void slotOnListWidgetManualMessagesItemClicked(QListWidgetItem *Item);
    void slotOnListWidgetManualMessagesItemDoubleClicked(QListWidgetItem *Item);
    void slotOnButtonLogQSOClicked();
    void slotOnButtonClearQSOClicked();
    void slotOnButtonTerminateExchangeClicked();
};

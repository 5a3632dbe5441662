#pragma once

// The six-row QSO panel, the FT8 window a new mode object shows first: all
// decodes on the left; on the right the own QSO's messages above six
// transmit rows (an editable message, a radio button choosing it as the
// next message, a Tx button sending it at once), and a row of switches and
// buttons below. A passive view: the mode object fills the rows and views
// and keeps the switches in step; the handlers call the mode's operations
// and do nothing while ownerMode is null.

#include <QPushButton>
#include <QWidget>

class FT8V2_DisplayText;
class FT8V2_KovMode;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QVBoxLayout;

// A push button that reports right clicks by a signal of its own instead
// of clicking.
class QRightClickButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

signals:
    void rightClicked();

public slots:
    void mousePressEvent(QMouseEvent *e) override;
};

class FT8V2_JT_Widget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRows = 6;

    explicit FT8V2_JT_Widget(QWidget *parent = nullptr);

    // At least as wide as the row of switches and buttons with every
    // caption whole: the buttons leave their own hints out of the layout.
    QSize sizeHint() const override;

    // The session's messages into the rows: entry 0 (the CQ) into Tx6,
    // entries 1 to 5 into Tx1 to Tx5.
    void FillMessages();
    // Checks every row showing text (a later match wins).
    void SelectMessage(const QString &text);
    void SendCurrentMessage();

    FT8V2_KovMode *ownerMode = nullptr;
    QLineEdit *checkedEdit = nullptr;
    int checkedIndex = 0;
    QLineEdit *currentEdit = nullptr;
    qint64 lastEraseTime = 0;

    QVBoxLayout *LayoutGlobal = nullptr;
    QWidget *WidgetTop = nullptr;
    QHBoxLayout *LayoutTop = nullptr;
    QSplitter *Splitter = nullptr;
    FT8V2_DisplayText *ListWidgetAll = nullptr;
    QWidget *WidgetRight = nullptr;
    QVBoxLayout *LayoutRight = nullptr;
    FT8V2_DisplayText *ListWidgetQSO = nullptr;
    QGridLayout *LayoutQSOControls = nullptr;
    QLabel *LabelDX = nullptr;
    QLineEdit *EditHisCall = nullptr;
    QLineEdit *EditHisGrID = nullptr;
    QSpinBox *SpinBoxMyReport = nullptr;
    QPushButton *ButtonGenerate = nullptr;
    QLabel *LabelQSOMode = nullptr;
    QLineEdit *EditMessage[kRows] = {};
    QRadioButton *RadioButtonTx[kRows] = {};
    QRightClickButton *ButtonTx[kRows] = {};
    QHBoxLayout *LayoutTools = nullptr;
    QCheckBox *CheckBoxOnlyCQ = nullptr;
    QCheckBox *CheckBoxTuneOnClick = nullptr;
    QCheckBox *CheckBoxCaptureMessagesOnRxFrequency = nullptr;
    QCheckBox *CheckBoxQSOAutomated = nullptr;
    QCheckBox *CheckBoxQSORespondToFirstCall = nullptr;
    QCheckBox *CheckBoxTxEven = nullptr;
    QPushButton *ButtonErase = nullptr;
    QPushButton *ButtonLogQSO = nullptr;
    QPushButton *ButtonClearQSO = nullptr;
    QPushButton *ButtonEnableTx = nullptr;
    QPushButton *ButtonHaltTx = nullptr;

public slots:
    void slotDecodeClicked(QString Text, QString Word);
    void slotAllDecodeDoubleClicked(QString Text);
    void slotQSODecodeDoubleClicked(QString Text);
    void slotButtonEraseClicked();
    void slotButtonLogQSOClicked();
    void slotButtonClearQSOClicked();
    void slotButtonEnableTxClicked(bool Checked);
    void slotButtonHaltTxClicked();
    void slotRadioButtonClicked(bool checked);
    void ButtonTx1Clicked();
    void ButtonTx2Clicked();
    void ButtonTx3Clicked();
    void ButtonTx4Clicked();
    void ButtonTx5Clicked();
    void ButtonTx6Clicked();
    void ButtonTx4RightClicked();
    void slotClearAllMessages();
    void slotClearQSOMessages();
    void slotButtonGenegateClicked();

private:
    // Row i (0 = Tx1) as the one to send now.
    void txClicked(int row);
};

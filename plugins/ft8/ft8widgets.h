#pragma once

// The least of the FT8 windows that the mode object needs: the main window
// (free-text box, the two decode lists, the even/odd slot choice) and the
// status-bar tool bar (frequencies, their locks and transfer buttons). The
// main window keeps a non-owning pointer to the mode object and calls
// nothing while it is null.

#include <QWidget>

class FT8V2_KovMode;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QRadioButton;
class QToolButton;

class FT8V2_Widget : public QWidget
{
    Q_OBJECT

public:
    explicit FT8V2_Widget(QWidget *parent = nullptr);

    // Selects the message with this text in the free-text box (added when
    // it is not there).
    void SelectManualMessage(const QString &text);
    // A decode or own-transmission row at the end of the band-activity list.
    void AddRow(const QString &row);

    FT8V2_KovMode *Mode = nullptr;
    QComboBox *ComboBoxFreeText = nullptr;
    QListWidget *ListBandActivity = nullptr;
    QListWidget *ListQSO = nullptr;
    QRadioButton *RadioButtonEven = nullptr;
    QRadioButton *RadioButtonOdd = nullptr;
};

class FT8V2_ToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit FT8V2_ToolBar(QWidget *parent = nullptr);

    QDoubleSpinBox *SpinBoxRxFrequency = nullptr;
    QDoubleSpinBox *SpinBoxTxFrequency = nullptr;
    QToolButton *ToolButtonRxFrequencyLocked = nullptr;
    QToolButton *ToolButtonTxFrequencyLocked = nullptr;
    QToolButton *ButtonRxFrequecyToTx = nullptr;
    QToolButton *ButtonTxFrequecyToRx = nullptr;
};

#pragma once

// The least of the FT8 main window that the mode object needs: the
// free-text box, the two decode lists, the even/odd slot choice. It keeps a
// non-owning pointer to the mode object and calls nothing while it is null.

#include <QWidget>

class FT8V2_KovMode;
class QComboBox;
class QListWidget;
class QRadioButton;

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

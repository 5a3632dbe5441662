#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QCheckBox;
class QDateEdit;

// Asks for one QSL mark of the selected QSOs: a check box named after the
// field ("EQSL Sent", ...) that sets or clears the mark, and its date.
// Runs through UserPrompt::runDialog; the caller reads the answer.
class CEditQSLDateDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CEditQSLDateDlg(const QString &stFieldName, QWidget *parent = nullptr);
    ~CEditQSLDateDlg() override;

    bool isChecked() const;
    // The chosen date; a null date while the box is unticked.
    QDate date() const;

    QCheckBox *checkBox() const { return m_pCheck; }
    QDateEdit *dateEdit() const { return m_pDate; }

private:
    QCheckBox *m_pCheck = nullptr;
    QDateEdit *m_pDate = nullptr;
};

#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QCheckBox;
class QDateEdit;

// Asks for one QSL mark of the selected QSOs: a check box named after the
// field ("EQSL Sent", ...) that sets or clears the mark, and its date. The
// answer is taken on OK: isChecked() false and a null date() before, and a
// null date whenever the box was unticked. Runs through
// UserPrompt::runDialog; the caller applies the answer.
class CEditQSLDateDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CEditQSLDateDlg(const QString &stFieldName, QWidget *parent = nullptr);
    ~CEditQSLDateDlg() override;

    bool isChecked() const { return m_bChecked; }
    QDate date() const { return m_date; }

    QCheckBox *checkBox() const { return m_pCheck; }
    QDateEdit *dateEdit() const { return m_pDate; }

public slots:
    void accept() override;
    // Unticked: 1970-01-01, disabled; ticked: the taken date when there is
    // one, else today, enabled.
    void onStateChanged(int iState);

private:
    QCheckBox *m_pCheck = nullptr;
    QDateEdit *m_pDate = nullptr;
    bool m_bChecked = false;
    QDate m_date;
};

#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class CUpperCaseValidator;

// Asks for one line of text: a label, the line beside it, OK and Cancel.
// The text is taken only on OK (text() is empty before). Run it through
// UserPrompt::runDialog so that tests can answer it.
class CInputStringDialog : public QDialog
{
    Q_OBJECT
public:
    CInputStringDialog(const QString &stTitle, const QString &stLabel, const QString &stInitial,
                       QWidget *parent = nullptr);
    ~CInputStringDialog() override;

    // Upper-cases what is typed (true) or takes it as typed (false).
    void setUpperCase(bool bUpper);
    QString text() const { return m_stText; }

public slots:
    void accept() override;

private:
    QLineEdit *m_pEdit;
    CUpperCaseValidator *m_pUpper;
    QString m_stText;
};

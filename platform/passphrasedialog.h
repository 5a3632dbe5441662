#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the passphrase that seals the saved passwords: one masked field,
// or for a new passphrase two that must match and hold at least
// UserPrompt::kMinPassphraseLength characters (the reason shows under the
// fields and OK stays off until they do). Nothing typed is logged or kept
// past the dialog.
class CPassphraseDialog : public QDialog
{
    Q_OBJECT
public:
    CPassphraseDialog(const QString &stTitle, const QString &stText, bool bNew, QWidget *parent = nullptr);
    ~CPassphraseDialog() override;

    QString passphrase() const;

private:
    void check();

    bool m_bNew = false;
    QLineEdit *m_pPassphrase = nullptr;
    QLineEdit *m_pRepeat = nullptr;
    QLabel *m_pProblem = nullptr;
    QDialogButtonBox *m_pButtons = nullptr;
};

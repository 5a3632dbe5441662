#pragma once

#include <QValidator>

// Keeps a line edit in capital letters: every input is accepted and comes
// back upper-cased, the cursor where it was. Call-sign and locator fields
// of the log bars and of several dialogs use it. It is made without a
// parent; one instance may serve several fields of one owner.
class CUpperCaseValidator : public QValidator
{
    Q_OBJECT
public:
    explicit CUpperCaseValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
};

#pragma once

#include "platform/userprompt.h"

// The prompt of the running program: Qt message boxes and file dialogs,
// parented to the active window (getFileName's dialog has no parent).
class QtUserPrompt final : public UserPrompt
{
public:
    void information(const QString &stTitle, const QString &stText) override;
    void warning(const QString &stTitle, const QString &stText) override;
    void critical(const QString &stTitle, const QString &stText) override;
    bool question(const QString &stTitle, const QString &stText) override;
    // A box without parent, with the program's icon.
    Answer questionYesNoCancel(const QString &stTitle, const QString &stText, Answer defaultAnswer) override;
    QString getOpenFileName(const QString &stTitle, const QString &stDir, const QString &stFilter) override;
    QString getSaveFileName(const QString &stTitle, const QString &stDir, const QString &stFilter) override;
    // A file dialog of its own (no parent), run modally.
    QString getFileName(const QString &stTitle, const QString &stDir, const QString &stFilter) override;
    bool runDialog(QObject *pDialog) override;
    QString getColor(const QString &stTitle, const QString &stInitial) override;
    QString getColorWithAlpha(const QString &stTitle, const QString &stInitial) override;
    QString getFont(const QString &stTitle, const QString &stInitial) override;
    QString getMonospacedFont(const QString &stTitle, const QString &stInitial) override;
    QString getText(const QString &stTitle, const QString &stLabel, const QString &stInitial) override;
    QObject *execMenu(QObject *pMenu, const QPoint &globalPos) override;
    // CPassphraseDialog, parented to the active window.
    QString getPassphrase(const QString &stTitle, const QString &stText, bool bNew) override;
};

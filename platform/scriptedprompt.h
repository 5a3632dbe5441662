#pragma once

#include "platform/userprompt.h"

#include <QList>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

// The prompt of the tests: records every message and answers questions and
// file dialogs from queued answers (No / empty when the queue is empty). The
// file answers are handed back as queued, so a test gives absolute paths.
// Never blocks.
class ScriptedUserPrompt final : public UserPrompt
{
public:
    struct Entry
    {
        QString stKind; // "information", "warning", "critical", "question", "question3", "open", "save", "file",
                        // "dialog", "color", "font", "text", "menu", "passphrase", "new passphrase"
        QString stTitle; // a dialog's object name
        QString stText; // the message, or a file dialog's start folder
        QString stFilter; // a file dialog's name filter
    };

    ScriptedUserPrompt() { setInstance(this); }
    ~ScriptedUserPrompt() override
    {
        if (instance() == this)
            setInstance(nullptr);
    }

    void information(const QString &t, const QString &s) override
    {
        m_lEntries.append({QStringLiteral("information"), t, s, {}});
    }
    void warning(const QString &t, const QString &s) override
    {
        m_lEntries.append({QStringLiteral("warning"), t, s, {}});
    }
    void critical(const QString &t, const QString &s) override
    {
        m_lEntries.append({QStringLiteral("critical"), t, s, {}});
    }
    bool question(const QString &t, const QString &s) override
    {
        m_lEntries.append({QStringLiteral("question"), t, s, {}});
        return m_qAnswers.isEmpty() ? false : m_qAnswers.dequeue();
    }
    // Answered from m_qChoices (Cancel when empty).
    Answer questionYesNoCancel(const QString &t, const QString &s, Answer) override
    {
        m_lEntries.append({QStringLiteral("question3"), t, s, {}});
        return m_qChoices.isEmpty() ? Cancel : m_qChoices.dequeue();
    }
    QString getOpenFileName(const QString &t, const QString &d, const QString &f) override
    {
        m_lEntries.append({QStringLiteral("open"), t, d, f});
        return m_qFiles.isEmpty() ? QString() : m_qFiles.dequeue();
    }
    QString getSaveFileName(const QString &t, const QString &d, const QString &f) override
    {
        m_lEntries.append({QStringLiteral("save"), t, d, f});
        return m_qFiles.isEmpty() ? QString() : m_qFiles.dequeue();
    }
    QString getFileName(const QString &t, const QString &d, const QString &f) override
    {
        m_lEntries.append({QStringLiteral("file"), t, d, f});
        return m_qFiles.isEmpty() ? QString() : m_qFiles.dequeue();
    }

    // A dialog is not run: it is recorded and answered from m_qDialogs
    // (cancelled when empty). While m_qDialogActions holds an action, the
    // dialog is handed to the next one instead: it fills the dialog in and
    // presses its buttons as the operator does, and its answer is the
    // dialog's (a dialog the action opens in turn takes the action after).
    bool runDialog(QObject *pDialog) override
    {
        m_lEntries.append({QStringLiteral("dialog"), pDialog ? pDialog->objectName() : QString(), {}, {}});
        if (!m_qDialogActions.isEmpty())
            return m_qDialogActions.dequeue()(pDialog);
        return m_qDialogs.isEmpty() ? false : m_qDialogs.dequeue();
    }

    // The colour names queued in m_qColors (cancelled when empty).
    QString getColor(const QString &t, const QString &stInitial) override
    {
        m_lEntries.append({QStringLiteral("color"), t, stInitial, {}});
        return m_qColors.isEmpty() ? QString() : m_qColors.dequeue();
    }

    // The fonts queued in m_qFonts (cancelled when empty).
    QString getFont(const QString &t, const QString &stInitial) override
    {
        m_lEntries.append({QStringLiteral("font"), t, stInitial, {}});
        return m_qFonts.isEmpty() ? QString() : m_qFonts.dequeue();
    }
    // The texts queued in m_qTexts (cancelled when empty); the label is
    // recorded as the text, the initial text as the filter.
    QString getText(const QString &t, const QString &stLabel, const QString &stInitial) override
    {
        m_lEntries.append({QStringLiteral("text"), t, stLabel, stInitial});
        return m_qTexts.isEmpty() ? QString() : m_qTexts.dequeue();
    }
    // The passphrases queued in m_qPassphrases (cancelled when empty); the
    // question's text is recorded. As in the dialog, a new passphrase
    // shorter than kMinPassphraseLength cannot be given: it is cancelled.
    QString getPassphrase(const QString &t, const QString &stText, bool bNew) override
    {
        m_lEntries.append({bNew ? QStringLiteral("new passphrase") : QStringLiteral("passphrase"), t, stText, {}});
        const QString stGiven = m_qPassphrases.isEmpty() ? QString() : m_qPassphrases.dequeue();
        return bNew && stGiven.size() < kMinPassphraseLength ? QString() : stGiven;
    }
    // A menu is not shown: the texts of its visible entries are recorded
    // (one a line, separators as "-") and the entry whose text or object name
    // is the next of m_qMenuChoices is chosen (none when the queue is empty
    // or no entry matches; a disabled entry cannot be chosen). The chosen
    // entry is triggered before the menu returns it, as a shown menu does.
    // The entries are the actions the menu made itself, in their order;
    // sub-menus are not entered.
    QObject *execMenu(QObject *pMenu, const QPoint &) override
    {
        QStringList lTexts;
        QObject *pChosen = nullptr;
        const QString stChoice = m_qMenuChoices.isEmpty() ? QString() : m_qMenuChoices.dequeue();
        const QObjectList children = pMenu ? pMenu->children() : QObjectList();
        // A QMenu's first action, made by its constructor, stands for the
        // menu in a parent menu and is no entry of its own.
        bool bOwnAction = pMenu && pMenu->inherits("QMenu");
        for (QObject *pAction : children) {
            if (!pAction->inherits("QAction"))
                continue;
            if (std::exchange(bOwnAction, false) || !pAction->property("visible").toBool())
                continue;
            const QString stText = pAction->property("text").toString();
            lTexts << (stText.isEmpty() ? QStringLiteral("-") : stText);
            if (!stText.isEmpty() && !stChoice.isEmpty() && !pChosen
                && (stText == stChoice || pAction->objectName() == stChoice))
                pChosen = pAction;
        }
        // As a shown menu does, the choice triggers its action.
        if (!chooseMenuEntry(pMenu, pChosen))
            pChosen = nullptr;
        m_lEntries.append(
            {QStringLiteral("menu"), pMenu ? pMenu->objectName() : QString(), lTexts.join(QLatin1Char('\n')), {}});
        return pChosen;
    }

    int count(const QString &stKind) const
    {
        int n = 0;
        for (const Entry &e : m_lEntries)
            n += e.stKind == stKind ? 1 : 0;
        return n;
    }

    QList<Entry> m_lEntries;
    QQueue<bool> m_qAnswers;
    QQueue<Answer> m_qChoices;
    QQueue<QString> m_qFiles;
    QQueue<bool> m_qDialogs;
    QQueue<std::function<bool(QObject *)>> m_qDialogActions;
    QQueue<QString> m_qColors;
    QQueue<QString> m_qFonts;
    QQueue<QString> m_qMenuChoices;
    QQueue<QString> m_qTexts;
    QQueue<QString> m_qPassphrases;
};

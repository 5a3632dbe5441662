#pragma once

// A prompt for window tests: records the boxes and runs each modal dialog
// through a function the test gives (which types into it and presses a
// button); no dialog blocks. Questions get the test's answer (the queued
// ones first, then m_bAnswer, No unless set); file dialogs the queued
// names (cancelled when none is left).

#include "platform/userprompt.h"

#include <QAction>
#include <QDialog>
#include <QList>
#include <QMenu>
#include <QQueue>
#include <QStringList>

#include <functional>

class TypingPrompt final : public UserPrompt
{
public:
    // Every box and dialog in order.
    struct Entry
    {
        QString stKind; // "information", "warning", "critical", "question", "open", "save", "file", "color", "font"
        QString stTitle;
        QString stText; // the message, or a file dialog's start
        QString stFilter;
    };

    TypingPrompt() { setInstance(this); }
    ~TypingPrompt() override
    {
        if (instance() == this)
            setInstance(nullptr);
    }
    void information(const QString &t, const QString &s) override { box("information", t, s); }
    void warning(const QString &t, const QString &s) override { box("warning", t, s); }
    void critical(const QString &t, const QString &s) override { box("critical", t, s); }
    bool question(const QString &t, const QString &s) override
    {
        box("question", t, s);
        return m_qAnswers.isEmpty() ? m_bAnswer : m_qAnswers.dequeue();
    }
    QString getOpenFileName(const QString &t, const QString &d, const QString &f) override
    {
        return file("open", t, d, f);
    }
    QString getSaveFileName(const QString &t, const QString &d, const QString &f) override
    {
        return file("save", t, d, f);
    }
    QString getFileName(const QString &t, const QString &d, const QString &f) override { return file("file", t, d, f); }
    // A dialog the function leaves alone counts as closed.
    bool runDialog(QObject *pDialog) override
    {
        auto *pDlg = qobject_cast<QDialog *>(pDialog);
        if (!pDlg)
            return false;
        ++m_iDialogs;
        pDlg->setResult(0);
        if (m_fnDialog)
            m_fnDialog(pDlg);
        return pDlg->result() == QDialog::Accepted;
    }
    // The colour dialog's answer (empty: cancelled).
    QString getColor(const QString &t, const QString &stInitial) override
    {
        m_lEntries.append({QStringLiteral("color"), t, stInitial, {}});
        return m_stColor;
    }

    // The font dialog's answer (empty: cancelled).
    QString getFont(const QString &t, const QString &stInitial) override
    {
        m_lEntries.append({QStringLiteral("font"), t, stInitial, {}});
        return m_stFont;
    }

    // A menu: its entries' texts are recorded in m_lMenus (separators as "-"), and the
    // entry whose text is m_stMenuChoice is chosen (none when empty); as in a shown
    // menu, the chosen entry is triggered before the menu returns it.
    QObject *execMenu(QObject *pMenu, const QPoint &) override
    {
        auto *pQMenu = qobject_cast<QMenu *>(pMenu);
        if (!pQMenu)
            return nullptr;
        QStringList lTexts;
        QAction *pChosen = nullptr;
        for (QAction *pAction : pQMenu->actions()) {
            lTexts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
            if (!pAction->isSeparator() && !m_stMenuChoice.isEmpty() && pAction->text() == m_stMenuChoice)
                pChosen = pAction;
        }
        m_lMenus << lTexts;
        return chooseMenuEntry(pQMenu, pChosen) ? pChosen : nullptr;
    }

    int count(const QString &stKind) const
    {
        int n = 0;
        for (const Entry &e : m_lEntries)
            n += e.stKind == stKind ? 1 : 0;
        return n;
    }

    QStringList m_lBoxes;
    QList<Entry> m_lEntries;
    std::function<void(QDialog *)> m_fnDialog;
    bool m_bAnswer = false;
    QQueue<bool> m_qAnswers;
    QQueue<QString> m_qFiles;
    QString m_stColor;
    QString m_stFont;
    QList<QStringList> m_lMenus;
    QString m_stMenuChoice;
    int m_iDialogs = 0;

private:
    void box(const char *pszKind, const QString &t, const QString &s)
    {
        m_lBoxes << s;
        m_lEntries.append({QString::fromLatin1(pszKind), t, s, {}});
    }
    QString file(const char *pszKind, const QString &t, const QString &d, const QString &f)
    {
        m_lEntries.append({QString::fromLatin1(pszKind), t, d, f});
        return m_qFiles.isEmpty() ? QString() : m_qFiles.dequeue();
    }
};

#pragma once

#include "platform/userprompt.h"

#include <QList>
#include <QObject>
#include <QQueue>

// The prompt of the tests: records every message and answers questions and
// file dialogs from queued answers (No / empty when the queue is empty). The
// file answers are handed back as queued, so a test gives absolute paths.
// Never blocks.
class ScriptedUserPrompt final : public UserPrompt
{
public:
    struct Entry
    {
        QString stKind; // "information", "warning", "critical", "question", "open", "save", "file", "dialog", "color"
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
    // (cancelled when empty).
    bool runDialog(QObject *pDialog) override
    {
        m_lEntries.append({QStringLiteral("dialog"), pDialog ? pDialog->objectName() : QString(), {}, {}});
        return m_qDialogs.isEmpty() ? false : m_qDialogs.dequeue();
    }

    // The colour names queued in m_qColors (cancelled when empty).
    QString getColor(const QString &t, const QString &stInitial) override
    {
        m_lEntries.append({QStringLiteral("color"), t, stInitial, {}});
        return m_qColors.isEmpty() ? QString() : m_qColors.dequeue();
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
    QQueue<QString> m_qFiles;
    QQueue<bool> m_qDialogs;
    QQueue<QString> m_qColors;
};

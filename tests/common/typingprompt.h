#pragma once

// A prompt for window tests: records the boxes and runs each modal dialog
// through a function the test gives (which types into it and presses a
// button); no dialog blocks. Questions get the test's answer (No unless
// set).

#include "platform/userprompt.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class TypingPrompt final : public UserPrompt
{
public:
    TypingPrompt() { setInstance(this); }
    ~TypingPrompt() override
    {
        if (instance() == this)
            setInstance(nullptr);
    }
    void information(const QString &, const QString &s) override { m_lBoxes << s; }
    void warning(const QString &, const QString &s) override { m_lBoxes << s; }
    void critical(const QString &, const QString &s) override { m_lBoxes << s; }
    bool question(const QString &, const QString &s) override
    {
        m_lBoxes << s;
        return m_bAnswer;
    }
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getFileName(const QString &, const QString &, const QString &) override { return {}; }
    // A dialog the function leaves alone counts as closed.
    bool runDialog(QObject *pDialog) override
    {
        auto *pDlg = qobject_cast<QDialog *>(pDialog);
        if (!pDlg)
            return false;
        pDlg->setResult(0);
        if (m_fnDialog)
            m_fnDialog(pDlg);
        return pDlg->result() == QDialog::Accepted;
    }

    QStringList m_lBoxes;
    std::function<void(QDialog *)> m_fnDialog;
    bool m_bAnswer = false;
};

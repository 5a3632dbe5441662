#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class QObject;

// Stands in for the message boxes and file dialogs the program shows: every
// question to the user goes through this one interface, so that engines
// never open a window themselves and tests can answer from a script.
// Calls come from the GUI thread.
class UserPrompt
{
public:
    virtual ~UserPrompt() = default;

    virtual void information(const QString &stTitle, const QString &stText) = 0;
    virtual void warning(const QString &stTitle, const QString &stText) = 0;
    virtual void critical(const QString &stTitle, const QString &stText) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString &stTitle, const QString &stText) = 0;
    // Yes/No/Cancel question with a default button; closing the box is
    // Cancel. The base answers Cancel.
    enum Answer { Yes, No, Cancel };
    virtual Answer questionYesNoCancel(const QString &stTitle, const QString &stText, Answer defaultAnswer);
    // Empty string when the user cancels.
    virtual QString getOpenFileName(const QString &stTitle, const QString &stDir, const QString &stFilter) = 0;
    virtual QString getSaveFileName(const QString &stTitle, const QString &stDir, const QString &stFilter) = 0;
    // A file to read or to write: the name may be of a file that does not
    // exist yet (the dialog neither asks to overwrite nor insists on an
    // existing file). An absolute path, or empty when the user cancels.
    virtual QString getFileName(const QString &stTitle, const QString &stDir, const QString &stFilter) = 0;
    // Runs a modal dialog the program has built (a QDialog); true when the
    // user accepted it. The caller reads the dialog's fields afterwards.
    virtual bool runDialog(QObject *pDialog) = 0;
    // A colour dialog preselected with stInitial (a colour name, when
    // valid): the chosen colour's name "#rrggbb", or empty when the user
    // cancels. The base answers cancel.
    virtual QString getColor(const QString &stTitle, const QString &stInitial);
    // The same with the alpha channel offered: the chosen colour as
    // "#aarrggbb", or empty when the user cancels. The base asks getColor.
    virtual QString getColorWithAlpha(const QString &stTitle, const QString &stInitial);
    // A font dialog preselected with stInitial (QFont::toString form): the
    // chosen font in the same form, or empty when the user cancels. The
    // base answers cancel.
    virtual QString getFont(const QString &stTitle, const QString &stInitial);
    // The same offering monospaced fonts only. The base asks getFont.
    virtual QString getMonospacedFont(const QString &stTitle, const QString &stInitial);
    // A one-line text question preselected with stInitial: the text the
    // user entered, or empty when the user cancels. The base answers cancel.
    virtual QString getText(const QString &stTitle, const QString &stLabel, const QString &stInitial);
    // A passphrase question with masked input: the passphrase, or empty
    // when the user cancels. bNew asks for a new one (typed twice, at least
    // kMinPassphraseLength characters). The base answers cancel.
    static constexpr int kMinPassphraseLength = 8;
    virtual QString getPassphrase(const QString &stTitle, const QString &stText, bool bNew);
    // Runs a pop-up menu (a QMenu) modally at a global position: the chosen
    // action, or null when none was chosen. The base chooses none.
    virtual QObject *execMenu(QObject *pMenu, const QPoint &globalPos);

    // The process-wide prompt. Until one is installed a logging prompt is used,
    // which writes every message to the debug log and answers No / cancel.
    static UserPrompt *instance();
    // Installs a prompt (not owned); nullptr restores the logging prompt.
    static void setInstance(UserPrompt *pPrompt);

protected:
    // What a shown menu does with the entry chosen in it, before its exec
    // returns: the entry is triggered (its connections run), then the menu
    // announces it (QMenu::triggered). Test prompts choose through it, so
    // that an entry runs as often as in the program. A disabled entry
    // cannot be chosen: false, and nothing runs.
    static bool chooseMenuEntry(QObject *pMenu, QObject *pEntry);
};

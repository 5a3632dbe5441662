/*
 * Answers prompts without opening a window, so a caller asking for a decision gets a refusal or a
 * cancel at once instead of waiting. Callers go through the instance, which is the installed
 * prompt or else the logging one. The virtual defaults let an installed prompt override only the
 * richer dialogs it supports; the others still answer as cancelled.
 */
#include "platform/userprompt.h"

#include <QLoggingCategory>
#include <QObject>

Q_LOGGING_CATEGORY(lcPrompt, "kova.prompt")

namespace {

class LoggingPrompt final : public UserPrompt
{
public:
    void information(const QString &stTitle, const QString &stText) override
    {
        qCInfo(lcPrompt).noquote() << stTitle << ":" << stText;
    }
    void warning(const QString &stTitle, const QString &stText) override
    {
        qCWarning(lcPrompt).noquote() << stTitle << ":" << stText;
    }
    void critical(const QString &stTitle, const QString &stText) override
    {
        qCCritical(lcPrompt).noquote() << stTitle << ":" << stText;
    }
    bool question(const QString &stTitle, const QString &stText) override
    {
        qCInfo(lcPrompt).noquote() << "question" << stTitle << ":" << stText << "-> No";
        return false;
    }
    // The file choosers cancel without a log line, unlike the other requests.
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getFileName(const QString &, const QString &, const QString &) override { return {}; }
    bool runDialog(QObject *pDialog) override
    {
        qCInfo(lcPrompt).noquote() << "dialog" << (pDialog ? pDialog->objectName() : QString()) << "-> cancelled";
        return false;
    }
};

LoggingPrompt g_loggingPrompt;
// Not owned: whoever installs a prompt must set this back to null before destroying it, or later
// calls reach a dead object.
UserPrompt *g_pPrompt = nullptr;

} // namespace

// The default answer is ignored: a caller passing Yes as default still gets Cancel here.
UserPrompt::Answer UserPrompt::questionYesNoCancel(const QString &stTitle, const QString &stText, Answer)
{
    qCInfo(lcPrompt).noquote() << "question" << stTitle << ":" << stText << "-> Cancel";
    return Cancel;
}

QString UserPrompt::getColor(const QString &stTitle, const QString &stInitial)
{
    qCInfo(lcPrompt).noquote() << "colour" << stTitle << stInitial << "-> cancelled";
    return {};
}

// The call is virtual, so an override of getColor serves this too; its result may then lack the
// alpha part.
QString UserPrompt::getColorWithAlpha(const QString &stTitle, const QString &stInitial)
{
    return getColor(stTitle, stInitial);
}

QString UserPrompt::getFont(const QString &stTitle, const QString &stInitial)
{
    qCInfo(lcPrompt).noquote() << "font" << stTitle << stInitial << "-> cancelled";
    return {};
}

QString UserPrompt::getMonospacedFont(const QString &stTitle, const QString &stInitial)
{
    return getFont(stTitle, stInitial);
}

QString UserPrompt::getText(const QString &stTitle, const QString &stLabel, const QString &stInitial)
{
    qCInfo(lcPrompt).noquote() << "text" << stTitle << stLabel << stInitial << "-> cancelled";
    return {};
}

QObject *UserPrompt::execMenu(QObject *pMenu, const QPoint &)
{
    qCInfo(lcPrompt).noquote() << "menu" << (pMenu ? pMenu->objectName() : QString()) << "-> none";
    return nullptr;
}

bool UserPrompt::chooseMenuEntry(QObject *pMenu, QObject *pEntry)
{
    // An object without an "enabled" property yields an invalid variant, which reads as false, so
    // it is refused like a disabled entry.
    if (!pEntry || !pEntry->property("enabled").toBool())
        return false;
    QMetaObject::invokeMethod(pEntry, "trigger", Qt::DirectConnection);
    // Called by name because only QObject is known here; the type string must match the signal's
    // parameter, and the argument is the address of the pointer.
    if (pMenu)
        QMetaObject::invokeMethod(pMenu, "triggered", Qt::DirectConnection, QGenericArgument("QAction*", &pEntry));
    return true;
}

QString UserPrompt::getPassphrase(const QString &stTitle, const QString &, bool bNew)
{
    qCInfo(lcPrompt).noquote() << (bNew ? "new passphrase" : "passphrase") << stTitle << "-> cancelled";
    return {};
}

UserPrompt *UserPrompt::instance()
{
    return g_pPrompt ? g_pPrompt : &g_loggingPrompt;
}

void UserPrompt::setInstance(UserPrompt *pPrompt)
{
    g_pPrompt = pPrompt;
}

#include "contest/globalplugins.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGlobalPlugins, "kova.contest.plugins")

CGlobalPlugins::CGlobalPlugins(QObject *parent) : QObject(parent) {}

CGlobalPlugins::~CGlobalPlugins() = default;

bool CGlobalPlugins::runByMacroName(const QString &stText)
{
    const QStringList parts = stText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qCDebug(lcGlobalPlugins) << "no plug-in named" << (parts.isEmpty() ? QString() : parts.first()) << "parameters"
                             << parts.mid(1);
    return false;
}

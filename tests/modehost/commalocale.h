#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <clocale>
#include <cstdio>
#include <cstdlib>

// Selects a C run-time numeric locale that writes a decimal comma, for tests
// of code that must not depend on the user's locale. An installed de_DE is
// used when there is one; otherwise, when localedef is available, one is
// compiled into stScratchDir and found through LOCPATH. Returns the locale's
// name, or an empty array when none could be selected (LC_NUMERIC unchanged).
inline QByteArray selectCommaNumericLocale(const QString &stScratchDir)
{
    auto writesComma = [] {
        char ac[16];
        std::snprintf(ac, sizeof ac, "%.1f", 1.5);
        return QByteArray(ac) == "1,5";
    };
    for (const char *pName : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro"}) {
        if (std::setlocale(LC_NUMERIC, pName) && writesComma())
            return QByteArray(pName);
    }
    const QString stLocaledef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (stLocaledef.isEmpty())
        return QByteArray();
    QProcess proc;
    proc.start(stLocaledef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                             QStringLiteral("UTF-8"), stScratchDir + QStringLiteral("/de_DE.UTF-8")});
    if (!proc.waitForFinished(60000))
        return QByteArray();
    qputenv("LOCPATH", stScratchDir.toLocal8Bit());
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && writesComma())
        return QByteArrayLiteral("de_DE.UTF-8");
    qunsetenv("LOCPATH");
    return QByteArray();
}

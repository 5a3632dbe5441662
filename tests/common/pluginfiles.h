#pragma once

// Plug-in files in the test home's KovPlugins folder and the registry's
// sections of the settings table, for the tests of the plug-in registry
// and its runner. Header only.

#include "platform/folders.h"
#include "tests/common/testdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QString>

namespace kovatest {

inline QString pluginPath(const QString &stRelative)
{
    return userPluginDir() + QLatin1Char('/') + stRelative;
}

// Writes a plug-in file (folders made as needed); answers its path.
inline QString writePlugin(const QString &stRelative, const QByteArray &baContent)
{
    const QString stPath = pluginPath(stRelative);
    QDir().mkpath(QFileInfo(stPath).absolutePath());
    QFile f(stPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(baContent) != baContent.size())
        qFatal("cannot write %s", qPrintable(stPath));
    return stPath;
}

// Copies one of the test plug-in libraries into the plug-in folder.
inline QString copyPluginLibrary(const QString &stLibrary, const QString &stRelative)
{
    const QString stPath = pluginPath(stRelative);
    QDir().mkpath(QFileInfo(stPath).absolutePath());
    QFile::remove(stPath);
    if (!QFile::copy(testdirs::pluginLibDir("/") + stLibrary, stPath))
        qFatal("cannot copy %s", qPrintable(stLibrary));
    return stPath;
}

// The stored keys and values of a section, read with SQL.
inline QMap<QString, QString> storedSection(const QString &stSection)
{
    QMap<QString, QString> m;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT propertyName, propertyvalue FROM tbl_settings WHERE sectionName = ?"));
    q.addBindValue(stSection);
    if (q.exec()) {
        while (q.next())
            m.insert(q.value(0).toString(), q.value(1).toString());
    }
    return m;
}

} // namespace kovatest

#pragma once

#include "platform/scriptedprompt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

// Files and logbooks of the add-on tests, read back with outside tools.
namespace addontest {

inline bool writeFile(const QString &stPath, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(stPath).absolutePath());
    QFile file(stPath);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Every file and folder below stFolder, relative to it, sorted; links and
// hidden files included.
inline QStringList filesUnder(const QString &stFolder)
{
    QStringList files;
    QDirIterator it(stFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(stFolder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The sqlite3 tool's answer (output and errors, trimmed) to stSql on stDb.
inline QString sqlite3(const QString &stDb, const QString &stSql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {stDb, stSql});
    if (!process.waitForFinished(10000))
        return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// How many messages of the kind ("warning", "information", ...) were shown.
inline int countKind(const ScriptedUserPrompt &prompt, const QString &stKind)
{
    int n = 0;
    for (const auto &e : prompt.m_lEntries)
        n += e.stKind == stKind ? 1 : 0;
    return n;
}

} // namespace addontest

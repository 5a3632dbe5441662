#pragma once

// Helpers for tests that run peer tools (wsjtx's ft8code, jt65code, jt65sim,
// jt9, sox, ...) into a temporary folder.
//
// The tools' standard output goes to a file, never to a pipe: ft8code, for
// one, now and then prints an all-zero "bad message" for a long free text
// when its output is a pipe, and never when it is a file.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace peer {

inline bool available(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// The first of the tools that is not installed, as a skip reason naming
// the Debian packages; empty when all are there.
inline QString firstMissing(const QStringList &tools, const QString &packages)
{
    for (const QString &tool : tools)
        if (!available(tool))
            return QStringLiteral("%1 (Debian packages %2) is not installed").arg(tool, packages);
    return QString();
}

// Runs tool in dir (a fresh temporary folder when dir is empty); returns
// its standard output followed by its standard error, or a null string
// when it could not be started or did not end within the timeout.
inline QString run(const QString &tool, const QStringList &args, const QString &dir = QString(), int timeoutMs = 60000)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return QString();
    const QString outFile = scratch.filePath(QStringLiteral("stdout.txt"));
    QProcess p;
    p.setWorkingDirectory(dir.isEmpty() ? scratch.path() : dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(outFile);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(tool, args);
    if (!p.waitForStarted(10000))
        return QString();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return QString();
    }
    QFile f(outFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll());
}

// The rows sqlite3 prints for a statement on a database file, columns
// separated by "|"; one line naming the failure when the tool fails.
inline QStringList sqliteRows(const QString &dbFile, const QString &sql)
{
    QProcess proc;
    proc.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("|"), dbFile, sql});
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(proc.readAllStandardError())};
    return QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace peer

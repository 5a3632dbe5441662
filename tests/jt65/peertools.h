#pragma once

// Helpers for tests that run the peer JT65 tools (jt65code, jt65sim, jt9,
// sox) into a temporary folder.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace peer {

inline bool available(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// Runs tool in dir; returns its standard output, or a null string when it
// could not be started or did not end within the timeout.
inline QString run(const QString &tool, const QStringList &args, const QString &dir, int timeoutMs = 60000)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    if (!p.waitForStarted(10000))
        return QString();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace peer

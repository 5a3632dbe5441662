#pragma once

// The cluster tests' peers: tests/cluster/fakecluster.py (a telnet cluster
// playing a script) and tests/cluster/httpstub.py (a web cluster page),
// each on a free port of 127.0.0.1, started as python3 processes.

#include "tests/common/testdirs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace clustertest {

// A peer process and the port it printed; ended with its owner.
class Peer
{
public:
    Peer() = default;
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;
    ~Peer() { stop(); }

    // Starts the script with its arguments; false when it printed no port.
    bool start(const char *pszScript, const QStringList &args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), QStringList {testdirs::sourceDir(pszScript)} + args);
        if (!m_process.waitForStarted(5000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return false;
        }
        m_uPort = quint16(m_process.readLine().trimmed().toUInt());
        return m_uPort != 0;
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    quint16 port() const { return m_uPort; }

private:
    QProcess m_process;
    quint16 m_uPort = 0;
};

// A send step, a wait step, a pause, a file and a close for the cluster's
// script.
inline QJsonObject send(const QString &st)
{
    return QJsonObject {{QStringLiteral("send"), st}};
}
inline QJsonObject waitFor(const QString &st)
{
    return QJsonObject {{QStringLiteral("wait"), st}};
}
inline QJsonObject pause(int iMs)
{
    return QJsonObject {{QStringLiteral("sleep"), iMs}};
}
// The bytes of a file as they stand; with a seed in chunks of random length.
inline QJsonObject sendFile(const QString &stPath, int iSeed = -1)
{
    QJsonObject o {{QStringLiteral("file"), stPath}};
    if (iSeed >= 0)
        o.insert(QStringLiteral("seed"), iSeed);
    return o;
}
inline QJsonObject closeIt()
{
    return QJsonObject {{QStringLiteral("close"), true}};
}

// The telnet cluster with one script per connection; its logs lie in dir.
inline bool startCluster(Peer &peer, const QTemporaryDir &dir, const QList<QJsonArray> &connections)
{
    QJsonArray script;
    for (const QJsonArray &steps : connections)
        script.append(steps);
    QFile file(dir.filePath(QStringLiteral("script.json")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(script).toJson());
    file.close();
    return peer.start("/tests/cluster/fakecluster.py", {file.fileName(), dir.filePath(QStringLiteral("received"))});
}

// What the cluster received on its connection n (empty before it came).
inline QByteArray received(const QTemporaryDir &dir, int n)
{
    QFile file(dir.filePath(QStringLiteral("received.%1").arg(n)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool startHttpStub(Peer &peer, const QTemporaryDir &dir)
{
    return peer.start("/tests/cluster/httpstub.py", {dir.filePath(QStringLiteral("paths.log"))});
}

inline QStringList requestedPaths(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("paths.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace clustertest

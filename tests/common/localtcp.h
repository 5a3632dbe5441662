#pragma once

// Local TCP helpers for tests that start a network peer on 127.0.0.1.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace hamlib {

// A TCP port on 127.0.0.1 that nothing listens on right now (0: none).
inline quint16 freeTcpPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// Whether something accepts connections on 127.0.0.1:uPort within 10 s.
inline bool waitForTcp(quint16 uPort)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, uPort);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace hamlib

#pragma once

// A fake radio on a pseudo-terminal: the driver opens the slave's path as
// its serial port, the test reads what the driver wrote and writes the
// radio's replies on the master.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

// The radio's end of a pseudo-terminal. One slave descriptor stays open so
// the terminal outlives the driver's port.
class FakeRadio
{
public:
    FakeRadio()
    {
        m_iMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_iMaster < 0 || grantpt(m_iMaster) != 0 || unlockpt(m_iMaster) != 0)
            return;
        m_stSlave = QString::fromLocal8Bit(ptsname(m_iMaster));
        m_iSlave = ::open(ptsname(m_iMaster), O_RDWR | O_NOCTTY);
    }
    ~FakeRadio()
    {
        if (m_iSlave >= 0)
            ::close(m_iSlave);
        if (m_iMaster >= 0)
            ::close(m_iMaster);
    }
    bool isValid() const { return m_iMaster >= 0 && m_iSlave >= 0; }

    // The cable pulled: both ends close, the driver's reads fail from then
    // on and the device path is gone.
    void hangUp()
    {
        for (int *p : {&m_iSlave, &m_iMaster}) {
            if (*p >= 0)
                ::close(*p);
            *p = -1;
        }
    }
    const QString &slaveName() const { return m_stSlave; }

    void reply(const QByteArray &ba)
    {
        QCOMPARE(::write(m_iMaster, ba.constData(), size_t(ba.size())), ssize_t(ba.size()));
    }

    // Takes what the driver wrote, letting the driver's thread run.
    void drain(int iMs = 0)
    {
        QElapsedTimer t;
        t.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd p {m_iMaster, POLLIN, 0};
            while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
                char buf[512];
                const ssize_t r = ::read(m_iMaster, buf, sizeof(buf));
                if (r <= 0)
                    break;
                m_baReceived.append(buf, int(r));
            }
            if (iMs > 0)
                QThread::msleep(2);
        } while (t.elapsed() < iMs);
    }
    // Waits up to 3 s for the text to arrive.
    bool waitFor(const QByteArray &ba)
    {
        QElapsedTimer t;
        t.start();
        while (!m_baReceived.contains(ba) && t.elapsed() < 3000)
            drain(20);
        return m_baReceived.contains(ba);
    }
    QByteArray m_baReceived;

private:
    int m_iMaster = -1;
    int m_iSlave = -1;
    QString m_stSlave;
};

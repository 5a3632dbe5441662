#pragma once

// A port that records what a driver does to it: line changes, written
// bytes, and hands out bytes the test feeds as the radio's reply. Opening
// it opens only the QIODevice (no device beneath); it can be told to fail
// its open the way a missing serial device fails.
//
// The CW keying thread drives the lines, so the records are guarded.

#include "catdrivers/framework/catserialport.h"

#include <QStringList>
#include <mutex>

class RecordingPort : public CCatSerialPort
{
public:
    explicit RecordingPort(int iChannel = -1) : CCatSerialPort(iChannel) {}
    ~RecordingPort() override
    {
        if (isOpen())
            QIODevice::close();
    }

    bool open(QIODevice::OpenMode mode) override
    {
        if (m_bFailOpen) {
            // A real open of a path that does not exist: the port's error
            // state then reads as it does for a missing device.
            setPortName(QStringLiteral("/nonexistent/kova-test-port"));
            return QSerialPort::open(mode);
        }
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }
    void close() override
    {
        if (isOpen())
            QIODevice::close();
    }
    bool isPortOpen() const override { return isOpen(); }

    bool lineDtr() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bDtr;
    }
    bool lineRts() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bRts;
    }
    void setLineDtr(bool b) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listEvents << QStringLiteral("DTR=%1").arg(int(b));
        m_bDtr = b;
    }
    void setLineRts(bool b) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listEvents << QStringLiteral("RTS=%1").arg(int(b));
        m_bRts = b;
    }

    // The radio's reply: queued, then announced.
    void feed(const QByteArray &ba)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_baIncoming.append(ba);
        }
        emit readyRead();
    }

    QByteArray written() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_baWritten;
    }
    QList<QByteArray> writes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listWrites;
    }
    QStringList events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listEvents;
    }
    void clearRecords()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_baWritten.clear();
        m_listWrites.clear();
        m_listEvents.clear();
    }
    bool dtr() { return lineDtr(); }
    bool rts() { return lineRts(); }
    // Both lines as "RTS DTR": "1 0" while RTS alone is on.
    QString lineStates() { return QStringLiteral("%1 %2").arg(int(rts())).arg(int(dtr())); }

    bool m_bFailOpen = false;

protected:
    qint64 writeData(const char *pData, qint64 iCount) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_baWritten.append(pData, int(iCount));
        m_listWrites.append(QByteArray(pData, int(iCount)));
        return iCount;
    }
    qint64 readData(char *pData, qint64 iMaxSize) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int n = int(qMin<qint64>(iMaxSize, m_baIncoming.size()));
        memcpy(pData, m_baIncoming.constData(), size_t(n));
        m_baIncoming.remove(0, n);
        return n;
    }

private:
    mutable std::mutex m_mutex;
    bool m_bDtr = false;
    bool m_bRts = false;
    QByteArray m_baIncoming;
    QByteArray m_baWritten;
    QList<QByteArray> m_listWrites;
    QStringList m_listEvents;
};

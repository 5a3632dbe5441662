#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class QUdpSocket;

// The receive socket of the UDP service on a thread of its own, so that the
// kernel's buffer is emptied as fast as datagrams come, whatever the GUI
// thread is doing: a logging program that sends its QSOs in one burst fills
// a socket buffer in milliseconds.
//
// Datagrams wait in a queue for the GUI thread (take). The queue is capped
// at kMaxQueued datagrams and kMaxQueuedBytes bytes: two bursts of 5 000
// records, more than a logging program resends at once, wait whole, and a
// sender that never stops cannot grow the program's memory beyond 16 MiB.
// What does not fit is dropped and counted (droppedCount).
//
// The socket asks for a receive buffer of kReceiveBuffer bytes: with the
// kernel's accounting of about 1.3 KB per small datagram it holds some 3 000
// QSO records while this thread is not scheduled; the kernel caps it at
// net.core.rmem_max (208 KiB on a stock Debian), and receiveBufferSize says
// what was granted.
//
// Threading: bind and close are called from the owner's thread and run on
// the receiver's thread, waiting for it; take, the counters and the signal
// are thread-safe.
class CUdpReceiver : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 10000;
    static constexpr qint64 kMaxQueuedBytes = 16 * 1024 * 1024;
    static constexpr int kReceiveBuffer = 4 * 1024 * 1024;

    struct Datagram
    {
        QByteArray data;
        QHostAddress sender;
    };

    CUdpReceiver();
    ~CUdpReceiver() override;

    // Closes the socket, then binds a new one (address shared with other
    // programs); false when binding fails (the socket stays closed).
    bool bind(const QHostAddress &address, quint16 iPort);
    void close();
    bool isBound() const { return m_iBoundPort.load() != 0; }
    quint16 boundPort() const { return quint16(m_iBoundPort.load()); }
    int receiveBufferSize() const { return m_iReceiveBuffer.load(); }

    // Takes up to iMax datagrams in the order they came.
    std::deque<Datagram> take(int iMax);
    // Datagrams dropped because the queue was full, since construction.
    int droppedCount() const { return m_iDropped.load(); }

signals:
    // The queue was empty and holds datagrams now (emitted in the
    // receiver's thread).
    void signalArrived();
    // A job for the receiver's thread (runThere).
    void signalJob();

private:
    void readPending();
    bool bindHere(const QHostAddress &address, quint16 iPort);
    void closeHere();

    // Runs fn on the receiver's thread and waits for it. The job and its
    // end are handed over under m_jobMutex, the start by a queued signal:
    // hand-overs a race checker can follow.
    void runThere(std::function<void()> fn);
    void runJob();

    QThread m_thread;
    std::mutex m_jobMutex;
    std::condition_variable m_jobDone;
    std::function<void()> m_job; // the job waiting to run, empty when done
    QObject *m_pContext = nullptr; // lives in m_thread
    QUdpSocket *m_pSocket = nullptr; // lives in m_thread
    std::mutex m_mutex; // guards the queue and its byte count
    std::deque<Datagram> m_queue;
    qint64 m_iQueuedBytes = 0;
    std::atomic<int> m_iDropped {0};
    std::atomic<int> m_iBoundPort {0};
    std::atomic<int> m_iReceiveBuffer {0};
};

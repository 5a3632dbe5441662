/*
 * Receives UDP datagrams on a thread of its own and queues them until the owner takes them. bind()
 * and close() hand a job through runThere() to runJob(), so the socket is created, used and
 * deleted in that one thread. readPending() moves datagrams from the socket into the queue, which
 * m_mutex guards, and take() empties it from the other side.
 */
#include "services/udpreceiver.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

CUdpReceiver::CUdpReceiver()
{
    m_thread.setObjectName(QStringLiteral("UDP receive"));
    m_pContext = new QObject;
    m_pContext->moveToThread(&m_thread);
    connect(
        this, &CUdpReceiver::signalJob, m_pContext, [this] { runJob(); }, Qt::QueuedConnection);
    m_thread.start();
}

CUdpReceiver::~CUdpReceiver()
{
    // close() needs the thread's event loop to run its job, so it comes before quit(). The context
    // object is deleted once the thread has ended.
    close();
    m_thread.quit();
    m_thread.wait();
    delete m_pContext;
}

void CUdpReceiver::runThere(std::function<void()> fn)
{
    std::unique_lock<std::mutex> lock(m_jobMutex);
    m_job = std::move(fn);
    emit signalJob();
    // Waiting releases m_jobMutex, which lets runJob() in. Called from the receiver's own thread,
    // this would wait for ever.
    m_jobDone.wait(lock, [this] { return !m_job; });
}

void CUdpReceiver::runJob()
{
    std::unique_lock<std::mutex> lock(m_jobMutex);
    if (!m_job)
        return;
    m_job();
    m_job = nullptr;
    m_jobDone.notify_all();
}

bool CUdpReceiver::bind(const QHostAddress &address, quint16 iPort)
{
    bool bBound = false;
    runThere([&] { bBound = bindHere(address, iPort); });
    return bBound;
}

void CUdpReceiver::close()
{
    runThere([this] { closeHere(); });
}

bool CUdpReceiver::bindHere(const QHostAddress &address, quint16 iPort)
{
    closeHere();
    m_pSocket = new QUdpSocket;
    connect(m_pSocket, &QUdpSocket::readyRead, m_pSocket, [this] { readPending(); });
    if (!m_pSocket->bind(address, iPort, QAbstractSocket::ShareAddress)) {
        closeHere();
        return false;
    }
    m_pSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBuffer);
    m_iReceiveBuffer = m_pSocket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    // With iPort 0 the system picks the port, so the real one is read back.
    m_iBoundPort = m_pSocket->localPort();
    return true;
}

void CUdpReceiver::closeHere()
{
    m_iBoundPort = 0;
    delete m_pSocket;
    m_pSocket = nullptr;
}

void CUdpReceiver::readPending()
{
    while (m_pSocket && m_pSocket->hasPendingDatagrams()) {
        QNetworkDatagram datagram = m_pSocket->receiveDatagram();
        bool bWasEmpty = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const qint64 iBytes = datagram.data().size();
            if (int(m_queue.size()) >= kMaxQueued || m_iQueuedBytes + iBytes > kMaxQueuedBytes) {
                ++m_iDropped;
                continue;
            }
            bWasEmpty = m_queue.empty();
            m_queue.push_back({datagram.data(), datagram.senderAddress()});
            m_iQueuedBytes += iBytes;
        }
        // Emitted outside the lock, so a directly connected slot may call take(). The signal marks
        // only the change from empty: after take(100) of 250 datagrams 150 remain, and the next
        // arrival brings no signal.
        if (bWasEmpty)
            emit signalArrived();
    }
}

std::deque<CUdpReceiver::Datagram> CUdpReceiver::take(int iMax)
{
    std::deque<Datagram> taken;
    const std::lock_guard<std::mutex> lock(m_mutex);
    while (!m_queue.empty() && int(taken.size()) < iMax) {
        m_iQueuedBytes -= m_queue.front().data.size();
        taken.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    return taken;
}

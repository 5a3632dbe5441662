#include "modehost/tcpaudiofeed.h"

#include "modehost/modehostlog.h"

#include <QHostAddress>
#include <QSharedMemory>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>

namespace {

const char kMagic[8] = {'K', 'O', 'V', 'A', 'T', 'C', 'P', '\0'};

quint16 le16(const unsigned char *p)
{
    return quint16(p[0] | (p[1] << 8));
}

qint32 le32(const unsigned char *p)
{
    return qint32(quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24));
}

} // namespace

TcpAudioFeed::TcpAudioFeed(QObject *parent) : QObject(parent), m_pSocket(new QTcpSocket(this))
{
    connect(m_pSocket, &QTcpSocket::readyRead, this, &TcpAudioFeed::slotTcpReciverReady);
}

TcpAudioFeed::~TcpAudioFeed()
{
    m_pSocket->abort();
}

TcpAudioFeed *TcpAudioFeed::instance()
{
    static TcpAudioFeed *feed = new TcpAudioFeed();
    return feed;
}

bool TcpAudioFeed::isAttached(const TcpAudioSink *sink) const
{
    return m_sinks.contains(const_cast<TcpAudioSink *>(sink));
}

bool TcpAudioFeed::timerActive() const
{
    return m_pTimer && m_pTimer->isActive();
}

void TcpAudioFeed::attach(TcpAudioSink *sink, const QString &host, int port)
{
    if (!sink)
        return;
    if (!m_sinks.contains(sink))
        m_sinks.append(sink);

    if (!m_pTimer) {
        m_pTimer = new QTimer(this);
        qCInfo(lcModeHost) << "------------ Timer created";
        connect(m_pTimer, &QTimer::timeout, this, &TcpAudioFeed::slotOnTimer);
        m_pTimer->start(kSupervisionMs);
    }

    const bool sameServer = host == m_stHost && port == m_iPort;
    m_stHost = host;
    m_iPort = port;
    if (sameServer && m_pSocket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_pSocket->abort();
    m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connectToServer();
}

void TcpAudioFeed::detach(TcpAudioSink *sink)
{
    if (!m_sinks.removeOne(sink) || !m_sinks.isEmpty() || !m_pTimer)
        return;
    qCInfo(lcModeHost) << "-------------------- UDP timer deleted";
    m_pTimer->stop();
    m_pTimer->deleteLater();
    m_pTimer = nullptr;
    m_pSocket->disconnectFromHost();
}

// Only numeric addresses are accepted: the command line names the server
// by address, and no name lookup is made on its behalf.
void TcpAudioFeed::connectToServer()
{
    QHostAddress address;
    if (!address.setAddress(m_stHost) || m_iPort <= 0 || m_iPort > 65535)
        return;
    m_pSocket->connectToHost(address, quint16(m_iPort), QIODevice::ReadWrite);
}

void TcpAudioFeed::slotOnTimer()
{
    qCInfo(lcModeHost) << "TCP RX samples received" << m_iSampleCounter;
    m_iSampleCounter = 0;
    if (m_pSocket->state() != QAbstractSocket::ConnectedState) {
        qCInfo(lcModeHost).noquote() << "Audio Echo client: Can't connect" << m_stHost + ":" + QString::number(m_iPort);
        // Also restarts an attempt that has hung since the last tick.
        m_pSocket->abort();
        connectToServer();
    }
}

void TcpAudioFeed::discard(qint64 bytes)
{
    char sink[64];
    while (bytes > 0) {
        const qint64 n = m_pSocket->read(sink, qMin<qint64>(bytes, sizeof sink));
        if (n <= 0)
            break;
        bytes -= n;
    }
}

void TcpAudioFeed::slotTcpReciverReady()
{
    // Mono inputs take nothing; with no stereo input attached the data stays
    // in the socket.
    bool anyStereo = false;
    for (const TcpAudioSink *s : qAsConst(m_sinks))
        anyStereo = anyStereo || s->feedChannelCount() >= 2;
    if (!anyStereo)
        return;

    bool resynchronised = false;
    while (m_pSocket->bytesAvailable() > kHeaderSize) {
        unsigned char head[kHeaderSize];
        if (m_pSocket->peek(reinterpret_cast<char *>(head), kHeaderSize) != kHeaderSize)
            return;
        const void *hit = std::memchr(head, kMagic[0], kHeaderSize);
        if (!hit) {
            discard(kHeaderSize);
            resynchronised = true;
            continue;
        }
        const int p = int(static_cast<const unsigned char *>(hit) - head);
        if (p > 0) {
            discard(p);
            resynchronised = true;
            continue;
        }
        if (resynchronised) {
            qCInfo(lcModeHost) << "Kova TCP protocol error" << m_pSocket->bytesAvailable();
            m_pSocket->readAll();
            return;
        }
        // The first byte alone does not make a frame: all eight must match.
        if (std::memcmp(head, kMagic, sizeof kMagic) != 0) {
            discard(1);
            resynchronised = true;
            continue;
        }
        // A length outside the frame sizes is garbage: skip the header and
        // look for the next magic, so a peer can neither make the parser read
        // past a frame nor make it wait for data that never comes.
        const qint32 length = le32(head + 8);
        if (length < kMinPayload || length > kMaxPayload) {
            qCInfo(lcModeHost) << "Kova TCP bad frame length" << length;
            discard(kHeaderSize);
            resynchronised = true;
            continue;
        }
        if (m_pSocket->bytesAvailable() < qint64(length) + kHeaderSize) {
            qCInfo(lcModeHost) << "incomplete block" << length;
            return;
        }
        discard(kHeaderSize);
        m_iSampleCounter += kSamplesPerPacket;
        if (m_pSocket->read(reinterpret_cast<char *>(m_payload), length) != length)
            return;

        const int marker = le16(m_payload);
        const int type = le16(m_payload + 2);
        switch (type) {
        case Connect: {
            const char *text = reinterpret_cast<const char *>(m_payload + 8);
            const int maxText = length - 8;
            const void *end = std::memchr(text, 0, size_t(maxText));
            const int textLength = end ? int(static_cast<const char *>(end) - text) : maxText;
            qCInfo(lcModeHost).noquote() << "connect:" << length << QString::fromLatin1(text, textLength);
            break;
        }
        case SoundDataNotice:
            qCInfo(lcModeHost) << "Sound data from client:" << length;
            break;
        case Samples:
            // Only a full packet of 240 samples is sample data.
            if (length == kMaxPayload) {
                if (marker == kMarker)
                    deliverSamples(m_payload + 8);
                break;
            }
            Q_FALLTHROUGH();
        default:
            qCInfo(lcModeHost) << "pkt type:" << type << "size:" << length;
            break;
        }
    }
}

// Every stereo input gets its own copy. An input whose segment is detached,
// busy or too small loses this block; the others still get it.
void TcpAudioFeed::deliverSamples(const unsigned char *payload)
{
    const QVector<TcpAudioSink *> sinks = m_sinks; // a sink may detach while being told
    for (TcpAudioSink *sink : sinks) {
        if (!m_sinks.contains(sink) || sink->feedChannelCount() < 2)
            continue;
        QSharedMemory *segment = sink->feedSegment();
        if (!segment || !segment->isAttached() || !segment->lock())
            continue;
        if (segment->size() < kBlockBytes) {
            segment->unlock();
            continue;
        }
        unsigned char *out = static_cast<unsigned char *>(segment->data());
        for (int i = 0; i < kSamplesPerPacket; ++i) {
            const unsigned char lo = payload[2 * i];
            const unsigned char hi = payload[2 * i + 1];
            out[4 * i] = lo;
            out[4 * i + 1] = hi;
            out[4 * i + 2] = lo;
            out[4 * i + 3] = hi;
        }
        segment->unlock();
        sink->feedBlockWritten(kBlockBytes);
    }
}

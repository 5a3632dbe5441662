#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class QSharedMemory;
class QTcpSocket;
class QTimer;

// TcpAudioSink: what the TCP audio feed needs of one input. The sound input
// implements it: its shared-memory segment receives each block, and
// feedBlockWritten() is where it announces the block (signalAudioInputReady).
class TcpAudioSink
{
public:
    virtual ~TcpAudioSink() = default;
    // Channel count of the input's descriptor; inputs with fewer than 2
    // channels take nothing from the feed.
    virtual int feedChannelCount() const = 0;
    // The input's block segment; null or detached drops the block.
    virtual QSharedMemory *feedSegment() = 0;
    // A block of `bytes` bytes is in the segment from offset 0.
    virtual void feedBlockWritten(int bytes) = 0;
};

// TcpAudioFeed: received audio from the audio server named on the command
// line ("/server=host:port").
//
// One feed object keeps one TCP connection for the whole process and fans
// every sample packet out to all attached inputs: each gets the packet's 240
// mono samples as 240 stereo frames with both channels equal (960 bytes) in
// its segment, then feedBlockWritten(960). Ending one input's feed
// (detach) leaves the others running; the connection is dropped when the
// last input detaches. A 5 s supervision timer logs the samples received and
// reconnects a lost connection.
//
// Frame: 8-byte magic "KOVATCP\0", signed 32-bit little-endian payload
// length L, then L bytes: marker (2), type (2), an unused 32-bit value, and
// for type 12 the 240 samples (L = 488). Only lengths 8 ... 488 are frames;
// any other length, like a wrong magic, counts as garbage: the parser skips
// to the next magic, and when it finds one after skipping within the same
// read it drops everything buffered (the stream is out of step). A frame
// that has not fully arrived waits for the next read.
//
// Threading: GUI thread only (socket, timer, parser). Each segment is
// written under its own lock; feedBlockWritten() is called in the GUI
// thread. An input must detach before it is destroyed.
class TcpAudioFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHeaderSize = 12;
    static constexpr int kMinPayload = 8;
    static constexpr int kMaxPayload = 488;
    static constexpr int kSamplesPerPacket = 240;
    static constexpr int kBlockBytes = kSamplesPerPacket * 2 * 2; // stereo, 16-bit
    static constexpr int kMarker = 236;
    static constexpr int kSupervisionMs = 5000;
    enum PacketType { Connect = 1, SoundDataNotice = 8, Samples = 12 };

    explicit TcpAudioFeed(QObject *parent = nullptr);
    ~TcpAudioFeed() override;

    // The feed every input of the process shares.
    static TcpAudioFeed *instance();

    // Starts the feed for one input (host must be a numeric address). The
    // first input starts the supervision timer; the connection is requested
    // when there is none to this host and port.
    void attach(TcpAudioSink *sink, const QString &host, int port);
    // Ends the feed for one input; nothing happens for an input that is not
    // attached. The last input stops the timer and disconnects.
    void detach(TcpAudioSink *sink);
    bool isAttached(const TcpAudioSink *sink) const;

    QTcpSocket *socket() const { return m_pSocket; }
    QString host() const { return m_stHost; }
    int port() const { return m_iPort; }
    // Samples counted since the last supervision tick (240 per frame).
    int sampleCounter() const { return m_iSampleCounter; }
    bool timerActive() const;

public slots:
    // Supervision tick, every 5 s while an input is attached.
    void slotOnTimer();
    // The socket's readyRead: parse and deliver every complete frame.
    void slotTcpReciverReady();

private:
    void connectToServer();
    void deliverSamples(const unsigned char *payload);
    void discard(qint64 bytes);

    QTcpSocket *m_pSocket = nullptr;
    QTimer *m_pTimer = nullptr;
    QVector<TcpAudioSink *> m_sinks;
    QString m_stHost;
    int m_iPort = 0;
    int m_iSampleCounter = 0;
    unsigned char m_payload[kMaxPayload] = {};
};

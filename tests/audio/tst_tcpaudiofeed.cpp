/*
 * Drives a TcpAudioFeed from a local TCP server and checks the blocks it hands to its inputs, its
 * log lines and its sample counter. Test data goes from samplePayload() through frame() and send()
 * into the server end of the connection; the feed reads the other end, puts a 960-byte stereo
 * block into an input's shared memory and calls feedBlockWritten(), where FakeInput keeps a copy
 * to compare with expectedBlock(). send() needs m_peer, which connectInputs() sets when the
 * connection arrives. Server and feed are made anew for each test, while the log recorder lasts
 * for the whole run and is cleared in between.
 */
#include "modehost/tcpaudiofeed.h"

#include "tests/common/messagerecorder.h"

#include <QCoreApplication>
#include <QSharedMemory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Records the test's messages; the lines of the sound and mode host are
// kept out of the output, so tests can wait for them quietly.
kovatest::MessageRecorder *g_pRecorder = nullptr;

// Usable from initTestCase() to cleanupTestCase(), while g_pRecorder points to the recorder.
// logged() compares line beginnings; where the whole text counts, tests search this list with
// contains().
QStringList hostLog()
{
    return g_pRecorder->texts("kova.modehost");
}

bool logged(const QString &prefix)
{
    const QStringList log = hostLog();
    for (const QString &l : log)
        if (l.startsWith(prefix))
            return true;
    return false;
}

// Takes the low 16 bits, so a negative sample comes out in two's complement: -500 is 0xFE0C and
// gives the bytes 0C FE.
QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xff);
    b[1] = char((v >> 8) & 0xff);
    return b;
}

// The shift works on the unsigned value, so a negative length can be written too: -1000 is
// 0xFFFFFC18 and gives 18 FC FF FF.
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xff);
    return b;
}

// The size 8 is given because the last magic byte is a zero; without it the constructor would stop
// there and keep 7 bytes.
const QByteArray kMagic("KOVATCP\0", 8);

// A frame whose length field says `length`, whatever the payload holds.
QByteArray frameWithLength(const QByteArray &payload, qint32 length)
{
    return kMagic + le32(length) + payload;
}

QByteArray frame(const QByteArray &payload)
{
    return frameWithLength(payload, payload.size());
}

// Builds a 488-byte payload: 8 bytes of packet header (marker, type 12, a 32-bit field), then 240
// mono samples of 2 bytes. With 8 magic and 4 length bytes in front, a frame is 500 bytes, the
// size behind the cuts and length limits in the tests. Samples count up from first, so a lost or
// shifted one shows in the comparison.
QByteArray samplePayload(int first, int marker = 236)
{
    QByteArray p = le16(marker) + le16(12) + le32(0x12345678);
    for (int i = 0; i < 240; ++i)
        p += le16((first + i) & 0xffff);
    return p;
}

QByteArray sampleFrame(int first, int marker = 236)
{
    return frame(samplePayload(first, marker));
}

// The 960-byte block expected for a packet whose samples count up from first.
QByteArray expectedBlock(int first)
{
    QByteArray b;
    for (int i = 0; i < 240; ++i) {
        const QByteArray s = le16((first + i) & 0xffff);
        // The mono sample goes to both channels: 240 * 2 channels * 2 bytes = 960.
        b += s;
        b += s;
    }
    return b;
}

// Takes the place of a sound input and records what the feed reports. sizes and blocks grow in the
// same call, so a test that has waited for sizes to reach n may read blocks up to index n - 1.
class FakeInput : public TcpAudioSink
{
public:
    // segmentBytes 0: the segment is never created (detached).
    explicit FakeInput(int channels, int segmentBytes = 4 * 4096 + 16) : m_channels(channels)
    {
        // The system key of a segment is a hash of a file's inode, so a test
        // running beside this one can hold the same key: take the next name
        // then, as the sound input does.
        static int counter = 0;
        // The counter is shared by the instances in this process and the key holds the process id,
        // so names differ within and between running tests. The loop ends on success, on an error
        // other than AlreadyExists, or at once when no segment is wanted.
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_segment.setKey(
                QStringLiteral("kova4-tst-tcpfeed-%1-%2").arg(QCoreApplication::applicationPid()).arg(counter++));
            if (segmentBytes <= 0 || m_segment.create(segmentBytes)
                || m_segment.error() != QSharedMemory::AlreadyExists)
                break;
        }
    }
    int feedChannelCount() const override { return m_channels; }
    QSharedMemory *feedSegment() override { return &m_segment; }
    void feedBlockWritten(int bytes) override
    {
        sizes << bytes;
        // A block is expected at the start of the segment; it is copied under the lock because the
        // next one may overwrite it.
        m_segment.lock();
        blocks << QByteArray(static_cast<const char *>(m_segment.constData()), bytes);
        m_segment.unlock();
    }

    QList<int> sizes;
    QList<QByteArray> blocks;

private:
    int m_channels;
    QSharedMemory m_segment;
};

} // namespace

class TestTcpAudioFeed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void goodFramesInOneRead();
    void splitFrames_data();
    void splitFrames();
    void badPrefixResynchronises_data();
    void badPrefixResynchronises();
    void nonSampleFrames_data();
    void nonSampleFrames();
    void twoInputsShareOneConnection();
    void monoInputLeavesDataInSocket();
    void unusableSegmentLosesOnlyItsBlock();
    void supervisionCountsSamples();
    void lastDetachDisconnects();
    void unreachableServerRetried();

private:
    // Attaches the inputs and waits for the feed's connection to arrive.
    bool connectInputs(const QList<FakeInput *> &inputs);
    void send(const QByteArray &bytes);

    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<TcpAudioFeed> m_feed;
    // Server end of the feed's connection. It is a child of m_server, so it must not be deleted
    // here and is invalid once the server is gone.
    QTcpSocket *m_peer = nullptr;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestTcpAudioFeed::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pRecorder->quiet("kova.modehost");
    g_pRecorder = m_pRecorder.get();
}

void TestTcpAudioFeed::cleanupTestCase()
{
    g_pRecorder = nullptr;
    m_pRecorder.reset();
}

void TestTcpAudioFeed::init()
{
    m_pRecorder->clear("kova.modehost");
    m_server.reset(new QTcpServer);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    m_feed.reset(new TcpAudioFeed);
    m_peer = nullptr;
}

void TestTcpAudioFeed::cleanup()
{
    // The feed goes first, while its peer still exists; the server then deletes the peer socket.
    // check() comes last, after whatever this teardown logs.
    m_feed.reset();
    m_server.reset();
    m_peer = nullptr;
    m_pRecorder->check();
}

// waitForNewConnection() covers the server side alone; qWaitFor() then runs the event loop until
// the feed's own socket has noticed the connection. Returns false if either wait exceeds 5
// seconds, so callers wrap it in QVERIFY.
bool TestTcpAudioFeed::connectInputs(const QList<FakeInput *> &inputs)
{
    for (FakeInput *in : inputs)
        m_feed->attach(in, QStringLiteral("127.0.0.1"), m_server->serverPort());
    if (!m_server->waitForNewConnection(5000))
        return false;
    m_peer = m_server->nextPendingConnection();
    const bool up =
        QTest::qWaitFor([this] { return m_feed->socket()->state() == QAbstractSocket::ConnectedState; }, 5000);
    return up && m_peer != nullptr;
}

void TestTcpAudioFeed::send(const QByteArray &bytes)
{
    m_peer->write(bytes);
    m_peer->flush();
}

void TestTcpAudioFeed::goodFramesInOneRead()
{
    FakeInput in(2);
    QVERIFY(connectInputs({&in}));
    send(sampleFrame(100) + sampleFrame(-500));
    QTRY_COMPARE(in.sizes.size(), 2);
    QCOMPARE(in.sizes, (QList<int> {960, 960}));
    QCOMPARE(in.blocks.at(0), expectedBlock(100));
    QCOMPARE(in.blocks.at(1), expectedBlock(-500));
    QVERIFY(!logged(QStringLiteral("Kova TCP protocol error")));
}

// Cuts count from the start of the 500-byte frame: 5 lies in the 8 magic bytes, 12 is the end of
// magic and length, 100 includes 88 payload bytes, and 499 lacks the last byte.
void TestTcpAudioFeed::splitFrames_data()
{
    QTest::addColumn<int>("cut");
    QTest::newRow("inside the magic") << 5;
    QTest::newRow("after the header") << 12;
    QTest::newRow("inside the payload") << 100;
    QTest::newRow("one byte short") << 499;
}

void TestTcpAudioFeed::splitFrames()
{
    QFETCH(int, cut);
    FakeInput in(2);
    QVERIFY(connectInputs({&in}));
    const QByteArray f = sampleFrame(7);
    send(f.left(cut));
    // An incomplete frame stays in the socket's buffer, so the count equals the cut. Waiting for
    // it also makes sure that the first part has arrived before the rest is sent.
    QTRY_COMPARE(m_feed->socket()->bytesAvailable(), qint64(cut));
    if (cut > 12)
        QTRY_VERIFY(logged(QStringLiteral("incomplete block 488")));
    QCOMPARE(in.sizes.size(), 0);
    send(f.mid(cut) + sampleFrame(1000));
    QTRY_COMPARE(in.sizes.size(), 2);
    QCOMPARE(in.blocks.at(0), expectedBlock(7));
    QCOMPARE(in.blocks.at(1), expectedBlock(1000));
}

void TestTcpAudioFeed::badPrefixResynchronises_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("note");
    // The tail begins with sample 46, (100 - 8) / 2, and includes sample 75, whose low byte is
    // 0x4B, the letter K. The search for the magic thus meets a K that does not begin it.
    const QByteArray tail = samplePayload(0).mid(100); // the end of a frame
    QTest::newRow("stream starts mid-frame") << tail << QString();
    QTest::newRow("garbage without a K") << QByteArray(37, 'x') << QString();
    QTest::newRow("wrong last magic byte") << QByteArray("KOVATCP\1", 8) + le32(488) + samplePayload(0) << QString();
    QTest::newRow("wrong magic, same first byte")
        << QByteArray("KOVAUDP\0", 8) + le32(488) + samplePayload(0) << QString();
    QTest::newRow("negative length") << frameWithLength(samplePayload(0), -1000)
                                     << QStringLiteral("Kova TCP bad frame length -1000");
    // 488 is the full sample payload, so 489 is one byte too many; at the other end, 4 is less
    // than the 8 bytes of packet header.
    QTest::newRow("length beyond a frame")
        << frameWithLength(samplePayload(0), 489) << QStringLiteral("Kova TCP bad frame length 489");
    QTest::newRow("huge length") << frameWithLength(QByteArray(40, '\0'), 0x7FFFFFFF)
                                 << QStringLiteral("Kova TCP bad frame length 2147483647");
    QTest::newRow("length below the packet header") << frameWithLength(QByteArray(4, '\0'), 4) + QByteArray(20, 'z')
                                                    << QStringLiteral("Kova TCP bad frame length 4");
}

void TestTcpAudioFeed::badPrefixResynchronises()
{
    QFETCH(QByteArray, bad);
    QFETCH(QString, note);
    FakeInput in(2);
    QVERIFY(connectInputs({&in}));

    // The frame found right after skipping is dropped with everything buffered.
    send(bad + sampleFrame(1));
    QTRY_VERIFY2(logged(QStringLiteral("Kova TCP protocol error")), qPrintable(hostLog().join(QLatin1Char('|'))));
    if (!note.isEmpty())
        QVERIFY2(logged(note), qPrintable(hostLog().join(QLatin1Char('|'))));
    // Nothing may stay behind, or the frames sent next would be read together with leftovers.
    QCOMPARE(m_feed->socket()->bytesAvailable(), qint64(0));
    QCOMPARE(in.sizes.size(), 0);

    // The feed is in step again: the next frames are delivered exactly.
    send(sampleFrame(2000) + sampleFrame(3000));
    QTRY_COMPARE(in.sizes.size(), 2);
    QCOMPARE(in.blocks.at(0), expectedBlock(2000));
    QCOMPARE(in.blocks.at(1), expectedBlock(3000));
}

// The sizes in the log lines include the 8-byte packet header: 8 + 17 = 25, 8 + 3 = 11, 8 + 10 =
// 18 and 8 + 100 = 108. The first text is printed up to its zero byte. An empty line leaves the
// log unchecked.
void TestTcpAudioFeed::nonSampleFrames_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("line");
    QTest::newRow("connect text") << le16(236) + le16(1) + le32(0) + QByteArray("hello server\0junk", 17)
                                  << QStringLiteral("connect: 25 hello server");
    QTest::newRow("connect text without terminator")
        << le16(236) + le16(1) + le32(0) + QByteArray("abc") << QStringLiteral("connect: 11 abc");
    QTest::newRow("sound data notice") << le16(236) + le16(8) + le32(0) << QStringLiteral("Sound data from client: 8");
    QTest::newRow("other type") << le16(236) + le16(5) + le32(0) + QByteArray(10, 'q')
                                << QStringLiteral("pkt type: 5 size: 18");
    QTest::newRow("samples with a short length")
        << le16(236) + le16(12) + le32(0) + QByteArray(100, '\0') << QStringLiteral("pkt type: 12 size: 108");
    QTest::newRow("samples with another marker") << samplePayload(5, 235) << QString();
}

void TestTcpAudioFeed::nonSampleFrames()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, line);
    FakeInput in(2);
    QVERIFY(connectInputs({&in}));
    // The good frame behind the odd one marks the end of its handling: the stream is read in
    // order, so once block 42 is there the first frame has been dealt with, and a count of 1 shows
    // that it gave no block.
    send(frame(payload) + sampleFrame(42));
    QTRY_COMPARE(in.sizes.size(), 1);
    QCOMPARE(in.blocks.at(0), expectedBlock(42));
    if (!line.isEmpty())
        QVERIFY2(logged(line), qPrintable(hostLog().join(QLatin1Char('|'))));
    QCOMPARE(m_feed->sampleCounter(), 480); // every frame counts 240
}

void TestTcpAudioFeed::twoInputsShareOneConnection()
{
    FakeInput a(2), b(2);
    QVERIFY(connectInputs({&a, &b}));
    QVERIFY(m_feed->isAttached(&a));
    QVERIFY(m_feed->isAttached(&b));
    send(sampleFrame(10) + sampleFrame(20));
    QTRY_COMPARE(a.sizes.size(), 2);
    QTRY_COMPARE(b.sizes.size(), 2);
    QCOMPARE(b.blocks, a.blocks);
    QCOMPARE(a.blocks.at(1), expectedBlock(20));

    // Ending one input's feed leaves the other's running on the same connection.
    m_feed->detach(&a);
    QVERIFY(!m_feed->isAttached(&a));
    QVERIFY(m_feed->timerActive());
    QCOMPARE(m_feed->socket()->state(), QAbstractSocket::ConnectedState);
    send(sampleFrame(30));
    QTRY_COMPARE(b.sizes.size(), 3);
    QCOMPARE(b.blocks.at(2), expectedBlock(30));
    QCOMPARE(a.sizes.size(), 2);
    QVERIFY(!m_server->hasPendingConnections());
}

void TestTcpAudioFeed::monoInputLeavesDataInSocket()
{
    FakeInput mono(1);
    QVERIFY(connectInputs({&mono}));
    const QByteArray f = sampleFrame(1) + sampleFrame(2);
    send(f);
    QTRY_COMPARE(m_feed->socket()->bytesAvailable(), qint64(f.size()));
    QCOMPARE(mono.sizes.size(), 0);

    // A stereo input joining later gets what waited in the socket.
    FakeInput stereo(2);
    m_feed->attach(&stereo, QStringLiteral("127.0.0.1"), m_server->serverPort());
    // New data makes the feed read again; the two waiting frames come before it in the stream,
    // hence three blocks beginning with 1.
    send(sampleFrame(3));
    QTRY_COMPARE(stereo.sizes.size(), 3);
    QCOMPARE(stereo.blocks.at(0), expectedBlock(1));
    QCOMPARE(mono.sizes.size(), 0);
}

void TestTcpAudioFeed::unusableSegmentLosesOnlyItsBlock()
{
    FakeInput detached(2, 0);
    FakeInput small(2, 500); // cannot hold a 960-byte block
    FakeInput fine(2);
    QVERIFY(connectInputs({&detached, &small, &fine}));
    QVERIFY(!detached.feedSegment()->isAttached());
    QVERIFY(small.feedSegment()->isAttached());
    send(sampleFrame(9) + sampleFrame(19));
    QTRY_COMPARE(fine.sizes.size(), 2);
    QCOMPARE(fine.blocks.at(1), expectedBlock(19));
    // Inputs without room for a block are not notified, and the one attached after them is still
    // served.
    QCOMPARE(detached.sizes.size(), 0);
    QCOMPARE(small.sizes.size(), 0);
}

void TestTcpAudioFeed::supervisionCountsSamples()
{
    FakeInput in(2);
    QVERIFY(connectInputs({&in}));
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten += sampleFrame(i * 240);
    send(ten);
    QTRY_COMPARE(in.sizes.size(), 10);
    QCOMPARE(m_feed->sampleCounter(), 2400);
    // Called directly, so the test need not wait for the timer. The tick reports 10 * 240 = 2400
    // samples and zeroes the counter; with the connection up it must not log a connect failure.
    m_feed->slotOnTimer();
    QVERIFY(hostLog().contains(QStringLiteral("TCP RX samples received 2400")));
    QCOMPARE(m_feed->sampleCounter(), 0);
    QVERIFY(!logged(QStringLiteral("Audio Echo client")));
}

void TestTcpAudioFeed::lastDetachDisconnects()
{
    FakeInput in(2);
    QVERIFY(connectInputs({&in}));
    QVERIFY(logged(QStringLiteral("------------ Timer created")));
    QVERIFY(m_feed->timerActive());
    m_feed->detach(&in);
    QVERIFY(logged(QStringLiteral("-------------------- UDP timer deleted")));
    QVERIFY(!m_feed->timerActive());
    QTRY_COMPARE(m_peer->state(), QAbstractSocket::UnconnectedState);
    // Detaching an input that is not attached does nothing.
    m_pRecorder->clear("kova.modehost");
    m_feed->detach(&in);
    QVERIFY(hostLog().isEmpty());
}

void TestTcpAudioFeed::unreachableServerRetried()
{
    FakeInput in(2);
    // Taken before close(), because serverPort() returns 0 when the server is not listening.
    const quint16 port = m_server->serverPort();
    m_server->close(); // nothing listens there now
    m_feed->attach(&in, QStringLiteral("127.0.0.1"), port);
    QTRY_COMPARE(m_feed->socket()->state(), QAbstractSocket::UnconnectedState);
    m_feed->slotOnTimer();
    QVERIFY2(hostLog().contains(QStringLiteral("Audio Echo client: Can't connect 127.0.0.1:%1").arg(port)),
             qPrintable(hostLog().join(QLatin1Char('|'))));

    // Once the server is back, the next tick connects.
    QTRY_COMPARE(m_feed->socket()->state(), QAbstractSocket::UnconnectedState);
    // The tick above may have started another attempt, so the wait before this line lets it fail
    // first. The port has to be the old one, since the feed was given it in attach().
    QVERIFY(m_server->listen(QHostAddress::LocalHost, port));
    m_feed->slotOnTimer();
    QVERIFY(m_server->waitForNewConnection(5000));
    m_peer = m_server->nextPendingConnection();
    QTRY_COMPARE(m_feed->socket()->state(), QAbstractSocket::ConnectedState);
    send(sampleFrame(77));
    QTRY_COMPARE(in.sizes.size(), 1);

    // A host that is not a numeric address is never looked up.
    FakeInput other(2);
    // A feed of its own, so the live connection above does not affect the state checked. It is
    // declared after its input and therefore destroyed before it.
    TcpAudioFeed named;
    named.attach(&other, QStringLiteral("localhost"), port);
    QCOMPARE(named.socket()->state(), QAbstractSocket::UnconnectedState);
}

QTEST_GUILESS_MAIN(TestTcpAudioFeed)
#include "tst_tcpaudiofeed.moc"

// The KiwiSDR client against a web-socket server the test runs on
// 127.0.0.1: the address and start-up sequence, retuning through the
// input's relays, the decoding of "SND" frames into blocks of 128 samples in
// the input's segment, the keep-alive and watchdog driven tick by tick, sox
// as an independent ADPCM and PCM encoder, and one second of audio through
// the device registry to the device object's channel signal.

#include "../common/peertools.h"

#include "modehost/audioin.h"
#include "modehost/imaadpcm.h"
#include "modehost/kiwisdr.h"
#include "modehost/kovaudio.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"

#include <QDateTime>
#include <QFile>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

SoundCardEntry cardEntry()
{
    SoundCardEntry e;
    e.name = QStringLiteral("A");
    e.channelCounts = 2;
    e.preferredRate = 48000;
    e.sampleRates = {48000};
    return e;
}

// The start-up sequence with the client's defaults, as the receiver must
// see it.
const char *const kDefaultStartup[25] = {
    "SET auth t=kiwi p=",
    "SET AR OK in=12000 out=48000",
    "SERVER DE CLIENT openwebrx.js SND",
    "SET debug_v=0",
    "SET squelch=0 max=0",
    "SET autonotch=0",
    "SET genattn=0",
    "SET compression=0",
    "SET gen=0 mix=-1",
    "SET mod=am low_cut=-4000 high_cut=4000 freq=1000",
    "SET mod=am low_cut=-4000 high_cut=4000 freq=1000",
    "SET agc=0 hang=0 thresh=0 slope=0 decay=0 manGain=0",
    "SET agc=1 hang=0 thresh=0 slope=0 decay=0 manGain=50",
    "SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=50",
    "SET GET_USERS",
    "SET GET_CONFIG",
    "SET STATS_UPD ch=0",
    "SET dbgAudioStart=1",
    "SET dbgAudioStart=2",
    "SET dbgAudioStart=3 aor=48000",
    "SET mod=usb low_cut=300 high_cut=2700 freq=14070",
    "SET dbgAudioStart=4",
    "SET ident_user=",
    "SET need_status=1",
    "SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=60",
};

// A receiver stand-in: records the request path, every binary message as
// text and every text message, and can send frames back.
class FakeKiwi : public QObject
{
public:
    QWebSocketServer server {QStringLiteral("kiwi"), QWebSocketServer::NonSecureMode};
    QWebSocket *peer = nullptr;
    QStringList paths;
    QStringList binary;
    QStringList text;
    int iConnections = 0;
    int iCloseCode = -1;

    FakeKiwi()
    {
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *s = server.nextPendingConnection()) {
                // The server hands its connections over: they go with it.
                s->setParent(this);
                ++iConnections;
                peer = s;
                paths << s->requestUrl().path();
                connect(s, &QWebSocket::binaryMessageReceived, this,
                        [this](const QByteArray &m) { binary << QString::fromLatin1(m); });
                connect(s, &QWebSocket::textMessageReceived, this, [this](const QString &m) { text << m; });
                connect(s, &QWebSocket::disconnected, this, [this, s] { iCloseCode = int(s->closeCode()); });
            }
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString port() const { return QString::number(server.serverPort()); }
    void sendFrame(const QByteArray &frame)
    {
        if (peer) {
            peer->sendBinaryMessage(frame);
            peer->flush();
        }
    }
};

QByteArray sndHeader(bool bAdpcm)
{
    QByteArray h("SND");
    h.append(char(bAdpcm ? 1 : 0));
    h.append(6, char(0x55));
    return h;
}

QByteArray pcmFrame(const QVector<qint16> &samples)
{
    QByteArray f = sndHeader(false);
    for (qint16 s : samples) {
        f.append(char(quint16(s) >> 8));
        f.append(char(quint16(s) & 0xff));
    }
    return f;
}

QVector<qint16> ramp(int iCount, int iStart = 0)
{
    QVector<qint16> v(iCount);
    for (int i = 0; i < iCount; ++i)
        v[i] = qint16(iStart + i * 7 - 3000);
    return v;
}

// The blocks an input announces, read from its segment in the signal.
struct BlockTap
{
    QVector<QVector<qint16>> blocks;
    QVector<int> sizes;
    QMetaObject::Connection c;
    explicit BlockTap(AudioIn &in)
    {
        c = QObject::connect(
            &in, &AudioIn::signalAudioInputReady, &in,
            [this, &in](int iBytes) {
                sizes << iBytes;
                QSharedMemory *seg = in.segment();
                QVector<qint16> b(iBytes / 2);
                seg->lock();
                for (int i = 0; i < b.size(); ++i)
                    b[i] = qFromLittleEndian<qint16>(static_cast<const qint16 *>(seg->constData()) + i);
                seg->unlock();
                blocks << b;
            },
            Qt::DirectConnection);
    }
    ~BlockTap() { QObject::disconnect(c); }
    QVector<qint16> joined() const
    {
        QVector<qint16> all;
        for (const QVector<qint16> &b : blocks)
            all += b;
        return all;
    }
};

// Waits until the server has seen a sentinel the client sends after
// whatever it sent before; returns the messages before it and clears them.
QStringList drain(FakeKiwi &kiwi, CKiwiSDR *client)
{
    client->socket()->sendBinaryMessage("MARK");
    client->socket()->flush();
    if (!QTest::qWaitFor([&] { return kiwi.binary.contains(QStringLiteral("MARK")); }, 5000))
        return {QStringLiteral("<no mark>")};
    QStringList before = kiwi.binary.mid(0, kiwi.binary.indexOf(QStringLiteral("MARK")));
    kiwi.binary.clear();
    return before;
}

} // namespace

class TestKiwiSdr : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startupSequence();
    void firstConnectEmitsNoStop();
    void relays();
    void retuneReachesNextConnection();
    void closeFrameOnDisconnect();
    void relaysWithoutClient();
    void adpcmDecoder_data();
    void adpcmDecoder();
    void frames();
    void soxAdpcm();
    void soxPcm();
    void watchdog();
    void disconnectDuringHandshake();
    void socketErrorHooks();
    void oversizedServerIsClosed_data();
    void oversizedServerIsClosed();
    void endToEndThroughRegistry();

private:
    // A connected client of a fresh KiwiSDR input, its timer held still.
    bool connectClient();

    std::unique_ptr<SoundDevices> m_reg;
    std::unique_ptr<AudioIn> m_in;
    std::unique_ptr<FakeKiwi> m_kiwi;
    CKiwiSDR *m_client = nullptr;
};

void TestKiwiSdr::init()
{
    m_reg.reset(new SoundDevices({cardEntry()}, {}));
    m_in.reset(new AudioIn);
    QVERIFY(m_in->CreateAudio(*m_reg->deviceInfo(999)));
    m_client = m_in->kiwi();
    QVERIFY(m_client);
    QCOMPARE(m_client->lastError(), 0);
    m_kiwi.reset(new FakeKiwi);
    QVERIFY(m_kiwi->listen());
}

void TestKiwiSdr::cleanup()
{
    CKiwiSDR::clearHooks();
    m_in.reset();
    m_kiwi.reset();
    m_reg.reset();
    m_client = nullptr;
}

bool TestKiwiSdr::connectClient()
{
    QString host = QStringLiteral("127.0.0.1");
    m_in->slotKiwiSetServer(host, m_kiwi->server.serverPort());
    m_in->slotKiwiConnect();
    if (!QTest::qWaitFor([this] { return m_kiwi->binary.size() >= 25; }, 5000))
        return false;
    m_client->timer()->stop();
    m_kiwi->binary.clear();
    return m_client->state() == 1;
}

void TestKiwiSdr::startupSequence()
{
    QSignalSpy states(m_client, &CKiwiSDR::signalKiwiDeviceState);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QVERIFY(connectClient());
    QCOMPARE(m_kiwi->paths.size(), 1);
    const QStringList parts = m_kiwi->paths.first().split(QLatin1Char('/'));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(2), QStringLiteral("SND"));
    bool bOk = false;
    const qint64 t = parts.at(1).toLongLong(&bOk);
    QVERIFY(bOk);
    QVERIFY2(std::llabs(t - before) <= 2, qPrintable(parts.at(1)));

    // connectClient cleared them; reconnect to read the sequence itself.
    m_client->disconnectServer();
    QTRY_COMPARE(m_kiwi->iCloseCode, 1000);
    m_kiwi->binary.clear();
    m_client->connectServer();
    QTRY_COMPARE_WITH_TIMEOUT(m_kiwi->binary.size(), 25, 5000);
    QStringList expected;
    for (const char *p : kDefaultStartup)
        expected << QString::fromLatin1(p);
    QCOMPARE(m_kiwi->binary, expected);
    QVERIFY(m_kiwi->text.isEmpty());
    QCOMPARE(m_client->startupMessages(), expected);
    QCOMPARE(m_client->state(), 1);
    QVERIFY(m_client->timer()->isActive());
    QCOMPARE(m_client->timer()->interval(), 100);
    // 1 on the first connect; 0 on the disconnect; 1 again.
    QCOMPARE(states.size(), 3);
    QCOMPARE(states.at(0).at(0).value<QObject *>(), static_cast<QObject *>(m_client));
    QCOMPARE(states.at(0).at(1).toInt(), 1);
    QCOMPARE(states.at(1).at(1).toInt(), 0);
    QCOMPARE(states.at(2).at(1).toInt(), 1);
    QCOMPARE(m_client->serverUrl(1234).toString(),
             QStringLiteral("ws://127.0.0.1:") + m_kiwi->port() + QStringLiteral("/1234/SND"));
}

void TestKiwiSdr::firstConnectEmitsNoStop()
{
    QSignalSpy stopped(m_in.get(), &AudioIn::signalKiwiSDRStoped);
    QVERIFY(m_client->isStopped());
    QVERIFY(connectClient());
    QCOMPARE(stopped.size(), 0);
    QVERIFY(!m_client->isStopped());
    // A second connect stops the first, with the state it had.
    m_client->connectServer();
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped.at(0).at(0).toInt(), 1);
}

void TestKiwiSdr::relays()
{
    QVERIFY(connectClient());
    struct SRelayRow
    {
        const char *pszName;
        std::function<void(AudioIn &)> call;
        QStringList messages;
    };
    const QList<SRelayRow> rows = {
        {"sub-mode LSB",
         [](AudioIn &in) { in.slotKiwiSDRSubModeChanged(CAT_SUBMODE_LSB); },
         {"SET mod=lsb low_cut=-2700 high_cut=-300 freq=   14070.000", "SET compression=0"}},
        {"frequency 7074 kHz",
         [](AudioIn &in) { in.slotKiwiSDRFqChanged(7074000u); },
         {"SET mod=lsb low_cut=-2700 high_cut=-300 freq=    7074.000", "SET compression=0"}},
        {"any other sub-mode is USB",
         [](AudioIn &in) { in.slotKiwiSDRSubModeChanged(CatSubModes(5)); },
         {"SET mod=usb low_cut=300 high_cut=2700 freq=    7074.000", "SET compression=0"}},
        {"back to 14070 kHz",
         [](AudioIn &in) { in.slotKiwiSDRFqChanged(14070000u); },
         {"SET mod=usb low_cut=300 high_cut=2700 freq=   14070.000", "SET compression=0"}},
        {"cut range, shift 1500, compressed",
         [](AudioIn &in) { in.slotKiwiSetCutRange(300, 2700, 1500, true); },
         {"SET mod=usb low_cut=300 high_cut=2700 freq=   14070.000", "SET compression=1",
          "SET mod=usb low_cut=300 high_cut=2700 freq=   14071.500", "SET compression=1"}},
        {"cut range 100-3000 with the old shift first",
         [](AudioIn &in) { in.slotKiwiSetCutRange(100, 3000, 0, false); },
         {"SET mod=usb low_cut=100 high_cut=3000 freq=   14071.500", "SET compression=0",
          "SET mod=usb low_cut=100 high_cut=3000 freq=   14070.000", "SET compression=0"}},
        {"gain with AGC",
         [](AudioIn &in) { in.slotKiwiSetGAIN(true, 40); },
         {"SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=40"}},
        {"manual gain",
         [](AudioIn &in) { in.slotKiwiSetGAIN(false, 95); },
         {"SET agc=0 hang=0 thresh=-100 slope=6 decay=1000 manGain=95"}},
        {"compression on", [](AudioIn &in) { in.slotKiwiSetCompress(true); }, {"SET compression=1"}},
        {"compression off", [](AudioIn &in) { in.slotKiwiSetCompress(false); }, {"SET compression=0"}},
        {"server",
         [](AudioIn &in) {
             QString host = QStringLiteral("kiwi.example");
             in.slotKiwiSetServer(host, 8074);
         },
         {}},
    };
    for (const SRelayRow &row : rows) {
        row.call(*m_in);
        const QStringList got = drain(*m_kiwi, m_client);
        QVERIFY2(got == row.messages, qPrintable(QString::fromLatin1(row.pszName) + ": " + got.join(" | ")));
    }
    QCOMPARE(m_client->host(), QStringLiteral("kiwi.example"));
    QCOMPARE(m_client->port(), QStringLiteral("8074"));
    QCOMPARE(m_client->lowCut(), 100);
    QCOMPARE(m_client->highCut(), 3000);
    QCOMPARE(m_client->manualGain(), 95);
    QVERIFY(!m_client->agc());
}

void TestKiwiSdr::retuneReachesNextConnection()
{
    QVERIFY(connectClient());
    m_in->slotKiwiSDRSubModeChanged(CAT_SUBMODE_LSB);
    m_in->slotKiwiSDRFqChanged(7074000u);
    QCOMPARE(drain(*m_kiwi, m_client).last(), QStringLiteral("SET compression=0"));
    m_client->connectServer();
    QTRY_COMPARE_WITH_TIMEOUT(m_kiwi->binary.size(), 25, 5000);
    // The pass band goes out as stored: positive, unshifted.
    QCOMPARE(m_kiwi->binary.at(20), QStringLiteral("SET mod=lsb low_cut=300 high_cut=2700 freq=7074"));
    QCOMPARE(m_kiwi->paths.size(), 2);
}

void TestKiwiSdr::closeFrameOnDisconnect()
{
    QVERIFY(connectClient());
    QSignalSpy stopped(m_in.get(), &AudioIn::signalKiwiSDRStoped);
    m_in->slotKiwiDisConnect();
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(m_client->state(), 0);
    QVERIFY(!m_client->timer()->isActive());
    QTRY_COMPARE(m_kiwi->iCloseCode, 1000);
    // The socket's closing clears the stopped flag; the state stays.
    QTRY_VERIFY(!m_client->isStopped());
    QCOMPARE(m_client->state(), 0);
}

void TestKiwiSdr::relaysWithoutClient()
{
    // An ordinary input has no client: every relay does nothing.
    AudioIn plain;
    QVERIFY(!plain.kiwi());
    QString host = QStringLiteral("x");
    plain.slotKiwiConnect();
    plain.slotKiwiDisConnect();
    plain.slotKiwiSetServer(host, 1);
    plain.slotKiwiSetCutRange(1, 2, 3, true);
    plain.slotKiwiSetGAIN(true, 1);
    plain.slotKiwiSetCompress(true);
    plain.slotKiwiSDRFqChanged(1);
    plain.slotKiwiSDRSubModeChanged(CAT_SUBMODE_LSB);
    QCOMPARE(m_kiwi->iConnections, 0);
    // Closing the KiwiSDR input deletes its client.
    QPointer<CKiwiSDR> client(m_client);
    m_in->closeAudio();
    QVERIFY(!client);
    QVERIFY(!m_in->kiwi());
    m_client = nullptr;
}

void TestKiwiSdr::adpcmDecoder_data()
{
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<QVector<int>>("samples");
    QTest::addColumn<int>("index");
    // Step 7: 7>>3 = 0, so code 0 gives nothing and the index stays clamped.
    QTest::newRow("0 then 7") << QVector<int> {0, 7} << QVector<int> {0, 11} << 8;
    // Step 7, code 15: -(0 + 1 + 3 + 7).
    QTest::newRow("15") << QVector<int> {15} << QVector<int> {-11} << 8;
    // Code 4 from step 7: 0 + 7; index 2, step 9: 1 + 2 (bit 0) = 3 more.
    QTest::newRow("4 then 1") << QVector<int> {4, 1} << QVector<int> {7, 10} << 1;
    // The index never passes 88 and the predictor stays in 16 bits.
    QVector<int> up(40, 7);
    QVector<int> upSamples;
    ImaAdpcmDecoder ref;
    for (int c : up)
        upSamples << ref.decode(c);
    QTest::newRow("clamped high") << up << upSamples << 88;
}

void TestKiwiSdr::adpcmDecoder()
{
    QFETCH(QVector<int>, codes);
    QFETCH(QVector<int>, samples);
    QFETCH(int, index);
    ImaAdpcmDecoder d;
    QVector<int> got;
    for (int c : codes)
        got << d.decode(c);
    QCOMPARE(got, samples);
    QCOMPARE(d.stepIndex, index);
    if (codes.size() == 40) {
        QCOMPARE(got.last(), 32767);
        QCOMPARE(d.predictor, 32767);
    }
}

void TestKiwiSdr::frames()
{
    BlockTap tap(*m_in);
    // A bare header: nothing decoded, yet a sign of life.
    QVERIFY(!m_client->dataReceived());
    m_client->onBinaryMessageReceived(sndHeader(false));
    QVERIFY(m_client->dataReceived());
    QCOMPARE(m_client->blockFill(), 0);
    // Short or untagged messages are ignored the same way.
    m_client->slotKiwiTimer(); // state 0: the flag stays
    m_client->onBinaryMessageReceived(QByteArray("SND\x00", 4) + QByteArray(5, '\x12'));
    m_client->onBinaryMessageReceived(QByteArray("MSG") + QByteArray(20, '\x12'));
    QCOMPARE(m_client->blockFill(), 0);
    QVERIFY(tap.blocks.isEmpty());

    // Big-endian PCM.
    QByteArray f = sndHeader(false);
    f.append("\x12\x34\xff\xfe", 4);
    f.append(QByteArray(252, '\0'));
    m_client->onBinaryMessageReceived(f);
    QCOMPARE(tap.blocks.size(), 1);
    QCOMPARE(tap.blocks[0][0], qint16(0x1234));
    QCOMPARE(tap.blocks[0][1], qint16(-2));
    QCOMPARE(tap.sizes, QVector<int> {256});

    // 300 samples: two blocks, 44 carried into the next message.
    tap.blocks.clear();
    tap.sizes.clear();
    const QVector<qint16> a = ramp(300);
    m_client->onBinaryMessageReceived(pcmFrame(a));
    QCOMPARE(tap.blocks.size(), 2);
    QCOMPARE(m_client->blockFill(), 44);
    const QVector<qint16> b = ramp(84, 5000);
    m_client->onBinaryMessageReceived(pcmFrame(b));
    QCOMPARE(tap.blocks.size(), 3);
    QCOMPARE(m_client->blockFill(), 0);
    QCOMPARE(tap.joined(), a + b);
    QCOMPARE(tap.sizes, QVector<int>(3, 256));

    // 9000 payload bytes: only the first 8192 are used.
    tap.blocks.clear();
    const QVector<qint16> big = ramp(4500);
    m_client->onBinaryMessageReceived(pcmFrame(big));
    QCOMPARE(tap.blocks.size(), 32);
    QCOMPARE(m_client->blockFill(), 0);
    QCOMPARE(tap.joined(), big.mid(0, 4096));

    // Compression switched after an odd count: the block goes out after the
    // low nibble that fills it, and never holds more than 128.
    tap.blocks.clear();
    tap.sizes.clear();
    m_client->onBinaryMessageReceived(pcmFrame(ramp(127)));
    QCOMPARE(m_client->blockFill(), 127);
    QByteArray adpcm = sndHeader(true);
    adpcm.append(char(0x70));
    m_client->onBinaryMessageReceived(adpcm);
    QCOMPARE(tap.blocks.size(), 1);
    QCOMPARE(tap.blocks[0].size(), 128);
    QCOMPARE(tap.blocks[0].last(), qint16(0)); // low nibble 0 from a fresh decoder
    QCOMPARE(m_client->blockFill(), 1);
    QCOMPARE(m_client->adpcm().predictor, 11);
    QCOMPARE(m_client->adpcm().stepIndex, 8);
    QCOMPARE(tap.sizes, QVector<int> {256});

    // An input whose segment is gone takes no block: it is dropped and the
    // status says why.
    tap.blocks.clear();
    m_in->segment()->detach();
    m_client->onBinaryMessageReceived(pcmFrame(ramp(127)));
    QCOMPARE(m_client->lastError(), 2);
    QVERIFY(tap.blocks.isEmpty());
    QCOMPARE(m_client->blockFill(), 0);
}

namespace {
// Runs sox in dir; true when it left the file it was to write.
bool runSox(const QStringList &args, const QString &dir, const QString &output)
{
    const QString out = peer::run(QStringLiteral("sox"), args, dir);
    if (!out.trimmed().isEmpty())
        qWarning("sox: %s", qPrintable(out));
    return QFile::exists(dir + QLatin1Char('/') + output);
}

QVector<qint16> readS16(const QString &path, bool bBigEndian)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    QVector<qint16> v(raw.size() / 2);
    const auto *p = reinterpret_cast<const uchar *>(raw.constData());
    for (int i = 0; i < v.size(); ++i)
        v[i] = bBigEndian ? qFromBigEndian<qint16>(p + 2 * i) : qFromLittleEndian<qint16>(p + 2 * i);
    return v;
}
} // namespace

void TestKiwiSdr::soxAdpcm()
{
    QVERIFY2(peer::available(QStringLiteral("sox")), "sox is installed by scripts/install-deps");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A 700 Hz tone at half scale, encoded by sox and decoded by sox;
    // without dither, so every run encodes the same signal.
    QVERIFY(runSox(
        {"-D", "-n", "-r", "12000", "-c", "1", "-t", "ima", "tone.ima", "synth", "1", "sine", "700", "vol", "0.5"},
        dir.path(), "tone.ima"));
    QVERIFY(runSox({"-t", "ima", "-r", "12000", "-c", "1", "tone.ima", "-t", "s16", "-L", "decoded.raw"}, dir.path(),
                   "decoded.raw"));
    QFile f(dir.filePath("tone.ima"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray ima = f.readAll();
    QCOMPARE(ima.size(), 6000);
    const QVector<qint16> reference = readS16(dir.filePath("decoded.raw"), false);
    QCOMPARE(reference.size(), 12000);
    // sox packs the first sample in the high nibble; the receiver in the
    // low one.
    for (char &c : ima)
        c = char(((uchar(c) & 0x0f) << 4) | (uchar(c) >> 4));

    BlockTap tap(*m_in);
    for (int off = 0; off < ima.size(); off += 4000)
        m_client->onBinaryMessageReceived(sndHeader(true) + ima.mid(off, 4000));
    const QVector<qint16> got = tap.joined();
    QCOMPARE(got.size(), 12000 / 128 * 128);
    int iWorst = 0;
    qint64 iPeak = 0;
    for (int i = 0; i < got.size(); ++i) {
        iWorst = std::max(iWorst, std::abs(int(got[i]) - int(reference[i])));
        iPeak = std::max<qint64>(iPeak, std::abs(int(got[i])));
    }
    qDebug("largest difference to sox's own decode: %d, peak %lld", iWorst, iPeak);
    QVERIFY2(iWorst <= 64, qPrintable(QString::number(iWorst)));
    // A real tone came through, not silence.
    QVERIFY2(iPeak > 12000 && iPeak < 20000, qPrintable(QString::number(iPeak)));
}

void TestKiwiSdr::soxPcm()
{
    QVERIFY2(peer::available(QStringLiteral("sox")), "sox is installed by scripts/install-deps");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(runSox(
        {"-n", "-r", "12000", "-c", "1", "-t", "s16", "-B", "tone.be", "synth", "0.5", "sine", "1234", "vol", "0.7"},
        dir.path(), "tone.be"));
    QFile f(dir.filePath("tone.be"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray be = f.readAll();
    const QVector<qint16> samples = readS16(dir.filePath("tone.be"), true);
    QCOMPARE(samples.size(), 6000);
    BlockTap tap(*m_in);
    for (int off = 0; off < be.size(); off += 2048)
        m_client->onBinaryMessageReceived(sndHeader(false) + be.mid(off, 2048));
    QCOMPARE(tap.joined(), samples.mid(0, 6000 / 128 * 128));
    QCOMPARE(m_client->blockFill(), 6000 % 128);
}

void TestKiwiSdr::watchdog()
{
    QVERIFY(connectClient());
    QSignalSpy states(m_client, &CKiwiSDR::signalKiwiDeviceState);
    auto ticks = [this](int n) {
        for (int i = 0; i < n; ++i)
            m_client->slotKiwiTimer();
    };
    // Connecting: 40 ticks without data fail (counting any the timer made
    // before it was held).
    ticks(39 - m_client->tickCount());
    QCOMPARE(m_client->state(), 1);
    ticks(1);
    QCOMPARE(m_client->state(), -1);
    QCOMPARE(states.size(), 1);
    QCOMPARE(states.at(0).at(1).toInt(), -1);
    // Failed stays failed; a disconnect keeps it and says nothing.
    ticks(5);
    m_client->disconnectServer();
    QCOMPARE(m_client->state(), -1);
    QCOMPARE(states.size(), 1);
    QVERIFY(!m_client->timer()->isActive());

    // Again, now with data: the next tick receives.
    m_kiwi->binary.clear();
    m_client->connectServer();
    QTRY_COMPARE_WITH_TIMEOUT(m_kiwi->binary.size(), 25, 5000);
    m_client->timer()->stop();
    m_kiwi->binary.clear();
    QCOMPARE(m_client->state(), 1);
    QSignalSpy frames(m_client->socket(), &QWebSocket::binaryMessageReceived);
    m_kiwi->sendFrame(sndHeader(false));
    QTRY_COMPARE(frames.size(), 1);
    QVERIFY(m_client->dataReceived());
    ticks(1);
    QCOMPARE(m_client->state(), 2);
    // Data keeps flowing: the 50th tick sends the keep-alive and nothing
    // else happens on it.
    ticks(48);
    m_kiwi->sendFrame(sndHeader(false));
    QTRY_COMPARE(frames.size(), 2);
    ticks(1);
    QCOMPARE(m_client->tickCount(), 49);
    QVERIFY(m_client->dataReceived());
    ticks(1);
    QCOMPARE(m_client->tickCount(), 0);
    QVERIFY(!m_client->dataReceived());
    QCOMPARE(drain(*m_kiwi, m_client), QStringList {QStringLiteral("SET keepalive")});
    // No answer: 20 ticks still receiving, the 21st fails.
    ticks(20);
    QCOMPARE(m_client->state(), 2);
    ticks(1);
    QCOMPARE(m_client->state(), -1);
}

void TestKiwiSdr::disconnectDuringHandshake()
{
    QString host = QStringLiteral("127.0.0.1");
    m_in->slotKiwiSetServer(host, m_kiwi->server.serverPort());
    QSignalSpy states(m_client, &CKiwiSDR::signalKiwiDeviceState);
    m_client->connectServer();
    m_client->disconnectServer();
    QCOMPARE(m_client->state(), 0);
    QVERIFY(!m_client->timer()->isActive());
    // The handshake completes all the same and starts the client over.
    QTRY_COMPARE_WITH_TIMEOUT(m_kiwi->binary.size(), 25, 5000);
    QCOMPARE(m_client->state(), 1);
    QVERIFY(m_client->timer()->isActive());
    QCOMPARE(states.size(), 3);
    QCOMPARE(states.at(2).at(1).toInt(), 1);
}

void TestKiwiSdr::socketErrorHooks()
{
    // The address of a server that is gone.
    const QString stDeadPort = m_kiwi->port();
    m_kiwi.reset();

    QStringList shown;
    QList<int> times;
    QList<CKiwiSDR *> created;
    CKiwiSDR::installHooks({[&created](CKiwiSDR *p) { created << p; },
                            [&shown, &times](const QString &s, int ms) {
                                shown << s;
                                times << ms;
                            }});
    AudioIn in;
    QVERIFY(in.CreateAudio(*m_reg->deviceInfo(999)));
    QCOMPARE(created, QList<CKiwiSDR *> {in.kiwi()});
    in.kiwi()->setHost(QStringLiteral("127.0.0.1"));
    in.kiwi()->setPort(stDeadPort);
    in.slotKiwiConnect();
    QTRY_COMPARE_WITH_TIMEOUT(in.kiwi()->state(), -1, 5000);
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.first().isEmpty());
    QCOMPARE(times, QList<int> {3000});
    QVERIFY(!in.kiwi()->dataReceived());

    // Without hooks the error only reaches the log.
    CKiwiSDR::clearHooks();
    in.slotKiwiConnect();
    QTRY_COMPARE_WITH_TIMEOUT(in.kiwi()->state(), -1, 5000);
    QCOMPARE(shown.size(), 1);
}

void TestKiwiSdr::oversizedServerIsClosed_data()
{
    QTest::addColumn<int>("frameBytes");
    QTest::addColumn<int>("messageBytes");
    // One frame over the frame limit, and a fragmented message whose
    // frames are small but whose whole is over the message limit.
    QTest::newRow("huge frame") << int(CKiwiSDR::kMaxFrameBytes * 2) << int(CKiwiSDR::kMaxFrameBytes * 2);
    QTest::newRow("endless message") << 16 * 1024 << int(CKiwiSDR::kMaxMessageBytes * 4);
}

void TestKiwiSdr::oversizedServerIsClosed()
{
    QFETCH(int, frameBytes);
    QFETCH(int, messageBytes);
    QStringList shown;
    CKiwiSDR::installHooks({{}, [&shown](const QString &s, int) { shown << s; }});
    QVERIFY(connectClient());
    QSignalSpy states(m_client, &CKiwiSDR::signalKiwiDeviceState);
    QSignalSpy messages(m_client->socket(), &QWebSocket::binaryMessageReceived);
    // A real frame first: the link is receiving.
    m_kiwi->sendFrame(pcmFrame(ramp(CKiwiSDR::kBlockSamples)));
    QTRY_COMPARE(messages.size(), 1);
    m_client->slotKiwiTimer();
    QCOMPARE(m_client->state(), 2);

    QByteArray huge = sndHeader(false);
    huge.append(messageBytes - huge.size(), char(0x11));
    m_kiwi->peer->setOutgoingFrameSize(quint64(frameBytes));
    m_kiwi->sendFrame(huge);
    // The client closes with "too much data" and says so; the message is
    // never delivered. (A server still sending the rest of its message may
    // take the close as a normal one; the oversized frame it sees as 1009.)
    QTRY_VERIFY_WITH_TIMEOUT(m_kiwi->iCloseCode != -1, 10000);
    QCOMPARE(int(m_client->socket()->closeCode()), int(QWebSocketProtocol::CloseCodeTooMuchData));
    if (frameBytes == messageBytes)
        QCOMPARE(m_kiwi->iCloseCode, int(QWebSocketProtocol::CloseCodeTooMuchData));
    QTRY_COMPARE(m_client->state(), -1);
    QCOMPARE(states.last().at(1).toInt(), -1);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QLatin1String("too much data")), qPrintable(shown.first()));
    QCOMPARE(messages.size(), 1);
    // The operator can connect again.
    m_kiwi->binary.clear();
    m_in->slotKiwiConnect();
    QTRY_COMPARE_WITH_TIMEOUT(m_kiwi->binary.size(), 25, 5000);
    QCOMPARE(m_client->state(), 1);
}

void TestKiwiSdr::endToEndThroughRegistry()
{
    SoundDevice *dev = m_reg->openDevice(*m_reg->deviceInfo(999), nullptr);
    QVERIFY(dev);
    QVERIFY(dev->isKiwi());
    CKiwiSDR *client = dev->soundInput()->kiwi();
    QVERIFY(client);
    QVector<qint16> received;
    int iBlocks = 0;
    bool bOnlyChannel1 = true;
    connect(
        dev, &SoundDevice::signalInputReady, this,
        [&](int chan, short *buffer, int n, int type) {
            bOnlyChannel1 = bOnlyChannel1 && chan == 1 && type == 0 && n == 128;
            ++iBlocks;
            for (int i = 0; i < n; ++i)
                received << buffer[i];
        },
        Qt::DirectConnection);
    QString host = QStringLiteral("127.0.0.1");
    dev->soundInput()->slotKiwiSetServer(host, m_kiwi->server.serverPort());
    dev->soundInput()->slotKiwiConnect();
    QTRY_COMPARE_WITH_TIMEOUT(m_kiwi->binary.size(), 25, 5000);

    // One second at 12000 samples per second, in messages of 1000.
    const QVector<qint16> second = ramp(12000);
    for (int off = 0; off < 12000; off += 1000)
        m_kiwi->sendFrame(pcmFrame(second.mid(off, 1000)));
    QTRY_COMPARE_WITH_TIMEOUT(iBlocks, 93, 5000);
    QTRY_COMPARE(client->blockFill(), 96);
    QVERIFY(bOnlyChannel1);
    QCOMPARE(received, second.mid(0, 93 * 128));
    QTRY_COMPARE(client->state(), 2);
    m_reg->releaseDevice(dev);
}

QTEST_GUILESS_MAIN(TestKiwiSdr)
#include "tst_kiwisdr.moc"

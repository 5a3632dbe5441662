// The sound device object: channel split, history, replay, spectrum timing
// and WAV save, on the fake sound card and on blocks written straight into
// the input's segment (as the TCP feed and the KiwiSDR client write them).

#include "fakesoundbackend.h"

#include "modehost/audiohistory.h"
#include "modehost/audioinfo.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "modehost/wavfile.h"
#include "platform/folders.h"
#include "platform/installregistry.h"

#include <QProcess>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <cstring>
#include <memory>

namespace {
SoundCardEntry entry(const QString &name)
{
    SoundCardEntry e;
    e.name = name;
    e.channelCounts = 2;
    e.preferredRate = 48000;
    e.sampleRates = {48000};
    return e;
}

struct Block
{
    int chan;
    QVector<qint16> samples;
    int count;
    int type;
    bool null;
};

// Records signalInputReady, copying the samples at once (the pointer is
// into the ring).
class InputRecorder : public QObject
{
public:
    explicit InputRecorder(SoundDevice *dev)
    {
        connect(
            dev, &SoundDevice::signalInputReady, this,
            [this](int chan, short *buf, int n, int type) {
                Block b {chan, {}, n, type, buf == nullptr};
                if (buf && type == 0)
                    b.samples = QVector<qint16>(buf, buf + n);
                std::lock_guard<std::mutex> lock(mutex);
                blocks.append(b);
            },
            Qt::DirectConnection);
    }
    std::mutex mutex;
    QVector<Block> blocks;
};

void writeBlock(AudioIn *in, const QVector<qint16> &samples)
{
    QSharedMemory *seg = in->segment();
    QVERIFY(seg->lock());
    std::memcpy(seg->data(), samples.constData(), size_t(samples.size()) * 2);
    seg->unlock();
    in->feedBlockWritten(samples.size() * 2);
}
} // namespace

class TestSoundDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stereoSplit();
    void trailingPartialFrameIgnored();
    void kiwiMonoBlock();
    void playHistoryLength_data();
    void playHistoryLength();
    void waterFallSpeed();
    void captureFragmentFollowsTheWaterfall_data();
    void captureFragmentFollowsTheWaterfall();
    void replayOnceThenLive();
    void spectrumWindowPerChannel();
    void spectrumLinesShareTheWindowsWake();
    void spectrumLineWaitsForALatePiece();
    void spectrumReceiverMayClearTheHistory();
    void captureThroughDevice();
    void saveHistoryWav();
    void saveHistoryWithoutRing();
    void setDeviceInfoRateChange();
    void clearHistoryOneChannel();
    void soundCardRingsTakeEveryCard();
    void knownKeyKeepsItsHistory();
    void outputStopsWhenSourceRunsDry();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakeFactoryScope> m_fake;
    std::unique_ptr<SoundDevices> m_reg;
    int m_iName = 0;

    SoundDeviceInfo freshInput(double rate)
    {
        // A fresh name gives a fresh key, so every test has its own history.
        m_reg.reset(new SoundDevices({entry(QStringLiteral("In%1").arg(++m_iName))}, {}));
        SoundDeviceInfo d = *m_reg->deviceInfo(0);
        d.sampleRate = rate;
        return d;
    }
};

void TestSoundDevice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dir.path());
    resetFolderCache();
}

void TestSoundDevice::init()
{
    m_fake.reset(new FakeFactoryScope);
}

void TestSoundDevice::cleanup()
{
    m_reg.reset();
    m_fake.reset();
}

void TestSoundDevice::stereoSplit()
{
    SoundDevice dev(freshInput(48000));
    QCOMPARE(dev.channelCount(), 2);
    InputRecorder rec(&dev);
    writeBlock(dev.soundInput(), {11, -21, 12, -22}); // L0 R0 L1 R1
    QCOMPARE(rec.blocks.size(), 2);
    QCOMPARE(rec.blocks[0].chan, 1);
    QCOMPARE(rec.blocks[0].count, 2);
    QCOMPARE(rec.blocks[0].type, 0);
    QCOMPARE(rec.blocks[0].samples, QVector<qint16>({11, 12}));
    QCOMPARE(rec.blocks[1].chan, 2);
    QCOMPARE(rec.blocks[1].samples, QVector<qint16>({-21, -22}));
}

void TestSoundDevice::trailingPartialFrameIgnored()
{
    SoundDevice dev(freshInput(48000));
    InputRecorder rec(&dev);
    // Announced straight to the slot: 3 samples, the last frame incomplete.
    QSharedMemory *seg = dev.soundInput()->segment();
    QVERIFY(seg->lock());
    const qint16 s[3] = {1, 2, 3};
    std::memcpy(seg->data(), s, sizeof s);
    seg->unlock();
    dev.slotAudioInputReady(6);
    QCOMPARE(rec.blocks.size(), 2);
    QCOMPARE(rec.blocks[0].samples, QVector<qint16>({1}));
    QCOMPARE(rec.blocks[1].samples, QVector<qint16>({2}));
    dev.slotAudioInputReady(0);
    QCOMPARE(rec.blocks.size(), 2);
}

void TestSoundDevice::kiwiMonoBlock()
{
    m_reg.reset(new SoundDevices({entry("K")}, {}));
    SoundDevice dev(*m_reg->deviceInfo(999));
    QVERIFY(dev.isKiwi());
    QCOMPARE(dev.channelCount(), 1);
    InputRecorder rec(&dev);
    QVector<qint16> block(128);
    for (int i = 0; i < 128; ++i)
        block[i] = qint16(i);
    writeBlock(dev.soundInput(), block);
    QCOMPARE(rec.blocks.size(), 1);
    QCOMPARE(rec.blocks[0].chan, 1);
    QCOMPARE(rec.blocks[0].count, 128);
    QCOMPARE(rec.blocks[0].samples, block);
    QCOMPARE(SoundDevice::kiwiRing()->tailOf(1)[0], qint16(127));
}

void TestSoundDevice::playHistoryLength_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("seconds");
    QTest::newRow("0 lines") << 0 << 0 << 5;
    QTest::newRow("150 lines") << 0 << 150 << 20;
    QTest::newRow("capped") << 0 << 10000 << 40;
    QTest::newRow("5 lines/s") << 5 << 50 << 15;
}

void TestSoundDevice::playHistoryLength()
{
    QFETCH(int, speed);
    QFETCH(int, lines);
    QFETCH(int, seconds);
    SoundDevice dev(freshInput(12000));
    if (speed)
        dev.slotWaterFallSpeed(speed);
    dev.slotPlayHistory(lines);
    QCOMPARE(dev.replaySeconds(), seconds);
}

void TestSoundDevice::waterFallSpeed()
{
    SoundDevice dev(freshInput(12000));
    QCOMPARE(dev.spectrumInterval(), 100);
    dev.slotWaterFallSpeed(0);
    QCOMPARE(dev.spectrumInterval(), 100);
    dev.slotWaterFallSpeed(3);
    QCOMPARE(dev.spectrumInterval(), 333);
}

void TestSoundDevice::captureFragmentFollowsTheWaterfall_data()
{
    QTest::addColumn<int>("speed"); // lines a second, 0: none set
    QTest::addColumn<int>("fragmentMs"); // the capture's pieces after it
    QTest::addColumn<int>("starts"); // capture starts in all
    QTest::newRow("default, 10 lines a second") << 0 << 100 << 1;
    QTest::newRow("2 lines a second") << 2 << 100 << 1;
    QTest::newRow("10 lines a second") << 10 << 100 << 1;
    QTest::newRow("11 lines a second") << 11 << 0 << 2;
    QTest::newRow("62 lines a second") << 62 << 0 << 2;
    QTest::newRow("ignored speed") << -1 << 100 << 1;
}

void TestSoundDevice::captureFragmentFollowsTheWaterfall()
{
    // A waterfall that draws a line more often than the capture's pieces
    // come would show some lines twice; a change of the length restarts the
    // running capture with it.
    QFETCH(int, speed);
    QFETCH(int, fragmentMs);
    QFETCH(int, starts);
    FakeCard &card = m_fake->factory.card;
    SoundDevice dev(freshInput(48000));
    QTRY_COMPARE(card.captureStartCount(), 1);
    if (speed)
        dev.slotWaterFallSpeed(speed);
    QTRY_COMPARE(card.captureStartCount(), starts);
    QCOMPARE(dev.soundInput()->fragmentMs(), fragmentMs);
    {
        std::lock_guard<std::mutex> lock(card.mutex);
        QCOMPARE(card.captureFragmentsMs.front(), 100);
        QCOMPARE(card.captureFragmentsMs.back(), fragmentMs);
    }
    // The same length again starts nothing.
    if (speed)
        dev.slotWaterFallSpeed(speed);
    QTest::qWait(50);
    QCOMPARE(card.captureStartCount(), starts);
    QVERIFY(dev.soundInput()->isRunning());
}

void TestSoundDevice::replayOnceThenLive()
{
    SoundDevice dev(freshInput(12000));
    InputRecorder rec(&dev);
    writeBlock(dev.soundInput(), QVector<qint16>(200, 7));
    rec.blocks.clear();
    dev.slotPlayHistory(0); // 5 s
    writeBlock(dev.soundInput(), QVector<qint16>(200, 8));
    QCOMPARE(rec.blocks.size(), 1);
    QCOMPARE(rec.blocks[0].chan, 1);
    QCOMPARE(rec.blocks[0].type, 1);
    QCOMPARE(rec.blocks[0].count, 5 * 12000);
    QVERIFY(!rec.blocks[0].null);
    QCOMPARE(dev.replaySeconds(), 0);
    writeBlock(dev.soundInput(), QVector<qint16>(200, 9));
    QCOMPARE(rec.blocks.size(), 3);
    QCOMPARE(rec.blocks[1].type, 0);
    QCOMPARE(rec.blocks[2].type, 0);
    QCOMPARE(rec.blocks[2].samples.last(), qint16(9));
}

void TestSoundDevice::spectrumWindowPerChannel()
{
    SoundDevice dev(freshInput(12000));
    writeBlock(dev.soundInput(), {3, 4, 5, 6});
    QVector<QPair<int, qint16>> got;
    connect(&dev, &SoundDevice::signalSpectrumReady, this, [&](SoundDevice *sender, int chan, short *window) {
        QCOMPARE(sender, &dev);
        QVERIFY(window);
        got.append({chan, window[AudioHistoryRing::kWindow - 1]});
    });
    dev.slotSpectrumTiming();
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0], qMakePair(1, qint16(5)));
    QCOMPARE(got[1], qMakePair(2, qint16(6)));
}

void TestSoundDevice::spectrumLinesShareTheWindowsWake()
{
    // The lines come at their rate with the window's other 100-ms timers
    // (the modes' controls, the receive views), in the same pass of the
    // event loop, so the GUI thread wakes once for all of them.
    SoundDevice dev(freshInput(12000));
    writeBlock(dev.soundInput(), {3, 4, 5, 6});
    int iPass = 0;
    QVector<int> lines;
    QVector<int> ticks;
    QTimer controls;
    controls.setInterval(SoundDevice::kSpectrumMs);
    connect(&controls, &QTimer::timeout, this, [&] { ticks.append(iPass); });
    connect(&dev, &SoundDevice::signalSpectrumReady, this, [&](SoundDevice *, int chan, short *) {
        if (chan == 1)
            lines.append(iPass);
    });
    // Started apart, as the window's timers are.
    QTest::qWait(37);
    controls.start();
    // Coarse timers move towards a common boundary of their interval by a
    // few ms a tick, so two started apart meet within a second; only the
    // second half of the run counts.
    QElapsedTimer t;
    t.start();
    int iSettled = -1;
    while (t.elapsed() < 24 * SoundDevice::kSpectrumMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ++iPass;
        if (iSettled < 0 && t.elapsed() >= 12 * SoundDevice::kSpectrumMs)
            iSettled = iPass;
    }
    int iLines = 0;
    int iShared = 0;
    for (int pass : qAsConst(lines)) {
        if (pass < iSettled)
            continue;
        ++iLines;
        iShared += ticks.contains(pass) ? 1 : 0;
    }
    // Ten lines or so in the second half, each at a tick of the other timer.
    QVERIFY2(iLines >= 8, qPrintable(QString::number(iLines)));
    QVERIFY2(iShared >= iLines - 1, qPrintable(QStringLiteral("%1 of %2").arg(iShared).arg(iLines)));
}

void TestSoundDevice::spectrumLineWaitsForALatePiece()
{
    // 10 lines a second at 12 kHz: a line's samples are 1200 frames. Before
    // each tick, `written[k]` frames are written (stereo, the left channel
    // numbered from 1; the first ones fill a spectrum window); `lines[k]`
    // lists the last left sample of each line that tick drew. A tick
    // without new samples waits; the next draws the line it owes from the
    // history before its own. Without samples for a second tick, each tick
    // draws the old window again.
    const QVector<int> written = {9600, 0, 2400, 1200, 0, 0, 0, 1200, 600, 0, 1800, 3600};
    const QVector<QVector<int>> lines = {{9600},  {}, {10800, 12000}, {13200}, {}, {13200}, {13200}, {14400},
                                         {15000}, {}, {15600, 16800}, {20400}};
    SoundDevice dev(freshInput(12000));
    QCOMPARE(dev.spectrumInterval(), 100);
    QVector<int> drawn;
    int iRight = 0;
    connect(&dev, &SoundDevice::signalSpectrumReady, this, [&](SoundDevice *, int chan, short *window) {
        if (chan == 1)
            drawn.append(window[AudioHistoryRing::kWindow - 1]);
        else
            ++iRight;
    });
    int iFrame = 0;
    for (int k = 0; k < written.size(); ++k) {
        for (int left = written[k]; left > 0; left -= 600) {
            QVector<qint16> block;
            for (int j = 0; j < std::min(left, 600); ++j) {
                ++iFrame;
                block << qint16(iFrame) << qint16(-iFrame);
            }
            writeBlock(dev.soundInput(), block);
        }
        drawn.clear();
        iRight = 0;
        dev.slotSpectrumTiming();
        QVERIFY2(drawn == lines[k], qPrintable(QStringLiteral("tick %1: %2 lines").arg(k).arg(drawn.size())));
        QCOMPARE(iRight, lines[k].size());
    }
}

void TestSoundDevice::spectrumReceiverMayClearTheHistory()
{
    // The spectrum window repaints on the signal and, with a new dial
    // frequency, clears the device's history from inside its paint. The
    // timing slot runs on a thread of its own here, so a lock still held
    // around the signal fails the test instead of hanging it.
    SoundDevice dev(freshInput(12000));
    writeBlock(dev.soundInput(), {3, 4, 5, 6});
    std::atomic<int> iSeen {0};
    connect(
        &dev, &SoundDevice::signalSpectrumReady, this,
        [&](SoundDevice *pSender, int iChannel, short *pWindow) {
            const short last = pWindow[AudioHistoryRing::kWindow - 1];
            pSender->clearHistory(iChannel - 1);
            // The window handed on is a copy: clearing the ring leaves it.
            if (last == (iChannel == 1 ? 5 : 6))
                ++iSeen;
        },
        Qt::DirectConnection);
    std::atomic<bool> bDone {false};
    std::thread timing([&] {
        dev.slotSpectrumTiming();
        bDone = true;
    });
    QElapsedTimer t;
    t.start();
    while (!bDone && t.elapsed() < 5000)
        QThread::msleep(5);
    if (!bDone) {
        timing.detach();
        QFAIL("the spectrum timing still holds the history lock while it hands the windows on");
    }
    timing.join();
    QCOMPARE(iSeen.load(), 2);
    const AudioHistoryRing *left = CDeviceData::instance()->ring(dev.deviceInfo().key, 0);
    QVERIFY(left);
    QCOMPARE(left->tailOf(1)[0], qint16(0));
}

void TestSoundDevice::captureThroughDevice()
{
    // 1 kHz stereo at 48 kHz from the fake card through the worker thread.
    const int frames = 24000;
    const QByteArray tone = toneBytes(frames, 2, 1000, 48000);
    m_fake->factory.card.chunk = 3001;
    SoundDeviceInfo d = freshInput(48000);
    SoundDevice dev(d); // captures from construction on: nothing to take yet
    InputRecorder rec(&dev);
    dev.stop();
    m_fake->factory.card.captureSource = tone;
    dev.soundInput()->Start(); // as the registry restarts an open device
    QVector<qint16> left, right;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard<std::mutex> lock(rec.mutex);
            int n = 0;
            for (const Block &b : rec.blocks)
                n += b.chan == 1 ? b.count : 0;
            return n >= frames;
        }(),
        20000);
    dev.stop();
    for (const Block &b : rec.blocks) {
        QCOMPARE(b.type, 0);
        (b.chan == 1 ? left : right) += b.samples;
    }
    QCOMPARE(left.size(), frames);
    QCOMPARE(right.size(), frames);
    const qint16 *s = reinterpret_cast<const qint16 *>(tone.constData());
    for (int j = 0; j < frames; ++j) {
        QCOMPARE(left[j], s[2 * j]);
        QCOMPARE(right[j], s[2 * j + 1]);
    }
}

void TestSoundDevice::saveHistoryWav()
{
    SoundDevice dev(freshInput(12000));
    writeBlock(dev.soundInput(), {100, -100, 200, -200});
    const QString path = dev.slotSaveHistory(1);
    QVERIFY(!path.isEmpty());
    QVERIFY(path.startsWith(audioLogDir() + "/Kova4.audio."));
    QVERIFY(path.endsWith(".ch1.wav"));
    QVERIFY(QFile::exists(path));
    WAVFile wav;
    QCOMPARE(wav.open(path, WAVFile::Read), 0);
    QCOMPARE(int(wav.sampleRate()), 12000);
    QCOMPARE(int(wav.channels()), 1);
    const QString soxi = QStandardPaths::findExecutable("soxi");
    if (soxi.isEmpty())
        QSKIP("soxi not installed");
    QProcess p;
    p.start(soxi, {"-r", path});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("12000"));
    p.start(soxi, {"-s", path});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.readAllStandardOutput().trimmed().toInt(), 40 * 12000); // the whole ring
}

void TestSoundDevice::saveHistoryWithoutRing()
{
    m_reg.reset(new SoundDevices({}, {entry("Out")}));
    SoundDevice out(*m_reg->deviceInfo(0)); // output devices keep no history
    QVERIFY(out.slotSaveHistory(0).isEmpty());
    SoundDevice in(freshInput(12000));
    QVERIFY(in.slotSaveHistory(5).isEmpty());
}

void TestSoundDevice::setDeviceInfoRateChange()
{
    m_fake->factory.card.captureSource = toneBytes(1000, 2, 1000, 48000);
    SoundDeviceInfo d = freshInput(12000);
    SoundDevice dev(d);
    QCOMPARE(dev.soundInput()->format().sampleRate(), 12000);
    QSignalSpy spy(&dev, &SoundDevice::changed);
    SoundDeviceInfo entry = d;
    entry.setParams(0, 48000, 1);
    QVERIFY(entry.changed);
    dev.setDeviceInfo(entry);
    QVERIFY(!entry.changed);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(dev.soundInput()->format().sampleRate(), 48000);
    QCOMPARE(dev.deviceInfo().sampleRate, 48000.0);
    QVERIFY(dev.soundInput()->isRunning());
}

void TestSoundDevice::clearHistoryOneChannel()
{
    SoundDevice dev(freshInput(12000));
    writeBlock(dev.soundInput(), {1, 2, 3, 4});
    const QString key = dev.deviceInfo().key;
    const AudioHistoryRing *left = CDeviceData::instance()->ring(key, 0);
    const AudioHistoryRing *right = CDeviceData::instance()->ring(key, 1);
    QVERIFY(left && right);
    dev.clearHistory(0);
    QCOMPARE(QVector<qint16>(left->tailOf(2), left->tailOf(2) + 2), QVector<qint16>({0, 0}));
    QCOMPARE(QVector<qint16>(right->tailOf(2), right->tailOf(2) + 2), QVector<qint16>({2, 4}));
}

void TestSoundDevice::soundCardRingsTakeEveryCard()
{
    m_reg.reset(new SoundDevices({entry("RingA"), entry("RingB")}, {}));
    SoundDeviceInfo a = *m_reg->deviceInfo(0);
    SoundDeviceInfo b = *m_reg->deviceInfo(1);
    a.sampleRate = b.sampleRate = 12000;
    SoundDevice devA(a);
    SoundDevice devB(b);
    SoundDevice kiwi(*m_reg->deviceInfo(999));
    AudioHistoryRing *left = SoundDevice::soundCardRing(0);
    AudioHistoryRing *right = SoundDevice::soundCardRing(1);
    QVERIFY(left && right);
    QCOMPARE(left->length(), 40 * 192000);
    QCOMPARE(SoundDevice::kiwiRing()->length(), 40 * 12000);
    writeBlock(devA.soundInput(), {1, -1, 2, -2});
    writeBlock(devB.soundInput(), {3, -3});
    // KiwiSDR blocks go to the KiwiSDR ring only.
    writeBlock(kiwi.soundInput(), {77});
    // Both cards in arrival order, channel i in ring i.
    QCOMPARE(QVector<qint16>(left->tailOf(3), left->tailOf(3) + 3), QVector<qint16>({1, 2, 3}));
    QCOMPARE(QVector<qint16>(right->tailOf(3), right->tailOf(3) + 3), QVector<qint16>({-1, -2, -3}));
    QCOMPARE(SoundDevice::kiwiRing()->tailOf(1)[0], qint16(77));
    QCOMPARE(SoundDevice::soundCardRing(2), nullptr);
}

void TestSoundDevice::knownKeyKeepsItsHistory()
{
    SoundDeviceInfo d = freshInput(12000);
    {
        SoundDevice dev(d);
        writeBlock(dev.soundInput(), {5, 6});
    }
    // The same device opened again, now at another rate: same rings, same
    // contents, same length.
    d.sampleRate = 48000;
    SoundDevice again(d);
    const AudioHistoryRing *ring = CDeviceData::instance()->ring(d.key, 0);
    QVERIFY(ring);
    QCOMPARE(ring->length(), 40 * 12000);
    QCOMPARE(ring->tailOf(1)[0], qint16(5));
}

namespace {
// A transmit source that has nothing more to give.
class DrySource : public TxSampleSource
{
public:
    int getTxSamples(qint16 *, int count) override { return count / 2; }
};
} // namespace

void TestSoundDevice::outputStopsWhenSourceRunsDry()
{
    m_reg.reset(new SoundDevices({}, {entry("Out")}));
    SoundDeviceInfo d = *m_reg->deviceInfo(0);
    d.sampleRate = 48000;
    SoundDevice dev(d);
    AudioOut *out = dev.soundOutput();
    QVERIFY(out->isCreated());
    DrySource dry;
    out->setSource(&dry);
    QVector<bool> stopRequestedAtReport;
    connect(&dev, &SoundDevice::signalStopAudioOut, this, [&] { stopRequestedAtReport.append(out->stopRequested()); });
    // A short read of the stream device reports the dry source.
    char buf[8];
    QCOMPARE(out->audioInfo()->read(buf, sizeof buf), qint64(1));
    // The device object takes the report queued, asks the output for a
    // deferred stop and passes the report on.
    QVERIFY(stopRequestedAtReport.isEmpty());
    QTRY_COMPARE(stopRequestedAtReport, QVector<bool>({true}));
    // The output's next tick carries the request out.
    QTRY_VERIFY(!out->stopRequested());
    QCOMPARE(stopRequestedAtReport.size(), 1);
}

QTEST_GUILESS_MAIN(TestSoundDevice)
#include "tst_sounddevice.moc"

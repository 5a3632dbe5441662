// Sound input, sound output and the stream device on the fake sound card.

#include "fakesoundbackend.h"

#include "modehost/audioin.h"
#include "modehost/audioinfo.h"
#include "modehost/audioout.h"
#include "modehost/sounddevices.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <sys/ipc.h>
#include <sys/shm.h>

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

// The registry's first descriptor at a rate (the registry owns its record).
SoundDeviceInfo firstDevice(SoundDevices &reg, double rate)
{
    SoundDeviceInfo d = *reg.deviceInfo(0);
    d.sampleRate = rate;
    return d;
}

// A stereo 48 kHz input on the fake card, with a tone of `frames` frames to
// capture, created and started.
struct RunningInput
{
    FakeFactoryScope fake;
    SoundDevices reg;
    SoundDeviceInfo device;
    AudioIn in;
    explicit RunningInput(int frames) : reg({entry("A")}, {})
    {
        fake.factory.card.captureSource = toneBytes(frames, 2, 1000, 48000);
        device = firstDevice(reg, 48000);
        in.CreateAudio(device);
        in.Start();
    }
};

// Collects the blocks of an input as they are announced, in the capture
// thread, straight out of the segment (as the device object does).
class BlockCollector : public QObject
{
public:
    explicit BlockCollector(AudioIn *in) : m_in(in)
    {
        connect(
            in, &AudioIn::signalAudioInputReady, this, [this](int n) { take(n); }, Qt::DirectConnection);
    }
    // Runs in the capture thread (the segment is only valid during the call);
    // the test thread reads what arrived through the locked accessors.
    void take(int n)
    {
        QSharedMemory *seg = m_in->segment();
        QVERIFY(seg->lock());
        std::lock_guard<std::mutex> lock(m_mutex);
        bytes.append(static_cast<const char *>(seg->constData()), n);
        seg->unlock();
        sizes.append(n);
    }
    int byteCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return bytes.size();
    }
    QByteArray bytes;
    QVector<int> sizes;

private:
    AudioIn *m_in;
    std::mutex m_mutex;
};

class CountingSource : public TxSampleSource
{
public:
    int answer = -1; // -1: the full count
    qint16 value = 1000;
    bool numbered = false; // each block value + its call number
    std::atomic<int> calls {0};
    int getTxSamples(qint16 *buffer, int count) override
    {
        const int call = ++calls;
        const int n = answer < 0 ? count : std::min(answer, count);
        std::fill(buffer, buffer + n, numbered ? qint16(value + call) : value);
        return n;
    }
};

// An output on the fake card's real-time quarter-second buffer of 20-ms
// periods, its source counting (numbered: each block its call's number).
struct QuarterSecondOutput
{
    FakeFactoryScope fake;
    SoundDevices reg {{}, {entry(QStringLiteral("B"))}};
    CountingSource src;
    AudioOut out;
    explicit QuarterSecondOutput(bool bNumbered)
    {
        fake.factory.card.periodBytes = 1920;
        fake.factory.card.bufferBytes = 24000;
        src.numbered = bNumbered;
        out.setSource(&src);
    }
    bool start() { return out.CreateAudio(firstDevice(reg, 48000)) && out.start(); }
};
} // namespace

class TestSoundIo : public QObject
{
    Q_OBJECT
private slots:
    void blockSize_data();
    void blockSize();
    void bytesPerSample_data();
    void bytesPerSample();
    void segmentKeysCount();
    void segmentOfOtherProcessNotShared();
    void segmentsOfDeadProcessesReclaimed();
    void inputWithoutRecordStaysClosed();
    void stereoCaptureWholeFrames_data();
    void stereoCaptureWholeFrames();
    void openedFormatSetsChannels();
    void startOnRunningRestarts();
    void stopBeforeTheLoopBegins();
    void streamWriteAnnouncesCopied();
    void streamWriteDetached();
    void streamReadAsksHalf();
    void streamBytesAvailable();
    void streamWithoutOwner();
    void closeAudioReleasesTheInput();
    void streamReadShort();
    void outputWithoutRecordNotCreated();
    void outputPlaysSource();
    void outputTellsWhatItStillPlays();
    void passRoomGoesOutInOneWrite();
    void fullBufferIsLookedAtSeldom();
    void shortBlockNotPlayed();
    void killedStreamGetsNoWrite_data();
    void killedStreamGetsNoWrite();
    void blockWithoutRoomIsPlayedLater();
    void silenceWithoutSource();
    void pullSamplesWithoutSource();
    void deferredStartOnce();
    void deferredStopCancelsStart();
    void setDeviceRateRounding_data();
    void setDeviceRateRounding();
    void failedStartReturns();
};

void TestSoundIo::blockSize_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("n");
    QTest::newRow("8000") << 8000.0 << 2048;
    QTest::newRow("12000") << 12000.0 << 4096;
    QTest::newRow("44100") << 44100.0 << 8192;
    QTest::newRow("48000") << 48000.0 << 16384;
    QTest::newRow("96000") << 96000.0 << 32768;
    QTest::newRow("192000") << 192000.0 << 32768;
    QTest::newRow("200000") << 200000.0 << 4096;
}

void TestSoundIo::blockSize()
{
    QFETCH(double, rate);
    QFETCH(int, n);
    QCOMPARE(AudioIn::blockSamples(rate), n);
}

void TestSoundIo::bytesPerSample_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("bytes");
    QTest::newRow("1") << 1 << 4;
    QTest::newRow("2") << 2 << 4;
    QTest::newRow("4") << 4 << 3;
    QTest::newRow("8") << 8 << 2;
    QTest::newRow("16") << 16 << 1;
    QTest::newRow("32") << 32 << 1;
    QTest::newRow("other") << 64 << 2;
}

void TestSoundIo::bytesPerSample()
{
    QFETCH(int, format);
    QFETCH(int, bytes);
    QCOMPARE(AudioIn::bytesPerSample(format), bytes);
}

void TestSoundIo::segmentKeysCount()
{
    AudioIn a, b;
    const QString prefix = "AudioIn::sharedMemory-";
    QVERIFY(a.segmentKey().startsWith(prefix));
    const int na = a.segmentKey().mid(prefix.size()).toInt();
    const int nb = b.segmentKey().mid(prefix.size()).toInt();
    QCOMPARE(nb, na + 1);
}

void TestSoundIo::segmentOfOtherProcessNotShared()
{
    FakeFactoryScope fake;
    SoundDevices reg({entry("A")}, {});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioIn in;
    // A segment already under our key (as another process would leave it).
    QSharedMemory foreign(in.segmentKey());
    // A test beside this one may hold a segment whose system key is the same
    // (the key comes from a hash of a file's inode), or a killed run may have
    // left one there that no process holds: attached here, either is held by
    // a live process, as a foreign segment is (one that nobody holds the
    // input rightly takes over).
    QVERIFY2(foreign.create(100) || (foreign.error() == QSharedMemory::AlreadyExists && foreign.attach()),
             qPrintable(foreign.errorString()));
    QVERIFY(in.CreateAudio(d));
    QVERIFY(in.segment()->isAttached());
    QVERIFY(in.segmentKey() != foreign.key());
    QCOMPARE(in.segment()->size(), 65536 + 16);
}

void TestSoundIo::segmentsOfDeadProcessesReclaimed()
{
    FakeFactoryScope fake;
    SoundDevices reg({entry("A")}, {});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioIn in;
    // Segments under this key and every key after it that no process holds
    // (as killed runs of the program leave them): more than the keys tried.
    const QString prefix = "AudioIn::sharedMemory-";
    const int n = in.segmentKey().mid(prefix.size()).toInt();
    QList<int> lIds;
    // Removed however the test ends: the system keeps them until a reboot.
    const auto removeLeft = qScopeGuard([&lIds] {
        for (int id : qAsConst(lIds))
            shmctl(id, IPC_RMID, nullptr);
    });
    for (int i = n; i < n + 100; ++i) {
        QSharedMemory probe(prefix + QString::number(i));
        QFile keyFile(probe.nativeKey());
        QVERIFY(keyFile.open(QIODevice::WriteOnly));
        keyFile.close();
        const key_t key = ftok(QFile::encodeName(probe.nativeKey()).constData(), 'Q');
        const int id = shmget(key, 1000, IPC_CREAT | 0600);
        QVERIFY(id >= 0);
        lIds << id;
    }
    QVERIFY(in.CreateAudio(d));
    QVERIFY(in.segment()->isAttached());
    QCOMPARE(in.segment()->size(), 65536 + 16);
    in.closeAudio();
}

void TestSoundIo::inputWithoutRecordStaysClosed()
{
    AudioIn in;
    SoundDeviceInfo none;
    QVERIFY(!in.CreateAudio(none));
    QVERIFY(!in.isOpened());
    in.setDevice(none);
    QVERIFY(!in.isRunning());
}

void TestSoundIo::stereoCaptureWholeFrames_data()
{
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<qint64>("maxRead");
    QTest::newRow("odd offers") << qint64(1001) << qint64(1 << 30);
    QTest::newRow("short reads") << qint64(4000) << qint64(1003);
    QTest::newRow("bigger than block") << qint64(200000) << qint64(1 << 30);
}

void TestSoundIo::stereoCaptureWholeFrames()
{
    QFETCH(qint64, chunk);
    QFETCH(qint64, maxRead);
    FakeFactoryScope fake;
    const QByteArray tone = toneBytes(48000, 2, 1000, 48000);
    fake.factory.card.captureSource = tone;
    fake.factory.card.chunk = chunk;
    fake.factory.card.maxRead = maxRead;
    SoundDevices reg({entry("A")}, {});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioIn in;
    QVERIFY(in.CreateAudio(d));
    QCOMPARE(in.channelCount(), 2);
    BlockCollector sink(&in);
    in.Start();
    QVERIFY(in.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(sink.byteCount(), tone.size(), 20000);
    in.Stop();
    for (int n : sink.sizes) {
        QVERIFY(n % 4 == 0);
        QVERIFY(n <= in.blockBytes());
    }
    // Every frame arrived, in order, on both channels.
    QVERIFY(sink.bytes == tone);
}

void TestSoundIo::openedFormatSetsChannels()
{
    FakeFactoryScope fake;
    fake.factory.card.forcedChannels = 1;
    SoundDevices reg({entry("A")}, {});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioIn in;
    QVERIFY(in.CreateAudio(d));
    QCOMPARE(d.channelCount(), 2);
    QCOMPARE(in.channelCount(), 1);
    QCOMPARE(in.format().sampleRate(), 48000);
}

void TestSoundIo::startOnRunningRestarts()
{
    RunningInput r(1000);
    r.in.Start();
    QVERIFY(r.in.isRunning());
    QTRY_COMPARE(r.fake.factory.card.captureStartCount(), 2);
    r.in.Stop();
    QVERIFY(!r.in.isRunning());
}

void TestSoundIo::stopBeforeTheLoopBegins()
{
    // A worker told to stop before its loop runs (a start that gave up
    // waiting for a slow thread) must still end, or the wait for it hangs.
    FakeFactoryScope fake;
    fake.factory.card.captureSource = toneBytes(48000, 2, 1000, 48000);
    SoundDevices reg({entry("A")}, {});
    AudioIn in;
    QVERIFY(in.CreateAudio(firstDevice(reg, 48000)));
    FakeCapture backend(&fake.factory.card);
    CInputProc worker(&backend, &in);
    worker.stopProc();
    QThread thread;
    struct Join
    {
        CInputProc &worker;
        QThread &thread;
        ~Join()
        {
            worker.stopProc(); // frees a loop that did start after all
            thread.quit();
            thread.wait();
        }
    } join {worker, thread};
    worker.moveToThread(&thread);
    connect(&thread, &QThread::started, &worker, &CInputProc::inData);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 5000);
    QVERIFY(!worker.isStarted());
}

void TestSoundIo::streamWriteAnnouncesCopied()
{
    FakeFactoryScope fake;
    SoundDevices reg({entry("A")}, {});
    SoundDeviceInfo d = firstDevice(reg, 8000); // 8192-byte data area
    AudioIn in;
    QVERIFY(in.CreateAudio(d));
    AudioInfo stream(in.format(), nullptr);
    stream.setInput(&in);
    stream.open(QIODevice::WriteOnly);
    QSignalSpy spy(&in, &AudioIn::signalAudioInputReady);
    const QByteArray big = toneBytes(3000, 2, 500, 8000); // 12000 bytes
    QCOMPARE(stream.write(big), qint64(big.size()));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 8192);
    QCOMPARE(stream.write(big.left(10)), qint64(10));
    QCOMPARE(spy.at(1).at(0).toInt(), 8); // whole frames only
}

void TestSoundIo::streamWriteDetached()
{
    AudioIn in; // never created: no segment attached
    AudioInfo stream(QAudioFormat(), nullptr);
    stream.setInput(&in);
    stream.open(QIODevice::WriteOnly);
    QSignalSpy spy(&in, &AudioIn::signalAudioInputReady);
    QCOMPARE(stream.write(QByteArray(16, 'x')), qint64(2));
    QCOMPARE(spy.count(), 0);
}

void TestSoundIo::streamReadAsksHalf()
{
    AudioOut out;
    CountingSource src;
    out.setSource(&src);
    AudioInfo stream(QAudioFormat(), nullptr);
    stream.setOutput(&out);
    stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    char buf[8] = {};
    QCOMPARE(stream.read(buf, 7), qint64(7));
    QCOMPARE(src.calls.load(), 1);
    const qint16 *s = reinterpret_cast<const qint16 *>(buf);
    QCOMPARE(s[2], qint16(1000)); // three samples asked and filled
    QCOMPARE(s[3], qint16(0));
}

void TestSoundIo::streamBytesAvailable()
{
    AudioInfo stream(QAudioFormat(), nullptr);
    stream.open(QIODevice::ReadOnly);
    QCOMPARE(stream.bytesAvailable(), qint64(512));
}

void TestSoundIo::streamWithoutOwner()
{
    AudioInfo stream(QAudioFormat(), nullptr);
    stream.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    // Written bytes are discarded as taken; a read gives the one byte that
    // ends a pull.
    QCOMPARE(stream.write(QByteArray(40, 'x')), qint64(40));
    char buf[16];
    QCOMPARE(stream.read(buf, sizeof buf), qint64(1));
}

void TestSoundIo::closeAudioReleasesTheInput()
{
    RunningInput r(48000);
    AudioIn &in = r.in;
    QVERIFY(in.isRunning());
    in.closeAudio();
    QVERIFY(!in.isOpened());
    QVERIFY(!in.isRunning());
    QVERIFY(!in.segment()->isAttached());
    // Closed, the input does not start, and it can be created again.
    in.Start();
    QVERIFY(!in.isRunning());
    QVERIFY(in.CreateAudio(r.device));
    QVERIFY(in.segment()->isAttached());
    in.Start();
    QVERIFY(in.isRunning());
}

void TestSoundIo::streamReadShort()
{
    AudioOut out;
    CountingSource src;
    src.answer = 1;
    out.setSource(&src);
    AudioInfo stream(QAudioFormat(), nullptr);
    stream.setOutput(&out);
    stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QSignalSpy spy(&out, &AudioOut::signalStopAudioOut);
    char buf[64];
    QCOMPARE(stream.read(buf, 64), qint64(1));
    QCOMPARE(spy.count(), 1);
}

void TestSoundIo::outputWithoutRecordNotCreated()
{
    AudioOut out;
    QVERIFY(!out.CreateAudio(SoundDeviceInfo()));
    QVERIFY(!out.isCreated());
    QVERIFY(!out.start());
}

void TestSoundIo::outputPlaysSource()
{
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    CountingSource src;
    src.value = 777;
    out.setSource(&src);
    QVERIFY(out.CreateAudio(d));
    QCOMPARE(out.deviceInfo().format.channelCount(), 1);
    QCOMPARE(out.deviceInfo().format.sampleRate(), 48000);
    QVERIFY(out.start());
    QTRY_VERIFY(src.calls.load() >= 10);
    out.stop();
    const QByteArray played = fake.factory.card.played;
    QVERIFY(played.size() >= 10 * 480);
    QCOMPARE(played.size() % 480, 0);
    QCOMPARE(reinterpret_cast<const qint16 *>(played.constData())[5], qint16(777));
}

void TestSoundIo::outputTellsWhatItStillPlays()
{
    // A device that tells its buffer (a quarter of a second), and one that
    // does not.
    for (const int iBufferBytes : {24000, 0}) {
        FakeFactoryScope fake;
        fake.factory.card.periodBytes = 1920;
        fake.factory.card.bufferBytes = iBufferBytes;
        SoundDevices reg({}, {entry("B")});
        SoundDeviceInfo d = firstDevice(reg, 48000);
        AudioOut out;
        CountingSource src;
        out.setSource(&src);
        QVERIFY(out.CreateAudio(d));
        QCOMPARE(out.msUntilPlayed(), 0);
        QVERIFY(out.start());
        QTRY_VERIFY(src.calls.load() >= 20);
        if (iBufferBytes > 0) {
            // Kept nearly full: less than it holds by at most the period and
            // the sleep the loop waits for room (a late loop: asked again).
            QTRY_VERIFY(out.msUntilPlayed() >= 250 - 20 - 10 - 15);
            // Never more than it holds.
            for (int i = 0; i < 20; ++i) {
                QVERIFY2(out.msUntilPlayed() <= 250, qPrintable(QString::number(out.msUntilPlayed())));
                QTest::qWait(5);
            }
        } else {
            QTest::qWait(50);
            QCOMPARE(out.msUntilPlayed(), 0);
        }
        // A stopped stream plays nothing more.
        out.stop();
        QCOMPARE(out.msUntilPlayed(), 0);
    }
}

void TestSoundIo::passRoomGoesOutInOneWrite()
{
    // Every write wakes the sound server: a pass that finds room for
    // several periods writes them together, whole and in order. The empty
    // quarter-second buffer of 20-ms periods takes its twelve in the first.
    QuarterSecondOutput o(true);
    QVERIFY(o.start());
    QTRY_VERIFY(o.src.calls.load() >= 30);
    o.out.stop();
    const std::vector<qint64> sizes = o.fake.factory.card.playbackWriteBytes;
    QVERIFY(!sizes.empty());
    QCOMPARE(sizes.front(), qint64(12 * 1920));
    const QByteArray &played = o.fake.factory.card.played;
    QCOMPARE(played.size() % 1920, 0);
    QVERIFY(int(sizes.size()) < played.size() / 1920);
    const auto *x = reinterpret_cast<const qint16 *>(played.constData());
    for (int k = 0; k < played.size() / 1920; ++k)
        QCOMPARE(int(x[k * 960]), 1001 + k);
}

void TestSoundIo::fullBufferIsLookedAtSeldom()
{
    // A full quarter-second buffer needs nothing until it has played down
    // to three fifths: the loop sleeps until then (a look or two every
    // 100 ms, not every half period), and the device never runs dry (the
    // bounds leave room for a loaded machine's late wakes).
    QuarterSecondOutput o(false);
    QVERIFY(o.start());
    QTRY_VERIFY(o.out.msUntilPlayed() >= 200);
    const int iLooksBefore = o.fake.factory.card.playbackLooks.load();
    const int iCallsBefore = o.src.calls.load();
    QElapsedTimer timer;
    timer.start();
    int iLowest = 250;
    while (timer.elapsed() < 1000) {
        iLowest = std::min(iLowest, o.out.msUntilPlayed());
        QTest::qWait(5);
    }
    const int iLooks = o.fake.factory.card.playbackLooks.load() - iLooksBefore;
    const int iBlocks = o.src.calls.load() - iCallsBefore;
    o.out.stop();
    QVERIFY2(iLooks <= 40, qPrintable(QString::number(iLooks)));
    // What the device played meanwhile was refilled: 48 blocks of 20 ms in
    // a second, less at most what the buffer held at the start.
    QVERIFY2(iBlocks >= 30, qPrintable(QString::number(iBlocks)));
    QVERIFY2(iLowest >= 20, qPrintable(QString::number(iLowest)));
}

void TestSoundIo::shortBlockNotPlayed()
{
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    CountingSource src;
    src.answer = 100; // fewer than the 240 samples of a period
    out.setSource(&src);
    QSignalSpy spy(&out, &AudioOut::signalStopAudioOut);
    QVERIFY(out.CreateAudio(d));
    QVERIFY(out.start());
    QTRY_VERIFY(src.calls.load() >= 5); // it keeps asking
    out.stop();
    QVERIFY(fake.factory.card.played.isEmpty());
    QVERIFY(spy.count() >= 5);
}

void TestSoundIo::killedStreamGetsNoWrite_data()
{
    QTest::addColumn<int>("iWrites");
    QTest::addColumn<int>("iBufferBytes");
    // Killed at once, after the first of two periods of room, and after
    // several passes; on a device with and without a buffer of its own.
    QTest::newRow("at once") << 0 << 0;
    QTest::newRow("within a pass") << 1 << 0;
    QTest::newRow("within a pass, buffered") << 1 << 4 * 480;
    QTest::newRow("later") << 7 << 0;
}

void TestSoundIo::killedStreamGetsNoWrite()
{
    // The sound server kills the stream between two writes (its sink went
    // away): nothing more is written to it, the loop runs on until stopped,
    // and the source is not asked for more than the blocks in hand (a
    // pass's room: two periods, or the buffered device's four).
    QFETCH(int, iWrites);
    QFETCH(int, iBufferBytes);
    FakeFactoryScope fake;
    fake.factory.card.killPlaybackAfterWrites = iWrites;
    fake.factory.card.bufferBytes = iBufferBytes;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    CountingSource src;
    out.setSource(&src);
    QVERIFY(out.CreateAudio(d));
    QVERIFY(out.start());
    QTRY_VERIFY(src.calls.load() >= iWrites);
    QTest::qWait(100);
    QVERIFY(out.isRunning());
    out.stop();
    QCOMPARE(fake.factory.card.writesToKilledStream.load(), 0);
    QCOMPARE(int(fake.factory.card.playbackWriteBytes.size()), iWrites);
    const int iPlayedBlocks = fake.factory.card.played.size() / 480;
    QCOMPARE(fake.factory.card.played.size() % 480, 0);
    QVERIFY(iPlayedBlocks >= iWrites);
    const int iPassBlocks = iBufferBytes > 0 ? iBufferBytes / 480 : 2;
    QVERIFY2(src.calls.load() >= iPlayedBlocks && src.calls.load() <= iPlayedBlocks + iPassBlocks,
             qPrintable(QStringLiteral("%1 asked, %2 played").arg(src.calls.load()).arg(iPlayedBlocks)));
}

void TestSoundIo::blockWithoutRoomIsPlayedLater()
{
    // The device has no room for a moment after a block was taken from the
    // source (the third look: right before the second write): that block is
    // played at the next pass, so the mode's samples come out whole and in
    // order.
    FakeFactoryScope fake;
    fake.factory.card.noRoomAtCall = 3;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    CountingSource src;
    src.numbered = true;
    out.setSource(&src);
    QVERIFY(out.CreateAudio(d));
    QVERIFY(out.start());
    QTRY_VERIFY(src.calls.load() >= 10);
    out.stop();
    const QByteArray &played = fake.factory.card.played;
    const int block = 480; // bytes of the card's period
    QVERIFY(played.size() >= 8 * block);
    const auto *x = reinterpret_cast<const qint16 *>(played.constData());
    for (int k = 0; k < 8; ++k)
        QCOMPARE(int(x[k * block / 2]), 1001 + k);
}

void TestSoundIo::silenceWithoutSource()
{
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    CountingSource src;
    out.setSource(&src);
    QVERIFY(out.CreateAudio(d));
    out.requestStop(true); // pending until the next tick: silence, source not asked
    QVERIFY(out.start());
    // No event loop: the timer cannot consume the request. Wait (a loaded
    // machine may start the worker late) until the card has played.
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard<std::mutex> lock(fake.factory.card.mutex);
            if (!fake.factory.card.played.isEmpty())
                break;
        }
        QThread::msleep(5);
    }
    out.stop();
    QCOMPARE(src.calls.load(), 0);
    const QByteArray played = fake.factory.card.played;
    QVERIFY(!played.isEmpty());
    QCOMPARE(played, QByteArray(played.size(), '\0'));
}

void TestSoundIo::pullSamplesWithoutSource()
{
    AudioOut out;
    qint16 buf[16];
    std::fill(buf, buf + 16, qint16(5));
    QCOMPARE(out.pullSamples(buf, 16), 16);
    for (qint16 s : buf)
        QCOMPARE(s, qint16(0));
}

void TestSoundIo::deferredStartOnce()
{
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    QVERIFY(out.CreateAudio(d));
    out.requestStart(true);
    out.requestStart(true);
    QVERIFY(!out.isRunning());
    QTRY_VERIFY(out.isRunning());
    QTest::qWait(2 * AudioOut::kTimerMs);
    QCOMPARE(fake.factory.card.playbackStarts, 1);
}

void TestSoundIo::deferredStopCancelsStart()
{
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    QVERIFY(out.CreateAudio(d));
    QVERIFY(out.start());
    QCOMPARE(fake.factory.card.playbackStarts, 1);
    out.requestStart(true);
    out.requestStop(true);
    QVERIFY(!out.startRequested());
    QTRY_VERIFY(!out.isRunning());
    QTest::qWait(2 * AudioOut::kTimerMs);
    QVERIFY(!out.isRunning());
    QCOMPARE(fake.factory.card.playbackStarts, 1);
}

void TestSoundIo::setDeviceRateRounding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("starts");
    QTest::newRow("48000.4 same") << "B" << 48000.4 << 1;
    QTest::newRow("48000.6 recreates") << "B" << 48000.6 << 2;
    QTest::newRow("other name recreates") << "B2" << 48000.0 << 2;
}

void TestSoundIo::setDeviceRateRounding()
{
    QFETCH(QString, name);
    QFETCH(double, rate);
    QFETCH(int, starts);
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    out.setDevice(d); // not created yet: creates
    QVERIFY(out.isCreated());
    QVERIFY(out.start());
    SoundDeviceInfo e = d;
    e.sampleRate = rate;
    e.name = name;
    out.setDevice(e);
    QCOMPARE(fake.factory.card.playbackStarts, starts);
    QVERIFY(out.isRunning());
    QCOMPARE(out.deviceInfo().format.sampleRate(), qRound(starts == 2 ? rate : 48000.0));
    QCOMPARE(out.deviceInfo().name, starts == 2 ? name : QString("B"));
}

void TestSoundIo::failedStartReturns()
{
    FakeFactoryScope fake;
    fake.factory.card.failPlayback = true;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo d = firstDevice(reg, 48000);
    AudioOut out;
    QVERIFY(out.CreateAudio(d));
    QVERIFY(!out.start());
    QVERIFY(!out.isRunning());
}

QTEST_GUILESS_MAIN(TestSoundIo)
#include "tst_soundio.moc"

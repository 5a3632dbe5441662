// The real path: a tone played through the sound output into a PulseAudio
// null sink comes back through the sound input and the device object from
// the sink's monitor. Runs under tests/sound/with-pulse, which starts a
// private daemon; skips when there is none.

#include "modehost/audiohistory.h"
#include "modehost/audioout.h"
#include "modehost/kovaudio.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QtMath>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
constexpr int kRate = 48000;
constexpr double kTone = 1000.0;

class ToneSource : public TxSampleSource
{
public:
    int getTxSamples(qint16 *buffer, int count) override
    {
        for (int i = 0; i < count; ++i) {
            buffer[i] = qint16(8000 * std::sin(m_phase));
            m_phase += 2 * M_PI * kTone / kRate;
            if (m_phase > 2 * M_PI)
                m_phase -= 2 * M_PI;
        }
        return count;
    }

private:
    double m_phase = 0; // playback thread only
};

// White noise of a fixed seed (playback thread only).
class NoiseSource : public TxSampleSource
{
public:
    int getTxSamples(qint16 *buffer, int count) override
    {
        for (int i = 0; i < count; ++i) {
            m_uiState = m_uiState * 1664525u + 1013904223u;
            buffer[i] = qint16(int(m_uiState >> 16) % 8000 - 4000);
        }
        return count;
    }

private:
    quint32 m_uiState = 12345;
};

// pactl against the private daemon; its standard output.
SoundDeviceInfo *findByName(SoundDevices &reg, const QString &name, bool input);

// The null sink's monitor opened at kRate; each block of its first channel
// counts in *pBlocks. Null when the monitor is not listed.
SoundDevice *openCountedMonitor(SoundDevices &reg, QAtomicInt *pBlocks)
{
    SoundDeviceInfo *monitor = findByName(reg, "kova_null.monitor", true);
    if (!monitor)
        return nullptr;
    monitor->sampleRate = kRate;
    SoundDevice *dev = reg.openDevice(*monitor, nullptr);
    QObject::connect(
        dev, &SoundDevice::signalInputReady, dev,
        [pBlocks](int chan, short *, int, int) {
            if (chan == 1)
                ++*pBlocks;
        },
        Qt::DirectConnection);
    return dev;
}

QString pactl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("<pactl failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// A listing that takes its time: one input, two outputs, none of them real.
CKovAudio::Lists slowLists()
{
    QThread::msleep(300);
    return {{QAudioDeviceInfo()}, {QAudioDeviceInfo(), QAudioDeviceInfo()}};
}

// How often the thread of this process named `stName` has gone to sleep
// and woken again; -1 when there is no such thread.
qint64 threadWakes(const QString &stName)
{
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &stTid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(stTid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromLatin1(comm.readAll()).trimmed() != stName)
            continue;
        QFile status(tasks.filePath(stTid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

SoundDeviceInfo *findByName(SoundDevices &reg, const QString &name, bool input)
{
    for (SoundDeviceInfo &d : reg.descriptors()) {
        if (d.name == name && d.input == input)
            return &d;
    }
    return nullptr;
}
} // namespace

class TestSoundPulse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsAreReversed();
    void aheadListingIsTheSnapshot();
    void aheadListingIsWaitedFor_data();
    void aheadListingIsWaitedFor();
    void listingWaitedForFromAnotherThread();
    void toneLoop();
    void unloadedSinkIsReopened();
    void captureWakesOncePerFragment();
    void capturePiecesFollowTheWaterfall_data();
    void capturePiecesFollowTheWaterfall();
};

void TestSoundPulse::initTestCase()
{
    if (qgetenv("KOVA_PULSE_READY") != "1")
        QSKIP("needs the private PulseAudio daemon that tests/sound/with-pulse starts");
    CKovAudio audio; // the snapshot of this run
}

void TestSoundPulse::listsAreReversed()
{
    QList<QAudioDeviceInfo> platform = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    QList<QAudioDeviceInfo> ours = CKovAudio::devices(0);
    QCOMPARE(ours.size(), platform.size());
    for (int i = 0; i < ours.size(); ++i)
        QCOMPARE(ours[i].deviceName(), platform[platform.size() - 1 - i].deviceName());
    QCOMPARE(CKovAudio::deviceCount(),
             platform.size() + QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).size());
}

// The platform's lists read on a worker become the snapshot the registry
// is built from, in the same order as a listing made at once.
void TestSoundPulse::aheadListingIsTheSnapshot()
{
    const QList<QAudioDeviceInfo> platform = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    CKovAudio::setSnapshot({}, {});
    CKovAudio::startRefresh();
    CKovAudio audio;
    const QList<QAudioDeviceInfo> ours = CKovAudio::devices(1);
    QCOMPARE(ours.size(), platform.size());
    for (int i = 0; i < ours.size(); ++i)
        QCOMPARE(ours[i].deviceName(), platform[platform.size() - 1 - i].deviceName());
    SoundDevices reg;
    SoundDeviceInfo *sink = findByName(reg, "kova_null", false);
    QVERIFY(sink);
    QVERIFY(!sink->sampleRates.empty());
}

void TestSoundPulse::aheadListingIsWaitedFor_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("count");
    QTest::newRow("an early read waits") << "read" << 3;
    QTest::newRow("the next snapshot takes it") << "construct" << 3;
    QTest::newRow("a snapshot set meanwhile wins") << "set" << 1;
}

// Whatever asks before the slow listing is done waits for it; nothing asks
// the platform again or keeps the snapshot from before.
void TestSoundPulse::aheadListingIsWaitedFor()
{
    QFETCH(QString, reader);
    QFETCH(int, count);
    CKovAudio platform;
    QVERIFY(CKovAudio::deviceCount() > 3);
    CKovAudio::startRefresh(&slowLists);
    if (reader == QLatin1String("construct"))
        CKovAudio audio;
    else if (reader == QLatin1String("set"))
        CKovAudio::setSnapshot({}, {QAudioDeviceInfo()});
    QCOMPARE(CKovAudio::deviceCount(), count);
    QCOMPARE(CKovAudio::devices(0).size(), count == 3 ? 1 : 0);
    CKovAudio again; // nothing pending: the platform's lists
    QVERIFY(CKovAudio::deviceCount() > 3);
}

// Another thread waits for the listing to be read and leaves it for the
// snapshot's first reader; with nothing pending it does not wait.
void TestSoundPulse::listingWaitedForFromAnotherThread()
{
    CKovAudio platform;
    QVERIFY(CKovAudio::deviceCount() > 3);
    QElapsedTimer clock;
    clock.start();
    CKovAudio::startRefresh(&slowLists);
    qint64 iWaitedMs = -1;
    std::unique_ptr<QThread> pWaiter(QThread::create([&] {
        CKovAudio::waitForListing();
        iWaitedMs = clock.elapsed();
    }));
    pWaiter->start();
    QVERIFY(pWaiter->wait(5000));
    QVERIFY2(iWaitedMs >= 290, qPrintable(QString::number(iWaitedMs)));
    QCOMPARE(CKovAudio::deviceCount(), 3);
    clock.restart();
    CKovAudio::waitForListing();
    QVERIFY(clock.elapsed() < 100);
    CKovAudio again;
    QVERIFY(CKovAudio::deviceCount() > 3);
}

void TestSoundPulse::toneLoop()
{
    SoundDevices reg;
    SoundDeviceInfo *sink = findByName(reg, "kova_null", false);
    SoundDeviceInfo *monitor = findByName(reg, "kova_null.monitor", true);
    QVERIFY2(sink && monitor, "the null sink and its monitor are listed");
    QVERIFY(reg.hasInputDevice());
    sink->sampleRate = kRate;
    monitor->sampleRate = kRate;

    ToneSource tone;
    AudioOut out;
    out.setSource(&tone);
    QVERIFY(out.CreateAudio(*sink));
    QVERIFY(out.start());

    QMutex mutex;
    QVector<qint16> left;
    left.reserve(13 * kRate);
    int rightCount = 0;
    SoundDevice *dev = reg.openDevice(*monitor, nullptr);
    QCOMPARE(dev->channelCount(), 2);
    connect(
        dev, &SoundDevice::signalInputReady, this,
        [&](int chan, short *buf, int n, int type) {
            if (!buf || type != 0)
                return;
            QMutexLocker lock(&mutex);
            if (chan == 1)
                left.append(QVector<qint16>(buf, buf + n));
            else
                rightCount += n;
        },
        Qt::DirectConnection);
    QVERIFY(dev->soundInput()->isRunning());
    // 12 s of captured samples: start-up, then the 10 s that are measured.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 QMutexLocker l(&mutex);
                                 return left.size() >= 12 * kRate;
                             }()),
                             40000);
    dev->stop();
    out.stop();

    QMutexLocker lock(&mutex);
    QVERIFY(std::abs(rightCount - left.size()) <= 2 * kRate / 10);
    // Skip the silence before the tone reaches the monitor, then settle.
    int first = 0;
    while (first < left.size() && std::abs(left[first]) < 2000)
        ++first;
    first += kRate / 2;
    QVERIFY2(first + 10 * kRate <= left.size(), "10 s of tone captured");
    const int last = first + 10 * kRate;

    // Rising zero crossings, interpolated between samples.
    QVector<double> crossings;
    for (int i = first + 1; i < last; ++i) {
        if (left[i - 1] < 0 && left[i] >= 0)
            crossings.append(i - 1 + double(-left[i - 1]) / (left[i] - left[i - 1]));
    }
    QVERIFY(crossings.size() > 9000);
    const double freq = (crossings.size() - 1) * kRate / (crossings.last() - crossings.first());
    qInfo("captured tone %.3f Hz over %d periods", freq, int(crossings.size() - 1));
    QVERIFY2(std::abs(freq - kTone) < 1.0, qPrintable(QString::number(freq)));
    // A lost or repeated block, or a gap in playback, breaks the period.
    const double period = kRate / kTone;
    for (int i = 1; i < crossings.size(); ++i) {
        const double d = crossings[i] - crossings[i - 1];
        QVERIFY2(std::abs(d - period) < 2.0, qPrintable(QString("period %1 at sample %2").arg(d).arg(crossings[i])));
    }
}

void TestSoundPulse::unloadedSinkIsReopened()
{
    QAtomicInt blocks; // outlives the device
    SoundDevices reg;
    SoundDevice *dev = openCountedMonitor(reg, &blocks);
    QVERIFY(dev);
    QSignalSpy lost(dev, &SoundDevice::signalInputLost);
    QTRY_VERIFY_WITH_TIMEOUT(blocks.loadAcquire() > 10, 10000);

    // The sink goes away under the running capture (its monitor with it):
    // the device says so, and capture stops.
    QString stModule;
    for (const QString &stLine : pactl({"list", "short", "modules"}).split('\n'))
        if (stLine.contains(QLatin1String("module-null-sink")))
            stModule = stLine.section('\t', 0, 0);
    QVERIFY2(!stModule.isEmpty(), "the null sink's module is loaded");
    QCOMPARE(pactl({"unload-module", stModule}), QString());
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
    QCOMPARE(lost.at(0).at(0).toBool(), true);
    QVERIFY(dev->isInputLost());
    QTest::qWait(300);
    const int iWhileLost = blocks.loadAcquire();
    QTest::qWait(AudioIn::kLostCheckMs + 500);
    QCOMPARE(blocks.loadAcquire(), iWhileLost);

    // The sink comes back: the input finds its monitor and captures again.
    QVERIFY(!pactl({"load-module", "module-null-sink", "sink_name=kova_null", "rate=48000"}).startsWith('<'));
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 2, 15000);
    QCOMPARE(lost.at(1).at(0).toBool(), false);
    QVERIFY(!dev->isInputLost());
    const int iBack = blocks.loadAcquire();
    QTRY_VERIFY_WITH_TIMEOUT(blocks.loadAcquire() > iBack + 10, 10000);
    reg.releaseDevice(dev);
}

void TestSoundPulse::captureWakesOncePerFragment()
{
    // The sound server hands the capture its samples a fragment at a time
    // (its own 50 ms at the device's default waterfall); the capture thread
    // sleeps until one is there instead of looking every few milliseconds,
    // so an idle station does not keep a core busy with looks that find
    // nothing.
    QAtomicInt blocks; // outlives the device
    SoundDevices reg;
    SoundDevice *dev = openCountedMonitor(reg, &blocks);
    QVERIFY(dev);
    QTRY_VERIFY_WITH_TIMEOUT(blocks.loadAcquire() > 5, 10000);
    const qint64 iWakesBefore = threadWakes(QStringLiteral("sound capture"));
    QVERIFY2(iWakesBefore >= 0, "the capture thread is named");
    const int iBlocksBefore = blocks.loadAcquire();
    QTest::qWait(3000);
    const qint64 iWakes = threadWakes(QStringLiteral("sound capture")) - iWakesBefore;
    const int iBlocks = blocks.loadAcquire() - iBlocksBefore;
    reg.releaseDevice(dev);
    qInfo("%d blocks, %lld wakes of the capture thread", iBlocks, iWakes);
    QVERIFY(iBlocks >= 20);
    // A wake for each fragment, and one now and then for the sound
    // server's lock or the history's; a loop that polls wakes five times
    // for each.
    QVERIFY2(iWakes <= 2 * iBlocks, qPrintable(QStringLiteral("%1 wakes for %2 blocks").arg(iWakes).arg(iBlocks)));
}

void TestSoundPulse::capturePiecesFollowTheWaterfall_data()
{
    QTest::addColumn<int>("speed"); // lines a second, 0: the device's own
    QTest::addColumn<int>("blocksPerSecond"); // of the capture
    // Lines that may show the line before: where lines come faster than
    // the server's 50-ms pieces, a piece 30 ms late leaves two ticks in a
    // row without samples, which the timing takes for a stall and draws
    // the old window. The old timing repeated a fifth of the lines there.
    QTest::addColumn<int>("repeatsPer20");
    QTest::newRow("the device's 10 lines a second") << 0 << 10 << 0;
    QTest::newRow("5 lines a second") << 5 << 10 << 0;
    QTest::newRow("25 lines a second") << 25 << 20 << 1;
}

void TestSoundPulse::capturePiecesFollowTheWaterfall()
{
    // The real back end takes the piece length: ten blocks a second while
    // the waterfall draws a line every 100 ms or less often, the server's
    // own twenty else; the waterfall keeps its rate, and every line shows
    // samples the line before did not, whether its piece comes just before
    // its tick or just after it, but for the stalls of repeatsPer20 (noise
    // played into the null sink, its monitor captured).
    QFETCH(int, speed);
    QFETCH(int, blocksPerSecond);
    QFETCH(int, repeatsPer20);
    NoiseSource noise;
    AudioOut out;
    out.setSource(&noise);
    SoundDevices reg;
    SoundDeviceInfo *sink = findByName(reg, "kova_null", false);
    QVERIFY(sink);
    sink->sampleRate = kRate;
    QVERIFY(out.CreateAudio(*sink));
    QVERIFY(out.start());
    QAtomicInt blocks; // outlives the device
    SoundDevice *dev = openCountedMonitor(reg, &blocks);
    QVERIFY(dev);
    if (speed)
        dev->slotWaterFallSpeed(speed);
    int iLines = 0;
    int iRepeated = 0;
    bool bCounting = false;
    std::vector<short> previous;
    connect(
        dev, &SoundDevice::signalSpectrumReady, this,
        [&](SoundDevice *, int chan, short *data) {
            if (chan != 1 || !bCounting)
                return;
            if (!previous.empty() && std::equal(previous.begin(), previous.end(), data))
                ++iRepeated;
            previous.assign(data, data + AudioHistoryRing::kWindow);
            ++iLines;
        },
        Qt::DirectConnection);
    QTRY_VERIFY_WITH_TIMEOUT(blocks.loadAcquire() > 5, 10000);
    // The noise reaches the monitor, and the capture has settled.
    QTest::qWait(1500);
    bCounting = true;
    const int iBefore = blocks.loadAcquire();
    QTest::qWait(4000);
    const int iBlocks = blocks.loadAcquire() - iBefore;
    bCounting = false;
    reg.releaseDevice(dev);
    out.stop();
    qInfo("in 4 s: %d blocks, %d lines, %d of them as the line before", iBlocks, iLines, iRepeated);
    QVERIFY2(std::abs(iBlocks - 4 * blocksPerSecond) <= blocksPerSecond, qPrintable(QString::number(iBlocks)));
    const int iWanted = 4 * (speed ? speed : 10);
    QVERIFY2(std::abs(iLines - iWanted) <= iWanted / 5 + 1, qPrintable(QString::number(iLines)));
    QVERIFY2(iRepeated <= iLines * repeatsPer20 / 20, qPrintable(QString::number(iRepeated)));
}

QTEST_GUILESS_MAIN(TestSoundPulse)
#include "tst_soundpulse.moc"

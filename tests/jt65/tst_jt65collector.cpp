/*
 * Tests how CFFTCollector cuts incoming audio into overlapping windows, opens and closes a period
 * by the second of the minute, and reports decoded messages. A replaceable clock stands in for the
 * real time, so a minute of audio runs as fast as it can be processed. Further tests call the
 * sync, demodulation and code word functions directly on small hand-made spectra. The end-to-end
 * tests build or simulate a noisy minute, feed it block by block and compare the signals sent with
 * the list of last decodes. The frame counter is shared by the whole process, so tests that count
 * frames reset it first.
 */
#include "plugins/jt65/jt65collector.h"
#include "plugins/jt65/jt65decoder.h"
#include "plugins/jt65/jt65message.h"
#include "plugins/jt65/jt65rs.h"
#include "plugins/jt65/jt65sync.h"
#include "plugins/jt65/jt65tx.h"

#include "tests/common/peertools.h"
#include "wavio.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace jt65;

Q_DECLARE_METATYPE(std::vector<short>)

namespace {
// Test clock: the collector reads the second set here.
struct TestClock
{
    int second = 0;
    void install(CFFTCollector &c)
    {
        // The function keeps a pointer to this object, so the clock must neither move nor go away
        // while the collector still reads the time. The remainder keeps QTime valid: second 60
        // reads as 0 of the next minute.
        c.setClock([this] { return QTime(12, 0, second % 60); });
    }
};

// Feeds a period of audio in blocks, the clock following the audio: the
// first sample is second 0 of the minute.
void feedPeriod(CFFTCollector &c, TestClock &clock, const std::vector<short> &audio, int block)
{
    for (size_t pos = 0; pos < audio.size(); pos += size_t(block)) {
        // The clock shows the second in which the block's first sample falls, even if the block
        // runs into the next one.
        clock.second = int(pos / 11025);
        const int n = int(std::min(audio.size() - pos, size_t(block)));
        c.addSamples(audio.data() + pos, n);
    }
    clock.second = 59; // make sure the period is closed
    const short one = 0;
    c.addSamples(&one, 1);
}

// Gaussian noise with standard deviation sigma, repeatable for a seed. Each pair of uniform
// numbers gives two samples, one from the cosine and one from the sine.
std::vector<short> noisePeriod(double sigma, quint32 seed, int seconds = 60)
{
    QRandomGenerator rng(seed);
    std::vector<short> out(size_t(seconds * 11025));
    for (size_t i = 0; i < out.size(); i += 2) {
        // Turns the range from [0, 1) to (0, 1], so the logarithm never gets 0.
        const double u1 = 1.0 - rng.generateDouble(), u2 = rng.generateDouble();
        const double r = sigma * std::sqrt(-2.0 * std::log(u1));
        out[i] = short(std::lround(r * std::cos(2 * M_PI * u2)));
        // An odd number of seconds gives an odd number of samples, and the last one then has no
        // partner.
        if (i + 1 < out.size())
            out[i + 1] = short(std::lround(r * std::sin(2 * M_PI * u2)));
    }
    return out;
}

// Our transmitter's waveform scaled to amplitude a, one second into a
// noisy period of the given SNR (dB in 2500 Hz).
std::vector<short> signalPeriod(const QString &msg, double hz, double snrDb, quint32 seed)
{
    const double a = 200.0;
    // A sine of amplitude 200 has power 20000. At -15 dB the noise in 2500 Hz is about 632000;
    // spread over the full 5512.5 Hz that makes 1395000, so sigma is about 1181.
    const double noise2500 = (a * a / 2) / std::pow(10.0, snrDb / 10.0);
    const double sigma = std::sqrt(noise2500 * 5512.5 / 2500.0);
    std::vector<short> period = noisePeriod(sigma, seed);
    CJT65Tx tx;
    tx.setTxFrequency(hz);
    tx.slotGenOutputBuffer(msg);
    for (size_t i = 0; i < tx.samples().size(); ++i) {
        const long v = period[11025 + i] + std::lround(tx.samples()[i] * a / 32765.0);
        // Strong noise plus signal is limited rather than wrapped, since a wrapped sample would
        // jump to the opposite sign.
        period[11025 + i] = short(std::clamp(v, -32768L, 32767L));
    }
    return period;
}

// A period close resets the process-wide frame counter.
void resetFrameCounter(CFFTCollector &c, TestClock &clock)
{
    // Second 0 opens a period and second 59 closes it, which clears the counter. The collector is
    // left closed, so the next samples in an early second start afresh.
    const short one = 0;
    clock.second = 0;
    c.addSamples(&one, 1);
    clock.second = 59;
    c.addSamples(&one, 1);
    QCOMPARE(CFFTCollector::frameCounter(), 0);
}

// Joins the first three signal arguments with bars and keeps their padding, so expected texts need
// the trailing spaces too.
QStringList messagesOf(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString() + QLatin1Char('|') + args.at(1).toString() + QLatin1Char('|')
                   + args.at(2).toString();
    return out;
}
} // namespace

class TestJt65Collector : public QObject
{
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void emptyCallCreatesDecoder();
    void closeAndRestart();
    void secondFiftyStillProcesses();
    void silenceDecodesNothing();
    void syncRatioRules();
    void constantWords();
    void demodulationTies();
    void decodesOwnSignal_data();
    void decodesOwnSignal();
    void decodesPeerSimulation_data();
    void decodesPeerSimulation();
};

// A window is 4096 samples and moves on by 512, so n samples give (n - 4096) / 512 + 1 frames,
// rounded down, once n reaches 4096. Each frame uses up 512: two blocks of 5000 give 12 frames and
// leave 10000 - 6144 = 3856 pending.
void TestJt65Collector::framing_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("pending");
    QTest::newRow("512 x 7") << 512 << 7 << 0 << 3584;
    QTest::newRow("512 x 8") << 512 << 8 << 1 << 3584;
    QTest::newRow("512 x 20") << 512 << 20 << 13 << 3584;
    QTest::newRow("256 x 17") << 256 << 17 << 1 << 3840;
    QTest::newRow("256 x 18") << 256 << 18 << 2 << 3584;
    // Larger blocks: every complete hop is processed at once, no backlog.
    QTest::newRow("1024 x 10") << 1024 << 10 << 13 << 3584;
    QTest::newRow("4096 x 3") << 4096 << 3 << 17 << 3584;
    QTest::newRow("5000 x 2") << 5000 << 2 << 12 << 3856;
}

void TestJt65Collector::framing()
{
    QFETCH(int, block);
    QFETCH(int, calls);
    QFETCH(int, frames);
    QFETCH(int, pending);
    CFFTCollector c;
    TestClock clock;
    clock.install(c);
    resetFrameCounter(c, clock);
    // The clock stands still at an open second, so however many blocks follow, the period does not
    // close and clear the counter.
    clock.second = 3;
    std::vector<short> buf(size_t(block), 1);
    for (int i = 0; i < calls; ++i)
        c.addSamples(buf.data(), block);
    QCOMPARE(CFFTCollector::frameCounter(), frames);
    QCOMPARE(c.pendingSamples(), pending);
    QVERIFY(c.isCollecting());
}

void TestJt65Collector::emptyCallCreatesDecoder()
{
    CFFTCollector c;
    TestClock clock;
    clock.install(c);
    clock.second = 10;
    QVERIFY(!c.isCollecting());
    // Even a call without samples opens the period and creates the decoder, with nothing pending.
    c.addSamples(nullptr, 0);
    QVERIFY(c.isCollecting());
    QCOMPARE(c.pendingSamples(), 0);
    QVERIFY(c.decoder()->hasHistory());
    QCOMPARE(c.decoder()->phase(), 0);
}

void TestJt65Collector::closeAndRestart()
{
    CFFTCollector c;
    TestClock clock;
    clock.install(c);
    std::vector<short> buf(4096, 5);
    clock.second = 20;
    c.addSamples(buf.data(), 4096);
    // QPointer turns null when the decoder is destroyed. The check right after the closing call
    // also shows that the deletion does not wait for an event loop.
    QPointer<CJTDecoderThread> first = c.decoder();
    clock.second = 51;
    c.addSamples(buf.data(), 4096); // closes, drops its own samples
    QVERIFY(first.isNull());
    QVERIFY(!c.isCollecting());
    QCOMPARE(c.pendingSamples(), 0);
    QCOMPARE(CFFTCollector::frameCounter(), 0);
    clock.second = 55;
    c.addSamples(buf.data(), 4096); // dropped, nothing else happens
    QVERIFY(!c.isCollecting());
    QCOMPARE(c.pendingSamples(), 0);
    // Second 0 opens a new period. Exactly 100 pending samples prove that neither the closing
    // block nor the one at second 55 was kept.
    clock.second = 0;
    c.addSamples(buf.data(), 100);
    QVERIFY(c.isCollecting());
    QCOMPARE(c.pendingSamples(), 100);
    // The new decoder starts with a blank record and inherits no score from the deleted one.
    QCOMPARE(c.decoder()->record(500).score, 0.0f);
}

void TestJt65Collector::secondFiftyStillProcesses()
{
    CFFTCollector c;
    TestClock clock;
    clock.install(c);
    resetFrameCounter(c, clock);
    // Second 50 is the last one that still collects; second 51 closes. The blocks of 4000 and 96
    // samples complete one window only together.
    clock.second = 50;
    std::vector<short> buf(4096, 3);
    c.addSamples(buf.data(), 4000);
    QCOMPARE(CFFTCollector::frameCounter(), 0);
    c.addSamples(buf.data(), 96);
    QCOMPARE(CFFTCollector::frameCounter(), 1);
}

void TestJt65Collector::silenceDecodesNothing()
{
    CFFTCollector c;
    TestClock clock;
    clock.install(c);
    QSignalSpy spy(&c, &CFFTCollector::signalOnNewMessage);
    std::vector<short> silence(size_t(52 * 11025), 0);
    clock.second = 0;
    for (size_t pos = 0; pos + 4096 <= silence.size(); pos += 4096) {
        clock.second = int(pos / 11025);
        // Stops before the closing second, so the decoder still exists for the score checks below.
        if (clock.second > 50)
            break;
        c.addSamples(silence.data() + pos, 4096);
    }
    // Windows of zeros score exactly 1.0: nothing reaches the 5.0 threshold.
    QCOMPARE(c.decoder()->record(100).score, 1.0f);
    QCOMPARE(c.decoder()->record(9).score, 0.0f); // below the searched band
    // Scores have to be read before this point, because closing the period deletes the decoder.
    clock.second = 51;
    c.addSamples(silence.data(), 10);
    QCOMPARE(spy.count(), 0);
    QVERIFY(c.lastDecodes().isEmpty());
}

void TestJt65Collector::syncRatioRules()
{
    // Each row points at a single value, so this is one channel over 126 symbols. Refilling
    // `power` in place changes the input without rebuilding the pointers.
    std::vector<float> power(126, 0.0f);
    const float *rows[126];
    for (int i = 0; i < 126; ++i)
        rows[i] = &power[size_t(i)];
    QCOMPARE(syncRatio(rows), 1.0f); // silence
    // Sync symbols at 5 over data symbols at 1 give the ratio 5.
    for (int i = 0; i < 126; ++i)
        power[size_t(i)] = kSyncVector[i] ? 5.0f : 1.0f;
    QCOMPARE(syncRatio(rows), 5.0f);
    // With zero power in the data positions a plain ratio would divide by zero; the expected
    // answer is the neutral 1.
    for (int i = 0; i < 126; ++i)
        power[size_t(i)] = kSyncVector[i] ? 3.0f : 0.0f;
    QCOMPARE(syncRatio(rows), 1.0f); // nothing in the data positions
    // Only sync positions after the 15th carry power: treated as silence.
    for (int i = 0; i < 126; ++i)
        power[size_t(i)] = (kSyncVector[i] && i > 27) ? 9.0f : (kSyncVector[i] ? 0.0f : 1.0f);
    QCOMPARE(syncRatio(rows), 1.0f);
    // The whole-spectrum form agrees with the single-channel one.
    std::vector<float> spectra(size_t(126) * 40);
    QRandomGenerator rng(3);
    for (float &v : spectra)
        v = float(rng.generateDouble() * 100.0);
    const float *srows[126];
    for (int i = 0; i < 126; ++i)
        srows[i] = spectra.data() + 40 * i;
    float a[30], b[30], r[30];
    // Starts at channel 5 and covers 30 channels, so r[0] belongs to channel 5 and r[29] to
    // channel 34. The loop below compares each with the single-channel result.
    syncRatios(srows, 5, 30, a, b, r);
    for (int c = 5; c < 35; ++c) {
        const float *crow[126];
        for (int i = 0; i < 126; ++i)
            crow[i] = srows[i] + c;
        QCOMPARE(r[c - 5], syncRatio(crow));
    }
}

void TestJt65Collector::constantWords()
{
    int data[12] = {};
    // Twelve zero symbols must count as a constant word; the packed message further down is the
    // counter-example.
    QVERIFY(isConstantWord(data)); // 000AAA 000AAA RA90
    int channel[63];
    CJT65Tx tx;
    tx.encodeChannelSymbols(QStringLiteral("CQ Q1ABC FN42"));
    CJTEncode::packMessage(QStringLiteral("CQ Q1ABC FN42"), data);
    QVERIFY(!isConstantWord(data));
    // Every constant channel word is a code word; each is recognised.
    for (int v : {1, 17, 63}) {
        // Different channel values decode to different data, so recognising only the all-zero data
        // would fail here.
        std::fill(channel, channel + 63, v);
        int out[12];
        QString text;
        QCOMPARE(decodeChannelSymbols(channel, out, text), 0);
        QVERIFY(isConstantWord(out));
    }
}

void TestJt65Collector::demodulationTies()
{
    // Tone t is read from bin t + 2, so tone 63 needs bin 65 and a row of 70 bins has room to
    // spare.
    std::vector<float> spectra(size_t(126) * 70, 0.0f);
    const float *rows[126];
    for (int i = 0; i < 126; ++i)
        rows[i] = spectra.data() + 70 * i;
    // k counts data symbols only, skipping the sync positions, and so matches the index into
    // `tones`.
    int k = 0;
    for (int i = 0; i < 126; ++i) {
        if (kSyncVector[i])
            continue;
        float *row = spectra.data() + 70 * i;
        if (k % 2 == 0) {
            // Data symbol 4 gets its peak in bin 6 and must come out as tone 4.
            row[2 + (k % 64)] = 10.0f; // one clear maximum
        } else {
            row[2 + 40] = 7.0f; // equal maxima: the lower tone wins
            row[2 + 9] = 7.0f;
        }
        ++k;
    }
    int tones[63];
    demodulateSymbols(rows, tones);
    // Even symbols expect their own index. Odd ones have equal peaks at tones 9 and 40 and expect
    // 9.
    for (int j = 0; j < 63; ++j)
        QCOMPARE(tones[j], j % 2 == 0 ? j % 64 : 9);
}

void TestJt65Collector::decodesOwnSignal_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<double>("snr");
    QTest::newRow("512") << 512 << -15.0;
    QTest::newRow("4096") << 4096 << -15.0;
    // A strong signal spills into neighbouring candidates' tone ranges; the
    // constant words that decode there must not come out as messages.
    QTest::newRow("strong") << 4096 << 10.0;
}

void TestJt65Collector::decodesOwnSignal()
{
    QFETCH(int, block);
    QFETCH(double, snr);
    // 557 channels: a transmit frequency whose tones sit on whole bins.
    const std::vector<short> period = signalPeriod(QStringLiteral("CQ Q1ABC FN42"), 557 * 2.6916, snr, 99);
    CFFTCollector c;
    TestClock clock;
    clock.install(c);
    // The spy has to exist before the audio is fed, or messages sent meanwhile would be missed.
    QSignalSpy spy(&c, &CFFTCollector::signalOnNewMessage);
    feedPeriod(c, clock, period, block);
    QVERIFY2(!spy.isEmpty(), "nothing decoded");
    QVERIFY(messagesOf(spy).contains(QStringLiteral("CQ    |Q1ABC|FN42  ")));
    const QStringList all = messagesOf(spy);
    // The same message may be signalled more than once, but no other text may appear beside it.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 1);
    QCOMPARE(spy.first().at(3).toString(), QStringLiteral("1499"));
    const int db = spy.first().at(4).toInt();
    // The reported level may differ from the mixed-in ratio by up to 3 dB.
    QVERIFY2(std::abs(db - snr) <= 3, qPrintable(QString::number(db)));
    QCOMPARE(c.lastDecodes().size(), 1);
    QCOMPARE(c.lastDecodes().first().channel, 557);
    // signalPeriod() starts the waveform one second into the minute, and that start must count as
    // a time offset near 0.
    QVERIFY(std::fabs(c.lastDecodes().first().dt) < 0.1);
}

void TestJt65Collector::decodesPeerSimulation_data()
{
    QTest::addColumn<int>("block");
    QTest::newRow("512") << 512;
    QTest::newRow("4096") << 4096;
}

void TestJt65Collector::decodesPeerSimulation()
{
    QFETCH(int, block);
    // Both tools are needed, so the test is skipped rather than failed when one is absent.
    for (const char *tool : {"jt65sim", "sox"})
        if (!peer::available(QLatin1String(tool)))
            QSKIP(qPrintable(
                QStringLiteral("%1 (Debian packages wsjtx, sox) is not installed").arg(QLatin1String(tool))));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Ten signals of one message, 600 .. 2400 Hz, all at -12 dB. Without -p
    // the simulator seeds its generators afresh in each run, and the noise
    // would decide now and then whether the 600 Hz signal decodes; with it
    // the file is the same in every run.
    peer::run(QStringLiteral("jt65sim"),
              {QStringLiteral("-p"), QStringLiteral("-n"), QStringLiteral("10"), QStringLiteral("-s"),
               QStringLiteral("\\-12"), QStringLiteral("-f"), QStringLiteral("1")},
              dir.path());
    // The output of the run is ignored, so a simulator that failed shows up here as a missing
    // file.
    const QString sim = dir.filePath(QStringLiteral("000000_0001.wav"));
    QVERIFY2(QFile::exists(sim), "jt65sim wrote no file");
    // The rate option stands before the output name and so applies to the output: sox resamples to
    // the 11025 Hz that feedPeriod() counts with.
    peer::run(QStringLiteral("sox"), {sim, QStringLiteral("-r"), QStringLiteral("11025"), QStringLiteral("sim11k.wav")},
              dir.path());
    std::vector<short> audio;
    int rate = 0;
    QVERIFY(wavio::read(dir.filePath(QStringLiteral("sim11k.wav")), audio, rate));
    QCOMPARE(rate, 11025);

    CFFTCollector c;
    TestClock clock;
    clock.install(c);
    QSignalSpy spy(&c, &CFFTCollector::signalOnNewMessage);
    feedPeriod(c, clock, audio, block);
    QVERIFY(messagesOf(spy).contains(QStringLiteral("K1ABC|W9XYZ|EN37  ")));
    // Ten signals carry the same message, yet they must be merged into one entry.
    QCOMPARE(c.lastDecodes().size(), 1);
    const CJT65Decode &d = c.lastDecodes().first();
    // Equal messages report the lowest channel that decoded: the 600 Hz signal.
    QVERIFY2(std::fabs(d.frequency - 600.0) < 4.0, qPrintable(QString::number(d.frequency)));
    QVERIFY2(d.snr >= -16 && d.snr <= -8, qPrintable(QString::number(d.snr)));
    QVERIFY2(std::fabs(d.dt) < 0.2, qPrintable(QString::number(d.dt)));
}

// Creates a QCoreApplication but no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestJt65Collector)
#include "tst_jt65collector.moc"

// The receiver, its decoder banks and decoding threads under a hand-stepped
// clock: ft8sim slots at two host rates through the transceiver, the
// duplicate rules, the Info texts, the hand-off to a busy processor, the IQ
// dumps (read back with soxi), the teardown of all six threads, and the
// station's own transmission heard back through a loop, left out of the
// next slot's passes.

#include "plugins/dsp/dspblocks.h"
#include "plugins/ft8/engine/ft8decoderbank.h"
#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8tonegenerator.h"
#include "plugins/ft8/engine/ft8transceiver.h"

#include "bench/encode_tool.h"
#include "modehost/wavfile.h"
#include "platform/folders.h"
#include "tests/common/peertools.h"
#include "tests/ft8/ft8enginetest.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>

using namespace ft8test;

namespace {

// A bank whose processors decode in their threads, one short pass.
void quickThreadedBank(FT8V2_DecoderBank &bank)
{
    bank.m_bMultithread = true;
    bank.m_nPasses = 1;
    bank.m_nMaxCandidates = 5;
}

const QString kStandard = QStringLiteral("K1ABC W9XYZ EN37");

std::atomic<int> g_doneLines {0};
std::atomic<int> g_skippedLines {0};
QtMessageHandler g_previousHandler = nullptr;

void countDoneLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("FT8V2_StepProcessor.DONE"))) {
        ++g_doneLines;
        return;
    }
    if (text.contains(QLatin1String("still decoding; slot skipped")))
        ++g_skippedLines;
    if (type == QtDebugMsg && context.category && QByteArray(context.category) == "kova.ft8")
        return;
    g_previousHandler(type, context, text);
}

// Feeds a slot recording through the transceiver in 50-ms blocks, the
// clock stepping with it from the slot start, until 14.1 s into the slot.
void feedSlot(FakeClock &clock, FT8V2_Transceiver &tx, const std::vector<short> &samples, int rate)
{
    clock.Set(kMinuteStart);
    tx.slotPreciseTimerTick();
    const int block = rate / 20;
    std::vector<short> silence(size_t(block), 0);
    for (int n = 0; n * 50 < 14100; ++n) {
        const size_t first = size_t(n) * size_t(block);
        short *p =
            first + size_t(block) <= samples.size() ? const_cast<short *>(samples.data()) + first : silence.data();
        tx.AddReceiveSamples(p, block);
        clock.Advance(50);
        tx.slotPreciseTimerTick();
    }
}

// One draw of Gaussian noise of standard deviation 1.
double gaussian(QRandomGenerator &rng)
{
    const double u1 = std::max(rng.generateDouble(), 1e-12), u2 = rng.generateDouble();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

// The peak amplitude of a signal of constant envelope snr dB over noise of
// standard deviation sigma at 12000 Hz, the noise taken in 2500 Hz.
double snrAmplitude(double snr, double sigma)
{
    return std::sqrt(2.0 * sigma * sigma * 2500.0 / 6000.0 * std::pow(10.0, snr / 10.0));
}

bool waitIdle(const FT8V2_Receiver &rx, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (rx.m_FastBank.Busy() || rx.m_DeepBank.Busy()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    return true;
}

// Waits until a bank has nothing left to decode, without running events
// (the transceiver's own timer would tick on the stepped clock meanwhile).
bool waitBank(const FT8V2_DecoderBank &bank, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (bank.Busy()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// One station's slot at 12000 Hz, without noise: text at hz, its first tone
// startMs into the slot, snr dB over noise of standard deviation sigma
// (16-bit units) in 2500 Hz.
std::vector<float> stationSlot(const QString &text, double hz, int startMs, double snr, double sigma)
{
    FT8V2_ToneGenerator g;
    g.m_dSampleRate = 12000.0;
    g.m_dAudioFrequency = hz;
    g.Resize();
    const double amplitude = snrAmplitude(snr, sigma);
    g.Render(text, startMs);
    for (float &v : g.m_afBuffer)
        v *= float(amplitude);
    return g.m_afBuffer;
}

// Decodes of two slots (0 and 1 of a minute) heard through the transceiver,
// by bank and slot: what the slot-1 early pass found, and everything each
// slot gave.
struct LoopRun
{
    QStringList early[2];
    QStringList all[2];
    QMap<QString, double> earlySnr; // slot 1's early pass, dB
    int skipped = 0; // hand-offs a busy processor skipped
};

// 50-ms steps from 1 s before slot 0 to 14.1 s into slot 1: tick, pull
// one block of transmit audio, add it 200 ms later (the host's round trip)
// to Gaussian noise and the stations' slots, and feed the sum back.
// The stepped clock runs far ahead of real time: the first tick already
// hands both banks the window before slot 0, and slot 0's hand-offs follow
// a few milliseconds of real time later instead of 15 s, while a loaded
// machine may still be decoding that window (a busy processor skips the new
// one, as it must when a decode outlasts a slot). So each tick that hands a
// bank its window first waits until the bank is idle, as 15 s would let it.
LoopRun runLoop(const QString &own, double ownGain, const std::vector<float> stations[2])
{
    constexpr double kSigma = 300.0;
    constexpr int kBlock = 600;
    FakeClock clock(kMinuteStart - 1000);
    FT8V2_Transceiver tx;
    tx.RxSampleRate = 12000.0;
    tx.TxSampleRate = 12000.0;
    tx.TxAudioFrequency = 1500.0;
    tx.TxEnabled = true;
    tx.TxGain = float(ownGain);
    for (int i = 0; i < 4; ++i)
        tx.SlotTxEnabled[i] = i == 0;
    tx.slotPreciseTimerTick();
    if (!own.isEmpty())
        tx.StartExchange(own, 1, false);

    LoopRun run;
    g_skippedLines = 0;
    std::mutex lock;
    std::atomic<int> slot {0};
    for (FT8V2_DecoderBank *bank : {&tx.Receiver->m_FastBank, &tx.Receiver->m_DeepBank}) {
        const bool fast = bank == &tx.Receiver->m_FastBank;
        for (int i = 0; i < 3; ++i) {
            QObject::connect(
                bank->Processor(i), &FT8V2_StepProcessor::SignalOnNewMessage, &tx,
                [&run, &lock, &slot, fast](const QString &text, double, double snr) {
                    std::lock_guard<std::mutex> guard(lock);
                    const int s = slot.load();
                    run.all[s] << text;
                    if (fast && s == 1) {
                        run.early[1] << text;
                        run.earlySnr[text] = snr;
                    }
                },
                Qt::DirectConnection);
        }
    }

    QRandomGenerator rng(7);
    std::deque<short> loop(size_t(4 * kBlock), short(0));
    std::vector<short> out(kBlock), in(kBlock);
    while (clock.Elapsed() < 29100) {
        const qint64 t = clock.Elapsed();
        const int s = t < 0 ? -1 : int(t / 15000);
        for (int i = 0; i < kBlock; ++i) {
            double v = gaussian(rng) * kSigma;
            const qint64 n = (t - qint64(s) * 15000) * 12 + i;
            if (s >= 0 && s < 2 && n < qint64(stations[s].size()))
                v += stations[s][size_t(n)];
            v += loop.front();
            loop.pop_front();
            in[size_t(i)] = short(std::clamp(std::lround(v), -32768L, 32767L));
        }
        tx.AddReceiveSamples(in.data(), kBlock);
        clock.Advance(50);
        // Slot 0's late decodes are in before slot 1's early pass.
        if (clock.Elapsed() == 15000) {
            if (!waitIdle(*tx.Receiver))
                return run;
            slot = 1;
        }
        const int inSlot = MsInMinute(FT8V2_Clock::Now()) % FT8V2_Transceiver::kSlotMs;
        if (inSlot > FT8V2_Transceiver::kFastHandOffMs && !tx.FastHandOffDone && !waitBank(tx.Receiver->m_FastBank))
            return run;
        if (inSlot > FT8V2_Transceiver::kDeepHandOffMs && !tx.DeepHandOffDone && !waitBank(tx.Receiver->m_DeepBank))
            return run;
        tx.slotPreciseTimerTick();
        tx.PullTransmitAudio(out.data(), kBlock);
        loop.insert(loop.end(), out.begin(), out.end());
    }
    waitIdle(*tx.Receiver);
    run.skipped = g_skippedLines.load();
    return run;
}

} // namespace

class TestFt8Receiver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ringAtHostRate_data();
    void ringAtHostRate();
    void syncHistory();
    void envelopeOfAnyBlockSize();
    void ft8simSlot_data();
    void ft8simSlot();
    void duplicateWindow();
    void addResultInfo_data();
    void addResultInfo();
    void addResultKeepsFirstReport();
    void busyProcessorSkipped();
    void silentSlotWakesNoProcessor();
    void handOffWaitsForBuilding();
    void iqDumps();
    void teardownJoinsMidDecode();
    void ownTransmissionLeftOut_data();
    void ownTransmissionLeftOut();
    void lateStrongStationKept();

private:
    QTemporaryDir m_Dir;
    QString m_sSlot;
};

void TestFt8Receiver::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=true"));
    g_previousHandler = qInstallMessageHandler(countDoneLines);
    QVERIFY(m_Dir.isValid());
    if (!peer::available(QStringLiteral("ft8sim")))
        return;
    // One signal at 1500 Hz (inside both sub-bands 0 and 1) and one at
    // 2600 Hz (sub-bands 1 and 2), each -15 dB in 2500 Hz. ft8sim writes each
    // without noise (at 99 dB it adds none); the noise is added here from a
    // fixed seed, so that every run decodes the same slot. ft8sim's own noise
    // is new on every run, and about one run in thirty of it lost the 1500-Hz
    // decode of one bank or gave a false decode.
    const QStringList texts = {kStandard, QStringLiteral("CQ K1ABC FN42")};
    const QStringList tones = {QStringLiteral("1500"), QStringLiteral("2600")};
    std::vector<short> clean[2];
    for (int k = 0; k < 2; ++k) {
        peer::run(QStringLiteral("ft8sim"),
                  {texts[k], tones[k], QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                   QStringLiteral("1"), QStringLiteral("99")},
                  m_Dir.path());
        int rate = 0;
        QVERIFY(readMono(m_Dir.filePath(QStringLiteral("000000_000001.wav")), clean[k], &rate));
        QCOMPARE(rate, 12000);
        QVERIFY(QFile::remove(m_Dir.filePath(QStringLiteral("000000_000001.wav"))));
    }
    QCOMPARE(clean[0].size(), clean[1].size());
    constexpr double kSigma = 300.0;
    const double gain = snrAmplitude(-15.0, kSigma) / 32767.0;
    QRandomGenerator rng(11);
    std::vector<float> mix(clean[0].size());
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] = float((gain * (clean[0][i] + clean[1][i]) + kSigma * gaussian(rng)) / 32768.0);
    if (!peer::available(QStringLiteral("sox")))
        return;
    m_sSlot = m_Dir.filePath(QStringLiteral("slot12k.wav"));
    QCOMPARE(encodetool::writeMonoWav(QFile::encodeName(m_sSlot).constData(), 12000, mix), 0);
    peer::run(QStringLiteral("sox"),
              {m_sSlot, QStringLiteral("-r"), QStringLiteral("48000"), m_Dir.filePath(QStringLiteral("slot48k.wav"))});
    QVERIFY(QFile::exists(m_sSlot));
}

void TestFt8Receiver::ringAtHostRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("12000") << 12000;
    QTest::newRow("48000") << 48000;
}

void TestFt8Receiver::ringAtHostRate()
{
    QFETCH(int, rate);
    FakeClock clock;
    FT8V2_Transceiver tx;
    tx.RxSampleRate = rate;
    std::vector<short> second(size_t(rate), short(8192));
    tx.AddReceiveSamples(second.data(), rate);
    const std::vector<float> window = tx.Receiver->Window();
    QCOMPARE(int(window.size()), FT8V2_Receiver::kRingSamples);
    int filled = 0;
    for (float v : window)
        filled += std::fabs(v) > 0.1f;
    QVERIFY2(std::abs(filled - 12800) <= 3, qPrintable(QString::number(filled)));
    QCOMPARE(window.back(), 0.25f);
    // A change of 1e-7 Hz or less is no change.
    tx.Receiver->m_dInputRate = rate + 1e-8;
    tx.Receiver->UpdateInputRate();
    QCOMPARE(tx.Receiver->m_dSetUpRate, double(rate));
}

void TestFt8Receiver::syncHistory()
{
    FakeClock clock;
    FT8V2_Receiver rx;
    rx.m_dInputRate = 12800.0;
    rx.UpdateInputRate();
    std::vector<float> block(12800);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(i) / 12800.0));
    rx.ProcessSamples(block.data(), 320);
    QCOMPARE(rx.m_nPassStart.load(), kMinuteStart);
    QCOMPARE(rx.m_nWriteIndex.load(), 1);
    clock.Advance(1000);
    rx.ProcessSamples(block.data() + 320, 12800 - 320);
    QCOMPARE(rx.m_nWriteIndex.load(), 40);
    QCOMPARE(rx.m_nPassStart.load(), kMinuteStart);
    QVERIFY(rx.m_fEnvelope.load() > 0.0f);
    QCOMPARE(rx.m_fMaximum.load(), rx.m_afValues[39].load());
    const float maximum = rx.m_fMaximum.load();
    rx.ClearSyncHistory();
    QCOMPARE(rx.m_afValues[39].load(), 0.0f);
    QCOMPARE(rx.m_fMaximum.load(), maximum);
    QCOMPARE(rx.m_nWriteIndex.load(), 40);
}

void TestFt8Receiver::envelopeOfAnyBlockSize()
{
    // The history points are the envelope of the band-pass (384..1920 Hz,
    // 63 taps) over the resampled input, whatever blocks the input came in:
    // the same to the bit as the filter's own per-sample delay line gives.
    FakeClock clock;
    FT8V2_Receiver rx;
    rx.m_dInputRate = 12000.0;
    rx.UpdateInputRate();
    Resampler resampler;
    resampler.m_dRatio = FT8V2_Receiver::kWorkingRate / 12000.0;
    resampler.SetRatio();
    FIRFilter bandPass;
    bandPass.m_dSampleRate = FT8V2_Receiver::kWorkingRate;
    bandPass.m_nFilterType = 2;
    bandPass.m_dLowEdge = 384.0;
    bandPass.m_dHighEdge = 1920.0;
    bandPass.m_nWindowType = 6;
    bandPass.m_nLength = 63;
    bandPass.Update();
    QRandomGenerator rng(7);
    std::vector<float> expected;
    float envelope = 0.0f;
    int decimation = 0;
    const int sizes[] = {1, 7, 600, 333, 8, 4097, 2, 960};
    for (int round = 0; round < 6; ++round) {
        for (int size : sizes) {
            std::vector<float> block(static_cast<size_t>(size));
            for (float &x : block)
                x = float(rng.generateDouble() - 0.5);
            rx.ProcessSamples(block.data(), size);
            for (float x : block) {
                resampler.PushSample(x);
                while (resampler.HasOutput()) {
                    envelope = std::fabs(bandPass.Process(resampler.PopSample())) * 0.001f + envelope * 0.999f;
                    if (++decimation == FT8V2_Receiver::kDecimation) {
                        decimation = 0;
                        expected.push_back(envelope);
                    }
                }
            }
        }
    }
    QCOMPARE(rx.m_nWriteIndex.load(), int(expected.size()));
    QVERIFY(expected.size() > 100);
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(rx.m_afValues[i].load() == expected[i], qPrintable(QString::number(i)));
    QVERIFY(rx.m_fEnvelope.load() == envelope);
}

void TestFt8Receiver::ft8simSlot_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("12000 Hz") << QStringLiteral("slot12k.wav");
    QTest::newRow("48000 Hz") << QStringLiteral("slot48k.wav");
}

void TestFt8Receiver::ft8simSlot()
{
    QFETCH(QString, file);
    if (m_sSlot.isEmpty())
        QSKIP("ft8sim and sox (Debian packages wsjtx, sox) are needed");
    std::vector<short> samples;
    int rate = 0;
    QVERIFY(readMono(m_Dir.filePath(file), samples, &rate));
    FakeClock clock(kMinuteStart - 1000);
    FT8V2_Transceiver tx;
    tx.RxSampleRate = rate;
    QSignalSpy reported(&tx, &FT8V2_Transceiver::SignalOnNewMessage);
    // What each processor emits, from its own thread.
    std::mutex sourceLock;
    QStringList sources;
    for (FT8V2_DecoderBank *bank : {&tx.Receiver->m_FastBank, &tx.Receiver->m_DeepBank}) {
        for (int i = 0; i < 3; ++i) {
            FT8V2_StepProcessor *p = bank->Processor(i);
            const QString name = p->objectName();
            connect(
                p, &FT8V2_StepProcessor::SignalOnNewMessage, &tx,
                [&sources, &sourceLock, name](const QString &text, double hz) {
                    const QString row =
                        name + QLatin1Char(' ') + text + QLatin1Char(' ') + QString::number(std::lround(hz));
                    std::lock_guard<std::mutex> lock(sourceLock);
                    sources << row;
                },
                Qt::DirectConnection);
        }
    }
    feedSlot(clock, tx, samples, rate);
    QVERIFY(tx.FastHandOffDone && tx.DeepHandOffDone);
    QVERIFY(waitIdle(*tx.Receiver));
    std::lock_guard<std::mutex> lock(sourceLock);
    QStringList texts;
    for (const QList<QVariant> &args : reported) {
        texts << args.at(0).toString();
        if (args.at(0).toString() == kStandard)
            QVERIFY(std::abs(args.at(1).toDouble() - 1500.0) <= 2.0);
    }
    texts.sort();
    QCOMPARE(texts.join(QLatin1String(", ")), QStringLiteral("CQ K1ABC FN42, ") + kStandard);
    // Both overlapping sub-bands decode the 1500-Hz signal, in both banks.
    QCOMPARE(sources.count(QStringLiteral("Split#0 K1ABC W9XYZ EN37 1500")), 2);
    QCOMPARE(sources.count(QStringLiteral("Split#1 K1ABC W9XYZ EN37 1500")), 2);
    QCOMPARE(sources.filter(QStringLiteral("Split#2 K1ABC W9XYZ")).size(), 0);
}

void TestFt8Receiver::duplicateWindow()
{
    FakeClock clock;
    FT8V2_Transceiver tx;
    QSignalSpy reported(&tx, &FT8V2_Transceiver::SignalOnNewMessage);
    tx.slotOnNewMessage(kStandard, 1500.0, -10.0, 0.9, QString());
    clock.Advance(5000);
    tx.slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), 800.0, -3.0, 0.9, QString());
    clock.Advance(4900);
    tx.slotOnNewMessage(kStandard, 1502.0, 0.0, 0.9, QStringLiteral("s"));
    QCOMPARE(reported.size(), 2);
    clock.Advance(200); // 10.1 s after the first
    tx.slotOnNewMessage(kStandard, 1501.0, -12.0, 0.8, QStringLiteral("O"));
    QCOMPARE(reported.size(), 3);
    QCOMPARE(reported.last().at(1).toDouble(), 1501.0);
    QCOMPARE(reported.last().at(2).toDouble(), -12.0);
    QCOMPARE(reported.last().at(4).toString(), QStringLiteral("O"));
    QCOMPARE(tx.RecentMessages.size(), 2);
}

void TestFt8Receiver::addResultInfo_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<int>("pass");
    QTest::addColumn<QString>("info");
    QTest::newRow("BP 1") << "BP" << 1 << "";
    QTest::newRow("BP 2") << "BP" << 2 << "s";
    QTest::newRow("BP 3") << "BP" << 3 << "ss";
    QTest::newRow("OSD 1") << "OSD" << 1 << "O";
    QTest::newRow("OSD 2") << "OSD" << 2 << "Os";
    QTest::newRow("OSD 4") << "OSD" << 4 << "Osss";
}

void TestFt8Receiver::addResultInfo()
{
    QFETCH(QString, decoder);
    QFETCH(int, pass);
    QFETCH(QString, info);
    FT8V2_DecoderBank bank;
    FT8V2_StepProcessor *p = bank.Processor(1);
    QSignalSpy spy(p, &FT8V2_StepProcessor::SignalOnNewMessage);
    FT8V2_DecodeResult r;
    r.m_sMessage = kStandard;
    r.m_sDecoderName = decoder;
    r.m_nPass = pass;
    r.m_dFrequency = -500.0;
    r.m_dSNR = -7.0;
    QVERIFY(p->AddResult(r));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), kStandard);
    QCOMPARE(spy.at(0).at(1).toDouble(), 1500.0);
    QCOMPARE(spy.at(0).at(4).toString(), info);
}

void TestFt8Receiver::addResultKeepsFirstReport()
{
    FT8V2_DecoderBank bank;
    FT8V2_StepProcessor *p = bank.Processor(0);
    QSignalSpy spy(p, &FT8V2_StepProcessor::SignalOnNewMessage);
    FT8V2_DecodeResult r;
    r.m_sMessage = kStandard;
    r.m_dSNR = -15.0;
    QVERIFY(p->AddResult(r));
    r.m_dSNR = -3.0;
    QVERIFY(!p->AddResult(r));
    r.m_dSNR = -20.0;
    QVERIFY(!p->AddResult(r));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(2).toDouble(), -15.0);
    QCOMPARE(p->Results().size(), 1);
    // Only 99 results are counted; later ones share the last entry.
    for (int i = 0; i < 120; ++i) {
        r.m_sMessage = QStringLiteral("CQ %1").arg(i);
        p->AddResult(r);
    }
    QCOMPARE(p->Results().size(), FT8V2_StepProcessor::kMaxCountedResults);
    QCOMPARE(spy.size(), 121);
}

void TestFt8Receiver::busyProcessorSkipped()
{
    FakeClock clock;
    FT8V2_DecoderBank bank;
    quickThreadedBank(bank);
    FT8V2_StepProcessor *busy = bank.Processor(1);
    FT8V2_DecodeResult held;
    held.m_sMessage = QStringLiteral("HELD");
    busy->AddResult(held);
    busy->Decoder()->m_aSlotSamples[100] = DspComplex(7.0f, -7.0f);
    busy->m_nPasses = 2;
    busy->m_bDecoding = true; // held as though it were still decoding
    std::vector<float> window(FT8V2_DecoderBank::kWindowSamples);
    for (size_t i = 0; i < window.size(); ++i)
        window[i] = 0.3f * float(std::sin(2.0 * M_PI * 1234.0 * double(i) / 12800.0));
    bank.SplitSlot(window.data(), int(window.size()));
    QCOMPARE(busy->Decoder()->m_aSlotSamples[100], DspComplex(7.0f, -7.0f));
    QCOMPARE(busy->m_nPasses, 2);
    QCOMPARE(busy->Results().size(), 1);
    QCOMPARE(busy->Results().at(0).m_sMessage, QStringLiteral("HELD"));
    QVERIFY(!busy->m_bWorkPending.load());
    // The others took the slot and decode it in their threads.
    QVERIFY(bank.Processor(0)->Decoder()->m_aSlotSamples[100] != DspComplex(0.0f, 0.0f));
    busy->m_bDecoding = false;
    QTRY_VERIFY(!bank.Busy());
}

void TestFt8Receiver::silentSlotWakesNoProcessor()
{
    FakeClock clock;
    FT8V2_DecoderBank bank;
    quickThreadedBank(bank);
    const DspComplex kMark(7.0f, -7.0f);
    for (int i = 0; i < FT8V2_DecoderBank::kSubBands; ++i) {
        FT8V2_StepProcessor *p = bank.Processor(i);
        FT8V2_DecodeResult last;
        last.m_sMessage = QStringLiteral("LAST SLOT");
        p->AddResult(last);
        p->Decoder()->m_aSlotSamples[100] = kMark;
    }
    std::vector<float> window(FT8V2_DecoderBank::kWindowSamples, 0.0f);
    bank.SplitSlot(window.data(), int(window.size()));
    // Nothing was handed over or woken; the last slot's results are gone,
    // as after a decode that found nothing.
    QVERIFY(!bank.Busy());
    for (int i = 0; i < FT8V2_DecoderBank::kSubBands; ++i) {
        QCOMPARE(bank.Processor(i)->Decoder()->m_aSlotSamples[100], kMark);
        QVERIFY(bank.Processor(i)->Results().isEmpty());
    }
    // One sample of sound is a slot to decode.
    window[1000] = 0.01f;
    bank.SplitSlot(window.data(), int(window.size()));
    for (int i = 0; i < FT8V2_DecoderBank::kSubBands; ++i)
        QVERIFY(bank.Processor(i)->Decoder()->m_aSlotSamples[100] != kMark);
    QTRY_VERIFY(!bank.Busy());
}

// A bank builds its tables and work space in threads of its own; a slot
// handed off at once, before they are built, waits for them and decodes as
// it does in a bank that was ready: no processor skips it.
void TestFt8Receiver::handOffWaitsForBuilding()
{
    FakeClock clock;
    FT8V2_ToneGenerator g;
    g.m_dSampleRate = FT8V2_Receiver::kWorkingRate;
    g.m_dAudioFrequency = 1500.0;
    g.Resize();
    g.Render(kStandard, 500);
    std::vector<float> window(FT8V2_DecoderBank::kWindowSamples, 0.0f);
    QRandomGenerator rng(11);
    for (size_t i = 0; i < window.size(); ++i)
        window[i] = float(0.05 * gaussian(rng)) + (i < g.m_afBuffer.size() ? 0.2f * g.m_afBuffer[i] : 0.0f);
    const auto decodes = [](const FT8V2_DecoderBank &bank) {
        QStringList rows;
        for (int i = 0; i < FT8V2_DecoderBank::kSubBands; ++i) {
            for (const FT8V2_DecodeResult &r : bank.Processor(i)->Results())
                rows << QStringLiteral("%1 %2 %3 %4").arg(i).arg(r.m_sMessage).arg(r.m_dFrequency).arg(r.m_dSNR);
        }
        return rows;
    };
    g_skippedLines = 0;
    FT8V2_DecoderBank early;
    quickThreadedBank(early);
    early.SplitSlot(window.data(), int(window.size()));
    FT8V2_DecoderBank ready;
    quickThreadedBank(ready);
    for (int i = 0; i < FT8V2_DecoderBank::kSubBands; ++i)
        ready.Processor(i)->WaitBuilt();
    ready.SplitSlot(window.data(), int(window.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!early.Busy() && !ready.Busy(), 60000);
    QCOMPARE(g_skippedLines.load(), 0);
    const QStringList rows = decodes(early);
    // The 1500-Hz signal lies in the two lower sub-bands.
    QCOMPARE(rows.filter(kStandard).size(), 2);
    QCOMPARE(rows, decodes(ready));
}

void TestFt8Receiver::iqDumps()
{
    if (!peer::available(QStringLiteral("soxi")))
        QSKIP("soxi (Debian package sox) is not installed");
    FakeClock clock(kMinuteStart + 14000);
    const QString folder = cacheDir() + QStringLiteral("/ft8");
    QVERIFY(folder.startsWith(QDir::tempPath()) || qEnvironmentVariableIsSet("XDG_CACHE_HOME"));
    QDir(folder).removeRecursively();
    FT8V2_Transceiver tx;
    std::vector<short> noise(12000);
    quint32 seed = 1;
    for (short &s : noise) {
        seed = seed * 1664525u + 1013904223u;
        s = short(int(seed >> 20) - 2048);
    }
    for (int n = 0; n < 15; ++n)
        tx.AddReceiveSamples(noise.data(), int(noise.size()));
    clock.Advance(50);
    tx.slotPreciseTimerTick(); // both hand-offs: only the deep bank dumps
    QVERIFY(tx.FastHandOffDone && tx.DeepHandOffDone);
    QVERIFY(waitIdle(*tx.Receiver));
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList {QStringLiteral("test.split00.IQ.wav"), QStringLiteral("test.split01.IQ.wav"),
                                  QStringLiteral("test.split02.IQ.wav")}));
    for (const QString &f : files) {
        const QString path = folder + QLatin1Char('/') + f;
        const QPair<const char *, const char *> rows[] = {{"-c", "2"}, {"-r", "1600"}, {"-b", "16"}, {"-s", "24000"}};
        for (const auto &row : rows)
            QCOMPARE(peer::run(QStringLiteral("soxi"), {QString::fromLatin1(row.first), path}).trimmed(),
                     QString::fromLatin1(row.second));
    }
    QVERIFY(!QFile::exists(QStringLiteral("test.split00.IQ.wav")));
}

void TestFt8Receiver::teardownJoinsMidDecode()
{
    if (m_sSlot.isEmpty())
        QSKIP("ft8sim and sox (Debian packages wsjtx, sox) are needed");
    std::vector<short> samples;
    int rate = 0;
    QVERIFY(readMono(m_sSlot, samples, &rate));
    FakeClock clock;
    g_doneLines = 0;
    {
        FT8V2_Transceiver tx;
        feedSlot(clock, tx, samples, rate);
        QVERIFY(tx.Receiver->m_DeepBank.Busy());
    }
    QCOMPARE(g_doneLines.load(), 6);
}

void TestFt8Receiver::ownTransmissionLeftOut_data()
{
    QTest::addColumn<double>("snr");
    QTest::newRow("-10 dB") << -10.0;
    QTest::newRow("-13 dB") << -13.0;
    QTest::newRow("-16 dB") << -16.0;
}

// K1ABC calls W9XYZ on 1500 Hz in slot 0 and hears its own output 30 dB
// over the noise; W9XYZ answers on the same frequency in slot 1. The end of
// the call lies in the first 1.6 s of the early pass's window.
void TestFt8Receiver::ownTransmissionLeftOut()
{
    QFETCH(double, snr);
    const QString call = QStringLiteral("W9XYZ K1ABC FN42");
    const QString answer = QStringLiteral("K1ABC W9XYZ -09");
    // 30 dB over the noise in 2500 Hz, in units of the pull's full scale.
    const double gain = std::sqrt(2.0 * 300.0 * 300.0 * 2500.0 / 6000.0 * 1000.0) / 32000.0;
    const std::vector<float> stations[2] = {std::vector<float>(), stationSlot(answer, 1500.0, 500, snr, 300.0)};
    const LoopRun run = runLoop(call, gain, stations);
    QCOMPARE(run.skipped, 0);
    QVERIFY2(run.early[1].contains(answer), qPrintable(run.all[1].join(QLatin1String(", "))));
    // Nothing of the station's own call is taken for a decode.
    QVERIFY(!run.all[0].contains(call) && !run.all[1].contains(call));
    // The silence left in the window does not move the answer's report:
    // the same as without a transmission, to within a dB.
    const LoopRun quiet = runLoop(QString(), 0.0, stations);
    QCOMPARE(quiet.skipped, 0);
    QVERIFY(quiet.early[1].contains(answer));
    QVERIFY2(
        std::fabs(run.earlySnr.value(answer) - quiet.earlySnr.value(answer)) <= 1.0,
        qPrintable(QStringLiteral("%1 / %2 dB").arg(run.earlySnr.value(answer)).arg(quiet.earlySnr.value(answer))));
}

// Without a transmission of its own, a strong station of another call that
// ends late in slot 0 (its tail in slot 1's early window) is decoded in
// slot 0 as before, and the answer in slot 1 still in the early pass.
void TestFt8Receiver::lateStrongStationKept()
{
    const QString late = QStringLiteral("CQ W1AW FN31");
    const QString answer = QStringLiteral("K1ABC W9XYZ -09");
    const std::vector<float> stations[2] = {stationSlot(late, 1000.0, 2000, 0.0, 300.0),
                                            stationSlot(answer, 1500.0, 500, -13.0, 300.0)};
    const LoopRun run = runLoop(QString(), 0.0, stations);
    QCOMPARE(run.skipped, 0);
    QVERIFY2(run.all[0].contains(late), qPrintable(run.all[0].join(QLatin1String(", "))));
    QVERIFY2(run.early[1].contains(answer), qPrintable(run.all[1].join(QLatin1String(", "))));
}

QTEST_GUILESS_MAIN(TestFt8Receiver)
#include "tst_ft8receiver.moc"

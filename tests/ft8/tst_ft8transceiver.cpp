// The slot clock and the transmit exchange under a hand-stepped clock, and
// the rendered audio against ft8code's tones and jt9's decoder.

#include "plugins/ft8/engine/ft8tonegenerator.h"
#include "plugins/ft8/engine/ft8transceiver.h"

#include "tests/common/peertools.h"
#include "tests/ft8/ft8enginetest.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <thread>

using namespace ft8test;

namespace {

// Runs transmit exchanges on simulated time. A test usually sets a fake clock just before a slot,
// requests an exchange and steps a Driver, which notes each state a tick announces and can keep
// the audio. The timing tests look at states, positions and the retry counter; the audio tests
// compare rendered or pulled samples with ft8code, with jt9 or with a separate tone generator. A
// tick has to come before the pull of the same step, because the tick moves the exchange to
// Starting and the first pull turns that into Transmitting. Only the replacement test uses a
// second thread and real time.
const QString kStandard = QStringLiteral("K1ABC W9XYZ EN37");

// Steps the clock 50 ms at a time; each step ticks the slot clock and pulls
// one 50-ms block of transmit audio, as the host's audio thread would.
struct Driver
{
    // Holds references only, so the clock and the transceiver must outlive the driver; the tests
    // declare them before it.
    Driver(FakeClock &c, FT8V2_Transceiver &t) : clock(c), tx(t) {}
    FakeClock &clock;
    FT8V2_Transceiver &tx;
    QVector<QPair<qint64, int>> states; // (ms since kMinuteStart, new state)
    QVector<short> audio;
    // Off by default because the audio grows by 600 samples a step at 12000 Hz, which is 180000
    // for one slot of 15 s.
    bool keepAudio = false;

    void step(int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b) {
            // The order matters: the tick sees the new time and may reach Starting, and the pull
            // of the same step then begins the transmission.
            clock.Advance(50);
            tick();
            pull();
        }
    }
    void tick()
    {
        // Changes are noted when a tick announces them. A change made by a pull therefore appears
        // with the time of the next tick, and one that is replaced before then does not appear at
        // all.
        const int before = tx.ReportedState;
        tx.slotPreciseTimerTick();
        if (tx.ReportedState != before)
            states.append({clock.Elapsed(), tx.ReportedState});
    }
    // Steps until the tick announces s or the state is s (at most limit
    // ms); the time reached.
    qint64 until(XState s, int limitMs = 120000)
    {
        // The state is looked at before the clock moves, so a driver already in s returns at once.
        // The limit counts simulated time: 120000 ms are at most 2400 steps. Running out of it
        // also returns the time, so the caller has to check what was reached.
        for (int t = 0; t < limitMs && XState(tx.State.load()) != s; t += 50) {
            const int before = states.size();
            clock.Advance(50);
            tick();
            // Returns before the pull of this step, so a caller that waits for Starting finds it
            // with no audio taken yet.
            if (states.size() > before && states.last().second == int(s))
                return clock.Elapsed();
            pull();
        }
        return clock.Elapsed();
    }
    void pull()
    {
        std::vector<short> block(size_t(tx.TxSampleRate * 0.05));
        tx.PullTransmitAudio(block.data(), int(block.size()));
        if (keepAudio)
            audio += QVector<short>(block.begin(), block.end());
    }
    int count(XState s) const
    {
        int n = 0;
        for (const auto &p : states)
            n += p.second == int(s);
        return n;
    }
};

QByteArray ft8codeTones(const QString &message)
{
    // The tones stand two lines below the "Channel symbols" heading, and the loop bound keeps that
    // look-ahead inside the list. Blanks are removed, which leaves one digit per symbol. Without
    // the heading the result is empty, and the caller's check for 79 digits fails.
    const QString output = peer::run(QStringLiteral("ft8code"), {message});
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (int i = 0; i + 2 < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("Channel symbols")))
            return lines.at(i + 2).simplified().remove(QLatin1Char(' ')).toLatin1();
    }
    return QByteArray();
}

// The tone (0..7) whose frequency correlates best with one symbol.
int strongestTone(const std::vector<float> &x, int first, int length, double rate, double base)
{
    // Sums the samples against a cosine and a sine for each candidate and takes the largest re² +
    // im², so the phase of the symbol does not matter. With base 1000, tone 3 is looked for at
    // 1018.75 Hz. A symbol lasts 0.16 s, 1920 samples at 12000 Hz, and the spacing of 6.25 Hz is
    // one cycle in that time, so the wrong tones nearly cancel out. The caller must keep first +
    // length within x.
    int best = -1;
    // Below any real power, so the first candidate is always taken: pure silence gives tone 0, not
    // -1.
    double bestPower = -1.0;
    for (int t = 0; t < 8; ++t) {
        const double w = 2.0 * M_PI * (base + 6.25 * t) / rate;
        double re = 0.0, im = 0.0;
        for (int i = 0; i < length; ++i) {
            re += x[size_t(first + i)] * std::cos(w * i);
            im += x[size_t(first + i)] * std::sin(w * i);
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = t;
        }
    }
    return best;
}

} // namespace

// Each test makes its own clock and transceiver, so no exchange, counter or setting carries over
// and the tests may run in any order.
class TestFt8Transceiver : public QObject
{
    Q_OBJECT

private slots:
    void partialStart_data();
    void partialStart();
    void oddSlotsOnly();
    void retriesThenNoAnswer();
    void haltBeforeFirstPull();
    void haltWhileTransmitting();
    void limitZeroStartsOnTime();
    void sameTextKeepsRetryCount();
    void silentWhenTxDisabled();
    void stateTexts();
    void forcedReplaceBetweenBlocks();
    void renderedTonesMatchFt8code_data();
    void renderedTonesMatchFt8code();
    void samplesPerSymbolAt44100();
    void gainScalesPeaks();
    void jt9DecodesOurSlot_data();
    void jt9DecodesOurSlot();
};

void TestFt8Transceiver::partialStart_data()
{
    QTest::addColumn<int>("startMs");
    QTest::addColumn<bool>("startsNow");
    QTest::addColumn<int>("firstSample");
    // The first sample is the delay at 12 samples per millisecond: 4900 ms give 58800 and 3200 ms
    // give 38400. The 5.0 s row sits on the limit itself, which is already too late to start.
    QTest::newRow("4.9 s") << 4900 << true << 58800;
    QTest::newRow("5.0 s") << 5000 << false << 0;
    QTest::newRow("3.2 s") << 3200 << true << 38400;
}

void TestFt8Transceiver::partialStart()
{
    QFETCH(int, startMs);
    QFETCH(bool, startsNow);
    QFETCH(int, firstSample);
    // One step early, so that the request is in place before the tick that falls exactly on
    // startMs.
    FakeClock clock(kMinuteStart + startMs - 50);
    FT8V2_Transceiver tx;
    tx.TxEnabled = true;
    Driver d(clock, tx);
    QVERIFY(tx.StartExchange(kStandard, 1, false));
    clock.Advance(50);
    d.tick();
    if (!startsNow) {
        QCOMPARE(XState(tx.State.load()), XState::WaitingForStart);
        // It waits for the next enabled slot and starts at its first tick.
        const qint64 at = d.until(XState::Starting);
        QCOMPARE(at, qint64(15000));
        QCOMPARE(tx.TxPosition.load(), 0);
        return;
    }
    QCOMPARE(XState(tx.State.load()), XState::Starting);
    QCOMPARE(tx.TxPosition.load(), firstSample);
    const std::vector<float> rendered = tx.RenderedSamples();
    short block[600];
    QCOMPARE(tx.PullTransmitAudio(block, 600), 600);
    QCOMPARE(XState(tx.State.load()), XState::Transmitting);
    // A late start leaves out the beginning of the message and does not shift it: the first sample
    // pulled is rendered sample firstSample, scaled by 32000 and cut to a short.
    for (int i = 0; i < 600; ++i)
        QCOMPARE(block[i], short(rendered[size_t(firstSample + i)] * 32000.0f));
    QCOMPARE(tx.TxPosition.load(), firstSample + 600);
}

void TestFt8Transceiver::oddSlotsOnly()
{
    // 20 s lies in slot 1, which is enabled, but the first tick is 5.05 s into it and past the
    // start limit. Slot 2 is disabled, so the start comes in slot 3, at 45 s.
    FakeClock clock(kMinuteStart + 20000);
    FT8V2_Transceiver tx;
    const bool odd[4] = {false, true, false, true};
    std::copy(odd, odd + 4, tx.SlotTxEnabled);
    Driver d(clock, tx);
    QVERIFY(tx.StartExchange(kStandard, 1, false));
    QCOMPARE(d.until(XState::Starting), qint64(45000));
    QCOMPARE(tx.SlotIndex, 3);
}

void TestFt8Transceiver::retriesThenNoAnswer()
{
    FakeClock clock(kMinuteStart - 100);
    FT8V2_Transceiver tx;
    tx.TxEnabled = true;
    Driver d(clock, tx);
    QVERIFY(tx.StartExchange(kStandard, 3, false));
    d.until(XState::NoAnswer, 200000);
    QCOMPARE(XState(tx.State.load()), XState::NoAnswer);
    QCOMPARE(d.count(XState::Starting), 3);
    QCOMPARE(d.count(XState::Transmitting), 3);
    QCOMPARE(d.count(XState::NoAnswer), 1);
    // Starts at 0 s, 30 s (the 15-s wait ends 28.1 s into the minute, past
    // slot 1's start limit) and 60 s.
    // The end of a transmission is announced as the answer wait that
    // replaces it at the next tick.
    QVector<qint64> starts, ends;
    for (const auto &p : d.states) {
        if (p.second == int(XState::Starting))
            starts << p.first;
        if (p.second == int(XState::WaitingForAnswer))
            ends << p.first;
    }
    QCOMPARE(starts, (QVector<qint64> {0, 30000, 60000}));
    // The last start is at 60000 ms and the message is 157680 samples long, 13140 ms at 12000 Hz,
    // so the first tick after its end is at 73150. NoAnswer follows one answer wait of 15 s later.
    QCOMPARE(ends.size(), 3);
    QVERIFY2(std::abs(ends.last() - 73150) <= 50, qPrintable(QString::number(ends.last())));
    const qint64 noAnswer = d.states.last().first;
    QVERIFY2(std::abs(noAnswer - ends.last() - 15000) <= 50, qPrintable(QString::number(noAnswer)));
    // Giving up also clears the counter, so the next exchange begins with all its tries.
    QCOMPARE(tx.RetryCount, 0);
}

void TestFt8Transceiver::haltBeforeFirstPull()
{
    FakeClock clock(kMinuteStart - 50);
    FT8V2_Transceiver tx;
    tx.TxEnabled = true;
    Driver d(clock, tx);
    QVERIFY(tx.StartExchange(kStandard, 2, false));
    clock.Advance(50);
    d.tick();
    QCOMPARE(XState(tx.State.load()), XState::Starting);
    // Halted between Starting and the first pull, the exchange ends as ExchangeDone; the next test
    // halts after audio has gone out and gets ExchangeTerminated.
    QCOMPARE(tx.TerminateExchange(), int(XState::ExchangeDone));
    QVERIFY(!tx.StartRequested.load());
    QCOMPARE(tx.RetryCount, 0);
    short block[600];
    // One second of pulls after the halt: none of them may pick up the start that was announced.
    for (int n = 0; n < 20; ++n) {
        tx.PullTransmitAudio(block, 600);
        for (short s : block)
            QCOMPARE(s, short(0));
    }
    QVERIFY(!tx.Transmitting.load());
    // These ticks fall in the first half second of the same slot, where a start would still be
    // allowed, so an exchange left alive would show itself.
    d.step(10);
    QCOMPARE(XState(tx.State.load()), XState::ExchangeDone);
}

void TestFt8Transceiver::haltWhileTransmitting()
{
    FakeClock clock(kMinuteStart - 50);
    FT8V2_Transceiver tx;
    tx.TxEnabled = true;
    Driver d(clock, tx);
    d.keepAudio = true;
    QVERIFY(tx.StartExchange(kStandard, 1, false));
    // Forty steps bring the clock to 1950 ms, well inside the message.
    d.step(40);
    QCOMPARE(XState(tx.State.load()), XState::Transmitting);
    QCOMPARE(tx.TerminateExchange(), int(XState::ExchangeTerminated));
    QVERIFY(!tx.Transmitting.load());
    QCOMPARE(tx.TxPosition.load(), 0);
    // Drops what was played before the halt, so that the loop below judges only the audio after
    // it.
    d.audio.clear();
    d.step(10);
    for (short s : d.audio)
        QCOMPARE(s, short(0));
    QCOMPARE(XState(tx.State.load()), XState::ExchangeTerminated);
}

void TestFt8Transceiver::limitZeroStartsOnTime()
{
    FakeClock clock(kMinuteStart + 3000);
    FT8V2_Transceiver tx;
    // With a limit of 0 the request at 3 s may not join the running slot, though the default limit
    // would allow it.
    tx.AllowPartialTxStartMs = 0;
    Driver d(clock, tx);
    QVERIFY(tx.StartExchange(kStandard, 1, false));
    d.tick();
    QCOMPARE(XState(tx.State.load()), XState::WaitingForStart);
    // A late first tick of the slot still takes the start.
    clock.Set(kMinuteStart + 14950);
    // This tick still belongs to slot 0, which makes the one at 15080 the first that slot 1 sees.
    d.tick();
    clock.Set(kMinuteStart + 15080);
    d.tick();
    QCOMPARE(XState(tx.State.load()), XState::Starting);
    // The start is 80 ms late, and 80 ms at 12 samples per millisecond are 960 samples left out.
    QCOMPARE(tx.TxPosition.load(), 960);
}

void TestFt8Transceiver::sameTextKeepsRetryCount()
{
    FakeClock clock(kMinuteStart - 50);
    FT8V2_Transceiver tx;
    Driver d(clock, tx);
    QVERIFY(tx.StartExchange(kStandard, 3, false));
    d.step();
    QCOMPARE(tx.RetryCount, 1);
    // This state is caught by the loop condition of until(), which reads State directly: a pull
    // sets it, and the next tick would already replace it with the answer wait.
    d.until(XState::TransmissionComplete);
    // The same text goes on with the running series, so the one try made so far still counts. The
    // different text below starts a new series at 0.
    QVERIFY(tx.StartExchange(kStandard, 3, false));
    QCOMPARE(tx.RetryCount, 1);
    QVERIFY(tx.StartExchange(QStringLiteral("K1ABC W9XYZ -10"), 3, false));
    QCOMPARE(tx.RetryCount, 0);
    QCOMPARE(tx.RetryLimit, 3);
    // A limit of 0 is raised to 1, so an exchange has at least one try.
    QVERIFY(tx.StartExchange(kStandard, 0, false));
    QCOMPARE(tx.RetryLimit, 1);
}

void TestFt8Transceiver::silentWhenTxDisabled()
{
    FakeClock clock(kMinuteStart - 50);
    FT8V2_Transceiver tx;
    Driver d(clock, tx);
    d.keepAudio = true;
    QVERIFY(tx.StartExchange(kStandard, 1, false));
    // TxEnabled was left alone, and the exchange still passes through its states. At 600 samples a
    // pull the 157680 samples run out in the 263rd pull, about 13.1 s in.
    d.until(XState::TransmissionComplete);
    QCOMPARE(d.count(XState::Transmitting), 1);
    for (short s : d.audio)
        QCOMPARE(s, short(0));
    // Silent playback still runs to the rendered length.
    QVERIFY(std::abs(d.clock.Elapsed() - 13150) <= 60);
}

void TestFt8Transceiver::stateTexts()
{
    FakeClock clock;
    FT8V2_Transceiver tx;
    const QPair<XState, QString> rows[] = {
        {XState::Idle, QString()},
        {XState::WaitingForStart, QStringLiteral("Waiting For Transmission Start...")},
        {XState::Starting, QStringLiteral("Starting Transmission...")},
        {XState::TransmissionTerminated, QStringLiteral("Transmission Termenated!")},
        {XState::TransmissionComplete, QStringLiteral("Transmission Complete!")},
        {XState::NoAnswer, QStringLiteral("Exchange Complete. No Answer.")},
        {XState::ExchangeDone, QStringLiteral("Exchange Done.")},
        {XState::ExchangeTerminated, QStringLiteral("Exchange Terminated.")},
    };
    for (const auto &r : rows) {
        // Sets the state directly, without an exchange or a clock tick, so each text is checked by
        // itself.
        tx.SetExchangeState(int(r.first));
        QCOMPARE(tx.StateText(), r.second);
    }
    tx.Message = kStandard;
    // The progress is rounded to whole percent: 0.426 gives 43.
    tx.TxProgress = 0.426;
    tx.SetExchangeState(int(XState::Transmitting));
    QCOMPARE(tx.StateText(), QStringLiteral("Tx: [K1ABC W9XYZ EN37] 43%"));
    // Seconds are cut off, not rounded: 7999 ms show as 7.
    tx.AnswerElapsedMs = 7999;
    tx.WaitLimitMs = 15000;
    tx.SetExchangeState(int(XState::WaitingForAnswer));
    QCOMPARE(tx.StateText(), QStringLiteral("Waiting For Answer...7/15"));
}

void TestFt8Transceiver::forcedReplaceBetweenBlocks()
{
    FakeClock clock(kMinuteStart - 50);
    FT8V2_Transceiver tx;
    tx.TxEnabled = true;
    const QString texts[2] = {kStandard, QStringLiteral("TNX BOB 73 GL")};
    std::vector<float> renderings[2];
    // Renders both messages apart from the transceiver, as the reference each pulled block is
    // compared with.
    for (int k = 0; k < 2; ++k) {
        FT8V2_ToneGenerator g;
        g.Render(texts[k], 500);
        renderings[k] = g.m_afBuffer;
    }
    QVERIFY(tx.StartExchange(texts[0], 1, false));
    clock.Advance(50);
    tx.slotPreciseTimerTick();
    std::atomic<bool> stop {false};
    struct Block
    {
        int first;
        std::vector<short> samples;
    };
    // Filled by the audio thread alone and read here only after join(), so it needs no lock.
    std::vector<Block> blocks;
    std::atomic<int> pulled {0};
    std::atomic<bool> audioDone {false};
    // While the replacements run, the sound card takes at most two blocks
    // per replacement: a starved test thread must not let it play the whole
    // message out first, after which a replacement waits for the next slot.
    std::atomic<int> replaced {0};
    std::atomic<bool> replacing {true};
    std::thread audio([&] {
        while (!stop.load() && blocks.size() < 1000) {
            // With no replacement yet the limit is two pulls, after the first it is four, after
            // the tenth 22. It falls away once replacing is false.
            if (replacing.load() && pulled.load() >= 2 * (replaced.load() + 1)) {
                std::this_thread::yield();
                continue;
            }
            Block b {tx.TxPosition.load(), std::vector<short>(256)};
            tx.PullTransmitAudio(b.samples.data(), 256);
            // A pull at position 0 takes the start of a rendering, or silence
            // while a starved machine has not rendered the replacement yet:
            // neither tells the messages apart, and keeping them would fill
            // the store before one rendered sample came.
            if (b.first != 0)
                blocks.push_back(std::move(b));
            pulled.fetch_add(1);
            // A message is used up in 616 pulls of 256 samples; the pause keeps the thread from
            // racing through them before the test thread has seen the position move.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Releases the waits of the test thread if this loop ended because the store was full.
        audioDone = true;
    });
    // The first pull starts the transmission; a replacement before it would
    // be a new exchange waiting for the next slot, not a replacement.
    const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!tx.Transmitting.load() && std::chrono::steady_clock::now() < started)
        std::this_thread::yield();
    QVERIFY(tx.Transmitting.load());
    // Each replacement waits for the next pull, so replacements and pulls
    // interleave however busy the machine is.
    for (int n = 0; n < 40; ++n) {
        // The texts alternate, beginning with the second: n = 0 sends texts[1] and n = 39 sends
        // texts[0], which is the message expected at the end.
        tx.StartExchange(texts[(n + 1) % 2], 1, true);
        // Read after the replacement, so the wait below ends only with a pull that finished later
        // than it.
        const int iBefore = pulled.load();
        replaced.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (pulled.load() == iBefore && !audioDone.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    replacing = false;
    // Pulls after the last replacement until the rendering is past the
    // samples both messages share: on a busy machine every pull so far may
    // have been the start of a new rendering, which tells the two apart
    // nowhere.
    size_t iFirstDifference = 0;
    while (iFirstDifference < renderings[0].size() && iFirstDifference < renderings[1].size()
           && renderings[0][iFirstDifference] == renderings[1][iFirstDifference])
        ++iFirstDifference;
    // 1024 samples are four blocks, so several of the kept blocks lie wholly beyond the point
    // where the two renderings part. The deadline keeps a stalled audio thread from hanging the
    // test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (size_t(tx.TxPosition.load()) < iFirstDifference + 1024 && !audioDone.load()
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    audio.join();
    int mixed = 0, seen[2] = {0, 0};
    // A block that matches neither rendering was put together from both and counts as mixed. One
    // from the part they share matches both and counts for neither, which is why at least one
    // block that tells them apart is required below.
    for (const Block &b : blocks) {
        bool matches[2] = {true, true};
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < 256 && matches[k]; ++i)
                matches[k] = b.samples[size_t(i)] == short(renderings[k][size_t(b.first + i)] * 32000.0f);
        }
        mixed += !matches[0] && !matches[1];
        seen[0] += matches[0] && !matches[1];
        seen[1] += matches[1] && !matches[0];
    }
    QCOMPARE(mixed, 0);
    QVERIFY(seen[0] + seen[1] > 0);
    QCOMPARE(tx.Message, texts[0]);
}

void TestFt8Transceiver::renderedTonesMatchFt8code_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("standard") << kStandard;
    QTest::newRow("free text") << QStringLiteral("TNX BOB 73 GL");
    QTest::newRow("report") << QStringLiteral("W9XYZ K1ABC R-11");
}

void TestFt8Transceiver::renderedTonesMatchFt8code()
{
    QFETCH(QString, message);
    // The comparison needs an outside program, so a machine without it skips the test and does not
    // fail it.
    if (!peer::available(QStringLiteral("ft8code")))
        QSKIP("ft8code (Debian package wsjtx) is not installed");
    const QByteArray expected = ft8codeTones(message);
    QCOMPARE(expected.size(), 79);
    FakeClock clock;
    FT8V2_Transceiver tx;
    // No tick is needed: StartExchange renders the message, and the samples can be read as soon as
    // it returns.
    QVERIFY(tx.StartExchange(message, 1, false));
    const std::vector<float> x = tx.RenderedSamples();
    // 0.5 s of silence, then 79 symbols of 1920 samples: 6000 ... 157679.
    QCOMPARE(int(x.size()), 157680);
    for (int i = 0; i < 6000; ++i)
        QCOMPARE(x[size_t(i)], 0.0f);
    QByteArray tones;
    // Symbol s begins at 6000 + 1920 s, so symbol 1 begins at sample 7920. The base of 1000 Hz is
    // the transceiver's default transmit frequency.
    for (int s = 0; s < 79; ++s)
        tones += char('0' + strongestTone(x, 6000 + s * 1920, 1920, 12000.0, 1000.0));
    QCOMPARE(tones, expected);
    // Phase-continuous: no step larger than the highest tone's.
    const double maxStep = 2.0 * M_PI * (1000.0 + 6.25 * 7) / 12000.0 + 1e-4;
    // The highest tone, 1043.75 Hz, turns by about 0.547 rad per sample, and a sine of amplitude 1
    // cannot change by more than that. A phase jump between two symbols could exceed it.
    for (size_t i = 6000; i + 1 < x.size(); ++i)
        QVERIFY2(std::fabs(x[i + 1] - x[i]) <= maxStep, qPrintable(QString::number(i)));
    // A peak of at most 1 keeps the samples within a short once they are scaled by 32000.
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    QVERIFY(peak > 0.999f && peak <= 1.0f);
}

void TestFt8Transceiver::samplesPerSymbolAt44100()
{
    FakeClock clock;
    FT8V2_Transceiver tx;
    // Set before StartExchange, because the rendering is made there at the rate then in force.
    tx.TxSampleRate = 44100.0;
    QVERIFY(tx.StartExchange(kStandard, 1, false));
    QCOMPARE(tx.ToneGenerator->m_nCapacity, 44100 * 15);
    // Half a second of silence is 22050 samples, and a symbol of 0.16 s is 7056 at this rate, a
    // whole number like the 1920 at 12000 Hz.
    QCOMPARE(tx.RenderedLength(), 22050 + 79 * 7056);
    const std::vector<float> x = tx.RenderedSamples();
    const std::vector<int> tones = tx.Tones();
    // The first two symbols, a middle one and the last: a symbol length wrong by even a few
    // samples would have added up by symbol 78.
    for (int s : {0, 1, 40, 78})
        QCOMPARE(strongestTone(x, 22050 + s * 7056, 7056, 44100.0, 1000.0), tones[size_t(s)]);
}

void TestFt8Transceiver::gainScalesPeaks()
{
    FakeClock clock(kMinuteStart - 50);
    FT8V2_Transceiver tx;
    tx.TxEnabled = true;
    // A gain of -6 dB as an amplitude factor, 10^-0.3 or about 0.501, so the peak should be near
    // 16038.
    tx.TxGain = float(std::pow(10.0, -6.0 * 0.05));
    Driver d(clock, tx);
    d.keepAudio = true;
    QVERIFY(tx.StartExchange(kStandard, 1, false));
    d.until(XState::TransmissionComplete);
    int peak = 0;
    for (short s : d.audio)
        peak = std::max(peak, std::abs(int(s)));
    QVERIFY2(std::abs(peak - 0.501 * 32000) <= 40, qPrintable(QString::number(peak)));
}

void TestFt8Transceiver::jt9DecodesOurSlot_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("standard") << kStandard;
    QTest::newRow("free text") << QStringLiteral("TNX BOB 73 GL");
}

void TestFt8Transceiver::jt9DecodesOurSlot()
{
    QFETCH(QString, message);
    if (!peer::available(QStringLiteral("jt9")))
        QSKIP("jt9 (Debian package wsjtx) is not installed");
    FakeClock clock(kMinuteStart - 50);
    FT8V2_Transceiver tx;
    tx.TxEnabled = true;
    // Not the default 1000 Hz, so the frequency read back from jt9 shows that the setting reached
    // the audio.
    tx.TxAudioFrequency = 1500.0;
    tx.TxGain = 0.5f;
    Driver d(clock, tx);
    d.keepAudio = true;
    QVERIFY(tx.StartExchange(message, 1, false));
    // The first step lands on the slot start, so the kept audio is exactly one slot: 300 blocks of
    // 600 samples, with the message at its beginning.
    d.step(300); // 15 s
    QCOMPARE(d.audio.size(), 180000);
    std::vector<float> samples(d.audio.size());
    for (int i = 0; i < d.audio.size(); ++i)
        samples[size_t(i)] = d.audio[i] / 32768.0f;
    const QString output = jt9Slot(samples, 1);
    QVERIFY(!output.isNull());
    QStringList texts;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        // The marker splits a decode line: the message begins four characters after its start, and
        // the five characters before it hold the frequency in hertz. Lines without the marker are
        // not decodes and are passed over.
        const int tilde = line.indexOf(QLatin1String(" ~  "));
        if (tilde <= 0)
            continue;
        texts << line.mid(tilde + 4).trimmed();
        const double hz = line.mid(tilde - 5, 5).toDouble();
        QVERIFY2(std::abs(hz - 1500.0) <= 1.0, qPrintable(line));
    }
    // The whole list is compared, so an extra or a repeated decode fails as well as a missing one.
    QCOMPARE(texts, QStringList {message});
}

QTEST_GUILESS_MAIN(TestFt8Transceiver)
#include "tst_ft8transceiver.moc"

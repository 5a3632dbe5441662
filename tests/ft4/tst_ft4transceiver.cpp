// The FT4 slot clock and exchange engine under a stepped clock: slot
// starts, repeats, halts, state texts, the decode relay (also of an
// ft4sim_mult slot fed through the receive entry), the rendered
// transmit buffer (checked by jt9 -5 and, from 48 kHz, after sox), and a
// forced replacement against a pulling audio thread.

#include "modehost/wavfile.h"
#include "plugins/ft4/engine/ft4tonegenerator.h"
#include "plugins/ft4/engine/ft4transceiver.h"
#include "plugins/ft4/ft4protocol.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "tests/common/peertools.h"
#include "tests/ft4/ft4peer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using ft4test::jt9Decodes;
using ft4test::writeWav;

namespace {

// An epoch instant at the start of a minute (slot 0 of the minute).
constexpr qint64 kMinuteStart = 1700000040000;
// 50 ms of audio at 12 kHz: what the output takes between two ticks.
constexpr int kBlock = 600;
// One slot at 12 kHz.
constexpr int kSlot12k = 90000;

// Elapsed() counts from kMinuteStart, not from the instant the clock was built with:
// FakeClock(kMinuteStart + 3000) reads 3000 before its first step. Tests never hand the clock to
// the transceiver; they declare it first, so it is in place when the transceiver is built and
// outlives it.
class FakeClock : public FT8V2_SteppedClock
{
public:
    explicit FakeClock(qint64 ms = kMinuteStart) : FT8V2_SteppedClock(ms) {}
    qint64 Elapsed() const { return NowMs() - kMinuteStart; }
};

// The states reported by SignalStateChanged, in order.
QList<int> reported(const QSignalSpy &spy)
{
    // Argument 0 of the signal is the state left and argument 1 the state entered; only the latter
    // is collected, so a list shows the path without its starting state.
    QList<int> states;
    for (const QList<QVariant> &args : spy)
        states << args.at(1).value<FT4_MessagesExchandeState>();
    return states;
}

// Real time in 50-ms steps: a tick, then one block pulled (when pull), until
// done() or limitMs have passed; false on the limit.
template <typename Done>
bool runUntil(FT4_Transceiver &tx, FakeClock &clock, Done done, int limitMs, bool pull = true,
              std::vector<short> *out = nullptr)
{
    std::vector<short> block(static_cast<size_t>(kBlock));
    // The limit is inclusive: limitMs 8000 gives 161 ticks, the last one at 8000 ms after the
    // call.
    for (int t = 0; t <= limitMs; t += 50) {
        tx.slotPreciseTimerTick();
        // done() is asked after the tick and before the pull, so a caller can stop in
        // StartingTransmission, which the next pull would turn into Transmitting. The clock isn't
        // advanced on success, so Elapsed() is then the time of the tick that fulfilled the
        // condition.
        if (done())
            return true;
        if (pull) {
            tx.PullTransmitAudio(block.data(), kBlock);
            if (out)
                out->insert(out->end(), block.begin(), block.end());
        }
        clock.Advance(50);
    }
    return false;
}

} // namespace

// The tests stand in for both the timer and the sound card: they call slotPreciseTimerTick() and
// PullTransmitAudio() by hand and step the clock between them. Ticks move the exchange through
// slots and waits, pulls move it through a transmission, so an exchange that is ticked but not
// pulled stays at its start.
class TstFt4Transceiver : public QObject
{
    Q_OBJECT

private slots:
    void nextPermittedSlot_data();
    void nextPermittedSlot();
    void partialStartPlaysFromSlotPosition();
    void repeats_data();
    void repeats();
    void noAnswerAfterFinalWait_data();
    void noAnswerAfterFinalWait();
    void terminate_data();
    void terminate();
    void stateLeftBetweenTicksIsNotReported();
    void stateText_data();
    void stateText();
    void silentWithoutAudio();
    void relayOnceWithinTenSeconds();
    void relayFromBothWorkerThreads();
    void simulatedSlotRelayedOnce();
    void bufferGeometry_data();
    void bufferGeometry();
    void renderingFollowsText();
    void jt9DecodesOurSlot_data();
    void jt9DecodesOurSlot();
    void forcedReplaceBetweenBlocks();
    void forcedReplaceAgainstAudioThread();
};

// A slot lasts 7.5 s and eight fill the minute. Queued less than 2.5 s into a permitted slot, the
// message starts at once, at the sample that belongs to that time: 2000 ms * 12 samples = 24000,
// 2450 ms * 12 = 29400. Otherwise it waits for the next permitted slot and starts at sample 0. In
// the last row 52600 ms is 100 ms into slot 7, which is off like slots 1 to 6, so slot 0 of the
// next minute takes it.
void TstFt4Transceiver::nextPermittedSlot_data()
{
    QTest::addColumn<int>("queuedMs");
    QTest::addColumn<QList<int>>("disabledSlots");
    QTest::addColumn<int>("startMs");
    QTest::addColumn<int>("txIndex");
    QTest::newRow("3.0 s: next slot") << 3000 << QList<int>() << 7500 << 0;
    QTest::newRow("3.0 s, slot 1 off: slot 2") << 3000 << QList<int> {1} << 15000 << 0;
    QTest::newRow("odd slots only from 0") << 0 << QList<int> {0, 2, 4, 6} << 7500 << 0;
    QTest::newRow("2.0 s: partial start") << 2000 << QList<int>() << 2000 << 24000;
    QTest::newRow("2.45 s: inside the window") << 2450 << QList<int>() << 2450 << 29400;
    QTest::newRow("2.5 s: window closed") << 2500 << QList<int>() << 7500 << 0;
    QTest::newRow("slot 7 to the next minute") << 52600 << QList<int> {1, 2, 3, 4, 5, 6, 7} << 60000 << 0;
}

// Nothing is pulled here (pull is false), so the state stays at StartingTransmission with
// startPending set, and the start position can be read before audio moves it.
void TstFt4Transceiver::nextPermittedSlot()
{
    QFETCH(int, queuedMs);
    QFETCH(QList<int>, disabledSlots);
    QFETCH(int, startMs);
    QFETCH(int, txIndex);
    FakeClock clock(kMinuteStart + queuedMs);
    FT4_Transceiver tx;
    for (int s : disabledSlots)
        tx.slotEnabled[s] = false;
    QVERIFY(tx.StartExchange(QStringLiteral("CQ K1ABC FN42"), 1, false));
    QCOMPARE(int(tx.state), int(WaitingForTransmissionStart));
    QVERIFY(runUntil(
        tx, clock, [&] { return tx.state == StartingTransmission; }, 60000, false));
    QCOMPARE(int(clock.Elapsed()), startMs);
    QCOMPARE(tx.txIndex.load(), txIndex);
    // The transmission is counted when the tick decides the start, not when its first sample is
    // pulled.
    QCOMPARE(tx.txCount, 1);
    QVERIFY(tx.startPending.load());
}

// The tick at 2000 ms only decides the start; the first pull makes it Transmitting and reads from
// sample 24000 of the buffer, so what is heard stays aligned with the slot.
void TstFt4Transceiver::partialStartPlaysFromSlotPosition()
{
    FakeClock clock(kMinuteStart + 2000);
    FT4_Transceiver tx;
    tx.audioEnabled = true;
    QVERIFY(tx.StartExchange(QStringLiteral("CQ K1ABC FN42"), 1, false));
    tx.slotPreciseTimerTick();
    QCOMPARE(int(tx.state), int(StartingTransmission));
    std::vector<short> block(1024);
    tx.PullTransmitAudio(block.data(), 1024);
    QCOMPARE(int(tx.state), int(Transmitting));
    const std::vector<float> rendered = tx.RenderedSamples();
    // RenderedSamples() holds floats and the pull delivers 16-bit samples, scaled by 32000 and
    // rounded. The test repeats that conversion, so the comparison is exact and not within a
    // tolerance.
    for (int i = 0; i < 1024; ++i)
        QCOMPARE(block[size_t(i)], short(std::roundf(rendered[size_t(24000 + i)] * 32000.0f)));
    QCOMPARE(tx.txIndex.load(), 24000 + 1024);
    // The first 1.5 s of the waveform (from sample 6000) are not sent.
    QVERIFY(std::any_of(rendered.begin() + 6000, rendered.begin() + 24000, [](float v) { return v != 0.0f; }));
}

void TstFt4Transceiver::repeats_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("countAfter");
    QTest::newRow("same text keeps the count") << "CQ K1ABC FN42" << 1;
    QTest::newRow("new text resets it") << "K1ABC W9XYZ EN37" << 0;
}

// The count belongs to the text and survives a halt: after one decided start and
// TerminateExchange(), queuing the same text goes on from 1, while another text starts from 0.
void TstFt4Transceiver::repeats()
{
    QFETCH(QString, second);
    QFETCH(int, countAfter);
    FakeClock clock;
    FT4_Transceiver tx;
    QVERIFY(tx.StartExchange(QStringLiteral("CQ K1ABC FN42"), 3, false));
    tx.slotPreciseTimerTick();
    QCOMPARE(tx.txCount, 1);
    tx.TerminateExchange();
    QVERIFY(tx.StartExchange(second, 3, false));
    QCOMPARE(tx.txCount, countAfter);
    QCOMPARE(tx.currentMessage, second);
    QCOMPARE(tx.maxTransmissions, 3);
    // A limit below 1 is raised to 1, so an accepted exchange allows at least one transmission.
    for (int n : {0, -4}) {
        QVERIFY(tx.StartExchange(second, n, false));
        QCOMPARE(tx.maxTransmissions, 1);
    }
}

// The numbers are exchange states: 1 waiting for a slot, 2 starting, 3 transmitting, 6 waiting for
// an answer, 7 complete without answer. Both lists open with 2 because the first tick already
// leaves the state 1 that StartExchange() set. The end times are 10500 ms for one transmission and
// 25500 ms for two: the second occupies 15000 to 22500 ms, and 3000 ms of waiting follow.
void TstFt4Transceiver::noAnswerAfterFinalWait_data()
{
    QTest::addColumn<int>("transmissions");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("endMs");
    // One transmission in slot 0, then finalWaitMs and no answer.
    QTest::newRow("one") << 1 << QList<int> {2, 3, 6, 7} << 7500 + 3000;
    // Two transmissions, in slots 0 and 2: each sent 7.5 s, a wait of one
    // slot after the first, of finalWaitMs after the second. A transmission
    // ends at a slot boundary, so the tick after it already leaves
    // TransmissionComplete, and the repeat's wait for its slot lasts no
    // longer than one tick: neither is reported.
    QTest::newRow("two") << 2 << QList<int> {2, 3, 6, 1, 2, 3, 6, 7} << 15000 + 7500 + 3000;
}

// audioEnabled stays at its default here, and the pulls still carry the transmission to its end;
// without them the exchange would not reach its waits.
void TstFt4Transceiver::noAnswerAfterFinalWait()
{
    QFETCH(int, transmissions);
    QFETCH(QList<int>, states);
    QFETCH(int, endMs);
    FakeClock clock;
    FT4_Transceiver tx;
    // Set before the start, so the end times in the rows rest on a known wait.
    tx.finalWaitMs = 3000;
    QSignalSpy spy(&tx, &FT4_Transceiver::SignalStateChanged);
    QVERIFY(tx.StartExchange(QStringLiteral("CQ K1ABC FN42"), transmissions, false));
    QVERIFY(runUntil(
        tx, clock, [&] { return tx.state == ExchangeCompleteNoAnswer; }, 60000));
    QCOMPARE(reported(spy), states);
    // Running out of transmissions clears the count, unlike a halt, after which the same text
    // keeps it.
    QCOMPARE(tx.txCount, 0);
    QCOMPARE(int(clock.Elapsed()), endMs);
}

// Only a halt while samples are going out ends in ExchangeTerminated. In the other three states
// nothing is on the air, and the halt ends in ExchangeDone.
void TstFt4Transceiver::terminate_data()
{
    QTest::addColumn<int>("haltIn");
    QTest::addColumn<int>("expected");
    QTest::newRow("transmitting") << int(Transmitting) << int(ExchangeTerminated);
    QTest::newRow("waiting for a slot") << int(WaitingForTransmissionStart) << int(ExchangeDone);
    QTest::newRow("start decided, not pulled") << int(StartingTransmission) << int(ExchangeDone);
    QTest::newRow("waiting for an answer") << int(WaitingForAnswer) << int(ExchangeDone);
}

// The clock starts at 3000 ms, past the window for a partial start, so the exchange first waits
// for slot 1 at 7500 ms. That lets one run pass through all four states in which the rows halt it.
// The limit of 5 leaves repeats outstanding that the halt must cancel.
void TstFt4Transceiver::terminate()
{
    QFETCH(int, haltIn);
    QFETCH(int, expected);
    FakeClock clock(kMinuteStart + 3000);
    FT4_Transceiver tx;
    tx.audioEnabled = true;
    QVERIFY(tx.StartExchange(QStringLiteral("CQ K1ABC FN42"), 5, false));
    QVERIFY(runUntil(
        tx, clock, [&] { return tx.state == haltIn; }, 30000));
    tx.TerminateExchange();
    QCOMPARE(int(tx.state), expected);
    QCOMPARE(tx.txIndex.load(), haltIn == StartingTransmission ? tx.txIndex.load() : 0);
    QCOMPARE(tx.txProgress.load(), 0.0);
    QVERIFY(!tx.transmitting.load());
    // A start that is decided but not yet pulled has to be withdrawn too, or the next pull would
    // begin the transmission.
    QVERIFY(!tx.startPending.load());
    // Nothing more goes out, and the state stays.
    std::vector<short> audio;
    // The condition never holds, so runUntil() must come back with false after its 8000 ms. That
    // is longer than a slot, so at least one slot start falls inside it, where a surviving repeat
    // could begin.
    QVERIFY(!runUntil(
        tx, clock, [] { return false; }, 8000, true, &audio));
    QVERIFY(std::all_of(audio.begin(), audio.end(), [](short s) { return s == 0; }));
    QCOMPARE(int(tx.state), expected);
}

// SetExchangeState() emits nothing itself. Each tick compares the state with the one last
// reported, so Idle to ExchangeDone and back between two ticks leaves no trace. The second of the
// two ticks at the end finds the state unchanged and adds no report.
void TstFt4Transceiver::stateLeftBetweenTicksIsNotReported()
{
    FakeClock clock(kMinuteStart + 3000);
    FT4_Transceiver tx;
    QSignalSpy spy(&tx, &FT4_Transceiver::SignalStateChanged);
    tx.SetExchangeState(ExchangeDone);
    tx.SetExchangeState(Idle);
    tx.slotPreciseTimerTick();
    QCOMPARE(spy.count(), 0);
    tx.SetExchangeState(ExchangeDone);
    tx.slotPreciseTimerTick();
    tx.slotPreciseTimerTick();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<FT4_MessagesExchandeState>(), Idle);
    QCOMPARE(spy.at(0).at(1).value<FT4_MessagesExchandeState>(), ExchangeDone);
}

// The texts are compared letter for letter, so these spellings must stay equal to those of
// StateText(). State 3 has no row because its text depends on the message and the position;
// silentWithoutAudio() checks it. Numbers outside the known states, such as 10 and -1, give an
// empty text.
void TstFt4Transceiver::stateText_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Iddle";
    QTest::newRow("1") << 1 << "Waiting For Transmission Start...";
    QTest::newRow("2") << 2 << "Starting Transmission...";
    QTest::newRow("4") << 4 << "Transmission Termenated!";
    QTest::newRow("5") << 5 << "Transmission Complete!";
    QTest::newRow("6 before its first tick") << 6 << "Waiting For Answer...0%";
    QTest::newRow("7") << 7 << "Exchange Complete. No Answer.";
    QTest::newRow("8") << 8 << "Exchange Done.";
    QTest::newRow("9") << 9 << "Exchange Terminated.";
    QTest::newRow("10") << 10 << "";
    QTest::newRow("-1") << -1 << "";
}

void TstFt4Transceiver::stateText()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    FakeClock clock;
    FT4_Transceiver tx;
    tx.SetExchangeState(state);
    QCOMPARE(tx.StateText(), text);
}

// With audio off the exchange keeps its normal timing and states, and only the delivered samples
// are zero.
void TstFt4Transceiver::silentWithoutAudio()
{
    FakeClock clock;
    FT4_Transceiver tx;
    QSignalSpy spy(&tx, &FT4_Transceiver::SignalStateChanged);
    QVERIFY(tx.StartExchange(QStringLiteral("K1ABC W9XYZ EN37"), 1, false));
    std::vector<short> audio, block(static_cast<size_t>(kBlock));
    QList<int> seen;
    QString halfway;
    // This loop is written out instead of using runUntil() because it samples the state after each
    // pull, where runUntil() looks before it.
    for (int t = 0; t < 20000 && tx.state != WaitingForAnswer; t += 50) {
        tx.slotPreciseTimerTick();
        tx.PullTransmitAudio(block.data(), kBlock);
        audio.insert(audio.end(), block.begin(), block.end());
        if (seen.isEmpty() || seen.last() != tx.state)
            seen << tx.state;
        // The position moves in steps of 600, so it meets 45000 exactly, after 75 blocks: half of
        // the 90000 samples, shown as 50%.
        if (tx.state == Transmitting && tx.txIndex.load() == 45000)
            halfway = tx.StateText();
        clock.Advance(50);
    }
    QCOMPARE(halfway, QStringLiteral("Tx: [K1ABC W9XYZ EN37] 50%"));
    // Sampled after the pull, state 2 is already 3, and the last pull's state 5 is visible. The
    // signal, sent by the tick, sees it the other way round: it catches 2 before the pull and
    // misses 5, which the next tick turns into 6.
    QCOMPARE(seen, (QList<int> {3, 5, 6}));
    QCOMPARE(reported(spy), (QList<int> {2, 3, 6}));
    QVERIFY(audio.size() >= 90000u);
    QVERIFY(std::all_of(audio.begin(), audio.end(), [](short s) { return s == 0; }));
    // The same run with audio on is heard (the control of this test).
    FT4_Transceiver loud;
    // The first run took 151 steps, so the clock stands at 7550 ms, 50 ms into slot 1. This
    // exchange therefore starts at once as a partial start, inside the silence that precedes the
    // waveform.
    loud.audioEnabled = true;
    QVERIFY(loud.StartExchange(QStringLiteral("K1ABC W9XYZ EN37"), 1, false));
    audio.clear();
    QVERIFY(runUntil(
        loud, clock, [&] { return loud.state == WaitingForAnswer; }, 20000, true, &audio));
    QVERIFY(std::any_of(audio.begin(), audio.end(), [](short s) { return s != 0; }));
}

// Only the text decides whether a message is a repeat: the second arrival differs in frequency,
// level and last argument and is still held back. The values relayed are those of the first
// arrival.
void TstFt4Transceiver::relayOnceWithinTenSeconds()
{
    FakeClock clock;
    FT4_Transceiver tx;
    QSignalSpy spy(&tx, &FT4_Transceiver::SignalOnNewMessage);
    const QString text = QStringLiteral("CQ K1ABC FN42");
    tx.slotOnNewMessage(text, 1200.0, -10.0, 0.9, QStringLiteral("a"));
    clock.Advance(3000);
    tx.slotOnNewMessage(text, 1201.0, -5.0, 1.0, QStringLiteral("b"));
    tx.slotOnNewMessage(QStringLiteral("CQ W9XYZ EN37"), 800.0, -12.0, 0.5, QString());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(1).toDouble(), 1200.0);
    QCOMPARE(spy.at(0).at(4).toString(), QStringLiteral("a"));
    // 10.1 s after its first arrival (not refreshed by the second).
    clock.Advance(7100);
    tx.slotOnNewMessage(text, 1202.0, -7.0, 1.0, QStringLiteral("c"));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(4).toString(), QStringLiteral("c"));
    // The renewed text replaces its old entry instead of adding one, and the other text, 7.1 s
    // old, is still remembered.
    QCOMPARE(tx.recentMessages.size(), 2);
}

// The step worker and the slot worker can both decode the same message. Their signals are emitted
// here from a foreign thread, so the checks use QTRY_COMPARE, which runs the event loop until the
// relay has happened in the test's thread.
void TstFt4Transceiver::relayFromBothWorkerThreads()
{
    FakeClock clock;
    FT4_Transceiver tx;
    QSignalSpy spy(&tx, &FT4_Transceiver::SignalOnNewMessage);
    const QString text = QStringLiteral("K1ABC W9XYZ -12");
    std::thread worker([&] {
        emit tx.receiver->m_pStepWorker->SignalOnNewMessage(text, 1500.0, -12.0, 0.8, QString());
        emit tx.receiver->m_pSlotWorker->SignalOnNewMessage(text, 1500.0, -11.0, 0.9, QString());
    });
    worker.join();
    QTRY_COMPARE(spy.count(), 1);
    // QTRY_COMPARE returns as soon as the count is 1; this wait gives a wrongly relayed second
    // copy time to show up.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(2).toDouble(), -12.0);
    // Moved on only after both arrivals were handled, so they share one clock reading. The added
    // 10.1 s then put the next arrival outside the ten seconds.
    clock.Advance(10100);
    std::thread later(
        [&] { emit tx.receiver->m_pSlotWorker->SignalOnNewMessage(text, 1500.0, -11.0, 0.9, QString()); });
    later.join();
    QTRY_COMPARE(spy.count(), 2);
}

void TstFt4Transceiver::simulatedSlotRelayedOnce()
{
    if (!peer::available(QStringLiteral("ft4sim_mult")))
        QSKIP("ft4sim_mult (Debian package wsjtx) is not installed");
    // One signal at 1500 Hz, -10 dB (the simulator reads the frequency
    // column in units of 5/3 Hz and adds its own noise).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString message = QStringLiteral("K1ABC W9XYZ EN37");
    QFile list(dir.filePath(QStringLiteral("messages.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The line is laid out by column: 34 blanks, the level in three places, the time offset, then
    // the frequency in five. The value 900 stands for 900 * 5/3 = 1500 Hz.
    list.write(QStringLiteral("File 1\n%1%2  0.0%3 %4\n")
                   .arg(QString(34, QLatin1Char(' ')))
                   .arg(-10, 3)
                   .arg(900, 5)
                   .arg(message)
                   .toLatin1());
    list.close();
    peer::run(QStringLiteral("ft4sim_mult"), {QStringLiteral("1"), QStringLiteral("1")}, dir.path());
    WAVFile wav;
    QCOMPARE(wav.open(dir.filePath(QStringLiteral("000000_000001.wav")), WAVFile::Read), WAVFile::Ok);
    QCOMPARE(wav.sampleRate(), 12000);
    std::vector<float> f(size_t(wav.samples()));
    wav.readFloat(f.data(), int(f.size()));
    // Cuts or pads the recording to exactly 90000 samples, which is 150 whole blocks, so the
    // feeding loop never reads past the end.
    f.resize(size_t(kSlot12k), 0.0f);
    std::vector<short> slot(f.size());
    // Clamped first, because converting a float outside the range of short is undefined.
    for (size_t i = 0; i < f.size(); ++i)
        slot[i] = short(std::max(-32767.0f, std::min(32767.0f, f[i] * 32767.0f)));

    // Constructed late in the slot before, so the first tick wraps and
    // starts the receiver's per-slot clock.
    FakeClock clock(kMinuteStart - 500);
    FT4_Transceiver tx;
    // The waits below run the event loop, in which the transceiver's own timer could fire;
    // stopped, it leaves the loop's explicit ticks to set the pace.
    tx.preciseTimer->stop();
    QSignalSpy relayed(&tx, &FT4_Transceiver::SignalOnNewMessage);
    std::atomic<int> fromStep {0}, fromSlot {0};
    // Counts what each worker decodes before the relay drops the repeat. A direct connection runs
    // the lambda in the emitting thread, which is why the counters are atomic.
    QObject::connect(
        tx.receiver->m_pStepWorker, &FT4_StepProcessor::SignalOnNewMessage, &tx,
        [&](QString m, double, double, double, QString) { fromStep += m == message; }, Qt::DirectConnection);
    QObject::connect(
        tx.receiver->m_pSlotWorker, &FT4_StepProcessor::SignalOnNewMessage, &tx,
        [&](QString m, double, double, double, QString) { fromSlot += m == message; }, Qt::DirectConnection);
    clock.Set(kMinuteStart);
    // The slot in 50-ms blocks at the pace a sound card delivers them, so
    // the step worker sees every one of its windows; then a second of
    // silence for the slot worker's hand-off and decoding.
    std::vector<short> silence(size_t(kBlock), 0);
    // 102000 samples in blocks of 600 make 170 passes: 150 with the signal and 20 of silence. The
    // tick comes before the samples, so the change of slot is handled before the new slot's first
    // block arrives.
    for (int at = 0; at < kSlot12k + 12000; at += kBlock) {
        tx.slotPreciseTimerTick();
        tx.AddReceiveSamples(at + kBlock <= kSlot12k ? slot.data() + at : silence.data(), kBlock);
        clock.Advance(50);
        // Real time has to pass along with the stepped clock, since the workers decode in their
        // own threads.
        QTest::qWait(50);
    }
    // Both workers must have found the message, or a single relay would prove nothing about
    // dropping the repeat. The clock now rests at 8500 ms, so however long the decoding takes, a
    // second decode can't fall outside the ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(fromStep.load() > 0 && fromSlot.load() > 0, 20000);
    QTRY_COMPARE(relayed.count(), 1);
    QTest::qWait(200);
    QCOMPARE(relayed.count(), 1);
    QCOMPARE(relayed.at(0).at(0).toString(), message);
    QVERIFY2(std::abs(relayed.at(0).at(1).toDouble() - 1500.0) <= 5.0,
             qPrintable(QString::number(relayed.at(0).at(1).toDouble())));
}

// The length is 7.5 s and the waveform's first sample lies at 0.5 s, both rounded to the nearest
// sample: at 11025 Hz, 82687.5 becomes 82688 and 5512.5 becomes 5513.
void TstFt4Transceiver::bufferGeometry_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("first");
    QTest::newRow("12000 Hz") << 12000.0 << 90000 << 6000;
    QTest::newRow("48000 Hz") << 48000.0 << 360000 << 24000;
    QTest::newRow("11025 Hz") << 11025.0 << 82688 << 5513;
}

void TstFt4Transceiver::bufferGeometry()
{
    QFETCH(double, rate);
    QFETCH(int, length);
    QFETCH(int, first);
    FakeClock clock;
    FT4_Transceiver tx;
    tx.txSampleRate = rate;
    tx.audioEnabled = true;
    tx.gain = 0.501f; // -6 dB
    QVERIFY(tx.StartExchange(QStringLiteral("K1ABC W9XYZ EN37"), 1, false));
    QCOMPARE(tx.RenderedLength(), length);
    const std::vector<float> x = tx.RenderedSamples();
    QCOMPARE(int(x.size()), length);
    const auto nonzero = std::find_if(x.begin(), x.end(), [](float v) { return v != 0.0f; });
    // Sample 0 of the waveform is the foot of its ramp, exactly 0.
    QVERIFY(nonzero - x.begin() >= first);
    // The resampler's delay: a few samples of the internal rate.
    QVERIFY2(nonzero - x.begin() <= first + int(3.0 * rate / kFt4SampleRate) + 1,
             qPrintable(QString::number(nonzero - x.begin())));
    tx.slotPreciseTimerTick();
    std::vector<short> audio(static_cast<size_t>(length));
    // One pull may take the whole slot: it goes from the pending start through to
    // TransmissionComplete in a single call.
    tx.PullTransmitAudio(audio.data(), length);
    QCOMPARE(int(tx.state), int(TransmissionComplete));
    const short peak = *std::max_element(audio.begin(), audio.end());
    // With gain 0.501 the peak should be 0.501 * 32000 = 16032, and 1 percent allows about 160
    // either way.
    QVERIFY2(std::abs(peak - 0.501 * 32000) <= 0.01 * 0.501 * 32000, qPrintable(QString::number(peak)));
}

// The repeated calls also show that a queued message can be replaced without force as long as
// nothing is being transmitted.
void TstFt4Transceiver::renderingFollowsText()
{
    // The same text renders the same buffer again (a fresh resampler per
    // rendering), another text another buffer.
    FakeClock clock;
    FT4_Transceiver tx;
    QVERIFY(tx.StartExchange(QStringLiteral("CQ K1ABC FN42"), 1, false));
    const std::vector<float> before = tx.RenderedSamples();
    QVERIFY(tx.StartExchange(QStringLiteral("CQ K1ABC FN42"), 1, false));
    QVERIFY(tx.RenderedSamples() == before);
    QVERIFY(tx.StartExchange(QStringLiteral("TNX 73 GL"), 1, false));
    const std::vector<float> freeText = tx.RenderedSamples();
    QVERIFY(freeText != before);
    // A text the codec would cut is refused: state, text and buffer stay.
    tx.TerminateExchange();
    // Free text holds at most 13 characters and this one has 15. The exchange was halted just
    // before, so the refusal can't come from a running transmission, and a changed state would be
    // noticed.
    QVERIFY(!tx.StartExchange(QStringLiteral("TNX BOB 73 GL 1"), 1, false));
    QCOMPARE(int(tx.state), int(ExchangeDone));
    QCOMPARE(tx.currentMessage, QStringLiteral("TNX 73 GL"));
    QVERIFY(tx.RenderedSamples() == freeText);
}

void TstFt4Transceiver::jt9DecodesOurSlot_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<int>("rate");
    QTest::newRow("standard") << "K1ABC W9XYZ EN37" << 1000.0 << 12000;
    QTest::newRow("free text") << "TNX BOB 73 GL" << 1500.0 << 12000;
    QTest::newRow("standard from 48 kHz") << "K1ABC W9XYZ EN37" << 2000.0 << 48000;
    QTest::newRow("free text from 48 kHz") << "TNX BOB 73 GL" << 700.0 << 48000;
}

// The clock stands at a slot start, so one tick and one pull of RenderedLength() samples give the
// complete slot, leading silence included, as a receiver would record it.
void TstFt4Transceiver::jt9DecodesOurSlot()
{
    QFETCH(QString, message);
    QFETCH(double, frequency);
    QFETCH(int, rate);
    if (!peer::available(QStringLiteral("jt9")))
        QSKIP("jt9 (Debian package wsjtx) is not installed");
    if (rate != 12000 && !peer::available(QStringLiteral("sox")))
        QSKIP("sox is not installed");
    FakeClock clock;
    FT4_Transceiver tx;
    tx.txSampleRate = rate;
    tx.txAudioFrequency = frequency;
    tx.audioEnabled = true;
    tx.gain = 0.5f;
    QVERIFY(tx.StartExchange(message, 1, false));
    tx.slotPreciseTimerTick();
    std::vector<short> audio(size_t(tx.RenderedLength()));
    tx.PullTransmitAudio(audio.data(), int(audio.size()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString slot = dir.filePath(QStringLiteral("000000_000001.wav"));
    // jt9 gets its file at 12 kHz. A 48 kHz rendering is therefore converted by sox first, which
    // also tests the resampled buffer with a tool independent of this code.
    if (rate == 12000) {
        QVERIFY(writeWav(slot, audio, rate));
    } else {
        const QString wide = dir.filePath(QStringLiteral("wide.wav"));
        QVERIFY(writeWav(wide, audio, rate));
        const QString out =
            peer::run(QStringLiteral("sox"), {wide, QStringLiteral("-r"), QStringLiteral("12000"), slot});
        QVERIFY2(QFile::exists(slot), qPrintable(out));
    }
    const QList<QPair<QString, double>> decodes = jt9Decodes(slot, dir.path());
    QCOMPARE(decodes.size(), 1);
    QCOMPARE(decodes.at(0).first, message);
    QVERIFY2(std::abs(decodes.at(0).second - frequency) <= 1.0, qPrintable(QString::number(decodes.at(0).second)));
}

// A replacement during transmission needs the force argument. It swaps the samples under the
// running position and leaves the rest of the exchange alone: the limit stays 4 although the
// forced call passes 1.
void TstFt4Transceiver::forcedReplaceBetweenBlocks()
{
    FakeClock clock;
    FT4_Transceiver tx;
    tx.audioEnabled = true;
    QVERIFY(tx.StartExchange(QStringLiteral("CQ K1ABC FN42"), 4, false));
    const std::vector<float> first = tx.RenderedSamples();
    tx.slotPreciseTimerTick();
    std::vector<short> block(8192);
    tx.PullTransmitAudio(block.data(), 8192);
    QVERIFY(tx.transmitting.load());
    QVERIFY(!tx.StartExchange(QStringLiteral("K1ABC W9XYZ EN37"), 1, false));
    QVERIFY(tx.RenderedSamples() == first);
    QVERIFY(tx.StartExchange(QStringLiteral("K1ABC W9XYZ EN37"), 1, true));
    const std::vector<float> second = tx.RenderedSamples();
    QVERIFY(second != first);
    // The position is 8192, beyond the 6000 samples of leading silence, so the comparison below
    // runs on samples of the waveform.
    const int position = tx.txIndex.load();
    tx.PullTransmitAudio(block.data(), 4096);
    for (int i = 0; i < 4096; ++i)
        QCOMPARE(block[size_t(i)], short(std::roundf(second[size_t(position + i)] * 32000.0f)));
    // Count, limit and state are those of the running exchange.
    QCOMPARE(tx.txCount, 1);
    QCOMPARE(tx.maxTransmissions, 4);
    QCOMPARE(int(tx.state), int(Transmitting));
    QCOMPARE(tx.currentMessage, QStringLiteral("K1ABC W9XYZ EN37"));
}

// One thread pulls blocks of 256 samples while this one forces 40 replacements. Each block must
// come entirely from one of the two renderings; a block that matches neither was put together from
// both.
void TstFt4Transceiver::forcedReplaceAgainstAudioThread()
{
    FakeClock clock;
    FT4_Transceiver tx;
    tx.audioEnabled = true;
    const QString texts[2] = {QStringLiteral("CQ K1ABC FN42"), QStringLiteral("K1ABC W9XYZ EN37")};
    std::vector<float> renderings[2];
    // Rendering the same text again gives the same buffer, so these copies serve as references for
    // the whole run. The order 1, 0 leaves texts[0] queued, and the first replacement, with
    // texts[1], is then a real change.
    for (int k : {1, 0}) {
        QVERIFY(tx.StartExchange(texts[k], 1, false));
        renderings[k] = tx.RenderedSamples();
    }
    tx.slotPreciseTimerTick();
    struct Block
    {
        int first;
        std::vector<short> samples;
    };
    std::vector<Block> blocks;
    std::atomic<bool> stop {false};
    std::atomic<int> pulled {0};
    std::atomic<int> replaced {0};
    std::thread audio([&] {
        // 300 blocks are 76800 samples, fewer than the 90000 of the slot, so the transmission
        // can't end during the test and the comparison below stays inside the renderings.
        while (!stop.load() && blocks.size() < 300) {
            // At most two blocks per replacement, so the message is not
            // played out before the replacements are done.
            if (pulled.load() >= 2 * (replaced.load() + 1) && replaced.load() < 40) {
                std::this_thread::yield();
                continue;
            }
            // Read before the pull, this is the position of the block's first sample. It holds
            // because only this thread pulls and a replacement leaves the position as it is.
            Block b {tx.txIndex.load(), std::vector<short>(256)};
            tx.PullTransmitAudio(b.samples.data(), 256);
            blocks.push_back(std::move(b));
            pulled.fetch_add(1);
        }
    });
    const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A forced replacement is meant for a running transmission, so the first pull has to have
    // happened. The deadline keeps a stalled audio thread from hanging the test.
    while (!tx.transmitting.load() && std::chrono::steady_clock::now() < started)
        std::this_thread::yield();
    QVERIFY(tx.transmitting.load());
    for (int n = 0; n < 40; ++n) {
        QVERIFY(tx.StartExchange(texts[(n + 1) % 2], 1, true));
        // Taken before replaced is raised, since that is what releases the audio thread for two
        // more blocks. Waiting for the count to change makes at least one block complete between
        // two replacements.
        const int before = pulled.load();
        replaced.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (pulled.load() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    stop = true;
    // The vector of blocks has no lock; it may be read here only because the audio thread has
    // ended.
    audio.join();
    int mixed = 0, told = 0;
    for (const Block &b : blocks) {
        if (b.first == 0)
            continue;
        bool matches[2] = {true, true};
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < 256 && matches[k]; ++i)
                matches[k] = b.samples[size_t(i)] == short(std::roundf(renderings[k][size_t(b.first + i)] * 32000.0f));
        }
        // In the leading silence both renderings agree, so such a block matches both and counts
        // for neither sum. told takes the blocks that match exactly one rendering, and it must be
        // above 0, or the absence of mixed blocks would have been checked on silence alone.
        mixed += !matches[0] && !matches[1];
        told += matches[0] != matches[1];
    }
    QCOMPARE(mixed, 0);
    QVERIFY(told > 0);
}

QTEST_GUILESS_MAIN(TstFt4Transceiver)
#include "tst_ft4transceiver.moc"

// The MFSK16 engine: the code tables, the transmitter's bit, symbol and tone
// sequence, the receiver's rates and decisions, the carrier estimator, and
// loopback through the receiver at four rates, clean and in noise.

#include "bench/mfsk_harness.h"
#include "platform/sintable.h"
#include "plugins/mfsk/mfskcarrier.h"
#include "plugins/mfsk/modem/mfskcodec.h"
#include "plugins/mfsk/modem/mfskmodem.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace mfskharness;

namespace {

// Switches the transmitter on at 11025 Hz, 1000 Hz, from its start state.
void startTx(CMfskModem &m, int startIdle, bool inverted = false)
{
    // Tests that call nextVaricodeBit() or nextSymbol() themselves bypass getTxSamples(), so the
    // parameters are applied and the transmitter is reset here by hand. The tests that go through
    // getTxSamples() make do with setParams().
    MfskModemParams p = params(11025, 1000, true);
    p.iStartIdleCharCount = startIdle;
    p.bInverted = inverted;
    m.setParams(p);
    m.applyPending();
    m.resetTransmitter();
}

// Bits the transmitter sends for its next n data bits.
QByteArray bits(CMfskModem &m, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char('0' + m.nextVaricodeBit()));
    return b;
}

QByteArray patternBits(int entry)
{
    // The low 12 bits hold the pattern and mfskPatternBits() gives its length. The padding matters
    // for the idle entry, whose value prints as a single "0" but is 13 bits long. For 'e' the
    // result is "1000".
    const uint16_t v = g_auMfskVaricode[entry];
    return QByteArray::number(v & 0xFFF, 2).rightJustified(mfskPatternBits(v), '0');
}

} // namespace

// QtTest runs a slot named with _data first and then its partner once per row. The class has no
// data members, so nothing passes from one test to the next.
class TstMfskModem : public QObject
{
    Q_OBJECT

private slots:
    void sineTable_data();
    void sineTable();
    void varicodeTable();
    void varicodeExamples_data();
    void varicodeExamples();
    void varicodeNeverDecodesEarly();
    void grayMap();
    void convEncoder();
    void idleUnitsSendNulEveryFifteenth();
    void firstIdleAfterCharacterIsNul();
    void endOfTextSendsNulThenIdleThenStops();
    void delayedBitsStartAtZero();
    void zeroDataSendsLowestTone_data();
    void zeroDataSendsLowestTone();
    void symbolLength();
    void toneFrequencies();
    void endingKinds_data();
    void endingKinds();
    void notTransmittingGivesNothing();
    void receiverRates();
    void viterbiStartMetrics();
    void viterbiDecodesCleanCode();
    void decodeBitNulAndDel();
    void squelchThresholdZeroDropsAll();
    void snapOnlyOnLargeBlocks();
    void estimator_data();
    void estimator();
    void loopback_data();
    void loopback();
    void fullScaleAtEveryRate_data();
    void fullScaleAtEveryRate();
    void inversionMismatchDecodesNothing();
    void afcPullsIn_data();
    void afcPullsIn();
};

void TstMfskModem::sineTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("16384") << 16384 << 32767;
    // The index is a 16-bit phase, so 16384 is a quarter turn and 49152 three quarters. The
    // negative peak is expected at -32766, not as the mirror image of 32767.
    QTest::newRow("49152") << 49152 << -32766;
}

void TstMfskModem::sineTable()
{
    QFETCH(int, index);
    QFETCH(int, value);
    QCOMPARE(int(g_iSinTable[index]), value);
}

void TstMfskModem::varicodeTable()
{
    std::set<uint16_t> distinct(std::begin(g_auMfskVaricode), std::end(g_auMfskVaricode));
    // 256 characters and the idle entry: a set drops duplicates, so two entries with the same
    // value would lower the count.
    QCOMPARE(int(distinct.size()), 257);
    for (int c = 0; c < 256; ++c) {
        const QByteArray b = patternBits(c);
        // The value without its last two bits is the index into the receiver's lookup, so it must
        // fit in 10 bits.
        QVERIFY2(g_auMfskVaricode[c] >> 2 < 1024, qPrintable(QString::number(c)));
        // Each character starts with 1, ends in 00 and has no 00 before its trailing zeros. Two
        // zeros followed by a 1 therefore mark a character boundary and can't occur inside a
        // pattern: 't' is 1100, which strips to 11.
        QVERIFY2(b.startsWith('1') && b.endsWith("00"), qPrintable(QString::number(c)));
        QByteArray body = b;
        while (body.endsWith('0'))
            body.chop(1);
        QVERIFY2(!body.contains("00"), qPrintable(QString::number(c)));
        // The reverse lookup leaves out the final 00 that all characters share. For 'e', 1000 is
        // 8, and 8 >> 2 gives index 2, which must hold 101.
        QCOMPARE(CMfskModem::varicodeIndex()[g_auMfskVaricode[c] >> 2], c);
    }
    QCOMPARE(patternBits(kMfskIdleEntry), QByteArray(13, '0'));
}

void TstMfskModem::varicodeExamples_data()
{
    QTest::addColumn<int>("c");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("space") << 32 << QByteArray("100");
    QTest::newRow("e") << 101 << QByteArray("1000");
    QTest::newRow("t") << 116 << QByteArray("1100");
    QTest::newRow("CR") << 13 << QByteArray("10101100");
    // 0x554 is 10101010100 and 0x75C is 11101011100, both 11 bits long.
    QTest::newRow("200") << 200 << QByteArray::number(0x554, 2);
    QTest::newRow("NUL") << 0 << QByteArray::number(0x75C, 2);
}

void TstMfskModem::varicodeExamples()
{
    QFETCH(int, c);
    QFETCH(QByteArray, sent);
    QCOMPARE(patternBits(c), sent);
}

// Fed bit by bit after a character boundary (where the register already
// holds the pattern's leading 1), every pattern is delivered only at the
// first bit of the next one, and as itself.
void TstMfskModem::varicodeNeverDecodesEarly()
{
    // Starts at 1 because NUL is taken by the decoder and never delivered; decodeBitNulAndDel()
    // covers it.
    for (int c = 1; c < 256; ++c) {
        SLoopHost host;
        CMfskModem m(&host);
        // A fresh modem stands as if just after a boundary, so the leading 1 is left out. For 'e'
        // only 000 goes in, and nothing may come out yet.
        for (const char b : patternBits(c).mid(1))
            m.decodeBit(b - '0', 0);
        QVERIFY2(host.received.isEmpty(), qPrintable(QString::number(c)));
        m.decodeBit(1, 0);
        // The 1 that starts the next pattern completes 001 and releases the character. DEL (127)
        // is the exception to "as itself": it comes out as CR.
        QCOMPARE(host.received, QByteArray(1, char(c == 127 ? 13 : c)));
    }
}

void TstMfskModem::grayMap()
{
    // The tone t for symbol s is the one with t ^ (t >> 1) == s. For s = 4 the tone is 7, since 7
    // ^ 3 = 4. Neighbouring tones thus carry symbols that differ in one bit, and mistaking a tone
    // for its neighbour spoils a single coded bit. Inversion mirrors the tones, so symbol 0 goes
    // from tone 0 to tone 15.
    const int expected[16] = {0, 1, 3, 2, 7, 6, 4, 5, 15, 14, 12, 13, 8, 9, 11, 10};
    for (int s = 0; s < 16; ++s) {
        QCOMPARE(mfskGrayTone(s), expected[s]);
        QCOMPARE(mfskGrayTone(s, true), 15 - expected[s]);
        QCOMPARE(mfskGrayTone(s) ^ (mfskGrayTone(s) >> 1), s);
    }
}

void TstMfskModem::convEncoder()
{
    int state = 0;
    // The data bit is shifted into the low end of the state. The result holds the parity under
    // mask 0x6D in bit 1 and the parity under 0x4F in bit 0.
    QCOMPARE(MfskConvEncode(state, 0), 0);
    QCOMPARE(state, 0);
    QCOMPARE(MfskConvEncode(state, 1), 3); // 0x6D and 0x4F both hold bit 0
    QCOMPARE(state, 1);
    QCOMPARE(MfskConvEncode(state, 0), 1); // state 2: bit 1 is in 0x4F only
    // The state is seven bits wide: shifting a 1 into 0x7F must give 0x7F again, not 0xFF. Both
    // masks have five bits set, so both parities are 1 and the expected value is 3.
    state = 0x7F;
    QCOMPARE(MfskConvEncode(state, 1), (__builtin_parity(0x6D) << 1) | __builtin_parity(0x4F));
    QCOMPARE(state, 0x7F);
}

void TstMfskModem::idleUnitsSendNulEveryFifteenth()
{
    SLoopHost host;
    // Keeps the transmitter on idle filler instead of going into the end-of-text sequence.
    host.sendEnd = false;
    CMfskModem m(&host);
    startTx(m, 0);
    // The count starts at 1, not 0, which puts the first NUL at the fifteenth unit, after 14 idle
    // ones.
    QCOMPARE(m.idleCounter(), 1);
    const QByteArray nul = patternBits(0);
    // One cycle is 14 x 13 zeros and the 11 bits of NUL, 193 bits in all. Two cycles show that the
    // counter wraps to the same place.
    const QByteArray cycle = QByteArray(14 * 13, '0') + nul;
    QCOMPARE(bits(m, 2 * cycle.size()), cycle + cycle);
}

void TstMfskModem::firstIdleAfterCharacterIsNul()
{
    SLoopHost host;
    host.sendEnd = false;
    host.text = "e";
    CMfskModem m(&host);
    startTx(m, 0);
    // The receiver delivers a character only at the first 1 after it. The NUL pattern begins with
    // that 1, while idle units are all zeros and would leave the 'e' waiting.
    QCOMPARE(bits(m, 4 + 11 + 13), QByteArray("1000") + patternBits(0) + QByteArray(13, '0'));
    // Only characters from the host are reported; the NUL filler is not.
    QCOMPARE(host.txReports, QList<int> {'e'});
}

// Command 1: the NUL pattern right after the last character, then at least
// eight idle units (more when the start count says so), then transmit off.
void TstMfskModem::endOfTextSendsNulThenIdleThenStops()
{
    // One start count on each side of the minimum of eight: 4 gives eight closing idle units, 12
    // gives twelve.
    for (const int startIdle : {4, 12}) {
        SLoopHost host;
        host.text = "t";
        CMfskModem m(&host);
        startTx(m, startIdle);
        const int idle = std::max(8, startIdle);
        const QByteArray lead(startIdle * 13, '0');
        // For a start count of 4 this is 52 + 4 + 11 + 104 = 171 bits.
        const QByteArray expected = lead + "1100" + patternBits(0) + QByteArray(idle * 13, '0');
        QCOMPARE(bits(m, expected.size()), expected);
        // The stop does not come with the last counted idle bit. It falls within the next 13 bits,
        // which are still zeros.
        QVERIFY(!host.stopped);
        QCOMPARE(bits(m, 13), QByteArray(13, '0'));
        QVERIFY(host.stopped);
    }
}

void TstMfskModem::delayedBitsStartAtZero()
{
    SLoopHost host;
    // Enough text to keep data bits flowing through all 40 symbols, so that the lagging bits get
    // ones to show.
    host.text = QByteArray(40, 'W');
    CMfskModem m(&host);
    startTx(m, 0);
    // Bits 2, 1 and 0 lag 10, 20 and 30 symbols: each is 0 until its
    // first coded bit comes out of the ring.
    int seen = 0;
    for (int i = 0; i < 40; ++i) {
        const int s = m.nextSymbol();
        if (i < 10)
            QCOMPARE(s & 7, 0);
        else if (i < 20)
            QCOMPARE(s & 3, 0);
        else if (i < 30)
            QCOMPARE(s & 1, 0);
        seen |= s;
    }
    // Each of the four bits was 1 at some time, so the zeros checked above come from the delay and
    // not from a bit that is stuck.
    QCOMPARE(seen, 15);
}

void TstMfskModem::zeroDataSendsLowestTone_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("tone");
    QTest::newRow("upright") << false << 0;
    QTest::newRow("inverted") << true << 15;
}

void TstMfskModem::zeroDataSendsLowestTone()
{
    QFETCH(bool, inverted);
    QFETCH(int, tone);
    SLoopHost host;
    CMfskModem m(&host);
    // The high start count matters: ordinary idle would slip in a NUL, with ones in it, at the
    // fifteenth unit. The loop below takes 81920 samples, about 116 symbols or 232 data bits,
    // which reaches the eighteenth unit.
    startTx(m, 1000, inverted); // idle filler only: all-zero data
    std::vector<short> buf(4096);
    for (int k = 0; k < 20; ++k) {
        QCOMPARE(m.getTxSamples(buf.data(), 4096), 4096);
        QCOMPARE(m.currentTone(), tone);
    }
}

void TstMfskModem::symbolLength()
{
    SLoopHost host;
    CMfskModem m(&host);
    m.setParams(params(11025, 1000, true));
    short s = 0;
    std::map<int, int> lengths;
    int64_t last = 0;
    int run = 0;
    int total = 0;
    // Samples are taken one at a time so that a change of symbolsSent() can be pinned to the exact
    // sample. 705000 samples make about 999 symbols.
    for (int i = 0; i < 705 * 1000; ++i) {
        QCOMPARE(m.getTxSamples(&s, 1), 1);
        if (m.symbolsSent() != last) {
            // At a change, run holds the length of the symbol numbered last. The stretch before
            // the first change and the first symbol are left out.
            if (last > 1) { // whole symbols only
                ++lengths[run];
                total += run;
            }
            last = m.symbolsSent();
            run = 0;
        }
        ++run;
    }
    // 11025 / 15.625 is 705.6, so symbols must alternate between 705 and 706 samples, about two of
    // the first to three of the second. These two checks come before lengths[705] is read, because
    // operator[] on a map inserts a missing key with 0.
    QCOMPARE(int(lengths.size()), 2);
    QVERIFY(lengths.count(705) && lengths.count(706));
    const double mean = double(total) / double(lengths[705] + lengths[706]);
    QVERIFY2(std::fabs(mean - 705.6) < 0.05, qPrintable(QString::number(mean)));
}

void TstMfskModem::toneFrequencies()
{
    for (const double rate : {8000.0, 11025.0, 44100.0, 48000.0}) {
        CMfskModem m;
        m.setParams(params(rate, 1234.5, true));
        m.applyPending();
        for (int k = 0; k < 16; ++k) {
            // 16-bit phase steps: within one step of the exact tone.
            const double f = m.toneStep(k) * rate / 65536.0;
            // The carrier lies midway between tones 7 and 8, so tone 0 is 7.5 x 15.625 = 117.1875
            // Hz below it.
            const double exact = 1234.5 + (k - 7.5) * 15.625;
            // The step is cut off, never rounded up, so a tone may be low but not high. At 8000 Hz
            // tone 0 is 1117.3125 Hz, or 9153.02 steps; step 9153 gives 1117.31 Hz.
            QVERIFY2(f <= exact && exact - f < rate / 65536.0, qPrintable(QString::number(f)));
        }
    }
}

void TstMfskModem::endingKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("result");
    // The last call tells a pause from an end by its return value: 1 for paused, 0 for finished.
    QTest::newRow("2: stop after idle, then paused") << int(MfskUnitStopAfterIdle) << 1;
    QTest::newRow("3: end after idle, then finished") << int(MfskUnitEnd) << 0;
    QTest::newRow("4: as 3") << int(MfskUnitEndRemembered) << 0;
}

// Kinds 2 to 4 send 2 s of idle and then end the output; afterwards the
// transmitter gives silence for whole buffers while still switched on.
void TstMfskModem::endingKinds()
{
    QFETCH(int, kind);
    QFETCH(int, result);
    SLoopHost host;
    host.text = "A";
    host.kind = kind;
    CMfskModem m(&host);
    MfskModemParams p = params(8000, 1000, true);
    // No start idle, so the calls counted below measure the closing 2 s alone.
    p.iStartIdleCharCount = 0;
    m.setParams(p);
    std::vector<short> buf(1000);
    int got = 1000;
    int calls = 0;
    // Full buffers mean the output is still running. The limit of 100 calls keeps a transmitter
    // that never ends from hanging the test.
    while (got == 1000 && calls < 100) {
        got = m.getTxSamples(buf.data(), 1000);
        ++calls;
    }
    QCOMPARE(got, result);
    // 2 s at 8000 Hz is 16000 samples, or 16 buffers. One call more is allowed because the end may
    // fall in the buffer after.
    QVERIFY(calls >= 16 && calls <= 17);
    QVERIFY(host.txReports.isEmpty()); // the unit's character is not sent
    // Filled with 7 so that a call which returns 1000 without writing the buffer fails the silence
    // check.
    std::fill(buf.begin(), buf.end(), short(7));
    QCOMPARE(m.getTxSamples(buf.data(), 1000), 1000);
    QVERIFY(std::all_of(buf.begin(), buf.end(), [](short v) { return v == 0; }));
}

void TstMfskModem::notTransmittingGivesNothing()
{
    CMfskModem m;
    m.setParams(params(11025, 1000, false));
    std::vector<short> buf(100, short(5));
    // Zero samples, and the caller's buffer is left as it was: the 5 is still there.
    QCOMPARE(m.getTxSamples(buf.data(), 100), 0);
    QCOMPARE(buf[0], short(5));
}

void TstMfskModem::receiverRates()
{
    CMfskModem m;
    m.setParams(params(11025, 1000, false));
    m.applyPending();
    QCOMPARE(m.decimatorLength(), 22);
    QCOMPARE(m.decimationStep(), 2972);
    // 1000 Hz as a 16-bit phase step is 1000 x 65536 / 11025 = 5944.3, cut to 5944. The decimation
    // step of 2972 wraps its phase every 65536 / 2972 = 22.05 samples, in line with the length of
    // 22.
    QCOMPARE(m.mixerStep(), 5944);
    QVERIFY(std::fabs(m.afcL() - 1857.6) < 0.05);
    QVERIFY(std::fabs(m.afcM() - 928.8) < 0.05);
}

void TstMfskModem::viterbiStartMetrics()
{
    const uint32_t expected[64] = {270, 180, 270, 270, 180, 90,  270, 270, 90,  180, 90,  180, 90,  180, 270, 270,
                                   180, 90,  270, 270, 90,  180, 270, 180, 90,  180, 270, 270, 90,  180, 270, 360,
                                   270, 180, 90,  180, 180, 270, 180, 180, 270, 180, 270, 180, 270, 180, 180, 180,
                                   180, 270, 180, 180, 270, 360, 180, 180, 270, 180, 180, 180, 270, 180, 90,  0};
    MfskViterbiStates v;
    // Metrics and paths are filled with values the reset must not leave behind, so an entry it
    // misses shows up.
    std::fill(std::begin(v.auMetric), std::end(v.auMetric), 7u);
    std::fill(std::begin(v.auPath), std::end(v.auPath), 0u);
    MfskViterbiReset(v);
    for (int s = 0; s < 64; ++s) {
        QCOMPARE(v.auMetric[s], expected[s]);
        QCOMPARE(v.auPath[s], 0xFFFFFFFFu);
    }
    // The first step starts from state 63, the only one at 0: a clean
    // all-zero pair costs nothing more there.
    QCOMPARE(MfskViterbiStep(v, 0, 0) >> 1, 0);
}

// Hard-decision code words through the decoder: every data bit comes back
// 31 steps later.
void TstMfskModem::viterbiDecodesCleanCode()
{
    // A fixed seed gives the same data on each run.
    std::mt19937 rng(7);
    std::vector<int> data(400);
    for (int &b : data)
        b = int(rng() & 1);
    MfskViterbiStates v;
    MfskViterbiReset(v);
    int state = 0;
    std::vector<int> decided;
    for (const int b : data) {
        const int e = MfskConvEncode(state, b);
        // The two coded bits go in separately, the high one first, as 0 or 65536: e = 1 gives 0
        // and 65536. Bit 0 of the result is the decided data bit, and the cost sits above it.
        const int r = MfskViterbiStep(v, (e >> 1) * 65536, (e & 1) * 65536);
        decided.push_back(r & 1);
    }
    // decided[31] belongs to data[0]; the first 31 decisions come before any data and are skipped.
    // Nothing is fed in after the end, so the last 31 data bits are not checked.
    for (size_t i = 31; i < data.size(); ++i)
        QCOMPARE(decided[i], data[i - 31]);
}

void TstMfskModem::decodeBitNulAndDel()
{
    SLoopHost host;
    CMfskModem m(&host);
    auto feed = [&m](const QByteArray &b) {
        for (const char c : b)
            m.decodeBit(c - '0', 0);
    };
    // NUL right after a boundary, then a 0: the register resets, nothing shown.
    feed(patternBits(0).mid(1) + "0");
    QVERIFY(host.received.isEmpty());
    // The reset also cleared the leading 1, so 'e' goes in with its whole pattern. The closing 1
    // delivers it and already begins the next pattern, which is why the next feed drops its first
    // bit again.
    feed(patternBits('e') + "1");
    QCOMPARE(host.received, QByteArray("e"));
    // NUL followed at once by a character: a 0, never shown.
    feed(patternBits(0).mid(1) + patternBits('t') + "1");
    QCOMPARE(host.received, QByteArray("et"));
    feed(patternBits(127).mid(1) + "1");
    QCOMPARE(host.received, QByteArray("et\r"));
}

void TstMfskModem::squelchThresholdZeroDropsAll()
{
    for (const int threshold : {0, 31}) {
        SLoopHost host;
        CMfskModem m(&host);
        MfskModemParams p = params(11025, 1000, false);
        p.bUseSquelch = true;
        p.iSqThresh = threshold;
        m.setParams(p);
        m.applyPending();
        // With a level of 0, threshold 31 opens the squelch and threshold 0 does not: a level
        // equal to the threshold keeps it shut.
        QCOMPARE(m.squelchOpen(), threshold == 31); // level 0 after a reset
        for (const char c : patternBits('e').mid(1) + "1")
            m.decodeBit(c - '0', 0);
        QCOMPARE(host.received, threshold == 31 ? QByteArray("e") : QByteArray());
    }
}

void TstMfskModem::snapOnlyOnLargeBlocks()
{
    // A steady tone 60 Hz below the receive frequency.
    const double rate = 11025.0;
    std::vector<short> tone(40000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = short(8000.0 * std::sin(2.0 * M_PI * 940.0 * double(i) / rate));
    SLoopHost host;
    CMfskModem m(&host);
    MfskModemParams p = params(rate, 1000, false);
    p.bUseSnap = true;
    m.setParams(p);
    for (int k = 0; k < 2; ++k)
        m.processRxSamples(tone.data(), 16384);
    // Two blocks of 16384 give no snap although they add up to 32768, so each block is judged by
    // its own length.
    QCOMPARE(host.snaps, 0);
    m.processRxSamples(tone.data(), 40000);
    QCOMPARE(host.snaps, 1);
    // Idle data sends the lowest tone, so a steady tone is taken as tone 0 and the receiver tunes
    // 117.1875 Hz above it, to about 1057.19 Hz. The tolerance is one spectrum bin, 0.67 Hz.
    QVERIFY(std::fabs(host.lastRx - (940.0 + 117.1875)) < rate / 16384 + 0.01);
}

void TstMfskModem::estimator_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("toneHz"); // 0: white noise only
    QTest::addColumn<double>("f0");
    QTest::addColumn<double>("expected");
    const double rate = 11025.0;
    const double bin = rate / 16384;
    // Fewer samples than the 16384 of one transform: the estimate stays at f0.
    QTest::newRow("short block") << 16000 << 900.0 << 1000.0 << 1000.0;
    // The peak is found to a whole bin. 900 Hz is 1337.47 bins, so bin 1337 at 899.68 Hz is taken
    // and the answer is 1016.87 Hz.
    QTest::newRow("tone 100 Hz below") << 32768 << 900.0 << 1000.0 << std::round(900.0 / bin) * bin + 117.1875;
    // With no peak to find in white noise, f0 comes back unchanged.
    QTest::newRow("flat") << 32768 << 0.0 << 1000.0 << 1000.0;
    // f0 is smaller than the 234.375 Hz between the outer tones, so a band reaching that far below
    // it would start under 0 Hz. The tone at 20 Hz must still be found.
    QTest::newRow("f0 below bandwidth") << 32768 << 20.0 << 150.0 << std::round(20.0 / bin) * bin + 117.1875;
}

void TstMfskModem::estimator()
{
    QFETCH(int, count);
    QFETCH(double, toneHz);
    QFETCH(double, f0);
    QFETCH(double, expected);
    const double rate = 11025.0;
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 500.0);
    std::vector<short> s(static_cast<size_t>(count));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = short(noise(rng) + (toneHz > 0 ? 4000.0 * std::sin(2.0 * M_PI * toneHz * double(i) / rate) : 0.0));
    // All expected values are positive, so an estimator that never writes its result fails.
    double e = -1.0;
    MFSK_EstimateCarrierFrequency(s.data(), count, 16384, rate, 234.375, 15.625, 8.0, f0, &e);
    QVERIFY2(std::fabs(e - expected) < 1e-6, qPrintable(QString::number(e, 'f', 4)));
    // Checks the same answer without the bin rounding: 900 + 117.19 is 1000 + 17.19. The count
    // leaves out the short block, which also has a 900 Hz tone.
    if (toneHz == 900.0 && count > 16384)
        QVERIFY(std::fabs(e - (f0 + 17.19)) <= rate / 16384 + 0.01);
}

void TstMfskModem::loopback_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("snr");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<bool>("afc");
    QTest::addColumn<double>("offset");
    for (const double rate : {8000.0, 11025.0, 44100.0, 48000.0}) {
        const QByteArray r = QByteArray::number(int(rate));
        // At 200 dB the noise is far below one step of a 16-bit sample, so this row is in effect
        // noise-free.
        QTest::newRow((r + " clean").constData()) << rate << 200.0 << false << true << 0.0;
        QTest::newRow((r + " -6 dB").constData()) << rate << -6.0 << false << true << 0.0;
    }
    QTest::newRow("11025 inverted both ends") << 11025.0 << 200.0 << true << true << 0.0;
    QTest::newRow("48000 inverted -6 dB") << 48000.0 << -6.0 << true << true << 0.0;
}

void TstMfskModem::loopback()
{
    QFETCH(double, rate);
    QFETCH(double, snr);
    QFETCH(bool, inverted);
    QFETCH(bool, afc);
    QFETCH(double, offset);
    // Both ends get the same inversion flag; inversionMismatchDecodesNothing() covers the case
    // where they differ.
    const SLoopResult r = loop(rate, snr, inverted, inverted, offset, afc);
    QVERIFY(r.stopped);
    // contains() rather than equality, so stray characters around the text do no harm, but one
    // wrong character inside it fails.
    QVERIFY2(r.received.contains(loopText()), r.received.constData());
}

void TstMfskModem::fullScaleAtEveryRate_data()
{
    QTest::addColumn<double>("rate");
    for (const double rate : {8000.0, 11025.0, 12000.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 96000.0})
        QTest::newRow(QByteArray::number(int(rate)).constData()) << rate;
}

// A signal near full scale (fldigi's own level, for one) must not wrap the
// tone correlators' sums at any receive rate.
void TstMfskModem::fullScaleAtEveryRate()
{
    QFETCH(double, rate);
    const QByteArray text = loopText().left(60);
    // The last argument is the signal level, 32000 of the 32767 a sample can hold.
    const SLoopResult r = loop(rate, 200.0, false, false, 0.0, true, text, 99, 32000.0);
    QVERIFY2(r.received.contains(text), r.received.constData());
}

void TstMfskModem::inversionMismatchDecodesNothing()
{
    const SLoopResult r = loop(11025.0, 200.0, true, false);
    // The receiver may still print characters here. What must not appear is even the first 20 of
    // the text.
    QVERIFY(!r.received.contains(loopText().left(20)));
}

void TstMfskModem::afcPullsIn_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("offset");
    // 3 Hz is less than half the 15.625 Hz tone spacing, so the nearest tone is still the right
    // one at the start.
    QTest::newRow("11025 +3 Hz") << 11025.0 << 3.0;
    QTest::newRow("48000 -3 Hz") << 48000.0 << -3.0;
}

void TstMfskModem::afcPullsIn()
{
    QFETCH(double, rate);
    QFETCH(double, offset);
    const SLoopResult r = loop(rate, 200.0, false, false, offset);
    // The tones themselves sit up to one 16-bit phase step below nominal.
    const double tx = 1000.0 + offset - rate / 65536.0 / 2;
    // The targets are about 1002.92 and 996.63 Hz. A receiver that stayed at 1000 Hz would miss
    // both by more than the 1 Hz allowed.
    QVERIFY2(std::fabs(r.rxAtStop - tx) < 1.0, qPrintable(QString::number(r.rxAtStop)));
    // Only the last 100 characters must be right; those received while the frequency is still
    // being pulled in may be garbled.
    QVERIFY(r.received.contains(loopText().right(100)));
}

// No widgets are used here, so a QCoreApplication is enough. The moc include has to stay below the
// class, because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TstMfskModem)
#include "tst_mfskmodem.moc"

// Multi-tone FSK modem: set-up constants, tables, range checks, the
// settings hand-over, the end of a transmission, squelch, reports and AFC.

#include "bench/mtfsk_loop/loopback.h"
#include "plugins/fsk/mtfskmodem.h"

#include "tests/common/messagerecorder.h"

#include <QtTest>

#include <QLoggingCategory>

#include <atomic>
#include <bitset>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {
// The profile is taken by value, so clearing the mode name changes only this copy and never the
// caller's profile.
MtFskProfile quiet(MtFskProfile p)
{
    p.stModeName.clear(); // no "<mode>.set" file in these tests
    return p;
}

// The modem gets a bare pointer and the host stays owned by the test. Tests that pass a host
// declare it before the modem, so it is destroyed after the modem.
std::unique_ptr<CMtFskModem> makeModem(const MtFskProfile &p, CMtFskHost *host = nullptr)
{
    return std::make_unique<CMtFskModem>(quiet(p), host);
}

// Builds an expected code word from a rule on the bit position: bit k is set where pred(k) holds,
// with bit 0 as the lowest. The predicate is a plain function pointer, so only lambdas without
// captures fit.
uint64_t bitsWhere(int w, bool (*pred)(int))
{
    uint64_t v = 0;
    for (int k = 0; k < w; ++k) {
        if (pred(k))
            v |= uint64_t(1) << k;
    }
    return v;
}

// Host that feeds m_text to the transmitter one character per call and records what the modem
// hands back, so a test can compare text, commands and call counts afterwards. It has no locking:
// read it only from the thread that runs the modem, or after that thread has been joined.
class CountingHost : public CMtFskHost
{
public:
    bool getTxData(int &iData) override
    {
        if (m_iPos >= m_text.size())
            return false;
        // Going through quint8 keeps bytes above 127 positive; a signed char would hand the modem
        // a negative code.
        iData = quint8(m_text.at(m_iPos++));
        return true;
    }
    // Keeps each character as one byte, zeros included, so the sizes of m_rx count characters and
    // not just printable text.
    void dataReceived(int iChar) override { m_rx.append(char(iChar)); }
    void forwardCommand(int iCode, int64_t a, int64_t b) override { m_commands.push_back({iCode, a, b}); }
    void transmissionFinished() override { ++m_iFinished; }
    void stopAutoCQ() override { ++m_iStop; }
    int m_iStop = 0;
    struct Cmd
    {
        int code;
        int64_t a, b;
    };
    QByteArray m_text;
    // Stops at the text length once getTxData() has returned false, which lets a test check that
    // the whole text was fetched. Setting it back to 0 offers the same text again.
    int m_iPos = 0;
    QByteArray m_rx;
    std::vector<Cmd> m_commands;
    int m_iFinished = 0;
};
} // namespace

// Each slot builds its own modem, so no settings or filter state carry over between tests. The
// first slots pin derived constants and tables, the middle ones the setters and the moment their
// values take effect, and the last ones run whole signals through the transmitter and receiver.
class TstMtFskModem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oliviaDefaults();
    void contestiaDefaults();
    void rttymDefaults();
    void codeWords_data();
    void codeWords();
    void scrambleVectors_data();
    void scrambleVectors();
    void shapeTable();
    void sineTable();
    void cellRing();
    void rangeChecks_data();
    void rangeChecks();
    void settingsReplaceChecked();
    void handOverOnlyInProcessingThread();
    void txOffWhenNotTransmitting();
    void transmissionLengthAndEnd_data();
    void transmissionLengthAndEnd();
    void narrowSpacingKeepsTonesApart();
    void squelchHoldsNoise();
    void squelchOffPassesNoise();
    void reportsOnCleanSignal();
    void afcMovesRxStart();
    void detectorStopsAutoCq();
    void carrierEstimateLogLine();
    void bandwidthChangeDuringReception();
};

void TstMtFskModem::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
}

// Pins the numbers derived from 32 tones in 1000 Hz at 11025 samples per second. They are
// available straight after construction, without a call to setupModem().
void TstMtFskModem::oliviaDefaults()
{
    auto m = makeModem(oliviaProfile());
    const MtFskSettings s = m->settings();
    QCOMPARE(s.tones(), 32);
    QCOMPARE(s.bits(), 5);
    QCOMPARE(s.iBandwidth, 1000);
    QCOMPARE(s.spacing(), 31.25);
    // The span runs from first to last tone, so it has 31 gaps and not 32: 31 * 31.25 = 968.75.
    // Half of it above the 500 Hz start gives the centre, 984.375.
    QCOMPARE(s.span(), 968.75);
    QCOMPARE(s.fRxStart, 500.0f);
    QCOMPARE(s.iTxStart, 500);
    QCOMPARE(s.dRxCentre, 984.375);
    QCOMPARE(s.dTxCentre, 984.375);
    QCOMPARE(s.iMargin, 2);
    QCOMPARE(s.fThreshold, 0.35f);
    QVERIFY(s.bSquelch);
    // A tone step is frequency * 65536 / rate, truncated: 500 * 65536 / 11025 = 2972.15. Tone 1 is
    // taken at 531 Hz, giving 3156; the exact 531.25 Hz would give 3157.
    QCOMPARE(m->txToneStep(0), 2972);
    QCOMPARE(m->txToneStep(1), 3156);
    QCOMPARE(m->txToneStep(2), 3340);
    QCOMPARE(m->txToneStep(31), 8726); // 1468 Hz: whole-hertz tone offsets
    // Both lengths are in units of 10 ns: a symbol lasts 1 / 31.25 s = 32 ms and a sample 1 /
    // 11025 s, cut to 9070. Their ratio is about 352.8 samples per symbol.
    QCOMPARE(m->symbolLength(), 3200000);
    QCOMPARE(m->sampleLength(), 9070);
    // In the same scale of 65536 per sample rate, the two steps are 1000 Hz and 1015.625 Hz, half
    // a tone spacing apart.
    QCOMPARE(m->rxStep1(), 5944);
    QCOMPARE(m->rxStep2(), 6037);
    // Twice the bandwidth in that scale: 2000 * 65536 / 11025 = 11888.6, truncated.
    QCOMPARE(m->decimatorStep(), 11888);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(m->rxFilter(i).count(), 16);
        // A symmetric filter that shares its middle tap: 16 stored taps make 2 * 16 - 1 = 31.
        QCOMPARE(m->rxFilter(i).length(), 31);
        QCOMPARE(m->rxFilter(i).taps()[0], int(2.0 * (0.7 * 1000.0 / 11025.0) * 32767.0));
    }
    QVERIFY(std::fabs(m->filterCutoff() - 0.0635) < 1e-4);
}

// Here the centre is the fixed value and the start is derived: 1000 - 968.75 / 2 = 515.625. The
// receiver keeps the fraction, while the transmit start is an integer and drops to 515.
void TstMtFskModem::contestiaDefaults()
{
    auto m = makeModem(contestiaProfile());
    const MtFskSettings s = m->settings();
    QCOMPARE(s.dRxCentre, 1000.0);
    QCOMPARE(s.dTxCentre, 1000.0);
    QCOMPARE(s.iTxStart, 515);
    QCOMPARE(s.fRxStart, 515.625f);
    QCOMPARE(s.fThreshold, 0.27f);
    // The receive start follows the centre on every change.
    m->setTonesIndex(2);
    QCOMPARE(m->settings().fRxStart, float(1000.0 - 7 * 125.0 / 2));
}

// This profile keeps the start at 500 Hz and derives the centre: 500 + 7 * 31.25 / 2 = 609.375.
void TstMtFskModem::rttymDefaults()
{
    auto m = makeModem(rttymProfile());
    const MtFskSettings s = m->settings();
    QCOMPARE(s.tones(), 8);
    QCOMPARE(s.iBandwidth, 250);
    QCOMPARE(s.spacing(), 31.25);
    QCOMPARE(s.dRxCentre, 609.375);
    QCOMPARE(s.fRxStart, 500.0f);
    QCOMPARE(m->profile().fDetectorThresholdDb, 8.0f);
}

// Rows give spot values for each word length, 64, 32 and 16 bits. Codes from W upwards select the
// complemented words, as in 65 = 64 + 1, which is word 1 inverted.
void TstMtFskModem::codeWords_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint64>("word");
    const int w64 = 64;
    QTest::newRow("olivia 0") << 0 << 0 << quint64(0);
    QTest::newRow("olivia 1") << 0 << 1 << quint64(bitsWhere(w64, [](int k) { return k % 2 == 0; }));
    QTest::newRow("olivia 2") << 0 << 2 << quint64(bitsWhere(w64, [](int k) { return k % 4 < 2; }));
    QTest::newRow("olivia 3") << 0 << 3 << quint64(bitsWhere(w64, [](int k) { return k % 4 == 1 || k % 4 == 2; }));
    QTest::newRow("olivia 32") << 0 << 32 << quint64(0xFFFFFFFFull);
    QTest::newRow("olivia 64") << 0 << 64 << quint64(~0ull);
    QTest::newRow("olivia 65") << 0 << 65 << quint64(bitsWhere(w64, [](int k) { return k % 2 == 1; }));
    QTest::newRow("contestia 16") << 1 << 16 << quint64(0xFFFFull);
    QTest::newRow("contestia 32") << 1 << 32 << quint64(0xFFFFFFFFull);
    QTest::newRow("contestia 33") << 1 << 33 << quint64(0xAAAAAAAAull);
    QTest::newRow("rttym 0") << 2 << 0 << quint64(0x0000);
    QTest::newRow("rttym 1") << 2 << 1 << quint64(0x5555);
    QTest::newRow("rttym 2") << 2 << 2 << quint64(0x3333);
    QTest::newRow("rttym 3") << 2 << 3 << quint64(0x6666);
    QTest::newRow("rttym 8") << 2 << 8 << quint64(0x00FF);
    QTest::newRow("rttym 15") << 2 << 15 << quint64(0x6996);
    QTest::newRow("rttym 16") << 2 << 16 << quint64(0xFFFF);
    QTest::newRow("rttym 17") << 2 << 17 << quint64(0xAAAA);
    QTest::newRow("rttym 31") << 2 << 31 << quint64(0x9669);
}

// Checks the listed word first, then all 2W words of the profile against a formula that doesn't
// depend on the modem's own way of building them. For c = 3 the bits k = 0..3 come out as 0, 1, 1,
// 0, the 6 repeated in 0x6666.
void TstMtFskModem::codeWords()
{
    QFETCH(int, profile);
    QFETCH(int, code);
    QFETCH(quint64, word);
    const MtFskProfile p = profile == 0 ? oliviaProfile() : profile == 1 ? contestiaProfile() : rttymProfile();
    auto m = makeModem(p);
    QCOMPARE(quint64(m->codeWord(code)), word);
    // Closed form: bit k of word c (c < W) is set when popcount(c & ~k) is
    // odd; word c + W is its complement.
    const int w = p.iCodeLength;
    // Shifting a 64-bit value by 64 is undefined, so the full-width mask needs its own case.
    const uint64_t mask = w == 64 ? ~0ull : (1ull << w) - 1;
    for (int c = 0; c < w; ++c) {
        uint64_t expect = 0;
        for (int k = 0; k < w; ++k) {
            if (std::bitset<64>(uint64_t(c) & ~uint64_t(k)).count() % 2)
                expect |= 1ull << k;
        }
        QCOMPARE(m->codeWord(c), expect);
        QCOMPARE(m->codeWord(c + w), ~expect & mask);
    }
}

// The vector for a position is the base word rotated right by 13 bits per position for Olivia and
// 5 for Contestia, modulo the word length. Position 5 of Olivia gives 65 % 64 = 1, and position 7
// of Contestia 35 % 32 = 3.
void TstMtFskModem::scrambleVectors_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("position");
    QTest::addColumn<quint64>("vector");
    const quint64 olivia = 0xE257E6D0291574ECull;
    auto rot64 = [](quint64 v, int n) {
        n %= 64;
        // A rotation by 0 would shift left by the full 64 bits, which is undefined, hence the
        // separate case.
        return n ? (v >> n) | (v << (64 - n)) : v;
    };
    const quint64 cont = 0xEDB88320ull;
    auto rot32 = [](quint64 v, int n) {
        n %= 32;
        // The 32-bit word sits in a 64-bit variable, so bits pushed out on the left must be masked
        // off.
        return n ? ((v >> n) | (v << (32 - n))) & 0xFFFFFFFFull : v;
    };
    QTest::newRow("olivia 0") << 0 << 0 << olivia;
    QTest::newRow("olivia 1") << 0 << 1 << rot64(olivia, 13);
    QTest::newRow("olivia 5 wraps to 1") << 0 << 5 << rot64(olivia, 1);
    QTest::newRow("olivia 6 wraps to 14") << 0 << 6 << rot64(olivia, 14);
    QTest::newRow("olivia 7 wraps to 27") << 0 << 7 << rot64(olivia, 27);
    QTest::newRow("contestia 0") << 1 << 0 << cont;
    QTest::newRow("contestia 5") << 1 << 5 << rot32(cont, 25);
    QTest::newRow("contestia 7 wraps to 3") << 1 << 7 << rot32(cont, 3);
}

void TstMtFskModem::scrambleVectors()
{
    QFETCH(int, profile);
    QFETCH(int, position);
    QFETCH(quint64, vector);
    auto m = makeModem(profile == 0 ? oliviaProfile() : contestiaProfile());
    QCOMPARE(quint64(m->scrambleVector(position)), vector);
}

// The pulse fills 131072 entries, 32768 to 163839, with zeros on both sides. The raised cosine
// peaks in the middle of that stretch and passes half height a quarter of the way in.
void TstMtFskModem::shapeTable()
{
    auto m = makeModem(oliviaProfile());
    m->buildTables(0);
    QCOMPARE(m->shapeEntry(0), 0);
    QCOMPARE(m->shapeEntry(32767), 0);
    QCOMPARE(m->shapeEntry(163840), 0);
    QCOMPARE(m->shapeEntry(196607), 0);
    QCOMPARE(m->shapeEntry(32768 + 65536), 65535); // raised-cosine peak
    QVERIFY(m->shapeEntry(32768 + 32768) > 32000 && m->shapeEntry(32768 + 32768) < 33600);
    m->buildTables(1);
    // The Olivia pulse is scaled to 0..65535 between its last sample and
    // its maximum, which lies off the centre.
    int peak = 0;
    for (int i = 0; i < CMtFskModem::kShapeSize; ++i)
        peak = std::max(peak, m->shapeEntry(i));
    QCOMPARE(peak, 65535);
    QCOMPARE(m->shapeEntry(32768 + 131071), 0);
    QVERIFY(m->shapeEntry(32768 + 65536) > 55000 && m->shapeEntry(32768 + 65536) < 65535);
    // Out-of-range selectors fall back to the raised cosine.
    auto r = makeModem(oliviaProfile());
    r->buildTables(7);
    auto c = makeModem(oliviaProfile());
    c->buildTables(0);
    for (int i = 32768; i < 163840; i += 4099)
        QCOMPARE(r->shapeEntry(i), c->shapeEntry(i));
}

// A full turn is 65536 entries, so 16384 is the positive peak and 49152 the negative one. Adding
// 0.5 before truncation rounds only positive values to nearest, which is why the two peaks differ
// by one in size.
void TstMtFskModem::sineTable()
{
    const int *t = CMtFskModem::sineTable();
    QCOMPARE(t[0], 0);
    QCOMPARE(t[16384], 32767);
    QCOMPARE(t[49152], -32766); // -32767 + 0.5 truncated toward zero
    QCOMPARE(t[8192], int(32767.0 * std::sqrt(0.5) + 0.5));
}

// The ratio is the sum of the two newest entries over a mean that leaves out the two largest. The
// mean still divides by the full entry count, so order matters: 4, 2, 1 gives (1 + 2) / (1 / 3) =
// 9.
void TstMtFskModem::cellRing()
{
    CellPowerRing c;
    c.push(4.0f);
    // One entry: both largest left out, mean 0, ratio the plain sum.
    QCOMPARE(c.fRatio, 4.0f);
    c.push(2.0f);
    QCOMPARE(c.fRatio, 6.0f);
    c.push(1.0f);
    // Entries 4, 2, 1: mean (1) / 3.
    QCOMPARE(c.fRatio, (1.0f + 2.0f) / (1.0f / 3.0f));
    // Forty pushes are more than the ring holds, so the 4 and the 2 are overwritten and the fill
    // count stays at 32.
    for (int i = 0; i < 40; ++i)
        c.push(1.0f);
    QCOMPARE(c.iFill, 32);
    QCOMPARE(c.fRatio, 2.0f / (30.0f / 32.0f));
}

// Accepted ranges are 0 to 7 for the tone index, above 0 for the bandwidth and 1 to 10 for the
// margin. The rows sit on both sides of these limits.
void TstMtFskModem::rangeChecks_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("tones -1") << "tones" << -1 << false;
    QTest::newRow("tones 8") << "tones" << 8 << false;
    QTest::newRow("tones 0") << "tones" << 0 << true;
    QTest::newRow("tones 7") << "tones" << 7 << true;
    QTest::newRow("bandwidth 0") << "bw" << 0 << false;
    QTest::newRow("bandwidth -125") << "bw" << -125 << false;
    QTest::newRow("bandwidth 250") << "bw" << 250 << true;
    QTest::newRow("margin 0") << "margin" << 0 << false;
    QTest::newRow("margin 11") << "margin" << 11 << false;
    QTest::newRow("margin 1") << "margin" << 1 << true;
    QTest::newRow("margin 10") << "margin" << 10 << true;
}

// A refused value must make the setter return false and leave the old setting in place, not a
// clamped one.
void TstMtFskModem::rangeChecks()
{
    QFETCH(QString, what);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    auto m = makeModem(oliviaProfile());
    const MtFskSettings before = m->settings();
    bool ok = false;
    int after = 0;
    int old = 0;
    if (what == QLatin1String("tones")) {
        ok = m->setTonesIndex(value);
        after = m->settings().iTonesIdx;
        old = before.iTonesIdx;
    } else if (what == QLatin1String("bw")) {
        ok = m->setBandwidth(value);
        after = m->settings().iBandwidth;
        old = before.iBandwidth;
    } else {
        ok = m->setMargin(value);
        after = m->settings().iMargin;
        old = before.iMargin;
    }
    QCOMPARE(ok, accepted);
    QCOMPARE(after, accepted ? value : old);
    // Whatever was refused, the modem still runs.
    std::vector<int16_t> buf(4096, 100);
    m->setupModem();
    QCOMPARE(m->processRxSamples(buf.data(), int(buf.size())), 4096);
}

// setSettings() judges each field by itself: a bad tone index, bandwidth, margin or rate keeps its
// former value, while the valid AFC flag and threshold in the same structure are still taken.
void TstMtFskModem::settingsReplaceChecked()
{
    auto m = makeModem(oliviaProfile());
    MtFskSettings s = m->settings();
    s.iTonesIdx = 9;
    s.iBandwidth = 0;
    s.iMargin = 0;
    s.dRxRate = 0.0;
    s.bAfc = true;
    s.fThreshold = 0.3f;
    m->setSettings(s);
    const MtFskSettings t = m->settings();
    QCOMPARE(t.iTonesIdx, 4);
    QCOMPARE(t.iBandwidth, 1000);
    QCOMPARE(t.iMargin, 2);
    QCOMPARE(t.dRxRate, 11025.0);
    QVERIFY(t.bAfc);
    QCOMPARE(t.fThreshold, 0.3f);
}

// A setter changes only the stored settings. Each half of the modem picks them up in its own
// processing call, so its filters and tables don't change under a thread that is using them.
void TstMtFskModem::handOverOnlyInProcessingThread()
{
    auto m = makeModem(oliviaProfile());
    QCOMPARE(m->decimatorStep(), 11888);
    QVERIFY(m->setBandwidth(500));
    // Stored, not applied: the receive half changes at its next block.
    QCOMPARE(m->settings().iBandwidth, 500);
    QCOMPARE(m->decimatorStep(), 11888);
    QCOMPARE(m->rxFilter(0).count(), 16);
    int16_t one = 0;
    // A single sample is enough to make the receive half take over the new bandwidth.
    m->processRxSamples(&one, 1);
    QCOMPARE(m->decimatorStep(), int(uint16_t(int(1000.0 / 11025.0 * 65536.0))));
    QCOMPARE(m->rxFilter(0).count(), 22); // trunc(11025 / 500)
    // The transmit half changes only when the transmitter runs.
    QCOMPARE(m->symbolLength(), 3200000);
    m->setTxOn(true);
    std::vector<int16_t> buf(16);
    m->getTxSamples(buf.data(), 16);
    QCOMPARE(m->symbolLength(), 6400000);
}

// With transmission off the call must return 0, leave the caller's buffer untouched and fetch
// nothing from the host, or characters would be lost before the transmission starts.
void TstMtFskModem::txOffWhenNotTransmitting()
{
    CountingHost host;
    auto m = makeModem(oliviaProfile(), &host);
    std::vector<int16_t> buf(256, 7);
    QCOMPARE(m->getTxSamples(buf.data(), 256), 0);
    QCOMPARE(buf[0], int16_t(7));
    QCOMPARE(host.m_iPos, 0);
}

// A block carries as many characters as there are bits per symbol. The count is 2 + length / bits
// in whole numbers: 5 characters at 5 bits give 3. With 4 characters the partly filled block is
// also the end block, so only 2 are sent.
void TstMtFskModem::transmissionLengthAndEnd_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("tonesIdx");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("blocks"); // lead block, text blocks, end block
    QTest::newRow("olivia 32 tones, 5 chars") << 0 << 4 << QByteArray("HELLO") << 3;
    QTest::newRow("olivia 32 tones, 4 chars") << 0 << 4 << QByteArray("HELL") << 2;
    QTest::newRow("olivia 2 tones, 3 chars") << 0 << 0 << QByteArray("ABC") << 5;
    QTest::newRow("contestia 256 tones, 9 chars") << 1 << 7 << QByteArray("CQ CQ DE ") << 3;
    QTest::newRow("rttym 8 tones, empty text") << 2 << 2 << QByteArray() << 2;
}

// Pulls buffers until the modem returns 0, then checks the end of the transmission, the length of
// the sound and that a second transmission can start.
void TstMtFskModem::transmissionLengthAndEnd()
{
    QFETCH(int, profile);
    QFETCH(int, tonesIdx);
    QFETCH(QByteArray, text);
    QFETCH(int, blocks);
    const MtFskProfile p = profile == 0 ? oliviaProfile() : profile == 1 ? contestiaProfile() : rttymProfile();
    CountingHost host;
    host.m_text = text;
    auto m = makeModem(p, &host);
    m->setTonesIndex(tonesIdx);
    m->setSampleRates(8000.0, 8000.0);
    m->setupModem();
    m->setTxOn(true);
    std::vector<int16_t> all;
    std::vector<int16_t> buf(1000);
    int last = 0;
    // The limit turns a transmitter that never ends into a failed check on last instead of a
    // hanging test.
    for (int guard = 0; guard < 100000; ++guard) {
        // Filling with 1 exposes samples the modem counts but doesn't write; an unwritten tail
        // would not pass as silence.
        std::fill(buf.begin(), buf.end(), int16_t(1));
        last = m->getTxSamples(buf.data(), 1000);
        if (last == 0)
            break;
        all.insert(all.end(), buf.begin(), buf.begin() + last);
    }
    QCOMPARE(last, 0);
    QCOMPARE(host.m_iFinished, 1);
    QVERIFY(!m->isTxOn());
    QCOMPARE(host.m_iPos, text.size());
    // The final buffer came back full: its end is silence, not dropped.
    QCOMPARE(all.size() % 1000, size_t(0));
    QCOMPARE(all.back(), int16_t(0));
    // Sound lasts the preamble plus whole blocks, to within a sample; the
    // last pulse tails are cut by the silence that follows.
    size_t lastSound = all.size();
    while (lastSound > 0 && all[lastSound - 1] == 0)
        --lastSound;
    const MtFskSettings s = m->settings();
    const double symbolSamples = 8000.0 / s.spacing();
    // For "HELLO" this is (32 + 3 * 64) symbols of 256 samples, 57344 in all.
    const double expected = (32 + blocks * p.iCodeLength) * symbolSamples;
    QVERIFY2(std::fabs(double(lastSound) - expected) <= 2.0,
             qPrintable(QStringLiteral("%1 vs %2").arg(lastSound).arg(expected)));
    // The transmit state was reset: the next transmission starts over.
    host.m_iPos = 0;
    m->setTxOn(true);
    QCOMPARE(m->getTxSamples(buf.data(), 1000), 1000);
}

// The step per tone is 125 / 256 Hz * 65536 / 8000 = 4, so exact offsets stay distinct, while
// whole hertz would turn the first three, 0, 0.49 and 0.98, all into 0.
void TstMtFskModem::narrowSpacingKeepsTonesApart()
{
    auto m = makeModem(oliviaProfile());
    m->setTonesIndex(7);
    m->setBandwidth(125);
    m->setSampleRates(8000.0, 8000.0);
    m->setupModem();
    // 256 tones in 125 Hz: 0.49 Hz apart, so whole-hertz offsets would
    // repeat steps. Every step must rise.
    for (int n = 1; n < 256; ++n)
        QVERIFY2(m->txToneStep(n) > m->txToneStep(n - 1), qPrintable(QString::number(n)));
}

// With squelch on, noise must yield reports but no characters. Every decision then sends a 73 with
// -11 followed by a 75 with zeros, which is why the commands are checked in pairs.
void TstMtFskModem::squelchHoldsNoise()
{
    CountingHost host;
    auto m = makeModem(oliviaProfile(), &host);
    m->setSampleRates(8000.0, 8000.0);
    m->setupModem();
    // The fixed seed repeats the same noise on every run. At a deviation of 2000 the int16_t limit
    // is more than 16 deviations away, so the conversion doesn't overflow in practice.
    std::mt19937 gen(11);
    std::normal_distribution<double> n(0.0, 2000.0);
    std::vector<int16_t> buf(8000 * 30); // 30 s: several blocks of 2 s
    for (int16_t &v : buf)
        v = int16_t(n(gen));
    m->processRxSamples(buf.data(), int(buf.size()));
    QVERIFY(host.m_rx.isEmpty());
    QCOMPARE(host.m_iStop, 0); // noise alone never opens the detector
    QVERIFY(host.m_commands.size() >= 20);
    for (size_t i = 0; i + 1 < host.m_commands.size(); i += 2) {
        QCOMPARE(host.m_commands[i].code, 73);
        QCOMPARE(host.m_commands[i].a, int64_t(-11));
        QCOMPARE(host.m_commands[i + 1].code, 75);
        QCOMPARE(host.m_commands[i + 1].a, int64_t(0));
        QCOMPARE(host.m_commands[i + 1].b, int64_t(0));
    }
    QVERIFY(m->lastSnr() > 0.0f && m->lastSnr() <= 0.35f);
}

// Same noise as in the squelch test, but every decision must now deliver its characters, whatever
// its quality.
void TstMtFskModem::squelchOffPassesNoise()
{
    CountingHost host;
    auto m = makeModem(oliviaProfile(), &host);
    m->setSampleRates(8000.0, 8000.0);
    m->setSquelch(false);
    m->setupModem();
    std::mt19937 gen(11);
    std::normal_distribution<double> n(0.0, 2000.0);
    std::vector<int16_t> buf(8000 * 30);
    for (int16_t &v : buf)
        v = int16_t(n(gen));
    m->processRxSamples(buf.data(), int(buf.size()));
    // Five characters per decision, one 73 report each.
    int decisions = 0;
    for (const auto &c : host.m_commands)
        decisions += c.code == 73;
    QVERIFY(decisions >= 10);
    QCOMPARE(host.m_rx.size(), 5 * decisions);
}

void TstMtFskModem::reportsOnCleanSignal()
{
    mtfskloop::Config c;
    c.iOffsetHalfSteps = 2;
    c.dShiftSymbols = 0.5;
    c.text = "REPORTS";
    // Run the loop by hand to see the commands.
    const std::vector<double> signal = mtfskloop::transmit(c);
    CountingHost host;
    auto rx = makeModem(c.profile, &host);
    rx->setSampleRates(c.dRate, c.dRate);
    rx->setupModem();
    // Six seconds of zeros follow the signal so that the blocks still inside the receiver are
    // decoded; one block lasts 64 * 32 ms, about 2 s.
    std::vector<int16_t> in(signal.size() + size_t(c.dRate * 6), 0);
    for (size_t i = 0; i < signal.size(); ++i)
        in[i] = int16_t(std::lround(signal[i]));
    rx->processRxSamples(in.data(), int(in.size()));
    QVERIFY(host.m_rx.contains("REPORTS"));
    // The offset is counted in half spacings: 2 * 0.5 * 31.25 = 31.25 Hz.
    QCOMPARE(rx->frequencyError(), float(31.25 * 2 * 0.5));
    int passed = 0;
    for (size_t i = 0; i + 1 < host.m_commands.size(); ++i) {
        const auto &a = host.m_commands[i];
        const auto &b = host.m_commands[i + 1];
        // Only a 73 that isn't -11 belongs to a decision that passed the squelch. The 75 right
        // after it must then carry 1000 where a refused one carries 0.
        if (a.code != 73 || a.a == -11)
            continue;
        ++passed;
        QVERIFY(a.a > 0); // a clean signal: S/N well above 1
        QCOMPARE(b.code, 75);
        QCOMPARE(b.b, int64_t(1000));
        QCOMPARE(b.a & 0xFFFF, int64_t(0));
    }
    QVERIFY(passed >= 3);
    // The last report carries the smoothed offset, which tends to 2 steps.
    auto it = std::find_if(host.m_commands.rbegin(), host.m_commands.rend(),
                           [](const CountingHost::Cmd &cmd) { return cmd.code == 75 && cmd.b == 1000; });
    QVERIFY(it != host.m_commands.rend());
    const auto &last = *it;
    // The offset sits in the upper 16 bits, so an offset of 2 gives 16384 << 16. The shift is done
    // unsigned because a negative offset may not be shifted left portably, and the cast to int32_t
    // brings the sign back.
    QCOMPARE(last.a, int64_t(int32_t(uint32_t(int(rx->smoothedOffset() * 16384.0f / 2.0f)) << 16)));
    QVERIFY(rx->smoothedOffset() > 1.5f);
}

// The receive start should move from 500 Hz towards 531.25 Hz, taking half of the measured error
// at a time.
void TstMtFskModem::afcMovesRxStart()
{
    mtfskloop::Config c;
    c.iOffsetHalfSteps = 2;
    c.dShiftSymbols = 0.25;
    c.bAfc = true;
    c.text = "AFC TEST";
    const mtfskloop::Result r = mtfskloop::run(c);
    QVERIFY(r.decoded(c.text));
    // RX start as seen at each decision, before that decision's own move.
    const std::vector<float> &v = r.afRxStartAtDecision;
    size_t first = 0;
    while (first < v.size() && v[first] == 500.0f)
        ++first;
    QVERIFY(first < v.size());
    QCOMPARE(v[first], 515.625f); // half of the 31.25 Hz error
    // The error is measured in steps of 15.625 Hz. From 515.625 one such step moves the start to
    // 523.4375, leaving 7.8125 Hz, just inside the limit.
    QVERIFY(std::fabs(v.back() - 531.25f) <= 7.9f); // converged within a half step
}

// The host callback may come more than once for one signal, so the count is only required to reach
// 1.
void TstMtFskModem::detectorStopsAutoCq()
{
    mtfskloop::Config c;
    c.text = "DET";
    c.dShiftSymbols = 3.0 * 31.25; // 3 s of silence before the signal
    const mtfskloop::Result r = mtfskloop::run(c);
    QVERIFY(r.decoded(c.text));
    QVERIFY(r.iStopAutoCq >= 1);
}

// The estimate runs only for more than 16384 samples in one call, for Olivia and with the receiver
// unlocked. Four calls therefore leave exactly one line, and silent input leaves the centre at
// 984.375.
void TstMtFskModem::carrierEstimateLogLine()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=true"));
    QStringList lines;
    {
        kovatest::MessageRecorder recorder;
        recorder.quiet("kova.fsk");
        auto olivia = makeModem(oliviaProfile());
        auto contestia = makeModem(contestiaProfile());
        std::vector<int16_t> buf(20000, 0);
        olivia->processRxSamples(buf.data(), 16384); // not above 16384: no estimate
        contestia->processRxSamples(buf.data(), 20000);
        olivia->processRxSamples(buf.data(), 20000);
        olivia->setRxLocked(true);
        olivia->processRxSamples(buf.data(), 20000);
        lines = recorder.texts().filter(QStringLiteral("EstimateCarrierFrequency"));
    }
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // debug output on for the following tests.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
    QCOMPARE(lines, QStringList {QStringLiteral("OLIVIA_EstimateCarrierFrequency(20000):984.375->984.375")});
}

// Stress test for the settings hand-over. While the threads run, this one calls nothing but
// setters on the receiver. No check is made before both threads are joined, since a failing one
// would return and destroy a joinable std::thread, which ends the program.
void TstMtFskModem::bandwidthChangeDuringReception()
{
    // The receive thread runs while this thread changes bandwidth, tones
    // and margin; the filters change only inside processRxSamples.
    mtfskloop::Config c;
    c.text = "THREADS";
    const std::vector<double> signal = mtfskloop::transmit(c);
    std::vector<int16_t> in(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        in[i] = int16_t(std::lround(signal[i]));
    CountingHost host;
    auto rx = makeModem(c.profile, &host);
    rx->setSampleRates(c.dRate, c.dRate);
    rx->setupModem();
    std::atomic<bool> done {false};
    std::thread worker([&] {
        for (int round = 0; round < 3; ++round) {
            for (size_t pos = 0; pos < in.size(); pos += 512)
                rx->processRxSamples(in.data() + pos, int(std::min<size_t>(512, in.size() - pos)));
        }
        done = true;
    });
    // The transmitter has its own modem and host and switches between 500 and 1000 Hz after each
    // buffer, so that half also takes over new settings while it runs.
    std::thread txWorker([&] {
        CountingHost txHost;
        txHost.m_text = QByteArray(200, 'X');
        auto tx = makeModem(c.profile, &txHost);
        tx->setTxOn(true);
        std::vector<int16_t> buf(512);
        while (!done.load()) {
            tx->getTxSamples(buf.data(), 512);
            tx->setBandwidth(tx->settings().iBandwidth == 1000 ? 500 : 1000);
        }
    });
    // The three cycles have different lengths, 4, 8 and 10, so the combinations vary. All values
    // are within the accepted ranges, so no change is refused.
    const int bws[] = {125, 2000, 500, 1000};
    int i = 0;
    while (!done.load()) {
        rx->setBandwidth(bws[i % 4]);
        rx->setTonesIndex(i % 8);
        rx->setMargin(1 + i % 10);
        ++i;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    worker.join();
    txWorker.join();
    // Without at least one change during reception the test would have shown nothing.
    QVERIFY(i > 0);
    // Settled: back to the transmitted configuration, the text decodes.
    rx->setBandwidth(1000);
    rx->setTonesIndex(4);
    rx->setMargin(2);
    // Drops whatever was decoded under changing settings, so the final check sees only the
    // replayed signal.
    host.m_rx.clear();
    std::vector<int16_t> tail(size_t(c.dRate * 8), 0);
    rx->requestReset();
    rx->processRxSamples(in.data(), int(in.size()));
    rx->processRxSamples(tail.data(), int(tail.size()));
    // The step is back at twice 1000 Hz for the 8000 Hz rate, 16384, which shows that the last
    // bandwidth set is the one in use.
    QCOMPARE(rx->decimatorStep(), int(uint16_t(int(2000.0 / 8000.0 * 65536.0))));
    QVERIFY(host.m_rx.contains("THREADS"));
}

QTEST_GUILESS_MAIN(TstMtFskModem)
#include "tst_mtfskmodem.moc"

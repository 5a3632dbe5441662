// The PSK modem engine: the transmitter's symbols and waveform, the receive
// chain's rates and loops, and loopback through the receiver at every rate,
// clean and in noise; the snap analyser on the transmitter's own signals.

#include "bench/psk_harness.h"
#include "plugins/psk/modem/pskmodem.h"
#include "plugins/psk/modem/psksnap.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Rows 0..255, then 300 printable characters (fixed seed).
QByteArray loopText()
{
    // Yields 556 characters. The engine's sequence is fixed by the standard, but the
    // distribution's mapping is left to the library, so the random part repeats exactly only with
    // the same standard library.
    QByteArray t;
    for (int row = 0; row < 256; ++row)
        t.append(char(row));
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> d(32, 126);
    for (int i = 0; i < 300; ++i)
        t.append(char(d(rng)));
    return t;
}

// Envelope of the modulator's last symbol, in output units (x 32000).
std::vector<double> envelope(const PSK_Modulator &m)
{
    std::vector<double> e;
    // The magnitude drops the sign, so a phase reversal shows up as a dip towards zero instead of
    // a change of sign.
    for (int i = 0; i < m.m_nSamples; ++i)
        e.push_back(double(std::abs(m.m_aBuffer[size_t(i)])) * 32000.0);
    return e;
}

} // namespace

// The tests share no state: each one builds its own modem, modulator or analyser, so they can run
// singly or in any order. A slot ending in _data supplies the rows that the slot of the same name
// reads with QFETCH.
class TestPskModem : public QObject
{
    Q_OBJECT

private slots:
    void characterAfterPhaseTwo();
    void preambleEndsOnTwo();
    void reversalDipsInTheMiddle();
    void repeatKeepsFullAmplitude_data();
    void repeatKeepsFullAmplitude();
    void longRunSymbolRate();
    void endSendsTwoReversalsThenFades();
    void nothingToSendIdlesOnNul();
    void stages_data();
    void stages();
    void loopGains();
    void oneHertzChangesNothing();
    void centreZeroMixesNothing();
    void noSignalNoPresence_data();
    void noSignalNoPresence();
    void carrierSetsPresence();
    void loopback_data();
    void loopback();
    void snapIdle_data();
    void snapIdle();
    void snapFails_data();
    void snapFails();
    void snapShortBlockIsOneBlock();
};

void TestPskModem::characterAfterPhaseTwo()
{
    // The coding is differential: a 0 bit swaps between symbols 0 and 2, a 1 bit repeats the last
    // symbol. 'e' goes out as the bits 0110, so from symbol 2 the queue becomes 0, 0, 0, 2.
    PSK_Modem modem;
    modem.m_nLastSymbol = 2;
    modem.queueCommand('e', 0);
    QCOMPARE(modem.m_Queue, QByteArray("0002"));
    // After an off symbol every bit gives phase 2 first.
    modem.m_Queue.clear();
    // The space is 010: the first bit gives 2 whatever its value, the 1 repeats it and the closing
    // 0 swaps to 0.
    modem.m_nLastSymbol = 4;
    modem.queueCommand(' ', 0);
    QCOMPARE(modem.m_Queue, QByteArray("220"));
}

void TestPskModem::preambleEndsOnTwo()
{
    PSK_Modem modem;
    modem.m_Preamble = pskharness::defaultPreamble();
    modem.restartQueue();
    QCOMPARE(modem.m_Queue, QByteArray("4444444402020202020202020202020202020202"));
    modem.m_bTransmitting = true;
    // Inside the 40th symbol (384 samples each at 12000 Hz).
    std::vector<int16_t> buf(size_t(39 * 384 + 100), 0);
    // 39 × 384 = 14976 samples use up 39 symbols; the 100 after them make transmit() fetch one
    // more, so the read position is already 40 while that symbol is still going out.
    modem.transmit(buf.data(), int(buf.size()));
    QCOMPARE(modem.m_nReadPos, 40);
    // The first character is coded relative to this symbol, which is the starting point
    // characterAfterPhaseTwo() assumes.
    QCOMPARE(modem.m_nLastSymbol, 2);
}

void TestPskModem::reversalDipsInTheMiddle()
{
    PSK_Modulator m;
    m.m_dSampleRate = 12000.0;
    m.m_dSymbolRate = 31.25;
    m.setup();
    m.reset();
    // Two equal symbols come first so that the reversal starts from a settled phase 0 and not from
    // the state reset() leaves.
    m.generateSymbol(0);
    m.generateSymbol(0);
    m.generateSymbol(2);
    const std::vector<double> e = envelope(m);
    const auto low = std::min_element(e.begin(), e.end());
    QVERIFY2(*low < 0.01 * 32000.0, qPrintable(QString::number(*low)));
    // A symbol has 12000 / 31.25 = 384 samples, so the zero crossing belongs at sample 192. Both
    // ends must be back at full amplitude, or neighbouring symbols would not join without a step.
    const int at = int(low - e.begin());
    QVERIFY2(std::abs(at - 192) <= 2, qPrintable(QString::number(at)));
    QVERIFY(e.front() > 0.99 * 32000.0);
    QVERIFY(e.back() > 0.99 * 32000.0);
}

void TestPskModem::repeatKeepsFullAmplitude_data()
{
    QTest::addColumn<double>("attenuation");
    QTest::addColumn<double>("expected");
    QTest::newRow("0 dB") << 0.0 << 32000.0;
    QTest::newRow("-6 dB") << -6.0 << 0.501 * 32000.0;
}

void TestPskModem::repeatKeepsFullAmplitude()
{
    QFETCH(double, attenuation);
    QFETCH(double, expected);
    PSK_Modulator m;
    m.m_dSampleRate = 12000.0;
    // Decibels of amplitude: -6 × 0.05 = -0.3, and 10^-0.3 is about 0.501, the factor in the
    // second row.
    m.m_fGain = float(std::pow(10.0, attenuation * 0.05));
    m.setup();
    m.reset();
    // Only the second call is a repeat for certain; envelope() sees the last symbol alone, so
    // whatever the first one does after reset() is not judged.
    m.generateSymbol(2);
    m.generateSymbol(2);
    for (double v : envelope(m))
        QVERIFY2(std::fabs(v - expected) <= 0.005 * expected, qPrintable(QString::number(v)));
}

void TestPskModem::longRunSymbolRate()
{
    PSK_Modulator m;
    m.m_dSampleRate = 12000.0;
    m.m_dSymbolRate = 31.25;
    m.setup();
    m.reset();
    long total = 0;
    // The pattern 0, 2, 2 mixes reversals and repeats, so both kinds of symbol enter the sum.
    // Summing 1000 of them exposes rounding drift: a tenth of a sample lost per symbol would
    // already make 100.
    for (int i = 0; i < 1000; ++i)
        total += m.generateSymbol(i % 3 == 0 ? 0 : 2);
    QVERIFY2(std::labs(total - 384000) <= 1, qPrintable(QString::number(total)));
}

void TestPskModem::endSendsTwoReversalsThenFades()
{
    PSK_Modem modem;
    modem.m_nLastSymbol = 2;
    modem.queueCommand('e', 0);
    // Command 1 ends the transmission. The last symbol is 2 after the 'e', so two reversals read
    // 0, 2, and the modem's own m_Preamble string follows them.
    modem.queueCommand(0, 1);
    QCOMPARE(modem.m_Queue, QByteArray("0002") + QByteArray("02") + modem.m_Preamble);
}

void TestPskModem::nothingToSendIdlesOnNul()
{
    // No text source is connected and no frequency or rate is set, so the receive call below also
    // pins the transmitter's defaults: 12000 Hz sampling, 31.25 Bd and a 1000 Hz carrier.
    PSK_Modem modem;
    modem.m_bTransmitting = true;
    std::vector<int16_t> audio(size_t(12000 * 4), 0);
    modem.transmit(audio.data(), int(audio.size()));
    const QByteArray got = pskharness::receive(audio, 12000.0, 31.25, 1000.0);
    // The first characters may be lost while the receiver settles.
    const QByteArray settled = got.mid(3);
    QVERIFY2(settled.count('\0') >= 5, got.toHex().constData());
    QCOMPARE(settled.count('\0'), settled.size());
}

void TestPskModem::stages_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("baud");
    QTest::addColumn<int>("stages");
    QTest::addColumn<double>("internal");
    // Each stage halves the rate: 12000 / 2^5 = 375 Hz, which is 12 samples per symbol at 31.25
    // Bd. Doubling the symbol rate takes one stage less and keeps the 12; 11025 Hz ends at about
    // 11.
    QTest::newRow("12000 31.25") << 12000.0 << 31.25 << 5 << 375.0;
    QTest::newRow("12000 62.5") << 12000.0 << 62.5 << 4 << 750.0;
    QTest::newRow("12000 125") << 12000.0 << 125.0 << 3 << 1500.0;
    QTest::newRow("48000 31.25") << 48000.0 << 31.25 << 7 << 375.0;
    QTest::newRow("11025 31.25") << 11025.0 << 31.25 << 5 << 11025.0 / 32.0;
    // 2^stages never exceeds the receiver's 1024-sample block.
    QTest::newRow("1 MHz 31.25") << 1.0e6 << 31.25 << 10 << 1.0e6 / 1024.0;
}

void TestPskModem::stages()
{
    QFETCH(double, rate);
    QFETCH(double, baud);
    QFETCH(int, stages);
    QFETCH(double, internal);
    PSK_Modem modem;
    modem.m_dRxSampleRate = rate;
    modem.m_dRxSymbolRate = baud;
    // The m_dRx fields are only requests; this call carries them into the receiver and its
    // down-converter, so the checks must come after it.
    modem.applyRxParameters(false);
    QCOMPARE(modem.m_pReceiver->m_DownConverter.m_nStages, stages);
    QCOMPARE(modem.m_pReceiver->m_dInternalRate, internal);
    QCOMPARE(modem.m_pReceiver->m_Demodulator.m_dSamplesPerSymbol, internal / baud);
}

void TestPskModem::loopGains()
{
    // Nothing is set or applied here: the gains have to be in place as soon as the modem is
    // constructed.
    PSK_Modem modem;
    const PILoopFilter &f = modem.m_pReceiver->m_Demodulator.m_Loop.m_Loop;
    QVERIFY(std::fabs(f.m_fIntegralGain - 0.0355306f) < 1e-6f);
    QVERIFY(std::fabs(f.m_fProportionalGain - 0.266533f) < 1e-6f);
}

void TestPskModem::oneHertzChangesNothing()
{
    PSK_Modem modem;
    PSK_Demodulator &d = modem.m_pReceiver->m_Demodulator;
    // Marker values planted in the carrier loop: they survive as long as the loop is not reset,
    // and read zero once it is.
    d.m_fCycles = 3.0f;
    d.m_Loop.m_fFrequency = 0.1f;
    // Each of the three requests is off by exactly 1 from what the receiver has, which must still
    // count as no change.
    modem.m_dRxFrequency = 1001.0;
    modem.m_dRxSymbolRate = 32.25;
    modem.m_dRxSampleRate = 12001.0;
    modem.applyRxParameters(false);
    QCOMPARE(modem.m_pReceiver->m_dFrequency, 1000.0);
    QCOMPARE(modem.m_pReceiver->m_dSymbolRate, 31.25);
    QCOMPARE(modem.m_pReceiver->m_dSampleRate, 12000.0);
    QCOMPARE(d.m_fCycles, 3.0f);
    QCOMPARE(d.m_Loop.m_fFrequency, 0.1f);
    // The step is measured from the receiver's 1000 Hz, not from the last request: 1001.5 is only
    // 0.5 above 1001 but 1.5 above 1000, so it is applied and clears the loop.
    modem.m_dRxFrequency = 1001.5;
    modem.applyRxParameters(false);
    QCOMPARE(modem.m_pReceiver->m_dFrequency, 1001.5);
    QCOMPARE(d.m_fCycles, 0.0f);
    QCOMPARE(d.m_Loop.m_fFrequency, 0.0f);
}

void TestPskModem::centreZeroMixesNothing()
{
    PSK_DownConverter dc;
    // Equal input and output rates need no halving stage, so with the centre at zero the block
    // must come through bit for bit.
    dc.m_dInputRate = 8.0;
    dc.m_dOutputRate = 8.0;
    dc.m_dCentre = 0.0;
    dc.Update();
    QCOMPARE(dc.m_nStages, 0);
    DspComplex x[4] = {{0.25f, -0.5f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-0.75f, 0.125f}};
    // processBlock() works in place, so the input has to be kept aside for the comparison.
    const DspComplex copy[4] = {x[0], x[1], x[2], x[3]};
    QCOMPARE(dc.processBlock(x, 4), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(x[i], copy[i]);
    QCOMPARE(dc.m_Oscillator, DspComplex(1.0f, 0.0f));
}

void TestPskModem::noSignalNoPresence_data()
{
    QTest::addColumn<bool>("noise");
    QTest::newRow("silence") << false;
    QTest::newRow("white noise") << true;
}

void TestPskModem::noSignalNoPresence()
{
    QFETCH(bool, noise);
    std::vector<int16_t> audio(size_t(12000 * 5), 0);
    // The last argument, 0.5 × 8000², is the mean power of a sine with a peak of 8000; an all-zero
    // buffer has no signal of its own to relate 0 dB to.
    if (noise)
        pskharness::addNoise(&audio, 12000.0, 0.0, 7, 0.5 * 8000.0 * 8000.0);
    PSK_Modem modem;
    int present = 0;
    for (size_t i = 0; i < audio.size(); i += 512) {
        modem.receive(audio.data() + i, int(std::min<size_t>(512, audio.size() - i)));
        // The first second is left to the receiver for settling: blocks start at multiples of 512,
        // so the first one judged starts at sample 12288.
        if (i > 12000 && modem.m_pReceiver->m_Demodulator.m_bSignalPresent)
            ++present;
    }
    QCOMPARE(present, 0);
}

void TestPskModem::carrierSetsPresence()
{
    std::vector<int16_t> audio = pskharness::transmit(QByteArray(40, 'e'), 12000.0, 31.25, 1000.0, 0.25f, 0.0);
    pskharness::addNoise(&audio, 12000.0, 3.0, 7);
    PSK_Modem modem;
    // The whole recording goes in with one call, so presence is judged once, by the state left at
    // its end.
    modem.receive(audio.data(), int(audio.size()));
    QVERIFY(modem.m_pReceiver->m_Demodulator.m_bSignalPresent);
    QVERIFY(modem.m_pReceiver->m_Demodulator.m_fQuality < 0.3f);
}

void TestPskModem::loopback_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("baud");
    QTest::addColumn<double>("snr");
    // Makes 3 × 4 × 4 = 48 rows. An snr of 100 is only a marker for a clean run: loopback() adds
    // noise below 50 alone.
    for (double baud : {31.25, 62.5, 125.0})
        for (double rate : {11025.0, 12000.0, 44100.0, 48000.0})
            for (double snr : {100.0, 3.0, 0.0, -3.0})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 Bd at %2, %3")
                                   .arg(baud)
                                   .arg(rate)
                                   .arg(snr > 50 ? QStringLiteral("clean") : QStringLiteral("%1 dB").arg(snr))))
                    << rate << baud << snr;
}

void TestPskModem::loopback()
{
    QFETCH(double, rate);
    QFETCH(double, baud);
    QFETCH(double, snr);
    const QByteArray text = loopText();
    const float gain = 0.1f;
    std::vector<int16_t> audio = pskharness::transmit(text, rate, baud, 1500.0, gain, 1.0);
    // The seed comes from the row's own values, so each row repeats its noise. Changing a rate or
    // level, or this formula, changes the noise and with it which rows break; the exception below
    // names its rows on that basis.
    if (snr < 50.0)
        pskharness::addNoise(&audio, rate, snr, unsigned(rate + baud * 10 + snr));
    const QByteArray got = pskharness::receive(audio, rate, baud, 1500.0);
    const int errors = pskharness::characterErrors(text, got);
    // PSK125 at -3 dB in 3 kHz lies 1 dB above the receiver's 1 % point:
    // over 40 noise seeds it gets 0.09 to 0.12 % of the characters wrong at
    // each of the four rates alike (a third of the 556-character runs break
    // by a character or two; at -2 dB one in twenty). Most of it comes from
    // the carrier loop's bandwidth of 0.03 (at half of it a quarter as many
    // bits go wrong); the low-pass at 0.8 of the symbol rate adds a little.
    // With these seeds the runs at 11025 and 44100 Hz break; they still
    // stay within 1 % of errors.
    if (baud == 125.0 && snr == -3.0 && (rate == 11025.0 || rate == 44100.0)) {
        // Integer division: 556 / 100 allows 5 wrong characters.
        QVERIFY2(errors <= text.size() / 100, QByteArray::number(errors).constData());
        // Applies to the next check only. Should one of these rows come through without an error,
        // QtTest reports an unexpected pass, which counts as a failure, and the condition above
        // has to be narrowed.
        QEXPECT_FAIL("", "PSK125 at -3 dB in 3 kHz: isolated bit errors", Continue);
    }
    // The text must appear in one unbroken piece; characters before and after it do not matter.
    // The position in the message is -1 when even the first 20 characters are not found together.
    QVERIFY2(got.contains(text), qPrintable(QStringLiteral("%1 characters, %2 errors, text at %3")
                                                .arg(got.size())
                                                .arg(errors)
                                                .arg(got.indexOf(text.left(20)))));
}

namespace {

// The analyser as the mode object sets it up, over the first three seconds.
void runSnap(PSK_SnapAnalyser *snap, const std::vector<int16_t> &audio, double rate, double centre)
{
    // The settings come before prepare(), then load() and analyse(); the callers query the results
    // afterwards. The symbol rate stays at 31.25 even for faster signals, since estimateRate() has
    // to find those itself.
    snap->m_dSampleRate = rate;
    snap->m_dCentre = centre;
    snap->m_dSymbolRate = 31.25;
    snap->m_nSize = 512;
    snap->m_fThreshold = 10.0f;
    snap->prepare();
    snap->load(audio.data(), std::min(int(audio.size()), int(rate * 3.0)));
    snap->analyse();
}

} // namespace

void TestPskModem::snapIdle_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("baud");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("peak");
    // The squared spectrum's line sits at N/2 + 2 × offset × N / 375.
    QTest::newRow("31.25 Bd, +20 Hz") << 12000.0 << 31.25 << 20.0 << 311;
    // 2 × 30 × 512 / 375 is 81.9 bins below the middle at 256, hence 174.
    QTest::newRow("31.25 Bd, -30 Hz") << 12000.0 << 31.25 << -30.0 << 174;
    QTest::newRow("31.25 Bd, +20 Hz at 48 kHz") << 48000.0 << 31.25 << 20.0 << 311;
    QTest::newRow("62.5 Bd, +10 Hz") << 12000.0 << 62.5 << 10.0 << 283;
    QTest::newRow("125 Bd, -15 Hz") << 12000.0 << 125.0 << -15.0 << 215;
}

void TestPskModem::snapIdle()
{
    QFETCH(double, rate);
    QFETCH(double, baud);
    QFETCH(double, offset);
    QFETCH(int, peak);
    const double centre = 1000.0;
    const std::vector<int16_t> audio = pskharness::pattern("02", rate, baud, centre + offset, 3.5);
    PSK_SnapAnalyser snap;
    runSnap(&snap, audio, rate, centre);
    QCOMPARE(snap.m_DownConverter.m_dOutputRate, 375.0);
    // 36000 / 32 at 12 kHz and 144000 / 128 at 48 kHz both give 1125 samples, which is three
    // seconds at 375 Hz.
    QCOMPARE(snap.m_nDecimated, int(rate * 3.0) / int(snap.m_dDecimation));
    // Leaving out 64 bins at each end keeps the search within 192 bins of the middle. Subtracting
    // begin() and not the search's start keeps p an index into the whole spectrum.
    const int p = int(std::max_element(snap.m_afPsq.begin() + 64, snap.m_afPsq.end() - 64) - snap.m_afPsq.begin());
    QVERIFY2(std::abs(p - peak) <= 1, QByteArray::number(p).constData());
    QVERIFY2(snap.signalPresent(), QByteArray::number(snap.m_fFigure).constData());
    QVERIFY2(snap.estimateCarrier(), QByteArray::number(snap.m_fFigure).constData());
    // A bin is 375 / 512 = 0.73 Hz wide in the squared spectrum, where frequencies are doubled, so
    // it stands for 0.37 Hz of carrier; 0.5 Hz allows little more than one bin.
    QVERIFY2(std::fabs(snap.m_dCarrier - (centre + offset)) < 0.5, QByteArray::number(snap.m_dCarrier).constData());
    QVERIFY(snap.estimateRate());
    QCOMPARE(snap.m_dResultRate, baud);
}

void TestPskModem::snapFails_data()
{
    QTest::addColumn<QByteArray>("symbols");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("carrier");
    QTest::addColumn<bool>("rateFound");
    // Beyond 3/16 of the decimated rate the squared line leaves the search.
    QTest::newRow("carrier 80 Hz above") << QByteArray("0") << 80.0 << true << false << false;
    // 2 × 80 × 512 / 375 is 218 bins from the middle, past the 192 searched. A signal is still
    // reported as present; only its carrier is not found.
    QTest::newRow("carrier 80 Hz below") << QByteArray("0") << -80.0 << true << false << false;
    // No reversals: no envelope lines to find a rate by.
    QTest::newRow("steady carrier") << QByteArray("0") << 20.0 << true << true << false;
    QTest::newRow("silence") << QByteArray() << 0.0 << false << false << false;
}

void TestPskModem::snapFails()
{
    QFETCH(QByteArray, symbols);
    QFETCH(double, offset);
    QFETCH(bool, present);
    QFETCH(bool, carrier);
    QFETCH(bool, rateFound);
    const double centre = 1500.0;
    const std::vector<int16_t> audio = symbols.isEmpty()
                                           ? std::vector<int16_t>(size_t(12000 * 4), 0)
                                           : pskharness::pattern(symbols, 12000.0, 31.25, centre + offset, 3.5);
    PSK_SnapAnalyser snap;
    runSnap(&snap, audio, 12000.0, centre);
    QCOMPARE(snap.signalPresent(), present);
    QVERIFY2(snap.estimateCarrier() == carrier, QByteArray::number(snap.m_dCarrier).constData());
    // A failed estimate must leave the centre frequency as the carrier, and likewise 31.25, the
    // rate runSnap() set, as the result rate.
    if (!carrier)
        QCOMPARE(snap.m_dCarrier, centre);
    else
        QVERIFY(std::fabs(snap.m_dCarrier - (centre + offset)) < 0.5);
    QCOMPARE(snap.estimateRate(), rateFound);
    if (!rateFound)
        QCOMPARE(snap.m_dResultRate, 31.25);
}

void TestPskModem::snapShortBlockIsOneBlock()
{
    // 0.5 s decimates to 187 samples: one zero-padded block still finds the
    // carrier; no buffer at all finds nothing and does not crash.
    const std::vector<int16_t> audio = pskharness::pattern("02", 12000.0, 31.25, 1020.0, 0.5);
    PSK_SnapAnalyser snap;
    runSnap(&snap, audio, 12000.0, 1000.0);
    QCOMPARE(snap.m_nDecimated, 187);
    QVERIFY(snap.signalPresent());
    QVERIFY(snap.estimateCarrier());
    // Half a second of signal resolves only about 2 Hz in the squared spectrum, 1 Hz of carrier,
    // hence a wider tolerance than in snapIdle().
    QVERIFY(std::fabs(snap.m_dCarrier - 1020.0) < 1.5);
    // The same analyser is used again without prepare(), so the findings of the first run must not
    // survive an empty load.
    snap.load(nullptr, 0);
    snap.analyse();
    QCOMPARE(snap.m_nDecimated, 0);
    QVERIFY(!snap.signalPresent());
    QVERIFY(!snap.estimateCarrier());
    QVERIFY(!snap.estimateRate());
}

QTEST_GUILESS_MAIN(TestPskModem)
#include "tst_pskmodem.moc"

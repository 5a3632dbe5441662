// RTTY transmitter and modem engine: framing, lengths, FIFO, loopback.

#include "plugins/rtty/modem/rttymodem.h"
#include "rttytestutil.h"

#include <QtTest>

#include <cmath>

namespace {

// Frequency of each bit, from the phase steps of the analytic signal the
// transmitter generates: +1 upper tone, -1 lower tone.
QList<int> toneSequence(const RTTY_Transmitter &tx, int samples, int perBit)
{
    // Steps through the generated character bit by bit; a remainder shorter than one bit is
    // dropped. A Baudot character with 1.5 stop bits has 1980 samples, so at 264 per bit it gives
    // 7 tones and the last 132 samples are not looked at.
    QList<int> tones;
    for (int start = 0; start + perBit <= samples; start += perBit) {
        const int mid = start + perBit / 2;
        // Two neighbouring samples from the middle of the bit, away from the tone changes and any
        // shaping at its edges.
        const DspComplex a = tx.m_aSamples[size_t(mid)];
        const DspComplex b = tx.m_aSamples[size_t(mid + 1)];
        // The phase step between the two samples, turned into hertz: at 12 kHz a step of 0.83 rad
        // is about 1585 Hz, which lies above a carrier of 1500 Hz and counts as +1.
        const float w = std::arg(b * std::conj(a)) * float(tx.m_dSampleRate) / float(2 * M_PI);
        tones << (w > float(tx.m_dCarrier) ? 1 : -1);
    }
    return tones;
}

// A character source that only counts how often it is asked. It leaves both output bytes alone, so
// it suits tests in which no character should be pulled.
struct CountingSource
{
    int calls = 0;
    static void next(void *user, unsigned char *, unsigned char *) { ++static_cast<CountingSource *>(user)->calls; }
};

} // namespace

class TestRttyTransmitter : public QObject
{
    Q_OBJECT

private slots:
    void characterLengths_data();
    void characterLengths();
    void framing_data();
    void framing();
    void shapingEnvelope();
    void idleIsLettersShift();
    void fillTxOffGivesZeros();
    void fifoGrowsForLargeRequests();
    void parameterChangeClearsFifo();
    void extremeSettingsStayInBuffers_data();
    void extremeSettingsStayInBuffers();
    void loopback_data();
    void loopback();
    void leadInOfMark();
    void loopbackInNoise();
};

// At 12 kHz and 45.45 Bd a bit is 264 samples (264.03 cut to a whole number). A Baudot letter is 1
// start + 5 data + 1.5 stop bits, 7.5 x 264 = 1980; a figure takes a shift character first, so
// twice that. Both ASCII rows come to 10 bits: 1 + 7 + parity + 1 and 1 + 8 + 1.
void TestRttyTransmitter::characterLengths_data()
{
    QTest::addColumn<int>("codeType");
    QTest::addColumn<int>("parity");
    QTest::addColumn<double>("stop");
    QTest::addColumn<char>("ch");
    QTest::addColumn<int>("samples");
    QTest::newRow("Baudot letter") << 0 << 0 << 1.5 << 'E' << 1980;
    QTest::newRow("Baudot figure after letters") << 0 << 0 << 1.5 << '5' << 3960;
    QTest::newRow("Baudot 2 stop bits") << 0 << 0 << 2.0 << 'E' << 264 * 8;
    QTest::newRow("ASCII 7 with parity") << 1 << 1 << 1.0 << 'A' << 264 * 10;
    QTest::newRow("ASCII 8") << 2 << 0 << 1.0 << 'A' << 264 * 10;
}

void TestRttyTransmitter::characterLengths()
{
    QFETCH(int, codeType);
    QFETCH(int, parity);
    QFETCH(double, stop);
    QFETCH(char, ch);
    RTTY_Transmitter tx;
    tx.m_nCodeType = codeType;
    tx.m_nParity = parity;
    tx.m_dStopBits = stop;
    // The bit lengths are derived from the fields set above, so Update() has to come after them
    // and before the first character is encoded.
    tx.Update();
    QCOMPARE(int(tx.m_nDataLength), 264);
    // Because a bit is a whole number of samples, the rate that fits it exactly is 264 x 45.45 =
    // 11998.8, slightly below the nominal 12000.
    QCOMPARE(tx.m_dEffectiveRate, 264 * 45.45);
    QTEST(tx.EncodeCharacter(ch), "samples");
}

// In normal polarity a 1 bit and the stop bit are the upper tone, a 0 bit and the start bit the
// lower one. Data bits go out lowest first, followed by parity where there is one.
void TestRttyTransmitter::framing_data()
{
    QTest::addColumn<int>("codeType");
    QTest::addColumn<int>("parity");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<char>("ch");
    QTest::addColumn<QList<int>>("tones"); // start, data bits, stop
    // E = code 1: bits 1 0 0 0 0.
    QTest::newRow("Baudot E") << 0 << 0 << false << 'E' << QList<int> {-1, 1, -1, -1, -1, -1, 1};
    // Reversing swaps the tones of the whole frame, start and stop bits included.
    QTest::newRow("Baudot E reversed") << 0 << 0 << true << 'E' << QList<int> {1, -1, 1, 1, 1, 1, -1};
    // 'A' = 0x41: 1 0 0 0 0 0 1, two ones.
    QTest::newRow("ASCII 7 odd") << 1 << 1 << false << 'A' << QList<int> {-1, 1, -1, -1, -1, -1, -1, 1, 1, 1};
    // Even parity: 'A' already holds two ones, so the parity bit is 0 and sits on the lower tone.
    // With odd parity the same character gets a 1.
    QTest::newRow("ASCII 7 even") << 1 << 2 << false << 'A' << QList<int> {-1, 1, -1, -1, -1, -1, -1, 1, -1, 1};
    // 'C' = 0x43: three ones.
    QTest::newRow("ASCII 7 odd, three ones")
        << 1 << 1 << false << 'C' << QList<int> {-1, 1, 1, -1, -1, -1, -1, 1, -1, 1};
}

void TestRttyTransmitter::framing()
{
    QFETCH(int, codeType);
    QFETCH(int, parity);
    QFETCH(bool, reverse);
    QFETCH(char, ch);
    QFETCH(QList<int>, tones);
    RTTY_Transmitter tx;
    tx.m_nCodeType = codeType;
    tx.m_nParity = parity;
    tx.m_bReverse = reverse;
    // With one stop bit all parts of the frame are equally long, so toneSequence() yields exactly
    // one entry for each part.
    tx.m_dStopBits = 1.0;
    tx.Update();
    const int n = tx.EncodeCharacter(ch);
    QCOMPARE(toneSequence(tx, n, tx.m_nDataLength), tones);
}

// With shaping on, the data window has to rise from 0 to full level at mid-bit and fall back to
// nearly 0 by its last sample, so that neighbouring bits meet near zero amplitude.
void TestRttyTransmitter::shapingEnvelope()
{
    RTTY_Transmitter tx;
    tx.m_nShaping = 1;
    tx.m_dStopBits = 1.5;
    tx.Update();
    const int c = tx.m_nDataLength;
    QCOMPARE(tx.m_afDataWindow[0], 0.0f);
    QVERIFY(std::fabs(tx.m_afDataWindow[size_t(c / 2)] - 1.0f) < 1e-3f);
    QVERIFY(tx.m_afDataWindow[size_t(c - 1)] < 0.01f);
    // The stop part is flat between its first and last half bit.
    QCOMPARE(tx.m_afStopWindow[size_t(tx.m_nStopLength / 2)], 1.0f);
    QVERIFY(tx.m_afStopWindow[size_t(tx.m_nStopLength - 1)] < 0.01f);
}

void TestRttyTransmitter::idleIsLettersShift()
{
    // No source: a stream of letters-shift characters that the receiver
    // frames but prints nothing for.
    RTTY_Modem modem;
    modem.m_bTxOn = true;
    // Three seconds at 12 kHz, pulled in 36 blocks of 1000 samples. Blocks and characters (1980
    // samples) do not line up, so characters have to carry over from one call to the next.
    std::vector<int16_t> audio(12000 * 3);
    for (size_t i = 0; i < audio.size(); i += 1000)
        modem.fillTx(audio.data() + i, 1000);
    RTTY_Transmitter &tx = *modem.m_pTransmitter;
    QCOMPARE(tx.m_nSampleCount, 1980);
    // Letters shift is five 1 bits, so only the start bit is on the lower tone. The half stop bit
    // left over after seven steps is not checked.
    QCOMPARE(toneSequence(tx, tx.m_nSampleCount, 264), (QList<int> {-1, 1, 1, 1, 1, 1, 1}));
    QCOMPARE(tx.m_Codec.m_cLast, char(0));

    rttytest::Settings s;
    RTTY_Modem rx;
    rttytest::configureRx(rx, s);
    rx.processRx(audio.data(), int(audio.size()));
    QString text = rx.m_OutputText;
    text.remove(QChar(2));
    QCOMPARE(text, QString());
    // An empty text alone would also come from a receiver that heard nothing; the quality value
    // shows that it did follow the signal.
    QVERIFY(rx.m_pReceiver->m_Decoder.m_fQuality > 2.0f);
}

void TestRttyTransmitter::fillTxOffGivesZeros()
{
    RTTY_Modem modem;
    CountingSource source;
    modem.setCharacterSource(&CountingSource::next, &source);
    // Filled with a value other than zero, so that the check below proves fillTx() wrote each
    // sample.
    std::vector<int16_t> out(500, 1234);
    // The full count is returned even with transmit off, yet the source is not asked and nothing
    // is queued for later.
    QCOMPARE(modem.fillTx(out.data(), 500), 500);
    QVERIFY(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
    QCOMPARE(source.calls, 0);
    QCOMPARE(modem.m_pFifo->m_nFill, 0);
}

void TestRttyTransmitter::fifoGrowsForLargeRequests()
{
    // One request of 0x100000 bytes and more must equal the same stream
    // pulled in small blocks: nothing is overwritten or lost.
    rttytest::Settings s;
    const QByteArray text("CQ CQ DE TEST TEST 599 K");
    // The count is in samples of two bytes, so this request is 10000 bytes larger than kFifoBytes.
    const int count = RTTY_Modem::kFifoBytes / 2 + 5000;
    std::vector<int16_t> reference = rttytest::transmit(s, text, 300, 1000);
    // Checked before the resize, which would otherwise pad a short reference with zeros.
    QVERIFY(reference.size() >= size_t(count));
    reference.resize(size_t(count));

    RTTY_Modem modem;
    rttytest::TextSource source;
    source.text = text;
    modem.setCharacterSource(&rttytest::TextSource::next, &source);
    modem.m_pTransmitter->Reset();
    modem.m_pTransmitter->ClearBuffer();
    modem.m_bTxOn = true;
    std::vector<int16_t> big(static_cast<size_t>(count));
    QCOMPARE(modem.fillTx(big.data(), count), count);
    // The capacity is in bytes, the request in samples, hence the factor 2.
    QVERIFY(modem.m_pFifo->m_nCapacity >= 2 * count);
    QVERIFY(big == reference);
}

void TestRttyTransmitter::parameterChangeClearsFifo()
{
    RTTY_Modem modem;
    modem.m_bTxOn = true;
    std::vector<int16_t> out(100);
    modem.fillTx(out.data(), 100); // leaves most of a character queued
    QVERIFY(modem.m_pFifo->m_nFill > 0);
    // Clearing overwrites the queued bytes with zeros but keeps their number, so the fill level
    // stays the same while the old tones are silenced.
    const int fill = modem.m_pFifo->m_nFill;
    modem.m_Tx.dShift = 850.0;
    modem.applyTxParameters(false);
    QCOMPARE(modem.m_pFifo->m_nFill, fill);
    unsigned char peek[64];
    // The last argument leaves the bytes in the queue: the fill level checked at the end still
    // includes these 64.
    modem.m_pFifo->Read(peek, 64, false);
    QVERIFY(std::all_of(peek, peek + 64, [](unsigned char b) { return b == 0; }));
    // Amplitude alone is no change.
    modem.m_Tx.fAmplitude = 0.5f;
    modem.m_pFifo->Write(reinterpret_cast<const unsigned char *>("\x01\x02"), 2);
    modem.applyTxParameters(false);
    QCOMPARE(modem.m_pTransmitter->m_fAmplitude, 0.5f);
    QCOMPARE(modem.m_pFifo->m_nFill, fill + 2);
}

// The first two rows give very long bits: 96000 / 22.5 is about 4267 samples, and ASCII 8 with
// parity and 2 stop bits makes 12 of them, some 51200 samples per character. The last row goes the
// other way, with about 27 samples per bit.
void TestRttyTransmitter::extremeSettingsStayInBuffers_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("baud");
    QTest::addColumn<double>("stop");
    QTest::addColumn<int>("codeType");
    QTest::addColumn<int>("parity");
    QTest::newRow("96 kHz, 22.5 Bd, 2 stop, ASCII 8 + parity") << 96000.0 << 22.5 << 2.0 << 2 << 1;
    QTest::newRow("96 kHz, 22.5 Bd, Baudot") << 96000.0 << 22.5 << 2.0 << 0 << 0;
    QTest::newRow("8 kHz, 300 Bd") << 8000.0 << 300.0 << 1.0 << 1 << 2;
}

void TestRttyTransmitter::extremeSettingsStayInBuffers()
{
    QFETCH(double, rate);
    QFETCH(double, baud);
    QFETCH(double, stop);
    QFETCH(int, codeType);
    QFETCH(int, parity);
    RTTY_Transmitter tx;
    tx.m_dSampleRate = rate;
    tx.m_dBaudRate = baud;
    tx.m_dStopBits = stop;
    tx.m_nCodeType = codeType;
    tx.m_nParity = parity;
    tx.m_nShaping = 1;
    tx.Update();
    tx.Reset();
    const int bits = RTTY_Receiver::dataBits(codeType) + (parity ? 1 : 0);
    const int frame = tx.m_nStartLength + bits * tx.m_nDataLength + tx.m_nStopLength;
    QCOMPARE(int(tx.m_afStopWindow.size()), tx.m_nStopLength);
    // A figure after a reset needs a shift first: two frames in one call.
    QCOMPARE(tx.EncodeCharacter('5'), codeType == 0 ? 2 * frame : frame);
    // Room for two frames is asked of all code types, although only Baudot ever sends a shift in
    // front of a character.
    QVERIFY(int(tx.m_aSamples.size()) >= 2 * frame);
}

void TestRttyTransmitter::loopback_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("baud");
    QTest::addColumn<double>("shift");
    QTest::addColumn<double>("stop");
    QTest::addColumn<int>("codeType");
    QTest::addColumn<int>("parity");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // Mixes letters, digits and punctuation so that the Baudot rows have to shift back and forth,
    // in the transmitter and in the receiver alike.
    const QByteArray baudot("CQ CQ DE TEST 599 5NN -'$!:(\")#&?,./; K\r\n");
    const QByteArray ascii("Hello, World! {ascii} ~ 0123456789\r\n");
    // The Baudot rows expect the text without its line feed; the carriage return does come
    // through.
    QTest::newRow("Baudot 45.45/170 12k")
        << 12000.0 << 45.45 << 170.0 << 1.5 << 0 << 0 << false << baudot << QByteArray(baudot).replace("\n", "");
    QTest::newRow("Baudot 50/450 48k") << 48000.0 << 50.0 << 450.0 << 1.5 << 0 << 0 << false << baudot
                                       << QByteArray(baudot).replace("\n", "");
    QTest::newRow("Baudot reversed 8k") << 8000.0 << 45.45 << 170.0 << 1.0 << 0 << 0 << true << baudot
                                        << QByteArray(baudot).replace("\n", "");
    QTest::newRow("Baudot 22.5/850 2 stop 96k")
        << 96000.0 << 22.5 << 850.0 << 2.0 << 0 << 0 << false << QByteArray("RYRY 73\r") << QByteArray("RYRY 73\r");
    QTest::newRow("ASCII 7 odd") << 12000.0 << 110.0 << 170.0 << 1.0 << 1 << 1 << false << ascii << ascii;
    QTest::newRow("ASCII 7 even") << 12000.0 << 110.0 << 170.0 << 1.0 << 1 << 2 << false << ascii << ascii;
    // 0xC1 and 0xC2 without their top bit are 0x41 and 0x42, so the receiver prints "AB".
    QTest::newRow("ASCII 8 + parity, 8-bit bytes reduce to 7")
        << 11025.0 << 100.0 << 200.0 << 2.0 << 2 << 1 << false << QByteArray("\xC1\xC2 ok") << QByteArray("AB ok");
    QTest::newRow("ASCII 8 22.5/850 96k")
        << 96000.0 << 22.5 << 850.0 << 2.0 << 2 << 2 << false << QByteArray("Az 9") << QByteArray("Az 9");
}

// The same settings object configures both ends, so each row shows that transmitter and receiver
// agree with each other for that mode; framing() checks the bits themselves.
void TestRttyTransmitter::loopback()
{
    QFETCH(double, rate);
    QFETCH(double, baud);
    QFETCH(double, shift);
    QFETCH(double, stop);
    QFETCH(int, codeType);
    QFETCH(int, parity);
    QFETCH(bool, reverse);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    rttytest::Settings s;
    s.rate = rate;
    s.baud = baud;
    s.shift = shift;
    s.stopBits = stop;
    s.codeType = codeType;
    s.parity = parity;
    s.reverse = reverse;
    s.carrier = 1500.0;
    const std::vector<int16_t> audio = rttytest::transmit(s, text);
    QCOMPARE(rttytest::receive(s, audio), QString::fromLatin1(expected));
}

void TestRttyTransmitter::leadInOfMark()
{
    // Each transmission starts with two characters' time of mark (at 12 kHz,
    // 45.45 Bd and 1.5 stop bits: 2 x 1980 samples at 1585 Hz) before the
    // first start bit.
    rttytest::Settings s;
    s.carrier = 1500.0;
    RTTY_Modem modem;
    rttytest::configureTx(modem, s);
    modem.applyTxParameters(false);
    // Long enough for the lead-in of 3960 samples and the whole first idle character of 1980.
    std::vector<int16_t> buf(6000);
    for (int round = 0; round < 2; ++round) {
        modem.m_pTransmitter->Reset();
        modem.m_pTransmitter->ClearBuffer();
        modem.m_bTxOn = true;
        modem.fillTx(buf.data(), int(buf.size()));
        // Rising zero crossings over the lead-in: 1585 Hz.
        int crossings = 0;
        for (int i = 1; i < 3960; ++i)
            crossings += buf[size_t(i - 1)] < 0 && buf[size_t(i)] >= 0 ? 1 : 0;
        // The lead-in lasts 0.33 s, so one crossing more or less shifts the result by about 3 Hz;
        // the limit of 5 Hz allows one miscounted crossing but not two.
        const double hz = crossings * 12000.0 / 3960.0;
        QVERIFY2(std::fabs(hz - 1585.0) < 5.0, qPrintable(QString::number(hz)));
        // then the start bit of the idle character, on the space tone
        crossings = 0;
        for (int i = 3961; i < 3960 + 264; ++i)
            crossings += buf[size_t(i - 1)] < 0 && buf[size_t(i)] >= 0 ? 1 : 0;
        // The space tone gives about 31 crossings in 264 samples, the mark tone about 35. A
        // tolerance of one still tells them apart.
        QVERIFY2(std::abs(crossings - int(1415.0 * 264 / 12000.0 + 0.5)) <= 1, qPrintable(QString::number(crossings)));
        // Switched off and on again: the next transmission has its own lead-in.
        modem.m_bTxOn = false;
        modem.fillTx(buf.data(), 16);
        modem.m_pFifo->Allocate();
    }
}

void TestRttyTransmitter::loopbackInNoise()
{
    // Our own signal in noise from its first sample: a start bit straight
    // out of the noise, without mark before it, was framed a bit early and
    // read as a "V" in front of the text in 6 of these 10 runs at 8 dB.
    rttytest::Settings s;
    s.carrier = 1500.0;
    QByteArray text;
    for (int i = 0; i < 4; ++i)
        text += "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 CQ DE TEST K ";
    const std::vector<int16_t> audio = rttytest::transmit(s, text);
    for (int snr : {4, 8}) {
        // The noise seed combines run and level (104 to 1004 at 4 dB, 108 to 1008 at 8 dB), so all
        // 20 runs differ and a failing one can be repeated exactly.
        for (int seed = 1; seed <= 10; ++seed) {
            const QString got =
                rttytest::receive(s, rttytest::addNoise(audio, s.rate, snr, unsigned(seed * 100 + snr)));
            // The whole text has to match. The message shows the first 20 characters, which is
            // where a false character before the text would appear.
            QVERIFY2(got == QString::fromLatin1(text),
                     qPrintable(QStringLiteral("%1 dB, seed %2: %3").arg(snr).arg(seed).arg(got.left(20))));
        }
    }
}

// The modem needs no widgets, so an application object without a GUI is enough here.
QTEST_GUILESS_MAIN(TestRttyTransmitter)
#include "tst_rttytransmitter.moc"

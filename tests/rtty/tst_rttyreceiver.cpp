// RTTY receiver, decoder, parity check and snap analyser.

#include "plugins/rtty/modem/rttymodem.h"
#include "plugins/rtty/modem/rttyreceiver.h"
#include "plugins/rtty/modem/rttysnap.h"
#include "rttytestutil.h"

#include <QtTest>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

std::vector<int16_t> tone(double rate, double f, double seconds, double amplitude = 16000.0)
{
    std::vector<int16_t> out(size_t(rate * seconds));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(std::lround(amplitude * std::sin(2 * kPi * f * double(i) / rate)));
    return out;
}

// A Baudot decoder at 45.45 Bd, 1.5 stop bits and 16 working samples a
// bit, for ideal slicer input.
void setUpFramingDecoder(RTTY_Decoder &dec, float holdOff)
{
    dec.m_dSampleRate = 727.2;
    dec.m_dBaudRate = 45.45;
    dec.m_nBitsPerCharacter = 5;
    dec.m_fStopBits = 1.5f;
    dec.m_fHoldOffFactor = holdOff;
    dec.Update();
}

// Ideal slicer input at 16 samples a bit, from 400 samples of mark on.
struct IdealSlicer
{
    std::vector<float> in = std::vector<float>(400, 1.0f);
    void bit(int level, double bits)
    {
        for (int i = 0; i < int(bits * 16); ++i)
            in.push_back(level ? 1.0f : -1.0f);
    }
};
} // namespace

class TestRttyReceiver : public QObject
{
    Q_OBJECT

private slots:
    void rateSetUp_data();
    void rateSetUp();
    void movingAverageTaps();
    void decoderLengths_data();
    void decoderLengths();
    void slicerSign_data();
    void slicerSign();
    void processedFlagOnlyOnWorkingSamples();
    void steadyToneNeverFrames_data();
    void steadyToneNeverFrames();
    void biasCorrectionStart();
    void defaultsFrameNothingBeforeText_data();
    void defaultsFrameNothingBeforeText();
    void decoderFraming_data();
    void decoderFraming();
    void carrierEndFraming_data();
    void carrierEndFraming();
    void extremeSettingsFitScopeBuffers();
    void squelchMarkers();
    void applyRxCountsChanges();
    void parityCheck_data();
    void parityCheck();
    void equalBitsGiveInfiniteQuality();
    void snapFindsCarrier_data();
    void snapFindsCarrier();
    void snapFails_data();
    void snapFails();
};

void TestRttyReceiver::rateSetUp_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("baud");
    QTest::addColumn<double>("shift");
    QTest::addColumn<double>("working");
    QTest::addColumn<int>("M");
    QTest::addColumn<int>("taps");
    QTest::newRow("45.45/170 at 12 kHz") << 12000.0 << 45.45 << 170.0 << 727.2 << 16 << 496;
    QTest::newRow("45.45/850 at 12 kHz") << 12000.0 << 45.45 << 850.0 << 5817.6 << 2 << 62;
    QTest::newRow("300/170 at 12 kHz") << 12000.0 << 300.0 << 170.0 << 2400.0 << 5 << 155;
    QTest::newRow("50/450 at 48 kHz") << 48000.0 << 50.0 << 450.0 << 3200.0 << 15 << 465;
    QTest::newRow("45.45/170 at 96 kHz") << 96000.0 << 45.45 << 170.0 << 727.2 << 132 << 1024;
    QTest::newRow("negative baud") << 12000.0 << -1.0 << 170.0 << 727.2 << 16 << 496;
    QTest::newRow("zero baud") << 12000.0 << 0.0 << 170.0 << 727.2 << 16 << 496;
}

void TestRttyReceiver::rateSetUp()
{
    QFETCH(double, rate);
    QFETCH(double, baud);
    QFETCH(double, shift);
    QFETCH(double, working);
    RTTY_Receiver r;
    r.m_dSampleRate = rate;
    r.m_dBaudRate = baud;
    r.m_dShift = shift;
    r.Update();
    QVERIFY2(std::fabs(r.m_dWorkingRate - working) < 1e-9, qPrintable(QString::number(r.m_dWorkingRate)));
    QTEST(int(r.m_Decimator.m_nM), "M");
    QTEST(int(r.m_Decimator.m_Filter.m_nLength), "taps");
    // The fractional stage brings the decimated rate to the working rate.
    QVERIFY(std::fabs(r.m_Resampler.m_dRatio * rate / r.m_Decimator.m_nM - working) < 1e-6);
    QCOMPARE(r.m_ToneMixer.m_dFrequency, shift / 2.0);
}

void TestRttyReceiver::movingAverageTaps()
{
    RTTY_Receiver r;
    r.Update();
    QCOMPARE(int(r.m_MarkFilter.m_nLength), 16);
    QCOMPARE(int(r.m_SpaceFilter.m_nLength), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(r.m_MarkFilter.m_afCoefficients[i], 1.0f / 16.0f);
    QCOMPARE(int(r.m_OffsetFilter.m_nLength), 31);
    // Three-bit filter: 3 x 16 - 1 taps.
    r.m_nFilterType = RTTY_Receiver::ThreeBit;
    r.Update();
    QCOMPARE(int(r.m_MarkFilter.m_nLength), 47);
    r.m_nFilterType = RTTY_Receiver::FiveBit;
    r.Update();
    QCOMPARE(int(r.m_MarkFilter.m_nLength), 79);
}

void TestRttyReceiver::decoderLengths_data()
{
    QTest::addColumn<int>("codeType");
    QTest::addColumn<int>("parity");
    QTest::addColumn<double>("stop");
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("adapted");
    QTest::addColumn<int>("history");
    QTest::newRow("Baudot 1.5") << 0 << 0 << 1.5 << 5 << 120.0 << 1280;
    QTest::newRow("ASCII 7 with parity, 1 stop") << 1 << 1 << 1.0 << 8 << 160.0 << 1760;
    QTest::newRow("ASCII 8, 2 stop") << 2 << 0 << 2.0 << 8 << 176.0 << 1760;
}

void TestRttyReceiver::decoderLengths()
{
    QFETCH(int, codeType);
    QFETCH(int, parity);
    QFETCH(double, stop);
    RTTY_Receiver r;
    r.m_nCodeType = codeType;
    r.m_nParity = parity;
    r.m_dStopBits = stop;
    r.Update();
    QCOMPARE(int(r.m_Decoder.m_nSamplesPerBit), 16);
    QTEST(int(r.m_Decoder.m_nBitsPerCharacter), "bits");
    QTEST(double(r.m_Decoder.m_fAdaptedLength), "adapted");
    QTEST(int(r.m_Decoder.m_nLength), "history");
}

void TestRttyReceiver::slicerSign_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("positive");
    QTest::newRow("mark") << 1085.0 << false << true;
    QTest::newRow("mark reversed") << 1085.0 << true << false;
    QTest::newRow("space") << 915.0 << false << false;
}

void TestRttyReceiver::slicerSign()
{
    QFETCH(double, frequency);
    QFETCH(bool, reverse);
    QFETCH(bool, positive);
    RTTY_Receiver r;
    r.m_bReverse = reverse;
    r.Update();
    // The sign seen by the decoder is the newest entry of its history plus
    // the mid level; read the raw tone levels instead.
    const std::vector<int16_t> audio = tone(12000.0, frequency, 0.5);
    for (int16_t s : audio)
        r.Process(10.0f * float(s) / 32768.0f);
    const float slicer = reverse ? -r.m_fSlicerInput : r.m_fSlicerInput;
    QCOMPARE(slicer > 0.0f, positive);
    QVERIFY(std::fabs(slicer) > 1.0f);
}

void TestRttyReceiver::processedFlagOnlyOnWorkingSamples()
{
    RTTY_Receiver r;
    r.Update();
    int processed = 0;
    for (int i = 0; i < 16000; ++i) {
        r.Process(0.0f);
        processed += r.m_bProcessed ? 1 : 0;
    }
    // 12000 Hz / 16 = 750 decimator outputs per second, resampled to 727.2.
    QVERIFY2(std::abs(processed - 970) <= 2, qPrintable(QString::number(processed)));
}

void TestRttyReceiver::steadyToneNeverFrames_data()
{
    QTest::addColumn<double>("frequency");
    QTest::newRow("steady mark") << 1085.0;
    QTest::newRow("steady space") << 915.0;
}

void TestRttyReceiver::steadyToneNeverFrames()
{
    QFETCH(double, frequency);
    RTTY_Receiver r;
    r.Update();
    const std::vector<int16_t> audio = tone(12000.0, frequency, 2.0);
    int framed = 0;
    for (int16_t s : audio)
        framed += r.Process(10.0f * float(s) / 32768.0f) ? 1 : 0;
    QCOMPARE(framed, 0);
    QVERIFY(r.m_Text.isEmpty());
}

void TestRttyReceiver::biasCorrectionStart()
{
    RTTY_Receiver r;
    r.m_nAtcMode = 1;
    r.Update();
    auto feed = [&r](double frequency, double seconds) {
        for (int16_t s : tone(12000.0, frequency, seconds))
            r.Process(10.0f * float(s) / 32768.0f);
    };
    // Mark alone: no space level to balance it against, so the slicer
    // input is the plain tone difference.
    feed(1085.0, 0.5);
    QCOMPARE(r.m_fSlicerInput, r.m_fMarkLevel - r.m_fSpaceLevel);
    QVERIFY(std::fabs(r.m_fMarkAverage - r.m_fMarkLevel) < 0.05f * r.m_fMarkLevel);
    // A tenth of a second of space (about 70 working samples, the filter's
    // rise among them) learns most of its level, not the slow average's half.
    feed(915.0, 0.1);
    QVERIFY2(std::fabs(r.m_fSpaceAverage - r.m_fSpaceLevel) < 0.2f * r.m_fSpaceLevel,
             qPrintable(QStringLiteral("%1 of %2").arg(r.m_fSpaceAverage).arg(r.m_fSpaceLevel)));
}

void TestRttyReceiver::defaultsFrameNothingBeforeText_data()
{
    QTest::addColumn<int>("snr"); // 0: no noise
    QTest::addColumn<unsigned>("seed");
    // Noise draws in which the bias correction, before it had seen any
    // space, found the first start edges a quarter bit early and printed a
    // "V" ahead of the text.
    QTest::newRow("clean") << 0 << 0u;
    QTest::newRow("+1 dB, draw 601") << 1 << 601u;
    QTest::newRow("+1 dB, draw 701") << 1 << 701u;
    QTest::newRow("+4 dB, draw 804") << 4 << 804u;
}

void TestRttyReceiver::defaultsFrameNothingBeforeText()
{
    QFETCH(int, snr);
    QFETCH(unsigned, seed);
    // The mode's receive defaults: Gaussian filter, auto bias correction,
    // the Robust decoder.
    rttytest::Settings s;
    s.carrier = 1500.0;
    s.filterType = 1;
    s.atcMode = 1;
    s.holdOff = 2.5f;
    const QByteArray text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 CQ DE TEST K ";
    std::vector<int16_t> audio = rttytest::transmit(s, text);
    if (snr != 0)
        audio = rttytest::addNoise(audio, s.rate, snr, seed);
    const QString got = rttytest::receive(s, audio);
    QCOMPARE(got.left(10), QStringLiteral("THE QUICK "));
}

void TestRttyReceiver::decoderFraming_data()
{
    QTest::addColumn<float>("holdOff");
    QTest::addColumn<double>("gapBits"); // mark between the two characters
    QTest::addColumn<bool>("framed");
    QTest::addColumn<float>("adapted");
    // s = 16: the edge distance is 6 bits (96 samples) plus the gap.
    QTest::newRow("1.5 stop bits") << 1.0f << 1.5 << true << 120.0f;
    QTest::newRow("1 stop bit adapts a tenth") << 1.0f << 1.0 << true << 119.2f;
    QTest::newRow("3 bits too long for Pure") << 1.0f << 3.0 << false << 120.0f;
    QTest::newRow("3 bits accepted by Robust") << 2.5f << 3.0 << true << 122.4f;
    QTest::newRow("gap below half a bit") << 2.5f << 0.25 << false << 120.0f;
}

void TestRttyReceiver::decoderFraming()
{
    QFETCH(float, holdOff);
    QFETCH(double, gapBits);
    QFETCH(bool, framed);
    QFETCH(float, adapted);
    RTTY_Decoder dec;
    setUpFramingDecoder(dec, holdOff);
    QCOMPARE(dec.m_nSamplesPerBit, 16);

    // Long mark, 'T' (start, 0 0 0 0 1: no mark-to-space edge inside the
    // character), the gap, then the start bit of the next character and
    // more of it.
    IdealSlicer slicer;
    slicer.bit(0, 1);
    for (int k = 0; k < 4; ++k)
        slicer.bit(0, 1);
    slicer.bit(1, 1);
    slicer.bit(1, gapBits);
    const std::vector<float> &in = slicer.in;
    const size_t nextStart = in.size();
    slicer.bit(0, 1);
    slicer.bit(1, 4);
    int frames = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        if (dec.Process(in[i])) {
            ++frames;
            QCOMPARE(i, nextStart);
            QCOMPARE(QList<int>({dec.m_anHardBits[0], dec.m_anHardBits[1], dec.m_anHardBits[2], dec.m_anHardBits[3],
                                 dec.m_anHardBits[4]}),
                     QList<int>({0, 0, 0, 0, 1}));
            QVERIFY(dec.m_fQuality > 2.0f);
        }
    }
    QCOMPARE(frames, framed ? 1 : 0);
    QVERIFY2(std::fabs(dec.m_fAdaptedLength - adapted) < 0.3f, qPrintable(QString::number(dec.m_fAdaptedLength)));
}

void TestRttyReceiver::carrierEndFraming_data()
{
    QTest::addColumn<QList<int>>("last"); // the last character's five bits
    QTest::addColumn<double>("idleBits"); // mark after its stop bit
    QTest::addColumn<int>("frames");
    // Ended right after its stop bit: the fall of the signal is where the
    // next start edge would be, and the last character is read.
    QTest::newRow("end after the stop bit") << QList<int>({0, 0, 0, 0, 1}) << 0.0 << 2;
    QTest::newRow("end after the stop bit, edge inside") << QList<int>({0, 1, 0, 0, 0}) << 0.0 << 2;
    // Idle mark first: the edge a character length before the end lies
    // inside the last character; nothing may be framed from it.
    QTest::newRow("idle mark, edge inside") << QList<int>({0, 1, 0, 0, 0}) << 2.5 << 1;
}

void TestRttyReceiver::carrierEndFraming()
{
    QFETCH(QList<int>, last);
    QFETCH(double, idleBits);
    QFETCH(int, frames);
    RTTY_Decoder dec;
    setUpFramingDecoder(dec, 2.5f);
    QCOMPARE(dec.m_nSamplesPerBit, 16);

    // Mark, 'T' (0 0 0 0 1), the last character, then the tones fade to
    // nothing (slightly below the mid level).
    IdealSlicer slicer;
    auto character = [&slicer](const QList<int> &bits) {
        slicer.bit(0, 1);
        for (int b : bits)
            slicer.bit(b, 1);
        slicer.bit(1, 1.5);
    };
    character({0, 0, 0, 0, 1});
    character(last);
    slicer.bit(1, idleBits);
    std::vector<float> &in = slicer.in;
    const size_t end = in.size();
    in.resize(end + 200, -0.01f);

    QList<QList<int>> got;
    for (size_t i = 0; i < in.size(); ++i) {
        if (dec.Process(in[i], i < end)) {
            QVERIFY(dec.m_fQuality > 2.0f);
            got << QList<int>({dec.m_anHardBits[0], dec.m_anHardBits[1], dec.m_anHardBits[2], dec.m_anHardBits[3],
                               dec.m_anHardBits[4]});
        }
    }
    QList<QList<int>> expected {{0, 0, 0, 0, 1}};
    if (frames == 2)
        expected << last;
    QCOMPARE(got, expected);
}

void TestRttyReceiver::extremeSettingsFitScopeBuffers()
{
    // 22.5 Bd, 850 Hz, 8-bit ASCII with parity, 2 stop bits at 96 kHz: a
    // character spans more than 2048 working samples; the eye-scope copy
    // and the trace hold all of it.
    rttytest::Settings s;
    s.rate = 96000.0;
    s.baud = 22.5;
    s.shift = 850.0;
    s.stopBits = 2.0;
    s.codeType = 2;
    s.parity = 1;
    const std::vector<int16_t> audio = rttytest::transmit(s, "OK");
    RTTY_Modem modem;
    rttytest::configureRx(modem, s);
    modem.applyRxParameters(false);
    RTTY_Decoder &dec = modem.m_pReceiver->m_Decoder;
    dec.m_fHoldOffFactor = 2.5f;
    modem.processRx(audio.data(), int(audio.size()));
    QCOMPARE(dec.m_nSamplesPerBit, 256);
    QVERIFY(dec.m_nCharacterCopyLength > 2048);
    QCOMPARE(dec.m_nCharacterCopyLength, int(std::lround(dec.m_fAdaptedLength)));
    QVERIFY(int(dec.m_afCharacterCopy.size()) >= dec.m_nCharacterCopyLength);
    for (int k = 0; k < dec.m_nBitsPerCharacter; ++k)
        QVERIFY(dec.m_anBitPositions[k] < int(dec.m_afTrace.size()));
    QVERIFY(modem.m_OutputText.contains(QLatin1String("OK")));
}

void TestRttyReceiver::squelchMarkers()
{
    // Signal, then silence: exactly one "begins" marker and one "ends".
    rttytest::Settings s;
    std::vector<int16_t> audio = rttytest::transmit(s, "RYRYRY");
    // Then a second of weak noise.
    std::mt19937 gen(3);
    std::normal_distribution<double> dist(0.0, 300.0);
    for (int i = 0; i < 12000; ++i)
        audio.push_back(int16_t(std::lround(dist(gen))));
    RTTY_Modem modem;
    rttytest::configureRx(modem, s);
    modem.m_fSquelchDb = 6.0f;
    bool begins = false, ends = false;
    for (size_t i = 0; i < audio.size(); i += 512) {
        modem.processRx(audio.data() + i, int(std::min<size_t>(512, audio.size() - i)));
        begins = begins || modem.m_bSignalBegins;
        ends = ends || modem.m_bSignalEnds;
    }
    QCOMPARE(modem.m_OutputText.count(QChar(2)), 1);
    QCOMPARE(modem.m_OutputText.count(QChar(3)), 1);
    QVERIFY(modem.m_OutputText.indexOf(QChar(2)) < modem.m_OutputText.indexOf(QChar(3)));
    QVERIFY(begins);
    QVERIFY(ends);
    QVERIFY(!modem.m_bAboveThreshold);
    QVERIFY(modem.m_OutputText.contains(QLatin1String("RYRY")));
    // The baseband history was fed.
    QVERIFY(std::abs(modem.m_pHistory->m_pWindow[2000]) > 0.0f);
}

void TestRttyReceiver::applyRxCountsChanges()
{
    RTTY_Modem modem;
    modem.m_Rx.dCarrier = 1000.4; // within 0.5: not a change
    modem.applyRxParameters(false);
    QCOMPARE(modem.m_pReceiver->m_dCarrier, 1000.0);
    modem.m_Rx.dCarrier = 1500.0;
    modem.m_Rx.bReverse = true;
    modem.applyRxParameters(false);
    QCOMPARE(modem.m_pReceiver->m_dCarrier, 1500.0);
    QCOMPARE(modem.m_pReceiver->m_CarrierMixer.m_dFrequency, -1500.0);
    QVERIFY(modem.m_pReceiver->m_bReverse);
    modem.m_Rx.dShift = 850.0;
    modem.applyRxParameters(false);
    QCOMPARE(int(modem.m_pReceiver->m_Decimator.m_nM), 2);
}

void TestRttyReceiver::parityCheck_data()
{
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("action");
    QTest::addColumn<QList<float>>("bits");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<float>>("after");
    // Three data bits and the parity bit, last.
    const QList<float> twoOnesP0 {1.0f, 1.0f, -1.0f, -1.0f}; // even total
    const QList<float> twoOnesP1 {1.0f, 1.0f, -1.0f, 1.0f}; // odd total
    const QList<float> weak {1.0f, 0.3f, -1.0f, -1.0f}; // even, weak data bit 1
    QTest::newRow("none accepts") << 0 << 1 << twoOnesP1 << true << twoOnesP1;
    QTest::newRow("action 0 accepts") << 1 << 0 << twoOnesP0 << true << twoOnesP0;
    QTest::newRow("odd passes odd") << 1 << 1 << twoOnesP1 << true << twoOnesP1;
    QTest::newRow("odd drops even") << 1 << 1 << twoOnesP0 << false << twoOnesP0;
    QTest::newRow("even passes even") << 2 << 1 << twoOnesP0 << true << twoOnesP0;
    QTest::newRow("even drops odd") << 2 << 1 << twoOnesP1 << false << twoOnesP1;
    QTest::newRow("odd corrects weakest") << 1 << 2 << weak << true << QList<float> {1.0f, -0.3f, -1.0f, -1.0f};
    QTest::newRow("very weak last data bit skips the check")
        << 1 << 1 << QList<float> {1.0f, 1.0f, 0.01f, -1.0f} << true << QList<float> {1.0f, 1.0f, 0.01f, -1.0f};
}

void TestRttyReceiver::parityCheck()
{
    QFETCH(int, parity);
    QFETCH(int, action);
    QFETCH(QList<float>, bits);
    QFETCH(QList<float>, after);
    RTTY_Receiver r;
    r.m_nParity = parity;
    r.m_nParityAction = action;
    float b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = bits[i];
    QTEST(r.CheckParity(b, 4), "accepted");
    QCOMPARE(QList<float>({b[0], b[1], b[2], b[3]}), after);
}

void TestRttyReceiver::equalBitsGiveInfiniteQuality()
{
    // A clean frame of the transmitter: all soft bits of nearly equal
    // magnitude, so the quality is high and the character is taken.
    rttytest::Settings s;
    const std::vector<int16_t> audio = rttytest::transmit(s, "E");
    RTTY_Receiver r;
    r.Update();
    r.m_Decoder.m_fHoldOffFactor = 2.5f;
    float best = 0.0f;
    for (int16_t v : audio) {
        r.Process(10.0f * float(v) / 32768.0f);
        best = std::max(best, r.m_Decoder.m_fQuality);
    }
    QVERIFY2(best > 10.0f, qPrintable(QString::number(best)));
    QVERIFY(r.m_Text.contains('E'));
    QVERIFY(r.m_Decoder.m_nCharacterCopyLength > 0);
}

void TestRttyReceiver::snapFindsCarrier_data()
{
    QTest::addColumn<double>("carrier");
    QTest::addColumn<double>("current");
    for (double off : {0.0, 20.0, 60.0, 100.0})
        QTest::newRow(qPrintable(QString::number(off))) << 1500.0 + off << 1500.0;
}

void TestRttyReceiver::snapFindsCarrier()
{
    QFETCH(double, carrier);
    QFETCH(double, current);
    rttytest::Settings s;
    s.carrier = carrier;
    // Random letters: a repeated text would give a line spectrum.
    std::mt19937 gen(11);
    QByteArray text;
    for (int i = 0; i < 90; ++i)
        text += char('A' + gen() % 26);
    const std::vector<int16_t> audio = rttytest::transmit(s, text);
    RTTY_SnapAnalyser snap;
    snap.m_dSampleRate = 12000.0;
    snap.m_dCarrier = current;
    snap.m_nSize = 4096;
    snap.SetParameters();
    snap.Load(audio.data(), int(std::min<size_t>(audio.size(), 36000)));
    snap.ComputeSpectrum();
    QVERIFY(snap.FindSignal());
    QVERIFY2(std::fabs(snap.m_dResultCarrier - carrier) < 10.0, qPrintable(QString::number(snap.m_dResultCarrier)));
}

void TestRttyReceiver::snapFails_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("current");
    QTest::newRow("silence") << 0 << 1500.0;
    QTest::newRow("block shorter than n") << 1 << 1500.0;
    QTest::newRow("white noise") << 2 << 1500.0;
    QTest::newRow("carrier beyond the spectrum") << 3 << 9000.0;
    QTest::newRow("carrier at the spectrum edge") << 3 << 5990.0;
    QTest::newRow("negative carrier") << 3 << -50.0;
}

void TestRttyReceiver::snapFails()
{
    QFETCH(int, kind);
    QFETCH(double, current);
    std::vector<int16_t> audio(36000, 0);
    if (kind == 1)
        audio = tone(12000.0, 1500.0, 0.2);
    if (kind == 2 || kind == 3) {
        std::mt19937 gen(7);
        std::normal_distribution<double> dist(0.0, 3000.0);
        for (int16_t &v : audio)
            v = int16_t(std::lround(dist(gen)));
    }
    RTTY_SnapAnalyser snap;
    snap.m_dSampleRate = 12000.0;
    snap.m_dCarrier = current;
    snap.m_nSize = 4096;
    snap.m_dResultCarrier = 1234.0;
    snap.SetParameters();
    snap.Load(audio.data(), int(audio.size()));
    snap.ComputeSpectrum();
    QVERIFY(!snap.FindSignal());
    QCOMPARE(snap.m_dResultCarrier, 1234.0);
}

QTEST_GUILESS_MAIN(TestRttyReceiver)
#include "tst_rttyreceiver.moc"

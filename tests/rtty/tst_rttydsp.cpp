// Complex DSP primitives of the RTTY modem.

#include "plugins/rtty/modem/rttydsp.h"

#include <QtTest>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Qt Test runs each private slot as a test and feeds a slot with the rows of its namesake ending
// in _data. The class holds no state, so the tests do not depend on their order. The DSP objects
// are set up by writing public fields and then calling Update, SetRates, SetRatio or Allocate.
// Those calls can correct the fields in place, so several tests read a field back after setting
// it.
class TestRttyDsp : public QObject
{
    Q_OBJECT

private slots:
    void oscillatorFolds_data();
    void oscillatorFolds();
    void oscillatorTableMatchesExact();
    void rationalResamplerDesign_data();
    void rationalResamplerDesign();
    void rationalResamplerPassesTone();
    void fractionalResamplerCounts_data();
    void fractionalResamplerCounts();
    void complexDelayWindow();
    void complexDelayTaps();
    void oscillatorExtraStep();
    void tactExtraStep();
    void dualFilterHalvesCutOff();
    void frequencyDetector_data();
    void frequencyDetector();
    void fastAtan2();
    void spectrumPeak_data();
    void spectrumPeak();
    void levelTracker();
    void fifoOverwritesOldest();
    void fifoWrapAndNull();
};

// Covers the three ways to read the delay line: the window, a whole tap and a fractional position
// between two taps. Five pushes into four places have dropped the value 1.
void TestRttyDsp::complexDelayTaps()
{
    ComplexDoubleBufferVariativeDelay d;
    d.m_nLength = 4;
    d.Update();
    for (int i = 1; i <= 5; ++i)
        d.Push(DspComplex(float(i), -float(i)));
    // Newest first: 5, 4, 3, 2.
    QCOMPARE(d.WindowStart()[0], DspComplex(5.0f, -5.0f));
    QCOMPARE(d.Tap(3), DspComplex(2.0f, -2.0f));
    // Taps outside 0 to length - 1 read as zero. InterpolatedTap differs: it extrapolates there.
    QCOMPARE(d.Tap(4), DspComplex(0.0f, 0.0f));
    QCOMPARE(d.Tap(-1), DspComplex(0.0f, 0.0f));
    // Tap 1 holds 4 and tap 2 holds 3, so 1.25 gives 4 + 0.25 x (3 - 4) = 3.75.
    QCOMPARE(d.InterpolatedTap(1.25), DspComplex(3.75f, -3.75f));
    // The lower entry is limited to length - 2: beyond the end extrapolates
    // along the last pair, below 0 along the first.
    QCOMPARE(d.InterpolatedTap(3.5), DspComplex(1.5f, -1.5f));
    // The first pair is 5 and 4, so -0.5 gives 5 - 0.5 x (4 - 5) = 5.5. In the same way 3.5 above
    // starts from tap 2 with a fraction of 1.5: 3 + 1.5 x (2 - 3) = 1.5.
    QCOMPARE(d.InterpolatedTap(-0.5), DspComplex(5.5f, -5.5f));
    // Neither a length nor Update here, so this line works as constructed. The position goes to
    // the nearest tap instead of blending two: 0.4 reads the sample itself and 0.6 reads zero,
    // where a blend of 7 and 0 would give 4.2 and 2.8.
    ComplexDoubleBufferVariativeDelay one;
    one.Push(DspComplex(7.0f, 1.0f));
    QCOMPARE(one.InterpolatedTap(0.4), DspComplex(7.0f, 1.0f));
    QCOMPARE(one.InterpolatedTap(0.6), DspComplex(0.0f, 0.0f));
}

// The extra step adds to the normal increment for one call, and the sample is taken after the
// step. That is why the first output is already at pi/2 and not at 0.
void TestRttyDsp::oscillatorExtraStep()
{
    ComplexOscillator o;
    o.m_dSampleRate = 8.0;
    o.m_dFrequency = 1.0;
    o.Update();
    // pi/4 increment plus pi/4 extra: a quarter turn.
    const DspComplex a = o.Next(kPi / 4.0);
    QVERIFY(std::fabs(a.real()) < 1e-6f && std::fabs(a.imag() - 1.0f) < 1e-6f);
    // Past pi the phase is brought back once by a full turn.
    o.Next(kPi);
    // pi/2 + pi/4 + pi is 7 pi/4, and less one turn that is -pi/4.
    QVERIFY(std::fabs(o.m_dPhase + kPi / 4.0) < 1e-12);
    // The downward case: -pi/4 + pi/4 - 2 pi is a full turn below 0, so one turn is added and the
    // phase ends near 0.
    o.Next(-2.0 * kPi);
    QVERIFY(o.m_dPhase > -kPi && o.m_dPhase <= kPi);
}

// The phase counts in tacts and grows by 1 / 10 per sample, so nine plain steps reach only 0.9.
void TestRttyDsp::tactExtraStep()
{
    TactGenerator t;
    t.m_dSampleRate = 10.0;
    t.m_dTactFrequency = 1.0;
    t.Update();
    int tacts = 0;
    for (int i = 0; i < 9; ++i)
        tacts += t.Tick(0.0) ? 1 : 0;
    QCOMPARE(tacts, 0);
    // An extra step of 0.05 brings the tact forward by half a sample.
    QVERIFY(t.Tick(0.05));
    // The tenth step ends at 0.9 + 0.1 + 0.05 = 1.05. The 0.05 beyond the tact is half of the
    // plain step of 0.1; divided by the actual step of 0.15 it would be a third.
    QVERIFY(std::fabs(t.m_dFraction - 0.5) < 1e-9);
}

// The expected values are remainders by half the rate with the sign of the frequency, which is not
// aliasing: 7000 Hz at 12000 would alias to -5000, but here it becomes 1000.
void TestRttyDsp::oscillatorFolds_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("folded");
    QTest::newRow("half the rate folds to 0") << 12000.0 << 6000.0 << 0.0;
    QTest::newRow("7000 at 12000 becomes 1000") << 12000.0 << 7000.0 << 1000.0;
    QTest::newRow("negative keeps its sign") << 12000.0 << -7000.0 << -1000.0;
    QTest::newRow("inside stays") << 12000.0 << -1000.0 << -1000.0;
    // With the rate replaced by 1, half the rate is 0.5, so 0.25 lies inside and stays.
    QTest::newRow("rate 0 becomes 1") << 0.0 << 0.25 << 0.25;
}

void TestRttyDsp::oscillatorFolds()
{
    QFETCH(double, rate);
    QFETCH(double, frequency);
    QFETCH(double, folded);
    ComplexOscillator osc;
    osc.m_dSampleRate = rate;
    osc.m_dFrequency = frequency;
    osc.Update();
    QCOMPARE(osc.m_dFrequency, folded);
    // The increment is in radians per sample. The divisor is the rate read back from the
    // oscillator, since the row with rate 0 would otherwise divide by zero.
    QVERIFY(std::fabs(osc.m_dIncrement - folded * 2 * kPi / osc.m_dSampleRate) < 1e-12);
}

void TestRttyDsp::oscillatorTableMatchesExact()
{
    // The negative phases index the upper half of the table through the mask.
    ComplexOscillator table, exact;
    for (ComplexOscillator *o : {&table, &exact}) {
        o->m_dSampleRate = 12000.0;
        o->m_dFrequency = -1234.5;
        o->Update();
    }
    float worst = 0.0f;
    // Both oscillators must advance exactly once per pass, or their phases part and the difference
    // no longer shows the table's error. The 5000 steps cover about 514 turns, so the wrap is
    // exercised too.
    for (int i = 0; i < 5000; ++i)
        worst = std::max(worst, std::abs(table.Next() - exact.NextExact()));
    QVERIFY2(worst < 2e-4f, qPrintable(QString::number(worst)));
    QVERIFY(table.m_dPhase >= -kPi && table.m_dPhase <= kPi);
}

// The filter grows with the reduced M from a base of 31 taps: 31 x 2 = 62 and 31 x 16 = 496. For
// 66 the product of 2046 exceeds the limit of 1024. A larger L alone adds no taps.
void TestRttyDsp::rationalResamplerDesign_data()
{
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<int>("reducedL");
    QTest::addColumn<int>("reducedM");
    QTest::addColumn<int>("taps");
    QTest::newRow("2/4 reduces to 1/2") << 2 << 4 << 1 << 2 << 62;
    QTest::newRow("1/16") << 1 << 16 << 1 << 16 << 496;
    QTest::newRow("1/66 clamps to 1024 taps") << 1 << 66 << 1 << 66 << 1024;
    QTest::newRow("3/1 keeps base taps") << 3 << 1 << 3 << 1 << 31;
    QTest::newRow("0/0 becomes 1/1") << 0 << 0 << 1 << 1 << 31;
}

void TestRttyDsp::rationalResamplerDesign()
{
    QFETCH(int, L);
    QFETCH(int, M);
    ComplexRationalResampler r;
    r.m_nL = L;
    r.m_nM = M;
    r.SetRates();
    // SetRates writes the reduced factors back to the fields it read them from. The casts matter
    // because QTEST needs the type of the value to match the type of its column.
    QTEST(int(r.m_nL), "reducedL");
    QTEST(int(r.m_nM), "reducedM");
    QTEST(int(r.m_Filter.m_nLength), "taps");
}

void TestRttyDsp::rationalResamplerPassesTone()
{
    // Decimation by 16: a tone well inside the new band keeps its amplitude,
    // one beyond the new Nyquist frequency is suppressed.
    for (double f : {100.0, 600.0}) {
        ComplexRationalResampler r;
        r.m_nL = 1;
        r.m_nM = 16;
        r.SetRates();
        ComplexOscillator osc;
        osc.m_dSampleRate = 12000.0;
        osc.m_dFrequency = f;
        osc.Update();
        float peak = 0.0f;
        int outputs = 0;
        for (int i = 0; i < 16000; ++i) {
            r.PushSample(osc.NextExact());
            for (int k = 0; k < r.m_nOutputs; ++k) {
                ++outputs;
                // The first 2000 inputs are left out of the peak: the filter has 496 taps and must
                // fill before its output is steady.
                if (i > 2000)
                    peak = std::max(peak, std::abs(r.m_aOutput[k]));
            }
            // Zeroing the count marks the outputs as consumed, so that the total of 16000 / 16 =
            // 1000 takes each of them once.
            r.m_nOutputs = 0;
        }
        QCOMPARE(outputs, 1000);
        if (f < 300.0)
            QVERIFY2(std::fabs(peak - 1.0f) < 0.01f, qPrintable(QString::number(peak)));
        else
            QVERIFY2(peak < 0.01f, qPrintable(QString::number(peak)));
    }
}

// The ratio is outputs per input, so 7500 inputs at 727.2 / 750 give 7272.
void TestRttyDsp::fractionalResamplerCounts_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");
    QTest::newRow("1.0 passes") << 1.0 << 100 << 100;
    QTest::newRow("2.0 doubles") << 2.0 << 100 << 200;
    QTest::newRow("0.5 halves") << 0.5 << 100 << 50;
    QTest::newRow("727.2 from 750") << 727.2 / 750.0 << 7500 << 7272;
}

void TestRttyDsp::fractionalResamplerCounts()
{
    QFETCH(double, ratio);
    QFETCH(int, inputs);
    ComplexResampler r;
    r.m_dRatio = ratio;
    r.SetRatio();
    int outputs = 0;
    for (int i = 0; i < inputs; ++i) {
        r.PushSample(DspComplex(1.0f, -1.0f));
        // One input can yield several outputs at ratios above 1 and none below 1, so the queue is
        // drained after every push.
        while (r.HasOutput()) {
            const DspComplex y = r.PopSample();
            ++outputs;
            // A constant input must come out unchanged at any fractional position. The first five
            // inputs are exempt because the interpolation starts without history.
            if (i > 4)
                QVERIFY(std::abs(y - DspComplex(1.0f, -1.0f)) < 1e-5f);
        }
    }
    // One output of slack, since the fractional position may fall just short of or just past the
    // last input.
    QVERIFY2(std::abs(outputs - inputs * ratio) <= 1.0, qPrintable(QString::number(outputs)));
    // The loop above has drained the resampler, so this pins that popping with nothing ready gives
    // zero.
    QCOMPARE(r.PopSample(), DspComplex(0.0f, 0.0f));
}

void TestRttyDsp::complexDelayWindow()
{
    ComplexDoubleBufferVariativeDelay d;
    d.m_nLength = 3;
    d.Update();
    for (int i = 1; i <= 4; ++i)
        d.Push(DspComplex(float(i), float(-i)));
    QCOMPARE(d.m_pWindow[0], DspComplex(4, -4));
    QCOMPARE(d.m_pWindow[1], DspComplex(3, -3));
    QCOMPARE(d.m_pWindow[2], DspComplex(2, -2));
    // A zero is pushed like any sample: it becomes the newest entry and moves the others back by
    // one.
    d.PushZero();
    QCOMPARE(d.m_pWindow[0], DspComplex(0, 0));
    QCOMPARE(d.m_pWindow[1], DspComplex(4, -4));
    // Same length keeps the history, a new length clears it.
    d.Update();
    QCOMPARE(d.m_pWindow[1], DspComplex(4, -4));
    d.m_nLength = 5;
    d.Update();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(d.m_pWindow[i], DspComplex(0, 0));
}

// Follows the peak amplitude of one tone on either side of the design edge.
void TestRttyDsp::dualFilterHalvesCutOff()
{
    // Cut-off 100 Hz at 1000 Hz is designed at 50 Hz: 40 Hz passes, 150 Hz
    // is stopped.
    for (double f : {40.0, 150.0}) {
        DualFIRFilter filter;
        filter.m_dSampleRate = 1000.0;
        filter.m_dCutOff = 100.0;
        filter.m_nWindowType = 9;
        filter.m_nLength = 201;
        filter.Update();
        ComplexOscillator osc;
        osc.m_dSampleRate = 1000.0;
        osc.m_dFrequency = f;
        osc.Update();
        float peak = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            const DspComplex y = filter.Process(osc.NextExact());
            // 400 samples are almost twice the 201 taps, so the transient at the start does not
            // count towards the peak.
            if (i > 400)
                peak = std::max(peak, std::abs(y));
        }
        if (f < 50.0)
            QVERIFY2(peak > 0.9f, qPrintable(QString::number(peak)));
        else
            QVERIFY2(peak < 0.01f, qPrintable(QString::number(peak)));
    }
}

void TestRttyDsp::frequencyDetector_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("tone");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("type 0, +50 Hz at 727.2") << 0 << 50.0 << 50.0 << 0.6;
    QTest::newRow("type 0, -120 Hz") << 0 << -120.0 << -120.0 << 1.5;
    // Types 1 and 2 give sin(w) x rate / (2 pi) for a unit tone of w rad per sample.
    QTest::newRow("type 1, +50 Hz") << 1 << 50.0 << std::sin(2 * kPi * 50 / 727.2) * 727.2 / (2 * kPi) << 0.01;
    // With w = 0.432 rad the expected value is about 48.46 Hz for a 50 Hz tone. The sine reads low
    // as the tone rises, while the type 0 rows expect the tone itself.
    QTest::newRow("type 2, +50 Hz") << 2 << 50.0 << std::sin(2 * kPi * 50 / 727.2) * 727.2 / (2 * kPi) << 0.01;
}

void TestRttyDsp::frequencyDetector()
{
    QFETCH(int, type);
    QFETCH(double, tone);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    FrequencyDetector det;
    det.m_nType = type;
    det.m_dSampleRate = 727.2;
    det.Update();
    ComplexOscillator osc;
    osc.m_dSampleRate = 727.2;
    osc.m_dFrequency = tone;
    osc.Update();
    // Overwritten on every pass, so that only the last of 50 outputs is judged and the start-up is
    // ignored.
    float out = 0.0f;
    for (int i = 0; i < 50; ++i)
        out = det.Process(osc.NextExact());
    QVERIFY2(std::fabs(out - expected) < tolerance, qPrintable(QString::number(out)));
}

void TestRttyDsp::fastAtan2()
{
    float worst = 0.0f;
    for (int i = -180; i < 180; ++i) {
        // The offset of 0.001 rad keeps the sweep off exactly -pi, where the result could come
        // back as +pi and count as an error of a full turn.
        const double a = i * kPi / 180.0 + 0.001;
        worst = std::max(worst, float(std::fabs(FastAtan2(float(std::sin(a)), float(std::cos(a))) - a)));
    }
    QVERIFY2(worst < 0.008f, qPrintable(QString::number(worst)));
    QCOMPARE(FastAtan2(1.0f, 0.0f), float(kPi / 2));
    // The angle of the origin is undefined; the function must return 0 there. On the vertical
    // axis, where y / x would divide by zero, the results must be exactly pi/2 and -pi/2.
    QCOMPARE(FastAtan2(0.0f, 0.0f), 0.0f);
    QCOMPARE(FastAtan2(-1.0f, 0.0f), float(-kPi / 2));
}

void TestRttyDsp::spectrumPeak_data()
{
    QTest::addColumn<bool>("centre");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("bin");
    // The tone of a quarter of the rate falls in bin 256 / 4 = 64. Centring moves it by half the
    // size to 192, and mirroring then reverses the order: 255 - 192 = 63.
    const int n = 256;
    QTest::newRow("centred") << true << false << 3 * n / 4;
    QTest::newRow("centred, mirrored") << true << true << n / 4 - 1;
    QTest::newRow("not centred") << false << false << n / 4;
}

void TestRttyDsp::spectrumPeak()
{
    QFETCH(bool, centre);
    QFETCH(bool, mirror);
    QFETCH(int, bin);
    SpectrumAnalyser sa;
    sa.m_dSampleRate = 8000.0;
    sa.m_nSize = 256;
    sa.m_nWindowType = 9;
    sa.m_bCentre = centre;
    sa.m_bMirror = mirror;
    sa.Update();
    std::vector<DspComplex> x(256);
    // 0.25 cycles per sample is 2000 Hz at 8000 and makes exactly 64 cycles in the block, so the
    // tone sits on a bin centre and the peak is unambiguous.
    for (int i = 0; i < 256; ++i)
        x[size_t(i)] = std::polar(1.0f, float(2 * kPi * 0.25 * i));
    sa.AnalyseComplex(x.data());
    const auto peak = std::max_element(sa.m_afAverage.begin(), sa.m_afAverage.end()) - sa.m_afAverage.begin();
    QCOMPARE(int(peak), bin);
    QVERIFY(sa.m_afAverageDb[size_t(bin)] > -30.0f);
    // A bin is 8000 / 256 = 31.25 Hz wide. The centred axis starts at -4000 and its top bin is
    // 4000 - 31.25 = 3968.75, which comes first when mirrored.
    QCOMPARE(sa.m_afAxis[0], centre ? (mirror ? 3968.75f : -4000.0f) : 0.0f);
    // The axis reads the tone's frequency at its peak, in every layout.
    QCOMPARE(sa.m_afAxis[size_t(bin)], 2000.0f);
}

void TestRttyDsp::levelTracker()
{
    LevelTracker t;
    t.m_fRise = 0.5f;
    t.m_fFall = 0.25f;
    // The value moves by a share of the distance to the input, the rise share going up and the
    // fall share going down: 0 + 0.5 x 2 = 1, then 1 - 0.25 x 1 = 0.75.
    QCOMPARE(t.Update(2.0f), 1.0f);
    QCOMPARE(t.Update(0.0f), 0.75f);
    t.Reset();
    QCOMPARE(t.m_fValue, 0.0f);
}

void TestRttyDsp::fifoOverwritesOldest()
{
    FIFO f;
    f.m_nCapacity = 8;
    f.Allocate();
    const unsigned char in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Write reports all 10 bytes as taken although only 8 fit; 1 and 2 are lost without a sign in
    // the return value.
    QCOMPARE(f.Write(in, 10), 10);
    QCOMPARE(f.m_nFill, 8);
    unsigned char out[10] = {};
    // A read is cut to the fill. The third argument decides whether the bytes are removed.
    QCOMPARE(f.Read(out, 10, false), 8);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 8), QByteArray("\x03\x04\x05\x06\x07\x08\x09\x0a"));
    QCOMPARE(f.m_nFill, 8); // peek left them in place
    QCOMPARE(f.Read(out, 3, true), 3);
    QCOMPARE(int(out[0]), 3);
    QCOMPARE(f.m_nFill, 5);
    QCOMPARE(f.Read(out, 10, true), 5);
    QCOMPARE(int(out[0]), 6);
    // An empty FIFO returns 0 instead of failing.
    QCOMPARE(f.Read(out, 10, true), 0);
}

void TestRttyDsp::fifoWrapAndNull()
{
    FIFO f;
    f.m_nCapacity = 6;
    f.Allocate();
    const unsigned char a[4] = {1, 2, 3, 4};
    unsigned char out[6];
    f.Write(a, 4);
    f.Read(out, 3, true);
    f.Write(nullptr, 3); // zeros, wrapping around the end
    // The fill is now 1 + 3 + 2 = 6, exactly the capacity, so the 4 left over from the first write
    // is not overwritten.
    f.Write(a, 2);
    QCOMPARE(f.m_nFill, 6);
    QCOMPARE(f.Read(out, 6, true), 6);
    // The explicit length is needed because the expected bytes contain zeros, at which a plain
    // string literal would end.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 6), QByteArray("\x04\x00\x00\x00\x01\x02", 6));
    // ClearStorage zeroes bytes but keeps the fill.
    f.Write(a, 4);
    f.ClearStorage();
    QCOMPARE(f.m_nFill, 4);
    QCOMPARE(f.Read(out, 4, true), 4);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 4), QByteArray(4, '\0'));
}

// Generates a main with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRttyDsp)
#include "tst_rttydsp.moc"

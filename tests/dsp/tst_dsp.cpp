/*
 * Checks signal-processing blocks against hand-worked figures, direct sums and plain reference
 * loops. The blocks are driven through public fields: a test sets them, calls Update, SetRatio,
 * SetLength or SetSize to limit the values and rebuild what depends on them, then feeds samples.
 * The functions for peaks, sorting and windows are called directly on small arrays. The FFT is
 * compared with a direct sum, with a scalar loop that reads the object's own tables, and with
 * itself under another vector width. Each test builds its own objects; the wide-vector switch is
 * shared by the class, so the test that changes it turns it back on.
 */
#include "plugins/dsp/complexfft.h"
#include "plugins/dsp/dsparray.h"
#include "plugins/dsp/dspblocks.h"
#include "plugins/dsp/dspwindow.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

// |sum taps[i] e^(-j 2 pi f i)|, the magnitude response of an FIR at f.
double response(const float *taps, int n, double f)
{
    // The frequency f is a fraction of the sample rate, so 1200 Hz at 8000 Hz is 0.15. The sums
    // are kept in double so that their own rounding stays far below the 0.001 limits the filter
    // tests use.
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i) {
        re += taps[i] * std::cos(2.0 * kPi * f * i);
        im -= taps[i] * std::sin(2.0 * kPi * f * i);
    }
    return std::hypot(re, im);
}

} // namespace

class TstDsp : public QObject
{
    Q_OBJECT
private slots:
    void baseUpdate();
    void delayLineWindow();
    void delayLineUpdateClearsOnlyOnNewLength();
    void convolutionIsImpulseResponse();
    void convolutorLimitsTaps();
    void firLowPass();
    void firBandPass();
    void firOtherTypeKeepsCoefficients();
    void tactGenerator();
    void hermiteInterpolator();
    void resamplerUnity();
    void resamplerRatios_data();
    void resamplerRatios();
    void resamplerProcessBlock();
    void ringBuffer();
    void argMaxAndCentroid();
    void localPeak_data();
    void localPeak();
    void argMaxInterpolated_data();
    void argMaxInterpolated();
    void sorting();
    void fftRoundTrip();
    void fftMatchesDft();
    void fftSize();
    void fftIsTheScalarButterflyToTheBit();
    void fftWideVectorsGiveTheSameBits();
    void windowValues_data();
    void windowValues();
    void makeAndApplyWindow();
    void sincTaps();
};

void TstDsp::baseUpdate()
{
    DigitalSignalProcessor p;
    p.m_dSampleRate = -5.0;
    p.Update();
    // A negative rate is replaced by 1 and written back to the field, so callers see the value
    // really in use.
    QCOMPARE(p.m_dSampleRate, 1.0);
    QCOMPARE(p.m_dSamplePeriod, 1.0);
    p.m_dSampleRate = 8000.0;
    p.Update();
    QCOMPARE(p.m_dSamplePeriod, 1.0 / 8000.0);
    // Zero is not replaced like a negative rate: the period becomes 1 / 0, which is infinity in
    // floating point.
    p.m_dSampleRate = 0.0;
    p.Update();
    QVERIFY(std::isinf(p.m_dSamplePeriod));
}

void TstDsp::delayLineWindow()
{
    DoubleBufferVariativeDelay d;
    QCOMPARE(d.m_nLength, 1);
    QCOMPARE(d.m_nAllocated, 2);
    d.m_nLength = 3;
    d.Update();
    // Storage is twice the length. With each sample written in two places, the window can be read
    // as one unbroken run wherever the write position is.
    QCOMPARE(d.m_nAllocated, 6);
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f})
        d.Push(x);
    // The window runs from newest to oldest. After four pushes into a length of 3 the first sample
    // has dropped out, leaving 4, 3, 2.
    QCOMPARE(d.m_pfWindow[0], 4.0f);
    QCOMPARE(d.m_pfWindow[1], 3.0f);
    QCOMPARE(d.m_pfWindow[2], 2.0f);
    // Every sample is stored twice, N apart.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(d.m_pfStorage[i], d.m_pfStorage[i + 3]);

    // A length below 1 is raised to 1, so there is room for the newest sample at least.
    d.m_nLength = 0;
    d.Update();
    QCOMPARE(d.m_nLength, 1);
}

void TstDsp::delayLineUpdateClearsOnlyOnNewLength()
{
    DoubleBufferVariativeDelay d;
    d.m_nLength = 4;
    d.Update();
    const float block[] = {5.0f, 6.0f, 7.0f};
    d.PushBlock(block, 3);
    // The length is unchanged, so this second Update must keep the history. The block went in from
    // first to last, which makes 7 the newest sample and puts 5 two places back.
    d.Update();
    QCOMPARE(d.m_pfWindow[0], 7.0f);
    QCOMPARE(d.m_pfWindow[2], 5.0f);
    // A new length lays the storage out afresh, so the old samples are dropped and the window
    // starts from silence.
    d.m_nLength = 5;
    d.Update();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(d.m_pfWindow[i], 0.0f);
}

void TstDsp::convolutionIsImpulseResponse()
{
    Convolutor c;
    c.m_nLength = 3;
    c.Update();
    c.m_afCoefficients[0] = 1.0f;
    c.m_afCoefficients[1] = 2.0f;
    c.m_afCoefficients[2] = 3.0f;
    // A single 1 followed by zeros brings the coefficients out one by one, in index order. The
    // fourth output is 0 because the 1 has left the three-sample window.
    QCOMPARE(c.Process(1.0f), 1.0f);
    QCOMPARE(c.Process(0.0f), 2.0f);
    QCOMPARE(c.Process(0.0f), 3.0f);
    QCOMPARE(c.Process(0.0f), 0.0f);
    // Reset wipes the coefficients as well, so a filter needs its taps set again after it.
    c.Reset();
    QCOMPARE(c.m_afCoefficients[1], 0.0f);
}

void TstDsp::convolutorLimitsTaps()
{
    Convolutor c;
    // A length above the limit is cut to kMaxTaps and stored back in m_nLength; the storage
    // follows the reduced value, not the requested one.
    c.m_nLength = 20000;
    c.Update();
    QCOMPARE(c.m_nLength, Convolutor::kMaxTaps);
    QCOMPARE(c.m_nAllocated, 2 * Convolutor::kMaxTaps);
}

void TstDsp::firLowPass()
{
    FIRFilter f;
    QCOMPARE(f.m_dCutOff, 0.25);
    f.m_dSampleRate = 8000.0;
    // The cut-off is given in the unit of the sample rate, so the design frequency is 800 / 8000 =
    // 0.1. The default of 0.25 checked above is a fraction of a rate of 1.
    f.m_dCutOff = 800.0;
    f.m_nLength = 63;
    f.m_nWindowType = 6;
    f.Update();
    // With 63 taps the middle one is index 31. The type 6 window is 1 there, so the ideal value 2
    // * 0.1 comes through unchanged.
    QCOMPARE(f.m_afCoefficients[31], 2.0f * 0.1f); // centre tap 2f
    QCOMPARE(f.m_afCoefficients[30], f.m_afCoefficients[32]); // symmetric
    // The gain at zero frequency is the sum of the taps and only comes near 1, hence the
    // tolerance. The next line looks at 0.25, which is 2000 Hz and far beyond the 800 Hz cut-off.
    QVERIFY(std::fabs(response(f.m_afCoefficients, 63, 0.0) - 1.0) < 0.01);
    QVERIFY(response(f.m_afCoefficients, 63, 0.25) < 0.001);

    FIRFilter g; // type 1 is a low-pass too
    g.m_dSampleRate = 8000.0;
    g.m_dCutOff = 800.0;
    g.m_nLength = 63;
    g.m_nWindowType = 6;
    g.m_nFilterType = 1;
    g.Update();
    for (int i = 0; i < 63; ++i)
        QCOMPARE(g.m_afCoefficients[i], f.m_afCoefficients[i]);
}

void TstDsp::firBandPass()
{
    FIRFilter f;
    f.m_dSampleRate = 8000.0;
    f.m_dLowEdge = 1000.0;
    f.m_dHighEdge = 1400.0;
    f.m_nFilterType = 2;
    f.m_nLength = 127;
    f.m_nWindowType = 6;
    f.Update();
    // The middle of the 1000 to 1400 Hz band is 1200 Hz and must pass at nearly full level. Zero
    // frequency and 2400 Hz lie well outside on either side and must be suppressed.
    QVERIFY(std::fabs(response(f.m_afCoefficients, 127, 1200.0 / 8000.0) - 1.0) < 0.02);
    QVERIFY(response(f.m_afCoefficients, 127, 0.0) < 0.001);
    QVERIFY(response(f.m_afCoefficients, 127, 2400.0 / 8000.0) < 0.001);
}

void TstDsp::firOtherTypeKeepsCoefficients()
{
    FIRFilter f;
    f.m_nLength = 4;
    // Type 7 selects no design, so Update leaves the taps alone and coefficients loaded by hand
    // survive it. The value 42 is a marker that a recalculation would overwrite.
    f.m_nFilterType = 7;
    f.m_afCoefficients[2] = 42.0f;
    f.Update();
    QCOMPARE(f.m_afCoefficients[2], 42.0f);
}

void TstDsp::tactGenerator()
{
    TactGenerator t;
    QCOMPARE(t.m_dTactFrequency, 0.5);
    QCOMPARE(t.m_dIncrement, 0.5);
    // Each Tick adds the increment to the phase and reports true on reaching 1, then takes 1 off.
    // With 0.5 the phase goes 0.5, 1.0, so the second call fires and leaves 0.
    QVERIFY(!t.Tick());
    QVERIFY(t.Tick());
    QCOMPARE(t.m_dPhase, 0.0);

    t.m_dSampleRate = 1.0;
    t.m_dTactFrequency = 0.3;
    t.Update();
    t.Reset();
    QVERIFY(!t.Tick());
    QVERIFY(!t.Tick());
    QVERIFY(!t.Tick());
    QVERIFY(t.Tick()); // phase 1.2 -> 0.2
    // The fraction is the leftover phase divided by the increment, 0.2 / 0.3, about 0.667. It
    // tells how far, in samples, the tact point lies before the current sample.
    QVERIFY(std::fabs(t.m_dFraction - 0.2 / 0.3) < 1e-9);

    // A tact frequency above the sample rate is cut to that rate, here 1, so that one Tick never
    // has to report more than one tact.
    t.m_dTactFrequency = 5.0;
    t.Update();
    QCOMPARE(t.m_dTactFrequency, 1.0);
    // A negative frequency is not cut to zero but falls back to 0.5. The ratio of rate to tact is
    // then 1 / 0.5 = 2.
    t.m_dTactFrequency = -1.0;
    t.Update();
    QCOMPARE(t.m_dTactFrequency, 0.5);
    QCOMPARE(t.m_dRateToTact, 2.0);
}

void TstDsp::hermiteInterpolator()
{
    // The argument of Evaluate counts samples back from the newest. At whole positions between the
    // two middle points the curve passes exactly through the stored samples.
    HermiteInterpolator h;
    for (float x : {3.0f, -1.0f, 4.0f, 10.0f})
        h.Push(x);
    // x0 = 10 (newest), x1 = 4, x2 = -1, x3 = 3
    QCOMPARE(h.Evaluate(1.0f), 4.0f);
    QCOMPARE(h.Evaluate(2.0f), -1.0f);

    // Catmull-Rom reproduces a straight line exactly.
    HermiteInterpolator line;
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f})
        line.Push(x);
    // The newest sample is 3 and the line falls by 1 per sample going back, so 1.25 samples back
    // is 3 - 1.25 = 1.75.
    QVERIFY(std::fabs(line.Evaluate(1.25f) - 1.75f) < 1e-6f);
}

void TstDsp::resamplerUnity()
{
    // With the ratio left at its default every input gives one output, equal to the input and
    // without delay.
    Resampler r;
    for (float x : {0.5f, -2.0f, 7.0f}) {
        QCOMPARE(r.PushSample(x), 1);
        QVERIFY(r.HasOutput());
        QCOMPARE(r.PopSample(), x);
        QVERIFY(!r.HasOutput());
    }
    // Popping from an empty resampler gives 0 and must not drive the count negative, or HasOutput
    // would be wrong after the next push.
    QCOMPARE(r.PopSample(), 0.0f);
    QCOMPARE(r.m_nCount, 0);
}

void TstDsp::resamplerRatios_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QVector<int>>("outputsPerInput");
    QTest::addColumn<double>("step"); // output step on a ramp of input step 1

    QTest::newRow("2") << 2.0 << QVector<int> {2, 2, 2, 2, 2, 2, 2, 2} << 0.5;
    // At a ratio of 0.5 the first input gives no output and the second gives one. Each output then
    // covers two inputs, so a ramp that rises by 1 per input rises by 2 per output.
    QTest::newRow("0.5") << 0.5 << QVector<int> {0, 1, 0, 1, 0, 1, 0, 1} << 2.0;
    QTest::newRow("4") << 4.0 << QVector<int> {4, 4, 4, 4, 4, 4, 4, 4} << 0.25;
}

void TstDsp::resamplerRatios()
{
    QFETCH(double, ratio);
    QFETCH(QVector<int>, outputsPerInput);
    QFETCH(double, step);

    Resampler r;
    r.m_dRatio = ratio;
    // Changing the field alone is not enough; SetRatio has to be called before the first sample.
    r.SetRatio();
    std::vector<float> out;
    // Forty inputs give 160, 80 or 20 outputs for the three ratios. The slope check starts at
    // output 16, which is four inputs at ratio 4, and still has three steps to look at when the
    // ratio is 0.5.
    for (int i = 0; i < 40; ++i) {
        const int n = r.PushSample(float(i));
        if (i < outputsPerInput.size())
            QCOMPARE(n, outputsPerInput.at(i));
        // The queue is emptied after every push, so the next count from PushSample concerns that
        // push alone.
        while (r.HasOutput())
            out.push_back(r.PopSample());
    }
    // After the interpolator has filled, a ramp comes out as a ramp.
    for (size_t k = 16; k + 1 < out.size(); ++k)
        QVERIFY2(std::fabs(out[k + 1] - out[k] - step) < 1e-4, qPrintable(QString::number(k)));
}

void TstDsp::resamplerProcessBlock()
{
    std::vector<float> in(64);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(std::sin(0.3 * double(i)));

    Resampler a;
    a.m_dRatio = 3.0;
    a.SetRatio();
    // Three outputs per input are expected, 192 in all, with one spare place. ProcessBlock is
    // given no output size, so the caller must provide enough room.
    std::vector<float> byBlock(in.size() * 3 + 1);
    const int n = a.ProcessBlock(in.data(), int(in.size()), byBlock.data());

    // The same input goes sample by sample through a second resampler with the same ratio; both
    // ways have to agree in count and in every value.
    Resampler b;
    b.m_dRatio = 3.0;
    b.SetRatio();
    std::vector<float> bySample;
    for (float x : in) {
        b.PushSample(x);
        while (b.HasOutput())
            bySample.push_back(b.PopSample());
    }
    QCOMPARE(n, int(bySample.size()));
    QCOMPARE(n, 192);
    for (int i = 0; i < n; ++i)
        QCOMPARE(byBlock[size_t(i)], bySample[size_t(i)]);

    // Output into the input buffer is refused with 0. At ratio 3 the results would overwrite
    // inputs that have not been read yet.
    QCOMPARE(a.ProcessBlock(in.data(), int(in.size()), in.data()), 0);

    Resampler unity;
    std::vector<float> copy(in.size());
    QCOMPARE(unity.ProcessBlock(in.data(), int(in.size()), copy.data()), int(in.size()));
    QCOMPARE(copy, in);
}

void TstDsp::ringBuffer()
{
    FloatRingBuffer r;
    r.m_nLength = 3;
    r.SetLength();
    QCOMPARE(r.m_nAllocated, 6);
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f})
        r.Push(x);
    // WindowStart(n) points at the oldest of the last n samples and the values run forward in
    // time, the reverse of the delay line's order. A shorter window ends at the same newest
    // sample, so WindowStart(1) holds 4.
    const float *w = r.WindowStart(3);
    QCOMPARE(w[0], 2.0f);
    QCOMPARE(w[1], 3.0f);
    QCOMPARE(w[2], 4.0f);
    QCOMPARE(r.WindowStart(1)[0], 4.0f);
    r.Clear();
    QCOMPARE(r.WindowStart(3)[2], 0.0f);

    // The 9 is pushed so that there is something to lose: a changed length must leave the buffer
    // full of zeros.
    r.Push(9.0f);
    r.m_nLength = 5;
    r.SetLength();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(r.WindowStart(5)[i], 0.0f);
    r.m_nLength = -2;
    r.SetLength();
    QCOMPARE(r.m_nLength, 1);
}

void TstDsp::argMaxAndCentroid()
{
    const float v[] = {5.0f, 7.0f, 7.0f, 1.0f};
    // Both ends of the range are included and the first of equal maxima wins, so the two sevens
    // give index 1. An empty range returns its start index, which callers can't tell from a real
    // result.
    QCOMPARE(ArgMax(v, 0, 3), 1);
    QCOMPARE(ArgMax(v, 2, 1), 2); // empty range
    QCOMPARE(ArgMax(v, 3, 3), 3);

    const float c[] = {0.0f, 1.0f, 2.0f, 1.0f};
    // The mean index weighted by value: (1 * 1 + 2 * 2 + 3 * 1) / (1 + 2 + 1) = 8 / 4 = 2.
    QCOMPARE(Centroid(c, 0, 3), 2.0f);
    QCOMPARE(Centroid(c, 0, 0), 0.0f); // sum 0
    QCOMPARE(Centroid(c, 3, 2), 0.0f); // empty
    // The weighted mean would be -2 / -3, about 0.67, but a sum that is not positive gives 0, just
    // as a zero sum does.
    const float neg[] = {-1.0f, -2.0f};
    QCOMPARE(Centroid(neg, 0, 1), 0.0f);
}

void TstDsp::localPeak_data()
{
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("expected");

    QTest::newRow("monotonic") << QVector<float> {1, 2, 3, 4, 5} << 0 << 4 << -1;
    QTest::newRow("strongest") << QVector<float> {0, 3, 0, 5, 0, 4, 0} << 0 << 6 << 3;
    // The scan may run in either direction and finds the same peak. Direction matters only between
    // equal peaks, where the one met first is kept, as the two tie rows show.
    QTest::newRow("backwards") << QVector<float> {0, 3, 0, 5, 0, 4, 0} << 6 << 0 << 3;
    QTest::newRow("tie, forwards first") << QVector<float> {0, 5, 0, 5, 0} << 0 << 4 << 1;
    QTest::newRow("tie, backwards first") << QVector<float> {0, 5, 0, 5, 0} << 4 << 0 << 3;
    // Index 1 is higher than both its neighbours, but -250 lies under the floor of -200, so there
    // is no result.
    QTest::newRow("below -200") << QVector<float> {-300, -250, -300} << 0 << 2 << -1;
    // The end index serves only as a neighbour: 9 is the largest value but no candidate, and 2 is
    // not a peak because 9 stands beside it.
    QTest::newRow("end is a neighbour") << QVector<float> {0, 1, 2, 9} << 0 << 3 << -1;
    QTest::newRow("start equals end") << QVector<float> {0, 1, 0} << 1 << 1 << -1;
}

void TstDsp::localPeak()
{
    QFETCH(QVector<float>, values);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, expected);
    QCOMPARE(FindStrongestLocalPeak(values.constData(), start, end), expected);
}

void TstDsp::argMaxInterpolated_data()
{
    QTest::addColumn<QVector<float>>("values"); // one guard value each side
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<float>("expected");

    QTest::newRow("both neighbours low") << QVector<float> {0, 1, 3, 1, 0} << 0 << 4 << 2.0f;
    // The peak 5 at index 2 is averaged with its strong left neighbour 4, weighted by value: (1 *
    // 4 + 2 * 5) / 9 = 14 / 9, which equals 2 - 4 / 9.
    QTest::newRow("left reaches threshold") << QVector<float> {2, 4, 5, 0} << 0 << 3 << float(2.0 - 4.0 / 9.0);
    QTest::newRow("all zero") << QVector<float> {0, 0, 0, 0} << 1 << 2 << 1.0f;
    // The range holds index 1 alone, yet the result lies halfway to index 0, which is outside it.
    // The function reads beside the range, so callers must own one valid element on each side of
    // it.
    QTest::newRow("single element") << QVector<float> {6, 6, 2} << 1 << 1 << 0.5f;
}

void TstDsp::argMaxInterpolated()
{
    QFETCH(QVector<float>, values);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(float, expected);
    QVERIFY(std::fabs(ArgMaxInterpolated(values.constData(), from, to) - expected) < 1e-6f);
}

void TstDsp::sorting()
{
    const float src[] = {3.0f, 1.0f, 2.0f, 1.0f};
    float values[4];
    int idx[4];
    // The source stays as it is; values receives the sorted copy and idx the place each value came
    // from, so src[idx[i]] equals values[i].
    SortWithIndex(src, 4, values, idx);
    QCOMPARE(std::vector<float>(values, values + 4), (std::vector<float> {1, 1, 2, 3}));
    // selection sort: the first 1 (index 1) moves first; the swap carries 3 to index 3
    QCOMPARE(std::vector<int>(idx, idx + 4), (std::vector<int> {1, 3, 2, 0}));

    int order[4];
    ArgSort(src, 4, order);
    QCOMPARE(std::vector<int>(order, order + 4), (std::vector<int> {1, 3, 2, 0}));
    QCOMPARE(src[0], 3.0f); // input untouched

    double d[] = {2.5, -1.0, 2.5, 0.0};
    SortInPlace(d, 4);
    QCOMPARE(std::vector<double>(d, d + 4), (std::vector<double> {-1.0, 0.0, 2.5, 2.5}));
    double one[] = {7.0};
    SortInPlace(one, 1);
    QCOMPARE(one[0], 7.0);
}

void TstDsp::fftRoundTrip()
{
    QRandomGenerator rng(42);
    ComplexFFT fft;
    fft.SetSize(256);
    std::vector<DspComplex> x(256), y;
    for (auto &v : x)
        v = DspComplex(float(rng.generateDouble() - 0.5), float(rng.generateDouble() - 0.5));
    y = x;
    fft.Transform(y.data(), true);
    fft.Transform(y.data(), false);
    for (size_t i = 0; i < x.size(); ++i) {
        // Neither direction divides by the size, so forward followed by inverse returns the input
        // multiplied by 256. Callers that need the original level must scale it themselves.
        QVERIFY(std::abs(y[i] - 256.0f * x[i]) < 1e-3f);
    }
}

void TstDsp::fftMatchesDft()
{
    const int n = 16;
    QRandomGenerator rng(7);
    std::vector<DspComplex> x(n);
    for (auto &v : x)
        v = DspComplex(float(rng.generateDouble() - 0.5), float(rng.generateDouble() - 0.5));
    ComplexFFT fft;
    fft.SetSize(n);
    for (bool forward : {true, false}) {
        std::vector<DspComplex> y = x;
        fft.Transform(y.data(), forward);
        // Forward uses the negative exponent and inverse the positive one, both unscaled. The
        // direct sum is done in double, so the tolerance covers the rounding of the float
        // transform.
        const double sign = forward ? -1.0 : 1.0;
        for (int k = 0; k < n; ++k) {
            std::complex<double> s;
            for (int m = 0; m < n; ++m)
                s += std::complex<double>(x[size_t(m)]) * std::polar(1.0, sign * 2.0 * kPi * k * m / n);
            QVERIFY(std::abs(std::complex<double>(y[size_t(k)]) - s) < 1e-4);
        }
    }
}

// The transform's vector path must give the plain radix-2 loop's results
// to the bit: the decoders were tuned on them.
void TstDsp::fftIsTheScalarButterflyToTheBit()
{
    QRandomGenerator rng(11);
    // Size 1 runs no butterfly stage, and the small sizes have stages shorter than a vector, so
    // the scalar and the vector paths are both reached.
    for (int n : {1, 2, 4, 8, 32, 1024, 8192}) {
        ComplexFFT fft;
        fft.SetSize(n);
        std::vector<DspComplex> x(static_cast<size_t>(n));
        // Real parts are a thousand times larger than imaginary ones, so a changed order of
        // operations is likely to show in the last bits.
        for (auto &v : x)
            v = DspComplex(float(rng.generateDouble() - 0.5) * 1e3f, float(rng.generateDouble() - 0.5));
        for (bool forward : {true, false}) {
            std::vector<DspComplex> ours = x;
            fft.Transform(ours.data(), forward);
            // The plain loop, from the tables of the object.
            std::vector<DspComplex> plain = x;
            for (int i = 0; i < n; ++i) {
                const int r = fft.m_anBitReverse[size_t(i)];
                // Bit reversal is its own inverse, so each pair turns up twice in the loop;
                // without i < r the second swap would undo the first.
                if (i < r)
                    std::swap(plain[size_t(i)], plain[size_t(r)]);
            }
            // The inverse is the forward transform with real and imaginary parts exchanged before
            // and after. This way one set of twiddles and one loop serve both directions.
            if (!forward) {
                for (auto &v : plain)
                    v = DspComplex(v.imag(), v.real());
            }
            for (int half = 1; half < n; half *= 2) {
                for (int block = 0; block < n; block += 2 * half) {
                    for (int k = 0; k < half; ++k) {
                        // The factors of the stages lie one after another, and the stage of width
                        // half starts at index half: for half = 4 these are entries 4 to 7.
                        const DspComplex w = fft.m_aStageTwiddle[size_t(half + k)];
                        DspComplex &a = plain[size_t(block + k)];
                        DspComplex &b = plain[size_t(block + half + k)];
                        // This multiplies b by the conjugate of w, because the table holds the
                        // factors with a positive exponent while the forward transform needs a
                        // negative one.
                        const float tr = b.real() * w.real() + b.imag() * w.imag();
                        const float ti = b.imag() * w.real() - b.real() * w.imag();
                        // The difference goes into b first because it needs the old a, which the
                        // next line overwrites.
                        b = DspComplex(a.real() - tr, a.imag() - ti);
                        a = DspComplex(a.real() + tr, a.imag() + ti);
                    }
                }
            }
            if (!forward) {
                for (auto &v : plain)
                    v = DspComplex(v.imag(), v.real());
            }
            // Comparing bytes is stricter than comparing values: it tells 0 from -0, which ==
            // treats as equal.
            QVERIFY2(std::memcmp(ours.data(), plain.data(), size_t(n) * sizeof(DspComplex)) == 0,
                     qPrintable(QStringLiteral("n %1 forward %2").arg(n).arg(forward)));
        }
    }
}

// Eight-lane butterflies (where the processor has them) against the
// four-lane ones, and the bit-reversal exchanges against the table.
void TstDsp::fftWideVectorsGiveTheSameBits()
{
    QRandomGenerator rng(13);
    for (int n : {4, 8, 16, 64, 2048, 131072}) {
        ComplexFFT fft;
        fft.SetSize(n);
        std::vector<int> moved;
        for (size_t s = 0; s < fft.m_anSwaps.size(); s += 2) {
            // Each exchange is stored once as a pair, lower index first, so going through the list
            // swaps every pair exactly once.
            QVERIFY(fft.m_anSwaps[s] < fft.m_anSwaps[s + 1]);
            QCOMPARE(fft.m_anBitReverse[size_t(fft.m_anSwaps[s])], fft.m_anSwaps[s + 1]);
            moved.push_back(fft.m_anSwaps[s]);
            moved.push_back(fft.m_anSwaps[s + 1]);
        }
        int fixed = 0;
        for (int i = 0; i < n; ++i)
            fixed += fft.m_anBitReverse[size_t(i)] == i ? 1 : 0;
        std::sort(moved.begin(), moved.end());
        QVERIFY(std::adjacent_find(moved.begin(), moved.end()) == moved.end());
        // No index is listed twice, and the listed ones together with those that are their own
        // reverse make up the whole size. For n = 8 the pairs are 1 with 4 and 3 with 6, while 0,
        // 2, 5 and 7 stay in place.
        QCOMPARE(int(moved.size()) + fixed, n);
        std::vector<DspComplex> x(static_cast<size_t>(n));
        for (auto &v : x)
            v = DspComplex(float(rng.generateDouble() - 0.5) * 1e4f, float(rng.generateDouble() - 0.5));
        for (bool forward : {true, false}) {
            std::vector<DspComplex> wide = x, narrow = x;
            ComplexFFT::AllowWideVectors(true);
            fft.Transform(wide.data(), forward);
            ComplexFFT::AllowWideVectors(false);
            fft.Transform(narrow.data(), forward);
            // The switch is static and acts on every ComplexFFT. It is restored before the check,
            // since a failing QVERIFY2 returns at once and would leave it off for later tests.
            ComplexFFT::AllowWideVectors(true);
            QVERIFY2(std::memcmp(wide.data(), narrow.data(), size_t(n) * sizeof(DspComplex)) == 0,
                     qPrintable(QStringLiteral("n %1 forward %2").arg(n).arg(forward)));
        }
    }
}

void TstDsp::fftSize()
{
    ComplexFFT fft;
    QCOMPARE(fft.Size(), 1024);
    // A size that is not a power of two is rounded down, so 1000 gives 512. Callers have to ask
    // Size for the length Transform will really work on.
    fft.SetSize(1000);
    QCOMPARE(fft.Size(), 512);
    QCOMPARE(int(fft.m_anBitReverse.size()), 512);
    QCOMPARE(int(fft.m_aTwiddle.size()), 256);
    QCOMPARE(fft.m_anBitReverse[1], 256);
    // With 9 index bits, 6 is 000000110 and reads backwards as 011000000, which is 192.
    QCOMPARE(fft.m_anBitReverse[6], 192);
    const DspComplex *before = fft.m_aTwiddle.data();
    // Setting the current size again leaves the tables where they are, so the call is cheap to
    // repeat.
    fft.SetSize(512);
    QCOMPARE(fft.m_aTwiddle.data(), before);
    fft.SetSize(1);
    QCOMPARE(fft.Size(), 1);
    DspComplex one(2.0f, 3.0f);
    fft.Transform(&one, true);
    QCOMPARE(one, DspComplex(2.0f, 3.0f));
}

void TstDsp::windowValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expected");

    QTest::newRow("rect") << 0 << 0.1f << 1.0f;
    QTest::newRow("triangle centre") << 1 << 0.5f << 1.0f;
    QTest::newRow("triangle quarter") << 1 << 0.25f << 0.5f;
    QTest::newRow("sine centre") << 2 << 0.5f << 1.0f;
    QTest::newRow("Hann centre") << 3 << 0.5f << 1.0f;
    QTest::newRow("Hann edge") << 3 << 0.0f << 0.0f;
    // The window position runs from 0 to 1 with its centre at 0.5. Hamming does not reach zero at
    // the edge: 0.54 - 0.46 = 0.08.
    QTest::newRow("Hamming edge") << 4 << 0.0f << 0.08f;
    QTest::newRow("Hamming centre") << 4 << 0.5f << 1.0f;
    QTest::newRow("type 5 centre") << 5 << 0.5f << 1.0f;
    QTest::newRow("Blackman edge") << 6 << 0.0f << 0.0f;
    QTest::newRow("Blackman centre") << 6 << 0.5f << 1.0f;
    QTest::newRow("sinc centre") << 7 << 0.5f << 1.0f;
    QTest::newRow("type 8 centre") << 8 << 0.5f << 1.0f;
    QTest::newRow("Blackman-Harris centre") << 9 << 0.5f << 1.0f;
    QTest::newRow("Blackman-Nuttall centre") << 10 << 0.5f << 1.0f;
    QTest::newRow("flat top centre") << 11 << 0.5f << 1.0f;
    QTest::newRow("type 12 centre") << 12 << 0.5f << 1.0f;
    // Both ends give e^(-0.7071), about 0.493; the following row shows that the lower half mirrors
    // the upper one.
    QTest::newRow("type 13 upper") << 13 << 1.0f << float(std::exp(-0.5 * std::sqrt(2.0)));
    QTest::newRow("type 13 mirrored") << 13 << 0.0f << float(std::exp(-0.5 * std::sqrt(2.0)));
    // Numbers without a window give 0, not 1, so a wrong type silences a signal instead of leaving
    // it unshaped.
    QTest::newRow("unknown") << 15 << 0.5f << 0.0f;
    QTest::newRow("negative") << -1 << 0.5f << 0.0f;
}

void TstDsp::windowValues()
{
    QFETCH(int, type);
    QFETCH(float, x);
    QFETCH(float, expected);
    QVERIFY2(std::fabs(WindowFunction(x, type) - expected) < 1e-5f,
             qPrintable(QString::number(WindowFunction(x, type))));
}

void TstDsp::makeAndApplyWindow()
{
    for (int type = 0; type <= 11; ++type) {
        // The 5 must be overwritten: a window of one point is 1 for each of these types, even
        // those that are zero at the edge.
        float one = 5.0f;
        MakeWindow(&one, 1, type);
        QCOMPARE(one, 1.0f);
    }
    float w[4];
    // Point i lies at (i + 1) / (n + 2), so the Hann values start at 0.25 and end at 0.75: the
    // edge zeros are avoided, but the window is not symmetric.
    MakeWindow(w, 4, 3); // points 1/6 .. 4/6
    QVERIFY(std::fabs(w[0] - WindowFunction(1.0f / 6.0f, 3)) < 1e-6f);
    QVERIFY(std::fabs(w[3] - WindowFunction(4.0f / 6.0f, 3)) < 1e-6f);
    QVERIFY(w[0] > 0.0f);

    float taps[5] = {1, 1, 1, 1, 1};
    // Here the points are i / (n - 1), that is 0, 0.25, 0.5, 0.75 and 1, so both end taps become
    // zero, unlike with MakeWindow. The taps are multiplied in place.
    ApplyWindow(taps, 5, 3);
    const float hann[5] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 5; ++i)
        QVERIFY(std::fabs(taps[i] - hann[i]) < 1e-6f);
}

void TstDsp::sincTaps()
{
    // At 0 the quotient sin(x) / x would be 0 / 0, so the limit value 1 has to be returned.
    QCOMPARE(Sinc(0.0f), 1.0f);
    float t[5];
    // The tap k places from the centre is sin(2 pi f k) / (pi k), with 2f = 0.5 in the centre. For
    // f = 0.25 the neighbours are 1 / pi, about 0.318, and the outer taps are sin(pi) / (2 pi),
    // zero up to rounding.
    SincTaps(t, 5, 0.25f);
    QCOMPARE(t[2], 0.5f);
    QVERIFY(std::fabs(t[1] - float(1.0 / kPi)) < 1e-6f);
    QVERIFY(std::fabs(t[3] - float(1.0 / kPi)) < 1e-6f);
    QVERIFY(std::fabs(t[0]) < 1e-6f);
}

QTEST_GUILESS_MAIN(TstDsp)
#include "tst_dsp.moc"

// Walsh-Hadamard transforms, split FFT, fixed-point FIR filter and signal
// detector of the multi-tone FSK engine.

#include "plugins/fsk/intfirfilter.h"
#include "plugins/fsk/mtfskkernels.h"
#include "plugins/fsk/signaldetector.h"
#include "plugins/mfsk/mfskcarrier.h"

#include <QtTest>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {
// Written out because M_PI is not part of standard C++.
const double kPi = 3.14159265358979323846;
// Counts one bits; the tests use its parity to work out the sign of a Walsh function.
int popcount(unsigned v)
{
    return int(std::bitset<32>(v).count());
}
} // namespace

// Checks the kernels against closed forms, small results worked by hand and fixed-seed random
// input, so a failure can be repeated exactly. The filter and detector tests build a new object
// each time, because both keep samples between calls.
class TstMtFskDsp : public QObject
{
    Q_OBJECT
private slots:
    void whtUnitVectors_data();
    void whtUnitVectors();
    void whtIndex31();
    void whtTranspose_data();
    void whtTranspose();
    void fftSizes();
    void fftTone_data();
    void fftTone();
    void fftMatchesDft();

    void firLowPassTap();
    void firConstantSettles();
    void firSaturation();
    void firDelay();
    void firRedesign();
    void firBandsMerge_data();
    void firBandsMerge();

    void detectorDefaults();
    void detectorClamps();
    void detectorSilence();
    void detectorTone();
    void detectorNoiseStaysClosed();

    void carrierEstimateKeepsCentre();
};

void TstMtFskDsp::whtUnitVectors_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("index");
    QTest::newRow("16/0") << 16 << 0;
    QTest::newRow("16/15") << 16 << 15;
    QTest::newRow("32/0") << 32 << 0;
    QTest::newRow("32/5") << 32 << 5;
    QTest::newRow("64/1") << 64 << 1;
    QTest::newRow("64/42") << 64 << 42;
}

// A single 1 at the input position brings out one column of the transform matrix.
void TstMtFskDsp::whtUnitVectors()
{
    QFETCH(int, n);
    QFETCH(int, index);
    std::vector<double> v(size_t(n), 0.0);
    v[size_t(index)] = 1.0;
    WalshHadamardTransform(v.data(), n);
    for (int k = 0; k < n; ++k) {
        // The sign is negative when index & ~k has an odd number of ones. For index 5, k = 0
        // leaves 5 with two ones, so +1; k = 1 leaves 4 with one, so -1. The high ones in ~k do no
        // harm, as index is below n.
        const double expected = (popcount(unsigned(index) & ~unsigned(k)) % 2) ? -1.0 : 1.0;
        QCOMPARE(v[size_t(k)], expected);
    }
}

// Index 31 has all five bits set, so 31 & ~k has 5 minus the ones in k, and the sign turns with
// the parity of k.
void TstMtFskDsp::whtIndex31()
{
    std::vector<double> v(32, 0.0);
    v[31] = 1.0;
    WalshHadamardTransform(v.data(), 32);
    // -1 where k has an even number of one bits, +1 where odd.
    QCOMPARE(v[0], -1.0);
    QCOMPARE(v[3], -1.0);
    QCOMPARE(v[5], -1.0);
    QCOMPARE(v[6], -1.0);
    QCOMPARE(v[1], 1.0);
    QCOMPARE(v[2], 1.0);
    QCOMPARE(v[4], 1.0);
    QCOMPARE(v[7], 1.0);
    QCOMPARE(v[31], 1.0);
    std::vector<float> f(v.begin(), v.end());
    // The float transform undoes the double one up to a factor of n: the 1 at position 31 comes
    // back as 32 and the rest cancel to exact zeros.
    WalshHadamardTransformF(f.data(), 32);
    for (int k = 0; k < 32; ++k)
        QCOMPARE(f[size_t(k)], k == 31 ? 32.0f : 0.0f);
}

void TstMtFskDsp::whtTranspose_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    QTest::newRow("64") << 64;
}

// The two transforms are not the same matrix but transposes of each other, and one after the other
// they give n times the input.
void TstMtFskDsp::whtTranspose()
{
    QFETCH(int, n);
    std::mt19937 gen(7);
    // Small integers keep the sums exact in float: with n = 64 the first pass reaches at most 512
    // and the second 32768, so the results can be compared without a tolerance.
    std::uniform_int_distribution<int> d(-8, 8);
    std::vector<double> x(static_cast<size_t>(n));
    for (double &v : x)
        v = d(gen);
    std::vector<double> y = x;
    WalshHadamardTransform(y.data(), n);
    std::vector<float> z(y.begin(), y.end());
    WalshHadamardTransformF(z.data(), n);
    for (int k = 0; k < n; ++k)
        QCOMPARE(double(z[size_t(k)]), n * x[size_t(k)]);
    // Closed form of the float transform on the same input.
    std::vector<float> w(x.begin(), x.end());
    WalshHadamardTransformF(w.data(), n);
    for (int k = 0; k < n; ++k) {
        double s = 0.0;
        for (int j = 0; j < n; ++j)
            s += ((popcount(unsigned(k) & ~unsigned(j)) % 2) ? -1.0 : 1.0) * x[size_t(j)];
        QCOMPARE(double(w[size_t(k)]), s);
    }
}

// A length that is not a power of two is cut down to the next lower one: 20 is handled as 16, and
// the last four points stay as they were. Lengths 1 and 0 change nothing.
void TstMtFskDsp::fftSizes()
{
    std::vector<float> re(20), im(20);
    for (int i = 0; i < 20; ++i) {
        re[size_t(i)] = float(i + 1);
        im[size_t(i)] = float(-i);
    }
    const std::vector<float> re0 = re, im0 = im;
    SplitComplexFft(re.data(), im.data(), 20);
    for (int i = 16; i < 20; ++i) {
        QCOMPARE(re[size_t(i)], re0[size_t(i)]);
        QCOMPARE(im[size_t(i)], im0[size_t(i)]);
    }
    float sumRe = 0;
    for (int i = 0; i < 16; ++i)
        sumRe += re0[size_t(i)];
    QCOMPARE(re[0], sumRe); // bin 0 is the plain sum of the first 16 points

    re = re0;
    im = im0;
    SplitComplexFft(re.data(), im.data(), 1);
    SplitComplexFft(re.data(), im.data(), 0);
    QCOMPARE(re, re0);
    QCOMPARE(im, im0);

    // The two-point case by hand: sum (3 + 5, 1 - 2) = (8, -1), difference (3 - 5, 1 + 2) = (-2,
    // 3).
    float r2[2] = {3.0f, 5.0f};
    float i2[2] = {1.0f, -2.0f};
    SplitComplexFft(r2, i2, 2);
    QCOMPARE(r2[0], 8.0f);
    QCOMPARE(i2[0], -1.0f);
    QCOMPARE(r2[1], -2.0f);
    QCOMPARE(i2[1], 3.0f);
}

// The rows fix the sign convention. The transform multiplies by a positive exponent, so a tone
// with exponent -3 peaks in bin 3, and one with +3 peaks in bin -3, which is 13 of 16.
void TstMtFskDsp::fftTone_data()
{
    QTest::addColumn<int>("sign");
    QTest::addColumn<int>("bin");
    QTest::newRow("negative exponent") << -1 << 3;
    QTest::newRow("positive exponent") << 1 << 13;
}

void TstMtFskDsp::fftTone()
{
    QFETCH(int, sign);
    QFETCH(int, bin);
    float re[16], im[16];
    for (int m = 0; m < 16; ++m) {
        const double a = sign * 2.0 * kPi * m * 3 / 16.0;
        re[m] = float(std::cos(a));
        im[m] = float(std::sin(a));
    }
    SplitComplexFft(re, im, 16);
    for (int k = 0; k < 16; ++k) {
        const double mag = std::hypot(re[k], im[k]);
        if (k == bin)
            QVERIFY(std::fabs(mag - 16.0) < 1e-4);
        else
            QVERIFY2(mag < 1e-4, qPrintable(QString::number(k)));
    }
}

void TstMtFskDsp::fftMatchesDft()
{
    const int n = 64;
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        re[size_t(i)] = d(gen);
        im[size_t(i)] = d(gen);
    }
    const std::vector<float> re0 = re, im0 = im;
    SplitComplexFft(re.data(), im.data(), n);
    for (int k = 0; k < n; ++k) {
        std::complex<double> s;
        // The direct sum uses a positive exponent and no 1 / n factor; a change to either in the
        // fast transform would show here.
        for (int m = 0; m < n; ++m)
            s += std::complex<double>(re0[size_t(m)], im0[size_t(m)]) * std::polar(1.0, 2.0 * kPi * m * k / n);
        QVERIFY(std::fabs(s.real() - re[size_t(k)]) < 1e-3);
        QVERIFY(std::fabs(s.imag() - im[size_t(k)]) < 1e-3);
    }
}

// Just half of the symmetric filter is stored: tap 0 is the centre and 16 taps stand for a length
// of 2 * 16 - 1 = 31. The centre tap is 2 * 0.0635 * 32768 = 4161.5, held as 4161.
void TstMtFskDsp::firLowPassTap()
{
    CIntFirFilter f;
    f.design(16, 0, 0.0635, 0.0);
    QCOMPARE(f.count(), 16);
    QCOMPARE(f.length(), 31);
    QCOMPARE(f.type(), 0);
    QCOMPARE(f.taps()[0], 4161);
    // Hamming window: 0.08 just beyond the end, so the last tap is small
    // but not zero, and every tap stays below the centre one.
    for (int k = 1; k < 16; ++k)
        QVERIFY(f.taps()[k] < f.taps()[0]);
}

void TstMtFskDsp::firConstantSettles()
{
    CIntFirFilter f;
    f.design(16, 0, 0.0635, 0.0);
    // The gain for a constant input counts the centre tap once and the others twice, in units of 1
    // / 32768.
    int sum = f.taps()[0];
    for (int k = 1; k < 16; ++k)
        sum += 2 * f.taps()[k];
    int out = 0;
    // After length() samples the whole line holds 1000 and the output has settled, so one more
    // sample must not change it. The margin of 1 allows for rounding.
    for (int i = 0; i < f.length(); ++i) {
        out = f.filter(1000);
        if (i < 10)
            QVERIFY(out < 1000 * sum / 32768 - 5); // still filling
    }
    QVERIFY(std::abs(out - 1000 * sum / 32768) <= 1);
    QCOMPARE(f.filter(1000), int16_t(out));
}

void TstMtFskDsp::firSaturation()
{
    // A square wave of period 8 through a low-pass at 0.25: the fundamental
    // comes out about 1.2 times the input level at the sample points,
    // beyond the 16-bit range.
    CIntFirFilter a, b;
    a.design(32, 0, 0.25, 0.0);
    b.design(32, 0, 0.25, 0.0);
    int maxA = 0, minA = 0, maxB = 0, minB = 0;
    for (int i = 0; i < 400; ++i) {
        // Four samples high and four low give a frequency of 1 / 8, inside the pass band. The
        // input does not go below -32767, so an output of -32768 can come only from the limiter.
        const int16_t x = (i / 4) % 2 ? -32767 : 32767;
        const int ya = a.filter(x);
        // Same design and same input, but the wide result is not limited, which shows that the
        // plain filter really did clip.
        const int yb = b.filterWide(x);
        // Skips the start, where the 63-sample line is still filling.
        if (i > 100) {
            maxA = std::max(maxA, ya);
            minA = std::min(minA, ya);
            maxB = std::max(maxB, yb);
            minB = std::min(minB, yb);
        }
    }
    QCOMPARE(maxA, 32767);
    QCOMPARE(minA, -32768);
    QVERIFY(maxB > 36000);
    QVERIFY(minB < -36000);
}

// The delay is the full length, not half of it: the value passed in at step 0 comes out at step
// 15, and the 15 calls before that return the initial zeros.
void TstMtFskDsp::firDelay()
{
    CIntFirFilter f;
    f.design(8, 0, 0.1, 0.0);
    const int L = f.length();
    QCOMPARE(L, 15);
    for (int i = 0; i < 3 * L; ++i) {
        const int out = f.delay(i + 1);
        QCOMPARE(out, i < L ? 0 : i + 1 - L);
    }
}

void TstMtFskDsp::firRedesign()
{
    CIntFirFilter f;
    f.design(8, 0, 0.1, 0.0);
    for (int i = 0; i < 15; ++i)
        f.delay(100 + i);
    // The line holds 100 to 114 at this point, so the next call must hand out the oldest value,
    // 100.
    f.design(8, 0, 0.2, 0.0); // same n: the line stays
    QCOMPARE(f.delay(0), 100);
    f.design(9, 0, 0.2, 0.0); // another n: silence
    // Nine taps mean a new line of 17 zeros. They all come out before the first 7 does.
    for (int i = 0; i < f.length(); ++i)
        QCOMPARE(f.delay(7), 0);
    QCOMPARE(f.delay(7), 7);
}

// A centre stands for the band 0.02 to either side. Centres 0.1 and 0.13 give 0.08 to 0.12 and
// 0.11 to 0.15, which overlap and become one band from 0.08 to 0.15.
void TstMtFskDsp::firBandsMerge_data()
{
    QTest::addColumn<QVector<double>>("centres");
    QTest::addColumn<QVector<double>>("edges");
    QTest::newRow("apart") << QVector<double> {0.1, 0.3} << QVector<double> {0.08, 0.12, 0.28, 0.32};
    QTest::newRow("unsorted") << QVector<double> {0.3, 0.1} << QVector<double> {0.08, 0.12, 0.28, 0.32};
    QTest::newRow("overlapping merge") << QVector<double> {0.1, 0.13, 0.3} << QVector<double> {0.08, 0.15, 0.28, 0.32};
}

void TstMtFskDsp::firBandsMerge()
{
    QFETCH(QVector<double>, centres);
    QFETCH(QVector<double>, edges);
    CIntFirFilter a, b;
    // The list of centres with a width of 0.04 must give the same taps as the explicit edges,
    // whatever the order of the centres.
    a.designBands(24, centres.size(), 0.04, centres.constData());
    b.designMultiBand(24, true, edges.size(), edges.constData());
    QCOMPARE(a.type(), 2);
    for (int k = 0; k < 24; ++k)
        QCOMPARE(a.taps()[k], b.taps()[k]);
    // A band-stop passes DC (about unity gain) and stops its centres.
    int dc = a.taps()[0];
    for (int k = 1; k < 24; ++k)
        dc += 2 * a.taps()[k];
    QVERIFY(std::abs(dc - 32767) < 1500);
}

// With 4096 points at 12000 Hz a bin is about 2.93 Hz wide. The inner band, 324 to 358, then
// covers about 950 to 1050 Hz and the outer one, 290 to 392, about 850 to 1150 Hz.
void TstMtFskDsp::detectorDefaults()
{
    CSignalDetector d;
    QCOMPARE(d.m_iOuterLow, 290);
    QCOMPARE(d.m_iOuterHigh, 392);
    QCOMPARE(d.m_iInnerLow, 324);
    QCOMPARE(d.m_iInnerHigh, 358);
    QVERIFY(!d.m_bOpen);
}

void TstMtFskDsp::detectorClamps()
{
    CSignalDetector d;
    d.m_dCentre = 100.0;
    d.m_dBandwidth = 200.0;
    // Setting the fields is not enough; configure() turns them into bin limits.
    d.configure();
    QCOMPARE(d.m_iOuterLow, 0);
    QCOMPARE(d.m_iInnerLow, 0);
    // The upper edge is 11900 + 100 = 12000 Hz, which would be bin 4096, one past the last, so it
    // is held at 4095.
    d.m_dCentre = 11900.0;
    d.configure();
    QCOMPARE(d.m_iOuterHigh, 4095);
    QCOMPARE(d.m_iInnerHigh, 4095);
}

// Two full blocks without energy must leave the earlier ratio as it was and the detector closed.
void TstMtFskDsp::detectorSilence()
{
    CSignalDetector d;
    d.m_fRatio = 0.25f;
    std::vector<int16_t> zeros(4096 * 2, 0);
    d.addSamples(zeros.data(), int(zeros.size()));
    QVERIFY(!d.m_bOpen);
    QCOMPARE(d.m_fRatio, 0.25f);
}

void TstMtFskDsp::detectorTone()
{
    CSignalDetector d;
    // At 1.0 a single block is enough to move the detector's state, so the test needs no run-in.
    d.m_fAveraging = 1.0f;
    d.configure();
    std::vector<int16_t> tone(4096);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(10000.0 * std::sin(2.0 * kPi * 1000.0 * i / 12000.0));
    d.addSamples(tone.data(), 4095); // one short of a block: nothing yet
    // Samples collect across calls and nothing is judged before the block of 4096 is full. The one
    // sample added next completes it, opens the detector and sets the fill back to 0.
    QVERIFY(!d.m_bOpen);
    QCOMPARE(d.fill(), 4095);
    d.addSamples(tone.data() + 4095, 1);
    QVERIFY(d.m_bOpen);
    QVERIFY(d.m_fSnrDb > 10.0f);
    QCOMPARE(d.fill(), 0);
}

void TstMtFskDsp::detectorNoiseStaysClosed()
{
    CSignalDetector d;
    d.m_fAveraging = 1.0f;
    d.configure();
    std::mt19937 gen(5);
    std::normal_distribution<double> n(0.0, 3000.0);
    std::vector<int16_t> noise(4096 * 4);
    for (int16_t &v : noise)
        v = int16_t(n(gen));
    d.addSamples(noise.data(), int(noise.size()));
    QVERIFY(!d.m_bOpen);
    // Flat noise has about the same level in both bands, so the ratio stays near 1; the wide
    // limits allow for the scatter of a few blocks.
    QVERIFY(d.m_fRatio > 0.3f && d.m_fRatio < 3.0f);
}

// With silence there is nothing to estimate, and the result must be the centre passed in, 984.375.
// Starting from -1 shows that the function did write its output.
void TstMtFskDsp::carrierEstimateKeepsCentre()
{
    std::vector<short> s(20000, 0);
    double est = -1.0;
    MFSK_EstimateCarrierFrequency(s.data(), int(s.size()), 16384, 11025.0, 1000.0, 31.25, 10.0, 984.375, &est);
    QCOMPARE(est, 984.375);
}

QTEST_GUILESS_MAIN(TstMtFskDsp)
#include "tst_mtfskdsp.moc"

/*
 * Checks the transform that turns a frame of real samples into log power per bin, against values
 * worked out here in double precision. Frames of noise and tones go through process, which takes
 * the first and last bin, a scale and an averaging count, and returns whether the frame clipped.
 * Results are read from the output array or, unscaled, from binPower, and compared with a plain
 * DFT or a closed formula. A transform object carries its averages from one frame to the next, so
 * each test starts with a fresh one.
 */
#include "modehost/fft.h"

#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int N = Cfft::kSize;
// Added to the power before the logarithm, so a silent bin gives a finite value: log10(kFloor) -
// kShift is about -6.088180, the number the silent frames are checked against.
constexpr double kFloor = 0.367581230020189;
constexpr double kShift = 5.653533266890984;

double logPower(double re, double im)
{
    return std::log10(re * re + im * im + kFloor) - kShift;
}

// The window as the display expects it, computed here in double.
double windowAt(int type, int i)
{
    // Types other than rectangular and Hamming fall through to Hann, which is also what the
    // transform must do with an unknown type.
    if (type == Cfft::Rectangular)
        return 1.0;
    const double c = std::cos(2.0 * M_PI * i / (N - 1));
    if (type == Cfft::Hamming)
        return 0.54 - 0.46 * c;
    return 0.5 - 0.5 * c;
}

// Plain O(N^2) DFT in double precision, bins 1 ... N/2 - 1, as log power.
std::vector<double> referenceSpectrum(const std::vector<float> &frame, int windowType)
{
    // The sine and cosine tables cover one full turn, so the inner loop needs no trigonometric
    // calls; it still runs about 33 million times per spectrum.
    std::vector<double> x(N), cosTable(N), sinTable(N);
    for (int i = 0; i < N; ++i) {
        x[i] = double(frame[i]) * windowAt(windowType, i);
        cosTable[i] = std::cos(2.0 * M_PI * i / N);
        sinTable[i] = std::sin(2.0 * M_PI * i / N);
    }
    std::vector<double> p(N / 2, 0.0);
    for (int b = 1; b < N / 2; ++b) {
        double re = 0.0, im = 0.0;
        int idx = 0;
        for (int j = 0; j < N; ++j) {
            re += x[j] * cosTable[idx];
            im -= x[j] * sinTable[idx];
            // idx is b * j modulo N, the table place of the angle. As b is below N / 2, one
            // subtraction is enough to bring it back into range.
            idx += b;
            if (idx >= N)
                idx -= N;
        }
        p[b] = logPower(re, im);
    }
    return p;
}

// The fixed seed gives the same noise on each run of the same build. The rate only sets how far
// the tone turns per sample; with noise 0 the frame is a pure sine.
std::vector<float> makeFrame(double noise, double toneAmp, double toneHz, double rate, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<float> f(N);
    for (int i = 0; i < N; ++i)
        f[i] = float(noise * gauss(rng) + toneAmp * std::sin(2.0 * M_PI * toneHz * i / rate));
    return f;
}

} // namespace

class TestFft : public QObject
{
    Q_OBJECT
private slots:
    void zeroFrame_data();
    void zeroFrame();
    void clipFlag_data();
    void clipFlag();
    void toneBin();
    void matchesReferenceDft_data();
    void matchesReferenceDft();
    void averagingConverges();
    void deliversRangeScaled();
    void windowEnds_data();
    void windowEnds();
};

void TestFft::zeroFrame_data()
{
    QTest::addColumn<int>("window");
    QTest::newRow("hann") << int(Cfft::Hann);
    QTest::newRow("rectangular") << int(Cfft::Rectangular);
    QTest::newRow("hamming") << int(Cfft::Hamming);
    QTest::newRow("unknown type is hann") << 7;
}

void TestFft::zeroFrame()
{
    QFETCH(int, window);
    Cfft fft(window);
    std::vector<float> frame(N, 0.0f);
    // Filled with a value no bin can have here, so the 0 found in bin 0 must have been delivered
    // by process.
    std::vector<float> out(Cfft::kBins, 123.0f);
    QVERIFY(!fft.process(frame.data(), 0, Cfft::kBins - 1, 1.0f, 1, out.data()));
    // Bin 0 is never computed: it stays at the constructor's 0.
    QCOMPARE(out[0], 0.0f);
    for (int b = 1; b < Cfft::kBins; ++b)
        QVERIFY2(std::fabs(out[b] - (-6.088180)) < 1e-6, qPrintable(QString::number(b)));
}

void TestFft::clipFlag_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("clipped");
    // The limit itself doesn't count as clipping; a sample has to lie above it. Only the positive
    // side is tested, so -20000 raises no flag.
    QTest::newRow("exactly 16384") << 16384.0f << 100 << false;
    QTest::newRow("16384.5") << 16384.5f << 100 << true;
    QTest::newRow("negative -20000") << -20000.0f << 100 << false;
    // Tested before windowing: the Hann window is 0 at index 0.
    QTest::newRow("clip where the window is zero") << 16384.5f << 0 << true;
}

void TestFft::clipFlag()
{
    QFETCH(float, value);
    QFETCH(int, index);
    QFETCH(bool, clipped);
    Cfft fft(Cfft::Hann);
    std::vector<float> frame(N, 1000.0f);
    frame[index] = value;
    std::vector<float> out(Cfft::kBins);
    QCOMPARE(fft.process(frame.data(), 0, Cfft::kBins - 1, 0.5f, 1, out.data()), clipped);
}

void TestFft::toneBin()
{
    Cfft fft(Cfft::Hann);
    std::vector<float> frame = makeFrame(0.0, 8000.0, 1000.0, 48000.0, 1);
    std::vector<float> out(Cfft::kBins);
    fft.process(frame.data(), 0, Cfft::kBins - 1, 0.5f, 1, out.data());
    int peak = 1;
    for (int b = 1; b < Cfft::kBins; ++b)
        if (out[b] > out[peak])
            peak = b;
    // 1000 Hz falls at 1000 * 8192 / 48000 = 170.67 bins, and the nearest whole bin is 171.
    QCOMPARE(peak, 171);
}

void TestFft::matchesReferenceDft_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<double>("noise");
    QTest::addColumn<double>("tone");
    QTest::addColumn<double>("toneHz");
    // Noise keeps every bin well above the single-precision rounding floor,
    // so the whole displayed range can be compared.
    QTest::newRow("hann noise") << int(Cfft::Hann) << 1000.0 << 0.0 << 0.0;
    QTest::newRow("rectangular noise") << int(Cfft::Rectangular) << 1000.0 << 0.0 << 0.0;
    QTest::newRow("hamming noise") << int(Cfft::Hamming) << 500.0 << 0.0 << 0.0;
    QTest::newRow("hann tone+noise") << int(Cfft::Hann) << 300.0 << 10000.0 << 1000.0;
    // A tone at a quarter of the rate lands on the middle bin 2048.
    QTest::newRow("rect tone at fs/4") << int(Cfft::Rectangular) << 100.0 << 5000.0 << 12000.0;
    QTest::newRow("hann small signal") << int(Cfft::Hann) << 3.0 << 0.0 << 0.0;
}

void TestFft::matchesReferenceDft()
{
    QFETCH(int, window);
    QFETCH(double, noise);
    QFETCH(double, tone);
    QFETCH(double, toneHz);
    const std::vector<float> frame = makeFrame(noise, tone, toneHz, 48000.0, 42);
    const std::vector<double> ref = referenceSpectrum(frame, window);

    Cfft fft(window);
    // The transform gets a copy, so the frame stays as the reference saw it whatever process does
    // to its buffer.
    std::vector<float> work = frame;
    std::vector<float> out(Cfft::kBins);
    fft.process(work.data(), 0, Cfft::kBins - 1, 1.0f, 1, out.data());
    double worst = 0.0;
    int worstBin = 0;
    for (int b = 1; b < Cfft::kBins; ++b) {
        const double d = std::fabs(double(out[b]) - ref[b]);
        if (d > worst) {
            worst = d;
            worstBin = b;
        }
    }
    // The values are base-10 logarithms, so 1e-3 allows a power error of about 0.23 percent. Bin 0
    // is left out because neither side computes it.
    QVERIFY2(worst < 1e-3, qPrintable(QStringLiteral("bin %1 differs by %2").arg(worstBin).arg(worst)));
}

void TestFft::averagingConverges()
{
    const std::vector<float> frame = makeFrame(800.0, 4000.0, 1500.0, 12000.0, 7);
    std::vector<float> out(Cfft::kBins);

    Cfft single(Cfft::Hann);
    std::vector<float> work = frame;
    // With a count of 1 nothing is averaged, so these bins are the values the averaging transform
    // must approach.
    single.process(work.data(), 0, Cfft::kBins - 1, 1.0f, 1, out.data());
    QVERIFY(!single.averaging());
    std::vector<double> target(Cfft::kBins);
    for (int b = 0; b < Cfft::kBins; ++b)
        target[b] = single.binPower(b);

    Cfft avg(Cfft::Hann);
    // The list takes in both ends of the range and the middle bin 2048 with its neighbours.
    const int bins[] = {1, 171, 512, 2047, 2048, 2049, 4095};
    for (int frameNo = 1; frameNo <= 80; ++frameNo) {
        work = frame;
        avg.process(work.data(), 0, Cfft::kBins - 1, 1.0f, 4, out.data());
        QVERIFY(avg.averaging());
        QCOMPARE(avg.count(), 4);
        // From 0, each frame moves the value a quarter of the way:
        // after k frames P * (1 - (3/4)^k). The middle bin too, once per frame.
        const double factor = 1.0 - std::pow(0.75, frameNo);
        // The average is taken over the logarithms, not the powers. For a target of 4 the bin
        // reads 1 after the first frame and 1.75 after the second; after 80 frames the remainder
        // is far below the tolerance.
        for (int b : bins) {
            const double expect = target[b] * factor;
            QVERIFY2(
                std::fabs(avg.binPower(b) - expect) < 1e-4,
                qPrintable(
                    QStringLiteral("frame %1 bin %2: %3 vs %4").arg(frameNo).arg(b).arg(avg.binPower(b)).arg(expect)));
        }
    }
    // Back to count 1: the next frame replaces the average.
    const std::vector<float> quiet(N, 0.0f);
    work = quiet;
    avg.process(work.data(), 0, Cfft::kBins - 1, 1.0f, 1, out.data());
    QVERIFY(!avg.averaging());
    // A silent frame must show the silent value at once, with no trace of the 80 frames before.
    QVERIFY(std::fabs(out[171] - (-6.088180)) < 1e-6);
}

void TestFft::deliversRangeScaled()
{
    Cfft fft(Cfft::Hann);
    const std::vector<float> frame = makeFrame(500.0, 3000.0, 700.0, 12000.0, 3);
    std::vector<float> work = frame;
    const float sentinel = 9999.0f;
    // Bins are the indexes of out; a range beyond the last bin is clipped, so
    // nothing is written past out[4095].
    std::vector<float> out(Cfft::kBins + 16, sentinel);
    // The last bin asked for is 4106, still inside the 4112 entries of the output, so a write past
    // bin 4095 would show as a lost sentinel and not as a stray memory access.
    fft.process(work.data(), 100, Cfft::kBins + 10, 0.5f, 1, out.data());
    for (int b = 0; b < 100; ++b)
        QCOMPARE(out[b], sentinel);
    for (int b = 100; b < Cfft::kBins; ++b)
        QCOMPARE(out[b], 0.5f * fft.binPower(b));
    for (int b = Cfft::kBins; b < Cfft::kBins + 16; ++b)
        QCOMPARE(out[b], sentinel);

    std::vector<float> low(Cfft::kBins, sentinel);
    work = frame;
    // A negative first bin is raised to 0, and the last bin is included: out[3] is written, out[4]
    // is not.
    fft.process(work.data(), -5, 3, 2.0f, 1, low.data());
    QCOMPARE(low[0], 0.0f);
    QCOMPARE(low[3], 2.0f * fft.binPower(3));
    QCOMPARE(low[4], sentinel);
}

void TestFft::windowEnds_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<double>("endValue");
    QTest::newRow("hann") << int(Cfft::Hann) << 0.0;
    QTest::newRow("hamming") << int(Cfft::Hamming) << 0.08;
    QTest::newRow("rectangular") << int(Cfft::Rectangular) << 1.0;
}

void TestFft::windowEnds()
{
    QFETCH(int, window);
    QFETCH(double, endValue);
    Cfft fft(window);
    // The divisor is N - 1: both ends at the minimum, the peak in the middle pair.
    QVERIFY(std::fabs(fft.window()[0] - endValue) < 1e-6);
    QVERIFY(std::fabs(fft.window()[N - 1] - endValue) < 1e-6);
    // The window mirrors around 4095.5, so entries 4095 and 4096 lie equally far from the centre
    // and must be equal.
    QVERIFY(std::fabs(fft.window()[N / 2] - fft.window()[N / 2 - 1]) < 1e-6);
}

QTEST_GUILESS_MAIN(TestFft)
#include "tst_fft.moc"

/*
 * Checks the power spectrum that Cfft computes from 4096 real samples against values known in
 * advance: zero input, single cosines and a directly summed Fourier transform. Each test picks a
 * window type and a linear or logarithmic scale in the constructor, then passes process() a frame,
 * a bin range, a factor, an averaging count and the output array. Others look at the window's
 * shape, the running average over two frames and the limits of the bin range.
 */
#include "plugins/jt65/jt65fft.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <vector>

using jt65::Cfft;

class TestJt65Fft : public QObject
{
    Q_OBJECT
private slots:
    void zeroFrame_data();
    void zeroFrame();
    void cosineAtBin_data();
    void cosineAtBin();
    void matchesDirectDft();
    void windowEnds_data();
    void windowEnds();
    void averagingStartsFromZero();
    void binRange();
};

void TestJt65Fft::zeroFrame_data()
{
    QTest::addColumn<int>("logarithmic");
    QTest::addColumn<float>("expected");
    QTest::newRow("linear") << 0 << 0.0f;
    // The added 2814.58 keeps the logarithm of zero power finite, and subtracting 4.4494132 places
    // silence at almost exactly -1.
    QTest::newRow("log") << 1 << float(std::log10(2814.58) - 4.4494132);
}

void TestJt65Fft::zeroFrame()
{
    QFETCH(int, logarithmic);
    QFETCH(float, expected);
    Cfft fft(Cfft::Rectangular, logarithmic);
    // The output starts at 123, so a bin that process() skipped would be noticed.
    std::vector<float> data(4096, 0.0f), out(2048, 123.0f);
    QVERIFY(!fft.process(data.data(), 0, 2047, 2.0f, 1, out.data()));
    // Bin 0 is expected to be 0 even on the logarithmic scale, where the other silent bins hold
    // about -2 after the factor 2.
    QCOMPARE(out[0], 0.0f);
    for (int k = 1; k < 2048; ++k)
        QVERIFY(std::fabs(out[k] - 2.0f * expected) < 1e-6f);
    if (logarithmic)
        QVERIFY(std::fabs(expected - (-0.9999996f)) < 1e-6f);
}

void TestJt65Fft::cosineAtBin_data()
{
    QTest::addColumn<int>("bin");
    QTest::addColumn<double>("amplitude");
    QTest::newRow("1") << 1 << 1000.0;
    QTest::newRow("371") << 371 << 300.0;
    QTest::newRow("1023") << 1023 << 5000.0;
    QTest::newRow("middle 1024") << 1024 << 1234.0;
    QTest::newRow("1025") << 1025 << 77.0;
    QTest::newRow("2047") << 2047 << 2000.0;
}

void TestJt65Fft::cosineAtBin()
{
    QFETCH(int, bin);
    QFETCH(double, amplitude);
    Cfft fft(Cfft::Rectangular, 0);
    std::vector<float> data(4096), out(2048);
    for (int n = 0; n < 4096; ++n)
        data[n] = float(amplitude * std::cos(2 * M_PI * bin * n / 4096.0));
    fft.process(data.data(), 0, 2047, 1.0f, 1, out.data());
    // A cosine of amplitude A on a whole bin gives a magnitude of 2048 A. For A = 300 that is
    // 614400, and its square about 3.77e11. Whole cycles leave practically nothing in the other
    // bins, so they are held to 1e-8 of the peak.
    const double expected = (2048 * amplitude) * (2048 * amplitude);
    QVERIFY2(std::fabs(out[bin] - expected) < 1e-4 * expected, qPrintable(QString::number(out[bin])));
    for (int k = 1; k < 2048; ++k)
        if (k != bin)
            QVERIFY2(out[k] < 1e-8 * expected, qPrintable(QStringLiteral("bin %1: %2").arg(k).arg(out[k])));
}

void TestJt65Fft::matchesDirectDft()
{
    QRandomGenerator rng(4242);
    // The direct sum works from `copy`, so it does not depend on what process() leaves in `data`.
    std::vector<float> data(4096), copy(4096), out(2048);
    for (int n = 0; n < 4096; ++n)
        data[n] = copy[n] = float(rng.bounded(65536) - 32768);
    Cfft fft(Cfft::Hann, 0);
    fft.process(data.data(), 0, 2047, 1.0f, 1, out.data());
    for (int k : {1, 2, 3, 100, 511, 512, 1000, 1024, 1500, 2000, 2046, 2047}) {
        double re = 0, im = 0;
        for (int n = 0; n < 4096; ++n) {
            // Dividing by 4095 makes the Hann window reach 0 at both the first and the last
            // sample.
            const double x = copy[n] * (0.5 - 0.5 * std::cos(6.283185307 * n / 4095.0));
            re += x * std::cos(2 * M_PI * double(k) * n / 4096.0);
            im -= x * std::sin(2 * M_PI * double(k) * n / 4096.0);
        }
        const double p = re * re + im * im;
        // The fixed 1e3 gives room to bins with little power, where a purely relative limit would
        // be too strict for float rounding.
        QVERIFY2(std::fabs(out[k] - p) < 1e-3 * p + 1e3,
                 qPrintable(QStringLiteral("bin %1: %2 vs %3").arg(k).arg(out[k]).arg(p)));
    }
}

void TestJt65Fft::windowEnds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("end");
    QTest::newRow("rectangular") << 0 << 1.0;
    QTest::newRow("hamming") << 1 << 0.08;
    QTest::newRow("hann") << 2 << 0.0;
    QTest::newRow("gauss wide") << 3 << 0.6615;
    QTest::newRow("gauss narrow") << 4 << 0.4578;
    // A type outside the known ones must behave like the rectangular window.
    QTest::newRow("unknown type") << 9 << 1.0;
}

void TestJt65Fft::windowEnds()
{
    QFETCH(int, type);
    QFETCH(double, end);
    Cfft fft(type, 0);
    QVERIFY(std::fabs(fft.window(0) - end) < 1e-4);
    QVERIFY(std::fabs(fft.window(4095) - end) < 1e-4);
    // With 4096 points the centre lies between 2047 and 2048, so these two are equal and share the
    // maximum.
    QCOMPARE(fft.window(2047), fft.window(2048));
    for (int k = 0; k < 4096; ++k)
        QVERIFY(fft.window(k) <= fft.window(2047));
    // The rectangular window is flat and therefore exempt. For the others the peak is only
    // required to exceed 0.99, since no sample falls exactly on the centre.
    if (type >= 1 && type <= 4)
        QVERIFY(fft.window(2047) > fft.window(2046) && fft.window(2047) > 0.99f);
}

void TestJt65Fft::averagingStartsFromZero()
{
    Cfft fft(Cfft::Rectangular, 0); // averaging works logarithmically anyway
    std::vector<float> data(4096), out(2048);
    for (int n = 0; n < 4096; ++n)
        data[n] = float(100.0 * std::cos(2 * M_PI * 50 * n / 4096.0));
    fft.process(data.data(), 0, 2047, 1.0f, 2, out.data());
    QVERIFY(fft.isAveraging());
    QCOMPARE(fft.averagingCount(), 2);
    // The power is 204800 squared, so `full` is about 6.173. The average starts at 0 and moves
    // half of the way with each frame: 3.087 after the first and 4.630 after the second.
    const double full = std::log10(double(2048 * 100.0) * (2048 * 100.0) + 2814.58) - 4.4494132;
    QVERIFY(std::fabs(out[50] - full / 2) < 1e-4);
    QVERIFY(std::fabs(out[7] - (-0.9999996 / 2)) < 1e-4);
    // The second identical frame moves halfway to the value: 3/4 of it.
    for (int n = 0; n < 4096; ++n)
        data[n] = float(100.0 * std::cos(2 * M_PI * 50 * n / 4096.0));
    fft.process(data.data(), 0, 2047, 1.0f, 2, out.data());
    QVERIFY(std::fabs(out[50] - 0.75 * full) < 1e-4);
    QCOMPARE(out[0], 0.0f);
}

void TestJt65Fft::binRange()
{
    Cfft fft(Cfft::Rectangular, 0);
    // Linear power cannot be negative, so -5 reliably marks bins that were not written.
    std::vector<float> data(4096, 1.0f), out(2048, -5.0f);
    fft.process(data.data(), 300, 300, 1.0f, 1, out.data());
    int written = 0;
    for (int k = 0; k < 2048; ++k)
        if (out[k] != -5.0f)
            ++written;
    QCOMPARE(written, 1);
    std::fill(out.begin(), out.end(), -5.0f);
    std::fill(data.begin(), data.end(), 1.0f);
    // Both limits are inclusive, so 300 to 300 wrote one bin, while a first bin above the last is
    // an empty range and must write nothing.
    fft.process(data.data(), 301, 300, 1.0f, 1, out.data());
    for (int k = 0; k < 2048; ++k)
        QCOMPARE(out[k], -5.0f);
}

// Runs without an application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestJt65Fft)
#include "tst_jt65fft.moc"

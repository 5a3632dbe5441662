/*
 * Runs the FIR filter sample by sample in its two kinds, Hilbert and Delay, and compares integer
 * outputs with expected values. Each test designs its own filter, then feeds it through process(),
 * which keeps the past samples in a ring, so the count of calls since the design decides what
 * comes out. The last test joins both kinds, whose delays must agree for the outputs to form a
 * quadrature pair.
 */
#include "plugins/jt65/jt65fir.h"

#include <QtTest>

using jt65::CJTFirFilter;

class TestJt65Fir : public QObject
{
    Q_OBJECT
private slots:
    void hilbertCoefficients();
    void delayReturnsInputAfterLength();
    void hilbertImpulseResponse();
    void redesignKeepsOrRestarts();
    void pairStaysAligned();
};

void TestJt65Fir::hilbertCoefficients()
{
    CJTFirFilter f;
    f.design(50, CJTFirFilter::Hilbert, 0.1, 0.4);
    QCOMPARE(f.half(), 49);
    QCOMPARE(f.taps(), 99);
    QCOMPARE(f.coefficient(0), 0);
    QCOMPARE(f.coefficient(1), 20868);
    QCOMPARE(f.coefficient(49), 0);
    int nonZero = 0;
    for (int k = 0; k <= 49; ++k) {
        if (f.coefficient(k) != 0) {
            ++nonZero;
            // Length 50 gives 49 coefficients a side and 2 * 49 + 1 = 99 taps. Nonzero ones sit at
            // odd k from 1 to 47, which makes 24; k = 49 is odd too but must be zero.
            QVERIFY2(k % 2 == 1 && k <= 47, qPrintable(QString::number(k)));
        }
    }
    QCOMPARE(nonZero, 24);
}

void TestJt65Fir::delayReturnsInputAfterLength()
{
    CJTFirFilter f;
    f.design(50, CJTFirFilter::Delay, 0, 0);
    QVector<int> out;
    for (int i = 1; i <= 200; ++i)
        out.append(f.process(i * 7 - 300));
    for (int i = 1; i <= 50; ++i)
        QCOMPARE(out.at(i - 1), 0);
    for (int i = 51; i <= 200; ++i)
        QCOMPARE(out.at(i - 1), (i - 50) * 7 - 300);
}

void TestJt65Fir::hilbertImpulseResponse()
{
    CJTFirFilter f;
    f.design(50, CJTFirFilter::Hilbert, 0, 0);
    QVector<int> out;
    out.append(0); // calls are counted from 1
    out.append(f.process(1000));
    for (int call = 2; call <= 120; ++call)
        out.append(f.process(0));
    // The impulse went in at call 1, so the centre tap shows at call 51, the same delay of 50
    // calls as the Delay kind.
    QCOMPARE(out.at(51), 0);
    QCOMPARE(out.at(50), 636);
    QCOMPARE(out.at(52), -636);
    for (int k = 1; k <= 49; ++k) {
        // 20868 * 1000 / 32768 is 636.8, cut to 636. Rounding down instead would give -637 on the
        // negative side and break the mirror.
        const int expected = int(qint64(f.coefficient(k)) * 1000 / 32768); // toward zero
        QCOMPARE(out.at(51 - k), expected);
        QCOMPARE(out.at(51 + k), -expected);
        if (k % 2 == 0)
            QCOMPARE(out.at(51 - k), 0);
    }
    for (int call = 101; call <= 120; ++call)
        QCOMPARE(out.at(call), 0);
}

void TestJt65Fir::redesignKeepsOrRestarts()
{
    CJTFirFilter f;
    f.design(50, CJTFirFilter::Delay, 0, 0);
    for (int i = 1; i <= 30; ++i)
        f.process(i);
    f.design(50, CJTFirFilter::Delay, 0, 0); // same length: ring kept
    QVector<int> out;
    for (int i = 31; i <= 60; ++i)
        out.append(f.process(i));
    // The list starts at call 31, so index 20 is call 51 and the last entry is call 60.
    QCOMPARE(out.at(20), 1); // call 51 returns the sample of call 1
    QCOMPARE(out.last(), 10);

    f.design(20, CJTFirFilter::Delay, 0, 0); // another length: zeros
    for (int i = 1; i <= 20; ++i)
        QCOMPARE(f.process(100 + i), 0);
    QCOMPARE(f.process(0), 101);
}

void TestJt65Fir::pairStaysAligned()
{
    // A sine through the pair gives quadrature outputs of equal amplitude:
    // I^2 + Q^2 stays near A^2 once both rings are full.
    CJTFirFilter h, d;
    h.design(50, CJTFirFilter::Hilbert, 0, 0);
    d.design(50, CJTFirFilter::Delay, 0, 0);
    const double a = 10000.0, w = 2 * M_PI * 0.2;
    double minMag = 1e9, maxMag = 0;
    for (int n = 0; n < 600; ++n) {
        const int x = int(std::lround(a * std::sin(w * n)));
        const int q = h.process(x), i = d.process(x);
        // Skips the start, where the rings still hold zeros; 150 is well past the 99 taps.
        if (n > 150) {
            const double mag = std::sqrt(double(i) * i + double(q) * q);
            minMag = std::min(minMag, mag);
            maxMag = std::max(maxMag, mag);
        }
    }
    QVERIFY2(minMag > 0.97 * a && maxMag < 1.03 * a, qPrintable(QStringLiteral("%1 %2").arg(minMag).arg(maxMag)));
}

QTEST_APPLESS_MAIN(TestJt65Fir)
#include "tst_jt65fir.moc"

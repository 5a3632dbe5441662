// Transmitter into receiver for every tone count and bandwidth, with
// frequency offsets of +-margin half spacings, a fractional-symbol time
// shift and white noise at the SNR that mtfsk_loop --threshold reports.

#include "bench/mtfsk_loop/loopback.h"

#include <QtTest>

#include <QLoggingCategory>

class TstMtFskLoopback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clean_data();
    void clean();
    void atThreshold_data();
    void atThreshold();
    void otherCodeLengths_data();
    void otherCodeLengths();
};

namespace {
// 2000 Hz needs more than 8 kHz sampling once the signal sits two half
// spacings off and the mixer's images come close to the band.
double rateFor(int bw)
{
    return bw == 2000 ? 48000.0 : 8000.0;
}
float rxStartFor(int tones, int bw)
{
    return float(300 + bw / tones);
}
} // namespace

void TstMtFskLoopback::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
}

void TstMtFskLoopback::clean_data()
{
    QTest::addColumn<int>("tonesIdx");
    QTest::addColumn<int>("bw");
    QTest::addColumn<int>("offset");
    const int bws[] = {125, 250, 500, 1000, 2000};
    int row = 0;
    for (int t = 0; t < 8; ++t) {
        for (int bw : bws) {
            const int offset = (row++ % 2) ? -2 : 2;
            QTest::addRow("%d tones %d Hz %+d", 2 << t, bw, offset) << t << bw << offset;
        }
    }
}

void TstMtFskLoopback::clean()
{
    QFETCH(int, tonesIdx);
    QFETCH(int, bw);
    QFETCH(int, offset);
    mtfskloop::Config c;
    c.iTonesIdx = tonesIdx;
    c.iBandwidth = bw;
    c.dRate = rateFor(bw);
    c.fRxStart = rxStartFor(2 << tonesIdx, bw);
    c.iOffsetHalfSteps = offset;
    c.dShiftSymbols = 0.37;
    c.text = "CQ DE K4";
    const mtfskloop::Result r = mtfskloop::run(c);
    QVERIFY2(r.decoded(c.text), r.received.toPercentEncoding(" ").constData());
    // Without noise the lead block decodes too: B zeros right before the text.
    const QByteArray lead(tonesIdx + 1, '\0');
    QVERIFY(r.received.contains(lead + c.text));
}

void TstMtFskLoopback::atThreshold_data()
{
    // Thresholds from "mtfsk_loop --tones T --bw BW --rate R --rxstart S
    // --offset 2 --shift 0.37 --threshold" (3 seeds each, noise in 3 kHz).
    QTest::addColumn<int>("tonesIdx");
    QTest::addColumn<int>("bw");
    QTest::addColumn<double>("snr");
    QTest::newRow("2/125") << 0 << 125 << -13.0;
    QTest::newRow("4/500") << 1 << 500 << -8.0;
    QTest::newRow("8/250") << 2 << 250 << -13.0;
    QTest::newRow("16/1000") << 3 << 1000 << -11.0;
    QTest::newRow("32/1000") << 4 << 1000 << -11.0;
    QTest::newRow("64/2000") << 5 << 2000 << -10.0;
    QTest::newRow("128/500") << 6 << 500 << -18.0;
    QTest::newRow("256/1000") << 7 << 1000 << -18.0;
}

void TstMtFskLoopback::atThreshold()
{
    QFETCH(int, tonesIdx);
    QFETCH(int, bw);
    QFETCH(double, snr);
    mtfskloop::Config c;
    c.iTonesIdx = tonesIdx;
    c.iBandwidth = bw;
    c.dRate = rateFor(bw);
    c.fRxStart = rxStartFor(2 << tonesIdx, bw);
    c.iOffsetHalfSteps = 2;
    c.dShiftSymbols = 0.37;
    c.dSnrDb = snr;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        c.uSeed = seed;
        const mtfskloop::Result r = mtfskloop::run(c);
        QVERIFY2(r.decoded(c.text),
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(QString::fromLatin1(r.text))));
    }
    // 4 dB below the threshold the text no longer comes through whole, so
    // the figure above is a real limit.
    c.dSnrDb = snr - 4.0;
    c.uSeed = 1;
    QVERIFY(!mtfskloop::run(c).decoded(c.text));
}

void TstMtFskLoopback::otherCodeLengths_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("tonesIdx");
    QTest::addColumn<int>("bw");
    QTest::newRow("contestia 32/1000") << 1 << 4 << 1000;
    QTest::newRow("contestia 2/250") << 1 << 0 << 250;
    QTest::newRow("contestia 256/2000") << 1 << 7 << 2000;
    QTest::newRow("rttym 8/250") << 2 << 2 << 250;
    QTest::newRow("rttym 2/125") << 2 << 0 << 125;
    QTest::newRow("rttym 256/1000") << 2 << 7 << 1000;
}

void TstMtFskLoopback::otherCodeLengths()
{
    QFETCH(int, profile);
    QFETCH(int, tonesIdx);
    QFETCH(int, bw);
    mtfskloop::Config c;
    c.profile = profile == 1 ? contestiaProfile() : rttymProfile();
    c.iTonesIdx = tonesIdx;
    c.iBandwidth = bw;
    c.dRate = rateFor(bw);
    c.fRxStart = rxStartFor(2 << tonesIdx, bw);
    c.iOffsetHalfSteps = -2;
    c.dShiftSymbols = 0.6;
    // Codes below 2W: 16-symbol words carry 0..31, 32-symbol words 0..63.
    c.text = profile == 1 ? QByteArray("12 5") : QByteArray("\x01\x1f\x10\x05");
    const mtfskloop::Result r = mtfskloop::run(c);
    QVERIFY2(r.decoded(c.text), r.received.toHex().constData());
}

QTEST_GUILESS_MAIN(TstMtFskLoopback)
#include "tst_mtfskloopback.moc"

/*
 * Checks the JT65 transmitter by generating the audio of a message and measuring or reading back
 * its samples. slotGenOutputBuffer builds the whole transmission at the frequency set before it,
 * and readSamples then hands it out block by block until it is used up. The expected audio is 126
 * symbols of 4096 samples at 11025 Hz, followed by silence. The tone tests correlate single
 * symbols with the frequency they should have, and the last test has an independent decoder, jt9,
 * read the result.
 */
#include "plugins/jt65/jt65sync.h"
#include "plugins/jt65/jt65tx.h"

#include "tests/common/peertools.h"
#include "wavio.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <complex>

using namespace jt65;

namespace {
// Magnitude of the correlation of one symbol with a complex tone.
double toneMagnitude(const short *s, int n, double hz)
{
    // Turning each sample back by the phase of the tone makes a matching tone add up in one
    // direction. A sine of amplitude A gives about n * A / 2, the other half belonging to the
    // negative frequency, which is where 4096 * 32765 / 2 in the tests comes from. The magnitude
    // drops the phase, so a symbol may start anywhere in a cycle.
    std::complex<double> acc;
    const double w = 2 * M_PI * hz / 11025.0;
    for (int i = 0; i < n; ++i)
        acc += double(s[i]) * std::polar(1.0, -w * i);
    return std::abs(acc);
}

double f0For(double txHz)
{
    // The division uses the rounded bin width 2.6916 in single precision, the multiplication the
    // exact 11025 / 4096 = 2.69165. The tone therefore lies slightly above the requested
    // frequency: 1000 Hz becomes about 1000.0187 Hz.
    return double(float(txHz / 2.6916)) * 11025.0 / 4096.0;
}
} // namespace

class TestJt65Tx : public QObject
{
    Q_OBJECT
private slots:
    void firstSampleAndLength();
    void readBlocks_data();
    void readBlocks();
    void readBeforeAnyMessage();
    void tonesFollowSymbols();
    void phaseIsContinuous();
    void frequencyAppliesToNextMessage();
    void newMessageRestarts();
    void peerDecodesOurPeriod();
};

void TestJt65Tx::firstSampleAndLength()
{
    CJT65Tx tx;
    QCOMPARE(tx.txFrequency(), 1000.0);
    tx.slotGenOutputBuffer(QStringLiteral("CQ Q1ABC FN42"));
    // 518175 samples are exactly 47 seconds. The symbols take 126 * 4096 = 516096 of them, and the
    // remaining 2079 are silence.
    QCOMPARE(int(tx.samples().size()), 518175);
    QCOMPARE(tx.samples()[0], short(4034));
    for (size_t i = 516096; i < tx.samples().size(); ++i)
        QCOMPARE(tx.samples()[i], short(0));
    short peak = 0;
    for (short v : tx.samples())
        peak = std::max<short>(peak, short(std::abs(v)));
    QVERIFY(peak <= 32765 && peak > 32700);
}

void TestJt65Tx::readBlocks_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("fullBlocks");
    QTest::addColumn<int>("last");
    // 126 full blocks of 4096 leave 518175 - 516096 = 2079 samples for the last read.
    QTest::newRow("4096") << 4096 << 126 << 2079;
    // The 47th read is full and still has to report the end: finished comes with the last samples,
    // not with a later empty read.
    QTest::newRow("11025 divides exactly") << 11025 << 46 << 11025;
}

void TestJt65Tx::readBlocks()
{
    QFETCH(int, block);
    QFETCH(int, fullBlocks);
    QFETCH(int, last);
    CJT65Tx tx;
    tx.slotGenOutputBuffer(QStringLiteral("Q1ABC Q9XYZ -15"));
    // A copy is needed because the transmitter empties its buffer once the last block has been
    // read.
    const std::vector<short> all = tx.samples();
    std::vector<short> buf(static_cast<size_t>(block));
    std::vector<short> got;
    // Starts as true, so the loop shows that readSamples clears it while samples remain.
    bool finished = true;
    for (int i = 0; i < fullBlocks; ++i) {
        QCOMPARE(tx.readSamples(buf.data(), block, &finished), block);
        QVERIFY(!finished);
        got.insert(got.end(), buf.begin(), buf.end());
    }
    QCOMPARE(tx.readSamples(buf.data(), block, &finished), last);
    QVERIFY(finished);
    got.insert(got.end(), buf.begin(), buf.begin() + last);
    QVERIFY(got == all);
    QVERIFY(tx.samples().empty());
    QCOMPARE(tx.readSamples(buf.data(), block, &finished), 0);
    QVERIFY(finished);
}

void TestJt65Tx::readBeforeAnyMessage()
{
    CJT65Tx tx;
    short buf[16];
    // The marker value 77 shows whether a read without a message writes to the buffer.
    std::fill(buf, buf + 16, short(77));
    bool finished = false;
    QCOMPARE(tx.readSamples(buf, 16, &finished), 0);
    QVERIFY(finished);
    for (short v : buf)
        QCOMPARE(v, short(77));
}

void TestJt65Tx::tonesFollowSymbols()
{
    CJT65Tx tx;
    tx.slotGenOutputBuffer(QStringLiteral("CQ Q1ABC FN42"));
    const double f0 = f0For(1000.0);
    QVERIFY(std::fabs(f0 - 1000.0187) < 1e-3);
    const short *s = tx.samples().data();
    // The sync tone is about 1000.0187 Hz, not 1000 Hz: over one symbol the
    // exact frequency correlates fully, 1000 Hz visibly less.
    const double exact = toneMagnitude(s, 4096, f0);
    QVERIFY(exact > 0.999 * 4096 * 32765 / 2);
    int data = 0;
    for (int p = 0; p < 126; ++p) {
        // Tone 0 is the sync tone and tone 1 stays unused, so the data values 0 to 63 go out on
        // tones 2 to 65. data moves on only at positions without sync, and 63 of the 126 are such
        // positions.
        const int expected = kSyncVector[p] ? 0 : tx.channelSymbols()[data++] + 2;
        const short *sym = s + 4096 * p;
        const double m = toneMagnitude(sym, 4096, f0 + expected * kBinHz);
        QVERIFY2(m > 0.99 * 4096 * 32765 / 2, qPrintable(QStringLiteral("symbol %1").arg(p)));
        // Neighbouring tones are orthogonal over one symbol.
        QVERIFY(toneMagnitude(sym, 4096, f0 + (expected + 1) * kBinHz) < 0.01 * m);
    }
    QCOMPARE(data, 63);
    // Lowest and highest data tone: 1000.0187 + 2 * 2.69165 is about 1005.402 Hz, and 1000.0187 +
    // 65 * 2.69165 about 1174.976 Hz.
    QVERIFY(f0 + 2 * kBinHz > 1005.40 && f0 + 2 * kBinHz < 1005.41);
    QVERIFY(f0 + 65 * kBinHz > 1174.97 && f0 + 65 * kBinHz < 1174.99);
}

void TestJt65Tx::phaseIsContinuous()
{
    CJT65Tx tx;
    tx.setTxFrequency(2400.0);
    tx.slotGenOutputBuffer(QStringLiteral("Q1ABC Q9XYZ RRR"));
    const std::vector<short> &s = tx.samples();
    // The largest step between samples is that of the highest tone; a phase
    // jump at a symbol boundary would exceed it.
    const double maxStep = 32765.0 * 2 * M_PI * (f0For(2400.0) + 65 * kBinHz) / 11025.0 + 2;
    // The loop ends where the silence begins, since the step down to zero is not part of the
    // signal.
    for (size_t i = 1; i < 516096; ++i)
        QVERIFY2(std::abs(s[i] - s[i - 1]) <= maxStep, qPrintable(QString::number(i)));
}

void TestJt65Tx::frequencyAppliesToNextMessage()
{
    CJT65Tx tx;
    tx.slotGenOutputBuffer(QStringLiteral("CQ Q1ABC FN42"));
    // Copied, because the second message replaces the buffer.
    const std::vector<short> first = tx.samples();
    tx.setTxFrequency(1500.0);
    QVERIFY(tx.samples() == first);
    tx.slotGenOutputBuffer(QStringLiteral("CQ Q1ABC FN42"));
    QVERIFY(tx.samples() != first);
    // The same first sample as at 1000 Hz: it follows from the starting phase, not from the tone.
    QCOMPARE(tx.samples()[0], short(4034));
    QVERIFY(toneMagnitude(tx.samples().data(), 4096, f0For(1500.0)) > 0.999 * 4096 * 32765 / 2);
}

void TestJt65Tx::newMessageRestarts()
{
    CJT65Tx tx;
    tx.slotGenOutputBuffer(QStringLiteral("CQ Q1ABC FN42"));
    short buf[1000];
    bool finished = false;
    tx.readSamples(buf, 1000, &finished);
    QCOMPARE(tx.readPosition(), 1000);
    tx.slotGenOutputBuffer(QStringLiteral("Q1ABC Q9XYZ 73"));
    QCOMPARE(tx.readPosition(), 0);
    QCOMPARE(tx.readSamples(buf, 1, &finished), 1);
    QCOMPARE(buf[0], short(4034));
}

void TestJt65Tx::peerDecodesOurPeriod()
{
    for (const char *tool : {"jt9", "sox"})
        if (!peer::available(QLatin1String(tool)))
            QSKIP(qPrintable(
                QStringLiteral("%1 (Debian packages wsjtx, sox) is not installed").arg(QLatin1String(tool))));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CJT65Tx tx;
    tx.setTxFrequency(1270.0);
    tx.slotGenOutputBuffer(QStringLiteral("CQ Q1ABC FN42"));
    // One period: the transmission a second into 60 s of noise, at about
    // -10 dB in 2500 Hz (the peer's decoder needs a noise floor to work on).
    QRandomGenerator rng(1270);
    std::vector<short> period(size_t(60 * 11025));
    for (short &v : period) {
        // The logarithm is never taken of less than 2^-53, so the noise stays below 8.6 * 3300,
        // about 28300. With the signal's 1024 added it still fits a short, and no clamping is
        // needed.
        const double u1 = 1.0 - rng.generateDouble(), u2 = rng.generateDouble();
        v = short(std::lround(3300.0 * std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * M_PI * u2)));
    }
    // The signal's amplitude is 32765 / 32, about 1024, or a power of 524000. The noise has 3300^2
    // = 10.9 million over 5512.5 Hz, thus 4.9 million in 2500 Hz, which gives about -9.7 dB. The
    // last index used is 11025 + 518175 - 1, well within the 661500 samples.
    for (size_t i = 0; i < tx.samples().size(); ++i)
        period[11025 + i] = short(period[11025 + i] + tx.samples()[i] / 32);
    QVERIFY(wavio::write(dir.filePath(QStringLiteral("ours.wav")), period, 11025));
    // jt9 works on audio at 12000 Hz. The relative file names hold because both tools run in the
    // temporary folder.
    peer::run(
        QStringLiteral("sox"),
        {QStringLiteral("ours.wav"), QStringLiteral("-r"), QStringLiteral("12000"), QStringLiteral("ours12k.wav")},
        dir.path());
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("ours12k.wav"))));
    const QString out =
        peer::run(QStringLiteral("jt9"), {QStringLiteral("-6"), QStringLiteral("ours12k.wav")}, dir.path());
    QVERIFY2(out.contains(QLatin1String("CQ Q1ABC FN42")), qPrintable(out));
    // Frequency column near the sync tone.
    QVERIFY2(out.contains(QLatin1String(" 1270 ")) || out.contains(QLatin1String(" 1271 ")), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestJt65Tx)
#include "tst_jt65tx.moc"

/*
 * Exercises the JT65 Reed-Solomon layer from codec creation up to the text listing of a decoded
 * word. Most tests follow one path: 12 six-bit data symbols go through encodeDataSymbols into 63
 * channel symbols, are damaged or left alone, and come back through decodeChannelSymbols, whose
 * result is the number of corrected symbols, or negative on failure. The interleaver and the Gray
 * code are tested apart from that path. Random trials use fixed seeds, so a failing trial number
 * can be reproduced.
 */
#include "plugins/jt65/jt65message.h"
#include "plugins/jt65/jt65rs.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace jt65;

class TestJt65Rs : public QObject
{
    Q_OBJECT
private slots:
    void createRejects_data();
    void createRejects();
    void cleanWordDecodes();
    void allZero();
    void corrects25RandomErrors();
    void beyondCapacityIsNotSilentlyClean();
    void interleaverInverseAndReverse();
    void grayRoundTrip();
    void textListing();
};

void TestJt65Rs::createRejects_data()
{
    QTest::addColumn<int>("symbolSize");
    QTest::addColumn<int>("poly");
    QTest::addColumn<int>("firstRoot");
    QTest::addColumn<int>("prim");
    QTest::addColumn<int>("roots");
    QTest::addColumn<int>("pad");
    QTest::addColumn<bool>("ok");
    // 0x43 is x^6 + x + 1, which is primitive, so its powers run through all 63 nonzero field
    // elements. With 51 roots, 63 - 51 = 12 data symbols remain and 51 / 2 = 25 errors can be
    // corrected.
    QTest::newRow("jt65") << 6 << 0x43 << 3 << 1 << 51 << 0 << true;
    // 0x41 is x^6 + 1: the powers of x return to 1 after 6 steps instead of 63, so no full log
    // table exists.
    QTest::newRow("not primitive") << 6 << 0x41 << 3 << 1 << 51 << 0 << false;
    // 63 roots would fill the whole 63-symbol word and leave no data.
    QTest::newRow("63 roots") << 6 << 0x43 << 3 << 1 << 63 << 0 << false;
    QTest::newRow("negative size") << -1 << 0x43 << 3 << 1 << 51 << 0 << false;
    QTest::newRow("size 33") << 33 << 0x43 << 3 << 1 << 51 << 0 << false;
    QTest::newRow("first root 64") << 6 << 0x43 << 64 << 1 << 51 << 0 << false;
    QTest::newRow("step 0") << 6 << 0x43 << 3 << 0 << 51 << 0 << false;
    // Padding shortens the 12 data symbols: 12 would leave none, while 11 in the next row still
    // leaves one.
    QTest::newRow("pad too large") << 6 << 0x43 << 3 << 1 << 51 << 12 << false;
    QTest::newRow("pad 11") << 6 << 0x43 << 3 << 1 << 51 << 11 << true;
}

void TestJt65Rs::createRejects()
{
    QFETCH(int, symbolSize);
    QFETCH(int, poly);
    QFETCH(int, firstRoot);
    QFETCH(int, prim);
    QFETCH(int, roots);
    QFETCH(int, pad);
    QFETCH(bool, ok);
    RsCodec *rs = rsCreate(symbolSize, poly, firstRoot, prim, roots, pad);
    QCOMPARE(rs != nullptr, ok);
    if (rs) {
        QCOMPARE(rs->n, (1 << symbolSize) - 1);
        // Powers of alpha have the indices 0 to n - 1, so index n is free to stand for the
        // logarithm of zero, in both tables.
        QCOMPARE(rs->alphaTo[rs->n], 0);
        QCOMPARE(rs->indexOf[0], rs->n);
        // 63 * 3 + 5 = 194, which needs more than one reduction step to get down to 5.
        QCOMPARE(rsModNN(rs, 63 * 3 + 5), 5);
    }
    // Rejected rows reach this call with a null pointer.
    rsFree(rs);
}

static void channelOf(const QString &message, int *channel, int *data)
{
    // Both arrays are outputs: data must hold 12 symbols and channel 63.
    CJTEncode::packMessage(message, data);
    encodeDataSymbols(data, channel);
}

void TestJt65Rs::cleanWordDecodes()
{
    for (const char *msg : {"CQ Q1ABC FN42", "Q1ABC Q9XYZ -15", "HELLO WORLD"}) {
        int channel[63], data[12], out[12];
        channelOf(QLatin1String(msg), channel, data);
        QString text;
        QCOMPARE(decodeChannelSymbols(channel, out, text), 0);
        QVERIFY(std::equal(data, data + 12, out));
    }
    // The channel array is the code word read backwards: the data sit at 51..62.
    int channel[63], data[12];
    channelOf(QStringLiteral("CQ Q1ABC FN42"), channel, data);
    QVERIFY(std::equal(data, data + 12, channel + 51));
}

void TestJt65Rs::allZero()
{
    // The code is linear, so the all-zero word is a code word and needs no correction.
    int channel[63] = {}, out[12];
    QString text;
    QCOMPARE(decodeChannelSymbols(channel, out, text), 0);
    for (int v : out)
        QCOMPARE(v, 0);
}

void TestJt65Rs::corrects25RandomErrors()
{
    QRandomGenerator rng(65);
    int positions[63];
    std::iota(positions, positions + 63, 0);
    for (int trial = 0; trial < 1000; ++trial) {
        int data[12], channel[63], out[12];
        for (int &d : data)
            d = int(rng.bounded(64));
        encodeDataSymbols(data, channel);
        // Taking the first 25 entries of a shuffled permutation gives 25 different positions.
        // Repeated positions could cancel or merge errors, and the result would not be exactly 25.
        std::shuffle(positions, positions + 63, rng);
        for (int e = 0; e < 25; ++e) {
            const int p = positions[e];
            channel[p] ^= 1 + int(rng.bounded(63)); // a real change, never zero
        }
        QString text;
        const int result = decodeChannelSymbols(channel, out, text);
        if (result != 25 || !std::equal(data, data + 12, out))
            QFAIL(qPrintable(QStringLiteral("trial %1: result %2").arg(trial).arg(result)));
    }
}

void TestJt65Rs::beyondCapacityIsNotSilentlyClean()
{
    // 40 errors exceed the code: the decoder fails (or miscorrects), but
    // never claims a clean word and never returns the sent data.
    QRandomGenerator rng(7);
    int failures = 0;
    for (int trial = 0; trial < 200; ++trial) {
        int data[12], channel[63], out[12];
        for (int &d : data)
            d = int(rng.bounded(64));
        encodeDataSymbols(data, channel);
        int received[63];
        std::copy(channel, channel + 63, received);
        // The errors fill positions 0 to 39, one each, so there are exactly 40 and the symbols at
        // 51 to 62 are not touched.
        for (int p = 0; p < 40; ++p)
            received[p] ^= 1 + int(rng.bounded(63));
        QString text;
        const int result = decodeChannelSymbols(received, out, text);
        // Two code words differ in at least 63 - 12 + 1 = 52 symbols, so 40 errors cannot turn one
        // into another and a result of 0 would be false.
        QVERIFY(result != 0);
        if (result < 0) {
            ++failures;
            // The received data symbols (positions 51..62) come back as they were.
            for (int i = 0; i < 12; ++i)
                QCOMPARE(out[i], received[51 + i]);
        }
    }
    // Up to 9 of the 200 trials may end in a miscorrection to another code word.
    QVERIFY(failures > 190);
}

void TestJt65Rs::interleaverInverseAndReverse()
{
    int a[63], b[63];
    std::iota(a, a + 63, 0);
    interleaveSymbols(a);
    // Index 1 is i = 0, j = 1 and takes c[7]; index 9 is i = 1, j = 0 and takes c[1].
    QCOMPARE(a[1], 7); // out[9i + j] = c[i + 7j]
    QCOMPARE(a[9], 1);
    std::copy(a, a + 63, b);
    deinterleaveSymbols(b);
    for (int k = 0; k < 63; ++k)
        QCOMPARE(b[k], k);
    // Reversing commutes with interleaving.
    int r[63];
    for (int k = 0; k < 63; ++k)
        r[k] = 62 - k;
    interleaveSymbols(r);
    // For k = 1 the left side is 62 - 7 = 55, and a[61], with i = 6 and j = 7, is 6 + 49 = 55.
    for (int k = 0; k < 63; ++k)
        QCOMPARE(r[k], a[62 - k]);
}

void TestJt65Rs::grayRoundTrip()
{
    for (int v = 0; v < 64; ++v) {
        QCOMPARE(grayDecode(grayEncode(v)), v);
        if (v > 0) // neighbours differ in one bit
            QCOMPARE(qPopulationCount(quint32(grayEncode(v) ^ grayEncode(v - 1))), 1);
    }
}

void TestJt65Rs::textListing()
{
    int data[12] = {3, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int channel[63];
    encodeDataSymbols(data, channel);
    int out[12];
    // The preset character shows that the decoder appends to the text. Each symbol takes two
    // right-aligned digits and a blank, so 12 symbols add 36 characters.
    QString text = QStringLiteral(">");
    QCOMPARE(decodeChannelSymbols(channel, out, text), 0);
    QVERIFY(text.startsWith(QLatin1String("> 3 17  0 ")));
    QCOMPARE(text.size(), 1 + 36);
}

QTEST_APPLESS_MAIN(TestJt65Rs)
#include "tst_jt65rs.moc"

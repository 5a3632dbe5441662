// ITA2 and ASCII character codec: encode and decode sequences.

#include "plugins/rtty/modem/rttycodec.h"

#include <QtTest>

namespace {

// Encodes each character (repeating it while a shift code comes out) and
// returns the codes produced.
QList<int> encodeAll(RTTY_BaudotCodec &codec, const QByteArray &text)
{
    QList<int> codes;
    for (char ch : text) {
        // encode() returns false when it gave out a shift code in place of the character, so the
        // same character is offered again. '5' after a reset takes two rounds, 27 and then 16. The
        // bound of three keeps a codec that is never done from hanging the test.
        for (int guard = 0; guard < 3; ++guard) {
            int bits[5];
            const bool done = codec.encode(ch, bits, 5, true);
            int code = 0;
            for (int i = 0; i < 5; ++i)
                code |= bits[i] << i;
            codes << code;
            if (done)
                break;
        }
    }
    return codes;
}

QByteArray decodeAll(RTTY_BaudotCodec &codec, const QList<int> &codes)
{
    QByteArray out;
    for (int code : codes) {
        // Soft bits as a receiver delivers them: the sign carries the value. Code 3 becomes +1,
        // +1, -1, -1, -1.
        float bits[5];
        for (int i = 0; i < 5; ++i)
            bits[i] = (code >> i) & 1 ? 1.0f : -1.0f;
        const char ch = codec.decode(bits, 5, true);
        out.append(ch == 0 ? '_' : ch); // '_' marks "nothing printed"
    }
    return out;
}

} // namespace

// Sequences are compared code by code, so a surplus or missing shift fails a test even when the
// printed text would be right.
class TestRttyCodec : public QObject
{
    Q_OBJECT

private slots:
    void encodeSequence_data();
    void encodeSequence();
    void encodeLeavesStateForUnknown();
    void encodeBitOrder();
    void decodeSequence_data();
    void decodeSequence();
    void roundTripAllCharacters();
};

// With unshift on, the first space after a printed character is preceded by LTRS even when letters
// are already in force: "AB 12" gives 3, 25, then 31 and 4 for the space, then 27 before the 1.
void TestRttyCodec::encodeSequence_data()
{
    QTest::addColumn<bool>("afterReset");
    QTest::addColumn<bool>("unshift");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("codes");

    // A=3 B=25 sp=4 1=23 2=19 LTRS=31 FIGS=27
    QTest::newRow("letters, space, figures")
        << false << true << QByteArray("AB 12") << QList<int> {3, 25, 31, 4, 27, 23, 19};
    QTest::newRow("digit after reset") << true << true << QByteArray("5") << QList<int> {27, 16};
    QTest::newRow("lower case folds") << false << true << QByteArray("e") << QList<int> {1};
    // Without unshift the space leaves figures in force, so the 2 goes out as a bare 19.
    QTest::newRow("no unshift on space") << false << false << QByteArray("1 2") << QList<int> {27, 23, 4, 19};
    // The LTRS sent before the first space still holds, so neither the second space nor the B
    // needs one.
    QTest::newRow("second space needs no shift") << false << true << QByteArray("A  B") << QList<int> {3, 31, 4, 4, 25};
    QTest::newRow("CR LF bring figures back to letters")
        << false << true << QByteArray("1\r\nA") << QList<int> {27, 23, 31, 8, 2, 3};
    // The byte array is built by count because a string literal holding just NUL would give an
    // empty text and no codes.
    QTest::newRow("NUL is five marks") << false << true << QByteArray(1, '\0') << QList<int> {31};
    QTest::newRow("unknown character sends space") << false << true << QByteArray("@") << QList<int> {4};
}

void TestRttyCodec::encodeSequence()
{
    QFETCH(bool, afterReset);
    QFETCH(bool, unshift);
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, codes);
    // A new codec starts in letters, while reset() leaves it with no known shift; the afterReset
    // column selects between the two.
    RTTY_BaudotCodec codec;
    codec.m_bUnshiftOnSpace = unshift;
    if (afterReset)
        codec.reset();
    QCOMPARE(encodeAll(codec, text), codes);
}

void TestRttyCodec::encodeLeavesStateForUnknown()
{
    RTTY_BaudotCodec codec;
    codec.m_nShiftState = RTTY_BaudotCodec::Figures;
    int bits[5];
    QVERIFY(codec.encode('@', bits, 5, true));
    QCOMPARE(codec.m_nShiftState, int(RTTY_BaudotCodec::Figures));
    // NUL leaves the state and the last character alone.
    codec.m_cLast = 'X';
    QVERIFY(codec.encode(0, bits, 5, true));
    QCOMPARE(codec.m_cLast, 'X');
    QCOMPARE(codec.m_nShiftState, int(RTTY_BaudotCodec::Figures));
}

void TestRttyCodec::encodeBitOrder()
{
    RTTY_BaudotCodec codec;
    int lsb[5], msb[5];
    // Letters are in force on a new codec, so both calls yield the code of 'A' itself and no shift
    // comes first.
    codec.encode('A', lsb, 5, true); // code 3 = 00011
    codec.encode('A', msb, 5, false);
    QCOMPARE(QList<int>({lsb[0], lsb[1], lsb[2], lsb[3], lsb[4]}), QList<int>({1, 1, 0, 0, 0}));
    QCOMPARE(QList<int>({msb[0], msb[1], msb[2], msb[3], msb[4]}), QList<int>({0, 0, 0, 1, 1}));
    // The two positive values come last; read with the highest bit first they are 00011, code 3
    // again.
    float soft[5] = {-1, -1, -1, 1, 1};
    QCOMPARE(codec.decode(soft, 5, false), 'A');
}

void TestRttyCodec::decodeSequence_data()
{
    QTest::addColumn<bool>("afterReset");
    QTest::addColumn<bool>("unshift");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("CR LF swallows LF") << false << true << QList<int> {8, 2} << QByteArray("\r_");
    QTest::newRow("LF CR swallows CR") << false << true << QList<int> {2, 8} << QByteArray("\n_");
    // The shift between them breaks the CR LF pair, so the LF is printed this time.
    QTest::newRow("shift between CR and LF") << false << true << QList<int> {8, 27, 2} << QByteArray("\r_\n");
    // Code 1 is '3' in figures and 'E' in letters, so the last character shows whether the space
    // changed the table.
    QTest::newRow("space unshifts") << false << true << QList<int> {27, 1, 4, 1} << QByteArray("_3 E");
    QTest::newRow("space keeps figures") << false << false << QList<int> {27, 1, 4, 1} << QByteArray("_3 3");
    QTest::newRow("nothing until a shift after reset")
        << true << true << QList<int> {3, 1, 31, 3} << QByteArray("___A");
    // Codes 11 and 5 both print an apostrophe.
    QTest::newRow("figures table") << false << true << QList<int> {27, 17, 11, 5, 28, 29} << QByteArray("_\"''./");
}

void TestRttyCodec::decodeSequence()
{
    QFETCH(bool, afterReset);
    QFETCH(bool, unshift);
    QFETCH(QList<int>, codes);
    QFETCH(QByteArray, text);
    RTTY_BaudotCodec codec;
    codec.m_bUnshiftOnSpace = unshift;
    if (afterReset)
        codec.reset();
    QCOMPARE(decodeAll(codec, codes), text);
}

void TestRttyCodec::roundTripAllCharacters()
{
    // Capitals only, since lower case would come back folded, and no LF after the CR, since the
    // decoder would swallow it.
    const QByteArray text("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 -'$!:(\")#&?,./;\r");
    RTTY_BaudotCodec tx;
    tx.reset();
    // Both codecs keep their default unshift setting, so they agree on what a space does to the
    // shift.
    RTTY_BaudotCodec rx;
    QByteArray got = decodeAll(rx, encodeAll(tx, text));
    // The text holds no underscore itself, so this removes just the marks left by shift codes.
    got.replace("_", "");
    QCOMPARE(got, text);
}

QTEST_GUILESS_MAIN(TestRttyCodec)
#include "tst_rttycodec.moc"

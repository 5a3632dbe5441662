// The varicode: the published ASCII rows, the rule of the upper rows, the
// bit list of a character and the bit-by-bit decoder.

#include "plugins/psk/modem/pskvaricode.h"

#include <QSet>
#include <QtTest>

namespace {

// First bit first, as the table's rows are written.
QString word(uint32_t entry)
{
    // Entries are left-aligned in 16 bits: the first bit sent is bit 15 and the zeros below the
    // last 1 are padding. For 'e', 0xC000, low stops at 14 and bits 15 and 14 give "11". An entry
    // of 0 gives an empty string.
    QString s;
    int low = 0;
    while (low < 16 && ((entry >> low) & 1u) == 0)
        ++low;
    for (int bit = 15; bit >= low; --bit)
        s += QLatin1Char(((entry >> bit) & 1u) ? '1' : '0');
    return s;
}

QString bits(const QList<int> &list)
{
    QString s;
    for (int b : list)
        s += QLatin1Char(b ? '1' : '0');
    return s;
}

} // namespace

class TestPskVaricode : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void everyWordIsValidAndDistinct();
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void everyRowRoundTrips();
};

void TestPskVaricode::rows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("NUL") << 0 << "1010101011";
    QTest::newRow("LF") << 10 << "11101";
    QTest::newRow("CR") << 13 << "11111";
    QTest::newRow("space") << 32 << "1";
    QTest::newRow("0") << 48 << "10110111";
    QTest::newRow("A") << 65 << "1111101";
    QTest::newRow("Z") << 90 << "1010101101";
    QTest::newRow("e") << 101 << "11";
    QTest::newRow("t") << 116 << "101";
    QTest::newRow("DEL") << 127 << "1110110101";
    QTest::newRow("128") << 128 << "1110111101";
    QTest::newRow("129") << 129 << "1110111111";
    // Rows 142 and 143, like 231 and 232, lie on either side of a change in word length.
    QTest::newRow("142") << 142 << "1111111111";
    QTest::newRow("143") << 143 << "10101010101";
    QTest::newRow("231") << 231 << "11111111111";
    QTest::newRow("232") << 232 << "101010101011";
    QTest::newRow("233") << 233 << "101010101101";
    QTest::newRow("255") << 255 << "101101011011";
}

void TestPskVaricode::rows()
{
    QFETCH(int, row);
    QFETCH(QString, expected);
    QCOMPARE(word(PSK_VaricodeCodec::table()[row]), expected);
}

void TestPskVaricode::everyWordIsValidAndDistinct()
{
    QSet<uint32_t> seen;
    int tenBit = 0;
    for (int row = 0; row < PSK_VaricodeCodec::kRows; ++row) {
        const uint32_t e = PSK_VaricodeCodec::table()[row];
        QVERIFY2((e & ~0xFFFFu) == 0, qPrintable(QString::number(row)));
        const QString w = word(e);
        QVERIFY2(w.startsWith(QLatin1Char('1')) && w.endsWith(QLatin1Char('1')), qPrintable(QString::number(row)));
        // Two zeros in a row mark the end of a character, so a word containing them would be cut
        // in two by the decoder.
        QVERIFY2(!w.contains(QLatin1String("00")), qPrintable(QString::number(row)));
        QVERIFY2(!seen.contains(e), qPrintable(QString::number(row)));
        seen.insert(e);
        if (row < 128 && w.size() == 10)
            ++tenBit;
    }
    // 55 valid ten-bit words exist; the ASCII rows leave 15 of them.
    QCOMPARE(tenBit, 55 - 15);
    // The upper rows: those 15 ten-bit words, all 89 eleven-bit ones, then
    // the 24 smallest twelve-bit ones, each group by value.
    for (int row = 128; row < PSK_VaricodeCodec::kRows; ++row) {
        const QString w = word(PSK_VaricodeCodec::table()[row]);
        // 15 + 89 + 24 = 128 rows: 128 to 142 have ten bits, 143 to 231 eleven and 232 to 255
        // twelve.
        QCOMPARE(w.size(), row < 143 ? 10 : row < 232 ? 11 : 12);
        // Left-aligned entries of equal length sort by value. The first row of each group is
        // exempt, because a longer word may be the smaller number: row 142 is 0xFFC0, row 143
        // 0xAAA0.
        if (row > 128 && row != 143 && row != 232)
            QVERIFY2(PSK_VaricodeCodec::table()[row] > PSK_VaricodeCodec::table()[row - 1], qPrintable(w));
    }
}

void TestPskVaricode::encode_data()
{
    QTest::addColumn<int>("character");
    QTest::addColumn<QString>("expected");
    // The word 11 gets one 0 in front and one behind. The closing 0 and the next character's
    // opening 0 together make the gap that ends a word.
    QTest::newRow("e") << 0x65 << "0110";
    QTest::newRow("space") << 0x20 << "010";
    QTest::newRow("NUL") << 0 << "010101010110";
    QTest::newRow("0xE9 is row 233") << 0xE9 << "01010101011010";
}

void TestPskVaricode::encode()
{
    QFETCH(int, character);
    QFETCH(QString, expected);
    PSK_VaricodeCodec codec;
    // The return value is the number of bits, framing zeros included; only that many entries of
    // m_aBits are read.
    const int n = codec.encodeChar(uint8_t(character));
    QCOMPARE(n, expected.size());
    QList<int> list;
    for (int i = 0; i < n; ++i)
        list << codec.m_aBits[i];
    QCOMPARE(bits(list), expected);
}

void TestPskVaricode::decode_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QList<int>>("characters");
    // The two leading zeros close an empty word and must yield nothing.
    QTest::newRow("e") << "001100" << QList<int> {0x65};
    QTest::newRow("space") << "100" << QList<int> {0x20};
    QTest::newRow("ten 1s: row 142") << "111111111100" << QList<int> {142};
    // The longest word in the table has 12 bits, so 13 ones match no row and are dropped without a
    // character.
    QTest::newRow("thirteen 1s: nothing") << "111111111111100" << QList<int> {};
    // A single 0 belongs to the word: 11, 0, 1 is the unfinished word 1101, and the last 0 alone
    // does not end it.
    QTest::newRow("waits for the second 0") << "0011010" << QList<int> {};
    QTest::newRow("two words") << "0011001010100" << QList<int> {0x65, 0x72};
}

void TestPskVaricode::decode()
{
    QFETCH(QString, stream);
    QFETCH(QList<int>, characters);
    PSK_VaricodeCodec codec;
    QList<int> got;
    for (QChar c : stream)
        if (codec.decodeBit(c == QLatin1Char('1') ? 1 : 0))
            got << codec.m_nLastChar;
    QCOMPARE(got, characters);
}

void TestPskVaricode::everyRowRoundTrips()
{
    // Separate codecs for the two directions, so the decoder gets nothing but the bits. The rows
    // run on without a pause, so a misread gap would also spoil the characters after it.
    PSK_VaricodeCodec tx;
    PSK_VaricodeCodec rx;
    QList<int> got;
    for (int row = 0; row < PSK_VaricodeCodec::kRows; ++row) {
        const int n = tx.encodeChar(uint8_t(row));
        for (int i = 0; i < n; ++i)
            if (rx.decodeBit(tx.m_aBits[i]))
                got << rx.m_nLastChar;
    }
    // The last character completes with the next character's opening 0.
    if (rx.decodeBit(0))
        got << rx.m_nLastChar;
    // Checking the size first matters: QCOMPARE leaves the function on a mismatch, so the loop
    // below cannot index past the end of a short list.
    QCOMPARE(got.size(), PSK_VaricodeCodec::kRows);
    for (int row = 0; row < PSK_VaricodeCodec::kRows; ++row)
        QCOMPARE(got[row], row);
}

QTEST_GUILESS_MAIN(TestPskVaricode)
#include "tst_pskvaricode.moc"

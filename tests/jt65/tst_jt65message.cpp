/*
 * Packs JT65 messages into twelve 6-bit symbols, unpacks them again and compares both directions
 * with fixed values. The helpers below split the path: pack() gives the symbols, fields() turns
 * them back into two call fields and a grid field, and unpack() returns the texts. A message that
 * does not fit the standard form travels as 13 characters of free text, marked by a flag in the
 * grid field. The last test also compares the packed data and the 63 channel symbols with the
 * output of the external program jt65code, and is skipped where that is not installed.
 */
#include "plugins/jt65/jt65message.h"
#include "plugins/jt65/jt65rs.h"
#include "plugins/jt65/jt65tx.h"

#include "tests/common/peertools.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace jt65;

namespace {
QVector<int> pack(const QString &msg)
{
    QVector<int> d(12);
    CJTEncode::packMessage(msg, d.data());
    return d;
}

// Goes through the packed symbols rather than the packing functions for single fields, so a value
// seen here has survived the split into 6-bit pieces. All three results are written through the
// references, which is why callers leave their variables unset.
void fields(const QString &msg, int &nc1, int &nc2, int &ng)
{
    const QVector<int> d = pack(msg);
    CJTEncode::symbolsToFields(d.constData(), nc1, nc2, ng);
}

struct Unpacked
{
    QString c1, c2, c3, description;
    bool standard = false;
};

Unpacked unpack(const QVector<int> &d)
{
    Unpacked u;
    // A marker text: unpackMessage must leave the description alone for free text, and freeText()
    // checks that this word is still there.
    u.description = QStringLiteral("unchanged");
    u.standard = unpackMessage(d.constData(), u.c1, u.c2, u.c3, u.description);
    return u;
}

// A word that is not a number becomes 0 instead of being dropped, so text in the wrong place still
// adds to the count and tends to fail the size check in peerSymbols().
QVector<int> numbers(const QString &line)
{
    QVector<int> v;
    for (const QString &w : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        v.append(w.toInt());
    return v;
}

// jt65code's packed data symbols and channel symbols of one message.
bool peerSymbols(const QString &msg, const QString &dir, QVector<int> &data, QVector<int> &channel)
{
    const QString out = peer::run(QStringLiteral("jt65code"), {msg}, dir);
    const QStringList lines = out.split(QLatin1Char('\n'));
    data.clear();
    channel.clear();
    for (int i = 0; i < lines.size(); ++i) {
        // The data symbols stand on the same line as their heading, which is 29 characters long.
        if (lines.at(i).startsWith(QLatin1String("Packed message, 6-bit symbols")))
            data = numbers(lines.at(i).mid(29));
        // The channel symbols start on the line after their heading and span several lines.
        // Reading ends at 63 values; a last line that overshoots makes the final size check fail.
        if (lines.at(i).startsWith(QLatin1String("Information-carrying channel symbols")))
            for (int j = i + 1; j < lines.size() && channel.size() < 63; ++j)
                channel += numbers(lines.at(j));
    }
    return data.size() == 12 && channel.size() == 63;
}
} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row, with QFETCH reading the columns by name and type.
class TestJt65Message : public QObject
{
    Q_OBJECT
private slots:
    void workedExample();
    void callAndGridFields();
    void grids_data();
    void grids();
    void standardMessages_data();
    void standardMessages();
    void freeText_data();
    void freeText();
    void reportsAreClamped_data();
    void reportsAreClamped();
    void gridFieldLimit();
    void zeroSymbols();
    void cqFrequencyAndCqDx();
    void charCodes();
    void symbolsMatchPeer_data();
    void symbolsMatchPeer();
};

void TestJt65Message::workedExample()
{
    // The 72 bits are 28 for each call and 16 for the grid, so symbols are shared at the borders:
    // 39 = 9 * 4 + 3 holds the last four bits of the first call and the first two of the second.
    // The last three symbols give the grid field, 5 * 4096 + 33 * 64 + 40 = 22632.
    QCOMPARE(pack(QStringLiteral("CQ Q1ABC FN42")), (QVector<int> {62, 32, 32, 49, 39, 56, 11, 7, 27, 5, 33, 40}));
    const Unpacked u = unpack(pack(QStringLiteral("CQ Q1ABC FN42")));
    QVERIFY(u.standard);
    // The first field and the locator come back padded to six characters, while the second call
    // comes back without blanks.
    QCOMPARE(u.c1, QStringLiteral("CQ    "));
    QCOMPARE(u.c2, QStringLiteral("Q1ABC"));
    QCOMPARE(u.c3, QStringLiteral("FN42  "));
    QCOMPARE(u.description, QStringLiteral("c1=CQ     c2=Q1ABC grid=FN42  "));
}

void TestJt65Message::callAndGridFields()
{
    int field = 0;
    bool text = true;
    CJTEncode::packCall(QStringLiteral("Q1ABC"), field, text);
    // The digit must be the third of six places, so Q1ABC is packed with a blank in front. Blank
    // is 36 and Q is 26: 36 * 36 + 26 = 1322, then * 10 + 1 = 13221, then three letters in base 27
    // with A as 0, B as 1 and C as 2, ending at 260228972.
    QCOMPARE(field, 260228972);
    QVERIFY(!text);
    CJTEncode::packCall(QStringLiteral("q1abc"), field, text);
    QCOMPARE(field, 260228972);
    CJTEncode::packCall(QStringLiteral("CQ"), field, text);
    QCOMPARE(field, callfield::Cq);
    CJTEncode::packCall(QStringLiteral("QRZ"), field, text);
    QCOMPARE(field, callfield::Qrz);
    int f3da0 = 0, f3d0 = 0;
    CJTEncode::packCall(QStringLiteral("3DA0"), f3da0, text);
    CJTEncode::packCall(QStringLiteral("3D0"), f3d0, text);
    // Both spellings share one field, which puts the digit of 3DA0 in the third place; after
    // unpacking they cannot be told apart.
    QCOMPARE(f3da0, f3d0);
    QVERIFY(!text);
    // Each of these breaks the six-place layout. Q1ABCD has only six characters, but its digit is
    // the second, so the blank needed in front would make it seven.
    for (const char *bad : {"Q1ABC/P", "ABCDEF", "Q12ABCD", "QQ1ABCD", "Q1ABCD", "1"}) {
        CJTEncode::packCall(QLatin1String(bad), field, text);
        QVERIFY2(text, bad);
    }
    CJTEncode::packGrid(QStringLiteral("FN42"), field, text);
    // Longitude counts west as positive, so FN42 is 70 and 42: (70 + 180) / 2 * 180 + (42 + 90) =
    // 22632.
    QCOMPARE(field, 22632);
    QVERIFY(!text);
    double lon = 0, lat = 0;
    grid2deg(QStringLiteral("FN42"), lon, lat);
    QCOMPARE(lon, 70.0);
    QCOMPARE(lat, 42.0);
}

void TestJt65Message::grids_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("field");
    // AA00 and RR99 are opposite corners of the locator map. Longitude squares count down from 179
    // at A0 and latitude counts up from 0, giving 179 * 180 + 0 = 32220 and 0 * 180 + 179 = 179.
    QTest::newRow("AA00") << "AA00" << 32220;
    QTest::newRow("RR99") << "RR99" << 179;
    QTest::newRow("FN42") << "FN42" << 22632;
    QTest::newRow("JO22") << "JO22" << (179 - 90 - 2) * 180 + 142;
}

void TestJt65Message::grids()
{
    QFETCH(QString, grid);
    QFETCH(int, field);
    int nc1, nc2, ng;
    fields(QStringLiteral("Q1ABC Q9XYZ ") + grid, nc1, nc2, ng);
    QCOMPARE(ng, field);
    QCOMPARE(unpackGrid(field), grid + QStringLiteral("  "));
}

void TestJt65Message::standardMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("gridField");
    QTest::addColumn<QString>("c1");
    QTest::addColumn<QString>("c2");
    QTest::addColumn<QString>("c3");
    // Reports lie above the locator values: -15 is 32401 + 15 = 32416, and R-15 is 32431 + 15 =
    // 32446. RO, RRR and 73 follow at 32462 to 32464.
    QTest::newRow("report") << "Q1ABC Q9XYZ -15" << 32416 << "Q1ABC"
                            << "Q9XYZ"
                            << "-15 ";
    QTest::newRow("R report") << "Q1ABC Q9XYZ R-15" << 32446 << "Q1ABC"
                              << "Q9XYZ"
                              << "R-15";
    // The number is shown two places wide, so -5 comes back with a blank between sign and digit.
    QTest::newRow("short report") << "Q1ABC Q9XYZ -5" << 32406 << "Q1ABC"
                                  << "Q9XYZ"
                                  << "- 5 ";
    QTest::newRow("RRR") << "Q1ABC Q9XYZ RRR" << 32463 << "Q1ABC"
                         << "Q9XYZ"
                         << "RRR";
    QTest::newRow("RO") << "Q1ABC Q9XYZ RO" << 32462 << "Q1ABC"
                        << "Q9XYZ"
                        << "RO";
    QTest::newRow("73") << "Q1ABC Q9XYZ 73" << 32464 << "Q1ABC"
                        << "Q9XYZ"
                        << "73";
    // A grid field of -1 tells standardMessages() to skip that comparison and check the unpacked
    // texts only.
    QTest::newRow("QRZ") << "QRZ Q9XYZ EN37" << -1 << "QRZ   "
                         << "Q9XYZ"
                         << "EN37  ";
    QTest::newRow("six-character call") << "PA0XYZ Q1ABC JO22" << -1 << "PA0XYZ"
                                        << "Q1ABC"
                                        << "JO22  ";
    QTest::newRow("double blanks") << "Q1ABC  Q9XYZ   -15" << 32416 << "Q1ABC"
                                   << "Q9XYZ"
                                   << "-15 ";
    QTest::newRow("lower-case calls") << "q1abc q9xyz -15" << 32416 << "Q1ABC"
                                      << "Q9XYZ"
                                      << "-15 ";
}

void TestJt65Message::standardMessages()
{
    QFETCH(QString, message);
    QFETCH(int, gridField);
    QFETCH(QString, c1);
    QFETCH(QString, c2);
    QFETCH(QString, c3);
    int nc1, nc2, ng;
    fields(message, nc1, nc2, ng);
    if (gridField >= 0)
        QCOMPARE(ng, gridField);
    const Unpacked u = unpack(pack(message));
    QVERIFY(u.standard);
    QCOMPARE(u.c1, c1);
    QCOMPARE(u.c2, c2);
    QCOMPARE(u.c3, c3);
}

void TestJt65Message::freeText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // Calls may be lower case but a locator may not. The message becomes free text, is turned to
    // capitals and is cut after 13 characters.
    QTest::newRow("lower-case locator") << "Q1ABC Q9XYZ fn42"
                                        << "Q1ABC Q9XYZ F";
    QTest::newRow("compound call") << "Q1ABC/P Q9XYZ FN42"
                                   << "Q1ABC/P Q9XYZ";
    QTest::newRow("two words") << "Q1ABC 73"
                               << "Q1ABC 73     ";
    QTest::newRow("one word") << "hello"
                              << "HELLO        ";
    QTest::newRow("four words") << "CQ DX Q1ABC FN42"
                                << "CQ DX Q1ABC F";
    QTest::newRow("leading blank") << " TNX 73 GL"
                                   << "TNX 73 GL    ";
    QTest::newRow("empty") << ""
                           << "             ";
    QTest::newRow("positive report") << "Q1ABC Q9XYZ +05"
                                     << "Q1ABC Q9XYZ +";
    QTest::newRow("report not a number") << "Q1ABC Q9XYZ -AB"
                                         << "Q1ABC Q9XYZ -";
    QTest::newRow("call too long") << "QQ1ABCD Q9XYZ FN42"
                                   << "QQ1ABCD Q9XYZ";
    QTest::newRow("outside alphabet") << "A*B#C"
                                      << "A B C        ";
}

void TestJt65Message::freeText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    int nc1, nc2, ng;
    fields(message, nc1, nc2, ng);
    QVERIFY(ng >= gridfield::TextFlag);
    const Unpacked u = unpack(pack(message));
    QVERIFY(!u.standard);
    // The 13 characters are followed by nine blanks, which makes the first text 22 wide; the other
    // two hold a single blank.
    QCOMPARE(u.c1, text + QString(9, QLatin1Char(' ')));
    QCOMPARE(u.c2, QStringLiteral(" "));
    QCOMPARE(u.c3, QStringLiteral(" "));
    QCOMPARE(u.description, QStringLiteral("unchanged"));
}

void TestJt65Message::reportsAreClamped_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("gridField");
    QTest::addColumn<QString>("shown");
    QTest::newRow("-45") << "-45" << 32431 << "-30 ";
    QTest::newRow("-30") << "-30" << 32431 << "-30 ";
    // Reports are held between -1 and -30, so -0 packs like -1 as 32402 and -45 packs like -30 as
    // 32431. The R forms are held in the same way, from 32432 to 32461.
    QTest::newRow("-0") << "-0" << 32402 << "- 1 ";
    QTest::newRow("-1") << "-1" << 32402 << "- 1 ";
    QTest::newRow("R-45") << "R-45" << 32461 << "R-30";
    QTest::newRow("R-00") << "R-00" << 32432 << "R- 1";
}

void TestJt65Message::reportsAreClamped()
{
    QFETCH(QString, report);
    QFETCH(int, gridField);
    QFETCH(QString, shown);
    int nc1, nc2, ng;
    fields(QStringLiteral("Q1ABC Q9XYZ ") + report, nc1, nc2, ng);
    QCOMPARE(ng, gridField);
    QCOMPARE(unpack(pack(QStringLiteral("Q1ABC Q9XYZ ") + report)).c3, shown);
}

void TestJt65Message::gridFieldLimit()
{
    // A free text ending in 000 has exactly the flag in its grid field; it
    // is still free text.
    int nc1, nc2, ng;
    // The three zeros at the end add nothing to the third field, which leaves the bare flag,
    // 32768. A test for values greater than the flag would take this text for a standard message.
    fields(QStringLiteral("ABCDEFGHIJ000"), nc1, nc2, ng);
    QCOMPARE(ng, 32768);
    const Unpacked u = unpack(pack(QStringLiteral("ABCDEFGHIJ000")));
    QVERIFY(!u.standard);
    QCOMPARE(u.c1.left(13), QStringLiteral("ABCDEFGHIJ000"));
    // Grid values that mean nothing unpack as empty texts.
    for (int v : {32400, 32401, 32465, 32767})
        QVERIFY(unpackGrid(v).isEmpty());
}

void TestJt65Message::zeroSymbols()
{
    // Twelve zeros are a valid message, not an error: call field 0 is 000AAA and grid field 0 is
    // RA90, so a caller cannot use an empty result to detect them.
    const Unpacked u = unpack(QVector<int>(12, 0));
    QVERIFY(u.standard);
    QCOMPARE(u.c1, QStringLiteral("000AAA"));
    QCOMPARE(u.c2, QStringLiteral("000AAA"));
    QCOMPARE(u.c3, QStringLiteral("RA90  "));
}

void TestJt65Message::cqFrequencyAndCqDx()
{
    QVector<int> d(12);
    int field = 0;
    bool text = false;
    CJTEncode::packCall(QStringLiteral("Q9XYZ"), field, text);
    // The field is built by hand since a text with four words packs as free text. The number is
    // shown three places wide, hence two blanks before 14.
    CJTEncode::fieldsToSymbols(callfield::CqFreqBase + 14, field, 22632, d.data());
    Unpacked u = unpack(d);
    QCOMPARE(u.c1, QStringLiteral("CQ  14"));
    QCOMPARE(u.c2, QStringLiteral("Q9XYZ"));
    int cq9dx = 0;
    // CQ9DX has the shape of a call, with its digit in the third place, and so packs as one;
    // unpackCall() turns that one value into CQ DX.
    CJTEncode::packCall(QStringLiteral("CQ9DX"), cq9dx, text);
    QVERIFY(!text);
    QCOMPARE(unpackCall(cq9dx), QStringLiteral("CQ DX"));
    QVERIFY(unpackCall(callfield::Cq).isEmpty()); // CQ only in the first field
    CJTEncode::fieldsToSymbols(field, callfield::Cq, 22632, d.data());
    u = unpack(d);
    QVERIFY(u.c2.isEmpty());
}

void TestJt65Message::charCodes()
{
    QCOMPARE(CJTEncode::charCode(QLatin1Char('0')), 0);
    QCOMPARE(CJTEncode::charCode(QLatin1Char('9')), 9);
    QCOMPARE(CJTEncode::charCode(QLatin1Char('A')), 10);
    QCOMPARE(CJTEncode::charCode(QLatin1Char('z')), 35);
    QCOMPARE(CJTEncode::charCode(QLatin1Char(' ')), 36);
    // The slash shares code 36 with the blank. Free text needs another mapping, since freeText()
    // gets Q1ABC/P back with its slash.
    QCOMPARE(CJTEncode::charCode(QLatin1Char('/')), 36);
    QCOMPARE(CJTEncode::charCode(QLatin1Char('\t')), 0);
}

void TestJt65Message::symbolsMatchPeer_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("same");
    QTest::newRow("CQ") << "CQ Q1ABC FN42" << true;
    QTest::newRow("QRZ") << "QRZ Q9XYZ EN37" << true;
    QTest::newRow("locator") << "K1ABC W9XYZ EN37" << true;
    QTest::newRow("six-character call") << "PA0XYZ G4ABC JO22" << true;
    QTest::newRow("AA00") << "Q1ABC Q9XYZ AA00" << true;
    QTest::newRow("RR99") << "Q1ABC Q9XYZ RR99" << true;
    QTest::newRow("report") << "Q1ABC Q9XYZ -15" << true;
    QTest::newRow("short report") << "Q1ABC Q9XYZ -5" << true;
    QTest::newRow("R report") << "Q1ABC Q9XYZ R-22" << true;
    QTest::newRow("RO") << "Q1ABC Q9XYZ RO" << true;
    QTest::newRow("RRR") << "Q1ABC Q9XYZ RRR" << true;
    QTest::newRow("73") << "Q1ABC Q9XYZ 73" << true;
    QTest::newRow("free text") << "HELLO WORLD" << true;
    QTest::newRow("free text 13") << "TNX FER QSO 7" << true;
    // Deliberate differences: the peer packs these with structures this
    // codec does not have; here they are clamped or go as free text.
    QTest::newRow("report -45 clamped") << "Q1ABC Q9XYZ -45" << false;
    QTest::newRow("positive report") << "Q1ABC Q9XYZ +05" << false;
    QTest::newRow("compound call") << "Q1ABC/P Q9XYZ FN42" << false;
    QTest::newRow("two words") << "Q1ABC 73" << false;
    QTest::newRow("CQ DX") << "CQ DX Q1ABC FN42" << false;
    QTest::newRow("seven-character call") << "QQ1ABCD Q9XYZ FN42" << false;
}

void TestJt65Message::symbolsMatchPeer()
{
    QFETCH(QString, message);
    QFETCH(bool, same);
    if (!peer::available(QStringLiteral("jt65code")))
        QSKIP("jt65code (Debian package wsjtx) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVector<int> peerData, peerChannel;
    QVERIFY2(peerSymbols(message, dir.path(), peerData, peerChannel), "jt65code output not understood");
    CJT65Tx tx;
    tx.encodeChannelSymbols(message);
    const QVector<int> ours(tx.channelSymbols(), tx.channelSymbols() + 63);
    // Rows marked false must differ in both the data and the channel symbols. Should the codec
    // begin to agree with the peer on one of them, the test fails and the list of differences has
    // to be updated.
    if (same) {
        QCOMPARE(pack(message), peerData);
        QCOMPARE(ours, peerChannel);
    } else {
        QVERIFY(pack(message) != peerData);
        QVERIFY(ours != peerChannel);
    }
}

QTEST_GUILESS_MAIN(TestJt65Message)
#include "tst_jt65message.moc"

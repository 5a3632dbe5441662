// FT4's stricter build of the 77-bit message codec.

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/msg77bits.h"
#include "plugins/dsp/msg77pack.h"
#include "plugins/dsp/msg77tables.h"
#include "plugins/dsp/msg77unpack.h"
#include "plugins/ft4/ft4codec.h"

#include <QtTest>

#include <memory>

namespace {

// c28 of a six-character standard call in its alphabets (digit in place 3).
int standardC28(const char call[6])
{
    // A c28 value falls in one of three ranges: tokens such as DE, QRZ and CQ from 0, then 2^22
    // hashed calls, then standard calls. The two constants are the sizes of the first two ranges,
    // so a standard call starts at 2063592 + 4194304 = 6257896.
    const int ntokens = 2063592;
    const int max22 = 4194304;
    int v = AlphabetIndex(CallAlphabet1, QLatin1Char(call[0]));
    // Mixed radix: each multiplier is the size of the alphabet of the character being added, so
    // the order of these steps is fixed. The characters are not checked here; each must belong to
    // the alphabet of its place.
    v = v * 36 + AlphabetIndex(CallAlphabet2, QLatin1Char(call[1]));
    v = v * 10 + AlphabetIndex(CallAlphabet3, QLatin1Char(call[2]));
    v = v * 27 + AlphabetIndex(CallAlphabet4, QLatin1Char(call[3]));
    v = v * 27 + AlphabetIndex(CallAlphabet4, QLatin1Char(call[4]));
    v = v * 27 + AlphabetIndex(CallAlphabet4, QLatin1Char(call[5]));
    return ntokens + max22 + v;
}

// Result of one FT4 unpacking. The -1 defaults cannot be mistaken for a message type, since both
// fields are unsigned in the message.
struct Unpacked
{
    bool ok = false;
    QString text;
    int i3 = -1;
    int n3 = -1;
};

// The table must be the one used for packing when the message holds a hashed call, because the
// bits carry only the hash and the text comes from the table.
Unpacked unpackFt4(CallHashTable *table, const unsigned char bits[77])
{
    Unpacked u;
    QString a, b, c, type;
    // The unpacker takes n3 before i3.
    u.ok = Ft4Codec::UnpackMessage77(table, bits, a, b, c, u.text, &u.n3, &u.i3, type);
    return u;
}

// The unqualified name reaches the shared codec rather than Ft4Codec. Only its verdict is kept, to
// contrast with unpackFt4 on the same bits.
bool unpackShared(CallHashTable *table, const unsigned char bits[77])
{
    QString a, b, c, text, type;
    int n3 = 0, i3 = 0;
    return UnpackMessage77(table, bits, a, b, c, text, &n3, &i3, type);
}

} // namespace

class TstFt4Codec : public QObject
{
    Q_OBJECT

private slots:
    void standardCall_data();
    void standardCall();
    void lonelyHexWordIsTelemetry_data();
    void lonelyHexWordIsTelemetry();
    void explicitTelemetryRequest();
    void callWithBlankIsRejected_data();
    void callWithBlankIsRejected();
    void fieldDayChecks_data();
    void fieldDayChecks();
    void dxpeditionTokenCallsRejected();
    void fourLetterSuffixOnlyInFt4_data();
    void fourLetterSuffixOnlyInFt4();
    void sendsWhole_data();
    void sendsWhole();
};

void TstFt4Codec::standardCall_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("base");
    QTest::newRow("1x3") << "K1ABC" << true << "K1ABC";
    QTest::newRow("2x3") << "WA9XYZ" << true << "WA9XYZ";
    QTest::newRow("1x1") << "K1A" << true << "K1A";
    QTest::newRow("digit first") << "9A1AA" << true << "9A1AA";
    QTest::newRow("one letter, digit, four letters") << "K1ABCD" << false << "K1ABCD";
    QTest::newRow("no suffix") << "K1" << false << "K1";
    QTest::newRow("suffix /P") << "K1ABC/P" << true << "K1ABC";
    QTest::newRow("prefix") << "PJ4/K1ABC" << true << "K1ABC";
    QTest::newRow("seven without slash") << "K1ABCDE" << false << "K1ABCD";
    QTest::newRow("Q first") << "Q1ABC" << false << "Q1ABC";
    QTest::newRow("no area digit") << "KABC" << false << "KABC";
    QTest::newRow("dot") << "K1.AB" << false << "K1.AB";
    QTest::newRow("digit in suffix") << "K1AB2" << false << "K1AB2";
    QTest::newRow("too long") << "PJ4AB/K1ABCX" << false << "PJ4AB/";
}

void TstFt4Codec::standardCall()
{
    QFETCH(QString, word);
    QFETCH(bool, standard);
    QFETCH(QString, base);
    CallHashTable table;
    QString baseCall;
    // Starting from the opposite of the expected value makes the test fail if the codec leaves the
    // flag untouched.
    bool flag = !standard;
    QCOMPARE(Ft4Codec::IsStandardCall(&table, word, baseCall, &flag), standard);
    QCOMPARE(flag, standard);
    // The base call is compared only for standard calls; for the other rows the column has no
    // effect.
    if (standard)
        QCOMPARE(baseCall, base);
}

// Telemetry is i3 = 0, n3 = 5 and free text is i3 = 0, n3 = 0. "73" is valid hexadecimal and so
// becomes telemetry, while the R of "RR73" makes it free text. An empty text also packs as
// telemetry and reads back empty.
void TstFt4Codec::lonelyHexWordIsTelemetry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("i3");
    QTest::addColumn<int>("n3");
    QTest::addColumn<QString>("reads");
    QTest::newRow("73") << "73" << 0 << 5 << "73";
    QTest::newRow("CAFE lower case") << "cafe" << 0 << 5 << "CAFE";
    QTest::newRow("empty") << "" << 0 << 5 << "";
    QTest::newRow("blank") << "  " << 0 << 5 << "";
    QTest::newRow("not hexadecimal") << "RR73" << 0 << 0 << "RR73";
    QTest::newRow("call alone") << "K1ABC" << 0 << 0 << "K1ABC";
    QTest::newRow("two hex words") << "73 73" << 0 << 0 << "73 73";
}

void TstFt4Codec::lonelyHexWordIsTelemetry()
{
    QFETCH(QString, text);
    QFETCH(int, i3);
    QFETCH(int, n3);
    QFETCH(QString, reads);
    auto table = std::make_unique<CallHashTable>();
    unsigned char bits[77] = {};
    int packedI3 = 0;
    Ft4Codec::PackMessage77(table.get(), text, &packedI3, 0, bits);
    QCOMPARE(packedI3, i3);
    // This packer takes n3 by value and does not report its choice, so the type is read from the
    // message: n3 is in bits 71 to 73, ahead of i3 in the last three.
    QCOMPARE(int(GetBits77(bits, 71, 3)), n3);
    const Unpacked u = unpackFt4(table.get(), bits);
    QVERIFY(u.ok);
    QCOMPARE(u.text, reads);
}

void TstFt4Codec::explicitTelemetryRequest()
{
    auto table = std::make_unique<CallHashTable>();
    unsigned char bits[77] = {};
    int i3 = 0;
    // i3 = 0, n3 = 5 takes the first word of a longer text as telemetry.
    Ft4Codec::PackMessage77(table.get(), QStringLiteral("1234 K1ABC"), &i3, 5, bits);
    QCOMPARE(i3, 0);
    QCOMPARE(int(GetBits77(bits, 71, 3)), 5);
    // Telemetry fills bits 0 to 70 right-aligned, so its lowest 24 bits start at 71 - 24 = 47.
    QCOMPARE(GetBits77(bits, 47, 24), uint64_t(0x1234));
    // The longest word the splitter keeps (13 digits) still fits.
    i3 = 0;
    Ft4Codec::PackMessage77(table.get(), QStringLiteral("FFFFFFFFFFFFF"), &i3, 5, bits);
    // 13 digits take 52 of the 71 telemetry bits.
    QCOMPARE(int(GetBits77(bits, 71, 3)), 5);
    QCOMPARE(unpackFt4(table.get(), bits).text, QStringLiteral("FFFFFFFFFFFFF"));
    // A first word that is not hexadecimal goes on to the standard packers.
    i3 = 0;
    Ft4Codec::PackMessage77(table.get(), QStringLiteral("K1ABC W9XYZ EN37"), &i3, 5, bits);
    // The requested type is only a preference: the packer overwrites i3 when another type fits.
    QCOMPARE(i3, 1);
    QCOMPARE(unpackFt4(table.get(), bits).text, QStringLiteral("K1ABC W9XYZ EN37"));
}

// callAt is the first bit of the 28-bit call. A standard message has a flag bit after its first
// call, giving 0 and 28 + 1 = 29; RTTY Roundup has one flag bit before both, giving 1 and 1 + 28 =
// 29.
void TstFt4Codec::callWithBlankIsRejected_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("callAt");
    QTest::newRow("standard, first call") << "K1ABC W9XYZ EN37" << 0;
    QTest::newRow("standard, second call") << "K1ABC W9XYZ EN37" << 29;
    QTest::newRow("RTTY Roundup, first call") << "K1ABC W9XYZ 579 WI" << 1;
    QTest::newRow("RTTY Roundup, second call") << "K1ABC W9XYZ 579 WI" << 29;
}

void TstFt4Codec::callWithBlankIsRejected()
{
    QFETCH(QString, text);
    QFETCH(int, callAt);
    auto table = std::make_unique<CallHashTable>();
    unsigned char bits[77] = {};
    int i3 = 0;
    Ft4Codec::PackMessage77(table.get(), text, &i3, 0, bits);
    // The untouched message must unpack first, so that the later refusal can only come from the
    // replaced call.
    QVERIFY(unpackFt4(table.get(), bits).ok);
    // The blank sits between two suffix letters. A leading blank, as here, or trailing ones are
    // ordinary padding.
    const int blankInside = standardC28(" K1A B");
    QString call;
    bool valid = true;
    Ft4Codec::UnpackCall28(table.get(), blankInside, call, &valid);
    QVERIFY(!valid);
    // An invalid value still yields a placeholder text, so callers have to look at the flag and
    // not at the call.
    QCOMPARE(call, QStringLiteral("QU1RK"));
    PutBits77(bits, callAt, uint64_t(blankInside), 28);
    QVERIFY(unpackShared(table.get(), bits)); // the shared build accepts it
    QVERIFY(!unpackFt4(table.get(), bits).ok);
}

// The section field has 7 bits and can hold 0 to 127, but only 1 to 84 are accepted; the rows test
// both edges. Second calls 0, 1 and 2 are tokens, which cannot stand for a station here.
void TstFt4Codec::fieldDayChecks_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("secondCall"); // -1 keeps the packed call
    QTest::addColumn<bool>("ok");
    QTest::newRow("as packed") << -1 << -1 << true;
    QTest::newRow("section 1") << 1 << -1 << true;
    QTest::newRow("section 84") << 84 << -1 << true;
    QTest::newRow("section 0") << 0 << -1 << false;
    QTest::newRow("section 85") << 85 << -1 << false;
    QTest::newRow("section 127") << 127 << -1 << false;
    QTest::newRow("DE") << -1 << 0 << false;
    QTest::newRow("QRZ") << -1 << 1 << false;
    QTest::newRow("CQ") << -1 << 2 << false;
}

void TstFt4Codec::fieldDayChecks()
{
    QFETCH(int, section);
    QFETCH(int, secondCall);
    QFETCH(bool, ok);
    auto table = std::make_unique<CallHashTable>();
    unsigned char bits[77] = {};
    int i3 = 0;
    Ft4Codec::PackMessage77(table.get(), QStringLiteral("K1ABC W9XYZ 6A WI"), &i3, 0, bits);
    QCOMPARE(int(GetBits77(bits, 71, 3)), 3);
    // The section is the last field before n3: 64 + 7 = 71.
    if (section >= 0)
        PutBits77(bits, 64, uint64_t(section), 7);
    // Field Day has no flag bit between the calls, so the second starts at 28 and not at 29.
    if (secondCall >= 0)
        PutBits77(bits, 28, uint64_t(secondCall), 28);
    QCOMPARE(unpackFt4(table.get(), bits).ok, ok);
}

// A token is a legal c28 value, but this message type needs a real call in that place.
void TstFt4Codec::dxpeditionTokenCallsRejected()
{
    auto table = std::make_unique<CallHashTable>();
    unsigned char bits[77] = {};
    int i3 = 0;
    Ft4Codec::PackMessage77(table.get(), QStringLiteral("K1ABC RR73; W9XYZ <KH1/KH7Z> -08"), &i3, 0, bits);
    QCOMPARE(int(GetBits77(bits, 71, 3)), 1);
    const Unpacked good = unpackFt4(table.get(), bits);
    QVERIFY(good.ok);
    // The hashed call reads back in full because packing entered it in the same table.
    QCOMPARE(good.text, QStringLiteral("K1ABC RR73; W9XYZ <KH1/KH7Z> -08"));
    PutBits77(bits, 28, 2, 28); // CQ as the second call
    QVERIFY(!unpackFt4(table.get(), bits).ok);
}

// FT4 does not take K1ABCD as a standard call, so most of these texts fall back to free text, cut
// to 13 characters: "K1ABCD W9XYZ EN37" keeps "K1ABCD W9XYZ " and loses the blank at the end. "CQ
// K1ABCD" instead fits the type for nonstandard calls, i3 = 4.
void TstFt4Codec::fourLetterSuffixOnlyInFt4_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sharedI3"); // FT8's build, unchanged
    QTest::addColumn<int>("ft4I3");
    QTest::addColumn<int>("ft4N3");
    QTest::addColumn<QString>("ft4Reads");
    QTest::newRow("standard message") << "K1ABCD W9XYZ EN37" << 1 << 0 << 0 << "K1ABCD W9XYZ";
    QTest::newRow("second call") << "W9XYZ K1ABCD R-09" << 1 << 0 << 0 << "W9XYZ K1ABCD";
    QTest::newRow("CQ") << "CQ K1ABCD" << 1 << 4 << 0 << "CQ K1ABCD";
    QTest::newRow("directed CQ") << "CQ DX K1ABCD" << 1 << 0 << 0 << "CQ DX K1ABCD";
    // Both builds give i3 = 0 here; the FT4 fallback shows in n3, which is 0 instead of the 3 of
    // Field Day.
    QTest::newRow("Field Day") << "K1ABCD W9XYZ 6A WI" << 0 << 0 << 0 << "K1ABCD W9XYZ";
    QTest::newRow("RTTY Roundup") << "K1ABCD W9XYZ 579 WI" << 3 << 0 << 0 << "K1ABCD W9XYZ";
    QTest::newRow("three letters stay standard") << "K1ABC W9XYZ EN37" << 1 << 1 << 0 << "K1ABC W9XYZ EN37";
}

void TstFt4Codec::fourLetterSuffixOnlyInFt4()
{
    QFETCH(QString, text);
    QFETCH(int, sharedI3);
    QFETCH(int, ft4I3);
    QFETCH(int, ft4N3);
    QFETCH(QString, ft4Reads);
    auto table = std::make_unique<CallHashTable>();
    unsigned char bits[77] = {};
    int i3 = 0, n3 = 0;
    ::PackMessage77(table.get(), text, &i3, &n3, bits);
    QCOMPARE(i3, sharedI3);
    // The shared packer has written i3, which is also an input of the next call, so it is cleared.
    i3 = 0;
    Ft4Codec::PackMessage77(table.get(), text, &i3, 0, bits);
    QCOMPARE(i3, ft4I3);
    // Bits 71 to 73 are a subtype only when i3 is 0. For other types they belong to the payload,
    // so the factor 0 masks them and the row expects 0.
    QCOMPARE(int(GetBits77(bits, 71, 3)) * (ft4I3 == 0 ? 1 : 0), ft4N3);
    const Unpacked u = unpackFt4(table.get(), bits);
    QVERIFY(u.ok);
    QCOMPARE(u.text, ft4Reads);
}

// A text is whole if nothing is lost in sending, apart from letter case. Free text holds 13
// characters; 18 hexadecimal digits fit the 71 telemetry bits when the first is at most 7, as 3 +
// 17 * 4 = 71.
void TstFt4Codec::sendsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::newRow("standard") << "K1ABC W9XYZ EN37" << true;
    QTest::newRow("hashed call") << "<PJ4/K1ABC> W9XYZ R-10" << true;
    QTest::newRow("free text of 13") << "TNX BOB 73 GL" << true;
    QTest::newRow("lower case") << "tnx 73 gl" << true;
    QTest::newRow("hex telemetry") << "123456789ABCDEF012" << true;
    QTest::newRow("free text of 15") << "TNX BOB 73 GL 1" << false;
    QTest::newRow("outside the alphabet") << "HI@HO" << false;
    QTest::newRow("call of 20 characters") << "K1ABC W9XYZABCDEFGHIJKLMNO" << false;
}

void TstFt4Codec::sendsWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    // The answer depends on the text alone; no call table or packed message is needed.
    QCOMPARE(Ft4Codec::SendsWhole(text), whole);
}

// The codec needs no window system, so the test runs without a display.
QTEST_GUILESS_MAIN(TstFt4Codec)
#include "tst_ft4codec.moc"

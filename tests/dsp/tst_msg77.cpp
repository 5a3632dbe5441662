/*
 * Checks the code that turns amateur-radio message text into 77 single bits and back, together
 * with the table that resolves hashed callsigns. Text goes through pack() into a bit array, where
 * tests read individual fields; hand-built or random bit arrays go through unpack() into text, a
 * type and a validity result. Both directions read and fill a CallHashTable, so the order of calls
 * on one table matters: a hashed call shows as "<...>" until the full call has been seen. Most
 * expected numbers are written out as sums, so a changed field layout or alphabet shows up as a
 * wrong value. The last test sends random payloads through both directions and compares the bits,
 * leaving out those whose text has a second encoding.
 */
#include "plugins/dsp/callhash.h"
#include "plugins/dsp/msg77bits.h"
#include "plugins/dsp/msg77pack.h"
#include "plugins/dsp/msg77tables.h"
#include "plugins/dsp/msg77unpack.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <cstring>

namespace {

// Result of packing one message. The type numbers start at -1, which is no valid type, so an
// output the packer failed to set would be noticed.
struct Packed
{
    // One bit per byte, each 0 or 1, with the most significant bit of a field at the lowest index.
    // The array gets its contents from PackMessage77, so it means nothing before pack() has run.
    unsigned char bits[77];
    int i3 = -1;
    int n3 = -1;
    uint64_t field(int pos, int width) const { return GetBits77(bits, pos, width); }
};

// The caller passes the table because packing has a side effect: calls in the text are entered
// into it. Reuse one table to test that learning, or a new one to keep cases apart.
Packed pack(CallHashTable &table, const QString &text)
{
    Packed p;
    PackMessage77(&table, text, &p.i3, &p.n3, p.bits);
    return p;
}

struct Unpacked
{
    bool ok = false;
    QString first, second, third, text, typeName;
    int i3 = -1, n3 = -1;
};

// UnpackMessage77 takes n3 before i3, the reverse of PackMessage77. Both are int pointers, so
// swapping them would compile and only give wrong types.
Unpacked unpack(CallHashTable &table, const unsigned char *bits)
{
    Unpacked u;
    u.ok = UnpackMessage77(&table, bits, u.first, u.second, u.third, u.text, &u.n3, &u.i3, u.typeName);
    return u;
}

// A payload of the given type with fields (position, width, value) set.
struct Field
{
    int pos;
    int width;
    uint64_t value;
};

// Builds a payload without the packer, so the unpacker can be given values the packer would not
// send. Bits that are not named stay 0.
QByteArray payload(int i3, int n3, std::initializer_list<Field> fields)
{
    unsigned char bits[77] = {};
    PutBits77(bits, 74, uint64_t(i3), 3);
    // Bits 71 to 73 hold n3 only when i3 is 0. In the other types they belong to a field of the
    // message, for example the end of the 15-bit locator field that runs from 59 to 73, so n3 is
    // ignored here.
    if (i3 == 0)
        PutBits77(bits, 71, uint64_t(n3), 3);
    // A Field lists position, width, value, while PutBits77 takes position, value, width. Keep the
    // swap when editing this call.
    for (const Field &f : fields)
        PutBits77(bits, f.pos, f.value, f.width);
    return QByteArray(reinterpret_cast<const char *>(bits), 77);
}

const unsigned char *raw(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

// Gives the 28-bit code of a call for use in expected values. A private table keeps the call from
// being learned by the table under test, and the added blanks imitate the padded words that
// SplitMessageWords produces.
int c28Of(const QString &call)
{
    CallHashTable t;
    int v = 0;
    PackCall28(&t, call + QStringLiteral("        "), &v);
    return v;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus "_data"
// first to get its rows. The class holds no state; tests that need a hash table create their own,
// so they do not depend on each other.
class TstMsg77 : public QObject
{
    Q_OBJECT
private slots:
    // tables and validators
    void alphabets();
    void lists();
    void standardCall_data();
    void standardCall();
    void validCall_data();
    void validCall();
    void grids_data();
    void grids();
    // hash table
    void hashProperties();
    void insertOrderAndDuplicates();
    void evictionAfter500();
    void collisions();
    void lookupOnNewTable();
    // packing
    void splitWords();
    void packCall28_data();
    void packCall28();
    void packStandardFields_data();
    void packStandardFields();
    void packSuffixes();
    void packRttyAndEuVhf();
    void packNonstandardCq();
    void packFreeText_data();
    void packFreeText();
    void valuesThatDoNotFit_data();
    void valuesThatDoNotFit();
    void packerEntersCalls();
    // unpacking
    void typeNames_data();
    void typeNames();
    void unpackCall28_data();
    void unpackCall28();
    void unpackValidity_data();
    void unpackValidity();
    void unpackSuffixShownFromFourCharacters();
    void hashedCallLearnedFromStandardMessage();
    void unpackTelemetryAndRtty();
    void unpackFieldDaySection();
    void unpackWideReports();
    // random payloads
    void randomPayloads();
};

// ---------------------------------------------------------------- tables

void TstMsg77::alphabets()
{
    // The position of a character in its alphabet is its digit value in the packed number, so
    // order and length matter as much as content. The hash alphabet has 38 characters and the
    // free-text alphabet 42, which are the number bases used for them.
    QCOMPARE(QByteArray(HashAlphabet), QByteArray(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/"));
    QCOMPARE(QByteArray(FreeTextAlphabet), QByteArray(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?"));
    // These four alphabets encode a standard call as 37 * 36 * 10 * 27 * 27 * 27 = 262177560
    // combinations. Added to the offset 6257896 that gives exactly 2^28, so the calls fill the
    // 28-bit field to its last value.
    QCOMPARE(QByteArray(CallAlphabet1), QByteArray(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    QCOMPARE(QByteArray(CallAlphabet2), QByteArray("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    QCOMPARE(QByteArray(CallAlphabet3), QByteArray("0123456789"));
    QCOMPARE(QByteArray(CallAlphabet4), QByteArray(" ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    QCOMPARE(AlphabetIndex(HashAlphabet, QLatin1Char('/')), 37);
    QCOMPARE(AlphabetIndex(FreeTextAlphabet, QLatin1Char('?')), 41);
    // A character that is missing gives -1, which is distinct from 0, the index of the leading
    // blank or of the first digit.
    QCOMPARE(AlphabetIndex(CallAlphabet4, QLatin1Char('0')), -1);
    QCOMPARE(AlphabetIndex(HashAlphabet, QChar(0x00C4)), -1);
}

void TstMsg77::lists()
{
    QSet<QString> states, sections;
    // Each entry must have three characters, with a blank filling up the two-letter ones, because
    // matching relies on that padding. Collecting them in a set reveals duplicates: two equal
    // entries would lower the size checked below.
    for (const char *s : StateProvinceList) {
        QCOMPARE(int(strlen(s)), 3);
        states.insert(QLatin1String(s));
    }
    for (const char *s : ArrlSectionList) {
        QCOMPARE(int(strlen(s)), 3);
        sections.insert(QLatin1String(s));
    }
    QCOMPARE(states.size(), 65); // all distinct, entry 63 included
    QCOMPARE(sections.size(), 84);
    QCOMPARE(QLatin1String(StateProvinceList[0]), QLatin1String("AL "));
    QCOMPARE(QLatin1String(StateProvinceList[49]), QLatin1String("WY "));
    QCOMPARE(QLatin1String(StateProvinceList[58]), QLatin1String("NWT"));
    QCOMPARE(QLatin1String(StateProvinceList[63]), QLatin1String("PEI"));
    QCOMPARE(QLatin1String(StateProvinceList[64]), QLatin1String("DC "));
    QCOMPARE(QLatin1String(ArrlSectionList[10]), QLatin1String("EMA"));
    QCOMPARE(QLatin1String(ArrlSectionList[83]), QLatin1String("DX "));

    // A two-letter word matches only its entry with the trailing space.
    QCOMPARE(FindListEntry(ArrlSectionList, kArrlSectionCount, QStringLiteral("ON  ")), 0);
    QCOMPARE(FindListEntry(StateProvinceList, kStateProvinceCount, QStringLiteral("ON  ")), 54);
    QCOMPARE(FindListEntry(ArrlSectionList, kArrlSectionCount, QStringLiteral("ONE ")), 49);
    // The result counts from 1 so that 0 can mean "not found". NWT is element 58 of the array and
    // is returned as 59, the number that is added to 8000 in an RTTY exchange.
    QCOMPARE(FindListEntry(StateProvinceList, kStateProvinceCount, QStringLiteral("NWT ")), 59);
}

// The "base" column is the call without prefix or suffix. It is also given for words that are not
// standard calls, because the function writes it in both cases; "KA1ABCD", for example, fails and
// leaves the six characters "KA1ABC".
void TstMsg77::standardCall_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("base");

    QTest::newRow("plain") << "K1ABC" << true << "K1ABC";
    QTest::newRow("/P suffix") << "K1ABC/P" << true << "K1ABC";
    // In this row and the next the longer side of the slash is the base, whether it stands after
    // or before the slash.
    QTest::newRow("prefix") << "PJ4/K1ABC" << true << "K1ABC";
    QTest::newRow("long suffix") << "K1ABC/VE3" << true << "K1ABC";
    QTest::newRow("area at 2") << "KH1ABC" << true << "KH1ABC";
    QTest::newRow("digit first") << "9A1AA" << true << "9A1AA";
    QTest::newRow("surrounding blanks") << "  W9XYZ " << true << "W9XYZ";
    QTest::newRow("begins with Q") << "QA1ABC" << false << "QA1ABC";
    QTest::newRow("locator") << "FN42" << false << "FN42";
    QTest::newRow("nothing after digit") << "KA1" << false << "KA1";
    QTest::newRow("seven characters") << "KA1ABCD" << false << "KA1ABC";
    QTest::newRow("minus") << "K1-ABC" << false << "K1-ABC";
    QTest::newRow("plus") << "K1ABC+" << false << "K1ABC+";
    QTest::newRow("no area digit") << "ABCDE" << false << "ABCDE";
    QTest::newRow("two digits first") << "12ABC" << false << "12ABC";
    QTest::newRow("slash last") << "K1ABC/" << false << "K1ABC/";
    // Twelve characters is one more than the eleven that the call field of a type 4 message can
    // carry.
    QTest::newRow("twelve characters") << "AB1CDE/FGH2I" << false << "AB1CDE";
    // Case is not folded here, unlike in IsValidCall, which accepts "k1abc". Text must be in upper
    // case before this check.
    QTest::newRow("lower case suffix") << "K1abc" << false << "K1abc";
}

void TstMsg77::standardCall()
{
    QFETCH(QString, word);
    QFETCH(bool, expected);
    QFETCH(QString, base);
    QString b;
    QCOMPARE(IsStandardCall(word, b), expected);
    QCOMPARE(b, base);
}

// This check is looser than IsStandardCall: "ABC1" passes with its digit at index 3 and nothing
// after it, while a digit at index 4 is too late.
void TstMsg77::validCall_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("plain") << "K1ABC" << true;
    QTest::newRow("lower case") << "k1abc" << true;
    QTest::newRow("prefix, base after") << "PJ4/K1ABC" << true;
    QTest::newRow("suffix, base before") << "K1ABC/P" << true;
    QTest::newRow("slash at 1") << "K/1ABC" << false;
    QTest::newRow("slash at 0") << "/K1ABC" << false;
    QTest::newRow("begins with Q") << "QA1ABC" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no digit") << "ABCDE" << false;
    QTest::newRow("digit at 3") << "ABC1" << true;
    QTest::newRow("digit at 4") << "ABCD1" << false;
    QTest::newRow("punctuation") << "K1A#B" << false;
    QTest::newRow("prefix is base when long after") << "K1ABC/PP" << true;
}

void TstMsg77::validCall()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsValidCall(text), expected);
}

// The first two letters run from A to R, which gives 18 values each, and the last two from A to X,
// which gives 24. Neither function accepts the other's length: a six-character locator is not a
// four-character one.
void TstMsg77::grids_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grid4");
    QTest::addColumn<bool>("grid6");

    QTest::newRow("FN42") << "FN42" << true << false;
    // The closing "RR73" also has the form of a locator. This is why the packer sends it with a
    // locator code, see packStandardFields_data.
    QTest::newRow("RR73") << "RR73" << true << false;
    QTest::newRow("first after R") << "SN42" << false << false;
    QTest::newRow("second after R") << "FS42" << false << false;
    QTest::newRow("lower case") << "fn42" << false << false;
    QTest::newRow("three") << "FN4" << false << false;
    QTest::newRow("FN42AB") << "FN42AB" << false << true;
    QTest::newRow("subsquare X") << "FN42XX" << false << true;
    QTest::newRow("subsquare Y") << "FN42AY" << false << false;
    QTest::newRow("lower subsquare") << "FN42ab" << false << false;
}

void TstMsg77::grids()
{
    QFETCH(QString, text);
    QFETCH(bool, grid4);
    QFETCH(bool, grid6);
    QCOMPARE(IsGrid4(text), grid4);
    QCOMPARE(IsGrid6(text), grid6);
}

// ---------------------------------------------------------------- hash table

void TstMsg77::hashProperties()
{
    const QString call = QStringLiteral("K1ABC");
    const int h22 = HashCall(call, 22);
    QVERIFY(h22 >= 0 && h22 < (1 << 22));
    // All three are the top bits of one 64-bit product.
    QCOMPARE(HashCall(call, 12), h22 >> 10);
    // The shorter hashes come from the longer one by dropping low bits: 22 - 12 = 10 bits for the
    // 12-bit hash and 22 - 10 = 12 bits for the 10-bit one. Calls with equal 22-bit hashes
    // therefore collide in all three.
    QCOMPARE(HashCall(call, 10), h22 >> 12);
    // Angle brackets and outer blanks do not change the hash, so a call shown as "<K1ABC>" can be
    // hashed again as it stands.
    QCOMPARE(HashCall(QStringLiteral("<K1ABC>"), 22), h22);
    QCOMPARE(HashCall(QStringLiteral("  K1ABC  "), 22), h22);
    // Characters outside the alphabet do not count.
    QCOMPARE(HashCall(QStringLiteral("k1abc"), 22), HashCall(QStringLiteral("z1xyz"), 22));
    // Lower-case letters are outside the alphabet, so "k1abc" keeps little more than its digit and
    // does not get the hash of "K1ABC". Calls have to be upper case before they are hashed.
    QVERIFY(HashCall(QStringLiteral("k1abc"), 22) != h22);
    QVERIFY(HashCall(QStringLiteral("W9XYZ"), 22) != h22);

    CallHashTable t;
    int a = 0, b = 0, c = 0;
    InsertHashedCall(&t, QStringLiteral("<K1ABC>"), &a, &b, &c);
    int a2 = 0, b2 = 0, c2 = 0;
    InsertHashedCall(&t, QStringLiteral("K1ABC   "), &a2, &b2, &c2);
    QCOMPARE(c, h22);
    QCOMPARE(c2, h22);
    QCOMPARE(t.m_aEntries[0].m_sCall, call);
    // A single blank marks an unused entry. The bracketed and the padded spelling are stored as
    // one bare call, so the second insertion adds nothing.
    QCOMPARE(t.m_aEntries[1].m_sCall, QStringLiteral(" ")); // one entry only
}

// New calls go in at index 0 and push the others back, so the index shows the age of an entry.
// Remembering a known call again does not renew its age.
void TstMsg77::insertOrderAndDuplicates()
{
    CallHashTable t;
    RememberCall(&t, QStringLiteral("K1ABC"));
    RememberCall(&t, QStringLiteral("<W9XYZ>"));
    RememberCall(&t, QStringLiteral("G4ABC"));
    QCOMPARE(t.m_aEntries[0].m_sCall, QStringLiteral("G4ABC"));
    QCOMPARE(t.m_aEntries[1].m_sCall, QStringLiteral("W9XYZ"));
    QCOMPARE(t.m_aEntries[2].m_sCall, QStringLiteral("K1ABC"));
    RememberCall(&t, QStringLiteral("K1ABC")); // present: not moved to the front
    QCOMPARE(t.m_aEntries[0].m_sCall, QStringLiteral("G4ABC"));
    QCOMPARE(t.m_aEntries[3].m_sCall, QStringLiteral(" "));

    // "<...>", empty text and text beginning with a blank are never entered.
    int h10 = 7, h12 = 7, h22 = 7;
    InsertHashedCall(&t, QStringLiteral("<...>"), &h10, &h12, &h22);
    InsertHashedCall(&t, QString(), &h10, &h12, &h22);
    InsertHashedCall(&t, QStringLiteral(" K1ABC"), &h10, &h12, &h22);
    RememberCall(&t, QStringLiteral("<...>"));
    // The 7 is still there, so text that is not entered leaves the hash output as it was. A caller
    // has to set its variables beforehand if it wants a defined value.
    QCOMPARE(h22, 7);
    QCOMPARE(t.m_aEntries[3].m_sCall, QStringLiteral(" "));

    // Each hash width has its own lookup, and each returns the call in angle brackets, although
    // the table stores it without them.
    QString text;
    LookupHash22(&t, HashCall(QStringLiteral("W9XYZ"), 22), text);
    QCOMPARE(text, QStringLiteral("<W9XYZ>"));
    LookupHash12(&t, HashCall(QStringLiteral("K1ABC"), 12), text);
    QCOMPARE(text, QStringLiteral("<K1ABC>"));
    LookupHash10(&t, HashCall(QStringLiteral("G4ABC"), 10), text);
    QCOMPARE(text, QStringLiteral("<G4ABC>"));
}

void TstMsg77::evictionAfter500()
{
    CallHashTable t;
    QStringList calls;
    // The index is split into a digit, a letter for every ten and a second letter for every 260,
    // so that no call repeats. For i = 500 the parts are 0, 50 % 26 = 24 (Y) and 1 (B), giving
    // "K0AYB".
    for (int i = 0; i < 501; ++i)
        calls << QStringLiteral("K%1A%2").arg(i % 10).arg(QChar(ushort('A' + i / 10 % 26)))
                     + QChar(ushort('A' + i / 260));
    QCOMPARE(QSet<QString>(calls.begin(), calls.end()).size(), 501);
    for (int i = 0; i < 500; ++i)
        RememberCall(&t, calls.at(i));
    QString text;
    LookupHash22(&t, HashCall(calls.at(0), 22), text);
    QCOMPARE(text, QLatin1Char('<') + calls.at(0) + QLatin1Char('>'));
    // The first call sits in the last of 500 places, which also proves that all 500 were entered.
    // Had two of them shared a 22-bit hash, one would have been left out and this entry would
    // still be unused.
    QCOMPARE(t.m_aEntries[499].m_sCall, calls.at(0));

    RememberCall(&t, calls.at(500));
    QCOMPARE(t.m_aEntries[0].m_sCall, calls.at(500));
    // One more call moves all entries back by one place. The oldest drops out, and its hash then
    // gives the placeholder again.
    QCOMPARE(t.m_aEntries[499].m_sCall, calls.at(1));
    LookupHash22(&t, HashCall(calls.at(0), 22), text);
    QCOMPARE(text, QStringLiteral("<...>"));
}

void TstMsg77::collisions()
{
    // Find two calls sharing a 22-bit hash, and two sharing only a 10-bit one.
    QHash<int, QString> by22, by10;
    QString a22, b22, a10, b10;
    // There are only 2^22 = 4194304 hashes, so by the birthday effect a shared one turns up after
    // some thousand calls, and a shared 10-bit hash much sooner. The upper limit only keeps the
    // loop finite if the hash is changed badly.
    for (int i = 0; (a22.isEmpty() || a10.isEmpty()) && i < 2000000; ++i) {
        const QString call = QStringLiteral("X%1").arg(i);
        const int h22 = HashCall(call, 22);
        const int h10 = HashCall(call, 10);
        // The search for an earlier call comes before the insertion at the end of the loop. In the
        // other order each call would find itself.
        if (a22.isEmpty() && by22.contains(h22)) {
            a22 = by22.value(h22);
            b22 = call;
        }
        if (a10.isEmpty() && by10.contains(h10)) {
            a10 = by10.value(h10);
            b10 = call;
        }
        by22.insert(h22, call);
        by10.insert(h10, call);
    }
    QVERIFY(!a22.isEmpty() && !a10.isEmpty());

    CallHashTable t;
    RememberCall(&t, a22);
    // The 22-bit hash decides whether a call counts as already present, so a different call with
    // the same hash is dropped, not stored beside the first one.
    RememberCall(&t, b22); // same 22-bit hash: the older call stays
    QCOMPARE(t.m_aEntries[0].m_sCall, a22);
    QCOMPARE(t.m_aEntries[1].m_sCall, QStringLiteral(" "));

    CallHashTable u;
    RememberCall(&u, a10);
    // An equal 10-bit hash does not prevent insertion. Both calls are in the table, and the short
    // hash then leads to the one entered later.
    RememberCall(&u, b10);
    QString text;
    LookupHash10(&u, HashCall(a10, 10), text);
    QCOMPARE(text, QLatin1Char('<') + b10 + QLatin1Char('>')); // the newest of the two
}

void TstMsg77::lookupOnNewTable()
{
    CallHashTable t;
    QString text;
    // An unused entry must not match any hash, in particular not 0 or -1, which could easily be
    // the initial value of a hash field. 1023 is the largest 10-bit hash.
    for (int v : {-1, 0, 1, 1023}) {
        LookupHash10(&t, v, text);
        QCOMPARE(text, QStringLiteral("<...>"));
        LookupHash12(&t, v, text);
        QCOMPARE(text, QStringLiteral("<...>"));
        LookupHash22(&t, v, text);
        QCOMPARE(text, QStringLiteral("<...>"));
    }
}

// ---------------------------------------------------------------- packing

void TstMsg77::splitWords()
{
    QString text = QStringLiteral("  cq   dx\tk1abc FN42 ");
    QString wordSlots[kMaxMessageWords];
    int count = 0;
    // The text is rewritten in place: upper case, a single blank between words, no outer blanks.
    // It is then padded to 53 characters, here 16 of text and 37 blanks.
    SplitMessageWords(text, &count, wordSlots);
    QCOMPARE(text, QStringLiteral("CQ DX K1ABC FN42") + QString(37, QLatin1Char(' ')));
    QCOMPARE(count, 3);
    // "CQ" and a following modifier are joined with an underscore and count as one word, which
    // makes three words out of four. PackCall28 expects this joined form.
    QCOMPARE(wordSlots[0], QStringLiteral("CQ_DX           "));
    QCOMPARE(wordSlots[1], QStringLiteral("K1ABC           "));
    QCOMPARE(wordSlots[2], QStringLiteral("FN42            "));

    text = QStringLiteral("ABCDEFGHIJKLMNOPQ B");
    SplitMessageWords(text, &count, wordSlots);
    // A slot is 16 characters wide, but a word fills at most 13 of them, so at least three blanks
    // always follow it.
    QCOMPARE(wordSlots[0], QStringLiteral("ABCDEFGHIJKLM   ")); // cut to 13

    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QStringLiteral("W%1").arg(i);
    text = many.join(QLatin1Char(' '));
    SplitMessageWords(text, &count, wordSlots);
    // Words after the twentieth are dropped, not written past the end of the slots.
    QCOMPARE(count, 20);
    QCOMPARE(wordSlots[19].trimmed(), QStringLiteral("W19"));

    text = QStringLiteral("   ");
    SplitMessageWords(text, &count, wordSlots);
    QCOMPARE(count, 0);
    // Blank text comes back empty, without the padding that other text gets.
    QCOMPARE(text, QString());
}

void TstMsg77::packCall28_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("DE") << "DE        " << 0;
    QTest::newRow("QRZ") << "QRZ       " << 1;
    QTest::newRow("CQ") << "CQ        " << 2;
    // The codes 0 to 2 are taken by the three fixed words, so a numeric modifier is sent as 3 plus
    // the number: 145 gives 148, and 999 ends the range at 1002.
    QTest::newRow("CQ_000") << "CQ_000    " << 3;
    QTest::newRow("CQ_145") << "CQ_145    " << 148;
    QTest::newRow("CQ_A") << "CQ_A      " << 1004;
    // Up to four letters are read as a number in base 27, with A = 1, and added to 1003. For "DX"
    // this is 1003 + 4 * 27 + 24 = 1135.
    QTest::newRow("CQ_DX") << "CQ_DX     " << 1135;
    QTest::newRow("CQ_ZZZZ") << "CQ_ZZZZ   " << 1003 + 26 * (19683 + 729 + 27 + 1);
    // The call is aligned so that its digit falls in the third place, which leaves a blank with
    // value 0 in front. K has index 20 in the second alphabet, the digit is 1 and A, B, C are 1,
    // 2, 3, giving 10214965 in total.
    QTest::newRow("K1ABC") << "K1ABC     " << 6257896 + 0 * 7085880 + 20 * 196830 + 1 * 19683 + 1 * 729 + 2 * 27 + 3;
    // With two characters before the digit, K moves to the first place. There it counts 21 and not
    // 20, because that alphabet starts with a blank.
    QTest::newRow("KH1ABC") << "KH1ABC    " << 6257896 + 21 * 7085880 + 17 * 196830 + 1 * 19683 + 1 * 729 + 2 * 27 + 3;
    // Hashed calls take the 2^22 codes from 2063592 up to 6257895, directly below the standard
    // calls, which start at 6257896.
    QTest::newRow("hashed") << "<W9XYZ>   " << 2063592 + HashCall(QStringLiteral("W9XYZ"), 22);
    QTest::newRow("nonstandard") << "K1ABC/P   " << 2063592 + HashCall(QStringLiteral("K1ABC/P"), 22);
    // A modifier that mixes letters and digits fits neither CQ range, so the word is hashed like a
    // nonstandard call.
    QTest::newRow("CQ_ mixed") << "CQ_A1     " << 2063592 + HashCall(QStringLiteral("CQ_A1"), 22);
}

void TstMsg77::packCall28()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    CallHashTable t;
    int v = -1;
    PackCall28(&t, text, &v);
    QCOMPARE(v, expected);
}

void TstMsg77::packStandardFields_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("i3");
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g15");

    const int k1abc = c28Of(QStringLiteral("K1ABC"));
    // A locator is 1800 times the first letter, plus 100 times the second, plus the two digits.
    // FN42 has F = 5 and N = 13, which gives 9000 + 1300 + 42 = 10342.
    QTest::newRow("CQ") << "CQ K1ABC FN42" << 1 << 2 << 0 << 5 * 1800 + 13 * 100 + 42;
    QTest::newRow("CQ DX") << "CQ DX K1ABC FN42" << 1 << 1135 << 0 << 5 * 1800 + 13 * 100 + 42;
    QTest::newRow("CQ 145") << "CQ 145 K1ABC FN42" << 1 << 148 << 0 << 5 * 1800 + 13 * 100 + 42;
    QTest::newRow("QRZ") << "QRZ K1ABC FN42" << 1 << 1 << 0 << 5 * 1800 + 13 * 100 + 42;
    QTest::newRow("DE") << "DE K1ABC FN42" << 1 << 0 << 0 << 5 * 1800 + 13 * 100 + 42;
    // Locators end at 18 * 18 * 100 - 1 = 32399. Above them, 32401 means that nothing follows the
    // calls, 32402 is RRR, 32403 is RR73 and 32404 is 73.
    QTest::newRow("two calls") << "K1ABC W9XYZ" << 1 << k1abc << 0 << 32401;
    // A report is sent as 32400 + 35 + the value, so +05 gives 32440 and -07 gives 32428. A
    // leading R is not part of this number but has a bit of its own.
    QTest::newRow("+05") << "K1ABC W9XYZ +05" << 1 << k1abc << 0 << 32440;
    QTest::newRow("R-07") << "K1ABC W9XYZ R-07" << 1 << k1abc << 1 << 32428;
    QTest::newRow("RRR") << "K1ABC W9XYZ RRR" << 1 << k1abc << 0 << 32402;
    QTest::newRow("73") << "K1ABC W9XYZ 73" << 1 << k1abc << 0 << 32404;
    // RR73 is a valid locator and is sent as one; it unpacks to the same text.
    QTest::newRow("RR73") << "K1ABC W9XYZ RR73" << 1 << k1abc << 0 << 17 * 1800 + 17 * 100 + 73;
    QTest::newRow("R locator") << "K1ABC W9XYZ R FN42" << 1 << k1abc << 1 << 5 * 1800 + 13 * 100 + 42;
    // The field has room for four characters, so the last two of the locator are lost.
    QTest::newRow("six-character locator") << "K1ABC W9XYZ FN42AB" << 1 << k1abc << 0 << 5 * 1800 + 13 * 100 + 42;
    // Reports are limited to -30 and +49 before coding: 32435 - 30 = 32405 and 32435 + 49 = 32484.
    // The lower limit keeps them clear of 32404, which means 73.
    QTest::newRow("report limited low") << "K1ABC W9XYZ -35" << 1 << k1abc << 0 << 32405;
    QTest::newRow("report limited high") << "K1ABC W9XYZ R+60" << 1 << k1abc << 1 << 32484;
}

void TstMsg77::packStandardFields()
{
    QFETCH(QString, message);
    QFETCH(int, i3);
    QFETCH(int, c1);
    QFETCH(int, r);
    QFETCH(int, g15);
    CallHashTable t;
    const Packed p = pack(t, message);
    QCOMPARE(p.i3, i3);
    QCOMPARE(int(p.field(0, 28)), c1);
    QCOMPARE(int(p.field(58, 1)), r);
    QCOMPARE(int(p.field(59, 15)), g15);
}

// Both suffixes use the same bit after the call, and the message type tells them apart: type 2
// means "/P" and type 1 means "/R".
void TstMsg77::packSuffixes()
{
    CallHashTable t;
    Packed p = pack(t, QStringLiteral("K1ABC/P W9XYZ FN42"));
    QCOMPARE(p.i3, 2);
    QCOMPARE(int(p.field(28, 1)), 1);
    QCOMPARE(int(p.field(57, 1)), 0);
    // The 28 bits hold the bare call. Packing "K1ABC/P" as a whole would give a hash, which a
    // receiver could not read without knowing the call.
    QCOMPARE(int(p.field(0, 28)), c28Of(QStringLiteral("K1ABC")));
    QCOMPARE(unpack(t, p.bits).text, QStringLiteral("K1ABC/P W9XYZ FN42"));

    p = pack(t, QStringLiteral("K1ABC/R W9XYZ FN42"));
    QCOMPARE(p.i3, 1);
    QCOMPARE(int(p.field(28, 1)), 1);
    QCOMPARE(unpack(t, p.bits).text, QStringLiteral("K1ABC/R W9XYZ FN42"));
}

void TstMsg77::packRttyAndEuVhf()
{
    CallHashTable t;
    Packed p = pack(t, QStringLiteral("TU; K1ABC W9XYZ 579 NWT"));
    QCOMPARE(p.i3, 3);
    // Type 3 begins with a bit for "TU;", so its calls start at 1 and 29, one place later than the
    // first call of the other types with 28-bit calls.
    QCOMPARE(int(p.field(0, 1)), 1);
    // Only the middle digit of the report varies, and it is sent less 2: 579 gives 5, and 529
    // gives 0.
    QCOMPARE(int(p.field(58, 3)), 5);
    // One 13-bit field serves both kinds of exchange. Serial numbers stand for themselves, while
    // states and provinces are 8000 plus their place in the list, so NWT is 8000 + 59.
    QCOMPARE(int(p.field(61, 13)), 8059);

    p = pack(t, QStringLiteral("K1ABC W9XYZ 529 0001"));
    QCOMPARE(p.i3, 3);
    QCOMPARE(int(p.field(58, 3)), 0);
    QCOMPARE(int(p.field(61, 13)), 1);

    p = pack(t, QStringLiteral("K1ABC 590003 IO91NP"));
    QCOMPARE(p.i3, 0);
    QCOMPARE(p.n3, 2);
    QCOMPARE(int(p.field(28, 1)), 0);
    // The word "590003" holds two values: the report 59, sent as 59 - 52 = 7, and the serial
    // number 3.
    QCOMPARE(int(p.field(30, 3)), 7);
    QCOMPARE(int(p.field(33, 12)), 3);
    QCOMPARE(unpack(t, p.bits).text, QStringLiteral("K1ABC 590003 IO91NP"));

    p = pack(t, QStringLiteral("G4ABC/P R 520001 IO91NP"));
    QCOMPARE(p.n3, 2);
    QCOMPARE(int(p.field(28, 1)), 1);
    QCOMPARE(int(p.field(29, 1)), 1);
    QCOMPARE(int(p.field(0, 28)), c28Of(QStringLiteral("G4ABC")));
}

void TstMsg77::packNonstandardCq()
{
    CallHashTable t;
    const Packed p = pack(t, QStringLiteral("CQ PJ4/K1ABC"));
    QCOMPARE(p.i3, 4);
    QCOMPARE(int(p.field(73, 1)), 1); // CQ flag
    QCOMPARE(int(p.field(70, 1)), 0); // h1
    // With no second call in the message, the hash field is filled with the hash of the sending
    // call. The unpacked text does not show it, which isAlias has to allow for.
    QCOMPARE(int(p.field(0, 12)), HashCall(QStringLiteral("PJ4/K1ABC"), 12));
    // c58: the call right-aligned in 11 characters of the 38-character alphabet
    uint64_t c58 = 0;
    // The leading blanks have index 0 and add nothing, so aligning to the right gives the shortest
    // form of the number. The largest value, 38^11 - 1, is below 2^58 and fits the field.
    for (const QChar c : QStringLiteral("  PJ4/K1ABC"))
        c58 = 38 * c58 + uint64_t(AlphabetIndex(HashAlphabet, c));
    QCOMPARE(p.field(12, 58), c58);
    const Unpacked u = unpack(t, p.bits);
    QCOMPARE(u.text, QStringLiteral("CQ PJ4/K1ABC"));
    QVERIFY(u.ok);
}

void TstMsg77::packFreeText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two calls and words") << "K1ABC W9XYZ HELLO WORLD"
                                         << "K1ABC W9XYZ H";
    // The question mark has the highest index, 41, so this is the largest text, 42^13 - 1. It lies
    // between 2^70 and 2^71 and tests the carry through the whole 71-bit number.
    QTest::newRow("longest, all ?") << "?????????????"
                                    << "?????????????";
    // The character 0 has index 1, not 0. Leading zeros are therefore real digits of the number
    // and come back, while leading blanks vanish.
    QTest::newRow("longest, all 0") << "0000000000000"
                                    << "0000000000000";
    QTest::newRow("longer than 13") << "THIS IS A LONG TEXT"
                                    << "THIS IS A LON";
    QTest::newRow("outside alphabet") << "A#B*C"
                                      << "A B C";
    QTest::newRow("lower case") << "tnx fer qso"
                                << "TNX FER QSO";
    QTest::newRow("one character") << "Z"
                                   << "Z";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "   \t "
                           << "";
}

void TstMsg77::packFreeText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    CallHashTable t;
    const Packed p = pack(t, message);
    QCOMPARE(p.i3, 0);
    QCOMPARE(p.n3, 0);
    const Unpacked u = unpack(t, p.bits);
    QVERIFY(u.ok);
    QCOMPARE(u.text, shown);
    if (shown.isEmpty()) {
        // 13 spaces: the number 0
        for (unsigned char b : p.bits)
            QCOMPARE(int(b), 0);
    }
    if (message == QLatin1String("?????????????")) {
        // 42^13 - 1 needs all 71 bits: the top one is set
        QCOMPARE(int(p.bits[0]), 1);
    }
}

// The rows show what happens at the edge of a field. Reports are limited to the nearest value,
// while other misfits make the whole message free text, which is then cut to 13 characters.
void TstMsg77::valuesThatDoNotFit_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shown");

    QTest::newRow("report -31 limited") << "K1ABC W9XYZ -31"
                                        << "1.0"
                                        << "K1ABC W9XYZ -30";
    QTest::newRow("report +50 limited") << "K1ABC W9XYZ +50"
                                        << "1.0"
                                        << "K1ABC W9XYZ +49";
    QTest::newRow("report no number") << "K1ABC W9XYZ -X"
                                      << "0.0"
                                      << "K1ABC W9XYZ -";
    // The serial number has 12 bits, so 4095 is the last one that fits; the next row with 4096
    // falls back to free text.
    QTest::newRow("EU VHF serial 4095") << "K1ABC 594095 IO91NP"
                                        << "0.2"
                                        << "K1ABC 594095 IO91NP";
    QTest::newRow("EU VHF serial 4096") << "K1ABC 594096 IO91NP"
                                        << "0.0"
                                        << "K1ABC 594096";
    QTest::newRow("EU VHF stray word") << "K1ABC X 590001 IO91NP"
                                       << "0.0"
                                       << "K1ABC X 59000";
    // Serial numbers have to stay below 8000, because the codes from there on mean states and
    // provinces.
    QTest::newRow("RTTY serial 7999") << "K1ABC W9XYZ 579 7999"
                                      << "3.0"
                                      << "K1ABC W9XYZ 579 7999";
    QTest::newRow("RTTY serial 8000") << "K1ABC W9XYZ 579 8000"
                                      << "0.0"
                                      << "K1ABC W9XYZ 5";
    // The class is sent in three bits, which gives the eight letters A to H.
    QTest::newRow("Field Day class H") << "K1ABC W9XYZ 3H WI"
                                       << "0.3"
                                       << "K1ABC W9XYZ 3H WI";
    QTest::newRow("Field Day class I") << "K1ABC W9XYZ 3I WI"
                                       << "0.0"
                                       << "K1ABC W9XYZ 3";
    QTest::newRow("RTTY no RST") << "K1ABC W9XYZ 123 MA"
                                 << "0.0"
                                 << "K1ABC W9XYZ 1";
    QTest::newRow("RTTY stray word") << "K1ABC W9XYZ 579 HI MA"
                                     << "0.0"
                                     << "K1ABC W9XYZ 5";
    QTest::newRow("RTTY R form") << "K1ABC W9XYZ R 559 MA"
                                 << "3.0"
                                 << "K1ABC W9XYZ R 559 MA";
    // The count has four bits and the two Field Day subtypes split the range, 1 to 16 and 17 to
    // 32, so 33 has no code.
    QTest::newRow("Field Day 33 transmitters") << "K1ABC W9XYZ 33A WI"
                                               << "0.0"
                                               << "K1ABC W9XYZ 3";
    // This form is sent as free text, not as type 2. With exactly 13 characters it still arrives
    // whole.
    QTest::newRow("two standard calls, /P") << "K1ABC W9XYZ/P"
                                            << "0.0"
                                            << "K1ABC W9XYZ/P";
    QTest::newRow("two calls, stray word") << "K1ABC PJ4/W9XYZ HI"
                                           << "0.0"
                                           << "K1ABC PJ4/W9X";
    // The brackets are not in the free-text alphabet and turn into blanks. The 13 characters kept
    // are " W9XYZ  PJ4/K", and the leading blank is lost when unpacking, which explains the two
    // blanks in the middle.
    QTest::newRow("type 4, report") << "<W9XYZ> PJ4/K1ABC -05"
                                    << "0.0"
                                    << "W9XYZ  PJ4/K";
    QTest::newRow("type 4, 12 characters") << "CQ ABCDEFGHIJKL"
                                           << "0.0"
                                           << "CQ ABCDEFGHIJ";
    QTest::newRow("type 4 CQ, third word") << "CQ PJ4/K1ABC HI"
                                           << "0.0"
                                           << "CQ PJ4/K1ABC";
    QTest::newRow("type 4, 11 characters") << "CQ ABCDE/FGHIJ"
                                           << "4.0"
                                           << "CQ ABCDE/FGHIJ";
}

void TstMsg77::valuesThatDoNotFit()
{
    QFETCH(QString, message);
    QFETCH(QString, type);
    QFETCH(QString, shown);
    CallHashTable t;
    const Packed p = pack(t, message);
    QCOMPARE(QStringLiteral("%1.%2").arg(p.i3).arg(p.n3), type);
    const Unpacked u = unpack(t, p.bits);
    QVERIFY(u.ok);
    QCOMPARE(u.text, shown);
}

void TstMsg77::packerEntersCalls()
{
    CallHashTable t;
    // Packing alone, without unpacking anything, makes all three calls of the message known to the
    // table.
    pack(t, QStringLiteral("K1ABC RR73; W9XYZ <KH1/KH7Z> -08"));
    QString text;
    LookupHash10(&t, HashCall(QStringLiteral("KH1/KH7Z"), 10), text);
    QCOMPARE(text, QStringLiteral("<KH1/KH7Z>"));
    LookupHash22(&t, HashCall(QStringLiteral("K1ABC"), 22), text);
    QCOMPARE(text, QStringLiteral("<K1ABC>"));
    LookupHash22(&t, HashCall(QStringLiteral("W9XYZ"), 22), text);
    QCOMPARE(text, QStringLiteral("<W9XYZ>"));

    // A DXpedition message with an unknown hashed call sends hash 0.
    CallHashTable u;
    const Packed p = pack(u, QStringLiteral("K1ABC RR73; W9XYZ <...> -08"));
    QCOMPARE(p.n3, 1);
    QCOMPARE(int(p.field(56, 10)), 0);
}

// ---------------------------------------------------------------- unpacking

void TstMsg77::typeNames_data()
{
    QTest::addColumn<int>("i3");
    QTest::addColumn<int>("n3");
    QTest::addColumn<QString>("name");

    QTest::newRow("0.0") << 0 << 0 << "0.0 Free Text";
    QTest::newRow("0.1") << 0 << 1 << "0.1 DXpedition Mode";
    QTest::newRow("0.2") << 0 << 2 << "0.2 EU VHF Contest";
    QTest::newRow("0.3") << 0 << 3 << "0.3 ARRL Field Day";
    QTest::newRow("0.4") << 0 << 4 << "0.4 ARRL Field Day";
    QTest::newRow("0.5") << 0 << 5 << "0.5 Telemetry (18 hex)";
    QTest::newRow("0.6") << 0 << 6 << "0.6 Unregistered Message Type";
    QTest::newRow("0.7") << 0 << 7 << "0.7 Unregistered Message Type";
    QTest::newRow("1") << 1 << 3 << "1.x Type 1 (standard message)";
    QTest::newRow("2") << 2 << 0 << "2.x Type 2 (/P form for EU VHF contest)";
    QTest::newRow("3") << 3 << 0 << "3.x Type 3 (ARRL RTTY Contest)";
    QTest::newRow("4") << 4 << 0 << "4.x Unnamed";
    QTest::newRow("5") << 5 << 0 << "5.0 Unregistered Message Type";
    QTest::newRow("7.6") << 7 << 6 << "7.6 Unregistered Message Type";
}

void TstMsg77::typeNames()
{
    QFETCH(int, i3);
    QFETCH(int, n3);
    QFETCH(QString, name);
    unsigned char bits[77] = {};
    // Both type fields are written directly, because payload() leaves out n3 when i3 is not 0. The
    // unpacker is expected to report those three bits as n3 for all types, even where they belong
    // to another field.
    PutBits77(bits, 71, uint64_t(n3), 3);
    PutBits77(bits, 74, uint64_t(i3), 3);
    PutBits77(bits, 0, 2000000, 28); // some content in the first field
    CallHashTable t;
    const Unpacked u = unpack(t, bits);
    QCOMPARE(u.typeName, name);
    QCOMPARE(u.i3, i3);
    QCOMPARE(u.n3, n3);
    // Types without a known layout are not treated as errors: they unpack successfully with empty
    // text, and the type name tells what they were.
    if (i3 >= 5 || (i3 == 0 && n3 >= 6)) {
        QVERIFY(u.ok);
        QCOMPARE(u.text, QString());
    }
}

void TstMsg77::unpackCall28_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("call");

    QTest::newRow("DE") << 0 << "DE";
    QTest::newRow("QRZ") << 1 << "QRZ";
    QTest::newRow("CQ") << 2 << "CQ";
    // The code is 3 plus the number, so 10 means 7. Leading zeros are not restored: "CQ 007" would
    // come back as "CQ 7".
    QTest::newRow("CQ_7") << 10 << "CQ_7";
    QTest::newRow("CQ_999") << 1002 << "CQ_999";
    QTest::newRow("CQ_A") << 1004 << "CQ_A";
    QTest::newRow("CQ_DX") << 1135 << "CQ_DX";
    // The codes between the last CQ word, 532443, and the first hash, 2063592, have no meaning.
    // They give the same placeholder as an unknown hash and still count as unpacked.
    QTest::newRow("reserved") << 532444 << "<...>";
    QTest::newRow("reserved top") << 2063591 << "<...>";
    QTest::newRow("unknown hash") << 2063592 + 12345 << "<...>";
    QTest::newRow("K1ABC") << c28Of(QStringLiteral("K1ABC")) << "K1ABC";
    QTest::newRow("KH1ABC") << c28Of(QStringLiteral("KH1ABC")) << "KH1ABC";
    // Offset 0 means a blank, the character 0, the digit 0 and three blanks. What remains after
    // trimming is "00", although no real call looks like this.
    QTest::newRow("first standard") << 6257896 << "00";
}

void TstMsg77::unpackCall28()
{
    QFETCH(int, value);
    QFETCH(QString, call);
    CallHashTable t;
    QString out;
    QVERIFY(UnpackCall28(&t, value, out));
    QCOMPARE(out, call);
}

// The rows separate two results of unpacking: the text, and whether the combination makes sense. A
// general call cannot carry a report or an acknowledgement, so such payloads are not valid even
// though their text can be written.
void TstMsg77::unpackValidity_data()
{
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");

    const uint64_t w9xyz = uint64_t(c28Of(QStringLiteral("W9XYZ")));
    const uint64_t k1abc = uint64_t(c28Of(QStringLiteral("K1ABC")));
    const uint64_t fn42 = 5 * 1800 + 13 * 100 + 42;
    QTest::newRow("free text 0") << payload(0, 0, {}) << true << "";
    QTest::newRow("CQ call") << payload(1, 0, {{0, 28, 2}, {29, 28, w9xyz}, {59, 15, 32401}}) << true << "CQ W9XYZ";
    QTest::newRow("CQ R locator") << payload(1, 0, {{0, 28, 2}, {29, 28, w9xyz}, {58, 1, 1}, {59, 15, fn42}}) << false
                                  << "CQ W9XYZ R FN42";
    QTest::newRow("CQ report") << payload(1, 0, {{0, 28, 2}, {29, 28, w9xyz}, {59, 15, 32440}}) << false
                               << "CQ W9XYZ +05";
    QTest::newRow("CQ RR73") << payload(1, 0, {{0, 28, 2}, {29, 28, w9xyz}, {59, 15, 32403}}) << false
                             << "CQ W9XYZ RR73";
    QTest::newRow("CQ 7 locator") << payload(1, 0, {{0, 28, 10}, {29, 28, w9xyz}, {59, 15, fn42}}) << true
                                  << "CQ 7 W9XYZ FN42";
    QTest::newRow("CQ DX R report") << payload(1, 0,
                                               {{0, 28, 1135}, {29, 28, w9xyz}, {58, 1, 1}, {59, 15, 30 + 32400 + 35}})
                                    << false << "CQ DX W9XYZ R+30";
    QTest::newRow("R report") << payload(1, 0, {{0, 28, k1abc}, {29, 28, w9xyz}, {58, 1, 1}, {59, 15, 32400 + 35 - 12}})
                              << true << "K1ABC W9XYZ R-12";
    // The 5-bit report counts in steps of two from -30, so 11 gives 2 * 11 - 30 = -8, and 15 in
    // the next row gives 0.
    QTest::newRow("DXpedition QRZ") << payload(0, 1, {{0, 28, 1}, {28, 28, w9xyz}, {66, 5, 11}}) << false
                                    << "QRZ RR73; W9XYZ <...> -08";
    QTest::newRow("DXpedition") << payload(0, 1, {{0, 28, k1abc}, {28, 28, w9xyz}, {66, 5, 15}}) << true
                                << "K1ABC RR73; W9XYZ <...> +00";
    QTest::newRow("EU VHF CQ") << payload(0, 2, {{0, 28, 2}}) << false << "CQ 520000 AA00AA";
    QTest::newRow("EU VHF") << payload(0, 2, {{0, 28, k1abc}, {28, 1, 1}, {30, 3, 7}, {33, 12, 3}}) << true
                            << "K1ABC/P 590003 AA00AA";
    QTest::newRow("Field Day DE") << payload(0, 3, {{0, 28, 0}, {28, 28, w9xyz}, {64, 7, 11}}) << false
                                  << "DE W9XYZ 1A EMA";
    // Subtype 0.4 continues the count at 17, so 17 + 15 = 32 transmitters. Class 5 is F, and 84 is
    // the last entry of the section list.
    QTest::newRow("Field Day 32F") << payload(0, 4,
                                              {{0, 28, k1abc}, {28, 28, w9xyz}, {57, 4, 15}, {61, 3, 5}, {64, 7, 84}})
                                   << true << "K1ABC W9XYZ 32F DX";
    QTest::newRow("CQ hashed") << payload(4, 0, {{70, 1, 1}, {73, 1, 1}}) << false << "CQ <...>";
    // An exchange of 0 is neither a serial number nor a state. The payload counts as valid but
    // yields no text, not even the two calls.
    QTest::newRow("RTTY no exchange") << payload(3, 0, {{1, 28, k1abc}, {29, 28, w9xyz}}) << true << "";
    QTest::newRow("RTTY state 63") << payload(3, 0, {{1, 28, k1abc}, {29, 28, w9xyz}, {58, 3, 7}, {61, 13, 8063}})
                                   << true << "K1ABC W9XYZ 599 YT";
    QTest::newRow("RTTY serial") << payload(3, 0,
                                            {{0, 1, 1}, {1, 28, k1abc}, {29, 28, w9xyz}, {57, 1, 1}, {61, 13, 13}})
                                 << true << "TU; K1ABC W9XYZ R 529 0013";
}

void TstMsg77::unpackValidity()
{
    QFETCH(QByteArray, bits);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    CallHashTable t;
    const Unpacked u = unpack(t, raw(bits));
    // The text is compared for invalid payloads too, since the unpacker writes it in either case.
    // A caller has to look at the return value, not at whether the text is empty.
    QCOMPARE(u.text, text);
    QCOMPARE(u.ok, valid);
}

void TstMsg77::unpackSuffixShownFromFourCharacters()
{
    CallHashTable t;
    const uint64_t w9xyz = uint64_t(c28Of(QStringLiteral("W9XYZ")));
    const uint64_t k1a = uint64_t(c28Of(QStringLiteral("K1A")));
    // Both suffix bits are set, but only the five-character call shows its "/P". The
    // three-character K1A is given without it, so this bit cannot be recovered from the text.
    QByteArray b = payload(2, 0, {{0, 28, w9xyz}, {28, 1, 1}, {29, 28, k1a}, {57, 1, 1}, {59, 15, 32401}});
    Unpacked u = unpack(t, raw(b));
    QCOMPARE(u.text, QStringLiteral("W9XYZ/P K1A"));
    QCOMPARE(u.first, QStringLiteral("W9XYZ/P"));
    QCOMPARE(u.second, QStringLiteral("K1A"));
    b = payload(1, 0, {{0, 28, w9xyz}, {28, 1, 1}, {29, 28, k1a}, {59, 15, 32401}});
    QCOMPARE(unpack(t, raw(b)).text, QStringLiteral("W9XYZ/R K1A"));
}

void TstMsg77::hashedCallLearnedFromStandardMessage()
{
    CallHashTable t;
    const uint64_t hashed = 2063592 + uint64_t(HashCall(QStringLiteral("W9XYZ"), 22));
    const uint64_t k1abc = uint64_t(c28Of(QStringLiteral("K1ABC")));
    const QByteArray withHash = payload(1, 0, {{0, 28, k1abc}, {29, 28, hashed}, {59, 15, 32402}});
    // The table is still empty, so the hash cannot be resolved. The same bits are unpacked again
    // further down and then give a different text.
    QCOMPARE(unpack(t, raw(withHash)).text, QStringLiteral("K1ABC <...> RRR"));

    const uint64_t w9xyz = uint64_t(c28Of(QStringLiteral("W9XYZ")));
    const QByteArray full = payload(1, 0, {{0, 28, w9xyz}, {29, 28, k1abc}, {59, 15, 32404}});
    // Unpacking this message enters its full calls into the table as a side effect, and that is
    // what resolves the hash in the next step.
    QCOMPARE(unpack(t, raw(full)).text, QStringLiteral("W9XYZ K1ABC 73"));
    const Unpacked u = unpack(t, raw(withHash));
    QCOMPARE(u.text, QStringLiteral("K1ABC <W9XYZ> RRR"));
    QCOMPARE(u.second, QStringLiteral("<W9XYZ>"));

    // Type 4 remembers its full call and shows its hashed one.
    const QByteArray t4 =
        payload(4, 0, {{0, 12, uint64_t(HashCall(QStringLiteral("K1ABC"), 12))}, {70, 1, 1}, {71, 2, 2}});
    CallHashTable fresh;
    // The payload carries just 12 bits of the call's hash, so the table has to know the call
    // already. The 58-bit call field is left at 0 and reads as blanks, which is why the expected
    // text starts with the hashed call.
    RememberCall(&fresh, QStringLiteral("K1ABC"));
    const Unpacked v = unpack(fresh, raw(t4));
    QCOMPARE(v.text, QStringLiteral(" <K1ABC> RR73").trimmed());
    QCOMPARE(v.third, QStringLiteral("<K1ABC>"));
}

void TstMsg77::unpackTelemetryAndRtty()
{
    CallHashTable t;
    // The 71 bits are split into 23, 24 and 24, each written as six hex digits. The first group
    // has one bit less, so its leading digit is at most 7.
    const QByteArray tele = payload(0, 5, {{23, 24, 0x000123}});
    Unpacked u = unpack(t, raw(tele));
    QVERIFY(u.ok);
    QCOMPARE(u.text, QStringLiteral("123000000")); // "000000" "000123" "000000", leading zeros dropped
    const QByteArray tele2 = payload(0, 5, {{0, 23, 0x7FFFFF}, {23, 24, 0x000123}, {47, 24, 0xABCDEF}});
    QCOMPARE(unpack(t, raw(tele2)).text, QStringLiteral("7FFFFF000123ABCDEF"));
}

void TstMsg77::unpackFieldDaySection()
{
    CallHashTable t;
    const uint64_t k1abc = uint64_t(c28Of(QStringLiteral("K1ABC")));
    const uint64_t w9xyz = uint64_t(c28Of(QStringLiteral("W9XYZ")));
    // Valid section numbers are 1 to 84. Values outside that range do not fail but are shown as
    // the first section, so several payloads share one text; isAlias leaves them out for this
    // reason.
    for (uint64_t s7 : {uint64_t(0), uint64_t(85), uint64_t(127)}) {
        const QByteArray b = payload(0, 3, {{0, 28, k1abc}, {28, 28, w9xyz}, {56, 1, 1}, {57, 4, 15}, {64, 7, s7}});
        QCOMPARE(unpack(t, raw(b)).text, QStringLiteral("K1ABC W9XYZ R 16A AB"));
    }
}

void TstMsg77::unpackWideReports()
{
    // The published format's reports -50..-31 dB travel as codes above +50.
    CallHashTable t;
    const uint64_t k1abc = uint64_t(c28Of(QStringLiteral("K1ABC")));
    const uint64_t w9xyz = uint64_t(c28Of(QStringLiteral("W9XYZ")));
    // Normally the report is the code less 35, so 85 gives +50. The codes 86 to 105 are wrapped
    // round by a further 101: 86 - 136 = -50 and 105 - 136 = -31. From 106 the plain rule holds
    // again, up to 367, which is the largest 15-bit value, 32767.
    auto text = [&](int code) {
        const QByteArray b = payload(1, 0, {{0, 28, k1abc}, {29, 28, w9xyz}, {59, 15, uint64_t(32400 + code)}});
        return unpack(t, raw(b)).text;
    };
    QCOMPARE(text(5), QStringLiteral("K1ABC W9XYZ -30"));
    QCOMPARE(text(84), QStringLiteral("K1ABC W9XYZ +49"));
    QCOMPARE(text(85), QStringLiteral("K1ABC W9XYZ +50"));
    QCOMPARE(text(86), QStringLiteral("K1ABC W9XYZ -50"));
    QCOMPARE(text(105), QStringLiteral("K1ABC W9XYZ -31"));
    QCOMPARE(text(106), QStringLiteral("K1ABC W9XYZ +71"));
    QCOMPARE(text(367), QStringLiteral("K1ABC W9XYZ +332"));
}

// ---------------------------------------------------------------- random payloads

namespace {

// The types that take part in the round trip: 0.0 to 0.4 and 1 to 4. Telemetry and the types
// without a known layout are left out.
bool packedType(int i3, int n3)
{
    return (i3 == 0 && n3 <= 4) || (i3 >= 1 && i3 <= 4);
}

// Payloads whose text another payload also gives: fields the text does not
// show, or values that have a second form. Their round trip yields the
// other form, so they are not compared bit for bit.
bool isAlias(const unsigned char *b, const Unpacked &u)
{
    const QString kBlank = QStringLiteral(" ");
    if (u.text.isEmpty())
        return true; // type 3 without exchange, or free text of blanks
    // Random codes can decode to a call with a blank in the middle, which would be split into two
    // words when packed again. The blank after "CQ" is normal and is skipped first.
    auto blankInside = [&](const QString &call) {
        return call.startsWith(QLatin1String("CQ ")) ? call.mid(3).contains(kBlank) : call.contains(kBlank);
    };
    if (blankInside(u.first) || blankInside(u.second))
        return true; // the words of the text no longer match the fields
    if (u.i3 == 1 || u.i3 == 2) {
        const int c28 = int(GetBits77(b, 0, 28));
        // The remainder is 0 when the last of the four letters is a blank. The code 1030 = 1003 +
        // 27, for example, reads as "A" followed by a blank and is sent again as 1004.
        if (c28 >= 1003 && c28 <= 532443 && (c28 - 1003) % 27 == 0)
            return true; // "CQ" letters with a trailing blank: sent right-aligned
    }
    if (u.i3 == 0 && u.n3 == 0) {
        // The free-text number has 71 bits, more than a 64-bit integer can hold. The value 42 *
        // 11, for example, reads as "A" and a blank, and comes back from the packer as 11.
        unsigned __int128 v = 0, limit = 1;
        for (int i = 0; i < 71; ++i)
            v = (v << 1) | b[i];
        for (int i = 0; i < 13; ++i)
            limit *= 42u;
        // Beyond 13 characters of text, or a trailing blank: the text is
        // sent right-aligned.
        return v >= limit || v % 42u == 0;
    }
    if (u.i3 == 0 && u.n3 == 2)
        return b[70] != 0; // the spare bit
    if (u.i3 == 0 && (u.n3 == 3 || u.n3 == 4)) {
        const int s7 = int(GetBits77(b, 64, 7));
        return s7 == 0 || s7 > kArrlSectionCount; // shown as the first section
    }
    if (u.i3 == 1 || u.i3 == 2) {
        const int g15 = int(GetBits77(b, 59, 15));
        if (g15 == 32403)
            return true; // RR73 also has the locator form, which is sent
        if (b[58] && g15 >= 32401 && g15 <= 32404)
            return true; // R is not shown with nothing, RRR, RR73 or 73
        const QString suffix = u.i3 == 1 ? QStringLiteral("/R") : QStringLiteral("/P");
        // True when the suffix bit is clear or its suffix is visible in the text. A set bit
        // without a visible suffix, as with short calls, is lost on the way through the text.
        const bool shown1 = u.first.endsWith(suffix) || !b[28];
        const bool shown2 = u.second.endsWith(suffix) || !b[57];
        if (!shown1 || !shown2)
            return true; // a flag the call does not show
        if (u.i3 == 2 && !u.first.endsWith(suffix) && !u.second.endsWith(suffix))
            return true; // type 2 without "/P" reads as type 1
        if (u.i3 == 1 && (u.first.endsWith(QLatin1String("/P")) || u.second.endsWith(QLatin1String("/P"))))
            return true; // a "/P" written by the call itself
    }
    if (u.i3 == 4) {
        uint64_t limit = 1;
        for (int i = 0; i < 11; ++i)
            limit *= 38;
        const uint64_t c58 = GetBits77(b, 12, 58);
        if (c58 >= limit)
            return true; // beyond 11 characters of call
        if (c58 % 38 == 0)
            return true; // trailing blank: the call is sent right-aligned
    }
    if (u.i3 == 4 && b[73]) {
        // CQ form: the hash, h1 and the closing are not shown
        QString full = u.text.mid(3);
        return int(GetBits77(b, 0, 12)) != HashCall(full, 12) || b[70] || GetBits77(b, 71, 2) != 0;
    }
    return false;
}

} // namespace

void TstMsg77::randomPayloads()
{
    // The fixed seed makes each run use the same payloads, so a failure can be repeated. The table
    // fills up along the way, so one iteration cannot be replayed correctly without those before
    // it.
    QRandomGenerator rng(20260101);
    CallHashTable table; // one table: calls learned earlier resolve later hashes
    QHash<QString, int> roundTrips;
    for (int iteration = 0; iteration < 100000; ++iteration) {
        unsigned char bits[77];
        for (unsigned char &b : bits)
            b = static_cast<unsigned char>(rng.bounded(2));
        const Unpacked u = unpack(table, bits);
        QCOMPARE(u.i3, int(GetBits77(bits, 74, 3)));
        QCOMPARE(u.text, u.text.trimmed());
        if (!u.ok || !packedType(u.i3, u.n3))
            continue;

        // The text packs; one more round keeps the text it gave.
        const Packed p = pack(table, u.text);
        const Unpacked again = unpack(table, p.bits);
        // Repeated rounds settle on a stable text: characters outside the
        // free-text alphabet become blanks, which the next round simplifies.
        QString previous = again.text;
        bool stable = false;
        // The text unpacked from the first repacking need not be final yet. It is packed and
        // unpacked up to four more times, until a round changes nothing; failing that would mean
        // the two directions keep disagreeing.
        for (int round = 0; round < 4 && !stable; ++round) {
            const QString next = unpack(table, pack(table, previous).bits).text;
            stable = next == previous;
            previous = next;
        }
        QVERIFY2(stable, qPrintable(u.text));

        // A text that survives the round trip gives back the same bits.
        if (again.text != u.text || u.text.contains(QLatin1String("<...>")) || isAlias(bits, u))
            continue;
        // Reached only when the text came back unchanged, holds no unresolved hash and has no
        // second encoding. Under these conditions the packer must reproduce all 77 bits.
        if (std::memcmp(bits, p.bits, 77) != 0) {
            QByteArray a(77, '0'), b(77, '0');
            for (int i = 0; i < 77; ++i) {
                a[i] = char('0' + bits[i]);
                b[i] = char('0' + p.bits[i]);
            }
            QFAIL(qPrintable(QStringLiteral("round trip of \"%1\" (%2)\n   %3\n-> %4")
                                 .arg(u.text, u.typeName, QLatin1String(a), QLatin1String(b))));
        }
        // Counts only payloads that passed the comparison. A 0.x subtype comes up about once in 64
        // payloads, some 1560 times in 100000, so the minimum of 100 below still leaves room for
        // the many that were skipped.
        ++roundTrips[u.i3 == 0 ? QStringLiteral("0.%1").arg(u.n3) : QString::number(u.i3)];
    }
    // Every packed type was really exercised.
    for (const char *type : {"0.0", "0.1", "0.2", "0.3", "0.4", "1", "2", "3", "4"})
        QVERIFY2(roundTrips.value(QLatin1String(type)) >= 100, type);
}

// Runs the tests with a core application, without needing a display. The include below it is
// required because the Q_OBJECT class is defined in a source file, so its generated code has to be
// compiled here.
QTEST_GUILESS_MAIN(TstMsg77)
#include "tst_msg77.moc"

/*
 * Turns a 77-bit payload into readable text and a verdict on its validity. UnpackMessage77 reads
 * the type from the last six bits, finds its row in kTypes and calls the unpacker named there,
 * which cuts its fields out with GetBits77 and builds the calls and the text. Calls come from
 * UnpackCall28 or, for the short hashes, from the call table. That table is the state shared
 * between messages: the standard and nonstandard unpackers add the calls they read, and later
 * messages with hashes look them up.
 */
#include "plugins/dsp/msg77unpack.h"

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/msg77bits.h"
#include "plugins/dsp/msg77tables.h"

namespace {

constexpr int kHashBase = 2063592;
// Hashed calls fill the 22 bits below this: 2063592 + 4194304 = 6257896.
constexpr int kStandardBase = 6257896;

using TypeUnpacker = bool (*)(CallHashTable *, const unsigned char *, QString &, QString &, QString &, QString &);

struct TypeEntry
{
    int i3;
    int n3; // -1: any subtype
    const char *name;
    TypeUnpacker unpack; // null: no text, valid
};

// The first matching row wins. Only i3 = 0 is divided by n3; in the other types those three bits
// belong to the payload, so their rows must accept any value.
const TypeEntry kTypes[] = {
    {0, 0, "0.0 Free Text", UnpackFreeText},
    {0, 1, "0.1 DXpedition Mode", UnpackDXpedition},
    {0, 2, "0.2 EU VHF Contest", UnpackEuVhf},
    {0, 3, "0.3 ARRL Field Day", UnpackFieldDay3},
    {0, 4, "0.4 ARRL Field Day", UnpackFieldDay4},
    {0, 5, "0.5 Telemetry (18 hex)", UnpackTelemetry},
    {0, 6, "0.6 Unregistered Message Type", nullptr},
    {0, 7, "0.7 Unregistered Message Type", nullptr},
    {1, -1, "1.x Type 1 (standard message)", UnpackStandard},
    {2, -1, "2.x Type 2 (/P form for EU VHF contest)", UnpackStandard},
    {3, -1, "3.x Type 3 (ARRL RTTY Contest)", UnpackRttyRoundup},
    {4, -1, "4.x Unnamed", UnpackNonstandard},
};

// The index isn't checked, so callers must reduce it to the alphabet's length first.
QChar alpha(const char *alphabet, uint64_t index)
{
    return QLatin1Char(alphabet[index]);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// "+05", "-12": a sign and at least two digits.
QString reportText(int db)
{
    // The sign is written apart from the number so that the padding applies to digits alone: -5
    // gives "-05".
    return (db >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + twoDigits(db < 0 ? -db : db);
}

int c28At(const unsigned char *bits, int pos)
{
    return int(GetBits77(bits, pos, 28));
}

bool unpackFieldDay(CallHashTable *table, const unsigned char *bits, QString &first, QString &second, QString &text,
                    int offset)
{
    const int c1 = c28At(bits, 0);
    UnpackCall28(table, c1, first);
    UnpackCall28(table, c28At(bits, 28), second);
    const bool r = bits[56];
    const int n4 = int(GetBits77(bits, 57, 4));
    const int k3 = int(GetBits77(bits, 61, 3));
    int s7 = int(GetBits77(bits, 64, 7));
    // Section numbers outside 1..84 show the first entry, which keeps the index below inside the
    // list.
    if (s7 == 0 || s7 > kArrlSectionCount)
        s7 = 1;
    // The offset separates the two subtypes: n4 = 2 with k3 = 0 reads "3A" with offset 1 and "19A"
    // with 17. Together they cover 1 to 32.
    const QString exchange = QString::number(n4 + offset) + QLatin1Char(char('A' + k3));
    text = first + QLatin1Char(' ') + second + (r ? QStringLiteral(" R ") : QStringLiteral(" ")) + exchange
           + QLatin1Char(' ') + QLatin1String(ArrlSectionList[s7 - 1]);
    // Values 0 to 2 are the words DE, QRZ and CQ, which can't stand here as a station's call; the
    // text is built all the same.
    return c1 > 2;
}

} // namespace

// The value range selects the kind of call, so the branches must stay in ascending order.
bool UnpackCall28(CallHashTable *table, int value, QString &call)
{
    if (value == 0) {
        call = QStringLiteral("DE");
    } else if (value == 1) {
        call = QStringLiteral("QRZ");
    } else if (value == 2) {
        call = QStringLiteral("CQ");
    } else if (value <= 1002) {
        call = QStringLiteral("CQ_") + QString::number(value - 3);
    } else if (value <= 532443) {
        // Four base-27 digits, the blank being 0; 19683 and 729 are 27 cubed and squared. Value
        // 1135 leaves 132 = 4 * 27 + 24, which reads "  DX" and ends as "CQ_DX".
        const uint64_t w = uint64_t(value - 1003);
        QString four;
        four += alpha(CallAlphabet4, w / 19683);
        four += alpha(CallAlphabet4, (w % 19683) / 729);
        four += alpha(CallAlphabet4, (w % 729) / 27);
        four += alpha(CallAlphabet4, w % 27);
        call = QStringLiteral("CQ_") + four.trimmed();
    } else if (value < kHashBase) {
        // The "<" marks a call that isn't known; UnpackStandard and UnpackMessage77 test for it.
        call = QStringLiteral("<...>");
    } else if (value < kHashBase + (1 << 22)) {
        LookupHash22(table, value - kHashBase, call);
    } else if (value < kStandardBase) {
        // Between the hashed and the standard calls: reserved.
        call = QStringLiteral("<...>");
    } else {
        // Six digits of bases 37, 36, 10, 27, 27 and 27, the first the most significant. Value
        // 10214965 leaves 3957069, which gives the digits 0, 20, 1, 1, 2, 3 and so " K1ABC".
        const uint64_t m = uint64_t(value - kStandardBase);
        QString six;
        six += alpha(CallAlphabet1, (m / 7085880) % 37);
        six += alpha(CallAlphabet2, (m % 7085880) / 196830);
        six += alpha(CallAlphabet3, (m % 196830) / 19683);
        six += alpha(CallAlphabet4, (m % 19683) / 729);
        six += alpha(CallAlphabet4, (m % 729) / 27);
        six += alpha(CallAlphabet4, m % 27);
        call = six;
    }
    // Removes the blanks that short calls carry as padding, like the one before "K1ABC".
    call = call.trimmed();
    return true;
}

bool UnpackFreeText(CallHashTable *, const unsigned char bits[77], QString &, QString &, QString &, QString &text)
{
    // The text is one number of 71 bits, too wide for 64-bit arithmetic.
    unsigned __int128 v = 0;
    for (int i = 0; i < 71; ++i)
        v = (v << 1) | (bits[i] & 1u);
    QString t(13, QLatin1Char(' '));
    // The remainder gives the last character first, so the text fills from the right and a short
    // one may keep leading blanks, which UnpackMessage77 trims.
    for (int i = 12; i >= 0; --i) {
        t[i] = QLatin1Char(FreeTextAlphabet[unsigned(v % 42u)]);
        v /= 42u;
    }
    text = t;
    return true;
}

bool UnpackDXpedition(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                      QString &third, QString &text)
{
    const int c1 = c28At(bits, 0);
    const int c2 = c28At(bits, 28);
    UnpackCall28(table, c1, first);
    UnpackCall28(table, c2, second);
    LookupHash10(table, int(GetBits77(bits, 56, 10)), third);
    // Five bits in steps of 2 dB, from -30 to +32: the value 12 gives -6, shown as "-06".
    const int report = int(GetBits77(bits, 66, 5)) * 2 - 30;
    text =
        first + QStringLiteral(" RR73; ") + second + QLatin1Char(' ') + third + QLatin1Char(' ') + reportText(report);
    // Both 28-bit fields must hold something other than DE, QRZ or CQ.
    return c1 > 2 && c2 > 2;
}

bool UnpackEuVhf(CallHashTable *table, const unsigned char bits[77], QString &first, QString &, QString &,
                 QString &text)
{
    const int c28 = c28At(bits, 0);
    UnpackCall28(table, c28, first);
    if (bits[28])
        first += QStringLiteral("/P");
    const bool r = bits[29];
    const int r3 = int(GetBits77(bits, 30, 3));
    const int s12 = int(GetBits77(bits, 33, 12));
    const uint64_t g = GetBits77(bits, 45, 25);
    // Report and serial number run together: r3 = 5 and s12 = 3 give "570003".
    const QString exchange = twoDigits(r3 + 52) + QStringLiteral("%1").arg(s12, 4, 10, QLatin1Char('0'));
    QString locator;
    // The locator's six characters are digits of bases 18, 18, 10, 10, 24 and 24. For g = 9153756
    // they are 8, 14, 9, 1, 22 and 12, which reads "IO91WM".
    locator += QChar(ushort('A' + g / 1036800));
    locator += QChar(ushort('A' + (g % 1036800) / 57600));
    locator += QChar(ushort('0' + (g % 57600) / 5760));
    locator += QChar(ushort('0' + (g % 5760) / 576));
    locator += QChar(ushort('A' + (g % 576) / 24));
    locator += QChar(ushort('A' + g % 24));
    text = first + (r ? QStringLiteral(" R ") : QStringLiteral(" ")) + exchange + QLatin1Char(' ') + locator;
    return c28 > 2;
}

bool UnpackFieldDay3(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second, QString &,
                     QString &text)
{
    return unpackFieldDay(table, bits, first, second, text, 1);
}

bool UnpackFieldDay4(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second, QString &,
                     QString &text)
{
    return unpackFieldDay(table, bits, first, second, text, 17);
}

bool UnpackTelemetry(CallHashTable *, const unsigned char bits[77], QString &, QString &, QString &, QString &text)
{
    QString hex;
    // The 71 bits split into 23 + 24 + 24, so that each group makes exactly six hex digits; the
    // first digit can't exceed 7.
    const int starts[3] = {0, 23, 47};
    const int widths[3] = {23, 24, 24};
    for (int g = 0; g < 3; ++g)
        hex += QStringLiteral("%1").arg(qulonglong(GetBits77(bits, starts[g], widths[g])), 6, 16, QLatin1Char('0'));
    hex = hex.toUpper();
    int i = 0;
    // Leading zeros become blanks, which the trim then removes; a payload of nothing but zeros
    // gives an empty text.
    while (i < hex.size() && hex.at(i) == QLatin1Char('0'))
        hex[i++] = QLatin1Char(' ');
    text = hex.trimmed();
    return true;
}

bool UnpackStandard(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second, QString &,
                    QString &text)
{
    // Types 1 and 2 share this layout and differ only in the suffix that the flag bits stand for.
    const int i3 = int(GetBits77(bits, 74, 3));
    UnpackCall28(table, c28At(bits, 0), first);
    const bool flag1 = bits[28];
    UnpackCall28(table, c28At(bits, 29), second);
    const bool flag2 = bits[57];
    const bool r = bits[58];
    const int g15 = int(GetBits77(bits, 59, 15));

    // Must come before the CQ test below, which looks for "CQ" followed by a blank.
    if (first.startsWith(QLatin1String("CQ_")))
        first[2] = QLatin1Char(' ');
    const QString suffix = i3 == 1 ? QStringLiteral("/R") : QStringLiteral("/P");
    auto finishCall = [&](QString &call, bool flag) {
        // A call in angle brackets came from a hash or is unknown, so it gets no suffix and isn't
        // stored again.
        if (call.contains(QLatin1Char('<')))
            return;
        // The length test keeps DE, QRZ and CQ free of a suffix.
        if (call.size() >= 4 && flag)
            call += suffix;
        // Stored after the suffix is added, so the table receives the call as it is shown.
        RememberCall(table, call);
    };
    finishCall(first, flag1);
    finishCall(second, flag2);

    const bool isCq = first == QLatin1String("CQ") || first.startsWith(QLatin1String("CQ "));
    const QString calls = first + QLatin1Char(' ') + second;
    if (g15 <= 32400) {
        // Bases 18, 18, 10 and 10: 10342 gives 5, 13, 4 and 2, which reads "FN42".
        QString locator;
        locator += QChar(ushort('A' + g15 / 1800));
        locator += QChar(ushort('A' + (g15 % 1800) / 100));
        locator += QChar(ushort('0' + (g15 % 100) / 10));
        locator += QChar(ushort('0' + g15 % 10));
        text = calls + (r ? QStringLiteral(" R ") : QStringLiteral(" ")) + locator;
        // A general call has nobody to acknowledge, so CQ with the R flag is invalid.
        return !(isCq && r);
    }
    const int code = g15 - 32400;
    switch (code) {
    case 1:
        text = calls;
        break;
    case 2:
        text = calls + QStringLiteral(" RRR");
        break;
    case 3:
        text = calls + QStringLiteral(" RR73");
        break;
    case 4:
        text = calls + QStringLiteral(" 73");
        break;
    default: {
        // Code 25 gives -10 dB. Codes 86 to 105 come out as 51 to 70 and are moved to -50..-31,
        // joining on below code 5, which is -30.
        int db = code - 35;
        // The published format carries -50..-31 dB as +51..+70.
        if (db >= 51 && db <= 70)
            db -= 101;
        text = calls + (r ? QStringLiteral(" R") : QStringLiteral(" ")) + reportText(db);
        break;
    }
    }
    // After CQ only code 1, the bare calls, is valid; reports and closings need an addressed
    // station.
    return !(isCq && code >= 2);
}

bool UnpackRttyRoundup(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second, QString &,
                       QString &text)
{
    // This leading flag moves both calls one bit later than in the other types.
    const bool tu = bits[0];
    UnpackCall28(table, c28At(bits, 1), first);
    UnpackCall28(table, c28At(bits, 29), second);
    const bool r = bits[57];
    const int r3 = int(GetBits77(bits, 58, 3));
    const int s13 = int(GetBits77(bits, 61, 13));
    // Only the middle digit is sent: r3 = 7 gives "599", r3 = 0 gives "529".
    const QString rst = QLatin1Char('5') + QString::number(r3 + 2) + QLatin1Char('9');
    QString exchange;
    // One field holds two kinds of exchange: 8001 to 8065 select a state or province, 1 to 7999
    // are a serial number padded to four digits.
    if (s13 >= 8001 && s13 <= 8000 + kStateProvinceCount)
        exchange = QLatin1String(StateProvinceList[s13 - 8001]);
    else if (s13 >= 1 && s13 <= 7999)
        exchange = QStringLiteral("%1").arg(s13, 4, 10, QLatin1Char('0'));
    else
        return true; // no exchange: no message
    text = (tu ? QStringLiteral("TU; ") : QString()) + first + QLatin1Char(' ') + second
           + (r ? QStringLiteral(" R ") : QStringLiteral(" ")) + rst + QLatin1Char(' ') + exchange;
    return true;
}

bool UnpackNonstandard(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                       QString &third, QString &text)
{
    const int h12 = int(GetBits77(bits, 0, 12));
    uint64_t c58 = GetBits77(bits, 12, 58);
    const bool h1 = bits[70];
    const int r2 = int(GetBits77(bits, 71, 2));
    const bool cq = bits[73];
    QString full(11, QLatin1Char(' '));
    // Eleven base-38 digits, last character first; 38 to the 11th power still fits in 58 bits.
    for (int i = 10; i >= 0; --i) {
        full[i] = QLatin1Char(HashAlphabet[c58 % 38]);
        c58 /= 38;
    }
    full = full.trimmed();
    // Looked up before the full call is remembered, so a message can't resolve its hash with its
    // own call.
    LookupHash12(table, h12, third);
    // One call travels in full and the other as a 12-bit hash; h1 tells which place the full one
    // takes.
    if (h1) {
        first = full;
        second = third;
    } else {
        first = third;
        second = full;
    }
    RememberCall(table, full);
    static const char *const kClosings[4] = {"", " RRR", " RR73", " 73"};
    // A CQ shows only the second call and ignores r2.
    if (cq)
        text = QStringLiteral("CQ ") + second;
    else
        text = first + QLatin1Char(' ') + second + QLatin1String(kClosings[r2]);
    return true;
}

bool UnpackMessage77(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                     QString &third, QString &text, int *n3, int *i3, QString &typeName)
{
    // Unpackers leave the outputs they don't use untouched, so without this the caller would see
    // values of an earlier message.
    first.clear();
    second.clear();
    third.clear();
    text.clear();
    *n3 = int(GetBits77(bits, 71, 3));
    *i3 = int(GetBits77(bits, 74, 3));
    typeName = QStringLiteral("%1.%2 Unregistered Message Type").arg(*i3).arg(*n3);
    // Types without a row or an unpacker stay valid and give an empty text.
    bool ok = true;
    for (const TypeEntry &t : kTypes) {
        if (t.i3 != *i3 || (t.n3 >= 0 && t.n3 != *n3))
            continue;
        typeName = QLatin1String(t.name);
        if (t.unpack)
            ok = t.unpack(table, bits, first, second, third, text);
        break;
    }
    // A CQ whose caller is shown in angle brackets doesn't identify a station, so it's refused
    // whichever unpacker built it.
    if (text.startsWith(QLatin1String("CQ <")))
        ok = false;
    text = text.trimmed();
    return ok;
}

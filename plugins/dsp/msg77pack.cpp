/*
 * Turns a message text into 77 payload bits by trying structured layouts in a fixed order, with
 * free text as the last resort. The text is split into blank-padded word slots, and each
 * structured packer tests those slots and returns with i3 untouched when they do not fit. The
 * first packer that sets i3 ends the search. Bits are written only after a packer's checks have
 * passed, so a refusal leaves the array as it was. Call fields go through PackCall28 or
 * InsertHashedCall, so packing also changes the caller's hash table.
 */
#include "plugins/dsp/msg77pack.h"

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/msg77bits.h"
#include "plugins/dsp/msg77tables.h"

#include <QStringList>

namespace {

constexpr int kHashBase = 2063592; // c28 of the 22-bit hashed calls
// The 4194304 values of a 22-bit hash, added to kHashBase, end exactly one below this, so the two
// ranges never overlap.
constexpr int kStandardBase = 6257896; // c28 of the first standard call
constexpr int kGridNone = 32401; // g15: no third field
// Locators AA00 to RR99 take 0 to 32399, and 32401 to 32404 are the fixed replies. The lowest
// report, -30, gives 32405, so the offset of 35 keeps reports clear of both.
constexpr int kGridReport = 32400; // g15 = kGridReport + dB + 35
constexpr int kMinReport = -30;
constexpr int kMaxReport = 49;

// The word of a slot: its text up to the first space.
QString word(const QString *wordSlots, int number)
{
    // Slot numbers count from 1. A blank slot yields an empty string, because its first space is
    // at index 0.
    const QString &s = wordSlots[number - 1];
    const int k = s.indexOf(QLatin1Char(' '));
    return k < 0 ? s : s.left(k);
}

// Pads on the right and never shortens; a caller that needs an exact width has to cut the result
// itself.
QString padded(const QString &s, int width)
{
    return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' '));
}

// Decimal value with an optional sign and surrounding blanks; 0 and
// ok = false when the text is not a number.
int toInt(const QString &text, bool *ok = nullptr)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    // A lone sign or empty text fails here. The limit of nine digits keeps the sum below within an
    // int, as 999999999 still fits.
    if (i >= t.size() || t.size() - i > 9) {
        if (ok)
            *ok = false;
        return 0;
    }
    int v = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            if (ok)
                *ok = false;
            return 0;
        }
        v = 10 * v + (c.unicode() - '0');
    }
    if (ok)
        *ok = true;
    return negative ? -v : v;
}

bool isAZ(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool is09(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Searches from index 3 onward and not just at the end: "W1AW/P" matches at index 4, while "K1/P"
// does not, its slash being at index 2.
bool hasSuffixAt3(const QString &w, const char *suffix)
{
    return w.indexOf(QLatin1String(suffix), 3) >= 0;
}

int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Reads four characters unchecked, so the text must have passed IsGrid4 first. FN42 gives 5 * 1800
// + 13 * 100 + 42 = 10342.
int gridValue4(const QString &g)
{
    return (g.at(0).unicode() - 'A') * 1800 + (g.at(1).unicode() - 'A') * 100 + (g.at(2).unicode() - '0') * 10
           + (g.at(3).unicode() - '0');
}

// The 58-bit value of up to 11 characters of a call, right-aligned, in the
// 38-character alphabet; characters outside it count as the space.
uint64_t call58(const QString &call)
{
    QString c = call.left(11);
    // Left padding to exactly 11 characters fixes the weight of each position. 38^11 is just below
    // 2^58, so the result fits its field.
    c = QString(11 - c.size(), QLatin1Char(' ')) + c;
    uint64_t v = 0;
    for (const QChar ch : qAsConst(c)) {
        const int j = AlphabetIndex(HashAlphabet, ch);
        v = 38 * v + uint64_t(j < 0 ? 0 : j);
    }
    return v;
}

} // namespace

// Fills every slot whatever the word count, so packers may look past the last word and find
// blanks. Empty text gives a count of 0, which each structured packer refuses.
void SplitMessageWords(QString &text, int *count, QString wordSlots[kMaxMessageWords], StandardCallTest isStandard)
{
    text = text.simplified().toUpper();
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int n = 0;
    for (const QString &p : parts) {
        if (n == kMaxMessageWords)
            break;
        // Cutting a word to 13 characters in a slot of 16 leaves at least one blank after it.
        // Tests such as startsWith("R ") depend on that blank to match a whole word and not just a
        // prefix.
        wordSlots[n++] = padded(p.left(13), kWordSlotLength);
    }
    for (int i = n; i < kMaxMessageWords; ++i)
        wordSlots[i] = QString(kWordSlotLength, QLatin1Char(' '));
    // The padding lets prefix tests with a trailing space, such as "CQ ", match a text that is
    // only that word.
    if (n >= 1)
        text += QString(37, QLatin1Char(' '));
    if (n >= 2) {
        QString base;
        // "CQ DX K1ABC" becomes the slots "CQ_DX" and "K1ABC" with a count of 2, so the packers
        // see an ordinary two-word call. Only the slots change; text keeps its separate words for
        // the later prefix test and for free text.
        if (isStandard(word(wordSlots, 3), base) && word(wordSlots, 1) == QLatin1String("CQ")) {
            wordSlots[0] = padded(QStringLiteral("CQ_") + wordSlots[1].left(10), kWordSlotLength);
            // Moving the front slots is enough, since no packer here accepts more than six words.
            for (int i = 1; i <= 10; ++i)
                wordSlots[i] = wordSlots[i + 1];
            --n;
        }
    }
    *count = n;
}

// Splits the 28-bit range into consecutive blocks: three keywords, CQ with a number, CQ with
// letters, hashed calls and standard calls. The tests run from the most specific form to the
// general one, and whatever matches none of them is hashed. The keyword tests need a space after
// the word, so callers pass a padded text.
void PackCall28(CallHashTable *table, QString text, int *value)
{
    int k = text.indexOf(QLatin1Char(' '));
    if (k < 0)
        k = text.size();
    int h10 = 0, h12 = 0, h22 = 0;
    // Enters the call in the table and returns its place in the hashed block; the 10- and 12-bit
    // hashes are not needed for this field.
    auto hashed = [&]() {
        InsertHashedCall(table, text, &h10, &h12, &h22);
        return kHashBase + h22;
    };
    auto done = [&](int v) { *value = v & 0x0FFFFFFF; };

    if (text.startsWith(QLatin1String("DE ")))
        return done(0);
    if (text.startsWith(QLatin1String("QRZ ")))
        return done(1);
    if (text.startsWith(QLatin1String("CQ ")))
        return done(2);

    // k counts the "CQ_" prefix too, so 4 to 7 means one to four characters after it.
    if (text.startsWith(QLatin1String("CQ_")) && k >= 4 && k <= 7) {
        int letters = 0, digits = 0;
        for (int i = 3; i < k; ++i) {
            if (isAZ(text.at(i)))
                ++letters;
            else if (is09(text.at(i)))
                ++digits;
        }
        // Numbers 000 to 999 take the values 3 to 1002; "CQ_123" gives 126.
        if (digits == 3 && letters == 0)
            return done(3 + toInt(text.mid(3, 3)));
        if (letters >= 1 && letters <= 4 && digits == 0) {
            const QString part = text.mid(3, k - 3);
            // Right-aligned in four places, base 27 with blank as 0. "CQ_DX" gives 4 * 27 + 24 =
            // 132 and so the value 1135. The largest, "CQ_ZZZZ", is 532443, still below kHashBase.
            const QString field = QString(4 - part.size(), QLatin1Char(' ')) + part;
            int n = 0;
            for (const QChar c : field)
                n = 27 * n + (isAZ(c) ? c.unicode() - 'A' + 1 : 0);
            return done(1003 + n);
        }
    }

    if (text.startsWith(QLatin1Char('<')))
        return done(hashed());

    // Standard call: the area digit is the last digit at position 1 or later.
    int area = 0;
    // Index 0 is left out, so a word whose only digit comes first, or that has none, keeps area at
    // 0 and fails the standard-call test below.
    for (int i = k - 1; i >= 1; --i) {
        if (text.at(i).isDigit()) {
            area = i;
            break;
        }
    }
    int lettersBefore = 0, digitsBefore = 0, lettersAfter = 0;
    for (int i = 0; i < area; ++i) {
        if (text.at(i).isLetter())
            ++lettersBefore;
        else if (text.at(i).isDigit())
            ++digitsBefore;
    }
    for (int i = area + 1; i < k; ++i) {
        if (text.at(i).isLetter())
            ++lettersAfter;
    }
    // Accepts a digit in second or third place with a letter before it and up to three letters
    // after it. K1ABC passes with area 1, one letter before and three after.
    if ((area == 1 || area == 2) && lettersBefore >= 1 && digitsBefore < area && lettersAfter <= 3) {
        // The bits spell the call itself, so the hashes are unused here; the insertion is done for
        // its effect on the table.
        InsertHashedCall(table, text, &h10, &h12, &h22);
        // The digit must land at index 2, the place encoded with ten values. A call with its digit
        // at index 1 is therefore moved right by one: "K1ABC" becomes " K1ABC". Short calls are
        // filled with blanks on the right.
        const QString six = padded(area == 1 ? QLatin1Char(' ') + text.left(5) : text.left(6), 6).left(6);
        const int p1 = AlphabetIndex(CallAlphabet1, six.at(0));
        const int p2 = AlphabetIndex(CallAlphabet2, six.at(1));
        const int p3 = AlphabetIndex(CallAlphabet3, six.at(2));
        const int p4 = AlphabetIndex(CallAlphabet4, six.at(3));
        const int p5 = AlphabetIndex(CallAlphabet4, six.at(4));
        const int p6 = AlphabetIndex(CallAlphabet4, six.at(5));
        // Mixed-radix number: the weights allow 36 values for p2, 10 for p3 and 27 for each of p4
        // to p6. With 37 values for p1 the block ends exactly at 2^28, filling the 28-bit field.
        return done(kStandardBase + p1 * 7085880 + p2 * 196830 + p3 * 19683 + p4 * 729 + p5 * 27 + p6);
    }

    // Anything else goes as a hashed call.
    done(hashed());
}

// Takes five words such as "K1ABC RR73; W9XYZ <K2DEF> -08": two standard calls in 28 bits each,
// and the bracketed call as a 10-bit hash only.
void PackDXpedition(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3, unsigned char bits[77],
                    StandardCallTest isStandard)
{
    QString base;
    if (count != 5 || word(wordSlots, 2).trimmed() != QLatin1String("RR73;"))
        return;
    const QString hashedWord = word(wordSlots, 4);
    // The splitter keeps 13 characters of a word, so a bracketed call of more than 11 has lost its
    // ">" and is refused here.
    if (!hashedWord.startsWith(QLatin1Char('<')) || !hashedWord.contains(QLatin1Char('>')))
        return;
    if (!isStandard(word(wordSlots, 1), base) || !isStandard(word(wordSlots, 3), base))
        return;
    *i3 = 0;
    *n3 = 1;
    int c1 = 0, c2 = 0;
    PackCall28(table, wordSlots[0], &c1);
    PackCall28(table, wordSlots[2], &c2);
    int h10 = 0, h12 = 0, h22 = 0;
    InsertHashedCall(table, hashedWord, &h10, &h12, &h22);
    // Two dB per step from -30: -08 gives 22 / 2 = 11. Odd reports above -30 round down to the
    // step below, and the clamp keeps the value within five bits.
    const int r5 = clampInt((toInt(word(wordSlots, 5)) + 30) / 2, 0, 31);
    PutBits77(bits, 0, uint64_t(c1), 28);
    PutBits77(bits, 28, uint64_t(c2), 28);
    PutBits77(bits, 56, uint64_t(h10), 10);
    PutBits77(bits, 66, uint64_t(r5), 5);
    PutBits77(bits, 71, 1, 3);
    PutBits77(bits, 74, 0, 3);
}

// Takes a call, an optional R, a six-digit number and a six-character locator, for example
// "K1ABC/P R 590003 IO91NP". The number joins a two-digit report and a four-digit serial.
void PackEuVhf(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3, unsigned char bits[77],
               StandardCallTest isStandard)
{
    QString base;
    if (count != 3 && count != 4)
        return;
    const QString first = word(wordSlots, 1);
    if (!isStandard(first, base))
        return;
    // The number is always the word before the locator, with or without the R. Text that is no
    // number reads as 0 and fails the range test.
    const int number = toInt(word(wordSlots, count - 1));
    if (number < 520001 || number > 594095)
        return;
    const QString locator = word(wordSlots, count).left(6);
    if (!IsGrid6(locator))
        return;
    const bool hasR = wordSlots[1].startsWith(QLatin1String("R "));
    // The serial field has 12 bits; the four-word form's extra word is the R.
    if (number % 10000 > 4095 || (count == 4 && !hasR))
        return;
    *i3 = 0;
    *n3 = 2;
    // The suffix is sent as one flag bit, so it has to come off before the call is packed, or
    // PackCall28 would see the extra characters.
    const int slash = first.indexOf(QLatin1String("/P"), 3);
    const QString call = slash >= 0 ? first.left(slash) : first;
    int c28 = 0;
    PackCall28(table, padded(call, kWordSlotLength), &c28);
    // 590003 splits into report 59, sent as 7, and serial 3.
    const int r3 = number / 10000 - 52;
    const int s12 = number % 10000;
    const QString &g = locator;
    // Weights follow the ranges of the later characters: 24 * 24 = 576 for the last two letters,
    // then tens for the digits and 18 for the second letter. IO91NP gives 9153543. Even RR99XX
    // stays below 2^25.
    const int g25 = (g.at(0).unicode() - 'A') * 1036800 + (g.at(1).unicode() - 'A') * 57600
                    + (g.at(2).unicode() - '0') * 5760 + (g.at(3).unicode() - '0') * 576
                    + (g.at(4).unicode() - 'A') * 24 + (g.at(5).unicode() - 'A');
    PutBits77(bits, 0, uint64_t(c28), 28);
    PutBits77(bits, 28, slash >= 0 ? 1 : 0, 1);
    PutBits77(bits, 29, hasR ? 1 : 0, 1);
    PutBits77(bits, 30, uint64_t(r3), 3);
    PutBits77(bits, 33, uint64_t(s12) & 0xFFF, 12);
    PutBits77(bits, 45, uint64_t(g25), 25);
    PutBits77(bits, 70, 0, 1);
    PutBits77(bits, 71, 2, 3);
    PutBits77(bits, 74, 0, 3);
}

// Takes two standard calls, an optional R, an exchange such as "17B" and a section. The exchange
// is the transmitter count followed by one class letter.
void PackFieldDay(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3, unsigned char bits[77],
                  StandardCallTest isStandard)
{
    QString base;
    if (count != 4 && count != 5)
        return;
    if (!isStandard(word(wordSlots, 1), base) || !isStandard(word(wordSlots, 2), base))
        return;
    // A result of 0 means the section is not in the list, so valid sections are nonzero and are
    // sent as found.
    const int section = FindListEntry(ArrlSectionList, kArrlSectionCount, wordSlots[count - 1]);
    if (section == 0)
        return;
    if (count == 5 && word(wordSlots, 3).trimmed() != QLatin1String("R"))
        return;
    const QString exchange = word(wordSlots, count - 1);
    // Everything before the class letter must be a number; anything else reads as 0 and is refused
    // by the next test.
    const int transmitters = toInt(exchange.left(exchange.size() - 1));
    if (transmitters < 1 || transmitters > 32)
        return;
    const int lastLength = word(wordSlots, count).size();
    if (lastLength < 2 || lastLength > 3)
        return;
    // The class field has 3 bits: A to H.
    const QChar classLetter = exchange.at(exchange.size() - 1);
    if (classLetter < QLatin1Char('A') || classLetter > QLatin1Char('H'))
        return;
    *i3 = 0;
    // Four bits hold only 16 counts, so n3 carries the upper half: 16 goes as n3 = 3 with n4 = 15,
    // and 17 as n3 = 4 with n4 = 0.
    int n4;
    if (transmitters <= 16) {
        *n3 = 3;
        n4 = transmitters - 1;
    } else {
        *n3 = 4;
        n4 = transmitters - 17;
    }
    const int k3 = (classLetter.unicode() - 'A') & 7;
    // True only in the five-word form; with four words this slot holds the exchange.
    const bool hasR = wordSlots[2].startsWith(QLatin1String("R "));
    int c1 = 0, c2 = 0;
    PackCall28(table, wordSlots[0], &c1);
    PackCall28(table, wordSlots[1], &c2);
    PutBits77(bits, 0, uint64_t(c1), 28);
    PutBits77(bits, 28, uint64_t(c2), 28);
    PutBits77(bits, 56, hasR ? 1 : 0, 1);
    PutBits77(bits, 57, uint64_t(n4), 4);
    PutBits77(bits, 61, uint64_t(k3), 3);
    PutBits77(bits, 64, uint64_t(section), 7);
    PutBits77(bits, 71, uint64_t(*n3), 3);
    PutBits77(bits, 74, 0, 3);
}

// Takes two calls, the first of which may be a CQ, DE or QRZ keyword, and optionally a locator,
// report or closing reply. i3 fills the last three bits and the 15-bit field runs right up to it,
// so n3 has no place in the payload.
void PackStandard(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3, unsigned char bits[77],
                  StandardCallTest isStandard)
{
    if (count < 2 || count > 4)
        return;
    const QString w1 = word(wordSlots, 1);
    const QString w2 = word(wordSlots, 2);
    QString base1, base2;
    const bool std1 = isStandard(w1, base1);
    const bool std2 = isStandard(w2, base2);
    // An index of 5 or more for ">" means at least four characters inside the brackets.
    const bool hashed1 = w1.startsWith(QLatin1Char('<')) && w1.indexOf(QLatin1Char('>')) >= 5;
    const bool hashed2 = w2.startsWith(QLatin1Char('<')) && w2.indexOf(QLatin1Char('>')) >= 5;
    const QString &s1 = wordSlots[0];
    const bool keyword1 = s1.startsWith(QLatin1String("DE ")) || s1.startsWith(QLatin1String("QRZ "))
                          || s1.startsWith(QLatin1String("CQ ")) || s1.startsWith(QLatin1String("CQ_"));
    if (!(std1 || keyword1 || hashed1) || !(std2 || hashed2))
        return;
    // A bracketed call beside one with a slash is left for PackNonstandard, which can spell the
    // second one in full.
    if (w1.startsWith(QLatin1Char('<')) && w2.contains(QLatin1Char('/')))
        return;
    if (w2.startsWith(QLatin1Char('<')) && w1.contains(QLatin1Char('/')))
        return;
    // "CQ W9XYZ/P" is refused here and reaches PackNonstandard, which sends the whole call, slash
    // included.
    if (count == 2 && w2.indexOf(QLatin1Char('/'), 1) >= 0)
        return;

    int g15 = kGridNone;
    bool r = false;
    if (count >= 3) {
        const QString last = word(wordSlots, count);
        bool ok = true;
        // The locator test comes first, so "RR73" goes as the locator RR73
        // (which unpacks to the same text), as the published encoders send it.
        if (IsGrid4(last.left(4))) {
            g15 = gridValue4(last);
            // Slot 3 is the separate R of "K1ABC W9XYZ R FN42"; with three words it holds the
            // locator itself and the test is false.
            r = wordSlots[2].startsWith(QLatin1String("R "));
        } else if (last.startsWith(QLatin1Char('+')) || last.startsWith(QLatin1Char('-'))) {
            // -15 gives 32400 - 15 + 35 = 32420. Reports beyond the limits are sent as the limit,
            // so +60 goes as +49.
            g15 = kGridReport + clampInt(toInt(last, &ok), kMinReport, kMaxReport) + 35;
        } else if (last.startsWith(QLatin1String("R+")) || last.startsWith(QLatin1String("R-"))) {
            // The leading R moves into its own bit, and the rest is read as a plain report: "R-15"
            // has the same g15 as "-15".
            g15 = kGridReport + clampInt(toInt(last.mid(1), &ok), kMinReport, kMaxReport) + 35;
            r = true;
        } else if (last == QLatin1String("RRR")) {
            g15 = 32402;
        } else if (last == QLatin1String("RR73")) {
            g15 = 32403;
        } else if (last == QLatin1String("73")) {
            g15 = 32404;
        } else {
            return;
        }
        // A report that is no number is not sent as some other report.
        if (!ok)
            return;
        // The only extra word a four-word text may have is the R; any other would be lost, so the
        // text is refused.
        if (count == 4 && word(wordSlots, 3) != QLatin1String("R"))
            return;
    }

    *i3 = (hasSuffixAt3(w1, "/P") || hasSuffixAt3(w2, "/P")) ? 2 : 1;
    *n3 = 0;
    // Bracketed calls and merged "CQ_" words go as their whole slot, since PackCall28 recognises
    // them by their first characters. Other words go as the base text from isStandard, with blanks
    // added so that PackCall28 finds the end of the word.
    auto field = [](const QString &slot, const QString &w, const QString &base) {
        if (slot.startsWith(QLatin1String("CQ_")) || w.startsWith(QLatin1Char('<')))
            return slot;
        return base + QString(8, QLatin1Char(' '));
    };
    int c1 = 0, c2 = 0;
    PackCall28(table, field(wordSlots[0], w1, base1), &c1);
    PackCall28(table, field(wordSlots[1], w2, base2), &c2);
    // One flag bit per call serves both suffixes; i3 tells them apart, being 2 as soon as either
    // call has /P.
    const bool flag1 = hasSuffixAt3(w1, "/P") || hasSuffixAt3(w1, "/R");
    const bool flag2 = hasSuffixAt3(w2, "/P") || hasSuffixAt3(w2, "/R");
    PutBits77(bits, 0, uint64_t(c1), 28);
    PutBits77(bits, 28, flag1 ? 1 : 0, 1);
    PutBits77(bits, 29, uint64_t(c2), 28);
    PutBits77(bits, 57, flag2 ? 1 : 0, 1);
    PutBits77(bits, 58, r ? 1 : 0, 1);
    PutBits77(bits, 59, uint64_t(g15), 15);
    PutBits77(bits, 74, uint64_t(*i3), 3);
}

// Takes an optional "TU;", two standard calls, an optional R, a report and then a serial or a
// state. tu and r are 0 or 1 and shift the later word positions, as in "TU; K1ABC W9XYZ R 579 MA".
void PackRttyRoundup(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3,
                     unsigned char bits[77], StandardCallTest isStandard)
{
    if (count < 4 || count > 6)
        return;
    const int tu = word(wordSlots, 1).trimmed() == QLatin1String("TU;") ? 1 : 0;
    QString base;
    if (!isStandard(word(wordSlots, 1 + tu), base) || !isStandard(word(wordSlots, 2 + tu), base))
        return;
    const QString rst = word(wordSlots, count - 1);
    const bool rstOk = rst.size() >= 3 && rst.at(0) == QLatin1Char('5') && rst.at(1) >= QLatin1Char('2')
                       && rst.at(1) <= QLatin1Char('9') && rst.at(2) == QLatin1Char('9');
    // A malformed report forces -1, which can never pass as a serial. A state name reads as 0, so
    // only the list lookup can accept it.
    const int serial = rstOk ? toInt(word(wordSlots, count)) : -1;
    const int state = FindListEntry(StateProvinceList, kStateProvinceCount, wordSlots[count - 1]);
    if (state == 0 && serial <= 0)
        return;
    // The serial field carries 1 to 7999; 8001 and above are the states.
    if (state == 0 && serial > 7999)
        return;
    const int r = wordSlots[2 + tu].startsWith(QLatin1String("R ")) ? 1 : 0;
    // The report field carries 529 to 599 only, and every word needs a field:
    // a text with another report word or a stray word is not of this type.
    if (!rstOk || rst.size() != 3 || count != 4 + tu + r)
        return;
    *i3 = 3;
    *n3 = 0;
    // With the word count settled, this is the same report word as rst. 529 gives 0, 579 gives 5
    // and 599 gives 7.
    const int r3 = clampInt((toInt(word(wordSlots, 3 + tu + r)) - 509) / 10 - 2, 0, 7);
    // Serials and states share 13 bits: serial 13 goes as 13, the first state as 8001. A word
    // found in the state list takes precedence over the serial.
    const int s13 = state > 0 ? 8000 + state : serial;
    int c1 = 0, c2 = 0;
    PackCall28(table, wordSlots[tu], &c1);
    PackCall28(table, wordSlots[1 + tu], &c2);
    PutBits77(bits, 0, uint64_t(tu), 1);
    PutBits77(bits, 1, uint64_t(c1), 28);
    PutBits77(bits, 29, uint64_t(c2), 28);
    PutBits77(bits, 57, uint64_t(r), 1);
    PutBits77(bits, 58, uint64_t(r3), 3);
    PutBits77(bits, 61, uint64_t(s13), 13);
    PutBits77(bits, 74, 3, 3);
}

// Sends one call spelled out in 58 bits and the other only as a 12-bit hash, so a call that fits
// no 28-bit form can still be sent whole.
void PackNonstandard(CallHashTable *table, int count, const QString *wordSlots, int *i3, int *n3,
                     unsigned char bits[77])
{
    if (count != 2 && count != 3)
        return;
    auto callOf = [&](int number) {
        const QString &slot = wordSlots[number - 1];
        if (!slot.startsWith(QLatin1Char('<')))
            return word(wordSlots, number);
        const int k = slot.indexOf(QLatin1Char(' '));
        // The word length less 2 drops both brackets: "<K1ABC>" has length 7 and yields the five
        // characters from index 1.
        return slot.mid(1, (k < 0 ? slot.size() : k) - 2);
    };
    const QString w1 = word(wordSlots, 1);
    const QString w2 = word(wordSlots, 2);
    int h10 = 0, h12 = 0, h22 = 0;
    int h1 = 0, r2 = 0, cq = 0;
    QString full;
    if (w1.trimmed() == QLatin1String("CQ")) {
        // "CQ <call>" alone: a third word has no field in this form.
        if (w2.size() <= 4 || count != 2)
            return;
        full = callOf(2);
        // With CQ there is just one call, so the hash field carries the hash of the same call that
        // is spelled out.
        InsertHashedCall(table, w2, &h10, &h12, &h22);
        cq = 1;
    } else {
        // When both calls are bracketed, the first is hashed and the second is spelled out without
        // its brackets. The table entry is made before the third word and the length are checked,
        // so it stays even if the text is then refused.
        if (w1.startsWith(QLatin1Char('<'))) {
            InsertHashedCall(table, w1, &h10, &h12, &h22);
            full = callOf(2);
        } else if (w2.startsWith(QLatin1Char('<'))) {
            // h1 records the order of the calls: 1 means that the hashed call is the second word.
            h1 = 1;
            InsertHashedCall(table, w2, &h10, &h12, &h22);
            full = callOf(1);
        } else {
            // Two plain calls: there is no hashed call to send.
            return;
        }
        if (count == 3) {
            const QString w3 = word(wordSlots, 3).trimmed();
            if (w3 == QLatin1String("RRR"))
                r2 = 1;
            else if (w3 == QLatin1String("RR73"))
                r2 = 2;
            else if (w3 == QLatin1String("73"))
                r2 = 3;
            else
                return; // no field carries any other third word
        }
    }
    // The full-call field holds 11 characters.
    if (full.size() > 11)
        return;
    *i3 = 4;
    *n3 = 0;
    PutBits77(bits, 0, uint64_t(h12), 12);
    PutBits77(bits, 12, call58(full), 58);
    PutBits77(bits, 70, uint64_t(h1), 1);
    PutBits77(bits, 71, uint64_t(r2), 2);
    PutBits77(bits, 73, uint64_t(cq), 1);
    PutBits77(bits, 74, 4, 3);
}

// Accepts any text, including an empty one, which becomes 13 blanks. This is what lets
// PackMessage77 end with a result in every case.
void PackFreeText(QString text, int *i3, int *n3, unsigned char bits[77])
{
    // The 13 characters are sent right-aligned, as the published encoders
    // do; the unpacked text is trimmed, so the shown text is the same.
    text = text.left(13);
    // Trailing blanks come off first; otherwise the padding added by SplitMessageWords would count
    // as text and nothing would move right.
    int end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    text = QString(13 - text.size(), QLatin1Char(' ')) + text;
    // 42^13 needs 71 bits: accumulate in 128 bits.
    unsigned __int128 v = 0;
    for (const QChar c : qAsConst(text)) {
        // A character outside the alphabet is sent as index 0 instead of failing.
        const int j = AlphabetIndex(FreeTextAlphabet, c);
        v = v * 42u + unsigned(j < 0 ? 0 : j);
    }
    // Written out by hand because PutBits77 takes a 64-bit value and would drop the top bits.
    for (int i = 0; i < 71; ++i)
        bits[i] = static_cast<unsigned char>((v >> (70 - i)) & 1u);
    PutBits77(bits, 71, 0, 3);
    PutBits77(bits, 74, 0, 3);
    *i3 = 0;
    *n3 = 0;
}

// The order of attempts decides between layouts that could take the same text, so moving a packer
// can change the bits sent. The -1 set first is the sign for "not packed yet" that each following
// test relies on.
void PackMessage77(CallHashTable *table, QString text, int *i3, int *n3, unsigned char bits[77])
{
    *i3 = -1;
    *n3 = -1;
    int count = 0;
    QString wordSlots[kMaxMessageWords];
    SplitMessageWords(text, &count, wordSlots);

    // These openings rule out the three layouts below, which need a call as their first word. The
    // test uses text, where "CQ DX" is still two words, and not the merged slots.
    const bool cqLike = text.startsWith(QLatin1String("CQ ")) || text.startsWith(QLatin1String("DE "))
                        || text.startsWith(QLatin1String("QRZ "));
    if (!cqLike) {
        PackDXpedition(table, count, wordSlots, i3, n3, bits);
        if (*i3 >= 0 || *n3 >= 1)
            return;
        PackEuVhf(table, count, wordSlots, i3, n3, bits);
        if (*i3 >= 0)
            return;
        PackFieldDay(table, count, wordSlots, i3, n3, bits);
        if (*i3 >= 0)
            return;
    }
    PackStandard(table, count, wordSlots, i3, n3, bits);
    if (*i3 >= 0)
        return;
    PackRttyRoundup(table, count, wordSlots, i3, n3, bits);
    if (*i3 >= 0)
        return;
    PackNonstandard(table, count, wordSlots, i3, n3, bits);
    if (*i3 >= 0)
        return;
    // Uses the upper-cased text with single spaces, not the slots, so a merged "CQ_" never shows
    // up in free text.
    PackFreeText(text.left(13), i3, n3, bits);
}

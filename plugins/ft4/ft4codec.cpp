/*
 * Puts FT4's own callsign rules around the shared 77-bit packers and unpackers. PackMessage77
 * offers the text to one packer after another until one reports a message type, with free text as
 * the last resort. SendsWhole makes a trial run of the same path to learn whether the text would
 * be cut. UnpackMessage77 lets the shared code decode first and then checks the call fields again,
 * so a message can unpack and still be refused.
 */
#include "plugins/ft4/ft4codec.h"

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/msg77bits.h"
#include "plugins/dsp/msg77pack.h"
#include "plugins/dsp/msg77tables.h"
#include "plugins/dsp/msg77unpack.h"

#include <memory>

namespace {

// Narrower than QChar::isLetter, which also accepts lower case and other alphabets.
bool isAZ(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// An index outside the string reads as a space, so the digit and letter tests on short calls
// simply fail.
QChar at(const QString &s, int i)
{
    return i >= 0 && i < s.size() ? s.at(i) : QChar(QLatin1Char(' '));
}

// Telemetry of the first word when it reads as 18 hexadecimal digits whose
// top 23 bits fit. Returns false when the text must go on to the standard
// packers; *toFreeText is set when it must go straight to free text.
bool packTelemetry(const QString &word, bool *toFreeText, unsigned char bits[77])
{
    *toFreeText = false;
    // Short words are padded with zeros on the left and long ones cut to 18 characters: "1F" gives
    // the parts 0, 0 and 0x1F.
    const QString digits = word.rightJustified(18, QLatin1Char('0'), true);
    uint64_t parts[3];
    bool valid = true;
    for (int g = 0; g < 3; ++g) {
        bool ok = false;
        parts[g] = digits.mid(6 * g, 6).toULongLong(&ok, 16);
        valid = valid && ok;
    }
    // Six digits can hold 24 bits but the first field has 23, so 7FFFFF still fits and 800000 does
    // not.
    if (valid && parts[0] >= (1u << 23)) {
        *toFreeText = true;
        return false;
    }
    if (!valid)
        return false;
    // The three parts fill 23 + 24 + 24 = 71 bits; the subtype 5 and the type 0 take the last six.
    PutBits77(bits, 0, parts[0], 23);
    PutBits77(bits, 23, parts[1], 24);
    PutBits77(bits, 47, parts[2], 24);
    PutBits77(bits, 71, 5, 3);
    PutBits77(bits, 74, 0, 3);
    return true;
}

bool validCallAt(CallHashTable *table, const unsigned char *bits, int pos, bool mustBeAbove2)
{
    const int value = int(GetBits77(bits, pos, 28));
    QString call;
    bool valid = false;
    Ft4Codec::UnpackCall28(table, value, call, &valid);
    return valid && (!mustBeAbove2 || value > 2);
}

// FT4's standard-call test in the form the shared packers take.
bool ft4StandardCall(QString word, QString &baseCall)
{
    bool standard = false;
    return Ft4Codec::IsStandardCall(nullptr, word, baseCall, &standard);
}

} // namespace

namespace Ft4Codec {

// The return value is constant; the verdict is in *valid. A call with a space inside it is
// replaced by a fixed text.
bool UnpackCall28(CallHashTable *table, int value, QString &call, bool *valid)
{
    ::UnpackCall28(table, value, call);
    call = call.trimmed();
    *valid = !call.contains(QLatin1Char(' '));
    if (!*valid)
        call = QStringLiteral("QU1RK");
    return true;
}

// baseCall is written even when the word is refused, so it means something only after a true
// result. "PJ4/K1ABC" passes: the longer part K1ABC becomes the base call, with its digit at index
// 1 and three letters after it.
bool IsStandardCall(CallHashTable *, QString word, QString &baseCall, bool *isStandard)
{
    *isStandard = false;
    word = word.trimmed();
    const int n = word.size();
    baseCall = word.left(6);
    if (n > 11)
        return false;
    for (const char bad : {'.', '+', '-', '?'}) {
        if (word.contains(QLatin1Char(bad)))
            return false;
    }
    const int s = word.indexOf(QLatin1Char('/'));
    if (n >= 7 && s < 0)
        return false;
    // Without a slash s is -1, and the second test then checks the length of the whole word.
    if (s > 6 || n - s - 1 > 6)
        return false;
    if (s > 0 && s <= n - 2) {
        const QString before = word.left(s);
        const QString after = word.mid(s + 1);
        baseCall = after.size() >= before.size() ? after : before;
    }
    const int e = baseCall.size();
    if (e > 6)
        return false;
    if (!at(baseCall, 0).isLetter() && !at(baseCall, 1).isLetter())
        return false;
    if (at(baseCall, 0) == QLatin1Char('Q'))
        return false;
    int d;
    // Index 2 is tried first because a call may have digits in both places: in A71AB the letters
    // must be counted after the 1.
    if (at(baseCall, 2).isDigit())
        d = 2;
    else if (at(baseCall, 1).isDigit())
        d = 1;
    else
        return false;
    const int letters = e - d - 1;
    if (letters < 1 || letters > 3)
        return false;
    for (int i = d + 1; i < e; ++i) {
        if (!isAZ(baseCall.at(i)))
            return false;
    }
    *isStandard = true;
    return true;
}

void PackMessage77(CallHashTable *table, QString text, int *i3, int n3, unsigned char bits[77])
{
    // *i3 is both request and result, so the request has to be read before the -1 that marks "not
    // packed yet" overwrites it.
    const bool askTelemetry = *i3 == 0 && n3 == 5;
    *i3 = -1;
    int n = -1;
    int count = 0;
    QString wordSlots[kMaxMessageWords];
    SplitMessageWords(text, &count, wordSlots, ft4StandardCall);

    bool tryTelemetry = askTelemetry;
    if (!askTelemetry) {
        // Texts with these openings skip the special formats and telemetry and go directly to the
        // standard packer.
        const bool cqLike = text.startsWith(QLatin1String("CQ ")) || text.startsWith(QLatin1String("DE "))
                            || text.startsWith(QLatin1String("QRZ "));
        if (!cqLike) {
            PackDXpedition(table, count, wordSlots, i3, &n, bits, ft4StandardCall);
            if (*i3 >= 0 || n >= 1)
                return;
            PackEuVhf(table, count, wordSlots, i3, &n, bits, ft4StandardCall);
            if (*i3 >= 0)
                return;
            PackFieldDay(table, count, wordSlots, i3, &n, bits, ft4StandardCall);
            if (*i3 >= 0)
                return;
            // Telemetry is a single word; two or more words go on to the standard packer.
            tryTelemetry = count < 2;
        }
    }
    if (tryTelemetry) {
        bool toFreeText = false;
        if (packTelemetry(wordSlots[0].trimmed(), &toFreeText, bits)) {
            *i3 = 0;
            return;
        }
        if (toFreeText) {
            PackFreeText(text.left(13), i3, &n, bits);
            return;
        }
    }
    // The order decides the format, since the first packer that accepts the text wins. Free text
    // comes last because it keeps only 13 characters.
    PackStandard(table, count, wordSlots, i3, &n, bits, ft4StandardCall);
    if (*i3 >= 0)
        return;
    PackRttyRoundup(table, count, wordSlots, i3, &n, bits, ft4StandardCall);
    if (*i3 >= 0)
        return;
    PackNonstandard(table, count, wordSlots, i3, &n, bits);
    if (*i3 >= 0)
        return;
    PackFreeText(text.left(13), i3, &n, bits);
}

bool SendsWhole(const QString &text)
{
    // 12 kB of table: on the heap.
    auto table = std::make_unique<CallHashTable>();
    // Packing works on a table of its own, so this trial leaves the caller's hash table alone.
    int i3 = 0;
    unsigned char bits[77] = {};
    PackMessage77(table.get(), text, &i3, 0, bits);
    // Type 0 with subtype 0, held in bits 71 to 73, is free text, the one format whose length is
    // checked here.
    if (i3 != 0 || GetBits77(bits, 71, 3) != 0)
        return true;
    return FreeTextFits(text);
}

bool UnpackMessage77(CallHashTable *table, const unsigned char bits[77], QString &first, QString &second,
                     QString &third, QString &text, int *n3, int *i3, QString &typeName)
{
    // The outputs are already filled when a later check refuses the message, so callers must go by
    // the return value.
    bool ok = ::UnpackMessage77(table, bits, first, second, third, text, n3, i3, typeName);
    if (!ok)
        return false;
    switch (*i3) {
    case 0:
        if (*n3 == 1) {
            ok = validCallAt(table, bits, 0, true) && validCallAt(table, bits, 28, true);
        } else if (*n3 == 2) {
            ok = validCallAt(table, bits, 0, true);
        } else if (*n3 == 3 || *n3 == 4) {
            // A section number outside 1 to kArrlSectionCount has no table entry and refuses the
            // message.
            const int section = int(GetBits77(bits, 64, 7));
            ok = validCallAt(table, bits, 0, true) && validCallAt(table, bits, 28, true) && section >= 1
                 && section <= kArrlSectionCount;
        }
        break;
    case 1:
    case 2:
        // A flag bit follows the first 28-bit call, so the second starts at 29. Values 0 to 2 are
        // allowed here, unlike in the type 0 formats.
        ok = validCallAt(table, bits, 0, false) && validCallAt(table, bits, 29, false);
        break;
    case 3:
        // One leading bit moves the first call to bit 1, and 1 + 28 puts the second at 29.
        ok = validCallAt(table, bits, 1, false) && validCallAt(table, bits, 29, false);
        break;
    default:
        break;
    }
    return ok;
}

} // namespace Ft4Codec

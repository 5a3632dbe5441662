/*
 * Supplies the constant alphabets and lists behind the message codes, and the tests that decide
 * whether a text can be coded at all. The alphabets serve as digit sets: AlphabetIndex turns a
 * character into its digit, and the unpacking code indexes the same strings to get back.
 * FindListEntry does the like for the three-character lists. The call tests first split a word at
 * its slash and then check the part that looks like the call itself, reading characters through
 * at() so that short words need no length checks.
 */
#include "plugins/dsp/msg77tables.h"

#include <cstring>

const char HashAlphabet[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";
const char FreeTextAlphabet[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";
const char CallAlphabet1[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char CallAlphabet2[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char CallAlphabet3[] = "0123456789";
const char CallAlphabet4[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// sizeof counts the closing zero byte, hence one more than the characters. The lengths are also
// the divisors of the packed numbers, so a character added or dropped would shift every later
// digit.
static_assert(sizeof(HashAlphabet) == 39, "38 characters");
static_assert(sizeof(FreeTextAlphabet) == 43, "42 characters");
static_assert(sizeof(CallAlphabet1) == 38, "37 characters");
static_assert(sizeof(CallAlphabet2) == 37, "36 characters");
static_assert(sizeof(CallAlphabet3) == 11, "10 characters");
static_assert(sizeof(CallAlphabet4) == 28, "27 characters");

// US states 1-50, Canadian provinces and territories 51-64 (63 is Yukon),
// DC 65.
const char *const StateProvinceList[kStateProvinceCount] = {
    "AL ", "AK ", "AZ ", "AR ", "CA ", "CO ", "CT ", "DE ", "FL ", "GA ", "HI ", "ID ", "IL ",
    "IN ", "IA ", "KS ", "KY ", "LA ", "ME ", "MD ", "MA ", "MI ", "MN ", "MS ", "MO ", "MT ",
    "NE ", "NV ", "NH ", "NJ ", "NM ", "NY ", "NC ", "ND ", "OH ", "OK ", "OR ", "PA ", "RI ",
    "SC ", "SD ", "TN ", "TX ", "UT ", "VT ", "VA ", "WA ", "WV ", "WI ", "WY ", "NB ", "NS ",
    "QC ", "ON ", "MB ", "SK ", "AB ", "BC ", "NWT", "NF ", "LB ", "NU ", "YT ", "PEI", "DC "};

const char *const ArrlSectionList[kArrlSectionCount] = {
    "AB ", "AK ", "AL ", "AR ", "AZ ", "BC ", "CO ", "CT ", "DE ", "EB ", "EMA", "ENY", "EPA", "EWA",
    "GA ", "GTA", "IA ", "ID ", "IL ", "IN ", "KS ", "KY ", "LA ", "LAX", "MAR", "MB ", "MDC", "ME ",
    "MI ", "MN ", "MO ", "MS ", "MT ", "NC ", "ND ", "NE ", "NFL", "NH ", "NL ", "NLI", "NM ", "NNJ",
    "NNY", "NT ", "NTX", "NV ", "OH ", "OK ", "ONE", "ONN", "ONS", "OR ", "ORG", "PAC", "PR ", "QC ",
    "RI ", "SB ", "SC ", "SCV", "SD ", "SDG", "SF ", "SFL", "SJV", "SK ", "SNJ", "STX", "SV ", "TN ",
    "UT ", "VA ", "VI ", "VT ", "WCF", "WI ", "WMA", "WNY", "WPA", "WTX", "WV ", "WWA", "WY ", "DX "};

namespace {

// A position beyond the end of a text holds no character.
QChar at(const QString &s, int i)
{
    // The null QChar is neither letter nor digit, so a test on a missing position simply fails.
    return i >= 0 && i < s.size() ? s.at(i) : QChar();
}

bool isAZ(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool in(QChar c, char lo, char hi)
{
    return c >= QLatin1Char(lo) && c <= QLatin1Char(hi);
}

} // namespace

int AlphabetIndex(const char *alphabet, QChar c)
{
    // strchr would find the closing zero byte for a null character and return the alphabet's
    // length as an index; above 127 the cast to char could alter the character.
    if (c.unicode() == 0 || c.unicode() > 127)
        return -1;
    const char *p = std::strchr(alphabet, char(c.unicode()));
    return p ? int(p - alphabet) : -1;
}

bool FreeTextFits(const QString &text)
{
    // Inner runs of blanks shrink to one before the length is taken, so "A    B" counts as three
    // characters.
    const QString upper = text.simplified().toUpper();
    if (upper.size() > 13)
        return false;
    for (const QChar c : upper) {
        if (AlphabetIndex(FreeTextAlphabet, c) < 0)
            return false;
    }
    return true;
}

int FindListEntry(const char *const *list, int count, const QString &word)
{
    // Padding lets short words meet the stored form: "AL" becomes "AL ". Longer words are cut to
    // three characters, and case must match.
    const QString key = (word + QStringLiteral("   ")).left(3);
    for (int i = 0; i < count; ++i) {
        if (key == QLatin1String(list[i]))
            return i + 1;
    }
    return 0;
}

bool IsStandardCall(QString word, QString &baseCall)
{
    word = word.trimmed();
    const int n = word.size();
    // Set before the first refusal, so a caller gets some text in baseCall even when the result is
    // false.
    baseCall = word.left(6);
    if (n >= 12)
        return false;
    for (const char bad : {'.', '+', '-', '?'}) {
        if (word.contains(QLatin1Char(bad)))
            return false;
    }
    const int k = word.indexOf(QLatin1Char('/'));
    // Without a slash k is -1 and the word may have six characters at most; with one, each side
    // may have six.
    if (!((n < 7 || k >= 0) && k < 7 && n - k - 1 < 7))
        return false;
    // The longer side is taken as the call, the right one on a tie: "PJ4/K1ABC" and "K1ABC/P" both
    // give "K1ABC".
    if (k > 0 && k < n - 1) {
        const QString before = word.left(k);
        const QString after = word.mid(k + 1);
        baseCall = after.size() >= before.size() ? after : before;
    }
    int e = baseCall.indexOf(QLatin1Char(' '));
    if (e < 0)
        e = baseCall.size();
    if (e > 6)
        return false;
    if (!at(baseCall, 0).isLetter() && !at(baseCall, 1).isLetter())
        return false;
    if (at(baseCall, 0) == QLatin1Char('Q'))
        return false;
    int area;
    // The third character is tried first, so when both it and the second are digits, the later one
    // separates prefix and suffix.
    if (at(baseCall, 2).isDigit())
        area = 2;
    else if (at(baseCall, 1).isDigit())
        area = 1;
    else
        return false;
    // At least one letter must follow the digit, and the loop below accepts nothing but A to Z
    // there.
    if (area + 1 >= e)
        return false;
    for (int i = area + 1; i < e; ++i) {
        if (!isAZ(baseCall.at(i)))
            return false;
    }
    return true;
}

bool IsValidCall(QString text)
{
    text = text.trimmed();
    const int n = text.size();
    for (const QChar ch : qAsConst(text)) {
        const QChar u = ch.toUpper();
        if (!isAZ(u) && !in(u, '0', '9') && u != QLatin1Char('/'))
            return false;
    }
    const int k = text.indexOf(QLatin1Char('/'));
    // A prefix needs at least two characters before the slash.
    if (k == 0 || k == 1)
        return false;
    QString base = text;
    // The slash's place decides here, not the longer side: in "PJ4/K1ABC" k is 3, below 9 / 2 = 4,
    // so the right part is tested.
    if (k > 0)
        base = k < n / 2 ? text.mid(k + 1) : text.left(k);
    if (!at(base, 0).isLetter() && !at(base, 1).isLetter())
        return false;
    if (at(base, 0) == QLatin1Char('Q'))
        return false;
    return at(base, 1).isDigit() || at(base, 2).isDigit() || (base.size() > 3 && at(base, 3).isDigit());
}

bool IsGrid4(QString text)
{
    // The length test must stay first, since at() of QString requires a position inside the text.
    return text.size() == 4 && in(text.at(0), 'A', 'R') && in(text.at(1), 'A', 'R') && in(text.at(2), '0', '9')
           && in(text.at(3), '0', '9');
}

bool IsGrid6(QString text)
{
    return text.size() == 6 && IsGrid4(text.left(4)) && in(text.at(4), 'A', 'X') && in(text.at(5), 'A', 'X');
}

/*
 * Turns message text into twelve 6-bit symbols and back. When sending, packMessage tries the
 * three-word form and uses packText whenever that does not fit; fieldsToSymbols then lays out the
 * three fields as 72 bits. When receiving, unpackMessage reverses the layout and lets bit 15 of
 * the grid field choose between unpackText and the pair unpackCall and unpackGrid. Packed values
 * are alphabet positions combined in mixed radix, so changing the order of an alphabet changes
 * what every field means.
 */
#include "plugins/jt65/jt65message.h"

#include "plugins/jt65/jt65log.h"

#include <QStringList>

#include <algorithm>

namespace jt65 {

namespace {
const char kCallAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ "; // 37
const char kTextAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ +-./?"; // 42
constexpr int kTextPositions = 13;
// The limit keeps the report ranges apart: 32401 + 30 is the last plain report, while 32401 + 31
// would already read as R-1, and 32431 + 31 as RO.
constexpr int kMaxReport = 30;

// Plain A to Z only: QChar::isLetter would also accept accented letters, for which charCode has no
// code of their own.
bool isLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Repeats because one pass only halves a run: four blanks become two, then one. A single leading
// blank survives and later splits off as an empty first word.
QString collapseBlanks(QString s)
{
    while (s.contains(QLatin1String("  ")))
        s.replace(QLatin1String("  "), QLatin1String(" "));
    return s;
}

// "-N" / "R-N" report words: the number after the prefix, clamped to
// 1 .. 30; false when the rest is not a decimal number.
bool reportValue(const QString &digits, int &value)
{
    bool ok = false;
    const int v = digits.toInt(&ok, 10);
    if (!ok || digits.isEmpty() || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        return false;
    value = std::clamp(v, 1, kMaxReport);
    return true;
}
} // namespace

// Digits give 0 to 9, letters of either case 10 to 35, and 36 stands for blank. Other printable
// characters also give 36, so packCall has to reject them before it uses the code.
int CJTEncode::charCode(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'Z')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 10;
    if (u < 32 || u == 127)
        return 0;
    return 36;
}

// Aligns the call so that its digit falls on the third of six positions, since the packing gives
// that position only ten values. K1ABC has its digit second and becomes blank, K, 1, A, B, C; a
// word with a digit third is taken as it stands. When text comes back true, field is 0 and means
// nothing.
void CJTEncode::packCall(const QString &wordIn, int &field, bool &text)
{
    text = false;
    field = 0;
    QString word = wordIn.toUpper();
    if (word == QLatin1String("3DA0"))
        word = QStringLiteral("3D0");
    if (word == QLatin1String("CQ")) {
        field = callfield::Cq;
        return;
    }
    if (word == QLatin1String("QRZ")) {
        field = callfield::Qrz;
        return;
    }
    QString pos;
    if (word.size() >= 3 && isDigit(word.at(2))) {
        // Six positions hold no more; a longer word would be cut silently.
        if (word.size() > 6)
            text = true;
        pos = word.leftJustified(6, QLatin1Char(' '), true);
    } else if (word.size() >= 2 && isDigit(word.at(1))) {
        if (word.size() >= 6)
            text = true;
        pos = (QLatin1Char(' ') + word).leftJustified(6, QLatin1Char(' '), true);
    } else {
        text = true;
        return;
    }
    const QChar c0 = pos.at(0), c1 = pos.at(1), c2 = pos.at(2);
    if (!(isLetter(c0) || isDigit(c0) || c0 == QLatin1Char(' ')))
        text = true;
    if (!(isLetter(c1) || isDigit(c1)))
        text = true;
    if (!isDigit(c2))
        text = true;
    for (int i = 3; i < 6; ++i)
        if (!(isLetter(pos.at(i)) || pos.at(i) == QLatin1Char(' ')))
            text = true;
    if (text)
        return;
    // Radices are 37, 36, 10, 27, 27, 27; subtracting 10 maps A to Z onto 0 to 25 and blank onto
    // 26. K1ABC starts 36, 1316, 13161 and ends at 259047992. The largest result is StandardLimit
    // - 1, so no call collides with the CQ and QRZ values.
    int v = charCode(c0);
    v = v * 36 + charCode(c1);
    v = v * 10 + charCode(c2);
    for (int i = 3; i < 6; ++i)
        v = v * 27 + charCode(pos.at(i)) - 10;
    field = v;
}

// Tests prefixes before the locator form, so the order of the branches decides which meaning a
// word gets. Letters are compared as given, without the upper-casing that packCall does.
void CJTEncode::packGrid(const QString &word, int &field, bool &text)
{
    text = false;
    field = 0;
    int n = 0;
    if (word.startsWith(QLatin1Char('-'))) {
        if (reportValue(word.mid(1), n))
            field = gridfield::ReportBase + n;
        else
            text = true;
    } else if (word.startsWith(QLatin1String("R-"))) {
        if (reportValue(word.mid(2), n))
            field = gridfield::RReportBase + n;
        else
            text = true;
    } else if (word.startsWith(QLatin1String("RO"))) {
        field = gridfield::Ro;
    } else if (word.startsWith(QLatin1String("RRR"))) {
        field = gridfield::Rrr;
    } else if (word.startsWith(QLatin1String("73"))) {
        field = gridfield::SeventyThree;
    } else {
        if (word.size() < 4) {
            text = true;
        } else {
            const QChar a = word.at(0), b = word.at(1), c = word.at(2), d = word.at(3);
            auto inAR = [](QChar x) { return x >= QLatin1Char('A') && x <= QLatin1Char('R'); };
            if (!inAR(a) || !inAR(b) || !isDigit(c) || !isDigit(d))
                text = true;
        }
        if (!text) {
            double lon = 0.0, lat = 0.0;
            grid2deg(word, lon, lat);
            // Longitude selects one of 180 steps of two degrees, latitude one of 180 steps of one
            // degree. FN31 gives 72 and 41, hence 126 * 180 + 131 = 22811; the maximum is 32399,
            // below the report codes.
            field = int(((lon + 180.0) * 0.5) * 180.0 + (lat + 90.0));
        }
    }
    qCDebug(lcJt65) << "packGrid" << word << "field" << field << "text" << text;
}

void CJTEncode::packText(const QString &textIn, int &field1, int &field2, int &field3)
{
    // Positions are counted in UTF-8 bytes: a character outside ASCII takes several of the 13,
    // each sent as blank like anything else not in the alphabet.
    const QByteArray bytes = textIn.toUpper().toUtf8();
    int code[kTextPositions];
    for (int i = 0; i < kTextPositions; ++i) {
        code[i] = 36;
        if (i < bytes.size()) {
            const char *p = std::find(kTextAlphabet, kTextAlphabet + 42, bytes.at(i));
            if (p != kTextAlphabet + 42)
                code[i] = int(p - kTextAlphabet);
        }
    }
    int f1 = 0, f2 = 0, f3 = 0;
    for (int i = 0; i < 5; ++i)
        f1 = f1 * 42 + code[i];
    for (int i = 5; i < 10; ++i)
        f2 = f2 * 42 + code[i];
    for (int i = 10; i < 13; ++i)
        f3 = f3 * 42 + code[i];
    // Five base-42 digits need 27 bits, which leaves the lowest bit of each call field free. Three
    // digits need 17 bits, so bits 15 and 16 of f3 move there. Three blanks make 65052: f1 turns
    // odd, f2 stays even and f3 keeps 32284.
    f1 = 2 * f1 + ((f3 & 0x8000) ? 1 : 0);
    f2 = 2 * f2 + ((f3 & 0x10000) ? 1 : 0);
    f3 &= 0x7fff;
    field1 = f1;
    field2 = f2;
    field3 = f3;
    qCDebug(lcJt65) << "packText" << textIn << f1 << f2 << f3;
}

// The fields do not end on symbol borders: d[4] holds the last 4 bits of nc1 and the first 2 of
// nc2, d[9] the last 2 of nc2 and the first 4 of ng. symbolsToFields must mirror any change here.
void CJTEncode::fieldsToSymbols(int nc1, int nc2, int ng, int *d)
{
    d[0] = (nc1 >> 22) & 63;
    d[1] = (nc1 >> 16) & 63;
    d[2] = (nc1 >> 10) & 63;
    d[3] = (nc1 >> 4) & 63;
    d[4] = ((nc1 & 15) << 2) | ((nc2 >> 26) & 3);
    d[5] = (nc2 >> 20) & 63;
    d[6] = (nc2 >> 14) & 63;
    d[7] = (nc2 >> 8) & 63;
    d[8] = (nc2 >> 2) & 63;
    d[9] = ((nc2 & 3) << 4) | ((ng >> 12) & 15);
    d[10] = (ng >> 6) & 63;
    d[11] = ng & 63;
}

void CJTEncode::symbolsToFields(const int *d, int &nc1, int &nc2, int &ng)
{
    nc1 = ((d[0] & 63) << 22) | ((d[1] & 63) << 16) | ((d[2] & 63) << 10) | ((d[3] & 63) << 4) | ((d[4] >> 2) & 15);
    nc2 = ((d[4] & 3) << 26) | ((d[5] & 63) << 20) | ((d[6] & 63) << 14) | ((d[7] & 63) << 8) | ((d[8] & 63) << 2)
          | ((d[9] >> 4) & 3);
    ng = ((d[9] & 15) << 12) | ((d[10] & 63) << 6) | (d[11] & 63);
}

void CJTEncode::packMessage(const QString &message, int *dataSymbols)
{
    QString msg = collapseBlanks(message);
    const QStringList words = msg.split(QLatin1Char(' '));
    int nc1 = 0, nc2 = 0, ng = 0;
    bool text = true;
    if (words.size() == 3) {
        bool t1 = false, t2 = false, t3 = false;
        packCall(words.at(0), nc1, t1);
        packCall(words.at(1), nc2, t2);
        packGrid(words.at(2), ng, t3);
        text = t1 || t2 || t3;
    } else if (words.size() != 1 && words.size() != 2) {
        // No structure fits: send what was typed as free text, trimmed.
        msg = msg.trimmed();
    }
    if (text) {
        // Overwrites all three fields, including those already packed from words that did fit. The
        // returned ng is below 32768, so the addition sets exactly bit 15.
        packText(msg, nc1, nc2, ng);
        ng += gridfield::TextFlag;
    }
    fieldsToSymbols(nc1, nc2, ng, dataSymbols);
}

// Longitude counts positive to the west and is the eastern edge of the square; latitude is its
// southern edge. The locator needs at least four characters, in upper case.
void grid2deg(const QString &locator, double &longitude, double &latitude)
{
    const int c0 = locator.at(0).unicode(), c1 = locator.at(1).unicode();
    const int c2 = locator.at(2).unicode(), c3 = locator.at(3).unicode();
    longitude = 1480 - 20 * c0 - (2 * c2 - 94);
    latitude = 10 * c1 + c3 - 788;
}

QString unpackCall(int n)
{
    // The limit also keeps the last alphabet index, what is left of n after the divisions, within
    // 0 to 36.
    if (n < 0 || n >= callfield::StandardLimit)
        return QString();
    char c[7];
    c[6] = 0;
    for (int i = 5; i >= 3; --i) {
        c[i] = kCallAlphabet[10 + n % 27];
        n /= 27;
    }
    c[2] = kCallAlphabet[n % 10];
    n /= 10;
    c[1] = kCallAlphabet[n % 36];
    n /= 36;
    c[0] = kCallAlphabet[n];
    QString call = QString::fromLatin1(c);
    call.replace(QLatin1String("CQ9DX"), QLatin1String("CQ DX"));
    return call.trimmed();
}

QString unpackGrid(int ng)
{
    if (ng >= 0 && ng < 32400) {
        const int q = ng / 180, r = ng % 180;
        // Two degrees more than the packed value, which moves to the western edge so that the
        // divisions below come out exact. 22811 gives q 126 and r 131, lon 74, x 1272 and y 3144,
        // and so FN31 again.
        int lon = 2 * q - 178;
        if (lon < -180)
            lon += 360;
        if (lon > 180)
            lon -= 360;
        const int x = int((180 - lon) * 60 / 5.0);
        const int y = int(r * 60 / 2.5);
        QString g;
        g += QLatin1Char(char('A' + x / 240));
        g += QLatin1Char(char('A' + y / 240));
        g += QLatin1Char(char('0' + (x % 240) / 24));
        g += QLatin1Char(char('0' + (y % 240) / 24));
        return g + QLatin1String("  ");
    }
    // Reports are padded to four characters, so 32406 reads "- 5 " with a blank before the digit.
    // Values between or above the known codes end in the empty string.
    if (ng >= 32402 && ng <= 32431)
        return QString::asprintf("-%2d ", ng - 32401);
    if (ng >= 32432 && ng <= 32461)
        return QString::asprintf("R-%2d", ng - 32431);
    if (ng == gridfield::Ro)
        return QStringLiteral("RO");
    if (ng == gridfield::Rrr)
        return QStringLiteral("RRR");
    if (ng == gridfield::SeventyThree)
        return QStringLiteral("73");
    return QString();
}

QString unpackText(int f1, int f2, int f3)
{
    f3 &= 0x7fff;
    if (f1 & 1)
        f3 |= 0x8000;
    if (f2 & 1)
        f3 |= 0x10000;
    // Drops the borrowed bit, so this must follow the two tests above.
    f1 /= 2;
    f2 /= 2;
    char c[kTextPositions + 1];
    c[kTextPositions] = 0;
    for (int i = 4; i >= 0; --i) {
        c[i] = kTextAlphabet[f1 % 42];
        f1 /= 42;
    }
    for (int i = 9; i >= 5; --i) {
        c[i] = kTextAlphabet[f2 % 42];
        f2 /= 42;
    }
    for (int i = 12; i >= 10; --i) {
        c[i] = kTextAlphabet[f3 % 42];
        f3 /= 42;
    }
    return QString::fromLatin1(c) + QString(9, QLatin1Char(' '));
}

bool unpackMessage(const int *dataSymbols, QString &first, QString &second, QString &grid, QString &description)
{
    int nc1 = 0, nc2 = 0, ng = 0;
    CJTEncode::symbolsToFields(dataSymbols, nc1, nc2, ng);
    // Bit 15 marks free text; no standard grid value reaches it.
    if (ng >= gridfield::TextFlag) {
        first = unpackText(nc1, nc2, ng);
        second = QStringLiteral(" ");
        grid = QStringLiteral(" ");
        return false;
    }
    if (nc1 == callfield::Cq)
        first = QStringLiteral("CQ    ");
    else if (nc1 == callfield::Qrz)
        first = QStringLiteral("QRZ   ");
    else if (nc1 >= callfield::CqFreqBase && nc1 < callfield::CqFreqBase + 1000)
        first = QString::asprintf("CQ %3i", nc1 - callfield::CqFreqBase);
    else
        first = unpackCall(nc1);
    second = unpackCall(nc2);
    grid = unpackGrid(ng);
    description = QStringLiteral("c1=%1 c2=%2 grid=%3").arg(first, second, grid);
    return true;
}

} // namespace jt65

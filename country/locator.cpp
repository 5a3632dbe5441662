/*
 * Parses and builds locators, measures great circles and checks call signs by their shape.
 * Locators are handled as whole counts of small units from a fixed origin, so each character is a
 * plain division or multiplication. The call check splits a text at its slashes and judges the
 * parts through isValidCallCached, which calls isValidCallsign in turn; each part is shorter than
 * the text it came from, so the recursion ends. The accepted calls are the only changing state
 * here and are touched only under g_validCallsLock.
 */
#include "country/locator.h"

#include "country/resolver.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr double kDegPerRad = 57.29577951308232;

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isAsciiDigit(QChar c)
{
    const ushort u = c.unicode();
    return u >= '0' && u <= '9';
}

bool inRange(QChar c, char cFrom, char cTo)
{
    return c.unicode() >= ushort(cFrom) && c.unicode() <= ushort(cTo);
}

// Portable, mobile and event suffixes after the last "/" that leave the
// prefix (and a call's validity) alone.
const char *const kPortableSuffixes[] = {"QRP", "MM", "AM", "P", "M", "A", "AE", "AA", "E", "AG", "G", "T"};

// Compares exactly, so a lower-case "p" is not a portable suffix.
bool isPortableSuffix(const QString &st)
{
    for (const char *p : kPortableSuffixes) {
        if (st == QLatin1String(p))
            return true;
    }
    return false;
}

// The one historic call that is accepted although it has four leading letters
// and no digit (the 1920 broadcast station).
const char *const kHistoricCalls[] = {"KDKA"};

bool isHistoricCall(const QString &st)
{
    for (const char *p : kHistoricCalls) {
        if (st == QLatin1String(p))
            return true;
    }
    return false;
}

// Blocked calls, scrambled with kBlockedMask; a byte equal to the mask ends an
// entry. The list is empty: no call is blocked.
constexpr quint8 kBlockedMask = 0x5A;
const char kBlockedCalls[] = {char(kBlockedMask)};

// A plain call in the first iLen characters: optional digit, 1..3 letters,
// digits, then a suffix of 1..3 letters ending the text.
bool isPlainCall(const QString &st, int iLen)
{
    int i = 0;
    if (i < iLen && isAsciiDigit(st[i]))
        ++i;
    if (i >= iLen || !isAsciiLetter(st[i]))
        return false;
    int iLetters = 0;
    while (i < iLen && isAsciiLetter(st[i])) {
        ++iLetters;
        ++i;
    }
    // Too many letters, or letters with no digit after them: only a historic call still passes.
    if (iLetters > 3 || i >= iLen)
        return isHistoricCall(st) && !isBlockedCall(st);
    while (i < iLen && isAsciiDigit(st[i]))
        ++i;
    // At least one suffix letter is required, so "DL1" alone is a prefix and not a call.
    if (i >= iLen || !isAsciiLetter(st[i]))
        return false;
    int iSuffix = 0;
    while (i < iLen && isAsciiLetter(st[i])) {
        ++iSuffix;
        ++i;
    }
    if (iSuffix > 3 || i < iLen)
        return false;
    return !isBlockedCall(st);
}

// Calls found valid, in two generations so that the cache stays bounded
// however many distinct calls a cluster flood brings: when the newer one
// holds kValidCallGeneration calls it becomes the older one and the older
// one is dropped; a call found in the older one moves to the newer one.
constexpr int kValidCallGeneration = 8192;
// Not recursive: rememberValidCall relies on its caller holding it and must not lock it again.
std::mutex g_validCallsLock;
QSet<QString> g_setValidCalls;
QSet<QString> g_setValidCallsOlder;

// Under g_validCallsLock.
void rememberValidCall(const QString &st)
{
    // Neither set exceeds 8192 calls, so at most 16384 are held. The call that finds the newer set
    // full becomes the first of a new one.
    if (g_setValidCalls.size() >= kValidCallGeneration) {
        g_setValidCallsOlder = std::move(g_setValidCalls);
        // A moved-from set has no promised content, so it is replaced by an empty one.
        g_setValidCalls = QSet<QString>();
    }
    g_setValidCalls.insert(st);
}

} // namespace

namespace country_detail {

void greatCircle(double dLat1, double dLon1, double dLat2, double dLon2, double dEps, double &dArc, double &dAzimuth)
{
    const double f1 = dLat1 / kDegPerRad;
    const double f2 = dLat2 / kDegPerRad;
    // Positive when the target lies to the west. Folding takes the short way round the date line:
    // from 170 to -170 gives 340, which becomes -20, so the target is 20 degrees east.
    double dDelta = dLon1 - dLon2;
    if (dDelta > 180.0)
        dDelta -= 360.0;
    if (dDelta < -180.0)
        dDelta += 360.0;
    // Rounding can push the cosine just past +-1 for near-identical or
    // antipodal points; clamped, they give 0 and pi instead of NaN.
    const double dCos = std::clamp(
        std::sin(f1) * std::sin(f2) + std::cos(f2) * std::cos(f1) * std::cos(dDelta / kDegPerRad), -1.0, 1.0);
    dArc = std::acos(dCos);
    // Cosine of the azimuth. Two points at latitude 0, longitude 0 make the quotient 0 / dEps
    // instead of 0 / 0, which gives an azimuth of 90.
    const double c =
        std::clamp((std::sin(f2) - std::cos(dArc) * std::sin(f1)) / (std::sin(dArc) * std::cos(f1) + dEps), -1.0, 1.0);
    const double dA = std::acos(c) * kDegPerRad;
    // acos covers only 0..180, the eastern half, so western targets are mirrored: from 0/0 to
    // longitude -90 on the equator, 90 becomes 270.
    dAzimuth = dDelta > 0.0 ? 360.0 - dA : dA;
    while (dAzimuth < 0.0)
        dAzimuth += 360.0;
}

double arcToKm(double dArc)
{
    // Arc minutes times the length of one: a degree is about 111.32 km, half the globe about 20038
    // km.
    return dArc * kDegPerRad * 60.0 * 1.855331537;
}

bool beginsWithFirstScrambledEntry(const QByteArray &baList, quint8 cMask, const QString &stText)
{
    QByteArray baEntry;
    for (char c : baList) {
        if (quint8(c) == cMask)
            break;
        baEntry.append(char(quint8(c) ^ cMask));
    }
    // Every text starts with an empty string, so without this check an empty entry would block all
    // calls.
    if (baEntry.isEmpty())
        return false;
    return stText.toLatin1().startsWith(baEntry);
}

} // namespace country_detail

GridPosition locatorToGrid(const QString &stLocatorIn)
{
    const QString st = stLocatorIn.toUpper();
    GridPosition pos;
    double dLat = 0.0;
    double dLon = 0.0;
    // Lowered once for each character pair that passes. The result is filled in only at the end,
    // so a failure at any point returns level 3.
    int iLevel = 3;
    const int n = st.size();
    if (n == 2) {
        // Latitude is counted in 1/24 degree and longitude in 1/12 degree, so a square is 24 units
        // and a field 240. The start value is half a field here and half a square below, which
        // gives the centre.
        dLat = dLon = 120.0;
    } else if (n == 4) {
        dLat = dLon = 12.0;
    } else if (n == 6) {
        if (!inRange(st[5], 'A', 'X') || !inRange(st[4], 'A', 'X'))
            return pos;
        --iLevel;
        dLat = st[5].unicode() - 'A';
        dLon = st[4].unicode() - 'A';
    } else {
        return pos;
    }
    if (n == 4 || n == 6) {
        if (!inRange(st[3], '0', '9') || !inRange(st[2], '0', '9'))
            return pos;
        --iLevel;
        dLat += (st[3].unicode() - '0') * 24.0;
        dLon += (st[2].unicode() - '0') * 24.0;
    }
    if (!inRange(st[1], 'A', 'R') || !inRange(st[0], 'A', 'R'))
        return pos;
    --iLevel;
    // "J" is the field that starts at 0 degrees. "JO62" gives latitude (12 + 48 + 1200) / 24 =
    // 52.5 and longitude (12 + 144 + 0) / 12 = 13.
    dLat += (double(st[1].unicode()) - 'J') * 240.0;
    dLat /= 24.0;
    dLon += (double(st[0].unicode()) - 'J') * 240.0;
    dLon /= 12.0;
    pos.dLat = dLat;
    pos.dLon = dLon;
    pos.cLevel = quint8(iLevel);
    return pos;
}

QString locatorFromDms(int iLonDeg, int iLonMin, int iLonSec, bool bEast, int iLatDeg, int iLatMin, int iLatSec,
                       bool bNorth)
{
    auto bad = [](int v, int iMax) { return v < 0 || v > iMax; };
    if (bad(iLonDeg, 179) || bad(iLatDeg, 89) || bad(iLonMin, 59) || bad(iLonSec, 59) || bad(iLatMin, 59)
        || bad(iLatSec, 59))
        return QString();
    int c = iLonDeg * 3600 + iLonMin * 60 + iLonSec;
    if (!bEast)
        c = -c;
    // Moves the origin to 180 degrees west, and below to 90 degrees south, in seconds of arc. The
    // limits checked above keep both sums positive and the field letters within A..R.
    c += 648000;
    int g = iLatDeg * 3600 + iLatMin * 60 + iLatSec;
    if (!bNorth)
        g = -g;
    g += 324000;
    // A field is 72000 by 36000 seconds, a square 7200 by 3600, a subsquare 300 by 150. 13°24'
    // east and 52°31' north give 696240 and 513060, hence "JO62QM".
    const char chars[6] = {
        char('A' + (c / 72000) % 18),         char('A' + (g / 36000) - (g / 648000) * 18),
        char('0' + (c % 72000) / 7200),       char('0' + (g % 36000) / 3600),
        char('A' + (c % 72000 % 7200) / 300), char('A' + (g % 36000 % 3600) / 150),
    };
    return QString::fromLatin1(chars, 6);
}

QString locatorFromLatLon(double dLat, double dLon)
{
    if (!std::isfinite(dLat) || !std::isfinite(dLon) || std::fabs(dLat) > 1e6 || std::fabs(dLon) > 1e6)
        return QString();
    // Rounding comes before the split, so a carry reaches the minutes and degrees: 12.99999
    // becomes 13°00'00" and never 60 seconds. 179.9999 rounds to 180 degrees, which locatorFromDms
    // refuses.
    const int iLonSec = int(std::fabs(dLon) * 3600.0 + 0.5);
    const int iLatSec = int(std::fabs(dLat) * 3600.0 + 0.5);
    return locatorFromDms(iLonSec / 3600, iLonSec / 60 % 60, iLonSec % 60, dLon > 0.0, iLatSec / 3600,
                          iLatSec / 60 % 60, iLatSec % 60, dLat > 0.0);
}

double bearingDistance(const GridPosition &from, const GridPosition &to, double *pDistance, double *pAzimuth)
{
    double dArc = 0.0;
    double dAzimuth = 0.0;
    country_detail::greatCircle(from.dLat, from.dLon, to.dLat, to.dLon, 1e-30, dArc, dAzimuth);
    if (pDistance)
        *pDistance = country_detail::arcToKm(dArc);
    if (pAzimuth)
        *pAzimuth = dAzimuth;
    return dAzimuth;
}

QString wpxPrefix(const QString &stCall)
{
    if (stCall.isEmpty())
        return QString();
    const int iSlash = stCall.indexOf(QLatin1Char('/'), 1);
    if (iSlash < 0) {
        int i = 0;
        if (isAsciiDigit(stCall[0]))
            ++i;
        while (i < stCall.size() && isAsciiLetter(stCall[i]))
            ++i;
        // A call without a digit gets its first two characters and a zero: "RAEM" gives "RA0".
        if (i >= stCall.size())
            return stCall.left(2) + QLatin1Char('0');
        while (i < stCall.size() && isAsciiDigit(stCall[i]))
            ++i;
        return stCall.left(i);
    }
    const int iLast = stCall.lastIndexOf(QLatin1Char('/'));
    const QString stLeft = stCall.left(iLast);
    const QString stRight = stCall.mid(iLast + 1);
    if (isPortableSuffix(stRight))
        return wpxPrefix(stLeft);
    // A single digit replaces the last character of the prefix: "DL1ABC/7" gives "DL7". The length
    // check keeps the index valid when the left part has no prefix.
    if (stRight.size() == 1 && isAsciiDigit(stRight[0])) {
        QString st = wpxPrefix(stLeft);
        if (st.size() < 2)
            return QString();
        st[st.size() - 1] = stRight[0];
        return st;
    }
    // The shorter part is taken as the prefix and the left one wins a tie: "DL1ABC/OH" gives
    // "OH0".
    return stRight.size() < stLeft.size() ? wpxPrefix(stRight) : wpxPrefix(stLeft);
}

bool isValidLocator(QString &stText)
{
    // Texts of up to six characters are not cut, so "JO62-1" fails the shape check while
    // "JO62QM-1" is reduced to "JO62QM".
    if (stText.size() > 6) {
        int i = stText.indexOf(QLatin1Char('-'));
        if (i < 0)
            i = stText.indexOf(QLatin1Char(','));
        if (i >= 0)
            stText.truncate(i);
    }
    stText = stText.trimmed();
    const QString st = stText.toUpper();
    if ((st.size() != 6 && st.size() != 4) || !isAsciiDigit(st[2]) || !isAsciiDigit(st[3]))
        return false;
    if (!inRange(st[0], 'A', 'R') || !inRange(st[1], 'A', 'R'))
        return false;
    return st.size() == 4 || (inRange(st[4], 'A', 'X') && inRange(st[5], 'A', 'X'));
}

bool isValidCallsign(const QString &st)
{
    const int n = st.size();
    if (n < 3)
        return false;
    const int k = st.lastIndexOf(QLatin1Char('/'));
    if (k == 0 || st.endsWith(QLatin1Char('/')))
        return false;
    int iEffective = n;
    // A last part of one character is left out of the plain check, and any ASCII letter or digit
    // will do: "DL1ABC/X" is accepted.
    if (k > 0 && k == n - 2) {
        if (!isAsciiDigit(st[n - 1]) && !isAsciiLetter(st[n - 1]))
            return false;
        iEffective = n - 2;
    }
    const int f = st.indexOf(QLatin1Char('/'));
    // Refuses an empty part before the one-character suffix, as in "DL1ABC//P".
    if (f == 0 || f + 1 == iEffective)
        return false;
    if (f >= 0 && f < iEffective) {
        const QString stLeft = st.left(f);
        const QString stRight = st.mid(f + 1);
        // Prefix first, as in "EA8/DL1ABC/P": the right part keeps its "/P" and is checked by
        // recursion. The line below takes the opposite order, as in "DL1ABC/QRP".
        if (isValidCallCached(stRight) && isPrefixLike(stLeft))
            return true;
        return isValidCallCached(stLeft) && (isPortableSuffix(stRight) || isPrefixLike(stRight));
    }
    return isPlainCall(st, iEffective);
}

bool isValidCallCached(const QString &st)
{
    {
        std::lock_guard<std::mutex> lock(g_validCallsLock);
        if (g_setValidCalls.contains(st))
            return true;
        // remove() tells whether the call was there, so looking it up and taking it out are one
        // step.
        if (g_setValidCallsOlder.remove(st)) {
            rememberValidCall(st);
            return true;
        }
    }
    // Not under the lock: the check recurses through this function.
    if (!isValidCallsign(st))
        return false;
    // Only accepted calls are stored; a refused text is checked again each time. Another thread
    // may have added the same call meanwhile, which a set tolerates.
    std::lock_guard<std::mutex> lock(g_validCallsLock);
    rememberValidCall(st);
    return true;
}

bool isRstText(const QString &st)
{
    if (st.size() != 3 || !isAsciiDigit(st[0]) || !isAsciiDigit(st[1]) || !isAsciiDigit(st[2]))
        return false;
    const int v = st.toInt();
    return v >= 111 && v <= 599;
}

bool isBlockedCall(const QString &stText)
{
    // fromRawData does not copy; the array is static and outlives the call.
    return country_detail::beginsWithFirstScrambledEntry(
        QByteArray::fromRawData(kBlockedCalls, int(sizeof(kBlockedCalls))), kBlockedMask, stText);
}

#include "country/resolver.h"

#include "country/countrylist.h"
#include "country/dxccdatabase.h"

#include <QHash>

#include <climits>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kMilesPerKm = 0.621371192237334;

// The look-up cache, guarded by dxccMutex(), in two generations so that it
// stays bounded however many distinct calls go through it (a log import
// brings tens of thousands): records go into the newer one; when that holds
// kDxccCacheGeneration records it becomes the older one and the older one
// is dropped. A record found in the older one moves to the newer one, so the
// calls in use (spots, the log bars) stay while calls seen once fall out.
// A dropped record is computed afresh on its next look-up.
QHash<QString, DxccInfoData> g_cache;
QHash<QString, DxccInfoData> g_cacheOlder;

DxccInfoData *storeCached(const QString &stCall, DxccInfoData d)
{
    if (g_cache.size() >= kDxccCacheGeneration && !g_cache.contains(stCall)) {
        g_cacheOlder = std::move(g_cache);
        g_cache = QHash<QString, DxccInfoData>();
    }
    // A record in the older generation under the same call is shadowed by
    // this one until it is dropped with its generation.
    return &*g_cache.insert(stCall, std::move(d));
}

DxccInfoData *findCached(const QString &stCall)
{
    const auto it = g_cache.find(stCall);
    if (it != g_cache.end())
        return &*it;
    const auto itOlder = g_cacheOlder.find(stCall);
    if (itOlder == g_cacheOlder.end())
        return nullptr;
    DxccInfoData d = std::move(*itOlder);
    g_cacheOlder.erase(itOlder);
    return storeCached(stCall, std::move(d));
}
double g_dHomeLat = 0.0;
double g_dHomeLon = 0.0;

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

struct Normalised
{
    QString stP; // upper-cased, "!" removed, replaced
    QString stO; // the text to search by
    qint32 iKept = -1; // index position of a whole text with "/" that is a key
};

// Upper-casing, replacements, suffix cuts, the slash rules and the
// Guantanamo rule. bAllSuffixes adds "/J" and "/H" to the cut suffixes.
Normalised normalise(const QString &stCall, bool bAllSuffixes)
{
    const DxccTables &t = dxccTables();
    Normalised n;
    n.stP = stCall.toUpper();
    n.stP.remove(QLatin1Char('!'));
    const auto itRepl = t.hReplacements.constFind(n.stP);
    if (itRepl != t.hReplacements.constEnd())
        n.stP = *itRepl;

    QString stO = n.stP;
    // Every suffix cut and slash rule needs a '/': most calls have none.
    if (stO.contains(QLatin1Char('/'))) {
        static const char *const kSuffixes[] = {"/QRP", "/MM", "/AM", "/J", "/H"};
        const int iSuffixes = bAllSuffixes ? 5 : 3;
        for (int i = 0; i < iSuffixes; ++i) {
            const int iPos = stO.indexOf(QLatin1String(kSuffixes[i]));
            if (iPos > 0)
                stO.truncate(iPos);
        }
    }

    if (stO.contains(QLatin1Char('/'))) {
        const qint32 iPos = findPrefixKey(stO);
        if (iPos >= 0) {
            n.iKept = iPos;
        } else {
            while (stO.contains(QLatin1Char('/'))) {
                const int iSlash = stO.lastIndexOf(QLatin1Char('/'));
                const QString stL = stO.left(iSlash);
                const QString stF = stO.mid(iSlash + 1);
                if (stL.startsWith(QLatin1String("FR"))) {
                    if (stF == QLatin1String("G") || stF == QLatin1String("T") || stF == QLatin1String("E")
                        || stF == QLatin1String("J"))
                        stO = QStringLiteral("FR/") + stF;
                    break;
                }
                if (stF.isEmpty() || stF == QLatin1String("P") || stF == QLatin1String("S") || stF == QLatin1String("A")
                    || stF == QLatin1String("M") || stF == QLatin1String("B")) {
                    stO = stL;
                } else if (stF.size() == 1 && isAsciiDigit(stF[0])) {
                    // The call area digit replaces the digits of the call.
                    int i = 1;
                    while (i < stL.size() && !isAsciiDigit(stL[i]))
                        ++i;
                    if (i >= stL.size()) {
                        stO = stL + stF;
                    } else {
                        int j = i;
                        while (j < stL.size() && isAsciiDigit(stL[j]))
                            ++j;
                        stO = j < stL.size() ? stL.left(i) + stF + stL.mid(j) : stL;
                    }
                } else {
                    stO = (stF.size() < stL.size() && isPrefixLike(stF)) ? stF : stL;
                }
            }
        }
    }

    if (stO.startsWith(QLatin1String("KG4")) && stO.size() > 5)
        stO = QStringLiteral("K4") + stO.mid(3);
    n.stO = stO;
    return n;
}

// How many leading characters a and b have in common, letters compared
// without case; at a character beyond ASCII, where case folding is Qt's,
// INT_MAX (no shorter length is ruled out).
int commonAsciiFront(const QString &a, const QString &b)
{
    const int n = qMin(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const ushort ua = a[i].unicode();
        const ushort ub = b[i].unicode();
        if (ua >= 0x80 || ub >= 0x80)
            return INT_MAX;
        if (ua != ub && ((ua | 0x20) != (ub | 0x20) || ((ua | 0x20) < 'a' || (ua | 0x20) > 'z')))
            return i;
    }
    return n;
}

// Longest leading part of the normalised text that is a key; an exact key
// (a whole call) counts only for the whole text. Returns the index position
// or -1.
qint32 searchKey(const QString &stText, QString *pMatched)
{
    const Normalised n = normalise(stText, false);
    if (n.stO.isEmpty())
        return -1;
    const std::vector<DxccPrefixKey> &vIndex = dxccTables().vPrefixIndex;
    QString stT = n.stO;
    bool bFirst = true;
    while (!stT.isEmpty()) {
        const qint32 iPos = (bFirst && n.iKept >= 0) ? n.iKept : findPrefixKey(stT);
        if (iPos >= 0 && (vIndex[size_t(iPos)].iExact == 0 || bFirst)) {
            if (pMatched)
                *pMatched = stT;
            return iPos;
        }
        int iNext = stT.size() - 1;
        if (iPos < 0) {
            // A key that starts the text sorts before it, so no later than
            // the key in front of the text's place in the index, and that
            // key starts with it too: the next length worth trying is what
            // the two have in common.
            const qint32 iPlace = qint32(quint32(iPos) & 0x7fffffffu);
            if (iPlace == 0)
                return -1;
            iNext = qMin(iNext, commonAsciiFront(vIndex[size_t(iPlace - 1)].stKey, stT));
        }
        stT.truncate(iNext);
        bFirst = false;
    }
    return -1;
}

struct Outputs
{
    QString *pDxccPfx;
    qint32 *pCountryIdx;
    qint32 *pContinentIdx;
    qint32 *pWaz;
    qint32 *pItu;
    qint32 *pTimeZone;
    double *pLat;
    double *pLong;
    double *pDirection;
    double *pDistance;
    double *pBearX;
    double *pBearY;
    QString *pBearing;
    QString *pCountryName;
    QString *pContinent;
    QString *pFullContinent;
    QString *pDomainInfo;
    QString *pDomainId;
};

template <typename T> void put(T *p, const T &v)
{
    if (p)
        *p = v;
}

void writeOutputs(const Outputs &o, const DxccInfoData &d)
{
    put(o.pDxccPfx, d.DxccPfx);
    put(o.pCountryIdx, d.CountryIdx);
    put(o.pContinentIdx, d.ContinentIdx);
    put(o.pWaz, d.Waz);
    put(o.pItu, d.Itu);
    put(o.pTimeZone, d.TimeZone);
    put(o.pLat, d.Lat);
    put(o.pLong, d.Long);
    put(o.pDirection, d.Direction);
    put(o.pDistance, d.Distance);
    put(o.pBearX, d.BearX);
    put(o.pBearY, d.BearY);
    put(o.pBearing, d.bearing);
    put(o.pCountryName, d.CountryName);
    put(o.pContinent, d.Continent);
    put(o.pFullContinent, d.FullContinent);
    put(o.pDomainInfo, d.DomainInfo);
    put(o.pDomainId, d.DomainId);
}

// The record of a call, computed afresh from the tables (the caller holds
// dxccMutex()); the bearing's text only with bBearing. -1 when no key
// matches (the record then holds only the call).
qint32 computeRecord(const QString &stCall, const GridPosition *pGridPos, bool bBearing, DxccInfoData &d)
{
    const DxccTables &t = dxccTables();
    d.sCall = stCall;

    const Normalised n = normalise(stCall, true);
    const qint32 iKeyPos = n.stO.isEmpty() ? -1 : searchKey(n.stO, nullptr);
    if (iKeyPos < 0)
        return -1;
    const qint32 iE0 = t.vPrefixIndex[size_t(iKeyPos)].iPrefixIdx;
    const DxccPrefixEntry &e0 = t.vPrefixEntries[iE0];
    const DxccEntity &entity = t.vEntities[size_t(e0.m_iDxccEntry)];

    const DxccPrefixEntry *pR = &e0;
    if (entity.m_pExceptions) {
        const DxccPrefixEntry *pMatch = nullptr;
        for (const DxccPrefixEntry &x : *entity.m_pExceptions) {
            if (x.m_stPattern == n.stP) {
                pMatch = &x;
                break;
            }
        }
        if (!pMatch) {
            for (const DxccPrefixEntry &x : *entity.m_pExceptions) {
                if (matchCallPattern(x.m_stPattern, n.stP)) {
                    pMatch = &x;
                    break;
                }
            }
        }
        if (pMatch)
            pR = pMatch;
    }
    const DxccPrefixEntry &r = *pR;

    d.prefixIndex = iE0;
    d.DxccPfx = entity.GetOfficialPrefix();
    d.CountryIdx = countryCodeByName(entity.m_stCountryName);
    d.ContinentIdx = entity.m_cContinent;
    d.CountryName = entity.m_stCountryName;
    d.Continent = entity.GetContinent();
    d.FullContinent = entity.fullContinent();
    d.Waz = r.m_cWaz;
    d.Itu = r.m_cItu;
    d.TimeZone = r.m_iTimeZone;
    d.Lat = r.m_Lat;
    d.Long = r.m_Long;

    double dTargetLat = r.m_Lat;
    double dTargetLon = r.m_Long;
    if (pGridPos && pGridPos->cLevel < 3) {
        dTargetLat = pGridPos->dLat;
        dTargetLon = pGridPos->dLon;
    }
    double dArc = 0.0;
    double dAzimuth = 0.0;
    country_detail::greatCircle(g_dHomeLat, g_dHomeLon, dTargetLat, dTargetLon, 1e-20, dArc, dAzimuth);
    d.Direction = dAzimuth;
    d.Distance = country_detail::arcToKm(dArc);
    d.BearX = dArc / kPi * std::sin(dAzimuth / kDegPerRad);
    d.BearY = dArc / kPi * std::cos(dAzimuth / kDegPerRad);
    // The text is made when it is first asked for: most look-ups (a log
    // import's) want the entity and zones, and the number formatting cost
    // more than the rest of a look-up.
    if (bBearing)
        d.bearing = bearingText(d.Direction, d.Distance);

    const QString &stDomain = r.m_stDomain;
    if (pR == &e0) {
        d.DomainInfo = stDomain.trimmed();
    } else {
        const int k = stDomain.indexOf(QLatin1Char('['));
        if (k < 0) {
            d.DomainInfo = stDomain.trimmed();
        } else {
            const int iEnd = stDomain.indexOf(QLatin1Char(']'), k + 1);
            const QString stId = stDomain.mid(k + 1, iEnd < 0 ? -1 : iEnd - k - 1);
            if (k > 0) {
                d.DomainInfo = stDomain.left(k).trimmed();
                d.DomainId = stId;
            } else {
                d.DomainInfo = stId.trimmed();
                d.DomainId = stId;
            }
        }
    }
    return d.prefixIndex;
}

} // namespace

QString bearingText(double dAzimuth, double dKm)
{
    const int iDecimals = dKm > 10.0 ? 0 : (dKm > 1.0 ? 1 : 2);
    return QStringLiteral("%1%2, %3 km (%4 miles)")
        .arg(QString::number(dAzimuth, 'f', 0), QString(QChar(0x00B0)), QString::number(dKm, 'f', iDecimals),
             QString::number(dKm * kMilesPerKm, 'f', iDecimals));
}

qint32 lookupDxcc(const QString &stCall, QString *pDxccPfx, qint32 *pCountryIdx, qint32 *pContinentIdx, qint32 *pWaz,
                  qint32 *pItu, qint32 *pTimeZone, double *pLat, double *pLong, double *pDirection, double *pDistance,
                  double *pBearX, double *pBearY, QString *pBearing, QString *pCountryName, QString *pContinent,
                  QString *pFullContinent, QString *pDomainInfo, QString *pDomainId, const GridPosition *pGridPos)
{
    const Outputs out {pDxccPfx, pCountryIdx,  pContinentIdx, pWaz,           pItu,        pTimeZone,
                       pLat,     pLong,        pDirection,    pDistance,      pBearX,      pBearY,
                       pBearing, pCountryName, pContinent,    pFullContinent, pDomainInfo, pDomainId};
    DxccLock lock(dxccMutex());

    if (!pGridPos) {
        if (DxccInfoData *pCached = findCached(stCall)) {
            if (pBearing && pCached->prefixIndex >= 0 && pCached->bearing.isNull())
                pCached->bearing = bearingText(pCached->Direction, pCached->Distance);
            writeOutputs(out, *pCached);
            return pCached->prefixIndex;
        }
    }

    DxccInfoData d;
    const qint32 iPfx = computeRecord(stCall, pGridPos, pBearing != nullptr, d);
    storeCached(stCall, d);
    if (iPfx >= 0)
        writeOutputs(out, d);
    return iPfx;
}

qint32 lookupDxccUncached(const QString &stCall, DxccInfoData &info)
{
    DxccLock lock(dxccMutex());
    info = DxccInfoData();
    return computeRecord(stCall, nullptr, false, info);
}

qint32 lookupDxccInfo(const QString &stCall, DxccInfoData &info, const GridPosition *pGridPos)
{
    info.sCall = stCall;
    info.prefixIndex =
        lookupDxcc(stCall, &info.DxccPfx, &info.CountryIdx, &info.ContinentIdx, &info.Waz, &info.Itu, &info.TimeZone,
                   &info.Lat, &info.Long, &info.Direction, &info.Distance, &info.BearX, &info.BearY, &info.bearing,
                   &info.CountryName, &info.Continent, &info.FullContinent, &info.DomainInfo, &info.DomainId, pGridPos);
    return info.prefixIndex;
}

qint32 dxccEntityOfCall(const QString &stCall, QString &stMatchedKey)
{
    DxccLock lock(dxccMutex());
    const qint32 iPos = searchKey(stCall, &stMatchedKey);
    if (iPos < 0)
        return -1;
    const DxccTables &t = dxccTables();
    return t.vPrefixEntries[t.vPrefixIndex[size_t(iPos)].iPrefixIdx].m_iDxccEntry;
}

qint32 prefixIndexForCall(const QString &stCall, QString &stMatched)
{
    DxccLock lock(dxccMutex());
    const qint32 iPos = searchKey(stCall, &stMatched);
    return iPos < 0 ? -1 : dxccTables().vPrefixIndex[size_t(iPos)].iPrefixIdx;
}

void clearDxccCache()
{
    DxccLock lock(dxccMutex());
    g_cache.clear();
    g_cacheOlder.clear();
}

void setHomePosition(double dLat, double dLon)
{
    DxccLock lock(dxccMutex());
    g_dHomeLat = dLat;
    g_dHomeLon = dLon;
}

bool isPrefixLike(const QString &st)
{
    if (st.isEmpty() || st.contains(QLatin1Char('/')))
        return false;
    const int n = st.size();
    const int s = isAsciiDigit(st[0]) ? 1 : 0;
    if (n == s || !isAsciiLetter(st[s]))
        return false;
    int i = s + 1;
    if (i == n)
        return true;
    int iLetters = 1;
    while (i < n && isAsciiLetter(st[i])) {
        ++iLetters;
        ++i;
    }
    if (i == n)
        return iLetters < 3;
    while (i < n && isAsciiDigit(st[i]))
        ++i;
    if (i == n)
        return true;
    if (!isAsciiLetter(st[i]))
        return false;
    if (i == n - 1)
        return true;
    int iSuffix = 0;
    while (i < n && isAsciiLetter(st[i])) {
        ++iSuffix;
        ++i;
    }
    return iSuffix < 5 && i == n;
}

bool matchCallPattern(const QString &stPattern, const QString &stCall)
{
    QByteArray p = stPattern.toLatin1();
    const QByteArray c = stCall.toLatin1();

    // Head: the pattern before its first "*", position by position.
    if (!p.startsWith('*')) {
        int k = 0;
        for (; k < c.size(); ++k) {
            if (k >= p.size())
                return false;
            const char pc = p[k];
            if (pc == '*')
                break;
            if (pc != c[k] && pc != '?')
                return false;
        }
        p = p.mid(k);
    }

    // Tail: the pattern after its last "*", from the end backwards; the
    // call's first character is never compared here.
    if (!p.endsWith('*')) {
        const int iLastStar = p.lastIndexOf('*');
        const QByteArray tail = p.mid(iLastStar + 1);
        int ci = c.size() - 1;
        for (int ti = tail.size() - 1; ti >= 0 && ci > 0; --ti, --ci) {
            if (tail[ti] != c[ci] && tail[ti] != '?')
                return false;
        }
        p = iLastStar < 0 ? QByteArray() : p.left(iLastStar);
    }

    // Middle: every run between stars occurs somewhere in the call.
    const QList<QByteArray> runs = p.split('*');
    for (const QByteArray &run : runs) {
        if (run.isEmpty())
            continue;
        bool bFound = false;
        for (int start = 0; start + run.size() <= c.size() && !bFound; ++start) {
            bool bOk = true;
            for (int j = 0; j < run.size() && bOk; ++j) {
                const char pc = run[j];
                const char cc = c[start + j];
                if (pc == '?')
                    continue;
                if (pc == '@')
                    bOk = (cc >= 'A' && cc <= 'Z') || (cc >= 'a' && cc <= 'z');
                else if (pc == '#')
                    bOk = cc >= '0' && cc <= '9';
                else
                    bOk = pc == cc;
            }
            bFound = bOk;
        }
        if (!bFound)
            return false;
    }
    return true;
}

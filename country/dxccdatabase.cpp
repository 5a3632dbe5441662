/*
 * Reads country files into process-wide tables and answers searches in them. loadCtyFile gathers
 * each header line with the indented lines below it and passes both to parseCtyEntity, which adds
 * an entity, its prefix entries and its keys; the keys are then sorted into the index that
 * findPrefixKey searches, and buildCodeMaps links entities to DXCC codes. The first file fills the
 * index, while later ones add exceptions and call replacements, so load order matters. One
 * recursive mutex guards the tables, because functions that hold it call others that take it
 * again.
 */
#include "country/dxccdatabase.h"

#include "country/dxcccodes.h"
#include "country/resolver.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QStringView>
#include <QTextStream>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcCountry, "kova.country")

namespace {

struct ContinentRow
{
    const char *pCode;
    const char *pName;
};

// The row order is the continent number: parseCtyEntity assigns 0 to 5 by the same order, so
// reordering rows here would rename the continents of loaded entities.
const ContinentRow kContinents[] = {
    {"EU", "Europe"}, {"NA", "North America"}, {"SA", "South America"},
    {"AS", "Asia"},   {"AF", "Africa"},        {"OC", "Oceania"},
};
constexpr int kContinentCount = int(sizeof(kContinents) / sizeof(kContinents[0]));
// The highest ITU zone (they run from 1 to 90).
constexpr int kMaxItuZone = 90;

// QString::compare(a, b, Qt::CaseInsensitive), with the ASCII front of the
// two texts (calls and prefixes are ASCII nearly always) compared in place:
// Qt's comparison folds every character through its case tables, which made
// the index search most of the cost of a call look-up. Up to the first
// character beyond ASCII the two comparisons go the same way; from there on
// Qt's own comparison of the rests decides.
int compareKeys(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        ushort ua = a[i].unicode();
        ushort ub = b[i].unicode();
        if (ua >= 0x80 || ub >= 0x80)
            return a.mid(i).compare(b.mid(i), Qt::CaseInsensitive);
        if (ua >= 'A' && ua <= 'Z')
            ua = ushort(ua + ('a' - 'A'));
        if (ub >= 'A' && ub <= 'Z')
            ub = ushort(ub + ('a' - 'A'));
        // Both sides are folded to lower case by now, so "K1a" against "k1B" gives 'a' - 'b' = -1.
        if (ua != ub)
            return int(ua) - int(ub);
    }
    // One text is the front of the other here; the shorter sorts first, "DL" before "DL1".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Order of the prefix index. It must agree with the comparison in findPrefixKey, or the binary
// search would miss keys that are present.
bool keyLess(const DxccPrefixKey &a, const DxccPrefixKey &b)
{
    return compareKeys(a.stKey, b.stKey) < 0;
}

// Takes the text up to the next ":" as the field and leaves the rest after
// that ":" trimmed. Without a ":" the whole rest is the field.
QString takeField(QString &stRest)
{
    const int i = stRest.indexOf(QLatin1Char(':'));
    QString stField;
    if (i < 0) {
        stField = stRest;
        stRest.clear();
    } else {
        stField = stRest.left(i);
        // Trimming the rest matters to leadingInt and leadingDouble, which do not skip blanks
        // before a number.
        stRest = stRest.mid(i + 1).trimmed();
    }
    return stField;
}

// An integer read from the start of the text (optional sign, digits; what
// follows is ignored), as the country files' readers have always done.
bool leadingInt(const QString &st, int &iValue)
{
    int i = 0;
    if (i < st.size() && (st[i] == QLatin1Char('+') || st[i] == QLatin1Char('-')))
        ++i;
    const int iDigits = i;
    // isDigit() also accepts digits of other scripts, so the limit of 128 keeps the run to ASCII.
    while (i < st.size() && st[i].isDigit() && st[i].unicode() < 128)
        ++i;
    if (i == iDigits)
        return false;
    bool bOk = false;
    // A digit run too large for an int makes toInt fail, and the caller sees false.
    iValue = st.left(i).toInt(&bOk);
    return bOk;
}

// A floating-point number read from the start of the text, always with "."
// as decimal separator, whatever the process locale.
bool leadingDouble(const QString &st, double &dValue)
{
    auto isDigitAt = [&st](int i) { return i < st.size() && st[i] >= QLatin1Char('0') && st[i] <= QLatin1Char('9'); };
    int i = 0;
    if (i < st.size() && (st[i] == QLatin1Char('+') || st[i] == QLatin1Char('-')))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." and "-" are
    // not.
    int iMantissa = 0;
    while (isDigitAt(i)) {
        ++i;
        ++iMantissa;
    }
    if (i < st.size() && st[i] == QLatin1Char('.')) {
        ++i;
        while (isDigitAt(i)) {
            ++i;
            ++iMantissa;
        }
    }
    if (iMantissa == 0)
        return false;
    if (i < st.size() && (st[i] == QLatin1Char('e') || st[i] == QLatin1Char('E'))) {
        // The exponent is taken only when a digit follows it; "1.5e" is read as 1.5 with the "e"
        // ignored.
        int j = i + 1;
        if (j < st.size() && (st[j] == QLatin1Char('+') || st[j] == QLatin1Char('-')))
            ++j;
        if (isDigitAt(j)) {
            while (isDigitAt(j))
                ++j;
            i = j;
        }
    }
    bool bOk = false;
    dValue = st.left(i).toDouble(&bOk);
    return bOk && std::isfinite(dValue);
}

// Reads "(n)" or "[n]" out of an item: the bracketed part is removed; n
// replaces the zone when it lies in 1..iMax.
void takeZoneOverride(QString &stItem, QChar cOpen, QChar cClose, int iMax, quint8 &cZone)
{
    // With "(" and ")", "K1ABC(4)[8]" sets the zone to 4 and leaves "K1ABC[8]" for the next call.
    // An item that lacks either bracket stays unchanged.
    const int iOpen = stItem.indexOf(cOpen);
    if (iOpen < 0)
        return;
    const int iClose = stItem.indexOf(cClose, iOpen + 1);
    if (iClose < 0)
        return;
    bool bOk = false;
    const int n = stItem.mid(iOpen + 1, iClose - iOpen - 1).toInt(&bOk);
    if (bOk && n >= 1 && n <= iMax)
        cZone = quint8(n);
    // Removed even when the number was rejected, so "(41)" with a maximum of 40 leaves the zone
    // alone but does not end up in the key.
    stItem.remove(iOpen, iClose - iOpen + 1);
}

// dxccPrefixRecordOfEntity returns this by reference, so it has to outlive the call.
const DxccPrefixEntry kEmptyPrefixEntry {};

} // namespace

QString continentCode(int iContinent)
{
    if (iContinent < 0 || iContinent >= kContinentCount)
        return QString();
    return QString::fromLatin1(kContinents[iContinent].pCode);
}

QString continentName(int iContinent)
{
    if (iContinent < 0 || iContinent >= kContinentCount)
        return QString();
    return QString::fromLatin1(kContinents[iContinent].pName);
}

QString DxccEntity::GetContinent() const
{
    return continentCode(m_cContinent);
}
QString DxccEntity::fullContinent() const
{
    return continentName(m_cContinent);
}

// For "AB=CD" the left part is "AB" and the right part "CD". Without a "=", or with one in first
// place, both calls return the whole text.
QString DxccEntity::dxccEntityNamePart(bool bLeft) const
{
    const int i = m_stOfficialPrefix.indexOf(QLatin1Char('='));
    if (i <= 0)
        return m_stOfficialPrefix;
    return bLeft ? m_stOfficialPrefix.left(i) : m_stOfficialPrefix.mid(i + 1);
}

// The local static is built on the first call, so the mutex is ready even for code that runs
// during static initialisation.
std::recursive_mutex &dxccMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Takes no lock itself; the caller holds dxccMutex() for as long as it uses the reference.
DxccTables &dxccTables()
{
    static DxccTables tables;
    return tables;
}

// Returns the index position of the key, ignoring case, or on a miss the position where it would
// be inserted with the top bit set. With keys "DL" and "K", "DL" gives 0 and "F" gives 0x80000001,
// which is negative as a qint32; masking off the top bit gives back 1.
qint32 findPrefixKey(const QString &stKey)
{
    DxccLock lock(dxccMutex());
    const std::vector<DxccPrefixKey> &v = dxccTables().vPrefixIndex;
    const auto it = std::lower_bound(v.begin(), v.end(), stKey, [](const DxccPrefixKey &k, const QString &st) {
        return compareKeys(k.stKey, st) < 0;
    });
    const qint32 iPos = qint32(it - v.begin());
    if (it != v.end() && compareKeys(it->stKey, stKey) == 0)
        return iPos;
    return qint32(quint32(iPos) | 0x80000000u);
}

// The lock ends with the call, but the reference may point into the shared entries. A caller that
// keeps using it holds dxccMutex() itself, since loading or clearing can move or destroy the
// entry.
const DxccPrefixEntry &dxccPrefixRecordOfEntity(qint32 iCode)
{
    DxccLock lock(dxccMutex());
    const DxccTables &t = dxccTables();
    const auto it = t.hCodeToPrefixEntry.constFind(iCode);
    if (it == t.hCodeToPrefixEntry.constEnd() || *it < 0 || *it >= t.vPrefixEntries.size())
        return kEmptyPrefixEntry;
    return t.vPrefixEntries[*it];
}

void clearDxccTables()
{
    DxccLock lock(dxccMutex());
    // Tables and cache are reset under one lock, so no other holder of the mutex sees emptied
    // tables beside an old cache.
    dxccTables() = DxccTables();
    clearDxccCache();
}

CDxccDatabase::CDxccDatabase()
{
    DxccLock lock(dxccMutex());
    // Only the counter is reset, not the tables: the next country file is treated as a first file
    // even if the shared tables already hold data.
    dxccTables().iCtyFileCounter = 0;
}

bool CDxccDatabase::loadCtyFile(const QString &stPath, bool bTellFailure)
{
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcCountry) << "cannot open country file" << stPath << file.errorString();
        if (!bTellFailure)
            return false;
        // No lock is held here: the box may run an event loop.
        UserPrompt::instance()->warning(QCoreApplication::translate("CDxccDatabase", "Dxcc Load"),
                                        QCoreApplication::translate("CDxccDatabase", "Error opening %1").arg(stPath));
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");

    DxccLock lock(dxccMutex());
    // Keys before this position are already sorted; parseCtyEntity appends the new ones behind it.
    // A count is kept rather than an iterator because growth of the vector would invalidate the
    // iterator.
    const size_t nSortedKeys = dxccTables().vPrefixIndex.size();
    QString stHeader;
    // The list starts and ends with a comma, which parseCtyEntity relies on when it skips the
    // first and last split items.
    QString stPrefixList = QStringLiteral(",");
    QString stLine;
    while (in.readLineInto(&stLine)) {
        // A line whose first character is beyond the blank starts a new entity, which completes
        // the one before it. Empty and indented lines belong to the current header.
        if (!stLine.isEmpty() && stLine.at(0).unicode() > ' ') {
            if (!stHeader.isEmpty()) {
                parseCtyEntity(stHeader, stPrefixList);
                stPrefixList = QStringLiteral(",");
            }
            stHeader = stLine;
        } else {
            const int iSemi = stLine.indexOf(QLatin1Char(';'));
            if (iSemi > 0)
                stLine.truncate(iSemi);
            // "  DL,DK," turns the list into ",DL,DK,,"; the empty item this leaves is dealt with
            // in parseCtyEntity.
            stPrefixList += stLine.trimmed();
            stPrefixList += QLatin1Char(',');
        }
    }
    // No further header follows the last entity to trigger its parsing.
    if (!stHeader.isEmpty())
        parseCtyEntity(stHeader, stPrefixList);

    DxccTables &t = dxccTables();
    // The file's new keys are sorted and merged in once: merging each
    // header's keys moved the whole index once per entity.
    std::vector<DxccPrefixKey> &vIndex = t.vPrefixIndex;
    const auto itNew = vIndex.begin() + qint64(nSortedKeys);
    std::sort(itNew, vIndex.end(), keyLess);
    std::inplace_merge(vIndex.begin(), itNew, vIndex.end(), keyLess);
    // Raised only after parsing, because parseCtyEntity takes a count of 0 to mean the first file.
    ++t.iCtyFileCounter;
    clearDxccCache();
    buildCodeMaps();
    qCDebug(lcCountry) << "read" << stPath << "entities" << t.vEntities.size() << "prefix entries"
                       << t.vPrefixEntries.size() << "keys" << t.vPrefixIndex.size();
    return true;
}

bool CDxccDatabase::loadCallsFile(const QString &stPath)
{
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");

    DxccLock lock(dxccMutex());
    QHash<QString, QString> &hReplacements = dxccTables().hReplacements;
    QString stLine;
    while (in.readLineInto(&stLine)) {
        const int iComment = stLine.indexOf(QLatin1Char(';'));
        if (iComment >= 0)
            stLine.truncate(iComment);
        stLine = stLine.toUpper();
        const int iColon = stLine.indexOf(QLatin1Char(':'));
        // Skips lines without a colon (-1) and keys of fewer than two characters: "A:B" is
        // ignored, "AB:CD" maps AB to CD.
        if (iColon < 2)
            continue;
        const QString stKey = stLine.left(iColon).trimmed().toUpper();
        const QString stValue = stLine.mid(iColon + 1).trimmed().toUpper();
        // A key that occurs again replaces its earlier value, including one that parseCtyEntity
        // put in the same hash.
        if (!stKey.isEmpty() && !stValue.isEmpty())
            hReplacements.insert(stKey, stValue);
    }
    return true;
}

// The whole header is checked before any table is touched, so a field that is missing or out of
// range drops the entity together with its prefix list. "Germany: 14: 28: EU: 51.00: -10.00: -1.0:
// DL:" passes and yields latitude 51, longitude 10, a time zone of -60 minutes and the prefix DL.
void CDxccDatabase::parseCtyEntity(const QString &stHeader, const QString &stPrefixListIn)
{
    // Header: name: CQ: ITU: continent: lat: lon (west positive): offset: prefix:
    QString stRest = stHeader;
    const QString stName = takeField(stRest);
    int iWaz = 0;
    int iItu = 0;
    double dLat = 0.0;
    double dLonWest = 0.0;
    double dOffset = 0.0;
    if (!leadingInt(takeField(stRest), iWaz) || iWaz < 1 || iWaz > 40)
        return;
    if (!leadingInt(takeField(stRest), iItu) || iItu < 1 || iItu > kMaxItuZone)
        return;
    const QString stContinent = takeField(stRest).toUpper();
    if (!leadingDouble(takeField(stRest), dLat) || dLat < -90.0 || dLat > 90.0)
        return;
    if (!leadingDouble(takeField(stRest), dLonWest) || dLonWest < -180.0 || dLonWest > 180.0)
        return;
    if (!leadingDouble(takeField(stRest), dOffset) || dOffset < -15.0 || dOffset > 15.0)
        return;
    QString stPrimary = stRest.trimmed();
    const int iColon = stPrimary.indexOf(QLatin1Char(':'));
    if (iColon > 0)
        stPrimary.truncate(iColon);
    if (stPrimary.isEmpty())
        return;

    // 5 is Oceania in kContinents. "OC" is not among the codes compared below, so it and any
    // unknown code keep this value.
    quint8 cContinent = 5;
    static const char *const kCodes[] = {"EU", "NA", "SA", "AS", "AF"};
    for (quint8 i = 0; i < 5; ++i) {
        if (stContinent == QLatin1String(kCodes[i]))
            cContinent = i;
    }
    // The file counts west as positive and the entries count east as positive, hence the change of
    // sign.
    const double dLong = -dLonWest;

    DxccLock lock(dxccMutex());
    DxccTables &t = dxccTables();

    // Pseudo prefixes ("VP8/h", "4U1ITU") name the entity; its real prefix is
    // the first item of its list, and the pseudo prefix becomes a key too.
    QString stPrefixList = stPrefixListIn;
    QString stValid;
    {
        const int i1 = stPrefixList.indexOf(QLatin1Char(','));
        const int i2 = i1 < 0 ? -1 : stPrefixList.indexOf(QLatin1Char(','), i1 + 1);
        // The text between the first two commas: ",VP8,VP8A," gives "VP8".
        const QString stFirst = i1 < 0 ? QString() : stPrefixList.mid(i1 + 1, i2 < 0 ? -1 : i2 - i1 - 1);
        if (stPrimary.contains(QLatin1Char('/'))) {
            stValid = stFirst;
            stPrefixList += stPrimary + QLatin1Char(',');
        }
        if (stPrimary.startsWith(QLatin1String("4U"))) {
            stValid = stFirst;
            stPrefixList += stPrimary + QLatin1Char(',');
        }
    }
    // The name by which entities are matched: "*AB=CD" becomes "AB". Without the cut and the
    // removed star, the same entity in another file could be taken for a new one.
    QString stP = stPrimary;
    const int iEq = stP.indexOf(QLatin1Char('='));
    if (iEq > 0)
        stP.truncate(iEq);
    if (stP.startsWith(QLatin1Char('*')))
        stP.remove(0, 1);

    QString stDomain;
    qint32 iEntity = -1;
    for (size_t i = 0; i < t.vEntities.size(); ++i) {
        if (t.vEntities[i].dxccEntityNamePart(true) == stP) {
            iEntity = qint32(i);
            break;
        }
    }
    // A known entity keeps its continent and its first name. A differing name is not lost; it goes
    // into the domain of the entries made below.
    if (iEntity >= 0) {
        DxccEntity &e = t.vEntities[size_t(iEntity)];
        if (e.m_stCountryName.isEmpty())
            e.m_stCountryName = stName;
        else if (e.m_stCountryName != stName)
            stDomain = stName;
    } else {
        DxccEntity e;
        e.m_stValidPrefix = stValid;
        e.m_stCountryName = stName;
        e.m_cContinent = cContinent;
        e.m_stOfficialPrefix = stP;
        t.vEntities.push_back(std::move(e));
        iEntity = qint32(t.vEntities.size() - 1);
    }
    // Taken only after the possible push_back, which can move the entities and leave an older
    // reference dangling.
    DxccEntity &entity = t.vEntities[size_t(iEntity)];
    // Minutes: 5.75 hours becomes 345 and -5.5 becomes -330.
    const qint32 iTimeZone = qint32(dOffset * 60.0); // truncates toward zero

    const bool bFirstFile = t.iCtyFileCounter == 0;
    QVector<qint32> &vOwnEntries = t.hEntriesOfEntity[iEntity];
    QStringList lItems = stPrefixList.split(QLatin1Char(','));
    // Skips the empty texts outside the outer commas. An empty item in between still makes or
    // reuses an entry, but adds no key.
    for (int iItem = 1; iItem + 1 < lItems.size(); ++iItem) {
        QString stItem = lItems[iItem];
        qint32 iExact = 0;
        // A leading "=" marks a full call: "=K1ABC" is stored as K1ABC with iExact 1.
        if (stItem.startsWith(QLatin1Char('='))) {
            stItem.remove(0, 1);
            iExact = 1;
        }
        // Each item starts again from the header's zones, so an override on one item does not
        // carry over to the next.
        quint8 cWaz = quint8(iWaz);
        quint8 cItu = quint8(iItu);
        takeZoneOverride(stItem, QLatin1Char('('), QLatin1Char(')'), 40, cWaz);
        takeZoneOverride(stItem, QLatin1Char('['), QLatin1Char(']'), kMaxItuZone, cItu);
        // Braces hold a position and offset of their own; the entry keeps the
        // header's values, so the part is only removed.
        const int iBrace = stItem.indexOf(QLatin1Char('{'));
        if (iBrace >= 0) {
            const int iEnd = stItem.indexOf(QLatin1Char('}'), iBrace + 1);
            if (iEnd >= 0)
                stItem.remove(iBrace, iEnd - iBrace + 1);
        }

        DxccPrefixEntry entry;
        entry.m_iDxccEntry = iEntity;
        entry.m_stDomain = stDomain;
        entry.m_cWaz = cWaz;
        entry.m_cItu = cItu;
        entry.m_cReserved = 0;
        entry.m_iTimeZone = iTimeZone;
        entry.m_Lat = dLat;
        entry.m_Long = dLong;

        // In the first file, items of one entity with equal zones, offset and position share an
        // entry. For "DL,DK,DL1(15)" under CQ zone 14, DL and DK point to one entry and DL1 gets
        // its own.
        if (bFirstFile) {
            qint32 iEntry = -1;
            for (qint32 iOwn : qAsConst(vOwnEntries)) {
                const DxccPrefixEntry &o = t.vPrefixEntries[iOwn];
                if (o.m_cWaz == cWaz && o.m_cItu == cItu && o.m_iTimeZone == iTimeZone && o.m_Lat == dLat
                    && o.m_Long == dLong) {
                    iEntry = iOwn;
                    break;
                }
            }
            if (iEntry < 0) {
                t.vPrefixEntries.append(entry);
                iEntry = t.vPrefixEntries.size() - 1;
                vOwnEntries.append(iEntry);
            }
            if (!stItem.isEmpty()) {
                const QString stFolded = stItem.toCaseFolded();
                // The first occurrence of a key wins across all entities, regardless of case or a
                // leading "=". This keeps keys unique in the index, so a search has a single
                // match.
                if (!t.setIndexedKeys.contains(stFolded)) {
                    t.setIndexedKeys.insert(stFolded);
                    t.vPrefixIndex.push_back(DxccPrefixKey {stItem, iEntry, iExact});
                }
            }
        } else {
            // Later files leave the prefix index untouched: each item becomes an exception of its
            // entity, in file order, and the list is created when first needed.
            if (!entity.m_pExceptions)
                entity.m_pExceptions = std::make_unique<QList<DxccPrefixEntry>>();
            entry.m_stPattern = stItem;
            entity.m_pExceptions->append(entry);
            // Items with "?" or "*" stay in the exception list only. A plain one is also mapped to
            // the entity's prefix, so K1ABC listed under KH6 adds the replacement K1ABC to KH6.
            if (!stItem.isEmpty() && !stItem.contains(QLatin1Char('?')) && !stItem.contains(QLatin1Char('*'))
                && !stP.isEmpty())
                t.hReplacements.insert(stItem, stP);
        }
    }
}

// Runs over all entities after each country file, not just the new ones; inserting the same code
// again overwrites its values, so repeating it does no harm. If two entities carry the same name,
// the later one wins.
void CDxccDatabase::buildCodeMaps()
{
    DxccLock lock(dxccMutex());
    DxccTables &t = dxccTables();
    for (size_t i = 0; i < t.vEntities.size(); ++i) {
        const DxccEntity &e = t.vEntities[i];
        const QString stName = e.m_stCountryName;
        if (stName.isEmpty())
            continue;
        // The match is exact, so an entity whose name is spelled differently from the code table
        // gets 0 and is left out of every map here.
        const qint32 iCode = dxccCodeOfName(stName);
        if (iCode == 0)
            continue;
        const QString stOfficial = e.GetOfficialPrefix();
        const auto it = t.hEntriesOfEntity.constFind(qint32(i));
        if (it != t.hEntriesOfEntity.constEnd()) {
            // All entries go in under the same code, so a look-up finds the last one: with entries
            // 4 and 9, the code leads to 9.
            for (qint32 iEntry : *it)
                t.hCodeToPrefixEntry.insert(iCode, iEntry);
        }
        t.hCodeToOfficialPrefix.insert(iCode, stOfficial);
        if (iCode > 0)
            t.hOfficialPrefixToCode.insert(stOfficial, iCode);
        t.hCodeToCountryName.insert(iCode, stName);
        t.hCodeToFlagPath.insert(iCode, flagPathOfName(stName));
        t.hCountryNameToCode.insert(stName, iCode);
    }
}

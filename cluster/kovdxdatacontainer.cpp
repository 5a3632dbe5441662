/*
 * Groups spot records by minute, merges repeated reports and answers list queries from indexes
 * that are already filtered. A report enters through addDxData, which looks through the buckets
 * for the same call at a near frequency, then updates entries, drops the report or appends a new
 * record. indexSpot and unindexSpot keep the bucket indexes and m_mapIdPlace in step with the
 * vectors, so a record must be unindexed before its call, id or frequency changes and indexed
 * again afterwards. Positions in a vector hold until compactIfSparse renumbers them. Ageing drops
 * whole buckets from the oldest end, while enforceCap empties single records by lowest id.
 */
#include "cluster/kovdxdatacontainer.h"

#include <QLoggingCategory>
#include <QSet>
#include <QTimerEvent>

#include <cmath>
#include <new>

Q_LOGGING_CATEGORY(lcSpots, "kova.cluster.spots")

namespace {
constexpr int kBucketReserve = 50000;
constexpr int kResultReserve = 1000;
// The limit itself is excluded: reports of one call at 14025 and 14074 kHz are near enough to
// merge, 14025 and 15025 kHz are not.
constexpr double kMergeDistanceKHz = 1000.0;
constexpr int kLogBarVotes = 100;
constexpr int kAgeingIntervalMs = 60000;

// Not owned: setInstance stores the bare pointer, and the container's destructor clears it if it
// still points there.
CKovDxDataContainer *g_pDxDataContainer = nullptr;

const QString &allModesText()
{
    static const QString st = QStringLiteral("All modes");
    return st;
}
const QString &otherModeText()
{
    static const QString st = QStringLiteral("OTHER");
    return st;
}

// Removes just the pair of key and position, so other records under the same call or frequency
// stay indexed.
template <typename K> void removePair(QMultiMap<K, int> &map, const K &key, int d)
{
    map.remove(key, d);
}
} // namespace

// ---------------------------------------------------------------- filter

SDxSpotFilter::SDxSpotFilter()
    : m_lstKnownModes({QStringLiteral("CW"), QStringLiteral("RTTY"), QStringLiteral("FT8"), QStringLiteral("FT4"),
                       QStringLiteral("SSB")})
{
}

SDxSpotFilter &SDxSpotFilter::operator=(const SDxSpotFilter &o)
{
    // The fields are listed by hand, so a new filter field takes no effect through setFilter until
    // it is added here.
    m_lstBands = o.m_lstBands;
    m_lstModes = o.m_lstModes;
    m_lstItuDx = o.m_lstItuDx;
    m_lstItuDe = o.m_lstItuDe;
    m_lstCqDx = o.m_lstCqDx;
    m_lstCqDe = o.m_lstCqDe;
    m_lstDxccDx = o.m_lstDxccDx;
    m_lstDxccDe = o.m_lstDxccDe;
    m_lstContinentDx = o.m_lstContinentDx;
    m_lstContinentDe = o.m_lstContinentDe;
    m_iCountSpotters = o.m_iCountSpotters;
    m_bHideUndefBands = o.m_bHideUndefBands;
    return *this;
}

bool SDxSpotFilter::isOtherMode(const QString &stMode) const
{
    return stMode.isEmpty() || !m_lstKnownModes.contains(stMode);
}

bool SDxSpotFilter::passes(const CKovDxData &s) const
{
    // The two thresholds count different things. With m_iCountSpotters at 3, an RBN spot needs
    // three entries in its spotter list, while a grabbed call needs a report count of 3 on its
    // last entry.
    if (s.m_dxQSOSource == DxSourceRbn && s.spotterCount() < m_iCountSpotters)
        return false;
    if (s.m_dxQSOSource == DxSourceGrabbed
        && (s.m_listSpotters.isEmpty() || s.m_listSpotters.last().m_iCount < m_iCountSpotters))
        return false;

    if (!m_lstBands.isEmpty()) {
        if (s.m_stBand.isEmpty()) {
            if (m_bHideUndefBands)
                return false;
        } else if (!m_lstBands.contains(s.m_stBand)) {
            return false;
        }
    }

    // A known mode must be selected by name, and an empty or unlisted one needs "OTHER". With "CW"
    // and "OTHER" selected, CW and PSK31 pass but FT8 does not.
    if (!m_lstModes.isEmpty() && !m_lstModes.contains(allModesText())) {
        if (!s.m_stMode.isEmpty() && m_lstKnownModes.contains(s.m_stMode)) {
            if (!m_lstModes.contains(s.m_stMode))
                return false;
        } else if (!m_lstModes.contains(otherModeText())) {
            return false;
        }
    }

    // An unknown zone, country or continent of the DX station does not exclude the spot; a list
    // rejects only values that are known and absent from it.
    if (!m_lstCqDx.isEmpty() && s.m_iCqZone > 0 && !m_lstCqDx.contains(s.m_iCqZone))
        return false;
    if (!m_lstItuDx.isEmpty() && s.m_iItuZone > 0 && !m_lstItuDx.contains(s.m_iItuZone))
        return false;
    if (!m_lstDxccDx.isEmpty() && !s.m_stDxcc.isEmpty() && !m_lstDxccDx.contains(s.m_stDxcc))
        return false;
    if (!m_lstContinentDx.isEmpty() && !s.m_stContinent.isEmpty() && !m_lstContinentDx.contains(s.m_stContinent))
        return false;

    // One spotter has to satisfy all four lists by itself. If one spotter fits the CQ zone list
    // and another the continent list, but neither fits both, the spot is rejected. Unknown spotter
    // values count as fitting.
    for (const CDxSpotterData &sp : s.m_listSpotters) {
        if (!m_lstCqDe.isEmpty() && sp.m_iCqZone >= 1 && !m_lstCqDe.contains(sp.m_iCqZone))
            continue;
        if (!m_lstItuDe.isEmpty() && sp.m_iItuZone > 0 && !m_lstItuDe.contains(sp.m_iItuZone))
            continue;
        if (!m_lstDxccDe.isEmpty() && !sp.m_stDxcc.isEmpty() && !m_lstDxccDe.contains(sp.m_stDxcc))
            continue;
        if (!m_lstContinentDe.isEmpty() && !sp.m_stContinent.isEmpty() && !m_lstContinentDe.contains(sp.m_stContinent))
            continue;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- bucket

CDxSpotBucket::CDxSpotBucket()
{
    // Appends up to this size do not reallocate the vector, until a compaction swaps in one sized
    // to the indexed entries.
    m_vSpots.reserve(kBucketReserve);
}

// ---------------------------------------------------------------- store

CKovDxDataContainer::CKovDxDataContainer(QObject *parent) : QObject(parent)
{
    m_iTimerId = startTimer(kAgeingIntervalMs, Qt::CoarseTimer);
}

CKovDxDataContainer::~CKovDxDataContainer()
{
    // The buckets are held by raw pointer, so they must be deleted here; a value below 1 clears
    // them regardless of age.
    removeOld(-1);
    if (g_pDxDataContainer == this)
        g_pDxDataContainer = nullptr;
}

CKovDxDataContainer *CKovDxDataContainer::instance()
{
    return g_pDxDataContainer;
}

void CKovDxDataContainer::setInstance(CKovDxDataContainer *pContainer)
{
    g_pDxDataContainer = pContainer;
}

int CKovDxDataContainer::minuteOf(const QDateTime &dt)
{
    // Integer division drops the seconds: 119,999 ms gives minute 1 and 120,000 ms gives minute 2.
    return static_cast<int>(dt.toMSecsSinceEpoch() / 60000);
}

void CKovDxDataContainer::timerEvent(QTimerEvent *pEvent)
{
    // A changed expiration takes effect at the next tick, and one below 1 empties the store then.
    if (pEvent->timerId() == m_iTimerId)
        removeOld(m_iExpiration);
    else
        QObject::timerEvent(pEvent);
}

void CKovDxDataContainer::indexSpot(int iMinute, CDxSpotBucket *b, int d)
{
    // Call, id and frequency become index keys here, so they must already have their final values.
    // The filter is also judged at this moment; a later change to the record does not move it in
    // or out of the filtered view.
    const CKovDxData &s = b->m_vSpots.at(d);
    b->m_mapByCall.insert(s.m_stCall, d);
    b->m_mapById.insert(s.m_IDdata, d);
    m_mapIdPlace.insert(s.m_IDdata, qMakePair(iMinute, d));
    if (m_filter.passes(s)) {
        b->m_mapFilteredById.insert(s.m_IDdata, d);
        b->m_mapFilteredByFq.insert(s.m_iFq, d);
    }
}

void CKovDxDataContainer::unindexSpot(CDxSpotBucket *b, int d)
{
    // The pairs are found through the record's present values. If the id or frequency had been
    // changed beforehand, the old pairs would remain and point at a record that no longer matches.
    const CKovDxData &s = b->m_vSpots.at(d);
    removePair(b->m_mapByCall, s.m_stCall, d);
    removePair(b->m_mapById, s.m_IDdata, d);
    removePair(b->m_mapFilteredById, s.m_IDdata, d);
    removePair(b->m_mapFilteredByFq, s.m_iFq, d);
    const auto it = m_mapIdPlace.find(s.m_IDdata);
    if (it != m_mapIdPlace.end() && it->second == d)
        m_mapIdPlace.erase(it);
}

void CKovDxDataContainer::retireSpot(CDxSpotBucket *b, int d)
{
    // Must come before the record is emptied, because the keys to remove are read from it.
    unindexSpot(b, d);
    // The record's place stays (the indexes of the others point behind
    // it); its text, spotters and maps go now.
    b->m_vSpots[d] = CKovDxData();
    ++b->m_nEmptied;
}

void CKovDxDataContainer::compactIfSparse(int iMinute, CDxSpotBucket *b)
{
    constexpr int kMinEmptied = 64;
    // Both conditions must hold: 64 emptied against 63 indexed records leads to a rewrite, 64
    // against 64 does not. The minimum spares small buckets from frequent copying.
    if (b->m_nEmptied < kMinEmptied || b->m_nEmptied <= b->m_mapById.size())
        return;
    QVector<CKovDxData> kept;
    kept.reserve(b->m_mapById.size());
    for (const CKovDxData &s : qAsConst(b->m_vSpots)) {
        if (s.m_IDdata >= 0)
            kept.append(s);
    }
    b->m_vSpots.swap(kept);
    // Removing records shifts the positions behind them, so the old indexes are useless as a
    // whole. indexSpot rebuilds them and overwrites the places in m_mapIdPlace under the same ids.
    b->m_mapByCall.clear();
    b->m_mapById.clear();
    b->m_mapFilteredById.clear();
    b->m_mapFilteredByFq.clear();
    b->m_nEmptied = 0;
    for (int d = 0; d < b->m_vSpots.size(); ++d)
        indexSpot(iMinute, b, d);
}

void CKovDxDataContainer::dropBucket(QMap<int, CDxSpotBucket *>::iterator it)
{
    // The ids are read from the bucket before it is deleted. Entries that moved elsewhere have
    // already left m_mapById, so their new places are untouched. The caller's iterator is invalid
    // afterwards.
    for (auto itId = it.value()->m_mapById.constBegin(); itId != it.value()->m_mapById.constEnd(); ++itId)
        m_mapIdPlace.remove(itId.key());
    delete it.value();
    m_mapBuckets.erase(it);
}

void CKovDxDataContainer::enforceCap()
{
    while (m_mapIdPlace.size() > m_iMaxSpots) {
        // Copied by value, since retireSpot erases the map node that holds the pair.
        const QPair<int, int> place = m_mapIdPlace.constBegin().value();
        const auto itB = m_mapBuckets.find(place.first);
        if (itB == m_mapBuckets.end()) {
            m_mapIdPlace.erase(m_mapIdPlace.begin()); // cannot happen: every place has its bucket
            continue;
        }
        retireSpot(itB.value(), place.second);
        if (itB.value()->m_mapById.isEmpty())
            dropBucket(itB);
        else
            compactIfSparse(place.first, itB.value());
    }
}

bool CKovDxDataContainer::isListed(int iId) const
{
    const auto it = m_mapIdPlace.constFind(iId);
    if (it == m_mapIdPlace.constEnd())
        return false;
    const CDxSpotBucket *pB = m_mapBuckets.value(it->first, nullptr);
    return pB && pB->m_mapFilteredById.contains(iId);
}

void CKovDxDataContainer::mergeInto(CKovDxData &o, const CKovDxData &s)
{
    // The stored entry keeps its own source, call and band. Of the report's spotters only the last
    // is taken over.
    o.m_stMode = s.m_stMode;
    o.m_timeUTC = s.m_timeUTC;
    o.m_dxQSOState = s.m_dxQSOState;
    o.m_timeReceived = s.m_timeReceived;
    if (!s.m_listSpotters.isEmpty())
        o.addSpotter(s.m_listSpotters.last());

    // An entry without votes first gets one for the frequency where it stands, so that a single
    // differing report cannot move it.
    if (o.m_mapFqVotes.isEmpty())
        o.m_mapFqVotes.insert(o.m_iFq, 1);
    if (s.m_dxQSOSource == DxSourceLogBar) {
        // Earlier votes are wiped. Afterwards a higher frequency needs 101 votes to take over and
        // a lower one 100, because a tie goes to the lower.
        o.m_mapFqVotes.clear();
        o.m_mapFqVotes.insert(s.m_iFq, kLogBarVotes);
    } else {
        o.m_mapFqVotes[s.m_iFq] += 1;
    }

    // A frequency must outvote every lower one seen so far, and the spot
    // only moves within the merge distance of where it stands.
    int iBest = 1;
    // Keys are visited in ascending order. With 14020:1 and 14021:1 nothing exceeds the starting
    // value of 1 and the spot stays put; a second vote for 14021 moves it there. At 14020:2 and
    // 14021:2 the lower frequency wins, as the higher one no longer exceeds iBest.
    for (auto it = o.m_mapFqVotes.constBegin(); it != o.m_mapFqVotes.constEnd(); ++it) {
        if (it.value() > iBest) {
            iBest = it.value();
            if (std::fabs(o.m_iFq - it.key()) < kMergeDistanceKHz)
                o.m_iFq = it.key();
        }
    }
}

int CKovDxDataContainer::addDxData(const CKovDxData *pSpot)
{
    // A frequency that is no number would break the frequency index's order.
    if (!pSpot || !std::isfinite(pSpot->m_iFq))
        return -1;
    const CKovDxData &s = *pSpot;
    // Taken before the outcome is known, so a report dropped as a duplicate leaves a gap in the
    // ids.
    const int iId = ++m_iIdCounter;
    // The bucket follows the report's own time, not its arrival. An updated entry moves to this
    // minute even if it is the older one, which matches the m_timeUTC that mergeInto copies.
    const int m = minuteOf(s.m_timeUTC);

    QMutexLocker lock(&m_mutex);
    CDxSpotBucket *pB = m_mapBuckets.value(m, nullptr);
    if (!pB) {
        pB = new (std::nothrow) CDxSpotBucket;
        if (!pB)
            return -1;
        m_mapBuckets.insert(m, pB);
    }

    bool bMatched = false;
    int iResult = -1;
    // Indexes of entries that this add moved into B: they are not met again.
    QSet<int> setMovedIntoB;
    // Minutes whose entries moved into B: their emptied records may call
    // for a compaction once the scan is over.
    QSet<int> setMovedFrom;
    for (auto itR = m_mapBuckets.begin(); itR != m_mapBuckets.end(); ++itR) {
        CDxSpotBucket *pR = itR.value();
        // values() returns a separate list, so the index can change while the positions are
        // walked.
        const QList<int> lstD = pR->m_mapByCall.values(s.m_stCall); // newest first
        for (int d : lstD) {
            if (d < 0 || d >= pR->m_vSpots.size() || pR->m_vSpots.at(d).m_IDdata < 0)
                continue;
            // B's list is read when the scan reaches B, so it includes entries moved there from
            // earlier minutes. Without this check the same report would be merged into them twice.
            if (pR == pB && setMovedIntoB.contains(d))
                continue;
            const CKovDxData &o = pR->m_vSpots.at(d);
            if (std::fabs(s.m_iFq - o.m_iFq) >= kMergeDistanceKHz)
                continue;
            // RBN reports merge with RBN entries and grabbed calls with grabbed ones, while a log
            // bar report updates a near entry of any source. The scan does not stop at a match, so
            // one log bar report can update several entries.
            const bool bUpdate = (o.m_dxQSOSource == DxSourceRbn && s.m_dxQSOSource == DxSourceRbn)
                                 || (o.m_dxQSOSource == DxSourceGrabbed && s.m_dxQSOSource == DxSourceGrabbed)
                                 || s.m_dxQSOSource == DxSourceLogBar;
            if (bUpdate) {
                int dB = d;
                if (pR != pB) {
                    pB->m_vSpots.append(pR->m_vSpots.at(d));
                    retireSpot(pR, d);
                    dB = pB->m_vSpots.size() - 1;
                    setMovedIntoB.insert(dB);
                    setMovedFrom.insert(itR.key());
                } else {
                    // Has to precede mergeInto, which may change the frequency under which the
                    // entry is indexed.
                    unindexSpot(pB, dB);
                }
                // The reference is taken after the append above, which may have reallocated the
                // vector.
                CKovDxData &stored = pB->m_vSpots[dB];
                mergeInto(stored, s);
                stored.m_IDdata = m_iIdCounter;
                indexSpot(m, pB, dB);
                iResult = stored.m_IDdata;
                bMatched = true;
            } else if (o.m_dxQSOSource == s.m_dxQSOSource && !o.m_listSpotters.isEmpty() && !s.m_listSpotters.isEmpty()
                       && o.m_listSpotters.first().m_stCallSpotter == s.m_listSpotters.first().m_stCallSpotter) {
                // The same station reported the same spot again.
                bMatched = true;
            }
        }
    }

    // This also covers a cluster spot of a known call from a different first spotter: it becomes
    // an entry of its own.
    if (!bMatched) {
        pB->m_vSpots.append(s);
        const int d = pB->m_vSpots.size() - 1;
        pB->m_vSpots[d].m_IDdata = iId;
        indexSpot(m, pB, d);
        iResult = iId;
    }
    // Put off until now because dropping a bucket during the scan would invalidate its iterator,
    // and compacting would renumber positions still waiting in lstD.
    for (int iMinute : qAsConst(setMovedFrom)) {
        const auto itR = m_mapBuckets.find(iMinute);
        if (itR == m_mapBuckets.end())
            continue;
        if (itR.value()->m_mapById.isEmpty())
            dropBucket(itR);
        else
            compactIfSparse(iMinute, itR.value());
    }
    // The cap is at least 1 and the newest id is the highest, so the entry just added or updated
    // survives.
    enforceCap();
    return iResult;
}

CKovDxData CKovDxDataContainer::getDxData(int iId) const
{
    // An update gives the entry a new id, so an id remembered from before it yields a default
    // record.
    const auto it = m_mapIdPlace.constFind(iId);
    if (it == m_mapIdPlace.constEnd())
        return CKovDxData();
    const CDxSpotBucket *pB = m_mapBuckets.value(it->first, nullptr);
    if (!pB || it->second < 0 || it->second >= pB->m_vSpots.size())
        return CKovDxData();
    return pB->m_vSpots.at(it->second);
}

QMap<int, CDxSpotBucket *>::const_iterator CKovDxDataContainer::firstBucket(int iMaxAge) const
{
    if (iMaxAge < 1)
        return m_mapBuckets.constBegin();
    // The limit minute is included whole: at 10:15:30 an age of 900 seconds starts at minute
    // 10:00, so a spot of 10:00:00 is still returned although it is 930 seconds old.
    const int iLimit = minuteOf(QDateTime::currentDateTimeUtc().addSecs(-iMaxAge));
    return m_mapBuckets.lowerBound(iLimit);
}

QList<CKovDxData> CKovDxDataContainer::getDxDataList(int iMaxCount, int iFirstId, int iMaxAge, bool bClusterOnly) const
{
    const auto skipped = [bClusterOnly](const CKovDxData &s) {
        return bClusterOnly
               && (s.m_dxQSOSource == DxSourceLogBar || s.m_dxQSOSource == DxSourceSavedQso
                   || s.m_dxQSOSource == DxSourceGrabbed);
    };
    const auto itFirstBucket = firstBucket(iMaxAge);
    QList<CKovDxData> lst;
    if (iMaxCount > 0) {
        // The last iMaxCount in list order, gathered from the newest end so
        // that only they are copied.
        QVector<const CKovDxData *> newest;
        // Walks minutes and ids backwards; skipped sources do not use up the count. With ids 4 and
        // 9 in one minute, 7 in the next and iMaxCount 2, it gathers 7 then 9, and the reversed
        // copy returns 9, 7. The pointers hold because nothing writes to the vectors in between.
        for (auto itB = m_mapBuckets.constEnd(); itB != itFirstBucket && newest.size() < iMaxCount;) {
            --itB;
            const CDxSpotBucket *pB = itB.value();
            const auto itStop =
                iFirstId < 1 ? pB->m_mapFilteredById.constBegin() : pB->m_mapFilteredById.lowerBound(iFirstId);
            for (auto it = pB->m_mapFilteredById.constEnd(); it != itStop && newest.size() < iMaxCount;) {
                --it;
                if (it.value() < 0 || it.value() >= pB->m_vSpots.size() || skipped(pB->m_vSpots.at(it.value())))
                    continue;
                newest.append(&pB->m_vSpots.at(it.value()));
            }
        }
        lst.reserve(newest.size());
        for (int i = newest.size() - 1; i >= 0; --i)
            lst.append(*newest.at(i));
        return lst;
    }
    lst.reserve(kResultReserve);
    for (auto itB = itFirstBucket; itB != m_mapBuckets.constEnd(); ++itB) {
        const CDxSpotBucket *pB = itB.value();
        auto it = iFirstId < 1 ? pB->m_mapFilteredById.constBegin() : pB->m_mapFilteredById.lowerBound(iFirstId);
        for (; it != pB->m_mapFilteredById.constEnd(); ++it) {
            if (it.value() < 0 || it.value() >= pB->m_vSpots.size() || skipped(pB->m_vSpots.at(it.value())))
                continue;
            lst.append(pB->m_vSpots.at(it.value()));
        }
    }
    return lst;
}

QList<CKovDxData> CKovDxDataContainer::getDxDataByFq(double dLow, double dHigh, int iMaxCount, int iMaxAge,
                                                     bool bOnePerCall) const
{
    QList<CKovDxData> lst;
    lst.reserve(kResultReserve);
    QMap<QString, int> mapByCall; // call -> position in lst
    for (auto itB = firstBucket(iMaxAge); itB != m_mapBuckets.constEnd(); ++itB) {
        const CDxSpotBucket *pB = itB.value();
        for (auto it = pB->m_mapFilteredByFq.lowerBound(dLow);
             it != pB->m_mapFilteredByFq.constEnd() && it.key() <= dHigh; ++it) {
            if (it.value() < 0 || it.value() >= pB->m_vSpots.size())
                continue;
            const CKovDxData &s = pB->m_vSpots.at(it.value());
            if (!bOnePerCall) {
                lst.append(s);
                continue;
            }
            const auto itC = mapByCall.constFind(s.m_stCall);
            if (itC == mapByCall.constEnd()) {
                lst.append(s);
                mapByCall.insert(s.m_stCall, lst.size() - 1);
                continue;
            }
            // A later log bar, telnet or web spot replaces the one kept for its call, unless that
            // one came from the log bar. So telnet replaces RBN, but RBN never replaces telnet.
            // The replacement takes over the old position in the list.
            const bool bReplaces = s.m_dxQSOSource == DxSourceLogBar || s.m_dxQSOSource == DxSourceTelnet
                                   || s.m_dxQSOSource == DxSourceWeb;
            if (bReplaces && lst.at(itC.value()).m_dxQSOSource != DxSourceLogBar)
                lst[itC.value()] = s;
        }
    }
    // Cuts from the front, keeping the latest minutes. It runs after calls are reduced to one
    // entry, so the limit then counts calls.
    if (iMaxCount > 0 && lst.size() > iMaxCount)
        lst.erase(lst.begin(), lst.begin() + (lst.size() - iMaxCount));
    return lst;
}

void CKovDxDataContainer::setFilter(SDxSpotFilter filter)
{
    m_filter = filter; // leaves m_lstKnownModes as it is
    ++m_iFilterSerial;
    QMutexLocker lock(&m_mutex);
    for (CDxSpotBucket *pB : qAsConst(m_mapBuckets)) {
        pB->m_mapFilteredById.clear();
        pB->m_mapFilteredByFq.clear();
        // Rebuilt from m_mapById rather than the vector, which leaves out emptied records.
        // m_mapIdPlace needs no change, as it holds entries whether filtered or not.
        for (auto it = pB->m_mapById.constBegin(); it != pB->m_mapById.constEnd(); ++it) {
            if (it.value() < 0 || it.value() >= pB->m_vSpots.size())
                continue;
            const CKovDxData &s = pB->m_vSpots.at(it.value());
            if (m_filter.passes(s)) {
                pB->m_mapFilteredById.insert(s.m_IDdata, it.value());
                pB->m_mapFilteredByFq.insert(s.m_iFq, it.value());
            }
        }
    }
}

void CKovDxDataContainer::removeOld(int iSeconds)
{
    QMutexLocker lock(&m_mutex);
    if (iSeconds < 1) {
        qDeleteAll(m_mapBuckets);
        m_mapBuckets.clear();
        m_mapIdPlace.clear();
        return;
    }
    // Works in whole minutes: at 10:15:30 with 900 seconds the limit is minute 10:00, and that
    // bucket goes too, including a spot of 10:00:59. Keys ascend, so the loop can stop at the
    // first younger bucket.
    const int iLimit = minuteOf(QDateTime::currentDateTimeUtc().addSecs(-iSeconds));
    while (!m_mapBuckets.isEmpty() && m_mapBuckets.firstKey() <= iLimit)
        dropBucket(m_mapBuckets.begin());
    qCDebug(lcSpots) << "spot store keeps" << m_mapBuckets.size() << "minutes";
}

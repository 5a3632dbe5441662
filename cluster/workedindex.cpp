/*
 * Keeps in memory how many logged QSOs stand behind a call, a call with band and mode, and a
 * country, and derives a spot's state from these counts. Functions that use the worked counts
 * first call finishPendingLoad, which merges a load still running elsewhere. The contest lists are
 * separate: they are filled by their own calls, wait for no load, and are read by contestState.
 */
#include "cluster/workedindex.h"

#include "country/dxccinfo.h"
#include "country/resolver.h"
#include "logbook/qsodata.h"

#include <utility>

CWorkedIndex &CWorkedIndex::instance()
{
    static CWorkedIndex s_index;
    return s_index;
}

CWorkedIndex::CWorkedIndex()
{
    CWorkedLog::setCurrent(this);
}

CWorkedIndex::~CWorkedIndex()
{
    // Another log may have been made current since; that one must stay.
    if (CWorkedLog::current() == this)
        CWorkedLog::setCurrent(nullptr);
}

namespace {

template <typename K> void count(QMap<K, int> &map, const K &key)
{
    // operator[] enters an absent key with 0, so the first QSO gives 1.
    map[key] += 1;
}

template <typename K> void uncount(QMap<K, int> &map, const K &key)
{
    auto it = map.find(key);
    if (it == map.end())
        return;
    // A key is erased at its last QSO rather than left at 0, because qsoState asks contains() and
    // the sizes count keys.
    if (it.value() < 2)
        map.erase(it);
    else
        --it.value();
}

template <typename K> void mergeCounts(QMap<K, int> &map, QMap<K, int> &&other)
{
    if (map.isEmpty()) {
        // With nothing counted yet the other map is taken over whole, which spares the start-up
        // load a key-by-key copy. Otherwise counts add up: {A:2} and {A:1, B:1} give {A:3, B:1}.
        map = std::move(other);
        return;
    }
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        map[it.key()] += it.value();
}

QString callBandModeKey(const QString &stCall, const QString &stBand, const QString &stMode)
{
    return stCall + stBand + QsoData::normalizeModeName(stMode);
}

} // namespace

void SWorkedCounts::add(const QsoData &q)
{
    add(q.stCall, q.stBand, q.stMode, static_cast<int>(q.uiDxPfx));
}

void SWorkedCounts::add(const QString &stCall, const QString &stBand, const QString &stMode, int iDxPfx)
{
    count(calls, stCall);
    count(callBandMode, callBandModeKey(stCall, stBand, stMode));
    count(countries, iDxPfx);
}

void SWorkedCounts::remove(const QsoData &q)
{
    // Mirrors add key for key. The QSO must carry the call, band, mode and prefix it was added
    // with, or other keys are lowered and the old ones stay.
    uncount(calls, q.stCall);
    uncount(callBandMode, callBandModeKey(q.stCall, q.stBand, q.stMode));
    uncount(countries, static_cast<int>(q.uiDxPfx));
}

void SWorkedCounts::merge(SWorkedCounts &&other)
{
    mergeCounts(calls, std::move(other.calls));
    mergeCounts(callBandMode, std::move(other.callBandMode));
    mergeCounts(countries, std::move(other.countries));
}

void CWorkedIndex::setPendingLoad(std::function<SWorkedCounts()> fnWait)
{
    // An earlier load is taken in first; replacing its function would lose its counts.
    finishPendingLoad();
    m_fnPendingLoad = std::move(fnWait);
}

void CWorkedIndex::finishPendingLoad() const
{
    if (!m_fnPendingLoad)
        return;
    // Taken out before the wait, so that the load is added exactly once.
    const std::function<SWorkedCounts()> fnWait = std::move(m_fnPendingLoad);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly;
    // hasPendingLoad relies on that.
    m_fnPendingLoad = nullptr;
    m_worked.merge(fnWait());
}

void CWorkedIndex::addQso(const QsoData &q)
{
    finishPendingLoad();
    m_worked.add(q);
}

void CWorkedIndex::removeQso(const QsoData &q)
{
    finishPendingLoad();
    m_worked.remove(q);
}

void CWorkedIndex::addCounts(SWorkedCounts counts)
{
    finishPendingLoad();
    m_worked.merge(std::move(counts));
}

int CWorkedIndex::callCount() const
{
    finishPendingLoad();
    // Counts different calls, not QSOs: a call logged three times adds 1.
    return m_worked.calls.size();
}

int CWorkedIndex::callBandModeCount() const
{
    finishPendingLoad();
    return m_worked.callBandMode.size();
}

int CWorkedIndex::countryCount() const
{
    finishPendingLoad();
    return m_worked.countries.size();
}

DxQSOStates CWorkedIndex::qsoState(const QString &stCall, const QString &stMode, const QString &stBand,
                                   int iCountry) const
{
    finishPendingLoad();
    // The narrowest match is tested first. A call logged on one band and asked for on another
    // fails here, is found in calls and gives DxNewQso; an unlogged call from a logged country
    // gives the same through the third test.
    if (m_worked.callBandMode.contains(callBandModeKey(stCall, stBand, stMode)))
        return DxQsoBefore;
    if (m_worked.calls.contains(stCall))
        return DxNewQso;
    if (m_worked.countries.contains(iCountry))
        return DxNewQso;
    // Numbers of 0 and below are no country that could be new.
    if (iCountry > 0)
        return DxNewDxcc;
    return DxStateUnknown;
}

void CWorkedIndex::setContestBandsModes(const QStringList &lstBands, const QStringList &lstModes)
{
    m_setContestBandsModes.clear();
    for (QString stMode : lstModes) {
        stMode.remove(QLatin1Char('\''));
        if (stMode.isEmpty())
            continue;
        for (QString stBand : lstBands) {
            stBand.remove(QLatin1Char('\''));
            if (stBand.isEmpty())
                continue;
            // contestState looks up the normalised mode, so a mode passed here in another spelling
            // matches no spot. "'20M'" and "'CW'" are entered as "20M#CW".
            m_setContestBandsModes.insert(stBand + QLatin1Char('#') + stMode);
        }
    }
}

void CWorkedIndex::clearContestLists(const QString &, const QString &)
{
    // The allowed bands and modes stay; setContestBandsModes replaces those.
    m_mapContestFirst.clear();
    m_mapContestSecond.clear();
}

void CWorkedIndex::addContestQso(const QsoData &, const QString &stFirstKey, const QString &stSecondKey)
{
    count(m_mapContestFirst, stFirstKey);
    count(m_mapContestSecond, stSecondKey);
}

void CWorkedIndex::removeContestQso(const QsoData &, const QString &stFirstKey, const QString &stSecondKey)
{
    uncount(m_mapContestFirst, stFirstKey);
    uncount(m_mapContestSecond, stSecondKey);
}

DxQSOStates CWorkedIndex::contestState(const QString &stKey, const QString &stMode, const QString &stBand) const
{
    // Tested before the keys: outside the allowed bands and modes even a worked key answers
    // DxOutOfContest.
    if (!m_setContestBandsModes.contains(stBand + QLatin1Char('#') + QsoData::normalizeModeName(stMode)))
        return DxOutOfContest;
    if (m_mapContestFirst.value(stKey, 0) > 0)
        return DxQsoBefore;
    if (m_mapContestSecond.value(stKey, 0) > 0)
        return DxNewQso;
    return DxNewMult;
}

void CWorkedIndex::clear()
{
    // A running load is waited for and then thrown away with the rest; left pending, it would
    // refill the index after the clear.
    finishPendingLoad();
    m_worked = SWorkedCounts();
    m_setContestBandsModes.clear();
    m_mapContestFirst.clear();
    m_mapContestSecond.clear();
}

QMap<uint, int> CWorkedIndex::qsoStates(const QList<QsoData> &list) const
{
    QMap<uint, int> states;
    for (const QsoData &qso : list) {
        DxccInfoData info;
        const qint32 iPrefix = lookupDxccInfo(qso.stCall, info);
        // The -1 for an unresolved call is set here, without asking qsoState, so even a logged
        // call gets it.
        states.insert(qso.uiRecId, iPrefix >= 0 ? int(qsoState(qso.stCall, qso.stMode, qso.stBand, iPrefix)) : -1);
    }
    return states;
}

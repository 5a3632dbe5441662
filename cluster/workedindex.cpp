#include "cluster/workedindex.h"

#include "country/dxccinfo.h"
#include "country/resolver.h"
#include "logbook/qsodata.h"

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
    if (CWorkedLog::current() == this)
        CWorkedLog::setCurrent(nullptr);
}

template <typename K> void CWorkedIndex::count(QMap<K, int> &map, const K &key)
{
    map[key] += 1;
}

template <typename K> void CWorkedIndex::uncount(QMap<K, int> &map, const K &key)
{
    auto it = map.find(key);
    if (it == map.end())
        return;
    if (it.value() < 2)
        map.erase(it);
    else
        --it.value();
}

QString CWorkedIndex::callBandModeKey(const QString &stCall, const QString &stBand, const QString &stMode)
{
    return stCall + stBand + QsoData::normalizeModeName(stMode);
}

void CWorkedIndex::addQso(const QsoData &q)
{
    count(m_mapCalls, q.stCall);
    count(m_mapCallBandMode, callBandModeKey(q.stCall, q.stBand, q.stMode));
    count(m_mapCountries, static_cast<int>(q.uiDxPfx));
}

void CWorkedIndex::removeQso(const QsoData &q)
{
    uncount(m_mapCalls, q.stCall);
    uncount(m_mapCallBandMode, callBandModeKey(q.stCall, q.stBand, q.stMode));
    uncount(m_mapCountries, static_cast<int>(q.uiDxPfx));
}

DxQSOStates CWorkedIndex::qsoState(const QString &stCall, const QString &stMode, const QString &stBand,
                                   int iCountry) const
{
    if (m_mapCallBandMode.contains(callBandModeKey(stCall, stBand, stMode)))
        return DxQsoBefore;
    if (m_mapCalls.contains(stCall))
        return DxNewQso;
    if (m_mapCountries.contains(iCountry))
        return DxNewQso;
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
            m_setContestBandsModes.insert(stBand + QLatin1Char('#') + stMode);
        }
    }
}

void CWorkedIndex::clearContestLists(const QString &, const QString &)
{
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
    m_mapCalls.clear();
    m_mapCallBandMode.clear();
    m_mapCountries.clear();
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
        states.insert(qso.uiRecId, iPrefix >= 0 ? int(qsoState(qso.stCall, qso.stMode, qso.stBand, iPrefix)) : -1);
    }
    return states;
}

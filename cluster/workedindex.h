#pragma once

#include "cluster/kovdxdata.h"
#include "logbook/workedlog.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QsoData;

// The worked-before counts of a logbook: calls, call + band + normalised
// mode, and country numbers, each with how many QSOs stand behind it.
// A plain value: a worker thread may build one and hand it over whole.
struct SWorkedCounts
{
    QMap<QString, int> calls;
    QMap<QString, int> callBandMode;
    QMap<int, int> countries;

    void add(const QsoData &qso);
    void add(const QString &stCall, const QString &stBand, const QString &stMode, int iDxPfx);
    void remove(const QsoData &qso);
    // Adds every count of other to these.
    void merge(SWorkedCounts &&other);
    bool isEmpty() const { return calls.isEmpty() && callBandMode.isEmpty() && countries.isEmpty(); }
};

// Answers without a database query whether a call is worth working: worked
// on this band and mode, station or country worked at all, and, while a
// contest runs, dupe / new QSO / new multiplier / outside the rules.
//
// Every map counts: adding an absent key enters it with 1, adding a present
// key raises it; removing an absent key does nothing, removing a key whose
// count is below 2 deletes it.
//
// One instance serves the process (instance()); created on first use, it
// hands itself to the logbook as its worked-before log, so that changed and
// deleted QSOs leave it and spots get their state. Threading: GUI thread only;
// no lock. The start-up preload counts the logbook on a worker thread and is
// handed in as a pending load, which every use of the worked counts waits
// for first, so no answer is ever given from a half-read log.
class CWorkedIndex : public CWorkedLog
{
public:
    static CWorkedIndex &instance();
    ~CWorkedIndex() override;

    void forgetQso(const QsoData &qso) override { removeQso(qso); }
    int spotState(const QString &stCall, const QString &stMode, const QString &stBand, int iCountry) const override
    {
        return qsoState(stCall, stMode, stBand, iCountry);
    }

    void addQso(const QsoData &qso);
    void removeQso(const QsoData &qso);
    // Adds the counts of many QSOs at once.
    void addCounts(SWorkedCounts counts);

    // A load that runs elsewhere: fnWait blocks until it has ended and
    // returns its counts. The next use of the worked counts (a query, an
    // added or removed QSO, the sizes) calls it first and adds what it
    // returns; finishPendingLoad does so at once, and is what the loader
    // calls as soon as its result is ready.
    void setPendingLoad(std::function<SWorkedCounts()> fnWait);
    bool hasPendingLoad() const { return bool(m_fnPendingLoad); }
    void finishPendingLoad() const;
    // 0 worked on this band and mode, 1 call or country worked before,
    // 101 new country (iCountry > 0), else -1.
    DxQSOStates qsoState(const QString &stCall, const QString &stMode, const QString &stBand, int iCountry) const;
    // Record id to state for each QSO in order (a later QSO of the same id
    // wins): its call resolved to a country (-1 when that fails), then
    // qsoState with the prefix entry the look-up gave.
    QMap<uint, int> qsoStates(const QList<QsoData> &list) const;

    // Band + "#" + mode for every band and mode, with "'" removed and empty
    // names skipped; mode names are taken as they are.
    void setContestBandsModes(const QStringList &lstBands, const QStringList &lstModes);
    // Empties both contest lists; the texts are not used.
    void clearContestLists(const QString &stFirst, const QString &stSecond);
    // The QSO itself is not read; only the two keys count.
    void addContestQso(const QsoData &qso, const QString &stFirstKey, const QString &stSecondKey);
    void removeContestQso(const QsoData &qso, const QString &stFirstKey, const QString &stSecondKey);
    // 4 when band + "#" + normalised mode is outside the contest, 0 when the
    // key is in the first list, 1 when in the second, else 2.
    DxQSOStates contestState(const QString &stKey, const QString &stMode, const QString &stBand) const;
    // How often a first key is counted (the contest rows behind it).
    int contestKeyCount(const QString &stFirstKey) const { return m_mapContestFirst.value(stFirstKey, 0); }

    // Empties every map (for tests and a reloaded log).
    void clear();
    int callCount() const;
    int callBandModeCount() const;
    int countryCount() const;

private:
    CWorkedIndex();
    // Mutable: a const query first takes in a pending load.
    mutable SWorkedCounts m_worked;
    mutable std::function<SWorkedCounts()> m_fnPendingLoad;
    QSet<QString> m_setContestBandsModes;
    QMap<QString, int> m_mapContestFirst;
    QMap<QString, int> m_mapContestSecond;
};

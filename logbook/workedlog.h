#pragma once

#include <QString>

class QsoData;

// What the logbook asks of the worked-before index. The index lives above the
// logbook, with the spots, and hands itself over when it is created
// (CWorkedLog::setCurrent), so the logbook never reaches up for it. Without an
// index nothing is forgotten and every spot state is unknown (-1).
//
// Threading: GUI thread only, like the index.
class CWorkedLog
{
public:
    virtual ~CWorkedLog() = default;

    // A QSO that no longer counts as worked (changed or deleted).
    virtual void forgetQso(const QsoData &qso) = 0;
    // The state code of a spotted call on a band and mode (the spot's
    // DxQSOStates: 0 worked, 1 call or country worked, 101 new country,
    // -1 unknown).
    virtual int spotState(const QString &stCall, const QString &stMode, const QString &stBand, int iCountry) const = 0;

    static void setCurrent(CWorkedLog *pLog);
    static CWorkedLog *current();
};

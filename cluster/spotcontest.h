#pragma once

#include "logbook/qsodata.h"

#include <QList>
#include <QMap>
#include <QString>

// What the spot side asks of the running contest. The contest code sits
// above the spot code, so the program installs an adapter (install) and the
// spot side never links the contest engine; running() is that adapter while
// it has a contest, null otherwise. GUI thread only.
class ISpotContest
{
public:
    virtual ~ISpotContest() = default;

    // Whether a contest runs now.
    virtual bool isRunning() const = 0;

    // Record id to QSO state of each record, one question for the whole
    // list (the full check, not the partial one).
    virtual QMap<quint32, int> qsoStates(const QList<QsoData> &qsos) = 0;
    // The own call of the contest.
    virtual QString myCall() const = 0;
    // The global current operating mode.
    virtual QString currentMode() const = 0;
    // Whether a spot's mode taken from the band plan counts in the contest.
    virtual bool modeByBandPlan() const = 0;

    static ISpotContest *running();
    // The adapter (not owned); null removes it.
    static void install(ISpotContest *pContest);
};

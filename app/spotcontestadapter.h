#pragma once

#include "cluster/spotcontest.h"

#include <functional>

class CContestMode;

// The running contest as the spot side sees it: states asked of the
// contest engine's full check, the own call of the main window, the mode
// settings of the global settings. fnContest gives the running engine (null
// outside a contest). GUI thread only.
class CSpotContestAdapter : public ISpotContest
{
public:
    explicit CSpotContestAdapter(std::function<CContestMode *()> fnContest) : m_fnContest(std::move(fnContest)) {}

    bool isRunning() const override { return m_fnContest() != nullptr; }
    QMap<quint32, int> qsoStates(const QList<QsoData> &qsos) override;
    QString myCall() const override;
    QString currentMode() const override;
    bool modeByBandPlan() const override;

private:
    std::function<CContestMode *()> m_fnContest;
};

/*
 * Each answer is fetched afresh from the contest engine, the main services or the global settings,
 * and a null source gives an empty map, an empty string or false.
 */
#include "app/spotcontestadapter.h"

#include "app/hub/mainservices.h"
#include "contest/contestmode.h"
#include "contest/globalsettings.h"

#include <QJsonObject>

QMap<quint32, int> CSpotContestAdapter::qsoStates(const QList<QsoData> &qsos)
{
    CContestMode *pContest = m_fnContest();
    if (!pContest)
        return {};
    // checkQsoState takes a JSON object too; this one is dropped on return.
    QJsonObject extra;
    return pContest->checkQsoState(qsos, extra, SubTypeCheckCall(0));
}

QString CSpotContestAdapter::myCall() const
{
    CMainServices *pMain = CMainServices::instance();
    return pMain ? pMain->myCall() : QString();
}

QString CSpotContestAdapter::currentMode() const
{
    return globalSettings ? globalSettings->currentMode() : QString();
}

bool CSpotContestAdapter::modeByBandPlan() const
{
    return globalSettings && globalSettings->implicitModeByBandPlan();
}

// The QSO state of spots: the running contest answers while one runs, the
// worked-calls index otherwise.
#include "cluster/kovdxdata.h"
#include "cluster/spotcontest.h"
#include "country/resolver.h"
#include "logbook/bandplan.h"
#include "logbook/logdb.h"

namespace {

// Not owned: whoever installs a contest must install nullptr or another one before deleting it.
ISpotContest *g_pRunningContest = nullptr;

bool isNoMode(const QString &stMode)
{
    return stMode.isEmpty() || stMode == QLatin1String("NONE") || stMode == QLatin1String("ALL");
}

// The mode a contest judges the spot in: a mode the band plan gave only
// counts when the contest says so, and no mode means the current one.
QString contestMode(const CKovDxData &spot, const ISpotContest &contest)
{
    // A mode the spotter gave is kept; one from the band plan gives way to the contest's current
    // mode unless modeByBandPlan() allows it.
    QString stMode = spot.m_bModeByBandPlan && !contest.modeByBandPlan() ? contest.currentMode() : spot.m_stMode;
    if (isNoMode(stMode))
        stMode = contest.currentMode();
    return stMode;
}

QsoData contestQuestion(const CKovDxData &spot, const ISpotContest &contest, const QString &stBand)
{
    QsoData qso;
    // The record id carries the spot's id, the key under which the contest's answer is found
    // again.
    qso.uiRecId = uint(spot.m_IDdata);
    qso.stCall = spot.m_stCall;
    qso.stBand = stBand;
    qso.stMode = contestMode(spot, contest);
    return qso;
}

} // namespace

ISpotContest *ISpotContest::running()
{
    // An installed contest that is not running counts as none, so callers fall back to the
    // worked-calls log.
    return g_pRunningContest && g_pRunningContest->isRunning() ? g_pRunningContest : nullptr;
}

void ISpotContest::install(ISpotContest *pContest)
{
    g_pRunningContest = pContest;
}

void CKovDxData::checkQsoStates(QList<CKovDxData> &spots)
{
    if (spots.isEmpty())
        return;
    // The contest is asked once for the whole list, and the answers are matched to the spots by
    // id, not by position.
    if (ISpotContest *pContest = ISpotContest::running()) {
        QList<QsoData> qsos;
        qsos.reserve(spots.size());
        const QString stMyCall = pContest->myCall();
        for (const CKovDxData &spot : qAsConst(spots)) {
            qsos << contestQuestion(spot, *pContest, spot.m_stBand);
            qsos.last().stMyCall = stMyCall;
        }
        const QMap<quint32, int> states = pContest->qsoStates(qsos);
        // A spot the contest gave no answer for becomes unknown; it does not keep its earlier
        // state.
        for (CKovDxData &spot : spots)
            spot.m_dxQSOState = states.value(quint32(spot.m_IDdata), DxStateUnknown);
        return;
    }
    for (CKovDxData &spot : spots) {
        BandRecord band;
        findBandByFrequency(spot.m_iFq, band);
        const qint32 iPfx = lookupDxcc(spot.m_stCall);
        // A call that resolves to no country keeps the state it had.
        if (iPfx >= 0)
            spot.m_dxQSOState = CLogDb::spotQsoState(spot.m_stCall, spot.m_stMode, band, iPfx);
    }
}

// Judges one spot on the band passed in, not on the band stored in it. The country look-up comes
// first and also guards the contest path: when it fails, neither state nor country changes.
void CKovDxData::checkQsoState(const BandRecord &band)
{
    QString stCountry;
    const qint32 iPfx = lookupDxcc(m_stCall, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, &stCountry);
    if (iPfx < 0)
        return;
    if (ISpotContest *pContest = ISpotContest::running()) {
        const QMap<quint32, int> states = pContest->qsoStates({contestQuestion(*this, *pContest, band.bandName)});
        // An empty answer means unknown, but an answer that merely lacks this id is read as worked
        // before, unlike in checkQsoStates.
        m_dxQSOState = states.isEmpty() ? int(DxStateUnknown) : states.value(quint32(m_IDdata), DxQsoBefore);
    } else {
        m_dxQSOState = CLogDb::spotQsoState(m_stCall, m_stMode, band, iPfx);
    }
    m_stCountry = stCountry;
}

// The interactive smart macro: "<INT>" looks at the QSO being entered and
// the operating style and picks the next step of a contest QSO, one of the
// smart tags, which the active macro of that name then supplies.

#include "contest/contestmode.h"
#include "logbook/qsodata.h"
#include "macros/macroengine.h"
#include "macros/macrohost.h"
#include "macros/macrolog.h"

#include <QJsonObject>

#include <optional>

QList<SMacroPart> CMacroEngine::runSmartMacro()
{
    CMacroLogBar *pBar = m_host.macroLogBar();
    const QsoData qso = *pBar->currentQso();
    const bool bSP = m_host.isSearchAndPounce();
    const bool bExchangeFocus = pBar->isContestRunning() && pBar->focusedField() == kExchangeField;
    const bool bQueriedCall = qso.stCall.contains(QLatin1Char('?'));
    const bool bQueriedExchange = qso.stExchgRcvd.contains(QLatin1Char('?'));

    // The contest's state of the QSO, asked on a copy so the log bar's live
    // record keeps its own id; none outside a contest or without an answer.
    const auto contestState = [&]() -> std::optional<int> {
        CContestMode *pContest = m_host.contestMode();
        if (!pContest)
            return std::nullopt;
        QsoData query = qso;
        query.uiRecId = uint(kSmartQueryRecId);
        QJsonObject extra;
        const QMap<uint, int> states = pContest->checkQsoState({query}, extra, 0);
        const auto it = states.constFind(uint(kSmartQueryRecId));
        if (it == states.constEnd())
            return std::nullopt;
        return it.value();
    };

    QString stTag;
    if (qso.stCall.isEmpty()) {
        stTag = bSP ? QStringLiteral("<INTQRL>") : QStringLiteral("<INTCQ>");
    } else if (qso.stExchgRcvd.isEmpty() && !bExchangeFocus) {
        const std::optional<int> state = contestState();
        const bool bWorkedBefore = state && *state == 0;
        if (bSP) {
            if (state && !bWorkedBefore)
                stTag = bQueriedCall ? QStringLiteral("<INTAGNCALL>") : QStringLiteral("<INTDE>");
        } else if (bWorkedBefore) {
            stTag = QStringLiteral("<INTQB4>");
        } else {
            stTag = bQueriedCall ? QStringLiteral("<INTAGNCALL>") : QStringLiteral("<INTGA>");
        }
    } else if (bQueriedExchange) {
        stTag = QStringLiteral("<INTAGNNR>");
    } else if (bQueriedCall) {
        stTag = QStringLiteral("<INTAGNCALL>");
    } else if (bSP) {
        stTag = QStringLiteral("<INTQSL>");
    } else {
        stTag = qso.stCustom.isEmpty() ? QStringLiteral("<INTQRZ>") : QStringLiteral("<INTCALLQRZ>");
    }
    qCInfo(lcMacros) << "smart macro" << (stTag.isEmpty() ? QStringLiteral("(nothing)") : stTag);
    if (stTag.isEmpty())
        return {};
    return prepareMacroText(stTag);
}

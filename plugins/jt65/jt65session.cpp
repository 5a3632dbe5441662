/*
 * Keeps the record of one contact and turns it into the standard message texts. The setters store
 * a field and rebuild the texts of entries 1 to 6; setFromMessage takes the DX station from a
 * received message and rebuilds them too. Entry i of the table has state i, so m_iCurrent serves
 * as both index and state. reset and start move that index, and textOf hands out a text only when
 * it is complete.
 */
#include "plugins/jt65/jt65session.h"

#include <QStringList>

namespace jt65 {

QString stateName(int state)
{
    // The value of JTQsoState is the index here, so the names must keep the order of the enum, and
    // the bound below must stay at its last value.
    static const char *const names[] = {"STATE_IDLE",     "STATE_CQ",  "STATE_CALL", "STATE_REPORT",
                                        "STATE_REPORT_R", "STATE_RRR", "STATE_BYE"};
    return state >= 0 && state <= STATE_BYE ? QLatin1String(names[state]) : QStringLiteral("***");
}

QString phaseName(int phase)
{
    switch (phase) {
    case PHASE_STATE_UNKNOWN:
        return QStringLiteral("PHASE_STATE_UNKNOWN");
    case PHASE_STATE_NOT_ACTIVE:
        return QStringLiteral("PHASE_STATE_NOT_ACTIVE");
    case PHASE_STATE_SENDING:
        return QStringLiteral("PHASE_STATE_SENDING");
    case PHASE_STATE_WAIT_ANSWER:
        return QStringLiteral("PHASE_STATE_WAIT_ANSWER");
    case PHASE_STATE_DONE:
        return QStringLiteral("PHASE_STATE_DONE");
    default:
        return QStringLiteral("***");
    }
}

void SJTPhase::buildText(const QString &myCall, const QString &dxCall, const QString &myGrid, const QString &report)
{
    // The DX call goes first because the receiving side looks for its own call in the first word,
    // as isAddressedToMe does.
    const QString pair = dxCall + QLatin1Char(' ') + myCall;
    switch (state) {
    case STATE_CQ:
        text = QStringLiteral("CQ ") + myCall + QLatin1Char(' ') + myGrid;
        break;
    case STATE_CALL:
        text = pair + QLatin1Char(' ') + myGrid;
        break;
    case STATE_REPORT:
        text = pair + QLatin1Char(' ') + report;
        break;
    case STATE_REPORT_R:
        text = pair + QStringLiteral(" R") + report;
        break;
    case STATE_RRR:
        text = pair + QStringLiteral(" RRR");
        break;
    case STATE_BYE:
        text = pair + QStringLiteral(" 73");
        break;
    default:
        text.clear();
        break;
    }
}

CJTSession::CJTSession()
{
    m_phases.resize(STATE_BYE + 1);
    for (int i = 0; i < m_phases.size(); ++i)
        m_phases[i].state = i;
}

void CJTSession::setMyCall(const QString &call)
{
    m_stMyCall = call;
    rebuildTexts();
}

void CJTSession::setMyGrid(const QString &grid)
{
    m_stMyGrid = grid;
    rebuildTexts();
}

void CJTSession::setReport(const QString &report)
{
    m_stReport = report;
    rebuildTexts();
}

void CJTSession::rebuildTexts()
{
    for (int i = 1; i < m_phases.size(); ++i)
        m_phases[i].buildText(m_stMyCall, m_stDxCall, m_stMyGrid, m_stReport);
}

QString CJTSession::textOf(int state) const
{
    for (int i = 1; i < m_phases.size(); ++i) {
        if (m_phases.at(i).state != state)
            continue;
        const QString &text = m_phases.at(i).text;
        // split keeps empty parts, which is how a missing field is noticed: without a DX call the
        // STATE_RRR text is " MYCALL RRR", its first part is empty and the result is "".
        const QStringList parts = text.split(QLatin1Char(' '));
        if (parts.size() != 3)
            return QString();
        for (const QString &p : parts)
            if (p.isEmpty())
                return QString();
        return text;
    }
    return QString();
}

bool CJTSession::isAddressedToMe(const QString &text) const
{
    return !m_stMyCall.isEmpty() && text.section(QLatin1Char(' '), 0, 0) == m_stMyCall;
}

void CJTSession::setFromMessage(const QString &message)
{
    const QStringList parts = message.split(QLatin1Char(' '));
    if (message.startsWith(QLatin1String("CQ "))) {
        // Three words are CQ, call and grid; with four, the second word is skipped. Any other
        // length leaves the DX station as it was.
        if (parts.size() == 3) {
            m_stDxCall = parts.at(1);
            m_stDxGrid = parts.at(2);
        } else if (parts.size() == 4) {
            m_stDxCall = parts.at(2);
            m_stDxGrid = parts.at(3);
        }
        rebuildTexts();
    } else if (isAddressedToMe(message) && parts.size() > 1) {
        m_stDxCall = parts.at(1);
        rebuildTexts();
    }
}

void CJTSession::reset()
{
    m_iCurrent = 0;
    for (int i = 1; i < m_phases.size(); ++i) {
        // The CQ text holds only the own call and grid, so it outlives the contact; the other
        // texts name the DX station.
        if (m_phases.at(i).state != STATE_CQ)
            m_phases[i].text.clear();
        m_phases[i].phase = PHASE_STATE_NOT_ACTIVE;
    }
}

void CJTSession::start(int mode)
{
    // For any other mode the index stays at 0, which is STATE_IDLE.
    reset();
    if (mode == STATE_CQ || mode == STATE_CALL)
        m_iCurrent = mode;
}

void CJTSession::setCurrentPhase(int phase)
{
    m_phases[m_iCurrent].phase = phase;
}

} // namespace jt65

#pragma once

#include <QString>
#include <QVector>

namespace jt65 {

// QSO states of a contact; entry i of the session table has state i.
enum JTQsoState {
    STATE_IDLE = 0,
    STATE_CQ = 1,
    STATE_CALL = 2,
    STATE_REPORT = 3,
    STATE_REPORT_R = 4,
    STATE_RRR = 5,
    STATE_BYE = 6,
};

enum JTPhaseState {
    PHASE_STATE_UNKNOWN = -2,
    PHASE_STATE_NOT_ACTIVE = 0,
    PHASE_STATE_SENDING = 1,
    PHASE_STATE_WAIT_ANSWER = 2,
    PHASE_STATE_DONE = 3,
};

QString stateName(int state);
QString phaseName(int phase);

// One entry of the session table: its state, whether its message went out,
// and the message text built from the session's fields.
struct SJTPhase
{
    int state = STATE_IDLE;
    int phase = PHASE_STATE_NOT_ACTIVE;
    QString text;

    void buildText(const QString &myCall, const QString &dxCall, const QString &myGrid, const QString &report);
};

// The record of one contact: own and DX data and the seven standard
// messages. Plain data of the panel's indicator; GUI thread only.
class CJTSession
{
public:
    CJTSession();

    void setMyCall(const QString &call);
    void setMyGrid(const QString &grid);
    void setReport(const QString &report);
    void rebuildTexts();

    // The entry's text when it has exactly three non-empty words, else "".
    QString textOf(int state) const;
    // Takes the DX station from "CQ call grid", "CQ nnn call grid" or a
    // message whose first word is the own call.
    void setFromMessage(const QString &message);
    void reset();
    void start(int mode);
    void setCurrentPhase(int phase);

    // Whether the first word of text is the own call (never for an empty
    // own call).
    bool isAddressedToMe(const QString &text) const;

    int currentState() const { return m_phases.at(m_iCurrent).state; }
    int currentPhase() const { return m_phases.at(m_iCurrent).phase; }
    QString myCall() const { return m_stMyCall; }
    QString myGrid() const { return m_stMyGrid; }
    QString report() const { return m_stReport; }
    QString dxCall() const { return m_stDxCall; }
    QString dxGrid() const { return m_stDxGrid; }

private:
    QString m_stMyCall;
    QString m_stMyGrid;
    QString m_stReport = QStringLiteral("-11");
    QString m_stDxCall;
    QString m_stDxGrid;
    QVector<SJTPhase> m_phases;
    int m_iCurrent = 0;
};

} // namespace jt65

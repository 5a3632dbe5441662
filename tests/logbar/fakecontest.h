#pragma once

// A contest engine for the contest bar's tests and demo: QSO states from a
// table by call (1, new, for the rest), one expected exchange, a fixed
// contest name; it records the queries.

#include "contest/contestmode.h"

#include <QHash>
#include <QList>

class FakeContest : public CContestMode
{
public:
    QHash<QString, int> states;
    QString stExchange = QStringLiteral("14");
    QList<QsoData> queries;
    bool bAnswerNothing = false;
    QMap<quint32, QSO_STATE> checkQsoState(const QList<QsoData> &qsos, QJsonObject &, int) override
    {
        QMap<quint32, QSO_STATE> answer;
        if (bAnswerNothing)
            return answer;
        for (const QsoData &qso : qsos) {
            queries << qso;
            answer.insert(qso.uiRecId, states.value(qso.stCall, 1));
        }
        return answer;
    }
    QString getQsoExch(const QsoData &) override { return stExchange; }
    QString contestName() const override { return QStringLiteral("CQ-WW-CW"); }
};

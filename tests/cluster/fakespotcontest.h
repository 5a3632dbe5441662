#pragma once

// A running contest for the spot tests: it answers from a table by call,
// keeps every question, and can answer for an id nobody asked about.

#include "cluster/spotcontest.h"

// A contest that counts its questions and answers from a table (ids it
// does not know are left out of the answer).
class FakeContest : public ISpotContest
{
public:
    QMap<quint32, int> qsoStates(const QList<QsoData> &qsos) override
    {
        questions << qsos;
        QMap<quint32, int> answer;
        for (const QsoData &q : qsos) {
            if (states.contains(q.stCall))
                answer.insert(q.uiRecId, states.value(q.stCall));
        }
        if (bAnswerStranger)
            answer.insert(99999, 2);
        return answer;
    }
    bool isRunning() const override { return bRunning; }
    QString myCall() const override { return QStringLiteral("DL0TEST"); }
    QString currentMode() const override { return QStringLiteral("FT8"); }
    bool modeByBandPlan() const override { return bModeByBandPlan; }

    QList<QList<QsoData>> questions;
    QMap<QString, int> states;
    bool bModeByBandPlan = false;
    bool bAnswerStranger = false;
    bool bRunning = true;
};

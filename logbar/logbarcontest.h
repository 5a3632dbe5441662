#pragma once

#include "logbar/logbarbasewidget.h"

#include <QChar>

// The contest page of the stacked log bar. So far the page's frame: the
// base behaviour, the request to leave contest mode, and the answers of
// the contest operations for a page without entry fields.
//
// Threading: GUI thread only; nextCallTxChar may be called from the audio
// output thread and touches no widget.
class CLogbarContest : public CLogbarBaseWidget
{
    Q_OBJECT
public:
    explicit CLogbarContest(QWidget *parent = nullptr);
    ~CLogbarContest() override;

    // Adds a QSO to the page's worked-calls store (none yet).
    void addWorkedContestQso(const QsoData &qso);
    // The QSO state of the current call; -1 while there is none.
    int callState() const { return m_iCallState; }
    bool isContestRunning() const { return m_bContestRunning; }
    // Send-as-you-type: with nothing buffered the sending ends at once (187).
    QChar nextCallTxChar();
    void commitContestCall();
    void beginCallTransmit(bool bOn);
    bool isManualNr() const { return false; }
    // No received-exchange field yet: always empty.
    bool isExchangeEmpty() const { return true; }

signals:
    // The operator asks to stop the contest.
    void signalCancelContestMode();

private:
    int m_iCallState = -1;
    bool m_bContestRunning = false;
};

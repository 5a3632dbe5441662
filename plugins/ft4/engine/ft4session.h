#pragma once

// The QSO automation of the FT4 mode: a session holds the messages of one
// QSO (one per step), the current step, both stations' calls, grids and
// reports, the words of the last parsed message, a status text and the
// flags the mode object polls. It hands the current step's message to the
// transceiver's exchange and follows the transceiver's state changes.
//
// The mode object owns at most one session: Run CQ (this station calls
// CQ), search and pounce (this station answers someone) or Hound (this
// station calls a Fox, who may answer several Hounds in one message). A
// session creates and deletes nothing and has no signals.
//
// Threading: GUI thread only, like the transceiver's exchange operations;
// the transceiver's state reaches the session through a direct connection.

#include "plugins/ft4/engine/ft4transceiver.h"
#include "plugins/weaksignal/engine/wsmessagewords.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

class FT4_Session : public QObject
{
    Q_OBJECT

public:
    explicit FT4_Session(FT4_Transceiver *transceiver);
    ~FT4_Session() override;

    FT4_Transceiver *transceiver = nullptr; // not owned; may be null
    int retryCount = 5;
    int wordCount = 10;
    QStringList words;
    QString myCall;
    QString myGrid;
    QString myReport;
    QString dxCall;
    QString dxGrid;
    QString dxReport;
    QString dxFrequencyText;
    QDateTime startTime;
    QDateTime logTime;
    QStringList messages;
    int step = -1;
    QString status;
    bool logRequested = false;
    bool complete = false;
    bool dxBusy = false;

    // True with a transceiver; the kinds build their messages.
    virtual bool GenerateMessages();
    // False without a transceiver; otherwise the start time and step 0.
    virtual bool Start();
    virtual void Stop();
    // A decoded message (with the report its SNR gives, reportText); true
    // when it moves or updates the QSO. With sendNow the new step goes on
    // the air at once; otherwise the mode object sends it.
    virtual bool OnMessageReceived(QString message, double frequency, double snr, QString reportText, double quality,
                                   QString info, bool sendNow);
    // The step (plus one) a message addressed to this station answers; 0 or
    // less for none.
    virtual int StepForMessage(QString message);
    // The current step's message to the exchange; false without a
    // transceiver or with the step outside the list.
    virtual bool TransmitCurrentStep(bool force);
    // Makes a listed text the current step and sends it; the text already
    // on the air is left alone; an unlisted text goes only when forced (as
    // the current step).
    virtual bool TransmitMessage(QString text, bool force);

    bool ParseWords(QString message);
    static bool IsCompoundCall(QString call);

    // A word that can be the other station's call: a call sign of at most
    // kMaxCallLength characters (not a hash placeholder such as "...").
    static bool IsCallWord(const QString &word);
    // The longest call the 77-bit format carries (as a hashed call).
    static constexpr int kMaxCallLength = 11;

public slots:
    virtual void slotOnTransceiverStateChanged(FT4_MessagesExchandeState Previous, FT4_MessagesExchandeState Next);

protected:
    // A session of a kind: its object name, at step 0 and not complete.
    FT4_Session(FT4_Transceiver *transceiver, const QString &name);
    // Word i of the last parsed message (empty past the end).
    QString w(int i) const;
    // ParseWords for a decode that may move the QSO: false also for more
    // words than any QSO message has.
    bool parseQsoMessage(const QString &message);
    void setFrequencyText(double frequency);
    // The message of a row of a kind's table for the present calls.
    QString rowMessage(const WS_MessageRow &row) const;
    // Rebuilds message i (a list not generated yet grows to it).
    void setMessage(int i, const QString &text);
    // The other station's report, where it was heard and the report for
    // it.
    void takeReport(const QString &report, double frequency, const QString &reportText);
    // Step next with its message rebuilt from row; with sendNow on the air.
    void moveTo(int next, const WS_MessageRow &row, bool sendNow);
    // The start of the answering kinds: step 0 on the air.
    bool startCalling();
    // The step answer of the answering kinds: 1 for a report, 2 for an
    // acknowledgement, 0 for 73 or 83, -1 otherwise or when not for us.
    int answeringStep(const QString &message);
    static QDateTime nowUtc();

private:
    QMetaObject::Connection m_StateConnection;
};

// This station calls CQ: CQ, the report to whoever answers, RR73 to the
// roger-report, done at the 73.
class FT4_RunCQSession : public FT4_Session
{
    Q_OBJECT

public:
    explicit FT4_RunCQSession(FT4_Transceiver *transceiver);

    bool GenerateMessages() override;
    bool Start() override;
    bool OnMessageReceived(QString message, double frequency, double snr, QString reportText, double quality,
                           QString info, bool sendNow) override;
    int StepForMessage(QString message) override;

    // Which step of a Run CQ sequence a received text answers (1-based): 2
    // for a roger-report, 1 for a locator, 0 for 73 or 83, -1 otherwise.
    static int ClassifyMessage(QString message);
};

// This station answers another: call with the grid, the roger-report to
// its report, 73 to its acknowledgement, done when that 73 has gone out.
class FT4_SnPSession : public FT4_Session
{
    Q_OBJECT

public:
    explicit FT4_SnPSession(FT4_Transceiver *transceiver);

    bool GenerateMessages() override;
    bool Start() override;
    bool OnMessageReceived(QString message, double frequency, double snr, QString reportText, double quality,
                           QString info, bool sendNow) override;
    int StepForMessage(QString message) override;

    // 1 for a report, 2 for an acknowledgement, 0 for 73 or 83, -1
    // otherwise.
    static int ClassifyMessage(QString message);

public slots:
    void slotOnTransceiverStateChanged(FT4_MessagesExchandeState Previous, FT4_MessagesExchandeState Next) override;
};

// This station calls a Fox: done at the Fox's acknowledgement, no 73. The
// Fox's combined messages (one Hound's RR73, the next Hound's report) count
// in both places.
class FT4_HoundSession : public FT4_Session
{
    Q_OBJECT

public:
    explicit FT4_HoundSession(FT4_Transceiver *transceiver);

    bool GenerateMessages() override;
    bool Start() override;
    bool OnMessageReceived(QString message, double frequency, double snr, QString reportText, double quality,
                           QString info, bool sendNow) override;
    int StepForMessage(QString message) override;
};

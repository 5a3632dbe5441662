#pragma once

// The QSO automation of the FT8 mode: a session keeps the messages of one
// QSO (one per step), the current step, both stations' calls, grids and
// reports, the words of the last parsed message, a status text and the
// flags the mode object polls. It sends the current step through the
// transceiver's exchange and follows the transceiver's state changes.
//
// The mode object owns one session at a time: the standard session (an
// ordinary six-step QSO), the Hound session (calling a Fox) or the CQ WW
// session (contest exchange instead of reports). The messages of each step
// come from a table of templates, one column per kind of the two calls
// (standard or not), filled in by FillTemplate.
//
// Threading: GUI thread only, like the transceiver's exchange operations.

#include "plugins/ft8/engine/ft8transceiver.h"
#include "plugins/weaksignal/engine/wsmessagewords.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class FT8V2_Session : public QObject
{
    Q_OBJECT

public:
    explicit FT8V2_Session(FT8V2_Transceiver *transceiver);
    ~FT8V2_Session() override;

    FT8V2_Transceiver *Transceiver = nullptr; // not owned; may be null
    bool UseExchange = true;
    int MaxRetries = 5;
    int WordCount = 10;
    QStringList Words;
    QString MyCall;
    QString MyGrid;
    QString ReportSent = QStringLiteral("+00");
    QString HisCall;
    QString HisGrid;
    QString ReportReceived = QStringLiteral("+00");
    QString HisFrequency;
    QDateTime StartTime;
    QDateTime ReportTime;
    QStringList Messages;
    int Step = -1;
    QString StatusText;
    bool ReportsExchanged = false;
    bool Running = false;
    bool IsComplete = false;
    bool OtherQsoSeen = false;

    virtual void OnExchangeStateChanged(int previous, int next);
    virtual bool GenerateMessages();
    virtual bool AnswerMessage(QString message, QString report);
    virtual bool Start();
    virtual void Stop();
    virtual void AddManualMessage(QString text);
    virtual bool OnMessageReceived(QString message, double frequency, double snr, QString report, double quality,
                                   QString info, bool transmitNow);
    virtual bool TransmitCurrentStep(bool force);
    virtual bool TransmitMessage(QString text, bool force);
    virtual void Reset();

    bool ParseWords(const QString &message);
    static bool IsNonstandardCall(const QString &call);
    QString CurrentMessage() const;
    bool IsExchangeStarting() const;

    // One row of a message table (see WS_MessageRow).
    using MessageRow = WS_MessageRow;
    // The template of a row for the present calls, filled in.
    QString FillTemplate(const MessageRow &row, const QString &rogerWord = QString()) const;

public slots:
    void slotOnTransceiverStateChanged(FT8V2_MessagesExchandeState Previous, FT8V2_MessagesExchandeState Next);

protected:
    // A session of a kind: its object name, at step 0 and not complete.
    FT8V2_Session(FT8V2_Transceiver *transceiver, const QString &name);
    // Word i of the last parsed message (an empty text past the end).
    QString word(int i) const;
    // Ends the exchange on the transceiver and marks it done.
    void endExchange();
    // At lastStep, after a state change from Transmitting (the last
    // message has just gone out): the QSO is done and the exchange ended.
    bool lastStepSent(int previous, int lastStep);
    void setHisFrequency(double frequency);
    // The QSO is complete: the flag the mode object polls and "Done.".
    void markDone();
    // Empties Messages for a new set; false when the own call (or, with
    // needGrid, the own grid) that every message needs is missing.
    bool clearMessages(bool needGrid);
    // The messages of count steps from rows; before another station is
    // known only the calling row's first step, and empty ones for the rest.
    void fillMessages(const MessageRow *rows, int count, const MessageRow &calling, const QString &rogerWord);
};

// An ordinary QSO in six steps: CQ, call with grid, report, R + report,
// roger word, 73.
class FT8V2_StandardSession : public FT8V2_Session
{
    Q_OBJECT

public:
    explicit FT8V2_StandardSession(FT8V2_Transceiver *transceiver);

    QString RogerWord = QStringLiteral("RRR");

    void OnExchangeStateChanged(int previous, int next) override;
    bool GenerateMessages() override;
    bool AnswerMessage(QString message, QString report) override;
    bool OnMessageReceived(QString message, double frequency, double snr, QString report, double quality, QString info,
                           bool transmitNow) override;
    void Reset() override;

private:
    bool complete();
};

// A CQ WW digital contest QSO in five steps; the exchange (MyGrid) takes
// the place of the report, and the other station's goes into HisGrid.
class FT8V2_CQWWSession : public FT8V2_Session
{
    Q_OBJECT

public:
    explicit FT8V2_CQWWSession(FT8V2_Transceiver *transceiver);

    void OnExchangeStateChanged(int previous, int next) override;
    bool GenerateMessages() override;
    bool AnswerMessage(QString message, QString report) override;
    bool OnMessageReceived(QString message, double frequency, double snr, QString report, double quality, QString info,
                           bool transmitNow) override;
};

// The Hound side of a Fox-and-Hound QSO: call the Fox (HisCall), send R and
// the report when it answers, done at its roger. The Fox may answer several
// Hounds in one message, so its report or roger is also found behind
// another station's part.
class FT8V2_HoundSession : public FT8V2_Session
{
    Q_OBJECT

public:
    explicit FT8V2_HoundSession(FT8V2_Transceiver *transceiver);

    bool GenerateMessages() override;
    bool OnMessageReceived(QString message, double frequency, double snr, QString report, double quality, QString info,
                           bool transmitNow) override;
};

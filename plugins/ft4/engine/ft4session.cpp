/*
 * Runs an FT4 contact as a small state machine: step indexes the message list, and a decoded text
 * that fits the current step advances it, rebuilds the next message from a template row and may
 * send it. A text is first split into the shared word list, which w() then reads, so each parse
 * replaces the words of the one before. The calls, grid and reports must be stored before a
 * message is rebuilt, because the templates are filled from them. Results reach the owner through
 * step, status, complete, logRequested and dxBusy, while the transceiver carries out the sending.
 */
#include "plugins/ft4/engine/ft4session.h"

#include "plugins/dsp/msg77tables.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <cmath>
#include <initializer_list>

namespace {

bool isAcknowledgement(const QString &word)
{
    return WS_IsOneOf(word, {"RR73", "RR83", "RRR"});
}

// Tests the beginning only, so a word with further characters after 73 or 83 counts too.
bool isSeventyThree(const QString &word)
{
    return word.startsWith(QLatin1String("73")) || word.startsWith(QLatin1String("83"));
}

// The length check lets callers probe words that are too short; these simply give false.
bool isDigitAt(const QString &word, int i)
{
    return i < word.size() && word.at(i).isDigit();
}

// A four-character word that is no roger: the locator of an answer.
bool isLocatorWord(const QString &word)
{
    return word.size() == 4 && !word.startsWith(QLatin1String("RR"));
}

// The third word of a received text as the classifiers see it: split at
// single blanks, brackets kept; empty when there is no text.
QString classifiedWord(const QString &message)
{
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Two blanks in a row leave an empty part that counts as a word: "A  B C" has "B" as its
    // third.
    const QStringList parts = trimmed.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    return parts.size() > 2 ? parts.at(2).trimmed() : QString();
}

using Row = WS_MessageRow;

// Columns: both calls compound, own compound, other compound, both
// standard.
const Row kRunCQRows[] = {
    {{"CQ %M", "CQ %M", "CQ %M %G", "CQ %M %G"}},
    {{"<%H> %M %R", "%H <%M> %R", "<%H> %M %R", "%H %M %R"}},
    {{"%H <%M> RR73", "%H <%M> RR73", "<%H> %M RR73", "%H %M RR73"}},
};

// Search and pounce; the Hound sends the first two.
const Row kAnswerRows[] = {
    {{"<%H> %M", "<%H> %M", "<%H> %M %G", "%H %M %G"}},
    {{"<%H> %M R%R", "%H <%M> R%R", "<%H> %M R%R", "%H %M R%R"}},
    {{"%H <%M> 73", "%H <%M> 73", "%H <%M> 73", "%H %M 73"}},
};

} // namespace

// ---------------------------------------------------------------- base

FT4_Session::FT4_Session(FT4_Transceiver *transceiver) : transceiver(transceiver)
{
    messages.clear();
    // Through a functor, so that the kinds' overrides receive the change.
    if (transceiver)
        m_StateConnection = connect(transceiver, &FT4_Transceiver::SignalStateChanged, this,
                                    [this](FT4_MessagesExchandeState previous, FT4_MessagesExchandeState next) {
                                        slotOnTransceiverStateChanged(previous, next);
                                    });
}

FT4_Session::FT4_Session(FT4_Transceiver *transceiver, const QString &name) : FT4_Session(transceiver)
{
    setObjectName(name);
    // A bare base session stays at step -1, which TransmitCurrentStep refuses; the kinds begin at
    // a step that can be sent.
    step = 0;
    complete = false;
}

FT4_Session::~FT4_Session()
{
    // Cut first, so that no state change reaches a session that is being taken apart. Without a
    // transceiver the connection is empty and this does nothing.
    disconnect(m_StateConnection);
    messages.clear();
}

bool FT4_Session::GenerateMessages()
{
    return transceiver != nullptr;
}

bool FT4_Session::Start()
{
    if (!transceiver)
        return false;
    startTime = nowUtc();
    step = 0;
    return true;
}

void FT4_Session::Stop()
{
    if (transceiver)
        transceiver->TerminateExchange();
}

// The base takes any text as accepted and keeps only the report; the step logic lives in the
// kinds.
bool FT4_Session::OnMessageReceived(QString, double, double, QString reportText, double, QString, bool)
{
    myReport = reportText;
    return true;
}

int FT4_Session::StepForMessage(QString)
{
    return -1;
}

bool FT4_Session::TransmitCurrentStep(bool force)
{
    // The step can lie outside the list, before messages are generated or at -1, so it is checked
    // before at() is used.
    if (!transceiver || step < 0 || step >= messages.size())
        return false;
    transceiver->StartExchange(messages.at(step), retryCount, force);
    return true;
}

bool FT4_Session::TransmitMessage(QString text, bool force)
{
    if (text.isEmpty() || !transceiver)
        return false;
    // Comes before the lookup so that asking for the text already on the air neither restarts it
    // nor changes the step.
    if (transceiver->transmitting.load() && transceiver->currentMessage == text)
        return true;
    // indexOf finds the first match, so of two equal texts the lower step is chosen.
    const int i = messages.indexOf(text);
    if (i >= 0)
        step = i;
    else if (!force)
        return false;
    TransmitCurrentStep(force);
    return true;
}

bool FT4_Session::ParseWords(QString message)
{
    return WS_ParseWords(message, wordCount, QString(), words);
}

bool FT4_Session::IsCompoundCall(QString call)
{
    return WS_IsCompoundCall(call);
}

void FT4_Session::slotOnTransceiverStateChanged(FT4_MessagesExchandeState, FT4_MessagesExchandeState) {}

QString FT4_Session::w(int i) const
{
    return i >= 0 && i < words.size() ? words.at(i) : QString();
}

// The word list is replaced even when the result is false, so w() must be read only after a
// successful parse.
bool FT4_Session::parseQsoMessage(const QString &message)
{
    return ParseWords(message) && words.size() <= wordCount;
}

bool FT4_Session::IsCallWord(const QString &word)
{
    return !word.isEmpty() && word.size() <= kMaxCallLength && IsValidCall(word);
}

// Rounded to whole hertz first: 1234.6 becomes "1235". Six significant digits hold values below
// 1000000 without an exponent.
void FT4_Session::setFrequencyText(double frequency)
{
    dxFrequencyText = QString::number(std::round(frequency), 'g', 6);
}

// myReport is the report this station sends, dxReport the one it was given; only the first goes
// into a message.
QString FT4_Session::rowMessage(const WS_MessageRow &row) const
{
    return WS_FillTemplate(row, {myCall, myGrid, dxCall, myReport, QString()});
}

void FT4_Session::setMessage(int i, const QString &text)
{
    // Missing entries before i are filled with empty texts: setting message 2 in an empty list
    // leaves 0 and 1 empty.
    while (messages.size() <= i)
        messages.append(QString());
    messages[i] = text;
}

// Call this before moveTo, which builds the outgoing text from the myReport stored here.
void FT4_Session::takeReport(const QString &report, double frequency, const QString &reportText)
{
    dxReport = report;
    setFrequencyText(frequency);
    myReport = reportText;
}

// The step and its text are both in place before sending, since TransmitCurrentStep reads the list
// at the current step. Without sendNow the text only waits there.
void FT4_Session::moveTo(int next, const WS_MessageRow &row, bool sendNow)
{
    step = next;
    setMessage(next, rowMessage(row));
    if (sendNow)
        TransmitCurrentStep(true);
}

bool FT4_Session::startCalling()
{
    // The qualified name matters: a plain Start() would dispatch to the kind's override, which
    // calls startCalling again without end.
    if (!FT4_Session::Start() || messages.isEmpty())
        return false;
    transceiver->StartExchange(messages.at(0), retryCount, false);
    return true;
}

// The sender's call is not compared with dxCall here; only the first word must be the own call. A
// third word of "RR73" gives 2 and "73" gives 0.
int FT4_Session::answeringStep(const QString &message)
{
    if (!parseQsoMessage(message) || w(0) != myCall)
        return -1;
    const QString w2 = w(2);
    if (isSeventyThree(w2))
        return 0;
    if (isAcknowledgement(w2))
        return 2;
    return WS_StartsWithSign(w2) ? 1 : -1;
}

QDateTime FT4_Session::nowUtc()
{
    return FT8V2_Clock::NowUtc();
}

// -------------------------------------------------------------- Run CQ

FT4_RunCQSession::FT4_RunCQSession(FT4_Transceiver *transceiver) : FT4_Session(transceiver, QStringLiteral("RunCQ")) {}

bool FT4_RunCQSession::GenerateMessages()
{
    // Leaves an existing list untouched when the call or grid is missing.
    if (myCall.isEmpty() || myGrid.isEmpty())
        return false;
    messages.clear();
    // The plain "CQ" and call of a compound own call stays as it is.
    const bool plainCQ = IsCompoundCall(myCall);
    // Messages 1 and 2 may be built before anyone has answered; moveTo rebuilds each once the
    // other call and the report are known. simplified() removes the extra blanks an empty field
    // can leave.
    for (int i = 0; i < 3; ++i) {
        const QString text = rowMessage(kRunCQRows[i]);
        messages.append(i == 0 && plainCQ ? text : text.simplified());
    }
    return true;
}

bool FT4_RunCQSession::Start()
{
    // Without a message for the step there is nothing to call with.
    if (!FT4_Session::Start() || step >= messages.size())
        return false;
    status = QStringLiteral("Sending ") + messages.at(step);
    transceiver->StartExchange(messages.at(step), retryCount, false);
    return true;
}

// Step 0 waits for a caller, step 1 for the roger-report, step 2 for the closing 73. Texts that do
// not fit the step return false and leave the contact as it is; from step 1 on, both calls must
// match.
bool FT4_RunCQSession::OnMessageReceived(QString message, double frequency, double, QString reportText, double, QString,
                                         bool sendNow)
{
    if (!parseQsoMessage(message))
        return false;
    const QString w0 = w(0), w1 = w(1), w2 = w(2);
    switch (step) {
    case 0: {
        if (w0 != myCall || !IsCallWord(w1) || w2.isEmpty())
            return false;
        QString report;
        // A caller may open with a report instead of a locator. The leading R is cut off, so
        // "R-07" is kept as "-07".
        if (WS_IsRogerReport(w2))
            report = w2.mid(1);
        else if (WS_StartsWithSign(w2))
            report = w2;
        // A digit in the third or fourth place is enough to pass as a locator, as in "FN42".
        // "RR73" has digits there as well and is ruled out by name.
        const bool locatorLike = w2 != QLatin1String("RR73") && (isDigitAt(w2, 2) || isDigitAt(w2, 3));
        if (report.isEmpty() && !locatorLike)
            return false;
        if (!report.isEmpty())
            dxReport = report;
        // A report never becomes the locator the log receives.
        if (IsGrid4(w2) && w2 != QLatin1String("RR73"))
            dxGrid = w2;
        // The call and the report are stored before moveTo, which fills the reply from them.
        dxCall = w1;
        myReport = reportText;
        setFrequencyText(frequency);
        moveTo(1, kRunCQRows[1], sendNow);
        status = QStringLiteral("Call Received. Sending Report...");
        return true;
    }
    case 1:
        if (w0 != myCall || w1 != dxCall)
            return false;
        if (WS_IsRogerReport(w2)) {
            dxReport = w2.mid(1);
            moveTo(2, kRunCQRows[2], sendNow);
            status = QStringLiteral("Report Received. Sending RR73...");
            // The contact is handed to the log at the roger-report, without waiting for a 73 that
            // may never be heard.
            logTime = nowUtc();
            logRequested = true;
            return true;
        }
        // A repeated answer: the report again, with this decode's SNR; the
        // repeats of the transceiver send it without counting anew.
        myReport = reportText;
        setFrequencyText(frequency);
        setMessage(1, rowMessage(kRunCQRows[1]));
        if (transceiver)
            transceiver->currentMessage = messages.at(1);
        return true;
    case 2:
        if (w0 != myCall || w1 != dxCall || !isSeventyThree(w2))
            return false;
        // Back at step 0 the list still holds the CQ as its first message, while complete tells
        // the owner that this contact is over.
        step = 0;
        complete = true;
        status = QStringLiteral("Done.");
        if (transceiver) {
            transceiver->TerminateExchange();
            transceiver->SetExchangeState(ExchangeDone);
        }
        return true;
    default:
        return false;
    }
}

// The result is one more than the step being answered: "FN42" answers the CQ at step 0 and gives
// 1, "R-07" answers the report at step 1 and gives 2.
int FT4_RunCQSession::StepForMessage(QString message)
{
    if (!parseQsoMessage(message) || w(0) != myCall)
        return -1;
    const QString w2 = w(2);
    // A roger-report has four characters as well: it is checked first.
    if (WS_IsRogerReport(w2))
        return 2;
    if (isLocatorWord(w2))
        return 1;
    return isSeventyThree(w2) ? 0 : -1;
}

// Works on the third word alone, without checking whom the text is addressed to, so it needs no
// session.
int FT4_RunCQSession::ClassifyMessage(QString message)
{
    if (message.trimmed().isEmpty())
        return -1;
    const QString w2 = classifiedWord(message);
    if (WS_IsRogerReport(w2))
        return 2;
    if (isLocatorWord(w2))
        return 1;
    return isSeventyThree(w2) ? 0 : -1;
}

// --------------------------------------------------- search and pounce

FT4_SnPSession::FT4_SnPSession(FT4_Transceiver *transceiver) : FT4_Session(transceiver, QStringLiteral("SnP")) {}

bool FT4_SnPSession::GenerateMessages()
{
    // Only the other call is required. The report in message 1 is filled in again by moveTo once
    // the station has been heard.
    if (dxCall.isEmpty())
        return false;
    messages.clear();
    for (const Row &row : kAnswerRows)
        messages.append(rowMessage(row));
    return true;
}

bool FT4_SnPSession::Start()
{
    return startCalling();
}

// Step 0 waits for the report and step 1 for the acknowledgement; at step 2 the 73 is due and no
// further text is taken. Completion then comes from the transceiver's state change, not from a
// decode.
bool FT4_SnPSession::OnMessageReceived(QString message, double frequency, double, QString reportText, double, QString,
                                       bool sendNow)
{
    if (!parseQsoMessage(message))
        return false;
    const QString w0 = w(0), w1 = w(1), w2 = w(2);
    switch (step) {
    case 0:
        // A text for someone else never moves the contact. If the wanted station sent it and it is
        // not a CQ, dxBusy is raised, yet the result stays false, so the flag has to be looked at
        // separately.
        if (w0 != myCall) {
            // The station answers or works someone else.
            if (!w0.startsWith(QLatin1String("CQ")) && w1 == dxCall)
                dxBusy = true;
            return false;
        }
        if (w1 != dxCall || !WS_StartsWithSign(w2))
            return false;
        takeReport(w2, frequency, reportText);
        moveTo(1, kAnswerRows[1], sendNow);
        status = QStringLiteral("Report Received. Sending R+dB...");
        return true;
    case 1:
        if (w0 != myCall || w1 != dxCall)
            return false;
        if (isAcknowledgement(w2)) {
            // The 73 carries no report, so the text from GenerateMessages is used as it stands and
            // moveTo is not needed.
            step = 2;
            if (sendNow)
                TransmitCurrentStep(true);
            logTime = nowUtc();
            logRequested = true;
            return true;
        }
        if (!WS_StartsWithSign(w2))
            return false;
        // The station repeated its report, so it missed the roger: the reply is rebuilt with the
        // newest values and the step stays at 1.
        takeReport(w2, frequency, reportText);
        moveTo(1, kAnswerRows[1], sendNow);
        return true;
    default:
        return false;
    }
}

int FT4_SnPSession::StepForMessage(QString message)
{
    return answeringStep(message);
}

int FT4_SnPSession::ClassifyMessage(QString message)
{
    if (message.trimmed().isEmpty())
        return -1;
    const QString w2 = classifiedWord(message);
    if (WS_StartsWithSign(w2))
        return 1;
    if (isAcknowledgement(w2))
        return 2;
    return isSeventyThree(w2) ? 0 : -1;
}

void FT4_SnPSession::slotOnTransceiverStateChanged(FT4_MessagesExchandeState Previous, FT4_MessagesExchandeState)
{
    // The 73 has just gone out (or was stopped): sent once, whatever the
    // retries say.
    if (step != 2 || Previous != Transmitting)
        return;
    complete = true;
    status = QStringLiteral("Done.");
    if (transceiver)
        transceiver->TerminateExchange();
}

// --------------------------------------------------------------- Hound

FT4_HoundSession::FT4_HoundSession(FT4_Transceiver *transceiver) : FT4_Session(transceiver, QStringLiteral("Hound")) {}

bool FT4_HoundSession::GenerateMessages()
{
    if (dxCall.isEmpty())
        return false;
    messages.clear();
    // Two messages are enough, because the Fox's acknowledgement ends the contact and step 2 is
    // never entered.
    messages.append(rowMessage(kAnswerRows[0]));
    messages.append(rowMessage(kAnswerRows[1]));
    return true;
}

bool FT4_HoundSession::Start()
{
    return startCalling();
}

// A combined text such as "A RR73; B <F> -12" serves two Hounds. For B, at step 0, the own call is
// the third word and the report the fifth; for A, at step 1, the own call comes first and the
// acknowledgement second. In both cases the Fox is looked for in the fourth word.
bool FT4_HoundSession::OnMessageReceived(QString message, double frequency, double, QString reportText, double, QString,
                                         bool sendNow)
{
    // An empty dxCall must be refused, since contains() is true for an empty text and any fourth
    // word would then pass as the Fox.
    if (!parseQsoMessage(message) || dxCall.isEmpty())
        return false;
    const QString w0 = w(0), w1 = w(1), w2 = w(2), w3 = w(3), w4 = w(4);
    switch (step) {
    case 0: {
        QString report;
        if (w0 == myCall) {
            if (w1 == dxCall && WS_StartsWithSign(w2))
                report = w2;
        } else if (w2 == myCall && w3.contains(dxCall) && WS_StartsWithSign(w4)) {
            // The Fox's combined message: another Hound's roger first.
            report = w4;
        }
        if (report.isEmpty())
            return false;
        takeReport(report, frequency, reportText);
        moveTo(1, kAnswerRows[1], sendNow);
        status = QStringLiteral("Report Received. Sending R+dB...");
        return true;
    }
    case 1: {
        if (w0 != myCall)
            return false;
        const bool direct = w1 == dxCall && isAcknowledgement(w2);
        // contains() finds the Fox's call inside its brackets, and the prefix tests allow a
        // separator after the acknowledgement.
        const bool combined = w1 != dxCall && w3.contains(dxCall)
                              && (w1.startsWith(QLatin1String("RR73")) || w1.startsWith(QLatin1String("RR83"))
                                  || w1.startsWith(QLatin1String("RRR")));
        if (!direct && !combined)
            return false;
        // Nothing is sent from here: complete and logRequested carry the result to the mode
        // object.
        step = 0;
        complete = true;
        status = QStringLiteral("Done.");
        logTime = nowUtc();
        logRequested = true;
        return true;
    }
    default:
        return false;
    }
}

// Judges texts that begin with the own call; a combined text naming this station third is read in
// OnMessageReceived.
int FT4_HoundSession::StepForMessage(QString message)
{
    return answeringStep(message);
}

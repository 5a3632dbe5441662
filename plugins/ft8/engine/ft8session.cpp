/*
 * Runs a QSO as a list of ready-made messages and an index into it, Step, for three kinds of
 * contact: standard, CQ WW contest and Hound. A received message is split into Words, its
 * addressee and sender are checked against MyCall and HisCall, and what it carries picks the next
 * Step, whose text goes to the Transceiver. Templates are filled from the session's current
 * fields, so the call and the report must be set before the messages are generated. The
 * Transceiver's state changes come back through OnExchangeStateChanged, which closes a standard or
 * contest QSO once its last message has been sent.
 */
#include "plugins/ft8/engine/ft8session.h"

#include "plugins/dsp/msg77tables.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "plugins/weaksignal/engine/wsmessagewords.h"

#include <cmath>

namespace {

// An entry that pads the parsed words: not empty, yet never a call, grid
// or report.
const QString kPadding = QStringLiteral("        ");

// A locator (or a contest exchange in locator form). "RR73" has the form of
// a locator too, but in a message it is always the roger.
bool isGrid(const QString &word)
{
    // Let through here, an RR73 would be stored as HisGrid and would move a session at step 0 on
    // to step 2.
    return (IsGrid4(word) || IsGrid6(word)) && word != QLatin1String("RR73");
}

QDateTime nowUtc()
{
    return FT8V2_Clock::NowUtc();
}

using Row = FT8V2_Session::MessageRow;

// The six steps of the standard QSO.
const Row kStandardRows[] = {
    {{"CQ %M", "CQ %M", "CQ %M %G", "CQ %M %G"}},
    {{"<%H> %M", "<%H> %M", "<%H> %M %G", "%H %M %G"}},
    {{"<%H> %M %R", "%H <%M> %R", "<%H> %M %R", "%H %M %R"}},
    {{"<%H> %M R%R", "%H <%M> R%R", "<%H> %M R%R", "%H %M R%R"}},
    {{"%H <%M> %W", "%H <%M> %W", "<%H> %M %W", "%H %M %W"}},
    {{"%H <%M> 73", "%H <%M> 73", "%H <%M> 73", "%H %M 73"}},
};

// The contest's five steps, and its CQ before another station is known.
const Row kCQWWRows[] = {
    {{"CQ WW %M", "CQ WW %M", "CQ WW %M %X", "CQ WW %M %X"}},
    {{"%H <%M> %X", "%H <%M> %X", "<%H> %M %X", "%H %M %X"}},
    {{"%H %M R %X", "%H <%M> R %X", "<%H> %M R %X", "%H %M R %X"}},
    {{"<%H> %M RR73", "<%H> %M RR73", "%H <%M> RR73", "%H %M RR73"}},
    {{"<%H> %M 73", "<%H> %M 73", "%H <%M> 73", "%H %M 73"}},
};
// Differs from the contest's first row only in its first two variants, which leave out the WW.
const Row kCQWWCallingRow = {{"CQ %M", "CQ %M", "CQ WW %M %X", "CQ WW %M %X"}};

// The Hound's two steps.
const Row kHoundRows[] = {
    {{"<%H> %M", "<%H> %M", "<%H> %M %G", "%H %M %G"}},
    {{"<%H> %M R%R", "%H <%M> R%R", "<%H> %M R%R", "%H %M R%R"}},
};

} // namespace

// ---------------------------------------------------------------- base

FT8V2_Session::FT8V2_Session(FT8V2_Transceiver *transceiver)
{
    // Named with its class because a virtual call from a constructor does not reach a derived
    // override anyway.
    FT8V2_Session::Reset();
    Transceiver = transceiver;
    if (Transceiver)
        connect(Transceiver, &FT8V2_Transceiver::SignalStateChanged, this,
                &FT8V2_Session::slotOnTransceiverStateChanged);
}

FT8V2_Session::FT8V2_Session(FT8V2_Transceiver *transceiver, const QString &name) : FT8V2_Session(transceiver)
{
    setObjectName(name);
    // Reset left Step at -1, where no message is taken; at 0 the session can react to a call.
    Step = 0;
    IsComplete = false;
}

FT8V2_Session::~FT8V2_Session()
{
    if (Transceiver)
        disconnect(Transceiver, nullptr, this, nullptr);
}

void FT8V2_Session::OnExchangeStateChanged(int, int) {}

bool FT8V2_Session::GenerateMessages()
{
    // The derived versions call this last. The standard session passes the result on, while the
    // contest and the Hound ignore it and report success without a transceiver too.
    return Transceiver != nullptr;
}

bool FT8V2_Session::AnswerMessage(QString, QString report)
{
    // The base only notes the report; false says that no answer was made.
    ReportSent = report;
    return false;
}

bool FT8V2_Session::Start()
{
    if (!Transceiver)
        return false;
    // Starting neither builds messages nor sends one; it only puts the session at its first step.
    StartTime = nowUtc();
    Step = 0;
    Running = true;
    return true;
}

void FT8V2_Session::Stop()
{
    if (Transceiver)
        Transceiver->TerminateExchange();
    Running = false;
}

void FT8V2_Session::AddManualMessage(QString text)
{
    // An empty text is appended as well, since a message's place in the list is its step number.
    // simplified() removes the blanks that an empty field leaves in a template.
    Messages.append(text.simplified());
}

bool FT8V2_Session::OnMessageReceived(QString, double, double, QString report, double, QString, bool)
{
    ReportSent = report;
    return true;
}

bool FT8V2_Session::TransmitCurrentStep(bool force)
{
    // Step is -1 after Reset, and Messages is empty after a failed generation; both end here with
    // nothing sent.
    if (!Transceiver || Step < 0 || Step >= Messages.size())
        return false;
    const QString &message = Messages.at(Step);
    // A step without a message (no other station yet) is not put on the
    // air as an empty text.
    if (message.trimmed().isEmpty())
        return false;
    // Without the exchange the text is only placed in the transceiver and no transmission is
    // requested here.
    if (UseExchange)
        Transceiver->StartExchange(message, MaxRetries, force);
    else
        Transceiver->Message = message;
    return true;
}

bool FT8V2_Session::TransmitMessage(QString text, bool force)
{
    if (text.isEmpty() || !Transceiver)
        return false;
    // The same text is already on the air, so it is not started a second time.
    if (Transceiver->Transmitting.load() && Transceiver->Message == text)
        return true;
    // Step follows the text, so the QSO goes on from the message chosen. If a text occurs twice,
    // the earlier step is taken.
    const int i = Messages.indexOf(text);
    if (i >= 0)
        Step = i;
    else if (!force)
        return false;
    TransmitCurrentStep(force);
    return true;
}

void FT8V2_Session::Reset()
{
    // MyCall, HisCall and HisGrid are not touched, so a caller can set the other station before or
    // after this. The reports do go back to +00 and must be set afterwards.
    ReportSent = QStringLiteral("+00");
    ReportReceived = QStringLiteral("+00");
    Step = -1;
    StatusText.clear();
    ReportsExchanged = false;
    Running = false;
    IsComplete = false;
    OtherQsoSeen = false;
    Messages.clear();
}

bool FT8V2_Session::ParseWords(const QString &message)
{
    // Words is shared by all later word() calls and holds only the latest message parsed.
    return WS_ParseWords(message, WordCount, kPadding, Words);
}

bool FT8V2_Session::IsNonstandardCall(const QString &call)
{
    return WS_IsCompoundCall(call);
}

QString FT8V2_Session::CurrentMessage() const
{
    return Step >= 0 && Step < Messages.size() ? Messages.at(Step) : QString();
}

bool FT8V2_Session::IsExchangeStarting() const
{
    if (!Transceiver)
        return false;
    const int state = Transceiver->State.load();
    return state == int(XState::Starting) || state == int(XState::Transmitting);
}

QString FT8V2_Session::FillTemplate(const MessageRow &row, const QString &rogerWord) const
{
    // Reads ReportSent at the time of the call: a report changed later shows up only once the
    // message is generated again.
    return WS_FillTemplate(row, {MyCall, MyGrid, HisCall, ReportSent, rogerWord});
}

void FT8V2_Session::slotOnTransceiverStateChanged(FT8V2_MessagesExchandeState Previous,
                                                  FT8V2_MessagesExchandeState Next)
{
    OnExchangeStateChanged(int(Previous), int(Next));
}

QString FT8V2_Session::word(int i) const
{
    // An index outside the list gives an empty string, so the sessions can ask for a word without
    // checking the message's length.
    return i >= 0 && i < Words.size() ? Words.at(i) : QString();
}

bool FT8V2_Session::lastStepSent(int previous, int lastStep)
{
    // Only a change out of Transmitting counts, so reaching the last step is not enough: its
    // message must have been on the air. The caller decides where Step goes next.
    if (Step != lastStep || previous != int(XState::Transmitting))
        return false;
    markDone();
    if (Transceiver)
        Transceiver->TerminateExchange();
    return true;
}

void FT8V2_Session::endExchange()
{
    if (!Transceiver)
        return;
    // The state is set after the termination, so that ExchangeDone is the last one set here.
    Transceiver->TerminateExchange();
    Transceiver->SetExchangeState(int(XState::ExchangeDone));
}

void FT8V2_Session::markDone()
{
    IsComplete = true;
    StatusText = QStringLiteral("Done.");
}

bool FT8V2_Session::clearMessages(bool needGrid)
{
    // Cleared before the check, so without the station's own data no old message is left to send.
    // The default report keeps R%R from shrinking to a bare R; it becomes R+00.
    Messages.clear();
    if (ReportSent.isEmpty())
        ReportSent = QStringLiteral("+00");
    return !MyCall.isEmpty() && (!needGrid || !MyGrid.isEmpty());
}

void FT8V2_Session::fillMessages(const MessageRow *rows, int count, const MessageRow &calling, const QString &rogerWord)
{
    Messages.reserve(count);
    // Without another station only the call to all can be written. The other steps get empty
    // entries, so that the list keeps its full length and TransmitCurrentStep refuses them.
    if (HisCall.isEmpty()) {
        AddManualMessage(FillTemplate(calling));
        for (int i = 1; i < count; ++i)
            AddManualMessage(QString());
        return;
    }
    for (int i = 0; i < count; ++i)
        AddManualMessage(FillTemplate(rows[i], rogerWord));
}

void FT8V2_Session::setHisFrequency(double frequency)
{
    // Rounded to whole hertz: 1234.6 gives 1235. Ten digits keep a value such as 14075235 out of
    // exponent form, which the default six would not.
    HisFrequency = QString::number(std::round(frequency), 'g', 10);
}

// ------------------------------------------------------------ standard

FT8V2_StandardSession::FT8V2_StandardSession(FT8V2_Transceiver *transceiver)
    : FT8V2_Session(transceiver, QStringLiteral("FT8V2_StandardSession"))
{
}

void FT8V2_StandardSession::OnExchangeStateChanged(int previous, int)
{
    // After the 73 has gone out the session returns to its CQ step.
    if (lastStepSent(previous, 5))
        Step = 0;
}

bool FT8V2_StandardSession::GenerateMessages()
{
    if (!clearMessages(false))
        return false;
    fillMessages(kStandardRows, 6, kStandardRows[0], RogerWord);
    // Only step 0 has a text while the other call is empty. With a call known, a valid Step is
    // kept, so messages can be generated again in the middle of a QSO.
    if (HisCall.isEmpty() || Step == -1 || Step >= Messages.size())
        Step = 0;
    return FT8V2_Session::GenerateMessages();
}

bool FT8V2_StandardSession::AnswerMessage(QString message, QString report)
{
    if (!ParseWords(message))
        return false;
    Reset();
    ReportSent = report;
    int a = -1;
    // The sender is the second word, as in "CQ HisCall grid" or "MyCall HisCall -07", or the third
    // when a word stands between CQ and the call.
    if (IsValidCall(word(1)))
        a = 1;
    else if (IsValidCall(word(2)))
        a = 2;
    else
        return false;
    // A grid belongs to its call: it is kept when the same station is answered again and dropped
    // for a new one.
    if (word(a) != HisCall) {
        HisCall = word(a);
        HisGrid.clear();
    }
    // The word after the call tells how far he is, and Step becomes the reply to it: "MyCall
    // HisCall R-07" stores -07 as the report received and gives step 4, the roger.
    const QString w = word(a + 1);
    if (isGrid(w)) {
        HisGrid = w;
        Step = word(0) == QLatin1String("CQ") ? 1 : 2;
    } else if (WS_StartsWithSign(w)) {
        ReportReceived = w;
        Step = 3;
    } else if (WS_IsRogerReport(w)) {
        ReportReceived = w.mid(1);
        Step = 4;
    } else if (w == QLatin1String("R73") || w == QLatin1String("RRR")) {
        Step = 5;
    }
    // A message to someone else or to all is no reply to this station, so whatever it carried, the
    // QSO opens with the first call.
    if (word(0) != MyCall)
        Step = 1;
    if (GenerateMessages())
        TransmitCurrentStep(true);
    return true;
}

bool FT8V2_StandardSession::complete()
{
    // Step leaves 5 before endExchange changes the transceiver's state, so a state change arriving
    // from there no longer matches the last step in lastStepSent.
    Step = 0;
    markDone();
    endExchange();
    return true;
}

bool FT8V2_StandardSession::OnMessageReceived(QString message, double frequency, double, QString report, double,
                                              QString, bool transmitNow)
{
    // While a message is starting or on the air, neither Step nor the texts may change under it.
    if (IsExchangeStarting())
        return false;
    if (!ParseWords(message) || Step < 0 || Step > 5)
        return false;
    const QString w0 = word(0), w1 = word(1), w2 = word(2);
    const bool toMe = w0 == MyCall;
    const bool fromHim = toMe && w1 == HisCall;
    // Moves to a step: messages regenerated, sent at once when asked.
    auto moveTo = [&](int step) {
        // Step is set first because GenerateMessages keeps a valid one; the new texts then carry
        // the report just stored.
        Step = step;
        GenerateMessages();
        if (transmitNow)
            TransmitCurrentStep(true);
    };
    auto rogered = [&]() {
        ReportTime = nowUtc();
        ReportsExchanged = true;
    };
    // Step names the message last sent: 0 CQ, 1 first call, 2 report, 3 R and report, 4 roger, 5
    // 73. Each case accepts only what can follow it.
    switch (Step) {
    case 0: {
        if (!toMe || w1.isEmpty() || w2.isEmpty() || !IsValidCall(w1))
            return false;
        // A caller may skip steps: a grid is answered with a report (2), a plain report such as
        // -12 with R and a report (3), and an R-12 with the roger (4).
        int next = -1;
        if (isGrid(w2)) {
            HisGrid = w2;
            next = 2;
        } else if (WS_StartsWithSign(w2)) {
            ReportReceived = w2;
            next = 3;
        } else if (WS_IsRogerReport(w2)) {
            ReportReceived = w2.mid(1);
            next = 4;
        } else {
            return false;
        }
        // Must come before moveTo: with an empty HisCall, GenerateMessages would put Step back to
        // 0 and write only the CQ.
        HisCall = w1;
        ReportSent = report;
        setHisFrequency(frequency);
        moveTo(next);
        StatusText = QStringLiteral("Call Received. Sending Report...");
        return true;
    }
    case 1:
        if (!toMe) {
            // He is working someone else.
            if (!w0.startsWith(QLatin1String("CQ")) && w1 == HisCall)
                OtherQsoSeen = true;
            return false;
        }
        if (!fromHim)
            return false;
        setHisFrequency(frequency);
        // No report has been sent to him yet at this step, so the newest one is used.
        ReportSent = report;
        if (WS_StartsWithSign(w2)) {
            // His report is in but ours goes out only now, so the exchange does not count as
            // complete until he rogers it.
            ReportReceived = w2;
            moveTo(3);
            return true;
        }
        if (!WS_IsRogerReport(w2))
            return false;
        ReportReceived = w2.mid(1);
        moveTo(4);
        rogered();
        return true;
    case 2:
        // The report sent stays the one that went out at this step, so
        // the log gets what he received.
        if (!fromHim)
            return false;
        setHisFrequency(frequency);
        if (!WS_IsRogerReport(w2))
            return false;
        ReportReceived = w2.mid(1);
        moveTo(4);
        rogered();
        return true;
    case 3:
    case 4:
        if (!fromHim)
            return false;
        // The texts need no new generation, since the 73 holds neither a report nor the roger
        // word.
        if (WS_IsOneOf(w2, {"RR73", "R73", "RRR"})) {
            Step = 5;
            if (transmitNow)
                TransmitCurrentStep(true);
            rogered();
            return true;
        }
        // He has already signed off, so the QSO closes without a 73 in return.
        if (w2 == QLatin1String("73"))
            return complete();
        return false;
    case 5:
        // Whatever his message says, hearing from him at this step closes the QSO.
        return fromHim && complete();
    default:
        return false;
    }
}

void FT8V2_StandardSession::Reset()
{
    FT8V2_Session::Reset();
}

// --------------------------------------------------------------- CQ WW

FT8V2_CQWWSession::FT8V2_CQWWSession(FT8V2_Transceiver *transceiver)
    : FT8V2_Session(transceiver, QStringLiteral("CQWW"))
{
}

void FT8V2_CQWWSession::OnExchangeStateChanged(int previous, int)
{
    // The step stays.
    lastStepSent(previous, 4);
}

bool FT8V2_CQWWSession::GenerateMessages()
{
    // Unlike the standard session, the contest needs the station's own grid as well as its call.
    if (!clearMessages(true))
        return false;
    fillMessages(kCQWWRows, 5, kCQWWCallingRow, QString());
    FT8V2_Session::GenerateMessages();
    // Only a step past the end is corrected; the -1 that Reset leaves stays, and the caller has to
    // set Step.
    if (Step >= Messages.size())
        Step = 0;
    return true;
}

bool FT8V2_CQWWSession::AnswerMessage(QString message, QString report)
{
    if (!ParseWords(message))
        return false;
    const bool cqww = word(0) == QLatin1String("CQ") && word(1) == QLatin1String("WW");
    const QString call = word(cqww ? 2 : 3);
    if (!IsValidCall(call))
        return false;
    HisCall = call;
    Reset();
    // Set after Reset, which would put it back to +00, and before the messages are generated from
    // it.
    ReportSent = report;
    Step = 1;
    // Without UseExchange the messages are only prepared here, whereas the standard session also
    // hands its text to the transceiver.
    if (GenerateMessages() && UseExchange)
        TransmitCurrentStep(true);
    return true;
}

bool FT8V2_CQWWSession::OnMessageReceived(QString message, double frequency, double, QString, double, QString,
                                          bool transmitNow)
{
    // Every report is the contest's fixed one.
    const QString report = QStringLiteral("+22");
    if (!ParseWords(message))
        return false;
    const QString w0 = word(0), w1 = word(1), w2 = word(2), w3 = word(3);
    const bool fromHim = w0 == MyCall && w1 == HisCall;
    const bool roger = WS_IsOneOf(w2, {"RR73", "RRR", "R73", "73"});
    // His exchange taken (steps 1 and 2): the reports count as exchanged.
    auto exchanged = [&](int step) {
        // Step is set after the generation here, and when that fails the empty list keeps
        // TransmitCurrentStep from sending.
        setHisFrequency(frequency);
        ReportSent = report;
        GenerateMessages();
        ReportReceived = QStringLiteral("+00");
        ReportTime = nowUtc();
        ReportsExchanged = true;
        Step = step;
        if (transmitNow)
            TransmitCurrentStep(true);
        return true;
    };
    switch (Step) {
    case 0: {
        if (w0 != MyCall || !IsValidCall(w1))
            return false;
        HisCall = w1;
        int next = -1;
        // "MyCall HisCall grid" is a first exchange and gets R with our own (2). "MyCall HisCall R
        // grid" already confirms ours and gets RR73 (3).
        if (isGrid(w2)) {
            HisGrid = w2;
            next = 2;
        } else if (isGrid(w3)) {
            HisGrid = w3;
            next = 3;
        } else {
            return false;
        }
        setHisFrequency(frequency);
        ReportSent = report;
        GenerateMessages();
        Step = next;
        if (transmitNow)
            TransmitCurrentStep(true);
        return true;
    }
    case 1:
        if (!fromHim)
            return false;
        // With or without an R before it, his grid is answered with RR73.
        if (isGrid(w2))
            HisGrid = w2;
        else if (isGrid(w3))
            HisGrid = w3;
        else
            return false;
        return exchanged(3);
    case 2:
        // Besides a roger, his known grid heard again counts as confirmation; the reply is the 73
        // of step 4.
        if (!fromHim || !(roger || w2 == HisGrid || w3 == HisGrid))
            return false;
        return exchanged(4);
    case 3:
        // After our RR73 his roger or 73 ends the contact with nothing more sent. Step 4 takes no
        // message at all: it ends in OnExchangeStateChanged when the 73 has gone out.
        if (!fromHim || !roger)
            return false;
        setHisFrequency(frequency);
        ReportSent = report;
        Step = 0;
        markDone();
        endExchange();
        return true;
    default:
        return false;
    }
}

// --------------------------------------------------------------- Hound

FT8V2_HoundSession::FT8V2_HoundSession(FT8V2_Transceiver *transceiver)
    : FT8V2_Session(transceiver, QStringLiteral("FT8V2_HoundSession"))
{
}

bool FT8V2_HoundSession::GenerateMessages()
{
    // A Hound does not call CQ, so without the Fox's call there is nothing to write.
    if (HisCall.isEmpty())
        return false;
    Messages.clear();
    for (const Row &row : kHoundRows)
        Messages.append(FillTemplate(row));
    FT8V2_Session::GenerateMessages();
    if (Step >= Messages.size())
        Step = 0;
    return true;
}

bool FT8V2_HoundSession::OnMessageReceived(QString message, double frequency, double, QString report, double, QString,
                                           bool transmitNow)
{
    if (!ParseWords(message))
        return false;
    // Without a Fox every word would "contain" its call.
    if (HisCall.isEmpty())
        return false;
    const QString w0 = word(0), w1 = word(1), w2 = word(2), w3 = word(3), w4 = word(4);
    switch (Step) {
    case 0: {
        QString received;
        // The Fox answers either directly, "MyCall Fox -12", or in the second part of a double
        // message, "Other RR73; MyCall <Fox> -12". There the report is the fifth word, and
        // contains() finds the call inside its brackets.
        if (w0 == MyCall && w1 == HisCall && WS_StartsWithSign(w2))
            received = w2;
        else if (w0 != MyCall && w2 == MyCall && w3.contains(HisCall) && WS_StartsWithSign(w4))
            received = w4; // the second part of a multi-answer message
        else
            return false;
        ReportReceived = received;
        setHisFrequency(frequency);
        ReportSent = report;
        Step = 1;
        // Only the second message carries the report, so it alone is filled again with the new
        // ReportSent.
        if (Messages.size() > 1)
            Messages[1] = FillTemplate(kHoundRows[1]);
        if (transmitNow)
            TransmitCurrentStep(true);
        ReportTime = nowUtc();
        ReportsExchanged = true;
        StatusText = QStringLiteral("Report Received. Sending R+dB...");
        return true;
    }
    case 1: {
        if (w0 != MyCall)
            return false;
        const auto rogers = {"RR73", "RR83", "RRR"};
        // The roger is the third word of a direct message. In a double one, "MyCall RR73; Other
        // <Fox> -08", it is the second and has a semicolon attached, hence the comparison by its
        // beginning.
        bool done = w1 == HisCall && WS_IsOneOf(w2, rogers);
        if (!done && w1 != HisCall && w3.contains(HisCall)) {
            for (const char *r : rogers)
                done = done || w1.startsWith(QLatin1String(r));
        }
        if (!done)
            return false;
        // The Hound has no 73 to send: the Fox's roger completes the QSO, and its time replaces
        // the one noted with the report.
        Step = 0;
        markDone();
        ReportTime = nowUtc();
        ReportsExchanged = true;
        return true;
    }
    default:
        return false;
    }
}

// The FT4 mode object's QSO side: the standard messages, the message list
// and the free text, answering a decode by double-click, the sessions'
// creation, start, feeding and stop, the reaction to the exchange states,
// the session output timer and the log hand-off to the host's log bar.

#include "plugins/ft4/engine/ft4session.h"
#include "plugins/ft4/ft4codec.h"
#include "plugins/ft4/ft4kovmode.h"
#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/ft4/ft4widget.h"
#include "plugins/weaksignal/engine/wsmessagewords.h"
#include "plugins/weaksignal/engine/wsrowtext.h"
#include "plugins/weaksignal/ui/wsloghandoff.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>

#include <cmath>

namespace {

using Row = WS_MessageRow;

// Columns: both calls compound, own compound, other compound, both
// standard.
const Row kCQRow = {{"CQ %M", "CQ %M", "CQ %M %G", "CQ %M %G"}};
// The call with the grid, the report, the roger-report, RR73 and 73.
const Row kStandardRows[] = {
    {{"<%H> %M", "<%H> %M", "<%H> %M %G", "%H %M %G"}},
    {{"<%H> %M %R", "%H <%M> %R", "<%H> %M %R", "%H %M %R"}},
    {{"<%H> %M R%R", "%H <%M> R%R", "<%H> %M R%R", "%H %M R%R"}},
    {{"%H <%M> RR73", "%H <%M> RR73", "%H <%M> RR73", "%H %M RR73"}},
    {{"%H <%M> 73", "%H <%M> 73", "%H <%M> 73", "%H %M 73"}},
};
// A Hound sends only the call with the grid and the roger-report.
const Row *const kHoundRows[] = {&kStandardRows[0], &kStandardRows[2]};

const char kNotSent[] = "Not sent: a free text carries at most 13 characters of A-Z, 0-9, blank and + - . / ?";

} // namespace

// The text of the session's current step, or an empty string when there is no session or its step
// lies outside the message list. Callers can therefore test it for "CQ" without checking the
// session first.
QString FT4_KovMode::sessionMessage() const
{
    if (!session || session->step < 0 || session->step >= session->messages.size())
        return QString();
    return session->messages.at(session->step);
}

// The old session is deleted here, so next must be a different object, or nullptr to leave none.
// sessionRunning is not touched: StartSession() or answerCallToMe() sets it for the new session.
void FT4_KovMode::replaceSession(FT4_Session *next)
{
    delete session;
    session = next;
}

// Hands the operator's view of the QSO to the session, which must exist. The values travel back in
// FeedSession() and serveSessionRequests(). The report received from the partner is not handed
// over.
void FT4_KovMode::fillSession()
{
    session->myCall = myCall;
    session->myGrid = myGrid;
    session->myReport = myReport;
    session->dxCall = hisCall;
    session->dxGrid = hisGrid;
}

void FT4_KovMode::showQsoFields()
{
    if (!widget)
        return;
    widget->EditHisCall->setText(hisCall);
    widget->EditHisGrID->setText(hisGrid);
    widget->EditMyReport->setText(myReport);
}

// Enables every second slot and disables the others: with odd true these are slots 1, 3, 5 and so
// on, with false 0, 2, 4. The widget may be missing, the transceiver may not.
void FT4_KovMode::chooseSlots(bool odd)
{
    if (widget)
        (odd ? widget->RadioButtonOdd : widget->RadioButtonEven)->setChecked(true);
    for (int i = 0; i < FT4_Transceiver::kSlots; ++i)
        transceiver->slotEnabled[i] = (i % 2 == 1) == odd;
}

// Only switches the audio on. With autoEnableTx off it stays as it was, so a session can run
// without being heard.
void FT4_KovMode::enableAudioOnStart()
{
    if (autoEnableTx && transceiver)
        transceiver->audioEnabled = true;
}

// ------------------------------------------------ standard messages

void FT4_KovMode::GenerateStandardMessages()
{
    // The list is rebuilt from nothing and stays empty without an own call and grid. It is more
    // than a display: SendMessage() starts an automatic session only for a text found in it.
    if (!widget)
        return;
    QListWidget *list = widget->ListWidgetManualMessages;
    list->clear();
    if (myCall.isEmpty() || myGrid.isEmpty())
        return;
    // The report filled in is the one given to the partner. With K1ABC in FN42, partner W9XYZ and
    // report -07, the standard rows read "W9XYZ K1ABC FN42", "W9XYZ K1ABC -07", "W9XYZ K1ABC R-07"
    // and so on.
    const WS_TemplateFields fields {myCall, myGrid, hisCall, myReport, QString()};
    if (!houndMode)
        list->addItem(WS_FillTemplate(kCQRow, fields));
    if (!hisCall.isEmpty()) {
        if (houndMode) {
            for (const Row *row : kHoundRows)
                list->addItem(WS_FillTemplate(*row, fields));
        } else {
            for (const Row &row : kStandardRows)
                list->addItem(WS_FillTemplate(row, fields));
        }
    }
    // Row 0 is the CQ, or for a Hound the call with the grid, once there is a partner.
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void FT4_KovMode::ClearQSOData()
{
    // Empties the mode's fields and their edits only. The message list keeps the old partner until
    // GenerateStandardMessages() runs, and a session keeps its own copies.
    hisCall.clear();
    hisGrid.clear();
    hisReport.clear();
    myReport.clear();
    showQsoFields();
}

int FT4_KovMode::FindManualMessage(const QString &text)
{
    // The lookup also selects the row it finds; without a match the selection stays as it was. The
    // comparison is exact, case and blanks included. Without a widget the answer is -1, as for an
    // unknown text.
    if (!widget)
        return -1;
    QListWidget *list = widget->ListWidgetManualMessages;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            list->setCurrentRow(i);
            return i;
        }
    }
    return -1;
}

int FT4_KovMode::SelectCurrentMessage()
{
    return transceiver ? FindManualMessage(transceiver->currentMessage) : -1;
}

// ------------------------------------------------ the list and free text

void FT4_KovMode::slotOnButtonManualGenegateClicked()
{
    GenerateStandardMessages();
}

void FT4_KovMode::slotOnListWidgetManualMessagesItemClicked(QListWidgetItem *Item)
{
    if (!Item || !widget)
        return;
    const QString text = Item->text().trimmed();
    widget->ComboBoxFreeText->setCurrentText(text);
    // Without a running session a click only fills the free text field. With one, the text is
    // forced into the exchange at once.
    if (!sessionRunning || !session || !transceiver)
        return;
    // Late in a transmission the pick replaces the step's message.
    if (transceiver->transmitting.load() && transceiver->msInSlot > transceiver->startWindowMs && session->step >= 0
        && session->step < session->messages.size())
        session->messages[session->step] = text;
    if (session->TransmitMessage(text, true))
        SelectCurrentMessage();
}

void FT4_KovMode::slotOnListWidgetManualMessagesItemDoubleClicked(QListWidgetItem *Item)
{
    if (!Item || !widget)
        return;
    const QString text = Item->text().trimmed();
    widget->ComboBoxFreeText->setCurrentText(text);
    // Unlike a single click, this can start a session or a manual exchange when none is running.
    SendMessage(text);
    if (transceiver && transceiver->audioEnabled.load())
        widget->CheckBoxEnableTx->setChecked(true);
}

void FT4_KovMode::slotOnButtonSendClicked()
{
    if (!widget)
        return;
    // Upper case comes before the check in SendMessage(), as the free text alphabet has no small
    // letters.
    const QString text = widget->ComboBoxFreeText->currentText().trimmed().toUpper();
    if (text.isEmpty())
        return;
    widget->ComboBoxFreeText->setCurrentText(text);
    SendMessage(text);
    // SendMessage() may have switched the audio on, so the check box follows it. Audio that is off
    // does not clear the box here.
    if (transceiver && transceiver->audioEnabled.load())
        widget->CheckBoxEnableTx->setChecked(true);
}

// The text takes one of three ways: into the running session, into a new session when automation
// is on and the text is a listed standard message, or out as a manual exchange. The first way that
// accepts it ends the method.
void FT4_KovMode::SendMessage(const QString &text)
{
    if (text.isEmpty() || !transceiver)
        return;
    // The codec would send only part of it: nothing goes, and the operator
    // is told why.
    if (!Ft4Codec::SendsWhole(text)) {
        sendNotice = QLatin1String(kNotSent);
        if (widget)
            widget->LabelExchangeState->setText(sendNotice);
        return;
    }
    sendNotice.clear();
    if (sessionRunning && session) {
        if (session->TransmitMessage(text, true))
            SelectCurrentMessage();
        return;
    }
    // automated is tested first, so with automation off the search does not move the selection in
    // the list.
    if (automated && FindManualMessage(text) >= 0) {
        if (text.startsWith(QLatin1String("CQ"))) {
            startCQInNearestNextTimeSlot = false;
            replaceSession(new FT4_RunCQSession(transceiver));
            // StartSession() has already copied the partner's data into the session when the
            // fields are cleared, and the list is rebuilt to match the empty fields.
            if (StartSession(text) && clearWhenStartCQ) {
                ClearQSOData();
                GenerateStandardMessages();
            }
            // A listed CQ ends here even if its session did not start; it does not fall through to
            // the manual exchange.
            return;
        }
        if (houndMode) {
            replaceSession(new FT4_HoundSession(transceiver));
            if (StartSession(text)) {
                SelectCurrentMessage();
                enableAudioOnStart();
                return;
            }
        } else {
            // The session type is found by trial: StartSession() refuses a text the session does
            // not list, so a text that the CQ session lacks goes on to FT4_SnPSession.
            replaceSession(new FT4_RunCQSession(transceiver));
            if (StartSession(text)) {
                if (clearWhenStartCQ)
                    ClearQSOData();
                SelectCurrentMessage();
                enableAudioOnStart();
                return;
            }
            StopSession();
            replaceSession(new FT4_SnPSession(transceiver));
            if (StartSession(text)) {
                SelectCurrentMessage();
                enableAudioOnStart();
                return;
            }
        }
    }
    // A manual exchange: the text once.
    transceiver->finalWaitMs = 7500;
    transceiver->StartExchange(text, 1, false);
    SelectCurrentMessage();
    enableAudioOnStart();
}

// ------------------------------------------------ sessions

bool FT4_KovMode::StartSession(const QString &text)
{
    // Cleared first, so that every failure below leaves the mode without a running session. The
    // session object itself stays, which is why other methods test the flag as well as the
    // pointer. An empty text lets the session choose its own start; any other text is forced as
    // its current message.
    sessionRunning = false;
    if (session && transceiver) {
        transceiver->finalWaitMs = 7500;
        session->retryCount = maxRetries;
        // The calls and reports must be in place before GenerateMessages() builds the texts from
        // them.
        fillSession();
        // A text the session does not list is not its own: a forced send
        // would put its current step on the air instead.
        if (session->GenerateMessages() && (text.isEmpty() || session->messages.contains(text)))
            sessionRunning = text.isEmpty() ? session->Start() : session->TransmitMessage(text, true);
    }
    if (sessionRunning)
        enableAudioOnStart();
    return sessionRunning;
}

void FT4_KovMode::StopSession()
{
    if (!sessionRunning)
        return;
    if (session)
        session->status = QStringLiteral("Stopped");
    // The flag drops before the exchange is ended, so a state change reported from there finds no
    // running session to stop again. The session object is kept, because serveSessionRequests()
    // can still need its data for the log.
    sessionRunning = false;
    if (transceiver)
        transceiver->TerminateExchange();
}

// Offers a decode to the running session. If the session accepts it, the partner's data come back
// into the mode, the fields and the list are renewed, and the step reached goes on the air.
void FT4_KovMode::FeedSession(const QString &message, double frequency, double snr, const QString &report,
                              double quality, const QString &info)
{
    if (!sessionRunning || !session)
        return;
    // While calling CQ without "respond to first call" the operator picks
    // the answer.
    if (sessionMessage().startsWith(QLatin1String("CQ")) && !respondToFirstCall)
        return;
    // A decode the session does not accept leaves fields, list and transmission as they are.
    if (!session->OnMessageReceived(message, frequency, snr, report, quality, info, false))
        return;
    hisCall = session->dxCall;
    hisGrid = session->dxGrid;
    hisReport = session->dxReport;
    myReport = session->myReport;
    SelectCurrentMessage();
    showQsoFields();
    GenerateStandardMessages();
    // With the audio split, a Hound at step 1 moves its transmission to the frequency of the
    // decode just accepted. The transmit lock is taken off before the move and stays off.
    if (houndMode && audioSplit && session->step == 1) {
        m_bTxLocked = false;
        ShowLocks();
        setTxFrequency(frequency, false);
    }
    // A finished QSO sends nothing more: its session is back at its first
    // step, which would call again.
    if (!session->complete)
        session->TransmitCurrentStep(true);
}

void FT4_KovMode::slotOnButtonTerminateExchangeClicked()
{
    StopSession();
    // StopSession() does nothing without a running session, so this call is what ends a manual
    // exchange.
    if (transceiver)
        transceiver->TerminateExchange();
}

void FT4_KovMode::slotOnButtonTerminateQSOClicked()
{
    // Ends a session only; a manual exchange goes on.
    StopSession();
}

void FT4_KovMode::slotOnButtonLogQSOClicked()
{
    // The button asks for the log dialog whatever promptToLog says.
    LogQSO(true);
}

void FT4_KovMode::slotOnButtonClearQSOClicked()
{
    ClearQSOData();
    GenerateStandardMessages();
}

// ------------------------------------------------ answering a decode

void FT4_KovMode::slotOnListWidgetAllIncomingMessagesItemDoubleClicked(QListWidgetItem *Item)
{
    if (!Item || !transceiver)
        return;
    const QStringList words = WS_RowWords(Item->text());
    // Word 0 is the time, 1 the report, 3 the frequency, and the message starts at word 4. Own
    // call at word 5 means this station sent the row. Words up to 7 are read below, so a non-empty
    // result must have at least eight entries.
    if (words.isEmpty() || words.at(5) == myCall)
        return;
    // The partner and the word after it; a row without a call to answer
    // (an unresolved hash, an overlong call) changes nothing.
    const QString w5 = words.at(5);
    if (w5 == QLatin1String("..."))
        return;
    // In "CQ W9XYZ EN37" word 5 is the partner and EN37 follows. In "CQ DX W9XYZ EN37" word 5 has
    // only two letters, so the partner is word 6 and the grid word 7; "TEST" is skipped the same
    // way in spite of its length.
    const bool callFirst = w5.size() > 3 && w5 != QLatin1String("TEST");
    const QString partner = words.at(callFirst ? 5 : 6);
    const QString next = words.at(callFirst ? 6 : 7);
    if (!FT4_Session::IsCallWord(partner))
        return;
    if (sessionRunning && session) {
        // A session calling CQ that waits for the operator's choice always gives way. Any other
        // running session gives way only with qsoInterrupt on, and only to a CQ or to a message
        // for this station.
        const bool callingCQ = sessionMessage().startsWith(QLatin1String("CQ")) && !respondToFirstCall;
        if (!callingCQ) {
            const QString w4 = words.at(4);
            if (!qsoInterrupt || !(w4.startsWith(QLatin1String("CQ")) || w4.startsWith(myCall)))
                return;
            StopSession();
        }
    }

    bool ok = false;
    double f = words.at(3).toDouble(&ok);
    if (!ok) {
        f = 0.0;
    } else if (houndMode) {
        // A Hound listens on the row's frequency but transmits at 1000 Hz or higher: a row at 700
        // with the transmitter at 450 moves it to 1700, while a transmitter at 1500 stays put.
        setRxFrequency(f, false);
        if (txFrequency() < 1000.0) {
            m_bTxLocked = false;
            ShowLocks();
            setTxFrequency(f + 1000.0, false);
        }
    } else {
        setTxFrequency(f, false);
        setRxFrequency(f, false);
    }
    // The strength shown for the partner's decode becomes the report to send to that partner.
    myReport = words.at(1);
    if (words.at(4).startsWith(QLatin1String("CQ")))
        hisGrid = w5 == QLatin1String("TEST") ? QString() : words.at(6);
    hisCall = partner;
    if (WS_StartsWithSign(next)) {
        hisReport = next;
    } else if (WS_IsRogerReport(next)) {
        // The roger is removed to leave the bare report: "R-07" becomes "-07".
        hisReport = QString(next).replace(QLatin1Char('R'), QLatin1Char(' ')).trimmed();
    } else if (next.size() == 4 && next != QLatin1String("RR73") && next != QLatin1String("RR83")) {
        // RR73 has the four characters of a grid locator, so it has to be excluded before the word
        // is taken as one.
        hisGrid = next;
    }
    showQsoFields();

    if (autoDefineTimeSlot) {
        bool secondsOk = false;
        // The seconds are cut from hh:mm:ss. Adding 60 keeps the difference positive just after
        // the minute.
        const double s = words.at(0).mid(6).toDouble(&secondsOk);
        if (secondsOk) {
            // The slot after the one the message was sent in; the 2.4 s are
            // the time from a slot's end to its decodes being shown.
            const int k = (int(std::fmod(s - 2.4 + 60.0, 60.0) / 7.5) + 1) % 8;
            // A row shown at second 10 gives 7.6, which lies in slot 1, so k is 2 and the even
            // slots are chosen. Second 0 wraps to 57.6 in slot 7, and k returns to 0.
            chooseSlots(k % 2 == 1);
        }
    }
    GenerateStandardMessages();

    // Outside Hound mode a station is called when it calls CQ or has just ended a QSO, as in
    // "K1ABC W9XYZ RR73". A Hound calls whichever partner the row gave.
    const QString w4 = words.at(4), w6 = words.at(6);
    const bool callIt =
        houndMode ? !hisCall.isEmpty() : w4.startsWith(QLatin1String("CQ")) || WS_IsOneOf(w6, {"RRR", "RR73", "73"});
    if (automated && callIt) {
        transceiver->finalWaitMs = 60;
        replaceSession(houndMode ? static_cast<FT4_Session *>(new FT4_HoundSession(transceiver))
                                 : new FT4_SnPSession(transceiver));
        if (StartSession(QString())) {
            SelectCurrentMessage();
            enableAudioOnStart();
            if (widget) {
                if (transceiver->audioEnabled.load())
                    widget->CheckBoxEnableTx->setChecked(true);
                FT4_ListWidget *mine = widget->ListWidgetQSOMessages;
                // The focus decides whether the row came from the list of all messages. Only then
                // is it copied to the QSO list, and not if it is already the last line there.
                const bool fromAll = widget->ListWidgetAllMessages->hasFocus();
                if (fromAll && (mine->count() == 0 || mine->item(mine->count() - 1)->text() != Item->text())) {
                    auto *item = new QListWidgetItem(Item->text());
                    QFont font = ListFont();
                    if (useDefaultColors) {
                        item->setForeground(QColor(Qt::green));
                    } else {
                        font.setBold(true);
                        item->setForeground(textColor);
                        item->setBackground(backgroundColor);
                    }
                    item->setFont(font);
                    mine->addItem(item);
                }
            }
        }
    }
    // The test for an empty own call is needed because every text starts with an empty string. A
    // row with own call and RR73 also passes the block above; the session started there is then
    // the first to be offered the message.
    if (automated && !myCall.isEmpty() && w4.startsWith(myCall))
        answerCallToMe(QStringList {w4, w5, w6}.join(QLatin1Char(' ')), f, words.at(1));
}

// Enters a QSO in the middle, at the point the received message has reached. The existing session
// is tried first, then a new one of the type that recognises the message.
void FT4_KovMode::answerCallToMe(const QString &msg, double frequency, const QString &report)
{
    // An accepted message puts the step it leads to on the air, as a fed
    // decode does.
    const auto accepted = [this] {
        sessionRunning = true;
        SelectCurrentMessage();
        enableAudioOnStart();
        if (!session->complete)
            session->TransmitCurrentStep(true);
    };
    if (session) {
        fillSession();
        const int k = session->StepForMessage(msg);
        if (k > 0) {
            // The session is set one step before the one the message leads to, so that
            // OnMessageReceived() makes the move itself: k = 2 sets step 1. With k at 0 or below
            // there is no such step, and the session is left alone.
            session->step = k - 1;
            if (session->OnMessageReceived(msg, frequency, 0.0, report, 1.0, QString(), false))
                accepted();
        }
    }
    // True after an acceptance above, but also when a session already running refused the message;
    // that session is kept.
    if (sessionRunning)
        return;
    // The old session must be deleted here, as the assignments below store the new one directly.
    replaceSession(nullptr);
    // The CQ side is asked first, so it wins where both types would recognise the message.
    int k = FT4_RunCQSession::ClassifyMessage(msg);
    if (k >= 1) {
        session = new FT4_RunCQSession(transceiver);
    } else {
        k = FT4_SnPSession::ClassifyMessage(msg);
        if (k >= 1)
            session = new FT4_SnPSession(transceiver);
    }
    if (!session)
        return;
    session->retryCount = maxRetries;
    fillSession();
    if (!session->GenerateMessages()) {
        replaceSession(nullptr);
        return;
    }
    session->step = k - 1;
    // If the message is refused after all, the new session begins from its own start instead.
    if (session->OnMessageReceived(msg, frequency, 0.0, report, 1.0, QString(), false))
        accepted();
    else if (StartSession(QString()))
        SelectCurrentMessage();
}

// ------------------------------------------------ exchange states

void FT4_KovMode::slotOnTransceiverStateChanged(FT4_MessagesExchandeState Current, FT4_MessagesExchandeState Next)
{
    sendNotice.clear();
    if (Next == StartingTransmission) {
        setTxOn(true, true);
        if (autoEnableTx) {
            transceiver->audioEnabled = true;
            if (widget)
                widget->CheckBoxEnableTx->setChecked(true);
            // Keeps later transmissions in slots of the same parity as the one starting now.
            if (autoDefineTimeSlot)
                chooseSlots(transceiver->slotIndex % 2 == 1);
        }
        SelectCurrentMessage();
    }
    if (Current == Transmitting) {
        setTxOn(false, true);
        if (autoDisableTx) {
            // With autoDisableTx each transmission needs the audio switched on again before the
            // next can be heard.
            transceiver->audioEnabled = false;
            if (widget)
                widget->CheckBoxEnableTx->setChecked(false);
        }
        // The sent text enters the lists when its transmission ends, marked Tx in place of a
        // report.
        AddMessageToLists(transceiver->currentMessage, transceiver->txAudioFrequency, QStringLiteral(" Tx"), QString(),
                          true);
    }
    // The transceiver has given up without an answer. As in StopSession(), the flag is cleared
    // before the exchange is terminated.
    if (Next == ExchangeCompleteNoAnswer && sessionRunning) {
        if (session)
            session->status = QStringLiteral("Stopped");
        sessionRunning = false;
        transceiver->TerminateExchange();
    }
}

// ------------------------------------------------ session output timer

void FT4_KovMode::slotSessionOutputTimerTick()
{
    if (!sessionRunning || !session)
        return;
    if (!session->complete) {
        serveSessionRequests();
        return;
    }
    sessionOutputTimer->stop();
    // Taken back at once, so that one completion is handled once. The timer rests until
    // finishCompletion() starts it again.
    session->complete = false;
    if (!notifyWhenComplete) {
        finishCompletion();
        return;
    }
    // The notice waits for its OK without a nested event loop; the timer
    // stays stopped meanwhile.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("QSO Is Complete"),
                                QStringLiteral("QSO Is Complete"), QMessageBox::Ok, widget);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<FT4_KovMode> self(this);
    connect(box, &QDialog::finished, this, [self]() {
        if (self)
            self->finishCompletion();
    });
    box->open();
}

void FT4_KovMode::finishCompletion()
{
    QPointer<FT4_KovMode> self(this);
    int intention = 0;
    if (clearMessagesListAfterQSO && widget)
        widget->ListWidgetQSOMessages->Clear();
    if (clearAfterComplete) {
        ClearQSOData();
        GenerateStandardMessages();
    }
    if (widget && widget->ListWidgetManualMessages->count() > 0)
        widget->ListWidgetManualMessages->setCurrentRow(0);
    // The signal's receivers may delete the mode, hence the guard after it. An intention from 0 to
    // 2 stops the session, any other value lets it run on.
    emit SignalQSOComplete(QStringLiteral("Correct"), intention);
    if (!self)
        return;
    if (intention >= 0 && intention <= 2)
        StopSession();
    sessionOutputTimer->start();
    // A request raised with the completion (the Hound logs as it
    // completes) is served in the same tick.
    serveSessionRequests();
}

void FT4_KovMode::serveSessionRequests()
{
    // sessionRunning is not tested: a log request must still be served after finishCompletion()
    // has stopped the session. Each request flag is cleared as it is served, with the timer
    // stopped meanwhile.
    if (!session)
        return;
    if (session->dxBusy) {
        sessionOutputTimer->stop();
        session->dxBusy = false;
        StopSession();
        sessionOutputTimer->start();
    }
    if (session->logRequested) {
        session->logRequested = false;
        sessionOutputTimer->stop();
        // The data come from the session because ClearQSOData() may have emptied the mode's fields
        // on completion, just before this request is served.
        hisCall = session->dxCall;
        hisGrid = session->dxGrid;
        hisReport = session->dxReport;
        myReport = session->myReport;
        LogQSO(promptToLog);
        sessionOutputTimer->start();
    }
}

// ------------------------------------------------ log hand-off

void FT4_KovMode::LogQSO(bool prompt)
{
    // Overridden personal data are not this station's log.
    if (overridePersonalData)
        return;
    // Without a prompt no dialog is created and a null pointer is passed. The first function sends
    // the finished record out as a signal; the second brings the operator's edits back into the
    // mode's fields, not into the session.
    WS_HandOffQSO(
        this, {myCall, myGrid, myReport, hisCall, hisGrid, hisReport}, prompt ? new FT4_LogQSODialog(widget) : nullptr,
        logDelayMs, [this](int kind, const QString &data) { emit SignalOnLogQSOData(kind, data, QString()); },
        [this](const WS_LogQSOFields &edited) {
            myReport = edited.ReportSent;
            hisGrid = edited.HisGrid;
            hisReport = edited.ReportReceived;
        });
}

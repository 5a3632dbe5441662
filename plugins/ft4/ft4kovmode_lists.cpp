// The FT4 mode object's display side: each decode into the panel's two
// lists, the clicks on them and on their buttons, the tool bar's frequency
// controls, and the 100-ms controls timer that keeps the panel, the tool bar
// and the settings in step and marks the slot boundaries.

#include "plugins/ft4/ft4kovmode.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/ft4/ft4widget.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "plugins/weaksignal/engine/wsrowtext.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace {

// Reads the weak-signal modes' own clock, so the times in the rows agree with the clock that
// slotControlsUpdateTimerTick uses to find the slot boundaries.
QString ft4UtcNow(const char *format)
{
    return FT8V2_Clock::NowUtc().toString(QLatin1String(format));
}

// The seconds of the minute, four seconds after each slot start (rounded
// down), at which a new separator block opens and the status goes out.
bool isSlotBoundarySecond(int second)
{
    // FT4 slots last 7.5 seconds: the slot starting at 7.5 s gives 11.5, listed as 11, and the one
    // starting at 15 s gives 19.
    for (int s : {4, 11, 19, 26, 34, 41, 49, 56}) {
        if (s == second)
            return true;
    }
    return false;
}

// Drops rows from the top (with their decorations, when the list keeps
// them) while the list holds more than max, unless the mouse is over it.
void trimList(FT4_ListWidget *list, int max, bool withDecorations)
{
    // Rows do not move under the operator's pointer. The list may outgrow max meanwhile; the first
    // trim after the mouse has left removes the whole excess at once.
    if (list->mouseInside)
        return;
    // The limit is held at zero or more because an empty list still counts more than a negative
    // max, and the loop would not end.
    while (list->count() > std::max(0, max)) {
        // takeItem gives the row up to the caller, so it has to be deleted here. The first
        // decoration goes with it, because row n is painted from record n.
        delete list->takeItem(0);
        if (withDecorations && !list->delegate->rowRecords.isEmpty())
            list->delegate->rowRecords.removeFirst();
    }
}

// A control bound to a member: while it has the keyboard focus the member
// takes its state, otherwise it shows the member.
void bind(QCheckBox *box, bool &member)
{
    // The focus decides the direction. A box just clicked has it, so its new state reaches the
    // member on the next tick, while a change made elsewhere shows in a box without focus.
    if (box->hasFocus())
        member = box->isChecked();
    else if (box->isChecked() != member)
        box->setChecked(member);
}

// bind needs a plain bool reference, so the atomic goes through a local copy and is stored back on
// each call, changed or not.
void bindAtomic(QCheckBox *box, std::atomic<bool> &member)
{
    bool value = member.load();
    bind(box, value);
    member = value;
}

const QColor kToMeColour(255, 102, 102);

} // namespace

// The column order is relied on elsewhere: split at blanks, word 0 is the time, 1 the report, 2
// the plus sign, 3 the frequency, and the message starts at word 4. The click handler and
// MakeRowDecoration count on these positions. Padding widens short fields but does not cut long
// ones. With an eight-character time and a report and frequency that fit their fields, the message
// starts at column 22.
QString FT4_KovMode::DecodeLine(const QString &time, const QString &report, const QString &frequency,
                                const QString &message, const QString &info)
{
    return time + QLatin1Char(' ') + report.rightJustified(4) + QStringLiteral(" + ") + frequency.rightJustified(5)
           + QLatin1Char(' ') + message.leftJustified(18) + QLatin1Char(' ') + info;
}

QFont FT4_KovMode::ListFont() const
{
    // Heap text: Qt's font cache keeps the family after this library is
    // unloaded, so it must not point into the library's constant data.
    QFont font(QString::fromLatin1("Courier New"));
    // Qt accepts only pixel sizes above zero, so a stored size of 0 or less becomes 1.
    font.setPixelSize(std::max(1, fontSize));
    return font;
}

// Passes a decode to the session, the lists and the UDP report, in that order. A decode dropped by
// one of the two early returns reaches none of them.
void FT4_KovMode::slotOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info)
{
    // This station's own message heard back (before the first transmission
    // there is none: an empty decode is listed).
    if (transceiver && !transceiver->currentMessage.isEmpty() && Message == transceiver->currentMessage)
        return;
    // Without "Rx whole band" a Hound listens to the Fox's part of the band
    // only.
    if (houndMode && !houndRxWholeBand && Frequency > 1000.0)
        return;
    // The report text is made once, so the session works with the same text that the row shows.
    const QString report = WS_ReportText(SNRdB);
    FeedSession(Message, Frequency, SNRdB, report, Quality, Info);
    AddMessageToLists(Message, Frequency, report, Info, false);
    SendUDPDecode(Message, SNRdB, Frequency);
}

// Decides separately for each list, so a message may land in both, in one or in neither. An own
// transmission skips the list of all messages and enters the QSO list under the same conditions as
// a decode.
void FT4_KovMode::AddMessageToLists(const QString &message, double frequency, const QString &report,
                                    const QString &info, bool own)
{
    if (!widget)
        return;
    FT4_ListWidget *all = widget->ListWidgetAllMessages;
    FT4_ListWidget *mine = widget->ListWidgetQSOMessages;
    const bool autoScrollChecked = widget->CheckBoxAutoScroll->isChecked();
    // The separator is written with the first message after the counter was cleared, not at the
    // boundary itself, so a slot without messages leaves no empty block. Its blank decoration
    // keeps the records in step with the rows.
    if (decodesInSlot == 0 && addSeparator) {
        all->delegate->rowRecords.append(FT4_RowDecoration());
        all->addItem(QStringLiteral("---- ") + ft4UtcNow("yyyy.MM.dd hh:mm:ss") + QStringLiteral(" ---- ") + bandName
                     + QStringLiteral(" ---"));
        trimList(all, showRecentCount, true);
        if (!all->mouseInside && autoScrollChecked && !all->hasFocus())
            all->scrollToBottom();
    }
    // Counts messages that the filters below keep out of the lists too; otherwise a slot whose
    // first messages are hidden would get several separators.
    decodesInSlot += 1;
    // Rounding first keeps the frequency a plain whole number: 1234.4 becomes "1234", a single
    // word that the click handler can read back.
    const QString line =
        DecodeLine(ft4UtcNow("hh:mm:ss"), report, QString::number(std::round(frequency), 'g', 6), message, info);
    const QFont font = ListFont();
    const bool startsWithCQ = message.startsWith(QLatin1String("CQ"));
    // An own call not set yet is in no message.
    const bool hasMyCall = !myCall.isEmpty() && message.contains(myCall);
    // The second test catches a message carrying two parts: in "K1ABC RR73; W9XYZ <KH1/KH7Z> -08"
    // the station W9XYZ is addressed after the semicolon.
    const bool toMe =
        !myCall.isEmpty() && (message.startsWith(myCall) || message.contains(QStringLiteral("; ") + myCall));

    if (!own && (!widget->CheckBoxOnlyCQ->isChecked() || startsWithCQ)) {
        FT4_RowDecoration record = MakeRowDecoration(line, frequency, font);
        auto *item = new QListWidgetItem(line);
        QFont itemFont = font;
        if (useDefaultColors) {
            if (toMe)
                item->setForeground(kToMeColour);
            if (startsWithCQ)
                item->setForeground(QColor(Qt::green));
        } else {
            // The record is finished before it is appended below, since the delegate's list keeps
            // its own copy and later changes here would not reach it.
            record.fillRow = 0;
            record.rowColour = backgroundColor;
            QColor background = backgroundColor;
            // The first segment switched on gives the whole row its background. A first call in
            // state 1 has its segment on with the plain background colour, so the row stays plain
            // even when the second call is marked.
            for (const FT4_RowDecoration::Segment &span : record.segments) {
                if (span.segmentOn) {
                    background = span.segmentColour;
                    break;
                }
            }
            item->setBackground(background);
            itemFont.setBold(startsWithCQ);
            item->setForeground(textColor);
        }
        item->setFont(itemFont);
        // The record goes in before the row, so that a row being painted already finds its record
        // at the same index.
        all->delegate->rowRecords.append(record);
        all->addItem(item);
        trimList(all, showRecentCount, true);
        if (!all->mouseInside && autoScrollChecked)
            all->scrollToBottom();
    }

    // The window is open at both ends: with the receiver at 1500 Hz, 1475.1 and 1524.9 are
    // captured, while 1475 and 1525 are not.
    const bool captured =
        captureOnRxFrequency && transceiver && std::fabs(frequency - transceiver->rxAudioFrequency) < 25.0;
    if (hasMyCall || captured) {
        auto *item = new QListWidgetItem(line);
        QFont itemFont = font;
        if (useDefaultColors) {
            if (!hasMyCall && startsWithCQ)
                item->setForeground(QColor(Qt::green));
            // Tested after the CQ colour, so an own CQ call ends up yellow rather than green.
            if (own)
                item->setForeground(QColor(Qt::yellow));
            else if (toMe)
                item->setForeground(kToMeColour);
        } else {
            if (own)
                itemFont.setItalic(true);
            else if (!hasMyCall && startsWithCQ)
                itemFont.setBold(true);
            item->setForeground(textColor);
            item->setBackground(backgroundColor);
        }
        item->setFont(itemFont);
        mine->addItem(item);
        // No decorations are appended for the QSO list, so there are none to drop with its rows.
        trimList(mine, showRecentCount, false);
        if (!mine->mouseInside && autoScrollChecked)
            mine->scrollToBottom();
    }
}

// Tunes to the frequency read back from the row text, so it depends on the word order of
// DecodeLine. A separator row has "----" as its fourth word, which fails the number conversion and
// changes nothing.
void FT4_KovMode::slotOnListWidgetAllIncomingMessagesItemClicked(QListWidgetItem *Item)
{
    if (!Item || !tuneOnClick)
        return;
    const QStringList words = Item->text().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() <= 3)
        return;
    bool ok = false;
    const double hz = words.at(3).toDouble(&ok);
    if (!ok)
        return;
    // In Hound mode a click moves the receiver only and leaves the transmit frequency alone.
    if (!houndMode)
        setTxFrequency(hz, false);
    setRxFrequency(hz, false);
}

void FT4_KovMode::slotOnButtonClearAllMessagesClicked()
{
    if (widget)
        widget->ListWidgetAllMessages->Clear();
}

void FT4_KovMode::slotOnButtonClearQSOMessagesClicked()
{
    if (widget)
        widget->ListWidgetQSOMessages->Clear();
}

void FT4_KovMode::slotOnButtonToEndAllMessagesClicked()
{
    if (!widget)
        return;
    widget->ListWidgetAllMessages->scrollToBottom();
    // The list gives up the focus that would hold its automatic scrolling.
    widget->CheckBoxOnlyCQ->setFocus();
}

void FT4_KovMode::slotOnButtonToEndQSOMessagesClicked()
{
    if (!widget)
        return;
    widget->ListWidgetQSOMessages->scrollToBottom();
    widget->CheckBoxOnlyCQ->setFocus();
}

// In Hound mode a lock set here lasts only until the next controls tick, where tickPanel releases
// both locks.
void FT4_KovMode::slotOnToolButtonRxFrequencyLockedClicked(bool State)
{
    m_bRxLocked = State;
    ShowLocks();
}

void FT4_KovMode::slotOnToolButtonTxFrequencyLockedClicked(bool State)
{
    m_bTxLocked = State;
    ShowLocks();
}

// The transmit frequency takes the value of the receive box; the receive frequency stays. The slot
// below works the other way round.
void FT4_KovMode::slotOnButtonTuneRxFrequecyToTxClicked()
{
    if (toolBar)
        setTxFrequency(toolBar->rxSpinBox->value(), false);
}

void FT4_KovMode::slotOnButtonTuneTxFrequecyToRxClicked()
{
    if (toolBar)
        setRxFrequency(toolBar->txSpinBox->value(), false);
}

void FT4_KovMode::slotOnButtonSettingsClicked()
{
    showSettingsDialog();
}

// Runs in two parts: the panel and tool bar are refreshed on each tick, while the slot work after
// the second comparison is done once per new second. Each refresh needs the transceiver as well as
// its own widget.
void FT4_KovMode::slotControlsUpdateTimerTick()
{
    // Only the four-character locator is kept, so "JO65AB" becomes "JO65", also when a longer one
    // was set since the last tick.
    if (myGrid.size() > 4)
        myGrid = myGrid.left(4);
    if (widget && transceiver)
        tickPanel();
    if (toolBar && transceiver)
        tickToolBar();
    currentSecond = QDateTime::fromMSecsSinceEpoch(FT8V2_Clock::Now()).time().second();
    // About ten ticks fall within one second. Without this test each of them would reset the
    // counter and send a status, and decodes arriving in between would open further separators.
    if (currentSecond == lastSecond)
        return;
    if (isSlotBoundarySecond(currentSecond)) {
        decodesInSlot = 0;
        SendUDPStatus();
    }
    lastSecond = currentSecond;
}

// Exchanges state between the panel and the mode. For most controls the keyboard focus decides
// which side wins, so a member must not be expected to overwrite a control the operator is using.
void FT4_KovMode::tickPanel()
{
    FT4_Widget &w = *widget;
    const bool wideAll = w.ListWidgetAllMessages->width() >= 410;
    w.CheckBoxOnlyCQ->setText(wideAll ? QStringLiteral("Only CQ") : QStringLiteral("CQ"));
    w.CheckBoxAutoScroll->setText(wideAll ? QStringLiteral("Auto Scroll") : QStringLiteral("Scroll"));
    w.CheckBoxTuneOnClick->setText(wideAll ? QStringLiteral("Tune on click  ") : QStringLiteral("Tune"));
    w.CheckBoxRxFrequencyOn->setText(w.ListWidgetQSOMessages->width() >= 250 ? QStringLiteral("Rx Frequency On  ")
                                                                             : QStringLiteral("Rx fq "));

    bind(w.CheckBoxAutoScroll, autoScroll);
    // The same focus rule as in bind, written out because displayMode is an int: 1 lists CQ calls
    // only, and other values show the box unchecked.
    if (w.CheckBoxOnlyCQ->hasFocus())
        displayMode = w.CheckBoxOnlyCQ->isChecked() ? 1 : 0;
    else if (w.CheckBoxOnlyCQ->isChecked() != (displayMode == 1))
        w.CheckBoxOnlyCQ->setChecked(displayMode == 1);
    bind(w.CheckBoxTuneOnClick, tuneOnClick);
    bind(w.CheckBoxRxFrequencyOn, captureOnRxFrequency);

    QFont automatedFont = w.CheckBoxAutomatedQSO->font();
    // The font is set only when the state changes, not ten times a second.
    if (automatedFont.bold() != sessionRunning) {
        automatedFont.setBold(sessionRunning);
        w.CheckBoxAutomatedQSO->setFont(automatedFont);
    }
    bindAtomic(w.CheckBoxEnableTx, transceiver->audioEnabled);

    // Even enables slots 0, 2, 4 and so on, odd enables 1, 3, 5, and any enables them all. With no
    // button checked the transceiver keeps its present slots.
    const bool even = w.RadioButtonEven->isChecked(), odd = w.RadioButtonOdd->isChecked();
    if (even || odd || w.RadioButtonAny->isChecked()) {
        for (int i = 0; i < FT4_Transceiver::kSlots; ++i)
            transceiver->slotEnabled[i] = even ? i % 2 == 0 : odd ? i % 2 == 1 : true;
    }

    // Hound mode overrides the operator here: automation is forced on, both frequency locks are
    // released, and the box is set without regard to focus, so unchecking it lasts one tick at
    // most.
    if (houndMode) {
        w.LabelHound->show();
        automated = true;
        w.CheckBoxAutomatedQSO->setChecked(true);
        w.CheckBoxRespondToFirstCall->hide();
        if (m_bTxLocked || m_bRxLocked) {
            m_bTxLocked = m_bRxLocked = false;
            ShowLocks();
        }
    } else {
        w.LabelHound->hide();
        bind(w.CheckBoxAutomatedQSO, automated);
        w.CheckBoxRespondToFirstCall->setVisible(automated);
        bind(w.CheckBoxRespondToFirstCall, respondToFirstCall);
    }

    w.LabelExchangeState->setText(sendNotice.isEmpty() ? transceiver->StateText() : sendNotice);
    for (QWidget *control :
         {static_cast<QWidget *>(w.ButtonManualGenegate), static_cast<QWidget *>(w.CheckBoxAutomatedQSO),
          static_cast<QWidget *>(w.CheckBoxRespondToFirstCall), static_cast<QWidget *>(w.ListWidgetManualMessages),
          static_cast<QWidget *>(w.GroupBoxTimeSlotToTransmit)})
        control->setEnabled(true);

    // The state is read once, so the animation, its visibility and the Enable Tx box all follow
    // the same value even if it changes meanwhile.
    const int state = transceiver->state.load();
    if (state == Transmitting) {
        w.StatusAnimator->animationMode = 2;
        w.StatusAnimator->position = float(transceiver->txProgress.load());
    } else if (state == WaitingForTransmissionStart || state == WaitingForAnswer) {
        w.StatusAnimator->animationMode = 1;
    }
    const bool animated = state == Transmitting || state == WaitingForTransmissionStart || state == WaitingForAnswer;
    w.StatusAnimator->setVisible(animated);
    if (animated)
        w.StatusAnimator->update();
    w.CheckBoxEnableTx->setVisible(state == Transmitting);

    // These edits go one way: the tick copies a focused edit into its member in capitals but does
    // not write members back. Code that changes the QSO fields must refresh the edits itself, as
    // showQsoFields does.
    if (w.EditHisCall->hasFocus())
        hisCall = w.EditHisCall->text().toUpper();
    if (w.EditHisGrID->hasFocus())
        hisGrid = w.EditHisGrID->text().toUpper();
    if (w.EditMyReport->hasFocus())
        myReport = w.EditMyReport->text().toUpper();
}

void FT4_KovMode::tickToolBar()
{
    FT4_ToolBar &t = *toolBar;
    // A box being edited sets the frequency on each tick; otherwise it follows the transceiver,
    // with fractions cut off, so 1500.7 Hz shows as 1500.
    if (t.txSpinBox->hasFocus())
        setTxFrequency(t.txSpinBox->value(), false);
    else
        t.txSpinBox->setValue(int(transceiver->txAudioFrequency));
    if (t.rxSpinBox->hasFocus())
        setRxFrequency(t.rxSpinBox->value(), false);
    else
        t.rxSpinBox->setValue(int(transceiver->rxAudioFrequency));

    const QString style = QStringLiteral("QProgressBar { border: 2px solid grey; border-radius: 5px; background: "
                                         "white; text-align: center; } QProgressBar::chunk { background: %1; "
                                         "width: 1px; }")
                              .arg(m_bTxOn ? QStringLiteral("#ff0000") : QStringLiteral("#00ff00"));
    // Setting a style sheet makes Qt restyle the widget, so it is done only when the colour has
    // changed between red for transmitting and green.
    if (t.slotProgressBar->styleSheet() != style)
        t.slotProgressBar->setStyleSheet(style);
    t.slotProgressBar->setValue(int(transceiver->slotFraction * 100.0f));
    t.slotProgressBar->update();
    // The small addend keeps the logarithm finite on silence: level 0 gives -200 dB, 0.1 gives -20
    // dB and 1.0 gives 0 dB.
    if (transceiver->receiver)
        t.levelBar->setLevel(20.0 * std::log10(double(transceiver->receiver->m_fInputLevel) + 1e-10));

    t.slotTimeLabel->setText(FT4_ToolBar::slotTimeText(transceiver->msInSlot));

    if (m_bChanged) {
        ShowLocks();
        m_bChanged = false;
    }
}

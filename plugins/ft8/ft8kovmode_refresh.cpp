// The FT8 windows are passive: the mode object sets their controls from the
// settings once (RefreshControls) and keeps both in step on its 100-ms
// controls timer. A bound control follows one rule: while it has the
// keyboard focus the user is editing it and its state goes into the
// setting, otherwise the setting goes into the control, so its clicks need
// no handlers of their own.

#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

void focusRule(QCheckBox *box, bool &setting)
{
    if (box->hasFocus())
        setting = box->isChecked();
    else if (box->isChecked() != setting)
        box->setChecked(setting);
}

// "Only CQ": checked is display mode 1.
void focusRule(QCheckBox *box, int &displayMode)
{
    bool on = displayMode == 1;
    focusRule(box, on);
    displayMode = on ? 1 : 0;
}

// Only a changed text, so an unchanged caption lays nothing out again.
template <class T> void setTextIfChanged(T *widget, const QString &text)
{
    if (widget->text() != text)
        widget->setText(text);
}

void setSlots(bool *table, bool first, bool second)
{
    for (int i = 0; i < 4; ++i)
        table[i] = (i & 1) ? second : first;
}

// The slot's progress, painted once per new value. QProgressBar paints
// a new value only when its own estimate says the bar moved, which misses
// one-pixel steps of this narrow bar, so the repaint is asked for here, and
// setValue's own is held off so the bar is painted once, not twice. A tick
// that brings the same value paints nothing.
void showSlotProgress(QProgressBar *bar, int percent)
{
    if (bar->value() == percent)
        return;
    bar->setUpdatesEnabled(false);
    bar->setValue(percent);
    bar->setUpdatesEnabled(true); // schedules the paint
}

// A focused edit's text, upper-cased, into its field.
void takeFocused(const QLineEdit *edit, QString &field)
{
    if (edit->hasFocus())
        field = edit->text().toUpper();
}

} // namespace

QString FT8V2_KovMode::SlotSecondText(int second)
{
    return QString::number(second) + QStringLiteral("/15 ");
}

void FT8V2_KovMode::ShowLocks()
{
    if (!ToolBar)
        return;
    const struct
    {
        QToolButton *button;
        QWidget *spin;
        bool locked;
    } sides[] = {
        {ToolBar->ToolButtonRxFrequencyLocked, ToolBar->SpinBoxRxFrequency, m_bRxLocked},
        {ToolBar->ToolButtonTxFrequencyLocked, ToolBar->SpinBoxTxFrequency, m_bTxLocked},
    };
    for (const auto &side : sides) {
        side.button->setChecked(side.locked);
        side.button->setIcon(side.locked ? LockIcon : UnlockIcon);
        // A locked frequency ignores the box, so it is not offered.
        side.spin->setEnabled(!side.locked);
    }
}

void FT8V2_KovMode::RefreshControls()
{
    if (MainWidget) {
        MainWidget->CheckBoxOnlyCQ->setChecked(DisplayMode == 1);
        MainWidget->CheckBoxAutoScroll->setChecked(AutoScroll);
        MainWidget->CheckBoxAutomatedQSO->setChecked(Automated);
        MainWidget->CheckBoxRespondToFirstCall->setChecked(RespondToFirstCall);
    }
    if (JTWidget) {
        JTWidget->ListWidgetAll->SlotAtTop = StartNewTimeSlotAtTop;
        JTWidget->CheckBoxOnlyCQ->setChecked(DisplayMode == 1);
        JTWidget->CheckBoxQSOAutomated->setChecked(Automated);
        JTWidget->CheckBoxQSORespondToFirstCall->setChecked(RespondToFirstCall);
    }
    if (ToolBar && Transceiver) {
        ShowLocks();
        const QSignalBlocker blockTx(ToolBar->SpinBoxTxFrequency);
        const QSignalBlocker blockRx(ToolBar->SpinBoxRxFrequency);
        ToolBar->SpinBoxTxFrequency->setRange(0, int(Transceiver->TxSampleRate * 0.5));
        ToolBar->SpinBoxTxFrequency->setValue(int(m_dTxFrequency));
        ToolBar->SpinBoxRxFrequency->setRange(0, int(Transceiver->RxSampleRate * 0.5));
        ToolBar->SpinBoxRxFrequency->setValue(int(m_dRxFrequency));
    }
}

void FT8V2_KovMode::slotControlsUpdateTimerTick()
{
    if (MyGrid.size() > 4)
        MyGrid.truncate(4);
    const int state = Transceiver ? Transceiver->State.load() : 0;

    if (FT8V2_Widget *w = MainWidget) {
        const bool wide = w->ListWidgetAllMessages->width() >= 410;
        setTextIfChanged(w->CheckBoxOnlyCQ, wide ? tr("Only CQ") : tr("CQ"));
        setTextIfChanged(w->CheckBoxAutoScroll, wide ? tr("Auto Scroll") : tr("Scroll"));
        setTextIfChanged(w->CheckBoxTuneOnClick, wide ? tr("Tune on click  ") : tr("Tune"));
        setTextIfChanged(w->CheckBoxCaptureMessagesOnRxFrequency,
                         w->ListWidgetQSOMessages->width() >= 250 ? tr("Rx Frequency On  ") : tr("Rx fq "));
        focusRule(w->CheckBoxAutoScroll, AutoScroll);
        focusRule(w->CheckBoxOnlyCQ, DisplayMode);
        focusRule(w->CheckBoxTuneOnClick, TuneOnClick);
        focusRule(w->CheckBoxCaptureMessagesOnRxFrequency, CaptureMessagesOnRxFrequency);
        const bool running = Session && Session->Running;
        if (w->CheckBoxAutomatedQSO->font().bold() != running) {
            QFont font = w->CheckBoxAutomatedQSO->font();
            font.setBold(running);
            w->CheckBoxAutomatedQSO->setFont(font);
        }
        if (GUIType == 1 && Transceiver) {
            if (w->RadioButtonEven->isChecked())
                setSlots(Transceiver->SlotTxEnabled, true, false);
            else if (w->RadioButtonOdd->isChecked())
                setSlots(Transceiver->SlotTxEnabled, false, true);
            else if (w->RadioButtonAny->isChecked())
                setSlots(Transceiver->SlotTxEnabled, true, true);
        }
        applyQsoMode(w->LabelQSOMode, w->CheckBoxAutomatedQSO, w->CheckBoxRespondToFirstCall,
                     w->ListWidgetQSOMessages->count() > 1);
        if (Transceiver)
            w->LabelExchangeState->setText(Transceiver->StateText());
        for (QWidget *c : std::initializer_list<QWidget *> {w->ButtonManualGenegate, w->CheckBoxAutomatedQSO,
                                                            w->CheckBoxRespondToFirstCall, w->ListWidgetManualMessages,
                                                            w->GroupBoxTimeSlotToTransmit})
            c->setEnabled(true);
        FT8V2_StatusAnimator *animator = w->StatusAnimator;
        if (state == int(XState::WaitingForStart) || state == int(XState::WaitingForAnswer)) {
            animator->DisplayMode = 1;
            animator->update();
            animator->setVisible(true);
        } else if (state == int(XState::Transmitting)) {
            animator->DisplayMode = 2;
            animator->Position = float(Transceiver->TxProgress.load());
            animator->update();
            animator->setVisible(true);
        } else {
            animator->setVisible(false);
        }
        takeFocused(w->EditHisCall, HisCall);
        takeFocused(w->EditHisGrID, HisGrid);
        takeFocused(w->EditMyReport, ReportSent);
    }

    if (FT8V2_JT_Widget *p = JTWidget) {
        takeFocused(p->EditHisCall, HisCall);
        takeFocused(p->EditHisGrID, HisGrid);
        if (p->SpinBoxMyReport->hasFocus()) {
            ReportSent = p->SpinBoxMyReport->text().toUpper();
            if (p->SpinBoxMyReport->value() > 0)
                ReportSent.prepend(QLatin1Char('+'));
        }
        focusRule(p->CheckBoxOnlyCQ, DisplayMode);
        focusRule(p->CheckBoxTuneOnClick, TuneOnClick);
        focusRule(p->CheckBoxCaptureMessagesOnRxFrequency, CaptureMessagesOnRxFrequency);
        if (GUIType == 0 && Transceiver) {
            const bool even = p->CheckBoxTxEven->isChecked();
            setSlots(Transceiver->SlotTxEnabled, even, !even);
        }
        applyQsoMode(p->LabelQSOMode, p->CheckBoxQSOAutomated, p->CheckBoxQSORespondToFirstCall, true);
        if (GUIType == 0 && p->currentEdit && Transceiver) {
            QString style = p->currentEdit->styleSheet();
            if (p->checkedEdit == p->currentEdit)
                style = QStringLiteral("QLineEdit{ border-width: 1px; border-style: solid; border-color: yellow; }");
            if (Transceiver->TxEnabled.load() && Transceiver->Transmitting.load()) {
                const double progress = Transceiver->TxProgress.load();
                // Gradient stops lie in 0..1; the end of a transmission
                // would put the second one past it.
                const auto stop = [](double position) {
                    return QString::number(std::clamp(position, 0.0, 1.0), 'g', 6);
                };
                style = QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:")
                        + stop(progress * 0.99) + QStringLiteral(" rgba(255, 255, 128, 255), stop:")
                        + stop(progress * 1.01) + QStringLiteral(" rgba(255, 255, 255, 255)); color: rgb(255, 0, 0);");
            }
            if (p->currentEdit->styleSheet() != style)
                p->currentEdit->setStyleSheet(style);
        }
    }

    if (ToolBar) {
        // A focused box is being typed into: its value is asked for (a
        // lock or the 1-Hz dead band may refuse it); else it shows the
        // frequency.
        const auto follow = [this](auto *box, double frequency, void (FT8V2_KovMode::*set)(double, bool)) {
            if (box->hasFocus()) {
                (this->*set)(box->value(), false);
            } else if (int(box->value()) != int(frequency + 0.5)) {
                const QSignalBlocker block(box);
                box->setValue(int(frequency + 0.5));
            }
        };
        follow(ToolBar->SpinBoxTxFrequency, m_dTxFrequency, &FT8V2_KovMode::setTxFrequency);
        follow(ToolBar->SpinBoxRxFrequency, m_dRxFrequency, &FT8V2_KovMode::setRxFrequency);
        if (Transceiver) {
            // Red while the transmitter is keyed.
            const QString style =
                QStringLiteral("QProgressBar { border: 2px solid grey; border-radius: 5px; background: white; "
                               "text-align: center; } QProgressBar::chunk { background: ")
                + (m_bTxOn ? QStringLiteral("#ff0000") : QStringLiteral("#00ff00")) + QStringLiteral("; width: 1px; }");
            if (ToolBar->ProgressSlot->styleSheet() != style)
                ToolBar->ProgressSlot->setStyleSheet(style);
            showSlotProgress(ToolBar->ProgressSlot, int(Transceiver->SlotFraction * 100.0f));
            if (Transceiver->Receiver)
                ToolBar->LevelBar->setLevel(20.0 * std::log10(Transceiver->Receiver->m_fEnvelope.load() + 1e-10));
            setTextIfChanged(ToolBar->LabelSlotSecond, SlotSecondText(int(Transceiver->MsInSlot * 0.001)));
        }
        if (m_bChanged) {
            ShowLocks();
            m_bChanged = false;
        }
    }

    // The second of the minute, read without a time zone (every zone is
    // whole minutes off UTC): the slots keep UTC.
    CurrentSecond = int((FT8V2_Clock::Now() / 1000) % 60);
    if (CurrentSecond != PreviousSecond && CurrentSecond % 15 == 7) {
        RowsSinceSeparator = 0;
        SendUDPStatus();
    }
    PreviousSecond = CurrentSecond;
}

void FT8V2_KovMode::applyQsoMode(QLabel *label, QCheckBox *automated, QCheckBox *respond, bool enoughRows)
{
    label->setVisible(QSOMode != 0);
    if (QSOMode == 1) {
        setTextIfChanged(label, tr("HOUND"));
        Automated = true;
        automated->setChecked(true);
        respond->setVisible(false);
        // A Hound follows the Fox: no frequency stays locked.
        if (m_bRxLocked || m_bTxLocked) {
            m_bRxLocked = false;
            m_bTxLocked = false;
            ShowLocks();
        }
        return;
    }
    if (QSOMode == 2)
        setTextIfChanged(label, tr("WW_DIGI"));
    focusRule(automated, Automated);
    if (automated->hasFocus() && automated->isChecked() && enoughRows && Session)
        Session->Running = true;
    respond->setVisible(Automated);
    focusRule(respond, RespondToFirstCall);
}

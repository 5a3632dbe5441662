/*
 * Copies an FT8 settings record into the form's controls when the dialog opens and copies the
 * controls back into the record on OK. showEvent() does the first half and accept() the second;
 * both work on the public Settings member, so it must be filled before the dialog is shown. The
 * attenuation slider, the decoder preset buttons and the font button write to the record at once,
 * without waiting for OK. A preset goes through applyPreset(), which only shows the bank values;
 * they reach the record when accept() reads the controls. A timer keeps the sync display moving.
 */
#include "plugins/ft8/ft8settingsdialog.h"

#include "platform/userprompt.h"
#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8transceiver.h"
#include "plugins/ft8/ft8syncwidget.h"
#include "plugins/weaksignal/ui/ft8colorlabel.h"
#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/wsdecodercontrols.h"
#include "ui_ft8settingsdialog.h"

#include <QShowEvent>
#include <QTimer>

#include <cmath>

FT8V2_SettingsDialog::FT8V2_SettingsDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FT8V2_SettingsDialog>())
{
    ui->setupUi(this);
    // Index 2 cannot be clicked, but showEvent() can still check it from a stored GUIType of 2,
    // and accept() then writes 2 back.
    ui->RadioButtonGUI2->setEnabled(false);
    Settings.HostCall.clear();
    Settings.HostGrid.clear();
    Settings.MyCall.clear();
    Settings.MyGrid.clear();
    // The labels wait hidden on the Colors tab until the show event lays out
    // those in use.
    for (FT8V2_ColorLabel *&label : ColorLabels) {
        label = new FT8V2_ColorLabel(ui->TabDisplay);
        label->hide();
    }
    SyncWidget = new FT8V2_SyncWidget(this);
    ui->LayoutSync->addWidget(SyncWidget);
    SyncTimer = new QTimer(this);
    // The timer runs from construction on, also while the dialog is hidden; repaint() on a hidden
    // widget paints nothing.
    SyncTimer->setInterval(100);
    connect(SyncTimer, &QTimer::timeout, this, &FT8V2_SettingsDialog::slotSyncUpdateTimerTick);
    SyncTimer->start();
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
FT8V2_SettingsDialog::~FT8V2_SettingsDialog() = default;

void FT8V2_SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window system's re-show (after minimising) keeps what was edited.
    if (event->spontaneous())
        return;
    const FT8V2_SettingsRecord &s = Settings;
    ui->TabWidgetSettings->setCurrentIndex(0);
    QRadioButton *const gui[] = {ui->RadioButtonGUI0, ui->RadioButtonGUI1, ui->RadioButtonGUI2};
    // A value outside 0 to 2 leaves the radio buttons as they are; accept() then stores whichever
    // one is checked, or keeps the old value if none is.
    if (s.GUIType >= 0 && s.GUIType <= 2)
        gui[s.GUIType]->setChecked(true);
    (s.OverridePersonalData ? ui->RadioButtonOverridePersonalData : ui->RadioButtonUseKovPersonalData)
        ->setChecked(true);
    // setChecked() does not emit clicked(), so the on_..._clicked() slots do not run here and
    // their work is called directly; the same holds for the preset buttons below.
    applyPersonalDataRule();
    ui->CheckBoxAddSeparator->setChecked(s.AddSeparator);
    ui->CheckBoxClearAfterQSO->setChecked(s.ClearMessagesListAfterQSO);
    ui->CheckBoxStartNewTimeSlotAtTop->setChecked(s.StartNewTimeSlotAtTop);
    ui->SpinBoxShowRecentCout->setValue(s.ShowRecentCount);
    ui->SpinBoxRxDelay->setValue(s.RxDelayMs);
    ui->DoubleSpinBoxTxStartPartialSecond->setValue(s.AllowPartialTxStartMs / 1000.0);
    // The label first: a slider that moves to a new whole value runs its
    // slot, which writes the whole value there and to the live target.
    showAttenuationLabel(s.TxAttenuationdB);
    // int() cuts toward zero: -2.5 asks for -2, and if that is a new position the slot sets the
    // record and the label to -2. An unchanged position emits nothing, and the label keeps the
    // -2.5 written above.
    ui->HorizontalSlider_TxAttenuation->setValue(int(s.TxAttenuationdB));
    // The stored bank values go in first. Fast, Normal and Deep then pass through applyPreset(),
    // while Custom skips it so that the stored values stay in the controls.
    showBanks(s.FastBank, s.DeepBank);
    showBankGroups(false);
    switch (s.DecoderPreset) {
    case DecoderPresetFast:
        ui->RadioButtonDecoderFast->setChecked(true);
        applyPreset(DecoderPresetFast);
        break;
    case DecoderPresetNormal:
        ui->RadioButtonDecoderNormal->setChecked(true);
        applyPreset(DecoderPresetNormal);
        break;
    case DecoderPresetDeep:
        ui->RadioButtonDecoderDeep->setChecked(true);
        applyPreset(DecoderPresetDeep);
        break;
    case DecoderPresetCustom:
        showBankGroups(true);
        ui->RadioButtonDecoderCustom->setChecked(true);
        break;
    default:
        break;
    }
    ui->SpinBoxQSOMaxRetriesCount->setValue(s.MaxRetriesCount);
    ui->CheckBoxQSOPromptToLog->setChecked(s.PromptToLog);
    ui->CheckBoxQSONotifyWhenComplete->setChecked(s.NotifyWhenComplete);
    ui->CheckBoxQSOClearAfrerComplete->setChecked(s.ClearAfterComplete);
    ui->CheckBoxQSOClearWhenStartCQ->setChecked(s.ClearQsoDataWhenStartCQ);
    ui->CheckBoxQSOHoundRxWholeBand->setChecked(s.HoundRxWholeBand);
    QRadioButton *const modes[] = {ui->RadioButtonQSOSrandard, ui->RadioButtonQSOHound, ui->RadioButtonQSOCQWW};
    if (s.QSOMode >= 0 && s.QSOMode <= 2)
        modes[s.QSOMode]->setChecked(true);
    ui->CheckBoxQSOCQWWAutoTurn->setChecked(s.CQWWAutoTurn);
    ui->CheckBoxQSOAudioSplit->setChecked(s.AudioSplit);
    for (int i = 0; i < std::min(ColorCount, int(kMaxColors)); ++i) {
        FT8V2_ColorLabel *label = ColorLabels[i];
        label->setText(ColorCaptions[i]);
        label->setBackgroundColor(Colors[i]);
        label->tableIndex = i;
        label->setFont(s.DisplayFont);
        // On a later show the label is already in the layout and must not be added a second time.
        if (ui->verticalLayout_2->indexOf(label) < 0)
            ui->verticalLayout_2->addWidget(label);
        label->show();
    }
    ui->CheckBoxBookMarksShow->setChecked(s.BookMarksShow);
}

void FT8V2_SettingsDialog::accept()
{
    FT8V2_SettingsRecord &s = Settings;
    if (ui->RadioButtonGUI0->isChecked())
        s.GUIType = 0;
    else if (ui->RadioButtonGUI1->isChecked())
        s.GUIType = 1;
    else if (ui->RadioButtonGUI2->isChecked())
        s.GUIType = 2;
    s.OverridePersonalData = ui->RadioButtonOverridePersonalData->isChecked();
    // Without the override the two edits hold the host's call and locator, so storing them would
    // replace the user's own data with the host's.
    if (s.OverridePersonalData) {
        s.MyCall = ui->EditMyCall->text().toUpper();
        s.MyGrid = ui->EditMyGrID->text().toUpper();
    }
    s.AddSeparator = ui->CheckBoxAddSeparator->isChecked();
    s.StartNewTimeSlotAtTop = ui->CheckBoxStartNewTimeSlotAtTop->isChecked();
    s.ShowRecentCount = ui->SpinBoxShowRecentCout->value();
    s.RxDelayMs = ui->SpinBoxRxDelay->value();
    s.BookMarksShow = ui->CheckBoxBookMarksShow->isChecked();
    s.ClearMessagesListAfterQSO = ui->CheckBoxClearAfterQSO->isChecked();
    // To the nearest millisecond: a typed 2.01 s is 2010 ms, not 2009.
    s.AllowPartialTxStartMs = int(std::lround(ui->DoubleSpinBoxTxStartPartialSecond->value() * 1000.0));
    s.TxAttenuationdB = float(ui->HorizontalSlider_TxAttenuation->value());
    s.FastBank.Enabled = ui->CheckBoxFastDecoderEnabled->isChecked();
    s.FastBank.Multithread = ui->CheckBoxFastDecoderMultiThread->isChecked();
    s.FastBank.SoftDecode = ui->CheckBoxFastDecoderUseOSD->isChecked();
    s.FastBank.MaxCandidates = ui->SliderFastDecoderMaxCandidatesCount->value();
    s.DeepBank.Enabled = ui->CheckBoxDeepDecoderEnabled->isChecked();
    s.DeepBank.Multithread = ui->CheckBoxDeepDecoderMultiThread->isChecked();
    s.DeepBank.SoftDecode = ui->CheckBoxDeepDecoderUseOSD->isChecked();
    s.DeepBank.MaxCandidates = ui->SliderDeepDecoderMaxCandidatesCount->value();
    s.DeepBank.Depth = std::max(1, ui->SliderDeepDecoderDepth->value());
    s.DeepBank.Passes = ui->SliderDeepDecoderPassesCount->value();
    s.MaxRetriesCount = ui->SpinBoxQSOMaxRetriesCount->value();
    s.PromptToLog = ui->CheckBoxQSOPromptToLog->isChecked();
    s.NotifyWhenComplete = ui->CheckBoxQSONotifyWhenComplete->isChecked();
    s.ClearAfterComplete = ui->CheckBoxQSOClearAfrerComplete->isChecked();
    s.ClearQsoDataWhenStartCQ = ui->CheckBoxQSOClearWhenStartCQ->isChecked();
    if (ui->RadioButtonQSOSrandard->isChecked())
        s.QSOMode = 0;
    else if (ui->RadioButtonQSOHound->isChecked())
        s.QSOMode = 1;
    else if (ui->RadioButtonQSOCQWW->isChecked())
        s.QSOMode = 2;
    s.HoundRxWholeBand = ui->CheckBoxQSOHoundRxWholeBand->isChecked();
    s.CQWWAutoTurn = ui->CheckBoxQSOCQWWAutoTurn->isChecked();
    s.AudioSplit = ui->CheckBoxQSOAudioSplit->isChecked();
    for (int i = 0; i < std::min(ColorCount, int(kMaxColors)); ++i) {
        const int index = ColorLabels[i]->tableIndex;
        if (index >= 0 && index < kMaxColors)
            Colors[index] = ColorLabels[i]->backgroundColor();
    }
    // Comes last because it closes the dialog as accepted, after which the caller may read the
    // record.
    QDialog::accept();
}

// Refills both edits from the record on each call, so typed text that accept() has not stored yet
// is replaced when the source is switched.
void FT8V2_SettingsDialog::applyPersonalDataRule()
{
    const bool override = ui->RadioButtonOverridePersonalData->isChecked();
    ui->EditMyCall->setText(override ? Settings.MyCall : Settings.HostCall);
    ui->EditMyGrID->setText(override ? Settings.MyGrid : Settings.HostGrid);
    ui->EditMyCall->setEnabled(override);
    ui->EditMyGrID->setEnabled(override);
}

void FT8V2_SettingsDialog::on_RadioButtonUseKovPersonalData_clicked()
{
    applyPersonalDataRule();
}

void FT8V2_SettingsDialog::on_RadioButtonOverridePersonalData_clicked()
{
    applyPersonalDataRule();
}

void FT8V2_SettingsDialog::showBankGroups(bool shown)
{
    ui->GroupBoxFastDecoder->setVisible(shown);
    ui->GroupBoxDeepDecoder->setVisible(shown);
    ui->ButtonDefaultDecoder->setVisible(shown);
}

void FT8V2_SettingsDialog::showBanks(const FT8V2_BankSettings &fast, const FT8V2_BankSettings &deep)
{
    WS_ShowDecoderSettings(ui.get(), fast, deep);
}

// Starts from copies of the record's banks, so a field the preset function leaves alone keeps its
// stored value. The record's banks stay as they are here: the controls carry the new values until
// accept() reads them. A refused preset changes neither the controls nor the record.
void FT8V2_SettingsDialog::applyPreset(int preset)
{
    FT8V2_BankSettings fast = Settings.FastBank, deep = Settings.DeepBank;
    if (!FT8V2_ApplyDecoderPreset(preset, fast, deep))
        return;
    showBanks(fast, deep);
    Settings.DecoderPreset = preset;
}

void FT8V2_SettingsDialog::on_RadioButtonDecoderFast_clicked()
{
    showBankGroups(false);
    applyPreset(DecoderPresetFast);
}

void FT8V2_SettingsDialog::on_RadioButtonDecoderNormal_clicked()
{
    showBankGroups(false);
    applyPreset(DecoderPresetNormal);
}

void FT8V2_SettingsDialog::on_RadioButtonDecoderDeep_clicked()
{
    showBankGroups(false);
    applyPreset(DecoderPresetDeep);
}

void FT8V2_SettingsDialog::on_RadioButtonDecoderCustom_clicked()
{
    showBankGroups(true);
    applyPreset(DecoderPresetCustom);
}

void FT8V2_SettingsDialog::on_ButtonDefaultDecoder_clicked()
{
    applyPreset(DecoderPresetCustom);
}

void FT8V2_SettingsDialog::showAttenuationLabel(double dB)
{
    ui->Label_TxAttenuationValue->setText(QString::number(dB, 'g', 6) + QStringLiteral(" dB"));
}

void FT8V2_SettingsDialog::on_HorizontalSlider_TxAttenuation_valueChanged(int value)
{
    Settings.TxAttenuationdB = float(value);
    showAttenuationLabel(value);
    if (Settings.LiveAttenuationdB)
        Settings.LiveAttenuationdB->store(float(value));
}

void FT8V2_SettingsDialog::slotSyncUpdateTimerTick()
{
    SyncWidget->repaint();
}

void FT8V2_SettingsDialog::on_PushButton_SyncReset_clicked()
{
    if (SyncWidget->Transceiver && SyncWidget->Transceiver->Receiver)
        SyncWidget->Transceiver->Receiver->ClearSyncHistory();
    // Painting at once shows the emptied history without waiting for the next timer tick.
    SyncWidget->repaint();
}

void FT8V2_SettingsDialog::on_ButtonSelectFont_clicked()
{
    const QString chosen =
        UserPrompt::instance()->getMonospacedFont(QStringLiteral("Decodes Text Font"), Settings.DisplayFont.toString());
    if (chosen.isEmpty())
        return;
    // A string that QFont cannot read leaves the old font in place. The font goes into the record
    // here because accept() has no control to read it from; the colour labels take it at the next
    // show that is not spontaneous.
    QFont font;
    if (font.fromString(chosen))
        Settings.DisplayFont = font;
}

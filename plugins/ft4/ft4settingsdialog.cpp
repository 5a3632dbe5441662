/*
 * Moves the FT4 settings between the dialog's public members and the form's controls. showEvent
 * fills the controls from the members, and accept reads them back before closing, so a rejected
 * dialog leaves most members as they were. Colours, the default-colour switch, the decoder preset
 * and the attenuation are the exception: their slots write the members as soon as the user acts.
 * Decoder presets go through applyPreset, which fills the decoder controls, and from there accept
 * picks up the values. Changes to colours or font size redraw the preview list from previewLines.
 */
#include "plugins/ft4/ft4settingsdialog.h"

#include "platform/userprompt.h"
#include "plugins/weaksignal/engine/wsdecoderpreset.h"
#include "plugins/weaksignal/ui/wsdecodercontrols.h"

#include "ui_ft4settingsdialog.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// clang-format off
// FT4's decoder presets: {enabled, multithread, soft decode, sensitivity
// (maximum candidates), depth, passes}; the fast decoder's depth and passes
// are no part of a preset (0 here).
const WS_DecoderPresetRow kFt4Presets[] = {
    {{true, false, false, 50, 0, 0}, {true, true, false, 100, 1, 2}}, // Fast
    {{true, true,  true,  50, 0, 0}, {true, true, true,  100, 1, 2}}, // Normal
    {{true, true,  true,  50, 0, 0}, {true, true, true,  100, 3, 3}}, // Deep
    {{true, true,  true,  50, 0, 0}, {true, true, true,  100, 1, 2}}, // Custom defaults
};
// clang-format on

QString decibels(double value)
{
    // Format 'g' drops trailing zeros: 3.0 reads "3 dB" and 2.5 reads "2.5 dB".
    return QString::number(value, 'g', 6) + QStringLiteral(" dB");
}

} // namespace

// The preset is the row number in kFt4Presets: 2 gives the fast decoder 50 candidates and the deep
// one 100 candidates, depth 3 and 3 passes.
bool FT4_ApplyDecoderPreset(int preset, WS_DecoderSettings &fast, WS_DecoderSettings &deep)
{
    return WS_ApplyDecoderPreset(kFt4Presets, preset, fast, deep);
}

FT4_SettingsDialog::FT4_SettingsDialog(QWidget *parent) : QDialog(parent), ui(new Ui::FT4_SettingsDialog)
{
    ui->setupUi(this);
    ui->TabWidgetSettings->setCurrentIndex(0);
    // accept is virtual, so this connection still reaches the override below, which stores the
    // controls.
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    previewLines.clear();
}

FT4_SettingsDialog::~FT4_SettingsDialog()
{
    ui->listWidget->clear();
    // Frees the structure of pointers; the widgets themselves are children of the dialog and go
    // with it.
    delete ui;
}

int FT4_SettingsDialog::exec()
{
    qDebug() << "exec";
    return QDialog::exec();
}

// Shows the override data for editing or the station's own data locked. The fields are refilled
// from the members, and typed text reaches those in accept alone, so switching the source discards
// edits not yet accepted.
void FT4_SettingsDialog::showPersonalData(bool overriding)
{
    ui->EditMyCall->setText(overriding ? overrideCall : ownCall);
    ui->EditMyGrID->setText(overriding ? overrideGrid : ownGrid);
    ui->EditMyCall->setEnabled(overriding);
    ui->EditMyGrID->setEnabled(overriding);
}

void FT4_SettingsDialog::on_RadioButtonUseKovPersonalData_clicked()
{
    showPersonalData(!ui->RadioButtonUseKovPersonalData->isChecked());
}

// showEvent calls this directly as well, because setChecked on a radio button does not emit
// clicked.
void FT4_SettingsDialog::on_RadioButtonOverridePersonalData_clicked()
{
    showPersonalData(ui->RadioButtonOverridePersonalData->isChecked());
}

// colour refers to the member itself, so a valid choice takes effect at once, without waiting for
// accept. Nothing happens while default colours are ticked.
bool FT4_SettingsDialog::chooseColor(QColor &colour)
{
    if (ui->CheckBoxDefault->isChecked())
        return false;
    // name() gives #RRGGBB without alpha, so the initial transparent background is offered as
    // #000000.
    const QColor chosen(UserPrompt::instance()->getColor(QString(), colour.name()));
    // An invalid colour means that none was chosen; the old one stays.
    if (!chosen.isValid())
        return false;
    colour = chosen;
    rebuildPreview(useDefaultColors);
    return true;
}

void FT4_SettingsDialog::on_PushButtonBackgroundColor_clicked()
{
    chooseColor(backgroundColor);
}

void FT4_SettingsDialog::on_PushButtonTextColor_clicked()
{
    chooseColor(textColor);
}

void FT4_SettingsDialog::on_CheckBoxDefault_stateChanged(int)
{
    useDefaultColors = ui->CheckBoxDefault->isChecked();
    rebuildPreview(useDefaultColors);
}

void FT4_SettingsDialog::on_SpinBoxFontSize_valueChanged(const QString &)
{
    rebuildPreview(useDefaultColors);
}

void FT4_SettingsDialog::setDecoderDetailsVisible(bool visible)
{
    ui->GroupBoxFastDecoder->setVisible(visible);
    ui->GroupBoxDeepDecoder->setVisible(visible);
    ui->ButtonDefaultDecoder->setVisible(visible);
}

// decoderPreset changes only after the preset was found, so an unknown number leaves both the
// controls and the member untouched.
void FT4_SettingsDialog::applyPreset(int preset)
{
    WS_DecoderSettings fast, deep;
    if (!FT4_ApplyDecoderPreset(preset, fast, deep))
        return;
    WS_ShowDecoderSettings(ui, fast, deep);
    decoderPreset = preset;
}

void FT4_SettingsDialog::applyFastPreset()
{
    applyPreset(DecoderPresetFast);
}

void FT4_SettingsDialog::applyNormalPreset()
{
    applyPreset(DecoderPresetNormal);
}

void FT4_SettingsDialog::applyDeepPreset()
{
    applyPreset(DecoderPresetDeep);
}

void FT4_SettingsDialog::applyCustomDefaults()
{
    applyPreset(DecoderPresetCustom);
}

void FT4_SettingsDialog::on_RadioButtonDecoderFast_clicked()
{
    setDecoderDetailsVisible(false);
    applyFastPreset();
}

void FT4_SettingsDialog::on_RadioButtonDecoderNormal_clicked()
{
    setDecoderDetailsVisible(false);
    applyNormalPreset();
}

void FT4_SettingsDialog::on_RadioButtonDecoderDeep_clicked()
{
    setDecoderDetailsVisible(false);
    applyDeepPreset();
}

// Choosing Custom by hand loads the custom defaults over the values shown. Reopening the dialog
// with Custom already stored does not; see showEvent.
void FT4_SettingsDialog::on_RadioButtonDecoderCustom_clicked()
{
    setDecoderDetailsVisible(true);
    applyCustomDefaults();
}

void FT4_SettingsDialog::on_ButtonDefaultDecoder_clicked()
{
    applyCustomDefaults();
}

void FT4_SettingsDialog::on_HorizontalSlider_TxAttenuation_valueChanged(int value)
{
    // showEvent reaches this too, when its setValue moves the slider, so the member then takes the
    // slider's whole number and the live value is written before any user action.
    txAttenuationDb = float(value);
    ui->Label_TxAttenuationValue->setText(decibels(value));
    if (liveTxAttenuation)
        liveTxAttenuation->store(txAttenuationDb);
}

void FT4_SettingsDialog::on_CheckBoxQSOHoundMode_stateChanged(int state)
{
    // The option is hidden, not unticked: accept still stores its state while hound mode is off.
    ui->CheckBoxQSOHoundRxWholeBand->setVisible(state != 0);
}

void FT4_SettingsDialog::rebuildPreview(bool defaultColors)
{
    // clear deletes the old items, and addItem below hands each new one to the list, so none needs
    // freeing here.
    ui->listWidget->clear();
    for (const QString &line : qAsConst(previewLines)) {
        auto *item = new QListWidgetItem;
        QFont font = item->font();
        // Taken from the spin box, not from fontSize, so that the preview follows a size not yet
        // accepted.
        font.setPixelSize(ui->SpinBoxFontSize->value());
        font.setFamily(QStringLiteral("Courier New"));
        item->setFont(font);
        item->setText(line);
        // With default colours the items get no colours of their own and follow the widget's
        // palette.
        if (!defaultColors) {
            item->setForeground(textColor);
            item->setBackground(backgroundColor);
        }
        ui->listWidget->addItem(item);
    }
}

void FT4_SettingsDialog::showEvent(QShowEvent *)
{
    // QDialog's own show handling is left out: the dialog stays where the
    // caller put it.
    ui->TabWidgetSettings->setCurrentIndex(0);
    ui->RadioButtonOverridePersonalData->setChecked(overridePersonalData);
    ui->RadioButtonUseKovPersonalData->setChecked(!overridePersonalData);
    on_RadioButtonOverridePersonalData_clicked();
    ui->CheckBoxAddSeparator->setChecked(addSeparator);
    ui->CheckBoxStartNewTimeSlotAtTop->setChecked(startNewTimeSlotAtTop);
    ui->SpinBoxShowRecentCout->setValue(showRecentCount);
    ui->SpinBoxRxDelay->setValue(rxDelayMs);
    ui->CheckBoxClearAfterQSO->setChecked(clearAfterQSO);
    ui->DoubleSpinBoxTxStartPartialSecond->setValue(txStartPartialMs / 1000.0);
    // The cast cuts fractions: 2.5 sets the slider to 2. The label is then set explicitly, because
    // setValue emits nothing when the slider already stands at that value.
    ui->HorizontalSlider_TxAttenuation->setValue(int(txAttenuationDb));
    ui->Label_TxAttenuationValue->setText(decibels(txAttenuationDb));
    // The stored values go in first. For the Fast, Normal and Deep presets the switch below
    // overwrites them with the preset's row.
    WS_ShowDecoderSettings(
        ui, WS_DecoderSettings {fastEnabled, fastMultiThread, fastUseOSD, fastMaxCandidates, 0, 0},
        WS_DecoderSettings {deepEnabled, deepMultiThread, deepUseOSD, deepMaxCandidates, deepDepth, deepPasses});
    setDecoderDetailsVisible(false);
    switch (decoderPreset) {
    case DecoderPresetFast:
        ui->RadioButtonDecoderFast->setChecked(true);
        applyFastPreset();
        break;
    case DecoderPresetNormal:
        ui->RadioButtonDecoderNormal->setChecked(true);
        applyNormalPreset();
        break;
    case DecoderPresetDeep:
        ui->RadioButtonDecoderDeep->setChecked(true);
        applyDeepPreset();
        break;
    // The stored values stay in the controls: calling applyCustomDefaults here would wipe the
    // user's own settings each time the dialog opens.
    case DecoderPresetCustom:
        setDecoderDetailsVisible(true);
        ui->RadioButtonDecoderCustom->setChecked(true);
        break;
    // An unknown preset keeps the stored values, with the details hidden and no preset button
    // chosen here.
    default:
        break;
    }
    ui->SpinBoxQSOMaxRetriesCount->setValue(maxRetries);
    ui->CheckBoxQSOPromptToLog->setChecked(promptToLog);
    ui->CheckBoxQSONotifyWhenComplete->setChecked(notifyWhenComplete);
    ui->CheckBoxQSOClearAfrerComplete->setChecked(clearAfterComplete);
    ui->CheckBoxQSOClearWhenStartCQ->setChecked(clearWhenStartCQ);
    ui->CheckBoxQSOHoundMode->setChecked(houndMode);
    ui->CheckBoxQSOHoundRxWholeBand->setChecked(houndRxWholeBand);
    // Set directly, because the check box emits no stateChanged if its state did not change.
    ui->CheckBoxQSOHoundRxWholeBand->setVisible(houndMode);
    ui->CheckBoxQSOAudioSplit->setChecked(audioSplit);
    ui->CheckBoxDefault->setChecked(useDefaultColors);
    ui->SpinBoxFontSize->setValue(fontSize);
    // Needed even though the two controls above can trigger a redraw: if neither changes value, no
    // signal comes and new preview lines would not appear.
    rebuildPreview(useDefaultColors);
    ui->CheckBoxBookMarksShow->setChecked(bookMarksShow);
}

void FT4_SettingsDialog::accept()
{
    overridePersonalData = ui->RadioButtonOverridePersonalData->isChecked();
    // Without the override the fields show the station's own data, and copying them would replace
    // the stored override call and grid.
    if (overridePersonalData) {
        overrideCall = ui->EditMyCall->text().toUpper();
        overrideGrid = ui->EditMyGrID->text().toUpper();
    }
    addSeparator = ui->CheckBoxAddSeparator->isChecked();
    startNewTimeSlotAtTop = ui->CheckBoxStartNewTimeSlotAtTop->isChecked();
    showRecentCount = ui->SpinBoxShowRecentCout->value();
    rxDelayMs = ui->SpinBoxRxDelay->value();
    clearAfterQSO = ui->CheckBoxClearAfterQSO->isChecked();
    // Rounded to the millisecond: 2.01 s is stored as 2010 ms, where
    // truncation of the binary value would give 2009.
    txStartPartialMs = qint32(std::lround(ui->DoubleSpinBoxTxStartPartialSecond->value() * 1000.0));
    txAttenuationDb = float(ui->HorizontalSlider_TxAttenuation->value());
    fastEnabled = ui->CheckBoxFastDecoderEnabled->isChecked();
    fastMultiThread = ui->CheckBoxFastDecoderMultiThread->isChecked();
    fastUseOSD = ui->CheckBoxFastDecoderUseOSD->isChecked();
    fastMaxCandidates = ui->SliderFastDecoderMaxCandidatesCount->value();
    deepEnabled = ui->CheckBoxDeepDecoderEnabled->isChecked();
    deepMultiThread = ui->CheckBoxDeepDecoderMultiThread->isChecked();
    deepUseOSD = ui->CheckBoxDeepDecoderUseOSD->isChecked();
    deepMaxCandidates = ui->SliderDeepDecoderMaxCandidatesCount->value();
    // The stored depth is at least 1, even if the slider stands at 0, as it would for a row with
    // no depth.
    deepDepth = std::max(1, ui->SliderDeepDecoderDepth->value());
    deepPasses = ui->SliderDeepDecoderPassesCount->value();
    maxRetries = ui->SpinBoxQSOMaxRetriesCount->value();
    promptToLog = ui->CheckBoxQSOPromptToLog->isChecked();
    notifyWhenComplete = ui->CheckBoxQSONotifyWhenComplete->isChecked();
    clearAfterComplete = ui->CheckBoxQSOClearAfrerComplete->isChecked();
    clearWhenStartCQ = ui->CheckBoxQSOClearWhenStartCQ->isChecked();
    houndMode = ui->CheckBoxQSOHoundMode->isChecked();
    audioSplit = ui->CheckBoxQSOAudioSplit->isChecked();
    houndRxWholeBand = ui->CheckBoxQSOHoundRxWholeBand->isChecked();
    useDefaultColors = ui->CheckBoxDefault->isChecked();
    fontSize = ui->SpinBoxFontSize->value();
    bookMarksShow = ui->CheckBoxBookMarksShow->isChecked();
    // Comes last because it ends exec with acceptance: the caller may read the members right after
    // that.
    QDialog::accept();
}

#pragma once

// The "FT8 mode settings" dialog: every FT8 option, the decoder presets, the
// row colours and the receiver's slot sync. The mode object fills the
// public record and the colour table, opens the dialog and takes the
// record back on OK (FT8V2_KovMode::showSettingsDialog); the dialog never
// reads or writes the settings file. While it is open, the attenuation
// slider writes the live attenuation the audio thread reads, and the
// Synchronization tab repaints the sync history every 100 ms.
//
// The form's controls reach the slots below by their object names
// (on_<object>_<signal>), so the form's names are binding.

#include "plugins/ft8/engine/ft8decoderpreset.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

#include <atomic>
#include <memory>

class FT8V2_ColorLabel;
class FT8V2_SyncWidget;
class QTimer;

namespace Ui {
class FT8V2_SettingsDialog;
}

// What the dialog edits; the caller fills it before opening and reads it
// after OK.
struct FT8V2_SettingsRecord
{
    int GUIType = 0; // 0 six-row panel, 1 main window, 2 reserved
    QString HostCall, HostGrid; // shown, never edited
    QString MyCall, MyGrid; // used when overriding
    bool OverridePersonalData = false;
    bool AddSeparator = true;
    bool StartNewTimeSlotAtTop = false;
    int ShowRecentCount = 1000;
    int RxDelayMs = 0;
    bool ClearMessagesListAfterQSO = false;
    QFont DisplayFont;
    bool AutoEnableTx = true; // carried unchanged
    bool AutoDisableTx = true; // carried unchanged
    int AllowPartialTxStartMs = 5000;
    float TxAttenuationdB = 0.0f; // 0 or below
    // Written on every slider move, so the transmitted level follows before
    // OK; null: nothing is written.
    std::atomic<float> *LiveAttenuationdB = nullptr;
    FT8V2_BankSettings FastBank; // its depth and passes come back unchanged
    FT8V2_BankSettings DeepBank;
    int DecoderPreset = DecoderPresetNormal;
    bool Interupt = false; // carried unchanged
    bool AutoDefineProperTimeSlotToTransmit = true; // carried unchanged
    bool StartCQInNearestNextTimeSlot = true; // carried unchanged
    int MaxRetriesCount = 10;
    bool PromptToLog = true;
    bool NotifyWhenComplete = false;
    bool ClearAfterComplete = false;
    bool ClearQsoDataWhenStartCQ = false;
    int QSOMode = 0; // 0 standard, 1 Hound, 2 CQ WW contest
    bool HoundRxWholeBand = false;
    bool CQWWAutoTurn = true;
    bool AudioSplit = false;
    bool BookMarksShow = false;
};

class FT8V2_SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxColors = 10;

    explicit FT8V2_SettingsDialog(QWidget *parent = nullptr);
    ~FT8V2_SettingsDialog() override;

    FT8V2_SettingsRecord Settings;
    // The colour table: entries below ColorCount are shown on the Colors
    // tab; on OK each label's colour goes back to Colors[its tableIndex].
    int ColorCount = 0;
    FT8V2_ColorLabel *ColorLabels[kMaxColors] = {};
    QString ColorCaptions[kMaxColors];
    QColor Colors[kMaxColors];
    FT8V2_SyncWidget *SyncWidget = nullptr;
    QTimer *SyncTimer = nullptr;

    std::unique_ptr<Ui::FT8V2_SettingsDialog> ui;

signals:
    // Connected by the caller for the dialog's life; the interface type takes
    // effect when the caller applies the record after OK.
    void signalGUITypeCganged(int Value);

public slots:
    void accept() override;
    void on_RadioButtonUseKovPersonalData_clicked();
    void on_RadioButtonOverridePersonalData_clicked();
    void on_RadioButtonDecoderFast_clicked();
    void on_RadioButtonDecoderNormal_clicked();
    void on_RadioButtonDecoderDeep_clicked();
    void on_RadioButtonDecoderCustom_clicked();
    void on_ButtonDefaultDecoder_clicked();
    void on_HorizontalSlider_TxAttenuation_valueChanged(int value);
    void slotSyncUpdateTimerTick();
    void on_PushButton_SyncReset_clicked();
    void on_ButtonSelectFont_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyPersonalDataRule();
    void showBankGroups(bool shown);
    // A preset's values into the bank controls, and its index into the
    // record.
    void applyPreset(int preset);
    void showBanks(const FT8V2_BankSettings &fast, const FT8V2_BankSettings &deep);
    void showAttenuationLabel(double dB);
};

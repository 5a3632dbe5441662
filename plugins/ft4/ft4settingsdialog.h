#pragma once

// The "FT4 mode settings" dialog: a flat record of public members that the
// mode object fills before exec() and reads back only on acceptance. The
// form's controls reach the private slots by their object names
// (on_<object>_<signal>, connected by name), so the form's names, misspelt
// ones included, are binding. While it is open the attenuation slider
// writes the live attenuation the audio thread reads. GUI thread only.

#include "plugins/weaksignal/engine/wsdecoderpreset.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>

// FT4's row preset (0 Fast, 1 Normal, 2 Deep, 3 the Custom defaults) put into
// the two decoders' settings; false, and nothing changed, for other values.
bool FT4_ApplyDecoderPreset(int preset, WS_DecoderSettings &fast, WS_DecoderSettings &deep);

namespace Ui {
class FT4_SettingsDialog;
}

class FT4_SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FT4_SettingsDialog(QWidget *parent = nullptr);
    ~FT4_SettingsDialog() override;

    int exec() override;

    Ui::FT4_SettingsDialog *ui = nullptr;

    QString ownCall;
    QString ownGrid;
    QString overrideCall;
    QString overrideGrid;
    bool overridePersonalData = false;
    bool addSeparator = false;
    bool startNewTimeSlotAtTop = false;
    qint32 showRecentCount = 100;
    qint32 rxDelayMs = 0;
    bool captureOnRxFrequency = true;
    bool clearAfterQSO = false;
    qint32 fontSize = 13;
    bool autoEnableTx = true;
    bool autoDisableTx = true;
    qint32 txStartPartialMs = 5000;
    float txAttenuationDb = 0.0f;
    // The mode's attenuation, read by the audio thread; null: not written.
    std::atomic<float> *liveTxAttenuation = nullptr;
    bool fastEnabled = true;
    bool fastMultiThread = true;
    bool fastUseOSD = true;
    qint32 fastMaxCandidates = 50;
    qint32 fastDepth = 1;
    qint32 fastPasses = 1;
    bool deepEnabled = true;
    bool deepMultiThread = true;
    bool deepUseOSD = true;
    qint32 deepMaxCandidates = 250;
    qint32 deepDepth = 3;
    qint32 deepPasses = 3;
    // The caller always sets it.
    qint32 decoderPreset = 1;
    bool qsoInterrupt = false;
    bool autoDefineTimeSlot = true;
    bool startCQInNearestNextTimeSlot = true;
    qint32 maxRetries = 10;
    bool promptToLog = true;
    bool notifyWhenComplete = true;
    bool clearAfterComplete = false;
    bool clearWhenStartCQ = false;
    bool houndMode = false;
    bool houndRxWholeBand = false;
    bool audioSplit = false;
    QColor backgroundColor {Qt::transparent};
    QColor textColor {Qt::black};
    bool useDefaultColors = true;
    bool bookMarksShow = false;
    QStringList previewLines;

    // Write a preset's values into the decoder controls and set
    // decoderPreset.
    void applyFastPreset();
    void applyNormalPreset();
    void applyDeepPreset();
    void applyCustomDefaults();
    // Refills the preview list from previewLines.
    void rebuildPreview(bool defaultColors);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_RadioButtonUseKovPersonalData_clicked();
    void on_RadioButtonOverridePersonalData_clicked();
    void on_PushButtonBackgroundColor_clicked();
    void on_PushButtonTextColor_clicked();
    void on_CheckBoxDefault_stateChanged(int state);
    void on_SpinBoxFontSize_valueChanged(const QString &text);
    void on_RadioButtonDecoderFast_clicked();
    void on_RadioButtonDecoderNormal_clicked();
    void on_RadioButtonDecoderDeep_clicked();
    void on_RadioButtonDecoderCustom_clicked();
    void on_ButtonDefaultDecoder_clicked();
    void on_HorizontalSlider_TxAttenuation_valueChanged(int value);
    void on_CheckBoxQSOHoundMode_stateChanged(int state);

private:
    void applyPreset(int preset);
    void showPersonalData(bool overriding);
    void setDecoderDetailsVisible(bool visible);
    // The colour dialog for one of the two colours; true when one was chosen.
    bool chooseColor(QColor &colour);
};

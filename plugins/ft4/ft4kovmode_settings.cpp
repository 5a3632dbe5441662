// The FT4 mode's settings object (the host keeps it in the file named after
// the mode object, "FT4") and its side of the settings dialog: the record
// filled from the settings, the dialog opened without a nested event loop,
// and the record taken back on OK (or the attenuation put back otherwise).

#include "plugins/ft4/ft4kovmode.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/ft4/ft4settingsdialog.h"
#include "plugins/ft4/ft4widget.h"
#include "plugins/weaksignal/ui/wssettingkeys.h"

#include <QPointer>
#include <QTimer>

namespace {

using Mode = FT4_KovMode;

// A carrier frequency: the default is the transceiver's; the value read
// becomes the base's and then the transceiver's, without lock or dead band.
template <double CKovMode::*Base, double FT4_Transceiver::*Engine> WS_SettingKey<Mode> carrier(const char *key)
{
    // The save takes the value from the transceiver, not from the base's copy.
    return {key, [](const Mode &m) { return QJsonValue(m.transceiver->*Engine); },
            [](Mode &m, const QJsonValue &v) {
                // A missing or non-numeric value falls back to the transceiver's frequency, so
                // base and transceiver agree after the load in either case.
                m.*Base = v.toDouble(m.transceiver->*Engine);
                m.transceiver->*Engine = m.*Base;
            }};
}

// A lock goes into the base's flag directly (the lock-changed flag stays).
template <bool CKovMode::*Lock> WS_SettingKey<Mode> lock(const char *key)
{
    // A missing key, or one that is not a boolean, leaves the lock as it is.
    return {key, [](const Mode &m) { return QJsonValue(m.*Lock); },
            [](Mode &m, const QJsonValue &v) { m.*Lock = v.toBool(m.*Lock); }};
}

// In the order of the save; the load reads them in the same order.
const WS_SettingKey<Mode> kSettingKeys[] = {
    WS_Field<&Mode::autoScroll>("Widget_AutoScroll"),
    WS_Field<&Mode::addSeparator>("Widget_AddSeparator"),
    WS_Field<&Mode::displayMode>("Widget_DisplayMode"),
    WS_Field<&Mode::startNewTimeSlotAtTop>("Widget_StartNewTimeSlotAtTop"),
    WS_Field<&Mode::showRecentCount>("Widget_ShowRecentCount"),
    WS_Field<&Mode::tuneOnClick>("Widget_TuneOnClick"),
    WS_Field<&Mode::captureOnRxFrequency>("Widget_CaptureMessagesOnRxFrequency"),
    carrier<&Mode::m_dTxFrequency, &FT4_Transceiver::txAudioFrequency>("Transceiver_TransmittingCarrierFrequency"),
    lock<&Mode::m_bTxLocked>("Transceiver_TransmittingCarrierFrequencyLocked"),
    {"Transceiver_AllowPartialTxStartMSec", [](const Mode &m) { return QJsonValue(m.transceiver->startWindowMs); },
     [](Mode &m, const QJsonValue &v) { m.transceiver->startWindowMs = v.toInt(m.transceiver->startWindowMs); }},
    WS_Field<&Mode::autoEnableTx>("Transceiver_AutoEnableTx"),
    WS_Field<&Mode::autoDisableTx>("Transceiver_AutoDisableTx"),
    {"Transceiver_TxAttenuationdB", [](const Mode &m) { return QJsonValue(double(m.txAttenuationDb.load())); },
     [](Mode &m, const QJsonValue &v) { m.txAttenuationDb = float(v.toDouble(double(m.txAttenuationDb.load()))); }},
    carrier<&Mode::m_dRxFrequency, &FT4_Transceiver::rxAudioFrequency>("Transceiver_ReceivingCarrierFrequency"),
    lock<&Mode::m_bRxLocked>("Transceiver_ReceivingCarrierFrequencyLocked"),
    WS_Field<&Mode::decoderPreset>("Transceiver_DecoderPreset"),
    WS_Field<&Mode::clearMessagesListAfterQSO>("Widget_ClearMessagesListAfterQSO"),
    WS_Field<&Mode::automated>("QSO_Automated"),
    WS_Field<&Mode::respondToFirstCall>("QSO_RespondToFirstCall"),
    WS_Field<&Mode::qsoInterrupt>("QSO_Interupt"),
    WS_Field<&Mode::autoDefineTimeSlot>("QSO_AutoDefineProperTimeSlotToTransmit"),
    WS_Field<&Mode::startCQInNearestNextTimeSlot>("QSO_StartCQInNearestNextTimeSlot"),
    WS_Field<&Mode::maxRetries>("QSO_MaxRetriesCount"),
    WS_Field<&Mode::promptToLog>("QSO_PromptToLog"),
    WS_Field<&Mode::notifyWhenComplete>("QSO_NotifyWhenComplete"),
    WS_Field<&Mode::clearAfterComplete>("QSO_ClearAfrerComplete"),
    WS_Field<&Mode::clearWhenStartCQ>("QSO_ClearWhenStartCQ"),
    WS_Field<&Mode::houndMode>("QSO_HoundMode"),
    WS_Field<&Mode::houndRxWholeBand>("QSO_HoundRxWholeBand"),
    WS_Field<&Mode::audioSplit>("QSO_AudioSplit"),
    WS_Field<&Mode::useDefaultColors>("Widget_DefaultColors"),
    WS_Field<&Mode::backgroundColor>("Widget_BackgroundColor"),
    WS_Field<&Mode::textColor>("Widget_TextColor"),
    WS_Field<&Mode::fontSize>("Widget_FontSize"),
    WS_Field<&Mode::bookMarksShow>("Display_BookMarksShow"),
};

// Both names must match their entries in kSettingKeys letter for letter, unusual spelling
// included, since values are looked up by name.
const WS_SplitKey kSplitKeys[] = {
    {"QSO_ClearAfrerComplete", "QSO_ClearWhenStartCQ"},
};

} // namespace

QStringList FT4_KovMode::SettingsKeys()
{
    // Built from the same table as load and save, so a key added there appears in all three.
    return WS_SettingKeyNames(kSettingKeys);
}

void FT4_KovMode::loadSettings(const QJsonObject &json)
{
    // The timer rests while the fields change and starts again only after UpdateControls() has
    // shown the loaded values. The transceiver must already exist, because several table entries
    // write straight into it.
    controlsTimer->stop();
    // The split works on a copy and has to come before the table is read, so that the load finds
    // both keys of a pair.
    const QJsonObject jo = WS_WithSplitKeys(json, kSplitKeys);
    WS_LoadSettingKeys(kSettingKeys, *this, jo);
    // The workers decode as the dialog shows the stored preset; Custom, and
    // a file without the key, keep the workers' own values.
    if (jo.value(QLatin1String("Transceiver_DecoderPreset")).isDouble())
        ApplyDecoderPresetToWorkers(decoderPreset);
    UpdateControls();
    controlsTimer->start();
}

void FT4_KovMode::saveSettings(QJsonObject &json)
{
    // The name is no entry of kSettingKeys: it is written here but the table load does not read
    // it.
    json.insert(QStringLiteral("Name"), QStringLiteral("FT4 Mode Settings"));
    WS_SaveSettingKeys(kSettingKeys, *this, json);
}

namespace {

// A snapshot of one worker. Only the four values below are filled in; the other fields keep their
// defaults.
WS_DecoderSettings workerSettings(const FT4_StepProcessor &w)
{
    WS_DecoderSettings s;
    s.Enabled = w.m_bEnabled.load();
    s.SoftDecode = w.OsdEnabled();
    s.MaxCandidates = w.MaxCandidates();
    s.Passes = w.Passes();
    return s;
}

// The worker takes what it decodes by: on or off, sensitivity, passes and
// soft decoding (multithreading and depth are the dialog's only).
void applyWorkerSettings(FT4_StepProcessor &w, const WS_DecoderSettings &s)
{
    w.m_bEnabled = s.Enabled;
    // SetParameters() takes all its values together, so the worker's own threshold is passed back
    // to keep it unchanged.
    w.SetParameters(w.Threshold(), s.MaxCandidates, s.Passes, s.SoftDecode);
}

} // namespace

void FT4_KovMode::ApplyDecoderPresetToWorkers(int preset)
{
    // May be called before there is a receiver and then does nothing.
    if (!transceiver || !transceiver->receiver)
        return;
    FT4_Receiver &r = *transceiver->receiver;
    // The step worker is the fast decoder and the slot worker the deep one. Both snapshots start
    // from the current values, so whatever a preset leaves alone is written back unchanged.
    WS_DecoderSettings fast = workerSettings(*r.m_pStepWorker);
    WS_DecoderSettings deep = workerSettings(*r.m_pSlotWorker);
    // Custom and a preset that FT4_ApplyDecoderPreset() rejects end here, before either worker has
    // been touched.
    if (preset == DecoderPresetCustom || !FT4_ApplyDecoderPreset(preset, fast, deep))
        return;
    applyWorkerSettings(*r.m_pStepWorker, fast);
    applyWorkerSettings(*r.m_pSlotWorker, deep);
}

// Fills the dialog's record, opens it and returns at once; the result arrives later through the
// finished signal. Transceiver and receiver are used without a test and must exist.
void FT4_KovMode::showSettingsDialog()
{
    auto *dialog = new FT4_SettingsDialog(qobject_cast<QWidget *>(parent()));
    FT4_SettingsDialog &d = *dialog;
    d.ownCall = hostCall;
    d.ownGrid = hostGrid;
    // The override fields start with the calls in use, which are the host's own unless an override
    // is active.
    d.overrideCall = myCall;
    d.overrideGrid = myGrid;
    d.overridePersonalData = overridePersonalData;
    d.addSeparator = addSeparator;
    d.startNewTimeSlotAtTop = startNewTimeSlotAtTop;
    d.showRecentCount = showRecentCount;
    d.rxDelayMs = rxDelayMs;
    d.captureOnRxFrequency = captureOnRxFrequency;
    d.clearAfterQSO = clearMessagesListAfterQSO;
    d.autoEnableTx = autoEnableTx;
    d.autoDisableTx = autoDisableTx;
    d.txStartPartialMs = transceiver->startWindowMs;
    const float attenuationBefore = txAttenuationDb.load();
    d.txAttenuationDb = attenuationBefore;
    // The dialog changes the attenuation directly while it is open, so the operator hears the
    // effect at once. That is why the earlier value is kept for a cancel, and why the pointer must
    // be cleared when the dialog or the mode goes.
    d.liveTxAttenuation = &txAttenuationDb;
    const FT4_Receiver &r = *transceiver->receiver;
    // The dialog shows what the workers really use now, which need not be the values of the stored
    // preset.
    const WS_DecoderSettings fast = workerSettings(*r.m_pStepWorker);
    const WS_DecoderSettings deep = workerSettings(*r.m_pSlotWorker);
    d.fastEnabled = fast.Enabled;
    d.fastMaxCandidates = fast.MaxCandidates;
    d.fastUseOSD = fast.SoftDecode;
    d.fastPasses = fast.Passes;
    d.deepEnabled = deep.Enabled;
    d.deepMaxCandidates = deep.MaxCandidates;
    d.deepUseOSD = deep.SoftDecode;
    d.deepPasses = deep.Passes;
    d.decoderPreset = decoderPreset;
    d.qsoInterrupt = qsoInterrupt;
    d.autoDefineTimeSlot = autoDefineTimeSlot;
    d.startCQInNearestNextTimeSlot = startCQInNearestNextTimeSlot;
    d.maxRetries = maxRetries;
    d.promptToLog = promptToLog;
    d.notifyWhenComplete = notifyWhenComplete;
    d.clearAfterComplete = clearAfterComplete;
    d.clearWhenStartCQ = clearWhenStartCQ;
    d.houndMode = houndMode;
    d.houndRxWholeBand = houndRxWholeBand;
    d.audioSplit = audioSplit;
    d.useDefaultColors = useDefaultColors;
    d.backgroundColor = backgroundColor;
    d.textColor = textColor;
    d.fontSize = fontSize;
    d.bookMarksShow = bookMarksShow;
    // Sample rows for the preview are formatted by the same DecodeLine() helper of the mode;
    // without a widget the preview gets none.
    if (widget) {
        for (const char *message : {"CQ K1ABC FN42", "K1ABC W9XYZ EN37", "W9XYZ K1ABC R-07", "K1ABC W9XYZ RR73"})
            d.previewLines << DecodeLine(QStringLiteral("00:00:00"), QStringLiteral("+99"), QStringLiteral("0000"),
                                         QString::fromLatin1(message), QString());
    }

    // A mode that goes while the dialog is open takes it along: nothing is
    // written to the attenuation afterwards.
    connect(this, &QObject::destroyed, dialog, [dialog]() {
        dialog->liveTxAttenuation = nullptr;
        dialog->deleteLater();
    });
    QPointer<FT4_KovMode> self(this);
    connect(dialog, &QDialog::finished, this, [self, dialog, attenuationBefore](int result) {
        // The link to the attenuation is cut before anything else. The dialog is deleted only when
        // control returns to the event loop, so its record can still be read below.
        dialog->liveTxAttenuation = nullptr;
        dialog->deleteLater();
        if (!self)
            return;
        // OK copies no attenuation, since the dialog has already set it; every other result
        // restores the value from before the dialog.
        if (result == QDialog::Accepted)
            self->applySettingsDialog(*dialog);
        else
            self->txAttenuationDb = attenuationBefore;
    });
    dialog->open();
}

void FT4_KovMode::applySettingsDialog(const FT4_SettingsDialog &d)
{
    controlsTimer->stop();
    overridePersonalData = d.overridePersonalData;
    // Without the override the host's call and grid return, and whatever was typed in the override
    // fields is dropped. With it on, LogQSO() logs nothing.
    myCall = overridePersonalData ? d.overrideCall : hostCall;
    myGrid = overridePersonalData ? d.overrideGrid : hostGrid;
    addSeparator = d.addSeparator;
    startNewTimeSlotAtTop = d.startNewTimeSlotAtTop;
    showRecentCount = d.showRecentCount;
    captureOnRxFrequency = d.captureOnRxFrequency;
    clearMessagesListAfterQSO = d.clearAfterQSO;
    autoEnableTx = d.autoEnableTx;
    autoDisableTx = d.autoDisableTx;
    transceiver->startWindowMs = d.txStartPartialMs;
    FT4_Receiver &r = *transceiver->receiver;
    // Each OK sets the decoding range to 100 to 5000 Hz, whatever it was before.
    r.m_dLowFrequency = 100.0;
    r.m_dHighFrequency = 5000.0;
    // The worker's values are read first and then overwritten one by one, so the record is
    // complete before it is applied.
    WS_DecoderSettings fast = workerSettings(*r.m_pStepWorker);
    fast.Enabled = d.fastEnabled;
    fast.MaxCandidates = d.fastMaxCandidates;
    fast.SoftDecode = d.fastUseOSD;
    fast.Passes = d.fastPasses;
    applyWorkerSettings(*r.m_pStepWorker, fast);
    WS_DecoderSettings deep = workerSettings(*r.m_pSlotWorker);
    deep.Enabled = d.deepEnabled;
    deep.MaxCandidates = d.deepMaxCandidates;
    deep.SoftDecode = d.deepUseOSD;
    deep.Passes = d.deepPasses;
    applyWorkerSettings(*r.m_pSlotWorker, deep);
    // The preset is only stored. The workers have just received the dialog's individual values,
    // and ApplyDecoderPresetToWorkers() is not called here, so those values stand until the next
    // load.
    decoderPreset = d.decoderPreset;
    qsoInterrupt = d.qsoInterrupt;
    autoDefineTimeSlot = d.autoDefineTimeSlot;
    startCQInNearestNextTimeSlot = d.startCQInNearestNextTimeSlot;
    maxRetries = d.maxRetries;
    promptToLog = d.promptToLog;
    notifyWhenComplete = d.notifyWhenComplete;
    clearAfterComplete = d.clearAfterComplete;
    clearWhenStartCQ = d.clearWhenStartCQ;
    houndMode = d.houndMode;
    houndRxWholeBand = d.houndRxWholeBand;
    audioSplit = d.audioSplit;
    bookMarksShow = d.bookMarksShow;
    fontSize = d.fontSize;
    backgroundColor = d.backgroundColor;
    textColor = d.textColor;
    useDefaultColors = d.useDefaultColors;
    // Own call, grid and Hound mode decide which rows the list has and what they say, so it is
    // rebuilt after all of them are set. This also puts the selection back on the first row.
    GenerateStandardMessages();
    controlsTimer->start();
}

// The FT8 mode's settings object: the host reads it from its per-mode
// settings file ("FT8.JSON") into loadSettings after binding and writes what
// saveSettings fills before unbinding.

#include "plugins/ft8/ft8kovmode.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"
#include "plugins/weaksignal/ui/wssettingkeys.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

using Mode = FT8V2_KovMode;

// In the order of the save; the load reads them in the same order. The two
// carrier frequencies are the chosen ones (not a shifted transmit
// frequency); read back, they reach the transceiver at once, without locks,
// dead band or shift.
const WS_SettingKey<Mode> kSettingKeys[] = {
    {"GUIType", [](const Mode &m) { return QJsonValue(m.GUIType); },
     [](Mode &m, const QJsonValue &v) { m.setGUIType(v.toInt(m.GUIType)); }},
    WS_Field<&Mode::AutoScroll>("Widget_AutoScroll"),
    WS_Field<&Mode::AddSeparator>("Widget_AddSeparator"),
    WS_Field<&Mode::DisplayMode>("Widget_DisplayMode"),
    WS_Field<&Mode::StartNewTimeSlotAtTop>("Widget_StartNewTimeSlotAtTop"),
    WS_Field<&Mode::ShowRecentCount>("Widget_ShowRecentCount"),
    WS_Field<&Mode::TuneOnClick>("Widget_TuneOnClick"),
    WS_Field<&Mode::CaptureMessagesOnRxFrequency>("Widget_CaptureMessagesOnRxFrequency"),
    {"Transceiver_TransmittingCarrierFrequency", [](const Mode &m) { return QJsonValue(m.m_dTxFrequency); },
     [](Mode &m, const QJsonValue &v) {
         m.m_dTxFrequency = v.toDouble(m.Transceiver->TxAudioFrequency);
         m.Transceiver->TxAudioFrequency = m.m_dTxFrequency;
     }},
    {"Transceiver_TransmittingCarrierFrequencyLocked", [](const Mode &m) { return QJsonValue(m.m_bTxLocked); },
     [](Mode &m, const QJsonValue &v) { m.m_bTxLocked = v.toBool(m.m_bTxLocked); }},
    {"Transceiver_AllowPartialTxStartMSec",
     [](const Mode &m) { return QJsonValue(m.Transceiver->AllowPartialTxStartMs); },
     [](Mode &m, const QJsonValue &v) {
         m.Transceiver->AllowPartialTxStartMs = v.toInt(m.Transceiver->AllowPartialTxStartMs);
     }},
    WS_Field<&Mode::AutoEnableTx>("Transceiver_AutoEnableTx"),
    WS_Field<&Mode::AutoDisableTx>("Transceiver_AutoDisableTx"),
    {"Transceiver_TxAttenuationdB", [](const Mode &m) { return QJsonValue(double(m.TxAttenuationdB.load())); },
     [](Mode &m, const QJsonValue &v) { m.TxAttenuationdB = float(v.toDouble(double(m.TxAttenuationdB.load()))); }},
    {"Transceiver_ReceivingCarrierFrequency", [](const Mode &m) { return QJsonValue(m.m_dRxFrequency); },
     [](Mode &m, const QJsonValue &v) {
         m.m_dRxFrequency = v.toDouble(m.Transceiver->RxAudioFrequency);
         m.Transceiver->RxAudioFrequency = m.m_dRxFrequency;
     }},
    {"Transceiver_ReceivingCarrierFrequencyLocked", [](const Mode &m) { return QJsonValue(m.m_bRxLocked); },
     [](Mode &m, const QJsonValue &v) { m.m_bRxLocked = v.toBool(m.m_bRxLocked); }},
    WS_Field<&Mode::DecoderPreset>("Transceiver_DecoderPreset"),
    WS_Field<&Mode::ClearMessagesListAfterQSO>("Widget_ClearMessagesListAfterQSO"),
    WS_Field<&Mode::Automated>("QSO_Automated"),
    WS_Field<&Mode::RespondToFirstCall>("QSO_RespondToFirstCall"),
    WS_Field<&Mode::Interupt>("QSO_Interupt"),
    WS_Field<&Mode::AutoDefineProperTimeSlotToTransmit>("QSO_AutoDefineProperTimeSlotToTransmit"),
    WS_Field<&Mode::StartCQInNearestNextTimeSlot>("QSO_StartCQInNearestNextTimeSlot"),
    WS_Field<&Mode::MaxRetriesCount>("QSO_MaxRetriesCount"),
    WS_Field<&Mode::PromptToLog>("QSO_PromptToLog"),
    WS_Field<&Mode::NotifyWhenComplete>("QSO_NotifyWhenComplete"),
    WS_Field<&Mode::ClearAfterComplete>("QSO_ClearAfrerComplete"),
    WS_Field<&Mode::ClearQsoDataWhenStartCQ>("QSO_ClearWhenStartCQ"),
    {"QSO_Mode", [](const Mode &m) { return QJsonValue(m.QSOMode); },
     [](Mode &m, const QJsonValue &v) { m.setQSOMode(v.toInt(m.QSOMode), false); }},
    WS_Field<&Mode::HoundRxWholeBand>("QSO_HoundRxWholeBand"),
    WS_Field<&Mode::CQWWAutoTurn>("QSO_CQWWAutoTurn"),
    WS_Field<&Mode::AudioSplit>("QSO_AudioSplit"),
    WS_Field<&Mode::ColorMyCall>("QSOColorMyCall"),
    WS_Field<&Mode::ColorNew>("QSOColorNew"),
    WS_Field<&Mode::ColorBefore>("QSOColorBefore"),
    WS_Field<&Mode::ColorNewDxcc>("QSOColorNewDxcc"),
    WS_Field<&Mode::ColorNewMult>("QSOColorNewMult"),
    WS_Field<&Mode::ColorNotAllowed>("QOColorNotAllowed"),
    WS_Field<&Mode::ColorUnknown>("QSOColorUnknow"),
    WS_Field<&Mode::ColorTX>("QSOColorTX"),
    WS_Field<&Mode::ColorCQ>("QSOColorCQ"),
    WS_Field<&Mode::BookMarksShow>("Display_BookMarksShow"),
};

const WS_SplitKey kSplitKeys[] = {
    {"QSO_ClearAfrerComplete", "QSO_ClearWhenStartCQ"},
    {"QSO_HoundRxWholeBand", "QSO_CQWWAutoTurn"},
};

} // namespace

QStringList FT8V2_KovMode::SettingsKeys()
{
    return WS_SettingKeyNames(kSettingKeys);
}

void FT8V2_KovMode::loadSettings(const QJsonObject &joSettings)
{
    // The refresh would copy window states into the settings meanwhile.
    ControlsTimer->stop();
    const QJsonObject jo = WS_WithSplitKeys(joSettings, kSplitKeys);
    WS_LoadSettingKeys(kSettingKeys, *this, jo);
    // The banks decode as the dialog shows the stored preset; Custom, and a
    // file without the key, keep the banks' own values.
    if (jo.value(QLatin1String("Transceiver_DecoderPreset")).isDouble())
        ApplyDecoderPresetToBanks(DecoderPreset);
    RefreshControls();
    ControlsTimer->start();
}

void FT8V2_KovMode::saveSettings(QJsonObject &joSettings)
{
    joSettings.insert(QStringLiteral("Name"), QStringLiteral("FT8V2 Mode Settings"));
    WS_SaveSettingKeys(kSettingKeys, *this, joSettings);
}

// The FT8 mode's settings object: the host reads it from its per-mode
// settings file ("FT8.JSON") into loadSettings after binding and writes what
// saveSettings fills before unbinding.

#include "plugins/ft8/ft8kovmode.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <type_traits>

namespace {

using Mode = FT8V2_KovMode;

// One stored setting: its key, its value for the object, and how a stored
// value is taken back (a missing key or a value of another JSON type keeps
// what the mode has).
struct SettingKey
{
    const char *key;
    QJsonValue (*save)(const Mode &);
    void (*load)(Mode &, const QJsonValue &);
};

// A plain field of the mode: a flag, an int or a colour ("#rrggbb").
template <auto F> QJsonValue saveField(const Mode &m)
{
    const auto &value = m.*F;
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QColor>)
        return value.name();
    else
        return value;
}

template <auto F> void loadField(Mode &m, const QJsonValue &v)
{
    auto &value = m.*F;
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, bool>)
        value = v.toBool(value);
    else if constexpr (std::is_same_v<T, int>)
        value = v.toInt(value);
    else // a text Qt cannot parse makes the colour invalid, as Qt rules
        value.setNamedColor(v.toString(value.name()));
}

template <auto F> SettingKey field(const char *key)
{
    return {key, &saveField<F>, &loadField<F>};
}

// In the order of the save; the load reads them in the same order. The two
// carrier frequencies are the chosen ones (not a shifted transmit
// frequency); read back, they reach the transceiver at once, without locks,
// dead band or shift.
const SettingKey kSettingKeys[] = {
    {"GUIType", [](const Mode &m) { return QJsonValue(m.GUIType); },
     [](Mode &m, const QJsonValue &v) { m.setGUIType(v.toInt(m.GUIType)); }},
    field<&Mode::AutoScroll>("Widget_AutoScroll"),
    field<&Mode::AddSeparator>("Widget_AddSeparator"),
    field<&Mode::DisplayMode>("Widget_DisplayMode"),
    field<&Mode::StartNewTimeSlotAtTop>("Widget_StartNewTimeSlotAtTop"),
    field<&Mode::ShowRecentCount>("Widget_ShowRecentCount"),
    field<&Mode::TuneOnClick>("Widget_TuneOnClick"),
    field<&Mode::CaptureMessagesOnRxFrequency>("Widget_CaptureMessagesOnRxFrequency"),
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
    field<&Mode::AutoEnableTx>("Transceiver_AutoEnableTx"),
    field<&Mode::AutoDisableTx>("Transceiver_AutoDisableTx"),
    {"Transceiver_TxAttenuationdB", [](const Mode &m) { return QJsonValue(double(m.TxAttenuationdB.load())); },
     [](Mode &m, const QJsonValue &v) { m.TxAttenuationdB = float(v.toDouble(double(m.TxAttenuationdB.load()))); }},
    {"Transceiver_ReceivingCarrierFrequency", [](const Mode &m) { return QJsonValue(m.m_dRxFrequency); },
     [](Mode &m, const QJsonValue &v) {
         m.m_dRxFrequency = v.toDouble(m.Transceiver->RxAudioFrequency);
         m.Transceiver->RxAudioFrequency = m.m_dRxFrequency;
     }},
    {"Transceiver_ReceivingCarrierFrequencyLocked", [](const Mode &m) { return QJsonValue(m.m_bRxLocked); },
     [](Mode &m, const QJsonValue &v) { m.m_bRxLocked = v.toBool(m.m_bRxLocked); }},
    field<&Mode::DecoderPreset>("Transceiver_DecoderPreset"),
    field<&Mode::ClearMessagesListAfterQSO>("Widget_ClearMessagesListAfterQSO"),
    field<&Mode::Automated>("QSO_Automated"),
    field<&Mode::RespondToFirstCall>("QSO_RespondToFirstCall"),
    field<&Mode::Interupt>("QSO_Interupt"),
    field<&Mode::AutoDefineProperTimeSlotToTransmit>("QSO_AutoDefineProperTimeSlotToTransmit"),
    field<&Mode::StartCQInNearestNextTimeSlot>("QSO_StartCQInNearestNextTimeSlot"),
    field<&Mode::MaxRetriesCount>("QSO_MaxRetriesCount"),
    field<&Mode::PromptToLog>("QSO_PromptToLog"),
    field<&Mode::NotifyWhenComplete>("QSO_NotifyWhenComplete"),
    field<&Mode::ClearAfterComplete>("QSO_ClearAfrerComplete"),
    field<&Mode::ClearQsoDataWhenStartCQ>("QSO_ClearWhenStartCQ"),
    {"QSO_Mode", [](const Mode &m) { return QJsonValue(m.QSOMode); },
     [](Mode &m, const QJsonValue &v) { m.setQSOMode(v.toInt(m.QSOMode), false); }},
    field<&Mode::HoundRxWholeBand>("QSO_HoundRxWholeBand"),
    field<&Mode::CQWWAutoTurn>("QSO_CQWWAutoTurn"),
    field<&Mode::AudioSplit>("QSO_AudioSplit"),
    field<&Mode::ColorMyCall>("QSOColorMyCall"),
    field<&Mode::ColorNew>("QSOColorNew"),
    field<&Mode::ColorBefore>("QSOColorBefore"),
    field<&Mode::ColorNewDxcc>("QSOColorNewDxcc"),
    field<&Mode::ColorNewMult>("QSOColorNewMult"),
    field<&Mode::ColorNotAllowed>("QOColorNotAllowed"),
    field<&Mode::ColorUnknown>("QSOColorUnknow"),
    field<&Mode::ColorTX>("QSOColorTX"),
    field<&Mode::ColorCQ>("QSOColorCQ"),
    field<&Mode::BookMarksShow>("Display_BookMarksShow"),
};

// Two option pairs once shared one key each, and a file held the value of
// the pair's second option (written last). A file without the second
// option's own key is such a file: its shared value belongs to the second
// option, and the first keeps what it has.
struct SplitKey
{
    const char *shared;
    const char *second;
};
const SplitKey kSplitKeys[] = {
    {"QSO_ClearAfrerComplete", "QSO_ClearWhenStartCQ"},
    {"QSO_HoundRxWholeBand", "QSO_CQWWAutoTurn"},
};

QJsonObject withSplitKeys(QJsonObject jo)
{
    for (const SplitKey &k : kSplitKeys) {
        const QString shared = QLatin1String(k.shared), second = QLatin1String(k.second);
        if (jo.contains(second) || !jo.contains(shared))
            continue;
        jo.insert(second, jo.value(shared));
        jo.remove(shared);
    }
    return jo;
}

} // namespace

QStringList FT8V2_KovMode::SettingsKeys()
{
    QStringList keys;
    for (const SettingKey &k : kSettingKeys)
        keys << QLatin1String(k.key);
    return keys;
}

void FT8V2_KovMode::loadSettings(const QJsonObject &joSettings)
{
    // The refresh would copy window states into the settings meanwhile.
    ControlsTimer->stop();
    const QJsonObject jo = withSplitKeys(joSettings);
    for (const SettingKey &k : kSettingKeys)
        k.load(*this, jo.value(QLatin1String(k.key)));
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
    for (const SettingKey &k : kSettingKeys)
        joSettings.insert(QLatin1String(k.key), k.save(*this));
}

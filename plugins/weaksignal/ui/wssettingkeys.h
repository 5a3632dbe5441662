#pragma once

// The settings objects of the weak-signal modes: a table of stored keys,
// each with how its value is written and read back (a missing key or a
// value of another JSON type keeps what the mode has), and the keys that
// two options once shared. Header only.

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <type_traits>

template <typename Mode> struct WS_SettingKey
{
    const char *key;
    QJsonValue (*save)(const Mode &);
    void (*load)(Mode &, const QJsonValue &);
};

template <typename T> struct WS_MemberOf;
template <typename C, typename V> struct WS_MemberOf<V C::*>
{
    using Class = C;
};

// A plain field of the mode: a flag, an int, a double or a colour
// ("#rrggbb"; a text Qt cannot parse makes the colour invalid, as Qt rules).
template <auto F> WS_SettingKey<typename WS_MemberOf<decltype(F)>::Class> WS_Field(const char *key)
{
    using Mode = typename WS_MemberOf<decltype(F)>::Class;
    const auto save = [](const Mode &m) -> QJsonValue {
        const auto &value = m.*F;
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QColor>)
            return value.name();
        else
            return value;
    };
    const auto load = [](Mode &m, const QJsonValue &v) {
        auto &value = m.*F;
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>)
            value = v.toBool(value);
        else if constexpr (std::is_same_v<T, int>)
            value = v.toInt(value);
        else if constexpr (std::is_same_v<T, double>)
            value = v.toDouble(value);
        else
            value.setNamedColor(v.toString(value.name()));
    };
    return {key, save, load};
}

template <typename Mode, int N> QStringList WS_SettingKeyNames(const WS_SettingKey<Mode> (&keys)[N])
{
    QStringList names;
    for (const WS_SettingKey<Mode> &k : keys)
        names << QLatin1String(k.key);
    return names;
}

template <typename Mode, int N>
void WS_LoadSettingKeys(const WS_SettingKey<Mode> (&keys)[N], Mode &mode, const QJsonObject &jo)
{
    for (const WS_SettingKey<Mode> &k : keys)
        k.load(mode, jo.value(QLatin1String(k.key)));
}

template <typename Mode, int N>
void WS_SaveSettingKeys(const WS_SettingKey<Mode> (&keys)[N], const Mode &mode, QJsonObject &jo)
{
    for (const WS_SettingKey<Mode> &k : keys)
        jo.insert(QLatin1String(k.key), k.save(mode));
}

// Two options once shared one key, and a file held the value of the pair's
// second option (written last). A file without the second option's own key
// is such a file: its shared value belongs to the second option, and the
// first keeps what it has.
struct WS_SplitKey
{
    const char *shared;
    const char *second;
};

template <int N> QJsonObject WS_WithSplitKeys(QJsonObject jo, const WS_SplitKey (&splits)[N])
{
    for (const WS_SplitKey &k : splits) {
        const QString shared = QLatin1String(k.shared), second = QLatin1String(k.second);
        if (jo.contains(second) || !jo.contains(shared))
            continue;
        jo.insert(second, jo.value(shared));
        jo.remove(shared);
    }
    return jo;
}

/*
 * Gives a device a key that stays the same between runs and moves its user settings to and from
 * QSettings. The key names the settings subgroup, so restoreSettings() finds what saveSettings()
 * wrote only while the name and direction word are unchanged. Both work inside the group the
 * caller has open and close just their own subgroup.
 */
#include "modehost/sounddeviceinfo.h"

#include <QCryptographicHash>
#include <QSettings>

#include <algorithm>

QString soundDeviceKey(const QString &name, const char *directionWord)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.reset();
    hash.addData(name.toUtf8());
    hash.addData(directionWord, int(qstrlen(directionWord)));
    return QString::fromLatin1(hash.result().toHex());
}

SoundDeviceInfo &SoundDeviceInfo::operator=(const SoundDeviceInfo &other)
{
    // Self-assignment clears changed as well, so the target ends up the same way whatever the
    // source was.
    if (this == &other) {
        changed = false;
        return *this;
    }
    changed = false;
    input = other.input;
    index = other.index;
    visible = other.visible;
    deviceId = other.deviceId;
    deviceRecord = other.deviceRecord;
    sampleRates = other.sampleRates;
    adjustment = other.adjustment;
    sampleRate = other.sampleRate;
    key = other.key;
    name = other.name;
    channel = other.channel;
    audioDeviceInfo = other.audioDeviceInfo;
    format = other.format;
    return *this;
}

void SoundDeviceInfo::setParams(double adj, double rate, int chan)
{
    // Compared before the stores below, which would otherwise hide the difference. A second call
    // with the same values sets changed back to false.
    changed = adjustment != adj || sampleRate != rate || channel != chan;
    adjustment = adj;
    sampleRate = rate;
    channel = chan;
}

void SoundDeviceInfo::restoreSettings(QSettings *settings)
{
    // Returns before a group is opened, so values saved for the KiwiSDR are not read back.
    if (deviceId == kKiwiSdrDeviceId) {
        sampleRate = 12000;
        channel = 1;
        visible = false;
        adjustment = 0;
        return;
    }
    settings->beginGroup(key);
    adjustment = settings->value(QStringLiteral("adjustment"), 0.0).toDouble();
    sampleRate = settings->value(QStringLiteral("sampleRate"), 12000.0).toDouble();
    channel = settings->value(QStringLiteral("channel"), 1).toInt();
    // A stored 0, or text that does not convert to a number, becomes 1.
    if (channel < 1)
        channel = 1;
    visible = settings->value(QStringLiteral("Visible"), true).toBool();
    settings->endGroup();
}

void SoundDeviceInfo::saveSettings(QSettings *settings) const
{
    settings->beginGroup(key);
    settings->setValue(QStringLiteral("adjustment"), adjustment);
    settings->setValue(QStringLiteral("sampleRate"), sampleRate);
    settings->setValue(QStringLiteral("channel"), channel);
    settings->setValue(QStringLiteral("Visible"), visible);
    settings->endGroup();
}

int SoundDeviceInfo::channelCount() const
{
    if (!deviceRecord)
        return 0;
    return std::min(2, input ? deviceRecord->maxInputChannels : deviceRecord->maxOutputChannels);
}

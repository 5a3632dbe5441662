#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QString>

#include <portaudio.h>

#include <vector>

class QSettings;

// Record versions that select the back end of a descriptor (the
// structVersion and hostApi of its device record).
enum SoundDeviceKind {
    kKiwiSdrRecord = 999,
    kQtInputRecord = 1000,
    kQtOutputRecord = 1001,
};

// Device id of the KiwiSDR pseudo-device.
constexpr int kKiwiSdrDeviceId = 999;

// The identity of a device across runs: lowercase hexadecimal MD5 over the
// UTF-8 name followed by the direction word ("audio_in", "audio_out",
// "kiwi_sdr").
QString soundDeviceKey(const QString &name, const char *directionWord);

// SoundDeviceInfo: the descriptor of one sound device. A value type; the
// registry holds the authoritative copies, every device object, input and
// output keeps its own. The device record is owned by the registry and
// outlives every copy.
struct SoundDeviceInfo
{
    bool changed = false;
    bool input = false;
    int index = -1;
    bool visible = true;
    int deviceId = -1;
    const PaDeviceInfo *deviceRecord = nullptr;
    std::vector<double> sampleRates;
    double adjustment = 0;
    double sampleRate = 0;
    QString key;
    QString name;
    int channel = 0;
    QAudioDeviceInfo audioDeviceInfo;
    QAudioFormat format;

    SoundDeviceInfo() = default;
    SoundDeviceInfo(const SoundDeviceInfo &other) = default;
    // Copies every field except changed, which becomes false in the target.
    SoundDeviceInfo &operator=(const SoundDeviceInfo &other);

    // changed = any of the three differs; then all three are stored.
    void setParams(double adjustment, double sampleRate, int channel);
    // Reads the subgroup named by the key from the open group (the KiwiSDR
    // descriptor takes its fixed values); changed is not touched.
    void restoreSettings(QSettings *settings);
    void saveSettings(QSettings *settings) const;
    // The record's input (or output) channel count, capped at 2; 0 without
    // a record.
    int channelCount() const;
};

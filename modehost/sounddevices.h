#pragma once

#include "modehost/sounddeviceinfo.h"

#include <QAudioDeviceInfo>
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QObject;
class QSettings;
class SoundDevice;

// What the registry needs to know of one Qt Multimedia device. Built from a
// QAudioDeviceInfo by fromDevice(); tests build their own.
struct SoundCardEntry
{
    QString name;
    int channelCounts = 0; // entries in the device's supported channel counts
    double preferredRate = 0; // rate of the preferred format
    std::vector<double> sampleRates; // supported standard rates, in standard order
    QAudioDeviceInfo device;

    static SoundCardEntry fromDevice(const QAudioDeviceInfo &device);
};

// The standard rates, tried in this order.
extern const double kStandardSampleRates[13];

// SoundDevices: the registry of sound devices. Built once (every Qt input
// device, every Qt output device, then the KiwiSDR pseudo-device), it hands
// out shared SoundDevice objects per device key and owns them.
//
// PortAudio is initialised (Pa_Initialize) before the registry is built and
// terminated (Pa_Terminate) after it is deleted, by the main window through
// a PortAudioSession; the registry only uses PortAudio's device-record
// layout.
//
// Threading: GUI thread only.
class SoundDevices
{
public:
    // From the process-wide Qt device lists (CKovAudio).
    SoundDevices();
    SoundDevices(const std::vector<SoundCardEntry> &inputs, const std::vector<SoundCardEntry> &outputs);
    ~SoundDevices();
    SoundDevices(const SoundDevices &) = delete;
    SoundDevices &operator=(const SoundDevices &) = delete;

    SoundDeviceInfo *deviceInfo(int index);
    int deviceId(int index) const;
    int deviceIdByKey(const QString &key) const;
    SoundDeviceInfo *defaultInputInfo();
    int inputDeviceCount() const;
    int outputDeviceCount() const;
    std::vector<SoundDeviceInfo> &descriptors() { return m_descriptors; }
    bool hasInputDevice() const { return m_bHasInputDevice; }

    SoundDevice *openDevice(SoundDeviceInfo &device, QObject *owner);
    void releaseDevice(SoundDevice *device);
    void stopInputDevice(const SoundDeviceInfo &device);
    const std::vector<SoundDevice *> &openDevices() const { return m_openDevices; }

    void restoreSettings(QSettings *settings);
    void saveSettings(QSettings *settings) const;

    // The TCP audio server of the command line ("/server="); inputs opened
    // afterwards take their samples from it. Empty host or port 0: none.
    void setTcpServer(const QString &host, int port);

private:
    struct Record
    {
        PaDeviceInfo info {};
        QByteArray name;
    };
    void build(const std::vector<SoundCardEntry> &inputs, const std::vector<SoundCardEntry> &outputs);
    const PaDeviceInfo *addRecord(int kind, const QString &name, int inChannels, int outChannels, double rate);

    std::vector<SoundDevice *> m_openDevices;
    std::vector<SoundDeviceInfo> m_descriptors;
    int m_iDefaultInputIndex = 0;
    int m_iDefaultOutputIndex = 0;
    SoundDeviceInfo m_defaultDescriptor;
    bool m_bHasInputDevice = false;
    std::vector<std::unique_ptr<Record>> m_records;
    QString m_stTcpHost;
    int m_iTcpPort = 0;
};

// The registry of the running program: built by the main window during its
// construction, deleted (and cleared) during its teardown; null outside.
extern SoundDevices *g_pSoundDevices;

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
    // False: only name and device are known; the registry asks the device
    // for the rest when the descriptor is first used.
    bool probed = true;

    // Asks the device for its channel counts, preferred rate and standard
    // rates (each answer may open the device: slow with some back ends).
    static SoundCardEntry fromDevice(const QAudioDeviceInfo &device);
    // Name and device only.
    static SoundCardEntry unprobed(const QAudioDeviceInfo &device);
};

// The standard rates, tried in this order.
extern const double kStandardSampleRates[13];

// SoundDevices: the registry of sound devices. Built once (every Qt input
// device, every Qt output device, then the KiwiSDR pseudo-device), it hands
// out shared SoundDevice objects per device key and owns them.
//
// The registry of the running program lists every device at once but asks
// a device for its channels and rates only when its descriptor is first
// handed out (deviceInfo, defaultInputInfo, openDevice, descriptors), so a
// start probes only the devices its saved windows use.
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
    // Unprobed entries are completed by prober when first used.
    using Prober = SoundCardEntry (*)(const QAudioDeviceInfo &device);
    SoundDevices(const std::vector<SoundCardEntry> &inputs, const std::vector<SoundCardEntry> &outputs,
                 Prober prober = &SoundCardEntry::fromDevice);
    ~SoundDevices();
    SoundDevices(const SoundDevices &) = delete;
    SoundDevices &operator=(const SoundDevices &) = delete;

    SoundDeviceInfo *deviceInfo(int index);
    int deviceId(int index) const;
    int deviceIdByKey(const QString &key) const;
    SoundDeviceInfo *defaultInputInfo();
    int inputDeviceCount() const;
    int outputDeviceCount() const;
    // Every descriptor, each probed.
    std::vector<SoundDeviceInfo> &descriptors();
    // Every descriptor as listed, without probing: for callers that read only
    // the identity (key, id, direction, name).
    const std::vector<SoundDeviceInfo> &listedDescriptors() const { return m_descriptors; }
    bool isProbed(int index) const;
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
    void probe(SoundDeviceInfo &device);
    const PaDeviceInfo *addRecord(int kind, const QString &name, int inChannels, int outChannels, double rate);

    std::vector<SoundDevice *> m_openDevices;
    std::vector<SoundDeviceInfo> m_descriptors;
    int m_iDefaultInputIndex = 0;
    int m_iDefaultOutputIndex = 0;
    SoundDeviceInfo m_defaultDescriptor;
    bool m_bHasInputDevice = false;
    std::vector<std::unique_ptr<Record>> m_records;
    std::vector<bool> m_probed; // by descriptor position
    Prober m_prober = &SoundCardEntry::fromDevice;
    QString m_stTcpHost;
    int m_iTcpPort = 0;
};

// The registry of the running program: built by the main window during its
// construction, deleted (and cleared) during its teardown; null outside.
extern SoundDevices *g_pSoundDevices;

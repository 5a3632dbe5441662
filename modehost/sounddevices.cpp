/*
 * Lists the sound devices, completes each descriptor on its first use and shares one open device
 * object per key. build() fills m_descriptors and m_probed in step, so a position in one is valid
 * in the other, and each descriptor points to a record kept in m_records. Lookups that hand out a
 * descriptor, and openDevice(), pass through probe(), which asks the device once and stores the
 * answers in the descriptor and its record. No method here grows the list after build(), so the
 * pointers handed out stay good.
 */
#include "modehost/sounddevices.h"

#include "modehost/kovaudio.h"
#include "modehost/sounddevice.h"

#include <QSettings>

#include <algorithm>

SoundDevices *g_pSoundDevices = nullptr;

const double kStandardSampleRates[13] = {8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                         32000, 44100, 48000, 88200, 96000, 192000};

SoundCardEntry SoundCardEntry::fromDevice(const QAudioDeviceInfo &device)
{
    SoundCardEntry e;
    e.name = device.deviceName();
    e.channelCounts = device.supportedChannelCounts().size();
    QAudioFormat format = device.preferredFormat();
    e.preferredRate = format.sampleRate();
    // Only the rate is varied; sample size and channel count stay those of the preferred format,
    // so a rate is listed only if it works together with them.
    for (double rate : kStandardSampleRates) {
        format.setSampleRate(int(rate));
        if (device.isFormatSupported(format))
            e.sampleRates.push_back(rate);
    }
    e.device = device;
    return e;
}

SoundCardEntry SoundCardEntry::unprobed(const QAudioDeviceInfo &device)
{
    SoundCardEntry e;
    e.name = device.deviceName();
    e.device = device;
    e.probed = false;
    return e;
}

namespace {
std::vector<SoundCardEntry> entriesOf(int direction)
{
    std::vector<SoundCardEntry> out;
    for (const QAudioDeviceInfo &d : CKovAudio::devices(direction))
        out.push_back(SoundCardEntry::unprobed(d));
    return out;
}
} // namespace

SoundDevices::SoundDevices()
{
    // With no card nothing is built, not even the KiwiSDR entry; deviceInfo() then answers with
    // m_defaultDescriptor.
    if (CKovAudio::deviceCount() < 1)
        return;
    build(entriesOf(0), entriesOf(1));
}

SoundDevices::SoundDevices(const std::vector<SoundCardEntry> &inputs, const std::vector<SoundCardEntry> &outputs,
                           Prober prober)
    : m_prober(prober)
{
    if (inputs.size() + outputs.size() < 1)
        return;
    build(inputs, outputs);
}

SoundDevices::~SoundDevices()
{
    // The list is emptied before the objects go, so a releaseDevice() call made while one is being
    // destroyed finds nothing and cannot delete it twice.
    std::vector<SoundDevice *> open;
    open.swap(m_openDevices);
    for (SoundDevice *d : open)
        delete d;
}

const PaDeviceInfo *SoundDevices::addRecord(int kind, const QString &name, int inChannels, int outChannels, double rate)
{
    // Each record has its own heap block, because descriptors keep the address of info and
    // m_records may move its elements as it grows. info.name points into the record's own name
    // bytes, which must therefore not be changed afterwards.
    std::unique_ptr<Record> r(new Record);
    r->name = name.toLatin1();
    r->info.structVersion = kind;
    r->info.name = r->name.constData();
    r->info.hostApi = kind;
    r->info.maxInputChannels = inChannels;
    r->info.maxOutputChannels = outChannels;
    r->info.defaultSampleRate = rate;
    m_records.push_back(std::move(r));
    return &m_records.back()->info;
}

void SoundDevices::build(const std::vector<SoundCardEntry> &inputs, const std::vector<SoundCardEntry> &outputs)
{
    // Inputs come first, then outputs, and the id equals the list position. Two inputs and three
    // outputs get ids 0 to 4; the KiwiSDR then has index 5 but keeps its fixed device id.
    for (int dir = 0; dir < 2; ++dir) {
        const bool input = dir == 0;
        for (const SoundCardEntry &e : input ? inputs : outputs) {
            SoundDeviceInfo d;
            d.deviceId = d.index = int(m_descriptors.size());
            // For an unprobed entry the record holds 0 channels and rate 0 until probe() fills
            // them in.
            d.deviceRecord = input ? addRecord(kQtInputRecord, e.name, std::min(2, e.channelCounts), 0, e.preferredRate)
                                   : addRecord(kQtOutputRecord, e.name, 0, e.channelCounts, e.preferredRate);
            d.name = e.name;
            d.sampleRates = e.sampleRates;
            d.input = input;
            d.audioDeviceInfo = e.device;
            d.key = soundDeviceKey(e.name, input ? "audio_in" : "audio_out");
            if (input)
                m_bHasInputDevice = true;
            m_descriptors.push_back(d);
            m_probed.push_back(e.probed);
        }
    }
    SoundDeviceInfo kiwi;
    kiwi.deviceRecord = addRecord(kKiwiSdrRecord, QStringLiteral("KiwiSDR"), 1, 0, 12000);
    kiwi.deviceId = kKiwiSdrDeviceId;
    // The rate goes from 0 to 12000 and the channel from 0 to 1, so this leaves changed set.
    kiwi.setParams(0, 12000, 1);
    kiwi.sampleRates = {12000};
    kiwi.index = int(m_descriptors.size());
    kiwi.input = true;
    kiwi.name = QStringLiteral("KiwiSDR");
    kiwi.key = soundDeviceKey(kiwi.name, "kiwi_sdr");
    // push_back copies through the copy constructor, which keeps changed.
    m_descriptors.push_back(kiwi);
    m_probed.push_back(true);
}

bool SoundDevices::isProbed(int index) const
{
    // A position outside the list counts as probed, since there is nothing left to ask.
    return index < 0 || size_t(index) >= m_probed.size() || m_probed[size_t(index)];
}

void SoundDevices::probe(SoundDeviceInfo &device)
{
    // Matched by key, not address, so the argument may be a caller's own copy. An unknown key
    // leaves it untouched.
    const auto it = std::find_if(m_descriptors.begin(), m_descriptors.end(),
                                 [&device](const SoundDeviceInfo &d) { return d.key == device.key; });
    if (it == m_descriptors.end())
        return;
    const size_t i = size_t(it - m_descriptors.begin());
    if (!m_probed[i]) {
        // Marked before the prober runs, so a descriptor is asked at most once, whatever the
        // answer.
        m_probed[i] = true;
        const SoundCardEntry e = m_prober(it->audioDeviceInfo);
        // The descriptor sees its record as const, so the writable one is looked up by address.
        // Every copy of the descriptor shares it and sees the new channel counts at once.
        for (const std::unique_ptr<Record> &r : m_records) {
            if (&r->info != it->deviceRecord)
                continue;
            if (it->input)
                r->info.maxInputChannels = std::min(2, e.channelCounts);
            else
                r->info.maxOutputChannels = e.channelCounts;
            r->info.defaultSampleRate = e.preferredRate;
        }
        it->sampleRates = e.sampleRates;
    }
    // A copy made before the probe takes the rates too; the record is shared.
    if (&device != &*it)
        device.sampleRates = it->sampleRates;
}

std::vector<SoundDeviceInfo> &SoundDevices::descriptors()
{
    for (SoundDeviceInfo &d : m_descriptors)
        probe(d);
    return m_descriptors;
}

// Never returns null: an unknown index yields the first descriptor. The pointer leads to the
// registry's own entry, so writing through it changes what later callers get.
SoundDeviceInfo *SoundDevices::deviceInfo(int index)
{
    if (m_descriptors.empty())
        return &m_defaultDescriptor;
    for (SoundDeviceInfo &d : m_descriptors) {
        if (index == kKiwiSdrDeviceId ? d.deviceId == kKiwiSdrDeviceId : d.index == index) {
            probe(d);
            return &d;
        }
    }
    probe(m_descriptors.front());
    return &m_descriptors.front();
}

int SoundDevices::deviceId(int index) const
{
    for (const SoundDeviceInfo &d : m_descriptors) {
        if (d.index == index)
            return d.deviceId;
    }
    return m_descriptors.empty() ? m_defaultDescriptor.deviceId : m_descriptors.front().deviceId;
}

// An unknown key gives the first descriptor's id, so the result does not tell a miss from a match
// on that device; -1 means an empty list.
int SoundDevices::deviceIdByKey(const QString &key) const
{
    for (const SoundDeviceInfo &d : m_descriptors) {
        if (d.key == key)
            return d.deviceId;
    }
    return m_descriptors.empty() ? -1 : m_descriptors.front().deviceId;
}

SoundDeviceInfo *SoundDevices::defaultInputInfo()
{
    if (m_iDefaultInputIndex >= 0 && m_iDefaultInputIndex < int(m_descriptors.size())) {
        probe(m_descriptors[size_t(m_iDefaultInputIndex)]);
        return &m_descriptors[size_t(m_iDefaultInputIndex)];
    }
    return &m_defaultDescriptor;
}

int SoundDevices::inputDeviceCount() const
{
    return int(
        std::count_if(m_descriptors.begin(), m_descriptors.end(), [](const SoundDeviceInfo &d) { return d.input; }));
}

int SoundDevices::outputDeviceCount() const
{
    // The KiwiSDR counts as an input: with two input cards and three output cards this is 6 - 3 =
    // 3.
    return int(m_descriptors.size()) - inputDeviceCount();
}

SoundDevice *SoundDevices::openDevice(SoundDeviceInfo &device, QObject *owner)
{
    // Done first, so that a new object copies a descriptor with its rates filled in.
    probe(device);
    SoundDevice *found = nullptr;
    for (SoundDevice *d : m_openDevices) {
        if (d->deviceInfo().key == device.key) {
            found = d;
            break;
        }
    }
    // An object already open is stopped and reused. It takes the new parameters only if
    // setParams() found a difference, and owner has no effect on it.
    if (found) {
        found->stop();
        if (device.changed)
            found->setDeviceInfo(device);
    } else {
        found = new SoundDevice(device, owner);
        m_openDevices.push_back(found);
    }
    if (found->isInput()) {
        found->soundInput()->Start();
        if (!m_stTcpHost.isEmpty() && m_iTcpPort > 0)
            found->soundInput()->setNetworkServer(m_stTcpHost, m_iTcpPort);
    }
    return found;
}

void SoundDevices::releaseDevice(SoundDevice *device)
{
    auto it = std::find(m_openDevices.begin(), m_openDevices.end(), device);
    if (it == m_openDevices.end())
        return;
    // Taken off the list first, so a slot of released() no longer finds the device there and a
    // repeated release returns early. Users are not counted: one release ends the object for all
    // holders, and directly connected slots are the last to see it alive.
    m_openDevices.erase(it);
    device->stop();
    emit device->released();
    delete device;
}

// The object stays in the list, so the next openDevice() with this key reuses it.
void SoundDevices::stopInputDevice(const SoundDeviceInfo &device)
{
    for (SoundDevice *d : m_openDevices) {
        if (d->deviceInfo().key == device.key && d->isInput())
            d->stop();
    }
}

void SoundDevices::saveSettings(QSettings *settings) const
{
    settings->beginGroup(QStringLiteral("Sound devices"));
    // Clears the group, so that entries of devices no longer listed do not stay behind.
    settings->remove(QString());
    for (const SoundDeviceInfo &d : m_descriptors)
        d.saveSettings(settings);
    settings->endGroup();
}

void SoundDevices::restoreSettings(QSettings *settings)
{
    settings->beginGroup(QStringLiteral("Sound devices"));
    // Does not probe. The fields read here and those probe() fills are different, so either may
    // come first.
    for (SoundDeviceInfo &d : m_descriptors)
        d.restoreSettings(settings);
    settings->endGroup();
    // No fallback device is opened here: a device is opened only by a
    // window that uses it, so nothing captures or plays without an owner.
}

void SoundDevices::setTcpServer(const QString &host, int port)
{
    m_stTcpHost = host;
    m_iTcpPort = port;
}

#include "modehost/sounddevice.h"

#include "modehost/audiohistory.h"
#include "modehost/wavfile.h"
#include "platform/folders.h"

#include <QDir>
#include <QSharedMemory>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr int kRingSeconds = 40;
constexpr int kSoundCardRate = 192000;
constexpr int kKiwiRate = 12000;
constexpr int kMinReplay = 5;
constexpr int kMaxReplay = 40;

std::mutex g_historyMutex;

struct HistoryRings
{
    AudioHistoryRing soundCard[2];
    AudioHistoryRing kiwi;
    HistoryRings()
    {
        for (AudioHistoryRing &r : soundCard)
            r.resize(kRingSeconds, 1, kSoundCardRate);
        kiwi.resize(kRingSeconds, 1, kKiwiRate);
    }
};

std::unique_ptr<HistoryRings> g_rings;
// The latest KiwiSDR replay stays here until the next one.
QByteArray g_kiwiReplay;

HistoryRings &rings()
{
    if (!g_rings)
        g_rings.reset(new HistoryRings);
    return *g_rings;
}
} // namespace

std::mutex *SoundDevice::historyMutex()
{
    return &g_historyMutex;
}

AudioHistoryRing *SoundDevice::soundCardRing(int channel)
{
    if (!g_rings || channel < 0 || channel > 1)
        return nullptr;
    return &g_rings->soundCard[channel];
}

AudioHistoryRing *SoundDevice::kiwiRing()
{
    return g_rings ? &g_rings->kiwi : nullptr;
}

QString SoundDevice::historyFileName(const QString &folder, const QDateTime &time, int channel)
{
    return folder + QStringLiteral("/Kova4.audio.") + time.toString(QStringLiteral("yyyyMMdd.hhmmss"))
           + QStringLiteral(".ch") + QString::number(channel) + QStringLiteral(".wav");
}

SoundDevice::SoundDevice(const SoundDeviceInfo &device, QObject *parent) : QObject(parent)
{
    m_device = device;
    if (m_device.input)
        CDeviceData::instance()->addDevice(m_device.key, m_device.channelCount(), int(m_device.sampleRate));
    {
        std::unique_lock<std::mutex> lock(g_historyMutex);
        rings();
    }
    if (m_device.input) {
        m_scratch.assign(kScratchSamples + 16, 0);
        m_block.reserve(size_t(4 * 32768 + 16));
        m_iChannelCount = m_device.channelCount();
        m_soundInput.setFragmentMs(fragmentMsFor(kSpectrumMs));
        openInput(m_device);
        // A coarse timer: Qt lets it fire with the window's other 100-ms
        // timers (the mode's controls, the receive and transmit views), so
        // a line costs no wake of the GUI thread of its own; the lines keep
        // their rate, each within a few ms of its time.
        m_pSpectrumTimer = new QTimer(this);
        m_pSpectrumTimer->setTimerType(Qt::CoarseTimer);
        m_pSpectrumTimer->setInterval(kSpectrumMs);
        connect(m_pSpectrumTimer, &QTimer::timeout, this, &SoundDevice::slotSpectrumTiming);
        m_pSpectrumTimer->start();
    } else {
        openOutput(m_device);
    }
}

SoundDevice::~SoundDevice()
{
    if (m_pSpectrumTimer) {
        m_pSpectrumTimer->stop();
        delete m_pSpectrumTimer;
        m_pSpectrumTimer = nullptr;
    }
    m_soundInput.closeAudio();
    m_soundOutput.closeAudio();
}

void SoundDevice::openInput(const SoundDeviceInfo &device)
{
    if (!m_soundInput.isOpened()) {
        m_soundInput.CreateAudio(device);
        if (!m_bInputConnected) {
            connect(&m_soundInput, &AudioIn::signalAudioInputReady, this, &SoundDevice::slotAudioInputReady,
                    Qt::DirectConnection);
            if (isKiwi())
                connect(&m_soundInput, &AudioIn::signalKiwiSDRStoped, this, &SoundDevice::slotKiwiSDRStoped);
            connect(&m_soundInput, &AudioIn::signalDeviceLost, this, &SoundDevice::signalInputLost);
            m_bInputConnected = true;
        }
    }
    m_soundInput.setDevice(device);
    // The channel count follows the opened format, not the record.
    if (m_soundInput.isOpened())
        m_iChannelCount = std::max(1, m_soundInput.channelCount());
}

void SoundDevice::openOutput(const SoundDeviceInfo &device)
{
    if (!m_soundOutput.isCreated()) {
        m_soundOutput.CreateAudio(device);
        if (!m_bOutputConnected) {
            connect(&m_soundOutput, &AudioOut::signalStopAudioOut, this, &SoundDevice::slotStopAudioOut,
                    Qt::QueuedConnection);
            m_bOutputConnected = true;
        }
    }
    m_soundOutput.setDevice(device);
}

void SoundDevice::setDeviceInfo(SoundDeviceInfo &entry)
{
    entry.changed = false;
    if (entry.sampleRate != m_device.sampleRate) {
        if (m_device.input) {
            openInput(entry);
            m_iChannelCount = std::max(1, m_soundInput.channelCount());
        } else {
            openOutput(entry);
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_historyMutex);
        m_device = entry;
    }
    emit changed();
}

void SoundDevice::stop()
{
    if (m_device.input)
        m_soundInput.Stop();
    else
        m_soundOutput.requestStop(true);
}

void SoundDevice::clearHistory(int channel)
{
    if (!m_device.input)
        return;
    std::unique_lock<std::mutex> lock(g_historyMutex);
    CDeviceData::instance()->clear(m_device.key, channel);
}

int SoundDevice::spectrumInterval() const
{
    return m_pSpectrumTimer ? m_pSpectrumTimer->interval() : 0;
}

int SoundDevice::lineIntervalMs() const
{
    return std::max(1, spectrumInterval() > 0 ? spectrumInterval() : kSpectrumMs);
}

void SoundDevice::slotAudioInputReady(int numBytes)
{
    if (numBytes < 1 || m_iChannelCount.load() < 1)
        return;
    QSharedMemory *segment = m_soundInput.segment();
    if (!segment->isAttached() || !segment->lock())
        return;
    // Never past the data area, whatever the announcement says.
    const int bytes = std::min(numBytes, m_soundInput.blockBytes());
    m_block.resize(size_t(bytes));
    std::memcpy(m_block.data(), segment->constData(), size_t(bytes));
    segment->unlock();

    const int total = bytes / AudioIn::bytesPerSample(m_soundInput.sampleFormat());
    const int C = m_iChannelCount.load();
    const int c = std::min(total / C, kScratchSamples);
    const qint16 *samples = reinterpret_cast<const qint16 *>(m_block.data());
    CDeviceData *store = CDeviceData::instance();

    // The descriptor is read under the history lock too: setDeviceInfo()
    // replaces it in the GUI thread while a re-opened capture already runs.
    std::unique_lock<std::mutex> lock(g_historyMutex);
    const bool kiwi = isKiwi();
    for (int i = 0; i < C; ++i) {
        for (int j = 0; j < c; ++j)
            m_scratch[size_t(j)] = samples[j * C + i];
        if (kiwi) {
            rings().kiwi.append(m_scratch.data(), c);
        } else {
            if (i < 2)
                rings().soundCard[i].append(m_scratch.data(), c);
            store->append(m_device.key, i, m_scratch.data(), c);
        }
    }

    const int replay = m_replaySeconds.fetchAndStoreOrdered(0);
    if (replay > 0) {
        const short *ptr = nullptr;
        int n = 0;
        if (kiwi) {
            g_kiwiReplay = rings().kiwi.lastSeconds(replay, rings().kiwi.rate());
            ptr = reinterpret_cast<const short *>(g_kiwiReplay.constData());
            n = g_kiwiReplay.size() / 2;
        } else {
            ptr = store->tail(m_device.key, 0, replay, int(m_device.sampleRate), &n);
        }
        lock.unlock();
        emit signalInputReady(1, const_cast<short *>(ptr), n, 1);
        return;
    }
    const short *ptrs[2] = {nullptr, nullptr};
    for (int i = 0; i < C && i < 2; ++i)
        ptrs[i] = kiwi ? rings().kiwi.tailOf(c) : store->tailOf(m_device.key, i, c);
    lock.unlock();
    for (int i = 0; i < C && i < 2; ++i)
        emit signalInputReady(i + 1, const_cast<short *>(ptrs[i]), c, 0);
}

void SoundDevice::slotPlayHistory(int lines)
{
    const int interval = lineIntervalMs();
    const int linesPerSecond = std::max(1, 1000 / interval);
    const int seconds = std::clamp(lines / linesPerSecond + 5, kMinReplay, kMaxReplay);
    m_replaySeconds.storeRelease(seconds);
}

void SoundDevice::slotSpectrumTiming()
{
    // The windows are copied under the history lock and handed on after it
    // is let go: a receiver that repaints at once may clear the history
    // (a new dial frequency does), which takes the same lock.
    //
    // Every tick owes a line. The line timer and the capture's looks at the
    // sound server keep their own times, so now and then a piece comes just
    // after the tick that should have shown it. Such a tick draws nothing
    // and the next one draws the line it owes from the history, before its
    // own: no line shows the one above it again, and the waterfall keeps
    // its rate. At most two lines a tick; the second only when more than a
    // line's samples came, so that the owed one, which ends a line's
    // samples before the newest, still shows samples the last line did not.
    // Should the next tick find nothing either, the capture has stalled:
    // from then on each tick draws the old window, as the waterfall has
    // always done without samples.
    bool abHave[2] = {false, false};
    bool abBefore[2] = {false, false};
    {
        std::unique_lock<std::mutex> lock(g_historyMutex);
        const int iIntervalMs = lineIntervalMs();
        for (int i = 0; i < m_iChannelCount && i < 2; ++i) {
            const AudioHistoryRing *ring = isKiwi() ? &rings().kiwi : CDeviceData::instance()->ring(m_device.key, i);
            // A channel the store keeps no ring for (the opened format has
            // more channels than the device record named) has no window.
            if (!ring)
                continue;
            LineClock &clock = m_lineClock[i];
            clock.iOwed = std::min(clock.iOwed + 1, 2);
            const qint64 iNow = ring->appended();
            const qint64 iNew = clock.iSeen < 0 ? 1 : iNow - clock.iSeen;
            clock.iSeen = iNow;
            if (iNew == 0) {
                if (++clock.iEmptyTicks < 2)
                    continue;
                clock.iOwed = 0;
            } else {
                clock.iEmptyTicks = 0;
                const double dRate = isKiwi() ? double(ring->rate()) : m_device.sampleRate;
                const qint64 iLine = qint64(dRate * ring->channels() * iIntervalMs / 1000.0);
                // Windows with new samples: one per line's samples, or part.
                const int iFresh = iLine > 0 && iNew > iLine ? 2 : 1;
                const int iLines = std::min(clock.iOwed, iFresh);
                clock.iOwed -= iLines;
                if (iLines == 2) {
                    if (const qint16 *before = ring->spectrumWindowBefore(iLine)) {
                        m_spectrumFramesBefore[size_t(i)].assign(before, before + AudioHistoryRing::kWindow);
                        abBefore[i] = true;
                    }
                }
            }
            const qint16 *window = ring->spectrumWindow();
            m_spectrumFrames[size_t(i)].assign(window, window + AudioHistoryRing::kWindow);
            abHave[i] = true;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (abBefore[i])
            emit signalSpectrumReady(this, i + 1, m_spectrumFramesBefore[size_t(i)].data());
        if (abHave[i])
            emit signalSpectrumReady(this, i + 1, m_spectrumFrames[size_t(i)].data());
    }
}

void SoundDevice::slotWaterFallSpeed(int linesPerSecond)
{
    if (linesPerSecond < 1 || !m_pSpectrumTimer)
        return;
    m_pSpectrumTimer->stop();
    m_pSpectrumTimer->setInterval(1000 / linesPerSecond);
    m_pSpectrumTimer->start();
    m_soundInput.setFragmentMs(fragmentMsFor(m_pSpectrumTimer->interval()));
}

QString SoundDevice::slotSaveHistory(int Channel)
{
    std::unique_lock<std::mutex> lock(g_historyMutex);
    const AudioHistoryRing *ring = isKiwi() ? kiwiRing() : CDeviceData::instance()->ring(m_device.key, Channel);
    if (!ring)
        return QString();
    const QString folder = audioLogDir();
    QDir().mkpath(folder);
    if (!QDir(folder).exists())
        return QString();
    const QString path = historyFileName(folder, QDateTime::currentDateTime(), Channel);
    QWAVFile file;
    file.open(path, WAVFile::Write);
    if (!file.isOpen())
        return QString();
    file.setFormatTag(WAVFile::PcmInteger);
    file.setChannels(1);
    file.setBytesPerSample(2);
    file.setSampleRate(uint32_t(isKiwi() ? ring->rate() : m_soundInput.sampleRate()));
    file.writeHeader();
    file.writeBytes(ring->writePosition(), ring->length() * 2);
    file.close();
    return path;
}

void SoundDevice::slotStopAudioOut()
{
    m_soundOutput.requestStop(true);
    emit signalStopAudioOut();
}

void SoundDevice::slotKiwiSDRStoped(int)
{
    stop();
}

/*
 * Keeps the recent audio of each input channel so that a span of it can be read through one
 * pointer without joining pieces. An append writes each block to the ring and its mirror, then to
 * a smaller window doubled the same way. The store finds a ring by device key and channel under
 * its mutex, but works on the samples after that lock is released, so the mutex protects the
 * lookup and not the audio.
 */
#include "modehost/audiohistory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kStoreSeconds = 40;

} // namespace

AudioHistoryRing::AudioHistoryRing()
{
    resize(20, 1, 44100);
}

void AudioHistoryRing::resize(int seconds, int channels, int rate)
{
    m_iSeconds = std::max(seconds, 0);
    m_iChannels = channels;
    m_iRate = rate;
    // Both copies must be addressable with int offsets.
    const qint64 length = qint64(m_iSeconds) * channels * rate;
    // The limit is half the int range because the buffer holds the length twice. One channel of 40
    // s at 48000 Hz gives 1920000 samples per copy, 3840000 in all.
    m_iLength = int(std::clamp<qint64>(length, 0, std::numeric_limits<int>::max() / 2));
    // Swapping with an empty vector frees the old block, so the resize below allocates afresh.
    // Resizing the old storage would keep its samples.
    decltype(m_buffer)().swap(m_buffer);
    // Zero without writing a sample (see ZeroedAllocator).
    m_buffer.resize(size_t(2) * size_t(m_iLength));
    m_iRead = 0;
    m_iWrite = 0;
    m_iAppendedAtReset = m_iAppended;
}

void AudioHistoryRing::append(const qint16 *samples, int count)
{
    if (count <= 0)
        return;
    m_iAppended += count;
    // An empty ring keeps nothing but still feeds the spectrum window.
    if (m_iLength > 0) {
        qint16 *base = m_buffer.data();
        const qint16 *src = samples;
        int remaining = count;
        while (remaining > 0) {
            // With length 10, write position 8 and 5 samples, the first pass fills 8-9 and 18-19,
            // the second 0-2 and 10-12, and the position ends at 3.
            const int k = std::min(remaining, m_iLength - m_iWrite);
            std::memcpy(base + m_iWrite, src, size_t(k) * sizeof(qint16));
            std::memcpy(base + m_iWrite + m_iLength, src, size_t(k) * sizeof(qint16));
            m_iWrite += k;
            if (m_iWrite >= m_iLength)
                m_iWrite = 0;
            src += k;
            remaining -= k;
        }
    }
    // Only the newest kWindow samples stay in the window; older ones of a
    // long block would be overwritten in the same call.
    const qint16 *src = samples;
    int remaining = count;
    if (remaining > kWindow) {
        // The index moves as if the skipped samples had been written. For 10000 samples it
        // advances by 1808, and the 8192 copied below bring it round to the same place.
        m_iWindowIndex = int((m_iWindowIndex + qint64(remaining - kWindow)) % kWindow);
        src += remaining - kWindow;
        remaining = kWindow;
    }
    while (remaining > 0) {
        const int k = std::min(remaining, kWindow - m_iWindowIndex);
        std::memcpy(m_window + m_iWindowIndex, src, size_t(k) * sizeof(qint16));
        std::memcpy(m_window + m_iWindowIndex + kWindow, src, size_t(k) * sizeof(qint16));
        m_iWindowIndex = (m_iWindowIndex + k) % kWindow;
        src += k;
        remaining -= k;
    }
}

void AudioHistoryRing::appendBytes(const QByteArray &bytes)
{
    // The integer division drops an odd last byte.
    append(reinterpret_cast<const qint16 *>(bytes.constData()), bytes.size() / 2);
}

int AudioHistoryRing::spanCount(int seconds, int rate) const
{
    if (rate == -1)
        rate = m_iRate;
    // The result is a number of stored samples, with no resampling: 10 s at rate 12000 from a mono
    // 48000 Hz ring is 120000 samples, which is 2.5 s of its audio.
    const qint64 n = qint64(std::min(seconds, m_iSeconds)) * m_iChannels * rate;
    return int(std::clamp<qint64>(n, 0, m_iLength));
}

const qint16 *AudioHistoryRing::spectrumWindowBefore(qint64 back) const
{
    if (back <= 0)
        return spectrumWindow();
    // The span covers the gap and the window before it: for a gap of 1000 it starts 9192 samples
    // back, and the reader uses the first 8192.
    const qint64 span = back + kWindow;
    if (span > m_iLength || span > m_iAppended - m_iAppendedAtReset)
        return nullptr;
    return tailOf(int(span));
}

const qint16 *AudioHistoryRing::tailOf(int n) const
{
    n = std::clamp(n, 0, m_iLength);
    // The span starts in the first copy when the write position has passed
    // n samples, otherwise in the mirror half; either way it is contiguous.
    const int start = m_iWrite >= n ? m_iWrite - n : m_iWrite - n + m_iLength;
    // With length 10, write position 3 and n = 5 the start is 8, and samples 8-12 run across the
    // seam into the mirror.
    return m_buffer.data() + start;
}

const qint16 *AudioHistoryRing::tail(int seconds, int rate, int *count) const
{
    const int n = spanCount(seconds, rate);
    if (count)
        *count = n;
    return tailOf(n);
}

QByteArray AudioHistoryRing::lastSeconds(int seconds, int rate) const
{
    if (seconds <= 0)
        return QByteArray();
    const int n = spanCount(seconds, rate);
    return QByteArray(reinterpret_cast<const char *>(tailOf(n)), n * int(sizeof(qint16)));
}

void AudioHistoryRing::reset()
{
    m_iRead = 0;
    m_iWrite = 0;
    m_iCounter = 0;
    m_iAppendedAtReset = m_iAppended;
}

void AudioHistoryRing::clear()
{
    reset();
    // This writes the whole double buffer, so memory that was untouched until now becomes
    // resident.
    std::fill(m_buffer.begin(), m_buffer.end(), qint16(0));
}

CDeviceData::CDeviceData(QObject *parent) : QObject(parent) {}

CDeviceData *CDeviceData::instance()
{
    static CDeviceData store;
    return &store;
}

void CDeviceData::addDevice(const QString &key, int channels, int rate)
{
    // Held from the check to the insertion, so two callers with the same new key cannot both add
    // it.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_devices.count(key))
        return;
    std::vector<AudioHistoryRing> rings(size_t(std::max(channels, 0)));
    for (AudioHistoryRing &r : rings)
        r.resize(kStoreSeconds, 1, rate);
    // The rings get their final size before they become visible to other threads. Later insertions
    // leave existing map nodes in place, which keeps pointers from ring() valid.
    m_devices.emplace(key, std::move(rings));
}

AudioHistoryRing *CDeviceData::ring(const QString &key, int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_devices.find(key);
    // The negative test must precede the cast, which would turn -1 into a huge index.
    if (it == m_devices.end() || channel < 0 || size_t(channel) >= it->second.size())
        return nullptr;
    // Rings are never removed or moved once stored; handing out a mutable
    // pointer from a const lookup is the store's contract.
    return const_cast<AudioHistoryRing *>(&it->second[size_t(channel)]);
}

bool CDeviceData::hasChannel(const QString &key, int channel) const
{
    return ring(key, channel) != nullptr;
}

void CDeviceData::append(const QString &key, int channel, const qint16 *samples, int count)
{
    if (AudioHistoryRing *r = ring(key, channel))
        r->append(samples, count);
}

const qint16 *CDeviceData::spectrumWindow(const QString &key, int channel) const
{
    const AudioHistoryRing *r = ring(key, channel);
    return r ? r->spectrumWindow() : nullptr;
}

const qint16 *CDeviceData::tail(const QString &key, int channel, int seconds, int rate, int *count) const
{
    if (count)
        *count = 0;
    const AudioHistoryRing *r = ring(key, channel);
    return r ? r->tail(seconds, rate, count) : nullptr;
}

const qint16 *CDeviceData::tailOf(const QString &key, int channel, int count) const
{
    const AudioHistoryRing *r = ring(key, channel);
    return r ? r->tailOf(count) : nullptr;
}

void CDeviceData::clear(const QString &key, int channel)
{
    if (AudioHistoryRing *r = ring(key, channel))
        r->clear();
}

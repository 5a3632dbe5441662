#pragma once

// A sound card for tests: capture plays back a prepared byte stream in
// chunks of a chosen size, playback records what is written. Installed with
// setSoundBackendFactory(); the workers call it in their own threads, the
// tests read the results after the worker stopped or under the mutex.

#include "modehost/soundbackend.h"

#include <QByteArray>
#include <QIODevice>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

// The steady clock in milliseconds (that of the sound output's own counts).
inline double steadyMsNow()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Interleaved 16-bit frames of a tone: channel 0 sin, channel 1 -sin/2.
inline QByteArray toneBytes(int frames, int channels, double freq, int rate, double amplitude = 12000)
{
    QByteArray out(frames * channels * 2, Qt::Uninitialized);
    qint16 *s = reinterpret_cast<qint16 *>(out.data());
    for (int j = 0; j < frames; ++j) {
        const double v = amplitude * std::sin(2 * M_PI * freq * j / rate);
        for (int c = 0; c < channels; ++c)
            s[j * channels + c] = qint16(c == 0 ? v : -v / 2);
    }
    return out;
}

class FakeStream : public QIODevice
{
public:
    QByteArray source;
    qint64 pos = 0;
    qint64 maxRead = 1 << 30; // a read returns at most this many bytes
    QByteArray written;
    std::function<void(const char *, qint64)> onWrite; // before the bytes are kept
    // The most a write takes now (as a real output takes no more than its
    // free room); unset: all of it.
    std::function<qint64()> writable;

    qint64 remaining() const { return source.size() - pos; }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        const qint64 n = std::min({maxlen, remaining(), maxRead});
        std::memcpy(data, source.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (writable)
            len = std::max<qint64>(0, std::min(len, writable()));
        if (onWrite)
            onWrite(data, len);
        written.append(data, int(len));
        return len;
    }
};

struct FakeCard
{
    // A std::mutex, so that race checkers see the hand-over to the test.
    std::mutex mutex;
    // capture
    QByteArray captureSource;
    qint64 chunk = 1000; // bytesReady() offers at most this much
    qint64 maxRead = 1 << 30;
    int captureStarts = 0;
    // The piece length each capture start asked for, in order (as the real
    // back end, the length is taken at the start).
    std::vector<int> captureFragmentsMs;
    qint64 captureConsumed = 0;
    // playback
    int periodBytes = 480;
    // bufferBytes > 0: a device that holds at most that much, plays it at
    // bytesPerSecond in real time and tells its buffer size. 0: one that
    // always has room for two periods and tells no buffer.
    int bufferBytes = 0;
    int bytesPerSecond = 96000;
    // The real-time device: the steady-clock ms (steadyMsNow) at which the
    // last sample but silence written to it will have been played; 0: none.
    double lastSoundPlayedAtMs = 0;
    bool failPlayback = false;
    // >= 0: the sound server kills the playback stream after this many
    // writes of a start; a killed stream tells no room (-1), and a write
    // that still reaches it is counted.
    int killPlaybackAfterWrites = -1;
    // The playback's bytesFree() answers 0 once, at this call of a start
    // (1-based; 0 never): a moment without room.
    int noRoomAtCall = 0;
    std::atomic<int> writesToKilledStream {0};
    // The bytes of each write that reached the playback stream, all starts
    // (under the mutex).
    std::vector<qint64> playbackWriteBytes;
    // The playback's looks for room (bytesFree calls), all starts.
    std::atomic<int> playbackLooks {0};
    QByteArray played;
    int playbackStarts = 0;
    // format negotiation: a channel count the "device" forces, 0 for none
    int forcedChannels = 0;
    // The device went away: a running capture ends with an error, a new one
    // does not start, and the device is not listed.
    std::atomic<bool> gone {false};

    // Read while a worker may run: a capture start counts once the worker
    // has reached the device, which is after Start() returned.
    int captureStartCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return captureStarts;
    }
    double lastSoundPlayedAt()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lastSoundPlayedAtMs;
    }
};

class FakeCapture : public CaptureBackend
{
public:
    explicit FakeCapture(FakeCard *card) : m_card(card) {}
    QIODevice *start() override
    {
        std::lock_guard<std::mutex> lock(m_card->mutex);
        ++m_card->captureStarts;
        m_card->captureFragmentsMs.push_back(fragmentMs());
        if (m_card->gone.load())
            return nullptr;
        m_stream.source = m_card->captureSource.mid(int(m_card->captureConsumed));
        m_stream.pos = 0;
        m_stream.maxRead = m_card->maxRead;
        m_stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return &m_stream;
    }
    qint64 bytesReady() override { return m_card->gone.load() ? 0 : std::min(m_card->chunk, m_stream.remaining()); }
    bool failed() override { return m_card->gone.load(); }
    void stop() override
    {
        std::lock_guard<std::mutex> lock(m_card->mutex);
        m_card->captureConsumed += m_stream.pos;
        m_stream.close();
    }

private:
    FakeCard *m_card;
    FakeStream m_stream;
};

class FakePlayback : public PlaybackBackend
{
public:
    explicit FakePlayback(FakeCard *card) : m_card(card)
    {
        m_stream.onWrite = [this](const char *data, qint64 len) { wrote(data, len); };
        m_stream.writable = [this]() -> qint64 {
            return m_card->bufferBytes <= 0 ? (qint64(1) << 30) : qint64(m_card->bufferBytes - queued());
        };
    }
    QIODevice *start() override
    {
        std::lock_guard<std::mutex> lock(m_card->mutex);
        ++m_card->playbackStarts;
        if (m_card->failPlayback)
            return nullptr;
        m_stream.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_dWritten = m_dPlayed = 0;
        m_dClockMs = steadyMsNow();
        m_iWrites = 0;
        m_iFreeCalls = 0;
        return &m_stream;
    }
    int bytesFree() override
    {
        ++m_card->playbackLooks;
        if (killed())
            return -1;
        if (++m_iFreeCalls == m_card->noRoomAtCall)
            return 0;
        if (m_card->bufferBytes <= 0)
            return 2 * m_card->periodBytes;
        return std::max(0, m_card->bufferBytes - int(queued()));
    }
    int bufferSize() override { return std::max(0, m_card->bufferBytes); }
    int periodSize() const override { return m_card->periodBytes; }
    void stop() override
    {
        std::lock_guard<std::mutex> lock(m_card->mutex);
        m_card->played.append(m_stream.written);
        m_stream.written.clear();
        m_stream.close();
    }

private:
    // The real-time device's queue now: it plays as the clock runs, and
    // waits when it has nothing.
    double queued()
    {
        const double dNow = steadyMsNow();
        m_dPlayed = std::min(m_dWritten, m_dPlayed + (dNow - m_dClockMs) * m_card->bytesPerSecond / 1000.0);
        m_dClockMs = dNow;
        return m_dWritten - m_dPlayed;
    }
    bool killed() const { return m_card->killPlaybackAfterWrites >= 0 && m_iWrites >= m_card->killPlaybackAfterWrites; }
    void wrote(const char *data, qint64 len)
    {
        if (killed())
            ++m_card->writesToKilledStream;
        {
            std::lock_guard<std::mutex> lock(m_card->mutex);
            m_card->playbackWriteBytes.push_back(len);
        }
        ++m_iWrites;
        if (m_card->bufferBytes <= 0)
            return;
        const double dBefore = queued();
        m_dWritten += double(len);
        const auto *s = reinterpret_cast<const qint16 *>(data);
        for (qint64 i = len / 2 - 1; i >= 0; --i) {
            if (s[i] != 0) {
                std::lock_guard<std::mutex> lock(m_card->mutex);
                m_card->lastSoundPlayedAtMs =
                    m_dClockMs + (dBefore + 2.0 * double(i + 1)) * 1000.0 / m_card->bytesPerSecond;
                return;
            }
        }
    }

    FakeCard *m_card;
    FakeStream m_stream;
    double m_dWritten = 0;
    double m_dPlayed = 0;
    double m_dClockMs = 0;
    int m_iWrites = 0; // this start's, playback thread
    int m_iFreeCalls = 0; // this start's bytesFree() calls, playback thread
};

class FakeFactory : public SoundBackendFactory
{
public:
    FakeCard card;
    QAudioFormat negotiate(const QAudioDeviceInfo &, const QAudioFormat &wanted) override
    {
        QAudioFormat f = wanted;
        if (card.forcedChannels > 0)
            f.setChannelCount(card.forcedChannels);
        return f;
    }
    CaptureBackend *createCapture(const QAudioDeviceInfo &, const QAudioFormat &) override
    {
        return new FakeCapture(&card);
    }
    PlaybackBackend *createPlayback(const QAudioDeviceInfo &, const QAudioFormat &) override
    {
        return new FakePlayback(&card);
    }
    bool isInputAvailable(const QAudioDeviceInfo &) override { return !card.gone.load(); }
};

// Installs a fresh fake for the life of the object.
struct FakeFactoryScope
{
    FakeFactory factory;
    FakeFactoryScope() { setSoundBackendFactory(&factory); }
    ~FakeFactoryScope() { setSoundBackendFactory(nullptr); }
};

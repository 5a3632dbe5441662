#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// An allocator for large sample buffers that start out silent: the memory
// comes zeroed from calloc (for large blocks, pages the system maps in
// only when first written) and elements that are merely created are left
// as they are. A history of 40 s at 192 kHz then costs resident memory only
// as far as samples have arrived, and nothing at start-up.
template <typename T> struct ZeroedAllocator
{
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U> ZeroedAllocator(const ZeroedAllocator<U> &) {}
    T *allocate(std::size_t n)
    {
        if (void *p = std::calloc(n, sizeof(T)))
            return static_cast<T *>(p);
        throw std::bad_alloc();
    }
    void deallocate(T *p, std::size_t) { std::free(p); }
    // Created without a value: calloc has made it zero already.
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const ZeroedAllocator<U> &) const { return true; }
    template <typename U> bool operator!=(const ZeroedAllocator<U> &) const { return false; }
};

// AudioHistoryRing: the last seconds of one received channel.
//
// The samples are kept twice in a row (the ring and its mirror), so the
// newest n samples can always be handed out as one contiguous span in time
// order, however they wrap. A second double-stored window keeps the newest
// 8192 samples for the spectrum. append() never allocates; readers get
// pointers into the ring, valid until the ring is resized or destroyed (the
// samples behind them are overwritten after one full ring length).
//
// Threading: the ring has no lock. One writer appends; readers in other
// threads see samples that may be overwritten while they read (the callers
// decide how to serialise writers and readers).
class AudioHistoryRing
{
public:
    static constexpr int kWindow = 8192;

    AudioHistoryRing(); // 20 s, 1 channel, 44100 Hz

    // seconds below 0 count as 0; length = seconds * channels * rate. The
    // old samples are dropped and the new buffer is all zero.
    void resize(int seconds, int channels, int rate);

    void append(const qint16 *samples, int count);
    void appendBytes(const QByteArray &bytes); // size / 2 native-endian samples

    // The newest 8192 samples, oldest first.
    const qint16 *spectrumWindow() const { return m_window + m_iWindowIndex; }
    // The 8192 samples that end `back` samples before the newest, oldest
    // first: the spectrum window for 0 or less; null when the ring does not
    // keep them (they were never appended since the last reset, or the ring
    // is shorter).
    const qint16 *spectrumWindowBefore(qint64 back) const;
    // How many samples were ever appended (never reset): a reader that
    // takes a line every so many samples sees from it whether new ones came.
    qint64 appended() const { return m_iAppended; }

    // Copy of the newest min(s, seconds) * channels * rate samples (at most
    // the length); rate -1 means the ring's own rate. Empty for s <= 0.
    QByteArray lastSeconds(int seconds, int rate = -1) const;
    // Start of the same span inside the ring; its sample count goes to *count.
    const qint16 *tail(int seconds, int rate = -1, int *count = nullptr) const;
    // Start of the newest n samples (n clipped to 0 ... length).
    const qint16 *tailOf(int n) const;

    // Where the next sample goes. The whole history in time order is the
    // length() samples from here (they run on into the mirror).
    const qint16 *writePosition() const { return m_buffer.data() + m_iWrite; }
    // Start of the double buffer (2 * length() samples).
    const qint16 *buffer() const { return m_buffer.data(); }

    void reset(); // positions to the start, counter 0
    void clear(); // reset, then every sample 0

    int length() const { return m_iLength; }
    int seconds() const { return m_iSeconds; }
    int channels() const { return m_iChannels; }
    int rate() const { return m_iRate; }
    int counter() const { return m_iCounter; }

private:
    int spanCount(int seconds, int rate) const;

    // Positions are kept as offsets into the buffer so that copies of a ring
    // (rings live in vectors) stay consistent.
    int m_iRead = 0;
    int m_iWrite = 0;
    std::vector<qint16, ZeroedAllocator<qint16>> m_buffer; // 2 * length: first copy, then its mirror
    qint16 m_window[2 * kWindow] = {};
    int m_iWindowIndex = 0;
    int m_iSeconds = 20;
    int m_iChannels = 1;
    int m_iRate = 44100;
    int m_iCounter = 0;
    int m_iLength = 0;
    qint64 m_iAppended = 0;
    // m_iAppended at the last reset or resize: the ring holds the samples
    // appended since then.
    qint64 m_iAppendedAtReset = 0;
};

// CDeviceData: the process-wide history store, one ring per channel for
// every input device, under the device key (the 32-digit key of the sound
// device descriptor).
//
// Every lookup takes the key and a channel number; an unknown key or a
// channel at or beyond the key's ring count does nothing and returns null.
// Rings are created by addDevice() and never removed or moved, so ring
// pointers stay valid for the life of the store.
//
// Threading: the map is guarded by a mutex, so addDevice() in the GUI thread
// is safe against capture threads appending. The rings themselves are not
// locked (see AudioHistoryRing).
class CDeviceData : public QObject
{
    Q_OBJECT
public:
    explicit CDeviceData(QObject *parent = nullptr);

    // The one store of the process.
    static CDeviceData *instance();

    // A new key gets `channels` rings of 40 s, 1 channel, `rate` Hz; a known
    // key keeps its rings and their contents.
    void addDevice(const QString &key, int channels, int rate);
    bool hasChannel(const QString &key, int channel) const;
    AudioHistoryRing *ring(const QString &key, int channel) const;
    void append(const QString &key, int channel, const qint16 *samples, int count);
    const qint16 *spectrumWindow(const QString &key, int channel) const;
    // *count is set to 0 first.
    const qint16 *tail(const QString &key, int channel, int seconds, int rate, int *count) const;
    const qint16 *tailOf(const QString &key, int channel, int count) const;
    void clear(const QString &key, int channel);

private:
    // A std::mutex, so that race checkers see it.
    mutable std::mutex m_mutex;
    std::map<QString, std::vector<AudioHistoryRing>> m_devices;
};

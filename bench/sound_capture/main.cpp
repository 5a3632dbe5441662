// CPU time of receive audio through the sound input and the device object:
// a paced 48 kHz stereo tone (a stand-in sound card that offers samples as
// real time passes) is captured by the worker thread, split and stored by
// the device object, and consumed in the GUI thread like a receive window
// (queued signalInputReady) and a spectrum window (signalSpectrumReady).
//
// Usage: bench_sound_capture [seconds=10]. Prints CPU seconds per second of
// audio. Built with -fsanitize=thread it is also the race check of the path.

#include "modehost/soundbackend.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>
#include <QtMath>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
constexpr int kRate = 48000;
constexpr int kFrameBytes = 4;

// Offers the frames that real time has produced since start().
class PacedTone : public QIODevice
{
public:
    void begin()
    {
        m_clock.start();
        m_produced = 0;
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 ready() const { return (m_clock.nsecsElapsed() * kRate / 1000000000LL - m_produced) * kFrameBytes; }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        const qint64 frames = std::min(maxlen, ready()) / kFrameBytes;
        qint16 *s = reinterpret_cast<qint16 *>(data);
        for (qint64 j = 0; j < frames; ++j) {
            const qint16 v = qint16(10000 * std::sin(2 * M_PI * 1000.0 * double(m_produced + j) / kRate));
            s[2 * j] = v;
            s[2 * j + 1] = qint16(-v);
        }
        m_produced += frames;
        return frames * kFrameBytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QElapsedTimer m_clock;
    qint64 m_produced = 0;
};

class PacedCapture : public CaptureBackend
{
public:
    QIODevice *start() override
    {
        m_tone.begin();
        return &m_tone;
    }
    qint64 bytesReady() override { return m_tone.ready(); }
    void stop() override { m_tone.close(); }

private:
    PacedTone m_tone;
};

class PacedFactory : public SoundBackendFactory
{
public:
    QAudioFormat negotiate(const QAudioDeviceInfo &, const QAudioFormat &wanted) override { return wanted; }
    CaptureBackend *createCapture(const QAudioDeviceInfo &, const QAudioFormat &) override { return new PacedCapture; }
    PlaybackBackend *createPlayback(const QAudioDeviceInfo &, const QAudioFormat &) override { return nullptr; }
    bool isInputAvailable(const QAudioDeviceInfo &) override { return true; }
};

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    PacedFactory factory;
    setSoundBackendFactory(&factory);

    SoundCardEntry card;
    card.name = QStringLiteral("bench card");
    card.channelCounts = 2;
    card.preferredRate = kRate;
    card.sampleRates = {double(kRate)};
    int result = 0;
    {
        SoundDevices reg({card}, {});
        SoundDeviceInfo *d = reg.deviceInfo(0);
        d->sampleRate = kRate;

        // Consumers in the GUI thread, as the receive and spectrum windows are.
        QObject consumer;
        qint64 samples[3] = {0, 0, 0};
        qint64 checksum = 0;
        qint64 spectra = 0;
        SoundDevice *dev = reg.openDevice(*d, nullptr);
        QObject::connect(dev, &SoundDevice::signalInputReady, &consumer, [&](int chan, short *buf, int n, int) {
            if (!buf || chan < 1 || chan > 2)
                return;
            samples[chan] += n;
            std::lock_guard<std::mutex> lock(*SoundDevice::historyMutex());
            for (int i = 0; i < n; ++i)
                checksum += buf[i];
        });
        QObject::connect(dev, &SoundDevice::signalSpectrumReady, &consumer, [&](SoundDevice *, int, short *window) {
            if (!window)
                return;
            ++spectra;
            for (int i = 0; i < 8192; ++i)
                checksum += window[i];
        });
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
        dev->stop();
        const double cpu = cpuSeconds() - cpu0;
        const double audio = double(samples[1]) / kRate;
        std::printf("sound_capture: %.1f s wall, %.2f s of 48 kHz stereo captured (L %lld, R %lld samples), "
                    "%lld spectrum windows\n",
                    wall.elapsed() / 1000.0, audio, samples[1], samples[2], spectra);
        std::printf("sound_capture: CPU %.3f s = %.4f CPU s per second of audio (checksum %lld)\n", cpu,
                    audio > 0 ? cpu / audio : 0.0, checksum);
        result = samples[1] > 0 && samples[1] == samples[2] ? 0 : 1;
    }
    setSoundBackendFactory(nullptr);
    return result;
}

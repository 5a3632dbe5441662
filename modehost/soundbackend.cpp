#include "modehost/soundbackend.h"

#include <QAudioInput>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

class QtCaptureBackend : public CaptureBackend
{
public:
    QtCaptureBackend(const QAudioDeviceInfo &device, const QAudioFormat &format) : m_device(device), m_format(format) {}

    QIODevice *start() override
    {
        m_input.reset(new QAudioInput(m_device, m_format));
        // Qt's PulseAudio input asks the server for pieces of its buffer
        // size (of 50 ms when none is set).
        if (fragmentMs() > 0)
            m_input->setBufferSize(m_format.bytesForDuration(qint64(fragmentMs()) * 1000));
        QIODevice *io = m_input->start();
        if (!io)
            m_input.reset();
        return io;
    }
    qint64 bytesReady() override
    {
        // The Qt input refreshes its count on a timer of the thread it lives
        // in; the capture loop does not return to an event loop, so it runs
        // that timer here.
        QCoreApplication::processEvents();
        return m_input ? m_input->bytesReady() : 0;
    }
    bool countsOnEvents() const override { return true; }
    void stop() override
    {
        if (m_input)
            m_input->stop();
        m_input.reset();
    }
    bool failed() override
    {
        // A stream the sound server killed stops with an error of its own;
        // one stopped by stop() has been reset already.
        return m_input && m_input->state() == QAudio::StoppedState && m_input->error() != QAudio::NoError;
    }

private:
    QAudioDeviceInfo m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioInput> m_input;
};

class QtPlaybackBackend : public PlaybackBackend
{
public:
    QtPlaybackBackend(const QAudioDeviceInfo &device, const QAudioFormat &format) : m_device(device), m_format(format)
    {
    }

    QIODevice *start() override
    {
        m_output.reset(new QAudioOutput(m_device, m_format));
        m_output->setVolume(1.0);
        QIODevice *io = m_output->start();
        if (!io)
            m_output.reset();
        return io;
    }
    int bytesFree() override
    {
        // The free room is asked of the sound server at once; the output's
        // own events (the server's notices, its state) wait for this loop,
        // which has no event loop of its own, and are handled at most twenty
        // times a second instead of at every look (a hundred a second).
        if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= kEventsMs) {
            QCoreApplication::processEvents();
            m_sinceEvents.start();
        }
        return m_output ? m_output->bytesFree() : 0;
    }
    int periodSize() const override
    {
        const int size = m_output ? m_output->periodSize() : 0;
        return size < 2 ? 2 : size;
    }
    int bufferSize() override { return m_output ? m_output->bufferSize() : 0; }
    void stop() override
    {
        if (m_output)
            m_output->stop();
        m_output.reset();
    }

private:
    static constexpr qint64 kEventsMs = 50;
    QAudioDeviceInfo m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioOutput> m_output;
    QElapsedTimer m_sinceEvents;
};

class QtBackendFactory : public SoundBackendFactory
{
public:
    QAudioFormat negotiate(const QAudioDeviceInfo &device, const QAudioFormat &wanted) override
    {
        return device.isFormatSupported(wanted) ? wanted : device.nearestFormat(wanted);
    }
    CaptureBackend *createCapture(const QAudioDeviceInfo &device, const QAudioFormat &format) override
    {
        return new QtCaptureBackend(device, format);
    }
    PlaybackBackend *createPlayback(const QAudioDeviceInfo &device, const QAudioFormat &format) override
    {
        return new QtPlaybackBackend(device, format);
    }
};

QtBackendFactory g_qtFactory;
std::atomic<SoundBackendFactory *> g_factory {nullptr};

} // namespace

bool SoundBackendFactory::isInputAvailable(const QAudioDeviceInfo &device)
{
    const QList<QAudioDeviceInfo> list = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    return std::any_of(list.begin(), list.end(),
                       [&device](const QAudioDeviceInfo &d) { return d.deviceName() == device.deviceName(); });
}

SoundBackendFactory *soundBackendFactory()
{
    SoundBackendFactory *f = g_factory.load();
    return f ? f : &g_qtFactory;
}

void setSoundBackendFactory(SoundBackendFactory *factory)
{
    g_factory.store(factory);
}

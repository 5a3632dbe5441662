#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>

class QIODevice;

// The narrow seam between the capture and playback workers and the sound
// card. The real back end is Qt Multimedia; tests install a factory of their
// own that feeds and records samples without a sound card.
//
// Threading: a back end object is created in the GUI thread, but start(),
// the byte counts and stop() are called only in the worker thread that runs
// the stream, so the real back end creates its Qt audio object there (it
// then lives, is used and is destroyed in one thread).

class CaptureBackend
{
public:
    virtual ~CaptureBackend() = default;
    // The length of the pieces the sound server hands over, for the next
    // start(); 0 (the default) leaves it to the back end. Called while no
    // stream runs.
    void setFragmentMs(int iMs) { m_iFragmentMs = iMs; }
    int fragmentMs() const { return m_iFragmentMs; }
    // Starts capture; the device to read from, or null on failure.
    virtual QIODevice *start() = 0;
    virtual qint64 bytesReady() = 0;
    // True when bytesReady() grows only through an event of the worker
    // thread (a timer of the back end's own): the capture loop then waits in
    // the thread's event loop for the next event instead of polling.
    virtual bool countsOnEvents() const { return false; }
    virtual void stop() = 0;
    // The stream ended by itself: its device went away (unplugged, or its
    // sound server removed it). Asked in the worker thread.
    virtual bool failed() { return false; }

private:
    int m_iFragmentMs = 0;
};

class PlaybackBackend
{
public:
    virtual ~PlaybackBackend() = default;
    // Starts playback; the device to write to, or null on failure.
    virtual QIODevice *start() = 0;
    // The room for writing now; less than a period (negative, too) when the
    // stream is gone. Asked right before every write.
    virtual int bytesFree() = 0;
    // Bytes per write; at least 2.
    virtual int periodSize() const = 0;
    // The device's whole buffer in bytes once started, so that what is still
    // queued in it is this less bytesFree(); 0 when unknown (then nothing
    // counts as queued).
    virtual int bufferSize() { return 0; }
    virtual void stop() = 0;
};

class SoundBackendFactory
{
public:
    virtual ~SoundBackendFactory() = default;
    // The wanted format when the device supports it, else its nearest one.
    virtual QAudioFormat negotiate(const QAudioDeviceInfo &device, const QAudioFormat &wanted) = 0;
    virtual CaptureBackend *createCapture(const QAudioDeviceInfo &device, const QAudioFormat &format) = 0;
    virtual PlaybackBackend *createPlayback(const QAudioDeviceInfo &device, const QAudioFormat &format) = 0;
    // Whether the system lists the input device again (after it was lost).
    // GUI thread.
    virtual bool isInputAvailable(const QAudioDeviceInfo &device);
};

// The factory in use: the Qt Multimedia one unless another was installed.
SoundBackendFactory *soundBackendFactory();
// Installs a factory (not owned); null restores the Qt Multimedia one. GUI
// thread, while no input or output is open.
void setSoundBackendFactory(SoundBackendFactory *factory);

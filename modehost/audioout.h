#pragma once

#include "modehost/sounddeviceinfo.h"
#include "modehost/workerwake.h"

#include <QAtomicInt>
#include <QAtomicPointer>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class AudioInfo;
class COutputProc;
class PlaybackBackend;
class QThread;

// What the output needs of its sample source (the receive window): fill a
// buffer with `count` 16-bit mono samples and return how many were written.
// Anything but the full count is a short block, which is not played. Called
// in the playback thread.
class TxSampleSource
{
public:
    virtual ~TxSampleSource() = default;
    virtual int getTxSamples(qint16 *buffer, int count) = 0;
};

// AudioOut: the playback end for transmit audio. A worker thread writes
// whole periods, as many as the device has room for, asking the source for
// each one; without a source, or while a stop request is pending, it plays
// silence. Start and stop are carried out at once or at the next tick of a
// 100 ms timer.
//
// Threading: operations in the GUI thread; pullSamples() and the source's
// getTxSamples() in the playback thread. start() returns within a bounded
// time even when the device does not start (it then reports false).
class AudioOut : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;
    static constexpr int kStartTimeoutMs = 2000;

    explicit AudioOut(QObject *parent = nullptr);
    ~AudioOut() override;

    // A new source is asked for samples at once (the playback loop is woken).
    void setSource(TxSampleSource *source);
    TxSampleSource *source() const { return m_source.loadAcquire(); }

    bool CreateAudio(const SoundDeviceInfo &device);
    void setDevice(const SoundDeviceInfo &device);
    // True when the worker came up and plays.
    bool start();
    void stop();
    void requestStart(bool deferred);
    void requestStop(bool deferred);
    int pullSamples(qint16 *buffer, int count);
    void closeAudio();

    // How long the device still plays what has been written to it, in ms:
    // 0 when nothing is queued, no stream runs or the device does not tell
    // its buffer. Any thread.
    int msUntilPlayed() const;
    // The playback thread: everything written so far has been played after
    // iQueuedMs more (a negative value: nothing is known to play).
    void notePlayedOutIn(qint64 iQueuedMs);

    bool isCreated() const { return m_bCreated; }
    bool isRunning() const;
    bool startRequested() const { return m_bStartRequest; }
    bool stopRequested() const { return m_bStopRequest.loadAcquire() != 0; }
    const SoundDeviceInfo &deviceInfo() const { return m_device; }
    AudioInfo *audioInfo() const { return m_pAudioInfo; }
    int sampleFormat() const { return m_iSampleFormat; }

signals:
    void signalStopAudioOut();

protected slots:
    void StartStopTimerTick();

private:
    SoundDeviceInfo m_device;
    QAtomicPointer<TxSampleSource> m_source;
    int m_iSampleFormat = 8;
    bool m_bCreated = false;
    AudioInfo *m_pAudioInfo = nullptr;
    std::unique_ptr<PlaybackBackend> m_backend;
    COutputProc *m_pWorker = nullptr;
    QThread *m_pWorkerThread = nullptr;
    bool m_bStartRequest = false;
    QAtomicInt m_bStopRequest;
    QTimer m_timer;
    // Steady-clock ms at which the device will have played all it was given;
    // 0 for none.
    std::atomic<qint64> m_iPlayedOutAtMs {0};
};

// COutputProc: the playback loop of one start.
class COutputProc : public QObject
{
    Q_OBJECT
public:
    COutputProc(PlaybackBackend *backend, AudioOut *owner);

    bool isFinished() const { return m_finished.loadAcquire() != 0; }
    // Ends the loop's sleep now (a new source has samples to play). Any thread.
    void wake() { m_wake.wake(); }

public slots:
    void outData();
    void stopProc();
    bool isStarted() const;

signals:
    void outDataFinished();
    void signalStopProc();

private slots:
    void slotStop();

private:
    PlaybackBackend *m_pBackend;
    AudioOut *m_pOwner;
    std::atomic<bool> m_bRunning {false};
    QAtomicInt m_stop;
    QAtomicInt m_finished;
    WorkerWake m_wake;
};

#pragma once

#include "catdrivers/framework/catinterface.h"
#include "modehost/sounddeviceinfo.h"
#include "modehost/tcpaudiofeed.h"
#include "modehost/workerwake.h"

#include <QAtomicInt>
#include <QAudioFormat>
#include <QObject>
#include <QSharedMemory>

#include <atomic>
#include <memory>
#include <mutex>

class AudioInfo;
class CaptureBackend;
class CInputProc;
class CKiwiSDR;
class QThread;
class QTimer;

// AudioIn: the capture end of one input device. Each block of interleaved
// 16-bit samples (channel 0 first) is copied into this input's segment from
// offset 0 and announced by signalAudioInputReady(bytes); the announced size
// is always whole frames and never more than was copied.
//
// The segment is private to this object: its key is "AudioIn::sharedMemory-%1"
// with a process-wide counter, and a key some other process already holds is
// never attached to; the next free number is taken instead.
//
// Threading: the operations are called in the GUI thread. The capture loop
// runs in a worker thread and emits signalAudioInputReady there, holding the
// input's mutex; the TCP feed and the KiwiSDR client announce theirs in the
// GUI thread. A reader connected directly must not call back into this
// input.
//
// The KiwiSDR pseudo-device's input owns a CKiwiSDR client from CreateAudio
// to closeAudio; its relay slots (connected by signature from the KiwiSDR
// title bar) hand the bar's requests to the client and do nothing without
// one.
class AudioIn : public QObject, public TcpAudioSink
{
    Q_OBJECT
public:
    explicit AudioIn(QObject *parent = nullptr);
    ~AudioIn() override;

    bool CreateAudio(const SoundDeviceInfo &device);
    void setDevice(const SoundDeviceInfo &device);
    void Start();
    void Stop();
    void closeAudio();
    void setNetworkServer(const QString &host, int port);

    bool isOpened() const { return m_bOpened; }
    // The sound card's stream ended by itself (its device is gone); cleared
    // when the device is listed again and capture restarts, or by the next
    // Start (the operator rebinds it).
    bool isLost() const { return m_bLost; }
    // How often a lost device is looked for (ms).
    static constexpr int kLostCheckMs = 1000;
    // A capture without data this long asks whether its device is still
    // listed (ms).
    static constexpr int kStallMs = 1500;
    bool isRunning() const;
    // The length of the pieces the sound card's stream hands over (0: the
    // back end's own). A running capture restarts when it changes.
    void setFragmentMs(int iMs);
    int fragmentMs() const { return m_iFragmentMs; }
    const SoundDeviceInfo &deviceInfo() const { return m_device; }
    QAudioFormat format() const { return m_device.format; }
    // Channels of the opened format (at most 2); the descriptor's count when
    // no format was opened (KiwiSDR, TCP feed).
    int channelCount() const;
    int frameBytes() const { return 2 * std::max(1, channelCount()); }
    int sampleFormat() const { return m_iSampleFormat; }
    // The opened sample rate (the format's, else the descriptor's).
    int sampleRate() const;
    QString segmentKey() const { return m_segment.key(); }
    // The KiwiSDR client; null for every other source.
    CKiwiSDR *kiwi() const { return m_pKiwi; }
    // The data area: 4 * N bytes.
    int blockBytes() const { return m_iBlockBytes; }
    QSharedMemory *segment() { return &m_segment; }
    // Guards the segment while a block is written and announced (a
    // std::mutex, so that race checkers see it).
    std::mutex *mutex() { return &m_mutex; }

    // Samples per block N for a rate.
    static int blockSamples(double rate);
    // Bytes per sample of a sample format number.
    static int bytesPerSample(int sampleFormat);

    // TcpAudioSink
    int feedChannelCount() const override { return channelCount(); }
    QSharedMemory *feedSegment() override { return &m_segment; }
    void feedBlockWritten(int bytes) override;

public slots:
    void slotKiwiConnect();
    void slotKiwiDisConnect();
    void slotKiwiSetServer(QString &_stServer, qint32 _iPort);
    void slotKiwiSetCutRange(qint32 _from, qint32 _to, qint32 _shift, bool _bCompressed);
    void slotKiwiSetGAIN(bool bUseAgc, qint32 _mainGain);
    void slotKiwiSetCompress(bool bCompress);
    void slotKiwiSDRFqChanged(quint32 _fq);
    void slotKiwiSDRSubModeChanged(CatSubModes _subMode);

signals:
    void signalAudioInputReady(int size);
    void signalKiwiSDRStoped(qint32 reason);
    // The sound card went away (true) or came back and captures again
    // (false). GUI thread.
    void signalDeviceLost(bool bLost);

private:
    friend class CInputProc;
    bool createSegment();
    void endFeed();
    void onCaptureLost();
    void onCaptureStalled();
    void markLost();
    void onCaptureRunning();
    void lookForLostDevice();
    void startWorker();

    bool m_bOpened = false;
    SoundDeviceInfo m_device;
    CKiwiSDR *m_pKiwi = nullptr;
    AudioInfo *m_pAudioInfo = nullptr;
    std::unique_ptr<CaptureBackend> m_backend;
    CInputProc *m_pWorker = nullptr;
    QThread *m_pWorkerThread = nullptr;
    int m_iSampleFormat = 8;
    int m_iBlockBytes = 0;
    int m_iFragmentMs = 0;
    QSharedMemory m_segment;
    bool m_bFeed = false;
    bool m_bLost = false;
    QTimer *m_pLostTimer = nullptr;
    std::mutex m_mutex;
};

// CInputProc: the capture loop of one start of a sound-card input.
class CInputProc : public QObject
{
    Q_OBJECT
public:
    CInputProc(CaptureBackend *backend, AudioIn *owner);

    bool isStarted() const;
    // Set before the thread starts.
    void setStartFailureIsLoss(bool b) { m_bStartFailureIsLoss = b; }
    // True once the loop has ended (also when the device did not start).
    bool isFinished() const { return m_finished.loadAcquire() != 0; }

public slots:
    void inData();
    void stopProc();

signals:
    void outDataFinished();
    // The stream ended by itself (its device is gone), or did not start
    // while the device was lost.
    void captureLost();
    // The first block of this start was captured.
    void captureRunning();
    // No data for AudioIn::kStallMs (repeated while it lasts).
    void captureStalled();

private:
    CaptureBackend *m_pBackend;
    AudioIn *m_pOwner;
    std::atomic<bool> m_bRunning {false};
    // Kept apart from the running flag, so that a stop that comes before
    // the loop has begun (Start gave up waiting) still ends it.
    std::atomic<bool> m_bStopRequested {false};
    QAtomicInt m_finished;
    WorkerWake m_wake;
    bool m_bStartFailureIsLoss = false;
    char m_carry[8] = {};
    int m_iCarry = 0;
};

#pragma once

#include "modehost/audioin.h"
#include "modehost/audioout.h"
#include "modehost/sounddeviceinfo.h"

#include <QAtomicInt>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>

#include <vector>

class AudioHistoryRing;
class QTimer;

// SoundDevice: the live object behind one open device, shared by all its
// users and owned by the registry. An input device object takes every block
// of its sound input, splits it into channels, appends each channel to the
// history and emits signalInputReady per channel with a pointer into the
// history ring; its GUI-thread timer emits signalSpectrumReady with the
// newest 8192 samples of each channel (a tick that finds no new samples
// waits, and the next one first hands on the line it owes, from the
// history). An output device object owns a sound output opened on the
// descriptor.
//
// Threading: slotAudioInputReady runs in the emitting thread (the capture
// worker, or the GUI thread for the TCP and KiwiSDR feeds). Everything else
// runs in the GUI thread. Every ring of the history (the process-wide rings
// and the store's rings) is written and read under historyMutex(); the
// spectrum window is handed out while that lock is held, so receivers of
// signalSpectrumReady must use the samples during the emission (direct
// connection) and not keep the pointer. Receivers of signalInputReady in
// another thread read samples the ring will overwrite only after its full
// length; a reader that must be exact against the writer takes
// historyMutex() while it reads.
class SoundDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr int kScratchSamples = 65536;
    static constexpr int kSpectrumMs = 100;
    // The capture's pieces while the waterfall draws at most one line a
    // piece: half the sound server's default rate of hand-overs, so the
    // server, its client thread and the capture wake half as often. A line
    // that finds its piece not yet there waits for it (slotSpectrumTiming).
    // A faster waterfall keeps the back end's own (shorter) pieces, so that
    // every line still shows new samples.
    static constexpr int kLongFragmentMs = 100;
    // The capture's piece length for a spectrum timer interval (0: the back
    // end's own).
    static int fragmentMsFor(int iSpectrumIntervalMs)
    {
        return iSpectrumIntervalMs >= kLongFragmentMs ? kLongFragmentMs : 0;
    }

    SoundDevice(const SoundDeviceInfo &device, QObject *parent = nullptr);
    ~SoundDevice() override;

    void setDeviceInfo(SoundDeviceInfo &entry);
    void openInput(const SoundDeviceInfo &device);
    void openOutput(const SoundDeviceInfo &device);
    void stop();
    void clearHistory(int channel);
    bool isInput() const { return m_device.input; }

    const SoundDeviceInfo &deviceInfo() const { return m_device; }
    AudioIn *soundInput() { return &m_soundInput; }
    AudioOut *soundOutput() { return &m_soundOutput; }
    int channelCount() const { return m_iChannelCount; }
    int replaySeconds() const { return m_replaySeconds.loadAcquire(); }
    int spectrumInterval() const;
    bool isKiwi() const { return m_device.deviceId == kKiwiSdrDeviceId; }
    bool isInputLost() const { return m_soundInput.isLost(); }

    // The process-wide rings (created with the first device object).
    static AudioHistoryRing *soundCardRing(int channel);
    static AudioHistoryRing *kiwiRing();
    // Guards every history ring against the capture threads.
    // (a std::mutex, so that race checkers see it).
    static std::mutex *historyMutex();
    // File name of a saved history, for a folder and a time.
    static QString historyFileName(const QString &folder, const QDateTime &time, int channel);

signals:
    void signalInputReady(int chan, short *buffer, int numRecords, int dataType);
    void signalSpectrumReady(SoundDevice *sender, int chan, short *spectrumData);
    void signalStopAudioOut();
    void released();
    void changed();
    // The input's sound card went away (true), or came back and captures
    // again (false); the device names it (deviceInfo().name).
    void signalInputLost(bool bLost);

public slots:
    void slotAudioInputReady(int numBytes);
    void slotPlayHistory(int lines);
    // The path written, empty when nothing was saved.
    QString slotSaveHistory(int Channel);
    void slotStopAudioOut();
    void slotKiwiSDRStoped(int reason);
    void slotSpectrumTiming();
    void slotWaterFallSpeed(int linesPerSecond);

private:
    // The waterfall's line interval in ms (the default before a timer runs).
    int lineIntervalMs() const;

    SoundDeviceInfo m_device;
    AudioIn m_soundInput;
    AudioOut m_soundOutput;
    QTimer *m_pSpectrumTimer = nullptr;
    std::vector<qint16> m_scratch;
    std::vector<char> m_block;
    // The spectrum windows as last handed on, one per channel, and the
    // line before the newest when a tick draws two (GUI thread).
    std::vector<qint16> m_spectrumFrames[2];
    std::vector<qint16> m_spectrumFramesBefore[2];
    // Per channel (GUI thread): how many samples its ring had taken at the
    // last tick, the lines owed (0 to 2) and the ticks in a row that found
    // no new samples.
    struct LineClock
    {
        qint64 iSeen = -1;
        int iOwed = 0;
        int iEmptyTicks = 0;
    };
    LineClock m_lineClock[2];
    std::atomic<int> m_iChannelCount {0};
    QAtomicInt m_replaySeconds;
    bool m_bInputConnected = false;
    bool m_bOutputConnected = false;
};

#pragma once

// The FT4 receive chain: 16-bit input -> level -> resampler to 10666.67 Hz
// -> 7.5-s ring, handed to two decoding workers: the step worker every 8192
// samples, the slot worker once per slot, 66400 samples after the boundary
// the transceiver signals.
//
// Threading. AddSamples and the hand-offs run in the thread that delivers
// the audio; each worker decodes in its own thread. What the two share is
// handed over, never used at the same time:
// - samples and search settings go into the worker's pending job under the
//   worker's lock; the worker copies the job into its own decode buffer and
//   finder when it starts a Process, so a hand-off never rewrites a buffer
//   that is being decoded (and a hand-off is never skipped for a busy worker:
//   the next Process takes the newest job);
// - the result list is read and written only under the worker's lock;
//   signals are emitted after the lock is released;
// - request and stop flags are atomics; whoever sets one calls Wake, and an
//   idle worker sleeps on a condition variable until then (or at most
//   kIdleWaitMs, for an enabling that came after its request).
// Results leave a worker only through SignalOnNewMessage.

#include "plugins/dsp/dspblocks.h"
#include "plugins/ft4/ft4context.h"

#include <QLoggingCategory>
#include <QObject>
#include <QThread>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcFt4)

class FT4_CandidateFinder;

class FT4_StepProcessor : public QThread
{
    Q_OBJECT

public:
    static constexpr int kResultSlots = 100;
    static constexpr int kMaxCountedResults = 99;
    static constexpr int kIdleWaitMs = 100;

    explicit FT4_StepProcessor(QObject *parent = nullptr);
    ~FT4_StepProcessor() override;

    // Taken by the next Process: the search threshold, candidates decoded per
    // pass (at most 250), passes, ordered-statistics decoding. Candidates
    // under FT4_DecoderContext::kMinDecodeScore count towards the candidates
    // of a pass but are not decoded.
    void SetParameters(float threshold, int maxCandidates, int passes, bool useOsd);
    // Search band of the next Process, Hz.
    void SetBand(double lowFrequency, double highFrequency);
    // The next Process decodes count samples of source from first (in units
    // of full scale, kept in the decode buffer as 16-bit sample units), then
    // zeros.
    void LoadSamples(const float *source, int first, int count);

    // The decoding passes over the last loaded samples, in the calling thread.
    void Process();

    // false for a text already stored (kept with the better SNR); otherwise
    // stores it (the 100th and later are not counted) and emits it.
    bool AddResult(const FT4_DecodeResult &result);
    void ClearResults();
    // Forgets results decoded maxAgeMs or more ago by the engine clock
    // (FT8V2_Clock, as the decode times are); returns how many.
    int RemoveOldResults(int64_t maxAgeMs);
    QVector<FT4_DecodeResult> Results() const;

    // Waits up to ms (-1: without limit) for the thread to end; true when it
    // has. A successful join orders everything the thread did before the
    // caller's next step, also for the thread sanitizer, which does not see
    // Qt's own wait.
    bool Join(int ms);
    // Wakes the thread to look at its request and stop flags: called after
    // setting one.
    void Wake();

    float Threshold() const;
    int MaxCandidates() const;
    int Passes() const;
    bool OsdEnabled() const;

    std::atomic<bool> m_bEnabled {false};
    std::atomic<bool> m_bProcessRequest {false};
    std::atomic<bool> m_bCleanupRequest {false};
    std::atomic<bool> m_bStopRequest {false};
    std::atomic<bool> m_bRunEnded {false};
    const int64_t m_nMaxResultAgeMs = 5000;

signals:
    void SignalOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);
    void SignalOnDone();

protected:
    void run() override;

private:
    struct Job
    {
        std::vector<float> m_afSamples;
        bool m_bFresh = false;
        double m_dLowFrequency = 100.0;
        double m_dHighFrequency = 3000.0;
        float m_fThreshold = 1.2f;
        int m_nMaxCandidates = 250;
        int m_nPasses = 2;
        bool m_bUseOsd = true;
    };

    // Index of a stored result with this text, -1 when none; lock held.
    int findResult(const QString &text) const;
    // Copies the pending job into the worker's own buffer and settings.
    void takeJob();

    // Guards m_Pending and the result list. A standard mutex, so that the
    // thread sanitizer sees the hand-over.
    mutable std::mutex m_Mutex;
    Job m_Pending;
    // The idle thread waits on m_Wake under m_WakeMutex.
    std::mutex m_WakeMutex;
    std::condition_variable m_Wake;
    // Owned by the thread that runs Process.
    int m_nPasses = 2;
    int m_nMaxCandidates = 250;
    FT4_CandidateFinder *m_pSearch = nullptr;
    FT4_DecoderContext *m_pDecoder = nullptr;
    FT4_DecodeResult m_aResults[kResultSlots];
    int m_nResultCount = 0;
};

class FT4_Receiver : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRingSamples = 80000;
    static constexpr int kHandOffSamples = 66400;
    static constexpr int kStepSamples = 8192;

    FT4_Receiver();
    ~FT4_Receiver() override;
    FT4_Receiver(const FT4_Receiver &) = delete;
    FT4_Receiver &operator=(const FT4_Receiver &) = delete;

    void AddSamples(const short *samples, int count);

    double m_dRateInUse = kFt4SampleRate;
    bool m_bThreadedDecoding = false;
    double m_dLowFrequency = 100.0;
    double m_dHighFrequency = 5000.0;
    double m_dRequestedRate = kFt4SampleRate;
    Resampler m_Resampler;
    FloatRingBuffer m_Ring;
    FT4_StepProcessor *m_pStepWorker = nullptr;
    FT4_StepProcessor *m_pSlotWorker = nullptr;
    float m_fInputLevel = 0.0f;
    int32_t m_nStepSampleCounter = 0;
    // -1 once the slot has been handed off; the transceiver resets it to 0
    // at every slot boundary.
    int32_t m_nSlotSampleCounter = 0;

private:
    void stepHandOff();
    void slotHandOff();
};

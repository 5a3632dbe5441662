#pragma once

// A decoder bank: the latest 15 s of receive audio at 12800 Hz is cut into
// three overlapping 1600-Hz sub-bands (centres 800, 2000 and 3200 Hz) by one
// 262144-point forward transform and three 32768-point inverse transforms;
// each sub-band goes to its own decoding thread, a FT8V2_StepProcessor,
// which finds candidates, decodes them in up to `passes` passes
// (subtracting between passes) and emits every new message.
//
// Threading. SplitSlot runs in the caller's thread (the transceiver's tick).
// In multithread mode the only hand-over to a processor is its work-pending
// flag, stored with release order after the slot and the parameters are
// written and taken by the thread with acquire order; a processor whose flag
// is still set is decoding and is skipped by the hand-off: its slot, its
// parameters and its results stay as they are. Results are read and written
// under the processor's lock; signals are emitted after it is let go.
// Teardown sets quit, which the decoding loop checks between candidates,
// and waits for each thread without limit: no thread is destroyed running.

#include "plugins/dsp/complexfft.h"
#include "plugins/ft8/core/ft8candidates.h"
#include "plugins/ft8/core/ft8context.h"

#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class FT8V2_StepProcessor : public QThread
{
    Q_OBJECT

public:
    static constexpr int kResultSlots = 100;
    static constexpr int kMaxCountedResults = 99;

    explicit FT8V2_StepProcessor(double centreFrequency, QObject *parent = nullptr);
    ~FT8V2_StepProcessor() override;

    // The decoding passes over the slot, in the calling thread.
    void ProcessSlot();
    // false for a text already among the counted results (stored with the
    // better SNR, not emitted); otherwise stores and emits it.
    bool AddResult(const FT8V2_DecodeResult &record);
    void ClearResults();
    QVector<FT8V2_DecodeResult> Results() const;
    // Waits for the thread to end (ms < 0: without limit); true when it has.
    // A successful join orders everything the thread did before the caller's
    // next step, also for the race checker, which does not see Qt's wait.
    bool Join(int ms);

    // The Info text of a decode: "O" for ordered statistics, then one "s"
    // for each pass after the first.
    static QString InfoText(const FT8V2_DecodeResult &record);

    // Wakes the thread after the work-pending or the quit flag was set (or
    // m_bEnabled switched on while work waits); an idle thread sleeps until
    // then instead of polling.
    void Wake();

    std::atomic<bool> m_bEnabled {false};
    std::atomic<bool> m_bWorkPending {false};
    std::atomic<bool> m_bQuit {false};
    std::atomic<bool> m_bRunEnded {false};
    // Set while ProcessSlot runs in the processor's own thread or the caller's.
    std::atomic<bool> m_bDecoding {false};
    const double m_dCentreFrequency;
    // Written by the hand-off before the work-pending flag.
    int m_nPasses = 3;
    int m_nMaxCandidates = 250;
    std::unique_ptr<FT8V2_CandidateFinder> m_pFinder;
    std::unique_ptr<FT8V2_DecoderContext> m_pDecoder;

signals:
    void SignalOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);
    void SignalOnDone();

protected:
    void run() override;

private:
    std::mutex m_WakeLock;
    std::condition_variable m_WakeCondition;
    mutable std::mutex m_ResultLock;
    FT8V2_DecodeResult m_aResults[kResultSlots];
    int m_nResultCount = 0;
};

class FT8V2_DecoderBank
{
public:
    static constexpr int kSubBands = 3;
    static constexpr int kSpectrumSize = 262144;
    static constexpr int kSubBandSize = 32768;
    static constexpr int kWindowSamples = 192000; // 15 s at 12800 Hz

    FT8V2_DecoderBank();
    ~FT8V2_DecoderBank();
    FT8V2_DecoderBank(const FT8V2_DecoderBank &) = delete;
    FT8V2_DecoderBank &operator=(const FT8V2_DecoderBank &) = delete;

    // The hand-off: count samples (full scale +-1, oldest first) at 12800 Hz.
    // Returns the time at the end (ms since the epoch).
    qint64 SplitSlot(const float *window, int count);

    // Where the IQ dumps go: "test.split0N.IQ.wav" in this folder, written
    // under a temporary name and renamed. Empty: the cache folder's "ft8".
    QString DumpFolder() const;
    void SetDumpFolder(const QString &folder);

    // True while any processor still decodes or has work waiting.
    bool Busy() const;

    bool m_bEnabled = true;
    bool m_bMultithread = false;
    bool m_bSoftDecode = true;
    int m_nMaxCandidates = 250;
    int m_nDepth = 1;
    int m_nPasses = 3;
    double m_dCandidateThreshold = 1.5;
    bool m_bIQDump = false;
    // The decoder's retry of an undecoded candidate from a slightly lower
    // start (the engine's own refinement; on by default).
    bool m_bSecondLook = true;

    FT8V2_StepProcessor *Processor(int i) const { return m_apProcessors[i]; }

private:
    void dump(int index, const DspComplex *samples) const;

    ComplexFFT m_SpectrumFFT;
    ComplexFFT m_SubBandFFT;
    std::vector<DspComplex> m_aSpectrum;
    std::vector<DspComplex> m_aSubBand;
    FT8V2_StepProcessor *m_apProcessors[kSubBands] = {};
    QString m_sDumpFolder;
};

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
//
// Building. A bank is made with the receive window, before its first frame,
// and decodes its first slot 11.5 s into a slot at the earliest: its
// several megabytes of tables and work space are built away from the
// caller's thread. Each processor builds its candidate finder and decoder
// context as its thread starts; the bank's transforms and spectrum are
// built by a thread of their own. Until then they are reachable only
// through what waits for them (Finder, Decoder, the hand-off), so the
// caller never reads one half built, and a slot handed off early waits for
// them instead of being skipped.

#include "plugins/dsp/complexfft.h"
#include "plugins/ft8/core/ft8candidates.h"
#include "plugins/ft8/core/ft8context.h"

#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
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

    // The processor's candidate finder and decoder context; both wait until
    // the processor's thread has built them.
    FT8V2_CandidateFinder *Finder() const;
    FT8V2_DecoderContext *Decoder() const;
    // Waits until the thread has built the finder and the context.
    void WaitBuilt() const;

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

signals:
    void SignalOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info);
    void SignalOnDone();

protected:
    void run() override;

private:
    // In the processor's thread, once, before its first slot.
    void build();

    std::unique_ptr<FT8V2_CandidateFinder> m_pFinder;
    std::unique_ptr<FT8V2_DecoderContext> m_pDecoder;
    // Set (under m_BuildLock) once both are built; never cleared.
    std::atomic<bool> m_bBuilt {false};
    mutable std::mutex m_BuildLock;
    mutable std::condition_variable m_BuildCondition;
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
    // The transforms and their work space, built aside (see Building).
    struct Splitter
    {
        Splitter();
        ComplexFFT m_SpectrumFFT;
        ComplexFFT m_SubBandFFT;
        std::vector<DspComplex> m_aSpectrum;
        std::vector<DspComplex> m_aSubBand;
    };

    void dump(int index, const DspComplex *samples) const;
    // The splitter, waited for at the first hand-off.
    Splitter &splitter();

    std::future<std::unique_ptr<Splitter>> m_SplitterBuilt;
    std::unique_ptr<Splitter> m_pSplitter;
    FT8V2_StepProcessor *m_apProcessors[kSubBands] = {};
    QString m_sDumpFolder;
};

#pragma once

// The receive half of the FT8 engine: host audio -> resampler to 12800 Hz
// -> a 15-s ring (192000 samples, oldest first), a band-pass envelope with
// its sync history (25 ms a point, ten 15-s traces), and the two decoder
// banks, handed the ring at the transceiver's request.
//
// Threading. ProcessSamples runs on the host's receive thread, the
// hand-offs and ClearSyncHistory in the GUI thread. The ring is pushed (one
// block at a time) and copied (by a hand-off) under one lock; the hand-off
// splits its own copy, so the receive thread goes on filling meanwhile.
// The history values, its maximum, index and pass start, the envelope and
// the input rate are atomics, read by the GUI while the receive thread
// writes them.
//
// What the station itself transmits is no signal: while the transceiver
// plays a transmission (SetOwnTransmission, from the audio-output thread)
// and for kOwnTailMs of received audio after it, the ring takes zeros in
// place of the input, so a receiver that hears its own output (an SDR, a
// sound loop, a radio that keeps its receive audio on) hands the next
// slot's passes only what was heard after the transmission. The envelope
// and the sync history still show the input as it is.

#include "plugins/dsp/dspblocks.h"
#include "plugins/ft8/engine/ft8decoderbank.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class FT8V2_Receiver : public QObject
{
    Q_OBJECT

public:
    static constexpr double kWorkingRate = 12800.0;
    static constexpr int kRingSamples = 192000;
    static constexpr int kDecimation = 320;
    static constexpr int kPointsPerTrace = 600;
    static constexpr int kTraceCount = 10;
    static constexpr int kHistoryLength = kPointsPerTrace * kTraceCount;
    // The round trip of the host's audio paths: output pulled ahead of
    // playing, input delivered in blocks after capture.
    static constexpr int kOwnTailMs = 1000;

    FT8V2_Receiver();
    ~FT8V2_Receiver() override;

    // Takes the input rate into use when it changed by more than 1e-7 Hz.
    void UpdateInputRate();
    void ProcessSamples(const float *samples, int count);
    void StartFastDecoding();
    void StartDeepDecoding();
    void ClearSyncHistory();
    // On while the station's own transmission is played; off at its end.
    void SetOwnTransmission(bool on);

    // A copy of the ring's 192000 samples, oldest first.
    std::vector<float> Window() const;

    std::atomic<double> m_dInputRate {1600.0};
    double m_dSetUpRate = 1600.0;
    // Torn down in reverse order: the deep bank first, then the fast bank.
    FT8V2_DecoderBank m_FastBank;
    FT8V2_DecoderBank m_DeepBank;

    std::atomic<float> m_afValues[kHistoryLength];
    std::atomic<qint64> m_nPassStart {0};
    std::atomic<int> m_nWriteIndex {0};
    std::atomic<float> m_fMaximum {0.0f};
    std::atomic<float> m_fEnvelope {0.0f};
    std::atomic<bool> m_bOwnTransmission {false};

private:
    void handOff(FT8V2_DecoderBank &bank);
    // The band-pass over count samples into out: each output summed as the
    // filter's own delay line sums it (coefficient 0 on the newest sample,
    // in coefficient order), eight outputs side by side.
    void bandPass(const float *in, int count, float *out);

    // Receive thread only (under m_RingLock).
    Resampler m_Resampler;
    FIRFilter m_BandPass;
    int m_nDecimationCount = 0;
    float m_fEnvelopeState = 0.0f;
    // Working-rate samples still to be left out after a transmission.
    int m_nOwnTail = 0;
    // The band-pass's input: its last taps - 1 samples, then a block's.
    std::vector<float> m_afBandPassInput;
    std::vector<float> m_afResampled;
    std::vector<float> m_afFiltered;

    mutable std::mutex m_RingLock;
    FloatRingBuffer m_Ring;
    // GUI thread: the window a hand-off splits.
    std::vector<float> m_afHandOff;
};

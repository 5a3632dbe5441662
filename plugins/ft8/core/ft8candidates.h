#pragma once

// Candidate search of one FT8 slot of one sub-band: a spectrogram of 375
// steps of 40 ms (512-point FFTs, 3.125 Hz bins), a noise floor, and the
// match of the three Costas arrays at every bin and lag. Bins whose best
// match clears the threshold become candidates, strongest first, with
// neighbours within 4 Hz removed.
//
// The finder is large (about 1.8 MB): it lives inside a heap object. Not
// thread-safe; owned and called by one decoding worker.

#include "plugins/dsp/complexfft.h"

#include <cstdint>

struct FT8V2_Candidate
{
    double m_dFrequency = 0.0; // Hz from the sub-band centre
    double m_dTimeOffset = 0.0; // s from the start of the slot signal
    double m_dSync = 0.0; // normalised
    double m_dNoiseFloor = 0.0; // dB
};

class FT8V2_CandidateFinder
{
public:
    static constexpr int kRows = 375;
    static constexpr int kBins = 512;
    static constexpr int kSearchBins = 498;
    // kSearchBins rounded up to whole vectors of four floats.
    static constexpr int kSearchLanes = 500;
    static constexpr int kMaxCandidates = 250;
    static constexpr int kLagColumns = 256;

    FT8V2_CandidateFinder();

    // Spectrogram and mean power of the 24000 slot samples; with
    // withNoiseFloor the noise floor is measured anew (first pass of a slot),
    // otherwise the last one stays. Then FindCandidates.
    void ComputeSpectrogram(const DspComplex *slot, bool withNoiseFloor);
    void ComputeNoiseFloor();
    void FindCandidates();

    ComplexFFT m_FFT;
    float m_afSpectrogram[kRows][kBins];
    float m_afMeanPower[kBins];
    float m_afMeanPowerDb[kBins];
    DspComplex m_aFftWork[kBins];
    float m_afNoiseFloor[kBins];
    FT8V2_Candidate m_aCandidates[kMaxCandidates];
    float m_fSyncThreshold = 1.5f;
    int32_t m_nCandidateCount = 0;
    int32_t m_nLagCount = 195;
    int32_t m_nLagOffset = 81;
    // Per row, the sum of the seven Costas tone bins from each search bin.
    float m_afToneSums[kRows][kSearchLanes];
    float m_afBestSync[kBins];
    int32_t m_anBestLag[kBins];
    int32_t m_anSortedBins[kBins];
    FT8V2_Candidate m_aRawCandidates[kMaxCandidates];
    double m_dTimeStep = 0.04;
    double m_dFftDuration = 0.32;
};

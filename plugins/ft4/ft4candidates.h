#pragma once

// Candidate search of one FT4 slot: the mean of 252 power spectra (2048
// points, 5.208 Hz bins), a baseline fitted through its lowest points, and
// the peaks of the smoothed spectrum over that baseline. Candidates come in
// increasing frequency (not by strength), at most 250.
//
// Owned and called by one decoding worker; no locks.

#include "plugins/dsp/complexfft.h"

#include <vector>

struct FT4_Candidate
{
    double m_dFrequency = 0.0; // Hz of tone 0
    double m_dTimeOffset = 0.0; // always 0: the search has no time resolution
    double m_dScore = 0.0; // smoothed spectrum over baseline at the peak
    double m_dLevel = 0.0; // dB: the baseline at the candidate's bin
};

// Least-squares polynomial of terms coefficients through count points.
// mode < 0 weighs a point 1/|y|, 0 with 1, > 0 with 1/sigma^2. A singular
// system gives all coefficients and *chiSquare 0.
void PolyFit(const float *x, const float *y, const float *sigma, int count, int terms, int mode, float coefficients[],
             float *chiSquare);

// Determinant of the n x n matrix (row stride 10) by elimination with row
// exchanges; the matrix is changed.
double Determinant(double matrix[][10], int n);

class FT4_CandidateFinder
{
public:
    static constexpr int kBins = 1024;
    static constexpr int kFftSize = 2048;
    static constexpr int kSpectra = 252;
    static constexpr int kMaxCandidates = 250;
    static constexpr int kScratch = 141072;

    FT4_CandidateFinder();

    // Mean spectrum of the 80000 slot samples, baseline and peaks.
    void FindCandidates(const float *slot);
    void FitBaseline();
    void PickPeaks();
    // The value at round(count * percent / 100) of the sorted values;
    // 1.0 for a count outside 1 .. 141072.
    float Percentile(const float *values, int count, int percent);

    float m_afAverage[kBins];
    float m_afAverageDb[kBins];
    float m_afBaseline[kBins];
    float m_afBaselineDb[kBins];
    std::vector<DspComplex> m_aTransform;
    double m_dLowFrequency = 100.0;
    double m_dHighFrequency = 3000.0;
    FT4_Candidate m_aCandidates[kMaxCandidates];
    float m_fThreshold = 1.2f;
    int m_nCandidateCount = 0;
    FT4_Candidate m_aWork[kMaxCandidates];
    double m_dBinWidth;
    std::vector<double> m_adScratch;
    ComplexFFT m_Fft;
};

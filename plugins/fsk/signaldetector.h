#pragma once

#include "plugins/dsp/complexfft.h"

#include <cstdint>
#include <vector>

// Decides whether a signal is present in a band of the receive audio: an
// averaged FFT power spectrum, the mean power inside the band against the
// mean of the two guard bands beside it (each one bandwidth wide).
//
// The caller sets the public parameters and calls configure(); arrays are
// reallocated only when the FFT size changes, so reconfiguring before every
// block costs only the four bin limits. Not thread-safe: one thread at a time.
class CSignalDetector
{
public:
    CSignalDetector();

    void configure();
    // Updates open, ratio, S/N and the averages after each full block of N
    // samples; blocks do not overlap and no window is applied.
    void addSamples(const int16_t *samples, int count);

    // Parameters.
    int m_iFftSize = 4096;
    double m_dSampleRate = 12000.0;
    double m_dCentre = 1000.0;
    double m_dBandwidth = 100.0;
    float m_fThresholdDb = 10.0f;
    float m_fAveraging = 0.2f;

    // Results.
    bool m_bOpen = false;
    float m_fRatio = 0.0f;
    float m_fSnrDb = 0.0f;

    // Bin limits of the last configure().
    int m_iOuterLow = 0;
    int m_iOuterHigh = 0;
    int m_iInnerLow = 0;
    int m_iInnerHigh = 0;

    int fill() const { return m_iFill; }
    const std::vector<float> &power() const { return m_afPower; }
    const std::vector<float> &level() const { return m_afLevel; }

private:
    int m_iAllocated = 0;
    int m_iFill = 0;
    std::vector<DspComplex> m_aWork;
    std::vector<float> m_afPower;
    std::vector<float> m_afLevel;
    ComplexFFT m_fft;
};

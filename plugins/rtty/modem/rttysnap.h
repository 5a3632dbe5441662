#pragma once

#include "plugins/dsp/complexfft.h"

#include <cstdint>
#include <vector>

// Finds the carrier (centre between mark and space) of an RTTY signal near
// the current carrier in a few seconds of audio, on the user's request.
// Calling order: set the fields, SetParameters, Load, ComputeSpectrum,
// FindSignal. Every scan is clamped to the bins the spectrum has; a signal
// whose tones would lie outside it fails cleanly.
//
// Threading: used from the mode's receive thread only; no lock.
class RTTY_SnapAnalyser
{
public:
    RTTY_SnapAnalyser();

    void SetParameters();
    void Load(const int16_t *samples, int count);
    void ComputeSpectrum();
    // True with m_dResultCarrier set; false leaves it unchanged.
    bool FindSignal();

    int32_t m_nSize = 8192;
    double m_dSampleRate = 12000.0;
    double m_dShift = 170.0;
    double m_dBaud = 45.45;
    double m_dCarrier = 0.0;
    double m_dResultCarrier = 0.0;
    ComplexFFT m_FFT;
    double m_dBinWidth = 0.0;
    float m_fMeanPower = 0.0f;
    std::vector<DspComplex> m_aBlock;
    std::vector<float> m_afPower;
    std::vector<float> m_afPowerDb;

private:
    bool peakTest(int j) const;
    int peak(int from, int to) const;
    float interpolated(int j) const;
};

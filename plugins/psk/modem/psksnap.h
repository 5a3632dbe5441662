#pragma once

// Finds a PSK signal in a long receive block: whether one is there near the
// centre frequency, where exactly its carrier is, and its symbol rate. It
// looks at three averaged spectra of the down-converted block: of x, of the
// envelope |x| (lines at the symbol rate when the phase reverses) and of x²
// (the two-phase modulation squared away, a line at twice the carrier
// offset). The owner sets the public parameters, then calls prepare, load,
// analyse and the tests in that order; a failed test leaves the results at
// the centre frequency and the given symbol rate.

#include "plugins/dsp/complexfft.h"
#include "plugins/psk/modem/pskreceiver.h"

#include <cstdint>
#include <vector>

class PSK_SnapAnalyser
{
public:
    // Down-converter to 8 × symbol rate, FFT and spectra sized to N.
    void prepare();
    // Replaces the buffer by count samples scaled to ±1.
    void load(const int16_t *pSamples, int iCount);
    // Down-converts the buffer and accumulates the three spectra.
    void analyse();
    bool signalPresent();
    bool estimateCarrier();
    bool estimateRate();

    int m_nSize = 512;
    double m_dSampleRate = 12000.0;
    double m_dSymbolRate = 31.25;
    float m_fThreshold = 10.0f;
    double m_dCentre = 1000.0;

    double m_dCarrier = 1000.0;
    double m_dResultRate = 31.25;

    PSK_DownConverter m_DownConverter;
    ComplexFFT m_FFT;

    // The last signal-to-noise figure (dB) of a presence or carrier test.
    float m_fFigure = 0.0f;
    double m_dDecimation = 1.0;
    std::vector<DspComplex> m_aBuffer;
    float m_fTotalPower = 0.0f;
    // Centred: index N/2 is 0 Hz.
    std::vector<float> m_afPx;
    // Bin order: index 0 is 0 Hz.
    std::vector<float> m_afPabs;
    // Centred.
    std::vector<float> m_afPsq;
    int m_nLength = 0;
    int m_nDecimated = 0;

private:
    // 10 log10(peak / noise), 100 for a peak over no noise at all, and -100
    // for nothing over nothing.
    static float ratioDb(float fPeak, float fNoise);
};

/*
 * Collects audio into FFT blocks, averages the power of each bin and compares the band's mean with
 * that of its guard bands. configure() turns frequencies into bin limits, which addSamples() then
 * uses for each full block, across calls of any length.
 */
#include "plugins/fsk/signaldetector.h"

#include <algorithm>
#include <cmath>

CSignalDetector::CSignalDetector()
{
    configure();
}

void CSignalDetector::configure()
{
    if (m_iFftSize < 1)
        m_iFftSize = 1;
    // A partly filled block survives a reconfiguration unless the size changes.
    if (m_iFftSize != m_iAllocated) {
        const size_t n = size_t(m_iFftSize);
        m_aWork.assign(n, DspComplex());
        m_afPower.assign(n, 0.0f);
        m_afLevel.assign(n, 0.0f);
        m_iFill = 0;
        m_fft.SetSize(m_iFftSize);
        m_iAllocated = m_iFftSize;
    }
    const int n = m_iFftSize;
    const double r = m_dSampleRate > 0.0 ? n / m_dSampleRate : 0.0;
    auto bin = [n](double v) {
        // Truncated toward zero, then clamped; the double clamp first keeps
        // the conversion to int defined for absurd inputs.
        v = std::max(-1.0, std::min(double(n), v));
        return std::max(0, std::min(n - 1, int(v)));
    };
    // With the defaults, 4096 / 12000 bins per Hz puts 850, 950, 1050 and 1150 Hz at bins 290,
    // 324, 358 and 392; upper limits are exclusive.
    m_iOuterLow = bin((m_dCentre - 1.5 * m_dBandwidth) * r);
    m_iOuterHigh = bin((m_dCentre + 1.5 * m_dBandwidth) * r);
    m_iInnerLow = bin((m_dCentre - 0.5 * m_dBandwidth) * r);
    m_iInnerHigh = bin((m_dCentre + 0.5 * m_dBandwidth) * r);
}

void CSignalDetector::addSamples(const int16_t *samples, int count)
{
    // The allocated size, not the parameter, bounds the arrays until configure() runs again.
    const int n = m_iAllocated;
    for (int i = 0; i < count; ++i) {
        m_aWork[size_t(m_iFill)] = DspComplex(float(samples[i]), 0.0f);
        if (++m_iFill < n)
            continue;
        m_iFill = 0;
        // ComplexFFT rounds sizes down to a power of two; bins above its
        // size keep their last values.
        m_fft.Transform(m_aWork.data(), true);
        const float a = m_fAveraging;
        double signal = 0.0;
        double noise = 0.0;
        int s = 0;
        int g = 0;
        for (int k = 0; k < n; ++k) {
            const float p = std::norm(m_aWork[size_t(k)]);
            // Averages start at zero: at 0.2, constant power P reads 0.2P, then 0.36P.
            m_afPower[size_t(k)] = p * a + (1.0f - a) * m_afPower[size_t(k)];
            m_afLevel[size_t(k)] = 10.0f * std::log10(m_afPower[size_t(k)] + 1e-10f);
            if (k >= m_iOuterLow && k < m_iOuterHigh) {
                if (k >= m_iInnerLow && k < m_iInnerHigh) {
                    signal += m_afPower[size_t(k)];
                    ++s;
                } else {
                    noise += m_afPower[size_t(k)];
                    ++g;
                }
            }
        }
        const double noiseMean = g ? noise / g : noise;
        // With no noise power the previous results stand, which also avoids dividing by zero.
        if (noiseMean > 0.0) {
            const double sig = s ? signal / s : signal;
            m_fRatio = float(sig / noiseMean);
            m_fSnrDb = 10.0f * std::log10(m_fRatio + 1e-10f);
            m_bOpen = m_fSnrDb > m_fThresholdDb;
        }
    }
}

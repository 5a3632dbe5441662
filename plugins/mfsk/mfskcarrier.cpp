/*
 * Looks for the carrier as the strongest bin of an averaged power spectrum inside a window below
 * the current centre. The current centre is written first, so each early return after that leaves
 * it as the answer; the last line replaces it once the peak has passed the threshold.
 */
#include "plugins/mfsk/mfskcarrier.h"

#include "plugins/dsp/complexfft.h"
#include "plugins/dsp/dsparray.h"

#include <algorithm>
#include <cmath>
#include <vector>

void MFSK_EstimateCarrierFrequency(const short *samples, int count, int fftSize, double sampleRate, double bandwidthHz,
                                   double /*toneSpacingHz*/, double thresholdDb, double currentCentreHz,
                                   double *estimateHz)
{
    if (!estimateHz)
        return;
    *estimateHz = currentCentreHz;
    if (!samples || fftSize <= 0 || sampleRate <= 0.0)
        return;
    const int n = fftSize;
    const int blocks = count / n;
    if (blocks <= 0)
        return;
    ComplexFFT fft;
    fft.SetSize(n);
    if (fft.Size() != n)
        return; // not a power of two: no transform of that size
    std::vector<DspComplex> work(static_cast<size_t>(n));
    std::vector<float> power(size_t(n), 0.0f);
    for (int b = 0; b < blocks; ++b) {
        const short *block = samples + size_t(b) * size_t(n);
        for (int k = 0; k < n; ++k)
            work[size_t(k)] = DspComplex(float(block[k]), 0.0f);
        fft.Transform(work.data(), true);
        for (int k = 0; k < n; ++k)
            power[size_t(k)] += std::norm(work[size_t(k)]) / float(blocks);
    }
    float sum = 0.0f;
    for (const float p : power)
        sum += p;
    const float mean = sum / float(n);
    if (mean == 0.0f)
        return;
    const double bin = sampleRate / n;
    // At 8000 Hz and 512 points a bin is 15.625 Hz, so a centre of 1000 and a bandwidth of 250
    // give bins 48 to 64; a peak at bin 56 yields 875 + 125 = 1000.
    const int lo = int(std::lround(std::max((currentCentreHz - bandwidthHz) / bin, 0.0)));
    const int hi = int(std::lround(std::min(currentCentreHz / bin, double(n - 1))));
    const int peak = ArgMax(power.data(), lo, hi);
    // The 1e-10 keeps the logarithm finite when the peak bin is empty.
    if (10.0 * std::log10(double(power[size_t(peak)]) / mean + 1e-10) < thresholdDb)
        return;
    *estimateHz = peak * bin + bandwidthHz * 0.5;
}

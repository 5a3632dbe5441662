/*
 * Measures a recorded block through averaged power spectra. load fills the buffer, analyse mixes
 * and decimates it in place and builds the spectra, and the three tests only read these. Because
 * analyse overwrites the samples, each run needs a fresh load. Bin positions depend on the
 * decimated rate, 375 Hz at the defaults, or about 0.73 Hz per bin with 512 bins.
 */
#include "plugins/psk/modem/psksnap.h"

#include "plugins/dsp/dsparray.h"
#include "plugins/dsp/dspwindow.h"

#include <algorithm>
#include <cmath>

void PSK_SnapAnalyser::prepare()
{
    if (m_nSize < 16)
        m_nSize = 16;
    m_DownConverter.m_dInputRate = m_dSampleRate;
    m_DownConverter.m_dCentre = m_dCentre;
    m_DownConverter.m_dOutputRate = 8.0 * m_dSymbolRate;
    m_DownConverter.Update();
    m_DownConverter.clear();
    // Restarts the mixer at phase zero, so a block's result does not depend on earlier ones.
    m_DownConverter.m_Oscillator = DspComplex(1.0f, 0.0f);
    m_dDecimation = m_DownConverter.m_dOutputRate > 0.0 ? m_dSampleRate / m_DownConverter.m_dOutputRate : 1.0;
    m_FFT.SetSize(m_nSize);
    // The transform rounds sizes down to a power of two; the spectra follow.
    m_nSize = m_FFT.Size();
    m_afPx.assign(size_t(m_nSize), 0.0f);
    m_afPabs.assign(size_t(m_nSize), 0.0f);
    m_afPsq.assign(size_t(m_nSize), 0.0f);
}

void PSK_SnapAnalyser::load(const int16_t *pSamples, int iCount)
{
    m_aBuffer.clear();
    m_aBuffer.shrink_to_fit();
    m_nLength = 0;
    // Null or empty input leaves an empty buffer; analyse then yields all-zero spectra and the
    // tests fail.
    if (!pSamples || iCount <= 0)
        return;
    m_aBuffer.resize(size_t(iCount));
    for (int i = 0; i < iCount; ++i)
        m_aBuffer[size_t(i)] = DspComplex(float(pSamples[i]) * (1.0f / 32768.0f), 0.0f);
    m_nLength = iCount;
}

void PSK_SnapAnalyser::analyse()
{
    const int n = m_nSize;
    if (int(m_afPx.size()) != n)
        prepare();
    m_nDecimated = m_nLength > 0 ? m_DownConverter.processBlock(m_aBuffer.data(), m_nLength) : 0;

    std::vector<float> window(static_cast<size_t>(n));
    MakeWindow(window.data(), n, 9);
    std::fill(m_afPx.begin(), m_afPx.end(), 0.0f);
    std::fill(m_afPabs.begin(), m_afPabs.end(), 0.0f);
    std::fill(m_afPsq.begin(), m_afPsq.end(), 0.0f);

    // The last block is padded with zeros. 60000 samples decimated by 32 leave 1875, hence 4
    // blocks of 512, the last with 339 samples.
    const int blocks = m_nDecimated / n + 1;
    const float c = 1.0f / float(n * blocks);
    const int half = n / 2;
    std::vector<DspComplex> u(static_cast<size_t>(n));
    std::vector<DspComplex> a(static_cast<size_t>(n));
    std::vector<DspComplex> q(static_cast<size_t>(n));
    for (int b = 0; b < blocks; ++b) {
        for (int k = 0; k < n; ++k) {
            const int j = b * n + k;
            const DspComplex x = j < m_nDecimated ? m_aBuffer[size_t(j)] : DspComplex(0.0f, 0.0f);
            u[size_t(k)] = window[size_t(k)] * x;
            a[size_t(k)] = DspComplex(std::abs(u[size_t(k)]), 0.0f);
            q[size_t(k)] = u[size_t(k)] * u[size_t(k)];
        }
        m_FFT.Transform(u.data(), true);
        m_FFT.Transform(a.data(), true);
        m_FFT.Transform(q.data(), true);
        for (int k = 0; k < n; ++k) {
            // Moves 0 Hz to the middle: with 512 bins, k = 256 reads bin 0 and k = 0 reads bin
            // 256.
            const int centred = k < half ? half + k : k - half;
            m_afPx[size_t(k)] += c * std::norm(u[size_t(centred)]);
            m_afPsq[size_t(k)] += c * std::norm(q[size_t(centred)]);
            m_afPabs[size_t(k)] += c * std::norm(a[size_t(k)]);
        }
    }

    double sum = 0.0;
    for (float p : m_afPx)
        sum += std::sqrt(double(p));
    const double mean = sum / double(n);
    // Taken before the weighting below; estimateCarrier uses it to recognise an empty spectrum.
    m_fTotalPower = float(mean * mean);
    for (int j = 0; j < n; ++j) {
        m_afPx[size_t(j)] *= window[size_t(j)];
        m_afPsq[size_t(j)] *= window[size_t(j)];
    }
}

float PSK_SnapAnalyser::ratioDb(float fPeak, float fNoise)
{
    if (fNoise <= 0.0f)
        return fPeak > 0.0f ? 100.0f : -100.0f;
    // The small addend keeps the logarithm finite: a zero peak gives -100 dB, a peak of 100 times
    // the noise 20 dB.
    return float(10.0 * std::log10(double(fPeak) / double(fNoise) + 1e-10));
}

bool PSK_SnapAnalyser::signalPresent()
{
    const int n = m_nSize;
    const double rate = m_DownConverter.m_dOutputRate;
    if (int(m_afPabs.size()) != n || rate <= 0.0)
        return false;
    // The reference is the stretch between 0 Hz and the symbol-rate line. At the defaults it
    // covers bins 11 to 32, while the line lies near bin 42.7 and so does not raise the mean.
    const int lo = std::max(0, int(m_dSymbolRate * n * 0.25 / rate + 0.5));
    const int hi = std::min(n - 1, int(m_dSymbolRate * n * 0.75 / rate + 0.5));
    double sum = 0.0;
    for (int i = lo; i <= hi; ++i)
        sum += double(m_afPabs[size_t(i)]);
    const float mean = hi >= lo ? float(sum / double(hi - lo + 1)) : 0.0f;
    m_fFigure = ratioDb(m_afPabs[0], mean);
    return m_fFigure > m_fThreshold;
}

bool PSK_SnapAnalyser::estimateCarrier()
{
    m_dCarrier = m_dCentre;
    const int n = m_nSize;
    const double rate = m_DownConverter.m_dOutputRate;
    if (m_fTotalPower == 0.0f || int(m_afPsq.size()) != n || rate <= 0.0)
        return false;
    const int c = int(m_dSymbolRate * 0.25 * n / rate);
    const int from = n / 8;
    const int to = n - n / 8;
    const int p = FindStrongestLocalPeak(m_afPsq.data(), from, to);
    // A result on the edge of the search range counts as no peak.
    if (p <= from || p >= to)
        return false;
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // Leaves the peak and its skirts out of the noise mean, since they would lower the figure.
        if (i < p - c || i > p + c) {
            sum += double(m_afPsq[size_t(i)]);
            ++count;
        }
    }
    const float noise = count > 0 ? float(sum / double(count)) : 0.0f;
    m_fFigure = ratioDb(m_afPsq[size_t(p)], noise);
    if (!(m_fFigure > m_fThreshold))
        return false;
    const float e = ArgMaxInterpolated(m_afPsq.data(), std::max(1, p - c), std::min(n - 2, p + c));
    // Squaring doubled the offset, hence the 0.5. At the defaults a peak at 276 is 20 bins above
    // the middle, which puts the carrier about 7.32 Hz above the centre.
    m_dCarrier = (double(e) - n / 2) * 0.5 * rate / n + m_dCentre;
    return true;
}

bool PSK_SnapAnalyser::estimateRate()
{
    m_dResultRate = m_dSymbolRate;
    const int n = m_nSize;
    const double rate = m_DownConverter.m_dOutputRate;
    if (int(m_afPabs.size()) != n || rate <= 0.0 || m_afPabs[0] == 0.0f)
        return false;
    double sum = 0.0;
    int count = 0;
    for (int i = 10; i <= n / 2 - 1; ++i) {
        sum += double(m_afPabs[size_t(i)]);
        ++count;
    }
    float noise = count > 0 ? float(sum / double(count)) : 0.0f;
    // An envelope spectrum without noise still needs a limit above zero, so one is derived from
    // the 0 Hz bin.
    if (noise == 0.0f)
        noise = m_afPabs[0] * 1e-5f;
    float limit = 5.0f * noise;
    // Tries 1, 2, 4 and 8 times the given rate; the lowest that passes wins.
    for (int m = 1; m <= 8; m *= 2) {
        const double d = m_dSymbolRate * m;
        const int g = int(n * d / rate);
        const int h = int(d * 0.25 * n / rate);
        const int p = FindStrongestLocalPeak(m_afPabs.data(), std::max(0, g - h), std::min(n - 1, g + h));
        if (p > 0) {
            if (m_afPabs[size_t(p)] > limit) {
                m_dResultRate = d;
                return true;
            }
            // A peak that misses lowers the limit to its own height. With noise 100 the first
            // limit is 500; after a peak of 300 the next rate has to exceed 300.
            limit = m_afPabs[size_t(p)];
        }
    }
    return false;
}

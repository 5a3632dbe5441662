/*
 * Locates a two-tone signal by averaging windowed spectra and looking for a pair of peaks one
 * shift apart. Load scales the audio into m_aBlock, ComputeSpectrum turns it into a power per bin
 * and a mean level, and FindSignal searches those powers outwards from the present carrier. The
 * bin width set by SetParameters links bins to Hz throughout, so a change of size or rate calls
 * for SetParameters and a new spectrum.
 */
#include "plugins/rtty/modem/rttysnap.h"

#include "plugins/dsp/dsparray.h"
#include "plugins/dsp/dspwindow.h"

#include <algorithm>
#include <cmath>

RTTY_SnapAnalyser::RTTY_SnapAnalyser()
{
    SetParameters();
}

void RTTY_SnapAnalyser::SetParameters()
{
    if (m_nSize < 16)
        m_nSize = 16;
    m_FFT.SetSize(m_nSize);
    // The size is read back from the FFT so that the bin width and the buffers follow the length
    // it really uses.
    m_nSize = m_FFT.Size();
    m_dBinWidth = m_dSampleRate / double(m_nSize);
    m_afPower.assign(size_t(m_nSize), 0.0f);
    m_afPowerDb.assign(size_t(m_nSize), 0.0f);
}

void RTTY_SnapAnalyser::Load(const int16_t *samples, int count)
{
    m_aBlock.clear();
    if (!samples || count <= 0)
        return;
    m_aBlock.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        m_aBlock[size_t(i)] = DspComplex(float(samples[i]) / 32768.0f, 0.0f);
}

void RTTY_SnapAnalyser::ComputeSpectrum()
{
    const int n = m_nSize;
    std::fill(m_afPower.begin(), m_afPower.end(), 0.0f);
    // Whole blocks alone are used: 36000 samples at size 4096 give 8 blocks, and the last 3232
    // samples are left out. With less than one block the powers stay 0 and FindSignal returns
    // false.
    const int blocks = int(m_aBlock.size()) / n;
    if (blocks > 0) {
        std::vector<float> window(static_cast<size_t>(n));
        MakeWindow(window.data(), n, 6);
        std::vector<DspComplex> work(static_cast<size_t>(n));
        const float norm = 1.0f / (float(blocks) * float(n));
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < n; ++i)
                work[size_t(i)] = window[size_t(i)] * m_aBlock[size_t(b * n + i)];
            m_FFT.Transform(work.data(), true);
            for (int k = 0; k < n; ++k)
                m_afPower[size_t(k)] += std::norm(work[size_t(k)]) * norm;
        }
    }
    double rootSum = 0.0;
    for (int k = 0; k < n; ++k) {
        // The added 1e-10 keeps the logarithm finite and sets a floor of -100 dB.
        m_afPowerDb[size_t(k)] = 10.0f * std::log10(m_afPower[size_t(k)] + 1e-10f);
        rootSum += std::sqrt(double(m_afPower[size_t(k)]));
    }
    // Squaring the mean of the amplitudes, not averaging the powers, keeps a few strong bins from
    // dominating the level.
    const double rootMean = rootSum / double(n);
    m_fMeanPower = float(rootMean * rootMean);
}

// Peak test at bin j: at least 3 times the mean of the bins 4 and 5 away.
// Bins too close to an end of the spectrum do not pass.
bool RTTY_SnapAnalyser::peakTest(int j) const
{
    if (j < 5 || j + 5 >= m_nSize)
        return false;
    const float *p = m_afPower.data();
    const float mean = (p[j - 5] + p[j - 4] + p[j + 4] + p[j + 5]) / 4.0f;
    // Completely empty surroundings count as a pass, which also avoids dividing by 0.
    return mean == 0.0f || p[j] / mean > 3.0f;
}

// FindStrongestLocalPeak with both ends clamped into the spectrum.
int RTTY_SnapAnalyser::peak(int from, int to) const
{
    const int last = m_nSize - 1;
    from = std::max(0, std::min(from, last));
    to = std::max(0, std::min(to, last));
    // An empty range, for instance one clamped wholly beyond an end of the spectrum, yields -1 for
    // no candidate.
    if (from == to)
        return -1;
    return FindStrongestLocalPeak(m_afPower.data(), from, to);
}

// Interpolated peak frequency around bin j (j - 3 .. j + 3 must exist).
float RTTY_SnapAnalyser::interpolated(int j) const
{
    return float(ArgMaxInterpolated(m_afPower.data(), j - 2, j + 2) * m_dBinWidth);
}

bool RTTY_SnapAnalyser::FindSignal()
{
    if (m_fMeanPower == 0.0f || m_dBinWidth <= 0.0 || m_dShift <= 0.0 || int(m_afPower.size()) != m_nSize)
        return false;
    // Distances in bins: at 12000 Hz and size 4096 a bin is 2.93 Hz, so carrier 1000, shift 170
    // and 45.45 baud give c = 341, d = 29, S = 58, E = 87 and B = 16.
    const int c = int(std::lround(m_dCarrier / m_dBinWidth));
    const int d = int(std::lround(m_dShift / 2.0 / m_dBinWidth));
    const int S = int(std::lround(m_dShift / m_dBinWidth));
    const int E = int(std::lround(1.5 * m_dShift / m_dBinWidth));
    const int B = int(std::lround(m_dBaud / m_dBinWidth));
    if (c < 0 || c >= m_nSize)
        return false;

    // The search widens step by step on alternating sides, here to bins 312, 370, 283, 399, 254
    // and 428, and the first peak that stands out wins.
    const int targets[6] = {c - d, c + d, c - S, c + S, c - E, c + E};
    int j = -1;
    for (int t : targets) {
        const int cand = peak(c, t);
        if (cand >= 0 && peakTest(cand)) {
            j = cand;
            break;
        }
    }
    if (j <= 0 || j - 3 < 0 || j + 3 >= m_nSize)
        return false;

    // R and U start at L, so a partner that is not found has distance 0 and a relative error of 1.
    const double L = interpolated(j);
    double R = L, U = L;
    float pr = 0.0f, pu = 0.0f;
    // The other tone may lie on either side, so both places one shift away are searched, give or
    // take one baud rate.
    const int lower = peak(j - S + B, j - S - B);
    if (lower >= 3 && lower + 3 < m_nSize) {
        R = interpolated(lower);
        pr = m_afPower[size_t(lower)];
    }
    const int upper = peak(j + S - B, j + S + B);
    if (upper >= 3 && upper + 3 < m_nSize) {
        U = interpolated(upper);
        pu = m_afPower[size_t(upper)];
    }

    const double eU = std::fabs(std::fabs(L - U) - m_dShift) / m_dShift;
    const double eR = std::fabs(std::fabs(L - R) - m_dShift) / m_dShift;
    // The side whose spacing fits the shift better is considered, and it must be within 10 percent
    // (17 Hz at 170) or have the stronger peak. Peaks at 915 and 1085 Hz fit exactly and give
    // 1000.
    if (eU > eR) {
        if (eR < 0.1 || pr > pu) {
            m_dResultCarrier = (R + L) / 2.0;
            return true;
        }
    } else if (eU < 0.1 || pr < pu) {
        m_dResultCarrier = (U + L) / 2.0;
        return true;
    }
    return false;
}

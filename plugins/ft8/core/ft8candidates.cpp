#include "plugins/ft8/core/ft8candidates.h"

#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/core/ft8protocol.h"
#include "plugins/ft8/core/ft8sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Four floats added, divided and compared lane by lane, each lane as the
// scalar operation would (the compiler's vector extension; plain code where
// the target has no vectors).
typedef float Lanes __attribute__((vector_size(16)));

inline Lanes load(const float *p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void store(float *p, Lanes v)
{
    std::memcpy(p, &v, sizeof(v));
}

} // namespace

FT8V2_CandidateFinder::FT8V2_CandidateFinder()
{
    m_FFT.SetSize(kBins);
    std::memset(m_afNoiseFloor, 0, sizeof(m_afNoiseFloor));
    std::memset(m_afSpectrogram, 0, sizeof(m_afSpectrogram));
    std::memset(m_afMeanPower, 0, sizeof(m_afMeanPower));
    std::memset(m_afMeanPowerDb, 0, sizeof(m_afMeanPowerDb));
}

void FT8V2_CandidateFinder::ComputeSpectrogram(const DspComplex *slot, bool withNoiseFloor)
{
    for (int p = 0; p < kBins; ++p)
        m_afMeanPower[p] = 0.0f;
    const float scale = 1.0f / float(kBins);
    for (int r = 0; r < kRows; ++r) {
        const int taken = std::clamp(kFt8SlotSamples - 64 * r, 0, 256);
        std::copy(slot + 64 * r, slot + 64 * r + taken, m_aFftWork);
        std::fill(m_aFftWork + taken, m_aFftWork + kBins, DspComplex(0.0f, 0.0f));
        m_FFT.Transform(m_aFftWork, true);
        // Bin k goes to column (k + 256) mod 512: negative frequencies first.
        for (int half = 0; half < 2; ++half) {
            const DspComplex *v = m_aFftWork + 256 * half;
            float *power = m_afSpectrogram[r] + 256 * (1 - half);
            float *mean = m_afMeanPower + 256 * (1 - half);
            for (int k = 0; k < 256; ++k) {
                power[k] = (v[k].real() * v[k].real() + v[k].imag() * v[k].imag()) * scale;
                mean[k] += power[k];
            }
        }
    }
    if (withNoiseFloor)
        ComputeNoiseFloor();
    FindCandidates();
}

void FT8V2_CandidateFinder::ComputeNoiseFloor()
{
    for (int p = 0; p < kBins; ++p) {
        m_afMeanPower[p] *= 0.0026666666f;
        m_afMeanPowerDb[p] = 10.0f * std::log10(m_afMeanPower[p] + 1e-11f);
    }
    float sorted[kBins];
    int index[kBins];
    SelectionSortWithIndex(m_afMeanPowerDb, kBins, sorted, index);
    const float floorDb = sorted[204];
    for (int p = 0; p < kBins; ++p)
        m_afNoiseFloor[p] = floorDb;
}

void FT8V2_CandidateFinder::FindCandidates()
{
    for (auto &c : m_aRawCandidates)
        c = FT8V2_Candidate();

    // The seven tone bins of every search bin summed once per row, left to
    // right as each cell's sum used to be taken, instead of once for each of
    // the 21 cells that read the row. Then each lag sums, four bins at a
    // time, the rows of each Costas array in tone order and scores them:
    // every lane adds and divides as one cell at a time did, so the scores
    // are the same to the bit. Rows are taken kSearchLanes bins wide; the
    // bins beyond kSearchBins are scored and never read.
    for (int r = 0; r < kRows; ++r) {
        const float *s = m_afSpectrogram[r];
        float *o = m_afToneSums[r];
        for (int i = 0; i < kSearchLanes; i += 4) {
            const Lanes sum = load(s + i) + load(s + i + 2) + load(s + i + 4) + load(s + i + 6) + load(s + i + 8)
                              + load(s + i + 10) + load(s + i + 12);
            store(o + i, sum);
        }
    }
    // Each bin's best lag is taken as the lags are scored, the first of
    // equal maxima over kLagColumns lags, those beyond the scored ones
    // scoring 0, as a search of the whole map would find it.
    const int lags = std::clamp<int>(m_nLagCount, 0, kLagColumns);
    for (int i = 0; i < kSearchBins; ++i) {
        m_afBestSync[i] = 0.0f;
        m_anBestLag[i] = 0;
    }
    float score[kSearchLanes];
    for (int j = 0; j < lags; ++j) {
        // The rows of each array's seven tones that lie in the slot.
        const float *tone[3][7];
        const float *sums[3][7];
        int rows[3] = {0, 0, 0};
        for (int n = 0; n < 7; ++n) {
            const int m = j - m_nLagOffset + 4 * n;
            for (int a = 0; a < 3; ++a) {
                const int row = m + 4 * kFt8CostasStarts[a];
                if (row < 0 || row >= kRows)
                    continue;
                tone[a][rows[a]] = m_afSpectrogram[row] + 2 * kFt8CostasTones[n];
                sums[a][rows[a]] = m_afToneSums[row];
                ++rows[a];
            }
        }
        // The middle and last arrays alone score a signal that began
        // before the slot. Once the last array leaves the slot that
        // score rests on the middle array alone, and a lone array of
        // noise can outscore a whole signal at its true lag. (Each
        // quotient is taken in every lane and kept where it is used.)
        const bool lastArrayInside = j - m_nLagOffset + 4 * kFt8CostasStarts[2] + 4 * 6 < kRows;
        const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
        const Lanes six = {6.0f, 6.0f, 6.0f, 6.0f};
        for (int i = 0; i < kSearchLanes; i += 4) {
            Lanes t[3] = {zero, zero, zero};
            Lanes t0[3] = {zero, zero, zero};
            for (int a = 0; a < 3; ++a) {
                for (int r = 0; r < rows[a]; ++r) {
                    t[a] += load(tone[a][r] + i);
                    t0[a] += load(sums[a][r] + i);
                }
            }
            const Lanes tAll = t[0] + t[1] + t[2];
            const Lanes dAll = (t0[0] + t0[1] + t0[2] - tAll) / six;
            const Lanes syncAbc = dAll > zero ? tAll / dAll : zero;
            const Lanes tBc = t[1] + t[2];
            const Lanes dBc = (t0[1] + t0[2] - tBc) / six;
            const Lanes syncBc = lastArrayInside ? (dBc > zero ? tBc / dBc : zero) : zero;
            store(score + i, syncAbc > syncBc ? syncAbc : syncBc);
        }
        if (j == 0) {
            for (int i = 0; i < kSearchBins; ++i)
                m_afBestSync[i] = score[i];
            continue;
        }
        for (int i = 0; i < kSearchBins; ++i) {
            const bool better = score[i] > m_afBestSync[i];
            m_afBestSync[i] = better ? score[i] : m_afBestSync[i];
            m_anBestLag[i] = better ? j : m_anBestLag[i];
        }
    }
    if (lags < kLagColumns) {
        for (int i = 0; i < kSearchBins; ++i) {
            if (0.0f > m_afBestSync[i]) {
                m_afBestSync[i] = 0.0f;
                m_anBestLag[i] = lags;
            }
        }
    }
    float sorted[kSearchBins];
    SelectionSortWithIndex(m_afBestSync, kSearchBins, sorted, m_anSortedBins);
    float base = sorted[199];
    if (!(base > 0.0f))
        base = 1.0f;
    for (int i = 0; i < kSearchBins; ++i)
        m_afBestSync[i] /= base;

    int raw = 0;
    const int limit = kMaxCandidates < kSearchBins ? kMaxCandidates : kSearchBins;
    for (int w = 0; w < limit; ++w) {
        const int i = m_anSortedBins[kSearchBins - 1 - w];
        if (m_afBestSync[i] < m_fSyncThreshold)
            break;
        FT8V2_Candidate &c = m_aRawCandidates[raw++];
        c.m_dFrequency = (i - 256) / m_dFftDuration;
        c.m_dTimeOffset = (m_anBestLag[i] - m_nLagOffset) * m_dTimeStep;
        c.m_dSync = m_afBestSync[i];
        c.m_dNoiseFloor = m_afNoiseFloor[i];
    }

    // Neighbours within 4 Hz: only the stronger survives, whatever their times.
    for (int i = 1; i < raw; ++i) {
        for (int k = 0; k < i; ++k) {
            if (std::fabs(m_aRawCandidates[i].m_dFrequency - m_aRawCandidates[k].m_dFrequency) < 4.0) {
                if (m_aRawCandidates[i].m_dSync >= m_aRawCandidates[k].m_dSync)
                    m_aRawCandidates[k].m_dSync = 0.0;
                if (m_aRawCandidates[k].m_dSync > m_aRawCandidates[i].m_dSync)
                    m_aRawCandidates[i].m_dSync = 0.0;
            }
        }
    }

    m_nCandidateCount = 0;
    for (int i = 0; i < raw; ++i) {
        if (m_aRawCandidates[i].m_dSync >= double(m_fSyncThreshold))
            m_aCandidates[m_nCandidateCount++] = m_aRawCandidates[i];
    }
}

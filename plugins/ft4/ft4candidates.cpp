/*
 * Finds the frequencies at which FT4 signals may lie in a slot. FindCandidates averages power
 * spectra, then calls FitBaseline, which fits a fourth-degree polynomial in decibels through the
 * quietest bins, and PickPeaks, which divides the smoothed spectrum by that baseline and refines
 * each peak between bins. The steps hand their data on in member arrays, so their order is fixed
 * and an instance can serve only one search at a time.
 */
#include "plugins/ft4/ft4candidates.h"

#include "plugins/ft4/ft4context.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBaselineFirst = 24;
constexpr int kBaselineLast = 998;
// Steps of 97 bins from 24 up to 994 give ten segments, the last covering bins 897 to 993. They
// hold 970 bins together, which stays below kMaxFitPoints.
constexpr int kSegmentBins = 97;
constexpr int kSegmentEnd = 994;
constexpr int kMaxFitPoints = 999;
// Fitting around the middle keeps the argument between -464 and 510, so its high powers stay
// smaller than with raw bin numbers.
constexpr int kBaselineCentre = 488;
constexpr float kBaselineLiftDb = 0.65f;
constexpr int kSmoothHalfWidth = 7;
// From the centre of the four tones to tone 0: one and a half spacings.
constexpr double kCentreToTone0 = 31.25;

} // namespace

// Solves the normal equations by Cramer's rule. The fixed arrays limit terms to 10, since 2 * 10 -
// 1 = 19 power sums are needed. sigma is read only for mode > 0 and may be null otherwise.
void PolyFit(const float *x, const float *y, const float *sigma, int count, int terms, int mode, float coefficients[],
             float *chiSquare)
{
    const int powers = 2 * terms - 1;
    double sumX[19] = {};
    double sumY[10] = {};
    double sumY2 = 0.0;
    for (int i = 0; i < count; ++i) {
        const double xi = x[i];
        const double yi = y[i];
        double w = 1.0;
        if (mode < 0)
            w = yi != 0.0 ? 1.0 / std::fabs(yi) : 1.0;
        else if (mode > 0)
            w = 1.0 / (double(sigma[i]) * double(sigma[i]));
        double p = w;
        for (int k = 0; k < powers; ++k) {
            sumX[k] += p;
            p *= xi;
        }
        p = w * yi;
        for (int k = 0; k < terms; ++k) {
            sumY[k] += p;
            p *= xi;
        }
        sumY2 += w * yi * yi;
    }
    double matrix[10][10];
    auto fill = [&]() {
        for (int j = 0; j < terms; ++j) {
            for (int k = 0; k < terms; ++k)
                matrix[j][k] = sumX[j + k];
        }
    };
    fill();
    const double delta = Determinant(matrix, terms);
    // With no points every sum is zero, so that case ends here as well.
    if (delta == 0.0) {
        for (int l = 0; l < terms; ++l)
            coefficients[l] = 0.0f;
        *chiSquare = 0.0f;
        return;
    }
    double a[10];
    for (int l = 0; l < terms; ++l) {
        // Determinant destroys the matrix, so it is rebuilt before column l is replaced by the
        // right-hand side.
        fill();
        for (int j = 0; j < terms; ++j)
            matrix[j][l] = sumY[j];
        a[l] = Determinant(matrix, terms) / delta;
        coefficients[l] = float(a[l]);
    }
    // The weighted squared error is expanded into the sums already at hand, which saves a second
    // pass over the points.
    double chi = sumY2;
    for (int j = 0; j < terms; ++j) {
        chi -= 2.0 * a[j] * sumY[j];
        for (int k = 0; k < terms; ++k)
            chi += a[j] * a[k] * sumX[j + k];
    }
    // As many points as terms would leave zero degrees of freedom and a division by zero.
    const int freedom = count == terms ? 1 : count - terms;
    *chiSquare = float(chi / freedom);
}

// The result is the product of the pivots, negated for each row exchange. For rows (0, 2) and (3,
// 4) the exchange gives pivots 3 and 2, hence -6. A column without a usable pivot gives 0.
double Determinant(double matrix[][10], int n)
{
    double result = 1.0;
    for (int k = 0; k < n; ++k) {
        if (matrix[k][k] == 0.0) {
            int swap = -1;
            for (int j = k + 1; j < n && swap < 0; ++j) {
                if (matrix[j][k] != 0.0)
                    swap = j;
            }
            if (swap < 0)
                return 0.0;
            for (int i = k; i < n; ++i)
                std::swap(matrix[k][i], matrix[swap][i]);
            result = -result;
        }
        result *= matrix[k][k];
        for (int j = k + 1; j < n; ++j) {
            const double f = matrix[j][k] / matrix[k][k];
            for (int i = k; i < n; ++i)
                matrix[j][i] -= f * matrix[k][i];
        }
    }
    return result;
}

FT4_CandidateFinder::FT4_CandidateFinder()
    : m_aTransform(kFftSize), m_dBinWidth(kFt4SampleRate / kFftSize), m_adScratch(kScratch)
{
    m_Fft.SetSize(kFftSize);
    std::fill(std::begin(m_afAverage), std::end(m_afAverage), 0.0f);
    std::fill(std::begin(m_afAverageDb), std::end(m_afAverageDb), 0.0f);
    std::fill(std::begin(m_afBaseline), std::end(m_afBaseline), 0.0f);
    std::fill(std::begin(m_afBaselineDb), std::end(m_afBaselineDb), 0.0f);
}

void FT4_CandidateFinder::FindCandidates(const float *slot)
{
    std::fill(std::begin(m_afAverage), std::end(m_afAverage), 0.0f);
    const float scale = 1.0f / 300.0f;
    // The divisor is the full kSpectra even when fewer spectra are computed, because the skipped
    // ones count as zeros.
    const float share = 1.0f / kSpectra;
    // Spectra that start at or beyond the slot's end are all zero.
    int spectra = 0;
    while (spectra < kSpectra && kFt4SamplesPerSymbol * spectra < kFt4SlotSamples)
        ++spectra;
    // Two real spectra from one complex transform: spectrum h as the real
    // part, h + 1 as the imaginary part (zero past the last). Their powers
    // at bin j add up to (|Z[j]|^2 + |Z[N - j]|^2) / 2 of the joint
    // transform Z, which is all the mean needs.
    for (int h = 0; h < spectra; h += 2) {
        const int first = kFt4SamplesPerSymbol * h;
        const int second = first + kFt4SamplesPerSymbol;
        // The slot's samples, then zeros past its end.
        const int inside = std::min(kFftSize, kFt4SlotSamples - first);
        // The second stretch starts later and so never has more samples than the first. That gives
        // three ranges: both stretches, the first alone, and zeros.
        const int insideSecond = h + 1 < spectra ? std::max(0, std::min(kFftSize, kFt4SlotSamples - second)) : 0;
        for (int i = 0; i < insideSecond; ++i)
            m_aTransform[size_t(i)] = DspComplex(slot[first + i] * scale, slot[second + i] * scale);
        for (int i = insideSecond; i < inside; ++i)
            m_aTransform[size_t(i)] = DspComplex(slot[first + i] * scale, 0.0f);
        std::fill(m_aTransform.begin() + inside, m_aTransform.end(), DspComplex(0.0f, 0.0f));
        m_Fft.Transform(m_aTransform.data(), true);
        const float half = 0.5f * share;
        // Bin 0 is its own mirror: its real and imaginary parts are the two spectra's values, so
        // the norm is already the sum of both powers and takes no half.
        m_afAverage[0] += std::norm(m_aTransform[0]) * share;
        for (int j = 1; j < kBins; ++j)
            m_afAverage[j] +=
                (std::norm(m_aTransform[size_t(j)]) + std::norm(m_aTransform[size_t(kFftSize - j)])) * half;
    }
    FitBaseline();
    PickPeaks();
}

void FT4_CandidateFinder::FitBaseline()
{
    for (int j = 0; j < kBins; ++j) {
        // The small addend keeps the logarithm finite; an empty bin comes out near -80 dB.
        m_afAverageDb[j] = float(10.0 * std::log10(double(m_afAverage[j]) + 1e-8 + 1e-10));
        m_afBaseline[j] = 0.0f;
        m_afBaselineDb[j] = -200.0f;
    }
    float px[kMaxFitPoints];
    float py[kMaxFitPoints];
    int points = 0;
    for (int start = kBaselineFirst; start < kSegmentEnd; start += kSegmentBins) {
        // For 97 bins, 10 percent gives index 10, so at least the 11 lowest bins of each segment
        // enter the fit. Strong signals stay out, and taking points per segment covers the whole
        // range.
        const float limit = Percentile(m_afAverageDb + start, kSegmentBins, 10);
        for (int j = start; j < start + kSegmentBins; ++j) {
            if (m_afAverageDb[j] > limit)
                continue;
            const int at = std::min(points, kMaxFitPoints - 1);
            px[at] = float(j - kBaselineCentre);
            py[at] = m_afAverageDb[j];
            if (points < kMaxFitPoints)
                ++points;
        }
    }
    float a[5];
    float chi = 0.0f;
    PolyFit(px, py, nullptr, points, 5, 0, a, &chi);
    for (int j = kBaselineFirst; j <= kBaselineLast; ++j) {
        const double t = j - kBaselineCentre;
        // Evaluated in the same shifted argument as the fit. The lift of 0.65 dB, a factor of
        // about 1.16, raises the curve above the low points it was fitted through.
        const double db = a[0] + t * (a[1] + t * (a[2] + t * (a[3] + t * a[4]))) + kBaselineLiftDb;
        m_afBaselineDb[j] = float(db);
        m_afBaseline[j] = float(std::pow(10.0, 0.1 * db));
    }
}

void FT4_CandidateFinder::PickPeaks()
{
    // The clamp keeps i - 1 and i + 1 inside the array for whatever limits are set.
    const int imin = std::clamp(int(m_dLowFrequency / m_dBinWidth), 1, kBins - 2);
    const int imax = std::clamp(int(m_dHighFrequency / m_dBinWidth), 1, kBins - 2);
    float sm[kBins];
    for (int i = 0; i < kBins; ++i) {
        float sum = 0.0f;
        for (int k = std::max(0, i - kSmoothHalfWidth); k <= std::min(kBins - 1, i + kSmoothHalfWidth); ++k)
            sum += m_afAverage[k];
        sum /= float(2 * kSmoothHalfWidth + 1);
        // Bins outside 24 to 998 have no baseline and get 0. That also covers the spectrum's ends,
        // where the window holds fewer than the 15 bins it is divided by.
        sm[i] = m_afBaseline[i] > 0.0f ? sum / m_afBaseline[i] : 0.0f;
    }
    int count = 0;
    // The scan rises in frequency, so when the list fills up the highest frequencies are the ones
    // left out.
    for (int i = imin; i <= imax && count < kMaxCandidates; ++i) {
        if (!(sm[i - 1] <= sm[i] && sm[i] >= sm[i + 1] && sm[i] >= m_fThreshold))
            continue;
        // Vertex of the parabola through three points. For 1, 3, 2 the denominator is -3, d is
        // about 0.17 and the score becomes about 3.04.
        const float den = sm[i - 1] - 2.0f * sm[i] + sm[i + 1];
        const float d = den != 0.0f ? (sm[i - 1] - sm[i + 1]) * 0.5f / den : 0.0f;
        FT4_Candidate &c = m_aWork[count++];
        c.m_dFrequency = (i + 1 + d) * m_dBinWidth - kCentreToTone0;
        c.m_dScore = sm[i] - 0.25f * (sm[i - 1] - sm[i + 1]) * d;
        c.m_dTimeOffset = 0.0;
        c.m_dLevel = m_afBaselineDb[i];
    }
    m_nCandidateCount = count;
    // Entries past m_nCandidateCount keep results of earlier slots, so readers must stop at the
    // count.
    std::copy(m_aWork, m_aWork + count, m_aCandidates);
}

float FT4_CandidateFinder::Percentile(const float *values, int count, int percent)
{
    if (count < 1 || count > kScratch)
        return 1.0f;
    for (int i = 0; i < count; ++i)
        m_adScratch[size_t(i)] = values[i];
    // Only the value that sorting would put at index is needed.
    const int index = std::clamp(int(std::lround(count * 0.01 * percent)), 0, count - 1);
    // Reorders the scratch copy only; the caller's spectrum must keep its bin order.
    std::nth_element(m_adScratch.begin(), m_adScratch.begin() + index, m_adScratch.begin() + count);
    return float(m_adScratch[size_t(index)]);
}

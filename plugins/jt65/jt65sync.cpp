#include "plugins/jt65/jt65sync.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace jt65 {

const unsigned char kSyncVector[kSymbols] = {
    1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1,
    1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1,
    0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0,
    1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
};

namespace {
// The 15th sync position is symbol 27: the partial sum up to it is the
// silence test.
constexpr int kSilenceLastRow = 27;

float ratioOf(float a, float b, float firstSync)
{
    if (firstSync == 0.0f)
        return 1.0f;
    if (b == 0.0f)
        return 1.0f;
    return float(double(a) / double(b));
}
// acc[c] += row[c] for c < count, eight channels at a time so that the
// compiler's block vectoriser takes it (each channel's sum is still added
// row by row in the same order, so the results are the same).
void addRow(float *__restrict acc, const float *__restrict row, int count)
{
    int c = 0;
    for (; c + 8 <= count; c += 8)
        for (int k = 0; k < 8; ++k)
            acc[c + k] += row[c + k];
    for (; c < count; ++c)
        acc[c] += row[c];
}
} // namespace

float syncRatio(const float *const *rows)
{
    float a = 0.0f, b = 0.0f, first = 0.0f;
    for (int i = 0; i < kSymbols; ++i) {
        if (kSyncVector[i])
            a += *rows[i];
        else
            b += *rows[i];
        if (i == kSilenceLastRow)
            first = a;
    }
    return ratioOf(a, b, first);
}

void syncRatios(const float *const *rows, int c0, int count, float *accA, float *accB, float *ratios)
{
    std::fill(accA, accA + count, 0.0f);
    std::fill(accB, accB + count, 0.0f);
    for (int i = 0; i < kSymbols; ++i) {
        const float *row = rows[i] + c0;
        addRow(kSyncVector[i] ? accA : accB, row, count);
        if (i == kSilenceLastRow) // keep the partial sync sums for the silence test
            std::copy(accA, accA + count, ratios);
    }
    for (int c = 0; c < count; ++c)
        ratios[c] = ratioOf(accA[c], accB[c], ratios[c]);
}

void demodulateSymbols(const float *const *rows, int *tones)
{
    int k = 0;
    for (int i = 0; i < kSymbols; ++i) {
        if (kSyncVector[i])
            continue;
        const float *bins = rows[i] + kToneOffset;
        float best = -1000.0f;
        int tone = 0;
        for (int n = 0; n < kTones; ++n) {
            if (bins[n] > best) {
                best = bins[n];
                tone = n;
            }
        }
        tones[k++] = tone;
    }
}

int measureSnr(const float *const *rows, int channel, int band0, int bandCount)
{
    std::vector<float> band(size_t(std::max(bandCount, 1)));
    double noise = 0.0, signal = 0.0;
    int syncRows = 0;
    for (int i = 0; i < kSymbols; ++i) {
        if (!kSyncVector[i])
            continue;
        const float *row = rows[i];
        std::copy(row + band0, row + band0 + bandCount, band.begin());
        auto mid = band.begin() + bandCount / 2;
        std::nth_element(band.begin(), mid, band.end());
        // Noise power in a bin is exponentially distributed: mean = median / ln 2.
        noise += double(*mid) / std::log(2.0);
        signal += double(row[channel - 1]) + row[channel] + row[channel + 1];
        ++syncRows;
    }
    if (syncRows == 0 || noise <= 0.0)
        return 0;
    noise /= syncRows;
    signal = signal / syncRows - 3.0 * noise;
    const double floorRatio = 1e-4;
    const double ratio = std::max(signal / noise, floorRatio);
    const double db = 10.0 * std::log10(ratio) + 10.0 * std::log10(kBinHz / 2500.0);
    return int(std::lround(std::clamp(db, -40.0, 40.0)));
}

} // namespace jt65

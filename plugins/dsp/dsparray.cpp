/*
 * Finds peaks and centres in float arrays and sorts arrays by repeated minimum selection.
 * ArgMaxInterpolated() refines the index ArgMax() returns, and the sort functions share one
 * template, whose run time grows with the square of n.
 */
#include "plugins/dsp/dsparray.h"

#include <utility>
#include <vector>

float Centroid(const float *values, int from, int to)
{
    if (to < from)
        return 0.0f;
    double weighted = 0.0;
    double sum = 0.0;
    for (int i = from; i <= to; ++i) {
        weighted += double(i) * values[i];
        sum += values[i];
    }
    // Written as a negation so that a NaN sum also returns 0.
    if (!(sum > 0.0))
        return 0.0f;
    return float(weighted / sum);
}

int ArgMax(const float *values, int from, int to)
{
    int best = from;
    for (int i = from + 1; i <= to; ++i) {
        if (values[i] > values[best])
            best = i;
    }
    return best;
}

int FindStrongestLocalPeak(const float *values, int start, int end)
{
    if (start == end)
        return -1;
    const int step = end > start ? 1 : -1;
    float best = -200.0f;
    int found = -1;
    // The end points serve only as neighbours: with start = 2 and end = 6 the candidates are 3, 4
    // and 5.
    for (int j = start + step; j != end; j += step) {
        const float v = values[j];
        if (v > values[j - step] && v > values[j + step] && v > best) {
            best = v;
            found = j;
        }
    }
    return found;
}

float ArgMaxInterpolated(const float *values, int from, int to)
{
    const int b = ArgMax(values, from, to);
    const float m = values[b];
    float rest = 0.0f;
    if (to > from) {
        float sum = 0.0f;
        for (int i = from; i <= to; ++i)
            sum += values[i];
        rest = (sum - m) / float(to - from);
    }
    // For values 1, 4, 3 at indices 0 to 2 the rest averages 2 and the threshold is 2: left drops
    // to 0, right stays 3, and the result is 1 + 3/7, about 1.43.
    const float threshold = m - rest;
    float left = values[b - 1];
    float right = values[b + 1];
    if (left < threshold)
        left = 0.0f;
    if (right < threshold)
        right = 0.0f;
    const float den = left + m + right;
    if (den == 0.0f)
        return float(b);
    return float(b) + (right - left) / den;
}

namespace {

template <typename T> void selectionSort(T *values, int n, int *indices)
{
    for (int i = 0; i + 1 < n; ++i) {
        int min = i;
        for (int j = i + 1; j < n; ++j) {
            if (values[j] < values[min])
                min = j;
        }
        // Swapping can reorder equal values: 2, 2, 1 ends with indices 2, 1, 0.
        if (min != i) {
            std::swap(values[i], values[min]);
            if (indices)
                std::swap(indices[i], indices[min]);
        }
    }
}

} // namespace

void SortWithIndex(const float *src, int n, float *values, int *indices)
{
    for (int i = 0; i < n; ++i) {
        values[i] = src[i];
        indices[i] = i;
    }
    selectionSort(values, n, indices);
}

void ArgSort(const float *src, int n, int *indices)
{
    if (n <= 0)
        return;
    // The template moves the values it sorts, so it gets a copy and src stays as it was.
    std::vector<float> copy(src, src + n);
    for (int i = 0; i < n; ++i)
        indices[i] = i;
    selectionSort(copy.data(), n, indices);
}

void SortInPlace(double *values, int n)
{
    if (n < 2)
        return;
    selectionSort(values, n, static_cast<int *>(nullptr));
}

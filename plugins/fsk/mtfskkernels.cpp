/*
 * Transforms arrays in place with butterfly passes. One Walsh transform spreads a code index over
 * n signs, and the other gathers such signs back into a peak at that index. The complex transform
 * first reorders its input by reversed index bits, then combines blocks of doubling size.
 */
#include "plugins/fsk/mtfskkernels.h"

#include <cmath>
#include <utility>

void WalshHadamardTransform(double *data, int n)
{
    for (int h = n / 2; h >= 1; h /= 2) {
        for (int s = 0; s < n; s += 2 * h) {
            for (int i = s; i < s + h; ++i) {
                const double a = data[i];
                const double b = data[i + h];
                data[i] = a - b;
                data[i + h] = a + b;
            }
        }
    }
}

void WalshHadamardTransformF(float *data, int n)
{
    // For n = 2 the other transform makes (-1, 1) from (0, 1), and this one returns (0, 2): the
    // peak is back at index 1.
    for (int h = 1; h < n; h *= 2) {
        for (int s = 0; s < n; s += 2 * h) {
            for (int i = s; i < s + h; ++i) {
                const float a = data[i];
                const float b = data[i + h];
                data[i] = b + a;
                data[i + h] = b - a;
            }
        }
    }
}

void SplitComplexFft(float *re, float *im, int n)
{
    if (n <= 1)
        return;
    // Stage count: the largest L with 2^L <= n.
    int c = 1;
    int a = 2;
    if (n > 2) {
        while (a < n) {
            ++c;
            a *= 2;
        }
    }
    // For n = 12 the loop ends at a = 16 with c = 4; 16 exceeds 12, so 3 stages and N = 8 remain.
    const int stages = (n >= (1 << c)) ? c : c - 1;
    const int N = 1 << stages;

    int j = 0;
    // j is i with its bits reversed. The loop must stop before N - 1: from j = N - 1 the carry
    // loop below would reach k = 0 and never end.
    for (int i = 0; i < N - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        int k = N / 2;
        while (k < j + 1) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    const double pi = 3.14159265358979323846;
    for (int d = 2; d <= N; d *= 2) {
        const int half = d / 2;
        const double theta = pi / half;
        const float cs = float(std::cos(theta));
        const float sn = float(std::sin(theta));
        float wr = 1.0f;
        float wi = 0.0f;
        for (int jj = 0; jj < half; ++jj) {
            for (int h = jj; h < N; h += d) {
                const int g = h + half;
                const float tr = re[g] * wr - im[g] * wi;
                const float ti = re[g] * wi + im[g] * wr;
                re[g] = re[h] - tr;
                im[g] = im[h] - ti;
                re[h] = re[h] + tr;
                im[h] = im[h] + ti;
            }
            const float nwr = cs * wr - sn * wi;
            const float nwi = cs * wi + sn * wr;
            wr = nwr;
            wi = nwi;
        }
    }
}

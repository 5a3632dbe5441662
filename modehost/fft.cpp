/*
 * Turns a frame of kSize real samples into logarithmic bin powers. The constructor builds the
 * window and both twiddle tables; process() then windows the frame, reorders it with bitrv2(),
 * runs the radix-4 stages of cftfsub() and lets rftfsubPower() extract the real signal's spectrum
 * and store the levels. The frame is handled as kSize/2 complex pairs, even samples being real and
 * odd ones imaginary parts. Every step works in place, so the caller's samples are overwritten.
 * m_pPower carries the running average between calls and m_pWork is scratch, so calls on one
 * object must not overlap.
 */
#include "modehost/fft.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTwiddleComplex = Cfft::kSize / 4; // nw
constexpr int kTwiddleReal = Cfft::kSize / 4; // nc
// For the 8192 samples of a frame this is 2048 + 2048 + 1 = 4097 floats: the complex-step table,
// the real-split table from index 2048, and one spare entry.
constexpr int kTwiddleSize = kTwiddleComplex + kTwiddleReal + 1;
constexpr int kWorkSize = 93;

// Offset inside the logarithm (keeps silent bins finite) and the fixed
// level shift of every bin.
constexpr double kPowerFloor = 0.367581230020189;
constexpr double kPowerShift = 5.653533266890984;

constexpr float kClipLevel = 16384.0f;

// The twiddle-free radix-4 butterfly on the quadruple j, j+l, j+2l, j+3l of
// interleaved complex values; shared by the last stage and the first block of
// every middle stage.
inline void butterflyNoTwiddle(float *a, int j, int l)
{
    const int j1 = j + l;
    const int j2 = j1 + l;
    const int j3 = j2 + l;
    const float x0r = a[j] + a[j1];
    const float x0i = a[j + 1] + a[j1 + 1];
    const float x1r = a[j] - a[j1];
    const float x1i = a[j + 1] - a[j1 + 1];
    const float x2r = a[j2] + a[j3];
    const float x2i = a[j2 + 1] + a[j3 + 1];
    const float x3r = a[j2] - a[j3];
    const float x3i = a[j2 + 1] - a[j3 + 1];
    a[j] = x0r + x2r;
    a[j + 1] = x0i + x2i;
    a[j2] = x0r - x2r;
    a[j2 + 1] = x0i - x2i;
    // Multiplying x3 by i only swaps its parts and flips one sign, so no multiplication is needed:
    // j1 receives x1 + i*x3 and j3 receives x1 - i*x3.
    a[j1] = x1r - x3i;
    a[j1 + 1] = x1i + x3r;
    a[j3] = x1r + x3i;
    a[j3 + 1] = x1i - x3r;
}

} // namespace

Cfft::Cfft(int windowType)
    : m_pTwiddle(new float[kTwiddleSize]), m_pWindow(new float[kSize]), m_pPower(new float[kSize]),
      m_pWork(new int[kWorkSize])
{
    std::fill(m_pTwiddle, m_pTwiddle + kTwiddleSize, 0.0f);
    std::fill(m_pWork, m_pWork + kWorkSize, 0);
    makewt();
    makect();

    // The divisor is N - 1, so both ends of Hamming and Hann sit at their minimum.
    const double twoPi = 2.0 * M_PI;
    for (int i = 0; i < kSize; ++i) {
        double w;
        if (windowType == Rectangular)
            w = 1.0;
        else if (windowType == Hamming)
            w = 0.54 - 0.46 * std::cos(twoPi * i / (kSize - 1));
        else
            w = 0.5 - 0.5 * std::cos(twoPi * i / (kSize - 1));
        m_pWindow[i] = float(w);
    }
    std::fill(m_pPower, m_pPower + kSize, 0.0f);
}

Cfft::~Cfft()
{
    delete[] m_pTwiddle;
    delete[] m_pWindow;
    delete[] m_pPower;
    delete[] m_pWork;
}

bool Cfft::process(float *samples, int first, int last, float scale, int count, float *out)
{
    // Set before the transform because storePower() reads both values from within rftfsubPower().
    // A count of 1 or less turns averaging off, so storePower() never divides by 0.
    m_iCount = count;
    m_bAveraging = count > 1;

    bool clipped = false;
    for (int i = 0; i < kSize; ++i) {
        // Tested on the raw sample, before the window lowers it towards the frame's ends. A value
        // of exactly 16384 does not count.
        if (samples[i] > kClipLevel)
            clipped = true;
        samples[i] *= m_pWindow[i];
    }

    // Forward real transform: bit reversal and complex stages over the
    // 4096 complex pairs, then the real split fused with the power row.
    bitrv2(kSize, m_pWork + 2, samples);
    cftfsub(samples);
    rftfsubPower(samples);

    // The range is clamped to the existing bins, and out is indexed by bin number, not from first.
    // With first above last nothing is written, but the frame has still entered the average.
    first = std::max(first, 0);
    last = std::min(last, kBins - 1);
    for (int b = first; b <= last; ++b)
        out[b] = scale * m_pPower[2 * b];
    return clipped;
}

void Cfft::storePower(int index, float re, float im)
{
    const double r = re;
    const double i = im;
    // A bin with zero power gives log10(0.3676) - 5.6535, about -6.088, instead of minus infinity.
    const double p = std::log10(r * r + i * i + kPowerFloor) - kPowerShift;
    if (m_bAveraging) {
        const double n = m_iCount;
        // A running average that gives the new frame the weight 1/n. With n = 4, a stored 0 and a
        // steady level of -4, the bin goes to -1, then -1.75, and so on towards -4. The row starts
        // at 0, so the first frames after construction are still settling.
        m_pPower[index] = float(p / n + (1.0 - 1.0 / n) * double(m_pPower[index]));
    } else {
        m_pPower[index] = float(p);
    }
}

// Complex-step table: cos/sin of k * (pi/4) / 1024 in single precision,
// stored in bit-reversed pair order as the butterflies read it.
void Cfft::makewt()
{
    const int nw = kTwiddleComplex;
    float *w = m_pTwiddle;
    m_pWork[0] = nw;
    m_pWork[1] = 1;
    const int nwh = nw >> 1;
    // One step of j is (pi/4)/1024, so the 1024 pairs of the table cover a quarter turn.
    const float delta = std::atan(1.0f) / float(nwh);
    w[0] = 1.0f;
    w[1] = 0.0f;
    w[nwh] = std::cos(delta * float(nwh));
    w[nwh + 1] = w[nwh];
    for (int j = 2; j < nwh; j += 2) {
        const float x = std::cos(delta * float(j));
        const float y = std::sin(delta * float(j));
        // One cosine and sine serve two pairs: swapped, they belong to the angle pi/2 - delta * j.
        // For j = 2 this fills entries 2 and 3 as well as 2046 and 2047.
        w[j] = x;
        w[j + 1] = y;
        w[nw - j] = y;
        w[nw - j + 1] = x;
    }
    // After the reordering the pair for pi/4 moves from index 1024 to index 2, where cft1st() and
    // cftmdl() expect it.
    bitrv2(nw, m_pWork + 2, w);
}

// Real-split table, right after the complex-step table; the spare entry
// after it stays 0.
void Cfft::makect()
{
    const int nc = kTwiddleReal;
    float *c = m_pTwiddle + kTwiddleComplex;
    m_pWork[1] = nc;
    const int nch = nc >> 1;
    const float delta = std::atan(1.0f) / float(nch);
    // Entry 0 holds the full cos(pi/4) and serves to derive the middle entry. The other entries
    // hold half a cosine, falling over a quarter turn, and rftfsubPower() reads from entry 1 on.
    c[0] = std::cos(delta * float(nch));
    c[nch] = 0.5f * c[0];
    for (int j = 1; j < nch; ++j) {
        c[j] = 0.5f * std::cos(delta * float(j));
        c[nc - j] = 0.5f * std::sin(delta * float(j));
    }
}

// In-place bit reversal of n/2 complex pairs; ip receives the offset table.
void Cfft::bitrv2(int n, int *ip, float *a)
{
    ip[0] = 0;
    int l = n;
    int m = 1;
    // Each round halves l and doubles the table. For n = 8192 it begins 0, 4096, 2048, 6144 and
    // ends with m = 32 and l = 256, so 32 entries of ip are written.
    while ((m << 3) < l) {
        l >>= 1;
        for (int j = 0; j < m; ++j)
            ip[m + j] = ip[j] + l;
        m <<= 1;
    }
    const int m2 = 2 * m;
    auto swapPair = [a](int p, int q) {
        std::swap(a[p], a[q]);
        std::swap(a[p + 1], a[q + 1]);
    };
    // Taken when n is 8 * m * m, as for both sizes used here: 8192 with m = 32 and 2048 with m =
    // 16. Sizes of the form 4 * m * m, such as 4096, go to the other branch.
    if ((m << 3) == l) {
        for (int k = 0; k < m; ++k) {
            // j stays below k so that each exchange happens once; a second one would undo it. For
            // n = 8192, k = 1 and j = 0 start with floats 4096 and 2, which are pairs 2048 and 1,
            // mirror images in 12 bits.
            for (int j = 0; j < k; ++j) {
                int j1 = 2 * j + ip[k];
                int k1 = 2 * k + ip[j];
                swapPair(j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                swapPair(j1, k1);
                j1 += m2;
                k1 -= m2;
                swapPair(j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                swapPair(j1, k1);
            }
            // The case j == k, where only the two middle positions differ. For k = 0 and n = 8192
            // it exchanges floats 64 and 128, that is pairs 32 and 64.
            const int j1 = 2 * k + m2 + ip[k];
            swapPair(j1, j1 + m2);
        }
    } else {
        // Here the pairs with j == k are their own mirror images, so no extra exchange follows the
        // inner loop.
        for (int k = 1; k < m; ++k) {
            for (int j = 0; j < k; ++j) {
                int j1 = 2 * j + ip[k];
                int k1 = 2 * k + ip[j];
                swapPair(j1, k1);
                j1 += m2;
                k1 += m2;
                swapPair(j1, k1);
            }
        }
    }
}

// Radix-4 complex stages over the bit-reversed frame.
void Cfft::cftfsub(float *a)
{
    const int n = kSize;
    int l = 2;
    if (n > 8) {
        cft1st(a);
        l = 8;
        // For 8192 floats the middle stages run with l = 8, 32, 128 and 512 and leave l = 2048 for
        // the last one. With cft1st() that makes six radix-4 stages, and 4 to the 6th is the 4096
        // pairs.
        while ((l << 2) < n) {
            cftmdl(l, a);
            l <<= 2;
        }
    }
    if ((l << 2) == n) {
        for (int j = 0; j < l; j += 2) {
            butterflyNoTwiddle(a, j, l);
        }
    } else {
        // A closing radix-2 stage for sizes whose pair count is not a power of 4.
        for (int j = 0; j < l; j += 2) {
            const int j1 = j + l;
            const float x0r = a[j] - a[j1];
            const float x0i = a[j + 1] - a[j1 + 1];
            a[j] += a[j1];
            a[j + 1] += a[j1 + 1];
            a[j1] = x0r;
            a[j1 + 1] = x0i;
        }
    }
}

// The first stage, on neighbouring pairs, 16 floats per round. The first two groups of four pairs
// are written out because their factors are trivial or need only cos(pi/4); the loop handles the
// rest with table values.
void Cfft::cft1st(float *a)
{
    const int n = kSize;
    const float *w = m_pTwiddle;
    float x0r = a[0] + a[2];
    float x0i = a[1] + a[3];
    float x1r = a[0] - a[2];
    float x1i = a[1] - a[3];
    float x2r = a[4] + a[6];
    float x2i = a[5] + a[7];
    float x3r = a[4] - a[6];
    float x3i = a[5] - a[7];
    a[0] = x0r + x2r;
    a[1] = x0i + x2i;
    a[4] = x0r - x2r;
    a[5] = x0i - x2i;
    a[2] = x1r - x3i;
    a[3] = x1i + x3r;
    a[6] = x1r + x3i;
    a[7] = x1i - x3r;
    // After makewt() has reordered the table, this is cos(pi/4), which equals sin(pi/4). One
    // factor is therefore enough for the eighth-turn rotations below.
    float wk1r = w[2];
    x0r = a[8] + a[10];
    x0i = a[9] + a[11];
    x1r = a[8] - a[10];
    x1i = a[9] - a[11];
    x2r = a[12] + a[14];
    x2i = a[13] + a[15];
    x3r = a[12] - a[14];
    x3i = a[13] - a[15];
    a[8] = x0r + x2r;
    a[9] = x0i + x2i;
    a[12] = x2i - x0i;
    a[13] = x0r - x2r;
    x0r = x1r - x3i;
    x0i = x1i + x3r;
    a[10] = wk1r * (x0r - x0i);
    a[11] = wk1r * (x0r + x0i);
    x0r = x3i + x1r;
    x0i = x3r - x1i;
    a[14] = wk1r * (x0i - x0r);
    a[15] = wk1r * (x0i + x0r);
    int k1 = 0;
    for (int j = 16; j < n; j += 16) {
        // The table is read in its bit-reversed order. In the last round, j = 8176, k1 is 1022 and
        // k2 is 2044, so w[k2 + 3] is entry 2047, the last of the complex-step table.
        k1 += 2;
        const int k2 = 2 * k1;
        const float wk2r = w[k1];
        const float wk2i = w[k1 + 1];
        wk1r = w[k2];
        float wk1i = w[k2 + 1];
        // The triple angle comes from the single and double ones: cos 3t = cos t - 2 sin 2t sin t,
        // and sin 3t = 2 sin 2t cos t - sin t. That is why the table needs no third factor.
        float wk3r = wk1r - 2 * wk2i * wk1i;
        float wk3i = 2 * wk2i * wk1r - wk1i;
        x0r = a[j] + a[j + 2];
        x0i = a[j + 1] + a[j + 3];
        x1r = a[j] - a[j + 2];
        x1i = a[j + 1] - a[j + 3];
        x2r = a[j + 4] + a[j + 6];
        x2i = a[j + 5] + a[j + 7];
        x3r = a[j + 4] - a[j + 6];
        x3i = a[j + 5] - a[j + 7];
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        x0r -= x2r;
        x0i -= x2i;
        a[j + 4] = wk2r * x0r - wk2i * x0i;
        a[j + 5] = wk2r * x0i + wk2i * x0r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j + 2] = wk1r * x0r - wk1i * x0i;
        a[j + 3] = wk1r * x0i + wk1i * x0r;
        x0r = x1r + x3i;
        x0i = x1i - x3r;
        a[j + 6] = wk3r * x0r - wk3i * x0i;
        a[j + 7] = wk3r * x0i + wk3i * x0r;
        wk1r = w[k2 + 2];
        wk1i = w[k2 + 3];
        // The double angle is a quarter turn further on here, so its sine is wk2r; the formula is
        // otherwise the one above.
        wk3r = wk1r - 2 * wk2r * wk1i;
        wk3i = 2 * wk2r * wk1r - wk1i;
        x0r = a[j + 8] + a[j + 10];
        x0i = a[j + 9] + a[j + 11];
        x1r = a[j + 8] - a[j + 10];
        x1i = a[j + 9] - a[j + 11];
        x2r = a[j + 12] + a[j + 14];
        x2i = a[j + 13] + a[j + 15];
        x3r = a[j + 12] - a[j + 14];
        x3i = a[j + 13] - a[j + 15];
        a[j + 8] = x0r + x2r;
        a[j + 9] = x0i + x2i;
        x0r -= x2r;
        x0i -= x2i;
        // The factor is i times wk2, which is (-wk2i, wk2r), so the second half needs no table
        // entry of its own for it.
        a[j + 12] = -wk2i * x0r - wk2r * x0i;
        a[j + 13] = -wk2i * x0i + wk2r * x0r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j + 10] = wk1r * x0r - wk1i * x0i;
        a[j + 11] = wk1r * x0i + wk1i * x0r;
        x0r = x1r + x3i;
        x0i = x1i - x3r;
        a[j + 14] = wk3r * x0r - wk3i * x0i;
        a[j + 15] = wk3r * x0i + wk3i * x0r;
    }
}

// One middle stage, doing the work of cft1st() on pairs l floats apart. A block spans m = 4 * l
// floats and uses the same factors throughout, so each j loop covers only the first quarter and
// reaches the others through j1, j2 and j3.
void Cfft::cftmdl(int l, float *a)
{
    const int n = kSize;
    const float *w = m_pTwiddle;
    const int m = l << 2;
    for (int j = 0; j < l; j += 2) {
        butterflyNoTwiddle(a, j, l);
    }
    const float wk1r0 = w[2];
    // The second block, whose factors are a quarter turn for j2 and odd eighth turns for j1 and
    // j3, so wk1r0 is enough.
    for (int j = m; j < l + m; j += 2) {
        const int j1 = j + l;
        const int j2 = j1 + l;
        const int j3 = j2 + l;
        float x0r = a[j] + a[j1];
        float x0i = a[j + 1] + a[j1 + 1];
        const float x1r = a[j] - a[j1];
        const float x1i = a[j + 1] - a[j1 + 1];
        const float x2r = a[j2] + a[j3];
        const float x2i = a[j2 + 1] + a[j3 + 1];
        const float x3r = a[j2] - a[j3];
        const float x3i = a[j2 + 1] - a[j3 + 1];
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        a[j2] = x2i - x0i;
        a[j2 + 1] = x0r - x2r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j1] = wk1r0 * (x0r - x0i);
        a[j1 + 1] = wk1r0 * (x0r + x0i);
        x0r = x3i + x1r;
        x0i = x3r - x1i;
        a[j3] = wk1r0 * (x0i - x0r);
        a[j3 + 1] = wk1r0 * (x0i + x0r);
    }
    int k1 = 0;
    const int m2 = 2 * m;
    // Two blocks per round, sharing wk2. With l = 512, m2 is 4096 and the loop runs once; with l =
    // 8, m2 is 64 and it runs 127 times.
    for (int k = m2; k < n; k += m2) {
        k1 += 2;
        const int k2 = 2 * k1;
        const float wk2r = w[k1];
        const float wk2i = w[k1 + 1];
        float wk1r = w[k2];
        float wk1i = w[k2 + 1];
        float wk3r = wk1r - 2 * wk2i * wk1i;
        float wk3i = 2 * wk2i * wk1r - wk1i;
        for (int j = k; j < l + k; j += 2) {
            const int j1 = j + l;
            const int j2 = j1 + l;
            const int j3 = j2 + l;
            float x0r = a[j] + a[j1];
            float x0i = a[j + 1] + a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = a[j + 1] - a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i + x2i;
            x0r -= x2r;
            x0i -= x2i;
            a[j2] = wk2r * x0r - wk2i * x0i;
            a[j2 + 1] = wk2r * x0i + wk2i * x0r;
            x0r = x1r - x3i;
            x0i = x1i + x3r;
            a[j1] = wk1r * x0r - wk1i * x0i;
            a[j1 + 1] = wk1r * x0i + wk1i * x0r;
            x0r = x1r + x3i;
            x0i = x1i - x3r;
            a[j3] = wk3r * x0r - wk3i * x0i;
            a[j3 + 1] = wk3r * x0i + wk3i * x0r;
        }
        wk1r = w[k2 + 2];
        wk1i = w[k2 + 3];
        wk3r = wk1r - 2 * wk2r * wk1i;
        wk3i = 2 * wk2r * wk1r - wk1i;
        for (int j = k + m; j < l + (k + m); j += 2) {
            const int j1 = j + l;
            const int j2 = j1 + l;
            const int j3 = j2 + l;
            float x0r = a[j] + a[j1];
            float x0i = a[j + 1] + a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = a[j + 1] - a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i + x2i;
            x0r -= x2r;
            x0i -= x2i;
            a[j2] = -wk2i * x0r - wk2r * x0i;
            a[j2 + 1] = -wk2i * x0i + wk2r * x0r;
            x0r = x1r - x3i;
            x0i = x1i + x3r;
            a[j1] = wk1r * x0r - wk1i * x0i;
            a[j1 + 1] = wk1r * x0i + wk1i * x0r;
            x0r = x1r + x3i;
            x0i = x1i - x3r;
            a[j3] = wk3r * x0r - wk3i * x0i;
            a[j3 + 1] = wk3r * x0i + wk3i * x0r;
        }
    }
}

// Real split of the half-length complex transform, each bin's log power
// taken right after its pair is final. Pairs j and n - j are split
// together for j = 2, 4, ... up to n/2.
void Cfft::rftfsubPower(float *a)
{
    const int n = kSize;
    const int nc = kTwiddleReal;
    const float *c = m_pTwiddle + kTwiddleComplex;
    const int m = n >> 1;
    // Step through the split table: 2 * 2048 / 4096 = 1 here, so kk runs from 1 to 2047 and nc -
    // kk stays within 1 to 2047 as well.
    const int ks = 2 * nc / m;
    int kk = 0;
    // Starting at 2 leaves out pair 0, so m_pPower[0] keeps the 0 given by the constructor.
    for (int j = 2; j < m; j += 2) {
        const int k = n - j;
        kk += ks;
        // For j = 2, kk is 1: wkr is 0.5 minus half the sine of one step, from c[2047], and wki is
        // half its cosine, from c[1].
        const float wkr = 0.5f - c[nc - kk];
        const float wki = c[kk];
        const float xr = a[j] - a[k];
        const float xi = a[j + 1] + a[k + 1];
        const float yr = wkr * xr - wki * xi;
        const float yi = wkr * xi + wki * xr;
        // Both pairs are corrected from the same yr and yi, computed before either is overwritten.
        // The real parts take opposite signs and the imaginary parts the same one, since k mirrors
        // j as a complex conjugate.
        a[j] -= yr;
        a[j + 1] -= yi;
        a[k] += yr;
        a[k + 1] -= yi;
        storePower(j, a[j], a[j + 1]);
        storePower(k, a[k], a[k + 1]);
    }
    // The middle bin pairs with itself and needs no split: its pair is
    // already final. (Running the butterfly once more here, with the
    // spare table entry, would scale its imaginary part by 1.83 and
    // average the bin twice per frame.)
    storePower(m, a[m], a[m + 1]);
}

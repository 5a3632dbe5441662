#include "plugins/dsp/complexfft.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>

namespace {

// Two butterflies (a, b) -> (a + t, a - t), t = b times the conjugate of w,
// with the scalar loop's operations in its order (products, then their sum
// or difference), so the results are the same to the bit. Each vector holds
// two complex values (re, im, re, im).
inline void butterflies(__m128 *a, __m128 *b, __m128 vw)
{
    const __m128 negateOdd = _mm_set_ps(-0.0f, -0.0f, 0.0f, 0.0f);
    const __m128 vb = *b;
    const __m128 m1 = _mm_mul_ps(vb, vw); // vr wr, vi wi
    const __m128 m2 = _mm_mul_ps(_mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 3, 0, 1)), vw); // vi wr, vr wi
    const __m128 first = _mm_shuffle_ps(m1, m2, _MM_SHUFFLE(2, 0, 2, 0)); // vr wr, vi wr
    const __m128 second = _mm_xor_ps(_mm_shuffle_ps(m1, m2, _MM_SHUFFLE(3, 1, 3, 1)), negateOdd);
    const __m128 sum = _mm_add_ps(first, second); // tr0 tr1 ti0 ti1
    const __m128 t = _mm_shuffle_ps(sum, sum, _MM_SHUFFLE(3, 1, 2, 0)); // tr0 ti0 tr1 ti1
    *b = _mm_sub_ps(*a, t);
    *a = _mm_add_ps(*a, t);
}

} // namespace

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KOVA_FFT_WIDE 1
#include <immintrin.h>

#include <atomic>

namespace {

// butterflies on four pairs at once: eight-lane shuffles act on each
// four-lane half as the four-lane ones do, so every lane computes what the
// four-lane path computes, to the bit.
__attribute__((target("avx"))) inline void butterfliesWide(__m256 *a, __m256 *b, __m256 vw)
{
    const __m256 negateOdd = _mm256_set_ps(-0.0f, -0.0f, 0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f);
    const __m256 vb = *b;
    const __m256 m1 = _mm256_mul_ps(vb, vw);
    const __m256 m2 = _mm256_mul_ps(_mm256_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 3, 0, 1)), vw);
    const __m256 first = _mm256_shuffle_ps(m1, m2, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 second = _mm256_xor_ps(_mm256_shuffle_ps(m1, m2, _MM_SHUFFLE(3, 1, 3, 1)), negateOdd);
    const __m256 sum = _mm256_add_ps(first, second);
    const __m256 t = _mm256_shuffle_ps(sum, sum, _MM_SHUFFLE(3, 1, 2, 0));
    *b = _mm256_sub_ps(*a, t);
    *a = _mm256_add_ps(*a, t);
}

// The stages from half-length 4 up, four butterflies a step.
__attribute__((target("avx"))) void wideStages(float *x, int n, const DspComplex *stageTwiddle)
{
    for (int half = 4; half < n; half *= 2) {
        const float *w = reinterpret_cast<const float *>(stageTwiddle + half);
        for (int block = 0; block < n; block += 2 * half) {
            float *a = x + 2 * block;
            float *b = a + 2 * half;
            for (int k = 0; k < half; k += 4) {
                __m256 va = _mm256_loadu_ps(a + 2 * k), vb = _mm256_loadu_ps(b + 2 * k);
                butterfliesWide(&va, &vb, _mm256_loadu_ps(w + 2 * k));
                _mm256_storeu_ps(a + 2 * k, va);
                _mm256_storeu_ps(b + 2 * k, vb);
            }
        }
    }
}

std::atomic<bool> g_bWideAllowed {true};

bool wideVectors()
{
    static const bool s_bAvx = __builtin_cpu_supports("avx");
    return s_bAvx && g_bWideAllowed.load(std::memory_order_relaxed);
}

} // namespace
#endif
#endif

void ComplexFFT::AllowWideVectors(bool allow)
{
#if defined(KOVA_FFT_WIDE)
    g_bWideAllowed = allow;
#else
    (void)allow;
#endif
}

ComplexFFT::ComplexFFT()
{
    SetSize(1024);
}

void ComplexFFT::SetSize(int x)
{
    if (x < 1)
        x = 1;
    if (x == m_nSize)
        return;
    int bits = 0;
    while ((2 << bits) <= x && bits < 30)
        ++bits;
    const int n = 1 << bits;
    m_nSize = n;
    // r(i) from r(i / 2): the bits of i / 2 reversed, shifted down, with
    // the low bit of i on top.
    m_anBitReverse.assign(size_t(n), 0);
    m_anSwaps.clear();
    for (int i = 1; i < n; ++i) {
        const int r = (m_anBitReverse[size_t(i >> 1)] >> 1) | ((i & 1) << (bits - 1));
        m_anBitReverse[size_t(i)] = r;
        if (i < r) {
            m_anSwaps.push_back(i);
            m_anSwaps.push_back(r);
        }
    }
    m_aTwiddle.assign(size_t(n / 2), DspComplex());
    const float twoPi = 6.28318530717958647692f;
    for (int k = 0; k < n / 2; ++k) {
        const float a = twoPi * float(k) / float(n);
        m_aTwiddle[size_t(k)] = DspComplex(std::cos(a), std::sin(a));
    }
    // The same values laid out stage by stage (stage of half-length h at
    // [h, 2h)), so that every butterfly pass reads its twiddles in order.
    m_aStageTwiddle.assign(size_t(std::max(n, 2)), DspComplex());
    for (int half = 1; half < n; half *= 2) {
        const int stride = n / (2 * half);
        for (int k = 0; k < half; ++k)
            m_aStageTwiddle[size_t(half + k)] = m_aTwiddle[size_t(k * stride)];
    }
}

void ComplexFFT::Transform(DspComplex *data, bool forward) const
{
    const int n = m_nSize;
    for (size_t s = 0; s < m_anSwaps.size(); s += 2)
        std::swap(data[m_anSwaps[s]], data[m_anSwaps[s + 1]]);
    // The inverse is the forward transform of the re/im-swapped signal,
    // swapped back afterwards.
    if (!forward) {
        for (int i = 0; i < n; ++i)
            data[i] = DspComplex(data[i].imag(), data[i].real());
    }
    float *x = reinterpret_cast<float *>(data);
    int first = 1;
#if defined(__SSE__)
    // The stages of half-length 1 and 2 together, four points at a time in
    // registers: the same butterflies on the same twiddles as the loop below.
    if (n >= 4) {
        const DspComplex one = m_aStageTwiddle[1];
        const __m128 w1 = _mm_setr_ps(one.real(), one.imag(), one.real(), one.imag());
        const __m128 w2 = _mm_loadu_ps(reinterpret_cast<const float *>(m_aStageTwiddle.data() + 2));
        for (int block = 0; block < n; block += 4) {
            float *p = x + 2 * block;
            const __m128 v01 = _mm_loadu_ps(p), v23 = _mm_loadu_ps(p + 4);
            __m128 a = _mm_movelh_ps(v01, v23), b = _mm_movehl_ps(v23, v01); // (x0, x2), (x1, x3)
            butterflies(&a, &b, w1); // (y0, y2), (y1, y3)
            __m128 a2 = _mm_movelh_ps(a, b), b2 = _mm_movehl_ps(b, a); // (y0, y1), (y2, y3)
            butterflies(&a2, &b2, w2);
            _mm_storeu_ps(p, a2);
            _mm_storeu_ps(p + 4, b2);
        }
        first = 4;
#if defined(KOVA_FFT_WIDE)
        if (n >= 8 && wideVectors()) {
            wideStages(x, n, m_aStageTwiddle.data());
            first = n;
        }
#endif
    }
#endif
    for (int half = first; half < n; half *= 2) {
        const float *w = reinterpret_cast<const float *>(m_aStageTwiddle.data() + half);
        for (int block = 0; block < n; block += 2 * half) {
            float *a = x + 2 * block;
            float *b = a + 2 * half;
            int k = 0;
#if defined(__SSE__)
            for (; k + 2 <= half; k += 2) {
                __m128 va = _mm_loadu_ps(a + 2 * k), vb = _mm_loadu_ps(b + 2 * k);
                butterflies(&va, &vb, _mm_loadu_ps(w + 2 * k));
                _mm_storeu_ps(a + 2 * k, va);
                _mm_storeu_ps(b + 2 * k, vb);
            }
#endif
            for (; k < half; ++k) {
                const float wr = w[2 * k], wi = w[2 * k + 1];
                const float vr = b[2 * k], vi = b[2 * k + 1];
                // v times the conjugate of w
                const float tr = vr * wr + vi * wi;
                const float ti = vi * wr - vr * wi;
                const float ur = a[2 * k], ui = a[2 * k + 1];
                b[2 * k] = ur - tr;
                b[2 * k + 1] = ui - ti;
                a[2 * k] = ur + tr;
                a[2 * k + 1] = ui + ti;
            }
        }
    }
    if (!forward) {
        for (int i = 0; i < n; ++i)
            data[i] = DspComplex(data[i].imag(), data[i].real());
    }
}

void RotateComplexArray(DspComplex *data, int n, int shift)
{
    if (n < 1)
        return;
    int s = shift % n;
    if (s < 0)
        s += n;
    std::rotate(data, data + s, data + n);
}

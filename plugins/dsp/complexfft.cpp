#include "plugins/dsp/complexfft.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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
    m_anBitReverse.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b) {
            if (i & (1 << b))
                r |= 1 << (bits - 1 - b);
        }
        m_anBitReverse[size_t(i)] = r;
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
    for (int i = 0; i < n; ++i) {
        const int r = m_anBitReverse[size_t(i)];
        if (i < r)
            std::swap(data[i], data[r]);
    }
    // The inverse is the forward transform of the re/im-swapped signal,
    // swapped back afterwards.
    if (!forward) {
        for (int i = 0; i < n; ++i)
            data[i] = DspComplex(data[i].imag(), data[i].real());
    }
    float *x = reinterpret_cast<float *>(data);
    for (int half = 1; half < n; half *= 2) {
        const float *w = reinterpret_cast<const float *>(m_aStageTwiddle.data() + half);
        for (int block = 0; block < n; block += 2 * half) {
            float *a = x + 2 * block;
            float *b = a + 2 * half;
            int k = 0;
#if defined(__SSE__)
            // Two butterflies at a time with the scalar loop's operations in
            // its order (products, then their sum or difference), so the
            // results are the same to the bit.
            const __m128 negateOdd = _mm_set_ps(-0.0f, -0.0f, 0.0f, 0.0f);
            for (; k + 2 <= half; k += 2) {
                const __m128 vw = _mm_loadu_ps(w + 2 * k); // wr0 wi0 wr1 wi1
                const __m128 vb = _mm_loadu_ps(b + 2 * k); // vr0 vi0 vr1 vi1
                const __m128 va = _mm_loadu_ps(a + 2 * k);
                const __m128 m1 = _mm_mul_ps(vb, vw); // vr wr, vi wi
                const __m128 m2 = _mm_mul_ps(_mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 3, 0, 1)), vw); // vi wr, vr wi
                const __m128 first = _mm_shuffle_ps(m1, m2, _MM_SHUFFLE(2, 0, 2, 0)); // vr wr, vi wr
                const __m128 second = _mm_xor_ps(_mm_shuffle_ps(m1, m2, _MM_SHUFFLE(3, 1, 3, 1)), negateOdd);
                const __m128 sum = _mm_add_ps(first, second); // tr0 tr1 ti0 ti1
                const __m128 t = _mm_shuffle_ps(sum, sum, _MM_SHUFFLE(3, 1, 2, 0)); // tr0 ti0 tr1 ti1
                _mm_storeu_ps(b + 2 * k, _mm_sub_ps(va, t));
                _mm_storeu_ps(a + 2 * k, _mm_add_ps(va, t));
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

#include "plugins/dsp/complexfft.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
            for (int k = 0; k < half; ++k) {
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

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
    for (int d = 2; d <= n; d *= 2) {
        const int half = d / 2;
        const int stride = n / d;
        for (int block = 0; block < n; block += d) {
            for (int k = 0; k < half; ++k) {
                const DspComplex w = m_aTwiddle[size_t(k * stride)];
                const DspComplex u = data[block + k];
                const DspComplex v = data[block + k + half];
                // v times the conjugate of w
                const DspComplex t(v.real() * w.real() + v.imag() * w.imag(),
                                   v.imag() * w.real() - v.real() * w.imag());
                data[block + k + half] = u - t;
                data[block + k] = u + t;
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

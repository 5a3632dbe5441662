#include "plugins/jt65/jt65fft.h"

#include <cmath>
#include <utility>

namespace jt65 {

namespace {
constexpr int kHalf = Cfft::FrameSize / 2; // complex points of the inner FFT
constexpr int kTrig = Cfft::FrameSize / 4; // 1024 stored twiddles

// Noise floor and offset of the logarithmic scale: log10(P + 2814.58) - 4.4494132
// reads -1 for an empty bin.
constexpr double kLogFloor = 2814.58;
constexpr double kLogOffset = 4.4494132;
} // namespace

Cfft::Cfft(int windowType, int logarithmic) : m_iLogarithmic(logarithmic)
{
    m_pTrig = new float[2 * kTrig];
    m_pBitRev = new int[kHalf];
    m_pWindow = new float[FrameSize];
    m_pState = new float[Bins];

    const double delta = 2.0 * M_PI / FrameSize;
    for (int k = 0; k < kTrig; ++k) {
        m_pTrig[2 * k] = float(std::cos(delta * k));
        m_pTrig[2 * k + 1] = float(-std::sin(delta * k));
    }
    int bits = 0;
    while ((1 << bits) < kHalf)
        ++bits;
    for (int i = 0; i < kHalf; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b))
                r |= 1 << (bits - 1 - b);
        m_pBitRev[i] = r;
    }

    // 2 pi as 6.283185307 and a divisor of 4095 make the window symmetric
    // about k = 2047.5.
    for (int k = 0; k < FrameSize; ++k) {
        const double theta = 6.283185307 * k / 4095.0;
        double w = 1.0;
        switch (windowType) {
        case Hamming:
            w = 0.54 - 0.46 * std::cos(theta);
            break;
        case Hann:
            w = 0.5 - 0.5 * std::cos(theta);
            break;
        case GaussWide: {
            const double x = (k - 2047.5) / 2252.25;
            w = std::exp(-0.5 * x * x);
            break;
        }
        case GaussNarrow: {
            const double x = (k - 2047.5) / 1638.0;
            w = std::exp(-0.5 * x * x);
            break;
        }
        default:
            break;
        }
        m_pWindow[k] = float(w);
    }
    for (int k = 0; k < Bins; ++k)
        m_pState[k] = 0.0f;
}

Cfft::~Cfft()
{
    delete[] m_pTrig;
    delete[] m_pBitRev;
    delete[] m_pWindow;
    delete[] m_pState;
}

// X[k] = sum data[n] e^(-2 pi i k n / 4096). On return data[0] = X[0],
// data[1] = X[2048] (both real) and data[2k], data[2k+1] = Re, Im of X[k].
void Cfft::transform(float *data) const
{
    // e^(-2 pi i idx / 4096) for idx = 0 .. 2047 from the quarter table.
    auto twiddle = [this](int idx, float &wr, float &wi) {
        if (idx < kTrig) {
            wr = m_pTrig[2 * idx];
            wi = m_pTrig[2 * idx + 1];
        } else { // -i times the entry a quarter turn earlier
            const float r = m_pTrig[2 * (idx - kTrig)];
            const float i = m_pTrig[2 * (idx - kTrig) + 1];
            wr = i;
            wi = -r;
        }
    };

    for (int i = 0; i < kHalf; ++i) {
        const int j = m_pBitRev[i];
        if (j > i) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
    }
    for (int len = 2; len <= kHalf; len <<= 1) {
        const int half = len >> 1;
        const int step = 2 * (kHalf / len); // in units of the 4096-point table
        for (int j = 0; j < half; ++j) {
            float wr, wi;
            twiddle(j * step, wr, wi);
            for (int s = j; s < kHalf; s += len) {
                const int a = 2 * s, b = 2 * (s + half);
                const float tr = data[b] * wr - data[b + 1] * wi;
                const float ti = data[b] * wi + data[b + 1] * wr;
                data[b] = data[a] - tr;
                data[b + 1] = data[a + 1] - ti;
                data[a] += tr;
                data[a + 1] += ti;
            }
        }
    }
    // Real split: with Z the half-size transform of the sample pairs,
    // E = (Z[k] + conj Z[N/2-k]) / 2, O = -i (Z[k] - conj Z[N/2-k]) / 2,
    // X[k] = E + W^k O and X[N/2-k] = conj(E - W^k O).
    const float z0r = data[0], z0i = data[1];
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
    for (int k = 1; k <= kHalf / 2; ++k) {
        const int kc = kHalf - k;
        const float ar = data[2 * k], ai = data[2 * k + 1];
        const float br = data[2 * kc], bi = -data[2 * kc + 1]; // conj Z[N/2-k]
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
        const float dr = ar - br, di = ai - bi;
        const float orr = 0.5f * di, oi = -0.5f * dr; // -i d / 2
        float wr, wi;
        twiddle(k, wr, wi);
        const float tr = wr * orr - wi * oi;
        const float ti = wr * oi + wi * orr;
        data[2 * k] = er + tr;
        data[2 * k + 1] = ei + ti;
        if (kc != k) {
            data[2 * kc] = er - tr;
            data[2 * kc + 1] = -(ei - ti);
        }
    }
}

bool Cfft::process(float *data, int firstBin, int lastBin, float scale, int averaging, float *out)
{
    m_nAverage = averaging;
    m_bAverage = averaging > 1;
    for (int k = 0; k < FrameSize; ++k)
        data[k] *= m_pWindow[k];
    transform(data);

    const float inv = m_bAverage ? 1.0f / float(m_nAverage) : 1.0f;
    for (int k = 1; k < Bins; ++k) {
        const float re = data[2 * k], im = data[2 * k + 1];
        const float p = re * re + im * im;
        if (m_bAverage) {
            // Averaging always works on the logarithmic scale.
            const double v = std::log10(double(p) + kLogFloor) - kLogOffset;
            m_pState[k] = float(v * inv + (1.0f - inv) * m_pState[k]);
        } else if (m_iLogarithmic) {
            m_pState[k] = float(std::log10(double(p) + kLogFloor) - kLogOffset);
        } else {
            m_pState[k] = p;
        }
    }
    for (int k = firstBin; k <= lastBin; ++k)
        out[k] = m_pState[k] * scale;
    return false;
}

} // namespace jt65

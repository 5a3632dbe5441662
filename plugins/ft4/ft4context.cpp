#include "plugins/ft4/ft4context.h"

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/gfsk.h"
#include "plugins/ft8/core/ldpc174.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kSpectrumBinWidth = kFt4SampleRate / kFt4SpectrumSize; // 0.0813802 Hz
} // namespace

FT4_DecoderContext::FT4_DecoderContext()
    : m_adGfskPulse(kFt4PulseSamples), m_adGfskIncrements(kFt4IncrementSamples, 0.0), m_pLdpc(new Ldpc174Decoder),
      m_pCallHash(new CallHashTable), m_afSlot(kFt4SlotSamples, 0.0f), m_aSearchBand(kFt4BandSize),
      m_aSearchRaw(kFt4BandSize), m_aFrameBand(kFt4BandSize), m_aFrame(kFt4BandSize)
{
    m_aSubtractReference.resize(kFt4WaveformSamples);
    m_aSubtractAmplitude.resize(kFt4SpectrumSize);
    m_aSubtractFilter.resize(kFt4SpectrumSize);
    m_afSubtractWindow.resize(kFt4SubtractWindow);
    for (auto &metrics : m_afBitMetrics)
        std::fill(std::begin(metrics), std::end(metrics), 0.0f);
    m_aSlotSpectrum.resize(kFt4SpectrumSize);
    for (int r = 0; r < 9; ++r) {
        for (int j = 0; j < 512; ++j)
            m_aBitTable[r][j] = (j >> r) & 1;
    }
    for (int t = 0; t < kFt4TweakCount; ++t) {
        const double step = kTwoPi * (t - 16) * 0.003;
        double phase = 0.0;
        for (int j = 0; j < kFt4SyncSamples; ++j) {
            phase += step;
            if (phase > M_PI)
                phase -= kTwoPi;
            else if (phase <= -M_PI)
                phase += kTwoPi;
            m_aTweak[t][j] = DspComplex(float(std::cos(phase)), float(std::sin(phase)));
        }
    }
    for (int b = 0; b < 4; ++b) {
        double phase = 0.0;
        for (int n = 0; n < kFt4SyncSamples; ++n) {
            m_aCostasReference[b][n] = DspComplex(float(std::cos(phase)), float(std::sin(phase)));
            phase = std::fmod(phase + kFt4CostasTones[b][n / 16] * kTwoPi / 16.0, kTwoPi);
        }
    }
    for (int t = 0; t < kFt4TweakCount; ++t) {
        for (int k = 0; k < kFt4SyncSamples; ++k) {
            m_afTweakRe[t][k] = m_aTweak[t][k].real();
            m_afTweakIm[t][k] = m_aTweak[t][k].imag();
        }
    }
    for (int b = 0; b < 4; ++b) {
        for (int k = 0; k < kFt4SyncSamples; ++k) {
            m_afCostasRe[b][k] = m_aCostasReference[b][k].real();
            m_afCostasIm[b][k] = m_aCostasReference[b][k].imag();
        }
    }
    for (int t = 0; t < kFt4TweakCount; ++t) {
        for (int b = 0; b < 4; ++b) {
            for (int k = 0; k < kFt4SyncSamples; ++k) {
                const DspComplex r = m_aCostasReference[b][k] * m_aTweak[t][k];
                m_afTweakedCostasRe[t][b][k] = r.real();
                m_afTweakedCostasIm[t][b][k] = r.imag();
            }
        }
    }
    for (int j = 0; j < kFt4PulseSamples; ++j)
        m_adGfskPulse[j] = GfskPulse(1.0, double(j - 768) / kFt4SamplesPerSymbol);
    m_SpectrumFft.SetSize(kFt4SpectrumSize);
    m_BandFft.SetSize(kFt4BandSize);
    m_SymbolFft.SetSize(32);
}

FT4_DecoderContext::~FT4_DecoderContext()
{
    delete m_pLdpc;
    delete m_pCallHash;
}

void FT4_DecoderContext::MessageToTones(unsigned char message[77], int tones[kFt4Symbols])
{
    bool scrambled[77];
    for (int i = 0; i < 77; ++i) {
        message[i] = (message[i] ^ kFt4ScrambleVector[i]) & 1u;
        scrambled[i] = message[i] != 0;
    }
    bool codeword[174];
    m_pLdpc->Encode(scrambled, codeword);
    for (int s = 0; s < kFt4Symbols; ++s)
        tones[s] = 0;
    for (int a = 0; a < 4; ++a) {
        for (int k = 0; k < 4; ++k)
            tones[kFt4CostasStarts[a] + k] = kFt4CostasTones[a][k];
    }
    for (int k = 0; k < kFt4DataSymbols; ++k) {
        const int symbol = k < 29 ? 4 + k : (k < 58 ? 37 + (k - 29) : 70 + (k - 58));
        tones[symbol] = kFt4GrayMap[2 * codeword[2 * k] + codeword[2 * k + 1]];
    }
}

void FT4_DecoderContext::Downsample(const float *slot, bool *newSlot, double frequency, DspComplex out[kFt4BandSize])
{
    if (*newSlot) {
        for (int i = 0; i < kFt4SlotSamples; ++i)
            m_aSlotSpectrum[i] = DspComplex(slot[i], 0.0f);
        std::fill(m_aSlotSpectrum.begin() + kFt4SlotSamples, m_aSlotSpectrum.end(), DspComplex(0.0f, 0.0f));
        m_SpectrumFft.Transform(m_aSlotSpectrum.data(), true);
        *newSlot = false;
    }
    if (m_bWindowPending) {
        // Raised-cosine edges of 128 bins around a flat 1024 bins, rotated
        // so that the flat part starts 128 bins below the centre bin.
        std::vector<float> w(kFt4BandSize, 0.0f);
        for (int i = 0; i < 128; ++i) {
            w[i] = float((1.0 + std::cos((127 - i) * M_PI / 128.0)) / 2.0);
            w[1152 + i] = float((1.0 + std::cos(i * M_PI / 128.0)) / 2.0);
        }
        for (int i = 128; i < 1152; ++i)
            w[i] = 1.0f;
        m_afDownsampleWindow.resize(kFt4BandSize);
        for (int i = 0; i < kFt4BandSize; ++i)
            m_afDownsampleWindow[i] = w[(i + 256) % kFt4BandSize];
        m_bWindowPending = false;
    }
    const int c = BandCentreBin(frequency);
    auto bin = [this](int k) {
        return k >= 0 && k <= kFt4SpectrumSize / 2 ? m_aSlotSpectrum[k] : DspComplex(0.0f, 0.0f);
    };
    out[0] = bin(c);
    for (int i = 1; i < kFt4BandSize / 2; ++i) {
        out[i] = bin(c + i);
        out[kFt4BandSize - i] = bin(c - i);
    }
    out[kFt4BandSize / 2] = DspComplex(0.0f, 0.0f);
    const float scale = 1.0f / kFt4BandSize;
    for (int i = 0; i < kFt4BandSize; ++i)
        out[i] *= m_afDownsampleWindow[i] * scale;
    m_BandFft.Transform(out, false);
}

int FT4_DecoderContext::BandCentreBin(double frequency)
{
    return 2 + int(frequency / kSpectrumBinWidth);
}

float FT4_DecoderContext::SyncPower(const DspComplex signal[kFt4BandSize], int start, int tweak)
{
    PrepareSync(signal);
    return PreparedSyncPower(start, tweak);
}

void FT4_DecoderContext::PrepareSync(const DspComplex signal[kFt4BandSize])
{
    for (int n = 0; n < kFt4BandSize / 2; ++n) {
        for (int phase = 0; phase < 2; ++phase) {
            m_afSyncRe[phase][n] = signal[2 * n + phase].real();
            m_afSyncIm[phase][n] = signal[2 * n + phase].imag();
        }
    }
}

namespace {

// |sum of x[k] * conj(r[k])| over count terms (a multiple of 8 or not), with
// eight partial sums so that the loop pipelines and vectorises.
float correlate(const float *xr, const float *xi, const float *rr, const float *ri, int count)
{
    float re[8] = {}, im[8] = {};
    const int whole = count / 8 * 8;
    for (int k = 0; k < whole; k += 8) {
        for (int j = 0; j < 8; ++j) {
            re[j] += xr[k + j] * rr[k + j] + xi[k + j] * ri[k + j];
            im[j] += xi[k + j] * rr[k + j] - xr[k + j] * ri[k + j];
        }
    }
    for (int k = whole; k < count; ++k) {
        re[0] += xr[k] * rr[k] + xi[k] * ri[k];
        im[0] += xi[k] * rr[k] - xr[k] * ri[k];
    }
    float sr = 0.0f, si = 0.0f;
    for (int j = 0; j < 8; ++j) {
        sr += re[j];
        si += im[j];
    }
    return std::sqrt(sr * sr + si * si);
}

} // namespace

namespace {

// Four-lane vectors: SSE where there is SSE, the same arithmetic in the same
// order elsewhere. Lanes are added pairwise at the end.
#if defined(__SSE__)
using Quad = __m128;
inline Quad load4(const float *p)
{
    return _mm_loadu_ps(p);
}
inline void store4(float *p, Quad v)
{
    _mm_store_ps(p, v);
}
inline Quad zero4()
{
    return _mm_setzero_ps();
}
inline Quad add4(Quad a, Quad b)
{
    return _mm_add_ps(a, b);
}
inline Quad sub4(Quad a, Quad b)
{
    return _mm_sub_ps(a, b);
}
inline Quad mul4(Quad a, Quad b)
{
    return _mm_mul_ps(a, b);
}
#else
struct Quad
{
    float l[4];
};
inline Quad load4(const float *p)
{
    return {{p[0], p[1], p[2], p[3]}};
}
inline void store4(float *p, Quad v)
{
    for (int j = 0; j < 4; ++j)
        p[j] = v.l[j];
}
inline Quad zero4()
{
    return {{0.0f, 0.0f, 0.0f, 0.0f}};
}
inline Quad add4(Quad a, Quad b)
{
    return {{a.l[0] + b.l[0], a.l[1] + b.l[1], a.l[2] + b.l[2], a.l[3] + b.l[3]}};
}
inline Quad sub4(Quad a, Quad b)
{
    return {{a.l[0] - b.l[0], a.l[1] - b.l[1], a.l[2] - b.l[2], a.l[3] - b.l[3]}};
}
inline Quad mul4(Quad a, Quad b)
{
    return {{a.l[0] * b.l[0], a.l[1] * b.l[1], a.l[2] * b.l[2], a.l[3] * b.l[3]}};
}
#endif

inline float sum4(Quad v)
{
    alignas(16) float l[4];
    store4(l, v);
    return (l[0] + l[1]) + (l[2] + l[3]);
}

} // namespace

void FT4_DecoderContext::PreparedCoarseSyncPowers(int start, float out[9]) const
{
    for (int i = 0; i < 9; ++i)
        out[i] = 0.0f;
    // Padded copies for a block that is only partly inside the buffer.
    alignas(16) float xr[kFt4SyncSamples], xi[kFt4SyncSamples];
    alignas(16) float cr[kFt4SyncSamples], ci[kFt4SyncSamples];
    alignas(16) float wr[4][kFt4SyncSamples], wi[4][kFt4SyncSamples];
    for (int b = 0; b < 4; ++b) {
        const int first = start + b * 33 * 32;
        const float *pxr = nullptr;
        const float *pxi = nullptr;
        int offset = 0; // of the first reference sample used
        int count = 0;
        if (first >= 0 && first + 127 <= kFt4BandSize - 1) {
            const int phase = first & 1;
            const int at = first >> 1;
            pxr = m_afSyncRe[phase] + at;
            pxi = m_afSyncIm[phase] + at;
            count = kFt4SyncSamples;
        } else if (b == 0 && start < 0) {
            const int npts = (start + 127) / 2;
            if (npts <= 16)
                continue;
            pxr = m_afSyncRe[0];
            pxi = m_afSyncIm[0];
            offset = 63 - npts;
            count = npts + 1;
        } else {
            continue;
        }
        // Whole blocks read the tables in place; a partial one reads copies
        // padded with zeros to a multiple of four.
        const int padded = (count + 3) / 4 * 4;
        const float *px[2] = {pxr, pxi};
        const float *pc[2] = {m_afCostasRe[b], m_afCostasIm[b]};
        const float *pw[4][2];
        for (int u = 0; u < 4; ++u) {
            pw[u][0] = m_afTweakRe[16 + 3 * (u + 1)];
            pw[u][1] = m_afTweakIm[16 + 3 * (u + 1)];
        }
        if (count != kFt4SyncSamples) {
            const auto copy = [count, padded](float *to, const float *from) {
                std::copy(from, from + count, to);
                std::fill(to + count, to + padded, 0.0f);
                return to;
            };
            px[0] = copy(xr, pxr);
            px[1] = copy(xi, pxi);
            pc[0] = copy(cr, pc[0] + offset);
            pc[1] = copy(ci, pc[1] + offset);
            for (int u = 0; u < 4; ++u) {
                pw[u][0] = copy(wr[u], pw[u][0] + offset);
                pw[u][1] = copy(wi[u], pw[u][1] + offset);
            }
        }
        // y = x conj(c); tweak 0 sums y, tweak +3u Hz sums y conj(w), -3u Hz
        // y w: four products a p, b q, b p, a q serve both.
        Quad s0r = zero4(), s0i = zero4();
        Quad ap[4], bq[4], bp[4], aq[4];
        for (int u = 0; u < 4; ++u)
            ap[u] = bq[u] = bp[u] = aq[u] = zero4();
        for (int k = 0; k < padded; k += 4) {
            const Quad vxr = load4(px[0] + k), vxi = load4(px[1] + k);
            const Quad vcr = load4(pc[0] + k), vci = load4(pc[1] + k);
            const Quad a = add4(mul4(vxr, vcr), mul4(vxi, vci));
            const Quad bb = sub4(mul4(vxi, vcr), mul4(vxr, vci));
            s0r = add4(s0r, a);
            s0i = add4(s0i, bb);
            for (int u = 0; u < 4; ++u) {
                const Quad p = load4(pw[u][0] + k), q = load4(pw[u][1] + k);
                ap[u] = add4(ap[u], mul4(a, p));
                bq[u] = add4(bq[u], mul4(bb, q));
                bp[u] = add4(bp[u], mul4(bb, p));
                aq[u] = add4(aq[u], mul4(a, q));
            }
        }
        const float r0 = sum4(s0r), i0 = sum4(s0i);
        out[4] += std::sqrt(r0 * r0 + i0 * i0);
        for (int u = 0; u < 4; ++u) {
            const float fap = sum4(ap[u]), fbq = sum4(bq[u]), fbp = sum4(bp[u]), faq = sum4(aq[u]);
            const float plusRe = fap + fbq, plusIm = fbp - faq;
            const float minusRe = fap - fbq, minusIm = fbp + faq;
            out[5 + u] += std::sqrt(plusRe * plusRe + plusIm * plusIm);
            out[3 - u] += std::sqrt(minusRe * minusRe + minusIm * minusIm);
        }
    }
    for (int i = 0; i < 9; ++i)
        out[i] /= 64.0f;
}

float FT4_DecoderContext::PreparedSyncPower(int start, int tweak) const
{
    const float(*refRe)[kFt4SyncSamples] = m_afTweakedCostasRe[tweak + 16];
    const float(*refIm)[kFt4SyncSamples] = m_afTweakedCostasIm[tweak + 16];
    float sum = 0.0f;
    for (int b = 0; b < 4; ++b) {
        const int first = start + b * 33 * 32;
        if (first >= 0 && first + 127 <= kFt4BandSize - 1) {
            // Samples first, first + 2, ...: one phase of the prepared signal.
            const int phase = first & 1;
            const int at = first >> 1;
            sum += correlate(m_afSyncRe[phase] + at, m_afSyncIm[phase] + at, refRe[b], refIm[b], kFt4SyncSamples);
        } else if (b == 0 && start < 0) {
            // Block A partly before the buffer: correlate its last symbols.
            const int npts = (start + 127) / 2;
            if (npts > 16)
                sum += correlate(m_afSyncRe[0], m_afSyncIm[0], refRe[0] + 63 - npts, refIm[0] + 63 - npts, npts + 1);
        }
    }
    return sum / 64.0f;
}

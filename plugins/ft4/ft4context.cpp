#include "plugins/ft4/ft4context.h"

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/gfsk.h"
#include "plugins/ft8/core/ldpc174.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif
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
    m_aSubtractAmplitude.resize(kFt4WaveformSamples + 2 * kFt4SubtractWindow);
    m_adSubtractCos.resize(kFt4SubtractWindow);
    m_adSubtractSin.resize(kFt4SubtractWindow);
    for (int m = 0; m < kFt4SubtractWindow; ++m) {
        m_adSubtractCos[size_t(m)] = std::cos(kTwoPi * m / kFt4SubtractWindow);
        m_adSubtractSin[size_t(m)] = std::sin(kTwoPi * m / kFt4SubtractWindow);
    }
    for (auto &metrics : m_afBitMetrics)
        std::fill(std::begin(metrics), std::end(metrics), 0.0f);
    m_aSlotSpectrum.resize(kFt4SpectrumSize / 2 + 1);
    m_aRealTwiddle.resize(kFt4SpectrumSize / 4 + 1);
    for (int k = 0; k <= kFt4SpectrumSize / 4; ++k) {
        const double a = kTwoPi * k / kFt4SpectrumSize;
        m_aRealTwiddle[size_t(k)] = DspComplex(float(std::cos(a)), float(-std::sin(a)));
    }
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
    m_SpectrumFft.SetSize(kFt4SpectrumSize / 2);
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
    constexpr int M = kFt4SpectrumSize / 2;
    if (*newSlot) {
        // The spectrum of the real slot (zero-padded to kFt4SpectrumSize)
        // from one transform of half the size: even samples as the real
        // part, odd ones as the imaginary part, z[n] = x[2n] + i x[2n + 1].
        // With E and O the spectra of the even and odd samples,
        // Z[k] = E[k] + i O[k] and E, O are Hermitian, so
        //   E[k] = (Z[k] + conj Z[M - k]) / 2, O[k] = (Z[k] - conj Z[M - k]) / 2i,
        //   X[k] = E[k] + W^k O[k], X[M - k] = conj(E[k] - W^k O[k]),
        // W = exp(-2 pi i / kFt4SpectrumSize), for the bins 0 .. M the band
        // takes.
        DspComplex *z = m_aSlotSpectrum.data();
        for (int n = 0; n < kFt4SlotSamples / 2; ++n)
            z[n] = DspComplex(slot[2 * n], slot[2 * n + 1]);
        std::fill(z + kFt4SlotSamples / 2, z + M, DspComplex(0.0f, 0.0f));
        m_SpectrumFft.Transform(z, true);
        const DspComplex z0 = z[0];
        z[0] = DspComplex(z0.real() + z0.imag(), 0.0f);
        z[M] = DspComplex(z0.real() - z0.imag(), 0.0f);
        for (int k = 1; k <= M / 2; ++k) {
            const DspComplex a = z[k], b = std::conj(z[M - k]);
            const DspComplex even = 0.5f * (a + b);
            const DspComplex d = a - b; // 2i O[k]
            const DspComplex odd(0.5f * d.imag(), -0.5f * d.real());
            const DspComplex t = m_aRealTwiddle[size_t(k)] * odd;
            z[k] = even + t;
            z[M - k] = std::conj(even - t);
        }
        *newSlot = false;
    }
    // Raised-cosine edges of 128 bins around a flat 1024 bins, rotated so
    // that the flat part starts 128 bins below the centre bin: the window
    // passes kBelow bins under the centre bin and kWidth - kBelow from it up.
    constexpr int kWidth = 1280;
    constexpr int kBelow = 256;
    if (m_bWindowPending) {
        std::vector<float> w(kFt4BandSize, 0.0f);
        for (int i = 0; i < 128; ++i) {
            w[i] = float((1.0 + std::cos((127 - i) * M_PI / 128.0)) / 2.0);
            w[kWidth - 128 + i] = float((1.0 + std::cos(i * M_PI / 128.0)) / 2.0);
        }
        for (int i = 128; i < kWidth - 128; ++i)
            w[i] = 1.0f;
        m_afDownsampleWindow.resize(kFt4BandSize);
        for (int i = 0; i < kFt4BandSize; ++i)
            m_afDownsampleWindow[i] = w[(i + kBelow) % kFt4BandSize];
        m_bWindowPending = false;
    }
    const int c = BandCentreBin(frequency);
    auto bin = [this](int k) { return k >= 0 && k <= M ? m_aSlotSpectrum[k] : DspComplex(0.0f, 0.0f); };
    // Bins outside the window are zero.
    const float scale = 1.0f / kFt4BandSize;
    std::fill(out, out + kFt4BandSize, DspComplex(0.0f, 0.0f));
    for (int i = 0; i < kWidth - kBelow; ++i)
        out[i] = bin(c + i) * (m_afDownsampleWindow[i] * scale);
    for (int i = 1; i <= kBelow; ++i)
        out[kFt4BandSize - i] = bin(c - i) * (m_afDownsampleWindow[kFt4BandSize - i] * scale);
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

namespace {

// The sums of one Costas block against its reference c for the coarse grid:
// y = x conj(c); tweak 0 sums y, tweak +3u Hz sums y conj(w), -3u Hz y w;
// four products a p, b q, b p, a q serve both. sums: tweak 0 (re, im), then
// for u = 1..4 the sums of a p, b q, b p, a q. count is a multiple of 4.
void blockSums(const float *const px[2], const float *const pc[2], const float *const pw[4][2], int count,
               float sums[18])
{
    Quad s0r = zero4(), s0i = zero4();
    Quad ap[4], bq[4], bp[4], aq[4];
    for (int u = 0; u < 4; ++u)
        ap[u] = bq[u] = bp[u] = aq[u] = zero4();
    for (int k = 0; k < count; k += 4) {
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
    sums[0] = sum4(s0r);
    sums[1] = sum4(s0i);
    for (int u = 0; u < 4; ++u) {
        sums[2 + 4 * u] = sum4(ap[u]);
        sums[3 + 4 * u] = sum4(bq[u]);
        sums[4 + 4 * u] = sum4(bp[u]);
        sums[5 + 4 * u] = sum4(aq[u]);
    }
}

#if defined(__SSE__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KOVA_FT4_TWO_BLOCKS 1
// blockSums of two whole blocks at once, one in each half of eight-lane
// vectors: every lane does what blockSums' lane does, in the same order, so
// the sums are blockSums' to the bit.
__attribute__((target("avx"))) inline __m256 bothBlocks(const float *lo, const float *hi)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

__attribute__((target("avx"))) inline __m256 twice(const float *p)
{
    const __m128 v = _mm_loadu_ps(p);
    return _mm256_insertf128_ps(_mm256_castps128_ps256(v), v, 1);
}

__attribute__((target("avx"))) inline void halves(float sums[2][18], int at, __m256 v)
{
    sums[0][at] = sum4(_mm256_castps256_ps128(v));
    sums[1][at] = sum4(_mm256_extractf128_ps(v, 1));
}

__attribute__((target("avx"))) void twoBlockSums(const float *const px[2][2], const float *const pc[2][2],
                                                 const float *const pw[4][2], float sums[2][18])
{
    __m256 s0r = _mm256_setzero_ps(), s0i = _mm256_setzero_ps();
    __m256 ap[4], bq[4], bp[4], aq[4];
    for (int u = 0; u < 4; ++u)
        ap[u] = bq[u] = bp[u] = aq[u] = _mm256_setzero_ps();
    for (int k = 0; k < kFt4SyncSamples; k += 4) {
        const __m256 vxr = bothBlocks(px[0][0] + k, px[1][0] + k), vxi = bothBlocks(px[0][1] + k, px[1][1] + k);
        const __m256 vcr = bothBlocks(pc[0][0] + k, pc[1][0] + k), vci = bothBlocks(pc[0][1] + k, pc[1][1] + k);
        const __m256 a = _mm256_add_ps(_mm256_mul_ps(vxr, vcr), _mm256_mul_ps(vxi, vci));
        const __m256 bb = _mm256_sub_ps(_mm256_mul_ps(vxi, vcr), _mm256_mul_ps(vxr, vci));
        s0r = _mm256_add_ps(s0r, a);
        s0i = _mm256_add_ps(s0i, bb);
        for (int u = 0; u < 4; ++u) {
            const __m256 p = twice(pw[u][0] + k), q = twice(pw[u][1] + k);
            ap[u] = _mm256_add_ps(ap[u], _mm256_mul_ps(a, p));
            bq[u] = _mm256_add_ps(bq[u], _mm256_mul_ps(bb, q));
            bp[u] = _mm256_add_ps(bp[u], _mm256_mul_ps(bb, p));
            aq[u] = _mm256_add_ps(aq[u], _mm256_mul_ps(a, q));
        }
    }
    halves(sums, 0, s0r);
    halves(sums, 1, s0i);
    for (int u = 0; u < 4; ++u) {
        halves(sums, 2 + 4 * u, ap[u]);
        halves(sums, 3 + 4 * u, bq[u]);
        halves(sums, 4 + 4 * u, bp[u]);
        halves(sums, 5 + 4 * u, aq[u]);
    }
}

std::atomic<bool> g_bWideAllowed {true};

bool hasAvx()
{
    static const bool s_bAvx = __builtin_cpu_supports("avx");
    return s_bAvx && g_bWideAllowed.load(std::memory_order_relaxed);
}

// correlate for a count that is a multiple of 8, its eight partial sums in
// the lanes of one eight-lane vector: each lane does what correlate does for
// its j, in the same order, and the lanes are added up as correlate adds its
// partial sums, so the result is correlate's to the bit.
__attribute__((target("avx"))) float correlateWide(const float *xr, const float *xi, const float *rr, const float *ri,
                                                   int count)
{
    __m256 re = _mm256_setzero_ps(), im = _mm256_setzero_ps();
    for (int k = 0; k < count; k += 8) {
        const __m256 vxr = _mm256_loadu_ps(xr + k), vxi = _mm256_loadu_ps(xi + k);
        const __m256 vrr = _mm256_loadu_ps(rr + k), vri = _mm256_loadu_ps(ri + k);
        re = _mm256_add_ps(re, _mm256_add_ps(_mm256_mul_ps(vxr, vrr), _mm256_mul_ps(vxi, vri)));
        im = _mm256_add_ps(im, _mm256_sub_ps(_mm256_mul_ps(vxi, vrr), _mm256_mul_ps(vxr, vri)));
    }
    alignas(32) float lr[8], li[8];
    _mm256_store_ps(lr, re);
    _mm256_store_ps(li, im);
    float sr = 0.0f, si = 0.0f;
    for (int j = 0; j < 8; ++j) {
        sr += lr[j];
        si += li[j];
    }
    return std::sqrt(sr * sr + si * si);
}
#endif

// Adds one block's magnitudes to the nine powers.
void addBlock(const float sums[18], float out[9])
{
    out[4] += std::sqrt(sums[0] * sums[0] + sums[1] * sums[1]);
    for (int u = 0; u < 4; ++u) {
        const float fap = sums[2 + 4 * u], fbq = sums[3 + 4 * u], fbp = sums[4 + 4 * u], faq = sums[5 + 4 * u];
        const float plusRe = fap + fbq, plusIm = fbp - faq;
        const float minusRe = fap - fbq, minusIm = fbp + faq;
        out[5 + u] += std::sqrt(plusRe * plusRe + plusIm * plusIm);
        out[3 - u] += std::sqrt(minusRe * minusRe + minusIm * minusIm);
    }
}

} // namespace

void FT4_DecoderContext::AllowWideVectors(bool allow)
{
#if defined(KOVA_FT4_TWO_BLOCKS)
    g_bWideAllowed = allow;
#else
    (void)allow;
#endif
}

void FT4_DecoderContext::PreparedCoarseSyncPowers(int start, float out[9]) const
{
    for (int i = 0; i < 9; ++i)
        out[i] = 0.0f;
    // Padded copies for a block that is only partly inside the buffer.
    alignas(16) float xr[kFt4SyncSamples], xi[kFt4SyncSamples];
    alignas(16) float cr[kFt4SyncSamples], ci[kFt4SyncSamples];
    alignas(16) float wr[4][kFt4SyncSamples], wi[4][kFt4SyncSamples];
    const float *pw[4][2];
    for (int u = 0; u < 4; ++u) {
        pw[u][0] = m_afTweakRe[16 + 3 * (u + 1)];
        pw[u][1] = m_afTweakIm[16 + 3 * (u + 1)];
    }
    // A whole block's signal, or null.
    const auto whole = [this, start](int b, const float **px) {
        const int first = start + b * 33 * 32;
        if (first < 0 || first + 127 > kFt4BandSize - 1)
            return false;
        px[0] = m_afSyncRe[first & 1] + (first >> 1);
        px[1] = m_afSyncIm[first & 1] + (first >> 1);
        return true;
    };
    for (int b = 0; b < 4; ++b) {
        float sums[2][18];
        const float *px[2][2];
        if (whole(b, px[0])) {
            const float *pc[2][2] = {{m_afCostasRe[b], m_afCostasIm[b]}, {nullptr, nullptr}};
#if defined(KOVA_FT4_TWO_BLOCKS)
            if (b < 3 && hasAvx() && whole(b + 1, px[1])) {
                pc[1][0] = m_afCostasRe[b + 1];
                pc[1][1] = m_afCostasIm[b + 1];
                twoBlockSums(px, pc, pw, sums);
                addBlock(sums[0], out);
                addBlock(sums[1], out);
                ++b;
                continue;
            }
#endif
            blockSums(px[0], pc[0], pw, kFt4SyncSamples, sums[0]);
            addBlock(sums[0], out);
        } else if (b == 0 && start < 0) {
            // Block A partly before the buffer: its last npts + 1 samples
            // against the end of the references, padded with zeros.
            const int npts = (start + 127) / 2;
            if (npts <= 16)
                continue;
            const int offset = 63 - npts;
            const int count = npts + 1;
            const int padded = (count + 3) / 4 * 4;
            const auto copy = [count, padded](float *to, const float *from) {
                std::copy(from, from + count, to);
                std::fill(to + count, to + padded, 0.0f);
                return to;
            };
            const float *const x[2] = {copy(xr, m_afSyncRe[0]), copy(xi, m_afSyncIm[0])};
            const float *const c[2] = {copy(cr, m_afCostasRe[0] + offset), copy(ci, m_afCostasIm[0] + offset)};
            const float *w[4][2];
            for (int u = 0; u < 4; ++u) {
                w[u][0] = copy(wr[u], pw[u][0] + offset);
                w[u][1] = copy(wi[u], pw[u][1] + offset);
            }
            blockSums(x, c, w, padded, sums[0]);
            addBlock(sums[0], out);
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
#if defined(KOVA_FT4_TWO_BLOCKS)
    const auto whole = hasAvx() ? correlateWide : correlate;
#else
    const auto whole = correlate;
#endif
    for (int b = 0; b < 4; ++b) {
        const int first = start + b * 33 * 32;
        if (first >= 0 && first + 127 <= kFt4BandSize - 1) {
            // Samples first, first + 2, ...: one phase of the prepared signal.
            const int phase = first & 1;
            const int at = first >> 1;
            static_assert(kFt4SyncSamples % 8 == 0, "whole blocks in eight-lane steps");
            sum += whole(m_afSyncRe[phase] + at, m_afSyncIm[phase] + at, refRe[b], refIm[b], kFt4SyncSamples);
        } else if (b == 0 && start < 0) {
            // Block A partly before the buffer: correlate its last symbols.
            const int npts = (start + 127) / 2;
            if (npts > 16)
                sum += correlate(m_afSyncRe[0], m_afSyncIm[0], refRe[0] + 63 - npts, refIm[0] + 63 - npts, npts + 1);
        }
    }
    return sum / 64.0f;
}

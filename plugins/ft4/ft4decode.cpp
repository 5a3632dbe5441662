// Per-candidate decoding of an FT4 slot: time and frequency search on the
// Costas blocks, soft bit metrics, LDPC decoding, unpacking and subtraction.

#include "plugins/dsp/dsparray.h"
#include "plugins/ft4/ft4codec.h"
#include "plugins/ft4/ft4context.h"
#include "plugins/ft4/ft4encoder.h"
#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/core/ldpc174.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr int kFrameSamples = kFt4Symbols * 32; // 3296 at 666.67 Hz
constexpr float kMinSyncPower = 1.2f;
// With all four Costas blocks inside the band the best alignment of noise
// alone scores 1.6 .. 2.8 (mostly near 2.2: the band is normalised over all
// its samples, of which the slot fills about half), while signals that
// decode, down to the decoding limit, score 2.8 and more. Demodulating below
// this only spends time on noise. A partial block A keeps the lower limit.
constexpr float kMinWholeSyncPower = 2.5f;
constexpr float kLlrScale = 2.83f;
constexpr int kMaxHardErrors = 36;
constexpr int kMinCostasSymbols = 8;
constexpr int kMinCostasBits = 20;
constexpr double kSyncStep = 0.0015; // s per downsampled sample
constexpr int kOsdDepth = 3;
// Ordered-statistics decoding searches so many codewords that on candidates
// at the noise level (score 1.1 .. 1.3, SNR below -20 dB) it finds one with a
// valid CRC in about 2 % of noise slots; genuine decodes it rescues come from
// candidates well above that (-18 dB and up at the decoding limit).
constexpr double kMinOsdScore = 1.3;
// The alignments next to the search's best, tried when it fails: half the
// fine tweak step either side and one sample either side. The grid leaves
// up to half a step of error and near the decoding limit the noise moves
// the sync peak by as much, so a signal the best alignment misses often
// decodes one step away. Only the groups of four symbols are tried there:
// their coherent sums lose most from a misalignment, and they decode nearly
// every signal the other variants do at that level.
struct Alignment
{
    double m_dTweak; // Hz
    int m_nShift; // downsampled samples
};
constexpr Alignment kNeighbours[8] = {{-0.5, -1}, {-0.5, 0}, {-0.5, 1}, {0.0, -1},
                                      {0.0, 1},   {0.5, -1}, {0.5, 0},  {0.5, 1}};
constexpr int kNeighbourVariant = 3;
// The neighbours are tried only where ordered-statistics decoding runs and
// the search's sync power stands clear of the noise's: nearly every signal
// they rescue at -18 dB synchronises at 2.7 or more, while most alignments
// that fail there (noise, and in a busy slot the skirts of strong signals
// and what their subtraction leaves) stay below.
constexpr float kMinNeighbourSyncPower = 2.7f;
constexpr double kDownsampledRate = kFt4SampleRate / 16.0; // 666.67 Hz

struct SearchSegment
{
    int m_nFirst;
    int m_nLast;
};
// Nominal start first, then later, then earlier than the slot buffer.
constexpr SearchSegment kSegments[3] = {{108, 560}, {560, 1012}, {-344, 108}};
constexpr int kMaxCoarseStarts = 114; // (452 / 4) + 1 per segment

// The Costas blocks as the 206 bit positions carry them (symbol values
// through the inverse Gray map): blocks A-D at positions 0, 66, 132, 198.
constexpr int kCostasBitStarts[4] = {0, 66, 132, 198};
constexpr unsigned char kCostasBits[4][8] = {
    {0, 0, 0, 1, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 1, 1, 0}, {1, 1, 1, 0, 0, 1, 0, 0}, {1, 0, 1, 1, 0, 0, 0, 1}};

// Data bits of the codeword within the 206 positions: 58 after each of the
// first three Costas blocks.
constexpr int kDataBitStarts[3] = {8, 74, 140};

// |z| as std::abs gives it for finite parts (the root of the double sum of
// squares, rounded once), without the library call.
inline float magnitude(DspComplex z)
{
    const double re = z.real(), im = z.imag();
    return float(std::sqrt(re * re + im * im));
}

} // namespace

void NormalizeBitMetrics(float *values, int count)
{
    NormalizeSoftBits(values, count);
}

void FT4_DecoderContext::Decode(bool subtract, int *result, bool *newSlot, FT4_DecodeResult *record)
{
    DecodeCandidate(m_afSlot.data(), subtract, result, newSlot, record);
}

void FT4_DecoderContext::DecodeCandidate(float *slot, bool subtract, int *result, bool *newSlot,
                                         FT4_DecodeResult *record)
{
    *result = 1;
    const double f0 = record->m_dFrequency;
    DspComplex *band = m_aSearchBand.data();
    Downsample(slot, newSlot, f0, band);
    std::copy(band, band + kFt4BandSize, m_aSearchRaw.begin());
    m_nSearchBin = BandCentreBin(f0);
    m_nFrameBin = INT_MIN;
    double power = 0.0;
    for (int i = 0; i < kFt4BandSize; ++i)
        power += std::norm(band[i]);
    power /= kFt4BandSize;
    if (power > 0.0) {
        const float scale = float(1.0 / std::sqrt(power));
        for (int i = 0; i < kFt4BandSize; ++i)
            band[i] *= scale;
    }

    PrepareSync(band);
    float reference = 0.0f;
    float coarse[kMaxCoarseStarts][9];
    for (int segment = 0; segment < 3; ++segment) {
        float best = -200.0f;
        int bestStart = -1;
        int bestTweak = 0;
        auto search = [&](int tweakFrom, int tweakTo, int tweakStep, int startFrom, int startTo, int startStep) {
            best = -200.0f;
            bestStart = -1;
            bestTweak = 0;
            for (int tweak = tweakFrom; tweak <= tweakTo; tweak += tweakStep) {
                for (int start = startFrom; start <= startTo; start += startStep) {
                    const float p = PreparedSyncPower(start, tweak);
                    if (p > best) {
                        best = p;
                        bestStart = start;
                        bestTweak = tweak;
                    }
                }
            }
        };
        // Coarse grid: the nine tweaks of each start at once, then taken in
        // the order of the fine search (tweak by tweak, first best kept).
        {
            const int first = kSegments[segment].m_nFirst;
            const int starts = (kSegments[segment].m_nLast - first) / 4 + 1;
            for (int i = 0; i < starts; ++i)
                PreparedCoarseSyncPowers(first + 4 * i, coarse[i]);
            best = -200.0f;
            bestStart = -1;
            bestTweak = 0;
            for (int t = 0; t < 9; ++t) {
                for (int i = 0; i < starts; ++i) {
                    if (coarse[i][t] > best) {
                        best = coarse[i][t];
                        bestStart = first + 4 * i;
                        bestTweak = 3 * t - 12;
                    }
                }
            }
        }
        const int coarseTweak = bestTweak;
        const int coarseStart = bestStart;
        search(coarseTweak - 4, coarseTweak + 4, 1, coarseStart - 5, coarseStart + 5, 1);
        if (segment == 0)
            reference = best;
        if (best < (bestStart >= 0 ? kMinWholeSyncPower : kMinSyncPower) || (segment > 0 && best < reference))
            continue;
        record->m_dFrequency = f0 + bestTweak;
        record->m_dTimeOffset = bestStart * kSyncStep;
        if (demodulate(slot, subtract, result, newSlot, record, f0 + bestTweak, bestStart, best))
            return;
    }
}

bool FT4_DecoderContext::demodulate(float *slot, bool subtract, int *result, bool *newSlot, FT4_DecodeResult *record,
                                    double f1, int b, float syncPower)
{
    DspComplex *band = m_aFrameBand.data();
    // Segments often agree on the frequency: the band of an earlier one (or
    // the search band) is the band Downsample would give again.
    const int centre = BandCentreBin(f1);
    if (centre != m_nFrameBin) {
        if (centre == m_nSearchBin)
            std::copy(m_aSearchRaw.begin(), m_aSearchRaw.end(), band);
        else
            Downsample(slot, newSlot, f1, band);
        double power = 0.0;
        for (int i = 0; i < kFt4BandSize; ++i)
            power += std::norm(band[i]);
        if (power > 0.0) {
            const float scale = float(1.0 / std::sqrt(power / kFrameSamples));
            for (int i = 0; i < kFt4BandSize; ++i)
                band[i] *= scale;
        }
        m_nFrameBin = centre;
    }
    if (decodeFrame(slot, subtract, result, record, f1, b, 0.0, 1))
        return true;
    if (m_nMetricVariants < kNeighbourVariant || !m_bOsdEnabled || record->m_dCandidateScore < kMinOsdScore
        || syncPower < kMinNeighbourSyncPower)
        return false;
    for (const Alignment &a : kNeighbours) {
        if (decodeFrame(slot, subtract, result, record, f1 + a.m_dTweak, b + a.m_nShift, a.m_dTweak, kNeighbourVariant))
            return true;
    }
    return false;
}

bool FT4_DecoderContext::decodeFrame(float *slot, bool subtract, int *result, FT4_DecodeResult *record, double f1,
                                     int b, double turn, int firstVariant)
{
    const DspComplex *band = m_aFrameBand.data();
    DspComplex *frame = m_aFrame.data();
    std::fill(m_aFrame.begin(), m_aFrame.end(), DspComplex(0.0f, 0.0f));
    if (b >= 0) {
        const int n = std::min(b + kFrameSamples - 1, kFt4BandSize - 1) - b + 1;
        std::copy(band + b, band + b + n, frame);
    } else {
        // Only 3296 + 2b samples: the last -b frame samples stay zero too.
        const int n = kFrameSamples + 2 * b;
        if (n > 0)
            std::copy(band, band + n, frame - b);
    }
    if (turn != 0.0) {
        // The band is centred on the search's frequency, f1 - turn; moved
        // down by turn more, it centres on f1.
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * turn / kDownsampledRate);
        std::complex<double> phasor(1.0, 0.0);
        for (int n = 0; n < kFrameSamples; ++n) {
            frame[n] *= DspComplex(float(phasor.real()), float(phasor.imag()));
            phasor *= step;
        }
    }
    if (ComputeBitMetrics(frame, record) != 0)
        return false;

    int agreements = 0;
    for (int block = 0; block < 4; ++block) {
        for (int i = 0; i < 8; ++i) {
            const unsigned char hard = m_afBitMetrics[0][kCostasBitStarts[block] + i] >= 0.0f ? 1 : 0;
            if (hard == kCostasBits[block][i])
                ++agreements;
        }
    }
    if (agreements < kMinCostasBits)
        return false;

    float llr[3][174];
    for (int v = 0; v < 3; ++v) {
        for (int part = 0; part < 3; ++part) {
            for (int i = 0; i < 58; ++i)
                llr[v][58 * part + i] = kLlrScale * m_afBitMetrics[v][kDataBitStarts[part] + i];
        }
    }

    const bool apMask[174] = {};
    const int variants = std::min(m_nMetricVariants, 3);
    for (int v = firstVariant; v <= variants; ++v) {
        std::fill(std::begin(record->m_abCodeword), std::end(record->m_abCodeword), 0);
        std::fill(std::begin(record->m_abMessage), std::end(record->m_abMessage), 0);
        record->m_nMetricVariant = v;
        record->m_nIterations = 0;
        record->m_sDecoderKind = QStringLiteral("BP");
        record->m_nErrors = -1;
        bool message[77];
        bool codeword[174] = {};
        int hardErrors = -1;
        int iterations = 0;
        m_pLdpc->DecodeBeliefPropagation(llr[v - 1], apMask, message, codeword, &hardErrors, &iterations);
        record->m_nIterations = iterations;
        float dmin = 0.0f;
        if (hardErrors < 0 && m_bOsdEnabled && record->m_dCandidateScore >= kMinOsdScore) {
            float copy[174];
            std::copy(llr[v - 1], llr[v - 1] + 174, copy);
            m_pLdpc->DecodeOrderedStatistics(copy, apMask, kOsdDepth, message, codeword, &hardErrors, &dmin);
            record->m_sDecoderKind = QStringLiteral("OSD");
        }
        record->m_nErrors = hardErrors;
        for (int i = 0; i < 174; ++i)
            record->m_abCodeword[i] = codeword[i] ? 1 : 0;
        for (int i = 0; i < 91; ++i)
            record->m_abMessage[i] = record->m_abCodeword[i];
        record->m_dQuality = 1.0 - (hardErrors + double(dmin)) / 60.0;
        record->m_sText.clear();
        record->m_dSnr = -99.0;
        if (hardErrors < 0 || hardErrors > kMaxHardErrors)
            continue;
        if (std::all_of(std::begin(record->m_abCodeword), std::end(record->m_abCodeword),
                        [](unsigned char c) { return c == 0; }))
            continue;
        for (int i = 0; i < 77; ++i)
            record->m_abMessage[i] ^= kFt4ScrambleVector[i];
        int n3 = 0, i3 = 0;
        if (!Ft4Codec::UnpackMessage77(m_pCallHash, record->m_abMessage, record->m_sFirst, record->m_sSecond,
                                       record->m_sThird, record->m_sText, &n3, &i3, record->m_sTypeName))
            continue;
        record->m_nN3 = n3;
        record->m_nI3 = i3;
        record->m_dFrequency = f1;
        record->m_dTimeOffset = b * kSyncStep;
        *result = 0;
        MessageToTones(record->m_abMessage, record->m_anTones);
        if (subtract)
            SubtractSignal(slot, record->m_anTones, f1, b * kSyncStep);
        const double excess = record->m_dCandidateScore - 1.0;
        record->m_dSnr = excess > 0.0 ? 10.0 * std::log10(excess + 1e-10) - 14.8 : 0.0;
        return true;
    }
    return false;
}

int FT4_DecoderContext::ComputeBitMetrics(const DspComplex frame[kFt4BandSize], FT4_DecodeResult *record)
{
    DspComplex c[kFt4Symbols][4];
    float s[kFt4Symbols][4];
    DspComplex block[32];
    const auto spectrum = [&](int k) {
        std::copy(frame + 32 * k, frame + 32 * k + 32, block);
        m_SymbolFft.Transform(block, true);
        for (int t = 0; t < 4; ++t) {
            c[k][t] = block[t];
            s[k][t] = magnitude(block[t]);
        }
    };
    // The Costas symbols first: most frames fail their test, and then the
    // data symbols are not needed.
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 4; ++i)
            spectrum(kFt4CostasStarts[b] + i);
    }
    int total = 0;
    for (int b = 0; b < 4; ++b) {
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            if (ArgMax(s[kFt4CostasStarts[b] + i], 0, 3) == kFt4CostasTones[b][i])
                ++count;
        }
        record->m_anCostasMatches[b] = count;
        total += count;
    }
    record->m_nCostasMatchTotal = total;
    if (total < kMinCostasSymbols)
        return 1;
    for (int k = 0; k < kFt4Symbols; ++k) {
        if (k % 33 >= 4) // the Costas blocks start at 0, 33, 66 and 99
            spectrum(k);
    }

    float value[256];
    for (int variant = 0; variant < 3; ++variant) {
        const int n = 1 << variant; // 1, 2, 4 symbols a group
        const int combinations = 1 << (2 * n);
        float *metric = m_afBitMetrics[variant];
        for (int g = 0; g <= kFt4Symbols - n; g += n) {
            for (int j = 0; j < combinations; ++j) {
                DspComplex z(0.0f, 0.0f);
                for (int m = 0; m < n; ++m)
                    z += c[g + m][kFt4GrayMap[(j >> (2 * (n - 1 - m))) & 3]];
                value[j] = magnitude(z);
            }
            for (int ib = 0; ib < 2 * n; ++ib) {
                const unsigned char *bit = m_aBitTable[2 * n - 1 - ib];
                float one = 0.0f, zero = 0.0f;
                for (int j = 0; j < combinations; ++j) {
                    if (bit[j])
                        one = std::max(one, value[j]);
                    else
                        zero = std::max(zero, value[j]);
                }
                const int position = 2 * g + ib;
                if (position < kFt4MetricBits)
                    metric[position] = one - zero;
            }
        }
    }
    // Positions the pairs and quads do not reach come from the finer variants.
    for (int p = 204; p < kFt4MetricBits; ++p) {
        m_afBitMetrics[1][p] = m_afBitMetrics[0][p];
        m_afBitMetrics[2][p] = m_afBitMetrics[0][p];
    }
    for (int p = 200; p < 204; ++p)
        m_afBitMetrics[2][p] = m_afBitMetrics[1][p];
    for (auto &metric : m_afBitMetrics)
        NormalizeBitMetrics(metric, kFt4MetricBits);
    return 0;
}

void FT4_DecoderContext::SubtractSignal(float *slot, const int tones[kFt4Symbols], double frequency, double timeOffset)
{
    // One sample earlier than the start of the reference's leading ramp.
    const int s0 = int(std::lround(timeOffset * kFt4SampleRate + 1.0 - kFt4SamplesPerSymbol)) - 2;
    DspComplex *reference = m_aSubtractReference.data();
    FT4_GenerateGfskWaveform(this, tones, frequency, reference);
    const int kFrom = std::max(0, -s0);
    const int kTo = std::min(kFt4WaveformSamples, kFt4SlotSamples - s0);
    if (kFrom >= kTo)
        return;
    // The complex amplitude a[m] = slot * conj(reference) on [kFrom, kTo),
    // zero around it, at m + W in the buffer.
    constexpr int W = kFt4SubtractWindow;
    DspComplex *a = m_aSubtractAmplitude.data() + W;
    std::fill(a + kFrom - W, a + kFrom, DspComplex(0.0f, 0.0f));
    for (int k = kFrom; k < kTo; ++k)
        a[k] = slot[s0 + k] * std::conj(reference[k]);
    std::fill(a + kTo, a + kTo + W, DspComplex(0.0f, 0.0f));

    // The amplitude smoothed by the sin^2 window of W taps, centred W/2 + 1
    // samples ahead: y[k] is the sum over j of w[j] a[n - j], n = k + W/2 + 1,
    // w[j] = sin^2(pi j / W) / (W / 2) = (1 - cos(2 pi j / W)) / W. With
    // cos(t (n - m)) = cos(t n) cos(t m) + sin(t n) sin(t m), that is
    // (S - cos(t n) C - sin(t n) D) / W over the window's sums S of a[m], C of
    // a[m] cos(t m) and D of a[m] sin(t m), which move along by one sample
    // added and one dropped: the linear convolution, in double sums.
    const double *cosine = m_adSubtractCos.data();
    const double *sine = m_adSubtractSin.data();
    using Sum = std::complex<double>;
    Sum sum(0.0), sumCos(0.0), sumSin(0.0);
    // The window ending at n, for the n before kFrom's.
    int n = kFrom + W / 2;
    for (int m = n - W + 1; m <= n; ++m) {
        const Sum v(a[m]);
        const int phase = (m + W) % W;
        sum += v;
        sumCos += v * cosine[phase];
        sumSin += v * sine[phase];
    }
    int phase = (n + W) % W; // of n, and of n - W
    const double scale = 1.0 / W;
    for (int k = kFrom; k < kTo; ++k) {
        ++n;
        if (++phase == W)
            phase = 0;
        const Sum change = Sum(a[n]) - Sum(a[n - W]);
        sum += change;
        sumCos += change * cosine[phase];
        sumSin += change * sine[phase];
        const Sum y = (sum - cosine[phase] * sumCos - sine[phase] * sumSin) * scale;
        const Sum r(reference[k]);
        slot[s0 + k] -= float(2.0 * (y.real() * r.real() - y.imag() * r.imag()));
    }
}

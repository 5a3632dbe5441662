#include "plugins/ft8/core/ft8context.h"

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/dsparray.h"
#include "plugins/dsp/msg77unpack.h"
#include "plugins/ft8/core/ft8encoder.h"
#include "plugins/ft8/core/ldpc174.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcFt8, "kova.ft8")

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr float kSoftScale = 2.83f;
constexpr int kMaxAcceptedHardErrors = 36;
// Below both, an OSD codeword is taken for noise (see DecodeCandidate).
constexpr double kOsdMinSnr = -22.5;
constexpr int kOsdMinSyncTotal = 12;

} // namespace

void NormalizeSoftBits(float *values, int n)
{
    if (n <= 0)
        return;
    float sum = 0.0f;
    float sumSq = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += values[i];
        sumSq += values[i] * values[i];
    }
    const float mean = sum / float(n);
    const float meanSq = sumSq / float(n);
    const float variance = meanSq - mean * mean;
    float sigma = variance > 0.0f ? std::sqrt(variance) : std::sqrt(meanSq);
    if (!(sigma > 0.0f))
        sigma = 1.0f;
    const float f = 1.0f / sigma;
    for (int i = 0; i < n; ++i)
        values[i] *= f;
}

FT8V2_DecoderContext::FT8V2_DecoderContext()
{
    m_pLdpc = new Ldpc174Decoder;
    m_pCallHash = new CallHashTable;
    // Every context's tables are alike: computed once, copied after (a
    // transceiver builds seven contexts).
    static const FT8V2_DecoderContext prototype {BuildTables()};
    std::memcpy(m_afTaper, prototype.m_afTaper, sizeof(m_afTaper));
    std::memcpy(static_cast<void *>(m_aCostasReference), prototype.m_aCostasReference, sizeof(m_aCostasReference));
    std::memcpy(static_cast<void *>(m_aShiftedCostas), prototype.m_aShiftedCostas, sizeof(m_aShiftedCostas));
    std::memcpy(m_afShiftFrequencies, prototype.m_afShiftFrequencies, sizeof(m_afShiftFrequencies));
    std::memcpy(static_cast<void *>(m_aShiftRotators), prototype.m_aShiftRotators, sizeof(m_aShiftRotators));
    std::memcpy(static_cast<void *>(m_aSubtractFilter), prototype.m_aSubtractFilter, sizeof(m_aSubtractFilter));
    std::memcpy(m_afSubtractWindow, prototype.m_afSubtractWindow, sizeof(m_afSubtractWindow));
    m_FFT32768 = prototype.m_FFT32768;
    m_FFT4096 = prototype.m_FFT4096;
    m_FFT32 = prototype.m_FFT32;
    clearSlot();
}

FT8V2_DecoderContext::FT8V2_DecoderContext(BuildTables)
{
    m_pLdpc = new Ldpc174Decoder;
    m_pCallHash = new CallHashTable;

    m_FFT32768.SetSize(kSlotFftSize);
    m_FFT4096.SetSize(kFt8CandidateSamples);
    m_FFT32.SetSize(32);

    // One Costas array at 200 samples/s, phase continuous from tone to tone.
    double phi = 0.0;
    for (int n = 0; n < 7; ++n) {
        const double dphi = kTwoPi * kFt8CostasTones[n] * kFt8ToneSpacing * 0.005;
        for (int m = 0; m < 32; ++m) {
            m_aCostasReference[32 * n + m] = DspComplex(std::cos(float(phi)), std::sin(float(phi)));
            phi = std::fmod(phi + dphi, kTwoPi);
        }
    }

    // Pass band of the downsampler: full weight from bin 0 up to 1024 and
    // from 3969, cosine ramps of 64 bins, zero between; the overall scale
    // of both transforms is folded in.
    for (int k = 0; k < kFt8CandidateSamples; ++k)
        m_afTaper[k] = 0.0f;
    for (int k = 0; k <= 1023; ++k)
        m_afTaper[k] = 1.0f;
    for (int i = 0; i <= 64; ++i) {
        const float v = 0.5f * (1.0f + std::cos(float(i) * float(M_PI) / 64.0f));
        m_afTaper[1024 + i] = v;
        m_afTaper[3968 - i] = v;
    }
    for (int k = 3969; k < kFt8CandidateSamples; ++k)
        m_afTaper[k] = 1.0f;
    const float scale = 0.1f / std::sqrt(float(1 << 27));
    for (int k = 0; k < kFt8CandidateSamples; ++k)
        m_afTaper[k] *= scale;

    // Subtraction low-pass: a sin^2 window of unit sum, centred on index 0.
    float sumW = 0.0f;
    for (int i = 0; i < kSubtractWindow; ++i) {
        const float s = std::sin(float(M_PI * double(i) / double(kSubtractWindow)));
        m_afSubtractWindow[i] = s * s;
        sumW += m_afSubtractWindow[i];
    }
    for (int i = 0; i < kSlotFftSize; ++i)
        m_aSubtractFilter[i] = DspComplex(0.0f, 0.0f);
    for (int i = 0; i < kSubtractWindow; ++i)
        m_aSubtractFilter[i] = DspComplex(m_afSubtractWindow[i] / (sumW * float(kSlotFftSize)), 0.0f);
    RotateComplexArray(m_aSubtractFilter, kSlotFftSize, kSubtractWindow / 2 + 1);
    m_FFT32768.Transform(m_aSubtractFilter, true);

    double h = -2.5;
    for (int k = 0; k < kShifts; ++k) {
        m_afShiftFrequencies[k] = float(h);
        double p = 0.0;
        for (int n = 0; n < kFt8CandidateSamples; ++n) {
            m_aShiftRotators[k][n] = DspComplex(std::cos(float(p)), std::sin(float(p)));
            p = std::fmod(p + h * kTwoPi * 0.005, kTwoPi);
        }
        h += 0.25;
    }
    for (int k = 0; k < kShifts; ++k) {
        for (int n = 0; n < kCostasSamples; ++n)
            m_aShiftedCostas[k][n] = std::conj(m_aShiftRotators[k][n]) * m_aCostasReference[n];
    }
    clearSlot();
}

void FT8V2_DecoderContext::clearSlot()
{
    std::memset(static_cast<void *>(m_aSlotSamples), 0, sizeof(m_aSlotSamples));
    std::memset(static_cast<void *>(m_aSlotSpectrum), 0, sizeof(m_aSlotSpectrum));
}

FT8V2_DecoderContext::~FT8V2_DecoderContext()
{
    delete m_pLdpc;
    delete m_pCallHash;
}

void FT8V2_DecoderContext::Downsample(const DspComplex *slot, bool *newData, double frequency, DspComplex *out)
{
    if (*newData) {
        std::memcpy(static_cast<void *>(m_aSlotSpectrum), slot, sizeof(DspComplex) * kFt8SlotSamples);
        for (int i = kFt8SlotSamples; i < kSlotFftSize; ++i)
            m_aSlotSpectrum[i] = DspComplex(0.0f, 0.0f);
        m_FFT32768.Transform(m_aSlotSpectrum, true);
        *newData = false;
    }
    for (int k = 0; k < kFt8CandidateSamples; ++k)
        out[k] = DspComplex(0.0f, 0.0f);
    const int i0 = int(frequency * 20.48);
    const int mask = kSlotFftSize - 1;
    for (int k = 0; k <= 1216; ++k)
        out[k] = m_aSlotSpectrum[(i0 + k) & mask] * m_afTaper[k];
    for (int m = 1; m <= 193; ++m)
        out[kFt8CandidateSamples - m] = m_aSlotSpectrum[(i0 - m) & mask] * m_afTaper[kFt8CandidateSamples - m];
    m_FFT4096.Transform(out, false);
}

namespace {

float costasSyncWith(const DspComplex *cd, int i0, const DspComplex *ref)
{
    float total = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const int start = i0 + 32 * kFt8CostasStarts[a];
        for (int n = 0; n < 7; ++n) {
            float re = 0.0f, im = 0.0f;
            const int base = start + 32 * n;
            // Samples k with k + 32 beyond the candidate's end take no part.
            const int from = std::max(0, -base);
            const int to = std::min(32, kFt8CandidateSamples - 32 - base);
            const DspComplex *r = ref + 32 * n;
            for (int m = from; m < to; ++m) {
                const DspComplex x = cd[base + m];
                // x * conj(r)
                re += x.real() * r[m].real() + x.imag() * r[m].imag();
                im += x.imag() * r[m].real() - x.real() * r[m].imag();
            }
            total += re * re + im * im;
        }
    }
    return total;
}

} // namespace

float FT8V2_DecoderContext::CostasSync(const DspComplex *cd, int i0) const
{
    return costasSyncWith(cd, i0, m_aCostasReference);
}

float FT8V2_DecoderContext::CostasSyncShifted(const DspComplex *cd, int i0, int k) const
{
    if (k < 0 || k >= kShifts)
        return 0.0f;
    return costasSyncWith(cd, i0, m_aShiftedCostas[k]);
}

void FT8V2_DecoderContext::computeBitMetrics(const DspComplex symbols[79][8], float metrics[3][174]) const
{
    std::memset(metrics, 0, sizeof(float) * 3 * 174);
    // Each tone combination's squared magnitude in double, where the two
    // float products and their sum are exact but for one rounding: its
    // square root rounded to float is std::abs of the sum, and rounding is
    // monotone, so the root of each bit's largest square is its largest
    // magnitude to the bit, with two roots per bit instead of one per
    // combination.
    double s2[512];
    for (int nsym = 1; nsym <= 3; ++nsym) {
        const int nt = 1 << (3 * nsym);
        const int nbits = 3 * nsym;
        float *out = metrics[nsym - 1];
        for (int h = 1; h <= 2; ++h) {
            for (int k = 1; k <= 29; k += nsym) {
                const int s0 = h == 1 ? k + 6 : k + 42;
                // Combination v = (d1 d2 d3) in octal sums the symbols' tones
                // first to last, the first two once for all eight last ones.
                const int heads = nt / 8;
                for (int head = 0; head < heads; ++head) {
                    DspComplex first(0.0f, 0.0f);
                    if (nsym == 2)
                        first = symbols[s0][kFt8GrayMap[head]];
                    else if (nsym == 3)
                        first = symbols[s0][kFt8GrayMap[head / 8]] + symbols[s0 + 1][kFt8GrayMap[head % 8]];
                    const DspComplex *last = symbols[s0 + nsym - 1];
                    for (int d3 = 0; d3 < 8; ++d3) {
                        const DspComplex z = nsym == 1 ? last[kFt8GrayMap[d3]] : first + last[kFt8GrayMap[d3]];
                        s2[8 * head + d3] = double(z.real()) * double(z.real()) + double(z.imag()) * double(z.imag());
                    }
                }
                // The largest square of each value of each tone digit (digit
                // 0 the last symbol's); a bit's largest square among the
                // combinations with it set or clear is then the largest of
                // its digit's four values with it set or clear (maxima in any
                // order are the same).
                double digitMax[3][8] = {};
                for (int v = 0; v < nt; ++v) {
                    for (int q = 0; q < nsym; ++q) {
                        double &m = digitMax[q][(v >> (3 * q)) & 7];
                        m = std::max(m, s2[v]);
                    }
                }
                const int f = 3 * (k - 1) + 87 * (h - 1);
                for (int ib = 0; ib < nbits; ++ib) {
                    const int b = nbits - 1 - ib;
                    const double *m = digitMax[b / 3];
                    const int bit = b % 3;
                    double one = 0.0, zero = 0.0;
                    for (int t = 0; t < 8; ++t) {
                        if ((t >> bit) & 1)
                            one = std::max(one, m[t]);
                        else
                            zero = std::max(zero, m[t]);
                    }
                    if (f + ib <= 173)
                        out[f + ib] = float(std::sqrt(one)) - float(std::sqrt(zero));
                }
            }
        }
        NormalizeSoftBits(out, 174);
        for (int i = 0; i < 174; ++i)
            out[i] *= kSoftScale;
    }
}

double ToneSnr2500(const float magnitudes[79][8], const int32_t tones[79])
{
    // Signal: the power in the sent tone of every symbol; noise: the mean
    // power of the seven other tones of the same symbols, which holds the
    // noise of one 6.25-Hz bin. Both come from the same spectra, so the
    // ratio does not depend on the input scale. The signal bin also holds
    // one bin of noise, taken out before referring to 2500 Hz.
    double signal = 0.0;
    double noise = 0.0;
    for (int s = 0; s < kFt8Symbols; ++s) {
        for (int t = 0; t < 8; ++t) {
            const double p = double(magnitudes[s][t]) * double(magnitudes[s][t]);
            if (t == tones[s])
                signal += p;
            else
                noise += p;
        }
    }
    signal /= kFt8Symbols;
    noise /= 7.0 * kFt8Symbols;
    if (!(noise > 0.0))
        return signal > 0.0 ? kFt8MaxSnr : kFt8MinSnr;
    const double excess = signal / noise - 1.0;
    const double snr =
        excess > 0.0 ? 10.0 * std::log10(excess) - 10.0 * std::log10(2500.0 / kFt8ToneSpacing) : kFt8MinSnr;
    return std::max(kFt8MinSnr, std::min(kFt8MaxSnr, snr));
}

void FT8V2_DecoderContext::Decode(bool subtract, int *status, bool *newData, FT8V2_DecodeResult *result)
{
    DecodeCandidate(m_aSlotSamples, subtract, status, newData, result);
}

void FT8V2_DecoderContext::DecodeCandidate(DspComplex *slot, bool subtract, int *status, bool *newData,
                                           FT8V2_DecodeResult *result)
{
    const double frequency = result->m_dFrequency;
    const double timeOffset = result->m_dTimeOffset;
    decodeAt(slot, subtract, status, newData, result, m_bOsdEnabled);
    if (*status == 0 || !m_bSecondLook)
        return;
    // The three Costas arrays are alike: a signal with one array outside
    // the slot matches equally well 36 symbols earlier or later, and the
    // candidate search keeps the earlier lag. The other one is looked at
    // too when the signal would run past the slot at either; with belief
    // propagation alone, since the OSD finds noise codewords there, next to
    // the real signal.
    const double span = kFt8Symbols * kFt8SymbolSeconds;
    const double alias = timeOffset < 0.0                      ? timeOffset + kFt8ArraySpacingSeconds
                         : timeOffset + span > kFt8SlotSeconds ? timeOffset - kFt8ArraySpacingSeconds
                                                               : timeOffset;
    if (alias != timeOffset) {
        result->m_dFrequency = frequency;
        result->m_dTimeOffset = alias;
        decodeAt(slot, subtract, status, newData, result, false);
        if (*status == 0)
            return;
    }
    // Near the decoding threshold the outcome turns on the exact band cut
    // and search grid: a second look from half a hertz lower recovers a few
    // percent of the weakest slots for a fifth more decoding time.
    result->m_dFrequency = frequency - kSecondLookOffset;
    result->m_dTimeOffset = timeOffset;
    decodeAt(slot, subtract, status, newData, result, m_bOsdEnabled);
}

void FT8V2_DecoderContext::decodeAt(DspComplex *slot, bool subtract, int *status, bool *newData,
                                    FT8V2_DecodeResult *result, bool osd)
{
    *status = 1;
    result->m_nHardErrors = -1;

    DspComplex cd[kFt8CandidateSamples];
    Downsample(slot, newData, result->m_dFrequency, cd);

    // Fine time: +-18 samples (90 ms) around the candidate's start.
    const int i0 = int(result->m_dTimeOffset * 200.0 + 0.5);
    int bestIndex = 0;
    float bestValue = 0.0f;
    for (int i = i0 - 18; i <= i0 + 18; ++i) {
        const float s = CostasSync(cd, i);
        if (s > bestValue) {
            bestValue = s;
            bestIndex = i;
        }
    }
    const double timeOffset = bestIndex * 0.005;

    // Fine frequency: shifts -2.5 .. +2.25 Hz.
    const int i1 = int(timeOffset * 200.0 + 0.5);
    int bestShift = 0;
    bestValue = 0.0f;
    for (int k = 0; k < kShifts - 1; ++k) {
        const float s = CostasSyncShifted(cd, i1, k);
        if (s > bestValue) {
            bestValue = s;
            bestShift = k;
        }
    }
    const DspComplex *rot = m_aShiftRotators[bestShift];
    for (int n = 0; n < kFt8CandidateSamples; ++n)
        cd[n] *= rot[n];
    result->m_dTimeOffset = timeOffset;
    result->m_dFrequency -= double(m_afShiftFrequencies[bestShift]);

    DspComplex symbols[79][8];
    float magnitudes[79][8];
    DspComplex block[32];
    for (int s = 0; s < kFt8Symbols; ++s) {
        const int k = bestIndex + 32 * s;
        if (k >= 0 && k + 32 < kFt8CandidateSamples) {
            for (int m = 0; m < 32; ++m)
                block[m] = cd[k + m];
        } else {
            for (int m = 0; m < 32; ++m)
                block[m] = DspComplex(0.0f, 0.0f);
        }
        m_FFT32.Transform(block, true);
        for (int t = 0; t < 8; ++t) {
            symbols[s][t] = block[t];
            magnitudes[s][t] = std::sqrt(block[t].real() * block[t].real() + block[t].imag() * block[t].imag());
        }
    }

    int total = 0;
    for (int a = 0; a < 3; ++a) {
        int count = 0;
        for (int n = 0; n < 7; ++n) {
            if (ArgMax(magnitudes[kFt8CostasStarts[a] + n], 0, 7) == kFt8CostasTones[n])
                ++count;
        }
        result->m_anSyncCounts[a] = count;
        total += count;
    }
    result->m_nSyncTotal = total;
    if (total <= 6)
        return;

    float metrics[3][174];
    computeBitMetrics(symbols, metrics);

    const bool apmask[174] = {};
    for (int kind = 1; kind <= m_nSoftMetricKinds && kind <= 3; ++kind) {
        const float *llr = metrics[kind - 1];
        result->m_nSoftMetricKind = kind;
        result->m_nBPIterations = 0;
        result->m_sDecoderName = QStringLiteral("BP");
        result->m_nHardErrors = -1;
        int hardErrors = -1;
        int iteration = 0;
        m_pLdpc->DecodeBeliefPropagation(llr, apmask, result->m_abMessage, result->m_abCodeword, &hardErrors,
                                         &iteration);
        result->m_nBPIterations = iteration;
        float distance = 0.0f;
        if (hardErrors < 0 && osd) {
            float copy[174];
            std::memcpy(copy, llr, sizeof(copy));
            m_pLdpc->DecodeOrderedStatistics(copy, apmask, 3, result->m_abMessage, result->m_abCodeword, &hardErrors,
                                             &distance);
            result->m_sDecoderName = QStringLiteral("OSD");
        }
        result->m_nHardErrors = hardErrors;
        result->m_dQuality = 1.0 - (double(distance) + double(hardErrors)) / 60.0;
        result->m_sMessage.clear();
        result->m_dSNR = -99.0;

        if (hardErrors < 0 || hardErrors > kMaxAcceptedHardErrors)
            continue;
        // An OSD codeword as far from the soft bits as distance + hard errors
        // >= 60 is what the OSD also finds in pure noise (its CRC holds by
        // chance); it is never taken as a decode.
        if (result->m_sDecoderName == QLatin1String("OSD") && !(result->m_dQuality > 0.0))
            continue;
        bool allZero = true;
        for (int i = 0; i < 174 && allZero; ++i)
            allZero = !result->m_abCodeword[i];
        if (allZero)
            continue;

        unsigned char bits[77];
        for (int i = 0; i < 77; ++i)
            bits[i] = result->m_abMessage[i] ? 1 : 0;
        QString text;
        int n3 = 0, i3 = 0;
        if (!UnpackMessage77(m_pCallHash, bits, result->m_sFirstCall, result->m_sSecondCall, result->m_sThirdCall, text,
                             &n3, &i3, result->m_sTypeName))
            continue;
        // A payload that unpacks to nothing but blanks carries no message.
        if (text.trimmed().isEmpty())
            continue;
        EncodeTones(*this, result->m_abMessage, result->m_anTones);
        const double snr = ToneSnr2500(magnitudes, result->m_anTones);
        // In noise the OSD now and then finds a codeword whose CRC holds by
        // chance. Its tones then stand no higher than the weakest signal the
        // decoder can hear, and its Costas arrays are barely there; a real
        // signal that weak still shows its arrays.
        if (result->m_sDecoderName == QLatin1String("OSD") && snr < kOsdMinSnr && total < kOsdMinSyncTotal)
            continue;
        result->m_sMessage = text;
        result->m_nI3 = i3;
        result->m_nN3 = n3;
        result->m_dSNR = snr;

        *status = 0;
        if (subtract)
            SubtractSignal(slot, result->m_anTones, result->m_dFrequency, result->m_dTimeOffset);
        return;
    }
    result->m_sMessage.clear();
}

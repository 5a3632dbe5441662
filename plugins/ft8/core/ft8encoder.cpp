/*
 * Maps message bits to channel tones and uses those tones to cancel a decoded signal.
 * EncodeMessage packs text and hands the bits to EncodeTones, which the decoder also calls on
 * decoded bits. SubtractSignal rebuilds the waveform from the tones with MakeToneReference,
 * estimates its complex amplitude and subtracts the product. It overwrites the context's
 * subtraction buffers on each call.
 */
#include "plugins/ft8/core/ft8encoder.h"

#include "plugins/dsp/msg77pack.h"
#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/core/ldpc174.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int kSamplesPerSymbol = 256;
constexpr int kMessageSamples = kFt8Symbols * kSamplesPerSymbol; // 20224

} // namespace

void EncodeMessage(FT8V2_DecoderContext &context, const QString &message, int32_t tones[79])
{
    unsigned char bits[77];
    int i3 = -1, n3 = -1;
    PackMessage77(context.m_pCallHash, message, &i3, &n3, bits);
    bool message77[77];
    for (int i = 0; i < 77; ++i)
        message77[i] = bits[i] != 0;
    EncodeTones(context, message77, tones);
}

void EncodeTones(FT8V2_DecoderContext &context, const bool message77[77], int32_t tones[79])
{
    bool codeword[174];
    context.m_pLdpc->Encode(message77, codeword);
    for (int s = 0; s < kFt8Symbols; ++s)
        tones[s] = 0;
    for (int a = 0; a < 3; ++a) {
        for (int n = 0; n < 7; ++n)
            tones[kFt8CostasStarts[a] + n] = kFt8CostasTones[n];
    }
    for (int i = 0; i < kFt8DataSymbols; ++i) {
        // The first bit weighs most: bits 1, 1, 0 give v = 6 and tone 4.
        const int v = 4 * codeword[3 * i] + 2 * codeword[3 * i + 1] + codeword[3 * i + 2];
        // Data fills symbols 7..35 and 43..71, between the Costas arrays; i = 29 lands on 43.
        const int symbol = i < 29 ? 7 + i : 43 + (i - 29);
        tones[symbol] = kFt8GrayMap[v];
    }
}

void MakeToneReference(const int32_t tones[79], double frequency, DspComplex *out)
{
    for (int n = 0; n < kFt8SlotSamples; ++n)
        out[n] = DspComplex(0.0f, 0.0f);
    double phi = 0.0;
    for (int s = 0; s < kFt8Symbols; ++s) {
        const double dphi = (tones[s] * kFt8ToneSpacing + frequency) * kTwoPi / kFt8SlotRate;
        for (int j = 0; j < kSamplesPerSymbol; ++j) {
            const float p = float(phi);
            out[kSamplesPerSymbol * s + j] = DspComplex(std::cos(p), std::sin(p));
            // The phase carries over symbol boundaries, and wrapping it keeps the float conversion
            // precise.
            phi = std::fmod(phi + dphi, kTwoPi);
        }
    }
}

void FT8V2_DecoderContext::SubtractSignal(DspComplex *slot, const int32_t tones[79], double frequency,
                                          double timeOffset)
{
    MakeToneReference(tones, frequency, m_aSubtractReference);
    const int start = int(timeOffset * kFt8SlotRate + 0.5);
    DspComplex *z = m_aSubtractWork;
    // The 12544 zeros after the signal outlast the 1900-tap window, so the circular filtering
    // cannot wrap one end onto the other.
    std::memset(static_cast<void *>(z), 0, sizeof(m_aSubtractWork));
    for (int k = 0; k < kMessageSamples; ++k) {
        const int n = start + k;
        if (n < 0 || n >= kFt8SlotSamples)
            continue;
        z[k] = slot[n] * std::conj(m_aSubtractReference[k]);
    }
    // Low-pass the baseband product: what remains is the slowly varying
    // complex amplitude of the signal along the reference.
    m_FFT32768.Transform(z, true);
    for (int i = 0; i < kSlotFftSize; ++i)
        z[i] *= m_aSubtractFilter[i];
    // No scaling follows, since the filter already holds the factor 1/32768.
    m_FFT32768.Transform(z, false);
    for (int k = 0; k < kMessageSamples; ++k) {
        const int n = start + k;
        if (n < 0 || n >= kFt8SlotSamples)
            continue;
        // Only time samples change; Downsample keeps using the old spectrum until *newData is set.
        slot[n] -= z[k] * m_aSubtractReference[k];
    }
}

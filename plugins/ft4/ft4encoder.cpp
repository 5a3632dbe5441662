#include "plugins/ft4/ft4encoder.h"

#include "plugins/ft4/ft4codec.h"
#include "plugins/ft4/ft4context.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
}

bool FT4_EncodeMessage(FT4_DecoderContext *context, QString text, int tones[kFt4Symbols])
{
    text = text.simplified();
    unsigned char bits[77] = {};
    int i3 = 0;
    Ft4Codec::PackMessage77(context->m_pCallHash, text, &i3, 0, bits);
    context->MessageToTones(bits, tones);
    return i3 >= 0;
}

void FT4_GenerateGfskWaveform(FT4_DecoderContext *context, const int tones[kFt4Symbols], double frequency,
                              DspComplex out[kFt4WaveformSamples])
{
    double *increment = context->m_adGfskIncrements.data();
    const double *pulse = context->m_adGfskPulse.data();
    // The last symbol's pulse ends on the waveform's last sample: only the
    // waveform's span is written and read.
    static_assert(kFt4SamplesPerSymbol * (kFt4Symbols - 1) + kFt4PulseSamples == kFt4WaveformSamples, "pulse span");
    std::fill(increment, increment + kFt4WaveformSamples, 0.0);
    const double step = kTwoPi / kFt4SamplesPerSymbol;
    for (int i = 0; i < kFt4Symbols; ++i) {
        const double scale = step * tones[i];
        double *dst = increment + kFt4SamplesPerSymbol * i;
        for (int k = 0; k < kFt4PulseSamples; ++k)
            dst[k] += pulse[k] * scale;
    }
    const double carrier = kTwoPi * frequency / kFt4SampleRate;
    double phi = 0.0;
    for (int n = 0; n < kFt4WaveformSamples; ++n) {
        const float p = float(phi);
        out[n] = DspComplex(std::cos(p), std::sin(p));
        // fmod(next, 2 pi), which for 0 <= next < 4 pi is next or next - 2 pi
        // (a difference that is exact there), without the library call.
        const double next = phi + increment[n] + carrier;
        phi = next >= 0.0 && next < 2.0 * kTwoPi ? (next >= kTwoPi ? next - kTwoPi : next) : std::fmod(next, kTwoPi);
    }
    for (int i = 0; i < kFt4SamplesPerSymbol; ++i) {
        const float w = float((1.0 - std::cos(M_PI * i / kFt4SamplesPerSymbol)) / 2.0);
        out[i] *= w;
        out[kFt4WaveformSamples - 1 - i] *= w;
    }
}

#pragma once

// Synthetic FT4 slots for the decoder tests: our transmitter's waveform at
// the internal rate plus white Gaussian noise from a fixed seed, so every
// run sees the same samples.

#include "plugins/ft4/ft4context.h"
#include "plugins/ft4/ft4encoder.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ft4test {

// Noise of unit variance from a Mersenne twister (fully specified, so the
// samples are the same with every standard library) by Box-Muller.
inline std::vector<float> gaussianNoise(uint32_t seed, int count)
{
    std::mt19937 rng(seed);
    std::vector<float> out(static_cast<size_t>(count));
    const double scale = 1.0 / 4294967296.0;
    for (int i = 0; i + 1 < count; i += 2) {
        const double u1 = (double(rng()) + 1.0) * scale;
        const double u2 = double(rng()) * scale;
        const double r = std::sqrt(-2.0 * std::log(u1));
        out[size_t(i)] = float(r * std::cos(2.0 * M_PI * u2));
        out[size_t(i + 1)] = float(r * std::sin(2.0 * M_PI * u2));
    }
    return out;
}

// Amplitude of a carrier at snrDb in 2500 Hz over noise of unit variance
// across the internal band (0 .. 5333 Hz).
inline float amplitudeFor(double snrDb)
{
    const double noiseIn2500 = 2500.0 / (kFt4SampleRate / 2.0);
    return float(std::sqrt(2.0 * noiseIn2500 * std::pow(10.0, snrDb / 10.0)));
}

// Adds message at frequency (tone 0) with Costas block A starting at
// startSeconds into the slot (80000 samples at 10666.67 Hz).
inline void addSignal(FT4_DecoderContext *context, std::vector<float> &slot, const QString &message, double frequency,
                      double startSeconds, float amplitude)
{
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context, message, tones);
    std::vector<DspComplex> wave(kFt4WaveformSamples);
    FT4_GenerateGfskWaveform(context, tones, frequency, wave.data());
    const int offset = int(std::lround(startSeconds * kFt4SampleRate)) - kFt4SamplesPerSymbol;
    for (int n = 0; n < kFt4WaveformSamples; ++n) {
        const int i = offset + n;
        if (i >= 0 && i < int(slot.size()))
            slot[size_t(i)] += amplitude * wave[size_t(n)].real();
    }
}

// Noise of unit variance over the first 66400 samples (what the receiver
// hands to a worker), zero after.
inline std::vector<float> noiseSlot(uint32_t seed)
{
    std::vector<float> slot = gaussianNoise(seed, kFt4SlotSamples);
    std::fill(slot.begin() + 66400, slot.end(), 0.0f);
    return slot;
}

} // namespace ft4test

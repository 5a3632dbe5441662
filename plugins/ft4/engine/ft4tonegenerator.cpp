/*
 * Turns message text into audio samples at the host rate: the encoder yields tones, the tones a
 * complex waveform, and a resampler writes its real part into the buffer. After a change of
 * sampleRate, ResizeBuffer has to run before Render, which places samples by the rate but bounds
 * them by bufferLength.
 */
#include "plugins/ft4/engine/ft4tonegenerator.h"

#include "plugins/dsp/dspblocks.h"
#include "plugins/ft4/ft4context.h"
#include "plugins/ft4/ft4encoder.h"
#include "plugins/ft4/ft4protocol.h"

#include <algorithm>
#include <cmath>

FT4_ToneGenerator::FT4_ToneGenerator()
    : sampleRate(kFt4SampleRate), encoder(std::make_unique<FT4_DecoderContext>()), waveform(size_t(kWorkSamples))
{
    ResizeBuffer();
}

FT4_ToneGenerator::~FT4_ToneGenerator() = default;

void FT4_ToneGenerator::ResizeBuffer()
{
    const int n = std::max(1, int(std::lround(sampleRate * 7.5)));
    if (n == bufferLength && buffer.size() == size_t(n))
        return;
    bufferLength = n;
    buffer.assign(size_t(n), 0.0f);
}

bool FT4_ToneGenerator::Render(const QString &text, int startOffsetMs)
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    int tones[kFt4Symbols];
    if (!FT4_EncodeMessage(encoder.get(), text, tones))
        return false;
    FT4_GenerateGfskWaveform(encoder.get(), tones, audioFrequency, waveform.data());
    // A resampler of its own per rendering, so that every rendering of a
    // text gives the same samples.
    Resampler resampler;
    resampler.m_dRatio = sampleRate / kFt4SampleRate;
    resampler.SetRatio();
    // Output index of the first sample: 500 ms at 12000 Hz gives 6000. Samples before 0 or past
    // the end are dropped, but the index still advances.
    int out = int(std::lround(startOffsetMs * 0.001 * sampleRate));
    for (int n = 0; n < kFt4WaveformSamples; ++n) {
        resampler.PushSample(waveform[size_t(n)].real());
        while (resampler.HasOutput()) {
            const float y = resampler.PopSample();
            if (out >= 0 && out < bufferLength)
                buffer[size_t(out)] = y;
            ++out;
        }
    }
    return true;
}

// ft4_encode MESSAGE FREQ OUT.wav: writes one 7.5-s FT4 slot at 12000 Hz,
// 16-bit mono, as the transmitter renders it: the GFSK waveform of MESSAGE
// with tone 0 at FREQ Hz, resampled from 10666.67 Hz and starting 500 ms
// into the slot, at the transmitter's full level (32000).

#include "bench/encode_tool.h"
#include "plugins/dsp/dspblocks.h"
#include "plugins/ft4/ft4context.h"
#include "plugins/ft4/ft4encoder.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double hz = 0.0;
    if (!encodetool::parseArgs(argc, argv, "ft4_encode", &hz))
        return 2;
    const double rate = 12000.0;
    auto context = std::make_unique<FT4_DecoderContext>();
    int tones[kFt4Symbols];
    FT4_EncodeMessage(context.get(), QString::fromLocal8Bit(argv[1]), tones);
    std::vector<DspComplex> wave(kFt4WaveformSamples);
    FT4_GenerateGfskWaveform(context.get(), tones, hz, wave.data());

    std::vector<float> slot(size_t(std::lround(7.5 * rate)), 0.0f);
    Resampler resampler;
    resampler.m_dRatio = rate / kFt4SampleRate;
    resampler.SetRatio();
    size_t at = size_t(std::lround(500 * 0.001 * rate));
    const float level = 32000.0f / 32768.0f;
    for (const DspComplex &w : wave) {
        resampler.PushSample(w.real());
        while (resampler.HasOutput()) {
            const float y = resampler.PopSample();
            if (at < slot.size())
                slot[at++] = y * level;
        }
    }

    return encodetool::writeMonoWav(argv[3], int(rate), slot);
}

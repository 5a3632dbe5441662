#pragma once

// Renders one FT4 message into a 7.5-s buffer at the transmit rate: the
// 103-symbol GFSK waveform at 10666.67 Hz, resampled to the host rate and
// placed startOffsetMs into the slot. Owned and called by the transceiver
// in the GUI thread; the audio thread never reads this buffer (the
// transceiver swaps a finished rendering into the shared transmit buffer).

#include "plugins/dsp/complexfft.h"

#include <QString>

#include <memory>
#include <vector>

class FT4_DecoderContext;

class FT4_ToneGenerator
{
public:
    static constexpr int kWorkSamples = 131072;

    FT4_ToneGenerator();
    ~FT4_ToneGenerator();
    FT4_ToneGenerator(const FT4_ToneGenerator &) = delete;
    FT4_ToneGenerator &operator=(const FT4_ToneGenerator &) = delete;

    // A buffer of round(sampleRate x 7.5) samples; reallocated on change.
    void ResizeBuffer();
    // Zeroes the buffer and renders text into it; false (buffer zeroed)
    // when the codec cannot pack the text.
    bool Render(const QString &text, int startOffsetMs);

    double sampleRate;
    double audioFrequency = 1000.0;
    std::unique_ptr<FT4_DecoderContext> encoder;
    std::vector<DspComplex> waveform;
    std::vector<float> buffer;
    int bufferLength = 0;
};

#pragma once

// Renders one FT8 message into a 15-s buffer at the transmit rate: 79
// phase-continuous 8-FSK symbols of sample rate / 6.25 samples each, tone t
// at audio frequency + 6.25 t Hz, no shaping. Owned and called by the
// transceiver in the GUI thread; the audio thread never reads this buffer
// (the transceiver swaps a finished rendering into its own).

#include <QString>

#include <memory>
#include <vector>

class FT8V2_DecoderContext;

class FT8V2_ToneGenerator
{
public:
    FT8V2_ToneGenerator();
    ~FT8V2_ToneGenerator();
    FT8V2_ToneGenerator(const FT8V2_ToneGenerator &) = delete;
    FT8V2_ToneGenerator &operator=(const FT8V2_ToneGenerator &) = delete;

    // A capacity of sample rate x 15 samples; reallocated (zeroed) on change.
    void Resize();
    // Zeroes the buffer, then AddTones with amplitude 1 and phase 0.
    void Render(const QString &text, int startMs);
    void AddTones(const QString &text, int startMs, float amplitude, double phase);

    double m_dSampleRate = 12000.0;
    double m_dAudioFrequency = 1000.0;
    std::unique_ptr<FT8V2_DecoderContext> m_pEncoder;
    std::vector<float> m_afBuffer;
    int m_nCapacity = 180000;
    int m_nLength = 180000;
    // The tones of the last rendering.
    int m_anTones[79] = {};
};

/*
 * Turns an FT8 message into 79 tone numbers and adds their sine wave to the float buffer, which
 * Resize must first fit to the sample rate because AddTones writes up to m_nCapacity.
 */
#include "plugins/ft8/engine/ft8tonegenerator.h"

#include "plugins/ft8/core/ft8context.h"
#include "plugins/ft8/core/ft8encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

FT8V2_ToneGenerator::FT8V2_ToneGenerator() : m_pEncoder(std::make_unique<FT8V2_DecoderContext>())
{
    m_afBuffer.assign(size_t(m_nCapacity), 0.0f);
}

FT8V2_ToneGenerator::~FT8V2_ToneGenerator() = default;

void FT8V2_ToneGenerator::Resize()
{
    const int n = std::max(1, int(m_dSampleRate * 15.0));
    if (n == m_nCapacity)
        return;
    m_nCapacity = m_nLength = n;
    m_afBuffer.assign(size_t(n), 0.0f);
}

void FT8V2_ToneGenerator::Render(const QString &text, int startMs)
{
    std::fill(m_afBuffer.begin(), m_afBuffer.end(), 0.0f);
    AddTones(text, startMs, 1.0f, 0.0);
}

void FT8V2_ToneGenerator::AddTones(const QString &text, int startMs, float amplitude, double phase)
{
    int32_t tones[79];
    EncodeMessage(*m_pEncoder, text, tones);
    std::copy(tones, tones + 79, m_anTones);
    // At 12000 Hz a symbol takes 1920 samples, so 79 take 151680, or 12.64 s; from a start at 500
    // ms the length becomes 157680.
    const double samplesPerSymbol = m_dSampleRate / 6.25;
    int i = std::max(0, int(startMs * 0.001 * m_dSampleRate));
    constexpr double kTwoPi = 2.0 * M_PI;
    for (int s = 0; s < 79; ++s) {
        const double step = (tones[s] * 6.25 + m_dAudioFrequency) * kTwoPi / m_dSampleRate;
        for (int l = 0; l < samplesPerSymbol && i < m_nCapacity; ++l) {
            // Samples are added, not stored, so calls without Render between them mix several
            // messages.
            m_afBuffer[size_t(i)] += float(amplitude * std::sin(phase));
            ++i;
            phase += step;
            if (phase > kTwoPi)
                phase -= kTwoPi;
        }
    }
    m_nLength = i;
}

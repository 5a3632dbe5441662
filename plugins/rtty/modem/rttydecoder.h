#pragma once

#include "plugins/dsp/dspblocks.h"

#include <cstdint>
#include <vector>

// Bit and character slicer of the RTTY receiver. It keeps ten characters'
// worth of the conditioned slicer input (mark positive; window element 0
// newest), frames a character when the start edge of the following one
// arrives, adapts the character length to the measured edge distance,
// samples the bits and rates the character's quality.
//
// The character copy and the sampling-point trace feed the eye scope; they
// are sized from the delay length at Update (at least 2048 floats), so no
// baud rate, shift or character length the settings allow can overrun them.
//
// Threading: driven by the receiver on the audio input thread; no lock.
class RTTY_Decoder : public DoubleBufferVariativeDelay
{
public:
    static constexpr int kMaxBits = 32;
    static constexpr int kMinScopeLength = 2048;

    RTTY_Decoder();

    void Update() override;
    void ClearBuffer() override;
    void Reset() override;

    // True when a character was framed at this sample; its soft and hard
    // bits are then in m_afSoftBits / m_anHardBits and its rating in
    // m_fQuality. tonesPresent false says the signal has vanished at this
    // sample (a carrier's end, a gap in the audio). The fall of the slicer
    // input there then frames only the character that began at the start
    // edge of the last frame: the carrier ended right after its stop bit.
    // Idle mark before the end would otherwise have the character framed
    // from an edge inside the last one.
    bool Process(float x, bool tonesPresent = true);

    double m_dBaudRate = 45.45;
    int32_t m_nSamplesPerBit = 2;
    int32_t m_nHalfBit = 1;
    int32_t m_nBitsPerCharacter = 5;
    int32_t m_nHistoryCharacters = 10;
    float m_fHoldOffFactor = 1.0f;
    int32_t m_anHardBits[kMaxBits];
    float m_afSoftBits[kMaxBits];
    int32_t m_anBitPositions[kMaxBits];
    float m_fStopBits = 1.5f;
    int32_t m_nHoldOff = 0;
    float m_fAdaptedLength = 0.0f;
    float m_fQuality = 0.0f;
    int32_t m_nBitOffset = 0;
    std::vector<float> m_afCharacterCopy; // first m_nCharacterCopyLength valid
    int32_t m_nCharacterCopyLength = 0;
    std::vector<float> m_afTrace;
    std::vector<float> m_afPhaseSums;
    int32_t m_nLastStartEdge = 0;
    float m_fSlowMean = 0.0f;
    float m_fLowerEnvelope = 0.0f;
    float m_fUpperEnvelope = 0.0f;
    float m_fMidLevel = 0.0f;
    float m_fPrev = 0.0f;
    float m_fPrevPrev = 0.0f;
    // Where the start edge of the last frame lies now: m_nSinceFrame
    // samples older than it was (at m_fFrameEdge) when the frame was made.
    int32_t m_nSinceFrame = 0;
    float m_fFrameEdge = 0.0f;

private:
    float sample(int i) const;
    bool findStartEdge(bool tonesPresent);
    void timeBits();
    void decideBits();
};

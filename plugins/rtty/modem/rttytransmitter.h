#pragma once

#include "plugins/rtty/modem/rttycodec.h"
#include "plugins/rtty/modem/rttydsp.h"

#include <cstdint>
#include <vector>

// Turns characters into continuous-phase two-tone (AFSK) audio: start bit
// (space), data bits least significant first, an optional parity bit and
// the stop part (mark). Mark is the upper tone unless reversed.
//
// The envelope windows and the sample buffer are sized at Update from the
// bit and stop lengths the settings give, so no combination of rate, baud
// rate, stop bits and code type can overrun them.
//
// Threading: driven by the modem on the audio output thread; no lock.
class RTTY_Transmitter : public DigitalSignalProcessor
{
public:
    RTTY_Transmitter();

    void Update() override;
    void ClearBuffer() override; // bit buffer and sample buffer
    void Reset() override; // codec reset, oscillator phase 0

    // Fills m_aSamples with ch (preceded by a shift code where needed);
    // returns the number of samples.
    int EncodeCharacter(char ch);

    // Fills m_aSamples with two characters' time of mark, sent before the
    // first character of a transmission so that its start bit follows a mark
    // (a start bit straight out of silence or noise has no mark-to-space
    // edge, and a receiver may frame it a bit early); returns the number of
    // samples.
    int EncodeLeadIn();

    // Most samples one EncodeCharacter call can produce with the current
    // lengths (two characters).
    int maxSamplesPerCall() const;

    double m_dCarrier = 1000.0;
    double m_dShift = 170.0;
    double m_dBaudRate = 45.45;
    int32_t m_nShaping = 0;
    float m_fAmplitude = 1.0f;
    bool m_bReverse = false;
    double m_dStopBits = 1.5;
    int32_t m_nCodeType = 0;
    int32_t m_nParity = 0;
    bool m_bUnshiftOnSpace = true;
    int32_t m_nBitsPerCharacter = 5;
    int32_t m_nStartLength = 0;
    int32_t m_nDataLength = 0;
    int32_t m_nStopLength = 0;
    ComplexOscillator m_Oscillator;
    RTTY_BaudotCodec m_Codec;
    double m_dEffectiveRate = 0.0;
    int32_t m_anBits[32];
    std::vector<DspComplex> m_aSamples;
    int32_t m_nSampleCount = 0;
    std::vector<float> m_afStartWindow;
    std::vector<float> m_afStopWindow;
    std::vector<float> m_afDataWindow;

private:
    void appendTone(double frequency, int length, const std::vector<float> &window);
    void appendCharacter();
};

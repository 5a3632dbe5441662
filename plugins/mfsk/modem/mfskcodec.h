#pragma once

#include <cstdint>

// The MFSK16 code tables and the two halves of its K=7, rate-1/2
// convolutional code, shared by the transmitter and the receiver.

// Varicode: entry c (0..255) is the pattern of character c, sent from its
// highest 1 bit down to bit 0 and masked with 0xFFF; entry 256 (0x1000) is
// the idle filler, thirteen 0 bits. Every character pattern starts with 1
// and ends in 00, and (value >> 2) < 1024 for all of them.
constexpr int kMfskIdleEntry = 256;
extern const uint16_t g_auMfskVaricode[257];

// Number of bits sent for a pattern: the position of its highest set bit
// plus one (0 for 0).
int mfskPatternBits(uint16_t pattern);

// Tone index (0 lowest) of symbol value s: the number whose Gray code is s.
// With inversion the tone is 15 minus that.
int mfskGrayTone(int symbol, bool inverted = false);

// The two coded bits (high, low) of a 7-bit encoder state: parities of
// state AND 0x6D and state AND 0x4F.
int mfskConvOutput(int state);

// Shifts bit into the 7-bit state and returns the 2-bit output.
int MfskConvEncode(int &state, int bit);

// One sliding correlator over 32 decimated values (one symbol at 500 Hz)
// at a fixed tone offset. Sums wrap in 32 bits.
class MfskToneFilter
{
public:
    void setFrequency(double f, double rate);
    void push(int i, int q);
    uint32_t energy() const;
    uint16_t step() const { return m_uStep; }

private:
    int32_t m_aiRingA[32] = {};
    int32_t m_aiRingB[32] = {};
    uint32_t m_uA = 0;
    uint32_t m_uB = 0;
    int m_iPos = 0;
    double m_dRate = 500.0;
    uint16_t m_uPhase = 0;
    uint16_t m_uStep = 0;
};

// 64-state soft-decision Viterbi decoder of the code above; soft values are
// 0..65536, above 0x8000 favouring 1.
struct MfskViterbiStates
{
    uint32_t auMetric[64];
    uint32_t auPath[64];
};

void MfskViterbiReset(MfskViterbiStates &states);
// One step for the soft values a (high coded bit) and b (low coded bit):
// 2 x the step's smallest metric (at most 65535) + the decided bit, which
// lags 31 steps behind.
int MfskViterbiStep(MfskViterbiStates &states, int a, int b);

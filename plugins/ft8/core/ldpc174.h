#pragma once

// CRC-14 and the LDPC(174,91) code of the published FT8 protocol: encoder,
// belief-propagation decoder (sum-product with a piecewise-linear atanh) and
// ordered-statistics decoder (OSD) for the codewords belief propagation
// cannot correct.
//
// Codeword bit order: 0..76 message, 77..90 CRC (most significant first),
// 91..173 parity. One bit per bool. LLR convention: positive favours 1.
//
// Threading: one decoder per decoder context, used by one thread at a time;
// the OSD's pair table and lazily built generator make concurrent calls unsafe.

#include <cstdint>

// CRC-14 (polynomial 0x2757, initial 0, no reflection or final xor) of len
// bytes, in the augmented form: the message bytes must be followed by the
// zero bytes that make room for the check.
int Crc14(const unsigned char *data, unsigned len);

// True when bits 77..90 equal the CRC of bits 0..76 (bits beyond 90 ignored).
bool CheckCrc14(const bool *bits);

// Returns the CRC computed over bits 0..76 and sets *mismatch to 1 when it
// differs from bits 77..90, else to 0.
int CheckCrc14Flag(const bool *bits, int *mismatch);

// CRC of the 77 message bits as the encoder appends it.
int MessageCrc14(const bool *message77);

// atanh approximated by four straight segments, clamped at +-7.
float PiecewiseAtanh(float x);

class Ldpc174Decoder
{
public:
    static constexpr int kN = 174;
    static constexpr int kK = 91;
    static constexpr int kM = 83;
    static constexpr int kMaxIteration = 35;

    Ldpc174Decoder();
    ~Ldpc174Decoder();
    Ldpc174Decoder(const Ldpc174Decoder &) = delete;
    Ldpc174Decoder &operator=(const Ldpc174Decoder &) = delete;

    void Encode(const bool *message77, bool *codeword174) const;

    // True = a codeword that satisfies every check and the CRC; then
    // *hardErrors counts the LLRs whose sign disagrees with it. False leaves
    // *hardErrors at -1. *iteration is the last iteration index run.
    bool DecodeBeliefPropagation(const float *llr174, const bool *apmask174, bool *message77, bool *codeword174,
                                 int *hardErrors, int *iteration);

    // Always returns its best codeword; *hardErrors is negative when its CRC
    // fails (never 0 then). depth 0 gives the order-0 codeword; any other
    // depth runs the single/pair search and the pair-table search.
    void DecodeOrderedStatistics(const float *llr174, const bool *apmask174, int depth, bool *message77,
                                 bool *codeword174, int *hardErrors, float *distance);

    // Number of checks with odd parity over the hard decisions.
    int CountParityErrors(const bool *hard) const;

    void BuildGenerator();

    const char *m_apszGeneratorRows[kM];
    int16_t m_anCheckBits[kM][7];
    int16_t m_anCheckWeight[kM];
    int16_t m_anBitChecks[kN][3];
    int m_nMaxIteration = kMaxIteration;
    unsigned char m_aGeneratorBits[kK][kM];

    // OSD generator columns, bit-packed: column l holds rows 0..173
    // (identity on top, generator rows below).
    bool m_bOsdToBuild = true;
    uint64_t m_aOsdColumns[kK][3];
    // The same by codeword row: bit l of row n set when column l holds row n.
    uint64_t m_aOsdRows[kN][2];

    // Pair table: 14-bit pattern -> chain of stored position pairs.
    static constexpr int kPairPatterns = 16384;
    static constexpr int kMaxPairs = kK * (kK - 1) / 2;
    int32_t m_anPairHead[kPairPatterns];
    int32_t m_anPairTail[kPairPatterns];
    int32_t m_anPairNext[kMaxPairs];
    int16_t m_anPairFirst[kMaxPairs];
    int16_t m_anPairSecond[kMaxPairs];
    int32_t m_nPairCount = 0;

private:
    // Position of check j in bit n's list of three.
    int8_t m_anCheckSlot[kM][7];
};

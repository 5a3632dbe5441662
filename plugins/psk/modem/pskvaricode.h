#pragma once

// Varicode of the PSK modes: a table of 256 words (rows 0..127 the
// published PSK31 code for ASCII, rows 128..255 further words of the same
// form for the upper byte values), the bit list of one character for the
// transmitter and the bit-by-bit decoder of the receiver.

#include <cstdint>

class PSK_VaricodeCodec
{
public:
    static constexpr int kRows = 256;
    static constexpr int kMaxBits = 64;

    // Word of each row left-aligned at bit 15 (first bit at bit 15), the
    // bits below the word zero. Every word starts and ends with 1 and has no
    // two 0 bits in a row.
    static const uint32_t *table();

    // Fills the bit list with 0, the word of c, 0; returns its length.
    int encodeChar(uint8_t c);
    // Takes one received bit; true when it completed a character, which is
    // then in m_nLastChar.
    bool decodeBit(int bit);

    int m_aBits[kMaxBits] = {};
    int m_nBits = 0;
    uint32_t m_nShift = 0;
    uint8_t m_nLastChar = 0;
};

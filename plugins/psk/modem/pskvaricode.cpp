/*
 * Converts characters to varicode bits and back. Both directions share one table of left-aligned
 * words, built on first use: the lower half comes from the strings below, the upper half is
 * searched out among the unused words of the same form. encodeChar writes a framed bit list into
 * the object, while decodeBit gathers received bits in a shift register until two zeros end a
 * word, then looks that word up. The two directions use separate members, so one object can serve
 * both.
 */
#include "plugins/psk/modem/pskvaricode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// ASCII 0..127, first bit first, as published with the PSK31 mode.
const char *const kAsciiWords[128] = {
    "1010101011", "1011011011", "1011101101", "1101110111", "1011101011", "1101011111", "1011101111", "1011111101",
    "1011111111", "11101111",   "11101",      "1101101111", "1011011101", "11111",      "1101110101", "1110101011",
    "1011110111", "1011110101", "1110101101", "1110101111", "1101011011", "1101101011", "1101101101", "1101010111",
    "1101111011", "1101111101", "1110110111", "1101010101", "1101011101", "1110111011", "1011111011", "1101111111",
    "1",          "111111111",  "101011111",  "111110101",  "111011011",  "1011010101", "1010111011", "101111111",
    "11111011",   "11110111",   "101101111",  "111011111",  "1110101",    "110101",     "1010111",    "110101111",
    "10110111",   "10111101",   "11101101",   "11111111",   "101110111",  "101011011",  "101101011",  "110101101",
    "110101011",  "110110111",  "11110101",   "110111101",  "111101101",  "1010101",    "111010111",  "1010101111",
    "1010111101", "1111101",    "11101011",   "10101101",   "10110101",   "1110111",    "11011011",   "11111101",
    "101010101",  "1111111",    "111111101",  "101111101",  "11010111",   "10111011",   "11011101",   "10101011",
    "11010101",   "111011101",  "10101111",   "1101111",    "1101101",    "101010111",  "110110101",  "101011101",
    "101110101",  "101111011",  "1010101101", "111110111",  "111101111",  "111111011",  "1010111111", "101101101",
    "1011011111", "1011",       "1011111",    "101111",     "101101",     "11",         "111101",     "1011011",
    "101011",     "1101",       "111101011",  "10111111",   "11011",      "111011",     "1111",       "111",
    "111111",     "110111111",  "10101",      "10111",      "101",        "110111",     "1111011",    "1101011",
    "11011111",   "1011101",    "111010101",  "1010110111", "110111011",  "1010110101", "1011010111", "1110110101",
};

// A word's bits as the table holds them: first bit at bit 15.
uint32_t alignWord(uint32_t value, int length)
{
    // Length must lie in 1 to 16. The two-bit word 11 becomes 0xC000; since every word ends in 1,
    // words of different length never align to the same value.
    return value << (16 - length);
}

bool validWord(uint32_t value, int length)
{
    if ((value & 1u) == 0 || (value >> (length - 1)) != 1u)
        return false;
    // Tests each neighbouring pair of bits: 1001 fails at i = 1. Two zeros inside a word would
    // read as the gap between characters.
    for (int i = 0; i + 1 < length; ++i)
        if (((value >> i) & 3u) == 0)
            return false;
    return true;
}

std::array<uint32_t, PSK_VaricodeCodec::kRows> buildTable()
{
    std::array<uint32_t, PSK_VaricodeCodec::kRows> t {};
    for (int row = 0; row < 128; ++row) {
        uint32_t v = 0;
        int n = 0;
        for (const char *p = kAsciiWords[row]; *p; ++p, ++n)
            v = (v << 1) | uint32_t(*p == '1');
        t[size_t(row)] = alignWord(v, n);
    }
    // The upper rows take the shortest valid words the ASCII rows leave
    // free, by length and then by value.
    int row = 128;
    // There are 232 words of this form up to 11 bits and 376 up to 12, so the table fills during
    // length 12. Another search order would give the upper byte values other codes, and both ends
    // of a link must agree on them.
    for (int length = 1; length <= 16 && row < PSK_VaricodeCodec::kRows; ++length) {
        for (uint32_t v = 1u << (length - 1); v < (1u << length) && row < PSK_VaricodeCodec::kRows; ++v) {
            if (!validWord(v, length))
                continue;
            const uint32_t aligned = alignWord(v, length);
            // Searching the ASCII rows is enough, because the loops never produce the same word
            // twice.
            if (std::find(t.begin(), t.begin() + 128, aligned) != t.begin() + 128)
                continue;
            t[size_t(row++)] = aligned;
        }
    }
    return t;
}

} // namespace

const uint32_t *PSK_VaricodeCodec::table()
{
    static const std::array<uint32_t, kRows> t = buildTable();
    return t.data();
}

int PSK_VaricodeCodec::encodeChar(uint8_t c)
{
    m_nBits = 0;
    m_aBits[m_nBits++] = 0;
    uint32_t word = table()[c] & 0xFFFFu;
    // The mask covers this bit and those below it, so the loop stops after the word's last 1. For
    // 'e' (0xC000) the finished list is 0, 1, 1, 0.
    for (int bit = 15; bit >= 0 && (word & ((2u << bit) - 1u)) != 0; --bit)
        m_aBits[m_nBits++] = int((word >> bit) & 1u);
    m_aBits[m_nBits++] = 0;
    return m_nBits;
}

bool PSK_VaricodeCodec::decodeBit(int bit)
{
    m_nShift = (m_nShift << 1) | uint32_t(bit & 1);
    m_nLastChar = 0;
    // A 1 followed by two zeros ends a word. Idle zeros leave the register at 0 and never match.
    if ((m_nShift & 7u) != 4u)
        return false;
    uint32_t word = m_nShift;
    // Cleared before the lookup, so an unknown word is dropped and the next one starts afresh.
    m_nShift = 0;
    // Bit 2 is known to be set here, so at most 13 shifts are needed. The two closing zeros vanish
    // into the empty low bits: 1100 becomes 0xC000.
    while ((word & 0x8000u) == 0)
        word <<= 1;
    const uint32_t *t = table();
    for (int row = 0; row < kRows; ++row) {
        if (t[row] == word) {
            m_nLastChar = uint8_t(row);
            return true;
        }
    }
    return false;
}

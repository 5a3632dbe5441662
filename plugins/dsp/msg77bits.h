#pragma once

// Field access on a 77-bit payload held one bit per byte, bit 0 first,
// every field most significant bit first.

#include <cstdint>

inline void PutBits77(unsigned char *bits, int pos, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bits[pos + i] = (value >> (width - 1 - i)) & 1u;
}

inline uint64_t GetBits77(const unsigned char *bits, int pos, int width)
{
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 1) | (bits[pos + i] & 1u);
    return v;
}

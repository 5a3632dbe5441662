#pragma once

#include <cstdint>

// ITA2 (5-bit Baudot) character codec with the letters/figures shift state.
//
// A code is the 5-bit number whose least significant bit is the first data
// bit on the air. Code 27 is FIGS, code 31 LTRS; a space is always code 4.
// The 7- and 8-bit ASCII codes need no table and are handled by the
// receiver and transmitter bit by bit.
//
// Threading: one object per owner (receiver or transmitter), used from the
// owner's thread only.
class RTTY_BaudotCodec
{
public:
    enum ShiftState { Letters = 0, Figures = 1, Undetermined = 31 };
    static constexpr int kFigsCode = 27;
    static constexpr int kLtrsCode = 31;
    static constexpr int kSpaceCode = 4;

    RTTY_BaudotCodec();

    // Returns the character carried by the bits, 0 when there is nothing to
    // print (shift codes, undetermined state, the second half of a CR/LF or
    // LF/CR pair). A bit is 1 when its value is above 0.
    char decode(const float *bits, int count, bool lsbFirst);

    // Writes count bits (1 = mark). Returns true when they carry ch itself,
    // false when they carry a shift code: call again with the same ch then.
    bool encode(char ch, int *bits, int count, bool lsbFirst);

    // Shift state undetermined, last character 0.
    void reset();

    char m_acLetters[32];
    char m_acFigures[32];
    bool m_bUnshiftOnSpace = true;
    int32_t m_nShiftState = Letters;
    int32_t m_nBitCount = 5;
    char m_cLast = 0;
};

#pragma once

#include "plugins/fsk/mtfskmodem.h"

// The 6-bit character code of the Contestia mode as a character mapper of
// the multi-tone modem (32-symbol code words, codes 0..63). Capitals,
// digits and the punctuation '!'..'Z' are codes 1..58, lower case is sent
// as capitals, space is 59 and carriage return 60; every other byte, those
// of 128 and above included, goes out as '?' (31). 61..63 are never sent;
// received they give the byte 3, '^' and '_'.
class CContestiaMapper : public CMtFskCharMapper
{
public:
    static constexpr int kQuestionMark = 31;

    int txCode(CMtFskModem &modem, bool bIdle, int &iLogChar) override;
    int rxChar(int iCode) override;

    // The code of one text byte, taken as a signed byte.
    static int codeOf(int iByte);
    // The character of a received code 0..63.
    static int charOf(int iCode);
};

#pragma once

#include "plugins/fsk/mtfskmodem.h"

#include <string>

// The 5-bit teleprinter alphabet of the RTTYM mode as a character mapper of
// the multi-tone modem: codes 0..31 are ITA2 codes read with the first-sent
// bit as the most significant one. Code 0 switches to letters, 27 to
// figures, 31 is idle (NUL); both tables hold a grave accent at 0 and 27.
//
// The transmitter and the receiver each keep a letters/figures shift (both
// letters at construction); no reset changes them, so a transmission that
// ends in figures leaves the next one starting in figures. A character
// found only in the other table is sent as the shift code followed by its
// own code, which waits in the pending queue and goes out before anything
// new is fetched.
//
// Threading: txCode runs in the transmit thread, rxChar in the receive
// thread; each touches only its own half.
class CIta2Mapper : public CMtFskCharMapper
{
public:
    static constexpr int kLetters = 0;
    static constexpr int kFigures = 1;
    static constexpr int kFiguresShift = 27;
    static constexpr int kLettersShift = 0;
    static constexpr int kIdle = 31;

    // The table of one shift (kLetters or kFigures), 32 entries.
    static const char *table(int iShift);

    int txCode(CMtFskModem &modem, bool bIdle, int &iLogChar) override;
    int rxChar(int iCode) override;

    // Code of one character in the current transmit shift, queueing the
    // character's code behind a shift code where needed; -1 when the
    // character is in neither table.
    int encodeChar(int iChar);
    // The character as fetched, or '?' when neither table holds it.
    static int sendable(int iChar);

    int txShift() const { return m_iTxShift; }
    int rxShift() const { return m_iRxShift; }
    const std::string &pending() const { return m_pending; }

private:
    static int find(int iShift, int iChar);

    int m_iTxShift = kLetters;
    int m_iRxShift = kLetters;
    std::string m_pending; // codes 0..31 waiting to be sent
};

/*
 * Converts between text bytes and 6-bit codes, drawing each byte to send from the modem unless
 * it's idle.
 */
#include "plugins/fsk/contestiamapper.h"

int CContestiaMapper::codeOf(int iByte)
{
    // Bytes from 128 up turn negative, miss every range below and end as '?'.
    const int c = static_cast<signed char>(iByte);
    if (c == 0)
        return 0;
    if (c == '\r')
        return 60;
    if (c == ' ')
        return 59;
    if (c >= '!' && c <= 'Z')
        return c - 32;
    // 'a' is 97 - 64 = 33, the same code as 'A', 65 - 32.
    if (c >= 'a' && c <= 'z')
        return c - 64;
    return kQuestionMark;
}

int CContestiaMapper::charOf(int iCode)
{
    switch (iCode) {
    case 0:
        return 0;
    case 59:
        return ' ';
    case 60:
        return '\r';
    case 61:
        return 3;
    default:
        return iCode + 32;
    }
}

int CContestiaMapper::txCode(CMtFskModem &modem, bool bIdle, int &iLogChar)
{
    if (bIdle) {
        iLogChar = 0;
        return 0;
    }
    iLogChar = modem.fetchTxChar();
    return codeOf(iLogChar);
}

int CContestiaMapper::rxChar(int iCode)
{
    return charOf(iCode);
}

#include "plugins/fsk/ita2mapper.h"

#include <cctype>

namespace {

// Indexed by code; '`' marks the two shift codes, '\0' the idle code.
const char kIta2Letters[32] = "`T\rO HNM\nLRGIPCVEZDBSYFXAWJ`UQK";
const char kIta2Figures[32] = "`5\r9 #,.\n)4&80:=3+$?'6!/-2'`71(";

} // namespace

const char *CIta2Mapper::table(int iShift)
{
    return iShift == kFigures ? kIta2Figures : kIta2Letters;
}

int CIta2Mapper::find(int iShift, int iChar)
{
    const char *t = table(iShift);
    // Code 31 holds NUL, which the C string ends with; the search runs over
    // all 32 entries from code 0 upward.
    for (int k = 0; k < 32; ++k) {
        if (int(static_cast<unsigned char>(t[k])) == iChar)
            return k;
    }
    return -1;
}

int CIta2Mapper::sendable(int iChar)
{
    const int c = std::toupper(iChar & 0xFF);
    if (find(kLetters, c) >= 0 || find(kFigures, c) >= 0)
        return iChar & 0xFF;
    return '?';
}

int CIta2Mapper::encodeChar(int iChar)
{
    const int c = std::toupper(iChar & 0xFF);
    const int own = find(m_iTxShift, c);
    if (own >= 0)
        return own;
    const int other = find(1 - m_iTxShift, c);
    if (other < 0)
        return -1;
    m_pending.push_back(char(other));
    m_iTxShift = 1 - m_iTxShift;
    return m_iTxShift == kFigures ? kFiguresShift : kLettersShift;
}

int CIta2Mapper::txCode(CMtFskModem &modem, bool bIdle, int &iLogChar)
{
    iLogChar = 0;
    if (!m_pending.empty()) {
        const int code = m_pending.front();
        m_pending.erase(m_pending.begin());
        return code;
    }
    if (bIdle)
        return encodeChar(0);
    // At the end of the text the modem yields 0, sent as the idle code.
    const int ch = sendable(modem.fetchTxChar());
    iLogChar = ch;
    return encodeChar(ch);
}

int CIta2Mapper::rxChar(int iCode)
{
    if (iCode == kLettersShift) {
        m_iRxShift = kLetters;
        return 0;
    }
    if (iCode == kFiguresShift) {
        m_iRxShift = kFigures;
        return 0;
    }
    if (iCode < 0 || iCode > 31)
        return 0;
    return static_cast<unsigned char>(table(m_iRxShift)[iCode]);
}

/*
 * Characters and 5-bit codes are translated through two tables, with a shift state choosing
 * between them. Decoding follows the shift codes it receives, while encoding inserts them and asks
 * the caller to repeat the character. Both directions use the same shift state and last character,
 * so one object should serve a single direction of one stream.
 */
#include "plugins/rtty/modem/rttycodec.h"

#include <cstring>

namespace {

// ITA2 tables in code order. The FIGS (27) and LTRS (31) entries hold a
// space and are never matched: a space is always sent as code 4.
const char kLetters[32] = {0,   'E', '\n', 'A', ' ', 'S', 'I', 'U', '\r', 'D', 'R', 'J', 'N', 'F', 'C', 'K',
                           'T', 'Z', 'L',  'W', 'H', 'Y', 'P', 'Q', 'O',  'B', 'G', ' ', 'M', 'X', 'V', ' '};
const char kFigures[32] = {0,   '3', '\n', '-', ' ', '\'', '8', '7', '\r', '$', '4', '\'', ',', '!', ':', '(',
                           '5', '"', ')',  '2', '#', '6',  '0', '1', '9',  '?', '&', ' ',  '.', '/', ';', ' '};

} // namespace

RTTY_BaudotCodec::RTTY_BaudotCodec()
{
    std::memcpy(m_acLetters, kLetters, sizeof m_acLetters);
    std::memcpy(m_acFigures, kFigures, sizeof m_acFigures);
}

void RTTY_BaudotCodec::reset()
{
    // Until a shift code arrives, decode yields 0 for every code. In encode, this state matches
    // neither table, so the first character found in a table is preceded by a shift.
    m_nShiftState = Undetermined;
    m_cLast = 0;
}

char RTTY_BaudotCodec::decode(const float *bits, int count, bool lsbFirst)
{
    int code = 0;
    // The bound of 31 keeps the shifts out of the sign bit. Bits 1,0,0,0,0 give code 1 ('E') when
    // the first is least significant, otherwise 16 ('T').
    for (int i = 0; i < count && i < 31; ++i) {
        const int bit = bits[i] > 0.0f ? 1 : 0;
        if (lsbFirst)
            code |= bit << i;
        else
            code = (code << 1) | bit;
    }

    char ch = 0;
    if (code == kFigsCode) {
        m_nShiftState = Figures;
    } else if (code == kLtrsCode) {
        m_nShiftState = Letters;
    } else if (code >= 0 && code < 32) {
        if (m_nShiftState == Letters)
            ch = m_acLetters[code];
        else if (m_nShiftState == Figures)
            ch = m_acFigures[code];
        if (m_bUnshiftOnSpace && ch == ' ')
            m_nShiftState = Letters;
    }

    // Swallow the second character of a CR/LF or LF/CR pair; a shift code
    // in between (ch 0) breaks the pair.
    if ((m_cLast == '\r' && ch == '\n') || (m_cLast == '\n' && ch == '\r')) {
        // Clearing the memory limits the swallowing to one pair: CR LF CR returns CR, 0, CR.
        m_cLast = 0;
        return 0;
    }
    m_cLast = ch;
    return ch;
}

bool RTTY_BaudotCodec::encode(char ch, int *bits, int count, bool lsbFirst)
{
    if (ch == 0) {
        for (int i = 0; i < count; ++i)
            bits[i] = 1;
        return true;
    }
    if (ch >= 'a' && ch <= 'z')
        ch = char(ch - 'a' + 'A');

    int code = kSpaceCode;
    bool done = true;
    if (ch == ' ') {
        // The shift goes out once per run of spaces: the first call records the space in m_cLast,
        // so the repeated call sends code 4.
        if (m_bUnshiftOnSpace && m_cLast != ' ') {
            m_nShiftState = Letters;
            code = kLtrsCode;
            done = false;
        }
    } else {
        // Letters are tested first, so CR and LF, present in both tables, count as letters and
        // cause an LTRS when sent in figures state. A character in neither table goes out as the
        // space code.
        int found = -1;
        int state = Letters;
        for (int c = 0; c < 32 && found < 0; ++c) {
            if (c == kFigsCode || c == kLtrsCode)
                continue;
            if (m_acLetters[c] == ch) {
                found = c;
                state = Letters;
            } else if (m_acFigures[c] == ch) {
                found = c;
                state = Figures;
            }
        }
        if (found >= 0) {
            // In letters state, '5' first returns false with code 27; the repeated call finds the
            // state matching and returns true with code 16.
            if (state != m_nShiftState) {
                m_nShiftState = state;
                code = state == Figures ? kFigsCode : kLtrsCode;
                done = false;
            } else {
                code = found;
            }
        }
    }
    m_cLast = ch;

    for (int i = 0; i < count; ++i) {
        if (lsbFirst)
            bits[i] = i < 31 ? (code >> i) & 1 : 0;
        else
            bits[i] = (count - 1 - i) < 31 ? (code >> (count - 1 - i)) & 1 : 0;
    }
    return done;
}

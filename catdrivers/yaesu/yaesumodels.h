#pragma once

// The Yaesu library's tables, written down once as data: the model table
// (name, id, picture), one profile per model id naming the variant of every
// command and the reply record's layout, the mode names each model reports
// and the maps between CAT mode codes and the radio's mode bytes and
// characters.

#include "catdrivers/framework/catmodels.h"

#include <QtGlobal>

const CCatModelTable &yaesuModels();

namespace YaesuCat {

// The frequency frame: none that keeps the guard time, none that restarts
// it (port-line PTT only), little-endian BCD with opcode 0A or 8A,
// big-endian BCD with 01, or text with 8 or 9 digits.
enum EFreqSet { FreqNone, FreqNoneGuard, FreqF1, FreqF2, FreqF3, FreqT8, FreqT9 };
// The mode frame: 00 00 00 m 0C, m 00 00 00 07, or the two frames of M3.
enum EModeSet { ModeNone, ModeM1, ModeM2, ModeM3, ModeText };
enum EPtt { PttP1, PttP2, PttP3, PttText };
enum EPoll { PollNone, PollQ1, PollQ2, PollQ3, PollText };

// How a number is read from a status record.
enum EFqCoding {
    FqNone,
    FqBytes24, // three bytes, most significant first
    FqBytes32, // four bytes, most significant first
    FqBcdLsb, // four packed-BCD bytes, least significant pair first
    FqBcdMsb, // four packed-BCD bytes, most significant pair first
    FqAsA, // VFO A's value before its clarifier term
};

struct SFqField
{
    EFqCoding eCoding;
    int iPos;
    int iNum; // Hz = value * iNum / iDen, rounded half away from zero
    int iDen;
};

// The clarifier added to VFO A when bit 1 of byte 9 is set.
enum EClarifier {
    ClarNone,
    ClarUnsigned10, // bytes 10 and 11, unsigned, times 10 Hz
    ClarSigned0625, // bytes 5 and 6, signed, times 0.625 Hz
};

// How the mode byte (and the filter or flag byte) becomes a mode code.
enum EModeMap { MapR1, MapR3, MapR4, MapR56, MapR7, MapR8, MapR9, MapR10, MapR11, MapR12, MapR13, MapR14 };

// What the parser does with the reply buffer.
enum EReplyKind { ReplyDiscard, ReplyKeep, ReplyText, ReplyRecord };

struct SRecordLayout
{
    const char *pszName; // "R1", ...
    int iMinLength;
    int iExactLength; // 0: at least iMinLength
    int iFixedPos; // -1: no fixed bytes; else two bytes from here
    quint8 uFixed0, uFixed1;
    SFqField fqA;
    SFqField fqB;
    EClarifier eClarifier;
    int iModePos; // -1: no mode
    int iFlagPos; // -1: none
    EModeMap eMap;
};

struct SCodeByte
{
    quint32 uCode;
    quint8 uByte;
};

struct SByteMap
{
    const SCodeByte *pRows;
    int iCount;
    quint8 uDefault;
};

struct SModeNames
{
    const quint32 *pCodes;
    int iCount;
};

struct SProfile
{
    EFreqSet eFreq;
    EModeSet eMode;
    EPtt ePtt;
    EPoll ePoll;
    EReplyKind eReply;
    const SRecordLayout *pRecord; // ReplyRecord only
    const SByteMap *pBytes; // binary mode sets
    const SModeNames *pNames;
    bool bSubReceiver; // "MD1" while VFO B is current
    bool bVsForVfo; // "VS" in place of "FT"
};

// The profile of a model id; a negative id is the FT-990's (1), an id
// outside the table takes the binary default variants.
const SProfile &profile(int iModelId);

// "CW is LSB": CW and CW-R trade places; nothing else changes.
quint32 swapCw(quint32 uCode, bool bSwap);

// The radio's mode byte for a code (after the swap).
quint8 modeByte(const SByteMap &map, quint32 uCode);
// The text mode character for a code; 0 for a code that sends nothing.
char modeChar(quint32 uCode);
// The code of a text mode character read back; -1 for none.
int modeFromChar(char c);
// The code of a record's mode byte m and filter or flag byte f; -1: none.
int modeFromRecord(EModeMap eMap, quint8 m, quint8 f, int iDig);

} // namespace YaesuCat

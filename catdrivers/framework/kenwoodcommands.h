#pragma once

// The Kenwood-style text command set, shared by every driver that speaks it
// (the Kenwood and Elecraft drivers, FlexRadio's model 0): records of two to
// five capital letters, decimal digits and ";", nothing else added. The
// tables map CAT mode codes to the rig's mode digit and back.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

namespace KenwoodCat {

// All queries of one poll, in one write.
inline constexpr char kPoll[] = "FA;FB;MD;FT;";
inline constexpr char kFqA[] = "FA";
inline constexpr char kFqB[] = "FB";
inline constexpr char kMode[] = "MD";
inline constexpr char kVfo[] = "FT";
inline constexpr char kPttOn[] = "TX;";
inline constexpr char kPttOff[] = "RX;";
inline constexpr int kFrequencyDigits = 11;
// A buffer beyond this many bytes holds no reply worth waiting for.
inline constexpr int kReplyBufferMax = 500;

// "CW is LSB": CW and CW-R trade places between the host and the rig, in
// both directions. No other code changes.
quint32 exchangeCw(quint32 uCode, bool bSwap);

// The frequency in Hz right-aligned in iDigits decimal digits, zero-filled.
QByteArray frequencyDigits(uint uHz, int iDigits = kFrequencyDigits);
// "FA" or "FB" (pszPrefix), 11 digits, ";".
QByteArray frequencyCommand(const char *pszPrefix, uint uHz);

// Fills the mode-name map: the names reported with a read-back code (PKT
// and PKTR have none).
void fillModeNames(QMap<quint32, QString> &map);

// The rig's mode digit for a CAT mode code; -1 for a code without one.
int modeDigit(quint32 uCode);
// The CAT mode code of a mode digit read back; -1 for a digit without one.
int modeFromDigit(int iDigit);

// The bytes of a user command: the text in the local 8-bit encoding, or,
// as hexadecimal, without blanks and with every non-digit skipped.
QByteArray rawCommand(QString stCmd, bool bHex);

// One complete record: its letters, its digits as a signed 32-bit number (0
// when they do not fit) and the whole matched text.
struct SRecord
{
    QString stName;
    int iValue;
    QString stText;
};

// Takes every complete record out of the buffer, leftmost first, with the
// bytes before it, and hands each to fnRecord. The buffer is read as Latin-1
// over its whole length (a zero byte is noise, not the end), so text
// positions are byte positions. What matches nothing stays.
void takeRecords(QByteArray &baBuffer, const std::function<void(const SRecord &)> &fnRecord);

} // namespace KenwoodCat

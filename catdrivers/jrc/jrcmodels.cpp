/*
 * Builds the JRC command frames and cuts frequency records out of the reply buffer. The model id
 * selects a form, which sets the frequency unit, the frequency ending and the poll bytes for both
 * directions. Nothing is remembered between calls: the caller owns the buffer, and an incomplete
 * record stays in it.
 */
#include "catdrivers/jrc/jrcmodels.h"

const CCatModelTable &jrcModels()
{
    static const CCatModelTable table {
        {"JST-x45", 0, "all_jrc.png"},
        {"JST-135", Jrc::kJst135Id, "all_jrc.png"},
    };
    return table;
}

namespace Jrc {

namespace {

// The last number is the poll's byte count and must match its text.
constexpr SForm kFormX45 {1, "A", "I\x01\rI\r", 5};
constexpr SForm kFormJst135 {10, "", "I\x01\r", 3};

// CAT mode code -> JRC mode number; every other code is 0.
struct SModeRow
{
    quint32 uCode;
    quint8 uNumber;
};
constexpr SModeRow kModeNumbers[] = {
    {0, 2}, {20, 2}, {21, 2}, // USB
    {1, 3}, {22, 3}, {23, 3}, // LSB
    {2, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, // CW
    {3, 4}, {16, 4}, {17, 4}, // AM
    {4, 5}, {18, 5}, {19, 5}, // FM
};

constexpr quint32 kUnitsLimit = 100000000; // eight digits

QByteArray bracketed(const QByteArray &baCommand)
{
    return QByteArray("H1\r") + baCommand + "\rH0\r";
}

} // namespace

const SForm &form(int iModelId)
{
    return iModelId == kJst135Id ? kFormJst135 : kFormX45;
}

QByteArray frequencyFrame(const SForm &f, quint32 uHz)
{
    // For 14074000 Hz the JST-135 form sends F01407400 and the other F14074000A, each between H1
    // and H0.
    const quint32 uUnits = (uHz / f.uHzPerUnit) % kUnitsLimit;
    return bracketed('F' + QByteArray::number(uUnits).rightJustified(kDigits, '0') + f.pszFrequencyEnd);
}

quint8 modeNumber(quint32 uCode)
{
    for (const SModeRow &row : kModeNumbers) {
        if (row.uCode == uCode)
            return row.uNumber;
    }
    return 0;
}

QByteArray modeFrame(quint32 uCode)
{
    // The number goes out as a raw byte, not a digit; an unlisted code sends a zero byte.
    return bracketed(QByteArray("D") + char(modeNumber(uCode)));
}

QByteArray pttFrame(bool bOn)
{
    return bOn ? QByteArray("X1\r") : QByteArray("X0\r");
}

QByteArray pollFrame(const SForm &f)
{
    return QByteArray(f.pszPoll, f.iPollLength);
}

void takeRecords(QByteArray &baBuffer, const SForm &f, const std::function<void(quint32)> &fnFrequency)
{
    for (;;) {
        const int iStart = baBuffer.indexOf('I');
        if (iStart < 0)
            return;
        baBuffer.remove(0, iStart);
        // Too little data: the record stays buffered until more arrives.
        if (baBuffer.size() < kRecordLength || !baBuffer.contains('\r'))
            return;
        quint64 uValue = 0;
        bool bDigits = true;
        for (int i = kDigitsStart; i < kDigitsStart + kDigits && bDigits; ++i) {
            const char c = baBuffer.at(i);
            bDigits = c >= '0' && c <= '9';
            uValue = uValue * 10 + quint64(c - '0');
        }
        // Removed even when a digit was bad, so the loop always advances.
        baBuffer.remove(0, kRecordLength);
        if (bDigits)
            fnFrequency(quint32(uValue * f.uHzPerUnit));
    }
}

} // namespace Jrc

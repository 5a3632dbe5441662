/*
 * Builds the text commands of the rig and cuts its replies into records. The two mode tables work
 * in opposite directions and are not mirror images: several CAT codes share one digit, so code 17
 * goes out as digit 5 and comes back as 3. No state is kept here; the caller owns the reply
 * buffer, which shrinks as records are taken.
 */
#include "catdrivers/framework/kenwoodcommands.h"

#include "catdrivers/framework/catinterface.h"

#include <QRegularExpression>

namespace {

struct SModeOut
{
    quint32 uCode;
    int iDigit;
};
// CAT mode code -> mode digit. Codes absent here (18, above 24) send nothing.
constexpr SModeOut kModesOut[] = {
    {0, 2}, {20, 2}, {21, 2}, {1, 1}, {22, 1}, {23, 1}, {2, 3}, {12, 3}, {13, 3}, {11, 7}, {14, 7}, {15, 7},
    {3, 5}, {16, 5}, {17, 5}, {4, 4}, {19, 4}, {5, 6},  {7, 6}, {9, 6},  {24, 6}, {6, 9},  {8, 9},  {10, 9},
};

struct SModeIn
{
    int iDigit;
    quint32 uCode;
};
// Mode digit read back -> CAT mode code. 0, 8 and others are dropped.
constexpr SModeIn kModesIn[] = {
    {1, 1}, {2, 0}, {3, 2}, {4, 4}, {5, 3}, {6, 5}, {7, 11}, {9, 6},
};

// Digits 6 and 9 read back as codes 5 and 6, which have no entry here, so a lookup of their names
// yields an empty string.
constexpr SCatModeCode kModeNames[] = {
    {0, "USB"}, {1, "LSB"}, {2, "CW"}, {11, "CWR"}, {3, "AM"}, {4, "FM"}, {9, "FSK"}, {10, "FSKR"},
};

} // namespace

void KenwoodCat::fillModeNames(QMap<quint32, QString> &map)
{
    for (const SCatModeCode &m : kModeNames)
        map.insert(m.uCode, QString::fromLatin1(m.pszName));
}

quint32 KenwoodCat::exchangeCw(quint32 uCode, bool bSwap)
{
    if (!bSwap)
        return uCode;
    if (uCode == CAT_MODE_CW)
        return CAT_MODE_CWR;
    if (uCode == CAT_MODE_CWR)
        return CAT_MODE_CW;
    return uCode;
}

QByteArray KenwoodCat::frequencyDigits(uint uHz, int iDigits)
{
    // 14074000 becomes "00014074000"; a number longer than iDigits is not cut.
    return QByteArray::number(uHz).rightJustified(iDigits, '0');
}

QByteArray KenwoodCat::frequencyCommand(const char *pszPrefix, uint uHz)
{
    return QByteArray(pszPrefix) + frequencyDigits(uHz) + ';';
}

int KenwoodCat::modeDigit(quint32 uCode)
{
    for (const SModeOut &m : kModesOut) {
        if (m.uCode == uCode)
            return m.iDigit;
    }
    return -1;
}

int KenwoodCat::modeFromDigit(int iDigit)
{
    for (const SModeIn &m : kModesIn) {
        if (m.iDigit == iDigit)
            return int(m.uCode);
    }
    return -1;
}

QByteArray KenwoodCat::rawCommand(QString stCmd, bool bHex)
{
    if (bHex)
        return QByteArray::fromHex(stCmd.remove(QLatin1Char(' ')).toUpper().toLocal8Bit());
    return stCmd.toLocal8Bit();
}

void KenwoodCat::takeRecords(QByteArray &baBuffer, const std::function<void(const SRecord &)> &fnRecord)
{
    // Unanchored, so a match may start inside a longer run of letters: "ABCDEFG12;" yields the
    // name "CDEFG". A bare "FA;" has no digits and never matches.
    static const QRegularExpression reRecord(QStringLiteral("([A-Z]{2,5})(\\d+);"));
    for (;;) {
        // With its length: QString::fromLatin1(QByteArray) would stop at the
        // first zero byte.
        const QRegularExpressionMatch match =
            reRecord.match(QString::fromLatin1(baBuffer.constData(), baBuffer.size()));
        if (!match.hasMatch())
            return;
        bool bOk = false;
        int iValue = match.captured(2).toInt(&bOk);
        if (!bOk)
            iValue = 0;
        // fnRecord must leave the buffer alone, because capturedEnd below counts from the buffer's
        // start as it was when matched.
        fnRecord(SRecord {match.captured(1), iValue, match.captured(0)});
        baBuffer.remove(0, match.capturedEnd());
    }
}

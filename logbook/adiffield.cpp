/*
 * Writes one ADIF field and finds one again by name in free text, the length prefix deciding where
 * the value ends.
 */
#include "logbook/adiffield.h"

namespace {
// Longest value the reader accepts.
constexpr uint kMaxValueLength = 300;
} // namespace

QString adifField(const QString &stName, const QString &stType, const QString &stValue)
{
    if (stValue.isEmpty())
        return QString();
    QString st = QLatin1Char('<') + stName + QLatin1Char(':') + QString::number(stValue.size());
    if (!stType.isEmpty())
        st += QLatin1Char(':') + stType;
    st += QLatin1Char('>') + stValue;
    return st;
}

QString adifFieldValue(const QString &stText, const QString &stName)
{
    const int iName = stText.indexOf(stName + QLatin1Char(':'));
    if (iName < 0)
        return QString();
    // In "<X:3>abcde" the name is found at 1, the digits start at 3 and the ">" is at 4, so three
    // characters from position 5 give "abc".
    const int iDigits = iName + stName.size() + 1;
    const int iClose = stText.indexOf(QLatin1Char('>'), iDigits);
    if (iClose < 0)
        return QString();
    bool bOk = false;
    int iLength = stText.midRef(iDigits, iClose - iDigits).toInt(&bOk, 10);
    if (!bOk)
        iLength = 0;
    // Unsigned comparison: a negative length counts as too large.
    if (static_cast<uint>(iLength) > kMaxValueLength)
        return QString();
    return stText.mid(iClose + 1, iLength);
}

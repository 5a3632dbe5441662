/*
 * Parses the text of a keyer set-up file in one pass over its lines. Two independent flags tell
 * which sections are open, so a line can go to the set-up parser, the pot parser or both. Set-up
 * lines are collected in the returned list, pot values go straight into the caller's structure,
 * and tokens that cannot be read are skipped without an error.
 */
#include "catdrivers/framework/winkeyini.h"

#include <QStringList>

namespace {

constexpr int kMaxWaitMs = 1000;

struct SPotKey
{
    const char *pszKey;
    int SWinKeyPot::*piValue;
};

constexpr SPotKey kPotKeys[] = {
    {"MINWPM", &SWinKeyPot::iMinWpm},
    {"WPMRANGE", &SWinKeyPot::iWpmRange},
    {"POTRANGE", &SWinKeyPot::iPotRange},
};

SWinKeySetupLine parseSetupLine(const QString &stLine)
{
    SWinKeySetupLine line;
    const QStringList tokens = stLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &stToken : tokens) {
        bool bOk = false;
        // A token with a W anywhere is taken as a wait, read in hexadecimal from its second
        // character: "W64" gives 100 ms, "W7D0" would be 2000 and is cut to 1000. The last valid
        // one in a line counts.
        if (stToken.contains(QLatin1Char('W'), Qt::CaseInsensitive)) {
            const int iWait = stToken.mid(1).toInt(&bOk, 16);
            if (bOk)
                line.iWaitMs = qMin(iWait, kMaxWaitMs);
            continue;
        }
        const uint uByte = stToken.toUInt(&bOk, 16);
        if (bOk)
            line.baBytes.append(char(uByte & 0xFF));
    }
    return line;
}

void parsePotLine(const QString &stLine, SWinKeyPot &pot)
{
    const int iEq = stLine.indexOf(QLatin1Char('='));
    if (iEq < 0)
        return;
    const QString stKey = stLine.left(iEq);
    for (const SPotKey &key : kPotKeys) {
        // The match is exact, including case and any blank before the equals sign.
        if (stKey != QLatin1String(key.pszKey))
            continue;
        bool bOk = false;
        const int iValue = stLine.mid(iEq + 1).toInt(&bOk, 10);
        if (bOk)
            pot.*key.piValue = iValue;
    }
}

} // namespace

QList<SWinKeySetupLine> parseWinKeyIni(const QString &stText, SWinKeyPot &pot)
{
    QList<SWinKeySetupLine> listSetup;
    bool bSetup = false;
    bool bPot = false;
    const QStringList lines = stText.split(QLatin1Char('\n'));
    for (const QString &stRaw : lines) {
        // Also strips the carriage return of CRLF files and turns tabs into the single blanks that
        // parseSetupLine() splits at.
        QString stLine = stRaw.simplified();
        const int iComment = stLine.indexOf(QLatin1Char(';'));
        if (iComment >= 0)
            stLine = stLine.left(iComment).trimmed();
        if (stLine.isEmpty())
            continue;
        if (stLine.contains(QLatin1String("[S]")) || stLine.contains(QLatin1String("[s]"))) {
            bSetup = true;
            continue;
        }
        if (stLine.contains(QLatin1String("[Q]")) || stLine.contains(QLatin1String("[q]"))) {
            bSetup = false;
            continue;
        }
        if (stLine.contains(QLatin1String("[Setup Speed Pot]"))) {
            bPot = true;
            continue;
        }
        if (bSetup)
            listSetup.append(parseSetupLine(stLine));
        if (bPot)
            parsePotLine(stLine, pot);
    }
    return listSetup;
}

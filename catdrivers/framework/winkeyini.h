#pragma once

// The WinKey set-up file "WinKey.ini" in the user data folder.
//
// Lines between "[S]" and "[Q]" are set-up commands: hexadecimal bytes
// written to the keyer as one write per line, with an optional wait token
// ("W" followed by hexadecimal milliseconds, at most 1000) slept before the
// write. From "[Setup Speed Pot]" to the end of the file, MINWPM=, WPMRANGE=
// and POTRANGE= set the speed-pot parameters. ";" starts a comment.

#include <QByteArray>
#include <QList>
#include <QString>

constexpr char kWinKeyIniFile[] = "WinKey.ini";

struct SWinKeySetupLine
{
    int iWaitMs = 0; // slept before the write when above 0
    QByteArray baBytes; // written as one write, also when empty
};

// The speed-pot set-up; the defaults hold until the file sets a value.
struct SWinKeyPot
{
    int iMinWpm = 10;
    int iWpmRange = 20;
    int iPotRange = 255;
};

// Parses the file's text: returns the set-up lines in file order and sets
// the pot parameters the file names (a value that is not a decimal number
// leaves its parameter as it was).
QList<SWinKeySetupLine> parseWinKeyIni(const QString &stText, SWinKeyPot &pot);

#pragma once

#include "catdrivers/framework/catinterface.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

// What a CAT bar decides without widgets: the default modes a driver
// describes, the CAT mode an operating mode asks for, the settings group of
// a bar, and the user CAT commands ("CatCommands") inside the driver's
// settings file. GUI thread only.

// The driver's default modes for digital, CW and voice operation; 30
// (CAT_MODE_NONE) means "leave the mode as it is".
struct SCatDefaultModes
{
    quint32 uDig = CAT_MODE_NONE;
    quint32 uCw = CAT_MODE_NONE;
    quint32 uVoice = CAT_MODE_NONE;
};

// Reads "DefDIG=", "DefCW=" and "DefVoice=" lines of a description into
// modes; other lines, keys merely containing "Def" among them, change
// nothing; a later line for a key wins.
void catReadDefaultModes(const QStringList &lines, SCatDefaultModes &modes);

// The CAT mode for the program's operating mode, or -1 for no change. The
// panel frequency (Hz) counts only with bPanel; voice in "SSB" needs a
// panel with a frequency above 0 (29 picks the side: LSB up to and
// including 10 MHz, USB above).
int catModeForOperatingMode(const QString &stMode, const SCatDefaultModes &modes, bool bPanel, double dPanelHz);

// The library file up to its first "." ("RigKenwood" for "RigKenwood.so").
QString catLibraryBaseName(const QString &stLibraryFile);

// The settings of the CAT bars live under "CAT_SettingsData" /
// "SpectrumTitleBar" / one group per bar. A CAT name may hold "/" or "\",
// which the settings file takes as group separators, so the group is the
// name with "%", "/" and "\" percent-encoded; the reverse gives the name
// back ("%2F" for " N/A " keeps it one group).
QString catBarGroupKey(const QString &stCatName);
QString catBarNameFromGroupKey(const QString &stKey);
// "CAT_SettingsData/SpectrumTitleBar/" + the key of the name.
QString catBarGroupPath(const QString &stCatName);

// The "CatCommands" array of the CAT's element in a driver settings file
// (a name relative to the user data folder); empty when the file, the
// "Settings" array, the element or the array is missing. A later element of
// the same CAT replaces an earlier one.
QJsonArray catReadCommands(const QString &stFile, const QString &stCatName);

// Sets "CatCommands" of the CAT's first element to commands and writes the
// file whole, indented. A file without the "Settings" array or without an
// element for the CAT gets them; other elements and members stay as read;
// a missing file is created. A file that does not hold a JSON object is
// left as it is. False when nothing was written.
bool catWriteCommands(const QString &stFile, const QString &stCatName, const QJsonArray &commands);

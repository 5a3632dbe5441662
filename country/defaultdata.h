#pragma once

#include <QString>
#include <QStringList>

// The data files the program ships, built into the program as resources: the
// country file and an empty pfx.dat for the data folder, the base band plan
// "bands.dat" and an empty CAT list "CatList.json" for the user data folder. At start the entry point copies
// those that are missing, so a first run resolves calls and knows its bands.
// Files that exist are never overwritten. GUI thread, before the country
// files are read.

// Names of the shipped files of the data folder.
QStringList defaultDataFileNames();

// Copies every shipped file that is missing in stDataDir (creating the
// folder when needed); the copies are writable by the user. Returns the
// names of the files copied. A copy that fails is logged and skipped.
QStringList installDefaultDataFiles(const QString &stDataDir);

// Copies the shipped file stName into stFolder (creating the folder when
// needed) unless a file of that name is there. True when it copied; a copy
// that fails is logged.
bool installDefaultFile(const QString &stName, const QString &stFolder);

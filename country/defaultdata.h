#pragma once

#include <QString>
#include <QStringList>

// The data files the program ships (the country file and an empty pfx.dat),
// built into the program as resources. At start the entry point copies those
// that are missing into the data folder, so a first run resolves calls.
// Files that exist are never overwritten. GUI thread, before the country
// files are read.

// Names of the shipped files.
QStringList defaultDataFileNames();

// Copies every shipped file that is missing in stDataDir (creating the
// folder when needed); the copies are writable by the user. Returns the
// names of the files copied. A copy that fails is logged and skipped.
QStringList installDefaultDataFiles(const QString &stDataDir);

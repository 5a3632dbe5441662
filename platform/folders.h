#pragma once

#include <QString>

// The folders every part of the program reads and writes. No accessor
// returns a trailing separator; callers append "/" and a file name.

// The user data root: "UserData" of the installation record
// (platform/installregistry.h), cached on first use.
QString userDataDir();
// "QtPath" of the installation record, the program folder by default; cached.
QString qtPathDir();
QString programDir();
QString catDllDir();
QString modePluginDir();
QString audioLogDir();
QString userPluginDir();
// The writable mode plug-in folder of the user data root (downloaded modes,
// translations and statistics modules); the plug-in scan reads it after
// modePluginDir().
QString userModePluginDir();
QString rxLogDir();
QString contestsDir();
QString cabrilloDir();
QString contestMacrosDir();
QString macrosDir();
QString cwtDir();
QString dataDir();
QString ecardsDir();
QString translationsDir();
QString scriptsDir();
// The program's cache: files it may rebuild at any time (diagnostic dumps).
// $XDG_CACHE_HOME/Pelmark/Kova4 (~/.cache/Pelmark/Kova4).
QString cacheDir();

// Creates the user folders that are missing; failures are ignored (users of
// a folder meet them when they open a file in it).
void createUserFolders();

// Forgets the cached roots, so the next call reads the installation record
// again. For tests and for a changed installation record.
void resetFolderCache();

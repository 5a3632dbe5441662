#pragma once

#include <QString>

class CKovMode;
class QObject;

// The per-mode settings file: "<object name>.JSON" in the user data folder,
// one JSON object whose content the mode defines through loadSettings and
// saveSettings. A mode with an empty object name has no settings file.
//
// Both calls run the mode's hook with the C run-time numeric locale "C", so
// modes that format or parse numbers with the C library write and read "."
// decimals whatever the user's locale. The numeric locale is process-wide:
// call these on the GUI thread only.

// The file's path; empty for an empty object name.
QString modeSettingsFilePath(const QObject *pMode);

// Reads the file and calls loadSettings with its top-level object (an empty
// object when the text is not valid JSON). A missing or unreadable file calls
// nothing, so the mode keeps its constructor defaults. Afterwards the numeric
// locale is the environment's default (""). Returns whether loadSettings ran.
bool loadModeSettings(CKovMode *pMode);

// Calls saveSettings with an empty object and writes that object as indented
// JSON through a temporary file renamed over the old one, so a failed write
// keeps the previous file. A file that does not open is skipped (saveSettings
// is not called). The numeric locale found on entry is restored, so saving
// never leaves the process in "C". Returns whether the file was written.
bool saveModeSettings(CKovMode *pMode);

#pragma once

#include <QString>

// The help lines of the macro language, one per tag (with separator and
// continuation lines), ended by an empty entry. The macro edit dialog lists
// them; the engine asks isMacroKeyword.
extern const char *const g_macroKeywordLines[];

// Whether a tag (brackets included, as cut from a macro text) is a command:
// the part before its first ":" (the whole tag without one) begins a line
// of the table. Case-sensitive.
bool isMacroKeyword(const QString &stTag);

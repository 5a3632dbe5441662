#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The ADIF mode enumeration as this program knows it.
//
// adifModeTable(): every ADIF mode with its list of submodes; each list
// begins with the mode's own name (SSB: SSB, LSB, USB). The table is built
// from constant data on first use (thread-safe) and never changes, so it is
// effectively present before anything reads it. Readers take a copy
// (implicitly shared) or look up one mode.
const QMap<QString, QStringList> &adifModeTable();

// subModeMap(): upper-case submode or mode name -> its ADIF mode. Empty until
// fillSubModeMap() runs, which the program does once on the GUI thread at the
// start of the mode plug-in scan; afterwards it is only read (no lock).
// It is not derived from adifModeTable(): it holds only a subset of the
// submodes, and maps FT4 to itself.
const QMap<QString, QString> &subModeMap();

// Inserts the built-in pairs into subModeMap(); a key already present gets
// the built-in value again. Calling it twice leaves the same content.
void fillSubModeMap();

// The ADIF mode of a mode text such as a spot's: the text is upper-cased and
// looked up in subModeMap() (keys compare exactly); when it is not a key the
// text itself comes back unchanged, so the caller keeps its own text.
QString adifModeOfText(const QString &stText);

#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// The mode-name tables behind QsoData's mode look-ups, as plain functions, so
// that they can be built and checked without touching the process-wide copy.
// QsoData::initModeTables() builds the process-wide tables with them:
//   legacy names  -> ADIF names (fixed pairs, exact case),
//   mode table    =  adifModeTable() extended by the user file subModes.json,
//   reverse table =  every listed name -> the mode whose list holds it.
namespace ModeNames {

// File name of the user's additions, in dataDir().
QString subModesFileName();

// The built-in legacy-name pairs (BPSK31 -> PSK31, AX.25 -> PKT, ...).
QHash<QString, QString> legacyNames();

// Appends the names of a subModes.json document to the table. Accepted forms:
//  - an object of mode -> array of names (non-text elements read as ""),
//  - an array of objects, each using its first key (in name order) as the mode
//    and its value's text split at ";" (empty parts kept) as the names.
// A name is appended only when the mode's list does not already hold it; a
// mode not yet in the table is added. Anything else (including text that is
// not JSON) leaves the table as it was; the result then is false.
bool mergeSubModes(QMap<QString, QStringList> &modes, const QByteArray &baJson);

// adifModeTable() extended by the file at stPath (when it exists and can be
// read), after which the file is rewritten with the whole table as an indented
// JSON object (created when missing; malformed content is replaced). A failed
// write is not reported.
QMap<QString, QStringList> loadModeTable(const QString &stPath);

// Every name of every list to its mode. When a name stands in two lists, the
// mode that sorts later wins.
QMap<QString, QString> reverseTable(const QMap<QString, QStringList> &modes);

// The table in the form subModes.json is written in: mode -> array of names.
QJsonObject toJson(const QMap<QString, QStringList> &modes);

} // namespace ModeNames

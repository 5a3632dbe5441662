#pragma once

#include <QString>
#include <QStringList>

// Where add-on files may go. A download is saved in the folder of its kind;
// an archive unpacks relative to the folder above it, the user data root
// for every kind. Of that root an archive may write only into the folders
// the kinds are saved in, and there not over a file the program keeps its
// own state in (the table in addonplaces.cpp, the one place to extend).
namespace AddOnPlaces {

// The folder a downloaded file of this kind (compared exactly) is saved in;
// the data folder for a kind not in the table.
QString kindFolder(const QString &stKind);

// The folders add-ons serve, each once, links resolved as far as they exist.
QStringList servedFolders();

// What the program keeps in the file at stPath (absolute, links resolved as
// far as they exist), such as "the logbook"; empty for a file of no state.
QString stateKeptIn(const QString &stPath);

// stPath with the links of its longest existing part resolved and the rest
// appended, cleaned: comparable with the answers above before it exists.
QString resolvedPath(const QString &stPath);

} // namespace AddOnPlaces

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// The driver libraries of the CAT driver folder ("Rig*.so" in catDllDir())
// with the description each gives of itself, and the one check of a stored
// "DllName" that every user of a CAT's library goes through. GUI thread only.

struct SCatDriverItem
{
    QString stFileName; // e.g. "RigFlexRadio.so"
    QString stShortName; // getShortName
    QString stCatalogue; // file name, description lines, "Version: x.yy", each followed by "|"
};

class CatDriverCatalogue
{
public:
    // The folder the catalogue lists: catDllDir(), or the folder a test set.
    static QString folder();
    static void setFolder(const QString &stFolder); // empty: catDllDir() again

    // The absolute path of a stored "DllName", or empty. Only a bare file
    // name matching "Rig*.so" of a file that exists in folder() names a
    // library: a name with a folder part ("../x.so", "/tmp/RigX.so", any
    // "/" or "\") names none, so nothing outside the driver folder is loaded
    // and no settings file is named after it.
    static QString libraryPath(const QString &stDllName);

    // The catalogue string of one library.
    static QString catalogueString(const QString &stFileName, const QStringList &lDescription, double dVersion);

    // Loads every "Rig*.so" of folder() in case-insensitive name order on
    // the program's one catalogue library object, asks it for its short
    // name, version and description (handle 0) and unloads it. Libraries
    // that do not load or lack one of the three exports are left out.
    static QList<SCatDriverItem> scan();

    // Opens the driver's own settings for the CAT: loads the library,
    // connects an instance with a host object that offers the host's side
    // of the contract, runs CatSetup and disconnects; the library is
    // unloaded again. False when the library is not usable.
    static bool runDriverSetup(const QString &stDllName, const QString &stCatName, QObject *pParent);
};

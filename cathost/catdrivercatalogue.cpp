/*
 * Lists the driver libraries of one folder and opens a single driver's own setup. Both the scan
 * and the setup pass file names through libraryPath, so the same naming rule holds for listing and
 * for loading. The scan reuses one program-wide library object, while the setup loads through a
 * local one. In both, exported functions are resolved by name and called only when all those
 * needed are present, and the library is unloaded afterwards.
 */
#include "cathost/catdrivercatalogue.h"

#include "catdrivers/framework/catinterface.h"
#include "cathost/cathostlog.h"
#include "cathost/catsetuphost.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

namespace {

// Holds the folder set through setFolder; as a function-local static it is constructed on first
// use, whatever the initialization order of other files.
QString &folderOverride()
{
    static QString stFolder;
    return stFolder;
}

// One library object for every scan of the program, kept until exit.
QLibrary &catalogueLibrary()
{
    static QLibrary *pLibrary = new QLibrary(QCoreApplication::instance());
    return *pLibrary;
}

bool isDriverFileName(const QString &stName)
{
    // The match is case-sensitive, and the class between "Rig" and ".so" excludes both slashes, so
    // "RigA.so" passes while "rigA.so" and "Rig/A.so" do not.
    static const QRegularExpression re(QStringLiteral("^Rig[^/\\\\]*\\.so$"));
    return re.match(stName).hasMatch();
}

} // namespace

QString CatDriverCatalogue::folder()
{
    return folderOverride().isEmpty() ? catDllDir() : folderOverride();
}

void CatDriverCatalogue::setFolder(const QString &stFolder)
{
    folderOverride() = stFolder;
}

QString CatDriverCatalogue::libraryPath(const QString &stDllName)
{
    if (!isDriverFileName(stDllName))
        return QString();
    const QFileInfo info(QDir(folder()), stDllName);
    // A directory with a fitting name is refused here as well as a missing file.
    if (!info.isFile())
        return QString();
    return info.absoluteFilePath();
}

// With one description line "Demo" and version 1.5, "RigA.so" gives "RigA.so|Demo|Version: 1.50|"
// when the label is untranslated. The label is looked up in the context of CDlgCatSettings, so
// changing the context or the text would lose its translation.
QString CatDriverCatalogue::catalogueString(const QString &stFileName, const QStringList &lDescription, double dVersion)
{
    QString st = stFileName + QLatin1Char('|');
    for (const QString &stLine : lDescription)
        st += stLine + QLatin1Char('|');
    st += QCoreApplication::translate("CDlgCatSettings", "Version: ") + QString::number(dVersion, 'f', 2)
          + QLatin1Char('|');
    return st;
}

QList<SCatDriverItem> CatDriverCatalogue::scan()
{
    QList<SCatDriverItem> lItems;
    const QDir dir(folder());
    const QFileInfoList lFiles =
        dir.entryInfoList({QStringLiteral("Rig*.so")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    QLibrary &lib = catalogueLibrary();
    for (const QFileInfo &info : lFiles) {
        // QDir's name filter ignores case by default, so the listing can hold names such as
        // "rigA.so" that the stricter check refuses; skipping them keeps the list to names that
        // libraryPath will accept later.
        if (libraryPath(info.fileName()).isEmpty())
            continue;
        lib.setFileName(info.absoluteFilePath());
        if (!lib.load()) {
            qCWarning(lcCatHost) << "driver library not loaded:" << lib.errorString();
            continue;
        }
        auto pfnShortName = reinterpret_cast<PFN_getShortName>(lib.resolve(kCatExportShortName));
        auto pfnVersion = reinterpret_cast<PFN_getVersionInfo>(lib.resolve(kCatExportVersionInfo));
        auto pfnDescription = reinterpret_cast<PFN_getDescription>(lib.resolve(kCatExportDescription));
        if (pfnShortName && pfnVersion && pfnDescription) {
            QString stShort;
            pfnShortName(&stShort);
            double dVersion = 0.0;
            pfnVersion(&dVersion);
            QStringList lDescription;
            pfnDescription(0, &lDescription);
            lItems.append({info.fileName(), stShort, catalogueString(info.fileName(), lDescription, dVersion)});
        }
        // Unloaded in each round, also when an export was missing, so the shared object is free
        // for the next file name.
        lib.unload();
    }
    return lItems;
}

// A true result means that the three exports were found and the connection was made and ended; it
// does not tell whether the setup ran.
bool CatDriverCatalogue::runDriverSetup(const QString &stDllName, const QString &stCatName, QObject *pParent)
{
    const QString stPath = libraryPath(stDllName);
    if (stPath.isEmpty())
        return false;
    QLibrary lib(stPath);
    if (!lib.load())
        return false;
    auto pfnConnect = reinterpret_cast<PFN_CatConnect>(lib.resolve(kCatExportConnect));
    auto pfnDisconnect = reinterpret_cast<PFN_CatDisonnect>(lib.resolve(kCatExportDisconnect));
    auto pfnSetup = reinterpret_cast<PFN_CatSetup>(lib.resolve(kCatExportSetup));
    bool bDone = false;
    if (pfnConnect && pfnDisconnect && pfnSetup) {
        // The host lives only inside this block, so it outlasts the disconnect and is destroyed
        // before the library is unloaded.
        CatSetupHost host(pParent);
        QString stName = stCatName;
        quint32 uHandle = quint32(-1);
        int iStatus = 0;
        pfnConnect(&stName, &host, &uHandle, &iStatus);
        // A handle of 0 after connecting skips the setup, but the disconnect still follows.
        if (uHandle != 0)
            pfnSetup(uHandle);
        pfnDisconnect(uHandle);
        bDone = true;
    }
    lib.unload();
    return bDone;
}

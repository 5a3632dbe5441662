/*
 * Builds the program's paths by appending fixed names to a root: the user data root, the folder of
 * the executable or the cache location. The user data root and the Qt path are read through
 * InstallRegistry on first use and then kept, under one mutex, until resetFolderCache() empties
 * them. The path accessors create no folder; createUserFolders() makes those below the user data
 * root.
 */
#include "platform/folders.h"

#include "platform/installregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex g_folderLock;
QString g_stUserDataDir;
QString g_stQtPathDir;

QString cleaned(QString st)
{
    // The size test keeps a root of "/" intact, while "/home/x//" loses both separators and
    // becomes "/home/x".
    while (st.size() > 1 && (st.endsWith(QLatin1Char('/')) || st.endsWith(QLatin1Char('\\'))))
        st.chop(1);
    return st;
}
} // namespace

QString userDataDir()
{
    QMutexLocker lock(&g_folderLock);
    // An empty string marks the root as not yet read. Test and fill happen under the same lock, so
    // threads making the first call together do not write the string at the same time.
    if (g_stUserDataDir.isEmpty())
        g_stUserDataDir = cleaned(InstallRegistry::userData());
    return g_stUserDataDir;
}

QString qtPathDir()
{
    QMutexLocker lock(&g_folderLock);
    if (g_stQtPathDir.isEmpty())
        g_stQtPathDir = cleaned(InstallRegistry::qtPath());
    return g_stQtPathDir;
}

void resetFolderCache()
{
    // Paths handed out earlier are separate strings and keep the old root.
    QMutexLocker lock(&g_folderLock);
    g_stUserDataDir.clear();
    g_stQtPathDir.clear();
}

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}
QString catDllDir()
{
    return programDir() + QStringLiteral("/CatDLLs");
}
QString modePluginDir()
{
    return programDir() + QStringLiteral("/plugins");
}
QString audioLogDir()
{
    return userDataDir() + QStringLiteral("/AudioLog");
}
QString userPluginDir()
{
    return userDataDir() + QStringLiteral("/KovPlugins");
}
QString userModePluginDir()
{
    return userDataDir() + QStringLiteral("/plugins");
}
QString rxLogDir()
{
    return userDataDir() + QStringLiteral("/RxLog");
}
QString contestsDir()
{
    return userDataDir() + QStringLiteral("/Contests");
}
QString cabrilloDir()
{
    return contestsDir() + QStringLiteral("/Cabrillo");
}
QString contestMacrosDir()
{
    return contestsDir() + QStringLiteral("/Macros");
}
QString macrosDir()
{
    return userDataDir() + QStringLiteral("/Macros");
}
QString cwtDir()
{
    return userDataDir() + QStringLiteral("/CWT");
}
QString dataDir()
{
    return userDataDir() + QStringLiteral("/Data");
}
QString ecardsDir()
{
    return userDataDir() + QStringLiteral("/ecards");
}
QString translationsDir()
{
    return userDataDir() + QStringLiteral("/translations");
}
QString scriptsDir()
{
    return userDataDir() + QStringLiteral("/JS");
}

void createUserFolders()
{
    QDir().mkpath(macrosDir());
    const QString folders[] = {userPluginDir(),   rxLogDir(),  audioLogDir(),      scriptsDir(),
                               translationsDir(), dataDir(),   macrosDir(),        cwtDir(),
                               contestsDir(),     ecardsDir(), contestMacrosDir(), cabrilloDir()};
    // The order of the list does not matter: mkpath() also creates missing parents, such as
    // Contests for Contests/Cabrillo.
    for (const QString &st : folders) {
        if (!QDir(st).exists())
            QDir().mkpath(st);
    }
}

QString cacheDir()
{
    return cleaned(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
           + QStringLiteral("/Pelmark/Kova4");
}

/*
 * Copies the shipped data files out of the program's resources into a folder on disk, leaving
 * files already there untouched. The list version makes the folder once and then goes through the
 * single-file version for each name.
 */
#include "country/defaultdata.h"

#include "country/dxccdatabase.h"

#include <QDir>
#include <QFile>

static void initCountryResources()
{
    // The resources live in a static library: register them explicitly.
    Q_INIT_RESOURCE(countrydata);
}

QStringList defaultDataFileNames()
{
    return {QStringLiteral("cty.dat"), QStringLiteral("pfx.dat")};
}

// False covers both "already there" and "failed"; only the log tells them apart.
bool installDefaultFile(const QString &stName, const QString &stFolder)
{
    // Has to come before the copy, as the ":/defaultdata/" path does not resolve until the
    // resources are registered.
    initCountryResources();
    const QString stTarget = QDir(stFolder).filePath(stName);
    if (QFileInfo::exists(stTarget))
        return false;
    if (!QDir().mkpath(stFolder)) {
        qCWarning(lcCountry) << "cannot create data folder" << stFolder;
        return false;
    }
    if (!QFile::copy(QStringLiteral(":/defaultdata/") + stName, stTarget)) {
        qCWarning(lcCountry) << "cannot install default data file" << stTarget;
        return false;
    }
    // Copies of resources are read-only; the operator replaces these files
    // with newer ones.
    QFile::setPermissions(stTarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther);
    return true;
}

QStringList installDefaultDataFiles(const QString &stDataDir)
{
    QStringList lCopied;
    // Checked up front, so a folder that cannot be made is logged once instead of once per file.
    if (!QDir().mkpath(stDataDir)) {
        qCWarning(lcCountry) << "cannot create data folder" << stDataDir;
        return lCopied;
    }
    for (const QString &stName : defaultDataFileNames()) {
        if (installDefaultFile(stName, stDataDir))
            lCopied.append(stName);
    }
    return lCopied;
}

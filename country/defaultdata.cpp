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

QStringList installDefaultDataFiles(const QString &stDataDir)
{
    initCountryResources();
    QStringList lCopied;
    if (!QDir().mkpath(stDataDir)) {
        qCWarning(lcCountry) << "cannot create data folder" << stDataDir;
        return lCopied;
    }
    const QDir dir(stDataDir);
    for (const QString &stName : defaultDataFileNames()) {
        const QString stTarget = dir.filePath(stName);
        if (QFileInfo::exists(stTarget))
            continue;
        if (!QFile::copy(QStringLiteral(":/defaultdata/") + stName, stTarget)) {
            qCWarning(lcCountry) << "cannot install default data file" << stTarget;
            continue;
        }
        // Copies of resources are read-only; the operator replaces these
        // files with newer ones.
        QFile::setPermissions(stTarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther);
        lCopied.append(stName);
    }
    return lCopied;
}

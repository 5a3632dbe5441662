/*
 * Keeps installation values as text in an ini file and fills in defaults for the two folder roots.
 * The named accessors go through value() and setValue(), which each open their own QSettings on
 * filePath(), so no state is held between calls.
 */
#include "platform/installregistry.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

namespace {
const char *kGroupNew = "Kova4";
const char *kGroupOld = "Kova-3.2";
}

QString InstallRegistry::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Pelmark/Kova4-install.ini");
}

QString InstallRegistry::value(const QString &stGroup, const QString &stKey)
{
    QSettings reg(filePath(), QSettings::IniFormat);
    reg.beginGroup(stGroup);
    // An absent key gives an invalid QVariant, whose text is empty. userData() and qtPath() rely
    // on this to choose their defaults, so an entry that is present but empty counts as absent
    // too.
    return reg.value(stKey).toString();
}

void InstallRegistry::setValue(const QString &stGroup, const QString &stKey, const QString &stValue)
{
    QSettings reg(filePath(), QSettings::IniFormat);
    reg.beginGroup(stGroup);
    reg.setValue(stKey, stValue);
    reg.endGroup();
    reg.sync();
}

QString InstallRegistry::defaultUserData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pelmark/Kova4");
}

QString InstallRegistry::userData()
{
    const QString st = value(QString::fromLatin1(kGroupNew), QStringLiteral("UserData"));
    return st.isEmpty() ? defaultUserData() : st;
}

QString InstallRegistry::qtPath()
{
    const QString st = value(QString::fromLatin1(kGroupNew), QStringLiteral("QtPath"));
    return st.isEmpty() ? QCoreApplication::applicationDirPath() : st;
}

bool InstallRegistry::firstInstallation()
{
    const QString st = value(QString::fromLatin1(kGroupNew), QStringLiteral("FirstInstallation"));
    // setFirstInstallation() writes "1" or "0"; "true" in any letter case is accepted as well, and
    // other text reads as false.
    return st == QLatin1String("1") || st.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void InstallRegistry::setFirstInstallation(bool bFirst)
{
    setValue(QString::fromLatin1(kGroupNew), QStringLiteral("FirstInstallation"),
             bFirst ? QStringLiteral("1") : QStringLiteral("0"));
}

QString InstallRegistry::oldEditionUserData()
{
    return value(QString::fromLatin1(kGroupOld), QStringLiteral("UserData"));
}

#pragma once

#include <QString>

// Stands in for the program's uninstall registry key (and the older edition's):
// an ini file "Pelmark/Kova4-install.ini" in the XDG config folder.
class InstallRegistry
{
public:
    // Path of the ini file that holds the installation values.
    static QString filePath();

    // Group "Kova4", value "UserData": the user data root. When absent, the
    // XDG data location of the application (~/.local/share/Pelmark/Kova4),
    // because the program folder is read-only on Linux.
    static QString userData();
    // Group "Kova4", value "QtPath"; the program folder when absent.
    static QString qtPath();
    // Group "Kova4", value "FirstInstallation"; false when absent.
    static bool firstInstallation();
    static void setFirstInstallation(bool bFirst);
    // Group "Kova-3.2", value "UserData": the older edition's user data root,
    // empty when that edition is not installed.
    static QString oldEditionUserData();

    // Reads a raw value; an empty string when absent.
    static QString value(const QString &stGroup, const QString &stKey);
    static void setValue(const QString &stGroup, const QString &stKey, const QString &stValue);

    static QString defaultUserData();
};

/*
 * Holds the ini path and the no-save flag as globals; setSettingsFile() has to run before the
 * first Settings object is built.
 */
#include "config/settings.h"

#include "platform/installregistry.h"

#include <QDir>

QString g_stSettingsFile;

// The path is read here once, so a later setSettingsFile() does not move an existing object.
Settings::Settings(QObject *parent) : QSettings(g_stSettingsFile, QSettings::IniFormat, parent) {}

Settings::~Settings() = default;

namespace {
bool s_bSavingDisabled = false;
}

void Settings::setSavingDisabled(bool bDisabled)
{
    s_bSavingDisabled = bDisabled;
}

bool Settings::isSavingDisabled()
{
    return s_bSavingDisabled;
}

QString localAppDataDir()
{
    return InstallRegistry::defaultUserData();
}

void setSettingsFile(const QString &stFileName)
{
    if (QDir::isAbsolutePath(stFileName))
        g_stSettingsFile = stFileName;
    else
        g_stSettingsFile = QDir(localAppDataDir()).filePath(stFileName);
}

#include "config/settings.h"

#include "platform/installregistry.h"

#include <QDir>

QString g_stSettingsFile;

Settings::Settings(QObject *parent) : QSettings(g_stSettingsFile, QSettings::IniFormat, parent) {}

Settings::~Settings() = default;

namespace {
bool g_bNoSave = false;
}

bool Settings::noSave()
{
    return g_bNoSave;
}

void Settings::setNoSave(bool bOn)
{
    g_bNoSave = bOn;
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

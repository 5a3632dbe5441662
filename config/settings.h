#pragma once

#include <QSettings>
#include <QString>

// The path of the program's ini file; empty until start-up names it.
extern QString g_stSettingsFile;

// The program's ini settings: a QSettings on g_stSettingsFile in ini format.
// Objects are short-lived: open a group, read or write, let the object go.
class Settings : public QSettings
{
    Q_OBJECT
public:
    explicit Settings(QObject *parent = nullptr);
    ~Settings() override;

    // The process-wide no-save flag: while it is set, owners skip every
    // write of their groups (reads are not affected).
    static void setSavingDisabled(bool bDisabled);
    static bool isSavingDisabled();
};

// Names the ini file: a relative name is placed in the user's local
// application-data folder, an absolute one is taken as it is.
void setSettingsFile(const QString &stFileName);

// The local application-data folder (the Linux stand-in: the XDG data folder
// of the application, ~/.local/share/Pelmark/Kova4).
QString localAppDataDir();

#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Plug-in data kept apart from the host's settings object: the JSON file
// "<mode name>.set" in the user data folder, one object with "ModeName"
// and "ModeData". One store per read or write, on the caller's stack;
// nothing is cached between uses. GUI thread only, no locking.
class ModeSettingsStore
{
public:
    // stModeName is the plug-in's constant mode name ("RTTYM", "OLIVIA",
    // "CONTESTI", ...); it names the file and fills "ModeName" on write.
    explicit ModeSettingsStore(const QString &stModeName);

    // Reads the file again (creating it empty when missing) and returns
    // its "ModeData" object; empty when the file is unreadable, not JSON,
    // not an object, or "ModeData" is missing or not an object. The
    // reference stays valid while the store lives.
    const QJsonObject &loadModeSettings();

    // Replaces the whole file with {"ModeData": data, "ModeName": name} as
    // indented JSON. An unwritable file is left as it was. The store's own
    // members do not change.
    void writeModeSetData(const QJsonObject &data);

    QString filePath() const;

private:
    QString m_stModeName;
    QJsonDocument m_JsonDoc;
    QJsonObject m_rootJsonObj;
    QJsonObject m_modeData;
};

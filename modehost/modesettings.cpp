/*
 * Turns a mode's settings into a JSON file and back, with the mode's own hooks supplying and
 * consuming the object. Loading and saving derive the same path from the mode's object name, so
 * renaming the object between the two makes a load look for a different file. Both switch the
 * process-wide numeric locale before the hook runs, but they leave it differently: saving restores
 * what it found, loading selects the environment's.
 */
#include "modehost/modesettings.h"

#include "modehost/kovmode.h"
#include "modehost/modehostlog.h"
#include "platform/folders.h"
#include "platform/wholefile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <clocale>
#include <string>

namespace {

// Remembers the numeric locale on construction and puts it back on
// destruction; in between the C locale is selected.
class CNumericLocaleC
{
public:
    CNumericLocaleC()
    {
        const char *pFound = std::setlocale(LC_NUMERIC, nullptr);
        // Copied, because a later setlocale call may overwrite the string that the query returned.
        m_stFound = pFound ? pFound : "C";
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocaleC() { std::setlocale(LC_NUMERIC, m_stFound.c_str()); }
    CNumericLocaleC(const CNumericLocaleC &) = delete;
    CNumericLocaleC &operator=(const CNumericLocaleC &) = delete;

private:
    std::string m_stFound;
};

} // namespace

QString modeSettingsFilePath(const QObject *pMode)
{
    if (!pMode || pMode->objectName().isEmpty())
        return QString();
    return userDataDir() + QLatin1Char('/') + pMode->objectName() + QStringLiteral(".JSON");
}

bool loadModeSettings(CKovMode *pMode)
{
    if (!pMode)
        return false;
    // From here on there is no early return: each path must reach the setlocale at the end, or the
    // process would stay in "C".
    std::setlocale(LC_NUMERIC, "C");
    bool bLoaded = false;
    const QString stPath = modeSettingsFilePath(pMode);
    if (!stPath.isEmpty()) {
        QFile file(stPath);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray baText = file.readAll();
            file.close();
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(baText, &error);
            if (error.error != QJsonParseError::NoError)
                qCWarning(lcModeHost) << "Mode settings" << stPath << "are not valid JSON:" << error.errorString();
            // A document whose top level is an array also yields an empty object here, without a
            // warning, and still counts as loaded.
            pMode->loadSettings(doc.object());
            bLoaded = true;
        }
    }
    qCDebug(lcModeHost) << "LoadModeSettings" << pMode->objectName() << pMode->description();
    std::setlocale(LC_NUMERIC, "");
    return bLoaded;
}

bool saveModeSettings(CKovMode *pMode)
{
    if (!pMode)
        return false;
    // Declared before the remaining returns, so its destructor restores the locale on each of
    // them.
    CNumericLocaleC localeC;
    const QString stPath = modeSettingsFilePath(pMode);
    if (stPath.isEmpty())
        return false;
    // Written aside and renamed over the old file: a failed write (full
    // disk, a crash half-way) leaves the previous settings in place.
    QSaveFile file(stPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcModeHost) << "Cannot write mode settings" << stPath << file.errorString();
        return false;
    }
    QJsonObject joSettings;
    pMode->saveSettings(joSettings);
    if (!commitWholeFile(file, QJsonDocument(joSettings).toJson(QJsonDocument::Indented))) {
        qCWarning(lcModeHost) << "Cannot write mode settings" << stPath << file.errorString();
        return false;
    }
    return true;
}

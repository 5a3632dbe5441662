/*
 * Works out the CAT mode and the settings names a CAT bar uses, and reads and writes the user's
 * CAT commands in a driver's JSON settings file. The default modes are first filled from the
 * driver's description lines, then consulted when the operating mode changes. A bar name is
 * encoded into a group key before it goes into a settings path, and the reverse function recovers
 * it. The command functions open the file afresh on each call, so nothing is cached between a read
 * and a write.
 */
#include "cathost/catbarsupport.h"

#include "cathost/cathostlog.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Ties a description key to the member it fills, so another default mode needs only a further row
// in kDefaultKeys.
struct SDefaultKey
{
    const char *pszKey;
    quint32 SCatDefaultModes::*puMode;
};
constexpr SDefaultKey kDefaultKeys[] = {
    {"DefDIG", &SCatDefaultModes::uDig},
    {"DefCW", &SCatDefaultModes::uCw},
    {"DefVoice", &SCatDefaultModes::uVoice},
};

// Fixed modes of operating modes that have one.
struct SFixedMode
{
    const char *pszMode;
    int iCode;
};
constexpr SFixedMode kFixedModes[] = {{"AM", 3}, {"FM", 4}};

constexpr double kLowerSideUpToHz = 10000000.0;

QString settingsPath(const QString &stFile)
{
    return QDir(userDataDir()).filePath(stFile);
}

const QString kSettings = QStringLiteral("Settings");
const QString kCatCommands = QStringLiteral("CatCommands");

} // namespace

void catReadDefaultModes(const QStringList &lines, SCatDefaultModes &modes)
{
    for (const QString &stLine : lines) {
        const QStringList parts = stLine.split(QLatin1Char('='));
        // The test for "Def" only skips unrelated lines early; the exact comparison with each key
        // below decides what is stored.
        if (parts.size() < 2 || !parts.at(0).contains(QLatin1String("Def")))
            continue;
        const quint32 uCode = catModeCodeForDefaultName(parts.at(1));
        for (const SDefaultKey &key : kDefaultKeys) {
            if (parts.at(0) == QLatin1String(key.pszKey))
                modes.*key.puMode = uCode;
        }
    }
}

// The operating modes are tried in order: CW, SSB, the fixed ones, and whatever remains, an empty
// name included, takes the digital default. A default of CAT_MODE_NONE becomes -1, so the caller
// has one value for "no change".
int catModeForOperatingMode(const QString &stMode, const SCatDefaultModes &modes, bool bPanel, double dPanelHz)
{
    if (stMode == QLatin1String("CW"))
        return modes.uCw != CAT_MODE_NONE ? int(modes.uCw) : -1;
    if (stMode == QLatin1String("SSB")) {
        // Written as a negated comparison so that a NaN frequency is refused together with zero
        // and negative ones.
        if (modes.uVoice == CAT_MODE_NONE || !bPanel || !(dPanelHz > 0))
            return -1;
        // Only the generic SSB default depends on the frequency: 7100000 Hz gives LSB and 14200000
        // Hz gives USB. Another voice default is returned unchanged, though it too needs the panel
        // frequency checked above.
        if (modes.uVoice == CAT_MODE_SSB)
            return dPanelHz <= kLowerSideUpToHz ? int(CAT_MODE_LSB) : int(CAT_MODE_USB);
        return int(modes.uVoice);
    }
    for (const SFixedMode &fixed : kFixedModes) {
        if (stMode == QLatin1String(fixed.pszMode))
            return fixed.iCode;
    }
    return modes.uDig != CAT_MODE_NONE ? int(modes.uDig) : -1;
}

QString catLibraryBaseName(const QString &stLibraryFile)
{
    return stLibraryFile.section(QLatin1Char('.'), 0, 0);
}

QString catBarGroupKey(const QString &stCatName)
{
    QString st = stCatName;
    // The percent sign has to be replaced first, or the signs added by the next two steps would be
    // encoded again. "50%/A" becomes "50%25/A" and then "50%25%2FA", which decodes to the original
    // name.
    st.replace(QLatin1Char('%'), QLatin1String("%25"));
    st.replace(QLatin1Char('/'), QLatin1String("%2F"));
    st.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return st;
}

QString catBarNameFromGroupKey(const QString &stKey)
{
    return QUrl::fromPercentEncoding(stKey.toUtf8());
}

QString catBarGroupPath(const QString &stCatName)
{
    return QStringLiteral("CAT_SettingsData/SpectrumTitleBar/") + catBarGroupKey(stCatName);
}

QJsonArray catReadCommands(const QString &stFile, const QString &stCatName)
{
    QFile file(settingsPath(stFile));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    // Text that does not parse yields a null document, whose object is empty, so the loop finds
    // nothing and the result is an empty array.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray commands;
    for (const QJsonValue &element : root.value(kSettings).toArray()) {
        const QJsonObject cat = element.toObject().value(stCatName).toObject();
        if (cat.contains(kCatCommands))
            commands = cat.value(kCatCommands).toArray();
    }
    return commands;
}

bool catWriteCommands(const QString &stFile, const QString &stCatName, const QJsonArray &commands)
{
    QFile file(settingsPath(stFile));
    QJsonObject root;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray baData = file.readAll();
        // Closed here because the same QFile object is opened again below, for writing.
        file.close();
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(baData, &err);
        // A file the driver could not read either is no one's to rewrite.
        if (!baData.trimmed().isEmpty() && (err.error != QJsonParseError::NoError || !doc.isObject())) {
            qCWarning(lcCatHost) << "driver settings file not rewritten, it holds no JSON object:" << stFile;
            return false;
        }
        root = doc.object();
    }
    // The QJson containers hand out copies, so the array, the element and the CAT object are taken
    // out one by one, changed, and put back from the innermost outwards. Leaving out one of these
    // inserts would lose the change.
    QJsonArray settings = root.value(kSettings).toArray();
    int iFound = -1;
    for (int i = 0; i < settings.size() && iFound < 0; ++i) {
        if (settings.at(i).toObject().contains(stCatName))
            iFound = i;
    }
    if (iFound < 0) {
        settings.append(QJsonObject {{stCatName, QJsonObject()}});
        iFound = settings.size() - 1;
    }
    QJsonObject element = settings.at(iFound).toObject();
    QJsonObject cat = element.value(stCatName).toObject();
    cat.insert(kCatCommands, commands);
    element.insert(stCatName, cat);
    settings.replace(iFound, element);
    root.insert(kSettings, settings);
    // Truncate empties the file as it opens, so this comes only after the old content has been
    // read and accepted and the new root is complete.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(lcCatHost) << "Couldn't open settingsFile file.";
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return true;
}

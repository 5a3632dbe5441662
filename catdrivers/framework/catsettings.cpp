/*
 * Moves one instance's settings between a struct and a driver's JSON file. A table pairs key texts
 * with member pointers, and load() and save() both walk it, so the two directions cover the same
 * keys. load() parses the file into m_docSettings and fills the caller's struct; save() edits that
 * document and rewrites the whole file from it. load() therefore comes first: without it, save()
 * starts from an empty document and the other instances' elements are lost from the file.
 */
#include "catdrivers/framework/catsettings.h"

#include "catdrivers/framework/catlog.h"
#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

// The member's name becomes the key text, so renaming a member also renames its key, and the value
// in existing files then reads as missing. An entry sets one of the two member pointers; the loops
// test piValue and take pbValue when it is null.
#define INT_KEY(name)                                                                                                  \
    {                                                                                                                  \
#name, &SCatDriverSettings::name, nullptr                                                                      \
    }
#define BOOL_KEY(name)                                                                                                 \
    {                                                                                                                  \
#name, nullptr, &SCatDriverSettings::name                                                                      \
    }

// A list with fewer entries than the stated size still compiles and ends in null entries, which
// load() and save() would dereference, so the size here and in the header changes with the list.
const SCatSettingKey kCatSettingKeys[30] = {
    INT_KEY(imodelID),
    INT_KEY(iComPort),
    INT_KEY(iBaudRate),
    INT_KEY(iDataBits),
    INT_KEY(iParity),
    INT_KEY(iStopBits),
    INT_KEY(iRTS),
    INT_KEY(iDTR),
    INT_KEY(iPttRTS),
    INT_KEY(iPttDTR),
    BOOL_KEY(bFlowControl),
    BOOL_KEY(bDisabled),
    BOOL_KEY(bSaveFq),
    BOOL_KEY(bPTTviaCat),
    BOOL_KEY(bCWout),
    BOOL_KEY(bCWviaCat),
    BOOL_KEY(bSWisLSB),
    BOOL_KEY(bZeroBeat),
    BOOL_KEY(bAFSKinFSK),
    INT_KEY(iDIG),
    INT_KEY(idefDIG),
    INT_KEY(idefCW),
    INT_KEY(idefVoice),
    INT_KEY(iCWPitch),
    INT_KEY(iFqFSK),
    INT_KEY(iComPortPtt),
    BOOL_KEY(bUsePttPort),
    INT_KEY(iWinKeyPort),
    BOOL_KEY(bUseWinKeyPort),
    BOOL_KEY(bUseWinKeyPotSpeed),
};

#undef INT_KEY
#undef BOOL_KEY

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kCatCommands = QStringLiteral("CatCommands");
const char kOpenWarning[] = "Couldn't open settingsFile file.";

// A present value that is not a whole number in the 32-bit range reads as 0.
qint32 readInt(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range is checked before the cast, because converting a double outside the 32-bit range
    // is undefined in C++. 800.0 gives 800; 4.5 and 2147483648 both give 0.
    if (!std::isfinite(d) || std::floor(d) != d || d < double(std::numeric_limits<qint32>::min())
        || d > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(d);
}

bool hasInstance(const QJsonValue &element, const QString &stName)
{
    return element.toObject().contains(stName);
}

} // namespace

QString catSettingsFileName(const QString &stLibraryFile)
{
    const QString stFile = QFileInfo(stLibraryFile).fileName();
    // Cuts at the first dot, not the last: "libx.so.1" gives "libx.json". A name without a dot is
    // used whole.
    return stFile.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".json");
}

CCatSettingsFile::CCatSettingsFile(const QString &stInstanceName) : m_stInstanceName(stInstanceName) {}

QString CCatSettingsFile::filePath(const QString &stFileName)
{
    return userDataDir() + QLatin1Char('/') + stFileName;
}

bool CCatSettingsFile::load(const QString &stFileName, SCatDriverSettings &settings)
{
    QFile file(filePath(stFileName));
    if (!file.open(QIODevice::ReadWrite)) {
        qCWarning(lcCatDriver) << kOpenWarning;
        return false;
    }
    const QByteArray baText = file.readAll();
    file.close();
    // A parse error leaves a null document, which reads as no element.
    m_docSettings = QJsonDocument::fromJson(baText);

    QJsonObject objInstance;
    const QJsonObject root = m_docSettings.object();
    if (root.contains(kSettings)) {
        const QJsonArray array = root.value(kSettings).toArray();
        for (const QJsonValue &element : array) {
            if (hasInstance(element, m_stInstanceName))
                objInstance = element.toObject().value(m_stInstanceName).toObject();
        }
    }

    // Only an absent key takes its default. Without "iCWPitch" the pitch is 800, while the string
    // "700" under that key gives 0. A flag is true only for a JSON true; the number 1 gives false.
    const SCatDriverSettings defaults;
    for (const SCatSettingKey &key : kCatSettingKeys) {
        const QString stKey = QString::fromLatin1(key.pszKey);
        const bool bPresent = objInstance.contains(stKey);
        const QJsonValue v = objInstance.value(stKey);
        if (key.piValue)
            settings.*key.piValue = bPresent ? readInt(v) : defaults.*key.piValue;
        else
            settings.*key.pbValue = bPresent ? (v.isBool() && v.toBool()) : defaults.*key.pbValue;
    }
    return true;
}

bool CCatSettingsFile::save(const QString &stFileName, const SCatDriverSettings &settings)
{
    QJsonObject objInstance;
    for (const SCatSettingKey &key : kCatSettingKeys) {
        const QString stKey = QString::fromLatin1(key.pszKey);
        if (key.piValue)
            objInstance.insert(stKey, settings.*key.piValue);
        else
            objInstance.insert(stKey, settings.*key.pbValue);
    }

    QJsonObject root = m_docSettings.object();
    if (root.contains(kSettings)) {
        QJsonArray array = root.value(kSettings).toArray();
        int iFound = -1;
        for (int i = 0; i < array.size(); ++i) {
            if (hasInstance(array.at(i), m_stInstanceName)) {
                iFound = i;
                break;
            }
        }
        if (iFound >= 0) {
            const QJsonObject objOld = array.at(iFound).toObject().value(m_stInstanceName).toObject();
            if (objOld.contains(kCatCommands))
                objInstance.insert(kCatCommands, objOld.value(kCatCommands));
            array.replace(iFound, QJsonObject {{m_stInstanceName, objInstance}});
        } else {
            array.append(QJsonObject {{m_stInstanceName, objInstance}});
        }
        root.insert(kSettings, array);
    } else {
        // With no "Settings" key, as after a text that did not parse, the root is built anew and
        // holds nothing else.
        root = QJsonObject {{kSettings, QJsonArray {QJsonObject {{m_stInstanceName, objInstance}}}}};
    }
    m_docSettings = QJsonDocument(root);

    QFile file(filePath(stFileName));
    if (!file.open(QIODevice::ReadWrite)) {
        qCWarning(lcCatDriver) << kOpenWarning;
        return false;
    }
    // Opening with ReadWrite does not truncate. Without this, a shorter new text would be followed
    // by the end of the old one and the file would no longer parse.
    file.resize(0);
    file.write(m_docSettings.toJson(QJsonDocument::Indented));
    file.close();
    return true;
}

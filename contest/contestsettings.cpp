/*
 * Turns contest definitions into JSON and back, and puts the macro sets and modules they refer to
 * in place on disk. Loading parses the file into an array and lets each object fill a fresh record
 * through fromJson; saving collects toJson of the named records and replaces the file as a whole.
 * The macro helper copies from sets already in the macros folder, so the default sets have to be
 * installed before it can succeed.
 */
#include "contest/contestsettings.h"

#include "contest/contestresources.h"
#include "country/defaultdata.h"
#include "platform/folders.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcContestFile, "kova.contest.file")

namespace {

const QString kContestDateFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// Date and time are read apart and joined in UTC, so a clock value that
// does not exist in local time (a daylight-saving gap) still reads.
QDateTime contestDateFromText(const QString &st)
{
    // The text is ten characters of date, a blank at index 10 and eight of time, as in "05.03.2024
    // 14:30:00". The length is tested first because at(10) needs a text that long.
    if (st.size() != 19 || st.at(10) != QLatin1Char(' '))
        return QDateTime();
    const QDate date = QDate::fromString(st.left(10), QStringLiteral("dd.MM.yyyy"));
    const QTime time = QTime::fromString(st.mid(11), QStringLiteral("hh:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

// Takes the clock digits as they stand and marks them as UTC without converting them, so 14:00 is
// written as 14:00 whatever the time spec of dt. An invalid date becomes an empty text, which
// contestDateFromText reads back as invalid.
QString contestDateText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toString(kContestDateFormat);
}

QString jsonText(const QJsonObject &obj, const char *pszKey)
{
    const QJsonValue v = obj.value(QLatin1String(pszKey));
    // No conversion between types: a number such as 5 reads as an empty text, not as "5".
    return v.isString() ? v.toString() : QString();
}

bool jsonFlag(const QJsonObject &obj, const char *pszKey)
{
    const QJsonValue v = obj.value(QLatin1String(pszKey));
    // Only a JSON true counts; the text "true" and the number 1 both read as false.
    return v.isBool() && v.toBool();
}

QString contestFilePath(const QString &stFileName)
{
    // QDir::filePath returns an absolute name unchanged, so the contests folder applies to
    // relative names only.
    return QDir::toNativeSeparators(QDir(contestsDir()).filePath(stFileName));
}

// The file part of a set name, or empty for a name that names no file.
QString macroFilePart(QString stName)
{
    // Backslashes go first so that both path styles split alike: "sets\my.json" gives "my.json".
    // Without a slash lastIndexOf is -1 and the whole name stays; a name ending in a slash gives
    // an empty text.
    stName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    stName = stName.mid(stName.lastIndexOf(QLatin1Char('/')) + 1);
    // These two would name the folder itself or its parent, not a file in it.
    if (stName == QLatin1String(".") || stName == QLatin1String(".."))
        return QString();
    return stName;
}

} // namespace

// The end is copied from the start, so both hold the same instant. This relies on m_dtStart being
// declared before m_dtEnd, because members are initialised in the order of declaration.
SContestSettings::SContestSettings() : m_dtStart(QDateTime::currentDateTimeUtc()), m_dtEnd(m_dtStart) {}

// The fields first take their class defaults and are then overwritten, so a field that copyFields
// does not name would silently keep its default in every copy.
SContestSettings::SContestSettings(const SContestSettings &other)
{
    copyFields(other);
}

SContestSettings &SContestSettings::operator=(const SContestSettings &other)
{
    if (this != &other)
        copyFields(other);
    return *this;
}

// A new field has to be added here by hand, and in fromJson and toJson too if it belongs in the
// file. The view size is copied here but is not part of the JSON.
void SContestSettings::copyFields(const SContestSettings &other)
{
    m_stName = other.m_stName;
    m_stYourCall = other.m_stYourCall;
    m_stMyLocator = other.m_stMyLocator;
    m_stMyName = other.m_stMyName;
    m_dtStart = other.m_dtStart;
    m_dtEnd = other.m_dtEnd;
    m_stMacros = other.m_stMacros;
    m_stFileName = other.m_stFileName;
    m_stContestInfo = other.m_stContestInfo;
    m_stTransiverPower = other.m_stTransiverPower;
    m_stValidModes = other.m_stValidModes;
    m_stValidBands = other.m_stValidBands;
    m_bAutoExchgCqZone = other.m_bAutoExchgCqZone;
    m_bMergeModeMacros = other.m_bMergeModeMacros;
    m_bMergeDefaultMacros = other.m_bMergeDefaultMacros;
    m_bManualNR = other.m_bManualNR;
    m_bSpaceNR = other.m_bSpaceNR;
    m_bUserDefined = other.m_bUserDefined;
    m_userDefinedData = other.m_userDefinedData;
    m_stContestVerion = other.m_stContestVerion;
    m_extFields = other.m_extFields;
    m_iViewWidth = other.m_iViewWidth;
    m_iViewHeight = other.m_iViewHeight;
}

// Overwrites every stored field, also where the key is absent: a missing "stContestVerion" leaves
// an empty text, not the class default. The view size and the JSON cache keep their values.
SContestSettings &SContestSettings::fromJson(const QJsonObject &obj)
{
    m_stName = jsonText(obj, "Name");
    m_stYourCall = jsonText(obj, "YourCall");
    m_stMyLocator = jsonText(obj, "MyLocator");
    m_stMyName = jsonText(obj, "MyName");
    m_dtStart = contestDateFromText(jsonText(obj, "startDate"));
    m_dtEnd = contestDateFromText(jsonText(obj, "endDate"));
    m_stMacros = jsonText(obj, "Macros");
    m_stFileName = jsonText(obj, "FileName");
    m_stContestInfo = jsonText(obj, "ContestInfo");
    m_stTransiverPower = jsonText(obj, "TransiverPower");
    m_stValidModes = jsonText(obj, "validModes");
    m_stValidBands = jsonText(obj, "validBands");
    m_bAutoExchgCqZone = jsonFlag(obj, "bAutoExchgCqZone");
    m_bMergeModeMacros = jsonFlag(obj, "bMergeModeMacros");
    m_bMergeDefaultMacros = jsonFlag(obj, "bMergeDefaultMacros");
    m_bManualNR = jsonFlag(obj, "bManualNR");
    m_bSpaceNR = jsonFlag(obj, "bSpaceNR");
    m_bUserDefined = jsonFlag(obj, "bUserDefined");
    // toObject gives an empty object when the key is absent or of another type, so the nested
    // reader is called in any case.
    m_userDefinedData.fromJson(obj.value(QLatin1String("userDefinedData")).toObject());
    m_stContestVerion = jsonText(obj, "stContestVerion");
    m_extFields.clear();
    for (int i = 0;; ++i) {
        const QString stKey = QStringLiteral("extField_%1").arg(i);
        // Tests that the key is present, not its type: a null value does not end the loop and
        // reads as an empty text. With "extField_0" and "extField_2" only index 0 is read.
        if (!obj.contains(stKey))
            break;
        m_extFields.insert(i, obj.value(stKey).toString());
    }
    return *this;
}

QJsonObject SContestSettings::toJson()
{
    QJsonObject obj;
    obj.insert(QStringLiteral("Name"), m_stName);
    obj.insert(QStringLiteral("YourCall"), m_stYourCall);
    obj.insert(QStringLiteral("MyLocator"), m_stMyLocator);
    obj.insert(QStringLiteral("MyName"), m_stMyName);
    obj.insert(QStringLiteral("startDate"), contestDateText(m_dtStart));
    obj.insert(QStringLiteral("endDate"), contestDateText(m_dtEnd));
    obj.insert(QStringLiteral("Macros"), m_stMacros);
    obj.insert(QStringLiteral("FileName"), m_stFileName);
    obj.insert(QStringLiteral("ContestInfo"), m_stContestInfo);
    obj.insert(QStringLiteral("TransiverPower"), m_stTransiverPower);
    obj.insert(QStringLiteral("validModes"), m_stValidModes);
    obj.insert(QStringLiteral("validBands"), m_stValidBands);
    obj.insert(QStringLiteral("bAutoExchgCqZone"), m_bAutoExchgCqZone);
    obj.insert(QStringLiteral("bMergeModeMacros"), m_bMergeModeMacros);
    obj.insert(QStringLiteral("bMergeDefaultMacros"), m_bMergeDefaultMacros);
    obj.insert(QStringLiteral("bManualNR"), m_bManualNR);
    obj.insert(QStringLiteral("bSpaceNR"), m_bSpaceNR);
    obj.insert(QStringLiteral("bUserDefined"), m_bUserDefined);
    obj.insert(QStringLiteral("userDefinedData"), m_userDefinedData.toJson());
    obj.insert(QStringLiteral("stContestVerion"), m_stContestVerion);
    // One key per index up to the map's size; an index the map lacks is
    // written empty, so the reader finds no gap.
    for (int i = 0; i < m_extFields.size(); ++i)
        obj.insert(QStringLiteral("extField_%1").arg(i), m_extFields.value(i));
    // A snapshot: the setters do not touch it, so jsonCache() shows the record as it was at the
    // last toJson call.
    m_jsonCache = obj;
    return obj;
}

void SContestSettings::setExtFields(const QStringList &list)
{
    // Emptied first so that a shorter list leaves no old entries behind. Indexes then run from 0
    // without a gap, which is the numbering toJson writes.
    m_extFields.clear();
    for (int i = 0; i < list.size(); ++i)
        m_extFields.insert(i, list.at(i));
}

ContestList loadContestList(const QString &stFileName)
{
    ContestList list;
    const QString stPath = contestFilePath(stFileName);
    // canonicalFilePath follows symbolic links and is empty for a file that does not exist, which
    // the next test catches. That case and a failed open return the empty list without a warning.
    QFile file(QFileInfo(stPath).canonicalFilePath());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return list;
    QJsonParseError err {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray()) {
        qCWarning(lcContestFile).noquote()
            << QStringLiteral("%1 holds no list of contests (%2); read as empty, left as it is")
                   .arg(stPath,
                        err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not an array"));
        return list;
    }
    const QJsonArray array = doc.array();
    for (const QJsonValue &v : array) {
        if (!v.isObject())
            continue;
        auto pRecord = QSharedPointer<SContestSettings>::create();
        pRecord->fromJson(v.toObject());
        list.append(pRecord);
    }
    return list;
}

bool saveContestList(const ContestList &list, const QString &stFileName)
{
    QJsonArray array;
    for (const QSharedPointer<SContestSettings> &pRecord : list) {
        // Null entries are skipped as well. A dropped record is just not written; it stays in the
        // caller's list. For the others toJson also renews the cache, since the list shares its
        // records with the caller.
        if (pRecord && !pRecord->Name().isEmpty())
            array.append(pRecord->toJson());
    }
    const QString stPath = contestFilePath(stFileName);
    const QByteArray data = QJsonDocument(array).toJson(QJsonDocument::Indented);
    QSaveFile file(stPath);
    // The data goes to the write step only if the open succeeded; either failure ends in the same
    // warning.
    if (!file.open(QIODevice::WriteOnly) || !commitWholeFile(file, data)) {
        qCWarning(lcContestFile).noquote()
            << QStringLiteral("cannot write %1: %2; the old file is kept").arg(stPath, file.errorString());
        return false;
    }
    return true;
}

bool ensureContestMacroFile(const SContestSettings &settings)
{
    const QString stName = macroFilePart(settings.Macros());
    if (stName.isEmpty())
        return false;
    const QDir folder(contestMacrosDir());
    if (QFileInfo::exists(folder.filePath(stName)))
        return false;
    const QString &stModes = settings.validModes();
    // The search is case-sensitive and CW is asked first, so "SSB;CW;" picks CW.json. "RTTY;" or
    // an empty text stays with DIGI.json.
    QString stSource = QStringLiteral("DIGI.json");
    if (stModes.contains(QLatin1String("CW")))
        stSource = QStringLiteral("CW.json");
    else if (stModes.contains(QLatin1String("SSB")))
        stSource = QStringLiteral("SSB.json");
    // The source is the copy in the macros folder, not the resource, so
    // installDefaultContestMacroSets has to run earlier. QFile::copy does not overwrite an
    // existing target.
    return QFile::copy(folder.filePath(stSource), folder.filePath(stName));
}

QStringList installDefaultContestMacroSets()
{
    // Has to come before the copying, which finds the default files in these resources.
    initContestResources();
    QStringList lCopied;
    for (const QString &stName : {QStringLiteral("CW.json"), QStringLiteral("SSB.json"), QStringLiteral("DIGI.json")}) {
        if (installDefaultFile(stName, contestMacrosDir()))
            lCopied.append(stName);
    }
    return lCopied;
}

QStringList installDefaultContestModules()
{
    initContestResources();
    // Paths relative to the contests folder. For "kova/rules.js" the target folder is "kova" below
    // it and the name looked up is "rules.js", so no two entries may share a bare name.
    static const char *const kShipped[] = {"custom.qml",    "dxserial.qml",           "cqzone.qml",   "ituzone.qml",
                                           "stateprov.qml", "kova/ContestModule.qml", "kova/rules.js"};
    QStringList lCopied;
    const QDir folder(contestsDir());
    for (const char *pszPath : kShipped) {
        const QString stPath = QLatin1String(pszPath);
        const QFileInfo target(folder.filePath(stPath));
        // The resources hold each file under its bare name.
        if (installDefaultFile(target.fileName(), target.absolutePath()))
            lCopied.append(stPath);
    }
    return lCopied;
}

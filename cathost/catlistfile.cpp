/*
 * Reads, edits and rewrites the JSON list of configured CATs. The reading and the updating path
 * share one parser, which separates an acceptable list from content that must not be overwritten.
 * An update runs in three steps: openForUpdate loads the array, the caller changes it in memory,
 * and writeBack replaces the file. The edit functions work on the array alone and touch no file,
 * so they take effect on disk only within such an update.
 */
#include "cathost/catlistfile.h"

#include "cathost/cathostlog.h"
#include "platform/folders.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// Empty or whitespace-only content is an empty list.
ECatListStatus parseList(const QByteArray &baData, QJsonArray &arr)
{
    // Cleared first so that a caller ignoring the status still sees an empty list.
    arr = QJsonArray();
    // Opening for an update creates a missing file with zero bytes, which is no valid JSON;
    // without this case the first CAT could never be added.
    if (baData.trimmed().isEmpty())
        return ECatListStatus::Ok;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(baData, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return ECatListStatus::NotArray;
    arr = doc.array();
    return ECatListStatus::Ok;
}

} // namespace

QString CatListFile::path()
{
    return userDataDir() + QStringLiteral("/CatList.json");
}

QString CatListFile::openFailureText()
{
    return QStringLiteral("Couldn't open \"CatList.json\" file.");
}

QString CatListFile::notArrayText()
{
    return QStringLiteral("\"%1\" does not hold a list of CATs; it is left as it is.").arg(path());
}

ECatListStatus CatListFile::read(QJsonArray &arr)
{
    arr = QJsonArray();
    QFile file(path());
    // Opening read-only does not create the file, so a missing list is reported as Unreadable
    // here, whereas openForUpdate creates it and returns Ok.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCatHost).noquote() << openFailureText();
        return ECatListStatus::Unreadable;
    }
    const ECatListStatus eStatus = parseList(file.readAll(), arr);
    if (eStatus == ECatListStatus::NotArray)
        qCWarning(lcCatHost).noquote() << notArrayText();
    return eStatus;
}

// The output is cleared before the file is read, so it never keeps an old value on failure. A
// matching CAT gives true even when the requested field is absent or unknown, with the output
// empty.
bool CatListFile::getCatField(const QString &stName, QString &stOut, int iField)
{
    stOut.clear();
    QJsonArray arr;
    if (read(arr) != ECatListStatus::Ok)
        return false;
    for (const QJsonValue &v : qAsConst(arr)) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("Name")).toString() != stName)
            continue;
        if (iField == 0)
            stOut = o.value(QStringLiteral("DllName")).toString();
        else if (iField == 1)
            stOut = o.value(QStringLiteral("Name")).toString();
        return true;
    }
    return false;
}

QByteArray CatListFile::toJson(const QJsonArray &arr)
{
    return QJsonDocument(arr).toJson(QJsonDocument::Indented);
}

// The scan stops at the first match and keeps its position. With A and C in the list, editing A
// into B gives B, C; adding a new entry named C replaces the existing C, so no second one appears.
// An edit that matches nothing changes nothing.
bool CatListFile::saveEntry(QJsonArray &arr, const QJsonObject &entry, const QString &stOldName, bool bNew)
{
    const QString stNewName = entry.value(QStringLiteral("Name")).toString();
    for (int i = 0; i < arr.size(); ++i) {
        if (!arr.at(i).isObject())
            continue;
        const QString stName = arr.at(i).toObject().value(QStringLiteral("Name")).toString();
        if ((!bNew && stName == stOldName) || stName == stNewName) {
            arr.replace(i, entry);
            return true;
        }
    }
    if (!bNew)
        return false;
    arr.append(entry);
    return true;
}

bool CatListFile::removeEntry(QJsonArray &arr, const QString &stName)
{
    for (int i = 0; i < arr.size(); ++i) {
        if (arr.at(i).isObject() && arr.at(i).toObject().value(QStringLiteral("Name")).toString() == stName) {
            // Returning at once matters because the removal shifts the later indexes; further
            // entries of the same name stay.
            arr.removeAt(i);
            return true;
        }
    }
    return false;
}

ECatListStatus CatListFile::openForUpdate(QJsonArray &arr)
{
    QFile file(path());
    // Write access is requested already for the reading, so a file that cannot be written stops
    // the update before the array is changed.
    if (!file.open(QIODevice::ReadWrite)) {
        qCWarning(lcCatHost).noquote() << openFailureText();
        return ECatListStatus::Unreadable;
    }
    const ECatListStatus eStatus = parseList(file.readAll(), arr);
    if (eStatus == ECatListStatus::NotArray)
        qCWarning(lcCatHost).noquote() << notArrayText();
    return eStatus;
}

// Call this only after openForUpdate returned Ok: the Truncate flag discards the old content as
// the file opens, and that earlier status is what protects a file holding something else.
ECatListStatus CatListFile::writeBack(const QJsonArray &arr)
{
    QFile file(path());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(lcCatHost).noquote() << openFailureText();
        return ECatListStatus::Unreadable;
    }
    const QByteArray baData = toJson(arr);
    // A short count and the -1 of a failed write both differ from the size, and both are reported
    // as Unreadable.
    if (file.write(baData) != baData.size()) {
        qCWarning(lcCatHost).noquote() << openFailureText();
        return ECatListStatus::Unreadable;
    }
    return ECatListStatus::Ok;
}

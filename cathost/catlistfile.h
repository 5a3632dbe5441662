#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// CatList.json in the user data root: one JSON array whose object elements
// are the configured CATs ("Name", "DllName", "Description"). Elements that
// are not objects are skipped by every reader and kept by every writer.
//
// A file that exists but does not hold a JSON array is never overwritten:
// readers see no CATs (with a log warning), writers refuse and say so. An
// absent or empty file is an empty list. GUI thread only.

enum class ECatListStatus {
    Ok,
    Unreadable, // missing or cannot be opened
    NotArray, // exists but holds something other than a JSON array
};

class CatListFile
{
public:
    static QString path(); // userDataDir() + "/CatList.json"

    // The array of the file; an empty array unless the status is Ok.
    static ECatListStatus read(QJsonArray &arr);

    // Field 0 "DllName", field 1 "Name" of the first object named stName
    // (exact, case-sensitive); any other field leaves stOut empty. False
    // when the file cannot be read or holds no such CAT.
    static bool getCatField(const QString &stName, QString &stOut, int iField);

    // Opens the file for reading and writing (created when missing), reads
    // it, lets fnChange alter the array and writes it back whole. Nothing is
    // written when the file cannot be opened or does not hold an array.
    template <typename F> static ECatListStatus update(F fnChange)
    {
        QJsonArray arr;
        const ECatListStatus eStatus = openForUpdate(arr);
        if (eStatus != ECatListStatus::Ok)
            return eStatus;
        fnChange(arr);
        return writeBack(arr);
    }

    // The file's bytes for an array: indented JSON, four spaces a level,
    // members in key order.
    static QByteArray toJson(const QJsonArray &arr);

    // Array edits of the entry dialog and the delete button.
    // Replaces the first object that matches (when editing: named
    // stOldName; in both modes: named like the new entry) or, with no match,
    // appends the entry when bNew. Returns whether something changed.
    static bool saveEntry(QJsonArray &arr, const QJsonObject &entry, const QString &stOldName, bool bNew);
    // Removes the first object named stName; false when there is none.
    static bool removeEntry(QJsonArray &arr, const QString &stName);

    // The log text of an unreadable file.
    static QString openFailureText();
    // The text of a file that is not a list, for the log and a box.
    static QString notArrayText();

private:
    static ECatListStatus openForUpdate(QJsonArray &arr);
    static ECatListStatus writeBack(const QJsonArray &arr);
};

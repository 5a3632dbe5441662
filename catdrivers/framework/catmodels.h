#pragma once

// The two small constant tables of every driver library: the default-mode
// lists (the same in every library) and the library's own model table.

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>

// ---------------------------------------------------------------------------
// Default-mode lists. The settings store a position in each list ("idefCW",
// "idefDIG", "idefVoice"), counted from 0; the host turns the names into CAT
// mode codes (catModeCodeForDefaultName in catinterface.h).

const QStringList &listDefCW();
const QStringList &listDefDIG();
const QStringList &listDefVoice();

// The entry at a stored position; a position below 0 or not below the
// list's length gives the first entry.
QString defaultModeName(const QStringList &list, int iIndex);

// ---------------------------------------------------------------------------
// Model table

// One row as a driver library writes it down.
struct SCatModel
{
    const char *pszName; // listed by the settings dialog, "ModelList=" element
    int iModelId; // stored as "imodelID", branched on by the protocol code
    const char *pszPicture; // file under ":/res/" in the library's resources
};

// A driver library's model table: two hash tables keyed by the model name,
// filled once and never changed. Names are compared exactly (letter case
// counts). Listings follow the hash iteration order, which is not fixed.
class CCatModelTable
{
public:
    CCatModelTable(std::initializer_list<SCatModel> rows);

    // -1 when the name is not in the table.
    int modelId(const QString &stName) const;
    // Empty when no name has the id; with several names for one id, the first
    // met in iteration order.
    QString modelName(int iModelId) const;
    // Empty when the name is not in the table.
    QString modelPicture(const QString &stName) const;
    QStringList modelNames() const;
    // Every name followed by ";", the value of the "ModelList=" line.
    QString modelNamesJoined() const;
    int size() const { return m_hashModelIds.size(); }

private:
    QHash<QString, int> m_hashModelIds;
    QHash<QString, QString> m_hashModelPictures;
};

/*
 * Holds the fixed lists and lookup tables from which a driver library answers questions about
 * default modes and models. A stored list position becomes a mode name through defaultModeName. A
 * CCatModelTable is filled by its constructor and then only read, by name through a hash lookup or
 * by id through a scan.
 */
#include "catdrivers/framework/catmodels.h"

namespace {

// Settings store positions in these arrays, so inserting or reordering entries changes what saved
// values mean. Position 2 is "USB" here but "PKT" in kDefDIG.
const char *const kDefCW[] = {"CW", "CWR", "USB", "LSB", "PKT", "PKTR", "NONE"};
const char *const kDefDIG[] = {"USB", "LSB", "PKT", "PKTR", "NONE"};
const char *const kDefVoice[] = {"SSB", "USB", "LSB", "NONE"};

template <size_t N> QStringList toList(const char *const (&entries)[N])
{
    QStringList list;
    list.reserve(int(N));
    for (const char *psz : entries)
        list.append(QString::fromLatin1(psz));
    return list;
}

} // namespace

// Function-local statics: safe to use from other static initialisers and
// built once, thread-safely.
const QStringList &listDefCW()
{
    static const QStringList list = toList(kDefCW);
    return list;
}

const QStringList &listDefDIG()
{
    static const QStringList list = toList(kDefDIG);
    return list;
}

const QStringList &listDefVoice()
{
    static const QStringList list = toList(kDefVoice);
    return list;
}

QString defaultModeName(const QStringList &list, int iIndex)
{
    if (list.isEmpty())
        return QString();
    if (iIndex < 0 || iIndex >= list.size())
        return list.first();
    return list.at(iIndex);
}

CCatModelTable::CCatModelTable(std::initializer_list<SCatModel> rows)
{
    // Inserting an existing key replaces its value, so of two rows with one name the later wins in
    // both hashes, and id and picture still come from the same row.
    for (const SCatModel &row : rows) {
        const QString stName = QString::fromUtf8(row.pszName);
        m_hashModelIds.insert(stName, row.iModelId);
        m_hashModelPictures.insert(stName, QString::fromUtf8(row.pszPicture));
    }
}

int CCatModelTable::modelId(const QString &stName) const
{
    return m_hashModelIds.value(stName, -1);
}

QString CCatModelTable::modelName(int iModelId) const
{
    for (auto it = m_hashModelIds.constBegin(); it != m_hashModelIds.constEnd(); ++it) {
        if (it.value() == iModelId)
            return it.key();
    }
    return QString();
}

QString CCatModelTable::modelPicture(const QString &stName) const
{
    return m_hashModelPictures.value(stName);
}

QStringList CCatModelTable::modelNames() const
{
    return m_hashModelIds.keys();
}

QString CCatModelTable::modelNamesJoined() const
{
    QString st;
    for (auto it = m_hashModelIds.constBegin(); it != m_hashModelIds.constEnd(); ++it)
        st += it.key() + QLatin1Char(';');
    return st;
}

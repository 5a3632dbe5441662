#pragma once

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <mutex>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcCountry)

// The prefix database: countries (DXCC entities) and the call-sign prefixes
// that belong to them, read from the CTY-format country files (cty.dat,
// pfx.dat) and calls.dat. All tables are process-wide.
//
// Threading: one process-wide recursive mutex, dxccMutex(), guards these
// tables and the resolver's cache. Loads hold it while they change the
// tables (never while a message box is open); every reader holds it while it
// reads (the resolver and the country-list look-ups take it themselves; other
// readers use DxccLock).

// One prefix, or in an entity's exceptions one call pattern, with its zones
// and position.
struct DxccPrefixEntry
{
    qint32 m_iDxccEntry = 0; // index in the entity list
    QString m_stDomain; // region name, optionally followed by "[id]"
    quint8 m_cWaz = 0; // CQ zone
    quint8 m_cItu = 0; // ITU zone
    quint16 m_cReserved = 0; // always 0
    qint32 m_iTimeZone = 0; // offset from UTC, minutes
    double m_Lat = 0.0; // degrees north
    double m_Long = 0.0; // degrees east
    QString m_stPattern; // call pattern of an exception entry
};

// One country as the CTY files define it. Owns its exception list.
class DxccEntity
{
public:
    QString m_stValidPrefix; // real prefix of an entity with a pseudo prefix
    QString m_stCountryName;
    quint8 m_cContinent = 0; // 0 EU, 1 NA, 2 SA, 3 AS, 4 AF, 5 OC
    std::unique_ptr<QList<DxccPrefixEntry>> m_pExceptions; // from later files (pfx.dat)
    QString m_stOfficialPrefix;

    // dxccEntityNamePart(true).
    QString GetOfficialPrefix() const { return dxccEntityNamePart(true); }
    // Two-letter code of m_cContinent; empty for an index outside 0..5.
    QString GetContinent() const;
    QString fullContinent() const;
    // m_stOfficialPrefix split at its first "=": the whole text when there is
    // none or it stands first, else the part before (bLeft) or after it.
    QString dxccEntityNamePart(bool bLeft) const;
};

// Continent code and name of an index (empty outside 0..5).
QString continentCode(int iContinent);
QString continentName(int iContinent);

// One key of the prefix index.
struct DxccPrefixKey
{
    QString stKey;
    qint32 iPrefixIdx = 0; // index in the prefix-entry list
    qint32 iExact = 0; // 1 when the key is a whole call ("=CALL")
};

struct DxccTables
{
    std::vector<DxccEntity> vEntities;
    QVector<DxccPrefixEntry> vPrefixEntries;
    // Sorted by key without regard to case; keys are unique. While a CTY
    // file is read, new keys are appended and the index is sorted once at
    // its end; setIndexedKeys holds every key's case-folded form.
    std::vector<DxccPrefixKey> vPrefixIndex;
    QSet<QString> setIndexedKeys;
    QHash<QString, QString> hReplacements; // whole call -> replacement

    // Code maps; updated after each CTY file, never emptied.
    QHash<qint32, qint32> hCodeToPrefixEntry;
    QHash<qint32, QString> hCodeToOfficialPrefix;
    // Official prefix -> DXCC code, codes above 0, ascending by prefix.
    QMap<QString, qint32> hOfficialPrefixToCode;
    QHash<qint32, QString> hCodeToCountryName;
    QHash<qint32, QString> hCodeToFlagPath;
    QHash<QString, qint32> hCountryNameToCode;

    // CTY files read since the last CDxccDatabase handle was made.
    int iCtyFileCounter = 0;
    // Prefix entries of each entity, in list order, for the reuse of equal
    // entries while a first file is read.
    QHash<qint32, QVector<qint32>> hEntriesOfEntity;
};

std::recursive_mutex &dxccMutex();
using DxccLock = std::lock_guard<std::recursive_mutex>;

// The process-wide tables. Hold dxccMutex() while using them.
DxccTables &dxccTables();

// Binary search of the prefix index (case-insensitive): the position of the
// key, or, when it is absent, its insertion point with bit 31 set (negative).
qint32 findPrefixKey(const QString &stKey);

// The prefix entry the code maps give for a DXCC code, or a shared all-zero
// entry when the code is absent or its index is out of range.
const DxccPrefixEntry &dxccPrefixRecordOfEntity(qint32 iCode);

// Empties every table (code maps included) and the resolver cache. The
// program never does this (a reload reads over the tables); tests do.
void clearDxccTables();

// Marks the start of a load sequence: the CTY file counter goes back to 0, so
// the next CTY file creates entities, prefix entries and index keys and later
// ones add exceptions. The tables outlive the handle.
class CDxccDatabase
{
public:
    CDxccDatabase();
    ~CDxccDatabase() = default;

    // Reads one CTY-format file. False when the file cannot be opened,
    // after a warning box unless bTellFailure is false (off the GUI thread).
    bool loadCtyFile(const QString &stPath, bool bTellFailure = true);
    // Reads calls.dat into the replacement map; false (silently) when the
    // file cannot be opened.
    bool loadCallsFile(const QString &stPath);
    // Stores one header line and the prefix list that follows it
    // (",item,item,...,").
    void parseCtyEntity(const QString &stHeader, const QString &stPrefixList);
    // Rebuilds the code maps from the entity list.
    void buildCodeMaps();
};

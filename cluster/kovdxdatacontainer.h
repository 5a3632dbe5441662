#pragma once

#include "cluster/kovdxdata.h"

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVector>

// The spot filter: which spots enter the store's filtered view.
struct SDxSpotFilter
{
    SDxSpotFilter();
    SDxSpotFilter(const SDxSpotFilter &other) = default;
    // Copies every field except m_lstKnownModes, which keeps the target's list.
    SDxSpotFilter &operator=(const SDxSpotFilter &other);

    // Whether the spot passes (count threshold, bands, modes, DX station,
    // spotters). A spot without spotters never passes.
    bool passes(const CKovDxData &spot) const;
    // True when the mode is empty or not one of m_lstKnownModes.
    bool isOtherMode(const QString &stMode) const;

    QStringList m_lstBands; // empty = all
    QStringList m_lstModes; // may hold "All modes" and "OTHER"; empty = all
    QList<int> m_lstItuDx;
    QList<int> m_lstItuDe;
    QList<int> m_lstCqDx;
    QList<int> m_lstCqDe;
    QStringList m_lstDxccDx;
    QStringList m_lstDxccDe;
    QStringList m_lstContinentDx;
    QStringList m_lstContinentDe;
    int m_iCountSpotters = 0; // minimum spotters of an RBN spot / reports of a grabbed call
    bool m_bHideUndefBands = false;
    QStringList m_lstKnownModes;
};

// The spots of one UTC minute. Records are reached only through the
// indexes; a record that moved to a newer bucket stays in m_vSpots,
// unindexed, until the bucket is dropped.
// A record dropped by the cap or moved to a newer bucket is emptied (id
// -1) on the spot and the vector is compacted once such records outnumber
// the indexed ones.
struct CDxSpotBucket
{
    CDxSpotBucket();

    QVector<CKovDxData> m_vSpots;
    QMultiMap<QString, int> m_mapByCall;
    QMultiMap<int, int> m_mapById;
    QMultiMap<int, int> m_mapFilteredById;
    QMultiMap<double, int> m_mapFilteredByFq;
    int m_nEmptied = 0; // records of m_vSpots that are no longer indexed
};

// The process-wide store of spots and noticed calls: one bucket per UTC
// minute, repeated reports merged into one entry that takes a new id at
// every update, a filtered view that the queries read, and ageing on a
// one-minute timer.
//
// At most maxSpots() entries are held (kDefaultMaxSpots unless set): an
// add beyond it drops the entry least recently added or updated (the
// lowest id), whatever its minute, so a flood of distinct calls keeps the
// newest and the memory stays bounded.
//
// Threading: used from the GUI thread. addDxData, removeOld and the index
// rebuild of setFilter hold the (non-recursive) mutex; the queries,
// getDxData and setExpiration take no lock, as their callers share the
// GUI thread with the writers.
class CKovDxDataContainer : public QObject
{
    Q_OBJECT
public:
    explicit CKovDxDataContainer(QObject *parent = nullptr);
    ~CKovDxDataContainer() override;

    // The id now carried by the stored entry; -1 for a null spot or when the
    // spot was dropped as a duplicate. The caller's record is not changed.
    int addDxData(const CKovDxData *pSpot);
    // A copy of the indexed spot with that id; a default record when none.
    CKovDxData getDxData(int iId) const;
    // Filtered spots ordered by minute, then id; the last iMaxCount when
    // iMaxCount > 0. iFirstId < 1 starts at the first id, iMaxAge < 1 means
    // any age; bClusterOnly skips the program's own sources (0, 4, 5).
    QList<CKovDxData> getDxDataList(int iMaxCount, int iFirstId, int iMaxAge, bool bClusterOnly) const;
    // Filtered spots from dLow to dHigh kHz, ordered by minute, then
    // frequency; with bOnePerCall one entry per call.
    QList<CKovDxData> getDxDataByFq(double dLow, double dHigh, int iMaxCount, int iMaxAge, bool bOnePerCall) const;

    void setFilter(SDxSpotFilter filter);
    const SDxSpotFilter &filter() const { return m_filter; }
    bool isOtherMode(const QString &stMode) const { return m_filter.isOtherMode(stMode); }

    void setExpiration(int iSeconds) { m_iExpiration = iSeconds; }
    int expiration() const { return m_iExpiration; }
    // Drops every bucket whose minute lies iSeconds or more in the past;
    // iSeconds < 1 empties the store.
    void removeOld(int iSeconds);

    // Entries held at most. 20,000: a contest weekend's busiest feeds (the
    // whole RBN and a cluster) bring some 10 to 20 new or updated entries a
    // second, so the 15 minutes of the longest usual expiry hold up to
    // 18,000; the cap keeps all of those while bounding the memory of a
    // flood (about 1.5 KB an entry, some 30 MB) and the work of every
    // table reload.
    static constexpr int kDefaultMaxSpots = 20000;
    void setMaxSpots(int iMax) { m_iMaxSpots = qMax(1, iMax); }
    int maxSpots() const { return m_iMaxSpots; }
    // Entries held now (indexed, filtered or not).
    int count() const { return m_mapIdPlace.size(); }
    // The id of the last add (-1 before the first): a reader that keeps it
    // asks getDxDataList from the next id for what came since.
    int lastId() const { return m_iIdCounter; }
    // Whether the entry with that id is held and passes the filter.
    bool isListed(int iId) const;
    // Raised by every setFilter: a list read before holds other spots.
    int filterSerial() const { return m_iFilterSerial; }

    // The published store (set by the main window); nullptr before.
    static CKovDxDataContainer *instance();
    static void setInstance(CKovDxDataContainer *pContainer);

    // Minute number of a spot time (ms since the epoch / 60000).
    static int minuteOf(const QDateTime &dt);

protected:
    void timerEvent(QTimerEvent *pEvent) override;

private:
    void indexSpot(int iMinute, CDxSpotBucket *pBucket, int d);
    void unindexSpot(CDxSpotBucket *pBucket, int d);
    // Takes the record out of the indexes and empties it.
    void retireSpot(CDxSpotBucket *pBucket, int d);
    // Drops the lowest ids until the cap holds.
    void enforceCap();
    // Rewrites the bucket without its emptied records when they outnumber
    // the indexed ones.
    void compactIfSparse(int iMinute, CDxSpotBucket *pBucket);
    void dropBucket(QMap<int, CDxSpotBucket *>::iterator it);
    static void mergeInto(CKovDxData &stored, const CKovDxData &report);
    QMap<int, CDxSpotBucket *>::const_iterator firstBucket(int iMaxAge) const;

    int m_iIdCounter = -1;
    QMutex m_mutex;
    int m_iExpiration = 900;
    int m_iTimerId = 0;
    QMap<int, CDxSpotBucket *> m_mapBuckets;
    SDxSpotFilter m_filter;
    int m_iMaxSpots = kDefaultMaxSpots;
    int m_iFilterSerial = 0;
    // Every indexed entry: id -> (minute, index in its bucket), lowest id
    // (the least recently added or updated) first.
    QMap<int, QPair<int, int>> m_mapIdPlace;
};

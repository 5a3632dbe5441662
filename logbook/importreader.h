#pragma once

// The import's reading side: the record's row and duplicate keys, the
// tables the writer checks duplicates in, and the threads that cut and
// parse the input ahead of the writer (CHamLog::importRecords).

#include "logbook/logbatch.h"
#include "logbook/logrow.h"
#include "logbook/qsodata.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace logimport {

// The record's prefix index and entity, always from the resolver.
struct ImportCountry
{
    qint32 iPfx = -1;
    qint32 iCountry = 0;
};

ImportCountry importCountry(const QsoData &qso);

// The 41 column values of an imported record: the prefix index always from
// the resolver, the entity from the record or else from the resolver.
void importRow(const QsoData &qso, const ImportCountry &country, CLogRow &row);

constexpr int kCallColumn = 2; // of QsoData::sqlRow()

// The call-and-second rule's key, for duplicates inside one batch: the UTC
// second of the start and a hash of it and the call, made where the record
// is parsed. The call itself is compared in the rows (column 2).
struct CallSecond
{
    qint64 iSecond = 0;
    uint uiHash = 0;
};

CallSecond callSecondKey(const QsoData &qso);

// The rows of the open batch by call and start second: an open-addressing
// table of row positions, emptied with the batch. It holds no text of its
// own, so the writing thread neither copies nor frees the calls' strings
// (made, and freed, on the reading thread).
class CPendingRecords
{
public:
    // The row of rows with the key and the call of row, or -1.
    int find(const CallSecond &key, const CLogRow &row, const std::vector<CLogRow> &rows) const
    {
        if (m_vecSlots.empty())
            return -1;
        for (size_t i = key.uiHash & m_uiMask;; i = (i + 1) & m_uiMask) {
            const Slot &slot = m_vecSlots[i];
            if (slot.iRow < 0)
                return -1;
            if (slot.uiHash == key.uiHash && m_vecSeconds[size_t(slot.iRow)] == key.iSecond
                && rows[size_t(slot.iRow)].sameText(kCallColumn, row))
                return slot.iRow;
        }
    }
    // Row iRow (the next one: 0, 1, ...) has the key.
    void insert(const CallSecond &key, int iRow)
    {
        if (size_t(iRow + 1) * 2 > m_vecSlots.size())
            grow(size_t(iRow + 1) * 4);
        m_vecSeconds.resize(size_t(iRow + 1));
        m_vecSeconds[size_t(iRow)] = key.iSecond;
        place(key.uiHash, iRow);
    }
    void clear()
    {
        if (!m_vecSeconds.empty())
            std::fill(m_vecSlots.begin(), m_vecSlots.end(), Slot());
        m_vecSeconds.clear();
    }

private:
    struct Slot
    {
        uint uiHash = 0;
        int iRow = -1;
    };
    void place(uint uiHash, int iRow)
    {
        size_t i = uiHash & m_uiMask;
        while (m_vecSlots[i].iRow >= 0)
            i = (i + 1) & m_uiMask;
        m_vecSlots[i] = {uiHash, iRow};
    }
    void grow(size_t nAtLeast)
    {
        size_t n = 64;
        while (n < nAtLeast)
            n *= 2;
        std::vector<Slot> vecOld;
        vecOld.swap(m_vecSlots);
        m_vecSlots.assign(n, Slot());
        m_uiMask = n - 1;
        for (const Slot &slot : vecOld)
            if (slot.iRow >= 0)
                place(slot.uiHash, slot.iRow);
    }
    std::vector<Slot> m_vecSlots;
    size_t m_uiMask = 0;
    std::vector<qint64> m_vecSeconds; // by row
};

// Keys of the rows the import has written, each under the writer's commits
// made before it was written: a look-up in a snapshot that holds iCommits
// commits does not see a row written at or after them. Only the rows of
// the last kKeptCommits commits and of the open group are kept; a look-up
// in an older snapshot is made again by the writer.
constexpr int kKeptCommits = 4;

class CWrittenKeys
{
public:
    void add(int iCommits, const CallSecond &key, std::string stCall)
    {
        if (m_groups.empty() || m_groups.back().iCommits != iCommits)
            m_groups.push_back({iCommits, {}, {}});
        Group &g = m_groups.back();
        g.entries.push_back({key.uiHash, key.iSecond, std::move(stCall)});
        if (g.entries.size() * 2 > g.vecSlots.size()) {
            // Open addressing at most half full: rebuilt four times the
            // size, so each entry is placed a few times at most.
            size_t n = 64;
            while (n < g.entries.size() * 4)
                n *= 2;
            g.vecSlots.assign(n, -1);
            for (size_t i = 0; i < g.entries.size(); ++i)
                place(g, i);
        } else {
            place(g, g.entries.size() - 1);
        }
    }
    // A row with the key and call written at or after iCommits commits.
    bool contains(int iCommits, const CallSecond &key, const std::string &stCall) const
    {
        for (auto it = m_groups.rbegin(); it != m_groups.rend() && it->iCommits >= iCommits; ++it) {
            const Group &g = *it;
            const size_t uiMask = g.vecSlots.size() - 1;
            for (size_t i = key.uiHash & uiMask; g.vecSlots[i] >= 0; i = (i + 1) & uiMask) {
                const Entry &e = g.entries[size_t(g.vecSlots[i])];
                if (e.uiHash == key.uiHash && e.iSecond == key.iSecond && e.stCall == stCall)
                    return true;
            }
        }
        return false;
    }
    void dropBefore(int iCommits)
    {
        while (!m_groups.empty() && m_groups.front().iCommits < iCommits)
            m_groups.pop_front();
    }
    void clear() { m_groups.clear(); }

private:
    struct Entry
    {
        uint uiHash;
        qint64 iSecond;
        std::string stCall; // CLogRow::textKey
    };
    struct Group
    {
        int iCommits;
        std::vector<Entry> entries;
        std::vector<int> vecSlots; // entry positions, -1 free
    };
    static void place(Group &g, size_t iEntry)
    {
        const size_t uiMask = g.vecSlots.size() - 1;
        size_t i = g.entries[iEntry].uiHash & uiMask;
        while (g.vecSlots[i] >= 0)
            i = (i + 1) & uiMask;
        g.vecSlots[i] = int(iEntry);
    }
    std::deque<Group> m_groups;
};

// What tells the writer that rows came into the log other than through the
// import: another connection's commits change the data version, its own
// connection's writes (a QSO saved while the event loop ran) its count of
// changes.
struct LogState
{
    sqlite3_int64 iDataVersion = -1;
    sqlite3_int64 iChanges = -1;
    bool operator!=(const LogState &o) const { return iDataVersion != o.iDataVersion || iChanges != o.iChanges; }
};

LogState logState(sqlite3 *pDb);

// The file the import's parsing threads can look records up in, on
// connections of their own: the log's, while it runs in the write-ahead log
// (readers then see the commits, and do not hold the writer up); else empty.
QString lookUpFile(QSqlDatabase db);

// The threads that parse an import: n when given, else one fewer than
// the machine has cores, at most kMaxParseThreads. Three parse the records
// in about a third of the time the log takes to store them; more would only
// wait for the input and for the country tables' lock.
constexpr int kMaxParseThreads = 3;

int parseThreads(int n);

// One record as the parsing threads hand it over: the text, whether it
// goes to the bad-record report, and for a complete record what the checks
// and the batch need.
struct ImportItem
{
    QString stRecord;
    bool bCutShort = false; // the input ended inside it
    bool bBad = false;
    bool bComplete = false;
    CallSecond key;
    CLogRow row;
    // The look-up in the log on the parsing thread's own connection (see
    // CImportReader): the answer, and the writer's commits its snapshot
    // holds at least (-1: none made).
    bool bInSnapshot = false;
    int iSnapshotCommits = -1;
    std::string stCallKey; // row column 2, CLogRow::textKey
};

// Cuts the input into records and parses them on threads of the import's
// own, ahead of the thread that checks and writes the records, which takes
// them in the input's order. The threads work in chunks of iChunk records:
// one at a time holds the input and cuts its next chunk (so the chunks
// follow each other as the records do), then parses it into parse records
// of its own while the next thread cuts. Cut and not yet taken are at most
// kMaxChunks chunks, however long the input: a file never fills memory
// faster than the log takes it. The threads end at the input's end or when
// the object goes.
class CImportReader
{
public:
    // The next record's text; *pbAtEnd at the end of the input (the text
    // then unused), *pbCutShort when the input ended inside the record.
    using CutFn = std::function<QString(bool *pbAtEnd, bool *pbCutShort)>;
    // Parses a record into *pQso; false when it goes to the bad-record
    // report. With bResolveLater (see the constructor) the country fields
    // of a complete record are left to QsoData::resolveCountry.
    using ParseFn = std::function<bool(const QString &stRecord, bool bCutShort, QsoData *pQso)>;

    // Chunks cut and not yet taken; a thread that would cut one more waits
    // until the writer has taken kResumeChunks of them.
    static constexpr size_t kMaxChunks = 16;

    // With stLookUpFile each thread also looks the complete records of its
    // chunk up in that file, on a read-only connection of its own, in one
    // read transaction a chunk (see ImportItem).
    CImportReader(CutFn cut, ParseFn parse, bool bResolveLater, int nThreads, int iChunk,
                  const QString &stLookUpFile = QString());
    ~CImportReader();
    CImportReader(const CImportReader &) = delete;
    CImportReader &operator=(const CImportReader &) = delete;

    // The next records in order; empty once the input is exhausted. The
    // chunk before, its records dealt with, goes back to the parsing threads
    // (as do the rows of written batches, by release()): memory is then
    // freed by the threads that allocate it, and the writer does not contend
    // with them for the allocator's locks on every record.
    std::vector<ImportItem> next(std::vector<ImportItem> &&done);

    // The writer has committed iCommits times: a snapshot begun from now
    // holds every row written before.
    void setCommits(int iCommits) { m_iCommits.store(iCommits, std::memory_order_release); }

    // Hands the rows over to the parsing threads, which free them; rows is
    // empty afterwards. (Reused instead, rows grow to the longest record's
    // size, and all of them are kept: more memory for no gain.)
    void release(std::vector<CLogRow> &rows);

private:
    // A cutting thread that waits for room is woken once the writer has
    // taken this many chunks, so that the threads hand over in runs.
    static constexpr size_t kResumeChunks = kMaxChunks / 2;
    // The writer, when it has caught up, is woken once this many chunks
    // are ready in order (or the input has ended). Fewer than the cutters'
    // run: the parsing threads together produce chunks faster than the
    // writer takes them, and the writer only catches up at the start and
    // after a thread was held up; each chunk it waits for beyond the first
    // is time the import loses.
    static constexpr size_t kWriterResumeChunks = 2;

    struct Slot
    {
        std::vector<ImportItem> items;
        bool bReady = false;
    };

    // Chunks ready in order from the next one to take.
    size_t readyRun() const
    {
        size_t n = 0;
        while (m_iTaken + n < m_iCut && m_ring[(m_iTaken + n) % kMaxChunks].bReady)
            ++n;
        return n;
    }
    bool writerMayGo() const
    {
        const size_t n = readyRun();
        return n >= kWriterResumeChunks || (m_bInputEnd && n == m_iCut - m_iTaken);
    }

    void run();

    void runChunks(std::vector<QsoData> &vecParsed, std::vector<ImportCountry> &vecCountry, CCallSecondLookup *pLookUp);

    // The look-ups of a chunk's complete records in one read transaction.
    // The writer's commits are read before it begins, so its snapshot holds
    // at least those; a failing look-up leaves the whole chunk to the
    // writer's own.
    void lookUpChunk(std::vector<ImportItem> &chunk, CCallSecondLookup &lookUp);

    const CutFn m_cut;
    const ParseFn m_parse;
    const bool m_bResolveLater;
    const QByteArray m_baLookUpFile;
    std::atomic<int> m_iCommits {0};
    const size_t m_iChunk;
    std::mutex m_inputMutex; // held by the thread that cuts, before m_mutex
    std::mutex m_mutex;
    std::condition_variable m_cvData; // the writer waits for chunks
    std::condition_variable m_cvSpace; // a cutting thread waits for room
    std::vector<Slot> m_ring; // chunk i at i % kMaxChunks
    size_t m_iCut = 0; // chunks cut (or being cut)
    size_t m_iTaken = 0; // chunks taken by the writer
    bool m_bInputEnd = false;
    bool m_bStop = false;
    std::vector<std::vector<ImportItem>> m_spentChunks; // handed back by next()
    std::vector<CLogRow> m_spentRows; // handed back by release()
    int m_nCutterWaiting = 0; // on m_cvSpace
    bool m_bWriterWaiting = false; // on m_cvData
    std::vector<std::thread> m_threads;
};

} // namespace logimport

#include "logbook/hamlog.h"

#include "logbook/adiftagindex.h"

#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logbatch.h"
#include "logbook/logbooklog.h"
#include "logbook/logdb.h"
#include "logbook/logprogress.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "platform/wholefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>
#include <QTextStream>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QString tr(const char *sz)
{
    return QCoreApplication::translate("CHamLog", sz);
}

QString userDataFile(const char *szName)
{
    return QFileInfo(userDataDir() + QLatin1Char('/') + QLatin1String(szName)).absoluteFilePath();
}

// Creates (truncating) a report file; null when it cannot be created.
QTextStream *openReport(const char *szName, std::unique_ptr<QFile> &file)
{
    QDir().mkpath(userDataDir());
    file = std::make_unique<QFile>(userDataFile(szName));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcLogbook) << "report file not created:" << file->fileName();
        file.reset();
        return nullptr;
    }
    auto *pStream = new QTextStream(file.get());
    pStream->setCodec("UTF-8");
    return pStream;
}

// The record's prefix index and entity, always from the resolver.
struct ImportCountry
{
    qint32 iPfx = -1;
    qint32 iCountry = 0;
};

ImportCountry importCountry(const QsoData &qso)
{
    ImportCountry c;
    c.iPfx = lookupDxcc(qso.stCall, nullptr, &c.iCountry);
    return c;
}

// The 41 column values of an imported record: the prefix index always from
// the resolver, the entity from the record or else from the resolver.
void importRow(const QsoData &qso, const ImportCountry &country, CLogRow &row)
{
    qso.sqlRow(row);
    row.setInteger(9, country.iPfx); // dxPfx, signed (the record's own prefix index is not stored)
    if (qso.iDxcc == 0)
        row.setInteger(31, static_cast<uint>(qMax(country.iCountry, 0)));
}

constexpr int kCallColumn = 2; // of QsoData::sqlRow()

// The call-and-second rule's key, for duplicates inside one batch: the UTC
// second of the start and a hash of it and the call, made where the record
// is parsed. The call itself is compared in the rows (column 2).
struct CallSecond
{
    qint64 iSecond = 0;
    uint uiHash = 0;
};

CallSecond callSecondKey(const QsoData &qso)
{
    const qint64 iMs = qso.startTime(false).toMSecsSinceEpoch();
    // Floor division: a second before 1970 holds its milliseconds too.
    const qint64 iSecond = iMs >= 0 ? iMs / 1000 : -((-iMs + 999) / 1000);
    return {iSecond, qHash(qso.stCall) ^ qHash(iSecond)};
}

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

LogState logState(sqlite3 *pDb)
{
    LogState state;
    sqlite3_stmt *pStmt = nullptr;
    if (sqlite3_prepare_v2(pDb, "PRAGMA data_version", -1, &pStmt, nullptr) == SQLITE_OK
        && sqlite3_step(pStmt) == SQLITE_ROW)
        state.iDataVersion = sqlite3_column_int64(pStmt, 0);
    sqlite3_finalize(pStmt);
    state.iChanges = sqlite3_total_changes64(pDb);
    return state;
}

// The file the import's parsing threads can look records up in, on
// connections of their own: the log's, while it runs in the write-ahead log
// (readers then see the commits, and do not hold the writer up); else empty.
QString lookUpFile(QSqlDatabase db)
{
    sqlite3 *pDb = sqliteHandle(db);
    const QString stFile = db.databaseName();
    if (!pDb || stFile.isEmpty() || stFile.startsWith(QLatin1Char(':')) || !QFileInfo(stFile).isFile())
        return QString();
    sqlite3_stmt *pStmt = nullptr;
    bool bWal = false;
    if (sqlite3_prepare_v2(pDb, "PRAGMA journal_mode", -1, &pStmt, nullptr) == SQLITE_OK
        && sqlite3_step(pStmt) == SQLITE_ROW)
        bWal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(pStmt, 0)), "wal") == 0;
    sqlite3_finalize(pStmt);
    return bWal ? stFile : QString();
}

// The threads that parse an import: n when given, else one fewer than
// the machine has cores, at most kMaxParseThreads. Three parse the records
// in about a third of the time the log takes to store them; more would only
// wait for the input and for the country tables' lock.
constexpr int kMaxParseThreads = 3;

int parseThreads(int n)
{
    if (n > 0)
        return n;
    return qBound(1, QThread::idealThreadCount() - 1, kMaxParseThreads);
}

const QString &insertStatement()
{
    static const QString s_st = QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                                + QStringLiteral("VALUES ") + QsoData::sqlBindNames();
    return s_st;
}

// The batches written since the last commit are committed together (a
// commit group) once they hold kGroupRows rows or kEventIntervalMs have
// passed, whichever comes first, and the event loop runs right after each
// such commit, with no transaction open. Each commit writes the index pages
// its rows share once, so larger groups write fewer pages to the
// write-ahead log (with 5,000 rows about a sixth fewer than with groups of
// 20 ms); the row bound keeps what an interrupted import can lose the same
// on any machine, the time bound keeps the progress dialog moving ten times
// a second where the import is slow.
constexpr int kGroupRows = 5000;
constexpr qint64 kEventIntervalMs = 100;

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
                  const QString &stLookUpFile = QString())
        : m_cut(std::move(cut)), m_parse(std::move(parse)), m_bResolveLater(bResolveLater),
          m_baLookUpFile(QFile::encodeName(stLookUpFile)), m_iChunk(size_t(qMax(iChunk, 1))), m_ring(kMaxChunks)
    {
        for (int i = 0; i < qMax(nThreads, 1); ++i)
            m_threads.emplace_back([this]() { run(); });
    }
    ~CImportReader()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_cvSpace.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    CImportReader(const CImportReader &) = delete;
    CImportReader &operator=(const CImportReader &) = delete;

    // The next records in order; empty once the input is exhausted. The
    // chunk before, its records dealt with, goes back to the parsing threads
    // (as do the rows of written batches, by release()): memory is then
    // freed by the threads that allocate it, and the writer does not contend
    // with them for the allocator's locks on every record.
    std::vector<ImportItem> next(std::vector<ImportItem> &&done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (done.capacity() > 0 && m_spentChunks.size() < kMaxChunks)
            m_spentChunks.push_back(std::move(done));
        if (!writerMayGo()) {
            // Waits for a few chunks, not for the first one: each wake-up
            // costs more than many records under a loaded machine.
            m_bWriterWaiting = true;
            m_cvData.wait(lock, [this]() { return writerMayGo(); });
            m_bWriterWaiting = false;
        }
        if (readyRun() == 0)
            return {};
        Slot &slot = m_ring[m_iTaken % kMaxChunks];
        std::vector<ImportItem> chunk = std::move(slot.items);
        slot.items.clear();
        slot.bReady = false;
        ++m_iTaken;
        const bool bWake = m_nCutterWaiting > 0 && m_iCut - m_iTaken <= kMaxChunks - kResumeChunks;
        lock.unlock();
        if (bWake)
            m_cvSpace.notify_all();
        return chunk;
    }

    // The writer has committed iCommits times: a snapshot begun from now
    // holds every row written before.
    void setCommits(int iCommits) { m_iCommits.store(iCommits, std::memory_order_release); }

    // Hands the rows over to the parsing threads, which free them; rows is
    // empty afterwards. (Reused instead, rows grow to the longest record's
    // size, and all of them are kept: more memory for no gain.)
    void release(std::vector<CLogRow> &rows)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (CLogRow &row : rows)
                m_spentRows.push_back(std::move(row));
        }
        rows.clear();
    }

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

    void run()
    {
        // A parse record per record of a chunk: the country look-ups of a
        // chunk run together, after its records are parsed.
        std::vector<QsoData> vecParsed(m_iChunk);
        std::vector<ImportCountry> vecCountry(m_iChunk);
        sqlite3 *pLookUpDb = nullptr;
        std::unique_ptr<CCallSecondLookup> lookUp;
        if (!m_baLookUpFile.isEmpty()
            && sqlite3_open_v2(m_baLookUpFile.constData(), &pLookUpDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(pLookUpDb, 100);
            lookUp = std::make_unique<CCallSecondLookup>(pLookUpDb);
            if (!lookUp->usable())
                lookUp.reset();
        }
        runChunks(vecParsed, vecCountry, lookUp.get());
        lookUp.reset();
        sqlite3_close(pLookUpDb);
    }

    void runChunks(std::vector<QsoData> &vecParsed, std::vector<ImportCountry> &vecCountry, CCallSecondLookup *pLookUp)
    {
        for (;;) {
            std::unique_lock<std::mutex> inputLock(m_inputMutex);
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_iCut - m_iTaken >= kMaxChunks && !m_bStop) {
                ++m_nCutterWaiting;
                m_cvSpace.wait(lock, [this]() { return m_iCut - m_iTaken <= kMaxChunks - kResumeChunks || m_bStop; });
                --m_nCutterWaiting;
            }
            if (m_bStop || m_bInputEnd)
                return;
            const size_t iSeq = m_iCut++;
            // What the writer handed back is taken along, to be reused (the
            // chunk) or freed (the rows) here.
            std::vector<ImportItem> chunk;
            if (!m_spentChunks.empty()) {
                chunk = std::move(m_spentChunks.back());
                m_spentChunks.pop_back();
            }
            std::vector<CLogRow> vecRows;
            vecRows.swap(m_spentRows);
            lock.unlock();

            chunk.clear();
            chunk.reserve(m_iChunk);
            bool bEnd = false;
            while (chunk.size() < m_iChunk) {
                ImportItem item;
                item.stRecord = m_cut(&bEnd, &item.bCutShort);
                if (bEnd)
                    break;
                chunk.push_back(std::move(item));
            }
            if (bEnd) {
                lock.lock();
                m_bInputEnd = true;
                // An empty last chunk is no chunk (no other thread has cut
                // since: this one holds the input).
                if (chunk.empty())
                    m_iCut = iSeq;
                const bool bWake = m_bWriterWaiting && writerMayGo();
                lock.unlock();
                if (bWake)
                    m_cvData.notify_one();
                // The others, waiting for the input or for room, see the end.
                m_cvSpace.notify_all();
            }
            inputLock.unlock();
            vecRows.clear();
            if (chunk.empty())
                return;

            for (size_t i = 0; i < chunk.size(); ++i) {
                ImportItem &item = chunk[i];
                item.bBad = !m_parse(item.stRecord, item.bCutShort, &vecParsed[i]);
                item.bComplete = (vecParsed[i].stateFlags & QsoData::StateComplete) != 0;
            }
            {
                // The look-ups hold the country tables' lock, which every
                // look-up takes: held once for the chunk, the parsing
                // threads wait for each other once a chunk, not twice a
                // record, and a look-up finds the tables in its cache.
                DxccLock dxccLock(dxccMutex());
                for (size_t i = 0; i < chunk.size(); ++i) {
                    if (!chunk[i].bComplete)
                        continue;
                    // The look-up the deferred parse step makes gives the
                    // row's values too.
                    if (m_bResolveLater)
                        vecCountry[i].iPfx = vecParsed[i].resolveCountry(&vecCountry[i].iCountry);
                    else
                        vecCountry[i] = importCountry(vecParsed[i]);
                }
            }
            for (size_t i = 0; i < chunk.size(); ++i) {
                ImportItem &item = chunk[i];
                if (item.bComplete) {
                    item.key = callSecondKey(vecParsed[i]);
                    importRow(vecParsed[i], vecCountry[i], item.row);
                    item.stCallKey = item.row.textKey(kCallColumn);
                }
            }
            if (pLookUp)
                lookUpChunk(chunk, *pLookUp);
            lock.lock();
            Slot &slot = m_ring[iSeq % kMaxChunks];
            slot.items = std::move(chunk);
            slot.bReady = true;
            const bool bWake = m_bWriterWaiting && writerMayGo();
            lock.unlock();
            if (bWake)
                m_cvData.notify_one();
        }
    }

    // The look-ups of a chunk's complete records in one read transaction.
    // The writer's commits are read before it begins, so its snapshot holds
    // at least those; a failing look-up leaves the whole chunk to the
    // writer's own.
    void lookUpChunk(std::vector<ImportItem> &chunk, CCallSecondLookup &lookUp)
    {
        const int iCommits = m_iCommits.load(std::memory_order_acquire);
        bool bFailed = false;
        for (ImportItem &item : chunk) {
            if (!item.bComplete || bFailed)
                continue;
            item.bInSnapshot = lookUp.find(item.row, nullptr);
            bFailed = lookUp.lastFailed();
        }
        lookUp.release();
        for (ImportItem &item : chunk)
            item.iSnapshotCommits = bFailed ? -1 : iCommits;
    }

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

} // namespace

CHamLog::CHamLog() = default;

CHamLog::~CHamLog()
{
    delete m_pExistsStream;
    delete m_pBadStream;
}

bool CHamLog::addQso(QsoData *pQso)
{
    return CDBQuorvel::instance()->addQso(pQso);
}

namespace {

// True when text left after the last "<EOR>" holds a field ("<" + name +
// ":"): a record the input ended in, not trailing text.
bool holdsAdifField(const QString &st)
{
    for (int i = st.indexOf(QLatin1Char('<')); i >= 0; i = st.indexOf(QLatin1Char('<'), i + 1)) {
        int j = i + 1;
        while (j < st.size() && !st.at(j).isSpace() && st.at(j) != QLatin1Char('<') && st.at(j) != QLatin1Char('>')
               && st.at(j) != QLatin1Char(':'))
            ++j;
        if (j > i + 1 && j < st.size() && st.at(j) == QLatin1Char(':'))
            return true;
    }
    return false;
}

} // namespace

namespace {

// The first "<EOR>" (szName "EOR") or "<EOH>" at or after iFrom and before
// iTo (-1: the end), in any case, or -1: what QString::indexOf with
// Qt::CaseInsensitive finds (no other character folds to these letters),
// without folding every character.
int findMark(const QString &st, int iFrom, const char *szName, int iTo = -1)
{
    const QChar *p = st.constData();
    const int n = iTo < 0 ? st.size() : qMin(st.size(), iTo + 4);
    const int iSize = st.size();
    for (int i = nextOfEither(p, qMax(iFrom, 0), iSize, '<', '<'); i >= 0 && i + 4 < n;
         i = nextOfEither(p, i + 1, iSize, '<', '<')) {
        if ((p[i + 1].unicode() | 0x20) == ushort(szName[0] | 0x20)
            && (p[i + 2].unicode() | 0x20) == ushort(szName[1] | 0x20)
            && (p[i + 3].unicode() | 0x20) == ushort(szName[2] | 0x20) && p[i + 4] == QLatin1Char('>'))
            return i;
    }
    return -1;
}

} // namespace

QString CHamLog::readAdifRecord(QTextStream &in, QsoData *pQso, bool *pbAtEnd)
{
    bool bCutShort = false;
    QString stRecord = cutAdifRecord(in, pbAtEnd, &bCutShort);
    if (*pbAtEnd)
        return QString();
    if (!parseAdifRecord(stRecord, bCutShort, pQso) && m_pBadStream)
        *m_pBadStream << stRecord << '\n';
    return stRecord;
}

bool CHamLog::parseAdifRecord(const QString &stRecord, bool bCutShort, QsoData *pQso, bool bResolveCountry)
{
    const bool bParsed = pQso->fromAdif(stRecord, bResolveCountry && !bCutShort);
    if (!bCutShort)
        return bParsed;
    pQso->stateFlags &= ~QsoData::StateComplete;
    return false;
}

QString CHamLog::cutAdifRecord(QTextStream &in, bool *pbAtEnd, bool *pbCutShort)
{
    const int kMarkSize = 5; // "<EOR>", "<EOH>"
    if (m_iAdifFrom > m_stAdifBuffer.size())
        m_iAdifFrom = 0;
    int iEor = findMark(m_stAdifBuffer, m_iAdifFrom, "EOR");
    // Where the searches below go on from: what lies in front has been
    // searched already, so a buffer that grows by many blocks without a
    // mark (a damaged file) is still read in one pass. A mark may straddle
    // the end of a block, hence the step back.
    int iSearched = m_stAdifBuffer.size();
    while (iEor < 0) {
        // The records taken are dropped only now: removing each one from
        // the front would move the rest of the block every time.
        m_stAdifBuffer.remove(0, m_iAdifFrom);
        iSearched -= m_iAdifFrom;
        m_iAdifFrom = 0;
        // Read in blocks, not lines, so that line ends inside values stay
        // exactly as written and their ADIF lengths still add up.
        const QString stBlock = in.read(16384);
        if (stBlock.isEmpty()) {
            if (!holdsAdifField(m_stAdifBuffer)) {
                *pbAtEnd = true;
                return QString();
            }
            // The input ends inside a record: report it as rejected rather
            // than lose it. It is not stored even when its fields would do,
            // since a file cut short may have lost fields of it, and a
            // shortened QSO in the log would make the whole one count as
            // already there when the repaired file is imported again. The
            // end is seen on the next call.
            QString stRecord = m_stAdifBuffer.trimmed();
            m_stAdifBuffer.clear();
            qCWarning(lcLogbook) << "ADIF input ends inside a record (no <EOR>):" << stRecord.left(80);
            *pbCutShort = true;
            return stRecord;
        }
        m_stAdifBuffer += stBlock;
        // A header end in front of the searched part stands at the very
        // start, where it stays (any other was dropped when it was found).
        const int iFrom = qMax(0, iSearched - (kMarkSize - 1));
        // Only a header end before the first record end matters below, so
        // neither search goes past that (the whole buffer for every block
        // would be searched again and again).
        iEor = findMark(m_stAdifBuffer, iFrom, "EOR");
        const int iEoh = findMark(m_stAdifBuffer, 0, "EOH", 1) == 0 ? 0 : findMark(m_stAdifBuffer, iFrom, "EOH", iEor);
        iSearched = m_stAdifBuffer.size();
        if (iEoh > 0 && (iEor < 0 || iEoh < iEor)) {
            m_stAdifBuffer.remove(0, iEoh + kMarkSize);
            // Searched once more with the next block: a second header end
            // in what is left is dropped then, as the first one was now.
            iSearched = 0;
            iEor = findMark(m_stAdifBuffer, 0, "EOR");
        }
    }
    const int iEnd = iEor + kMarkSize;
    // The line end after the previous record is not part of this one.
    int iFirst = m_iAdifFrom;
    while (iFirst < iEnd && m_stAdifBuffer.at(iFirst).isSpace())
        ++iFirst;
    QString stRecord = m_stAdifBuffer.mid(iFirst, iEnd - iFirst);
    m_iAdifFrom = iEnd;
    if (m_iAdifFrom == m_stAdifBuffer.size()) {
        m_stAdifBuffer.clear();
        m_iAdifFrom = 0;
    }
    *pbCutShort = false;
    return stRecord;
}

QString CHamLog::readCsvRecord(QTextStream &in, QsoData *pQso, bool *pbAtEnd)
{
    const QString stLine = in.readLine();
    if (stLine.isNull()) {
        *pbAtEnd = true;
        return QString();
    }
    if (!pQso->fromCsv(stLine, QStringLiteral(";")) && m_pBadStream)
        *m_pBadStream << stLine << '\n';
    return stLine;
}

bool CHamLog::importAdif(const QString &stFileName, bool bReplaceExisting, CLogProgress *pProgress)
{
    return runImport(true, stFileName, bReplaceExisting, pProgress);
}

bool CHamLog::importCsv(const QString &stFileName, CLogProgress *pProgress)
{
    return runImport(false, stFileName, false, pProgress);
}

bool CHamLog::runImport(bool bAdif, const QString &stFileName, bool bReplace, CLogProgress *pProgress)
{
    // Binary mode: the ADIF reader keeps the line ends of the file.
    QFile input(stFileName);
    if (!input.open(bAdif ? QIODevice::ReadOnly : (QIODevice::ReadOnly | QIODevice::Text)))
        return false;
    std::unique_ptr<QFile> badFile;
    std::unique_ptr<QFile> existsFile;
    m_pBadStream = openReport(bAdif ? "bad_qso.adi" : "bad_qso.log", badFile);
    if (bAdif)
        m_pExistsStream = openReport("exists_qso.adi", existsFile);
    QTextStream in(&input);
    in.setCodec("UTF-8");
    if (pProgress) {
        pProgress->setValue(0);
        pProgress->setProgressData(0, static_cast<int>(qMin<qint64>(input.size(), INT_MAX)), 1);
        pProgress->updateActionInfo(bAdif ? tr("Import ADIF data") : tr("Import CSV data"));
        pProgress->updateStatusInfo(tr("please wait ...."));
    }
    QCoreApplication::processEvents();
    importRecords(bAdif, in, pProgress, input.size(), bAdif && bReplace);
    for (QTextStream **pp : {&m_pBadStream, &m_pExistsStream}) {
        if (*pp) {
            (*pp)->flush();
            delete *pp;
            *pp = nullptr;
        }
    }
    return true;
}

bool CHamLog::importRecords(bool bAdif, QTextStream &in, CLogProgress *pProgress, qint64 iTotalSize,
                            bool bReplaceExisting)
{
    m_summary = ImportSummary();
    ImportSummary &s = m_summary;
    // A first parse record, made before the parsing threads make theirs:
    // its construction fills the shared mode tables.
    const QsoData qsoFirst;
    const QString stRead = tr("read %1 bytes, from %2");
    const QString stStatus = tr("%3 QSO's, %4 not taken entries, read %1 bytes, from %2, time %5 sec");
    if (pProgress) {
        pProgress->setValue(0);
        pProgress->updateStatusInfo(stRead.arg(0).arg(iTotalSize));
    }
    QCoreApplication::processEvents();

    QSqlDatabase db = QSqlDatabase::database();
    CLogDb logDb;
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    const qint64 iStep = iTotalSize / 100;
    qint64 iBytes = 0;
    qint64 iSinceUpdate = 0;
    const auto status = [&]() {
        return stStatus.arg(iBytes)
            .arg(iTotalSize)
            .arg(s.iRead)
            .arg(s.iExisting + s.iBad)
            .arg((QDateTime::currentMSecsSinceEpoch() - t0) / 1000);
    };
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    {
        CBulkWriteMode bulk(db, CBulkWriteMode::Checkpoints::Background);
        CCallSecondLookup duplicates(db);
        CLogCommitGroup group(db);
        CLogInsertStatement insert;
        // The look-ups in the log are made by the parsing threads, each in
        // a snapshot of its own, where that gives the writer's answers: in
        // skip mode (replace mode needs the row found, which a later batch
        // may have replaced), in the write-ahead log, and as long as the
        // import has not met a failed batch or write (its rows kept for the
        // look-ups would not all be in the log). A snapshot that may miss
        // rows others wrote meanwhile (while the event loop ran) is looked
        // up again by the writer. The writer holds the write lock from the
        // end of each event loop turn to its next commit, so others write
        // only while the event loop runs.
        sqlite3 *const pDb = sqliteHandle(db);
        const QString stLookUpFile = bReplaceExisting ? QString() : lookUpFile(db);
        bool bSideLookUps = !stLookUpFile.isEmpty();
        int iCommits = 0; // the writer's commits of groups and batches
        int iStaleUpTo = -1; // snapshots of up to this many commits may miss rows
        CWrittenKeys written;
        // Rows of the open batch by key and call, as they go to written.
        std::vector<std::pair<CallSecond, std::string>> vecBatchKeys;
        LogState stateAfterCommit = bSideLookUps ? logState(pDb) : LogState();
        const auto sideLookUpsOff = [&]() {
            bSideLookUps = false;
            written.clear();
            vecBatchKeys.clear();
        };
        // Takes the write lock; whatever came into the log since the last
        // commit makes the snapshots of up to now stale.
        const auto holdTheLog = [&]() {
            if (!bSideLookUps)
                return;
            if (!group.beginImmediate())
                sideLookUpsOff();
            else if (logState(pDb) != stateAfterCommit)
                iStaleUpTo = iCommits;
        };
        CImportReader reader(
            [this, bAdif, &in](bool *pbAtEnd, bool *pbCutShort) {
                if (bAdif)
                    return cutAdifRecord(in, pbAtEnd, pbCutShort);
                *pbCutShort = false;
                QString stLine = in.readLine();
                *pbAtEnd = stLine.isNull();
                return stLine;
            },
            [bAdif](const QString &stRecord, bool bCutShort, QsoData *pQso) {
                return bAdif ? parseAdifRecord(stRecord, bCutShort, pQso, false)
                             : pQso->fromCsv(stRecord, QStringLiteral(";"));
            },
            bAdif, parseThreads(m_nParseThreads), m_iReadChunk, stLookUpFile);
        std::vector<CLogRow> lRows;
        CPendingRecords pending; // call and second -> row in lRows
        QList<quint32> lDelete;
        int nInGroup = 0; // rows of the batches the open group holds
        // The batches the open group holds, kept until it commits (at most
        // kGroupRows rows and one batch): they are written into it without
        // a savepoint each, so when one fails the group is undone and they
        // are written again one by one.
        struct SBatch
        {
            QList<quint32> lDelete;
            std::vector<CLogRow> rows;
        };
        std::vector<SBatch> vecGroup;
        const auto batchFailed = [&](int nRows) {
            s.iFailed += nRows;
            logDb.m_stLastError = tr("Insert new QSO FAILED!");
            sideLookUpsOff();
        };
        const auto releaseGroup = [&]() {
            for (SBatch &b : vecGroup)
                reader.release(b.rows);
            vecGroup.clear();
            nInGroup = 0;
        };
        const auto commitGroup = [&]() {
            if (group.commit()) {
                s.iAdded += nInGroup;
                ++iCommits;
                reader.setCommits(iCommits);
                written.dropBefore(iCommits - kKeptCommits);
            } else {
                batchFailed(nInGroup);
            }
            releaseGroup();
        };
        const auto writeBatch = [&]() {
            if (lRows.empty() && lDelete.isEmpty())
                return;
            ++s.iBatches;
            duplicates.release();
            group.begin();
            QString stError;
            if (!group.isOpen()) {
                // Committed alone: others may write between such batches.
                sideLookUpsOff();
                if (writeLogBatch(db, lDelete, insertStatement(), lRows, &stError))
                    s.iAdded += int(lRows.size());
                else
                    batchFailed(int(lRows.size()));
                reader.release(lRows);
            } else if (writeLogBatch(db, lDelete, insertStatement(), lRows, &stError, BatchUndo::Group, &insert)) {
                nInGroup += int(lRows.size());
                vecGroup.push_back({lDelete, std::move(lRows)});
                lRows.clear();
                for (auto &k : vecBatchKeys)
                    written.add(iCommits, k.first, std::move(k.second));
            } else {
                // Undone whole; the group's batches, this one last, are
                // written again, each in a transaction of its own, so that
                // only a batch that fails again is lost.
                group.rollback();
                sideLookUpsOff();
                vecGroup.push_back({lDelete, std::move(lRows)});
                lRows.clear();
                for (SBatch &b : vecGroup) {
                    if (writeLogBatch(db, b.lDelete, insertStatement(), b.rows, &stError))
                        s.iAdded += int(b.rows.size());
                    else
                        batchFailed(int(b.rows.size()));
                }
                releaseGroup();
            }
            pending.clear();
            vecBatchKeys.clear();
            lDelete.clear();
        };
        holdTheLog();
        std::vector<ImportItem> chunk;
        while (!(chunk = reader.next(std::move(chunk))).empty()) {
            for (ImportItem &item : chunk) {
                const QString &stRecord = item.stRecord;
                if (item.bBad && m_pBadStream)
                    *m_pBadStream << stRecord << '\n';
                ++s.iRead;
                if (!item.bComplete) {
                    ++s.iBad;
                } else {
                    const CallSecond &key = item.key;
                    quint32 uiExisting = 0;
                    const int iPending = pending.find(key, item.row, lRows);
                    const bool bInBatch = iPending >= 0;
                    bool bInLog = false;
                    if (!bInBatch) {
                        const int iSnapshot = item.iSnapshotCommits;
                        if (bSideLookUps && iSnapshot > iStaleUpTo && iSnapshot >= iCommits - kKeptCommits)
                            bInLog = item.bInSnapshot || written.contains(iSnapshot, key, item.stCallKey);
                        else
                            bInLog = duplicates.find(item.row, &uiExisting);
                    }
                    if (bInBatch || bInLog) {
                        if (m_pExistsStream)
                            *m_pExistsStream << stRecord << '\n';
                        ++s.iExisting;
                        if (bReplaceExisting) {
                            if (bInBatch) {
                                lRows[size_t(iPending)] = std::move(item.row);
                            } else {
                                if (!lDelete.contains(uiExisting))
                                    lDelete.append(uiExisting);
                                pending.insert(key, int(lRows.size()));
                                lRows.push_back(std::move(item.row));
                            }
                        }
                    } else {
                        pending.insert(key, int(lRows.size()));
                        lRows.push_back(std::move(item.row));
                        if (bSideLookUps)
                            vecBatchKeys.emplace_back(key, std::move(item.stCallKey));
                    }
                }
                if (int(lRows.size()) >= m_iBatchSize)
                    writeBatch();
                iBytes += stRecord.size() + (bAdif ? 0 : 2);
                iSinceUpdate += stRecord.size() + (bAdif ? 0 : 2);
                if (iSinceUpdate > iStep && pProgress) {
                    iSinceUpdate = 0;
                    pProgress->setValue(static_cast<int>(qMin<qint64>(iBytes, INT_MAX)));
                    pProgress->updateStatusInfo(status());
                }
                if (nInGroup >= kGroupRows || sinceEvents.hasExpired(kEventIntervalMs)) {
                    // What runs in the event loop finds the connection as
                    // before the import: no transaction open.
                    // The commit's checkpoint begins once the event loop
                    // has run (see CBulkWriteMode::holdCheckpoints).
                    bulk.holdCheckpoints(true);
                    duplicates.release();
                    commitGroup();
                    if (bSideLookUps)
                        stateAfterCommit = logState(pDb);
                    QCoreApplication::processEvents();
                    bulk.holdCheckpoints(false);
                    holdTheLog();
                    sinceEvents.restart();
                }
            }
        }
        writeBatch();
        commitGroup();
    }
    if (pProgress) {
        pProgress->setValue(static_cast<int>(qMin<qint64>(iBytes, INT_MAX)));
        pProgress->updateStatusInfo(status());
    }

    const QString stDetail = QStringLiteral("\r\n\nSee %1 for details");
    const QString stBadDetail =
        s.iBad > 0 ? stDetail.arg(userDataFile(bAdif ? "bad_qso.adi" : "bad_qso.log")) : QString();
    const QString stDupDetail = s.iExisting > 0 && bAdif ? stDetail.arg(userDataFile("exists_qso.adi")) : QString();
    const QString stFailed =
        s.iFailed > 0 ? QStringLiteral("\r\nFailed QSO: %1 (not stored, batch rolled back)").arg(s.iFailed) : QString();
    if (bReplaceExisting) {
        s.stText = QStringLiteral("Total: %1 QSO's\r\nAdded into LOG: %2\r\nReplaced QSO: %3\r\nBad QSO: %4%5")
                       .arg(s.iRead)
                       .arg(s.iAdded)
                       .arg(s.iExisting)
                       .arg(s.iBad)
                       .arg(stFailed + stBadDetail);
    } else {
        s.stText = QStringLiteral("Total: %1 QSO's\r\nAdded into LOG: %2\r\nBad QSO: %3\r\nExist QSO: %4%5")
                       .arg(s.iRead)
                       .arg(s.iAdded)
                       .arg(s.iBad)
                       .arg(s.iExisting)
                       .arg(stFailed + stDupDetail + stBadDetail);
    }
    UserPrompt::instance()->information(tr("Import completed"), s.stText);
    return true;
}

bool CHamLog::exportAdif(const QString &stFileName, const QString &stCriteria, int iCount, CLogProgress *pProgress)
{
    if (iCount > 0
        && !UserPrompt::instance()->question(
            tr("Export QSO to ADIF"),
            tr("%1 QSOs will be exported to\n%2\nAre You agree?").arg(iCount).arg(stFileName)))
        return false;
    ExportFormat format;
    format.stAction = tr("Export data to ADIF");
    format.stHeader = QsoData::adifHeader();
    format.line = [](const QsoData &qso) { return qso.toAdif(); };
    format.szCodec = "UTF-8";
    return writeQsoFile(stFileName, stCriteria, format, pProgress);
}

bool CHamLog::writeQsoFile(const QString &stFileName, const QString &stCriteria, const ExportFormat &format,
                           CLogProgress *pProgress)
{
    // Written beside the old file and put in its place only when whole: a
    // full disk or a killed process leaves the older export as it was. A
    // link is followed to its file; a device or a pipe is written in place
    // (replacing it would put a plain file where the device was).
    const QFileInfo info(stFileName);
    const bool bInPlace = info.exists() && !info.isFile();
    QSaveFile saveFile(info.isSymLink() && info.exists() ? info.canonicalFilePath() : stFileName);
    QFile deviceFile(stFileName);
    QFileDevice &file = bInPlace ? static_cast<QFileDevice &>(deviceFile) : saveFile;
    const QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (!file.open(format.bTextMode ? mode | QIODevice::Text : mode)) {
        qCWarning(lcLogbook) << "export not opened:" << stFileName << file.errorString();
        UserPrompt::instance()->warning(tr("Error"), tr("Can't open/create file \"%1\"").arg(stFileName));
        return false;
    }
    CLogDb logDb;
    quint32 uiTotal = 0;
    QSqlQuery query = logDb.queryQsosWithRecIds(stCriteria, uiTotal);
    if (pProgress) {
        pProgress->setValue(0);
        pProgress->setProgressData(0, static_cast<int>(uiTotal), 1);
        pProgress->updateActionInfo(format.stAction);
        pProgress->updateStatusInfo(tr("please wait ...."));
    }
    QCoreApplication::processEvents();

    QTextCodec *pCodec = format.szCodec ? QTextCodec::codecForName(format.szCodec) : QTextCodec::codecForLocale();
    QString stChunk = format.stHeader;
    bool bWriteOk = true;
    // Whole records, some hundred kilobytes at a time; each write is
    // checked, as a full disk may take only part of one without an error.
    const auto writeChunk = [&] {
        const QByteArray ba = pCodec->fromUnicode(stChunk);
        stChunk.clear();
        bWriteOk = file.write(ba) == ba.size();
    };
    constexpr int kChunkChars = 256 * 1024;
    const QString stStatus = tr("%3 QSO's from %2 exported ");
    int nExported = 0;
    int nNoBand = 0;
    // The progress and the event loop every 50 ms (and after the first and
    // the last QSO), not after each of 100,000 QSOs.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    constexpr qint64 kEventIntervalMs = 50;
    const auto report = [&] {
        if (pProgress) {
            pProgress->setValue(nExported);
            pProgress->updateStatusInfo(stStatus.arg(uiTotal).arg(nExported));
        }
        QCoreApplication::processEvents();
        sinceEvents.restart();
    };
    while (bWriteOk && query.isActive() && query.next()) {
        ++nExported;
        const QsoData qso = CLogDb::exportRowToQso(query.record());
        nNoBand += qso.stBand.isEmpty() ? 1 : 0;
        stChunk += format.line(qso);
        if (stChunk.size() >= kChunkChars)
            writeChunk();
        if (nExported == 1 || sinceEvents.hasExpired(kEventIntervalMs))
            report();
    }
    if (nExported > 1)
        report();
    const QString stReadError = query.lastError().isValid() ? query.lastError().text() : QString();
    if (bWriteOk) {
        stChunk += format.stFooter;
        const QByteArray baLast = pCodec->fromUnicode(stChunk);
        bWriteOk = bInPlace ? file.write(baLast) == baLast.size() && file.flush() : commitWholeFile(saveFile, baLast);
    } else if (!bInPlace) {
        saveFile.cancelWriting();
    }
    if (!bWriteOk) {
        qCWarning(lcLogbook) << "export not written:" << stFileName << file.errorString();
        UserPrompt::instance()->warning(tr("Error"), tr("Can't write file \"%1\"").arg(stFileName));
        return false;
    }
    QStringList lNotes;
    if (quint32(nExported) < uiTotal)
        lNotes << tr("%1 of %2 QSOs could not be read from the log and are missing: %3")
                      .arg(uiTotal - quint32(nExported))
                      .arg(uiTotal)
                      .arg(stReadError.isEmpty() ? tr("the log changed during the export") : stReadError);
    if (nNoBand > 0)
        lNotes << tr("%1 QSOs have a frequency in no band of the band plan nor of ADIF: they are written "
                     "with their frequency and without a band.")
                      .arg(nNoBand);
    if (!lNotes.isEmpty()) {
        qCWarning(lcLogbook) << "export of" << stFileName << lNotes;
        UserPrompt::instance()->information(format.stAction, lNotes.join(QStringLiteral("\n")));
    }
    return true;
}

bool CHamLog::exportCabrillo(const QString &stCriteria, CCabrilloHeader &header, int iCount, const QString &stMyCall)
{
    if (iCount != -1
        && !UserPrompt::instance()->question(tr("EXPORT to Cabrillo file"),
                                             tr("%1 QSOs will be exported to Cabrillo\nAre You agree?")
                                                 .arg(iCount == 0 ? QStringLiteral("All") : QString::number(iCount))))
        return false;
    return writeCabrillo(stCriteria, header, stMyCall);
}

bool CHamLog::writeCabrillo(const QString &stCriteria, CCabrilloHeader &header, const QString &stMyCall)
{
    if (!header.confirmHeader())
        return true;
    const QString stProposed = header.contestCall().isEmpty() ? stMyCall : header.contestCall();
    QString stFile = UserPrompt::instance()->getSaveFileName(tr("EXPORT to Cabrillo file"),
                                                             contestsDir() + QLatin1Char('/') + stProposed,
                                                             tr("Cabrillo files (*.cbr *.CBR)"));
    if (stFile.isEmpty())
        return false;
    if (QFileInfo(stFile).suffix().isEmpty())
        stFile += QStringLiteral(".cbr");
    return header.exportCabrillo(stFile, stCriteria, 0);
}

#include "logbook/importreader.h"

#include "country/dxccdatabase.h"
#include "country/resolver.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

namespace logimport {

ImportCountry importCountry(const QsoData &qso)
{
    ImportCountry c;
    DxccInfoData info;
    c.iPfx = lookupDxccUncached(qso.stCall, info);
    c.iCountry = info.CountryIdx; // 0 for an unknown call
    return c;
}

void importRow(const QsoData &qso, const ImportCountry &country, CLogRow &row)
{
    qso.sqlRow(row);
    row.setInteger(9, country.iPfx); // dxPfx, signed (the record's own prefix index is not stored)
    if (qso.iDxcc == 0)
        row.setInteger(31, static_cast<uint>(qMax(country.iCountry, 0)));
}

CallSecond callSecondKey(const QsoData &qso)
{
    const qint64 iMs = qso.startTime(false).toMSecsSinceEpoch();
    // Floor division: a second before 1970 holds its milliseconds too.
    const qint64 iSecond = iMs >= 0 ? iMs / 1000 : -((-iMs + 999) / 1000);
    return {iSecond, qHash(qso.stCall) ^ qHash(iSecond)};
}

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

int parseThreads(int n)
{
    if (n > 0)
        return n;
    return qBound(1, QThread::idealThreadCount() - 1, kMaxParseThreads);
}

CImportReader::CImportReader(CutFn cut, ParseFn parse, bool bResolveLater, int nThreads, int iChunk,
                             const QString &stLookUpFile)
    : m_cut(std::move(cut)), m_parse(std::move(parse)), m_bResolveLater(bResolveLater),
      m_baLookUpFile(QFile::encodeName(stLookUpFile)), m_iChunk(size_t(qMax(iChunk, 1))), m_ring(kMaxChunks)
{
    for (int i = 0; i < qMax(nThreads, 1); ++i)
        m_threads.emplace_back([this]() { run(); });
}

CImportReader::~CImportReader()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_cvSpace.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

std::vector<ImportItem> CImportReader::next(std::vector<ImportItem> &&done)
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

void CImportReader::release(std::vector<CLogRow> &rows)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (CLogRow &row : rows)
            m_spentRows.push_back(std::move(row));
    }
    rows.clear();
}

void CImportReader::run()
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

void CImportReader::runChunks(std::vector<QsoData> &vecParsed, std::vector<ImportCountry> &vecCountry,
                              CCallSecondLookup *pLookUp)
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

void CImportReader::lookUpChunk(std::vector<ImportItem> &chunk, CCallSecondLookup &lookUp)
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

} // namespace logimport

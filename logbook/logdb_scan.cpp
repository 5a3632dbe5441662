// Whole-log scans on the global thread pool: prefix renumbering and the
// distinct band, mode and country lists of the log.

#include "logbook/logdb.h"

#include "country/countrylist.h"
#include "country/resolver.h"
#include "logbook/adifbands.h"
#include "logbook/logbatch.h"
#include "logbook/logbooklog.h"
#include "logbook/scanconnection.h"
#include "platform/progresscontract.h"
#include "platform/userprompt.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QSqlError>
#include <QtConcurrent>

#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#include <sqlite3.h>

namespace logscan {

// A list as a scan read it, before its progress is reported: the values, or
// why the log could not be read.
struct ListRead
{
    QVariantList lValues;
    QString stError;
};

} // namespace logscan

using logscan::ListRead;

namespace {

CLogDb::ScanDialogFactory &dialogFactory()
{
    static CLogDb::ScanDialogFactory s_fn;
    return s_fn;
}

// The bands of the frequencies that stFrequencies selects (as "f"), lowest
// first: each distinct frequency (few in a log of FT8 dial frequencies) is
// given its band once, not each QSO.
QString bandListSql(const QString &stFrequencies)
{
    return QStringLiteral("SELECT band FROM (SELECT ") + qsoBandSql(QStringLiteral("q.f"))
           + QStringLiteral(" AS band, min(q.f) AS lo FROM (SELECT DISTINCT %1) AS q "
                            "GROUP BY band) WHERE band IS NOT NULL ORDER BY lo")
                 .arg(stFrequencies);
}
const char kLogFrequencies[] = "frTx AS f FROM tbl_logQSO";
const char kModeList[] = "Select DISTINCT  t1.stMode FROM  tbl_logQSO AS t1 ORDER BY 1";
const char kCountryList[] = "Select DISTINCT  t1.iDxcc FROM  tbl_logQSO AS t1 ORDER BY 1";
const char kCallCount[] = "select count(*) from (SELECT  DISTINCT stCall FROM tbl_logQSO )";
const char kCallList[] = "SELECT  DISTINCT stCall FROM tbl_logQSO";

const int kCallsPerTransaction = 100;

int countOf(QSqlDatabase db, const QString &stSql)
{
    QSqlQuery query(db);
    if (query.exec(stSql) && query.next())
        return query.value(0).toInt();
    return 0;
}

// A scan's read-only connection reads the file through a mapping of it:
// read into the connection's own page cache, the first lists of a process
// (whose cache memory is new to it) took half as long again as later ones,
// 65-75 ms against 40-45 ms for the QSO list's three lists over 100,000
// QSOs. Mapped, SQLite takes the pages the system already holds. The map
// covers the first kScanMapBytes of the file (a log of about three and a half
// million QSOs); SQLite reads any further pages as before. Pages still in the
// write-ahead log are read from it as ever. Without a mapping (SQLite
// built without it, or the map refused) the scan reads as before.
constexpr qint64 kScanMapBytes = qint64(1) << 30;

void mapFile(sqlite3 *pDb)
{
    if (!pDb)
        return;
    const QByteArray baPragma = "PRAGMA mmap_size=" + QByteArray::number(kScanMapBytes);
    if (sqlite3_exec(pDb, baPragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qCInfo(lcLogbook) << "log scan: file not mapped:" << sqlite3_errmsg(pDb);
}

// The first column of stSql over the whole log, on a read-only connection of
// its own.
ListRead readColumn(const QString &stDbFile, const QString &stSql)
{
    ListRead r;
    ScanConnection conn(stDbFile, false);
    if (!conn.isOpen()) {
        r.stError = conn.error();
        return r;
    }
    mapFile(sqliteHandle(conn.db()));
    QSqlQuery query(conn.db());
    query.setForwardOnly(true);
    if (!query.exec(stSql)) {
        r.stError = query.lastError().text();
        return r;
    }
    while (query.next())
        r.lValues.append(query.value(0));
    return r;
}

// The frequencies of the QSOs with record ids from iFirst to iLast: each
// integer once, any other value as it comes (NULL, which has no band, left
// out).
struct FrequencySet
{
    std::unordered_set<sqlite3_int64> setIntegers;
    std::vector<sqlite3_value *> vecOthers; // owned copies
    QString stError;

    FrequencySet() = default;
    FrequencySet(const FrequencySet &) = delete;
    FrequencySet &operator=(const FrequencySet &) = delete;
    ~FrequencySet()
    {
        for (sqlite3_value *p : vecOthers)
            sqlite3_value_free(p);
    }
};

void readFrequencies(sqlite3 *pDb, qint64 iFirst, qint64 iLast, FrequencySet *pSet)
{
    sqlite3_stmt *pRead = nullptr;
    int rc = sqlite3_prepare_v2(pDb, "SELECT frTx FROM tbl_logQSO WHERE recId BETWEEN ?1 AND ?2", -1, &pRead, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(pRead, 1, iFirst);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(pRead, 2, iLast);
    while (rc == SQLITE_OK && (rc = sqlite3_step(pRead)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        switch (sqlite3_column_type(pRead, 0)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            pSet->setIntegers.insert(sqlite3_column_int64(pRead, 0));
            break;
        default:
            if (sqlite3_value *pCopy = sqlite3_value_dup(sqlite3_column_value(pRead, 0)))
                pSet->vecOthers.push_back(pCopy);
            else
                rc = SQLITE_NOMEM;
        }
    }
    if (rc != SQLITE_DONE)
        pSet->stError = QString::fromUtf8(sqlite3_errmsg(pDb));
    sqlite3_finalize(pRead);
}

// The log's bands, lowest first. There is no index on the frequency, and
// a query's DISTINCT over the column of every QSO costs more than the pass
// over the rows that it needs; the pass alone is half the time of opening
// the QSO list on 100,000 QSOs. So the rows are read in up to kBandParts
// ranges of record ids side by side, each on a read-only connection of its
// own, each integer kept once; the values are copied into a table of the
// connection's own (its temporary database), and the band query runs over
// that table as it would over the log (its DISTINCT still sees every value).
constexpr int kBandParts = 4;
constexpr qint64 kMinRowsPerPart = 20000; // fewer: not worth a thread

ListRead readBands(const QString &stDbFile)
{
    ListRead r;
    ScanConnection conn(stDbFile, false);
    if (!conn.isOpen()) {
        r.stError = conn.error();
        return r;
    }
    sqlite3 *pDb = sqliteHandle(conn.db());
    mapFile(pDb);
    QString stFrequencies = QLatin1String(kLogFrequencies);
    QSqlQuery range(conn.db());
    if (pDb
        && range.exec(QStringLiteral("SELECT (SELECT min(recId) FROM tbl_logQSO), (SELECT max(recId) FROM tbl_logQSO)"))
        && range.next() && !range.isNull(0)) {
        const qint64 iFirst = range.value(0).toLongLong();
        const qint64 iSpan = range.value(1).toLongLong() - iFirst + 1;
        range.finish();
        const int nParts = int(qBound<qint64>(1, iSpan / kMinRowsPerPart, kBandParts));
        std::vector<FrequencySet> vecParts(static_cast<size_t>(nParts));
        const auto partFirst = [&](int k) { return iFirst + iSpan * k / nParts; };
        std::vector<std::thread> vecThreads;
        const QByteArray baFile = QFile::encodeName(stDbFile);
        for (int k = 1; k < nParts; ++k) {
            vecThreads.emplace_back([&, k] {
                sqlite3 *pOwn = nullptr;
                if (sqlite3_open_v2(baFile.constData(), &pOwn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
                    mapFile(pOwn);
                    readFrequencies(pOwn, partFirst(k), partFirst(k + 1) - 1, &vecParts[size_t(k)]);
                } else
                    vecParts[size_t(k)].stError = QString::fromUtf8(sqlite3_errmsg(pOwn));
                sqlite3_close(pOwn);
            });
        }
        readFrequencies(pDb, partFirst(0), partFirst(1) - 1, &vecParts[0]);
        for (std::thread &t : vecThreads)
            t.join();
        sqlite3_stmt *pCopy = nullptr;
        int rc = sqlite3_exec(pDb, "CREATE TEMP TABLE kova_scan_freqs(f); BEGIN", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(pDb, "INSERT INTO temp.kova_scan_freqs VALUES (?)", -1, &pCopy, nullptr);
        const auto copy = [&](auto bind) {
            if (rc == SQLITE_OK)
                rc = bind();
            if (rc == SQLITE_OK && sqlite3_step(pCopy) != SQLITE_DONE)
                rc = sqlite3_errcode(pDb);
            sqlite3_reset(pCopy);
        };
        std::unordered_set<sqlite3_int64> setCopied;
        for (const FrequencySet &part : vecParts) {
            if (!part.stError.isEmpty() && r.stError.isEmpty())
                r.stError = part.stError;
            for (const sqlite3_int64 i : part.setIntegers) {
                if (setCopied.insert(i).second)
                    copy([&] { return sqlite3_bind_int64(pCopy, 1, i); });
            }
            for (sqlite3_value *p : part.vecOthers)
                copy([&] { return sqlite3_bind_value(pCopy, 1, p); });
        }
        if (rc != SQLITE_OK && r.stError.isEmpty())
            r.stError = QString::fromUtf8(sqlite3_errmsg(pDb));
        sqlite3_finalize(pCopy);
        sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr);
        if (!r.stError.isEmpty())
            return r;
        stFrequencies = QStringLiteral("f FROM temp.kova_scan_freqs");
    } else if (pDb) {
        // The range query failed, or the log is empty: the band query over
        // the log says which.
        range.finish();
    }
    QSqlQuery query(conn.db());
    query.setForwardOnly(true);
    if (!query.exec(bandListSql(stFrequencies))) {
        r.stError = query.lastError().text();
        return r;
    }
    while (query.next())
        r.lValues.append(query.value(0));
    return r;
}

// The common end of the list scans: one progress step per distinct value
// (the list's length is the range: counting it apart would scan the log
// once more, 20 ms a list over 100,000 QSOs), each value handed to take. A
// log that could not be read leaves its reason in *pstError (unless an
// earlier list left one there) and reports nothing.
void takeList(CLogScanReporter *pReporter, const ListRead &read, const char *szText,
              const std::function<void(const QVariant &)> &take, QString *pstError)
{
    if (!read.stError.isEmpty()) {
        if (pstError->isEmpty())
            *pstError = read.stError;
        return;
    }
    const int n = read.lValues.size();
    emit pReporter->progressRangeChanged(0, n);
    for (int k = 1; k <= n; ++k) {
        take(read.lValues.at(k - 1));
        emit pReporter->progressValueChanged(k);
        emit pReporter->progressTextChanged(QString::fromLatin1(szText).arg(k).arg(n));
    }
}

const char kBandsText[] = "Check bands. Procceded %1 from %2 bands";
const char kModesText[] = "Check Modes. Procceded %1 from %2 modes";
const char kCountriesText[] = "Load countries. Procceded %1 from %2 countries";

// Ascending numbers: of two numbers with one name the larger stays.
void takeCountry(QHash<QString, int> &h, const QVariant &v)
{
    const int iCode = v.toInt();
    h.insert(countryNameByDxccCode(iCode), iCode);
}

} // namespace

void CLogDb::setScanDialogFactory(ScanDialogFactory fn)
{
    dialogFactory() = std::move(fn);
}

template <typename T> T CLogDb::runScan(const std::function<T(CLogScanReporter *, const QString &)> &task, int iMaximum)
{
    m_stScanError.clear();
    QFutureWatcher<T> watcher;
    CLogScanReporter reporter;
    std::unique_ptr<QObject> pDialog;
    if (dialogFactory())
        pDialog.reset(dialogFactory()(m_pParent));
    if (pDialog) {
        if (iMaximum > 0 && !progressInvoke(pDialog.get(), kProgressSetRange, Q_ARG(int, 0), Q_ARG(int, iMaximum)))
            qCWarning(lcLogbook) << "log scan: the progress dialog did not take" << kProgressSetRange;
        // The task's reports are posted to the GUI thread before the end of
        // the task is, so the dialog shows them all before it closes. The
        // watcher's own progress signals stay unconnected: it reports an
        // empty range of its own when it is given the future.
        const auto connectDialog = [&pDialog](const SProgressConnection &row, QObject *pSender) {
            if (!progressConnect(row, pSender, pDialog.get()))
                qCWarning(lcLogbook) << "log scan: progress" << row.pszSignal << "not connected to" << row.pszSlot;
        };
        connectDialog(kProgressFinishedConnection, &watcher);
        for (const SProgressConnection &row : kProgressReportConnections)
            connectDialog(row, &reporter);
    }
    // The pool thread must not touch the GUI thread's connection: the task
    // gets the file name and opens its own.
    const QString stFile = QSqlDatabase::database().databaseName();
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    CLogScanReporter *pReporter = &reporter;
    const QFuture<T> future =
        QtConcurrent::run(QThreadPool::globalInstance(), [task, pReporter, stFile] { return task(pReporter, stFile); });
    watcher.setFuture(future);
    if (pDialog) {
        if (!progressInvoke(pDialog.get(), kProgressExec))
            qCWarning(lcLogbook) << "log scan: the progress dialog did not take" << kProgressExec;
    } else if (!future.isFinished()) {
        loop.exec();
    }
    watcher.waitForFinished();
    return future.result();
}

void CLogDb::reportScanFailure()
{
    if (m_stScanError.isEmpty())
        return;
    m_stLastError = m_stScanError;
    qCWarning(lcLogbook) << "log scan:" << m_stScanError;
    if (!m_bQuiet)
        UserPrompt::instance()->warning(QCoreApplication::translate("CLogDb", "Log scan"), m_stScanError);
}

bool CLogDb::runVerifyCallsTask()
{
    const int iFailed =
        runScan<int>([this](CLogScanReporter *p, const QString &stFile) { return verifyCallsTask(p, stFile); }, 100);
    reportScanFailure();
    return iFailed == 0;
}

QStringList CLogDb::runDistinctListTask(bool bBands)
{
    const QStringList l = runScan<QStringList>(
        [this, bBands](CLogScanReporter *p, const QString &stFile) {
            return bBands ? bandListTask(p, stFile) : modeListTask(p, stFile);
        },
        0);
    reportScanFailure();
    return l;
}

CLogDb::FilterLists CLogDb::runFilterListsTask(std::shared_ptr<FilterListsRead> pRead)
{
    if (!pRead)
        pRead = beginFilterLists();
    const FilterLists lists = runScan<FilterLists>(
        [this, pRead](CLogScanReporter *p, const QString &) { return filterListsTask(p, pRead.get()); }, 0);
    reportScanFailure();
    return lists;
}

QHash<QString, int> CLogDb::runCountryListTask()
{
    const QHash<QString, int> h = runScan<QHash<QString, int>>(
        [this](CLogScanReporter *p, const QString &stFile) { return countryListTask(p, stFile); }, 0);
    reportScanFailure();
    return h;
}

QStringList CLogDb::bandListTask(CLogScanReporter *pReporter, const QString &stDbFile)
{
    QStringList l;
    takeList(
        pReporter, readBands(stDbFile), kBandsText, [&l](const QVariant &v) { l.append(v.toString()); },
        &m_stScanError);
    return l;
}

QStringList CLogDb::modeListTask(CLogScanReporter *pReporter, const QString &stDbFile)
{
    QStringList l;
    takeList(
        pReporter, readColumn(stDbFile, QLatin1String(kModeList)), kModesText,
        [&l](const QVariant &v) { l.append(v.toString()); }, &m_stScanError);
    return l;
}

QHash<QString, int> CLogDb::countryListTask(CLogScanReporter *pReporter, const QString &stDbFile)
{
    QHash<QString, int> h;
    takeList(
        pReporter, readColumn(stDbFile, QLatin1String(kCountryList)), kCountriesText,
        [&h](const QVariant &v) { takeCountry(h, v); }, &m_stScanError);
    return h;
}

// The three lists' reading, side by side, each on a thread and a connection
// of its own, from the moment the object is made.
struct CLogDb::FilterListsRead
{
    explicit FilterListsRead(const QString &stDbFile)
        : m_bands([this, stDbFile] { bands = readBands(stDbFile); }),
          m_countries([this, stDbFile] { countries = readColumn(stDbFile, QLatin1String(kCountryList)); }),
          m_modes([this, stDbFile] { modes = readColumn(stDbFile, QLatin1String(kModeList)); })
    {
    }
    ~FilterListsRead() { wait(); }
    FilterListsRead(const FilterListsRead &) = delete;
    FilterListsRead &operator=(const FilterListsRead &) = delete;

    void wait()
    {
        for (std::thread *p : {&m_bands, &m_countries, &m_modes})
            if (p->joinable())
                p->join();
    }

    ListRead bands;
    ListRead countries;
    ListRead modes;

private:
    std::thread m_bands;
    std::thread m_countries;
    std::thread m_modes;
};

std::shared_ptr<CLogDb::FilterListsRead> CLogDb::beginFilterLists()
{
    return std::make_shared<FilterListsRead>(QSqlDatabase::database().databaseName());
}

CLogDb::FilterLists CLogDb::filterListsTask(CLogScanReporter *pReporter, FilterListsRead *pRead)
{
    // Reported one after the other, as the single scans report them.
    pRead->wait();
    FilterLists lists;
    takeList(
        pReporter, pRead->bands, kBandsText, [&lists](const QVariant &v) { lists.lBands.append(v.toString()); },
        &m_stScanError);
    takeList(
        pReporter, pRead->modes, kModesText, [&lists](const QVariant &v) { lists.lModes.append(v.toString()); },
        &m_stScanError);
    takeList(
        pReporter, pRead->countries, kCountriesText, [&lists](const QVariant &v) { takeCountry(lists.hCountries, v); },
        &m_stScanError);
    return lists;
}

int CLogDb::verifyCallsTask(CLogScanReporter *pReporter, const QString &stDbFile)
{
    ScanConnection conn(stDbFile, true);
    if (!conn.isOpen()) {
        m_stScanError = conn.error();
        return -1;
    }
    QSqlDatabase db = conn.db();
    const int h = countOf(db, QLatin1String(kCallCount));
    emit pReporter->progressRangeChanged(0, 2 * h);

    QStringList lCalls;
    {
        QSqlQuery query(db);
        if (query.exec(QLatin1String(kCallList))) {
            int k = 0;
            while (query.next()) {
                lCalls.append(query.value(0).toString());
                ++k;
                emit pReporter->progressValueChanged(k);
                emit pReporter->progressTextChanged(
                    QStringLiteral("Verify calls procceded %1 from %2 calls").arg(k).arg(h));
            }
        } else {
            m_stScanError = query.lastError().text();
        }
    }

    // Committed batches survive a crash; synchronous=NORMAL keeps that with
    // the journal SQLite already uses for the file.
    {
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    int nFailed = 0;
    int nInBatch = 0;
    bool bInTransaction = false;
    QStringList lBatchCalls;
    int nBatchFailed = 0;
    const auto commitBatch = [&]() {
        if (!bInTransaction)
            return;
        bInTransaction = false;
        if (db.commit()) {
            nFailed += nBatchFailed;
        } else {
            m_stScanError = db.lastError().text();
            db.rollback();
            nFailed += lBatchCalls.size();
        }
        lBatchCalls.clear();
        nBatchFailed = 0;
        nInBatch = 0;
    };
    QSqlQuery update(db);
    const bool bPrepared =
        update.prepare(QStringLiteral("UPDATE tbl_logQSO SET dxPfx = :dxPfx WHERE stCall = :stCall"));
    if (!bPrepared)
        m_stScanError = update.lastError().text();
    for (int i = 0; i < lCalls.size(); ++i) {
        const QString &stCall = lCalls.at(i);
        if (!stCall.isEmpty()) {
            if (!bPrepared) {
                ++nFailed;
            } else {
                if (!bInTransaction)
                    bInTransaction = db.transaction();
                update.bindValue(QStringLiteral(":dxPfx"), lookupDxcc(stCall));
                update.bindValue(QStringLiteral(":stCall"), stCall);
                lBatchCalls.append(stCall);
                if (!update.exec()) {
                    // That call's rows stay as they were; the scan goes on.
                    qCWarning(lcLogbook) << "prefix of" << stCall << "not written:" << update.lastError().text();
                    m_stScanError = update.lastError().text();
                    ++nBatchFailed;
                }
                if (!bInTransaction) {
                    nFailed += nBatchFailed;
                    nBatchFailed = 0;
                    lBatchCalls.clear();
                } else if (++nInBatch == kCallsPerTransaction) {
                    commitBatch();
                }
            }
        }
        emit pReporter->progressValueChanged(h + 1 + i);
        emit pReporter->progressTextChanged(QStringLiteral("DXCC procceded %1 from %2 calls").arg(i + 1).arg(h));
    }
    update.finish();
    commitBatch();
    if (nFailed > 0)
        m_stScanError = QStringLiteral("%1 calls not renumbered: %2").arg(nFailed).arg(m_stScanError);
    return nFailed;
}

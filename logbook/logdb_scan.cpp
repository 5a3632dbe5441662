// Whole-log scans on the global thread pool: prefix renumbering and the
// distinct band, mode and country lists of the log.

#include "logbook/logdb.h"

#include "country/countrylist.h"
#include "country/resolver.h"
#include "logbook/adifbands.h"
#include "logbook/logbooklog.h"
#include "logbook/scanconnection.h"
#include "platform/progresscontract.h"
#include "platform/userprompt.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QSqlError>
#include <QtConcurrent>

#include <memory>

namespace {

CLogDb::ScanDialogFactory &dialogFactory()
{
    static CLogDb::ScanDialogFactory s_fn;
    return s_fn;
}

// The bands the log holds, lowest first: each distinct frequency (few in a
// log of FT8 dial frequencies) is given its band once, not each QSO.
QString bandListSql()
{
    return QStringLiteral("SELECT band FROM (SELECT ") + qsoBandSql(QStringLiteral("q.f"))
           + QStringLiteral(" AS band, min(q.f) AS lo FROM (SELECT DISTINCT frTx AS f FROM tbl_logQSO) AS q "
                            "GROUP BY band) WHERE band IS NOT NULL ORDER BY lo");
}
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

// The common frame of the list scans: their own read-only connection, the
// whole list read first (its length is the range; counting it apart would
// scan the log once more, 20 ms a list over 100,000 QSOs), then one progress
// step per distinct value. A file that cannot be opened leaves the reason in
// *pstError.
void scanList(CLogScanReporter *pReporter, const QString &stDbFile, const QString &stList, const char *szText,
              const std::function<void(const QVariant &)> &take, QString *pstError)
{
    ScanConnection conn(stDbFile, false);
    if (!conn.isOpen()) {
        *pstError = conn.error();
        return;
    }
    QSqlQuery query(conn.db());
    query.setForwardOnly(true);
    if (!query.exec(stList)) {
        *pstError = query.lastError().text();
        return;
    }
    QVariantList lValues;
    while (query.next())
        lValues.append(query.value(0));
    const int n = lValues.size();
    emit pReporter->progressRangeChanged(0, n);
    for (int k = 1; k <= n; ++k) {
        take(lValues.at(k - 1));
        emit pReporter->progressValueChanged(k);
        emit pReporter->progressTextChanged(QString::fromLatin1(szText).arg(k).arg(n));
    }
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
    scanList(
        pReporter, stDbFile, bandListSql(), "Check bands. Procceded %1 from %2 bands",
        [&l](const QVariant &v) { l.append(v.toString()); }, &m_stScanError);
    return l;
}

QStringList CLogDb::modeListTask(CLogScanReporter *pReporter, const QString &stDbFile)
{
    QStringList l;
    scanList(
        pReporter, stDbFile, QLatin1String(kModeList), "Check Modes. Procceded %1 from %2 modes",
        [&l](const QVariant &v) { l.append(v.toString()); }, &m_stScanError);
    return l;
}

QHash<QString, int> CLogDb::countryListTask(CLogScanReporter *pReporter, const QString &stDbFile)
{
    QHash<QString, int> h;
    // Ascending numbers: of two numbers with one name the larger stays.
    scanList(
        pReporter, stDbFile, QLatin1String(kCountryList), "Load countries. Procceded %1 from %2 countries",
        [&h](const QVariant &v) {
            const int iCode = v.toInt();
            h.insert(countryNameByDxccCode(iCode), iCode);
        },
        &m_stScanError);
    return h;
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

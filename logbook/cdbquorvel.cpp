/*
 * Owns the logbook's SQLite connection and runs the settings store and the saving of QSOs over it.
 * openFile looks for a reason to refuse the file, then creates missing tables, runs the upgrades
 * and takes up QSOs left waiting by an earlier run. Settings are read and written inside a group:
 * beginGroup locks the store for one thread and one section until endGroup. A QSO that meets a
 * locked log joins a queue, which is also kept in a file beside the log; the retry timer empties
 * it in batches, and storeWaitingSaves makes the last attempt at the end of the run.
 */
#include "logbook/cdbquorvel.h"

#include "logbook/initdb.h"
#include "logbook/logbatch.h"
#include "logbook/logbooklog.h"
#include "logbook/logdb.h"
#include "logbook/scanconnection.h"
#include "modehost/adifmodes.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "platform/wholefile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QtConcurrent>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <tuple>

namespace {

const char kDbFileName[] = "quorvel.db3";

using CreateFn = void (*)(QSqlDatabase);

void createSettingsTable(QSqlDatabase db)
{
    QSqlQuery query(db);
    query.exec(CInitDB::settingsTableSql()); // failure is ignored, as for the version table
}

void createDbVersionTable(QSqlDatabase db)
{
    QSqlQuery query(db);
    query.exec(CInitDB::dbVersionTableSql());
}

// The eight tables every logbook file must hold, with their creators.
const struct
{
    const char *szName;
    // The list serves three purposes: it tells a logbook from another database, shows which tables
    // are missing and gives the function that creates each.
    CreateFn create;
} kExpectedTables[] = {
    {"tbl_logQSO", &CInitDB::createLogQso},         {"tbl_settings", &createSettingsTable},
    {"tbl_bandsList", &CInitDB::createBandsList},   {"tbl_Contest", &CInitDB::createContest},
    {"tbl_Cty2Dxcc", &CInitDB::createCty2Dxcc},     {"tbl_mainMode", &CInitDB::createMainMode},
    {"tbl_qsoContest", &CInitDB::createQsoContest}, {"tbl_dbVersion", &createDbVersionTable},
};

// These names must match the placeholders written out in the settings statements below.
const QString kSection = QStringLiteral(":sectionName");
const QString kProperty = QStringLiteral(":propertyName");
const QString kValue = QStringLiteral(":propertyvalue");

// Settings values are always text: a null string is stored as an empty one,
// never as SQL NULL, so that every reader sees the same value.
QString asText(const QString &st)
{
    // Keys pass through here as well: in SQL a comparison with NULL is not true, so a null key
    // bound as NULL would find no row.
    return st.isNull() ? QStringLiteral("") : st;
}

CDBQuorvel *g_pInstance = nullptr;

void destroyInstance()
{
    delete g_pInstance;
    // Cleared so that a later instance() does not return the deleted object.
    g_pInstance = nullptr;
}

} // namespace

// The guard starts out tied to the mutex but not locked; beginGroup moves a locked one into it.
CDBQuorvel::CDBQuorvel(QObject *parent) : QObject(parent), m_groupGuard(m_storeLock, std::defer_lock)
{
    // The timer is set up here but started elsewhere, once a QSO has to wait.
    m_retryTimer.setInterval(kSaveRetryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &CDBQuorvel::retryWaitingSaves);
}

CDBQuorvel::~CDBQuorvel()
{
    // The check may still be running in a pool thread with its own connection; it has to end
    // before the instance goes.
    m_checkAhead.waitForFinished();
    releaseConnection();
}

CDBQuorvel *CDBQuorvel::instance()
{
    if (!g_pInstance) {
        g_pInstance = new CDBQuorvel;
        // Runs inside ~QCoreApplication, while the SQL driver plug-in is
        // still loaded.
        qAddPostRoutine(destroyInstance);
    }
    return g_pInstance;
}

void CDBQuorvel::releaseConnection()
{
    if (!m_db.isValid())
        return;
    // The name is read before the handle is dropped, because an empty handle no longer has it. Qt
    // expects that no handle to a connection is left when removeDatabase is called, hence the
    // assignment before it.
    const QString stName = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(stName);
}

QString CDBQuorvel::defaultFile()
{
    return userDataDir() + QLatin1Char('/') + QLatin1String(kDbFileName);
}

bool CDBQuorvel::open()
{
    // On a first start the user data folder may not exist yet; SQLite
    // creates the file but not its folder.
    QDir().mkpath(userDataDir());
    return openFile(defaultFile());
}

void CDBQuorvel::checkAhead(const QString &stPath)
{
    // One check at a time: a second call waits for the first, whose result is then replaced.
    m_checkAhead.waitForFinished();
    m_stAheadFile = stPath;
    m_checkAhead = QtConcurrent::run([stFile = m_stAheadFile] {
        // A file the read-only connection cannot read (a hot journal to
        // roll back, say) is left to the program's own connection.
        const ScanConnection connection(stFile, false);
        bool bRan = false;
        QString stRefusal;
        if (connection.isOpen())
            stRefusal = refusalBeforeWriting(connection.db(), &bRan);
        // A check that could not run hands over no refusal, so that openFile repeats it on its own
        // connection instead of turning the file away.
        return std::make_pair(bRan, bRan ? stRefusal : QString());
    });
}

void CDBQuorvel::configureSqlite()
{
    // SQLite accepts this setting only before it is initialised, so the call has to come before
    // the first database is opened. Repeated calls do nothing.
    static std::once_flag s_once;
    std::call_once(s_once, []() {
        const int iResult = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        if (iResult != SQLITE_OK)
            qCWarning(lcLogbook) << "SQLite's memory count stays on: SQLite was in use already" << iResult;
    });
}

bool CDBQuorvel::openFile(const QString &stPath)
{
    releaseConnection();
    // Added without a name, this becomes Qt's default connection, the one loadBandList uses when
    // it is given no other.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    m_db.setDatabaseName(stPath);
    // Stated, not left to the driver: a save sets it aside and back.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLockWaitMs));
    if (!m_db.open()) {
        qCWarning(lcLogbook) << "cannot open the logbook" << stPath << m_db.lastError().text();
        UserPrompt::instance()->information(tr("Data base ERROR:"),
                                            QStringLiteral("%1\n%2").arg(m_db.lastError().text(), stPath));
        return false;
    }
    QString stRefusal;
    bool bChecked = false;
    // result() blocks until the check ahead has ended. Its answer is used once: the name is
    // cleared, and opening the same file again checks it afresh. Paths are compared as text, so
    // another spelling of the same file also leads to a fresh check.
    if (!m_stAheadFile.isEmpty() && m_stAheadFile == stPath) {
        std::tie(bChecked, stRefusal) = m_checkAhead.result();
        m_stAheadFile.clear();
    }
    if (!bChecked)
        stRefusal = refusalBeforeWriting(m_db);
    if (!stRefusal.isEmpty()) {
        qCWarning(lcLogbook) << "logbook refused, nothing written:" << stPath << stRefusal;
        // Closing must not write either: SQLite would copy a write-ahead
        // log beside the file into it.
        if (sqlite3 *pDb = sqliteHandle(m_db))
            sqlite3_db_config(pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        releaseConnection();
        UserPrompt::instance()->information(tr("Data base ERROR:"), QStringLiteral("%1\n%2").arg(stRefusal, stPath));
        return false;
    }
    // Tables come first, because the timer that takeUpWaitingSaves may start leads to inserts into
    // them.
    checkTables();
    takeUpWaitingSaves();
    return true;
}

QString CDBQuorvel::refusalBeforeWriting(const QSqlDatabase &db, bool *pbRan)
{
    // Reads only (about 80 ms on a log of 100 000 QSOs); a damaged page found
    // now would otherwise be written over by the table check or an import.
    QSqlQuery query(db);
    const bool bRan = query.exec(QStringLiteral("PRAGMA quick_check"));
    if (pbRan)
        *pbRan = bRan;
    if (!bRan)
        return query.lastError().text();
    QStringList lProblems;
    // Ten lines are enough for a message box; a badly damaged file could give many more.
    while (query.next() && lProblems.size() < 10)
        lProblems.append(query.value(0).toString());
    if (lProblems != QStringList {QStringLiteral("ok")})
        return lProblems.isEmpty() ? tr("The file could not be checked.") : lProblems.join(QLatin1Char('\n'));
    // Ends the statement, so that it does not keep its read lock on the file.
    query.finish();
    // Another program's database is not extended by the logbook's tables:
    // a file with tables is a logbook (perhaps an older one that lacks
    // some) when one of them is one of the logbook's.
    const QStringList lTables = db.tables(QSql::Tables);
    const bool bLogbook = std::any_of(std::begin(kExpectedTables), std::end(kExpectedTables), [&](const auto &t) {
        return lTables.contains(QLatin1String(t.szName), Qt::CaseSensitive);
    });
    // A file without tables passes: a newly created database looks like this, and checkTables then
    // fills it.
    if (!lTables.isEmpty() && !bLogbook)
        return tr("The file is an SQLite database, but not a logbook: none of its tables is one of the logbook's "
                  "(it has %1).")
            .arg(QStringList(lTables.mid(0, 5)).join(QStringLiteral(", ")));
    return QString();
}

bool CDBQuorvel::isOpen() const
{
    return m_db.isOpen();
}

void CDBQuorvel::checkTables()
{
    const QStringList tables = m_db.tables(QSql::Tables);
    for (const auto &expected : kExpectedTables) {
        if (!tables.contains(QLatin1String(expected.szName), Qt::CaseSensitive))
            createTable(QLatin1String(expected.szName));
    }
    // These steps run at every opening, for old and new files alike, and after the loop, so that
    // the tables they work on have been created.
    CInitDB::upgradeLogQso(m_db);
    CInitDB::upgradeBandsList(m_db);
    CInitDB::createLogDataView(m_db);
    CInitDB::refillMainModes(m_db, adifModeTable());
}

void CDBQuorvel::createTable(const QString &stTableName)
{
    // A name that is not in the list is ignored without a message.
    for (const auto &expected : kExpectedTables) {
        if (stTableName == QLatin1String(expected.szName)) {
            qCDebug(lcLogbook) << "creating table" << stTableName;
            expected.create(m_db);
            return;
        }
    }
}

// False stands for a failed query as well as for a table without a version row; stVersion is left
// as it was in both cases.
bool CDBQuorvel::tableVersion(const QString &stTableName, QString &stVersion)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("Select kovVersion from  tbl_dbVersion  WHERE tableName=:_stTableName ")))
        return false;
    query.bindValue(QStringLiteral(":_stTableName"), stTableName);
    if (!query.exec() || !query.next())
        return false;
    stVersion = query.value(0).toString();
    return true;
}

// ---- settings store ----

bool CDBQuorvel::holdsGroup() const
{
    // Needs no lock: a thread's id is stored and removed by that thread alone, so whatever other
    // threads store meanwhile cannot equal the caller's id.
    return m_hGroupThread.load() == QThread::currentThreadId();
}

bool CDBQuorvel::beginGroup(const QString &stSection)
{
    // An empty section would leave the store locked with no group to end.
    if (stSection.isEmpty()) {
        qCWarning(lcLogbook) << "settings group without a section name refused";
        return false;
    }
    // The lock is not recursive: waiting for ourselves would never end.
    if (holdsGroup()) {
        qCWarning(lcLogbook) << "nested settings group" << stSection << "refused while" << m_stSection << "is open";
        return false;
    }
    std::unique_lock<std::mutex> guard(m_storeLock); // waits for another thread's group
    m_stSection = stSection;
    m_hGroupThread.store(QThread::currentThreadId());
    // The member guard is shared by the threads too, so it is assigned only once the mutex is held
    // through the local guard.
    m_groupGuard = std::move(guard);
    return true;
}

void CDBQuorvel::endGroup()
{
    // A call from a thread without a group is ignored, so it cannot end the group of another
    // thread.
    if (!holdsGroup())
        return;
    // Section and thread id are cleared before the unlock; afterwards another thread may already
    // have written its own.
    m_stSection.clear();
    m_hGroupThread.store(nullptr);
    m_groupGuard.unlock();
}

QString CDBQuorvel::currentSection() const
{
    return holdsGroup() ? m_stSection : QString();
}

// On false stValue is untouched. The typed readers rely on this: they put the default in first and
// let a found row replace it.
bool CDBQuorvel::readValue(const QString &stKey, QString &stValue)
{
    // A closed logbook has no values: the default stands, without a query
    // that could only fail.
    if (!holdsGroup() || !m_db.isOpen())
        return false;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("Select propertyvalue from  tbl_settings  WHERE sectionName=:sectionName "
                                      "AND propertyName=:propertyName")))
        return false;
    query.bindValue(kSection, m_stSection);
    query.bindValue(kProperty, asText(stKey));
    if (!query.exec() || !query.next())
        return false;
    stValue = query.value(0).toString();
    return true;
}

QMap<QString, QString> CDBQuorvel::groupValues()
{
    QMap<QString, QString> values;
    if (!holdsGroup())
        return values;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("Select propertyName, propertyvalue from  tbl_settings  WHERE "
                                      "sectionName=:sectionName ORDER BY recId")))
        return values;
    query.bindValue(kSection, m_stSection);
    if (!query.exec())
        return values;
    // The first row of a key, as readValue reads it.
    while (query.next()) {
        const QString stKey = query.value(0).toString();
        // The rows come in recId order, so of several rows with one key the oldest is kept.
        if (!values.contains(stKey))
            values.insert(stKey, query.value(1).toString());
    }
    return values;
}

bool CDBQuorvel::writeValue(const QString &stKey, const QString &stValue)
{
    if (!holdsGroup())
        return false;
    if (!m_db.isOpen()) {
        qCWarning(lcLogbook) << "settings not written, the logbook is not open:" << m_stSection << stKey;
        return false;
    }
    // The write is a delete followed by an insert. The delete takes all rows of the key, so a key
    // that had several ends up with one.
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from  tbl_settings  WHERE sectionName=:sectionName "
                                      "AND propertyName=:propertyName")))
        return false;
    query.bindValue(kSection, m_stSection);
    query.bindValue(kProperty, asText(stKey));
    // A row that could not be deleted would shadow the new one on the next
    // read, so a failed delete fails the write.
    if (!query.exec()) {
        qCWarning(lcLogbook) << "settings row not replaced:" << m_stSection << stKey << query.lastError().text();
        return false;
    }
    if (!query.prepare(QStringLiteral("INSERT INTO tbl_settings  ( sectionName, propertyName, propertyvalue)  "
                                      "VALUES  ( :sectionName, :propertyName, :propertyvalue) ")))
        return false;
    query.bindValue(kSection, m_stSection);
    query.bindValue(kProperty, asText(stKey));
    query.bindValue(kValue, asText(stValue));
    if (!query.exec()) {
        qCWarning(lcLogbook) << "settings row not written:" << m_stSection << stKey << query.lastError().text();
        return false;
    }
    return true;
}

QString CDBQuorvel::value(const QString &stKey, const QString &stDefault)
{
    QString stValue = stDefault;
    readValue(stKey, stValue);
    return stValue;
}

bool CDBQuorvel::valueBool(const QString &stKey, bool bDefault)
{
    if (!holdsGroup())
        return bDefault;
    // The default is put into text form so that one comparison serves both cases. Any stored text
    // other than "1" reads as false, even "true".
    QString stValue = bDefault ? QStringLiteral("1") : QString();
    readValue(stKey, stValue);
    return stValue == QLatin1String("1");
}

int CDBQuorvel::valueUInt(const QString &stKey, int iDefault)
{
    if (!holdsGroup())
        return iDefault;
    // Signed in spite of the name: "-5" reads as -5. An empty stored text counts as no value and
    // gives the default.
    QString stValue = QString::number(iDefault);
    readValue(stKey, stValue);
    if (stValue.isEmpty())
        return iDefault;
    return stValue.toInt(); // 0 when the text is not a number
}

bool CDBQuorvel::setValue(const QString &stKey, const QString &stValue)
{
    return writeValue(stKey, stValue);
}

bool CDBQuorvel::setValueBool(const QString &stKey, bool bValue)
{
    return setValue(stKey, bValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CDBQuorvel::setValueUInt(const QString &stKey, int iValue)
{
    return setValue(stKey, QString::number(iValue));
}

// Needs no group and does not take the store lock. After a failure the query is inactive and its
// next() gives false. The caller must let go of the query before the connection is released, as it
// belongs to m_db.
QSqlQuery CDBQuorvel::allSettingsQuery()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT * FROM `tbl_settings`  ORDER BY `sectionName`")))
        query.finish();
    return query;
}

bool CDBQuorvel::isLockedError(const QString &stError)
{
    // These are SQLite's own texts for its busy and locked results, so the test works on an error
    // that is available only as text.
    return stError.contains(QLatin1String("database is locked"))
           || stError.contains(QLatin1String("database table is locked"));
}

// True means stored at once. False has several meanings, which pbFailed separates: it stays false
// for a null pointer, a duplicate or a QSO that now waits, and becomes true when the QSO was
// neither stored nor queued.
bool CDBQuorvel::addQso(QsoData *pQso, bool *pbFailed)
{
    if (pbFailed)
        *pbFailed = false;
    if (!pQso)
        return false;
    QString stReason = m_stWaitReason;
    // While others wait, a new QSO goes straight to the end of the queue, which keeps the order of
    // saving and spares a try at a log known to be locked. With an empty queue it is tried with a
    // wait of 0 ms, so the caller is not held up by the lock.
    if (m_lstWaiting.isEmpty()) {
        switch (trySave(*pQso, 0, &stReason)) {
        case SaveOutcome::Stored:
            return true;
        case SaveOutcome::Duplicate:
            return false;
        case SaveOutcome::Locked:
            break;
        case SaveOutcome::Failed:
            if (pbFailed)
                *pbFailed = true;
            reportFailedSave(*pQso, stReason);
            return false;
        }
    }
    if (waitForLog(*pQso, stReason))
        return false;
    if (pbFailed)
        *pbFailed = true;
    const QString stFull = tr("%1 QSOs wait for the log already, which another connection holds (%2); no more are "
                              "taken until they are stored.")
                               .arg(kMaxWaitingSaves)
                               .arg(stReason);
    // Told once; a stream that goes on meanwhile is only logged.
    if (!m_bFullTold) {
        // Reset by retryWaitingSaves once the queue is empty, so the next full queue is told
        // again.
        m_bFullTold = true;
        reportFailedSave(*pQso, stFull);
    } else {
        qCWarning(lcLogbook) << "QSO not saved:" << pQso->stCall << stFull;
    }
    return false;
}

CDBQuorvel::SaveOutcome CDBQuorvel::trySave(QsoData &qso, int iWaitMs, QString *pstReason)
{
    sqlite3 *pDb = m_db.isOpen() ? sqliteHandle(m_db) : nullptr;
    // The time-out belongs to the connection, which other work shares, so it is put back right
    // after the insert whatever the outcome.
    if (pDb)
        sqlite3_busy_timeout(pDb, iWaitMs);
    CLogDb logDb;
    CLogDb::InsertOutcome outcome = CLogDb::InsertOutcome::Failed;
    const bool bStored = logDb.insertQsoIfNew(qso, &outcome);
    if (pDb)
        sqlite3_busy_timeout(pDb, kLockWaitMs);
    if (bStored)
        return SaveOutcome::Stored;
    if (outcome == CLogDb::InsertOutcome::Duplicate)
        return SaveOutcome::Duplicate;
    // Three sources are tried in turn, the insert's error, the connection's error and a fixed
    // text, so that the user does not get a message without a reason. pstReason must not be null;
    // it is written for Locked and Failed alone.
    QString stReason = m_db.isOpen() ? logDb.lastSqlError() : tr("The logbook is not open.");
    if (stReason.trimmed().isEmpty())
        stReason = m_db.lastError().text();
    if (stReason.trimmed().isEmpty())
        stReason = tr("Insert new QSO FAILED!");
    *pstReason = stReason;
    return logDb.lastFailureWasLocked() ? SaveOutcome::Locked : SaveOutcome::Failed;
}

void CDBQuorvel::reportFailedSave(const QsoData &qso, const QString &stReason)
{
    qCWarning(lcLogbook) << "QSO not saved:" << qso.stCall << stReason;
    UserPrompt::instance()->critical(
        tr("Save QSO"), tr("The QSO with %1 could not be saved to the log.\n%2").arg(qso.stCall, stReason));
}

bool CDBQuorvel::waitForLog(const QsoData &qso, const QString &stReason)
{
    // A full queue refuses before anything is changed, and addQso then reports the QSO as failed.
    if (m_lstWaiting.size() >= kMaxWaitingSaves)
        return false;
    m_lstWaiting.append(qso);
    m_stWaitReason = stReason;
    // The file lets the QSO outlive the program. If it cannot be written, the QSO still waits in
    // memory and is retried during this run.
    if (!appendWaitingSave(qso))
        qCWarning(lcLogbook) << "the waiting QSO could not be kept in" << waitingSavesFile();
    // Once for the first of a run of waiting QSOs, not for every one.
    if (m_lstWaiting.size() == 1)
        qCWarning(lcLogbook) << "the log is locked by another connection; saved QSOs wait, the first" << qso.stCall
                             << ":" << stReason;
    if (!m_retryTimer.isActive())
        m_retryTimer.start();
    emit signalSavesWaiting(m_lstWaiting.size(), stReason);
    return true;
}

// Returns how many QSOs left the queue, or -1 when it is unchanged. Leaving does not mean stored:
// if a batch holds one new QSO, one duplicate and one that the log refuses, the result is 3, with
// one signal and one error message.
int CDBQuorvel::storeWaitingBatch(int iWaitMs, QString *pstReason)
{
    if (!m_db.isOpen()) {
        *pstReason = tr("The logbook is not open.");
        return -1;
    }
    sqlite3 *pDb = sqliteHandle(m_db);
    if (pDb)
        sqlite3_busy_timeout(pDb, iWaitMs);
    // One transaction (one flush) for the batch; the first insert takes
    // the write lock, the commit waits for no reader.
    const bool bTransaction = m_db.transaction();
    const int nBatch = qMin(kStoreBatch, m_lstWaiting.size());
    // Results are collected and announced after the commit, since a rollback would make an earlier
    // announcement untrue.
    QList<QsoData> lStored;
    QList<QPair<QsoData, QString>> lFailed;
    bool bLocked = false;
    for (int i = 0; i < nBatch && !bLocked; ++i) {
        // A copy is inserted, so the queue entry stays as it was if the batch has to be repeated.
        QsoData qso = m_lstWaiting.at(i);
        CLogDb logDb;
        CLogDb::InsertOutcome outcome = CLogDb::InsertOutcome::Failed;
        // A duplicate matches none of these branches: it is already in the log, so it leaves the
        // queue without a signal or a message.
        if (logDb.insertQsoIfNew(qso, &outcome))
            lStored.append(qso);
        else if (logDb.lastFailureWasLocked())
            bLocked = true;
        else if (outcome == CLogDb::InsertOutcome::Failed)
            lFailed.append({qso, logDb.lastSqlError()});
        if (bLocked)
            *pstReason = logDb.lastSqlError();
    }
    if (bTransaction && !bLocked && !m_db.commit()) {
        // Kept for the next try, whatever kept the commit from ending.
        bLocked = true;
        *pstReason = m_db.lastError().text();
    }
    // Undoes the inserts made before the lock was met; the whole batch stays queued for the next
    // try.
    if (bLocked && bTransaction)
        m_db.rollback();
    if (pDb)
        sqlite3_busy_timeout(pDb, kLockWaitMs);
    if (bLocked)
        return -1;
    // New QSOs are appended at the end, so the first nBatch entries are the ones just handled.
    // They are removed before the signals and messages below, so code that these call finds the
    // queue up to date.
    m_lstWaiting.erase(m_lstWaiting.begin(), m_lstWaiting.begin() + nBatch);
    // The file is not rewritten per batch: a QSO stored already and still
    // in it is a duplicate for the next opening, never stored twice.
    if (m_lstWaiting.isEmpty())
        keepWaitingSaves();
    for (const QsoData &qso : qAsConst(lStored))
        emit signalWaitingQsoStored(qso);
    for (const auto &failed : qAsConst(lFailed))
        reportFailedSave(failed.first, failed.second);
    return nBatch;
}

void CDBQuorvel::retryWaitingSaves()
{
    // One batch per tick keeps the GUI thread's share small.
    QString stReason;
    // Until the queue is empty the timer keeps running, whether this batch failed or more QSOs
    // remain.
    if (storeWaitingBatch(0, &stReason) < 0 || !m_lstWaiting.isEmpty())
        return;
    m_bFullTold = false;
    m_retryTimer.stop();
    qCInfo(lcLogbook) << "the waiting QSOs are stored";
    emit signalSavesWaiting(0, QString());
}

int CDBQuorvel::storeWaitingSaves(int iWaitMs)
{
    // From here on this function alone works on the queue; a tick of the timer would try the same
    // QSOs.
    m_retryTimer.stop();
    if (m_lstWaiting.isEmpty())
        return 0;
    // One deadline covers all batches: each gets the time that is left, not iWaitMs anew. The loop
    // tries before it looks at the deadline, so even a wait of 0 makes one attempt.
    const QDeadlineTimer deadline(iWaitMs);
    QString stReason = m_stWaitReason;
    while (!m_lstWaiting.isEmpty()) {
        if (storeWaitingBatch(int(qMax<qint64>(0, deadline.remainingTime())), &stReason) >= 0)
            continue;
        if (deadline.hasExpired())
            break;
        QThread::msleep(50); // a failure other than the lock comes back at once
    }
    const QList<QsoData> lstLeft = m_lstWaiting;
    // Rewrites the file to hold exactly what is left, or removes it when nothing is, which also
    // drops QSOs stored by earlier batches.
    const bool bKept = keepWaitingSaves();
    if (lstLeft.isEmpty())
        return 0;
    QStringList lCalls;
    for (const QsoData &qso : qAsConst(lstLeft))
        lCalls.append(qso.stCall);
    const QString stFile = QDir::toNativeSeparators(waitingSavesFile());
    qCWarning(lcLogbook) << lstLeft.size() << "QSOs not stored at the end of the run:" << stReason
                         << (bKept ? "kept in" : "NOT kept in") << stFile;
    UserPrompt::instance()->critical(
        tr("Save QSO"),
        (bKept ? tr("%1 QSO(s) could not be stored, the log stayed locked: %2\n%3\nThey are kept in %4 and "
                    "stored at the next start.")
               : tr("%1 QSO(s) could not be stored, the log stayed locked: %2\n%3\nThey could not be kept in %4 "
                    "either."))
            .arg(lstLeft.size())
            .arg(stReason, lCalls.join(QStringLiteral(", ")), stFile));
    return lstLeft.size();
}

// The folder comes from the connection's file name, so this has to be called before
// releaseConnection.
QString CDBQuorvel::waitingSavesFile() const
{
    return QFileInfo(m_db.databaseName()).absoluteDir().absoluteFilePath(QStringLiteral("waiting_qso.adi"));
}

bool CDBQuorvel::keepWaitingSaves()
{
    const QString stFile = waitingSavesFile();
    // For an empty queue success means that no file is left, whether it was removed now or did not
    // exist.
    if (m_lstWaiting.isEmpty())
        return !QFile::exists(stFile) || QFile::remove(stFile);
    QString stText = QsoData::adifHeader();
    for (const QsoData &qso : qAsConst(m_lstWaiting))
        stText += qso.toAdif();
    // QSaveFile replaces the target only on commit, so a write that fails leaves the former file
    // in place.
    QSaveFile file(stFile);
    return file.open(QIODevice::WriteOnly) && commitWholeFile(file, stText.toUtf8());
}

bool CDBQuorvel::appendWaitingSave(const QsoData &qso)
{
    QFile file(waitingSavesFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The header goes in only when the file is new or empty; later QSOs are added behind the
    // existing records.
    const QByteArray baText = ((file.size() == 0 ? QsoData::adifHeader() : QString()) + qso.toAdif()).toUtf8();
    return file.write(baText) == baText.size() && file.flush();
}

void CDBQuorvel::takeUpWaitingSaves()
{
    // The queue starts anew with each opened logbook and is filled from the file beside it.
    m_lstWaiting.clear();
    QFile file(waitingSavesFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString stText = QString::fromUtf8(file.readAll());
    file.close();
    static const QRegularExpression reEnd(QStringLiteral("<eor>"), QRegularExpression::CaseInsensitiveOption);
    const int iHeaderEnd = stText.indexOf(QLatin1String("<EOH>"), 0, Qt::CaseInsensitive);
    // The 5 is the length of "<EOH>"; without a header the records start at 0. "A<eor>B<eor>"
    // splits into "A", "B" and an empty text, and "A<eor>B" into "A" and "B"; dropping the last
    // piece leaves the complete records in both cases.
    QStringList lRecords = stText.mid(iHeaderEnd < 0 ? 0 : iHeaderEnd + 5).split(reEnd);
    // What follows the last end of record is no whole record (a write that
    // a full disk cut).
    lRecords.removeLast();
    for (const QString &stRecord : qAsConst(lRecords)) {
        QsoData qso;
        // A record that cannot be read is skipped and does not stop the others.
        if (!stRecord.trimmed().isEmpty() && qso.fromAdif(stRecord))
            m_lstWaiting.append(qso);
    }
    qCInfo(lcLogbook) << m_lstWaiting.size() << "QSOs an earlier run left waiting are taken up";
    if (m_lstWaiting.isEmpty()) {
        // With an empty queue this removes the file, so one without a usable record is not read
        // again at the next opening.
        keepWaitingSaves();
        return;
    }
    m_stWaitReason = tr("left waiting by an earlier run");
    // Stored by the first retry, once the program runs.
    m_retryTimer.start();
}

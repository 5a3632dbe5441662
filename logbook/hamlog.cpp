#include "logbook/hamlog.h"

#include "logbook/adiftagindex.h"
#include "logbook/importreader.h"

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
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>
#include <QTextStream>

#include <sqlite3.h>

#include <memory>
#include <vector>

using namespace logimport;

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

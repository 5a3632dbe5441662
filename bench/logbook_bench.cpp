// Logbook speed, each case in a temporary folder on the disk the build lives
// on and again in memory (/dev/shm):
//  - import of 50,000 ADIF records into a 100,000-QSO log (records per
//    second), beside SQLite's own rate for the same rows on a second log of
//    the same schema: the column values made ready in memory, the same
//    duplicate look-up per row, once in batches of the import's size and
//    once in one transaction. The ratio says how much of our time is
//    SQLite's and how much our own;
//  - on disk, the fdatasync/fsync and stat-family calls of that import per
//    1,000 records, counted by strace around an import of its own (a run
//    with an empty file subtracts what opening the log costs);
//  - import of 200,000 records as another logger writes them (one record a
//    line, ten fields) into an empty log: seconds and peak resident memory
//    of a process that does only that;
//  - a call search and a filtered query on the filled log;
//  - the real case (also alone, with --real): the shipped country file
//    loaded, as the program always has it, 50,000 records as another
//    logger writes them (35 fields, mixed-case names, CRLF, a long header,
//    its own application fields, calls of real entities) into the
//    100,000-QSO log, three rounds, each our import beside SQLite inserting
//    exactly the rows our import wrote (read back from it) with the same
//    look-up per row in one transaction, on a flushed copy of the same log;
//    a round is five pairs, each an import and SQLite's run right after or
//    before it, and counts the middle of its pairs' ratios and the middle
//    of its imports' rates. Goal: at least 50,000 records/s and 0.8 of
//    SQLite's rate.
// Prints one line per measurement.
//
// With --disk-load the bench measures only the import beside SQLite's one
// transaction, each from a fresh copy of the filled log, first on a quiet
// disk and then while a process of its own writes and flushes a scratch
// file on the disk the build lives on (4 MB a write, fdatasync after each,
// the file unlinked at once so that nothing is left behind), twice each in
// turn; every line also gives the pages SQLite wrote to the database file,
// its write-ahead log and its rollback journal (counted by a layer over
// SQLite's file access), and the load average of the machine.
//
// With --countries first (before any other argument) the shipped country
// file is loaded before anything is measured, so that every call look-up of
// the import resolves a call as in the program, not against empty tables.
//
//   logbook_bench                         all cases
//   logbook_bench --disk-load             import and SQLite, quiet and with
//                                         the disk busy
//   logbook_bench --real                  the real case only
//   logbook_bench --import LOG ADIF       one import (the measured child)
//   logbook_bench --prepare DIR NLOG NIMPORT
//                                         DIR/quorvel.db3 with NLOG QSOs and
//                                         DIR/import.adi with the NIMPORT
//                                         after them (for a profiler run of
//                                         --import)
//   logbook_bench --prepare-real DIR      DIR/quorvel.db3 with 100,000 QSOs and
//                                         DIR/real.adi, the real case's file
//                                         (profile with --countries --import)
//   logbook_bench --reference LOG NLOG NIMPORT
//                                         SQLite alone on LOG (as --prepare
//                                         made it): the NIMPORT rows in one
//                                         transaction with the look-up

#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "logbook/hamlog.h"
#include "logbook/logbatch.h"
#include "logbook/logdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include "sqlite_write_count.h"
#include "tests/common/filledlogbook.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const kModes[] = {"CW", "SSB", "FT8", "RTTY", "PSK31"};

// --countries was given: the children are started with it too.
bool g_bCountries = false;

QsoData makeQso(int i)
{
    QsoData q;
    q.stCall = QStringLiteral("DL%1X").arg(i);
    q.stMyCall = QStringLiteral("DL0KOV");
    const QDateTime dt = QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(i) * 97);
    q.setStartTime(dt);
    q.setEndTime(dt.addSecs(60));
    q.stMode = QLatin1String(kModes[i % 5]);
    q.uiFqTx = q.uiFqRx = (i % 2 ? 14000000u : 7000000u) + uint(i % 200) * 1000u;
    q.stRstSent = QStringLiteral("599");
    q.stRstRcvd = QStringLiteral("579");
    q.stName = QStringLiteral("Name %1").arg(i);
    return q;
}

// One column value, as SQLite is handed it.
struct RawValue
{
    enum Kind { Null, Integer, Real, Text } kind = Null;
    sqlite3_int64 iValue = 0;
    double dValue = 0;
    std::string stText;
};
using RawRow = std::vector<RawValue>;

RawRow rawRow(const QVariantList &values)
{
    RawRow row;
    for (const QVariant &v : values) {
        RawValue r;
        if (v.userType() == QMetaType::QString) {
            if (!v.toString().isNull()) {
                r.kind = RawValue::Text;
                r.stText = v.toString().toStdString();
            }
        } else {
            r.kind = RawValue::Integer;
            r.iValue = v.toLongLong();
        }
        row.push_back(r);
    }
    return row;
}

const char kDupCallSecond[] =
    "select count(r00), r00 from ( select r0 as r00 from ( select recid as r0 FROM tbl_logQSO where "
    "stCall = :stCall ) join ( select recid as r11  FROM tbl_logQSO  where ((strftime('%Y%m%d%H%M%S', "
    ":startTime) - strftime('%Y%m%d%H%M%S', startTime))=0)  ) ON (r11=r00) )";

// Seconds SQLite takes for the rows in transactions of iBatch rows, each
// with one prepared insert (and, with bLookUp, one prepared duplicate
// look-up per row, call and start time from columns 2 and 3); -1 on error.
double sqliteSeconds(sqlite3 *pDb, const std::vector<RawRow> &rows, int iBatch, bool bLookUp)
{
    const QByteArray baInsert = (QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                                 + QStringLiteral("VALUES ") + QsoData::sqlBindNames())
                                    .toUtf8();
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(pDb, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    for (size_t first = 0; first < rows.size(); first += size_t(iBatch)) {
        if (sqlite3_exec(pDb, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return -1;
        sqlite3_stmt *pInsert = nullptr;
        sqlite3_stmt *pLookUp = nullptr;
        if (sqlite3_prepare_v2(pDb, baInsert.constData(), -1, &pInsert, nullptr) != SQLITE_OK
            || (bLookUp && sqlite3_prepare_v2(pDb, kDupCallSecond, -1, &pLookUp, nullptr) != SQLITE_OK))
            return -1;
        for (size_t r = first; r < std::min(rows.size(), first + size_t(iBatch)); ++r) {
            const RawRow &row = rows[r];
            if (pLookUp) {
                sqlite3_bind_text(pLookUp, 1, row[2].stText.c_str(), int(row[2].stText.size()), SQLITE_STATIC);
                sqlite3_bind_text(pLookUp, 2, row[3].stText.c_str(), int(row[3].stText.size()), SQLITE_STATIC);
                if (sqlite3_step(pLookUp) != SQLITE_ROW || sqlite3_column_int(pLookUp, 0) != 0)
                    return -1;
                sqlite3_reset(pLookUp);
            }
            for (size_t c = 0; c < row.size(); ++c) {
                const RawValue &v = row[c];
                if (v.kind == RawValue::Text)
                    sqlite3_bind_text(pInsert, int(c + 1), v.stText.c_str(), int(v.stText.size()), SQLITE_STATIC);
                else if (v.kind == RawValue::Integer)
                    sqlite3_bind_int64(pInsert, int(c + 1), v.iValue);
                else if (v.kind == RawValue::Real)
                    sqlite3_bind_double(pInsert, int(c + 1), v.dValue);
                else
                    sqlite3_bind_null(pInsert, int(c + 1));
            }
            if (sqlite3_step(pInsert) != SQLITE_DONE)
                return -1;
            sqlite3_reset(pInsert);
        }
        sqlite3_finalize(pInsert);
        sqlite3_finalize(pLookUp);
        if (sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return -1;
    }
    sqlite3_exec(pDb, "PRAGMA synchronous=2", nullptr, nullptr, nullptr);
    return timer.nsecsElapsed() / 1e9;
}

// The foreign logger's file: one record a line, ten fields, no header
// fields of ours.
bool writeForeignFile(const QString &stPath, int nRecords)
{
    QFile f(stPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray ba = "Exported by another logger\n<ADIF_VER:5>3.1.0 <PROGRAMID:6>Logger <EOH>\n";
    const auto field = [&ba](const char *szName, const QByteArray &value) {
        ba += '<';
        ba += szName;
        ba += ':' + QByteArray::number(value.size()) + '>' + value + ' ';
    };
    for (int i = 0; i < nRecords; ++i) {
        const QDateTime dt = QDateTime(QDate(2012, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(i) * 61);
        const bool b20 = i % 2 != 0;
        field("CALL", "DL" + QByteArray::number(i) + "ABC");
        field("QSO_DATE", dt.toString(QStringLiteral("yyyyMMdd")).toLatin1());
        field("TIME_ON", dt.toString(QStringLiteral("hhmmss")).toLatin1());
        field("BAND", b20 ? "20M" : "40M");
        field("FREQ", QByteArray::number((b20 ? 14.0 : 7.0) + (i % 300) / 1000.0, 'f', 6));
        field("MODE", kModes[i % 5]);
        field("RST_SENT", "599");
        field("RST_RCVD", "579");
        field("NAME", "Operator Name " + QByteArray::number(i % 977));
        field("STATION_CALLSIGN", "DL0KOV/P");
        ba += "<EOR>\n";
        if (ba.size() > (1 << 20) || i == nRecords - 1) {
            if (f.write(ba) != ba.size())
                return false;
            ba.clear();
        }
    }
    return true;
}

// The real case's file: records nFirst .. nFirst+n-1 as another logger
// writes them: a header of its own, CRLF line ends, field names in mixed
// case, the station, QSL and award fields it keeps (entity, zones and
// country as the country file gives them) and its own application fields.
bool writeRealLoggerFile(const QString &stPath, int nFirst, int n)
{
    QFile f(stPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray ba = "ADIF export of another logger\r\n<adif_ver:5>3.1.4\r\n<programid:12>OtherLogger\r\n"
                    "<programversion:6>5.12.3\r\n<created_timestamp:15>20240301 120000\r\n"
                    "<userdef1:11:S>SWEEPSTAKE\r\n<eoh>\r\n\r\n";
    const auto field = [&ba](const char *szName, const QByteArray &value) {
        if (value.isEmpty())
            return;
        ba += '<';
        ba += szName;
        ba += ':' + QByteArray::number(value.size()) + '>' + value + ' ';
    };
    static const struct
    {
        const char *szMode;
        const char *szSubmode;
        const char *szRst;
    } kRealModes[] = {{"FT8", "", "-09"},     {"CW", "", "599"},   {"SSB", "USB", "59"},
                      {"MFSK", "FT4", "-12"}, {"RTTY", "", "599"}, {"PSK", "PSK31", "599"}};
    const QDateTime dtStart(QDate(2021, 3, 1), QTime(0, 0), Qt::UTC);
    for (int k = 0; k < n; ++k) {
        const int i = nFirst + k;
        const QDateTime dt = dtStart.addSecs(qint64(i) * 61);
        const QByteArray baCall = kovatest::fixtureCall(i).toLatin1();
        DxccInfoData info;
        lookupDxccInfo(kovatest::fixtureCall(i), info);
        const auto &band = kovatest::kFixtureBands[i % kovatest::kFixtureBandCount];
        const auto &mode = kRealModes[i % 6];
        const double dMHz = (band.uiLowKHz + (band.uiHighKHz - band.uiLowKHz) * ((i * 37) % 1000) / 1000.0) / 1000.0;
        const QByteArray baFreq = QByteArray::number(dMHz, 'f', 6);
        const QByteArray baBand = QByteArray(band.szName).toUpper();
        field("CALL", baCall);
        field("QSO_DATE", dt.toString(QStringLiteral("yyyyMMdd")).toLatin1());
        field("TIME_ON", dt.toString(QStringLiteral("hhmmss")).toLatin1());
        field("QSO_DATE_OFF", dt.addSecs(45).toString(QStringLiteral("yyyyMMdd")).toLatin1());
        field("TIME_OFF", dt.addSecs(45).toString(QStringLiteral("hhmmss")).toLatin1());
        field("BAND", baBand);
        field("BAND_RX", baBand);
        field("FREQ", baFreq);
        field("FREQ_RX", baFreq);
        field("MODE", mode.szMode);
        field("SUBMODE", mode.szSubmode);
        field("RST_SENT", mode.szRst);
        field("RST_RCVD", mode.szRst);
        field("Name", "Operator " + QByteArray::number(i % 977));
        field("QTH", "Town " + QByteArray::number(i % 311));
        field("GRIDSQUARE", QByteArray("JO") + char('A' + i % 18) + char('0' + i % 10) + "ab");
        field("COUNTRY", info.CountryName.toUtf8());
        field("DXCC", QByteArray::number(info.CountryIdx));
        field("CQZ", QByteArray::number(info.Waz));
        field("ITUZ", QByteArray::number(info.Itu));
        field("CONT", info.Continent.toLatin1());
        field("station_callsign", "DL0KOV");
        field("operator", "DL0KOV");
        field("MY_GRIDSQUARE", "JO62QM");
        field("TX_PWR", "100");
        field("QSL_SENT", i % 3 ? "N" : "Y");
        field("QSL_RCVD", i % 9 ? "N" : "Y");
        field("QSLRDATE", i % 9 ? QByteArray() : dt.addDays(30).toString(QStringLiteral("yyyyMMdd")).toLatin1());
        field("LOTW_QSL_SENT", "Y");
        field("LOTW_QSLSDATE", dt.addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1());
        field("LOTW_QSL_RCVD", i % 4 ? "N" : "Y");
        field("EQSL_QSL_SENT", "Y");
        field("COMMENT", "tnx fer QSO " + QByteArray::number(i % 53));
        field("APP_OTHERLOGGER_QSOID", QByteArray::number(i + 1000000));
        field("APP_OTHERLOGGER_RIG", "IC-7300");
        ba += "<EOR>\r\n";
        if (ba.size() > (1 << 20) || k == n - 1) {
            if (f.write(ba) != ba.size())
                return false;
            ba.clear();
        }
    }
    return true;
}

// The rows of stLog after its first nSkip, in the order written, exactly
// as stored; false on error.
bool readBackRows(const QString &stLog, int nSkip, std::vector<RawRow> *pRows)
{
    QString stColumns = QsoData::sqlColumns().trimmed();
    stColumns = stColumns.mid(1, stColumns.size() - 2);
    const QByteArray baSql = (QStringLiteral("SELECT ") + stColumns
                              + QStringLiteral(" FROM tbl_logQSO ORDER BY recId LIMIT -1 OFFSET %1").arg(nSkip))
                                 .toUtf8();
    sqlite3 *pDb = nullptr;
    sqlite3_stmt *pStmt = nullptr;
    bool bOk = sqlite3_open_v2(QFile::encodeName(stLog).constData(), &pDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
               && sqlite3_prepare_v2(pDb, baSql.constData(), -1, &pStmt, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (bOk && (rc = sqlite3_step(pStmt)) == SQLITE_ROW) {
        RawRow row;
        for (int c = 0; c < sqlite3_column_count(pStmt); ++c) {
            RawValue v;
            switch (sqlite3_column_type(pStmt, c)) {
            case SQLITE_INTEGER:
                v.kind = RawValue::Integer;
                v.iValue = sqlite3_column_int64(pStmt, c);
                break;
            case SQLITE_FLOAT:
                v.kind = RawValue::Real;
                v.dValue = sqlite3_column_double(pStmt, c);
                break;
            case SQLITE_NULL:
                break;
            default:
                v.kind = RawValue::Text;
                v.stText.assign(reinterpret_cast<const char *>(sqlite3_column_text(pStmt, c)),
                                size_t(sqlite3_column_bytes(pStmt, c)));
            }
            row.push_back(std::move(v));
        }
        pRows->push_back(std::move(row));
    }
    bOk = bOk && rc == SQLITE_DONE;
    sqlite3_finalize(pStmt);
    sqlite3_close(pDb);
    return bOk;
}

// Fills the log with QSOs 0 .. nLog-1 in batches of 1,000; *pdSec is the
// time of storing them (the QSOs are made before the clock starts, as
// SQLite's rows are: both sides time storing the same records, not making
// them up).
bool fillLog(const QString &stLog, int nLog, double *pdSec)
{
    CDBQuorvel db;
    if (!db.openFile(stLog))
        return false;
    std::vector<QsoData> vecLog;
    vecLog.reserve(size_t(nLog));
    for (int i = 0; i < nLog; ++i)
        vecLog.push_back(makeQso(i));
    QElapsedTimer timer;
    timer.start();
    CBulkWriteMode bulk(db.database());
    const QString stSql = QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns() + QStringLiteral("VALUES ")
                          + QsoData::sqlBindNames();
    std::vector<CLogRow> lRows;
    for (int i = 0; i < nLog; ++i) {
        lRows.emplace_back();
        vecLog[size_t(i)].sqlRow(lRows.back());
        if (lRows.size() == 1000 || i == nLog - 1) {
            if (!writeLogBatch(db.database(), {}, stSql, lRows, nullptr))
                return false;
            lRows.clear();
        }
    }
    *pdSec = timer.elapsed() / 1000.0;
    return true;
}

// The bench's own ADIF file: QSOs nFirst .. nFirst+n-1 as we export them.
bool writeImportFile(const QString &stAdif, int nFirst, int n)
{
    QFile f(stAdif);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&f);
    out.setCodec("UTF-8");
    out << QsoData::adifHeader();
    for (int i = 0; i < n; ++i) {
        QsoData q = makeQso(nFirst + i);
        q.stBand = q.uiFqTx > 10000000 ? QStringLiteral("20m") : QStringLiteral("40m");
        out << q.toAdif();
    }
    out.flush();
    return out.status() == QTextStream::Ok;
}

// One import in a process of its own: seconds, peak resident memory in KiB
// and the pages written to the write-ahead log and the database file, as
// the child prints them; false when it failed.
bool runChild(const QStringList &lPrefix, const QString &stLog, const QString &stAdif, double *pdSec, long *plMaxRssKb,
              long *plWalPages = nullptr, long *plDbPages = nullptr)
{
    QStringList lArgs = lPrefix;
    lArgs << QCoreApplication::applicationFilePath();
    if (g_bCountries)
        lArgs << QStringLiteral("--countries");
    lArgs << QStringLiteral("--import") << stLog << stAdif;
    std::vector<QByteArray> vecArgs;
    for (const QString &st : lArgs)
        vecArgs.push_back(QFile::encodeName(st));
    std::vector<char *> argv;
    for (QByteArray &ba : vecArgs)
        argv.push_back(ba.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    QByteArray baOut;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        baOut.append(buf, int(n));
    close(fds[0]);
    int iStatus = 0;
    if (pid < 0 || waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0)
        return false;
    const QList<QByteArray> lOut = baOut.trimmed().split(' ');
    if (pdSec)
        *pdSec = lOut.value(0).toDouble();
    if (plMaxRssKb)
        *plMaxRssKb = lOut.value(1).toLong();
    if (plWalPages)
        *plWalPages = lOut.value(2).toLong();
    if (plDbPages)
        *plDbPages = lOut.value(3).toLong();
    return true;
}

bool hasStrace()
{
    return !QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty();
}

// fdatasync/fsync calls and stat-family calls in an strace -c summary.
void straceCounts(const QString &stSummary, long *plSync, long *plStat)
{
    QFile f(stSummary);
    *plSync = *plStat = 0;
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() < 5)
            continue;
        bool bOk = false;
        const long n = cols.at(3).toLong(&bOk);
        const QByteArray name = cols.last();
        if (!bOk)
            continue;
        if (name == "fdatasync" || name == "fsync")
            *plSync += n;
        else if (name.contains("stat"))
            *plStat += n;
    }
}

int importChild(const QString &stLog, const QString &stAdif)
{
    CDBQuorvel db;
    if (!db.openFile(stLog))
        return 1;
    sqlitecount::counts().reset();
    QElapsedTimer timer;
    timer.start();
    CHamLog ham;
    if (!ham.importAdif(stAdif, false))
        return 1;
    // The high-water mark of this process image (ru_maxrss would also count
    // the forked copy of the parent).
    long lHwmKb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                lHwmKb = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    const SSqliteWrites &c = sqlitecount::counts();
    std::printf("%.3f %ld %lld %lld\n", timer.elapsed() / 1000.0, lHwmKb, c.llWal / 4096, c.llMain / 4096);
    return 0;
}

// A process that keeps the disk under stDir busy until it is stopped: 4 MB
// writes, each flushed with fdatasync, over the first 256 MB of a scratch
// file again and again. The file is unlinked as soon as it is open, so that
// it goes with the process however that ends; the process goes with the
// bench. 0 when it could not start.
pid_t startDiskWriter(const QString &stDir)
{
    const QByteArray baPath = QFile::encodeName(stDir + QStringLiteral("/kova4-disk-load.tmp"));
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = open(baPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        _exit(1);
    unlink(baPath.constData());
    std::vector<char> buf(size_t(4) << 20);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = char(i * 131 + i / 4096);
    const off_t kSpan = off_t(256) << 20;
    for (off_t off = 0;; off = (off + off_t(buf.size())) % kSpan) {
        if (pwrite(fd, buf.data(), buf.size(), off) < 0)
            _exit(1);
        fdatasync(fd);
    }
}

void stopDiskWriter(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> l = f.readAll().split(' ');
    return QString::fromLatin1(l.mid(0, 3).join(' '));
}

// stFrom copied to stTo and flushed, so that a measurement does not pay for
// writing out the copy.
bool flushedCopy(const QString &stFrom, const QString &stTo)
{
    QFile::remove(stTo);
    if (!QFile::copy(stFrom, stTo))
        return false;
    const int fd = open(QFile::encodeName(stTo).constData(), O_RDWR);
    const bool bOk = fd >= 0 && fdatasync(fd) == 0;
    if (fd >= 0)
        close(fd);
    return bOk;
}

// Pages of 4 KiB SQLite wrote since the counts were last reset.
QString writtenPages()
{
    const SSqliteWrites &c = sqlitecount::counts();
    return QStringLiteral("db %1, wal %2, journal %3 pages, %4 syncs")
        .arg(c.llMain / 4096)
        .arg(c.llWal / 4096)
        .arg(c.llJournal / 4096)
        .arg(c.lSyncs.load());
}

// Our import of stAdif into stLog in this process: seconds, -1 on error;
// *pnAdded (when given) receives the records added. The pages written are
// counted from the start of the import.
double oursTimed(const QString &stLog, const QString &stAdif, int *pnAdded = nullptr)
{
    CDBQuorvel db;
    if (!db.openFile(stLog))
        return -1;
    // Every run starts as a first import does, with no call of the file
    // looked up before (the rounds import the same file again and again).
    clearDxccCache();
    sqlitecount::counts().reset();
    QElapsedTimer timer;
    timer.start();
    CHamLog ham;
    ham.importAdif(stAdif, false);
    const double dSec = timer.nsecsElapsed() / 1e9;
    if (pnAdded)
        *pnAdded = ham.lastImport().iAdded;
    return dSec;
}

// Our import of stAdif into a flushed copy of stFilled.
double oursOnCopy(const QString &stFilled, const QString &stLog, const QString &stAdif)
{
    return flushedCopy(stFilled, stLog) ? oursTimed(stLog, stAdif) : -1;
}

// SQLite's one transaction with the look-up on a flushed copy of stFilled.
double sqliteOnCopy(const QString &stFilled, const QString &stRef, const std::vector<RawRow> &rows)
{
    if (!flushedCopy(stFilled, stRef))
        return -1;
    sqlite3 *pRef = nullptr;
    double dSec = -1;
    if (sqlite3_open(QFile::encodeName(stRef).constData(), &pRef) == SQLITE_OK) {
        sqlitecount::counts().reset();
        dSec = sqliteSeconds(pRef, rows, int(rows.size()), true);
    }
    sqlite3_close(pRef);
    return dSec;
}

// The import beside SQLite's one transaction in a folder under stBase,
// quiet and with the disk under stLoadDir busy, two rounds each with the
// order of the two turned round.
bool runDiskLoad(const QString &stPlace, const QString &stBase, const QString &stLoadDir)
{
    QTemporaryDir dir(stBase + QStringLiteral("/kova4-logbench-XXXXXX"));
    if (!dir.isValid())
        return false;
    std::printf("== %s (%s), disk load in %s\n", qPrintable(stPlace), qPrintable(dir.path()), qPrintable(stLoadDir));
    const int nLog = 100000;
    const int nImport = 50000;
    const QString stFilled = dir.filePath(QStringLiteral("filled.db3"));
    double dFillSec = 0;
    if (!fillLog(stFilled, nLog, &dFillSec))
        return false;
    const QString stAdif = dir.filePath(QStringLiteral("import.adi"));
    if (!writeImportFile(stAdif, nLog, nImport))
        return false;
    std::vector<RawRow> rows;
    for (int i = 0; i < nImport; ++i)
        rows.push_back(rawRow(makeQso(nLog + i).sqlValues()));
    const QString stLog = dir.filePath(QStringLiteral("quorvel.db3"));
    const QString stRef = dir.filePath(QStringLiteral("reference.db3"));
    for (const bool bLoaded : {false, true}) {
        const pid_t pidWriter = bLoaded ? startDiskWriter(stLoadDir) : 0;
        if (bLoaded && pidWriter == 0)
            return false;
        if (bLoaded)
            usleep(1000000);
        for (int iRound = 0; iRound < 2; ++iRound) {
            double dOurs = -1;
            double dSqlite = -1;
            QString stOurs;
            QString stSqlite;
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == (iRound == 0)) {
                    dSqlite = sqliteOnCopy(stFilled, stRef, rows);
                    stSqlite = writtenPages();
                } else {
                    dOurs = oursOnCopy(stFilled, stLog, stAdif);
                    stOurs = writtenPages();
                }
            }
            if (dOurs < 0 || dSqlite < 0) {
                stopDiskWriter(pidWriter);
                return false;
            }
            std::printf("%s %s: ours %.0f records/s (%s), SQLite one transaction %.0f rows/s (%s), ratio %.2f, "
                        "load %s\n",
                        qPrintable(stPlace), bLoaded ? "disk-loaded" : "quiet", nImport / dOurs, qPrintable(stOurs),
                        nImport / dSqlite, qPrintable(stSqlite), dSqlite / dOurs, qPrintable(loadAverage()));
            std::fflush(stdout);
        }
        stopDiskWriter(pidWriter);
    }
    return true;
}

// The real case in a folder under stBase (see the top of the file).
bool runRealCase(const QString &stPlace, const QString &stBase)
{
    if (!kovatest::loadFixtureCountries()) {
        std::fprintf(stderr, "the shipped country file did not load\n");
        return false;
    }
    QTemporaryDir dir(stBase + QStringLiteral("/kova4-logbench-XXXXXX"));
    if (!dir.isValid())
        return false;
    const int nLog = 100000;
    const int nImport = 50000;
    const QString stFilled = dir.filePath(QStringLiteral("filled.db3"));
    const QString stAdif = dir.filePath(QStringLiteral("real.adi"));
    double dFillSec = 0;
    if (!fillLog(stFilled, nLog, &dFillSec) || !writeRealLoggerFile(stAdif, 0, nImport))
        return false;
    std::printf("== real case, %s (%s): country file loaded, %d records of another logger (%.1f MB) into %d QSOs\n",
                qPrintable(stPlace), qPrintable(dir.path()), nImport, QFileInfo(stAdif).size() / 1e6, nLog);
    const QString stLog = dir.filePath(QStringLiteral("quorvel.db3"));
    const QString stRef = dir.filePath(QStringLiteral("reference.db3"));
    bool bOk = true;
    for (int iRound = 0; iRound < 3; ++iRound) {
        // The ratio is taken per pair, of two runs next to each other in
        // time: the shared machine's phases, which make a run up to twice
        // as fast as one a minute later (seen: 0.33 s beside 0.6 and 0.7
        // s), then fall on both sides of a ratio alike, and the middle of
        // five such ratios lets no single burst decide. The pairs take
        // turns at which side runs first. SQLite inserts the rows the
        // round's first import wrote.
        constexpr int kPairs = 5;
        double dOurs[kPairs] = {};
        double dSqlite[kPairs] = {};
        std::vector<RawRow> rows;
        const auto runOurs = [&](int iPair) {
            int nAdded = 0;
            dOurs[iPair] = flushedCopy(stFilled, stLog) ? oursTimed(stLog, stAdif, &nAdded) : -1;
            if (dOurs[iPair] < 0 || nAdded != nImport || (iPair == 0 && !readBackRows(stLog, nLog, &rows))
                || int(rows.size()) != nImport) {
                std::fprintf(stderr, "real case: import failed (%d of %d added)\n", nAdded, nImport);
                return false;
            }
            return true;
        };
        const auto runSqlite = [&](int iPair) {
            dSqlite[iPair] = sqliteOnCopy(stFilled, stRef, rows);
            return dSqlite[iPair] >= 0;
        };
        // The first pair's import goes first: its rows are SQLite's.
        for (int iPair = 0; iPair < kPairs; ++iPair) {
            const bool bRan = iPair % 2 == 0 ? runOurs(iPair) && runSqlite(iPair) : runSqlite(iPair) && runOurs(iPair);
            if (!bRan)
                return false;
        }
        const auto middle = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + kPairs / 2, v.end());
            return v[kPairs / 2];
        };
        std::vector<double> vRatios;
        QStringList lPairs;
        for (int iPair = 0; iPair < kPairs; ++iPair) {
            vRatios.push_back(dSqlite[iPair] / dOurs[iPair]);
            lPairs << QStringLiteral("%1/%2 s").arg(dOurs[iPair], 0, 'f', 2).arg(dSqlite[iPair], 0, 'f', 2);
        }
        const double dOursMiddle = middle(std::vector<double>(dOurs, dOurs + kPairs));
        const double dSqliteMiddle = middle(std::vector<double>(dSqlite, dSqlite + kPairs));
        const double dRate = nImport / dOursMiddle;
        const double dRatio = middle(vRatios);
        std::printf("real case %s, round %d: ours %.0f records/s, SQLite the same rows in one transaction %.0f rows/s "
                    "(middle runs; pairs ours/SQLite %s), ours %.2f of its rate (middle of the pairs' ratios; goal "
                    "50000 records/s and 0.80)\n",
                    qPrintable(stPlace), iRound + 1, dRate, nImport / dSqliteMiddle, qPrintable(lPairs.join(", ")),
                    dRatio);
        std::fflush(stdout);
        bOk = bOk && dRate >= 50000 && dRatio >= 0.8;
    }
    return bOk;
}

// The measurements of one place (a folder on disk or in memory).
bool runPlace(const QString &stPlace, const QString &stBase, bool bCountCalls)
{
    QTemporaryDir dir(stBase + QStringLiteral("/kova4-logbench-XXXXXX"));
    if (!dir.isValid())
        return false;
    std::printf("== %s (%s)\n", qPrintable(stPlace), qPrintable(dir.path()));
    const QString stLog = dir.filePath(QStringLiteral("quorvel.db3"));
    // The empty log, schema and indexes, for SQLite's own runs and the
    // foreign import.
    const QString stEmpty = dir.filePath(QStringLiteral("empty.db3"));
    {
        CDBQuorvel db;
        if (!db.openFile(stEmpty))
            return false;
    }
    for (const char *szCopy : {"quorvel.db3", "reference.db3", "reference1.db3"})
        if (!QFile::copy(stEmpty, dir.filePath(QLatin1String(szCopy))))
            return false;

    const int nLog = 100000;
    const int nImport = 50000;
    double dFillSec = 0;
    if (!fillLog(stLog, nLog, &dFillSec))
        return false;
    std::printf("fill log: %d QSOs in %.2f s\n", nLog, dFillSec);
    // The filled log as the counted import starts from it.
    const QString stCounted = dir.filePath(QStringLiteral("counted.db3"));
    if (bCountCalls && !QFile::copy(stLog, stCounted))
        return false;

    // SQLite alone on second logs of the same schema, with the same rows.
    double dSqliteFill = -1;
    double dSqliteBatches = -1;
    double dSqliteOne = -1;
    for (const char *szRef : {"reference.db3", "reference1.db3"}) {
        const bool bOne = qstrcmp(szRef, "reference1.db3") == 0;
        sqlite3 *pRef = nullptr;
        if (sqlite3_open(QFile::encodeName(dir.filePath(QLatin1String(szRef))).constData(), &pRef) == SQLITE_OK) {
            std::vector<RawRow> rows;
            rows.reserve(nLog);
            for (int i = 0; i < nLog; ++i)
                rows.push_back(rawRow(makeQso(i).sqlValues()));
            const double dFill = sqliteSeconds(pRef, rows, 1000, false);
            if (!bOne)
                dSqliteFill = dFill;
            rows.clear();
            for (int i = 0; i < nImport; ++i)
                rows.push_back(rawRow(makeQso(nLog + i).sqlValues()));
            (bOne ? dSqliteOne : dSqliteBatches) = sqliteSeconds(pRef, rows, bOne ? nImport : 300, true);
        }
        sqlite3_close(pRef);
    }
    std::printf("fill log, SQLite alone: %d rows in %.2f s (ours %.2f s = %.2f x)\n", nLog, dSqliteFill, dFillSec,
                dFillSec / dSqliteFill);

    const QString stAdif = dir.filePath(QStringLiteral("import.adi"));
    if (!writeImportFile(stAdif, nLog, nImport))
        return false;
    int nAdded = 0;
    const double dSec = oursTimed(stLog, stAdif, &nAdded);
    if (dSec < 0)
        return false;
    std::printf("import: %d of %d records added in %.2f s = %.0f records/s (%s)\n", nAdded, nImport, dSec,
                nImport / dSec, qPrintable(writtenPages()));
    std::printf("import, SQLite alone (look-up + insert per row), batches of 300: %.2f s = %.0f rows/s "
                "(ours %.2f of its rate)\n",
                dSqliteBatches, nImport / dSqliteBatches, dSqliteBatches / dSec);
    std::printf("import, SQLite alone (look-up + insert per row), one transaction: %.2f s = %.0f rows/s "
                "(ours %.2f of its rate)\n",
                dSqliteOne, nImport / dSqliteOne, dSqliteOne / dSec);

    if (bCountCalls) {
        if (!hasStrace()) {
            std::printf("file-system calls: strace not found, not counted\n");
        } else {
            const QString stEmptyAdif = dir.filePath(QStringLiteral("empty.adi"));
            const QString stCountedEmpty = dir.filePath(QStringLiteral("counted-empty.db3"));
            QFile fEmpty(stEmptyAdif);
            if (!fEmpty.open(QIODevice::WriteOnly) || fEmpty.write(QsoData::adifHeader().toUtf8()) <= 0)
                return false;
            fEmpty.close();
            if (!QFile::copy(stCounted, stCountedEmpty))
                return false;
            long lSync[2] = {};
            long lStat[2] = {};
            const QString stTrace = dir.filePath(QStringLiteral("strace-%1.txt"));
            for (int k = 0; k < 2; ++k) {
                const QStringList lPrefix {QStringLiteral("strace"),
                                           QStringLiteral("-f"),
                                           QStringLiteral("-c"),
                                           QStringLiteral("-e"),
                                           QStringLiteral("trace=%stat,%fstat,fdatasync,fsync"),
                                           QStringLiteral("-o"),
                                           stTrace.arg(k)};
                if (!runChild(lPrefix, k == 0 ? stCountedEmpty : stCounted, k == 0 ? stEmptyAdif : stAdif, nullptr,
                              nullptr))
                    return false;
                straceCounts(stTrace.arg(k), &lSync[k], &lStat[k]);
            }
            const long lImportSync = lSync[1] - lSync[0];
            const long lImportStat = lStat[1] - lStat[0];
            std::printf("file-system calls of the import (strace, open subtracted): fdatasync/fsync %ld = %.2f per "
                        "1,000 records, stat family %ld = %.2f per 1,000 records (opening the log: %ld and %ld)\n",
                        lImportSync, lImportSync * 1000.0 / nImport, lImportStat, lImportStat * 1000.0 / nImport,
                        lSync[0], lStat[0]);
        }
    }

    const int nForeign = 200000;
    const QString stForeign = dir.filePath(QStringLiteral("foreign.adi"));
    const QString stForeignLog = dir.filePath(QStringLiteral("foreign.db3"));
    if (!writeForeignFile(stForeign, nForeign) || !QFile::copy(stEmpty, stForeignLog))
        return false;
    double dForeignSec = 0;
    long lRssKb = 0;
    long lWalPages = 0;
    long lDbPages = 0;
    if (!runChild({}, stForeignLog, stForeign, &dForeignSec, &lRssKb, &lWalPages, &lDbPages))
        return false;
    std::printf("foreign file: %d records (%.1f MB) into an empty log in %.2f s = %.0f records/s, peak resident "
                "%.1f MB (db %ld, wal %ld pages)\n",
                nForeign, QFileInfo(stForeign).size() / 1e6, dForeignSec, nForeign / dForeignSec, lRssKb / 1024.0,
                lDbPages, lWalPages);

    {
        CDBQuorvel db;
        if (!db.openFile(stLog))
            return false;
        CLogDb log;
        const int nSearch = 200;
        QElapsedTimer timer;
        timer.start();
        int nFound = 0;
        for (int i = 0; i < nSearch; ++i)
            nFound += log.selectQsos(QStringLiteral("stcall=DL%1X").arg((i * 7919) % (nLog + nImport))).size();
        std::printf("call search: %.3f ms per search (%d found)\n", double(timer.nsecsElapsed()) / 1e6 / nSearch,
                    nFound);

        timer.restart();
        int iCount = 0;
        int nRows = 0;
        {
            QSqlQuery q = log.queryQsos(QStringLiteral("mode=CW;band=20m;sortby=UTC ASC"), iCount);
            while (q.next())
                ++nRows;
        }
        std::printf("filtered query (mode=CW;band=20m, sorted): %d rows in %.1f ms\n", nRows,
                    timer.nsecsElapsed() / 1e6);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does, before SQLite's first use.
    CDBQuorvel::configureSqlite();
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.logbook.info=false\nkova.logbook.debug=false\n"
                                                    "kova.prompt.info=false\nkova.prompt.debug=false\n"
                                                    "kova.country.info=false\nkova.country.debug=false"));
    installSqliteWriteCount();
    QStringList lArgs = app.arguments();
    if (lArgs.size() > 1 && lArgs.at(1) == QLatin1String("--countries")) {
        lArgs.removeAt(1);
        g_bCountries = true;
        if (!kovatest::loadFixtureCountries()) {
            std::fprintf(stderr, "the shipped country file did not load\n");
            return 1;
        }
    }
    if (lArgs.size() == 4 && lArgs.at(1) == QLatin1String("--import"))
        return importChild(lArgs.at(2), lArgs.at(3));
    if (lArgs.size() == 5 && lArgs.at(1) == QLatin1String("--reference")) {
        // SQLite alone: the NIMPORT rows after the first NLOG in one
        // transaction with the look-up, as the measured case does it.
        std::vector<RawRow> rows;
        for (int i = 0; i < lArgs.at(4).toInt(); ++i)
            rows.push_back(rawRow(makeQso(lArgs.at(3).toInt() + i).sqlValues()));
        sqlite3 *pRef = nullptr;
        double dSec = -1;
        if (sqlite3_open(QFile::encodeName(lArgs.at(2)).constData(), &pRef) == SQLITE_OK)
            dSec = sqliteSeconds(pRef, rows, int(rows.size()), true);
        sqlite3_close(pRef);
        std::printf("%.3f\n", dSec);
        return dSec < 0 ? 1 : 0;
    }
    if (lArgs.size() == 5 && lArgs.at(1) == QLatin1String("--prepare")) {
        // A log of NLOG QSOs and an import file of the NIMPORT that follow,
        // for a profiler run of --import on them.
        const QDir dir(lArgs.at(2));
        double dSec = 0;
        return fillLog(dir.filePath(QStringLiteral("quorvel.db3")), lArgs.at(3).toInt(), &dSec)
                       && writeImportFile(dir.filePath(QStringLiteral("import.adi")), lArgs.at(3).toInt(),
                                          lArgs.at(4).toInt())
                   ? 0
                   : 1;
    }
    if (lArgs.size() == 3 && lArgs.at(1) == QLatin1String("--prepare-real")) {
        const QDir dir(lArgs.at(2));
        double dSec = 0;
        return kovatest::loadFixtureCountries() && fillLog(dir.filePath(QStringLiteral("quorvel.db3")), 100000, &dSec)
                       && writeRealLoggerFile(dir.filePath(QStringLiteral("real.adi")), 0, 50000)
                   ? 0
                   : 1;
    }
    if (lArgs.size() == 2 && lArgs.at(1) == QLatin1String("--disk-load")) {
        const QString stDisk = QCoreApplication::applicationDirPath();
        if (!runDiskLoad(QStringLiteral("disk"), stDisk, stDisk))
            return 1;
        if (QDir(QStringLiteral("/dev/shm")).exists()
            && !runDiskLoad(QStringLiteral("memory"), QStringLiteral("/dev/shm"), stDisk))
            return 1;
        return 0;
    }
    const bool bShm = QDir(QStringLiteral("/dev/shm")).exists();
    const bool bRealOnly = lArgs.size() == 2 && lArgs.at(1) == QLatin1String("--real");
    if (!bRealOnly) {
        if (!runPlace(QStringLiteral("disk"), QCoreApplication::applicationDirPath(), true))
            return 1;
        if (bShm && !runPlace(QStringLiteral("memory"), QStringLiteral("/dev/shm"), false))
            return 1;
        if (!bShm)
            std::printf("== memory: /dev/shm not found, not measured\n");
    }
    // Last: the country tables it loads stay loaded.
    bool bReal = runRealCase(QStringLiteral("disk"), QCoreApplication::applicationDirPath());
    if (bShm)
        bReal = runRealCase(QStringLiteral("memory"), QStringLiteral("/dev/shm")) && bReal;
    return bReal ? 0 : 1;
}

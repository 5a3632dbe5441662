// Logbook speed: import of 50,000 ADIF records into a 100,000-QSO log
// (records per second), a call search and a filtered query on that log.
// Runs in a temporary folder; prints one line per measurement.
//
// Beside the fill and the import it prints SQLite's own rate for the same
// rows on a second log of the same schema: the column values made ready in
// memory, one prepared statement per transaction, and for the import rows
// the same duplicate look-up per row and batches of the import's size. The
// ratio says how much of our time is SQLite's and how much our own.

#include "logbook/cdbquorvel.h"
#include "logbook/hamlog.h"
#include "logbook/logbatch.h"
#include "logbook/logdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *const kModes[] = {"CW", "SSB", "FT8", "RTTY", "PSK31"};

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
    enum Kind { Null, Integer, Text } kind = Null;
    sqlite3_int64 iValue = 0;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.logbook.info=false\nkova.logbook.debug=false"));
    QTemporaryDir dir;
    CDBQuorvel db;
    if (!dir.isValid() || !db.openFile(dir.filePath(QStringLiteral("quorvel.db3"))))
        return 1;

    // The empty log, schema and indexes, for SQLite's own run.
    const QString stRef = dir.filePath(QStringLiteral("reference.db3"));
    if (!QFile::copy(dir.filePath(QStringLiteral("quorvel.db3")), stRef))
        return 1;

    const int nLog = 100000;
    const int nImport = 50000;
    // The QSOs are made before the clock starts, as SQLite's rows are below:
    // both sides time storing the same records, not making them up.
    std::vector<QsoData> vecLog;
    vecLog.reserve(nLog);
    for (int i = 0; i < nLog; ++i)
        vecLog.push_back(makeQso(i));
    QElapsedTimer timer;
    timer.start();
    {
        CBulkWriteMode bulk(db.database());
        const QString stSql = QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                              + QStringLiteral("VALUES ") + QsoData::sqlBindNames();
        std::vector<CLogRow> lRows;
        for (int i = 0; i < nLog; ++i) {
            lRows.emplace_back();
            vecLog[size_t(i)].sqlRow(lRows.back());
            if (lRows.size() == 1000 || i == nLog - 1) {
                if (!writeLogBatch(db.database(), {}, stSql, lRows, nullptr))
                    return 1;
                lRows.clear();
            }
        }
    }
    const double dFillSec = timer.elapsed() / 1000.0;
    std::printf("fill log: %d QSOs in %.2f s\n", nLog, dFillSec);
    vecLog.clear();

    // SQLite alone on a second log of the same schema, with the same rows.
    double dSqliteFill = -1;
    double dSqliteImport = -1;
    {
        sqlite3 *pRef = nullptr;
        if (sqlite3_open(QFile::encodeName(stRef).constData(), &pRef) == SQLITE_OK) {
            std::vector<RawRow> rows;
            rows.reserve(nLog);
            for (int i = 0; i < nLog; ++i)
                rows.push_back(rawRow(makeQso(i).sqlValues()));
            dSqliteFill = sqliteSeconds(pRef, rows, 1000, false);
            rows.clear();
            for (int i = 0; i < nImport; ++i)
                rows.push_back(rawRow(makeQso(nLog + i).sqlValues()));
            dSqliteImport = sqliteSeconds(pRef, rows, 300, true);
        }
        sqlite3_close(pRef);
    }
    std::printf("fill log, SQLite alone: %d rows in %.2f s (ours %.2f s = %.2f x)\n", nLog, dSqliteFill, dFillSec,
                dFillSec / dSqliteFill);

    const QString stAdif = dir.filePath(QStringLiteral("import.adi"));
    {
        QFile f(stAdif);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QTextStream out(&f);
        out.setCodec("UTF-8");
        out << QsoData::adifHeader();
        for (int i = 0; i < nImport; ++i) {
            QsoData q = makeQso(nLog + i);
            q.stBand = q.uiFqTx > 10000000 ? QStringLiteral("20m") : QStringLiteral("40m");
            out << q.toAdif();
        }
    }
    timer.restart();
    CHamLog ham;
    ham.importAdif(stAdif, false);
    const double dSec = timer.elapsed() / 1000.0;
    std::printf("import: %d of %d records added in %.2f s = %.0f records/s\n", ham.lastImport().iAdded, nImport, dSec,
                nImport / dSec);
    std::printf("import, SQLite alone (look-up + insert per row): %.2f s = %.0f rows/s (ours %.1f x its time)\n",
                dSqliteImport, nImport / dSqliteImport, dSec / dSqliteImport);

    CLogDb log;
    const int nSearch = 200;
    timer.restart();
    int nFound = 0;
    for (int i = 0; i < nSearch; ++i)
        nFound += log.selectQsos(QStringLiteral("stcall=DL%1X").arg((i * 7919) % (nLog + nImport))).size();
    std::printf("call search: %.3f ms per search (%d found)\n", double(timer.nsecsElapsed()) / 1e6 / nSearch, nFound);

    timer.restart();
    int iCount = 0;
    int nRows = 0;
    {
        QSqlQuery q = log.queryQsos(QStringLiteral("mode=CW;band=20m;sortby=UTC ASC"), iCount);
        while (q.next())
            ++nRows;
    }
    std::printf("filtered query (mode=CW;band=20m, sorted): %d rows in %.1f ms\n", nRows, timer.nsecsElapsed() / 1e6);
    return 0;
}

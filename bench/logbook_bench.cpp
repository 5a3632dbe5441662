// Logbook speed: import of 50,000 ADIF records into a 100,000-QSO log
// (records per second), a call search and a filtered query on that log.
// Runs in a temporary folder; prints one line per measurement.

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

#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.logbook.info=false\nkova.logbook.debug=false"));
    QTemporaryDir dir;
    CDBQuorvel db;
    if (!dir.isValid() || !db.openFile(dir.filePath(QStringLiteral("quorvel.db3"))))
        return 1;

    const int nLog = 100000;
    const int nImport = 50000;
    QElapsedTimer timer;
    timer.start();
    {
        CBulkWriteMode bulk(db.database());
        const QString stSql = QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                              + QStringLiteral("VALUES ") + QsoData::sqlBindNames();
        QList<QVariantList> lRows;
        for (int i = 0; i < nLog; ++i) {
            lRows.append(makeQso(i).sqlValues());
            if (lRows.size() == 1000 || i == nLog - 1) {
                if (!writeLogBatch(db.database(), {}, stSql, lRows, nullptr))
                    return 1;
                lRows.clear();
            }
        }
    }
    std::printf("fill log: %d QSOs in %.2f s\n", nLog, timer.elapsed() / 1000.0);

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

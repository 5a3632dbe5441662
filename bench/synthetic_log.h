#pragma once

// A logbook of iCount QSOs for the start-up benches: about one call in three
// worked again on another band or mode, frequencies spread over eight HF
// bands, six modes, 340 countries. Only the columns start-up reads are set.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <cstdio>

namespace bench {

inline bool fillSyntheticLog(QSqlDatabase db, int iCount)
{
    static const char *const kModes[] = {"CW", "SSB", "FT8", "RTTY", "BPSK31", "FT4"};
    static const unsigned kFrequencies[] = {1840000,  3573000,  7074000,  10136000,
                                            14074000, 18100000, 21074000, 28074000};
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO tbl_logQSO (recId, stCall, stMode, dxPfx, frTx, frRx) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < iCount; ++i) {
        const int iStation = i % (iCount / 3 + 1);
        const unsigned uiFq = kFrequencies[(i / 7) % 8] + static_cast<unsigned>(i % 1000);
        q.addBindValue(i + 1);
        q.addBindValue(QStringLiteral("K%1X%2").arg(iStation % 10).arg(iStation, 4, 36, QLatin1Char('A')).toUpper());
        q.addBindValue(QString::fromLatin1(kModes[i % 6]));
        q.addBindValue(iStation % 340 + 1);
        q.addBindValue(uiFq);
        q.addBindValue(uiFq);
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

} // namespace bench

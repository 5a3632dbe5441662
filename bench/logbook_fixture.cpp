// The shared logbook fixture of the log-view tests (tests/common/
// filledlogbook.h): for each count given (default 5,000 and 100,000), a
// fill into a new logbook in a temporary folder: the fill time (goal:
// 100,000 QSOs within 10 s), the file size, and the rows as the sqlite3
// tool counts them (QSOs, contest rows, QSOs without a country).
#include "../tests/common/filledlogbook.h"
#include "../tests/common/peertools.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    ScriptedUserPrompt prompt;
    QList<int> lCounts;
    for (int i = 1; i < argc; ++i)
        lCounts << QString::fromLocal8Bit(argv[i]).toInt();
    if (lCounts.isEmpty())
        lCounts = {5000, 100000};
    if (!kovatest::loadFixtureCountries()) {
        std::fprintf(stderr, "the shipped cty.dat did not load\n");
        return 1;
    }
    for (int nQsos : lCounts) {
        QTemporaryDir dir;
        const QString stDb = dir.filePath(QStringLiteral("quorvel.db3"));
        kovatest::SFixtureResult r;
        {
            CDBQuorvel db;
            r = kovatest::openFilledLogbook(db, stDb, nQsos);
        }
        if (!r.bOk) {
            std::fprintf(stderr, "fill of %d failed: %s\n", nQsos, qPrintable(r.stError));
            return 1;
        }
        std::printf("%7d QSOs: fill %6.2f s (goal for 100,000: 10 s), file %6.1f MiB, %d unresolved\n", nQsos,
                    double(r.iMs) / 1000.0, double(QFileInfo(stDb).size()) / (1024.0 * 1024.0), r.nUnresolved);
        if (peer::available(QStringLiteral("sqlite3"))) {
            const QStringList l = peer::sqliteRows(
                stDb, QStringLiteral("select (select count(*) from tbl_logQSO), (select count(*) from tbl_qsoContest), "
                                     "(select count(*) from tbl_logQSO where iDxcc = 0 or stCountry = '')"));
            std::printf("         sqlite3: QSOs|contest rows|without country = %s\n", qPrintable(l.value(0)));
        }
    }
    return 0;
}

// Writes the user data folder of a station for bench/startup.sh: one FT8
// receive window under one spectrum window on the private sound server's
// null sink, no CAT, and a logbook of the given number of QSOs (0: the
// empty logbook the program creates itself on its first start).
//
//   startup_home DIR [QSOS]
//
// The install registry (the user data folder's address) goes where the
// program looks for it, below XDG_CONFIG_HOME: run it with the same
// environment as the program.
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "synthetic_log.h"
#include "tests/station/stationhome.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_home DIR [QSOS]\n");
        return 2;
    }
    const QString stDir = QString::fromLocal8Bit(argv[1]);
    const int iCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    if (!station::writeHome({stDir, QStringLiteral("FT8"), QString(), QJsonObject()})) {
        std::fprintf(stderr, "cannot write the home in %s\n", argv[1]);
        return 1;
    }
    if (iCount <= 0)
        return 0;
    ScriptedUserPrompt prompt;
    CDBQuorvel db;
    QElapsedTimer t;
    t.start();
    if (!db.openFile(stDir + QStringLiteral("/quorvel.db3")) || !bench::fillSyntheticLog(db.database(), iCount)) {
        std::fprintf(stderr, "cannot fill the logbook in %s\n", argv[1]);
        return 1;
    }
    std::printf("logbook of %d QSOs written in %.1f s\n", iCount, t.elapsed() / 1000.0);
    return 0;
}

// The spot line parsers and the storing steps: 100,000 telnet lines in the
// fixture's columns (calls from the logbook fixture, resolved through the
// shipped country file) parsed and stored, lines per second reported (goal:
// over 20,000/s, so a busy cluster never backs up the GUI thread). The
// spots' times spread over the last hour.
// Run: bench/bench_cluster_parse [lines]
#include "cluster/kovdxdatacontainer.h"
#include "cluster/spotparse.h"
#include "modehost/adifmodes.h"
#include "tests/common/filledlogbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int nLines = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    if (!kovatest::loadFixtureCountries()) {
        std::fprintf(stderr, "country file not loaded\n");
        return 1;
    }
    fillSubModeMap();
    // Spots of the last hour, as a live cluster sends them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList lines;
    lines.reserve(nLines);
    for (int i = 0; i < nLines; ++i) {
        const QString stCall = kovatest::fixtureCall(i % 5000);
        lines << QStringLiteral("DX de DL1ABC:  %1  %2%3%4Z JO31")
                     .arg(QString::number(14000.0 + i % 350, 'f', 1), 9)
                     .arg(stCall.leftJustified(13))
                     .arg(QStringLiteral("FT8 -12 dB").leftJustified(31))
                     .arg(now.addSecs(-60 * (i % 60)).toString(QStringLiteral("hhmm")));
    }
    CKovDxDataContainer store;
    store.setExpiration(2 * 86400);
    QElapsedTimer timer;
    timer.start();
    int nStored = 0;
    // As the socket delivers them: a few lines per read.
    for (int i = 0; i < nLines; i += 20) {
        const QString stText = QStringList(lines.mid(i, 20)).join(QStringLiteral("\r\n"));
        QList<CKovDxData> spots = parseTelnetSpot(stText, now);
        for (CKovDxData &spot : spots)
            nStored += storeSpot(spot, store, now) >= 0 ? 1 : 0;
    }
    const double dSeconds = timer.nsecsElapsed() / 1e9;
    std::printf(
        "bench_cluster_parse: %d lines, %d kept by the store (repeats dropped), %.3f s, %.0f lines/s (goal > 20000)\n",
        nLines, nStored, dSeconds, nLines / dSeconds);
    return nStored > 0 ? 0 : 1;
}

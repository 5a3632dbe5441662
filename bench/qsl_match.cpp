// Downloaded QSL confirmations matched against the 100,000-QSO logbook
// fixture (tests/common/filledlogbook.h): 10,000 confirmations (or the count
// given), half of them of logged QSOs a few minutes off, half unknown, as one
// ADIF text. Parsing runs on a pool thread; the matching runs in the calling
// thread and hands control back after every record, as the QSO list window
// does to keep repainting. Reports the parse time, the matching time and the
// longest stretch between two records (how long the window would not
// repaint). Goal: parse and match under 10 s together.
#include "../tests/common/filledlogbook.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logviews/qslconfirmations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false\nkova.*.warning=false"));
    const int nLog = 100000;
    const int nConfirmations = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    CDBQuorvel db;
    const kovatest::SFixtureResult r =
        kovatest::openFilledLogbook(db, dir.filePath(QStringLiteral("quorvel.db3")), nLog);
    if (!dir.isValid() || !r.bOk) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(r.stError));
        return 1;
    }
    reloadBandLists();
    QString stAdif = QStringLiteral("bench download\n<EOH>\n");
    for (int k = 0; k < nConfirmations; ++k) {
        QsoData qso = kovatest::fixtureQso((k * 7919) % nLog, nLog);
        if (k % 2 == 1)
            qso.stCall = QStringLiteral("ZZ%1ZZ").arg(k); // unknown
        qso.setStartTime(qso.startTime().addSecs(180));
        qso.qslFlags = 0;
        stAdif += qso.toAdif() + QLatin1Char('\n');
    }

    QElapsedTimer t;
    t.start();
    QFuture<qslconfirm::SParseResult> future =
        QtConcurrent::run(QThreadPool::globalInstance(), [stAdif] { return qslconfirm::parseQslAdif(stAdif); });
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qslconfirm::SParseResult parsed = future.result();
    const double dParse = double(t.elapsed()) / 1000.0;

    t.start();
    QElapsedTimer tStep;
    tStep.start();
    qint64 iLongestMs = 0;
    const QList<QsoData> lKept = qslconfirm::verifyQsls(parsed.lstQsos, qslconfirm::EQsl, 10, [&](int, int) {
        iLongestMs = qMax(iLongestMs, tStep.restart());
        QCoreApplication::processEvents();
    });
    const double dMatch = double(t.elapsed()) / 1000.0;
    int nMatched = 0;
    for (const QsoData &qso : lKept)
        nMatched += qso.uiRecId != 0 ? 1 : 0;
    std::printf("qsl match: %d confirmations (%d parsed, %d rejected) against %d QSOs: parse %.2f s on a pool "
                "thread, match %.2f s (%d matched, %d unknown, %d dropped), longest stretch between records %lld ms; "
                "goal under 10 s together: %s\n",
                nConfirmations, int(parsed.lstQsos.size()), parsed.nRejected, nLog, dParse, dMatch, nMatched,
                int(lKept.size()) - nMatched, int(parsed.lstQsos.size() - lKept.size()), iLongestMs,
                dParse + dMatch < 10.0 ? "met" : "MISSED");
    return dParse + dMatch < 10.0 ? 0 : 2;
}

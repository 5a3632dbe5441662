// How long a contest start replays the log into the module and the contest
// rows: 5,000 QSOs of the logbook fixture inside the contest period, into
// the 2.00 fixture (one command per QSO) and the 3.00 fixture (one exchange),
// from the engine's start to the module item with its rows written; then
// one QSO-state check of 50 QSOs, which the spot lists run in the GUI thread.
// Goals: each replay under 2 s, each check under 20 ms. Runs in a temporary
// home of its own.
#include "bench/contest_bench_home.h"
#include "contest/contestqmltypes.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "tests/common/contestfixture.h"
#include "tests/common/filledlogbook.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kQsos = 5000;

int contestRows()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM tbl_qsoContest"));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!enterContestBenchHome(home))
        return 1;
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    registerContestQmlTypes();
    CDBQuorvel::instance()->openFile(home.path() + QStringLiteral("/quorvel.db3"));
    reloadBandLists();
    const kovatest::SFixtureResult filled = kovatest::fillLogbookFixture(kQsos);
    if (!filled.stError.isEmpty()) {
        std::fprintf(stderr, "logbook fixture: %s\n", qPrintable(filled.stError));
        return 1;
    }
    QDir().mkpath(contestsDir());
    QFile::copy(testdirs::testData("/contest/v2.qml"), contestsDir() + QStringLiteral("/v2.qml"));
    QFile::copy(testdirs::testData("/contest/v3.qml"), contestsDir() + QStringLiteral("/v3.qml"));

    kovatest::ContestDockServices services;
    QList<QsoData> lChecked;
    for (int i = 0; i < 50; ++i) {
        lChecked << kovatest::fixtureQso(i * 97 % kQsos, kQsos);
        lChecked.last().uiRecId = uint(i + 1);
    }

    int iResult = 0;
    for (const char *pszVersion : {"2.00", "3.00"}) {
        const QString stVersion = QLatin1String(pszVersion);
        const QString stModule =
            stVersion == QLatin1String("2.00") ? QStringLiteral("v2.qml") : QStringLiteral("v3.qml");
        std::unique_ptr<CContestMode> pEngine = kovatest::makeContestEngine(stModule, stVersion, 1);
        pEngine->setStartDate(QStringLiteral("2024-01-01 00:00:00"));
        pEngine->setEndDate(QStringLiteral("2024-02-01 00:00:00"));
        QElapsedTimer timer;
        timer.start();
        if (!pEngine->startContest())
            return 1;
        while (!kovatest::contestModuleItem(*pEngine) && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double dReplayMs = timer.nsecsElapsed() / 1e6;
        const int nRows = contestRows();
        if (nRows != kQsos) {
            std::fprintf(stderr, "%s: %d contest rows, not %d\n", pszVersion, nRows, kQsos);
            return 1;
        }
        QJsonObject extra;
        timer.restart();
        const QMap<quint32, int> states = pEngine->checkQsoState(lChecked, extra);
        const double dCheckMs = timer.nsecsElapsed() / 1e6;
        std::printf("contest_replay %s: replay of %d QSOs %.0f ms (goal: under 2000 ms); checkQsoState of %d QSOs "
                    "%.2f ms, %d states (goal: under 20 ms)\n",
                    pszVersion, kQsos, dReplayMs, int(lChecked.size()), dCheckMs, int(states.size()));
        if (dReplayMs >= 2000 || dCheckMs >= 20)
            iResult = 2;
    }
    return iResult;
}

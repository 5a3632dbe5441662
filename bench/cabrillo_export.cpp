// How long the Cabrillo header dialog writes a contest log: 5,000 QSOs of
// the logbook fixture in the "CQ/RJ WW RTTY" format (the one with the most
// adjustments per line), through the progress dialog that processes events
// after every line. Goal: under 2 s. Runs in a temporary home of its own.
#include "bench/contest_bench_home.h"
#include "contest/cabrillodlg.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "tests/common/filledlogbook.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kQsos = 5000;

int qsoLines(const QString &stFile)
{
    QFile f(stFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    while (!f.atEnd())
        n += f.readLine().startsWith("QSO: ") ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!enterContestBenchHome(home))
        return 1;
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false\nkova.*.info=false"));
    CDBQuorvel::instance()->openFile(home.path() + QStringLiteral("/quorvel.db3"));
    reloadBandLists();
    if (!kovatest::loadFixtureCountries())
        return 1;
    const kovatest::SFixtureResult filled = kovatest::fillLogbookFixture(kQsos);
    if (!filled.stError.isEmpty()) {
        std::fprintf(stderr, "logbook fixture: %s\n", qPrintable(filled.stError));
        return 1;
    }
    ScriptedUserPrompt prompt;
    SContestSettings contest;
    contest.setYourCall(kovatest::fixtureOwnCall());
    CabrilloDlg dlg(contest);
    dlg.findChild<QComboBox *>(QStringLiteral("comboBoxFormat"))->setCurrentIndex(3);
    const QString stFile = home.path() + QStringLiteral("/bench.cbr");
    QElapsedTimer timer;
    timer.start();
    if (!dlg.exportCabrillo(stFile, QStringLiteral("sortby=UTC ASC")))
        return 1;
    const double dMs = timer.nsecsElapsed() / 1e6;
    const int nLines = qsoLines(stFile);
    std::printf("cabrillo_export: %d QSO lines in format 3 in %.0f ms (goal: under 2000 ms)\n", nLines, dMs);
    if (nLines != kQsos) {
        std::fprintf(stderr, "%d QSO lines, not %d\n", nLines, kQsos);
        return 1;
    }
    return dMs < 2000 ? 0 : 2;
}

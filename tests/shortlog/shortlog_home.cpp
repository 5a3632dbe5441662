// Fills the logbook of the current home (the user data folder's
// quorvel.db3) with N QSOs of the logbook fixture (default 120; with a
// second argument "adif" on every ADIF band, 6 m at 50.313 MHz among them),
// for scripts/screenshot-logviews, and gives the ini file the fixture's own
// call, so that the first start asks for no personal data.
#include "../common/filledlogbook.h"
#include "config/personaldata.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ScriptedUserPrompt prompt;
    const int nQsos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 120;
    CDBQuorvel db;
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the logbook in %s\n", qPrintable(userDataDir()));
        return 1;
    }
    const bool bEveryBand = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("adif");
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(
        nQsos, bEveryBand ? kovatest::FixtureBands::EveryAdifBand : kovatest::FixtureBands::HfToSixMetres);
    if (!r.bOk) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(r.stError));
        return 1;
    }
    setSettingsFile(userDataDir() + QStringLiteral("/Kova4.ini"));
    {
        Settings settings;
        settings.setValue(PersonalData::groupName() + QStringLiteral("/call"), kovatest::fixtureOwnCall());
    }
    std::printf("%d QSOs in %s\n", r.nInserted, qPrintable(userDataDir()));
    return 0;
}

// Shows "Short Log Settings" over the logbook of the current home (filled by
// shortlog_home) on its "Modes" page, with "contest" in contest mode on its
// contest page, with "bar" the statistic bar with its short log, with
// "matrix" the bar analysing the fixture's first call, or with "statistics"
// the statistics window filled with "CQ zones", for
// scripts/screenshot-logviews.
#include "../common/filledlogbook.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "logviews/dlgqsostatisticconfig.h"
#include "logviews/qsostatisticbar.h"
#include "logviews/statistics.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScriptedUserPrompt prompt;
    setSettingsFile(userDataDir() + QStringLiteral("/Kova4.ini"));
    CDBQuorvel db;
    if (!db.open())
        return 1;
    const QString stWhat = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (stWhat == QLatin1String("bar") || stWhat == QLatin1String("matrix")) {
        CGlobalSettings global; // the tiles' colours
        globalSettings = &global;
        CQsoStatisticBar bar;
        bar.resize(1160, 420);
        bar.move(20, 20);
        bar.show();
        if (stWhat == QLatin1String("matrix") && kovatest::loadFixtureCountries())
            bar.OnCallChanged(nullptr, kovatest::fixtureCall(0));
        return app.exec();
    }
    if (stWhat == QLatin1String("statistics")) {
        kovatest::loadFixtureCountries();
        CStatistics statistics;
        statistics.resize(760, 640);
        statistics.move(20, 20);
        statistics.show();
        // "CQ zones": the fixture's 120 QSOs mark many of its cells.
        statistics.findChild<QComboBox *>(QStringLiteral("comboBoxStatistics"))->setCurrentIndex(2);
        QTimer::singleShot(0, statistics.findChild<QPushButton *>(QStringLiteral("pushButtonShow")),
                           &QPushButton::click);
        return app.exec();
    }
    const bool bContest = stWhat == QLatin1String("contest");
    CDlgQsoStatisticConfig dlg(bContest, nullptr);
    dlg.reloadLists();
    if (!bContest)
        dlg.pageList()->setCurrentRow(3);
    dlg.resize(720, 420);
    dlg.move(20, 20);
    dlg.show();
    return app.exec();
}

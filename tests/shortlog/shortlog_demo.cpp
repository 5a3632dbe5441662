// Shows "Short Log Settings" over the logbook of the current home (filled by
// shortlog_home) on its "Modes" page, with "contest" in contest mode on its
// contest page, or with "bar" the statistic bar with its short log, for
// scripts/screenshot-logviews.
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logviews/dlgqsostatisticconfig.h"
#include "logviews/qsostatisticbar.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QApplication>
#include <QListWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScriptedUserPrompt prompt;
    setSettingsFile(userDataDir() + QStringLiteral("/Kova4.ini"));
    CDBQuorvel db;
    if (!db.open())
        return 1;
    const QString stWhat = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (stWhat == QLatin1String("bar")) {
        CQsoStatisticBar bar;
        bar.resize(1160, 420);
        bar.move(20, 20);
        bar.show();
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

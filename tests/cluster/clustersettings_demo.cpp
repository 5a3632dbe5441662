// Not a test: the cluster settings dialog on one of its pages (the first
// argument, 0 to 3), in a logbook and ini file of the current home, for
// scripts/screenshot-cluster.
#include "cluster/dxclustersettingsdlg.h"
#include "config/settings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"

#include "../common/demolook.h"
#include "../common/fakemainservices.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    const int iPage = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    ScriptedUserPrompt prompt;
    FakeMainServices services;
    const QString stHome = QDir::homePath();
    setSettingsFile(stHome + QStringLiteral("/Kova4.ini"));
    CDBQuorvel db;
    if (!db.openFile(stHome + QStringLiteral("/quorvel.db3")))
        return 1;
    quint32 uiId = 1;
    for (const char *pszBand : {"160m", "80m", "60m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"}) {
        BandRecord band;
        band.bandName = QString::fromLatin1(pszBand);
        band.recId = uiId++;
        band.isActive = true;
        activeBandsList.append(band);
    }
    CKovDxDataContainer store;
    CdxClusterSettingsDlg dialog(nullptr, &store, &db);
    dialog.ui.listSettingsPage->setCurrentRow(iPage);
    dialog.move(20, 20);
    dialog.show();
    return app.exec();
}

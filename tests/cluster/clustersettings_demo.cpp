// Not a test: the cluster settings dialog on one of its pages (the first
// argument, 0 to 3), or with "panel" the cluster bar with a dozen spots of
// every state, in a logbook and ini file of the current home, for
// scripts/screenshot-cluster.
#include "cluster/dxclusterbar.h"
#include "cluster/dxclustermodel.h"
#include "cluster/dxclustersettingsdlg.h"
#include "cluster/dxclusterwidget.h"
#include "config/settings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "tests/cluster/fakespotcontest.h"
#include "tests/common/filledlogbook.h"
#include "tests/common/testdirs.h"

#include "../common/demolook.h"
#include "../common/fakemainservices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>

// Sets up an ini file, a logbook, a band list and a spot store, then shows one of two windows and
// runs the event loop until it ends. With "panel" as first argument, spots come in two ways: table
// rows are put straight into the store, and fixture files go through the panel's parsers. Any
// other argument leads to the settings dialog, with the store still empty.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    // Text that is no number gives 0, so "panel" does too; that branch returns before iPage is
    // used.
    const int iPage = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    ScriptedUserPrompt prompt;
    FakeMainServices services;
    const QString stHome = QDir::homePath();
    // Set before the logbook is opened and any window is built, so that settings read from then on
    // come from this file.
    setSettingsFile(stHome + QStringLiteral("/Kova4.ini"));
    CDBQuorvel db;
    if (!db.openFile(stHome + QStringLiteral("/quorvel.db3")))
        return 1;
    // Record ids count up from 1 in list order: 160m gets 1 and 6m gets 11.
    quint32 uiId = 1;
    for (const char *pszBand : {"160m", "80m", "60m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"}) {
        BandRecord band;
        band.bandName = QString::fromLatin1(pszBand);
        band.recId = uiId++;
        band.isActive = true;
        activeBandsList.append(band);
    }
    CKovDxDataContainer store;
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("panel")) {
        // The states come from a contest of the demo's own.
        static FakeContest contest;
        ISpotContest::install(&contest);
        const struct
        {
            const char *pszCall;
            double dFq;
            int iState;
            int iSource;
            const char *pszSpotter;
            const char *pszInfo;
        } spots[] = {
            {"K1ABC", 14074.0, 1, DxSourceTelnet, "DL1AA", "FT8 -12 dB"},
            {"JA1XYZ", 14025.5, 101, DxSourceRbn, "W3LPL-#", ""},
            {"VK2DX", 7023.0, 2, DxSourceTelnet, "G4ABC", "CQ DX"},
            {"OH2BH", 21074.0, 0, DxSourceTelnet, "SM5XX", "tnx QSO"},
            {"ZS6AA", 28074.0, 3, DxSourceWeb, "PA0ZZ", "FT8"},
            {"PY2XB", 10136.0, 4, DxSourceTelnet, "EA3QQ", "up 2"},
            {"UA9XYZ", 14010.2, -1, DxSourceRbn, "DK9IP-#", ""},
            {"W1AW", 3573.0, 1, DxSourceTelnet, "VE3EJ", "FT8 +03"},
        };
        for (const auto &d : spots) {
            // A fresh object for each row, so spotters do not pile up from one spot to the next.
            CKovDxData spot;
            spot.setValid(true);
            spot.m_stCall = QString::fromLatin1(d.pszCall);
            spot.m_iFq = d.dFq;
            spot.m_dxQSOSource = d.iSource;
            spot.m_stMode = QStringLiteral("CW");
            spot.m_timeUTC = QDateTime::currentDateTimeUtc();
            spot.m_stCountry = QStringLiteral("—");
            CDxSpotterData spotter;
            spotter.m_stCallSpotter = QString::fromLatin1(d.pszSpotter);
            spotter.m_stInfo = QString::fromLatin1(d.pszInfo);
            spotter.m_iSnr = 14;
            spotter.m_iSpeed = 24;
            spot.addSpotter(spotter);
            // Entered before the spot reaches the store, since FakeContest leaves calls it does
            // not know out of its answer. The map is keyed by call, so a second row with the same
            // call would replace the first state.
            contest.states.insert(spot.m_stCall, d.iState);
            store.addDxData(&spot);
        }
        static CdxClusterBar bar(nullptr, &store, &db);
        bar.resize(900, 560);
        bar.move(20, 20);
        bar.show();
        // And the line fixtures through the parsers, as the sources send them.
        kovatest::loadFixtureCountries();
        for (const char *pszName : {"telnet.txt", "rbn.txt", "web.html"}) {
            QFile file(testdirs::testData("/cluster/") + QString::fromLatin1(pszName));
            // A fixture that cannot be opened is skipped, and the panel then shows fewer spots
            // without any error.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString stText = QString::fromUtf8(file.readAll());
            CdxClusterWidget *pPanel = bar.clusterWidget();
            // The web page has a parser of its own; the two line formats share one, and the flag
            // is true for rbn.txt alone.
            if (QByteArray(pszName) == "web.html")
                pPanel->parseWebSpots(stText);
            else
                pPanel->parseDxData(stText, QByteArray(pszName) == "rbn.txt");
        }
        // 2 * 86400 is 172800, two days counted in seconds. It is set before the reload so that
        // the reload already works with it.
        store.setExpiration(2 * 86400);
        bar.clusterWidget()->reLoadData(false);
        return app.exec();
    }
    // Declared after the store and the logbook, so it is destroyed before them.
    CdxClusterSettingsDlg dialog(nullptr, &store, &db);
    dialog.ui.listSettingsPage->setCurrentRow(iPage);
    dialog.move(20, 20);
    dialog.show();
    return app.exec();
}

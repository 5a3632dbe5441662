// The cluster panel's one-second broadcast: the spots stored since the last
// tick with their QSO states, a second of 1,000 new spots each tick over a
// store of 5,000 (goal: under 50 ms a tick), and the resident memory of the
// process after 50,000 spots (the store's cap holds 20,000 of them). Calls resolve through
// the shipped country file; no contest runs, so the worked-calls index
// answers. Run: bench/bench_cluster_broadcast [spots per tick test]
#include "cluster/dxclusterwidget.h"
#include "cluster/kovdxdatacontainer.h"
#include "cluster/workedindex.h"
#include "config/settings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "tests/common/filledlogbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void fill(CKovDxDataContainer &store, int iFrom, int iTo)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = iFrom; i < iTo; ++i) {
        CKovDxData spot;
        spot.setValid(true);
        spot.m_stCall = kovatest::fixtureCall(i);
        spot.m_iFq = 14000 + (i % 350);
        spot.m_stMode = QStringLiteral("CW");
        spot.m_dxQSOSource = DxSourceTelnet;
        spot.m_timeUTC = now.addSecs(-(i % 600));
        CDxSpotterData spotter;
        spotter.m_stCallSpotter = QStringLiteral("DL1AA");
        spot.addSpotter(spotter);
        store.addDxData(&spot);
    }
}

QString residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("?");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int iSpots = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    ScriptedUserPrompt prompt;
    QTemporaryDir dir;
    setSettingsFile(dir.filePath(QStringLiteral("bench.ini")));
    CDBQuorvel db;
    if (!dir.isValid() || !db.openFile(dir.filePath(QStringLiteral("quorvel.db3")))
        || !kovatest::loadFixtureCountries()) {
        std::fprintf(stderr, "cannot open a logbook and the country file\n");
        return 1;
    }
    reloadBandLists();
    CKovDxDataContainer store;
    store.setExpiration(3600);
    CdxClusterWidget panel(nullptr, &store, &db);
    store.setExpiration(3600);
    // Half the calls worked, so the index has something to say.
    for (int i = 0; i < iSpots; i += 2) {
        QsoData qso;
        qso.stCall = kovatest::fixtureCall(i);
        qso.stBand = QStringLiteral("20m");
        qso.stMode = QStringLiteral("CW");
        qso.uiDxPfx = uint(lookupDxcc(qso.stCall));
        CWorkedIndex::instance().addQso(qso);
    }
    fill(store, 0, iSpots);
    int iSent = 0;
    QObject::connect(&panel, &CdxClusterWidget::signalNewListDxData, &panel,
                     [&iSent](QObject *, const QList<CKovDxData> &lst) { iSent = lst.size(); });
    panel.slotTimerSend(); // the first look-ups fill the country cache
    QList<qint64> times;
    for (int k = 0; k < 20; ++k) {
        fill(store, iSpots + 1000 * k, iSpots + 1000 * (k + 1));
        QElapsedTimer t;
        t.start();
        panel.slotTimerSend();
        times << t.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    std::printf("broadcast of %d spots: median %.1f ms, worst %.1f ms (goal: under 50 ms)\n", iSent,
                times.at(times.size() / 2) / 1e6, times.last() / 1e6);
    fill(store, iSpots + 20000, 50000);
    panel.slotTimerSend();
    std::printf("resident memory with %d spots stored: %s\n", store.count(), qPrintable(residentMemory()));
    return 0;
}

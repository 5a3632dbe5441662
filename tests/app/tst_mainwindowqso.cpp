// The main window's QSO operations: the frequency arithmetic of spots and
// log bars, the cut numbers of a CW window, the QSO states of seeded calls,
// QSOs stored through the hub into the real logbook file (read back with
// the sqlite3 tool), the log bar's save and clear, spot tuning and the UDP
// service following the general settings.

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "cluster/workedindex.h"
#include "config/settings.h"
#include "contest/qmlkovmanager.h"
#include "contest/qmlsqlquery.h"
#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "logbook/cdbquorvel.h"
#include "logbook/hamlog.h"
#include "logbook/logdb.h"
#include "logviews/qsostatisticbar.h"
#include "logviews/shortlogmodel.h"
#include "modehost/kovmode.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "services/udpservice.h"
#include "spectrum/spectrumwidget.h"
#include "tests/app/logbookfixture.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"
#include "tests/common/typingprompt.h"
#include "tests/common/udpqsorecords.h"
#include "tests/textviews/rxviewfixture.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <QUdpSocket>
#include <QtTest>

namespace {

using logtest::logFile;
using logtest::sqlite;

// Call, band of the stored frequency (empty outside every band), count.
const char kRowsSql[] = "SELECT q.stCall, ifnull(b.bandName, ''), q.frRx FROM tbl_logQSO q LEFT JOIN tbl_bandsList b "
                        "ON b.modeName = 'ALL' AND q.frRx >= b.startFq * 1000 AND q.frRx < b.endFq * 1000 "
                        "ORDER BY q.stCall";

QsoData makeQso(const QString &stCall, quint32 uiFq)
{
    QsoData q;
    q.stCall = stCall;
    q.stMyCall = QStringLiteral("DL1TST");
    q.stMode = QStringLiteral("FT8");
    q.uiFqRx = uiFq;
    q.uiFqTx = uiFq;
    q.setStartTime(QDateTime(QDate(2026, 12, 17), QTime(10, 15), Qt::UTC));
    q.setEndTime(QDateTime(QDate(2026, 12, 17), QTime(10, 16), Qt::UTC));
    return q;
}

// A free UDP port of the loop-back address, 0 when none could be had.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(QHostAddress::LocalHost), 0) ? probe.localPort() : 0;
}

QLineEdit *callEdit(LogBar *pBar)
{
    return pBar->dxPage()->findChild<QLineEdit *>(QStringLiteral("edit_Call"));
}

QString g_stPluginFolder;

// A receive window of that test mode in the main window, marked active. The
// window scanned the program's folder; the test modes' folder is scanned
// again so that the views load from it.
CRxView *activeRxView(MainWindow &window, const QString &stMode, QObject *pSpectrum = nullptr)
{
    loadModePlugins(g_stPluginFolder);
    auto *pDock = qobject_cast<CRxViewDock *>(window.createRxView(stMode, true, pSpectrum));
    if (!pDock)
        return nullptr;
    pDock->onVisibilityChanged(true, false);
    return pDock->findChild<CRxView *>(QStringLiteral("rxView"));
}

} // namespace

class TstMainWindowQso : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void frequencies_data();
    void frequencies();
    void cutNumbers_data();
    void cutNumbers();
    void qsoStatesOfSeededCalls();
    void hubSavesIntoTheLogbook();
    void savingFromTheLogBar();
    void logBarSaveIsInTheFileWhenItReturns();
    void spotTuning();
    void udpServiceFollowsTheSettings();
    void udpBurstIsStoredWhole();
    void modeNameAndEcho();
    void autoStartPluginsAtTheEnd();
    void contestModuleEditsQso_data();
    void contestModuleEditsQso();
    void contestModuleModeData();
    void searchLogRunsTheListWindow();

private:
    QTemporaryDir m_scratch;
    logtest::LogbookFixture m_log;
};

void TstMainWindowQso::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    const QString stError = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stError.isEmpty(), qPrintable(stError));
    g_stPluginFolder = m_scratch.filePath(QStringLiteral("plugins"));
    m_log.start(m_scratch.path());
}

void TstMainWindowQso::cleanupTestCase()
{
    m_log.finish();
}

void TstMainWindowQso::init()
{
    m_log.init();
}

void TstMainWindowQso::cleanup()
{
    m_log.cleanup();
}

void TstMainWindowQso::frequencies_data()
{
    QTest::addColumn<bool>("spot"); // the spot-to-dial form, else the signal frequency
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("audio");
    QTest::addColumn<bool>("lsb");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("expected");
    QTest::newRow("spot, USB") << true << 14080.0 << 1500.0 << false << "RTTY" << 14078.5;
    QTest::newRow("spot, LSB") << true << 14080.0 << 1500.0 << true << "RTTY" << 14081.5;
    QTest::newRow("spot, FT8") << true << 14080.0 << 1500.0 << false << "FT8" << 14080.0;
    QTest::newRow("spot, JT65") << true << 14076.0 << 1200.0 << true << "JT65" << 14076.0;
    QTest::newRow("spot, CW") << true << 7025.0 << 700.0 << false << "CW" << 7025.0;
    QTest::newRow("spot, SSB") << true << 3750.0 << 1000.0 << true << "SSB" << 3750.0;
    QTest::newRow("signal, LSB") << false << 700.0 << 2.0 << true << "PSK31" << 698.0;
    QTest::newRow("signal, USB") << false << 700.0 << 2.0 << false << "PSK31" << 702.0;
    QTest::newRow("signal, CW") << false << 700.0 << 2.0 << true << "CW" << 700.0;
    // Only the exact names keep the dial; an FT mode is no exception here.
    QTest::newRow("signal, FT8") << false << 14074000.0 << 1500.0 << false << "FT8" << 14075500.0;
}

void TstMainWindowQso::frequencies()
{
    QFETCH(bool, spot);
    QFETCH(double, frequency);
    QFETCH(double, audio);
    QFETCH(bool, lsb);
    QFETCH(QString, mode);
    QFETCH(double, expected);
    const double dResult = spot ? MainWindow::dxFrequencyToDial(frequency, audio, lsb, mode)
                                : MainWindow::rfFrequency(frequency, audio, lsb, mode);
    QCOMPARE(dResult, expected);
}

void TstMainWindowQso::cutNumbers_data()
{
    QTest::addColumn<QString>("mode"); // empty: no active receive window
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no window") << ""
                               << "599"
                               << "599";
    QTest::newRow("CW, nines") << "CW"
                               << "599"
                               << "5NN";
    QTest::newRow("CW, zero") << "CW"
                              << "0"
                              << "T";
    QTest::newRow("CW, all three") << "CW"
                                   << "RST 599 NR 1001"
                                   << "RST 5NN NR ATTA";
    // The same test mode under another name cuts nothing.
    QTest::newRow("PSK") << "PSK"
                         << "599 001"
                         << "599 001";
}

void TstMainWindowQso::cutNumbers()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    MainWindow window;
    if (!mode.isEmpty()) {
        CRxView *pView = activeRxView(window, mode);
        QVERIFY(pView);
        QVERIFY(pView->mode());
    } else {
        QVERIFY(!g_pFocusedRxDock);
    }
    window.applyCutNumbers(text);
    QCOMPARE(text, expected);
}

void TstMainWindowQso::qsoStatesOfSeededCalls()
{
    MainWindow window;
    QCOMPARE(window.getQsoStates({}), (QMap<uint, int>()));
    // The log holds DL1ABC on 20 m FT8 (Germany).
    QsoData worked = makeQso(QStringLiteral("DL1ABC"), 14074000);
    worked.stBand = QStringLiteral("20m");
    DxccInfoData info;
    const qint32 iGermany = lookupDxccInfo(worked.stCall, info);
    QVERIFY(iGermany > 0);
    worked.uiDxPfx = quint32(iGermany);
    CWorkedIndex::instance().addQso(worked);

    struct SCase
    {
        uint uiRecId;
        const char *pszCall;
        const char *pszBand;
        int iState;
    };
    const SCase kCases[] = {
        {1, "DL1ABC", "20m", 0}, // this call on this band and mode
        {2, "DL1ABC", "40m", 1}, // the call on another band
        {3, "DL2XYZ", "20m", 1}, // the country worked before
        {4, "JA1XYZ", "20m", 101}, // a new country
        {5, "0", "20m", -1}, // no country takes it
    };
    QList<QsoData> list;
    QMap<uint, int> expected;
    for (const SCase &c : kCases) {
        QsoData q = makeQso(QLatin1String(c.pszCall), 14074000);
        q.stBand = QLatin1String(c.pszBand);
        q.uiRecId = c.uiRecId;
        list << q;
        expected.insert(c.uiRecId, c.iState);
    }
    QCOMPARE(window.getQsoStates(list), expected);
    // A later QSO with the same id overwrites the earlier one.
    list.last().uiRecId = 1;
    expected.remove(5);
    expected[1] = -1;
    QCOMPARE(window.getQsoStates(list), expected);
}

void TstMainWindowQso::hubSavesIntoTheLogbook()
{
    MainWindow window;
    LogBar *pBar = window.logBar();
    QVERIFY(pBar);
    callEdit(pBar)->setText(QStringLiteral("F5TYP"));
    QObject plugin; // a sender outside the log bar: a plug-in, the UDP service

    // In a band: the band plan's name; outside every band: stored, no band.
    m_pManagerSS->slotSaveQSO(&plugin, {makeQso(QStringLiteral("DL1ABC"), 14074000)});
    m_pManagerSS->slotSaveQSO(&plugin, {makeQso(QStringLiteral("K1ABC"), 50000)});
    QCOMPARE(sqlite(QLatin1String(kRowsSql)), (QStringList {"DL1ABC|20m|14074000", "K1ABC||50000"}));
    QCOMPARE(
        CWorkedIndex::instance().qsoState(QStringLiteral("DL1ABC"), QStringLiteral("FT8"), QStringLiteral("20m"), 0),
        DxQsoBefore);
    // The same QSO twice: one row, no message.
    m_pManagerSS->slotSaveQSO(&plugin, {makeQso(QStringLiteral("DL1ABC"), 14074000)});
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), QStringList {"2"});
    QVERIFY(m_log.prompt().m_lEntries.isEmpty());
    QVERIFY(!window.logBarSaveFailed());
    // None of those came from the log bar: the typed call stays.
    QCOMPARE(callEdit(pBar)->text(), QStringLiteral("F5TYP"));

    // The log bar's own page saving through the hub clears the page.
    m_pManagerSS->slotSaveQSO(pBar->dxPage(), {makeQso(QStringLiteral("G4AAA"), 7074000)});
    QCOMPARE(sqlite(QStringLiteral("SELECT stCall FROM tbl_logQSO WHERE frRx = 7074000")), QStringList {"G4AAA"});
    QVERIFY(callEdit(pBar)->text().isEmpty());
}

void TstMainWindowQso::savingFromTheLogBar()
{
    MainWindow window;
    LogBar *pBar = window.logBar();
    CLogbarDx *pPage = pBar->dxPage();
    auto edit = [pPage](const char *pszName) { return pPage->findChild<QLineEdit *>(QLatin1String(pszName)); };

    // An empty call only clears the page; nothing is stored or sent.
    edit("edit_Name")->setText(QStringLiteral("Hans"));
    window.saveQSO(true);
    QVERIFY(edit("edit_Name")->text().isEmpty());
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), QStringList {"0"});

    // With eQSL asked for but no client: stored, not marked as sent.
    edit("edit_Call")->setText(QStringLiteral("OK1XYZ"));
    edit("edit_fq")->setText(QStringLiteral("14074000"));
    edit("edit_Mode")->setText(QStringLiteral("FT8"));
    window.saveQSO(true);
    QCOMPARE(sqlite(QStringLiteral("SELECT stCall, ifnull(eQslSent, ''), qslFlags & 2 FROM tbl_logQSO")),
             QStringList {"OK1XYZ||0"});
    QVERIFY(edit("edit_Call")->text().isEmpty());

    // clearQSO empties the active page.
    edit("edit_Call")->setText(QStringLiteral("OK1XYZ"));
    window.clearQSO();
    QVERIFY(edit("edit_Call")->text().isEmpty());
    QVERIFY(m_log.prompt().m_lEntries.isEmpty());
}

void TstMainWindowQso::logBarSaveIsInTheFileWhenItReturns()
{
    // An import first: the bulk work's write-ahead log must be gone again.
    const QString stAdif = m_scratch.filePath(QStringLiteral("some.adi"));
    {
        QFile f(stAdif);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QTextStream out(&f);
        out << QsoData::adifHeader();
        for (int i = 0; i < 700; ++i)
            out << makeQso(QStringLiteral("DL%1IMP").arg(i), 7074000).toAdif();
    }
    {
        CHamLog ham;
        QVERIFY(ham.importAdif(stAdif, false));
        QCOMPARE(ham.lastImport().iAdded, 700);
    }
    MainWindow window;
    CLogbarDx *pPage = window.logBar()->dxPage();
    auto edit = [pPage](const char *pszName) { return pPage->findChild<QLineEdit *>(QLatin1String(pszName)); };
    auto *pSave = pPage->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QVERIFY(pSave);
    for (const char *szCall : {"OK1AB", "OK1CD"}) {
        edit("edit_Call")->setText(QLatin1String(szCall));
        edit("edit_fq")->setText(QStringLiteral("14074000"));
        edit("edit_Mode")->setText(QStringLiteral("FT8"));
        QTest::mouseClick(pSave, Qt::LeftButton);
        QVERIFY(edit("edit_Call")->text().isEmpty());
        // At once, from another process: the row is there, and the file holds
        // the whole commit itself (no journal or log left beside it).
        QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_logQSO WHERE stCall = '%1'").arg(szCall)),
                 QStringList {"1"});
        QVERIFY(!QFile::exists(logFile() + QStringLiteral("-journal")));
        QVERIFY(!QFile::exists(logFile() + QStringLiteral("-wal")));
    }
    // How it got there: a rollback journal and a flush before the commit
    // returned (synchronous FULL).
    QSqlQuery q(QSqlDatabase::database());
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("delete"));
    QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), QStringList {"702"});
}

void TstMainWindowQso::spotTuning()
{
    MainWindow window;
    QSignalSpy tuned(&window, &MainWindow::signalDxFqChanged);
    CKovDxData spot;
    spot.m_stCall = QStringLiteral("JA1XYZ");
    spot.m_iFq = 14080.0;

    // No active receive window: the spot as it came.
    window.slotDxSelected(spot);
    QCOMPARE(tuned.count(), 1);
    QCOMPARE(tuned.takeFirst().at(0).value<CKovDxData>().m_iFq, 14080.0);

    // A window without a spectrum window: unchanged too.
    QVERIFY(activeRxView(window, QStringLiteral("PSK")));
    window.slotDxSelected(spot);
    QCOMPARE(tuned.takeFirst().at(0).value<CKovDxData>().m_iFq, 14080.0);

    // Under a spectrum window (upper side band): the dial lies the mode's
    // audio frequency below the spot.
    Settings settings;
    auto *pSpectrum = window.createSpectrumDock(0, &settings)->findChild<SpectrumWidget *>();
    QVERIFY(pSpectrum);
    CRxView *pView = activeRxView(window, QStringLiteral("PSK"), pSpectrum);
    QVERIFY(pView && pView->mode());
    QCOMPARE(pView->spectrum(), pSpectrum);
    QVERIFY(!pSpectrum->isLsb());
    const double dAudio = pView->mode()->rxFrequency();
    window.slotDxSelected(spot);
    const CKovDxData out = tuned.takeFirst().at(0).value<CKovDxData>();
    QCOMPARE(out.m_iFq, 14080.0 - dAudio * 0.001);
    QCOMPARE(out.m_stCall, QStringLiteral("JA1XYZ"));

    // A CW window keeps the spot's frequency.
    QVERIFY(activeRxView(window, QStringLiteral("CW"), pSpectrum));
    window.slotDxSelected(spot);
    QCOMPARE(tuned.takeFirst().at(0).value<CKovDxData>().m_iFq, 14080.0);
}

void TstMainWindowQso::udpServiceFollowsTheSettings()
{
    const quint16 uiPort = freeUdpPort();
    QVERIFY(uiPort != 0);
    MainWindow window;
    CUdpService *pService = window.udpService();
    QVERIFY(pService);
    QVERIFY(!pService->isBound()); // switched off by default

    SGeneralSettings settings = window.generalSettings();
    settings.m_strHostUDPServer = QStringLiteral("127.0.0.1");
    settings.m_iPortUDPServer = uiPort;
    settings.m_bEnableUDPService = true;
    window.setGeneralSettings(settings);
    QVERIFY(pService->isBound());
    QCOMPARE(pService->boundPort(), uiPort);
    QCOMPARE(window.generalSettings().m_iPortUDPServer, int(uiPort));
    QUdpSocket sender;
    QCOMPARE(sender.writeDatagram(QByteArray("test"), QHostAddress::LocalHost, uiPort), qint64(4));
    QTRY_COMPARE(pService->receivedCount(), 1);

    settings.m_bEnableUDPService = false;
    window.setGeneralSettings(settings);
    QVERIFY(!pService->isBound());
    // Closed: the port is free for another program.
    QUdpSocket other;
    QVERIFY(other.bind(QHostAddress(QHostAddress::LocalHost), uiPort));
    // The record went to the ini file as the copies were destroyed.
    QCOMPARE(Settings().value(QStringLiteral("KovSettings data/m_iPortUDPServer")).toInt(), int(uiPort));
}

// A logging program that sends 5,000 QSO records at once: every one is in
// the logbook file (counted by sqlite3) and known to the worked-calls
// index; sent again, none is stored twice and the refusals are logged in a
// bounded number of lines. A record whose frequency lies outside its band
// is refused.
void TstMainWindowQso::udpBurstIsStoredWhole()
{
    const quint16 uiPort = freeUdpPort();
    QVERIFY(uiPort != 0);
    MainWindow window;
    window.show();
    CUdpService *pService = window.udpService();
    SGeneralSettings settings = window.generalSettings();
    settings.m_iPortUDPServer = uiPort;
    settings.m_bEnableUDPService = true;
    window.setGeneralSettings(settings);
    QVERIFY(pService->isBound());
    m_log.recorder().clear();

    constexpr int kBurst = 5000;
    const QDateTime dtBase = QDateTime::currentDateTimeUtc().addDays(-1);
    QUdpSocket sender;
    const auto sendAll = [&] {
        for (int i = 0; i < kBurst; ++i)
            sender.writeDatagram(udptest::qsoRecord(i, dtBase), QHostAddress::LocalHost, uiPort);
    };
    sendAll();
    QTRY_COMPARE_WITH_TIMEOUT(pService->receivedCount(), kBurst, 60000);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*), count(DISTINCT stCall) FROM tbl_logQSO")),
             QStringList {QStringLiteral("%1|%1").arg(kBurst)});
    QCOMPARE(
        sqlite(QStringLiteral("SELECT stCall, frRx FROM tbl_logQSO WHERE stCall = '%1'").arg(udptest::callOf(4321))),
        QStringList {QStringLiteral("%1|14075321").arg(udptest::callOf(4321))});
    QCOMPARE(CWorkedIndex::instance().qsoState(udptest::callOf(4321), QStringLiteral("FT8"), QStringLiteral("20m"), 0),
             DxQsoBefore);
    QCOMPARE(pService->droppedCount(), 0);

    sendAll();
    QTRY_COMPARE_WITH_TIMEOUT(pService->receivedCount(), 2 * kBurst, 60000);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), QStringList {QString::number(kBurst)});
    const QStringList lRefused = m_log.recorder().texts().filter(QStringLiteral("the log holds it already"));
    QCOMPARE(lRefused.size(), CUdpService::kRefusalLinesPerMinute);
    QVERIFY(lRefused.at(0).contains(udptest::callOf(0)));

    QByteArray outside = udptest::qsoRecord(kBurst, dtBase);
    outside.replace("<freq:9>14.075000", "<freq:9>94.075000");
    sender.writeDatagram(outside, QHostAddress::LocalHost, uiPort);
    QTRY_COMPARE(pService->droppedCount(), 1);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), QStringList {QString::number(kBurst)});
}

void TstMainWindowQso::modeNameAndEcho()
{
    MainWindow window;
    QCOMPARE(window.currentModeName(), QStringLiteral("BPSK63"));
    window.slotModeChanged(QStringLiteral("RTTY"));
    QCOMPARE(window.currentModeName(), QStringLiteral("RTTY"));
    SGeneralSettings settings = window.generalSettings();
    for (bool bEcho : {false, true}) {
        settings.m_bEchoTX = bEcho;
        window.setGeneralSettings(settings);
        QCOMPARE(window.echoTxEnabled(), bEcho);
    }
}

// The registry is read from the logbook as the window is built, and only
// the records marked for automatic start reach the runner.
void TstMainWindowQso::autoStartPluginsAtTheEnd()
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    for (const char *pszName : {"Clock", "Map"}) {
        QVERIFY(pDb->beginGroup(QStringLiteral("Plugin-") + QLatin1String(pszName)));
        pDb->setValueBool(QStringLiteral("Valid"), true);
        pDb->setValue(QStringLiteral("pluginName"), QLatin1String(pszName));
        pDb->setValue(QStringLiteral("PluginType"), QStringLiteral("QML"));
        pDb->setValue(QStringLiteral("PathFileName"), QStringLiteral("/plugins/%1.qml").arg(QLatin1String(pszName)));
        pDb->setValueBool(QStringLiteral("autoRun"), QLatin1String(pszName) == QLatin1String("Clock"));
        pDb->endGroup();
    }
    m_log.recorder().clear();
    {
        MainWindow window;
        // Only the auto-run record is started; its file is missing, so the
        // start fails with its warning and the window goes on.
        const QStringList lStarts =
            m_log.recorder().texts("kova.contest.plugins").filter(QStringLiteral("not started"));
        QCOMPARE(lStarts.size(), 1);
        QVERIFY2(lStarts.at(0).startsWith(QLatin1String("plug-in /plugins/Clock.qml not started:")),
                 qPrintable(lStarts.at(0)));
    }
    QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM tbl_settings WHERE sectionName LIKE 'Plugin-%'")));
}

void TstMainWindowQso::contestModuleEditsQso_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// A contest module's EDIT_QSO opens the window's QSO dialog; an accepted
// edit is stored and told to the hub as delete, then save.
void TstMainWindowQso::contestModuleEditsQso()
{
    QFETCH(bool, accept);
    MainWindow window;
    QsoData qso = makeQso(QStringLiteral("OK1EDIT"), 14074000);
    {
        CLogDb db;
        QVERIFY(db.insertQsoIfNew(qso));
    }
    TypingPrompt prompt;
    QStringList lDialogs;
    prompt.m_fnDialog = [&](QDialog *pDlg) {
        lDialogs << pDlg->metaObject()->className();
        auto *pName = pDlg->findChild<QLineEdit *>(QStringLiteral("edtName"));
        QVERIFY(pName);
        pName->clear();
        QTest::keyClicks(pName, QStringLiteral("Edited"));
        if (accept)
            pDlg->accept();
        else
            pDlg->reject();
    };
    QStringList lHub;
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    auto c1 = connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this,
                      [&](QObject *, QsoData q, int) { lHub << QStringLiteral("delete ") + q.stName; });
    auto c2 = connect(pHub, &CManagerSlotSignal::signalSaveQSO, this,
                      [&](QObject *, QsoData &q) { lHub << QStringLiteral("save ") + q.stName; });
    CQmlKovManager manager;
    manager.cmd(QStringLiteral(R"({"TYPE": "EDIT_QSO", "QSO": "%1"})").arg(qso.uiRecId));
    disconnect(c1);
    disconnect(c2);
    QCOMPARE(lDialogs, QStringList {"CManualQSODlg"});
    QCOMPARE(lHub, accept ? QStringList({"delete ", "save Edited"}) : QStringList());
    CLogDb db;
    QCOMPARE(db.selectQsoByRecId(qso.uiRecId).stName, accept ? QStringLiteral("Edited") : QString());
}

// A module's mode data: the window's mode name and the log bar QSO's band
// and frequencies; the baud rate stays 0.
void TstMainWindowQso::contestModuleModeData()
{
    MainWindow window;
    window.slotModeChanged(QStringLiteral("RTTY"));
    QsoData *pQso = window.logBar()->currentQso();
    pQso->stBand = QStringLiteral("40m");
    pQso->uiFqRx = 7040000;
    pQso->uiFqTx = 7040500;
    CQmlKovManager manager;
    CQmlModeData data;
    manager.getModeData(&data);
    QCOMPARE(data.sMode(), QStringLiteral("RTTY"));
    QCOMPARE(data.sBand(), QStringLiteral("40m"));
    QCOMPARE(data.uiFqRx(), 7040000u);
    QCOMPARE(data.uiFqTx(), 7040500u);
    QCOMPARE(data.uiBaudrate(), 0u);
}

// The status bar's log button runs the QSO list window modally on the whole
// log; afterwards the short log shows what the window changed.
void TstMainWindowQso::searchLogRunsTheListWindow()
{
    MainWindow window;
    auto *pBar = window.findChild<CQsoStatisticBar *>();
    QVERIFY(pBar && pBar->widget());
    const int nBefore = pBar->widget()->model()->rowCount();
    TypingPrompt prompt;
    QString stName;
    QString stTitle;
    prompt.m_fnDialog = [&](QDialog *pDlg) {
        stName = pDlg->objectName();
        stTitle = pDlg->windowTitle();
        CLogDb log;
        QVERIFY(log.insertQso(makeQso(QStringLiteral("DL9NEW"), 14074000)));
        pDlg->accept();
    };
    window.searchLog();
    QCOMPARE(prompt.m_iDialogs, 1);
    QCOMPARE(stName, QStringLiteral("SearchResult"));
    QVERIFY2(stTitle.startsWith(QStringLiteral("Search results: ")), qPrintable(stTitle));
    QCOMPARE(pBar->widget()->model()->rowCount(), nBefore + 1);
}

QTEST_MAIN(TstMainWindowQso)
#include "tst_mainwindowqso.moc"

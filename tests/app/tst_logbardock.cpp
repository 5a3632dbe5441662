// The main window's log dock: the stacked log bar in its dock, a QSO typed
// there and stored in the real logbook file (read back with the sqlite3
// tool), saves that wait while another program holds the file, and a call
// grabbed in a receive window.

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "cluster/kovdxdatacontainer.h"
#include "cluster/workedindex.h"
#include "config/settings.h"
#include "country/dxccdatabase.h"
#include "logbar/logbar.h"
#include "logbar/logbarcontest.h"
#include "logbar/logbardx.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logviews/qsostatisticbar.h"
#include "logviews/shortlogmodel.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "services/searchcallbookdata.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "services/udpservice.h"
#include "spectrum/spectrumwidget.h"
#include "tests/app/logbookfixture.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"
#include "tests/common/testhttpsserver.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUdpSocket>
#include <QUrlQuery>
#include <QtTest>

namespace {

using logtest::logFile;
using logtest::sqlite;

QLineEdit *edit(QWidget *pPage, const char *pszName)
{
    return pPage->findChild<QLineEdit *>(QLatin1String(pszName));
}

const char kRowSql[] = "SELECT q.stCall, b.bandName, q.frRx, q.frTx, q.startTime, q.stMode, q.stLOC, q.stLat, "
                       "q.stLon, q.iDxcc, q.iCqz, q.iItuz, q.stCont FROM tbl_logQSO q LEFT JOIN tbl_bandsList b "
                       "ON b.modeName = 'ALL' AND q.frRx >= b.startFq * 1000 AND q.frRx < b.endFq * 1000";

} // namespace

class TstLogBarDock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void dockHoldsTheBar();
    void typedQsoIsStored();
    void lockedLogTakesTheQsosLater();
    void grabbedCallLandsInTheBar();
    void activeWindowsModeReachesTheBar();
    void typingInTheDock();
    void searchAndPounceReachesTheBar();
    void callbookFillsTheEmptyFields();
    void udpRecordIsStored();

private:
    void typeQso(CLogbarDx *pPage);
    QString promptEntries();

    logtest::LogbookFixture m_log;
    QTemporaryDir m_dir;
};

void TstLogBarDock::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_log.start(m_dir.path());
}

void TstLogBarDock::cleanupTestCase()
{
    m_log.finish();
}

void TstLogBarDock::init()
{
    m_log.init();
}

void TstLogBarDock::cleanup()
{
    m_log.cleanup();
}

// The prompt's entries as "kind: title: text" lines.
QString TstLogBarDock::promptEntries()
{
    QStringList l;
    for (const ScriptedUserPrompt::Entry &e : m_log.prompt().m_lEntries)
        l << e.stKind + QStringLiteral(": ") + e.stTitle + QStringLiteral(": ") + e.stText;
    return l.join(QLatin1Char('\n'));
}

void TstLogBarDock::typeQso(CLogbarDx *pPage)
{
    edit(pPage, "edit_Call")->setText(QStringLiteral("DL1ABC"));
    edit(pPage, "edit_fq")->setText(QStringLiteral("14074000"));
    edit(pPage, "edit_Mode")->setText(QStringLiteral("FT8"));
    edit(pPage, "edit_Locator")->setText(QStringLiteral("JO22"));
    edit(pPage, "edit_UTC")->setText(QStringLiteral("17.12.2026 10:15:00"));
}

void TstLogBarDock::dockHoldsTheBar()
{
    MainWindow window;
    auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("LogBar"));
    QVERIFY(pDock);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Log"));
    QCOMPARE(window.dockWidgetArea(pDock), Qt::TopDockWidgetArea);
    QVERIFY(!pDock->testAttribute(Qt::WA_DeleteOnClose));
    auto *pScroll = qobject_cast<QScrollArea *>(pDock->widget());
    QVERIFY(pScroll);
    QCOMPARE(pScroll->objectName(), QStringLiteral("Sroll_LogBar"));
    auto *pBar = qobject_cast<LogBar *>(pScroll->widget());
    QVERIFY(pBar);
    QCOMPARE(pBar, window.logBar());
    QCOMPARE(pBar->objectName(), QStringLiteral("logBar"));
    // The dock starts hidden (saved panels show it); once shown, so is the bar.
    pDock->show();
    QVERIFY(pBar->isVisible());
    QCOMPARE(pBar->currentWidget(), static_cast<QWidget *>(pBar->dxPage()));
    // The window's general settings reached the pages: the default report.
    QCOMPARE(edit(pBar->dxPage(), "edit_RST_Sent")->text(), QStringLiteral("599"));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.focusLogBar();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit(pBar->dxPage(), "edit_Call")));
    // What the callbook finds fills the empty fields.
    edit(pBar->dxPage(), "edit_QTH")->setText(QStringLiteral("Bonn"));
    emit window.callBookData()->callBookName(QStringLiteral("Hans"));
    emit window.callBookData()->callBookQTH(QStringLiteral("Berlin"));
    emit window.callBookData()->callBookLocator(QStringLiteral("JO62"));
    QCOMPARE(edit(pBar->dxPage(), "edit_Name")->text(), QStringLiteral("Hans"));
    QCOMPARE(edit(pBar->dxPage(), "edit_QTH")->text(), QStringLiteral("Bonn"));
    QCOMPARE(edit(pBar->dxPage(), "edit_Locator")->text(), QStringLiteral("JO62"));
}

void TstLogBarDock::typedQsoIsStored()
{
    MainWindow window;
    CLogbarDx *pPage = window.logBar()->dxPage();
    typeQso(pPage);
    pPage->findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->click();
    QCOMPARE(sqlite(QLatin1String(kRowSql)),
             (QStringList {"DL1ABC|20m|14074000|14074000|2026-12-17T10:15:00.000Z|FT8|JO22|52.5|5|230|14|28|EU"}));
    QVERIFY(m_log.prompt().m_lEntries.isEmpty());
    QVERIFY(edit(pPage, "edit_Call")->text().isEmpty());
    QCOMPARE(
        CWorkedIndex::instance().qsoState(QStringLiteral("DL1ABC"), QStringLiteral("FT8"), QStringLiteral("20m"), 0),
        DxQsoBefore);
    const int iCalls = CWorkedIndex::instance().callCount();

    // The same QSO again: no second row, no message, the page is cleared.
    typeQso(pPage);
    QTest::keyClick(pPage, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), (QStringList {"1"}));
    QVERIFY(m_log.prompt().m_lEntries.isEmpty());
    QVERIFY(edit(pPage, "edit_Call")->text().isEmpty());
    QCOMPARE(CWorkedIndex::instance().callCount(), iCalls);
}

// While another program holds the file, a save from the bar and records
// that arrive by UDP meanwhile wait in the program: no save waits for the
// lock, no box stops the station, the status bar says how many wait, and
// all of them are stored, in order, once the file is free.
void TstLogBarDock::lockedLogTakesTheQsosLater()
{
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 iPort = probe.localPort();
    probe.close();
    MainWindow window;
    SGeneralSettings settings = window.generalSettings();
    settings.m_strHostUDPServer = QStringLiteral("127.0.0.1");
    settings.m_iPortUDPServer = iPort;
    settings.m_bEnableUDPService = true;
    window.setGeneralSettings(settings);
    QVERIFY(window.udpService()->isBound());
    CLogbarDx *pPage = window.logBar()->dxPage();
    typeQso(pPage);
    edit(pPage, "edit_Name")->setText(QStringLiteral("Hans"));

    // Another program holds the file. It waits for a lock the program may
    // hold for a moment (the worked-before read after start), and writes
    // its mark only once it holds its own: a failed BEGIN ends it.
    const QString stMark = m_dir.filePath(QStringLiteral("locked.txt"));
    QFile::remove(stMark);
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {logFile()});
    QVERIFY(holder.waitForStarted());
    holder.write(
        QStringLiteral(".timeout 10000\n.bail on\nBEGIN EXCLUSIVE;\n.output %1\nSELECT 'locked';\n.output stdout\n")
            .arg(stMark)
            .toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stMark) && QFile(stMark).size() > 0, 10000);
    m_log.recorder().allow(QStringLiteral("the log is locked by another connection"));
    QElapsedTimer timer;
    timer.start();
    window.logBar()->slotSaveQSO();
    // The save and the short log's reload after it, which cannot read the
    // file now: no 5 s waits for the lock.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(edit(pPage, "edit_Call")->text().isEmpty());
    QVERIFY2(window.statusBar()->currentMessage().startsWith(QStringLiteral("1 QSO(s) wait to be stored")),
             qPrintable(window.statusBar()->currentMessage()));

    // Two records by UDP meanwhile, each a datagram from socat.
    for (const char *sz : {"DL2UDP", "DL3UDP"}) {
        const QByteArray record = QByteArray("<STATION_CALLSIGN:6>DL1TST<CALL:6>") + sz
                                  + "<QSO_DATE:8>20261218<TIME_ON:6>101600<FREQ:9>14.074000<MODE:3>FT8<EOR>";
        QProcess socat;
        socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("STDIN"),
                                              QStringLiteral("UDP4-SENDTO:127.0.0.1:%1").arg(iPort)});
        socat.write(record);
        socat.closeWriteChannel();
        QVERIFY(socat.waitForFinished(10000) && socat.exitCode() == 0);
    }
    timer.restart();
    QTRY_COMPARE(window.udpService()->receivedCount(), 2);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(CDBQuorvel::instance()->waitingSaveCount(), 3);
    QVERIFY2(window.statusBar()->currentMessage().startsWith(QStringLiteral("3 QSO(s) wait to be stored")),
             qPrintable(window.statusBar()->currentMessage()));
    QVERIFY2(m_log.prompt().m_lEntries.isEmpty(), qPrintable(promptEntries()));
    QCOMPARE(CWorkedIndex::instance().callCount(), 0);

    holder.write("COMMIT;\n.quit\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QTRY_COMPARE_WITH_TIMEOUT(CDBQuorvel::instance()->waitingSaveCount(), 0, 20 * CDBQuorvel::kSaveRetryMs);
    QCOMPARE(sqlite(QStringLiteral("SELECT stCall, stName FROM tbl_logQSO ORDER BY recId")),
             (QStringList {"DL1ABC|Hans", "DL2UDP|", "DL3UDP|"}));
    QCOMPARE(CWorkedIndex::instance().callCount(), 3);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("The waiting QSOs are stored in the log."));
    // The short log, which could not read the file meanwhile, shows them.
    auto *pShortLog = window.findChild<CQsoStatisticBarWdiget *>();
    QVERIFY(pShortLog);
    QTRY_COMPARE(pShortLog->model()->rowCount(), 3);
    QVERIFY2(m_log.prompt().m_lEntries.isEmpty(), qPrintable(promptEntries()));
}

void TstLogBarDock::grabbedCallLandsInTheBar()
{
    MainWindow window;
    QDockWidget *pDock = window.createRxView(QStringLiteral("FT8"), true, nullptr);
    auto *pView = qobject_cast<CRxView *>(pDock->widget());
    QVERIFY(pView);
    QSignalSpy spy(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalLogBarCallChanged);
    // What a weak-signal mode hands over: the call of a decoded line.
    pView->slotJTSetLogData(5, QStringLiteral(" dl1abc, "), QString());
    QCOMPARE(edit(window.logBar()->dxPage(), "edit_Call")->text(), QStringLiteral("DL1ABC"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("DL1ABC"));
    pView->slotJTSetLogData(6, QStringLiteral("JO22"), QString());
    pView->slotJTSetLogData(4, QStringLiteral("-07"), QString());
    QCOMPARE(edit(window.logBar()->dxPage(), "edit_Locator")->text(), QStringLiteral("JO22"));
    QCOMPARE(edit(window.logBar()->dxPage(), "edit_RST_Sent")->text(), QStringLiteral("-07"));
    QTest::qWait(700);
    QCOMPARE(spy.count(), 1);
}

// A receive window under a spectrum becomes active: its mode goes into the
// log bar's record (and so into the QSO saved) and on to the CAT bars.
void TstLogBarDock::activeWindowsModeReachesTheBar()
{
    MainWindow window;
    Settings settings;
    auto *pSpectrum = window.createSpectrumDock(0, &settings)->findChild<SpectrumWidget *>();
    QVERIFY(pSpectrum);
    auto *pDock = qobject_cast<CRxViewDock *>(window.createRxView(QStringLiteral("FT8"), true, pSpectrum));
    QVERIFY(pDock);
    QSignalSpy catBars(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSCatBarModeChanged);
    edit(window.logBar()->dxPage(), "edit_Mode")->clear();
    pDock->onVisibilityChanged(true, true);
    QCOMPARE(edit(window.logBar()->dxPage(), "edit_Mode")->text(), QStringLiteral("FT8"));
    QCOMPARE(catBars.count(), 1);
    QCOMPARE(catBars.at(0).at(0).toString(), QStringLiteral("FT8"));
}

// Typed into the docked page: the call is reported once, leaving it with
// Tab puts it into the real spot store at the signal's frequency, and Alt+S
// stores the QSO while the contest page shows.
void TstLogBarDock::typingInTheDock()
{
    MainWindow window;
    window.logBarDock()->show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    LogBar *pBar = window.logBar();
    CLogbarDx *pPage = pBar->dxPage();
    pBar->slotSetModeToLogBar(QStringLiteral("PSK31"), QString());
    pBar->slotSetFqToLogBar(14070000);
    pBar->slotSetAudioFqToLogBar(1000);
    QSignalSpy spy(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalLogBarCallChanged);
    QLineEdit *pCall = edit(pPage, "edit_Call");
    window.focusLogBar();
    QTest::keyClicks(pCall, QStringLiteral("dl1abc"));
    QCOMPARE(pCall->text(), QStringLiteral("DL1ABC"));
    QTest::keyClick(pCall, Qt::Key_Return);
    QVERIFY(CKovDxDataContainer::instance()->getDxDataList(0, 0, 0, false).isEmpty());
    QTest::keyClick(pCall, Qt::Key_Tab);
    const QList<CKovDxData> spots = CKovDxDataContainer::instance()->getDxDataList(0, 0, 0, false);
    QCOMPARE(spots.size(), 1);
    QCOMPARE(spots.first().m_stCall, QStringLiteral("DL1ABC"));
    QCOMPARE(spots.first().m_iFq, 14071.0);
    QTest::qWait(700);
    QCOMPARE(spy.count(), 1);

    edit(pPage, "edit_UTC")->setText(QStringLiteral("17.12.2026 10:15:00"));
    pBar->setContestMode(true);
    QTest::keyClick(pBar->contestPage(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(sqlite(QStringLiteral("SELECT stCall, frRx, stMode, startTime FROM tbl_logQSO")),
             (QStringList {"DL1ABC|14071000|PSK31|2026-12-17T10:15:00.000Z"}));
    QVERIFY(pCall->text().isEmpty());
}

void TstLogBarDock::searchAndPounceReachesTheBar()
{
    MainWindow window;
    QSignalSpy spy(&window, &MainWindow::signalSetSP);
    window.setSearchAndPounce(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    // The restored spectrum is bound to its CAT bar, whose dial the log bar
    // shows from the start.
    QCOMPARE(window.currentQsoBand(), QStringLiteral("20m"));
    window.logBar()->slotSetFqToLogBar(7074000);
    QCOMPARE(window.currentQsoBand(), QStringLiteral("40m"));
}

// The callbook's answer for the typed call reaches the DX page through the
// hub: the empty fields fill, a name the operator typed meanwhile stays.
void TstLogBarDock::callbookFillsTheEmptyFields()
{
    kovatest::TestHttpsServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    ServiceNetwork::addTestCaCertificates({server.certificate()});
    ServiceAddresses::setAddress(ServiceAddresses::Service::QrzCom, server.url().toString());
    CDBQuorvel *pDb = CDBQuorvel::instance();
    QVERIFY(pDb->beginGroup(QStringLiteral("callBookSettingsDlg")));
    pDb->setValue(QStringLiteral("bUseCallbok"), QStringLiteral("1"));
    pDb->setValue(QStringLiteral("siteName"), QStringLiteral("qrz"));
    pDb->setValue(QStringLiteral("loginQRZ"), QStringLiteral("DL1TST"));
    pDb->setValue(QStringLiteral("pwdQRZ"), QStringLiteral("older-clear-text"));
    pDb->endGroup();
    server.addAnswer({200, {}, "<QRZDatabase><Session><Key>k1</Key></Session></QRZDatabase>", 0, false});
    // The search answer comes late enough for a name to be typed first.
    server.addAnswer({200,
                      {},
                      "<QRZDatabase><Callsign><call>DL1ABC</call><fname>Hans</fname><name>Meier</name>"
                      "<addr2>Berlin</addr2><country>Germany</country><grid>JO62QM</grid>"
                      "<qslmgr>DL9XYZ</qslmgr><email>hans@example.org</email></Callsign></QRZDatabase>",
                      400,
                      false});

    {
        MainWindow window;
        CLogbarDx *pPage = window.logBar()->dxPage();
        QTest::keyClicks(edit(pPage, "edit_Call"), QStringLiteral("DL1ABC"));
        QVERIFY(server.waitForRequests(2));
        QTest::keyClicks(edit(pPage, "edit_Name"), QStringLiteral("Otto"));
        QTRY_COMPARE(edit(pPage, "edit_Notes")->text(), QStringLiteral("e-mail:hans@example.org"));
        QCOMPARE(edit(pPage, "edit_Name")->text(), QStringLiteral("Otto"));
        QCOMPARE(edit(pPage, "edit_QTH")->text(), QStringLiteral("Berlin, Germany"));
        QCOMPARE(edit(pPage, "edit_Locator")->text(), QStringLiteral("JO62QM"));
        QCOMPARE(edit(pPage, "edit_Manager")->text(), QStringLiteral("DL9XYZ"));
        // One look-up, of the whole call.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(QUrlQuery(server.requests().at(1).url()).queryItemValue(QStringLiteral("callsign")),
                 QStringLiteral("DL1ABC"));
    }
    QSqlQuery(QSqlDatabase::database())
        .exec(QStringLiteral("DELETE FROM tbl_settings WHERE sectionName = 'callBookSettingsDlg'"));
    ServiceAddresses::setAddress(ServiceAddresses::Service::QrzCom, QString());
}

// A record another program hands over by UDP lands in the logbook file;
// switched off, the service hears nothing.
void TstLogBarDock::udpRecordIsStored()
{
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 iPort = probe.localPort();
    probe.close();
    const QByteArray record = "<STATION_CALLSIGN:6>DL1TST<CALL:6>DL1ABC<QSO_DATE:8>20261218<TIME_ON:6>101500"
                              "<FREQ:9>14.074000<MODE:3>FT8<EOR>";
    // socat sends the record as one datagram from 127.0.0.1.
    auto sendBySocat = [&record, iPort] {
        QProcess socat;
        socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("STDIN"),
                                              QStringLiteral("UDP4-SENDTO:127.0.0.1:%1").arg(iPort)});
        socat.write(record);
        socat.closeWriteChannel();
        return socat.waitForFinished(10000) && socat.exitCode() == 0;
    };
    MainWindow window;
    SGeneralSettings settings = window.generalSettings();
    settings.m_strHostUDPServer = QStringLiteral("127.0.0.1");
    settings.m_iPortUDPServer = iPort;
    settings.m_bEnableUDPService = false;
    window.setGeneralSettings(settings);
    QVERIFY(!window.udpService()->isBound());
    QVERIFY(sendBySocat());
    QTest::qWait(100);
    QCOMPARE(sqlite(QStringLiteral("SELECT count(*) FROM tbl_logQSO")), (QStringList {"0"}));

    settings.m_bEnableUDPService = true;
    window.setGeneralSettings(settings);
    QVERIFY(window.udpService()->isBound());
    QVERIFY(sendBySocat());
    QTRY_COMPARE(sqlite(QStringLiteral("SELECT stCall, stMode, frRx FROM tbl_logQSO")),
                 (QStringList {"DL1ABC|FT8|14074000"}));
}

QTEST_MAIN(TstLogBarDock)
#include "tst_logbardock.moc"

// The QSO list window's QSL transfers against a local HTTPS server (and a
// fake signing program for LoTW): uploads of the chosen QSOs with the marks
// they set, the eQSL inbox and card chains byte for byte, the LoTW report;
// the matching of downloaded confirmations against the log (a table of
// cases), the QSL panel and Add to log (the log checked with sqlite3); the
// context menus, view searches and double-click edits.

#include "../common/fakemainservices.h"
#include "../common/qsowrites.h"
#include "../common/typingprompt.h"
#include "app/hub/managerslotsignal.h"
#include "app/widgets/progressdlg.h"
#include "config/dlgquorvelconfig.h"
#include "config/settings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/freezetablewidget.h"
#include "logviews/qslconfirmations.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsdlg.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "qsoedit/ecardfile.h"
#include "qsoedit/manualqsodlg.h"
#include "qsolistwindow.h"
#include "services/clublogmanager.h"
#include "services/ecardviewer.h"
#include "services/lotwmanager.h"
#include "services/qslsettings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "services/sqslmanager.h"
#include "tests/common/testhttpsserver.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using kovatest::child;
using kovatest::TestHttpsServer;

namespace {

// The login stored for eQSL in storeSettings(), and the UserName and EQSL_USER value that the
// request checks expect.
const QString kLogin = QStringLiteral("DL1ABC");
// Holds a plus, an ampersand and an equals sign on purpose: each has a meaning of its own in a
// query string, so a request that did not percent-encode the password would differ from the
// expected target. cleanup() also searches the recorded boxes for this exact text.
const QString kPassword = QStringLiteral("eq+P&ss=1");

// Builds one ADIF record. Empty arguments leave their field out, so a test can make an incomplete
// record, and stExtra goes in as it stands just before the end mark, so the caller must write its
// tags and lengths itself.
QString adifRecord(const QString &stCall, const QString &stDate, const QString &stTime, const QString &stMode,
                   const QString &stFreqMHz, const QString &stExtra = QString())
{
    // The number in the tag is the length of the value: CALL with K1ABC gives <CALL:5>K1ABC. It
    // counts QString characters, which equals the byte count after toUtf8() only for ASCII values.
    // The value is filled in last, so a percent sign in it is not taken for a placeholder.
    const auto field = [](const char *szTag, const QString &stValue) {
        return stValue.isEmpty()
                   ? QString()
                   : QStringLiteral("<%1:%2>%3").arg(QLatin1String(szTag)).arg(stValue.size()).arg(stValue);
    };
    return field("CALL", stCall) + field("QSO_DATE", stDate) + field("TIME_ON", stTime) + field("MODE", stMode)
           + field("FREQ", stFreqMHz) + stExtra + QStringLiteral("<EOR>\n");
}

// Puts a header that ends in <EOH> before the records. The header end is what looksLikeAdif() goes
// by; a page without one is refused as a download.
QString adifFile(const QStringList &lRecords)
{
    return QStringLiteral("Kova4 test download\n<PROGRAMID:4>eQSL<EOH>\n") + lRecords.join(QString());
}

// Makes a plain red picture in memory. The size is the means of telling pictures apart: the tests
// read the width and height back from the viewer or dialog (8x6, 300x200, 120x75) to know which
// card was shown.
QByteArray pngBytes(int iWidth = 8, int iHeight = 6)
{
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs the slots in the order declared here, with init() and cleanup() around each data
// row. The tests share one open logbook, one settings file and one prompt object, so whatever a
// test changes there must be put back by init() or by the test itself. Stored card files are not
// cleared by init(): a test that stores one removes it at its end.
class TstQslTransfers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // matching (engine)
    void matchRules_data();
    void matchRules();
    void parseRunsOnAPoolThread();
    void windowParsesOffTheGuiThread();
    void criteriaCannotBeWidenedByACall();

    // uploads
    void uploadSelected_data();
    void uploadSelected();
    void uploadNoneSelectedAndNo();
    void uploadAllFilteredMarksThoseSent();
    void clubLogFlush_data();
    void clubLogFlush();

    // eQSL requests
    void inboxChain();
    void inboxErrorPage();
    void inboxFailuresAreTold_data();
    void inboxFailuresAreTold();
    void inboxRefusals_data();
    void inboxRefusals();
    void cardChain();
    void cardRefusals_data();
    void cardRefusals();
    void cardIntoOpenDialog();
    void cardFileNames_data();
    void cardFileNames();
    void singleUpload();
    void serviceOffAsksForSettings();
    void otherServiceSendsNothing();
    void loTwReport();
    void loTwReportTooLarge();
    void otherRequestFailuresAreTold_data();
    void otherRequestFailuresAreTold();

    // the QSL panel
    void unknownHidden();
    void addToLog();
    void addSelectedToLog();

    // menus and edits
    void oneQsoMenu();
    void groupMenuOverAnyRow();
    void noMenuBelowLastRow();
    void searchByCallKeepsBand();
    void bandNotListed();
    void doubleClickEdit();
    void qslListMenuAndCardCell();
    void qslListEditOfUnknownQso();
    void oneQsoMenuRunsEachEntryOnce_data();
    void oneQsoMenuRunsEachEntryOnce();
    void groupMenuRunsEachEntryOnce_data();
    void groupMenuRunsEachEntryOnce();
    void qslListMenuRunsEachEntryOnce_data();
    void qslListMenuRunsEachEntryOnce();

private:
    void resetLog();
    quint32 addLog(const QString &stCall, quint32 uiFqHz, const QString &stMode, const QDateTime &dt,
                   uint uQslFlags = 0);
    void storeSettings(bool bUse = true, const QString &stType = QStringLiteral("eqsl"));
    void writeSigningProgram(const QByteArray &stderrText);
    QString sqlite(const QString &stSql) const;
    static int rowOfRecId(SearchResultsDlg *pDlg, quint32 uiRecId);
    // A right click on the table's row, as the mouse gives it; the menu's
    // entry at iEntry is chosen (-1: none).
    void rightClickRow(SearchResultsDlg *pDlg, int iRow, int iEntry);
    std::unique_ptr<SearchResultsDlg> open() { return kovatest::openQsoList(); }
    void selectRows(SearchResultsDlg *pDlg, const QList<int> &lRows);
    // The confirmations of an eQSL inbox download served by the server.
    void downloadInbox(SearchResultsDlg *pDlg, const QString &stAdif);

    // Holds the settings file, the logbook, the signing script and the file that script copies.
    // The directory is deleted with the object, and being the first member it is destroyed after
    // the others.
    QTemporaryDir m_dir;
    FakeMainServices m_services;
    // Stands in for the user: it records boxes and menus for the tests to read, and it answers
    // them from what a test has set beforehand (m_bAnswer for questions, m_fnDialog for dialogs,
    // m_stMenuChoice for menus).
    TypingPrompt m_prompt;
    // A new server for each test, made in init() and dropped in cleanup(), so requests() counts
    // from zero and no queued answer is left over from the test before.
    std::unique_ptr<TestHttpsServer> m_pServer;
    QList<quint32> m_lIds; // the rows of the small log, in order
};

// Runs once before all tests. The logbook opened here stays open for the whole run; init() only
// empties and refills its QSO table.
void TstQslTransfers::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    // The check is needed for more than a clear message: sqlite() returns an empty string when the
    // program cannot run, and some tests expect an empty string as proof that nothing was marked.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(), "sqlite3 is not installed");
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("log.db3"))));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("ClubLogApiKey"),
                              QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
    m_services.m_stMyCall = QStringLiteral("DL1ABC");
    reloadBandLists();
}

// Brings the shared state back to a known start before each data row: no saved filters, a fresh
// server, an empty prompt, the default settings and the six rows of the small log.
void TstQslTransfers::init()
{
    // The window keeps its filters in the ini file: each test starts without.
    QFile::remove(m_dir.filePath(QStringLiteral("Kova4.ini")));
    m_prompt.m_iDialogs = 0;
    m_pServer = std::make_unique<TestHttpsServer>();
    QVERIFY2(m_pServer->start(), qPrintable(m_pServer->errorString()));
    // The server speaks HTTPS with a certificate of its own, which the network layer has to be
    // given before the client can complete a connection to it. It is given again for each test
    // because the server object is new.
    ServiceNetwork::addTestCaCertificates({m_pServer->certificate()});
    // All three services are pointed at the one local server, so a request that goes to the wrong
    // service still shows up in requests(). This has to follow start(), and has to be repeated for
    // each new server.
    for (auto eService :
         {ServiceAddresses::Service::EQsl, ServiceAddresses::Service::LoTW, ServiceAddresses::Service::ClubLog})
        ServiceAddresses::setAddress(eService, m_pServer->url().toString());
    m_prompt.m_lEntries.clear();
    m_prompt.m_lBoxes.clear();
    m_prompt.m_lMenus.clear();
    m_prompt.m_stMenuChoice.clear();
    m_prompt.m_fnDialog = nullptr;
    m_prompt.m_qAnswers.clear();
    // Questions are answered No unless a test asks for Yes, so an unexpected question does not
    // start an upload or a delete.
    m_prompt.m_bAnswer = false;
    storeSettings();
    resetLog();
}

// Runs after each data row. The server is dropped first, because a failing QVERIFY2 in the loop
// returns at once. The loop sees the entries still in m_lEntries, so a test that clears the list
// midway takes the earlier ones out of this check.
void TstQslTransfers::cleanup()
{
    m_pServer.reset();
    // The password never reaches a box.
    for (const TypingPrompt::Entry &e : qAsConst(m_prompt.m_lEntries))
        QVERIFY2(!e.stText.contains(kPassword), qPrintable(e.stText));
}

// The small log: rows 0..5 as the matching table names them.
void TstQslTransfers::resetLog()
{
    // A query made without a database uses Qt's default connection, so the tests write through the
    // connection of the logbook that initTestCase() opened.
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("DELETE FROM tbl_logQSO")));
    m_lIds.clear();
    // The start of row 0, 5 March 2024 09:07 UTC; the other rows are offsets from it. Row 1 is at
    // 12:07 the same day, row 2 on 6 March 09:07, rows 3 and 4 on 7 March at 09:07 and 09:12, and
    // row 5 on 8 March 09:07. The records in the matching table are placed around these times.
    const QDateTime t0(QDate(2024, 3, 5), QTime(9, 7), Qt::UTC);
    // The mix is counted on by many tests: four FT8 rows, two K1ABC rows both on 20 m, and two
    // N0CALL rows on 40 m only five minutes apart. The flags 0x60000 on W1AW are 0x20000 and
    // 0x40000 together, so that QSO is already confirmed by both services. A change here shifts
    // the expected counts in the menu and matching tests.
    m_lIds << addLog(QStringLiteral("K1ABC"), 14074000, QStringLiteral("FT8"), t0) // 0
           << addLog(QStringLiteral("K1ABC"), 14030000, QStringLiteral("CW"), t0.addSecs(3 * 3600)) // 1
           << addLog(QStringLiteral("W1AW"), 14074000, QStringLiteral("FT8"), t0.addDays(1), 0x60000) // 2
           << addLog(QStringLiteral("N0CALL"), 7074000, QStringLiteral("FT8"), t0.addDays(2)) // 3
           << addLog(QStringLiteral("N0CALL"), 7074000, QStringLiteral("FT8"), t0.addDays(2).addSecs(300)) // 4
           << addLog(QStringLiteral("G4DUP"), 14200000, QStringLiteral("SSB"), t0.addDays(3)); // 5
}

// Stores one QSO and returns its record id. Tests name rows through these ids in m_lIds and not by
// fixed numbers or list positions, since the ids come from the insert and the window has its own
// row order.
quint32 TstQslTransfers::addLog(const QString &stCall, quint32 uiFqHz, const QString &stMode, const QDateTime &dt,
                                uint uQslFlags)
{
    QsoData qso;
    qso.stCall = stCall;
    qso.stMyCall = QStringLiteral("DL1ABC");
    qso.setStartTime(dt);
    qso.setEndTime(dt.addSecs(60));
    qso.uiFqRx = qso.uiFqTx = uiFqHz;
    qso.stMode = stMode;
    qso.stRstSent = qso.stRstRcvd = QStringLiteral("599");
    qso.qslFlags = uQslFlags;
    // A confirmation bit goes with its received date: 0x20000 with the eQSL date and 0x40000 with
    // the LoTW date. Both are set to the day of the QSO here.
    if (uQslFlags & 0x20000)
        qso.dateEQslRcvd = dt.date();
    if (uQslFlags & 0x40000)
        qso.dateLoTWQslRcvd = dt.date();
    CLogDb log;
    // The insert works on a copy and leaves the new record id in it, which is why the id is read
    // from the copy and not from qso.
    QsoData stored = qso;
    // A refused insert only writes a warning to the test output; the function still returns, with
    // whatever id the copy then holds.
    if (!log.insertQsoIfNew(stored))
        qWarning() << "not stored" << stCall;
    return stored.uiRecId;
}

// Writes the settings of all three services to the logbook. Only the QSL service can be varied:
// bUse switches it on or off, and stType says whether it is eQSL or LoTW. ClubLog and the LoTW
// signing stay on in either case.
void TstQslTransfers::storeSettings(bool bUse, const QString &stType)
{
    SQslSettings settings;
    settings.bUseQslService = bUse;
    settings.stQslServiceType = stType;
    settings.stLoginEQsl = kLogin;
    settings.pwdEQsl.edit(kPassword);
    settings.bUseClubLogService = true;
    settings.stLoginClubLog = QStringLiteral("op@example.org");
    settings.pwdClubLog.edit(QStringLiteral("cl&ub pw"));
    settings.bUseLoTwService = true;
    settings.stLoginLoTW = QStringLiteral("dl1abc");
    settings.pwdLoTW.edit(QStringLiteral("lo+tw"));
    settings.stLocationLoTW = QStringLiteral("Home QTH");
    // The path is set for every test, but the program is there only once writeSigningProgram() has
    // been called, so a test that uploads to LoTW must call it first.
    settings.stProgramLoTW = m_dir.filePath(QStringLiteral("fake-tqsl"));
    QVERIFY(settings.save(*CDBQuorvel::instance()));
}

// Writes a shell script that takes the place of the LoTW signing program. It keeps a copy of the
// file it was given, so the test can look at what would have been sent, and prints the given text
// to standard error as its result.
void TstQslTransfers::writeSigningProgram(const QByteArray &stderrText)
{
    QFile file(m_dir.filePath(QStringLiteral("fake-tqsl")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray dir = m_dir.path().toUtf8();
    // The empty loop leaves the last argument in $last, which is the file to sign; options before
    // it do not matter. The text is the format string of printf inside single quotes, so a
    // backslash-n in it becomes a line break, while a single quote or a percent sign would break
    // the script. The exit status is that of printf, so a refusal is told by the text alone.
    file.write("#!/bin/sh\nfor last; do :; done\ncp \"$last\" '" + dir + "/tqsl-file.adi'\nprintf '" + stderrText
               + "' >&2\n");
    file.close();
    // Without the execute bit the script could not be started as a program.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Reads the logbook with the sqlite3 program, a process of its own, so it sees what was really
// committed and not what the window or its connection holds. Rows come back one per line with
// columns parted by a bar. No rows, and also a failed query, give an empty string.
QString TstQslTransfers::sqlite(const QString &stSql) const
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {m_dir.filePath(QStringLiteral("log.db3")), stSql});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Finds where the window lists a given QSO, going by the record id column, because the order of
// the list is not the order of m_lIds. Returns -1 if the QSO is not listed, for instance when a
// filter hides it.
int TstQslTransfers::rowOfRecId(SearchResultsDlg *pDlg, quint32 uiRecId)
{
    const QAbstractItemModel *pModel = child<FreezeTableWidget>(pDlg, "tableView")->model();
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (pModel->index(r, qsolist::ColRecId).data().toUInt() == uiRecId)
            return r;
    return -1;
}

// Opens the context menu through a real event on the viewport, so the path from the mouse to the
// menu is tested too. With an entry given, the menu is opened twice: once to learn the entry's
// text, once to choose it.
void TstQslTransfers::rightClickRow(SearchResultsDlg *pDlg, int iRow, int iEntry)
{
    auto *pTable = child<FreezeTableWidget>(pDlg, "tableView");
    QWidget *pViewport = pTable->viewport();
    // visualRect() is in viewport coordinates, and the event goes to the viewport, so the point
    // needs no conversion. Only the global position has to be mapped.
    const QPoint at = pTable->visualRect(pTable->model()->index(iRow, qsolist::ColName)).center();
    // The menu's texts name the row; the first opening, with no choice,
    // reads them.
    m_prompt.m_stMenuChoice.clear();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pViewport->mapToGlobal(at));
    QApplication::sendEvent(pViewport, &event);
    if (iEntry < 0 || m_prompt.m_lMenus.isEmpty())
        return;
    // iEntry counts separators too, as the recorded list holds a "-" for each. An index past the
    // end gives an empty text, which chooses nothing.
    m_prompt.m_stMenuChoice = m_prompt.m_lMenus.last().value(iEntry);
    // The record of the first opening is dropped, so the caller finds exactly one menu if the
    // entry was run once.
    m_prompt.m_lMenus.clear();
    QApplication::sendEvent(pViewport, &event);
    m_prompt.m_stMenuChoice.clear();
}

// Adds whole rows to the selection. What is selected already stays selected, so a test that needs
// an exact selection must start from none.
void TstQslTransfers::selectRows(SearchResultsDlg *pDlg, const QList<int> &lRows)
{
    auto *pTable = child<FreezeTableWidget>(pDlg, "tableView");
    for (int r : lRows)
        pTable->selectionModel()->select(pTable->model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Goes through the whole inbox download: the server first answers with a page that names the file,
// then with the file itself. The request count is compared with exactly 2, so this must be the
// first thing a test asks of its server.
void TstQslTransfers::downloadInbox(SearchResultsDlg *pDlg, const QString &stAdif)
{
    m_pServer->addAnswer({200, {}, "<HTML><A HREF=\"downloadedfiles/inbox1.adi\">.ADI file</A></HTML>"});
    m_pServer->addAnswer({200, {}, stAdif.toUtf8()});
    pDlg->onDownloadQSL();
    // The download runs in the event loop after onDownloadQSL() has returned, so both the requests
    // and the panel have to be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(m_pServer->requests().size(), 2, 10000);
    QTRY_VERIFY(child<QTableWidget>(pDlg, "allQslTableWidget")->isVisible());
}

// ---------------------------------------------------------------- matching

void TstQslTransfers::matchRules_data()
{
    // Each row gives one downloaded record, the service it came from (5 sets the eQSL bit, 7 the
    // LoTW bit), the expected log row and the expected reports. matchRules() allows a difference
    // of 10 minutes.
    QTest::addColumn<QString>("stRecord");
    QTest::addColumn<int>("iService");
    QTest::addColumn<int>("iLogRow"); // matched row of the small log, -1 unknown, -2 dropped
    QTest::addColumn<QString>("stRstSent");
    QTest::addColumn<QString>("stRstRcvd");

    const QString stRcvd = QStringLiteral("<EQSL_QSL_RCVD:1>Y<EQSL_QSLRDATE:8>20240401");
    // Row 0 began at 09:07:00, so 09:17:00 is 600 seconds away and still counts: the limit is
    // inclusive. The reports are the log's 599, not values from the record, which has none.
    QTest::newRow("10 min 0 s matches") << adifRecord("K1ABC", "20240305", "091700", "FT8", "14.074", stRcvd) << 5 << 0
                                        << "599"
                                        << "599";
    // One second more, 601 seconds, and the QSO is taken as unknown. Its reports are then the FT8
    // default of 00.
    QTest::newRow("10 min 1 s is unknown")
        << adifRecord("K1ABC", "20240305", "091701", "FT8", "14.074") << 5 << -1 << "00"
        << "00";
    // 08:58:00 is nine minutes before row 0, so the window reaches to both sides of the logged
    // time.
    QTest::newRow("before, within the window")
        << adifRecord("K1ABC", "20240305", "085800", "FT8", "14.074") << 5 << 0 << "599"
        << "599";
    // 12:00 is seven minutes from row 1 with the same call and frequency, so only the mode, SSB
    // against CW, keeps the two apart.
    QTest::newRow("another mode: no match")
        << adifRecord("K1ABC", "20240305", "120000", "SSB", "14.030") << 5 << -1 << "59"
        << "59";
    // This record fits row 2 exactly, but that row already carries the eQSL bit. Nothing new is
    // learned from it, so it is left out of the result and not listed as unknown.
    QTest::newRow("already confirmed: dropped")
        << adifRecord("W1AW", "20240306", "090700", "FT8", "14.074") << 5 << -2 << ""
        << "";
    QTest::newRow("LoTW bit already set: dropped")
        << adifRecord("W1AW", "20240306", "090700", "FT8", "14.074") << 7 << -2 << ""
        << "";
    // 09:10 lies between row 3 (three minutes earlier) and row 4 (two minutes later). Row 4 is
    // nearer in time, yet row 3 is expected: the first candidate is taken, not the closest.
    QTest::newRow("two candidates: the first")
        << adifRecord("N0CALL", "20240307", "091000", "FT8", "7.074") << 5 << 3 << "599"
        << "599";
    QTest::newRow("unknown FT8 without reports")
        << adifRecord("JA1XX", "20240305", "091700", "FT8", "14.074") << 5 << -1 << "00"
        << "00";
    // The short phone report 59 is given for the mode SSB only; USB is a different text and falls
    // to the general 599.
    QTest::newRow("USB is not SSB") << adifRecord("JA1XX", "20240305", "091700", "USB", "14.200") << 5 << -1 << "599"
                                    << "599";
    // When the record has only a sent report, that one is copied to the received side, so neither
    // is replaced by a default.
    QTest::newRow("sent report kept, received copied")
        << adifRecord("JA1XX", "20240305", "091700", "CW", "14.030", "<RST_SENT:3>579") << 7 << -1 << "579"
        << "579";
    // LoTW gives the time of the confirmation in its own field, 19 characters with date and time;
    // the date part must become the received date.
    QTest::newRow("LoTW confirmation of a logged QSO")
        << adifRecord("K1ABC", "20240305", "090700", "FT8", "14.074", "<APP_LoTW_RXQSL:19>2024-04-02 12:00:00") << 7
        << 0 << "599"
        << "599";
}

// Runs one record through parsing and then through verifying against the small log, and checks
// three outcomes: dropped, unknown (record id 0), or matched, where the result is the log's QSO
// with the confirmation added.
void TstQslTransfers::matchRules()
{
    QFETCH(QString, stRecord);
    QFETCH(int, iService);
    QFETCH(int, iLogRow);
    QFETCH(QString, stRstSent);
    QFETCH(QString, stRstRcvd);
    // The received date: the file's where it gives one, else today.
    QDate rcvd = QDateTime::currentDateTimeUtc().date();
    // The dates are looked for as plain text, so a new row in the table must not contain either of
    // these strings for another purpose.
    if (stRecord.contains(QLatin1String("20240401")))
        rcvd = QDate(2024, 4, 1);
    else if (stRecord.contains(QLatin1String("2024-04-02")))
        rcvd = QDate(2024, 4, 2);
    const qslconfirm::SParseResult parsed = qslconfirm::parseQslAdif(adifFile({stRecord}));
    QCOMPARE(parsed.lstQsos.size(), 1);
    QCOMPARE(parsed.nRejected, 0);
    // The last argument is the allowed difference in minutes, as the rows at 10 min 0 s and 10 min
    // 1 s show.
    const QList<QsoData> lKept = qslconfirm::verifyQsls(parsed.lstQsos, iService, 10);
    if (iLogRow == -2) {
        QCOMPARE(lKept.size(), 0);
        return;
    }
    QCOMPARE(lKept.size(), 1);
    const QsoData &r = lKept.at(0);
    const uint uBit = iService == 5 ? 0x20000u : 0x40000u;
    QVERIFY(r.qslFlags & uBit);
    QCOMPARE(iService == 5 ? r.dateEQslRcvd : r.dateLoTWQslRcvd, rcvd);
    // Bit 0x10000 must stay clear in all cases: an electronic confirmation sets the bit of its own
    // service and not this one.
    QCOMPARE(r.qslFlags & 0x10000u, 0u);
    // A record id of 0 is how the rest of the window tells an unknown QSO from a logged one; Add
    // to log goes by the same distinction.
    QCOMPARE(r.uiRecId, iLogRow < 0 ? 0u : m_lIds.at(iLogRow));
    QCOMPARE(r.stRstSent, stRstSent);
    QCOMPARE(r.stRstRcvd, stRstRcvd);
    if (iLogRow >= 0) {
        // The log's QSO with the confirmation merged in.
        CLogDb log;
        const QsoData logged = log.selectQsoByRecId(r.uiRecId);
        QCOMPARE(r.stCall, logged.stCall);
        QCOMPARE(r.startTime(), logged.startTime());
        // Exactly one bit is added to the flags. Comparing with the log's own value also catches a
        // merge that loses marks already set.
        QCOMPARE(r.qslFlags, logged.qslFlags | uBit);
    } else {
        QCOMPARE(r.qslFlags & 0x1u, 0u);
    }
}

// Runs the parser in the global thread pool with a reporter attached, and checks the count of
// taken and refused records and that the reports arrive in this thread with a final one for the
// whole text.
void TstQslTransfers::parseRunsOnAPoolThread()
{
    QStringList lRecords;
    // 400 complete records, K0AA to K399AA. The two added after the loop each lack one required
    // field, so 400 taken and 2 refused is the expected split.
    for (int i = 0; i < 400; ++i)
        lRecords << adifRecord(QStringLiteral("K%1AA").arg(i), "20240305", "091700", "FT8", "14.074");
    lRecords << QStringLiteral("<QSO_DATE:8>20240305<TIME_ON:4>0917<EOR>\n"); // no CALL
    lRecords << QStringLiteral("<CALL:5>K9ZZZ<TIME_ON:4>0917<EOR>\n"); // no QSO_DATE
    const QString stText = adifFile(lRecords);
    CLogScanReporter reporter;
    QStringList lTexts;
    QList<int> lValues;
    // The test object is the context of both connections, so the lambdas run in its thread and can
    // fill the lists without a lock. What the worker reports is delivered when this thread next
    // runs its event loop.
    connect(&reporter, &CLogScanReporter::progressTextChanged, this, [&](const QString &st) { lTexts << st; });
    connect(&reporter, &CLogScanReporter::progressValueChanged, this, [&](int i) { lValues << i; });
    QThread *pWorker = nullptr;
    CLogScanReporter *pReporter = &reporter;
    // The lambda uses locals by reference, so the function must not leave before the future has
    // finished. The wait right below sees to that.
    QFuture<qslconfirm::SParseResult> future = QtConcurrent::run(QThreadPool::globalInstance(), [&, pReporter] {
        pWorker = QThread::currentThread();
        return qslconfirm::parseQslAdif(stText, pReporter);
    });
    future.waitForFinished();
    QVERIFY(pWorker != QThread::currentThread());
    QCOMPARE(future.result().lstQsos.size(), 400);
    QCOMPARE(future.result().nRejected, 2);
    // waitForFinished() runs no events, so the reports are still queued at this point. QTRY_VERIFY
    // runs the event loop and lets them in.
    QTRY_VERIFY(!lTexts.isEmpty());
    // One arg() call fills both places marked %1, so this is the report in which the position
    // equals the total: the end of the text.
    QCOMPARE(lTexts.last(), QStringLiteral("Processing %1 from %1 ... ").arg(stText.size()));
    QCOMPARE(lValues.last(), stText.size());
}

// The window's own parse: while it runs, the GUI thread keeps its event
// loop (a timer sees the progress window midway), and the reports reach
// that window. All records but one lack QSO_DATE and are refused, so that
// the parse is nearly all the test costs.
void TstQslTransfers::windowParsesOffTheGuiThread()
{
    QStringList lRecords;
    // The number is padded to three digits, so each call has the six characters its tag announces.
    // The calls repeat after 1000 records, which does not matter since the records are refused for
    // the missing date.
    for (int i = 0; i < 40000; ++i)
        lRecords
            << QStringLiteral("<CALL:6>K%1AA<TIME_ON:4>0917<MODE:3>FT8<EOR>\n").arg(i % 1000, 3, 10, QLatin1Char('0'));
    lRecords << adifRecord("JA1XX", "20240305", "091700", "FT8", "14.074");
    const QString stText = adifFile(lRecords);
    auto pDlg = open();
    QStringList lSeen;
    // A timer can only fire if the GUI thread gets back to its event loop. If the parse ran in
    // that thread without a break, the list of seen texts would stay empty.
    QTimer tick;
    // Looks at the visible progress windows and keeps each different text once, in the order seen,
    // so the first one kept is the earliest report that reached the screen.
    connect(&tick, &QTimer::timeout, this, [&] {
        for (CProgressDlg *p : pDlg->findChildren<CProgressDlg *>()) {
            const QString st = p->isVisible() ? child<QLabel>(p, "lblStatusInfo")->text() : QString();
            if (st.startsWith(QLatin1String("Processing")) && !lSeen.contains(st))
                lSeen << st;
        }
    });
    tick.start(1);
    // The call comes back when the parse is over and the result is listed, which is why the
    // results can be checked straight after it with no further waiting.
    pDlg->processQslAdif(stText, 5);
    tick.stop();
    QVERIFY2(!lSeen.isEmpty(), "the GUI thread saw no report of the parse");
    const QString stMidway = lSeen.first();
    // The first text seen must not be the final one, otherwise the reports could all have arrived
    // after the work was done.
    QVERIFY2(stMidway != QStringLiteral("Processing %1 from %1 ... ").arg(stText.size()), qPrintable(stMidway));
    QVERIFY(stMidway.endsWith(QStringLiteral(" from %1 ... ").arg(stText.size())));
    QCOMPARE(pDlg->qslData().size(), 1);
    // The 40000 refused records are told in one box with their count, not one box each.
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(m_prompt.m_lEntries.last().stText,
             QStringLiteral("eQSL: 40000 record(s) without CALL or QSO_DATE were refused."));
}

// Searches with a call that contains the text of a second search condition after a semicolon. The
// whole text must count as the call, so that nothing in the log fits.
void TstQslTransfers::criteriaCannotBeWidenedByACall()
{
    QsoData r;
    r.stCall = QStringLiteral("K1ABC;custom=1=1");
    r.setStartTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7), Qt::UTC));
    r.uiFqRx = r.uiFqTx = 14074000;
    r.stMode = QStringLiteral("FT8");
    // The record is made by hand and not by the parser, so it has to be marked complete here.
    r.stateFlags = QsoData::StateComplete;
    // 600000 minutes is about 416 days, and date, frequency and mode are those of row 0. Only the
    // call is left to keep the record from matching, so record id 0 shows that it was compared as
    // one text.
    const QList<QsoData> lKept = qslconfirm::verifyQsls({r}, 5, 600000);
    QCOMPARE(lKept.size(), 1);
    QCOMPARE(lKept.at(0).uiRecId, 0u);
    // A page is told from a file by the end-of-header mark, in upper or lower case. An error page
    // has none.
    QVERIFY(!qslconfirm::looksLikeAdif(QStringLiteral("<HTML>Error: no such user</HTML>")));
    QVERIFY(qslconfirm::looksLikeAdif(QStringLiteral("header <eoh>")));
}

// ---------------------------------------------------------------- uploads

void TstQslTransfers::uploadSelected_data()
{
    QTest::addColumn<QString>("stService");
    QTest::addColumn<bool>("bAccepted");
    QTest::newRow("eQSL taken") << "eqsl" << true;
    QTest::newRow("eQSL refused") << "eqsl" << false;
    QTest::newRow("LoTW taken") << "lotw" << true;
    QTest::newRow("LoTW refused") << "lotw" << false;
}

// Uploads three of the six QSOs to one service and checks both ends: what was sent, and which rows
// of the log were marked. A refused upload must send the same QSOs and mark nothing.
void TstQslTransfers::uploadSelected()
{
    QFETCH(QString, stService);
    QFETCH(bool, bAccepted);
    const bool bEQsl = stService == QLatin1String("eqsl");
    // eQSL is answered by the local server, LoTW by the signing script, so each branch prepares
    // its own reply. Both have to be in place before the upload starts.
    if (bEQsl)
        m_pServer->addAnswer({200,
                              {},
                              bAccepted ? "<HTML>Result: 3 out of 3 records added<BR></HTML>"
                                        : "<HTML>Error: No match on eQSL_User/eQSL_Pswd<BR></HTML>"});
    else
        writeSigningProgram(bAccepted ? "Final Status: Success(0)\\n" : "Final Status: No QSOs were uploaded(9)\\n");
    QSqlQuery q;
    // The mask 6 is the two sent bits together, 2 for eQSL and 4 for LoTW. With both cleared, a
    // mark found later can only come from this upload.
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET qslFlags = qslFlags & ~6, eQslSent = NULL")));
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    // The ids are read from the rows as the window shows them, because rows 0, 2 and 4 of the list
    // need not be entries 0, 2 and 4 of m_lIds.
    QSet<QString> ids;
    QSet<QString> calls;
    for (int r : {0, 2, 4}) {
        ids.insert(pTable->model()->index(r, qsolist::ColRecId).data().toString());
        calls.insert(pTable->model()->index(r, qsolist::ColCall).data().toString());
    }
    selectRows(pDlg.get(), {0, 2, 4});
    if (bEQsl)
        pDlg->slotSendEQSL();
    else
        pDlg->slotSendLoTW();
    QByteArray sent;
    if (bEQsl) {
        // The upload has ended when the slot returns, so the request is there without waiting.
        QCOMPARE(m_pServer->requests().size(), 1);
        sent = m_pServer->requests().at(0).body;
    } else {
        QFile file(m_dir.filePath(QStringLiteral("tqsl-file.adi")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        sent = file.readAll();
        file.close();
        // The copy is removed so that the next data row cannot pass on the file of this one.
        file.remove();
    }
    QCOMPARE(sent.count("<EOR>"), 3);
    // Each call of the three once; the rows' calls may repeat in the log.
    QSet<QString> sentCalls;
    // The eQSL body is a form with several parts. Cutting up to the first "<" removes the head of
    // the form, and keeping only what stands before the next "Content-" removes the parts after
    // the file. The LoTW file is plain ADIF and passes through unchanged.
    for (const QsoData &qso :
         qslconfirm::parseQslAdif(
             QString::fromUtf8(sent.mid(sent.indexOf("<"))).section(QStringLiteral("Content-"), 0, 0))
             .lstQsos)
        sentCalls.insert(qso.stCall);
    QCOMPARE(sentCalls, calls);

    const int iBit = bEQsl ? 2 : 4;
    const QString stDateColumn = bEQsl ? QStringLiteral("eQslSent") : QStringLiteral("lotwQslSent");
    const QString stMarked =
        sqlite(QStringLiteral("SELECT recId, date(%1) FROM tbl_logQSO WHERE qslFlags & %2 ORDER BY recId")
                   .arg(stDateColumn)
                   .arg(iBit));
    // After a refusal no row may carry the bit, although the QSOs were sent; the marks follow the
    // service's answer.
    if (!bAccepted) {
        QCOMPARE(stMarked, QString());
        return;
    }
    const QStringList lines = stMarked.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    for (const QString &stLine : lines) {
        // Checks that the marked rows are the chosen ones and not just three rows. The date is the
        // local day, not the UTC day.
        QVERIFY2(ids.contains(stLine.section(QLatin1Char('|'), 0, 0)), qPrintable(stLine));
        QCOMPARE(stLine.section(QLatin1Char('|'), 1), QDate::currentDate().toString(Qt::ISODate));
    }
}

// With nothing selected, each of the three uploads asks first whether to take the whole filtered
// list. The answer No must end it there.
void TstQslTransfers::uploadNoneSelectedAndNo()
{
    auto pDlg = open();
    m_prompt.m_bAnswer = false;
    pDlg->slotSendEQSL();
    pDlg->slotSendLoTW();
    pDlg->slotSendClubLog();
    QCOMPARE(m_prompt.count(QStringLiteral("question")), 3);
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("Log"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stText, QStringLiteral("No records selected! Upload all filterd records?"));
    QCOMPARE(m_pServer->requests().size(), 0);
    // No manager object may be left under the window either, which shows that the uploads were
    // never begun and not merely that they sent nothing.
    QVERIFY(pDlg->findChildren<CSQSLManager *>().isEmpty());
    QVERIFY(pDlg->findChildren<CLoTwManager *>().isEmpty());
    QVERIFY(pDlg->findChildren<CClubLogManager *>().isEmpty());
}

// With no selection and the answer Yes, the upload takes the rows the filter shows. Two N0CALL
// rows pass the filter, and only these two may be sent and marked.
void TstQslTransfers::uploadAllFilteredMarksThoseSent()
{
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET qslFlags = 0, eQslSent = NULL")));
    // The answer speaks of 3 records while 2 are sent, so the marks found at the end follow from
    // the QSOs in the request and not from the number in the answer.
    m_pServer->addAnswer({200, {}, "<HTML>Result: 3 out of 3 records added<BR></HTML>"});
    auto pDlg = open();
    child<QCheckBox>(pDlg.get(), "chkText")->setChecked(true);
    child<QLineEdit>(pDlg.get(), "editText")->setText(QStringLiteral("N0CALL"));
    pDlg->slotSearch();
    // A selected row would be uploaded without the question about all filtered records, so the
    // selection has to be empty here.
    child<FreezeTableWidget>(pDlg.get(), "tableView")->clearSelection();
    m_prompt.m_bAnswer = true;
    pDlg->slotSendEQSL();
    QCOMPARE(m_prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(m_pServer->requests().size(), 1);
    QCOMPARE(m_pServer->requests().at(0).body.count("<EOR>"), 2);
    QCOMPARE(m_pServer->requests().at(0).body.count("N0CALL"), 2);
    QCOMPARE(sqlite(QStringLiteral("SELECT stCall FROM tbl_logQSO WHERE qslFlags & 2 ORDER BY recId")),
             QStringLiteral("N0CALL\nN0CALL"));
}

void TstQslTransfers::clubLogFlush_data()
{
    QTest::addColumn<bool>("bFlush");
    QTest::newRow("flush ticked") << true;
    QTest::newRow("flush not ticked") << false;
}

// The ClubLog question carries a check box for emptying the log there first. The test answers it
// both ways and reads the choice back from the form that was sent.
void TstQslTransfers::clubLogFlush()
{
    QFETCH(bool, bFlush);
    m_pServer->addAnswer({200, {{"Content-Type", "text/plain"}}, "OK: 2 QSOs queued"});
    auto pDlg = open();
    selectRows(pDlg.get(), {1, 3});
    QString stText;
    // Called while the message box is open. The texts are stored and compared afterwards in the
    // test itself, because a failing check inside the lambda returns only from the lambda.
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pBox = qobject_cast<QMessageBox *>(pDialog);
        QVERIFY(pBox);
        stText = pBox->windowTitle() + QLatin1Char('|') + pBox->text() + QLatin1Char('|') + pBox->checkBox()->text();
        // The box must open unticked: emptying the remote log has to be the user's own choice each
        // time.
        QVERIFY(!pBox->checkBox()->isChecked());
        pBox->checkBox()->setChecked(bFlush);
        pBox->button(QMessageBox::Yes)->click();
    };
    pDlg->slotSendClubLog();
    QCOMPARE(stText, QStringLiteral("ClubLog|Upload selected records to ClubLog?|Flush log before the new upload is "
                                    "processed"));
    QCOMPARE(m_pServer->requests().size(), 1);
    const QByteArray body = m_pServer->requests().at(0).body;
    QCOMPARE(body.count("<EOR>"), 2);
    const int iClear = body.indexOf("name=\"clear\";");
    QVERIFY(iClear > 0);
    // In a form body the value of a field begins after the blank line that ends its head. The four
    // characters skipped are that line break pair, and the one that follows is 1 or 0.
    QCOMPARE(body.mid(body.indexOf("\r\n\r\n", iClear) + 4, 1), QByteArray(bFlush ? "1" : "0"));
    // No marks from ClubLog.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE date(eQslSent) = date('now')")),
             QStringLiteral("0"));

    // No answer: nothing sent.
    m_prompt.m_fnDialog = [](QDialog *pDialog) {
        qobject_cast<QMessageBox *>(pDialog)->button(QMessageBox::No)->click();
    };
    pDlg->slotSendClubLog();
    // Still the one request from before, so the answer No sent nothing.
    QCOMPARE(m_pServer->requests().size(), 1);
}

// ---------------------------------------------------------------- eQSL requests

void TstQslTransfers::inboxChain()
{
    // Follows an inbox download from the first request to the list in the panel, with one record
    // the log knows and one it does not.
    auto pDlg = open();
    // The first record is timed 09:08, one minute after the logged QSO. The list must then show
    // 09:07, the time from the log, which proves that the matched QSO is listed and not the
    // downloaded one.
    const QString stAdif = adifFile({adifRecord("K1ABC", "20240305", "090800", "FT8", "14.074"),
                                     adifRecord("JA1XX", "20240305", "091700", "FT8", "14.074")});
    downloadInbox(pDlg.get(), stAdif);
    const QByteArray expected =
        "/qslcard/DownloadInBox.cfm/?UserName=DL1ABC&Password=" + QUrl::toPercentEncoding(kPassword);
    QCOMPARE(m_pServer->requests().at(0).target, expected);
    // The link in the page has no leading slash and is joined to /qslcard/. Ordinary resolving
    // against the address of the page, which ends in a slash after DownloadInBox.cfm, would give a
    // longer path.
    QCOMPARE(m_pServer->requests().at(1).target, QByteArray("/qslcard/downloadedfiles/inbox1.adi"));
    // The request number stays at 5 after a successful download, while failures and finished card
    // requests put it back to 0.
    QCOMPARE(pDlg->qslRequest(), 5);
    auto *pList = child<QTableWidget>(pDlg.get(), "allQslTableWidget");
    QCOMPARE(pList->rowCount(), 2);
    QCOMPARE(pList->item(0, 3)->text(), QStringLiteral("K1ABC"));
    // Matched: the log's QSO is listed.
    QCOMPARE(pList->item(0, 0)->text(), QStringLiteral("05.03.2024 09:07"));
    // The log holds 14074000 Hz; the list shows kHz with three decimals.
    QCOMPARE(pList->item(0, 1)->text(), QStringLiteral("14074.000"));
    QCOMPARE(pList->item(1, 3)->text(), QStringLiteral("JA1XX"));
    QCOMPARE(child<QLabel>(pDlg.get(), "lblCaptionQsl")->text(), QStringLiteral("2 QSOs in list from 2"));
    QVERIFY(!child<QCheckBox>(pDlg.get(), "checkBoxSelectAll")->isVisible());
    QCOMPARE(pDlg->qslData().at(0).uiRecId, m_lIds.at(0));
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 0);

    child<QPushButton>(pDlg.get(), "pushButtonCloseQsl")->click();
    QVERIFY(!pList->isVisible());
    QVERIFY(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll")->isVisible());
    // Closing the panel only hides it. The downloaded QSOs are kept.
    QCOMPARE(pDlg->qslData().size(), 2);
}

// When the page names no file, the box gives the service's own words: the text from "Error" up to
// the next tag, without the markup around it.
void TstQslTransfers::inboxErrorPage()
{
    auto pDlg = open();
    m_pServer->addAnswer({200, {}, "<HTML><BODY>\r\n<H3>Error: No such Username/Password found<BR></H3></BODY>"});
    pDlg->onDownloadQSL();
    QTRY_COMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(m_prompt.m_lEntries.last().stTitle, QStringLiteral("Download QSL"));
    QCOMPARE(m_prompt.m_lEntries.last().stText, QStringLiteral("Error: No such Username/Password found"));
    // Back to 0, so that the window can start the next request, as the second half of this test
    // does.
    QCOMPARE(pDlg->qslRequest(), 0);
    QCOMPARE(m_pServer->requests().size(), 1);

    // Without "Error": the whole page, line breaks as <br>.
    m_pServer->addAnswer({200, {}, "line one\r\nline two"});
    pDlg->onDownloadQSL();
    QTRY_COMPARE(m_prompt.count(QStringLiteral("warning")), 2);
    QCOMPARE(m_prompt.m_lEntries.last().stText, QStringLiteral("line one<br>line two"));
}

// The inbox page itself fails: the box says why, never stays empty.
void TstQslTransfers::inboxFailuresAreTold_data()
{
    QTest::addColumn<int>("iStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("bSilent");
    QTest::addColumn<QString>("stTold");
    // bSilent makes the server take the request and never reply, so this case ends through the
    // timeout of one second that the test sets.
    QTest::newRow("no answer") << 200 << QByteArray() << true << QStringLiteral("no answer within 1 s (127.0.0.1)");
    QTest::newRow("error page with text")
        << 500 << QByteArray("<html><body>Service down for backup</body></html>") << false
        << QStringLiteral("server answered 500 (127.0.0.1) Service down for backup");
    QTest::newRow("error page without text")
        << 502 << QByteArray() << false << QStringLiteral("server answered 502 (127.0.0.1)");
    QTest::newRow("an empty page") << 200 << QByteArray() << false
                                   << QStringLiteral("the answer names no inbox file and gives no reason");
}

void TstQslTransfers::inboxFailuresAreTold()
{
    QFETCH(int, iStatus);
    QFETCH(QByteArray, body);
    QFETCH(bool, bSilent);
    QFETCH(QString, stTold);
    // The timeout applies to the whole network layer and not to one window. It is shortened so
    // that the silent case ends within the 8 seconds waited for below, and is set back to 0 before
    // the results are compared.
    ServiceNetwork::setTestTransferTimeout(1000);
    auto pDlg = open();
    TestHttpsServer::Answer answer {iStatus, {}, body};
    answer.bSilent = bSilent;
    m_pServer->addAnswer(answer);
    pDlg->onDownloadQSL();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompt.count(QStringLiteral("warning")), 1, 8000);
    ServiceNetwork::setTestTransferTimeout(0);
    const QString stShown = m_prompt.m_lEntries.last().stText;
    QCOMPARE(m_prompt.m_lEntries.last().stTitle, QStringLiteral("Download QSL"));
    // The box has to name the service and the reason. The rest of the wording is left open by this
    // check.
    QVERIFY2(stShown.startsWith(QStringLiteral("eQSL: ")) && stShown.contains(stTold), qPrintable(stShown));
    QCOMPARE(pDlg->qslRequest(), 0);
    QCOMPARE(m_pServer->requests().size(), 1);
}

void TstQslTransfers::inboxRefusals_data()
{
    QTest::addColumn<int>("iStatus");
    QTest::addColumn<QByteArray>("file");
    // -1 leaves the announced length to the server; any other value is sent in place of the real
    // one.
    QTest::addColumn<qint64>("iDeclared");
    QTest::newRow("HTML, not ADIF") << 200 << QByteArray("<HTML>Error: file expired</HTML>") << qint64(-1);
    // The body would pass as ADIF, so it is the status that must refuse it.
    QTest::newRow("404") << 404 << QByteArray("<EOH>") << qint64(-1);
    // Two records, one without a call and one without a date. Here none is left to list, and the
    // user is still told with one box.
    QTest::newRow("records without CALL or QSO_DATE")
        << 200 << QByteArray("<EOH><QSO_DATE:8>20240305<EOR><CALL:4>K1AA<EOR>") << qint64(-1);
    // Refused as it arrives: the announced size is past the 50 MB.
    QTest::newRow("a file announced larger than 50 MB") << 200 << QByteArray("<EOH>") << qint64(60) * 1024 * 1024;
}

// The inbox page is fine but the file behind it is not. Each case must end with one warning, an
// empty list and a log that is unchanged.
void TstQslTransfers::inboxRefusals()
{
    QFETCH(int, iStatus);
    QFETCH(QByteArray, file);
    QFETCH(qint64, iDeclared);
    // All columns of all rows are compared before and after, so a change to any field of any QSO
    // would show.
    const QString stBefore = sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId"));
    auto pDlg = open();
    m_pServer->addAnswer({200, {}, "<A HREF=\"downloadedfiles/x.adi\">"});
    TestHttpsServer::Answer answer {iStatus, {}, file};
    answer.iDeclaredLength = iDeclared;
    m_pServer->addAnswer(answer);
    pDlg->onDownloadQSL();
    QTRY_COMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QVERIFY2(m_prompt.m_lEntries.last().stText.startsWith(QStringLiteral("eQSL: ")),
             qPrintable(m_prompt.m_lEntries.last().stText));
    // Not a connection that broke off: the size stopped it.
    if (iDeclared > 0)
        QVERIFY2(m_prompt.m_lEntries.last().stText.contains(QStringLiteral("larger than")),
                 qPrintable(m_prompt.m_lEntries.last().stText));
    QCOMPARE(pDlg->qslData().size(), 0);
    QCOMPARE(sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId")), stBefore);
}

// Follows a card from the request to the stored file: the page is asked for, the picture link in
// it fetched, the picture written, its name stored with the QSO, and the card shown.
void TstQslTransfers::cardChain()
{
    const QByteArray png = pngBytes();
    m_pServer->addAnswer({200, {}, "<HTML><IMG SRC=\"/CFFileServlet/_cf_image/k1abc_card.png\"></HTML>"});
    m_pServer->addAnswer({200, {{"Content-Type", "image/png"}}, png});
    auto pDlg = open();
    CLogDb log;
    QsoData qso = log.selectQsoByRecId(m_lIds.at(0));
    QSignalSpy spyStore(pDlg.get(), &SearchResultsDlg::signalStoreQSLCard);
    pDlg->slotShowQSLCard(qso);
    QTRY_COMPARE(spyStore.size(), 1);
    QCOMPARE(m_pServer->requests().size(), 2);
    // The target must match to the byte. Month, day, hour and minute go without leading zeros, the
    // band is given as 20m for 14.074 MHz, and the password is percent-encoded.
    QCOMPARE(m_pServer->requests().at(0).target,
             QByteArray("/qslcard/GeteQSL.cfm/?UserName=DL1ABC&Password=") + QUrl::toPercentEncoding(kPassword)
                 + "&CallsignFrom=K1ABC&QSOYear=2024&QSOMonth=3&QSODay=5&QSOHour=9&QSOMinute=7&QSOBand=20m"
                   "&QSOMode=FT8");
    // This link begins with a slash and is taken from the root of the server, unlike the inbox
    // link, which goes under /qslcard/.
    QCOMPARE(m_pServer->requests().at(1).target, QByteArray("/CFFileServlet/_cf_image/k1abc_card.png"));
    QFile file(ecardsDir() + QStringLiteral("/k1abc_card.png"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // A stored card is not a bare PNG file: four bytes with the length, highest byte first, stand
    // before the picture. A picture of 100 bytes would begin with 00 00 00 64. This is how
    // QDataStream writes a QByteArray.
    QByteArray expected(4, '\0');
    qToBigEndian<quint32>(quint32(png.size()), expected.data());
    QCOMPARE(stored, expected + png);
    QCOMPARE(sqlite(QStringLiteral("SELECT stCardFileName FROM tbl_logQSO WHERE recId = %1").arg(m_lIds.at(0))),
             QStringLiteral("k1abc_card.png"));
    QCOMPARE(pDlg->qslRequest(), 0);
    // The stored card is shown in the viewer.
    QCOMPARE(m_prompt.m_iDialogs, 1);

    // Named now: showing it again asks for nothing and shows it.
    qso.stCardFileName = QStringLiteral("k1abc_card.png");
    pDlg->slotShowQSLCard(qso);
    // Gives a request that should not be made the time to arrive; the count is compared only after
    // that.
    QTest::qWait(50);
    QCOMPARE(m_pServer->requests().size(), 2);
    QCOMPARE(m_prompt.m_iDialogs, 2);
    // The cards directory outlives the test, and cardRefusals(), which runs next, expects it to be
    // empty.
    file.remove();
}

void TstQslTransfers::cardRefusals_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("iStatus");
    QTest::addColumn<QByteArray>("picture");
    // Tells where the refusal comes: 1 means the page already ended it, 2 means the picture was
    // fetched and then turned down.
    QTest::addColumn<int>("nRequests");
    // Here the name stands at the very start of the page, at position 0, and is not taken as a
    // link.
    QTest::newRow("CFFileServlet at 0") << QByteArray("CFFileServlet/a.png") << 200 << pngBytes() << 1;
    QTest::newRow("no picture link") << QByteArray("<HTML>Error: no card</HTML>") << 200 << pngBytes() << 1;
    QTest::newRow("404") << QByteArray("<IMG SRC=\"/CFFileServlet/a.png\">") << 404 << pngBytes() << 2;
    QTest::newRow("HTML body") << QByteArray("<IMG SRC=\"/CFFileServlet/a.png\">") << 200
                               << QByteArray("<HTML>gone</HTML>") << 2;
    // A link with ".." in its path is refused before anything is fetched, hence one request only.
    QTest::newRow("climbing link") << QByteArray("<IMG SRC=\"/CFFileServlet/../x.png\">") << 200 << pngBytes() << 1;
}

// Each case must leave no trace: no signal, no file in the cards directory and no card name in the
// log.
void TstQslTransfers::cardRefusals()
{
    QFETCH(QByteArray, page);
    QFETCH(int, iStatus);
    QFETCH(QByteArray, picture);
    QFETCH(int, nRequests);
    m_pServer->addAnswer({200, {}, page});
    // The picture is queued in all cases, also where it must not be fetched, so a wrong second
    // request would succeed and be noticed.
    m_pServer->addAnswer({iStatus, {}, picture});
    auto pDlg = open();
    CLogDb log;
    QSignalSpy spyStore(pDlg.get(), &SearchResultsDlg::signalStoreQSLCard);
    pDlg->slotShowQSLCard(log.selectQsoByRecId(m_lIds.at(0)));
    QTRY_COMPARE(pDlg->qslRequest(), 0);
    QTRY_COMPARE(m_pServer->requests().size(), nRequests);
    // The count can be right at first and still grow, so it is compared again after a pause.
    QTest::qWait(50);
    QCOMPARE(m_pServer->requests().size(), nRequests);
    QCOMPARE(spyStore.size(), 0);
    QCOMPARE(QDir(ecardsDir()).entryList(QDir::Files), QStringList());
    QCOMPARE(QFileInfo::exists(m_dir.filePath(QStringLiteral("x.png"))), false);
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stCardFileName <> ''")), QStringLiteral("0"));
}

// The QSO dialog of a double-click edit asks for its card: fetched, stored,
// and shown by the dialog that is still open.
void TstQslTransfers::cardIntoOpenDialog()
{
    // Marks row 0 as confirmed by eQSL, with its date; 131072 is 0x20000, the same bit the
    // matching tests use.
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET qslFlags = 131072, eQslRecv = '2024-03-20' WHERE recId = %1")
                       .arg(m_lIds.at(0))));
    // The size differs from the default 8x6, so the size read from the dialog can only come from
    // this picture.
    const QByteArray png = pngBytes(300, 200);
    m_pServer->addAnswer({200, {}, "<IMG SRC=\"/CFFileServlet/_cf_image/k1abc_big.jpg.png\">"});
    m_pServer->addAnswer({200, {}, png});
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    int iRow = -1;
    for (int r = 0; r < pTable->model()->rowCount(); ++r)
        if (pTable->model()->index(r, qsolist::ColRecId).data().toUInt() == m_lIds.at(0))
            iRow = r;
    QVERIFY(iRow >= 0);
    QSignalSpy spyStore(pDlg.get(), &SearchResultsDlg::signalStoreQSLCard);
    QSize shown;
    // Runs while the QSO dialog is open. The card arrives through the event loop, which
    // QTRY_COMPARE keeps running, and the preview is read before the dialog is closed. The reject
    // leaves the QSO unedited.
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pQso = qobject_cast<CManualQSODlg *>(pDialog);
        QVERIFY(pQso);
        pQso->onECardClicked();
        QTRY_COMPARE(spyStore.size(), 1);
        shown = pQso->cardPicture().size();
        pDialog->reject();
    };
    pDlg->onDoubleClicked(pTable->model()->index(iRow, 2));
    QCOMPARE(shown, QSize(300, 200));
    // Shown in the dialog's preview, not in a viewer of its own.
    QCOMPARE(m_prompt.m_iDialogs, 1);
    // ".JPG" is looked for first: the link ends at its first ".jpg".
    QCOMPARE(m_pServer->requests().at(1).target, QByteArray("/CFFileServlet/_cf_image/k1abc_big.jpg"));
    // The file has the .jpg name of the cut link although its content is a PNG, so this is the
    // name to remove.
    QFile::remove(ecardsDir() + QStringLiteral("/k1abc_big.jpg"));
}

void TstQslTransfers::cardFileNames_data()
{
    QTest::addColumn<QString>("stSegment");
    QTest::addColumn<QString>("stName");
    QTest::newRow("plain") << "K1ABC_2024-03-05.png"
                           << "K1ABC_2024-03-05.png";
    // The space, the dollar sign, the brackets and the backslash are dropped and the rest is
    // closed up, so letters, digits and the dot remain.
    QTest::newRow("odd characters cut") << "k1 abc$(x)\\y.jpg"
                                        << "k1abcxy.jpg";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("dot dot") << ".."
                             << "";
    // The dots become ".." only after the percent sign has been cut, so the test for such names
    // has to come after the cutting.
    QTest::newRow("dot dot after cutting") << ".%."
                                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

// Checks the name by itself and then through storing: storeCardFile() returns the name it wrote
// under, or an empty string if it wrote nothing.
void TstQslTransfers::cardFileNames()
{
    QFETCH(QString, stSegment);
    QFETCH(QString, stName);
    QCOMPARE(cardFileNameFor(stSegment), stName);
    const QString stStored = storeCardFile(stSegment, pngBytes());
    QCOMPARE(stStored, stName);
    if (!stName.isEmpty()) {
        QVERIFY(QFile::remove(ecardsDir() + QLatin1Char('/') + stName));
        // Bytes that are no picture are never stored.
        QCOMPARE(storeCardFile(stSegment, QByteArray("<HTML>not a card</HTML>")), QString());
        QVERIFY(!QFile::exists(ecardsDir() + QLatin1Char('/') + stName));
    }
}

// Sends one QSO to eQSL through the window's signal. The whole ADIF text travels in the request's
// address, so the test decodes it and compares header, login and record.
void TstQslTransfers::singleUpload()
{
    m_pServer->addAnswer({200, {}, "Result: 1 out of 1 records added"});
    auto pDlg = open();
    CLogDb log;
    const QsoData qso = log.selectQsoByRecId(m_lIds.at(0));
    emit pDlg->signalSendQSL(qso);
    QTRY_COMPARE(m_pServer->requests().size(), 1);
    const QByteArray target = m_pServer->requests().at(0).target;
    QVERIFY2(target.startsWith("/qslcard//importADIF.cfm?ADIFData="), target.constData());
    // All that follows the first equals sign is the ADIF text. Equals signs within it are encoded,
    // so the first one is the right place to cut.
    const QString stText = QString::fromUtf8(QByteArray::fromPercentEncoding(target.mid(target.indexOf('=') + 1)));
    // The file header first: the same as one made now but for its time
    // stamps, which may have passed a second since the request.
    const int iHeaderEnd = stText.indexOf(QLatin1String("<EOH>\n")) + 6;
    // 6 is the length of the mark with its line break. If the mark were missing, indexOf() would
    // give -1 and the sum would be 5, which this check refuses.
    QVERIFY(iHeaderEnd > 6);
    const QRegularExpression reDigit(QStringLiteral("\\d"));
    // Every digit is turned into 0 on both sides, which makes the time stamps equal while the rest
    // of the header is still compared.
    QCOMPARE(stText.left(iHeaderEnd).replace(reDigit, QStringLiteral("0")),
             QsoData::adifHeader().replace(reDigit, QStringLiteral("0")));
    // After the file header come the login and password as ADIF fields with their own <EOH>, and
    // then the QSO exactly as toAdif() writes it.
    QCOMPARE(stText.mid(iHeaderEnd),
             QStringLiteral("<EQSL_USER:6>DL1ABC<EQSL_PSWD:%1>%2<EOH>").arg(kPassword.size()).arg(kPassword)
                 + qso.toAdif());
    // Only unreserved characters stand unencoded.
    QVERIFY(!target.mid(target.indexOf('=') + 1).contains('<'));
    QTRY_COMPARE(pDlg->qslRequest(), 0);
}

// With the QSL service switched off, a request turns into a question about the settings. No ends
// there; Yes opens the settings at the QSL page.
void TstQslTransfers::serviceOffAsksForSettings()
{
    storeSettings(false);
    auto pDlg = open();
    int iPage = -1;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pConfig = qobject_cast<CDlgQuorvelConfig *>(pDialog);
        QVERIFY(pConfig);
        iPage = pConfig->currentPage();
        pDialog->reject();
    };
    m_prompt.m_bAnswer = false;
    pDlg->onDownloadQSL();
    QCOMPARE(m_prompt.count(QStringLiteral("question")), 1);
    QCOMPARE(m_prompt.m_lEntries.last().stText,
             QStringLiteral("There are not settings for QSL Service.\nDo you want to set it right now?"));
    QCOMPARE(m_prompt.m_iDialogs, 0);
    m_prompt.m_bAnswer = true;
    // An empty QSO is enough, since the question about the settings comes before the QSO is looked
    // at.
    pDlg->slotShowQSLCard(QsoData());
    QCOMPARE(iPage, int(CDlgQuorvelConfig::QslSettingsPage));
    QTest::qWait(50);
    // The settings dialog was cancelled, so the service is still off and the request must not go
    // out after all.
    QCOMPARE(m_pServer->requests().size(), 0);
}

// The eQSL actions work only while eQSL is the chosen service. With LoTW chosen, each of the two
// ends in a warning and nothing is sent.
void TstQslTransfers::otherServiceSendsNothing()
{
    storeSettings(true, QStringLiteral("lotw"));
    auto pDlg = open();
    pDlg->onDownloadQSL();
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(pDlg->qslRequest(), 0);
    emit pDlg->signalSendQSL(QsoData());
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 2);
    QTest::qWait(50);
    QCOMPARE(m_pServer->requests().size(), 0);
}

// Downloads a LoTW report with one logged and one unknown QSO. There is no inbox page in between:
// the single answer is the report itself.
void TstQslTransfers::loTwReport()
{
    const QString stReport =
        QStringLiteral("ARRL Logbook of the World Status Report\n<eoh>\n")
        + adifRecord("K1ABC", "20240305", "090700", "FT8", "14.074", "<QSL_RCVD:1>Y<QSLRDATE:8>20240310")
        + adifRecord("VK2XX", "20240305", "110000", "CW", "14.030");
    m_pServer->addAnswer({200, {{"Content-Type", "application/x-arrl-adif"}}, stReport.toUtf8()});
    auto pDlg = open();
    pDlg->onDownloadLoTW();
    // onDownloadLoTW() returns when the download is done, unlike onDownloadQSL(), so the results
    // are checked without waiting.
    QCOMPARE(m_pServer->requests().size(), 1);
    QCOMPARE(pDlg->qslRequest(), 7);
    QCOMPARE(pDlg->qslData().size(), 2);
    // Both QSOs get the LoTW bit, also the second, whose record has no received field: being in
    // the report is enough.
    for (const QsoData &qso : pDlg->qslData())
        QVERIFY(qso.qslFlags & 0x40000);
    QCOMPARE(pDlg->qslData().at(0).uiRecId, m_lIds.at(0));
    QCOMPARE(pDlg->qslData().at(1).uiRecId, 0u);
    QCOMPARE(child<QTableWidget>(pDlg.get(), "allQslTableWidget")->rowCount(), 2);
}

// The card fetch, the single-QSO upload and the LoTW download fail: each
// says so, with the service's own words, once.
void TstQslTransfers::otherRequestFailuresAreTold_data()
{
    // The same failing answer serves all three requests; only the words around the server's reason
    // differ.
    QTest::addColumn<QString>("stRequest");
    QTest::addColumn<QString>("stTold");
    QTest::newRow("card") << QStringLiteral("card")
                          << QStringLiteral("eQSL: the card of K1ABC could not be fetched (server answered 500 "
                                            "(127.0.0.1) Card service down).");
    QTest::newRow("single QSO") << QStringLiteral("single")
                                << QStringLiteral("eQSL: the QSO with K1ABC was not sent (server answered 500 "
                                                  "(127.0.0.1) Card service down).");
    QTest::newRow("LoTW report") << QStringLiteral("lotw")
                                 << QStringLiteral("LoTW: the confirmations could not be downloaded (server "
                                                   "answered 500 (127.0.0.1) Card service down).");
}

void TstQslTransfers::otherRequestFailuresAreTold()
{
    QFETCH(QString, stRequest);
    QFETCH(QString, stTold);
    m_pServer->addAnswer({500, {{"Content-Type", "text/html"}}, "<html><body>Card service down</body></html>"});
    auto pDlg = open();
    CLogDb log;
    const QsoData qso = log.selectQsoByRecId(m_lIds.at(0));
    QCOMPARE(qso.stCall, QStringLiteral("K1ABC"));
    if (stRequest == QLatin1String("card"))
        pDlg->slotShowQSLCard(qso);
    else if (stRequest == QLatin1String("single"))
        emit pDlg->signalSendQSL(qso);
    else
        pDlg->onDownloadLoTW();
    QTRY_COMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(m_prompt.m_lEntries.last().stText, stTold);
    // The pause catches a second box for the same failure, which might come a little later than
    // the first.
    QTest::qWait(50);
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(m_pServer->requests().size(), 1);
    QCOMPARE(pDlg->qslData().size(), 0);
}

// A report of many megabytes is taken whole (its records without QSO_DATE
// refused, the one complete record listed); past 50 MB it is refused with
// one message naming LoTW, and nothing is listed or written.
void TstQslTransfers::loTwReportTooLarge()
{
    QByteArray large = "ARRL Logbook of the World Status Report\n<eoh>\n";
    large += adifRecord("K1ABC", "20240305", "090700", "FT8", "14.074", "<QSL_RCVD:1>Y").toUtf8();
    int nRefused = 0;
    // Fills the report up to 6 MB (6291456 bytes) with records that lack a date and counts them,
    // so the number in the warning can be compared exactly.
    for (; large.size() < (6 << 20); ++nRefused)
        large += "<CALL:6>OK1XYZ<TIME_ON:4>0907<MODE:3>FT8<eor>\n";
    m_pServer->addAnswer({200, {{"Content-Type", "application/x-arrl-adif"}}, large});
    large.clear();
    {
        // The block closes the first window before the second report is downloaded with a new one.
        auto pDlg = open();
        pDlg->onDownloadLoTW();
        QCOMPARE(pDlg->qslData().size(), 1);
        QCOMPARE(pDlg->qslData().at(0).uiRecId, m_lIds.at(0));
        QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
        QCOMPARE(m_prompt.m_lEntries.last().stText,
                 QStringLiteral("LoTW: %1 record(s) without CALL or QSO_DATE were refused.").arg(nRefused));
    }
    m_prompt.m_lEntries.clear();

    QByteArray report = "ARRL Logbook of the World Status Report\n<eoh>\n";
    const QByteArray record = adifRecord("K1ABC", "20240305", "090700", "FT8", "14.074").toUtf8();
    // Stops at the first size above 52428800 bytes. Every record in it is complete and would match
    // the log, so the size is the only reason for the refusal.
    while (report.size() <= 50 * 1024 * 1024)
        report += record;
    m_pServer->addAnswer({200, {{"Content-Type", "application/x-arrl-adif"}}, report});
    report.clear();
    const QString stBefore = sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId"));
    auto pDlg = open();
    pDlg->onDownloadLoTW();
    // Two requests in all, as both downloads go to the same server.
    QCOMPARE(m_pServer->requests().size(), 2);
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(m_prompt.m_lEntries.last().stText,
             QStringLiteral("LoTW: the download is larger than 50 MB and was not taken."));
    QCOMPARE(pDlg->qslData().size(), 0);
    QVERIFY(!child<QTableWidget>(pDlg.get(), "allQslTableWidget")->isVisible());
    QCOMPARE(sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId")), stBefore);
}

// ---------------------------------------------------------------- the QSL panel

void TstQslTransfers::unknownHidden()
{
    // The check box for unknown QSOs acts on the list at once and does not touch the downloaded
    // data.
    auto pDlg = open();
    downloadInbox(pDlg.get(), adifFile({adifRecord("K1ABC", "20240305", "090700", "FT8", "14.074"),
                                        adifRecord("JA1XX", "20240305", "091700", "FT8", "14.074"),
                                        adifRecord("JA2XX", "20240305", "091700", "FT8", "14.074"),
                                        adifRecord("JA3XX", "20240305", "091700", "FT8", "14.074")}));
    auto *pList = child<QTableWidget>(pDlg.get(), "allQslTableWidget");
    QCOMPARE(pList->rowCount(), 4);
    child<QCheckBox>(pDlg.get(), "checkBoxShowUnknown")->setChecked(false);
    // With the box unticked all four rows go, the matched K1ABC included. The caption still counts
    // 4 downloaded QSOs, and ticking the box brings them all back.
    QCOMPARE(pList->rowCount(), 0);
    QCOMPARE(child<QLabel>(pDlg.get(), "lblCaptionQsl")->text(), QStringLiteral("0 QSOs in list from 4"));
    child<QCheckBox>(pDlg.get(), "checkBoxShowUnknown")->setChecked(true);
    QCOMPARE(pList->rowCount(), 4);
    // A sent mark shows the card icon.
    QVERIFY(pList->item(0, 5)->icon().isNull());
    QCOMPARE(pList->horizontalHeaderItem(5)->text(), QStringLiteral("QSL"));
}

// Adds three confirmations at once that take three different ways: an update of a logged QSO, a
// new QSO, and one that the insert skips.
void TstQslTransfers::addToLog()
{
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET qslFlags = 0, eQslRecv = NULL")));
    auto pDlg = open();
    // Matched (row 0), unknown, and an unknown one whose call and second the
    // log holds under another mode (row 5: SSB): the insert skips it.
    downloadInbox(pDlg.get(), adifFile({adifRecord("K1ABC", "20240305", "090700", "FT8", "14.074",
                                                   "<EQSL_QSL_RCVD:1>Y<EQSL_QSLRDATE:8>20240320"),
                                        adifRecord("JA1XX", "20240305", "091700", "FT8", "14.074"),
                                        adifRecord("G4DUP", "20240308", "090700", "CW", "14.030")}));
    QCOMPARE(pDlg->qslData().size(), 3);
    child<QCheckBox>(pDlg.get(), "checkBoxSelectAllQsl")->setChecked(true);
    const QString stCountBefore = sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO"));
    child<QPushButton>(pDlg.get(), "pushButtonAddToLog")->click();
    // One row more, for JA1XX. K1ABC only updates its row, and G4DUP is not inserted.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QString::number(stCountBefore.toInt() + 1));
    QCOMPARE(
        sqlite(QStringLiteral("SELECT stRstSent, stRstRcvd, qslFlags & 131072 FROM tbl_logQSO WHERE stCall = 'JA1XX'")),
        QStringLiteral("00|00|131072"));
    // The received date is the one from the record, 20 March 2024, and not the day of the test.
    QCOMPARE(sqlite(QStringLiteral("SELECT date(eQslRecv), qslFlags & 131072 FROM tbl_logQSO WHERE recId = %1")
                        .arg(m_lIds.at(0))),
             QStringLiteral("2024-03-20|131072"));
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stCall = 'G4DUP'")), QStringLiteral("1"));
    // What went to the log leaves the panel. The skipped QSO stays, so the user can see that it
    // was not added.
    QCOMPARE(pDlg->qslData().size(), 1);
    QCOMPARE(pDlg->qslData().at(0).stCall, QStringLiteral("G4DUP"));
    // The tick is taken off after adding, so that a later click does not take the remaining rows
    // without being told to.
    QVERIFY(!child<QCheckBox>(pDlg.get(), "checkBoxSelectAllQsl")->isChecked());
    QCOMPARE(child<QLabel>(pDlg.get(), "lblCaptionQsl")->text(), QStringLiteral("1 QSOs in list from 1"));

    // Again, with the row selected by hand: nothing doubled.
    child<QTableWidget>(pDlg.get(), "allQslTableWidget")->selectAll();
    child<QPushButton>(pDlg.get(), "pushButtonAddToLog")->click();
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QString::number(stCountBefore.toInt() + 1));
    QCOMPARE(pDlg->qslData().size(), 1);
}

// Without Select all: only the selected rows go to the log.
void TstQslTransfers::addSelectedToLog()
{
    auto pDlg = open();
    downloadInbox(pDlg.get(), adifFile({adifRecord("JA1XX", "20240305", "091700", "FT8", "14.074"),
                                        adifRecord("JA2XX", "20240305", "091800", "CW", "14.030"),
                                        adifRecord("JA3XX", "20240305", "091900", "SSB", "14.200")}));
    auto *pList = child<QTableWidget>(pDlg.get(), "allQslTableWidget");
    pList->selectRow(1);
    child<QPushButton>(pDlg.get(), "pushButtonAddToLog")->click();
    // Only the middle one of the three is stored. CW has no report in the record and gets the
    // default 599.
    QCOMPARE(sqlite(QStringLiteral("SELECT stCall, stMode, stRstSent FROM tbl_logQSO WHERE stCall LIKE 'JA%'")),
             QStringLiteral("JA2XX|CW|599"));
    QCOMPARE(pDlg->qslData().size(), 2);
    QCOMPARE(pList->rowCount(), 2);
    QCOMPARE(pList->item(0, 3)->text(), QStringLiteral("JA1XX"));
    QCOMPARE(pList->item(1, 3)->text(), QStringLiteral("JA3XX"));
    // The list of the window was reloaded: the new QSO is listed.
    QCOMPARE(child<FreezeTableWidget>(pDlg.get(), "tableView")->model()->rowCount(), m_lIds.size() + 1);
}

// ---------------------------------------------------------------- menus and edits

void TstQslTransfers::oneQsoMenu()
{
    // Checks the texts of the menu for one QSO, the change of selection that a right click makes,
    // and that the click finds the right row in both parts of the table.
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    // Another row than the one clicked is selected first, to show that the click moves the
    // selection and does not add to it.
    selectRows(pDlg.get(), {1});
    const QRect rect = pTable->visualRect(pTable->model()->index(2, qsolist::ColCall));
    const QString stCall = pTable->model()->index(2, qsolist::ColCall).data().toString();
    const QString stSubmode = pTable->model()->index(2, qsolist::ColSubmode).data().toString();
    const QString stBand = pTable->model()->index(2, qsolist::ColFreqBand).data().toString();
    pDlg->tableViewProvideContexMenu(rect.center());
    QCOMPARE(m_prompt.m_lMenus.size(), 1);
    const QStringList lTexts = m_prompt.m_lMenus.at(0);
    QCOMPARE(lTexts.size(), 7);
    QCOMPARE(lTexts.at(0), QStringLiteral("Show all QSO(s)"));
    QCOMPARE(lTexts.at(1), QStringLiteral("-"));
    QCOMPARE(lTexts.at(2), QStringLiteral("Search by Call \"%1\"").arg(stCall));
    QCOMPARE(lTexts.at(3), QStringLiteral("Search by Submode \"%1\"").arg(stSubmode));
    QVERIFY(lTexts.at(4).startsWith(QStringLiteral("Search by Country \"")));
    QCOMPARE(lTexts.at(5), QStringLiteral("Search by band \"%1\"").arg(stBand));
    QCOMPARE(lTexts.at(6), QStringLiteral("Delete QSO"));
    // The clicked row is the selection now, and the current record.
    QCOMPARE(pTable->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(pTable->selectionModel()->selectedRows().at(0).row(), 2);
    QCOMPARE(pDlg->currentRecord().stCall, stCall);
    // The row under the menu is selected in the table, yet selectedRecIds() gives no ids for it,
    // in contrast to the two rows chosen in the group menu test.
    QVERIFY(pDlg->selectedRecIds().isEmpty());

    // A right click on the frozen columns and on the scrolled part: the
    // same menu for the row under the mouse.
    for (QWidget *pViewport : {pTable->frozenView()->viewport(), pTable->viewport()}) {
        // Near the row's lower edge: a point taken in the wrong widget's
        // frame (header above) would name the next row.
        const QRect cell = pViewport == pTable->viewport()
                               ? pTable->visualRect(pTable->model()->index(3, qsolist::ColName))
                               : pTable->frozenView()->visualRect(pTable->model()->index(3, qsolist::ColCall));
        const QPoint at(cell.center().x(), cell.bottom() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pViewport->mapToGlobal(at));
        m_prompt.m_lMenus.clear();
        QApplication::sendEvent(pViewport, &event);
        QCOMPARE(m_prompt.m_lMenus.size(), 1);
        QCOMPARE(
            m_prompt.m_lMenus.at(0).at(2),
            QStringLiteral("Search by Call \"%1\"").arg(pTable->model()->index(3, qsolist::ColCall).data().toString()));
    }
}

// With two or more rows selected the menu is the group menu, wherever it is opened. The click on
// row 4, outside the selection, leaves the two selected rows as they are.
void TstQslTransfers::groupMenuOverAnyRow()
{
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    selectRows(pDlg.get(), {0, 1});
    QCOMPARE(pDlg->selectedRecIds().size(), 2);
    pDlg->tableViewProvideContexMenu(pTable->visualRect(pTable->model()->index(4, 2)).center());
    QCOMPARE(m_prompt.m_lMenus.size(), 1);
    QCOMPARE(m_prompt.m_lMenus.at(0), (QStringList {"Edit QSO(s)", "QSL-S", "QSL-R", "eQSL-S", "eQSL-R", "Send QSL",
                                                    "LoTW QSL-S", "LoTW QSL-R", "Delete QSO(s)"}));
    QCOMPARE(pDlg->selectedRecIds().size(), 2);
}

void TstQslTransfers::noMenuBelowLastRow()
{
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    const int nRows = pTable->model()->rowCount();
    const QRect last = pTable->visualRect(pTable->model()->index(nRows - 1, 2));
    // The test needs empty space below the last row. If the window were too low, the point used
    // next would lie outside the viewport.
    QVERIFY(last.bottom() + 20 < pTable->viewport()->height());
    pDlg->tableViewProvideContexMenu(QPoint(last.center().x(), last.bottom() + 10));
    QCOMPARE(m_prompt.m_lMenus.size(), 0);
}

void TstQslTransfers::searchByCallKeepsBand()
{
    // A search from the menu is added to the filters already set, while "Show all QSO(s)" takes
    // all filters off.
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    auto *pBand = child<QComboBox>(pDlg.get(), "cmbBandList");
    child<QCheckBox>(pDlg.get(), "chkBand")->setChecked(true);
    pBand->setCurrentIndex(pBand->findText(QStringLiteral("20m")));
    pDlg->slotSearch();
    int iRow = -1;
    for (int r = 0; r < pTable->model()->rowCount(); ++r)
        if (pTable->model()->index(r, qsolist::ColCall).data().toString() == QLatin1String("K1ABC"))
            iRow = r;
    QVERIFY(iRow >= 0);
    // The choice is set before the menu opens, since the menu is answered while the call that
    // opens it is still running.
    m_prompt.m_stMenuChoice = QStringLiteral("Search by Call \"K1ABC\"");
    pDlg->tableViewProvideContexMenu(pTable->visualRect(pTable->model()->index(iRow, 2)).center());
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkText")->isChecked());
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkBand")->isChecked());
    QCOMPARE(child<QLineEdit>(pDlg.get(), "editText")->text(), QStringLiteral("K1ABC"));
    // Both K1ABC QSOs are on 20 m (FT8 and CW).
    QCOMPARE(pTable->model()->rowCount(), 2);

    m_prompt.m_stMenuChoice = QStringLiteral("Show all QSO(s)");
    pDlg->tableViewProvideContexMenu(pTable->visualRect(pTable->model()->index(0, 2)).center());
    for (const char *sz :
         {"chkText", "chkBand", "chkMode", "chkFromDate", "chkToDate", "chkCountry", "chkContest", "chkPrefix"})
        QVERIFY2(!child<QCheckBox>(pDlg.get(), sz)->isChecked(), sz);
    QCOMPARE(pTable->model()->rowCount(), m_lIds.size());
}

// Searches by a band that the combo box does not list. The box ends up ticked with nothing chosen,
// and such a filter must hide no QSO.
void TstQslTransfers::bandNotListed()
{
    auto pDlg = open();
    QsoData qso;
    qso.stCall = QStringLiteral("K1ABC");
    qso.stBand = QStringLiteral("2190m");
    qso.stateFlags = QsoData::StateComplete;
    pDlg->setCurrentRecord(qso);
    pDlg->onViewSearchByBand();
    QVERIFY(child<QCheckBox>(pDlg.get(), "chkBand")->isChecked());
    QCOMPARE(child<QComboBox>(pDlg.get(), "cmbBandList")->currentIndex(), -1);
    QCOMPARE(child<FreezeTableWidget>(pDlg.get(), "tableView")->model()->rowCount(), m_lIds.size());

    // A record not read from anywhere: nothing happens.
    qso.stateFlags = 0;
    pDlg->setCurrentRecord(qso);
    child<QCheckBox>(pDlg.get(), "chkText")->setChecked(false);
    pDlg->onViewSearchByCall();
    QVERIFY(!child<QCheckBox>(pDlg.get(), "chkText")->isChecked());
}

// An edit from the list is told to others as a delete of the old QSO followed by a save of the new
// one. The test checks that order, both contents, and that the list keeps its filter.
void TstQslTransfers::doubleClickEdit()
{
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    // The list follows its filter widgets after the edit.
    child<QCheckBox>(pDlg.get(), "chkText")->setChecked(true);
    child<QLineEdit>(pDlg.get(), "editText")->setText(QStringLiteral("N0CALL"));
    pDlg->slotSearch();
    QCOMPARE(pTable->model()->rowCount(), 2);
    const QModelIndex index = pTable->model()->index(1, qsolist::ColCall);
    const quint32 uiRecId = pTable->model()->index(1, qsolist::ColRecId).data().toUInt();

    QStringList lOrder;
    QsoData deleted;
    QsoData saved;
    // The delete must carry the QSO as it was before the edit, so the receiver can find it; the
    // save then brings the same record id with the new values.
    connect(pDlg.get(), &SearchResultsDlg::signalLogViewDeleteQSO, this, [&](QObject *, QsoData qso, int iId) {
        lOrder << QStringLiteral("delete %1").arg(iId);
        deleted = qso;
    });
    connect(pDlg.get(), &SearchResultsDlg::signalLogViewSaveQSO, this, [&](QObject *, QList<QsoData> l) {
        lOrder << QStringLiteral("save %1").arg(l.value(0).uiRecId);
        saved = l.value(0);
    });
    bool bShown = false;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        // The window must know its open dialog for as long as it is shown, and forget it
        // afterwards, as the check after the call shows.
        bShown = pDlg->shownQsoDialog() == pDialog;
        child<QLineEdit>(pDialog, "edtName")->setText(QStringLiteral("Edited"));
        pDialog->accept();
    };
    pDlg->onDoubleClicked(index);
    QVERIFY(bShown);
    QCOMPARE(pDlg->shownQsoDialog(), nullptr);
    QCOMPARE(lOrder, (QStringList {QStringLiteral("delete %1").arg(uiRecId), QStringLiteral("save %1").arg(uiRecId)}));
    QVERIFY(deleted.stName != QLatin1String("Edited"));
    QCOMPARE(saved.stName, QStringLiteral("Edited"));
    QCOMPARE(pTable->model()->rowCount(), 2);

    // Cancelled: nothing emitted.
    lOrder.clear();
    m_prompt.m_fnDialog = [](QDialog *pDialog) { pDialog->reject(); };
    pDlg->onDoubleClicked(pTable->model()->index(0, 2));
    QCOMPARE(lOrder, QStringList());
}

void TstQslTransfers::qslListMenuAndCardCell()
{
    // The logged K1ABC QSO names a stored card; JA2XX and JA3XX are unknown.
    const QByteArray png = pngBytes();
    // Writes a stored card by hand. QDataStream puts the length before the bytes, the same form
    // that cardChain() checks in a downloaded card.
    QVERIFY(QDir().mkpath(ecardsDir()));
    QFile file(ecardsDir() + QStringLiteral("/k1abc.png"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream stream(&file);
    stream << png;
    file.close();
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("UPDATE tbl_logQSO SET stCardFileName = 'k1abc.png', qslFlags = 0 WHERE recId = %1")
                       .arg(m_lIds.at(0))));
    auto pDlg = open();
    downloadInbox(pDlg.get(), adifFile({adifRecord("K1ABC", "20240305", "090700", "FT8", "14.074"),
                                        adifRecord("JA2XX", "20240305", "091800", "FT8", "14.074"),
                                        adifRecord("JA3XX", "20240305", "091900", "FT8", "14.074")}));
    auto *pList = child<QTableWidget>(pDlg.get(), "allQslTableWidget");
    // Row 0 is selected but the menu is opened on row 1. The menu must be about the clicked row,
    // so JA2XX is named and one QSO is offered for adding.
    pList->selectRow(0);
    pDlg->ProvideContexMenu(pList->visualItemRect(pList->item(1, 2)).center());
    QCOMPARE(m_prompt.m_lMenus.size(), 1);
    QCOMPARE(m_prompt.m_lMenus.at(0), (QStringList {"Add to LOG 1 missed QSO(s)", "-", "Search by Call \"JA2XX\""}));
    QCOMPARE(pDlg->currentRecord().stCall, QStringLiteral("JA2XX"));

    // The row's record edited in the QSO dialog.
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        QVERIFY(qobject_cast<CManualQSODlg *>(pDialog));
        child<QLineEdit>(pDialog, "edtName")->setText(QStringLiteral("Taro"));
        pDialog->accept();
    };
    // Column 3 is a plain cell, so the double click opens the QSO dialog; column 5 is the card
    // cell and opens the viewer.
    pDlg->onDoubleClickedQsl(pList->model()->index(0, 3));
    QCOMPARE(pDlg->qslData().at(0).stName, QStringLiteral("Taro"));
    QCOMPARE(pList->selectionModel()->selectedRows().value(0).row(), 0);

    // The card cell of the stored card shows the viewer, not the dialog.
    QString stViewer;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pViewer = qobject_cast<ECardViewer *>(pDialog);
        QVERIFY(pViewer);
        stViewer = QStringLiteral("%1x%2")
                       .arg(pViewer->imageLabel()->pixmap(Qt::ReturnByValue).width())
                       .arg(pViewer->imageLabel()->pixmap(Qt::ReturnByValue).height());
    };
    pDlg->onDoubleClickedQsl(pList->model()->index(0, 5));
    QCOMPARE(stViewer, QStringLiteral("8x6"));
    // Without a card: the card is asked for, stored and then shown; the
    // row keeps its name, so the next double click asks for nothing.
    const int nBefore = m_pServer->requests().size();
    m_pServer->addAnswer({200, {}, "<IMG SRC=\"/CFFileServlet/_cf_image/ja2xx.png\">"});
    m_pServer->addAnswer({200, {}, pngBytes(120, 75)});
    stViewer.clear();
    pDlg->onDoubleClickedQsl(pList->model()->index(1, 5));
    // Nothing is on disk yet for this QSO, so the viewer comes up only after two requests in the
    // event loop and has to be waited for.
    QTRY_COMPARE(stViewer, QStringLiteral("120x75"));
    QCOMPARE(m_pServer->requests().size(), nBefore + 2);
    QVERIFY(m_pServer->requests().at(nBefore).target.contains("CallsignFrom=JA2XX"));
    QCOMPARE(pDlg->qslRequest(), 0);
    QCOMPARE(pDlg->qslData().at(1).stCardFileName, QStringLiteral("ja2xx.png"));
    // The QSO is still not in the log, so its card name is kept only in the downloaded list until
    // Add to log writes it.
    QCOMPARE(pDlg->qslData().at(1).uiRecId, 0u);
    stViewer.clear();
    pDlg->onDoubleClickedQsl(pList->model()->index(1, 5));
    QCOMPARE(stViewer, QStringLiteral("120x75"));
    QCOMPARE(m_pServer->requests().size(), nBefore + 2);
    // Added to the log, the QSO names its card.
    pList->clearSelection();
    pList->selectRow(1);
    child<QPushButton>(pDlg.get(), "pushButtonAddToLog")->click();
    QCOMPARE(sqlite(QStringLiteral("SELECT stCardFileName FROM tbl_logQSO WHERE stCall = 'JA2XX'")),
             QStringLiteral("ja2xx.png"));
    // A page without a card: asked for, nothing shown.
    const int nAfter = m_pServer->requests().size();
    m_pServer->addAnswer({200, {}, "<HTML>no card</HTML>"});
    stViewer.clear();
    const int iRow = pList->rowCount() - 1;
    // The second cell of a row holds the QSO's index in qslData() as user data. The row number
    // cannot be used in its place, since the list may show fewer QSOs than were downloaded.
    QVERIFY(pDlg->qslData().value(pList->item(iRow, 1)->data(Qt::UserRole).toInt()).stCardFileName.isEmpty());
    pDlg->onDoubleClickedQsl(pList->model()->index(iRow, 5));
    // Only the page is requested, because it names no picture to fetch.
    QTRY_COMPARE(m_pServer->requests().size(), nAfter + 1);
    QTRY_COMPARE(pDlg->qslRequest(), 0);
    QCOMPARE(stViewer, QString());
    file.remove();
    QFile::remove(ecardsDir() + QStringLiteral("/ja2xx.png"));
}

// A downloaded QSO the log lacks, edited from the QSL list: the edit stays
// in the list (the log has no row to write it to) and goes to the log with
// Add to log.
void TstQslTransfers::qslListEditOfUnknownQso()
{
    auto pDlg = open();
    downloadInbox(pDlg.get(), adifFile({adifRecord("JA2XX", "20240305", "091800", "FT8", "14.074")}));
    const QString stBefore = sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId"));
    auto *pList = child<QTableWidget>(pDlg.get(), "allQslTableWidget");
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        child<QLineEdit>(pDialog, "edtName")->setText(QStringLiteral("Jiro"));
        child<QLineEdit>(pDialog, "edtRSTSent")->setText(QStringLiteral("-12"));
        // The dialog is closed through its own OK button and not by accept(), so what that button
        // does before closing is part of the test. No error box may appear on the way.
        QTest::mouseClick(child<QPushButton>(pDialog, "okButton"), Qt::LeftButton);
    };
    pDlg->onDoubleClickedQsl(pList->model()->index(0, 3));
    QCOMPARE(m_prompt.count(QStringLiteral("critical")), 0);
    QCOMPARE(pDlg->qslData().size(), 1);
    QCOMPARE(pDlg->qslData().at(0).stName, QStringLiteral("Jiro"));
    QCOMPARE(pDlg->qslData().at(0).uiRecId, 0u);
    QCOMPARE(sqlite(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId")), stBefore);
    // The edited row is selected again after the list is rebuilt. The click on Add to log below
    // relies on this, as nothing else selects the row.
    QCOMPARE(pList->selectionModel()->selectedRows().value(0).row(), 0);

    child<QPushButton>(pDlg.get(), "pushButtonAddToLog")->click();
    QCOMPARE(
        sqlite(QStringLiteral("SELECT stName, stRstSent, qslFlags & 131072 FROM tbl_logQSO WHERE stCall = 'JA2XX'")),
        QStringLiteral("Jiro|-12|131072"));
    QCOMPARE(pDlg->qslData().size(), 0);
}

// Each entry of the menu of one QSO runs once: one search (one load of the
// list), and the delete asks once and takes the row of the menu only,
// though the next row is the same call and every question is answered Yes.
void TstQslTransfers::oneQsoMenuRunsEachEntryOnce_data()
{
    QTest::addColumn<int>("iEntry"); // in the menu, separator counted
    QTest::addColumn<int>("nQuestions");
    QTest::addColumn<int>("nChanges"); // rows written to the logbook
    QTest::addColumn<int>("nRows"); // listed after (-1: not checked)
    // The counts follow from the small log with an N0CALL row under the menu: 6 rows in all, 2
    // with that call, 4 in FT8, 2 on 40 m, and 5 after one delete. Entry 1 is the separator and is
    // left out.
    QTest::newRow("Show all QSO(s)") << 0 << 0 << 0 << 6;
    QTest::newRow("Search by Call") << 2 << 0 << 0 << 2;
    QTest::newRow("Search by Submode") << 3 << 0 << 0 << 4;
    QTest::newRow("Search by Country") << 4 << 0 << 0 << -1;
    QTest::newRow("Search by band") << 5 << 0 << 0 << 2;
    QTest::newRow("Delete QSO") << 6 << 1 << 1 << 5;
}

void TstQslTransfers::oneQsoMenuRunsEachEntryOnce()
{
    QFETCH(int, iEntry);
    QFETCH(int, nQuestions);
    QFETCH(int, nChanges);
    QFETCH(int, nRows);
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    m_prompt.m_bAnswer = true;
    const int iRow = rowOfRecId(pDlg.get(), m_lIds.at(3));
    // The two N0CALL rows must be neighbours in the list, or the test would say nothing about the
    // delete taking the next row along.
    QCOMPARE(qAbs(rowOfRecId(pDlg.get(), m_lIds.at(4)) - iRow), 1);
    // Counting starts after the window has opened, so its own first load is not included.
    QSignalSpy loads(pDlg->loader(), &QsoListLoader::loadStarted);
    const int iChanges = kovatest::qsoRowsWritten();
    rightClickRow(pDlg.get(), iRow, iEntry);
    QCOMPARE(m_prompt.m_lMenus.size(), 1);
    QCOMPARE(m_prompt.count(QStringLiteral("question")), nQuestions);
    QCOMPARE(kovatest::qsoRowsWritten() - iChanges, nChanges);
    // One load for each entry, the delete included. A second one would mean that the entry ran
    // twice or that the list was reloaded without need.
    QCOMPARE(loads.size(), 1);
    if (nRows >= 0)
        QCOMPARE(pTable->model()->rowCount(), nRows);
    // The neighbour of the same call is kept.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE recId = %1").arg(m_lIds.at(4))),
             QStringLiteral("1"));
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QString::number(m_lIds.size() - nChanges));
}

// Each entry of the group menu over two adjacent rows runs once: one
// dialog, one upload, one question; the marks and the delete write the two
// QSOs once each.
void TstQslTransfers::groupMenuRunsEachEntryOnce_data()
{
    QTest::addColumn<QString>("stEntry");
    QTest::addColumn<bool>("bAccept"); // the entry's dialog
    QTest::addColumn<int>("nDialogs");
    QTest::addColumn<int>("nQuestions");
    QTest::addColumn<int>("nRequests"); // to the QSL service
    QTest::addColumn<int>("nChanges");
    QTest::addColumn<int>("nLeft"); // QSOs in the log after
    QTest::newRow("Edit QSO(s)") << "Edit QSO(s)" << false << 1 << 0 << 0 << 0 << 6;
    // Each mark opens one dialog, which is accepted, and writes the two selected QSOs once each.
    for (const char *sz : {"QSL-S", "QSL-R", "eQSL-S", "eQSL-R", "LoTW QSL-S", "LoTW QSL-R"})
        QTest::newRow(sz) << QString::fromLatin1(sz) << true << 1 << 0 << 0 << 2 << 6;
    // No dialog and no question: the selection goes out in one request, and the sent mark is then
    // written to both QSOs.
    QTest::newRow("Send QSL") << "Send QSL" << false << 0 << 0 << 1 << 2 << 6;
    QTest::newRow("Delete QSO(s)") << "Delete QSO(s)" << false << 0 << 1 << 0 << 2 << 4;
}

void TstQslTransfers::groupMenuRunsEachEntryOnce()
{
    QFETCH(QString, stEntry);
    QFETCH(bool, bAccept);
    QFETCH(int, nDialogs);
    QFETCH(int, nQuestions);
    QFETCH(int, nRequests);
    QFETCH(int, nChanges);
    QFETCH(int, nLeft);
    // Queued for all entries but used by "Send QSL" alone; for the others the request count must
    // stay at 0.
    m_pServer->addAnswer({200, {}, "<HTML>Result: 2 out of 2 records added<BR></HTML>"});
    auto pDlg = open();
    m_prompt.m_bAnswer = true;
    // Where bAccept is false the dialog is left without being accepted, so the edit must write
    // nothing.
    m_prompt.m_fnDialog = [bAccept](QDialog *pDialog) {
        if (bAccept)
            pDialog->accept();
    };
    const int iRow = rowOfRecId(pDlg.get(), m_lIds.at(3));
    const int iNext = rowOfRecId(pDlg.get(), m_lIds.at(4));
    QCOMPARE(qAbs(iNext - iRow), 1);
    selectRows(pDlg.get(), {iRow, iNext});
    QCOMPARE(pDlg->selectedRecIds().size(), 2);
    const int iChanges = kovatest::qsoRowsWritten();
    m_prompt.m_stMenuChoice = stEntry;
    pDlg->tableViewProvideContexMenu(child<FreezeTableWidget>(pDlg.get(), "tableView")
                                         ->visualRect(pDlg->loader()->model()->index(iRow, 2))
                                         .center());
    QCOMPARE(m_prompt.m_lMenus.size(), 1);
    QCOMPARE(m_prompt.m_iDialogs, nDialogs);
    QCOMPARE(m_prompt.count(QStringLiteral("question")), nQuestions);
    QCOMPARE(m_pServer->requests().size(), nRequests);
    QCOMPARE(kovatest::qsoRowsWritten() - iChanges, nChanges);
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QString::number(nLeft));
    // No other QSO was touched.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE recId IN (%1, %2, %3, %4)")
                        .arg(m_lIds.at(0))
                        .arg(m_lIds.at(1))
                        .arg(m_lIds.at(2))
                        .arg(m_lIds.at(5))),
             QStringLiteral("4"));
}

// The QSL list's menu: Add to log stores the chosen unknown QSO once and
// reloads once; Search by Call loads once.
void TstQslTransfers::qslListMenuRunsEachEntryOnce_data()
{
    QTest::addColumn<int>("iEntry");
    QTest::addColumn<int>("nChanges");
    QTest::addColumn<int>("nLoads");
    QTest::newRow("Add to LOG") << 0 << 1 << 1;
    QTest::newRow("Search by Call") << 2 << 0 << 1;
}

void TstQslTransfers::qslListMenuRunsEachEntryOnce()
{
    QFETCH(int, iEntry);
    QFETCH(int, nChanges);
    QFETCH(int, nLoads);
    // Chooses one entry of the panel's menu with one of two unknown QSOs selected, and counts
    // writes, loads and questions for that one choice.
    auto pDlg = open();
    downloadInbox(pDlg.get(), adifFile({adifRecord("JA2XX", "20240305", "091800", "FT8", "14.074"),
                                        adifRecord("JA3XX", "20240305", "091900", "FT8", "14.074")}));
    auto *pList = child<QTableWidget>(pDlg.get(), "allQslTableWidget");
    pList->selectRow(0);
    const QPoint at = pList->visualItemRect(pList->item(0, 2)).center();
    // The first opening only reads the texts, as in rightClickRow(). The entry is run by the
    // second opening, after the counters have been set up.
    pDlg->ProvideContexMenu(at);
    m_prompt.m_stMenuChoice = m_prompt.m_lMenus.last().value(iEntry);
    m_prompt.m_lMenus.clear();
    QSignalSpy loads(pDlg->loader(), &QsoListLoader::loadStarted);
    const int iChanges = kovatest::qsoRowsWritten();
    // Questions are counted from here, so what the download may have asked does not matter;
    // neither entry may ask anything.
    const int nQuestions = m_prompt.count(QStringLiteral("question"));
    pDlg->ProvideContexMenu(at);
    QCOMPARE(m_prompt.m_lMenus.size(), 1);
    QCOMPARE(m_prompt.count(QStringLiteral("question")), nQuestions);
    QCOMPARE(kovatest::qsoRowsWritten() - iChanges, nChanges);
    QCOMPARE(loads.size(), nLoads);
    // For the search the expected number is 0, so a search must not store the unknown QSO it was
    // started from.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stCall LIKE 'JA%'")),
             QString::number(nChanges));
}

QTEST_MAIN(TstQslTransfers)
#include "tst_qsltransfers.moc"

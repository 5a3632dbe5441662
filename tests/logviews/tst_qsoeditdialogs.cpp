// The QSO dialogs offscreen over a small logbook: the QSO dialog (new and
// edit: what the form shows, the locator and coordinate rules, the QSL
// states, the card preview, the prefix dialog, what Save writes, read back
// with sqlite3, or refuses; Send QSL to a local HTTPS server standing in for
// eQSL and to a fake signing program standing in for LoTW's), the group
// edit, the QSL date dialog and the one-line text input dialog.

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/messagerecorder.h"
#include "../common/peertools.h"
#include "../common/testhttpsserver.h"
#include "../common/typingprompt.h"
#include "app/widgets/countryflags.h"
#include "app/widgets/hitarealabel.h"
#include "config/settings.h"
#include "country/countrylist.h"
#include "country/resolver.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/searchresultsdlg.h"
#include "platform/folders.h"
#include "qsoedit/editpfxqsodlg.h"
#include "qsoedit/editqsldatedlg.h"
#include "qsoedit/groupqsodlg.h"
#include "qsoedit/inputstringdialog.h"
#include "qsoedit/manualqsodlg.h"
#include "services/qslsettings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// Times are built in UTC on one fixed date, so a comparison with what the logbook returns does not
// depend on the time zone of the machine running the tests.
QDateTime at(int iHour, int iMin, int iSec = 0)
{
    return QDateTime(QDate(2025, 6, 1), QTime(iHour, iMin, iSec), Qt::UTC);
}

// Finds a widget by object name anywhere below the dialog. findChild also matches the type, so a
// widget with that name but of another class gives null and the warning too. The warning names the
// widget, which a plain null pointer would not.
template <class T> T *child(QWidget *pDlg, const char *pszName)
{
    T *p = pDlg->findChild<T *>(QString::fromLatin1(pszName));
    if (!p)
        qWarning("no child %s", pszName);
    return p;
}

// A row of the log read back by SQL: column -> text.
QVariant column(quint32 uiRecId, const QString &stColumn)
{
    // A query built without a database uses Qt's default connection, so this reads through the
    // application's side, while sqlite() below goes to the file by its path.
    QSqlQuery q;
    // SQL cannot bind a column name, so it goes into the statement text; the record id is bound as
    // a value.
    q.prepare(QStringLiteral("SELECT %1 FROM tbl_logQSO WHERE recId = ?").arg(stColumn));
    q.addBindValue(uiRecId);
    // A failed query and a missing row look alike to the caller: both give an invalid QVariant,
    // which toUInt() turns into 0.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

} // namespace

// Qt Test runs the slots in the order declared, over one logbook that is filled once and not put
// back between tests. A test that saves changes its row for good, so a new test should take a
// storedQso index of its own. Where an index is shared, as 12 is by sendQslToEQsl and
// groupEditApplies, the later test compares with a copy it takes itself and not with fixture
// values.
class TstQsoEditDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editShowsRecordAndResolverZones();
    void saveWritesFormAndKeepsEndAfterStart();
    void newModeShowsLogBarQsoAndOwnCall();
    void duplicateNewQsoIsRefused();
    void locatorAndCoordinates_data();
    void locatorAndCoordinates();
    void editingKeepsLocationConsistent();
    void qslStates();
    void geometryKept();
    void frequencyWholeHertz_data();
    void frequencyWholeHertz();
    void cardPreviewFollowsEQslReceived();
    void cardPlaceholder_data();
    void cardPlaceholder();
    void cardPlaceholderClick();
    void takeCardFileShowsNewCard();
    void changeCountryThenSave();
    void refusedStoreKeepsForm_data();
    void refusedStoreKeepsForm();
    void newQsoSavedTwiceIsOneRow();
    void sendQslToEQsl_data();
    void sendQslToEQsl();
    void sendQslToLoTw_data();
    void sendQslToLoTw();
    void sendQslNewThenSaveIsOneRow();
    void sendQslCancelledSendsNothing();
    void groupEditCollects();
    void groupEditApplies();
    void qslDateDialog();
    void prefixDialog();
    void inputStringDialog();
    void dialogIcons();

private:
    // The index counts rows in recId order from 0; it is not a record id. The record is a copy, so
    // tests may change it freely before handing it to a dialog.
    QsoData storedQso(int iIndex);
    // Takes a whole statement and returns its rows as text: columns joined by "|", rows by a
    // newline. The expected strings in the tests are written in that form.
    QString sqlite(const QString &stSql) const;
    // Returns the path written, or an empty string when the file cannot be opened.
    QString writeCard(const QString &stName, int iWidth, int iHeight, const QByteArray &prefix = QByteArray());
    // A local HTTPS server as the eQSL service, a fake signing program as
    // LoTW's (it keeps the file it is given and writes stderrText to its
    // error output), and the logins of both in the settings table.
    void startQslServices(const QByteArray &stderrText = QByteArray("Final Status: Success(0)\n"));
    // Send QSL's chooser answered with the services ticked (nothing: Cancel).
    void chooseSendVia(bool bEQsl, bool bLoTw, bool bAccept = true);
    // A new-QSO dialog (handed a cleared record) over the log bar's QSO:
    // the stored QSO iIndex under the call stCall, with no QSL marks.
    std::unique_ptr<CManualQSODlg> newQsoDialog(int iIndex, const QString &stCall);
    // Counts in the file itself, so a row that the dialog holds but has not stored does not count.
    int rowCount(const QString &stCall) const
    {
        return sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stCall = '%1'").arg(stCall)).toInt();
    }

    // Made anew for each test function and each data row, so an allowance made by one, as
    // refusedStoreKeepsForm does, ends with it.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    // Holds the settings file, the logbook, the fake signing program and the files that program
    // reads and writes. The directory goes when the test object does.
    QTemporaryDir m_dir;
    // Stands in for the user. Message boxes end up in m_lEntries, m_iDialogs counts the dialogs
    // opened, and m_fnDialog is run with such a dialog to operate it.
    TypingPrompt m_prompt;
    // The same instance the dialogs use, so closing or reopening it here changes what they write
    // to. It is not owned by the test.
    CDBQuorvel &m_db = *CDBQuorvel::instance();
    // Its pointers, m_pLogBarQso and m_pSettings, are set to local variables of the tests. They
    // must be nulled before those variables end; the tests do it as soon as the dialog is built,
    // which works because the dialog takes its values in its constructor.
    FakeMainServices m_services;
    // Null except in the Send QSL tests, which create it through startQslServices; cleanup() drops
    // it.
    std::unique_ptr<kovatest::TestHttpsServer> m_pServer;
};

// Runs once. The settings file is redirected before the logbook is opened, and the logbook must be
// open before the fixture can fill it and before the band lists are reloaded. If one of the checks
// fails, Qt Test skips the test functions.
void TstQsoEditDialogs::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    setSettingsFile(m_dir.filePath(QStringLiteral("kova.ini")));
    QVERIFY(m_db.openFile(m_dir.filePath(QStringLiteral("log.db3"))));
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(40);
    QVERIFY2(r.bOk, qPrintable(r.stError));
    reloadBandLists(); // as the main window does at start
}

// Qt Test calls this before each data row as well as before each plain test, so the counts that
// tests check, such as one recorded message, start from zero every time.
void TstQsoEditDialogs::init()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_prompt.m_lEntries.clear();
    // Handlers capture local variables of a test by reference, so one left in place would touch
    // dead variables when the next test opens a dialog.
    m_prompt.m_fnDialog = nullptr;
    m_prompt.m_iDialogs = 0;
}

// The server goes first, while the recorder is still there to see what is logged as it stops.
void TstQsoEditDialogs::cleanup()
{
    m_pServer.reset();
    m_pRecorder.reset();
}

QsoData TstQsoEditDialogs::storedQso(int iIndex)
{
    QSqlQuery q;
    // The order by recId makes an index mean the same row each time as long as rows are only added
    // behind it, and no test deletes one.
    q.prepare(QStringLiteral("SELECT recId FROM tbl_logQSO ORDER BY recId LIMIT 1 OFFSET ?"));
    q.addBindValue(iIndex);
    if (!q.exec() || !q.next())
        return {};
    // The row is loaded by the application's own reader, so the tests start from the same record
    // the program would.
    return CLogDb().selectQsoByRecId(q.value(0).toUInt());
}

QString TstQsoEditDialogs::sqlite(const QString &stSql) const
{
    // Opening the file by path shows what was really stored there: a change still held in an open
    // transaction of the application would be missing.
    return peer::sqliteRows(m_dir.filePath(QStringLiteral("log.db3")), stSql).join(QLatin1Char('\n'));
}

// A PNG card of the given size in the e-card folder, with bytes before it
// as a saved service reply may have.
QString TstQsoEditDialogs::writeCard(const QString &stName, int iWidth, int iHeight, const QByteArray &prefix)
{
    // The folder need not exist yet; mkpath does nothing when it does.
    QDir().mkpath(ecardsDir());
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    // The PNG is encoded in memory first, so that other bytes can be put before it in the file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QFile file(ecardsDir() + QLatin1Char('/') + stName);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // With the 19 bytes of "HTTP/1.1 200 OK" and two line ends as prefix, the picture starts at
    // offset 19, and a reader that expects the PNG signature at offset 0 would find none.
    file.write(prefix + png);
    return file.fileName();
}

// Zones missing from the record are filled in from the resolver. The test zeroes them in its copy
// and expects the values the fixture stored, so it relies on fixture and resolver agreeing for
// this row.
void TstQsoEditDialogs::editShowsRecordAndResolverZones()
{
    QsoData qso = storedQso(3);
    QVERIFY(qso.uiRecId > 0);
    // Kept before they are cleared below; they are the expected values for the form, the stored
    // row and the dialog's record.
    const uint uiCq = qso.iCqz;
    const uint uiItu = qso.iItuz;
    QVERIFY(uiCq > 0 && uiItu > 0);
    qso.iCqz = 0;
    qso.iItuz = 0;
    // Setting a text leaves the cursor of a line edit at its end, which would scroll a narrow
    // field to the tail of the name. The cursor position 0 checked below shows that the start is
    // in view.
    qso.stName = QStringLiteral("A name long enough to need scrolling in a narrow field");

    CManualQSODlg dlg(false, qso);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit QSO"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtCall")->text(), qso.stCall);
    QCOMPARE(child<QLineEdit>(&dlg, "edtYourCall")->text(), qso.stMyCall);
    QCOMPARE(child<QLineEdit>(&dlg, "edtName")->cursorPosition(), 0);
    QCOMPARE(child<QComboBox>(&dlg, "cmbMode")->currentText(), qso.stMode);
    // The mode list holds the log's modes.
    QVERIFY(child<QComboBox>(&dlg, "cmbMode")->findText(QStringLiteral("FT8")) >= 0);
    QCOMPARE(child<QDateTimeEdit>(&dlg, "dtStar")->dateTime(), qso.dtStartTime);
    // Zones of 0 show the resolver's, and Save stores them.
    QCOMPARE(child<QLineEdit>(&dlg, "edtCQ")->text(), QString::number(uiCq));
    QCOMPARE(child<QLineEdit>(&dlg, "edtITU")->text(), QString::number(uiItu));
    QVERIFY(!child<QLineEdit>(&dlg, "edtCountry")->text().isEmpty());

    // A click instead of accept(), so that the connection of the button is tested too.
    QTest::mouseClick(child<QPushButton>(&dlg, "okButton"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(column(qso.uiRecId, QStringLiteral("iCqz")).toUInt(), uiCq);
    QCOMPARE(column(qso.uiRecId, QStringLiteral("iItuz")).toUInt(), uiItu);
    // The row still held the fixture's zones, since only the copy was zeroed. The check therefore
    // fails if Save wrote the zeros it was handed.
    QCOMPARE(sqlite(QStringLiteral("SELECT iCqz, iItuz FROM tbl_logQSO WHERE recId = %1").arg(qso.uiRecId)),
             QStringLiteral("%1|%2").arg(uiCq).arg(uiItu));
    QCOMPARE(dlg.qso().iCqz, uiCq);
}

// Fills the form by hand, saves it, and reads the row back twice: through CLogDb, which checks the
// types, and as text from the file.
void TstQsoEditDialogs::saveWritesFormAndKeepsEndAfterStart()
{
    const QsoData qso = storedQso(5);
    CManualQSODlg dlg(false, qso);
    child<QDateTimeEdit>(&dlg, "dtStar")->setDateTime(at(12, 0));
    // One minute before the start. The form accepts it, and the correction shows only in what Save
    // stores.
    child<QDateTimeEdit>(&dlg, "dtEnd")->setDateTime(at(11, 59));
    child<QDoubleSpinBox>(&dlg, "spnFrRx")->setValue(14074123.0);
    QLineEdit *pRst = child<QLineEdit>(&dlg, "edtRSTSent");
    pRst->clear();
    // Typed key by key, since setText would bypass an input mask or a validator. The blank at the
    // end is deliberate and must survive saving.
    QTest::keyClicks(pRst, QStringLiteral("579 "));
    QLineEdit *pCall = child<QLineEdit>(&dlg, "edtCall");
    pCall->selectAll();
    // Typed in lower case; the field itself turns it into capitals, before Save has any part in
    // it.
    QTest::keyClicks(pCall, QStringLiteral("dl7xx"));
    QCOMPARE(pCall->text(), QStringLiteral("DL7XX"));

    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const QsoData saved = CLogDb().selectQsoByRecId(qso.uiRecId);
    QCOMPARE(saved.dtStartTime, at(12, 0));
    QCOMPARE(saved.dtEndTime, at(12, 0)); // an end before the start is raised to it
    QCOMPARE(saved.uiFqRx, 14074123u);
    QCOMPARE(saved.stRstSent, QStringLiteral("579 ")); // as typed, not trimmed
    QCOMPARE(saved.stCall, QStringLiteral("DL7XX"));
    QCOMPARE(saved.stRstRcvd, qso.stRstRcvd);
    QCOMPARE(saved.iDxcc, qso.iDxcc); // not on the form: kept
    // SQLite's time() returns null for a text it cannot parse, so this also checks that the start
    // and end are stored in a form SQLite understands.
    QCOMPARE(sqlite(QStringLiteral("SELECT time(startTime), time(endTime), frRx FROM tbl_logQSO WHERE recId = %1")
                        .arg(qso.uiRecId)),
             QStringLiteral("12:00:00|12:00:00|14074123"));
    // Raising the end time to the start happens without asking: no message was shown.
    QVERIFY(m_prompt.m_lEntries.isEmpty());
}

// In new mode the values come from the QSO in the log bar and not from the record handed over. Two
// things are excepted: the own call, taken from the main services, and the QSL marks, which start
// clear.
void TstQsoEditDialogs::newModeShowsLogBarQsoAndOwnCall()
{
    QsoData bar;
    bar.stCall = QStringLiteral("OK1NEW");
    bar.stMode = QStringLiteral("CW");
    bar.stMyCall = QStringLiteral("XX0BAR");
    bar.stRstSent = QStringLiteral("599");
    bar.setStartTime(at(9, 30));
    bar.setEndTime(at(9, 31));
    bar.qslFlags = QsoData::QslSentPaper; // the bar's QSL marks are not the dialog's
    m_services.m_pLogBarQso = &bar;
    // This differs from the bar's XX0BAR, so the test can tell which of the two calls the dialog
    // took. It is not put back afterwards, so later new-QSO dialogs see it as well.
    m_services.m_stMyCall = QStringLiteral("DL9XYZ");

    QsoData fresh;
    // The record is empty, so a call shown in the form can only have come from the log bar.
    fresh.clear();
    CManualQSODlg dlg(true, fresh);
    // From here on the dialog works on its own copy; the accept() below no longer has a log bar to
    // ask.
    m_services.m_pLogBarQso = nullptr;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("New QSO"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtCall")->text(), QStringLiteral("OK1NEW"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtYourCall")->text(), QStringLiteral("DL9XYZ"));
    QVERIFY(!child<QCheckBox>(&dlg, "chkQSLSent")->isChecked());

    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("SELECT myCall, stRstSent FROM tbl_logQSO WHERE stCall = 'OK1NEW'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("DL9XYZ"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("599"));
    // A single row: the save did not insert the QSO twice.
    QVERIFY(!q.next());
}

// A new QSO equal to one already in the log must be reported and not stored. The log bar is given
// a copy of row 7, the form is left untouched, and the number of rows must stay the same.
void TstQsoEditDialogs::duplicateNewQsoIsRefused()
{
    QsoData existing = storedQso(7);
    // Without its id the copy looks like a QSO that was never stored, so only its contents can
    // give it away as a duplicate.
    existing.uiRecId = 0;
    QSqlQuery count;
    QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")));
    QVERIFY(count.next());
    const int nBefore = count.value(0).toInt();

    m_services.m_pLogBarQso = &existing;
    QsoData fresh;
    fresh.clear();
    CManualQSODlg dlg(true, fresh);
    m_services.m_pLogBarQso = nullptr;
    dlg.accept();
    // Rejected is 0, which is also the result of a dialog that has not finished. The check proves
    // that accept() did not go through, not that the dialog was closed.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("critical"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("Error"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stText, QStringLiteral("QSO exists!"));
    QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), nBefore);
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")), QString::number(nBefore));
}

// The first columns are the settings and the record handed over, the stShown ones what the form
// must display. Four rows come in pairs, the same input once in degrees and minutes and once in
// decimal degrees.
void TstQsoEditDialogs::locatorAndCoordinates_data()
{
    QTest::addColumn<bool>("bDegMin");
    QTest::addColumn<QString>("stLoc");
    QTest::addColumn<QString>("stLat");
    QTest::addColumn<QString>("stLon");
    QTest::addColumn<QString>("stShownLoc");
    QTest::addColumn<QString>("stShownLat");
    QTest::addColumn<QString>("stShownLon");
    // Only the locator is given. KO is the field from 20 E, 50 N; 8 adds 16 degrees and 5 adds 5,
    // so the square starts at 36 E, 55 N. It is 2 by 1 degrees in size, and its centre is 37 E,
    // 55.5 N.
    QTest::newRow("locator, degrees and minutes") << true << "KO85"
                                                  << ""
                                                  << ""
                                                  << "KO85"
                                                  << "N055 30.000"
                                                  << "E037 00.000";
    QTest::newRow("locator, decimal") << false << "KO85"
                                      << ""
                                      << ""
                                      << "KO85"
                                      << "55.5000"
                                      << "37.0000";
    // The other way round. In square KO85 the point lies 1 degree east and 0.5 degrees north of
    // the corner. A subsquare is 1/12 by 1/24 degree, so both are 12 steps, which is the letter M.
    QTest::newRow("coordinates, degrees and minutes") << true << ""
                                                      << "N055 30.000"
                                                      << "E037 00.000"
                                                      << "KO85MM"
                                                      << "N055 30.000"
                                                      << "E037 00.000";
    // The record holds degrees and minutes while the setting asks for decimals, so the text has to
    // be read and rewritten, not just shown.
    QTest::newRow("coordinates, decimal") << false << ""
                                          << "N055 30.000"
                                          << "E037 00.000"
                                          << "KO85MM"
                                          << "55.5000"
                                          << "37.0000";
    // Field letters of a locator run from A to R. Such a text stays in the form as it was, and the
    // coordinates stay empty instead of showing a made-up position.
    QTest::newRow("unreadable locator") << false << "ZZ"
                                        << ""
                                        << ""
                                        << "ZZ"
                                        << ""
                                        << "";
}

void TstQsoEditDialogs::locatorAndCoordinates()
{
    QFETCH(bool, bDegMin);
    QFETCH(QString, stLoc);
    QFETCH(QString, stLat);
    QFETCH(QString, stLon);
    SGeneralSettings settings;
    settings.m_bStringLocationFormat = bDegMin;
    // Points at a local variable; it is nulled again once the constructor has read the format.
    m_services.m_pSettings = &settings;
    QsoData qso = storedQso(2);
    // The three texts replace those of the copy. The dialog is not saved here, so row 2 is
    // unchanged for the next data row and for the next test.
    qso.stLoc = stLoc;
    qso.stLat = stLat;
    qso.stLon = stLon;
    CManualQSODlg dlg(false, qso);
    m_services.m_pSettings = nullptr;
    QCOMPARE(child<QRadioButton>(&dlg, "radioButtonString")->isChecked(), bDegMin);
    // QTEST compares with the column of that name in the current data row.
    QTEST(child<QLineEdit>(&dlg, "edtLoc")->text(), "stShownLoc");
    QTEST(child<QLineEdit>(&dlg, "edtLat")->text(), "stShownLat");
    QTEST(child<QLineEdit>(&dlg, "edtLon")->text(), "stShownLon");
}

// The position in one form must follow the position in the other. The slots are called directly
// because typing alone does not end the editing of a field: that takes Return or a loss of focus.
void TstQsoEditDialogs::editingKeepsLocationConsistent()
{
    QsoData qso = storedQso(2);
    qso.stLoc = QStringLiteral("KO85");
    qso.stLat.clear();
    qso.stLon.clear();
    CManualQSODlg dlg(false, qso);
    QLineEdit *pLoc = child<QLineEdit>(&dlg, "edtLoc");
    QLineEdit *pLat = child<QLineEdit>(&dlg, "edtLat");
    QLineEdit *pLon = child<QLineEdit>(&dlg, "edtLon");

    pLoc->clear();
    // Typed in lower case throughout. The field capitalises the first four characters and leaves
    // the subsquare letters small.
    QTest::keyClicks(pLoc, QStringLiteral("ko85ab"));
    QCOMPARE(pLoc->text(), QStringLiteral("KO85ab"));
    dlg.slotEditingLoc();
    // The subsquare letter b is one step of 1/24 degree, so the latitude is 55.0417 in decimals.
    // Switching the format then works on that rounded text: 0.0417 times 60 is 2.502 minutes,
    // where the unrounded value would give 2.500.
    QCOMPARE(pLat->text(), QsoData::formatCoordinate(55.0 + 1.0 / 24, true, 2));

    // The format buttons rewrite both coordinates.
    QTest::mouseClick(child<QRadioButton>(&dlg, "radioButtonString"), Qt::LeftButton);
    // The format switch reads the shown decimal text (55.0417) back.
    QCOMPARE(pLat->text(), QStringLiteral("N055 02.502"));
    // A six-character locator gives the corner of its subsquare, here 36 E for the letter a, while
    // the four-character KO85 in the test above gives the centre of the square, 37 E.
    QTest::mouseClick(child<QRadioButton>(&dlg, "radioButtonDouble"), Qt::LeftButton);
    QCOMPARE(pLon->text(), QStringLiteral("36.0000")); // KO85ab: the subsquare's south-west corner

    // Clearing the locator empties both coordinates.
    pLoc->clear();
    dlg.slotEditingLoc();
    QVERIFY(pLat->text().isEmpty());
    QVERIFY(pLon->text().isEmpty());

    // Coordinates typed give the locator; clearing one empties it.
    QTest::keyClicks(pLat, QStringLiteral("N055 30.000"));
    // The form is set to decimals at this point, yet degrees and minutes are accepted as input.
    // The small e becomes a capital.
    QTest::keyClicks(pLon, QStringLiteral("e037 00.000"));
    QCOMPARE(pLon->text(), QStringLiteral("E037 00.000"));
    // The slot of one coordinate reads both, so calling it once after both are typed is enough.
    dlg.slotEditingLat();
    QCOMPARE(pLoc->text(), QStringLiteral("KO85MM"));
    pLat->clear();
    // The longitude is still filled in, but one coordinate alone makes no position, so the locator
    // must go.
    dlg.slotEditingLon();
    QVERIFY(pLoc->text().isEmpty());
}

// Each QSL state is a check box with a date beside it. A box that is clear shows 1970-01-01 in a
// disabled field, because a QDateEdit cannot show an empty date. That date is a display value and
// must not reach the log.
void TstQsoEditDialogs::qslStates()
{
    QsoData qso = storedQso(0); // index 0: paper, eQSL and LoTW sent and received
    // The test needs a row that has the mark to begin with; this stops it early should the fixture
    // change.
    QVERIFY(qso.qslFlags & QsoData::QslSentPaper);
    const QDate sentDate = qso.dateQslSent;
    QVERIFY(sentDate.isValid());
    // Taken out of the copy, so that one dialog shows both cases: a state that is set and one that
    // is not.
    qso.qslFlags &= ~uint(QsoData::QslRcvdLoTW);
    qso.dateLoTWQslRcvd = QDate();

    CManualQSODlg dlg(false, qso);
    QCheckBox *pSent = child<QCheckBox>(&dlg, "chkQSLSent");
    QDateEdit *pSentDate = child<QDateEdit>(&dlg, "dtQSLSent");
    QVERIFY(pSent->isChecked());
    QCOMPARE(pSentDate->date(), sentDate);
    QVERIFY(pSentDate->isEnabled());
    QCheckBox *pLotw = child<QCheckBox>(&dlg, "chkLoTWQSLRecv");
    QDateEdit *pLotwDate = child<QDateEdit>(&dlg, "dtLoTWQSLRecv");
    QVERIFY(!pLotw->isChecked());
    QCOMPARE(pLotwDate->date(), QDate(1970, 1, 1));
    QVERIFY(!pLotwDate->isEnabled());

    // Unchecking shows 1970-01-01, disabled; checking a state without a
    // date shows today.
    QTest::mouseClick(pSent, Qt::LeftButton);
    QCOMPARE(pSentDate->date(), QDate(1970, 1, 1));
    QCOMPARE(pSentDate->text(), QStringLiteral("01.01.1970"));
    QVERIFY(!pSentDate->isEnabled());
    QTest::mouseClick(pLotw, Qt::LeftButton);
    QCOMPARE(pLotwDate->date(), QDate::currentDate());
    // Changed from today to a fixed date, so that the stored value can be told from the one the
    // click filled in.
    pLotwDate->setDate(QDate(2025, 3, 5));

    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const uint uiFlags = column(qso.uiRecId, QStringLiteral("qslFlags")).toUInt();
    QCOMPARE(uiFlags & QsoData::QslSentPaper, 0u);
    QVERIFY(uiFlags & QsoData::QslRcvdLoTW);
    const QsoData saved = CLogDb().selectQsoByRecId(qso.uiRecId);
    // Flag and date are stored apart. The field showed 1970-01-01 when Save ran, but the record
    // keeps the earlier date.
    QCOMPARE(saved.dateQslSent, sentDate); // the bit goes, the date stays
    QCOMPARE(saved.dateLoTWQslRcvd, QDate(2025, 3, 5));
}

// The first dialog ends with the inner block without being saved, and its size must be in the
// logbook by then. A second dialog made afterwards has to start with the same width.
void TstQsoEditDialogs::geometryKept()
{
    const QsoData qso = storedQso(1);
    {
        CManualQSODlg dlg(false, qso);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.resize(1000, 620);
        // A window system may carry out a resize later, so the width is waited for.
        QTRY_COMPARE(dlg.width(), 1000);
    }
    CManualQSODlg again(false, qso);
    QCOMPARE(again.width(), 1000);
    // The group must be ended again before going on, since the open group belongs to the logbook
    // object that the other tests share.
    QVERIFY(m_db.beginGroup(QStringLiteral("dlgManualQSO")));
    const QString stGeometry = m_db.value(QStringLiteral("geometry"));
    m_db.endGroup();
    QVERIFY(!stGeometry.isEmpty());
    // The geometry is binary data kept as hexadecimal text in a settings value, so it has to
    // decode to something.
    QVERIFY(!QByteArray::fromHex(stGeometry.toLatin1()).isEmpty());
}

// Frequencies are stored as whole hertz in 32 bits, which ends at 4294967295. The rows cover a
// fraction, the limit itself and a value beyond it, which must stop at the limit and not wrap
// round to a small number.
void TstQsoEditDialogs::frequencyWholeHertz_data()
{
    QTest::addColumn<double>("dTyped");
    QTest::addColumn<QString>("stStored");
    QTest::newRow("fraction dropped, not rounded") << 14074000.9 << "14074000";
    QTest::newRow("largest") << 4294967295.0 << "4294967295";
    QTest::newRow("beyond 32 bits stops at the largest") << 1e10 << "4294967295";
}

// The same number goes into the receive and the transmit field, and both columns are read back as
// text.
void TstQsoEditDialogs::frequencyWholeHertz()
{
    QFETCH(double, dTyped);
    const QsoData qso = storedQso(6);
    CManualQSODlg dlg(false, qso);
    auto *pRx = child<QDoubleSpinBox>(&dlg, "spnFrRx");
    pRx->setValue(dTyped);
    // No decimals may be shown. A QDoubleSpinBox set to zero decimals would not do, though: it
    // rounds on setValue, so 14074000.9 would become 14074001 where the test expects 14074000.
    QVERIFY(!pRx->text().contains(QLatin1Char('.')));
    child<QDoubleSpinBox>(&dlg, "spnFrTx")->setValue(dTyped);
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QTEST(sqlite(QStringLiteral("SELECT frRx FROM tbl_logQSO WHERE recId = %1").arg(qso.uiRecId)), "stStored");
    QTEST(sqlite(QStringLiteral("SELECT frTx FROM tbl_logQSO WHERE recId = %1").arg(qso.uiRecId)), "stStored");
}

// The card is shown just while "eQSL received" is ticked. The test ticks the box, checks place and
// contents of the preview, opens the viewer with a click, and clears the box again.
void TstQsoEditDialogs::cardPreviewFollowsEQslReceived()
{
    writeCard(QStringLiteral("card1.png"), 300, 190, QByteArray("HTTP/1.1 200 OK\r\n\r\n"));
    QsoData qso = storedQso(8);
    // The mark is removed from the copy, so the dialog opens without a preview although a card
    // file is named.
    qso.qslFlags &= ~uint(QsoData::QslRcvdEQsl);
    qso.stCardFileName = QStringLiteral("card1.png");
    CManualQSODlg dlg(false, qso);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(!dlg.cardLabel()->isVisible());

    QCheckBox *pReceived = child<QCheckBox>(&dlg, "chkEQSLRecv");
    // On the box itself: a wide check box takes clicks on its text only.
    const QPoint box(6, pReceived->height() / 2);
    QTest::mouseClick(pReceived, Qt::LeftButton, {}, box);
    CHitAreaLabel *pCard = dlg.cardLabel();
    QVERIFY(pCard->isVisible());
    // The label is a small square of fixed size; the picture behind it keeps its full 300 by 190
    // pixels.
    QCOMPARE(pCard->size(), QSize(64, 64));
    QCOMPARE(dlg.cardPicture().size(), QSize(300, 190)); // found after the reply's header
    auto *pSentDate = child<QDateEdit>(&dlg, "dtEQSLSent");
    // Mapped to the dialog, because the position of a widget is relative to its parent and the
    // date field sits inside a group box.
    const QRect sentRect(pSentDate->mapTo(&dlg, QPoint(0, 0)), pSentDate->size());
    // The preview must begin at the right edge of the eQSL date and at most 16 pixels from it.
    QVERIFY2(pCard->x() >= sentRect.right() && pCard->x() <= sentRect.right() + 16,
             qPrintable(QString::number(pCard->x())));
    // Nothing of the form lies under it.
    for (QWidget *pWidget : dlg.findChildren<QWidget *>()) {
        // Skipped are the preview itself, hidden widgets and group boxes, as well as widgets that
        // are not direct children of the QSL group. The inner parts of a date field or a combo box
        // lie within their owner, which is checked.
        if (pWidget == pCard || !pWidget->isVisible() || qobject_cast<QGroupBox *>(pWidget)
            || pWidget->parentWidget() != child<QGroupBox>(&dlg, "groupBoxQsl"))
            continue;
        const QRect rect(pWidget->mapTo(&dlg, QPoint(0, 0)), pWidget->size());
        QVERIFY2(!rect.intersects(pCard->geometry()), qPrintable(pWidget->objectName()));
    }

    // A fetched card opens the viewer.
    QStringList lstOpened;
    // Only notes which dialog was opened. The handler refers to a local list, which is fine until
    // the test returns; init() removes it before the next one.
    m_prompt.m_fnDialog = [&](QDialog *pDialog) { lstOpened << pDialog->objectName(); };
    QTest::mouseClick(pCard, Qt::LeftButton);
    QCOMPARE(lstOpened, QStringList {QStringLiteral("ECardViewer")});

    QTest::mouseClick(pReceived, Qt::LeftButton, {}, box);
    // Clearing the box must also drop the picture, not just hide the label.
    QVERIFY(!pCard->isVisible());
    QVERIFY(dlg.cardPicture().isNull());
}

// Two outcomes are told apart. A card that cannot be taken from the folder gives a placeholder
// picture; a file that is there but holds no picture gives none at all.
void TstQsoEditDialogs::cardPlaceholder_data()
{
    QTest::addColumn<QString>("stCardFile");
    QTest::addColumn<bool>("bPlaceholder");
    QTest::newRow("missing file") << "nothere.jpg" << true;
    QTest::newRow("no file name") << "" << true;
    QTest::newRow("name leading out of the folder") << "../outside.png" << true;
    QTest::newRow("link leading out of the folder") << "link.png" << true;
    QTest::newRow("not a picture") << "junk.jpg" << false;
}

void TstQsoEditDialogs::cardPlaceholder()
{
    QFETCH(QString, stCardFile);
    QFETCH(bool, bPlaceholder);
    QDir().mkpath(ecardsDir());
    // A picture beside the card folder, reached by a name or a link.
    const QString stOutside = QFileInfo(ecardsDir()).absolutePath() + QStringLiteral("/outside.png");
    // A valid picture of 300 by 200 pixels, so a dialog that followed the name or the link would
    // show that size and fail the check for 64 by 64.
    QImage(300, 200, QImage::Format_RGB32).save(stOutside);
    // On later data rows the link is already there and the call fails, which changes nothing.
    QFile::link(stOutside, ecardsDir() + QStringLiteral("/link.png"));
    {
        // A large file with no picture in it ends at once, empty.
        QFile junk(ecardsDir() + QStringLiteral("/junk.jpg"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4 shifted left by 20 is 4194304 bytes. The block around it closes the file, so the
        // contents are written out before the dialog reads them.
        junk.write(QByteArray(4 << 20, 'x'));
    }
    QsoData qso = storedQso(8);
    qso.qslFlags |= QsoData::QslRcvdEQsl;
    qso.stCardFileName = stCardFile;
    QElapsedTimer timer;
    timer.start();
    CManualQSODlg dlg(false, qso);
    // A picture may start after other bytes, so the file is searched for one. The limit catches a
    // search that tries to decode at each offset, which would take far longer on 4 MiB.
    QVERIFY(timer.elapsed() < 5000);
    if (bPlaceholder) {
        QCOMPARE(dlg.cardPicture().size(), QSize(64, 64));
    } else {
        QVERIFY(dlg.cardPicture().isNull());
    }
    // isVisible() would be false for every child, as the dialog itself is not shown. isHidden()
    // tells whether the label was hidden explicitly.
    QVERIFY(!dlg.cardLabel()->isHidden());
}

// A click on the placeholder means that the card should be fetched, and the dialog leaves that to
// the QSO list it was opened from. The three dialogs have the list as parent, another widget as
// parent, and the list again but with the e-card turned off.
void TstQsoEditDialogs::cardPlaceholderClick()
{
    QsoData qso = storedQso(8);
    qso.qslFlags |= QsoData::QslRcvdEQsl;
    qso.stCardFileName = QStringLiteral("nothere.jpg");
    // Under the QSO list: the list is asked for the card, once.
    SearchResultsDlg list(nullptr, QString());
    QSignalSpy asked(&list, &SearchResultsDlg::signalShowQSLCard);
    {
        CManualQSODlg dlg(false, qso, &list);
        QTest::mouseClick(dlg.cardLabel(), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        // The signal carries the whole record; its id shows that it is the QSO of this dialog.
        QCOMPARE(asked.at(0).at(0).value<QsoData>().uiRecId, qso.uiRecId);
    }
    // Anywhere else nothing happens; with the e-card off neither.
    QWidget other;
    CManualQSODlg dlg(false, qso, &other);
    QTest::mouseClick(dlg.cardLabel(), Qt::LeftButton);
    CManualQSODlg off(false, qso, &list);
    off.disableECard();
    // Called directly, so that the refusal is tested in the slot itself and not merely in the
    // label.
    off.onECardClicked();
    // Still the one request of the first dialog. The dialog count of zero shows that the viewer
    // does not open for a placeholder either.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(m_prompt.m_iDialogs, 0);
}

// A card can arrive while the dialog is open. The dialog starts with a name for which there is no
// file, and is then handed the stored record with the new name.
void TstQsoEditDialogs::takeCardFileShowsNewCard()
{
    QsoData qso = storedQso(8);
    qso.qslFlags |= QsoData::QslRcvdEQsl;
    qso.stCardFileName = QStringLiteral("notyet.jpg");
    CManualQSODlg dlg(false, qso);
    QCOMPARE(dlg.cardPicture().width(), 64);
    // Written after the dialog was built, so the picture can only appear if takeCardFile loads it
    // anew.
    writeCard(QStringLiteral("fetched.png"), 240, 150);
    QsoData stored = qso;
    stored.stCardFileName = QStringLiteral("fetched.png");
    dlg.takeCardFile(stored);
    QCOMPARE(dlg.cardPicture().size(), QSize(240, 150));
    // The name must reach the dialog's own record too and not just the preview.
    QCOMPARE(dlg.qso().stCardFileName, QStringLiteral("fetched.png"));

    // Off for a dialog of the QSL list.
    CManualQSODlg off(false, qso);
    off.disableECard();
    off.takeCardFile(stored);
    QCOMPARE(off.qso().stCardFileName, QStringLiteral("notyet.jpg"));
}

void TstQsoEditDialogs::changeCountryThenSave()
{
    const qint32 iJapan = countryCodeByName(QStringLiteral("Japan"));
    QVERIFY(iJapan > 0);
    QsoData qso = storedQso(9);
    // Looks for a QSO that is not with Japan yet, since choosing the same country again would
    // prove nothing. The check below fails if the search ran past the last row.
    for (int i = 10; qso.iDxcc == uint(iJapan); ++i)
        qso = storedQso(i);
    QVERIFY(qso.uiRecId > 0);
    CManualQSODlg dlg(false, qso);
    // Plays the user in the prefix dialog, which opens inside the click further down; the handler
    // has to be in place before that.
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pCountries = child<QComboBox>(pDialog, "cmbCountryList");
        // Chosen by the entity code kept as item data, so the wording of the list does not matter.
        pCountries->setCurrentIndex(pCountries->findData(iJapan));
        // Emits the signal that an OK click would cause, without having to find the button.
        QMetaObject::invokeMethod(child<QDialogButtonBox>(pDialog, "buttonBox"), "accepted");
    };
    QTest::mouseClick(child<QPushButton>(&dlg, "btnChangePfx"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&dlg, "edtCountry")->text(), QStringLiteral("Japan"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtCQ")->text(), QStringLiteral("25"));
    QLineEdit *pState = child<QLineEdit>(&dlg, "edtDomain");
    // Typed after the country was chosen. What the user enters last must win over the state that
    // came with the country.
    pState->setText(QStringLiteral("Typed state"));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The ITU zone 45 was not looked at in the form, so this is where the test checks that it
    // changed along with the CQ zone.
    QCOMPARE(sqlite(QStringLiteral("SELECT iDxcc, iCqz, iItuz, stCountry, stState FROM tbl_logQSO WHERE recId = %1")
                        .arg(qso.uiRecId)),
             QStringLiteral("%1|25|45|Japan|Typed state").arg(iJapan));
}

namespace {

// How a test makes the logbook refuse a store.
enum class Refusal { QueryOnly, Closed, ReadOnlyFile };

// The logbook file made read-only and opened again, for as long as it
// lives. For root, whom file modes do not stop, the file is made immutable
// as well (chattr): SQLite then opens it for reading only.
class ReadOnlyLogbookFile
{
public:
    // The order matters. The mode and the immutable flag must be set before the logbook is opened
    // again, because a connection opened earlier keeps its right to write whatever the file mode
    // says.
    explicit ReadOnlyLogbookFile(const QString &stPath) : m_stPath(stPath)
    {
        m_bModeSet = QFile::setPermissions(m_stPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // execute() returns the exit code, or a negative number when the program cannot be
        // started. Anything but 0 leaves the flag false, for instance on a file system without
        // such attributes.
        if (::geteuid() == 0)
            m_bImmutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_stPath}) == 0;
        m_bOpen = CDBQuorvel::instance()->openFile(m_stPath);
    }
    // Undoes the steps so that each one is possible: an immutable file refuses a change of mode,
    // so that flag goes first, and the logbook is opened last to be writable again. It also runs
    // when a check ends the test early.
    ~ReadOnlyLogbookFile()
    {
        if (m_bImmutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_stPath});
        QFile::setPermissions(m_stPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        CDBQuorvel::instance()->openFile(m_stPath);
    }
    // Tells whether the file is really protected. For root the mode alone is not enough, so the
    // test stops here instead of expecting a refusal that would not come.
    bool isReadOnly() const { return m_bModeSet && m_bOpen && (::geteuid() != 0 || m_bImmutable); }

private:
    QString m_stPath;
    bool m_bModeSet = false;
    // True only after chattr has set the flag, so the destructor does not try to remove one that
    // was never there.
    bool m_bImmutable = false;
    bool m_bOpen = false;
};

} // namespace

void TstQsoEditDialogs::refusedStoreKeepsForm_data()
{
    QTest::addColumn<bool>("bNew");
    // The way of refusing travels as an int, which Qt Test can store in a table without
    // registering the enum as a metatype.
    QTest::addColumn<int>("iRefusal");
    QTest::addColumn<QString>("stText");
    const int iQueryOnly = int(Refusal::QueryOnly);
    const int iClosed = int(Refusal::Closed);
    const int iFile = int(Refusal::ReadOnlyFile);
    // For a new QSO the message has a line of its own before the database's reason; for an edited
    // one only the reason is expected. The texts are looked up within the message, so more may
    // stand around them.
    QTest::newRow("new, read-only logbook")
        << true << iQueryOnly << "Insert new QSO FAILED!\nattempt to write a readonly database";
    QTest::newRow("edit, read-only logbook") << false << iQueryOnly << "readonly database";
    QTest::newRow("new, closed logbook") << true << iClosed << "Insert new QSO FAILED!\nThe logbook is not open.";
    QTest::newRow("edit, closed logbook") << false << iClosed << "The logbook is not open.";
    QTest::newRow("new, logbook file made read-only")
        << true << iFile << "Insert new QSO FAILED!\nattempt to write a readonly database";
    QTest::newRow("edit, logbook file made read-only") << false << iFile << "readonly database";
}

// When the logbook does not take the QSO, the user must get one message and keep the form with
// everything typed. The same form is then saved again with the logbook restored, which shows that
// the failed attempt left no trace in the dialog.
void TstQsoEditDialogs::refusedStoreKeepsForm()
{
    QFETCH(bool, bNew);
    QFETCH(int, iRefusal);
    QFETCH(QString, stText);
    const bool bClosed = iRefusal == int(Refusal::Closed);
    // The number of rows would reveal an insert and the total length of the notes an edit. Both
    // are compared again after the refusal.
    const QString stRows = sqlite(QStringLiteral("SELECT COUNT(*), SUM(LENGTH(stInfo)) FROM tbl_logQSO"));
    QsoData qso = storedQso(10);
    if (bNew) {
        qso.uiRecId = 0;
        // A call of its own per way of refusing: each row's second save stores it.
        static const char *const kCalls[] = {"R3FUSEDR", "R3FUSEDC", "R3FUSEDF"};
        // Indexed by the value of the enum, so the calls must stand in the order of Refusal:
        // QueryOnly, Closed, ReadOnlyFile.
        qso.stCall = QString::fromLatin1(kCalls[iRefusal]);
        m_services.m_pLogBarQso = &qso;
    }
    QsoData handed;
    handed.clear();
    CManualQSODlg dlg(bNew, bNew ? handed : qso);
    m_services.m_pLogBarQso = nullptr;
    dlg.show();
    QLineEdit *pNotes = child<QLineEdit>(&dlg, "edtNotes");
    // The data tag makes the note different in each row, so the count at the end finds this save
    // and no earlier one.
    const QString stNote = QStringLiteral("typed before the failure: ") + QString::fromLatin1(QTest::currentDataTag());
    pNotes->setText(stNote);

    QSqlQuery q;
    // Qt prints this warning when a query runs on a closed connection, which the closed case
    // brings about on purpose.
    m_pRecorder->allow(QStringLiteral("database not open"));
    std::unique_ptr<ReadOnlyLogbookFile> pReadOnly;
    if (iRefusal == int(Refusal::ReadOnlyFile)) {
        pReadOnly = std::make_unique<ReadOnlyLogbookFile>(m_dir.filePath(QStringLiteral("log.db3")));
        QVERIFY(pReadOnly->isReadOnly());
    } else if (bClosed) {
        // Closes the connection beneath the logbook object, as if it had been lost while the
        // dialog was open.
        m_db.database().close();
    } else {
        // Lets this connection read but not write. The setting belongs to the connection and not
        // to the file, so it has to be turned off again below.
        QVERIFY(q.exec(QStringLiteral("PRAGMA query_only = ON")));
    }
    QTest::mouseClick(child<QPushButton>(&dlg, "okButton"), Qt::LeftButton);
    // The logbook is restored before anything is checked. A failing check returns from the
    // function at once and would otherwise leave the later tests without a writable log.
    if (pReadOnly)
        pReadOnly.reset();
    else if (bClosed)
        QVERIFY(m_db.openFile(m_dir.filePath(QStringLiteral("log.db3"))));
    else
        QVERIFY(QSqlQuery().exec(QStringLiteral("PRAGMA query_only = OFF")));

    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("critical"));
    QVERIFY2(m_prompt.m_lEntries.at(0).stText.contains(stText), qPrintable(m_prompt.m_lEntries.at(0).stText));
    QVERIFY(dlg.isVisible());
    // 0 is the starting value, so together with the visible window it shows that the dialog has
    // not ended.
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(pNotes->text(), stNote);
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*), SUM(LENGTH(stInfo)) FROM tbl_logQSO")), stRows);

    // The same form saves once the logbook takes it again.
    m_prompt.m_lEntries.clear();
    // Nothing was typed again; the note counted below is the one from before the failure.
    QTest::mouseClick(child<QPushButton>(&dlg, "okButton"), Qt::LeftButton);
    QVERIFY2(m_prompt.m_lEntries.isEmpty(), qPrintable(m_prompt.m_lEntries.value(0).stText));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stInfo = '%1'").arg(stNote)),
             QStringLiteral("1"));
}

// Once a new QSO is stored, the dialog must know its row. Without the id, the second save would
// insert again or be refused as a duplicate.
void TstQsoEditDialogs::newQsoSavedTwiceIsOneRow()
{
    QsoData bar = storedQso(11);
    bar.uiRecId = 0;
    bar.stCall = QStringLiteral("TW1CE");
    m_services.m_pLogBarQso = &bar;
    QsoData handed;
    handed.clear();
    CManualQSODlg dlg(true, handed);
    m_services.m_pLogBarQso = nullptr;
    // A first save (as Send QSL makes) inserts; the next one rewrites that row.
    QVERIFY(dlg.saveQSO());
    // The id given by the insert is taken into the dialog's record, which is what turns the next
    // save into an update.
    QVERIFY(dlg.qso().uiRecId > 0);
    child<QLineEdit>(&dlg, "edtNotes")->setText(QStringLiteral("second save"));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(m_prompt.m_lEntries.isEmpty());
    // With a count of 1 the maximum is simply the note of that row; the aggregate allows both to
    // be read by one statement.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*), MAX(stInfo) FROM tbl_logQSO WHERE stCall = 'TW1CE'")),
             QStringLiteral("1|second save"));
    // The dialog stays a new-QSO dialog for the user even though it now rewrites a stored row.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("New QSO"));
}

// Prepares both services, so a test can also show that the one not chosen was left alone. It must
// run before the button is clicked; the server's answers are added by the test itself.
void TstQsoEditDialogs::startQslServices(const QByteArray &stderrText)
{
    m_pServer = std::make_unique<kovatest::TestHttpsServer>();
    QVERIFY2(m_pServer->start(), qPrintable(m_pServer->errorString()));
    // The server's certificate comes from no known authority, so the network layer has to be told
    // to accept it or the HTTPS connection would fail.
    ServiceNetwork::addTestCaCertificates({m_pServer->certificate()});
    // The address stays set after the test, while each call here replaces it with that of the new
    // server.
    ServiceAddresses::setAddress(ServiceAddresses::Service::EQsl, m_pServer->url().toString());

    // The text lies in a file of its own, so it needs no quoting inside the shell script.
    const QString stErr = m_dir.filePath(QStringLiteral("tqsl-stderr"));
    QFile err(stErr);
    QVERIFY(err.open(QIODevice::WriteOnly));
    err.write(stderrText);
    err.close();
    // Removes the upload of an earlier test. A file found afterwards comes from this one, and
    // sendQslCancelledSendsNothing relies on there being none.
    QFile::remove(m_dir.filePath(QStringLiteral("tqsl-file.adi")));
    // The loop leaves the last argument in "last", which is the file to be signed, whatever
    // options come before it. The script's exit code is that of cat, so it is 0 for a refused
    // upload as well, and the outcome has to be read from the error output.
    const QString stScript = QStringLiteral("#!/bin/sh\nfor last; do :; done\ncp \"$last\" '%1'\ncat '%2' >&2\n")
                                 .arg(m_dir.filePath(QStringLiteral("tqsl-file.adi")), stErr);
    QFile script(m_dir.filePath(QStringLiteral("fake-tqsl")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(stScript.toUtf8());
    script.close();
    // The program is started directly, so it needs the right to execute; it was closed first, so
    // its text is complete on disk.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    SQslSettings settings;
    settings.bUseQslService = true;
    settings.stLoginEQsl = QStringLiteral("DL9XYZ");
    settings.pwdEQsl.edit(QStringLiteral("eqsl-secret"));
    settings.bUseLoTwService = true;
    settings.stLoginLoTW = QStringLiteral("dl9xyz");
    settings.pwdLoTW.edit(QStringLiteral("lotw-secret"));
    settings.stLocationLoTW = QStringLiteral("Home QTH");
    settings.stProgramLoTW = script.fileName();
    // Saved in the logbook's settings table, from where the dialog picks them up when the user
    // sends.
    QVERIFY(settings.save(m_db));
}

// Only installs the handler; the answer is given when a click on Send QSL opens the chooser. It
// stays in place until it is replaced or init() clears it.
void TstQsoEditDialogs::chooseSendVia(bool bEQsl, bool bLoTw, bool bAccept)
{
    // The choices are captured by value, because the handler runs after this function has
    // returned.
    m_prompt.m_fnDialog = [bEQsl, bLoTw, bAccept](QDialog *pDlg) {
        // Other dialogs are left alone, so that the handler does not look for the chooser's boxes
        // in them.
        if (pDlg->objectName() != QLatin1String("dlgSendQslVia"))
            return;
        QVERIFY(pDlg->findChild<QLabel *>());
        QCOMPARE(pDlg->findChild<QLabel *>()->text(), QStringLiteral("Send via:"));
        QCheckBox *pEQsl = child<QCheckBox>(pDlg, "chkSendEQsl");
        QCheckBox *pLoTw = child<QCheckBox>(pDlg, "chkSendLoTW");
        QCOMPARE(pEQsl->text(), QStringLiteral("eQSL"));
        QCOMPARE(pLoTw->text(), QStringLiteral("LoTW"));
        // Both boxes start clear each time, even when the chooser is opened again by the same
        // dialog.
        QVERIFY(!pEQsl->isChecked() && !pLoTw->isChecked());
        pEQsl->setChecked(bEQsl);
        pLoTw->setChecked(bLoTw);
        auto *pButtons = pDlg->findChild<QDialogButtonBox *>();
        QTest::mouseClick(pButtons->button(bAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    };
}

// The page is the server's reply. The status is 200 in both cases, so the dialog has to find
// success or refusal in the text.
void TstQsoEditDialogs::sendQslToEQsl_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("bTicked");
    QTest::newRow("accepted") << QByteArray("<HTML><BODY>Result: 1 out of 1 records added<BR></BODY></HTML>") << true;
    QTest::newRow("refused") << QByteArray("<HTML><BODY>Error: No match on eQSL_User/eQSL_Pswd</BODY></HTML>") << false;
}

// Follows one click from the form to the server and back: the request carries the form, the reply
// sets the box or leaves it, and the QSO is saved in both cases with the dialog still open.
void TstQsoEditDialogs::sendQslToEQsl()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, bTicked);
    startQslServices();
    // The answer is queued before the click, since sending and saving are finished when the click
    // returns.
    m_pServer->addAnswer({200, {}, page});
    QsoData qso = storedQso(12);
    qso.qslFlags = 0;
    qso.dateEQslSent = QDate(2024, 2, 3); // kept while the box stays clear
    CManualQSODlg dlg(false, qso);
    dlg.show();
    const QString stNote = QStringLiteral("typed before sending ") + QString::fromLatin1(QTest::currentDataTag());
    child<QLineEdit>(&dlg, "edtNotes")->setText(stNote);
    chooseSendVia(true, false);

    QPushButton *pSend = child<QPushButton>(&dlg, "btnSendQsl");
    QCOMPARE(pSend->text(), QStringLiteral(" Send QSL"));
    QTest::mouseClick(pSend, Qt::LeftButton);

    // The service got the form as typed, once, with the login.
    QCOMPARE(m_pServer->requests().size(), 1);
    const QByteArray body = m_pServer->requests().at(0).body;
    // An ADIF field states the length of its value, here 6 for the login.
    QVERIFY(body.contains("<EQSL_USER:6>DL9XYZ"));
    QVERIFY2(body.contains(stNote.toUtf8()), body.constData());
    QCOMPARE(body.count("<EOR>"), 1);
    // Its answer is always shown.
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QVERIFY(m_prompt.m_lEntries.at(0).stText.contains(bTicked ? "Result: 1 out of 1" : "Error: No match"));

    QCheckBox *pSent = child<QCheckBox>(&dlg, "chkEQSLSent");
    QDateEdit *pDate = child<QDateEdit>(&dlg, "dtEQSLSent");
    QCOMPARE(pSent->isChecked(), bTicked);
    // The kept date of 2024 is not shown while the box is clear; the field has the 1970 value
    // instead, and the log is checked for the real one below.
    QCOMPARE(pDate->date(), bTicked ? QDate::currentDate() : QDate(1970, 1, 1));
    QVERIFY(!child<QCheckBox>(&dlg, "chkLoTWQSLSent")->isChecked());
    // The save that follows ran and the dialog stays open.
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), 0);
    const QString stId = QString::number(qso.uiRecId);
    // Bit 2 is the eQSL sent mark and bit 4 the LoTW one. The note shows that the save took place
    // even when the service refused.
    QCOMPARE(sqlite(QStringLiteral("SELECT qslFlags & 2, qslFlags & 4, stInfo FROM tbl_logQSO WHERE recId = ") + stId),
             QStringLiteral("%1|0|%2").arg(bTicked ? 2 : 0).arg(stNote));
    QCOMPARE(CLogDb().selectQsoByRecId(qso.uiRecId).dateEQslSent, bTicked ? QDate::currentDate() : QDate(2024, 2, 3));

    // Save keeps what Send QSL marked.
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(sqlite(QStringLiteral("SELECT qslFlags & 2 FROM tbl_logQSO WHERE recId = ") + stId),
             QString::number(bTicked ? 2 : 0));
}

// Both rows have the script end with code 0; they differ in the final status line alone.
void TstQsoEditDialogs::sendQslToLoTw_data()
{
    QTest::addColumn<QByteArray>("stderrText");
    QTest::addColumn<bool>("bTicked");
    QTest::newRow("signed and uploaded") << QByteArray("Signing\nFinal Status: Success(0)\n") << true;
    QTest::newRow("nothing uploaded") << QByteArray("Final Status: No QSOs were uploaded(9)\n") << false;
}

// The counterpart for LoTW, where the upload is a file given to a program. The copy the fake
// program keeps is what the test inspects.
void TstQsoEditDialogs::sendQslToLoTw()
{
    QFETCH(QByteArray, stderrText);
    QFETCH(bool, bTicked);
    startQslServices(stderrText);
    QsoData qso = storedQso(13);
    qso.qslFlags = 0;
    qso.dateLoTWQslSent = QDate(2024, 2, 3); // kept while the box stays clear
    CManualQSODlg dlg(false, qso);
    dlg.show();
    child<QLineEdit>(&dlg, "edtCall")->setText(QStringLiteral("LO1TW"));
    // Another band than the stored one: the upload names the new one.
    QVERIFY(!qso.stBand.isEmpty());
    // Picks a frequency on another band than the stored one, whichever that is, so that an upload
    // with the old band cannot pass.
    const bool bOn20m = qso.stBand == QLatin1String("20m");
    child<QDoubleSpinBox>(&dlg, "spnFrTx")->setValue(bOn20m ? 7074000 : 14074000);
    chooseSendVia(false, true);
    QTest::mouseClick(child<QPushButton>(&dlg, "btnSendQsl"), Qt::LeftButton);

    // eQSL was not asked; the signing program got the form's QSO.
    QCOMPARE(m_pServer->requests().size(), 0);
    // Written by the fake program, so it exists only if that was really started with a file as its
    // last argument.
    QFile given(m_dir.filePath(QStringLiteral("tqsl-file.adi")));
    QVERIFY(given.open(QIODevice::ReadOnly));
    const QByteArray adif = given.readAll();
    QVERIFY2(adif.startsWith(QsoData::adifHeader().toUtf8().left(20)), adif.constData());
    QVERIFY2(adif.contains("<CALL:5>LO1TW"), adif.constData());
    // The band must follow the frequency on the form, and the frequency is given in megahertz:
    // 7074000 Hz is written as 7.074, five characters, and 14074000 Hz as 14.074, six.
    QVERIFY2(bOn20m ? adif.contains("<FREQ:5>7.074") && adif.contains("<BAND:3>40m")
                    : adif.contains("<FREQ:6>14.074") && adif.contains("<BAND:3>20m"),
             adif.constData());
    QCOMPARE(adif.count("<EOR>"), 1);
    QVERIFY(adif.endsWith("\n"));

    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, bTicked ? QStringLiteral("information") : QStringLiteral("critical"));
    QCOMPARE(child<QCheckBox>(&dlg, "chkLoTWQSLSent")->isChecked(), bTicked);
    QCOMPARE(child<QDateEdit>(&dlg, "dtLoTWQSLSent")->date(), bTicked ? QDate::currentDate() : QDate(1970, 1, 1));
    QVERIFY(!child<QCheckBox>(&dlg, "chkEQSLSent")->isChecked());
    // The flags started at 0 and are compared as a whole, so no other mark may have been set along
    // the way.
    QCOMPARE(sqlite(QStringLiteral("SELECT qslFlags, stCall FROM tbl_logQSO WHERE recId = %1").arg(qso.uiRecId)),
             QStringLiteral("%1|LO1TW").arg(bTicked ? 4 : 0));
    QCOMPARE(CLogDb().selectQsoByRecId(qso.uiRecId).dateLoTWQslSent,
             bTicked ? QDate::currentDate() : QDate(2024, 2, 3));
}

std::unique_ptr<CManualQSODlg> TstQsoEditDialogs::newQsoDialog(int iIndex, const QString &stCall)
{
    QsoData bar = storedQso(iIndex);
    bar.uiRecId = 0;
    bar.qslFlags = 0;
    bar.stCall = stCall;
    m_services.m_pLogBarQso = &bar;
    QsoData handed;
    handed.clear();
    auto pDlg = std::make_unique<CManualQSODlg>(true, handed);
    // The local record ends with this function, so the pointer to it must not outlive the
    // constructor call.
    m_services.m_pLogBarQso = nullptr;
    pDlg->show();
    return pDlg;
}

// Sending a new QSO has to store it, and pressing Save afterwards must update that row and not add
// a second one. Both services are used in one go.
void TstQsoEditDialogs::sendQslNewThenSaveIsOneRow()
{
    startQslServices();
    m_pServer->addAnswer({200, {}, "<HTML><BODY>Result: 1 out of 1 records added<BR></BODY></HTML>"});
    const std::unique_ptr<CManualQSODlg> pDlg = newQsoDialog(14, QStringLiteral("SE1ND"));
    CManualQSODlg &dlg = *pDlg;
    // Changed on the form after it was filled from the log bar, so the mode in the request shows
    // that the form is sent and not the bar's QSO.
    child<QComboBox>(&dlg, "cmbMode")->setCurrentText(QStringLiteral("FT4"));
    chooseSendVia(true, true);
    QTest::mouseClick(child<QPushButton>(&dlg, "btnSendQsl"), Qt::LeftButton);
    QCOMPARE(m_pServer->requests().size(), 1);
    QVERIFY(m_pServer->requests().at(0).body.contains("<MODE:3>FT4"));
    QVERIFY(child<QCheckBox>(&dlg, "chkEQSLSent")->isChecked());
    QVERIFY(child<QCheckBox>(&dlg, "chkLoTWQSLSent")->isChecked());
    QCOMPARE(rowCount(QStringLiteral("SE1ND")), 1);
    QVERIFY(dlg.qso().uiRecId > 0);

    child<QLineEdit>(&dlg, "edtNotes")->setText(QStringLiteral("after sending"));
    QTest::mouseClick(child<QPushButton>(&dlg, "okButton"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(m_prompt.count(QStringLiteral("critical")), 0);
    // 6 is bits 2 and 4 together, so both sent marks must have survived the second save.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*), MAX(stInfo), MAX(stMode), MAX(qslFlags & 6) FROM tbl_logQSO "
                                   "WHERE stCall = 'SE1ND'")),
             QStringLiteral("1|after sending|FT4|6"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("New QSO"));
}

void TstQsoEditDialogs::sendQslCancelledSendsNothing()
{
    startQslServices();
    const std::unique_ptr<CManualQSODlg> pDlg = newQsoDialog(15, QStringLiteral("CA1NCL"));
    CManualQSODlg &dlg = *pDlg;
    // The order matters, as both rounds use the same dialog: after Cancel no row may exist, and
    // after OK there is one. The dialog count adds up over the rounds, hence 1 and then 2.
    for (bool bAccept : {false, true}) {
        // Cancel, or OK with no service ticked: nothing is sent, and only
        // OK saves.
        chooseSendVia(false, false, bAccept);
        QTest::mouseClick(child<QPushButton>(&dlg, "btnSendQsl"), Qt::LeftButton);
        QCOMPARE(m_prompt.m_iDialogs, bAccept ? 2 : 1);
        QCOMPARE(m_pServer->requests().size(), 0);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("tqsl-file.adi"))));
        QCOMPARE(rowCount(QStringLiteral("CA1NCL")), bAccept ? 1 : 0);
        QVERIFY(dlg.isVisible());
    }
    // With nothing sent there is nothing to report, so no message appears in either round.
    QVERIFY(m_prompt.m_lEntries.isEmpty());
}

// An empty field in the group dialog means "leave as it is" and is reported as 0 or an empty text.
// The first dialog is accepted untouched to check that, the second with values typed in.
void TstQsoEditDialogs::groupEditCollects()
{
    CGroupQSODlg empty;
    QCOMPARE(empty.windowTitle(), QStringLiteral("Edit QSO(s)"));
    QCOMPARE(child<QComboBox>(&empty, "cmbMode")->currentText(), QString());
    QVERIFY(child<QComboBox>(&empty, "cmbMode")->findText(QStringLiteral("FT8")) > 0);
    QTest::mouseClick(child<QPushButton>(&empty, "okButton"), Qt::LeftButton);
    QCOMPARE(empty.result(), int(QDialog::Accepted));
    const QsoData none = empty.qso();
    QCOMPARE(none.uiFqRx, 0u);
    QCOMPARE(none.uiFqTx, 0u);
    for (const QString &st : {none.stMyCall, none.stMode, none.stQTH, none.stState, none.stLoc, none.stCnty,
                              none.stIota, none.stQslSentVia, none.stRstSent, none.stRstRcvd, none.stExchgSent,
                              none.stExchgRcvd, none.stCustom, none.stInfo, none.stQslMessage})
        QVERIFY(st.isEmpty());

    CGroupQSODlg dlg;
    // The frequencies stop at the largest 32-bit number of hertz.
    child<QDoubleSpinBox>(&dlg, "spnFrTx")->setValue(1e10);
    child<QDoubleSpinBox>(&dlg, "spnFrRx")->setValue(7074000.7);
    // A mode that is not in the list can be typed, and becomes capitals like the call and the
    // locator.
    QTest::keyClicks(child<QComboBox>(&dlg, "cmbMode"), QStringLiteral("newmode"));
    QTest::keyClicks(child<QLineEdit>(&dlg, "edtYourCall"), QStringLiteral("dl1me"));
    QTest::keyClicks(child<QLineEdit>(&dlg, "edtLoc"), QStringLiteral("jo62"));
    QTest::keyClicks(child<QLineEdit>(&dlg, "edtManager"), QStringLiteral("via buro"));
    // Two blanks are a value and not an empty field, so they must come back untrimmed; this is how
    // a user can overwrite old notes with nothing visible.
    QTest::keyClicks(child<QLineEdit>(&dlg, "edtNotes"), QStringLiteral("  "));
    dlg.accept();
    const QsoData values = dlg.qso();
    QCOMPARE(values.uiFqRx, 7074000u);
    QCOMPARE(values.uiFqTx, 4294967295u);
    QCOMPARE(values.stMode, QStringLiteral("NEWMODE"));
    QCOMPARE(values.stMyCall, QStringLiteral("DL1ME"));
    QCOMPARE(values.stLoc, QStringLiteral("JO62"));
    // The manager field fills stQslSentVia, in the case it was typed; stQslVia must stay empty.
    QCOMPARE(values.stQslSentVia, QStringLiteral("via buro"));
    QVERIFY(values.stQslVia.isEmpty());
    QCOMPARE(values.stInfo, QStringLiteral("  "));
}

// Values that are set go into the QSO, the others leave it alone. Nothing is saved, so the log row
// does not change.
void TstQsoEditDialogs::groupEditApplies()
{
    QsoData carrier;
    CGroupQSODlg dlg;
    dlg.accept();
    // The record of a dialog accepted empty has nothing set, so the four values assigned below are
    // the only ones that may be carried over.
    carrier = dlg.qso();
    carrier.stQslSentVia = QStringLiteral("via buro");
    carrier.stInfo = QStringLiteral("  ");
    carrier.stMode = QStringLiteral("NEWMODE");
    carrier.uiFqTx = 14074000;
    QsoData qso = storedQso(12);
    // Given a value of its own, to show that the carrier's "via buro" does not end up here.
    qso.stQslVia = QStringLiteral("MGR1");
    const QsoData before = qso;
    CGroupQSODlg::applyTo(carrier, qso);
    QCOMPARE(qso.stQslSentVia, QStringLiteral("via buro"));
    QCOMPARE(qso.stQslVia, QStringLiteral("MGR1"));
    QCOMPARE(qso.stInfo, QStringLiteral("  "));
    QCOMPARE(qso.stMode, QStringLiteral("NEWMODE"));
    QCOMPARE(qso.uiFqTx, 14074000u);
    // The carrier has 0 here, which must not be taken for a frequency.
    QCOMPARE(qso.uiFqRx, before.uiFqRx);
    QCOMPARE(qso.stCall, before.stCall);
    QCOMPARE(qso.stRstSent, before.stRstSent);
}

// One text names the state; the title puts "Edit" before it and the check box shows it as it is.
void TstQsoEditDialogs::qslDateDialog()
{
    CEditQSLDateDlg dlg(QStringLiteral("QSL Sent"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit QSL Sent"));
    QCOMPARE(dlg.checkBox()->text(), QStringLiteral("QSL Sent"));
    QCOMPARE(dlg.dateEdit()->date(), QDate(1970, 1, 1));
    QVERIFY(!dlg.dateEdit()->isEnabled());
    QVERIFY(!dlg.isChecked());
    // The field displays 1970-01-01, but the caller gets a null date as long as the box is clear.
    QVERIFY(dlg.date().isNull());

    // Tick, pick, untick, tick: today again.
    QTest::mouseClick(dlg.checkBox(), Qt::LeftButton);
    QCOMPARE(dlg.dateEdit()->date(), QDate::currentDate());
    QVERIFY(dlg.dateEdit()->isEnabled());
    dlg.dateEdit()->setDate(QDate(2024, 3, 5));
    // Clearing the box forgets the picked date: ticking it again gives today and not 5 March 2024.
    QTest::mouseClick(dlg.checkBox(), Qt::LeftButton);
    QCOMPARE(dlg.dateEdit()->date(), QDate(1970, 1, 1));
    QVERIFY(!dlg.dateEdit()->isEnabled());
    QTest::mouseClick(dlg.checkBox(), Qt::LeftButton);
    QCOMPARE(dlg.dateEdit()->date(), QDate::currentDate());
    dlg.dateEdit()->setDate(QDate(2024, 3, 5));
    dlg.accept();
    QVERIFY(dlg.isChecked());
    QCOMPARE(dlg.date(), QDate(2024, 3, 5));

    // Unticked: false and a null date.
    CEditQSLDateDlg off(QStringLiteral("EQSL Rcvd"));
    // Ticked and cleared again, so today's date has been in the field once and must not be
    // reported.
    QTest::mouseClick(off.checkBox(), Qt::LeftButton);
    QTest::mouseClick(off.checkBox(), Qt::LeftButton);
    off.accept();
    QVERIFY(!off.isChecked());
    QVERIFY(off.date().isNull());
}

// Covers an unknown entity, the order and contents of the country list, a zone typed after a
// country is chosen, and the way back to the call's own entity.
void TstQsoEditDialogs::prefixDialog()
{
    QsoData qso = storedQso(13);
    // An entity no country has: nothing selected, nothing changed.
    QsoData unknown = qso;
    unknown.iDxcc = 9999;
    {
        CEditPfxQsoDlg dlg(nullptr, unknown);
        QCOMPARE(child<QComboBox>(&dlg, "cmbCountryList")->currentIndex(), -1);
        // The ADIF text covers many fields in one comparison, so opening the dialog must not have
        // altered the record.
        QCOMPARE(dlg.qso().toAdif(), unknown.toAdif());
        QCOMPARE(dlg.qso().iDxcc, 9999u);
    }

    CEditPfxQsoDlg dlg(nullptr, qso);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit PFX QSO"));
    auto *pCountries = child<QComboBox>(&dlg, "cmbCountryList");
    QCOMPARE(pCountries->currentData().toUInt(), qso.iDxcc);
    QVERIFY(pCountries->count() > 300);
    // Items sorted by text, each with the entity's prefix, code and name.
    QStringList lstTexts;
    for (int i = 0; i < pCountries->count(); ++i)
        lstTexts << pCountries->itemText(i);
    QStringList lstSorted = lstTexts;
    // Sorting QStrings with the plain operator compares code units and not by the rules of a
    // language, so the list must be in that same order.
    std::sort(lstSorted.begin(), lstSorted.end());
    QCOMPARE(lstTexts, lstSorted);
    const int iJapan = pCountries->findData(countryCodeByName(QStringLiteral("Japan")));
    QVERIFY(iJapan >= 0);
    QCOMPARE(pCountries->itemText(iJapan), QStringLiteral("Japan (JA)"));
    QCOMPARE(pCountries->itemData(iJapan, Qt::ToolTipRole).toString(), QStringLiteral("Japan"));

    // A country, then CQ zone 15 typed: 15 wins.
    pCountries->setCurrentIndex(iJapan);
    QCOMPARE(dlg.qso().stCountry, QStringLiteral("Japan"));
    QCOMPARE(dlg.qso().stCont, QStringLiteral("AS"));
    QCOMPARE(child<QLineEdit>(&dlg, "edtCQ")->text(), QStringLiteral("25"));
    QLineEdit *pCq = child<QLineEdit>(&dlg, "edtCQ");
    pCq->clear();
    // Choosing the country put 25 into the field, and the typed 15 replaces it. The country itself
    // stays Japan.
    QTest::keyClicks(pCq, QStringLiteral("15"));
    QMetaObject::invokeMethod(child<QDialogButtonBox>(&dlg, "buttonBox"), "accepted");
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.qso().iCqz, 15u);
    QCOMPARE(dlg.qso().iDxcc, uint(countryCodeByName(QStringLiteral("Japan"))));

    // "Default" puts back the call's own entity.
    QTest::mouseClick(child<QPushButton>(&dlg, "btnDefault"), Qt::LeftButton);
    DxccInfoData info;
    // The expected values come from the resolver and not from the stored row, because "Default"
    // looks the call up again. The return value is the prefix number, the rest is filled into
    // info.
    const qint32 iPfx = lookupDxccInfo(qso.stCall, info);
    const QsoData back = dlg.qso();
    QCOMPARE(back.iDxcc, uint(countryCodeByName(info.CountryName)));
    QCOMPARE(back.uiDxPfx, uint(iPfx));
    QCOMPARE(back.iCqz, uint(info.Waz));
    QCOMPARE(back.iItuz, uint(info.Itu));
    QCOMPARE(back.stCountry, info.CountryName);
    QCOMPARE(back.stCont, info.Continent);
    QCOMPARE(back.stState, info.DomainInfo);
    // The list must follow too, or the form would show Japan beside the data of another country.
    QCOMPARE(pCountries->currentData().toUInt(), back.iDxcc);
    QCOMPARE(child<QLineEdit>(&dlg, "edtCQ")->text(), QString::number(info.Waz));
}

void TstQsoEditDialogs::inputStringDialog()
{
    CInputStringDialog dlg(QStringLiteral("Input"), QStringLiteral("Enter your state abbreviation"), QString());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Input"));
    QCOMPARE(child<QLabel>(&dlg, "label")->text(), QStringLiteral("Enter your state abbreviation"));
    QLineEdit *pEdit = child<QLineEdit>(&dlg, "lineEdit");
    // The switch acts on what is typed from then on: the NY entered here stays in capitals after
    // it is turned off, and only the c that follows is small.
    dlg.setUpperCase(true);
    QTest::keyClicks(pEdit, QStringLiteral("nY"));
    QCOMPARE(pEdit->text(), QStringLiteral("NY"));
    QVERIFY(dlg.text().isEmpty()); // nothing before OK
    dlg.setUpperCase(false);
    QTest::keyClicks(pEdit, QStringLiteral("c"));
    QCOMPARE(pEdit->text(), QStringLiteral("NYc"));
    dlg.accept();
    QCOMPARE(dlg.text(), QStringLiteral("NYc"));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    CInputStringDialog cancelled(QStringLiteral("Input"), QStringLiteral("Label"), QStringLiteral("preset"));
    QCOMPARE(child<QLineEdit>(&cancelled, "lineEdit")->text(), QStringLiteral("preset"));
    // After Cancel even the preset text is not returned, so a caller can treat an empty text as no
    // input.
    cancelled.reject();
    QVERIFY(cancelled.text().isEmpty());
}

namespace {

// The pictures of two icons compared pixel by pixel.
bool sameIcon(const QIcon &a, const QIcon &b)
{
    // QIcon has no comparison, so both are drawn at 24 pixels. Null icons count as different,
    // since otherwise two missing resources would pass as equal.
    return !a.isNull() && !b.isNull() && a.pixmap(24).toImage() == b.pixmap(24).toImage();
}

} // namespace

// Expected pictures are loaded from the resources by path, and the flag by way of the QSO's entity
// code, so a wrong path in a dialog shows up as a different image.
void TstQsoEditDialogs::dialogIcons()
{
    CCountryMap flags;
    const QIcon form(QStringLiteral(":/res/32x32/form_blue.png"));
    QVERIFY(!form.isNull());

    // Edit mode: the flag of the QSO's entity; new mode the form.
    const QsoData qso = storedQso(4);
    const QString stFlag = flagByDxccCode(qint32(qso.iDxcc));
    // Checked on its own, so that a missing flag is reported with its path and not as a wrong
    // window icon.
    QVERIFY2(!QIcon(stFlag).isNull(), qPrintable(stFlag));
    CManualQSODlg edit(false, qso);
    QVERIFY(sameIcon(edit.windowIcon(), QIcon(stFlag)));
    QsoData fresh;
    fresh.clear();
    CManualQSODlg fresh1(true, fresh);
    QVERIFY(sameIcon(fresh1.windowIcon(), form));
    QVERIFY(sameIcon(child<QPushButton>(&edit, "btnSendQsl")->icon(), QIcon(QStringLiteral(":/res/id_card24x24.png"))));

    CGroupQSODlg group;
    QVERIFY(sameIcon(group.windowIcon(), form));
    QVERIFY(sameIcon(child<QPushButton>(&group, "okButton")->icon(), QIcon(QStringLiteral(":/res/ok24x24.png"))));
    QVERIFY(sameIcon(child<QPushButton>(&group, "cancelButton")->icon(),
                     QIcon(QStringLiteral(":/res/sign_forbidden24x24.png"))));
    CEditQSLDateDlg date(QStringLiteral("QSL Rcvd"));
    QVERIFY(sameIcon(date.windowIcon(), QIcon(QStringLiteral(":/res/id_card24x24.png"))));

    // Each country of the prefix dialog carries its flag and its name.
    CEditPfxQsoDlg pfx(nullptr, qso);
    QComboBox *pCountries = child<QComboBox>(&pfx, "cmbCountryList");
    // Makes sure a country is selected before its icon and tool tip are read at that index.
    QVERIFY(pCountries->currentIndex() >= 0);
    QVERIFY(sameIcon(pCountries->itemIcon(pCountries->currentIndex()), QIcon(stFlag)));
    QCOMPARE(pCountries->itemData(pCountries->currentIndex(), Qt::ToolTipRole).toString(),
             countryNameByDxccCode(qint32(qso.iDxcc)));
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// after it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstQsoEditDialogs)
#include "tst_qsoeditdialogs.moc"

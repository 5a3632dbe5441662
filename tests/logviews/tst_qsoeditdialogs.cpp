// The QSO dialog (new and edit) and the one-line text input dialog,
// offscreen over a small logbook: what the form shows, the locator and
// coordinate rules, the QSL states, and what Save writes (read back with
// SQL) or refuses.

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/messagerecorder.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "platform/scriptedprompt.h"
#include "qsoedit/inputstringdialog.h"
#include "qsoedit/manualqsodlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QDateTime at(int iHour, int iMin, int iSec = 0)
{
    return QDateTime(QDate(2025, 6, 1), QTime(iHour, iMin, iSec), Qt::UTC);
}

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
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT %1 FROM tbl_logQSO WHERE recId = ?").arg(stColumn));
    q.addBindValue(uiRecId);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

} // namespace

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
    void inputStringDialog();

private:
    QsoData storedQso(int iIndex);

    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    QTemporaryDir m_dir;
    ScriptedUserPrompt m_prompt;
    CDBQuorvel &m_db = *CDBQuorvel::instance();
    FakeMainServices m_services;
};

void TstQsoEditDialogs::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    setSettingsFile(m_dir.filePath(QStringLiteral("kova.ini")));
    QVERIFY(m_db.openFile(m_dir.filePath(QStringLiteral("log.db3"))));
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(40);
    QVERIFY2(r.bOk, qPrintable(r.stError));
}

void TstQsoEditDialogs::init()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_prompt.m_lEntries.clear();
}

void TstQsoEditDialogs::cleanup()
{
    m_pRecorder.reset();
}

QsoData TstQsoEditDialogs::storedQso(int iIndex)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT recId FROM tbl_logQSO ORDER BY recId LIMIT 1 OFFSET ?"));
    q.addBindValue(iIndex);
    if (!q.exec() || !q.next())
        return {};
    return CLogDb().selectQsoByRecId(q.value(0).toUInt());
}

void TstQsoEditDialogs::editShowsRecordAndResolverZones()
{
    QsoData qso = storedQso(3);
    QVERIFY(qso.uiRecId > 0);
    const uint uiCq = qso.iCqz;
    const uint uiItu = qso.iItuz;
    QVERIFY(uiCq > 0 && uiItu > 0);
    qso.iCqz = 0;
    qso.iItuz = 0;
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

    QTest::mouseClick(child<QPushButton>(&dlg, "okButton"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(column(qso.uiRecId, QStringLiteral("iCqz")).toUInt(), uiCq);
    QCOMPARE(column(qso.uiRecId, QStringLiteral("iItuz")).toUInt(), uiItu);
    QCOMPARE(dlg.qso().iCqz, uiCq);
}

void TstQsoEditDialogs::saveWritesFormAndKeepsEndAfterStart()
{
    const QsoData qso = storedQso(5);
    CManualQSODlg dlg(false, qso);
    child<QDateTimeEdit>(&dlg, "dtStar")->setDateTime(at(12, 0));
    child<QDateTimeEdit>(&dlg, "dtEnd")->setDateTime(at(11, 59));
    child<QDoubleSpinBox>(&dlg, "spnFrRx")->setValue(14074123.0);
    QLineEdit *pRst = child<QLineEdit>(&dlg, "edtRSTSent");
    pRst->clear();
    QTest::keyClicks(pRst, QStringLiteral("579 "));
    QLineEdit *pCall = child<QLineEdit>(&dlg, "edtCall");
    pCall->selectAll();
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
    QVERIFY(m_prompt.m_lEntries.isEmpty());
}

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
    m_services.m_stMyCall = QStringLiteral("DL9XYZ");

    QsoData fresh;
    fresh.clear();
    CManualQSODlg dlg(true, fresh);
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
    QVERIFY(!q.next());
}

void TstQsoEditDialogs::duplicateNewQsoIsRefused()
{
    QsoData existing = storedQso(7);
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
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("critical"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("Error"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stText, QStringLiteral("QSO exists!"));
    QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO")));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), nBefore);
}

void TstQsoEditDialogs::locatorAndCoordinates_data()
{
    QTest::addColumn<bool>("bDegMin");
    QTest::addColumn<QString>("stLoc");
    QTest::addColumn<QString>("stLat");
    QTest::addColumn<QString>("stLon");
    QTest::addColumn<QString>("stShownLoc");
    QTest::addColumn<QString>("stShownLat");
    QTest::addColumn<QString>("stShownLon");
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
    QTest::newRow("coordinates, degrees and minutes") << true << ""
                                                      << "N055 30.000"
                                                      << "E037 00.000"
                                                      << "KO85MM"
                                                      << "N055 30.000"
                                                      << "E037 00.000";
    QTest::newRow("coordinates, decimal") << false << ""
                                          << "N055 30.000"
                                          << "E037 00.000"
                                          << "KO85MM"
                                          << "55.5000"
                                          << "37.0000";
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
    m_services.m_pSettings = &settings;
    QsoData qso = storedQso(2);
    qso.stLoc = stLoc;
    qso.stLat = stLat;
    qso.stLon = stLon;
    CManualQSODlg dlg(false, qso);
    m_services.m_pSettings = nullptr;
    QCOMPARE(child<QRadioButton>(&dlg, "radioButtonString")->isChecked(), bDegMin);
    QTEST(child<QLineEdit>(&dlg, "edtLoc")->text(), "stShownLoc");
    QTEST(child<QLineEdit>(&dlg, "edtLat")->text(), "stShownLat");
    QTEST(child<QLineEdit>(&dlg, "edtLon")->text(), "stShownLon");
}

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
    QTest::keyClicks(pLoc, QStringLiteral("ko85ab"));
    QCOMPARE(pLoc->text(), QStringLiteral("KO85ab"));
    dlg.slotEditingLoc();
    QCOMPARE(pLat->text(), QsoData::formatCoordinate(55.0 + 1.0 / 24, true, 2));

    // The format buttons rewrite both coordinates.
    QTest::mouseClick(child<QRadioButton>(&dlg, "radioButtonString"), Qt::LeftButton);
    // The format switch reads the shown decimal text (55.0417) back.
    QCOMPARE(pLat->text(), QStringLiteral("N055 02.502"));
    QTest::mouseClick(child<QRadioButton>(&dlg, "radioButtonDouble"), Qt::LeftButton);
    QCOMPARE(pLon->text(), QStringLiteral("36.0000")); // KO85ab: the subsquare's south-west corner

    // Clearing the locator empties both coordinates.
    pLoc->clear();
    dlg.slotEditingLoc();
    QVERIFY(pLat->text().isEmpty());
    QVERIFY(pLon->text().isEmpty());

    // Coordinates typed give the locator; clearing one empties it.
    QTest::keyClicks(pLat, QStringLiteral("N055 30.000"));
    QTest::keyClicks(pLon, QStringLiteral("e037 00.000"));
    QCOMPARE(pLon->text(), QStringLiteral("E037 00.000"));
    dlg.slotEditingLat();
    QCOMPARE(pLoc->text(), QStringLiteral("KO85MM"));
    pLat->clear();
    dlg.slotEditingLon();
    QVERIFY(pLoc->text().isEmpty());
}

void TstQsoEditDialogs::qslStates()
{
    QsoData qso = storedQso(0); // index 0: paper, eQSL and LoTW sent and received
    QVERIFY(qso.qslFlags & QsoData::QslSentPaper);
    const QDate sentDate = qso.dateQslSent;
    QVERIFY(sentDate.isValid());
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
    QVERIFY(!pSentDate->isEnabled());
    QTest::mouseClick(pLotw, Qt::LeftButton);
    QCOMPARE(pLotwDate->date(), QDate::currentDate());
    pLotwDate->setDate(QDate(2025, 3, 5));

    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const uint uiFlags = column(qso.uiRecId, QStringLiteral("qslFlags")).toUInt();
    QCOMPARE(uiFlags & QsoData::QslSentPaper, 0u);
    QVERIFY(uiFlags & QsoData::QslRcvdLoTW);
    const QsoData saved = CLogDb().selectQsoByRecId(qso.uiRecId);
    QCOMPARE(saved.dateQslSent, sentDate); // the bit goes, the date stays
    QCOMPARE(saved.dateLoTWQslRcvd, QDate(2025, 3, 5));
}

void TstQsoEditDialogs::geometryKept()
{
    const QsoData qso = storedQso(1);
    {
        CManualQSODlg dlg(false, qso);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.resize(1000, 620);
        QTRY_COMPARE(dlg.width(), 1000);
    }
    CManualQSODlg again(false, qso);
    QCOMPARE(again.width(), 1000);
    QVERIFY(m_db.beginGroup(QStringLiteral("dlgManualQSO")));
    const QString stGeometry = m_db.value(QStringLiteral("geometry"));
    m_db.endGroup();
    QVERIFY(!stGeometry.isEmpty());
    QVERIFY(!QByteArray::fromHex(stGeometry.toLatin1()).isEmpty());
}

void TstQsoEditDialogs::inputStringDialog()
{
    CInputStringDialog dlg(QStringLiteral("Input"), QStringLiteral("Enter your state abbreviation"), QString());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Input"));
    QCOMPARE(child<QLabel>(&dlg, "label")->text(), QStringLiteral("Enter your state abbreviation"));
    QLineEdit *pEdit = child<QLineEdit>(&dlg, "lineEdit");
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
    cancelled.reject();
    QVERIFY(cancelled.text().isEmpty());
}

QTEST_MAIN(TstQsoEditDialogs)
#include "tst_qsoeditdialogs.moc"

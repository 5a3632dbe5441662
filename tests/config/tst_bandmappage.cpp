// The band plan page offscreen on a temporary logbook with the default
// rows: export and import (checked with the sqlite3 tool), the buttons that
// add, remove, deactivate and activate, the transaction of an import that
// fails, the hub's notice when the page goes, and the marks it draws.

#include "app/hub/managerslotsignal.h"
#include "config/bandmappage.h"
#include "config/bandplanfile.h"
#include "config/dlgquorvelconfig.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logbook/initdb.h"
#include "platform/scriptedprompt.h"
#include "tests/common/peertools.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QFile>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// First column of the first row as a number, read through the application's default connection. A
// failed query or an empty result gives -1, which no count can be, so a broken statement is not
// taken for "no rows".
int scalar(const QString &stSql)
{
    QSqlQuery q;
    return q.exec(stSql) && q.next() ? q.value(0).toInt() : -1;
}

// Runs a statement and reports success, for use inside QVERIFY.
bool exec(const QString &stSql)
{
    QSqlQuery q;
    if (q.exec(stSql))
        return true;
    // QVERIFY would show just the failed expression; the statement and the database's message are
    // needed to find the cause.
    qWarning() << stSql << q.lastError().text();
    return false;
}

// A file that cannot be opened reads as an empty string, so the caller's check of the contents
// fails instead.
QString readFile(const QString &stPath)
{
    QFile file(stPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Takes bytes, not a QString, so that a test can put invalid UTF-8 such as 0xFF into a file
// unchanged. A short write counts as failure.
bool writeFile(const QString &stPath, const QByteArray &baText)
{
    QFile file(stPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(baText) == baText.size();
}
} // namespace

// Each test starts from the default band plan, which init() writes with plain SQL into the one
// logbook shared by the whole run. A test queues its replies in the scripted prompt before it
// calls a slot or clicks a button, because the slot asks for them while it runs. Results are read
// in two ways: scalar() uses the application's own connection, and peer() has the sqlite3 tool
// read the file from outside, which sees committed data only.
class TstBandMapPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportWritesActiveRowsInOrder();
    void importRoundTrips();
    void importTakesDataLinesOnly();
    void commentsOnlyFileChangesNothing();
    void badLinesAreSkippedWithOneWarningEach();
    void failingImportLeavesThePlan();
    void addBandPutsARowOnTop();
    void deactivateAndActivate();
    void removalIsWrittenAtOnce();
    void removalStaysAfterTheDialogsCancel();
    void hubHearsOfChangesOnly();
    void modeChoiceIsSubmitted();
    void editorOpenWhenThePageGoes();
    void marksAreDrawn_data();
    void marksAreDrawn();

private:
    QString peer(const QString &stSql) const;
    static QString activePicture(QTableView *pShort, int iRow);
    QString path(const char *pszName) const { return m_dir.filePath(QLatin1String(pszName)); }
    QTemporaryDir m_dir;
    QString m_stDb;
    // Made anew for each test by init() and deleted by cleanup(), so no queued reply or recorded
    // entry reaches the next test.
    ScriptedUserPrompt *m_pPrompt = nullptr;
    // Filled once by initTestCase(); the tests compare their row counts with it.
    int m_nDefaultRows = 0;
};

// What the independent sqlite3 tool reads from the logbook file, a line a row.
QString TstBandMapPage::peer(const QString &stSql) const
{
    // The closing line end is added to an empty result too: no rows give "\n", a single value FT8
    // gives "FT8\n". Expected strings must end the same way.
    return peer::sqliteRows(m_stDb, stSql).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TstBandMapPage::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.info=false\nkova.*.debug=false"));
    CInitDB::defaultBandPlan(&m_nDefaultRows);
    // Pins the size of the default plan, so that a row lost or added there is noticed here before
    // the other tests run.
    QCOMPARE(m_nDefaultRows, 56);
    QVERIFY(m_dir.isValid());
    m_stDb = path("quorvel.db3");
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDb));
}

void TstBandMapPage::init()
{
    m_pPrompt = new ScriptedUserPrompt;
    // Must come before the inserts below: the trigger of failingImportLeavesThePlan() stays in the
    // logbook and would refuse the third of them.
    QVERIFY(exec(QStringLiteral("DROP TRIGGER IF EXISTS kova_test_fail")));
    QVERIFY(exec(QStringLiteral("DELETE FROM tbl_bandsList")));
    int n = 0;
    const DefaultBandRow *pRows = CInitDB::defaultBandPlan(&n);
    for (int i = 0; i < n; ++i) {
        QSqlQuery q;
        // Names six columns and leaves recId, isActive and isModified to the table's defaults. The
        // tests rely on these rows being active.
        q.prepare(QStringLiteral("INSERT INTO tbl_bandsList (bandName, modeName, trcvrName, startFq, endFq, defFq) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : {QVariant(QLatin1String(pRows[i].szBand)), QVariant(QLatin1String(pRows[i].szMode)),
                                  QVariant(QLatin1String(pRows[i].szTrcvr)), QVariant(pRows[i].uiStartFq),
                                  QVariant(pRows[i].uiEndFq), QVariant(pRows[i].uiDefFq)})
            q.addBindValue(v);
        QVERIFY(q.exec());
    }
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), m_nDefaultRows);
    // The rows were changed by SQL behind the application's back, so its band lists have to be
    // read again before a page is made.
    reloadBandLists();
}

// QtTest calls this after a failed test as well, so the prompt is freed even when a QVERIFY has
// left the test early.
void TstBandMapPage::cleanup()
{
    delete m_pPrompt;
    m_pPrompt = nullptr;
}

void TstBandMapPage::exportWritesActiveRowsInOrder()
{
    // Inactive rows must be missing from the file; the 160m rows stand for them.
    QVERIFY(exec(QStringLiteral("UPDATE tbl_bandsList SET isActive = 0 WHERE bandName = '160m'")));
    // A blank separates the fields in the file, so a name with a blank has to be written as
    // "my-band" or the line would have one field too many.
    QVERIFY(exec(QStringLiteral("UPDATE tbl_bandsList SET bandName = 'my band' WHERE bandName = '20m'")));
    const int nActive = scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList WHERE isActive = 1"));
    // Makes sure that the update hit some rows but not all; otherwise the checks below would prove
    // nothing about inactive ones.
    QVERIFY(nActive > 0 && nActive < m_nDefaultRows);
    CBandMapPage page;
    m_pPrompt->m_qFiles << path("plan.ini");
    page.slotSaveBand();
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("Save band plan"));
    QCOMPARE(m_pPrompt->m_lEntries.last().stFilter, QStringLiteral("*.ini"));
    const QString stFile = readFile(path("plan.ini"));
    QVERIFY(stFile.startsWith(BandPlanFile::header()));
    QCOMPARE(BandPlanFile::header().size(), 764);
    // Cuts off the header by its fixed length, which was checked just above, and leaves one entry
    // for each data line.
    const QStringList lstLines = stFile.mid(764).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lstLines.size(), nActive);
    QVERIFY(!stFile.mid(764).contains(QLatin1String("160m")));
    QVERIFY(stFile.contains(QLatin1String("\nmy-band ")));
    // Rows with the same start frequency may come in any order, but only the start frequency is
    // compared, so such ties do not disturb the check.
    QSqlQuery q(QStringLiteral("SELECT startFq FROM tbl_bandsList WHERE isActive = 1 ORDER BY startFq"));
    for (const QString &stLine : lstLines) {
        QVERIFY(q.next());
        const QStringList lstFields = stLine.split(QLatin1Char(' '));
        QCOMPARE(lstFields.size(), 7); // six fields and the blank at the end
        QCOMPARE(lstFields.last(), QString());
        QCOMPARE(lstFields.at(3).toInt(), q.value(0).toInt());
    }
}

void TstBandMapPage::importRoundTrips()
{
    // Brings a blank into the names, the one thing that does not survive the way through the file.
    QVERIFY(exec(QStringLiteral("UPDATE tbl_bandsList SET bandName = 'my band' WHERE bandName = '20m'")));
    // Leaves out recId and isModified, because an import numbers the rows again and marks them as
    // modified.
    const QString stRows = QStringLiteral("SELECT bandName, modeName, trcvrName, startFq, endFq, defFq, isActive "
                                          "FROM tbl_bandsList ORDER BY startFq, bandName, modeName");
    CBandMapPage page;
    m_pPrompt->m_qFiles << path("round.ini");
    page.slotSaveBand();
    // Read before the import replaces the rows. The expected text has the hyphen already, as the
    // reader does not turn it back into a blank.
    const QString stBefore = peer(stRows).replace(QLatin1String("my band"), QLatin1String("my-band"));
    // The answer is for the question whether to import, the next entry for the file dialog. Each
    // has a queue of its own.
    m_pPrompt->m_qAnswers << true;
    m_pPrompt->m_qFiles << path("round.ini");
    page.slotLoadBand();
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 0);
    QCOMPARE(peer(stRows), stBefore);
    // Every imported row counts as modified, even where its values are the same as before.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList WHERE isModified = 1")), m_nDefaultRows);
    QCOMPARE(page.planTable()->model()->rowCount(), m_nDefaultRows);
    QVERIFY(page.isChanged());
}

void TstBandMapPage::importTakesDataLinesOnly()
{
    // Of the four lines just the second is data: the first and third are comments, and the last
    // has five fields instead of six. The text after the semicolon in the second is dropped.
    QVERIFY(writeFile(path("lines.ini"), "; plan\n"
                                         "20m CW CW 14000 14070 14025 ; remark\n"
                                         ";40m CW CW 7000 7040 7020\n"
                                         "80m CW CW 3500 3600\n"));
    CBandMapPage page;
    m_pPrompt->m_qAnswers << true;
    m_pPrompt->m_qFiles << path("lines.ini");
    page.slotLoadBand();
    // A single row is left, so the import replaces the old plan and does not add to it. Its recId
    // is 0: numbering starts there. It is active and marked as modified.
    QCOMPARE(peer(QStringLiteral("SELECT recId, bandName, modeName, trcvrName, startFq, endFq, defFq, isActive, "
                                 "isModified FROM tbl_bandsList")),
             QStringLiteral("0|20m|CW|CW|14000|14070|14025|1|1\n"));
}

void TstBandMapPage::commentsOnlyFileChangesNothing()
{
    QVERIFY(writeFile(path("comments.ini"), BandPlanFile::header().toUtf8() + ";20m CW CW 14000 14070 14025\n"));
    // A dump holds the table definitions and all rows, so equal dumps mean that nothing in the
    // logbook has changed.
    const QString stDump = peer(QStringLiteral(".dump"));
    CBandMapPage page;
    m_pPrompt->m_qAnswers << true;
    m_pPrompt->m_qFiles << path("comments.ini");
    page.slotLoadBand();
    // The question comes although the file has nothing to offer; the reply is given before the
    // file is read.
    QCOMPARE(m_pPrompt->count(QStringLiteral("question")), 1);
    QCOMPARE(peer(QStringLiteral(".dump")), stDump);
    QVERIFY(!page.isChanged());
}

void TstBandMapPage::badLinesAreSkippedWithOneWarningEach()
{
    QVERIFY(writeFile(path("bad.ini"), "20m CW CW 14000 14070 14025\n"
                                       "40m\xff CW CW 7000 7040 7020\n"
                                       "80m CW CW 3500 3600 x\n"
                                           + QByteArray(10000, 'y') + "\n" + "160m CW CW 1810 1838 1820\n"));
    CBandMapPage page;
    m_pPrompt->m_qAnswers << true;
    m_pPrompt->m_qFiles << path("bad.ini");
    page.slotLoadBand();
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
    // Entry 0 is the question, entry 1 the file dialog, entry 2 the warning.
    const QString stWarning = m_pPrompt->m_lEntries.at(2).stText;
    QCOMPARE(stWarning.count(QLatin1Char('\n')), 2); // three lines named
    for (const char *pszNumber : {"line 2 ", "line 3 ", "line 4 "})
        QVERIFY2(stWarning.contains(QLatin1String(pszNumber)), qPrintable(stWarning));
    // The good lines before and after the bad ones are still imported, in the order of the file.
    QCOMPARE(peer(QStringLiteral("SELECT bandName FROM tbl_bandsList ORDER BY recId")), QStringLiteral("20m\n160m\n"));
}

void TstBandMapPage::failingImportLeavesThePlan()
{
    CBandMapPage page;
    m_pPrompt->m_qFiles << path("full.ini");
    // Exported before the trigger exists, from the unchanged plan, so the file itself is valid and
    // has far more than three rows.
    page.slotSaveBand();
    // The third insert of the import is refused.
    QVERIFY(exec(QStringLiteral("CREATE TRIGGER kova_test_fail BEFORE INSERT ON tbl_bandsList "
                                "WHEN (SELECT count(*) FROM tbl_bandsList) >= 2 "
                                "BEGIN SELECT RAISE(ABORT, 'third insert refused'); END")));
    // Taken after the trigger is created, because the dump contains the trigger too.
    const QString stDump = peer(QStringLiteral(".dump"));
    m_pPrompt->m_qAnswers << true;
    m_pPrompt->m_qFiles << path("full.ini");
    page.slotLoadBand();
    QCOMPARE(peer(QStringLiteral(".dump")), stDump);
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
    // The database's own message has to reach the operator in the warning.
    QVERIFY2(m_pPrompt->m_lEntries.last().stText.contains(QLatin1String("third insert refused")),
             qPrintable(m_pPrompt->m_lEntries.last().stText));
    // The table on the page must show the old plan again as well, not the half-done import.
    QCOMPARE(page.planTable()->model()->rowCount(), m_nDefaultRows);
    QVERIFY(!page.isChanged());
}

void TstBandMapPage::addBandPutsARowOnTop()
{
    CBandMapPage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Clicks the button instead of calling slotAddBand(), so the connection between the two is
    // tested too.
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnAddBand")), Qt::LeftButton);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), m_nDefaultRows + 1);
    QAbstractItemModel *pModel = page.planTable()->model();
    QCOMPARE(pModel->rowCount(), m_nDefaultRows + 1);
    // Columns go by number here: as the other tests show, 0 is recId, 1 the band, 2 the mode and 6
    // the default frequency. The zero in column 4 goes with the new row's place above the others.
    QCOMPARE(pModel->index(0, 4).data().toInt(), 0);
    QCOMPARE(pModel->index(0, 2).data().toString(), QStringLiteral("ALL"));
    QCOMPARE(pModel->index(0, 8).data().toInt(), 1);
    // The new row is made current and selected, so the operator can fill it in without looking for
    // it.
    QCOMPARE(page.planTable()->currentIndex().row(), 0);
    QVERIFY(page.planTable()->selectionModel()->isRowSelected(0, QModelIndex()));
    QVERIFY(page.isChanged());
}

void TstBandMapPage::deactivateAndActivate()
{
    CBandMapPage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTableView *pShort = page.shortTable();
    auto *pButton = page.findChild<QPushButton *>(QStringLiteral("btnDeactivateBand"));
    // Without a chosen band the button has nothing to act on.
    QVERIFY(!pButton->isEnabled());
    const int nBandRows = scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList WHERE bandName = '40m'"));
    // More than one row, so the test shows that the button switches the whole band and not a
    // single row.
    QVERIFY(nBandRows > 1);
    // Looked up again each time, since the row may stand elsewhere after the list is read anew.
    auto rowOf40m = [pShort] {
        for (int i = 0; i < pShort->model()->rowCount(); ++i)
            if (pShort->model()->index(i, 2).data().toString() == QLatin1String("40m"))
                return i;
        return -1;
    };
    // Counts the rows in the full plan table, which shows active bands only, so the number drops
    // to 0 once the band is switched off.
    auto rowsInPlan = [&page] {
        int n = 0;
        for (int i = 0; i < page.planTable()->model()->rowCount(); ++i)
            n += page.planTable()->model()->index(i, 1).data().toString() == QLatin1String("40m") ? 1 : 0;
        return n;
    };
    QCOMPARE(rowsInPlan(), nBandRows);
    // The second round undoes the first: it can only activate what the first has deactivated, so
    // the order matters.
    for (const bool bActivate : {false, true}) {
        const int iRow = rowOf40m();
        QVERIFY(iRow >= 0);
        const QRect cell = pShort->visualRect(pShort->model()->index(iRow, 2));
        // A real click on the cell: the button is enabled by the choice in the list. The position
        // is in viewport coordinates, as visualRect() gives them, so the viewport gets the click.
        QTest::mouseClick(pShort->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QVERIFY(pButton->isEnabled());
        QCOMPARE(pButton->text(), bActivate ? QStringLiteral("40m activate") : QStringLiteral("40m deactivate"));
        m_pPrompt->m_qAnswers << true;
        QTest::mouseClick(pButton, Qt::LeftButton);
        QCOMPARE(m_pPrompt->m_lEntries.last().stTitle,
                 bActivate ? QStringLiteral("Activate band") : QStringLiteral("Deactivate band"));
        QCOMPARE(rowsInPlan(), bActivate ? nBandRows : 0);
        QCOMPARE(pShort->model()->index(rowOf40m(), 1).data().toInt(), bActivate ? 1 : 0);
        // The choice is dropped after each switch, so the next round has to click the band again.
        QVERIFY(!pButton->isEnabled());
        // The "Active" cell shows the green tick of an active band, the red
        // cross of an inactive one.
        QCOMPARE(activePicture(pShort, rowOf40m()), bActivate ? QStringLiteral("ok") : QStringLiteral("error"));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList WHERE isActive = 0")), 0);
    QVERIFY(page.isChanged());
}

// Which picture the "Active" cell of a short-list row shows, told by its
// strongly red and strongly green pixels.
QString TstBandMapPage::activePicture(QTableView *pShort, int iRow)
{
    // grab() sees just the visible part. For a row scrolled out of view the rectangle would lie
    // outside the picture, and no pixel would be counted.
    pShort->scrollTo(pShort->model()->index(iRow, 1));
    const QImage image = pShort->viewport()->grab().toImage();
    const QRect rect = pShort->visualRect(pShort->model()->index(iRow, 1)) & image.rect();
    int nRed = 0;
    int nGreen = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c(image.pixel(x, y));
            // One channel must stand out from both others. White (255, 255, 255) passes the red
            // limit of 180 but fails green < 120, so background and grey text count as neither
            // colour.
            nRed += c.red() > 180 && c.green() < 120 && c.blue() < 120 ? 1 : 0;
            nGreen += c.green() > 150 && c.red() < 140 && c.blue() < 140 ? 1 : 0;
        }
    }
    // More than 20 pixels of one colour and none of the other are required. Anything else gives
    // the counts as text, such as "red 0 green 0", which then shows up in the failed comparison.
    if (nRed > 20 && nGreen == 0)
        return QStringLiteral("error");
    if (nGreen > 20 && nRed == 0)
        return QStringLiteral("ok");
    return QStringLiteral("red %1 green %2").arg(nRed).arg(nGreen);
}

void TstBandMapPage::removalIsWrittenAtOnce()
{
    {
        CBandMapPage page;
        page.slotDeleteBand(); // no current row: nothing asked
        QCOMPARE(m_pPrompt->count(QStringLiteral("question")), 0);
        page.planTable()->setCurrentIndex(page.planTable()->model()->index(3, 1));
        // First the refusal: the row must stay. The second call asks again for the same current
        // row and gets a yes.
        m_pPrompt->m_qAnswers << false;
        page.slotDeleteBand();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), m_nDefaultRows);
        m_pPrompt->m_qAnswers << true;
        page.slotDeleteBand();
        QCOMPARE(m_pPrompt->m_lEntries.last().stText,
                 QStringLiteral("Current band will be removed forever.\n Are you sure?"));
    }
    // Nothing is undone when the page goes without a save (a cancelled dialog).
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), m_nDefaultRows - 1);
}

// As the operator does it: the page of the configuration dialog, a band
// removed, then Cancel. The band plan has no Save of its own to undo.
void TstBandMapPage::removalStaysAfterTheDialogsCancel()
{
    {
        CDlgQuorvelConfig dlg(nullptr, CDlgQuorvelConfig::BandMapPage);
        // The cast gives null if the dialog has put another widget at this place, and the check
        // below stops the test then.
        auto *pPage = qobject_cast<CBandMapPage *>(dlg.page(CDlgQuorvelConfig::BandMapPage));
        QVERIFY(pPage);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        pPage->planTable()->setCurrentIndex(pPage->planTable()->model()->index(0, 1));
        m_pPrompt->m_qAnswers << true;
        // The clicks go through the real buttons of page and dialog, found by their object names.
        QTest::mouseClick(pPage->findChild<QPushButton *>(QStringLiteral("btnRemoveBand")), Qt::LeftButton);
        QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("Remove band"));
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        // Makes sure that the button left the dialog as a cancel; an accepted dialog would not
        // test what is meant here.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    // The dialog is gone by now, and the row is still missing.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), m_nDefaultRows - 1);
}

void TstBandMapPage::hubHearsOfChangesOnly()
{
    // Set up before the first page is made and kept over both blocks, so that it counts the
    // notices of both pages, including those sent from a destructor.
    QSignalSpy spy(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSUpdateBandList);
    {
        CBandMapPage page;
        QAbstractItemModel *pModel = page.planTable()->model();
        // Read before the edit; the id finds the row again in the database wherever it stands in
        // the table.
        const int iRecId = pModel->index(0, 0).data().toInt();
        // Sets the default frequency in the model without an editor. The slot call after it stands
        // in for the signal; its item is null.
        QVERIFY(pModel->setData(pModel->index(0, 6), 1234));
        page.slotBandItemDataChanged(nullptr);
        QCOMPARE(scalar(QStringLiteral("SELECT defFq FROM tbl_bandsList WHERE recId = %1").arg(iRecId)), 1234);
        QCOMPARE(scalar(QStringLiteral("SELECT isModified FROM tbl_bandsList WHERE recId = %1").arg(iRecId)), 1);
    }
    // Edited cells alone bring no notice, even though they are written and marked as modified.
    QCOMPARE(spy.size(), 0);
    {
        CBandMapPage page;
        page.slotAddBand();
    }
    // The added row brings exactly one notice. The size is read after the page has gone, because
    // the notice is sent then.
    QCOMPARE(spy.size(), 1);
}

void TstBandMapPage::modeChoiceIsSubmitted()
{
    CBandMapPage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.slotAddBand(); // a row added later offers the modes too
    QTableView *pTable = page.planTable();
    const QModelIndex mode = pTable->model()->index(0, 2);
    const int iRecId = pTable->model()->index(0, 0).data().toInt();
    pTable->setCurrentIndex(mode);
    // Opens the cell's editor, which Qt makes as a child of the viewport; that is why the combo
    // box is looked for there.
    pTable->edit(mode);
    auto *pCombo = pTable->viewport()->findChild<QComboBox *>();
    QVERIFY(pCombo);
    QVERIFY(pCombo->count() > 10);
    QCOMPARE(pCombo->itemText(0), QStringLiteral("ALL"));
    pCombo->setCurrentText(QStringLiteral("FT8"));
    // Emits what the delegate emits when a choice is finished, so the test does not depend on
    // focus changes or key presses.
    emit pTable->itemDelegateForColumn(2)->commitData(pCombo);
    // Read from outside by the sqlite3 tool: the choice is in the file at once, without a save.
    QCOMPARE(peer(QStringLiteral("SELECT modeName FROM tbl_bandsList WHERE recId = %1").arg(iRecId)),
             QStringLiteral("FT8\n"));
}

// A cell editor still open when the page goes is dropped, as Escape drops
// it: before, the page's hiding in its base destructor took the focus from
// the editor, whose delegate then committed it into a page already gone
// (its members destroyed) and wrote it.
void TstBandMapPage::editorOpenWhenThePageGoes()
{
    auto *pPage = new CBandMapPage;
    pPage->show();
    QVERIFY(QTest::qWaitForWindowExposed(pPage));
    QTableView *pTable = pPage->planTable();
    const QModelIndex mode = pTable->model()->index(0, 2);
    const QString stSql = QStringLiteral("SELECT modeName FROM tbl_bandsList WHERE recId = %1")
                              .arg(pTable->model()->index(0, 0).data().toInt());
    // The stored mode, read before the editor opens, both to choose a different text below and to
    // compare at the end.
    const QString stBefore = peer(stSql);
    pTable->setCurrentIndex(mode);
    pTable->edit(mode);
    auto *pCombo = pTable->viewport()->findChild<QComboBox *>();
    QVERIFY(pCombo);
    // The case depends on the focus: an editor without it would not lose it when the page hides,
    // and the test would pass without testing anything.
    QCOMPARE(QApplication::focusWidget(), pCombo);
    // Chooses a mode other than the stored one. With the same text a wrong commit would leave no
    // trace.
    pCombo->setCurrentText(stBefore == QLatin1String("FT8\n") ? QStringLiteral("CW") : QStringLiteral("FT8"));
    delete pPage;
    QCOMPARE(peer(stSql), stBefore);
}

// Each row has the SET part of an UPDATE and the mark's colour expected for it. A default
// frequency of endFq + 10 lies above the band, for example 2010 in a band that ends at 2000, and
// makes the row invalid.
void TstBandMapPage::marksAreDrawn_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("invalid") << "defFq = endFq + 10" << QColor(255, 64, 64);
    QTest::newRow("modified") << "isModified = 1" << QColor(204, 255, 51);
}

void TstBandMapPage::marksAreDrawn()
{
    QFETCH(QString, update);
    QFETCH(QColor, colour);
    // The active row with the lowest start frequency, which the page is expected to show at the
    // top as row 0.
    const int iRecId = scalar(QStringLiteral("SELECT recId FROM tbl_bandsList WHERE isActive = 1 ORDER BY startFq"));
    QVERIFY(exec(QStringLiteral("UPDATE tbl_bandsList SET %1 WHERE recId = %2").arg(update).arg(iRecId)));
    // Before the page is made, so that it starts from the changed row.
    reloadBandLists();
    CBandMapPage page;
    page.resize(700, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTableView *pTable = page.planTable();
    const QImage image = pTable->viewport()->grab().toImage();
    // Looks for one pixel of exactly the given colour in the row's band cell. The picture is in
    // device pixels and the rectangle in viewport coordinates, so the position is scaled: with a
    // picture twice as wide as the viewport, x = 10 reads pixel 20.
    auto rowHas = [&image, pTable, &colour](int iRow) {
        const QRect rect = pTable->visualRect(pTable->model()->index(iRow, 1));
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (QColor(image.pixel(x * image.width() / pTable->viewport()->width(),
                                       y * image.height() / pTable->viewport()->height()))
                    == colour)
                    return true;
        return false;
    };
    QVERIFY(rowHas(0));
    // The neighbour must be free of the colour, or a mark painted on all rows would pass too.
    QVERIFY(!rowHas(1));
}

// Supplies main() with a QApplication, which the widgets need. The moc include below it is there
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TstBandMapPage)
#include "tst_bandmappage.moc"

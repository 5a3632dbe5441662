// The older-edition import prompt on a logbook of its own: the listed logs
// (base names, unticked, full paths kept), Import with nothing ticked, two
// ticked logs counted by sqlite3 in the file and not added again by a
// second Import, "Continue" disabled while the import runs, Esc and
// "Continue", "Exit" ending the event loop with 0, and the place on the
// primary screen.

#include "app/widgets/importkova32dlg.h"
#include "app/widgets/progressdlg.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// One line of the older edition's log: own call, call, start, duration in
// minutes, then frequencies, country, mode, reports, name and QTH.
QString logLine(const QString &stCall, int iMinute)
{
    // The minute lands in the third hour of 2 January 2024: iMinute 7 gives "30705", so the whole
    // stamp reads 20240102030705. The seconds are appended separately because arg() takes up to
    // two digits after "%", and "%105" would be read as marker 10 followed by a 5.
    return QStringLiteral("DL0KOV;%1;202401020%2;90;;;7074000;7074000;DL;CW;599;579;;;Hans;Berlin;;;;;;;;;;")
        .arg(stCall)
        .arg(QStringLiteral("3%1").arg(iMinute, 2, 10, QLatin1Char('0')) + QStringLiteral("05"));
}

// Each call gets a minute of its own, counted up from iFirstMinute, so no two records of one file
// share a start time. Keep iFirstMinute plus the number of calls at 60 or below, as the minute
// goes into the stamp unchecked.
bool writeLog(const QString &stPath, const QStringList &lstCalls, int iFirstMinute)
{
    QFile f(stPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (int i = 0; i < lstCalls.size(); ++i)
        f.write((logLine(lstCalls.at(i), iFirstMinute + i) + QLatin1Char('\n')).toUtf8());
    return true;
}

// Found by object name, so renaming the list in the dialog breaks the tests that read or tick its
// entries.
QListWidget *logs(CImportKova32Dlg &dlg)
{
    return dlg.findChild<QListWidget *>(QStringLiteral("listLogs"));
}

// Gives null for an unknown name, which listsBaseNamesUnticked turns into a failure that names the
// button.
QPushButton *button(CImportKova32Dlg &dlg, const char *pszName)
{
    return dlg.findChild<QPushButton *>(QString::fromLatin1(pszName));
}

// Ticks an entry the way the user does: a click on its check box.
void tick(QListWidget *pList, int iRow)
{
    // visualItemRect answers in viewport coordinates, so the click has to go to the viewport and
    // not to the list itself. The dialog must be shown first, so that the rows are laid out; ten
    // pixels from the left edge falls on the check box instead of the text.
    const QRect r = pList->visualItemRect(pList->item(iRow));
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 10, r.center().y()));
}
} // namespace

// The log files are written once and shared, while init() gives each test an empty logbook. A test
// can therefore count QSOs from zero, whatever the tests before it imported.
class TstImportKova32Dlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsBaseNamesUnticked();
    void importWithNothingTickedImportsNothing();
    void importsTheTickedLogsOnce();
    void continueIsDisabledWhileImporting();
    void continueAndEscClose();
    void centredOnThePrimaryScreen();
    void exitEndsTheEventLoopWithZero();

private:
    int qsoCount() const;

    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
    // Declared before m_pDb, so a logbook still open at destruction is closed before its folder is
    // removed.
    QTemporaryDir m_dir;
    std::unique_ptr<CDBQuorvel> m_pDb;
    QString m_stDb;
    QStringList m_lstFiles;
};

void TstImportKova32Dlg::initTestCase()
{
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_dir.isValid());
    // The order here is the row order that the tests tick and compare by.
    m_lstFiles =
        QStringList {m_dir.filePath(QStringLiteral("2019.backup.log")), m_dir.filePath(QStringLiteral("main.log")),
                     m_dir.filePath(QStringLiteral("field day.log"))};
    // The logs hold 2, 3 and 4 QSOs with no call in common, so a total tells which were imported:
    // rows 0 and 2 give 6, row 1 alone gives 3.
    QVERIFY(writeLog(m_lstFiles.at(0), {"K1OLD", "K2OLD"}, 0));
    QVERIFY(writeLog(m_lstFiles.at(1), {"DL1AAA", "DL2BBB", "DL3CCC"}, 10));
    QVERIFY(writeLog(m_lstFiles.at(2), {"F1FDA", "F2FDB", "F3FDC", "F4FDD"}, 20));
}

void TstImportKova32Dlg::init()
{
    // Static, because it has to count across tests: the first one works in run1, the next in run2,
    // and none finds the QSOs of another.
    static int s_iRun = 0;
    m_stDb = m_dir.filePath(QStringLiteral("run%1/quorvel.db3").arg(++s_iRun));
    QDir().mkpath(QFileInfo(m_stDb).path());
    m_pDb = std::make_unique<CDBQuorvel>();
    QVERIFY(m_pDb->openFile(m_stDb));
}

void TstImportKova32Dlg::cleanup()
{
    // The logbook is closed first, so that messages from its closing come before the check.
    m_pDb.reset();
    m_pWarnings->check();
}

// Asks the sqlite3 program about the file instead of the open connection, so just what has been
// committed is counted. Output that is no number gives -1, which cannot pass for an empty logbook.
int TstImportKova32Dlg::qsoCount() const
{
    const QString st =
        peer::run(QStringLiteral("sqlite3"), {m_stDb, QStringLiteral("SELECT count(*) FROM tbl_logQSO")});
    bool bOk = false;
    const int n = st.trimmed().toInt(&bOk);
    return bOk ? n : -1;
}

void TstImportKova32Dlg::listsBaseNamesUnticked()
{
    CImportKova32Dlg dlg(m_lstFiles);
    QListWidget *pList = logs(dlg);
    QCOMPARE(pList->count(), 3);
    // The base name ends at the first dot, so "2019.backup.log" is listed as "2019".
    const QStringList lstNames {"2019", "main", "field day"};
    for (int i = 0; i < pList->count(); ++i) {
        QCOMPARE(pList->item(i)->text(), lstNames.at(i));
        QCOMPARE(pList->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(pList->item(i)->flags() & Qt::ItemIsUserCheckable);
        // The shortened text no longer identifies the file, so the path has to travel with the
        // item.
        QCOMPARE(pList->item(i)->data(Qt::UserRole).toString(), m_lstFiles.at(i));
    }
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblMessage"))->text(),
             QStringLiteral("Kova4 found installed Kova-3.2 on your computer.\n"
                            "Would You like to import QSO from Kova-3.2?"));
    for (const char *pszName : {"btnImport", "btnContinue", "btnExit"})
        QVERIFY2(button(dlg, pszName), pszName);
    QCOMPARE(button(dlg, "btnImport")->text(), QStringLiteral("Import"));
    QCOMPARE(button(dlg, "btnContinue")->text(), QStringLiteral("Continue"));
    QCOMPARE(button(dlg, "btnExit")->text(), QStringLiteral("Exit"));
}

void TstImportKova32Dlg::importWithNothingTickedImportsNothing()
{
    ScriptedUserPrompt prompt;
    CImportKova32Dlg dlg(m_lstFiles);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(button(dlg, "btnImport"), Qt::LeftButton);
    QCOMPARE(qsoCount(), 0);
    // Not even a summary box may appear when there was no file to import.
    QCOMPARE(prompt.m_lEntries.size(), 0);
    QVERIFY(dlg.isVisible());
    QVERIFY(button(dlg, "btnContinue")->isEnabled());
    QCOMPARE(dlg.findChildren<CProgressDlg *>().size(), 0);
}

void TstImportKova32Dlg::importsTheTickedLogsOnce()
{
    ScriptedUserPrompt prompt;
    CImportKova32Dlg dlg(m_lstFiles);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    tick(logs(dlg), 0);
    tick(logs(dlg), 2);
    QCOMPARE(logs(dlg)->item(0)->checkState(), Qt::Checked);
    QCOMPARE(logs(dlg)->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(logs(dlg)->item(2)->checkState(), Qt::Checked);
    QTest::mouseClick(button(dlg, "btnImport"), Qt::LeftButton);
    // Two and four QSOs, each file with its own summary.
    QCOMPARE(qsoCount(), 6);
    QCOMPARE(prompt.count(QStringLiteral("information")), 2);
    // The summaries come in list order, so entry 0 belongs to row 0 and entry 1 to row 2.
    QVERIFY(prompt.m_lEntries.at(0).stText.startsWith(QStringLiteral("Total: 2 QSO's\r\nAdded into LOG: 2")));
    QVERIFY(prompt.m_lEntries.at(1).stText.startsWith(QStringLiteral("Total: 4 QSO's\r\nAdded into LOG: 4")));
    const QString stCalls =
        peer::run(QStringLiteral("sqlite3"), {m_stDb, QStringLiteral("SELECT stCall FROM tbl_logQSO ORDER BY stCall")});
    QCOMPARE(stCalls.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList {"F1FDA", "F2FDB", "F3FDC", "F4FDD", "K1OLD", "K2OLD"}));
    // Again: the importer finds them all in the log already.
    QTest::mouseClick(button(dlg, "btnImport"), Qt::LeftButton);
    QCOMPARE(qsoCount(), 6);
    // Two boxes from the first import plus two from this one; entry 3 is the second summary for
    // row 2.
    QCOMPARE(prompt.count(QStringLiteral("information")), 4);
    QVERIFY(prompt.m_lEntries.at(3).stText.contains(QStringLiteral("Added into LOG: 0")));
    QVERIFY(dlg.isVisible());
    // The progress window has gone with the import.
    QCOMPARE(dlg.findChildren<CProgressDlg *>().size(), 0);
}

void TstImportKova32Dlg::continueIsDisabledWhileImporting()
{
    ScriptedUserPrompt prompt;
    CImportKova32Dlg dlg(m_lstFiles);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    tick(logs(dlg), 1);
    bool bSeen = false;
    // Both flags start at the opposite of what is expected, so they can pass only if the timer's
    // function has set them.
    bool bContinueEnabled = true;
    bool bProgressShown = false;
    // Runs from the import's own event processing.
    QTimer::singleShot(0, this, [&] {
        bSeen = true;
        bContinueEnabled = button(dlg, "btnContinue")->isEnabled();
        const auto progress = dlg.findChildren<CProgressDlg *>();
        bProgressShown = progress.size() == 1 && progress.first()->isVisible();
    });
    // The click returns when the import is over. The timer queued above can fire within it only if
    // the import processes events, which bSeen proves.
    QTest::mouseClick(button(dlg, "btnImport"), Qt::LeftButton);
    QVERIFY(bSeen);
    QCOMPARE(bContinueEnabled, false);
    QCOMPARE(bProgressShown, true);
    QVERIFY(button(dlg, "btnContinue")->isEnabled());
    QCOMPARE(qsoCount(), 3);
}

void TstImportKova32Dlg::continueAndEscClose()
{
    {
        CImportKova32Dlg dlg(m_lstFiles);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(button(dlg, "btnContinue"), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    {
        CImportKova32Dlg dlg(m_lstFiles);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The tick shows that Esc drops a selection and does not import it.
        tick(logs(dlg), 0);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
    }
    // Neither imported anything.
    QCOMPARE(qsoCount(), 0);
}

void TstImportKova32Dlg::centredOnThePrimaryScreen()
{
    CImportKova32Dlg dlg(m_lstFiles);
    // Starts in the corner, so the test passes only if showing the dialog moves it to the centre.
    dlg.move(0, 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint at = dlg.frameGeometry().center();
    // Halving odd sizes may shift a centre by a pixel each way: 1 across and 1 down add up to 2
    // and still pass.
    QVERIFY2((at - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 for %3,%4").arg(at.x()).arg(at.y()).arg(centre.x()).arg(centre.y())));
}

void TstImportKova32Dlg::exitEndsTheEventLoopWithZero()
{
    CImportKova32Dlg dlg(m_lstFiles);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Queued before exec(), so the click happens inside the loop; an exit() called before the loop
    // runs would have no effect.
    QTimer::singleShot(0, this, [&] { QTest::mouseClick(button(dlg, "btnExit"), Qt::LeftButton); });
    // A loop that Exit does not end fails the comparison below.
    QTimer::singleShot(10000, this, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(qsoCount(), 0);
}

QTEST_MAIN(TstImportKova32Dlg)
#include "tst_importkova32dlg.moc"

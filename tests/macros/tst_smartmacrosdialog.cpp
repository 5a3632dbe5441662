// The smart-macro editor as the macro bar opens it: on "smart-input.json"
// outside contests, on the contest's set (its slots 48-64) while one runs;
// editing and clearing rows, " Apply " into the file (read back by jq) and
// the active list, a contest without a macro file, and the holder window's
// geometry kept by stop and restored by start.

#include "macroeditortools.h"
#include "macros/controlbarex.h"
#include "macros/editmacrodlg.h"
#include "macros/smartmacrosdialog.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace macrotest;

namespace {

// In table order, so an index here is a row: 12 is INTQRZ and 15 is OnCR. The contest set holds
// the same 17 names from slot 48 on, so slot = row + 48 there.
const QStringList kSmartNames = {"Gray*",  "Gray+",   "Gray-",  "INTAGNCALL", "INTAGNNR", "INTCALLQRZ",
                                 "INTCQ",  "INTDE",   "INTDE2", "INTGA",      "INTQB4",   "INTQRL",
                                 "INTQRZ", "INTQRZ2", "INTQSL", "OnCR",       "OnTX"};

// Opens the edit dialog for a row the way the mouse does. The dialog is answered by the prompt's
// m_fnDialog, so that has to be set before this is called.
void doubleClickRow(SmartMacrosDialog *pDlg, int iRow)
{
    QTableView *pTable = pDlg->tableView();
    const QRect cell = pTable->visualRect(pDlg->tableModel()->index(iRow, 1));
    // A press first: a view takes a double click on the row it saw pressed.
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(pTable->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TstSmartMacrosDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void smartSetOutsideContests();
    void contestSetShowsItsSmartSlots();
    void applyTwiceWritesTwice();
    void contestWithoutMacroFile();
    void reopeningReplacesTheEditor();
    void stopAndStartKeepTheWindowGeometry();

private:
    // Opens the editor through the macro bar's own slot and waits for its window.
    SmartMacrosDialog *open();

    // Lives as long as the test object, so the rigs of successive tests are given the same
    // settings path.
    QTemporaryDir m_iniDir;
    std::unique_ptr<EditorRig> m_pRig;
    // These three pointers lead into m_pRig and own nothing. They are valid from init() until
    // cleanup() releases the rig.
    TypingPrompt *m_pPrompt = nullptr;
    CMacrosManager *m_pManager = nullptr;
    FakeMainServices *m_pMain = nullptr;
    std::unique_ptr<ControlBarEx> m_pBar;
};

void TstSmartMacrosDialog::initTestCase()
{
    // When this fails in initTestCase(), Qt Test skips the test functions, so none of them runs
    // without a settings folder.
    QVERIFY(m_iniDir.isValid());
}

void TstSmartMacrosDialog::init()
{
    m_pRig = std::make_unique<EditorRig>(m_iniDir.filePath(QStringLiteral("Kova4.ini")));
    // The rig is loaded before the bar is created, so the macro sets are already there when a test
    // opens the editor.
    m_pRig->load();
    m_pPrompt = &m_pRig->prompt;
    m_pManager = &m_pRig->manager;
    m_pMain = &m_pRig->main;
    m_pBar = std::make_unique<ControlBarEx>();
}

void TstSmartMacrosDialog::cleanup()
{
    // The bar goes first, while the manager and the main services inside the rig still exist.
    m_pBar.reset();
    m_pRig.reset();
}

// Returns null if the slot created no editor, which callers check. A window that does not appear
// only causes a warning here: QVERIFY leaves with a plain return and cannot be used in a function
// that returns a pointer.
SmartMacrosDialog *TstSmartMacrosDialog::open()
{
    m_pBar->slotEditSmartMacro();
    SmartMacrosDialog *pDlg = m_pBar->smartMacrosDialog();
    if (pDlg && !QTest::qWaitForWindowExposed(m_pBar->smartMacrosWindow()))
        qWarning("the smart-macro window was not shown");
    return pDlg;
}

void TstSmartMacrosDialog::smartSetOutsideContests()
{
    SmartMacrosDialog *pDlg = open();
    QVERIFY(pDlg);
    QMainWindow *pWindow = m_pBar->smartMacrosWindow();
    QVERIFY(pWindow->isWindow());
    QVERIFY(pWindow->isVisible());
    QCOMPARE(pWindow->centralWidget(), pDlg);
    // The default place is a quarter of the screen width from the left and 100 down; on a screen
    // 1920 wide that is x = 480.
    QCOMPARE(pWindow->pos(), QPoint(QGuiApplication::primaryScreen()->geometry().width() / 4, 100));
    QCOMPARE(pDlg->findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("Smart macros - smart-input.json"));
    QCOMPARE(pDlg->macroSet().type(), int(MacroSetSmart));
    QCOMPARE(pDlg->tableModel()->rowCount(), 17);
    QCOMPARE(column(pDlg->tableModel(), 0), kSmartNames);
    QCOMPARE(pDlg->tableModel()->index(15, 2).data().toString(), QStringLiteral("<INT>"));
    // isHidden() is true only for a widget hidden explicitly, so this does not depend on whether
    // its parents are on screen.
    for (const char *pszHidden : {"btnSaveAs", "btnLoadFrom", "btnImport", "comboBoxMode", "labelMode"})
        QVERIFY2(pDlg->findChild<QWidget *>(QLatin1String(pszHidden))->isHidden(), pszHidden);
    QVERIFY(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave"))->isVisible());
    // The macro bar's own buttons are not the editor's.
    QCOMPARE(m_pBar->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^pushButton_"))).size(), 0);

    // An edited row, applied: the file and the program-wide smart set.
    m_pPrompt->m_fnDialog = [](QDialog *pEdit) {
        QVERIFY(pEdit->findChild<QComboBox *>(QStringLiteral("cmbMacroType"))->isHidden());
        pEdit->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("Qrz"));
        static_cast<EditMacroDlg *>(pEdit)->accept();
    };
    doubleClickRow(pDlg, 12);
    QCOMPARE(pDlg->macroSet().macro(12).m_stLabel, QStringLiteral("Qrz"));
    QCOMPARE(pDlg->macroSet().macro(12).m_iSetType, int(MacroSetSmart));
    // Attached before the click, since a spy does not see signals emitted earlier.
    QSignalSpy accepted(pDlg, &SmartMacrosDialog::signalAccept);
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0).at(0).toString(), QStringLiteral("smart-input.json"));
    const QString stFile = macrosDir() + QStringLiteral("/smart-input.json");
    QCOMPARE(jq(QStringLiteral("length"), stFile), QStringLiteral("17"));
    // The array counts from 0 but the keys from 1, so row 12 is stored under Macros_13. Name and
    // label are read together to show that the edit changed the label and kept the name.
    QCOMPARE(jq(QStringLiteral(".[12].Macros_13 | .name + \"=\" + .label"), stFile), QStringLiteral("INTQRZ=Qrz"));
    QVERIFY(g_pSmartMacroSet);
    QCOMPARE(g_pSmartMacroSet->macros().at(12).m_stLabel, QStringLiteral("Qrz"));
    // One Apply causes one load, and the editor window stays open.
    QCOMPARE(m_pRig->iLoaded, 1);
    QVERIFY(pWindow->isVisible());
}

// The editor holds the contest's whole set of 65 macros but shows only the last 17, slots 48 to
// 64. The risk checked here is a row number used as a slot number, which would change the
// contest's ordinary macros instead.
void TstSmartMacrosDialog::contestSetShowsItsSmartSlots()
{
    m_pManager->loadMacroSet(QStringLiteral("cqww.json"), MacroSetContest);
    // A marker in slot 0. Any edit or clearing of row 0 that forgot the offset of 48 would
    // overwrite it, so it is checked after each step. It is saved before the editor opens.
    m_pManager->contestSet()->macros()[0].m_stLabel = QStringLiteral("Run");
    m_pManager->contestSet()->save();
    m_pMain->m_bContest = true;
    SmartMacrosDialog *pDlg = open();
    QVERIFY(pDlg);
    QCOMPARE(pDlg->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Smart macros - cqww.json"));
    QCOMPARE(pDlg->macroSet().type(), int(MacroSetContest));
    QCOMPARE(pDlg->macroSet().macros().size(), 65);
    QCOMPARE(pDlg->rowOffset(), 48);
    QCOMPARE(pDlg->tableModel()->rowCount(), 17);
    QCOMPARE(column(pDlg->tableModel(), 0), kSmartNames);

    // Row 0 is slot 48, for editing and for clearing.
    int iCaptionSlot = -1;
    m_pPrompt->m_fnDialog = [&iCaptionSlot](QDialog *pEdit) {
        iCaptionSlot = static_cast<EditMacroDlg *>(pEdit)->macro().m_iId;
        QCOMPARE(pEdit->findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("Label for Ctrl+Shift-F13"));
        pEdit->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("Edited48"));
        static_cast<EditMacroDlg *>(pEdit)->accept();
    };
    doubleClickRow(pDlg, 0);
    QCOMPARE(iCaptionSlot, 48);
    QCOMPARE(pDlg->macroSet().macro(48).m_stLabel, QStringLiteral("Edited48"));
    QCOMPARE(pDlg->macroSet().macro(0).m_stLabel, QStringLiteral("Run"));
    pDlg->tableView()->selectRow(1);
    // The answer to the confirmation question; it must be queued before slotClearMacro() asks.
    // Selected row 1 means slot 49.
    m_pPrompt->m_qAnswers.enqueue(true);
    pDlg->slotClearMacro();
    QCOMPARE(pDlg->macroSet().macro(49).m_stLabel, QString());
    QCOMPARE(pDlg->macroSet().macro(1).m_stLabel, QString());
    QCOMPARE(pDlg->macroSet().macro(0).m_stLabel, QStringLiteral("Run"));
    // The critical row: without the offset, clearing row 0 would wipe the "Run" in slot 0.
    pDlg->tableView()->selectRow(0);
    m_pPrompt->m_qAnswers.enqueue(true);
    pDlg->slotClearMacro();
    QCOMPARE(pDlg->macroSet().macro(48).m_stLabel, QString());
    QCOMPARE(pDlg->macroSet().macro(0).m_stLabel, QStringLiteral("Run"));
    QCOMPARE(pDlg->tableModel()->index(0, 0).data().toString(), QString());

    // Applied: the whole contest file, the active list's contest set.
    pDlg->macroSet().macros()[50].m_stLabel = QStringLiteral("Fifty");
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    const QString stFile = contestMacrosDir() + QStringLiteral("/cqww.json");
    QCOMPARE(jq(QStringLiteral("length"), stFile), QStringLiteral("65"));
    QCOMPARE(jq(QStringLiteral(".[50].Macros_51.label"), stFile), QStringLiteral("Fifty"));
    QCOMPARE(jq(QStringLiteral(".[0].Macros_1.label"), stFile), QStringLiteral("Run"));
    QCOMPARE(jq(QStringLiteral(".[64] | keys[0]"), stFile), QStringLiteral("Macros_65"));
    QCOMPARE(m_pManager->contestSet()->macro(50).m_stLabel, QStringLiteral("Fifty"));
    QCOMPARE(m_pManager->activeMacros().at(50).m_stLabel, QStringLiteral("Fifty"));
    QCOMPARE(m_pRig->iLoaded, 1);
    // Nothing went to the program-wide smart file.
    QCOMPARE(jq(QStringLiteral("[.[] | .[] | .label] | map(select(. == \"Fifty\")) | length"),
                macrosDir() + QStringLiteral("/smart-input.json")),
             QStringLiteral("0"));
}

// A second Apply without further edits must still write the file and trigger another load.
void TstSmartMacrosDialog::applyTwiceWritesTwice()
{
    SmartMacrosDialog *pDlg = open();
    QVERIFY(pDlg);
    const QString stFile = macrosDir() + QStringLiteral("/smart-input.json");
    auto *pApply = pDlg->findChild<QPushButton *>(QStringLiteral("btnSave"));
    pDlg->macroSet().macros()[0].m_stText = QStringLiteral("first");
    QTest::mouseClick(pApply, Qt::LeftButton);
    QCOMPARE(jq(QStringLiteral(".[0].Macros_1.text"), stFile), QStringLiteral("first"));
    // With the file gone, only a real second write can bring it back; comparing contents alone
    // would not notice a skipped one.
    QVERIFY(QFile::remove(stFile));
    QTest::mouseClick(pApply, Qt::LeftButton);
    QVERIFY(QFile::exists(stFile));
    QCOMPARE(jq(QStringLiteral(".[0].Macros_1.text"), stFile), QStringLiteral("first"));
    QCOMPARE(m_pRig->iLoaded, 2);
    QVERIFY(pDlg->isVisible());
    QVERIFY(m_pBar->smartMacrosWindow()->isVisible());
}

// A running contest that names no macro file: the editor has no file of its
// own, " Apply " reports the set's refusal and writes nothing.
void TstSmartMacrosDialog::contestWithoutMacroFile()
{
    // No contest set is loaded beforehand, unlike in contestSetShowsItsSmartSlots(), so the set
    // has an empty file name and the caption ends after the dash.
    m_pMain->m_bContest = true;
    SmartMacrosDialog *pDlg = open();
    QVERIFY(pDlg);
    QCOMPARE(pDlg->macroSet().fileName(), QString());
    QCOMPARE(pDlg->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Smart macros - "));
    // Folder listings and the smart file's bytes are taken before Apply. Comparing them afterwards
    // reveals a new file under an unexpected name as well as a changed one.
    const QStringList contestBefore = QDir(contestMacrosDir()).entryList(QDir::Files);
    const QStringList macrosBefore = QDir(macrosDir()).entryList(QDir::Files);
    const QByteArray smartBefore = readAll(macrosDir() + QStringLiteral("/smart-input.json"));
    // Counted relative to this point, so warnings shown earlier do not matter.
    const int iWarnings = m_pPrompt->count(QStringLiteral("warning"));
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), iWarnings + 1);
    QVERIFY2(m_pPrompt->m_lBoxes.last().contains(QLatin1String("refused")), qPrintable(m_pPrompt->m_lBoxes.last()));
    QCOMPARE(QDir(contestMacrosDir()).entryList(QDir::Files), contestBefore);
    QCOMPARE(QDir(macrosDir()).entryList(QDir::Files), macrosBefore);
    QCOMPARE(readAll(macrosDir() + QStringLiteral("/smart-input.json")), smartBefore);
    // A refused save must not lead to a load either.
    QCOMPARE(m_pRig->iLoaded, 0);
    QVERIFY(pDlg->isVisible());
}

// The holder window is created once and reused, while the editor inside it is replaced on each
// opening. The QPointer turns null when its dialog is destroyed, which shows that the first editor
// is gone by the time open() returns.
void TstSmartMacrosDialog::reopeningReplacesTheEditor()
{
    QPointer<SmartMacrosDialog> pFirst = open();
    QVERIFY(pFirst);
    QMainWindow *pWindow = m_pBar->smartMacrosWindow();
    pWindow->close();
    QVERIFY(!pWindow->isVisible());
    QVERIFY(pFirst); // closing only hides
    SmartMacrosDialog *pSecond = open();
    QVERIFY(!pFirst);
    QVERIFY(pSecond);
    QCOMPARE(m_pBar->smartMacrosWindow(), pWindow);
    QCOMPARE(pWindow->centralWidget(), pSecond);
    QVERIFY(pWindow->isVisible());
}

void TstSmartMacrosDialog::stopAndStartKeepTheWindowGeometry()
{
    SmartMacrosDialog *pDlg = open();
    QVERIFY(pDlg);
    QMainWindow *pWindow = m_pBar->smartMacrosWindow();
    pWindow->setGeometry(140, 160, 520, 360);
    QCoreApplication::processEvents();
    // Read back after the events are processed instead of reusing the numbers above, since the
    // window system may adjust a requested geometry.
    const QRect kept = pWindow->geometry();
    pDlg->stop();
    QVERIFY(!pWindow->isVisible());
    QVERIFY(!pDlg->isVisible());
    // Moved while hidden, so that start() has to restore the kept geometry; a window that had
    // simply stayed where it was would pass the final comparison otherwise.
    pWindow->setGeometry(10, 20, 300, 200);
    pDlg->start(QStringLiteral("smart-input.json"));
    QVERIFY(QTest::qWaitForWindowExposed(pWindow));
    QVERIFY(pWindow->isVisible());
    QVERIFY(pDlg->isVisible());
    QCOMPARE(pWindow->geometry(), kept);
}

QTEST_MAIN(TstSmartMacrosDialog)
#include "tst_smartmacrosdialog.moc"

// The macro set table editor offscreen, built as the configuration page
// builds it: the set choice with and without a running contest, the rows of
// each kind of set, copy, cut, clear and paste between slots, the edit by
// double click, import and save as through the prompt, " Apply " into the
// active macro list (the file read back by jq), the painted cells (pixel
// probes of grab()), the shortcuts, the context menu and the geometry keys.

#include "macroeditortools.h"
#include "macros/dlgmacrosformodes.h"
#include "macros/editmacrodlg.h"
#include "modehost/moderegistry.h"
#include "tests/common/testdirs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace macrotest;

namespace {

// A file of n slots whose labels are prefix + slot number ("" for the
// slots not listed).
QByteArray setFile(int n, const QString &stPrefix, const QList<int> &filled)
{
    // An empty list of filled slots means that all are filled. The file is an array of objects
    // with one key each, and that key counts from 1: slot 3 becomes {"Macros_4": {"label": "D3",
    // "text": "text 3", "name": "n3", ...}}. Slots left out get empty strings and white.
    QJsonArray array;
    for (int i = 0; i < n; ++i) {
        const bool b = filled.isEmpty() || filled.contains(i);
        array.append(QJsonObject {{QStringLiteral("Macros_%1").arg(i + 1),
                                   QJsonObject {{"label", b ? stPrefix + QString::number(i) : QString()},
                                                {"color", b ? "#204080" : "#ffffff"},
                                                {"text", b ? QStringLiteral("text %1").arg(i) : QString()},
                                                {"name", b ? QStringLiteral("n%1").arg(i) : QString()}}}});
    }
    return QJsonDocument(array).toJson();
}

QStringList comboTexts(QComboBox *pCombo)
{
    QStringList texts;
    for (int i = 0; i < pCombo->count(); ++i)
        texts << pCombo->itemText(i);
    return texts;
}

QStringList buttonKeys()
{
    // Four prefixes times twelve keys give 48 names in slot order, so the position is the slot:
    // "Ctrl+F5" stands at 12 + 4 = 16.
    QStringList keys;
    for (const char *pszPrefix : {"F", "Ctrl+F", "Shift+F", "Ctrl-Shift+F"})
        for (int i = 1; i <= 12; ++i)
            keys << QString::fromLatin1(pszPrefix) + QString::number(i);
    return keys;
}

// Rows are added one at a time in the order given, because copying follows the order of selection.
// The current row stays as it is; setCurrentRow() handles that.
void selectRows(CDlgMacrosForModes &dlg, const QList<int> &rows)
{
    QTableView *pTable = dlg.tableView();
    pTable->clearSelection();
    for (int r : rows)
        pTable->selectionModel()->select(dlg.tableModel()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void setCurrentRow(CDlgMacrosForModes &dlg, int iRow)
{
    // NoUpdate moves the current row without selecting it. Tests need the two apart: copy, cut and
    // clear work on the selection, paste starts at the current row.
    dlg.tableView()->selectionModel()->setCurrentIndex(dlg.tableModel()->index(iRow, 0), QItemSelectionModel::NoUpdate);
}

// Reads the macro set and not the table, both ends included, so a check with it says nothing about
// what the table displays.
QStringList labels(CDlgMacrosForModes &dlg, int iFrom, int iTo)
{
    QStringList list;
    for (int s = iFrom; s <= iTo; ++s)
        list << dlg.macroSet().macro(s).m_stLabel;
    return list;
}

// Whether a file dialog filter, as Qt's file dialogs read it ("Title
// (pattern pattern ...)"), lets a file name through.
bool filterMatches(const QString &stFilter, const QString &stName)
{
    // The last pair of parentheses holds the patterns: "Title (*.mc *.json)" gives "*.mc *.json".
    // A filter without parentheses, such as "*.json", is taken whole as patterns.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(.*)\\(([^()]*)\\)$")).match(stFilter);
    const QString stPatterns = m.hasMatch() ? m.captured(2) : stFilter;
    // The expressions made from wildcards match the full name, so "*.json" lets "set.json" through
    // but not "set.json.txt".
    for (const QString &stPattern : stPatterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(stPattern)).match(stName).hasMatch())
            return true;
    return false;
}

} // namespace

// Tests build their own dialogs on top of a fresh rig. User decisions are fed in through the rig's
// prompt: answers, file names and a dialog handler are queued first, then the action runs and uses
// them up.
class TstDlgMacrosForModes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formAsTheConfigurationPage();
    void contestEntryComesFirst();
    void setsOfTheCombo();
    void perModeEntryCreatesItsFile();
    void copyThreeRowsPasteAtTen();
    void pasteStopsAtTheLastSlot();
    void pasteAndClearNeedYes();
    void clearEditApplyReload();
    void cutPasteTakesTheCurrentSetsMark();
    void delegatePaintsTheCells();
    void applyWritesAndAnnouncesOnce();
    void importAndSaveAs();
    void contextMenu();
    void shortcuts();
    void geometryRoundTrip();

private:
    QTemporaryDir m_iniDir;
    // Owns the prompt, the manager and the fake services that the three pointers below refer to.
    // They are valid from init() to cleanup() and are set again with each new rig.
    std::unique_ptr<EditorRig> m_pRig;
    TypingPrompt *m_pPrompt = nullptr;
    CMacrosManager *m_pManager = nullptr;
    FakeMainServices *m_pMain = nullptr;
};

void TstDlgMacrosForModes::initTestCase()
{
    QVERIFY(m_iniDir.isValid());
    // The dialog offers one entry for each registered mode, so the plugins have to be loaded
    // before a dialog is built. The tests below count on exactly these two, in this order.
    loadModePlugins(testdirs::macroPluginDir());
    QCOMPARE(modeRegistry().keys(), (QStringList {"PSK31", "RTTY"}));
}

void TstDlgMacrosForModes::init()
{
    m_pRig = std::make_unique<EditorRig>(m_iniDir.filePath(QStringLiteral("Kova4.ini")));
    // The file is written before load(), so the manager starts with labels D0 to D47 and a test
    // can tell from a label where a macro came from.
    writeFile(macrosDir() + QStringLiteral("/Macros.json"), setFile(48, QStringLiteral("D"), {}));
    m_pRig->load();
    m_pPrompt = &m_pRig->prompt;
    m_pManager = &m_pRig->manager;
    m_pMain = &m_pRig->main;
}

void TstDlgMacrosForModes::cleanup()
{
    m_pRig.reset();
}

void TstDlgMacrosForModes::formAsTheConfigurationPage()
{
    // Built with the same arguments nearly everywhere in these tests: without a contest set the
    // dialog then opens on the default set in Macros.json.
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("List of macros for modes"));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("labelMode"))->text(), QStringLiteral("Mode"));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("List of macros"));
    auto *pSave = dlg.findChild<QPushButton *>(QStringLiteral("btnSave"));
    QCOMPARE(pSave->text(), QStringLiteral(" Apply "));
    QCOMPARE(pSave->toolTip(), QStringLiteral("Save current macros"));
    QCOMPARE(pSave->maximumSize(), QSize(120, 120));
    auto *pImport = dlg.findChild<QPushButton *>(QStringLiteral("btnImport"));
    QCOMPARE(pImport->text(), QStringLiteral("Load macros"));
    QCOMPARE(pImport->toolTip(), QStringLiteral("Import macros from Kova 3.x"));
    QCOMPARE(pImport->maximumSize(), QSize(160, 120));
    auto *pSaveAs = dlg.findChild<QPushButton *>(QStringLiteral("btnSaveAs"));
    QCOMPARE(pSaveAs->text(), QStringLiteral("Save as..."));
    QCOMPARE(pSaveAs->iconSize(), QSize(28, 32));
    QCOMPARE(pSaveAs->maximumWidth(), 120);
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("btnLoadFrom"))->text(), QStringLiteral("Load from..."));
    for (const char *pszPicture : {":/res/32x32/import.png", ":/res/32x32/save_as.png", ":/res/32x32/scroll_ok.png",
                                   ":/res/32x32/scroll_replace.png"})
        QVERIFY2(!QPixmap(QLatin1String(pszPicture)).isNull(), pszPicture);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The button exists in the form but is hidden on purpose; the loop after it makes sure that
    // the others did come up with the window.
    QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("btnLoadFrom"))->isHidden());
    for (const char *pszShown : {"btnSave", "btnImport", "btnSaveAs", "comboBoxMode", "labelMode"})
        QVERIFY2(dlg.findChild<QWidget *>(QLatin1String(pszShown))->isVisible(), pszShown);
    QTableView *pTable = dlg.tableView();
    QVERIFY(pTable->verticalHeader()->isHidden());
    QVERIFY(pTable->showGrid());
    QCOMPARE(pTable->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(pTable->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(pTable->lineWidth(), 3);
    // This policy makes the view emit customContextMenuRequested instead of handling the click
    // itself, which is the signal contextMenu() sends by hand.
    QCOMPARE(pTable->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(qobject_cast<CMacrosForModesDelegate *>(pTable->itemDelegate()));
    QCOMPARE(pTable->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QCOMPARE(pTable->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    QCOMPARE(pTable->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    QStandardItemModel *pModel = dlg.tableModel();
    QCOMPARE(pModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(pModel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Label"));
    QCOMPARE(pModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Text"));
    QCOMPARE(pModel->index(4, 1).data().toString(), QStringLiteral("D4"));
    // The colour travels as a "#rrggbb" string in a role of its own on the label column, from
    // where importAndSaveAs() reads it too.
    QCOMPARE(pModel->index(4, 1).data(Qt::UserRole + 1).toString(), QStringLiteral("#204080"));
    QCOMPARE(pModel->index(4, 2).data().toString(), QStringLiteral("text 4"));
    QCOMPARE(pModel->index(4, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("Right-click for menu"));
}

void TstDlgMacrosForModes::contestEntryComesFirst()
{
    // Both steps come before the dialog is built, as the expected list and the selected entry are
    // checked right after construction.
    m_pManager->loadMacroSet(QStringLiteral("cqww.json"), MacroSetContest);
    m_pMain->m_bContest = true;
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    auto *pCombo = dlg.findChild<QComboBox *>(QStringLiteral("comboBoxMode"));
    QCOMPARE(comboTexts(pCombo), (QStringList {"For current contest", "Default, for all modes",
                                               "Default smart for all contest", "PSK31", "RTTY"}));
    QCOMPARE(pCombo->currentIndex(), 0);
    // An entry keeps its file name and its type number in two roles of its own, apart from the
    // text on show.
    QCOMPARE(pCombo->itemData(0, Qt::UserRole + 1).toString(), QStringLiteral("cqww.json"));
    QCOMPARE(pCombo->itemData(0, Qt::UserRole + 2).toInt(), 258);
    QCOMPARE(dlg.macroSet().type(), int(MacroSetContest));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("labelFileName"))->text(), QStringLiteral("cqww.json"));
    // The whole contest set, its smart slots by name.
    QCOMPARE(dlg.tableModel()->rowCount(), 65);
    // 48 rows with key names are followed by the smart slots, which have names instead; 48 + 17
    // makes the 65 rows.
    QCOMPARE(column(dlg.tableModel(), 0).mid(0, 48), buttonKeys());
    QCOMPARE(dlg.tableModel()->index(48, 0).data().toString(), QStringLiteral("Gray*"));
}

void TstDlgMacrosForModes::setsOfTheCombo()
{
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    auto *pCombo = dlg.findChild<QComboBox *>(QStringLiteral("comboBoxMode"));
    // Without a contest set the first entry is missing and the others move up by one, so the
    // indexes used below are 0 default, 1 smart, 2 PSK31, 3 RTTY.
    QCOMPARE(comboTexts(pCombo),
             (QStringList {"Default, for all modes", "Default smart for all contest", "PSK31", "RTTY"}));
    QCOMPARE(pCombo->currentText(), QStringLiteral("Default, for all modes"));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("labelFileName"))->text(), QStringLiteral("Macros.json"));
    QCOMPARE(dlg.macroSet().type(), int(MacroSetDefault));
    QCOMPARE(column(dlg.tableModel(), 0), buttonKeys());
    QCOMPARE(dlg.tableModel()->index(47, 1).data().toString(), QStringLiteral("D47"));

    // The smart entry: names in the key column.
    pCombo->setCurrentIndex(1);
    // Changing the entry loads the set, the file name and the table within the call, so no event
    // handling is needed before the checks.
    QCOMPARE(dlg.macroSet().type(), int(MacroSetSmart));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("labelFileName"))->text(), QStringLiteral("smart-input.json"));
    const QStringList names = column(dlg.tableModel(), 0);
    QCOMPARE(names.size(), 17);
    QCOMPARE(names.first(), QStringLiteral("Gray*"));
    QCOMPARE(names.last(), QStringLiteral("OnTX"));

    // Back to the default set: what was edited there was kept on leaving.
    pCombo->setCurrentIndex(0);
    // The edit goes straight into the set behind the dialog. Nothing is applied; leaving the entry
    // is what writes the file.
    dlg.macroSet().macros()[1].m_stLabel = QStringLiteral("kept");
    pCombo->setCurrentIndex(3);
    // The array index counts from 0 and the key inside from 1, so slot 1 is read as .[1].Macros_2.
    QCOMPARE(jq(QStringLiteral(".[1].Macros_2.label"), macrosDir() + QStringLiteral("/Macros.json")),
             QStringLiteral("kept"));
}

void TstDlgMacrosForModes::perModeEntryCreatesItsFile()
{
    const QString stFile = macrosDir() + QStringLiteral("/mode_RTTY.json");
    // Makes sure that the file found further down was created by the dialog.
    QVERIFY(!QFile::exists(stFile));
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    auto *pCombo = dlg.findChild<QComboBox *>(QStringLiteral("comboBoxMode"));
    // Picked by text, since the index of a mode depends on whether a contest entry stands in
    // front.
    pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("RTTY")));
    // The file is there as soon as the entry is chosen, without Apply.
    QVERIFY(QFile::exists(stFile));
    QCOMPARE(jq(QStringLiteral("length"), stFile), QStringLiteral("48"));
    QCOMPARE(dlg.macroSet().type(), int(MacroSetMode));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("labelFileName"))->text(), QStringLiteral("mode_RTTY.json"));
    QCOMPARE(dlg.tableModel()->rowCount(), 48);
    QCOMPARE(column(dlg.tableModel(), 0), buttonKeys());
    QCOMPARE(column(dlg.tableModel(), 0).last(), QStringLiteral("Ctrl-Shift+F12"));
    // The default set's macros carry no per-mode mark: the new file is blank.
    QCOMPARE(jq(QStringLiteral("[.[] | .[] | .label] | unique | join(\",\")"), stFile), QString());
}

void TstDlgMacrosForModes::copyThreeRowsPasteAtTen()
{
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    // The order is deliberately not ascending: the buffer has to keep 5, 2, 7 as selected and not
    // sort by row.
    selectRows(dlg, {5, 2, 7});
    dlg.slotCopyMacro();
    QCOMPARE(dlg.clipboard().size(), 3);
    QCOMPARE(dlg.clipboard().at(0).m_stLabel, QStringLiteral("D5"));
    QCOMPARE(dlg.clipboard().at(1).m_stLabel, QStringLiteral("D2"));
    QCOMPARE(dlg.clipboard().at(2).m_stLabel, QStringLiteral("D7"));
    // A macro in the buffer belongs to no slot; it gets a number when it is pasted.
    for (const SMacro &m : dlg.clipboard())
        QCOMPARE(m.m_iId, -1);
    // Copying also drops the selection, so a test has to select again before it cuts or clears.
    QVERIFY(dlg.tableView()->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(labels(dlg, 5, 7), (QStringList {"D5", "D6", "D7"})); // copying moves nothing

    // The current row is the target. Three macros go to slots 10, 11 and 12 without gaps, although
    // their sources were apart, and slot 13 keeps D13.
    setCurrentRow(dlg, 10);
    m_pPrompt->m_qAnswers.enqueue(true);
    dlg.slotPasteMacro();
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("Replace macros"));
    QCOMPARE(m_pPrompt->m_lEntries.last().stText,
             QStringLiteral("Some macro will be replaced.\nAre You sure you want this?"));
    QCOMPARE(labels(dlg, 9, 13), (QStringList {"D9", "D5", "D2", "D7", "D13"}));
    for (int s : {10, 11, 12}) {
        // The pasted macros take the number of their new slot; a number left at -1 or at the old
        // slot would point the later code to the wrong place.
        QCOMPARE(dlg.macroSet().macro(s).m_iId, s);
        QCOMPARE(dlg.macroSet().macro(s).m_bModeMacro, false);
    }
    // The text moved along with the label: slot 11 has the content of slot 2.
    QCOMPARE(dlg.macroSet().macro(11).m_stText, QStringLiteral("text 2"));
    QCOMPARE(dlg.tableModel()->index(11, 1).data().toString(), QStringLiteral("D2"));
    // The buffer stays for another paste.
    QCOMPARE(dlg.clipboard().size(), 3);
}

void TstDlgMacrosForModes::pasteStopsAtTheLastSlot()
{
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    selectRows(dlg, {0, 1, 2});
    dlg.slotCopyMacro();
    // Three macros starting at slot 46 would need slots 46 to 48, but the last one is 47. D0 and
    // D1 fit, D2 is dropped, and the set doesn't grow.
    setCurrentRow(dlg, 46);
    m_pPrompt->m_qAnswers.enqueue(true);
    dlg.slotPasteMacro();
    QCOMPARE(dlg.macroSet().macros().size(), 48);
    QCOMPARE(labels(dlg, 45, 47), (QStringList {"D45", "D0", "D1"}));
    QCOMPARE(dlg.tableModel()->rowCount(), 48);
}

void TstDlgMacrosForModes::pasteAndClearNeedYes()
{
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    // An empty buffer asks, then changes nothing.
    setCurrentRow(dlg, 3);
    // Even with a Yes there is nothing to paste, yet the question is asked once.
    m_pPrompt->m_qAnswers.enqueue(true);
    dlg.slotPasteMacro();
    QCOMPARE(m_pPrompt->count(QStringLiteral("question")), 1);
    QCOMPARE(labels(dlg, 3, 3), QStringList {"D3"});
    selectRows(dlg, {4});
    dlg.slotCopyMacro();
    // No: neither paste nor clear changes a slot.
    setCurrentRow(dlg, 3);
    // No answer is queued here or for the clear below, and the prompt then says No.
    dlg.slotPasteMacro();
    selectRows(dlg, {3});
    dlg.slotClearMacro();
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("Clear macro"));
    QCOMPARE(m_pPrompt->m_lEntries.last().stText,
             QStringLiteral("Some macro will be cleared.\nAre You sure you want this?"));
    QCOMPARE(labels(dlg, 3, 3), QStringList {"D3"});
    // Clear with nothing selected still asks.
    dlg.tableView()->clearSelection();
    // The count is taken first because the earlier steps have asked already; just the one question
    // of the next clear should be added.
    const int iAsked = m_pPrompt->count(QStringLiteral("question"));
    m_pPrompt->m_qAnswers.enqueue(true);
    dlg.slotClearMacro();
    QCOMPARE(m_pPrompt->count(QStringLiteral("question")), iAsked + 1);
    // The labels joined together hold one D each, so 48 of them means that no slot was cleared.
    QCOMPARE(labels(dlg, 0, 47).join(QString()).count(QLatin1Char('D')), 48);
    // Neither the refused clear nor the empty one touched the buffer, which still has the one
    // macro copied above.
    QCOMPARE(dlg.clipboard().size(), 1);
}

void TstDlgMacrosForModes::clearEditApplyReload()
{
    const QString stFile = macrosDir() + QStringLiteral("/Macros.json");
    {
        // The block destroys the dialog before the file is checked and a second one is opened, so
        // the later results come from disk and not from shared state.
        CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        selectRows(dlg, {3});
        m_pPrompt->m_qAnswers.enqueue(true);
        dlg.slotClearMacro();
        // Clearing blanks the content but leaves a proper slot: number and set type stay, and the
        // colour goes back to white.
        const SMacro cleared = dlg.macroSet().macro(3);
        QCOMPARE(cleared.m_stLabel, QString());
        QCOMPARE(cleared.m_iId, 3);
        QCOMPARE(cleared.m_iSetType, int(MacroSetDefault));
        QCOMPARE(cleared.m_color.name(), QStringLiteral("#ffffff"));
        QCOMPARE(dlg.tableModel()->index(3, 1).data().toString(), QString());

        // A double click on row 3 edits slot 3 in the dialog, fixed scope.
        int iScope = -1;
        // The prompt passes the edit dialog to this function, which plays the user: it notes the
        // scope, types a label and accepts. iScope starts at -1, so a handler that never ran would
        // show in the check below.
        m_pPrompt->m_fnDialog = [&iScope](QDialog *pDlg) {
            iScope = pDlg->findChild<QComboBox *>(QStringLiteral("cmbMacroType"))->currentData().toInt();
            QVERIFY(pDlg->findChild<QComboBox *>(QStringLiteral("cmbMacroType"))->isHidden());
            pDlg->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("New3"));
            static_cast<EditMacroDlg *>(pDlg)->accept();
        };
        QTableView *pTable = dlg.tableView();
        // visualRect() gives viewport coordinates, which is why the mouse events go to the
        // viewport and not to the table.
        const QRect cell = pTable->visualRect(dlg.tableModel()->index(3, 1));
        // A press first: a view takes a double click on the row it saw pressed.
        QTest::mouseClick(pTable->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(pTable->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(m_pPrompt->m_iDialogs, 1);
        QCOMPARE(iScope, int(MacroSetDefault));
        // The accepted edit is in the table at once, while the file is checked only after Apply.
        QCOMPARE(dlg.tableModel()->index(3, 1).data().toString(), QStringLiteral("New3"));
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        // Apply keeps the window open.
        QVERIFY(dlg.isVisible());
    }
    QCOMPARE(jq(QStringLiteral(".[3].Macros_4.label"), stFile), QStringLiteral("New3"));
    // The program's active list has the new label as well, not just the file.
    QCOMPARE(m_pManager->activeMacros().at(3).m_stLabel, QStringLiteral("New3"));
    CDlgMacrosForModes again(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    QCOMPARE(again.tableModel()->index(3, 1).data().toString(), QStringLiteral("New3"));
    QCOMPARE(again.macroSet().macro(3).m_iId, 3);
}

void TstDlgMacrosForModes::cutPasteTakesTheCurrentSetsMark()
{
    // Written before the entry is chosen, otherwise the dialog would create a blank file for the
    // mode and there would be no P labels to cut.
    writeFile(macrosDir() + QStringLiteral("/mode_PSK31.json"), setFile(48, QStringLiteral("P"), {}));
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    // In the default set a macro with the per-mode mark loses it.
    dlg.macroSet().macros()[6].m_bModeMacro = true;
    // Cutting blanks slots 6 and 8 where they are and doesn't move the others up, so D7 remains
    // between them.
    selectRows(dlg, {6, 8});
    dlg.slotCutMacro();
    QCOMPARE(labels(dlg, 6, 8), (QStringList {"", "D7", ""}));
    setCurrentRow(dlg, 6);
    m_pPrompt->m_qAnswers.enqueue(true);
    dlg.slotPasteMacro();
    // Pasting at 6 puts D6 there and D8 in the slot after it, which overwrites D7. Slot 8 stays
    // blank from the cut.
    QCOMPARE(labels(dlg, 6, 8), (QStringList {"D6", "D8", ""}));
    // The mark set by hand above is gone: a paste takes the mark from the set it goes into and not
    // from the macro.
    QCOMPARE(dlg.macroSet().macro(6).m_bModeMacro, false);
    QCOMPARE(dlg.macroSet().macro(6).m_stText, QStringLiteral("text 6"));
    QCOMPARE(dlg.macroSet().macro(7).m_iId, 7);

    // In a per-mode set the mark is set, and a cut slot keeps it.
    auto *pCombo = dlg.findChild<QComboBox *>(QStringLiteral("comboBoxMode"));
    pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("PSK31")));
    QCOMPARE(dlg.macroSet().type(), int(MacroSetMode));
    selectRows(dlg, {2});
    dlg.slotCutMacro();
    // The blank slot left by a cut still carries the mark, as it goes on being a slot of this
    // per-mode set.
    QCOMPARE(dlg.macroSet().macro(2).m_bModeMacro, true);
    QCOMPARE(dlg.macroSet().macro(2).m_stLabel, QString());
    setCurrentRow(dlg, 2);
    m_pPrompt->m_qAnswers.enqueue(true);
    dlg.slotPasteMacro();
    QCOMPARE(dlg.macroSet().macro(2).m_stLabel, QStringLiteral("P2"));
    QCOMPARE(dlg.macroSet().macro(2).m_bModeMacro, true);
    // A macro of the default set pasted here takes the mark and is written.
    pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("Default, for all modes")));
    selectRows(dlg, {6});
    dlg.slotCopyMacro();
    // Shows that the source has no mark, so the mark found after the paste can only come from the
    // target set.
    QCOMPARE(dlg.clipboard().value(0).m_bModeMacro, false);
    // The buffer outlives the change of set; that is what makes copying from one set to another
    // possible.
    pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("PSK31")));
    setCurrentRow(dlg, 3);
    m_pPrompt->m_qAnswers.enqueue(true);
    dlg.slotPasteMacro();
    QCOMPARE(dlg.macroSet().macro(3).m_bModeMacro, true);
    dlg.accept();
    const QString stFile = macrosDir() + QStringLiteral("/mode_PSK31.json");
    // The file counts as the final proof: accept() wrote both the macro that was cut and put back
    // and the one brought over from the default set.
    QCOMPARE(jq(QStringLiteral(".[2].Macros_3.label"), stFile), QStringLiteral("P2"));
    QCOMPARE(jq(QStringLiteral(".[3].Macros_4.label"), stFile), QStringLiteral("D6"));
}

void TstDlgMacrosForModes::delegatePaintsTheCells()
{
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    // A reference to the live macros, so the lines below change the dialog's own set. The table
    // doesn't follow by itself and has to be filled again before it is painted.
    QList<SMacro> &macros = dlg.macroSet().macros();
    macros[0].m_stLabel = QStringLiteral("MMM");
    macros[0].m_color = QColor(QStringLiteral("#204080"));
    macros[1].m_stLabel.clear();
    macros[1].m_color = QColor(Qt::white);
    // Two lines of 60 letters are too wide for the column and also contain a line break, so the
    // cell has to both join and shorten them.
    macros[1].m_stText = QString(60, QLatin1Char('M')) + QStringLiteral("\n") + QString(60, QLatin1Char('M'));
    macros[2].m_stText = QStringLiteral("MM");
    dlg.fillMacroTable();
    dlg.resize(700, 500);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTableView *pTable = dlg.tableView();
    // A set width makes room for the label; the events are then handled so that the new widths are
    // in force when the picture is taken.
    pTable->horizontalHeader()->resizeSection(1, 120);
    QCoreApplication::processEvents();
    // The viewport is grabbed rather than the table, so that rectangles from visualRect() fit the
    // picture without an offset.
    const QImage image = pTable->viewport()->grab().toImage();
    const QPalette palette = pTable->palette();

    // The label cell: the macro colour, its text in the inverse colour.
    const QRect label = pTable->visualRect(dlg.tableModel()->index(0, 1));
    const QColor fill(0x20, 0x40, 0x80);
    // Each channel is taken from 255: #204080 gives #dfbf7f.
    const QColor inverse(255 - 0x20, 255 - 0x40, 255 - 0x80);
    // A point near the corner, away from the text, so it shows the fill alone.
    QCOMPARE(QColor(image.pixel(label.left() + 3, label.top() + 2)), fill);
    // Counts pixels that isInk() takes for the text colour and leaves out the lowest 8 rows. More
    // than 20 is enough to say that letters were drawn, without depending on the font.
    int iInk = 0;
    for (int x = label.left(); x < label.right(); ++x)
        for (int y = label.top(); y < label.bottom() - 8; ++y)
            iInk += isInk(image.pixel(x, y), inverse, fill) ? 1 : 0;
    QVERIFY2(iInk > 20, qPrintable(QString::number(iInk)));
    // An empty label cell is white.
    const QRect blank = pTable->visualRect(dlg.tableModel()->index(1, 1));
    QCOMPARE(QColor(image.pixel(blank.center())), QColor(Qt::white));

    // The text column: one line, cut with "..." (three low dots at the end).
    const QColor ink = palette.color(QPalette::ButtonText);
    const QColor ground = palette.color(QPalette::Button);
    const QRect longText = pTable->visualRect(dlg.tableModel()->index(1, 2)).adjusted(0, 0, -1, -1);
    const QList<int> blobs = inkBlobHeights(image, longText, ink, ground);
    QVERIFY2(blobs.size() > 6, qPrintable(QString::number(blobs.size())));
    // The first blob is an M and serves as the measure, which keeps the test independent of the
    // font size.
    const int iLetter = blobs.first();
    // The last three blobs must be less than half as high as the letter, and the one before them
    // more than half: three dots, no more, right after a letter.
    for (int i = blobs.size() - 3; i < blobs.size(); ++i)
        QVERIFY2(blobs.at(i) * 2 < iLetter, qPrintable(QStringLiteral("%1 of %2").arg(blobs.at(i)).arg(iLetter)));
    QVERIFY(blobs.at(blobs.size() - 4) * 2 > iLetter);
    // A text that fits ends in a letter.
    const QList<int> shortBlobs = inkBlobHeights(image, pTable->visualRect(dlg.tableModel()->index(2, 2)), ink, ground);
    QVERIFY(!shortBlobs.isEmpty());
    QVERIFY(shortBlobs.last() * 2 > iLetter);
    // The ground of the other columns is the palette's button colour.
    const QRect key = pTable->visualRect(dlg.tableModel()->index(1, 0));
    QCOMPARE(QColor(image.pixel(key.left() + 1, key.top() + 1)), ground);

    // A selected row: the blue gradient, light at the top, darker below.
    selectRows(dlg, {5});
    // The selection is painted afresh, and the earlier image is a snapshot, so a second one is
    // taken.
    QCoreApplication::processEvents();
    const QImage selected = pTable->viewport()->grab().toImage();
    const QRect sel = pTable->visualRect(dlg.tableModel()->index(5, 1));
    // Both points lie near the left edge, clear of the text, one close to the top and one close to
    // the bottom of the cell.
    const QColor top(selected.pixel(sel.left() + 3, sel.top() + 1));
    const QColor low(selected.pixel(sel.left() + 3, sel.bottom() - 1));
    // Wide margins are allowed because the exact shade at a row depends on how high the cell is.
    QVERIFY2(qAbs(top.red() - 119) < 16 && qAbs(top.green() - 213) < 16 && qAbs(top.blue() - 247) < 16,
             qPrintable(top.name()));
    QVERIFY2(low.red() < 60 && low.green() < 150 && low.blue() > 160, qPrintable(low.name()));
}

void TstDlgMacrosForModes::applyWritesAndAnnouncesOnce()
{
    const QString stFile = macrosDir() + QStringLiteral("/Macros.json");
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Reset after the dialog is built, so that the count covers nothing but the Apply click.
    m_pRig->iLoaded = 0;
    dlg.macroSet().macros()[0].m_stLabel = QStringLiteral("Applied");
    dlg.macroSet().macros()[0].m_color = QColor(QStringLiteral("#a0b0c0"));
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    // One click gives exactly one announcement, although it both writes the file and reloads the
    // list.
    QCOMPARE(m_pRig->iLoaded, 1);
    QVERIFY(dlg.isVisible());
    QCOMPARE(jq(QStringLiteral(".[0].Macros_1.label"), stFile), QStringLiteral("Applied"));
    QCOMPARE(jq(QStringLiteral(".[0].Macros_1.color"), stFile), QStringLiteral("#a0b0c0"));
    QCOMPARE(jq(QStringLiteral("length"), stFile), QStringLiteral("48"));
    QCOMPARE(m_pManager->activeMacros().at(0).m_stLabel, QStringLiteral("Applied"));

    // A per-mode set: the file changes, the active list is only rebuilt.
    auto *pCombo = dlg.findChild<QComboBox *>(QStringLiteral("comboBoxMode"));
    // The entry is changed before the counter is reset, since leaving the default set is itself a
    // step that saves.
    pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("RTTY")));
    dlg.macroSet().macros()[1].m_stLabel = QStringLiteral("ModeOne");
    m_pRig->iLoaded = 0;
    dlg.accept();
    QCOMPARE(m_pRig->iLoaded, 1);
    QCOMPARE(jq(QStringLiteral(".[1].Macros_2.label"), macrosDir() + QStringLiteral("/mode_RTTY.json")),
             QStringLiteral("ModeOne"));
    // The active list still has the default label in slot 1, so an edit of a per-mode set stays
    // out of it.
    QCOMPARE(m_pManager->activeMacros().at(1).m_stLabel, QStringLiteral("D1"));

    // The smart set reloads the program-wide smart set.
    pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("Default smart for all contest")));
    dlg.macroSet().macros()[0].m_stText = QStringLiteral("<TX>changed");
    dlg.accept();
    // The global set is checked next to the file, as accept() has to reload it; otherwise the
    // program would go on with the old smart texts until it was loaded again.
    QVERIFY(g_pSmartMacroSet);
    QCOMPARE(g_pSmartMacroSet->macros().at(0).m_stText, QStringLiteral("<TX>changed"));
    QCOMPARE(jq(QStringLiteral(".[0].Macros_1.text"), macrosDir() + QStringLiteral("/smart-input.json")),
             QStringLiteral("<TX>changed"));
}

void TstDlgMacrosForModes::importAndSaveAs()
{
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    // An older INI file.
    const QString stOld = m_iniDir.filePath(QStringLiteral("old.mc"));
    {
        // The block ends the life of the QSettings object, which writes the file out before the
        // import reads it.
        QSettings ini(stOld, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Macros"));
        ini.setValue(QStringLiteral("nItems"), 2);
        // The key name decides the slot, not the order in the file: "Ctrl-F5" goes to 12 + 4 = 16,
        // and "F1", listed second, to slot 0.
        ini.setValue(QStringLiteral("Name0"), QStringLiteral("Ctrl-F5"));
        ini.setValue(QStringLiteral("Label0"), QStringLiteral("Old"));
        ini.setValue(QStringLiteral("Text0"), QStringLiteral("old text"));
        ini.setValue(QStringLiteral("BkColor0"), 255);
        ini.setValue(QStringLiteral("Name1"), QStringLiteral("F1"));
        ini.setValue(QStringLiteral("Label1"), QStringLiteral("First"));
    }
    // The prompt hands out queued names in place of a file dialog; an empty queue acts as a
    // cancelled dialog, which the second click makes use of.
    m_pPrompt->m_qFiles.enqueue(stOld);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
    const TypingPrompt::Entry open = m_pPrompt->m_lEntries.last();
    QCOMPARE(open.stKind, QStringLiteral("open"));
    QCOMPARE(open.stTitle, QStringLiteral("Load macros"));
    QCOMPARE(open.stText, macrosDir());
    QVERIFY2(filterMatches(open.stFilter, QStringLiteral("old.mc")), qPrintable(open.stFilter));
    QVERIFY2(filterMatches(open.stFilter, QStringLiteral("set.json")), qPrintable(open.stFilter));
    QVERIFY(!filterMatches(open.stFilter, QStringLiteral("notes.txt")));
    QCOMPARE(dlg.tableModel()->index(16, 1).data().toString(), QStringLiteral("Old"));
    // The number 255 is 0x0000ff, and the table shows it as "#0000ff", so the blue part is in the
    // lowest byte.
    QCOMPARE(dlg.tableModel()->index(16, 1).data(Qt::UserRole + 1).toString(), QStringLiteral("#0000ff"));
    QCOMPARE(dlg.tableModel()->index(0, 1).data().toString(), QStringLiteral("First"));
    // Slot 1 isn't in the old file and is blank now: an import replaces the whole set and doesn't
    // merge into it.
    QCOMPARE(dlg.tableModel()->index(1, 1).data().toString(), QString());
    // A cancelled dialog changes nothing.
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
    QCOMPARE(dlg.tableModel()->index(16, 1).data().toString(), QStringLiteral("Old"));

    // Save as: a copy, the dialog goes on with its own file.
    const QString stCopy = m_iniDir.filePath(QStringLiteral("copy.json"));
    m_pPrompt->m_qFiles.enqueue(stCopy);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnSaveAs")), Qt::LeftButton);
    const TypingPrompt::Entry save = m_pPrompt->m_lEntries.last();
    QCOMPARE(save.stKind, QStringLiteral("save"));
    QCOMPARE(save.stTitle, QStringLiteral("Save macros"));
    // The dialog proposes the set's own file as the starting point.
    QCOMPARE(save.stText, macrosDir() + QStringLiteral("/Macros.json"));
    QCOMPARE(save.stFilter, QStringLiteral("*.json"));
    QCOMPARE(jq(QStringLiteral(".[16].Macros_17.label"), stCopy), QStringLiteral("Old"));
    // Two names have to be kept apart: saveFileName() follows the copy, while the set goes on with
    // the file that a later Apply writes.
    QCOMPARE(dlg.saveFileName(), QStringLiteral("copy.json"));
    QCOMPARE(dlg.macroSet().fileName(), QStringLiteral("Macros.json"));
    // The original still has D16, so neither the import nor the copy wrote to it.
    QCOMPARE(jq(QStringLiteral(".[16].Macros_17.label"), macrosDir() + QStringLiteral("/Macros.json")),
             QStringLiteral("D16"));

    // A contest set imports from the contest macros folder.
    m_pManager->loadMacroSet(QStringLiteral("cqww.json"), MacroSetContest);
    // A second dialog is needed because the contest entry is offered when the dialog is built; the
    // loaded contest set is enough for it to open there.
    CDlgMacrosForModes contest(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    QCOMPARE(contest.macroSet().type(), int(MacroSetContest));
    // No name is queued, so nothing is imported; the call is made just to see which folder the
    // file dialog starts in.
    contest.slotImportMacros();
    QCOMPARE(m_pPrompt->m_lEntries.last().stText, contestMacrosDir());
}

void TstDlgMacrosForModes::contextMenu()
{
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Returns the entries of the open menu, with "(off)" after disabled ones, and then closes it.
    // An empty list means that no menu was found.
    auto menuTexts = [&dlg]() {
        QStringList texts;
        QMenu *pMenu = dlg.findChildren<QMenu *>(QStringLiteral("macroTableMenu")).value(0);
        if (!pMenu)
            return texts;
        for (QAction *pAction : pMenu->actions())
            texts << pAction->text() + (pAction->isEnabled() ? QString() : QStringLiteral("(off)"));
        pMenu->close();
        // A menu that deletes itself on closing does so through a deferred event. Delivering it
        // here keeps the old menu from being found in place of the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return texts;
    };
    // Emitting the signal stands in for the right click. Control comes back while the menu is
    // open, so it can be examined.
    emit dlg.tableView()->customContextMenuRequested(QPoint(10, 10));
    // Paste is off as long as the buffer is empty; after the copy below it is on.
    QCOMPARE(menuTexts(), (QStringList {"Copy", "Paste(off)", "Cut", "Clear"}));
    selectRows(dlg, {1});
    dlg.slotCopyMacro();
    emit dlg.tableView()->customContextMenuRequested(QPoint(10, 10));
    QMenu *pMenu = dlg.findChildren<QMenu *>(QStringLiteral("macroTableMenu")).value(0);
    QVERIFY(pMenu);
    QCOMPARE(pMenu->actions().at(1)->isEnabled(), true);
    // Its Cut acts on the selection.
    selectRows(dlg, {4});
    // Entry 2 is Cut. It blanks row 4 and puts D4 in the buffer in place of the D1 copied before.
    pMenu->actions().at(2)->trigger();
    QCOMPARE(labels(dlg, 4, 4), QStringList {QString()});
    QCOMPARE(dlg.clipboard().value(0).m_stLabel, QStringLiteral("D4"));
}

void TstDlgMacrosForModes::shortcuts()
{
    CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
    dlg.show();
    // Shortcuts act in the active window and depend on the focus, so the window is activated and
    // the table focused before a key is sent.
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableView *pTable = dlg.tableView();
    pTable->setFocus();
    // One row for each pair of shortcuts: Ctrl+C with Ctrl+V, and Ctrl+Insert with Shift+Insert.
    // Source and target differ between the rows, so the second can't pass on what the first left
    // behind.
    const struct
    {
        Qt::Key copyKey;
        Qt::KeyboardModifier copyModifier;
        Qt::Key pasteKey;
        Qt::KeyboardModifier pasteModifier;
        int iFrom, iTo;
    } cases[] = {
        {Qt::Key_C, Qt::ControlModifier, Qt::Key_V, Qt::ControlModifier, 1, 20},
        {Qt::Key_Insert, Qt::ControlModifier, Qt::Key_Insert, Qt::ShiftModifier, 2, 30},
    };
    for (const auto &c : cases) {
        selectRows(dlg, {c.iFrom});
        QTest::keyClick(pTable, c.copyKey, c.copyModifier);
        // Still one entry on the second pass, because a copy replaces the buffer and doesn't add
        // to it.
        QCOMPARE(dlg.clipboard().size(), 1);
        QCOMPARE(dlg.clipboard().at(0).m_stLabel, QStringLiteral("D%1").arg(c.iFrom));
        setCurrentRow(dlg, c.iTo);
        m_pPrompt->m_qAnswers.enqueue(true);
        QTest::keyClick(pTable, c.pasteKey, c.pasteModifier);
        QCOMPARE(dlg.macroSet().macro(c.iTo).m_stLabel, QStringLiteral("D%1").arg(c.iFrom));
    }
    // One question for each of the two pastes and none for the copies; a shortcut that fired twice
    // would raise the number.
    QCOMPARE(m_pPrompt->count(QStringLiteral("question")), 2);
}

void TstDlgMacrosForModes::geometryRoundTrip()
{
    QSize saved;
    {
        CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.resize(611, 333);
        dlg.tableView()->horizontalHeader()->resizeSection(1, 97);
        QCoreApplication::processEvents();
        // The size is read back instead of being assumed, in case the window didn't take the
        // requested one exactly.
        saved = dlg.size();
        dlg.accept();
        Settings settings;
        const QString stGeometry = settings.value(QStringLiteral("DlgMacrosForModes/geometry")).toString();
        // The geometry is stored as lower-case hex text. Turned back into bytes it must equal what
        // the still open dialog reports.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(stGeometry).hasMatch());
        QCOMPARE(QByteArray::fromHex(stGeometry.toLatin1()), dlg.saveGeometry());
        const QString stHeader = settings.value(QStringLiteral("DlgMacrosForModes/HH_geometry")).toString();
        QCOMPARE(QByteArray::fromHex(stHeader.toLatin1()), dlg.tableView()->horizontalHeader()->saveState());
    }
    {
        CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.size(), saved);
        // The column width comes back from the stored header state, apart from the window
        // geometry.
        QCOMPARE(dlg.tableView()->horizontalHeader()->sectionSize(1), 97);
    }
    // Under the no-save flag nothing is written, not even at destruction.
    Settings().remove(QStringLiteral("DlgMacrosForModes"));
    // Both keys are removed before this, so if either is found at the end it was written while the
    // flag was on.
    Settings::setSavingDisabled(true);
    {
        CDlgMacrosForModes dlg(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
        dlg.resize(400, 250);
        dlg.accept();
    }
    // The flag is lifted only after the block has destroyed the dialog, which puts the destructor
    // under test as well.
    Settings::setSavingDisabled(false);
    QVERIFY(!Settings().contains(QStringLiteral("DlgMacrosForModes/geometry")));
    QVERIFY(!Settings().contains(QStringLiteral("DlgMacrosForModes/HH_geometry")));
}

// Supplies main() with a QApplication for the dialogs. The moc file follows because the test class
// with Q_OBJECT is declared in this source file.
QTEST_MAIN(TstDlgMacrosForModes)
#include "tst_dlgmacrosformodes.moc"

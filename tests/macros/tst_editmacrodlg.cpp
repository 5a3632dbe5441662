// The macro edit dialog offscreen: its form, the label captions of the
// slots, the scope choice and what a save stores, the help lists (macro
// keywords, CAT command examples) with their filter and what a double click
// or "<<" inserts, the required label, the colour and the removal.

#include "../common/fakemainservices.h"
#include "../common/messagerecorder.h"
#include "app/widgets/editlinetimed.h"
#include "config/settings.h"
#include "macros/editmacrodlg.h"
#include "macros/macrokeywords.h"
#include "platform/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The message text expected right after the AUTOCQ tag when its help line is inserted. The "auto
// CQ with its call" row appends it to the tag, so placeholders such as <MYCALL> must arrive
// unexpanded.
const QString kAutoCq = QStringLiteral("<TX>CQ CQ CQ de <MYCALL> <MYCALL> <MYCALL> CQ CQ CQ de <MYCALL> <MYCALL> "
                                       "<MYCALL> pse K<RXANDCLEAR>");

// The complete help list expected for the CAT scope, compared line by line and in order. The
// separator and the heading occur twice, and "00 00 00 00 82" stands for two different commands,
// so a line has to be looked up by its whole text and not by its bytes.
const QStringList kCatExamples = {
    "More examples in the manual for your transceiver.",
    "-------------------",
    "Examples of CAT commands",
    "for Yaesu FT - 990",
    "00 00 00 00 82 - Start antenna tuner.",
    "00 00 00 00 05 - Select operation on VFO-A.",
    "00 00 00 01 05 - Select operation on VFO - B.",
    "00 00 00 00 85 - Copy displayed VFO(A or B)",
    "                 data to other VFO(B or A, respectively).",
    "-------------------",
    "Examples of CAT commands",
    "for Yaesu FT - 857D",
    "00 00 00 00 81 - Toggle VFO - A / B.",
    "00 00 00 00 02 - SPLIT ON.",
    "00 00 00 00 82 - SPLIT OFF.",
};

// Finds a widget by type and object name at any depth below the dialog, so the tests depend on the
// names in the form. On a miss it warns and returns null. Callers use the result at once, which
// makes the warning the hint to which name was wrong.
template <typename T> T *child(QWidget *pDlg, const char *pszName)
{
    T *p = pDlg->findChild<T *>(QLatin1String(pszName));
    if (!p)
        qWarning("missing child %s", pszName);
    return p;
}

// Reads the help list in row order, so a comparison with an expected list checks the order and the
// number of lines as well as the texts.
QStringList listLines(QWidget *pDlg)
{
    QStringList lines;
    auto *pList = child<QListWidget>(pDlg, "listWidget");
    for (int i = 0; i < pList->count(); ++i)
        lines << pList->item(i)->text();
    return lines;
}

// The scope choices in index order. The tests join them with "|" to compare them with one string
// of a data row.
QStringList comboTexts(QWidget *pDlg)
{
    QStringList texts;
    auto *pCombo = child<QComboBox>(pDlg, "cmbMacroType");
    for (int i = 0; i < pCombo->count(); ++i)
        texts << pCombo->itemText(i);
    return texts;
}

// Double-clicks the first help line with that text.
void doubleClickLine(QWidget *pDlg, const QString &stLine)
{
    // The exact match compares the whole item text, leading spaces included. If it finds nothing,
    // QVERIFY2 marks the test as failed but returns from this helper alone; the calling test goes
    // on.
    auto *pList = child<QListWidget>(pDlg, "listWidget");
    const QList<QListWidgetItem *> found = pList->findItems(stLine, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(stLine));
    // Rows further down lie outside the viewport at first. Scrolling has to come before the
    // rectangle is read, since visualItemRect() gives viewport coordinates for the current scroll
    // position. For the same reason the clicks go to viewport() and not to the list itself.
    pList->scrollToItem(found.first());
    const QPoint at = pList->visualItemRect(found.first()).center();
    // A press first: a view takes a double click on the row it saw pressed.
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, at);
}

// The macro that most tests edit: label "CQ", text "AB" and name "cq". Label and name differ in
// case, so a mix-up of the two fields shows in a comparison. The two letters of the text leave a
// place between them for the cursor test.
SMacro sampleMacro(int iId, bool bModeFlag)
{
    return SMacro(iId, QStringLiteral("CQ"), QStringLiteral("AB"), QStringLiteral("cq"),
                  QColor(QStringLiteral("#336699")), bModeFlag, MacroSetDefault);
}

} // namespace

// Qt Test runs the private slots as tests, feeding those with a matching _data() slot one row at a
// time. init() and cleanup() surround each row too, so no recorded prompt entry or queued answer
// carries over from one row to the next.
class TstEditMacroDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void form();
    void captions_data();
    void captions();
    void scopes_data();
    void scopes();
    void catScopeListsTheExamples();
    void insertions_data();
    void insertions();
    void insertButtonTakesTheSelectionInOrder();
    void filterAfterItsDelay();
    void closingWithTheFilterFocused();
    void emptyLabelWarnsAndStays();
    void removeAsksFirst();
    void colourFromTheColourQuestion();

private:
    // Holds the settings file for the whole run and deletes it with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeMainServices> m_pMain;
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TstEditMacroDlg::initTestCase()
{
    // Without a valid directory the settings path would be meaningless, and a failure in
    // initTestCase() skips the tests. Pointing the settings into the temporary directory keeps the
    // run away from the user's own file.
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
}

void TstEditMacroDlg::init()
{
    // The dialogs are never handed these objects, yet their contest state and their questions come
    // from them. They therefore have to exist before a test builds its dialog.
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pMain = std::make_unique<FakeMainServices>();
    m_pPrompt = std::make_unique<ScriptedUserPrompt>();
}

void TstEditMacroDlg::cleanup()
{
    // Taken down in the reverse order of init(), so the recorder spans the whole life of the other
    // two. The dialogs of a test are gone by then, because they end with the test function.
    m_pPrompt.reset();
    m_pMain.reset();
    m_pRecorder.reset();
}

void TstEditMacroDlg::form()
{
    // The arguments after the parent are the fixed flag and the scope the dialog opens with;
    // scopes() varies both.
    EditMacroDlg dlg(sampleMacro(3, false), nullptr, false, MacroSetDefault);
    QCOMPARE(dlg.objectName(), QStringLiteral("EditMacro"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit user macro"));
    QCOMPARE(dlg.size(), QSize(724, 503));
    QCOMPARE(dlg.font().pointSize(), 10);
    QCOMPARE(dlg.font().family(), QApplication::font().family());
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(dlg.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(child<QLineEdit>(&dlg, "lineEdit")->text(), QStringLiteral("CQ"));
    QCOMPARE(child<QLineEdit>(&dlg, "lineEdit")->maximumWidth(), 180);
    QCOMPARE(child<QPlainTextEdit>(&dlg, "plainTextEdit")->toPlainText(), QStringLiteral("AB"));
    QCOMPARE(child<QToolButton>(&dlg, "btnColors")->toolTip(), QStringLiteral("Choose color for button"));
    QCOMPARE(child<QToolButton>(&dlg, "btnColors")->iconSize(), QSize(32, 32));
    QCOMPARE(child<QToolButton>(&dlg, "toolButton")->text(), QStringLiteral("<<"));
    QCOMPARE(child<QLabel>(&dlg, "lblFilter")->text(), QStringLiteral("Filter"));
    auto *pFilter = child<CEditLineTimed>(&dlg, "edtFilter");
    QCOMPARE(pFilter->delay(), 500);
    QCOMPARE(pFilter->placeholderText(), QStringLiteral("Search ..."));
    QVERIFY(pFilter->isClearButtonEnabled());
    QVERIFY(!child<QListWidget>(&dlg, "listWidget")->isSortingEnabled());
    QCOMPARE(child<QPushButton>(&dlg, "btnRemove")->text(), QStringLiteral("Remove"));
    QCOMPARE(child<QPushButton>(&dlg, "btnSave")->text(), QStringLiteral(" Save "));
    QCOMPARE(child<QPushButton>(&dlg, "btnClose")->text(), QStringLiteral(" Close "));
    for (const char *pszButton : {"btnRemove", "btnSave", "btnClose"}) {
        QCOMPARE(child<QPushButton>(&dlg, pszButton)->iconSize(), QSize(24, 24));
        QVERIFY2(!child<QPushButton>(&dlg, pszButton)->icon().isNull(), pszButton);
    }
    // Each picture is loaded by its resource path, so one missing from the build fails here with
    // that path as the message.
    for (const char *pszPicture :
         {":/res/32x32/scroll_edit.png", ":/res/32x32/color_wheel.png", ":/res/32x32/navigate_left2.png",
          ":/res/32x32/error.png", ":/res/ok24x24.png", ":/res/sign_forbidden24x24.png"})
        QVERIFY2(!QPixmap(QLatin1String(pszPicture)).isNull(), pszPicture);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // isHidden() is true for a widget hidden on its own account, whereas isVisible() would also be
    // false just because the dialog was not shown. Together with the exposed window this tells a
    // deliberately hidden check box from one not yet on screen.
    QVERIFY(child<QCheckBox>(&dlg, "chkMacrosForMode")->isHidden());
    QVERIFY(child<QCheckBox>(&dlg, "cnkMacrosForContest")->isHidden());
    QVERIFY(child<QPushButton>(&dlg, "btnRemove")->isVisible());
    // The keyword table, in its order.
    QStringList keywords;
    // The table may end with a null pointer or with an empty string. The pointer has to be tested
    // first, as the second test dereferences it.
    for (const char *const *pp = g_macroKeywordLines; *pp && **pp; ++pp)
        keywords << QString::fromLatin1(*pp);
    QCOMPARE(listLines(&dlg), keywords);
    // Close is a plain close.
    QTest::mouseClick(child<QPushButton>(&dlg, "btnClose"), Qt::LeftButton);
    // A new dialog has result 0 too, so this shows that Close did not set another value; the
    // visibility check below shows that it closed.
    QCOMPARE(dlg.result(), 0);
    QVERIFY(!dlg.isVisible());
}

void TstEditMacroDlg::captions_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("key");
    // Slots run in rows of twelve keys: plain, Ctrl, Shift, Ctrl+Shift. Slot 13 is 12 + 1, the
    // second key of the Ctrl row, hence Ctrl-F2; slot 30 is 24 + 6, hence Shift-F7. Slot -1 gives
    // F0 by the same count.
    QTest::newRow("no slot") << -1 << "F0";
    QTest::newRow("first") << 0 << "F1";
    QTest::newRow("ctrl") << 13 << "Ctrl-F2";
    QTest::newRow("shift") << 30 << "Shift-F7";
    QTest::newRow("ctrl shift") << 40 << "Ctrl+Shift-F5";
    // The last row does not wrap: 48 - 36 = 12 is shown as F13 with the Ctrl+Shift prefix still in
    // front.
    QTest::newRow("smart slot") << 48 << "Ctrl+Shift-F13";
}

void TstEditMacroDlg::captions()
{
    QFETCH(int, slot);
    QFETCH(QString, key);
    EditMacroDlg dlg(sampleMacro(slot, false), nullptr, false, MacroSetDefault);
    QCOMPARE(child<QLabel>(&dlg, "label")->text(), QStringLiteral("Label for ") + key);
}

// Each row gives the contest state, the scope and the fixed flag, then the expected combo box and
// what a save stores. The scope numbers double as saved set types: 0 all modes, 1 this mode, 2
// contest, 3 CAT, 4 smart.
void TstEditMacroDlg::scopes_data()
{
    QTest::addColumn<bool>("contest");
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("oldFlag");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("savedType");
    QTest::addColumn<bool>("savedFlag");
    const QString two = QStringLiteral("For this mode|Default, for all modes");
    const QString three = QStringLiteral("For current contest|") + two;
    // Without a contest the contest entry is not offered, so scope 2 falls back to "For this
    // mode". The save then stores type 1 and raises the mode flag, though the macro came with it
    // cleared.
    QTest::newRow("contest scope, no contest")
        << false << 2 << false << false << two << "For this mode" << true << 1 << true;
    QTest::newRow("contest scope in a contest")
        << true << 2 << false << true << three << "For current contest" << true << 2 << false;
    // With a free choice the flag follows the selected scope: it came in set, and saving for all
    // modes clears it.
    QTest::newRow("default scope") << false << 0 << false << true << two << "Default, for all modes" << true << 0
                                   << false;
    QTest::newRow("mode scope in a contest")
        << true << 1 << false << false << three << "For this mode" << true << 1 << true;
    // A fixed scope hides the combo box and leaves the flag as it came, so type 1 is stored here
    // with the flag still false. The next row shows the opposite pair, type 0 with the flag true.
    QTest::newRow("fixed mode scope keeps the flag")
        << false << 1 << true << false << two << "For this mode" << false << 1 << false;
    QTest::newRow("fixed default scope keeps the flag")
        << false << 0 << true << true << two << "Default, for all modes" << false << 0 << true;
    // The fallback from contest to mode changes the stored type from 2 to 1 for a fixed scope as
    // well, but the flag is still the one passed in.
    QTest::newRow("fixed contest scope, no contest")
        << false << 2 << true << true << two << "For this mode" << false << 1 << true;
    // The CAT entry is added behind the usual ones and the combo box is hidden even though the
    // scope is not fixed. The flag comes in set and is stored cleared.
    QTest::newRow("CAT scope") << false << 3 << false << true << two + "|CAT macros"
                               << "CAT macros" << false << 3 << false;
    QTest::newRow("smart scope") << true << 4 << true << false << three + "|Smart macros"
                                 << "Smart macros" << false << 4 << false;
    // A number outside the known scopes is treated like a mode scope, so 9 is stored as 1.
    QTest::newRow("unknown scope") << false << 9 << false << false << two << "For this mode" << true << 1 << true;
}

void TstEditMacroDlg::scopes()
{
    QFETCH(bool, contest);
    QFETCH(int, scope);
    QFETCH(bool, fixed);
    QFETCH(bool, oldFlag);
    QFETCH(QString, items);
    QFETCH(QString, selected);
    QFETCH(bool, shown);
    QFETCH(int, savedType);
    QFETCH(bool, savedFlag);
    // Has to be set before the dialog is built, because the expected choices depend on whether a
    // contest is running.
    m_pMain->m_bContest = contest;
    SMacro macro = sampleMacro(5, oldFlag);
    EditMacroDlg dlg(macro, nullptr, fixed, scope);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(comboTexts(&dlg).join('|'), items);
    QCOMPARE(child<QComboBox>(&dlg, "cmbMacroType")->currentText(), selected);
    QCOMPARE(child<QComboBox>(&dlg, "cmbMacroType")->isVisible(), shown);
    QTest::mouseClick(child<QPushButton>(&dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(dlg.result(), 1);
    QVERIFY(!dlg.isVisible());
    // Slot, name, label and text must come through a save untouched; the scope choice affects the
    // set type and the mode flag alone.
    const SMacro saved = dlg.macro();
    QCOMPARE(saved.m_iSetType, savedType);
    QCOMPARE(saved.m_bModeMacro, savedFlag);
    QCOMPARE(saved.m_iId, 5);
    QCOMPARE(saved.m_stName, QStringLiteral("cq"));
    QCOMPARE(saved.m_stLabel, QStringLiteral("CQ"));
    QCOMPARE(saved.m_stText, QStringLiteral("AB"));
    // A save with a label filled in asks and warns about nothing.
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

void TstEditMacroDlg::catScopeListsTheExamples()
{
    // Built from slot and set type, with the label added by hand and the text left empty, so what
    // the edit field holds later comes from the double clicks alone.
    SMacro command(2, MacroSetCat);
    command.m_stLabel = QStringLiteral("Tuner");
    EditMacroDlg dlg(command, nullptr, false, MacroSetCat);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(listLines(&dlg), kCatExamples);
    QCOMPARE(child<QLabel>(&dlg, "label")->text(), QStringLiteral("Label for F3"));
    // Lines that are no command insert nothing, even with a "-" in them.
    for (const QString &stLine : {QStringLiteral("for Yaesu FT - 990"), QStringLiteral("-------------------"),
                                  QStringLiteral("                 data to other VFO(B or A, respectively).")})
        doubleClickLine(&dlg, stLine);
    QCOMPARE(child<QPlainTextEdit>(&dlg, "plainTextEdit")->toPlainText(), QString());
    doubleClickLine(&dlg, QStringLiteral("00 00 00 00 82 - Start antenna tuner."));
    // The bytes in front of the first " - " are inserted and the description is dropped. The next
    // line clicked has a second " - " in "VFO - B", which must not move the cut.
    QCOMPARE(child<QPlainTextEdit>(&dlg, "plainTextEdit")->toPlainText(), QStringLiteral("00 00 00 00 82"));
    doubleClickLine(&dlg, QStringLiteral("00 00 00 01 05 - Select operation on VFO - B."));
    // Nothing is put between two insertions, so the second command follows directly: "82" and "00"
    // meet as "8200".
    QCOMPARE(child<QPlainTextEdit>(&dlg, "plainTextEdit")->toPlainText(),
             QStringLiteral("00 00 00 00 8200 00 00 01 05"));
    // The filter works on the examples too.
    auto *pFilter = child<CEditLineTimed>(&dlg, "edtFilter");
    // setText() alone would leave the refill to the delay. Emitting editingFinished by hand
    // applies the filter at once, so the list can be compared without waiting. Lower case "split"
    // has to find "SPLIT".
    pFilter->setText(QStringLiteral("split"));
    emit pFilter->editingFinished();
    QCOMPARE(listLines(&dlg), (QStringList {"00 00 00 00 02 - SPLIT ON.", "00 00 00 00 82 - SPLIT OFF."}));
}

// Each row pairs a help line with what it inserts. In general that is the part before " - ",
// including text behind the closing bracket as in the ASAUTOCQ row. The AUTOCQ row gets a whole
// message added, and a separator gives an empty string.
void TstEditMacroDlg::insertions_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("variable") << "<MYCALL> - your callsign"
                              << "<MYCALL>";
    QTest::newRow("tag with argument") << "<FQ:fq_in_kHz> - set transceiver frequency"
                                       << "<FQ:fq_in_kHz>";
    QTest::newRow("auto CQ with its call")
        << "<AUTOCQ:pause_in_sec> - start auto CQ, ESC aborts" << QStringLiteral("<AUTOCQ:pause_in_sec>") + kAutoCq;
    QTest::newRow("auto CQ with text") << "<ASAUTOCQ:pause_in_sec>autocq_text - start auto CQ with text, ESC aborts"
                                       << "<ASAUTOCQ:pause_in_sec>autocq_text";
    QTest::newRow("separator") << "-------------------------------"
                               << "";
}

// Inserted at the text cursor.
void TstEditMacroDlg::insertions()
{
    QFETCH(QString, line);
    QFETCH(QString, inserted);
    EditMacroDlg dlg(sampleMacro(0, false), nullptr, false, MacroSetDefault);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *pText = child<QPlainTextEdit>(&dlg, "plainTextEdit");
    // textCursor() returns a copy, so the moved cursor has to be set back. Position 1 lies between
    // "A" and "B".
    QTextCursor cursor = pText->textCursor();
    cursor.setPosition(1);
    pText->setTextCursor(cursor);
    doubleClickLine(&dlg, line);
    QCOMPARE(pText->toPlainText(), QStringLiteral("A") + inserted + QStringLiteral("B"));
    // The cursor must end behind the inserted text, so that a further insertion follows on. For
    // "<MYCALL>", 8 characters, that is 1 + 8 = 9; for the separator it stays at 1.
    QCOMPARE(pText->textCursor().position(), 1 + inserted.size());
}

void TstEditMacroDlg::insertButtonTakesTheSelectionInOrder()
{
    EditMacroDlg dlg(sampleMacro(0, false), nullptr, false, MacroSetDefault);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *pList = child<QListWidget>(&dlg, "listWidget");
    auto *pText = child<QPlainTextEdit>(&dlg, "plainTextEdit");
    // Removes the "AB" of the sample, so the comparison sees nothing but the inserted tags.
    pText->clear();
    const QStringList picks = {"<TX> - start transmission", "<MYCALL> - your callsign",
                               "-------------------------------", "<RX> - end transmission"};
    for (const QString &stLine : picks) {
        // value(0) gives null when no line matches, where first() would be invalid on an empty
        // list. The check below then ends the test.
        QListWidgetItem *pItem = pList->findItems(stLine, Qt::MatchExactly).value(0);
        QVERIFY(pItem);
        // Select adds the row to those already selected, where a plain click could replace them.
        // The separator is selected as well, to show that it adds nothing between <MYCALL> and
        // <RX>.
        pList->selectionModel()->select(pList->model()->index(pList->row(pItem), 0), QItemSelectionModel::Select);
    }
    QTest::mouseClick(child<QToolButton>(&dlg, "toolButton"), Qt::LeftButton);
    QCOMPARE(pText->toPlainText(), QStringLiteral("<TX><MYCALL><RX>"));
}

void TstEditMacroDlg::filterAfterItsDelay()
{
    // The expected lists are built from the keyword table itself, so new keywords need no change
    // here. The two checks after the loops make sure the filter has something to keep and
    // something to drop; otherwise the comparisons would prove little.
    QStringList all;
    for (const char *const *pp = g_macroKeywordLines; *pp && **pp; ++pp)
        all << QString::fromLatin1(*pp);
    QStringList withCq;
    for (const QString &stLine : all)
        if (stLine.toUpper().contains(QLatin1String("CQ")))
            withCq << stLine;
    QVERIFY(withCq.contains(QStringLiteral("<AUTOCQ:pause_in_sec> - start auto CQ, ESC aborts")));
    QVERIFY(withCq.size() < all.size());

    for (const QString &stFilter : {QStringLiteral("cq"), QStringLiteral("CQ"), QStringLiteral("cQ")}) {
        EditMacroDlg dlg(sampleMacro(0, false), nullptr, false, MacroSetDefault);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *pFilter = child<CEditLineTimed>(&dlg, "edtFilter");
        pFilter->setFocus();
        // The spy is attached before the typing, so it cannot miss the report. The limit of 3000
        // ms below is well above the 500 ms delay of the field, leaving room for a slow machine.
        QSignalSpy finished(pFilter, &CEditLineTimed::signalEditFinished);
        QTest::keyClicks(pFilter, stFilter);
        // Typing alone does not refill the list: the quiet half second does.
        QCOMPARE(listLines(&dlg), all);
        QVERIFY(finished.wait(3000));
        QCOMPARE(listLines(&dlg), withCq);
        // Cleared, the whole table comes back in order.
        pFilter->clear();
        QVERIFY(finished.wait(3000));
        QCOMPARE(listLines(&dlg), all);
    }
}

void TstEditMacroDlg::closingWithTheFilterFocused()
{
    // The focused filter reports its edit as it loses focus while the
    // dialog is torn down; that report must not reach the dialog's freed
    // form.
    auto *pDlg = new EditMacroDlg(sampleMacro(0, false), nullptr, false, MacroSetDefault);
    // The window must be active as well as exposed, since without that the filter would not hold
    // the keyboard focus and its loss would not be exercised.
    pDlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDlg));
    QVERIFY(QTest::qWaitForWindowActive(pDlg));
    auto *pFilter = child<CEditLineTimed>(pDlg, "edtFilter");
    pFilter->setFocus();
    QTest::keyClicks(pFilter, QStringLiteral("cq"));
    // Makes sure of the focus right before the deletion. The typed "cq" may still be waiting for
    // its delay, so a pending edit is part of what is torn down.
    QTRY_VERIFY(pFilter->hasFocus());
    QSignalSpy finished(pFilter, &CEditLineTimed::signalEditFinished);
    // The dialog lives on the heap so that it can be destroyed at this exact point. Surviving the
    // delete is the main check; the count afterwards accepts no report or one, but not a repeated
    // one.
    delete pDlg;
    QVERIFY(finished.size() <= 1);
}

void TstEditMacroDlg::emptyLabelWarnsAndStays()
{
    EditMacroDlg dlg(sampleMacro(4, false), nullptr, false, MacroSetDefault);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    child<QLineEdit>(&dlg, "lineEdit")->clear();
    QTest::mouseClick(child<QPushButton>(&dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stKind, QStringLiteral("warning"));
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("Edit macros"));
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stText, QStringLiteral("The label is required"));
    // The refused save leaves the dialog open with result 0, and macro() still returns the old
    // label although the field is empty. Edits reach the macro through a successful save.
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(dlg.macro().m_stLabel, QStringLiteral("CQ"));
    // Typed in, it saves.
    QTest::keyClicks(child<QLineEdit>(&dlg, "lineEdit"), QStringLiteral("TEST"));
    // Puts the cursor behind "AB", so that the typed "X" gives "ABX" wherever the cursor stood
    // before.
    child<QPlainTextEdit>(&dlg, "plainTextEdit")->moveCursor(QTextCursor::End);
    QTest::keyClicks(child<QPlainTextEdit>(&dlg, "plainTextEdit"), QStringLiteral("X"));
    QTest::mouseClick(child<QPushButton>(&dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(dlg.result(), 1);
    QCOMPARE(dlg.macro().m_stLabel, QStringLiteral("TEST"));
    QCOMPARE(dlg.macro().m_stText, QStringLiteral("ABX"));
}

void TstEditMacroDlg::removeAsksFirst()
{
    SMacro macro = sampleMacro(7, true);
    // sampleMacro() sets the default set type. Another value is used here so that the check after
    // the removal can tell a kept type from a reset one.
    macro.m_iSetType = MacroSetMode;
    EditMacroDlg dlg(macro, nullptr, false, MacroSetMode);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // No: nothing changes and the dialog stays.
    m_pPrompt->m_qAnswers.enqueue(false);
    QTest::mouseClick(child<QPushButton>(&dlg, "btnRemove"), Qt::LeftButton);
    QCOMPARE(m_pPrompt->count(QStringLiteral("question")), 1);
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stTitle, QStringLiteral("Remove macro"));
    QCOMPARE(m_pPrompt->m_lEntries.at(0).stText, QStringLiteral("Are you sure you want to delete the macro?"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.macro().m_stLabel, QStringLiteral("CQ"));
    QCOMPARE(dlg.macro().m_color, QColor(QStringLiteral("#336699")));
    // Yes: emptied, white, result -1; slot, name, flag and set type stay.
    m_pPrompt->m_qAnswers.enqueue(true);
    QTest::mouseClick(child<QPushButton>(&dlg, "btnRemove"), Qt::LeftButton);
    // The caller tells three outcomes apart by the result: -1 for removed, 1 for saved, 0 for
    // closed without either.
    QCOMPARE(dlg.result(), -1);
    QVERIFY(!dlg.isVisible());
    const SMacro removed = dlg.macro();
    QCOMPARE(removed.m_stLabel, QString());
    QCOMPARE(removed.m_stText, QString());
    QCOMPARE(removed.m_color.name(), QStringLiteral("#ffffff"));
    QCOMPARE(removed.m_iId, 7);
    QCOMPARE(removed.m_stName, QStringLiteral("cq"));
    QCOMPARE(removed.m_bModeMacro, true);
    QCOMPARE(removed.m_iSetType, int(MacroSetMode));
}

void TstEditMacroDlg::colourFromTheColourQuestion()
{
    EditMacroDlg dlg(sampleMacro(1, false), nullptr, false, MacroSetDefault);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Cancelled: the colour stays.
    QTest::mouseClick(child<QToolButton>(&dlg, "btnColors"), Qt::LeftButton);
    QCOMPARE(m_pPrompt->count(QStringLiteral("color")), 1);
    QCOMPARE(m_pPrompt->m_lEntries.last().stText, QStringLiteral("#336699"));
    m_pPrompt->m_qColors.enqueue(QStringLiteral("#12ab34"));
    QTest::mouseClick(child<QToolButton>(&dlg, "btnColors"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&dlg, "btnSave"), Qt::LeftButton);
    QCOMPARE(dlg.result(), 1);
    // QColor::name() writes lower case hex digits, so the expected value has to be in lower case
    // too.
    QCOMPARE(dlg.macro().m_color.name(), QStringLiteral("#12ab34"));
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstEditMacroDlg)
#include "tst_editmacrodlg.moc"

// The font and colour editors offscreen: the base's style sheet, pickers,
// reset and QSO-state swatches, the short-log and cluster editors' previews
// (pixel probes of the not-RBN colour) and the contest bar editor's texts.

#include "cluster/frmfontdxcluster.h"
#include "config/dlgquorvelconfig.h"
#include "config/frmfontlogbarcontest.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "logviews/shortlogsettingspages.h"
#include "tests/common/typingprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
// The base alone: no preview of its own, every picker offered.
class BareEditor : public CFrmFontSettings
{
public:
    using CFrmFontSettings::CFrmFontSettings;

protected:
    // BareEditor leaves both hooks empty, so the sheet, the page and the button states its tests
    // see come from CFrmFontSettings itself.
    void fillPreview() override {}
    void setupLabels() override {}
};

// The search covers the whole widget tree by objectName and gives null when either the name or the
// type differs. The names come from the editors' widgets, so renaming a widget there means
// renaming it in these tests too.
template <class T> T *child(QWidget *pParent, const char *pszName)
{
    return pParent->findChild<T *>(QLatin1String(pszName));
}

// click() runs the connected slots before it returns, so a picker opened by the button has been
// answered and closed when the next check runs. It also works on an editor that was never shown,
// which most tests here rely on.
void click(QWidget *pEditor, const char *pszButton)
{
    child<QPushButton>(pEditor, pszButton)->click();
}

// The text holds weight, point size and quoted family. The two defaults differ in size, 37 against
// 10, so a mix-up of input lines and labels shows in the tests.
const char kInputDefault[] = "100 37pt \"MS Shell Dlg 2\"";
const char kFontDefault[] = "100 10pt \"MS Shell Dlg 2\"";

// The contest bar's defaults handed to an editor.
void giveDefaults(CFrmFontLogBarContest &editor)
{
    // Both backgrounds start with the same colour, so a test can tell them apart only after a
    // picker has changed one of them.
    editor.setFontStyle(QLatin1String(kFontDefault));
    editor.setFontColor(QStringLiteral("#000000"));
    editor.setBackgroundColor(QStringLiteral("#fffee2"));
    editor.setInputFontStyle(QLatin1String(kInputDefault));
    editor.setInputBackgroundColor(QStringLiteral("#fffee2"));
}
} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around each test and initTestCase() once before them.
class TstFontEditors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noSetterGivesTheTemplate();
    void boldFontReadsBackAsBold();
    void batchSetsTheSheetOnceAtItsEnd();
    void alphaIsDropped();
    void resetKeepsTheSecondValues();
    void fontDialogOffersNoEffects();
    void cancelledPickersChangeNothing();
    void globalSettingsButtonOpensTheTextPage();
    void shortLogPreview();
    void embeddedPageLeavesEscapeToItsDialog();
    void clusterNotRbnRows();
    void clusterCancelledPickerKeepsThePreview();
    void contestSheetOfTheGivenValues();
    void contestDefaultsStyleTheInputLines();
    void contestPickersAndReset();
    void contestSampleInStateColours();

private:
    // Holds the database file. As a member it lives as long as the test object, because the
    // database is opened once and stays in use through all the tests.
    QTemporaryDir m_dir;
    // Owned here; init() also publishes it through the global pointer globalSettings.
    CGlobalSettings *m_pGlobal = nullptr;
    // Answers the colour and font pickers and other dialogs that a click opens. A test sets the
    // answer first, in m_stColor or m_fnDialog, and clicks afterwards.
    TypingPrompt *m_pPrompt = nullptr;
};

void TstFontEditors::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.info=false\nkova.*.debug=false"));
    // A failed check in initTestCase() makes Qt Test skip all the test functions, so none of them
    // runs without its database.
    QVERIFY(m_dir.isValid());
    QVERIFY(CDBQuorvel::instance()->openFile(m_dir.filePath(QStringLiteral("quorvel.db3"))));
}

void TstFontEditors::init()
{
    // Each test starts with its own settings object and its own prompt, so an answer left in
    // m_stColor or m_fnDialog cannot reach the next test.
    m_pGlobal = new CGlobalSettings;
    globalSettings = m_pGlobal;
    m_pPrompt = new TypingPrompt;
}

void TstFontEditors::cleanup()
{
    // The editors are locals of the test functions and are already destroyed when cleanup() runs,
    // so the prompt and settings go after them.
    delete m_pPrompt;
    m_pPrompt = nullptr;
    delete m_pGlobal;
    m_pGlobal = nullptr;
}

void TstFontEditors::noSetterGivesTheTemplate()
{
    BareEditor editor;
    // Values that were not set leave only the blanks around them, and the comparison is exact, so
    // spacing counts. The section size follows the application font: a height of 15 gives 15 + 8 =
    // 23.
    QCOMPARE(editor.buildStyleSheet(),
             QStringLiteral("QTableView {     } QHeaderView {  qproperty-defaultSectionSize: %1;   } ")
                 .arg(QFontMetrics(QFont()).height() + 8));
    // An invalid QColor is how the base marks a colour nobody has set.
    QVERIFY(!editor.m_textColor.isValid());
    // BareEditor chooses no page, so 2 is what the base gives; the short-log editor stands on 0.
    QCOMPARE(child<QStackedWidget>(&editor, "stackedWidget")->currentIndex(), 2);
    // isVisibleTo() tells whether the button would appear if the editor were shown. isVisible()
    // would be false for every child here, since the editor stays hidden.
    QVERIFY(!child<QPushButton>(&editor, "btnGlobalSettings")->isVisibleTo(&editor));
}

void TstFontEditors::boldFontReadsBackAsBold()
{
    BareEditor editor;
    QFont font(QStringLiteral("DejaVu Sans"), 12);
    font.setBold(true);
    editor.setTableFont(font);
    const QString stSheet = editor.buildStyleSheet();
    // The sheet's weights are eight times those of QFont's 0 to 99 scale: Bold 75 becomes 600,
    // Normal 50 becomes 400. Writing 75 unscaled into the sheet would not come back as bold.
    QVERIFY2(stSheet.startsWith(QStringLiteral("QTableView {  font: 600 12pt \"DejaVu Sans\"; ")), qPrintable(stSheet));
    QCOMPARE(child<QPushButton>(&editor, "btnDlgFont1")->text(), QStringLiteral("DejaVu Sans"));
    // A table carrying the sheet gets the chosen weight back.
    auto *pTable = child<QTableWidget>(&editor, "tblPreview");
    QCOMPARE(pTable->styleSheet(), stSheet);
    // A widget takes its sheet's font when it is polished, normally just before it is first shown.
    // This table is never shown, so without this call font() would still give the old font.
    pTable->ensurePolished();
    QCOMPARE(pTable->font().weight(), int(QFont::Bold));
    QCOMPARE(pTable->font().pointSize(), 12);
    QFont normal(QStringLiteral("DejaVu Sans"), 9);
    editor.setTableFont(normal);
    QVERIFY(editor.buildStyleSheet().contains(QStringLiteral(" font: 400 9pt ")));
}

void TstFontEditors::batchSetsTheSheetOnceAtItsEnd()
{
    // Both editors get the same calls, one with the sheet set as it goes and one inside an outer
    // batch, so at the end their sheets must be equal.
    BareEditor one;
    BareEditor batched;
    auto *pTable = child<QTableWidget>(&batched, "tblPreview");
    auto *pView = child<QTableView>(&batched, "tableView");
    const QString stBefore = pTable->styleSheet();
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    for (BareEditor *pEditor : {&one, &batched}) {
        // The pointer lets the batch exist for one editor only, yet still end with the loop body.
        // After the loop its destructor has therefore run and the sheet is set.
        std::unique_ptr<CFrmFontSettings::StyleBatch> pBatch;
        if (pEditor == &batched)
            pBatch = std::make_unique<CFrmFontSettings::StyleBatch>(pEditor);
        {
            // Nested: only the outer end sets the sheet.
            const CFrmFontSettings::StyleBatch inner(pEditor);
            pEditor->setTableFont(font);
            pEditor->setTextColor(QColor(Qt::red));
        }
        // The inner batch has ended here. For the batched editor the outer one is still open, so
        // the old sheet must stand; for the other editor the inner batch was the outermost and its
        // end set the sheet.
        pEditor->setBackgroundColor(QColor(Qt::blue));
        pEditor->setAlternateColor(QColor(Qt::green));
        if (pBatch) {
            QCOMPARE(pTable->styleSheet(), stBefore);
            // The other values are stored at once.
            QCOMPARE(pEditor->textColor(), QColor(Qt::red));
            QCOMPARE(child<QPushButton>(pEditor, "btnDlgFont1")->text(), QStringLiteral("DejaVu Sans"));
        }
    }
    QCOMPARE(pTable->styleSheet(), batched.buildStyleSheet());
    QCOMPARE(pTable->styleSheet(), child<QTableWidget>(&one, "tblPreview")->styleSheet());
    QCOMPARE(pView->styleSheet(), pTable->styleSheet());
    // A batch in which nothing changed sets nothing.
    pTable->setStyleSheet(QString());
    {
        const CFrmFontSettings::StyleBatch idle(&batched);
    }
    QCOMPARE(pTable->styleSheet(), QString());
}

void TstFontEditors::alphaIsDropped()
{
    BareEditor editor;
    // Eight digits are read as alpha, red, green, blue: 80 is the alpha and must vanish, 11 22 33
    // is the colour that stays.
    m_pPrompt->m_stColor = QStringLiteral("#80112233");
    click(&editor, "btnDlgFontColor1");
    QCOMPARE(editor.m_textColor, QColor(0x11, 0x22, 0x33));
    QCOMPARE(editor.m_textColor.alpha(), 255);
    QVERIFY(editor.buildStyleSheet().contains(QStringLiteral(" color: #112233; ")));
    // The prompt keeps its answer, so the second picker gets the same colour; the count of 2 shows
    // that each click really asked.
    click(&editor, "btnBackColor2");
    QVERIFY(editor.buildStyleSheet().contains(QStringLiteral(" alternate-background-color: #112233; ")));
    QCOMPARE(m_pPrompt->count(QStringLiteral("color")), 2);
}

void TstFontEditors::resetKeepsTheSecondValues()
{
    BareEditor editor;
    // Sizes 17 and 22 both differ from the 10 that reset gives, so a second font reset by mistake,
    // or a table font left alone, is noticed.
    const QFont second(QStringLiteral("DejaVu Serif"), 17);
    editor.setSecondFont(second);
    editor.setSecondTextColor(QColor(1, 2, 3));
    editor.setTableFont(QFont(QStringLiteral("DejaVu Sans"), 22));
    editor.setTextColor(QColor(9, 9, 9));
    click(&editor, "btnResetTodef");
    QCOMPARE(editor.m_secondFont, second);
    QCOMPARE(editor.m_secondTextColor, QColor(1, 2, 3));
    // Only the size is a fixed number. Family and colours are compared with the running
    // application, so the test does not depend on the machine's font or palette.
    QCOMPARE(editor.m_tableFont.pointSize(), 10);
    QCOMPARE(editor.m_tableFont.family(), QApplication::font().family());
    QCOMPARE(editor.m_textColor, QApplication::palette().color(QPalette::Text));
    // The table background returns to the palette's Window role, not to Base.
    QCOMPARE(editor.m_backgroundColor, QApplication::palette().color(QPalette::Window));
    QCOMPARE(editor.m_alternateColor, QApplication::palette().color(QPalette::AlternateBase));
}

void TstFontEditors::fontDialogOffersNoEffects()
{
    BareEditor editor;
    editor.setSecondFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    // The lambda fills these by reference while click() is still running, so they are ready to be
    // checked once it returns.
    int nBoxes = 0;
    int nEnabled = 0;
    QFont offered;
    m_pPrompt->m_fnDialog = [&](QDialog *pDialog) {
        auto *pFonts = qobject_cast<QFontDialog *>(pDialog);
        QVERIFY(pFonts);
        // Read before the lambda sets its own font: size 11 proves that the dialog opened on the
        // second font and not on the table font.
        offered = pFonts->currentFont();
        for (QCheckBox *pBox : pFonts->findChildren<QCheckBox *>()) {
            ++nBoxes;
            // QFontDialog's check boxes are its strikeout and underline effects. The sheet's font
            // text carries weight, size and family, so these have no place in it.
            nEnabled += pBox->isEnabled() ? 1 : 0;
        }
        pFonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 15));
        pFonts->accept();
    };
    click(&editor, "btnDlgFont2");
    // Without this check the next one would also pass if no box had been found at all.
    QVERIFY(nBoxes > 0);
    QCOMPARE(nEnabled, 0);
    QCOMPARE(offered.pointSize(), 11);
    QCOMPARE(editor.m_secondFont.pointSize(), 15);
    QCOMPARE(child<QPushButton>(&editor, "btnDlgFont2")->text(), editor.m_secondFont.family());
}

void TstFontEditors::cancelledPickersChangeNothing()
{
    BareEditor editor;
    editor.setTableFont(QFont(QStringLiteral("DejaVu Sans"), 13));
    editor.setBackgroundColor(QColor(4, 5, 6));
    const QString stBefore = editor.buildStyleSheet();
    m_pPrompt->m_fnDialog = [](QDialog *pDialog) { pDialog->reject(); };
    click(&editor, "btnDlgFont1");
    click(&editor, "btnBackColor1"); // the prompt's colour answer is empty: cancelled
    // Two pickers were clicked but one dialog is counted: colour requests are not counted here but
    // under count("color").
    QCOMPARE(m_pPrompt->m_iDialogs, 1);
    QCOMPARE(editor.buildStyleSheet(), stBefore);
    QCOMPARE(editor.m_backgroundColor, QColor(4, 5, 6));
}

void TstFontEditors::globalSettingsButtonOpensTheTextPage()
{
    CFrmFontDXClusert editor;
    auto *pSwatch = child<QLabel>(&editor, "lbl_QsoNewMult_clr");
    QVERIFY(pSwatch->isVisibleTo(&editor));
    QCOMPARE(pSwatch->styleSheet(), QStringLiteral(" background-color: #008000; "));
    QCOMPARE(child<QLabel>(&editor, "lbl_QsoNotAllowed_clr")->styleSheet(),
             QStringLiteral(" background-color: #808080; "));
    // Stays -1 if the settings dialog never appears, so the page check below cannot pass by
    // accident.
    int iPage = -1;
    m_pPrompt->m_fnDialog = [&](QDialog *pDialog) {
        auto *pConfig = qobject_cast<CDlgQuorvelConfig *>(pDialog);
        QVERIFY(pConfig);
        iPage = pConfig->currentPage();
        QCOMPARE(pConfig->parentWidget(), &editor);
        // What the text colour page would store, then Cancel.
        m_pGlobal->setQsoStateColor(2, QColor(0x12, 0x34, 0x56));
        pConfig->reject();
    };
    click(&editor, "btnGlobalSettings");
    QCOMPARE(iPage, int(CDlgQuorvelConfig::TextSettingsPage));
    QVERIFY(CDlgQuorvelConfig::pendingPages().isEmpty());
    QCOMPARE(pSwatch->styleSheet(), QStringLiteral(" background-color: #123456; "));
}

void TstFontEditors::shortLogPreview()
{
    CFrmFontShortLog editor;
    QCOMPARE(child<QStackedWidget>(&editor, "stackedWidget")->currentIndex(), 0);
    for (const char *pszHidden : {"btnDlgFont2", "btnDlgFontColor2", "lblFont2", "btnGlobalSettings", "lbl_QsoNew_clr"})
        QVERIFY2(!child<QWidget>(&editor, pszHidden)->isVisibleTo(&editor), pszHidden);
    QCOMPARE(child<QLabel>(&editor, "lblBackground2")->text(), QStringLiteral("Alternative"));
    QVERIFY(child<QPushButton>(&editor, "btnDlgFontColor1")->isVisibleTo(&editor));
    auto *pTable = child<QTableWidget>(&editor, "tblPreview");
    QCOMPARE(pTable->rowCount(), 5);
    QCOMPARE(pTable->columnCount(), 7);
    // inherits() compares class names at run time, so the delegate's header is not needed here,
    // but renaming the class breaks the check.
    QVERIFY(pTable->itemDelegate()->inherits("CLogTableDelegate"));
    QCOMPARE(pTable->horizontalHeaderItem(3)->text(), QStringLiteral("Freq.(Hz)"));
    // Column 3 shows hertz with the digits grouped in threes by blanks, so 1831300 is expected as
    // "1 831 300".
    QCOMPARE(pTable->item(2, 3)->text(), QStringLiteral("1 831 300"));
    QCOMPARE(pTable->item(0, 4)->text(), QStringLiteral("BPSRK31"));
    QCOMPARE(pTable->item(4, 6)->text(), QStringLiteral("599"));
    // Cell 0, 0 has no item at all, so item() gives null there; code walking the preview must
    // allow for that.
    QVERIFY(!pTable->item(0, 0));
    QVERIFY(pTable->alternatingRowColors());
}

void TstFontEditors::embeddedPageLeavesEscapeToItsDialog()
{
    // As the settings dialogs hold it: a page of their stack.
    QDialog outer;
    auto *pStack = new QStackedWidget(&outer);
    (new QVBoxLayout(&outer))->addWidget(pStack);
    // Adding the page to the stack hands it to the stack as parent, so it is destroyed with the
    // outer dialog.
    auto *pEditor = new CFrmFontShortLog(&outer);
    pStack->addWidget(pEditor);
    outer.show();
    // The dialog must really have been visible, or the check after the key press would hold
    // without Escape doing anything.
    QVERIFY(QTest::qWaitForWindowExposed(&outer));
    QVERIFY(!pEditor->isWindow());
    // A QDialog hides itself on Escape by default. Used as a page, the editor must let the key
    // travel on to its parent, or the outer dialog would stay open with an empty page.
    QTest::keyClick(child<QPushButton>(pEditor, "btnDlgFont1"), Qt::Key_Escape);
    // The dialog closed; its page did not hide itself.
    QVERIFY(!outer.isVisible());
    // isVisible() would be false in any case once the outer dialog is closed. isHidden() is true
    // only if the page itself was hidden, which is the fault looked for.
    QVERIFY(!pEditor->isHidden());
}

void TstFontEditors::clusterNotRbnRows()
{
    CFrmFontDXClusert editor;
    editor.setTableFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    editor.setTextColor(QColor(0, 0, 0));
    // Background and alternate colour are both white and the text is black, so a pixel of exactly
    // 255, 0, 255 can come only from the second text colour.
    editor.setBackgroundColor(QColor(255, 255, 255));
    editor.setAlternateColor(QColor(255, 255, 255));
    const QColor notRbn(255, 0, 255);
    editor.setSecondTextColor(notRbn);
    // Large enough that the five rows and their Info column lie inside the viewport, since pixels
    // outside it are not in the grabbed picture.
    editor.resize(900, 700);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *pView = child<QTableView>(&editor, "tableView");
    QCOMPARE(pView->model()->rowCount(), 5);
    QVERIFY(pView->itemDelegate()->inherits("CBackgroundDelegate"));
    // visualRect() gives viewport coordinates, so the viewport is grabbed and not the whole view,
    // whose headers would shift each position.
    const QImage image = pView->viewport()->grab().toImage();
    // One exact match in the Info cell is enough, because smoothed glyph edges blend the colour
    // with the background.
    auto rowHasColour = [&](int iRow) {
        const QRect rect = pView->visualRect(pView->model()->index(iRow, CDxClusterModel::ColInfo));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                if (QColor(image.pixel(x, y)) == notRbn)
                    return true;
            }
        }
        return false;
    };
    // The five rows are compared at once: the second and the fifth are expected in the second
    // colour. The lists stand in parentheses because the preprocessor would otherwise take the
    // commas inside the braces as separators between macro arguments.
    QCOMPARE((QList<bool> {rowHasColour(0), rowHasColour(1), rowHasColour(2), rowHasColour(3), rowHasColour(4)}),
             (QList<bool> {false, true, false, false, true}));
}

void TstFontEditors::clusterCancelledPickerKeepsThePreview()
{
    CFrmFontDXClusert editor;
    editor.setSecondTextColor(QColor(1, 2, 3));
    QCOMPARE(editor.previewModel().textColor(), QColor(1, 2, 3));
    click(&editor, "btnDlgFontColor2");
    // Shows that the picker did ask, so the unchanged colours below come from a cancelled answer
    // and not from a dead button.
    QCOMPARE(m_pPrompt->count(QStringLiteral("color")), 1);
    QCOMPARE(editor.m_secondTextColor, QColor(1, 2, 3));
    QCOMPARE(editor.previewModel().textColor(), QColor(1, 2, 3));
    m_pPrompt->m_stColor = QStringLiteral("#0a0b0c");
    click(&editor, "btnDlgFontColor2");
    QCOMPARE(editor.previewModel().textColor(), QColor(10, 11, 12));
}

void TstFontEditors::contestSheetOfTheGivenValues()
{
    CFrmFontLogBarContest editor;
    // Every value is different, so a swapped font or background would show. The weight goes into
    // the sheet as given, 50 and 75, unlike the table sheet's 400 and 600.
    editor.setFontStyle(QStringLiteral("50 9pt \"A\""));
    editor.setFontColor(QStringLiteral("#111111"));
    editor.setBackgroundColor(QStringLiteral("#222222"));
    editor.setInputFontStyle(QStringLiteral("75 30pt \"B\""));
    editor.setInputBackgroundColor(QStringLiteral("#333333"));
    QString stExpected;
    for (const char *pszSelector : {"QTextEdit#labelPartial", "QLCDNumber#lcdNumber", "QLabel#label_TextLebel"})
        stExpected += QLatin1String(pszSelector)
                      + QStringLiteral(" { background-color: #222222; font: 50 9pt \"A\"; color:#111111; }");
    // The input lines have a font and background of their own but share the font colour #111111
    // with the labels above.
    for (const char *pszSelector :
         {"QLineEdit#editCall", "QLineEdit#editRst", "QLineEdit#editExchg", "QLineEdit#editExchgExt"})
        stExpected += QLatin1String(pszSelector)
                      + QStringLiteral(" { background-color: #333333; font: 75 30pt \"B\"; color:#111111; }");
    QCOMPARE(editor.buildStyleSheet(), stExpected);
    QCOMPARE(editor.buildContestStyleSheet(true), stExpected);
    QCOMPARE(editor.fontStyle(), QStringLiteral("50 9pt \"A\""));
    QCOMPARE(editor.inputBackgroundColor(), QStringLiteral("#333333"));
}

void TstFontEditors::contestDefaultsStyleTheInputLines()
{
    CFrmFontLogBarContest editor;
    giveDefaults(editor);
    // The editor is not shown in this test, so the sheet is set by hand.
    editor.setStyleSheet(editor.buildStyleSheet());
    auto *pCall = child<QLineEdit>(&editor, "editCall");
    QVERIFY(pCall);
    pCall->ensurePolished();
    QCOMPARE(pCall->font().pointSize(), 37);
    // font() gives the family that was asked for, so this holds even where the font is not
    // installed.
    QCOMPARE(pCall->font().family(), QStringLiteral("MS Shell Dlg 2"));
    QCOMPARE(pCall->palette().color(QPalette::Base), QColor(QStringLiteral("#fffee2")));
    // The first group of pickers serves the input lines and the second the labels. The font colour
    // is shared, so only the second group offers a button for it.
    QCOMPARE(child<QLabel>(&editor, "lblFont1")->text(), QStringLiteral("Input controls"));
    QVERIFY(!child<QPushButton>(&editor, "btnDlgFontColor1")->isVisibleTo(&editor));
    QVERIFY(child<QPushButton>(&editor, "btnDlgFontColor2")->isVisibleTo(&editor));
    QVERIFY(!child<QPushButton>(&editor, "btnGlobalSettings")->isVisibleTo(&editor));
    // The defaults' weight 100 lies outside QFont's scale: it reads as normal.
    QCOMPARE(CFrmFontLogBarContest::styleToFont(QLatin1String(kInputDefault)).weight(), int(QFont::Normal));
    QCOMPARE(CFrmFontLogBarContest::styleToFont(QStringLiteral("75 12pt \"X\"")).weight(), int(QFont::Bold));
}

void TstFontEditors::contestPickersAndReset()
{
    CFrmFontLogBarContest editor;
    giveDefaults(editor);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Shown, every picker stands at the value in use.
    QCOMPARE(editor.m_backgroundColor, QColor(QStringLiteral("#fffee2")));
    // The inherited table font holds the input font, 37, and the second font holds that of the
    // labels, 10. Code that maps between them must keep this crosswise order.
    QCOMPARE(editor.m_tableFont.pointSize(), 37);
    QCOMPARE(editor.m_secondFont.pointSize(), 10);
    QCOMPARE(editor.styleSheet(), editor.buildContestStyleSheet(true));
    m_pPrompt->m_stColor = QStringLiteral("#abcdef");
    // btnBackColor1 belongs to the input lines; btnBackColor2 further down belongs to the labels.
    click(&editor, "btnBackColor1");
    QCOMPARE(editor.inputBackgroundColor(), QStringLiteral("#abcdef"));
    QVERIFY(editor.styleSheet().contains(QStringLiteral("QLineEdit#editCall { background-color: #abcdef;")));
    // A cancelled picker still writes its text from the value in use.
    m_pPrompt->m_stColor.clear();
    click(&editor, "btnBackColor2");
    QCOMPARE(editor.backgroundColor(), QStringLiteral("#fffee2"));
    m_pPrompt->m_fnDialog = [](QDialog *pDialog) {
        auto *pFonts = qobject_cast<QFontDialog *>(pDialog);
        QVERIFY(pFonts);
        QFont font(QStringLiteral("DejaVu Sans"), 20);
        font.setBold(true);
        pFonts->setCurrentFont(font);
        pFonts->accept();
    };
    click(&editor, "btnDlgFont2");
    // The contest text uses QFont's own scale, so bold is 75 here and not 600.
    QCOMPARE(editor.fontStyle(), QStringLiteral("75 20pt \"DejaVu Sans\""));
    // Reset brings back the caller's values, not the application's.
    click(&editor, "btnResetTodef");
    QCOMPARE(editor.inputBackgroundColor(), QStringLiteral("#fffee2"));
    QCOMPARE(editor.fontStyle(), QLatin1String(kFontDefault));
    QCOMPARE(editor.styleSheet(), editor.buildContestStyleSheet(true));
    // Apply and Cancel of the contest page end the editor.
    click(&editor, "btnContestOk");
    // A new dialog's result is 0, which equals Rejected, so Accepted can only come from the
    // button.
    QCOMPARE(editor.result(), int(QDialog::Accepted));
}

void TstFontEditors::contestSampleInStateColours()
{
    CFrmFontLogBarContest editor;
    QCOMPARE(child<QStackedWidget>(&editor, "stackedWidget")->currentIndex(), 2);
    // Each line carries its state colour in its own sheet. Qt prefers that to the sheet of a
    // parent, so the font colour in the editor's sheet does not cover it.
    QCOMPARE(child<QLineEdit>(&editor, "editCall")->styleSheet(), QStringLiteral("color: #008000;"));
    QCOMPARE(child<QLineEdit>(&editor, "editRst")->styleSheet(), QStringLiteral("color: #800000;"));
    QCOMPARE(child<QLineEdit>(&editor, "editExchg")->styleSheet(), QStringLiteral("color: #008080;"));
    QCOMPARE(child<QLineEdit>(&editor, "editExchgExt")->styleSheet(), QStringLiteral("color: #808080;"));
    // The two highlighted words stand in headings of their own.
    const QStringList lstWords =
        editor.partialSample().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Empty parts are skipped, so the count does not depend on how many blanks or line breaks
    // separate the words.
    QCOMPARE(lstWords.size(), 50);
    auto *pPartial = child<QTextEdit>(&editor, "labelPartial");
    // These are the colours expected above for editRst and editCall, here inside the rich text.
    QVERIFY(pPartial->toHtml().contains(QStringLiteral("#800000")));
    QVERIFY(pPartial->toHtml().contains(QStringLiteral("#008000")));
    QVERIFY(!child<QLabel>(&editor, "label_TextLebel")->text().isEmpty());
}

// QTEST_MAIN creates the application object before the tests run. The .moc include has to follow
// because a Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstFontEditors)
#include "tst_fonteditors.moc"

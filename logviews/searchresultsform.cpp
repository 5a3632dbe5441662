/*
 * Builds the widget tree of the QSO list window in a single pass and leaves the pointers in the
 * form struct. Small helpers create, name and style the repeated kinds of widget, and setupUi
 * arranges them: log table and confirmation panel on the left, three sections on the right, a
 * button row below. Most widgets start without a parent and pass to the dialog when a layout takes
 * them, so a new one must be added to a layout. No signals are connected here; that is left to the
 * window.
 */
#include "logviews/searchresultsform.h"

#include "logviews/freezetablewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks the text up at run time. Without a matching entry in this context Qt returns the source
// text, so a changed context name would quietly show English.
QString formText(const char *szText)
{
    return QCoreApplication::translate("SearchResult", szText);
}

// Returns the pointer with its own type, which lets creation, naming and assignment stand in one
// expression without a cast.
template <class W> W *named(W *pWidget, const char *szName)
{
    pWidget->setObjectName(QLatin1String(szName));
    return pWidget;
}

// Makes the wide heading button of a section. It is not placed in a layout here; the caller has to
// add it.
QToolButton *sectionButton(const char *szName, const char *szText)
{
    auto *pButton = named(new QToolButton, szName);
    pButton->setText(formText(szText));
    pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pButton->setIcon(QIcon(QStringLiteral(":/res/navigate_right24x24.png")));
    pButton->setIconSize(QSize(24, 24));
    pButton->setFixedHeight(32);
    pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return pButton;
}

// Unlike the other button helpers this one also adds the button to the layout, so the order of the
// calls is the order on screen.
QPushButton *sectionAction(QVBoxLayout *pLayout, const char *szName, const char *szText)
{
    auto *pButton = named(new QPushButton(formText(szText)), szName);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an input
    // field could then press one of them.
    pButton->setAutoDefault(false);
    pLayout->addWidget(pButton);
    return pButton;
}

// Creates the button without placing it; setupUi adds the three of them to the bottom row
// afterwards.
QPushButton *bottomButton(const char *szName, const char *szText, const char *szIcon)
{
    auto *pButton = named(new QPushButton(formText(szText)), szName);
    pButton->setIcon(QIcon(QLatin1String(szIcon)));
    pButton->setIconSize(QSize(30, 30));
    pButton->setAutoDefault(false);
    return pButton;
}

// Builds one filter line with the check box in the label column and the editor beside it. The
// editor comes back as the return value, the check box through ppCheck, which must not be null.
template <class W>
W *filterRow(QFormLayout *pForm, QCheckBox **ppCheck, const char *szCheck, const char *szText, W *pWidget,
             const char *szWidget)
{
    *ppCheck = named(new QCheckBox(formText(szText)), szCheck);
    named(pWidget, szWidget);
    pForm->addRow(*ppCheck, pWidget);
    return pWidget;
}

} // namespace

// Expects a dialog that has no layout yet and should run once for it, since a widget can hold just
// one top-level layout. The stored pointers stay valid as long as the dialog keeps its children.
void SSearchResultForm::setupUi(QDialog *pDlg)
{
    pDlg->setObjectName(QStringLiteral("SearchResult"));
    pDlg->setWindowTitle(formText("Search results"));
    // Until a saved geometry applies.
    pDlg->resize(1216, 810);
    // A sheet without a selector also reaches the child widgets, so these colours are the base
    // that the table and the filter box refine with sheets of their own.
    pDlg->setStyleSheet(QStringLiteral("background-color: rgba(79, 79, 79, 255); color: rgba(180, 205, 229, 255);"));
    QFont font(QStringLiteral("MS Shell Dlg 2"), 10);
    font.setWeight(QFont::Bold);
    pDlg->setFont(font);
    // Child widgets inherit this locale, so the date editors do not follow the system language.
    pDlg->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    auto *pMain = new QVBoxLayout(pDlg);
    auto *pTop = new QHBoxLayout;
    // The stretch gives extra height to this part, while the bottom row keeps its natural size.
    pMain->addLayout(pTop, 1);

    // Left: the table and, under it, the QSL panel.
    auto *pLeft = new QVBoxLayout;
    // The left column has the stretch and the right one has none, so widening the window widens
    // the table.
    pTop->addLayout(pLeft, 1);
    tableView = named(new FreezeTableWidget(pDlg), "tableView");
    // Clicks and keys do not open a cell editor in this table.
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setGridStyle(Qt::SolidLine);
    tableView->setWordWrap(false);
    tableView->setCornerButtonEnabled(false);
    tableView->horizontalHeader()->setMinimumSectionSize(50);
    tableView->verticalHeader()->setVisible(false);
    tableView->verticalHeader()->setHighlightSections(false);
    tableView->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgba(79, 79, 79, 255); color: rgb(230, 230, 114); }"
                       "QTableView { selection-background-color: rgb(106, 106, 106); }"));
    // A right click is turned into the customContextMenuRequested signal; a menu appears only if a
    // slot answers it.
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    pLeft->addWidget(tableView, 1);

    // From here to the close button are the panel widgets that showQslPanel shows and hides
    // together. A widget added to the panel has to be listed there too.
    lblCaptionQsl = named(new QLabel(formText("List QSL")), "lblCaptionQsl");
    pLeft->addWidget(lblCaptionQsl);
    // The six columns match those that fillQslList sets and labels.
    allQslTableWidget = named(new QTableWidget(0, 6), "allQslTableWidget");
    pLeft->addWidget(allQslTableWidget);
    auto *pQslRow = new QHBoxLayout;
    pLeft->addLayout(pQslRow);
    checkBoxShowNew = named(new QCheckBox(formText("Show recent QSL")), "checkBoxShowNew");
    // Set before a slot can be connected, so no handler runs. The window's m_iQslShowFlags must
    // start out in agreement with the two ticked boxes.
    checkBoxShowNew->setChecked(true);
    checkBoxShowUnknown = named(new QCheckBox(formText("Show unknown QSO")), "checkBoxShowUnknown");
    checkBoxShowUnknown->setChecked(true);
    checkBoxSelectAllQsl = named(new QCheckBox(formText("Select All")), "checkBoxSelectAllQsl");
    pushButtonAddToLog = named(new QPushButton(formText("Add to log")), "pushButtonAddToLog");
    pushButtonCloseQsl = named(new QPushButton(formText("Close QSL ")), "pushButtonCloseQsl");
    for (QWidget *p : {static_cast<QWidget *>(checkBoxShowNew), static_cast<QWidget *>(checkBoxShowUnknown),
                       static_cast<QWidget *>(checkBoxSelectAllQsl)})
        pQslRow->addWidget(p);
    pQslRow->addStretch();
    pQslRow->addWidget(pushButtonAddToLog);
    pQslRow->addWidget(pushButtonCloseQsl);

    // Right: three fold-out sections.
    auto *pRight = new QVBoxLayout;
    pTop->addLayout(pRight);
    btnShowFilter_1 = sectionButton("btnShowFilter_1", "Filters");
    pRight->addWidget(btnShowFilter_1);
    grpFilter_1 = named(new QGroupBox(formText("Filters")), "grpFilter_1");
    // The height is fixed and has to hold eight filter rows; another row needs a larger value.
    grpFilter_1->setFixedHeight(270);
    grpFilter_1->setMinimumWidth(285);
    // The indicator size equals that of the images, so they are drawn unscaled.
    grpFilter_1->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: 24px; height: 24px; }"
                       "QCheckBox::indicator:unchecked { image: url(:/res/checkbox_unchecked24x24.png); }"
                       "QCheckBox::indicator:checked { image: url(:/res/checkbox24x24.png); }"));
    auto *pForm = new QFormLayout(grpFilter_1);
    // One call sets two members: chkText through the pointer argument and editText through the
    // return value. The following rows work the same way.
    editText = filterRow(pForm, &chkText, "chkText", "Text", new QLineEdit, "editText");
    editText->setFixedWidth(130);
    cmbBandList = filterRow(pForm, &chkBand, "chkBand", "Band", new QComboBox, "cmbBandList");
    cmbBandList->setWhatsThis(
        formText("<html><head/><body><p><span style=\" font-weight:600;\">Tips</span></p>"
                 "<p>Select bands as filter</p><p>You can set &quot;All&quot; - show QSO for all bands</p>"
                 "<p>or select prefered bands</p></body></html>"));
    cmbModeList = filterRow(pForm, &chkMode, "chkMode", "Mode/Submode", new QComboBox, "cmbModeList");
    dateFrom = filterRow(pForm, &chkFromDate, "chkFromDate", "From", new QDateTimeEdit, "dateFrom");
    // Stepping past the end of a section goes round to its start, for example from minute 59 to
    // 00.
    dateFrom->setWrapping(true);
    dateTo = filterRow(pForm, &chkToDate, "chkToDate", "To", new QDateTimeEdit, "dateTo");
    dateTo->setWrapping(true);
    cmbContestList = filterRow(pForm, &chkContest, "chkContest", "Contest", new QComboBox, "cmbContestList");
    cmbCountryList = filterRow(pForm, &chkCountry, "chkCountry", "Country", new QComboBox, "cmbCountryList");
    cmbCountryList->setIconSize(QSize(24, 24));
    cmbCountryList->setMaxVisibleItems(10);
    cmbPrefixList = filterRow(pForm, &chkPrefix, "chkPrefix", "Prefix", new QComboBox, "cmbPrefixList");
    pRight->addWidget(grpFilter_1);

    btnShowQSL = sectionButton("btnShowQSL", "QSL");
    pRight->addWidget(btnShowQSL);
    grpFilter_2 = named(new QGroupBox(formText("QSL service")), "grpFilter_2");
    grpFilter_2->setFixedHeight(250);
    auto *pQsl = new QVBoxLayout(grpFilter_2);
    btnDownloadQSL = sectionAction(pQsl, "btnDownloadQSL", "InBox EQSL's");
    btnUploadQSL = sectionAction(pQsl, "btnUploadQSL", "OutBox EQSL's");
    btnDownloadLoTW = sectionAction(pQsl, "btnDownloadLoTW", "InBox LoTW's");
    btnUploadLoTW = sectionAction(pQsl, "btnUploadLoTW", "OutBox LoTW's");
    btnExportLogToClubLog = sectionAction(pQsl, "btnExportLogToClubLog", "OutBox ClubLog");
    pRight->addWidget(grpFilter_2);

    btnTools = sectionButton("btnTools", "LOG tools");
    pRight->addWidget(btnTools);
    grpFilter_3I = named(new QGroupBox(formText("Import/Export LOG")), "grpFilter_3I");
    grpFilter_3I->setFixedHeight(326);
    auto *pTools = new QVBoxLayout(grpFilter_3I);
    btnImportFromADIF = sectionAction(pTools, "btnImportFromADIF", "Import log from ADIF");
    btnImportFromCSV = sectionAction(pTools, "btnImportFromCSV", "Import log from Kova-3");
    btnExportLogToADIF = sectionAction(pTools, "btnExportLogToADIF", "Export log to ADIF");
    btnExportLogToCabrillo = sectionAction(pTools, "btnExportLogToCabrillo", "Export log to Cabrillo");
    btnExportLogToExcel = sectionAction(pTools, "btnExportLogToExcel", "Export log to Excel");
    btnManualQSO = sectionAction(pTools, "btnManualQSO", " Add QSO");
    btnCorrectQSO = sectionAction(pTools, "btnCorrectQSO", "Correction QSO data");
    pRight->addWidget(grpFilter_3I);
    // Takes up the free height, so the sections stay at the top when a group box is hidden.
    pRight->addStretch();

    // Bottom row.
    auto *pBottom = new QHBoxLayout;
    pMain->addLayout(pBottom);
    // Made by hand because it has no text and a smaller icon than bottomButton gives.
    pushButtonSettings = named(new QPushButton, "pushButtonSettings");
    pushButtonSettings->setIcon(QIcon(QStringLiteral(":/res/32x32/gear.png")));
    pushButtonSettings->setIconSize(QSize(24, 24));
    pushButtonSettings->setAutoDefault(false);
    pBottom->addWidget(pushButtonSettings);
    pBottom->addSpacing(20);
    // Belongs to the log table; showQslPanel hides it while the confirmation panel is open.
    checkBoxSelectAll = named(new QCheckBox(formText("Select all")), "checkBoxSelectAll");
    pBottom->addWidget(checkBoxSelectAll);
    pBottom->addStretch();
    // The ampersand marks the access key, so the untranslated text gives Alt+D.
    pushButtonDelete = bottomButton("pushButtonDelete", "&Delete", ":/res/24x24/delete2.png");
    pushButtonSearch = bottomButton("pushButtonSearch", "&Search", ":/res/24x24/find.png");
    pushButtonClose = bottomButton("pushButtonClose", "&Close", ":/res/sign_forbidden24x24.png");
    // Setting a button text with an ampersand installs its access key as the shortcut. This line
    // must therefore come after the text, and it replaces Alt+C.
    pushButtonClose->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    pushButtonClose->setMaximumWidth(100);
    pBottom->addWidget(pushButtonDelete);
    pBottom->addWidget(pushButtonSearch);
    pBottom->addWidget(pushButtonClose);
}

/*
 * Runs the window that lists logged contacts: it collects filter settings from the form, has a
 * loader query and show the matching rows, and keeps the ids of the selected ones. The loader
 * pulls the filters through filterStates when it builds criteria, and reports loads and selection
 * changes back by signals. The set of selected ids is shared by the selection handler, the Select
 * all box and collectSelection, which must agree on who may change it. Filters and table layout
 * are restored at the end of construction and stored again in the destructor.
 */
#include "logviews/searchresultsdlg.h"

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "logbook/logdb.h"
#include "logviews/dlgtablecolumnssetting.h"
#include "logviews/freezetablewidget.h"
#include "logviews/logviewsresources.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsform.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

// The model's loadColumnOrder reads "Columns-order" from the same group, so renaming it here alone
// would part the column order from the other settings.
const char kGroup[] = "searchResultsDlg";

QIcon sectionIcon(bool bOpen)
{
    return QIcon(bOpen ? QStringLiteral(":/res/navigate_down24x24.png")
                       : QStringLiteral(":/res/navigate_right24x24.png"));
}

// "3,7," -> {3, 7}: parts that are no numbers read as 0, empty parts are dropped.
QVector<int> readColumnList(const QString &st)
{
    QVector<int> vec;
    for (const QString &stPart : st.split(QLatin1Char(','), Qt::SkipEmptyParts))
        vec.append(stPart.toInt());
    return vec;
}

// Leaves a comma after the last number: {3, 7} becomes "3,7,". readColumnList drops the empty part
// behind it, so the list survives the round trip, and an empty list gives an empty text.
QString columnListText(const QVector<int> &vec)
{
    QString st;
    for (int c : vec)
        st += QString::number(c) + QLatin1Char(',');
    return st;
}

// "0,130;4,90;" -> {0: 130, 4: 90}; an entry whose "," is missing or stands
// first is skipped, a later entry for a column replaces an earlier one.
QMap<int, int> readColumnSizes(const QString &st)
{
    QMap<int, int> map;
    for (const QString &stEntry : st.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int iComma = stEntry.indexOf(QLatin1Char(','));
        if (iComma <= 0)
            continue;
        map.insert(stEntry.left(iComma).toInt(), stEntry.mid(iComma + 1).toInt());
    }
    return map;
}

// QMap walks its keys in ascending order, so the same widths give the same text whatever the order
// they were set in.
QString columnSizesText(const QMap<int, int> &map)
{
    QString st;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        st += QStringLiteral("%1,%2;").arg(it.key()).arg(it.value());
    return st;
}

// Compares the values and also their texts, because item data and a stored setting may differ in
// type, such as the number 7 and the text "7". An empty text would match an item without data, so
// restoreFilters does not ask for an empty mode. The first match wins; -1 means none.
int indexOfData(const QComboBox *pBox, const QVariant &data)
{
    for (int i = 0; i < pBox->count(); ++i)
        if (pBox->itemData(i) == data || pBox->itemData(i).toString() == data.toString())
            return i;
    return -1;
}

} // namespace

SearchResultsDlg::SearchResultsDlg(QWidget *parent, const QString &stCriteria)
    : QDialog(parent), m_pListsRead(CLogDb::beginFilterLists()), m_pUi(std::make_unique<SSearchResultForm>())
{
    initLogViewsResources();
    m_currentRecord.clear();
    m_pUi->setupUi(this);
    SSearchResultForm &ui = *m_pUi;
    setWindowOpacity(0.95);
    setWindowIcon(QIcon(QStringLiteral(":/res/24x24/find.png")));

    m_pLoader = new QsoListLoader(ui.tableView, this, this);
    // Must come before readSettings at the end, which tests the preset criteria to decide whether
    // the stored filters are restored.
    m_pLoader->setPresetCriteria(stCriteria);
    // The loader keeps a callback and not a copy, so the criteria it builds reflect the widgets at
    // that moment.
    m_pLoader->setFiltersSource([this] { return filterStates(); });
    // Ids gathered from the previous list would otherwise stay selected after its rows are gone.
    connect(m_pLoader, &QsoListLoader::loadStarted, this, [this] { m_setSelected.clear(); });
    connect(m_pLoader, &QsoListLoader::selectionChanged, this, &SearchResultsDlg::onTabSelectionChanged);

    connect(ui.pushButtonClose, &QPushButton::clicked, this, &SearchResultsDlg::slotClose);
    connect(ui.pushButtonDelete, &QPushButton::clicked, this, &SearchResultsDlg::slotDelete);
    connect(ui.pushButtonSearch, &QPushButton::clicked, this, &SearchResultsDlg::slotSearch);
    connect(ui.checkBoxSelectAll, &QCheckBox::stateChanged, this, &SearchResultsDlg::slotSelectAll);
    connect(ui.pushButtonSettings, &QPushButton::clicked, this, &SearchResultsDlg::slotSettings);
    connect(ui.tableView, &QAbstractItemView::clicked, this, &SearchResultsDlg::onClicked);
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sectionClicked, this, &SearchResultsDlg::slotSortLogView);
    connect(ui.btnShowFilter_1, &QToolButton::clicked, this, &SearchResultsDlg::onShowFilter_1);
    connect(ui.btnShowQSL, &QToolButton::clicked, this, &SearchResultsDlg::onShowQSLs);
    connect(ui.btnTools, &QToolButton::clicked, this, &SearchResultsDlg::onLogTools);
    connect(ui.chkPrefix, &QCheckBox::stateChanged, this, &SearchResultsDlg::onChkPrefixStateChanged);
    connect(ui.chkCountry, &QCheckBox::stateChanged, this, &SearchResultsDlg::onChkCountryStateChanged);
    connect(ui.btnManualQSO, &QPushButton::clicked, this, &SearchResultsDlg::onManualQSO);
    connect(ui.btnImportFromADIF, &QPushButton::clicked, this, &SearchResultsDlg::onImportFromADIF);
    connect(ui.btnImportFromCSV, &QPushButton::clicked, this, &SearchResultsDlg::onImportFromCSV);
    connect(ui.btnExportLogToADIF, &QPushButton::clicked, this, &SearchResultsDlg::slotExportLogToADIF);
    connect(ui.btnExportLogToCabrillo, &QPushButton::clicked, this, &SearchResultsDlg::slotExportLogToCabrillo);
    connect(ui.btnExportLogToExcel, &QPushButton::clicked, this, &SearchResultsDlg::slotExportLogToExcel);
    connect(ui.btnCorrectQSO, &QPushButton::clicked, this, &SearchResultsDlg::slotCorrectQSO);
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(this, &SearchResultsDlg::signalLogViewDeleteQSO, pHub, &CManagerSlotSignal::slotSSDeleteQSO);
    connect(this, &SearchResultsDlg::signalLogViewSaveQSO, pHub, &CManagerSlotSignal::slotSaveQSO);
    // Uses clicked and not stateChanged, as clicked fires only for the user's own action. When
    // restoreFilters ticks the box by code, slotContestChecked does not run and the date edits are
    // left alone.
    connect(ui.chkContest, &QCheckBox::clicked, this, &SearchResultsDlg::slotContestChecked);
    connect(ui.editText, &QLineEdit::returnPressed, this, &SearchResultsDlg::onEnterKey);

    ui.tableView->setSortingEnabled(true);
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    ui.allQslTableWidget->setContextMenuPolicy(Qt::CustomContextMenu);

    // The three sections start closed, which is the state toggleSection expects when it opens the
    // first one.
    ui.grpFilter_1->hide();
    ui.grpFilter_2->hide();
    ui.grpFilter_3I->hide();
    // The QSL panel shows only with downloaded confirmations.
    for (QWidget *p : {static_cast<QWidget *>(ui.lblCaptionQsl), static_cast<QWidget *>(ui.allQslTableWidget),
                       static_cast<QWidget *>(ui.checkBoxShowNew), static_cast<QWidget *>(ui.checkBoxShowUnknown),
                       static_cast<QWidget *>(ui.checkBoxSelectAllQsl), static_cast<QWidget *>(ui.pushButtonAddToLog),
                       static_cast<QWidget *>(ui.pushButtonCloseQsl)})
        p->hide();
    connectQslActions();
    connectMenus();
    refreshFilterLists();
    // Comes last because it loads the first list and looks the stored filters up in the combo
    // boxes. The boxes need their items, and the loader its signals, before this runs.
    readSettings();
}

SearchResultsDlg::~SearchResultsDlg()
{
    // Captures the view first, since writeSettings takes the widths, frozen columns and top row
    // from the loader and not from the table. The widgets still exist in the destructor's body;
    // the base class deletes them later.
    keepViewState(true);
    writeSettings();
}

// Takes a snapshot of the filter widgets. Values are copied whether or not their box is ticked, so
// a reader must test the tick and, for the combo boxes, an index of -1 for no choice.
QsoListFilters SearchResultsDlg::filterStates() const
{
    const SSearchResultForm &ui = *m_pUi;
    QsoListFilters f;
    f.bContest = ui.chkContest->isChecked();
    // The dates are appended in the order of m_lstContests, so that the combo box's index picks
    // the right pair.
    for (const auto &pContest : m_lstContests)
        f.lstContests.append({pContest->startDate(), pContest->endDate()});
    f.iContestIndex = ui.cmbContestList->currentIndex();
    f.bFromDate = ui.chkFromDate->isChecked();
    f.dtFrom = ui.dateFrom->dateTime();
    f.bToDate = ui.chkToDate->isChecked();
    f.dtTo = ui.dateTo->dateTime();
    f.bText = ui.chkText->isChecked();
    f.stText = ui.editText->text();
    f.bBand = ui.chkBand->isChecked();
    f.iBandIndex = ui.cmbBandList->currentIndex();
    f.stBand = ui.cmbBandList->currentText();
    f.bMode = ui.chkMode->isChecked();
    f.iModeIndex = ui.cmbModeList->currentIndex();
    f.stModeData = ui.cmbModeList->currentData().toString();
    f.bPrefix = ui.chkPrefix->isChecked();
    f.iPrefixIndex = ui.cmbPrefixList->currentIndex();
    f.prefixData = ui.cmbPrefixList->currentData();
    f.bCountry = ui.chkCountry->isChecked();
    f.iCountryIndex = ui.cmbCountryList->currentIndex();
    f.countryData = ui.cmbCountryList->currentData();
    return f;
}

QString SearchResultsDlg::buildCriteria(const QString &stRecordIds) const
{
    return m_pLoader->buildCriteria(stRecordIds);
}

void SearchResultsDlg::loadQsoList(const QString &stCriteria)
{
    m_pLoader->loadQsoList(stCriteria);
}

// Callers use it as a pair around the loader's view state: with true before they read viewState(),
// with false after they have called setViewState().
void SearchResultsDlg::keepViewState(bool bCapture)
{
    m_pLoader->keepViewState(bCapture);
}

void SearchResultsDlg::readSettings()
{
    SSearchResultForm &ui = *m_pUi;
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    const QString stGeometry = settings.value(QStringLiteral("Geometry")).toString();
    // Geometry is stored as hex text because saveGeometry returns binary data. With nothing stored
    // the window keeps the form's own size.
    if (!stGeometry.isEmpty())
        restoreGeometry(QByteArray::fromHex(stGeometry.toLatin1()));

    // What is ticked is what is listed: the stored filters choose the first
    // list. A window opened on criteria lists those, with no filter ticked;
    // the stored filters then stay for the next opening (writeSettings).
    const bool bRestored = m_pLoader->presetCriteria().isEmpty() && restoreFilters(settings);

    // The first load runs with an empty view state and no frozen columns. The stored layout is
    // handed over afterwards and applied by keepViewState(false) at the end, when the table has
    // been given its list.
    SQsoListViewState state;
    state.iFrozenColumns = 0;
    m_pLoader->setViewState(state);
    loadQsoList(buildCriteria());

    state = SQsoListViewState();
    state.vecHiddenColumns = readColumnList(settings.value(QStringLiteral("Hidden-columns")).toString());
    // Kept apart from the view state, so columns hidden in an export and columns hidden on screen
    // are separate lists.
    m_vecExportHidden = readColumnList(settings.value(QStringLiteral("Export-Hidden-columns")).toString());
    state.iFrozenColumns = settings.value(QStringLiteral("Fixed-columns"), ui.tableView->frozenColumnCount()).toInt();
    state.mapColumnWidths = readColumnSizes(settings.value(QStringLiteral("Columns-sizes")).toString());
    const int iTop = settings.value(QStringLiteral("Vertical-State"), 0).toInt();
    // The row goes both to the view state and to m_iRestoredTopRow, from which showEvent scrolls
    // once the window has a size. A stored 0 needs no scrolling and leaves both at their defaults.
    if (iTop > 0)
        state.iTopRow = m_iRestoredTopRow = iTop;
    m_pLoader->setViewState(state);
    settings.endGroup();
    // Opens the filter section so the user sees why the list is restricted. The dialog is not
    // shown yet, so toggleSection finds the group invisible and opens it.
    if (bRestored)
        onShowFilter_1();
    keepViewState(false);
}

// Needs the settings group to be open already. A filter is ticked only when its stored value is
// usable: a band that is no longer in the list is passed over, and the list is then not limited by
// it. Returns true when at least one filter was ticked.
bool SearchResultsDlg::restoreFilters(Settings &settings)
{
    SSearchResultForm &ui = *m_pUi;
    bool bRestored = false;
    const QString stText = settings.value(QStringLiteral("Filter-Text")).toString();
    if (!stText.isEmpty()) {
        ui.chkText->setChecked(true);
        ui.editText->setText(stText);
        bRestored = true;
    }
    const QString stBand = settings.value(QStringLiteral("Filter-Band")).toString();
    const int iBand =
        stBand.isEmpty() ? -1 : ui.cmbBandList->findText(stBand, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iBand >= 0) {
        ui.chkBand->setChecked(true);
        ui.cmbBandList->setCurrentIndex(iBand);
        bRestored = true;
    }
    const QString stMode = settings.value(QStringLiteral("Filter-Mode")).toString();
    const int iMode = stMode.isEmpty() ? -1 : indexOfData(ui.cmbModeList, stMode);
    if (iMode >= 0) {
        ui.chkMode->setChecked(true);
        ui.cmbModeList->setCurrentIndex(iMode);
        bRestored = true;
    }
    // writeSettings stores an invalid date for an unticked box, so an invalid value here means the
    // filter was off.
    const QDateTime dtFrom = settings.value(QStringLiteral("Filter-FromDate")).toDateTime();
    if (dtFrom.isValid()) {
        ui.chkFromDate->setChecked(true);
        ui.dateFrom->setDateTime(dtFrom);
        bRestored = true;
    }
    const QDateTime dtTo = settings.value(QStringLiteral("Filter-ToDate")).toDateTime();
    if (dtTo.isValid()) {
        ui.chkToDate->setChecked(true);
        ui.dateTo->setDateTime(dtTo);
        bRestored = true;
    }
    const QString stContest = settings.value(QStringLiteral("Filter-Contest")).toString();
    const int iContest = stContest.isEmpty() ? -1 : ui.cmbContestList->findText(stContest, Qt::MatchExactly);
    if (iContest >= 0) {
        // The criteria take the contest's own dates; the date edits stay.
        ui.chkContest->setChecked(true);
        ui.cmbContestList->setCurrentIndex(iContest);
        bRestored = true;
    }
    // The value -1 stands for no filter, so 0 is still looked up as a real value. Prefix and
    // country exclude each other in the window, so a stored prefix is tried alone and the country
    // only when there is none.
    const int iPrefix = settings.value(QStringLiteral("Filter-Prefix"), -1).toInt();
    const int iCountry = settings.value(QStringLiteral("Filter-Country"), -1).toInt();
    if (iPrefix >= 0) {
        const int i = indexOfData(ui.cmbPrefixList, iPrefix);
        if (i >= 0) {
            ui.chkPrefix->setChecked(true);
            ui.cmbPrefixList->setCurrentIndex(i);
            bRestored = true;
        }
    } else if (iCountry >= 0) {
        const int i = indexOfData(ui.cmbCountryList, iCountry);
        if (i >= 0) {
            ui.chkCountry->setChecked(true);
            ui.cmbCountryList->setCurrentIndex(i);
            bRestored = true;
        }
    }
    return bRestored;
}

void SearchResultsDlg::writeSettings()
{
    if (Settings::isSavingDisabled())
        return;
    const SSearchResultForm &ui = *m_pUi;
    // This is the state as last captured, so a caller has to run keepViewState(true) first, as the
    // destructor does.
    const SQsoListViewState state = m_pLoader->viewState();
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("Hidden-columns"), columnListText(state.vecHiddenColumns));
    settings.setValue(QStringLiteral("Export-Hidden-columns"), columnListText(m_vecExportHidden));
    settings.setValue(QStringLiteral("Fixed-columns"), state.iFrozenColumns);
    settings.setValue(QStringLiteral("Columns-sizes"), columnSizesText(state.mapColumnWidths));
    settings.setValue(QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toHex()));
    settings.setValue(QStringLiteral("Vertical-State"), state.iTopRow);
    // A window still on the criteria it was opened with has not shown its
    // filters: the stored ones stay.
    if (!m_pLoader->presetCriteria().isEmpty()) {
        settings.endGroup();
        return;
    }

    // A filter that is off is written as an empty text and not skipped. Skipping it would leave
    // the former value in place and bring the filter back at the next opening.
    const bool bText = ui.chkText->isChecked() && !ui.editText->text().isEmpty();
    settings.setValue(QStringLiteral("Filter-Text"), bText ? ui.editText->text() : QString());
    const bool bBand = ui.chkBand->isChecked() && ui.cmbBandList->currentIndex() >= 0;
    settings.setValue(QStringLiteral("Filter-Band"), bBand ? ui.cmbBandList->currentText() : QString());
    const bool bMode = ui.chkMode->isChecked() && ui.cmbModeList->currentIndex() >= 0;
    settings.setValue(QStringLiteral("Filter-Mode"), bMode ? ui.cmbModeList->currentData().toString() : QString());
    settings.setValue(QStringLiteral("Filter-FromDate"),
                      ui.chkFromDate->isChecked() ? ui.dateFrom->dateTime() : QDateTime());
    settings.setValue(QStringLiteral("Filter-ToDate"), ui.chkToDate->isChecked() ? ui.dateTo->dateTime() : QDateTime());
    const bool bContest = ui.chkContest->isChecked() && ui.cmbContestList->currentIndex() >= 0;
    settings.setValue(QStringLiteral("Filter-Contest"), bContest ? ui.cmbContestList->currentText() : QString());
    // At most one of the two gets a value, which matches the either-or in restoreFilters. With the
    // prefix box ticked and an item chosen, the country is stored as -1.
    int iPrefix = -1;
    int iCountry = -1;
    if (ui.chkPrefix->isChecked() && ui.cmbPrefixList->currentIndex() >= 0)
        iPrefix = ui.cmbPrefixList->currentData().toInt();
    else if (ui.chkCountry->isChecked() && ui.cmbCountryList->currentIndex() >= 0)
        iCountry = ui.cmbCountryList->currentData().toInt();
    settings.setValue(QStringLiteral("Filter-Prefix"), iPrefix);
    settings.setValue(QStringLiteral("Filter-Country"), iCountry);
    settings.endGroup();
}

void SearchResultsDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Before the first show the table has no size to scroll in; the scroll
    // waits until the shown window is laid out.
    const int iTop = std::exchange(m_iRestoredTopRow, 0);
    if (iTop <= 0)
        return;
    // With this as context the call is dropped if the dialog is destroyed before the event loop
    // gets to it.
    QTimer::singleShot(0, this, [this, iTop] {
        const QAbstractItemModel *pModel = m_pUi->tableView->model();
        // The model is asked again at this point, and a row at or beyond its present count is
        // ignored. With 200 rows loaded, a stored row 300 leaves the list where it is.
        if (pModel && iTop < pModel->rowCount())
            m_pUi->tableView->scrollTo(pModel->index(iTop, 0), QAbstractItemView::PositionAtTop);
    });
}

void SearchResultsDlg::slotSearch()
{
    // Unticking a ticked box runs slotSelectAll, which clears the set and the selection. A tick
    // left standing would make collectSelection keep treating the set as the whole result while
    // the new load has emptied it.
    m_pUi->checkBoxSelectAll->setChecked(false);
    m_pLoader->slotSearch();
}

void SearchResultsDlg::slotSortLogView(int column)
{
    m_pLoader->slotSortLogView(column);
}

// Keeps at most one of the three sections open. iSection indexes both arrays and must be 0 to 2.
// With section 0 open, a call with 2 hides 0, turns the arrow of 2 down and shows it; a second
// call with 2 closes it and leaves all three closed.
void SearchResultsDlg::toggleSection(int iSection)
{
    SSearchResultForm &ui = *m_pUi;
    QGroupBox *const apGroups[] = {ui.grpFilter_1, ui.grpFilter_2, ui.grpFilter_3I};
    QToolButton *const apButtons[] = {ui.btnShowFilter_1, ui.btnShowQSL, ui.btnTools};
    const bool bOpen = !apGroups[iSection]->isVisible();
    for (int i = 0; i < 3; ++i) {
        // Each icon is set on each call, so a section closed because another one opened also gets
        // its right arrow back.
        apButtons[i]->setIcon(sectionIcon(bOpen && i == iSection));
        if (i != iSection && bOpen)
            apGroups[i]->hide();
    }
    apGroups[iSection]->setVisible(bOpen);
}

void SearchResultsDlg::onShowFilter_1()
{
    toggleSection(0);
}

void SearchResultsDlg::onShowQSLs()
{
    toggleSection(1);
}

void SearchResultsDlg::onLogTools()
{
    toggleSection(2);
}

// Prefix and country exclude each other. Unticking the other box emits a change with state 0,
// which its handler ignores, so the two slots do not call each other in a loop.
void SearchResultsDlg::onChkPrefixStateChanged(int state)
{
    if (state > 0 && m_pUi->chkCountry->isChecked())
        m_pUi->chkCountry->setChecked(false);
}

void SearchResultsDlg::onChkCountryStateChanged(int state)
{
    if (state > 0 && m_pUi->chkPrefix->isChecked())
        m_pUi->chkPrefix->setChecked(false);
}

void SearchResultsDlg::onEnterKey()
{
    if (!m_pUi->editText->hasFocus())
        return;
    // Ticks the text filter before the search, because the criteria take the tick as well as the
    // text. Pressing Enter is therefore enough to search for what was typed.
    m_pUi->chkText->setChecked(true);
    slotSearch();
}

// Updates the set by the difference only, so it is right only while it matched the selection
// before the change. A row is counted by its cell in the id column, which means that a selection
// without that column leaves the set as it is.
void SearchResultsDlg::onTabSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    const QAbstractItemModel *pModel = m_pUi->tableView->model();
    if (!pModel)
        return;
    for (const QModelIndex &index : selected.indexes())
        if (index.column() == ColRecId)
            m_setSelected.insert(pModel->index(index.row(), ColRecId).data().toInt());
    for (const QModelIndex &index : deselected.indexes())
        if (index.column() == ColRecId)
            m_setSelected.remove(pModel->index(index.row(), ColRecId).data().toInt());
}

// Handles three cases: the box unticked by a click on a row, ticked, and unticked by the user or
// by slotSearch. Only the last one empties the selection in the table.
void SearchResultsDlg::slotSelectAll(int state)
{
    SSearchResultForm &ui = *m_pUi;
    // onClicked has just unticked the box. The row selection made by that click must survive, so
    // the ids are collected from it instead of being cleared. The flag is reset at once, or the
    // next real tick would be taken for this case.
    if (m_bUnticking) {
        m_bUnticking = false;
        collectSelection();
        return;
    }
    if (state == Qt::Checked) {
        CLogDb log(this);
        // Asks the log and not the table, as the model may have fetched only part of the rows.
        const QList<quint32> lstIds = log.selectRecIds(buildCriteria());
        m_setSelected.clear();
        for (quint32 uiId : lstIds)
            m_setSelected.insert(int(uiId));
        // Only the ids of the whole result count, not the rows fetched.
        const QSet<int> setAll = m_setSelected;
        // selectAll comes back through onTabSelectionChanged and edits the set while it runs, so a
        // copy taken before is put back afterwards. With 1000 matches and 255 rows fetched, the
        // set holds all 1000 ids.
        ui.tableView->selectAll();
        m_setSelected = setAll;
        return;
    }
    m_setSelected.clear();
    ui.tableView->clearSelection();
    ui.checkBoxSelectAll->setText(QCoreApplication::translate("SearchResult", "Select all"));
}

// A click on a row ends the Select all state. The early return matters: with the box already off,
// setChecked would emit nothing and the flag would stay set until the next tick.
void SearchResultsDlg::onClicked(const QModelIndex &)
{
    if (!m_pUi->checkBoxSelectAll->isChecked())
        return;
    // Must be set before setChecked, which runs slotSelectAll before it returns.
    m_bUnticking = true;
    m_pUi->checkBoxSelectAll->setChecked(false);
}

void SearchResultsDlg::collectSelection()
{
    // With Select all ticked the set holds the whole result's ids, most of
    // them in rows not fetched yet: marks and group edits act on all of them.
    if (m_pUi->checkBoxSelectAll->isChecked())
        return;
    // Rebuilds the set from the table's selection instead of trusting the differences added so
    // far. Without a model or selection model it ends up empty.
    m_setSelected.clear();
    const QItemSelectionModel *pSelection = m_pUi->tableView->selectionModel();
    const QAbstractItemModel *pModel = m_pUi->tableView->model();
    if (!pSelection || !pModel)
        return;
    // selectedRows(0) returns one index per fully selected row, in column 0. The id is then read
    // from the id column of the same row.
    for (const QModelIndex &row : pSelection->selectedRows(0))
        m_setSelected.insert(pModel->index(row.row(), ColRecId).data().toInt());
}

void SearchResultsDlg::slotSettings()
{
    FreezeTableWidget *pTable = m_pUi->tableView;
    CDlgTableColumnsSetting dlg(pTable, this);
    dlg.setWindowTitle(tr("Show/Hide columns"));
    dlg.setFixedColumns(pTable->frozenColumnCount(), true);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    // Captures the present widths and scroll position first. Only the hidden and frozen columns
    // are then replaced, so the rest of the layout comes back unchanged when the state is applied.
    // A cancelled dialog returns before this and changes nothing.
    keepViewState(true);
    SQsoListViewState state = m_pLoader->viewState();
    state.vecHiddenColumns = dlg.hiddenColumns();
    state.iFrozenColumns = dlg.fixedColumns();
    m_pLoader->setViewState(state);
    keepViewState(false);
}

void SearchResultsDlg::slotClose()
{
    // Only ends the dialog; the settings are stored when the object is destroyed.
    accept();
}

// Copies the chosen contest's period into the date edits, or sets both to the start of the Unix
// epoch in UTC when the box is unticked. The ticks of the two date filters are not touched.
void SearchResultsDlg::slotContestChecked(bool checked)
{
    SSearchResultForm &ui = *m_pUi;
    if (!checked) {
        ui.dateFrom->setDateTime(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        ui.dateTo->setDateTime(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        return;
    }
    const int i = ui.cmbContestList->currentIndex();
    // The combo box's rows must run parallel to m_lstContests. An index of -1, as in an empty box,
    // leaves the dates as they are.
    if (i < 0 || i >= m_lstContests.size())
        return;
    ui.dateFrom->setDateTime(m_lstContests.at(i)->startDate());
    ui.dateTo->setDateTime(m_lstContests.at(i)->endDate());
}

void SearchResultsDlg::slotItemChanged(QTableWidgetItem *) {}

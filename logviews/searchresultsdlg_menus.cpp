// The QSO list window's context menus (one QSO, a group, the QSL list), the
// view searches they start, and the double-click edits.
#include "app/widgets/styledmenu.h"
#include "country/countrylist.h"
#include "logbook/logdb.h"
#include "logviews/freezetablewidget.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsdlg.h"
#include "logviews/searchresultsform.h"
#include "platform/userprompt.h"
#include "qsoedit/manualqsodlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

QString quoted(const QString &st)
{
    return QLatin1Char('"') + st + QLatin1Char('"');
}

// The index of the item whose user-role data is the value; -1 when none.
int indexOfUserData(const QComboBox *pBox, const QVariant &value)
{
    // Both sides are compared as text, so item data stored as the number 14 matches a value
    // holding the string "14". The first match wins.
    for (int i = 0; i < pBox->count(); ++i)
        if (pBox->itemData(i).toString() == value.toString())
            return i;
    // The callers hand -1 on to setCurrentIndex, which leaves the combo box with no choice.
    return -1;
}

// The QSL list's card column.
constexpr int kQslCardColumn = 5;

} // namespace

// To be called once: Qt keeps duplicate connections, so after a second call one double click would
// open the editor twice.
void SearchResultsDlg::connectMenus()
{
    SSearchResultForm &ui = *m_pUi;
    // Qt emits customContextMenuRequested only under this policy; with the default one the right
    // click goes to the widget's own event handler.
    ui.tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.tableView, &QWidget::customContextMenuRequested, this, &SearchResultsDlg::tableViewProvideContexMenu);
    connect(ui.allQslTableWidget, &QWidget::customContextMenuRequested, this, &SearchResultsDlg::ProvideContexMenu);
    connect(ui.tableView, &QAbstractItemView::doubleClicked, this, &SearchResultsDlg::onDoubleClicked);
    connect(ui.allQslTableWidget, &QAbstractItemView::doubleClicked, this, &SearchResultsDlg::onDoubleClickedQsl);
}

// The point is in viewport coordinates, as indexAt expects; that is why the menu position is
// mapped through the viewport and not through the table.
void SearchResultsDlg::tableViewProvideContexMenu(QPoint point)
{
    // With two or more ids chosen the menu is for the group, whichever row lies under the pointer.
    if (m_setSelected.size() > 1) {
        tableViewProvideGroupContexMenu(point);
        return;
    }
    FreezeTableWidget *pTable = m_pUi->tableView;
    const QModelIndex index = pTable->indexAt(point);
    // A click on the empty area gives an invalid index, whose row and column are -1.
    if (index.row() < 0 || index.column() < 0)
        return;
    const QAbstractItemModel *pModel = pTable->model();
    const int iRow = index.row();
    const QString stCall = pModel->index(iRow, qsolist::ColCall).data().toString();
    const QString stSubmode = pModel->index(iRow, qsolist::ColSubmode).data().toString();
    // The country cell holds a prefix index, not a name, so it is translated for the menu text.
    const QString stCountry = countryNameByPrefixIndex(pModel->index(iRow, qsolist::ColCountry).data().toInt());
    const QString stBand = pModel->index(iRow, qsolist::ColFreqBand).data().toString();
    const int iRecId = pModel->index(iRow, qsolist::ColRecId).data().toInt();

    CStyledMenu menu;
    // SLOT() names are looked up at run time: a renamed slot still compiles here, but its entry
    // then does nothing.
    menu.addAction(tr("Show all QSO(s)"), this, SLOT(onViewSearchAll()));
    menu.addSeparator();
    menu.addAction(tr("Search by Call ") + quoted(stCall), this, SLOT(onViewSearchByCall()));
    menu.addAction(tr("Search by Submode ") + quoted(stSubmode), this, SLOT(onViewSearchByMode()));
    menu.addAction(tr("Search by Country ") + quoted(stCountry), this, SLOT(onViewSearchByCountry()));
    menu.addAction(tr("Search by band ") + quoted(stBand), this, SLOT(onViewSearchByBand()));
    menu.addAction(tr("Delete QSO"), this, SLOT(slotActionDelete()));

    pTable->clearSelection();
    pTable->selectRow(iRow);
    // Drops the ids gathered earlier, as the menu is about the one row just selected.
    m_setSelected.clear();
    CLogDb log(this);
    // Must be read before the menu opens: the search slots run from inside execMenu and take their
    // values from m_currentRecord, not from the entry's text.
    m_currentRecord = log.selectQsoByRecId(quint32(iRecId));
    // The menu runs the chosen entry itself.
    UserPrompt::instance()->execMenu(&menu, pTable->viewport()->mapToGlobal(point));
}

// Leaves the selection and m_currentRecord untouched, so the marked group is still in place when
// an entry runs.
void SearchResultsDlg::tableViewProvideGroupContexMenu(QPoint pos)
{
    CStyledMenu menu;
    menu.addAction(tr("Edit QSO(s)"), this, SLOT(onViewGroupEdit()));
    menu.addAction(tr("QSL-S"), this, SLOT(onEditQSLSent()));
    menu.addAction(tr("QSL-R"), this, SLOT(onEditQSLRcvd()));
    menu.addAction(tr("eQSL-S"), this, SLOT(onEditEQSLSent()));
    menu.addAction(tr("eQSL-R"), this, SLOT(onEditEQSLRcvd()));
    // Shares its slot with the eQSL upload button; that slot collects the selection again itself.
    QAction *pSend = menu.addAction(QIcon(QStringLiteral(":/res/id_card24x24.png")), tr("Send QSL"));
    connect(pSend, &QAction::triggered, this, &SearchResultsDlg::slotSendEQSL);
    menu.addAction(tr("LoTW QSL-S"), this, SLOT(onEditLoTWQSLSent()));
    menu.addAction(tr("LoTW QSL-R"), this, SLOT(onEditLoTWQSLRcvd()));
    menu.addAction(tr("Delete QSO(s)"), this, SLOT(slotDelete()));
    UserPrompt::instance()->execMenu(&menu, m_pUi->tableView->viewport()->mapToGlobal(pos));
}

void SearchResultsDlg::ProvideContexMenu(QPoint point)
{
    QTableWidget *pList = m_pUi->allQslTableWidget;
    const QModelIndex index = pList->indexAt(point);
    // Row n of the list stands for entry n of m_lstQslShown, so a row past the end of that list
    // has no record.
    if (index.row() < 0 || index.column() < 0 || index.row() >= m_lstQslShown.size())
        return;
    // Taken from the downloaded list, not from the log, so uiRecId may be 0 here.
    m_currentRecord = m_lstQslShown.at(index.row());
    int nSelected = 0;
    if (pList->selectionModel())
        nSelected = pList->selectionModel()->selectedRows().size();
    // A cell without an item gives a null pointer; the entry then shows empty quotes.
    const QTableWidgetItem *pCall = pList->item(index.row(), 3);
    CStyledMenu menu;
    menu.addAction(tr("Add to LOG %1 missed QSO(s)").arg(nSelected), this, SLOT(onAddToLog()));
    menu.addSeparator();
    menu.addAction(tr("Search by Call ") + quoted(pCall ? pCall->text() : QString()), this, SLOT(onSearchByCall()));
    UserPrompt::instance()->execMenu(&menu, pList->viewport()->mapToGlobal(point));
}

// Guards the searches by call, mode, country and band: with the bit clear they return before
// touching a filter.
bool SearchResultsDlg::currentRecordUsable() const
{
    return (m_currentRecord.stateFlags & QsoData::StateComplete) != 0;
}

void SearchResultsDlg::onViewSearchAll()
{
    SSearchResultForm &ui = *m_pUi;
    // Every filter lifted, the contest and prefix ones too.
    for (QCheckBox *p :
         {ui.chkText, ui.chkBand, ui.chkMode, ui.chkFromDate, ui.chkToDate, ui.chkCountry, ui.chkContest, ui.chkPrefix})
        p->setChecked(false);
    slotSearch();
}

// Ticks its own filter and leaves the others alone: a search by band followed by one by call has
// both boxes ticked.
void SearchResultsDlg::onViewSearchByCall()
{
    if (!currentRecordUsable())
        return;
    m_pUi->chkText->setChecked(true);
    m_pUi->editText->setText(m_currentRecord.stCall);
    slotSearch();
}

// Started from the QSL list, whose menu has put the clicked confirmation into m_currentRecord; the
// filter set is that of the QSO table.
void SearchResultsDlg::onSearchByCall()
{
    onViewSearchByCall();
}

void SearchResultsDlg::onViewSearchByMode()
{
    if (!currentRecordUsable())
        return;
    m_pUi->chkMode->setChecked(true);
    m_pUi->cmbModeList->setCurrentIndex(indexOfUserData(m_pUi->cmbModeList, m_currentRecord.stMode));
    slotSearch();
}

void SearchResultsDlg::onViewSearchByCountry()
{
    if (!currentRecordUsable())
        return;
    m_pUi->chkCountry->setChecked(true);
    // An earlier prefix filter is lifted, so that it is not combined with the new country.
    if (m_pUi->chkPrefix->isChecked())
        m_pUi->chkPrefix->setChecked(false);
    m_pUi->cmbCountryList->setCurrentIndex(indexOfUserData(m_pUi->cmbCountryList, m_currentRecord.iDxcc));
    slotSearch();
}

void SearchResultsDlg::onViewSearchByBand()
{
    if (!currentRecordUsable())
        return;
    m_pUi->chkBand->setChecked(true);
    // Bands are found by the text shown, not by user data as modes and countries are. Upper and
    // lower case must agree; no match gives -1 and no choice.
    m_pUi->cmbBandList->setCurrentIndex(
        m_pUi->cmbBandList->findText(m_currentRecord.stBand, Qt::MatchExactly | Qt::MatchCaseSensitive));
    slotSearch();
}

void SearchResultsDlg::onDoubleClicked(const QModelIndex &index)
{
    FreezeTableWidget *pTable = m_pUi->tableView;
    if (!index.isValid())
        return;
    pTable->clearSelection();
    pTable->selectRow(index.row());
    const quint32 uiRecId = pTable->model()->index(index.row(), qsolist::ColRecId).data().toUInt();
    CLogDb log(this);
    const QsoData oldQso = log.selectQsoByRecId(uiRecId);
    // A record id of 0 marks a QSO that was not found, for instance one deleted since the table
    // was filled.
    if (oldQso.uiRecId == 0)
        return;
    CManualQSODlg dlg(false, oldQso, this);
    // Set only while the dialog runs: slotStoreQSLCard hands a fetched card to it and
    // slotShowQSLCard keeps the viewer closed. The dialog lives on the stack, so the pointer must
    // be cleared right after.
    m_pQsoDialog = &dlg;
    const bool bAccepted = UserPrompt::instance()->runDialog(&dlg);
    m_pQsoDialog = nullptr;
    if (!bAccepted)
        return;
    // An edit is announced as the removal of the old values followed by the saving of the new
    // ones, under the same record id.
    emit signalLogViewDeleteQSO(this, oldQso, int(uiRecId));
    refreshFilterLists();
    // Read back from the log, so the dialog must have stored the change there by the time it
    // returns accepted.
    const QsoData newQso = log.selectQsoByRecId(uiRecId);
    emit signalLogViewSaveQSO(this, QList<QsoData> {newQso});
    m_pUi->pushButtonSearch->click();
}

void SearchResultsDlg::onDoubleClickedQsl(const QModelIndex &index)
{
    QTableWidget *pList = m_pUi->allQslTableWidget;
    if (!index.isValid() || index.row() >= m_lstQslShown.size())
        return;
    pList->clearSelection();
    pList->selectRow(index.row());
    // The item in column 1 carries the index into m_lstQslData, which can differ from the row: row
    // 2 may show entry 7. Edits go to m_lstQslData by this index.
    const QTableWidgetItem *pFq = pList->item(index.row(), 1);
    const int iData = pFq ? pFq->data(Qt::UserRole).toInt() : -1;
    if (iData < 0 || iData >= m_lstQslData.size())
        return;
    // A copy, since slotStoreQSLCard may write into this list entry while the dialog is open.
    const QsoData qso = m_lstQslData.at(iData);
    if (index.column() == kQslCardColumn) {
        // The card cell shows the card: the stored picture, else it is
        // fetched, stored and then shown.
        emit signalShowQSLCard(qso);
        return;
    }
    CManualQSODlg dlg(false, qso, this);
    dlg.disableECard();
    // A QSO the log lacks is edited in the list only; Add to log stores it.
    if (qso.uiRecId == 0)
        dlg.keepOutOfLog();
    m_pQsoDialog = &dlg;
    const bool bAccepted = UserPrompt::instance()->runDialog(&dlg);
    m_pQsoDialog = nullptr;
    if (!bAccepted)
        return;
    m_lstQslData[iData] = dlg.qso();
    fillQslList();
    // After the refill the edited entry may sit on another row or on none, so it is looked up by
    // its data index and not by the old row.
    for (int iRow = 0; iRow < pList->rowCount(); ++iRow) {
        const QTableWidgetItem *pItem = pList->item(iRow, 1);
        if (pItem && pItem->data(Qt::UserRole).toInt() == iData)
            pList->selectRow(iRow);
    }
}

/*
 * Keeps tbl_bandsList and two views of it in step: an editable model of the active rows and a
 * read-only query for the short list. Cell edits wait in the model until a slot marks the changed
 * rows, submits them and selects again, so the views show what the database holds. Import and
 * reset go past the model with direct SQL and refresh it afterwards. m_bChanged collects the fact
 * that something was changed; the destructor then reloads the band lists and emits the signal that
 * the constructor wired to the hub.
 */
#include "config/bandmappage.h"

#include "app/hub/managerslotsignal.h"
#include "config/bandmapdelegates.h"
#include "config/bandplanfile.h"
#include "contest/globalsettings.h"
#include "logbook/bandplan.h"
#include "logbook/logdb.h"
#include "modehost/adifmodes.h"
#include "modehost/comboboxdelegate.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using Col = CBandMapDelegate::Column;

const char kDeactivateIcon[] = ":/res/24x24/delete2.png";
const char kActivateIcon[] = ":/res/ok24x24.png";
// Column order matters: slotBandClicked() and slotDeactivateBand() read isActive as column 1 and
// bandName as column 2. Taking just the 'ALL' rows keeps a band with extra rows for single modes
// from being listed once per mode. Inactive rows are not filtered out, so that they can be
// activated again.
const char kShortListSql[] = "SELECT recId, isActive, bandName, startFq, endFq, defFq FROM tbl_bandsList "
                             "WHERE modeName = 'ALL' ORDER BY startFq";

// Shared by both tables. Whole single rows are selected because the slots work on one current row,
// and the locale is fixed to US English whatever language the program runs in.
void setUpBandTable(QTableView *pTable)
{
    pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setAlternatingRowColors(false);
    pTable->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

QPushButton *bandMapButton(const QString &stText, const char *pszIcon, QWidget *pParent)
{
    auto *pButton = new QPushButton(QIcon(QLatin1String(pszIcon)), stText, pParent);
    pButton->setIconSize(QSize(32, 32));
    // The limit is the text's width plus 80 pixels, of which the icon takes 32 and leaves 48 for
    // margins. It is measured once, from the first text.
    pButton->setMaximumWidth(pButton->fontMetrics().horizontalAdvance(stText) + 80);
    return pButton;
}
} // namespace

CBandMapPage::CBandMapPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CBandMapPage"));
    m_pPlanTable = new QTableView(this);
    m_pPlanTable->setObjectName(QStringLiteral("bandMapTable"));
    setUpBandTable(m_pPlanTable);
    m_pShortTable = new QTableView(this);
    m_pShortTable->setObjectName(QStringLiteral("bandMapShortTable"));
    setUpBandTable(m_pShortTable);

    m_pModel = new QSqlTableModel(this, QSqlDatabase::database());
    m_pModel->setTable(QStringLiteral("tbl_bandsList"));
    // Edits stay cached in the model until submitAll(). That lets markModifiedRows() add the
    // isModified flag to the same write, and lets submitPlan() drop a write that failed.
    m_pModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Sort and filter are set before the first select() and apply to each later one. The ascending
    // start frequency is also what puts a newly added band at the top, and the filter is why the
    // export holds active rows alone.
    m_pModel->setSort(Col::StartFq, Qt::AscendingOrder);
    m_pModel->setFilter(QStringLiteral("isActive = 1"));
    m_pShortModel = new QSqlQueryModel(this);
    m_pModeDelegate = new ComboBoxDelegate(this);
    m_lstModes << QStringLiteral("ALL") << adifModeTable().keys();

    // The check runs before the select, here as in the slots that add, remove or switch a band, so
    // that the table is read after the check has run.
    validateBandPlan();
    selectPlan();
    connect(m_pModel, &QSqlTableModel::beforeUpdate, this, &CBandMapPage::slotBeforeUpdate);
    const QStringList lstHeaders = {tr("Band"), tr("Mode"), tr("Trcvr"), tr("Start Fq"), tr("End Fq"), tr("Def. Fq")};
    // Shifted by one because column 0 is recId: "Band" goes to column 1 and "Def. Fq" to column 6.
    for (int i = 0; i < lstHeaders.size(); ++i)
        m_pModel->setHeaderData(i + 1, Qt::Horizontal, lstHeaders.at(i));
    // The models are set before any column is hidden or moved, since a header has no sections to
    // work on without a model.
    m_pPlanTable->setModel(m_pModel);
    m_pShortTable->setModel(m_pShortModel);
    reloadShortBandList();

    auto *pDelegate = new CBandMapDelegate(m_pPlanTable);
    m_pPlanTable->setItemDelegate(pDelegate);
    m_pPlanTable->setItemDelegateForColumn(Col::ModeName, m_pModeDelegate);
    // This connection must come after setItemDelegate(). The view connects itself to commitData
    // there, and slots run in the order they were connected, so the view has already put the
    // editor's value into the model when slotBandItemDataChanged() submits it. Connected earlier,
    // the slot would submit before the new value arrived.
    connect(pDelegate, &QAbstractItemDelegate::commitData, this, &CBandMapPage::slotBandItemDataChanged);
    // A mode chosen in its column is written at once like any other cell.
    connect(m_pModeDelegate, &QAbstractItemDelegate::commitData, this, &CBandMapPage::slotBandItemDataChanged);
    // Hidden columns stay in the model: markModifiedRows() still writes IsModified and
    // slotSaveBand() still reads TrcvrName.
    for (int iCol : {int(Col::RecId), int(Col::TrcvrName), int(Col::IsActive), int(Col::IsModified)})
        m_pPlanTable->hideColumn(iCol);
    QHeaderView *pHeader = m_pPlanTable->horizontalHeader();
    // Shows End Fq after Def. Fq, so the eye sees start, default, end. Only the visual order
    // moves; the logical column numbers in Col stay valid for the model and the delegates.
    pHeader->moveSection(pHeader->visualIndex(Col::EndFq), pHeader->visualIndex(Col::DefFq));
    m_pShortTable->setItemDelegate(new CShortBandMapDelegate(m_pShortTable));
    connect(m_pShortTable, &QTableView::clicked, this, &CBandMapPage::slotBandClicked);

    auto *pApply = bandMapButton(tr("Apply"), ":/res/32x32/ok.png", this);
    auto *pAdd = bandMapButton(tr("Add band"), ":/res/32x32/form_blue_add.png", this);
    auto *pRemove = bandMapButton(tr("Remove band"), ":/res/32x32/form_blue_delete.png", this);
    m_pDeactivate = bandMapButton(tr("Deactivate band"), kDeactivateIcon, this);
    auto *pImport = bandMapButton(tr("Import"), ":/res/32x32/import.png", this);
    auto *pReset = bandMapButton(tr("Reset"), ":/res/32x32/refresh.png", this);
    auto *pExport = bandMapButton(tr("Export"), ":/res/32x32/export.png", this);
    pApply->setObjectName(QStringLiteral("btnApply"));
    pAdd->setObjectName(QStringLiteral("btnAddBand"));
    pRemove->setObjectName(QStringLiteral("btnRemoveBand"));
    m_pDeactivate->setObjectName(QStringLiteral("btnDeactivateBand"));
    pImport->setObjectName(QStringLiteral("btnImport"));
    pReset->setObjectName(QStringLiteral("btnReset"));
    pExport->setObjectName(QStringLiteral("btnExport"));
    // Kept hidden because each committed cell is already submitted by slotBandItemDataChanged().
    pApply->hide();
    // Stays disabled until slotBandClicked() has a band to name on it.
    m_pDeactivate->setEnabled(false);
    pImport->setToolTip(tr("Import user band map and merge with default"));
    pReset->setToolTip(tr("Reset to default band map"));
    connect(pApply, &QPushButton::clicked, this, &CBandMapPage::slotApplyBandMap);
    connect(pAdd, &QPushButton::clicked, this, &CBandMapPage::slotAddBand);
    connect(pRemove, &QPushButton::clicked, this, &CBandMapPage::slotDeleteBand);
    connect(m_pDeactivate, &QPushButton::clicked, this, &CBandMapPage::slotDeactivateBand);
    connect(pImport, &QPushButton::clicked, this, &CBandMapPage::slotLoadBand);
    connect(pReset, &QPushButton::clicked, this, &CBandMapPage::slotResetBand);
    connect(pExport, &QPushButton::clicked, this, &CBandMapPage::slotSaveBand);

    auto *pSplitter = new QSplitter(Qt::Vertical, this);
    pSplitter->setObjectName(QStringLiteral("bandSplitter"));
    pSplitter->setChildrenCollapsible(false);
    auto *pTop = new QWidget(pSplitter);
    auto *pAllBands = new QVBoxLayout(pTop);
    pAllBands->setObjectName(QStringLiteral("allBandsLayout"));
    pAllBands->addWidget(m_pPlanTable);
    auto *pTopButtons = new QHBoxLayout;
    pTopButtons->addWidget(pAdd);
    pTopButtons->addWidget(pRemove);
    pTopButtons->addStretch(1);
    pAllBands->addLayout(pTopButtons);
    auto *pBottom = new QWidget(pSplitter);
    auto *pListBands = new QVBoxLayout(pBottom);
    pListBands->setObjectName(QStringLiteral("listBandsLayout"));
    auto *pTitle = new QLabel(tr("List of all bands"), pBottom);
    pTitle->setObjectName(QStringLiteral("shortBandTitle"));
    pListBands->addWidget(pTitle);
    pListBands->addWidget(m_pShortTable);
    pListBands->addWidget(m_pDeactivate);
    pSplitter->addWidget(pTop);
    pSplitter->addWidget(pBottom);

    auto *pInvalid = new QLabel(tr("*) Invalid entries marked in red"), this);
    pInvalid->setStyleSheet(QStringLiteral("QLabel { color : rgb(255, 64, 64); }"));
    auto *pModified = new QLabel(tr("*) Modified entries marked in yellow"), this);
    pModified->setStyleSheet(QStringLiteral("QLabel { color : rgb(204, 255, 51); }"));
    auto *pButtons = new QHBoxLayout;
    for (QPushButton *pButton : {pApply, pReset, pImport, pExport})
        pButtons->addWidget(pButton);
    pButtons->addStretch(1);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pSplitter, 1);
    pLayout->addWidget(pInvalid);
    pLayout->addWidget(pModified);
    pLayout->addLayout(pButtons);

    // Signal to signal: the hub sends the page's signal on as its own, so receivers need not know
    // the page.
    connect(this, &CBandMapPage::signalSSUpdateBandList, CManagerSlotSignal::instance(),
            &CManagerSlotSignal::signalSSUpdateBandList);
}

CBandMapPage::~CBandMapPage()
{
    // The base destructor hides the page, which takes the focus from a cell
    // editor still open: its delegate would then commit the editor into this
    // page after its members are gone. The open edit is dropped instead, as
    // Escape drops it.
    m_pPlanTable->itemDelegate()->disconnect(this);
    // The mode column has its own delegate, which itemDelegate() above does not return, so it is
    // disconnected separately.
    m_pModeDelegate->disconnect(this);
    // This has to happen here and not in a base destructor, because QObject's destructor cuts the
    // connection to the hub.
    if (m_bChanged) {
        reloadBandLists();
        emit signalSSUpdateBandList(this);
    }
}

// Reads the active rows again and gives each row its mode list. select() throws away edits not yet
// submitted, so callers with pending edits must call submitPlan() first.
void CBandMapPage::selectPlan()
{
    if (!m_pModel->select())
        showSqlFailure(m_pModel->lastError().text());
    // Every row, those added later too, offers the mode list.
    for (int iRow = 0; iRow < m_pModel->rowCount(); ++iRow)
        m_pModeDelegate->setItems(iRow, m_lstModes);
}

// Does nothing while globalSettings is null, so the page also works without it.
void CBandMapPage::reloadBandsObject()
{
    if (globalSettings)
        globalSettings->reloadBands();
}

void CBandMapPage::showSqlFailure(const QString &stText)
{
    UserPrompt::instance()->warning(tr("Band plan"), tr("The band plan could not be written:\n%1").arg(stText));
}

// The model is reverted on failure because it would otherwise keep the refused change and send it
// again with the next, unrelated submit. On success submitAll() selects the model again, which
// resets the view's current row.
bool CBandMapPage::submitPlan()
{
    if (m_pModel->submitAll())
        return true;
    showSqlFailure(m_pModel->lastError().text());
    m_pModel->revertAll();
    return false;
}

void CBandMapPage::reloadShortBandList()
{
    QSqlQuery query;
    // If the query fails, the short list keeps its former content.
    if (!query.exec(QLatin1String(kShortListSql)))
        return;
    m_pShortModel->setQuery(query);
    const QStringList lstHeaders = {tr("Active"), tr("Band"), tr("Start Fq"), tr("End Fq"), tr("Def Fq")};
    // The headings need the query to be set first, as QSqlQueryModel refuses a heading for a
    // column it does not have. Column 0, recId, gets none and is hidden below; index 0, "Active",
    // belongs to column 1.
    for (int i = 0; i < lstHeaders.size(); ++i)
        m_pShortModel->setHeaderData(i + 1, Qt::Horizontal, lstHeaders.at(i));
    m_pShortTable->hideColumn(0);
}

bool CBandMapPage::markModifiedRows()
{
    if (!m_pModel->isDirty())
        return true;
    for (int iRow = 0; iRow < m_pModel->rowCount(); ++iRow) {
        // TrcvrName, IsActive and IsModified are left out, so a change in one of those alone does
        // not mark the row.
        for (int iCol : {int(Col::BandName), int(Col::ModeName), int(Col::StartFq), int(Col::EndFq), int(Col::DefFq)}) {
            if (m_pModel->isDirty(m_pModel->index(iRow, iCol))) {
                // Goes into the model's cache as well, so the flag is written by the same
                // submitAll() as the edit. One changed cell is enough, hence the break.
                m_pModel->setData(m_pModel->index(iRow, Col::IsModified), 1);
                break;
            }
        }
    }
    return true;
}

void CBandMapPage::slotBeforeUpdate(int iRow, QSqlRecord &record)
{
    Q_UNUSED(iRow)
    Q_UNUSED(record)
}

// Does the work of slotBandItemDataChanged() and also announces the change at once. The rows must
// be marked before the submit, and the reloads come after it because they should see the written
// rows.
void CBandMapPage::slotApplyBandMap()
{
    markModifiedRows();
    submitPlan();
    reloadBandsObject();
    selectPlan();
    reloadShortBandList();
    reloadBandLists();
    m_bChanged = true;
    emit signalSSUpdateBandList(this);
}

void CBandMapPage::slotAddBand()
{
    QSqlRecord record = m_pModel->record();
    // With recId removed, the insert supplies no id and leaves it to the database to assign one.
    record.remove(record.indexOf(QStringLiteral("recId")));
    record.setValue(QStringLiteral("bandName"), QString());
    record.setValue(QStringLiteral("modeName"), QStringLiteral("ALL"));
    record.setValue(QStringLiteral("trcvrName"), QStringLiteral("DEFAULT"));
    record.setValue(QStringLiteral("startFq"), 0);
    record.setValue(QStringLiteral("endFq"), 0);
    record.setValue(QStringLiteral("defFq"), 0);
    record.setValue(QStringLiteral("isActive"), 1);
    record.setValue(QStringLiteral("isModified"), 1);
    // Row -1 appends to the model. The row is only cached here; submitPlan() below writes it.
    if (!m_pModel->insertRecord(-1, record)) {
        showSqlFailure(m_pModel->lastError().text());
        m_pModel->revertAll();
        return;
    }
    if (!submitPlan())
        return;
    // Here and in slotDeleteBand() the band lists are not reloaded at once; the flag makes the
    // destructor do it.
    m_bChanged = true;
    reloadBandsObject();
    validateBandPlan();
    selectPlan();
    // The new band's start frequency is 0, which the ascending sort places ahead of, say, 1810, so
    // it is found in row 0 and selected there for editing.
    m_pPlanTable->scrollToTop();
    m_pPlanTable->selectRow(0);
}

// Runs after the view has stored the editor's value in the model. The row number is taken first,
// because the submit and the select reset the model and with it the current index; selectRow() at
// the end puts the selection back by that number.
void CBandMapPage::slotBandItemDataChanged(QWidget *pEditor)
{
    Q_UNUSED(pEditor)
    const int iRow = m_pPlanTable->currentIndex().row();
    markModifiedRows();
    submitPlan();
    reloadBandsObject();
    selectPlan();
    reloadShortBandList();
    reloadBandLists();
    m_pPlanTable->selectRow(iRow);
}

void CBandMapPage::slotDeleteBand()
{
    const QModelIndex current = m_pPlanTable->currentIndex();
    if (!current.isValid())
        return;
    if (!UserPrompt::instance()->question(tr("Remove band"),
                                          tr("Current band will be removed forever.\n Are you sure?")))
        return;
    // Under manual submit this only marks the row for deletion; submitPlan() deletes it, or brings
    // it back if the database refuses.
    m_pModel->removeRow(current.row());
    if (!submitPlan())
        return;
    m_bChanged = true;
    reloadBandsObject();
    validateBandPlan();
    selectPlan();
}

// Makes the button offer the opposite of the band's present state: a click on an active "40m"
// gives "40m deactivate" with the delete icon, on an inactive one "40m activate" with the ok icon.
void CBandMapPage::slotBandClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const bool bActive = m_pShortModel->index(index.row(), 1).data().toInt() == 1;
    const QString stBand = m_pShortModel->index(index.row(), 2).data().toString();
    m_pDeactivate->setText(stBand + (bActive ? tr(" deactivate") : tr(" activate")));
    m_pDeactivate->setIcon(QIcon(QLatin1String(bActive ? kDeactivateIcon : kActivateIcon)));
    m_pDeactivate->setEnabled(true);
}

// Switches the current band of the short list the other way. State and name are read from the
// model again, not from the button's text, which is translated.
void CBandMapPage::slotDeactivateBand()
{
    const QModelIndex current = m_pShortTable->currentIndex();
    if (!current.isValid())
        return;
    const bool bActive = m_pShortModel->index(current.row(), 1).data().toInt() == 1;
    const QString stBand = m_pShortModel->index(current.row(), 2).data().toString();
    const bool bYes =
        bActive ? UserPrompt::instance()->question(
            tr("Deactivate band"), stBand + tr(" band will be deactivated in your band plan.\nAre you sure?"))
                : UserPrompt::instance()->question(
                    tr("Activate band"), stBand + tr(" band will be activated in your band plan.\nAre you sure?"));
    if (!bYes)
        return;
    CLogDb log;
    // The band is passed by name, not by recId, as one row of the short list stands for the band.
    if (!log.setBandActive(stBand, !bActive))
        showSqlFailure(log.takeLastError());
    else
        m_bChanged = true;
    reloadShortBandList();
    validateBandPlan();
    selectPlan();
    // The reload has reset the short list and its current row, so the button waits for the next
    // click.
    m_pDeactivate->setEnabled(false);
}

// Returns true only after the commit. With an unreadable file, no accepted line or an SQL failure
// it returns false and the old plan stays in the table.
bool CBandMapPage::replaceTable(const QString &stPath)
{
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly)) {
        UserPrompt::instance()->information(tr("Unable to open file"), file.errorString());
        return false;
    }
    const SBandPlanFileContent content = BandPlanFile::parse(file.readAll());
    file.close();
    // Warnings do not stop the import: the skipped lines are shown and the accepted ones are still
    // used.
    if (!content.warnings.isEmpty())
        UserPrompt::instance()->warning(tr("Load band plan"), content.warnings.join(QLatin1Char('\n')));
    // Checked before the DELETE, so a file without a usable line cannot empty the plan.
    if (content.lines.isEmpty())
        return false;

    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        showSqlFailure(db.lastError().text());
        return false;
    }
    // Uses the connection on which the transaction was started; otherwise the rollback would not
    // cover these statements.
    QSqlQuery query(db);
    QString stError;
    if (!query.exec(QStringLiteral("DELETE FROM tbl_bandsList")))
        stError = query.lastError().text();
    // stError holds the first failure, and each later step runs only while it is empty. The two
    // fixed values make each imported row active and marked as modified, as the file carries
    // neither flag.
    if (stError.isEmpty()
        && !query.prepare(QStringLiteral("INSERT INTO tbl_bandsList (recId, bandName, modeName, trcvrName, startFq, "
                                         "endFq, defFq, isActive, isModified) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1)")))
        stError = query.lastError().text();
    for (int i = 0; stError.isEmpty() && i < content.lines.size(); ++i) {
        const SBandPlanLine &line = content.lines.at(i);
        // Ids count from 0 in file order, which cannot clash because the table was emptied in this
        // transaction. The values must be added in the order of the INSERT's column list.
        query.addBindValue(i);
        query.addBindValue(line.bandName);
        query.addBindValue(line.modeName);
        query.addBindValue(line.trcvrName);
        query.addBindValue(line.startFq);
        query.addBindValue(line.endFq);
        query.addBindValue(line.defFq);
        if (!query.exec())
            stError = query.lastError().text();
    }
    if (stError.isEmpty() && !db.commit())
        stError = db.lastError().text();
    if (!stError.isEmpty()) {
        // Undoes the DELETE together with the rows inserted so far, also when the commit itself
        // failed.
        db.rollback();
        showSqlFailure(stError);
        return false;
    }
    return true;
}

void CBandMapPage::slotLoadBand()
{
    if (!UserPrompt::instance()->question(tr("Load band plan"), tr("Your band plan will be reloaded.\n Are you sure?")))
        return;
    const QString stPath =
        UserPrompt::instance()->getOpenFileName(tr("Load band plan"), userDataDir(), QStringLiteral("*.ini"));
    if (stPath.isEmpty() || !replaceTable(stPath))
        return;
    m_bChanged = true;
    // replaceTable() has stored the file's lines alone, so this call has to follow the commit, and
    // the views are refreshed only after it.
    if (globalSettings)
        globalSettings->reloadBandPlan();
    refreshAfterTableReplaced();
}

void CBandMapPage::slotResetBand()
{
    if (!UserPrompt::instance()->question(tr("Reset band plan"),
                                          tr("Your band plan will be reset to default.\n Are you sure?")))
        return;
    QSqlQuery query;
    // Only empties the table; resetBandPlan() is called next, before the views read the table
    // again.
    if (!query.exec(QStringLiteral("DELETE FROM tbl_bandsList"))) {
        showSqlFailure(query.lastError().text());
        return;
    }
    m_bChanged = true;
    if (globalSettings)
        globalSettings->resetBandPlan();
    refreshAfterTableReplaced();
}

// Both callers turn to globalSettings first, so this reads the table in its final state.
void CBandMapPage::refreshAfterTableReplaced()
{
    submitPlan();
    selectPlan();
    reloadShortBandList();
    reloadBandLists();
}

// Writes the rows the model holds, that is the active ones in order of start frequency. The flags
// are not written; replaceTable() sets both to 1 when such a file is read back.
void CBandMapPage::slotSaveBand()
{
    const QString stPath =
        UserPrompt::instance()->getSaveFileName(tr("Save band plan"), userDataDir(), QStringLiteral("*.ini"));
    if (stPath.isEmpty())
        return;
    QFile file(stPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        UserPrompt::instance()->information(tr("Unable to open file"), file.errorString());
        return;
    }
    QString stText = BandPlanFile::header();
    for (int iRow = 0; iRow < m_pModel->rowCount(); ++iRow) {
        // Reads by logical column, so the moved End Fq section does not change the order of the
        // fields in the file.
        auto value = [this, iRow](int iCol) { return m_pModel->index(iRow, iCol).data(); };
        stText += BandPlanFile::dataLine(value(Col::BandName).toString(), value(Col::ModeName).toString(),
                                         value(Col::TrcvrName).toString(), value(Col::StartFq).toLongLong(),
                                         value(Col::EndFq).toLongLong(), value(Col::DefFq).toLongLong());
    }
    // write() may only fill QFile's buffer, so a full disk can first show in flush(); both results
    // are needed to report a failure.
    if (file.write(stText.toUtf8()) < 0 || !file.flush())
        UserPrompt::instance()->warning(tr("Save band plan"), file.errorString());
    file.close();
}

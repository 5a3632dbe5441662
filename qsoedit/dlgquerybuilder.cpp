/*
 * Turns the choices made in a field grid into an SQL statement, runs it and shows the result under
 * a header with filters. Picking an entry fills the grid from its report record. A grid change
 * then goes through rebuild(), which writes the grid's state to the record, composes and runs the
 * statement, and restores the header's texts, marks and boxes. A filter edit reuses the statement
 * parts kept by the last rebuild() and puts a condition between them. Clicks in the header become
 * changes of the matching grid row, so fields, grouping and order are read from the grid alone.
 */
#include "qsoedit/dlgquerybuilder.h"

#include "logbook/scanconnection.h"
#include "logviews/querytableheader.h"
#include "platform/userprompt.h"
#include "qsoedit/filterfields.h"
#include "qsoedit/reportfile.h"
#include "qsoedit/reportsql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

Q_LOGGING_CATEGORY(lcQueryBuilder, "kova.qsoedit.querybuilder")

namespace {

const char kLogViewName[] = "vwLogData";

// For display only: the number itself stays in the cell's Qt::UserRole and this text is never read
// back. Any value other than 1 or 2 shows as unsorted.
QString sortText(int iType)
{
    switch (iType) {
    case 1:
        return QStringLiteral("ASC");
    case 2:
        return QStringLiteral("DESC");
    default:
        return QStringLiteral("<none>");
    }
}

// Call between prepare() and exec(). Value i goes to the name placeholder(i) gives, so the list
// must keep the order in which the condition numbered its placeholders; an empty list binds
// nothing.
void bindAll(QSqlQuery &query, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(reportsql::placeholder(i), binds.at(i));
}

} // namespace

// --- CButtonsTable ------------------------------------------------------------

CButtonsTable::CButtonsTable(QWidget *pHost, int iRow) : QObject(pHost), m_iRow(iRow)
{
    // The host owns the layout, both buttons and this object, so all of them go when the grid
    // drops the cell widget.
    auto *pLayout = new QHBoxLayout(pHost);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setAlignment(Qt::AlignCenter);
    m_pUp = new QPushButton(QStringLiteral("Up"), pHost);
    m_pDown = new QPushButton(QStringLiteral("Dowm"), pHost);
    pLayout->addWidget(m_pUp);
    pLayout->addWidget(m_pDown);
    connect(m_pUp, &QPushButton::clicked, this, &CButtonsTable::slotButtonUPClicked);
    connect(m_pDown, &QPushButton::clicked, this, &CButtonsTable::slotButtonDOWNClicked);
}

void CButtonsTable::slotButtonUPClicked()
{
    // -1 is the row above. m_iRow stays right after a move because swapGridRows() exchanges the
    // items of columns 0 to 2 and leaves the button widgets in their rows.
    emit signalMoveRowTo(-1, m_iRow);
}

void CButtonsTable::slotButtonDOWNClicked()
{
    emit signalMoveRowTo(1, m_iRow);
}

// --- CDlgQueryBuilder ---------------------------------------------------------

CDlgQueryBuilder::CDlgQueryBuilder(const QSqlDatabase &db, QWidget *pParent) : QDialog(pParent)
{
    // Must come first: the header below takes m_pBrowse as its parent, and the connections need
    // the widgets.
    buildForm();
    // The builder only reads: its statements run on a read-only connection
    // to the logbook file, so no statement it sends can change the log.
    m_pReadOnly = std::make_unique<ScanConnection>(db.databaseName(), false);
    if (m_pReadOnly->isOpen()) {
        m_db = m_pReadOnly->db();
    } else {
        qCWarning(lcQueryBuilder) << "no read-only connection, using the given one:" << m_pReadOnly->error();
        m_db = db;
    }

    m_pModel = new CBrowseDataModel(this);
    m_pHeader = new CQueryTableHeader(m_pBrowse);
    m_pBrowse->setHorizontalHeader(m_pHeader);
    connect(m_pHeader, &CQueryTableHeader::signalFilterDataChanged, this, &CDlgQueryBuilder::slotFilterDataChanged);
    connect(m_pHeader, &CQueryTableHeader::signalColumnMoved, this, &CDlgQueryBuilder::slotColumnMoved);
    // A title click and a group-by box click rebuild the result, which
    // makes the header anew: queued, so that the box or the header is not
    // replaced inside its own click.
    connect(m_pHeader, &CQueryTableHeader::signalColumnClicked, this, &CDlgQueryBuilder::slotColumnClicked,
            Qt::QueuedConnection);
    // A queued call stores its arguments in an event, for which Qt has to know the type at run
    // time.
    qRegisterMetaType<Qt::CheckState>();
    connect(m_pHeader, &CQueryTableHeader::signalFilterGrouptByChanged, this, &CDlgQueryBuilder::slotSetGroupBy,
            Qt::QueuedConnection);
    // rebuild() sends the sort marks and group-by states of the grid to the header through these
    // two signals.
    connect(this, &CDlgQueryBuilder::signalSetOrderType, m_pHeader, &CQueryTableHeader::slotSetOrderType);
    connect(this, &CDlgQueryBuilder::signalSetGroupBy, m_pHeader, &CQueryTableHeader::slotSetGroupBy);
    m_pBrowse->setModel(m_pModel);

    const QString stSchemaSql = QStringLiteral("SELECT tbl_name FROM sqlite_master");
    QSqlQuery schema(m_db);
    if (!schema.exec(stSchemaSql)) {
        UserPrompt::instance()->warning(tr("Error"), QStringLiteral("SQL:\n ") + stSchemaSql);
        // Without the schema nothing below runs: no entries are listed and the grid's signals stay
        // unconnected.
        return;
    }
    while (schema.next())
        m_lSchemaTables << schema.value(0).toString();
    // The query object lives until the constructor ends; this releases its statement before the
    // next ones run.
    schema.finish();

    for (const QString &stTable : qAsConst(m_lSchemaTables)) {
        if (stTable.compare(QLatin1String(kLogViewName), Qt::CaseInsensitive) != 0)
            continue;
        const QString stInfoSql = QStringLiteral("PRAGMA table_info(") + reportsql::quoteIdentifier(stTable) + ')';
        QSqlQuery info(m_db);
        if (!info.exec(stInfoSql)) {
            UserPrompt::instance()->warning(tr("Error"), QStringLiteral("SQL:\n") + stInfoSql);
            continue;
        }
        const QString stName = tr("Log data base");
        auto pReport = std::make_shared<SQueryReport>(stTable, stName);
        while (info.next())
            pReport->addField(QString(), info.value(QStringLiteral("name")).toString());
        // tbl_name comes once per schema object, so a view with triggers appears several times. A
        // repeat replaces the record and adds no second line.
        if (!m_reports.contains(stName))
            m_pTables->addItem(stName);
        m_reports.insert(stName, pReport);
    }

    // Runs after the view's entry is in place, so a saved report of the same name takes over that
    // entry's record and its line in the list.
    loadReports();

    m_pBrowse->setDragEnabled(true);
    m_pHeader->setSectionsMovable(true);
    connect(m_pTables, &QListWidget::itemClicked, this, &CDlgQueryBuilder::onTableItemClicked);
    connect(m_pFields, &QTableWidget::itemChanged, this, &CDlgQueryBuilder::onFieldItemChanged);
    connect(m_pFields, &QTableWidget::clicked, this, &CDlgQueryBuilder::slotFieldItemClicked);
    connect(m_pSave, &QPushButton::clicked, this, &CDlgQueryBuilder::slotSaveReport);
}

CDlgQueryBuilder::~CDlgQueryBuilder()
{
    // The children outlive this object's members: an editor that loses the
    // focus while it is destroyed reports its text, which must not arrive.
    disconnect(m_pHeader, nullptr, this, nullptr);
    disconnect(m_pFields, nullptr, this, nullptr);
    // The model's query belongs to the connection that goes with this object.
    m_pBrowse->setModel(nullptr);
    delete m_pModel;
    m_pModel = nullptr;
    // Lets go of the handle while m_pReadOnly still exists, so that no copy here outlasts the
    // connection.
    m_db = QSqlDatabase();
}

void CDlgQueryBuilder::buildForm()
{
    setObjectName(QStringLiteral("dlgQueryBuilder"));
    setWindowTitle(tr("Query builder"));
    auto *pGrid = new QGridLayout(this);

    auto *pSplitter = new QSplitter(Qt::Horizontal, this);
    pSplitter->setObjectName(QStringLiteral("splitter"));
    pSplitter->setChildrenCollapsible(false);
    m_pBrowse = new CTableBrowsData(pSplitter);
    m_pBrowse->setObjectName(QStringLiteral("browseData"));
    auto *pSplitterV = new QSplitter(Qt::Vertical, pSplitter);
    pSplitterV->setObjectName(QStringLiteral("splitterV"));
    pSplitterV->setChildrenCollapsible(false);
    m_pTables = new QListWidget(pSplitterV);
    m_pTables->setObjectName(QStringLiteral("lstTables"));
    m_pFields = new QTableWidget(pSplitterV);
    m_pFields->setObjectName(QStringLiteral("lstFields"));
    pSplitter->addWidget(m_pBrowse);
    pSplitter->addWidget(pSplitterV);
    pSplitter->setStretchFactor(0, 3);
    pSplitter->setStretchFactor(1, 2);
    // The entry list keeps stretch 0, so extra height goes to the field grid.
    pSplitterV->setStretchFactor(1, 3);
    pGrid->addWidget(pSplitter, 0, 0, 1, 2);

    m_pInfo = new QLabel(this);
    m_pInfo->setObjectName(QStringLiteral("lblInfo"));
    pGrid->addWidget(m_pInfo, 1, 0);
    auto *pButtons = new QHBoxLayout();
    pButtons->setObjectName(QStringLiteral("horizontalBtnLayout"));
    pButtons->addStretch();
    m_pSave = new QPushButton(tr("Save"), this);
    m_pSave->setObjectName(QStringLiteral("btnSave"));
    m_pLoad = new QPushButton(tr("Load"), this);
    m_pLoad->setObjectName(QStringLiteral("btnLoad"));
    // Return in a filter editor applies the filter; it must not save.
    m_pSave->setAutoDefault(false);
    m_pLoad->setAutoDefault(false);
    pButtons->addWidget(m_pSave);
    pButtons->addWidget(m_pLoad);
    pGrid->addLayout(pButtons, 1, 1);
    resize(1100, 640);
}

void CDlgQueryBuilder::loadReports()
{
    QList<SQueryReport> lReports;
    // A failed load leaves the entries as they are.
    if (!reportfile::load(reportfile::path(), &lReports))
        return;
    for (const SQueryReport &report : qAsConst(lReports)) {
        const QString stName = report.reportName();
        if (!m_reports.contains(stName))
            m_pTables->addItem(stName);
        // A replaced record that is the current report stays current (the
        // grid goes on working on it) until another entry is selected.
        m_reports.insert(stName, std::make_shared<SQueryReport>(report));
    }
}

// Puts the shown fields before the hidden ones, each group in the record's order, and counts
// positions anew in both the record and the returned copies. With A shown, B hidden and C shown
// the result is A at 0, C at 1, B at -1. Needs a current report.
QList<SQueryField> CDlgQueryBuilder::fieldsInGridOrder()
{
    QList<SQueryField> lShown;
    QList<SQueryField> lHidden;
    for (const SQueryField &f : m_pCurrent->fields()) {
        if (f.iShown == Qt::Checked) {
            m_pCurrent->setFieldVisiblePos(f.stFieldName, lShown.size());
            lShown << f;
            lShown.last().iVisiblePos = lShown.size() - 1;
        } else {
            m_pCurrent->setFieldVisiblePos(f.stFieldName, -1);
            lHidden << f;
            lHidden.last().iVisiblePos = -1;
        }
    }
    return lShown + lHidden;
}

// Stores in the cells what rebuild() reads back: the field name and its check in column 0, the
// grouping check in column 1, the sort number in column 2. The name sits under Qt::UserRole
// because the visible title may differ from it. Each setItem() reports a change, so the caller
// keeps the grid's signals blocked.
void CDlgQueryBuilder::fillRow(int iRow, const SQueryField &field)
{
    auto *pName = new QTableWidgetItem(field.stDisplayName);
    pName->setCheckState(field.iShown == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    pName->setData(Qt::UserRole, field.stFieldName);
    m_pFields->setItem(iRow, 0, pName);
    auto *pGroup = new QTableWidgetItem(QString());
    pGroup->setCheckState(field.iGrouped == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    m_pFields->setItem(iRow, 1, pGroup);
    auto *pSort = new QTableWidgetItem(sortText(field.iSortOrder));
    pSort->setData(Qt::UserRole, field.iSortOrder);
    m_pFields->setItem(iRow, 2, pSort);
    // Needs no parent here: setCellWidget() below hands it to the table.
    auto *pHost = new QWidget();
    auto *pButtons = new CButtonsTable(pHost, iRow);
    connect(pButtons, &CButtonsTable::signalMoveRowTo, this, &CDlgQueryBuilder::slotMoveRowTo);
    m_pFields->setCellWidget(iRow, 3, pHost);
}

// Drops the old report before looking for the new one, so a null item or a name without a record
// leaves an empty grid and no current report, and rebuild() is not reached.
void CDlgQueryBuilder::onTableItemClicked(QListWidgetItem *pItem)
{
    m_pCurrent.reset();
    m_stTableName.clear();
    {
        // Otherwise every cell filled in would start rebuild() on a half-filled grid. The blocker
        // ends with this scope, and the one rebuild() after it sees the whole grid.
        const QSignalBlocker blocker(m_pFields);
        m_pFields->clear();
        m_pFields->setRowCount(0);
        if (!pItem)
            return;
        m_pCurrent = m_reports.value(pItem->text());
        if (!m_pCurrent)
            return;
        m_stTableName = m_pCurrent->tableName();
        const QList<SQueryField> lFields = fieldsInGridOrder();
        m_pFields->setColumnCount(4);
        // Row 0 belongs to "All" and field i sits in row i + 1, so three fields need four rows.
        // This is why the loops over fields start at row 1.
        m_pFields->setRowCount(lFields.size() + 1);
        if (!lFields.isEmpty()) {
            auto *pAll = new QTableWidgetItem(tr("All"));
            pAll->setCheckState(Qt::Unchecked);
            m_pFields->setItem(0, 0, pAll);
        }
        for (int i = 0; i < lFields.size(); ++i)
            fillRow(i + 1, lFields.at(i));
        // clear() removed the column labels too, so they are set again for each entry.
        m_pFields->setHorizontalHeaderLabels({tr("Show/Hide"), tr("Unique"), tr("Sort"), tr("Up/Down")});
    }
    rebuild();
}

// The item does not matter, since rebuild() reads the whole grid.
void CDlgQueryBuilder::onFieldItemChanged(QTableWidgetItem *)
{
    rebuild();
}

// The order of the grid rows becomes the order of the result columns. The statement texts are
// emptied first, so when no field is included or the composition is refused, m_stSelect stays
// empty and slotFilterDataChanged() has nothing to run.
void CDlgQueryBuilder::rebuild()
{
    if (!m_pCurrent)
        return;
    const QTableWidgetItem *pAll = m_pFields->rowCount() > 0 ? m_pFields->item(0, 0) : nullptr;
    // "All" includes the unchecked rows in the result but leaves their checks alone, so the record
    // still has them as hidden.
    const bool bAll = pAll && pAll->checkState() == Qt::Checked;
    m_stSelect.clear();
    m_stGroup.clear();
    m_stOrder.clear();
    // Drops the old rows now, so that an early return cannot leave the result of an earlier choice
    // on view.
    m_pModel->clear();

    QStringList lSelect;
    QStringList lTitles;
    QStringList lGroup;
    QList<reportsql::SOrderItem> lOrder;
    QList<SQueryField> lIncluded;
    for (int r = 1; r < m_pFields->rowCount(); ++r) {
        QTableWidgetItem *pName = m_pFields->item(r, 0);
        QTableWidgetItem *pGroup = m_pFields->item(r, 1);
        QTableWidgetItem *pSort = m_pFields->item(r, 2);
        if (!pName || !pGroup || !pSort)
            continue;
        const QString stField = pName->data(Qt::UserRole).toString();
        m_pCurrent->setFieldGrouped(stField, pGroup->checkState());
        // Read before the shown check below, so a hidden field still goes into the group list.
        if (pGroup->checkState() == Qt::Checked)
            lGroup << stField;
        m_pCurrent->setFieldVisible(stField, pName->checkState());
        if (pName->checkState() != Qt::Checked && !bAll)
            continue;
        const int iSort = pSort->data(Qt::UserRole).toInt();
        m_pCurrent->setFieldSortOrder(stField, iSort);
        // Sort number 1 adds the field with false, 2 with true (descending), 0 adds nothing. Items
        // are collected from top to bottom, so the upper row is the first sort key.
        if (iSort == 1 || iSort == 2)
            lOrder << reportsql::SOrderItem {stField, iSort == 2};
        lSelect << stField;
        lTitles << pName->text();
        SQueryField f;
        f.stFieldName = stField;
        f.iGrouped = pGroup->checkState();
        f.iSortOrder = iSort;
        // Copied before the header is made anew and its editors begin to write their texts to the
        // record.
        f.stFilter = m_pCurrent->fieldFilter(stField);
        lIncluded << f;
    }
    // Done before the return for an empty choice, so the record's positions follow the grid even
    // when nothing is shown.
    renumberVisiblePos();
    m_stCountText.clear();
    m_countBinds.clear();
    if (lSelect.isEmpty())
        return;

    const reportsql::SStatementParts parts =
        reportsql::composeStatement(m_stTableName, m_lSchemaTables, columnsOf(m_stTableName), lSelect, lGroup, lOrder);
    if (!parts.isValid()) {
        showError(parts.stError, QString());
        return;
    }
    // Kept as separate parts because a filter's condition has to go between the select and group
    // parts.
    m_stSelect = parts.stSelect;
    m_stGroup = parts.stGroup;
    m_stOrder = parts.stOrder;
    m_stCountText = parts.statement();
    updateRowCount();
    if (!runIntoModel(m_stCountText, m_countBinds))
        return;
    // The model refuses a title for a column it does not have, so the query must be in the model
    // first.
    for (int i = 0; i < lTitles.size(); ++i)
        m_pModel->setHeaderData(i, Qt::Horizontal, lTitles.at(i));
    // Makes the editors and boxes which the setHeader functions below look up by field name, so it
    // has to come before them.
    m_pHeader->slotGenerateHeaderFilters(lSelect);
    // Empty filters add nothing to what just ran: only the stored texts are
    // written into their editors, each applying all of them again.
    for (const SQueryField &f : qAsConst(lIncluded)) {
        if (!f.stFilter.isEmpty())
            setHeaderFilterText(f.stFieldName, f.stFilter);
    }
    for (const SQueryField &f : qAsConst(lIncluded))
        setHeaderOrderType(f.stFieldName, f.iSortOrder);
    for (const SQueryField &f : qAsConst(lIncluded))
        setHeaderGroupBy(f.stFieldName, f.iGrouped);
}

// Counts only the checked rows, from top to bottom; "All" has no say here. Rows checked,
// unchecked, checked get 0, -1, 1.
void CDlgQueryBuilder::renumberVisiblePos()
{
    int iShown = 0;
    for (int r = 1; r < m_pFields->rowCount(); ++r) {
        const QTableWidgetItem *pName = m_pFields->item(r, 0);
        if (!pName)
            continue;
        const QString stField = pName->data(Qt::UserRole).toString();
        m_pCurrent->setFieldVisiblePos(stField, pName->checkState() == Qt::Checked ? iShown++ : -1);
    }
}

// Works on m_stCountText and m_countBinds, so both must be set before the call.
void CDlgQueryBuilder::updateRowCount()
{
    QSqlQuery query(m_db);
    // The order changes no count, and a sort of the whole result before
    // counting it costs more than the rest.
    QString stCounted = m_stCountText;
    // Both callers put the order part last, so cutting its length from the end leaves the rest
    // whole. The bound values all come from the condition and still match.
    if (!m_stOrder.isEmpty() && stCounted.endsWith(m_stOrder))
        stCounted.chop(m_stOrder.size());
    if (query.prepare(reportsql::countStatement(stCounted))) {
        bindAll(query, m_countBinds);
        if (query.exec() && query.next()) {
            m_pInfo->setText(tr("Total rows: %1").arg(query.value(0).toLongLong()));
            return;
        }
    }
    // Reached when preparing, running or reading fails. No box opens here; both callers go on to
    // runIntoModel(), which shows one if the statement fails there.
    m_pInfo->setText(QStringLiteral(".... error ...."));
}

// On failure the model is not touched: after rebuild() it is empty, while after a filter edit the
// earlier rows stay on view.
bool CDlgQueryBuilder::runIntoModel(const QString &stSql, const QVariantList &binds)
{
    QSqlQuery query(m_db);
    bool bOk = query.prepare(stSql);
    if (bOk) {
        bindAll(query, binds);
        bOk = query.exec();
    }
    if (!bOk) {
        showError(query.lastError().text(), stSql);
        return false;
    }
    // The copy in the model shares this query's result, which therefore stays open after the local
    // object is gone, for as long as the model uses it.
    m_pModel->setQuery(query);
    return true;
}

void CDlgQueryBuilder::showError(const QString &stText, const QString &stStatement)
{
    UserPrompt::instance()->warning(tr("Error"), stText + QStringLiteral("\nSQL:\n") + stStatement);
}

QStringList CDlgQueryBuilder::columnsOf(const QString &stTable)
{
    if (m_columns.contains(stTable))
        return m_columns.value(stTable);
    QStringList lColumns;
    if (reportsql::isKnownName(m_lSchemaTables, stTable)) {
        QSqlQuery info(m_db);
        if (info.exec(QStringLiteral("PRAGMA table_info(") + reportsql::quoteIdentifier(stTable) + ')')) {
            while (info.next())
                lColumns << info.value(QStringLiteral("name")).toString();
        }
    }
    m_columns.insert(stTable, lColumns);
    return lColumns;
}

// Composes the condition from the texts of all editors, not just the changed one, and runs it with
// the parts kept by rebuild().
void CDlgQueryBuilder::slotFilterDataChanged(int iColumn, QString stText)
{
    if (m_stSelect.isEmpty() || !m_pCurrent)
        return;
    const QList<CFilterFieldEdit *> lEdits = m_pHeader->filterEdits();
    // Stores the text even when it is empty. The loop below skips empty editors, so a cleared
    // filter leaves the record only through this line.
    if (iColumn >= 0 && iColumn < lEdits.size())
        m_pCurrent->setFieldFilter(lEdits.at(iColumn)->property("fieldName").toString(), stText);
    QList<reportsql::SColumnFilter> lFilters;
    for (const CFilterFieldEdit *pEdit : lEdits) {
        const QString stTrimmed = pEdit->text().trimmed();
        if (stTrimmed.isEmpty())
            continue;
        const QString stField = pEdit->property("fieldName").toString();
        lFilters << reportsql::SColumnFilter {stField, stTrimmed};
        // Replaces the raw text with the trimmed one: " 59 " is kept as "59".
        m_pCurrent->setFieldFilter(stField, stTrimmed);
    }
    const reportsql::SCondition cond = reportsql::composeCondition(lFilters, columnsOf(m_stTableName));
    if (!cond.isValid()) {
        // The count text and its values are still the old ones here, so the rows and the total on
        // view stay as they were.
        showError(cond.stError, m_stSelect + m_stGroup + m_stOrder);
        return;
    }
    m_stCountText = m_stSelect + cond.stSql + m_stGroup + m_stOrder;
    // Text and values must change together, as updateRowCount() and runIntoModel() bind one to the
    // other.
    m_countBinds = cond.binds;
    updateRowCount();
    runIntoModel(m_stCountText, m_countBinds);
}

void CDlgQueryBuilder::slotFieldItemClicked(const QModelIndex &index)
{
    if (index.column() != 2 || index.row() < 1)
        return;
    QTableWidgetItem *pSort = m_pFields->item(index.row(), 2);
    if (!pSort)
        return;
    {
        // Text and number are two changes. Unblocked, the first would start a rebuild() with the
        // new text but the old sort number.
        const QSignalBlocker blocker(m_pFields);
        const int iType = pSort->data(Qt::UserRole).toInt();
        // Each click goes one step round: 0 to 1, 1 to 2, 2 back to 0.
        const int iNext = iType == 0 ? 1 : iType == 1 ? 2 : 0;
        pSort->setText(sortText(iNext));
        pSort->setData(Qt::UserRole, iNext);
    }
    // The blocker swallowed the change signals, so the rebuild is started by hand, once.
    onFieldItemChanged(pSort);
}

int CDlgQueryBuilder::gridRowOfField(const QString &stField) const
{
    for (int r = 1; r < m_pFields->rowCount(); ++r) {
        const QTableWidgetItem *pName = m_pFields->item(r, 0);
        if (pName && pName->data(Qt::UserRole).toString() == stField)
            return r;
    }
    // Callers test for a row of at least 1, which rules out both this value and the "All" row.
    return -1;
}

// Goes from the column to its editor's field name and on to the grid row, because hidden rows make
// column and row numbers differ. Ending in slotFieldItemClicked() makes a title click act like a
// click on the sort cell.
void CDlgQueryBuilder::slotColumnClicked(int _field)
{
    const QList<CFilterFieldEdit *> lEdits = m_pHeader->filterEdits();
    if (_field < 0 || _field >= lEdits.size())
        return;
    const int iRow = gridRowOfField(lEdits.at(_field)->property("fieldName").toString());
    if (iRow >= 1)
        slotFieldItemClicked(m_pFields->model()->index(iRow, 2));
}

void CDlgQueryBuilder::slotSetGroupBy(int iColumn, Qt::CheckState state)
{
    const QList<CFilterFieldCheckBox *> lBoxes = m_pHeader->groupByBoxes();
    if (iColumn < 0 || iColumn >= lBoxes.size())
        return;
    const int iRow = gridRowOfField(lBoxes.at(iColumn)->property("fieldName").toString());
    // Signals are not blocked here: a new state reaches rebuild() through itemChanged. A state the
    // cell already has changes nothing in the item, so a box that was set from the grid starts no
    // further rebuild.
    if (iRow >= 1 && m_pFields->item(iRow, 1))
        m_pFields->item(iRow, 1)->setCheckState(state);
}

// Both items are taken out before either is put back, since setItem() deletes an item it finds in
// the cell. Column 3 is left out, so the buttons keep their row numbers. The caller blocks the
// grid's signals.
void CDlgQueryBuilder::swapGridRows(int iRowA, int iRowB)
{
    for (int c = 0; c < 3; ++c) {
        QTableWidgetItem *pA = m_pFields->takeItem(iRowA, c);
        QTableWidgetItem *pB = m_pFields->takeItem(iRowB, c);
        m_pFields->setItem(iRowA, c, pB);
        m_pFields->setItem(iRowB, c, pA);
    }
}

void CDlgQueryBuilder::slotMoveRowTo(int _iDirectional, int _iRow)
{
    const int iOther = _iRow + _iDirectional;
    // Row 1 cannot go up into the "All" row 0, nor the last row down past the end.
    if (_iRow < 1 || iOther < 1 || iOther >= m_pFields->rowCount() || _iRow >= m_pFields->rowCount())
        return;
    {
        const QSignalBlocker blocker(m_pFields);
        swapGridRows(_iRow, iOther);
    }
    rebuild();
}

// The view already shows the column in its new place, so the statement is not run again; only the
// grid rows and the stored positions follow.
void CDlgQueryBuilder::slotColumnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    const int nEdits = m_pHeader->filterEdits().size();
    if (!m_pCurrent || logicalIndex >= nEdits || newVisualIndex >= nEdits || oldVisualIndex >= nEdits)
        return;
    // Result column n is the n-th included grid row: with hidden rows between
    // the shown ones, the dragged field travels among the included rows
    // only, and the hidden ones keep their rows.
    const QTableWidgetItem *pAll = m_pFields->rowCount() > 0 ? m_pFields->item(0, 0) : nullptr;
    const bool bAll = pAll && pAll->checkState() == Qt::Checked;
    QList<int> lIncluded;
    for (int r = 1; r < m_pFields->rowCount(); ++r) {
        const QTableWidgetItem *pName = m_pFields->item(r, 0);
        if (pName && (bAll || pName->checkState() == Qt::Checked))
            lIncluded << r;
    }
    if (oldVisualIndex < 0 || newVisualIndex < 0 || oldVisualIndex >= lIncluded.size()
        || newVisualIndex >= lIncluded.size())
        return;
    {
        const QSignalBlocker blocker(m_pFields);
        const int iStep = newVisualIndex > oldVisualIndex ? 1 : -1;
        // Moves by swaps of neighbours, so the fields passed over shift by one place. With A,
        // hidden B, C, D in rows 1 to 4 the included rows are 1, 3, 4; dragging column 0 to 2
        // swaps rows 1 and 3, then 3 and 4, giving C, B, D, A.
        for (int v = oldVisualIndex; v != newVisualIndex; v += iStep)
            swapGridRows(lIncluded.at(v), lIncluded.at(v + iStep));
    }
    renumberVisiblePos();
}

void CDlgQueryBuilder::slotSaveReport()
{
    if (!m_pCurrent)
        return;
    const QString stName =
        UserPrompt::instance()->getText(tr("Report name"), tr("Enter report name:"), m_pCurrent->reportName());
    // An empty name saves nothing.
    if (stName.isEmpty())
        return;
    // Reading the file again brings a new name into the list. The grid goes on with the record it
    // has.
    if (reportfile::save(reportfile::path(), stName, *m_pCurrent))
        loadReports();
}

// A field without an editor in the header is passed over silently.
void CDlgQueryBuilder::setHeaderFilterText(const QString &stField, const QString &stText)
{
    for (CFilterFieldEdit *pEdit : m_pHeader->filterEdits()) {
        if (pEdit->property("fieldName").toString() == stField) {
            pEdit->setFilterText(stText);
            return;
        }
    }
}

void CDlgQueryBuilder::setHeaderOrderType(const QString &stField, int iType)
{
    const QList<CFilterFieldEdit *> lEdits = m_pHeader->filterEdits();
    for (int i = 0; i < lEdits.size(); ++i) {
        if (lEdits.at(i)->property("fieldName").toString() == stField) {
            // The editor's place in the list serves as the column number.
            emit signalSetOrderType(i, iType);
            return;
        }
    }
}

void CDlgQueryBuilder::setHeaderGroupBy(const QString &stField, int iState)
{
    const QList<CFilterFieldCheckBox *> lBoxes = m_pHeader->groupByBoxes();
    for (int i = 0; i < lBoxes.size(); ++i) {
        if (lBoxes.at(i)->property("fieldName").toString() == stField) {
            emit signalSetGroupBy(i, iState);
            return;
        }
    }
}

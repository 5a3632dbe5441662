/*
 * Builds the criteria text of the QSO list and loads the matching records into the table. The
 * filter states become "key=value" items joined by ";"; that one string goes to the log's query
 * and, through splitCriteria(), to the new model as flags. Searching and sorting both end in
 * loadQsoList(), which replaces model, selection model and delegate while the table's signals are
 * blocked. The view state is recorded before the exchange and applied after it. Events are
 * processed during a load, so m_bLoading turns away a second one.
 */
#include "logviews/qsolistloader.h"

#include "app/widgets/progressdlg.h"
#include "logbook/logdb.h"
#include "logviews/freezetablewidget.h"
#include "logviews/searchmodel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QWidget>

namespace qsolist {

namespace {

const char kDateFormat[] = "yyyy-MM-ddThh:mm:ss";

void appendItem(QString &stCriteria, const char *szKey, const QString &stValue)
{
    // The separator goes in front of every item but the first, as in "band=20m;mode=CW".
    if (!stCriteria.isEmpty())
        stCriteria += QLatin1Char(';');
    stCriteria += QLatin1String(szKey) + QLatin1Char('=') + stValue;
}

QString dateText(const QDateTime &dt)
{
    return dt.toString(QLatin1String(kDateFormat));
}

} // namespace

QString buildCriteria(const QsoListFilters &f, const QString &stRecordIds)
{
    // A preset is returned as it is: neither the record ids nor the sort order is added to it.
    if (!f.stPreset.isEmpty())
        return f.stPreset;
    QString st;
    if (f.bContest) {
        // In contest mode the two date boxes are ignored, and without a valid contest index the
        // list has no date limits at all.
        if (!f.lstContests.isEmpty() && f.iContestIndex >= 0 && f.iContestIndex < f.lstContests.size()) {
            appendItem(st, "fromdate", dateText(f.lstContests.at(f.iContestIndex).first));
            appendItem(st, "todate", dateText(f.lstContests.at(f.iContestIndex).second));
        }
    } else {
        if (f.bFromDate)
            appendItem(st, "fromdate", dateText(f.dtFrom));
        if (f.bToDate)
            appendItem(st, "todate", dateText(f.dtTo));
    }
    if (f.bText && !f.stText.isEmpty())
        appendItem(st, "stext", f.stText);
    if (f.bBand && f.iBandIndex >= 0)
        appendItem(st, "band", f.stBand);
    if (f.bMode && f.iModeIndex >= 0)
        appendItem(st, "mode", f.stModeData);
    // Both lists yield an entity code for the same key, so only one may be used, and the prefix
    // goes first. A ticked prefix box without a current item still lets the country through.
    if (f.bPrefix && f.iPrefixIndex >= 0)
        appendItem(st, "iDxcc", f.prefixData.toString());
    else if (f.bCountry && f.iCountryIndex >= 0)
        appendItem(st, "iDxcc", f.countryData.toString());
    if (!stRecordIds.isEmpty())
        appendItem(st, "recid", QStringLiteral("IN (") + stRecordIds + QLatin1Char(')'));
    // An index of -1 leaves the order to the query; otherwise the item reads, for example,
    // "sortBy=Band DESC " with its closing space.
    if (f.iSortColumn >= 0)
        appendItem(st, "sortBy",
                   f.stSortTitle + (f.bSortAscending ? QStringLiteral(" ASC ") : QStringLiteral(" DESC ")));
    return st;
}

int splitCriteria(const QString &stCriteria)
{
    static const struct
    {
        const char *szKey;
        int iFlag;
    } kKeys[] = {{"stcall", FlagCall}, {"stext", FlagText}, {"fromdate", FlagFromDate}, {"todate", FlagToDate},
                 {"mode", FlagMode},   {"band", FlagBand},  {"dxccpfx", FlagEntity},    {"iDxcc", FlagEntity}};
    int iFlags = 0;
    for (const QString &stItem : stCriteria.split(QLatin1Char(';'))) {
        // An item counts only with exactly one "=" in it; the empty item of an empty string is
        // skipped here too.
        const QStringList lstParts = stItem.split(QLatin1Char('='));
        if (lstParts.size() != 2)
            continue;
        // Keys compare without regard to case, and the flags add up: "band=20m;mode=CW" gives
        // FlagBand and FlagMode. Keys outside the table, such as sortBy and recid, set no flag.
        for (const auto &key : kKeys)
            if (lstParts.at(0).compare(QLatin1String(key.szKey), Qt::CaseInsensitive) == 0)
                iFlags |= key.iFlag;
    }
    return iFlags;
}

} // namespace qsolist

using namespace qsolist;

QsoListLoader::QsoListLoader(FreezeTableWidget *pTable, QWidget *pHost, QObject *parent)
    : QObject(parent), m_pTable(pTable), m_pHost(pHost), m_pProgress(new CProgressDlg(pHost))
{
}

QsoListLoader::~QsoListLoader() = default;

QString QsoListLoader::buildCriteria(const QString &stRecordIds) const
{
    // Without a source the default filters are used. The preset and the sort belong to the loader,
    // so its values replace whatever the source filled in.
    QsoListFilters filters = m_fnFilters ? m_fnFilters() : QsoListFilters();
    filters.stPreset = m_stPreset;
    filters.iSortColumn = m_iSortColumn;
    filters.bSortAscending = m_bSortAscending;
    filters.stSortTitle = m_stSortTitle;
    return qsolist::buildCriteria(filters, stRecordIds);
}

void QsoListLoader::slotSearch()
{
    // The preset has to go first, since buildCriteria() would otherwise return it instead of the
    // widgets' criteria.
    m_stPreset.clear();
    loadQsoList(buildCriteria());
}

void QsoListLoader::slotSortLogView(int column)
{
    QString stTitle = m_pModel ? m_pModel->headerData(column, Qt::Horizontal).toString() : QString();
    // The criteria mark is no part of the title.
    if (stTitle.endsWith(QLatin1String(" * ")))
        stTitle.chop(3);
    // A first click on column 3 sorts upwards, a second one downwards, and a click on column 4
    // starts upwards again. The stored title stays valid for a repeated click.
    if (column == m_iSortColumn) {
        m_bSortAscending = !m_bSortAscending;
    } else {
        // The log orders by the stored mode, and by the transmit frequency
        // under the title "Band".
        if (stTitle == QLatin1String("Submode"))
            stTitle = QStringLiteral("Mode");
        else if (stTitle == QLatin1String("Freq (Band)"))
            stTitle = QStringLiteral("Band");
        m_stSortTitle = stTitle;
        m_bSortAscending = true;
        m_iSortColumn = column;
    }
    loadQsoList(buildCriteria());
}

void QsoListLoader::loadQsoList(const QString &stCriteria)
{
    if (m_bLoading)
        return;
    emit loadStarted();
    m_bLoading = true;

    m_pProgress->setProgressData(0, 0, 1);
    m_pProgress->updateActionInfo(tr("Loading QSO data ...."));
    m_pProgress->setWindowModality(Qt::WindowModal);
    m_pProgress->show();
    // This lets the progress window appear before the query blocks the thread. Whatever runs here
    // may ask for another load, so the flag is already set.
    QCoreApplication::processEvents();

    m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only signals sent by the table itself are held back; its header and selection model are
    // objects of their own. The former state is put back at the end, in case the caller had
    // blocked them already.
    const bool bBlocked = m_pTable->blockSignals(true);
    // The layout has to be read while the old model is still in the table.
    keepViewState(true);

    auto *pModel =
        new CSearchModelDelegate(qsolist::splitCriteria(stCriteria), m_pHost ? static_cast<QObject *>(m_pHost) : this);
    pModel->loadColumnOrder();
    int iCount = 0;
    {
        CLogDb log(m_pHost);
        pModel->setQuery(log.queryQsos(stCriteria, iCount, CLogDb::CriteriaSource::Filter));
    }
    m_iCount = iCount;

    // Qt does not delete the old selection model or delegate when new ones are set, so both
    // pointers are kept for deletion further down.
    QItemSelectionModel *pOldSelection = m_pTable->selectionModel();
    QAbstractItemDelegate *pOldDelegate = m_pTable->itemDelegate();
    m_pTable->setModel(pModel);
    // setModel() creates a new selection model, so this connection has to be made again for every
    // load.
    connect(m_pTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, &QsoListLoader::selectionChanged);
    CSearchModelDelegate *pOldModel = m_pModel;
    m_pModel = pModel;

    if (m_pHost) {
        QString stTitle = m_pHost->windowTitle();
        // The old count is cut off before the new one is added: "Log: 120 QSO(s)" becomes "Log"
        // and then "Log: 35 QSO(s)". A title that begins with a colon is kept whole.
        const int iColon = stTitle.indexOf(QLatin1Char(':'));
        if (iColon > 0)
            stTitle.truncate(iColon);
        m_pHost->setWindowTitle(stTitle + tr(": %1 QSO(s)").arg(iCount));
    }
    m_pTable->setItemDelegate(new CSearchItemDelegate(m_pTable));
    // The start time at 130 pixels at least, and as wide as its text in
    // the table's font; the frequency with its band as its texts need.
    // Stored widths, applied below, replace both.
    const QFontMetrics metrics(m_pTable->font());
    m_pTable->setColumnWidth(ColUtc, qMax(130, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12));
    m_pTable->resizeColumnToContents(ColFreqBand);
    m_pTable->setColumnHidden(ColRecId, true);
    m_pTable->initFrozenView();
    // The overlay has left the old objects too.
    delete pOldSelection;
    delete pOldModel;
    // A delegate with another parent is left to its owner.
    if (pOldDelegate && pOldDelegate->parent() == m_pTable)
        delete pOldDelegate;
    keepViewState(false);

    m_pTable->blockSignals(bBlocked);
    m_bLoading = false;
    m_pProgress->close();
}

void QsoListLoader::keepViewState(bool bCapture)
{
    SQsoListViewState &state = m_viewState;
    QAbstractItemModel *pModel = m_pTable->model();
    const int nColumns = pModel ? pModel->columnCount() : 0;
    QHeaderView *pHeader = m_pTable->horizontalHeader();
    if (bCapture) {
        state = SQsoListViewState();
        state.iFrozenColumns = m_pTable->frozenColumnCount();
        for (int c = 0; c < nColumns; ++c) {
            if (pHeader->isSectionHidden(c))
                state.vecHiddenColumns.append(c);
            state.mapColumnWidths.insert(c, pHeader->sectionSize(c));
        }
        // An empty table gives row -1 here. That and row 0 leave the top row at 0, which means no
        // scrolling later.
        const int iTop = m_pTable->indexAt(QPoint(0, 0)).row();
        if (iTop > 0)
            state.iTopRow = iTop;
        const QModelIndex current = m_pTable->currentIndex();
        state.iCurrentRow = current.isValid() ? current.row() : -1;
        return;
    }

    // Values out of range (from an edited settings file) take the defaults.
    const int iFrozen = state.iFrozenColumns;
    m_pTable->setFrozenColumnCount(iFrozen >= 0 && iFrozen <= nColumns ? iFrozen : SQsoListViewState().iFrozenColumns);
    for (int c = 0; c < nColumns; ++c) {
        // The record-id column is never shown.
        m_pTable->setColumnHiddenSynced(c, c == ColRecId || state.vecHiddenColumns.contains(c));
        // Qt reports a size of 0 for a hidden section, so 0 counts as no stored width and the
        // column keeps the one it has.
        const int iWidth = state.mapColumnWidths.value(c, 0);
        if (iWidth > 0)
            pHeader->resizeSection(c, iWidth);
    }
    // The current row first: selecting it scrolls to it, and the top row
    // below is what the operator looked at.
    if (state.iCurrentRow >= 0 && pModel && state.iCurrentRow < pModel->rowCount())
        m_pTable->selectRow(state.iCurrentRow);
    if (state.iTopRow > 0 && pModel) {
        int nRows = pModel->rowCount();
        // The model may hold only the first part of the result: a top row of 600 needs 601 rows,
        // so more are fetched until they are there or the result ends.
        while (state.iTopRow >= nRows && pModel->canFetchMore(QModelIndex())) {
            pModel->fetchMore(QModelIndex());
            nRows = pModel->rowCount();
        }
        QCoreApplication::processEvents();
        // A new list can be shorter than the old one; its end is then shown.
        if (state.iTopRow < nRows)
            m_pTable->scrollTo(pModel->index(state.iTopRow, 0), QAbstractItemView::PositionAtTop);
        else
            m_pTable->scrollToBottom();
    }
}

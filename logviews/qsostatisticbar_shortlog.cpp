// The short log of the statistic widget: reloads, paging, clicks, the
// context menu, the in-place edit, the call filter and the hub's news; and
// the bar around the widget.
#include "app/hub/mainservices.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "logbook/logdb.h"
#include "logviews/dlgqsostatisticconfig.h"
#include "logviews/logtabledelegate.h"
#include "logviews/qsostatisticbar.h"
#include "platform/userprompt.h"
#include "qsoedit/manualqsodlg.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcShortLog)

namespace {

void handFocusToLogBar()
{
    if (CMainServices *pServices = CMainServices::instance())
        pServices->focusLogBar();
}

const char kDeleteTitle[] = QT_TRANSLATE_NOOP("CQsoStatisticBarWdiget", "Delete");
const char kDeleteText[] = QT_TRANSLATE_NOOP("CQsoStatisticBarWdiget", "Do you want to delete this QSO?");

} // namespace

void CQsoStatisticBarWdiget::initLogDataTable()
{
    if (!m_pModel)
        return;
    // In contest mode even an empty log gives the model its columns.
    const bool bContest = m_bContestMode;
    m_bContestMode = true;
    OnNewQSO();
    m_bContestMode = bContest;
    QStringList lTitles;
    for (const QString &stTitle : shortLogTitles())
        lTitles << tr(qPrintable(stTitle));
    m_pModel->setColumnTitles(lTitles);
    logDataTable->setItemDelegate(new CLogTableDelegate(logDataTable, QSize(200, 60)));
    logDataTable->setModel(m_pModel);
    logDataTable->setSelectionMode(QAbstractItemView::SingleSelection);
    logDataTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    logDataTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    logDataTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    logDataTable->setAlternatingRowColors(true);
}

void CQsoStatisticBarWdiget::OnNewQSO()
{
    SShortLogFilter filter;
    filter.stCall = m_stCall;
    filter.bCallFilter = m_bCallFilter;
    filter.bContestMode = m_bContestMode;
    CMainServices *pServices = CMainServices::instance();
    if (CContestMode *pContest = m_bContestMode && pServices ? pServices->contestMode() : nullptr) {
        filter.dtContestStart = pContest->definition().startDate();
        filter.dtContestEnd = pContest->endDate();
    }
    const CShortLogPager::Reload result = m_pager.reload(*m_pModel, filter);
    if (result == CShortLogPager::Reload::Failed) {
        showDatabaseError(m_pager.lastError());
        return;
    }
    if (result == CShortLogPager::Reload::Kept)
        return;
    logDataTable->reset();
    applyDisplaySettings();
    logDataTable->scrollToBottom();
    // Once more when the view has its rows laid out (the first load runs
    // before the widget is shown).
    QTimer::singleShot(0, logDataTable, &QTableView::scrollToBottom);
}

void CQsoStatisticBarWdiget::onIncrementRows()
{
    if (m_pager.increment())
        OnNewQSO();
}

void CQsoStatisticBarWdiget::onDecrementRows()
{
    if (m_pager.decrement())
        OnNewQSO();
}

void CQsoStatisticBarWdiget::deleteRow(int iRow, bool bAnnounce)
{
    if (!UserPrompt::instance()->question(tr(kDeleteTitle), tr(kDeleteText)))
        return;
    const quint32 uiRecId = m_pModel->recIdAt(iRow);
    if (uiRecId == 0)
        return;
    CLogDb log(this);
    const QsoData qso = log.selectQsoByRecId(uiRecId);
    if (bAnnounce)
        emit signalQsoStatisticDeleteQSO(this, qso, int(uiRecId));
    log.deleteQso(uiRecId);
    resetStatistics();
    m_pager.setForceReload(true);
    OnNewQSO();
}

void CQsoStatisticBarWdiget::editRow(int iRow)
{
    const quint32 uiRecId = m_pModel->recIdAt(iRow);
    if (uiRecId == 0)
        return;
    CLogDb log(this);
    const QsoData qso = log.selectQsoByRecId(uiRecId);
    CManualQSODlg dlg(false, qso, this);
    // The dialog writes the row itself and is accepted only when that
    // write succeeded; then the others learn of the change.
    if (!UserPrompt::instance()->runDialog(&dlg) || dlg.result() != QDialog::Accepted)
        return;
    emit signalQsoStatisticDeleteQSO(this, qso, int(uiRecId));
    emit signalQsoStatisticSaveQSO(this, QList<QsoData> {log.selectQsoByRecId(uiRecId)});
    m_pager.setForceReload(true);
    OnNewQSO();
}

QModelIndex CQsoStatisticBarWdiget::indexOfRecId(quint32 uiRecId) const
{
    const int iRow = m_pModel->rowOfRecId(uiRecId);
    if (iRow < 0)
        return m_selectedIndex;
    return m_pModel->index(iRow, m_selectedIndex.isValid() ? m_selectedIndex.column() : 0);
}

void CQsoStatisticBarWdiget::OnSelectChanged(QModelIndex index)
{
    m_selectedIndex = index;
    if (index.column() == kShortLogDel) {
        deleteRow(index.row(), true);
    } else if (index.column() == kShortLogEdt) {
        editRow(index.row());
    } else {
        const QString stCall = m_pModel->index(index.row(), kShortLogCall).data().toString();
        const quint32 uiRecId = m_pModel->recIdAt(index.row());
        OnCallChanged(stCall);
        const QModelIndex current = indexOfRecId(uiRecId);
        logDataTable->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect
                                                                     | QItemSelectionModel::Rows);
    }
    handFocusToLogBar();
}

void CQsoStatisticBarWdiget::OnDoubleClicked(QModelIndex) {}

void CQsoStatisticBarWdiget::slotDataTableMenuRequested(QPoint _point)
{
    if (!logDataTable->indexAt(_point).isValid())
        return;
    UserPrompt::instance()->execMenu(m_pLogMenu, logDataTable->viewport()->mapToGlobal(_point));
}

void CQsoStatisticBarWdiget::slotDataTableDeleteAction()
{
    // Announced in every mode, as the Del. icon's deletion is: the contest
    // state and the other views follow the log either way.
    deleteRow(logDataTable->currentIndex().row(), true);
}

void CQsoStatisticBarWdiget::slotDataTableEditAction()
{
    editRow(logDataTable->currentIndex().row());
}

void CQsoStatisticBarWdiget::slotOnDataChanged(QModelIndex index, QModelIndex, QVector<int>)
{
    const quint32 uiRecId = m_pModel->recIdAt(index.row());
    QsoData old, changed;
    QString stError;
    // Written over the same record; the hub's store then finds the row and
    // adds nothing.
    if (!writeShortLogEdit(uiRecId, index.column(), m_pModel->editedValue, &old, &changed, &stError)) {
        qCInfo(lcShortLog) << "edit not written:" << stError;
        return;
    }
    emit signalQsoStatisticDeleteQSO(this, old, int(uiRecId));
    emit signalQsoStatisticSaveQSO(this, QList<QsoData> {changed});
    qCInfo(lcShortLog) << "CQsoStatisticBarWdiget::slotOnDataChanged" << index.data().toString()
                       << m_pModel->editedValue.toString();
}

void CQsoStatisticBarWdiget::setFilterCall(const QString &stCall)
{
    m_stFilterCall = stCall;
    if (stCall.isEmpty() || m_bUseCallFilter) {
        btnApplyFilter->hide();
        return;
    }
    btnApplyFilter->setToolTip(tr("Apply filter by Call: '%1'").arg(stCall));
    btnApplyFilter->show();
}

void CQsoStatisticBarWdiget::slotApplyFilter()
{
    if (m_bCallFilter)
        return;
    m_bCallFilter = true;
    m_stCall.clear();
    OnCallChanged(m_stFilterCall);
    m_bCallFilter = false;
}

void CQsoStatisticBarWdiget::slotResetFilter()
{
    const quint32 uiRecId = m_pModel->recIdAt(m_selectedIndex.row());
    m_stCall.clear();
    setFilterCall(QString());
    resetStatistics();
    OnNewQSO();
    applyDisplaySettings();
    m_selectedIndex = indexOfRecId(uiRecId);
    logDataTable->setCurrentIndex(m_selectedIndex);
}

void CQsoStatisticBarWdiget::slotSaveQSOQsoStat(QObject *, QsoData &)
{
    m_stCall.clear();
}

void CQsoStatisticBarWdiget::slotDeleteQSOStat(QObject *, QsoData, int)
{
    m_stCall.clear();
    m_pager.setForceReload(true);
    OnNewQSO();
}

void CQsoStatisticBarWdiget::slotBtnSettings()
{
    if (!m_pSettingsDlg)
        return;
    m_pSettingsDlg->reloadLists();
    if (!UserPrompt::instance()->runDialog(m_pSettingsDlg))
        return;
    const QByteArray state = logDataTable->horizontalHeader()->saveState();
    logDataTable->setStyleSheet(m_pSettingsDlg->tableStyleSheet());
    logDataTable->horizontalHeader()->restoreState(state);
    resetStatistics();
    OnNewQSO();
    applyDisplaySettings();
    logDataTable->setCurrentIndex(m_selectedIndex);
}

// --- the bar ---

CQsoStatisticBar::CQsoStatisticBar(QWidget *parent) : QMainWindow(parent)
{
    // Made inside the panel that shows it, it is a child widget from the
    // start: turned into one there later, all of it was polished again.
    if (parent)
        setWindowFlags(Qt::Widget);
    m_pWidget = new CQsoStatisticBarWdiget(this);
    setCentralWidget(m_pWidget);
    // The statistic's place beside the log as the operator left it; at a
    // first start the log takes two thirds of the height, so that its
    // rows show in a small dock.
    Settings settings;
    const QByteArray state = settings.value(QStringLiteral("Panels/QsoStatisticBar/state")).toByteArray();
    m_bSplitPending = state.isEmpty() || !restoreState(state, 0);
}

void CQsoStatisticBar::splitForTheLog()
{
    QDockWidget *pDock = findChild<QDockWidget *>(QStringLiteral("QSO_SHORT_LOG"));
    if (pDock && !pDock->isFloating() && dockWidgetArea(pDock) == Qt::TopDockWidgetArea && height() > 0)
        resizeDocks({pDock}, {height() / 3}, Qt::Vertical);
}

CQsoStatisticBar::~CQsoStatisticBar()
{
    if (!Settings::isSavingDisabled()) {
        Settings settings;
        settings.beginGroup(QStringLiteral("Panels/QsoStatisticBar"));
        settings.setValue(QStringLiteral("geometry"), saveGeometry());
        settings.setValue(QStringLiteral("state"), saveState(0));
        settings.endGroup();
    }
    delete m_pWidget;
}

QString CQsoStatisticBar::currentCall() const
{
    return m_pWidget->currentCall();
}

bool CQsoStatisticBar::event(QEvent *pEvent)
{
    // Once laid out at its first show.
    if (pEvent->type() == QEvent::Show && std::exchange(m_bSplitPending, false))
        QTimer::singleShot(0, this, &CQsoStatisticBar::splitForTheLog);
    if (pEvent->type() == QEvent::MouseButtonRelease || pEvent->type() == QEvent::MouseButtonDblClick)
        handFocusToLogBar();
    return QMainWindow::event(pEvent);
}

void CQsoStatisticBar::OnNewQSO(QObject *, QsoData)
{
    // A QSO the logbook refused (a locked or failing file) changes nothing
    // here, and the operator has been told already.
    if (CMainServices *pServices = CMainServices::instance(); pServices && pServices->logBarSaveFailed())
        return;
    // Once for all the QSOs saved in one go (a batch of the logbook), and at
    // most every kReloadSpacingMs while they keep coming (a stream from
    // another program): each reload lays out every cell of the page anew,
    // some 10 to 20 ms of the GUI thread.
    if (m_bReloadPending)
        return;
    m_bReloadPending = true;
    const qint64 iSince = m_lastReload.isValid() ? m_lastReload.elapsed() : kReloadSpacingMs;
    QTimer::singleShot(int(qMax<qint64>(0, kReloadSpacingMs - iSince)), this, [this] {
        m_bReloadPending = false;
        m_lastReload.start();
        m_pWidget->OnNewQSO();
    });
}

void CQsoStatisticBar::OnNewQSO(QObject *)
{
    m_pWidget->OnNewQSO();
}

void CQsoStatisticBar::OnNewQSO()
{
    m_pWidget->OnNewQSO();
}

void CQsoStatisticBar::resetStatistics()
{
    m_pWidget->resetStatistics();
}

void CQsoStatisticBar::OnCallChanged(QObject *, QString stCall)
{
    m_pWidget->OnCallChanged(stCall);
}

void CQsoStatisticBar::OnContestCallChanged(QObject *, QList<QsoData> list)
{
    m_pWidget->OnContestCallChanged(list);
}

void CQsoStatisticBar::OnLocatorChanged(QObject *, QString stCall, QString stLocator)
{
    m_pWidget->OnLocatorChanged(stCall, stLocator);
}

void CQsoStatisticBar::slotSetContestMode(bool) {}

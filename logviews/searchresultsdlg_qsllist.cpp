// The QSO list window's panel of downloaded confirmations: parsing on a
// pool thread, matching against the log, the table, and adding to the log.
#include "app/hub/mainservices.h"
#include "app/widgets/countryflags.h"
#include "app/widgets/progressdlg.h"
#include "config/generalsettings.h"
#include "logbook/logdb.h"
#include "logviews/qslconfirmations.h"
#include "logviews/searchresultsdlg.h"
#include "logviews/searchresultsform.h"
#include "platform/progresscontract.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Minutes within which a confirmation matches a logged QSO.
int matchWindowMinutes()
{
    // Without the main services object a window of 10 minutes is used.
    const CMainServices *pMain = CMainServices::instance();
    return pMain ? int(pMain->generalSettings().m_iQsoDeltaTime) : 10;
}

qslconfirm::SParseResult parseQslAdifTask(CLogScanReporter *pReporter, const QString &stText)
{
    return qslconfirm::parseQslAdif(stText, pReporter);
}

} // namespace

// Stores the service first, because the one-argument overload and verifyQsls both read it back
// from m_iQslRequest.
void SearchResultsDlg::processQslAdif(const QString &stAdif, int iService)
{
    m_iQslRequest = iService;
    processQslAdif(stAdif);
}

// Runs parse, match, fill and show in that order; m_iQslRequest must already name the service.
// Text that fails the ADIF check returns early and leaves the former list and table untouched.
void SearchResultsDlg::processQslAdif(const QString &stAdif)
{
    const int iService = m_iQslRequest;
    const QString stService = qslconfirm::serviceName(iService);
    if (!qslconfirm::looksLikeAdif(stAdif)) {
        UserPrompt::instance()->warning(
            tr("Download QSL"), tr("%1: the downloaded file holds no ADIF records; nothing was taken.").arg(stService));
        return;
    }
    CProgressDlg progress(this);
    progress.setProgressData(0, stAdif.size(), 1);
    // The task works through a bare pointer to the reporter on this stack frame, so the function
    // must not return before the task has ended.
    QFutureWatcher<qslconfirm::SParseResult> watcher;
    CLogScanReporter reporter;
    // The connections are made before setFuture, or a short parse could finish before the dialog
    // is listening and exec would miss its end.
    progressConnect(kProgressFinishedConnection, &watcher, &progress);
    for (const SProgressConnection &row : kProgressReportConnections)
        progressConnect(row, &reporter, &progress);
    CLogScanReporter *pReporter = &reporter;
    const QFuture<qslconfirm::SParseResult> future = QtConcurrent::run(
        QThreadPool::globalInstance(), [pReporter, stAdif] { return parseQslAdifTask(pReporter, stAdif); });
    watcher.setFuture(future);
    progress.exec();
    // exec may return while the parse still runs, for instance when the dialog is closed early.
    // Waiting here keeps the reporter alive long enough and makes the result complete.
    watcher.waitForFinished();
    // The reports still queued for the dialog go with it.
    QCoreApplication::removePostedEvents(&progress);
    const qslconfirm::SParseResult result = future.result();
    // Refused records cause a warning but do not stop the run; the accepted ones go on to
    // matching.
    if (result.nRejected > 0)
        UserPrompt::instance()->warning(
            tr("Download QSL"),
            tr("%1: %2 record(s) without CALL or QSO_DATE were refused.").arg(stService).arg(result.nRejected));
    m_lstQslData = result.lstQsos;
    verifyQsls(m_lstQslData);
    fillQslList();
    showQslPanel(true);
}

// Replaces the list with its matched version. onAddToLog later relies on uiRecId in these records:
// 0 means no logged QSO, another value names the row to update.
void SearchResultsDlg::verifyQsls(QList<QsoData> &lstQsos)
{
    // The extra step is the one taken before matching begins, so 3 records give a range of 0 to 4.
    const int n = lstQsos.size();
    showProgress(m_pProgress, n + 1, 1, tr("Reading log..."));
    m_pProgress->setProgressData(0, n + 1, 1);
    m_pProgress->updateActionInfo(tr("Verifying QSLs ..."));
    m_pProgress->updateStatusInfo(QString());
    m_pProgress->stepIt();
    QCoreApplication::processEvents();
    lstQsos = qslconfirm::verifyQsls(lstQsos, m_iQslRequest, matchWindowMinutes(), [this](int k, int nAll) {
        m_pProgress->updateStatusInfo(tr("%1 from %2").arg(k).arg(nAll));
        m_pProgress->stepIt();
        // Matching runs on the GUI thread, so events are pumped here to let the progress window
        // repaint.
        QCoreApplication::processEvents();
    });
    m_pProgress->close();
}

// Rebuilds the table from m_lstQslData and drops the previous selection. It has to run after each
// change of that list, because the rows carry indexes into it.
void SearchResultsDlg::fillQslList()
{
    QTableWidget *pTable = m_pUi->allQslTableWidget;
    m_currentRecord.clear();
    // Keeps the table's own signals quiet until the function returns, so that slots do not react
    // to half-filled rows.
    const QSignalBlocker block(pTable);
    pTable->setColumnCount(6);
    pTable->setRowCount(0);
    pTable->setHorizontalHeaderLabels({tr("UTC"), tr("kHz"), tr("Mode"), tr("Call"), tr("Country"), tr("QSL")});
    m_lstQslShown.clear();
    if (m_iQslShowFlags & 0x2) {
        pTable->setRowCount(m_lstQslData.size());
        for (int i = 0; i < m_lstQslData.size(); ++i) {
            const QsoData &qso = m_lstQslData.at(i);
            m_lstQslShown.append(qso);
            pTable->setItem(i, 0,
                            new QTableWidgetItem(qso.startTime().toUTC().toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
            // The frequency is held in Hz and shown in kHz with three decimals: 14074000 becomes
            // 14074.000.
            auto *pFq = new QTableWidgetItem(QString::number(double(qso.uiFqTx) / 1000.0, 'f', 3));
            // The list index rides on the kHz cell alone; onAddToLog reads it back from column 1,
            // so the two must move together.
            pFq->setData(Qt::UserRole, i);
            pTable->setItem(i, 1, pFq);
            pTable->setItem(i, 2, new QTableWidgetItem(qso.stMode));
            pTable->setItem(i, 3, new QTableWidgetItem(qso.stCall));
            auto *pFlag = new QTableWidgetItem;
            pFlag->setIcon(QIcon(
                QStringLiteral(":/res/flags/24x24/flag_%1.png").arg(countryFlagNameForCall(qso.stCall).toLower())));
            pTable->setItem(i, 4, pFlag);
            auto *pCard = new QTableWidgetItem;
            // The card icon depends on the low 16 bits; flags set above them do not bring it up.
            if (qso.qslFlags & 0xFFFF)
                pCard->setIcon(QIcon(QStringLiteral(":/res/id_card24x24.png")));
            pTable->setItem(i, 5, pCard);
        }
    }
    pTable->resizeColumnsToContents();
    m_pUi->lblCaptionQsl->setText(tr("%1 QSOs in list from %2").arg(pTable->rowCount()).arg(m_lstQslData.size()));
    // Refilling lost the selection, so a ticked box has to select the new rows again.
    if (m_pUi->checkBoxSelectAllQsl->isChecked())
        pTable->selectAll();
}

void SearchResultsDlg::showQslPanel(bool bShow)
{
    SSearchResultForm &ui = *m_pUi;
    // The casts give the braced list one element type; without them the mixed widget pointers
    // would not compile in this loop.
    for (QWidget *p : {static_cast<QWidget *>(ui.lblCaptionQsl), static_cast<QWidget *>(ui.allQslTableWidget),
                       static_cast<QWidget *>(ui.checkBoxShowNew), static_cast<QWidget *>(ui.checkBoxShowUnknown),
                       static_cast<QWidget *>(ui.checkBoxSelectAllQsl), static_cast<QWidget *>(ui.pushButtonAddToLog),
                       static_cast<QWidget *>(ui.pushButtonCloseQsl)})
        p->setVisible(bShow);
    // The log table's own select-all box gives way while the panel, which has a separate one, is
    // open.
    ui.checkBoxSelectAll->setVisible(!bShow);
}

void SearchResultsDlg::onCloseQSLData()
{
    // The records stay in m_lstQslData; closing merely hides the widgets.
    showQslPanel(false);
}

// A partially checked state counts as off. Clearing 0x2 from 0x3 masks with 0xFFFD and leaves 0x1;
// the cast is needed because ~ works on a promoted int.
void SearchResultsDlg::setQslShowFlag(quint16 uFlag, int iState)
{
    if (iState == Qt::Checked)
        m_iQslShowFlags |= uFlag;
    else
        m_iQslShowFlags &= quint16(~uFlag);
    fillQslList();
}

void SearchResultsDlg::onChangedQSO(int state)
{
    setQslShowFlag(0x1, state);
}

void SearchResultsDlg::onUnknownQSO(int state)
{
    setQslShowFlag(0x2, state);
}

void SearchResultsDlg::onSelectAllQSL(int state)
{
    if (state == Qt::Checked)
        m_pUi->allQslTableWidget->selectAll();
    else
        m_pUi->allQslTableWidget->clearSelection();
}

// Collects indexes, updates matched records one by one, inserts the others as a batch, then drops
// what succeeded from the list. Records that failed stay in the panel and can be tried again.
void SearchResultsDlg::onAddToLog()
{
    SSearchResultForm &ui = *m_pUi;
    showProgress(m_pProgress, 0, 1, tr("Adding QSO data ...."));

    // The chosen records, by their index in the downloaded list.
    QList<int> lstChosen;
    if (ui.checkBoxSelectAllQsl->isChecked()) {
        // Same flag test as in fillQslList, so a ticked box covers just the rows that the table
        // shows.
        if (m_iQslShowFlags & 0x2)
            for (int i = 0; i < m_lstQslData.size(); ++i)
                lstChosen.append(i);
    } else {
        // selectedItems returns single cells, so a selected row appears once per column. Taking
        // column 1 gives one index for it, and sorting restores list order.
        for (const QTableWidgetItem *pItem : ui.allQslTableWidget->selectedItems())
            if (pItem->column() == 1)
                lstChosen.append(pItem->data(Qt::UserRole).toInt());
        std::sort(lstChosen.begin(), lstChosen.end());
        lstChosen.erase(std::unique(lstChosen.begin(), lstChosen.end()), lstChosen.end());
    }
    m_pUi->allQslTableWidget->clearSelection();
    m_pProgress->updateStatusInfo(tr("Do update %1 QSOs").arg(lstChosen.size()));
    m_pProgress->setProgressData(0, lstChosen.size() + 2, 1);
    QCoreApplication::processEvents();

    // Confirmations of logged QSOs are written over their rows; unknown ones
    // are inserted (the insert skips a QSO the log has at the same second).
    QList<QsoData> lstInsert;
    // Runs parallel to lstInsert and maps its positions back to the downloaded list. If records 2
    // and 5 are to be inserted, a reported position 1 marks record 5 as done.
    QList<int> lstInsertFrom;
    QSet<int> setDone;
    CLogDb log;
    for (int i : qAsConst(lstChosen)) {
        if (i < 0 || i >= m_lstQslData.size())
            continue;
        const QsoData &qso = m_lstQslData.at(i);
        if (qso.uiRecId == 0) {
            lstInsert.append(qso);
            lstInsertFrom.append(i);
            continue;
        }
        // The row is read again because it may have gone since matching; the update also needs the
        // old record beside the new one.
        const QsoData logged = log.selectQsoByRecId(qso.uiRecId);
        if (logged.uiRecId != 0 && log.updateQso(qso, logged))
            setDone.insert(i);
    }
    QList<int> lstInserted;
    if (!lstInsert.isEmpty())
        log.insertQsoList(lstInsert, lstInserted, nullptr);
    for (int iPos : qAsConst(lstInserted))
        if (iPos >= 0 && iPos < lstInsertFrom.size())
            setDone.insert(lstInsertFrom.at(iPos));
    QList<QsoData> lstLeft;
    for (int i = 0; i < m_lstQslData.size(); ++i)
        if (!setDone.contains(i))
            lstLeft.append(m_lstQslData.at(i));
    // Removing records shifts the indexes, so the refill below must follow before the cells'
    // stored indexes are used again.
    m_lstQslData = lstLeft;

    fillQslList();
    m_pProgress->stepIt();
    QCoreApplication::processEvents();
    m_pProgress->close();
    ui.checkBoxSelectAllQsl->setChecked(false);
    refreshFilterLists();
    slotSearch();
}

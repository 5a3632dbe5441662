// The main window's log dock: the stacked log bar, its wiring to the
// callbook client, the hub and the receive windows, and the store of the
// QSOs it saves.

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "cluster/workedindex.h"
#include "contest/qmlsqlquery.h"
#include "logbar/logbar.h"
#include "logbar/logbarcontest.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/qsostatisticbar.h"
#include "platform/userprompt.h"
#include "qsoedit/manualqsodlg.h"
#include "services/searchcallbookdata.h"
#include "services/udpservice.h"
#include "textviews/rxview.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindowQso)

// What the log dock's builder (mainwindow_docks.cpp) adds for the log bar:
// the stored save, the callbook's look-ups, the search-and-pounce state and
// the general settings.
void MainWindow::wireLogBar()
{
    if (pCallBookData)
        connect(m_pManagerSS, &CManagerSlotSignal::signalLogBarCallChanged, pCallBookData,
                &CSearchCallBookData::OnCallChanged);
    connect(m_pManagerSS, &CManagerSlotSignal::signalSaveQSO, this, &MainWindow::slotLogBarSaveQSO,
            Qt::DirectConnection);
    connect(this, &MainWindow::signalSetSP, m_pLogBar, &LogBar::slotSetSP);
    // Saves that wait for the log's lock: the operator sees how many, and
    // each one stored joins the worked-before index as a direct save does.
    CDBQuorvel *pDb = CDBQuorvel::instance();
    connect(pDb, &CDBQuorvel::signalWaitingQsoStored, this,
            [](const QsoData &qso) { CWorkedIndex::instance().addQso(qso); });
    connect(pDb, &CDBQuorvel::signalSavesWaiting, this, [this](int nWaiting, const QString &stReason) {
        if (nWaiting > 0)
            lastingStatusMessage(tr("%1 QSO(s) wait to be stored: the log is locked by another program (%2)")
                                     .arg(nWaiting)
                                     .arg(stReason));
        else
            statusMessage(tr("The waiting QSOs are stored in the log."));
        // The short log could not read the log meanwhile.
        if (nWaiting == 0 && m_pQsoStatisticBar && m_pQsoStatisticBar->widget())
            m_pQsoStatisticBar->widget()->OnNewQSO();
    });
    // The dock decides whether the bar shows.
    m_pLogBar->show();
    if (pCallBookData)
        pCallBookData->reLoadSettings();
    m_pLogBar->setGeneralSettings(&m_generalSettings);
    emit signalSetSP(this, m_bSP);
}

void MainWindow::setSearchAndPounce(bool bOn)
{
    m_bSP = bOn;
    emit signalSetSP(this, bOn);
}

void MainWindow::showContestCallQsos(QObject *pSender, const QList<QsoData> &qsos)
{
    if (m_pQsoStatisticBar)
        m_pQsoStatisticBar->OnContestCallChanged(pSender, qsos);
}

QObject *MainWindow::currentTxView() const
{
    // The receive window of the mode in use, else the first one.
    CRxView *pFirst = nullptr;
    for (CRxView *pView : findChildren<CRxView *>()) {
        if (pView->modeName() == m_stCurrentModeName)
            return pView->findChild<QObject *>(QStringLiteral("TXView"));
        if (!pFirst)
            pFirst = pView;
    }
    return pFirst ? pFirst->findChild<QObject *>(QStringLiteral("TXView")) : nullptr;
}

QString MainWindow::currentQsoBand() const
{
    return m_pLogBar ? m_pLogBar->currentQso()->stBand : QString();
}

const QsoData *MainWindow::logBarQso() const
{
    return m_pLogBar ? m_pLogBar->currentQso() : nullptr;
}

void MainWindow::slotQmlGetModeData(CQmlModeData *modeData)
{
    if (!modeData)
        return;
    const QsoData *pQso = logBarQso();
    modeData->fill(m_stCurrentModeName, pQso ? pQso->stBand : QString(), pQso ? pQso->uiFqRx : 0,
                   pQso ? pQso->uiFqTx : 0);
}

bool MainWindow::editQso(const QsoData &qso)
{
    // The dialog writes the row itself and is accepted only when that write
    // succeeded.
    CManualQSODlg dlg(false, qso, this);
    return UserPrompt::instance()->runDialog(&dlg) && dlg.result() == QDialog::Accepted;
}

void MainWindow::connectRxViewToLogBar(CRxView *pView)
{
    if (!m_pLogBar || !pView)
        return;
    // Unique: the view's own wiring may make the same connections.
    const auto unique = Qt::UniqueConnection;
    connect(pView, &CRxView::signalLogCallChanged, m_pLogBar, &LogBar::slotLogCallChanged, unique);
    connect(pView, &CRxView::signalLogRstChanged, m_pLogBar, &LogBar::slotLogRstChanged, unique);
    connect(pView, &CRxView::signalLogExchChanged, m_pLogBar, &LogBar::slotLogExchChanged, unique);
    connect(pView, &CRxView::signalRxRstChanged, m_pLogBar, &LogBar::slotRxRstChanged, unique);
    connect(pView, &CRxView::signalTxRstChanged, m_pLogBar, &LogBar::slotTxRstChanged, unique);
    connect(pView, &CRxView::signalLogLocatorChanged, m_pLogBar, &LogBar::slotLogLocatorChanged, unique);
    connect(pView, &CRxView::signalSetAudioFqToLogBar, m_pLogBar, &LogBar::slotSetAudioFqToLogBar, unique);
}

void MainWindow::focusLogBar()
{
    if (!m_pLogBar)
        return;
    m_pLogBar->activateWindow();
    m_pLogBar->setFocus();
    m_pLogBar->setFocusField(-1);
}

void MainWindow::clearQSO()
{
    if (m_pLogBar)
        m_pLogBar->clear();
}

void MainWindow::saveQSO(bool bWithEQsl)
{
    if (!m_pLogBar)
        return;
    if (m_pLogBar->isCallEmpty()) {
        m_pLogBar->clear();
        return;
    }
    // There is no eQSL client in this program: the QSO is saved, nothing is
    // sent, and it is not marked as sent.
    if (bWithEQsl)
        qCInfo(lcMainWindowQso) << "eQSL: no client, nothing sent for" << m_pLogBar->currentQso()->stCall;
    m_pLogBar->slotSaveQSO();
}

bool MainWindow::isLogBarSender(const QObject *pSender) const
{
    const auto *pWidget = qobject_cast<const QWidget *>(pSender);
    return m_pLogBar && pWidget && (pWidget == m_pLogBar || m_pLogBar->isAncestorOf(pWidget));
}

namespace {

void setBandByPlan(QsoData &qso)
{
    BandRecord band;
    qso.stBand = findBandByFrequency(qso.uiFqRx / 1000, band, false) ? band.bandName : QString();
}

} // namespace

void MainWindow::slotLogBarSaveQSO(QObject *sender, QsoData &qso)
{
    // QSOs stored by storeUdpQsos, being announced.
    if (m_bAnnouncingStoredQsos)
        return;
    // A contest QSO worked while searching and pouncing becomes a spot.
    const bool bSpot =
        m_pLogBar && m_pLogBar->contestPage() && m_pLogBar->currentWidget() == m_pLogBar->contestPage() && m_bSP;
    m_bLogBarSaveFailed = false;
    setBandByPlan(qso);
    bool bFailed = false;
    if (CDBQuorvel::instance()->addQso(&qso, &bFailed))
        CWorkedIndex::instance().addQso(qso);
    // A refused save keeps the fields for another try; a stored QSO or a
    // duplicate starts the next one. A QSO another window saved (the UDP
    // service, a plug-in) leaves the one being typed alone.
    m_bLogBarSaveFailed = bFailed;
    if (!bFailed && isLogBarSender(sender))
        m_pLogBar->clear();
    if (bSpot)
        addQsoSpot(qso, 4, 0);
}

void MainWindow::storeUdpQsos(QObject *pSender, QList<QsoData> lQsos)
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    CLogDb log;
    QList<CLogDb::InsertOutcome> lOutcomes;
    // Behind QSOs that wait for a locked log, in the order they came.
    const bool bBehindWaiting = pDb->waitingSaveCount() > 0;
    const bool bWritten = !bBehindWaiting && log.insertQsoBatch(lQsos, lOutcomes);
    const bool bLocked = bBehindWaiting || log.lastFailureWasLocked();
    QList<QsoData> lStored;
    for (int i = 0; i < lQsos.size(); ++i) {
        QsoData &qso = lQsos[i];
        const QString stWhat = QStringLiteral("the QSO record of \"%1\" at %2")
                                   .arg(qso.stCall, qso.startTime(false).toString(Qt::ISODate));
        setBandByPlan(qso);
        CLogDb::InsertOutcome outcome = lOutcomes.value(i, CLogDb::InsertOutcome::Failed);
        if (outcome == CLogDb::InsertOutcome::Failed && bLocked) {
            // Another program holds the log: the QSO waits for it as a
            // saved one does (kept on disk meanwhile) and is taken now.
            bool bFailed = false;
            if (pDb->addQso(&qso, &bFailed))
                CWorkedIndex::instance().addQso(qso);
            if (!bFailed) {
                lStored << qso;
                continue;
            }
        }
        switch (outcome) {
        case CLogDb::InsertOutcome::Inserted:
            CWorkedIndex::instance().addQso(qso);
            lStored << qso;
            break;
        case CLogDb::InsertOutcome::Duplicate:
            m_pUdpService->logRefusal(stWhat, QStringLiteral("the log holds it already (same call and start second)"));
            break;
        case CLogDb::InsertOutcome::Failed:
            m_pUdpService->logRefusal(stWhat, QStringLiteral("the logbook did not store it: ") + log.lastSqlError());
            break;
        }
    }
    if (!bWritten && !bLocked)
        statusMessage(tr("%1 QSOs received over UDP could not be stored: %2")
                          .arg(lQsos.size() - lStored.size())
                          .arg(log.lastSqlError()));
    if (lStored.isEmpty())
        return;
    m_bLogBarSaveFailed = false;
    const QScopedValueRollback<bool> announcing(m_bAnnouncingStoredQsos, true);
    m_pManagerSS->slotSaveQSO(pSender, lStored);
}

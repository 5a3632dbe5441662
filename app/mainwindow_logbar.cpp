// The main window's log dock: the stacked log bar, its wiring to the
// callbook client, the hub and the receive windows, and the store of the
// QSOs it saves.

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "app/widgets/kovdockwidget.h"
#include "cluster/workedindex.h"
#include "logbar/logbar.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "services/searchcallbookdata.h"
#include "textviews/rxview.h"

#include <QScrollArea>

LogBar *MainWindow::createLogBarDock()
{
    m_pLogBar = new LogBar(this);
    m_pLogBar->setObjectName(QStringLiteral("logBar"));
    if (pCallBookData) {
        connect(pCallBookData, &CSearchCallBookData::signalChangeCallBookSettings, m_pLogBar,
                &LogBar::slotChangeCallBookSettings);
        connect(pCallBookData, &CSearchCallBookData::callBookName, m_pLogBar, &LogBar::onNameChaned);
        connect(pCallBookData, &CSearchCallBookData::callBookQTH, m_pLogBar, &LogBar::onQTHChaned);
        connect(pCallBookData, &CSearchCallBookData::callBookLocator, m_pLogBar, &LogBar::onLocatorChaned);
        connect(pCallBookData, &CSearchCallBookData::callBookQslManager, m_pLogBar, &LogBar::onQslManagerChaned);
        connect(pCallBookData, &CSearchCallBookData::callBookNotes, m_pLogBar, &LogBar::onNotesChaned);
        connect(m_pManagerSS, &CManagerSlotSignal::signalLogBarCallChanged, pCallBookData,
                &CSearchCallBookData::OnCallChanged);
    }
    connect(m_pManagerSS, &CManagerSlotSignal::signalSaveQSO, this, &MainWindow::slotLogBarSaveQSO,
            Qt::DirectConnection);
    connect(m_pManagerSS, &CManagerSlotSignal::signalSSCatBarFqChanged, m_pLogBar, &LogBar::slotSetFqToLogBar);
    connect(this, &MainWindow::signalSetSP, m_pLogBar, &LogBar::slotSetSP);

    m_pLogBarDock = new CKovDockWidget(false, this);
    auto *pScroll = new QScrollArea(m_pLogBarDock);
    pScroll->setObjectName(QStringLiteral("Sroll_LogBar"));
    pScroll->setWidgetResizable(true);
    pScroll->setMinimumHeight(24);
    pScroll->setWidget(m_pLogBar);
    m_pLogBarDock->setWidget(pScroll);
    m_pLogBarDock->setObjectName(QStringLiteral("LogBar"));
    m_pLogBarDock->setWindowTitle(tr("Log"));
    m_pLogBarDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_pLogBarDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                               | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetVerticalTitleBar);
    addDockWidget(Qt::TopDockWidgetArea, m_pLogBarDock);
    // Shown: nothing restores saved panels at start yet, so a hidden log
    // dock could not be opened again.
    m_pLogBar->show();

    if (pCallBookData)
        pCallBookData->reLoadSettings();
    m_pLogBar->setGeneralSettings(&m_generalSettings);
    emit signalSetSP(this, m_bSP);
    return m_pLogBar;
}

void MainWindow::setSearchAndPounce(bool bOn)
{
    m_bSP = bOn;
    emit signalSetSP(this, bOn);
}

QString MainWindow::currentQsoBand() const
{
    return m_pLogBar ? m_pLogBar->currentQso()->stBand : QString();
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

void MainWindow::saveQSO(bool)
{
    if (!m_pLogBar)
        return;
    if (m_pLogBar->isCallEmpty()) {
        m_pLogBar->clear();
        return;
    }
    // No eQSL client yet: nothing is uploaded and the QSO is not marked.
    m_pLogBar->slotSaveQSO();
}

void MainWindow::slotLogBarSaveQSO(QObject *, QsoData &qso)
{
    m_bLogBarSaveFailed = false;
    BandRecord band;
    qso.stBand = findBandByFrequency(qso.uiFqRx / 1000, band, false) ? band.bandName : QString();
    bool bFailed = false;
    if (CDBQuorvel::instance()->addQso(&qso, &bFailed))
        CWorkedIndex::instance().addQso(qso);
    // A refused save keeps the fields for another try; a stored QSO or a
    // duplicate starts the next one.
    m_bLogBarSaveFailed = bFailed;
    if (!bFailed && m_pLogBar)
        m_pLogBar->clear();
}

QDockWidget *MainWindow::logBarDock() const
{
    return m_pLogBarDock;
}

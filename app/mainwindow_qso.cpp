// The main window's shared QSO queries and its status line: QSO states for the windows that
// colour calls, spots of calls the program noticed, the cut numbers of the
// active CW window.

#include "app/mainwindow.h"
#include "cluster/kovdxdata.h"
#include "cluster/kovdxdatacontainer.h"
#include "cluster/workedindex.h"
#include "contest/contestmode.h"
#include "logbar/logbar.h"
#include "modehost/kovmode.h"
#include "services/udpservice.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStatusBar>

// Answers QSO queries from the running contest if there is one; QSO states otherwise come from the
// worked index. Noticed calls are packed into spots for the DX container, and a selected spot is
// retuned before it is announced by signal. Both the cut numbers and the retuning depend on the
// receive view inside the globally focused dock, and without one the text or frequency stays as it
// was. Stored general settings drive the UDP receiver and are shared with the log bar.
Q_LOGGING_CATEGORY(lcMainWindowQso, "kova.app.qso")

QMap<uint, int> MainWindow::getQsoStates(const QList<QsoData> &list)
{
    // A running contest replaces the worked index completely; its entry under key 0 is dropped
    // before the map is returned.
    if (CContestMode *pContest = runningContest()) {
        QJsonObject extra;
        QMap<uint, int> states = pContest->checkQsoState(list, extra, 0);
        states.remove(0);
        return states;
    }
    return CWorkedIndex::instance().qsoStates(list);
}

// Without a running contest, every exchange counts as invalid.
bool MainWindow::isExchValid(const QString &stExchange)
{
    CContestMode *pContest = runningContest();
    return pContest && pContest->isExchValid(stExchange) != 0;
}

void MainWindow::addWorkedContestQso(const QsoData &qso)
{
    if (m_pLogBar)
        m_pLogBar->addWorkedContestQso(qso);
}

void MainWindow::addQsoSpot(const QsoData &qso, int iState, int iSource)
{
    CKovDxData spot;
    spot.m_stCall = qso.stCall;
    // Spots carry kHz, so a uiFqRx of 14074500 gives 14074.5.
    spot.m_iFq = qso.uiFqRx / 1000.0;
    spot.m_stMode = qso.stMode;
    spot.m_stBand = qso.stBand;
    // The spot is stamped with the current time, not with a time from the QSO.
    spot.m_timeUTC = QDateTime::currentDateTimeUtc();
    spot.m_dxQSOSource = iSource;
    spot.m_dxQSOState = iState;
    spot.setValid(true);
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = qso.stMyCall;
    spot.addSpotter(spotter);
    // The cluster bar joins here when it exists; until then the store.
    if (m_pDxDataContainer)
        m_pDxDataContainer->addDxData(&spot);
}

void MainWindow::applyCutNumbers(QString &stText) const
{
    if (!g_pFocusedRxDock)
        return;
    auto *pView = g_pFocusedRxDock->findChild<CRxView *>(QStringLiteral("rxView"));
    if (!pView || !pView->mode() || pView->modeName() != QLatin1String("CW"))
        return;
    CKovMode *pMode = pView->mode();
    // Each enabled option replaces every matching digit in the string: with only the nine option
    // on, 599 becomes 5NN. The replacements put in letters, so none affects a later one.
    if (pMode->cutZeroAsT())
        stText.replace(QLatin1Char('0'), QLatin1Char('T'));
    if (pMode->cutOneAsA())
        stText.replace(QLatin1Char('1'), QLatin1Char('A'));
    if (pMode->cutNineAsN())
        stText.replace(QLatin1Char('9'), QLatin1Char('N'));
}

void MainWindow::slotDxSelected(CKovDxData spot)
{
    // With a mode in the active receive window under a spectrum window, the
    // dial moves so that the spot's signal shows at the mode's audio
    // frequency.
    if (g_pFocusedRxDock) {
        auto *pView = g_pFocusedRxDock->findChild<CRxView *>(QStringLiteral("rxView"));
        if (pView && pView->mode() && pView->spectrum())
            spot.m_iFq = dxFrequencyToDial(spot.m_iFq, pView->mode()->rxFrequency(), pView->spectrum()->isLsb(),
                                           pView->modeName());
    }
    emit signalDxFqChanged(spot);
}

// Example for a 14075.5 kHz spot and 1500 Hz audio: the dial goes to 14074.0 on upper sideband and
// 14077.0 on LSB.
double MainWindow::dxFrequencyToDial(double dSpotKHz, double dAudioHz, bool bLsb, const QString &stMode)
{
    static const QStringList kDialModes = {QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("AM"),
                                           QStringLiteral("FM")};
    // The listed names must match exactly, while FT and JT match anywhere in the name, as in FT8
    // or JT65. These modes keep the spot frequency as the dial frequency.
    if (kDialModes.contains(stMode) || stMode.contains(QLatin1String("FT")) || stMode.contains(QLatin1String("JT")))
        return dSpotKHz;
    const double dAudioKHz = dAudioHz * 0.001;
    return bLsb ? dSpotKHz + dAudioKHz : dSpotKHz - dAudioKHz;
}

void MainWindow::slotModeChanged(const QString &stMode)
{
    m_stCurrentModeName = stMode;
}

void MainWindow::setGeneralSettings(SGeneralSettings settings)
{
    // Store first: applyUdpService() reads the member, and the log bar is given its address, which
    // outlives this call's parameter.
    m_generalSettings = settings;
    applyUdpService();
    if (m_pLogBar)
        m_pLogBar->setGeneralSettings(&m_generalSettings);
    if (m_generalSettings.m_bEnableHook)
        noteMissingKeySource();
}

void MainWindow::applyUdpService()
{
    if (!m_pUdpService)
        return;
    // The receiver is closed even when the service is disabled, so switching it off takes effect
    // here. Only an enabled service is bound again, and a failed bind is just logged.
    m_pUdpService->closeReceiver();
    m_pUdpService->setHostAddress(m_generalSettings.m_strHostUDPServer);
    m_pUdpService->setPort(quint16(m_generalSettings.m_iPortUDPServer));
    if (m_generalSettings.m_bEnableUDPService && !m_pUdpService->reBind())
        qCWarning(lcMainWindowQso) << "UDP service: cannot bind" << m_generalSettings.m_strHostUDPServer
                                   << m_generalSettings.m_iPortUDPServer;
}

void MainWindow::statusMessage(const QString &stText)
{
    // The message disappears after 3000 ms.
    if (QStatusBar *pBar = statusBar())
        pBar->showMessage(stText, 3000);
}

void MainWindow::lastingStatusMessage(const QString &stText)
{
    // With no timeout, the text stays until it is cleared or another message replaces it.
    if (QStatusBar *pBar = statusBar())
        pBar->showMessage(stText);
}

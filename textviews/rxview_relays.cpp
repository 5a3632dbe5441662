// CRxView's neighbours: the spectrum window and log bar it is bound to
// (their connections, the spectrum windows of its device, push-to-talk to
// the spectrum), the commands from the hub that act on the active receive
// window, and its dock's title.

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "app/widgets/kovdockwidget.h"
#include "logbar/logbar.h"
#include "modehost/kovmode.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include <QDockWidget>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRxView)

namespace {

// A by-name connection whose text is the contract of a neighbour written
// elsewhere; a failure is logged, never silent.
void connectByName(const QObject *pSender, const char *pszSignal, const QObject *pReceiver, const char *pszSlot)
{
    if (!pSender || !pReceiver)
        return;
    if (!QObject::connect(pSender, pszSignal, pReceiver, pszSlot))
        qCWarning(lcRxView) << "connectModeSignals: no connection" << pszSignal << pszSlot;
}

bool isActiveDock(const CRxView *pView)
{
    return g_pFocusedRxDock && g_pFocusedRxDock == qobject_cast<CRxViewDock *>(pView->parentWidget());
}

} // namespace

void CRxView::connectModeSignals(SpectrumWidget *pSpectrum, LogBar *pLogBar)
{
    disconnect(m_logBarGone);
    disconnect(m_spectrumGone);
    m_pLogBar = pLogBar;
    m_pSpectrum = pSpectrum;
    if (pLogBar)
        m_logBarGone = connect(pLogBar, &QObject::destroyed, this, [this] { m_pLogBar = nullptr; });
    if (pSpectrum)
        m_spectrumGone = connect(pSpectrum, &QObject::destroyed, this, [this] { m_pSpectrum = nullptr; });
    if (m_pTxView)
        m_pTxView->setLogBar(pLogBar);
    auto *pDock = qobject_cast<CRxViewDock *>(parentWidget());
    if (pSpectrum && pDock)
        connect(pSpectrum, &SpectrumWidget::signalRxVisibilityChanged, pDock, &CRxViewDock::onRxVisibilityChanged);
    if (pSpectrum && pLogBar) {
        connect(pSpectrum, &SpectrumWidget::signalSetAudioFqToLogBar, pLogBar, &LogBar::slotSetAudioFqToLogBar);
        connect(pSpectrum, &SpectrumWidget::signalSetCatSubModeToLogBar, pLogBar, &LogBar::slotCatSubModeChanged);
    }
    if (pLogBar) {
        connect(this, &CRxView::signalSetAudioFqToLogBar, pLogBar, &LogBar::slotSetAudioFqToLogBar);
        connect(pLogBar, &LogBar::signalSetContestMode, this, &CRxView::slotSetContestMode);
        connect(this, &CRxView::signalLogCallChanged, pLogBar, &LogBar::slotLogCallChanged);
        connect(this, &CRxView::signalLogRstChanged, pLogBar, &LogBar::slotLogRstChanged);
        connect(this, &CRxView::signalLogExchChanged, pLogBar, &LogBar::slotLogExchChanged);
    }
    // The title bar of the spectrum (or the CAT bar derived from it): by
    // the signature texts the CAT bar's contract gives.
    if (CSpectrumTitleBar *pBar = pSpectrum ? pSpectrum->titleBar() : nullptr) {
        connectByName(this, SIGNAL(signalRXGetCatSettings(CRxView *)), pBar, SLOT(slotRXGetCatSettings(CRxView *)));
        connectByName(pBar, SIGNAL(signalRXSetCatSettings(CRxView *, CCatSettings &)), this,
                      SLOT(slotRXSetCatSettings(CRxView *, CCatSettings &)));
    }
    if (pLogBar) {
        connect(this, &CRxView::signalRxRstChanged, pLogBar, &LogBar::slotRxRstChanged);
        connect(this, &CRxView::signalTxRstChanged, pLogBar, &LogBar::slotTxRstChanged);
        connect(this, &CRxView::signalLogLocatorChanged, pLogBar, &LogBar::slotLogLocatorChanged);
    }
    // The main window's cluster frequency reaches the spectrum through the
    // main window itself, which makes that connection when it binds the two.
    if (m_bCW)
        emit signalRXGetCatSettings(this);
}

// A weak-signal mode's reports reach the log bar exactly once each, also
// after the bar was bound before the mode was loaded.
void CRxView::reconnectWeakSignalReports()
{
    if (!m_pLogBar)
        return;
    disconnect(this, &CRxView::signalRxRstChanged, m_pLogBar, &LogBar::slotRxRstChanged);
    disconnect(this, &CRxView::signalTxRstChanged, m_pLogBar, &LogBar::slotTxRstChanged);
    connect(this, &CRxView::signalRxRstChanged, m_pLogBar, &LogBar::slotRxRstChanged);
    connect(this, &CRxView::signalTxRstChanged, m_pLogBar, &LogBar::slotTxRstChanged);
}

QList<SpectrumWidget *> CRxView::spectrumWidgets(const CRxView *pView)
{
    QList<SpectrumWidget *> result;
    if (!pView)
        return result;
    // Without a mode every spectrum passes.
    const int iDevice = pView->m_pMode ? pView->m_pMode->m_iInputDevice : -1;
    const int iChannel = pView->m_pMode ? pView->m_pMode->m_iInputChannel : 0;
    const bool bAll = iDevice == -1 && iChannel == 0;
    const QList<QDockWidget *> docks = pView->window()->findChildren<QDockWidget *>();
    for (QDockWidget *pDock : docks) {
        const QList<SpectrumWidget *> spectra = pDock->findChildren<SpectrumWidget *>(QStringLiteral("SpectrumWidget"));
        if (spectra.size() == 1) {
            if (!result.contains(spectra.first()))
                result << spectra.first();
            continue;
        }
        for (SpectrumWidget *pSpectrum : spectra) {
            const bool bSame = pSpectrum->inputDeviceIndex() == iDevice && pSpectrum->inputChannel() == iChannel;
            if ((bAll || bSame) && !result.contains(pSpectrum))
                result << pSpectrum;
        }
    }
    return result;
}

void CRxView::selectSoundDevice()
{
    const QList<SpectrumWidget *> spectra = spectrumWidgets(this);
    if (!spectra.isEmpty())
        spectra.first()->selectSoundDevice();
}

// ---- hub relays: only the active receive window acts ------------------------

void CRxView::slotSetFocusTxWiew(QObject *)
{
    if (isActiveDock(this) && m_pTxView)
        m_pTxView->textEdit()->setFocus();
}

void CRxView::slotStopFocusTxWiew(QObject *)
{
    if (!isActiveDock(this))
        return;
    if (m_pTxView)
        m_pTxView->stopAutoCq();
    if (m_pMode)
        m_pMode->setTxOn(false, true);
}

void CRxView::slotClearFocusTxWiew(QObject *)
{
    if (!isActiveDock(this))
        return;
    addLogNote(QStringLiteral("ClearFocusTxWiew"), QString());
    if (m_pTxView) {
        m_pTxView->dropQueuedParts();
        m_pTxView->ClearTX();
    }
}

void CRxView::slotOnAFC(QObject *, bool bState)
{
    if (isActiveDock(this))
        emit signalOnAFC(m_pMode, bState);
}

void CRxView::slotChangeReversePaddle(QObject *)
{
    if (isActiveDock(this))
        emit signalChangeReversePaddle(m_pMode);
}

void CRxView::slotSetContestMode(bool bOn)
{
    addLogNote(QStringLiteral("SetContestMode"), bOn ? QStringLiteral("true") : QStringLiteral("false"));
    if (!m_pTxView) {
        m_pTxView = createTxView();
        m_pTxView->m_pRxView = this;
    }
    applyModeMacros();
}

void CRxView::connectHub()
{
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(pHub, &CManagerSlotSignal::signalAudioRxFqChangedSS, this, &CRxView::slotAudioFqChanged);
    connect(pHub, &CManagerSlotSignal::signalSSSetFocusTxView, this, &CRxView::slotSetFocusTxWiew);
    connect(pHub, &CManagerSlotSignal::signalSSStopFocusTxView, this, &CRxView::slotStopFocusTxWiew);
    connect(pHub, &CManagerSlotSignal::signalSSClearFocusTxView, this, &CRxView::slotClearFocusTxWiew);
    connect(pHub, &CManagerSlotSignal::signalSSOnAFC, this, &CRxView::slotOnAFC);
    connect(pHub, &CManagerSlotSignal::signalSSChangeReversePaddle, this, &CRxView::slotChangeReversePaddle);
    connect(this, &CRxView::signalSSSendState, pHub, &CManagerSlotSignal::slotSSSendState);
}

// ---- the dock ---------------------------------------------------------------

void CRxView::setDockTitleColor(const QString &stColor)
{
    if (auto *pDock = qobject_cast<CRxViewDock *>(parentWidget()))
        pDock->setTitleColor(stColor);
}

void CRxView::setDockTitleText(const QString &stText)
{
    if (auto *pDock = qobject_cast<CRxViewDock *>(parentWidget()))
        pDock->setTitleText(stText);
}

void CRxView::setViewNumber(short iNumber)
{
    if (iNumber == m_iSpectrumNumber)
        return;
    m_iSpectrumNumber = iNumber;
    if (centralWidget())
        centralWidget()->update();
    // The dock's title names the number and the mode; its 24-pixel badge
    // keeps the bare number the spectrum gives it.
    if (auto *pDock = qobject_cast<CRxViewDock *>(parentWidget()))
        pDock->retitle(spectrumClientDockTitle(iNumber, m_stModeName));
}

/*
 * Connects the macro engine's interfaces to the main window, its log bar and the focused receive
 * window. Two long-lived adapters do the translating, and the host hands them out after checking
 * that their target exists. Targets are looked up again on request rather than remembered, because
 * focus and log bar can change between macros. The remaining methods forward to the window, emit
 * its signals or open a dialog with it as parent.
 */
#include "app/mainmacrohost.h"

#include "app/mainwindow.h"
#include "app/statusbar/statuspanetime.h"
#include "app/widgets/selectnamedlg.h"
#include "cathost/bandswidget.h"
#include "contest/globalsettings.h"
#include "logbar/logbar.h"
#include "macros/editmacrodlg.h"
#include "macros/macrolog.h"
#include "modehost/kovmode.h"
#include "platform/userprompt.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include <QDockWidget>
#include <QMetaObject>
#include <QPointer>
#include <QSet>

// The title bar of the focused receive window's first spectrum window.
class CTitleBarTuner final : public CMacroTuner
{
public:
    // Set by the receive adapter's tuner() before this object is handed out; the methods use it
    // unchecked.
    CSpectrumTitleBar *m_pBar = nullptr;

    int currentVfo() override { return m_pBar->currentVfo(); }
    uint vfoFq(int iVfo) override { return m_pBar->getVfoFq(iVfo); }
    double panelVfoFq() override
    {
        // The bands widget is asked for its current frequency directly; any other panel is asked
        // for the frequency of its current VFO. Without a panel the answer is 0.
        if (CSpectrumCatPanel *pPanel = m_pBar->catPanel()) {
            if (auto *pBands = dynamic_cast<CBandsWidget *>(pPanel))
                return pBands->currentVfoFq();
            return pPanel->catPanelVfoFq(pPanel->catPanelCurrentVfo());
        }
        return 0;
    }
    int catModeCode() override { return m_pBar->catMode(); }
    void setVfoFq(int iVfo, uint uHz) override
    {
        // Only 2 selects B; every other number, 0 included, tunes A.
        if (iVfo == 2)
            m_pBar->slotFqChanged_B(uHz);
        else
            m_pBar->slotFqChanged_A(uHz);
    }
};

// The receive window of the focused dock, looked up at every call.
class CMainMacroHost::CRxWindowAdapter final : public CMacroRxWindow
{
public:
    // One tuner serves every request, so a later tuner() call redirects pointers handed out
    // earlier.
    CTitleBarTuner m_tuner;

    CRxView *view() const
    {
        // Null both when no dock has the focus and when the focused dock has no child named
        // "rxView".
        return g_pFocusedRxDock ? g_pFocusedRxDock->findChild<CRxView *>(QStringLiteral("rxView")) : nullptr;
    }
    // The methods that use view() directly rely on focusedRxWindow() having returned this adapter,
    // which it does only while a view exists. Calling them after the focus is lost would
    // dereference null.
    QString grabCall() override { return view()->grabCall(); }
    QString modeName() override { return view()->modeName(); }
    bool hasMode() override { return view()->mode() != nullptr; }
    // Speed reads need a mode as well as a view, so hasMode() has to be true first; the setters
    // below do without that check.
    double wpm() override { return view()->mode()->wpm(); }
    double cpm() override { return view()->mode()->cpm(); }
    void sendMacroToTx(const QString &, const QList<SMacroPart> &parts) override
    {
        // Checked at each step: without a view or a transmit view the macro parts are dropped
        // silently.
        if (CTxView *pTx = view() ? view()->txView() : nullptr)
            pTx->AddMacro(parts);
    }

    CKovMode *mode() const { return view() ? view()->mode() : nullptr; }
    // Runs f on the hosted mode; nothing without one.
    template <typename F> void onMode(F f)
    {
        // The mode is fetched once and used at once, so no pointer to it outlives the call.
        if (CKovMode *pMode = mode())
            f(pMode);
    }
    double rxFrequency() override { return mode() ? mode()->rxFrequency() : 0; }
    void setRxFrequency(double dHz, bool bForce) override
    {
        onMode([&](CKovMode *p) { p->setRxFrequency(dHz, bForce); });
    }
    void setTxFrequency(double dHz, bool bForce) override
    {
        onMode([&](CKovMode *p) { p->setTxFrequency(dHz, bForce); });
    }
    void setParameter(const QString &stValue, int iKind) override
    {
        onMode([&](CKovMode *p) { p->setParameter(stValue, iKind); });
    }
    void setWpm(double dWpm) override
    {
        onMode([&](CKovMode *p) { p->setWpm(dWpm); });
    }
    void setCpm(double dCpm) override
    {
        onMode([&](CKovMode *p) { p->setCpm(dCpm); });
    }
    void setTxLocked(bool bLocked) override
    {
        onMode([&](CKovMode *p) { p->setTxLocked(bLocked); });
    }
    void setRxLocked(bool bLocked) override
    {
        onMode([&](CKovMode *p) { p->setRxLocked(bLocked); });
    }
    void setMode(const QString &stModeName) override { view()->SetMode(stModeName); }
    void showModeSettingsDialog() override { view()->ShowModeSettingsDialog(); }
    void clearReceiver() override { view()->clearReceiver(); }
    CMacroTuner *tuner() override
    {
        // With several spectrum windows the first in the list is the one tuned; with none, or one
        // without a title bar, the caller gets null.
        const QList<SpectrumWidget *> spectra = CRxView::spectrumWidgets(view());
        m_tuner.m_pBar = spectra.isEmpty() ? nullptr : spectra.first()->titleBar();
        return m_tuner.m_pBar ? &m_tuner : nullptr;
    }
};

// The real log bar's operations under the engine's names.
class CMainMacroHost::CLogBarAdapter final : public CMacroLogBar
{
public:
    // A QPointer turns null when the log bar is destroyed, so macroLogBar() then falls back to the
    // window's own.
    QPointer<LogBar> m_pGiven; // set by setLogBar
    // Refreshed by each macroLogBar() call that finds a log bar; the forwarding methods below use
    // it unchecked, so callers should ask the host again instead of keeping the adapter.
    LogBar *m_pBar = nullptr; // the one answering now

    QsoData *currentQso() override { return m_pBar->currentQso(); }
    bool isContestActive() override { return m_pBar->isContestActive(); }
    bool isContestRunning() override { return m_pBar->isContestRunning(); }
    bool isCallEmpty() override { return m_pBar->isCallEmpty(); }
    bool isExchangeEmpty() override { return m_pBar->isExchangeEmpty(); }
    int currentCallState() override { return m_pBar->currentCallState(); }
    QString defaultRst(const QString &stMode) override { return m_pBar->defaultRst(stMode); }
    void setDateTime(const QDateTime &dt) override { m_pBar->setDateTime(dt); }
    // Asking for the call text is what marks it as sent.
    void markCallSent() override { m_pBar->callText(); }
    void beginCallTransmit(bool bOn) override { m_pBar->beginCallTransmit(bOn); }
    void slotLogCallChanged(const QString &stCall) override { m_pBar->slotLogCallChanged(stCall); }
    void setFocusField(int iId) override { m_pBar->setFocusField(iId); }
    int focusedField() override { return m_pBar->curentfocusField(); }
    void clear() override { m_pBar->clear(); }
    void save() override { m_pBar->slotSaveQSO(); }
};

CMainMacroHost::CMainMacroHost(MainWindow &window)
    : m_window(window), m_pLogBar(new CLogBarAdapter), m_pRx(new CRxWindowAdapter)
{
}

// The host owns both adapters through plain pointers. Their classes are defined in this file, so
// the deletes must stay here, where the types are complete.
CMainMacroHost::~CMainMacroHost()
{
    delete m_pRx;
    delete m_pLogBar;
}

void CMainMacroHost::setLogBar(LogBar *pBar)
{
    m_pLogBar->m_pGiven = pBar;
}

CMacroLogBar *CMainMacroHost::macroLogBar()
{
    // A log bar given through setLogBar() wins over the window's. If neither exists, m_noPage
    // answers instead, so the result is never null.
    LogBar *pBar = m_pLogBar->m_pGiven ? m_pLogBar->m_pGiven.data() : m_window.logBar();
    if (!pBar)
        return &m_noPage;
    m_pLogBar->m_pBar = pBar;
    return m_pLogBar;
}

CMacroRxWindow *CMainMacroHost::focusedRxWindow()
{
    // Null tells the caller that there is no receive view to work on.
    return m_pRx->view() ? m_pRx : nullptr;
}

QString CMainMacroHost::myCall() const
{
    return m_window.myCall();
}

const PersonalData &CMainMacroHost::personalData() const
{
    return m_window.personalData();
}

bool CMainMacroHost::isContestRunning() const
{
    return m_window.isContestRunning();
}

bool CMainMacroHost::isSearchAndPounce() const
{
    return m_window.isSearchAndPounce();
}

void CMainMacroHost::applyCutNumbers(QString &stText) const
{
    m_window.applyCutNumbers(stText);
}

bool CMainMacroHost::clockShowsLocalTime()
{
    const StatusPaneTime *pClock = m_window.timePane();
    // Without a time pane the answer is false, the same as for a clock not showing local time.
    return pClock && pClock->isLocalTime();
}

bool CMainMacroHost::askName(const QString &stTitle, const QString &stLabel, const QString &stInitial, bool bFileList,
                             const QString &stFilter, const QString &stFolder, QString *pAnswer)
{
    return SelectNameDlg::ask(stTitle, stLabel, stInitial, bFileList, &m_window, stFilter, stFolder, pAnswer);
}

void CMainMacroHost::saveSpectrumWavs()
{
    // findChildren searches recursively, so a spectrum inside a nested dock turns up once for each
    // dock around it; the set makes sure it is asked to save only once.
    QSet<QWidget *> done; // docks may hold docks
    for (QDockWidget *pDock : m_window.findChildren<QDockWidget *>()) {
        for (QWidget *pSpectrum : pDock->findChildren<QWidget *>(QStringLiteral("SpectrumWidget"))) {
            if (done.contains(pSpectrum))
                continue;
            done.insert(pSpectrum);
            // Asked first, so a spectrum window without the slot is logged
            // here rather than warned about by Qt.
            const bool bHasSlot = pSpectrum->metaObject()->indexOfMethod("saveAudioHistoryWav()") >= 0;
            // The slot is called by name, so any widget called "SpectrumWidget" can take part
            // whatever its class. A failed call is logged like a missing slot, and the loop goes
            // on to the next widget.
            if (!bHasSlot || !QMetaObject::invokeMethod(pSpectrum, "saveAudioHistoryWav"))
                qCWarning(lcMacros) << "no saveAudioHistoryWav on" << pSpectrum->metaObject()->className();
        }
    }
}

int CMainMacroHost::editMacro(SMacro *pMacro, int iScope)
{
    EditMacroDlg dlg(*pMacro, &m_window, false, iScope);
    UserPrompt::instance()->runDialog(&dlg);
    // Saved (1) or removed (-1, label and text emptied): the caller takes it.
    if (dlg.result() != 0)
        *pMacro = dlg.macro();
    // On 0 the caller's macro is left as it was.
    return dlg.result();
}

// This method, switchAfc(), sendCatCommand() and sendSpot() only emit signals of the window: the
// work is done by whatever is connected, and with nothing connected the call has no effect and
// reports nothing.
void CMainMacroHost::macroChanged(const SMacro &macro)
{
    emit m_window.signalMacroChanged(macro);
}

void CMainMacroHost::setSearchAndPounce(bool bOn)
{
    m_window.setSearchAndPounce(bOn);
}

void CMainMacroHost::switchAfc(bool bOn)
{
    emit m_window.signalOnAFC(&m_window, bOn);
}

void CMainMacroHost::sendCatCommand(const QString &stCommand, bool bHex)
{
    emit m_window.signalCatSendCatCommand(stCommand, bHex);
}

void CMainMacroHost::sendSpot(const CKovDxData &spot)
{
    emit m_window.signalSendSpotDlg(&m_window, spot);
}

void CMainMacroHost::saveQsoWithEqsl()
{
    m_window.saveQSO(true);
}

CContestMode *CMainMacroHost::contestMode()
{
    return m_window.contestMode();
}

void CMainMacroHost::runPlugin(const QString &stText)
{
    // Without the global settings object the request is dropped silently.
    if (globalSettings)
        globalSettings->runPluginMacro(stText);
}

#include "app/mainmacrohost.h"

#include "app/mainwindow.h"
#include "app/statusbar/statuspanetime.h"
#include "app/widgets/selectnamedlg.h"
#include "logbar/logbar.h"
#include "macros/macrolog.h"
#include "modehost/kovmode.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include <QDockWidget>
#include <QMetaObject>
#include <QPointer>
#include <QSet>

// The receive window of the focused dock, looked up at every call.
class CMainMacroHost::CRxWindowAdapter final : public CMacroRxWindow
{
public:
    CRxView *view() const
    {
        return g_pFocusedRxDock ? g_pFocusedRxDock->findChild<CRxView *>(QStringLiteral("rxView")) : nullptr;
    }
    QString grabCall() override { return view()->grabCall(); }
    QString modeName() override { return view()->modeName(); }
    bool hasMode() override { return view()->mode() != nullptr; }
    double wpm() override { return view()->mode()->wpm(); }
    double cpm() override { return view()->mode()->cpm(); }
    void sendMacroToTx(const QString &, const QList<SMacroPart> &parts) override
    {
        if (CTxView *pTx = view() ? view()->txView() : nullptr)
            pTx->AddMacro(parts);
    }
};

// The real log bar's operations under the engine's names.
class CMainMacroHost::CLogBarAdapter final : public CMacroLogBar
{
public:
    QPointer<LogBar> m_pGiven; // set by setLogBar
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
};

CMainMacroHost::CMainMacroHost(MainWindow &window)
    : m_window(window), m_pLogBar(new CLogBarAdapter), m_pRx(new CRxWindowAdapter)
{
}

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
    LogBar *pBar = m_pLogBar->m_pGiven ? m_pLogBar->m_pGiven.data() : m_window.logBar();
    if (!pBar)
        return &m_noPage;
    m_pLogBar->m_pBar = pBar;
    return m_pLogBar;
}

CMacroRxWindow *CMainMacroHost::focusedRxWindow()
{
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
    return pClock && pClock->isLocalTime();
}

bool CMainMacroHost::askName(const QString &stTitle, const QString &stLabel, const QString &stInitial, bool bFileList,
                             const QString &stFilter, const QString &stFolder, QString *pAnswer)
{
    return SelectNameDlg::ask(stTitle, stLabel, stInitial, bFileList, &m_window, stFilter, stFolder, pAnswer);
}

void CMainMacroHost::saveSpectrumWavs()
{
    QSet<QWidget *> done; // docks may hold docks
    for (QDockWidget *pDock : m_window.findChildren<QDockWidget *>()) {
        for (QWidget *pSpectrum : pDock->findChildren<QWidget *>(QStringLiteral("SpectrumWidget"))) {
            if (done.contains(pSpectrum))
                continue;
            done.insert(pSpectrum);
            // Asked first, so a spectrum window without the slot is logged
            // here rather than warned about by Qt.
            const bool bHasSlot = pSpectrum->metaObject()->indexOfMethod("saveAudioHistoryWav()") >= 0;
            if (!bHasSlot || !QMetaObject::invokeMethod(pSpectrum, "saveAudioHistoryWav"))
                qCWarning(lcMacros) << "no saveAudioHistoryWav on" << pSpectrum->metaObject()->className();
        }
    }
}

QList<SMacroPart> CMainMacroHost::runSmartMacro(const SMacro &)
{
    // The smart-macro interpreter comes with its own work.
    return {};
}

int CMainMacroHost::editMacro(SMacro *pMacro, int iScope)
{
    qCDebug(lcMacros) << "edit macro" << pMacro->m_iId << "scope" << iScope << ": no macro edit dialog yet";
    return 0;
}

void CMainMacroHost::macroChanged(const SMacro &macro)
{
    emit m_window.signalMacroChanged(macro);
}

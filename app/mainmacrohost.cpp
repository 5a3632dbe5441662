#include "app/mainmacrohost.h"

#include "app/mainwindow.h"
#include "app/statusbar/statuspanetime.h"
#include "app/widgets/selectnamedlg.h"
#include "macros/macrolog.h"
#include "modehost/kovmode.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QDockWidget>
#include <QMetaObject>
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
        // The transmit window takes whole parts once it sequences them; so
        // far a macro reaches the receive window and stops there.
        qCDebug(lcMacros) << "macro of" << parts.size() << "parts for" << view()->modeName()
                          << "not sent: the transmit window takes no macro parts yet";
    }
};

CMainMacroHost::CMainMacroHost(MainWindow &window) : m_window(window), m_pRx(new CRxWindowAdapter) {}

CMainMacroHost::~CMainMacroHost()
{
    delete m_pRx;
}

CMacroLogBar *CMainMacroHost::macroLogBar()
{
    return &m_logBar;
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
            if (!QMetaObject::invokeMethod(pSpectrum, "saveAudioHistoryWav"))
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

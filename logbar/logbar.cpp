/*
 * Wraps two log pages in one stack and passes each outside call on to them. Most methods ask
 * activePage for the page in charge, call the same-named method on it, and fall back on a fixed
 * answer when there is none. Radio state goes through toBoth instead, so the hidden page stays up
 * to date. setContestMode is the one place that switches pages; it also publishes or withdraws
 * m_pTxContestPage, through which the audio thread reaches the contest page without asking the
 * stack. The constructor builds the pages, wires the hub, and then runs the switch to the DX page
 * once to set the starting state.
 */
#include "logbar/logbar.h"

#include "app/hub/managerslotsignal.h"
#include "logbar/logbarcontest.h"
#include "logbar/logbardx.h"
#include "ui_logbardx.h"

#include <QThread>

// Both pages must exist before the closing cancelContest, because setContestMode uses both
// pointers without a test. The signalSetContestMode emitted by that call comes before the creator
// of the bar can connect to it, so the creator has to take "contest off" as the starting state.
LogBar::LogBar(QWidget *parent) : QStackedWidget(parent)
{
    hide();
    m_pLogbarDx = new CLogbarDx(this);
    m_pLogbarContest = new CLogbarContest(this);
    insertWidget(0, m_pLogbarDx);
    insertWidget(1, m_pLogbarContest);
    showPage(m_pLogbarDx);

    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(this, &LogBar::signalSaveQSOLogBar, pHub, &CManagerSlotSignal::slotSaveQSO);
    connect(this, &LogBar::signalCheckCall, pHub, &CManagerSlotSignal::slotSSCheckCall);
    connect(this, &LogBar::signalLogBarCallChanged, pHub, &CManagerSlotSignal::slotLogBarCallChanged);
    connect(this, &LogBar::signalContestCallChanged, pHub, &CManagerSlotSignal::slotContestCallChanged);
    connect(this, &LogBar::signalLogBarLocatorChanged, pHub, &CManagerSlotSignal::slotLogBarLocatorChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCatBarbandChanged, this, &LogBar::slotCatBarbandChanged);
    connect(pHub, &CManagerSlotSignal::signalSSCheckCallResult, this, &LogBar::slotCheckCallResult);
    connect(pHub, &CManagerSlotSignal::signalLogBarExchChanged, this, &LogBar::slotLogRstExhnageChanged);
    connect(m_pLogbarContest, &CLogbarContest::signalCancelContestMode, this, &LogBar::cancelContest);
    // The main window's search-and-pounce signal is connected by the main
    // window itself when it builds the log dock: this library is below it.
    cancelContest();
}

// The pages are children of the stack, and Qt would delete them only in the QWidget destructor,
// when the members of this class are already gone. Deleting them here lets them go while the bar's
// members still exist.
LogBar::~LogBar()
{
    // Withdrawn before the page is deleted, so a transmit request that reads the pointer from now
    // on gets the answer for "no contest".
    m_pTxContestPage = nullptr;
    delete m_pLogbarDx;
    m_pLogbarDx = nullptr;
    delete m_pLogbarContest;
    m_pLogbarContest = nullptr;
}

void LogBar::showPage(QWidget *pPage)
{
    // A stack is as large as its largest page: the hidden page's size
    // policy is ignored, so the dock fits the page it shows.
    for (QWidget *pEach : {static_cast<QWidget *>(m_pLogbarDx), static_cast<QWidget *>(m_pLogbarContest)}) {
        // With the contest page as pPage, it gets Preferred and the DX page Ignored, and the stack
        // counts an Ignored page as zero in its size hint. Both pages are set on each call, which
        // also undoes the Ignored left from the last switch.
        const QSizePolicy::Policy policy = pEach == pPage ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pEach->setSizePolicy(policy, policy);
    }
    setCurrentWidget(pPage);
}

CLogbarBaseWidget *LogBar::activePage() const
{
    if (auto *pPage = qobject_cast<CLogbarBaseWidget *>(currentWidget()))
        return pPage;
    // Reached only when the stack has no current widget or shows one that is not a page.
    if (m_pLogbarContest && m_pLogbarContest->isContestActive())
        return m_pLogbarContest;
    return m_pLogbarDx;
}

// The flag is asked of the active page, but the answer is the contest page. This works because
// setContestMode gives both pages the same flag.
CLogbarContest *LogBar::activeContestPage() const
{
    CLogbarBaseWidget *pPage = activePage();
    return pPage && pPage->isContestActive() ? m_pLogbarContest : nullptr;
}

// The template is defined here and not in the header, so its callers must live in this source
// file. It runs f at once, which is why callers may capture their arguments by reference.
template <typename F> void LogBar::toBoth(F f)
{
    if (m_pLogbarContest)
        f(m_pLogbarContest);
    if (m_pLogbarDx)
        f(m_pLogbarDx);
}

// Callers may write through the pointer. Without a page their changes land in m_qsoDefault and
// stay there for the next caller.
QsoData *LogBar::currentQso()
{
    CLogbarBaseWidget *pPage = activePage();
    return pPage ? pPage->currentQso() : &m_qsoDefault;
}

void LogBar::setQso(const QsoData &qso)
{
    if (CLogbarBaseWidget *pPage = activePage())
        pPage->setQsoData(qso);
}

QString LogBar::defaultRst(const QString &stMode)
{
    CLogbarBaseWidget *pPage = activePage();
    return pPage ? pPage->defaultRst(stMode) : QStringLiteral("599");
}

void LogBar::setFocusField(int iId)
{
    if (CLogbarBaseWidget *pPage = activePage())
        pPage->setFocusField(iId);
}

int LogBar::curentfocusField()
{
    CLogbarBaseWidget *pPage = activePage();
    return pPage ? pPage->curentfocusField() : -1;
}

bool LogBar::isCallEmpty()
{
    CLogbarBaseWidget *pPage = activePage();
    return pPage && pPage->isCallEmpty();
}

bool LogBar::isContestActive()
{
    CLogbarBaseWidget *pPage = activePage();
    return pPage && pPage->isContestActive();
}

void LogBar::saveSettings()
{
    if (CLogbarBaseWidget *pPage = activePage())
        pPage->saveSettings();
}

void LogBar::setDateTime(const QDateTime &dt)
{
    if (CLogbarBaseWidget *pPage = activePage())
        pPage->setDateTime(dt);
}

QString &LogBar::callText()
{
    // The queued lambda calls callText again on the GUI thread, where this test fails, so it is
    // not queued a second time. With the bar as context object, a request still waiting when the
    // bar is destroyed is dropped.
    if (QThread::currentThread() != thread()) {
        // The pages' records belong to the GUI thread; the transmit side
        // does not read the answer.
        QMetaObject::invokeMethod(
            this, [this] { callText(); }, Qt::QueuedConnection);
        // The returned reference must outlive this call, so the empty answer has a string of its
        // own per calling thread; m_stNoCallText is left to the GUI thread.
        thread_local QString stNone;
        return stNone;
    }
    if (CLogbarBaseWidget *pPage = activePage())
        return pPage->callText();
    m_stNoCallText.clear();
    return m_stNoCallText;
}

QString LogBar::pendingCallText()
{
    if (QThread::currentThread() != thread()) {
        // The atomic is read once into a local: the GUI thread may set it to null between a test
        // and a second read. activePage is no option here, as it asks the stack for its current
        // widget.
        CLogbarContest *pContest = m_pTxContestPage;
        return pContest ? pContest->pendingCallText() : QString();
    }
    CLogbarBaseWidget *pPage = activePage();
    return pPage ? pPage->pendingCallText() : QString();
}

void LogBar::setGeneralSettings(SGeneralSettings *pSettings)
{
    toBoth([pSettings](CLogbarBaseWidget *pPage) { pPage->setGeneralSettings(pSettings); });
}

void LogBar::setEQslSent(bool bOn)
{
    if (m_pLogbarDx)
        m_pLogbarDx->setEQslSent(bOn);
}

// The page's record is prepared and the page shown before the mode flags change; the atomic
// pointer follows the flags, and the signal comes last, so its receivers find everything switched.
// A call with the mode already set is not skipped: the contest page forgets its worked calls again
// and the signal is sent again.
void LogBar::setContestMode(bool bOn)
{
    if (bOn) {
        m_pLogbarDx->form()->toolButtonContest->setEnabled(false);
        const QsoData copy(*m_pLogbarContest->currentQso());
        // Only the station's own side is carried over: own call, mode, band, both frequencies and
        // the sent exchange. A half-entered call, report or received exchange from an earlier
        // contest session does not come back.
        QsoData fresh;
        fresh.stMyCall = copy.stMyCall;
        fresh.stMode = copy.stMode;
        fresh.stBand = copy.stBand;
        fresh.uiFqRx = copy.uiFqRx;
        fresh.uiFqTx = copy.uiFqTx;
        fresh.stExchgSent = copy.stExchgSent;
        m_pLogbarContest->setQsoData(fresh);
        showPage(m_pLogbarContest);
    } else {
        m_pLogbarDx->form()->toolButtonContest->setEnabled(true);
        m_pLogbarDx->clear();
        showPage(m_pLogbarDx);
    }
    m_pLogbarContest->setContestActive(bOn);
    m_pLogbarDx->setContestActive(bOn);
    m_pTxContestPage = bOn ? m_pLogbarContest : nullptr;
    emit signalSetContestMode(bOn);
}

// Goes by the page shown, while isContestActive goes by the page's flag. Inside setContestMode the
// two differ between showPage and setContestActive.
bool LogBar::isContestMode() const
{
    return m_pLogbarContest && currentWidget() == m_pLogbarContest;
}

void LogBar::addWorkedContestQso(const QsoData &qso)
{
    if (CLogbarContest *pContest = activeContestPage())
        pContest->addWorkedContestQso(qso);
}

bool LogBar::isContestRunning()
{
    CLogbarContest *pContest = activeContestPage();
    return pContest && pContest->isContestRunning();
}

int LogBar::currentCallState()
{
    CLogbarContest *pContest = activeContestPage();
    return pContest ? pContest->callState() : -1;
}

// Without an active contest page (the contest ended while its call was on
// the air) the call ends: "nothing" would keep the transmit view waiting on
// this source for good, and it would send nothing else again.
QChar LogBar::nextCallTxChar()
{
    // Read once into a local, for the same reason as in pendingCallText.
    CLogbarContest *pContest = m_pTxContestPage;
    return pContest ? pContest->nextCallTxChar() : QChar(0xBB);
}

void LogBar::commitContestCall()
{
    // The audio thread takes the published pointer, since activeContestPage would ask the stack
    // for its current widget.
    if (QThread::currentThread() != thread()) {
        if (CLogbarContest *pContest = m_pTxContestPage)
            pContest->commitContestCall();
        return;
    }
    if (CLogbarContest *pContest = activeContestPage())
        pContest->commitContestCall();
}

void LogBar::beginCallTransmit(bool bOn)
{
    if (CLogbarContest *pContest = activeContestPage())
        pContest->beginCallTransmit(bOn);
}

bool LogBar::isManualNr()
{
    CLogbarContest *pContest = activeContestPage();
    return pContest && pContest->isManualNr();
}

bool LogBar::isExchangeEmpty()
{
    // The contest page judges its own field and placeholder, so a proposed exchange counts as
    // present; otherwise the record alone decides.
    if (CLogbarContest *pContest = activeContestPage())
        return pContest->isExchangeEmpty();
    CLogbarBaseWidget *pPage = activePage();
    return (pPage ? pPage->currentQso() : &m_qsoDefault)->stExchgRcvd.isEmpty();
}

// The do-while makes the macro one statement that needs its semicolon. A call with several
// arguments, such as slotSetSP(sender, sp), still passes as one macro argument, because its commas
// stand inside parentheses.
#define KOVA_TO_ACTIVE(call)                                                                                           \
    do {                                                                                                               \
        if (CLogbarBaseWidget *pPage = activePage())                                                                   \
            pPage->call;                                                                                               \
    } while (false)

void LogBar::onShowHideColumn(QAction *act)
{
    KOVA_TO_ACTIVE(onShowHideColumn(act));
}

void LogBar::toUpper(QString str)
{
    KOVA_TO_ACTIVE(toUpper(str));
}

void LogBar::clear()
{
    KOVA_TO_ACTIVE(clear());
}

void LogBar::slotSentSpot()
{
    KOVA_TO_ACTIVE(slotSentSpot());
}

void LogBar::onNameChaned(QString str)
{
    KOVA_TO_ACTIVE(onNameChaned(str));
}

void LogBar::onQTHChaned(QString str)
{
    KOVA_TO_ACTIVE(onQTHChaned(str));
}

void LogBar::onLocatorChaned(QString str)
{
    KOVA_TO_ACTIVE(onLocatorChaned(str));
}

void LogBar::onQslManagerChaned(QString str)
{
    KOVA_TO_ACTIVE(onQslManagerChaned(str));
}

void LogBar::onNotesChaned(QString str)
{
    KOVA_TO_ACTIVE(onNotesChaned(str));
}

void LogBar::slotLogCallChanged(QString str)
{
    KOVA_TO_ACTIVE(slotLogCallChanged(str));
}

void LogBar::slotLogRstChanged(QString str)
{
    KOVA_TO_ACTIVE(slotLogRstChanged(str));
}

void LogBar::slotLogExchChanged(QString str)
{
    KOVA_TO_ACTIVE(slotLogExchChanged(str));
}

void LogBar::slotLogBarDxSelected(CKovDxData data)
{
    KOVA_TO_ACTIVE(slotLogBarDxSelected(data));
}

void LogBar::slotChangeCallBookSettings(bool _bUseCallBook)
{
    KOVA_TO_ACTIVE(slotChangeCallBookSettings(_bUseCallBook));
}

void LogBar::slotContestActive()
{
    KOVA_TO_ACTIVE(slotContestActive());
}

// The hidden page needs this too: setContestMode starts the contest record from the frequencies,
// band and mode the contest page already holds, and these would be stale if only the DX page had
// followed the radio.
void LogBar::slotSetFqToLogBar(uint fq)
{
    toBoth([fq](CLogbarBaseWidget *pPage) { pPage->slotSetFqToLogBar(fq); });
}

void LogBar::slotSetAudioFqToLogBar(uint fq)
{
    toBoth([fq](CLogbarBaseWidget *pPage) { pPage->slotSetAudioFqToLogBar(fq); });
}

void LogBar::slotSetModeToLogBar(QString _mode, QString _stSubModeName)
{
    toBoth([&](CLogbarBaseWidget *pPage) { pPage->slotSetModeToLogBar(_mode, _stSubModeName); });
}

// Forwarded to the active page only; the hidden one still learns of sub-mode changes through its
// own hub connection, made in the base class constructor.
void LogBar::slotCatSubModeChanged(QObject *sender, CatSubModes _subMode)
{
    KOVA_TO_ACTIVE(slotCatSubModeChanged(sender, _subMode));
}

void LogBar::slotSetSP(QObject *sender, bool sp)
{
    toBoth([&](CLogbarBaseWidget *pPage) { pPage->slotSetSP(sender, sp); });
}

void LogBar::slotSaveQSO()
{
    KOVA_TO_ACTIVE(slotSaveQSO());
}

void LogBar::slotRxRstChanged(QString str)
{
    KOVA_TO_ACTIVE(slotRxRstChanged(str));
}

void LogBar::slotTxRstChanged(QString str)
{
    KOVA_TO_ACTIVE(slotTxRstChanged(str));
}

void LogBar::slotLogLocatorChanged(QString str)
{
    KOVA_TO_ACTIVE(slotLogLocatorChanged(str));
}

void LogBar::slotLogRstExhnageChanged(QObject *sender, QString _exchange, QString _exchRecv)
{
    KOVA_TO_ACTIVE(slotLogRstExhnageChanged(sender, _exchange, _exchRecv));
}

void LogBar::slotCatBarbandChanged(QObject *sender, int fq)
{
    KOVA_TO_ACTIVE(slotCatBarbandChanged(sender, fq));
}

void LogBar::slotCheckCallResult(QObject *sender, QsoData qsoData, int result)
{
    KOVA_TO_ACTIVE(slotCheckCallResult(sender, qsoData, result));
}

void LogBar::slotFillLogbar(QStringList fields)
{
    KOVA_TO_ACTIVE(slotFillLogbar(fields));
}

void LogBar::slotTabPressed()
{
    KOVA_TO_ACTIVE(slotTabPressed());
}

#undef KOVA_TO_ACTIVE

void LogBar::activateContest()
{
    setContestMode(true);
}

// A slot without argument, for the contest page's cancel signal; the constructor uses it too.
void LogBar::cancelContest()
{
    setContestMode(false);
}

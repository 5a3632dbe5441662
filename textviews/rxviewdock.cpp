/*
 * Keeps one receive dock active among those of a main window and lets the rest of the program
 * follow its mode. Focus and visibility changes end in onVisibilityChanged, which admits one
 * activation at a time and passes it to activate. That step greys out the other docks' text, marks
 * the title with "* ", records the dock in g_pFocusedRxDock and sends mode and frequency to the
 * log bar. Closing the active dock hands the role to another one. The destructor resets the shared
 * pointer, so it does not outlive its dock.
 */
#include "textviews/rxviewdock.h"

#include "contest/globalsettings.h"
#include "modehost/kovmode.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QTextEdit>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcRxView)

CRxViewDock *g_pFocusedRxDock = nullptr;

namespace {

// The activation gives this sheet to each dock in the window first and then recolours the active
// one.
const char *const kInactiveSheet = "QTextEdit{background-color: rgb(245, 219, 188);color: rgb(0, 0, 0);}";

// One activation at a time, process-wide.
bool g_bActivating = false;

QWidget *topWidget(QWidget *pWidget)
{
    while (pWidget && pWidget->parentWidget())
        pWidget = pWidget->parentWidget();
    return pWidget;
}

// The search covers only descendants of the top widget, so a dock without a parent is not in its
// own list.
QList<CRxViewDock *> receiveDocks(QWidget *pAny)
{
    QWidget *pTop = topWidget(pAny);
    return pTop ? pTop->findChildren<CRxViewDock *>() : QList<CRxViewDock *>();
}

// The receive text view and the transmit window's text view of a window.
void setTextSheets(CRxView *pView, const QString &stSheet)
{
    // Docks without a receive view pass null here.
    if (!pView)
        return;
    if (auto *pText = pView->findChild<CRxViewTextEdit *>(QStringLiteral("ViewCentral")))
        pText->setStyleSheet(stSheet);
    if (CTxView *pTx = pView->txView())
        pTx->textEdit()->setStyleSheet(stSheet);
}

QString unmarked(QString stTitle)
{
    // This takes out every "* " in the title, not just the leading one, so a title should not
    // contain that pair elsewhere.
    return stTitle.remove(QStringLiteral("* "));
}

// "Rx: " and the title after its first ":", blanks after the colon dropped;
// the whole title when it has none.
QString rxTitle(const QString &stMarkedTitle)
{
    // The active dock keeps its mark in front.
    const bool bMarked = stMarkedTitle.startsWith(QLatin1String("* "));
    // The mark is set aside first and put back at the end: "* Abc:  Def" becomes "* Rx: Def". A
    // title that reads "Rx: Def" comes out unchanged, so a second pass over it does no harm.
    const QString stTitle = bMarked ? stMarkedTitle.mid(2) : stMarkedTitle;
    const QString stMark = bMarked ? QStringLiteral("* ") : QString();
    const int i = stTitle.indexOf(QLatin1Char(':'));
    QString stRest = i < 0 ? stTitle : stTitle.mid(i + 1);
    int j = 0;
    while (j < stRest.size() && stRest.at(j) == QLatin1Char(' '))
        ++j;
    return stMark + QStringLiteral("Rx: ") + stRest.mid(j);
}

} // namespace

CRxViewDock::CRxViewDock(QWidget *parent) : CKovDockWidget(true, parent)
{
    setObjectName(QStringLiteral("RxViewDock"));
    setFocusPolicy(Qt::StrongFocus);
    setCustomTitleBar(true);
}

CRxViewDock::~CRxViewDock()
{
    if (g_pFocusedRxDock == this)
        g_pFocusedRxDock = nullptr;
}

CRxView *CRxViewDock::rxView() const
{
    // Null when the dock is still empty or holds another kind of widget.
    return qobject_cast<CRxView *>(widget());
}

void CRxViewDock::onVisibilityChanged(bool bShow, bool bForceUpdate)
{
    // A nested call for this dock (its own activation led back here) is
    // skipped.
    if (!m_mutexDock.tryLock())
        return;
    // The dock's lock is released before the call is queued. Held any longer, it would make the
    // queued call look like a nested one and be skipped.
    if (g_bActivating) {
        // Another dock is being activated: this one follows it.
        m_mutexDock.unlock();
        QPointer<CRxViewDock> pThis(this);
        QMetaObject::invokeMethod(
            this,
            [pThis, bShow, bForceUpdate] {
                if (pThis)
                    pThis->onVisibilityChanged(bShow, bForceUpdate);
            },
            Qt::QueuedConnection);
        return;
    }
    // The flag and the lock are handled here, around activate, because activate returns early in
    // several places and would otherwise leave them set.
    g_bActivating = true;
    activate(bShow, bForceUpdate);
    g_bActivating = false;
    m_mutexDock.unlock();
}

void CRxViewDock::retitle(const QString &stTitle)
{
    // The mark of the active dock belongs to the window title, so a new title must carry it over.
    const bool bMarked = windowTitle().startsWith(QLatin1String("* "));
    setWindowTitle(bMarked ? QStringLiteral("* ") + stTitle : stTitle);
}

void CRxViewDock::activate(bool bShow, bool bForceUpdate)
{
    // The mark goes even when the dock is being hidden; the rest applies only to a dock that is
    // shown.
    setWindowTitle(unmarked(windowTitle()));
    if (!bShow)
        return;
    const QString stInactive = QLatin1String(kInactiveSheet);
    for (CRxViewDock *pDock : receiveDocks(this)) {
        pDock->setWindowTitle(unmarked(pDock->windowTitle()));
        setTextSheets(pDock->rxView(), stInactive);
    }
    // The former view has to be read before the pointer is overwritten in the next line. It may be
    // this dock's own view.
    CRxView *pPrevious = g_pFocusedRxDock ? g_pFocusedRxDock->rxView() : nullptr;
    g_pFocusedRxDock = this;
    setWindowTitle(QStringLiteral("* ") + windowTitle());
    CRxView *pView = rxView();
    if (!pView)
        return;
    // The last mode sent is remembered per dock. After a switch from a dock with another mode it
    // may look unchanged although the log bar shows the other one, so a difference forces the
    // update.
    if (pPrevious && (pPrevious->modeName() != pView->modeName() || pPrevious->subModeName() != pView->subModeName()))
        bForceUpdate = true;
    const QString stMode = pView->modeName();
    // For FT8 and FT4 no sheet is set here, so the one from the loop above remains.
    if (!stMode.contains(QLatin1String("FT8")) && !stMode.contains(QLatin1String("FT4"))) {
        const QColor background = globalSettings ? globalSettings->textColor(0) : CGlobalSettings::defaultTextColor(0);
        setTextSheets(pView, QStringLiteral("QTextEdit{background-color: ") + background.name()
                                 + QStringLiteral(";color: rgb(0, 0, 0);}"));
    }
    const QList<SpectrumWidget *> spectra = CRxView::spectrumWidgets(pView);
    if (CKovMode *pMode = pView->mode()) {
        const double dRx = pMode->rxFrequency();
        // Compared with the value last sent, not last seen, so slow drift adds up: after 1500.0, a
        // value of 1500.8 is held back and 1501.5 is sent.
        if (std::abs(m_dLastRxFq - dRx) > 1.0 || bForceUpdate) {
            m_dLastRxFq = dRx;
            if (!spectra.isEmpty())
                spectra.first()->setAudioFqToLogBar(dRx);
        }
    }
    const QString stSubMode = pView->subModeName();
    if (stMode != m_stLastMode || bForceUpdate || stSubMode != m_stLastSubMode) {
        m_stLastMode = stMode;
        m_stLastSubMode = stSubMode;
        if (!spectra.isEmpty())
            emit spectra.first()->signalSetModeToLogBar(stMode, stSubMode);
        pView->updateStackControls();
        if (globalSettings)
            globalSettings->setCurrentMode(stMode, stSubMode);
    }
}

void CRxViewDock::onRxVisibilityChanged(CKovMode *pMode)
{
    qCInfo(lcRxView) << "onRxVisibilityChanged: kovMode == " << static_cast<void *>(pMode);
    // Only the first dock with this mode is shown and focused. The focus then leads through
    // focusInEvent to the activation.
    for (CRxViewDock *pDock : receiveDocks(this)) {
        CRxView *pView = pDock->rxView();
        if (pView && pView->mode() == pMode) {
            if (pDock->isHidden())
                pDock->show();
            pDock->setFocus();
            break;
        }
    }
}

void CRxViewDock::focusInEvent(QFocusEvent *pEvent)
{
    CKovDockWidget::focusInEvent(pEvent);
    if (!pEvent->gotFocus())
        return;
    // After the event: focus comes in while a show lays the docks out, and
    // the activation moves widgets into the main window's status bar.
    QPointer<CRxViewDock> pThis(this);
    QMetaObject::invokeMethod(
        this,
        [pThis] {
            if (!pThis)
                return;
            pThis->onVisibilityChanged(true, false);
            // By now another dock may have become the active one, so the stacks follow the shared
            // pointer and not this dock. This runs even when the activation found the mode
            // unchanged.
            if (CRxView *pActive = g_pFocusedRxDock ? g_pFocusedRxDock->rxView() : nullptr)
                pActive->updateStackControls();
        },
        Qt::QueuedConnection);
}

void CRxViewDock::paintEvent(QPaintEvent *)
{
    // No frame and no title of its own: the title bar widget draws them.
}

void CRxViewDock::closeEvent(QCloseEvent *pEvent)
{
    const QList<CRxViewDock *> docks = receiveDocks(this);
    if (g_pFocusedRxDock == this) {
        // Cleared before the other dock is activated, so activate does not take the closing dock
        // for the previous one.
        g_pFocusedRxDock = nullptr;
        for (CRxViewDock *pOther : docks) {
            if (pOther == this)
                continue;
            pOther->setVisible(true);
            // Pending events are handled between the steps, so that showing, raising and focusing
            // take effect in turn.
            QApplication::processEvents();
            pOther->raise();
            QApplication::processEvents();
            pOther->setFocus();
            // Called directly, as the activation that the focus event queues would come later.
            pOther->onVisibilityChanged(true, false);
            QApplication::processEvents();
            break;
        }
    }
    for (CRxViewDock *pDock : docks) {
        CRxView *pView = pDock->rxView();
        const QList<SpectrumWidget *> spectra = pView ? CRxView::spectrumWidgets(pView) : QList<SpectrumWidget *>();
        // Without a spectrum the dock's own title is reset. Otherwise the titles of the views
        // bound to each spectrum are, and the dock's title is not touched here.
        if (spectra.isEmpty()) {
            pDock->setWindowTitle(rxTitle(pDock->windowTitle()));
            continue;
        }
        for (SpectrumWidget *pSpectrum : spectra) {
            for (CRxView *pBound : pSpectrum->rxViews(pSpectrum))
                pBound->setWindowTitle(rxTitle(pBound->windowTitle()));
        }
    }
    CKovDockWidget::closeEvent(pEvent);
}

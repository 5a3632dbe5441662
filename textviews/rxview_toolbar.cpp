// CRxView's tool bar (mode list, mode settings, clear, tune, transmit
// controls, audio history), the main window's status-bar stacks that show
// it, and the keys typed into the window.

#include "app/widgets/kovdockwidget.h"
#include "app/widgets/menubutton.h"
#include "app/widgets/rightclicktoolbutton.h"
#include "contest/globalsettings.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "textviews/popupstatusbar.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Seconds of audio history the save button names in its tooltip.
constexpr int kHistorySeconds = 40;

QToolButton *iconButton(QWidget *pParent, const char *pszIcon, const QString &stToolTip, bool bCheckable)
{
    auto *pButton = new QToolButton(pParent);
    pButton->setIcon(QIcon(QLatin1String(pszIcon)));
    pButton->setToolTip(stToolTip);
    pButton->setCheckable(bCheckable);
    pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return pButton;
}

// The main window: the top of the widget tree (also while the dock floats).
QWidget *topWidget(QWidget *pWidget)
{
    // Asking for the window would stop at a floating dock, which is a window of its own; the
    // parent chain leads on to the main window.
    while (pWidget && pWidget->parentWidget())
        pWidget = pWidget->parentWidget();
    return pWidget;
}

// Yields null when the holder is missing, when its layout is not a stacked one, or when the layout
// bears another name. A caller can thus rely on having the right stack or none.
QStackedLayout *namedStack(QWidget *pBar, const char *pszWidget, const char *pszLayout)
{
    auto *pHolder = pBar->findChild<QWidget *>(QLatin1String(pszWidget));
    auto *pStack = pHolder ? qobject_cast<QStackedLayout *>(pHolder->layout()) : nullptr;
    return pStack && pStack->objectName() == QLatin1String(pszLayout) ? pStack : nullptr;
}

bool isVoiceModeName(const QString &stName)
{
    // The whole name must match, in either case: "fm" counts, "NFM" does not.
    for (const char *psz : {"SSB", "AM", "FM"}) {
        if (stName.compare(QLatin1String(psz), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void CRxView::createToolBar()
{
    // The view's own status bar stays hidden and merely holds the tool bar until
    // updateStackControls moves that into the main window.
    auto *pStatus =
        new PopupStatusBar(this, QIcon(QStringLiteral(":/autohide.png")), QIcon(QStringLiteral(":/ontop.png")));
    setStatusBar(pStatus);
    pStatus->hide();
    QToolBar *pBar = pStatus->toolBar();

    QToolButton *pClear = iconButton(this, ":/res/32x32/element_error.png", tr("Clear RX window"), false);
    pClear->setIconSize(QSize(32, 32));
    pClear->setObjectName(QStringLiteral("btnClear"));
    connect(pClear, &QToolButton::clicked, this, &CRxView::slotClear);

    m_pModeButton = new MenuButton(tr("Change Mode \nRight click for Mode settings"), this);
    m_pModeButton->setObjectName(QStringLiteral("btnModeList"));
    m_pModeButton->setMinimumHeight(26);
    m_pModeButton->setMinimumWidth(120);
    const QIcon iconMode(QStringLiteral(":/res/16x16/bullet_ball_green.png"));
    // Each action carries its mode name as data; checkActionByData looks for it here and
    // slotSelectNewMode hands it to SetMode.
    for (const QString &stName : modeRegistry().keys())
        m_pModeButton->addAction(iconMode, stName, stName);
    m_pModeButton->checkActionByData(true, m_stModeName);
    // The menu's left-click choice comes through the action group, the right click through the raw
    // mouse press.
    connect(m_pModeButton->actionGroup(), &QActionGroup::triggered, this, &CRxView::slotSelectNewMode);
    connect(m_pModeButton, &MenuButton::signalOnMousePress, this, &CRxView::slotBtnModeListMousePressEvent);
    // The receive text follows the global colours.
    if (globalSettings)
        connect(globalSettings, &CGlobalSettings::signalGlobalColorsChanged, this, &CRxView::applyTextStyles);

    QToolButton *pSettings = iconButton(this, ":/res/32x32/gear.png", tr("Mode settings..."), false);
    pSettings->setObjectName(QStringLiteral("btnModeSettings"));
    connect(pSettings, &QToolButton::clicked, this, &CRxView::ShowModeSettingsDialog);

    QToolButton *pTune = iconButton(this, ":/icon_tune.png", tr("Tune"), true);
    pTune->setObjectName(QStringLiteral("btnTune"));
    connect(pTune, &QToolButton::clicked, this, &CRxView::slotStartTune);

    QToolButton *pTx = iconButton(this, ":/res/32x32/pda2_out.png", tr("Show/hide Tx controls"), true);
    pTx->setObjectName(QStringLiteral("btnTxControls"));
    connect(pTx, &QToolButton::clicked, this, &CRxView::ShowHideTxControls);

    auto *pHistory = new QRightClickToolButton(this);
    pHistory->setObjectName(QStringLiteral("btnAudioHistory"));
    pHistory->setIcon(QIcon(QStringLiteral(":/res/32x32/arrow2_down_red.png")));
    pHistory->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pHistory->setToolTip(tr("Save audio history") + QStringLiteral(" (") + QString::number(kHistorySeconds)
                         + QStringLiteral(" sec)") + QStringLiteral("\nRight click to browse files"));
    connect(pHistory, &QToolButton::clicked, this, &CRxView::slotSaveAudioHistory);
    connect(pHistory, &QRightClickToolButton::rightClicked, this, &CRxView::slotBrowseAudioHistory);

    pBar->addWidget(m_pModeButton);
    pBar->addWidget(pSettings);
    // A widget in a QToolBar is shown and hidden through the action that addWidget returns, not
    // through the widget itself. The action is therefore kept for updateToolActions.
    m_pActClear = pBar->addWidget(pClear);
    pBar->addWidget(pTune);
    m_pActTxControls = pBar->addWidget(pTx);
    pBar->addWidget(pHistory);
}

QToolBar *CRxView::toolBar() const
{
    // The cast gives null when the status bar is not the one made in createToolBar, so callers
    // must test the result.
    auto *pStatus = qobject_cast<PopupStatusBar *>(statusBar());
    return pStatus ? pStatus->toolBar() : nullptr;
}

void CRxView::updateToolActions()
{
    // Weak-signal modes go without clear and transmit controls. The actions are tested because
    // they exist only once the tool bar has been built.
    if (m_pActClear)
        m_pActClear->setVisible(!m_bWeakSignal);
    if (m_pActTxControls)
        m_pActTxControls->setVisible(!m_bWeakSignal);
}

void CRxView::slotSelectNewMode(QAction *pAction)
{
    if (!pAction)
        return;
    // Events are processed around the mode change, so a second click could come in meanwhile; the
    // disabled entry keeps the same mode from being chosen again. The first processEvents also
    // lets the disabled state be painted.
    pAction->setEnabled(false);
    QApplication::processEvents();
    SetMode(pAction->data().toString());
    QApplication::processEvents();
    pAction->setEnabled(true);
}

void CRxView::slotBtnModeListMousePressEvent(QMouseEvent *pEvent)
{
    // Other buttons are left to the menu button's own handling.
    if (pEvent && pEvent->button() == Qt::RightButton)
        ShowModeSettingsDialog();
}

void CRxView::slotClear(bool)
{
    clearReceiver();
}

// The two stacks of the main window's status bar; false when either is
// missing or not named so.
bool CRxView::findStacks(QStackedLayout **ppRxStack, QStackedLayout **ppModeStack) const
{
    QWidget *pTop = topWidget(const_cast<CRxView *>(this));
    // If the climb ends at this view, there is no main window around it and so no stacks to use.
    if (!pTop || pTop == this)
        return false;
    // The main window's own bar: a direct child (a replaced one may linger
    // until it is deleted, so each is asked).
    for (QStatusBar *pBar : pTop->findChildren<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        *ppRxStack = namedStack(pBar, "rxControlWidget", "RxStackControls");
        *ppModeStack = namedStack(pBar, "controlWidget", "StackControls");
        if (*ppRxStack && *ppModeStack)
            return true;
    }
    // One of the two pointers may have been set even so; they are valid only after a true result.
    return false;
}

// Takes a mode's controls back from the main window's stack into this view's status bar. Nothing
// happens if the mode has no controls or the stack does not hold them.
void CRxView::reclaimModeControls(CKovMode *pMode)
{
    QStackedLayout *pRxStack = nullptr;
    QStackedLayout *pModeStack = nullptr;
    QWidget *pControls = pMode ? pMode->rxControlWidget() : nullptr;
    if (!pControls || !findStacks(&pRxStack, &pModeStack) || pModeStack->indexOf(pControls) < 0)
        return;
    // Removing a widget from a layout does not change its parent. Adding it to this view's bar
    // does, so the controls no longer belong to the main window's widget tree.
    pModeStack->removeWidget(pControls);
    statusBar()->addWidget(pControls);
}

// Brings this view's mode controls and tool bar to the front of the main window's two stacks. What
// other views have put there stays in the stacks behind them, so switching between views only
// changes the current page.
void CRxView::updateStackControls()
{
    QStackedLayout *pRxStack = nullptr;
    QStackedLayout *pModeStack = nullptr;
    if (!findStacks(&pRxStack, &pModeStack))
        return;
    if (m_pMode) {
        QWidget *pControls = m_pMode->rxControlWidget();
        if (pControls && pModeStack->currentWidget() != pControls) {
            // The controls are added once; later calls only select them, which keeps the stack
            // free of duplicates.
            if (pModeStack->indexOf(pControls) < 0)
                pModeStack->addWidget(pControls);
            pModeStack->setCurrentWidget(pControls);
        }
    } else if (pModeStack->count() > 0) {
        // Without a mode the first page is shown, provided the stack has one.
        pModeStack->setCurrentIndex(0);
    }
    QToolBar *pBar = toolBar();
    if (pBar && pRxStack->currentWidget() != pBar) {
        // A tool bar the stack holds already moves to its end.
        if (pRxStack->indexOf(pBar) >= 0)
            pRxStack->removeWidget(pBar);
        pRxStack->addWidget(pBar);
        pRxStack->setCurrentWidget(pBar);
    }
}

void CRxView::keyPressEvent(QKeyEvent *pEvent)
{
    // Accepted before any test, so a key that is ignored below does not travel on to the parent
    // widgets either.
    pEvent->accept();
    // Shift counts as a modifier here, as does the keypad flag, so such keys end at this point.
    if (pEvent->modifiers() != Qt::NoModifier || !m_pMode || m_bWeakSignal)
        return;
    // The transmit view is made on the first key that gets this far, and the pointer back to this
    // view is set at once. This comes before the voice test, so voice modes get a view as well,
    // but no typing.
    if (!m_pTxView) {
        m_pTxView = createTxView();
        m_pTxView->m_pRxView = this;
    }
    if (isVoiceModeName(m_stModeName))
        return;
    // A hidden dock must be shown first, as its editor could not take the focus.
    if (m_pTxDock && m_pTxDock->isHidden())
        m_pTxDock->show();
    m_pTxView->setFocus();
    CTxViewTextEdit *pEdit = m_pTxView->textEdit();
    pEdit->setFocus();
    // The key that opened the transmit window is passed on, so the first typed character is not
    // lost. sendEvent returns only after delivery, so the event stays valid throughout.
    QApplication::sendEvent(pEdit, pEvent);
    // As if the pointer left the receive text: a paused view resumes.
    if (QWidget *pText = centralWidget()) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(pText, &leave);
    }
}

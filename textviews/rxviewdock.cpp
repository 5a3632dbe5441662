#include "textviews/rxviewdock.h"

#include "textviews/rxview.h"

CRxViewDock *g_pFocusedRxDock = nullptr;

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

void CRxViewDock::onVisibilityChanged(bool bShow, bool)
{
    if (!bShow)
        return;
    g_pFocusedRxDock = this;
    // The main window's status bar shows the active window's tool bar.
    if (auto *pView = qobject_cast<CRxView *>(widget()))
        pView->updateStackControls();
}

void CRxViewDock::onRxVisibilityChanged(CKovMode *) {}

void CRxViewDock::closeEvent(QCloseEvent *pEvent)
{
    if (g_pFocusedRxDock == this)
        g_pFocusedRxDock = nullptr;
    CKovDockWidget::closeEvent(pEvent);
}

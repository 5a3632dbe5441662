#include "textviews/rxviewdock.h"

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
    if (bShow)
        g_pFocusedRxDock = this;
}

void CRxViewDock::onRxVisibilityChanged(CKovMode *) {}

void CRxViewDock::closeEvent(QCloseEvent *pEvent)
{
    if (g_pFocusedRxDock == this)
        g_pFocusedRxDock = nullptr;
    CKovDockWidget::closeEvent(pEvent);
}

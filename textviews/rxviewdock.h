#pragma once

#include "app/widgets/kovdockwidget.h"

class CKovMode;
class CRxViewDock;

// The dock of the receive window the operator activated last; null when
// none is, and cleared when that dock closes or goes away. GUI thread only.
extern CRxViewDock *g_pFocusedRxDock;

// The dock that holds one receive window (object name "RxViewDock").
class CRxViewDock : public CKovDockWidget
{
    Q_OBJECT
public:
    explicit CRxViewDock(QWidget *parent = nullptr);
    ~CRxViewDock() override;

public slots:
    // bShow true makes this dock the active receive dock.
    void onVisibilityChanged(bool bShow, bool bForceUpdate);
    void onRxVisibilityChanged(CKovMode *pMode);

protected:
    void closeEvent(QCloseEvent *pEvent) override;
};

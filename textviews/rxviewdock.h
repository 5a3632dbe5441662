#pragma once

#include "app/widgets/kovdockwidget.h"

#include <QMutex>
#include <QString>

class CKovMode;
class CRxView;
class CRxViewDock;

// The dock of the receive window the operator activated last; null when
// none is, and cleared when that dock closes or goes away. GUI thread only.
extern CRxViewDock *g_pFocusedRxDock;

// The dock that holds one receive window (object name "RxViewDock"). The
// active dock's title starts with "* " and its window's text views take the
// "Background" colour; the others are beige. Activation tells the spectrum
// (and through it the log bar) the receive frequency and the mode, and sets
// the global mode, each only when it changed since this dock last said so.
//
// Threading: GUI thread only. An activation that leads back to the same
// dock while it runs is skipped; one of another dock runs after it.
class CRxViewDock : public CKovDockWidget
{
    Q_OBJECT
public:
    explicit CRxViewDock(QWidget *parent = nullptr);
    ~CRxViewDock() override;

    CRxView *rxView() const;
    // A new title; the active dock keeps its "* " in front of it.
    void retitle(const QString &stTitle);

public slots:
    void onRxVisibilityChanged(CKovMode *pMode);
    // bShow true makes this dock the active receive dock.
    void onVisibilityChanged(bool bShow, bool bForceUpdate);
    void onVisibilityChanged(bool bShow) { onVisibilityChanged(bShow, false); }

protected:
    void focusInEvent(QFocusEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void activate(bool bShow, bool bForceUpdate);

    QMutex m_mutexDock;
    QString m_stLastMode;
    QString m_stLastSubMode;
    double m_dLastRxFq = 0;
};

// The receive window's place among the main window's panels: its dock and
// its record in the saved panels.

#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QSettings>

CRxViewDock *CRxView::findDock(const CRxView *pView)
{
    for (QWidget *pWidget = pView ? pView->parentWidget() : nullptr; pWidget; pWidget = pWidget->parentWidget()) {
        if (auto *pDock = qobject_cast<CRxViewDock *>(pWidget))
            return pDock->objectName() == QLatin1String("RxViewDock") ? pDock : nullptr;
    }
    return nullptr;
}

CRxViewDock *CRxView::findDock() const
{
    return findDock(this);
}

// The window's own keys beyond the mode come with its settings; the mode
// name is read by the main window before the window is built.
void CRxView::restoreSettings(int iIndex, QSettings *pSettings, QDockWidget *)
{
    pSettings->beginGroup(QStringLiteral("Rx%1").arg(iIndex));
    pSettings->endGroup();
}

void CRxView::saveSettings(int iIndex, QSettings *pSettings, QDockWidget *)
{
    pSettings->beginGroup(QStringLiteral("Rx%1").arg(iIndex));
    pSettings->setValue(QStringLiteral("ModeName"), m_stModeName);
    pSettings->endGroup();
}

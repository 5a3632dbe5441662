/*
 * Passes the spectrum windows' requests on to the main window and builds only the CAT panel's dock
 * itself. It holds a plain reference, so the window must outlive it.
 */
#include "app/mainspectrumhost.h"

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "cathost/bandswidget.h"
#include "cathost/cattitlebar.h"
#include "spectrum/spectrumwidget.h"

#include <QDockWidget>

MainSpectrumHost::MainSpectrumHost(MainWindow &window) : m_window(window)
{
    setInstance(this);
}

MainSpectrumHost::~MainSpectrumHost()
{
    // A host registered later stays in place; only this object's own registration is withdrawn.
    if (instance() == this)
        setInstance(nullptr);
}

CSpectrumTitleBar *MainSpectrumHost::catTitleBar(const QString &stName)
{
    return m_window.catTitleBar(stName);
}

CSpectrumCatPanel *MainSpectrumHost::catPanelFor(QWidget *pWidget)
{
    return m_window.catBandsPanelFor(pWidget);
}

QDockWidget *MainSpectrumHost::createRxView(const QString &stModeName, SpectrumWidget *pSpectrum)
{
    // The true is bDeleteOnClose: closing the dock deletes it.
    return m_window.createRxView(stModeName, true, pSpectrum);
}

void MainSpectrumHost::focusLogBar()
{
    m_window.focusLogBar();
}

CSpectrumCatPanel *MainSpectrumHost::createCatPanel(SpectrumWidget *)
{
    auto *pPanel = new CBandsWidget(*CManagerSlotSignal::instance(), nullptr);
    pPanel->setObjectName(QStringLiteral("CATWidget"));
    pPanel->resize(pPanel->sizeHint());
    QDockWidget *pDock =
        m_window.createDock(QStringLiteral("CAT"), MainWindow::tr("CAT"), Qt::RightDockWidgetArea, pPanel, false);
    // The panel was made without a parent, so with no dock to hold it, it must be deleted here.
    if (!pDock) {
        delete pPanel;
        return nullptr;
    }
    m_window.addDockWidget(Qt::RightDockWidgetArea, pDock);
    pPanel->show();
    pDock->resize(pDock->sizeHint());
    pDock->raise();
    return pPanel;
}

#include "app/mainspectrumhost.h"

#include "app/mainwindow.h"
#include "cathost/bandswidget.h"
#include "cathost/cattitlebar.h"
#include "spectrum/spectrumwidget.h"

MainSpectrumHost::MainSpectrumHost(MainWindow &window) : m_window(window)
{
    setInstance(this);
}

MainSpectrumHost::~MainSpectrumHost()
{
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
    return m_window.createRxView(stModeName, true, pSpectrum);
}

void MainSpectrumHost::focusLogBar()
{
    m_window.focusLogBar();
}

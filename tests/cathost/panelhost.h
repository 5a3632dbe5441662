#pragma once

// The main window's CAT bar registry as a test keeps it: CAT bars by name
// and CAT panels by the window title of the bar that asks.

#include "cathost/bandswidget.h"
#include "spectrum/spectrumhost.h"

#include <QMap>
#include <QString>

class PanelHost final : public CSpectrumHost
{
public:
    PanelHost() { setInstance(this); }
    ~PanelHost() override { setInstance(nullptr); }
    CSpectrumTitleBar *catTitleBar(const QString &stName) override { return m_mapBars.value(stName); }
    CSpectrumCatPanel *catPanelFor(QWidget *pWidget) override
    {
        return pWidget ? m_mapPanels.value(pWidget->windowTitle()) : nullptr;
    }
    QDockWidget *createRxView(const QString &, SpectrumWidget *) override { return nullptr; }
    void focusLogBar() override {}

    QMap<QString, CSpectrumTitleBar *> m_mapBars;
    QMap<QString, CBandsWidget *> m_mapPanels;
};

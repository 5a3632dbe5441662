#pragma once

#include "spectrum/spectrumhost.h"

class MainWindow;

// The main window as the spectrum windows' host: the CAT bar registry, new
// receive windows under a spectrum, the log bar's focus and the KiwiSDR
// bar's CAT panel. Registered by
// the window for its lifetime.
class MainSpectrumHost final : public CSpectrumHost
{
public:
    explicit MainSpectrumHost(MainWindow &window);
    ~MainSpectrumHost() override;

    CSpectrumTitleBar *catTitleBar(const QString &stName) override;
    CSpectrumCatPanel *catPanelFor(QWidget *pWidget) override;
    QDockWidget *createRxView(const QString &stModeName, SpectrumWidget *pSpectrum) override;
    void focusLogBar() override;
    CSpectrumCatPanel *createCatPanel(SpectrumWidget *pSpectrum) override;

private:
    MainWindow &m_window;
};

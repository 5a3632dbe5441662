#pragma once

#include <QString>
#include <QtGlobal>

class CSpectrumCatPanel;
class CSpectrumTitleBar;
class QDockWidget;
class QWidget;
class SpectrumWidget;

// What a spectrum window asks of the main window, which lives above it: the
// CAT bars by name, a new receive window under a spectrum and the log bar's
// focus. The main window registers itself for its lifetime; outside it
// instance() is null and the spectrum skips what it would ask.
//
// Threading: GUI thread only.
class CSpectrumHost
{
public:
    virtual ~CSpectrumHost() = default;

    // The CAT bar named so; for an unknown name the first bar in name order,
    // or null without any CAT bar.
    virtual CSpectrumTitleBar *catTitleBar(const QString &stName) = 0;
    // The VFO panel of the CAT dock registered under the widget's own window
    // title; null for an empty or unknown title.
    virtual CSpectrumCatPanel *catPanelFor(QWidget *pWidget)
    {
        Q_UNUSED(pWidget)
        return nullptr;
    }
    // A new receive window for the mode, docked under the spectrum; null
    // when none could be made.
    virtual QDockWidget *createRxView(const QString &stModeName, SpectrumWidget *pSpectrum) = 0;
    // The log bar's input takes the keyboard focus.
    virtual void focusLogBar() = 0;
    // A new CAT panel for the spectrum, docked as "CAT" on the right (the
    // KiwiSDR bar's, which has no CAT dock of its own); null when none can
    // be made.
    virtual CSpectrumCatPanel *createCatPanel(SpectrumWidget *pSpectrum)
    {
        (void)pSpectrum;
        return nullptr;
    }

    static CSpectrumHost *instance();
    static void setInstance(CSpectrumHost *pHost);
};

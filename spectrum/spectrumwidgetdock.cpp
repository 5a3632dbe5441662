/*
 * Gives a dock window a frame in its title bar's colour and switches it between dockable and
 * floating-only. When the window floats or docks, the slot connected in the constructor updates
 * the bar's highlight, takes the allowed areas from the bar's flag if floating, and restyles the
 * frame. The toggle slot writes that same flag, so a later float keeps the choice.
 */
#include "spectrum/spectrumwidgetdock.h"

#include "spectrum/spectrumtitlebar.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

SpectrumWidgetDock::SpectrumWidgetDock(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("SpectrumDock"));
    connect(this, &QDockWidget::topLevelChanged, this, &SpectrumWidgetDock::slotTopLevelChanged);
}

void SpectrumWidgetDock::applyColor(const QString &stColor)
{
    m_stColor = stColor;
    setStyleSheet(QStringLiteral("QDockWidget { background-color: gray; border-style: outset; border-width: 2px; "
                                 "border-color: ")
                  + stColor + QStringLiteral("; } "));
}

// A partial set of areas counts as dockable: the first call goes to none, the second to all four.
void SpectrumWidgetDock::slotAllowDocking()
{
    auto *pBar = qobject_cast<CSpectrumTitleBar *>(titleBarWidget());
    if (pBar)
        pBar->setHighlighted(isFloating());
    if (allowedAreas() != Qt::NoDockWidgetArea) {
        setAllowedAreas(Qt::NoDockWidgetArea);
        if (pBar)
            pBar->setDockingDisabled(true);
    } else {
        setAllowedAreas(Qt::AllDockWidgetAreas);
        if (pBar)
            pBar->setDockingDisabled(false);
    }
}

void SpectrumWidgetDock::slotTopLevelChanged(bool bFloating)
{
    auto *pBar = qobject_cast<CSpectrumTitleBar *>(titleBarWidget());
    if (!pBar)
        return;
    pBar->setHighlighted(bFloating);
    const QString stColor = pBar->baseColor();
    if (bFloating)
        setAllowedAreas(pBar->isDockingDisabled() ? Qt::NoDockWidgetArea : Qt::AllDockWidgetAreas);
    applyColor(stColor);
}

bool SpectrumWidgetDock::event(QEvent *pEvent)
{
    return QDockWidget::event(pEvent);
}

void SpectrumWidgetDock::resizeEvent(QResizeEvent *pEvent)
{
    QDockWidget::resizeEvent(pEvent);
}

// The bar is told before the base class handles the close.
void SpectrumWidgetDock::closeEvent(QCloseEvent *pEvent)
{
    if (auto *pBar = qobject_cast<CSpectrumTitleBar *>(titleBarWidget()))
        pBar->setSaveSettingsOnDestroy(false);
    QDockWidget::closeEvent(pEvent);
}

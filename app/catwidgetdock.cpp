/*
 * Ties a dock to the CAT or spectrum bar that serves as its title bar: floating, title and docking
 * changes are passed to the bar, and a close leaves a mark that decides at destruction whether the
 * bar's saved settings go too. The bar is looked up afresh by type when needed, so a dock without
 * one skips those steps.
 */
#include "app/catwidgetdock.h"

#include "cathost/cattitlebar.h"
#include "config/settings.h"
#include "spectrum/spectrumtitlebar.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>

namespace {
const char kDockStyle[] = "QDockWidget { background-color: gray; border-style: outset; border-width: 2px; } ";
}

CCatWidgetDock::CCatWidgetDock(QWidget *parent) : QDockWidget(parent)
{
    connect(this, &QDockWidget::topLevelChanged, this, &CCatWidgetDock::slotTopLevelChanged);
}

CCatWidgetDock::~CCatWidgetDock()
{
    // The driver lets pending events run while it closes its ports; that
    // must happen while the dock's widgets still stand.
    if (auto *pBar = qobject_cast<CCatTitleBar *>(titleBarWidget()))
        pBar->unloadCatDriver();
    // Read only after the unload, because events handled during it can still change the mark.
    if (m_bForget)
        forgetSettingsGroup();
}

CSpectrumTitleBar *CCatWidgetDock::spectrumTitleBar() const
{
    return qobject_cast<CSpectrumTitleBar *>(titleBarWidget());
}

void CCatWidgetDock::slotAllowDocking()
{
    CSpectrumTitleBar *pBar = spectrumTitleBar();
    if (!pBar)
        return;
    pBar->setHighlighted(isFloating());
    // Toggles on the dock's own state: even one allowed area counts as allowed and is switched
    // off. The bar is told each time, because slotTopLevelChanged() later reads the choice back
    // from it.
    if (allowedAreas() != Qt::NoDockWidgetArea) {
        setAllowedAreas(Qt::NoDockWidgetArea);
        pBar->setDockingDisabled(true);
    } else {
        setAllowedAreas(Qt::AllDockWidgetAreas);
        pBar->setDockingDisabled(false);
    }
}

void CCatWidgetDock::setBaseColor(QString strBaseColor)
{
    m_stBaseColor = strBaseColor;
    setStyleSheet(QString::fromLatin1(kDockStyle));
}

void CCatWidgetDock::slotTopLevelChanged()
{
    CSpectrumTitleBar *pBar = spectrumTitleBar();
    if (!pBar)
        return;
    pBar->setHighlighted(isFloating());
    // Only a floating dock takes its areas from the bar's flag; a docked one keeps those it has.
    if (isFloating())
        setAllowedAreas(pBar->isDockingDisabled() ? Qt::NoDockWidgetArea : Qt::AllDockWidgetAreas);
    setBaseColor(m_stBaseColor);
}

bool CCatWidgetDock::event(QEvent *pEvent)
{
    switch (pEvent->type()) {
    case QEvent::WindowTitleChange:
        if (QWidget *pBar = titleBarWidget())
            pBar->setWindowTitle(windowTitle());
        break;
    case QEvent::ToolTip: {
        auto *pHelp = static_cast<QHelpEvent *>(pEvent);
        QWidget *pContent = widget();
        // Both are in the dock's coordinates. Over the panel the dock shows no tip of its own, and
        // returning true keeps the event from QDockWidget.
        if (pContent && pContent->geometry().contains(pHelp->pos())) {
            QToolTip::hideText();
            pEvent->ignore();
        } else {
            QToolTip::showText(QCursor::pos(), toolTip(), this);
        }
        return true;
    }
    case QEvent::Show:
        // Shown again after a close: the operator keeps the bar after all.
        if (m_bForget) {
            m_bForget = false;
            if (CSpectrumTitleBar *pBar = spectrumTitleBar())
                pBar->setSaveSettingsOnDestroy(true);
        }
        break;
    default:
        break;
    }
    return QDockWidget::event(pEvent);
}

void CCatWidgetDock::closeEvent(QCloseEvent *pEvent)
{
    m_bForget = true;
    // The bar is a child and is destroyed after the dock's destructor body has removed the group,
    // so a bar still saving itself would write the group back.
    if (QWidget *pBar = titleBarWidget(); pBar && pBar->inherits("CCatTitleBar"))
        static_cast<CSpectrumTitleBar *>(pBar)->setSaveSettingsOnDestroy(false);
    QDockWidget::closeEvent(pEvent);
}

void CCatWidgetDock::forgetSettingsGroup()
{
    Settings settings;
    settings.beginGroup(QStringLiteral("CAT_SettingsData"));
    settings.beginGroup(QStringLiteral("SpectrumTitleBar"));
    // A file that cannot be written keeps the group; never loop on it.
    const QString stGroup = catBarGroupKey(objectName());
    // An absent group ends this at once; otherwise it takes at most four passes.
    for (int i = 0; i < 4 && settings.childGroups().contains(stGroup); ++i) {
        settings.beginGroup(stGroup);
        settings.remove(QString());
        settings.endGroup();
        settings.remove(stGroup);
    }
    settings.endGroup();
    settings.endGroup();
}

// Restoring the panels at start and saving them at close; the first show,
// a further spectrum window and the KiwiSDR window's toggle.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include "cathost/bandswidget.h"
#include "cathost/cattitlebar.h"
#include "config/configurationpage.h"
#include "config/personaldatadlg.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/userprompt.h"
#include "spectrum/spectrumwidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {
constexpr int kKiwiDeviceId = 999;
constexpr int kNoSoundDeviceDelayMs = 5000;

// Runs its call once, when the window is first exposed: the platform has
// then mapped it at the size it keeps (a window manager's placement
// included), and the first frame is not painted yet. Watched from the
// window's own filter, which sees the expose before the widget paints.
class FirstExposeCall : public QObject
{
public:
    FirstExposeCall(QWindow *pWindow, std::function<void()> fnCall) : QObject(pWindow), m_fnCall(std::move(fnCall))
    {
        pWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Expose && m_fnCall && static_cast<QWindow *>(pWatched)->isExposed()) {
            pWatched->removeEventFilter(this);
            const std::function<void()> fnCall = std::move(m_fnCall);
            m_fnCall = nullptr;
            deleteLater();
            fnCall();
        }
        return false;
    }

private:
    std::function<void()> m_fnCall;
};

// Children of that name in every dock of the window, in child order.
template <typename T> QList<T *> dockChildren(const QMainWindow &window, const QString &stName)
{
    QList<T *> found;
    for (QDockWidget *pDock : window.findChildren<QDockWidget *>()) {
        for (T *pChild : pDock->findChildren<T *>(stName)) {
            if (!found.contains(pChild))
                found.append(pChild);
        }
    }
    return found;
}
bool isDocked(const QMainWindow &window, QDockWidget *pDock)
{
    return !pDock->isHidden() && !pDock->isFloating() && window.dockWidgetArea(pDock) != Qt::NoDockWidgetArea;
}
} // namespace

int MainWindow::noSoundDeviceDelayMs()
{
    return kNoSoundDeviceDelayMs;
}

void MainWindow::showNoSoundDeviceMessage(QWidget *)
{
    UserPrompt::instance()->critical(
        tr("Sound device"),
        tr("The Kova-4 did not find any sound device.\n\nPlease check the availability and soundness of the audio "
           "equipment and select the desired sound device in the settings of the Kova4 software."));
}

void MainWindow::restorePanels()
{
    Settings settings;
    if (g_pSoundDevices)
        g_pSoundDevices->restoreSettings(&settings);

    // The page normalises the record; the values stay as they were.
    {
        PersonalDataDlg page(m_personalData);
        m_personalData = page.personalData();
    }
    {
        CConfigurationPage page(m_generalSettings);
        m_generalSettings = page.generalSettings();
    }
    applyUdpService();
    logStartupPhase("sound settings");

    // The log bar first: the cluster and map builders connect to it.
    createControlBar();
    logStartupPhase("macro bar");
    createLogBarDock();
    logStartupPhase("log bar");
    createDxClusterDock();
    logStartupPhase("cluster panel");
    createQsoStatisticDock();
    logStartupPhase("statistic bar");
    createEarthMapDock();
    logStartupPhase("earth map");
    restoreCatBars();
    logStartupPhase("fixed docks");

    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("RxViews"));
    const int iRxCount = settings.value(QStringLiteral("count"), 0).toInt();
    for (int i = 0; i < iRxCount; ++i) {
        settings.beginGroup(QStringLiteral("Rx%1").arg(i));
        const QString stMode = settings.value(QStringLiteral("ModeName"), QString()).toString();
        settings.endGroup();
        QDockWidget *pDock = createRxView(stMode, true, nullptr);
        if (auto *pView = pDock->findChild<CRxView *>())
            pView->restoreSettings(i, &settings, pDock);
    }
    settings.endGroup();
    logStartupPhase("receive windows");

    settings.beginGroup(QStringLiteral("Spectrums"));
    settings.beginGroup(QStringLiteral("Spectrum %1").arg(0));
    const int iIndex = settings.value(QStringLiteral("soundInfoIndex"), -1).toInt();
    const QString stKey = settings.value(QStringLiteral("soundInfoKey"), QString()).toString();
    settings.endGroup();
    const int iDeviceId =
        g_pSoundDevices && (iIndex >= 0 || !stKey.isEmpty()) ? g_pSoundDevices->deviceIdByKey(stKey) : -1;
    QDockWidget *pSpectrumDock = createSpectrumDock(iDeviceId, &settings);
    if (auto *pSpectrum = pSpectrumDock->findChild<SpectrumWidget *>()) {
        pSpectrum->restoreSettings(0, &settings, pSpectrumDock);
        for (CRxView *pView : pSpectrum->rxViews())
            connectRxViewToSpectrum(pView, pSpectrum);
    }
    settings.endGroup();
    settings.endGroup();

    logStartupPhase("spectrum windows");
    restorePanelGeometry();
    connectSpectrumWiring();

    if (g_pSoundDevices && !g_pSoundDevices->hasInputDevice())
        QTimer::singleShot(noSoundDeviceDelayMs(), this, [this] { showNoSoundDeviceMessage(this); });

    focusFirstRxView();
}

void MainWindow::restoreCatBars()
{
    Settings settings;
    settings.beginGroup(QStringLiteral("CAT_SettingsData"));
    settings.beginGroup(QStringLiteral("SpectrumTitleBar"));
    QStringList names;
    for (const QString &stKey : settings.childGroups())
        names << catBarNameFromGroupKey(stKey);
    if (names.isEmpty())
        names << QStringLiteral(" N/A ");
    createCatDock(&settings, names.first());
    settings.endGroup();
    settings.endGroup();
}

bool MainWindow::restorePanelGeometry()
{
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = settings.value(QStringLiteral("state")).toByteArray();
    settings.endGroup();
    if (state.isEmpty())
        return false;
    restoreState(state, 0);
    return true;
}

void MainWindow::settleLayout()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout()->activate();
}

void MainWindow::arrangeShownPanels()
{
    // Before the first show the docks' sizes mean nothing: the saved
    // arrangement is applied again with the window's real size, or the
    // first-start one made. Its steps each measure the docks as the one
    // before left them (the macro bar lays its pages out anew at each size),
    // so the layout requests are settled between them; at the end, so that
    // the first frame shows the arrangement.
    settleLayout();
    if (!restorePanelGeometry()) {
        placeFirstStartDocks();
        settleLayout();
        keepUprightTitles();
        settleLayout();
        fitPagesInRows();
    }
    settleLayout();
}

QSize MainWindow::pageNeed(const QScrollArea *pArea)
{
    // The page as it asks, with the area's frame. The CAT panel lays its
    // band buttons out in as many columns as its width holds, and asks for
    // the width of the columns it has now (its minimum too, while it drops
    // a column at each pass): widened for them it took the macro bar's
    // width. It needs the width of one column.
    const QWidget *pPage = pArea->widget();
    QSize need = pPage->sizeHint();
    if (const auto *pBands = qobject_cast<const CBandsWidget *>(pPage))
        need.setWidth(pBands->oneColumnWidth());
    return need + QSize(2 * pArea->frameWidth(), 2 * pArea->frameWidth());
}

int MainWindow::uprightTitleHeight(const QDockWidget *pDock)
{
    QWidget *pTitle = pDock->titleBarWidget();
    if (!pTitle || !pTitle->isVisible() || !pTitle->layout())
        return 0;
    const QSize title = pTitle->layout()->minimumSize();
    return title.height() > title.width() ? title.height() : 0;
}

bool MainWindow::shownInWindow(const QDockWidget *pDock) const
{
    // A dock tabbed behind another is not hidden, but lies outside the
    // window with a size of no meaning: resized, it changes its whole tab
    // group (the macro bar lost its width to the short log's page), and as
    // a donor of height it gave nothing.
    return isDocked(*this, const_cast<QDockWidget *>(pDock)) && rect().intersects(pDock->geometry());
}

void MainWindow::keepUprightTitles()
{
    // Each docked dock gets the height its upright title needs. Measured
    // on the docks as laid out now.
    layout()->activate();
    const QList<QDockWidget *> lDocks = findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDockWidget *pShort : lDocks) {
        const int iTitle = shownInWindow(pShort) ? uprightTitleHeight(pShort) : 0;
        // Held as its minimum, so that the passes that follow (the macro
        // bar's pages, the widths shared out again) do not squeeze it
        // again; not where the window could then no longer keep its size.
        if (iTitle > pShort->minimumHeight()) {
            const int iOldMin = pShort->minimumHeight();
            pShort->setMinimumHeight(iTitle);
            if (layout()->minimumSize().height() > height())
                pShort->setMinimumHeight(iOldMin);
        }
        growDockHeight(pShort, iTitle);
    }
}

QList<QPair<QDockWidget *, int>> MainWindow::heightDonors(QDockWidget *pShort, int iMissing) const
{
    // The docks of the other areas that have more than their minimum (the
    // macro bar keeps its height: shorter, it turns its pages into rows),
    // each with what it gives, until iMissing is covered.
    QList<QPair<QDockWidget *, int>> lDonors;
    for (QDockWidget *pDonor : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (iMissing <= 0)
            break;
        if (!shownInWindow(pDonor) || dockWidgetArea(pDonor) == dockWidgetArea(pShort)
            || pDonor->objectName() == QLatin1String("ControlBar"))
            continue;
        const int iMin =
            std::max({pDonor->minimumHeight(), pDonor->minimumSizeHint().height(), uprightTitleHeight(pDonor)});
        const int iGiven = std::min(iMissing, pDonor->height() - iMin);
        if (iGiven <= 0)
            continue;
        lDonors.append({pDonor, iGiven});
        iMissing -= iGiven;
    }
    return lDonors;
}

void MainWindow::growDockHeight(QDockWidget *pShort, int iHeight)
{
    // The height it lacks is taken from the donors, asked of resizeDocks
    // together, so that it squeezes nothing else in proportion.
    const int iMissing = iHeight - pShort->height();
    if (iMissing <= 0)
        return;
    QList<QDockWidget *> lResized {pShort};
    QList<int> lHeights {iHeight};
    for (const QPair<QDockWidget *, int> &donor : heightDonors(pShort, iMissing)) {
        lResized << donor.first;
        lHeights << donor.first->height() - donor.second;
    }
    resizeDocks(lResized, lHeights, Qt::Vertical);
}

bool MainWindow::growToPage(QDockWidget *pDock, int iMissing)
{
    int iSpare = 0;
    for (const QPair<QDockWidget *, int> &donor : heightDonors(pDock, iMissing))
        iSpare += donor.second;
    if (iMissing <= 0 || iSpare < iMissing)
        return false;
    growDockHeight(pDock, pDock->height() + iMissing);
    return true;
}

int MainWindow::minimumHeightWithNewDocks() const
{
    // The layout counts only the docks already shown; one added in this
    // pass of the event loop shows at the next (two receive windows opened
    // at once), and each such dock in the top area is a row of its own.
    int iHeight = layout()->minimumSize().height();
    const int iSeparator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    for (QDockWidget *pDock : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pDock->isHidden() && !pDock->testAttribute(Qt::WA_WState_ExplicitShowHide) && !pDock->isFloating()
            && dockWidgetArea(pDock) == Qt::TopDockWidgetArea)
            iHeight += pDock->minimumSizeHint().height() + iSeparator;
    }
    return iHeight;
}

QDockWidget *MainWindow::placeBesideReceiveWindow(QDockWidget *pDock)
{
    // Just added as a row of its own: kept there while the window can keep
    // its height with every dock at its minimum.
    if (minimumHeightWithNewDocks() <= height())
        return nullptr;
    QDockWidget *pMate = nullptr;
    for (QDockWidget *pOther : findChildren<CRxViewDock *>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool bClosed = pOther->isHidden() && pOther->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (pOther != pDock && !bClosed && !pOther->isFloating() && dockWidgetArea(pOther) == Qt::TopDockWidgetArea)
            pMate = pOther;
    }
    if (!pMate)
        return nullptr;
    // Side by side where both get the width they ask for (the FT8 panel's
    // buttons show their captions only at its hint's width), else a tab
    // in front of it with the whole width: the row keeps its height.
    const int iSeparator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    if (pMate->sizeHint().width() + iSeparator + pDock->sizeHint().width() <= width()) {
        splitDockWidget(pMate, pDock, Qt::Horizontal);
        if (layout()->minimumSize().width() <= width())
            return pMate;
    }
    tabifyDockWidget(pMate, pDock);
    // A row of tabs costs the window the height of its tab bar: the short
    // log, tabbed behind the macros at a first start, goes behind the
    // receive windows, so that the macros' row needs no tab bar of its own
    // (with both rows of tabs FT8 and RTTY were 21 px too high for a
    // 1280x800 screen).
    auto *pMacros = findChild<QDockWidget *>(QStringLiteral("ControlBar"), Qt::FindDirectChildrenOnly);
    auto *pShortLog = findChild<QDockWidget *>(QStringLiteral("dockQsoStatisticBar"), Qt::FindDirectChildrenOnly);
    if (pMacros && pShortLog && tabifiedDockWidgets(pMacros).contains(pShortLog))
        tabifyDockWidget(pMate, pShortLog);
    return pMate;
}

void MainWindow::shareRowWidth(QDockWidget *pLeft, QDockWidget *pRight)
{
    // As a tab, the one just opened in front.
    if (tabifiedDockWidgets(pLeft).contains(pRight)) {
        pRight->raise();
        return;
    }
    // Side by side, the one that was there keeps the width it asks for,
    // the new one gets the rest, each at least its minimum.
    if (!shownInWindow(pLeft) || !shownInWindow(pRight))
        return;
    const int iSeparator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int iRow = pLeft->width() + iSeparator + pRight->width();
    const int iRightMin = pRight->minimumSizeHint().width();
    const int iLeft =
        std::max(pLeft->minimumSizeHint().width(), std::min(pLeft->sizeHint().width(), iRow - iSeparator - iRightMin));
    resizeDocks({pLeft, pRight}, {iLeft, iRow - iSeparator - iLeft}, Qt::Horizontal);
}

QDockWidget *MainWindow::widestRowMate(QDockWidget *pDock) const
{
    // The docks of one row in an area overlap in their heights.
    QDockWidget *pWidest = nullptr;
    const QRect rect = pDock->geometry();
    const QList<QDockWidget *> lTabbed = tabifiedDockWidgets(pDock);
    for (QDockWidget *pMate : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A dock in the same tab group shares the place, not the row.
        if (pMate == pDock || pMate->isHidden() || pMate->isFloating() || dockWidgetArea(pMate) != dockWidgetArea(pDock)
            || lTabbed.contains(pMate))
            continue;
        const QRect mate = pMate->geometry();
        if (mate.top() >= rect.bottom() || mate.bottom() <= rect.top())
            continue;
        if (!pWidest || mate.width() > pWidest->width())
            pWidest = pMate;
    }
    return pWidest;
}

void MainWindow::applyFirstStartLayout()
{
    placeFirstStartDocks();
    // With a receive window restored in its row the macro bar lays its
    // pages out in rows once these sizes are applied, wider than measured
    // here: the upright titles and the widths are shared out again then.
    QTimer::singleShot(0, this, [this] {
        keepUprightTitles();
        QTimer::singleShot(0, this, &MainWindow::fitPagesInRows);
    });
}

void MainWindow::placeFirstStartDocks()
{
    // Without a saved arrangement the docks share each area by their size
    // hints, and the spectrum window asks for none: beside the map it got
    // no width at all. So at a first start the log bar gets a row of its own
    // across the window, under the receive windows, and the map stands to
    // the right of the newest spectrum window with a quarter of the width.
    if (m_pLogBarDock) {
        addDockWidget(Qt::TopDockWidgetArea, m_pLogBarDock, Qt::Vertical);
        m_pLogBarDock->show();
    }
    // In the row of the macros and the CAT panel the short log got too
    // little width for its table, took it from the macros' last column, and
    // too little height for its statistic's upright title: it shares the
    // macros' place as a tab instead, the macros in front. Where it went
    // behind the receive windows already (placeBesideReceiveWindow), it
    // stays there.
    auto *pMacros = findChild<QDockWidget *>(QStringLiteral("ControlBar"), Qt::FindDirectChildrenOnly);
    auto *pShortLog = findChild<QDockWidget *>(QStringLiteral("dockQsoStatisticBar"), Qt::FindDirectChildrenOnly);
    if (pMacros && pShortLog && !pMacros->isHidden() && !pShortLog->isHidden() && !pShortLog->isFloating()) {
        if (tabifiedDockWidgets(pShortLog).isEmpty())
            tabifyDockWidget(pMacros, pShortLog);
        pMacros->raise();
    }
    auto *pMap = findChild<QDockWidget *>(QStringLiteral("DockEarthView"));
    QDockWidget *pSpectrumDock = nullptr;
    if (QWidget *pSpectrum = lastDockChild(QStringLiteral("SpectrumWidget")))
        pSpectrumDock = qobject_cast<QDockWidget *>(pSpectrum->parentWidget());
    if (pMap && pSpectrumDock && !pMap->isHidden()) {
        splitDockWidget(pSpectrumDock, pMap, Qt::Horizontal);
        resizeDocks({pSpectrumDock, pMap}, {width() * 3 / 4, width() / 4}, Qt::Horizontal);
    }
    // Each dock then gets at least what its contents ask for (a scroll
    // area: its page), as far as the window allows.
    QList<QDockWidget *> lWide;
    QList<int> lWidths;
    QList<QDockWidget *> lHigh;
    QList<int> lHeights;
    // Only this window's own docks: a receive window keeps its transmit
    // dock in a main window of its own.
    for (QDockWidget *pDock : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!shownInWindow(pDock) || !pDock->widget())
            continue;
        QSize need = pDock->widget()->sizeHint();
        int iMinHeight = pDock->minimumSizeHint().height();
        if (auto *pArea = qobject_cast<QScrollArea *>(pDock->widget()); pArea && pArea->widget()) {
            need = pageNeed(pArea);
            // A page taller than its area gets a vertical scroll bar, which
            // takes its width from the page.
            if (need.height() > pArea->height() && pArea->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                need.rwidth() += pArea->verticalScrollBar()->sizeHint().width();
            // The macro bar lays its pages out in columns while its area is
            // taller than wide and in rows otherwise: widened for its
            // columns it must stay upright, or it turns into four rows
            // wider than the window. Kept as its minimum until a receive
            // window needs the room (createRxView). Not where the window
            // could then no longer keep its size: with a receive window
            // restored in its row that room went to the bar, the window grew
            // past the screen's bottom, and the bar lays out rows anyway.
            if (pDock->objectName() == QLatin1String("ControlBar") && pArea->height() > pArea->width()) {
                const int iUpright = pDock->height() - pArea->height() + need.width() + 1;
                if (pDock->height() < iUpright) {
                    const int iOldMin = pDock->minimumHeight();
                    pDock->setMinimumHeight(iUpright);
                    if (layout()->minimumSize().height() > height()) {
                        pDock->setMinimumHeight(iOldMin);
                    } else {
                        lHigh << pDock;
                        lHeights << iUpright;
                    }
                }
            }
        }
        if (pDock->widget()->width() < need.width()) {
            lWide << pDock;
            lWidths << pDock->width() + need.width() - pDock->widget()->width();
        }
        // Upright, at least the dock's own minimum, and room for the
        // captions of an upright title bar beside the contents.
        iMinHeight = std::max(iMinHeight, uprightTitleHeight(pDock));
        if (pDock->height() < iMinHeight && !lHigh.contains(pDock)) {
            // Kept as its minimum: a later split must not squeeze it again.
            pDock->setMinimumHeight(iMinHeight);
            lHigh << pDock;
            lHeights << iMinHeight;
        }
    }
    widenDocks(lWide, lWidths);
    for (int i = 0; i < lHigh.size(); ++i)
        resizeDocks({lHigh[i]}, {lHeights[i]}, Qt::Vertical);
    // A contest restored at start shows its taller page already.
    if (m_pLogBar && m_pLogBar->isContestMode())
        fitLogDockToPage();
}

void MainWindow::fitLogDockToPage()
{
    QDockWidget *pDock = m_pLogBarDock;
    if (!m_pLogBar || !pDock || !isDocked(*this, pDock))
        return;
    auto *pArea = qobject_cast<QScrollArea *>(pDock->widget());
    if (!pArea)
        return;
    layout()->activate();
    m_pLogBar->ensurePolished();
    const QSize need = m_pLogBar->minimumSizeHint() + QSize(2 * pArea->frameWidth(), 2 * pArea->frameWidth());
    if (pArea->height() < need.height())
        growDockHeight(pDock, pDock->height() + need.height() - pArea->height());
    if (pArea->width() < need.width())
        widenDocks({pDock}, {pDock->width() + need.width() - pArea->width()});
}

void MainWindow::widenDocks(const QList<QDockWidget *> &lDocks, const QList<int> &lWidths)
{
    // One dock at a time, no wider than the window, and the width it gains
    // taken from the widest dock beside it: resizeDocks squeezes a row
    // that comes out wider than the window back in proportion, which left
    // the macro bar short of its page again.
    for (int i = 0; i < lDocks.size(); ++i) {
        QDockWidget *pDock = lDocks[i];
        const int iWidth = std::min(lWidths[i], width());
        if (iWidth <= pDock->width())
            continue;
        QList<QDockWidget *> lRow {pDock};
        QList<int> lRowWidths {iWidth};
        QDockWidget *pMate = widestRowMate(pDock);
        if (pMate && pMate->width() - (iWidth - pDock->width()) > 0) {
            lRow << pMate;
            lRowWidths << pMate->width() - (iWidth - pDock->width());
        }
        resizeDocks(lRow, lRowWidths, Qt::Horizontal);
    }
}

void MainWindow::fitPagesInRows()
{
    // A receive window's new row makes the rows above it shorter, and the
    // macro bar then lays its pages out side by side, wider than before:
    // the width is shared out again once that layout has settled.
    layout()->activate();
    QList<QDockWidget *> lWide;
    QList<int> lWidths;
    for (QDockWidget *pDock : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!shownInWindow(pDock))
            continue;
        auto *pArea = qobject_cast<QScrollArea *>(pDock->widget());
        if (!pArea || !pArea->widget())
            continue;
        QSize need = pageNeed(pArea);
        // A page a few pixels taller than its area gets a vertical scroll
        // bar, which takes its width from the page: the macro bar one pixel
        // short of its page asked 14 px more width, which the CAT panel
        // beside it then lacked for its VFO digits. Where the height it
        // lacks is no more than that width and the other areas can spare
        // it, the dock gets the height instead (a page much taller keeps
        // its scroll bar: the spectrum keeps its height).
        const int iBar = pArea->verticalScrollBar()->sizeHint().width();
        const int iShort = need.height() - pArea->height();
        if (iShort > 0 && pArea->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            && (iShort > iBar || !growToPage(pDock, iShort)))
            need.rwidth() += iBar;
        if (pArea->width() < need.width()) {
            lWide << pDock;
            lWidths << pDock->width() + need.width() - pArea->width();
        }
    }
    widenDocks(lWide, lWidths);
}

void MainWindow::focusFirstRxView()
{
    auto *pSpectrum = qobject_cast<SpectrumWidget *>(lastDockChild(QStringLiteral("SpectrumWidget")));
    if (!pSpectrum)
        return;
    const QList<CRxView *> views = pSpectrum->rxViews();
    if (views.isEmpty())
        return;
    CRxView *pView = views.first();
    CRxViewDock *pDock = pView->findDock();
    pView->setFocus();
    if (!pDock)
        return;
    // Tabbed behind another receive window it would be the active one out
    // of sight (macros and the log bar act on it): its tab comes to front.
    if (!tabifiedDockWidgets(pDock).isEmpty())
        pDock->raise();
    pDock->setFocus();
    if (!g_pFocusedRxDock) {
        pDock->onVisibilityChanged(true, false);
    }
}

void MainWindow::showEvent(QShowEvent *pEvent)
{
    CKovMainWindow::showEvent(pEvent);
    QCoreApplication::processEvents();
    // Each window's first show; a process may build several (kovaMain runs
    // one after another, the tests).
    if (m_bShownOnce)
        return;
    m_bShownOnce = true;
    // The panels' pass once, as the window is first exposed: it then has
    // the size it keeps, and the first frame shows the arrangement. A pass
    // at a fixed delay after the show undid what the operator (or a slow
    // start) had done by then, and the window visibly rearranged itself.
    if (QWindow *pWindow = windowHandle(); pWindow && !pWindow->isExposed())
        new FirstExposeCall(pWindow, [this] { arrangeShownPanels(); });
    else
        QTimer::singleShot(0, this, &MainWindow::arrangeShownPanels);
    if (!g_pFocusedRxDock)
        return;
    if (g_pFocusedRxDock->isHidden()) {
        if (auto *pActive = g_pFocusedRxDock->findChild<CRxView *>()) {
            for (SpectrumWidget *pSpectrum : CRxView::spectrumWidgets(pActive)) {
                if (pSpectrum->isKiwi())
                    continue;
                for (CRxView *pView : pSpectrum->rxViews()) {
                    CRxViewDock *pDock = pView->findDock();
                    if (pDock && pDock->isVisible()) {
                        pView->setFocus();
                        pDock->setFocus();
                        pDock->onVisibilityChanged(true, false);
                        break;
                    }
                }
                break;
            }
        }
    }
    focusFirstRxView();
}

void MainWindow::savePanels()
{
    Settings settings;
    if (g_pSoundDevices)
        g_pSoundDevices->saveSettings(&settings);
    settings.setValue(QStringLiteral("echo"), m_generalSettings.m_bEchoTX);

    settings.beginGroup(QStringLiteral("Panels"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("state"), saveState(0));

    settings.beginGroup(QStringLiteral("Spectrums"));
    int iCount = 0;
    for (SpectrumWidget *pSpectrum : dockChildren<SpectrumWidget>(*this, QStringLiteral("SpectrumWidget")))
        pSpectrum->saveSettings(iCount++, &settings, qobject_cast<QDockWidget *>(pSpectrum->parentWidget()));
    settings.setValue(QStringLiteral("count"), iCount);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("RxViews"));
    iCount = 0;
    for (CRxView *pView : dockChildren<CRxView>(*this, QStringLiteral("rxView")))
        pView->saveSettings(iCount++, &settings, pView->findDock());
    settings.setValue(QStringLiteral("count"), iCount);
    settings.endGroup();

    if (m_pLogBar) {
        m_pLogBar->saveSettings();
    }
    settings.endGroup();

    for (SpectrumWidget *pKiwi : dockChildren<SpectrumWidget>(*this, QStringLiteral("SpectrumWidgetKiwiSDR")))
        pKiwi->saveSettings(kKiwiDeviceId, &settings, qobject_cast<QDockWidget *>(pKiwi->parentWidget()));
}

void MainWindow::closeEvent(QCloseEvent *pEvent)
{
    savePanels();
    CKovMainWindow::closeEvent(pEvent);
}

void MainWindow::slotAddSpectrum()
{
    Settings settings;
    QDockWidget *pDock = createSpectrumDock(0, &settings);
    if (auto *pSpectrum = pDock->findChild<SpectrumWidget *>()) {
        settings.beginGroup(QStringLiteral("Panels"));
        settings.beginGroup(QStringLiteral("Spectrums"));
        pSpectrum->restoreSettings(0, &settings, pDock);
        settings.endGroup();
        settings.endGroup();
        pSpectrum->setInputChannel(1);
        pSpectrum->restoreSoundDevices();
    }
}

void MainWindow::toggleKiwiSpectrum()
{
    int iKiwiIndex = -1;
    SoundDevice *pKiwiDevice = nullptr;
    if (g_pSoundDevices) {
        std::vector<SoundDeviceInfo> &devices = g_pSoundDevices->descriptors();
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].deviceId == kKiwiDeviceId) {
                iKiwiIndex = int(i);
                pKiwiDevice = g_pSoundDevices->openDevice(devices[i], this);
                break;
            }
        }
    }
    QDockWidget *pDock = nullptr;
    SpectrumWidget *pKiwi = nullptr;
    for (QDockWidget *pCandidate : findChildren<QDockWidget *>(QStringLiteral("KiwiSpectrumDock"))) {
        if (auto *pFound = pCandidate->findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidgetKiwiSDR"))) {
            pDock = pCandidate;
            pKiwi = pFound;
            break;
        }
    }
    const QString stGroup = QStringLiteral("SpectrumKiwiSDR %1").arg(kKiwiDeviceId);
    if (!pDock) {
        pDock = createSpectrumDock(kKiwiDeviceId, nullptr);
        pKiwi = pDock->findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidgetKiwiSDR"));
        Settings settings;
        settings.beginGroup(stGroup);
        const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
        const QByteArray state = settings.value(QStringLiteral("state")).toByteArray();
        const QRect rect = settings.value(QStringLiteral("wndPos")).toRect();
        settings.endGroup();
        pKiwi->restoreSettings(kKiwiDeviceId, &settings, pDock);
        pKiwi->setInputDeviceIndex(iKiwiIndex);
        pKiwi->setInputChannel(1);
        pKiwi->restoreSoundDevices();
        if (pKiwiDevice)
            pKiwi->setSoundDevice(pKiwiDevice, iKiwiIndex, 1);
        if (!geometry.isEmpty())
            pDock->restoreGeometry(geometry);
        if (!state.isEmpty())
            pKiwi->restoreState(state, 0);
        if (rect.isValid())
            pDock->setGeometry(rect);
        connectSpectrumWiring();
    } else if (pDock->isVisible()) {
        Settings settings;
        settings.beginGroup(stGroup);
        settings.setValue(QStringLiteral("geometry"), pDock->saveGeometry());
        settings.setValue(QStringLiteral("state"), pKiwi->saveState(0));
        settings.setValue(QStringLiteral("wndPos"), pDock->geometry());
        settings.endGroup();
        pKiwi->saveSettings(kKiwiDeviceId, &settings, pDock);
        pDock->hide();
    } else {
        pKiwi->setInputDeviceIndex(iKiwiIndex);
        pKiwi->setInputChannel(1);
        pKiwi->restoreSoundDevices();
        if (pKiwiDevice)
            pKiwi->setSoundDevice(pKiwiDevice, iKiwiIndex, 1);
        pDock->show();
    }
}

#pragma once

// The receive window of the mode demo programs (scripts/screenshot-*): a
// main window with a docked receive window hosting the mode, its transmit
// window below, the receive tool bar where the main window's status bar
// shows the bound mode's controls and the transmit tool bar in the transmit
// window; and a signal fed to it in 100 ms blocks, round and round.

#include "app/widgets/kovdockwidget.h"
#include "modehost/kovmode.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

namespace demorx {

inline CRxView *build(QMainWindow &window, const QString &mode)
{
    window.setWindowTitle(QStringLiteral("Kova4"));
    auto *pDock = new CRxViewDock(&window);
    auto *pView = new CRxView(pDock, mode);
    pDock->setWidget(pView);
    pView->setMinimumSize(840, 300); // the dock would start narrow
    if (pView->txView())
        pView->txView()->setMinimumHeight(90);
    pDock->setWindowTitle(QStringLiteral("Rx: ") + mode);
    window.addDockWidget(Qt::TopDockWidgetArea, pDock);
    window.resize(880, 540);
    if (pView->txDock()) {
        window.splitDockWidget(pDock, pView->txDock(), Qt::Vertical);
        pView->txDock()->show();
    }
    window.show();
    window.resizeDocks({pDock}, {860}, Qt::Horizontal);
    if (pView->txDock())
        window.resizeDocks({pDock, pView->txDock()}, {380, 120}, Qt::Vertical);
    pDock->onVisibilityChanged(true, false);
    CKovMode *pMode = pView->mode();
    // The receive tool bar goes where the main window's status bar shows
    // the bound mode's controls (the receive window keeps its own hidden).
    if (pMode && pMode->rxControlWidget())
        window.statusBar()->addWidget(pMode->rxControlWidget());
    // The transmit window shows the transmit tool bar (when it does not
    // install it itself yet).
    if (pMode && pView->txView() && pMode->txControlWidget() && !pMode->txControlWidget()->parentWidget())
        pMode->installControls(pView->txView(), true);
    return pView;
}

// blockSize samples every 100 ms: 1200 for the modes' 11025 or 12000 Hz,
// a tenth of the rate of a recording.
inline void feed(QMainWindow &window, CRxView *pView, std::vector<int16_t> audio, int blockSize = 1200)
{
    auto state = std::make_shared<std::pair<std::vector<int16_t>, size_t>>(std::move(audio), 0);
    auto *pFeed = new QTimer(&window);
    QObject::connect(pFeed, &QTimer::timeout, pView, [pView, state, blockSize] {
        std::vector<short> block(static_cast<size_t>(blockSize));
        for (short &v : block) {
            v = state->first[state->second];
            state->second = (state->second + 1) % state->first.size();
        }
        pView->slotRxViewInputReady(pView->channel(), block.data(), int(block.size()), 0);
    });
    pFeed->start(100);
}

} // namespace demorx

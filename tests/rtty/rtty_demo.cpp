// A docked receive window hosting the RTTY plug-in over a live signal: both
// tool bars (the transmit one in the transmit window), the eye diagram and
// the spectrum scope (scripts/screenshot-rtty). Not a test.

#include "app/widgets/kovdockwidget.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/rtty/rttytestutil.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadModePlugins(testdirs::binDir("/plugins"));
    FakeMainServices services;
    CRxView::setModeSwitchPauseMs(0);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kova4"));
    auto *pDock = new CRxViewDock(&window);
    auto *pView = new CRxView(pDock, QStringLiteral("RTTY"));
    pDock->setWidget(pView);
    pView->setMinimumSize(840, 300); // the dock would start narrow
    if (pView->txView())
        pView->txView()->setMinimumHeight(90);
    pDock->setWindowTitle(QStringLiteral("Rx: RTTY"));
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

    // Our own RTTY, 8 Hz above the receive frequency (AFC pulls the mode onto
    // it), with some noise, in 100 ms blocks.
    rttytest::Settings s;
    s.baud = 33.33;
    s.carrier = 1008.0;
    static std::vector<int16_t> audio = rttytest::addNoise(
        rttytest::transmit(s, "CQ CQ CQ DE DL9XYZ DL9XYZ PSE K\rDL9XYZ DE K1ABC K1ABC UR 599 599 TU 73 K\r"), 12000.0,
        12.0, 9);
    static size_t at = 0;
    auto *pFeed = new QTimer(&window);
    QObject::connect(pFeed, &QTimer::timeout, pView, [pView] {
        static std::vector<short> block(1200);
        for (short &v : block) {
            v = audio[at];
            at = (at + 1) % audio.size();
        }
        pView->slotRxViewInputReady(pView->channel(), block.data(), int(block.size()), 0);
    });
    pFeed->start(100);
    return app.exec();
}

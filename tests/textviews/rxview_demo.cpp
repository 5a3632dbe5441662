// A docked receive window hosting a test mode, with a received QSO in its
// text and an answer in its transmit window, partly sent (underlined) and
// ended by the back-to-receive mark, for a look at the windows
// (scripts/screenshot-rxview). Not a test.

#include "app/hub/mainservices.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/modehost/testmodeops.h"

#include <QApplication>
#include <QMainWindow>
#include <QTextEdit>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadModePlugins(QStringLiteral(KOVA_RXVIEW_PLUGIN_DIR));
    FakeMainServices services;
    services.m_states = {{QStringLiteral("K1ABC"), 101}, {QStringLiteral("G4AAA"), 0}, {QStringLiteral("JA1XX"), 1}};
    CRxView::setModeSwitchPauseMs(0);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kova4"));
    auto *pDock = new CRxViewDock(&window);
    auto *pView = new CRxView(&window, QStringLiteral("PSK")); // as the main window builds it
    pDock->setWidget(pView);
    pDock->setWindowTitle(QStringLiteral("Rx: PSK"));
    window.addDockWidget(Qt::TopDockWidgetArea, pDock);
    window.resize(880, 460);
    window.show();
    window.resizeDocks({pDock}, {860}, Qt::Horizontal);
    pDock->onVisibilityChanged(true, false);

    // The colours the style sheet of the text styles gives the classes.
    pView->findChild<QTextEdit *>(QStringLiteral("ViewCentral"))
        ->document()
        ->setDefaultStyleSheet(
            QStringLiteral(".classQsoBefore { color: #800000; } .classNewCall { color: #008080; } "
                           ".classNewCountry { color: #808000; } .classNotAllowed { color: #808080; }"));
    static const QByteArray s_text("CQ CQ DE K1ABC K1ABC PSE K\r"
                                   "K1ABC DE G4AAA G4AAA KN\r"
                                   "G4AAA DE K1ABC UR 599 599 <TNX> & 73 DL9XYZ\r"
                                   "JA1XX JA1XX TEST\r");
    QTimer::singleShot(200, pView, [pView] {
        pView->mode()->onCommand(TestCmd::EmitText, quint64(quintptr(s_text.constData())), 0, 0);
    });
    CTxView *pTx = pView->txView();
    pTx->AddTxText(QStringLiteral("JA1XX DE DL9XYZ DL9XYZ UR 599 599 BK") + QChar(174) + QStringLiteral(" TU 73"), 0);
    // The mode has taken the first words (as the playback thread would).
    QTimer::singleShot(600, pTx, [pTx] {
        for (int i = 0; i < 16; ++i) {
            uint32_t uData = 0;
            uint32_t uCommand = 0;
            pTx->slotGetData(&uData, &uCommand);
        }
    });
    return app.exec();
}

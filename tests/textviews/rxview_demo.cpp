// A docked receive window hosting a test mode, with a received QSO in its
// text and an answer in its transmit window, partly sent (underlined) and
// ended by the back-to-receive mark, for a look at the windows
// (scripts/screenshot-rxview). With "docks" a second receive window is
// docked beside it and the first is the active one; with "paused" the text
// holds still under the pointer; with "hell" a Hellschreiber window shows
// received columns in its raster. Not a test.

#include "app/hub/mainservices.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/modehost/testmodeops.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadModePlugins(testdirs::rxviewPluginDir());
    FakeMainServices services;
    services.m_states = {{QStringLiteral("K1ABC"), 101}, {QStringLiteral("G4AAA"), 0}, {QStringLiteral("JA1XX"), 1}};
    CRxView::setModeSwitchPauseMs(0);

    const QString stVariant = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kova4"));
    const QString stMode = stVariant == QLatin1String("hell") ? QStringLiteral("HELL") : QStringLiteral("PSK");
    auto *pDock = new CRxViewDock(&window);
    auto *pView = new CRxView(&window, stMode); // as the main window builds it
    pDock->setWidget(pView);
    pDock->setWindowTitle(QStringLiteral("Rx: ") + stMode);
    window.addDockWidget(Qt::TopDockWidgetArea, pDock);
    CRxViewDock *pSecond = nullptr;
    if (stVariant == QLatin1String("docks")) {
        pSecond = new CRxViewDock(&window);
        pSecond->setWidget(new CRxView(&window, QStringLiteral("CW")));
        pSecond->setWindowTitle(QStringLiteral("Rx: CW"));
        window.addDockWidget(Qt::TopDockWidgetArea, pSecond);
    }
    window.resize(880, 460);
    window.show();
    if (pSecond) {
        window.resizeDocks({pDock, pSecond}, {430, 430}, Qt::Horizontal);
        pSecond->onVisibilityChanged(true, false);
    } else {
        window.resizeDocks({pDock}, {860}, Qt::Horizontal);
    }
    pDock->onVisibilityChanged(true, false);
    auto *pText = pView->findChild<CRxViewTextEdit *>(QStringLiteral("ViewCentral"));

    if (stVariant == QLatin1String("hell")) {
        // Columns of a slanted bar pattern, as a Hellschreiber signal draws them.
        QTimer::singleShot(200, pView, [pView] {
            CKovMode *pMode = pView->mode();
            for (int iColumn = 0; iColumn < 600; ++iColumn) {
                for (int j = 0; j < 28; ++j) {
                    const bool bInk = ((iColumn / 4 + j / 4) % 5) < 2 && (iColumn / 14) % 4 != 3;
                    emit pMode->signalDataReceived(bInk ? 230u : 20u, 0u);
                }
            }
        });
        return app.exec();
    }

    static QByteArray s_text("CQ CQ DE K1ABC K1ABC PSE K\r"
                             "K1ABC DE G4AAA G4AAA KN\r"
                             "G4AAA DE K1ABC UR 599 599 <TNX> & 73 DL9XYZ\r"
                             "JA1XX JA1XX TEST\r");
    if (stVariant == QLatin1String("paused")) {
        for (int i = 0; i < 12; ++i)
            s_text += "RST 599 599 NAME HANS QTH BERLIN BERLIN\r";
    }
    QTimer::singleShot(200, pView, [pView] {
        pView->mode()->onCommand(TestCmd::EmitText, quint64(quintptr(s_text.constData())), 0, 0);
    });
    if (stVariant == QLatin1String("paused")) {
        // The pointer rests on the text once it is shown.
        QTimer::singleShot(900, pText, [pText] {
            QCursor::setPos(pText->viewport()->mapToGlobal(QPoint(200, 80)));
            QMouseEvent move(QEvent::MouseMove, QPointF(200, 80), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(pText->viewport(), &move);
        });
    }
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

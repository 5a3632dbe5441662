// The window an operator meets at a first start, from an empty home: its
// size on the screen, and every caption whole at the two common screen
// sizes (no button, check box or label narrower than its own text, no
// splitter pane below its minimum).

#include "app/kovamain.h"
#include "app/mainwindow.h"
#include "modehost/moderegistry.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"

#include "tests/common/cutwidgets.h"
#include "tests/common/programargs.h"
#include "tests/station/stationhome.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>
#include <QtTest>

#include <functional>

namespace {

void saveScreenshot(QWidget *pWindow, const QString &stName)
{
    if (!qEnvironmentVariableIsEmpty("KOVA_SCREENSHOTS"))
        pWindow->grab().save(qEnvironmentVariable("KOVA_SCREENSHOTS") + QLatin1Char('/') + stName);
}

// Where every widget of the window is, and which of them are shown.
QVector<QRect> layoutOf(const QWidget *pWindow)
{
    QVector<QRect> lRects {pWindow->geometry()};
    for (const QWidget *pWidget : pWindow->findChildren<QWidget *>())
        lRects << (pWidget->isVisible() ? pWidget->geometry() : QRect());
    return lRects;
}

// What is cut once the window has settled: a receive window's plug-in and
// the docks arrange themselves over several passes of the event loop, and
// with every core busy (or in an instrumented build) those passes come
// late. The operator sees the settled window, so the cuts are read until
// none are left, or until neither the window's layout nor its cuts have
// changed for 2 s (a minute at most); what is cut then stays cut.
QStringList settledCuts(const QWidget *pWindow, const std::function<QStringList()> &cuts)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer unchanged;
    unchanged.start();
    QVector<QRect> lLayout = layoutOf(pWindow);
    QStringList lCut = cuts();
    while (!lCut.isEmpty() && unchanged.elapsed() < 2000 && total.elapsed() < 60000) {
        QTest::qWait(100);
        const QVector<QRect> lNowLayout = layoutOf(pWindow);
        const QStringList lNowCut = cuts();
        if (lNowLayout != lLayout || lNowCut != lCut)
            unchanged.restart();
        lLayout = lNowLayout;
        lCut = lNowCut;
    }
    return lCut;
}

// The cut captions of the whole window, and the macro buttons at their own
// size once the bar has laid its pages out.
QStringList cutsWithMacroPages(QWidget *pWindow)
{
    QStringList lFound = kovatest::cutWidgets(pWindow);
    if (auto *pMacros = pWindow->findChild<QDockWidget *>(QStringLiteral("ControlBar")))
        lFound << kovatest::narrowPages(pMacros);
    return lFound;
}

// The layout once it has not changed for a second (a minute at most).
QVector<QRect> settledLayout(const QWidget *pWindow)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer unchanged;
    unchanged.start();
    QVector<QRect> lLayout = layoutOf(pWindow);
    while (unchanged.elapsed() < 1000 && total.elapsed() < 60000) {
        QTest::qWait(100);
        const QVector<QRect> lNow = layoutOf(pWindow);
        if (lNow != lLayout)
            unchanged.restart();
        lLayout = lNow;
    }
    return lLayout;
}

// Whether the widget lies in the window's sight: a dock tabbed behind
// another is moved outside the window, at a place of no meaning.
bool inSight(const QWidget *pWindow, const QWidget *pWidget)
{
    for (const QWidget *p = pWidget; p && p != pWindow; p = p->parentWidget())
        if (p->parentWidget() == pWindow && qobject_cast<const QDockWidget *>(p)
            && !pWindow->rect().intersects(p->geometry()))
            return false;
    return true;
}

// Each shown dock of the window in sight, with its place.
QStringList dockPlaces(const QMainWindow *pWindow)
{
    QStringList lPlaces;
    for (const QDockWidget *pDock : pWindow->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pDock->isVisible() && inSight(pWindow, pDock))
            lPlaces << QStringLiteral("%1 %2,%3 %4x%5")
                           .arg(pDock->objectName())
                           .arg(pDock->x())
                           .arg(pDock->y())
                           .arg(pDock->width())
                           .arg(pDock->height());
    }
    return lPlaces;
}

// The widgets in sight whose place differs between two layouts of the
// window.
QStringList movedWidgets(const QWidget *pWindow, const QVector<QRect> &lBefore, const QVector<QRect> &lAfter)
{
    QStringList lMoved;
    const QList<QWidget *> lWidgets = pWindow->findChildren<QWidget *>();
    if (lBefore.size() != lAfter.size() || lBefore.size() != lWidgets.size() + 1)
        return {QStringLiteral("the window's widgets changed")};
    auto where = [](const QRect &rect) {
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    };
    for (int i = 0; i < lBefore.size(); ++i) {
        if (lBefore[i] == lAfter[i])
            continue;
        const QWidget *pWidget = i == 0 ? pWindow : lWidgets[i - 1];
        if (!inSight(pWindow, pWidget))
            continue;
        lMoved << QStringLiteral("%1 \"%2\" from %3 to %4")
                      .arg(QLatin1String(pWidget->metaObject()->className()), pWidget->objectName(), where(lBefore[i]),
                           where(lAfter[i]));
    }
    return lMoved;
}

// The first-start pass run once more on the settled window: it places
// nothing anew (a pass that ran again after the first, as the pass after the
// first show did, moved the macro page's buttons to 51 of 52 px) and cuts
// nothing.
QStringList secondPassChanges(MainWindow *pWindow)
{
    const QVector<QRect> lBefore = settledLayout(pWindow);
    pWindow->applyFirstStartLayout();
    QStringList lFound;
    for (const QString &st : settledCuts(pWindow, [pWindow] { return cutsWithMacroPages(pWindow); }))
        lFound << QStringLiteral("second pass: ") + st;
    for (const QString &st : movedWidgets(pWindow, lBefore, settledLayout(pWindow)))
        lFound << QStringLiteral("second pass moved ") + st;
    return lFound;
}

// Each on its own line: the failure message holds only the first few.
QString listed(const QStringList &lCut)
{
    for (const QString &st : lCut)
        qWarning("cut: %s", qPrintable(st));
    return lCut.join(QLatin1Char('\n'));
}

// Runs the program on the home set up before; the walk runs once the
// window is shown, then the window is closed. Gives the program's result.
int runProgram(const std::function<void(MainWindow *)> &walk)
{
    ProgramArgs args;
    ScriptedUserPrompt prompt;
    SKovaRunHooks hooks;
    hooks.pPrompt = &prompt;
    hooks.onRunning = [&](MainWindow *pWindow) {
        QTimer::singleShot(0, pWindow, [&, pWindow] {
            // As the operator first sees it; a window never shown ends the
            // run with a result of its own.
            const bool bExposed = QTest::qWaitForWindowExposed(pWindow);
            if (bExposed)
                walk(pWindow);
            pWindow->close();
            QCoreApplication::exit(bExposed ? 0 : 99);
        });
    };
    return kovaMain(args.argc, args.argv(), hooks);
}

} // namespace

class TstFirstStartFit : public QObject
{
    Q_OBJECT
private slots:
    void firstStartSize_data();
    void firstStartSize();
    void captionsWholeAtBothSizes();
    void restoredReceiveWindowWithoutArrangement();
    void firstFrameArrangedOnce_data();
    void firstFrameArrangedOnce();
    void receiveWindowsTogether_data();
    void receiveWindowsTogether();
};

void TstFirstStartFit::firstStartSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1600x1000") << QSize(1600, 1000) << QSize(1520, 950);
    QTest::newRow("1280x800") << QSize(1280, 800) << QSize(1216, 760);
    QTest::newRow("1920x1050") << QSize(1920, 1050) << QSize(1824, 997);
    QTest::newRow("small screen: all of it") << QSize(1024, 600) << QSize(1024, 600);
    QTest::newRow("800x600") << QSize(800, 600) << QSize(800, 600);
}

void TstFirstStartFit::firstStartSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, size);
    QCOMPARE(MainWindow::firstStartSize(available), size);
}

void TstFirstStartFit::captionsWholeAtBothSizes()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), home.filePath("user"));
    resetFolderCache();
    QStringList lCut;
    // The screen sizes an operator has; the window takes its share of each.
    const int iResult = runProgram([&](MainWindow *pWindow) {
        for (const QSize &size : {QSize(1280, 800), QSize(1600, 1000)}) {
            // As a first start on a screen of that size: the window at
            // its size, then the docks arranged in it.
            pWindow->resize(MainWindow::firstStartSize(size));
            QTest::qWait(100);
            // The macro dock as the window shares the top row out before
            // the layout pass: narrower than its upright page of buttons.
            if (auto *pMacros = pWindow->findChild<QDockWidget *>(QStringLiteral("ControlBar")))
                pWindow->resizeDocks({pMacros}, {150}, Qt::Horizontal);
            QTest::qWait(100);
            pWindow->applyFirstStartLayout();
            QTest::qWait(300);
            const QString stAt = QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height());
            const QStringList lArranged = settledCuts(
                pWindow, [pWindow] { return kovatest::cutWidgets(pWindow) + kovatest::squeezedSplitters(pWindow); });
            for (const QString &st : lArranged)
                lCut << stAt + st;
            // The macro buttons at their own size: in a narrower page the
            // scroll bar beside them cut the last column ("CtrlShift").
            if (auto *pMacros = pWindow->findChild<QDockWidget *>(QStringLiteral("ControlBar")))
                for (const QString &st : kovatest::narrowPages(pMacros))
                    lCut << stAt + st;
            saveScreenshot(pWindow, QStringLiteral("first-start-%1x%2.png").arg(size.width()).arg(size.height()));
        }
        // Then a receive window of each mode the operator opens first,
        // from the spectrum window, on the arranged window: the VFO
        // panel and the log bar keep what they show.
        loadModePlugins(testdirs::binDir("/plugins"));
        auto *pSpectrum = pWindow->findChild<QWidget *>(QStringLiteral("SpectrumWidget"));
        for (const QString &stMode : {QStringLiteral("FT8"), QStringLiteral("RTTY")}) {
            for (const QSize &size : {QSize(1280, 800), QSize(1600, 1000)}) {
                pWindow->resize(MainWindow::firstStartSize(size));
                QTest::qWait(100);
                pWindow->applyFirstStartLayout();
                QTest::qWait(300);
                const QString stAt = QStringLiteral("%1x%2 %3: ").arg(size.width()).arg(size.height()).arg(stMode);
                // The map as the layout pass leaves it when its row was
                // tall enough: held by no minimum of its own. The new
                // row takes its height from the spectrum row, and the
                // map's upright title gets it back from the rows above
                // (not from the short log tabbed out of sight).
                if (auto *pMap = pWindow->findChild<QDockWidget *>(QStringLiteral("DockEarthView")))
                    pMap->setMinimumHeight(0);
                QPointer<QDockWidget> pRx = pWindow->createRxView(stMode, true, pSpectrum);
                auto *pView = pRx ? pRx->findChild<CRxView *>() : nullptr;
                if (!pView || !pView->mode()) {
                    lCut << stAt + QStringLiteral("no receive window");
                    continue;
                }
                QTest::qWait(300);
                QList<QWidget *> lPanels;
                for (QWidget *pPanel : pWindow->findChildren<QWidget *>())
                    if (pPanel->inherits("CBandsWidget")
                        || (qobject_cast<QDockWidget *>(pPanel) && pPanel->objectName() == QLatin1String("LogBar")))
                        lPanels << pPanel;
                if (lPanels.size() < 2)
                    lCut << stAt + QStringLiteral("no VFO panel or log bar");
                // The log bar's time as a QSO in progress shows it: the
                // walk measures a line edit by its text.
                if (auto *pUtc = pWindow->findChild<QLineEdit *>(QStringLiteral("edit_UTC")))
                    pUtc->setText(QStringLiteral("19.12.2026 18:39:25"));
                else
                    lCut << stAt + QStringLiteral("no UTC field in the log bar");
                // The whole window, and the macro pages laid out again.
                const QStringList lWithRx = settledCuts(pWindow, [pWindow] { return cutsWithMacroPages(pWindow); });
                for (const QString &st : lWithRx)
                    lCut << stAt + st;
                // No more than the screen holds.
                if (pWindow->height() > MainWindow::firstStartSize(size).height())
                    lCut << stAt + QStringLiteral("the window grew to %1 high").arg(pWindow->height());
                saveScreenshot(
                    pWindow,
                    QStringLiteral("first-start-%1-%2x%3.png").arg(stMode).arg(size.width()).arg(size.height()));
                // The status bar is 36 pixels high: what the mode puts
                // into it keeps its lower edge.
                if (auto *pBar = pWindow->findChild<QWidget *>(QStringLiteral("MainStatusBar")))
                    for (QWidget *pPart : pBar->findChildren<QWidget *>())
                        if (pPart->isVisible() && pPart->parentWidget() && !pPart->inherits("QToolBarExtension")
                            && pPart->geometry().bottom() > pPart->parentWidget()->rect().bottom())
                            lCut << stAt
                                        + QStringLiteral("%1 (%2) ends %3 px below its place in the status bar")
                                              .arg(QString::fromLatin1(pPart->metaObject()->className()),
                                                   pPart->objectName())
                                              .arg(pPart->geometry().bottom() - pPart->parentWidget()->rect().bottom());
                pRx->close();
                QTest::qWait(100);
            }
        }
    });
    QCOMPARE(iResult, 0);
    QVERIFY2(lCut.isEmpty(), qPrintable(listed(lCut)));
}

void TstFirstStartFit::restoredReceiveWindowWithoutArrangement()
{
    // A home that holds an FT8 receive window under its spectrum window but
    // no arrangement of the docks (a run that ended before it saved one):
    // the window is restored while the main window is built, and the docks
    // are laid out after the first show with it already in its row.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString stUser = home.filePath("user");
    QVERIFY(station::writeHome({stUser, QStringLiteral("FT8"), QString(), QJsonObject()}));
    resetFolderCache();
    // The program looks for mode plug-ins beside itself and in the user's
    // folder: the test's are found in the second.
    QVERIFY(QFile::link(testdirs::binDir("/plugins"), stUser + QStringLiteral("/plugins")));
    QStringList lCut;
    const int iResult = runProgram([&](MainWindow *pWindow) {
        if (!pWindow->findChild<CRxView *>())
            lCut << QStringLiteral("no receive window restored");
        // As the window opens on a screen of 1280x800, the macro dock as
        // the top row is shared out before the layout pass: narrower than
        // its page, so upright. Held upright there it took the spectrum
        // row's height, down to below its own panel's controls.
        pWindow->resize(MainWindow::firstStartSize(QSize(1280, 800)));
        QTest::qWait(100);
        if (auto *pMacros = pWindow->findChild<QDockWidget *>(QStringLiteral("ControlBar")))
            pWindow->resizeDocks({pMacros}, {190}, Qt::Horizontal);
        QTest::qWait(100);
        pWindow->applyFirstStartLayout();
        QTest::qWait(300);
        lCut << settledCuts(pWindow, [pWindow] { return cutsWithMacroPages(pWindow); });
        // No more than the screen holds.
        if (pWindow->height() > MainWindow::firstStartSize(QSize(1280, 800)).height())
            lCut << QStringLiteral("the window grew to %1 high").arg(pWindow->height());
        saveScreenshot(pWindow, QStringLiteral("restored-FT8-1280x800.png"));
        lCut << secondPassChanges(pWindow);
    });
    QCOMPARE(iResult, 0);
    QVERIFY2(lCut.isEmpty(), qPrintable(listed(lCut)));
}

void TstFirstStartFit::firstFrameArrangedOnce_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("operatorActs");
    QTest::newRow("empty home, watched") << QString() << false;
    QTest::newRow("empty home, operator at work") << QString() << true;
    QTest::newRow("FT8 restored without arrangement, watched") << QStringLiteral("FT8") << false;
    QTest::newRow("FT8 restored without arrangement, operator at work") << QStringLiteral("FT8") << true;
}

void TstFirstStartFit::firstFrameArrangedOnce()
{
    // The window arranges its docks before the operator first sees it, and
    // only then. Watched, nothing moves after its first frame; what the
    // operator changes as soon as it is there stays changed. A pass half a
    // second after the first show rearranged the window the operator had
    // seen without its log bar, brought back the log bar the operator had
    // closed, and put the short log behind the macros again.
    QFETCH(QString, mode);
    QFETCH(bool, operatorActs);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString stUser = home.filePath("user");
    if (mode.isEmpty()) {
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stUser);
    } else {
        QVERIFY(station::writeHome({stUser, mode, QString(), QJsonObject()}));
        QVERIFY(QFile::link(testdirs::binDir("/plugins"), stUser + QStringLiteral("/plugins")));
    }
    resetFolderCache();
    QStringList lFound;
    const int iResult = runProgram([&](MainWindow *pWindow) {
        if (!mode.isEmpty() && !pWindow->findChild<CRxView *>())
            lFound << QStringLiteral("no receive window restored");
        auto *pShortLog = pWindow->findChild<QDockWidget *>(QStringLiteral("dockQsoStatisticBar"));
        QDockWidget *pLogBar = pWindow->logBarDock();
        if (!pShortLog || !pLogBar) {
            lFound << QStringLiteral("no short log or log bar");
            return;
        }
        // The arrangement shows the log bar in a row of its own.
        if (!pLogBar->isVisible()) {
            lFound << QStringLiteral("the window appeared without its log bar");
            return;
        }
        if (!operatorActs) {
            // The docks' places; inside them Qt's scroll areas show or hide
            // their scroll bars a pass of the event loop later (a queued
            // call of their own), and the pages follow.
            const QStringList lFirstFrame = dockPlaces(pWindow);
            settledLayout(pWindow);
            const QStringList lSettled = dockPlaces(pWindow);
            if (lSettled != lFirstFrame)
                lFound << QStringLiteral("the docks moved after the first frame: %1 -> %2")
                              .arg(lFirstFrame.join(QStringLiteral("; ")), lSettled.join(QStringLiteral("; ")));
            return;
        }
        pLogBar->close();
        pShortLog->raise();
        // Long after the window appeared, and settled.
        QTest::qWait(1000);
        settledLayout(pWindow);
        if (pLogBar->isVisible())
            lFound << QStringLiteral("the closed log bar came back");
        if (!pWindow->rect().intersects(pShortLog->geometry()) || !pShortLog->isVisible())
            lFound << QStringLiteral("the short log went behind another dock");
    });
    QCOMPARE(iResult, 0);
    QVERIFY2(lFound.isEmpty(), qPrintable(listed(lFound)));
}

void TstFirstStartFit::receiveWindowsTogether_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QString>("arrangement");
    // Two rows of FT8 and RTTY made the window 947 px high on a 1280x800
    // screen; side by side the FT8 buttons lack the width for their
    // captions, so the second is a tab.
    QTest::newRow("FT8 and RTTY") << QStringList {QStringLiteral("FT8"), QStringLiteral("RTTY")}
                                  << QStringLiteral("tabs");
    QTest::newRow("two RTTY") << QStringList {QStringLiteral("RTTY"), QStringLiteral("RTTY")}
                              << QStringLiteral("side by side");
}

void TstFirstStartFit::receiveWindowsTogether()
{
    // The operator's first start on a 1280x800 screen, then two receive
    // windows opened at once from the spectrum window: the window keeps
    // the screen's share, every caption whole, there and at 1600x1000.
    QFETCH(QStringList, modes);
    QFETCH(QString, arrangement);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), home.filePath("user"));
    resetFolderCache();
    QStringList lCut;
    QString stArranged;
    const int iResult = runProgram([&](MainWindow *pWindow) {
        pWindow->resize(MainWindow::firstStartSize(QSize(1280, 800)));
        QTest::qWait(100);
        pWindow->applyFirstStartLayout();
        QTest::qWait(300);
        loadModePlugins(testdirs::binDir("/plugins"));
        auto *pSpectrum = pWindow->findChild<QWidget *>(QStringLiteral("SpectrumWidget"));
        QList<QPointer<QDockWidget>> lRx;
        for (const QString &stMode : modes)
            lRx << pWindow->createRxView(stMode, true, pSpectrum);
        QTest::qWait(300);
        for (const QSize &size : {QSize(1280, 800), QSize(1600, 1000)}) {
            pWindow->resize(MainWindow::firstStartSize(size));
            QTest::qWait(100);
            pWindow->applyFirstStartLayout();
            QTest::qWait(300);
            const QString stAt = QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height());
            for (const QString &st : settledCuts(pWindow, [pWindow] { return cutsWithMacroPages(pWindow); }))
                lCut << stAt + st;
            if (pWindow->height() > MainWindow::firstStartSize(size).height())
                lCut << stAt + QStringLiteral("the window grew to %1 high").arg(pWindow->height());
            for (const QString &st : secondPassChanges(pWindow))
                lCut << stAt + st;
            saveScreenshot(pWindow, QStringLiteral("together-%1-%2x%3.png")
                                        .arg(modes.join(QLatin1Char('-')))
                                        .arg(size.width())
                                        .arg(size.height()));
        }
        if (lRx.size() == 2 && lRx[0] && lRx[1]) {
            if (pWindow->tabifiedDockWidgets(lRx[0]).contains(lRx[1]))
                stArranged = QStringLiteral("tabs");
            else if (lRx[0]->y() == lRx[1]->y())
                stArranged = QStringLiteral("side by side");
            else
                stArranged = QStringLiteral("rows");
        }
    });
    QCOMPARE(iResult, 0);
    QVERIFY2(lCut.isEmpty(), qPrintable(listed(lCut)));
    QCOMPARE(stArranged, arrangement);
}

QTEST_APPLESS_MAIN(TstFirstStartFit)
#include "tst_firststartfit.moc"

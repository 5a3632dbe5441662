// The status bar of the receive and transmit windows: the auto-hide flag
// and its icon, the bottom strip that brings a hidden bar back after
// 500 ms, and the pointer leaving the bar.

#include "textviews/popupstatusbar.h"

#include "tests/common/messagerecorder.h"

#include <QCursor>
#include <QLayout>
#include <QPixmap>
#include <QToolButton>
#include <QtTest>

namespace {

QIcon solidIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A 400 x 300 window with the bar along its bottom, 10 pixels high: the
// strip starts at y 290 (the bottom row 299 less the height); a delayed show
// takes the pointer only above that bottom row.
struct Rig
{
    QWidget window;
    PopupStatusBar *pBar;
    QIcon iconAutoHide = solidIcon(Qt::red);
    QIcon iconPinned = solidIcon(Qt::blue);
    Rig()
    {
        window.resize(400, 300);
        pBar = new PopupStatusBar(&window, iconAutoHide, iconPinned);
        pBar->setGeometry(0, 290, 400, 10);
        window.show();
    }
    void pointerAt(int iY) { QCursor::setPos(window.mapToGlobal(QPoint(20, iY))); }
};

} // namespace

class TestPopupStatusBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pRecorder = std::make_unique<kovatest::MessageRecorder>(); }
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { m_pRecorder.reset(); }

    void buttonFlipsFlagAndIcon();
    void visibleBarFollowsThePointer();
    void hiddenBarShowsAfterTheDelay();
    void pointerGoneBeforeTheDelay();
    void leavingTheBar();
    void looks();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestPopupStatusBar::buttonFlipsFlagAndIcon()
{
    Rig rig;
    QToolButton *pButton = rig.pBar->autoHideButton();
    QCOMPARE(pButton->toolTip(), QStringLiteral("Auto hide"));
    QVERIFY(!rig.pBar->isAutoHide());
    QCOMPARE(pButton->icon().cacheKey(), rig.iconPinned.cacheKey());
    pButton->click();
    QVERIFY(rig.pBar->isAutoHide());
    QCOMPARE(pButton->icon().cacheKey(), rig.iconAutoHide.cacheKey());
    pButton->click();
    QVERIFY(!rig.pBar->isAutoHide());
    QCOMPARE(pButton->icon().cacheKey(), rig.iconPinned.cacheKey());
}

void TestPopupStatusBar::visibleBarFollowsThePointer()
{
    Rig rig;
    // Auto-hide off: the pointer changes nothing.
    rig.pBar->trackMousePos(QPoint(20, 100));
    QVERIFY(rig.pBar->isVisible());
    rig.pBar->setAutoHide(true);
    rig.pBar->trackMousePos(QPoint(20, 295));
    QVERIFY(rig.pBar->isVisible());
    // Above the strip it hides at once.
    rig.pBar->trackMousePos(QPoint(20, 290));
    QVERIFY(rig.pBar->isVisible());
    rig.pBar->trackMousePos(QPoint(20, 289));
    QVERIFY(!rig.pBar->isVisible());
}

void TestPopupStatusBar::hiddenBarShowsAfterTheDelay()
{
    Rig rig;
    rig.pBar->setAutoHide(true);
    rig.pBar->hide();
    rig.pointerAt(295);
    QElapsedTimer timer;
    timer.start();
    rig.pBar->trackMousePos(QPoint(20, 295));
    QVERIFY(!rig.pBar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(rig.pBar->isVisible(), 3000);
    QVERIFY(timer.elapsed() >= PopupStatusBar::kShowDelayMs);
}

void TestPopupStatusBar::pointerGoneBeforeTheDelay()
{
    Rig rig;
    rig.pBar->setAutoHide(true);
    rig.pBar->hide();
    rig.pointerAt(295);
    rig.pBar->trackMousePos(QPoint(20, 295));
    rig.pointerAt(100);
    QTest::qWait(PopupStatusBar::kShowDelayMs + 300);
    QVERIFY(!rig.pBar->isVisible());
    // On the bottom row itself the bar stays hidden too.
    rig.pointerAt(299);
    rig.pBar->showControls();
    QVERIFY(!rig.pBar->isVisible());
}

void TestPopupStatusBar::leavingTheBar()
{
    Rig rig;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rig.pBar, &leave);
    QVERIFY(rig.pBar->isVisible());
    rig.pBar->setAutoHide(true);
    QApplication::sendEvent(rig.pBar, &leave);
    QVERIFY(!rig.pBar->isVisible());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(rig.pBar, &enter);
    QVERIFY(rig.pBar->isVisible());
}

void TestPopupStatusBar::looks()
{
    Rig rig;
    QCOMPARE(rig.pBar->sizeHint().height(), 6);
    QCOMPARE(rig.pBar->styleSheet(), QStringLiteral("QStatusBar::item {border: 1px solid red; border-radius: 3px;  }"));
    QCOMPARE(rig.pBar->toolBar()->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    // The tool bar goes with the bar, wherever it was moved to.
    QWidget elsewhere;
    QPointer<QToolBar> pToolBar = rig.pBar->toolBar();
    pToolBar->setParent(&elsewhere);
    delete rig.pBar;
    QVERIFY(pToolBar.isNull());
}

QTEST_MAIN(TestPopupStatusBar)
#include "tst_popupstatusbar.moc"

// The FT8 tool bar, offscreen: its controls in their order with their
// texts, tool tips and sizes, the hidden transfer buttons, the lock
// pictures from the plug-in's resources, and the mode object's use of it:
// the lock buttons (lock, picture, the frequency box open exactly while
// unlocked), the transfer slots, the status bar of the receive side only.

#include "plugins/ft8/ft8kovmode.h"
#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"

#include "tests/common/layoutrequests.h"
#include "tests/common/messagerecorder.h"
#include "tests/ft8/ft8enginetest.h"
#include "tests/ft8/ft8testhost.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ft8test;

// Tests the bar at two levels: bare, for its contents and look, and as part of a mode object, for
// what locks, transfers and installation do to it. The mode tests each build their own Host, so no
// frequency or lock passes from one test to the next; only the message recorder and the clock are
// shared. Control runs from a click, a slot or loadSettings into the mode and back to the widgets,
// and the spin boxes and slot label are read after a hand-called controls tick where the change
// did not come from a load.
class TestFt8ToolBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void controlsInOrder();
    void controlSettings();
    void lockPictures();
    void lockButtons_data();
    void lockButtons();
    void settingsSetTheLocks();
    void transferSlots();
    void onlyInTheReceiveStatusBar();
    void slotSecondKeepsItsSize();

private:
    // Lives from initTestCase to cleanupTestCase, so one recorder spans all the tests and is
    // checked after each.
    std::unique_ptr<kovatest::MessageRecorder> m_recorder;
    FakeClock m_clock;
};

namespace {

using Host = ModeHost;

// What the bar shows, left to right: a widget's object name, a label's
// text in quotes, "|" for a separator.
QStringList itemsOf(QToolBar &bar)
{
    // Separators are tested first because Qt gives them a widget too, which would otherwise be
    // listed by its name. Only nameless labels appear as quoted text: LabelSlotSecond is a label
    // as well, but it has a name and is listed by it.
    QStringList items;
    for (QAction *action : bar.actions()) {
        QWidget *w = bar.widgetForAction(action);
        if (action->isSeparator())
            items << QStringLiteral("|");
        else if (w && w->objectName().isEmpty() && qobject_cast<QLabel *>(w))
            items << QLatin1Char('"') + static_cast<QLabel *>(w)->text() + QLatin1Char('"');
        else if (w)
            items << w->objectName();
    }
    return items;
}

} // namespace

void TestFt8ToolBar::initTestCase()
{
    // Only the debug level of this category is switched off; its warnings still come through.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    m_recorder = std::make_unique<kovatest::MessageRecorder>();
}

void TestFt8ToolBar::cleanupTestCase()
{
    m_recorder.reset();
}

void TestFt8ToolBar::cleanup()
{
    // Qt Test runs this after each test function and after each data row, so a failed check points
    // at the row that caused it.
    m_recorder->check();
}

void TestFt8ToolBar::controlsInOrder()
{
    FT8V2_ToolBar bar;
    QCOMPARE(bar.objectName(), QStringLiteral("FT8V2_ToolBar"));
    // The blanks inside the quoted labels count. Hidden actions stay in actions(), so the two
    // transfer buttons are listed here although controlSettings finds them invisible.
    const QStringList expected {"LevelBar",
                                "LabelSlotSecond",
                                "ProgressSlot",
                                "|",
                                "\" Rx: \"",
                                "SpinBoxRxFrequency",
                                "ToolButtonRxFrequencyLocked",
                                "ButtonRxFrequecyToTx",
                                "|",
                                "\" Tx: \"",
                                "SpinBoxTxFrequency",
                                "ToolButtonTxFrequencyLocked",
                                "ButtonTxFrequecyToRx"};
    QCOMPARE(itemsOf(bar), expected);
    // The members are the widgets on the bar.
    QCOMPARE(bar.findChild<FT8V2_AudioLevelBar *>(QStringLiteral("LevelBar")), bar.LevelBar);
    QCOMPARE(bar.findChild<QSpinBox *>(QStringLiteral("SpinBoxRxFrequency")), bar.SpinBoxRxFrequency);
    QCOMPARE(bar.findChild<QSpinBox *>(QStringLiteral("SpinBoxTxFrequency")), bar.SpinBoxTxFrequency);
    QCOMPARE(bar.findChild<QProgressBar *>(QStringLiteral("ProgressSlot")), bar.ProgressSlot);
}

void TestFt8ToolBar::controlSettings()
{
    // isVisible() is true only when the whole chain of parents is shown. On a bare bar the offered
    // controls would fail the check and the hidden ones would pass it for the wrong reason.
    QMainWindow window;
    window.resize(900, 200);
    auto *bar = new FT8V2_ToolBar;
    // The status bar becomes the bar's parent here and deletes it with the window.
    window.statusBar()->addWidget(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (QSpinBox *box : {bar->SpinBoxRxFrequency, bar->SpinBoxTxFrequency}) {
        QCOMPARE(box->minimumWidth(), 65);
        QVERIFY(box->isVisible());
    }
    const struct
    {
        QToolButton *button;
        const char *toolTip;
    } locks[] = {{bar->ToolButtonRxFrequencyLocked, "Lock/Unlock Rx Frequency"},
                 {bar->ToolButtonTxFrequencyLocked, "Lock/Unlock Tx Frequency"}};
    for (const auto &l : locks) {
        QVERIFY(l.button->isCheckable());
        QVERIFY(!l.button->isChecked());
        QCOMPARE(l.button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(l.button->toolTip(), QLatin1String(l.toolTip));
        QVERIFY(l.button->isVisible());
    }
    const struct
    {
        QPushButton *button;
        const char *text, *toolTip;
    } transfers[] = {{bar->ButtonRxFrequecyToTx, "To Tx", "Set Rx Frequency to Tx"},
                     {bar->ButtonTxFrequecyToRx, "To Rx", "Set Tx Frequency to Rx"}};
    for (const auto &t : transfers) {
        QCOMPARE(t.button->text(), QLatin1String(t.text));
        QCOMPARE(t.button->toolTip(), QLatin1String(t.toolTip));
        QCOMPARE(t.button->minimumWidth(), 40);
        QCOMPARE(t.button->maximumWidth(), 40);
        // Not offered: hidden on a shown bar, and disabled with its action.
        QVERIFY(!t.button->isVisible());
        QVERIFY(!t.button->isEnabled());
    }
    QVERIFY(bar->LabelSlotSecond->text().isEmpty());
    // At least 40, and the longest count shown whole.
    QVERIFY(bar->LabelSlotSecond->minimumWidth() >= 40);
    bar->LabelSlotSecond->setText(QStringLiteral("14/15 "));
    QVERIFY(bar->LabelSlotSecond->minimumWidth() >= bar->LabelSlotSecond->sizeHint().width());
    bar->LabelSlotSecond->clear();
    QCOMPARE(bar->LabelSlotSecond->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(bar->ProgressSlot->minimumWidth(), 100);
    // A progress bar that has no value yet returns an empty text anyway, so a value is set before
    // the text is checked.
    bar->ProgressSlot->setValue(40);
    // No percentage on the bar.
    QVERIFY(bar->ProgressSlot->text().isEmpty());
    QVERIFY(bar->LevelBar->isVisible());
    QVERIFY(bar->LevelBar->width() >= 100);
}

void TestFt8ToolBar::lockPictures()
{
    for (const char *name : {":/res/16x16/lock.png", ":/res/16x16/unlock.png"}) {
        QVERIFY2(QFile::exists(QLatin1String(name)), name);
        const QImage image {QString::fromLatin1(name)};
        QCOMPARE(image.size(), QSize(16, 16));
    }
    // Images compare by their pixels, so one picture stored under both names fails here. The size
    // checks above already rule out two images that are equal only because both are null.
    QVERIFY(QImage(QStringLiteral(":/res/16x16/lock.png")) != QImage(QStringLiteral(":/res/16x16/unlock.png")));
    Host h;
    // An icon that found no picture reports no sizes, so this shows that the mode's own icons were
    // loaded.
    QVERIFY(!h.mode->LockIcon.availableSizes().isEmpty());
    QVERIFY(!h.mode->UnlockIcon.availableSizes().isEmpty());
}

void TestFt8ToolBar::lockButtons_data()
{
    QTest::addColumn<bool>("rx");
    QTest::newRow("receive") << true;
    QTest::newRow("transmit") << false;
}

void TestFt8ToolBar::lockButtons()
{
    QFETCH(bool, rx);
    Host h;
    FT8V2_ToolBar *bar = h.mode->ToolBar;
    QToolButton *lock = rx ? bar->ToolButtonRxFrequencyLocked : bar->ToolButtonTxFrequencyLocked;
    QSpinBox *box = rx ? bar->SpinBoxRxFrequency : bar->SpinBoxTxFrequency;
    // Asks the mode afresh at each call, so the same expression serves before and after the
    // clicks.
    auto locked = [&h, rx] { return rx ? h.mode->isRxLocked() : h.mode->isTxLocked(); };
    QVERIFY(!locked());
    QVERIFY(box->isEnabled());
    // Copies of a QIcon share their cache key, so equal keys mean that the button carries the
    // mode's own icon and not merely a similar one.
    QCOMPARE(lock->icon().cacheKey(), h.mode->UnlockIcon.cacheKey());
    // click() toggles the checkable button and emits its signals as a user's click would, so the
    // mode's handler is tested along with the button.
    lock->click();
    QVERIFY(lock->isChecked());
    QVERIFY(locked());
    QVERIFY(!box->isEnabled());
    QCOMPARE(lock->icon().cacheKey(), h.mode->LockIcon.cacheKey());
    // A locked frequency refuses an unforced change.
    if (rx)
        h.mode->setRxFrequency(1500.0, false);
    else
        h.mode->setTxFrequency(1500.0, false);
    // 1000 is the frequency the mode starts with, so the refused 1500 has left no trace.
    QCOMPARE(rx ? h.mode->rxFrequency() : h.mode->txFrequency(), 1000.0);
    lock->click();
    QVERIFY(!lock->isChecked());
    QVERIFY(!locked());
    QVERIFY(box->isEnabled());
    QCOMPARE(lock->icon().cacheKey(), h.mode->UnlockIcon.cacheKey());
    // The other side is untouched.
    QSpinBox *other = rx ? bar->SpinBoxTxFrequency : bar->SpinBoxRxFrequency;
    QVERIFY(other->isEnabled());
}

void TestFt8ToolBar::settingsSetTheLocks()
{
    Host h;
    FT8V2_ToolBar *bar = h.mode->ToolBar;
    // The lock and the frequency come in one load, and the lock must not keep that frequency out.
    // The box shows whole hertz cut off, not rounded: 1712.6 gives 1712.
    h.mode->loadSettings(QJsonObject {{"Transceiver_TransmittingCarrierFrequencyLocked", true},
                                      {"Transceiver_TransmittingCarrierFrequency", 1712.6}});
    QVERIFY(bar->ToolButtonTxFrequencyLocked->isChecked());
    QVERIFY(!bar->SpinBoxTxFrequency->isEnabled());
    QCOMPARE(bar->ToolButtonTxFrequencyLocked->icon().cacheKey(), h.mode->LockIcon.cacheKey());
    QCOMPARE(bar->SpinBoxTxFrequency->value(), 1712);
    QCOMPARE(bar->SpinBoxTxFrequency->maximum(), 6000);
    QVERIFY(!bar->ToolButtonRxFrequencyLocked->isChecked());
    QVERIFY(bar->SpinBoxRxFrequency->isEnabled());
    // Unlocked by the button, the box opens; a later load locks it again.
    bar->ToolButtonTxFrequencyLocked->click();
    QVERIFY(bar->SpinBoxTxFrequency->isEnabled());
    h.mode->loadSettings(QJsonObject {{"Transceiver_TransmittingCarrierFrequencyLocked", true}});
    QVERIFY(!bar->SpinBoxTxFrequency->isEnabled());
    QVERIFY(bar->ToolButtonTxFrequencyLocked->isChecked());
}

void TestFt8ToolBar::transferSlots()
{
    Host h;
    FT8V2_ToolBar *bar = h.mode->ToolBar;
    // Forced, so the value is taken whatever the lock says. The spin box follows at the controls
    // tick, which is called by hand so that the test need not wait for a timer.
    h.mode->setRxFrequency(1200.0, true);
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE(bar->SpinBoxRxFrequency->value(), 1200);
    // The buttons are not offered; their slots stay.
    for (QPushButton *b : {bar->ButtonRxFrequecyToTx, bar->ButtonTxFrequecyToRx}) {
        // The window is never shown in this test, so isVisible() would be false for every control;
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(b->isHidden());
        QVERIFY(!b->isEnabled());
    }
    // The slot is called directly because click() does nothing on a disabled button.
    h.mode->slotOnButtonRxFrequecyToTxClicked();
    QCOMPARE(h.mode->txFrequency(), 1200.0);
    QCOMPARE(h.mode->Transceiver->TxAudioFrequency, 1200.0);
    // Not forced: a locked receive frequency keeps its value.
    bar->ToolButtonRxFrequencyLocked->click();
    // Moves the two sides apart, 800 against 1200, so that the next transfer would show if the
    // lock let it through. After the unlocking click below the same call does bring the 800 over.
    h.mode->setTxFrequency(800.0, true);
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE(bar->SpinBoxTxFrequency->value(), 800);
    h.mode->slotOnButtonTxFrequecyToRxClicked();
    QCOMPARE(h.mode->rxFrequency(), 1200.0);
    bar->ToolButtonRxFrequencyLocked->click();
    h.mode->slotOnButtonTxFrequecyToRxClicked();
    QCOMPARE(h.mode->rxFrequency(), 800.0);
}

void TestFt8ToolBar::onlyInTheReceiveStatusBar()
{
    // The second host lends only its window. Both windows are offered to the mode of the first, so
    // what differs between the two installs is the window and the side flag.
    Host rx, tx;
    FT8V2_KovMode &mode = *rx.mode;
    QCOMPARE(mode.rxControlWidget(), static_cast<QWidget *>(mode.ToolBar));
    // Before it is installed the bar has no parent; installing it on the receive side puts it
    // under that window's status bar.
    QVERIFY(!mode.ToolBar->parent());
    mode.installControls(&tx.window, true);
    QVERIFY(!tx.window.statusBar()->findChild<FT8V2_ToolBar *>());
    mode.installControls(&rx.window, false);
    QCOMPARE(mode.ToolBar->parentWidget(), rx.window.statusBar());
    rx.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rx.window));
    QVERIFY(mode.ToolBar->isVisible());
    QVERIFY(mode.ToolBar->LevelBar->isVisible());
    mode.removeControls(&rx.window, false);
    // The bar is still read after its removal, so removeControls may hide or detach it but must
    // not delete it.
    QVERIFY(!mode.ToolBar->isVisible());
}

void TestFt8ToolBar::slotSecondKeepsItsSize()
{
    // The count of the slot's seconds changes every second: the label
    // keeps one size, that of the widest count, shows each count whole and
    // asks the bar around it for no new layout.
    Host h;
    FT8V2_KovMode &mode = *h.mode;
    mode.installControls(&h.window, false);
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    QLabel *label = mode.ToolBar->LabelSlotSecond;
    // One tick and one round of events come before the measurement, so the size taken is the
    // settled one.
    mode.slotControlsUpdateTimerTick();
    QCoreApplication::processEvents();
    const QSize size = label->size();
    QVERIFY(size.width() >= 40);
    // Equal minimum and maximum pin the label: no later text can make a layout grow or shrink it.
    QCOMPARE(label->minimumSize(), size);
    QCOMPARE(label->maximumSize(), size);
    // The label asks its parent, the bar, which would pass it on.
    kovatest::LayoutRequests requests({mode.ToolBar});
    for (int second = 0; second < 15; ++second) {
        // Half a second into each second, away from the edges: second 7 is read at 7500 ms.
        m_clock.Set(kMinuteStart + second * 1000 + 500);
        // The slot clock is ticked first, so that the controls tick after it writes the label from
        // the new second.
        mode.Transceiver->slotPreciseTimerTick();
        mode.slotControlsUpdateTimerTick();
        // Layout requests are posted events, so they must be delivered here or the count at the
        // end would miss them.
        QCoreApplication::processEvents();
        QCOMPARE(label->text(), FT8V2_KovMode::SlotSecondText(second));
        QCOMPARE(label->size(), size);
        QVERIFY(label->sizeHint().width() <= size.width());
        QVERIFY(label->sizeHint().height() <= size.height());
    }
    QCOMPARE(requests.count, 0);
}

QTEST_MAIN(TestFt8ToolBar)
#include "tst_ft8toolbar.moc"

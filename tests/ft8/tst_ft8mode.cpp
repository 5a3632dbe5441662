// The FT8 mode object: the plug-in's exports loaded with QLibrary, the
// window it lays into the host, its frequency, parameter and window rules,
// push-to-talk around a transmission under a hand-stepped clock, the
// transmit attenuation, and bind/unbind cycles with audio and decodes in
// flight.

#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"

#include "tests/common/modelibrary.h"
#include "tests/ft8/ft8enginetest.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLibrary>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

using namespace ft8test;

namespace {

// The mode under test takes this window as its parent, so tests declare Host first. A mode on the
// stack is then destroyed before the window, which would otherwise delete it as a child. The
// QTextEdit stands for whatever the host shows before a mode moves in.
struct Host
{
    QMainWindow window;
    Host()
    {
        window.setCentralWidget(new QTextEdit(&window));
        window.resize(700, 300);
    }
};

// Ticks the transceiver and pulls one block per 50 ms; records push-to-talk.
struct Run
{
    FakeClock &clock;
    FT8V2_KovMode &mode;
    QList<bool> ptt;
    // Largest sample magnitude pulled so far. It is never reset, so 0 at the end of a test means
    // that every block was silent.
    int peak = 0;
    Run(FakeClock &c, FT8V2_KovMode &m) : clock(c), mode(m)
    {
        // The signal may come from inside a tick or a pull. The list keeps each change in order,
        // so a second keying or a repeated release shows up as an extra entry.
        QObject::connect(&mode, &CKovMode::signalPTTChanged, &mode, [this](QObject *, bool on) { ptt << on; });
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The order matters: the clock moves first, the tick then acts on the new time, and
            // the pull last sees the state that this same tick has set.
            clock.Advance(50);
            mode.Transceiver->slotPreciseTimerTick();
            // 600 samples are 50 ms at the transmit rate of 12000 Hz, so the audio pulled keeps
            // pace with the clock.
            short block[600];
            mode.getTxSamples(block, 600);
            // The sample is widened to int before abs, so -32768 gives 32768 instead of
            // overflowing a short.
            for (short s : block)
                peak = std::max(peak, std::abs(int(s)));
        }
    }
};

} // namespace

class TestFt8Mode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exports();
    void initialWindow();
    void rxFrequencyRules_data();
    void rxFrequencyRules();
    void txFrequencyWithShift();
    void setParameter();
    void guiType();
    void controlsOnlyForReceive();
    void lockButtons();
    void pttAroundTransmission();
    void noPttWithoutAutoEnable();
    void haltBeforeFirstPullReleasesPtt();
    void attenuation_data();
    void attenuation();
    void bindUnbindCycles();
};

void TestFt8Mode::initTestCase()
{
    // The decoding threads' diagnostics would flood the log.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
}

// Goes through the life of a mode as the host drives it: load, create, install the controls,
// remove them, delete, unload. The steps have to come in this order, since the objects run code
// from the library.
void TestFt8Mode::exports()
{
    ModeLibrary library(QStringLiteral("FT8.so"));
    QVERIFY2(library.load(), qPrintable(library.lib.errorString()));
    const auto init = library.init;
    const auto del = library.del;
    const auto name = library.name;
    QVERIFY(name);
    QCOMPARE(QString::fromUtf8(name()), QStringLiteral("FT8"));
    // Without a window there is nothing to lay the mode into, so init returns null. Deleting null
    // must then be harmless, because a host may pass on what init gave it.
    QCOMPARE(init(0, nullptr, ""), static_cast<CKovMode *>(nullptr));
    del(nullptr);
    {
        // The inner scope destroys the window and what is left in it before the library is
        // unloaded. A widget that outlived the library would have its virtual functions in
        // unmapped memory.
        Host host;
        CKovMode *pMode = init(0, &host.window, "");
        QVERIFY(pMode);
        QCOMPARE(pMode->parent(), &host.window);
        QCOMPARE(pMode->objectName(), QStringLiteral("FT8"));
        QWidget *central = host.window.centralWidget();
        QVERIFY(central && central->objectName() == QStringLiteral("FT8V2_Container"));
        auto *panel = central->findChild<QWidget *>(QStringLiteral("FT8V2_JT_Widget"));
        QVERIFY(panel && !panel->isHidden());
        // The second layout must not be found under the container at the start, as only the panel
        // is laid out.
        QVERIFY(!central->findChild<QWidget *>(QStringLiteral("FT8V2_Widget")));
        QCOMPARE(pMode->rxControlWidget()->objectName(), QStringLiteral("FT8V2_ToolBar"));
        QCOMPARE(pMode->bandwidth(), 43.75);
        // The offset is half the bandwidth: 43.75 / 2 = 21.875, both exact in binary.
        QCOMPARE(pMode->centerOffset(), 21.875);
        pMode->installControls(&host.window, false);
        QCOMPARE(pMode->rxControlWidget()->parentWidget(), host.window.statusBar());
        pMode->removeControls(&host.window, false);
        del(pMode);
        // The window is still alive here, so this looks for a widget that the deleted mode left
        // behind in it.
        QVERIFY(!host.window.findChild<QWidget *>(QStringLiteral("FT8V2_Widget")));
    }
    // This comes after the scope above, when neither the mode nor the window exists any more.
    QVERIFY(library.lib.unload());
}

void TestFt8Mode::initialWindow()
{
    FakeClock clock;
    Host host;
    auto *mode = new FT8V2_KovMode(&host.window);
    // The test places the container itself, as exports() finds it placed after init. The mode is
    // on the heap so that it can be deleted while the window still exists.
    host.window.setCentralWidget(mode->Container);
    QCOMPARE(mode->GUIType, 0);
    // indexOf gives -1 for a widget that the layout does not hold. GUI type 0 therefore means the
    // panel in the layout and MainWidget out of it, though MainWidget already exists and can be
    // filled.
    QCOMPARE(mode->Layout->indexOf(mode->JTWidget), 0);
    QCOMPARE(mode->Layout->indexOf(mode->MainWidget), -1);
    QCOMPARE(mode->MainWidget->ComboBoxFreeText->count(), 2);
    QCOMPARE(mode->MainWidget->ComboBoxFreeText->itemText(1), QStringLiteral("USE KOVA-4"));
    QCOMPARE(mode->JTWidget->ListWidgetAll->TextFont.family(), QStringLiteral("Courier New"));
    QCOMPARE(mode->JTWidget->ListWidgetQSO->TextFont.pointSize(), 12);
    // The transceiver is a child of the window and not of the mode, so Qt's deletion of children
    // does not remove it together with the mode.
    QCOMPARE(mode->Transceiver->parent(), &host.window);
    QCOMPARE(mode->Transceiver->TxSampleRate, 12000.0);
    // Timer intervals are in milliseconds: the controls are refreshed ten times a second, the
    // session output is looked at five times a second.
    QCOMPARE(mode->ControlsTimer->interval(), 100);
    QCOMPARE(mode->SessionOutputTimer->interval(), 200);
    QVERIFY(!mode->LockIcon.isNull() && !mode->UnlockIcon.isNull());
    // The dial frequency is kept in kHz, the unit in which setParameter takes it, so this is
    // 14.074 MHz.
    QCOMPARE(mode->DialFrequency, 14074.0);
    QCOMPARE(mode->MaxRetriesCount, 10);
    delete mode;
}

// Every row starts from 1000 Hz. A step of 0.8 Hz is dropped and one of 1.5 Hz is taken, so the
// edge of the dead band lies between them. Force overrides the lock but not the dead band: the
// last row asks for 1000.5 with force and still ends at 1000.
void TestFt8Mode::rxFrequencyRules_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<double>("hz");
    QTest::addColumn<bool>("force");
    QTest::addColumn<double>("expected");
    QTest::newRow("dead band") << false << 1000.8 << false << 1000.0;
    QTest::newRow("beyond the dead band") << false << 1001.5 << false << 1001.5;
    QTest::newRow("locked") << true << 1500.0 << false << 1000.0;
    QTest::newRow("locked, forced") << true << 1500.0 << true << 1500.0;
    QTest::newRow("forced inside the dead band") << true << 1000.5 << true << 1000.0;
}

void TestFt8Mode::rxFrequencyRules()
{
    QFETCH(bool, locked);
    QFETCH(double, hz);
    QFETCH(bool, force);
    QFETCH(double, expected);
    FakeClock clock;
    Host host;
    FT8V2_KovMode mode(&host.window);
    // Forced, so that each row has the same starting point. The lock, the cleared flag and the spy
    // come after it, so the checks below see the effect of the second call alone.
    mode.setRxFrequency(1000.0, true);
    mode.m_bRxLocked = locked;
    mode.m_bChanged = false;
    QSignalSpy changed(&mode, &CKovMode::signalModeChanged);
    mode.setRxFrequency(hz, force);
    QCOMPARE(mode.m_dRxFrequency, expected);
    QCOMPARE(mode.Transceiver->RxAudioFrequency, expected);
    // A frequency that is taken gives exactly one signal and sets the changed flag; one that is
    // refused gives neither. The mode and the transceiver have to agree in both cases.
    QCOMPARE(changed.size(), expected != 1000.0 ? 1 : 0);
    QCOMPARE(mode.m_bChanged, expected != 1000.0);
}

// With the shift on, two frequencies exist side by side: the mode keeps the 700 Hz asked for,
// while the transceiver is given the 1500 Hz audio frequency. No mode change is signalled for it.
void TestFt8Mode::txFrequencyWithShift()
{
    FakeClock clock;
    Host host;
    FT8V2_KovMode mode(&host.window);
    mode.m_bShiftTxEnabled = true;
    mode.m_dShiftTxOptimalAudioFq = 1500.0;
    QSignalSpy changed(&mode, &CKovMode::signalModeChanged);
    mode.setTxFrequency(700.0, false);
    QCOMPARE(mode.m_dTxFrequency, 700.0);
    QCOMPARE(mode.Transceiver->TxAudioFrequency, 1500.0);
    QCOMPARE(changed.size(), 0);
    mode.m_bTxLocked = true;
    // The lock refuses an unforced change, so the 700 Hz set before the lock stays.
    mode.setTxFrequency(900.0, false);
    QCOMPARE(mode.m_dTxFrequency, 700.0);
}

void TestFt8Mode::setParameter()
{
    FakeClock clock;
    Host host;
    FT8V2_KovMode mode(&host.window);
    // A six-character locator is cut to its first four: FN31PR becomes FN31. Both the working copy
    // and the host's copy take the short form.
    mode.setParameter(QStringLiteral("FN31PR"), KovModeParam::OwnLocator);
    QCOMPARE(mode.MyGrid, QStringLiteral("FN31"));
    QCOMPARE(mode.HostGrid, QStringLiteral("FN31"));
    mode.setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
    QCOMPARE(mode.MyCall, QStringLiteral("K1ABC"));
    QCOMPARE(mode.HostCall, QStringLiteral("K1ABC"));
    mode.setParameter(QStringLiteral("7074"), KovModeParam::DialFrequencyKHz);
    QCOMPARE(mode.DialFrequency, 7074.0);
    // Text that is not a number is dropped and the last good value of 7074 stays, rather than
    // becoming 0.
    mode.setParameter(QStringLiteral("abc"), KovModeParam::DialFrequencyKHz);
    QCOMPARE(mode.DialFrequency, 7074.0);
    mode.setParameter(QStringLiteral("40m"), KovModeParam::BandName);
    QCOMPARE(mode.Band, QStringLiteral("40m"));
    // A kind that means neither call nor band must leave both as they were.
    mode.setParameter(QStringLiteral("2"), 5);
    QCOMPARE(mode.MyCall, QStringLiteral("K1ABC"));
    QCOMPARE(mode.Band, QStringLiteral("40m"));
}

void TestFt8Mode::guiType()
{
    FakeClock clock;
    Host host;
    auto *mode = new FT8V2_KovMode(&host.window);
    host.window.setCentralWidget(mode->Container);
    // isVisible() is false for any widget in a window that is not shown, so the checks below need
    // this.
    host.window.show();
    // The call and the locator come first, because the row that is looked up later must read
    // exactly like the message started below.
    mode->setParameter(QStringLiteral("K1ABC"), 1);
    mode->setParameter(QStringLiteral("FN42"), 2);
    mode->Transceiver->StartExchange(QStringLiteral("CQ K1ABC FN42"), 1, false);
    mode->setGUIType(1);
    QCOMPARE(mode->GUIType, 1);
    QVERIFY(mode->MainWidget->isVisible() && !mode->JTWidget->isVisible());
    QListWidget *manual = mode->MainWidget->ListWidgetManualMessages;
    QCOMPARE(manual->currentItem()->text(), QStringLiteral("CQ K1ABC FN42"));
    // Moves the choice off the CQ, so that the next two calls can be told apart: one leaves row 1
    // alone, the other chooses the CQ again.
    manual->setCurrentRow(1);
    mode->setGUIType(1); // nothing at all, not even the message
    QCOMPARE(manual->currentRow(), 1);
    mode->setGUIType(5); // the window stays; the message is shown again
    QCOMPARE(mode->GUIType, 1);
    QVERIFY(mode->MainWidget->isVisible());
    QCOMPARE(manual->currentItem()->text(), QStringLiteral("CQ K1ABC FN42"));
    mode->setGUIType(0);
    QVERIFY(!mode->MainWidget->isVisible() && mode->JTWidget->isVisible());
    // The panel's Tx6 row holds the CQ.
    QCOMPARE(mode->JTWidget->currentEdit, mode->JTWidget->EditMessage[5]);
    QCOMPARE(mode->JTWidget->currentEdit->text(), QStringLiteral("CQ K1ABC FN42"));
    QVERIFY(mode->JTWidget->RadioButtonTx[5]->isChecked());
    delete mode;
}

void TestFt8Mode::controlsOnlyForReceive()
{
    FakeClock clock;
    Host rx, tx;
    FT8V2_KovMode mode(&rx.window);
    // The flag marks the transmit side. The mode has controls for the receive side alone, so both
    // installing and removing with true must do nothing, and the tool bar stays where it was.
    mode.installControls(&tx.window, true);
    QVERIFY(!tx.window.statusBar()->findChild<FT8V2_ToolBar *>());
    mode.installControls(&rx.window, false);
    QCOMPARE(mode.ToolBar->parentWidget(), rx.window.statusBar());
    mode.removeControls(&rx.window, true);
    QCOMPARE(mode.ToolBar->parentWidget(), rx.window.statusBar());
    mode.removeControls(&rx.window, false);
}

void TestFt8Mode::lockButtons()
{
    FakeClock clock;
    Host host;
    FT8V2_KovMode mode(&host.window);
    mode.setRxFrequency(1200.0, true);
    // The tool bar takes its values from the mode on a timer tick. No event loop runs here, so the
    // slot is called by hand.
    mode.slotControlsUpdateTimerTick();
    QCOMPARE(mode.ToolBar->SpinBoxRxFrequency->value(), 1200);
    mode.ToolBar->ToolButtonRxFrequencyLocked->click();
    QVERIFY(mode.m_bRxLocked);
    // QIcon has no comparison operator. Copies of one icon share their cacheKey, so equal keys
    // show that the button carries the lock icon.
    QCOMPARE(mode.ToolBar->ToolButtonRxFrequencyLocked->icon().cacheKey(), mode.LockIcon.cacheKey());
    mode.slotOnButtonRxFrequecyToTxClicked();
    QCOMPARE(mode.m_dTxFrequency, 1200.0);
    mode.ToolBar->ToolButtonTxFrequencyLocked->click();
    QVERIFY(mode.m_bTxLocked);
    // Force passes the transmit lock. The mode and the spin box both hold 800 now, so whichever of
    // them the slot reads, 1200 can stay only because of the receive lock.
    mode.setTxFrequency(800.0, true);
    mode.ToolBar->SpinBoxTxFrequency->setValue(800);
    mode.slotOnButtonTxFrequecyToRxClicked(); // the receive lock refuses it
    QCOMPARE(mode.m_dRxFrequency, 1200.0);
}

void TestFt8Mode::pttAroundTransmission()
{
    // Slots last 15 s, so this is 100 ms before slot 1. Two steps of 50 ms land exactly on its
    // start.
    FakeClock clock(kMinuteStart + 15000 - 100);
    Host host;
    FT8V2_KovMode mode(&host.window);
    mode.setTxFrequency(1500.0, true);
    mode.setRxFrequency(1500.0, true);
    Run run(clock, mode);
    mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    QVERIFY(mode.Transceiver->TxEnabled.load());
    run.step(2); // slot 1 begins: Starting
    QCOMPARE(run.ptt, QList<bool> {true});
    QVERIFY(mode.m_bTxOn);
    // The slot choice is pinned to odd.
    QVERIFY(mode.MainWidget->RadioButtonOdd->isChecked());
    QCOMPARE(mode.Transceiver->SlotTxEnabled[0], false);
    QCOMPARE(mode.Transceiver->SlotTxEnabled[1], true);
    // Five seconds on, the transmission is still running and the key must not have changed again.
    run.step(100);
    QCOMPARE(run.ptt, QList<bool> {true});
    // These 200 steps end exactly where slot 2 begins. It is an even slot and disabled by the
    // pinned choice, so no second keying follows the release.
    run.step(200); // played out at 13.14 s
    QCOMPARE(run.ptt, (QList<bool> {true, false}));
    QVERIFY(!mode.m_bTxOn);
    QVERIFY(run.peak > 30000);
    // The row of the message sent: in the QSO lists (it is on the receive
    // frequency), not among the band's decodes.
    QCOMPARE(mode.MainWidget->ListWidgetAllMessages->count(), 0);
    QCOMPARE(mode.MainWidget->ListWidgetQSOMessages->count(), 1);
    // The time fits the end of the transmission: slot 1 begins at second 15, and 15 + 13.14 =
    // 28.14.
    QCOMPARE(mode.MainWidget->ListWidgetQSOMessages->item(0)->text(),
             QStringLiteral("22:14:28   Tx ~  1500 CQ K1ABC FN42      "));
}

void TestFt8Mode::noPttWithoutAutoEnable()
{
    FakeClock clock(kMinuteStart - 100);
    Host host;
    FT8V2_KovMode mode(&host.window);
    // With this off, SendMessage does not switch transmission on by itself. The message is still
    // taken and the state moves on to waiting for an answer, but the key stays open.
    mode.AutoEnableTx = false;
    Run run(clock, mode);
    QSignalSpy tx(&mode, &CKovMode::signalTxChanged);
    mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    // 300 steps are 15 s. They run past the start of slot 0, where a transmission would have
    // begun, up to 100 ms before slot 1.
    run.step(300);
    QVERIFY(run.ptt.isEmpty());
    QCOMPARE(tx.size(), 0);
    QCOMPARE(XState(mode.Transceiver->State.load()), XState::WaitingForAnswer);
    QCOMPARE(run.peak, 0);
    QCOMPARE(mode.MainWidget->ListWidgetAllMessages->count(), 0);
}

void TestFt8Mode::haltBeforeFirstPullReleasesPtt()
{
    // One tick after 50 ms falls on the start of the slot. Run is not used here, as its step would
    // pull a block right after the tick, and the case is a halt before any audio was pulled.
    FakeClock clock(kMinuteStart - 50);
    Host host;
    FT8V2_KovMode mode(&host.window);
    QList<bool> ptt;
    connect(&mode, &CKovMode::signalPTTChanged, &mode, [&ptt](QObject *, bool on) { ptt << on; });
    mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    clock.Advance(50);
    mode.Transceiver->slotPreciseTimerTick();
    QCOMPARE(ptt, QList<bool> {true});
    mode.TerminateExchange();
    int peak = 0;
    // The pulls go on as a sound card's would. They must give silence, and the release must come
    // exactly once, although there was no transmission to play out.
    for (int n = 0; n < 5; ++n) {
        short block[600];
        mode.getTxSamples(block, 600);
        for (short s : block)
            peak = std::max(peak, std::abs(int(s)));
        clock.Advance(50);
        mode.Transceiver->slotPreciseTimerTick();
    }
    QCOMPARE(peak, 0);
    QCOMPARE(ptt, (QList<bool> {true, false}));
}

// The fraction is the amplitude ratio 10^(dB/20): -6 dB gives 0.501 and -50 dB gives 0.00316.
void TestFt8Mode::attenuation_data()
{
    QTest::addColumn<float>("dB");
    QTest::addColumn<double>("fraction");
    QTest::newRow("0 dB") << 0.0f << 1.0;
    QTest::newRow("-6 dB") << -6.0f << 0.501;
    QTest::newRow("-50 dB") << -50.0f << 0.00316;
}

void TestFt8Mode::attenuation()
{
    QFETCH(float, dB);
    QFETCH(double, fraction);
    FakeClock clock(kMinuteStart - 50);
    Host host;
    FT8V2_KovMode mode(&host.window);
    mode.TxAttenuationdB = dB;
    Run run(clock, mode);
    mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    run.step(100);
    // Full scale is 32000. The tolerance is a quarter of a percent of the expected peak but at
    // least 2, for rounding to whole samples: 0 dB allows 32000 ± 80, -6 dB 16032 ± 40, and -50 dB
    // 101 ± 2.
    QVERIFY2(std::abs(run.peak - fraction * 32000) <= std::max(2.0, fraction * 80),
             qPrintable(QString::number(run.peak)));
}

void TestFt8Mode::bindUnbindCycles()
{
    ModeLibrary library(QStringLiteral("FT8.so"));
    QVERIFY2(library.load(), qPrintable(library.lib.errorString()));
    const auto init = library.init;
    const auto del = library.del;
    // 4800 samples are 100 ms at the 48000 Hz set below.
    std::vector<short> noise(4800);
    quint32 seed = 7;
    for (short &s : noise) {
        // The unsigned product wraps modulo 2^32, which is well defined, and the fixed seed gives
        // the same noise in every run.
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 14 bits, 0 to 16383, so the sample lies between -8192 and 8191. The
        // cast to int comes before the subtraction, which would wrap if done unsigned.
        s = short(int(seed >> 18) - 8192);
    }
    // An unset variable, one that is no number, zero or a negative value all give the default of
    // 100 cycles.
    const int cycles =
        qEnvironmentVariableIntValue("KOVA_FT8_CYCLES") > 0 ? qEnvironmentVariableIntValue("KOVA_FT8_CYCLES") : 100;
    for (int c = 0; c < cycles; ++c) {
        Host host;
        CKovMode *pMode = init(0, &host.window, "");
        QVERIFY(pMode);
        pMode->setRxSampleRate(48000.0);
        pMode->installControls(&host.window, false);
        auto *mode = static_cast<FT8V2_KovMode *>(pMode);
        // Audio from two threads while the GUI hands a slot to the decoders
        // and a transmission is queued.
        std::atomic<bool> stop {false};
        std::thread rx([&] {
            // processRxSamples takes a pointer to writable samples, so the thread feeds it a copy
            // and the noise is the same for the next cycle.
            std::vector<short> block(noise);
            while (!stop.load())
                pMode->processRxSamples(block.data(), int(block.size()));
        });
        std::thread tx([&] {
            short block[1024];
            while (!stop.load())
                pMode->getTxSamples(block, 1024);
        });
        mode->SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
        // Every tenth cycle waits longer, so that the unbinding meets the work at different
        // stages. qWait also runs the event loop in which the mode's timers fire.
        QTest::qWait(c % 10 == 0 ? 60 : 5);
        // Started directly instead of at the end of a slot, so that decodes can still be running
        // when the mode is deleted.
        mode->Transceiver->Receiver->StartDeepDecoding();
        mode->Transceiver->Receiver->StartFastDecoding();
        QCoreApplication::processEvents();
        // Both threads hold the bare mode pointer, so they are stopped and joined before del. The
        // decodes are not waited for here; ending them is left to the mode's deletion.
        stop = true;
        rx.join();
        tx.join();
        pMode->removeControls(&host.window, false);
        del(pMode);
    }
    QVERIFY(library.lib.unload());
}

// The test class is declared in this .cpp, so the moc output has to be included here, after the
// class.
QTEST_MAIN(TestFt8Mode)
#include "tst_ft8mode.moc"

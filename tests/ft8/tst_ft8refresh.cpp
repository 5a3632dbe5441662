// The FT8 mode's controls refresh, offscreen, with the ticks called by hand
// under a stepped clock: the captions by list width, the focus rule of the
// bound controls in both windows, the QSO mode's controls and locks, the
// transmit slots from the shown window, the exchange state, the frequency
// boxes and their locks, the tool bar's slot display and the slot
// boundary.

#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"

#include "tests/common/messagerecorder.h"
#include "tests/common/paintcounter.h"
#include "tests/ft8/ft8enginetest.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ft8test;

namespace {

// The window is declared before the mode pointer, so it exists when the mode is built on it. The
// destructor body deletes the mode while the window is still alive, since members are destroyed
// only after that body has run.
struct Host
{
    QMainWindow window;
    FT8V2_KovMode *mode;

    // A guiType of 1 shows the main window and 0 the six-row panel. The choice decides which
    // window's controls a tick listens to for the transmit slots, so a test that needs the panel
    // passes 0 or switches later.
    explicit Host(int guiType = 1) : mode(new FT8V2_KovMode(&window))
    {
        window.setCentralWidget(mode->Container);
        window.resize(1100, 500);
        mode->installControls(&window, false);
        mode->setParameter(QStringLiteral("K1ABC"), 1);
        mode->setParameter(QStringLiteral("FN42"), 2);
        // The ticks come from the test only.
        mode->ControlsTimer->stop();
        mode->setGUIType(guiType);
    }
    ~Host() { delete mode; }
    FT8V2_Widget *w() const { return mode->MainWidget; }
    FT8V2_JT_Widget *p() const { return mode->JTWidget; }
    // Qt reports hasFocus() as true only inside the active window. Tests that click, type or set
    // the focus therefore call this first and stop if the window does not become active.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
    void tick() { mode->slotControlsUpdateTimerTick(); }
    // The four flags are copied into a list so that a whole pattern can be compared, and printed
    // on failure, in one step. The index is the slot's place in the minute, starting at 0.
    QList<bool> slotsEnabled() const
    {
        const bool *s = mode->Transceiver->SlotTxEnabled;
        return {s[0], s[1], s[2], s[3]};
    }
};

} // namespace

// Every test function builds its own FakeClock and Host, so settings, focus and locks never carry
// over from one test to the next. What does outlive a test is the message recorder and the list of
// gradient warnings.
class TestFt8Refresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void refreshFromSettings();
    void captionsByWidth();
    void focusRule();
    void dxEdits();
    void panelReport_data();
    void panelReport();
    void automation();
    void houndReleasesLocks();
    void cqwwLabel();
    void transmitSlots();
    void exchangeState();
    void progressStopsStayInRange_data();
    void progressStopsStayInRange();
    void haltTxStopsTheHostToo();
    void frequencyBoxes();
    void locksOnEveryPath();
    void gridCut();
    void slotDisplay();
    void slotProgressPaintsOncePerValue();
    void slotBoundary();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_recorder;
};

void TestFt8Refresh::initTestCase()
{
    // The category's debug output is switched off before the recorder is created, so those
    // messages do not reach it.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    m_recorder = std::make_unique<kovatest::MessageRecorder>();
}

void TestFt8Refresh::cleanupTestCase()
{
    m_recorder.reset();
}

void TestFt8Refresh::cleanup()
{
    // Qt Test calls cleanup() after each test function and after each data row, so a message is
    // charged to the row that caused it.
    m_recorder->check();
}

void TestFt8Refresh::refreshFromSettings()
{
    // Here and in the other tests the clock comes before the host. It is in place when the mode is
    // built, and it is destroyed after the mode is gone.
    FakeClock clock;
    Host h;
    h.mode->DisplayMode = 1;
    h.mode->AutoScroll = false;
    h.mode->Automated = false;
    h.mode->RespondToFirstCall = false;
    h.mode->StartNewTimeSlotAtTop = true;
    h.mode->RefreshControls();
    for (QCheckBox *b : {h.w()->CheckBoxOnlyCQ, h.p()->CheckBoxOnlyCQ})
        QVERIFY(b->isChecked());
    for (QCheckBox *b : {h.w()->CheckBoxAutoScroll, h.w()->CheckBoxAutomatedQSO, h.w()->CheckBoxRespondToFirstCall,
                         h.p()->CheckBoxQSOAutomated, h.p()->CheckBoxQSORespondToFirstCall})
        QVERIFY2(!b->isChecked(), qPrintable(b->text()));
    QVERIFY(h.p()->ListWidgetAll->SlotAtTop);
    // Auto Scroll reaches the lists.
    QVERIFY(!h.w()->ListWidgetAllMessages->autoScroll && !h.w()->ListWidgetQSOMessages->autoScroll);
    // The frequency boxes: ranges from the rates, values from the mode.
    h.mode->setTxSampleRate(48000.0);
    h.mode->setRxFrequency(1234.7, true);
    h.mode->RefreshControls();
    QCOMPARE(int(h.mode->ToolBar->SpinBoxTxFrequency->maximum()), 24000);
    QCOMPARE(int(h.mode->ToolBar->SpinBoxRxFrequency->maximum()), 6000);
    // The full refresh is expected to give 1234 for 1234.7, while a tick in frequencyBoxes gives
    // 1500 for 1499.6. Look at both expectations before making the two paths share their
    // conversion.
    QCOMPARE(int(h.mode->ToolBar->SpinBoxRxFrequency->value()), 1234);
}

void TestFt8Refresh::captionsByWidth()
{
    FakeClock clock;
    Host h(0);
    FT8V2_Widget *w = h.w();
    // The main window is refreshed while hidden as well.
    QVERIFY(w->isHidden());
    // The first list's width decides three captions and the QSO list's width the fourth. Both
    // limits are inclusive: 410 and 250 still get the long text, 409 and 249 the short one. The
    // four rows cross the two limits, which shows that they work independently. The trailing
    // spaces belong to the captions.
    const struct
    {
        int band, qso;
        const char *onlyCQ, *scroll, *tune, *capture;
    } cases[] = {
        {410, 250, "Only CQ", "Auto Scroll", "Tune on click  ", "Rx Frequency On  "},
        {409, 250, "CQ", "Scroll", "Tune", "Rx Frequency On  "},
        {409, 249, "CQ", "Scroll", "Tune", "Rx fq "},
        {410, 249, "Only CQ", "Auto Scroll", "Tune on click  ", "Rx fq "},
    };
    for (const auto &c : cases) {
        w->ListWidgetAllMessages->resize(c.band, 100);
        w->ListWidgetQSOMessages->resize(c.qso, 100);
        h.tick();
        QCOMPARE(w->CheckBoxOnlyCQ->text(), QString::fromLatin1(c.onlyCQ));
        QCOMPARE(w->CheckBoxAutoScroll->text(), QString::fromLatin1(c.scroll));
        QCOMPARE(w->CheckBoxTuneOnClick->text(), QString::fromLatin1(c.tune));
        QCOMPARE(w->CheckBoxCaptureMessagesOnRxFrequency->text(), QString::fromLatin1(c.capture));
    }
}

// A bound box works in two directions. While it has the focus, a tick copies the box into the
// setting; otherwise the tick copies the setting into the box. This keeps a tick from undoing a
// click that the mode has not taken yet.
void TestFt8Refresh::focusRule()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    h.tick();
    QVERIFY(!w->CheckBoxOnlyCQ->isChecked());
    // A click takes the focus; the next tick takes the state.
    QTest::mouseClick(w->CheckBoxOnlyCQ, Qt::LeftButton);
    QVERIFY(w->CheckBoxOnlyCQ->hasFocus());
    QCOMPARE(h.mode->DisplayMode, 0);
    h.tick();
    QCOMPARE(h.mode->DisplayMode, 1);
    // The panel's box, not focused, shows the same setting.
    QVERIFY(h.p()->CheckBoxOnlyCQ->isChecked());
    QTest::mouseClick(w->CheckBoxTuneOnClick, Qt::LeftButton);
    h.tick();
    QVERIFY(h.mode->TuneOnClick);
    QTest::mouseClick(w->CheckBoxCaptureMessagesOnRxFrequency, Qt::LeftButton);
    h.tick();
    // Capturing is on by default, so the single click unchecks the box and the setting is expected
    // to turn false.
    QVERIFY(!h.mode->CaptureMessagesOnRxFrequency);
    // Settings changed while another control has the focus show in the
    // boxes.
    w->EditHisGrID->setFocus();
    // The capture box was clicked last and is unchecked. Had it kept the focus, the next tick
    // would write false over the true set here. Moving the focus to an edit first makes the
    // settings the source for all the boxes.
    h.mode->DisplayMode = 0;
    h.mode->TuneOnClick = false;
    h.mode->CaptureMessagesOnRxFrequency = true;
    h.mode->AutoScroll = false;
    h.tick();
    QVERIFY(!w->CheckBoxOnlyCQ->isChecked());
    QVERIFY(!w->CheckBoxTuneOnClick->isChecked());
    QVERIFY(w->CheckBoxCaptureMessagesOnRxFrequency->isChecked());
    QVERIFY(!w->CheckBoxAutoScroll->isChecked());
    QVERIFY(!h.p()->CheckBoxOnlyCQ->isChecked());
    QVERIFY(h.p()->CheckBoxCaptureMessagesOnRxFrequency->isChecked());
}

void TestFt8Refresh::dxEdits()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    w->EditHisCall->setFocus();
    QTest::keyClicks(w->EditHisCall, QStringLiteral("w9xyz"));
    h.tick();
    // The mode's field gets the call in upper case while the edit keeps what was typed, as the
    // last line of this test confirms with "w9xy".
    QCOMPARE(h.mode->HisCall, QStringLiteral("W9XYZ"));
    QTest::keyClick(w->EditHisCall, Qt::Key_Backspace);
    h.tick();
    QCOMPARE(h.mode->HisCall, QStringLiteral("W9XY"));
    w->EditHisGrID->setFocus();
    QTest::keyClicks(w->EditHisGrID, QStringLiteral("en37"));
    w->EditMyReport->setFocus();
    QTest::keyClicks(w->EditMyReport, QStringLiteral("-07"));
    h.tick();
    // Only the edit that has the focus at the moment of a tick is read. "en37" was typed and the
    // focus moved on with no tick in between, so the grid stays empty while the report, focused at
    // the tick, is taken.
    QCOMPARE(h.mode->HisGrid, QStringLiteral(""));
    QCOMPARE(h.mode->ReportSent, QStringLiteral("-07"));
    // Unfocused edits leave the fields alone.
    h.mode->HisCall = QStringLiteral("K2AAA");
    // The report edit still has the focus here. Unlike the check boxes, an unfocused edit is not
    // refilled from its field either: the field keeps K2AAA and the edit its old text.
    h.tick();
    QCOMPARE(h.mode->HisCall, QStringLiteral("K2AAA"));
    QCOMPARE(w->EditHisCall->text(), QStringLiteral("w9xy"));
}

void TestFt8Refresh::panelReport_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("report");
    // The panel's number becomes text with a plus sign for positive values only and without
    // padding, so 5 gives "+5" and 0 gives "0". The main window's report is free text and keeps
    // its leading zero, as "-07" does in dxEdits.
    QTest::newRow("positive") << 5 << "+5";
    QTest::newRow("negative") << -7 << "-7";
    QTest::newRow("zero") << 0 << "0";
}

void TestFt8Refresh::panelReport()
{
    QFETCH(int, value);
    QFETCH(QString, report);
    FakeClock clock;
    Host h(0);
    QVERIFY(h.show());
    QSpinBox *spin = h.p()->SpinBoxMyReport;
    spin->setFocus();
    spin->setValue(value);
    h.tick();
    QCOMPARE(h.mode->ReportSent, report);
    // Unfocused it is left alone.
    h.p()->EditHisCall->setFocus();
    QTest::keyClicks(h.p()->EditHisCall, QStringLiteral("k2aaa"));
    // With the value 5 the spin box now holds 6, yet the report must stay "+5". The call typed
    // beside it is picked up by the same tick, which proves that the panel was read at all.
    spin->setValue(value + 1);
    h.tick();
    QCOMPARE(h.mode->ReportSent, report);
    QCOMPARE(h.mode->HisCall, QStringLiteral("K2AAA"));
}

void TestFt8Refresh::automation()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    h.tick();
    QVERIFY(!w->CheckBoxAutomatedQSO->font().bold());
    // The bold caption stands for a running session, not for the Automated setting. The flag is
    // set by hand and cleared again below, so that the later checks on Running start from false.
    h.mode->Session->Running = true;
    h.tick();
    QVERIFY(w->CheckBoxAutomatedQSO->font().bold());
    h.mode->Session->Running = false;
    // Unchecking "Automated" hides "Respond To First Call".
    QTest::mouseClick(w->CheckBoxAutomatedQSO, Qt::LeftButton);
    h.tick();
    QVERIFY(!h.mode->Automated);
    QVERIFY(w->CheckBoxRespondToFirstCall->isHidden());
    // The main window is the one shown here, so the panel's box would not be visible in any case.
    // isVisibleTo() asks whether it would appear if the panel did, which singles out the box's own
    // hidden state.
    QVERIFY(!h.p()->CheckBoxQSORespondToFirstCall->isVisibleTo(h.p()));
    // Checked again while focused: the session runs only with more than
    // one row in the QSO list.
    QTest::mouseClick(w->CheckBoxAutomatedQSO, Qt::LeftButton);
    h.tick();
    QVERIFY(h.mode->Automated);
    QVERIFY(!w->CheckBoxRespondToFirstCall->isHidden());
    QVERIFY(!h.mode->Session->Running);
    // The box still has the focus from the click, so each tick tries again to start the session.
    // With an empty list the tick above left it stopped; with two rows the next one starts it.
    w->ListWidgetQSOMessages->AddPlainRow(QStringLiteral("one"));
    w->ListWidgetQSOMessages->AddPlainRow(QStringLiteral("two"));
    h.tick();
    QVERIFY(h.mode->Session->Running);
    // The panel's box needs no rows.
    h.mode->Session->Running = false;
    h.mode->setGUIType(0);
    h.p()->CheckBoxQSOAutomated->setFocus();
    // Without the focus on this box the tick would not take the panel's route. Running was cleared
    // and the list is emptied below, so a true afterwards can come only from the panel's box.
    QVERIFY(h.p()->CheckBoxQSOAutomated->hasFocus());
    w->ListWidgetQSOMessages->Clear();
    h.tick();
    QVERIFY(h.mode->Session->Running);
    // The respond box follows its setting.
    h.mode->RespondToFirstCall = false;
    h.tick();
    QVERIFY(!w->CheckBoxRespondToFirstCall->isChecked() && !h.p()->CheckBoxQSORespondToFirstCall->isChecked());
    QVERIFY(w->ButtonManualGenegate->isEnabled() && w->GroupBoxTimeSlotToTransmit->isEnabled());
}

void TestFt8Refresh::houndReleasesLocks()
{
    FakeClock clock;
    Host h;
    h.mode->setQSOMode(1, false);
    h.mode->Automated = false;
    // The second round sets the locks again after the first has released them. It shows that every
    // tick in this mode clears them, not just the change of mode.
    for (int round = 0; round < 2; ++round) {
        h.mode->setRxLocked(true);
        h.mode->setTxLocked(true);
        h.tick();
        QVERIFY(!h.mode->isRxLocked() && !h.mode->isTxLocked());
        QVERIFY(h.mode->ToolBar->SpinBoxRxFrequency->isEnabled() && h.mode->ToolBar->SpinBoxTxFrequency->isEnabled());
        QVERIFY(!h.mode->ToolBar->ToolButtonRxFrequencyLocked->isChecked());
        QVERIFY(!h.mode->ToolBar->ToolButtonTxFrequencyLocked->isChecked());
    }
    QVERIFY(h.mode->Automated);
    for (QLabel *label : {h.w()->LabelQSOMode, h.p()->LabelQSOMode}) {
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), QStringLiteral("HOUND"));
    }
    QVERIFY(h.w()->CheckBoxAutomatedQSO->isChecked() && h.p()->CheckBoxQSOAutomated->isChecked());
    // Automated is on at this point, yet the respond boxes are hidden. In this mode they stay away
    // for a reason other than the one in automation(), where switching Automated off hides them.
    QVERIFY(h.w()->CheckBoxRespondToFirstCall->isHidden() && h.p()->CheckBoxQSORespondToFirstCall->isHidden());
    // Back to the standard mode: the label goes, locks hold again.
    h.mode->setQSOMode(0, false);
    h.mode->setRxLocked(true);
    h.tick();
    QVERIFY(h.mode->isRxLocked());
    QVERIFY(h.w()->LabelQSOMode->isHidden() && h.p()->LabelQSOMode->isHidden());
}

void TestFt8Refresh::cqwwLabel()
{
    FakeClock clock;
    Host h;
    // Mode 2 shares the label with mode 1 but not the release of the locks: the receive lock set
    // below must survive the tick.
    h.mode->setQSOMode(2, false);
    h.mode->setRxLocked(true);
    h.tick();
    QVERIFY(h.mode->isRxLocked());
    for (QLabel *label : {h.w()->LabelQSOMode, h.p()->LabelQSOMode}) {
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), QStringLiteral("WW_DIGI"));
    }
}

void TestFt8Refresh::transmitSlots()
{
    FakeClock clock;
    Host h;
    using Slots = QList<bool>;
    // The main window shown: its radio buttons decide.
    QVERIFY(h.w()->RadioButtonAny->isChecked());
    // One flag is spoiled on purpose. With "Any" selected the tick must put it back to true, so
    // the flags are rewritten from the controls and not merely adjusted when a button changes.
    h.mode->Transceiver->SlotTxEnabled[2] = false;
    h.tick();
    QCOMPARE(h.slotsEnabled(), Slots({true, true, true, true}));
    h.w()->RadioButtonOdd->setChecked(true);
    h.tick();
    QCOMPARE(h.slotsEnabled(), Slots({false, true, false, true}));
    h.w()->RadioButtonEven->setChecked(true);
    h.tick();
    QCOMPARE(h.slotsEnabled(), Slots({true, false, true, false}));
    // The panel shown: its Tx 00/30 box decides, the radio buttons are
    // ignored.
    h.w()->RadioButtonAny->setChecked(true);
    h.mode->setGUIType(0);
    // "Any" is selected in the hidden main window, which would allow all four slots. The expected
    // pattern, slots 1 and 3 only, can therefore come only from the panel's box. Cleared, the box
    // means the odd slots, not silence.
    h.p()->CheckBoxTxEven->setChecked(false);
    h.tick();
    QCOMPARE(h.slotsEnabled(), Slots({false, true, false, true}));
    h.p()->CheckBoxTxEven->setChecked(true);
    h.tick();
    QCOMPARE(h.slotsEnabled(), Slots({true, false, true, false}));
}

// The six-row panel's current row while a transmission stands at progress.
QLineEdit *transmittingRow(Host &h, double progress)
{
    FT8V2_Transceiver *tx = h.mode->Transceiver;
    h.mode->setGUIType(0);
    // The transceiver's state is faked field by field and a single tick then paints the row. The
    // caller must have sent a message first and must check the result for null. The panel stays
    // selected and the faked state stays set afterwards.
    tx->State = int(XState::Transmitting);
    tx->TxEnabled = true;
    tx->Transmitting = true;
    tx->TxProgress = progress;
    h.tick();
    return h.p()->currentEdit;
}

void TestFt8Refresh::exchangeState()
{
    FakeClock clock;
    Host h;
    FT8V2_Transceiver *tx = h.mode->Transceiver;
    FT8V2_StatusAnimator *animator = h.w()->StatusAnimator;
    h.mode->SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    const struct
    {
        XState state;
        int mode;
        bool shown;
    } cases[] = {
        {XState::WaitingForStart, 1, true}, {XState::Transmitting, 2, true}, {XState::WaitingForAnswer, 1, true},
        {XState::Idle, -1, false},          {XState::NoAnswer, -1, false},
    };
    tx->TxProgress = 0.25;
    for (const auto &c : cases) {
        // The animator's mode is reset before each case so that nothing is inherited. Otherwise
        // Idle, which follows WaitingForAnswer, would find that state's 1 instead of the -1
        // expected for a hidden animator.
        animator->DisplayMode = -1;
        tx->State = int(c.state);
        h.tick();
        QCOMPARE(h.w()->LabelExchangeState->text(), tx->StateText());
        QCOMPARE(!animator->isHidden(), c.shown);
        QCOMPARE(animator->DisplayMode, c.mode);
    }
    QCOMPARE(animator->Position, 0.25f);
    // The panel's current row fills with the transmission.
    QLineEdit *current = transmittingRow(h, 0.5);
    QVERIFY(current);
    // The two colour stops lie one percent of the progress to either side of it: 0.5 * 0.99 =
    // 0.495 and 0.5 * 1.01 = 0.505. Yellow is the part already sent and white the rest.
    QCOMPARE(current->styleSheet(),
             QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0.495 "
                            "rgba(255, 255, 128, 255), stop:0.505 rgba(255, 255, 255, 255)); color: rgb(255, 0, 0);"));
    tx->Transmitting = false;
    tx->TxEnabled = false;
    h.tick();
    if (h.p()->checkedEdit == current)
        QVERIFY(current->styleSheet().contains(QLatin1String("border-color: yellow")));
}

namespace {
QStringList g_lGradientWarnings;
// A Qt message handler is a plain function and cannot capture anything, hence the list at file
// scope, which each row clears before use. Other messages are dropped while this handler is
// installed, so it should stay in place only briefly.
void catchGradientWarnings(QtMsgType, const QMessageLogContext &, const QString &stMessage)
{
    if (stMessage.contains(QLatin1String("QGradient")))
        g_lGradientWarnings << stMessage;
}
} // namespace

void TestFt8Refresh::progressStopsStayInRange_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("stops");
    QTest::newRow("start") << 0.0 << "stop:0 rgba(255, 255, 128, 255), stop:0 ";
    // 0.995 * 0.99 gives 0.98505, but 0.995 * 1.01 would be 1.00495. Gradient positions must lie
    // between 0 and 1, so the second stop is held at 1. At progress 0 both stops fall on 0.
    QTest::newRow("near the end") << 0.995 << "stop:0.98505 rgba(255, 255, 128, 255), stop:1 ";
    QTest::newRow("end") << 1.0 << "stop:0.99 rgba(255, 255, 128, 255), stop:1 ";
}

void TestFt8Refresh::progressStopsStayInRange()
{
    QFETCH(double, progress);
    QFETCH(QString, stops);
    FakeClock clock;
    Host h;
    h.mode->SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    QLineEdit *current = transmittingRow(h, progress);
    QVERIFY(current);
    QVERIFY2(current->styleSheet().contains(stops), qPrintable(current->styleSheet()));
    // Painted, the row raises no gradient warning.
    g_lGradientWarnings.clear();
    // grab() renders the row at once, so its warnings arrive before the old handler returns. That
    // handler is restored ahead of the comparison because a failing QCOMPARE leaves the function
    // immediately.
    const QtMessageHandler previous = qInstallMessageHandler(catchGradientWarnings);
    current->grab();
    qInstallMessageHandler(previous);
    QCOMPARE(g_lGradientWarnings, QStringList());
}

void TestFt8Refresh::haltTxStopsTheHostToo()
{
    // "Halt Tx" in either window ends the exchange and asks the host to
    // stop what it transmits besides (the tune carrier).
    FakeClock clock;
    Host h;
    QSignalSpy stops(h.mode, &CKovMode::signalStopAutoCQ);
    h.mode->SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    h.w()->ButtonTerminateExchange->click();
    QCOMPARE(stops.count(), 1);
    QVERIFY(!h.mode->Transceiver->TxEnabled.load());
    // The first click has already ended the exchange, and the panel's button still sends its
    // request. The host may be transmitting something the mode does not know about, so the signal
    // does not depend on TxEnabled. Both buttons act at once, without a tick.
    h.p()->ButtonHaltTx->click();
    QCOMPARE(stops.count(), 2);
}

void TestFt8Refresh::frequencyBoxes()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_ToolBar *bar = h.mode->ToolBar;
    // A tick rounds to the nearest whole number: 1499.6 shows as 1500 and 700.4 as 700.
    h.mode->setRxFrequency(1499.6, true);
    h.mode->setTxFrequency(700.4, true);
    h.tick();
    QCOMPARE(int(bar->SpinBoxRxFrequency->value()), 1500);
    QCOMPARE(int(bar->SpinBoxTxFrequency->value()), 700);
    // A focused box asks for its value, unforced.
    bar->SpinBoxTxFrequency->setFocus();
    QVERIFY(bar->SpinBoxTxFrequency->hasFocus());
    bar->SpinBoxTxFrequency->setValue(1800);
    h.tick();
    QCOMPARE(h.mode->txFrequency(), 1800.0);
    h.mode->setTxLocked(true);
    bar->SpinBoxTxFrequency->setValue(1900);
    // The focused box asks for 1900, but an unforced request yields to the lock and the mode stays
    // at 1800.
    h.tick();
    QCOMPARE(h.mode->txFrequency(), 1800.0);
    // Losing the focus, the box shows the mode's frequency again.
    bar->SpinBoxRxFrequency->setFocus();
    h.tick();
    QCOMPARE(int(bar->SpinBoxTxFrequency->value()), 1800);
}

void TestFt8Refresh::locksOnEveryPath()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_ToolBar *bar = h.mode->ToolBar;
    // A lock shows in three places: the box is disabled, the button is down and the icon changes.
    // QIcon has no equality operator, so the icons are compared by cache key, which copies of the
    // same icon share.
    const auto shows = [&](bool rxLocked, bool txLocked) {
        return bar->SpinBoxRxFrequency->isEnabled() == !rxLocked && bar->SpinBoxTxFrequency->isEnabled() == !txLocked
               && bar->ToolButtonRxFrequencyLocked->isChecked() == rxLocked
               && bar->ToolButtonTxFrequencyLocked->isChecked() == txLocked
               && bar->ToolButtonRxFrequencyLocked->icon().cacheKey()
                      == (rxLocked ? h.mode->LockIcon : h.mode->UnlockIcon).cacheKey()
               && bar->ToolButtonTxFrequencyLocked->icon().cacheKey()
                      == (txLocked ? h.mode->LockIcon : h.mode->UnlockIcon).cacheKey();
    };
    QVERIFY(shows(false, false));
    // The lock buttons.
    QTest::mouseClick(bar->ToolButtonRxFrequencyLocked, Qt::LeftButton);
    QVERIFY(h.mode->isRxLocked());
    QVERIFY(shows(true, false));
    QTest::mouseClick(bar->ToolButtonTxFrequencyLocked, Qt::LeftButton);
    QVERIFY(shows(true, true));
    QTest::mouseClick(bar->ToolButtonRxFrequencyLocked, Qt::LeftButton);
    QVERIFY(shows(false, true));
    // A change through the mode's operations, at the next tick.
    h.mode->setTxLocked(false);
    h.mode->setRxLocked(true);
    h.tick();
    QVERIFY(shows(true, false));
    // The full refresh.
    h.mode->m_bTxLocked = true;
    h.mode->m_bRxLocked = false;
    h.mode->RefreshControls();
    QVERIFY(shows(false, true));
}

void TestFt8Refresh::gridCut()
{
    FakeClock clock;
    Host h;
    h.mode->MyGrid = QStringLiteral("FN42AB");
    h.tick();
    // The tick changes the setting itself and not just its display. A grid longer than four
    // characters is cut to four; a shorter one, like the three characters below, is neither padded
    // nor cleared.
    QCOMPARE(h.mode->MyGrid, QStringLiteral("FN42"));
    h.mode->MyGrid = QStringLiteral("FN4");
    h.tick();
    QCOMPARE(h.mode->MyGrid, QStringLiteral("FN4"));
}

void TestFt8Refresh::slotDisplay()
{
    FakeClock clock;
    Host h;
    FT8V2_Transceiver *tx = h.mode->Transceiver;
    FT8V2_ToolBar *bar = h.mode->ToolBar;
    const QString style = QStringLiteral(
        "QProgressBar { border: 2px solid grey; border-radius: 5px; background: white; text-align: center; } "
        "QProgressBar::chunk { background: %1; width: 1px; }");
    const struct
    {
        qint64 at;
        const char *label;
        int percent;
    } cases[] = {{0, "0/15 ", 0}, {7400, "7/15 ", 49}, {14999, "14/15 ", 99}, {15000, "0/15 ", 0}};
    for (const auto &c : cases) {
        clock.Set(kMinuteStart + c.at);
        // The transceiver works out its place in the slot first and the controls tick then shows
        // it. Both seconds and percent are cut, not rounded: 7400 ms of 15000 is 49.3 percent,
        // shown as 7 and 49. At 14999 ms the bar stands at 99, and the next millisecond starts
        // again at 0.
        tx->slotPreciseTimerTick();
        h.tick();
        QCOMPARE(bar->LabelSlotSecond->text(), QString::fromLatin1(c.label));
        QCOMPARE(bar->ProgressSlot->value(), c.percent);
        QCOMPARE(bar->ProgressSlot->styleSheet(), style.arg(QStringLiteral("#00ff00")));
    }
    h.mode->setTxOn(true, false);
    h.tick();
    QCOMPARE(bar->ProgressSlot->styleSheet(), style.arg(QStringLiteral("#ff0000")));
    h.mode->setTxOn(false, false);
    h.tick();
    QCOMPARE(bar->ProgressSlot->styleSheet(), style.arg(QStringLiteral("#00ff00")));
    // The level in dB of the receiver's envelope.
    tx->Receiver->m_fEnvelope = 0.01f;
    h.tick();
    QVERIFY(std::fabs(bar->LevelBar->Level - -40.0) < 1e-3);
    // The level is 20 * log10 of the envelope, so 0.01 gives -40 dB. Zero has no logarithm, and
    // the display is expected to bottom out at -200.
    tx->Receiver->m_fEnvelope = 0.0f;
    h.tick();
    QVERIFY(std::fabs(bar->LevelBar->Level - -200.0) < 1e-3);
}

void TestFt8Refresh::slotProgressPaintsOncePerValue()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_Transceiver *tx = h.mode->Transceiver;
    QProgressBar *progress = h.mode->ToolBar->ProgressSlot;
    // Ticks 100 ms apart within one second (the second's label stays) and
    // the value they bring: a step of one percent is 150 ms, so some ticks
    // bring the value of the tick before.
    const struct
    {
        qint64 at;
        int percent;
        int paints;
    } ticks[] = {{3150, 21, 1}, {3250, 21, 0}, {3350, 22, 1}, {3450, 23, 1}, {3550, 23, 0}, {3650, 24, 1}};
    // The starting point 3050 ms is 20 percent, so the first tick of the table, at 21, must
    // repaint. The wait lets the paints from showing the window finish before the counter is
    // attached.
    clock.Set(kMinuteStart + 3050);
    tx->slotPreciseTimerTick();
    h.tick();
    QTest::qWait(50);
    kovatest::PaintCounter counter(progress);
    for (const auto &t : ticks) {
        clock.Set(kMinuteStart + t.at);
        tx->slotPreciseTimerTick();
        // The counter is cleared just before the controls tick, and the wait after it lets Qt
        // deliver the queued paint. From 3150 to 3250 ms the value stays at 21 (3250 / 150 =
        // 21.7), so setting the bar up again with the same content must cost no paint.
        counter.reset();
        h.tick();
        QTest::qWait(30);
        QCOMPARE(progress->value(), t.percent);
        QCOMPARE(counter.paints, t.paints);
    }
}

void TestFt8Refresh::slotBoundary()
{
    FakeClock clock;
    Host h;
    // A minute of ticks 100 ms apart: the separator block restarts once at
    // second 7 of each slot (and the status goes out with it).
    QList<int> resets;
    for (int t = 0; t < 600; ++t) {
        clock.Set(kMinuteStart + 100 * t);
        h.mode->RowsSinceSeparator = 3;
        // The counter is put back to 3 before every tick, so a 0 afterwards means that this very
        // tick reset it. Ten ticks fall into each second, yet 7 appears once in the list: the
        // reset belongs to the change of second, not to the second as a whole.
        h.tick();
        if (h.mode->RowsSinceSeparator == 0)
            resets << t / 10;
    }
    QCOMPARE(resets, QList<int>({7, 22, 37, 52}));
    QCOMPARE(h.mode->CurrentSecond, 59);
    QCOMPARE(h.mode->PreviousSecond, 59);
    // A skipped second skips its boundary.
    clock.Set(kMinuteStart + 60000 + 6900);
    h.tick();
    // The clock goes from second 6 to second 8 and no tick sees second 7. The reset needs a tick
    // within that second and is not made up for later, so the counter keeps its 3.
    clock.Set(kMinuteStart + 60000 + 8100);
    h.mode->RowsSinceSeparator = 3;
    h.tick();
    QCOMPARE(h.mode->RowsSinceSeparator, 3);
}

// The macro supplies main() with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFt8Refresh)
#include "tst_ft8refresh.moc"

// The RTTY mode object: plug-in exports, parameter tables and their text
// setters, the frequency rules, snap and clear view, message markers, the
// stop-auto-CQ rule, transmit switching, AFC smoothing, the settings keys,
// the tool bars and the scopes' places.

#include "modehost/modeexports.h"
#include "plugins/rtty/rttykovmode.h"
#include "plugins/rtty/rttyscopes.h"
#include "tests/common/testdirs.h"

#include "tests/common/messagerecorder.h"
#include "tests/common/modelibrary.h"
#include "tests/rtty/rttymodetest.h"

#include <QComboBox>
#include <QDirIterator>
#include <QJsonObject>
#include <QLibrary>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace rttymodetest;

// Each slot builds a fresh window and mode, then reads the mode's private fields as well as its
// public getters, so no state passes from one test to the next. A slot ending in _data fills the
// table for the slot of the same name, which Qt Test then runs once per row.
class TestRttyMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void exports();
    void initialState();
    void setParameter_data();
    void setParameter();
    void frequencyRules_data();
    void frequencyRules();
    void snapAndClearView_data();
    void snapAndClearView();
    void messageMarkers_data();
    void messageMarkers();
    void stopAutoCq();
    void transmitSilenceWhenOff();
    void transmitEndsOnCommand();
    void transmitSwitching();
    void afcSmoothing_data();
    void afcSmoothing();
    void afcEstimateFailures();
    void settingsThresholdMultiplier();
    void settingsRoundTrip();
    void settingsIndicesClamped();
    void settingsTypes();
    void toolBars();
    void toolBarRemovedTimerKeepsGoing();
    void sendStopButton();
    void timerFollowsFocusedBoxes();
    void scopesPlaced();
    void eyeTracesReachScope();
    void sharedPicturesIdentical();

private:
    // Created once in initTestCase and kept until the test object goes, so that cleanup can
    // question it after every test.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestRttyMode::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

void TestRttyMode::cleanup()
{
    // Qt Test calls cleanup after each data row too, so a failed check here counts against the row
    // that has just run.
    QVERIFY(m_pRecorder->check());
}

void TestRttyMode::exports()
{
    ModeLibrary library(QStringLiteral("Teleprint.so"));
    QVERIFY2(library.load(), qPrintable(library.lib.errorString()));
    // The three entry points stay usable only while the library is loaded; they must not be called
    // after the unload at the end.
    const auto init = library.init;
    const auto del = library.del;
    const auto name = library.name;
    QVERIFY(name);
    QCOMPARE(QString::fromUtf8(name()), QStringLiteral("RTTY"));
    // Without a parent window init makes no mode and returns null, and the matching delete call
    // accepts that null.
    QCOMPARE(init(0, nullptr, ""), static_cast<CKovMode *>(nullptr));
    del(nullptr);
    {
        // This inner block ends before the library is unloaded: the mode's code lives in the
        // library, so nothing of it may remain to be destroyed afterwards.
        Host host;
        CKovMode *pMode = init(0, &host.window, "");
        QVERIFY(pMode);
        // The window owns the mode as a QObject child and would delete it in its own destructor,
        // so the mode is handed back with del while the window still exists.
        QCOMPARE(pMode->parent(), &host.window);
        QCOMPARE(pMode->objectName(), QStringLiteral("RTTY"));
        QCOMPARE(pMode->modeName(), QStringLiteral("RTTY"));
        QCOMPARE(pMode->subModeName(), QStringLiteral("RTTY"));
        QVERIFY(pMode->rxControlWidget() && pMode->txControlWidget());
        // The library's own pictures are compiled in.
        auto *pButton = pMode->txControlWidget()->findChild<QToolButton *>(QStringLiteral("RTTY_SendStop"));
        QVERIFY(pButton && !pButton->icon().isNull());
        pMode->installControls(&host.window, false);
        pMode->removeControls(&host.window, false);
        del(pMode);
    }
    // QLibrary reports false if the library could not be unloaded, for example because another
    // QLibrary object still holds it.
    QVERIFY(library.lib.unload());
}

void TestRttyMode::initialState()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    QCOMPARE(mode.description(), QStringLiteral("33.33 Baud 170 Hz"));
    QCOMPARE(mode.bandwidth(), 170.0);
    QCOMPARE(mode.txFrequency(), 1000.0);
    QCOMPARE(mode.rxFrequency(), 1000.0);
    // A new mode already counts as changed, before any setter has been called.
    QVERIFY(mode.m_bChanged);
    QVERIFY(!mode.isTxOn());
    QVERIFY(mode.m_bRxUnshiftOnSpace);
    // The rate is checked twice, in the parameter block and in the receiver itself, because a
    // value reaches the receiver only through the hand-over; the constructor must have done one.
    QCOMPARE(mode.m_pModem->m_Rx.dBaudRate, 33.33);
    QCOMPARE(mode.m_pModem->m_pReceiver->m_dBaudRate, 33.33);
    QCOMPARE(mode.m_pModem->m_pTransmitter->m_dCarrier, 1000.0);
    QCOMPARE(mode.m_pModem->m_pReceiver->m_Decoder.m_fHoldOffFactor, 2.5f);
    QCOMPARE(mode.m_pModem->m_pReceiver->m_nAtcMode, 1);
}

void TestRttyMode::setParameter_data()
{
    QTest::addColumn<QString>("text");
    // Kind 11 selects the baud rate and 12 the shift; any other number, such as the 10 below, must
    // change nothing. The last column counts mode-changed signals.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("shift");
    QTest::addColumn<int>("emitted");
    QTest::newRow("45 Bd") << "45" << 11 << 45.45 << 170.0 << 1;
    // 40 is 5.45 away from 45.45 but 6.67 away from 33.33, so the text picks the nearest table
    // entry rather than the next lower one.
    QTest::newRow("40 Bd is nearest 45.45") << "40" << 11 << 45.45 << 170.0 << 1;
    // 92.5 is exactly 7.5 Hz from both 85 and 100; on such a tie the lower entry wins.
    QTest::newRow("92.5 Hz between 85 and 100") << "92.5" << 12 << 33.33 << 85.0 << 1;
    QTest::newRow("entry in use") << "33.33" << 11 << 33.33 << 170.0 << 0;
    // 171 resolves to 170, which is already set. What counts is the entry found, not the text, so
    // no signal goes out.
    QTest::newRow("shift in use") << "171" << 12 << 33.33 << 170.0 << 0;
    QTest::newRow("no number") << "fast" << 11 << 33.33 << 170.0 << 0;
    QTest::newRow("other kind") << "45" << 10 << 33.33 << 170.0 << 0;
    // A number far beyond the table ends at its last rate, 300, instead of being refused.
    QTest::newRow("huge") << "1e9" << 11 << 300.0 << 170.0 << 1;
}

void TestRttyMode::setParameter()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(double, rate);
    QFETCH(double, shift);
    QFETCH(int, emitted);
    Host host;
    RTTY_KovMode mode(&host.window);
    // Connected after construction, so only signals caused by the call under test are counted.
    Recorder rec(mode);
    mode.setParameter(text, kind);
    QCOMPARE(rec.modeChanged, emitted);
    QCOMPARE(mode.bandwidth(), shift);
    // With format 'g' and six digits, 45.45 prints as "45.45" and 300.0 as plain "300", which is
    // how the description begins.
    QVERIFY(mode.description().startsWith(QString::number(rate, 'g', 6) + QStringLiteral(" Baud")));
    // Both modem blocks carry the new value at once.
    QCOMPARE(mode.m_pModem->m_Rx.dBaudRate, rate);
    QCOMPARE(mode.m_pModem->m_Tx.dBaudRate, rate);
    QCOMPARE(mode.m_pModem->m_Rx.dShift, shift);
    QCOMPARE(mode.m_pModem->m_Tx.dShift, shift);
}

void TestRttyMode::frequencyRules_data()
{
    QTest::addColumn<bool>("rx");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("force");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("emitted");
    // Both sides obey the same lock, force and 1 Hz rules. They differ in the signal: an accepted
    // receive frequency announces a mode change, a transmit frequency does not.
    for (bool rx : {true, false}) {
        const char *side = rx ? "rx" : "tx";
        const int sig = rx ? 1 : 0;
        QTest::addRow("%s: free", side) << rx << false << false << 1500.0 << 1500.0 << sig;
        QTest::addRow("%s: locked", side) << rx << true << false << 1500.0 << 1000.0 << 0;
        QTest::addRow("%s: locked, forced", side) << rx << true << true << 1500.0 << 1500.0 << sig;
        // The step must be greater than 1 Hz: from 1000 a move to 1001 is dropped, while 1001.01
        // further down is accepted.
        QTest::addRow("%s: 1 Hz ignored", side) << rx << false << false << 1001.0 << 1000.0 << 0;
        // Force overrides the lock but not the 1 Hz rule.
        QTest::addRow("%s: 1 Hz ignored when forced", side) << rx << false << true << 999.0 << 1000.0 << 0;
        QTest::addRow("%s: just over 1 Hz", side) << rx << false << false << 1001.01 << 1001.01 << sig;
    }
}

void TestRttyMode::frequencyRules()
{
    QFETCH(bool, rx);
    QFETCH(bool, locked);
    QFETCH(bool, force);
    QFETCH(double, to);
    QFETCH(double, expected);
    QFETCH(int, emitted);
    Host host;
    RTTY_KovMode mode(&host.window);
    if (rx)
        mode.setRxLocked(locked);
    else
        mode.setTxLocked(locked);
    Recorder rec(mode);
    if (rx)
        mode.setRxFrequency(to, force);
    else
        mode.setTxFrequency(to, force);
    QCOMPARE(rx ? mode.rxFrequency() : mode.txFrequency(), expected);
    // The opposite frequency must stay at its initial 1000 Hz; these setters do not carry it along
    // as snap and AFC do.
    QCOMPARE(rx ? mode.txFrequency() : mode.rxFrequency(), 1000.0);
    QCOMPARE(rec.modeChanged, emitted);
}

void TestRttyMode::snapAndClearView_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("rxLocked");
    QTest::addColumn<bool>("txLocked");
    QTest::addColumn<bool>("snapped");
    QTest::addColumn<bool>("cleared");
    // The limit is strict: 36000 samples are not yet enough, and one more sets off both the snap
    // and the clearing of the view.
    QTest::newRow("36000: neither") << 36000 << false << false << false << false;
    QTest::newRow("36001: both") << 36001 << false << false << true << true;
    QTest::newRow("36001, rx locked: clear only") << 36001 << true << false << false << true;
    QTest::newRow("36001, tx locked: tx stays") << 36001 << false << true << true << true;
}

void TestRttyMode::snapAndClearView()
{
    QFETCH(int, count);
    QFETCH(bool, rxLocked);
    QFETCH(bool, txLocked);
    QFETCH(bool, snapped);
    QFETCH(bool, cleared);
    Host host;
    RTTY_KovMode mode(&host.window);
    mode.setRxLocked(rxLocked);
    mode.setTxLocked(txLocked);
    // A signal 60 Hz above the receive frequency, long enough for one block.
    std::vector<int16_t> audio = signal(1060.0, QByteArray(40, 'R'));
    // Guards the resize below, which would otherwise pad a short signal with silence and spoil the
    // frequency measured.
    QVERIFY(int(audio.size()) >= count);
    audio.resize(size_t(count));
    Recorder rec(mode);
    // All samples go in with a single call, so the count given in the row decides on its own
    // whether the limit is passed.
    mode.processRxSamples(audio.data(), count);
    // Character 0 with status 4 is the request to clear the receive view.
    QCOMPARE(rec.data.contains(qMakePair(0u, 4u)), cleared);
    if (cleared)
        QCOMPARE(rec.data.first(), qMakePair(0u, 4u)); // before any character
    if (snapped) {
        QVERIFY2(std::fabs(mode.rxFrequency() - 1060.0) < 3.0, qPrintable(QString::number(mode.rxFrequency())));
        // An unlocked transmit frequency has to leave 1000 Hz together with the receive one; a
        // locked one has to stay.
        QCOMPARE(mode.txFrequency() != 1000.0, !txLocked);
        if (!txLocked)
            QCOMPARE(mode.txFrequency(), mode.rxFrequency());
    } else {
        QCOMPARE(mode.rxFrequency(), 1000.0);
        QCOMPARE(mode.txFrequency(), 1000.0);
    }
    // The receive frequency moves directly: no mode-changed signal.
    QCOMPARE(rec.modeChanged, 0);
}

void TestRttyMode::messageMarkers_data()
{
    QTest::addColumn<bool>("pickOut");
    QTest::newRow("pick out off") << false;
    QTest::newRow("pick out on") << true;
}

void TestRttyMode::messageMarkers()
{
    QFETCH(bool, pickOut);
    Host host;
    RTTY_KovMode mode(&host.window);
    mode.m_bPickOutMessage = pickOut;
    // Keeps the snap from adding its own clear marker, character 0 with status 4, to the recorded
    // data; the last loop would reject that status when pick out is off.
    mode.m_bSnapClearView = false;
    Recorder rec(mode);
    // Silence before and after the text gives the mode a start and an end to detect. Noise is
    // added over the whole length, so the pauses are not digital zero.
    std::vector<int16_t> audio(24000, 0);
    const std::vector<int16_t> sig = signal(1000.0, "RYRYRYRY THE QUICK BROWN FOX");
    audio.insert(audio.end(), sig.begin(), sig.end());
    audio.insert(audio.end(), 36000, 0);
    feed(mode, rttytest::addNoise(audio, 12000.0, 10.0, 7));

    // A blank is the space character, 32, with status 0.
    const QPair<uint32_t, uint32_t> blank(32, 0);
    // With pick out on, the start marker is character 0 with status 1; with it off the same marker
    // is sent, but with status 0.
    const int begin = rec.data.indexOf(qMakePair(0u, pickOut ? 1u : 0u));
    // Rejects both a missing marker, index -1, and one at index 0, which would have no entry
    // before it to look at.
    QVERIFY(begin >= 1);
    QCOMPARE(rec.data.at(begin - 1), blank);
    int end = -1;
    // The loop runs on after a match, so end holds the last marker that has three blanks in front
    // of it. The test for i >= 3 keeps the look-back inside the list.
    for (int i = begin + 1; i < rec.data.size(); ++i) {
        if (rec.data.at(i) == qMakePair(0u, pickOut ? 2u : 0u) && i >= 3 && rec.data.at(i - 1) == blank
            && rec.data.at(i - 2) == blank && rec.data.at(i - 3) == blank)
            end = i;
    }
    QVERIFY2(end > begin, "three blanks and the end marker follow the message");
    QString text;
    // Stops short of the three closing blanks: with begin at 1 and end at 20 the text is entries 2
    // to 16, and the blanks are 17 to 19.
    for (int i = begin + 1; i < end - 3; ++i)
        text += QChar(rec.data.at(i).first);
    QVERIFY2(text.contains(QStringLiteral("QUICK BROWN FOX")), qPrintable(text));
    // Markers other than these never carry a status without pick out.
    for (const auto &d : qAsConst(rec.data))
        QVERIFY(pickOut || d.second == 0);
}

void TestRttyMode::stopAutoCq()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    mode.m_bSnapClearView = false;
    // Switching on and off again starts the receive sample count at zero, the point from which the
    // delay below is measured.
    mode.setTxOn(true, false);
    mode.setTxOn(false, false);
    QCOMPARE(mode.m_iRxSampleCount, 0);
    Recorder rec(mode);
    // A clean signal drives the noise figure towards nothing: some noise.
    const std::vector<int16_t> sig = rttytest::addNoise(signal(1000.0, QByteArray(60, 'R')), 12000.0, 10.0, 5);
    int firstAt = -1;
    float snrAtFirst = 0.0f;
    // Whole blocks of 1200 samples only; a shorter rest at the end is left out.
    for (size_t i = 0; i + 1200 <= sig.size(); i += 1200) {
        // processRxSamples takes a pointer to non-const samples, hence the cast.
        mode.processRxSamples(const_cast<int16_t *>(sig.data() + i), 1200);
        // The signal may come again with later blocks, so only the count and the figure at its
        // first appearance are kept.
        if (rec.stopCq > 0 && firstAt < 0) {
            firstAt = mode.m_iRxSampleCount;
            snrAtFirst = mode.m_pModem->m_fPrevSnrDb;
        }
    }
    // Blocks of 1200 bring the count to 24000 after twenty of them, which is not yet enough; the
    // next one, at 25200, is the first that may stop the CQ.
    QVERIFY2(firstAt > 24000 && firstAt <= 25200, qPrintable(QString::number(firstAt)));
    QVERIFY(snrAtFirst > 8.0f);

    // Threshold 4 dB times 2: a figure of 8 dB or below never stops the CQ.
    mode.setTxOn(true, false);
    // The second pass needs a fresh count as well, otherwise it would start already past the
    // delay.
    mode.setTxOn(false, false);
    // The limit becomes 40 times 2, or 80 dB. The highest figure seen is checked against it below,
    // which shows that the threshold held the signal back.
    mode.m_fRxThreshold = 40.0f;
    mode.applyParameters();
    rec.stopCq = 0;
    float maxSnr = -100.0f;
    for (size_t i = 0; i + 1200 <= sig.size(); i += 1200) {
        mode.processRxSamples(const_cast<int16_t *>(sig.data() + i), 1200);
        maxSnr = std::max(maxSnr, mode.m_pModem->m_fPrevSnrDb);
    }
    QCOMPARE(rec.stopCq, 0);
    QVERIFY(maxSnr < 80.0f);

    // Not while transmitting.
    mode.m_fRxThreshold = 4.0f;
    // Puts back the threshold that let the CQ be stopped in the first pass, so that transmitting
    // is the one thing left to prevent it.
    mode.applyParameters();
    mode.setTxOn(true, false);
    feed(mode, sig);
    QCOMPARE(rec.stopCq, 0);
}

void TestRttyMode::transmitSilenceWhenOff()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    // Filled with a value other than zero, so the zeros found afterwards must have been written by
    // the call.
    std::vector<short> buf(4800, 1234);
    QCOMPARE(mode.getTxSamples(buf.data(), int(buf.size())), 4800);
    QVERIFY(std::all_of(buf.begin(), buf.end(), [](short v) { return v == 0; }));
}

void TestRttyMode::transmitEndsOnCommand()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    QByteArray text("RYRY");
    int pulls = 0;
    int pullsAfterEnd = 0;
    bool ended = false;
    // The mode fetches each character by emitting a signal with two pointers and reads the answers
    // once the emit returns. The connection must therefore be direct; a queued slot would run too
    // late.
    connect(
        &mode, &CKovMode::signalGetData, &mode,
        [&](uint32_t *pData, uint32_t *pCommand) {
            ++pulls;
            if (ended)
                ++pullsAfterEnd;
            // Hands out one character per pull and, once the text is used up, sets the command to
            // 1, which asks the mode to end the transmission.
            if (!text.isEmpty()) {
                *pData = uint32_t(uchar(text.at(0)));
                text.remove(0, 1);
            } else {
                *pCommand = 1;
                ended = true;
            }
        },
        Qt::DirectConnection);
    Recorder rec(mode);
    mode.setTxOn(true, true);
    // The second argument of setTxOn asks for the signals; push-to-talk is announced before the
    // transmit state, both when switching on and when switching off.
    QCOMPARE(rec.tx, (QList<QPair<QString, bool>> {{"ptt", true}, {"tx", true}}));
    rec.tx.clear();
    std::vector<short> buf(1200);
    bool sound = false;
    int calls = 0;
    // The limit of 200 calls, 240000 samples, keeps the test from hanging if the transmission
    // never ends.
    while (mode.isTxOn() && calls++ < 200) {
        // A full buffer is due on every call, including the one in which the transmission ends
        // partway.
        QCOMPARE(mode.getTxSamples(buf.data(), int(buf.size())), 1200);
        sound |= std::any_of(buf.begin(), buf.end(), [](short v) { return v != 0; });
    }
    QVERIFY(sound);
    QVERIFY(!mode.isTxOn());
    // Both signals came inside that transmit call, in this order.
    QCOMPARE(rec.tx, (QList<QPair<QString, bool>> {{"ptt", false}, {"tx", false}}));
    // Once the command has been given, the transmitter must not ask for more data, not even to
    // fill up the last buffer.
    QCOMPARE(pullsAfterEnd, 0);
    QCOMPARE(mode.m_iRxSampleCount, 0);
    // Again a non-zero filling, to tell silence that was written from a buffer left untouched.
    std::fill(buf.begin(), buf.end(), short(7));
    QCOMPARE(mode.getTxSamples(buf.data(), int(buf.size())), 1200);
    QVERIFY(std::all_of(buf.begin(), buf.end(), [](short v) { return v == 0; }));
    // Four letters and the one pull answered with the command.
    QCOMPARE(pulls, 5);
}

void TestRttyMode::transmitSwitching()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    Recorder rec(mode);
    mode.setTxFrequency(1500.0, false);
    mode.m_fTxAttenuation = -6.0f;
    mode.setTxOn(true, false);
    // With the second argument false the switch is silent, so the two entries counted further down
    // can come only from the later call.
    QVERIFY(rec.tx.isEmpty());
    // The start hands the parameters over and resets the transmitter.
    QCOMPARE(mode.m_pModem->m_pTransmitter->m_dCarrier, 1500.0);
    // An attenuation of -6 dB is an amplitude of 10 to the power -6/20, about 0.501187.
    QVERIFY(std::fabs(mode.m_pModem->m_pTransmitter->m_fAmplitude - 0.501187f) < 1e-4f);
    QVERIFY(mode.m_pModem->m_bTxOn);
    std::vector<short> buf(1000);
    mode.getTxSamples(buf.data(), int(buf.size()));
    // The oscillator's phase serves as a witness: it has moved on from zero, so a second reset
    // would be seen as a change.
    const double phase = mode.m_pModem->m_pTransmitter->m_Oscillator.m_dPhase;
    QVERIFY(phase != 0.0);
    mode.setTxOn(true, true); // already on: no second reset
    QCOMPARE(mode.m_pModem->m_pTransmitter->m_Oscillator.m_dPhase, phase);
    // Although transmission was already on, the call still sends both signals; only the reset is
    // skipped.
    QCOMPARE(rec.tx.size(), 2);
    // Off resets the receive sample counter, every time.
    mode.m_iRxSampleCount = 500;
    mode.setTxOn(false, false);
    QCOMPARE(mode.m_iRxSampleCount, 0);
    QVERIFY(!mode.m_pModem->m_bTxOn);
    mode.m_iRxSampleCount = 500;
    // Already off, and the count still goes back to zero; the reset does not depend on a change of
    // state.
    mode.setTxOn(false, false);
    QCOMPARE(mode.m_iRxSampleCount, 0);
    // Shift TX: the hand-over sends at the optimal audio frequency.
    mode.setShiftTxEnabled(true);
    mode.setShiftTxOptimalAudioFq(2000.0);
    mode.applyParameters();
    // The transmit frequency is still 1500 Hz here, so 2000 shows that the optimal audio frequency
    // replaces it in the hand-over.
    QCOMPARE(mode.m_pModem->m_Tx.dCarrier, 2000.0);
}

namespace {

// A two-tone spectrum on the analyser's axis at working rate 1280 Hz
// (5 Hz bins): peaks of 1000 over a floor of 1 at the bins whose axis reads
// the given frequencies, with optional shoulders.
std::vector<float> twoTones(const std::vector<float> &axis, double low, double high, float shoulder = 0.0f)
{
    // The floor of 1 stands for the noise against which the estimator judges the peaks.
    std::vector<float> p(axis.size(), 1.0f);
    for (size_t i = 0; i < axis.size(); ++i) {
        if (std::fabs(axis[i] - low) < 0.01 || std::fabs(axis[i] - high) < 0.01) {
            p[i] = 1000.0f;
            // A shoulder of 250 beside a peak of 1000 shifts the centroid by 250 * 5 / 1250 = 1
            // Hz. The maximum keeps a shoulder of zero from lowering the neighbour below the
            // floor, and the size test protects the last bin.
            if (i + 1 < p.size())
                p[i + 1] = std::max(p[i + 1], shoulder);
        }
    }
    return p;
}

// Plants a spectrum and the receiver values that go with it, so that the next timer ticks run AFC
// on known data without any audio being fed.
void prepareAfc(RTTY_KovMode &mode, const std::vector<float> &spectrum)
{
    // The analyser and receiver fields are written under the mode's own lock.
    std::lock_guard<std::mutex> guard(mode.lock());
    mode.m_pAnalyser->m_dSampleRate = 1280.0;
    // The analyser must follow the changed rate, so that its axis matches the one the spectrum was
    // drawn on: 1280 Hz over 256 bins gives 5 Hz a bin.
    mode.m_pAnalyser->Update();
    mode.m_pAnalyser->m_afAverage = spectrum;
    mode.m_pModem->m_pReceiver->m_dWorkingRate = 1280.0;
    mode.m_pModem->m_pReceiver->m_dShift = 170.0;
    mode.m_pModem->m_pReceiver->m_dBaudRate = 45.45;
    // 20 dB lies well above the default threshold of 4, so the squelch does not hold AFC back.
    mode.m_pModem->m_fPrevSnrDb = 20.0f;
}

// Takes the axis from a real analyser instead of computing it here, so the test spectra follow
// whatever bin order the mirrored axis has.
std::vector<float> axis1280()
{
    SpectrumAnalyser a;
    a.m_nSize = 256;
    a.m_bMirror = true;
    a.m_dSampleRate = 1280.0;
    a.Update();
    return a.m_afAxis;
}

} // namespace

void TestRttyMode::afcSmoothing_data()
{
    // Low and high are tone positions relative to the receive frequency. With a shift of 170 Hz a
    // signal on frequency has them at -85 and 85; the pair -80 and 90 is the same distance with
    // its middle at 5.
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<float>("shoulder");
    QTest::addColumn<float>("estimate");
    // The analysed window runs newest sample first: a pair of tones 5 Hz up
    // its axis is a signal 5 Hz below the receive frequency.
    QTest::newRow("5 Hz below") << -80.0 << 90.0 << 0.0f << -5.0f;
    QTest::newRow("5 Hz above") << -90.0 << 80.0 << 0.0f << 5.0f;
    // Peaks on frequency, shoulders on the next bins: the centroids lie
    // 1 Hz off, the estimate half of that.
    QTest::newRow("0.5 Hz") << -85.0 << 85.0 << 250.0f << 0.5f;
}

void TestRttyMode::afcSmoothing()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(float, shoulder);
    QFETCH(float, estimate);
    Host host;
    RTTY_KovMode mode(&host.window);
    const std::vector<float> axis = axis1280();
    // 85 Hz lies between bins: move the tones to 5 Hz multiples first.
    const double lo = std::round(low / 5.0) * 5.0;
    const double hi = std::round(high / 5.0) * 5.0;
    const std::vector<float> p = twoTones(axis, lo, hi, shoulder);
    // Rate, shift and baud rate equal those set by prepareAfc, so this is also the raw estimate
    // the mode smooths on each tick.
    const float e = RTTY_KovMode::estimateFrequencyError(p.data(), axis.data(), 256, 1280.0, 170.0, 45.45);
    // The 5 Hz rows check sign and size; for the small one only a size between 0.1 and 1 Hz is
    // asked for.
    if (std::fabs(estimate) >= 1.0f)
        QVERIFY2(std::fabs(e - estimate) < 0.01f, qPrintable(QString::number(e)));
    else
        QVERIFY2(std::fabs(e) < 1.0f && std::fabs(e) > 0.1f, qPrintable(QString::number(e)));

    prepareAfc(mode, p);
    if (std::fabs(estimate) >= 1.0f) {
        // Each tick keeps nine tenths of the old error and adds a tenth of the estimate: 5 Hz
        // gives 0.5, then 0.45 + 0.5 = 0.95. Neither moves the frequency.
        const float expected[] = {0.5f, 0.95f};
        for (float x : expected) {
            tick(mode);
            QVERIFY2(std::fabs(std::fabs(mode.m_fAfcError) - x) < 1e-4f, qPrintable(QString::number(mode.m_fAfcError)));
            QCOMPARE(mode.rxFrequency(), 1000.0);
        }
        // The third tick reaches 0.855 + 0.5 = 1.355. That is more than 1 Hz, so the whole
        // smoothed error is added to the receive frequency and the average starts again from zero.
        tick(mode);
        QCOMPARE(mode.m_fAfcError, 0.0f);
        QVERIFY(std::fabs(mode.rxFrequency() - (1000.0 + (e > 0 ? 1.355 : -1.355))) < 1e-4);
        QCOMPARE(mode.txFrequency(), mode.rxFrequency());
        // With the transmit frequency locked only the receive one moves.
        mode.setTxLocked(true);
        // The planted spectrum does not change when the frequency moves, so three more ticks add
        // the same 1.355 again, 2.71 in total.
        for (int i = 0; i < 3; ++i)
            tick(mode);
        QVERIFY(std::fabs(mode.rxFrequency() - (1000.0 + (e > 0 ? 2.71 : -2.71))) < 1e-3);
        QVERIFY(std::fabs(mode.txFrequency() - (1000.0 + (e > 0 ? 1.355 : -1.355))) < 1e-4);
    } else {
        // After 100 ticks the rest of the starting error is 0.9 to the power 100, less than 0.0001
        // of it, so the average has settled on the estimate. It stays under 1 Hz and the frequency
        // never moves.
        for (int i = 0; i < 100; ++i)
            tick(mode);
        QCOMPARE(mode.rxFrequency(), 1000.0);
        QVERIFY(std::fabs(mode.m_fAfcError - e) < 0.01f);
    }
}

void TestRttyMode::afcEstimateFailures()
{
    const std::vector<float> axis = axis1280();
    // These tones are 170 Hz apart, as the shift demands, and their middle is off by 5 Hz.
    const std::vector<float> good = twoTones(axis, -80.0, 90.0);
    auto estimate = [&](const std::vector<float> &p) {
        return RTTY_KovMode::estimateFrequencyError(p.data(), axis.data(), 256, 1280.0, 170.0, 45.45);
    };
    // Makes sure the base case gives an estimate; otherwise the zeros below would prove nothing.
    QVERIFY(estimate(good) != 0.0f);
    // Tones too close for the shift, too weak, one missing, noise only.
    QCOMPARE(estimate(twoTones(axis, -60.0, 60.0)), 0.0f);
    // Keeps the tones in the right places but only 15 times above the floor, so strength is the
    // one thing that fails.
    std::vector<float> weak = good;
    for (float &v : weak)
        v = v > 1.0f ? 15.0f : 1.0f;
    QCOMPARE(estimate(weak), 0.0f);
    QCOMPARE(estimate(std::vector<float>(256, 1.0f)), 0.0f);
    // A spectrum of zeros has neither a peak nor a noise level to compare with, and must still
    // give 0, the answer for no estimate.
    QCOMPARE(estimate(std::vector<float>(256, 0.0f)), 0.0f);
    // A strong upper tone alone passes the strength rule only when it is
    // more than 100 times the noise; the lower must still be a peak.
    QCOMPARE(RTTY_KovMode::estimateFrequencyError(good.data(), axis.data(), 256, 0.0, 170.0, 45.45), 0.0f);
    // A null spectrum, like the working rate of zero just above, is answered with 0.
    QCOMPARE(RTTY_KovMode::estimateFrequencyError(nullptr, axis.data(), 256, 1280.0, 170.0, 45.45), 0.0f);
    // A shift wider than the spectrum: the ranges are clamped, no read outside.
    QCOMPARE(RTTY_KovMode::estimateFrequencyError(good.data(), axis.data(), 256, 1280.0, 5000.0, 45.45), 0.0f);

    // AFC off, receive lock on, or a figure below the squelch: no move, the
    // offset average is cleared.
    Host host;
    for (int variant = 0; variant < 3; ++variant) {
        RTTY_KovMode mode(&host.window);
        // The same spectrum would move the frequency if AFC were free to act; each variant then
        // blocks it in one way.
        prepareAfc(mode, good);
        if (variant == 0)
            mode.m_iAfc = 0;
        else if (variant == 1)
            mode.setRxLocked(true);
        else
            mode.m_pModem->m_fPrevSnrDb = 1.0f;
        // Set to a value other than zero so that the clearing can be seen.
        mode.m_pModem->m_pReceiver->m_dOffsetAverage = 3.0;
        // Five ticks are more than the three after which a 5 Hz error moves the frequency.
        for (int i = 0; i < 5; ++i)
            tick(mode);
        QCOMPARE(mode.rxFrequency(), 1000.0);
        QCOMPARE(mode.m_fAfcError, 0.0f);
        QCOMPARE(mode.m_pModem->m_pReceiver->m_dOffsetAverage, 0.0);
    }
}

void TestRttyMode::settingsThresholdMultiplier()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    mode.loadSettings(QJsonObject {{"Transceiver_RxThresholdMult", 0.5}});
    // A multiplier below 1 is raised to 1, so the stop-CQ limit cannot fall below the threshold
    // itself.
    QCOMPARE(mode.m_fThresholdMult, 1.0f);
    mode.loadSettings(QJsonObject {{"Transceiver_RxThresholdMult", 3.5}});
    QCOMPARE(mode.m_fThresholdMult, 3.5f);
}

void TestRttyMode::settingsRoundTrip()
{
    Host host;
    // Declared outside the block, so the saved settings outlive the mode that wrote them and can
    // be loaded into another one.
    QJsonObject jo;
    {
        RTTY_KovMode mode(&host.window);
        // Every value here is chosen to differ from the initial one; the comparison at the end
        // relies on it. A new setting belongs in this list with such a value.
        mode.loadSettings(QJsonObject {{"General_RateIndex", 4},
                                       {"General_SeparationIndex", 3},
                                       {"General_EncodingIndex", 1},
                                       {"General_StopBitScaleIndex", 2},
                                       {"General_ParityIndex", 2},
                                       {"General_InvertedBand", 1},
                                       {"Transceiver_TxCarrierFrequency", 2125.5},
                                       {"Transceiver_TxCarrierFrequencyLocked", true},
                                       {"Transceiver_TxUnShiftOnSpace", false},
                                       {"Transceiver_TxShapingIndex", 2},
                                       {"Transceiver_TxAttenuation", -12.5},
                                       {"Transceiver_RxCarrierFrequency", 1275.25},
                                       {"Transceiver_RxCarrierFrequencyLocked", true},
                                       {"Transceiver_RxUnShiftOnSpace", false},
                                       {"Transceiver_RxAFCIndex", 0},
                                       {"Transceiver_RxDemodulatorIndex", 2},
                                       {"Transceiver_RxFilterTypeIndex", 0},
                                       {"Transceiver_RxSnapDefineCarrierFrequency", false},
                                       {"Transceiver_RxSnapDefineParameters", true},
                                       {"Transceiver_RxSnapDefineInvertion", true},
                                       {"Transceiver_RxSnapClearRxView", false},
                                       {"Transceiver_RxThreshold", 6.5},
                                       {"Transceiver_RxThresholdMult", 1.5},
                                       {"Transceiver_RxDecoderTypeIndex", 3},
                                       {"Transceiver_RxATCMode", 0},
                                       {"Scopes_ShowEyeDiagram", false},
                                       {"Scopes_ShowSpectrumScope", false},
                                       {"Scopes_PickOutMessage", true}});
        QVERIFY(mode.m_bInverted); // a number is taken as well
        // Rate index 4 is 75 Bd and shift index 3 is 450 Hz.
        QCOMPARE(mode.description(), QStringLiteral("75 Baud 450 Hz"));
        // Loading hands the parameters over.
        QCOMPARE(mode.m_pModem->m_Rx.dBaudRate, 75.0);
        QCOMPARE(mode.m_pModem->m_Rx.dCarrier, 1275.25);
        // The factor is 2.5 in a new mode, so the loaded settings have reached the decoder as
        // well.
        QCOMPARE(mode.m_pModem->m_pReceiver->m_Decoder.m_fHoldOffFactor, 1.0f);
        mode.saveSettings(jo);
    }
    QCOMPARE(jo.value("Name").toString(), QStringLiteral("RTTY"));
    // The 28 settings loaded above, plus the name.
    QCOMPARE(jo.size(), 29);
    // Loaded as the number 1, the flag is saved as a boolean; this is why the object is compared
    // with a second save and not with the input.
    QCOMPARE(jo.value("General_InvertedBand"), QJsonValue(true));
    RTTY_KovMode again(&host.window);
    again.loadSettings(jo);
    QJsonObject jo2;
    again.saveSettings(jo2);
    QCOMPARE(jo2, jo);
    // Every key differs from the initial one, so none was lost.
    RTTY_KovMode fresh(&host.window);
    QJsonObject initial;
    fresh.saveSettings(initial);
    for (auto it = jo.constBegin(); it != jo.constEnd(); ++it) {
        // The name is the same for every RTTY mode and is the one key that cannot differ.
        if (it.key() != QLatin1String("Name"))
            QVERIFY2(initial.value(it.key()) != it.value(), qPrintable(it.key()));
    }
}

void TestRttyMode::settingsIndicesClamped()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    // Indices into the choice tables; the AFC index and the ATC mode are not among them.
    const char *keys[] = {"General_RateIndex",
                          "General_SeparationIndex",
                          "General_EncodingIndex",
                          "General_StopBitScaleIndex",
                          "General_ParityIndex",
                          "Transceiver_TxShapingIndex",
                          "Transceiver_RxDemodulatorIndex",
                          "Transceiver_RxFilterTypeIndex",
                          "Transceiver_RxDecoderTypeIndex"};
    // One value past the end and one before the start. Both leave every index at its initial
    // value; 99 does not become the last entry.
    for (int bad : {99, -1}) {
        QJsonObject jo;
        for (const char *k : keys)
            jo.insert(QLatin1String(k), bad);
        mode.loadSettings(jo);
        QCOMPARE(mode.m_iRateIndex, 1);
        QCOMPARE(mode.m_iShiftIndex, 2);
        QCOMPARE(mode.m_iCodeIndex, 0);
        QCOMPARE(mode.m_iStopIndex, 1);
        QCOMPARE(mode.m_iParityIndex, 0);
        QCOMPARE(mode.m_iShapingIndex, 0);
        QCOMPARE(mode.m_iDemodulatorIndex, 1);
        QCOMPARE(mode.m_iFilterIndex, 1);
        QCOMPARE(mode.m_iDecoderIndex, 0);
        QCOMPARE(mode.description(), QStringLiteral("33.33 Baud 170 Hz"));
        // and it runs
        std::vector<int16_t> audio = signal(1000.0, "RYRY");
        // Receiving and a timer tick work with the parameters these indices select, so a bad index
        // that got through would come to light here.
        feed(mode, audio);
        tick(mode);
    }
}

void TestRttyMode::settingsTypes()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    // Keys of another type and unknown keys change nothing.
    mode.loadSettings(QJsonObject {{"General_RateIndex", "4"},
                                   {"General_InvertedBand", "yes"},
                                   {"Transceiver_TxCarrierFrequencyLocked", 1},
                                   {"Transceiver_RxThreshold", true},
                                   {"Scopes_ShowEyeDiagram", 0},
                                   {"Name", "FT8"}});
    // The text "4" is not converted to a number.
    QCOMPARE(mode.m_iRateIndex, 1);
    QVERIFY(!mode.m_bInverted);
    // General_InvertedBand accepts a number for its flag, but this key does not: 1 leaves the lock
    // off.
    QVERIFY(!mode.isTxLocked());
    QCOMPARE(mode.m_fRxThreshold, 4.0f);
    QVERIFY(mode.m_bShowEye);
    mode.loadSettings(QJsonObject {{"General_InvertedBand", 0}});
    QVERIFY(!mode.m_bInverted);
}

void TestRttyMode::toolBars()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    // Both bars exist from construction, before any window has taken them. The casts are there
    // because QCOMPARE wants the same type on both sides.
    QCOMPARE(mode.rxControlWidget(), static_cast<QWidget *>(mode.m_pRxBar.data()));
    QCOMPARE(mode.txControlWidget(), static_cast<QWidget *>(mode.m_pTxBar.data()));
    // The second argument names the side: false installs the receive bar, true the transmit bar.
    mode.installControls(&host.window, false);
    QCOMPARE(mode.m_pRxBar->parentWidget(), static_cast<QWidget *>(host.window.statusBar()));
    QCOMPARE(mode.m_pRxSpin->width(), 65);
    QCOMPARE(mode.m_pRxSpin->maximum(), 100000000);
    QCOMPARE(mode.m_pRxSpin->toolTip(), QStringLiteral("Rx audio frequency, Hz"));
    QCOMPARE(mode.m_pRateBox->count(), 9);
    QCOMPARE(mode.m_pRateBox->itemText(1), QStringLiteral("33.33"));
    QCOMPARE(mode.m_pRateBox->currentIndex(), 1);
    QCOMPARE(mode.m_pShiftBox->currentText(), QStringLiteral("170"));
    QCOMPARE(mode.m_pTxSpin->toolTip(), QStringLiteral("Tx audio frequency, Hz"));

    // Lock and snap buttons invert their flags; the tick shows it.
    const qint64 unlockKey = mode.m_pRxLockButton->icon().cacheKey();
    mode.m_pRxLockButton->click();
    QVERIFY(mode.isRxLocked());
    mode.m_pTxLockButton->click();
    QVERIFY(mode.isTxLocked());
    mode.m_pSnapButton->click();
    QVERIFY(!mode.m_bSnapCarrier);
    // A click changes the flag at once, but icons and enabled states are brought up to date only
    // by the timer tick.
    tick(mode);
    QVERIFY(mode.m_pRxLockButton->icon().cacheKey() != unlockKey);
    QVERIFY(!mode.m_pRxSpin->isEnabled());
    QVERIFY(!mode.m_pTxSpin->isEnabled());
    QCOMPARE(mode.m_pSnapButton->icon().cacheKey(), mode.m_iconMagnetGrey.cacheKey());
    mode.m_pSnapButton->click();
    mode.m_pRxLockButton->click();
    tick(mode);
    QCOMPARE(mode.m_pSnapButton->icon().cacheKey(), mode.m_iconMagnetPink.cacheKey());
    QCOMPARE(mode.m_pRxLockButton->icon().cacheKey(), mode.m_iconUnlock.cacheKey());
    // The transmit lock was not clicked a second time, so its button must still show the closed
    // lock.
    QCOMPARE(mode.m_pTxLockButton->icon().cacheKey(), mode.m_iconLock.cacheKey());
    QVERIFY(mode.m_pRxSpin->isEnabled());

    mode.removeControls(&host.window, false);
    // The pointer to the bar becomes null on removal, and rxControlWidget must return null rather
    // than a dangling address.
    QVERIFY(!mode.m_pRxBar);
    QVERIFY(!mode.rxControlWidget());
    QVERIFY(host.window.statusBar()->findChildren<QToolBar *>().isEmpty());
    // Once removed it is gone for good.
    mode.installControls(&host.window, false);
    QVERIFY(host.window.statusBar()->findChildren<QToolBar *>().isEmpty());
    // Removing controls when no bar is left must do no harm.
    mode.removeControls(&host.window, false);
}

void TestRttyMode::toolBarRemovedTimerKeepsGoing()
{
    Host host;
    // A second window, so that each tool bar has its own host and one can go without the other.
    QMainWindow txHost;
    RTTY_KovMode mode(&host.window);
    mode.installControls(&host.window, false);
    mode.installControls(&txHost, true);
    mode.removeControls(&host.window, false);
    mode.setTxFrequency(1234.0, false);
    // The receive bar is gone by now; the tick must pass over it and still update the transmit
    // spin box.
    tick(mode);
    QCOMPARE(mode.m_pTxSpin->value(), 1234);
    // The transmit view lets go: its tool bar goes too.
    mode.setTxOn(false, false);
    mode.removeControls(&txHost, true);
    QVERIFY(!mode.txControlWidget());
    // Now neither bar exists, and the tick has to cope with that too.
    tick(mode);
    // A tool bar its host window deleted is left alone as well.
    RTTY_KovMode other(&host.window);
    // Allocated with new because the window has to die in the middle of the test. It takes its
    // child widgets with it, the tool bar included, behind the mode's back.
    QMainWindow *pGone = new QMainWindow;
    other.installControls(pGone, true);
    delete pGone;
    QVERIFY(!other.m_pTxBar);
    tick(other);
    // A null window is accepted here, as the bar has already gone.
    other.removeControls(nullptr, true);
}

void TestRttyMode::sendStopButton()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    mode.installControls(&host.window, true);
    QToolButton *pButton = mode.m_pSendButton;
    QCOMPARE(pButton->text(), QStringLiteral("Send"));
    // The button starts out red; only a tick with transmission off turns it grey, as the end of
    // this test shows.
    QCOMPARE(pButton->icon().cacheKey(), mode.m_iconRed.cacheKey());
    Recorder rec(mode);
    pButton->click();
    QVERIFY(mode.isTxOn());
    // The button asks for the signals, so push-to-talk and the transmit state are both recorded.
    QCOMPARE(rec.tx.size(), 2);
    tick(mode);
    QCOMPARE(pButton->text(), QStringLiteral("Stop"));
    QCOMPARE(pButton->icon().cacheKey(), mode.m_iconRed.cacheKey());
    pButton->click();
    QVERIFY(!mode.isTxOn());
    tick(mode);
    QCOMPARE(pButton->text(), QStringLiteral("Send"));
    QCOMPARE(pButton->icon().cacheKey(), mode.m_iconGrey.cacheKey());
    QCOMPARE(rec.tx.last(), qMakePair(QStringLiteral("tx"), false));
    mode.removeControls(&host.window, true);
}

void TestRttyMode::timerFollowsFocusedBoxes()
{
    Host host;
    host.window.show();
    // Keyboard focus needs a window that is really on screen, unlike the other tests, which never
    // show theirs.
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    RTTY_KovMode mode(&host.window);
    mode.installControls(&host.window, false);
    Recorder rec(mode);
    mode.setRxFrequency(1400.0, false);
    tick(mode);
    // The spin box does not have the focus yet, so the tick copies the mode's frequency into it.
    QCOMPARE(mode.m_pRxSpin->value(), 1400);
    // While the operator is in the spin box, its value sets the frequency.
    mode.m_pRxSpin->setFocus();
    // Focus may arrive only after events have been processed, so this waits for it instead of
    // checking once.
    QTRY_VERIFY(mode.m_pRxSpin->hasFocus());
    mode.m_pRxSpin->setValue(1800);
    tick(mode);
    QCOMPARE(mode.rxFrequency(), 1800.0);
    // A focused rate box chooses the rate; an unfocused one follows it.
    mode.m_pRateBox->setFocus();
    QTRY_VERIFY(mode.m_pRateBox->hasFocus());
    mode.m_pRateBox->setCurrentIndex(2);
    // Cleared after the box was set, so the single signal expected below must come from the tick.
    rec.modeChanged = 0;
    tick(mode);
    QCOMPARE(mode.m_iRateIndex, 2);
    QCOMPARE(rec.modeChanged, 1);
    QCOMPARE(mode.m_pModem->m_Rx.dBaudRate, 45.45);
    // Takes the focus away from the rate box; while it has the focus, its entry would override the
    // rate set next.
    mode.m_pRxSpin->setFocus();
    QTRY_VERIFY(mode.m_pRxSpin->hasFocus());
    mode.setParameter(QStringLiteral("50"), 11);
    tick(mode);
    // The rate of 50 Bd is entry 3, and the unfocused box has taken it over.
    QCOMPARE(mode.m_pRateBox->currentIndex(), 3);
    mode.removeControls(&host.window, false);
}

void TestRttyMode::scopesPlaced()
{
    Host host;
    host.window.resize(700, 300);
    RTTY_KovMode mode(&host.window);
    QCOMPARE(mode.m_pEyeScope->parentWidget(), host.window.centralWidget());
    // A provisional place and size until the first tick puts the scope at the right edge.
    QCOMPARE(mode.m_pEyeScope->pos(), QPoint(100, 10));
    QCOMPARE(mode.m_pEyeScope->size(), QSize(150, 50));
    tick(mode);
    // 700 wide, less the scope's 150 and a margin of 20, gives x = 530. The spectrum scope sits
    // directly below, at 38 + 50 = 88.
    QCOMPARE(mode.m_pEyeScope->pos(), QPoint(700 - 150 - 20, 38));
    QCOMPARE(mode.m_pSpectrumScope->pos(), QPoint(700 - 150 - 20, 88));
    // The window is never shown, so isVisible would be false in any case; isHidden tells whether
    // the scope itself was hidden.
    QVERIFY(!mode.m_pEyeScope->isHidden());
    QVERIFY(!mode.m_pSpectrumScope->isHidden());
    mode.m_bShowEye = false;
    tick(mode);
    QVERIFY(mode.m_pEyeScope->isHidden());
    // With the eye scope hidden the spectrum scope moves up into its place.
    QCOMPARE(mode.m_pSpectrumScope->pos(), QPoint(700 - 150 - 20, 38));
    mode.m_bShowSpectrum = false;
    tick(mode);
    QVERIFY(mode.m_pSpectrumScope->isHidden());
    // Without a host window the mode runs, with nothing to show.
    QObject plain;
    // The parent is a plain QObject, not a window, so there is no central widget to hold the
    // scopes.
    RTTY_KovMode headless(&plain);
    tick(headless);
    QVERIFY(headless.m_pEyeScope->isHidden());
}

void TestRttyMode::eyeTracesReachScope()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    std::vector<int16_t> audio = signal(1000.0, "RYRYRYRY");
    // The number of blocks fed is needed below to work out how many traces the scope must have
    // received.
    const int blocks = feed(mode, audio);
    tick(mode);
    // 33.33 Bd at the decoder's rate: 7.5 bit times of its samples per bit.
    const RTTY_Decoder &dec = mode.m_pModem->m_pReceiver->m_Decoder;
    // Six bits and one and a half more, cut to a whole number: with 9 samples a bit this would be
    // 54 + 13.5, so 67.
    QCOMPARE(mode.m_pEyeScope->m_nLength, int(6 * dec.m_nSamplesPerBit + dec.m_nSamplesPerBit * 1.5f));
    // The scope holds its traces in a ring of 40: after 12 blocks the next place is 12, while 40
    // or more bring it back to 0.
    QCOMPARE(mode.m_pEyeScope->m_iNextTrace, std::min(blocks, 40) % 40);
    QCOMPARE(mode.m_pEyeScope->m_colorTrace.alpha(), 64);
    QCOMPARE(mode.m_pEyeScope->m_colorTrace, QColor(0, 255, 0, 64)); // the signal is above the squelch
    QCOMPARE(mode.m_pSpectrumScope->m_nSize, 256);
    QCOMPARE(mode.m_pSpectrumScope->m_curve.size(), 256);
    QVERIFY(mode.m_pEyeScope->m_aTraces[0].size() == mode.m_pEyeScope->m_nLength);
}

void TestRttyMode::sharedPicturesIdentical()
{
    // Both the program and the plug-in register ":/res/..."; a path they
    // share must hold the same picture, whichever registration wins.
    const QString stRoot = testdirs::testData("/../..");
    QDirIterator it(stRoot + QStringLiteral("/plugins/rtty/res"), {QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int pictures = 0;
    while (it.hasNext()) {
        const QString stPlugin = it.next();
        ++pictures;
        // Cuts the path down to the name used in the resources: ".../plugins/rtty/res/a.png"
        // becomes "/res/a.png", which is then looked up under the program's resources folder.
        const QString stName = stPlugin.mid(stPlugin.indexOf(QStringLiteral("/res/")));
        QFile program(stRoot + QStringLiteral("/resources") + stName);
        // A picture that only the plug-in has cannot clash with another and is skipped.
        if (!program.exists())
            continue;
        QFile plugin(stPlugin);
        QVERIFY(program.open(QIODevice::ReadOnly) && plugin.open(QIODevice::ReadOnly));
        QVERIFY2(program.readAll() == plugin.readAll(), qPrintable(stName));
    }
    // Guards against a wrong folder, where the loop would compare nothing and pass. The number has
    // to change when the plug-in gains or loses a picture.
    QCOMPARE(pictures, 7);
}

// Supplies main with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRttyMode)
#include "tst_rttymode.moc"

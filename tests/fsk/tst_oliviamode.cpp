// The Olivia mode object on the multi-tone shell: names, defaults and the
// first refresh, its commands, settings keys, tool bars and dialog, and
// loopback through two mode objects at every tone count and bandwidth.

#include "plugins/fsk/dlgoliviasettings.h"
#include "plugins/fsk/oliviatxrx.h"
#include "tests/fsk/rttymtest.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace rttymtest;

namespace {

// Drives Olivia mode objects through their public setters, commands, JSON settings, widgets and
// audio, and compares what they report with worked values. Tests build their own Host window and
// mode objects, so tuning done in one does not reach the next. One sum runs through the frequency
// checks: the lowest tone is the centre minus half the span, which is 484.375 Hz at the default 32
// tones in 1000 Hz. Widgets catch up with the mode only at a timed refresh, so tests that read
// them run the event loop first.
QStringList labels(QToolBar *pBar)
{
    QStringList l;
    for (QLabel *pLabel : pBar->findChildren<QLabel *>())
        l << pLabel->text();
    return l;
}

} // namespace

class TstOliviaMode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void freshObject();
    void firstRefresh();
    void thresholdCommands_data();
    void thresholdCommands();
    void commandAnswers();
    void withoutManualTuning();
    void frequencySetters();
    void settingsRoundTrip();
    void highBytesSentAsQuestionMark();
    void toolBars();
    void spinBoxesAndLocks();
    void dialog();
    void loopback_data();
    void loopback();
};

// Runs once before the other slots and keeps the debug lines of the kova.fsk category out of the
// test output.
void TstOliviaMode::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
}

// Reads the object before the event loop has run, so the values are still the constructed ones.
// Spacing is 1000 / 32 = 31.25 Hz, the span 31 * 31.25 = 968.75 Hz, and the centre 500 + 484.375 =
// 984.375 Hz. Any wait added ahead of these checks would let the refresh round the centres to 984.
void TstOliviaMode::freshObject()
{
    Host host;
    COliviaTxRx mode(&host.window);
    QCOMPARE(mode.objectName(), QStringLiteral("OLIVIA"));
    QCOMPARE(mode.modeName(), QStringLiteral("OLIVIA"));
    QCOMPARE(mode.subModeName(), QStringLiteral("OLIVIA 32/1000"));
    QCOMPARE(mode.description(), QStringLiteral("32/1000"));
    QCOMPARE(mode.bandwidth(), 968.75);
    QCOMPARE(mode.onCommand(81, 0, 0, 0), qint64(0));
    QCOMPARE(mode.rxFrequency(), 984.375);
    QCOMPARE(mode.txFrequency(), 984.375);
    QVERIFY(mode.manualTuning());
    QVERIFY(mode.isRxTunable());
    QCOMPARE(mode.squelch(), 1);
    QCOMPARE(mode.settings().fThreshold, 0.35f);
    QCOMPARE(mode.settings().dRxRate, 11025.0);
}

void TstOliviaMode::firstRefresh()
{
    // The spin boxes show whole hertz and feed 984 back as the centres.
    Host host;
    COliviaTxRx mode(&host.window);
    int iModeChanged = 0;
    connect(&mode, &CKovMode::signalModeChanged, this, [&] { ++iModeChanged; });
    // Gives the refresh time to run. From then on the starts follow from the rounded centre: 984 -
    // 484.375 = 499.625 for the receiver, while the transmit start is an integer and drops the
    // fraction to 499.
    QTest::qWait(250);
    QCOMPARE(mode.rxFrequency(), 984.0);
    QCOMPARE(mode.txFrequency(), 984.0);
    QCOMPARE(mode.settings().fRxStart, 499.625f);
    QCOMPARE(mode.settings().iTxStart, 499);
}

// The scale runs backwards: slider 0 is the highest threshold, 0.35, and slider 31 the lowest,
// 0.2. In between it is linear, (31 - slider) * 0.15 / 31 + 0.2, so 16 gives 15 * 0.15 / 31 + 0.2,
// about 0.2726.
void TstOliviaMode::thresholdCommands_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<float>("threshold");
    QTest::newRow("0") << 0 << 0.35f;
    QTest::newRow("31") << 31 << 0.2f;
    QTest::newRow("16") << 16 << float(15 * 0.15 / 31.0 + 0.2);
}

// Command 80 sets the threshold from a slider position and 81 turns it back into one. The middle
// row shows that the position survives the trip through a float without slipping to its neighbour.
void TstOliviaMode::thresholdCommands()
{
    QFETCH(int, slider);
    QFETCH(float, threshold);
    Host host;
    COliviaTxRx mode(&host.window);
    QCOMPARE(mode.onCommand(80, quint64(slider), 0, 0), qint64(1));
    QCOMPARE(mode.settings().fThreshold, threshold);
    QCOMPARE(mode.onCommand(81, 0, 0, 0), qint64(slider));
}

void TstOliviaMode::commandAnswers()
{
    Host host;
    COliviaTxRx mode(&host.window);
    // Command 132 answers with the address of a zero-terminated text packed into the integer
    // result, so it has to be cast back before it can be compared.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(mode.onCommand(132, 0, 0, 0))), QByteArray("32 tones, 1000 Hz"));
    QCOMPARE(mode.onCommand(149, 0, 0, 0), qint64(7));
    // An arbitrary starting value that the mode would not write by chance: finding -5 afterwards
    // proves that command 182 left the caller's variable alone. RTTYM writes to it instead.
    int iOut = -5;
    QCOMPARE(mode.onCommand(181, 0, 0, 0), qint64(0));
    QCOMPARE(mode.onCommand(182, quint64(&iOut), 0, 0), qint64(0));
    QCOMPARE(iOut, -5);
    // 58: unlocked with manual tuning 0, locked 1.
    QCOMPARE(mode.onCommand(58, 0, 0, 0), qint64(0));
    QCOMPARE(mode.onCommand(57, 1, 0, 0), qint64(1));
    QCOMPARE(mode.onCommand(58, 0, 0, 0), qint64(1));
    // 79 on the Olivia scale: nothing received yet.
    QCOMPARE(mode.onCommand(79, 0, 0, 0), qint64(0));
}

// With manual tuning off, 58 answers 1 before any lock is set, and 54 with 1 locks the receiver
// only. The transmitter stays unlocked, so its refusal to move to 1500 comes from the tuning
// setting and not from a lock.
void TstOliviaMode::withoutManualTuning()
{
    Host host;
    COliviaTxRx mode(&host.window);
    QJsonObject jo;
    jo.insert(QStringLiteral("AllowManualTuning"), false);
    mode.loadSettings(jo);
    QVERIFY(!mode.isRxTunable());
    QCOMPARE(mode.onCommand(55, 0, 0, 0), qint64(1));
    QCOMPARE(mode.onCommand(58, 0, 0, 0), qint64(1));
    QCOMPARE(mode.onCommand(54, 1, 0, 0), qint64(1));
    QVERIFY(mode.isRxLocked());
    QVERIFY(!mode.isTxLocked());
    mode.setRxFrequency(1500.0, false);
    QCOMPARE(mode.rxFrequency(), 984.375);
    mode.setTxFrequency(1500.0, false);
    QCOMPARE(mode.txFrequency(), 984.375);
    // Forced requests still act.
    mode.setRxFrequency(1500.0, true);
    QCOMPARE(mode.rxFrequency(), 1500.0);
    QCOMPARE(mode.settings().fRxStart, 1015.625f);
    // 67 without manual tuning: the receiver stays.
    mode.onCommand(67, 1200, 0, 0);
    QCOMPARE(mode.settings().fRxStart, 1015.625f);
}

// Follows the two starts through the different ways of moving a centre. A receive move emits one
// mode change and a transmit move none. At 32 tones 1500 gives 1500 - 484.375 = 1015.625, and 1400
// gives 915.625, stored as 915.
void TstOliviaMode::frequencySetters()
{
    Host host;
    COliviaTxRx mode(&host.window);
    int iModeChanged = 0;
    connect(&mode, &CKovMode::signalModeChanged, this, [&] { ++iModeChanged; });
    mode.setRxFrequency(1500.0, false);
    QCOMPARE(mode.settings().fRxStart, 1015.625f);
    QCOMPARE(iModeChanged, 1);
    mode.setTxFrequency(1400.0, false);
    QCOMPARE(mode.settings().iTxStart, 915);
    QCOMPARE(iModeChanged, 1);
    // 67 moves the receiver with manual tuning, through setRxFrequency.
    QCOMPARE(mode.onCommand(67, 1200, 0, 0), qint64(1));
    QCOMPARE(mode.settings().fRxStart, 715.625f);
    QCOMPARE(iModeChanged, 2);
    // 70: both centres, RX start from the value.
    QCOMPARE(mode.onCommand(70, 1000, 0, 0), qint64(1));
    QCOMPARE(mode.txFrequency(), 1000.0);
    QCOMPARE(mode.settings().fRxStart, 515.625f);
    // A tones change keeps RX start where it was; the TX start follows the centre.
    mode.slotNumberTonesChanged(2);
    QCOMPARE(mode.settings().fRxStart, 515.625f);
    QCOMPARE(mode.settings().iTxStart, int(1000.0 - 7 * 125.0 / 2.0));
    // Never while transmitting, forced or not.
    mode.setTxOn(true, false);
    mode.setTxFrequency(800.0, true);
    QCOMPARE(mode.txFrequency(), 1000.0);
    mode.setTxOn(false, false);
}

// Loads a value that differs from the default for each setting and expects the same object back,
// with only the Name key added. The fractions 650.5 and 0.25 are exact in a float, so the
// comparison needs no tolerance. Index 3 means 2 << 3 = 16 tones, hence the sub-mode 16/500.
void TstOliviaMode::settingsRoundTrip()
{
    Host host;
    COliviaTxRx mode(&host.window);
    QJsonObject in;
    in.insert(QStringLiteral("TxStartFreq"), 700);
    in.insert(QStringLiteral("TxCarrierFrequencyLocked"), true);
    in.insert(QStringLiteral("RxStartFreq"), 650.5);
    in.insert(QStringLiteral("RxCarrierFrequencyLocked"), true);
    in.insert(QStringLiteral("BandwidthHz"), 500);
    in.insert(QStringLiteral("m_iTonesIdx"), 3);
    in.insert(QStringLiteral("m_iFqLR"), 5);
    in.insert(QStringLiteral("m_bUseAfc"), true);
    in.insert(QStringLiteral("m_bUseInv"), true);
    in.insert(QStringLiteral("m_fDecodeThreshold"), 0.25);
    in.insert(QStringLiteral("m_bUseSquelch"), false);
    in.insert(QStringLiteral("AllowManualTuning"), false);
    mode.loadSettings(in);
    QCOMPARE(mode.subModeName(), QStringLiteral("OLIVIA 16/500"));
    QCOMPARE(mode.squelch(), 0);
    QVERIFY(!mode.settings().bSquelch);
    QJsonObject out;
    mode.saveSettings(out);
    QJsonObject expected = in;
    expected.insert(QStringLiteral("Name"), QStringLiteral("OLIVIA"));
    QCOMPARE(out, expected);
    // Olivia stores the squelch as a JSON boolean, unlike RTTYM with its number, so the type of
    // the saved value matters as well as its meaning.
    QCOMPARE(out.value(QStringLiteral("m_bUseSquelch")), QJsonValue(false));
    // Another JSON type leaves the member as it is.
    QJsonObject wrong;
    wrong.insert(QStringLiteral("m_bUseSquelch"), 1);
    wrong.insert(QStringLiteral("m_iTonesIdx"), QStringLiteral("4"));
    mode.loadSettings(wrong);
    QCOMPARE(mode.squelch(), 0);
    QCOMPARE(mode.settings().iTonesIdx, 3);
}

// Characters above 127 go out as a question mark, one for each byte, so the length of the text is
// kept. Both objects must run at the same sample rate, because the samples pass from one to the
// other unchanged.
void TstOliviaMode::highBytesSentAsQuestionMark()
{
    Host host;
    COliviaTxRx tx(&host.window);
    COliviaTxRx rx(&host.window);
    for (CMtFskTxRx *p : {static_cast<CMtFskTxRx *>(&tx), static_cast<CMtFskTxRx *>(&rx)}) {
        p->setRxSampleRate(8000.0);
        p->setTxSampleRate(8000.0);
    }
    Log log;
    ReportSink sink(log);
    watch(rx, log, sink);
    // The length is given explicitly, and the escape \xC4 ends at the z because z is no
    // hexadecimal digit.
    TextSource source(tx, QByteArray("a\xC4z\x80", 4));
    receive(rx, transmit(tx, 8000.0));
    QVERIFY2(withoutZeros(log.received).contains("a?z?"), log.received.toHex().constData());
}

// The caption is expected as the first label found below each bar, so a label placed ahead of it
// would fail here.
void TstOliviaMode::toolBars()
{
    Host host;
    COliviaTxRx mode(&host.window);
    QCOMPARE(labels(mode.rxToolBar()).value(0), QStringLiteral(" Rx:"));
    QCOMPARE(labels(mode.txToolBar()).value(0), QStringLiteral(" Tx:"));
    QCOMPARE(control<QToolButton>(mode, mode.rxToolBar(), "RxLock")->toolTip(), QStringLiteral("Fixed RX frequency"));
    QCOMPARE(control<QToolButton>(mode, mode.txToolBar(), "TxLock")->toolTip(), QStringLiteral("Fixed TX frequency"));
}

void TstOliviaMode::spinBoxesAndLocks()
{
    Host host;
    COliviaTxRx mode(&host.window);
    // The flag picks the bar: false installs the receive controls, true the transmit ones. The
    // window is shown afterwards so that the buttons can take real mouse clicks.
    mode.installControls(&host.window, false);
    mode.installControls(&host.window, true);
    host.window.show();
    QTest::qWait(250);
    auto *pRxSpin = control<QDoubleSpinBox>(mode, mode.rxToolBar(), "RxFrequency");
    auto *pTxSpin = control<QDoubleSpinBox>(mode, mode.txToolBar(), "TxFrequency");
    auto *pRxLock = control<QToolButton>(mode, mode.rxToolBar(), "RxLock");
    auto *pTxLock = control<QToolButton>(mode, mode.txToolBar(), "TxLock");
    QVERIFY(pRxSpin && pTxSpin && pRxLock && pTxLock);
    QVERIFY(pRxSpin->isEnabled() && pTxSpin->isEnabled());

    // A spin-box change moves the receiver, without a mode-changed signal.
    int iModeChanged = 0;
    connect(&mode, &CKovMode::signalModeChanged, this, [&] { ++iModeChanged; });
    pRxSpin->setValue(1200.0);
    QCOMPARE(mode.rxFrequency(), 1200.0);
    QCOMPARE(mode.settings().fRxStart, 715.625f);
    QCOMPARE(iModeChanged, 0);

    // The click changes the lock in the mode at once, but the spin box is disabled only by the
    // next refresh, hence the wait between the two checks.
    QTest::mouseClick(pRxLock, Qt::LeftButton);
    QVERIFY(mode.isRxLocked());
    QTest::qWait(250);
    QVERIFY(!pRxSpin->isEnabled());
    QVERIFY(pTxSpin->isEnabled());
    // Calls the slot directly, as a change already under way might: the lock has to hold in the
    // mode itself and not only through the disabled widget.
    mode.slotSpinboxRxFqChanged(1300.0);
    QCOMPARE(mode.rxFrequency(), 1200.0);

    QTest::mouseClick(pTxLock, Qt::LeftButton);
    QTest::qWait(250);
    QVERIFY(!pTxSpin->isEnabled());
    QTest::mouseClick(pTxLock, Qt::LeftButton);
    QTest::qWait(250);
    QVERIFY(pTxSpin->isEnabled());

    // While transmitting the TX spin box is ignored.
    mode.setTxOn(true, false);
    pTxSpin->setValue(1500.0);
    QCOMPARE(mode.txFrequency(), 984.0);
    mode.setTxOn(false, false);
    // Uses 1501 because the spin box was already set to 1500 above, and setting an equal value
    // again would emit no change. The start becomes 1501 - 484.375 = 1016.625, cut to 1016.
    pTxSpin->setValue(1501.0);
    QCOMPARE(mode.txFrequency(), 1501.0);
    QCOMPARE(mode.settings().iTxStart, int(1501.0 - 484.375));
}

void TstOliviaMode::dialog()
{
    {
        // The shared form as it is: its size, and the locale the program
        // runs in (only Contestia's dialog fixes its own).
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CDlgOliviaSettings fresh;
        // The default locale belongs to the whole process, so it is put back before the
        // comparisons: a failing QCOMPARE leaves the function at once and would otherwise pass the
        // German locale on to later tests.
        QLocale::setDefault(before);
        QCOMPARE(fresh.size(), QSize(241, 264));
        QCOMPARE(fresh.locale(), QLocale(QLocale::German, QLocale::Germany));
    }
    Host host;
    COliviaTxRx mode(&host.window);
    int iModeChanged = 0;
    QTest::qWait(250);
    connect(&mode, &CKovMode::signalModeChanged, this, [&] { ++iModeChanged; });
    QCOMPARE(mode.onCommand(7, 0, 0, 0), qint64(1));
    CDlgRttyMSettings *pDialog = mode.settingsDialog();
    QVERIFY(pDialog);
    QVERIFY(qobject_cast<CDlgOliviaSettings *>(pDialog));
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("Olivia mode settings"));
    auto *pSlider = pDialog->findChild<QSlider *>(QStringLiteral("sliderThreshold"));
    QVERIFY(pSlider);
    QCOMPARE(pSlider->value(), 0);
    // OK unchanged keeps the threshold and emits no mode change.
    pressOk(pDialog);
    // The dialog goes away through the event loop after OK, so the pointer is polled until it is
    // null.
    QTRY_VERIFY(!mode.settingsDialog());
    QCOMPARE(mode.settings().fThreshold, 0.35f);
    QCOMPARE(iModeChanged, 0);

    // The slider at its end: 0.2.
    mode.showSettingsDialog();
    pDialog = mode.settingsDialog();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    // The first dialog and its slider are gone by now, so the slider has to be looked up again in
    // the new one.
    pSlider = pDialog->findChild<QSlider *>(QStringLiteral("sliderThreshold"));
    pSlider->setValue(31);
    pressOk(pDialog);
    QTRY_VERIFY(!mode.settingsDialog());
    QCOMPARE(mode.settings().fThreshold, 0.2f);
    QCOMPARE(iModeChanged, 0);
}

void TstOliviaMode::loopback_data()
{
    addLoopbackRows();
}

// The helper template is instantiated with the Olivia class and runs the current row. On failure
// the received bytes are shown percent-encoded, which makes control characters visible while
// spaces stay readable.
void TstOliviaMode::loopback()
{
    const QByteArray received = loopbackRow<COliviaTxRx>("cq de K4, 73!");
    QVERIFY2(received.contains("cq de K4, 73!"), received.toPercentEncoding(" ").constData());
}

QTEST_MAIN(TstOliviaMode)
#include "tst_oliviamode.moc"

// The Contestia mode object on the multi-tone shell: its character code,
// defaults, commands, settings keys, frequency rules, tool bars and dialog,
// and loopback through two mode objects at every tone count and bandwidth.

#include "plugins/fsk/contestiamapper.h"
#include "plugins/fsk/contestitxrx.h"
#include "plugins/fsk/dlgoliviasettings.h"
#include "tests/fsk/rttymtest.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace rttymtest;

namespace {

// Rotates right within the low 32 bits of a 64-bit value. The left shift pushes bits above bit 31,
// so the mask has to drop them before the result can match a 32-bit vector.
quint64 rot32(quint64 v, int n)
{
    // Counts past 32 wrap: 35 places become 3, which is what character position 7 relies on.
    n %= 32;
    return n ? ((v >> n) | (v << (32 - n))) & 0xFFFFFFFFull : v;
}

// Sets both directions to one rate, so that the same object can be used as sender or receiver and
// a symbol has the same number of samples on either side.
void setRates(CMtFskTxRx &mode, double dRate)
{
    mode.setRxSampleRate(dRate);
    mode.setTxSampleRate(dRate);
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the _data slot of the
// same name. Each mode object is local to its test, so locks, thresholds and frequencies do not
// carry over from one function to the next.
class TstContestiaMode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void transmitCode_data();
    void transmitCode();
    void receiveMapping_data();
    void receiveMapping();
    void helloArrivesUpperCased();
    void scrambleRotations();
    void diagonalBitPositions();
    void freshObject();
    void thresholdCommands_data();
    void thresholdCommands();
    void squelchCommands();
    void withoutManualTuning();
    void frequencySetters();
    void settingsRoundTrip();
    void noReportAtTransmitOff();
    void toolBars();
    void dialog();
    void loopback_data();
    void loopback();
};

void TstContestiaMode::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
}

// Characters from '!' to 'Z' go out as their ASCII value less 32, lower case folded first: 'H' is
// 72 - 32 = 40, and 'e' becomes 'E', 69 - 32 = 37. Space, carriage return and NUL have the codes
// 59, 60 and 0 of their own. The other rows fall back to 31, the code of '?'.
void TstContestiaMode::transmitCode_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("code");
    const struct
    {
        const char *name;
        // Held as int, so that 0x80 and 0xC4 reach the mapper as 128 and 196 and not as negative
        // char values.
        int byte;
        int code;
    } rows[] = {{"H", 'H', 40},     {"e", 'e', 37}, {"l", 'l', 44}, {"o", 'o', 47},     {"?", '?', 31},
                {"[", '[', 31},     {"`", '`', 31}, {"~", '~', 31}, {"tab", 9, 31},     {"0xC4", 0xC4, 31},
                {"0x80", 0x80, 31}, {"NUL", 0, 0},  {"CR", 13, 60}, {"space", ' ', 59}, {"!", '!', 1},
                {"Z", 'Z', 58},     {"a", 'a', 33}, {"z", 'z', 58}, {"LF", 10, 31},     {"0", '0', 16}};
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.byte << r.code;
}

void TstContestiaMode::transmitCode()
{
    QFETCH(int, byte);
    QFETCH(int, code);
    QCOMPARE(CContestiaMapper::codeOf(byte), code);
}

// The way back adds 32: 40 gives 'H', 62 gives '^' (94). Codes 59 and 60 are the exceptions that
// return space and carriage return, where adding 32 would give '[' and a backslash, and 61 returns
// the control character 3.
void TstContestiaMode::receiveMapping_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("character");
    QTest::newRow("61") << 61 << 3;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("59") << 59 << int(' ');
    QTest::newRow("60") << 60 << int('\r');
    QTest::newRow("62") << 62 << int('^');
    QTest::newRow("63") << 63 << int('_');
    QTest::newRow("40") << 40 << int('H');
    QTest::newRow("31") << 31 << int('?');
    QTest::newRow("1") << 1 << int('!');
}

void TstContestiaMode::receiveMapping()
{
    QFETCH(int, code);
    QFETCH(int, character);
    QCOMPARE(CContestiaMapper::charOf(code), character);
}

// Sends text through one mode object and decodes it with a second one. Five letters come back in
// upper case, and the five characters after them all arrive as '?': the real question mark, '[',
// tab, 0xC4 and '~'.
void TstContestiaMode::helloArrivesUpperCased()
{
    Host host;
    CContestiTxRx tx(&host.window);
    CContestiTxRx rx(&host.window);
    setRates(tx, 8000.0);
    setRates(rx, 8000.0);
    Log log;
    ReportSink sink(log);
    watch(rx, log, sink);
    // The length is given because the bytes are not plain text; the hex escape ends at '~', which
    // is not a hex digit, so the array holds ten bytes.
    TextSource source(tx, QByteArray("Hello?[\t\xC4~", 10));
    receive(rx, transmit(tx, 8000.0));
    // A search and not an equality, since the receiver may print other characters before or after
    // the text.
    QVERIFY2(withoutZeros(log.received).contains("HELLO?????"), log.received.toPercentEncoding(" ").constData());
}

void TstContestiaMode::scrambleRotations()
{
    // With 256 tones all eight positions are used; 35 places wrap to 3.
    Host host;
    // The vector for position p is the base constant rotated right by 5 * p places: 25 for p = 5,
    // 30 for p = 6, 35 for p = 7.
    CContestiTxRx mode(&host.window);
    mode.setParameter(QStringLiteral("256"), KovModeParam::Tones);
    QCOMPARE(mode.settings().bits(), 8);
    const quint64 c = 0xEDB88320ull;
    QCOMPARE(quint64(mode.modem().scrambleVector(5)), rot32(c, 25));
    QCOMPARE(quint64(mode.modem().scrambleVector(6)), rot32(c, 30));
    QCOMPARE(quint64(mode.modem().scrambleVector(7)), rot32(c, 3));
    // In the word for 33 the odd symbols carry ones; in the word for 16 symbols 0 to 15 do.
    QCOMPARE(quint64(mode.modem().codeWord(33)), quint64(0xAAAAAAAAull));
    QCOMPARE(quint64(mode.modem().codeWord(16)), quint64(0x0000FFFFull));
}

void TstContestiaMode::diagonalBitPositions()
{
    // 32 tones, B = 5: character position p sits in bit (k + p) mod 5 of
    // symbol k. The lead block carries code 0, so its word at position p is
    // the scrambling vector p itself.
    Host host;
    CContestiTxRx mode(&host.window);
    setRates(mode, 8000.0);
    TextSource source(mode, "K1");
    // The lead block exists in the modem only once transmission has run past the preamble, so
    // samples must be drawn before the symbols can be inspected. At 8000 Hz a tone spacing of 1000
    // / 32 = 31.25 Hz gives 8000 / 31.25 = 256 samples a symbol.
    mode.setTxOn(true, false);
    // The 32 preamble symbols of 256 samples, then a few of the lead block.
    std::vector<short> buffer(32 * 256 + 5 * 256);
    QCOMPARE(mode.getTxSamples(buffer.data(), int(buffer.size())), int(buffer.size()));
    // No text has been read yet, which shows that the block looked at below is the lead block and
    // not one with characters from the source.
    QCOMPARE(source.m_iPos, 0);
    const CMtFskModem &m = mode.modem();
    for (int p = 0; p < 5; ++p) {
        for (int k = 0; k < 32; ++k) {
            // For p = 3 and k = 4 the bit is (4 + 3) mod 5 = 2 of symbol 4, and it must equal bit
            // 4 of scrambling vector 3.
            QCOMPARE((m.blockSymbol(k) >> ((k + p) % 5)) & 1, int((m.scrambleVector(p) >> k) & 1u));
        }
    }
    mode.setTxOn(false, false);
}

void TstContestiaMode::freshObject()
{
    Host host;
    CContestiTxRx mode(&host.window);
    QCOMPARE(mode.objectName(), QStringLiteral("CONTESTI"));
    QCOMPARE(mode.modeName(), QStringLiteral("CONTESTI"));
    QCOMPARE(mode.subModeName(), QStringLiteral("CONTESTI"));
    QCOMPARE(mode.description(), QStringLiteral("32/1000"));
    QCOMPARE(mode.rxFrequency(), 1000.0);
    QCOMPARE(mode.txFrequency(), 1000.0);
    // The transmit start is an integer and drops the fraction: 515.625 becomes 515, where rounding
    // would give 516.
    QCOMPARE(mode.settings().iTxStart, 515);
    QCOMPARE(mode.settings().fRxStart, 515.625f);
    QCOMPARE(mode.bandwidth(), 968.75);
    // The default threshold lies outside the slider's scale. Solving (31 - s) * 0.25 / 31 + 0.35 =
    // 0.27 gives s = 40.92, which is cut to 40.
    QCOMPARE(mode.onCommand(81, 0, 0, 0), qint64(40));
    QCOMPARE(mode.settings().fThreshold, 0.27f);
    QCOMPARE(mode.settings().iMargin, 2);
    QCOMPARE(mode.squelch(), 1);
    QCOMPARE(mode.txShape(), 0);
    QVERIFY(mode.isRxTunable());
    QCOMPARE(mode.onCommand(58, 0, 0, 0), qint64(0));
    // After the first refresh the centres stay (whole hertz already).
    QTest::qWait(250);
    QCOMPARE(mode.rxFrequency(), 1000.0);
    QCOMPARE(mode.settings().fRxStart, 515.625f);
}

// The slider runs against the threshold: (31 - s) * 0.25 / 31 + 0.35. Position 0 gives 0.6,
// position 31 gives 0.35, and position 10 leaves 21 steps, about 0.519.
void TstContestiaMode::thresholdCommands_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<float>("threshold");
    QTest::newRow("0") << 0 << 0.6f;
    QTest::newRow("31") << 31 << 0.35f;
    QTest::newRow("10") << 10 << float(21 * 0.25 / 31.0 + 0.35);
}

void TstContestiaMode::thresholdCommands()
{
    QFETCH(int, slider);
    QFETCH(float, threshold);
    Host host;
    CContestiTxRx mode(&host.window);
    QCOMPARE(mode.onCommand(80, quint64(slider), 0, 0), qint64(1));
    QCOMPARE(mode.settings().fThreshold, threshold);
    // Reading back must return the same position, so the conversion from the stored float may not
    // slip to a neighbouring step.
    QCOMPARE(mode.onCommand(81, 0, 0, 0), qint64(slider));
    QCOMPARE(mode.onCommand(79, 0, 0, 0), qint64(0));
}

// Command 77 sets the squelch and returns 1 whichever value it is given; command 78 reads it back
// as 0 or 1, so the 5 set here is read as 1.
void TstContestiaMode::squelchCommands()
{
    Host host;
    CContestiTxRx mode(&host.window);
    QCOMPARE(mode.onCommand(77, 0, 0, 0), qint64(1));
    QCOMPARE(mode.onCommand(78, 0, 0, 0), qint64(0));
    QVERIFY(!mode.settings().bSquelch);
    QCOMPARE(mode.onCommand(77, 5, 0, 0), qint64(1));
    QCOMPARE(mode.onCommand(78, 0, 0, 0), qint64(1));
    // Only the low 32 bits count.
    QCOMPARE(mode.onCommand(77, quint64(1) << 32, 0, 0), qint64(1));
    QCOMPARE(mode.onCommand(78, 0, 0, 0), qint64(0));
}

// Only one key is loaded, and the centres stay at their default of 1000 Hz. With manual tuning
// off, the setters and the spin box slot leave the frequency alone without an error.
void TstContestiaMode::withoutManualTuning()
{
    Host host;
    CContestiTxRx mode(&host.window);
    QJsonObject jo;
    jo.insert(QStringLiteral("AllowManualTuning"), false);
    mode.loadSettings(jo);
    QVERIFY(!mode.isRxTunable());
    QCOMPARE(mode.onCommand(55, 0, 0, 0), qint64(1));
    QCOMPARE(mode.onCommand(58, 0, 0, 0), qint64(1));
    mode.setRxFrequency(1500.0, false);
    mode.setTxFrequency(1500.0, false);
    QCOMPARE(mode.rxFrequency(), 1000.0);
    QCOMPARE(mode.txFrequency(), 1000.0);
    mode.slotSpinboxTxFqChanged(1400.0);
    QCOMPARE(mode.txFrequency(), 1000.0);
    // The true flag overrides the refusal. The transmit start becomes 1500 - 484.375 = 1015.625,
    // stored as 1015.
    mode.setTxFrequency(1500.0, true);
    QCOMPARE(mode.settings().iTxStart, 1015);
}

// The plain setter moves the receiver without a mode change signal, whereas the spin box slot
// signals even if the value was refused. The counter therefore stays 0 after the first and reaches
// 1 after the second.
void TstContestiaMode::frequencySetters()
{
    Host host;
    CContestiTxRx mode(&host.window);
    int iModeChanged = 0;
    connect(&mode, &CKovMode::signalModeChanged, this, [&] { ++iModeChanged; });
    mode.setRxFrequency(1500.0, false);
    QCOMPARE(mode.settings().fRxStart, 1015.625f);
    QCOMPARE(iModeChanged, 0);
    // The spin box always tells the host, also when a lock refuses the value.
    mode.onCommand(57, 1, 0, 0);
    mode.slotSpinboxRxFqChanged(1200.0);
    QCOMPARE(mode.rxFrequency(), 1500.0);
    QCOMPARE(iModeChanged, 1);
    // Tones follow the centre: the RX start is derived at every set-up.
    mode.slotNumberTonesChanged(2);
    QCOMPARE(mode.settings().fRxStart, float(1500.0 - 7 * 125.0 / 2.0));
}

// Saving must give back the loaded keys plus "Name" and nothing else, so a key added to the save
// needs a line here too. The fractions used are exact in binary, which lets a value pass through a
// float and still compare equal.
void TstContestiaMode::settingsRoundTrip()
{
    Host host;
    CContestiTxRx mode(&host.window);
    QJsonObject in;
    in.insert(QStringLiteral("TxCarrierFrequency"), 1200.5);
    in.insert(QStringLiteral("TxCarrierFrequencyLocked"), true);
    in.insert(QStringLiteral("RxCarrierFrequency"), 1300.25);
    in.insert(QStringLiteral("RxCarrierFrequencyLocked"), true);
    in.insert(QStringLiteral("BandwidthHz"), 500);
    in.insert(QStringLiteral("TonesIdx"), 2);
    in.insert(QStringLiteral("FrequencyMargin"), 4);
    in.insert(QStringLiteral("TxShape"), 1);
    in.insert(QStringLiteral("UseAFC"), true);
    in.insert(QStringLiteral("UseInv"), true);
    in.insert(QStringLiteral("DecodeThreshold"), 0.5);
    in.insert(QStringLiteral("UseSquelch"), false);
    in.insert(QStringLiteral("AllowManualTuning"), false);
    mode.loadSettings(in);
    // The receiver takes the loaded values at once.
    QCOMPARE(mode.settings().fRxStart, float(1300.25 - 7 * 62.5 / 2.0));
    QVERIFY(mode.settings().bAfc);
    QCOMPARE(mode.settings().fThreshold, 0.5f);
    QCOMPARE(mode.txShape(), 1);
    QJsonObject out;
    mode.saveSettings(out);
    QJsonObject expected = in;
    expected.insert(QStringLiteral("Name"), QStringLiteral("CONTESTI"));
    QCOMPARE(out, expected);
}

// Sends a text to its end and then switches transmission off once more; the watched mode must not
// have logged an event at either point.
void TstContestiaMode::noReportAtTransmitOff()
{
    Host host;
    CContestiTxRx mode(&host.window);
    setRates(mode, 8000.0);
    Log log;
    ReportSink sink(log);
    watch(mode, log, sink);
    TextSource source(mode, "K1");
    transmit(mode, 8000.0);
    // Shows that the source really ran dry; without it an empty log could just mean that nothing
    // was sent.
    QVERIFY(source.m_iEnds > 0);
    mode.setTxOn(false, false);
    QCOMPARE(log.events, QStringList());
}

// The widgets are brought up to date by the periodic refresh, not by the click itself. That is why
// a click on the send button changes isTxOn() at once, but the button's own state is checked after
// a wait of 250 ms, longer than the 100 ms refresh period.
void TstContestiaMode::toolBars()
{
    Host host;
    CContestiTxRx mode(&host.window);
    mode.installControls(&host.window, false);
    mode.installControls(&host.window, true);
    host.window.show();
    QTest::qWait(250);
    auto *pRxSpin = control<QDoubleSpinBox>(mode, mode.rxToolBar(), "RxFrequency");
    auto *pTxSpin = control<QDoubleSpinBox>(mode, mode.txToolBar(), "TxFrequency");
    auto *pTxLock = control<QToolButton>(mode, mode.txToolBar(), "TxLock");
    auto *pSend = control<QToolButton>(mode, mode.txToolBar(), "SendStop");
    QVERIFY(pRxSpin && pTxSpin && pTxLock && pSend);
    QVERIFY(pTxSpin->isEnabled());
    QTest::mouseClick(pTxLock, Qt::LeftButton);
    QTest::qWait(250);
    QVERIFY(!pTxSpin->isEnabled());
    // The transmit lock must not disable the receive side.
    QVERIFY(pRxSpin->isEnabled());
    QVERIFY(!pSend->isChecked());
    QTest::mouseClick(pSend, Qt::LeftButton);
    QVERIFY(mode.isTxOn());
    QTest::qWait(250);
    QVERIFY(pSend->isChecked());
    QCOMPARE(pSend->text(), QStringLiteral("Stop"));
    QTest::mouseClick(pSend, Qt::LeftButton);
    QVERIFY(!mode.isTxOn());
    QTest::qWait(250);
    QVERIFY(!pSend->isChecked());
}

void TstContestiaMode::dialog()
{
    {
        // English (United States) whatever locale the program runs in.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CDlgContestiSettings fresh;
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and would leave German as the default for the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(fresh.size(), QSize(246, 264));
        QCOMPARE(fresh.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    }
    Host host;
    CContestiTxRx mode(&host.window);
    QTest::qWait(250);
    int iModeChanged = 0;
    connect(&mode, &CKovMode::signalModeChanged, this, [&] { ++iModeChanged; });
    QCOMPARE(mode.onCommand(7, 0, 0, 0), qint64(1));
    CDlgRttyMSettings *pDialog = mode.settingsDialog();
    QVERIFY(qobject_cast<CDlgContestiSettings *>(pDialog));
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("Contesti mode settings"));
    QCOMPARE(pDialog->objectName(), QStringLiteral("CDlgContestiSettings"));
    QCOMPARE(pDialog->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(pDialog->parentWidget(), &host.window);
    auto *pSlider = pDialog->findChild<QSlider *>(QStringLiteral("sliderThreshold"));
    // The position worked out for 0.27 is 40, beyond the end of the slider, so the slider stands
    // at its limit of 31. Converting that back would give 0.35, hence the check that an untouched
    // slider leaves the threshold alone.
    QCOMPARE(pSlider->value(), 31);
    // OK unchanged keeps 0.27, though the slider shows 31.
    pressOk(pDialog);
    QTRY_VERIFY(!mode.settingsDialog());
    QCOMPARE(mode.settings().fThreshold, 0.27f);
    QCOMPARE(iModeChanged, 1);

    // The slider moved to 0: 0.60; a new RX start moves the receiver: the
    // centre and start as the mode reports the change. The tool bar's
    // refresh (every 100 ms, so also while the test waits on a slow
    // machine) then shows the centre in whole hertz, and the start follows.
    QList<QPair<double, float>> lAtChange;
    connect(&mode, &CKovMode::signalModeChanged, this, [&] {
        lAtChange.append({mode.rxFrequency(), mode.settings().fRxStart});
    });
    mode.showSettingsDialog();
    pDialog = mode.settingsDialog();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    pDialog->findChild<QSlider *>(QStringLiteral("sliderThreshold"))->setValue(0);
    pDialog->findChild<QSpinBox *>(QStringLiteral("spinBoxRx"))->setValue(700);
    // Emptied just before OK, so that the first entry is the state at the change made by OK and
    // not one reported while the dialog was being filled in.
    lAtChange.clear();
    pressOk(pDialog);
    QTRY_VERIFY(!mode.settingsDialog());
    QCOMPARE(mode.settings().fThreshold, 0.6f);
    QVERIFY(!lAtChange.isEmpty());
    // The dialog takes the lowest tone, the mode keeps the centre: 700 + 484.375 = 1184.375. The
    // refresh makes that 1184, and the start follows to 1184 - 484.375 = 699.625.
    QCOMPARE(lAtChange.first().first, 700.0 + 484.375);
    QCOMPARE(lAtChange.first().second, 700.0f);
    QTRY_COMPARE(mode.rxFrequency(), 1184.0);
    QCOMPARE(mode.settings().fRxStart, 699.625f);

    // Locked, the dialog's start frequency does not count.
    mode.onCommand(57, 1, 0, 0);
    mode.showSettingsDialog();
    pDialog = mode.settingsDialog();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    pDialog->findChild<QSpinBox *>(QStringLiteral("spinBoxRx"))->setValue(900);
    pressOk(pDialog);
    QTRY_VERIFY(!mode.settingsDialog());
    QCOMPARE(mode.settings().fRxStart, 699.625f);
}

void TstContestiaMode::loopback_data()
{
    addLoopbackRows();
}

// The text is sent partly in lower case and must arrive in upper case, with digits and punctuation
// unchanged, for each row of tone count and bandwidth.
void TstContestiaMode::loopback()
{
    const QByteArray received = loopbackRow<CContestiTxRx>("cq de K4, 73!");
    QVERIFY2(received.contains("CQ DE K4, 73!"), received.toPercentEncoding(" ").constData());
}

// Tool bars and dialogs are widgets, so this program needs the full application object that
// QTEST_MAIN creates.
QTEST_MAIN(TstContestiaMode)
#include "tst_contestiamode.moc"

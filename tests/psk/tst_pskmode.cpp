// The PSK mode object: its commands, the line-end filter and the upper
// varicode rows as data, the snap's clear marker, stop-auto-CQ, Send/Stop
// and the end of a text, settings, the tool bars in a real window, AFC and
// the plug-in library's exports, the snap and the two scopes on their feeds.

#include "bench/psk_harness.h"
#include "modehost/modesettings.h"
#include "platform/folders.h"
#include "plugins/psk/pskkovmode.h"
#include "plugins/psk/pskscopes.h"
#include "plugins/psk/psksettingsdialog.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/modelibrary.h"
#include "tests/common/modetesthost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

using modetest::feed;
using modetest::Host;
using modetest::Recorder;
using modetest::tick;

// The dialog the mode opened, shown; its controls by object name.
struct OpenDialog
{
    // A plain pointer that answer() does not clear. Once answer() has run, the dialog is deleted
    // and this must no longer be followed; the tests then look at the mode's own m_pDialog, which
    // turns null.
    PSK_SettingsDialog *dlg = nullptr;
    explicit OpenDialog(PSK_KovMode &mode)
    {
        // The call comes first because it is what sets the mode's m_pDialog; the pointer is copied
        // afterwards.
        mode.showSettingsDialog();
        dlg = mode.m_pDialog;
    }
    // Looks the control up by type and object name, so either one being wrong gives null. Callers
    // dereference the result at once, which makes the name in the warning the hint to which lookup
    // failed.
    template <class W> W *get(const char *name) const
    {
        W *w = dlg ? dlg->findChild<W *>(QString::fromLatin1(name)) : nullptr;
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // OK or Cancel clicked; the dialog goes at the next turn of the loop.
    void answer(bool ok) const
    {
        auto *box = get<QDialogButtonBox>("buttonBox");
        QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        // A deferred delete normally waits for the event loop, which a test body does not return
        // to. Delivering those events by hand makes the dialog go before the next line, so a test
        // can check for the null pointer straight away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The text source of the transmit window: the text, then command 1.
struct TextSource
{
    // The bytes are handed out one per request; pos is the next to give, and ends counts how often
    // the end was reported. A count above one means that the mode asked again after it had been
    // told the text was over.
    QByteArray text;
    int pos = 0;
    int ends = 0;
    void connect(CKovMode &mode)
    {
        // The connection is direct because the mode reads both values through the pointers as soon
        // as the signal returns. The lambda holds the address of this object, so the source must
        // stay in place for as long as the mode can ask for text.
        QObject::connect(
            &mode, &CKovMode::signalGetData, &mode,
            [this](uint32_t *data, uint32_t *command) {
                *data = 0;
                *command = 0;
                // The cast to uint8_t keeps bytes from 128 up in the range 128 to 255; where char
                // is signed, a direct conversion to uint32_t would turn 0x80 into 0xFFFFFF80.
                if (pos < text.size()) {
                    *data = uint8_t(text.at(pos++));
                } else {
                    *command = 1;
                    ++ends;
                }
            },
            Qt::DirectConnection);
    }
};

// The recorder keeps pairs of value and command. Command 0 marks a received character; other
// entries, such as the clear marker (0, 4) counted in longBlockClearsTheView, are left out so that
// they do not show up as NUL bytes in the text.
QByteArray dataBytes(const Recorder &r)
{
    QByteArray out;
    for (const auto &d : r.data)
        if (d.second == 0)
            out.append(char(d.first));
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and calls a slot once for each row of
// the slot with the same name plus _data. Most tests build their own window and mode, so what they
// share is the message recorder and the user's settings folder.
class TestPskMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void commands_data();
    void commands();
    void rateCommandsAndNames();
    void lockedFrequencies();
    void receivesRowsAndFiltersLineEnds();
    void longBlockClearsTheView_data();
    void longBlockClearsTheView();
    void longBlockSnapsToTheSignal_data();
    void longBlockSnapsToTheSignal();
    void stopAutoCqWhileReceiving();
    void sendStopButton();
    void textEndSwitchesOffOnce();
    void saveAndLoad();
    void loadKeepsWhatIsMissingOrWrong();
    void nonJsonFileKeepsDefaults();
    void dialogExchange();
    void dialogButtons();
    void dialogFrequencyShown_data();
    void dialogFrequencyShown();
    void dialogAttenuation();
    void dialogTabsAndEmptyLists();
    void dialogGoesWithTheMode();
    void preambles_data();
    void preambles();
    void installAfterRemove();
    void toolBarsInAWindow();
    void afc_data();
    void afc();
    void pluginExports();
    void scatterRing();
    void flatSpectrumSpan();
    void scatterTwoClusters();
    void spectrumOutputOrder_data();
    void spectrumOutputOrder();
    void spectrumToneSide_data();
    void spectrumToneSide();
    void spectrumPolylineKept();

private:
    // One recorder serves the whole run, so its list may already hold lines from earlier tests. A
    // test that counts lines notes the number beforehand and skips that many, as
    // longBlockSnapsToTheSignal does.
    std::unique_ptr<kovatest::MessageRecorder> m_messages;
};

void TestPskMode::initTestCase()
{
    m_messages.reset(new kovatest::MessageRecorder);
}

void TestPskMode::cleanupTestCase()
{
    m_messages.reset();
}

void TestPskMode::cleanup()
{
    // Runs after every test and every data row. A test that provokes a message on purpose
    // announces it with allow() before the call that triggers it.
    m_messages->check();
}

void TestPskMode::commands_data()
{
    QTest::addColumn<quint64>("cmd");
    QTest::addColumn<quint64>("arg");
    QTest::addColumn<qint64>("expected");
    // A new mode starts at the first rate, 31.25 Bd, and the answer is an integer in hundredths:
    // 31.25 x 100 = 3125.
    QTest::newRow("91 rate x 100") << quint64(91) << quint64(0) << qint64(3125);
    // The transmit frequency is set to 1000.9 in commands(), so rounding would give 1001; 1000
    // shows that the fraction is cut off.
    QTest::newRow("66 tx truncated") << quint64(66) << quint64(0) << qint64(1000);
    QTest::newRow("68 rx truncated") << quint64(68) << quint64(0) << qint64(1000);
    // Tenths of a hertz keep the half that command 68 drops: 1000.5 x 10 = 10005.
    QTest::newRow("69 rx x 10") << quint64(69) << quint64(0) << qint64(10005);
    QTest::newRow("2 ack") << quint64(2) << quint64(0) << qint64(1);
    QTest::newRow("155 ack") << quint64(155) << quint64(0) << qint64(1);
    QTest::newRow("156 nothing") << quint64(156) << quint64(0) << qint64(0);
    QTest::newRow("55 tx lock") << quint64(55) << quint64(0) << qint64(0);
    // The command here is 0x100000002. If it were cut to 32 bits it would become 2 and be answered
    // with 1, so the expected 0 shows that the full 64-bit value is compared.
    QTest::newRow("upper bits") << (quint64(1) << 32 | 2) << quint64(0) << qint64(0);
}

void TestPskMode::commands()
{
    QFETCH(quint64, cmd);
    QFETCH(quint64, arg);
    QFETCH(qint64, expected);
    Host host;
    PSK_KovMode mode(&host.window);
    // The fields are written directly because the setter would not do: lockedFrequencies shows
    // setTxFrequency(1000.5) leaving the value at 1000.0, and these rows need the fractions.
    mode.m_dTxFrequency = 1000.9;
    mode.m_dRxFrequency = 1000.5;
    QCOMPARE(mode.onCommand(cmd, arg, 0, 0), expected);
}

void TestPskMode::rateCommandsAndNames()
{
    Host host;
    PSK_KovMode mode(&host.window);
    Recorder rec(mode);
    QCOMPARE(mode.subModeName(), QStringLiteral("PSK31"));
    // The argument is in hundredths of a baud. 6000 means 60 Bd, which is not in the list, and the
    // closest entry, 62.5, is taken. The command answers 1 whether or not the rate changes, but
    // the change is signalled only the first time.
    QCOMPARE(mode.onCommand(90, 6000, 0, 0), qint64(1));
    QCOMPARE(rec.modeChanged, 1);
    QCOMPARE(mode.onCommand(90, 6000, 0, 0), qint64(1));
    QCOMPARE(rec.modeChanged, 1);
    QCOMPARE(mode.onCommand(91, 0, 0, 0), qint64(6250));
    QCOMPARE(mode.m_pModem->m_dRxSymbolRate, 62.5);
    QCOMPARE(mode.subModeName(), QStringLiteral("PSK63"));
    QCOMPARE(mode.description(), QStringLiteral("62.5 Baud"));
    QCOMPARE(mode.bandwidth(), 62.5);
    // 250 lies above the list and ends at its highest rate, 125. The next two calls, one with text
    // that is no number and one for a parameter other than the baud rate, must leave that rate
    // alone.
    mode.setParameter(QStringLiteral("250"), KovModeParam::BaudRate);
    QCOMPARE(mode.description(), QStringLiteral("125 Baud"));
    mode.setParameter(QStringLiteral("fast"), KovModeParam::BaudRate);
    mode.setParameter(QStringLiteral("31"), KovModeParam::Shift);
    QCOMPARE(mode.subModeName(), QStringLiteral("PSK125"));
    // Command 23 answers with the address of a C string packed into the integer result, so the
    // value is turned back into a pointer before it is read.
    const char *ascii = reinterpret_cast<const char *>(quintptr(mode.onCommand(23, 0, 0, 0)));
    QCOMPARE(QByteArray(ascii), QByteArray("ASCII"));
}

void TestPskMode::lockedFrequencies()
{
    Host host;
    PSK_KovMode mode(&host.window);
    Recorder rec(mode);
    mode.setTxLocked(true);
    mode.setRxLocked(true);
    // The transmit lock holds against command 64, although the command is still answered with 1.
    // The receive lock does not hold against command 67, which moves the frequency to 1500.
    // Neither counts as a change of mode.
    QCOMPARE(mode.onCommand(64, 1500, 0, 0), qint64(1));
    QCOMPARE(mode.txFrequency(), 1000.0);
    QCOMPARE(mode.onCommand(67, 1500, 0, 0), qint64(1));
    QCOMPARE(mode.rxFrequency(), 1500.0);
    QCOMPARE(rec.modeChanged, 0);
    // Unlike command 67, the setter obeys the receive lock, so 1500 stays.
    mode.setRxFrequency(1700.0, false);
    QCOMPARE(mode.rxFrequency(), 1500.0);
    mode.setTxLocked(false);
    // With the lock off, a step of half a hertz is still ignored and 1000.0 stays. The step to
    // 1200 below gets through, which shows that the lock is not what held this one back.
    mode.setTxFrequency(1000.5, false);
    QCOMPARE(mode.txFrequency(), 1000.0);
    QCOMPARE(mode.onCommand(64, 1200, 0, 0), qint64(1));
    QCOMPARE(mode.txFrequency(), 1200.0);
}

void TestPskMode::receivesRowsAndFiltersLineEnds()
{
    Host host;
    PSK_KovMode mode(&host.window);
    Recorder rec(mode);
    // A LF after a CR and a CR after a LF are dropped, even when the character before was itself
    // dropped, so CR LF CR LF comes out as a single CR. The doubled LF LF and CR CR pass
    // unchanged, because there both characters are the same.
    QByteArray text("a\r\n\r\nb\n\nc\r\rd");
    for (int row = 128; row < 256; ++row)
        text.append(char(row));
    // A plain letter behind row 255 shows that the last upper row was decoded completely and that
    // the receiver was still in step after it.
    text.append('z');
    feed(mode, pskharness::transmit(text, 12000.0, 31.25, 1000.0));
    QByteArray expected("a\rb\n\nc\r\rd");
    for (int row = 128; row < 256; ++row)
        expected.append(char(row));
    expected.append('z');
    const QByteArray got = dataBytes(rec);
    // The check is for a contained run and not for equality, since the receiver may print
    // something before or after the text. The hex dump in the message makes the unprintable upper
    // rows readable when the test fails.
    QVERIFY2(got.contains(expected), got.toHex().constData());
    QVERIFY(!got.contains('\0'));
}

void TestPskMode::longBlockClearsTheView_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("rxLocked");
    QTest::addColumn<bool>("clearFlag");
    QTest::addColumn<int>("markers");
    // At 12000 samples per second 36000 samples are exactly 3 s and still do not count as a long
    // block; one sample more does. A change from "more than" to "at least" would show up in this
    // row.
    QTest::newRow("3 s: none") << 36000 << false << true << 0;
    QTest::newRow("past 3 s") << 36001 << false << true << 1;
    // The receive lock keeps the frequency but does not hold back the marker; m_bSnapClearView
    // alone makes the difference in the last row.
    QTest::newRow("past 3 s, locked") << 36001 << true << true << 1;
    QTest::newRow("past 3 s, flag off") << 36001 << false << false << 0;
}

void TestPskMode::longBlockClearsTheView()
{
    QFETCH(int, samples);
    QFETCH(bool, rxLocked);
    QFETCH(bool, clearFlag);
    QFETCH(int, markers);
    Host host;
    PSK_KovMode mode(&host.window);
    mode.m_bSnapCarrier = true;
    mode.m_bSnapClearView = clearFlag;
    mode.setRxLocked(rxLocked);
    Recorder rec(mode);
    std::vector<int16_t> silence(size_t(samples), 0);
    // The whole length goes in with one call, because the size of a single block is what triggers
    // the snap. The same samples in smaller pieces would not test it.
    mode.processRxSamples(silence.data(), samples);
    // The marker is recorded as data value 0 with command 4, which sets it apart from a received
    // NUL, recorded with command 0.
    QCOMPARE(int(rec.data.count(qMakePair(uint32_t(0), uint32_t(4)))), markers);
    // Silence offers no signal to snap to, so the frequency stays at its starting value even in
    // the rows where the view is cleared.
    QCOMPARE(mode.rxFrequency(), 1000.0);
}

void TestPskMode::longBlockSnapsToTheSignal_data()
{
    QTest::addColumn<bool>("snapRate");
    QTest::addColumn<bool>("rxLocked");
    QTest::addColumn<double>("rx");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("logged");
    // The three rows separate the two flags and the lock. With both flags, frequency and rate
    // follow the signal; with the carrier flag alone the rate stays at 31.25; with the receive
    // lock neither moves and nothing is logged, although both flags are set.
    QTest::newRow("both flags") << true << false << 1020.0 << 62.5 << 1;
    QTest::newRow("carrier only") << false << false << 1020.0 << 31.25 << 1;
    QTest::newRow("RX locked") << true << true << 1000.0 << 31.25 << 0;
}

void TestPskMode::longBlockSnapsToTheSignal()
{
    QFETCH(bool, snapRate);
    QFETCH(bool, rxLocked);
    QFETCH(double, rx);
    QFETCH(double, rate);
    QFETCH(int, logged);
    Host host;
    PSK_KovMode mode(&host.window);
    mode.m_bSnapCarrier = true;
    mode.m_bSnapParameters = snapRate;
    mode.setRxLocked(rxLocked);
    // Earlier rows have already logged such lines into the shared recorder. Their number is taken
    // here so that mid(before) leaves just the lines of this row.
    const int before = m_messages->texts().filter(QStringLiteral("Rx = ")).size();
    // A 62.5-Bd idle 20 Hz above the receive frequency, in one 4-s block.
    std::vector<int16_t> audio = pskharness::pattern("02", 12000.0, 62.5, 1020.0, 4.0);
    mode.processRxSamples(audio.data(), int(audio.size()));
    QVERIFY2(std::fabs(mode.rxFrequency() - rx) < 0.5, QByteArray::number(mode.rxFrequency()).constData());
    // The transmit frequency is not locked in this test, and it has to follow the receive
    // frequency to the signal.
    if (!rxLocked)
        QVERIFY(std::fabs(mode.txFrequency() - rx) < 0.5);
    QCOMPARE(mode.currentRate(), rate);
    const QStringList lines = m_messages->texts().filter(QStringLiteral("Rx = ")).mid(before);
    QCOMPARE(lines.size(), logged);
    // The logged line has to contain the frequency held before the snap, 1000, so the user can
    // find the way back from 1020.
    if (logged)
        QVERIFY2(lines.first().contains(QStringLiteral("1000")), qPrintable(lines.first()));
}

void TestPskMode::stopAutoCqWhileReceiving()
{
    Host host;
    PSK_KovMode mode(&host.window);
    Recorder rec(mode);
    // The letter e is 11 in varicode and takes four bits with its 00 gap. Thirty of them last 120
    // / 31.25 = 3.84 s, well past the two seconds for which the mode holds back after
    // transmitting.
    const std::vector<int16_t> audio = pskharness::transmit(QByteArray(30, 'e'), 12000.0, 31.25, 1000.0);
    mode.setTxOn(true, false);
    // The same audio that triggers the signal at the end must not do so while the transmitter is
    // on, so a station does not stop its own automatic CQ.
    feed(mode, audio);
    QCOMPARE(rec.stopCq, 0);
    mode.setTxOn(false, false);
    // Less than two seconds since transmission stopped: nothing yet.
    std::vector<int16_t> first(audio.begin(), audio.begin() + 12000);
    // These 12000 samples are one second of audio, half of the waiting time.
    feed(mode, first);
    QCOMPARE(rec.stopCq, 0);
    feed(mode, audio);
    // How many times the signal comes is left open; the test asks for at least one.
    QVERIFY(rec.stopCq > 0);
}

void TestPskMode::sendStopButton()
{
    Host host;
    PSK_KovMode mode(&host.window);
    Recorder rec(mode);
    QCOMPARE(mode.m_pSendButton->text(), QStringLiteral("Send"));
    QTest::mouseClick(mode.m_pSendButton, Qt::LeftButton);
    QVERIFY(mode.isTxOn());
    // The click switches the transmitter at once, but the caption follows with the timer, so a
    // tick has to pass before the text is compared.
    tick(mode);
    QCOMPARE(mode.m_pSendButton->text(), QStringLiteral("Stop"));
    QTest::mouseClick(mode.m_pSendButton, Qt::LeftButton);
    QVERIFY(!mode.isTxOn());
    tick(mode);
    QCOMPARE(mode.m_pSendButton->text(), QStringLiteral("Send"));
    // The order matters as well as the count: the ptt signal comes before the tx signal, both when
    // switching on and when switching off.
    const QList<QPair<QString, bool>> expected {{QStringLiteral("ptt"), true},
                                                {QStringLiteral("tx"), true},
                                                {QStringLiteral("ptt"), false},
                                                {QStringLiteral("tx"), false}};
    QCOMPARE(rec.tx, expected);
}

void TestPskMode::textEndSwitchesOffOnce()
{
    Host host;
    PSK_KovMode mode(&host.window);
    Recorder rec(mode);
    TextSource source;
    source.text = "CQ CQ de TEST and sol";
    source.connect(mode);
    mode.setTxOn(true, true);
    std::vector<int16_t> audio;
    std::vector<int16_t> block(1024);
    // The bound stops the test from hanging if the mode fails to switch off: 2000 blocks of 1024
    // samples are about 170 s of audio, far more than this short text needs.
    for (int i = 0; i < 2000 && mode.isTxOn(); ++i) {
        // A full block is expected on every call, including the one in which the transmission
        // ends, so the caller can pass on the buffer without looking at the state.
        QCOMPARE(mode.getTxSamples(block.data(), int(block.size())), int(block.size()));
        audio.insert(audio.end(), block.begin(), block.end());
    }
    QVERIFY(!mode.isTxOn());
    // The mode must not ask for more text while the last characters are still going out. Each
    // further request would count another end here and could switch off a second time.
    QCOMPARE(source.ends, 1);
    QCOMPARE(rec.tx.size(), 4);
    QCOMPARE(rec.tx.at(3), qMakePair(QStringLiteral("tx"), false));
    // Silence after the end; the receiver prints the last character.
    QCOMPARE(mode.getTxSamples(block.data(), int(block.size())), int(block.size()));
    QVERIFY(std::all_of(block.begin(), block.end(), [](int16_t s) { return s == 0; }));
    // Half a second of silence, 6000 samples, gives the receiver time to bring the last character
    // out. endsWith then allows for stray characters before the text but for none after it.
    audio.insert(audio.end(), 6000, int16_t(0));
    QVERIFY(pskharness::receive(audio, 12000.0, 31.25, 1000.0).endsWith(source.text));
}

void TestPskMode::saveAndLoad()
{
    Host host;
    PSK_KovMode a(&host.window);
    // Values that differ from the defaults make a lost key visible: b starts with rate index 0,
    // AFC index 1 and preamble index 1, so finding 2, 3 and 2 there means that they came from the
    // JSON object.
    a.m_iRateIndex = 2;
    a.m_bInverted = true;
    a.m_dTxFrequency = 1234.5;
    a.m_bTxLocked = true;
    a.m_iShapeIndex = 0;
    a.m_iPreambleIndex = 2;
    a.m_fTxAttenuation = -12.0f;
    a.m_dRxFrequency = 1777.0;
    a.m_bRxLocked = true;
    a.m_iAfcIndex = 3;
    a.m_bSnapCarrier = true;
    a.m_bSnapParameters = true;
    a.m_bSnapSubmode = true;
    a.m_bSnapClearView = false;
    a.m_bShowScatter = false;
    a.m_bShowSpectrum = false;
    a.m_bPickOutMessage = false;
    QJsonObject jo;
    a.saveSettings(jo);
    QCOMPARE(jo.value(QStringLiteral("Name")).toString(), QStringLiteral("PSK"));
    // The count matches Name plus the seventeen fields set above. A setting added to the saved
    // object changes this number, and should then be set and compared here too.
    QCOMPARE(jo.size(), 18);
    PSK_KovMode b(&host.window);
    b.loadSettings(jo);
    QCOMPARE(b.m_iRateIndex, 2);
    QCOMPARE(b.m_bInverted, true);
    QCOMPARE(b.m_dTxFrequency, 1234.5);
    QCOMPARE(b.m_bTxLocked, true);
    QCOMPARE(b.m_iPreambleIndex, 2);
    QCOMPARE(b.m_fTxAttenuation, -12.0f);
    QCOMPARE(b.m_dRxFrequency, 1777.0);
    QCOMPARE(b.m_bRxLocked, true);
    QCOMPARE(b.m_iAfcIndex, 3);
    QCOMPARE(b.m_bSnapCarrier, true);
    QCOMPARE(b.m_bSnapParameters, true);
    QCOMPARE(b.m_bSnapSubmode, true);
    QCOMPARE(b.m_bSnapClearView, false);
    QCOMPARE(b.m_bShowScatter, false);
    QCOMPARE(b.m_bShowSpectrum, false);
    QCOMPARE(b.m_bPickOutMessage, false);
    // The modem took them over.
    QCOMPARE(b.m_pModem->m_dRxSymbolRate, 125.0);
    QCOMPARE(b.m_pModem->m_Preamble.size(), 72);
    QVERIFY(std::fabs(b.m_pModem->m_fTxGain - 0.251189f) < 1e-5f);
}

void TestPskMode::loadKeepsWhatIsMissingOrWrong()
{
    Host host;
    PSK_KovMode mode(&host.window);
    // The rate index starts at 1 and not at the default 0, so a loader that fell back to the
    // default instead of keeping the value would be caught.
    mode.m_iRateIndex = 1;
    QJsonObject jo;
    // Three kinds of wrong value: an index beyond the three rates, a string where a number
    // belongs, and a number where a boolean belongs. None of them is converted; the field keeps
    // what it had.
    jo.insert(QStringLiteral("General_RateIndex"), 7);
    jo.insert(QStringLiteral("Transceiver_RxCarrierFrequency"), QStringLiteral("1500"));
    jo.insert(QStringLiteral("Scopes_ShowScatter"), 0);
    mode.loadSettings(jo);
    QCOMPARE(mode.m_iRateIndex, 1);
    QCOMPARE(mode.m_dRxFrequency, 1000.0);
    QCOMPARE(mode.m_bShowScatter, true);
    // The other end of the range: -1 is what an empty combo box reports, and it must not become a
    // rate index.
    jo.insert(QStringLiteral("General_RateIndex"), -1);
    mode.loadSettings(jo);
    QCOMPARE(mode.m_iRateIndex, 1);
    // An empty object touches nothing, so the AFC and preamble indices still show their starting
    // value of 1.
    mode.loadSettings(QJsonObject());
    QCOMPARE(mode.m_iAfcIndex, 1);
    QCOMPARE(mode.m_iPreambleIndex, 1);
}

void TestPskMode::nonJsonFileKeepsDefaults()
{
    Host host;
    PSK_KovMode mode(&host.window);
    QDir().mkpath(userDataDir());
    QFile f(modeSettingsFilePath(&mode));
    QCOMPARE(QFileInfo(f.fileName()).fileName(), QStringLiteral("PSK.JSON"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The line names a real key with a valid index, but it is not JSON. Rate index 0 below shows
    // that nothing was picked out of it.
    f.write("General_RateIndex = 2\n");
    f.close();
    // Permission for the message has to be given before loading, since the message appears during
    // the call.
    m_messages->allow(QStringLiteral("are not valid JSON"));
    // Unreadable content still counts as a successful load; the mode simply goes on with its
    // defaults.
    QVERIFY(loadModeSettings(&mode));
    QCOMPARE(mode.m_iRateIndex, 0);
    QCOMPARE(mode.m_dRxFrequency, 1000.0);
    QCOMPARE(mode.m_bSnapClearView, true);
    // The file lies in the user data folder shared by the whole run, so it is removed before it
    // can be found by another test.
    QFile::remove(f.fileName());
}

void TestPskMode::dialogExchange()
{
    Host host;
    PSK_KovMode mode(&host.window);
    Recorder rec(mode);
    {
        // Cancel: nothing taken back.
        OpenDialog d(mode);
        QVERIFY(d.dlg && d.dlg->isVisible());
        QCOMPARE(d.get<QComboBox>("ComboBox_Rate")->count(), 3);
        QCOMPARE(d.get<QComboBox>("ComboBox_RxAFC")->count(), 4);
        QCOMPARE(d.get<QComboBox>("ComboBox_TxPreamble")->currentText(), QStringLiteral("32"));
        // The choice is made and then cancelled, so index 0 below shows that the dialog works on
        // its own copy until OK.
        d.get<QComboBox>("ComboBox_Rate")->setCurrentIndex(2);
        d.answer(false);
        QVERIFY(!mode.m_pDialog);
        QCOMPARE(mode.m_iRateIndex, 0);
        QCOMPARE(rec.modeChanged, 0);
    }
    {
        // OK: taken back, but not the phases, encoding or demodulator.
        OpenDialog d(mode);
        QCOMPARE(d.get<QComboBox>("ComboBox_Rate")->itemText(0), QStringLiteral("31.25"));
        QCOMPARE(d.get<QComboBox>("ComboBox_Rate")->itemText(2), QStringLiteral("125"));
        d.get<QComboBox>("ComboBox_Rate")->setCurrentIndex(1);
        // This box, the encoding and the demodulator are changed on purpose, the last even to no
        // selection. The mode's three indices must still be 0 after OK.
        d.get<QComboBox>("ComboBox_SubMode")->setCurrentText(QStringLiteral("QPSK"));
        d.get<QComboBox>("ComboBox_Encoding")->setCurrentIndex(1);
        d.get<QComboBox>("ComboBox_RxDemodulator")->setCurrentIndex(-1);
        d.get<QCheckBox>("CheckBox_RxFrequencyLocked")->setChecked(true);
        d.get<QComboBox>("ComboBox_RxAFC")->setCurrentIndex(0);
        d.get<QCheckBox>("CheckBox_RxSnapDefineCarrierFrequency")->setChecked(true);
        d.get<QCheckBox>("CheckBox_ScopesShowScatter")->setChecked(false);
        d.get<QSpinBox>("SpinBox_TxCarrierFrequency")->setValue(1234);
        d.answer(true);
    }
    QCOMPARE(mode.m_iRateIndex, 1);
    QCOMPARE(mode.m_iPhaseIndex, 0);
    QCOMPARE(mode.m_iEncodingIndex, 0);
    QCOMPARE(mode.m_iDemodulatorIndex, 0);
    QVERIFY(mode.m_bRxLocked);
    // No tick is run in this test, so the spin box must already be disabled when OK has been
    // handled, without waiting for the timer as in toolBarsInAWindow.
    QVERIFY(!mode.m_pRxSpin->isEnabled());
    QCOMPARE(mode.m_iAfcIndex, 0);
    QVERIFY(mode.m_bSnapCarrier);
    QVERIFY(!mode.m_bShowScatter);
    QCOMPARE(mode.txFrequency(), 1234.0);
    // Rate, lock, AFC and frequency changed together, yet listeners get one signal for the whole
    // exchange.
    QCOMPARE(rec.modeChanged, 1);
    QCOMPARE(mode.m_pModem->m_dTxSymbolRate, 62.5);
    {
        // A second request while one is open brings that one forward.
        OpenDialog d(mode);
        PSK_SettingsDialog *first = d.dlg;
        mode.showSettingsDialog();
        QCOMPARE(mode.m_pDialog.data(), first);
        // The dialogs are children of the window. Finding exactly one shows that the second
        // request created none and that the two dialogs answered before are really gone.
        QCOMPARE(host.window.findChildren<PSK_SettingsDialog *>().size(), 1);
        d.answer(false);
    }
}

void TestPskMode::dialogFrequencyShown_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<int>("shown");
    QTest::newRow("1499.6") << 1499.6 << 1500;
    QTest::newRow("1499.4") << 1499.4 << 1499;
    // Half a hertz is added and the sum is cut towards zero: 1499.6 gives 1500.1 and so 1500, but
    // -10.3 gives -9.8 and so -9, not -10. The row pins this behaviour for negative values.
    QTest::newRow("-10.3") << -10.3 << -9;
    // The value is held at 1000000, so OK returns the limit and not the frequency that was put in.
    QTest::newRow("clamped") << 2e6 << 1000000;
}

void TestPskMode::dialogFrequencyShown()
{
    QFETCH(double, frequency);
    QFETCH(int, shown);
    Host host;
    PSK_SettingsDialog dlg(&host.window);
    // The fields are filled before show(), as the dialog moves them into its controls when it
    // appears.
    dlg.m_dTxFrequency = frequency;
    dlg.m_dRxFrequency = frequency;
    dlg.show();
    auto *tx = dlg.findChild<QSpinBox *>(QStringLiteral("SpinBox_TxCarrierFrequency"));
    auto *rx = dlg.findChild<QSpinBox *>(QStringLiteral("SpinBox_RxCarrierFrequency"));
    QCOMPARE(tx->value(), shown);
    QCOMPARE(rx->value(), shown);
    // OK hands back the whole hertz shown, untouched or not.
    dlg.accept();
    QCOMPARE(dlg.m_dTxFrequency, double(shown));
    QCOMPARE(dlg.m_dRxFrequency, double(shown));
}

void TestPskMode::dialogAttenuation()
{
    Host host;
    {
        // -12.7 dB: slider 38, "-12 dB", and the slot's whole step at once.
        PSK_SettingsDialog dlg(&host.window);
        // Stands in for the mode's own field, which the dialog writes through this pointer while
        // the slider moves, without waiting for OK.
        float target = -12.7f;
        dlg.m_fTxAttenuation = -12.7f;
        dlg.m_pTxAttenuationTarget = &target;
        dlg.show();
        // The slider counts in whole decibels from -50 at 0 up to 0 dB at 50. The fraction of
        // -12.7 is cut off, which leaves -12, and -12 + 50 = 38.
        QCOMPARE(dlg.findChild<QSlider *>(QStringLiteral("HorizontalSlider_TxAttenuation"))->value(), 38);
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("Label_TxAttenuationValue"))->text(), QStringLiteral("-12 dB"));
        QCOMPARE(dlg.m_fTxAttenuation, -12.0f);
        QCOMPARE(target, -12.0f);
    }
    // Through the mode: the slider at 20 is -30 dB at once; Cancel restores 0.
    PSK_KovMode mode(&host.window);
    for (bool ok : {false, true}) {
        OpenDialog d(mode);
        auto *slider = d.get<QSlider>("HorizontalSlider_TxAttenuation");
        QCOMPARE(slider->value(), 50);
        QCOMPARE(d.get<QLabel>("Label_TxAttenuationValue")->text(), QStringLiteral("0 dB"));
        slider->setValue(20);
        QCOMPARE(mode.m_fTxAttenuation, -30.0f);
        QCOMPARE(d.get<QLabel>("Label_TxAttenuationValue")->text(), QStringLiteral("-30 dB"));
        d.answer(ok);
        // The slider has already changed the mode by now, so Cancel has to put back the value from
        // before the dialog was opened, while OK has nothing more to do than keep it.
        QCOMPARE(mode.m_fTxAttenuation, ok ? -30.0f : 0.0f);
        mode.m_fTxAttenuation = 0.0f;
    }
}

void TestPskMode::dialogTabsAndEmptyLists()
{
    Host host;
    PSK_SettingsDialog dlg(&host.window);
    auto *tabs = dlg.findChild<QTabWidget *>(QStringLiteral("TabWidget_Settings"));
    QVERIFY(tabs);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, QStringList({QStringLiteral("General"), QStringLiteral("Transmitter"), QStringLiteral("Receiver"),
                                  QStringLiteral("Rx window")}));
    QCOMPARE(dlg.size(), QSize(484, 327));
    // Every tab shown once (PSK_SCREENSHOT_DIR, when set, receives a
    // picture of each, filled as the mode fills it); the dialog reopens on
    // "General".
    const QString stDir = qEnvironmentVariable("PSK_SCREENSHOT_DIR");
    if (!stDir.isEmpty()) {
        PSK_KovMode mode(&host.window);
        OpenDialog d(mode);
        auto *modeTabs = d.get<QTabWidget>("TabWidget_Settings");
        for (int i = 0; i < modeTabs->count(); ++i) {
            modeTabs->setCurrentIndex(i);
            d.dlg->grab().save(stDir
                               + QStringLiteral("/psk_dialog_%1.png").arg(modeTabs->currentWidget()->objectName()));
        }
        d.answer(false);
    }
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QVERIFY(tabs->currentWidget()->isVisible());
        QVERIFY(!dlg.grab().isNull());
    }
    // The loop above left the last tab in front, so finding "General" after hiding and showing
    // again means that the dialog chose it, not that it was never left.
    dlg.hide();
    dlg.show();
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("Tab_General"));
    // No lists: empty boxes, and -1 for every index on OK.
    for (QComboBox *box : dlg.findChildren<QComboBox *>())
        QCOMPARE(box->count(), 0);
    dlg.accept();
    QCOMPARE(dlg.m_iRateIndex, -1);
    QCOMPARE(dlg.m_iPhasesIndex, -1);
    QCOMPARE(dlg.m_iEncodingIndex, -1);
    QCOMPARE(dlg.m_iShapeIndex, -1);
    QCOMPARE(dlg.m_iPreambleIndex, -1);
    QCOMPARE(dlg.m_iAfcIndex, -1);
}

void TestPskMode::dialogGoesWithTheMode()
{
    Host host;
    QPointer<PSK_SettingsDialog> dlg;
    {
        // The inner block ends the mode's life with its dialog still open. The QPointer outside
        // turns null when the dialog is destroyed, with no event loop needed in between.
        PSK_KovMode mode(&host.window);
        OpenDialog d(mode);
        dlg = d.dlg;
        QVERIFY(dlg && dlg->isVisible());
    }
    // Taken along at once; nothing writes through the mode afterwards.
    QVERIFY(!dlg);
    // Delivers whatever is still queued, so that an event which reached for the destroyed mode
    // would show up inside this test.
    QCoreApplication::processEvents();
}

void TestPskMode::dialogButtons()
{
    Host host;
    for (const auto &button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        PSK_SettingsDialog dlg(&host.window);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("PSK mode settings"));
        dlg.show();
        auto *box = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box && box->button(button));
        QTest::mouseClick(box->button(button), Qt::LeftButton);
        // The dialog is shown without exec(), so the outcome is read from result() instead of a
        // return value.
        QCOMPARE(dlg.result(), button == QDialogButtonBox::Ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
    }
}

void TestPskMode::preambles_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("expected");
    // The name of a row is the number of symbols after the eight leading 4s, made up of pairs 02:
    // 16 gives 8 + 16 = 24 characters, 32 gives 40 and 64 gives 72.
    QTest::newRow("16") << 0 << QByteArray("444444440202020202020202");
    QTest::newRow("32") << 1 << QByteArray("4444444402020202020202020202020202020202");
    QTest::newRow("64") << 2 << QByteArray("444444440202020202020202020202020202020202020202020202020202020202020202");
    // Outside the list the modem keeps what it had.
    QTest::newRow("7 keeps") << 7 << QByteArray("444444440202020202020202");
}

void TestPskMode::preambles()
{
    QFETCH(int, index);
    QFETCH(QByteArray, expected);
    Host host;
    PSK_KovMode mode(&host.window);
    // The first pass loads the modem with the 16-symbol preamble. For index 7 the second pass then
    // has something to keep, which is why that row expects the same text as the first.
    mode.m_iPreambleIndex = 0;
    mode.applySettingsToModem();
    mode.m_iPreambleIndex = index;
    mode.applySettingsToModem();
    QCOMPARE(mode.m_pModem->m_Preamble, expected);
    // Starting a transmission queues it.
    mode.setTxOn(true, false);
    // Compared before any sample is fetched, while the queue still holds the complete preamble and
    // nothing else.
    QCOMPARE(mode.m_pModem->m_Queue, expected);
    mode.setTxOn(false, false);
}

void TestPskMode::installAfterRemove()
{
    Host host;
    // QMainWindow creates its status bar on the first call, so this makes sure there is one before
    // the tool bars are put into it.
    host.window.statusBar();
    PSK_KovMode mode(&host.window);
    mode.installControls(&host.window, true);
    mode.installControls(&host.window, false);
    // The second argument picks the side: true is the transmit bar, false the receive bar.
    QCOMPARE(host.window.statusBar()->findChildren<QToolBar *>().size(), 2);
    mode.removeControls(&host.window, true);
    QVERIFY(mode.txControlWidget() == nullptr);
    mode.installControls(&host.window, true);
    // Installing after a removal does not bring the transmit bar back, so the receive bar is the
    // one left. Removing the transmit bar once more below is allowed and changes nothing.
    QCOMPARE(host.window.statusBar()->findChildren<QToolBar *>().size(), 1);
    mode.removeControls(&host.window, true);
    mode.removeControls(&host.window, false);
    QCOMPARE(host.window.statusBar()->findChildren<QToolBar *>().size(), 0);
}

void TestPskMode::toolBarsInAWindow()
{
    Host host;
    PSK_KovMode mode(&host.window);
    Recorder rec(mode);
    host.window.statusBar();
    mode.installControls(&host.window, false);
    mode.installControls(&host.window, true);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    tick(mode);
    QCOMPARE(mode.m_pRxSpin->value(), 1000);
    QCOMPARE(mode.m_pRateBox->count(), 3);
    QCOMPARE(mode.m_pRateBox->itemText(0), QStringLiteral("31.25"));
    // Typing into the focused spin box moves the frequency at the next tick.
    mode.m_pRxSpin->setFocus();
    // Focus arrives through the window system and may take a moment, so the test waits for it. The
    // tick takes the typed value from the box that has the focus.
    QTRY_VERIFY(mode.m_pRxSpin->hasFocus());
    mode.m_pRxSpin->selectAll();
    QTest::keyClicks(mode.m_pRxSpin, QStringLiteral("1500"));
    tick(mode);
    QCOMPARE(mode.rxFrequency(), 1500.0);
    // One change of frequency, one signal, although four digits were typed: the value is read at
    // the tick and not at each key.
    QCOMPARE(rec.modeChanged, 1);
    // The lock disables the spin box at the next tick.
    QTest::mouseClick(mode.m_pRxLockButton, Qt::LeftButton);
    tick(mode);
    QVERIFY(mode.isRxLocked());
    QVERIFY(!mode.m_pRxSpin->isEnabled());
    QTest::mouseClick(mode.m_pTxLockButton, Qt::LeftButton);
    tick(mode);
    QVERIFY(!mode.m_pTxSpin->isEnabled());
    // The rate box chosen while it has focus.
    mode.m_pRateBox->setFocus();
    QTRY_VERIFY(mode.m_pRateBox->hasFocus());
    mode.m_pRateBox->setCurrentIndex(2);
    tick(mode);
    QCOMPARE(mode.m_iRateIndex, 2);
    // The count goes from 1 to 2 with the new rate, which also shows that the two lock buttons
    // pressed in between signalled nothing.
    QCOMPARE(rec.modeChanged, 2);
    QCOMPARE(mode.m_pModem->m_dRxSymbolRate, 125.0);
    // The snap button and its magnet.
    QTest::mouseClick(mode.m_pSnapButton, Qt::LeftButton);
    tick(mode);
    QVERIFY(mode.m_bSnapCarrier);
    // The scopes lie at the window's top right.
    QVERIFY(mode.m_pScatter->isVisible());
    // The plot is placed from the right edge, 45 pixels in, so the expected position depends on
    // the window's current width.
    QCOMPARE(mode.m_pScatter->x(), host.window.width() - mode.m_pScatter->width() - 45);
    QCOMPARE(mode.m_pScatter->pointCount(), PSK_KovMode::kScatterPoints);
    mode.removeControls(&host.window, true);
    mode.removeControls(&host.window, false);
}

void TestPskMode::afc_data()
{
    QTest::addColumn<int>("rateIndex");
    QTest::addColumn<int>("afc");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("within");
    // The carrier starts off the receive frequency by the third value, and the fourth is how close
    // the AFC must come in hertz; the tolerance grows with the rate.
    QTest::newRow("PSK31 normal") << 0 << 2 << 4.0 << 1.0;
    QTest::newRow("PSK63 normal") << 1 << 2 << 8.0 << 1.5;
    QTest::newRow("PSK125 normal") << 2 << 2 << 5.0 << 3.0;
    // A negative tolerance is a marker, not a distance: with the AFC off the frequency must still
    // be exactly 1000.
    QTest::newRow("PSK31 none") << 0 << 0 << 4.0 << -1.0;
}

void TestPskMode::afc()
{
    QFETCH(int, rateIndex);
    QFETCH(int, afc);
    QFETCH(double, offset);
    QFETCH(double, within);
    Host host;
    PSK_KovMode mode(&host.window);
    mode.m_iRateIndex = rateIndex;
    mode.m_iAfcIndex = afc;
    const double baud = mode.m_adRates[size_t(rateIndex)];
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text.append("the quick brown fox ");
    const std::vector<int16_t> audio = pskharness::transmit(text, 12000.0, baud, 1000.0 + offset);
    // One tick per 100 ms of audio, as the timer runs beside the input.
    for (size_t i = 0; i + 1200 <= audio.size() && i < 12000 * 40; i += 1200) {
        mode.processRxSamples(const_cast<int16_t *>(audio.data() + i), 1200);
        tick(mode);
    }
    const double error = std::fabs(mode.rxFrequency() - (1000.0 + offset));
    if (within < 0.0)
        QCOMPARE(mode.rxFrequency(), 1000.0);
    else
        QVERIFY2(error <= within, qPrintable(QString::number(mode.rxFrequency())));
}

void TestPskMode::pluginExports()
{
    ModeLibrary lib(QStringLiteral("PSK.so"));
    QVERIFY2(lib.load(), qPrintable(lib.lib.errorString()));
    // Without a window the library makes no mode and returns null, and del has to accept that
    // null, so a caller may pass the result back unchecked.
    QVERIFY(lib.init(0, nullptr, nullptr) == nullptr);
    lib.del(nullptr);
    Host host;
    CKovMode *mode = lib.init(0, &host.window, nullptr);
    QVERIFY(mode);
    QCOMPARE(mode->objectName(), QStringLiteral("PSK"));
    QCOMPARE(mode->modeName(), QStringLiteral("PSK"));
    QCOMPARE(mode->subModeName(), QStringLiteral("PSK31"));
    QVERIFY(mode->rxControlWidget() && mode->txControlWidget());
    mode->removeControls(&host.window, false);
    // The mode was created inside the library, so it is also handed back to the library for
    // deletion, after its receive controls have been taken out of the window.
    lib.del(mode);
}

void TestPskMode::scatterRing()
{
    ScatterPlot plot;
    plot.resize(100, 100);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.setPointCount(50);
    QCOMPARE(plot.pointCount(), 50);
    for (const QRect &r : plot.points())
        QCOMPARE(r, QRect(50, 50, 1, 1));
    // A count of zero, a negative one and the current one must all leave the points alone. One
    // point is added on each pass, so a reset to the centre would be noticed.
    for (int n : {0, -3, 50}) {
        plot.addPoint(0.5f, -0.5f);
        const QVector<QRect> before = plot.points();
        plot.setPointCount(n);
        QCOMPARE(plot.points(), before);
    }
    // (0.5, -0.5) of half the widget from the centre (50, 50); the cast
    // truncates towards zero, so -24.5 becomes -24.
    QCOMPARE(plot.points().at(0), QRect(75, 26, 1, 1));
    // Three passes filled entries 0 to 2, so entry 3 is the first still at the centre. It shows
    // that points are written one after the other from the start.
    QCOMPARE(plot.points().at(3), QRect(50, 50, 1, 1));
    plot.setColor(QColor(255, 0, 0, 128));
    QCOMPARE(plot.color(), QColor(255, 0, 0, 128));
}

void TestPskMode::flatSpectrumSpan()
{
    SpectrumScope scope;
    scope.resize(256, 103);
    scope.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    std::vector<float> data(256);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = -60.0f + float(i % 10);
    scope.setData(data.data(), int(data.size()));
    // Repeated so that the scale has time to settle on the data before the height is measured.
    for (int i = 0; i < 60; ++i)
        scope.recompute();
    // The limits start at the opposite ends, so the first point replaces both of them.
    int top = scope.height();
    int bottom = 0;
    for (const QPoint &p : scope.polyline()) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    QCOMPARE(scope.polyline().size(), 256);
    // 9 dB of data on the 35 dB minimum span: about a quarter of the height.
    QVERIFY2(bottom - top < scope.height() / 3, qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
    QVERIFY(bottom - top > 0);
}

void TestPskMode::scatterTwoClusters()
{
    Host host;
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    PSK_KovMode mode(&host.window);
    QVERIFY(mode.m_pScatter);
    // Three seconds of a clean PSK31 idle on the receive frequency; the
    // timer hands the last 50 symbols to the plot.
    feed(mode, pskharness::pattern("02", 12000.0, 31.25, 1000.0, 3.0));
    tick(mode);
    ScatterPlot *plot = mode.m_pScatter;
    QVERIFY(plot->isVisible());
    const QImage image = plot->grab().toImage();
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    int left = 0;
    int right = 0;
    int offAxis = 0;
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Points are told from the background by colour: a pixel counts when its red exceeds
            // its green by at least 60. The outermost pixels are skipped by the loops.
            if (c.red() - c.green() < 60)
                continue;
            // A point belongs to a cluster when it lies within an eighth of the height from the
            // horizontal axis and at least an eighth of the width from the centre. Up to two
            // pixels elsewhere are tolerated.
            if (std::abs(y - cy) > image.height() / 8 || std::abs(x - cx) < image.width() / 8)
                ++offAxis;
            else if (x < cx)
                ++left;
            else
                ++right;
        }
    }
    QVERIFY2(left > 0 && right > 0 && offAxis <= 2,
             qPrintable(QStringLiteral("left %1 right %2 off %3").arg(left).arg(right).arg(offAxis)));
}

void TestPskMode::spectrumOutputOrder_data()
{
    QTest::addColumn<int>("bin");
    for (int bin : {0, 1, 10, 127, -1, -10, -128})
        QTest::newRow(qPrintable(QString::number(bin))) << bin;
}

void TestPskMode::spectrumOutputOrder()
{
    QFETCH(int, bin);
    Host host;
    PSK_KovMode mode(&host.window);
    SpectrumAnalyser &a = *mode.m_pAnalyser;
    QCOMPARE(int(a.m_nSize), 256);
    std::vector<DspComplex> x(256);
    for (int m = 0; m < 256; ++m)
        x[size_t(m)] = std::polar(1.0f, float(2.0 * M_PI * bin * m / 256.0));
    a.AnalyseComplex(x.data());
    const int peak = int(std::max_element(a.m_afPower.begin(), a.m_afPower.end()) - a.m_afPower.begin());
    // The output runs from the highest frequency to the lowest: bin 127 lands at 0, bin 0 at 127,
    // bin -1 at 128 and bin -128 at 255. In the mode a tone above the receive frequency must still
    // end up on the right, as spectrumToneSide checks, so a change of order here affects both
    // tests.
    QCOMPARE(peak, 255 - ((128 + bin + 256) % 256));
    // The average rises by a fifth of the power per block.
    QVERIFY(std::fabs(a.m_afAverage[size_t(peak)] - 0.2f * a.m_afPower[size_t(peak)])
            < 1e-6f * a.m_afPower[size_t(peak)]);
}

void TestPskMode::spectrumToneSide_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("leftHalf");
    QTest::newRow("40 Hz below") << -40.0 << true;
    QTest::newRow("40 Hz above") << 40.0 << false;
}

void TestPskMode::spectrumToneSide()
{
    QFETCH(double, offset);
    QFETCH(bool, leftHalf);
    Host host;
    PSK_KovMode mode(&host.window);
    std::vector<int16_t> tone(size_t(12000 * 2));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * (1000.0 + offset) * double(i) / 12000.0));
    feed(mode, tone);
    tick(mode);
    const std::vector<float> &db = mode.m_afSpectrumDb;
    QCOMPARE(int(db.size()), 256);
    const int peak = int(std::max_element(db.begin(), db.end()) - db.begin());
    // The receive frequency lies around the middle, 128. The gap from 120 to 136 keeps a peak at
    // the centre from passing for either side.
    QVERIFY2(leftHalf ? peak < 120 : peak > 136, QByteArray::number(peak).constData());
}

void TestPskMode::spectrumPolylineKept()
{
    SpectrumScope scope;
    scope.resize(256, 103);
    std::vector<float> data(256, -50.0f);
    data[100] = 0.0f;
    scope.setData(data.data(), int(data.size()));
    scope.recompute();
    // Just the address and one point are kept. Holding a copy of the whole polyline would share
    // its data, and the next write would then detach it to a new address and fail the comparison
    // below.
    const QPoint *storage = scope.polyline().constData();
    const QPoint before = scope.polyline().at(100);
    // A new size changes the scales at the next recomputation, in place.
    scope.resize(512, 53);
    scope.recompute();
    QCOMPARE(scope.polyline().constData(), storage);
    // The width doubles and the height is about halved, so the spike at index 100 must move right
    // and change its row, while the buffer stays the same.
    QVERIFY(scope.polyline().at(100).x() > before.x());
    QVERIFY(scope.polyline().at(100).y() != before.y());
    // Another count builds a new one.
    scope.setData(data.data(), 128);
    scope.recompute();
    QCOMPARE(scope.polyline().size(), 128);
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the file generated by
// moc has to be included after it.
QTEST_MAIN(TestPskMode)
#include "tst_pskmode.moc"

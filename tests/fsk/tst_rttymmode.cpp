// The RTTYM mode object: the plug-in's exports, defaults and the first
// refresh, the numeric commands, typed parameters, settings keys, tool
// bars, the transmit switch and text through one mode object into another.

#include "plugins/fsk/modesettingsstore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/modelibrary.h"
#include "tests/fsk/rttymtest.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace rttymtest;

namespace {

// Tests the RTTYM mode both as a loaded library and as an object built directly. Most checks act
// through a command, a parameter, a settings object or a tool bar click and then read the result
// from settings(), the widgets or the Log filled through watch(). Text tests pull the samples out
// of one object and feed them to another. Setters take effect at once, whereas icons, button texts
// and combo boxes follow at a timed refresh, so the order of action, wait and check matters. Icons
// are compared as 16 by 16 images in one pixel format, because two QIcon objects cannot be
// compared by content.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Takes the picture from the resources compiled into the test program, through the same conversion
// as the button's icon, so that equal images compare equal.
QImage resourcePicture(const char *pszName)
{
    return picture(QIcon(QStringLiteral(":/res/16x16/") + QLatin1String(pszName)));
}

// Picks the bar from the name: names starting with Tx, and SendStop, are looked up on the transmit
// bar, the rest on the receive bar. Object names carry the mode's prefix, so RxLock is found as
// RTTYM_RxLock. A removed bar gives null.
template <typename T> T *control(CMtFskTxRx &mode, const char *pszName)
{
    QToolBar *pBar =
        QByteArray(pszName).startsWith("Tx") || QByteArray(pszName) == "SendStop" ? mode.txToolBar() : mode.rxToolBar();
    return pBar ? pBar->findChild<T *>(QStringLiteral("RTTYM_") + QLatin1String(pszName)) : nullptr;
}

QToolButton *sendButton(CMtFskTxRx &mode)
{
    return control<QToolButton>(mode, "SendStop");
}

// One row of the command table: the command, its argument, the result and
// what the mode shows afterwards.
struct SCommandCase
{
    const char *pszName;
    // True loads AllowManualTuning before the command is sent. Several commands act differently
    // then: 54 locks the transmitter instead of the receiver, and 67 moves the receive tones as
    // well as the centre.
    bool bManual;
    quint64 uCommand;
    std::function<quint64()> arg; // null: 0
    // The expected return value, or -1 to leave it uncompared, as for commands that answer with
    // the address of a text. A row can therefore not expect -1 as a real result.
    qint64 iResult;
    std::function<bool(CRttyMTxRx &, const Log &, qint64)> check; // null: nothing more
};

// Target for command 182. It has static storage, so the lambdas of the table can use it without
// capturing anything.
int g_iOut = 0;

// Each row meets a fresh mode with 8 tones in 250 Hz: spacing 31.25, half the span 109.375, start
// 500 and centre 609.375. Integer answers drop the fraction, so 66 gives 609 and 69, in tenths,
// 6093. Command 63 with 100 lowers the answer of 66 to 509. Command 60 looks at the low 32 bits
// only: 0x100000000 counts as off and 0x100000001 as on. Tone counts and bandwidths that are not
// offered, such as 9 and 3000, leave the setting alone.
const SCommandCase kCommands[] = {
    // The base's own codes come back unchanged.
    {"10 base", false, 10, nullptr, 10000, nullptr},
    {"62 base", false, 62, nullptr, 11025, nullptr},
    {"9 base", false, 9, nullptr, 1, nullptr},
    {"unknown", false, 999, nullptr, 0, nullptr},
    {"no-op 4", false, 4, nullptr, 1, nullptr},
    {"81 at 0.27", false, 81, nullptr, 57, nullptr},
    {"80 top", false, 80, [] { return quint64(31); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return qFuzzyCompare(m.settings().fThreshold, 0.7f); }},
    {"80 bottom", false, 80, [] { return quint64(0); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return qFuzzyCompare(m.settings().fThreshold, 1.2f); }},
    {"70 with 1500", false, 70, [] { return quint64(1500); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) {
         // Both starts follow from 1500 - 109.375 = 1390.625. The receiver keeps the fraction, the
         // transmitter stores an integer.
         const MtFskSettings s = m.settings();
         return m.rxFrequency() == 1500.0 && m.txFrequency() == 1500.0 && s.fRxStart == 1390.625f && s.iTxStart == 1390;
     }},
    {"54 without manual tuning", false, 54, [] { return quint64(1); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.isRxLocked() && !m.isTxLocked(); }},
    {"54 with manual tuning", true, 54, [] { return quint64(1); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.isTxLocked() && !m.isRxLocked(); }},
    {"55 without manual tuning", false, 55, nullptr, 1, nullptr},
    {"55 with manual tuning", true, 55, nullptr, 0, nullptr},
    {"64 leaves the tones", true, 64, [] { return quint64(1200); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.settings().iTxStart == 500 && m.txFrequency() == 609.375; }},
    {"65 leaves the tones", true, 65, [] { return quint64(1200); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.settings().iTxStart == 500 && m.txFrequency() == 609.375; }},
    {"67 without manual tuning", false, 67, [] { return quint64(1000); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.settings().fRxStart == 500.0f && m.rxFrequency() == 1000.0; }},
    {"67 with manual tuning", true, 67, [] { return quint64(1000); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.settings().fRxStart == 890.625f; }},
    {"66 transmit centre", false, 66, nullptr, 609, nullptr},
    {"68 receive centre", false, 68, nullptr, 609, nullptr},
    {"69 tenths", false, 69, nullptr, 6093, nullptr},
    {"57 RX lock", false, 57, [] { return quint64(1); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.onCommand(58, 0, 0, 0) == 1; }},
    {"51 AFC", false, 51, [] { return quint64(1); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.onCommand(52, 0, 0, 0) == 1; }},
    {"60 inversion", false, 60, [] { return quint64(0x100000001ull); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.onCommand(61, 0, 0, 0) == 1; }},
    {"60 high word only", false, 60, [] { return quint64(0x100000000ull); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.onCommand(61, 0, 0, 0) == 0; }},
    {"77 squelch", false, 77, [] { return quint64(0); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.onCommand(78, 0, 0, 0) == 0 && !m.settings().bSquelch; }},
    {"132 text", false, 132, nullptr, -1,
     [](CRttyMTxRx &, const Log &, qint64 r) {
         // The result is the address of a text, so the characters are compared and not the number.
         return std::strcmp(reinterpret_cast<const char *>(r), "8 tones, 250 Hz") == 0;
     }},
    {"149", false, 149, nullptr, 6, nullptr},
    {"182 with out", false, 182, [] { return quint64(&g_iOut); }, 1,
     [](CRttyMTxRx &, const Log &, qint64) { return g_iOut == 2; }},
    {"182 without out", false, 182, nullptr, 0, nullptr},
    {"27 reports 164", false, 27, [] { return quint64(-5); }, 1,
     [](CRttyMTxRx &, const Log &log, qint64) { return log.events == QStringList {QStringLiteral("164:-5")}; }},
    {"63 offset into 66", false, 63, [] { return quint64(100); }, 1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.onCommand(66, 0, 0, 0) == 509; }},
    {"114 RXFQ:", true, 114, [] { return quint64("RXFQ:800"); }, -1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.rxFrequency() == 800.0 && m.settings().fRxStart == 690.625f; }},
    {"114 TONES:16", false, 114, [] { return quint64("TONES:16"); }, -1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.settings().iTonesIdx == 3; }},
    {"114 TONES:9 keeps", false, 114, [] { return quint64("TONES:9"); }, -1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.settings().iTonesIdx == 2; }},
    {"114 BW:500", false, 114, [] { return quint64("BW:500"); }, -1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.settings().iBandwidth == 500; }},
    {"114 BW:3000 keeps", false, 114, [] { return quint64("BW:3000"); }, -1,
     [](CRttyMTxRx &m, const Log &, qint64) { return m.settings().iBandwidth == 250; }},
    {"114 SN", false, 114, [] { return quint64("SN"); }, -1,
     [](CRttyMTxRx &, const Log &, qint64 r) { return std::strcmp(reinterpret_cast<const char *>(r), "0 dB") == 0; }},
    {"114 RATE", false, 114, [] { return quint64("RATE"); }, -1,
     [](CRttyMTxRx &, const Log &, qint64 r) { return std::strcmp(reinterpret_cast<const char *>(r), "0.00%") == 0; }},
};

} // namespace

// One recorder serves all tests and is checked after each of them, while windows and modes are
// local to a test. Slots ending in _data supply the rows for the slot of the same name.
class TstRttyMMode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void exports();
    void defaultsAndFirstRefresh();
    void commands_data();
    void commands();
    void unlockWithManualTuning();
    void setParameter_data();
    void setParameter();
    void settingsRoundTrip();
    void settingsKept_data();
    void settingsKept();
    void toolBarLock();
    void toolBarSend();
    void controlsRemoved();
    void loopback_data();
    void loopback();
    void debugLines();
    void naturalEnd();
    void stoppedByOperator();
    void pulseFromStore();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TstRttyMMode::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

// Checked here and not once at the end, so that a recorded message is tied to the test that
// produced it.
void TstRttyMMode::cleanup()
{
    QVERIFY(m_pRecorder->check());
}

// Goes through the library's C interface: without a window init() returns null, and del() accepts
// null. A created mode belongs to the window it was given.
void TstRttyMMode::exports()
{
    ModeLibrary library(QStringLiteral("RTTYM.so"));
    QVERIFY2(library.load(), qPrintable(library.lib.errorString()));
    QVERIFY(library.name);
    QCOMPARE(QString::fromUtf8(library.name()), QStringLiteral("RTTYM"));
    QCOMPARE(library.init(0, nullptr, ""), static_cast<CKovMode *>(nullptr));
    library.del(nullptr);
    {
        // The inner block makes the window go before the library is unloaded. Mode and window have
        // to be destroyed while the plug-in's code is still mapped, since their destructors may
        // run it.
        Host host;
        CKovMode *pMode = library.init(0, &host.window, "");
        QVERIFY(pMode);
        QCOMPARE(pMode->parent(), &host.window);
        QCOMPARE(pMode->objectName(), QStringLiteral("RTTYM"));
        QCOMPARE(pMode->modeName(), QStringLiteral("RTTYM"));
        QCOMPARE(pMode->subModeName(), QStringLiteral("RTTYM"));
        QCOMPARE(pMode->description(), QStringLiteral("8/250"));
        QVERIFY(pMode->rxControlWidget() && pMode->txControlWidget());
        pMode->installControls(&host.window, false);
        QCOMPARE(pMode->rxControlWidget()->parentWidget(), static_cast<QWidget *>(host.window.statusBar()));
        // The library's own pictures are compiled in.
        for (QToolButton *b : pMode->rxControlWidget()->findChildren<QToolButton *>()) {
            // Qt adds this extension button to a tool bar by itself, so it is left out of the
            // check on the mode's own buttons.
            if (b->objectName() != QStringLiteral("qt_toolbar_ext_button"))
                QVERIFY(!b->icon().isNull());
        }
        // The controls leave the status bar first, then the library deletes its own object, and
        // only after that may it be unloaded.
        pMode->removeControls(&host.window, false);
        library.del(pMode);
    }
    QVERIFY(library.lib.unload());
}

// Spacing is 250 / 8 = 31.25 Hz, the span 7 * 31.25 = 218.75 Hz, and with a start of 500 the
// centre is 609.375 Hz. These values hold only until the event loop runs.
void TstRttyMMode::defaultsAndFirstRefresh()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    const MtFskSettings s = mode.settings();
    QCOMPARE(s.tones(), 8);
    QCOMPARE(s.iBandwidth, 250);
    QCOMPARE(s.spacing(), 31.25);
    QCOMPARE(mode.bandwidth(), 218.75);
    QCOMPARE(mode.rxFrequency(), 609.375);
    QCOMPARE(mode.txFrequency(), 609.375);
    QCOMPARE(s.iMargin, 2);
    QCOMPARE(s.fThreshold, 0.27f);
    QCOMPARE(mode.squelch(), 1);
    QVERIFY(!mode.manualTuning());
    QVERIFY(mode.m_bChanged);
    QVERIFY(!mode.isTxOn());
    // The spin boxes carry no decimals: the first refresh moves both
    // centres to whole hertz through their slots.
    QTest::qWait(150);
    // After the refresh the centres are 609, so the receive start moves to 609 - 109.375 = 499.625
    // and the transmit start is cut to 499.
    QCOMPARE(mode.rxFrequency(), 609.0);
    QCOMPARE(mode.txFrequency(), 609.0);
    QCOMPARE(mode.settings().fRxStart, 499.625f);
    QCOMPARE(mode.settings().iTxStart, 499);
}

// Passes only the index of the row, because a struct holding std::function members is not a type
// the test table knows how to store.
void TstRttyMMode::commands_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kCommands)); ++i)
        QTest::newRow(kCommands[i].pszName) << i;
}

void TstRttyMMode::commands()
{
    QFETCH(int, row);
    const SCommandCase &c = kCommands[row];
    Host host;
    CRttyMTxRx mode(&host.window);
    Log log;
    ReportSink sink(log);
    watch(mode, log, sink);
    // Manual tuning is switched on through the settings, before the command, since the mode looks
    // at it when the command arrives.
    if (c.bManual) {
        QJsonObject jo;
        jo.insert(QStringLiteral("AllowManualTuning"), true);
        mode.loadSettings(jo);
    }
    // The argument is produced only now, by calling the row's function. A row without one sends 0.
    const qint64 r = mode.onCommand(c.uCommand, c.arg ? c.arg() : 0, 0, 0);
    if (c.iResult != -1)
        QCOMPARE(r, c.iResult);
    if (c.check)
        QVERIFY(c.check(mode, log, r));
}

// Releasing the transmit lock must not move the transmitter. Command 70 puts the start at
// 1390.625, stored as 1390, and that value has to be there still after locking and unlocking with
// 54. The receiver stays out of it, because manual tuning is on.
void TstRttyMMode::unlockWithManualTuning()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    QJsonObject jo;
    jo.insert(QStringLiteral("AllowManualTuning"), true);
    mode.loadSettings(jo);
    mode.onCommand(70, 1500, 0, 0);
    mode.onCommand(54, 1, 0, 0);
    QVERIFY(mode.isTxLocked());
    mode.onCommand(54, 0, 0, 0);
    QVERIFY(!mode.isTxLocked());
    QCOMPARE(mode.settings().iTxStart, 1390);
    QVERIFY(!mode.isRxLocked());
}

// Kind 9 is the tone count and 10 the bandwidth. A number that is not offered, such as 3 tones,
// keeps the old value but still announces a mode change, whereas text that is no number, or
// another kind, announces nothing.
void TstRttyMMode::setParameter_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tones");
    QTest::addColumn<int>("bandwidth");
    QTest::addColumn<int>("modeChanged");
    QTest::newRow("64 tones") << "64" << 9 << 64 << 250 << 1;
    QTest::newRow("3 tones keeps") << "3" << 9 << 8 << 250 << 1;
    QTest::newRow("500 Hz") << "500" << 10 << 8 << 500 << 1;
    QTest::newRow("not a number") << "x" << 10 << 8 << 250 << 0;
    QTest::newRow("other kind") << "500" << 11 << 8 << 250 << 0;
}

void TstRttyMMode::setParameter()
{
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(int, tones);
    QFETCH(int, bandwidth);
    QFETCH(int, modeChanged);
    Host host;
    CRttyMTxRx mode(&host.window);
    Log log;
    ReportSink sink(log);
    watch(mode, log, sink);
    mode.setParameter(value, kind);
    QCOMPARE(mode.settings().tones(), tones);
    QCOMPARE(mode.settings().iBandwidth, bandwidth);
    QCOMPARE(log.modeChanged, modeChanged);
    // The tool bar shows it at the next refresh.
    QTest::qWait(150);
    QCOMPARE(control<QComboBox>(mode, "Tones")->currentText(), QString::number(tones));
    QCOMPARE(control<QComboBox>(mode, "Bandwidth")->currentText(), QString::number(bandwidth));
}

// Saves what was loaded, loads that into a second object and saves again: the two saved objects
// must be equal, so repeated saving does not drift. Index 4 is 32 tones, which in 1000 Hz gives
// half a span of 484.375, and the centres are therefore 1471.875 and 1718.375.
void TstRttyMMode::settingsRoundTrip()
{
    Host host;
    QJsonObject saved;
    {
        CRttyMTxRx mode(&host.window);
        QJsonObject jo;
        jo.insert(QStringLiteral("TxStartFreq"), 1234);
        jo.insert(QStringLiteral("TxCarrierFrequencyLocked"), true);
        jo.insert(QStringLiteral("RxStartFreq"), 987.5);
        jo.insert(QStringLiteral("RxCarrierFrequencyLocked"), true);
        jo.insert(QStringLiteral("BandwidthHz"), 1000);
        jo.insert(QStringLiteral("TonesIdx"), 4);
        jo.insert(QStringLiteral("FrequencyMargin"), 7);
        jo.insert(QStringLiteral("UseAFC"), true);
        jo.insert(QStringLiteral("UseInv"), true);
        jo.insert(QStringLiteral("DecodeThreshold"), 0.9);
        jo.insert(QStringLiteral("UseSquelch"), 0);
        jo.insert(QStringLiteral("AllowManualTuning"), true);
        mode.loadSettings(jo);
        mode.saveSettings(saved);
        QJsonObject expected = jo;
        expected.insert(QStringLiteral("Name"), QStringLiteral("RTTYM"));
        // The threshold is held as a float, so 0.9 comes back as the double nearest to 0.9f,
        // slightly less than 0.9. The expected object has to take the same detour.
        expected.insert(QStringLiteral("DecodeThreshold"), double(0.9f));
        QCOMPARE(saved, expected);
        QCOMPARE(mode.rxFrequency(), 987.5 + 484.375);
        QCOMPARE(mode.txFrequency(), 1234 + 484.375);
    }
    CRttyMTxRx again(&host.window);
    again.loadSettings(saved);
    QJsonObject second;
    again.saveSettings(second);
    QCOMPARE(second, saved);
}

// Values of the wrong JSON type or outside the allowed range must be ignored one by one. The tone
// index ends at 7 and the margin at 10, so 9 and 11 are refused, and a fractional 12.5 is no valid
// transmit start.
void TstRttyMMode::settingsKept_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("{}");
    QTest::newRow("squelch as bool") << QByteArray(R"({"UseSquelch": true})");
    QTest::newRow("tones index 9") << QByteArray(R"({"TonesIdx": 9})");
    QTest::newRow("bandwidth 0") << QByteArray(R"({"BandwidthHz": 0})");
    QTest::newRow("margin 11") << QByteArray(R"({"FrequencyMargin": 11})");
    QTest::newRow("tones as text") << QByteArray(R"({"TonesIdx": "3"})");
    QTest::newRow("start as text") << QByteArray(R"({"RxStartFreq": "700", "TxStartFreq": 12.5})");
    QTest::newRow("locks as numbers") << QByteArray(R"({"TxCarrierFrequencyLocked": 1, "UseAFC": 1})");
}

// Compares complete saved objects, so a bad value that disturbed some other key would be noticed
// as well.
void TstRttyMMode::settingsKept()
{
    QFETCH(QByteArray, json);
    Host host;
    CRttyMTxRx mode(&host.window);
    QJsonObject before;
    mode.saveSettings(before);
    mode.loadSettings(QJsonDocument::fromJson(json).object());
    QJsonObject after;
    mode.saveSettings(after);
    QCOMPARE(after, before);
}

// The lock works at once, while its picture changes only at the refresh, so the icon is compared
// after a wait and the lock state before it.
void TstRttyMMode::toolBarLock()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    mode.installControls(&host.window, false);
    host.window.show();
    QTest::qWait(150);
    auto *pLock = control<QToolButton>(mode, "RxLock");
    auto *pSpin = control<QDoubleSpinBox>(mode, "RxFrequency");
    QVERIFY(pLock && pSpin);
    QCOMPARE(picture(pLock->icon()), resourcePicture("unlock.png"));
    QCOMPARE(pSpin->value(), 609.0);
    QTest::mouseClick(pLock, Qt::LeftButton);
    QVERIFY(mode.isRxLocked());
    QTest::qWait(150);
    QCOMPARE(picture(pLock->icon()), resourcePicture("lock.png"));
    // A value set from code passes the disabled state of the widget, so here it is the lock in the
    // mode that has to refuse the change. The centre stays at 609 and the start at 499.625.
    pSpin->setValue(1000.0);
    QCOMPARE(mode.rxFrequency(), 609.0);
    QCOMPARE(mode.settings().fRxStart, 499.625f);
    QTest::mouseClick(pLock, Qt::LeftButton);
    // A value other than 1000 is needed: the box may still hold 1000, and setting an equal value
    // emits no change.
    pSpin->setValue(1100.0);
    QCOMPARE(mode.rxFrequency(), 1100.0);
}

// The same button starts and stops the transmission, and its text and picture follow at the
// refresh. No samples are drawn, so both switches come from the clicks alone.
void TstRttyMMode::toolBarSend()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    Log log;
    ReportSink sink(log);
    watch(mode, log, sink);
    mode.installControls(&host.window, true);
    host.window.show();
    QTest::qWait(150);
    QToolButton *pSend = sendButton(mode);
    QVERIFY(pSend);
    QCOMPARE(pSend->text(), QStringLiteral("Send"));
    QCOMPARE(picture(pSend->icon()), resourcePicture("bullet_ball_grey.png"));
    QTest::mouseClick(pSend, Qt::LeftButton);
    QVERIFY(mode.isTxOn());
    QTest::qWait(150);
    QCOMPARE(pSend->text(), QStringLiteral("Stop"));
    QCOMPARE(picture(pSend->icon()), resourcePicture("bullet_ball_red.png"));
    QTest::mouseClick(pSend, Qt::LeftButton);
    QVERIFY(!mode.isTxOn());
    QTest::qWait(150);
    QCOMPARE(pSend->text(), QStringLiteral("Send"));
    // The order is part of the check: the ptt event comes before the tx event both when switching
    // on and when switching off.
    QCOMPARE(log.events, (QStringList {"ptt:1", "tx:1", "ptt:0", "tx:0"}));
}

// Removing the transmit controls is final for the object: installing again puts no tool bar into
// the status bar. The mode must still tune, transmit and refresh without the bar, and a second
// removal must do no harm. The receive bar is not affected.
void TstRttyMMode::controlsRemoved()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    mode.installControls(&host.window, true);
    QVERIFY(mode.txControlWidget());
    mode.removeControls(&host.window, true);
    QVERIFY(!mode.txControlWidget());
    QVERIFY(!mode.txToolBar());
    mode.installControls(&host.window, true);
    QVERIFY(host.window.statusBar()->findChildren<QToolBar *>().isEmpty());
    // The refresh goes on without the tool bar.
    mode.onCommand(70, 1000, 0, 0);
    // Transmitting changes what the Send button would show, so the refresh that follows would
    // touch the missing button if it did not look for it first.
    mode.setTxOn(true, false);
    QTest::qWait(150);
    mode.removeControls(&host.window, true);
    QVERIFY(mode.rxToolBar());
}

void TstRttyMMode::loopback_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("tonesIdx");
    QTest::addColumn<int>("bandwidth");
    QTest::addColumn<bool>("leadBlock");
    // Index t gives 2 << t tones, from 2 up to 256. Only the 8-tone rows at 250 Hz ask for the
    // strict check of the lead block.
    for (int t = 0; t < 8; ++t)
        QTest::addRow("%d tones 250 Hz", 2 << t) << 11025.0 << t << 250 << (t == 2);
    for (int bw : {125, 500, 1000, 2000})
        QTest::addRow("8 tones %d Hz", bw) << 48000.0 << 2 << bw << false;
    QTest::newRow("8 tones 250 Hz at 48000") << 48000.0 << 2 << 250 << true;
}

// Sends a text from one mode object to another through plain sample blocks. Sender and receiver
// get the same rate, tones, bandwidth and centre, because nothing in the audio tells the receiver
// these settings.
void TstRttyMMode::loopback()
{
    QFETCH(double, rate);
    QFETCH(int, tonesIdx);
    QFETCH(int, bandwidth);
    QFETCH(bool, leadBlock);
    Host host;
    CRttyMTxRx tx(&host.window);
    CRttyMTxRx rx(&host.window);
    Log txLog, rxLog;
    ReportSink txSink(txLog), rxSink(rxLog);
    watch(tx, txLog, txSink);
    watch(rx, rxLog, rxSink);
    // The preamble decodes as codes too, a figures shift among them at some
    // settings; the grave accent (code 0) sets the receiver to letters.
    const QByteArray text("`CQ DE K4XYZ 599 73?");
    TextSource source(tx, text);
    for (CRttyMTxRx *m : {&tx, &rx}) {
        m->setTxSampleRate(rate);
        m->setRxSampleRate(rate);
        // Tones and bandwidth are set before the centre, since the start is worked out from their
        // span. With 8 tones in 2000 Hz half the span is 875 Hz: the default centre of 609.375
        // would put the lowest tone below zero, while 1500 puts it at 625.
        m->setParameter(QString::number(2 << tonesIdx), KovModeParam::Tones);
        m->setParameter(QString::number(bandwidth), KovModeParam::Bandwidth);
        // High enough for the widest set of tones.
        m->onCommand(70, 1500, 0, 0);
    }
    const std::vector<short> audio = transmit(tx, rate);
    QCOMPARE(source.m_iEnds, 1);
    receive(rx, audio);
    const QByteArray received = rxLog.received.toPercentEncoding(" ");
    // The first character is left out of the comparison, because the grave accent has code 0 and
    // does not arrive as a printed character.
    QVERIFY2(withoutZeros(rxLog.received).contains(text.mid(1)), received.constData());
    // The lead block: B idle codes, received as character 0, then the
    // grave accent's letters shift, also character 0. At other settings the
    // receiver may still hold an alignment it learnt on the preamble when
    // the lead block is decided, and only the text blocks come out whole.
    const int b = tonesIdx + 1;
    // With 8 tones the index is 2 and b is 3, so four zero characters are expected directly before
    // CQ: three idle codes and one letters shift. Here the zeros must stay in the received text,
    // as they are what is being checked.
    if (leadBlock)
        QVERIFY2(rxLog.received.contains(QByteArray(b + 1, '\0') + "CQ"), received.constData());
    QVERIFY(rxLog.reports73 > 0);
}

void TstRttyMMode::debugLines()
{
    // Comes before the category is switched on, because cleanup() also checks the recorder after
    // this test and the debug lines are wanted here.
    m_pRecorder->quiet("kova.fsk");
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=true"));
    // The recorder is shared by all tests, so the count of earlier lines is noted and only what
    // follows is examined.
    const int iBefore = m_pRecorder->texts("kova.fsk").size();
    Host host;
    CRttyMTxRx tx(&host.window);
    CRttyMTxRx rx(&host.window);
    TextSource source(tx, "RYRYRYRYRYRYRYRYRYRY");
    receive(rx, transmit(tx, 11025.0));
    // Switched off again ahead of the checks: a failing QVERIFY returns at once and would leave
    // the debug output on for the tests after it.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
    const QStringList lines = m_pRecorder->texts("kova.fsk").mid(iBefore);
    QVERIFY(lines.contains(QStringLiteral("<<< RttyM, got symbol << R")));
    // The received character 0 is logged as a real zero character, so the expected line needs
    // QChar(0) at its end.
    QVERIFY(lines.contains(QStringLiteral("<<< RttyM, got symbol << ") + QChar(0)));
    QVERIFY(!lines.filter(QRegularExpression(QStringLiteral("^Samplerate: -?[0-9.e-]+$"))).isEmpty());
    QVERIFY(lines.filter(QStringLiteral("get char::")).isEmpty());
}

// Lets the sender run out of text. Event 45 is reported before the transmitter goes off, and it is
// what sets this ending apart from a stop by the operator.
void TstRttyMMode::naturalEnd()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    Log log;
    ReportSink sink(log);
    watch(mode, log, sink);
    TextSource source(mode, "RY");
    mode.setTxOn(true, true);
    transmit(mode, 11025.0);
    QVERIFY(mode.isTxOn()); // switched off in the GUI thread
    // The end is noticed while samples are being drawn, but the switch-off waits for the event
    // loop. That is why the mode still counts as transmitting one line earlier and has to be
    // polled here.
    QTRY_VERIFY(!mode.isTxOn());
    QCOMPARE(log.events, (QStringList {"ptt:1", "tx:1", "45", "ptt:0", "tx:0"}));
    QTest::qWait(150);
    QCOMPARE(sendButton(mode)->text(), QStringLiteral("Send"));
    // A second transmission without text ends the same way, reporting again.
    log.events.clear();
    // Starts again on the same object with the text used up. The same five events must appear once
    // more, so nothing left over from the first ending may suppress or double them.
    mode.setTxOn(true, true);
    transmit(mode, 11025.0);
    QTRY_COMPARE(log.events, (QStringList {"ptt:1", "tx:1", "45", "ptt:0", "tx:0"}));
}

void TstRttyMMode::stoppedByOperator()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    Log log;
    ReportSink sink(log);
    watch(mode, log, sink);
    TextSource source(mode, "RYRYRYRYRYRYRYRY");
    mode.setTxOn(true, true);
    std::vector<short> block(1024);
    // Less than two seconds: preamble, lead block and the first text.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(mode.getTxSamples(block.data(), 1024), 1024);
    mode.setTxOn(false, true);
    // Once switched off, the mode delivers no further samples, not even the rest of a started
    // character.
    QCOMPARE(mode.getTxSamples(block.data(), 1024), 0);
    // Gives a late event the chance to arrive. The list must stay at four entries, without the 45
    // that marks a natural end.
    QTest::qWait(50);
    QCOMPARE(log.events, (QStringList {"ptt:1", "tx:1", "ptt:0", "tx:0"}));
}

// The pulse shape is read from the mode's settings file when the object is constructed. Two plain
// modems, built with shapes 0 and 1, serve as references, and three entries of the shape table are
// compared with theirs.
void TstRttyMMode::pulseFromStore()
{
    const QString stPath = ModeSettingsStore(QStringLiteral("RTTYM")).filePath();
    // Starts without a settings file, so the first mode has to create it and fall back to shape 0.
    // The folder is made as well, since it may not exist yet.
    QFile::remove(stPath);
    QDir().mkpath(QFileInfo(stPath).absolutePath());
    MtFskProfile plain;
    CMtFskModem raised(plain, nullptr);
    raised.buildTables(0);
    CMtFskModem olivia(plain, nullptr);
    olivia.buildTables(1);
    Host host;
    {
        CRttyMTxRx mode(&host.window);
        QVERIFY(QFile::exists(stPath));
        for (int i : {40000, 65536, 100000})
            QCOMPARE(mode.modem().shapeEntry(i), raised.shapeEntry(i));
    }
    QJsonObject data;
    data.insert(QStringLiteral("m_iTxShape"), 1);
    // Written after the first mode is gone and before the second is made, because a mode
    // constructed earlier would not show the new shape.
    ModeSettingsStore(QStringLiteral("RTTYM")).writeModeSetData(data);
    CRttyMTxRx mode(&host.window);
    for (int i : {40000, 65536, 100000})
        QCOMPARE(mode.modem().shapeEntry(i), olivia.shapeEntry(i));
    // Guards the test itself: if the two reference tables were equal at this entry, the
    // comparisons above could not tell the shapes apart.
    QVERIFY(olivia.shapeEntry(40000) != raised.shapeEntry(40000));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TstRttyMMode)
#include "tst_rttymmode.moc"

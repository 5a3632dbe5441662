// The MFSK16 mode object: fresh values and saved keys, the command table,
// the tool bars and their refresh, the settings dialog, the exports of
// MFSK.so, and text through two mode objects (the inversion by the setting,
// by command 108 and by both).

#include "bench/mfsk_harness.h"
#include "plugins/mfsk/dlgmfsksettings.h"
#include "plugins/mfsk/mfsktxrx.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/testdirs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QJsonObject>
#include <QLabel>
#include <QLibrary>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Finds a button by its exact tool tip, searching nested children too; the first match wins. The
// result is null when no tip matches, so callers check it before use.
QToolButton *buttonWithTip(QToolBar *pBar, const QString &stTip)
{
    for (QToolButton *b : pBar->findChildren<QToolButton *>()) {
        if (b->toolTip() == stTip)
            return b;
    }
    return nullptr;
}

// The transmit window's part: one character per pull, then command 1.
struct STextSource
{
    QByteArray text;
    int pos = 0;
    // For the text "AB" the first two pulls give the characters, the third gives command 1 and
    // moves pos to 3, and later pulls leave both outputs untouched. So the end is announced once,
    // however long the transmitter goes on asking. The cast to uchar keeps bytes from 0x80 up from
    // being sign-extended into the 32-bit value.
    void pull(uint32_t *data, uint32_t *command)
    {
        if (pos < text.size())
            *data = uchar(text[pos++]);
        else if (pos++ == text.size())
            *command = 1;
    }
};

// Sends text from tx to rx (both at 11025 Hz), in blocks as the host does.
QString sendThrough(CMfskTxRx &tx, CMfskTxRx &rx, const QByteArray &text)
{
    STextSource source;
    source.text = text;
    // The slot writes through the emitter's pointers, so it has to run inside the emit; a queued
    // call would come after the transmitter had read them. The lambda refers to the local source,
    // so tx must not pull text after this function returns.
    QObject::connect(
        &tx, &CKovMode::signalGetData, &tx, [&source](uint32_t *d, uint32_t *c) { source.pull(d, c); },
        Qt::DirectConnection);
    QString got;
    QObject::connect(&rx, &CKovMode::signalCharReceived, &rx, [&got](QChar ch) { got.append(ch); });
    tx.setTxOn(true, false);
    std::vector<short> buf(2048);
    std::vector<short> quiet(2048, 0);
    // The loop ends when the queued switch-off clears m_bTxOn. The limit of 20000 blocks keeps a
    // transmission that does not end from hanging the test.
    for (int k = 0; k < 20000 && tx.m_bTxOn; ++k) {
        const int n = tx.getTxSamples(buf.data(), 2048);
        // A block may come back shorter than asked for. The remainder is zeroed so that the
        // receiver does not hear samples left from the block before, and max() keeps a negative
        // count from moving the iterator in front of the buffer.
        std::fill(buf.begin() + std::max(0, n), buf.end(), short(0));
        rx.processRxSamples(buf.data(), 2048);
        QCoreApplication::processEvents(); // the switch-off is a queued call
    }
    // Ten quiet blocks are 20480 samples, about 1.9 s at 11025 Hz. They push the last characters
    // through the receiver's delay; without them the end of the text could be missing from the
    // result.
    for (int k = 0; k < 10; ++k)
        rx.processRxSamples(quiet.data(), 2048);
    return got;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, calling initTestCase first,
// cleanup after every test or data row, and cleanupTestCase last. A slot ending in _data supplies
// the rows for the slot of the same name without the suffix. The tests build their own modes and
// dialogs, so the recorder is the one object they share.
class TstMfskMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void freshValuesAndKeys();
    void loadKeepsBadThreshold();
    void commands_data();
    void commands();
    void txLockOffTakesReceiveFrequency();
    void command67RetunesAndEmitsOnce();
    void squelchCommand82();
    void squelchByLevel_data();
    void squelchByLevel();
    void rxFrequencySetter();
    void removeTxWithoutTxBar();
    void snapClickShowsMagnet();
    void sendButtonSwitches();
    void dialogCopiesBackOnAccept();
    void dialogForm();
    void dialogFrequencies_data();
    void dialogFrequencies();
    void dialogCancelKeepsFields();
    void exports();
    void textThroughTwoModes_data();
    void textThroughTwoModes();
    void threeThreads();
    void reportsToTheTarget();

private:
    // Lives from initTestCase to cleanupTestCase; cleanup dereferences it without a check, so it
    // must not be released any earlier.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TstMfskMode::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

// Runs after every data row as well, so whatever the check finds is charged to the row that has
// just run.
void TstMfskMode::cleanup()
{
    m_pRecorder->check();
}

void TstMfskMode::cleanupTestCase()
{
    m_pRecorder.reset();
}

void TstMfskMode::freshValuesAndKeys()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    QCOMPARE(m.objectName(), QString("MFSK"));
    QCOMPARE(m.subModeName(), QString("MFSK16"));
    // Sixteen tones have 15 gaps of 15.625 Hz: 15 x 15.625 = 234.375, measured from the lowest
    // tone to the highest.
    QCOMPARE(m.bandwidth(), 234.375);
    QCOMPARE(m.m_dRxFrequency, 1000.0);
    QCOMPARE(m.m_dTxFrequency, 1000.0);
    QCOMPARE(m.m_dRxSampleRate, 11025.0);
    QCOMPARE(m.m_dTxSampleRate, 11025.0);
    QJsonObject jo;
    m.saveSettings(jo);
    // The whole object is compared, so a key that is added, lost or renamed fails here just as a
    // changed value does. The order of the keys does not matter.
    const QJsonObject expected {{"Name", "MFSK"},
                                {"TxCarrierFrequency", 1000.0},
                                {"TxCarrierFrequencyLocked", false},
                                {"RxCarrierFrequency", 1000.0},
                                {"RxCarrierFrequencyLocked", false},
                                {"m_bUseAfc", false},
                                {"m_bUseInv", false},
                                {"m_bUseSnap", false},
                                {"m_bUseSquelch", false},
                                {"m_iSqThresh", 15},
                                {"m_iStartIdleCharCount", 4}};
    QCOMPARE(jo, expected);
    QJsonObject changed = expected;
    // Three values that differ from the fresh ones, a number, a flag and an integer, show that
    // loading really sets them; the untouched keys must survive the same round trip.
    changed["RxCarrierFrequency"] = 1500.0;
    changed["m_bUseInv"] = true;
    changed["m_iSqThresh"] = 20;
    CMfskTxRx other(&host);
    other.loadSettings(changed);
    QJsonObject back;
    other.saveSettings(back);
    QCOMPARE(back, changed);
    // New settings wait beside the receiver's current ones until they are applied. No samples are
    // processed here, so the test takes that step itself before it looks at rxParams.
    other.modem().applyPending(); // what the next block takes
    QVERIFY(other.modem().rxParams().bInverted);
    QCOMPARE(other.modem().rxParams().dRxFrequency, 1500.0);
}

// A threshold of 40 lies above the slider's top of 31. It is not taken: the fresh value 15 stays,
// and exactly one message names the key.
void TstMfskMode::loadKeepsBadThreshold()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    // The expected message is announced before the load, so that the check in cleanup accepts it.
    m_pRecorder->allow("m_iSqThresh");
    m.loadSettings(QJsonObject {{"m_iSqThresh", 40}});
    QCOMPARE(m.m_iSqThresh, 15);
    QCOMPARE(m_pRecorder->texts().filter("m_iSqThresh").size(), 1);
}

// The results follow from a fresh object: 1000 Hz reads as 1000 from command 68 and as 10000
// tenths from command 69, and 15 is the fresh threshold. An unknown code returns 0.
void TstMfskMode::commands_data()
{
    QTest::addColumn<quint64>("code");
    QTest::addColumn<quint64>("a");
    QTest::addColumn<qint64>("result");
    QTest::newRow("4 accepted") << quint64(4) << quint64(0) << qint64(1);
    QTest::newRow("43 accepted") << quint64(43) << quint64(0) << qint64(1);
    QTest::newRow("68 whole hertz") << quint64(68) << quint64(0) << qint64(1000);
    QTest::newRow("69 tenths") << quint64(69) << quint64(0) << qint64(10000);
    QTest::newRow("81 threshold") << quint64(81) << quint64(0) << qint64(15);
    QTest::newRow("149") << quint64(149) << quint64(0) << qint64(8);
    QTest::newRow("unknown") << quint64(999) << quint64(0) << qint64(0);
}

void TstMfskMode::commands()
{
    QFETCH(quint64, code);
    QFETCH(quint64, a);
    QFETCH(qint64, result);
    QMainWindow host;
    CMfskTxRx m(&host);
    QCOMPARE(m.onCommand(code, a, 0, 0), result);
    // These commands return the address of a zero-terminated string as an integer. QByteArray
    // copies the characters at once, so the test holds no pointer into the mode.
    for (const quint64 c : {23, 24})
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(m.onCommand(c, 0, 0, 0))), QByteArray("MFSK"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(m.onCommand(132, 0, 0, 0))), QByteArray("16"));
    // The setters come after the row's own command, so they cannot disturb the fresh values it
    // reads.
    QCOMPARE(m.onCommand(51, 1, 0, 0), 1);
    QCOMPARE(m.onCommand(52, 0, 0, 0), 1);
    QCOMPARE(m.onCommand(60, 1, 0, 0), 1);
    QCOMPARE(m.onCommand(61, 0, 0, 0), 1);
}

void TstMfskMode::txLockOffTakesReceiveFrequency()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    m.setRxFrequency(1234.7, false);
    QCOMPARE(m.onCommand(54, 1, 0, 0), 1);
    QVERIFY(m.m_bTxLocked);
    // Releasing the transmit lock copies the receive frequency and drops the fraction: 1234.7
    // becomes 1234.0.
    QCOMPARE(m.onCommand(54, 0, 0, 0), 1);
    QVERIFY(!m.m_bTxLocked);
    QCOMPARE(m.m_dTxFrequency, 1234.0);
}

void TstMfskMode::command67RetunesAndEmitsOnce()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    QSignalSpy spy(&m, &CKovMode::signalModeChanged);
    QCOMPARE(m.onCommand(67, 1400, 0, 0), 1);
    // The new frequency has to be announced once, not once for each step of the retuning.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m.m_dRxFrequency, 1400.0);
    m.modem().applyPending();
    QCOMPARE(m.modem().rxParams().dRxFrequency, 1400.0);
}

void TstMfskMode::squelchCommand82()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    // Level 0 after a reset: open at any threshold above 0.
    QCOMPARE(m.onCommand(82, 0, 0, 0), 1);
    // Command 79 returns 31 minus the level, so 31 here means level 0.
    QCOMPARE(m.onCommand(79, 0, 0, 0), 31);
    // With the threshold at 0 the same level is no longer below it, so command 82 changes from 1
    // to 0.
    QCOMPARE(m.onCommand(80, 0, 0, 0), 1);
    QCOMPARE(m.onCommand(82, 0, 0, 0), 0);
}

// The squelch is open while the level is strictly below the threshold: 11 < 15 opens it, 15
// against 15 does not. Threshold 0 therefore never opens, and threshold 31 shuts out just the top
// level, since 16 x 65535 / 32768 is 31 in whole numbers.
void TstMfskMode::squelchByLevel_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("level"); // level / 32768
    QTest::addColumn<bool>("open");
    QTest::newRow("threshold 0 at level 0") << 0 << 0 << false;
    QTest::newRow("threshold 15 at level 11") << 15 << 11 << true;
    QTest::newRow("threshold 15 at level 15") << 15 << 15 << false;
    QTest::newRow("threshold 31 at level 0") << 31 << 0 << true;
    QTest::newRow("threshold 31 at level 27") << 31 << 27 << true;
    QTest::newRow("threshold 31 at level 31") << 31 << 31 << false;
}

// Silence raises the decoder level step by step (the deinterleaver's zeros
// first, then minima of 65535) to 16 x 65535; command 82 and the delivery
// of a character follow the threshold.
void TstMfskMode::squelchByLevel()
{
    QFETCH(int, threshold);
    QFETCH(int, level);
    QFETCH(bool, open);
    QMainWindow host;
    CMfskTxRx m(&host);
    QCOMPARE(m.onCommand(77, 1, 0, 0), 1);
    QCOMPARE(m.onCommand(80, quint64(threshold), 0, 0), 1);
    // Blocks of 64 samples are short, so that the level can be read between its steps; a long
    // block could carry it past the wanted value.
    std::vector<short> quiet(64, 0);
    // Stops at the first block that reaches the wanted level, or after 2000 blocks. The comparison
    // that follows catches both a level that was overshot and one that was never reached.
    for (int k = 0; k < 2000 && 31 - m.onCommand(79, 0, 0, 0) < level; ++k)
        m.processRxSamples(quiet.data(), int(quiet.size()));
    QCOMPARE(31 - m.onCommand(79, 0, 0, 0), qint64(level));
    QCOMPARE(m.onCommand(82, 0, 0, 0), qint64(open ? 1 : 0));
    // A clean "e" after a run of zeros (which empties the register), in
    // the receiver as the next block finds it.
    m.modem().applyPending();
    // The spy starts after the silence, so a character decoded while the level was rising is not
    // counted.
    QSignalSpy chars(&m, &CKovMode::signalCharReceived);
    // The code of "e" is 1000. The last 1 already belongs to the next character, and it is what
    // completes the "e"; without it nothing would be delivered.
    for (const char b : QByteArray(32, '0') + "10001")
        m.modem().decodeBit(b - '0', 0);
    QCOMPARE(chars.count(), open ? 1 : 0);
    // With the squelch closed the spy is empty and has no entry to read.
    if (open)
        QCOMPARE(chars.at(0).at(0).value<QChar>(), QChar('e'));
}

void TstMfskMode::rxFrequencySetter()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    QSignalSpy spy(&m, &CKovMode::signalModeChanged);
    // Setting the frequency it already has must not emit the signal.
    m.setRxFrequency(1000.0, false);
    QCOMPARE(spy.count(), 0);
    m.setRxFrequency(1100.0, false);
    QCOMPARE(spy.count(), 1);
    m.setRxLocked(true);
    // A locked receiver ignores the new frequency silently: it stays at 1100 Hz, and the signal
    // count stays at 1.
    m.setRxFrequency(1200.0, false);
    QCOMPARE(m.m_dRxFrequency, 1100.0);
    QCOMPARE(spy.count(), 1);
}

// The same call has two effects. While there is a transmit bar it removes that one alone; once
// there is none it removes the receive bar together with its control widget. So a repeated call
// does not leave the receive bar standing.
void TstMfskMode::removeTxWithoutTxBar()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    m.installControls(&host, false);
    m.removeControls(&host, true); // the transmit bar goes first
    QVERIFY(!m.txBar());
    QVERIFY(m.rxBar());
    m.removeControls(&host, true); // no transmit bar: the receive bar goes
    QVERIFY(!m.rxBar());
    QVERIFY(!m.rxControlWidget());
}

void TstMfskMode::snapClickShowsMagnet()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    m.installControls(&host, false);
    host.show();
    QToolButton *snap = buttonWithTip(m.rxBar(), "Use snap");
    QVERIFY(snap);
    // A missing resource would give empty pixmaps, and two empty images compare equal, so the icon
    // checks would pass without showing anything.
    QVERIFY(!QIcon(":/res/32x32/magnet_pink.png").pixmap(16).isNull());
    // The icon is refreshed from the event loop some time after the state changes, so the
    // comparison is retried instead of made once.
    QTRY_COMPARE(snap->icon().pixmap(16).toImage(), QIcon(":/res/32x32/magnet_grey.png").pixmap(16).toImage());
    QTest::mouseClick(snap, Qt::LeftButton);
    QVERIFY(m.m_bUseSnap);
    QTRY_COMPARE(snap->icon().pixmap(16).toImage(), QIcon(":/res/32x32/magnet_pink.png").pixmap(16).toImage());
    QCOMPARE(m.onCommand(48, 0, 0, 0), 1);
}

void TstMfskMode::sendButtonSwitches()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    m.installControls(&host, true);
    host.show();
    // Found by its text, which changes to "Stop" while sending, so the search has to come before
    // the first click.
    QToolButton *send = nullptr;
    for (QToolButton *b : m.txBar()->findChildren<QToolButton *>()) {
        if (b->text() == "Send")
            send = b;
    }
    QVERIFY(send);
    QSignalSpy ptt(&m, &CKovMode::signalPTTChanged);
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(m.m_bTxOn);
    QCOMPARE(ptt.count(), 1);
    QTRY_COMPARE(send->text(), QString("Stop"));
    // The flag falls with the click itself, while the label follows at a later refresh; hence a
    // plain check for the one and a retried one for the other.
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!m.m_bTxOn);
    QTRY_COMPARE(send->text(), QString("Send"));
}

void TstMfskMode::dialogCopiesBackOnAccept()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    QSignalSpy spy(&m, &CKovMode::signalModeChanged);
    // Cancel comes first: if it let anything through, the second pass would not find the slider at
    // 15 again.
    for (const bool accept : {false, true}) {
        // Command 7 does not return until the dialog is closed, so the code that works the dialog
        // is queued beforehand and runs in the dialog's own event loop.
        QTimer::singleShot(0, [accept]() {
            auto *dlg = qobject_cast<CDlgMfskSettings *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            auto *slider = dlg->findChild<QSlider *>("sliderThreshold");
            QVERIFY(slider);
            QCOMPARE(slider->value(), 15);
            QTest::mouseClick(dlg->findChild<QCheckBox *>("checkBoxAFC"), Qt::LeftButton);
            slider->setValue(9);
            auto *box = dlg->findChild<QDialogButtonBox *>("buttonBox");
            QTest::mouseClick(box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        QCOMPARE(m.onCommand(7, 0, 0, 0), 1);
        QCOMPARE(m.m_bUseAfc, accept);
        QCOMPARE(m.m_iSqThresh, accept ? 9 : 15);
    }
    // One signal for both passes: accepting announces the change, cancelling does not.
    QCOMPARE(spy.count(), 1);
}

void TstMfskMode::dialogForm()
{
    CDlgMfskSettings dlg;
    QCOMPARE(dlg.objectName(), QString("CDlgMfskSettings"));
    QCOMPARE(dlg.windowTitle(), QString("MFSK mode settings"));
    auto *slider = dlg.findChild<QSlider *>("sliderThreshold");
    QVERIFY(slider);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 31);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->pageStep(), 4);
    QCOMPARE(slider->orientation(), Qt::Vertical);
    QCOMPARE(slider->tickPosition(), QSlider::TicksBothSides);
    // The ampersand marks the keyboard shortcut and is part of the text that the box returns.
    const QList<QPair<QString, QString>> checks {
        {"checkBoxAFC", "&AFC"}, {"checkBoxInverted", "&Inverted"}, {"checkBoxSquelch", "&Squelch"}};
    for (const auto &c : checks) {
        auto *box = dlg.findChild<QCheckBox *>(c.first);
        QVERIFY2(box, qPrintable(c.first));
        QCOMPARE(box->text(), c.second);
    }
    for (const char *name : {"spinBoxRx", "spinBoxTx"}) {
        auto *spin = dlg.findChild<QSpinBox *>(name);
        QVERIFY2(spin, name);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 9999);
    }
    const QList<QPair<QString, QString>> labels {{"label_3", "Threshold"},
                                                 {"label_4", "TX frequency"},
                                                 {"label_5", "RX frequency"},
                                                 {"label_6", "Hz"},
                                                 {"label_7", "Hz"}};
    for (const auto &l : labels) {
        auto *label = dlg.findChild<QLabel *>(l.first);
        QVERIFY2(label, qPrintable(l.first));
        QCOMPARE(label->text(), l.second);
    }
    auto *box = dlg.findChild<QDialogButtonBox *>("buttonBox");
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The keyboard reaches the slider: page up moves it by 4.
    dlg.m_iSqThresh = 10;
    // The threshold was set after the dialog was built, so 14 after one page step proves that the
    // field reached the slider: 10 + 4.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);
    QCOMPARE(slider->value(), 14);
    // Accepting copies the slider back into the field, which held 10 until then.
    dlg.accept();
    QCOMPARE(dlg.m_iSqThresh, 14);
}

void TstMfskMode::dialogFrequencies_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<int>("shown");
    // The fraction is cut off, not rounded; rounding would show 1235.
    QTest::newRow("fraction dropped") << 1234.9 << 1234;
    // The spin box ends at 9999 and holds a larger value there.
    QTest::newRow("above the range") << 12000.0 << 9999;
    QTest::newRow("zero") << 0.0 << 0;
}

// Whole hertz in the boxes; accepting unchanged gives back what they show.
void TstMfskMode::dialogFrequencies()
{
    QFETCH(double, given);
    QFETCH(int, shown);
    CDlgMfskSettings dlg;
    dlg.m_dRxFrequency = given;
    dlg.m_dTxFrequency = given;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.findChild<QSpinBox *>("spinBoxRx")->value(), shown);
    QCOMPARE(dlg.findChild<QSpinBox *>("spinBoxTx")->value(), shown);
    QTest::mouseClick(dlg.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_dRxFrequency, double(shown));
    QCOMPARE(dlg.m_dTxFrequency, double(shown));
}

void TstMfskMode::dialogCancelKeepsFields()
{
    CDlgMfskSettings dlg;
    // The starting values differ from everything entered below, so a field written back by mistake
    // would show.
    dlg.m_bUseAfc = true;
    dlg.m_bUseSquelch = false;
    dlg.m_dRxFrequency = 1234.9;
    dlg.m_dTxFrequency = 1500.5;
    dlg.m_iSqThresh = 3;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(dlg.findChild<QCheckBox *>("checkBoxAFC"), Qt::LeftButton);
    QTest::mouseClick(dlg.findChild<QCheckBox *>("checkBoxSquelch"), Qt::LeftButton);
    auto *rx = dlg.findChild<QSpinBox *>("spinBoxRx");
    // Typed digits replace the selection; without it they would be added to the number already
    // shown.
    rx->selectAll();
    QTest::keyClicks(rx, "777");
    QCOMPARE(rx->value(), 777);
    dlg.findChild<QSlider *>("sliderThreshold")->setValue(30);
    QTest::mouseClick(dlg.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(dlg.m_bUseAfc, true);
    QCOMPARE(dlg.m_bUseSquelch, false);
    // The fraction is still there, so cancelling did not even write back the 1234 that the box
    // showed at first.
    QCOMPARE(dlg.m_dRxFrequency, 1234.9);
    QCOMPARE(dlg.m_dTxFrequency, 1500.5);
    QCOMPARE(dlg.m_iSqThresh, 3);
}

void TstMfskMode::exports()
{
    QLibrary lib(testdirs::binDir("/plugins") + "/MFSK.so");
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    using InitFn = CKovMode *(*)(int, QObject *, const char *);
    using DeleteFn = void (*)(CKovMode *);
    // resolve() returns an untyped address, so the two types above must match the exported
    // functions exactly; the compiler cannot check them.
    auto init = reinterpret_cast<InitFn>(lib.resolve("Init"));
    auto del = reinterpret_cast<DeleteFn>(lib.resolve("Delete"));
    QVERIFY(init && del);
    // Without a parent object Init makes no mode and returns null.
    QCOMPARE(init(0, nullptr, nullptr), nullptr);
    QMainWindow host;
    CKovMode *m = init(0, &host, nullptr);
    QVERIFY(m);
    QCOMPARE(m->objectName(), QString("MFSK"));
    // The module's own sine table: at 4000 Hz the idle start sends tone 0
    // (117.1875 Hz below the centre) at 1000 Hz, a phase step of exactly a
    // quarter turn, so the samples are entries 16384, 32768, 49152 and 0.
    m->setTxSampleRate(4000.0);
    // 1117.1875 - 117.1875 = 1000 Hz, and 1000 / 4000 is a quarter turn for each sample, or 16384
    // of 65536 table entries.
    m->setTxFrequency(1117.1875, true);
    m->setTxOn(true, false);
    std::vector<short> buf(400);
    QCOMPARE(m->getTxSamples(buf.data(), int(buf.size())), int(buf.size()));
    // The cycle starts with the peak and not with 0, so the phase moves on before the table is
    // read.
    const short cycle[4] = {32767, 0, -32766, 0};
    // One symbol at 4000 Hz is 4000 / 15.625 = 256 samples. The 400 samples reach into a second
    // one, which has to be tone 0 again.
    for (size_t i = 0; i < buf.size(); ++i)
        QCOMPARE(buf[i], cycle[i % 4]);
    m->setTxOn(false, false);
    // The module created the object, so the module frees it, and does so while its parent window
    // still exists.
    del(m);
}

// The setting and the flag of command 108 combine as an exclusive or: one of them inverts, both
// together cancel out. The receiver of each row is set to the sense that results, so the last row
// needs an upright one.
void TstMfskMode::textThroughTwoModes_data()
{
    QTest::addColumn<bool>("txInv");
    QTest::addColumn<bool>("txFlag");
    QTest::addColumn<bool>("rxInv");
    QTest::addColumn<bool>("rxFlag");
    QTest::newRow("upright") << false << false << false << false;
    QTest::newRow("inverted by the setting") << true << false << true << false;
    QTest::newRow("inverted by command 108 and by the setting") << false << true << true << false;
    QTest::newRow("both: upright") << true << true << false << false;
}

void TstMfskMode::textThroughTwoModes()
{
    QFETCH(bool, txInv);
    QFETCH(bool, txFlag);
    QFETCH(bool, rxInv);
    QFETCH(bool, rxFlag);
    QMainWindow host;
    CMfskTxRx tx(&host);
    CMfskTxRx rx(&host);
    tx.m_bUseInv = txInv;
    rx.m_bUseInv = rxInv;
    QCOMPARE(tx.onCommand(108, txFlag, 0, 0), 1);
    QCOMPARE(rx.onCommand(108, rxFlag, 0, 0), 1);
    const QByteArray text = "CQ CQ DE K1ABC K1ABC PSE K";
    QSignalSpy txChanged(&tx, &CKovMode::signalTxChanged);
    const QString got = sendThrough(tx, rx, text);
    // The text only has to be contained in what was received, because stray characters may be
    // decoded before and after it.
    QVERIFY2(got.contains(QString::fromLatin1(text)), qPrintable(got));
    // The end of the text switched transmission off, with the signals.
    QVERIFY(!tx.m_bTxOn);
    // The single signal belongs to the switch-off; sendThrough switches transmission on without
    // announcing it.
    QCOMPARE(txChanged.count(), 1);
}

// Receive and transmit on their own threads while the GUI thread changes
// settings and sends commands, for MFSK_THREAD_SECONDS (1 unless given;
// scripts/sanitize-mfsk runs it longer under ThreadSanitizer).
void TstMfskMode::threeThreads()
{
    const int seconds =
        qEnvironmentVariableIsSet("MFSK_THREAD_SECONDS") ? qEnvironmentVariableIntValue("MFSK_THREAD_SECONDS") : 1;
    QMainWindow host;
    CMfskTxRx m(&host);
    m.installControls(&host, false);
    m.installControls(&host, true);
    std::atomic<bool> stop {false};
    // Atomic because the slot below counts on the transmit thread while the GUI thread reads the
    // total.
    std::atomic<int> pulled {0};
    // Left to choose for itself, Qt would queue a call coming from the transmit thread to the GUI
    // thread, and the pointers would be written too late. The direct connection runs the slot on
    // the thread that asks for the character.
    QObject::connect(
        &m, &CKovMode::signalGetData, &m, [&pulled](uint32_t *d, uint32_t *) { *d = uint32_t('a' + (pulled++ % 26)); },
        Qt::DirectConnection);
    CMfskModem source;
    source.setParams(mfskharness::params(11025.0, 1000.0, true));
    std::vector<short> audio(11025 * 4);
    source.getTxSamples(audio.data(), int(audio.size()));
    std::thread rx([&]() {
        size_t at = 0;
        while (!stop) {
            // Each pass hands over a fresh copy, since processRxSamples takes a pointer it may
            // write through and the audio is played again and again.
            std::vector<short> block(audio.begin() + long(at), audio.begin() + long(at) + 1024);
            m.processRxSamples(block.data(), 1024);
            // The modulus keeps a full block after every start. With 44100 samples it is 43076: a
            // block from 43008 ends at 44032, and the next start is 44032 - 43076 = 956.
            at = (at + 1024) % (audio.size() - 1024);
        }
    });
    m.setTxOn(true, false);
    std::thread tx([&]() {
        std::vector<short> buf(1024);
        while (!stop)
            m.getTxSamples(buf.data(), 1024);
    });
    QElapsedTimer timer;
    timer.start();
    int k = 0;
    while (timer.elapsed() < seconds * 1000) {
        // The lowest bit of k drives command 60 and the next bit command 108, so four passes go
        // through all four combinations. The frequency runs from 900 to 1099 Hz and the threshold
        // over its full range of 0 to 31.
        m.onCommand(60, k & 1, 0, 0);
        m.onCommand(108, (k >> 1) & 1, 0, 0);
        m.onCommand(51, 1, 0, 0);
        m.onCommand(67, quint64(900 + k % 200), 0, 0);
        m.onCommand(80, quint64(k % 32), 0, 0);
        m.onCommand(82, 0, 0, 0);
        if (k % 50 == 0)
            m.onCommand(27, 0, 0, 0);
        // Calls that the two threads queue for the GUI thread are delivered here, while those
        // threads are still working.
        QCoreApplication::processEvents();
        ++k;
    }
    // Both threads use locals of this function by reference, so they must be joined before it
    // returns. No check stands between their start and the joins: a failing one would return
    // early, and destroying a running std::thread ends the program.
    stop = true;
    rx.join();
    tx.join();
    QVERIFY(pulled > 0);
    m.setTxOn(false, false);
}

// The next command target as the host's: records the reports.
class CReportTarget : public CKovCmdTarget
{
public:
    struct SReport
    {
        quint64 code, a, b;
    };
    QList<SReport> reports;
    qint64 onCommand(quint64 code, quint64 a, quint64 b, quint64) override
    {
        reports.append({code, a, b});
        return 0;
    }
    // Keeps the order of arrival, so first() is the earliest report and last() the latest. The
    // list is a copy, empty when the code never came.
    QList<SReport> of(quint64 code) const
    {
        QList<SReport> l;
        for (const SReport &r : reports)
            if (r.code == code)
                l.append(r);
        return l;
    }
};

// Reports 74 (every fourth symbol) and 75 (every 100 frequency-control
// measurements of 20 samples) while receiving; 32 for each character
// sent; 45 once when a kind-4 unit ended the transmission and it is
// switched off.
void TstMfskMode::reportsToTheTarget()
{
    QMainWindow host;
    CMfskTxRx m(&host);
    CReportTarget target;
    // The target's address travels as an integer, and the reports of m arrive there from now on.
    QCOMPARE(m.onCommand(0, quint64(reinterpret_cast<quintptr>(&target)), 0, 0), 1);
    std::vector<short> quiet(11025 * 4, 0);
    m.processRxSamples(quiet.data(), int(quiet.size()));
    // Four seconds: 62 symbols, 2205 measurements. Once the deinterleaver's
    // zeros are through, silence holds the level at 16 x 65535.
    const auto level = target.of(74);
    // 4 s x 15.625 symbols are 62.5, and 62 / 4 gives 15 reports; one more or less is accepted.
    QVERIFY2(std::abs(level.size() - 62 / 4) <= 1, qPrintable(QString::number(level.size())));
    QCOMPARE(m.modem().level(), 16 * 65535);
    // 16 x 65535 = 1048560, divided by 10496 gives 99 in whole numbers, so the last value is 1. It
    // falls as the level rises, hence the comparison with the first report.
    QCOMPARE(level.last().a, quint64(100 - 16 * 65535 / 10496));
    QVERIFY(level.first().a > level.last().a);
    const auto afc = target.of(75);
    // 44100 samples / 20 are 2205 measurements, which make 22 full hundreds.
    QCOMPARE(afc.size(), 22);
    // 1048560 / 1312 is 799 in whole numbers, so the expected value is 2 x (800 - 799) = 2, well
    // under the limit of 800.
    QCOMPARE(qint64(afc.last().b), qint64(std::min(2 * (800 - m.modem().level() / 1312), 800)));

    // Drops the reports of the receiving part, so the counts below belong to the transmission
    // alone.
    target.reports.clear();
    int step = 0;
    QObject::connect(
        &m, &CKovMode::signalGetData, &m,
        [&step](uint32_t *d, uint32_t *) {
            *d = step == 0 ? uint32_t('K') : step == 1 ? 4u << 16 : 0u;
            ++step;
        },
        Qt::DirectConnection);
    m.setTxOn(true, false);
    std::vector<short> buf(1024);
    int n = 1024;
    // Leaves at the first block that is not full; that one must report 0 samples, not a partial
    // count. The limit of 200 blocks ends a transmission that would otherwise go on.
    for (int k = 0; k < 200 && n == 1024; ++k)
        n = m.getTxSamples(buf.data(), 1024);
    QCOMPARE(n, 0);
    QCOMPARE(target.of(32).size(), 1);
    QCOMPARE(target.of(32).first().a, quint64('K'));
    // Running out of samples is not enough for report 45; it waits for the switch-off that
    // follows.
    QVERIFY(target.of(45).isEmpty());
    m.setTxOn(false, true);
    QCOMPARE(target.of(45).size(), 1);
    // Switched on and off again without another kind-4 unit: the earlier one was used up by the
    // first switch-off, so no second report comes.
    m.setTxOn(true, false);
    m.setTxOn(false, true);
    QCOMPARE(target.of(45).size(), 1);
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TstMfskMode)
#include "tst_mfskmode.moc"

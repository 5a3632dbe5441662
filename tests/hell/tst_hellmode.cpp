// The Hellschreiber mode object and its dialog: commands and text commands
// as tables, settings keys and their edge values, tool bars, the dialog's
// form and exchange, the plug-in's exports, and text through two mode
// objects into the receive levels.

#include "plugins/hell/dlghellsettings.h"
#include "plugins/hell/helltxrx.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QJsonObject>
#include <QLibrary>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Searches all descendants of the bar for an exact tooltip match, so rewording a tooltip shows up
// here as a null pointer. Callers have to check the result before they click on it.
QToolButton *buttonWithTip(QToolBar *pBar, const QString &stTip)
{
    for (QToolButton *b : pBar->findChildren<QToolButton *>())
        if (b->toolTip() == stTip)
            return b;
    return nullptr;
}

// Commands 132 and 133 answer with the address of a C string packed into the integer result. The
// characters are copied at once, and a result of 0 becomes a null QString instead of being
// dereferenced.
QString text(qint64 address)
{
    return address ? QString::fromLatin1(reinterpret_cast<const char *>(address)) : QString();
}

} // namespace

// Each test builds its own window, mode object or dialog and reads the mode's members directly, so
// the tests share no mode state and can run singly. What they do share is the message recorder,
// which is checked after each test. The functions ending in _data fill the rows that Qt Test then
// feeds one at a time to the function of the same name.
class TstHellMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void freshValuesAndKeys();
    void commands_data();
    void commands();
    void textCommands_data();
    void textCommands();
    void loadEdgeValues();
    void badFontKeepsSlot();
    void toolBars();
    void installAfterRemoval();
    void dialogForm();
    void dialogExchange();
    void dialogFontSlot();
    void dialogPskModeIndex();
    void dialogCancelKeepsAll();
    void exports();
    void levelsThroughTwoModes();
    void twoWindowsOnTheirThreads();

private:
    // Held by pointer so that it lives from initTestCase to cleanupTestCase. A test that provokes
    // a warning on purpose has to announce it with allow() before the warning is raised.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TstHellMode::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    // addApplicationFont returns -1 when the file cannot be loaded. Failing here stops the run
    // before the tests that draw text in DejaVu Sans Mono, which would otherwise get a substitute
    // font with other pixels.
    QVERIFY(QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf") >= 0);
}

void TstHellMode::cleanup()
{
    // Qt Test calls this after every test function and after every data row, so an unexpected
    // message is charged to the row that caused it.
    m_pRecorder->check();
}

void TstHellMode::cleanupTestCase()
{
    m_pRecorder.reset();
}

void TstHellMode::freshValuesAndKeys()
{
    QMainWindow host;
    CHellTxRx m(&host);
    QCOMPARE(m.objectName(), QString("HELL"));
    QCOMPARE(m.modeName(), QString("HELL"));
    QCOMPARE(m.subModeName(), QString("HELL"));
    QCOMPARE(m.description(), QString());
    QCOMPARE(m.bandwidth(), 0.0);
    QCOMPARE(m.m_dTxFrequency, 1000.0);
    QCOMPARE(m.m_dRxFrequency, 1000.0);
    QCOMPARE(m.m_iRxWinScale, 2);
    QCOMPARE(m.m_iRxFilterWidth, 200);
    QJsonObject jo;
    m.saveSettings(jo);
    const QStringList keys {"Name",
                            "HellMode",
                            "TxCarrierFrequency",
                            "TxCarrierFrequencyLocked",
                            "FontNumber",
                            "HELL Setup-Font0",
                            "HELL Setup-Font1",
                            "HELL Setup-Font2",
                            "HELL Setup-Font3",
                            "RxCarrierFrequency",
                            "RxCarrierFrequencyLocked",
                            "RxWinScale",
                            "RxInverted",
                            "RxFilterWidthHz"};
    // QJsonObject::keys() returns its keys sorted, so the expected list has to be sorted as well.
    // The whole lists are compared: a key that is added, lost or renamed fails here.
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    QCOMPARE(jo.keys(), sortedKeys);
    QCOMPARE(jo.value("Name").toString(), QString("HELL"));
    // The font slots start out as the application font and are stored in the text form of
    // QFont::toString.
    QCOMPARE(jo.value("HELL Setup-Font2").toString(), QApplication::font().toString());
    QCOMPARE(text(m.onCommand(132, 0, 0, 0)), QString("Feld HELL"));
}

// Each row gives a command with its argument, the expected result, and both frequencies
// afterwards. Commands that merely read, such as 66 or 68, therefore also prove that they do not
// retune.
void TstHellMode::commands_data()
{
    QTest::addColumn<quint64>("code");
    QTest::addColumn<quint64>("a");
    QTest::addColumn<bool>("txLocked");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("rx");
    // rx 1234.7, tx 1000, offset 10 before each row.
    QTest::newRow("4 accepted") << quint64(4) << quint64(0) << false << qint64(1) << 1000.0 << 1234.7;
    // The offset is added to the receive frequency: 10 + 1234.7 = 1244.7.
    QTest::newRow("54 off: tx = offset + rx") << quint64(54) << quint64(0) << false << qint64(1) << 1244.7 << 1234.7;
    QTest::newRow("54 on: lock only") << quint64(54) << quint64(1) << false << qint64(1) << 1000.0 << 1234.7;
    // With the transmit lock on, the command still answers 1 but leaves the frequency at 1000. Row
    // 65 sets the same 1500 past the lock and lands on 1500 + 10 = 1510.
    QTest::newRow("64 while locked") << quint64(64) << quint64(1500) << true << qint64(1) << 1000.0 << 1234.7;
    QTest::newRow("64 unlocked") << quint64(64) << quint64(1500) << false << qint64(1) << 1510.0 << 1234.7;
    QTest::newRow("65 whatever the lock") << quint64(65) << quint64(1500) << true << qint64(1) << 1510.0 << 1234.7;
    QTest::newRow("66 tx - offset") << quint64(66) << quint64(0) << false << qint64(990) << 1000.0 << 1234.7;
    QTest::newRow("67 rx") << quint64(67) << quint64(1600) << false << qint64(1) << 1000.0 << 1600.0;
    // The integer result drops the fraction, giving 1234 and not 1235. Command 69 keeps one
    // decimal by answering in tenths: 12347.
    QTest::newRow("68 rx") << quint64(68) << quint64(0) << false << qint64(1234) << 1000.0 << 1234.7;
    QTest::newRow("69 rx tenths") << quint64(69) << quint64(0) << false << qint64(12347) << 1000.0 << 1234.7;
    // One command tunes both sides: receive goes to 800 and transmit to 800 + 10 = 810. When
    // transmit is locked, as in the next row, only receive moves.
    QTest::newRow("70 unlocked") << quint64(70) << quint64(800) << false << qint64(1) << 810.0 << 800.0;
    QTest::newRow("70 locked") << quint64(70) << quint64(800) << true << qint64(1) << 1000.0 << 800.0;
    QTest::newRow("112 scale") << quint64(112) << quint64(0) << false << qint64(2) << 1000.0 << 1234.7;
    QTest::newRow("134 beyond") << quint64(134) << quint64(0) << false << qint64(0) << 1000.0 << 1234.7;
    // The low 32 bits are 4, a command that the first row shows as accepted. The expected 0 proves
    // that the code is compared at its full 64 bits and not cut down to 32.
    QTest::newRow("upper half set") << (quint64(1) << 32 | 4) << quint64(0) << false << qint64(0) << 1000.0 << 1234.7;
    QTest::newRow("55 tx lock") << quint64(55) << quint64(0) << true << qint64(1) << 1000.0 << 1234.7;
}

void TstHellMode::commands()
{
    QFETCH(quint64, code);
    QFETCH(quint64, a);
    QFETCH(bool, txLocked);
    QFETCH(qint64, result);
    QFETCH(double, tx);
    QFETCH(double, rx);
    QMainWindow host;
    CHellTxRx m(&host);
    m.m_dRxFrequency = 1234.7;
    m.m_dTxFrequency = 1000.0;
    m.m_bTxLocked = txLocked;
    // Sets the offset of 10 that the rows count on. It leaves the transmit frequency alone, which
    // is why the first row still expects 1000.
    QCOMPARE(m.onCommand(63, 10, 0, 0), 1);
    // Cleared after the setup, so that the check at the end speaks only for the command of this
    // row.
    m.m_bChanged = false;
    QCOMPARE(m.onCommand(code, a, 0, 0), result);
    QCOMPARE(m.m_dTxFrequency, tx);
    QCOMPARE(m.m_dRxFrequency, rx);
    QVERIFY(!m.m_bChanged); // no command sets the changed flag
}

// The last four columns are the complete state after the command. A refused command must therefore
// leave all of them at their starting values.
void TstHellMode::textCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("submode");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("font");
    QTest::addColumn<int>("scale");
    // Before each row: submode 0, filter 200, font 2, scale 2.
    QTest::newRow("submode:fm105") << QByteArray("submode:fm105") << true << 1 << 200 << 2 << 2;
    QTest::newRow("SUBMODE:FM245") << QByteArray("SUBMODE:FM245") << true << 2 << 200 << 2 << 2;
    // The PSK submode cannot be chosen by text command, although loadEdgeValues reaches it as
    // number 3 through the settings.
    QTest::newRow("SUBMODE:PSK105") << QByteArray("SUBMODE:PSK105") << false << 0 << 200 << 2 << 2;
    // Text that is not a number counts as 0 and is accepted, so slot 0 gets selected. FONT:4 is a
    // number beyond the slots 0 to 3 and is refused.
    QTest::newRow("FONT:x") << QByteArray("FONT:x") << true << 0 << 200 << 0 << 2;
    QTest::newRow("FONT:4") << QByteArray("FONT:4") << false << 0 << 200 << 2 << 2;
    QTest::newRow("FONT:3") << QByteArray("FONT:3") << true << 0 << 200 << 3 << 2;
    // This row and the next two probe the limits of the filter width: 99 and 251 are refused and
    // 100 is accepted.
    QTest::newRow("FILTER:99") << QByteArray("FILTER:99") << false << 0 << 200 << 2 << 2;
    QTest::newRow("FILTER:100") << QByteArray("FILTER:100") << true << 0 << 100 << 2 << 2;
    QTest::newRow("FILTER:251") << QByteArray("FILTER:251") << false << 0 << 200 << 2 << 2;
    QTest::newRow("SCALE:3") << QByteArray("SCALE:3") << false << 0 << 200 << 2 << 2;
    QTest::newRow("SCALE:1") << QByteArray("SCALE:1") << true << 0 << 200 << 2 << 1;
    // The keyword has to begin at the first character; a leading space is not skipped.
    QTest::newRow("not at the start") << QByteArray(" SCALE:1") << false << 0 << 200 << 2 << 2;
    QTest::newRow("RXFQ: to the base") << QByteArray("RXFQ:1500") << true << 0 << 200 << 2 << 2;
}

void TstHellMode::textCommands()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, handled);
    QFETCH(int, submode);
    QFETCH(int, filter);
    QFETCH(int, font);
    QFETCH(int, scale);
    QMainWindow host;
    CHellTxRx m(&host);
    // Starting from slot 2 makes the 0 selected by FONT:x visible as a change, and shows that the
    // refused FONT:4 keeps the slot.
    m.m_iFontNumber = 2;
    const char *result = m.handleTextCommand(command.constData());
    // A null result means the command was consumed. Otherwise the text comes back for someone else
    // to handle, and QCOMPARE compares the two C strings by content.
    QCOMPARE(result == nullptr, handled);
    if (!handled)
        QCOMPARE(result, command.constData());
    QCOMPARE(m.m_iSubmode, submode);
    QCOMPARE(m.m_iRxFilterWidth, filter);
    QCOMPARE(m.m_iFontNumber, font);
    QCOMPARE(m.m_iRxWinScale, scale);
}

void TstHellMode::loadEdgeValues()
{
    QMainWindow host;
    CHellTxRx m(&host);
    // The two numbers are treated differently. The font slot is limited to 0 to 3, so 7 becomes 3,
    // and -1 becomes 0 further down. The submode is kept as read, and 9 survives even the next
    // save.
    m.loadSettings(QJsonObject {{"FontNumber", 7}, {"HellMode", 9}, {"RxCarrierFrequency", 1500.0}});
    QCOMPARE(m.m_iFontNumber, 3);
    QCOMPARE(m.m_iSubmode, 9);
    // An unknown submode falls back to the Feld HELL name and a bandwidth of 0, so callers get a
    // usable string for any stored number.
    QCOMPARE(text(m.onCommand(133, 0, 0, 0)), QString("Feld HELL"));
    QCOMPARE(m.bandwidth(), 0.0);
    QCOMPARE(m.m_dRxFrequency, 1500.0);
    QJsonObject jo;
    m.saveSettings(jo);
    QCOMPARE(jo.value("HellMode").toInt(), 9);
    m.loadSettings(QJsonObject {{"FontNumber", -1}, {"HellMode", 3}});
    QCOMPARE(m.m_iFontNumber, 0);
    QCOMPARE(text(m.onCommand(132, 0, 0, 0)), QString("PSK 105 bd"));
    QCOMPARE(m.bandwidth(), 105.0);
    // A value of the wrong type keeps the member.
    m.loadSettings(QJsonObject {{"RxWinScale", "big"}});
    QCOMPARE(m.m_iRxWinScale, 2);
}

void TstHellMode::badFontKeepsSlot()
{
    QMainWindow host;
    CHellTxRx m(&host);
    QFont mono("DejaVu Sans Mono", 11);
    m.loadSettings(QJsonObject {{"HELL Setup-Font1", mono.toString()}});
    QCOMPARE(m.m_fonts[1].family(), QString("DejaVu Sans Mono"));
    // Two messages are expected for one bad string, one from Qt and one from the mode itself. Both
    // must be allowed before the load, or the check in cleanup would see them as unexpected.
    m_pRecorder->allow("QFont::fromString: Invalid description");
    m_pRecorder->allow("HELL: the font of HELL Setup-Font1 does not parse");
    // Slot 1 already holds a font different from the application font, so keeping the old value
    // can be told apart from resetting it to the default.
    m.loadSettings(QJsonObject {{"HELL Setup-Font1", "no,font,here,at,all,,,,,,,,,,,,,,,,"}});
    QCOMPARE(m.m_fonts[1].family(), QString("DejaVu Sans Mono"));
    QCOMPARE(m_pRecorder->texts().filter("HELL: the font of HELL Setup-Font1 does not parse").size(), 1);
    // Neither settings object had a key for slot 0, so that slot must still hold its initial font.
    QCOMPARE(m.m_fonts[0], QApplication::font());
}

void TstHellMode::toolBars()
{
    QMainWindow host;
    CHellTxRx m(&host);
    // The second argument picks the side: false installs the receive bar and true the transmit
    // bar.
    m.installControls(&host, false);
    m.installControls(&host, true);
    QToolBar *rx = m.rxBar();
    QToolBar *tx = m.txBar();
    QVERIFY(rx && tx);
    QCOMPARE(m.rxControlWidget(), rx);
    QCOMPARE(m.txControlWidget(), tx);
    auto *rxSpin = rx->findChild<QDoubleSpinBox *>();
    QCOMPARE(rxSpin->toolTip(), QString("RX frequency"));
    QCOMPARE(rxSpin->maximumWidth(), 80);
    QCOMPARE(rxSpin->decimals(), 0);
    QToolButton *rxLock = buttonWithTip(rx, "Fixed RX frequency");
    QToolButton *txLock = buttonWithTip(tx, "Fixed TX frequency");
    // The Send button is found by its caption, not its tooltip. The caption changes to Stop during
    // transmission, so the pointer has to be fetched while the mode is idle.
    QToolButton *send = nullptr;
    for (QToolButton *b : tx->findChildren<QToolButton *>())
        if (b->text() == "Send")
            send = b;
    // QVERIFY leaves the function on failure, which keeps the clicks below from using a null
    // button.
    QVERIFY(rxLock && txLock && send);
    QCOMPARE(send->text(), QString("Send"));
    QTest::mouseClick(rxLock, Qt::LeftButton);
    QVERIFY(m.m_bRxLocked);
    // The member changes within the click, but the spin box may follow only once events are
    // processed. QTRY_VERIFY runs the event loop until the condition holds or its time runs out.
    QTRY_VERIFY(!rxSpin->isEnabled());
    QSignalSpy tx_(&m, &CKovMode::signalTxChanged);
    QSignalSpy ptt(&m, &CKovMode::signalPTTChanged);
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(m.m_bTxOn);
    QCOMPARE(tx_.count(), 1);
    QCOMPARE(ptt.count(), 1);
    QTRY_COMPARE(send->text(), QString("Stop"));
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!m.m_bTxOn);
    QTRY_COMPARE(send->text(), QString("Send"));
    // Typing a frequency into the unlocked TX box retunes.
    auto *txSpin = tx->findChild<QDoubleSpinBox *>();
    txSpin->setValue(1500.0);
    QCOMPARE(m.m_dTxFrequency, 1500.0);
    // The spy exists before the unlocking click, so the count of 1 covers both steps: the click
    // itself reports nothing and the new frequency reports once.
    QSignalSpy changed(&m, &CKovMode::signalModeChanged);
    // Releases the lock set earlier in this test, which enables the spin box again.
    QTest::mouseClick(rxLock, Qt::LeftButton);
    rxSpin->setValue(900.0);
    QCOMPARE(m.m_dRxFrequency, 900.0);
    QCOMPARE(changed.count(), 1);
    m.removeControls(&host, true);
    m.removeControls(&host, false);
    QVERIFY(!m.rxBar() && !m.txBar());
}

void TstHellMode::installAfterRemoval()
{
    QMainWindow host;
    CHellTxRx m(&host);
    // Removing a bar that was never installed has to be harmless.
    m.removeControls(&host, true);
    QVERIFY(!m.txBar());
    m.installControls(&host, true); // no TX bar: the RX bar goes in
    QCOMPARE(m.rxBar()->parentWidget(), host.statusBar());
}

void TstHellMode::dialogForm()
{
    CDlgHellSettings dlg(nullptr, 0);
    QCOMPARE(dlg.objectName(), QString("CDlgHellSettings"));
    QCOMPARE(dlg.windowTitle(), QString("Hellschreiber mode settings"));
    // The controls are looked up by object name here and in the tests below, so renaming one in
    // the form breaks these lookups.
    auto *slider = dlg.findChild<QSlider *>("sliderFilter");
    QVERIFY(slider);
    QCOMPARE(slider->minimum(), 100);
    QCOMPARE(slider->maximum(), 250);
    QCOMPARE(slider->singleStep(), 50);
    QCOMPARE(slider->pageStep(), 50);
    QCOMPARE(slider->tickInterval(), 25);
    auto *combo = dlg.findChild<QComboBox *>("comboboxMode");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), QString("FM 105 bd"));
    // The item data carries the rate, 245, while the position in the list, 2, is what the dialog
    // exchanges as the submode.
    QCOMPARE(combo->itemData(2).toInt(), 245);
    for (const char *name :
         {"radioButton", "radioButton_2", "radioButton_3", "radioButton_4", "radioButton_x1", "radioButton_x2"})
        QVERIFY2(dlg.findChild<QRadioButton *>(name), name);
    auto *box = dlg.findChild<QDialogButtonBox *>("buttonBox");
    QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QString("  Ok"));
    QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QString("  Cancel"));
    QVERIFY(!box->button(QDialogButtonBox::Ok)->icon().isNull());
    QCOMPARE(dlg.findChild<QPushButton *>("pushButtonFont")->size(), QSize(240, 100));
    // Dragged to any value, not only the marks.
    dlg.show();
    // The form takes over the dialog's members when it is shown. Moving the slider only after that
    // keeps the new value from being overwritten; accept() then copies it back into
    // m_iFilterWidth.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    slider->setValue(137);
    dlg.accept();
    QCOMPARE(dlg.m_iFilterWidth, 137);
}

void TstHellMode::dialogExchange()
{
    QMainWindow host;
    CHellTxRx m(&host);
    m.m_dRxFrequency = 1000.0;
    QSignalSpy changed(&m, &CKovMode::signalModeChanged);
    // Command 7 does not return until the dialog closes, so the clicks have to be queued
    // beforehand. The timer fires inside the dialog's own event loop, and the lambda must end by
    // closing the dialog.
    QTimer::singleShot(0, []() {
        auto *dlg = qobject_cast<CDlgHellSettings *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->findChild<QComboBox *>("comboboxMode")->currentIndex(), 0);
        QVERIFY(dlg->findChild<QRadioButton *>("radioButton_x2")->isChecked());
        // The fraction is cut off on the way back and not rounded: 1234.9 arrives as 1234.
        dlg->findChild<QDoubleSpinBox *>("doubleSpinBoxRx")->setValue(1234.9);
        dlg->findChild<QComboBox *>("comboboxMode")->setCurrentIndex(2);
        dlg->findChild<QRadioButton *>("radioButton_x1")->setChecked(true);
        QTest::mouseClick(dlg->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QCOMPARE(m.onCommand(7, 0, 0, 0), 1);
    QCOMPARE(m.m_dRxFrequency, 1234.0);
    QCOMPARE(m.m_iSubmode, 2);
    QCOMPARE(m.m_iRxWinScale, 1);
    // Frequency, submode and scale all changed, yet listeners are told once for the whole dialog.
    QCOMPARE(changed.count(), 1);
}

// A font chosen on the font dialog while slot 2 is selected changes only
// slot 2 and the sample; a rejected font dialog changes nothing.
void TstHellMode::dialogFontSlot()
{
    CDlgHellSettings dlg(nullptr, 0);
    // Set before show(), since the form picks its radio button from this member as it is shown;
    // slot 2 is radioButton_3.
    dlg.m_iFontNumber = 2;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.findChild<QRadioButton *>("radioButton_3")->isChecked());
    auto *sample = dlg.findChild<QPushButton *>("pushButtonFont");
    const QImage before = sample->icon().pixmap(240, 100).toImage();
    const QFont original[4] = {dlg.m_fonts[0], dlg.m_fonts[1], dlg.m_fonts[2], dlg.m_fonts[3]};
    // The rejected pass comes first, while the slot and the sample can still be compared with
    // their original state. The accepted pass then makes the change that is checked after the
    // loop.
    for (const bool confirm : {false, true}) {
        // Queued before the click, because the click blocks in the font dialog until this lambda
        // closes it.
        QTimer::singleShot(0, [confirm]() {
            auto *fd = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            QVERIFY(fd);
            // A new font is chosen in both passes, so that rejecting really has something to
            // discard.
            fd->setCurrentFont(QFont("DejaVu Sans Mono", 20));
            if (confirm)
                fd->accept();
            else
                fd->reject();
        });
        QTest::mouseClick(sample, Qt::LeftButton);
        if (!confirm) {
            QCOMPARE(dlg.m_fonts[2], original[2]);
            QCOMPARE(sample->icon().pixmap(240, 100).toImage(), before);
        }
    }
    QCOMPARE(dlg.m_fonts[2].family(), QString("DejaVu Sans Mono"));
    // The font from the dialog is stored with antialiasing turned off, in addition to the chosen
    // family and size.
    QCOMPARE(dlg.m_fonts[2].styleStrategy(), QFont::NoAntialias);
    for (const int other : {0, 1, 3})
        QCOMPARE(dlg.m_fonts[other], original[other]);
    QVERIFY(sample->icon().pixmap(240, 100).toImage() != before);
}

void TstHellMode::dialogPskModeIndex()
{
    CDlgHellSettings dlg(nullptr, 0);
    // The combo box has entries 0 to 2. Index 3 therefore selects nothing and reads back as -1,
    // accept() stores that -1, and submodeName turns it into Feld HELL.
    dlg.m_iModeIndex = 3;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.findChild<QComboBox *>("comboboxMode")->currentIndex(), -1);
    dlg.accept();
    QCOMPARE(dlg.m_iModeIndex, -1);
    QCOMPARE(QString(CHellTxRx::submodeName(dlg.m_iModeIndex)), QString("Feld HELL"));
}

void TstHellMode::dialogCancelKeepsAll()
{
    QMainWindow host;
    CHellTxRx m(&host);
    QJsonObject before;
    // The complete saved settings serve as the snapshot, so a change that slips through Cancel is
    // caught in any stored key and not only in the three touched here.
    m.saveSettings(before);
    QTimer::singleShot(0, []() {
        auto *dlg = qobject_cast<CDlgHellSettings *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->findChild<QDoubleSpinBox *>("doubleSpinBoxTx")->setValue(2222.0);
        dlg->findChild<QSlider *>("sliderFilter")->setValue(100);
        // A real click, unlike setValue or setChecked, also emits clicked(), so code that reacts
        // to the user choosing a slot runs before the Cancel.
        QTest::mouseClick(dlg->findChild<QRadioButton *>("radioButton_4"), Qt::LeftButton);
        QTest::mouseClick(dlg->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    m.showSettingsDialog();
    QJsonObject after;
    m.saveSettings(after);
    QCOMPARE(after, before);
}

void TstHellMode::exports()
{
    // Loads the built plug-in as the host program would, so this test covers the module's own copy
    // of the code and not the one linked into the test.
    QLibrary lib(testdirs::binDir("/plugins") + "/HELL.so");
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    using InitFn = CKovMode *(*)(int, QObject *, const char *);
    using DeleteFn = void (*)(CKovMode *);
    // The entry points are resolved by their plain names, which requires C linkage in the plug-in.
    // The function types above must match its signatures by hand, since the casts hide any
    // difference from the compiler.
    auto init = reinterpret_cast<InitFn>(lib.resolve("Init"));
    auto del = reinterpret_cast<DeleteFn>(lib.resolve("Delete"));
    QVERIFY(init && del);
    // Without a parent object no mode is created, and the caller gets null.
    QCOMPARE(init(0, nullptr, nullptr), nullptr);
    QMainWindow host;
    CKovMode *m = init(0, &host, nullptr);
    QVERIFY(m);
    QCOMPARE(m->objectName(), QString("HELL"));
    // The module's own sine table: FM 105 at 4000 Hz keys paper (the first
    // pixels of the opening blank cell) 501 phase steps above the carrier,
    // which sits 501 below a quarter turn: the samples are entries 16384,
    // 32768, 49152 and 0.
    m->loadSettings(QJsonObject {{"HellMode", 1}});
    m->setTxSampleRate(4000.0);
    // A full turn is 65536 phase steps, so a carrier of about 969.42 Hz at 4000 samples a second
    // advances 15883 steps a sample. Adding the 501 steps for paper gives 16384, exactly a quarter
    // turn, and the samples repeat every four.
    m->setTxFrequency((16384 - 501) * 4000.0 / 65536.0, true);
    m->setTxOn(true, false);
    std::vector<short> buf(200); // 12 pixels of paper
    QCOMPARE(m->getTxSamples(buf.data(), int(buf.size())), int(buf.size()));
    // These are exact table entries, which is why the trough is -32766 and not the mirror image of
    // the crest.
    const short cycle[4] = {32767, 0, -32766, 0};
    for (size_t i = 0; i < buf.size(); ++i)
        QCOMPARE(buf[i], cycle[i % 4]);
    m->setTxOn(false, false);
    // The plug-in deletes what it created, while the parent window still exists. Delete must also
    // accept null, as the next line checks.
    del(m);
    del(nullptr);
}

// Text from the transmit side of one mode object to the receive side of
// another: the levels arrive through signalDataReceived; command 1 ends
// the transmission with notification.
void TstHellMode::levelsThroughTwoModes()
{
    QMainWindow host;
    CHellTxRx tx(&host);
    CHellTxRx rx(&host);
    tx.m_fonts[0] = QFont("DejaVu Sans Mono");
    tx.m_fonts[0].setPixelSize(10);
    tx.updateRates();
    const QByteArray text = "CQ";
    int pos = 0;
    // The connection has to be direct: the lambda writes through pointers that the sender reads as
    // soon as the signal returns. The first two calls supply C and Q, the third sets the command
    // to 1, and later calls leave both values untouched.
    QObject::connect(
        &tx, &CKovMode::signalGetData, &tx,
        [&](uint32_t *d, uint32_t *c) {
            if (pos < text.size())
                *d = uchar(text[pos]);
            else if (pos == text.size())
                *c = 1;
            ++pos;
        },
        Qt::DirectConnection);
    std::vector<int> levels;
    QObject::connect(&rx, &CKovMode::signalDataReceived, &rx,
                     [&levels](uint32_t v, uint32_t status) { levels.push_back(status == 0 ? int(v) : -1); });
    // The spy is already listening when transmission starts, yet only one signal is expected in
    // total. Starting with false as the second argument is silent, and the one signal belongs to
    // the end.
    QSignalSpy txChanged(&tx, &CKovMode::signalTxChanged);
    tx.setTxOn(true, false);
    std::vector<short> buf(1024);
    // The limit of 200 blocks ends the loop if the transmission never finishes; the check after it
    // then reports that.
    for (int k = 0; k < 200 && tx.m_bTxOn; ++k) {
        const int n = tx.getTxSamples(buf.data(), 1024);
        // The last block may come back short. The rest is filled with silence, and a negative
        // count is taken as 0, so the receiver gets 1024 defined samples every time.
        std::fill(buf.begin() + std::max(0, n), buf.end(), short(0));
        rx.processRxSamples(buf.data(), 1024);
        QCoreApplication::processEvents();
    }
    QVERIFY(!tx.m_bTxOn);
    QCOMPARE(txChanged.count(), 1);
    // The amplitude detector reads its values 79 pixel samples late.
    std::fill(buf.begin(), buf.end(), short(0));
    // Eleven blocks, 11264 samples of silence, push the delayed values of the last character out
    // of the receiver.
    for (int k = 0; k < 11; ++k)
        rx.processRxSamples(buf.data(), 1024);
    QVERIFY2(levels.size() > 500, qPrintable(QString::number(levels.size())));
    QVERIFY(std::all_of(levels.begin(), levels.end(), [](int v) { return v >= 0 && v <= 255; }));
    // Ink is dark and paper light. Values from 40 to 215 are counted as neither, so blurred edges
    // do not decide the result.
    const auto ink = std::count_if(levels.begin(), levels.end(), [](int v) { return v < 40; });
    QVERIFY2(ink > 50, qPrintable(QString::number(ink)));
    QVERIFY(std::count_if(levels.begin(), levels.end(), [](int v) { return v > 215; }) > 200); // paper
}

// Two mode objects (two receive windows), each receiving and transmitting
// on threads of its own while the GUI thread changes their settings, for
// HELL_THREAD_SECONDS (1 unless given; scripts/sanitize-hell runs it longer
// under ThreadSanitizer). Both receivers share the contrast divisor.
void TstHellMode::twoWindowsOnTheirThreads()
{
    // The separate test for being set is needed because the integer lookup gives 0 for a missing
    // variable too.
    const int seconds =
        qEnvironmentVariableIsSet("HELL_THREAD_SECONDS") ? qEnvironmentVariableIntValue("HELL_THREAD_SECONDS") : 1;
    // Our Feld Hell, received by both.
    std::vector<short> audio(11025 * 4);
    {
        // Source and sender exist only in this block; the finished recording is all that the
        // threads use later. The text with its trailing space has 12 characters, hence the
        // modulus.
        struct SSource : CHellModemHost
        {
            int n = 0;
            void getTxData(uint32_t &d, uint32_t &) override { d = uint32_t("CQ DE K1ABC "[n++ % 12]); }
        } source;
        CHellModem sender(&source);
        HellModemParams p;
        p.bTransmitting = true;
        p.font = QFont("DejaVu Sans Mono");
        p.font.setPixelSize(11);
        sender.setParams(p);
        sender.getTxSamples(audio.data(), int(audio.size()));
    }
    // Declared before the modes, so the modes are destroyed first, each while its parent window
    // still exists.
    QMainWindow hosts[2];
    std::unique_ptr<CHellTxRx> modes[2];
    // These three are touched by several threads at once, so they have to be atomic.
    std::atomic<bool> stop {false};
    std::atomic<int> pulled {0};
    std::atomic<int> levels {0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        modes[w] = std::make_unique<CHellTxRx>(&hosts[w]);
        CHellTxRx *m = modes[w].get();
        m->installControls(&hosts[w], false);
        m->installControls(&hosts[w], true);
        // Direct connections make both lambdas run on the worker thread that emits. The first has
        // to fill in its character before the signal returns, so a queued call to the GUI thread
        // would be too late.
        QObject::connect(
            m, &CKovMode::signalGetData, m,
            [&pulled](uint32_t *d, uint32_t *) { *d = uint32_t('A' + (pulled++ % 26)); }, Qt::DirectConnection);
        QObject::connect(
            m, &CKovMode::signalDataReceived, m, [&levels](uint32_t, uint32_t) { ++levels; }, Qt::DirectConnection);
        // The mode pointer is captured by value because it is a local of this loop pass. The
        // recording is shared by reference, which is fine since both threads only read it.
        threads.emplace_back([&stop, &audio, m]() {
            size_t at = 0;
            std::vector<short> block(1024);
            while (!stop) {
                std::copy(audio.begin() + long(at), audio.begin() + long(at) + 1024, block.begin());
                m->processRxSamples(block.data(), 1024);
                // Wrapping at 44100 - 1024 = 43076 keeps a full block available behind every
                // position: after 43008 comes 44032, which wraps to 956.
                at = (at + 1024) % (audio.size() - 1024);
            }
        });
    }
    // The second window transmits while the first receives.
    modes[1]->setTxOn(true, false);
    threads.emplace_back([&stop, &modes]() {
        std::vector<short> buf(1024);
        while (!stop)
            modes[1]->getTxSamples(buf.data(), 1024);
    });
    const char *const texts[] = {"SUBMODE:FM105", "SUBMODE:FELD", "FILTER:150", "FONT:1", "SCALE:1", "SUBMODE:FM245"};
    QElapsedTimer timer;
    timer.start();
    int k = 0;
    while (timer.elapsed() < seconds * 1000) {
        // Both modes get the same changes from the GUI thread while their workers are busy, so
        // settings are written and used at the same time.
        for (auto &mode : modes) {
            CHellTxRx *m = mode.get();
            m->onCommand(60, quint64(k & 1), 0, 0);
            m->onCommand(67, quint64(900 + k % 200), 0, 0);
            m->onCommand(65, quint64(1000 + k % 100), 0, 0);
            m->handleTextCommand(texts[k % 6]);
            if (k % 40 == 0)
                m->onCommand(27, 0, 0, 0);
        }
        if (k % 25 == 0)
            modes[0]->loadSettings(QJsonObject {{"HellMode", k % 5}});
        QCoreApplication::processEvents();
        ++k;
    }
    stop = true;
    // The joins come before any check. A failing QVERIFY returns at once, and destroying a thread
    // that is still joinable would terminate the program.
    for (std::thread &t : threads)
        t.join();
    QVERIFY(pulled > 0);
    QVERIFY(levels > 0);
    const int divisor = CHellModem::contrastDivisor();
    // The divisor belongs to the class and not to one modem, so both receivers have been adjusting
    // it; whatever the interleaving, it has to end between 3 and 12.
    QVERIFY(divisor >= 3 && divisor <= 12);
    modes[1]->setTxOn(false, false);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstHellMode)
#include "tst_hellmode.moc"

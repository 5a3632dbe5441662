// The PSK mode's hand-over between its three threads: receive blocks on one
// thread, transmit pulls on another (the text source ending transmissions
// from there), while the GUI thread runs the timer, the setters, the
// commands, the tool-bar buttons and the settings dialog with the
// attenuation written while it is open. Meant for ThreadSanitizer
// (scripts/sanitize-psk runs it for 60 s); the suite runs it for
// PSK_THREAD_SECONDS (default 3).

#include "bench/psk_harness.h"
#include "plugins/psk/pskkovmode.h"
#include "plugins/psk/pskscopes.h"
#include "plugins/psk/psksettingsdialog.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/modetesthost.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Keeps the open dialog open for a while with the event loop (and so the
// mode's timer) running, moving the attenuation slider, then answers it.
struct DialogDriver
{
    int runs = 0;
    void drive(PSK_SettingsDialog *pDlg)
    {
        if (!pDlg)
            return;
        auto *pSlider = pDlg->findChild<QSlider *>(QStringLiteral("HorizontalSlider_TxAttenuation"));
        for (int i = 0; i < 10; ++i) {
            if (pSlider)
                pSlider->setValue(50 - i);
            QTest::qWait(30);
        }
        ++runs;
        const bool bAccept = runs % 2 == 0;
        bAccept ? pDlg->accept() : pDlg->reject();
    }
};

} // namespace

class TestPskThreads : public QObject
{
    Q_OBJECT

private slots:
    void threeThreads();
};

void TestPskThreads::threeThreads()
{
    kovatest::MessageRecorder recorder;
    const int seconds =
        qEnvironmentVariableIsSet("PSK_THREAD_SECONDS") ? qEnvironmentVariableIntValue("PSK_THREAD_SECONDS") : 3;
    modetest::Host host;
    QMainWindow txHost;
    host.window.statusBar();
    txHost.statusBar();
    host.window.show();
    PSK_KovMode mode(&host.window);
    mode.installControls(&host.window, false);
    mode.installControls(&txHost, true);
    DialogDriver dialogs;

    std::atomic<int> received {0};
    std::atomic<int> pttOff {0};
    std::atomic<int> pulled {0};
    std::mutex textLock;
    int textPos = 0;
    const QByteArray text("CQ CQ de DL9XYZ K\x01");
    connect(
        &mode, &CKovMode::signalDataReceived, &mode, [&](uint32_t, uint32_t) { ++received; }, Qt::DirectConnection);
    connect(
        &mode, &CKovMode::signalPTTChanged, &mode,
        [&](QObject *, bool on) {
            if (!on)
                ++pttOff;
        },
        Qt::DirectConnection);
    connect(
        &mode, &CKovMode::signalGetData, &mode,
        [&](uint32_t *pData, uint32_t *pCommand) {
            std::lock_guard<std::mutex> guard(textLock);
            ++pulled;
            const char c = text.at(textPos);
            textPos = (textPos + 1) % text.size();
            if (c == '\x01')
                *pCommand = 1;
            else
                *pData = uint32_t(uchar(c));
        },
        Qt::DirectConnection);

    std::vector<int16_t> audio = pskharness::transmit(QByteArray(100, 'e'), 12000.0, 31.25, 1000.0, 0.5f, 0.0);
    pskharness::addNoise(&audio, 12000.0, 10.0, 3);
    std::atomic<bool> stop {false};
    std::thread rx([&] {
        std::vector<int16_t> block(1200);
        size_t at = 0;
        int n = 0;
        while (!stop.load()) {
            for (size_t i = 0; i < block.size(); ++i, at = (at + 1) % audio.size())
                block[i] = audio[at];
            // Now and then a block of more than three seconds (the snap's).
            if (++n % 50 == 0) {
                std::vector<int16_t> longBlock(size_t(12000 * 3 + 10), 0);
                mode.processRxSamples(longBlock.data(), int(longBlock.size()));
            }
            mode.processRxSamples(block.data(), int(block.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread tx([&] {
        std::vector<short> block(1024);
        while (!stop.load()) {
            mode.getTxSamples(block.data(), int(block.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    QElapsedTimer clock;
    clock.start();
    int round = 0;
    int painted = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        ++round;
        if (!mode.isTxOn())
            mode.setTxOn(true, true);
        mode.setRxFrequency(1000.0 + (round % 3) * 5.0, false);
        mode.setTxFrequency(1500.0 + (round % 2) * 10.0, false);
        mode.onCommand(90, round % 2 ? 3125 : 6250, 0, 0);
        mode.onCommand(67, 1000 + round % 4, 0, 0);
        mode.onCommand(68, 0, 0, 0);
        mode.setParameter(round % 3 ? QStringLiteral("125") : QStringLiteral("31.25"), KovModeParam::BaudRate);
        if (round % 7 == 0)
            mode.m_pSnapButton->click();
        if (round % 5 == 0) {
            mode.m_pRxLockButton->click();
            mode.m_pTxLockButton->click();
        }
        if (round % 11 == 0)
            mode.m_pSendButton->click();
        if (round % 13 == 0) {
            mode.showSettingsDialog();
            dialogs.drive(mode.m_pDialog);
        }
        // Both scopes (shown from the timer's first tick on) paint their
        // copies while the receive thread feeds them.
        if (mode.m_pScatter && mode.m_pScatter->isVisible() && mode.m_pSpectrumScope
            && mode.m_pSpectrumScope->isVisible()) {
            QVERIFY(!mode.m_pScatter->grab().isNull());
            QVERIFY(!mode.m_pSpectrumScope->grab().isNull());
            ++painted;
        }
        QTest::qWait(50);
    }
    stop = true;
    rx.join();
    tx.join();
    mode.removeControls(&host.window, false);
    mode.removeControls(&txHost, true);
    QVERIFY(received.load() > 0);
    QVERIFY(pulled.load() > 0);
    QVERIFY(pttOff.load() > 0);
    QVERIFY(dialogs.runs > 0);
    QVERIFY(painted > 0);
}

QTEST_MAIN(TestPskThreads)
#include "tst_pskthreads.moc"

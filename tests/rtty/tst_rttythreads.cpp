// The mode's hand-over between its three threads: receive blocks on one
// thread, transmit pulls on another (the text source ending transmissions
// from there), while the GUI thread runs the timer, the setters, the tool
// bar buttons and the settings dialog with moving sliders. Meant for
// ThreadSanitizer (scripts/sanitize-rtty runs it for 60 s); the suite runs
// it for RTTY_THREAD_SECONDS (default 3).

#include "platform/userprompt.h"
#include "plugins/rtty/rttykovmode.h"
#include "plugins/rtty/rttysettingsdialog.h"

#include "tests/common/messagerecorder.h"
#include "tests/rtty/rttymodetest.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace rttymodetest;

namespace {

// Keeps the dialog open for a while, moving its sliders, with the event
// loop (and so the mode's timer) running.
class SliderPrompt final : public DialogPrompt
{
public:
    // Stands in for the user on the GUI thread. With both sliders found, it holds the dialog for
    // about 300 ms (10 steps of 30 ms); if either is absent it goes straight to the answer. An
    // object that is no QDialog is refused and not counted in runs.
    bool runDialog(QObject *pDialog) override
    {
        auto *pDlg = qobject_cast<QDialog *>(pDialog);
        if (!pDlg)
            return false;
        pDlg->show();
        auto *pAtt = pDlg->findChild<QSlider *>(QStringLiteral("HorizontalSlider_TxAttenuation"));
        auto *pThr = pDlg->findChild<QSlider *>(QStringLiteral("Slider_RxThreshold"));
        for (int i = 0; i < 10 && pAtt && pThr; ++i) {
            pAtt->setValue(40 + i);
            pThr->setValue(30 + i);
            QTest::qWait(30);
        }
        ++runs;
        // The count is raised first, so the first dialog is rejected, the second accepted and so
        // on: both ways of leaving get their turn.
        const bool bAccept = runs % 2 == 0;
        bAccept ? pDlg->accept() : pDlg->reject();
        return bAccept;
    }
    int runs = 0;
};

} // namespace

class TestRttyThreads : public QObject
{
    Q_OBJECT

private slots:
    void threeThreads();
};

void TestRttyThreads::threeThreads()
{
    kovatest::MessageRecorder recorder;
    const int seconds =
        qEnvironmentVariableIsSet("RTTY_THREAD_SECONDS") ? qEnvironmentVariableIntValue("RTTY_THREAD_SECONDS") : 3;
    Host host;
    QMainWindow txHost;
    host.window.show();
    RTTY_KovMode mode(&host.window);
    mode.installControls(&host.window, false);
    mode.installControls(&txHost, true);
    SliderPrompt prompt;

    // The callbacks below raise these counters on whichever thread emits the signal, hence the
    // atomics.
    std::atomic<int> received {0};
    std::atomic<int> pttOff {0};
    std::atomic<int> pulled {0};
    std::mutex textLock;
    int textPos = 0;
    const QByteArray text("CQ CQ DE DL9XYZ K\x01");
    // All three connections must stay direct. A queued one would run on the GUI thread later, when
    // signalGetData's caller has already gone on without its character and its pointers may be
    // gone.
    connect(
        &mode, &CKovMode::signalDataReceived, &mode, [&](uint32_t, uint32_t) { ++received; }, Qt::DirectConnection);
    connect(
        &mode, &CKovMode::signalPTTChanged, &mode,
        [&](QObject *, bool on) {
            if (!on)
                ++pttOff;
        },
        Qt::DirectConnection);
    // The text source, answered on the transmitting thread; \x01 ends the text.
    connect(
        &mode, &CKovMode::signalGetData, &mode,
        [&](uint32_t *pData, uint32_t *pCommand) {
            // Guards textPos. The text has 18 bytes, so the index wraps from 17 to 0 and the end
            // mark comes once per pass; the next transmission starts at the first letter again.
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

    const std::vector<int16_t> audio = rttytest::addNoise(signal(1000.0, QByteArray(200, 'R')), 12000.0, 15.0, 3);
    std::atomic<bool> stop {false};
    std::thread rx([&] {
        std::vector<int16_t> block(1200);
        size_t at = 0;
        while (!stop.load()) {
            // The read position lives outside the loop, so consecutive blocks join without a gap
            // and the recording repeats from its start.
            for (size_t i = 0; i < block.size(); ++i, at = (at + 1) % audio.size())
                block[i] = audio[at];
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
    while (clock.elapsed() < qint64(seconds) * 1000) {
        ++round;
        // The text source ends each transmission by itself, so the loop has to key again; that is
        // what keeps producing the PTT-off signals counted above.
        if (!mode.isTxOn())
            mode.setTxOn(true, true);
        mode.setRxFrequency(1000.0 + (round % 3) * 5.0, false);
        mode.setTxFrequency(1500.0 + (round % 2) * 10.0, false);
        mode.setParameter(round % 2 ? QStringLiteral("45") : QStringLiteral("33"), KovModeParam::BaudRate);
        // The periods 7, 5, 11 and 13 share no factor, so the actions meet in changing
        // combinations. The first dialog comes in round 13, after at least 600 ms, so a run
        // shorter than that fails the last check.
        if (round % 7 == 0)
            mode.m_pSnapButton->click();
        if (round % 5 == 0) {
            mode.m_pRxLockButton->click();
            mode.m_pTxLockButton->click();
        }
        if (round % 11 == 0)
            mode.m_pSendButton->click();
        if (round % 13 == 0)
            mode.showSettingsDialog();
        QTest::qWait(50);
    }
    // Both threads must be joined before the controls go and before the first QVERIFY: a failing
    // check returns at once, and destroying a thread that is still joinable terminates the
    // program.
    stop = true;
    rx.join();
    tx.join();
    mode.removeControls(&host.window, false);
    mode.removeControls(&txHost, true);
    QVERIFY(received.load() > 0);
    QVERIFY(pulled.load() > 0);
    QVERIFY(pttOff.load() > 0);
    QVERIFY(prompt.runs > 0);
}

QTEST_MAIN(TestRttyThreads)
#include "tst_rttythreads.moc"

// The RTTYM mode's hand-over between its three threads: receive blocks on
// one thread, transmit pulls on another (the text source ending each
// transmission there), while the GUI thread runs the refresh timer, the
// tool bars, the setters, commands and the settings dialog with a moving
// slider. Meant for ThreadSanitizer (scripts/sanitize-rttym runs it for
// 60 s); the suite runs it for MTFSK_THREAD_SECONDS (default 3).

#include "plugins/fsk/dlgrttymsettings.h"
#include "tests/common/messagerecorder.h"
#include "tests/fsk/rttymtest.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace rttymtest;

// One mode object is shared by three threads: two std::threads loop over its receive and transmit
// calls while the test thread changes settings through widgets, setters and commands. The workers
// run until an atomic flag is set, and they are joined before the tool bars go. Counters filled by
// the signal handlers show at the end that each side really did work.
class TstRttyMThreads : public QObject
{
    Q_OBJECT
private slots:
    void threeThreads();
};

void TstRttyMThreads::threeThreads()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
    kovatest::MessageRecorder recorder;
    // A set but non-numeric value reads as 0, so the loop below never runs and the final dialog
    // check fails. The run must last at least 13 rounds for a dialog to open.
    const int seconds =
        qEnvironmentVariableIsSet("MTFSK_THREAD_SECONDS") ? qEnvironmentVariableIntValue("MTFSK_THREAD_SECONDS") : 3;
    Host host;
    QMainWindow txHost;
    host.window.show();

    // A transmission to receive, from a mode of its own.
    std::vector<short> audio;
    {
        CRttyMTxRx source(&host.window);
        TextSource text(source, "RYRYRY CQ CQ DE K4XYZ 599");
        audio = transmit(source, 11025.0);
    }

    CRttyMTxRx mode(&host.window);
    mode.installControls(&host.window, false);
    mode.installControls(&txHost, true);
    // Atomic because the handlers may run on a worker thread while this thread reads the counts.
    std::atomic<int> received {0};
    std::atomic<int> pulled {0};
    std::atomic<int> pttOff {0};
    std::atomic<int> textPos {0};
    const QByteArray text("CQ 1 DE K4XYZ ");
    connect(
        &mode, &CKovMode::signalDataReceived, &mode, [&](uint32_t, uint32_t) { ++received; }, Qt::DirectConnection);
    // Without a direct connection, a signal emitted on a worker thread is queued to the mode's own
    // thread and counted only when a wait below runs the event loop.
    connect(&mode, &CKovMode::signalPTTChanged, &mode, [&](QObject *, bool on) { pttOff += on ? 0 : 1; });
    // The text source, answered on the transmitting thread; the end of the
    // text ends the transmission.
    connect(
        &mode, &CKovMode::signalGetData, &mode,
        [&](uint32_t *pData, uint32_t *pCommand) {
            ++pulled;
            // The text has 14 characters, so the index runs 0 to 14: 0 to 13 deliver a character,
            // 14 sets the command, and the next pull starts again at the first "C". The direct
            // connection matters here, as the caller's pointers must be filled before the emit
            // returns.
            const int i = textPos.fetch_add(1) % (text.size() + 1);
            if (i == text.size())
                *pCommand = 1;
            else
                *pData = uint32_t(uchar(text.at(i)));
        },
        Qt::DirectConnection);

    std::atomic<bool> stop {false};
    std::thread rx([&] {
        std::vector<short> block(1024);
        size_t at = 0;
        while (!stop.load()) {
            // The position carries over between blocks and wraps, so the recorded transmission
            // repeats without a gap even when its end falls inside a block.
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
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    QToolBar *pRxBar = mode.rxToolBar();
    QToolBar *pTxBar = mode.txToolBar();
    const QList<QComboBox *> boxes {pRxBar->findChild<QComboBox *>(QStringLiteral("RTTYM_Tones")),
                                    pRxBar->findChild<QComboBox *>(QStringLiteral("RTTYM_Bandwidth"))};
    auto *pRxSpin = pRxBar->findChild<QDoubleSpinBox *>(QStringLiteral("RTTYM_RxFrequency"));
    const QList<QToolButton *> locks {pRxBar->findChild<QToolButton *>(QStringLiteral("RTTYM_RxLock")),
                                      pTxBar->findChild<QToolButton *>(QStringLiteral("RTTYM_TxLock"))};
    QVERIFY(boxes[0] && boxes[1] && pRxSpin && locks[0] && locks[1]);
    int dialogs = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; clock.elapsed() < qint64(seconds) * 1000; ++round) {
        // The text source keeps ending the transmission, so it is started again here, which
        // exercises start and stop many times per run.
        if (!mode.isTxOn())
            mode.setTxOn(true, true);
        // The two divisors walk through all 12 index pairs in 12 rounds: round 3 gives 3 and 0,
        // round 4 gives 0 and 1.
        boxes[0]->setCurrentIndex(round % 4);
        boxes[1]->setCurrentIndex((round / 4) % 3);
        pRxSpin->setValue(600.0 + (round % 3) * 20.0);
        mode.setTxFrequency(900.0 + (round % 2) * 10.0, false);
        mode.onCommand(51, round % 2, 0, 0); // AFC
        mode.onCommand(70, 800 + (round % 5) * 10, 0, 0);
        if (round % 5 == 0) {
            for (QToolButton *b : locks)
                b->click();
        }
        if (round % 13 == 0) {
            mode.onCommand(7, 0, 0, 0);
            if (CDlgRttyMSettings *pDialog = mode.settingsDialog()) {
                auto *pSlider = pDialog->findChild<QSlider *>(QStringLiteral("sliderThreshold"));
                // The waits let events run between the slider steps, so the other threads work
                // while the value moves from 10 to 14.
                for (int i = 0; i < 5; ++i) {
                    pSlider->setValue(10 + i);
                    QTest::qWait(20);
                }
                auto *pBox = pDialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                // Odd dialogs are accepted and even ones cancelled, so a longer run takes both
                // paths.
                pBox->button(++dialogs % 2 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            }
        }
        if (round % 17 == 0)
            mode.onCommand(27, round, 0, 0);
        // Runs the event loop, which delivers timers and queued signals between rounds.
        QTest::qWait(50);
    }
    // Both threads use the mode and these locals by reference, so they must finish before anything
    // is taken down.
    stop = true;
    rx.join();
    tx.join();
    // Delivers what the workers queued last, while the controls are still installed.
    QTest::qWait(150);
    mode.removeControls(&host.window, false);
    mode.removeControls(&txHost, true);
    QVERIFY(received.load() > 0);
    QVERIFY(pulled.load() > 0);
    QVERIFY(pttOff.load() > 0);
    QVERIFY(dialogs > 0);
}

QTEST_MAIN(TstRttyMThreads)
#include "tst_rttymthreads.moc"

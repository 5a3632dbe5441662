// The FT8 receive window with the main window shown and the tool bar in
// its status bar, for pictures (scripts/screenshot-ft8): the slot recording
// given as the argument (12 kHz, 16-bit mono) is fed through the mode under
// a stepped clock, decoded by the mode's own decoder threads, and answered
// by a running CQ.

#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include "tests/ft8/ft8enginetest.h"

#include <QApplication>
#include <QMainWindow>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// 2026-12-17 12:00:00 UTC, a slot start.
constexpr qint64 kSlotStart = 1797508800000;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ft8window_demo SLOT.wav\n");
        return 2;
    }
    std::vector<short> slot;
    int rate = 0;
    if (!ft8test::readMono(QString::fromLocal8Bit(argv[1]), slot, &rate) || rate != 12000) {
        std::fprintf(stderr, "ft8window_demo: %s is no 12-kHz mono WAV file\n", argv[1]);
        return 1;
    }
    FT8V2_SteppedClock clock(kSlotStart - 500);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("FT8 receive window"));
    auto *mode = new FT8V2_KovMode(&window);
    window.setCentralWidget(mode->Container);
    mode->installControls(&window, false);
    window.resize(1180, 560);
    mode->setParameter(QStringLiteral("K1ABC"), 1);
    mode->setParameter(QStringLiteral("FN42"), 2);
    mode->setParameter(QStringLiteral("20m"), 7);
    mode->setGUIType(1);
    mode->setRxFrequency(1500.0, true);
    mode->setTxFrequency(1500.0, true);
    // A fake log: W9XYZ new, K2AAA worked before, PJ4/K3CCC a new country.
    QObject::connect(
        mode, &CKovMode::signalCheckCall, mode,
        [](QString call, double, bool, int &result) {
            result = call == QLatin1String("W9XYZ") ? 1 : call == QLatin1String("PJ4/K3CCC") ? 101 : 0;
        },
        Qt::DirectConnection);
    // Our CQ waits for the odd slot; the answer in this slot is taken up
    // by the session.
    mode->MainWidget->RadioButtonOdd->setChecked(true);
    mode->slotControlsUpdateTimerTick();
    mode->SendMessage(QStringLiteral("CQ K1ABC FN42"), false);

    // The slot in 50-ms blocks as the host delivers them, the clock with it.
    clock.Set(kSlotStart);
    mode->Transceiver->slotPreciseTimerTick();
    const int block = 600;
    std::vector<short> silence(size_t(block), 0);
    for (int n = 0; n * 50 < 14100; ++n) {
        const size_t first = size_t(n) * size_t(block);
        short *p = first + size_t(block) <= slot.size() ? slot.data() + first : silence.data();
        mode->processRxSamples(p, block);
        clock.Advance(50);
        mode->Transceiver->slotPreciseTimerTick();
    }
    window.show();
    return app.exec();
}

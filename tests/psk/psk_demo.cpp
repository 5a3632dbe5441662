// A docked receive window hosting the PSK plug-in over a live signal: both
// tool bars (the transmit one in the transmit window), the phase scatter and
// the spectrum scope (scripts/screenshot-psk). Not a test.

#include "bench/psk_harness.h"
#include "modehost/moderegistry.h"
#include "tests/common/testdirs.h"

#include "tests/common/demorxwindow.h"
#include "tests/common/fakemainservices.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadModePlugins(testdirs::binDir("/plugins"));
    FakeMainServices services;
    CRxView::setModeSwitchPauseMs(0);

    QMainWindow window;
    CRxView *pView = demorx::build(window, QStringLiteral("PSK"));

    // Our own PSK31, 3 Hz above the receive frequency (AFC pulls the mode
    // onto it), in noise at +6 dB in 3 kHz, in 100 ms blocks.
    static std::vector<int16_t> audio =
        pskharness::transmit("CQ CQ CQ de DL9XYZ DL9XYZ pse K\rDL9XYZ de K1ABC K1ABC ur 599 599 tu 73 K\r", 12000.0,
                             31.25, 1003.0, 0.5f, 0.0);
    pskharness::addNoise(&audio, 12000.0, 6.0, 9);
    demorx::feed(window, pView, audio);
    return app.exec();
}

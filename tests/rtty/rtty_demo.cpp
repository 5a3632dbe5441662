// A docked receive window hosting the RTTY plug-in over a live signal: both
// tool bars (the transmit one in the transmit window), the eye diagram and
// the spectrum scope (scripts/screenshot-rtty). Not a test.

#include "modehost/moderegistry.h"
#include "tests/common/testdirs.h"

#include "tests/common/demorxwindow.h"
#include "tests/common/fakemainservices.h"
#include "tests/rtty/rttytestutil.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadModePlugins(testdirs::binDir("/plugins"));
    FakeMainServices services;
    CRxView::setModeSwitchPauseMs(0);

    QMainWindow window;
    CRxView *pView = demorx::build(window, QStringLiteral("RTTY"));

    // Our own RTTY, 8 Hz above the receive frequency (AFC pulls the mode onto
    // it), with some noise, in 100 ms blocks.
    rttytest::Settings s;
    s.baud = 33.33;
    s.carrier = 1008.0;
    std::vector<int16_t> audio = rttytest::addNoise(
        rttytest::transmit(s, "CQ CQ CQ DE DL9XYZ DL9XYZ PSE K\rDL9XYZ DE K1ABC K1ABC UR 599 599 TU 73 K\r"), 12000.0,
        12.0, 9);
    demorx::feed(window, pView, audio);
    return app.exec();
}

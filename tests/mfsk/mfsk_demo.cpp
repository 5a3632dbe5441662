// A docked receive window hosting the MFSK plug-in over a live MFSK16
// signal, both tool bars (the transmit one in the transmit window); with
// --dialog the mode's settings dialog over it (scripts/screenshot-mfsk).
// Not a test.

#include "modehost/moderegistry.h"
#include "plugins/mfsk/modem/mfskmodem.h"
#include "tests/common/testdirs.h"

#include "tests/common/demorxwindow.h"
#include "tests/common/fakemainservices.h"

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <random>

namespace {

struct SText : CMfskModemHost
{
    QByteArray text;
    int pos = 0;
    void getTxData(uint32_t &data, uint32_t &) override
    {
        if (pos < text.size())
            data = uchar(text[pos++]);
    }
};

// Our own MFSK16 at 1000 Hz in noise at +6 dB in 3 kHz, at the mode's
// rate until the host sets one (11025 Hz); the feed plays it in a loop.
std::vector<int16_t> signal()
{
    SText source;
    source.text = "CQ CQ CQ de DL9XYZ DL9XYZ pse K\rDL9XYZ de K1ABC K1ABC ur 599 599 tu 73 K\r";
    CMfskModem tx(&source);
    MfskModemParams p;
    p.dRxRate = p.dTxRate = 11025.0;
    p.bTransmitting = true;
    tx.setParams(p);
    std::vector<int16_t> audio(size_t(11025 * 40));
    tx.getTxSamples(audio.data(), int(audio.size()));
    std::mt19937 rng(9);
    const double sigma = std::sqrt(0.5 * 8000.0 * 8000.0 / std::pow(10.0, 0.6) * 11025.0 / 6000.0);
    std::normal_distribution<double> noise(0.0, sigma);
    for (int16_t &v : audio)
        v = int16_t(std::max(-32768.0, std::min(32767.0, v * 8000.0 / 32767.0 + noise(rng))));
    return audio;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadModePlugins(testdirs::binDir("/plugins"));
    FakeMainServices services;
    CRxView::setModeSwitchPauseMs(0);
    QMainWindow window;
    CRxView *pView = demorx::build(window, QStringLiteral("MFSK"));
    demorx::feed(window, pView, signal());
    if (app.arguments().contains(QStringLiteral("--dialog")))
        QTimer::singleShot(1500, pView, [pView]() { pView->mode()->showSettingsDialog(); });
    return app.exec();
}

// A docked receive window hosting the RTTYM plug-in over a live RTTYM
// signal, with both tool bars (the transmit one in the transmit window);
// with "dialog" the mode's settings dialog opens over it
// (scripts/screenshot-rttym). "--mode NAME" hosts another multi-tone
// plug-in, "--wav FILE" plays a recording (mono, 16 bit, 11025 Hz) in a
// loop instead, "--rx HZ" tunes the receiver there (scripts/screenshot-olivia).
// Not a test.

#include "bench/mtfsk_loop/loopback.h"
#include "bench/mtfsk_tools/mtfsktool.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "plugins/fsk/ita2mapper.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include "tests/common/demorxwindow.h"
#include "tests/common/fakemainservices.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include <random>
#include <vector>

namespace {

// RTTYM at 8 tones, 250 Hz around the mode's centre, with some noise.
std::vector<short> signal(double dRate)
{
    mtfskloop::TxHost host("CQ CQ CQ DE DL9XYZ DL9XYZ PSE K\r\nDL9XYZ DE K1ABC K1ABC UR 599 599 TU 73 K\r\n");
    CIta2Mapper mapper;
    MtFskProfile profile = rttymProfile();
    profile.stModeName.clear();
    CMtFskModem modem(profile, &host, &mapper);
    modem.setSampleRates(dRate, dRate);
    modem.setTxCentre(609.0);
    modem.setupModem();
    modem.setTxOn(true);
    std::vector<short> audio(size_t(dRate), 0);
    std::vector<int16_t> block(1024);
    while (modem.getTxSamples(block.data(), int(block.size())) > 0)
        audio.insert(audio.end(), block.begin(), block.end());
    audio.resize(audio.size() + size_t(2 * dRate), 0);
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 1500.0);
    for (short &v : audio)
        v = short(std::max(-32767.0, std::min(32767.0, v * 0.25 + noise(gen))));
    return audio;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    bool bDialog = false;
    QString stMode = QStringLiteral("RTTYM");
    QString stWav;
    double dRx = 0.0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "dialog")
            bDialog = true;
        else if (arg == "--mode" && i + 1 < argc)
            stMode = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--wav" && i + 1 < argc)
            stWav = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--rx" && i + 1 < argc)
            dRx = QByteArray(argv[++i]).toDouble();
    }
    loadModePlugins(testdirs::binDir("/plugins"));
    FakeMainServices services;
    CRxView::setModeSwitchPauseMs(0);

    QMainWindow window;
    CRxView *pView = demorx::build(window, stMode);
    CKovMode *pMode = pView->mode();

    if (pMode && dRx > 0.0)
        pMode->setRxFrequency(dRx, true);
    // Without an input device the mode keeps its own 11025 Hz.
    static std::vector<short> audio;
    int iRate = 0;
    if (stWav.isEmpty() || !mtfsktool::readWav(stWav.toLocal8Bit().constData(), audio, iRate) || audio.empty())
        audio = signal(11025.0);
    static size_t at = 0;
    auto *pFeed = new QTimer(&window);
    QObject::connect(pFeed, &QTimer::timeout, pView, [pView] {
        static std::vector<short> block(1102);
        for (short &v : block) {
            v = audio[at];
            at = (at + 1) % audio.size();
        }
        pView->slotRxViewInputReady(pView->channel(), block.data(), int(block.size()), 0);
    });
    pFeed->start(100);
    if (bDialog && pMode)
        QTimer::singleShot(500, pMode, [pMode] { pMode->onCommand(7, 0, 0, 0); });
    return app.exec();
}

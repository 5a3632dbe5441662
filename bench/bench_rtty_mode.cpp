// bench_rtty_mode: CPU seconds per second of 48 kHz audio through the RTTY
// mode's receive path (processRxSamples, with its 100 ms timer duties run
// once per 100 ms block: hand-over, AFC estimate, scope data) beside the
// modem's receiver alone on the same audio. Run by hand:
//
//   bench_rtty_mode [--seconds S] [--rate R]      (60 s at 48000 Hz)

#include "plugins/rtty/rttykovmode.h"

#include "tests/rtty/rttytestutil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTextEdit>
#include <QTimerEvent>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double seconds = 60.0;
    double rate = 48000.0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toDouble();
        else if (args.at(i) == QLatin1String("--rate"))
            rate = args.at(i + 1).toDouble();
    }
    rttytest::Settings s;
    s.rate = rate;
    s.baud = 45.45;
    s.carrier = 1500.0;
    QByteArray text;
    while (text.size() < int(seconds * 7))
        text += "CQ CQ DE DL9XYZ DL9XYZ PSE K ";
    std::vector<int16_t> audio = rttytest::addNoise(rttytest::transmit(s, text), rate, 10.0, 1);
    audio.resize(std::min(audio.size(), size_t(seconds * rate)));
    const double length = double(audio.size()) / rate;
    const int block = int(rate / 10);

    // The modem alone, as the mode sets it up.
    double modemCpu = 0.0;
    {
        RTTY_Modem modem;
        rttytest::configureRx(modem, s);
        modem.m_pReceiver->m_Decoder.m_fHoldOffFactor = 2.5f;
        modem.m_pReceiver->m_nAtcMode = 1;
        const double t0 = cpuSeconds();
        for (size_t i = 0; i + size_t(block) <= audio.size(); i += size_t(block)) {
            modem.processRx(audio.data() + i, block);
            modem.m_OutputText.clear();
        }
        modemCpu = cpuSeconds() - t0;
    }

    // The mode in a window, with the timer's duties after every block.
    double modeCpu = 0.0;
    double tickCpu = 0.0;
    {
        QMainWindow window;
        window.setCentralWidget(new QTextEdit(&window));
        window.resize(800, 400);
        RTTY_KovMode mode(&window);
        mode.setRxSampleRate(rate);
        mode.setParameter(QStringLiteral("45.45"), KovModeParam::BaudRate);
        mode.setRxFrequency(s.carrier, true);
        mode.applyParameters();
        QTimerEvent tick(mode.m_iTimer);
        for (size_t i = 0; i + size_t(block) <= audio.size(); i += size_t(block)) {
            const double t0 = cpuSeconds();
            mode.processRxSamples(audio.data() + i, block);
            const double t1 = cpuSeconds();
            QCoreApplication::sendEvent(&mode, &tick);
            tickCpu += cpuSeconds() - t1;
            modeCpu += t1 - t0;
        }
    }
    std::printf("%.0f s of %.0f Hz audio (45.45 Bd, 170 Hz, 10 dB SNR), 100 ms blocks\n", length, rate);
    std::printf("modem alone (processRx):          %.4f CPU s per s of audio\n", modemCpu / length);
    std::printf("mode (processRxSamples):          %.4f CPU s per s of audio\n", modeCpu / length);
    std::printf("mode's timer duties (GUI thread): %.4f CPU s per s of audio\n", tickCpu / length);
    return 0;
}

// mtfsk_encode MODE TONES BW CENTRE RATE TEXT OUT.wav: the transmission of
// TEXT by the multi-tone mode plug-in MODE (RTTYM, or a library path) as a
// 16-bit mono WAV at RATE Hz, from the preamble to the mode's own end.
// Prints the CPU time per second of audio to standard error.

#include "bench/mtfsk_tools/mtfsktool.h"

#include <QApplication>
#include <QByteArray>

int main(int argc, char **argv)
{
    mtfsktool::headless();
    QApplication app(argc, argv);
    if (argc != 8) {
        std::fprintf(stderr, "usage: mtfsk_encode MODE TONES BW CENTRE RATE TEXT OUT.wav\n");
        return mtfsktool::kUsage;
    }
    mtfsktool::Settings s;
    if (!mtfsktool::parseSettings(argv, s))
        return mtfsktool::kUsage;
    bool bRate = false;
    const int iRate = QString::fromLocal8Bit(argv[5]).toInt(&bRate);
    if (!bRate || iRate < 4000 || iRate > 192000) {
        std::fprintf(stderr, "RATE must be a sample rate in Hz (4000 .. 192000)\n");
        return mtfsktool::kUsage;
    }
    mtfsktool::Plugin plugin(mtfsktool::libraryPath(s.stMode));
    CKovMode *pMode = plugin.load(s, iRate);
    if (!pMode)
        return 1;

    const QByteArray text = QByteArray(argv[6]);
    int iPos = 0;
    QObject::connect(
        pMode, &CKovMode::signalGetData, pMode,
        [&](uint32_t *pData, uint32_t *pCommand) {
            if (iPos >= text.size()) {
                *pData = 0;
                *pCommand = 1;
            } else {
                *pData = quint8(text.at(iPos++));
            }
        },
        Qt::DirectConnection);

    // Half a second of silence on either side.
    std::vector<short> audio(size_t(iRate / 2), 0);
    std::vector<short> block(1024);
    pMode->setTxOn(true, false);
    const double dStart = mtfsktool::cpuSeconds();
    // A transmission ends by itself; the bound only guards a broken mode.
    const size_t iMax = size_t(iRate) * 3600;
    while (audio.size() < iMax) {
        const int n = pMode->getTxSamples(block.data(), int(block.size()));
        if (n <= 0)
            break;
        audio.insert(audio.end(), block.begin(), block.begin() + n);
        if (n < int(block.size()))
            break;
    }
    const double dCpu = mtfsktool::cpuSeconds() - dStart;
    pMode->setTxOn(false, false);
    audio.resize(audio.size() + size_t(iRate / 2), 0);
    const double dSeconds = double(audio.size()) / iRate;
    std::fprintf(stderr, "# %.1f s of audio, %.4f s CPU per second of audio\n", dSeconds, dCpu / dSeconds);
    return mtfsktool::writeWav(argv[7], iRate, audio);
}

// mtfsk_decode MODE TONES BW CENTRE FILE.wav: the text that the multi-tone
// mode plug-in MODE (RTTYM, or a library path) receives from a mono 16-bit
// WAV file, on standard output (idle and shift positions, character 0, left
// out). A file that is not mono 16-bit PCM, or is cut short, ends with the
// reason and exit code 2. Prints the CPU time per second of audio to
// standard error.

#include "bench/mtfsk_tools/mtfsktool.h"

#include <QApplication>
#include <QByteArray>

int main(int argc, char **argv)
{
    mtfsktool::headless();
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: mtfsk_decode MODE TONES BW CENTRE FILE.wav\n");
        return mtfsktool::kUsage;
    }
    mtfsktool::Settings s;
    if (!mtfsktool::parseSettings(argv, s))
        return mtfsktool::kUsage;
    std::vector<short> audio;
    int iRate = 0;
    if (!mtfsktool::readWav(argv[5], audio, iRate))
        return mtfsktool::kUsage;
    mtfsktool::Plugin plugin(mtfsktool::libraryPath(s.stMode));
    CKovMode *pMode = plugin.load(s, iRate);
    if (!pMode)
        return 1;

    QByteArray text;
    QObject::connect(
        pMode, &CKovMode::signalDataReceived, pMode,
        [&](uint32_t uData, uint32_t) {
            if (uData != 0)
                text.append(char(uData));
        },
        Qt::DirectConnection);
    // The receiver decides a block one block after it ends; silence of two
    // of the longest blocks (64 symbols) after the file lets the last one
    // through when the recording stops right behind the signal.
    const double dTail = 2.0 * 64.0 * s.iTones / s.iBandwidth + 1.0;
    const size_t iSignal = audio.size();
    audio.resize(iSignal + size_t(dTail * iRate), 0);
    const double dStart = mtfsktool::cpuSeconds();
    for (size_t i = 0; i < audio.size(); i += 1024)
        pMode->processRxSamples(audio.data() + i, int(std::min(audio.size() - i, size_t(1024))));
    const double dCpu = mtfsktool::cpuSeconds() - dStart;
    const double dSeconds = double(iSignal) / iRate;
    std::fprintf(stderr, "# %.1f s of audio, %.4f s CPU per second of audio\n", dSeconds,
                 dSeconds > 0.0 ? dCpu / dSeconds : 0.0);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// jt65_decode FILE.wav...: decodes one 60-s JT65 period per file with the
// plug-in's collector, fed in 512-sample blocks at full speed under a clock
// that follows the audio. Prints one tab-separated line per decode
// (file, SNR, DT, frequency, message) and "#" with the CPU seconds used.

#include "bench/jt65_feed.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTime>

#include <cstdio>
#include <ctime>
#include <vector>

using jt65::CFFTCollector;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: jt65_decode FILE.wav...  (16-bit or float mono, 11025 Hz)\n");
        return 2;
    }
    const std::clock_t start = std::clock();
    int failures = 0;
    for (int a = 1; a < argc; ++a) {
        const QString path = QString::fromLocal8Bit(argv[a]);
        std::vector<short> audio;
        int rate = 0;
        if (!jt65bench::readWav(path, audio, rate)) {
            std::fprintf(stderr, "%s: not a readable WAV file\n", argv[a]);
            ++failures;
            continue;
        }
        if (rate != 11025) {
            std::fprintf(stderr, "%s: %d Hz; the collector takes 11025 Hz (resample with sox)\n", argv[a], rate);
            ++failures;
            continue;
        }
        CFFTCollector collector;
        int second = 0;
        jt65bench::feedPeriod(collector, second, audio);
        jt65bench::closePeriod(collector, second);
        const QByteArray name = QFileInfo(path).fileName().toLocal8Bit();
        for (const jt65::CJT65Decode &d : collector.lastDecodes()) {
            const QString msg =
                (d.c1.trimmed() + QLatin1Char(' ') + d.c2.trimmed() + QLatin1Char(' ') + d.c3.trimmed()).simplified();
            std::printf("%s\t%d\t%.1f\t%.0f\t%s\n", name.constData(), d.snr, d.dt, d.frequency,
                        msg.toLocal8Bit().constData());
        }
    }
    std::printf("#%.3f\n", double(std::clock() - start) / CLOCKS_PER_SEC);
    return failures ? 1 : 0;
}

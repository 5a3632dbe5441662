// Decodes 15-s FT8 slotCount of 12 kHz mono 16-bit WAV files (the form ft8sim
// writes) through the deep decoding path and prints one line per decode:
// file name, SNR (dB), DT (s), audio frequency (Hz), message, separated by
// tabs; then "#" and the CPU seconds per slot.
//
// Usage: ft8_decode [-q] [-v] FILE.wav...
//   -q: only the timing line; -v: decoder, soft-metric kind, pass, hard errors
//   and quality after each decode.

#include "bench/ft8_harness.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    bool quiet = false;
    bool verbose = false;
    while (!files.isEmpty() && (files.first() == QLatin1String("-q") || files.first() == QLatin1String("-v"))) {
        quiet = quiet || files.first() == QLatin1String("-q");
        verbose = verbose || files.first() == QLatin1String("-v");
        files.removeFirst();
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: ft8_decode [-q] [-v] FILE.wav...\n");
        return 2;
    }
    Ft8Harness harness;
    double cpu = 0.0;
    int slotCount = 0;
    int decodes = 0;
    for (const QString &path : files) {
        QVector<float> samples;
        double rate = 0.0;
        if (!Ft8Harness::ReadWav(path, samples, &rate)) {
            std::fprintf(stderr, "%s: not a mono WAV file\n", qPrintable(path));
            continue;
        }
        const std::clock_t t0 = std::clock();
        const QVector<Ft8HarnessDecode> out = harness.DecodeSlot(samples.constData(), samples.size(), rate);
        cpu += double(std::clock() - t0) / CLOCKS_PER_SEC;
        ++slotCount;
        decodes += out.size();
        if (quiet)
            continue;
        const QByteArray name = QFileInfo(path).fileName().toLocal8Bit();
        for (const Ft8HarnessDecode &d : out) {
            std::printf("%s\t%.0f\t%.2f\t%.1f\t%s", name.constData(), d.m_dSNR, d.m_dDT, d.m_dFrequency,
                        d.m_sMessage.toUtf8().constData());
            if (verbose)
                std::printf("\t%s kind %d pass %d hard %d quality %.3f sync %.2f costas %d", qPrintable(d.m_sDecoder),
                            d.m_nSoftMetricKind, d.m_nPass, d.m_nHardErrors, d.m_dQuality, d.m_dSync, d.m_nSyncTotal);
            std::printf("\n");
        }
    }
    std::printf("# %.3f CPU s per slot (%d slots, %d decodes)\n", slotCount ? cpu / slotCount : 0.0, slotCount,
                decodes);
    return 0;
}

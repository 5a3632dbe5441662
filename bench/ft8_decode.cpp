// Decodes 15-s FT8 slots of 12 kHz mono 16-bit WAV files (the form ft8sim
// writes) through the plug-in's engine (the transceiver under a stepped
// clock: both decoder banks and their six threads) and prints one line per
// decode: file name, SNR (dB), DT (s), audio frequency (Hz), message,
// separated by tabs; then "#" lines: the CPU seconds per slot (all threads),
// the GUI-thread time of each hand-off and the time from each hand-off to
// its bank's last decode.
//
// The slots go through one transceiver, as in the program (-n: a new
// transceiver for each slot, as the bench used to, its set-up counted in
// each slot's CPU).
//
// Usage: ft8_decode [-q] [-v] [-b] [-n] [-p PRESET] FILE.wav...
//   -q: only the "#" lines; -v: decoder, soft-metric kind, pass, hard errors
//   and quality after each decode; -b: the deep window handed to one decoder
//   bank decoding in this thread alone (the path before the threads);
//   -p: the banks set to a decoder preset of the settings dialog (0 Fast,
//   1 Normal, 2 Deep) instead of the bench's own settings.

#include "bench/ft8_harness.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    bool quiet = false;
    bool verbose = false;
    bool bankOnly = false;
    bool newTransceivers = false;
    int preset = -1;
    bool usage = false;
    while (!files.isEmpty() && files.first().startsWith(QLatin1Char('-'))) {
        const QString option = files.takeFirst();
        quiet = quiet || option == QLatin1String("-q");
        verbose = verbose || option == QLatin1String("-v");
        bankOnly = bankOnly || option == QLatin1String("-b");
        newTransceivers = newTransceivers || option == QLatin1String("-n");
        if (option == QLatin1String("-p")) {
            bool ok = false;
            preset = files.isEmpty() ? -1 : files.takeFirst().toInt(&ok);
            usage = usage || !ok || preset < 0 || preset > 2;
        }
    }
    if (files.isEmpty() || usage) {
        std::fprintf(stderr, "usage: ft8_decode [-q] [-v] [-b] [-n] [-p 0|1|2] FILE.wav...\n");
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    Ft8Harness harness(bankOnly, !newTransceivers);
    harness.m_nPreset = preset;
    Ft8HarnessTiming sum;
    int fastDecodeSlots = 0, deepDecodeSlots = 0;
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
        const Ft8HarnessTiming &t = harness.m_Timing;
        sum.m_dFastHandOffMs += t.m_dFastHandOffMs;
        sum.m_dDeepHandOffMs += t.m_dDeepHandOffMs;
        sum.m_dFastLastDecodeMs += t.m_dFastLastDecodeMs;
        sum.m_dDeepLastDecodeMs += t.m_dDeepLastDecodeMs;
        fastDecodeSlots += t.m_dFastLastDecodeMs > 0.0;
        deepDecodeSlots += t.m_dDeepLastDecodeMs > 0.0;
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
    const double n = slotCount ? slotCount : 1;
    std::printf("# %.3f CPU s per slot (%d slots, %d decodes)\n", cpu / n, slotCount, decodes);
    std::printf("# GUI-thread ms per hand-off: fast %.1f, deep %.1f\n", sum.m_dFastHandOffMs / n,
                sum.m_dDeepHandOffMs / n);
    if (!bankOnly)
        std::printf("# ms from hand-off to the bank's last decode: fast %.0f (%d slots), deep %.0f (%d slots)\n",
                    fastDecodeSlots ? sum.m_dFastLastDecodeMs / fastDecodeSlots : 0.0, fastDecodeSlots,
                    deepDecodeSlots ? sum.m_dDeepLastDecodeMs / deepDecodeSlots : 0.0, deepDecodeSlots);
    return 0;
}

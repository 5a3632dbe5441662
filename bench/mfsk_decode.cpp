// mfsk_decode: prints what our MFSK16 receiver decodes from a WAV file
// (first channel), and with --cpu the receiver's CPU time per second of
// audio.
//
//   mfsk_decode --freq HZ [--afc] [--inverted] [--cpu] IN.wav

#include "bench/mfsk_harness.h"
#include "tests/rtty/rttypeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <ctime>

// Reads the whole recording into memory, then runs it through one receiving modem in blocks. The
// decoded bytes gather in the host and go to standard output only at the end; messages and the CPU
// figure go to standard error, so the text can be piped. Returns 2 for wrong usage, 1 for an
// unreadable file.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("freq"), QStringLiteral("centre Hz"), QStringLiteral("HZ"), QStringLiteral("1500")});
    p.addOption({QStringLiteral("afc"), QStringLiteral("automatic frequency control on")});
    p.addOption({QStringLiteral("inverted"), QStringLiteral("tone order inverted")});
    p.addOption({QStringLiteral("cpu"), QStringLiteral("print the CPU time per second of audio")});
    p.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("the WAV file"));
    p.process(app);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: mfsk_decode --freq HZ [--afc] [--inverted] [--cpu] IN.wav\n");
        return 2;
    }
    double rate = 0.0;
    const std::vector<int16_t> audio = rttytest::readWav(p.positionalArguments().at(0), &rate);
    if (audio.empty() || rate <= 0.0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(p.positionalArguments().at(0)));
        return 1;
    }
    mfskharness::SLoopHost host;
    // The modem reports to host through this pointer, so host is declared first and outlives it.
    CMfskModem rx(&host);
    MfskModemParams params = mfskharness::params(rate, p.value(QStringLiteral("freq")).toDouble(), false);
    params.bUseAfc = p.isSet(QStringLiteral("afc"));
    params.bInverted = p.isSet(QStringLiteral("inverted"));
    rx.setParams(params);
    // Counts the process's CPU time, not elapsed time; file reading and setup are already done.
    const std::clock_t start = std::clock();
    // The last block may be short: 2500 samples go in as 1024, 1024 and 452.
    for (size_t off = 0; off < audio.size(); off += 1024)
        rx.processRxSamples(audio.data() + off, int(std::min<size_t>(1024, audio.size() - off)));
    const double used = double(std::clock() - start) / CLOCKS_PER_SEC;
    // Written by length, since a decoded zero byte would end a C string early.
    std::fwrite(host.received.constData(), 1, size_t(host.received.size()), stdout);
    if (p.isSet(QStringLiteral("cpu")))
        std::fprintf(stderr, "cpu %.6f s per second of audio at %g Hz\n", used / (double(audio.size()) / rate), rate);
    return 0;
}

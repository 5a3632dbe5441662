// psk_decode: prints what the PSK receiver decodes from a WAV file (first
// channel), and with --cpu the receiver's CPU time per second of audio.
//
//   psk_decode --baud 31.25|62.5|125 --freq HZ [--cpu] IN.wav

#include "bench/psk_harness.h"
#include "tests/rtty/rttypeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <ctime>

// Reads the whole WAV into memory, passes it once through pskharness::receive and writes the
// decoded bytes to stdout. The CPU figure and the error messages go to stderr, so redirected
// output holds decoded text alone. The exit code is 2 for a wrong argument count and 1 when no
// audio could be read.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("baud"), QStringLiteral("symbol rate"), QStringLiteral("B"), QStringLiteral("31.25")});
    p.addOption({QStringLiteral("freq"), QStringLiteral("carrier Hz"), QStringLiteral("HZ"), QStringLiteral("1500")});
    p.addOption({QStringLiteral("cpu"), QStringLiteral("print the CPU time per second of audio")});
    p.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("the WAV file"));
    p.process(app);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: psk_decode --baud B --freq HZ [--cpu] IN.wav\n");
        return 2;
    }
    double rate = 0.0;
    const std::vector<int16_t> audio = rttytest::readWav(p.positionalArguments().at(0), &rate);
    // Both values are divisors in the CPU figure below, so neither may be zero from here on.
    if (audio.empty() || rate <= 0.0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(p.positionalArguments().at(0)));
        return 1;
    }
    // clock() counts the process's CPU time, not elapsed time; starting it here keeps reading the
    // file out of the figure.
    const std::clock_t start = std::clock();
    const QByteArray text = pskharness::receive(audio, rate, p.value(QStringLiteral("baud")).toDouble(),
                                                p.value(QStringLiteral("freq")).toDouble());
    const double used = double(std::clock() - start) / CLOCKS_PER_SEC;
    // Written by length, since decoded text may contain zero bytes.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    // Samples divided by rate give the seconds of audio: 480000 samples at 48000 Hz are 10 s, so
    // 0.03 s used prints 0.003000.
    if (p.isSet(QStringLiteral("cpu")))
        std::fprintf(stderr, "cpu %.6f s per second of audio at %g Hz\n", used / (double(audio.size()) / rate), rate);
    return 0;
}

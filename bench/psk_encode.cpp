// psk_encode: writes the PSK transmitter's audio for a text to a 16-bit mono
// WAV file: the preamble, the text, the end (two phase reversals and the
// fade) and half a second of silence.
//
//   psk_encode --rate R --baud 31.25|62.5|125 --freq HZ TEXT OUT.wav

#include "bench/psk_harness.h"
#include "tests/rtty/rttypeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("rate"), QStringLiteral("sample rate"), QStringLiteral("R"), QStringLiteral("12000")});
    p.addOption({QStringLiteral("baud"), QStringLiteral("symbol rate"), QStringLiteral("B"), QStringLiteral("31.25")});
    p.addOption({QStringLiteral("freq"), QStringLiteral("carrier Hz"), QStringLiteral("HZ"), QStringLiteral("1500")});
    p.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("the text"));
    p.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("the WAV file"));
    p.process(app);
    const double rate = p.value(QStringLiteral("rate")).toDouble();
    const double baud = p.value(QStringLiteral("baud")).toDouble();
    const double freq = p.value(QStringLiteral("freq")).toDouble();
    if (p.positionalArguments().size() != 2 || rate < 1000.0 || baud <= 0.0 || freq <= 0.0 || freq >= rate / 2.0) {
        std::fprintf(stderr, "usage: psk_encode --rate R --baud B --freq HZ TEXT OUT.wav\n");
        return 2;
    }
    const std::vector<int16_t> audio =
        pskharness::transmit(p.positionalArguments().at(0).toLatin1(), rate, baud, freq, 0.5f, 0.5);
    if (!rttytest::writeWav(p.positionalArguments().at(1), audio, rate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(p.positionalArguments().at(1)));
        return 1;
    }
    return 0;
}

// mfsk_encode: writes our MFSK16 transmission of a text to a 16-bit mono
// WAV file: the start idle, the text, the idle after the end of the text
// until the transmitter switches itself off, and half a second of silence.
//
//   mfsk_encode --rate R --freq HZ [--level L] TEXT OUT.wav

#include "bench/mfsk_harness.h"
#include "tests/rtty/rttypeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("rate"), QStringLiteral("sample rate"), QStringLiteral("R"), QStringLiteral("12000")});
    p.addOption({QStringLiteral("freq"), QStringLiteral("centre Hz"), QStringLiteral("HZ"), QStringLiteral("1500")});
    p.addOption({QStringLiteral("level"), QStringLiteral("amplitude, fraction of full scale"), QStringLiteral("L"),
                 QStringLiteral("0.5")});
    p.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("the text"));
    p.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("the WAV file"));
    p.process(app);
    const double rate = p.value(QStringLiteral("rate")).toDouble();
    const double freq = p.value(QStringLiteral("freq")).toDouble();
    const double level = p.value(QStringLiteral("level")).toDouble();
    if (p.positionalArguments().size() != 2 || rate < 4000.0 || freq < 120.0 || freq + 120.0 >= rate / 2.0
        || level <= 0.0 || level > 1.0) {
        std::fprintf(stderr, "usage: mfsk_encode --rate R --freq HZ [--level L] TEXT OUT.wav\n");
        return 2;
    }
    const std::vector<short> sent = mfskharness::transmit(rate, freq, p.positionalArguments().at(0).toLatin1());
    std::vector<int16_t> audio;
    audio.reserve(sent.size() + size_t(rate / 2));
    for (short v : sent)
        audio.push_back(int16_t(std::lround(v * level)));
    audio.insert(audio.end(), size_t(rate / 2), int16_t(0));
    if (!rttytest::writeWav(p.positionalArguments().at(1), audio, rate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(p.positionalArguments().at(1)));
        return 1;
    }
    return 0;
}

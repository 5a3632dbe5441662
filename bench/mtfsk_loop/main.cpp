// mtfsk_loop: runs text through the multi-tone FSK transmitter and receiver
// and prints the received text and the receiver's real-time factor.
//
//   mtfsk_loop [--mode olivia|contestia|rttym] [--tones N] [--bw HZ]
//              [--snr DB] [--offset HALFSTEPS] [--shift SYMBOLS]
//              [--rate HZ] [--rxstart HZ] [--seed N] [--text TEXT] [--afc] [--threshold]
//
// --threshold lowers the SNR (noise in 3 kHz) in 1 dB steps from +10 dB and
// reports the lowest SNR at which the text still decodes for three noise
// seeds in a row. "Decodes": the text arrives whole and in order (decisions
// on the preamble may put characters in front of it).

#include "bench/mtfsk_loop/loopback.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>

namespace {
bool decodes(mtfskloop::Config c)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        c.uSeed = seed;
        const mtfskloop::Result r = mtfskloop::run(c);
        if (!r.decoded(c.text)) {
            std::printf("  %.0f dB, seed %u: \"%s\"\n", c.dSnrDb, seed, r.text.toPercentEncoding(" ").constData());
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
    mtfskloop::Config c;
    c.dRate = 48000.0;
    c.iBandwidth = 125;
    int tones = 32;
    bool threshold = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString v = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--mode")) {
            c.profile = v == QLatin1String("contestia") ? contestiaProfile()
                        : v == QLatin1String("rttym")   ? rttymProfile()
                                                        : oliviaProfile();
            ++i;
        } else if (a == QLatin1String("--tones")) {
            tones = v.toInt();
            ++i;
        } else if (a == QLatin1String("--bw")) {
            c.iBandwidth = v.toInt();
            ++i;
        } else if (a == QLatin1String("--snr")) {
            c.dSnrDb = v.toDouble();
            ++i;
        } else if (a == QLatin1String("--offset")) {
            c.iOffsetHalfSteps = v.toInt();
            ++i;
        } else if (a == QLatin1String("--shift")) {
            c.dShiftSymbols = v.toDouble();
            ++i;
        } else if (a == QLatin1String("--rate")) {
            c.dRate = v.toDouble();
            ++i;
        } else if (a == QLatin1String("--text")) {
            c.text = v.toLatin1();
            ++i;
        } else if (a == QLatin1String("--rxstart")) {
            c.fRxStart = v.toFloat();
            ++i;
        } else if (a == QLatin1String("--seed")) {
            c.uSeed = v.toUInt();
            ++i;
        } else if (a == QLatin1String("--afc")) {
            c.bAfc = true;
        } else if (a == QLatin1String("--threshold")) {
            threshold = true;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            return 2;
        }
    }
    c.iTonesIdx = 0;
    while ((2 << c.iTonesIdx) < tones && c.iTonesIdx < 7)
        ++c.iTonesIdx;

    const mtfskloop::Result r = mtfskloop::run(c);
    std::printf("tones %d, bandwidth %d Hz, rate %.0f Hz, offset %d half spacings, shift %.2f symbols\n",
                2 << c.iTonesIdx, c.iBandwidth, c.dRate, c.iOffsetHalfSteps, c.dShiftSymbols);
    std::printf("snr %.1f dB (3 kHz)\nsent:     \"%s\"\nreceived: \"%s\" %s\n", c.dSnrDb, c.text.constData(),
                r.text.constData(), r.decoded(c.text) ? "(ok)" : "(MISMATCH)");
    std::printf("audio %.1f s, receive %.3f s wall / %.3f s CPU, real-time factor %.4f (wall) %.4f (CPU)\n",
                r.dAudioSeconds, r.dRxSeconds, r.dRxCpuSeconds, r.dRxSeconds / r.dAudioSeconds,
                r.dRxCpuSeconds / r.dAudioSeconds);
    if (threshold) {
        double last = 99.0;
        for (double snr = 10.0; snr >= -30.0; snr -= 1.0) {
            c.dSnrDb = snr;
            if (!decodes(c))
                break;
            last = snr;
        }
        if (last >= 99.0)
            std::printf("threshold: no decode at +10 dB\n");
        else
            std::printf("threshold: %.0f dB SNR (3 kHz)\n", last);
    }
    return r.decoded(c.text) ? 0 : 1;
}

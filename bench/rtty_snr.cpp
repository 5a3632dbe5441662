// rtty_snr: character error rate of the RTTY receiver against SNR (white
// noise in 3 kHz), beside minimodem's on the same files, for every receive
// setting the settings dialog offers (filter, "Auto bias correction",
// decoder type; the demodulator choice is stored only and changes
// nothing), with the receiver's CPU time per second of 48 kHz audio and
// the SNR at which each reaches 1 % character errors. Run by hand:
//
//   rtty_snr [--seeds N] [--rate R] [--from DB] [--to DB] [--lead SECONDS]
//            [--mark HZ] [--text 0|1] [--tilt DB] [--settings G1R,S0R,...]
//            [--show]
//   (-8 to 0 dB by default; --lead puts noise alone before each signal;
//   --text 1 sends a contest exchange in place of the pangram; --tilt
//   weakens the mark tone against the space tone by DB before the noise, as
//   a selective fade that lasts; --settings
//   measures only the named settings; --show prints every text a setting
//   got wrong)
//
// Signals: 45.45 Bd, 170 Hz shift, mark 1585 Hz unless --mark, from our
// transmitter and from minimodem's. Each noisy file is decoded by both
// receivers.
//
// Figures (rtty_snr --seeds 10: 12000 Hz, 272 characters x 10 seeds, mark
// 1585 Hz; CPU by clock() on a shared machine at a load average of about
// 30): the SNR of 1 % character errors on our signal / minimodem's, and the
// errors at -6 and 0 dB (decoder types M and P within 0.1 dB of R, U up to
// 0.3 dB behind; CPU 0.0042 to 0.0054 s per second of 48 kHz audio for
// every setting):
//
//   setting   | 1 % at        | -6 dB          | 0 dB
//   minimodem | -5.8 / -6.0   |  1.25 /  0.99 % | 0.00 / 0.00 %
//   S0R       | -3.6 / -2.9   |  5.85 /  5.81 % | 0.11 / 0.11 %
//   S1R       | -3.8 / -3.5   |  5.22 /  5.99 % | 0.11 / 0.11 %
//   G0R       | -5.9 / -5.8   |  1.07 /  1.25 % | 0.00 / 0.00 %
//   G1R       | -5.5 / -5.7   |  1.58 /  1.36 % | 0.00 / 0.00 %
//   R0R       | -4.9 / -5.2   |  2.32 /  2.61 % | 0.00 / 0.00 %
//   R1R       | -5.0 / -5.0   |  2.13 /  2.65 % | 0.00 / 0.00 %
//
// With --text 1 --mark 2295 the 1 % points are: minimodem -5.7 / -5.6 dB,
// S0R -3.5 / -3.3, S1R -3.4 / -3.1, G0R -5.4 / -5.5, G1R -5.3 / -5.4,
// R0R -4.6 / -4.9, R1R -4.4 / -5.0. From +1 dB up every Gaussian and
// Raised Cos column is error-free on both signals in both runs (S1R 0.11 %
// once on minimodem's signal at +1 dB).
//
// "Sinc" (a moving average over one bit, the receive block's own default,
// which the earlier figures of this bench measured) makes a triangular
// eye, whose peak the per-character bit timing (one start edge, phase sums
// over five bits) misses by a sample or two in noise; "Gaussian", the
// mode's filter, rounds the eye and stays within 0.5 dB of minimodem.
// Auto bias correction (on by default) balances the tone levels by their
// averages; the space average moves only while space is the stronger tone.
// Started from 0 at the slow average's 0.01 step, it had not learnt the
// space level by the first characters (our idle letters shift has space
// only in its start bits): the threshold sat a third of the way up the
// mark, mark-to-space edges were found a quarter bit early and a "V" was
// framed before the text (G1R in 7 of 10 draws at -3 dB, 2 at +1 dB, 1 at
// +4 dB; 1 % at -5.3 / -5.7 dB, -5.0 / -5.3 with --text 1 --mark 2295; S1R
// 1 % at -2.0 dB on ours and about 1 % from +1 dB up, R1R 0.29 %). Now each
// average is the plain mean of the levels seen until it has taken a
// hundred samples, and the correction waits until both have: the first
// characters are sliced on the plain tone difference, as with the
// correction off. With the mark 6 dB weaker than the space (--tilt 6)
// G1R reaches 1 % at -5.0 / -4.0 dB (before -4.3 / -4.0, G0R -4.8 / -3.9,
// minimodem -1.2 / -2.0). Without the correction the end of a signal into
// digital silence is taken for a start edge: the decoder then frames the
// last character from a data transition and prints a wrong one (an "M"
// after minimodem's closing line feeds), which the correction's balance
// avoids; so the default stays.
//
// Before our transmitter sent mark ahead of its first character, ours on
// ours stayed at 0.15 to 0.22 % from 0 dB up: the first start bit came
// straight out of the noise and was framed a bit early, a "V" before the
// text in most runs (tests/rtty/tst_rttytransmitter, loopbackInNoise).

#include "tests/rtty/rttypeer.h"
#include "tests/rtty/rttytestutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

using rttytest::writeWav;

std::vector<int16_t> readWav(const QString &path)
{
    double rate = 0.0;
    return rttytest::readWav(path, &rate);
}

QStringList peerArgs(const rttytest::Settings &s)
{
    return {QStringLiteral("-R"),        QString::number(s.rate),
            QStringLiteral("-M"),        QString::number(s.carrier + s.shift / 2),
            QStringLiteral("-S"),        QString::number(s.carrier - s.shift / 2),
            QStringLiteral("--baudot"),  QStringLiteral("--stopbits"),
            QString::number(s.stopBits), QString::number(s.baud)};
}

QByteArray runPeer(const QString &exe, const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(exe, args);
    if (!p.waitForStarted(5000))
        return QByteArray();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

} // namespace

namespace {

struct RxSetting
{
    const char *label;
    int filter; // filter index of the settings dialog: "Sinc", "Gaussian", "Raised Cos"
    int atc; // "Auto bias correction"
    int decoder; // "Robust", "Modest", "Precise", "Pure"
};

constexpr float kHoldOff[] = {2.5f, 2.0f, 1.5f, 1.0f};

// The SNR at which the error rate first falls to 1 %, interpolated between
// the measured points in dB of the rate; NaN when it never does or already
// does at the lowest SNR.
double onePercentAt(const std::vector<double> &snr, const std::vector<double> &cer)
{
    for (size_t i = 1; i < snr.size(); ++i) {
        if (cer[i - 1] > 1.0 && cer[i] <= 1.0) {
            const double a = std::log10(std::max(cer[i - 1], 1e-3));
            const double b = std::log10(std::max(cer[i], 1e-3));
            return snr[i - 1] + (snr[i] - snr[i - 1]) * (a - 0.0) / (a - b);
        }
    }
    return std::nan("");
}

// The signal through a band-pass (biquad, 0 dB at its centre) on the space
// tone, so narrow that the mark tone comes out weaker by tiltDb.
std::vector<int16_t> tilted(const std::vector<int16_t> &x, double rate, double space, double mark, double tiltDb)
{
    const double g = std::pow(10.0, -tiltDb / 20.0);
    const double q = std::sqrt(1.0 / (g * g) - 1.0) / std::fabs(mark / space - space / mark);
    const double w = 2.0 * M_PI * space / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::vector<int16_t> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = int16_t(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
    return y;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seeds = 10;
    double rate = 12000.0;
    int from = -8, to = 0;
    double lead = 0.0;
    double mark = 1585.0;
    int textKind = 0;
    double tilt = 0.0;
    QStringList only;
    bool show = false;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seeds"))
            seeds = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--rate"))
            rate = args[i + 1].toDouble();
        if (args[i] == QLatin1String("--lead"))
            lead = std::max(0.0, args[i + 1].toDouble());
        if (args[i] == QLatin1String("--from"))
            from = args[i + 1].toInt();
        if (args[i] == QLatin1String("--to"))
            to = args[i + 1].toInt();
        if (args[i] == QLatin1String("--mark"))
            mark = args[i + 1].toDouble();
        if (args[i] == QLatin1String("--text"))
            textKind = args[i + 1].toInt();
        if (args[i] == QLatin1String("--tilt"))
            tilt = std::max(0.0, args[i + 1].toDouble());
        if (args[i] == QLatin1String("--settings"))
            only = args[i + 1].split(QLatin1Char(','));
    }
    show = args.contains(QLatin1String("--show"));
    const QString peer = QStandardPaths::findExecutable(QStringLiteral("minimodem"));
    QTemporaryDir dir;

    rttytest::Settings s;
    s.rate = rate;
    s.carrier = mark - s.shift / 2.0;
    QByteArray text;
    for (int i = 0; i < 4; ++i)
        text += textKind == 1 ? "CQ TEST W1AW W1AW 599 14 NNN 5NN TU QRZ? 73 DE DL2ABC 599 28 ? AGN "
                              : "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 CQ DE TEST K ";

    std::vector<RxSetting> settings;
    static const char *filters = "SGR";
    static const char *decoders = "RMPU";
    static char labels[24][8];
    for (int f = 0; f < 3; ++f) {
        for (int atc = 0; atc < 2; ++atc) {
            for (int d = 0; d < 4; ++d) {
                char *l = labels[settings.size()];
                std::snprintf(l, 8, "%c%d%c", filters[f], atc, decoders[d]);
                if (only.isEmpty() || only.contains(QString::fromLatin1(l)))
                    settings.push_back({l, f, atc, d});
            }
        }
    }
    auto configured = [&](const RxSetting &r, double sampleRate) {
        rttytest::Settings c = s;
        c.rate = sampleRate;
        c.filterType = r.filter;
        c.atcMode = r.atc;
        c.holdOff = kHoldOff[r.decoder];
        return c;
    };

    std::printf("settings: filter S Sinc, G Gaussian, R Raised Cos; 0/1 auto bias correction off/on; decoder R "
                "Robust, M Modest, P Precise, U Pure. The mode's default is G1R.\n");

    // CPU time of the receiver per second of 48 kHz audio.
    std::vector<double> cpu;
    {
        rttytest::Settings c = s;
        c.rate = 48000.0;
        const std::vector<int16_t> audio = rttytest::addNoise(rttytest::transmit(c, text), c.rate, 10.0, 99);
        for (const RxSetting &r : settings) {
            const std::clock_t start = std::clock();
            rttytest::receive(configured(r, 48000.0), audio);
            cpu.push_back(double(std::clock() - start) / CLOCKS_PER_SEC / (audio.size() / c.rate));
        }
    }

    std::vector<int16_t> sources[2];
    sources[0] = rttytest::transmit(s, text);
    if (!peer.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("peer.wav"));
        runPeer(peer, QStringList {QStringLiteral("--tx"), QStringLiteral("-f"), path} + peerArgs(s), text + '\n');
        sources[1] = readWav(path);
    }
    // Optional noise alone before each signal, as on the air. The receiver
    // prints what it frames in noise (there is no text squelch), minimodem
    // has a confidence squelch: this shows the difference.
    for (std::vector<int16_t> &src : sources) {
        if (!src.empty() && tilt > 0.0)
            src = tilted(src, s.rate, mark - s.shift, mark, tilt);
        if (!src.empty())
            src.insert(src.begin(), size_t(s.rate * lead), int16_t(0));
    }
    // The peer's file ends right after its last character; that one (the
    // line end) is not counted.
    const QString expected = QString::fromLatin1(text);
    const char *names[2] = {"our transmitter", "minimodem's transmitter"};

    std::printf("character error rate (%d characters x %d seeds, %g Hz, 45.45 Bd / 170 Hz, mark %g Hz%s, %g s "
                "noise first)\n",
                int(text.size()), seeds, rate, mark,
                tilt > 0.0 ? qPrintable(QStringLiteral(" %1 dB weaker").arg(tilt)) : "", lead);
    for (int src = 0; src < 2; ++src) {
        if (sources[src].empty())
            continue;
        std::printf("\nsignal of %s\nSNR dB | minimodem |", names[src]);
        for (const RxSetting &r : settings)
            std::printf(" %6s", r.label);
        std::printf("\n");
        std::vector<double> snrs;
        std::vector<std::vector<double>> rates(settings.size() + 1);
        for (int snr = from; snr <= to; ++snr) {
            std::vector<double> errors(settings.size() + 1, 0.0);
            for (int seed = 1; seed <= seeds; ++seed) {
                const std::vector<int16_t> noisy =
                    rttytest::addNoise(sources[src], s.rate, snr, unsigned(seed * 100 + snr));
                for (size_t k = 0; k < settings.size(); ++k) {
                    const QString got = rttytest::receive(configured(settings[k], s.rate), noisy);
                    const int wrong = rttytest::editDistance(got, expected);
                    errors[k + 1] += wrong;
                    if (show && wrong > 0)
                        std::printf("  %s %d dB seed %d, %d wrong: %s\n", settings[k].label, snr, seed, wrong,
                                    qPrintable(got));
                }
                if (!peer.isEmpty()) {
                    const QString path = dir.filePath(QStringLiteral("noisy.wav"));
                    writeWav(path, noisy, s.rate);
                    const QByteArray got =
                        runPeer(peer,
                                QStringList {QStringLiteral("--rx"), QStringLiteral("-q"), QStringLiteral("-f"), path}
                                    + peerArgs(s),
                                QByteArray());
                    QString peerText = QString::fromLatin1(got);
                    if (src == 1 && peerText.endsWith(QLatin1Char('\n')))
                        peerText.chop(1); // same rule as ours: line end not counted
                    errors[0] += rttytest::editDistance(peerText, expected);
                }
            }
            const double n = double(text.size()) * seeds / 100.0;
            snrs.push_back(snr);
            std::printf("%6d | %8.2f%% |", snr, errors[0] / n);
            for (size_t k = 0; k < errors.size(); ++k) {
                rates[k].push_back(errors[k] / n);
                if (k > 0)
                    std::printf(" %5.2f%%", errors[k] / n);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        std::printf("  1 %% | %6.1f dB |", onePercentAt(snrs, rates[0]));
        for (size_t k = 1; k < rates.size(); ++k)
            std::printf(" %6.1f", onePercentAt(snrs, rates[k]));
        std::printf("\n");
    }
    std::printf("\nreceiver CPU, s per second of 48 kHz audio:\n         |          |");
    for (double c : cpu)
        std::printf(" %6.4f", c);
    std::printf("\n");
    if (peer.isEmpty())
        std::printf("(minimodem not installed: its column is empty)\n");
    return 0;
}

// rtty_snr: character error rate of the RTTY receiver against SNR (white
// noise in 3 kHz), beside minimodem's on the same files, and the
// receiver's CPU time per second of 48 kHz audio. Run by hand:
//
//   rtty_snr [--seeds N] [--rate R] [--from DB] [--to DB] [--lead SECONDS]
//   (4 to 16 dB by default; --lead puts noise alone before each signal)
//
// Signals: 45.45 Bd, 170 Hz shift, mark 1585 Hz, from our transmitter and
// from minimodem's. Each noisy file is decoded by both receivers.
//
// Figures (12000 Hz, 272 characters x 10 seeds, rtty_snr --seeds 10
// --from -6 --to 8), character errors:
//
//   SNR dB | tx ours: rx ours  rx minimodem | tx minimodem: rx ours  rx minimodem
//       -6 |            5.85%        1.25% |                 5.81%        0.99%
//       -3 |            0.55%        0.00% |                 1.07%        0.00%
//        0 |            0.11%        0.00% |                 0.11%        0.00%
//        4 |            0.00%        0.00% |                 0.00%        0.00%
//        8 |            0.00%        0.00% |                 0.00%        0.00%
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seeds = 3;
    double rate = 12000.0;
    int from = 4, to = 16;
    double lead = 0.0;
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
    }
    const QString peer = QStandardPaths::findExecutable(QStringLiteral("minimodem"));
    QTemporaryDir dir;

    rttytest::Settings s;
    s.rate = rate;
    s.carrier = 1500.0;
    QByteArray text;
    for (int i = 0; i < 4; ++i)
        text += "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 CQ DE TEST K ";

    // CPU time of the receiver per second of 48 kHz audio.
    {
        rttytest::Settings c = s;
        c.rate = 48000.0;
        const std::vector<int16_t> audio = rttytest::addNoise(rttytest::transmit(c, text), c.rate, 10.0, 99);
        const std::clock_t start = std::clock();
        const QString got = rttytest::receive(c, audio);
        const double used = double(std::clock() - start) / CLOCKS_PER_SEC;
        std::printf("receiver CPU: %.4f s per second of 48 kHz audio (%.1f s of audio, %d errors)\n",
                    used / (audio.size() / c.rate), audio.size() / c.rate,
                    rttytest::editDistance(got, QString::fromLatin1(text)));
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
        if (!src.empty())
            src.insert(src.begin(), size_t(s.rate * lead), int16_t(0));
    }
    // The peer's file ends right after its last character; that one (the
    // line end) is not counted.
    const QString expected = QString::fromLatin1(text);

    std::printf("character error rate (%d characters x %d seeds, %g Hz, 45.45 Bd / 170 Hz, %g s noise first)\n",
                int(text.size()), seeds, rate, lead);
    std::printf("SNR dB | tx ours: rx ours  rx minimodem | tx minimodem: rx ours  rx minimodem\n");
    for (int snr = from; snr <= to; ++snr) {
        double cer[2][2] = {{0, 0}, {0, 0}};
        for (int src = 0; src < 2; ++src) {
            if (sources[src].empty())
                continue;
            for (int seed = 1; seed <= seeds; ++seed) {
                const std::vector<int16_t> noisy =
                    rttytest::addNoise(sources[src], s.rate, snr, unsigned(seed * 100 + snr));
                cer[src][0] += rttytest::editDistance(rttytest::receive(s, noisy), expected);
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
                    cer[src][1] += rttytest::editDistance(peerText, expected);
                }
            }
        }
        const double n = double(text.size()) * seeds / 100.0;
        std::printf("%6d | %15.2f%% %11.2f%% | %20.2f%% %11.2f%%\n", snr, cer[0][0] / n, cer[0][1] / n, cer[1][0] / n,
                    cer[1][1] / n);
        std::fflush(stdout);
    }
    if (peer.isEmpty())
        std::printf("(minimodem not installed: its columns are empty)\n");
    return 0;
}

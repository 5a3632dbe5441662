// psk_snr: character errors of the PSK receiver against SNR (white noise in
// 3 kHz, measured against the signal's mean power) for PSK31, PSK63 and
// PSK125 at 1500 Hz, and the receiver's CPU time for one second of 48 kHz
// audio. With --fldigi (run under tests/common/with-fldigi) also fldigi's
// errors on the same noisy files of our signal, and ours on fldigi's
// signal. Run by hand:
//
//   psk_snr [--from DB] [--to DB] [--seeds N] [--rate HZ] [--fldigi]
//
// Errors are edit operations between the sent text and the best-matching
// stretch of what was printed, in per cent of the text's length.
//
// Figures (psk_snr --fldigi, 12000 Hz, 89 characters, ours 3 seeds, fldigi
// 1 seed, on the shared machine at a load average of about 14; fldigi
// 4.1.23): the SNR from which each column stays below 1 %, and the errors
// at -10 / -6 dB:
//
//   mode   | ours on ours       | ours on fldigi's   | fldigi on ours
//   PSK31  | -9 (1.9 / 0.0 %)   | -9 (4.9 / 0.0 %)   | -10 (0.0 / 0.0 %)
//   PSK63  | -7 (25.8 / 0.0 %)  | -6 (39.0 / 0.0 %)  | -7 (19.1 / 0.0 %)
//   PSK125 | -4 (91.0 / 8.6 %)  | -5 (97.0 / 15.4 %) | -4 (74.2 / 12.4 %)
//
// All three columns are error-free from -2 dB up at every rate; at -3 dB
// PSK125 gets 0.1 / 0.0 / 0.0 % (30 seeds, load average about 25), and over
// 40 seeds of the loopback's 556 characters 0.09 to 0.12 % at 11025, 12000,
// 44100 and 48000 Hz alike.
// CPU: 0.0029 to 0.0031 s per second of 48 kHz audio (0.3 % of a core).

#include "bench/psk_harness.h"
#include "tests/common/fldigipeer.h"
#include "tests/rtty/rttypeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const QByteArray kText("CQ CQ de DL9XYZ: The quick brown fox jumps over the lazy dog 0123456789, QTH Berlin? 73 K");

double percent(int e)
{
    return 100.0 * double(e) / double(kText.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("from"), QStringLiteral("lowest SNR"), QStringLiteral("DB"), QStringLiteral("-12")});
    p.addOption({QStringLiteral("to"), QStringLiteral("highest SNR"), QStringLiteral("DB"), QStringLiteral("3")});
    p.addOption({QStringLiteral("seeds"), QStringLiteral("noise seeds"), QStringLiteral("N"), QStringLiteral("3")});
    p.addOption({QStringLiteral("fldigi"), QStringLiteral("measure fldigi too (under with-fldigi)")});
    p.addOption({QStringLiteral("rate"), QStringLiteral("sample rate"), QStringLiteral("HZ"), QStringLiteral("12000")});
    p.process(app);
    const double from = p.value(QStringLiteral("from")).toDouble();
    const double to = p.value(QStringLiteral("to")).toDouble();
    const int seeds = std::max(1, p.value(QStringLiteral("seeds")).toInt());
    const bool withPeer = p.isSet(QStringLiteral("fldigi"));
    const double rate = p.value(QStringLiteral("rate")).toDouble();
    const double carrier = 1500.0;

    fldigipeer::Peer peer;
    if (withPeer && !peer.start()) {
        std::fprintf(stderr, "fldigi: %s\n", qPrintable(peer.error()));
        return 1;
    }
    struct Mode
    {
        const char *name;
        const char *peerName;
        double baud;
    };
    const Mode modes[] = {{"PSK31", "BPSK31", 31.25}, {"PSK63", "BPSK63", 62.5}, {"PSK125", "BPSK125", 125.0}};
    std::printf("character errors in %% of %d characters (%d seeds; fldigi 1 seed)\n", int(kText.size()), seeds);
    std::printf("mode    SNR  | ours on ours | ours on fldigi's | fldigi on ours\n");
    for (const Mode &m : modes) {
        const std::vector<int16_t> ours = pskharness::transmit(kText, rate, m.baud, carrier, 0.5f, 0.5);
        std::vector<int16_t> theirs;
        if (withPeer) {
            // A recording whose clean decode is not exact lost a block on
            // the way (fldigi plays in real time): up to three are made.
            peer.setup(QString::fromLatin1(m.peerName), int(carrier));
            for (int attempt = 0; attempt < 3; ++attempt) {
                peer.startRecording(int(rate));
                QThread::msleep(500);
                peer.transmit(QString::fromLatin1(kText), 180000);
                QThread::msleep(1500);
                const QByteArray raw = peer.stopRecording();
                theirs.assign(size_t(raw.size() / 2), 0);
                std::memcpy(theirs.data(), raw.constData(), theirs.size() * 2);
                if (pskharness::characterErrors(kText, pskharness::receive(theirs, rate, m.baud, carrier)) == 0)
                    break;
            }
        }
        for (double snr = from; snr <= to + 1e-9; snr += 1.0) {
            int eOurs = 0;
            int eTheirs = 0;
            for (int s = 0; s < seeds; ++s) {
                std::vector<int16_t> a = ours;
                pskharness::addNoise(&a, rate, snr, unsigned(1000 * s + 7));
                eOurs += pskharness::characterErrors(kText, pskharness::receive(a, rate, m.baud, carrier));
                if (withPeer) {
                    std::vector<int16_t> b = theirs;
                    pskharness::addNoise(&b, rate, snr, unsigned(1000 * s + 7));
                    eTheirs += pskharness::characterErrors(kText, pskharness::receive(b, rate, m.baud, carrier));
                }
            }
            QString peerOnOurs = QStringLiteral("-");
            if (withPeer) {
                std::vector<int16_t> a = ours;
                pskharness::addNoise(&a, rate, snr, 7u);
                a.insert(a.begin(), size_t(rate), int16_t(0));
                const QString wav = peer.scratch(QStringLiteral("snr.wav"));
                rttytest::writeWav(wav, a, rate);
                peer.received();
                peer.play(wav, int(double(a.size()) / rate * 1000.0) + 30000);
                QThread::msleep(2000);
                peerOnOurs = QString::number(percent(pskharness::characterErrors(kText, peer.received())), 'f', 1);
            }
            std::printf("%-6s %5.1f | %12.1f | %16s | %14s\n", m.name, snr, percent(eOurs) / seeds,
                        withPeer ? qPrintable(QString::number(percent(eTheirs) / seeds, 'f', 1)) : "-",
                        qPrintable(peerOnOurs));
            std::fflush(stdout);
        }
    }
    // CPU: ten seconds of PSK31 in noise at 48 kHz.
    std::vector<int16_t> cpu = pskharness::transmit(QByteArray(40, 'e'), 48000.0, 31.25, carrier, 0.5f, 0.0);
    cpu.resize(size_t(48000 * 10), 0);
    pskharness::addNoise(&cpu, 48000.0, 0.0, 3u, 0.5 * 16000.0 * 16000.0);
    const std::clock_t start = std::clock();
    pskharness::receive(cpu, 48000.0, 31.25, carrier);
    const double used = double(std::clock() - start) / CLOCKS_PER_SEC / 10.0;
    std::printf("cpu: %.5f s per second of 48 kHz audio (%.2f %% of a core)\n", used, used * 100.0);
    return 0;
}

// MFSK16 character errors against S/N in 3 kHz (300 characters each, five
// noise seeds) at 11025 Hz, and the CPU time of one second of receive audio
// at 48 kHz. With --fldigi (run under tests/common/with-fldigi) a second
// column gives fldigi's errors on our transmission of the first 150
// characters with the same noise, played into its receiver in real time;
// what fldigi printed of each play goes to standard error.

#include "bench/audionoise.h"
#include "bench/mfsk_harness.h"
#include "tests/common/fldigipeer.h"
#include "tests/rtty/rttypeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Edit distance: the character errors of a decode against the text.
int distance(const QByteArray &a, const QByteArray &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min({up + 1, row[size_t(j) - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[size_t(b.size())];
}

// The errors of the best-matching window of a decode, so that noise
// printed before and after the text does not count.
int bestWindowErrors(const QByteArray &text, const QByteArray &got)
{
    int best = text.size();
    for (int start = 0; start + 1 <= got.size() && start < 60; ++start)
        best = std::min(best, distance(text, got.mid(start, text.size())));
    return best;
}

// fldigi's character errors on our transmission of text at the S/N, or -1
// with the reason on standard error. fldigi plays and listens in real time:
// on a loaded machine its sound stream now and then starves and a copy
// turns to noise, so the better of two plays counts.
int fldigiErrors(fldigipeer::Peer &peer, const QByteArray &text, int snr)
{
    const double rate = 12000.0;
    std::vector<short> sent = mfskharness::transmit(rate, 1500.0, text);
    std::vector<int16_t> audio(size_t(rate), 0);
    // A low level, so that the noise at -15 dB does not clip.
    for (short v : sent)
        audio.push_back(int16_t(v / 32));
    audio.insert(audio.end(), size_t(rate), int16_t(0));
    audionoise::addNoise(&audio, rate, snr, unsigned(100 + snr));
    const QString wav = peer.scratch(QStringLiteral("snr.wav"));
    if (!rttytest::writeWav(wav, audio, rate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(wav));
        return -1;
    }
    int best = -1;
    for (int play = 0; play < 2 && best != 0; ++play) {
        // Each play is read from an emptied receive text, with fldigi back
        // on the carrier: its frequency control can wander off in the noise
        // of a weak play, and every later play then decoded as noise.
        if (!peer.setup(QStringLiteral("MFSK16"), 1500)) {
            std::fprintf(stderr, "fldigi: %s\n", qPrintable(peer.error()));
            return -1;
        }
        fldigipeer::pause(300);
        const int from = peer.rxLength();
        if (!peer.play(wav, int(double(audio.size()) / rate * 1000.0) + 30000)) {
            std::fprintf(stderr, "%s\n", qPrintable(peer.error()));
            return -1;
        }
        // fldigi's decoder runs behind the sound on a loaded machine: its
        // text is read once it has not grown for 3 s (20 s at the most).
        QElapsedTimer wait;
        wait.start();
        int length = -1, still = 0;
        while (still < 6 && wait.elapsed() < 20000) {
            fldigipeer::pause(500);
            const int now = peer.rxLength();
            still = now == length ? still + 1 : 0;
            length = now;
        }
        QByteArray got = peer.rxText(from);
        got.replace('\r', QByteArray());
        got.replace('\n', QByteArray());
        const int errors = bestWindowErrors(text, got);
        std::fprintf(stderr, "%d dB play %d: fldigi printed %s\n", snr, play + 1, got.constData());
        best = best < 0 ? errors : std::min(best, errors);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool withFldigi = app.arguments().contains(QStringLiteral("--fldigi"));
    fldigipeer::Peer peer;
    if (withFldigi && !(peer.start() && peer.setup(QStringLiteral("MFSK16"), 1500))) {
        std::fprintf(stderr, "fldigi: %s\n", qPrintable(peer.error()));
        return 1;
    }
    const QByteArray text = mfskharness::loopText();
    const QByteArray fldigiText = text.left(150);
    if (withFldigi)
        std::printf("snr_db our_errors_of_%d fldigi_errors_of_%d\n", int(text.size()) * 5, int(fldigiText.size()));
    else
        std::printf("snr_db our_errors_of_%d\n", int(text.size()) * 5);
    for (int snr = -15; snr <= -3; snr += 2) {
        int errors = 0;
        for (unsigned seed = 1; seed <= 5; ++seed)
            errors +=
                bestWindowErrors(text, mfskharness::loop(11025.0, snr, false, false, 0.0, true, text, seed).received);
        if (withFldigi)
            std::printf("%d %d %d\n", snr, errors, fldigiErrors(peer, fldigiText, snr));
        else
            std::printf("%d %d\n", snr, errors);
        std::fflush(stdout);
    }
    std::vector<short> audio(48000);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 3000.0);
    for (short &v : audio)
        v = short(noise(rng));
    CMfskModem rx;
    MfskModemParams p = mfskharness::params(48000.0, 1000.0, false);
    p.bUseAfc = true;
    rx.setParams(p);
    QElapsedTimer timer;
    timer.start();
    const int rounds = 20;
    for (int k = 0; k < rounds; ++k) {
        for (int off = 0; off < 48000; off += 4800)
            rx.processRxSamples(audio.data() + off, 4800);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / rounds;
    std::printf("cpu_ms_per_second_at_48k %.2f (%.2f %% of one core)\n", ms, ms / 10.0);
    return 0;
}

// MFSK16 character errors against S/N in 3 kHz (300 characters each, five
// noise seeds) at 11025 Hz, and the CPU time of one second of receive audio
// at 48 kHz. fldigi's column is not measured here.

#include "bench/mfsk_harness.h"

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

} // namespace

int main()
{
    const QByteArray text = mfskharness::loopText();
    std::printf("snr_db errors_of_%d\n", int(text.size()) * 5);
    for (int snr = -15; snr <= -3; snr += 2) {
        int errors = 0;
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const QByteArray got = mfskharness::loop(11025.0, snr, false, false, 0.0, true, text, seed).received;
            // The best-matching window of the decode, so that noise printed
            // before and after the text does not count.
            int best = text.size();
            for (int start = 0; start + 1 <= got.size() && start < 40; ++start)
                best = std::min(best, distance(text, got.mid(start, text.size())));
            errors += best;
        }
        std::printf("%d %d\n", snr, errors);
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

// hell_rx: the CPU time of one second of receive audio at 48 kHz for each
// Hellschreiber submode (our own Feld Hell signal in white noise), in
// milliseconds and as a share of one core.

#include "plugins/hell/modem/hellmodem.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

struct SSource : CHellModemHost
{
    void getTxData(uint32_t &data, uint32_t &) override { data = uint32_t("CQ DE K1ABC "[n++ % 12]); }
    int n = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts for the glyphs
    const double rate = 48000.0;
    SSource source;
    CHellModem tx(&source);
    HellModemParams p;
    p.dTxRate = p.dRxRate = rate;
    p.bTransmitting = true;
    tx.setParams(p);
    std::vector<short> audio(size_t(rate) * 2);
    tx.getTxSamples(audio.data(), int(audio.size()));
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 2000.0);
    for (short &v : audio)
        v = short(std::max(-32768.0, std::min(32767.0, v / 4.0 + noise(rng))));
    const char *const names[] = {"Feld HELL", "FM 105 bd", "FM 245 bd", "PSK 105 bd", "PSK 245 bd"};
    std::printf("submode cpu_ms_per_second_at_48k share_of_one_core_%%\n");
    for (int sub = 0; sub < 5; ++sub) {
        CHellModem rx;
        HellModemParams rp;
        rp.iSubmode = sub;
        rp.dRxRate = rate;
        rx.setParams(rp);
        const int rounds = 20;
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < rounds; ++k)
            for (size_t off = 0; off + 4800 <= size_t(rate); off += 4800)
                rx.processRxSamples(audio.data() + off, 4800);
        const double ms = double(timer.nsecsElapsed()) / 1e6 / rounds;
        std::printf("\"%s\" %.2f %.2f\n", names[sub], ms, ms / 10.0);
    }
    return 0;
}

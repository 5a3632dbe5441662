#pragma once

// Transmitter-to-receiver loop of the multi-tone FSK modem, shared by the
// mtfsk_loop bench and the loopback tests: text through one modem's
// transmitter, a frequency offset, a fractional-symbol time shift and white
// Gaussian noise, into a second modem's receiver. Header-only.

#include "plugins/fsk/mtfskmodem.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace mtfskloop {

struct Config
{
    MtFskProfile profile = oliviaProfile();
    int iTonesIdx = 4;
    int iBandwidth = 1000;
    double dRate = 8000.0;
    double dSnrDb = 99.0; // noise in 3 kHz; 99 or above: no noise
    int iOffsetHalfSteps = 0; // transmit start minus receive start, in half spacings
    double dShiftSymbols = 0.0; // silence before the signal, in symbols
    float fRxStart = 500.0f;
    int iMargin = 2;
    bool bAfc = false;
    bool bSquelch = true;
    double dAmplitude = 0.25; // transmit level scale before the noise
    int iBlock = 1024;
    unsigned uSeed = 1;
    QByteArray text = "CQ DE K4";
};

struct Result
{
    QByteArray received; // every decided character, code 0 included
    QByteArray text; // received without code 0
    double dAudioSeconds = 0.0;
    double dRxSeconds = 0.0; // wall time spent in processRxSamples
    double dRxCpuSeconds = 0.0; // thread CPU time spent there (robust on a busy machine)
    int iCommands73 = 0;
    std::vector<float> afRxStartAtDecision;
    int iStopAutoCq = 0;
    // Decoded: the text arrives whole and in order. Decisions on the
    // preamble or on noise before it may add characters in front.
    bool decoded(const QByteArray &sent) const { return text.contains(sent); }
};

class TxHost : public CMtFskHost
{
public:
    explicit TxHost(const QByteArray &text) : m_text(text) {}
    bool getTxData(int &iData) override
    {
        if (m_iPos >= m_text.size())
            return false;
        iData = quint8(m_text.at(m_iPos++));
        return true;
    }
    void dataReceived(int) override {}
    void transmissionFinished() override { m_bFinished = true; }
    QByteArray m_text;
    int m_iPos = 0;
    bool m_bFinished = false;
};

class RxHost : public CMtFskHost
{
public:
    bool getTxData(int &) override { return false; }
    void dataReceived(int iChar) override { m_received.append(char(iChar)); }
    void forwardCommand(int iCode, int64_t, int64_t) override
    {
        if (iCode == 73) {
            ++m_i73;
            if (m_pModem)
                m_rxStarts.push_back(m_pModem->settings().fRxStart);
        }
    }
    void stopAutoCQ() override { ++m_iStop; }
    QByteArray m_received;
    int m_i73 = 0;
    int m_iStop = 0;
    CMtFskModem *m_pModem = nullptr;
    std::vector<float> m_rxStarts;
};

// The whole transmission, shaped and scaled, as doubles.
inline std::vector<double> transmit(const Config &c)
{
    MtFskProfile profile = c.profile;
    profile.stModeName.clear(); // raised-cosine pulse, no "<mode>.set" file
    // The transmitter draws the phases of repeated tones from rand(); a fixed
    // seed makes every run of a configuration the same.
    std::srand(c.uSeed);
    TxHost host(c.text);
    auto tx = std::make_unique<CMtFskModem>(profile, &host);
    tx->setTonesIndex(c.iTonesIdx);
    tx->setBandwidth(c.iBandwidth);
    tx->setSampleRates(c.dRate, c.dRate);
    const MtFskSettings s = tx->settings();
    const double txStart = c.fRxStart + c.iOffsetHalfSteps * s.spacing() / 2.0;
    tx->setTxCentre(txStart + s.span() / 2.0);
    tx->setupModem();
    tx->setTxOn(true);
    std::vector<double> out;
    std::vector<int16_t> buf(size_t(c.iBlock));
    // Far more than any text needs; stops at the end of the transmission.
    const size_t limit = size_t(c.dRate * 4000.0);
    while (tx->isTxOn() && out.size() < limit) {
        const int n = tx->getTxSamples(buf.data(), c.iBlock);
        for (int i = 0; i < n; ++i)
            out.push_back(buf[size_t(i)] * c.dAmplitude);
    }
    return out;
}

inline Result run(const Config &c)
{
    Result r;
    const std::vector<double> signal = transmit(c);
    MtFskProfile profile = c.profile;
    profile.stModeName.clear();
    RxHost host;
    auto rx = std::make_unique<CMtFskModem>(profile, &host);
    host.m_pModem = rx.get();
    rx->setTonesIndex(c.iTonesIdx);
    rx->setBandwidth(c.iBandwidth);
    rx->setMargin(c.iMargin);
    rx->setSampleRates(c.dRate, c.dRate);
    rx->setRxStart(c.fRxStart);
    rx->setAfc(c.bAfc);
    rx->setSquelch(c.bSquelch);
    rx->setupModem();

    const double symbol = double(2 << c.iTonesIdx) / c.iBandwidth;
    const size_t lead = size_t(c.dShiftSymbols * symbol * c.dRate);
    // After the signal: one block and a half, so the last block is decided.
    const size_t tail = size_t((1.5 * profile.iCodeLength + 8) * symbol * c.dRate);
    const size_t total = lead + signal.size() + tail;

    double sigPower = 0.0;
    for (double v : signal)
        sigPower += v * v;
    sigPower /= std::max<size_t>(1, signal.size());
    const bool noisy = c.dSnrDb < 99.0;
    // SNR against the noise in a 3 kHz band: white noise of variance v has
    // v * 3000 / (rate / 2) of its power there.
    const double var = noisy ? sigPower / (std::pow(10.0, c.dSnrDb / 10.0) * 6000.0 / c.dRate) : 0.0;
    std::mt19937 gen(c.uSeed);
    std::normal_distribution<double> noise(0.0, std::sqrt(var));

    std::vector<int16_t> block(size_t(c.iBlock));
    QElapsedTimer timer;
    qint64 ns = 0;
    auto cpuNow = [] {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
    };
    double cpu = 0.0;
    for (size_t pos = 0; pos < total; pos += size_t(c.iBlock)) {
        const size_t n = std::min(size_t(c.iBlock), total - pos);
        for (size_t i = 0; i < n; ++i) {
            const size_t k = pos + i;
            double v = (k >= lead && k - lead < signal.size()) ? signal[k - lead] : 0.0;
            if (noisy)
                v += noise(gen);
            block[i] = int16_t(std::max(-32767.0, std::min(32767.0, std::round(v))));
        }
        timer.start();
        const double cpu0 = cpuNow();
        rx->processRxSamples(block.data(), int(n));
        cpu += cpuNow() - cpu0;
        ns += timer.nsecsElapsed();
    }
    r.received = host.m_received;
    for (char ch : r.received) {
        if (ch != 0)
            r.text.append(ch);
    }
    r.dAudioSeconds = total / c.dRate;
    r.dRxSeconds = ns / 1e9;
    r.dRxCpuSeconds = cpu;
    r.iCommands73 = host.m_i73;
    r.afRxStartAtDecision = host.m_rxStarts;
    r.iStopAutoCq = host.m_iStop;
    return r;
}

} // namespace mtfskloop

#pragma once

// MFSK16 through the engine: a text source and receiver sink, and a
// loopback of a text from one modem into another, clean or in white noise
// of a given S/N in 3 kHz (fixed seed). Shared by tests/mfsk and
// bench/mfsk_snr.

#include "plugins/mfsk/modem/mfskmodem.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace mfskharness {

// A text source and a receiver sink for one modem.
struct SLoopHost : CMfskModemHost
{
    QByteArray text;
    int kind = 0;
    int pos = 0;
    bool sendEnd = true;
    bool endSent = false;
    bool stopped = false;
    int unitsPulled = 0;
    QByteArray received;
    QList<int> txReports;
    int snaps = 0;
    int afcMoves = 0;
    double lastRx = 0.0;

    void getTxData(uint32_t &data, uint32_t &command) override
    {
        ++unitsPulled;
        if (pos < text.size()) {
            data = uint32_t(uchar(text[pos++])) | (uint32_t(kind) << 16);
        } else if (sendEnd && !endSent) {
            command = 1;
            endSent = true;
        }
    }
    void stopTransmit() override { stopped = true; }
    void charReceived(int c) override { received.append(char(c)); }
    void forwardCommand(int code, int64_t a, int64_t) override
    {
        if (code == kMfskReportTxChar)
            txReports.append(int(a));
    }
    void frequenciesMoved(double rx, double, bool snap) override
    {
        lastRx = rx;
        ++(snap ? snaps : afcMoves);
    }
};

inline MfskModemParams params(double rate, double frequency, bool transmitting)
{
    MfskModemParams p;
    p.dRxRate = p.dTxRate = rate;
    p.dRxFrequency = p.dTxFrequency = frequency;
    p.bTransmitting = transmitting;
    return p;
}

// 300 printable characters (fixed seed).
inline QByteArray loopText()
{
    QByteArray t;
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> d(32, 126);
    for (int i = 0; i < 300; ++i)
        t.append(char(d(rng)));
    return t;
}

// Our transmission of text at frequency Hz (full scale) until the
// transmitter switches itself off after the text's end.
inline std::vector<short> transmit(double rate, double frequency, const QByteArray &text)
{
    SLoopHost host;
    host.text = text;
    CMfskModem tx(&host);
    tx.setParams(params(rate, frequency, true));
    std::vector<short> out;
    std::vector<short> buf(1024);
    while (!host.stopped && out.size() < size_t(rate * 3600.0)) {
        const int n = tx.getTxSamples(buf.data(), 1024);
        out.insert(out.end(), buf.begin(), buf.begin() + n);
        if (n < 1024)
            break;
    }
    return out;
}

struct SLoopResult
{
    QByteArray received;
    double rxAtStop = 0.0; // receive frequency when the transmitter stopped
    bool stopped = false;
};

// Sends text at txOffset Hz above 1000 Hz through the receiver at 1000 Hz.
// snrDb < 100 adds white noise of that S/N in 3 kHz (seeded); the tones
// reach the receiver at the amplitude given.
inline SLoopResult loop(double rate, double snrDb, bool invTx, bool invRx, double txOffset = 0.0, bool afc = true,
                        const QByteArray &text = loopText(), unsigned seed = 99, double amplitude = 2000.0)
{
    SLoopHost txHost;
    txHost.text = text;
    SLoopHost rxHost;
    CMfskModem tx(&txHost);
    CMfskModem rx(&rxHost);
    MfskModemParams tp = params(rate, 1000.0 + txOffset, true);
    tp.bInverted = invTx;
    tx.setParams(tp);
    MfskModemParams rp = params(rate, 1000.0, false);
    rp.bInverted = invRx;
    rp.bUseAfc = afc;
    rx.setParams(rp);

    const double signalPower = amplitude * amplitude / 2.0;
    const double sigma = snrDb < 100.0 ? std::sqrt(signalPower / std::pow(10.0, snrDb / 10.0) * rate / 6000.0) : 0.0;
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<short> buf(1024);
    std::vector<short> out(1024);
    const int lead = int(rate / 2);
    const int tail = int(rate);
    int after = -1;
    double rxAtStop = 0.0;
    for (int guard = 0; guard < 20000; ++guard) {
        int n = 0;
        if (guard * 1024 >= lead && after < 0) {
            n = tx.getTxSamples(buf.data(), 1024);
            if (txHost.stopped) {
                after = 0;
                rxAtStop = rxHost.lastRx;
            }
        }
        for (int i = 0; i < 1024; ++i) {
            const double s = i < n ? buf[size_t(i)] * amplitude / 32767.0 : 0.0;
            const double v = std::round(s + sigma * noise(rng));
            out[size_t(i)] = short(std::max(-32768.0, std::min(32767.0, v)));
        }
        rx.processRxSamples(out.data(), 1024);
        if (after >= 0) {
            after += 1024;
            if (after > tail)
                break;
        }
    }
    return {rxHost.received, rxAtStop, txHost.stopped};
}

} // namespace mfskharness

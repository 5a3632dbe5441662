#pragma once

// The PSK modem engine driven the way the mode object drives it, for the
// harness programs (bench/psk_encode, psk_decode, psk_snr) and the tests:
// a text to 16-bit audio (preamble, the text, the end), audio to the
// characters the receiver prints, white noise of a given SNR in 3 kHz, and
// the character errors of a reception.

#include "bench/audionoise.h"
#include "plugins/psk/modem/pskmodem.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace pskharness {

// The preamble of the mode's default preamble setting ("32").
inline QByteArray defaultPreamble()
{
    return QByteArray("4444444402020202020202020202020202020202");
}

// Audio of the text at the given rates: the preamble, every byte of the
// text, then the end (the modem's two reversals and fade), then `tail`
// seconds of silence.
inline std::vector<int16_t> transmit(const QByteArray &text, double rate, double baud, double carrier,
                                     float gain = 1.0f, double tail = 0.5)
{
    struct Source
    {
        QByteArray text;
        int pos = 0;
        static void next(void *user, uint8_t *ch, uint8_t *cmd)
        {
            Source *s = static_cast<Source *>(user);
            if (s->pos < s->text.size())
                *ch = uint8_t(s->text.at(s->pos++));
            else
                *cmd = 1;
        }
    } source;
    source.text = text;
    PSK_Modem modem;
    modem.setGetCharCallback(&Source::next, &source);
    modem.m_dTxSampleRate = rate;
    modem.m_dTxSymbolRate = baud;
    modem.m_dTxFrequency = carrier;
    modem.m_fTxGain = gain;
    modem.m_Preamble = defaultPreamble();
    modem.m_pModulator->reset();
    modem.applyTxParameters(true);
    modem.restartQueue();
    modem.m_bTransmitting = true;
    std::vector<int16_t> out;
    const int block = 512;
    std::vector<int16_t> buf(size_t(block), 0);
    while (!modem.endReached()) {
        modem.transmit(buf.data(), block);
        out.insert(out.end(), buf.begin(), buf.end());
        if (out.size() > size_t(rate * 3600.0))
            break;
    }
    out.insert(out.end(), size_t(tail * rate), int16_t(0));
    return out;
}

using audionoise::addNoise;
using audionoise::signalPower;

// Character errors of a reception: the edit operations between the sent
// text and the best-matching stretch of what was printed.
inline int characterErrors(const QByteArray &sent, const QByteArray &printed)
{
    std::vector<int> prev(size_t(printed.size()) + 1, 0);
    std::vector<int> cur(prev.size());
    for (int i = 1; i <= sent.size(); ++i) {
        cur[0] = i;
        for (int j = 1; j <= printed.size(); ++j) {
            const int sub = prev[size_t(j - 1)] + (sent[i - 1] == printed[j - 1] ? 0 : 1);
            cur[size_t(j)] = std::min({sub, prev[size_t(j)] + 1, cur[size_t(j - 1)] + 1});
        }
        std::swap(prev, cur);
    }
    return *std::min_element(prev.begin(), prev.end());
}

// Characters the receiver decodes from the audio, in blocks of `block`.
inline QByteArray receive(const std::vector<int16_t> &audio, double rate, double baud, double carrier, int block = 1024)
{
    struct Sink
    {
        QByteArray text;
        static void put(void *user, uint8_t ch, uint8_t) { static_cast<Sink *>(user)->text.append(char(ch)); }
    } sink;
    PSK_Modem modem;
    modem.setCharCallback(&Sink::put, &sink);
    modem.m_dRxSampleRate = rate;
    modem.m_dRxSymbolRate = baud;
    modem.m_dRxFrequency = carrier;
    modem.applyRxParameters(true);
    for (size_t i = 0; i < audio.size(); i += size_t(block)) {
        const int n = int(std::min(audio.size() - i, size_t(block)));
        modem.receive(audio.data() + i, n);
    }
    return sink.text;
}

// `seconds` of the transmitter sending one symbol pattern over and over:
// "02" is the idle (a phase reversal every symbol), "0" a steady carrier.
inline std::vector<int16_t> pattern(const QByteArray &symbols, double rate, double baud, double carrier, double seconds)
{
    PSK_Modem modem;
    modem.m_dTxSampleRate = rate;
    modem.m_dTxSymbolRate = baud;
    modem.m_dTxFrequency = carrier;
    modem.m_pModulator->reset();
    modem.applyTxParameters(true);
    modem.m_bTransmitting = true;
    const int n = int(baud * seconds) + 8;
    while (modem.m_Queue.size() < n)
        modem.m_Queue.append(symbols);
    std::vector<int16_t> out(size_t(rate * seconds), 0);
    modem.transmit(out.data(), int(out.size()));
    return out;
}

} // namespace pskharness

#pragma once

// Helpers shared by the RTTY tests: drive the modem's transmitter with a
// text and its receiver with audio, the way the mode object does.

#include "plugins/rtty/modem/rttymodem.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <random>
#include <vector>

namespace rttytest {

struct Settings
{
    double rate = 12000.0;
    double baud = 45.45;
    double shift = 170.0;
    double carrier = 1000.0; // centre between mark and space
    double stopBits = 1.5;
    int codeType = 0;
    int parity = 0;
    bool reverse = false;
    bool unshiftOnSpace = true;
    float holdOff = 2.5f; // the mode's default decoder type, "Robust"
    int filterType = 0; // the receive block's default (the mode sets its filter index)
    int atcMode = 0; // the receiver's default (the mode sets 1)
};

// Feeds the text, preceded and followed by idle characters, so the
// receiver sees the signal start and the last character is framed.
struct TextSource
{
    QByteArray text;
    int pos = 0;
    int leadIdle = 3;
    static void next(void *user, unsigned char *ch, unsigned char *)
    {
        TextSource *s = static_cast<TextSource *>(user);
        if (s->leadIdle > 0) {
            --s->leadIdle;
            return;
        }
        if (s->pos < s->text.size())
            *ch = static_cast<unsigned char>(s->text.at(s->pos++));
    }
};

inline void configureTx(RTTY_Modem &modem, const Settings &s)
{
    modem.m_Tx.dSampleRate = s.rate;
    modem.m_Tx.dBaudRate = s.baud;
    modem.m_Tx.dShift = s.shift;
    modem.m_Tx.dCarrier = s.carrier;
    modem.m_Tx.dStopBits = s.stopBits;
    modem.m_Tx.nCodeType = s.codeType;
    modem.m_Tx.nParity = s.parity;
    modem.m_Tx.bReverse = s.reverse;
    modem.m_Tx.bUnshiftOnSpace = s.unshiftOnSpace;
}

inline void configureRx(RTTY_Modem &modem, const Settings &s)
{
    modem.m_Rx.dSampleRate = s.rate;
    modem.m_Rx.dBaudRate = s.baud;
    modem.m_Rx.dShift = s.shift;
    modem.m_Rx.dCarrier = s.carrier;
    modem.m_Rx.dStopBits = s.stopBits;
    modem.m_Rx.nCodeType = s.codeType;
    modem.m_Rx.nParity = s.parity;
    modem.m_Rx.nParityAction = 2;
    modem.m_Rx.bReverse = s.reverse;
    modem.m_Rx.bUnshiftOnSpace = s.unshiftOnSpace;
    modem.m_Rx.nFilterType = s.filterType;
}

// Transmits the text with idle before and after it; block is the size of
// one fillTx request.
inline std::vector<int16_t> transmit(const Settings &s, const QByteArray &text, int tailIdle = 3, int block = 1024)
{
    RTTY_Modem modem;
    TextSource source;
    source.text = text;
    modem.setCharacterSource(&TextSource::next, &source);
    configureTx(modem, s);
    modem.m_pTransmitter->Reset();
    modem.m_pTransmitter->ClearBuffer();
    modem.applyTxParameters(false);
    modem.m_bTxOn = true;

    // Until the source has handed out the whole text, then tailIdle more
    // character lengths.
    const double frame = (1.0 + RTTY_Receiver::dataBits(s.codeType) + (s.parity ? 1 : 0) + s.stopBits) / s.baud;
    const int tail = int(frame * tailIdle * s.rate);
    std::vector<int16_t> audio;
    std::vector<int16_t> buf(size_t(std::max(block, 1)));
    while (source.pos < source.text.size() || source.leadIdle > 0) {
        modem.fillTx(buf.data(), int(buf.size()));
        audio.insert(audio.end(), buf.begin(), buf.end());
    }
    for (int done = 0; done < tail; done += int(buf.size())) {
        modem.fillTx(buf.data(), int(buf.size()));
        audio.insert(audio.end(), buf.begin(), buf.end());
    }
    return audio;
}

// What a set-up modem decodes of the audio, without the squelch markers.
inline QString receiveWith(RTTY_Modem &modem, const int16_t *audio, int count, int block = 1024)
{
    QString text;
    for (int i = 0; i < count; i += block) {
        modem.processRx(audio + i, std::min(block, count - i));
        text += modem.m_OutputText;
        modem.m_OutputText.clear();
    }
    text.remove(QChar(2));
    text.remove(QChar(3));
    return text;
}

// Decoded text without the squelch markers.
inline QString receive(const Settings &s, const int16_t *audio, int count, int block = 1024)
{
    RTTY_Modem modem;
    configureRx(modem, s);
    modem.applyRxParameters(false);
    modem.m_pReceiver->m_Decoder.m_fHoldOffFactor = s.holdOff;
    modem.m_pReceiver->m_nAtcMode = s.atcMode;
    return receiveWith(modem, audio, count, block);
}

inline QString receive(const Settings &s, const std::vector<int16_t> &audio)
{
    return receive(s, audio.data(), int(audio.size()));
}

// Adds white noise for the given SNR measured in a 3 kHz bandwidth.
inline std::vector<int16_t> addNoise(const std::vector<int16_t> &audio, double rate, double snrDb, unsigned seed = 1)
{
    double power = 0.0;
    int active = 0;
    for (int16_t v : audio) {
        power += double(v) * v;
        ++active;
    }
    power /= std::max(active, 1);
    // Noise power in 3 kHz = signal power / SNR; spread over rate / 2.
    const double noisePower = power / std::pow(10.0, snrDb / 10.0) * (rate / 2.0) / 3000.0;
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, std::sqrt(noisePower));
    // Scale the sum so that it does not clip at 4 standard deviations.
    const double scale = std::min(1.0, 30000.0 / (std::sqrt(2.0 * power) + 4.0 * std::sqrt(noisePower)));
    std::vector<int16_t> out(audio.size());
    for (size_t i = 0; i < audio.size(); ++i) {
        const double v = (audio[i] + dist(gen)) * scale;
        out[i] = int16_t(std::max(-32768.0, std::min(32767.0, std::round(v))));
    }
    return out;
}

// Character errors between two texts: Levenshtein distance.
inline int editDistance(const QString &a, const QString &b)
{
    std::vector<int> prev(size_t(b.size()) + 1), cur(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        prev[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int sub = prev[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[size_t(j)] = std::min({sub, prev[size_t(j)] + 1, cur[size_t(j - 1)] + 1});
        }
        std::swap(prev, cur);
    }
    return prev[size_t(b.size())];
}

} // namespace rttytest

/*
 * Turns characters into phase-shift keyed audio and received audio back into characters. On the
 * transmit side, samples come from a buffer holding one shaped symbol. When it runs out, the next
 * digit of a symbol queue is rendered, and an empty queue is refilled through the character
 * callback. On the receive side, each decided symbol is compared with the one before it, and the
 * resulting bit goes to the varicode codec that also encodes for transmit. Both directions copy
 * the public settings into their signal objects at the start of a call, and callbacks run inside
 * that call.
 */
#include "plugins/psk/modem/pskmodem.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kModPi = 3.14159265358979323846;

// Constellation points indexed by the symbol value.
constexpr float kPointX[5] = {1.0f, 0.0f, -1.0f, 0.0f, 0.0f};
// Symbols 0 and 2 are opposite phases, and 4 is the origin, meaning no carrier.
constexpr float kPointY[5] = {0.0f, -1.0f, 0.0f, 1.0f, 0.0f};

// Two 0 bits after the last character's closing 0: the receivers need them
// to see that character's end before the carrier fades.
constexpr int kEndReversals[2] = {0, 0};
} // namespace

// ---------------------------------------------------------------- modulator

PSK_Modulator::PSK_Modulator()
{
    setup();
}

// Starting from symbol 4 makes the first symbol rise from silence instead of jumping to full
// amplitude.
void PSK_Modulator::reset()
{
    m_nPrevious = 4;
    m_dPhase = 0.0;
    m_dShapePhase = 0.0;
    m_nSamples = 0;
}

// The carrier phase is left alone, so a retune stays phase-continuous. Zeroing the sample count
// drops the rest of the buffered symbol, and the next transmitted sample starts a new one.
void PSK_Modulator::setup()
{
    if (m_dSampleRate <= 0.0)
        m_dSampleRate = 1.0;
    m_dPhaseStep = 2.0 * kModPi * m_dFrequency / m_dSampleRate;
    // The step must lie within half a turn, because generateSymbol corrects the phase by at most
    // one turn per sample.
    while (m_dPhaseStep > kModPi)
        m_dPhaseStep -= 2.0 * kModPi;
    while (m_dPhaseStep < -kModPi)
        m_dPhaseStep += 2.0 * kModPi;
    if (m_dSymbolRate < 0.0)
        m_dSymbolRate = 0.01 * m_dSampleRate;
    m_dSymbolPeriod = 1.0 / m_dSymbolRate;
    m_dSamplesPerSymbol = m_dSampleRate / m_dSymbolRate;
    m_dShapeStep = kModPi / m_dSamplesPerSymbol;
    m_aBuffer.assign(size_t(int(m_dSamplesPerSymbol) + 128), DspComplex(0.0f, 0.0f));
    m_nSamples = 0;
}

int PSK_Modulator::generateSymbol(int symbol)
{
    if (symbol > 4 || symbol < 0)
        symbol = 4;
    const float nx = kPointX[symbol];
    const float ny = kPointY[symbol];
    const float ox = kPointX[m_nPrevious];
    const float oy = kPointY[m_nPrevious];
    m_nPrevious = symbol;
    const int capacity = int(m_aBuffer.size());
    int i = 0;
    do {
        // Cosine crossfade: the new point's weight goes from 0 to 1 while the old one's goes from
        // 1 to 0. A change from 0 to 2 passes through zero amplitude; a repeated symbol keeps its
        // level.
        const float w = -0.5f * std::cos(float(m_dShapePhase));
        const float in = (nx * (0.5f + w) + ox * (0.5f - w)) * m_fGain;
        const float qu = (ny * (0.5f + w) + oy * (0.5f - w)) * m_fGain;
        const float c = std::cos(float(m_dPhase));
        const float s = std::sin(float(m_dPhase));
        if (i < capacity)
            m_aBuffer[size_t(i)] = DspComplex(in * c - qu * s, qu * c + in * s);
        m_dPhase += m_dPhaseStep;
        if (m_dPhase > kModPi)
            m_dPhase -= 2.0 * kModPi;
        else if (m_dPhase < -kModPi)
            m_dPhase += 2.0 * kModPi;
        m_dShapePhase += m_dShapeStep;
        ++i;
    } while (m_dShapePhase < kModPi);
    // The overshoot carries into the next symbol, so fractional lengths average out. At 352.8
    // samples per symbol, four symbols of 353 and one of 352 make 1764, exactly five periods.
    m_dShapePhase = std::fmod(m_dShapePhase, kModPi);
    m_nSamples = std::min(i, capacity);
    return m_nSamples;
}

// ---------------------------------------------------------------- modem

PSK_Modem::PSK_Modem()
    : m_Preamble("4444444402020202020202020202020202020202"), m_Postamble("0000000000000000000000000000000044444444"),
      m_Idle("44444444")
{
    m_pModulator = new PSK_Modulator;
    m_pModulator->reset();
    m_pModulator->m_dSampleRate = m_dTxSampleRate;
    m_pModulator->m_dFrequency = m_dTxFrequency;
    m_pModulator->m_dSymbolRate = m_dTxSymbolRate;
    m_pModulator->m_fGain = m_fTxGain;
    m_pModulator->setup();
    m_pReceiver = new PSK_Receiver;
    m_pReceiver->Reset();
    applyRxParameters(true);
    m_pBaseband = new ComplexDoubleBufferVariativeDelay;
    m_pBaseband->m_nLength = 1024;
    m_pBaseband->Update();
    m_pCodec = new PSK_VaricodeCodec;
}

PSK_Modem::~PSK_Modem()
{
    delete m_pModulator;
    delete m_pReceiver;
    delete m_pBaseband;
    delete m_pCodec;
}

void PSK_Modem::setGetCharCallback(GetCharCallback f, void *user)
{
    m_pGetChar = f;
    m_pUser = user;
}

void PSK_Modem::setCharCallback(CharCallback f, void *user)
{
    m_pChar = f;
    m_pUser = user;
}

void PSK_Modem::setSymbolCallback(SymbolCallback f, void *user)
{
    m_pSymbol = f;
    m_pUser = user;
}

// Differences of 1 or less are not copied, even with force, which only makes setup run. The gain
// needs no setup and is always taken over.
void PSK_Modem::applyTxParameters(bool force)
{
    PSK_Modulator *m = m_pModulator;
    if (!m)
        return;
    bool changed = false;
    if (std::fabs(m->m_dSampleRate - m_dTxSampleRate) > 1.0) {
        m->m_dSampleRate = m_dTxSampleRate;
        changed = true;
    }
    if (std::fabs(m->m_dFrequency - m_dTxFrequency) > 1.0) {
        m->m_dFrequency = m_dTxFrequency;
        changed = true;
    }
    if (std::fabs(m->m_dSymbolRate - m_dTxSymbolRate) > 1.0) {
        m->m_dSymbolRate = m_dTxSymbolRate;
        changed = true;
    }
    m->m_fGain = m_fTxGain;
    if (changed || force)
        m->setup();
}

// With the preamble queued, the callback is first asked for a character once the preamble has been
// played.
void PSK_Modem::restartQueue()
{
    m_Queue.clear();
    m_nReadPos = 0;
    m_nSamplePos = 0;
    m_nEndAt = -1;
    m_bEndReached = false;
    m_Queue = m_Preamble;
}

void PSK_Modem::appendBits(const int *bits, int n)
{
    for (int i = 0; i < n; ++i) {
        // Differential coding: bit 0 flips between 0 and 2, bit 1 repeats the last symbol. From 2,
        // the bits 0, 1, 0 give 0, 0, 2. After symbol 4 either bit gives 2.
        const int symbol = (2 - 2 * bits[i] - m_nLastSymbol) != 0 ? 2 : 0;
        m_nLastSymbol = symbol;
        m_Queue.append(char('0' + symbol));
    }
}

void PSK_Modem::queueCommand(uint8_t character, uint8_t command)
{
    switch (int8_t(command)) {
    case 0:
        m_pCodec->encodeChar(character);
        appendBits(m_pCodec->m_aBits, m_pCodec->m_nBits);
        break;
    case 1:
        appendBits(kEndReversals, 2);
        // Marks the first symbol behind the closing reversals, which is the preamble's leading
        // carrier-off symbol.
        m_nEndAt = m_Queue.size();
        m_Queue.append(m_Preamble);
        break;
    case 2:
        m_Queue.append(m_Postamble);
        break;
    case 3:
        m_Queue.append(m_Idle);
        break;
    default:
        break;
    }
}

int PSK_Modem::transmit(int16_t *buffer, int count)
{
    if (m_pModulator)
        applyTxParameters(false);
    if (!m_pModulator || !m_bTransmitting) {
        std::fill(buffer, buffer + count, int16_t(0));
        return count;
    }
    PSK_Modulator *m = m_pModulator;
    for (int k = 0; k < count; ++k) {
        if (m_nSamplePos >= m->m_nSamples) {
            m_nSamplePos = 0;
            // Refilling only when everything is played keeps m_nLastSymbol equal to the last
            // symbol sent, which appendBits relies on.
            if (m_nReadPos >= m_Queue.size()) {
                m_nReadPos = 0;
                m_Queue.clear();
                m_nEndAt = -1;
                uint8_t character = 0;
                uint8_t command = 0;
                if (m_pGetChar && !m_bEndReached)
                    m_pGetChar(m_pUser, &character, &command);
                queueCommand(character, command);
            }
            // The comparison is strict, so the end is flagged only after the marked symbol, the
            // fade to silence, has been played in full. From then on the callback is not asked
            // again.
            if (m_nEndAt >= 0 && m_nReadPos > m_nEndAt)
                m_bEndReached = true;
            // A command that queued nothing yields one symbol without carrier, then the callback
            // is asked again.
            const int symbol = m_nReadPos < m_Queue.size() ? m_Queue.at(m_nReadPos) - '0' : 4;
            m_nLastSymbol = (symbol >= 0 && symbol <= 4) ? symbol : 4;
            m->generateSymbol(symbol);
            ++m_nReadPos;
        }
        const float v = m->m_aBuffer[size_t(m_nSamplePos)].real() * 32000.0f;
        buffer[k] = int16_t(std::max(-32768.0f, std::min(32767.0f, std::trunc(v))));
        ++m_nSamplePos;
    }
    return count;
}

// ---------------------------------------------------------------- receive

void PSK_Modem::applyRxParameters(bool force)
{
    PSK_Receiver *r = m_pReceiver;
    if (!r)
        return;
    bool changed = false;
    if (std::fabs(r->m_dSampleRate - m_dRxSampleRate) > 1.0) {
        r->m_dSampleRate = m_dRxSampleRate;
        changed = true;
    }
    if (std::fabs(r->m_dFrequency - m_dRxFrequency) > 1.0) {
        r->m_dFrequency = m_dRxFrequency;
        // Loop state gathered at the old frequency must not pull the new one.
        r->m_Demodulator.m_Loop.Reset();
        r->m_Demodulator.m_fCycles = 0.0f;
        changed = true;
    }
    if (std::fabs(r->m_dSymbolRate - m_dRxSymbolRate) > 1.0) {
        r->m_dSymbolRate = m_dRxSymbolRate;
        changed = true;
    }
    r->m_bInverted = m_bRxInverted;
    r->m_Demodulator.m_fSquelch = m_fThreshold;
    if (changed || force)
        r->Update();
}

int PSK_Modem::receive(const int16_t *buffer, int count)
{
    PSK_Receiver *r = m_pReceiver;
    if (!r)
        return count;
    applyRxParameters(false);
    constexpr float kScale = 1.0f / 32768.0f;
    for (int i = 0; i < count; ++i) {
        if (r->processSample(float(buffer[i]) * kScale, 0.0f)) {
            if (m_pSymbol)
                m_pSymbol(m_pUser, &r->m_Demodulator);
            const int d = r->m_Demodulator.m_nDecided;
            // Mirrors appendBits: an unchanged symbol is a 1, a changed one a 0, so absolute phase
            // does not matter.
            const int bit = d == m_nLastRxSymbol ? 1 : 0;
            m_nLastRxSymbol = d;
            if (m_pCodec->decodeBit(bit) && m_pChar)
                m_pChar(m_pUser, m_pCodec->m_nLastChar, 0);
        }
        if (r->m_bDecimated)
            m_pBaseband->Push(r->m_Baseband);
    }
    return count;
}

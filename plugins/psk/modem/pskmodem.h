#pragma once

// The PSK modem: symbol-based BPSK transmitter with raised-cosine phase
// transitions (PSK_Modulator), the varicode, and the receive chain of
// pskreceiver.h. The owner writes the public parameter fields; the modem
// takes them over at its next transmit or receive call. No locks: the
// owner serialises its calls.
//
// Symbols are characters of a queue: '0' and '2' the two carrier phases,
// '4' no carrier.

#include "plugins/psk/modem/pskreceiver.h"
#include "plugins/psk/modem/pskvaricode.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

class PSK_Modulator
{
public:
    PSK_Modulator();

    void reset();
    void setup();
    // Samples of one symbol into m_aBuffer; returns their number.
    int generateSymbol(int symbol);

    double m_dPhase = 0.0;
    double m_dPhaseStep = 0.0;
    double m_dSamplesPerSymbol = 384.0;
    double m_dSymbolPeriod = 0.032;
    double m_dShapePhase = 0.0;
    double m_dShapeStep = 0.0;
    int32_t m_nPrevious = 4;
    double m_dSampleRate = 12000.0;
    double m_dFrequency = 1000.0;
    double m_dSymbolRate = 31.25;
    float m_fGain = 1.0f;
    std::vector<DspComplex> m_aBuffer;
    int32_t m_nSamples = 0;
};

class PSK_Modem
{
public:
    using GetCharCallback = void (*)(void *user, uint8_t *character, uint8_t *command);
    using SymbolCallback = void (*)(void *user, PSK_Demodulator *demodulator);
    using CharCallback = void (*)(void *user, uint8_t character, uint8_t status);

    PSK_Modem();
    ~PSK_Modem();
    PSK_Modem(const PSK_Modem &) = delete;
    PSK_Modem &operator=(const PSK_Modem &) = delete;

    void setGetCharCallback(GetCharCallback f, void *user);
    void setCharCallback(CharCallback f, void *user);
    void setSymbolCallback(SymbolCallback f, void *user);

    // count samples at the transmit rate (silence while not transmitting).
    int transmit(int16_t *buffer, int count);
    void applyTxParameters(bool force);
    // Appends the symbols of a character (command 0) or of a command:
    // 1 end (two phase reversals, then the preamble's fade and silence),
    // 2 postamble, 3 idle.
    void queueCommand(uint8_t character, uint8_t command);
    // Empties the queue and queues the preamble (start of a transmission).
    void restartQueue();
    // True once the end (command 1) has been sent up to its fade.
    bool endReached() const { return m_bEndReached; }

    int receive(const int16_t *buffer, int count);
    void applyRxParameters(bool force);

    void *m_pUser = nullptr;
    GetCharCallback m_pGetChar = nullptr;
    SymbolCallback m_pSymbol = nullptr;
    CharCallback m_pChar = nullptr;

    PSK_Modulator *m_pModulator = nullptr;
    double m_dTxFrequency = 1000.0;
    double m_dTxSampleRate = 12000.0;
    double m_dTxSymbolRate = 31.25;
    float m_fTxGain = 1.0f;
    bool m_bTxInverted = false;
    bool m_bTransmitting = false;
    int32_t m_nReadPos = 0;
    int32_t m_nSamplePos = 0;
    int32_t m_nLastSymbol = 0;
    QByteArray m_Queue;
    QByteArray m_Preamble;
    QByteArray m_Postamble;
    QByteArray m_Idle;

    PSK_Receiver *m_pReceiver = nullptr;
    double m_dRxFrequency = 1000.0;
    double m_dRxSampleRate = 12000.0;
    double m_dRxSymbolRate = 31.25;
    bool m_bRxInverted = false;
    float m_fThreshold = 0.001f;
    int32_t m_nLastRxSymbol = 0;

    ComplexDoubleBufferVariativeDelay *m_pBaseband = nullptr;
    PSK_VaricodeCodec *m_pCodec = nullptr;

private:
    void appendBits(const int *bits, int n);
    // Queue index of the fade after the end's reversals; -1 without an end.
    int32_t m_nEndAt = -1;
    bool m_bEndReached = false;
};

#pragma once

#include "plugins/rtty/modem/rttydsp.h"
#include "plugins/rtty/modem/rttyreceiver.h"
#include "plugins/rtty/modem/rttytransmitter.h"

#include <QString>

#include <cstdint>

// What the RTTY mode receives with until its settings say otherwise: the
// "Filter based" demodulator, the "Gaussian" filter, the "Robust" decoder
// and the automatic bias correction (the receiver's ATC mode 1). The
// engine's own parameter defaults below are not these; the mode and the
// decode harness (bench/rtty_decode) take them from here.
struct RttyModeReceiveDefaults
{
    static constexpr int kDemodulator = 1;
    static constexpr int kFilter = 1; // RTTY_Receiver::FilterType
    static constexpr int kDecoder = 0;
    static constexpr int kAtcMode = 1;
};

// The RTTY engine owned by the mode object: transmitter, 16-bit sample
// FIFO, receiver, the receive and transmit parameter blocks the mode
// writes, the baseband history for the spectrum scope and the decoded
// output text (characters plus the squelch markers 2 "signal begins" and
// 3 "signal ends").
//
// Threading: processRx runs on the audio input thread, fillTx on the audio
// output thread; the parameter set-ups run on the thread of the entry that
// calls them. Nothing is locked: the owner hands the blocks over safely.
class RTTY_Modem
{
public:
    // Supplies the next character to send (left 0 when there is none) and
    // a flag byte for the owner's own use.
    using CharacterSource = void (*)(void *user, unsigned char *ch, unsigned char *flag);

    static constexpr int kFifoBytes = 0x100000;
    static constexpr int kHistoryLength = 32768;

    struct RxParameters
    {
        double dCarrier = 1000.0;
        double dSampleRate = 12000.0;
        double dBaudRate = 45.45;
        bool bReverse = false;
        double dShift = 170.0;
        int32_t nCodeType = 0;
        double dStopBits = 1.5;
        int32_t nParity = 0;
        int32_t nParityAction = 0;
        bool bUnshiftOnSpace = true;
        int32_t nDemodulator = 0;
        int32_t nFilterType = 0;
        double dFilterWidth = 1.0;
    };

    struct TxParameters
    {
        double dCarrier = 1000.0;
        double dSampleRate = 12000.0;
        double dBaudRate = 45.45;
        float fAmplitude = 1.0f;
        bool bReverse = false;
        double dShift = 170.0;
        int32_t nCodeType = 0;
        double dStopBits = 1.5;
        int32_t nParity = 0;
        bool bUnshiftOnSpace = true;
    };

    RTTY_Modem();
    ~RTTY_Modem();
    RTTY_Modem(const RTTY_Modem &) = delete;
    RTTY_Modem &operator=(const RTTY_Modem &) = delete;

    void setCharacterSource(CharacterSource source, void *user);

    void applyRxParameters(bool force);
    void applyTxParameters(bool force);

    // Returns count. Decoded text and squelch markers go to m_OutputText.
    int processRx(const int16_t *samples, int count);
    // Returns count; zeros while transmit-on is false.
    int fillTx(int16_t *out, int count);

    QString m_OutputText;
    CharacterSource m_pSource = nullptr;
    void *m_pSourceUser = nullptr;
    RTTY_Transmitter *m_pTransmitter = nullptr;
    FIFO *m_pFifo = nullptr;
    TxParameters m_Tx;
    bool m_bTxOn = false;
    bool m_bLeadInSent = false; // this transmission's lead-in is in the FIFO
    RTTY_Receiver *m_pReceiver = nullptr;
    RxParameters m_Rx;
    ComplexDoubleBufferVariativeDelay *m_pHistory = nullptr;
    float m_fPrevSnrDb = 0.0f;
    float m_fSquelchDb = 1.0f;
    float m_fInputLevel = 0.0f;
    bool m_bSignalBegins = false;
    bool m_bSignalEnds = false;
    bool m_bAboveThreshold = false;

private:
    void growFifo(int capacity);
    // Appends the transmitter's m_aSamples[0 .. samples-1] to the FIFO.
    void queueSamples(int samples);
};

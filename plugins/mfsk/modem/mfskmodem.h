#pragma once

#include "plugins/dsp/samplehandover.h"
#include "plugins/fsk/intfirfilter.h"
#include "plugins/fsk/signaldetector.h"
#include "plugins/mfsk/modem/mfskcodec.h"

#include <atomic>
#include <cstdint>

// MFSK16 transmitter and receiver: 16 tones 15.625 Hz apart, 64-ms
// symbols, K=7 rate-1/2 code, 31-symbol diagonal interleaver, varicode.
//
// Threads: getTxSamples runs on the audio output thread, processRxSamples
// on the input thread; each side owns its state. The GUI thread changes
// parameters only through setParams()/requestReset(), which leave a pending
// hand-over that each side takes at the start of its next block (one
// uncontended mutex then, none otherwise).

// Kind of a transmit unit, carried in bits 16..23 of the data word (the
// transmit window's text source writes only the character: kind 0).
enum EMfskUnitKind {
    MfskUnitChar = 0,
    MfskUnitCharAfterPicture = 1,
    MfskUnitStopAfterIdle = 2,
    MfskUnitEnd = 3,
    MfskUnitEndRemembered = 4,
    MfskUnitPicture = 5,
};

constexpr int kMfskReportTxChar = 32;
constexpr int kMfskReportPicture = 33;
constexpr int kMfskReportLevel = 74;
constexpr int kMfskReportAfc = 75;
constexpr int kMfskPictureLoaded = 0xE003;
constexpr int kMfskPictureFailed = 0xE004;

class CMfskModemHost
{
public:
    virtual ~CMfskModemHost();
    // One transmit unit (audio output thread); both words start at 0.
    virtual void getTxData(uint32_t &data, uint32_t &command);
    // The idle units after the end of the text are out: switch transmit off
    // (setTxOn(false, true)); audio output thread.
    virtual void stopTransmit() {}
    // One decoded character (input thread), already through the squelch.
    virtual void charReceived(int /*c*/) {}
    virtual void stopAutoCQ() {}
    // Reports 32, 33, 74 and 75 (sample threads).
    virtual void forwardCommand(int code, int64_t a, int64_t b);
    // The receiver moved its frequencies (AFC or snap; input thread). The
    // transmit frequency is the new one only when not locked.
    virtual void frequenciesMoved(double /*rx*/, double /*tx*/, bool /*snap*/) {}

    // Picture hooks, each called on its side's sample thread; the default
    // host sends and takes no picture. The set-ups follow every retune
    // with the side's centre frequency, rate and effective inversion.
    virtual void setupPictureTx(double /*centre*/, double /*rate*/, bool /*inverted*/) {}
    virtual bool loadTxPicture() { return false; }
    virtual int nextPictureHeaderChar() { return 0; }
    // Fills up to count samples from the transmitter's tone phase on; fewer
    // than count when the picture is over.
    virtual int fillPictureSamples(short *, int, uint16_t * /*phase*/) { return 0; }
    virtual void startPicture() {}
    virtual void resetPictureTx() {}
    virtual void setupPictureRx(double /*centre*/, double /*rate*/, bool /*inverted*/) {}
    virtual bool pictureHeaderChar(int) { return false; }
    virtual int takePictureSamples(const short *, int count) { return count; }
    virtual void resetPictureRx() {}
};

struct MfskModemParams
{
    double dRxFrequency = 1000.0;
    double dTxFrequency = 1000.0; // the transmitter's centre
    double dRxRate = 11025.0;
    double dTxRate = 11025.0;
    bool bInverted = false; // effective inversion
    bool bUseAfc = true;
    bool bUseSnap = false;
    bool bUseSquelch = false;
    int iSqThresh = 15;
    int iStartIdleCharCount = 4;
    bool bRxLocked = false;
    bool bTxLocked = false;
    int iTxShift = 0;
    bool bTransmitting = false;
};

class CMfskModem
{
public:
    explicit CMfskModem(CMfskModemHost *host = nullptr);

    // GUI thread: new parameters for both sides (retune at their next block).
    void setParams(const MfskModemParams &params);
    enum EReset {
        ResetTx = 1,
        ResetRx = 2,
        ResetRxCount = 4 // the received-sample counter (squelch detector delay)
    };
    void requestReset(int which);
    // Takes the hand-over now (tests and the thread that owns both sides).
    void applyPending();

    int getTxSamples(short *buffer, int count);
    int processRxSamples(const short *samples, int count);

    // Transmitter pieces (audio output thread).
    int nextSymbol();
    int nextVaricodeBit();
    void resetTransmitter();

    // Receiver pieces (input thread).
    void decodeBit(int bit, int which);
    void afcSample(short x);
    void resetReceiver();
    // Squelch open: 31 - level / 32768 > 31 - threshold.
    bool squelchOpen() const;

    const MfskModemParams &rxParams() const { return m_rx; }
    const MfskModemParams &txParams() const { return m_tx; }
    int decimatorLength() const { return m_iDecN; }
    int decimationStep() const { return m_uDecStep; }
    int mixerStep() const { return m_uMixStep; }
    double afcL() const { return m_dL; }
    double afcM() const { return m_dM; }
    // The decoder level (sum of the last 16 step minima); any thread.
    int level() const { return m_iLevelShared.load(std::memory_order_relaxed); }
    int idleCounter() const { return m_iIdleCounter; }
    uint16_t toneStep(int k) const { return m_auToneStep[k]; }
    int currentTone() const { return m_iTone; }
    int64_t symbolsSent() const { return m_iSymbolsSent; }
    static const int *varicodeIndex();
    // Whether a unit of kind 4 ended the transmission since the last call.
    bool takeEndedByKind4() { return m_bEndedSticky.exchange(false); }

private:
    void takePending(bool tx);
    void retuneTx();
    void retuneRx();
    void startPattern(uint16_t pattern);
    void sendIdle();
    int codedBit();
    void decideSymbol();

    CMfskModemHost *m_pHost;
    CMfskModemHost m_defaultHost;

    CSampleHandOver<MfskModemParams> m_handOver;
    std::atomic<bool> m_bEndedSticky {false};

    // ---- transmitter (audio output thread)
    MfskModemParams m_tx;
    uint16_t m_uPattern = 0;
    int m_iBitsLeft = 0;
    int m_iIdleCounter = 1;
    int m_iIdlePeriod = 15;
    int m_iEncState = 0;
    int m_iEncOut = 0;
    bool m_bPair = true;
    uint8_t m_auTxRing[31] = {};
    int m_iTxRingPos = 0;
    uint16_t m_auToneStep[16] = {};
    uint16_t m_uTonePhase = 0;
    int m_iTone = 0;
    bool m_bNewSymbol = true;
    int m_iSymAcc = 0;
    int m_iSymDec = 9070;
    int64_t m_iSymbolsSent = 0;
    int m_iIdleCountdown = 0;
    int m_iEndCountdown = 0;
    bool m_bStopPending = false;
    bool m_bNulNext = false; // the next idle unit sends the NUL pattern
    bool m_bStopAfterIdle = false;
    bool m_bPaused = false;
    bool m_bFinished = false;
    bool m_bEndedByKind4 = false;
    bool m_bPicHeader = false;
    bool m_bPicPixels = false;
    bool m_bPicJustSent = false;

    // ---- receiver (input thread)
    MfskModemParams m_rx;
    int64_t m_iRxCount = 0;
    uint16_t m_uMixPhase = 0;
    uint16_t m_uMixStep = 0;
    int m_iDecN = 22;
    int m_iCorrShift = 10; // decimated values into the correlators: I2 >> shift
    int m_aiRing1I[512] = {};
    int m_aiRing2I[512] = {};
    int m_aiRing1Q[512] = {};
    int m_aiRing2Q[512] = {};
    int m_iRingIdx = 0;
    int m_iI1 = 0, m_iI2 = 0, m_iQ1 = 0, m_iQ2 = 0;
    uint16_t m_uDecPhase = 0;
    uint16_t m_uDecStep = 0;
    MfskToneFilter m_tones[16];
    uint32_t m_auHistory[16][64] = {};
    int m_iHistPos = 0;
    float m_fT = 0.0f;
    int m_iHoldOff = 0;
    int m_iLastBest = 0;
    int m_iBeforeBest = 0;
    int m_iBest = 0;
    int m_aiDeint[31][3] = {};
    int m_iDeintPos = 0;
    MfskViterbiStates m_viterbi;
    uint32_t m_uVaricodeReg = 1;
    int m_aiLevel[16] = {};
    int m_iLevelIdx = 0;
    int m_iLevel = 0;
    std::atomic<int> m_iLevelShared {0};
    int m_iLevelFill = 0; // entries since the reset, up to 16
    uint16_t m_uAfcPhase = 0;
    int m_iAfcCount = 0;
    int m_iAfcBlock = 20;
    int m_iAfcI = 0, m_iAfcQ = 0;
    CIntFirFilter m_afcFilterI;
    CIntFirFilter m_afcFilterQ;
    int16_t m_iPrevPhase = 0;
    int m_iMeasCount = 0;
    int m_iMeasSum = 0;
    double m_dL = 0.0;
    double m_dM = 0.0;
    bool m_bPicRx = false;
    int m_iPicSkip = 0;
    CSignalDetector m_detector;
    bool m_bDetectorOpen = false;
};

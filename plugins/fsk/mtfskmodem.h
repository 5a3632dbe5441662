#pragma once

#include "plugins/fsk/intfirfilter.h"
#include "plugins/fsk/signaldetector.h"

#include <QString>
#include <mutex>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// Multi-tone FSK modem shared by the RTTYM, Olivia and Contestia modes.
//
// A block carries B characters (B = bits per symbol = tones index + 1) in W
// symbols (W = code-word length 16, 32 or 64). Each character becomes one of
// 2W Walsh code words, is scrambled by the vector of its block position and
// spread diagonally over the block, one code bit per symbol; the B bits of a
// symbol pick one of T = 2^B tones through a Gray code. The receiver
// computes a tone spectrum every half symbol (a slot), tries every offset
// within +-margin half spacings, decodes a whole block per slot and offset
// and decides the best-scoring alignment one block later.
//
// Per-sample work is integer (16-bit phase accumulators over a shared
// 65536-entry sine table, Q15 filters, symbol timing in 10 ns units); all
// state lives in fixed arrays, nothing is allocated per sample or slot.
//
// Threading. processRxSamples runs in the thread that delivers input blocks
// and getTxSamples in the audio output thread; the modem takes no lock on the
// sample paths except one uncontended mutex when new settings are pending.
// Setters may be called from any thread (normally the GUI): they store the
// value in the pending settings and bump a generation counter; each
// processing call applies a changed generation to its own half (receive:
// oscillators, decimator, filters; transmit: tone steps, timing) before it
// touches a sample, so the filters are never redesigned under a running
// processRxSamples. setupModem() applies both halves at once and must only
// be called while neither sample path runs (construction, tests).

// Per-mode constants and departures.
struct MtFskProfile
{
    QString stModeName; // names "<mode>.set"; empty: shape selector 0, no file
    int iCodeLength = 64; // W: 16, 32 or 64
    uint64_t aScramble[8] = {}; // per character position; low W bits used
    float fDetectorThresholdDb = 10.0f;
    bool bRxStartFromCentre = false; // set-up derives RX start from the receive centre
    bool bCarrierEstimate = false; // run the carrier estimate on long input blocks
    bool bLogFetchedChars = false; // "get char:: " per fetched byte
    QString stSymbolLog; // e.g. "<<< Olivia, got symbol << "
    int iRateMin = 115; // slots since decision accepted by the rate estimate
    int iRateMax = 140;
    bool bLogAfc = false; // "m_fLastFqOffsetHz:" before each AFC move
    bool bLogRate = false; // "Samplerate: " with the rate estimate x 100 at each update
    int iDefaultTonesIdx = 4;
    int iDefaultBandwidth = 1000;
    double dDefaultCentre = 984.375; // both centre frequencies
    float fDefaultThreshold = 0.35f;
};

MtFskProfile oliviaProfile();
MtFskProfile contestiaProfile();
MtFskProfile rttymProfile();

// Everything the modem asks of the mode object that owns it.
class CMtFskHost
{
public:
    virtual ~CMtFskHost();
    // The next byte of text (transmit thread). False once the text has ended.
    virtual bool getTxData(int &iData) = 0;
    // One decided character (receive thread), in block-position order.
    virtual void dataReceived(int iChar) = 0;
    virtual void stopAutoCQ() {}
    // Reports 73 (S/N) and 75 (offset) at each decision (receive thread).
    virtual void forwardCommand(int iCode, int64_t a, int64_t b);
    // The buffer that ends a transmission has been produced (transmit
    // thread); the modem has already cleared its own transmit flag.
    virtual void transmissionFinished() {}
};

class CMtFskModem;

// Character set of a mode: text bytes to code indexes 0..2W-1 and back.
class CMtFskCharMapper
{
public:
    virtual ~CMtFskCharMapper();
    // Code for one character position of a block under assembly. bIdle is
    // set in the lead block and the end countdown, where nothing is fetched.
    // Otherwise the mapper may call modem.fetchTxChar(). iLogChar receives
    // the character for the assembly debug line.
    virtual int txCode(CMtFskModem &modem, bool bIdle, int &iLogChar);
    // Character for a decided code; every position emits one.
    virtual int rxChar(int iCode);
};

struct MtFskSettings
{
    int iTonesIdx = 4;
    int iBandwidth = 1000;
    int iMargin = 2;
    float fRxStart = 500.0f;
    int iTxStart = 500;
    double dRxCentre = 984.375;
    double dTxCentre = 984.375;
    double dRxRate = 11025.0;
    double dTxRate = 11025.0;
    bool bInvert = false;
    bool bHostInvert = false; // the host's sideband inversion
    bool bAfc = false;
    bool bSquelch = true;
    float fThreshold = 0.35f;
    bool bTxLocked = false;
    bool bRxLocked = false;
    bool bShiftTx = false;
    double dShiftTxOptimal = 0.0;
    int iTxOffset = 0;

    int tones() const { return 2 << iTonesIdx; }
    int bits() const { return iTonesIdx + 1; }
    double spacing() const { return double(iBandwidth) / tones(); }
    double span() const { return (tones() - 1) * spacing(); }
};

// Power history of one frequency cell.
struct CellPowerRing
{
    static constexpr int kCapacity = 32;
    float afRing[kCapacity] = {};
    int iPos = 0;
    int iFill = 0;
    float fRatio = 0.0f;
    float fPrev = 0.0f;
    void push(float fPower);
};

// Soft bits of the last W symbols of one offset and slot parity.
struct SoftBitRing
{
    int iRow = 0;
    float afRows[64][8] = {};
};

class CMtFskModem
{
public:
    static constexpr int kMaxTones = 256;
    static constexpr int kCells = 532;
    static constexpr int kSoftRings = 42;
    static constexpr int kMaxSlots = 128;
    static constexpr int kShapeSize = 196608;

    // pHost and pMapper must outlive the modem; pMapper null: 7-bit codes
    // as they are, codes of 2W and above sent as '?'.
    CMtFskModem(const MtFskProfile &profile, CMtFskHost *pHost, CMtFskCharMapper *pMapper = nullptr);
    ~CMtFskModem();
    CMtFskModem(const CMtFskModem &) = delete;
    CMtFskModem &operator=(const CMtFskModem &) = delete;

    const MtFskProfile &profile() const { return m_profile; }

    // ---- settings (any thread) ----
    // Range-checked: out-of-range values keep the current one and return false.
    bool setTonesIndex(int iIdx); // 0..7
    bool setBandwidth(int iHz); // above 0
    bool setMargin(int iSteps); // 1..10
    bool setSampleRates(double dRx, double dTx); // both above 0
    void setRxStart(float fHz); // also moves the receive centre
    void setRxCentre(double dHz); // also moves RX start
    void setTxCentre(double dHz);
    void setInversion(bool b);
    void setHostInversion(bool b);
    void setAfc(bool b);
    void setSquelch(bool b);
    void setThreshold(float f);
    void setTxLocked(bool b);
    void setRxLocked(bool b);
    void setShiftTx(bool bEnabled, double dOptimalHz);
    void setTxOffset(int iHz);
    // Replaces all settings at once (a loaded settings object); range
    // checks as above, field by field.
    void setSettings(const MtFskSettings &s);
    // The newest settings, including AFC moves made by the receiver.
    MtFskSettings settings() const;

    // Applies the pending settings to both halves now. Only while neither
    // sample path runs.
    void setupModem();
    // Rebuilds the pulse shape (0 raised cosine, 1 Olivia pulse; other
    // values fall back to 0) and the code tables.
    void buildTables(int iTxShape);
    // Reads "m_iTxShape" from the mode's store, then buildTables(shape).
    void buildTables();
    // Direct resets: only from the thread of that path or while it is idle.
    void resetTx();
    void resetRx();
    // Resets from another thread: both paths reset before their next sample.
    void requestReset();

    // ---- transmit (audio output thread) ----
    // Switching on when off sets the transmit half up again before the next
    // buffer; switching off keeps the symbol stream where it is.
    void setTxOn(bool bOn);
    bool isTxOn() const { return m_bTxOn.load(); }
    // count, or 0 when not transmitting. The buffer in which the
    // transmission ends is returned full, silent after the end.
    int getTxSamples(int16_t *pBuffer, int iCount);
    // Asks the host for the next byte; at the end of the text sets the end
    // countdown and yields 0. For character mappers.
    int fetchTxChar();

    // ---- receive (input thread) ----
    int processRxSamples(const int16_t *pSamples, int iCount);
    void restartRxSampleCounter() { m_iRxSampleCounter.store(0); }

    // ---- inspection ----
    float lastSnr() const { return m_fLastSnr.load(); }
    float frequencyError() const { return m_fFreqError.load(); }
    float smoothedOffset() const { return m_fSmoothedOffset; }
    double rateEstimate() const { return m_dRate.load(); }
    uint64_t codeWord(int c) const { return m_aCodeWords[size_t(c)]; }
    uint64_t scrambleVector(int p) const { return m_aScramble[size_t(p)]; }
    int shapeEntry(int i) const { return m_aiShape[size_t(i)]; }
    int txToneStep(int n) const { return m_aiToneStep[size_t(n)]; }
    // Symbol value k (0..W-1) of the block being sent.
    int blockSymbol(int k) const { return m_aiBlock[size_t(k)]; }
    int symbolLength() const { return m_iSymbolLen; }
    int sampleLength() const { return m_iSampleLen; }
    int rxStep1() const { return m_uRxStep1; }
    int rxStep2() const { return m_uRxStep2; }
    int decimatorStep() const { return m_uDecStep; }
    const CIntFirFilter &rxFilter(int i) const { return m_filters[size_t(i)]; }
    double filterCutoff() const { return m_dFilterCutoff; }
    int slotNumber() const { return m_iSlot; }
    const CSignalDetector &detector() const { return m_detector; }
    // The module's sine table (platform/sintable.h).
    static const int *sineTable();

private:
    void touchLocked();
    void deriveLocked(MtFskSettings &s) const;
    void applyPendingRx();
    void applyPendingTx();
    void setupRx(const MtFskSettings &s);
    void setupTx(const MtFskSettings &s);
    void nextSymbol();
    void encodeBlock();
    void processSlot();
    void decide(int b);
    void decodeBlock(SoftBitRing &ring, const int *piMetrics, bool bInvert, int iBits, uint8_t *pChars, float &fSignal,
                     float &fNoise);

    const MtFskProfile m_profile;
    CMtFskHost *m_pHost;
    CMtFskCharMapper *m_pMapper;
    CMtFskCharMapper m_defaultMapper;
    const int m_iW;
    const int m_iSlots;

    // Pending settings and hand-over.
    // std::mutex rather than QMutex: its locking is visible to ThreadSanitizer.
    mutable std::mutex m_settingsLock;
    MtFskSettings m_settings;
    std::atomic<unsigned> m_uGeneration {1};
    unsigned m_uRxApplied = 0;
    unsigned m_uTxApplied = 0;
    std::atomic<bool> m_bTxSetupDue {false};
    std::atomic<bool> m_bTxResetDue {false};
    std::atomic<bool> m_bRxResetDue {false};

    // Tables.
    std::vector<int> m_aiShape;
    std::array<uint64_t, 128> m_aCodeWords {};
    std::array<uint64_t, 8> m_aScramble {};

    // ---- transmit state (transmit thread) ----
    MtFskSettings m_tx;
    std::atomic<bool> m_bTxOn {false};
    int m_aiTone[3] = {};
    uint16_t m_auPhase[3] = {};
    int m_aiToneStep[kMaxTones] = {};
    int m_iSymbolLen = 0;
    int m_iSampleLen = 0;
    int m_iSymbolPhase = 0;
    bool m_bNewSymbol = true;
    int m_aiBlock[64] = {};
    int m_iBlockPos = 64;
    int m_iPreamble = 32;
    int m_iLeadBlank = 1;
    int m_iEndCountdown = 0;
    bool m_bEndSignalled = false;
    bool m_bFinished = false;

    // ---- receive state (receive thread) ----
    MtFskSettings m_rx;
    uint16_t m_uRxPhase1 = 0;
    uint16_t m_uRxPhase2 = 0;
    uint16_t m_uRxStep1 = 0;
    uint16_t m_uRxStep2 = 0;
    std::array<CIntFirFilter, 4> m_filters;
    int m_aiPrev[4] = {};
    double m_dFilterCutoff = 0.0;
    uint16_t m_uDecAcc = 0;
    uint16_t m_uDecStep = 0;
    int m_aaiRing[4][1024] = {};
    int m_iRingIdx = 0;
    float m_afRe1[513] = {};
    float m_afIm1[513] = {};
    float m_afRe2[513] = {};
    float m_afIm2[513] = {};
    std::vector<CellPowerRing> m_cells;
    int m_aiMetric[kCells] = {};
    std::vector<SoftBitRing> m_softRings;
    int m_iSlot = 0;
    float m_afSlotSignal[kMaxSlots] = {};
    float m_afSlotNoise[kMaxSlots] = {};
    double m_adSlotScore[kMaxSlots] = {};
    int m_aiSlotOffset[kMaxSlots] = {};
    uint8_t m_aaSlotChars[kMaxSlots][8] = {};
    int m_iBestSlot = 0;
    float m_fBestSignal = 0.0f;
    double m_dBestScore = 0.0;
    std::atomic<float> m_fLastSnr {0.0f};
    std::atomic<float> m_fFreqError {0.0f};
    float m_fSmoothedOffset = 0.0f;
    int m_iSlotsSinceDecision = 0;
    double m_adRateRing[5] = {};
    int m_iRateFill = 0;
    int m_iRatePos = 0;
    std::atomic<double> m_dRate {0.0};
    std::atomic<int64_t> m_iRxSampleCounter {0};
    CSignalDetector m_detector;
};

#pragma once

#include "plugins/dsp/samplehandover.h"
#include "plugins/fsk/intfirfilter.h"
#include "plugins/fsk/signaldetector.h"

#include <QChar>
#include <QFont>

#include <atomic>
#include <cstdint>
#include <vector>

// Hellschreiber transmitter and receiver: text drawn with a screen font
// into a raster of columns, sent pixel by pixel (Feld Hell keys the
// carrier, FM Hell shifts it, PSK Hell reverses it), and received audio
// turned into one grey level per pixel sample (two a pixel, four in
// PSK 105) for the receive window's raster.
//
// Threads: getTxSamples runs on the audio output thread, processRxSamples
// on the input thread; each side owns its state. The GUI thread changes
// parameters only through setParams()/requestReset(), a pending hand-over
// each side takes at the start of its next block.

enum EHellSubmode { HellFeld = 0, HellFm105 = 1, HellFm245 = 2, HellPsk105 = 3, HellPsk245 = 4 };

// The submode that an index acts as: anything unknown is Feld Hell.
int hellEffectiveSubmode(int iSubmode);
// Rows of a column: 6 in PSK 105, else 14.
int hellRows(int iSubmode);
// Transmitted pixels a second: 105 in PSK 105, else 245.
double hellTxPixelRate(int iSubmode);
// Received pixel samples a second: 420 in PSK 105, else 490.
double hellRxPixelSampleRate(int iSubmode);

// Capacity of the transmit raster and of the receiver's boxcar lines.
constexpr int kHellRasterBytes = 1200;
constexpr int kHellBoxcarMax = 1024;

// A ring of ints with a running sum; the mean rounds by half the capacity.
class IntAverageRing
{
public:
    explicit IntAverageRing(int iCapacity = 3);
    void push(int v);
    // Every entry v (count full).
    void fill(int v);
    int mean() const;
    int sum() const { return m_iSum; }
    int count() const { return m_iCount; }

private:
    std::vector<int> m_items;
    int m_iPosition = 0;
    int m_iCount = 0;
    int m_iSum = 0;
};

class CHellModemHost
{
public:
    virtual ~CHellModemHost();
    // The next character of the text (audio output thread); both words
    // start at 0, command 1 ends the text.
    virtual void getTxData(uint32_t & /*data*/, uint32_t & /*command*/) {}
    // Command 1 arrived: switch transmission off with notification.
    virtual void stopTransmit() {}
    // One grey level, 0 black to 255 white (input thread).
    virtual void dataReceived(int /*value*/) {}
    virtual void stopAutoCQ() {}
};

struct HellModemParams
{
    int iSubmode = HellFeld;
    double dTxFrequency = 1000.0; // the carrier (the shifted one when shift TX is on)
    double dRxFrequency = 1000.0;
    double dTxRate = 11025.0;
    double dRxRate = 11025.0;
    int iRxFilterWidth = 200;
    bool bRxInverted = false;
    bool bTransmitting = false;
    QFont font; // the transmit font slot in use
};

class CHellModem
{
public:
    explicit CHellModem(CHellModemHost *pHost = nullptr);

    // GUI thread.
    void setParams(const HellModemParams &params);
    enum EReset { ResetTx = 1, ResetRx = 2, ResetRxCount = 4 };
    void requestReset(int which);
    void applyPending();

    int getTxSamples(short *pBuffer, int iCount);
    int processRxSamples(const short *pSamples, int iCount);
    void resetTransmitter();
    void resetReceiver();

    // Derived values (tests).
    int boxcarLength() const { return m_iBoxcarN; }
    uint16_t txCarrierStep() const { return m_uTxCarrierStep; }
    uint16_t txPixelStep() const { return m_uTxPixelStep; }
    uint16_t rxPixelStep() const { return m_uRxPixelStep; }
    int rasterLength() const { return m_iRasterLength; }
    int rasterPosition() const { return m_iRasterPos; }
    const uint8_t *raster() const { return m_auRaster; }
    int cellsBuilt() const { return m_iCellsBuilt; }
    // The contrast divisor all receivers of the process share (3..12).
    static int contrastDivisor();
    static void setContrastDivisor(int k);

private:
    void takePending(bool tx);
    void retuneTx();
    void retuneRx();
    void buildCell();
    void buildBlank(int rows);
    void drawGlyph(QChar ch, int rows);
    int detect(int i, int q);
    int amplitudeLevel(int i, int q);

    CHellModemHost *m_pHost;
    CHellModemHost m_defaultHost;

    CSampleHandOver<HellModemParams> m_handOver;

    // ---- transmitter (audio output thread)
    HellModemParams m_tx;
    uint16_t m_uTxCarrierStep = 0;
    uint16_t m_uDeviationStep = 0;
    uint16_t m_uTxPixelStep = 0;
    uint16_t m_uShapeStep = 0;
    bool m_bNewPixel = true;
    uint16_t m_uCarrierPhase = 0;
    uint16_t m_uPixelPhase = 0;
    uint16_t m_uShapePhase = 0;
    uint8_t m_auRaster[kHellRasterBytes] = {};
    int m_iRasterLength = 0;
    int m_iRasterPos = 0;
    int m_iTargetLevel = 0;
    int m_iStartLevel = 0;
    int m_iLevel = 0;
    int m_iBlankCountdown = 3;
    QChar m_prevChar;
    bool m_bStopRequested = false; // command 1 seen: silent until switched off
    int m_iCellsBuilt = 0;

    // ---- receiver (input thread)
    HellModemParams m_rx;
    int64_t m_iRxCount = 0;
    uint16_t m_uRxOscStep = 0;
    uint16_t m_uRxPixelStep = 0;
    uint16_t m_uRxOscPhase = 0;
    uint16_t m_uRxPixelPhase = 0;
    int m_iBoxcarN = 45;
    int m_iBoxcarIdx = 0;
    int m_aiI1[kHellBoxcarMax] = {};
    int m_aiQ1[kHellBoxcarMax] = {};
    int m_aiI2[kHellBoxcarMax] = {};
    int m_aiQ2[kHellBoxcarMax] = {};
    int m_iSumI1 = 0, m_iSumQ1 = 0, m_iSumI2 = 0, m_iSumQ2 = 0;
    int16_t m_aiAngles[4] = {};
    int m_aiAmplitude[80] = {};
    int m_iAmpIdx = 0;
    IntAverageRing m_floor {3};
    IntAverageRing m_peak {3};
    CIntFirFilter m_filterI;
    CIntFirFilter m_filterQ;
    int m_iFilterDesign = -1; // the width and submode of the last design
    CSignalDetector m_detector;
    bool m_bDetectorOpen = false;
};

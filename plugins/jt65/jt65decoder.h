#pragma once

#include "plugins/jt65/jt65fft.h"

#include <QString>
#include <QThread>

namespace jt65 {

class CFFTCollector;

// True when the 12 data symbols encode to 63 equal channel symbols (a
// carrier, not a transmission); such decodes are dropped.
bool isConstantWord(const int *data);

// Best synchronisation seen for one channel during a period.
struct SyncRecord
{
    float score = 0.0f; // best sync ratio
    int channel = 0;
    int ring = 0; // phase ring in which it was found
    int frameIndex = 0; // frame counter / 8 when found (traces only)
};

// One channel taken up in a decoding pass.
struct DecodeCandidate
{
    int frameIndex = 0;
    int ring = 0;
    int channel = 0;
    float score = 0.0f;
    int tones[63] = {};
};

// CJTDecoderThread: the state of one JT65 period. Never started as a thread;
// both steps run in the thread that feeds the collector, one after the other.
//
// History: eight rings (one per eighth-symbol hop phase) of 141 spectra of
// 2048 bins. Each ring is circular; row 0 is the oldest spectrum, row 140
// the newest, which is equivalent to moving the spectra down by one per
// append without the copy.
class CJTDecoderThread : public QThread
{
    Q_OBJECT
public:
    enum { Rings = 8, RingRows = 141, Bins = 2048, Records = 4096 };
    static constexpr float kMinScore = 5.0f;

    CJTDecoderThread(CFFTCollector *owner, QObject *parent);
    ~CJTDecoderThread() override;

    // False when the history could not be allocated: then neither step may run.
    bool hasHistory() const { return m_bHistory; }

    void setFrame(const qint16 *frame, int length)
    {
        m_pFrame = frame;
        m_iFrameLength = length;
    }
    void setChannels(int start, int amount)
    {
        m_startChn = start;
        m_amountChn = amount;
    }
    void setPhase(int phase) { m_phase = phase; }
    int phase() const { return m_phase; }

    // One 512-sample hop: spectrum, ring append, sync ratios of every channel.
    void processFrame(int frameIndex);
    // Demodulates, decodes and reports the period (up to seven passes).
    void decodePeriod(int frameCount);

    const SyncRecord &record(int channel) const { return m_best[channel]; }
    // Row pointers (whole spectra) of rows first .. first + 125 of a ring.
    void windowRows(int ring, int first, const float **rows) const;

private:
    const float *row(int ring, int r) const;

    CFFTCollector *m_pOwner;
    const qint16 *m_pFrame = nullptr;
    int m_iFrameLength = 0;
    int m_startChn = 10;
    int m_amountChn = 1900;
    float *m_history[Rings] = {};
    int m_ringHead[Rings] = {}; // storage index of row 0
    int m_ringLastFrame[Rings] = {}; // decoder frame number of row 140
    bool m_bHistory = false;
    int m_framesSeen = 0;
    float *m_pWork = nullptr; // 4096: the frame as floats
    float *m_pSpectrum = nullptr; // 2048: the spectrum just computed
    float *m_pAccA = nullptr, *m_pAccB = nullptr, *m_pRatios = nullptr;
    SyncRecord *m_best = nullptr;
    int m_phase = 0;
    Cfft m_fft;
};

} // namespace jt65

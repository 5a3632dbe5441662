#pragma once

#include "plugins/jt65/jt65fft.h"
#include "plugins/jt65/jt65fir.h"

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
    int plane = 0; // sub-bin plane: the spectra shifted down by plane / 4 of a bin
    // 0 when found by the frame step; else the first row of the window found
    // by the period-end search of the windows the frame step never reaches.
    int lateRow = 0;
};

// One channel taken up in a decoding pass.
struct DecodeCandidate
{
    int frameIndex = 0;
    int ring = 0;
    int plane = 0;
    int lateRow = 0;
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
//
// Sub-bin planes: a tone between two bins loses half its power to the
// rectangular window and spreads over both, so a signal half a channel off
// is lost at weak levels. Planes 1..3 hold, in eight rings of their own,
// the spectra of the frame shifted down by a quarter, a half and three
// quarters of a bin (analytic signal from the Hilbert/delay pair, turned by
// a phase accumulator per plane); every channel keeps the best ratio over
// all planes. When the planes cannot be allocated only plane 0 is searched.
class CJTDecoderThread : public QThread
{
    Q_OBJECT
public:
    enum { Rings = 8, RingRows = 141, Bins = 2048, Records = 4096, Planes = 4 };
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

    // Scores what the frame steps left pending (each ring's windows are
    // scored eight at a time) and the windows between the frame step's and
    // the newest spectrum; the period-end step starts with it. Once only.
    void completeSearch(int frameIndex);
    // Up to seven windows per ring may still be pending: see completeSearch.
    const SyncRecord &record(int channel) const { return m_best[channel]; }
    // Row pointers (whole spectra) of rows first .. first + 125 of a ring.
    void windowRows(int ring, int first, const float **rows) const { windowRows(0, ring, first, rows); }
    void windowRows(int plane, int ring, int first, const float **rows) const;
    // Planes searched: Planes, or 1 when the shifted planes got no memory.
    int planes() const { return m_planes; }

private:
    const float *row(int plane, int ring, int r) const;
    void shiftFrames(const qint16 *frame, int fresh);
    void appendAndScore(int plane, const float *spectrum, int frameIndex);
    void scoreWindows(int ring, const int *firsts, const int *frameIndexes, const int *lateRows, int count);
    void keepBest(int channel, float ratio, int plane, int ring, int frameIndex, int lateRow);
    void scorePending(int ring);
    void searchLateWindows(int frameIndex);

    CFFTCollector *m_pOwner;
    const qint16 *m_pFrame = nullptr;
    int m_iFrameLength = 0;
    int m_startChn = 10;
    int m_amountChn = 1900;
    float *m_history[Planes][Rings] = {};
    int m_ringHead[Rings] = {}; // storage index of row 0 (the same in every plane)
    int m_ringLastFrame[Rings] = {}; // decoder frame number of row 140
    bool m_bHistory = false;
    int m_planes = 1;
    // Shifted planes: the Hilbert/delay pair fed with every new sample, one
    // phase accumulator per plane, and the last 4096 shifted samples.
    CJTFirFilter m_hilbert, m_delay;
    double m_shiftPhase[Planes] = {};
    float *m_shifted[Planes] = {};
    int m_pending[Rings] = {}; // windows of the ring not scored yet
    int m_pendingFrameIndex[Rings][Rings] = {};
    bool m_searchComplete = false;
    int m_framesSeen = 0;
    float *m_pWork = nullptr; // 4096: the frame as floats
    float *m_pSpectrum = nullptr; // 2048: the spectrum just computed
    float *m_pAccA = nullptr, *m_pAccB = nullptr, *m_pRatios = nullptr;
    SyncRecord *m_best = nullptr;
    int m_phase = 0;
    Cfft m_fft;
};

} // namespace jt65

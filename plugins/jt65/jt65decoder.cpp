#include "plugins/jt65/jt65decoder.h"

#include "plugins/jt65/jt65collector.h"
#include "plugins/jt65/jt65log.h"
#include "plugins/jt65/jt65message.h"
#include "plugins/jt65/jt65rs.h"
#include "plugins/jt65/jt65sync.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace jt65 {

namespace {
// A window of 126 spectra ends seven spectra before the newest (rows 8..133).
constexpr int kWindowFirstRow = 8;
constexpr int kPasses = 7;
constexpr double kChannelHz = 2.6916; // frequency text of a channel
constexpr double kSampleRate = 11025.0;
constexpr double kNominalStart = 1.0; // s: signals start one second into the period
constexpr int kShiftFilterLength = 50;
constexpr int kScoreBlock = 64; // channels scored together (rows stay cached)
constexpr double kShiftStep = M_PI / 8192.0; // rad per sample: a quarter bin
} // namespace

// Every constant symbol sequence is a code word of this Reed-Solomon code
// (the generator has no root at alpha^0), and it survives interleaving and
// Gray mapping. A steady carrier, or the spill of a strong signal's tones
// into a neighbouring candidate's tone range, therefore "decodes" into a
// message such as 000AAA 000AAA RA90. No real transmission is constant, so
// such words are dropped.
bool isConstantWord(const int *data)
{
    int channel[63];
    encodeDataSymbols(data, channel);
    return std::all_of(channel + 1, channel + 63, [&](int v) { return v == channel[0]; });
}

CJTDecoderThread::CJTDecoderThread(CFFTCollector *owner, QObject *parent)
    : QThread(parent), m_pOwner(owner), m_fft(Cfft::Rectangular, 0)
{
    // Plane 0 is required; the shifted planes are taken when memory allows.
    m_bHistory = true;
    for (int p = 0; p < Planes && m_bHistory; ++p) {
        bool ok = true;
        for (int r = 0; r < Rings && ok; ++r) {
            m_history[p][r] = new (std::nothrow) float[size_t(RingRows) * Bins]();
            ok = m_history[p][r] != nullptr;
        }
        if (p > 0 && ok) {
            m_shifted[p] = new (std::nothrow) float[Cfft::FrameSize]();
            ok = m_shifted[p] != nullptr;
        }
        if (ok) {
            m_planes = p + 1;
            continue;
        }
        if (p == 0) {
            qCDebug(lcJt65) << "Not enough memory";
            m_bHistory = false;
        }
        for (int k = p; k < Planes; ++k) {
            for (float *&h : m_history[k]) {
                delete[] h;
                h = nullptr;
            }
            delete[] m_shifted[k];
            m_shifted[k] = nullptr;
        }
        break;
    }
    m_hilbert.design(kShiftFilterLength, CJTFirFilter::Hilbert, 0.0, 0.0);
    m_delay.design(kShiftFilterLength, CJTFirFilter::Delay, 0.0, 0.0);
    m_pWork = new float[Cfft::FrameSize]();
    m_pSpectrum = new float[Bins]();
    m_pAccA = new float[Bins]();
    m_pAccB = new float[Bins]();
    m_pRatios = new float[Bins]();
    m_best = new SyncRecord[Records];
    for (int r = 0; r < Rings; ++r)
        m_ringLastFrame[r] = r - Rings; // as if the zero rows came from before the period
}

CJTDecoderThread::~CJTDecoderThread()
{
    for (auto &plane : m_history)
        for (float *h : plane)
            delete[] h;
    for (float *s : m_shifted)
        delete[] s;
    delete[] m_pWork;
    delete[] m_pSpectrum;
    delete[] m_pAccA;
    delete[] m_pAccB;
    delete[] m_pRatios;
    delete[] m_best;
    qCDebug(lcJt65) << " <<< ~CJTDecoderThread()";
}

const float *CJTDecoderThread::row(int plane, int ring, int r) const
{
    return m_history[plane][ring] + size_t((m_ringHead[ring] + r) % RingRows) * Bins;
}

void CJTDecoderThread::windowRows(int plane, int ring, int first, const float **rows) const
{
    for (int i = 0; i < kSymbols; ++i)
        rows[i] = row(plane, ring, first + i);
}

// The analytic signal of each new sample (delay: in-phase, Hilbert:
// quadrature, both aligned) turned down by each plane's phase step; the
// planes' buffers keep the last frame of shifted samples. The transformer's
// output is the negative of the textbook quadrature (its taps are
// c[k] x (later - earlier)), hence the minus for a downward turn.
void CJTDecoderThread::shiftFrames(const qint16 *samples, int fresh)
{
    for (int p = 1; p < m_planes; ++p)
        std::memmove(m_shifted[p], m_shifted[p] + fresh, sizeof(float) * size_t(Cfft::FrameSize - fresh));
    const int at = Cfft::FrameSize - fresh;
    for (int k = 0; k < fresh; ++k) {
        const double i = m_delay.process(samples[k]);
        const double q = m_hilbert.process(samples[k]);
        for (int p = 1; p < m_planes; ++p) {
            m_shifted[p][at + k] = float(i * std::cos(m_shiftPhase[p]) - q * std::sin(m_shiftPhase[p]));
            m_shiftPhase[p] += p * kShiftStep;
            if (m_shiftPhase[p] >= 2.0 * M_PI)
                m_shiftPhase[p] -= 2.0 * M_PI;
        }
    }
}

// Scores windows of one ring in every plane: window j (0 .. count - 1)
// starts at firsts[j] and was due at frame index frameIndexes[j]. For each
// channel the windows are applied oldest first, plane 0 before the shifted
// planes, exactly as if each had been scored when due; the work goes by
// blocks of channels so that the rows of a block stay in the cache for all
// windows.
void CJTDecoderThread::scoreWindows(int ring, const int *firsts, const int *frameIndexes, const int *lateRows,
                                    int count)
{
    const int end = m_startChn + m_amountChn;
    for (int c0 = m_startChn; c0 < end; c0 += kScoreBlock) {
        const int n = std::min(kScoreBlock, end - c0);
        for (int j = 0; j < count; ++j)
            for (int p = 0; p < m_planes; ++p) {
                const float *rows[kSymbols];
                windowRows(p, ring, firsts[j], rows);
                syncRatios(rows, c0, n, m_pAccA, m_pAccB, m_pRatios);
                for (int i = 0; i < n; ++i)
                    keepBest(c0 + i, m_pRatios[i], p, ring, frameIndexes[j], lateRows[j]);
            }
    }
}

void CJTDecoderThread::keepBest(int c, float ratio, int plane, int ring, int frameIndex, int lateRow)
{
    if (std::isnan(ratio)) {
        qCDebug(lcJt65) << "sum != sum!!!!";
        ratio = 0.0f;
    } else if (ratio > FLT_MAX) {
        qCDebug(lcJt65) << "sum>FLT_MAX!!!!";
        ratio = 0.0f;
    } else if (ratio > 0.0f && ratio < FLT_MIN) {
        qCDebug(lcJt65) << "sum < FLT_MIN!!!!";
        ratio = 0.0f;
    }
    SyncRecord &rec = m_best[c];
    if (ratio > rec.score) {
        rec.score = ratio;
        rec.channel = c;
        rec.ring = ring;
        rec.frameIndex = frameIndex;
        rec.plane = plane;
        rec.lateRow = lateRow;
    }
}

// The windows due since the ring's last scoring: the newest is at row 8,
// each older one a row lower (the ring has moved on since it was due).
void CJTDecoderThread::scorePending(int ring)
{
    const int count = m_pending[ring];
    if (count == 0)
        return;
    int firsts[Rings], lateRows[Rings] = {};
    for (int j = 0; j < count; ++j)
        firsts[j] = kWindowFirstRow - (count - 1 - j);
    scoreWindows(ring, firsts, m_pendingFrameIndex[ring], lateRows, count);
    m_pending[ring] = 0;
}

void CJTDecoderThread::completeSearch(int frameIndex)
{
    if (m_searchComplete || !m_bHistory)
        return;
    m_searchComplete = true;
    for (int r = 0; r < Rings; ++r)
        scorePending(r);
    searchLateWindows(frameIndex);
}

void CJTDecoderThread::processFrame(int frameIndex)
{
    if (!m_bHistory || !m_pFrame)
        return;
    const int frames = (m_iFrameLength - 3584) / 512;
    for (int f = 0; f < frames; ++f) {
        const qint16 *src = m_pFrame + 512 * f;
        const int ring = m_phase;
        const int slot = m_ringHead[ring];
        if (m_planes > 1) {
            // The first frame brings 4096 new samples, every later one 512.
            const int fresh = m_framesSeen == 0 ? Cfft::FrameSize : 512;
            shiftFrames(src + Cfft::FrameSize - fresh, fresh);
        }
        for (int p = 0; p < m_planes; ++p) {
            if (p == 0)
                for (int k = 0; k < Cfft::FrameSize; ++k)
                    m_pWork[k] = float(src[k]);
            else
                std::memcpy(m_pWork, m_shifted[p], sizeof(float) * Cfft::FrameSize);
            m_fft.process(m_pWork, 0, Bins - 1, 1.0f, 1, m_pSpectrum);
            // Append: the oldest row's storage becomes the newest row.
            std::memcpy(m_history[p][ring] + size_t(slot) * Bins, m_pSpectrum, sizeof(float) * Bins);
        }
        m_ringHead[ring] = (m_ringHead[ring] + 1) % RingRows;
        m_ringLastFrame[ring] = m_framesSeen;
        // The window of this append is scored with the ring's next seven;
        // until then its rows stay in the ring (it holds 141, the window
        // needs rows 1..133 at the latest).
        m_pendingFrameIndex[ring][m_pending[ring]++] = frameIndex;
        if (m_pending[ring] == Rings)
            scorePending(ring);
        ++m_framesSeen;
        m_phase = (m_phase + 1) % Rings;
    }
}

// The frame step scores only windows that end seven spectra before the
// newest, so a signal that starts later than about 0.6 s after its nominal
// second never lines up there before the period closes. The windows between
// that one and the newest spectrum are scored once here, in every ring.
void CJTDecoderThread::searchLateWindows(int frameIndex)
{
    int firsts[Rings], frameIndexes[Rings];
    int count = 0;
    for (int first = kWindowFirstRow + 1; first + kSymbols <= RingRows; ++first) {
        firsts[count] = first;
        frameIndexes[count++] = frameIndex;
    }
    for (int r = 0; r < Rings; ++r)
        scoreWindows(r, firsts, frameIndexes, firsts, count);
}

void CJTDecoderThread::decodePeriod(int frameCount)
{
    if (!m_bHistory)
        return;
    qCDebug(lcJt65) << ">>>> start <<< " << frameCount << frameCount / 8 << frameCount % 8;

    completeSearch(frameCount / 8);

    // Equal scores keep only the highest channel (later inserts replace).
    QMap<float, int> scores;
    for (int i = 0; i < Records; ++i)
        scores.insert(m_best[i].score, i);

    QMap<QString, QString> &messages = m_pOwner->messages();
    for (int n = 0; n < kPasses; ++n) {
        qCDebug(lcJt65) << " do Scan >>>>> " << 133 + n << " <<<<<<<";
        const int first = kWindowFirstRow - n;
        QMap<QString, DecodeCandidate> candidates;
        int count = 0;
        for (auto it = scores.constEnd(); it != scores.constBegin();) {
            --it;
            if (it.key() < kMinScore)
                break; // the map is ordered: everything further down is lower
            const SyncRecord &rec = m_best[it.value()];
            // A window of the late search is exact: decode it once.
            if (rec.lateRow > 0 && n > 0)
                continue;
            DecodeCandidate cand;
            cand.frameIndex = rec.frameIndex;
            cand.ring = rec.ring;
            cand.plane = rec.plane;
            cand.lateRow = rec.lateRow;
            cand.channel = rec.channel;
            cand.score = rec.score;
            const float *rows[kSymbols];
            windowRows(rec.plane, rec.ring, rec.lateRow > 0 ? rec.lateRow : first, rows);
            const float *bins[kSymbols];
            for (int i = 0; i < kSymbols; ++i)
                bins[i] = rows[i] + rec.channel;
            demodulateSymbols(bins, cand.tones);
            candidates.insert(QString::asprintf("%04d.%1d", it.value(), 0), cand);
            ++count;
        }
        messages.clear();
        qCDebug(lcJt65) << "Detected candidats:" << count << "; in maplist:" << candidates.size();

        // Plain channels first, in key order: a message that one of them
        // holds keeps its frequency and report; the shifted planes' records
        // (a strong signal reaches the neighbouring channel's shifted plane
        // too) then add only messages of their own.
        for (int round = 0; round < 2; ++round)
            for (auto it = candidates.begin(); it != candidates.end(); ++it) {
                DecodeCandidate &cand = it.value();
                if ((cand.plane > 0) != (round == 1))
                    continue;
                int symbols[63];
                for (int i = 0; i < 63; ++i)
                    symbols[i] = grayDecode(cand.tones[i]);
                deinterleaveSymbols(symbols);
                int data[12];
                QString text;
                const int result = decodeChannelSymbols(symbols, data, text);
                QString c1, c2, c3;
                unpackMessage(data, c1, c2, c3, text);
                if (c1.isEmpty() || c2.isEmpty() || c3.isEmpty() || result < 0)
                    continue;
                if (isConstantWord(data)) {
                    qCDebug(lcJt65) << "constant code word dropped at channel" << cand.channel;
                    continue;
                }
                qCDebug(lcJt65) << result << ">>>>>"
                                << " fq:" << cand.channel * kChannelHz << " ## "
                                << " key:" << it.key() << " chan:" << cand.channel << " value:" << cand.score
                                << " cnt:" << cand.frameIndex << " fIdx:" << cand.plane
                                << " tIdx:" << 4 * cand.ring + cand.plane << "\r\n ------->>  message:" << text;
                const QString message = c1 + c2 + c3;
                if (messages.contains(message))
                    continue;
                const int window = cand.lateRow > 0 ? cand.lateRow : first;
                const float *rows[kSymbols];
                windowRows(cand.plane, cand.ring, window, rows);
                CJT65Decode decode;
                decode.c1 = c1;
                decode.c2 = c2;
                decode.c3 = c3;
                decode.channel = cand.channel;
                decode.frequency = (cand.channel + cand.plane / double(Planes)) * kChannelHz;
                decode.snr = measureSnr(rows, cand.channel, m_startChn, m_amountChn);
                const int startFrame = m_ringLastFrame[cand.ring] - Rings * (RingRows - 1 - window);
                decode.dt = startFrame * 512.0 / kSampleRate - kNominalStart;
                decode.pass = n;
                decode.corrected = result;
                m_pOwner->noteDecode(decode);
                const QString fq = QString::number(int(cand.channel * kChannelHz));
                const QString db = QString::number(decode.snr);
                messages.insert(message, QStringList {c1, c2, c3, fq, db}.join(QLatin1Char(';')));
            }
        for (auto it = messages.constBegin(); it != messages.constEnd(); ++it) {
            const QStringList parts = it.value().split(QLatin1Char(';'));
            if (parts.size() >= 5)
                m_pOwner->emitMessage(parts.at(0), parts.at(1), parts.at(2), parts.at(3), parts.at(4));
        }
    }
}

} // namespace jt65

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
    m_bHistory = true;
    for (int r = 0; r < Rings; ++r) {
        m_history[r] = new (std::nothrow) float[size_t(RingRows) * Bins]();
        if (!m_history[r]) {
            qCDebug(lcJt65) << "Not enough memory";
            for (int k = 0; k < r; ++k) {
                delete[] m_history[k];
                m_history[k] = nullptr;
            }
            m_bHistory = false;
            break;
        }
    }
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
    for (float *h : m_history)
        delete[] h;
    delete[] m_pWork;
    delete[] m_pSpectrum;
    delete[] m_pAccA;
    delete[] m_pAccB;
    delete[] m_pRatios;
    delete[] m_best;
    qCDebug(lcJt65) << " <<< ~CJTDecoderThread()";
}

const float *CJTDecoderThread::row(int ring, int r) const
{
    return m_history[ring] + size_t((m_ringHead[ring] + r) % RingRows) * Bins;
}

void CJTDecoderThread::windowRows(int ring, int first, const float **rows) const
{
    for (int i = 0; i < kSymbols; ++i)
        rows[i] = row(ring, first + i);
}

void CJTDecoderThread::processFrame(int frameIndex)
{
    if (!m_bHistory || !m_pFrame)
        return;
    const int frames = (m_iFrameLength - 3584) / 512;
    for (int f = 0; f < frames; ++f) {
        const qint16 *src = m_pFrame + 512 * f;
        for (int k = 0; k < Cfft::FrameSize; ++k)
            m_pWork[k] = float(src[k]);
        m_fft.process(m_pWork, 0, Bins - 1, 1.0f, 1, m_pSpectrum);

        // Append: the oldest row's storage becomes the newest row.
        const int ring = m_phase;
        float *slot = m_history[ring] + size_t(m_ringHead[ring]) * Bins;
        std::memcpy(slot, m_pSpectrum, sizeof(float) * Bins);
        m_ringHead[ring] = (m_ringHead[ring] + 1) % RingRows;
        m_ringLastFrame[ring] = m_framesSeen;

        const float *rows[kSymbols];
        windowRows(ring, kWindowFirstRow, rows);
        syncRatios(rows, m_startChn, m_amountChn, m_pAccA, m_pAccB, m_pRatios);
        for (int i = 0; i < m_amountChn; ++i) {
            float ratio = m_pRatios[i];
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
            const int c = m_startChn + i;
            SyncRecord &rec = m_best[c];
            if (ratio > rec.score) {
                rec.score = ratio;
                rec.channel = c;
                rec.ring = m_phase;
                rec.frameIndex = frameIndex;
            }
        }
        ++m_framesSeen;
        m_phase = (m_phase + 1) % Rings;
    }
}

void CJTDecoderThread::decodePeriod(int frameCount)
{
    if (!m_bHistory)
        return;
    qCDebug(lcJt65) << ">>>> start <<< " << frameCount << frameCount / 8 << frameCount % 8;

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
            DecodeCandidate cand;
            cand.frameIndex = rec.frameIndex;
            cand.ring = rec.ring;
            cand.channel = rec.channel;
            cand.score = rec.score;
            const float *rows[kSymbols];
            windowRows(rec.ring, first, rows);
            const float *bins[kSymbols];
            for (int i = 0; i < kSymbols; ++i)
                bins[i] = rows[i] + rec.channel;
            demodulateSymbols(bins, cand.tones);
            candidates.insert(QString::asprintf("%04d.%1d", it.value(), 0), cand);
            ++count;
        }
        messages.clear();
        qCDebug(lcJt65) << "Detected candidats:" << count << "; in maplist:" << candidates.size();

        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            DecodeCandidate &cand = it.value();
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
                            << " cnt:" << cand.frameIndex << " fIdx:" << 0 << " tIdx:" << 4 * cand.ring
                            << "\r\n ------->>  message:" << text;
            const QString message = c1 + c2 + c3;
            if (messages.contains(message))
                continue;
            const float *rows[kSymbols];
            windowRows(cand.ring, first, rows);
            CJT65Decode decode;
            decode.c1 = c1;
            decode.c2 = c2;
            decode.c3 = c3;
            decode.channel = cand.channel;
            decode.frequency = cand.channel * kChannelHz;
            decode.snr = measureSnr(rows, cand.channel, m_startChn, m_amountChn);
            const int startFrame = m_ringLastFrame[cand.ring] - Rings * (RingRows - 1 - first);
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

/*
 * Turns a message text into audio samples and hands them out in blocks. slotGenOutputBuffer has
 * encodeChannelSymbols fill m_symbols, synthesises the tones into a local buffer and swaps that in
 * under the lock. readSamples then copies from m_iReadPos onwards and empties the transmitter at
 * the end, which is what hasSamples reports.
 */
#include "plugins/jt65/jt65tx.h"

#include "plugins/jt65/jt65log.h"
#include "plugins/jt65/jt65message.h"
#include "plugins/jt65/jt65rs.h"
#include "plugins/jt65/jt65sync.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace jt65 {

namespace {
constexpr double kToneSpacing = 2.691650390625; // 11025 / 4096
constexpr double kTwoPi = 6.2831854820251465; // 2 pi in single precision, as double
constexpr float kTwoPiF = 6.2831855f;
} // namespace

CJT65Tx::CJT65Tx(QObject *parent) : QObject(parent) {}

CJT65Tx::~CJT65Tx() = default;

// Called with m_lock held: the waveform is done with.
void CJT65Tx::reset()
{
    m_samples.clear();
    m_iReadPos = 0;
}

bool CJT65Tx::hasSamples() const
{
    QMutexLocker locker(&m_lock);
    return !m_samples.empty();
}

void CJT65Tx::interleaveSymbols(int *symbols)
{
    jt65::interleaveSymbols(symbols);
}

void CJT65Tx::encodeChannelSymbols(const QString &message)
{
    // The order is fixed: parity is computed over the packed symbols, the whole code word is
    // interleaved, and Gray coding comes last, so a receiver undoes the steps in reverse.
    int data[12];
    CJTEncode::packMessage(message, data);
    encodeDataSymbols(data, m_symbols);
    interleaveSymbols(m_symbols);
    for (int &s : m_symbols)
        s = grayEncode(s);
}

void CJT65Tx::slotGenOutputBuffer(QString _message)
{
    QElapsedTimer timer;
    timer.start();
    qCDebug(lcJt65) << "void CJT65Tx::slotGenOutputBuffer:::" << _message;
    std::fill(m_symbols, m_symbols + 63, 0);
    // Each waveform starts from the same phase, so equal text and frequency give equal samples.
    m_fPhase = kInitialPhase;
    encodeChannelSymbols(_message);
    qCDebug(lcJt65) << "CJT65Tx::slotGenOutputBuffer(QString _message)  txFreq == " << m_dTxFrequency;
    std::vector<short> next(size_t(BufferSamples), 0);

    // The channel is not rounded to a whole bin: 1000 Hz gives about 371.53.
    const float chn = float(m_dTxFrequency / 2.6916);
    const double f0 = double(chn) * SampleRate / SymbolSamples;
    qCDebug(lcJt65) << "chn::" << chn << f0 << Amplitude;

    int w = 0;
    int data = 0;
    for (int p = 0; p < Symbols && w < BufferSamples; ++p) {
        // Sync symbols use tone 0 and data symbols 0..63 use tones 2..65; data advances only at
        // non-sync positions.
        const int tone = kSyncVector[p] ? 0 : m_symbols[data++] + 2;
        const double step = (tone * kToneSpacing + f0) * kTwoPi / SampleRate;
        for (int i = 0; i < SymbolSamples && w < BufferSamples; ++i) {
            const float s = float(std::sin(double(m_fPhase)));
            next[size_t(w)] = short(next[size_t(w)] + std::lrint(s * 32765.0));
            ++w;
            // The phase carries over from symbol to symbol, so a tone change causes no jump in the
            // waveform.
            m_fPhase = float(m_fPhase + step);
            if (m_fPhase >= kTwoPiF)
                m_fPhase -= kTwoPiF;
        }
    }
    {
        // Only the swap is locked; the old samples are freed with next, after the lock is
        // released.
        QMutexLocker locker(&m_lock);
        m_samples.swap(next);
        m_iReadPos = 0;
    }
    qCDebug(lcJt65) << "CJT65Tx::slotGenOutputBuffer:::" << timer.elapsed();
}

int CJT65Tx::readSamples(short *destination, int count, bool *finished)
{
    QMutexLocker locker(&m_lock);
    const int size = int(m_samples.size());
    bool done = false;
    // Reading in blocks of 4096, the 127th read is cut to the last 2079 samples and reports the
    // end.
    if (m_iReadPos + count >= size) {
        done = true;
        count = size - m_iReadPos;
    }
    if (count > 0 && destination) {
        std::copy(m_samples.begin() + m_iReadPos, m_samples.begin() + m_iReadPos + count, destination);
        m_iReadPos += count;
    }
    // reset takes no lock itself, as m_lock is already held here and is not recursive.
    if (done)
        reset();
    if (finished)
        *finished = done;
    return std::max(count, 0);
}

} // namespace jt65

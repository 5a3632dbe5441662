/*
 * Buffers audio and cuts it into overlapping frames for a decoder that lives for one period. The
 * first call in the collecting seconds creates the decoder; the first later call that finds
 * samples left over decodes the period, publishes its results and deletes it. Closing therefore
 * depends on audio still being delivered after second 50.
 */
#include "plugins/jt65/jt65collector.h"

#include "plugins/jt65/jt65decoder.h"
#include "plugins/jt65/jt65log.h"

#include <algorithm>
#include <cstring>

namespace jt65 {

namespace {
// Shared by every collector of the process; traces and record indexes only.
int g_frameCounter = 0;
// Not cleared again, so the start trace appears once per process.
bool g_startTraced = false;
} // namespace

CFFTCollector::CFFTCollector(QObject *parent) : QThread(parent), m_clock([] { return QTime::currentTime(); }) {}

CFFTCollector::~CFFTCollector()
{
    // The decoder, a Qt child, goes with the collector.
}

int CFFTCollector::frameCounter()
{
    return g_frameCounter;
}

// An empty function restores the system clock, so m_clock can be called unchecked.
void CFFTCollector::setClock(Clock clock)
{
    if (clock)
        m_clock = std::move(clock);
    else
        m_clock = [] { return QTime::currentTime(); };
}

// Messages are compared by text alone; the first one keeps its level, offset and pass.
void CFFTCollector::noteDecode(const CJT65Decode &decode)
{
    for (const CJT65Decode &d : m_periodDecodes)
        if (d.c1 == decode.c1 && d.c2 == decode.c2 && d.c3 == decode.c3)
            return;
    m_periodDecodes.append(decode);
}

void CFFTCollector::compact()
{
    if (m_readPos == 0)
        return;
    m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(m_readPos));
    m_readPos = 0;
}

void CFFTCollector::addSamples(const qint16 *samples, int count)
{
    const int second = m_clock().second();
    if (second <= LastCollectSecond) {
        if (!m_decoder) {
            m_decoder = new CJTDecoderThread(this, this);
            m_decoder->setPhase(0);
            m_periodDecodes.clear();
        }
        if (!g_startTraced) {
            g_startTraced = true;
            qCDebug(lcJt65) << "start collect data .... time:: " << second;
        }
        if (samples && count > 0)
            m_samples.insert(m_samples.end(), samples, samples + count);
        // Each frame consumes 512 samples and leaves 3584 for overlap: 5000 buffered samples give
        // two frames and leave 3976.
        while (m_samples.size() - m_readPos >= size_t(FrameSize)) {
            std::memcpy(m_frame, m_samples.data() + m_readPos, sizeof(m_frame));
            if (m_decoder->hasHistory()) {
                m_decoder->setFrame(m_frame, FrameSize);
                m_decoder->setChannels(StartChannel, ChannelCount);
                m_decoder->processFrame(g_frameCounter / 8);
            }
            // Frames skipped for lack of history count too, so the index follows the audio. Eight
            // hops, one frame length, share an index.
            ++g_frameCounter;
            m_readPos += Hop;
        }
        // Keep the buffer from creeping: drop consumed samples once they
        // outnumber the live ones.
        if (m_readPos > size_t(FrameSize) && m_readPos > m_samples.size() / 2)
            compact();
        return;
    }
    // After the period is closed the buffer is empty, so further calls before the next minute end
    // here.
    if (m_samples.size() == m_readPos)
        return;
    m_samples.clear();
    m_readPos = 0;
    if (m_decoder) {
        // Must precede the copy and the delete, since decodes noted in this step belong to the
        // closing period.
        m_decoder->decodePeriod(g_frameCounter);
        delete m_decoder;
        m_decoder = nullptr;
        m_lastDecodes = m_periodDecodes;
        m_periodDecodes.clear();
    }
    qCDebug(lcJt65) << "########  total samples:::" << g_frameCounter;
    g_frameCounter = 0;
}

} // namespace jt65

/*
 * Ties Qt's stream calls to the two audio ends: reads pull 16-bit samples from the output, writes
 * copy a block into the input's segment and announce it.
 */
#include "modehost/audioinfo.h"

#include "modehost/audioin.h"
#include "modehost/audioout.h"

#include <QSharedMemory>

#include <algorithm>
#include <cstring>
#include <mutex>

AudioInfo::AudioInfo(const QAudioFormat &format, QObject *parent) : QIODevice(parent), m_format(format) {}

qint64 AudioInfo::bytesAvailable() const
{
    // The constant keeps the count above zero even when QIODevice's own buffer is empty.
    return QIODevice::bytesAvailable() + 512;
}

qint64 AudioInfo::readData(char *data, qint64 maxlen)
{
    if (!m_pOutput)
        return 1;
    const int n = int(maxlen / 2);
    if (m_pOutput->pullSamples(reinterpret_cast<qint16 *>(data), n) < n) {
        emit m_pOutput->signalStopAudioOut();
        return 1;
    }
    return maxlen;
}

qint64 AudioInfo::writeData(const char *data, qint64 len)
{
    if (!m_pInput)
        return len;
    std::lock_guard<std::mutex> lock(*m_pInput->mutex());
    QSharedMemory *segment = m_pInput->segment();
    if (!segment->isAttached())
        return 2;
    if (!segment->lock())
        return 0;
    // The announced size is what was copied, in whole frames, so no reader
    // goes past the valid bytes of the segment.
    const int frame = m_pInput->frameBytes();
    qint64 n = std::min<qint64>(len, m_pInput->blockBytes());
    // With 4-byte frames, a 10-byte write is cut to 8.
    n -= n % frame;
    std::memcpy(segment->data(), data, size_t(n));
    segment->unlock();
    // Emitted after the segment is unlocked, so a directly connected reader can lock it itself.
    if (n > 0)
        emit m_pInput->signalAudioInputReady(int(n));
    // Bytes cut off above count as written, so the caller does not offer them again.
    return len;
}

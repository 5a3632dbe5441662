/*
 * Plays a rendered message block by block and lets a new one replace it between blocks. Swap
 * leaves Position alone, so a message exchanged during play goes on from the same sample offset in
 * the new text. PlayLocked rewinds by itself once it reaches the end.
 */
#include "plugins/weaksignal/engine/wstxbuffer.h"

#include <algorithm>
#include <cmath>
#include <utility>

WS_TransmitBuffer::WS_TransmitBuffer(int capacity)
    : m_afPlaying(size_t(capacity > 0 ? capacity : 0), 0.0f), m_nLength(capacity > 0 ? capacity : 0)
{
}

void WS_TransmitBuffer::Swap(std::vector<float> &rendered, int length, int capacity)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::swap(m_afPlaying, rendered);
        // Keeps the length within the buffer, which is what makes the index in PlayLocked and the
        // copy in Samples valid.
        m_nLength = std::max(0, std::min(length, int(m_afPlaying.size())));
    }
    // The renderer keeps a buffer of its capacity for the next rendering;
    // the old one is no longer reachable from the audio thread.
    rendered.resize(size_t(capacity > 0 ? capacity : 0));
}

bool WS_TransmitBuffer::PlayLocked(short *out, int count, float gain, bool audible, Conversion conversion)
{
    int position = Position.load();
    if (audible) {
        const float scale = gain * 32000.0f;
        for (int i = 0; i < count; ++i, ++position) {
            // Position advances past the end without writing, so the caller must have filled out
            // beforehand.
            if (position < m_nLength && position >= 0) {
                const float v = m_afPlaying[size_t(position)] * scale;
                out[i] = short(conversion == Conversion::Round ? std::roundf(v) : v);
            }
        }
    } else {
        // Silent blocks still use up time, so sound switched on later starts at the point it would
        // have reached.
        position += count;
    }
    Position = position;
    Progress = m_nLength > 0 ? double(position) / m_nLength : 1.0;
    // With 100 samples, Position 96 and a count of 8, four are written and the end is reported. An
    // empty buffer reports it on the first call.
    if (position < m_nLength)
        return false;
    Position = 0;
    Progress = 0.0;
    return true;
}

std::vector<float> WS_TransmitBuffer::Samples() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return std::vector<float>(m_afPlaying.begin(), m_afPlaying.begin() + m_nLength);
}

int WS_TransmitBuffer::Length() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nLength;
}

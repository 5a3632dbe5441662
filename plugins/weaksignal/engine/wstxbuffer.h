#pragma once

// The transmit buffer of the weak-signal modes (FT8, FT4): what the host's
// audio-output thread plays, one slot of samples at the transmit rate.
//
// Threading. The owner renders a new message into a vector of its own, in
// the GUI thread and without the lock, and hands it over with Swap, which
// exchanges it with the playing one under Lock(): a replacement therefore
// changes the text only between two pulled blocks, and the audio thread
// never reads freed or half-written memory. Play runs with Lock() held, in
// the audio thread; the owner takes the same lock for every change of its
// exchange state, so the pull and the state machine see each other whole.
// Position and Progress are atomics, read by the displays without the lock.

#include <atomic>
#include <mutex>
#include <vector>

class WS_TransmitBuffer
{
public:
    // How a scaled sample becomes 16 bits.
    enum class Conversion { Truncate, Round };

    explicit WS_TransmitBuffer(int capacity = 0);

    // The lock of the pull and of the owner's exchange state.
    std::mutex &Lock() const { return m_Lock; }

    // Takes the first length samples of rendered (length at most its size)
    // as the playing buffer, under the lock; rendered receives the previous
    // buffer, resized to capacity samples for the next rendering. The lock
    // must not be held by the caller.
    void Swap(std::vector<float> &rendered, int length, int capacity);

    // With the lock held: writes count samples from Position into out
    // (scaled by gain x 32000) when audible, otherwise only advances;
    // samples beyond the end are left as they are. Updates Position and
    // Progress; true when the end of the buffer has been reached, in which
    // case Position and Progress are back at 0.
    bool PlayLocked(short *out, int count, float gain, bool audible, Conversion conversion);

    // Copies of what is played (tests, bench); take the lock themselves.
    std::vector<float> Samples() const;
    int Length() const;

    std::atomic<int> Position {0};
    std::atomic<double> Progress {0.0};

private:
    mutable std::mutex m_Lock;
    std::vector<float> m_afPlaying;
    int m_nLength = 0;
};

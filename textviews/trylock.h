#pragma once

#include <chrono>
#include <mutex>
#include <thread>

// Takes a plain mutex within a time limit, tried in short steps. The locks
// the playback thread shares with the GUI thread are plain std::mutex so
// that the race checker sees them (a QMutex or a timed mutex is taken
// through calls it does not follow).
inline bool tryLockFor(std::mutex &mutex, std::chrono::milliseconds wait)
{
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!mutex.try_lock()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

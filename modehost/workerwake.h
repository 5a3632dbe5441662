#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A sleep of a sound worker loop that a stop (or new work) cuts short, so
// that the loop can sleep as long as its stream allows without making a
// stop wait for the end of the sleep.
class WorkerWake
{
public:
    // Sleeps up to `ms` milliseconds or until wake(); a wake() that came
    // before the sleep ends the next one at once.
    void sleepFor(unsigned long ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bWoken; });
        m_bWoken = false;
    }
    void wake()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bWoken = true;
        }
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bWoken = false;
};

#pragma once

#include <QElapsedTimer>

#include <algorithm>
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

// The cadence of a sound stream as a worker loop sees it: the sound server
// hands over (or takes) whole fragments, one a period, and between two
// nothing can come. The loop notes each fragment it finds and sleeps in one
// go until a margin before the next one is due; only after that does it
// look every poll interval, so a fragment is still found within a poll
// interval of its coming, with a look or two instead of one every interval.
class FragmentCadence
{
public:
    // `pollMs`: the loop's poll interval; `longestMs`: the longest sleep (a
    // loop that watches for a stall must wake now and then).
    FragmentCadence(qint64 pollMs, qint64 longestMs) : m_iPollMs(pollMs), m_iLongestMs(longestMs) { m_since.start(); }

    // A look found a fragment. `bTimed`: the time since the fragment before
    // counts as a period, which it does not after a read the caller cut
    // short (its rest follows at once); nor does a fragment found within two
    // polls of the one before (a server may hand one over in parts).
    void found(bool bTimed)
    {
        const qint64 since = m_since.restart();
        if (bTimed && since > 2 * m_iPollMs)
            m_iPeriodMs = m_iPeriodMs == 0 ? since : (3 * m_iPeriodMs + since) / 4;
    }
    // The averaged period; 0 while not known yet.
    qint64 periodMs() const { return m_iPeriodMs; }
    // How long to sleep now that a look found nothing more: until
    // `iMarginMs` before the next fragment is due, at least a poll interval.
    unsigned long sleepMs(qint64 iMarginMs) const
    {
        if (m_iPeriodMs <= 0)
            return (unsigned long)m_iPollMs;
        const qint64 rest = std::min(m_iPeriodMs, m_iLongestMs) - m_since.elapsed() - iMarginMs;
        return (unsigned long)(rest > m_iPollMs ? rest : m_iPollMs);
    }

private:
    const qint64 m_iPollMs;
    const qint64 m_iLongestMs;
    QElapsedTimer m_since;
    qint64 m_iPeriodMs = 0;
};

#pragma once

#include <atomic>
#include <mutex>

// Parameters that the GUI thread sets for a modem's two sample threads
// (transmit and receive): each side takes the newest at the start of its
// next block, with one uncontended mutex then and none otherwise. Beside
// them, requests (resets) as bits that the side they concern takes once.
template <typename P> class CSampleHandOver
{
public:
    enum ESide { Tx = 0, Rx = 1 };

    void set(const P &params)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = params;
        m_uGeneration.fetch_add(1, std::memory_order_release);
    }

    // True, with the newest parameters in out, when they changed since this
    // side last took them. Each side calls it from its own thread only.
    bool take(ESide side, P &out)
    {
        if (m_uGeneration.load(std::memory_order_acquire) == m_auSeen[side])
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        out = m_pending;
        m_auSeen[side] = m_uGeneration.load(std::memory_order_relaxed);
        return true;
    }

    void request(int bits) { m_iRequests.fetch_or(bits, std::memory_order_release); }

    // Whether bit was requested since the last take; clears it.
    bool takeRequest(int bit)
    {
        return (m_iRequests.load(std::memory_order_acquire) & bit) != 0
               && (m_iRequests.fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
    }

private:
    std::mutex m_mutex;
    P m_pending {};
    std::atomic<unsigned> m_uGeneration {0};
    unsigned m_auSeen[2] = {0, 0};
    std::atomic<int> m_iRequests {0};
};

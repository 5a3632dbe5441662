#pragma once

// A hand-stepped clock for the FT8 engine and the helpers its tests share.

#include "plugins/ft8/engine/ft8clock.h"

#include <atomic>

namespace ft8test {

// An epoch instant at the start of a minute (slot 0 of the minute).
constexpr qint64 kMinuteStart = 1700000040000;

class FakeClock : public FT8V2_Clock
{
public:
    explicit FakeClock(qint64 ms = kMinuteStart) : m_nNow(ms) { FT8V2_Clock::Install(this); }
    ~FakeClock() override { FT8V2_Clock::Install(nullptr); }
    qint64 NowMs() const override { return m_nNow.load(); }
    void Set(qint64 ms) { m_nNow = ms; }
    void Advance(qint64 ms) { m_nNow += ms; }
    // ms into the minute that began at kMinuteStart.
    qint64 Elapsed() const { return m_nNow.load() - kMinuteStart; }

private:
    std::atomic<qint64> m_nNow;
};

} // namespace ft8test

#pragma once

// A hand-stepped clock for the FT8 engine and the helpers its tests share.

#include "plugins/ft8/engine/ft8clock.h"

namespace ft8test {

// An epoch instant at the start of a minute (slot 0 of the minute).
constexpr qint64 kMinuteStart = 1700000040000;

class FakeClock : public FT8V2_SteppedClock
{
public:
    explicit FakeClock(qint64 ms = kMinuteStart) : FT8V2_SteppedClock(ms) {}
    // ms since kMinuteStart.
    qint64 Elapsed() const { return NowMs() - kMinuteStart; }
};

} // namespace ft8test

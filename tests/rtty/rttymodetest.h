#pragma once

// Helpers of the RTTY mode tests: a host window, the timer tick run by
// hand, the signals recorded, and RTTY audio from our own transmitter.

#include "platform/userprompt.h"
#include "plugins/rtty/rttykovmode.h"

#include "tests/common/dialogprompt.h"
#include "tests/common/modetesthost.h"
#include "tests/rtty/rttytestutil.h"

namespace rttymodetest {

using modetest::Host;
using modetest::Recorder;
using modetest::tick;

// Our transmitter's RTTY of text at the given carrier, 33.33 Bd, 170 Hz
// (the mode's initial parameters).
inline std::vector<int16_t> signal(double carrier, const QByteArray &text, double rate = 12000.0)
{
    rttytest::Settings s;
    s.rate = rate;
    s.baud = 33.33;
    s.shift = 170.0;
    s.carrier = carrier;
    return rttytest::transmit(s, text);
}

using modetest::feed;

// The shared prompt base that runs the dialogs itself.
using DialogPrompt = kovatest::DialogPrompt;

} // namespace rttymodetest

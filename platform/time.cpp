/*
 * Measures real time as monotonic clock seconds since the shared realStart.
 */
#include "platform/time.h"

#include "platform/clock.h"

namespace platform {

Time::State Time::state_;

double Time::realTime() { return Clock::Current().MonotonicSeconds() - state_.realStart; }

}  // namespace platform

/*
 * Defines the shared frame-time state and measures real seconds from its start.
 */
#include "platform/core/time.h"

#include "platform/core/clock.h"

namespace platform {

Time::State Time::state_;

double Time::realTime() { return Clock::Current().MonotonicSeconds() - state_.realStart; }

}  // namespace platform

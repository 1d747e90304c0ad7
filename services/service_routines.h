#pragma once
// One-shot waits of the services, hosted by the routine runner: each runs its
// action once after the wait. Callers guard what the action touches.

#include <functional>

#include "platform/core/routine.h"

namespace kestrova::player {

platform::RoutineHandle RunNextFrame(std::function<void()> action);
platform::RoutineHandle RunAtEndOfFrame(std::function<void()> action);
platform::RoutineHandle RunAfterSeconds(double seconds, std::function<void()> action);  // game time

}  // namespace kestrova::player

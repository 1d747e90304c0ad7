/*
 * Defers an event by one frame through a coroutine.
 */
#include "platform/native/sdk_events.h"

#include "platform/core/routine.h"
#include "platform/core/routine_runner.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Taken by value: the coroutine frame must own the event across the suspension.
Routine RunNextFrame(std::function<void()> event) {
  co_await NextFrame{};
  event();
}

}  // namespace

void RaiseOnNextFrame(std::function<void()> event) {
  if (!event) return;
  if (!World::TryCurrent()) {
    event();
    return;
  }
  RoutineRunner::Start(RunNextFrame(std::move(event)));
}

}  // namespace platform

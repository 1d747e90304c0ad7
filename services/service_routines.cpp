/*
 * Wraps an action in a coroutine that waits once and then calls it, and starts that coroutine on
 * the routine runner. An empty action still waits and then does nothing.
 */
#include "services/service_routines.h"

#include <utility>

#include "platform/core/routine_runner.h"

namespace kestrova::player {
namespace {

// The action is taken by value so that it lives in the coroutine's frame; a reference would dangle
// after the suspension, when the starter has returned.
platform::Routine NextFrameThen(std::function<void()> action) {
  co_await platform::NextFrame{};
  if (action) action();
}

platform::Routine EndOfFrameThen(std::function<void()> action) {
  co_await platform::EndOfFrame{};
  if (action) action();
}

platform::Routine SecondsThen(double seconds, std::function<void()> action) {
  co_await platform::WaitForSeconds{seconds};
  if (action) action();
}

}  // namespace

platform::RoutineHandle RunNextFrame(std::function<void()> action) {
  return platform::RoutineRunner::Start(NextFrameThen(std::move(action)));
}

platform::RoutineHandle RunAtEndOfFrame(std::function<void()> action) {
  return platform::RoutineRunner::Start(EndOfFrameThen(std::move(action)));
}

platform::RoutineHandle RunAfterSeconds(double seconds, std::function<void()> action) {
  return platform::RoutineRunner::Start(SecondsThen(seconds, std::move(action)));
}

}  // namespace kestrova::player

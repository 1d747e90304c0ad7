#pragma once
// Internal to platform/: the World's table of running routines. Callers use
// World::StartRoutine / Behaviour::StartRoutine / RoutineRunner instead.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace platform {

class Behaviour;

namespace detail {

enum class Wait { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until };

struct RoutineTask {
  uint64_t id = 0;
  std::coroutine_handle<> top;   // owns the frame chain
  std::coroutine_handle<> leaf;  // innermost running routine, resumed next
  Behaviour* owner = nullptr;
  std::shared_ptr<LifeToken> ownerLife;

  Wait wait = Wait::None;
  int64_t waitFrame = 0;  // frame in which the wait began
  double wake = 0.0;      // game or clock seconds
  std::function<bool()> until;

  bool running = false;
  bool finished = false;
  bool stopped = false;
};


class RoutineScheduler {
 public:
  ~RoutineScheduler();

  RoutineHandle Start(Routine routine, Behaviour* owner);
  void Stop(RoutineHandle handle);
  void StopOwnedBy(const Behaviour* owner);
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  size_t count() const { return byId_.size(); }

  void StepFrame(int64_t frame, double gameTime, double clockTime);  // after Update
  void StepEndOfFrame();                                              // after drawing
  // Game seconds from now until a waiting routine next resumes: 0 for the next
  // frame, idlePace for a condition (it may hang on anything), -1 for none.
  double SecondsToNextWake(double gameTime, double clockTime, double idlePace) const;

 private:
  void Resume(RoutineTask& task);
  void Kill(RoutineTask& task);
  void Compact();

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::unordered_map<uint64_t, RoutineTask*> byId_;
  std::vector<RoutineTask*> snapshot_;
  uint64_t nextId_ = 1;
  int depth_ = 0;  // nested steps (a routine starting a routine)
  bool dirty_ = false;
};

}  // namespace detail
}  // namespace platform

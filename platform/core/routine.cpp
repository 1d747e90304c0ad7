/*
 * Runs coroutines as tasks that move from one wait to the next. Starting a routine runs it up to
 * its first wait. Each awaiter writes what it waits for into the task shared by the whole nested
 * chain, and the two step methods resume the tasks whose wait is over. A routine that ends or is
 * stopped has its frame destroyed at once, or after its current step if it is running. The emptied
 * task stays in the table until a later compaction.
 */
#include "platform/core/routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/behaviour.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/time.h"

namespace platform {

using detail::RoutineTask;
using detail::Wait;

namespace {

// Waits that end within a frame's time are compared with this slack, so a
// 0.5 s wait on 1/30 s steps resumes on the 15th frame despite rounding.
constexpr double kTimeSlack = 1e-7;

// The promise must already point at a task, which Start or NestedAwaiter sets. Recording the
// current frame is what keeps StepFrame from resuming the routine again in that same frame.
void SetWait(Routine::CoHandle h, Wait wait, double wake = 0.0) {
  RoutineTask* task = h.promise().task;
  task->wait = wait;
  task->waitFrame = Time::frameCount();
  task->wake = wake;
  task->until = nullptr;
}

}  // namespace

// A nested routine hands control straight back to its parent, so the parent goes on within the
// same step and loses no frame. The outermost one only sets finished; its frame stays suspended
// here until Resume sees the flag and calls Kill.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(CoHandle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    p.task->leaf = p.parent;
    return p.parent;
  }
  if (p.task) p.task->finished = true;
  return std::noop_coroutine();
}

// The exception is logged and goes no further, and the coroutine then reaches its final suspend as
// if it had returned. A parent awaiting a nested routine that threw therefore simply continues.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine stopped by an exception");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (h_) h_.destroy();
    h_ = std::exchange(other.h_, {});
  }
  return *this;
}

// Frees a frame that was not released; after Start has taken the handle, h_ is empty and the task
// owns the frame.
Routine::~Routine() {
  if (h_) h_.destroy();
}

// The child shares the parent's task, so a wait inside the child suspends the whole chain and the
// next resume enters at the child.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(CoHandle parent) noexcept {
  promise_type& p = child.promise();
  p.task = parent.promise().task;
  p.parent = parent;
  p.task->leaf = child;
  return child;  // the nested routine's first step runs now
}

void NextFrame::await_suspend(Routine::CoHandle h) const noexcept { SetWait(h, Wait::NextFrame); }

void EndOfFrame::await_suspend(Routine::CoHandle h) const noexcept { SetWait(h, Wait::EndOfFrame); }

void WaitForSeconds::await_suspend(Routine::CoHandle h) const noexcept {
  // The wake time is absolute: a 0.5 s wait begun at game time 2.0 stores 2.5. Zero or negative
  // seconds still wait for the next frame.
  SetWait(h, Wait::Seconds, Time::time() + seconds);
}

void WaitForRealSeconds::await_suspend(Routine::CoHandle h) const noexcept {
  SetWait(h, Wait::RealSeconds, Clock::Current().MonotonicSeconds() + seconds);
}

void WaitUntil::await_suspend(Routine::CoHandle h) {
  SetWait(h, Wait::Until);
  // Must follow SetWait, which clears the task's condition.
  h.promise().task->until = std::move(condition);
}

void AsyncOp::Awaiter::await_suspend(Routine::CoHandle h) const {
  SetWait(h, Wait::Until);
  // The lambda shares ownership of the state, so the check stays valid when the awaited AsyncOp is
  // gone.
  h.promise().task->until = [s = state] { return s->done; };
}

namespace detail {

RoutineScheduler::~RoutineScheduler() { StopAll(); }

// Takes the frame over from the Routine and enters the task in both tables before its first step,
// because that step may already start or stop routines. The handle is returned even if the routine
// ends within this call; an empty Routine gives an invalid handle.
RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
  Routine::CoHandle h = routine.release();
  if (!h) return {};
  auto task = std::make_unique<RoutineTask>();
  task->id = nextId_++;
  task->top = h;
  task->leaf = h;
  task->owner = owner;
  if (owner) {
    task->ownerLife = owner->lifeToken();
    ++owner->routineCount_;
  }
  h.promise().task = task.get();
  RoutineTask* raw = task.get();
  tasks_.push_back(std::move(task));
  byId_[raw->id] = raw;
  const RoutineHandle handle(raw->id);
  Resume(*raw);
  return handle;
}

// Clears the old wait first, so that what the step leaves in the task is the new one. While
// running is set, Kill merely marks the task, since a coroutine's frame can't be destroyed while
// it executes; the last line completes such a stop.
void RoutineScheduler::Resume(RoutineTask& task) {
  task.wait = Wait::None;
  task.until = nullptr;
  task.running = true;
  ++depth_;
  task.leaf.resume();
  --depth_;
  task.running = false;
  if (task.finished || task.stopped) Kill(task);
}

void RoutineScheduler::Kill(RoutineTask& task) {
  if (!task.top) return;
  if (task.running) {  // stopped from inside itself: freed once it suspends
    task.stopped = true;
    return;
  }
  // The owner is touched only while its life token says it is alive, as it may have been freed
  // before the routine.
  if (task.owner && task.ownerLife && task.ownerLife->alive) --task.owner->routineCount_;
  // Emptied before the frame is destroyed, so a destructor in the frame that stops this routine
  // again finds nothing left to do.
  std::coroutine_handle<> top = std::exchange(task.top, {});
  task.leaf = {};
  task.finished = true;
  byId_.erase(task.id);
  dirty_ = true;
  top.destroy();  // frees nested routines too, through the awaiting frames
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  auto it = byId_.find(handle.id());
  if (it == byId_.end()) return;
  Kill(*it->second);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  auto it = byId_.find(handle.id());
  // A routine that stopped itself stays in the table until it suspends, but already counts as not
  // running.
  return it != byId_.end() && !it->second->stopped;
}

void RoutineScheduler::StopOwnedBy(const Behaviour* owner) {
  // Kill leaves tasks_ in place, so the indices hold, and the owner's count lets the loop end
  // early.
  for (size_t i = 0; i < tasks_.size() && owner->routineCount_ > 0; ++i) {
    RoutineTask& task = *tasks_[i];
    if (task.top && task.owner == owner) Kill(task);
  }
}

void RoutineScheduler::StopAll() {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    if (tasks_[i]->top) Kill(*tasks_[i]);
  }
  Compact();
}

// Works on a snapshot, so routines started during the loop are not stepped by it. A wait begun in
// frame 10 is skipped while frame is 10 and first considered in frame 11.
void RoutineScheduler::StepFrame(int64_t frame, double gameTime, double clockTime) {
  snapshot_.clear();
  for (auto& t : tasks_) {
    if (t->top && t->wait != Wait::None && t->wait != Wait::EndOfFrame) snapshot_.push_back(t.get());
  }
  for (RoutineTask* t : snapshot_) {
    if (!t->top || t->stopped || t->waitFrame >= frame) continue;
    bool ready = false;
    switch (t->wait) {
      case Wait::NextFrame: ready = true; break;
      case Wait::Seconds: ready = gameTime + kTimeSlack >= t->wake; break;
      case Wait::RealSeconds: ready = clockTime + kTimeSlack >= t->wake; break;
      case Wait::Until: ready = !t->until || t->until(); break;
      case Wait::None:
      case Wait::EndOfFrame: break;
    }
    // The condition may have stopped this very routine.
    if (ready && t->top && !t->stopped) Resume(*t);
  }
  // Inside another step, a Resume further up the stack still holds a reference to its task, so
  // removal waits for the outermost level.
  if (depth_ == 0) Compact();
}

// Overdue waits count as 0. With game time 10 and a wake at 10.5, and clock time 3 and a wake at
// 3.2, the result is about 0.2.
double RoutineScheduler::SecondsToNextWake(double gameTime, double clockTime, double idlePace) const {
  double soonest = -1.0;
  auto take = [&soonest](double seconds) {
    seconds = std::max(0.0, seconds);
    if (soonest < 0 || seconds < soonest) soonest = seconds;
  };
  for (const auto& t : tasks_) {
    if (!t->top || t->stopped) continue;
    switch (t->wait) {
      case Wait::NextFrame:
      case Wait::EndOfFrame: take(0.0); break;
      case Wait::Seconds: take(t->wake - gameTime); break;
      case Wait::RealSeconds: take(t->wake - clockTime); break;
      case Wait::Until: take(idlePace); break;
      case Wait::None: break;
    }
    if (soonest == 0.0) break;
  }
  return soonest;
}

// Has no frame check, unlike StepFrame, so a wait begun earlier in this frame ends now. A routine
// that awaits EndOfFrame again on being resumed is not in the snapshot twice and waits for the
// next call.
void RoutineScheduler::StepEndOfFrame() {
  snapshot_.clear();
  for (auto& t : tasks_) {
    if (t->top && t->wait == Wait::EndOfFrame) snapshot_.push_back(t.get());
  }
  for (RoutineTask* t : snapshot_) {
    if (t->top && !t->stopped && t->wait == Wait::EndOfFrame) Resume(*t);
  }
  if (depth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  if (!dirty_) return;
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->top; }),
               tasks_.end());
  dirty_ = false;
}

}  // namespace detail
}  // namespace platform

#pragma once
// Routines: C++20 coroutines stepped by the World once per frame.
//
//   Routine            the coroutine type: `Routine Fade() { co_await NextFrame{}; }`
//   RoutineHandle      what Start returns; Stop on a finished handle does nothing
//   NextFrame          resume in the routine phase of the next frame
//   WaitForSeconds     resume once `seconds` of game time (Time::time) have passed
//   WaitForRealSeconds resume once `seconds` of clock time have passed
//   Delay(ms)          same as WaitForRealSeconds{ms / 1000}
//   EndOfFrame         resume at the end of this frame, after drawing
//   WaitUntil          resume once the condition holds (checked in the routine phase)
//   AsyncOp            an operation that completes on a later frame; `co_await op`
//   co_await Routine   run a nested routine to its end
//
// Start a routine with World::StartRoutine, Behaviour::StartRoutine (stopped when
// that component is disabled or destroyed) or RoutineRunner::Start. The first
// step runs inside the Start call. Every wait lasts at least until the next
// frame's routine phase, except EndOfFrame (this frame's end when asked before
// it) and waits whose condition already holds (they do not suspend).
// Routine bodies should capture by value and hold owners through Ref<T>.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

namespace detail {
struct RoutineTask;
}

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  uint64_t id() const { return id_; }
  bool valid() const { return id_ != 0; }  // was started; it may have finished since
  bool operator==(const RoutineHandle&) const = default;

 private:
  uint64_t id_ = 0;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using CoHandle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(CoHandle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(CoHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it as part of the awaiting one until it ends.
  struct NestedAwaiter {
    CoHandle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(CoHandle parent) noexcept;
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() & { return {h_}; }
  NestedAwaiter operator co_await() && { return {h_}; }  // the temporary outlives the wait

  CoHandle release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(CoHandle h) : h_(h) {}
  CoHandle h_;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const noexcept;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  double seconds = 0.0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForRealSeconds {
  double seconds = 0.0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitForRealSeconds Delay(int64_t milliseconds) {
  return WaitForRealSeconds{static_cast<double>(milliseconds) / 1000.0};
}

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return !condition || condition(); }
  void await_suspend(Routine::CoHandle h);
  void await_resume() const noexcept {}
};

// An operation that finishes on a later frame (a scene load, a request).
// Copies share one state; the producer calls Complete().
class AsyncOp {
  struct State {
    bool done = false;
    float progress = 0.0f;
  };

 public:
  AsyncOp() : state_(std::make_shared<State>()) {}
  bool isDone() const { return state_->done; }
  float progress() const { return state_->done ? 1.0f : state_->progress; }
  void SetProgress(float p) { state_->progress = p; }
  void Complete() { state_->done = true; }

  struct Awaiter {
    std::shared_ptr<const State> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(Routine::CoHandle h) const;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return {state_}; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform

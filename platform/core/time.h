#pragma once
// Frame time, as the World sets it at the start of every frame.
//
//   Time::deltaTime()        seconds since the previous frame (the fixed step in headless runs)
//   Time::time()             game seconds: the sum of every frame's deltaTime
//   Time::realTime()         seconds of the clock since the World was made
//   Time::frameCount()       frames begun so far (0 before the first frame)

#include <cstdint>

namespace platform {

class Time {
 public:
  static float deltaTime() { return static_cast<float>(state_.deltaTime); }
  static double time() { return state_.time; }
  static double realTime();
  static double realtimeSinceStartup() { return realTime(); }
  static int64_t frameCount() { return state_.frameCount; }

 private:
  friend class World;
  struct State {
    double deltaTime = 0.0;
    double time = 0.0;
    int64_t frameCount = 0;
    double realStart = 0.0;  // Clock::MonotonicSeconds() when the World was made
  };
  static State state_;
};

}  // namespace platform

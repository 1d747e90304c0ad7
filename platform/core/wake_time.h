#pragma once
// WakeTime: when something in the World next needs a frame for what shows to
// stay right, as the idle frame loop asks it. Input, window events and stop
// requests wake the loop on their own; this is for changes by time alone.
//
//   WakeTime::EveryFrame()   keeps the loop at its frame rate (something moves)
//   WakeTime::At(seconds)    the frame whose game time (Time::time) reaches it
//   WakeTime::Never()        nothing changes by time alone
//   WakeTime::IdlePace()     not said: the World's idle wait (a component that
//                            does not report gets this)
//   a.Sooner(b)              both: what a holder of several parts reports

#include <algorithm>
#include <limits>

namespace platform {

struct WakeTime {
  static constexpr double kNone = std::numeric_limits<double>::infinity();

  double at = kNone;      // game seconds of the earliest timed wake; -kNone: every frame
  bool idlePace = false;  // something that did not say

  static WakeTime EveryFrame() { return {-kNone, false}; }
  static WakeTime At(double gameSeconds) { return {gameSeconds, false}; }
  static WakeTime IdlePace() { return {kNone, true}; }
  static WakeTime Never() { return {kNone, false}; }

  WakeTime Sooner(const WakeTime& other) const {
    return {std::min(at, other.at), idlePace || other.idlePace};
  }
  bool everyFrame() const { return at == -kNone; }
  bool never() const { return at == kNone && !idlePace; }

  // Seconds of game time from `now` until the wake (0: the next frame), the
  // idle pace standing for what did not say; negative when there is none.
  double SecondsFrom(double now, double idleSeconds) const {
    double s = at == kNone ? -1.0 : std::max(0.0, at - now);
    if (idlePace) s = s < 0.0 ? idleSeconds : std::min(s, idleSeconds);
    return s;
  }
};

}  // namespace platform

#pragma once
// Clocks: wall time (UTC seconds, local calendar time) and a monotonic clock
// for real time, behind one injectable interface. Tests install a TestClock,
// which the World advances by the frame delta on every frame.
//
//   LocalDateTime       calendar fields of a local time
//   Clock               interface; Clock::Current(), Clock::Set(), Clock::Reset()
//   SystemClock         the machine's clocks
//   TestClock           settable, advanced by hand or by the frame pump
//   UtcNowSeconds()     shortcut for Clock::Current().UtcNowSeconds()
//   LocalNow()          shortcut for Clock::Current().LocalNow()

#include <cstdint>
#include <memory>

namespace platform {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
  int dayOfWeek = 4;                     // 0 = Sunday
  int utcOffsetSeconds = 0;              // local minus UTC
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t UtcNowSeconds() const = 0;
  // With the fraction of the second: when the whole second next turns.
  virtual double UtcNow() const { return static_cast<double>(UtcNowSeconds()); }
  virtual LocalDateTime LocalNow() const = 0;
  virtual double MonotonicSeconds() const = 0;  // arbitrary origin, never goes back
  virtual void OnFrame(double /*deltaSeconds*/) {}  // the World calls this once per frame

  static Clock& Current();
  static void Set(std::shared_ptr<Clock> clock);  // null = back to the system clock
  static void Reset() { Set(nullptr); }
};

class SystemClock : public Clock {
 public:
  int64_t UtcNowSeconds() const override;
  double UtcNow() const override;
  LocalDateTime LocalNow() const override;
  double MonotonicSeconds() const override;
};

// Starts at the given UTC second; moves only by Advance(), or with the frames
// when advanceWithFrames is on (the default).
class TestClock : public Clock {
 public:
  explicit TestClock(int64_t utcSeconds = 1'700'000'000, int utcOffsetSeconds = 0)
      : utc_(static_cast<double>(utcSeconds)), offset_(utcOffsetSeconds) {}

  int64_t UtcNowSeconds() const override;
  double UtcNow() const override { return utc_; }
  LocalDateTime LocalNow() const override;
  double MonotonicSeconds() const override { return monotonic_; }
  void OnFrame(double deltaSeconds) override {
    if (advanceWithFrames) Advance(deltaSeconds);
  }

  void Advance(double seconds) {
    utc_ += seconds;
    monotonic_ += seconds;
  }
  void SetUtcSeconds(int64_t utcSeconds) { utc_ = static_cast<double>(utcSeconds); }
  void SetUtcOffsetSeconds(int offset) { offset_ = offset; }

  bool advanceWithFrames = true;

 private:
  double utc_;
  double monotonic_ = 0.0;
  int offset_;
};

// Calendar fields of a UTC second shifted by an offset (proleptic Gregorian).
LocalDateTime CivilFromUtc(int64_t utcSeconds, int utcOffsetSeconds);

inline int64_t UtcNowSeconds() { return Clock::Current().UtcNowSeconds(); }
inline LocalDateTime LocalNow() { return Clock::Current().LocalNow(); }

}  // namespace platform

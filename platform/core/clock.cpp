/*
 * Supplies wall, local and monotonic time from one replaceable clock, and converts UTC seconds to
 * calendar fields by arithmetic. Both clocks build local time through CivilFromUtc and differ only
 * in where the second and the offset come from.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {
namespace {

std::shared_ptr<Clock>& Installed() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Moves the origin to 0000-03-01, so that years start in March and a leap day falls at the end.
  // Day 0 becomes 719468: era 4, yoe 369, doy 306, mp 10, which gives 1970-01-01.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Rounds down where / rounds toward zero: FloorDiv(-1, 86400) is -1, so one second before 1970
// becomes 23:59:59 of the day before.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// Set can destroy the clock behind this reference, so fetch it again instead of storing it.
Clock& Clock::Current() { return *Installed(); }

void Clock::Set(std::shared_ptr<Clock> clock) {
  Installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

LocalDateTime CivilFromUtc(int64_t utcSeconds, int utcOffsetSeconds) {
  const int64_t local = utcSeconds + utcOffsetSeconds;
  const int64_t days = FloorDiv(local, 86400);
  const int64_t secs = local - days * 86400;
  LocalDateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.utcOffsetSeconds = utcOffsetSeconds;
  return t;
}

int64_t SystemClock::UtcNowSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double SystemClock::UtcNow() const {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalDateTime SystemClock::LocalNow() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Needed only for the UTC offset in force at this instant, daylight saving included.
  localtime_r(&now, &local);
  return CivilFromUtc(static_cast<int64_t>(now), static_cast<int>(local.tm_gmtoff));
}

double SystemClock::MonotonicSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A plain cast would turn -0.5 into 0; floor gives -1.
int64_t TestClock::UtcNowSeconds() const { return static_cast<int64_t>(std::floor(utc_)); }

LocalDateTime TestClock::LocalNow() const { return CivilFromUtc(UtcNowSeconds(), offset_); }

}  // namespace platform

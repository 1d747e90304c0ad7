#pragma once
// LocalNotifications: schedules and cancels notifications by id on the app's
// one channel, "default" ("Game"), registered on the first Schedule of a run.
// Errors of the notifications package never reach the caller; they are logged.

#include <cstdint>
#include <string>

namespace kestrova::player {

class LocalNotifications {
 public:
  static constexpr int32_t kTicketRefillId = 10001;
  static constexpr int32_t kWeeklyReminderId = 10002;
  static constexpr int32_t kWeeklyReminderDelay = 604800;  // seconds

  // Fires delaySeconds after now, local time.
  static void Schedule(int32_t id, const std::string& title, const std::string& text, int32_t delaySeconds);
  static void Cancel(int32_t id);

  // The channel counts as not registered again (a new run, for tests).
  static void Reset();
};

}  // namespace kestrova::player

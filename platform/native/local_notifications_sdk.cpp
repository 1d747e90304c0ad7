/*
 * Keeps channels, pending notifications and cancellations in memory, where a caller can read back
 * what was requested. RegisterChannel has to come before Send, which looks the channel up in the
 * recorded list. Each of the three methods consults `failures` first, so a scripted failure leaves
 * the records untouched.
 */
#include "platform/native/local_notifications_sdk.h"

#include <algorithm>

#include "platform/native/sdk_events.h"

namespace platform {

using NotificationsSlot = SdkSlot<LocalNotificationsSdk, RecordingNotifications>;

std::shared_ptr<LocalNotificationsSdk> LocalNotificationsSdk::Current() { return NotificationsSlot::Get(); }
void LocalNotificationsSdk::Set(std::shared_ptr<LocalNotificationsSdk> sdk) { NotificationsSlot::Set(std::move(sdk)); }

Status RecordingNotifications::RegisterChannel(const NotificationChannel& channel) {
  if (auto f = failures.find("RegisterChannel"); f != failures.end()) return Status::Fail(f->second);
  channels.push_back(channel);
  return Status::Ok();
}

Status RecordingNotifications::Send(const std::string& channelId, const LocalNotification& notification) {
  if (auto f = failures.find("Send"); f != failures.end()) return Status::Fail(f->second);
  const bool known = std::any_of(channels.begin(), channels.end(),
                                 [&](const NotificationChannel& c) { return c.id == channelId; });
  if (!known) return Status::Fail("Unknown notification channel: " + channelId);
  // Overwrites the channel as well, so sending the same id again can move it to another channel.
  scheduled[notification.id] = Scheduled{channelId, notification};
  return Status::Ok();
}

Status RecordingNotifications::Cancel(int32_t id) {
  if (auto f = failures.find("Cancel"); f != failures.end()) return Status::Fail(f->second);
  // The id is recorded even when nothing is pending under it; the erase then does nothing.
  cancelled.push_back(id);
  scheduled.erase(id);
  return Status::Ok();
}

}  // namespace platform

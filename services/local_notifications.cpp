/*
 * Builds a notification from an id, two texts and a delay and hands it to the notifications SDK.
 * Schedule registers the channel first if this run has not done so yet, tracked by a static flag
 * that Reset clears.
 */
#include "services/local_notifications.h"

#include "platform/core/clock.h"
#include "platform/native/local_notifications_sdk.h"
#include "platform/core/log.h"

namespace kestrova::player {
namespace {

constexpr const char* kChannelId = "default";

bool& channelRegistered() {
  static bool registered = false;
  return registered;
}

}  // namespace

void LocalNotifications::Schedule(int32_t id, const std::string& title, const std::string& text,
                                  int32_t delaySeconds) {
  auto sdk = platform::LocalNotificationsSdk::Current();
  if (!channelRegistered()) {
    platform::NotificationChannel channel{kChannelId, "Game", " ", platform::NotificationImportance::Default};
    // On failure the flag stays false: this notification is dropped, but the next Schedule tries
    // to register again.
    if (auto status = sdk->RegisterChannel(channel); !status) {
      platform::Log::Error(status.error());
      return;
    }
    channelRegistered() = true;
  }

  const platform::LocalDateTime now = platform::LocalNow();
  platform::LocalNotification notification;
  notification.id = id;
  notification.title = title;
  notification.text = text;
  notification.smallIcon = "notification_small";
  notification.largeIcon = "notification";
  notification.accent = platform::Color(0.0f, 0.86f, 1.0f, 1.0f);
  // The delay is added in UTC, and the local time is derived from that with the offset in force
  // now, so both fields name the same instant.
  notification.fireUtcSeconds = platform::UtcNowSeconds() + delaySeconds;
  notification.fireTime = platform::CivilFromUtc(notification.fireUtcSeconds, now.utcOffsetSeconds);
  if (auto status = sdk->Send(kChannelId, notification); !status) platform::Log::Error(status.error());
}

void LocalNotifications::Cancel(int32_t id) {
  if (auto status = platform::LocalNotificationsSdk::Current()->Cancel(id); !status) {
    platform::Log::Error(status.error());
  }
}

void LocalNotifications::Reset() { channelRegistered() = false; }

}  // namespace kestrova::player

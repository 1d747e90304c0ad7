#pragma once
// Local notifications: channels, and notifications scheduled by id for a
// local fire time, shown by the device even while the app is closed.
//
//   LocalNotificationsSdk         interface; Current() / Set() / Reset()
//   NotificationChannel / LocalNotification
//   RecordingNotifications        the Linux scheduler: keeps channels and the
//                                 scheduled notifications with their fire times
//                                 (nothing is shown); a method named in
//                                 `failures` fails with that text (the default instance)

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/color.h"
#include "platform/core/result.h"

namespace platform {

enum class NotificationImportance { None, Low, Default, High };

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
};

struct LocalNotification {
  int32_t id = 0;
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  Color accent;
  LocalDateTime fireTime;     // local calendar time
  int64_t fireUtcSeconds = 0;  // the same moment on the UTC clock
};

class LocalNotificationsSdk {
 public:
  virtual ~LocalNotificationsSdk() = default;
  virtual Status RegisterChannel(const NotificationChannel& channel) = 0;
  // A notification with the id of a scheduled one replaces it.
  virtual Status Send(const std::string& channelId, const LocalNotification& notification) = 0;
  virtual Status Cancel(int32_t id) = 0;

  static std::shared_ptr<LocalNotificationsSdk> Current();
  static void Set(std::shared_ptr<LocalNotificationsSdk> sdk);  // null = a fresh recorder
  static void Reset() { Set(nullptr); }
};

class RecordingNotifications : public LocalNotificationsSdk {
 public:
  Status RegisterChannel(const NotificationChannel& channel) override;
  // Refuses a channel that was never registered, as the device does.
  Status Send(const std::string& channelId, const LocalNotification& notification) override;
  Status Cancel(int32_t id) override;

  struct Scheduled {
    std::string channelId;
    LocalNotification notification;
  };
  std::vector<NotificationChannel> channels;   // every registration, in order
  std::map<int32_t, Scheduled> scheduled;      // pending, by id
  std::vector<int32_t> cancelled;              // every Cancel, in order
  std::map<std::string, std::string> failures;  // "RegisterChannel", "Send", "Cancel" -> error text
};

}  // namespace platform

// LocalNotifications: the one channel, what a scheduled notification holds,
// its fire time, cancelling, and errors of the package kept from the caller.

#include <gtest/gtest.h>

#include "platform/native/local_notifications_sdk.h"
#include "platform/core/log.h"
#include "services/local_notifications.h"
#include "services/localized_text.h"
#include "services_fixture.h"

namespace kestrova::player {
namespace {

class LocalNotificationsTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    LocalizedText::Reset();
    sdk = std::make_shared<platform::RecordingNotifications>();
    platform::LocalNotificationsSdk::Set(sdk);
  }
  void TearDown() override {
    LocalizedText::Reset();
    ServicesTest::TearDown();
  }
  std::shared_ptr<platform::RecordingNotifications> sdk;
};

TEST_F(LocalNotificationsTest, TicketRefillNoticeOnTheDefaultChannel) {
  LocalizedText::SetI18N({{"TICKET_REFILL_TITLE", "Tickets are back"}, {"TICKET_REFILL_MESSAGE", "Read on!"}});
  clock->SetUtcSeconds(1'700'000'000);  // 2023-11-14 22:13:20 UTC
  clock->SetUtcOffsetSeconds(2 * 3600);
  LocalNotifications::Schedule(LocalNotifications::kTicketRefillId, LocalizedText("TICKET_REFILL_TITLE"),
                               LocalizedText("TICKET_REFILL_MESSAGE"), 3600);

  ASSERT_EQ(sdk->channels.size(), 1u);
  const platform::NotificationChannel& channel = sdk->channels[0];
  EXPECT_EQ(channel.id, "default");
  EXPECT_EQ(channel.name, "Game");
  EXPECT_EQ(channel.description, " ");
  EXPECT_EQ(channel.importance, platform::NotificationImportance::Default);

  ASSERT_EQ(sdk->scheduled.count(10001), 1u);
  const auto& [channelId, n] = sdk->scheduled.at(10001);
  EXPECT_EQ(channelId, "default");
  EXPECT_EQ(n.id, 10001);
  EXPECT_EQ(n.title, "Tickets are back");
  EXPECT_EQ(n.text, "Read on!");
  EXPECT_EQ(n.smallIcon, "notification_small");
  EXPECT_EQ(n.largeIcon, "notification");
  EXPECT_FLOAT_EQ(n.accent.r, 0.0f);
  EXPECT_FLOAT_EQ(n.accent.g, 0.86f);
  EXPECT_FLOAT_EQ(n.accent.b, 1.0f);
  EXPECT_FLOAT_EQ(n.accent.a, 1.0f);
  EXPECT_EQ(n.fireUtcSeconds, 1'700'003'600);
  // Local time of the call plus the delay: 00:13:20 (+2 h) + 1 h, the next day.
  EXPECT_EQ(n.fireTime.year, 2023);
  EXPECT_EQ(n.fireTime.month, 11);
  EXPECT_EQ(n.fireTime.day, 15);
  EXPECT_EQ(n.fireTime.hour, 1);
  EXPECT_EQ(n.fireTime.minute, 13);
  EXPECT_EQ(n.fireTime.second, 20);
}

TEST_F(LocalNotificationsTest, ChannelIsRegisteredOncePerRun) {
  LocalNotifications::Schedule(10001, "t", "m", 0);
  LocalNotifications::Cancel(10001);
  LocalNotifications::Schedule(10001, "t", "m", 60);
  LocalNotifications::Schedule(LocalNotifications::kWeeklyReminderId, "w", "m",
                               LocalNotifications::kWeeklyReminderDelay);
  EXPECT_EQ(sdk->channels.size(), 1u);
  EXPECT_EQ(sdk->scheduled.size(), 2u);
  EXPECT_EQ(sdk->scheduled.at(10002).notification.fireUtcSeconds, platform::UtcNowSeconds() + 604800);

  LocalNotifications::Reset();  // a new run
  LocalNotifications::Schedule(10001, "t", "m", 0);
  EXPECT_EQ(sdk->channels.size(), 2u);
}

TEST_F(LocalNotificationsTest, ZeroDelayFiresNowAndCancelRemoves) {
  LocalNotifications::Schedule(10001, "t", "m", 0);
  EXPECT_EQ(sdk->scheduled.at(10001).notification.fireUtcSeconds, platform::UtcNowSeconds());
  LocalNotifications::Cancel(10001);
  LocalNotifications::Cancel(10002);  // nothing scheduled under it: harmless
  EXPECT_TRUE(sdk->scheduled.empty());
  EXPECT_EQ(sdk->cancelled, (std::vector<int32_t>{10001, 10002}));
}

TEST_F(LocalNotificationsTest, PackageErrorsAreLoggedNotRaised) {
  platform::LogCapture log;
  sdk->failures["RegisterChannel"] = "channel refused";
  LocalNotifications::Schedule(10001, "t", "m", 10);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "channel refused"));
  EXPECT_TRUE(sdk->scheduled.empty());

  // Registration is tried again by the next schedule.
  sdk->failures.clear();
  LocalNotifications::Schedule(10001, "t", "m", 10);
  EXPECT_EQ(sdk->channels.size(), 1u);
  EXPECT_EQ(sdk->scheduled.size(), 1u);

  sdk->failures["Send"] = "quota";
  sdk->failures["Cancel"] = "no service";
  LocalNotifications::Schedule(10002, "t", "m", 10);
  LocalNotifications::Cancel(10001);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "quota"));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no service"));
  EXPECT_EQ(sdk->scheduled.count(10002), 0u);
}

}  // namespace
}  // namespace kestrova::player

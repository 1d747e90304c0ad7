// SDK instances: the process's current one is replaceable, comes back to its
// default between tests, and fakes raise their events on a later frame.

#include <gtest/gtest.h>

#include <memory>

#include "platform/native/local_notifications_sdk.h"
#include "platform/native/messaging_sdk.h"
#include "platform/native/native_helper.h"
#include "platform/reset.h"
#include "platform/native/sdk_events.h"
#include "platform/native/social_sdk.h"
#include "platform/core/world.h"

namespace platform {
namespace {

TEST(SdkSlot, ResetBringsBackAFreshDefault) {
  ResetPlatformState();
  auto recorder = std::dynamic_pointer_cast<RecordingNotifications>(LocalNotificationsSdk::Current());
  // A null result means the default isn't the recording kind, and the lines below would
  // dereference it.
  ASSERT_TRUE(recorder);
  ASSERT_TRUE(recorder->RegisterChannel({"default", "Game", " "}));
  EXPECT_EQ(LocalNotificationsSdk::Current(), recorder);  // the same one until reset

  NativeHelper::Set(std::make_shared<FakeNativeHelper>());
  ResetPlatformState();
  EXPECT_TRUE(std::dynamic_pointer_cast<LinuxNativeHelper>(NativeHelper::Current()));
  auto fresh = std::dynamic_pointer_cast<RecordingNotifications>(LocalNotificationsSdk::Current());
  ASSERT_TRUE(fresh);
  // The old recorder is still held here, so the new instance can't have been given the same
  // address and the comparison is reliable.
  EXPECT_NE(fresh, recorder);
  EXPECT_TRUE(fresh->channels.empty());
}

TEST(SdkSlot, FakesAnswerOnALaterFrameOrAtOnce) {
  ResetPlatformState();
  World world;
  FakeMessagingSdk messaging;
  int answers = 0;
  ASSERT_TRUE(messaging.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
    EXPECT_EQ(s, DependencyStatus::Available);
    ++answers;
  }));
  // The call has returned, yet the answer is still queued; it arrives during the next Step. Code
  // that relies on an immediate answer would fail here.
  EXPECT_EQ(answers, 0);
  world.Step();
  EXPECT_EQ(answers, 1);

  FakeSocialSdk social(std::string("app://referrer?referrer=x"));
  // With this setting the callback runs inside the fetch call, so the link can be checked without
  // stepping a world.
  social.delivery = Delivery::Now;
  std::optional<std::string> link;
  social.FetchDeferredAppLink([&](const std::optional<std::string>& l) { link = l; });
  EXPECT_EQ(link, "app://referrer?referrer=x");
  ResetPlatformState();
}

TEST(SdkSlot, NotificationsOnAnUnknownChannelAreRefused) {
  RecordingNotifications recorder;
  LocalNotification n;
  n.id = 7;
  // Refused because no channel is registered yet. The same notification is accepted once "default"
  // exists.
  EXPECT_FALSE(recorder.Send("default", n));
  ASSERT_TRUE(recorder.RegisterChannel({"default", "Game", " "}));
  EXPECT_TRUE(recorder.Send("default", n));
  n.title = "again";
  EXPECT_TRUE(recorder.Send("default", n));  // same id replaces
  // The map is keyed by id, so the second send with id 7 overwrites the first and the new title is
  // what remains.
  ASSERT_EQ(recorder.scheduled.size(), 1u);
  EXPECT_EQ(recorder.scheduled.at(7).notification.title, "again");
}

}  // namespace
}  // namespace platform

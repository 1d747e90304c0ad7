// The ticket-refill routine's waits and request, the refill and weekly
// notifications, and the spread of a new user status.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/time.h"

#include "app_controller_fixture.h"

namespace kestrova::player::testing {
namespace {

// Notes the game time of every read, so the routine's wake-ups show.
class ReadTimesClock : public platform::TestClock {
 public:
  using TestClock::TestClock;
  int64_t UtcNowSeconds() const override {
    double now = platform::Time::time();
    // Several reads at one game time count as one, so each entry stands for a separate wake-up.
    if (reads.empty() || reads.back() != now) reads.push_back(now);
    return TestClock::UtcNowSeconds();
  }
  // Mutable because the overridden read is const but has to add to the list.
  mutable std::vector<double> reads;
};

class RefillTest : public AppControllerTest {
 protected:
  void SetUp() override {
    AppControllerTest::SetUp();
    readClock = std::make_shared<ReadTimesClock>(kNow, 0);
    // Replaces the clock in use after the base has been set up, so that the routine's reads are
    // recorded.
    platform::Clock::Set(readClock);
  }
  // A status with nothing set but the refill time; 0 seconds means that the refill is due now.
  Status Pending(int64_t inSeconds) {
    Status status;
    status.freeTicketTimeStamp = static_cast<int>(kNow + inSeconds);
    return status;
  }
  // Counts over the whole test, so a second request shows as 2, not as 1.
  int Refills() const {
    return static_cast<int>(std::count(server->calls.begin(), server->calls.end(), "RequestTicketRefill"));
  }
  // Steps frames until the refill request goes out; the game time then.
  double TimeOfRefill(double limit) {
    while (Refills() == 0 && platform::Time::time() < limit) world->Step();
    // If no request went out, this is the time at which the limit was reached, so callers check
    // Refills() as well.
    return platform::Time::time();
  }
  std::shared_ptr<ReadTimesClock> readClock;
};

TEST_F(RefillTest, WaitsATenthOfTheRemainingTimeWhileMoreThanOneHundredSecondsRemain) {
  // Frames of a whole second let waits of whole seconds end exactly on a frame.
  world->SetFixedDeltaTime(1.0);
  controller->UpdateRefillTimers(Pending(1000));
  EXPECT_TRUE(controller->ticketRoutineRunning());
  double asked = TimeOfRefill(1100);
  EXPECT_EQ(Refills(), 1);
  EXPECT_FALSE(controller->ticketRoutineRunning());
  EXPECT_GE(asked, 1000);
  // Waking falls on a frame, so the request may come up to one second late.
  EXPECT_LE(asked, 1001);
  // 1000 s left waits 100 s, 900 s waits 90 s, 810 s waits 81 s, 729 s waits 72 s.
  ASSERT_GE(readClock->reads.size(), 5u);
  // The times are the sums of the waits: 100, 190, 271 and 343. The last wait is a tenth of 729
  // with the fraction cut off; waiting the full 72.9 seconds would show as 344 with these frames.
  // The size check before keeps the range inside the list.
  EXPECT_EQ(std::vector<double>(readClock->reads.begin(), readClock->reads.begin() + 5),
            (std::vector<double>{0, 100, 190, 271, 343}));
}

// Exactly 100 seconds already belongs to the short checks; by the other rule the first wait would
// be 10 seconds.
TEST_F(RefillTest, AtOneHundredSecondsOrLessItChecksEveryHalfSecond) {
  // A quarter second divides the half-second wait and is exact in binary, so the times can be
  // compared for equality.
  world->SetFixedDeltaTime(0.25);
  controller->UpdateRefillTimers(Pending(100));
  double asked = TimeOfRefill(110);
  EXPECT_EQ(Refills(), 1);
  EXPECT_GE(asked, 100);
  // With a check every half second the request is at most that much late.
  EXPECT_LE(asked, 100.5);
  ASSERT_GE(readClock->reads.size(), 4u);
  EXPECT_EQ(std::vector<double>(readClock->reads.begin(), readClock->reads.begin() + 4),
            (std::vector<double>{0, 0.5, 1.0, 1.5}));
}

TEST_F(RefillTest, RefillAnswerSpreadsTheNewStatusAndAFailureStopsTheTimer) {
  LocalizedText::SetI18N({{"TICKET_REFILL_TITLE", "Tickets"}, {"TICKET_REFILL_MESSAGE", "Back"}});
  controller->UpdateRefillTimers(Pending(0));  // due now: asks at once
  ASSERT_EQ(Refills(), 1);
  // The routine ends when it has asked; only a status with a new refill time starts it again.
  EXPECT_FALSE(controller->ticketRoutineRunning());
  Status next = Pending(600);
  next.point = 42;
  next.ruby = 3;
  // The new status goes three ways: to the menus, where the event shows the ruby count, to the
  // timer, and to the refill notification at kNow + 600.
  server->refillDone(true, next);
  EXPECT_EQ(menus->events, std::vector<std::string>{"status 3"});
  EXPECT_TRUE(controller->ticketRoutineRunning());
  ASSERT_EQ(notifications->scheduled.count(LocalNotifications::kTicketRefillId), 1u);
  EXPECT_EQ(notifications->scheduled[LocalNotifications::kTicketRefillId].notification.fireUtcSeconds, kNow + 600);

  controller->UpdateRefillTimers(Pending(0));
  server->refillFailed("offline");
  // Gives a retry time to appear. The total stays at 2, one request for each status that was due.
  Frames(30);
  EXPECT_EQ(Refills(), 2);
  EXPECT_FALSE(controller->ticketRoutineRunning());
}

TEST_F(RefillTest, NoPendingRefillStopsTheRoutineAndSchedulesNothing) {
  LocalizedText::SetI18N({{"TICKET_REFILL_TITLE", "Tickets"}, {"TICKET_REFILL_MESSAGE", "Back"}});
  controller->UpdateRefillTimers(Pending(1000));
  // The first status has left its own entries here; without clearing them the checks below would
  // not be about the empty status.
  notifications->scheduled.clear();
  notifications->cancelled.clear();
  controller->UpdateRefillTimers(Status{});
  EXPECT_FALSE(controller->ticketRoutineRunning());
  // A status without a refill time does not even cancel a notification that is already scheduled.
  EXPECT_TRUE(notifications->cancelled.empty());
  EXPECT_TRUE(notifications->scheduled.empty());
  // A zero refill time must not be taken for one long past, which would send a request at once.
  Frames(60);
  EXPECT_EQ(Refills(), 0);
}

TEST_F(RefillTest, NotificationsNeedBothTextsAndTheRefillNoticeIsCancelledFirst) {
  struct Case {
    const char* name;
    LocalizedText::Table texts;
    bool scheduled;
  } cases[] = {
      {"both texts",
       {{"TICKET_REFILL_TITLE", "T"},
        {"TICKET_REFILL_MESSAGE", "M"},
        {"REMIND_USER_IN_A_WEEK_TITLE", "W"},
        {"REMIND_USER_IN_A_WEEK", "R"}},
       true},
      {"titles only", {{"TICKET_REFILL_TITLE", "T"}, {"REMIND_USER_IN_A_WEEK_TITLE", "W"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalizedText::SetI18N(c.texts);
    notifications->scheduled.clear();
    notifications->cancelled.clear();
    controller->ScheduleRefillNotification(0);  // nothing at all for no delay
    EXPECT_TRUE(notifications->cancelled.empty());
    controller->ScheduleRefillNotification(300);
    controller->ScheduleWeeklyReminder();
    // Both cases expect the cancels, also the one without the message texts, so an old
    // notification goes even when no new one can be written.
    EXPECT_EQ(notifications->cancelled, (std::vector<int32_t>{10001, 10002}));
    EXPECT_EQ(notifications->scheduled.size(), c.scheduled ? 2u : 0u);
    if (c.scheduled) {
      EXPECT_EQ(notifications->scheduled[10001].notification.title, "T");
      EXPECT_EQ(notifications->scheduled[10001].notification.fireUtcSeconds, kNow + 300);
      EXPECT_EQ(notifications->scheduled[10002].notification.text, "R");
      // 604800 seconds are seven days of 86400.
      EXPECT_EQ(notifications->scheduled[10002].notification.fireUtcSeconds, kNow + 604800);
    }
  }
}

// The action is skipped together with the update, so a caller cannot count on it running when
// there is no status.
TEST_F(RefillTest, AbsentStatusChangesNothingAndRunsNoAction) {
  int ran = 0;
  controller->UpdateUserStatus(std::nullopt, [&] { ++ran; });
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(menus->events.empty());
  Status status;
  status.ruby = 8;
  controller->UpdateUserStatus(status, [&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(menus->events, std::vector<std::string>{"status 8"});
}

// Balances from inside a chapter change the balances only: the timers and the
// user id stay as the server's last full status gave them.
TEST_F(RefillTest, BalancesFromAChapterKeepTheRestOfTheStatus) {
  Status full;
  full.identifier = "user-7";
  full.freeTicketTimeStamp = static_cast<int>(kNow + 900);
  full.videoBonusTimeStamp = static_cast<int>(kNow + 300);
  full.ruby = 20;
  // The full status must come first, since the balances are laid over the last one received.
  controller->UpdateUserStatus(full, nullptr);
  // The arguments are point, ticket and ruby, in that order, as the checks below show.
  controller->UpdateBalances(4, 3, 15);
  // Both calls tell the menus, and the second hands them a complete status, not just the three
  // balances.
  ASSERT_EQ(menus->statuses.size(), 2u);
  const Status& after = menus->statuses.back();
  EXPECT_EQ(after.ruby, 15);
  EXPECT_EQ(after.ticket, 3);
  EXPECT_EQ(after.point, 4);
  EXPECT_EQ(after.identifier, "user-7");
  EXPECT_EQ(after.freeTicketTimeStamp, full.freeTicketTimeStamp);
  EXPECT_EQ(after.videoBonusTimeStamp, full.videoBonusTimeStamp);
}

}  // namespace
}  // namespace kestrova::player::testing

// The countdown label: its HH:MM:SS text (days dropped, negative parts signed),
// the refresh as each whole second turns against an absolute expiry, hiding and the finish
// action at zero, and what enabling and disabling do to a running countdown.

#include <gtest/gtest.h>

#include <memory>

#include "app/countdown_label_ui.h"
#include "platform/core/clock.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace kestrova::player::ui {
namespace {

TEST(CountdownFormat, HoursMinutesSecondsWithoutDays) {
  struct Case {
    int32_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00:00"},      {5, "00:00:05"},       {59, "00:00:59"},     {60, "00:01:00"},
      {3725, "01:02:05"},   {86399, "23:59:59"},   {90000, "01:00:00"},  // 25 hours: the day is dropped
      {-5, "00:00:-05"},    {-3725, "-01:-02:-05"},
  };
  for (const Case& c : cases) EXPECT_EQ(CountdownLabelUI::Format(c.seconds), c.text) << c.seconds;
}

class CountdownTest : public ::testing::Test {
 protected:
  CountdownTest() {
    clock = std::make_shared<platform::TestClock>(1'700'000'000);
    clock->advanceWithFrames = false;  // time moves only when a test says so
    platform::Clock::Set(clock);
    world.SetFixedDeltaTime(0.25);
    object = platform::SceneObject::Create("Counter");
    auto* textObject = platform::SceneObject::Create("Text");
    textObject->SetParent(object, false);
    text = textObject->AddComponent<TextLabel>();
    label = object->AddComponent<CountdownLabelUI>();
    label->_text = text;
    label->onFinished = [this] { ++finished; };
  }
  ~CountdownTest() override { platform::Clock::Reset(); }

  // Steps frames of 0.25 s, moving the clock with them.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock->Advance(0.25);
      world.Step();
    }
  }
  bool TextShown() const { return text->sceneObject()->activeSelf(); }

  platform::World world;
  std::shared_ptr<platform::TestClock> clock;
  platform::SceneObject* object = nullptr;
  TextLabel* text = nullptr;
  CountdownLabelUI* label = nullptr;
  int finished = 0;
};

TEST_F(CountdownTest, CountsDownEachSecondThenHidesAndFinishesOnce) {
  label->SetRemainingSeconds(3);
  EXPECT_TRUE(TextShown());
  EXPECT_EQ(text->text(), "00:00:03");
  Run(4);  // one second later
  EXPECT_EQ(text->text(), "00:00:02");
  EXPECT_EQ(finished, 0);
  Run(12);
  EXPECT_FALSE(TextShown());
  EXPECT_EQ(finished, 1);
  EXPECT_LE(label->GetRemainingSeconds(), 0);
  Run(8);
  EXPECT_EQ(finished, 1);
}

// A window's loop sleeps until the World next needs a frame: a countdown set
// in the middle of a second needs one as that second ends, then one a second,
// each showing the new second.
TEST_F(CountdownTest, WakesTheFrameLoopOnceASecondAsTheSecondTurns) {
  world.Step();  // the components' Start: until then the World wants the next frame
  clock->Advance(0.4);
  label->SetRemainingSeconds(5);
  EXPECT_EQ(text->text(), "00:00:05");
  double expected = 0.6;  // the rest of the second
  for (int left = 4; left >= 1; --left) {
    const double wake = world.SecondsToNextWake();
    EXPECT_NEAR(wake, expected, 1e-6) << left;
    clock->Advance(wake);
    world.SetFixedDeltaTime(wake);
    world.Step();
    EXPECT_EQ(text->text(), CountdownLabelUI::Format(left)) << "the wake before " << left << " left";
    expected = 1.0;
  }
}

TEST_F(CountdownTest, NothingLeftHidesAtOnceWithoutFinishing) {
  for (int32_t seconds : {0, -10}) {
    label->SetRemainingSeconds(seconds);
    EXPECT_FALSE(TextShown()) << seconds;
    Run(4);
    EXPECT_EQ(finished, 0) << seconds;
  }
}

TEST_F(CountdownTest, ANewTimeReplacesTheRunningCountdown) {
  label->SetRemainingSeconds(2);
  label->SetRemainingSeconds(3725);
  Run(12);  // past the first end
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(text->text(), "01:02:02");
}

TEST_F(CountdownTest, HiddenLabelShowsTheTimeLeftWhenEnabledAgain) {
  object->SetActive(false);
  label->SetRemainingSeconds(60);
  EXPECT_EQ(text->text(), "");  // nothing runs while hidden
  clock->Advance(20);
  object->SetActive(true);
  EXPECT_TRUE(TextShown());
  EXPECT_EQ(text->text(), "00:00:40");
  object->SetActive(false);  // stops the routine; the expiry stays
  clock->Advance(50);
  Run(2);
  EXPECT_EQ(finished, 0);
  object->SetActive(true);
  EXPECT_FALSE(TextShown());  // already over: hidden, and no finish from outside a countdown
  EXPECT_EQ(finished, 0);
}

TEST_F(CountdownTest, ALabelNeverSetShowsNothing) {
  object->SetActive(false);
  object->SetActive(true);
  Run(4);
  EXPECT_FALSE(TextShown());
  EXPECT_EQ(finished, 0);
}

}  // namespace
}  // namespace kestrova::player::ui

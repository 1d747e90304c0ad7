/*
 * Drives World, Clock and Random with scripted inputs so that time and chance become exact
 * numbers. A TestClock is installed before the World is built, and stepping the World then feeds
 * Time's static readings. Random is steered in the same way, through a replaceable source or a
 * fixed seed. Clock and Random are process-wide, so tests that replace the clock or the source
 * restore it at their end.
 */
#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Eight steps of 0.25 s make 2.0 s, and the test clock moves along with the frames, from 1000 to
// 1002.
TEST(Time, FixedStepsAdvanceGameAndTestClockTime) {
  auto clock = std::make_shared<TestClock>(1'000);
  Clock::Set(clock);
  {
    World world(WorldSettings{0.25});
    EXPECT_EQ(Time::frameCount(), 0);
    for (int i = 0; i < 8; ++i) world.Step();
    EXPECT_EQ(Time::frameCount(), 8);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(Time::time(), 2.0);
    EXPECT_DOUBLE_EQ(Time::realTime(), 2.0);
    EXPECT_EQ(UtcNowSeconds(), 1'002);
  }
  World fresh;  // a new World starts time again
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0.0);
  Clock::Reset();
}

TEST(Time, MeasuredDeltaIsClamped) {
  auto clock = std::make_shared<TestClock>();
  // With this off, Advance alone moves the clock, so the test decides how long each frame seems to
  // take.
  clock->advanceWithFrames = false;
  Clock::Set(clock);
  // A fixed step of 0.0 selects measured time; 0.1 is the cap, so the 5 s stall counts as 0.1 s.
  World world(WorldSettings{0.0, 0.1});
  clock->Advance(0.05);
  world.Step();
  EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-6);
  clock->Advance(5.0);  // a stall
  world.Step();
  EXPECT_NEAR(Time::deltaTime(), 0.1, 1e-6);
  Clock::Reset();
}

TEST(Clock, LocalCalendarFromUtcAndOffset) {
  TestClock clock(951'782'400 + 3600 * 23 + 59, 3600);  // 2000-02-29 23:00:59 UTC
  const LocalDateTime t = clock.LocalNow();
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.dayOfWeek, 3);  // Wednesday
  // One second before the epoch must round down to 23:59:59 of the previous day, not towards zero.
  const LocalDateTime before = CivilFromUtc(-1, 0);
  EXPECT_EQ(before.year, 1969);
  EXPECT_EQ(before.hour, 23);
}

struct RangeCase {
  double unit;
  int lo, hi, expectInt;
  float a, b, expectFloat;
};

TEST(Random, RangeEndsFromScriptedUnits) {
  const RangeCase cases[] = {
      {0.0, 0, 10, 0, -1.0f, 1.0f, -1.0f},
      {1.0, 0, 10, 9, -1.0f, 1.0f, 1.0f},        // hi excluded; float reaches b
      {0.5, 3, 3, 3, 2.0f, 2.0f, 2.0f},          // equal ends give lo
      {0.999, -5, 5, 4, 0.0f, 10.0f, 9.99f},
      {1.0, 5, 2, 3, 0.0f, 1.0f, 1.0f},          // reversed: lo included, hi excluded
  };
  for (const RangeCase& c : cases) {
    // Two equal units are scripted because a case draws twice, first for the int range and then
    // for the float range.
    Random::SetSource(std::make_unique<ScriptedRandom>(std::vector<double>{c.unit, c.unit}));
    EXPECT_EQ(Random::Range(c.lo, c.hi), c.expectInt) << c.unit << " " << c.lo << " " << c.hi;
    EXPECT_NEAR(Random::Range(c.a, c.b), c.expectFloat, 1e-4) << c.unit;
  }
  Random::SetSource(nullptr);
}

TEST(Random, SeedRepeatsAndCoversTheIntRange) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random::Range(0, 4));
  Random::InitState(42);
  std::vector<int> hits(4, 0);
  for (int i = 0; i < 50; ++i) {
    const int v = Random::Range(0, 4);
    EXPECT_EQ(v, first[static_cast<size_t>(i)]);
    ++hits[static_cast<size_t>(v)];
  }
  for (int h : hits) EXPECT_GT(h, 0);
}

// Seeded() hands out the shared generator only while it is the seeded one,
// and drawing from it continues the same sequence Range draws.
TEST(Random, SeededIsTheSharedGeneratorOnlyWhileSeeded) {
  Random::InitState(7);
  std::vector<float> expected;
  for (int i = 0; i < 6; ++i) expected.push_back(Random::Range(-2.0f, 3.0f));
  Random::InitState(7);
  SeededRandom* seeded = Random::Seeded();
  ASSERT_NE(seeded, nullptr);
  for (int i = 0; i < 6; ++i) {
    // Both branches must use up exactly one unit per draw, otherwise the later values would shift
    // against the expected list.
    const float v = i % 2 ? Random::Range(-2.0f, 3.0f) : Random::RangeOf(seeded->NextUnit(), -2.0f, 3.0f);
    EXPECT_EQ(v, expected[static_cast<size_t>(i)]) << i;
  }
  Random::SetSource(std::make_unique<ScriptedRandom>(std::vector<double>{0.5}));
  EXPECT_EQ(Random::Seeded(), nullptr);
  Random::SetSource(std::make_unique<SeededRandom>(3));
  EXPECT_NE(Random::Seeded(), nullptr);
  Random::SetSource(nullptr);
  EXPECT_NE(Random::Seeded(), nullptr);
}

}  // namespace
}  // namespace platform

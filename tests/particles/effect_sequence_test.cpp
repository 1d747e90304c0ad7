/*
 * Drives an effect sequence by hand against a fake effect to pin down when its steps fire and what
 * they start. A test fills in a sequence record, calls Init, then calls Update with a fixed time
 * step, while the fake's onSpawn hook notes the request and supplies the emitter. The reading of
 * emitter ids from text is checked on its own at the end.
 */
#include "particles/effect_sequence.h"

#include <gtest/gtest.h>

#include "particles/particle.h"
#include "test_support.h"

namespace kestrova::player::particles {
namespace {

using testing::CountingElement;
using testing::FakeEffect;

// Type 2 is the default because it is the kind that starts an emitter; the table below passes 0 to
// get a step that is used up without starting one.
BundleData::EffectSettings Step(float delay, std::string id = "4", int type = 2) {
  BundleData::EffectSettings s;
  s.delay = delay;
  s.componentId = std::move(id);
  s.componentType = type;
  return s;
}

TEST(EffectSequence, HandlesAtMostOneDueStepPerUpdate) {
  struct Case {
    const char* what;
    float delay;
    std::vector<BundleData::EffectSettings> steps;
    float dt;
    int updates;
    std::vector<int> startedIn;  // update numbers that started an emitter
    // 0 means done straight after Init, before any update; -1 would mean it never finished.
    int doneIn;
  };
  // In the first row, time reaches 0.5 in update 2 and 0.5 + 1 = 1.5 in update 6. In the third,
  // the step due at 1 waits behind the one due at 2, since steps run in list order and not by
  // delay. In the fourth, five steps that start nothing still cost one update apiece, so " -7 "
  // starts in update 6.
  const Case cases[] = {
      {"the sequence delay adds to every step", 0.5f, {Step(0), Step(1)}, 0.25f, 8, {2, 6}, 6},
      {"steps due together go one per update", 0, {Step(0), Step(0), Step(0)}, 0.1f, 4, {1, 2, 3}, 3},
      {"a step already due runs in the following update", 0, {Step(2), Step(1)}, 1.0f, 4, {2, 3}, 3},
      {"other kinds and unreadable ids are consumed",
       0, {Step(0, "4", 0), Step(0, "x1"), Step(0, "1.5"), Step(0, ""), Step(0, "99999999999"), Step(0, " -7 ")},
       0.1f, 6, {6}, 6},
      {"no steps: done at once", 0, {}, 0.1f, 1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BundleData::Sequence record;
    record.delay = c.delay;
    record.effects = c.steps;
    FakeEffect effect;
    std::vector<int> startedIn;
    int update = 0;
    // The hook captures the update counter by reference, which is why the counter is declared
    // outside the loop. A start during Init would be recorded as 0 and fail the comparison.
    effect.onSpawn = [&](const BundleData::Spawn&) -> std::shared_ptr<EffectElement> {
      startedIn.push_back(update);
      return std::make_shared<CountingElement>();
    };
    EffectSequence sequence(record);
    sequence.Init(effect);
    int doneIn = sequence.done ? 0 : -1;
    ParticleList particles;
    for (update = 1; update <= c.updates; ++update) {
      sequence.Update(c.dt, particles, effect);
      if (sequence.done && doneIn < 0) doneIn = update;
    }
    EXPECT_EQ(startedIn, c.startedIn);
    EXPECT_EQ(doneIn, c.doneIn);
  }
}

TEST(EffectSequence, StartsTheStepsEmitterAtItsPlaceAndTurnedByItsRotation) {
  BundleData::Sequence record;
  auto step = Step(0, " 12");
  // Equal bounds leave the rotation no room to vary, so the result is exact: the sequence's 1 plus
  // 0.5 gives 1.5.
  step.rotationMin = step.rotationMax = 0.5f;
  record.effects = {step};
  FakeEffect effect;
  auto started = std::make_shared<CountingElement>();
  started->rotation = 3;  // its configured rotation is replaced
  effect.onSpawn = [&](const BundleData::Spawn&) { return started; };
  EffectSequence sequence(record);
  sequence.Init(effect);
  sequence.position = {2, 3};
  sequence.rotation = 1;
  ParticleList particles;
  sequence.Update(0.1f, particles, effect);
  ASSERT_EQ(effect.spawned.size(), 1u);
  // The step itself has type 2, but the spawn request it produces carries type 0.
  EXPECT_EQ(effect.spawned[0].type, 0);
  EXPECT_EQ(effect.spawned[0].id, 12);
  EXPECT_FALSE(effect.spawned[0].adoptRotation);
  EXPECT_EQ(started->position, glm::vec2(2, 3));
  EXPECT_FLOAT_EQ(started->rotation, 1.5f);
}

// Blanks around the number are allowed, but not between sign and digits. Both int limits parse,
// and 2147483648, one past the upper limit, gives no value instead of wrapping.
TEST(EffectSequence, ParsesIdsAsDecimalWholeNumbers) {
  struct Case {
    const char* text;
    std::optional<int> want;
  };
  const Case cases[] = {{"12", 12},       {" +3\t", 3},    {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
                        {"2147483648", {}}, {"1e3", {}}, {"0x10", {}}, {"- 1", {}}, {"", {}}, {"+", {}}};
  for (const auto& c : cases) EXPECT_EQ(ParseEmitterId(c.text), c.want) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kestrova::player::particles

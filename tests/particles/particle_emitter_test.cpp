/*
 * Drives a ParticleEmitter against a fake effect and checks its bursts, burst sizes, children,
 * limits and warnings. The tests fill in the record first, build the emitter from it, advance it
 * with Update and read the outcome from the particle list, the emitter and what the effect has
 * noted. Randomness is pinned by equal ends of a range or by a scripted draw, so the expected
 * values can be worked out by hand.
 */
#include "particles/particle_emitter.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace kestrova::player::particles {
namespace {

using testing::CountingElement;
using testing::FakeEffect;

// Both ends of each range are equal, so no random draw can change the outcome: one particle per
// burst, a burst every 0.25 seconds. Tests override single fields before they build the emitter.
struct EmitterFixture {
  EmitterFixture() {
    atlasFrame.frame = {0, 0, 8, 8};
    atlasFrame.spriteSourceSize = {0, 0, 8, 8};
    source = std::make_shared<ParticleFrame>(atlasFrame, glm::vec2(0.5f, 0.5f));
    record.core.type = "box";
    record.spawnCountMin = record.spawnCountMax = 1;
    record.spawnFrequencyMin = record.spawnFrequencyMax = 0.25f;
    record.particleSettings.durationMin = record.particleSettings.durationMax = 100;
  }

  // Runs the emitter for these frame times; returns, per update, the ages of
  // the particles born in it (each equals its burst's lateness).
  std::vector<std::vector<float>> Run(ParticleEmitter& emitter, const std::vector<float>& dts) {
    std::vector<std::vector<float>> births;
    for (float dt : dts) {
      // Update appends to the list, so the indexes from the old size onwards are the particles
      // born in this step.
      const size_t before = particles.size();
      emitter.Update(dt, particles, effect);
      auto& born = births.emplace_back();
      for (size_t i = before; i < particles.size(); ++i) born.push_back(particles.age(i));
    }
    return births;
  }

  AtlasData::Frame atlasFrame;
  std::shared_ptr<const ParticleFrameSource> source;
  BundleData::Emitter record;
  FakeEffect effect;
  ParticleList particles;
};

TEST(ParticleEmitter, BurstTimingAndCatchUpLateness) {
  struct Case {
    const char* what;
    float duration;
    bool infinite;
    std::vector<float> dts;
    std::vector<std::vector<float>> births;
    int doneAfter;  // updates until done, -1 never
  };
  // A burst due exactly at the clock waits for the next update. With steps of 0.125 nothing is
  // born at clock 0.25, and at 0.375 the burst due at 0.25 appears 0.125 late. The ninth update
  // brings the clock to 1.125, past the duration of 1, and ends the emitter. These steps are exact
  // in binary, so no rounding shifts a due time.
  const Case cases[] = {
      {"bursts fall due at 0.25 steps and the one at 1.0 is not past the duration",
       1, false, std::vector<float>(9, 0.125f),
       {{0.125f}, {}, {0.125f}, {}, {0.125f}, {}, {0.125f}, {}, {}}, 9},
      {"a long first frame catches up every due burst, oldest first",
       0, true, {1.0f, 0.1f}, {{1.0f, 0.75f, 0.5f, 0.25f}, {0.1f}}, -1},
      {"duration 0 makes one burst of lateness 0 and ends at once",
       0, false, {0.02f, 0.02f}, {{0.0f}, {}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EmitterFixture f;
    f.record.duration = c.duration;
    f.record.infinite = c.infinite;
    ParticleEmitter emitter(f.record, f.source, f.effect);
    emitter.Init(f.effect);
    auto births = f.Run(emitter, {});
    int doneAt = -1;
    for (size_t i = 0; i < c.dts.size(); ++i) {
      // One step per call, so that done can be read after each update and its first appearance
      // recorded.
      auto step = f.Run(emitter, {c.dts[i]});
      births.push_back(step[0]);
      if (emitter.done && doneAt < 0) doneAt = static_cast<int>(i) + 1;
    }
    ASSERT_EQ(births.size(), c.births.size());
    for (size_t i = 0; i < births.size(); ++i) {
      // The sizes must match before the inner loop indexes both lists, so this one stops the test
      // instead of reading past an end.
      ASSERT_EQ(births[i].size(), c.births[i].size()) << "update " << i + 1;
      for (size_t k = 0; k < births[i].size(); ++k) EXPECT_FLOAT_EQ(births[i][k], c.births[i][k]);
    }
    EXPECT_EQ(doneAt, c.doneAfter);
  }
}

TEST(ParticleEmitter, BurstSizesComeFromTheCountRangeWithTheTopExcluded) {
  struct Case {
    int min, max;
    float unit;
    size_t want;
  };
  // The range 2 to 4 gives 2 for the lowest draw and 3 for 0.99, never 4, so 0 to 1 gives nothing.
  // Equal ends give that number itself, and a negative count makes no particles.
  const Case cases[] = {{3, 3, 0.9f, 3}, {2, 4, 0.0f, 2}, {2, 4, 0.99f, 3}, {0, 1, 0.99f, 0}, {-5, -1, 0.5f, 0}};
  for (const auto& c : cases) {
    EmitterFixture f;
    f.record.infinite = true;
    f.record.spawnCountMin = c.min;
    f.record.spawnCountMax = c.max;
    f.effect.rng = testing::TestRandom({c.unit});
    ParticleEmitter emitter(f.record, f.source, f.effect);
    // At 0.1 only the burst due at 0 has passed, the next being due at 0.25, so the list size is
    // the size of one burst.
    emitter.Update(0.1f, f.particles, f.effect);
    EXPECT_EQ(f.particles.size(), c.want) << c.min << ".." << c.max;
  }
}

TEST(ParticleEmitter, TurnsAndCarriesItsChildren) {
  EmitterFixture f;
  f.record.infinite = true;
  f.record.autoRotation = 0.05f;
  f.record.rotation = 0.1f;
  BundleData::Spawn adopting, plain, missing;
  adopting.adoptRotation = true;
  adopting.id = 1;
  plain.id = 2;
  missing.id = 3;
  f.record.childs = {adopting, missing, plain};
  f.effect.onSpawn = [](const BundleData::Spawn& entry) -> std::shared_ptr<EffectElement> {
    // An entry that yields no element is skipped and leaves no null behind, so the plain child
    // moves up to index 1.
    if (entry.id == 3) return nullptr;
    auto e = std::make_shared<CountingElement>();
    e->rotation = e->baseRotation = 0.2f;
    e->adoptRotation = entry.adoptRotation;
    return e;
  };
  ParticleEmitter emitter(f.record, f.source, f.effect);
  emitter.position = {4, 5};
  emitter.Init(f.effect);
  ASSERT_EQ(emitter.children.size(), 2u);
  EXPECT_FLOAT_EQ(emitter.children[0]->rotation, 0.3f);  // its own plus the emitter's at start
  EXPECT_FLOAT_EQ(emitter.children[1]->rotation, 0.2f);

  // Moved after Init, so the position check below fails unless Update places the children again.
  emitter.position = {7, 8};
  emitter.Update(0.5f, f.particles, f.effect);
  // autoRotation is an amount per sixtieth of a second: 0.5 seconds are 30 such frames, and 30 *
  // 0.05 = 1.5.
  EXPECT_FLOAT_EQ(emitter.rotation, 0.1f + 1.5f);
  // The child's angle is built anew from its base of 0.2 and not added to the 0.3 it already had,
  // so nothing accumulates over updates.
  EXPECT_FLOAT_EQ(emitter.children[0]->rotation, 0.2f + emitter.rotation);
  EXPECT_FLOAT_EQ(emitter.children[1]->rotation, 0.2f);
  for (const auto& child : emitter.children) EXPECT_EQ(child->position, glm::vec2(7, 8));
}

// A gap of zero or less never moves the next burst past the clock.
TEST(ParticleEmitter, GapsOfZeroOrLessGiveABoundedNumberOfBursts) {
  for (float gap : {0.0f, -1.0f, NAN}) {
    EmitterFixture f;
    f.record.infinite = true;
    f.record.spawnFrequencyMin = f.record.spawnFrequencyMax = gap;
    f.effect.limitsValue.maxBurstsPerUpdate = 50;
    ParticleEmitter emitter(f.record, f.source, f.effect);
    emitter.Update(0.1f, f.particles, f.effect);
    emitter.Update(0.1f, f.particles, f.effect);
    if (std::isnan(gap)) {
      EXPECT_EQ(f.particles.size(), 1u);  // the clock never passes a NaN due time again
      EXPECT_TRUE(f.effect.warnings.empty());
    } else {
      // The due time never gets ahead of the clock, so each of the two updates runs into the cap
      // of 50 bursts, with one particle per burst.
      EXPECT_EQ(f.particles.size(), 100u) << gap;
      ASSERT_FALSE(f.effect.warnings.empty());
      EXPECT_NE(f.effect.warnings[0].find("more than 50 bursts due in one update"), std::string::npos);
    }
  }
}

TEST(ParticleEmitter, HugeCountsStopAtTheLiveParticleLimit) {
  EmitterFixture f;
  f.record.infinite = true;
  f.record.spawnCountMin = 2000000000;
  f.record.spawnCountMax = 2000000000;
  f.effect.limitsValue.maxLiveParticles = 300;
  ParticleEmitter emitter(f.record, f.source, f.effect);
  emitter.Update(0.1f, f.particles, f.effect);
  // The clock reaches 0.4 and a second burst falls due at 0.25 while the list is already full, so
  // the limit has to hold for the whole list and not for each burst.
  emitter.Update(0.3f, f.particles, f.effect);
  EXPECT_EQ(f.particles.size(), 300u);
  ASSERT_FALSE(f.effect.warnings.empty());
  EXPECT_NE(f.effect.warnings[0].find("limit of 300 live particles"), std::string::npos);
}

TEST(ParticleEmitter, WithoutShapeOrPictureItCreatesNothingAndDrawsNothing) {
  {
    EmitterFixture f;
    f.record.infinite = true;
    // Shape names are matched with their case: the fixture's "box" spawns, "Box" does not.
    f.record.core.type = "Box";
    ParticleEmitter emitter(f.record, f.source, f.effect);
    emitter.Update(1.0f, f.particles, f.effect);
    EXPECT_EQ(f.particles.size(), 0u);
    // Four bursts are due within this one second, yet a single warning is kept.
    ASSERT_EQ(f.effect.warnings.size(), 1u);
    EXPECT_NE(f.effect.warnings[0].find("no spawn shape (core.type \"Box\")"), std::string::npos);
  }
  {
    EmitterFixture f;
    f.record.infinite = true;
    ParticleEmitter emitter(f.record, nullptr, f.effect);
    emitter.Update(1.0f, f.particles, f.effect);
    EXPECT_EQ(f.particles.size(), 0u);
    // Without a picture the burst size is not even drawn, so the integer draws stay at zero.
    EXPECT_EQ(f.effect.rng.intDraws, 0);  // only the gaps are drawn
    EXPECT_TRUE(f.effect.warnings.empty());
  }
}

}  // namespace
}  // namespace kestrova::player::particles

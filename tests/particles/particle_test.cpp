#include "particles/particle.h"

#include <cmath>

#include <gtest/gtest.h>

#include "particles/particle_color.h"
#include "test_support.h"

namespace kestrova::player::particles {
namespace {

using testing::CountingElement;
using testing::FakeEffect;

struct ParticleFixture {
  ParticleFixture() {
    emitter.particleSettings.durationMin = emitter.particleSettings.durationMax = 2;
    frame.frame = {0, 0, 4, 4};
    frame.spriteSourceSize = {0, 0, 4, 4};
    source = std::make_shared<ParticleFrame>(frame, glm::vec2(0.5f, 0.5f));
  }
  BundleData::Settings& s() { return emitter.particleSettings; }

  Particle& Make(glm::vec2 position = {0, 0}, float rotation = 0) {
    Particle* p = list.Add(emitter, source, 1000);
    p->position = position;
    p->rotation = rotation;
    p->Init(effect, list);
    return *p;
  }

  BundleData::Emitter emitter;
  AtlasData::Frame frame;
  std::shared_ptr<const ParticleFrameSource> source;
  FakeEffect effect;
  ParticleList list;
};

TEST(Particle, DiesOnlyOnceItsAgeIsPastItsLifetime) {
  ParticleFixture f;
  Particle& p = f.Make();
  p.Update(1.5f, f.effect, f.list);
  p.Update(0.5f, f.effect, f.list);
  EXPECT_FALSE(p.dead);  // age == lifetime
  p.Update(0.001f, f.effect, f.list);
  EXPECT_TRUE(p.dead);
}

TEST(Particle, GravityFallsFromRestAndBouncesOnTheFloor) {
  ParticleFixture f;
  f.emitter.useGravity = true;
  f.emitter.gravity = 1;
  f.emitter.useFloor = true;
  f.emitter.floorY = 3;
  f.s().bounceFacMin = f.s().bounceFacMax = 0.5f;
  f.s().frictionMin = f.s().frictionMax = 0.25f;
  Particle& p = f.Make({0, 0});
  const float frame = 0.0166666f;
  p.velocity.x = 2;  // as a start speed would
  p.Update(frame, f.effect, f.list);
  EXPECT_FLOAT_EQ(p.position.y, 0);  // moved by the speed it had before this step's gravity
  EXPECT_FLOAT_EQ(p.velocity.y, 1);
  p.Update(frame, f.effect, f.list);
  p.Update(frame, f.effect, f.list);  // y 0 -> 1 -> 3: exactly at the floor is no bounce
  EXPECT_FLOAT_EQ(p.position.y, 3);
  EXPECT_FLOAT_EQ(p.velocity.y, 3);
  p.Update(frame, f.effect, f.list);  // y would be 6: bounce with the speed already raised to 4
  EXPECT_FLOAT_EQ(p.position.y, 3);
  EXPECT_FLOAT_EQ(p.position.x, 8);
  EXPECT_FLOAT_EQ(p.velocity.x, 1.5f);
  EXPECT_FLOAT_EQ(p.velocity.y, -2);
  EXPECT_FALSE(p.dead);
}

TEST(Particle, StopOnBounceDiesAtTheFirstBounceAndAFloorAtZeroIsNoFloor) {
  for (float floorY : {2.0f, 0.0f}) {
    ParticleFixture f;
    f.emitter.useGravity = true;
    f.emitter.gravity = 10;
    f.emitter.useFloor = true;
    f.emitter.floorY = floorY;
    f.s().stopOnBounce = true;
    f.s().useSpawns = true;
    f.s().spawn.onBounce.resize(1);
    Particle& p = f.Make({0, 0});
    p.Update(0.0166666f, f.effect, f.list);
    p.Update(0.0166666f, f.effect, f.list);
    EXPECT_EQ(p.dead, floorY > 0) << floorY;
    EXPECT_EQ(f.effect.spawned.size(), floorY > 0 ? 1u : 0u) << floorY;
  }
}

TEST(Particle, EasedTravelWithoutGravityCoversPointSixFourOfTheDistance) {
  ParticleFixture f;
  f.s().useMotion = true;
  f.s().distanceMin = f.s().distanceMax = 100;
  Particle& p = f.Make({1, 1}, 3.1415927f / 2);
  p.Update(1, f.effect, f.list);
  EXPECT_NEAR(p.position.x, 1, 1e-4);
  EXPECT_NEAR(p.position.y, 1 + 32, 1e-4);
  p.Update(1, f.effect, f.list);
  EXPECT_NEAR(p.position.y, 1 + 64, 1e-4);

  ParticleFixture still;  // neither gravity nor motion: stays where it was placed
  Particle& q = still.Make({5, 6}, 1);
  q.Update(1, still.effect, still.list);
  EXPECT_EQ(q.position, glm::vec2(5, 6));
}

TEST(Particle, TintIsClampedBetweenItsColoursWhileAlphaAndScaleFollowTheEase) {
  ParticleFixture f;
  f.s().useTint = true;
  f.s().tintStart = 0xFF00FF00u;  // the byte above the colour is ignored: green
  f.s().tintEnd = 0xFFFFFF;
  f.s().tintEase = "easeOutBack";
  f.s().useAlpha = true;
  f.s().alphaStartMin = f.s().alphaStartMax = 0;
  f.s().alphaEndMin = f.s().alphaEndMax = 1;
  f.s().alphaEase = "easeOutBack";
  f.s().useScale = true;
  f.s().uniformScale = true;
  f.s().scaleStartMin = f.s().scaleStartMax = 1;
  f.s().scaleEndMin = f.s().scaleEndMax = 2;
  f.s().scaleEase = "easeOutBack";
  Particle& p = f.Make();
  EXPECT_EQ(p.color, glm::vec4(0, 1, 0, 1));
  p.Update(1.6f, f.effect, f.list);  // easeOutBack overshoots here
  EXPECT_EQ(p.color.r, 1);
  EXPECT_EQ(p.color.b, 1);
  EXPECT_GT(p.color.a, 1);
  EXPECT_GT(p.scale.x, 2);
  EXPECT_EQ(p.scale.y, p.scale.x);
}

TEST(Particle, FadeInAndScaleInRiseFromZeroToTheirStartValues) {
  ParticleFixture f;
  f.s().useAlpha = true;
  f.s().alphaStartMin = f.s().alphaStartMax = 0.8f;
  f.s().alphaEndMin = f.s().alphaEndMax = 0.2f;
  f.s().fadeIn = true;
  f.s().fadeInDurationFac = 0.25f;
  f.s().useScale = true;
  f.s().scaleXStartMin = f.s().scaleXStartMax = 3;
  f.s().scaleYStartMin = f.s().scaleYStartMax = 2;
  f.s().scaleXEndMin = f.s().scaleXEndMax = 1;
  f.s().scaleYEndMin = f.s().scaleYEndMax = 1;
  f.s().scaleIn = true;
  f.s().scaleInDurationFac = 0.5f;
  Particle& p = f.Make();
  EXPECT_EQ(p.scale, glm::vec2(0, 0));
  p.Update(0.25f, f.effect, f.list);  // halfway through the fade-in, easeInSine
  EXPECT_NEAR(p.color.a, 0.8f * (1 - std::cos(0.5f * 1.5707964f)), 1e-6);
  p.Update(0.25f, f.effect, f.list);  // the fade-in is over: the main phase starts at alphaStart
  EXPECT_FLOAT_EQ(p.color.a, 0.8f);
  p.Update(0.5f, f.effect, f.list);  // age 1: the scale-in ends at the start scale
  EXPECT_EQ(p.scale, glm::vec2(3, 2));
  p.Update(1, f.effect, f.list);
  EXPECT_NEAR(p.color.a, 0.2f, 1e-6);
  EXPECT_EQ(p.scale, glm::vec2(1, 1));
}

// Zero-length phases end at once instead of dividing by zero.
TEST(Particle, ZeroDurationsKeepScaleAlphaAndTravelFinite) {
  struct Case {
    float lifetime, fadeFac, scaleFac;
  };
  for (const Case c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{2, 1, 1}, Case{2, 0, 0}}) {
    ParticleFixture f;
    f.s().durationMin = f.s().durationMax = c.lifetime;
    f.s().useMotion = true;
    f.s().distanceMin = f.s().distanceMax = 10;
    f.s().useTint = true;
    f.s().useAlpha = true;
    f.s().alphaStartMin = f.s().alphaStartMax = 1;
    f.s().fadeIn = true;
    f.s().fadeInDurationFac = c.fadeFac;
    f.s().useScale = true;
    f.s().uniformScale = true;
    f.s().scaleStartMin = f.s().scaleStartMax = 1;
    f.s().scaleIn = true;
    f.s().scaleInDurationFac = c.scaleFac;
    Particle& p = f.Make();
    for (float dt : {0.0f, c.lifetime}) {
      p.Update(dt, f.effect, f.list);
      ASSERT_FALSE(p.dead);
      for (float v : {p.position.x, p.position.y, p.scale.x, p.scale.y, p.color.r, p.color.a})
        EXPECT_TRUE(std::isfinite(v)) << c.lifetime << " " << c.fadeFac << " " << c.scaleFac;
    }
  }
}

TEST(Particle, HalfwaySpawnsFireOnceAfterHalfASecond) {
  for (float lifetime : {2.0f, 0.5f}) {
    ParticleFixture f;
    f.s().durationMin = f.s().durationMax = lifetime;
    f.s().useSpawns = true;
    f.s().spawn.onHalfway.resize(1);
    Particle& p = f.Make();
    for (int i = 0; i < 30; ++i) p.Update(0.1f, f.effect, f.list);
    EXPECT_EQ(f.effect.spawned.size(), lifetime > 0.5f ? 1u : 0u) << lifetime;
  }
}

// A particle that died in its birth update is updated again in the same
// frame's particle pass; its death must not repeat.
TEST(Particle, DeathStepsRunOnceEvenWhenUpdatedAgain) {
  ParticleFixture f;
  f.s().durationMin = f.s().durationMax = 0.01f;
  f.s().useSpawns = true;
  f.s().spawn.onComplete.resize(1);
  Particle& p = f.Make();
  p.Update(0.02f, f.effect, f.list);
  p.Update(0.02f, f.effect, f.list);
  EXPECT_TRUE(p.dead);
  EXPECT_EQ(f.effect.spawned.size(), 1u);
}

TEST(Particle, ChildrenFollowUntilDeathAndOneOffSpawnsArePlacedOnce) {
  ParticleFixture f;
  f.s().useChilds = true;
  BundleData::Spawn adopt, plain, nothing;
  adopt.adoptRotation = true;
  nothing.id = 99;
  f.s().childs = {adopt, nothing, plain};
  f.s().useSpawns = true;
  f.s().spawn.onStart = {adopt};
  std::vector<std::shared_ptr<CountingElement>> made;
  f.effect.onSpawn = [&](const BundleData::Spawn& entry) -> std::shared_ptr<EffectElement> {
    if (entry.id == 99) return nullptr;
    auto e = std::make_shared<CountingElement>();
    e->rotation = 0.5f;
    e->adoptRotation = entry.adoptRotation;
    made.push_back(e);
    return e;
  };
  Particle& p = f.Make({1, 2}, 0.25f);
  ASSERT_EQ(made.size(), 3u);  // onStart, then the two children that exist
  EXPECT_EQ(p.childCount, 2u);
  EXPECT_FLOAT_EQ(made[0]->rotation, 0.75f);
  EXPECT_EQ(made[1]->position, glm::vec2(1, 2));

  p.position = {4, 4};
  p.rotation = 1;
  p.Update(0.1f, f.effect, f.list);
  EXPECT_EQ(made[0]->position, glm::vec2(1, 2));  // the one-off stays where it started
  EXPECT_EQ(made[1]->position, glm::vec2(4, 4));
  EXPECT_FLOAT_EQ(made[1]->rotation, 1);
  EXPECT_FLOAT_EQ(made[2]->rotation, 0.5f);
  p.Update(5, f.effect, f.list);
  EXPECT_TRUE(made[1]->done && made[2]->done);
  EXPECT_FALSE(made[0]->done);
}

TEST(Particle, StartValuesDrawnInOrderWithRandomStartRotationAndSpin) {
  ParticleFixture f;
  f.s().durationMin = 1;
  f.s().durationMax = 3;
  f.s().useRotation = true;
  f.s().randomStartRotation = true;
  f.s().rotationSpeedMin = 0.1f;
  f.s().rotationSpeedMax = 0.3f;
  f.s().randomRotationDirection = true;
  f.effect.rng = testing::TestRandom({0.5f, 1.0f, 0.0f, 1.0f});
  Particle& p = f.Make({0, 0}, 2);
  EXPECT_FLOAT_EQ(p.lifetime, 2);
  EXPECT_FLOAT_EQ(p.rotation, 3.1415927f);
  EXPECT_FLOAT_EQ(p.rotationSpeed, -0.1f);  // reversed: the direction draw was above 0
  EXPECT_EQ(f.effect.rng.floatDraws, 4);
  EXPECT_EQ(p.BlendFactor(), 1);
  f.s().blendMode = 3;
  EXPECT_EQ(p.BlendFactor(), 0);
}

TEST(ParticleList, RemovingTheDeadKeepsOrderAndEachParticlesChildren) {
  ParticleFixture f;
  f.s().useChilds = true;
  f.s().childs.resize(2);
  int made = 0;
  f.effect.onSpawn = [&](const BundleData::Spawn&) -> std::shared_ptr<EffectElement> {
    auto e = std::make_shared<CountingElement>();
    e->rotation = static_cast<float>(made++);
    return e;
  };
  for (int i = 0; i < 4; ++i) f.Make({static_cast<float>(i), 0});
  f.list[0].Update(100, f.effect, f.list);
  f.list[2].Update(100, f.effect, f.list);
  f.list.RemoveDead();
  ASSERT_EQ(f.list.size(), 2u);
  EXPECT_EQ(f.list[0].position.x, 1);
  EXPECT_EQ(f.list[1].position.x, 3);
  auto& children = f.list.children();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[f.list[0].childBegin]->rotation, 2);
  EXPECT_EQ(children[f.list[1].childBegin + 1]->rotation, 7);
}

// Survivors keep their order whichever end the compaction works from, and
// later particles still line up behind them.
TEST(ParticleList, RemovingTheDeadKeepsTheOrderOfTheRest) {
  struct Case {
    const char* dying;  // 'x' dies in the next update
  };
  const Case cases[] = {{"xxx......."}, {".......xxx"}, {".x.x......"}, {"......x.x."}, {"x........x"},
                        {"xxxxxxxxxx"}, {".........."}, {"x.x.x.x.x."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dying);
    ParticleFixture f;
    f.list.Reserve(12);
    for (int i = 0; i < 10; ++i) f.Make({static_cast<float>(i), 0}).lifetime = c.dying[i] == 'x' ? 0.5f : 10;
    for (size_t i = 0; i < f.list.size(); ++i) f.list[i].Update(1, f.effect, f.list);
    f.list.RemoveDead();
    std::vector<float> want;
    for (int i = 0; i < 10; ++i)
      if (c.dying[i] != 'x') want.push_back(static_cast<float>(i));
    for (int i = 10; i < 16; ++i) {
      f.Make({static_cast<float>(i), 0}).lifetime = 10;
      want.push_back(static_cast<float>(i));
    }
    std::vector<float> got;
    for (const Particle& p : f.list.view()) got.push_back(p.position.x);
    EXPECT_EQ(got, want);
  }
}

TEST(PackColor, ClampsRoundsHalfToEvenAndLeavesAlphaOut) {
  struct Case {
    glm::vec4 color;
    float packed;
  };
  const Case cases[] = {
      {{1, 0, 0, 0.3f}, 255}, {{0, 1, 0, 1}, 65280}, {{0, 0, 1, 1}, 16711680}, {{0.5f, 0, 0, 1}, 128},
      {{1.5f, -0.2f, 0, 1}, 255}, {{1, 1, 1, 7}, 16777215}, {{NAN, 0, 0, 1}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PackColor(c.color), c.packed) << c.color.r << "," << c.color.g;
}

}  // namespace
}  // namespace kestrova::player::particles

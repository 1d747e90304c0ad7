/*
 * Checks how a ParticleList creates, advances and removes particles, and how PackColor folds a
 * colour into one float. Add returns an index, Init draws that particle's start values and spawns
 * its elements through the effect, Update or UpdateAll advances it, and RemoveDead closes the gaps
 * left by the dead. Gravity counts per sixtieth of a second, so several tests step by 0.0166666 to
 * get whole numbers. The largest test holds UpdateAll to the exact bits that separate Update calls
 * give.
 */
#include "particles/particle.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "particles/particle_color.h"
#include "test_support.h"

namespace kestrova::player::particles {
namespace {

using testing::CountingElement;
using testing::FakeEffect;

// A list with one emitter record and a fixed lifetime of two seconds. Settings that shape the
// start values have to be changed before Make, because Init draws them there.
struct ParticleFixture {
  ParticleFixture() {
    emitter.particleSettings.durationMin = emitter.particleSettings.durationMax = 2;
    frame.frame = {0, 0, 4, 4};
    frame.spriteSourceSize = {0, 0, 4, 4};
    source = std::make_shared<ParticleFrame>(frame, glm::vec2(0.5f, 0.5f));
  }
  BundleData::Settings& s() { return emitter.particleSettings; }

  // Init works on the index that Add has just returned, so the two calls belong together in this
  // order. The index stays right only until RemoveDead moves later particles forward.
  size_t Make(glm::vec2 position = {0, 0}, float rotation = 0) {
    const size_t i = list.Add(emitter, source, 1000, ParticlePlacement{position, rotation});
    list.Init(i, effect);
    return i;
  }
  void Update(size_t i, float dt) { list.Update(i, dt, effect); }

  BundleData::Emitter emitter;
  AtlasData::Frame frame;
  std::shared_ptr<const ParticleFrameSource> source;
  FakeEffect effect;
  ParticleList list;
};

TEST(Particle, DiesOnlyOnceItsAgeIsPastItsLifetime) {
  ParticleFixture f;
  const size_t p = f.Make();
  // 1.5 and 0.5 add up to 2 without rounding, so the check below really meets the case of age
  // equal to lifetime.
  f.Update(p, 1.5f);
  f.Update(p, 0.5f);
  EXPECT_FALSE(f.list.dead(p));  // age == lifetime
  f.Update(p, 0.001f);
  EXPECT_TRUE(f.list.dead(p));
}

TEST(Particle, GravityFallsFromRestAndBouncesOnTheFloor) {
  ParticleFixture f;
  f.emitter.useGravity = true;
  f.emitter.gravity = 1;
  f.emitter.useFloor = true;
  f.emitter.floorY = 3;
  f.s().bounceFacMin = f.s().bounceFacMax = 0.5f;
  f.s().frictionMin = f.s().frictionMax = 0.25f;
  const size_t p = f.Make({0, 0});
  // About a sixtieth of a second, so gravity 1 adds 1 to the speed in each step, and a speed of 2
  // moves the particle by 2.
  const float frame = 0.0166666f;
  f.list.velocity(p).x = 2;  // as a start speed would
  f.Update(p, frame);
  EXPECT_FLOAT_EQ(f.list.position(p).y, 0);  // moved by the speed it had before this step's gravity
  EXPECT_FLOAT_EQ(f.list.velocity(p).y, 1);
  f.Update(p, frame);
  f.Update(p, frame);  // y 0 -> 1 -> 3: exactly at the floor is no bounce
  EXPECT_FLOAT_EQ(f.list.position(p).y, 3);
  EXPECT_FLOAT_EQ(f.list.velocity(p).y, 3);
  f.Update(p, frame);  // y would be 6: bounce with the speed already raised to 4
  EXPECT_FLOAT_EQ(f.list.position(p).y, 3);
  EXPECT_FLOAT_EQ(f.list.position(p).x, 8);
  // Friction takes a quarter of the sideways speed, 2 * (1 - 0.25), and only at the bounce: the
  // four steps up to it each moved x by the full 2.
  EXPECT_FLOAT_EQ(f.list.velocity(p).x, 1.5f);
  // y grows downwards, so the falling speed of 4 turns into -2 with a bounce factor of 0.5. The
  // position is put back on the floor instead of being mirrored above it.
  EXPECT_FLOAT_EQ(f.list.velocity(p).y, -2);
  EXPECT_FALSE(f.list.dead(p));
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
    // One default entry is enough, so the number of spawned elements equals the number of bounces
    // that spawned.
    f.s().spawn.onBounce.resize(1);
    const size_t p = f.Make({0, 0});
    f.Update(p, 0.0166666f);
    // The first step only builds up a speed of 10; this one moves the particle to y 10, past the
    // floor at 2. With floorY 0 it falls just as far without a bounce, although useFloor is set.
    f.Update(p, 0.0166666f);
    EXPECT_EQ(f.list.dead(p), floorY > 0) << floorY;
    EXPECT_EQ(f.effect.spawned.size(), floorY > 0 ? 1u : 0u) << floorY;
  }
}

TEST(Particle, EasedTravelWithoutGravityCoversPointSixFourOfTheDistance) {
  ParticleFixture f;
  f.s().useMotion = true;
  f.s().distanceMin = f.s().distanceMax = 100;
  // The rotation sets the direction of travel, and a quarter turn points along +y. The float value
  // of the angle is not exact, so x is compared with a tolerance.
  const size_t p = f.Make({1, 1}, 3.1415927f / 2);
  f.Update(p, 1);
  EXPECT_NEAR(f.list.position(p).x, 1, 1e-4);
  // Each of the two one-second steps covers 32, so the particle ends its life 64 from its start
  // although the distance is set to 100.
  EXPECT_NEAR(f.list.position(p).y, 1 + 32, 1e-4);
  f.Update(p, 1);
  EXPECT_NEAR(f.list.position(p).y, 1 + 64, 1e-4);

  ParticleFixture still;  // neither gravity nor motion: stays where it was placed
  const size_t q = still.Make({5, 6}, 1);
  still.Update(q, 1);
  EXPECT_EQ(still.list.position(q), glm::vec2(5, 6));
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
  const size_t p = f.Make();
  // Init already applies the start tint, while alpha is still 1 here: the start alpha of 0 is not
  // in the colour before the first update.
  EXPECT_EQ(f.list.color(p), glm::vec4(0, 1, 0, 1));
  // At 0.8 of the life this ease returns about 1.05. The tint stops at white, but alpha goes on to
  // about 1.05 and the scale to about 2.05.
  f.Update(p, 1.6f);  // easeOutBack overshoots here
  EXPECT_EQ(f.list.color(p).r, 1);
  EXPECT_EQ(f.list.color(p).b, 1);
  EXPECT_GT(f.list.color(p).a, 1);
  EXPECT_GT(f.list.scale(p).x, 2);
  EXPECT_EQ(f.list.scale(p).y, f.list.scale(p).x);
}

TEST(Particle, FadeInAndScaleInRiseFromZeroToTheirStartValues) {
  ParticleFixture f;
  f.s().useAlpha = true;
  f.s().alphaStartMin = f.s().alphaStartMax = 0.8f;
  f.s().alphaEndMin = f.s().alphaEndMax = 0.2f;
  f.s().fadeIn = true;
  // The factors are shares of the lifetime of 2: the fade-in takes 0.5 seconds and the scale-in
  // below takes 1.
  f.s().fadeInDurationFac = 0.25f;
  f.s().useScale = true;
  f.s().scaleXStartMin = f.s().scaleXStartMax = 3;
  f.s().scaleYStartMin = f.s().scaleYStartMax = 2;
  f.s().scaleXEndMin = f.s().scaleXEndMax = 1;
  f.s().scaleYEndMin = f.s().scaleYEndMax = 1;
  f.s().scaleIn = true;
  f.s().scaleInDurationFac = 0.5f;
  const size_t p = f.Make();
  // With scale-in the particle has size zero from Init on, so it cannot show at full size before
  // its first update.
  EXPECT_EQ(f.list.scale(p), glm::vec2(0, 0));
  f.Update(p, 0.25f);  // halfway through the fade-in, easeInSine
  // The sine ease is at 1 - cos(45 degrees) halfway, about 0.29, which gives an alpha of about
  // 0.23 instead of the 0.4 of a straight line.
  EXPECT_NEAR(f.list.color(p).a, 0.8f * (1 - std::cos(0.5f * 1.5707964f)), 1e-6);
  EXPECT_EQ(f.list.color(p).a, Easing::EaseInSine(0.25f, 0, 0.8f, 0.5f));  // the pass's own copy of the curve
  f.Update(p, 0.25f);  // the fade-in is over: the main phase starts at alphaStart
  EXPECT_FLOAT_EQ(f.list.color(p).a, 0.8f);
  f.Update(p, 0.5f);  // age 1: the scale-in ends at the start scale
  EXPECT_EQ(f.list.scale(p), glm::vec2(3, 2));
  // Age 2 equals the lifetime, so the particle is still alive and shows exactly its end values.
  f.Update(p, 1);
  EXPECT_NEAR(f.list.color(p).a, 0.2f, 1e-6);
  EXPECT_EQ(f.list.scale(p), glm::vec2(1, 1));
}

// Zero-length phases end at once instead of dividing by zero.
TEST(Particle, ZeroDurationsKeepScaleAlphaAndTravelFinite) {
  struct Case {
    float lifetime, fadeFac, scaleFac;
  };
  // A lifetime of 0 makes all phases empty. With lifetime 2, a factor of 1 fills the life with the
  // fade-in and scale-in and leaves no main phase, while 0 leaves no phase in front of it.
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
    const size_t p = f.Make();
    // A step of 0 evaluates the curves at age 0, and the second step brings the age to exactly the
    // lifetime. These are the two points where an empty phase would divide by zero.
    for (float dt : {0.0f, c.lifetime}) {
      f.Update(p, dt);
      ASSERT_FALSE(f.list.dead(p));
      const glm::vec2 position = f.list.position(p), scale = f.list.scale(p);
      const glm::vec4 color = f.list.color(p);
      for (float v : {position.x, position.y, scale.x, scale.y, color.r, color.a})
        EXPECT_TRUE(std::isfinite(v)) << c.lifetime << " " << c.fadeFac << " " << c.scaleFac;
    }
  }
}

TEST(Particle, HalfwaySpawnsFireOnceAfterHalfASecond) {
  // The moment is not taken from the lifetime: a life of 0.5 passes its own middle at 0.25 seconds
  // and still spawns nothing.
  for (float lifetime : {2.0f, 0.5f}) {
    ParticleFixture f;
    f.s().durationMin = f.s().durationMax = lifetime;
    f.s().useSpawns = true;
    f.s().spawn.onHalfway.resize(1);
    const size_t p = f.Make();
    // Three seconds in total, longer than both lifetimes, so a spawn that repeated, or one made
    // after death, would show in the count.
    for (int i = 0; i < 30; ++i) f.Update(p, 0.1f);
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
  const size_t p = f.Make();
  // 0.02 is past the lifetime of 0.01, so the particle dies in its first update and the next call
  // meets it already dead.
  f.Update(p, 0.02f);
  f.Update(p, 0.02f);
  EXPECT_TRUE(f.list.dead(p));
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
  const size_t p = f.Make({1, 2}, 0.25f);
  ASSERT_EQ(made.size(), 3u);  // onStart, then the two children that exist
  // The entry without an element takes no slot, so the count covers only children that exist.
  EXPECT_EQ(f.list.childCount(p), 2u);
  // A one-off that adopts rotation gets the particle's 0.25 on top of its own 0.5.
  EXPECT_FLOAT_EQ(made[0]->rotation, 0.75f);
  EXPECT_EQ(made[1]->position, glm::vec2(1, 2));

  f.list.position(p) = {4, 4};
  f.list.rotation(p) = 1;
  f.Update(p, 0.1f);
  EXPECT_EQ(made[0]->position, glm::vec2(1, 2));  // the one-off stays where it started
  EXPECT_EQ(made[1]->position, glm::vec2(4, 4));
  // The 0.5 this child was made with is not added during updates; it ends at the particle's own
  // angle.
  EXPECT_FLOAT_EQ(made[1]->rotation, 1);
  EXPECT_FLOAT_EQ(made[2]->rotation, 0.5f);
  // Five seconds are past the lifetime of 2. Death marks the attached children as done, but the
  // one-off from onStart lives on by itself.
  f.Update(p, 5);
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
  // The draws are used in this order: lifetime 1 + 0.5 * 2 = 2, then the start angle, then the
  // spin speed at its lowest, 0.1, and last the direction. An added or reordered draw would shift
  // the values after it.
  f.effect.rng = testing::TestRandom({0.5f, 1.0f, 0.0f, 1.0f});
  const size_t p = f.Make({0, 0}, 2);
  EXPECT_FLOAT_EQ(f.list.lifetime(p), 2);
  // The random start angle replaces the rotation of 2 that was passed in.
  EXPECT_FLOAT_EQ(f.list.rotation(p), 3.1415927f);
  EXPECT_FLOAT_EQ(f.list.rotationSpeed(p), -0.1f);  // reversed: the direction draw was above 0
  // Exactly four draws, so the features left off here use up no random numbers.
  EXPECT_EQ(f.effect.rng.floatDraws, 4);
  EXPECT_EQ(f.list.BlendFactor(p), 1);
  f.s().blendMode = 3;
  // Mode 3 gives a factor of 0, the adding blend, while the default mode above gives 1.
  EXPECT_EQ(f.list.BlendFactor(f.Make()), 0);
}

TEST(ParticleList, RemovingTheDeadKeepsOrderAndEachParticlesChildren) {
  ParticleFixture f;
  f.s().useChilds = true;
  f.s().childs.resize(2);
  int made = 0;
  f.effect.onSpawn = [&](const BundleData::Spawn&) -> std::shared_ptr<EffectElement> {
    auto e = std::make_shared<CountingElement>();
    // Each child carries its creation number as its rotation, so particle i owns the children 2i
    // and 2i + 1.
    e->rotation = static_cast<float>(made++);
    return e;
  };
  for (int i = 0; i < 4; ++i) f.Make({static_cast<float>(i), 0});
  f.Update(0, 100);
  f.Update(2, 100);
  f.list.RemoveDead();
  ASSERT_EQ(f.list.size(), 2u);
  EXPECT_EQ(f.list.position(0).x, 1);
  EXPECT_EQ(f.list.position(1).x, 3);
  auto& children = f.list.children();
  ASSERT_EQ(children.size(), 4u);
  // Old particle 1 is now at index 0 and still starts with child 2; old particle 3 is at index 1
  // and its second child is still 7. The four children of the dead are gone from the shared array,
  // so each survivor's start in it has moved.
  EXPECT_EQ(children[f.list.childBegin(0)]->rotation, 2);
  EXPECT_EQ(children[f.list.childBegin(1) + 1]->rotation, 7);
}

// Survivors keep their order whichever end the compaction works from, and
// later particles still line up behind them.
TEST(ParticleList, RemovingTheDeadKeepsTheOrderOfTheRest) {
  struct Case {
    const char* dying;  // 'x' dies in the next update
  };
  // The dead sit at the front, at the back, scattered, at both ends, everywhere, nowhere and at
  // every second place, so that blocks of survivors of different lengths have to move or stay.
  const Case cases[] = {{"xxx......."}, {".......xxx"}, {".x.x......"}, {"......x.x."}, {"x........x"},
                        {"xxxxxxxxxx"}, {".........."}, {"x.x.x.x.x."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dying);
    ParticleFixture f;
    // With no deaths the list later grows to 16 particles, past the 12 reserved here, so growth is
    // covered as well.
    f.list.Reserve(12);
    // The lifetime is overwritten after Init, so the one-second update kills just the marked
    // particles. The x position serves as the particle's label.
    for (int i = 0; i < 10; ++i) f.list.lifetime(f.Make({static_cast<float>(i), 0})) = c.dying[i] == 'x' ? 0.5f : 10;
    for (size_t i = 0; i < f.list.size(); ++i) f.Update(i, 1);
    f.list.RemoveDead();
    std::vector<float> want;
    for (int i = 0; i < 10; ++i)
      if (c.dying[i] != 'x') want.push_back(static_cast<float>(i));
    // Added after the compaction, these must land directly behind the survivors in all arrays. A
    // stale size or offset would show as a wrong label.
    for (int i = 10; i < 16; ++i) {
      f.list.lifetime(f.Make({static_cast<float>(i), 0})) = 10;
      want.push_back(static_cast<float>(i));
    }
    std::vector<float> got;
    for (const glm::vec2& position : f.list.view().position) got.push_back(position.x);
    EXPECT_EQ(got, want);
  }
}

// Particles of several emitters share one list: each is advanced with its own
// emitter's settings and holds its own picture until it dies, and a new
// emitter taking a finished one's place brings its own settings.
TEST(ParticleList, ParticlesOfSeveralEmittersKeepTheirOwnSettingsAndPictures) {
  FakeEffect effect;
  ParticleList list;
  AtlasData::Frame frame;
  frame.frame = {0, 0, 4, 4};
  frame.spriteSourceSize = {0, 0, 4, 4};
  std::shared_ptr<const ParticleFrameSource> falling = std::make_shared<ParticleFrame>(frame, glm::vec2(0.5f));
  const std::shared_ptr<const ParticleFrameSource> growing = std::make_shared<ParticleFrame>(frame, glm::vec2(0.5f));
  BundleData::Emitter a, b, c;
  a.useGravity = true;
  a.gravity = 1;
  a.particleSettings.durationMin = a.particleSettings.durationMax = 1;
  BundleData::Settings& s = b.particleSettings;
  s.durationMin = s.durationMax = 2;
  s.useScale = s.uniformScale = true;
  s.scaleStartMin = s.scaleStartMax = 1;
  s.scaleEndMin = s.scaleEndMax = 3;
  s.useTint = true;
  s.tintStart = 0xFF0000;
  s.tintEnd = 0x0000FF;
  c.useGravity = true;
  c.gravity = 3;
  c.particleSettings.durationMin = c.particleSettings.durationMax = 5;
  auto add = [&](const BundleData::Emitter& e, const std::shared_ptr<const ParticleFrameSource>& source) {
    list.Init(list.Add(e, source, 100, ParticlePlacement{}), effect);
  };
  add(a, falling);
  add(b, growing);
  add(b, growing);
  add(a, falling);
  // The weak pointer shows when the last owner lets go, without keeping the picture alive itself.
  // After the reset below, only the list's particles own it.
  const std::weak_ptr<const ParticleFrameSource> fallingHeld = falling;
  const ParticleFrameSource* fallingPicture = falling.get();
  falling.reset();

  const float dt = 0.0166666f;  // one frame of the bundle's rates
  list.UpdateAll(dt, effect);
  // Particles 0 and 3 come from the falling emitter and 1 and 2 from the growing one, so settings
  // must be looked up per particle. The scale and colour here would differ from 1 if the
  // neighbours' settings leaked in.
  for (size_t i : {0u, 3u}) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(list.velocity(i).y, 1);
    EXPECT_EQ(list.scale(i), glm::vec2(1, 1));
    EXPECT_EQ(list.color(i), glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(list.view().frameSource[i], fallingPicture);
  }
  for (size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.velocity(i), glm::vec2(0, 0));
    // Growing from 1 to 3 over two seconds adds 1 per second, so one step adds dt. The tint goes
    // from red to blue over the same two seconds, hence dt / 2.
    EXPECT_FLOAT_EQ(list.scale(i).x, 1 + dt);
    EXPECT_FLOAT_EQ(list.color(i).r, 1 - dt / 2);
    EXPECT_FLOAT_EQ(list.color(i).b, dt / 2);
    EXPECT_EQ(list.view().frameSource[i], growing.get());
  }

  // This brings the age to a little over 1, past the falling particles' lifetime of 1 but within
  // the growing ones' 2.
  list.UpdateAll(1, effect);  // the first emitter's particles die
  list.RemoveDead();
  ASSERT_EQ(list.size(), 2u);
  // A dead particle must give up its picture when it is removed; a copy left in an unused slot
  // would keep it alive.
  EXPECT_TRUE(fallingHeld.expired());
  add(c, growing);
  list.UpdateAll(dt, effect);
  // The new particle takes index 2 behind the two survivors and falls with its own gravity of 3,
  // not with the 1 of the emitter whose particles have gone.
  EXPECT_FLOAT_EQ(list.velocity(2).y, 3);
  EXPECT_EQ(list.scale(2), glm::vec2(1, 1));
  EXPECT_NEAR(list.scale(0).x, 1 + (dt + 1 + dt), 1e-5);
}

// Varied draws from a fixed seed, so that two lists built alike hold the
// same particles.
class SeededEffect final : public EffectContext {
 public:
  class Lcg final : public ParticleRandom {
   public:
    float Range(float a, float b) override { return a + Unit() * (b - a); }
    int Range(int lo, int hi) override {
      // Rounds to the nearest whole number from lo to hi - 1, so hi is excluded: with 2 and 5, a
      // unit of 0.5 gives 2 + int(1.5) = 3. An empty or reversed range gives lo.
      return hi <= lo ? lo : lo + static_cast<int>(Unit() * static_cast<float>(hi - lo - 1) + 0.5f);
    }
    float Unit() {
      // Unsigned arithmetic wraps without undefined behaviour, so the sequence is the same on each
      // run.
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The upper 24 bits divided by 2 to the power of 24 give a value from 0 up to but not
      // including 1. A float holds 24 bits exactly, so nothing rounds up to 1.
      return static_cast<float>(state >> 40) / 16777216.0f;
    }
    // Each effect starts from the same state, so two effects asked for the same draws in the same
    // order give equal values.
    uint64_t state = 7;
  };
  // Spawns are requested but yield no element, so the comparison covers only the particle data.
  std::shared_ptr<EffectElement> Spawn(const BundleData::Spawn&) override { return nullptr; }
  ParticleRandom& random() override { return rng; }
  const ParticleLimits& limits() const override { return limitsValue; }
  void WarnOnce(std::string_view, std::string_view) override {}
  Lcg rng;
  ParticleLimits limitsValue;
};

// Compares bytes, not values: 0 and -0 count as different, and a NaN equals itself when its bits
// match. The size is checked first, so memcmp never reads past the shorter span.
template <class T>
bool SameBits(std::span<const T> a, std::span<const T> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

// The frame's pass takes eight (AVX2) or four (SSE2) particles of a kind at a
// time where it can; every width must give the same bits as advancing each
// particle alone, for every mix of steps, phase, death and bounce, and over
// more particles than one chunk of the pass holds.
TEST(ParticleList, AdvancingManyAtATimeGivesTheSameBitsAsOneAtATime) {
  struct Case {
    const char* name;
    void (*set)(BundleData::Emitter&);
    int count = 37;  // not a multiple of four or eight
  };
  const Case cases[] = {
      {"gravity, floor, tint, fade-in, scale-in",
       [](BundleData::Emitter& e) {
         e.useGravity = e.useFloor = true;
         e.gravity = 0.3f;
         e.floorY = 6;
         auto& s = e.particleSettings;
         s.useMotion = true;
         // The speed range crosses zero, so neighbours move in opposite directions and reach the
         // floor in different frames.
         s.moveSpeedMin = -2;
         s.moveSpeedMax = 3;
         s.bounceFacMin = 0.2f;
         s.bounceFacMax = 0.7f;
         s.useTint = true;
         s.tintStart = 0x3366FF;
         s.tintEnd = 0xFF9900;
         s.useAlpha = s.fadeIn = true;
         s.alphaStartMin = 0.5f;
         s.alphaStartMax = 1;
         s.fadeInDurationFac = 0.3f;
         s.useScale = s.uniformScale = s.scaleIn = true;
         s.scaleStartMin = 1;
         s.scaleStartMax = 2;
         s.scaleInDurationFac = 0.2f;
       }},
      {"rotation, alpha without fade-in, scale apart on each axis",
       [](BundleData::Emitter& e) {
         auto& s = e.particleSettings;
         s.useRotation = s.randomRotationDirection = true;
         s.rotationSpeedMin = 0.1f;
         s.rotationSpeedMax = 0.4f;
         s.useAlpha = true;
         s.alphaStartMin = s.alphaStartMax = 1;
         s.useScale = true;
         s.scaleXStartMin = 1;
         s.scaleXStartMax = 3;
         s.scaleYEndMin = 2;
         s.scaleYEndMax = 4;
         s.scaleIn = true;
         s.scaleInDurationFac = 0.4f;
       }},
      {"bounces that spawn and stop",
       [](BundleData::Emitter& e) {
         e.useGravity = e.useFloor = true;
         e.gravity = 0.5f;
         e.floorY = 4;
         auto& s = e.particleSettings;
         s.useMotion = true;
         s.moveSpeedMin = 1;
         s.moveSpeedMax = 3;
         // Some particles of a group die and spawn at their bounce while their neighbours in the
         // same group go on falling.
         s.useSpawns = s.stopOnBounce = true;
         s.spawn.onBounce.resize(1);
         s.useAlpha = true;
       }},
      {"fade-in and scale-in on other eases",
       [](BundleData::Emitter& e) {
         auto& s = e.particleSettings;
         s.useAlpha = s.fadeIn = true;
         s.alphaStartMin = 0.2f;
         s.alphaStartMax = 0.9f;
         s.fadeInDurationFac = 0.5f;
         s.fadeInEase = "easeOutQuad";
         s.useScale = s.scaleIn = true;
         s.scaleXStartMin = s.scaleYStartMax = 2;
         s.scaleInDurationFac = 0.3f;
         s.scaleInEase = "easeInCubic";
       }},
      {"phases of no length and lives near zero",
       [](BundleData::Emitter& e) {
         auto& s = e.particleSettings;
         // Steps are at least a thirtieth of a second, so these particles live for a few frames at
         // most and many die inside one group.
         s.durationMin = 0;
         s.durationMax = 0.2f;
         s.useTint = true;
         s.tintEnd = 0xFFFFFF;
         s.useAlpha = s.fadeIn = true;
         // The fade-in fills the whole life and the scale-in below has no length, so both kinds of
         // empty phase occur in the same particle.
         s.fadeInDurationFac = 1;
         s.useScale = s.uniformScale = s.scaleIn = true;
         s.scaleInDurationFac = 0;
       }},
      {"eases other than linear",
       [](BundleData::Emitter& e) {
         auto& s = e.particleSettings;
         s.useTint = s.useAlpha = s.useScale = true;
         s.tintEase = "easeOutBack";
         s.alphaEase = "easeInQuad";
         s.scaleXEase = "easeOutBounce";
         s.scaleYEase = "easeInOutSine";
       }},
      {"many resting on the floor, fading and growing in",
       [](BundleData::Emitter& e) {
         e.useGravity = e.useFloor = true;
         e.gravity = 0.4f;
         e.floorY = 3;
         auto& s = e.particleSettings;
         // The 90 frames add up to about 3.8 seconds, so none of these particles reaches its end.
         // The number in the list only grows and stays above 600.
         s.durationMin = 20;
         s.durationMax = 40;
         s.useMotion = true;
         s.moveSpeedMin = -1;
         s.moveSpeedMax = 1;
         s.bounceFacMin = 0.3f;
         s.bounceFacMax = 0.6f;
         s.frictionMin = 0.1f;
         s.frictionMax = 0.3f;
         s.useTint = true;
         s.tintEnd = 0x00FF80;
         s.useAlpha = s.fadeIn = true;
         s.alphaStartMin = 1;
         s.alphaStartMax = 1;
         s.fadeInDurationFac = 0.2f;
         s.useScale = s.uniformScale = s.scaleIn = true;
         s.scaleStartMin = 1;
         s.scaleStartMax = 2;
         s.scaleInDurationFac = 0.1f;
       },
       601},
  };
  const AtlasData::Frame frame;
  const std::shared_ptr<const ParticleFrameSource> source = std::make_shared<ParticleFrame>(frame, glm::vec2(0.5f));
  // The widths this processor runs (eight needs AVX2).
  std::vector<int> widths = {4};
  // The width has to be read before any limit is set, as ParticleLanes reports the width in force.
  if (ParticleLanes() == 8) widths.push_back(8);
  // Lifts the limit when the test ends, also when a failed ASSERT returns early. Otherwise later
  // tests in the same process would run at the last width set here.
  struct Unlimit {
    ~Unlimit() { LimitParticleLanes(0); }
  } unlimit;
  for (int width : widths) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(width) + " lanes");
      LimitParticleLanes(width);
      // If the limit did not take hold, both rounds would run the same code and the test would
      // pass without covering the other width.
      ASSERT_EQ(ParticleLanes(), width);
      BundleData::Emitter emitter;
      // Set before the case's own settings, so a case can replace these lifetimes.
      emitter.particleSettings.durationMin = 0.5f;
      emitter.particleSettings.durationMax = 3;
      c.set(emitter);
      // Each list has its own generator with the same seed. One shared generator would deal its
      // draws out in turn and the lists would differ from the start.
      SeededEffect manyEffect, oneEffect;
      ParticleList many, one;
      auto add = [&](int n) {
        for (int i = 0; i < n; ++i) {
          // Start points and angles differ between neighbours, so a value written to the wrong
          // place in a group changes some particle's bits.
          const ParticlePlacement at{{static_cast<float>(i % 5), static_cast<float>(i % 3)},
                                     0.3f * static_cast<float>(i)};
          many.Init(many.Add(emitter, source, 1000, at), manyEffect);
          one.Init(one.Add(emitter, source, 1000, at), oneEffect);
        }
      };
      add(c.count);
      for (int frame = 1; frame <= 90; ++frame) {
        // Each seventh step is three times as long, so ages do not advance evenly and more
        // particles cross the end of a phase within one step.
        const float dt = frame % 7 == 0 ? 0.1f : 1.0f / 30;
        many.UpdateAll(dt, manyEffect);
        // The reference: each particle is advanced alone and in index order, with the same dt.
        for (size_t i = 0; i < one.size(); ++i) one.Update(i, dt, oneEffect);
        const ParticleView a = many.view(), b = one.view();
        // Checked after each frame, and the first difference stops the test, so the reported frame
        // is the one in which the lists parted.
        ASSERT_TRUE(SameBits(a.position, b.position) && SameBits(many.velocities(), one.velocities()) &&
                    SameBits(a.scale, b.scale) && SameBits(a.rotation, b.rotation) && SameBits(a.color, b.color) &&
                    SameBits(a.age, b.age) && SameBits(many.deadFlags(), one.deadFlags()))
            << "frame " << frame;
        // The dead stay in the lists for up to ten frames, so the pass must also leave them alike
        // when it meets them again. Adding 3 or 6 afterwards mixes ages and shifts which particles
        // share a group.
        if (frame % 10 == 0) {
          many.RemoveDead();
          one.RemoveDead();
          add(frame % 20 == 0 ? 6 : 3);
        }
      }
    }
  }
}

TEST(PackColor, ClampsRoundsHalfToEvenAndLeavesAlphaOut) {
  struct Case {
    glm::vec4 color;
    float packed;
  };
  // Red counts once, green 256 times and blue 65536 times: full green is 255 * 256 = 65280, and
  // white is 16777215, which a float still holds exactly. 0.5 * 255 = 127.5 goes to the even 128.
  // Channels outside 0 to 1 are clamped, NaN counts as 0, and an alpha of 7 changes nothing.
  const Case cases[] = {
      {{1, 0, 0, 0.3f}, 255}, {{0, 1, 0, 1}, 65280}, {{0, 0, 1, 1}, 16711680}, {{0.5f, 0, 0, 1}, 128},
      {{1.5f, -0.2f, 0, 1}, 255}, {{1, 1, 1, 7}, 16777215}, {{NAN, 0, 0, 1}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PackColor(c.color), c.packed) << c.color.r << "," << c.color.g;
}

}  // namespace
}  // namespace kestrova::player::particles

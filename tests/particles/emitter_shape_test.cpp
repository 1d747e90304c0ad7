/*
 * Checks where box, circle and ring shapes put a particle around an emitter and how they turn it.
 * Each placement test builds a shape from BundleData::Params, poses a CountingElement as the
 * emitter and scripts the random units in a TestRandom, so the expected result follows by
 * arithmetic. Box and circle are placed straight away, while a ring has to be told the burst size
 * through Prepare first. The last test covers the choice of a shape by its type name.
 */
#include "particles/emitter_shape.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "test_support.h"

namespace kestrova::player::particles {
namespace {

using testing::CountingElement;
using testing::TestRandom;

constexpr float kPi = 3.1415927f;

ParticlePlacement Place(EmitterShape& shape, const EffectElement& emitter, TestRandom& random) {
  return shape.PlaceParticle(emitter, random);
}

// atan2 answers within -π to π, so an expected angle past that range has to be folded back, as in
// 1 + π - 2π below.
float Direction(const ParticlePlacement& p, const EffectElement& e) {
  return std::atan2(p.position.y - e.position.y, p.position.x - e.position.x);
}

TEST(BoxEmitterShape, FillsHalfTheGivenExtentsAroundTheTurnedEmitter) {
  BundleData::Params params;
  params.width = 100;
  params.height = 50;
  BoxEmitterShape box(params);
  CountingElement emitter;
  emitter.position = {3, 4};
  struct Case {
    float u, v;
    glm::vec2 offset;
  };
  // A unit u lands at (u - 0.5) times the extent: 0 gives -50 of the width 100, 1 gives 50. The
  // last case catches swapped draws, since x takes the first unit and y the second.
  const Case cases[] = {{0, 0, {-50, -25}}, {1, 1, {50, 25}}, {0.5f, 0.5f, {0, 0}}, {1, 0, {50, -25}}};
  for (const auto& c : cases) {
    TestRandom random({c.u, c.v});
    ParticlePlacement p = Place(box, emitter, random);
    EXPECT_FLOAT_EQ(p.position.x, 3 + c.offset.x);
    EXPECT_FLOAT_EQ(p.position.y, 4 + c.offset.y);
    EXPECT_FLOAT_EQ(p.rotation, 0);
  }
  // Turned by a quarter turn, the box's x extent runs along y.
  emitter.rotation = kPi / 2;
  TestRandom random({1, 0.5f});
  ParticlePlacement p = Place(box, emitter, random);
  EXPECT_NEAR(p.position.x, 3, 1e-4);
  EXPECT_NEAR(p.position.y, 54, 1e-4);
  EXPECT_FLOAT_EQ(p.rotation, kPi / 2);
}

TEST(BoxEmitterShape, RadialParticlesHeadAwayFromTheCentre) {
  BundleData::Params params;
  params.width = 40;
  params.height = 40;
  params.radial = true;
  BoxEmitterShape box(params);
  CountingElement emitter;
  TestRandom random({0.75f, 0.75f});  // offset (10, 10)
  ParticlePlacement p = Place(box, emitter, random);
  EXPECT_FLOAT_EQ(p.position.x, 10);
  EXPECT_FLOAT_EQ(p.rotation, kPi / 4);
}

TEST(CircleEmitterShape, SpreadsOverTheAngleAndTheRadius) {
  CountingElement emitter;
  emitter.rotation = 1;
  struct Case {
    float angle, radius;
    bool radial;
    std::vector<float> units;  // spread, then distance
    float wantDirection;       // of the particle from the emitter, when it moved
    float wantRotation;
    float wantDistance;
  };
  // Direction is the emitter's rotation plus (spread - 0.5) times the angle. Distance grows in
  // proportion to its unit: 0.5 of radius 10 gives 5, where a square-root spread would give about
  // 7.07.
  const Case cases[] = {
      {0, 10, true, {0, 1}, 1 - kPi, 1 - kPi, 10},                // angle 0: the full turn
      {0, 10, true, {1, 0.5f}, 1 + kPi - 2 * kPi, 1 + kPi, 5},     // the other end of it
      {kPi / 2, 10, true, {0, 1}, 1 - kPi / 4, 1 - kPi / 4, 10},  // a quarter-turn sector
      {kPi / 2, 10, false, {1, 1}, 1 + kPi / 4, 1, 10},           // not radial: the emitter's rotation
      {kPi / 2, 0, true, {1}, 0, 1 + kPi / 4, 0},                 // radius 0: on the emitter, still spread
  };
  for (const auto& c : cases) {
    BundleData::Params params;
    params.angle = c.angle;
    params.radius = c.radius;
    params.radial = c.radial;
    CircleEmitterShape circle(params);
    TestRandom random(c.units);
    ParticlePlacement p = Place(circle, emitter, random);
    EXPECT_NEAR(glm::length(p.position - emitter.position), c.wantDistance, 1e-4);
    if (c.wantDistance > 0) {
      EXPECT_NEAR(Direction(p, emitter), c.wantDirection, 1e-5);
    }
    EXPECT_NEAR(p.rotation, c.wantRotation, 1e-6);
    // Radius 0 needs no distance, so one unit is drawn instead of two.
    EXPECT_EQ(random.floatDraws, c.radius > 0.001f ? 2 : 1);
  }
}

TEST(RingEmitterShape, UniformBurstsSpreadEvenly) {
  struct Case {
    float angle;
    int count;
    std::vector<float> offsets;
  };
  // A closed ring divides its angle by the count and starts at the angle itself: 6.2 / 4 = 1.55,
  // hence 6.2, 7.75 and so on. An open arc divides by count - 1 and starts at -angle / 2; a single
  // particle has no gap to divide and sits at that start, not in the middle.
  const Case cases[] = {
      {6.2831855f, 4, {6.2831855f, 7.853982f, 9.424778f, 10.995574f}},  // closed: 0, π/2, π, 3π/2
      {kPi / 2, 3, {-kPi / 4, 0, kPi / 4}},                             // open arc, both ends included
      {6.2f, 4, {6.2f, 7.75f, 9.3f, 10.85f}},                            // within 0.1 of a full turn: closed
      {1, 1, {-0.5f}},                                                   // an open arc of one
  };
  for (const auto& c : cases) {
    BundleData::Params params;
    params.angle = c.angle;
    params.radius = 5;
    params.uniform = true;
    params.radial = true;
    RingEmitterShape ring(params);
    CountingElement emitter;
    TestRandom random;
    // The step depends on the burst size, so Prepare comes before the placements, and call i then
    // takes offset i.
    ring.Prepare(c.count);
    for (int i = 0; i < c.count; ++i) {
      ParticlePlacement p = Place(ring, emitter, random);
      EXPECT_NEAR(p.rotation, c.offsets[static_cast<size_t>(i)], 1e-5) << c.angle << " #" << i;
      EXPECT_NEAR(glm::length(p.position), 5, 1e-5);
    }
    EXPECT_EQ(random.floatDraws, 0);
  }
}

TEST(RingEmitterShape, RandomRingKeepsTheRadiusAndUsesTheEmitterRotationWhenNotRadial) {
  BundleData::Params params;
  params.angle = 2;
  params.radius = 7;
  RingEmitterShape ring(params);
  CountingElement emitter;
  emitter.rotation = 0.25f;
  // Unit 1 of angle 2 gives an offset of 1, and the emitter's 0.25 makes it 1.25.
  TestRandom random({1});
  ring.Prepare(0);  // an empty burst leaves no trace on the next
  ring.Prepare(1);
  ParticlePlacement p = Place(ring, emitter, random);
  EXPECT_NEAR(Direction(p, emitter), 1.25f, 1e-5);
  EXPECT_NEAR(glm::length(p.position), 7, 1e-5);
  EXPECT_FLOAT_EQ(p.rotation, 0.25f);
}

TEST(EmitterShape, OnlyTheExactTypeNamesMakeAShape) {
  for (const char* type : {"box", "circle", "ring"}) {
    BundleData::Core core;
    core.type = type;
    EXPECT_NE(MakeEmitterShape(core), nullptr) << type;
  }
  for (const char* type : {"Box", "", "ring "}) {
    BundleData::Core core;
    core.type = type;
    EXPECT_EQ(MakeEmitterShape(core), nullptr) << type;
  }
}

}  // namespace
}  // namespace kestrova::player::particles

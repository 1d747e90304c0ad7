/*
 * Runs whole effects from JSON, through ParticleBundle::Spawn and repeated Update calls, and
 * checks what they leave behind: running elements, live particles, scene objects, renderer calls
 * and log lines. Most tests use a scripted random source and a recording renderer, so births can
 * be predicted. Within one update the elements run first and may give birth, then particles age
 * and die, and the renderer gets what is left; finished elements are gone when the update returns.
 * Later tests cover the end of an effect's life, the limits that stop runaway spawns,
 * repeatability from a seed and a long run at rest.
 */
#include "particles/particle_effect_system.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "effect_support.h"
#include "particles/effect_sequence.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "test_support.h"

namespace kestrova::player::particles {
namespace {

using testing::AtlasFrom;
using testing::BundleFrom;
using testing::RecordingFactory;
using testing::RecordingRenderer;

// The effects get a pointer to the fixture's random member, so they must not outlive the fixture.
// Console logging is off during a test and switched back on by the destructor; the tests read
// messages from the log capture instead.
class EffectTest : public ::testing::Test {
 protected:
  EffectTest() {
    platform::Log::SetConsoleEnabled(false);
    parent = platform::SceneObject::Create("anchor");
    options.random = &random;
    options.makeRenderer = RecordingFactory();
  }
  ~EffectTest() override { platform::Log::SetConsoleEnabled(true); }

  // The options are copied at this call, so a test has to change them before it calls Start. The
  // bundle is a local that dies on return, so the effect has to run on without it. An unknown name
  // gives null.
  std::unique_ptr<ParticleEffectSystem> Start(const std::string& bundleJson, std::string_view name,
                                              const char* atlasJson = testing::kDotAtlas) {
    ParticleBundle bundle(BundleFrom(bundleJson), AtlasFrom(atlasJson), nullptr);
    bundle.options = options;
    return bundle.Spawn(name, parent);
  }

  // Keeps the order of the element list and marks an element that is not an emitter, such as a
  // sequence, with -1.
  static std::vector<int> EmitterIds(const ParticleEffectSystem& effect) {
    std::vector<int> ids;
    for (const auto& e : effect.elements()) {
      const auto* emitter = dynamic_cast<const ParticleEmitter*>(e.get());
      ids.push_back(emitter ? emitter->settings.id : -1);
    }
    return ids;
  }

  platform::World world;
  platform::SceneObject* parent = nullptr;
  testing::TestRandom random;
  ParticleEffectOptions options;
  platform::LogCapture log;
};

TEST_F(EffectTest, SpawnFindsTheFirstEmitterByNameAndRunsTheFirstWithItsId) {
  auto effect = Start(R"({"emitters": [
      {"id": 5, "name": "x", "duration": 1}, {"id": 5, "name": "y", "duration": 2},
      {"id": 6, "name": "y", "duration": 3}]})",
                      "y");
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->elements().size(), 1u);
  // "y" matched the emitter with id 5; the first emitter with id 5 is "x".
  EXPECT_FLOAT_EQ(dynamic_cast<ParticleEmitter&>(*effect->elements()[0]).settings.duration, 1);

  const size_t objects = world.objectCount();
  // Names are matched with their case, so "X" does not find "x".
  EXPECT_EQ(Start(R"({"emitters": [{"id": 1, "name": "x"}]})", "X"), nullptr);
  EXPECT_EQ(world.objectCount(), objects);  // nothing made for an unknown name
}

TEST_F(EffectTest, TheEffectObjectHangsUnderTheParentAndTakesTheSetters) {
  parent->SetLayer(7);
  // The offset tells the two ways of attaching apart: keeping the world position gives a local x
  // of -10, while keeping the local one would give 0.
  parent->SetLocalPosition({10, 0, 0});
  auto effect = Start(R"({"emitters": [{"id": 1, "name": "a", "infinite": true}]})", "a");
  platform::SceneObject* object = effect->effectObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->name, "particles");
  EXPECT_EQ(object->parent(), parent);
  EXPECT_EQ(object->layer(), 7);
  EXPECT_EQ(object->localPosition(), glm::vec3(-10, 0, 0));  // made at the origin, attached keeping it
  ASSERT_NE(dynamic_cast<RecordingRenderer*>(effect->renderer()), nullptr);

  effect->SetX(5);
  effect->SetY(3);
  effect->SetDepth(-2);
  EXPECT_EQ(object->localPosition(), glm::vec3(5, 3, -2));
  // A second SetX has to leave the y and depth set before it alone.
  effect->SetX(1);
  EXPECT_EQ(object->localPosition(), glm::vec3(1, 3, -2));
  effect->SetScale(2);
  EXPECT_EQ(object->localScale(), glm::vec3(2, -2, 1)) << "y-down effect space mirrored into the y-up parent";
  // The setter takes radians, while the scene object reports its angle in degrees.
  effect->SetRotation(3.1415927f / 2);
  EXPECT_NEAR(object->localAngle(), 90, 1e-4);
  effect->SetName("fx1");
  EXPECT_EQ(object->name, "fx1");
  effect->ApplyColor({1, 0.5f, 0.25f, 1}, 0.5f);
  auto* renderer = dynamic_cast<RecordingRenderer*>(effect->renderer());
  EXPECT_EQ(renderer->lastColor, glm::vec4(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(renderer->lastSaturation, 0.5f);
}

TEST_F(EffectTest, ChildrenStandBeforeTheirParentAndAllRunInTheFirstUpdate) {
  auto effect = Start(R"({"emitters": [
      {"id": 1, "name": "top", "infinite": true, "childs": [{"type": 0, "id": 2}, {"type": 7, "id": 2}, {"type": 0, "id": 3}]},
      {"id": 2, "infinite": true}, {"id": 3, "infinite": true}]})",
                      "top");
  // Children are started before their parent joins the list, in the order they are named. The
  // child of type 7 starts nothing, so id 2 appears once.
  EXPECT_EQ(EmitterIds(*effect), (std::vector<int>{2, 3, 1}));
  effect->Update(0.1f);
  for (const auto& e : effect->elements()) EXPECT_FLOAT_EQ(dynamic_cast<ParticleEmitter&>(*e).elapsed, 0.1f);
}

TEST_F(EffectTest, FinishedElementsGoAtTheEndOfTheUpdateInOrder) {
  auto effect = Start(R"({"emitters": [
      {"id": 1, "name": "top", "infinite": true,
       "childs": [{"type": 0, "id": 2}, {"type": 1, "id": 9}, {"type": 0, "id": 3}]},
      {"id": 2, "infinite": true}, {"id": 3, "infinite": true}],
     "sequences": [{"id": 9, "effects": []}]})",
                      "top");
  EXPECT_EQ(EmitterIds(*effect), (std::vector<int>{2, -1, 3, 1}));
  EXPECT_TRUE(effect->elements()[1]->done);  // no steps: done at once, still listed
  effect->Update(0.1f);
  // The empty sequence is dropped and the others keep their order. Removing it during the pass
  // instead of after it could make the loop skip a neighbour.
  EXPECT_EQ(EmitterIds(*effect), (std::vector<int>{2, 3, 1}));
}

TEST_F(EffectTest, HiddenEffectsStandStillAndDrawNothing) {
  auto effect = Start(R"({"emitters": [{"id": 1, "name": "a", "infinite": true, "spawnFrequencyMin": 0.1,
      "spawnFrequencyMax": 0.1, "spawnCountMin": 1, "spawnCountMax": 1, "core": {"type": "box"},
      "particleSettings": {"componentID": "dot", "durationMin": 10, "durationMax": 10}}]})",
                      "a");
  auto* renderer = dynamic_cast<RecordingRenderer*>(effect->renderer());
  effect->Update(0.05f);
  // The first burst is due at time 0, not after one spawn interval. This update reaches 0.05, so
  // the particle is born 0.05 late and the particle pass adds another 0.05.
  ASSERT_EQ(effect->particles().size(), 1u);
  EXPECT_EQ(renderer->updates, 1);
  EXPECT_EQ(renderer->lastCount, 1u);
  EXPECT_FLOAT_EQ(effect->particles().age(0), 0.1f);  // lateness plus the frame

  // Hidden time is lost, not caught up later: after three updates of 0.05 the age is 0.15, where
  // counting the hidden one would give 0.2.
  effect->active = false;
  effect->Update(0.05f);
  EXPECT_EQ(renderer->updates, 1);
  EXPECT_FLOAT_EQ(effect->particles().age(0), 0.1f);
  effect->active = true;
  effect->Update(0.05f);
  EXPECT_FLOAT_EQ(effect->particles().age(0), 0.15f);
}

TEST_F(EffectTest, AParticlesDeathEndsItsChildrenInTheSameUpdate) {
  auto effect = Start(R"({"emitters": [
      {"id": 1, "name": "a", "duration": 0, "spawnCountMin": 1, "spawnCountMax": 1, "core": {"type": "circle"},
       "particleSettings": {"componentID": "dot", "durationMin": 0.5, "durationMax": 0.5,
                            "useChilds": true, "childs": [{"type": 0, "id": 2}]}},
      {"id": 2, "infinite": true}]})",
                      "a");
  // With duration 0 the emitter fires its one burst and is gone after this update. Emitter 2 is
  // infinite and belongs to the particle, so from here on just the particle's death can end it.
  effect->Update(0.2f);
  EXPECT_EQ(EmitterIds(*effect), (std::vector<int>{2}));
  effect->Update(0.2f);
  EXPECT_EQ(EmitterIds(*effect), (std::vector<int>{2}));
  effect->Update(0.2f);  // age 0.6: the particle dies and takes its child along
  EXPECT_TRUE(effect->particles().empty());
  EXPECT_TRUE(effect->elements().empty());
}

TEST_F(EffectTest, AParticleDyingAtBirthFiresItsCompletionOnce) {
  auto effect = Start(R"({"emitters": [
      {"id": 1, "name": "a", "duration": 0, "spawnCountMin": 1, "spawnCountMax": 1, "core": {"type": "box"},
       "particleSettings": {"componentID": "dot", "durationMin": 0.01, "durationMax": 0.01,
                            "useSpawns": true, "spawn": {"onComplete": [{"type": 0, "id": 2}]}}},
      {"id": 2, "infinite": true}]})",
                      "a");
  auto* renderer = dynamic_cast<RecordingRenderer*>(effect->renderer());
  effect->Update(0.02f);  // born with lateness 0, updated by 0.02 in the particle pass: dead
  // A completion fired twice would list emitter 2 twice.
  EXPECT_EQ(EmitterIds(*effect), (std::vector<int>{2}));
  EXPECT_EQ(renderer->lastCount, 0u);  // removed before drawing
}

TEST_F(EffectTest, AnimationFramesComeFromTheAtlasAndTheSpeedIsDrawnOncePerEmitter) {
  // Frames belong to "a" when their name is mc_a_ and a number, so mc_ab_1 and mc_a stay out.
  // Sorting by character puts mc_a_10 between mc_a_1 and mc_a_2.
  const char* atlas = R"({"frames": {"mc_a_1": {"frame": {"x": 1}}, "mc_a_10": {"frame": {"x": 10}},
                                     "mc_a_2": {"frame": {"x": 2}}, "mc_ab_1": {}, "mc_a": {}}})";
  // Assigned in place, so the pointer already stored in the options stays valid.
  random = testing::TestRandom({0.5f});
  auto effect = Start(R"({"emitters": [{"id": 1, "name": "a", "infinite": true,
      "particleSettings": {"componentType": 1, "componentID": "a",
                           "componentParams": {"animationSpeedMin": 0.1, "animationSpeedMax": 0.3}}}]})",
                      "a", atlas);
  const auto* emitter = dynamic_cast<const ParticleEmitter*>(effect->elements()[0].get());
  const auto* animation = dynamic_cast<const ParticleFrameAnimation*>(emitter->frameSource());
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->frameCount(), 3u);
  // Unit 0.5 between 0.1 and 0.3 draws a speed of 0.2, which comes out as 5 frames a second. At
  // age 0.25 that is 1.25 frames, so the lookup below lands on index 1, the frame with x 10.
  EXPECT_FLOAT_EQ(animation->frameRate(), 5);
  bool rotated = false;
  EXPECT_EQ(animation->GetUVRect(0.25f, rotated).z, 10);  // second in character order
  EXPECT_EQ(random.floatDraws, 1);

  // An id without frames still gives a running effect; its emitter just has no frame source.
  auto missing = Start(R"({"emitters": [{"id": 1, "name": "a", "infinite": true,
      "particleSettings": {"componentType": 1, "componentID": "zzz"}}]})",
                       "a", atlas);
  EXPECT_EQ(dynamic_cast<const ParticleEmitter&>(*missing->elements()[0]).frameSource(), nullptr);
  EXPECT_EQ(random.floatDraws, 1);  // no frames, no draw
}

TEST_F(EffectTest, UnloadReleasesRendererAndObject) {
  auto effect = Start(R"({"emitters": [{"id": 1, "name": "a", "infinite": true}]})", "a");
  auto* renderer = dynamic_cast<RecordingRenderer*>(effect->renderer());
  EXPECT_EQ(renderer->unloads, 0);
  const size_t objects = world.objectCount();
  effect->Unload();
  // The count is taken after a world step, because destroying an object first marks it and the
  // world removes it later.
  world.Step();
  EXPECT_EQ(world.objectCount(), objects - 1);
  EXPECT_EQ(effect->effectObject(), nullptr);
  effect->Update(0.1f);   // harmless after unload
  effect->SetX(3);
  effect->ApplyColor({1, 1, 1, 1}, 1);
}

TEST_F(EffectTest, DroppingAnEffectTakesItsObjectAlong) {
  const size_t objects = world.objectCount();
  // The effect is dropped without a call to Unload, so its destructor has to release the scene
  // object.
  Start(R"({"emitters": [{"id": 1, "name": "a", "infinite": true}]})", "a").reset();
  world.Step();
  EXPECT_EQ(world.objectCount(), objects);
}

TEST_F(EffectTest, AnEffectOutlivingItsObjectStopsDrawing) {
  auto effect = Start(R"({"emitters": [{"id": 1, "name": "a", "infinite": true}]})", "a");
  // Destroying the parent takes the effect's object along behind the effect's back. The effect has
  // to see that and answer null, and the calls after it must not touch the lost object.
  parent->Destroy();
  world.Step();
  EXPECT_EQ(effect->effectObject(), nullptr);
  effect->Update(0.1f);
  effect->SetRotation(1);
  effect->Unload();
}

// Spawns that name each other in a circle must not start without end.
TEST_F(EffectTest, SpawnCyclesAreCutAndLoggedOnce) {
  struct Case {
    const char* what;
    const char* bundle;
  };
  // The first case is a single chain, which a limit on nesting can cut. In the second, emitter 2
  // names emitter 1 twice, so the number of elements doubles with each round and a limit on
  // running elements is needed as well. The third closes its circle through a sequence.
  const Case cases[] = {
      {"an emitter among its own children",
       R"({"emitters": [{"id": 1, "name": "a", "infinite": true, "childs": [{"type": 0, "id": 1}]}]})"},
      {"two emitters naming each other",
       R"({"emitters": [{"id": 1, "name": "a", "infinite": true, "childs": [{"type": 0, "id": 2}]},
                        {"id": 2, "infinite": true, "childs": [{"type": 0, "id": 1}, {"type": 0, "id": 1}]}]})"},
      {"a sequence starting its own emitter",
       R"({"emitters": [{"id": 1, "name": "a", "infinite": true, "childs": [{"type": 1, "id": 4}, {"type": 1, "id": 4}]}],
           "sequences": [{"id": 4, "effects": [{"componentType": 2, "componentId": "1"}]}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One capture serves the whole loop, so it is emptied to keep the counts of one case out of
    // the next.
    log.Clear();
    auto effect = Start(c.bundle, "a");
    ASSERT_NE(effect, nullptr);
    // Repeated updates show that a cut cycle neither grows again later nor logs once per frame.
    for (int i = 0; i < 20; ++i) effect->Update(0.1f);
    EXPECT_LE(effect->elements().size(), static_cast<size_t>(options.limits.maxElements));
    EXPECT_LE(log.Count("nested spawns"), 1u);
    EXPECT_LE(log.Count("running emitters and sequences"), 1u);
    // Either limit may be the one that cuts a given cycle, so the test asks for at least one
    // message and at most one of each kind.
    EXPECT_GE(log.Count("nested spawns") + log.Count("running emitters and sequences"), 1u);
  }
}

TEST_F(EffectTest, BadShapesAndLimitsLogOncePerEffect) {
  // Set before Start, which copies the options into the bundle.
  options.limits.maxLiveParticles = 50;
  auto effect = Start(R"({"emitters": [
      {"id": 1, "name": "a", "infinite": true, "spawnFrequencyMin": 0, "spawnFrequencyMax": 0,
       "spawnCountMin": 3, "spawnCountMax": 3, "core": {"type": "circle"},
       "particleSettings": {"componentID": "dot", "durationMin": 5, "durationMax": 5},
       "childs": [{"type": 0, "id": 2}, {"type": 0, "id": 2}, {"type": 0, "id": 3}]},
      {"id": 2, "infinite": true, "core": {"type": "Box"}, "particleSettings": {"componentID": "dot"}},
      {"id": 3, "infinite": true, "particleSettings": {"componentID": "dot"}}]})",
                      "a");
  for (int i = 0; i < 5; ++i) effect->Update(0.1f);
  // Bursts of 3 reach 48 after sixteen, so the seventeenth is cut after two particles to stop at
  // exactly 50. None has died by then: five updates make 0.5 seconds against a lifetime of 5.
  EXPECT_EQ(effect->particles().size(), 50u);
  // Emitter 2 is started twice by emitter 1 and still logs once, so the message is held back for
  // the whole effect and not for each running element.
  EXPECT_EQ(log.Count("Particle emitter 2 has no spawn shape (core.type \"Box\")"), 1u);
  EXPECT_EQ(log.Count("Particle emitter 3 has no spawn shape (core.type \"\")"), 1u);
  EXPECT_EQ(log.Count("limit of 50 live particles"), 1u);
  EXPECT_EQ(log.Count("bursts due in one update"), 1u);
}

// The shared generator behind the plain virtual calls, without the inlined path.
class SharedThroughCalls final : public ParticleRandom {
 public:
  float Range(float a, float b) override { return platform::Random::Range(a, b); }
  int Range(int lo, int hi) override { return platform::Random::Range(lo, hi); }
};

// The same seed and frame times give the same particles, bit for bit.
uint64_t Digest(uint64_t seed, int frames, ParticleRandom* random = nullptr) {
  // The generator is seeded before Spawn, because starting an emitter can already draw from it, as
  // an animation speed does.
  platform::Random::InitState(seed);
  platform::SceneObject* parent = platform::SceneObject::Create("anchor");
  ParticleBundle bundle(BundleFrom(testing::ReadFixture("fountain.json")),
                        AtlasFrom(testing::ReadFixture("fountain_atlas.json")), nullptr);
  // Null leaves the effect on the shared generator seeded above; the fixture's scripted one is not
  // used here.
  bundle.options.random = random;
  auto effect = bundle.Spawn("fountain", parent);
  uint64_t hash = 1469598103934665603ull;
  // Each byte is mixed into the running value, so the order counts too: the same particles in
  // another order give another digest.
  auto mix = [&](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  size_t most = 0;
  for (int i = 0; i < frames; ++i) {
    effect->Update(1.0f / 30);
    const size_t n = effect->particles().size();
    most = std::max(most, n);
    // The count goes in as well, so a frame without particles still changes the digest.
    mix(&n, sizeof n);
    const ParticleView view = effect->particles().view();
    for (size_t k = 0; k < n; ++k) {
      // Copying the fields into a plain float array keeps padding bytes, whose content is not
      // fixed, out of the digest.
      const float values[] = {view.position[k].x, view.position[k].y, view.scale[k].x, view.scale[k].y,
                              view.rotation[k],   view.color[k].r,    view.color[k].g, view.color[k].b,
                              view.color[k].a,    view.age[k]};
      mix(values, sizeof values);
    }
  }
  // Two runs that spawn nothing would agree as well, so the digest means something only if
  // particles were alive.
  EXPECT_GT(most, 20u);
  effect->Unload();
  return hash;
}

TEST_F(EffectTest, FixedFramesFromOneSeedGiveOneDigest) {
  const uint64_t first = Digest(42, 150);
  EXPECT_EQ(Digest(42, 150), first);
  // A digest that ignored the seed would pass the check above; this one shows that the seed
  // reaches the particles.
  EXPECT_NE(Digest(43, 150), first);
  // Births draw from the seeded generator inlined: the same values as through the calls.
  SharedThroughCalls calls;
  EXPECT_EQ(Digest(42, 150, &calls), first);
}


// A speed times a friction below 1 shrinks into the subnormal range and stays
// there (the smallest subnormal times 0.85 rounds back to itself), where the
// vector units run many times slower: an effect resting on its floor for
// minutes must hold no such value.
TEST_F(EffectTest, ParticlesRestingOnTheFloorForMinutesHoldNoSubnormalValue) {
  // One burst of 200 is fired at the start and the next is due after 100,000 seconds. The run
  // takes 20,000 / 30, about 667 seconds, and a particle lives 1000, so the same 200 are there
  // throughout.
  auto effect = Start(R"({"emitters": [{"id": 1, "name": "rest", "infinite": true,
      "spawnFrequencyMin": 100000, "spawnFrequencyMax": 100000, "spawnCountMin": 200, "spawnCountMax": 200,
      "core": {"type": "circle", "params": {"radius": 20, "angle": 1.5, "radial": true}},
      "useGravity": true, "gravity": 0.05, "useFloor": true, "floorY": 300, "rotation": -1.5707964,
      "particleSettings": {"componentID": "dot", "durationMin": 1000, "durationMax": 1000,
        "useMotion": true, "moveSpeedMin": 2, "moveSpeedMax": 6,
        "bounceFacMin": 0.4, "bounceFacMax": 0.6, "frictionMin": 0.1, "frictionMax": 0.2,
        "useAlpha": true, "alphaStartMin": 1, "alphaStartMax": 1, "alphaEndMin": 0, "alphaEndMax": 0,
        "fadeIn": true, "fadeInDurationFac": 0.2,
        "useScale": true, "uniformScale": true, "scaleStartMin": 1, "scaleStartMax": 1.5,
        "scaleEndMin": 0.2, "scaleEndMax": 0.4, "scaleIn": true, "scaleInDurationFac": 0.1}}]})",
                      "rest");
  ASSERT_NE(effect, nullptr);
  size_t subnormal = 0;
  auto count = [&](std::initializer_list<float> values) {
    // Zero has a class of its own and is not counted, so a speed that has settled at exactly 0
    // passes.
    for (float v : values) subnormal += std::fpclassify(v) == FP_SUBNORMAL;
  };
  // About eleven minutes at 30 frames a second.
  for (int frame = 0; frame < 20000; ++frame) effect->Update(1.0f / 30);
  const ParticleList& list = effect->particles();
  ASSERT_EQ(list.size(), 200u);
  for (size_t i = 0; i < list.size(); ++i) {
    count({list.ages()[i], list.positions()[i].x, list.positions()[i].y, list.velocities()[i].x,
           list.velocities()[i].y, list.colors()[i].a, list.scales()[i].x, list.scales()[i].y});
    // Particles still in flight would hold ordinary speeds and prove nothing, so each one must
    // have come to rest on the floor.
    EXPECT_NEAR(list.positions()[i].y, 300.0f, 1.0f) << "particle " << i << " is not resting on the floor";
  }
  EXPECT_EQ(subnormal, 0u);
  effect->Unload();
}

}  // namespace
}  // namespace kestrova::player::particles

// The shader-uniform renderer: what each batch submits (recorded by the null
// device), how particles pack into their slots, and batches drawn headless.

#include "particles/shader_uniform_rendrer.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "particles/particle_effect_system.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/null_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/shader.h"
#include "tests/particles/allocation_counter.h"
#include "tests/particles/effect_support.h"
#include "tests/particles/renderer_support.h"

namespace kestrova::player::particles {
namespace {

using testing::ScriptedParticle;
using testing::ScriptedParticles;

// Checks ShaderUniformRendrer both by the draws a null device records and by pixels read back from
// a headless target. Particles, scripted or spawned from a bundle, are handed to the renderer, a
// world step draws them, and the result is compared with expected values. The hand-over must come
// before each step, because a submission lasts for one frame. Buffer reads a vec4 array out of a
// recorded draw and returns a shared empty vector if the name is absent or holds another type. The
// last test counts allocations over the same update and draw path.
const std::vector<glm::vec4>& Buffer(const platform::RecordedDraw& draw, const char* name) {
  static const std::vector<glm::vec4> none;
  const platform::MaterialValue* v = draw.block.Find(platform::Shader::PropertyId(name));
  const auto* array = v ? std::get_if<std::vector<glm::vec4>>(v) : nullptr;
  return array ? *array : none;
}

class ShaderUniformSubmissionTest : public ::testing::Test {
 protected:
  ShaderUniformSubmissionTest() : device_(64, 64) {
    platform::SceneObject* eye = platform::SceneObject::Create("camera");
    eye->SetLocalPosition({0, 0, -10});
    eye->AddComponent<platform::Camera>();
    object_ = platform::SceneObject::Create("particles");
    object_->SetLayer(5);
    // AddTo returns the general renderer type, so the cast gives the tests access to the meshes
    // and material. No texture is needed where only submissions are checked.
    renderer_ = static_cast<ShaderUniformRendrer*>(ShaderUniformRendrer::AddTo(*object_, nullptr));
  }

  // Particle i sits at x = i, so a slot tells which particle filled it.
  void Draw(size_t n) {
    particles_.Clear();
    for (size_t i = 0; i < n; ++i) particles_.Add({&atlas_.white, {static_cast<float>(i), 0}});
    // Emptied before the step, so afterwards draws holds this frame alone.
    device_.draws.clear();
    renderer_->UpdateParticles(particles_.view());
    world_.Step();
  }

  // Declared before world_, so the device exists before the world is built and outlives it on
  // destruction.
  platform::NullDevice device_;
  platform::World world_;
  platform::SceneObject* object_ = nullptr;
  ShaderUniformRendrer* renderer_ = nullptr;
  testing::TestAtlas atlas_;
  ScriptedParticles particles_;
};

// A batch holds 170 particles with six indices each, so 400 particles split into 170, 170 and 60,
// or 1020, 1020 and 360 indices. Zero particles must submit nothing, and 340 must give two full
// batches without an empty third.
TEST_F(ShaderUniformSubmissionTest, BatchesOf170StepDownInDepth) {
  object_->SetLocalPosition({3, 4, 2});
  struct Case {
    size_t particles;
    std::vector<int> indexCounts;  // per draw, in drawing order; depth 2, 1.999, 1.998 ...
  };
  const std::vector<Case> cases = {
      {0, {}}, {1, {6}}, {170, {1020}}, {171, {1020, 6}}, {340, {1020, 1020}}, {400, {1020, 1020, 360}},
  };
  for (const Case& c : cases) {
    Draw(c.particles);
    ASSERT_EQ(device_.draws.size(), c.indexCounts.size()) << c.particles << " particles";
    for (size_t d = 0; d < c.indexCounts.size(); ++d) {
      const platform::RecordedDraw& draw = device_.draws[d];
      EXPECT_EQ(draw.indexCount, c.indexCounts[d]) << c.particles << " particles, draw " << d;
      // Full batches use the whole mesh and only a short last batch uses the partial one. With 171
      // particles, draw 0 is not the last and takes mesh; draw 1 is the last and 171 % 170 is 1,
      // so it takes partialMesh. With 170 the remainder is 0 and the single draw takes mesh.
      EXPECT_EQ(draw.mesh, d + 1 < c.indexCounts.size() || c.particles % 170 == 0 ? renderer_->mesh.get()
                                                                                   : renderer_->partialMesh.get());
      // The step of 0.001 gives each batch its own depth, and each later one lies nearer the
      // camera at z -10.
      EXPECT_FLOAT_EQ(draw.model[3].z, 2.0f - 0.001f * static_cast<float>(d)) << c.particles << " particles";
      EXPECT_EQ(draw.model[3].x, 3.0f);
      EXPECT_EQ(draw.shader, "Player/Particles ShaderUniform");
      // Each batch keeps the values of its own particles, although one set of arrays is refilled.
      EXPECT_EQ(Buffer(draw, "_BufferA")[0].z, static_cast<float>(170 * d)) << c.particles << " particles";
    }
  }
  // Checked after the short batches above: shortening the shared full mesh would make later full
  // batches lose quads.
  EXPECT_EQ(renderer_->mesh->subMesh().indexCount, 1020) << "the full mesh is never cut";
}

TEST_F(ShaderUniformSubmissionTest, SubmitsInTheObjectsLayerWithItsWorldPlacement) {
  platform::SceneObject* parent = platform::SceneObject::Create("anchor");
  parent->SetLocalPosition({10, 20, 0});
  parent->SetLocalAngle(90);
  parent->SetLocalScale({2, 2, 1});
  object_->SetParent(parent, false);
  // The parent scales this to (2, 0), turns it to (0, 2) and moves it to (10, 22).
  object_->SetLocalPosition({1, 0, 0});
  Draw(1);
  ASSERT_EQ(device_.draws.size(), 1u);
  const glm::vec4 corner = device_.draws[0].model * glm::vec4(1, 0, 0, 1);
  EXPECT_NEAR(corner.x, 10, 1e-4);  // (1, 0) of the object lies at (10, 22) + 2 * (0, 1)
  EXPECT_NEAR(corner.y, 24, 1e-4);
}

TEST_F(ShaderUniformSubmissionTest, HiddenObjectsAndFramesWithoutUpdateDrawNothing) {
  // Shows first that this setup does draw, so the empty results below mean something.
  Draw(3);
  EXPECT_EQ(device_.draws.size(), 1u);
  device_.draws.clear();
  // No hand-over precedes this step, so the earlier particles must not be submitted again.
  world_.Step();
  EXPECT_TRUE(device_.draws.empty()) << "a frame without an update";
  // Switching the renderer off deactivates the object that owns it, and a later hand-over must not
  // bring the drawing back.
  renderer_->SetActive(false);
  EXPECT_FALSE(object_->activeSelf());
  Draw(3);
  EXPECT_TRUE(device_.draws.empty()) << "a hidden effect";
}

// Colour travels in one float as red + 256 * green + 65536 * blue, with each channel clamped and
// rounded to 0..255. So (0.5, 1.5, -0.2) becomes 128 + 256 * 255 + 0. The sum stays below 2^24,
// which a float holds exactly. Alpha has its own component and is not clamped, so 1.2 survives.
TEST_F(ShaderUniformSubmissionTest, PacksEachParticleIntoItsSlot) {
  struct Case {
    const char* what;
    ScriptedParticle particle;
    // a holds the scaled half extents, then the centre: an 8x8 frame at scale (2, 3) gives (8,
    // 12). b holds the stored frame size and its atlas position. c holds angle, blend, packed
    // colour and alpha.
    glm::vec4 a, b, c;
  };
  // The quarter turn added for a frame stored turned. The scale factors change sides with it: half
  // of 8x16 is (4, 8), and scale (2, 1) makes that (4 * 1, 8 * 2) = (4, 16).
  const float halfPi = 1.5707964f;
  // "white" is 8x8 at atlas (16, 0); "turned" is stored 8x16 at (24, 0), drawn 16x8.
  const std::vector<Case> cases = {
      {"plain", {&atlas_.white, {5, 6}, {1, 0, 0, 0.25f}, {2, 3}, 0, 1}, {8, 12, 5, 6}, {8, 8, 16, 0}, {0, 1, 255, 0.25f}},
      {"alternative blend, green, alpha past 1", {&atlas_.white, {0, 0}, {0, 1, 0, 1.2f}, {1, 1}, 0, 0},
       {4, 4, 0, 0}, {8, 8, 16, 0}, {0, 0, 65280, 1.2f}},
      {"blue, rotated", {&atlas_.white, {0, 0}, {0, 0, 1, 1}, {1, 1}, 0.5f, 1}, {4, 4, 0, 0}, {8, 8, 16, 0},
       {0.5f, 1, 16711680, 1}},
      {"turned frame: extents swap, angle gains a quarter turn", {&atlas_.turned, {1, 2}, {0.5f, 1.5f, -0.2f, 1}, {2, 1}, 0.25f, 1},
       {4, 16, 1, 2}, {8, 16, 24, 0}, {0.25f + halfPi, 1, 128 + 256 * 255, 1}},
  };
  for (const Case& c : cases) {
    // Leaves one particle per case, so slot 0 is the one under test.
    particles_.Clear();
    particles_.Add(c.particle);
    device_.draws.clear();
    renderer_->UpdateParticles(particles_.view());
    world_.Step();
    ASSERT_EQ(device_.draws.size(), 1u) << c.what;
    const auto& draw = device_.draws[0];
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(Buffer(draw, "_BufferA")[0][k], c.a[k]) << c.what << " A" << k;
      EXPECT_FLOAT_EQ(Buffer(draw, "_BufferB")[0][k], c.b[k]) << c.what << " B" << k;
      EXPECT_FLOAT_EQ(Buffer(draw, "_BufferC")[0][k], c.c[k]) << c.what << " C" << k;
    }
  }
}

// The centre must be scaled first, then turned, then moved: (4, 4) becomes (8, 4), then (-4, 8),
// then (6, 18). Turning before scaling would end at (2, 14) instead.
TEST_F(ShaderUniformSubmissionTest, AnOffCentreQuadTurnsItsCentreWithTheParticle) {
  // Anchor (0, 0): the 8x8 quad spans 0..8 from the particle, centre (4, 4) before scale.
  const AtlasData::Frame atlasFrame = testing::AtlasFrame(16, 0, 8, 8);
  const ParticleFrame corner(atlasFrame, {0, 0});
  particles_.Add({&corner, {10, 10}, {1, 1, 1, 1}, {2, 1}, 1.5707964f});
  renderer_->UpdateParticles(particles_.view());
  world_.Step();
  ASSERT_EQ(device_.draws.size(), 1u);
  const glm::vec4 a = Buffer(device_.draws[0], "_BufferA")[0];
  // The anchor moves only the centre; the half extents stay 4 * 2 and 4 * 1.
  EXPECT_FLOAT_EQ(a.x, 8);
  EXPECT_FLOAT_EQ(a.y, 4);
  EXPECT_NEAR(a.z, 10 - 4, 1e-5);  // (8, 4) turned a quarter: (-4, 8)
  EXPECT_NEAR(a.w, 10 + 8, 1e-5);
}

TEST(ShaderUniformRendrer, InitBuildsTheStaticBatchAndColourWaitsForIt) {
  platform::World world;
  platform::SceneObject* object = platform::SceneObject::Create("particles");
  auto* renderer = object->AddComponent<ShaderUniformRendrer>();
  // The material is built by Init, so an earlier colour call must be ignored rather than
  // remembered, as the default colour below confirms.
  renderer->ApplyColor({1, 0, 0, 1}, 0.5f);  // before Init: nothing to tint
  EXPECT_FALSE(renderer->saturationEnabled);
  renderer->Init(nullptr);
  EXPECT_EQ(renderer->batchSize, 170);
  EXPECT_EQ(renderer->material->color().r, 1.0f) << "the shader's default colour";
  // Both meshes start out with the same 170 quads: 680 vertices at four each and 1020 indices at
  // six each. Quad 169 therefore starts at vertex 4 * 169 = 676.
  for (const auto& mesh : {renderer->mesh, renderer->partialMesh}) {
    ASSERT_EQ(mesh->vertices.size(), 680u);
    ASSERT_EQ(mesh->indices().size(), 1020u);
    // Quad 169: corners (-1, 1), (1, 1), (1, -1), (-1, -1) in slot 169; two triangles.
    EXPECT_EQ(mesh->vertices[676], glm::vec3(-1, 1, 169));
    // The z of a vertex is its slot number rather than a depth.
    EXPECT_EQ(mesh->vertices[678], glm::vec3(1, -1, 169));
    EXPECT_EQ(mesh->uv[677], glm::vec2(1, 1));
    EXPECT_EQ(mesh->uv[679], glm::vec2(0, 0));
    const std::vector<uint32_t> last(mesh->indices().end() - 6, mesh->indices().end());
    EXPECT_EQ(last, (std::vector<uint32_t>{676, 677, 678, 678, 679, 676}));
    // The corners only span -1 to 1 while the particles' places come from the buffers, so the
    // bounds are fixed and large instead of fitted to the vertices.
    EXPECT_EQ(mesh->bounds().size, glm::vec3(10000));
  }
  // They must be separate objects, since one is shortened for the last batch while the other stays
  // whole.
  EXPECT_NE(renderer->mesh, renderer->partialMesh);
}

// Effects spawned from a bundle draw with this renderer, on the effect's layer,
// one submission per 170 live particles, until they are unloaded.
TEST_F(ShaderUniformSubmissionTest, BundleEffectsDrawWithItUntilUnloaded) {
  platform::SceneObject* parent = platform::SceneObject::Create("anchor");
  parent->SetLayer(7);
  ParticleBundle bundle(testing::BundleFrom(testing::ReadFixture("fountain.json")),
                        testing::AtlasFrom(testing::ReadFixture("fountain_atlas.json")), nullptr);
  auto effect = bundle.Spawn("fountain", parent);
  ASSERT_NE(effect, nullptr);
  // The test never asks for a renderer, so this cast shows which one a bundle picks by default.
  auto* renderer = dynamic_cast<ShaderUniformRendrer*>(effect->renderer());
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->material, nullptr) << "initialised";
  size_t most = 0;
  for (int i = 0; i < 30; ++i) {
    device_.draws.clear();
    // Update hands the live particles to the renderer, so it has to run before the step that draws
    // them.
    effect->Update(1.0f / 30);
    world_.Step();
    const size_t n = effect->particles().size();
    most = std::max(most, n);
    // Rounds up to whole batches: 0 particles give 0 draws, 170 give 1 and 171 give 2.
    EXPECT_EQ(device_.draws.size(), (n + 169) / 170) << "frame " << i;
    for (const auto& draw : device_.draws) EXPECT_EQ(draw.material, renderer->material.get());
  }
  // With no particles at all, the loop would pass on zero draws throughout.
  EXPECT_GT(most, 0u);
  effect->Unload();
  // Draws from the unloading frame itself are discarded; only the frame after it has to be empty.
  world_.Step();
  device_.draws.clear();
  effect->Update(1.0f / 30);
  world_.Step();
  EXPECT_TRUE(device_.draws.empty());
}

// Two batches on the GL device: the second batch's slots past its count keep the
// first frame's values and must not be drawn.
class ShaderUniformPixelTest : public testing::ParticleSceneTest {};

TEST_F(ShaderUniformPixelTest, APartialBatchDrawsOnlyItsOwnQuads) {
  auto* renderer = static_cast<ShaderUniformRendrer*>(ShaderUniformRendrer::AddTo(*effect_, texture_));
  ScriptedParticles particles;
  particles.Fill(170, {&atlas_.white, {16, 16}});
  // These fill the second batch exactly, so all its slots hold blue quads at (48, 48) before the
  // short frame.
  particles.Fill(170, {&atlas_.blue, {48, 48}});
  Frame(*renderer, particles);
  EXPECT_TRUE(platform::testing::Near(Pixel(16, 16), {255, 255, 255, 255}, 3));
  EXPECT_TRUE(platform::testing::Near(Pixel(48, 48), {0, 0, 255, 255}, 3));

  particles.Clear();
  particles.Fill(170, {&atlas_.white, {16, 16}});
  // Alone in the second batch. The green tint on a white frame tells it apart from the blue quads
  // drawn there before.
  particles.Add({&atlas_.white, {48, 16}, {0, 1, 0, 1}});
  Frame(*renderer, particles);
  EXPECT_TRUE(platform::testing::Near(Pixel(48, 16), {0, 255, 0, 255}, 3)) << "the 171st particle";
  // Black is the camera's background, so nothing covered this pixel.
  EXPECT_TRUE(platform::testing::Near(Pixel(48, 48), {0, 0, 0, 255}, 3)) << "stale slots are not drawn";
}

// Drawn only where the screen changes, quads that move, turn and grow leave
// nothing of their last places behind: each frame equals the frame drawn whole.
class ShaderUniformDamageTest : public testing::ParticleSceneTest {
 protected:
  void TearDown() override {
    // The switch is static and outlives the fixture, so it is reset here even when the test stops
    // early; otherwise later tests would run with it on.
    platform::RenderPipeline::SetSkipUnchangedFrames(false);
    ParticleSceneTest::TearDown();
  }
};

// Each pass draws the same particles twice, first only where the screen changed and then whole,
// and requires the two targets to match byte for byte.
TEST_F(ShaderUniformDamageTest, QuadsAreRedrawnWhereTheyWereAndWhereTheyAre) {
  auto* renderer = static_cast<ShaderUniformRendrer*>(ShaderUniformRendrer::AddTo(*effect_, texture_));
  // With its anchor in a corner, this quad swings around its particle as it turns, so the area to
  // redraw is not centred on the particle's position.
  const ParticleFrame corner(testing::AtlasFrame(16, 0, 8, 8), {0, 0});
  platform::RenderPipeline::SetSkipUnchangedFrames(true);
  device_->SetMeasureArea(true);
  ScriptedParticles particles;
  for (int frame = 0; frame < 10; ++frame) {
    const float t = static_cast<float>(frame);
    particles.Clear();
    particles.Add({&atlas_.white, {12 + t, 14}, {1, 1, 1, 1}, {1.5f + 0.1f * t, 0.5f}, 0.3f * t});
    particles.Add({&corner, {40, 24 + t}, {0, 1, 0, 1}, {2, 1}, 0.5f * t});
    Frame(*renderer, particles);
    // The area and the image are both taken before the whole redraw, which would replace them.
    const double filled = device_->stats().coveredPixels / (kWidth * kHeight);
    const platform::Image kept = device_->ReadTarget();
    platform::RenderPipeline::SetSkipUnchangedFrames(false);
    // The step has used up the first hand-over, so the particles are given again for the second
    // drawing.
    renderer->UpdateParticles(particles.view());
    platform::RenderPipeline::RenderFrame(*world_);
    platform::RenderPipeline::SetSkipUnchangedFrames(true);
    EXPECT_TRUE(kept.rgba == device_->ReadTarget().rgba) << "frame " << frame << " left a stale quad";
    // The first frame has nothing earlier to build on and may fill the whole target.
    if (frame > 0) {
      EXPECT_LT(filled, 0.5) << "frame " << frame << " was drawn whole";
    }
  }
}

// A steady effect (as many born as die every frame, four batches of draws)
// allocates nothing per frame once warm: its update, the hand-over to the
// default renderer and the frame's drawing on the device together.
class ShaderUniformSteadyTest : public testing::ParticleSceneTest {};

// Twenty particles every thirtieth of a second, each living one second, settle at about 600. That
// needs four batches, which hold 511 to 680 particles.
TEST_F(ShaderUniformSteadyTest, ASteadyEffectAllocatesNothingPerFrameOnceWarm) {
  ParticleBundle bundle(testing::BundleFrom(R"({"emitters": [{"id": 1, "name": "steady", "infinite": true,
      "spawnFrequencyMin": 0.0333333, "spawnFrequencyMax": 0.0333333, "spawnCountMin": 20, "spawnCountMax": 20,
      "core": {"type": "circle", "params": {"radius": 5, "angle": 1.5, "radial": true}},
      "useGravity": true, "gravity": 0.05, "useFloor": true, "floorY": 30, "rotation": -1.5707964,
      "particleSettings": {"componentType": 1, "componentID": "drop",
        "componentParams": {"animationSpeedMin": 0.05, "animationSpeedMax": 0.05, "loop": true},
        "durationMin": 1, "durationMax": 1, "useMotion": true, "moveSpeedMin": 2, "moveSpeedMax": 6,
        "bounceFacMin": 0.4, "bounceFacMax": 0.6, "useTint": true, "tintStart": 16744448, "tintEnd": 255,
        "useAlpha": true, "alphaStartMin": 1, "alphaStartMax": 1, "fadeIn": true, "fadeInDurationFac": 0.2,
        "useScale": true, "uniformScale": true, "scaleStartMin": 1, "scaleStartMax": 1.5,
        "scaleIn": true, "scaleInDurationFac": 0.1}}]})"),
                        testing::AtlasFrom(testing::ReadFixture("fountain_atlas.json")), nullptr);
  auto effect = bundle.Spawn("steady", nullptr);
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(dynamic_cast<ShaderUniformRendrer*>(effect->renderer()), nullptr);
  auto frame = [&] {
    effect->Update(1.0f / 30);
    world_->Step();
  };
  // Ninety frames are three seconds, or three particle lifetimes, so births and deaths balance and
  // storage can reach its lasting size before counting starts.
  for (int i = 0; i < 90; ++i) frame();
  // Three batches hold 510, so a larger count guarantees that the fourth is in use.
  ASSERT_GT(effect->particles().size(), 510u);
  long allocations = 0;
  for (int i = 0; i < 30; ++i) {
    // Created anew in each pass just before the frame, so the setup and warm-up are left out of
    // the sum.
    testing::AllocationCount count;
    frame();
    allocations += count.value();
  }
  EXPECT_EQ(allocations, 0);
  // Confirms that the allocation-free frames really drew all the batches.
  EXPECT_EQ(platform::RenderPipeline::lastFrame().items, 4) << "four batches";
}

}  // namespace
}  // namespace kestrova::player::particles

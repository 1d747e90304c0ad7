// What every textured particle renderer must draw alike, read back from a
// headless target: placement, size, rotation, colour, atlas frame and the two
// blend modes; and that a warm renderer allocates nothing per frame.

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "particles/debug_point_renderer.h"
#include "particles/mesh_update_renderer.h"
#include "particles/shader_uniform_rendrer.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "tests/particles/allocation_counter.h"
#include "tests/particles/renderer_support.h"

namespace kestrova::player::particles {
namespace {

using platform::Color32;
using platform::testing::Near;
using testing::ScriptedParticle;
using testing::ScriptedParticles;

using AddRenderer = ParticleRenderer* (*)(platform::SceneObject&, const std::shared_ptr<platform::Texture2D>&);

// One textured or debug renderer under test. The name becomes the suffix of the generated test
// names, and add is the renderer's own AddTo, so the same test body runs for each kind.
struct RendererKind {
  const char* name;
  AddRenderer add;
};

// Builds on the scene fixture for the effect object, the texture, the atlas and the pixel
// read-back. A test calls Add once and then hands its particles to the returned renderer through
// Frame.
class TexturedRendererTest : public testing::ParticleSceneTest, public ::testing::WithParamInterface<RendererKind> {
 protected:
  ParticleRenderer& Add() { return *GetParam().add(*effect_, texture_); }
};

constexpr Color32 kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
                  kBlue{0, 0, 255, 255}, kMagenta{255, 0, 255, 255};

// All cases go through one renderer, so each frame must fully replace the one before it. Quads
// left over from an earlier case would light up the pixels that are expected to be black.
TEST_P(TexturedRendererTest, DrawsScriptedParticlesWhereAndHowTheySay) {
  struct Probe {
    int x, y;
    Color32 color;
  };
  struct Case {
    const char* what;
    std::vector<ScriptedParticle> particles;
    std::vector<Probe> probes;
  };
  const testing::TestAtlas& a = atlas_;
  // After the picture and position come colour, scale, rotation, blend factor and age. An 8x8
  // frame centred on 16 covers 12 to 20, so 19 is lit and 21 is not. Scale {2, 1} at 32 covers x
  // 24 to 40 and y 28 to 36, and a quarter turn swaps those spans. Green 0.5 at alpha 0.5 over
  // black gives 255 * 0.25, about 64. A blend factor of 1 covers what is behind; 0 adds to it, so
  // red over blue becomes magenta.
  const std::vector<Case> cases = {
      {"an 8x8 frame centred on its position",
       {{&a.white, {16, 16}}},
       {{16, 16, kWhite}, {12, 12, kWhite}, {19, 19, kWhite}, {21, 16, kBlack}, {16, 21, kBlack}, {10, 16, kBlack}}},
      {"scale stretches each axis",
       {{&a.white, {32, 32}, {1, 1, 1, 1}, {2, 1}}},
       {{38, 32, kWhite}, {25, 32, kWhite}, {32, 38, kBlack}}},
      {"rotation turns the scaled quad",
       {{&a.white, {32, 32}, {1, 1, 1, 1}, {2, 1}, 1.5707964f}},
       {{32, 38, kWhite}, {32, 25, kWhite}, {38, 32, kBlack}}},
      {"colour tints and alpha covers by half",
       {{&a.white, {16, 16}, {1, 0.5f, 0, 0.5f}}},
       {{16, 16, {128, 64, 0, 255}}}},
      {"each particle shows its own frame",
       {{&a.blue, {16, 16}}, {&a.split, {48, 48}}},
       {{16, 16, kBlue}, {48, 45, kRed}, {48, 50, kGreen}}},
      {"a turned frame is drawn upright at its drawn size",
       {{&a.turned, {32, 16}}},
       {{26, 16, kRed}, {38, 16, kBlue}, {32, 21, kBlack}, {24, 16, kRed}}},
      {"a frame animation follows each particle's age",
       {{a.blueThenWhite.get(), {16, 16}, {1, 1, 1, 1}, {1, 1}, 0, 1, 0.05f},
        {a.blueThenWhite.get(), {48, 16}, {1, 1, 1, 1}, {1, 1}, 0, 1, 0.15f}},
       {{16, 16, kBlue}, {48, 16, kWhite}}},
      {"the normal blend covers what lies behind",
       {{&a.blue, {32, 32}}, {&a.white, {32, 32}, {1, 0, 0, 1}}},
       {{32, 32, kRed}}},
      {"the other blend adds its light",
       {{&a.blue, {32, 32}}, {&a.white, {32, 32}, {1, 0, 0, 1}, {1, 1}, 0, 0}},
       {{32, 32, kMagenta}}},
      {"an additive particle at half alpha adds half its light",
       {{&a.white, {32, 32}, {0, 1, 0, 0.5f}, {1, 1}, 0, 0}},
       {{32, 32, {0, 128, 0, 255}}}},
  };
  ParticleRenderer& renderer = Add();
  for (const Case& c : cases) {
    ScriptedParticles particles;
    for (const ScriptedParticle& p : c.particles) particles.Add(p);
    Frame(renderer, particles);
    for (const Probe& p : c.probes) {
      // The tolerance of 3 absorbs rounding, such as 127.5 for half of 255. A miss does not stop
      // the loop, so one run reports each wrong probe with its case.
      EXPECT_TRUE(Near(Pixel(p.x, p.y), p.color, 3)) << c.what << " at (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST_P(TexturedRendererTest, EffectColourTintsAndSaturationTurnsGrey) {
  ParticleRenderer& renderer = Add();
  ScriptedParticles particles;
  particles.Add({&atlas_.white, {16, 16}});
  particles.Add({&atlas_.white, {48, 48}, {1, 0, 0, 1}});

  // The effect's colour multiplies the particle's own: white becomes {128, 255, 255}, and red
  // keeps only its halved red channel.
  renderer.ApplyColor({0.5f, 1, 1, 1}, 1);
  Frame(renderer, particles);
  EXPECT_TRUE(Near(Pixel(16, 16), {128, 255, 255, 255}, 3));
  EXPECT_TRUE(Near(Pixel(48, 48), {128, 0, 0, 255}, 3));

  // A new call replaces the earlier tint instead of multiplying onto it, so white is full white
  // again.
  renderer.ApplyColor({1, 1, 1, 1}, 0);
  Frame(renderer, particles);
  EXPECT_TRUE(Near(Pixel(16, 16), kWhite, 3));
  // Red counts for about 0.3 of the brightness, and 0.299 * 255 is about 76, the same in all three
  // channels. White has equal channels already and does not change.
  EXPECT_TRUE(Near(Pixel(48, 48), {76, 76, 76, 255}, 3)) << "red without saturation is its grey";
}

TEST_P(TexturedRendererTest, AnEmptyListDrawsNothing) {
  // The shader-uniform renderer submits per frame; the mesh renderer keeps its
  // mesh but switches its drawing off.
  ParticleRenderer& renderer = Add();
  ScriptedParticles particles;
  particles.Add({&atlas_.white, {16, 16}});
  Frame(renderer, particles);
  // Proves that the particle was visible first. Without this a renderer that never draws would
  // pass the check for black.
  ASSERT_TRUE(Near(Pixel(16, 16), kWhite, 3));
  Frame(renderer, ScriptedParticles{});
  EXPECT_TRUE(Near(Pixel(16, 16), kBlack, 3));
}

// The lambda names each instance after its renderer; gtest would otherwise number them. Such names
// must be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Renderers, TexturedRendererTest,
                         ::testing::Values(RendererKind{"ShaderUniform", ShaderUniformRendrer::AddTo},
                                           RendererKind{"MeshUpdate", MeshUpdateRenderer::AddTo}),
                         [](const auto& info) { return std::string(info.param.name); });

// The keyword goes on the first time saturation leaves 1 by more than 0.001 and
// never off again, whatever the renderer.
TEST(ParticleRendererSaturation, KeywordSwitchesOnOnceAndStays) {
  struct Step {
    float saturation;
    bool keyword;
  };
  // The order matters, as all steps run on one renderer. 1.0005 and 0.9995 lie within 0.001 of 1
  // and leave the keyword off, 0.5 switches it on, and the last step returns to 1 with the keyword
  // still on.
  const std::vector<Step> steps = {{1, false}, {1.0005f, false}, {0.9995f, false}, {0.5f, true}, {1, true}};
  struct Kind {
    const char* name;
    AddRenderer add;
    // The renderers keep their material in different places, so each kind brings its own way to
    // reach it.
    std::function<platform::Material*(ParticleRenderer&)> material;
  };
  const std::vector<Kind> kinds = {
      {"ShaderUniform", ShaderUniformRendrer::AddTo,
       [](ParticleRenderer& r) { return static_cast<ShaderUniformRendrer&>(r).material.get(); }},
      {"MeshUpdate", MeshUpdateRenderer::AddTo,
       [](ParticleRenderer& r) {
         return static_cast<MeshUpdateRenderer&>(r).meshRenderer->sharedMaterial().get();
       }},
  };
  platform::World world;
  for (const Kind& kind : kinds) {
    // No texture is needed here, since only material state is read and nothing is drawn.
    ParticleRenderer& renderer = *kind.add(*platform::SceneObject::Create("particles"), nullptr);
    platform::Material& material = *kind.material(renderer);
    for (const Step& step : steps) {
      renderer.ApplyColor({0.25f, 0.5f, 0.75f, 0.5f}, step.saturation);
      EXPECT_EQ(material.IsKeywordEnabled("SATURATION"), step.keyword) << kind.name << " at " << step.saturation;
      // The value itself is passed on at each step, including the small deviations that do not
      // switch the keyword.
      EXPECT_FLOAT_EQ(material.GetFloat("_Saturation"), step.saturation) << kind.name;
      EXPECT_EQ(material.color().b, 0.75f) << kind.name;
    }
  }
}

// After a few frames at the effect's size, handing particles over and queueing
// the draws allocate nothing, with the device drawing them too.
class RendererAllocationTest : public testing::ParticleSceneTest,
                               public ::testing::WithParamInterface<RendererKind> {};

TEST_P(RendererAllocationTest, AWarmRendererAllocatesNothingPerFrame) {
  ParticleRenderer& renderer = *GetParam().add(*effect_, texture_);
  ScriptedParticles particles;
  // Two full batches and a partial one, some on a frame animation.
  particles.Fill(300, {&atlas_.white, {16, 16}});
  particles.Fill(100, {atlas_.blueThenWhite.get(), {48, 48}, {1, 1, 1, 1}, {1, 1}, 0, 1, 0.15f});
  // These frames let buffers grow to their working size before any allocation is counted.
  for (int i = 0; i < 3; ++i) Frame(renderer, particles);
  long handOver = 0, whole = 0;
  for (int i = 0; i < 5; ++i) {
    // New positions in each frame make the renderer hand over fresh data. After five rounds the
    // white quads have moved by 2.5 pixels, to a centre of 18.5, so pixel 18 is still inside them.
    for (size_t k = 0; k < particles.size(); ++k) particles.position(k).x += 0.5f;
    {
      // The inner block ends this count before the next one begins, so handing over and drawing
      // are summed apart. Despite its name, whole holds only what Step allocates.
      testing::AllocationCount count;
      renderer.UpdateParticles(particles.view());
      handOver += count.value();
    }
    testing::AllocationCount count;
    world_->Step();
    whole += count.value();
  }
  // The sums run over five frames, so a single allocation in any of them fails the test.
  EXPECT_EQ(handOver, 0);
  EXPECT_EQ(whole, 0) << "drawing the frame";
  EXPECT_TRUE(Near(Pixel(18, 16), kWhite, 3)) << "the last frame is drawn";
}

// The debug renderer is left out of the picture tests above but must meet the same allocation
// rule, so it joins this list.
INSTANTIATE_TEST_SUITE_P(Renderers, RendererAllocationTest,
                         ::testing::Values(RendererKind{"ShaderUniform", ShaderUniformRendrer::AddTo},
                                           RendererKind{"MeshUpdate", MeshUpdateRenderer::AddTo},
                                           RendererKind{"DebugPoint", DebugPointRenderer::AddTo}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrova::player::particles

// The debug point renderer: one point per live particle in its colour.

#include "particles/debug_point_renderer.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "tests/particles/renderer_support.h"

namespace kestrova::player::particles {
namespace {

using platform::Color32;
using platform::testing::Near;
using testing::ScriptedParticles;

class DebugPointPixelTest : public testing::ParticleSceneTest {};

TEST_F(DebugPointPixelTest, ShowsOnePointPerLiveParticle) {
  auto* renderer = static_cast<DebugPointRenderer*>(DebugPointRenderer::AddTo(*effect_, texture_));
  struct Spot {
    glm::vec2 at;
    glm::vec4 color;
    Color32 expected;
  };
  // Positions end in .5 to hit pixel centres, and the wide gaps keep neighbouring points and the
  // probes beside them apart. The last spot shows blending over opaque black: white at alpha 0.5
  // gives 0.5 * 255, about 128, per colour channel, and alpha 0.5 * 0.5 + 1 * 0.5 = 0.75, about
  // 191.
  const std::vector<Spot> spots = {
      {{8.5f, 8.5f}, {1, 0, 0, 1}, {255, 0, 0, 255}},   {{24.5f, 8.5f}, {0, 1, 0, 1}, {0, 255, 0, 255}},
      {{40.5f, 8.5f}, {0, 0, 1, 1}, {0, 0, 255, 255}},  {{8.5f, 40.5f}, {1, 1, 0, 1}, {255, 255, 0, 255}},
      {{24.5f, 40.5f}, {0, 1, 1, 1}, {0, 255, 255, 255}}, {{40.5f, 40.5f}, {1, 1, 1, 0.5f}, {128, 128, 128, 191}},
  };
  ScriptedParticles particles;
  // Size, rotation and frame play no part.
  for (const Spot& s : spots) particles.Add({&atlas_.turned, s.at, s.color, {9, 9}, 1.0f});
  Frame(*renderer, particles);
  const platform::Image frame = device_->ReadTarget();
  for (const Spot& s : spots) {
    const int x = static_cast<int>(s.at.x), y = static_cast<int>(s.at.y);
    EXPECT_TRUE(Near(frame.At(x, y), s.expected, 3)) << x << "," << y;
    // A 3x3 point reaches one pixel from its centre, so four pixels to the right must still show
    // the background.
    EXPECT_TRUE(Near(frame.At(x + 4, y), {0, 0, 0, 255}, 3)) << "a point, not the particle's quad";
  }
  size_t lit = 0;
  for (int y = 0; y < frame.height; ++y) {
    // The comparison binds looser than the additions, so a pixel adds 1 if any colour channel is
    // above zero and 0 otherwise. Six spots must give exactly 54, which catches stray pixels as
    // well as missing ones.
    for (int x = 0; x < frame.width; ++x) lit += frame.At(x, y).r + frame.At(x, y).g + frame.At(x, y).b > 0;
  }
  EXPECT_EQ(lit, spots.size() * 9) << "one 3x3 point per particle";

  // Fewer particles: the slots left over keep their values but are not drawn.
  particles.Clear();
  particles.Add({nullptr, spots[0].at, spots[0].color});
  particles.Add({nullptr, spots[1].at, spots[1].color});
  Frame(*renderer, particles);
  // The index count alone limits what is drawn: it drops to 2 while the vertex array stays at six.
  // The dark pixels at the third and sixth spots confirm that the stale slots stay hidden.
  EXPECT_EQ(renderer->mesh->subMesh().indexCount, 2);
  EXPECT_EQ(renderer->mesh->vertices.size(), spots.size());
  EXPECT_TRUE(Near(Pixel(24, 8), {0, 255, 0, 255}, 3));
  EXPECT_TRUE(Near(Pixel(40, 8), {0, 0, 0, 255}, 3));
  EXPECT_TRUE(Near(Pixel(40, 40), {0, 0, 0, 255}, 3));

  // An empty list switches the mesh renderer off, and the point drawn a frame earlier at (24, 8)
  // has to vanish with it.
  Frame(*renderer, ScriptedParticles{});
  EXPECT_FALSE(renderer->meshRenderer->enabled());
  EXPECT_TRUE(Near(Pixel(24, 8), {0, 0, 0, 255}, 3));
}

TEST(DebugPointRenderer, PointMeshAndColourLeftAlone) {
  platform::World world;
  platform::SceneObject* object = platform::SceneObject::Create("particles");
  auto* renderer = static_cast<DebugPointRenderer*>(DebugPointRenderer::AddTo(*object, nullptr));
  platform::Material& material = *renderer->meshRenderer->sharedMaterial();
  EXPECT_EQ(material.shader()->name(), "Player/Particles Debug");
  EXPECT_FALSE(renderer->meshRenderer->enabled());

  // The version is read before the call, so an equal value afterwards shows that tinting wrote
  // nothing to the material.
  const uint64_t version = material.version();
  renderer->ApplyColor({1, 0, 0, 0.5f}, 0);
  EXPECT_EQ(material.version(), version) << "the material is left alone";
  EXPECT_TRUE(material.keywords().empty());

  ScriptedParticles particles;
  particles.Add({nullptr, {3, 4}, {2, 0, 0, 1}});
  particles.Add({nullptr, {-1, 5}});
  renderer->UpdateParticles(particles.view());
  const platform::Mesh& mesh = *renderer->mesh;
  EXPECT_EQ(mesh.subMesh().topology, platform::MeshTopology::Points);
  EXPECT_EQ(mesh.indices(), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(mesh.vertices[0], glm::vec3(3, 4, 0));
  // Red went in as 2 and must come out as 2: vertex colours are floats and are not clamped to 1.
  EXPECT_EQ(mesh.colors[0].r, 2.0f);
  // The centre is the midpoint of the two positions: x is (3 - 1) / 2 = 1 and y is (4 + 5) / 2 =
  // 4.5.
  EXPECT_EQ(mesh.bounds().center, glm::vec3(1, 4.5f, 0)) << "bounds follow the points";
  EXPECT_TRUE(renderer->meshRenderer->enabled());
}

}  // namespace
}  // namespace kestrova::player::particles

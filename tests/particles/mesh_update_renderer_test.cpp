// The mesh-update renderer: the mesh it rebuilds each frame, how its arrays
// grow, its index width, and its largest meshes drawn headless.

#include "particles/mesh_update_renderer.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "tests/particles/renderer_support.h"

namespace kestrova::player::particles {
namespace {

using testing::ScriptedParticle;
using testing::ScriptedParticles;

// A picture whose corners and uvs the test chooses.
class FixedFrame final : public ParticleFrameSource {
 public:
  FixedFrame(std::array<glm::vec2, 4> positions, std::array<glm::vec2, 4> uvs) : positions_(positions), uvs_(uvs) {}
  const std::array<glm::vec2, 4>& GetPositions() const override { return positions_; }
  const std::array<glm::vec2, 4>& GetUVs(float) const override { return uvs_; }
  // The rects stay zero: the meshes tested with this frame are built from its corners and uvs.
  glm::vec4 GetQuadRect() const override { return {}; }
  glm::vec4 GetUVRect(float, bool& rotated) const override {
    rotated = false;
    return {};
  }

 private:
  std::array<glm::vec2, 4> positions_, uvs_;
};

class MeshUpdateTest : public ::testing::Test {
 protected:
  MeshUpdateTest() {
    object_ = platform::SceneObject::Create("particles");
    renderer_ = static_cast<MeshUpdateRenderer*>(MeshUpdateRenderer::AddTo(*object_, nullptr));
  }
  // Replaces the whole list, with particle i at x + i, so a vertex tells which frame and which
  // particle wrote it.
  void Update(size_t n, const ParticleFrameSource* source, float x = 0) {
    particles_.Clear();
    for (size_t i = 0; i < n; ++i) particles_.Add({source, {x + static_cast<float>(i), 0}});
    renderer_->UpdateParticles(particles_.view());
  }

  platform::World world_;
  platform::SceneObject* object_ = nullptr;
  MeshUpdateRenderer* renderer_ = nullptr;
  testing::TestAtlas atlas_;
  ScriptedParticles particles_;
};

// The renderer is switched on by an update that brings particles, as the next test shows, not by
// its creation.
TEST_F(MeshUpdateTest, InitLeavesAnEmptyMeshOnADisabledRenderer) {
  ASSERT_NE(renderer_->meshRenderer, nullptr);
  EXPECT_FALSE(renderer_->meshRenderer->enabled());
  EXPECT_EQ(renderer_->meshRenderer->drawnMesh(), renderer_->mesh.get());
  ASSERT_EQ(renderer_->meshRenderer->sharedMaterials().size(), 1u);
  EXPECT_EQ(renderer_->meshRenderer->sharedMaterial()->shader()->name(), "Player/Particles MeshUpdate");
  EXPECT_TRUE(renderer_->mesh->vertices.empty());
}

TEST_F(MeshUpdateTest, ArraysGrowToTheCountAndNeverShrink) {
  struct Step {
    size_t particles;
    size_t slots;
    int indexCount;
    bool enabled;
  };
  // Slots follow the largest count so far. With no particles the renderer is just disabled, so the
  // index count keeps the 24 of the step before.
  const std::vector<Step> steps = {{10, 10, 60, true}, {4, 10, 24, true}, {0, 10, 24, false},
                                   {12, 12, 72, true}, {4, 12, 24, true}};
  const platform::Mesh* mesh = renderer_->mesh.get();
  for (const Step& s : steps) {
    Update(s.particles, &atlas_.white, 100.0f * static_cast<float>(s.particles));
    EXPECT_EQ(renderer_->mesh.get(), mesh) << "one mesh for the renderer's life";
    EXPECT_EQ(mesh->vertices.size(), 4 * s.slots) << s.particles;
    EXPECT_EQ(mesh->uv.size(), 4 * s.slots);
    EXPECT_EQ(mesh->colors.size(), 4 * s.slots);
    EXPECT_EQ(mesh->indices().size(), 6 * s.slots);
    // Drawing is cut to six indices for each live particle, which keeps the stale quads behind
    // them out of the picture.
    EXPECT_EQ(mesh->subMesh().indexCount, s.indexCount) << s.particles;
    EXPECT_EQ(renderer_->meshRenderer->enabled(), s.enabled) << s.particles;
  }
  // After 12 then 4 particles, slot 4 still holds the 12-particle frame's fifth quad.
  EXPECT_FLOAT_EQ(mesh->vertices[16].x, 1200 + 4 - 4);
  // The bounds have a fixed size and are not fitted to the vertices: the live quads of this last
  // step lie around x 400.
  EXPECT_EQ(mesh->bounds().size, glm::vec3(10000));
}

TEST_F(MeshUpdateTest, CornersTurnAndScaleAroundTheParticle) {
  const FixedFrame frame({glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(-1, 0), glm::vec2(0, -1)},
                         {glm::vec2(1, 2), glm::vec2(3, 4), glm::vec2(5, 6), glm::vec2(7, 8)});
  // Scale comes before the turn, and the move last: corner (1, 0) becomes (2, 0), then (0, 2),
  // then (5, 7). Turning first would stretch the wrong axis and give (5, 6).
  particles_.Add({&frame, {5, 5}, {2, -0.5f, 0.25f, 1.5f}, {2, 1}, 1.5707964f, 0});
  particles_.Add({&frame, {0, 0}, {1, 1, 1, 1}, {1, 1}, 0, 1});
  renderer_->UpdateParticles(particles_.view());
  const platform::Mesh& mesh = *renderer_->mesh;
  const std::array<glm::vec3, 4> turned = {glm::vec3(5, 7, 0), glm::vec3(4, 5, 0), glm::vec3(5, 3, 0),
                                           glm::vec3(6, 5, 0)};
  for (size_t j = 0; j < 4; ++j) {
    EXPECT_NEAR(mesh.vertices[j].x, turned[j].x, 1e-5) << j;
    EXPECT_NEAR(mesh.vertices[j].y, turned[j].y, 1e-5) << j;
    EXPECT_EQ(mesh.vertices[j].z, 0) << "z carries the blend factor";
    EXPECT_EQ(mesh.uv[j], frame.GetUVs(0)[j]);
    const platform::Color c = mesh.colors[j];
    EXPECT_EQ(glm::vec4(c.r, c.g, c.b, c.a), glm::vec4(2, -0.5f, 0.25f, 1.5f)) << "colours pass unclamped";
  }
  EXPECT_EQ(mesh.vertices[4], glm::vec3(1, 0, 1));
  // Each quad is two triangles, 0 1 2 and 2 3 0, shifted by four vertices per quad.
  const std::vector<uint32_t> second(mesh.indices().begin() + 6, mesh.indices().begin() + 12);
  EXPECT_EQ(second, (std::vector<uint32_t>{4, 5, 6, 6, 7, 4}));
}

TEST_F(MeshUpdateTest, IndicesWidenPast16383Quads) {
  struct Case {
    size_t particles;
    platform::IndexFormat format;
  };
  // 16,384 quads reach vertex 65,535; the width follows the arrays, which never shrink.
  const std::vector<Case> cases = {{16383, platform::IndexFormat::UInt16},
                                   {16384, platform::IndexFormat::UInt32},
                                   {100, platform::IndexFormat::UInt32}};
  for (const Case& c : cases) {
    Update(c.particles, &atlas_.white);
    EXPECT_EQ(renderer_->mesh->indexFormat(), c.format) << c.particles;
    // A quad's last index is its first corner, so the final one is 4 * (capacity - 1): 65,532 at a
    // capacity of 16,384. The later 100 particles leave the capacity, and with it the 32-bit
    // width, as they were.
    EXPECT_EQ(renderer_->mesh->indices().back(), 4 * renderer_->capacity() - 4) << c.particles;
  }
}

TEST_F(MeshUpdateTest, ApplyColorTintsItsMaterial) {
  // Saturation 1 leaves colours as they are, so the saturation switch stays off.
  renderer_->ApplyColor({0.5f, 0.25f, 1, 0.75f}, 1);
  const platform::Color c = renderer_->meshRenderer->sharedMaterial()->color();
  EXPECT_EQ(glm::vec4(c.r, c.g, c.b, c.a), glm::vec4(0.5f, 0.25f, 1, 0.75f));
  EXPECT_FALSE(renderer_->saturationEnabled);
}

TEST_F(MeshUpdateTest, UnloadTakesTheObjectAway) {
  renderer_->Unload();
  // The object is marked for destruction but can still be read here, before the world steps.
  EXPECT_TRUE(object_->destroying());
}

class MeshUpdatePixelTest : public testing::ParticleSceneTest {};

// With 16-bit indices the quads past 16,384 would wrap onto the first ones.
TEST_F(MeshUpdatePixelTest, QuadsPastTheSixteenBitRangeDrawWhereTheyAre) {
  ParticleRenderer& renderer = *MeshUpdateRenderer::AddTo(*effect_, texture_);
  ScriptedParticles particles;
  // The fillers push the green quad to slot 16,390, whose first vertex is 65,560. Cut to 16 bits
  // that is 24, a corner of filler quad 6 at (-100, -100), so the checked pixel would not turn
  // green.
  particles.Fill(16390, {&atlas_.white, {-100, -100}});
  particles.Add({&atlas_.white, {32, 32}, {0, 1, 0, 1}});
  Frame(renderer, particles);
  EXPECT_TRUE(platform::testing::Near(Pixel(32, 32), {0, 255, 0, 255}, 3));
}

}  // namespace
}  // namespace kestrova::player::particles

// Cameras drawing scene renderers headless, read back pixel by pixel.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/camera.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/core/world.h"
#include "tests/platform/render_fixture.h"

namespace platform {
namespace {

using testing::Near;

// A 64x64 screen seen by a camera where one world unit is one pixel, origin bottom left.
class RenderSceneTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    world_ = std::make_unique<World>();
    camera_ = AddCamera("Main", 0, 0xFFFFFFFFu);
  }
  void TearDown() override {
    world_.reset();
    RenderTest::TearDown();
  }

  Camera* AddCamera(const char* name, float depth, uint32_t mask) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLocalPosition({kWidth / 2.0f, kHeight / 2.0f, -10.0f});
    Camera* c = o->AddComponent<Camera>();
    c->orthographicSize = kHeight / 2.0f;
    c->depth = depth;
    c->cullingMask = mask;
    c->backgroundColor = Color(0, 0, 0, 1);
    return c;
  }

  SpriteRenderer* AddSprite(const char* name, glm::vec3 position, float size, Color color, int layer = 0,
                            std::shared_ptr<Texture> texture = Texture2D::White()) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLocalPosition(position);
    o->SetLayer(layer);
    auto* r = o->AddComponent<SpriteRenderer>();
    const float w = static_cast<float>(texture->width());
    r->sprite = Sprite::Create(texture, {0, 0, w, static_cast<float>(texture->height())}, {0.5f, 0.5f}, w / size);
    r->color = color;
    return r;
  }

  Color32 Frame(int x, int y) {
    world_->Step();
    return Pixel(x, y);
  }

  std::unique_ptr<World> world_;
  Camera* camera_ = nullptr;
};

TEST_F(RenderSceneTest, CameraClearsAndDrawsASprite) {
  AddSprite("a", {16, 16, 0}, 16, Color(1, 0, 0, 1));
  EXPECT_TRUE(Near(Frame(16, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(40, 40), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(24 - 1, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(24, 16), {0, 0, 0, 255})) << "the sprite spans exactly its size";
}

TEST_F(RenderSceneTest, TransparentSpritesDrawBackToFront) {
  // Made front first: the sort, not creation order, puts the back one under.
  AddSprite("front", {32, 32, 0}, 32, Color(0, 0, 1, 0.5f));
  AddSprite("back", {32, 32, 5}, 32, Color(1, 0, 0, 1));
  EXPECT_TRUE(Near(Frame(32, 32), {127, 0, 128, 191}));
}

TEST_F(RenderSceneTest, EqualDepthKeepsCreationOrder) {
  AddSprite("first", {32, 32, 0}, 32, Color(1, 0, 0, 1));
  AddSprite("second", {32, 32, 0}, 32, Color(0, 1, 0, 1));
  EXPECT_TRUE(Near(Frame(32, 32), {0, 255, 0, 255}));
}

TEST_F(RenderSceneTest, InactiveObjectsAndDisabledRenderersAreNotDrawn) {
  SpriteRenderer* a = AddSprite("a", {16, 16, 0}, 16, Color(1, 0, 0, 1));
  SpriteRenderer* b = AddSprite("b", {48, 48, 0}, 16, Color(0, 1, 0, 1));
  SceneObject* parent = SceneObject::Create("parent");
  a->sceneObject()->SetParent(parent, true);
  parent->SetActive(false);
  b->SetEnabled(false);
  EXPECT_TRUE(Near(Frame(16, 16), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(48, 48), {0, 0, 0, 255}));
  parent->SetActive(true);
  b->SetEnabled(true);
  EXPECT_TRUE(Near(Frame(16, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(48, 48), {0, 255, 0, 255}));
}

TEST_F(RenderSceneTest, CamerasRenderInDepthOrderAndCullByLayer) {
  camera_->cullingMask = 1u << 0;
  Camera* overlay = AddCamera("Overlay", 1, 1u << 5);
  overlay->clearFlags = CameraClearFlags::Depth;
  // The overlay camera is made later but has the higher depth: it draws last.
  camera_->depth = 2;
  overlay->depth = 1;
  AddSprite("scene", {32, 32, 0}, 64, Color(1, 0, 0, 1), 0);
  AddSprite("ui", {32, 32, 0}, 16, Color(0, 1, 0, 1), 5);
  // The main camera (depth 2) clears over the overlay's output.
  EXPECT_TRUE(Near(Frame(32, 32), {255, 0, 0, 255}));
  camera_->depth = 0;
  EXPECT_TRUE(Near(Frame(32, 32), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(4, 4), {255, 0, 0, 255}));
  EXPECT_EQ(Camera::allCameras().front(), camera_);
}

TEST_F(RenderSceneTest, RenderToTextureThenDrawnAsSprite) {
  auto capture = RenderTexturePool::Get(32, 32);
  Camera* capturer = AddCamera("Capture", -1, 1u << 3);
  capturer->SetTargetTexture(capture);
  capturer->orthographicSize = 16;
  capturer->sceneObject()->SetLocalPosition({100, 100, -10});
  capturer->backgroundColor = Color(0, 0, 1, 1);
  AddSprite("captured", {100, 100, 0}, 16, Color(1, 1, 0, 1), 3);
  camera_->cullingMask = 1u << 0;
  AddSprite("shown", {32, 32, 0}, 32, Color::White(), 0, capture);
  world_->Step();
  EXPECT_TRUE(Near(Pixel(32, 32), {255, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(18, 18), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(4, 4), {0, 0, 0, 255}));
  camera_->sceneObject()->SetActive(false);
  capturer->SetTargetTexture(nullptr);
  RenderTexturePool::Release(capture);
}

TEST_F(RenderSceneTest, OnDemandRenderIntoOnePixelForHitTests) {
  // Aim a camera at a 1x1 pooled texture, move the object into its layer, render, read.
  SpriteRenderer* thing = AddSprite("thing", {20, 20, 0}, 8, Color(0, 1, 0, 1), 0);
  Camera* probe = AddCamera("Probe", 0, 1u << 7);
  probe->SetEnabled(false);
  auto one = RenderTexturePool::Get(1, 1);
  auto hitAt = [&](glm::vec2 p) {
    probe->sceneObject()->SetLocalPosition({p.x, p.y, -10});
    probe->orthographicSize = 0.5f;
    probe->SetTargetTexture(one);
    thing->sceneObject()->SetLayerRecursive(7);
    probe->Render();
    thing->sceneObject()->SetLayerRecursive(0);
    device_->SetRenderTarget(one.get());
    Color32 c = Pixel(0, 0);
    device_->SetRenderTarget(nullptr);
    return c.g > 128;
  };
  EXPECT_TRUE(hitAt({20, 20}));
  EXPECT_TRUE(hitAt({23.5f, 16.5f}));
  EXPECT_FALSE(hitAt({25, 20}));
  probe->SetTargetTexture(nullptr);
  RenderTexturePool::Release(one);
}

TEST_F(RenderSceneTest, MeshRendererDrawsItsMeshWithTheObjectTransform) {
  SceneObject* o = SceneObject::Create("quad");
  o->SetLocalPosition({32, 32, 0});
  o->SetLocalScale({10, 10, 1});
  auto mesh = Mesh::Create();
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
  mesh->colors.assign(4, Color(0, 0, 1, 1));
  const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
  ASSERT_TRUE(mesh->SetIndices(idx).ok());
  o->AddComponent<MeshFilter>()->mesh = mesh;
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(Material::Create("Unlit/Color"));
  EXPECT_TRUE(Near(Frame(32, 32), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(41, 32), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(43, 32), {0, 0, 0, 255}));
}

TEST_F(RenderSceneTest, ScreenAndWorldPointsRoundTrip) {
  camera_->sceneObject()->SetLocalPosition({5, -3, -10});
  camera_->orthographicSize = 4;
  const glm::vec3 cases[] = {{5, -3, 0}, {9, 1, 0}, {1, -7, 2}, {0, 0, 0}};
  for (const glm::vec3& w : cases) {
    glm::vec3 s = camera_->WorldToScreen(w);
    glm::vec3 back = camera_->ScreenToWorld(s);
    EXPECT_NEAR(back.x, w.x, 1e-4);
    EXPECT_NEAR(back.y, w.y, 1e-4);
    EXPECT_NEAR(back.z, w.z, 1e-4);
  }
  glm::vec3 centre = camera_->WorldToScreen({5, -3, 0});
  EXPECT_FLOAT_EQ(centre.x, kWidth / 2.0f);
  EXPECT_FLOAT_EQ(centre.y, kHeight / 2.0f);
  EXPECT_FLOAT_EQ(centre.z, 10.0f);
  EXPECT_FLOAT_EQ(camera_->WorldToScreen({9, 1, 0}).y, float(kHeight));
}

}  // namespace
}  // namespace platform

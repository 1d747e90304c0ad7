// Cameras drawing scene renderers headless, read back pixel by pixel.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/camera.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/core/world.h"
#include "platform/gfx/texture.h"
#include "tests/platform/render_fixture.h"

namespace platform {
namespace {

using testing::Near;

// A 64x64 screen seen by a camera where one world unit is one pixel, origin bottom left.
class RenderSceneTest : public testing::SceneRenderTest {
 protected:
  Color32 Frame(int x, int y) {
    world_->Step();
    return Pixel(x, y);
  }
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

// A picture drawn opaque over what came before it leaves only what shows
// round it and its see-through part of that to be filled: the frame is byte for byte the one
// drawn with the two in cameras of their own, each rendered by itself (where
// nothing is left out), and fewer pixels are filled when the picture spans
// the screen, as many with the picture in the frame's later camera.
TEST_F(RenderSceneTest, WhatAnOpaquePictureHidesIsNotFilled) {
  // 16x16 texels of many colours, see-through where asked.
  auto picture = [](TexelRect clear, bool mips) {
    auto t = Texture2D::Create(16, 16, TextureFormat::RGBA32, mips);
    std::vector<Color32> texels(256);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= clear.x0 && x < clear.x1 && y >= clear.y0 && y < clear.y1;
        texels[static_cast<size_t>(y * 16 + x)] = {uint8_t(x * 16), uint8_t(y * 16), uint8_t(200 - x * 5),
                                                   uint8_t(inside ? 40 : 255)};
      }
    }
    EXPECT_TRUE(t->SetPixels32(texels).ok());
    EXPECT_TRUE(t->Apply(true, false).ok());
    return t;
  };
  struct Case {
    const char* name;
    TexelRect window;
    float size = 64;  // of the picture, centred on the screen
    float alpha = 1;
    TextureWrapMode wrap = TextureWrapMode::Clamp;
    bool mips = false;
    // Of the 48x48 pixels under it, at most these are still filled; none: all of them.
    std::optional<int> stillFilled;
  };
  const Case cases[] = {
      // The window's texels and one more round them, a pixel wider, 4 (or 5) pixels a texel.
      {"opaque over the screen", {}, 64, 1, TextureWrapMode::Clamp, false, 0},
      {"a window in the middle", {5, 6, 9, 11}, 64, 1, TextureWrapMode::Clamp, false, 26 * 30},
      {"a window at the edge of a wrapping picture", {0, 4, 3, 8}, 64, 1, TextureWrapMode::Repeat, false, 48 * 26},
      {"larger than the screen", {5, 6, 9, 11}, 80, 1, TextureWrapMode::Clamp, false, 32 * 37},
      // Not a band across the screen: what shows round it is several rectangles.
      {"over the picture under it, short of the screen", {}, 56, 1, TextureWrapMode::Clamp, false, 0},
      {"in the middle of the picture under it", {}, 32, 1, TextureWrapMode::Clamp, false, 48 * 48 - 32 * 32},
      {"a window in the middle of a smaller picture", {5, 6, 9, 11}, 40, 1, TextureWrapMode::Clamp, false,
       48 * 48 - 40 * 40 + 17 * 20},
      {"half-transparent colour", {}, 64, 0.5f, TextureWrapMode::Clamp, false, std::nullopt},
      {"with smaller levels", {}, 64, 1, TextureWrapMode::Clamp, true, std::nullopt},
  };
  auto background = picture({0, 0, 16, 16}, false);
  device_->SetMeasureArea(true);
  camera_->cullingMask = 1u << 1 | 1u << 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto front = picture(c.window, c.mips);
    front->SetWrapMode(c.wrap);
    SpriteRenderer* under = AddSprite("under", {32, 32, 5}, 48, Color::White(), 1, background);
    SpriteRenderer* over = AddSprite("over", {32, 32, 0}, c.size, Color(1, 1, 1, c.alpha), 2, front);
    // One camera; a camera each, drawn one by one (the reference); a camera each in one frame.
    Image pictures[3];
    double filled[3];
    for (int way = 0; way < 3; ++way) {
      Camera* second = nullptr;
      if (way > 0) {
        camera_->cullingMask = 1u << 1;
        second = AddCamera("over", 1, 1u << 2);
        second->clearFlags = CameraClearFlags::Nothing;
        camera_->SetEnabled(way == 2);
        second->SetEnabled(way == 2);
      }
      const double before = device_->coveredTotal();
      world_->Step();
      if (way == 1) {
        camera_->Render();
        second->Render();
      }
      filled[way] = device_->coveredTotal() - before;
      pictures[way] = device_->ReadPixels(0, 0, kWidth, kHeight);
      if (second) second->sceneObject()->Destroy();
      camera_->cullingMask = 1u << 1 | 1u << 2;
      camera_->SetEnabled(true);
    }
    EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba);
    EXPECT_TRUE(pictures[2].rgba == pictures[1].rgba);
    EXPECT_DOUBLE_EQ(filled[2], filled[0]) << "a later camera hides as much as a later item";
    if (c.stillFilled) {
      EXPECT_LE(filled[0], filled[1] - 48 * 48 + *c.stillFilled);
    } else {
      EXPECT_DOUBLE_EQ(filled[0], filled[1]);
    }
    under->sceneObject()->Destroy();
    over->sceneObject()->Destroy();
    world_->Step();
  }
}

// A camera's colour clear is left out where its pictures cover the whole
// screen opaquely, and only there: after a frame that left something else
// on the screen, each frame is byte for byte the one drawn over a screen
// cleared beforehand.
TEST_F(RenderSceneTest, AClearCoveredEverywhereIsLeftOutAndNothingOldShows) {
  auto opaque = Texture2D::Create(8, 8);
  auto windowed = Texture2D::Create(8, 8);
  std::vector<Color32> texels(64);
  for (int i = 0; i < 64; ++i) texels[static_cast<size_t>(i)] = {uint8_t(i * 4), 90, uint8_t(255 - i * 3), 255};
  ASSERT_TRUE(opaque->SetPixels32(texels).ok());
  ASSERT_TRUE(opaque->Apply().ok());
  texels[27].a = 0;
  ASSERT_TRUE(windowed->SetPixels32(texels).ok());
  ASSERT_TRUE(windowed->Apply().ok());
  struct Case {
    const char* name;
    std::shared_ptr<Texture2D> texture;
    float size;
    float alpha;
  };
  const Case cases[] = {
      {"opaque over the screen", opaque, 64, 1},
      {"larger than the screen", opaque, 90, 1},
      {"with a see-through texel", windowed, 64, 1},
      {"short of the screen", opaque, 60, 1},
      {"half-transparent colour", opaque, 64, 0.5f},
  };
  camera_->backgroundColor = Color(0.2f, 0.4f, 0.6f, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image pictures[2];
    for (int cleared = 0; cleared < 2; ++cleared) {
      // Something else on the screen first.
      SpriteRenderer* stain = AddSprite("stain", {32, 32, 0}, 64, Color(1, 0, 1, 1));
      world_->Step();
      stain->sceneObject()->Destroy();
      SpriteRenderer* picture = AddSprite("picture", {32, 32, 0}, c.size, Color(1, 1, 1, c.alpha), 0, c.texture);
      if (cleared) {
        device_->SetRenderTarget(nullptr);
        device_->Clear(true, true, camera_->backgroundColor);
      }
      world_->Step();
      pictures[cleared] = device_->ReadPixels(0, 0, kWidth, kHeight);
      picture->sceneObject()->Destroy();
      world_->Step();
    }
    EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba);
  }
}

}  // namespace
}  // namespace platform

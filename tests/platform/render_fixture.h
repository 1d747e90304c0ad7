#pragma once
// A headless GL device per test, and checks that textures do not leak.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/text/font.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics.h"
#include "platform/core/log.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/texture.h"

namespace platform::testing {

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;

  void SetUp() override {
    // Logs are checked through LogCapture; the console stays quiet. (Writing it from
    // GL test processes trips the leak checker's thread-local scan at exit now and then.)
    Log::SetConsoleEnabled(false);
    // The default font's atlas belongs to no test: dropped before counting and after.
    Font::ResetDefault();
    // Touch the built-ins first so they are part of the baseline.
    (void)Texture2D::White();
    (void)Texture2D::Black();
    (void)Texture2D::ClearTexture();
    liveAtStart_ = Texture::LiveCount();
    GlDeviceOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.disableS3tc = disableS3tc_;
    auto device = GlDevice::Create(options);
    if (!device) GTEST_SKIP() << "No headless GL: " << device.error();
    device_ = std::move(device.value());
    device_->SetRenderTarget(nullptr);
    device_->SetViewProjection(glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight), -100.0f, 100.0f));
  }

  void TearDown() override {
    RenderTexturePool::Clear();
    Font::ResetDefault();
    device_.reset();
    EXPECT_EQ(Texture::LiveCount(), liveAtStart_) << "textures leaked";
    Log::SetConsoleEnabled(true);
  }

  // Fills a pixel-space rectangle with a texture tinted by a material.
  void DrawRect(Material& material, float x0, float y0, float x1, float y1, Color vertexColor = Color::White()) {
    Mesh mesh;
    mesh.vertices = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
    mesh.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh.colors.assign(4, vertexColor);
    const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
    ASSERT_TRUE(mesh.SetIndices(idx).ok());
    Graphics::DrawMeshNow(mesh, glm::mat4(1.0f), material);
  }

  Color32 Pixel(int x, int y) { return device_->ReadPixels(x, y, 1, 1).At(0, 0); }

  std::unique_ptr<GlDevice> device_;
  bool disableS3tc_ = false;
  int liveAtStart_ = 0;
};

// A World with a camera on the screen where one world unit is one pixel,
// origin bottom left, and sprites made into it.
class SceneRenderTest : public RenderTest {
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

  std::unique_ptr<World> world_;
  Camera* camera_ = nullptr;
};

// Channel-wise closeness for read-back pixels.
inline ::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 2) {
  auto d = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)); };
  if (d(actual.r, expected.r) <= tolerance && d(actual.g, expected.g) <= tolerance &&
      d(actual.b, expected.b) <= tolerance && d(actual.a, expected.a) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                       << "," << int(actual.a) << ") expected (" << int(expected.r) << ","
                                       << int(expected.g) << "," << int(expected.b) << "," << int(expected.a) << ")";
}

}  // namespace platform::testing

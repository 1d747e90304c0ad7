// Canvases drawn headless after the scene cameras, read back pixel by pixel.

#include <gtest/gtest.h>

#include "platform/gfx/camera.h"
#include "platform/ui/canvas.h"
#include "platform/gfx/render_texture.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"
#include "tests/platform/render_fixture.h"

namespace platform {
namespace {

using testing::Near;

// Colour only: how alpha accumulates in the frame is the blend state's business.
::testing::AssertionResult NearRgb(Color32 actual, Color32 expected) {
  actual.a = expected.a = 255;
  return Near(actual, expected, 3);
}

class UiRenderTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    world_ = std::make_unique<World>();
    SceneObject* cam = SceneObject::Create("Scene camera");
    cam->SetLocalPosition({0, 0, -10});
    Camera* c = cam->AddComponent<Camera>();
    c->backgroundColor = Color(0, 0, 0, 1);
  }
  void TearDown() override {
    world_.reset();
    RenderTest::TearDown();
  }

  UiImage* Box(SceneObject* parent, glm::vec2 min, glm::vec2 max, Color color) {
    SceneObject* o = SceneObject::Create("box");
    o->SetParent(parent, false);
    UiRect* r = o->AddComponent<UiRect>();
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetAnchoredPosition(min);
    r->SetSizeDelta(max - min);
    UiImage* image = o->AddComponent<UiImage>();
    image->SetColor(color);
    return image;
  }

  std::unique_ptr<World> world_;
};

TEST_F(UiRenderTest, ImagesDrawOverTheSceneInHierarchyAndSortingOrder) {
  SceneObject* back = SceneObject::Create("back");
  back->AddComponent<Canvas>()->sortingOrder = 0;
  SceneObject* front = SceneObject::Create("front");
  front->AddComponent<Canvas>()->sortingOrder = 1;
  // Made first but sorted above: front's box covers back's boxes where they overlap.
  Box(front, {30, 30}, {40, 40}, Color(0, 0, 1, 1));
  Box(back, {0, 0}, {32, 32}, Color(1, 0, 0, 1));
  Box(back, {16, 16}, {48, 48}, Color(0, 1, 0, 0.5f));
  world_->Step();
  EXPECT_TRUE(NearRgb(Pixel(8, 8), {255, 0, 0}));
  EXPECT_TRUE(NearRgb(Pixel(20, 20), {128, 128, 0}));
  EXPECT_TRUE(NearRgb(Pixel(44, 44), {0, 128, 0}));
  EXPECT_TRUE(NearRgb(Pixel(35, 35), {0, 0, 255}));
  EXPECT_TRUE(NearRgb(Pixel(60, 60), {0, 0, 0})) << "scene background";
}

TEST_F(UiRenderTest, RawImageAndPreserveAspectIntoATargetTexture) {
  auto tex = Texture2D::Create(2, 1, TextureFormat::RGBA32, false, false);
  ASSERT_TRUE(tex);
  tex->SetFilterMode(FilterMode::Point);
  ASSERT_TRUE(tex->SetPixels({Color(1, 0, 0, 1), Color(0, 0, 1, 1)}).ok());
  ASSERT_TRUE(tex->Apply(false, false).ok());
  auto target = RenderTexture::Create(32, 32);
  SceneObject* o = SceneObject::Create("canvas");
  Canvas* canvas = o->AddComponent<Canvas>();
  canvas->targetTexture = target;
  // A 2:1 sprite in a square rect keeps its shape, placed by the pivot (bottom left): rows 0..16.
  UiImage* image = Box(o, {0, 0}, {32, 32}, Color::White());
  image->SetSprite(Sprite::Create(tex, {0, 0, 2, 1}, {0.5f, 0.5f}, 1));
  image->SetPreserveAspect(true);
  world_->Step();
  device_->SetRenderTarget(target.get());
  Image pixels = device_->ReadTarget();
  device_->SetRenderTarget(nullptr);
  EXPECT_TRUE(Near(pixels.At(4, 8), Color32{255, 0, 0, 255}));
  EXPECT_TRUE(Near(pixels.At(28, 8), Color32{0, 0, 255, 255}));
  EXPECT_EQ(pixels.At(16, 20).a, 0) << "outside the fitted sprite stays clear";
  EXPECT_EQ(pixels.At(16, 28).a, 0);
  EXPECT_TRUE(Near(Pixel(16, 16), Color32{0, 0, 0, 255})) << "nothing on the screen";
}

}  // namespace
}  // namespace platform

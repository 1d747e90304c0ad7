// Canvases drawn headless after the scene cameras, read back pixel by pixel.

#include <gtest/gtest.h>

#include "platform/gfx/camera.h"
#include "platform/ui/canvas.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/sprite.h"
#include "platform/gfx/sprite_renderer.h"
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

// Rows (or columns) of a colour: the extent of what a turned box covers.
struct Span {
  int first = -1, last = -1;
  int size() const { return first < 0 ? 0 : last - first + 1; }
};

TEST_F(UiRenderTest, RectsTurnedAboutXAndYDrawInPerspective) {
  // A 32x32 white box centred on the 64x64 canvas; its right half is nearer
  // after a turn about y by a positive angle, so its right column is taller.
  struct Case {
    glm::vec2 turn;
    int width;        // covered columns on the middle row
    int height;       // covered rows on the middle column
    int nearMinusFar; // near edge's extent less the far edge's, along the other axis
  } cases[] = {
      {{0, 0}, 32, 32, 0},
      {{0, 60}, 17, 32, 12},
      {{60, 0}, 32, 17, 12},
      {{0, 90}, 0, 0, 0},
  };
  SceneObject* o = SceneObject::Create("canvas");
  o->AddComponent<Canvas>();
  UiImage* image = Box(o, {16, 16}, {48, 48}, Color::White());
  UiRect* rect = image->rectTransform();
  rect->SetPivot({0.5f, 0.5f});
  rect->SetAnchoredPosition({32, 32});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "turn " << c.turn.x << ", " << c.turn.y);
    rect->SetLocalEulerAngles({c.turn.x, c.turn.y, 0});
    EXPECT_EQ(rect->localEulerAngles(), glm::vec3(c.turn, 0));
    world_->Step();
    const Image frame = device_->ReadTarget();
    auto lit = [&](int x, int y) { return frame.At(x, y).r > 128; };
    auto span = [&](bool alongX, int at) {
      Span s;
      for (int i = 0; i < kWidth; ++i) {
        if (alongX ? lit(i, at) : lit(at, i)) {
          if (s.first < 0) s.first = i;
          s.last = i;
        }
      }
      return s;
    };
    EXPECT_NEAR(span(true, 32).size(), c.width, 1);
    EXPECT_NEAR(span(false, 32).size(), c.height, 1);
    if (c.turn.y != 0 && c.width > 0) {
      const Span row = span(true, 32);
      const int nearEdge = span(false, row.last - 1).size(), farEdge = span(false, row.first + 1).size();
      EXPECT_GE(nearEdge - farEdge, c.nearMinusFar) << "the nearer edge is the longer: a turn, not a squeeze";
    }
    if (c.turn.x != 0 && c.height > 0) {
      const Span column = span(false, 32);
      const int nearEdge = span(true, column.first + 1).size(), farEdge = span(true, column.last - 1).size();
      EXPECT_GE(nearEdge - farEdge, c.nearMinusFar);
    }
  }

  // Hits follow the turned plane: at 60 degrees about y the box spans x 24..40.
  rect->SetLocalEulerAngles({0, 60, 0});
  EXPECT_TRUE(rect->ContainsWorldPoint({26, 32}));
  EXPECT_FALSE(rect->ContainsWorldPoint({20, 32}));
  rect->SetLocalEulerAngles({0, 90, 0});
  EXPECT_FALSE(rect->ContainsWorldPoint({32, 32})) << "edge-on takes no taps";
}

// A plain opaque plate over the whole screen hides what the canvas drew before
// it, which is then not drawn at all, and becomes a clear of the screen to its
// colour; anything short of that keeps every quad.
TEST_F(UiRenderTest, QuadsUnderAnOpaquePlateOverTheWholeScreenAreLeftOut) {
  struct Case {
    const char* name;
    glm::vec2 min, max;
    float alpha;
    bool ownMaterial;
    bool dropped;
  };
  const float w = kWidth, h = kHeight;
  const Case cases[] = {
      {"opaque plate over the screen", {0, 0}, {w, h}, 1.0f, false, true},
      {"larger than the screen", {-5, -5}, {w + 5, h + 5}, 1.0f, false, true},
      {"see-through plate", {0, 0}, {w, h}, 0.5f, false, false},
      {"one pixel short of the top", {0, 0}, {w, h - 1}, 1.0f, false, false},
      {"plate with a material of its own", {0, 0}, {w, h}, 1.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* root = SceneObject::Create("canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    Box(root, {4, 4}, {12, 12}, Color(1, 0, 0, 1));
    UiImage* plate = Box(root, c.min, c.max, Color(0, 1, 0, c.alpha));
    if (c.ownMaterial) plate->material = Material::Create("Sprites/Default");
    Box(root, {40, 40}, {48, 48}, Color(0, 0, 1, 1));
    world_->Step();
    // Dropped: the box under the plate and the plate itself, a clear now.
    EXPECT_EQ(canvas->vertexCount(), c.dropped ? 4 : 12);
    // Under the plate: the plate alone when it hides the box, the box through it when it does not.
    const Color32 under = Pixel(8, 8);
    if (c.alpha < 1.0f) {
      EXPECT_TRUE(NearRgb(under, {128, 128, 0}));
    } else {
      EXPECT_TRUE(NearRgb(under, {0, 255, 0}));
    }
    EXPECT_TRUE(NearRgb(Pixel(44, 44), {0, 0, 255})) << "what comes after the plate";
    root->Destroy();
    world_->Step();
  }
}

// The clear that stands for a plate must write the very bytes the plate's
// quad writes, also for colours between two 8-bit values and over a screen
// that held something else.
TEST_F(UiRenderTest, APlateTurnedIntoAClearLeavesTheSamePixelsAsDrawingIt) {
  const Color colours[] = {{0.5f, 0.5f, 0.5f, 1},      {0.6f, 1.0f / 3.0f, 0.19f, 1}, {0.998f, 0.002f, 0.7f, 1},
                           {0.1f, 0.2f, 0.3f, 1},      {1, 1, 1, 1},                  {0, 0, 0, 1}};
  for (const Color& colour : colours) {
    SCOPED_TRACE(::testing::Message() << colour.r << " " << colour.g << " " << colour.b);
    Image pictures[2];
    for (int drawn = 0; drawn < 2; ++drawn) {
      SceneObject* root = SceneObject::Create("canvas");
      Canvas* canvas = root->AddComponent<Canvas>();
      Box(root, {4, 4}, {12, 12}, Color(1, 0, 0, 1));
      UiImage* plate = Box(root, {0, 0}, {static_cast<float>(kWidth), static_cast<float>(kHeight)}, colour);
      // A material of its own keeps the plate a quad.
      if (drawn) plate->material = Material::Create("Sprites/Default");
      Box(root, {40, 40}, {48, 48}, Color(0, 0, 1, 0.5f));
      world_->Step();
      EXPECT_EQ(canvas->vertexCount(), drawn ? 12 : 4);
      pictures[drawn] = device_->ReadPixels(0, 0, kWidth, kHeight);
      root->Destroy();
      world_->Step();
    }
    EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba);
  }
}

// A plain dim under an opaque plate is cut around the plate: the frame keeps
// every byte it has with the dim whole (each box on a canvas of its own,
// where nothing is cut), and fewer pixels are filled. What the plate does
// not hide opaquely, or what comes after it, keeps its quad.
TEST_F(UiRenderTest, ADimIsCutAroundTheOpaquePlateOverItWithTheSamePixels) {
  struct Spec {
    glm::vec2 min, max;
    Color colour;
    bool ownMaterial = false;       // a quad of its own batch
    bool seeThroughTexture = false;  // one clear texel in an opaque texture
  };
  struct Case {
    const char* name;
    std::vector<Spec> boxes;
    bool cut;
  };
  const float w = kWidth, h = kHeight;
  const Color dim(0.1f, 0.2f, 0.3f, 0.6f), plate(0.9f, 0.5f, 0.25f, 1.0f);
  const Case cases[] = {
      {"plate in the middle", {{{0, 0}, {w, h}, dim}, {{10, 12}, {54, 50}, plate, true}}, true},
      {"plate along the left side", {{{0, 0}, {w, h}, dim}, {{-4, -4}, {40, h + 4}, plate, true}}, true},
      {"plate in the dim's own batch", {{{0, 0}, {w, h}, dim}, {{10, 12}, {54, 50}, plate}}, true},
      {"two plates", {{{0, 0}, {w, h}, dim}, {{2, 2}, {40, 40}, plate, true}, {{24, 24}, {62, 62}, plate, true}}, true},
      {"half-transparent plate", {{{0, 0}, {w, h}, dim}, {{10, 12}, {54, 50}, Color(1, 0, 0, 0.99f), true}}, false},
      {"plate with a see-through texel", {{{0, 0}, {w, h}, dim}, {{10, 12}, {54, 50}, plate, true, true}}, false},
      {"plate under the dim", {{{10, 12}, {54, 50}, plate, true}, {{0, 0}, {w, h}, dim}}, false},
      {"plate too small to be worth a cut", {{{0, 0}, {w, h}, dim}, {{10, 10}, {30, 30}, plate, true}}, false},
  };
  auto window = Texture2D::Create(8, 8);
  std::vector<Color32> texels(64, {255, 255, 255, 255});
  texels[27].a = 128;
  ASSERT_TRUE(window->SetPixels32(texels).ok());
  ASSERT_TRUE(window->Apply(false, false).ok());
  device_->SetMeasureArea(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image pictures[2];
    double filled[2] = {0, 0};
    int vertices = 0, quads = 0;
    for (int apart = 0; apart < 2; ++apart) {
      std::vector<SceneObject*> roots;
      for (size_t i = 0; i < c.boxes.size(); ++i) {
        if (roots.empty() || apart) {
          roots.push_back(SceneObject::Create("canvas"));
          roots.back()->AddComponent<Canvas>()->sortingOrder = static_cast<int>(i);
        }
        const Spec& spec = c.boxes[i];
        UiImage* image = Box(roots.back(), spec.min, spec.max, spec.colour);
        if (spec.ownMaterial) image->material = Material::Create("Sprites/Default");
        if (spec.seeThroughTexture) image->SetSprite(Sprite::Create(window, {0, 0, 8, 8}, {0.5f, 0.5f}));
        quads += apart ? 0 : 1;
      }
      const double before = device_->coveredTotal();
      world_->Step();
      filled[apart] = device_->coveredTotal() - before;
      pictures[apart] = device_->ReadPixels(0, 0, kWidth, kHeight);
      if (!apart) vertices = roots[0]->GetComponent<Canvas>()->vertexCount();
      for (SceneObject* root : roots) root->Destroy();
      world_->Step();
    }
    EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba);
    if (c.cut) {
      EXPECT_LT(filled[0], filled[1] - 30 * 30);
    } else {
      EXPECT_EQ(vertices, quads * 4);
      EXPECT_DOUBLE_EQ(filled[0], filled[1]);
    }
  }
}

// A canvas's opaque plates hide the scene under them: the scene's picture
// is filled only round them, and the frame is byte for byte the one drawn
// with the scene's camera and the canvas's rendered one by one (where
// nothing is left out). A plate that does not replace what lies under it,
// or one drawn into a texture, hides nothing.
TEST_F(UiRenderTest, ACanvasPlateHidesTheSceneUnderItWithTheSamePixels) {
  struct Case {
    const char* name;
    Color plate;
    bool seeThroughTexel;
    bool intoTexture;
    bool hides;
  };
  const Color solid(0.9f, 0.5f, 0.25f, 1.0f);
  const Case cases[] = {
      {"opaque plate in the middle", solid, false, false, true},
      {"plate of a translucent colour", Color(0.9f, 0.5f, 0.25f, 0.92f), false, false, false},
      {"plate with a see-through texel", solid, true, false, false},
      {"plate on a canvas drawn into a texture", solid, false, true, false},
  };
  auto scenery = Texture2D::Create(16, 16);
  std::vector<Color32> texels(256);
  for (int i = 0; i < 256; ++i) texels[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 255};
  ASSERT_TRUE(scenery->SetPixels32(texels).ok());
  ASSERT_TRUE(scenery->Apply(false, false).ok());
  auto window = Texture2D::Create(8, 8);
  std::vector<Color32> white(64, {255, 255, 255, 255});
  white[27].a = 128;
  ASSERT_TRUE(window->SetPixels32(white).ok());
  ASSERT_TRUE(window->Apply(false, false).ok());
  Camera* sceneCamera = Camera::allCameras().front();
  device_->SetMeasureArea(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene: one picture over the whole view (10 world units across).
    SceneObject* backdrop = SceneObject::Create("backdrop");
    auto* renderer = backdrop->AddComponent<SpriteRenderer>();
    renderer->sprite = Sprite::Create(scenery, {0, 0, 16, 16}, {0.5f, 0.5f}, 1.6f);
    SceneObject* root = SceneObject::Create("canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    auto target = c.intoTexture ? RenderTexture::Create(kWidth, kHeight) : nullptr;
    canvas->targetTexture = target;
    UiImage* plate = Box(root, {8, 10}, {56, 50}, c.plate);
    if (c.seeThroughTexel) plate->SetSprite(Sprite::Create(window, {0, 0, 8, 8}, {0.5f, 0.5f}));
    Image pictures[2];
    double filled[2] = {0, 0};
    for (int apart = 0; apart < 2; ++apart) {
      sceneCamera->SetEnabled(!apart);
      canvas->camera()->SetEnabled(!apart);
      const double before = device_->coveredTotal();
      world_->Step();
      if (apart) {
        sceneCamera->Render();
        canvas->camera()->Render();
      }
      filled[apart] = device_->coveredTotal() - before;
      pictures[apart] = device_->ReadPixels(0, 0, kWidth, kHeight);
    }
    sceneCamera->SetEnabled(true);
    EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba);
    if (c.hides) {
      EXPECT_LT(filled[0], filled[1] - 40 * 30);
    } else {
      EXPECT_DOUBLE_EQ(filled[0], filled[1]);
    }
    root->Destroy();
    backdrop->Destroy();
    world_->Step();
  }
}

}  // namespace
}  // namespace platform
